// The colorant half of the colour utilities: colours as colorant tints, and
// colour spaces built from colorant tints.
#include <algorithm>
#include <memory>
#include <string_view>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_ICCBasedColorSpace.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_ColorUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"

namespace NC = CPDF_NameConstants;

namespace {

// The order is that of the DeviceCMYK components, so an index here is also a component number.
const char* const kProcessColorants[4] = {"Cyan", "Magenta", "Yellow", "Black"};

// The first position of name in the list; -1 when it is not there.
int Find(const CPDF_ColorUtils::ColorantList& list, std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

// Overwrites the whole record. The index is not checked and must be a valid position, such as a
// result of Find that is not negative.
void Set(std::vector<CPDF_ColorantTint>& out, int index, double tint, uint32_t flags, int tag) {
    CPDF_ColorantTint& record = out[static_cast<size_t>(index)];
    record.tint = tint;
    record.flags = flags;
    record.tag = tag;
}

// A function handle from a black-generation or undercolour-removal entry;
// an entry that names a function (such as /Default) stands for the
// identity, which an empty handle is.
CPDF_Function FunctionOf(const GLOB_Object& entry) {
    int type = iCPDF_TypeOf(entry);
    // A missing entry reads as a null type and is treated like a name, giving the empty handle.
    if (type == GLOB_TypeName || type == GLOB_TypeNull) return CPDF_Function();
    return CPDF_Function(entry);
}

// The four process colorants, made on first use and kept.
const CPDF_ColorUtils::ColorantList& ProcessColorants() {
    static const CPDF_ColorUtils::ColorantList list = CPDF_ColorSpace::DeviceCMYK().ConversionColorants();
    return list;
}

// Needs at least one name and a colour for each, since colors[0] is read without a check. One name
// makes a Separation space and several make a DeviceN space; the indirect flag is passed on to
// either.
CPDF_ColorSpace NewSeparationOrDeviceN(const GLOB_Doc& doc, const CPDF_ColorUtils::ColorantList& names,
                                       const CPDF_ColorSpace& alternate, const std::vector<CPDF_Color>& colors,
                                       bool indirect) {
    if (names.size() == 1)
        return CPDF_ColorSpace(CPDF_SeparationColorSpace(doc, names[0], alternate, colors[0], indirect));
    return CPDF_ColorSpace(CPDF_DeviceNColorSpace(doc, names, alternate, colors, indirect));
}

}  // namespace

namespace CPDF_ColorUtils {

void MapColorToColorants(std::vector<CPDF_ColorantTint>& out, const ColorantList& colorants,
                         const CPDF_ColorSpace& space, const CPDF_Color& color, const GLOB_Object& transfer,
                         bool overprint, int overprintMode, int tag) {
    // An Indexed space maps through its palette; a palette of Indexed colours
    // is not allowed, and a file that nests them anyway ends in an error.
    // Other spaces are read where they are, without copies.
    CPDF_ColorSpace baseSpace;
    // These two locals own the values that spaceIn and colorIn point to once an Indexed space has
    // been resolved, so they must outlive the loop.
    CPDF_Color baseColor;
    const CPDF_ColorSpace* spaceIn = &space;
    const CPDF_Color* colorIn = &color;
    for (int depth = 0; spaceIn->GetType() == CPDF_CST_Indexed; ++depth) {
        if (depth >= iCPDF_ColorSpaceNesting::kMaxDepth)
            iCPDF_ThrowColorSpaceError(*spaceIn, "Index color space has no base color space", __FILE__, __LINE__);
        // From the second round on, spaceIn points at baseSpace. The new base therefore waits in a
        // separate local until the palette lookup is done; assigning baseSpace first would replace
        // the space being read.
        CPDF_ColorSpace base = iCPDF_IndexedBase(*spaceIn);
        baseColor = spaceIn->GetIndexed().LookupColor(iCPDF_PaletteIndex(iCPDF_ComponentOr0(*colorIn, 0)));
        baseSpace = base;
        spaceIn = &baseSpace;
        colorIn = &baseColor;
    }
    const CPDF_ColorSpace& cs = *spaceIn;
    const CPDF_Color& c = *colorIn;

    CPDF_ColorantTint standard;
    // This is the record of a colorant the colour does not mention. With overprint it is left
    // alone; without overprint it counts as set, so the paint replaces what lay beneath.
    standard.flags = overprint ? 0 : CPDF_ColorantTint::kSets;
    out.assign(colorants.size(), standard);

    switch (cs.GetType()) {
        case CPDF_CST_DeviceCMYK: {
            double in[4], transferred[4];
            for (int i = 0; i < 4; ++i) in[i] = iCPDF_ComponentOr0(c, i);
            TransferCMYK(transfer, in, transferred);
            // With a nonzero overprint mode, a DeviceCMYK component without visible ink leaves its
            // colorant alone instead of setting it to zero. The rule needs overprint and a tag of
            // 0, and it looks at the value after transfer, not at the one in the colour.
            bool modeRule = overprint && tag == 0 && overprintMode != 0;
            for (int i = 0; i < 4; ++i) {
                int at = Find(colorants, kProcessColorants[i]);
                // A process colorant absent from the list is skipped without an error, whatever
                // its tint; the DeviceN case below is stricter.
                if (at < 0) continue;
                uint32_t flags = modeRule && !(transferred[i] > iCPDF_kInkThreshold) ? 0 : CPDF_ColorantTint::kSets;
                Set(out, at, transferred[i], flags, tag);
            }
            break;
        }
        case CPDF_CST_DeviceGray: {
            // Gray is additive and a tint is not, so the complement is recorded: a transferred
            // gray of 0.25 sets Black to 0.75. The overprint mode rule does not apply here, so
            // Black is set even at tint 0.
            double g = TransferGray(transfer, iCPDF_ComponentOr0(c, 0));
            int at = Find(colorants, NC::Colorant::Black);
            if (at >= 0) Set(out, at, 1.0 - g, CPDF_ColorantTint::kSets, tag);
            break;
        }
        case CPDF_CST_Separation: {
            std::string name = cs.GetSeparation().GetColorantName();
            double tint = iCPDF_ComponentOr0(c, 0);
            // All reaches each colorant of the list, spot colorants included. Any other name
            // reaches at most one, and a name that is not listed changes nothing.
            if (name == NC::Colorant::All) {
                for (size_t i = 0; i < out.size(); ++i) Set(out, static_cast<int>(i), tint, CPDF_ColorantTint::kSets, tag);
            } else {
                int at = Find(colorants, name);
                if (at >= 0) Set(out, at, tint, CPDF_ColorantTint::kSets, tag);
            }
            break;
        }
        case CPDF_CST_DeviceN: {
            std::vector<std::string> names = cs.ConversionColorants();
            for (size_t i = 0; i < names.size(); ++i) {
                // The names are in component order, so name i takes component i; a component the
                // colour lacks counts as tint 0.
                double tint = iCPDF_ComponentOr0(c, static_cast<int>(i));
                int at = Find(colorants, names[i]);
                if (at >= 0) {
                    Set(out, at, tint, CPDF_ColorantTint::kSets, tag);
                } else if (names[i] != NC::Colorant::None && tint > iCPDF_kInkThreshold) {
                    GLIB_THROW(CPDF_Exception, 1128002,
                               "Page paints unknown colorant " << names[i] << " - color matching is required");
                }
            }
            break;
        }
        // The remaining families have no direct meaning as tints. Callers must convert such
        // colours first, for example with ConvertToAlternate.
        default: {
            std::string typeName = CPDF_ColorSpace::TypeName(cs.GetType());
            iCPDF_ThrowColorSpaceError(cs, "Page contains " + typeName + " colorspace", __FILE__, __LINE__);
        }
    }
}

void CreateDeviceNSpace(int paintMode, const ColorantList& colorants, const std::vector<CPDF_ColorantTint>& tints,
                        const std::vector<CPDF_ColorSpace>& spaces, const std::vector<CPDF_Color>& colors,
                        CPDF_ResourcesDict& resources, CPDF_GraphicsState& gs, bool useOverprintMode) {
    size_t count = colorants.size();
    // The loop below indexes all four vectors with one counter, so unequal lengths are refused
    // before any element is read.
    if (tints.size() != count || spaces.size() != count || colors.size() != count)
        GLIB_FATAL("CreateDeviceNSpace needs one tint, colour space and colour per colorant");

    // 1. The colorants that the paint sets, with their tints and their
    // colours in DeviceCMYK.
    ColorantList names;
    std::vector<double> values;
    std::vector<CPDF_Color> cmykColors;
    std::unique_ptr<CPDF_Function> ucr, bg;
    size_t zeros = 0;
    for (size_t j = 0; j < count; ++j) {
        if (!(tints[j].flags & CPDF_ColorantTint::kSets)) continue;
        names.push_back(colorants[j]);
        values.push_back(tints[j].tint);
        // Counts exact zeros only; both the choice of DeviceCMYK and the dropping of colorants
        // depend on this number.
        if (tints[j].tint == 0.0) ++zeros;
        if (spaces[j].GetType() == CPDF_CST_DeviceCMYK) {
            cmykColors.push_back(colors[j]);
        } else {
            // The two functions are fetched once, when the first colour outside DeviceCMYK turns
            // up, and not at all if there is none.
            if (!ucr) {
                ucr = std::make_unique<CPDF_Function>(FunctionOf(gs.GetUndercolorRemoval()));
                bg = std::make_unique<CPDF_Function>(FunctionOf(gs.GetBlackGeneration()));
            }
            cmykColors.push_back(ConvertToAlternate(colors[j], spaces[j], *ucr, *bg));
        }
    }

    // 2. Some colorant is left as it is.
    bool overprint = names.size() < count;
    int32_t mode = gs.GetOverprintMode();
    CPDF_ColorSpace space;
    CPDF_Color color;

    // 3. DeviceCMYK when the process colorants alone are painted and the
    // colour says what to do with each of the four. With no colorant painted
    // the colour is all zero, which leaves every colorant unchanged.
    bool allProcess = names.size() <= 4 && std::all_of(names.begin(), names.end(), [](const std::string& n) {
                          return CPDF_Colorant::IsProcess(n);
                      });
    // Fewer than four names work only with the overprint mode, where a zero component means leave
    // alone. Cyan 0.5 and Magenta 0.3 become (0.5, 0.3, 0, 0) with mode 1, which spares Yellow and
    // Black. A painted colorant with tint 0 would be spared in the same way instead of being
    // cleared, hence the test that zeros is 0.
    if (allProcess && (names.size() == 4 || (useOverprintMode && zeros == 0) || names.empty())) {
        color = CPDF_Color(4);
        for (size_t i = 0; i < names.size(); ++i) {
            int k = 0;
            CPDF_Colorant::GetProcessIndex(names[i], k);
            color.SetComponent(k, values[i]);
        }
        space = CPDF_ColorSpace::DeviceCMYK();
        // A DeviceCMYK colour addresses four colorants even when the list is shorter. With a list
        // of Cyan and Black, both painted, 2 is less than 4, so overprint stays on and the two
        // others are not knocked out.
        overprint = names.size() < std::max<size_t>(count, 4);
        if (names.size() < 4) mode = 1;
    } else {
        // 4. Painting every colorant, a zero tint paints nothing visible:
        // such colorants are dropped, from the last one on, while more
        // than one is left.
        if (!overprint && zeros > 0) {
            // Walking backwards keeps the positions still to be visited valid after an erase, and
            // the three vectors are cut together so that they stay parallel. Tints (0, 0.4, 0)
            // shrink to 0.4 alone; tints (0, 0, 0) keep the first colorant, because a space needs
            // at least one name.
            for (size_t i = names.size(); i-- > 0 && names.size() > 1;) {
                if (values[i] != 0.0) continue;
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
                values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
                cmykColors.erase(cmykColors.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // 5. A space of the resources that names exactly these colorants.
        color = CPDF_Color(values);
        GLOB_Object found = resources.FindColorSpaceByColorants(names);
        if (iCPDF_TypeOf(found) != GLOB_TypeNull) {
            space = CPDF_ColorSpace(found);
        } else {
            // 6. Otherwise a new one, listed in the resources.
            if (names.size() > 1 && names.size() > static_cast<size_t>(kMaxDeviceNColorants))
                GLIB_THROW(CPDF_Exception, 1128029,
                           "Internal Error: cannot create a deviceN color space with " << names.size()
                                                                                       << " separations.");
            // The new space is made in the document that owns the resources, so that the entry and
            // the dictionary holding it belong together.
            GLOB_Doc doc = iCPDF_DocOf(resources.GetObject());
            space = NewSeparationOrDeviceN(doc, names, CPDF_ColorSpace::DeviceCMYK(), cmykColors, false);
            resources.AddColorSpaceObject(space.GetObject(&doc), "CS");
        }
    }

    // 7. The graphics state.
    if (paintMode == kStroke || paintMode == kStrokeAndFill) {
        // The space goes in before its colour, the order PDF itself needs, since selecting a
        // colour space there resets the colour to its initial value.
        gs.SetStrokeColorSpace(space);
        gs.SetStrokeColor(color);
        gs.SetStrokeOverprint(overprint);
    }
    if (paintMode == kFill || paintMode == kStrokeAndFill) {
        gs.SetFillColorSpace(space);
        gs.SetFillColor(color);
        gs.SetFillOverprint(overprint);
    }
    // There is one overprint mode for stroking and filling, so it is stored whatever the paint
    // mode. It changes only if step 3 chose DeviceCMYK with fewer than four names.
    gs.SetOverprintMode(mode);
}

// The index counts the components of the space. DeviceGray and Separation have just one and ignore
// it, while DeviceCMYK and DeviceN reject an index outside their range.
CPDF_SeparationColorSpace SeparationForColorant(const GLOB_Doc& doc, const CPDF_ColorSpace& space, int index) {
    CPDF_ColorSpace cmyk = CPDF_ColorSpace::DeviceCMYK();
    switch (space.GetType()) {
        case CPDF_CST_DeviceGray:
            return CPDF_SeparationColorSpace(doc, NC::Colorant::Black, cmyk, ProcessColorantCMYK(NC::Colorant::Black),
                                             false);
        case CPDF_CST_Separation: {
            CPDF_SeparationColorSpace copy = space.GetSeparation();
            // The copy still refers to the object of the original space, so it is given one
            // obtained for doc.
            copy.SetObject(iCPDF_OwnedBy(doc, space.GetObject()));
            return copy;
        }
        case CPDF_CST_DeviceCMYK: {
            if (index < 0 || index > 3) GLIB_FATAL("DeviceCMYK has no colorant " << index);
            return CPDF_SeparationColorSpace(doc, kProcessColorants[index], cmyk,
                                             ProcessColorantCMYK(kProcessColorants[index]), false);
        }
        case CPDF_CST_DeviceN: {
            CPDF_DeviceNColorSpace deviceN = space.GetDeviceN();
            std::vector<std::string> names = deviceN.ConversionColorants();
            if (index < 0 || static_cast<size_t>(index) >= names.size())
                GLIB_THROW(CPDF_Exception, 1128003, "DeviceN colorspace has no colorant " << index);
            // A DeviceN space with one colorant has a tint transform with one input, just what a
            // Separation needs. It is reused as it stands, which keeps the whole tint curve rather
            // than only the colour at full tint. It is element 3 of the array, after the family
            // name, the names and the alternate space.
            if (names.size() == 1) {
                CPDF_ColorSpace alternate = deviceN.GetAlternateSpace();
                GLOB_Object tintTransform = iCPDF_PartAt(space.GetObject(), 3, "DeviceN");
                return CPDF_SeparationColorSpace(doc, names[0], alternate, tintTransform, false);
            }
            CPDF_ColorSpace alternate;
            CPDF_Color alternateColor;
            // With several colorants the tint transform takes several inputs and cannot serve one
            // alone, so the Separation is built from an alternate space and colour obtained for
            // this colorant.
            deviceN.GetColorantAlternate(index, alternate, alternateColor, true);
            return CPDF_SeparationColorSpace(doc, names[static_cast<size_t>(index)], alternate, alternateColor, false);
        }
        default:
            // Other families do not throw: the caller gets a Separation built on an empty object
            // and has to check for it.
            return CPDF_SeparationColorSpace(GLOB_Object());
    }
}

std::wstring JoinColorantNames(const ColorantList& colorants) {
    std::wstring joined;
    for (size_t i = 0; i < colorants.size(); ++i) {
        if (i) joined += L", ";
        joined += GLIB_ToWide(colorants[i]);
    }
    return joined;
}

bool IsPressColorSpace(const CPDF_ColorSpace& space) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_Separation:
        case CPDF_CST_DeviceN:
            return true;
        case CPDF_CST_ICCBased:
            return space.NumComponents() == 4;
        default:
            return false;
    }
}

bool UsesOnlyProcessColorants(const CPDF_ColorSpace& space) {
    if (space.GetType() == CPDF_CST_DeviceCMYK) return true;
    const ColorantList& process = ProcessColorants();
    // All and None are accepted beside the four process names. A space that reports no colorant
    // names passes as well, because the loop finds nothing to object to.
    for (const std::string& name : space.GetColorants())
        if (!CPDF_Colorant::IsAllOrNone(name) && Find(process, name) < 0) return false;
    return true;
}

void CollectColorants(const CPDF_ColorSpace& space, ColorantList& out, bool sortAndUnique) {
    // Without sorting, the names keep the component order of the space, which callers need if they
    // match names to components.
    out = space.HasColorantConversion() ? space.ConversionColorants() : ProcessColorants();
    if (sortAndUnique) {
        // std::unique removes only adjacent duplicates, so the sort must come first.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

bool PaintsAllColorant(const CPDF_ColorSpace& space, bool isFill, const CPDF_GraphicsState& gs) {
    // The function calls itself for Indexed bases, shadings and pattern bases, so each level takes
    // a nesting guard.
    iCPDF_ColorSpaceNesting guard;
    switch (space.GetType()) {
        case CPDF_CST_Separation:
            return space.GetSeparation().GetColorantName() == NC::Colorant::All;
        case CPDF_CST_Indexed:
            return PaintsAllColorant(iCPDF_IndexedBase(space), isFill, gs);
        case CPDF_CST_Pattern: {
            const CPDF_Pattern& pattern = isFill ? gs.GetFillPattern() : gs.GetStrokePattern();
            // Pattern type 2 is a shading pattern, whose colours come from the shading's own space
            // and not from the base of the Pattern space.
            if (!pattern.IsNull() && pattern.GetPatternType() == 2)
                return PaintsAllColorant(pattern.GetShadingPattern().GetShading().GetColorSpace(), isFill, gs);
            // Other patterns count through the underlying space that supplies their colour;
            // without one the answer is false.
            CPDF_ColorSpace base = space.GetBaseSpace();
            return !base.IsNull() && PaintsAllColorant(base, isFill, gs);
        }
        default:
            return false;
    }
}

CPDF_Color ProcessColorantCMYK(const std::string& colorant) {
    CPDF_Color cmyk(4);
    int index = 0;
    if (CPDF_Colorant::GetProcessIndex(colorant, index)) cmyk.SetComponent(index, 1.0);
    return cmyk;
}

CPDF_ColorSpace RestrictToColorants(const CPDF_ColorSpace& space, const ColorantList& allowed,
                                    const CPDF_ColorSpace& alternate, const std::vector<CPDF_Color>& alternateColors,
                                    const GLOB_Doc& doc) {
    bool indexed = space.GetType() == CPDF_CST_Indexed;
    // For an Indexed space the restriction applies to its base, and the palette is put back on top
    // at the end.
    CPDF_ColorSpace base = indexed ? iCPDF_IndexedBase(space) : space;
    bool separation = base.GetType() == CPDF_CST_Separation;

    ColorantList names;
    std::vector<CPDF_Color> colors;
    // A Separation has a single tint, which is handed to all the allowed colorants whatever its
    // own name is, so the lists are taken over whole.
    if (separation) {
        names = allowed;
        colors = alternateColors;
    } else {
        // Each colorant keeps its position, and one that is not allowed turns into None, so
        // existing tints and palette bytes still line up. With allowed Black and Cyan, a space of
        // Cyan, Spot and Black becomes Cyan, None and Black, and the alternate colours are picked
        // by position in the allowed list: 1, none, 0.
        for (const std::string& name : base.ConversionColorants()) {
            int at = Find(allowed, name);
            if (at >= 0 && static_cast<size_t>(at) < alternateColors.size()) {
                names.push_back(name);
                colors.push_back(alternateColors[static_cast<size_t>(at)]);
            } else {
                names.push_back(NC::Colorant::None);
                colors.push_back(CPDF_Color(4));
            }
        }
    }
    // Only the Separation branch can leave too few colours. The missing ones are filled with zero
    // colours, because the new space needs one per name.
    if (colors.size() < names.size()) colors.resize(names.size(), CPDF_Color(4));
    bool anyAllowed = std::any_of(names.begin(), names.end(),
                                  [](const std::string& n) { return n != NC::Colorant::None; });
    if (!anyAllowed) return CPDF_ColorSpace();

    CPDF_ColorSpace restricted = NewSeparationOrDeviceN(doc, names, alternate, colors, true);
    // True when one tint now has to feed several components, which calls for a palette that
    // repeats it.
    bool widened = separation && names.size() > 1;
    if (indexed) {
        CPDF_IndexedColorSpace input = space.GetIndexed();
        // Unless widened, the base keeps its component count and the palette bytes can be used as
        // they are.
        GLOB_StreamData lookup = widened ? ExpandIndexedLookup(input, static_cast<int>(names.size()))
                                         : GLOB_StreamData(input.GetLookupBytes());
        return CPDF_ColorSpace(CPDF_IndexedColorSpace(doc, restricted, input.NumEntries(), lookup));
    }
    if (widened) {
        // Each tint of the Separation becomes the same tint of every colorant.
        std::string bytes;
        // Entry i holds byte i once per colorant, so with three names entry 128 is 128, 128, 128,
        // about half tint on each. The result is an Indexed space: its colours are indices from 0
        // to 255, not tints from 0 to 1.
        for (int i = 0; i < 256; ++i) bytes.append(names.size(), static_cast<char>(i));
        return CPDF_ColorSpace(CPDF_IndexedColorSpace(doc, restricted, 256, GLOB_StreamData(bytes)));
    }
    return restricted;
}

GLOB_StreamData ExpandIndexedLookup(const CPDF_IndexedColorSpace& indexed, int components) {
    // An Indexed space has at most 256 entries, so a count outside 0 to 256 is limited before it
    // sizes the output.
    int entries = std::clamp(indexed.NumEntries(), 0, 256);
    size_t n = static_cast<size_t>(std::max(components, 0));
    std::string source = indexed.GetLookupBytes(static_cast<size_t>(entries));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(entries) * n);
    for (int i = 0; i < entries; ++i) {
        // Entries beyond the end of a short lookup become 0, so the result always has entries
        // times n bytes. For two entries 10 and 200 with n = 3 the bytes are 10, 10, 10, 200, 200,
        // 200.
        char tint = static_cast<size_t>(i) < source.size() ? source[static_cast<size_t>(i)] : '\0';
        bytes.append(n, tint);
    }
    return GLOB_StreamData(bytes);
}

}  // namespace CPDF_ColorUtils
