#pragma once
// Converts DeviceRGB to process tints (c = 1 - r, m = 1 - g, y = 1 - b,
// black = the least of them, removed from the three). Images, Indexed spaces
// and shadings are converted to DeviceCMYK the same way and then separated
// as DeviceCMYK objects.
#include <memory>

#include "CSEP/CSEP_ToPressSpaceConverter.h"

class CSEP_DeviceCMYKConverter;
class CSEP_ProcessColorConversion;

class CSEP_DeviceRGBConverter : public CSEP_ToPressSpaceConverter {
public:
    CSEP_DeviceRGBConverter();
    ~CSEP_DeviceRGBConverter() override;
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
    std::string Name() const override { return "CSEP_DeviceRGBConverter"; }
    void SetJob(const CSEP_SepJob& job) override;

    static void RGBToTints(const double* rgb, double cmyk[4]);

private:
    // The conversion of DeviceRGB images, lookup tables and shadings to DeviceCMYK.
    CSEP_ProcessColorConversion Conversion() const;

    std::unique_ptr<CSEP_DeviceCMYKConverter> m_cmyk;
};
