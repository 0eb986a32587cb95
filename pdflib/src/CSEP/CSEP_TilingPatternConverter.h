#pragma once
// The converter of coloured patterns (Pattern without a base space): only image masks, which carry no colour, can be separated.
#include "CSEP/CSEP_SliceConverter.h"

class CSEP_TilingPatternConverter : public CSEP_SliceConverter {
public:
    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) override;
    void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                       std::vector<GLOB_Object>& result) override;
    void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                             std::vector<CPDF_InlineImage>& result) override;
    void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                              std::vector<GLOB_Object>& result) override;
    void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                         std::vector<GLOB_Object>& result) override;
    std::string Name() const override { return "CSEP_TilingPatternConverter"; }
};
