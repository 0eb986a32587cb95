/*
 * Supplies what a colour-space family inherits unless it overrides it: no base space, no colorant
 * conversion, and colorant names taken from the base space when there is one. The getters that
 * return by value wrap the virtual bool forms and turn a false result into a null space or an
 * empty list. Two static checks judge XYZ colours and white points and report through a message.
 */
#include "CPDF/CPDF_ColorSpaceCore.h"

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_SharedCopies.h"

CPDF_ColorSpaceCore::~CPDF_ColorSpaceCore() = default;

bool CPDF_ColorSpaceCore::GetBaseSpace(CPDF_ColorSpace*) const { return false; }

bool CPDF_ColorSpaceCore::GetColorants(std::vector<std::string>* out) const {
    // GetColorants can recurse through a chain of base spaces, so each level takes a nesting
    // guard.
    iCPDF_ColorSpaceNesting guard;
    CPDF_ColorSpace base;
    if (!GetBaseSpace(&base) || base.IsNull()) return false;
    return base.GetCore()->GetColorants(out);
}

bool CPDF_ColorSpaceCore::HasColorantConversion() const { return false; }

std::vector<std::string> CPDF_ColorSpaceCore::ConversionColorants() const {
    GLIB_THROW(CPDF_Exception, 1128004, "No color conversion available");
}

CPDF_Color CPDF_ColorSpaceCore::ConvertToColorants(const CPDF_Color&) const {
    GLIB_THROW(CPDF_Exception, 1128004, "No color conversion available");
}

GLOB_Object CPDF_ColorSpaceCore::GetObject(const GLOB_Doc* doc) const {
    if (!doc || !doc->IsValid()) return m_object;
    if (!m_object.IsNullHandle() && m_object.GetImpl() == doc->GetImpl() && m_object.IsIndirect()) return m_object;
    GLOB_Doc target = *doc;
    // A core without an object still yields a null object made in the requested document, not an
    // empty handle.
    if (m_object.IsNullHandle()) return target.NewNull();
    return GLOB_CopyShared(target, m_object, 1);
}

CPDF_ColorSpace CPDF_ColorSpaceCore::GetBaseSpace() const {
    CPDF_ColorSpace base;
    if (!GetBaseSpace(&base)) base.Clear();
    return base;
}

std::vector<std::string> CPDF_ColorSpaceCore::GetColorants() const {
    std::vector<std::string> names;
    if (!GetColorants(&names)) names.clear();
    return names;
}

bool CPDF_ColorSpaceCore::ValidateXYZ(const CPDF_Color& color, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int n = color.NumComponents();
    if (n != 3) vs << "Color in XYZ space should have 3 components, found " << n;
    for (int i = 0; i < n; ++i) {
        double v = color.GetComponent(i);
        // The negated comparison also rejects NaN, which v < 0.0 would let through.
        if (!(v >= 0.0)) vs << "Color in XYZ space should have nonnegative values, " << "in component " << i << " found " << v;
    }
    return vs.IsEmpty();
}

bool CPDF_ColorSpaceCore::ValidateWhitePoint(const CPDF_Color& color, std::string& message) {
    std::string inner;
    // A colour that passes has exactly three components, so component 1 can be read below.
    if (!ValidateXYZ(color, inner)) {
        message = inner;
        return false;
    }
    CPDF_ValidationStream vs(&message);
    double y = color.GetComponent(1);
    // The comparison is exact, so 0.9999 fails. NaN was already rejected by ValidateXYZ.
    if (y < 1.0 || y > 1.0) vs << "White point color in XYZ space should have Y = 1, found " << y;
    return vs.IsEmpty();
}
