/*
 * Gathers the process inks and the spot inks named in a page's colour spaces into one trapping
 * details dictionary, and reads, orders, checks and prints such dictionaries. The page constructor
 * breaks each colour space into ink contributions, filters them by name, turns the rest into
 * device colorants and writes the trapping order last. All state sits in the dictionary behind
 * m_dict, and the readers fetch "CD" and "TO" anew at each call. AddColorant touches "CD" alone,
 * so "TO" lists a new ink only after the next WriteColorants.
 */
#include "TPDF/TPDF_ColorantDetails.h"

#include <algorithm>

#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_Scratch.h"

namespace {

// Separation, DeviceN, Indexed and whatever else is not listed fall to the default, and the page
// constructor then throws.
bool IsAlternateFamily(CPDF_ColorSpaceType t) {
    switch (t) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceGray:
        case CPDF_CST_DeviceRGB:
        case CPDF_CST_ICCBased:
        case CPDF_CST_CalGray:
        case CPDF_CST_CalRGB:
        case CPDF_CST_Lab: return true;
        default: return false;
    }
}

// One spot colorant contributed by a colour space: its name and its look
// alone at full tint.
struct InkContribution {
    std::string name;
    // space and color are filled together by the full-tint lookup. A contribution whose lookup
    // failed is not pushed, so code that reads the list can count on both.
    CPDF_ColorSpace space;
    CPDF_Color color;
};

// The look of an ink at full tint, false when its tint transform, read as a
// function, cannot give it (a calculator program that leaves fewer values
// than the alternate space has components, or stops on an error): such an
// ink has no recipe and is left out, and the page's other inks are still
// described. A tint transform that is no function at all is refused as it
// is read, before this.
template <class Look>
bool LookAtFullTint(Look&& look) {
    // Only GLIB_Exception becomes false; other exceptions pass through. After false the captured
    // outputs may be partly written, so the caller must drop them.
    try {
        look();
        return true;
    } catch (const GLIB_Exception&) {
        return false;
    }
}

// Appends to out without clearing it: at most one entry for Separation, at most one per name for
// DeviceN, none for other families. Names are passed on unfiltered apart from an empty Separation
// name; "All", "None", process names and repeats are the caller's to sort out.
void ContributionsOf(const CPDF_ColorSpace& given, std::vector<InkContribution>& out) {
    CPDF_ColorSpace cs = given;
    // One step of unwrapping is enough, since PDF does not let the base of an Indexed space be
    // Indexed itself.
    if (cs.GetType() == CPDF_CST_Indexed) cs = cs.GetBaseSpace();
    if (cs.GetType() == CPDF_CST_Separation) {
        const CPDF_SeparationColorSpace sep = cs.GetSeparation();
        InkContribution c;
        c.name = sep.GetColorantName();
        // Leaves before the alternate space and tint transform are read, so a nameless Separation
        // adds nothing and cannot fail on them.
        if (c.name.empty()) return;
        // The results are dropped on purpose. Reading both outside LookAtFullTint lets an
        // exception from a malformed entry reach the caller, instead of passing for an ink that
        // merely has no recipe.
        static_cast<void>(sep.GetAlternateSpace());
        static_cast<void>(sep.GetTintTransform());
        if (LookAtFullTint([&] { sep.GetAlternateAtFullTint(c.space, c.color); })) out.push_back(c);
    } else if (cs.GetType() == CPDF_CST_DeviceN) {
        const CPDF_DeviceNColorSpace devn = cs.GetDeviceN();
        const std::vector<std::string> names = cs.GetColorants();
        if (!names.empty()) {
            static_cast<void>(devn.GetAlternateSpace());
            static_cast<void>(devn.GetTintTransform());
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            InkContribution c;
            c.name = names[i];
            // Each name has its own lookup, so in a DeviceN space of three inks one failure still
            // leaves the other two in the list.
            if (LookAtFullTint([&] { devn.GetColorantAlternate(static_cast<int>(i), c.space, c.color, false); }))
                out.push_back(c);
        }
    }
}

