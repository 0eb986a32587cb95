/*
 * Separates in two steps: the subclass's Conversion turns the object into a DeviceCMYK one, and
 * the owned m_cmyk converter splits that into inks. Inline images skip the first step, since just
 * masks get through.
 */
#include "CSEP/CSEP_ViaCMYKConverter.h"

#include "CSEP/CSEP_DeviceCMYKConverter.h"
#include "CSEP/CSEP_ProcessColorConversion.h"

CSEP_ViaCMYKConverter::CSEP_ViaCMYKConverter() : m_cmyk(new CSEP_DeviceCMYKConverter) {}
// Defined here because the unique_ptr needs the complete converter type to delete it, and the
// header only forward-declares that type.
CSEP_ViaCMYKConverter::~CSEP_ViaCMYKConverter() = default;

void CSEP_ViaCMYKConverter::SetJob(const CSEP_SepJob& job) {
    CSEP_ToPressSpaceConverter::SetJob(job);
    // m_cmyk keeps its own copy of the job; without this line it would separate for a stale one.
    m_cmyk->SetJob(job);
}

void CSEP_ViaCMYKConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                                          std::vector<GLOB_Object>& result) {
    m_cmyk->SeparateImage(Conversion(OwnSpace()).Image(image), state, result);
}

void CSEP_ViaCMYKConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                                                 std::vector<GLOB_Object>& result) {
    // The lookup table's colours are in the base space, hence not OwnSpace() here.
    m_cmyk->SeparateIndexedSpace(Conversion(indexed.GetBaseSpace()).IndexedSpace(indexed), state, result);
}

void CSEP_ViaCMYKConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                                            std::vector<GLOB_Object>& result) {
    m_cmyk->SeparateShading(Conversion(OwnSpace()).Shading(shading), state, result);
}

void CSEP_ViaCMYKConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                                std::vector<CPDF_InlineImage>& result) {
    // The base version throws, so the call below is reached by masks alone.
    if (!image.Dictionary().IsImageMask()) CSEP_ToPressSpaceConverter::SeparateInlineImage(image, state, result);
    m_cmyk->SeparateInlineImage(image, state, result);
}
