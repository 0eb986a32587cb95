/*
 * Separates DeviceN colours and objects by matching colorant names with the job's ink names.
 * Colours use a list of ink and component pairs that SetColorSpace builds, so it has to run before
 * ConvertColor and again whenever the space changes. Images, Indexed spaces and shadings do not
 * use that list: they read the colorants from the object itself, slice it by component and pick a
 * slice for each ink through FirstComponentPerInk.
 */
#include "CSEP/CSEP_DeviceNConverter.h"

#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_Shading.h"
#include "GLIB/GLIB_Exception.h"

// Records a pair for each match of a colorant with an ink. Colorants Orange, None, Cyan in a job
// with inks Cyan, Magenta, Yellow, Black, Orange give the pairs (ink 4, component 0) and (ink 0,
// component 2). The lists only grow, and entries at or past m_pairCount are left over from earlier
// spaces and must not be read.
void CSEP_DeviceNConverter::SetColorSpace(const CPDF_ColorSpace& space) {
    std::vector<std::string> colorants = space.GetColorants();
    if (colorants.size() > m_inkIndices.size()) {
        m_inkIndices.resize(colorants.size());
        m_componentIndices.resize(colorants.size());
    }
    m_pairCount = 0;
    unsigned inks = JobRef().InkCount();
    for (size_t k = 0; k < colorants.size(); ++k)
        for (unsigned i = 0; i < inks; ++i)
            if (colorants[k] == JobRef().InkName(i)) {
                // The lists already hold a place per colorant, so this is reached only when a
                // colorant matches several inks of the same name. The new length 2n + 1 also grows
                // an empty list.
                if (static_cast<size_t>(m_pairCount) >= m_inkIndices.size()) {
                    m_inkIndices.resize(m_inkIndices.size() * 2 + 1);
                    m_componentIndices.resize(m_inkIndices.size());
                }
                m_inkIndices[static_cast<size_t>(m_pairCount)] = static_cast<int32_t>(i);
                m_componentIndices[static_cast<size_t>(m_pairCount)] = static_cast<int32_t>(k);
                ++m_pairCount;
            }
}

// Inks without a pair keep the value already in tints, so the caller has to set those beforehand.
// Pairs that lie outside either colour are skipped.
void CSEP_DeviceNConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    for (int p = 0; p < m_pairCount; ++p) {
        int ink = m_inkIndices[static_cast<size_t>(p)], comp = m_componentIndices[static_cast<size_t>(p)];
        if (ink < tints.NumComponents() && comp < color.NumComponents()) tints.SetComponent(ink, color.GetComponent(comp));
    }
}

// The result is indexed by ink and its values index the slices, so the colorants must come in the
// component order of the space that was sliced.
std::vector<int> CSEP_DeviceNConverter::FirstComponentPerInk(const std::vector<std::string>& colorants) const {
    std::vector<int> first(JobRef().InkCount(), -1);
    for (unsigned i = 0; i < first.size(); ++i)
        for (size_t k = 0; k < colorants.size(); ++k)
            if (colorants[k] == JobRef().InkName(i)) {
                first[i] = static_cast<int>(k);
                break;
            }
    return first;
}

void CSEP_DeviceNConverter::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState&,
                                          std::vector<GLOB_Object>& result) {
    std::vector<std::string> colorants = CPDF_ImageParams(image).GetColorSpace().GetColorants();
    std::vector<GLOB_Object> slices;
    SliceImageComponents(image, slices);
    std::vector<int> first = FirstComponentPerInk(colorants);
    result.assign(first.size(), GLOB_Object());
    for (size_t i = 0; i < first.size(); ++i)
        result[i] = first[i] >= 0 && static_cast<size_t>(first[i]) < slices.size() ? slices[static_cast<size_t>(first[i])]
                                                                                   : BlankImage();
}

void CSEP_DeviceNConverter::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                                std::vector<CPDF_InlineImage>& result) {
    CPDF_ImageParams params = image.Dictionary();
    std::vector<std::string> colorants;
    std::vector<CPDF_InlineImage> parts;
    bool mask = params.IsImageMask();
    // A mask is painted in the current fill colour and has no colour space of its own, so the
    // colorants come from the graphics state. Making one copy per colorant lets the loop below
    // index masks and sliced images alike.
    if (mask) {
        colorants = state.GetFillColorSpace().GetColorants();
        CopyInlineImageToInks(image, static_cast<int>(colorants.size()), parts, true);
    } else {
        if (params.GetColorSpace().GetType() == CPDF_CST_Indexed)
            throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
        colorants = params.GetColorSpace().GetColorants();
        SliceInlineImageComponents(image, parts);
    }
    std::vector<int> first = FirstComponentPerInk(colorants);
    result.assign(first.size(), CPDF_InlineImage());
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] >= 0 && static_cast<size_t>(first[i]) < parts.size())
            result[i] = parts[static_cast<size_t>(first[i])];
        else
            result[i] = mask ? MakeGrayInlineImage(image, true) : BlankInlineImage();
    }
}

void CSEP_DeviceNConverter::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState&,
                                                 std::vector<GLOB_Object>& result) {
    // The table entries are colours of the base space, so its colorants name the slices.
    std::vector<std::string> colorants = indexed.GetBaseSpace().GetColorants();
    std::vector<GLOB_Object> slices;
    SliceIndexedSpace(indexed, slices, false);
    std::vector<int> first = FirstComponentPerInk(colorants);
    result.assign(first.size(), GLOB_Object());
    // An ink without a slice gets a blank table of the same length, which keeps the image's sample
    // values valid as indexes.
    for (size_t i = 0; i < first.size(); ++i)
        result[i] = first[i] >= 0 && static_cast<size_t>(first[i]) < slices.size()
                        ? slices[static_cast<size_t>(first[i])]
                        : BlankIndexedSpace(indexed.GetIndexed().NumEntries());
}

void CSEP_DeviceNConverter::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState&,
                                            std::vector<GLOB_Object>& result) {
    std::vector<GLOB_Object> slices;
    SliceShading(shading, slices);
    std::vector<std::string> colorants = CPDF_Shading(shading).GetColorSpace().GetColorants();
    std::vector<int> first = FirstComponentPerInk(colorants);
    result.assign(first.size(), GLOB_Object());
    GLOB_Object blank;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] >= 0 && static_cast<size_t>(first[i]) < slices.size()) {
            result[i] = slices[static_cast<size_t>(first[i])];
        } else {
            // One blank shading is made when first needed and serves the remaining inks without a
            // slice.
            if (blank.IsNullHandle()) blank = BlankShading(shading);
            result[i] = blank;
        }
    }
}
