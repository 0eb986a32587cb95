/*
 * Finds one colour space in which a list of overlapping page elements can be blended, and converts
 * their colours to it. Elements are appended in order, then blend_color_space marks which page
 * inks they paint, picks or builds the space and rewrites the elements, after which
 * blend_element_colors reads the colours out. The list's status table links these steps: it has
 * one entry per page ink, 1 for not painted yet, 0 for painted and 255 for left out. Ink values of
 * the elements must follow the same page ink order.
 */
#include "TENG/iTENG_BlendElementColor.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_EngineRecords.h"

namespace {
CPDF_Function DefaultFunction(const GLOB_Object& o) {
    // An object that is neither a dictionary nor a stream yields an empty function.
    const int t = o.GetType();
    if (t == GLOB_TypeDict || t == GLOB_TypeStream) return CPDF_Function(o);
    return CPDF_Function();
}

// CMYK colours pass through unchanged; others are converted with the default undercolor removal
// and black generation.
CPDF_Color ToCmyk(const CPDF_Color& c, const CPDF_ColorSpace& space) {
    if (space.GetType() == CPDF_CST_DeviceCMYK) return c;
    return CPDF_ColorUtils::ConvertToAlternate(c, space, DefaultFunction(CPDF_GraphicsState::NewUndercolorRemoval()),
                                               DefaultFunction(CPDF_GraphicsState::NewBlackGeneration()));
}

CPDF_Color Cmyk(double c, double m, double y, double k) {
    const double v[4] = {c, m, y, k};
    return CPDF_Color(v, 4);
}

[[noreturn]] void Unsupported(const CPDF_ColorSpace& space) {
    GLIB_THROW(TENG_Exception, 1227002, "Unsupported blend color space " << space.GetFamilyName());
}

// Same space for a blend: same family for the device and null spaces, equal
// colour-space objects for the others.
bool SameSpace(const CPDF_ColorSpace& a, const CPDF_ColorSpace& b) {
    const int ta = a.GetType();
    if (ta != b.GetType()) return false;
    switch (ta) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceGray:
        case CPDF_CST_DeviceRGB:
        case CPDF_CST_Null:
            return true;
        default:
            return a.IsEqual(b);
    }
}

// Marks the inks the element paints; true when every ink that is not
// excluded is painted now.
bool MarkInks(iTENG_BlendColorList& list, const iTENG_BlendElementColor& e) {
    // Decides whether the element paints every ink or only those with a nonzero value. Separation
    // always goes by its values, DeviceCMYK only when it overprints and the first element had
    // overprint mode one, and other families when they overprint. With firstOpmOne set, an
    // overprinting CMYK element with inks 0, 0.5, 0, 0 turns status 1, 1, 1, 1 into 1, 0, 1, 1 and
    // returns false.
    const int family = e.space.GetType();
    bool all = false;
    if (family != CPDF_CST_DeviceCMYK && family != CPDF_CST_Separation && !e.overprint) all = true;
    if (family == CPDF_CST_DeviceCMYK && !(list.firstOpmOne && e.overprint)) all = true;
    bool complete = true;
    for (std::size_t i = 0; i < list.status.size(); ++i) {
        if (list.status[i] == 255) continue;
        // An ink beyond the element's own values counts as not painted.
        if (all || (i < e.inks.size() && e.inks[i] != 0.0f)) list.status[i] = 0;
        if (list.status[i] != 0) complete = false;
    }
    return complete;
}
}  // namespace

// A null inkValues gives inkCount zeros, and a negative count gives no inks.
iTENG_BlendElementColor::iTENG_BlendElementColor(int inkCount, const float* inkValues, const CPDF_Color& c,
                                                 const CPDF_ColorSpace& s, bool opm, bool op)
    : inks(inkValues ? std::vector<float>(inkValues, inkValues + std::max(0, inkCount))
                     : std::vector<float>(static_cast<std::size_t>(std::max(0, inkCount)), 0.0f)),
      color(c),
      space(s),
      opmOne(opm ? 1 : 0),
      overprint(op ? 1 : 0) {}

