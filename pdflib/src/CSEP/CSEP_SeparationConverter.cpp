/*
 * Sends the single tint of a Separation space to the ink whose name matches its colorant.
 * SetColorSpace finds the index of that ink, and ConvertColor depends on it; the methods for
 * images, Indexed spaces and shadings match by name instead and leave slicing and blank objects to
 * the base class.
 */
#include "CSEP/CSEP_SeparationConverter.h"

#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_Shading.h"
#include "GLIB/GLIB_Exception.h"

namespace {
std::string ColorantOf(const CPDF_ColorSpace& space) {
    if (space.GetType() != CPDF_CST_Separation) return std::string();
    return space.GetSeparation().GetColorantName();
}
}  // namespace

void CSEP_SeparationConverter::SetColorSpace(const CPDF_ColorSpace& space) {
    std::string name = ColorantOf(space);
    // A negative index means that the job has no ink of this name. Until this lookup has
    // succeeded, ConvertColor changes nothing.
    m_inkIndex = JobRef().InkIndex(name);
    if (m_inkIndex < 0)
        GLIB_THROW(GLIB_Exception, 1129002,
                   "Internal Error. Separation " << name << " is not in the list of separations to generate.");
}

void CSEP_SeparationConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    // Only the one component is written, and the others keep what the caller put there: with ink
    // index 2, a tint of 0.3 changes component 2 alone.
    if (m_inkIndex >= 0 && m_inkIndex < tints.NumComponents() && color.NumComponents() > 0)
        tints.SetComponent(m_inkIndex, color.GetComponent(0));
}

void CSEP_SeparationConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                             std::vector<GLOB_Object>& result) {
    SliceImage(image, ColorantOf(CPDF_ImageParams(image).GetColorSpace()), result, false);
}

void CSEP_SeparationConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                                   std::vector<CPDF_InlineImage>& result) {
    CPDF_ImageParams params = image.Dictionary();
    // A mask has no colour space of its own and is painted in the fill colour, so the colorant
    // comes from the graphics state. Passing true for gray leaves its Decode alone; a complement
    // would swap painted and unpainted areas.
    if (params.IsImageMask()) {
        SliceInlineImage(image, ColorantOf(state.GetFillColorSpace()), result, true);
        return;
    }
    if (params.GetColorSpace().GetType() == CPDF_CST_Indexed)
        throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
    SliceInlineImage(image, ColorantOf(params.GetColorSpace()), result, false);
}

void CSEP_SeparationConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                    std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    // The base has one component, so slices[0] is the whole table. The blank gets the same number
    // of entries, which keeps the image's indices within the table.
    SliceIndexedSpace(indexed, slices, false);
    std::string colorant = ColorantOf(indexed.GetBaseSpace());
    PlaceOnInks([&](unsigned i) { return JobRef().InkName(i) == colorant && !slices.empty() ? slices[0] : GLOB_Object(); },
                [&] { return BlankIndexedSpace(indexed.GetIndexed().NumEntries()); }, result);
}

void CSEP_SeparationConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                               std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceShading(shading, slices);
    std::string colorant = ColorantOf(CPDF_Shading(shading).GetColorSpace());
    PlaceOnInks([&](unsigned i) { return JobRef().InkName(i) == colorant && !slices.empty() ? slices[0] : GLOB_Object(); },
                [&] { return BlankShading(shading); }, result);
}
