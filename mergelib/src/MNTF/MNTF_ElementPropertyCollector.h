#pragma once
// Records, while the trap engine reads a merged page, one display-list
// record per marked object: its element type, the merge membership it lies
// on (its draw type) and one colour that stands for it (a path's paint, a
// text string's paint, an image's or a shading's average colour). Every
// element is passed on unchanged.
#include <array>
#include <cstdint>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_StreamData.h"
#include "MNTF/MNTF_DisplayList.h"

class CPDF_ImageParams;

// The red, green and blue (0-1) of a colour: a Pattern colour through the
// pattern's underlying space, black when it has none.
CPDF_Color MNTF_PaintColorToRGB(const CPDF_Color& color, const CPDF_ColorSpace& space);
// The average colour (red, green, blue) of image samples. More than 400
// samples are subsampled to about 20 x 20 first. An Indexed image is
// averaged over its base-space components and converted in the base space.
CPDF_Color MNTF_ImageAverageColor(const GLOB_StreamData& data, const CPDF_ImageParams& params);

class MNTF_ElementPropertyCollector : public CPDE_ElementProcessorBase {
public:
    MNTF_ElementPropertyCollector(const CPDF_Page& page, const CPDF_Doc& mergedDocument, const MNTF_DisplayList& list);

    void FormXObject(CPDE_Element& element) override;
    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void Shading(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override { return new MNTF_ElementPropertyCollector(*this); }

    int DrawTypeOf(const CPDE_Element& element) const;
    void StoreEntry(const CPDE_Element& element, const CPDF_Color& rgb);
    const MNTF_MembershipIds& MembershipIds() const { return m_membershipIds; }

private:
    void StoreImage(CPDE_Element& element);
    void StoreAverage(const CPDE_Element& element, std::array<double, 3>& sum, std::int32_t& count);

    GLOB_Object m_page;
    MNTF_DisplayList m_list;
    MNTF_MembershipIds m_membershipIds{};
    std::array<double, 3> m_fillSum{};
    std::int32_t m_fillCount = 0;
    std::array<double, 3> m_strokeSum{};
    std::int32_t m_strokeCount = 0;
};
