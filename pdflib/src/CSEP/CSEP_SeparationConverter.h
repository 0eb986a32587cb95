#pragma once
// Separates a Separation space of one colorant (not All, not None): the tint
// goes to the ink of that name, which the job must have.
#include "CSEP/CSEP_SliceConverter.h"

class CSEP_SeparationConverter : public CSEP_SliceConverter {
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
    std::string Name() const override { return "CSEP_SeparationConverter"; }
    void SetColorSpace(const CPDF_ColorSpace& space) override;
    int InkIndex() const { return m_inkIndex; }

private:
    int32_t m_inkIndex = -1;
};
