#pragma once
// Converts the CIE-based spaces (ICCBased, CalGray, CalRGB, Lab) to process
// tints through the colour conversion to DeviceCMYK with the default black
// generation and undercolour removal. Images, Indexed spaces and shadings are
// converted to DeviceCMYK the same way and then separated as DeviceCMYK
// objects.
#include "CPDF/CPDF_Function.h"
#include "CSEP/CSEP_ViaCMYKConverter.h"

class CSEP_CIEBasedConverter : public CSEP_ViaCMYKConverter {
public:
    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) override;
    std::string Name() const override;
    void SetColorSpace(const CPDF_ColorSpace& space) override;

protected:
    CSEP_ProcessColorConversion Conversion(const CPDF_ColorSpace& space) const override;
    CPDF_ColorSpace OwnSpace() const override { return m_space; }

private:
    // c, m, y and k of a colour of the space (the converter's own or an
    // Indexed space's base).
    void ToCMYK(const CPDF_ColorSpace& space, const double* components, double cmyk[4]) const;

    CPDF_ColorSpace m_space;
    CPDF_Function m_ucr;
    CPDF_Function m_bg;
};
