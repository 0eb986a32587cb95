#pragma once
// Draws the highlight of a selection over a page view. The selection
// operation paints the selection into a one-page scratch document in two
// gray levels: its outline in the gray of class 0 and its area in the gray
// of class 1, white elsewhere. The renderer has the host render that page
// at the view's transform, sorts the pixels into the three classes and
// recolours them: class 0 solid in the highlight colour, class 1 as an 8 x 8
// pattern of 2 x 2 dots in the highlight colour and its companion colour,
// anchored at the page's top-left corner, and the background white (which
// the page-view image leaves out when it draws the result). One instance
// per process; an unchanged page, view and colour are not rendered again.
#include <cstdint>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "DMRG/DMRG_PixelToDrawTypeIndex.h"
#include "PRND/PRND_Image.h"
#include "PRND/PRND_PixelPattern.h"
#include "XCHG/XCHG_PageView.h"

struct DMRG_Color;

class DMRG_Render {
public:
    static DMRG_Render& Get();

    double GetOutlineGray() const { return m_index.GetClassGray(0); }
    double GetFillGray() const { return m_index.GetClassGray(1); }

    // Brings the image up to date and hands it out (the handle shares it).
    void RenderHighlight(PRND_Image& out, const CPDF_Page& page, const XCHG_PageView& view, const DMRG_Color& color);
    // The next render draws the page again, whatever the cache says (the
    // page was replaced by one that may carry the same handles).
    void Forget();

    // For tests: how many times a page was rendered.
    int GetRenderCount() const { return m_renders; }

private:
    DMRG_Render();
    void Update(const CPDF_Page& page, const XCHG_PageView& view, const DMRG_Color& color);

    CPDF_Page m_page;
    bool m_havePage = false;
    XCHG_PageView m_view;
    DMRG_PixelToDrawTypeIndex m_index;
    std::vector<PRND_PixelPattern> m_classes;
    std::uint16_t m_color[3] = {0, 0, 0};
    bool m_haveColor = false;
    PRND_Image m_image;
    int m_renders = 0;
};
