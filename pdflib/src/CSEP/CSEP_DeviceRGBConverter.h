#pragma once
// Converts DeviceRGB to process tints (c = 1 - r, m = 1 - g, y = 1 - b,
// black = the least of them, removed from the three). Images, Indexed spaces
// and shadings are converted to DeviceCMYK the same way and then separated
// as DeviceCMYK objects.
#include "CSEP/CSEP_ViaCMYKConverter.h"

class CSEP_DeviceRGBConverter : public CSEP_ViaCMYKConverter {
public:
    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) override;
    std::string Name() const override { return "CSEP_DeviceRGBConverter"; }

    static void RGBToTints(const double* rgb, double cmyk[4]);

protected:
    // DeviceRGB images, lookup tables and shadings to DeviceCMYK.
    CSEP_ProcessColorConversion Conversion(const CPDF_ColorSpace& space) const override;
    CPDF_ColorSpace OwnSpace() const override { return CPDF_ColorSpace::DeviceRGB(); }
};
