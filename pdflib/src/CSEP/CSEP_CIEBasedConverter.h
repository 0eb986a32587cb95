#pragma once
// Converts the CIE-based spaces (ICCBased, CalGray, CalRGB, Lab) to process
// tints through the colour conversion to DeviceCMYK with the default black
// generation and undercolour removal. Images, Indexed spaces and shadings are
// converted to DeviceCMYK the same way and then separated as DeviceCMYK
// objects.
#include <memory>

#include "CPDF/CPDF_Function.h"
#include "CSEP/CSEP_ToPressSpaceConverter.h"

class CSEP_DeviceCMYKConverter;
class CSEP_ProcessColorConversion;

class CSEP_CIEBasedConverter : public CSEP_ToPressSpaceConverter {
public:
    CSEP_CIEBasedConverter();
    ~CSEP_CIEBasedConverter() override;
    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) override;
    void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                       std::vector<GLOB_Object>& result) override;
    // Image masks carry no colour: every ink gets a copy. Other inline
    // images are separated as image XObjects (see the content separator).
    void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                             std::vector<CPDF_InlineImage>& result) override;
    void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                              std::vector<GLOB_Object>& result) override;
    void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                         std::vector<GLOB_Object>& result) override;
    std::string Name() const override;
    void SetColorSpace(const CPDF_ColorSpace& space) override;
    void SetJob(const CSEP_SepJob& job) override;

private:
    // c, m, y and k of a colour of the space (the converter's own or an
    // Indexed space's base).
    void ToCMYK(const CPDF_ColorSpace& space, const double* components, double cmyk[4]) const;
    // The conversion of the space's images, lookup tables and shadings to DeviceCMYK.
    CSEP_ProcessColorConversion Conversion(const CPDF_ColorSpace& space) const;

    CPDF_ColorSpace m_space;
    CPDF_Function m_ucr;
    CPDF_Function m_bg;
    std::unique_ptr<CSEP_DeviceCMYKConverter> m_cmyk;
};
