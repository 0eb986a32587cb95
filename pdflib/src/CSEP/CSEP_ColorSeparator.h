#pragma once
// The current colour space of one kind (filling or stroking) during a
// separation, with one converter per colour-space family: the converter that
// fits is picked when the space changes, and every conversion goes to it.
#include <memory>
#include <vector>

#include "CPDF/CPDF_ColorSpace.h"
#include "CSEP/CSEP_CIEBasedConverter.h"
#include "CSEP/CSEP_DeviceCMYKConverter.h"
#include "CSEP/CSEP_DeviceGrayConverter.h"
#include "CSEP/CSEP_DeviceNConverter.h"
#include "CSEP/CSEP_DeviceRGBConverter.h"
#include "CSEP/CSEP_NullConverter.h"
#include "CSEP/CSEP_SepNoneConverter.h"
#include "CSEP/CSEP_SeparationAllConverter.h"
#include "CSEP/CSEP_SeparationConverter.h"
#include "CSEP/CSEP_TilingPatternConverter.h"

class CSEP_ColorSeparator {
public:
    CSEP_ColorSeparator();
    CSEP_ColorSeparator(const CSEP_ColorSeparator&) = delete;
    CSEP_ColorSeparator& operator=(const CSEP_ColorSeparator&) = delete;

    void SetJob(const CSEP_SepJob& job);
    void SetColorSpace(const CPDF_ColorSpace& space);
    CPDF_ColorSpace GetColorSpace() const { return m_space; }
    CSEP_ToPressSpaceConverter* Current() const { return m_current; }

    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints);
    void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state, std::vector<GLOB_Object>& result);
    void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                             std::vector<CPDF_InlineImage>& result);
    void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                              std::vector<GLOB_Object>& result);
    void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state, std::vector<GLOB_Object>& result);

private:
    // The converter of a space (a Pattern space with a base: its base's),
    // prepared with the space.
    CSEP_ToPressSpaceConverter* Pick(const CPDF_ColorSpace& space, int depth);

    CSEP_ToPressSpaceConverter* m_current = nullptr;
    CSEP_DeviceCMYKConverter m_cmyk;
    CSEP_DeviceGrayConverter m_gray;
    CSEP_DeviceNConverter m_deviceN;
    CSEP_DeviceRGBConverter m_rgb;
    CSEP_NullConverter m_null;
    CSEP_SeparationConverter m_separation;
    CSEP_SeparationAllConverter m_all;
    CSEP_SepNoneConverter m_none;
    CSEP_TilingPatternConverter m_tiling;
    CSEP_CIEBasedConverter m_cie;
    CPDF_ColorSpace m_space;
    CSEP_SepJob m_job;
};
