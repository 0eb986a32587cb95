#include "CSEP/CSEP_DeviceRGBConverter.h"

#include <algorithm>

#include "CSEP/CSEP_DeviceCMYKConverter.h"
#include "CSEP/CSEP_ProcessColorConversion.h"

CSEP_DeviceRGBConverter::CSEP_DeviceRGBConverter() : m_cmyk(new CSEP_DeviceCMYKConverter) {}
CSEP_DeviceRGBConverter::~CSEP_DeviceRGBConverter() = default;

void CSEP_DeviceRGBConverter::SetJob(const CSEP_SepJob& job) {
    CSEP_ToPressSpaceConverter::SetJob(job);
    m_cmyk->SetJob(job);
}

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

CSEP_ProcessColorConversion CSEP_DeviceRGBConverter::Conversion() const {
    return CSEP_ProcessColorConversion(CPDF_ColorSpace::DeviceRGB(), RGBToTints, JobRef().Document());
}

void CSEP_DeviceRGBConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                                            std::vector<GLOB_Object>& result) {
    m_cmyk->SeparateImage(Conversion().Image(image), state, result);
}

void CSEP_DeviceRGBConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                                                   std::vector<GLOB_Object>& result) {
    m_cmyk->SeparateIndexedSpace(Conversion().IndexedSpace(indexed), state, result);
}

void CSEP_DeviceRGBConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                                              std::vector<GLOB_Object>& result) {
    m_cmyk->SeparateShading(Conversion().Shading(shading), state, result);
}

void CSEP_DeviceRGBConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                  std::vector<CPDF_InlineImage>& result) {
    if (!image.Dictionary().IsImageMask()) CSEP_ToPressSpaceConverter::SeparateInlineImage(image, state, result);
    m_cmyk->SeparateInlineImage(image, state, result);
}
