/*
 * Fills the converter interface for a kind of space that has no conversion of its own, so that
 * reaching it by mistake raises an exception instead of giving wrong tints.
 */
#pragma once
// The converter of Indexed spaces, which are always separated through their base space's converter: every operation is refused.
#include "CSEP/CSEP_ToPressSpaceConverter.h"

class CSEP_NullConverter : public CSEP_ToPressSpaceConverter {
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
    // Unlike the conversion and separation methods, this one does not throw, so the converter can
    // still be identified.
    std::string Name() const override { return "CSEP_NullConverter"; }
};
