#pragma once
// The interface of the converters a colour separator keeps, one per
// colour-space family: the press tints (one per ink, 0 no ink, 1 full ink) a
// colour of the family stands for, and the per-ink DeviceGray objects that an
// image, inline image, Indexed space or shading of the family becomes. The
// base refuses the four separating operations.
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CSEP/CSEP_SepJob.h"
#include "GLOB/GLOB_Object.h"

class CSEP_ToPressSpaceConverter {
public:
    CSEP_ToPressSpaceConverter() = default;
    CSEP_ToPressSpaceConverter(const CSEP_ToPressSpaceConverter&) = delete;
    CSEP_ToPressSpaceConverter& operator=(const CSEP_ToPressSpaceConverter&) = delete;

    virtual ~CSEP_ToPressSpaceConverter() = default;
    // tints has one component per ink, cleared by the caller.
    virtual void ConvertColor(const CPDF_Color& color, CPDF_Color& tints) = 0;
    virtual void SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                               std::vector<GLOB_Object>& result);
    virtual void SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                     std::vector<CPDF_InlineImage>& result);
    virtual void SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                                      std::vector<GLOB_Object>& result);
    virtual void SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                                 std::vector<GLOB_Object>& result);
    virtual std::string Name() const = 0;
    virtual void SetColorSpace(const CPDF_ColorSpace&) {}

    virtual void SetJob(const CSEP_SepJob& job) { m_job = job; }
    CSEP_SepJob Job() const { return m_job; }

protected:
    const CSEP_SepJob& JobRef() const { return m_job; }

private:
    CSEP_SepJob m_job;
};