void iTENG_BlendColorList::Clear() {
    elements.clear();
    firstOpmOne = false;
    status.clear();
}

void iTENG_BlendColorList::Append(const iTENG_BlendElementColor& e) {
    // The overprint mode of the first element governs the whole list, so the order of appending
    // matters.
    if (elements.empty()) firstOpmOne = e.opmOne != 0;
    elements.push_back(e);
}

// Appends to both lists in step, so names[i] belongs to colours[i]. Each colour is the CMYK
// equivalent of that colorant alone at full strength. Throws for families without a case here.
void colorants_of_space(const CPDF_ColorSpace& space, std::vector<std::string>& names,
                        std::vector<CPDF_Color>& colours) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
            names.insert(names.end(), {"Black", "Cyan", "Magenta", "Yellow"});
            colours.push_back(Cmyk(0, 0, 0, 1));
            colours.push_back(Cmyk(1, 0, 0, 0));
            colours.push_back(Cmyk(0, 1, 0, 0));
            colours.push_back(Cmyk(0, 0, 1, 0));
            return;
        case CPDF_CST_DeviceGray:
            names.emplace_back("Black");
            colours.push_back(Cmyk(0, 0, 0, 1));
            return;
        case CPDF_CST_Separation: {
            const CPDF_SeparationColorSpace sep = space.GetSeparation();
            CPDF_ColorSpace alt;
            CPDF_Color full;
            sep.GetAlternateAtFullTint(alt, full);
            names.push_back(sep.GetColorantName());
            colours.push_back(ToCmyk(full, alt));
            return;
        }
        case CPDF_CST_DeviceN: {
            const CPDF_DeviceNColorSpace dn = space.GetDeviceN();
            const std::vector<std::string> own = space.GetColorants();
            const CPDF_ColorSpace alt = dn.GetAlternateSpace();
            for (std::size_t i = 0; i < own.size(); ++i) {
                // One colorant at 1 and the rest at 0 isolates its colour: the second of three is
                // evaluated at 0, 1, 0.
                std::vector<double> v(own.size(), 0.0);
                v[i] = 1.0;
                names.push_back(own[i]);
                colours.push_back(ToCmyk(dn.GetAlternateColor(CPDF_Color(v)), alt));
            }
            return;
        }
        default:
            Unsupported(space);
    }
}

// Uses the same colorant order as colorants_of_space, without working out colours. When the name
// is not found, index is left untouched.
bool colorant_index(const std::string& name, const CPDF_ColorSpace& space, int& index) {
    std::vector<std::string> names;
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
            names = {"Black", "Cyan", "Magenta", "Yellow"};
            break;
        case CPDF_CST_DeviceGray:
            names = {"Black"};
            break;
        case CPDF_CST_Separation:
            names = {space.GetSeparation().GetColorantName()};
            break;
        case CPDF_CST_DeviceN:
            names = space.GetColorants();
            break;
        default:
            Unsupported(space);
    }
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    index = static_cast<int>(it - names.begin());
    return true;
}

