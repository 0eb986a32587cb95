/*
 * Declares how colours, images, inline images, Indexed spaces and shadings are separated for one
 * kind of colour space, on top of the slicing operations of the base class. Unlike
 * CSEP_SeparationConverter, the class keeps no ink index and does not override SetColorSpace, as
 * it has no single ink to look up.
 */
#pragma once
// Separates the Separation space of the colorant All: every ink gets the tint.
#include "CSEP/CSEP_SliceConverter.h"

class CSEP_SeparationAllConverter : public CSEP_SliceConverter {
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
    std::string Name() const override { return "CSEP_SeparationAllConverter"; }
};
