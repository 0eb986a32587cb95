/*
 * Builds, reads, edits and checks the array behind a space of several named colorants. The
 * constructors meet in Build, which writes the array into m_object; the getters read their parts
 * from it at each call, so a setter's change shows at once. Colours reach the alternate space
 * through the tint transform in GetAlternateColor. The look of a single colorant can come instead
 * from a Separation space in the attributes dictionary, with the tint transform as the fallback.
 * ValidateSpace works on a raw object and needs no instance.
 */
#include "CPDF/CPDF_DeviceNColorSpace.h"

#include "CPDF/CPDF_SampleTable.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_TintTransform.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
// The order of names is kept because a colorant's position is also the index of its component in a
// colour. The array is made indirect whatever the caller chose for the outer one.
GLOB_Object NamesArray(GLOB_Doc& doc, const std::vector<std::string>& names) {
    GLOB_Object array = doc.NewArray(static_cast<int>(names.size()), true);
    for (size_t i = 0; i < names.size(); ++i) array.Insert(static_cast<int>(i), doc.NewName(names[i]));
    return array;
}
}  // namespace

CPDF_DeviceNColorSpace::CPDF_DeviceNColorSpace(const GLOB_Doc& doc, const std::vector<std::string>& colorants,
                                               const CPDF_ColorSpace& alternate,
                                               const std::vector<CPDF_Color>& colorantColors, bool indirect) {
    std::vector<std::vector<double>> colours;
    // Each colorant's colour becomes one row of the table, so colorantColors must follow the order
    // of colorants.
    for (const CPDF_Color& c : colorantColors)
        colours.emplace_back(c.GetComponents(), c.GetComponents() + c.NumComponents());
    CPDF_SampleTable table(colours, 16);
    // ToObject is given a non-const handle, which the const parameter cannot supply.
    GLOB_Doc target = doc;
    Build(doc, colorants, alternate, table.ToObject(target), indirect);
}

CPDF_DeviceNColorSpace::CPDF_DeviceNColorSpace(const GLOB_Doc& doc, const std::vector<std::string>& colorants,
                                               const CPDF_ColorSpace& alternate, const GLOB_Object& tintTransform,
                                               bool indirect) {
    Build(doc, colorants, alternate, tintTransform, indirect);
}

CPDF_DeviceNColorSpace::CPDF_DeviceNColorSpace(const std::vector<std::string>& colorants,
                                               const CPDF_ColorSpace& alternate, const GLOB_Object& tintTransform) {
    Build(GLOB_ObjectFactory::GetScratchDoc(), colorants, alternate, tintTransform, false);
}

void CPDF_DeviceNColorSpace::Build(GLOB_Doc doc, const std::vector<std::string>& colorants,
                                   const CPDF_ColorSpace& alternate, const GLOB_Object& tintTransform,
                                   bool indirect) {
    // Four entries are written and no attributes, so GetAttributesEntry returns false for a space
    // just built here. m_object is assigned last, so an exception on the way leaves it as it was.
    GLOB_Object array = doc.NewArray(4, indirect);
    array.Insert(0, doc.NewName("DeviceN"));
    array.Insert(1, NamesArray(doc, colorants));
    // The alternate space and the tint transform may come from another document, so both pass
    // through iCPDF_OwnedBy before they enter the array.
    array.Insert(2, iCPDF_OwnedBy(doc, alternate.GetObject(&doc)));
    array.Insert(3, iCPDF_OwnedBy(doc, tintTransform));
    m_object = array;
}

int CPDF_DeviceNColorSpace::NumComponents() const {
    // The count comes from the names array, not from the tint transform, so SetColorants can
    // change it.
    return iCPDF_PartAt(m_object, 1, "DeviceN", GLOB_TypeArray).Length();
}

CPDF_Color CPDF_DeviceNColorSpace::DefaultColor() const {
    int n = NumComponents();
    CPDF_Color c(n);
    // The default is full tint of every colorant: a space with three names gives 1, 1, 1.
    for (int i = 0; i < n; ++i) c.SetComponent(i, 1.0);
    return c;
}

bool CPDF_DeviceNColorSpace::GetColorants(std::vector<std::string>* out) const {
    // A null out is allowed; the answer is true either way, as this kind of space has colorants by
    // definition.
    if (out) {
        GLOB_Object names = iCPDF_PartAt(m_object, 1, "DeviceN", GLOB_TypeArray);
        int n = names.Length();
        out->clear();
        for (int i = 0; i < n; ++i) out->push_back(iCPDF_NameAt(names, i, "DeviceN"));
    }
    return true;
}

