/*
 * Separates DeviceCMYK colours and objects by position: component i belongs to ink i for i from 0
 * to 3, and further inks get blank objects. Ink names are not compared, so the job has to list its
 * process inks first, in the order cyan, magenta, yellow, black. The object methods slice the
 * source into single components first and then fill one result per ink.
 */
#include "CSEP/CSEP_DeviceCMYKConverter.h"

#include "CPDF/CPDF_IndexedColorSpace.h"
#include "GLIB/GLIB_Exception.h"

// Tints past the fourth keep the value they came in with, so the caller decides what spot inks
// hold.
void CSEP_DeviceCMYKConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    for (int i = 0; i < 4 && i < color.NumComponents() && i < tints.NumComponents(); ++i)
        tints.SetComponent(i, color.GetComponent(i));
}

void CSEP_DeviceCMYKConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                             std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceImageComponents(image, slices);
    unsigned inks = JobRef().InkCount();
    result.assign(inks, GLOB_Object());
    // With six inks and four slices, inks 0 to 3 get slices 0 to 3, and inks 4 and 5 get blanks.
    for (unsigned i = 0; i < inks; ++i) result[i] = i < 4 && i < slices.size() ? slices[i] : BlankImage();
}

void CSEP_DeviceCMYKConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState&,
                                                   std::vector<CPDF_InlineImage>& result) {
    unsigned inks = JobRef().InkCount();
    CPDF_ImageParams params = image.Dictionary();
    std::vector<CPDF_InlineImage> first;
    // An image mask has no colour components to slice, so the four process inks get copies of the
    // mask instead.
    if (params.IsImageMask()) {
        CopyInlineImageToInks(image, 4, first, true);
    } else {
        if (params.GetColorSpace().GetType() == CPDF_CST_Indexed)
            throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
        SliceInlineImageComponents(image, first);
    }
    result.assign(inks, CPDF_InlineImage());
    for (unsigned i = 0; i < inks; ++i) {
        if (i < 4 && i < first.size())
            result[i] = first[i];
        else
            result[i] = params.IsImageMask() ? MakeGrayInlineImage(image, true) : BlankInlineImage();
    }
}

void CSEP_DeviceCMYKConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                    std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceIndexedSpace(indexed, slices, false);
    // The blank table has as many entries as the source table, so sample values that index it stay
    // in range.
    PlaceOnInks([&](unsigned i) { return i < 4 && i < slices.size() ? slices[i] : GLOB_Object(); },
                [&] { return BlankIndexedSpace(indexed.GetIndexed().NumEntries()); }, result);
}

void CSEP_DeviceCMYKConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                               std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceShading(shading, slices);
    PlaceOnInks([&](unsigned i) { return i < 4 && i < slices.size() ? slices[i] : GLOB_Object(); },
                [&] { return BlankShading(shading); }, result);
}