// Exact comparison of the bytes: "Gold" and "gold" are two inks.
bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// "TO" is left out, so HasTrappingOrder is false until WriteColorants runs.
TPDF_ColorantDetails::TPDF_ColorantDetails(GLOB_Doc* doc) {
    GLOB_Doc target = iTPDF_TargetDoc(doc);
    m_dict = target.NewDict(2, true);
    m_dict.PutKey(TPDF_Keys::CD, target.NewDict(0, true));
}

// The process inks go in first and the spot inks follow as they are found. The local names list
// records that sequence; it serves both to detect repeats and as the trapping order written at the
// end.
TPDF_ColorantDetails::TPDF_ColorantDetails(const CPDF_Page& page, GLOB_Doc* doc, bool imageSpaces) {
    GLOB_Doc target = iTPDF_TargetDoc(doc);
    m_dict = target.NewDict(2, true);
    m_dict.PutKey(TPDF_Keys::CD, target.NewDict(4, true));
    m_dict.PutKey(TPDF_Keys::TO, target.NewArray(0));

    std::vector<std::string> names;
    const CPDF_Color processDensities = TPDF_ProcessNeutralDensities(TPDF_InkStandard::Swop);
    for (TPDF_ProcessColorant::Value p = TPDF_ProcessColorant::Cyan; p < TPDF_ProcessColorant::Count; ++p) {
        CPDF_Color recipe(4);
        // p is used as the component index here and as the density column below, so the
        // enumeration must count from 0 in the order cyan, magenta, yellow, black.
        recipe.SetComponent(p, 1.0);
        const std::string name = TPDF_ProcessColorant::ToString(p);
        AddColorant(TPDF_DeviceColorant(name, TPDF_ProcessNeutralDensity(TPDF_InkStandard::Swop, p),
                                        TPDF_ColorantType::Normal, CPDF_ColorSpace::DeviceCMYK(), recipe, &target));
        names.push_back(name);
    }

    // Forms, tiling patterns and Type 3 fonts bring their own resources, so an ink used only
    // inside one of them is found through these views.
    std::vector<CPDF_ResourcesDict> views;
    page.GetResourcesOrEmpty().ListNested(views, CPDF_ResourcesDict::kOwnerForm | CPDF_ResourcesDict::kOwnerTilingPattern |
                                              CPDF_ResourcesDict::kOwnerType3Font);
    // Handles one colour space. names is captured by reference, so a repeat is recognised across
    // all views and image dictionaries, not just within one.
    const auto take = [&](const GLOB_Object& space) {
        std::vector<InkContribution> found;
        ContributionsOf(CPDF_ColorSpace(space), found);
        for (const InkContribution& c : found) {
            // This test comes before the name filter, so even a process name or an ink already
            // listed throws when its alternate space is of another family.
            if (!IsAlternateFamily(c.space.GetType()))
                GLIB_THROW(TPDF_Exception, 1200004,
                           "The file contains device-independent colors and must be processed by the colour "
                           "mapper before trapping.");
            // "All" and "None" are reserved names, not inks, and the process inks are in already.
            // For a repeated spot name the first space found wins: a second "Gold" with another
            // recipe is ignored.
            if (CPDF_Colorant::IsAllOrNone(c.name) || CPDF_Colorant::IsProcess(c.name) || Listed(names, c.name))
                continue;
            // The density starts at 0.0 because it is computed from the CMYK form of the recipe,
            // which the colorant can give only once it holds that recipe.
            TPDF_DeviceColorant colorant(c.name, 0.0, TPDF_ColorantType::Normal, c.space, c.color, &target);
            colorant.SetNeutralDensity(TPDF_NeutralDensityOf(processDensities, colorant.GetCMYK()));
            AddColorant(colorant);
            names.push_back(c.name);
        }
    };
    for (const CPDF_ResourcesDict& view : views) {
        const GLOB_Object spaces = view.GetColorSpaceDict();
        if (spaces.GetType() == GLOB_TypeDict) {
            GLOB_KeyValueList entries;
            spaces.GetKeyValues(entries, true);
            for (const auto& entry : entries) take(entry.second);
        }
        if (!imageSpaces) continue;
        // An image names its colour space in its own dictionary, not in the
        // resources' colour spaces.
        const GLOB_Object xobjects = view.GetXObjectDict();
        if (xobjects.GetType() != GLOB_TypeDict) continue;
        GLOB_KeyValueList entries;
        xobjects.GetKeyValues(entries, true);
        for (const auto& entry : entries) {
            // Form XObjects are passed over here because their resources already appear among the
            // views.
            if (entry.second.GetType() != GLOB_TypeStream || !entry.second.IsSubtype("Image")) continue;
            const GLOB_Object space = entry.second.GetStreamDict().Get("ColorSpace");
            // Separation, DeviceN and Indexed spaces are written as arrays; a plain name such as
            // DeviceCMYK has no spot ink to give.
            if (space.GetType() == GLOB_TypeArray) take(space);
        }
    }
    WriteColorants(names);
}