std::vector<std::string> CPDF_DeviceNColorSpace::ConversionColorants() const {
    std::vector<std::string> names;
    GetColorants(&names);
    return names;
}

std::ostream& CPDF_DeviceNColorSpace::Dump(std::ostream& os) const {
    // The guard lives until the method returns, so it covers the nested Dump of the alternate
    // space.
    iCPDF_ColorSpaceNesting guard;
    os << "ColorSpace: " << Name() << " [ Colorants ( ";
    for (const std::string& name : ConversionColorants()) os << "'" << name << "' ";
    os << ") " << " AlternateColorSpace ";
    GetAlternateSpace().Dump(os);
    return os << " ]";
}

CPDF_ColorSpace CPDF_DeviceNColorSpace::GetAlternateSpace() const { return CPDF_ColorSpace(iCPDF_PartAt(m_object, 2, "DeviceN")); }

// Replaces the names only. Going from two names to three leaves a two-input tint transform in
// place, which ValidateSpace would report, so the caller must set a matching function as well.
void CPDF_DeviceNColorSpace::SetColorants(const std::vector<std::string>& names) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(1, NamesArray(doc, names));
}

// A new alternate space with another number of components also needs a new tint transform, since
// GetAlternateColor takes its output count from the space.
void CPDF_DeviceNColorSpace::SetAlternateSpace(const CPDF_ColorSpace& space) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(2, iCPDF_OwnedBy(doc, space.GetObject(&doc)));
}

void CPDF_DeviceNColorSpace::SetTintTransform(const GLOB_Object& function) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(3, iCPDF_OwnedBy(doc, function));
}

CPDF_Function CPDF_DeviceNColorSpace::GetTintTransform() const { return CPDF_Function(iCPDF_PartAt(m_object, 3, "DeviceN")); }

// The components of color are passed on as the function's inputs in their order, and the alternate
// space decides how many outputs are asked for. The number of inputs is not compared with the
// number of colorants here.
CPDF_Color CPDF_DeviceNColorSpace::GetAlternateColor(const CPDF_Color& color) const {
    iCPDF_ColorSpaceNesting guard;
    int n = GetAlternateSpace().NumComponents();
    std::vector<double> inputs(color.GetComponents(), color.GetComponents() + color.NumComponents());
    return iCPDF_EvaluateTint(GetTintTransform(), std::move(inputs), n);
}

bool CPDF_DeviceNColorSpace::GetAttributesEntry(const std::string& key, GLOB_Object* out) const {
    // The attributes are the optional fifth entry; an array of four simply has none.
    if (iCPDF_TypeOf(m_object) != GLOB_TypeArray || m_object.Length() < 5) return false;
    GLOB_Object attributes = m_object.GetAt(4);
    int t = iCPDF_TypeOf(attributes);
    if (t != GLOB_TypeDict) return false;
    GLOB_Object value;
    // A null value counts as a missing key, and out is left untouched whenever the result is
    // false.
    if (!attributes.Lookup(key, value) || iCPDF_TypeOf(value) == GLOB_TypeNull) return false;
    if (out) *out = value;
    return true;
}

// Looks the name up in the Colorants dictionary of the attributes. The result is true only for an
// entry that is a Separation space; separation may already have been overwritten when an entry of
// another type gives false.
bool CPDF_DeviceNColorSpace::ColorantSeparation(const std::string& name, CPDF_ColorSpace& separation) const {
    GLOB_Object colorants;
    if (!GetAttributesEntry("Colorants", &colorants) || iCPDF_TypeOf(colorants) != GLOB_TypeDict) return false;
    GLOB_Object entry;
    if (!colorants.Lookup(name, entry) || iCPDF_TypeOf(entry) == GLOB_TypeNull) return false;
    try {
        separation = CPDF_ColorSpace(entry);
    } catch (const CPDF_Exception& e) {
        // Only this code is turned into a plain no; any other error goes on to the caller.
        if (e.GetCode() != 1128003) throw;
        return false;
    }
    return separation.GetType() == CPDF_CST_Separation;
}

bool CPDF_DeviceNColorSpace::HasColorantSeparation(const std::string& name) const {
    // None and All are reserved names rather than single inks, so they are refused before the
    // dictionary is searched.
    if (name == "None" || name == "All") return false;
    CPDF_ColorSpace separation;
    return ColorantSeparation(name, separation);
}

