/*
 * Lets image masks through to the inks and throws for whatever would need a colour's own value;
 * the refusing methods leave their output arguments untouched.
 */
#include "CSEP/CSEP_TilingPatternConverter.h"

#include "GLIB/GLIB_Exception.h"

namespace {
[[noreturn]] void IllegalTilingCall() {
    throw GLIB_Exception(1129003, "Illegal method called on a CSEP_TilingPatternConverter.", __FILE__, __LINE__);
}
}  // namespace

void CSEP_TilingPatternConverter::ConvertColor(const CPDF_Color&, CPDF_Color&) { IllegalTilingCall(); }

void CSEP_TilingPatternConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                                std::vector<GLOB_Object>& result) {
    // IllegalTilingCall does not return, so the slicing below sees masks alone.
    if (!CPDF_ImageParams(image).IsImageMask()) IllegalTilingCall();
    std::vector<GLOB_Object> slices;
    SliceImageComponents(image, slices);
    // A single slice serves the whole job: with four inks, result ends up with four entries, each
    // assigned from slices[0]. Earlier contents of result are replaced, and at() throws if slicing
    // produced nothing.
    result.assign(JobRef().InkCount(), slices.at(0));
}

void CSEP_TilingPatternConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState&,
                                                      std::vector<CPDF_InlineImage>& result) {
    if (!image.Dictionary().IsImageMask()) IllegalTilingCall();
    // The ink count comes from the job, so SetJob has to come before this call.
    CopyInlineImageToInks(image, static_cast<int>(JobRef().InkCount()), result, true);
}

void CSEP_TilingPatternConverter::SeparateIndexedSpace(const CPDF_ColorSpace&, const CPDF_GraphicsState&,
                                                       std::vector<GLOB_Object>&) {
    IllegalTilingCall();
}

void CSEP_TilingPatternConverter::SeparateShading(const GLOB_Object&, const CPDF_GraphicsState&,
                                                  std::vector<GLOB_Object>&) {
    IllegalTilingCall();
}
