/*
 * Keeps one highlight image and redraws it only when page, view or colour differ from those of the
 * last render. RenderHighlight calls Update, which renders the page into the image, recolours the
 * pixels in place and notes the new key, then hands the image out.
 */
#include "DMRG/DMRG_Render.h"

#include <algorithm>

#include "DMRG/DMRG_Plugin.h"
#include "PRND/PRND_Utils.h"

namespace {
constexpr std::uint32_t kWhite = 0x00FFFFFFu;

// All classes start out white; Update replaces the first two with the highlight colour and leaves
// the background class as it is.
PRND_PixelPattern WhiteClass(std::int32_t type) {
    PRND_PixelPattern p(type);
    p.primary = kWhite;
    p.secondary = kWhite;
    return p;
}
}  // namespace

DMRG_Render& DMRG_Render::Get() {
    static DMRG_Render render;
    return render;
}

DMRG_Render::DMRG_Render()
    : m_index(3),
      m_classes{WhiteClass(PRND_PixelPattern::Solid), WhiteClass(PRND_PixelPattern::Pattern),
                WhiteClass(PRND_PixelPattern::Background)} {
    m_image.Create(1, 1, 32);
}

void DMRG_Render::Forget() {
    m_page = CPDF_Page();
    m_havePage = false;
    m_view = XCHG_PageView();
}

void DMRG_Render::RenderHighlight(PRND_Image& out, const CPDF_Page& page, const XCHG_PageView& view,
                                  const DMRG_Color& color) {
    Update(page, view, color);
    out = m_image;
}

void DMRG_Render::Update(const CPDF_Page& page, const XCHG_PageView& view, const DMRG_Color& color) {
    // The colour is part of the key because recolouring overwrites the rendered grays, so a new
    // colour needs the page rendered afresh.
    const bool sameColor =
        m_haveColor && m_color[0] == color.red && m_color[1] == color.green && m_color[2] == color.blue;
    if (m_havePage && view == m_view && sameColor && page.GetObject() == m_page.GetObject()) return;

    AVDevRect aperture{};
    XCHG_AVPageViewGetAperture(view.GetPageView(), &aperture);
    // An empty aperture still gives an image of 1 x 1.
    m_image.Resize(static_cast<std::uint32_t>(std::max(aperture.right - aperture.left, 1)),
                   static_cast<std::uint32_t>(std::max(aperture.bottom - aperture.top, 1)), false);
    try {
        ++m_renders;
        PRND_Utils::RenderPage(page, view.GetDrawParams(), m_image, false);
    } catch (...) {
        // The next call renders again.
        Forget();
        throw;
    }
    m_page = page;
    m_havePage = true;
    m_view = view;

    const CPDF_Color rgb = PRND_Utils::ColorFromRGB16(color.red, color.green, color.blue);
    m_classes[0] = PRND_PixelPattern(rgb, PRND_PixelPattern::Solid);
    m_classes[1] = PRND_PixelPattern(rgb, PRND_PixelPattern::Pattern);

    // The pattern is anchored at the page's top-left corner, not the view's.
    const GRPH_Rect media = page.GetMediaBox();
    // The matrix holds 16.16 fixed-point numbers, so 98304 stands for 1.5.
    const ASFixed* f = view.GetDrawParams().GetRecord()->matrix;
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = f[i] / 65536.0;
    // The media box corner (x0, y1) in view pixels.
    const double x = m[0] * media.x0 + m[2] * media.y1 + m[4];
    const double y = m[1] * media.x0 + m[3] * media.y1 + m[5];
    // Adding 0.49 before the cast cuts off the fraction rounds a positive coordinate to the
    // nearest pixel: 10.6 gives an offset of -11, and 10.4 gives -10.
    PRND_Utils::RecolourPixels(m_image, m_image, m_index, m_classes, static_cast<int>(-(x + 0.49)),
                               static_cast<int>(-(y + 0.49)));
    m_color[0] = color.red;
    m_color[1] = color.green;
    m_color[2] = color.blue;
    m_haveColor = true;
}