// Returns an empty space for an empty list or when the blend would need nine or more colorants; in
// the latter case the elements keep their colours and spaces.
CPDF_ColorSpace blend_color_space(iTENG_BlendColorList& list, const TENG_InkSetup& setup) {
    if (list.elements.empty()) return CPDF_ColorSpace();
    const std::vector<std::string>& inkNames = setup.colorantNames;
    list.status.assign(inkNames.size(), 1);
    bool complete = MarkInks(list, list.elements[0]);
    const CPDF_ColorSpace S1 = list.elements[0].space;
    // Zero can mean "none differs" because the comparison starts at element 1.
    std::size_t differing = 0;
    for (std::size_t i = 1; i < list.elements.size(); ++i) {
        // Marking comes before the comparison, so the first differing element has its inks counted
        // too.
        if (!complete) complete = MarkInks(list, list.elements[i]);
        if (!SameSpace(list.elements[i].space, S1)) {
            differing = i;
            break;
        }
    }
    if (differing == 0) return S1;
    const CPDF_ColorSpace S2 = list.elements[differing].space;
    std::vector<std::string> n1, n2;
    std::vector<CPDF_Color> c1, c2;
    colorants_of_space(S1, n1, c1);
    colorants_of_space(S2, n2, c2);
    // Only colorants of the first two distinct spaces can enter the blend. This also withdraws
    // inks marked as painted by an element that paints all: a non-overprinting gray element marks
    // a spot ink, which is left out here if neither space names it.
    for (std::size_t i = 0; i < inkNames.size(); ++i)
        if (std::find(n1.begin(), n1.end(), inkNames[i]) == n1.end() &&
            std::find(n2.begin(), n2.end(), inkNames[i]) == n2.end())
            list.status[i] = 255;
    // Worked out again, since inks just left out no longer hold completion back. Later elements
    // are then marked only until nothing is missing.
    complete = true;
    for (unsigned char s : list.status)
        if (s == 1) complete = false;
    for (std::size_t i = differing + 1; i < list.elements.size() && !complete; ++i)
        complete = MarkInks(list, list.elements[i]);

    // The blend's colorants in page order, with their colours.
    std::vector<std::string> names;
    std::vector<CPDF_Color> alternates;
    std::vector<std::size_t> inkOf;
    for (std::size_t i = 0; i < inkNames.size(); ++i) {
        if (list.status[i] != 0) continue;
        names.push_back(inkNames[i]);
        inkOf.push_back(i);
        auto it = std::find(n1.begin(), n1.end(), inkNames[i]);
        if (it != n1.end()) {
            // A colorant found in both spaces takes its colour from the first.
            alternates.push_back(c1[static_cast<std::size_t>(it - n1.begin())]);
        } else {
            // This search succeeds, because an ink in neither list was set to 255 above and
            // skipped.
            it = std::find(n2.begin(), n2.end(), inkNames[i]);
            alternates.push_back(c2[static_cast<std::size_t>(it - n2.begin())]);
        }
    }
    CPDF_ColorSpace result;
    // The comparison includes order, so a space is reused only if its colorants match the painted
    // inks in page order. For page inks Black and Spot, a non-overprinting gray element and a
    // Separation "Spot" give Black, Spot; that equals neither list, so a DeviceN space of two
    // colorants is built.
    if (names == n1) {
        result = S1;
    } else if (names == n2) {
        result = S2;
    } else if (names.size() >= 9) {
        return CPDF_ColorSpace();
    } else if (names == CPDF_ColorSpace::DeviceCMYK().ConversionColorants()) {
        result = CPDF_ColorSpace::DeviceCMYK();
    } else {
        result = CPDF_ColorSpace(CPDF_DeviceNColorSpace(GLOB_ObjectFactory::GetScratchDoc(), names,
                                                        CPDF_ColorSpace::DeviceCMYK(), alternates, false));
    }
    const bool toCmyk = result.GetType() == CPDF_CST_DeviceCMYK;
    for (iTENG_BlendElementColor& e : list.elements) {
        if (SameSpace(e.space, result)) continue;
        if (toCmyk) {
            e.color = ToCmyk(e.color, e.space);
        } else {
            std::vector<double> v;
            // Tints are read from the element's ink values in the order of the blend's colorants,
            // with 0 for an ink it has no value for.
            for (std::size_t k = 0; k < inkOf.size(); ++k)
                v.push_back(inkOf[k] < e.inks.size() ? static_cast<double>(e.inks[inkOf[k]]) : 0.0);
            e.color = CPDF_Color(v);
        }
        // Replaced last, because the conversion above still needs the old space.
        e.space = result;
    }
    return result;
}

// Keeps list order; call it after blend_color_space to get colours in the common space.
std::vector<CPDF_Color> blend_element_colors(const iTENG_BlendColorList& list) {
    std::vector<CPDF_Color> out;
    out.reserve(list.elements.size());
    for (const iTENG_BlendElementColor& e : list.elements) out.push_back(e.color);
    return out;
}
