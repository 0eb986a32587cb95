/*
 * Supplies the RGB to CMYK formula both for single colours and, as a function passed to the
 * conversion object, for whole objects, so the two give the same tints.
 */
#include "CSEP/CSEP_DeviceRGBConverter.h"

#include <algorithm>

#include "CSEP/CSEP_ProcessColorConversion.h"

// RGB 0.2, 0.5, 0.9 gives 0.8, 0.5, 0.1 before black removal and 0.7, 0.4, 0, 0.1 after it.
void CSEP_DeviceRGBConverter::RGBToTints(const double* rgb, double cmyk[4]) {
    double c = 1.0 - rgb[0], m = 1.0 - rgb[1], y = 1.0 - rgb[2];
    double k = std::min(std::min(c, m), y);
    cmyk[0] = c - k;
    cmyk[1] = m - k;
    cmyk[2] = y - k;
    cmyk[3] = k;
}

void CSEP_DeviceRGBConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    double rgb[3] = {0, 0, 0}, cmyk[4];
    for (int i = 0; i < 3 && i < color.NumComponents(); ++i) rgb[i] = color.GetComponent(i);
    RGBToTints(rgb, cmyk);
    for (int i = 0; i < 4 && i < tints.NumComponents(); ++i) tints.SetComponent(i, cmyk[i]);
}

CSEP_ProcessColorConversion CSEP_DeviceRGBConverter::Conversion(const CPDF_ColorSpace&) const {
    return CSEP_ProcessColorConversion(CPDF_ColorSpace::DeviceRGB(), RGBToTints, JobRef().Document());
}
