/*
 * Implements a gray color space whose dictionary holds a white point, a black point and a gamma.
 * ToXYZ raises the gray value to the gamma and scales the white point by it, while
 * ConvertToColorants simply inverts the gray value into a black tint without gamma. Values are
 * read from the object at each call, so no cached copy has to follow the setters.
 */
#include "CPDF/CPDF_CalGrayColorSpace.h"

#include <cmath>

#include "CPDF/iCPDF_CIESpaces.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"

CPDF_CalGrayColorSpace::CPDF_CalGrayColorSpace() : CPDF_ColorSpaceCore(iCPDF_NewCIEArray("CalGray")) {}

std::ostream& CPDF_CalGrayColorSpace::Dump(std::ostream& os) const {
    iCPDF_DumpCIEPoints(os, "CalGray", m_object);
    return os << " Gamma " << GetGamma() << " ]";
}

std::vector<std::string> CPDF_CalGrayColorSpace::ConversionColorants() const { return {"Black"}; }

CPDF_Color CPDF_CalGrayColorSpace::ConvertToColorants(const CPDF_Color& color) const {
    CPDF_Color tint(1);
    // A gray of 0.25 gives a tint of 0.75; a color without components counts as gray 0 and gives
    // full black.
    tint.SetComponent(0, 1.0 - (color.NumComponents() > 0 ? color.GetComponent(0) : 0.0));
    return tint;
}

CPDF_Color CPDF_CalGrayColorSpace::GetWhitePoint() const { return iCPDF_CIEWhitePoint(m_object); }
CPDF_Color CPDF_CalGrayColorSpace::GetBlackPoint() const { return iCPDF_CIEBlackPoint(m_object); }
void CPDF_CalGrayColorSpace::SetWhitePoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "WhitePoint", color); }
void CPDF_CalGrayColorSpace::SetBlackPoint(const CPDF_Color& color) { iCPDF_CIESetPoint(m_object, "BlackPoint", color); }

double CPDF_CalGrayColorSpace::GetGamma() const {
    GLOB_Object value;
    // A missing or non-numeric Gamma counts as 1, which ToXYZ treats as linear.
    if (!iCPDF_CIEDict(m_object).Lookup("Gamma", value) || !iCPDF_IsNumber(value)) return 1.0;
    return iCPDF_NumberOf(value);
}

void CPDF_CalGrayColorSpace::SetGamma(double gamma) { iCPDF_CIEDict(m_object).PutReal("Gamma", gamma); }

CPDF_Color CPDF_CalGrayColorSpace::ToXYZ(const CPDF_Color& color) const {
    double a = color.NumComponents() > 0 ? color.GetComponent(0) : 0.0;
    double g = GetGamma();
    if (g != 1.0) a = std::pow(a, g);
    CPDF_Color white = GetWhitePoint();
    CPDF_Color xyz(3);
    // Gray 0.5 with gamma 2 gives a = 0.25, so a white component of 0.96 becomes 0.24.
    for (int i = 0; i < 3 && i < white.NumComponents(); ++i) xyz.SetComponent(i, white.GetComponent(i) * a);
    return xyz;
}

bool CPDF_CalGrayColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_ValidateCIECommon(obj, "CalGray", vs)) return false;
    GLOB_Object gamma;
    // Gamma is optional. Zero fails, and the negated test rejects NaN as well.
    if (iCPDF_CIEDict(obj).Lookup("Gamma", gamma)) {
        if (!iCPDF_IsNumber(gamma))
            vs << "CalGray gamma must be a number, found " << iCPDF_TypeNameOf(gamma);
        else if (!(iCPDF_NumberOf(gamma) > 0.0))
            vs << "CalGray colorspace has invalid gamma: " << "CalGray gamma value must be non-negative, found "
               << iCPDF_NumberOf(gamma);
    }
    return vs.IsEmpty();
}