// Of two colorants with one name the later stays. order may hold names that are not among the
// colorants; they go into "TO" all the same and Dump lists them as undefined.
TPDF_ColorantDetails::TPDF_ColorantDetails(const std::vector<TPDF_DeviceColorant>& colorants,
                                           const std::vector<std::string>& order, GLOB_Doc* doc) {
    GLOB_Doc target = iTPDF_TargetDoc(doc);
    m_dict = target.NewDict(2, true);
    m_dict.PutKey(TPDF_Keys::CD, target.NewDict(static_cast<int>(colorants.size()), true));
    for (const TPDF_DeviceColorant& c : colorants) AddColorant(c);
    WriteColorants(order);
}

// The handle refers to the dictionary inside m_dict, which is why AddColorant can change "CD"
// through it. When the key is missing the result is no dictionary, so the readers test its type
// first.
GLOB_Object TPDF_ColorantDetails::ColorantDict() const { return m_dict.Get(TPDF_Keys::CD); }

std::vector<std::string> TPDF_ColorantDetails::GetColorantNames() const {
    std::vector<std::string> names;
    const GLOB_Object cd = ColorantDict();
    if (cd.GetType() == GLOB_TypeDict) cd.GetKeys(names, true);
    // Sorting makes the result independent of how the dictionary keeps its keys; ReadColorants and
    // WriteColorants rely on it for the tail of the order.
    std::sort(names.begin(), names.end());
    return names;
}

bool TPDF_ColorantDetails::HasColorant(const std::string& name) const {
    const GLOB_Object cd = ColorantDict();
    return cd.GetType() == GLOB_TypeDict && cd.Known(name);
}

TPDF_DeviceColorant TPDF_ColorantDetails::GetColorant(const std::string& name) const {
    const GLOB_Object cd = ColorantDict();
    GLOB_Object value;
    if (cd.GetType() != GLOB_TypeDict || !cd.Lookup(name, value))
        GLIB_THROW(TPDF_Exception, 1200016, "Colorant " << name << " is undefined.");
    return TPDF_DeviceColorant(value);
}

void TPDF_ColorantDetails::AddColorant(const TPDF_DeviceColorant& colorant) {
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object value = colorant.GetObject();
    // An object can only be stored within its own document, so one from elsewhere is copied first.
    // Comparing the implementation handles tells whether the two documents are the same.
    if (value.GetImpl() != doc.GetImpl()) value = doc.Copy(value, 0);
    GLOB_Object cd = ColorantDict();
    // The key is the colorant's own name at this moment. A later SetName on the colorant does not
    // move the entry to a new key.
    cd.PutKey(colorant.GetName(), value);
}

// Tests for the key alone. If its value is not an array, ReadColorants still works and gives the
// sorted "CD" names.
bool TPDF_ColorantDetails::HasTrappingOrder() const { return m_dict.Known(TPDF_Keys::TO); }

