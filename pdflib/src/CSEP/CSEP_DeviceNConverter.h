#pragma once
// Separates a DeviceN space: each colorant that names an ink of the job
// paints that ink; colorants that are no ink (None among them) are ignored,
// and inks no colorant names get blank objects.
#include "CSEP/CSEP_SliceConverter.h"

class CSEP_DeviceNConverter : public CSEP_SliceConverter {
public:
    CSEP_DeviceNConverter() : m_inkIndices(32, 0), m_componentIndices(32, 0) {}
    void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) override;
    void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                       std::vector<GLOB_Object>& result) override;
    void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                             std::vector<CPDF_InlineImage>& result) override;
    void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                              std::vector<GLOB_Object>& result) override;
    void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                         std::vector<GLOB_Object>& result) override;
    std::string Name() const override { return "CSEP_DeviceNConverter"; }
    void SetColorSpace(const CPDF_ColorSpace& space) override;
    int PairCount() const { return m_pairCount; }
    int PairInk(int i) const { return m_inkIndices.at(static_cast<size_t>(i)); }
    int PairComponent(int i) const { return m_componentIndices.at(static_cast<size_t>(i)); }
    size_t ListLength() const { return m_inkIndices.size(); }

private:
    // For each ink, the first component (in the given colorant list) named
    // like it, or -1.
    std::vector<int> FirstComponentPerInk(const std::vector<std::string>& colorants) const;

    std::vector<int32_t> m_inkIndices;
    std::vector<int32_t> m_componentIndices;
    int32_t m_pairCount = 0;
};
