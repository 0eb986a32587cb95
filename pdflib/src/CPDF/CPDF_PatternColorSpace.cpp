/*
 * Implements the Pattern colour space over its PDF object, which is either the name or an array
 * with a base space in entry 1. Questions about components, default colour and colorants go to the
 * base space if there is one, and otherwise get a fixed answer or that of the core class. The base
 * is built anew from the array on each request, so a change by SetBaseSpace takes effect at once.
 * ValidateSpace checks an object without needing an instance.
 */
#include "CPDF/CPDF_PatternColorSpace.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
GLOB_Object NewPatternArray(const CPDF_ColorSpace& base) {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = doc.NewArray(2);
    array.Insert(0, doc.NewName("Pattern"));
    array.Insert(1, iCPDF_OwnedBy(doc, base.GetObject(&doc)));
    return array;
}
}  // namespace

CPDF_PatternColorSpace::CPDF_PatternColorSpace()
    : CPDF_ColorSpaceCore(GLOB_ObjectFactory::GetScratchDoc().NewName("Pattern")) {}

CPDF_PatternColorSpace::CPDF_PatternColorSpace(const CPDF_ColorSpace& base)
    : CPDF_ColorSpaceCore(NewPatternArray(base)) {}

bool CPDF_PatternColorSpace::HasBase() const {
    // A one-element array [/Pattern] is also a space without a base, so testing for an array alone
    // would make GetAt(1) read past its end.
    return iCPDF_TypeOf(m_object) == GLOB_TypeArray && m_object.Length() == 2;
}

void CPDF_PatternColorSpace::SetBaseSpace(const CPDF_ColorSpace& base) {
    // An array that has a base keeps its identity and only entry 1 changes. A bare name or a
    // one-element array is replaced by a new array in the scratch document.
    if (HasBase()) {
        GLOB_Doc doc = iCPDF_DocOf(m_object);
        m_object.PutAt(1, iCPDF_OwnedBy(doc, base.GetObject(&doc)));
    } else {
        m_object = NewPatternArray(base);
    }
}

int CPDF_PatternColorSpace::NumComponents() const {
    // The guard is declared first so that it lives through the call into the base space, which may
    // itself be a nested space.
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace base;
    // Without a base the pattern carries its own colours, so there are no components to give.
    return GetBaseSpace(&base) ? base.NumComponents() : 0;
}

CPDF_Color CPDF_PatternColorSpace::DefaultColor() const {
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace base;
    return GetBaseSpace(&base) ? base.DefaultColor() : CPDF_Color(0);
}

bool CPDF_PatternColorSpace::GetBaseSpace(CPDF_ColorSpace* out) const {
    // On false, out is left untouched; a null out just asks whether there is a base.
    if (!HasBase()) return false;
    if (out) *out = CPDF_ColorSpace(m_object.GetAt(1));
    return true;
}

std::ostream& CPDF_PatternColorSpace::Dump(std::ostream& os) const {
    iCPDF_ColorSpaceNesting guard;
    os << "ColorSpace: " << Name();
    CPDF_ColorSpace base;
    if (GetBaseSpace(&base)) {
        os << "[ ";
        base.Dump(os);
        os << " ]";
    }
    return os;
}

std::vector<std::string> CPDF_PatternColorSpace::ConversionColorants() const {
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace base;
    if (!GetBaseSpace(&base)) return CPDF_ColorSpaceCore::ConversionColorants();
    return base.ConversionColorants();
}

CPDF_Color CPDF_PatternColorSpace::ConvertToColorants(const CPDF_Color& color) const {
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace base;
    if (!GetBaseSpace(&base)) return CPDF_ColorSpaceCore::ConvertToColorants(color);
    return base.ConvertToColorants(color);
}

bool CPDF_PatternColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = iCPDF_TypeOf(obj);
    if (type == GLOB_TypeName) {
        if (obj.GetName() != "Pattern") vs << "Pattern colorspace name must be Pattern, found " << obj.GetName();
        // The verdict is whether a message was written, so a new check only has to write to vs to
        // make the object invalid.
        return vs.IsEmpty();
    }
    if (type != GLOB_TypeArray) {
        vs << "Pattern colorspace must be type Name or Array, found " << GLOB_Object::TypeName(type);
        return false;
    }
    int n = obj.Length();
    if (n != 1 && n != 2) {
        vs << "Pattern colorspace array length must be 1 or 2, found " << n;
        return false;
    }
    GLOB_Object e0 = obj.GetAt(0);
    if (!iCPDF_IsName(e0, "Pattern")) {
        vs << "Pattern colorspace array entry 0 must be 'Pattern', found " << iCPDF_DumpOf{e0};
        return false;
    }
    // [/Pattern] alone is accepted and means the same as the bare name.
    if (n == 1) return true;
    try {
        CPDF_ColorSpace base(obj.GetAt(1));
        if (base.GetFamilyName() == "Pattern")
            vs << "Pattern colorspace has invalid base colorspace: "
               << "Pattern colorspace cannot have a base colorspace of type Pattern";
    } catch (const CPDF_Exception& e) {
        // Only this code is turned into a validation message about the base; other errors go on to
        // the caller.
        if (e.GetCode() != 1128003) throw;
        vs << "Pattern colorspace has invalid base colorspace: " << iCPDF_PrintOf{e};
    }
    return vs.IsEmpty();
}