// With "TO" [Gold Black] and "CD" holding Black, Cyan, Gold and Silver, the result is Gold, Black,
// Cyan, Silver.
std::vector<std::string> TPDF_ColorantDetails::ReadColorants() const {
    std::vector<std::string> names;
    const GLOB_Object to = m_dict.Get(TPDF_Keys::TO);
    if (to.GetType() == GLOB_TypeArray) {
        const int n = to.Length();
        for (int i = 0; i < n; ++i) {
            const GLOB_Object v = to.GetAt(i);
            // Items that are not names are skipped. Repeats, and names that "CD" lacks, are kept,
            // so callers must check HasColorant before GetColorant.
            if (v.GetType() == GLOB_TypeName) names.push_back(v.GetName());
        }
    }
    for (const std::string& name : GetColorantNames())
        if (!Listed(names, name)) names.push_back(name);
    return names;
}

// Given Silver and Cyan, with "CD" holding Black, Cyan and Gold, "TO" becomes [Silver Cyan Black
// Gold].
void TPDF_ColorantDetails::WriteColorants(const std::vector<std::string>& given) {
    std::vector<std::string> names = given;
    // Checking against given rather than the growing list is enough, since dictionary keys do not
    // repeat.
    for (const std::string& name : GetColorantNames())
        if (!Listed(given, name)) names.push_back(name);
    GLOB_Doc doc = m_dict.GetDoc();
    GLOB_Object array = doc.NewArray(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) array.PutAt(static_cast<int>(i), doc.NewName(names[i]));
    m_dict.PutKey(TPDF_Keys::TO, array);
}

// Collects messages instead of stopping at the first fault, and succeeds only when none was
// written. An object that is no dictionary ends the check at once, as there are no keys to look
// at.
bool TPDF_ColorantDetails::Validate(const GLOB_Object& object, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (object.GetType() != GLOB_TypeDict) {
        vs << "Trapping details object is not a dictionary, found: " + TPDF_DumpWithType(object);
        return false;
    }
    const GLOB_Object cd = object.Get(TPDF_Keys::CD);
    if (cd.GetType() != GLOB_TypeDict) {
        vs << "Key " + TPDF_Keys::CD + " must specify a dictionary, found: " + TPDF_DumpWithType(cd);
    } else {
        GLOB_KeyValueList entries;
        cd.GetKeyValues(entries);
        for (const auto& entry : entries) {
            std::string colorantMessage;
            if (!TPDF_DeviceColorant::Validate(entry.second, colorantMessage)) {
                vs << colorantMessage;
                // One faulty colorant is reported and the rest are skipped; the check of "TO"
                // still follows.
                break;
            }
        }
    }
    GLOB_Object to;
    // "TO" is optional, so its absence is no fault.
    if (object.Lookup(TPDF_Keys::TO, to)) {
        if (to.GetType() != GLOB_TypeArray) {
            vs << "Key " + TPDF_Keys::TO + " must specify an array of colorant names, found: " +
                      TPDF_DumpWithType(to);
        } else {
            const bool haveCD = cd.GetType() == GLOB_TypeDict;
            const int n = to.Length();
            for (int i = 0; i < n; ++i) {
                const GLOB_Object v = to.GetAt(i);
                // With "TO" [Cyan Gold] and only Cyan in "CD", item 1 is reported. If "CD" is no
                // dictionary, every item is reported.
                if (v.GetType() == GLOB_TypeName && haveCD && cd.Known(v.GetName())) continue;
                vs << "Key value " + TPDF_Keys::TO + "[" << i << "] must be colorant name, found: "
                   << TPDF_DumpWithType(v);
            }
        }
    }
    return vs.IsEmpty();
}

std::ostream& TPDF_ColorantDetails::Dump(std::ostream& os) const {
    const std::vector<std::string> names = HasTrappingOrder() ? ReadColorants() : GetColorantNames();
    const std::size_t n = names.size();
    for (std::size_t i = 0; i < n; ++i) {
        os << "Colorant[" << i + 1 << " of " << n << "]\n";
        // "TO" may list a name without an entry, for which GetColorant would throw and cut the
        // dump short.
        if (HasColorant(names[i])) {
            GetColorant(names[i]).Dump(os);
            os << "\n";
        } else {
            os << "Name              : " << names[i] << "\n";
            os << "Colorant attributes are undefined\n";
        }
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const TPDF_ColorantDetails& details) { return details.Dump(os); }