bool CPDF_DeviceNColorSpace::HasMatchingColorantSeparation(const std::string& name) const {
    if (name == "None" || name == "All") return false;
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace separation;
    if (!ColorantSeparation(name, separation)) return false;
    // Stricter than HasColorantSeparation: the Separation must also share this space's alternate,
    // so that colours from both can be compared directly.
    return separation.GetSeparation().GetAlternateSpace().IsEqual(GetAlternateSpace());
}

void CPDF_DeviceNColorSpace::GetColorantAlternate(int index, CPDF_ColorSpace& space, CPDF_Color& color,
                                                  bool useAttributes) const {
    iCPDF_ColorSpaceNesting guard;
    std::string name = iCPDF_NameAt(iCPDF_PartAt(m_object, 1, "DeviceN", GLOB_TypeArray), index, "DeviceN");
    if (useAttributes) {
        CPDF_ColorSpace separation;
        // The Separation brings its own alternate space, so the space returned here may differ
        // from GetAlternateSpace.
        if (ColorantSeparation(name, separation)) {
            separation.GetSeparation().GetAlternateAtFullTint(space, color);
            return;
        }
    }
    int n = NumComponents();
    // Without a usable Separation, the colorant is isolated by setting only its component to full
    // tint: with three colorants and index 1, component 1 becomes 1.0.
    CPDF_Color tints(n);
    if (index >= 0 && index < n) tints.SetComponent(index, 1.0);
    color = GetAlternateColor(tints);
    space = GetAlternateSpace();
}

void CPDF_DeviceNColorSpace::GetColorantAlternate(const std::string& name, CPDF_Color& color, bool useAttributes,
                                                  CPDF_ColorSpace* space) const {
    if (name == "None" || name == "All") return;
    std::vector<std::string> names = ConversionColorants();
    for (size_t i = 0; i < names.size(); ++i) {
        // The first match wins if a name occurs twice.
        if (names[i] == name) {
            // The index overload needs a space to write to, while this caller may have passed
            // null.
            CPDF_ColorSpace found;
            GetColorantAlternate(static_cast<int>(i), found, color, useAttributes);
            if (space) *space = found;
            return;
        }
    }
}

// Gathers as many complaints as it can in one pass. Only a bad array head ends it early, because
// the reads of entries 1 to 3 rely on that head.
bool CPDF_DeviceNColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_ValidateArrayHead(obj, "DeviceN", 4, 5, vs)) return false;
    GLOB_Object e1 = obj.GetAt(1);
    bool colorantsValid = false;
    int colorantCount = 0;
    if (iCPDF_TypeOf(e1) != GLOB_TypeArray) {
        vs << "DeviceN colorspace array entry 1 must be an array, found " << iCPDF_DumpOf{e1};
    } else {
        colorantCount = e1.Length();
        std::vector<std::string> names;
        for (int i = 0; i < colorantCount; ++i) {
            GLOB_Object e = e1.GetAt(i);
            if (iCPDF_TypeOf(e) != GLOB_TypeName)
                vs << "DeviceN colorspace colorant vector must contain names, " << "at index " << i << " found "
                   << iCPDF_TypeNameOf(e);
            else
                names.push_back(e.GetName());
        }
        std::string local;
        {
            // The inner stream has a block of its own, so it is gone before local is read. All is
            // rejected as a colorant, whereas None passes.
            CPDF_ValidationStream inner(&local);
            for (const std::string& name : names)
                if (name == "All") inner << "Colorant array contains invalid entry " << name;
        }
        if (!local.empty())
            vs << local;
        else
            colorantsValid = true;
    }
    int alternateCount = 0;
    bool alternateValid = iCPDF_ValidateAlternate(obj, "DeviceN", "DeviceN", vs, &alternateCount);
    try {
        CPDF_Function function(obj.GetAt(3));
        // Each dimension is compared only if its own side was found valid, which avoids follow-on
        // complaints. Two colorants over DeviceCMYK need a function with 2 inputs and 4 outputs.
        if (colorantsValid && function.GetNumInputs() != colorantCount)
            vs << "DeviceN colorspace has " << colorantCount << " colorants, but a tint transform domain of dimension "
               << function.GetNumInputs();
        if (alternateValid && function.GetNumOutputs() != alternateCount)
            vs << "DeviceN colorspace has an alternate colorspace of dimension " << alternateCount
               << " , but a tint transform range of dimension " << function.GetNumOutputs();
    } catch (const CPDF_Exception& e) {
        // A function that cannot be built becomes a validation message under this code; other
        // errors are rethrown.
        if (e.GetCode() != 1128008) throw;
        vs << "DeviceN colorspace has invalid tint transform: " << iCPDF_PrintOf{e};
    }
    return vs.IsEmpty();
}
