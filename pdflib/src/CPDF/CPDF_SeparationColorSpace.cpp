/*
 * Builds, reads and edits the four-element array of a Separation colour space. The array is the
 * only state: the getters look up positions 1 to 3 on each call and the setters replace those
 * elements, so there is no cached copy to refresh. To show a tint, the transform at position 3 is
 * evaluated with as many outputs as the alternate space at position 2 has components. These two
 * elements must therefore fit together, though they are set separately.
 */
#include "CPDF/CPDF_SeparationColorSpace.h"

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_TintTransform.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
}  // namespace

CPDF_SeparationColorSpace::CPDF_SeparationColorSpace(const std::string& colorant, const CPDF_ColorSpace& alternate,
                                                     const GLOB_Object& tintTransform) {
    Build(iCPDF_DocOf(tintTransform), colorant, alternate, tintTransform, false);
}

CPDF_SeparationColorSpace::CPDF_SeparationColorSpace(const GLOB_Doc& doc, const std::string& colorant,
                                                     const CPDF_ColorSpace& alternate,
                                                     const GLOB_Object& tintTransform, bool indirect) {
    Build(doc, colorant, alternate, tintTransform, indirect);
}

CPDF_SeparationColorSpace::CPDF_SeparationColorSpace(const GLOB_Doc& doc, const std::string& colorant,
                                                     const CPDF_ColorSpace& alternate,
                                                     const CPDF_Color& alternateColor, bool indirect) {
    GLOB_Doc target = doc;
    // alternateColor must have as many components as alternate, because the transform made here
    // gets n outputs while later evaluation asks for the component count of the alternate space.
    int n = alternateColor.NumComponents();
    std::vector<double> c0(static_cast<size_t>(n), 0.0);
    std::vector<double> c1(alternateColor.GetComponents(), alternateColor.GetComponents() + n);
    // With c0 all zero and exponent 1 the function is linear from no colour to the full colour.
    // For an alternate colour of (0, 0.5, 1, 0), a tint of 0.5 gives (0, 0.25, 0.5, 0).
    CPDF_ExpInterpFunction function(target, c0, c1, 1.0, CPDF_IntervalSet());
    // The range needs one interval per output, and it is set before the function's object is taken
    // for the array.
    function.SetRange(CPDF_IntervalSet(n));
    Build(doc, colorant, alternate, function.GetObject(), indirect);
}

void CPDF_SeparationColorSpace::Build(GLOB_Doc doc, const std::string& colorant, const CPDF_ColorSpace& alternate,
                                      const GLOB_Object& tintTransform, bool indirect) {
    // The positions are a contract with the rest of the class: the accessors find colorant,
    // alternate space and transform by index alone.
    GLOB_Object array = doc.NewArray(4, indirect);
    array.Insert(0, doc.NewName("Separation"));
    array.Insert(1, doc.NewName(colorant));
    // The alternate space and the transform may come from elsewhere, so both go through
    // iCPDF_OwnedBy with the target document before they are inserted.
    array.Insert(2, iCPDF_OwnedBy(doc, alternate.GetObject(&doc)));
    array.Insert(3, iCPDF_OwnedBy(doc, tintTransform));
    m_object = array;
}

CPDF_Color CPDF_SeparationColorSpace::DefaultColor() const {
    CPDF_Color c(1);
    // Full tint, the same value that GetAlternateColor assumes for a colour without components.
    c.SetComponent(0, 1.0);
    return c;
}

bool CPDF_SeparationColorSpace::GetColorants(std::vector<std::string>* out) const {
    // out may be null when the caller wants just the answer whether there are colorants.
    if (out) *out = std::vector<std::string>{GetColorantName()};
    return true;
}

std::vector<std::string> CPDF_SeparationColorSpace::ConversionColorants() const { return {GetColorantName()}; }

std::ostream& CPDF_SeparationColorSpace::Dump(std::ostream& os) const {
    // The guard must stay alive for the whole function, since the Dump of the alternate space
    // below can lead into another colour space.
    iCPDF_ColorSpaceNesting guard;
    os << "ColorSpace: " << Name() << " [ Colorant '" << GetColorantName() << "' AlternateColorSpace ";
    GetAlternateSpace().Dump(os);
    return os << " ]";
}

std::string CPDF_SeparationColorSpace::GetColorantName() const { return iCPDF_NameAt(m_object, 1, "Separation"); }

void CPDF_SeparationColorSpace::SetColorantName(const std::string& name) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(1, doc.NewName(name));
}

CPDF_ColorSpace CPDF_SeparationColorSpace::GetAlternateSpace() const { return CPDF_ColorSpace(iCPDF_PartAt(m_object, 2, "Separation")); }

void CPDF_SeparationColorSpace::SetAlternateSpace(const CPDF_ColorSpace& space) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    // The transform is left alone. When the new space has a different number of components, say 3
    // in place of 4, SetTintTransform must follow, or GetAlternateColor asks the old transform for
    // 3 outputs.
    m_object.PutAt(2, iCPDF_OwnedBy(doc, space.GetObject(&doc)));
}

CPDF_Function CPDF_SeparationColorSpace::GetTintTransform() const { return CPDF_Function(iCPDF_PartAt(m_object, 3, "Separation")); }

void CPDF_SeparationColorSpace::SetTintTransform(const GLOB_Object& function) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(3, iCPDF_OwnedBy(doc, function));
}

CPDF_Color CPDF_SeparationColorSpace::GetAlternateColor(const CPDF_Color& tint) const {
    iCPDF_ColorSpaceNesting guard;
    int n = GetAlternateSpace().NumComponents();
    // Only component 0 counts; further components are ignored, and an empty colour is taken as
    // full tint.
    double t = tint.NumComponents() > 0 ? tint.GetComponent(0) : 1.0;
    return iCPDF_EvaluateTint(GetTintTransform(), {t}, n);
}

void CPDF_SeparationColorSpace::GetAlternateAtFullTint(CPDF_ColorSpace& space, CPDF_Color& color) const {
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace alternate = GetAlternateSpace();
    // Evaluated before either output is assigned, so if the transform throws, the caller's space
    // and color keep their values.
    color = iCPDF_EvaluateTint(GetTintTransform(), {1.0}, alternate.NumComponents());
    space = alternate;
}

bool CPDF_SeparationColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    // A wrong head ends the check at once, because the steps below index into the array. Later
    // faults are collected instead: a bad colorant name does not stop the check of the alternate
    // space, and the result is true only if nothing was written.
    if (!iCPDF_ValidateArrayHead(obj, "Separation", 4, 4, vs)) return false;
    GLOB_Object e1 = obj.GetAt(1);
    if (iCPDF_TypeOf(e1) != GLOB_TypeName)
        vs << "Separation colorspace array entry 1 must be a colornat name, found " << iCPDF_DumpOf{e1};
    iCPDF_ValidateAlternate(obj, "Separation", "separation", vs);
    return vs.IsEmpty();
}
