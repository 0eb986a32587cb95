/*
 * Separates DeviceGray colours and objects onto the black ink and leaves the other inks blank.
 * Colours go to tint 3 by position, while images, Indexed spaces and shadings look for the ink
 * named Black, so the two agree when Black is the job's fourth ink.
 */
#include "CSEP/CSEP_DeviceGrayConverter.h"

#include "CPDF/CPDF_IndexedColorSpace.h"

// Gray 0.25 gives tints 0, 0, 0, 0.75. Tints past the fourth are left as they are, and with fewer
// than four tints the black value is dropped.
void CSEP_DeviceGrayConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    for (int i = 0; i < 3 && i < tints.NumComponents(); ++i) tints.SetComponent(i, 0.0);
    if (tints.NumComponents() > 3 && color.NumComponents() > 0) tints.SetComponent(3, 1.0 - color.GetComponent(0));
}

void CSEP_DeviceGrayConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                             std::vector<GLOB_Object>& result) {
    SliceImage(image, "Black", result, true);
}

void CSEP_DeviceGrayConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState&,
                                                   std::vector<CPDF_InlineImage>& result) {
    SliceInlineImage(image, "Black", result, true);
}

void CSEP_DeviceGrayConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                    std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceIndexedSpace(indexed, slices, true);
    unsigned inks = JobRef().InkCount();
    result.assign(inks, GLOB_Object());
    GLOB_Object blank;
    for (unsigned i = 0; i < inks; ++i) {
        if (JobRef().InkName(i) == "Black" && !slices.empty()) {
            result[i] = slices[0];
        } else {
            // Made on first need and then shared by the inks that are not Black.
            if (blank.IsNullHandle()) blank = BlankIndexedSpace(indexed.GetIndexed().NumEntries());
            result[i] = blank;
        }
    }
}

void CSEP_DeviceGrayConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                               std::vector<GLOB_Object>& result) {
    unsigned inks = JobRef().InkCount();
    result.assign(inks, GLOB_Object());
    CPDF_Doc doc = Document();
    GLOB_Object blank;
    for (unsigned i = 0; i < inks; ++i) {
        if (JobRef().InkName(i) == "Black") {
            // The source is already gray, where gray equals 1 - tint, so a plain copy serves
            // without slicing.
            result[i] = doc.Copy(shading, 0);
        } else {
            if (blank.IsNullHandle()) blank = BlankShading(shading);
            result[i] = blank;
        }
    }
}
