/*
 * Puts the same tint on every ink of the job. A colour spreads its first component; images,
 * Indexed spaces and shadings are first sliced by component, and slice 0 then serves each ink.
 */
#include "CSEP/CSEP_SeparationAllConverter.h"

#include "GLIB/GLIB_Exception.h"

void CSEP_SeparationAllConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    // A colour without components counts as tint 0. With five tints, a component of 0.3 sets all
    // five to 0.3.
    double t = color.NumComponents() > 0 ? color.GetComponent(0) : 0.0;
    for (int i = 0; i < tints.NumComponents(); ++i) tints.SetComponent(i, t);
}

void CSEP_SeparationAllConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                                std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceImageComponents(image, slices);
    // An image that yields no slices becomes blank on each ink instead of failing.
    result.assign(JobRef().InkCount(), slices.empty() ? BlankImage() : slices[0]);
}

void CSEP_SeparationAllConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState&,
                                                      std::vector<CPDF_InlineImage>& result) {
    CPDF_ImageParams params = image.Dictionary();
    // Masks skip the colour space test, since they carry none; the throw comes before result is
    // touched.
    if (!params.IsImageMask() && params.GetColorSpace().GetType() == CPDF_CST_Indexed)
        throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
    CopyInlineImageToInks(image, static_cast<int>(JobRef().InkCount()), result, params.IsImageMask());
}

void CSEP_SeparationAllConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                       std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceIndexedSpace(indexed, slices, false);
    CPDF_Doc doc = Document();
    result.clear();
    // Each ink gets its own copy of the slice, made in the job's document; without slices, at
    // throws std::out_of_range.
    for (unsigned i = 0; i < JobRef().InkCount(); ++i) result.push_back(doc.Copy(slices.at(0), 0));
}

void CSEP_SeparationAllConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                                  std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceShading(shading, slices);
    CPDF_Doc doc = Document();
    result.clear();
    for (unsigned i = 0; i < JobRef().InkCount(); ++i) result.push_back(doc.Copy(slices.at(0), 0));
}
