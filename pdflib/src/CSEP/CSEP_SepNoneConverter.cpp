/*
 * Gives blank results for a colour that goes to none of the inks: images, Indexed spaces and
 * shadings become one blank object per ink, and the tints stay as the caller passed them in.
 * Inline image masks are still built from their source.
 */
#include "CSEP/CSEP_SepNoneConverter.h"

#include "CPDF/CPDF_IndexedColorSpace.h"
#include "GLIB/GLIB_Exception.h"

void CSEP_SepNoneConverter::ConvertColor(const CPDF_Color&, CPDF_Color&) {}

void CSEP_SepNoneConverter::SeparateImage(const GLOB_Object&, const CPDF_GraphicsState&,
                                          std::vector<GLOB_Object>& result) {
    result.assign(JobRef().InkCount(), BlankImage());
}

void CSEP_SepNoneConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState&,
                                                std::vector<CPDF_InlineImage>& result) {
    CPDF_ImageParams params = image.Dictionary();
    result.clear();
    for (unsigned i = 0; i < JobRef().InkCount(); ++i) {
        // Tested before the colour space because an image mask has none; its samples only select
        // where the current colour is painted.
        if (params.IsImageMask())
            result.push_back(MakeGrayInlineImage(image, true));
        else if (params.GetColorSpace().GetType() == CPDF_CST_Indexed)
            throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
        else
            result.push_back(BlankInlineImage());
    }
}

void CSEP_SepNoneConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                 std::vector<GLOB_Object>& result) {
    // The entry count is passed on because image samples index into the table: 16 original entries
    // ask for a blank space of 16.
    result.assign(JobRef().InkCount(), BlankIndexedSpace(indexed.GetIndexed().NumEntries()));
}

void CSEP_SepNoneConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                            std::vector<GLOB_Object>& result) {
    result.assign(JobRef().InkCount(), BlankShading(shading));
}
