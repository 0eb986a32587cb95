/*
 * Works out how a page lies in its view and moves pixels between the window and images.
 * ComputeTransform joins the visible box, the scaling and the scroll offsets into the matrix and
 * update rectangle that m_params carries. The copy functions use the same scaling and offsets, so
 * window and image positions agree. XCHG_PageViewImage builds on them: Capture draws an overlay
 * and Restore removes it, with three flags deciding between copying saved pixels back and
 * redrawing.
 */
#include "XCHG/XCHG_PageView.h"

#include <algorithm>
#include <cmath>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "WIN32/WIN32_Gdi.h"
#include "XCHG/XCHG_AVCalls7.h"

namespace {

// The low 16 bits are the fraction: 98304 gives 1.5.
double FromFixed(ASFixed value) { return static_cast<double>(value) / 65536.0; }

// Page space to a device space scaled by sx, sy whose origin lies tx to
// the right of and ty below the top-left corner of the page as shown (the
// visible box turned by the page's rotation). A rotation other than 0, 90,
// 180 or 270 is a fatal trace.
GRPH_Matrix ShownPageMatrix(ASInt16 rotate, const GRPH_Rect& box, double sx, double sy, double tx, double ty) {
    const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    GRPH_Matrix m;
    // Each case sends the page corner shown at the top left to (tx, -ty): (x0, y1) at 0, (x0, y0)
    // at 90, (x1, y0) at 180 and (x1, y1) at 270. At 0 with scale 2, no offsets and a box 0, 0,
    // 612, 792, the point (0, 792) becomes y = -2 * 792 + 1584 = 0. At 90 and 270 sx still scales
    // page x, which then runs vertically.
    switch (rotate) {
        case 0: m.Set(sx, 0, 0, -sy, tx - sx * x0, sy * y1 - ty); break;
        case 90: m.Set(0, sx, sy, 0, tx - sy * y0, -ty - sx * x0); break;
        case 180: m.Set(-sx, 0, 0, sy, tx + sx * x1, -ty - sy * y0); break;
        case 270: m.Set(0, -sx, -sy, 0, tx + sy * y1, sx * x1 - ty); break;
        default: GLIB_FATAL("Unexpected value for page rotate: " << rotate);
    }
    return m;
}

int TruncateCoord(double value) { return static_cast<int>(value); }

}  // namespace

XCHG_PageView::XCHG_PageView() : m_view(0) { m_params.SetFlags(DrawFlags); }

XCHG_PageView::XCHG_PageView(AVPageView view) : m_view(view) {
    ComputeTransform();
    m_params.SetFlags(DrawFlags);
}

// m_matrix and m_update are not compared themselves; ComputeTransform hands the same values to
// m_params.
bool XCHG_PageView::operator==(const XCHG_PageView& other) const {
    return m_view == other.m_view && m_params == other.m_params;
}

void XCHG_PageView::SetCancelCallback(PRND_CancelCallbackBase* callback) { m_params.SetCancelCallback(callback); }

GRPH_Rect XCHG_PageView::GetVisiblePageBox() const { return VisiblePageBox(XCHG_AVPageViewGetPage(m_view)); }

GRPH_Rect XCHG_PageView::VisiblePageBox(PDPage page) {
    // The boxes as the document gives them: the host's fixed-point boxes
    // stop at 32,767 points.
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, PDFL_PDPageGetDoc(page));
    const CPDF_Page object(COSF_PDFL_Impl::WrapCosObj(doc, PDFL_PDPageGetCosObj(page)));
    GRPH_Rect box = object.GetCropBox();
    // A crop box may reach outside the media box, so only the shared part counts as visible.
    box.Intersect(object.GetMediaBox());
    return box;
}

GRPH_Matrix XCHG_PageView::PageToDevice(AVPageView view) {
    AVDocViewDefRec def{};
    def.size = sizeof def;
    XCHG_AVDocGetViewDef(XCHG_AVPageViewGetAVDoc(view), &def);
    float px = 1.0f, py = 1.0f;
    XCHG_AVPageViewGetPageToDevScaling(view, &px, &py);
    PDPage page = XCHG_AVPageViewGetPage(view);
    // The x origin is negated here and the y origin inside the matrix, so scrolling by (100, 50)
    // puts the page corner at (-100, -50). Negative origins are kept, unlike in GetOffsets.
    return ShownPageMatrix(PDFL_PDPageGetRotate(page), VisiblePageBox(page), px, py, -static_cast<double>(def.xOrigin),
                           static_cast<double>(def.yOrigin));
}

GRPH_Point XCHG_PageView::DevicePointToPage(AVPageView view, double x, double y) {
    const GRPH_Matrix inverse = PageToDevice(view).Invert();
    // The by-value parameters are overwritten with the page coordinates.
    inverse.TransformPoint(x, y);
    return GRPH_Point(x, y);
}

GRPH_Rect XCHG_PageView::DeviceRectToPage(AVPageView view, const AVDevRect& rect) {
    const GRPH_Matrix inverse = PageToDevice(view).Invert();
    double lx = 0, ly = 0, hx = 0, hy = 0;
    bool first = true;
    // All four corners are needed: the y axis flips and a quarter turn swaps the axes, so left and
    // top need not give the smallest values. The first corner seeds the bounds.
    for (double x : {static_cast<double>(rect.left), static_cast<double>(rect.right)})
        for (double y : {static_cast<double>(rect.top), static_cast<double>(rect.bottom)}) {
            double px = x, py = y;
            inverse.TransformPoint(px, py);
            lx = first ? px : std::min(lx, px);
            hx = first ? px : std::max(hx, px);
            ly = first ? py : std::min(ly, py);
            hy = first ? py : std::max(hy, py);
            first = false;
        }
    return GRPH_Rect(lx, ly, hx, hy);
}

XCHG_Scaling XCHG_PageView::GetScaling() const {
    double zoom = FromFixed(XCHG_AVPageViewGetZoom(m_view));
    GRPH_Rect box = GetVisiblePageBox();
    double m = std::max({std::fabs(box.x0), std::fabs(box.y0), std::fabs(box.x1), std::fabs(box.y1)});
    // The zoom at which the box coordinate farthest from zero reaches DeviceLimit. A box of all
    // zeros would divide by zero, so the zoom itself becomes the limit and the capped branch is
    // not taken.
    double limit = m > 0.0 ? DeviceLimit / m : zoom;
    float px = 1.0f, py = 1.0f;
    XCHG_AVPageViewGetPageToDevScaling(m_view, &px, &py);
    XCHG_Scaling s;
    // Past the limit the rendering is made smaller, and kx, ky give its pixels per window pixel.
    // With a largest coordinate of 3996 the limit is 31968 / 3996 = 8; at zoom 16 with px = 16, sx
    // is 8 and kx is 0.5. Otherwise kx and ky stay 1.
    if (zoom > limit) {
        s.sx = s.sy = limit;
        s.kx = limit / static_cast<double>(px);
        s.ky = limit / static_cast<double>(py);
    } else {
        s.sx = static_cast<double>(px);
        s.sy = static_cast<double>(py);
    }
    return s;
}

void XCHG_PageView::GetOffsets(AVPageView view, double& h, double& v) {
    AVDocViewDefRec def{};
    def.size = sizeof def;
    XCHG_AVDocGetViewDef(XCHG_AVPageViewGetAVDoc(view), &def);
    h = def.xOrigin > 0 ? static_cast<double>(def.xOrigin) : 0.0;
    v = def.yOrigin > 0 ? static_cast<double>(def.yOrigin) : 0.0;
}

void XCHG_PageView::ComputeTransform() {
    AVDevRect aperture{};
    XCHG_AVPageViewGetAperture(m_view, &aperture);
    GRPH_Rect box = GetVisiblePageBox();
    // The aperture is in window pixels, so it goes back through the host's uncapped transform, not
    // through the m_matrix built below.
    GRPH_Rect update = DeviceRectToPage(m_view, aperture);
    update.Intersect(box);
    m_update = update;
    m_params.SetUpdateRect(update);

    XCHG_Scaling s = GetScaling();
    double h = 0.0, v = 0.0;
    GetOffsets(m_view, h, v);
    // The offsets are window pixels; kx and ky turn them into pixels of the possibly capped
    // rendering.
    m_matrix = ShownPageMatrix(PDFL_PDPageGetRotate(XCHG_AVPageViewGetPage(m_view)), box, s.sx, s.sy, -h * s.kx,
                               v * s.ky);
    m_params.SetMatrix(m_matrix);
}

void iXCHG_CopyPageViewImage(const XCHG_PageView& view, PRND_Image& image, const AVDevRect& rect, int drawMode,
                             int direction) {
    AVPageView pageView = view.GetPageView();
    double h = 0.0, v = 0.0;
    XCHG_PageView::GetOffsets(pageView, h, v);
    XCHG_Scaling s = view.GetScaling();
    WinPort port = XCHG_AVPageViewAcquireMachinePort(pageView);

    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int windowX = rect.left >= 1 ? rect.left : 0, windowY = rect.top >= 1 ? rect.top : 0;
    // An edge below 1 starts at 0 in both window and image. Otherwise the offset is taken off
    // before scaling: left 101, h 0 and kx 0.5 give 50.5, cut to 50.
    const int imageX = rect.left >= 1 ? TruncateCoord(s.kx * (rect.left - h)) : 0;
    const int imageY = rect.top >= 1 ? TruncateCoord(s.ky * (rect.top - v)) : 0;
    const int imageWidth = TruncateCoord(s.kx * width), imageHeight = TruncateCoord(s.ky * height);

    // Only a copy into the image resizes it; in the other direction its pixels are the source and
    // must survive. Negative sizes become 0 before the unsigned cast, which would make them huge.
    if (direction == 0)
        image.Resize(static_cast<std::uint32_t>(std::max(imageWidth, 0)), static_cast<std::uint32_t>(std::max(imageHeight, 0)),
                     false);
    HDC memory = CreateCompatibleDC(port.hDC);
    HGDIOBJ previous = SelectObject(memory, image.GetDC());
    // Runs on leaving the function, also by an exception. The old object goes back into the memory
    // DC before that is deleted, and the acquired port is released last.
    struct Cleanup {
        AVPageView view;
        WinPort port;
        HDC memory;
        HGDIOBJ previous;
        ~Cleanup() {
            if (memory) {
                SelectObject(memory, previous);
                DeleteDC(memory);
            }
            XCHG_AVPageViewReleaseMachinePort(view, port);
        }
    } cleanup{pageView, port, memory, previous};

    HDC sourceDC = direction == 0 ? port.hDC : memory;
    HDC destDC = direction == 0 ? memory : port.hDC;
    int sx = windowX, sy = windowY, sw = width, sh = height;
    int dx = imageX, dy = imageY, dw = imageWidth, dh = imageHeight;
    // The rectangles above were set up with the window as source, so drawing the image into the
    // window swaps each pair.
    if (direction != 0) {
        std::swap(sx, dx);
        std::swap(sy, dy);
        std::swap(sw, dw);
        std::swap(sh, dh);
    }
    switch (drawMode) {
        case 0: StretchBlt(destDC, dx, dy, dw, dh, sourceDC, sx, sy, sw, sh, SRCCOPY); break;
        case 1: TransparentBlt(destDC, dx, dy, dw, dh, sourceDC, sx, sy, sw, sh, RGB(255, 255, 255)); break;
        default: GLIB_FATAL("Unsupported drawMode in iXCHG_CopyPageViewImage" << drawMode);
    }
}

void XCHG_CopyPageViewToImage(const XCHG_PageView& view, const AVDevRect& rect, PRND_Image& image) {
    iXCHG_CopyPageViewImage(view, image, rect, 0, 0);
}

void XCHG_CopyImageToPageView(const XCHG_PageView& view, PRND_Image& image, const AVDevRect& rect, int drawMode) {
    iXCHG_CopyPageViewImage(view, image, rect, drawMode, 1);
}

XCHG_PageViewImage::XCHG_PageViewImage()
    : m_view(0), m_savedAperture{0, 0, 0, 0}, m_backgroundValid(0), m_backgroundEnabled(0), m_busy(0) {
    // A minimal image to start with; Capture resizes it when it first saves a background.
    m_image.Create(1, 1, 32);
}

void XCHG_PageViewImage::Capture(AVPageView view, const AVDevRect& rect, PRND_Image& overlay) {
    // Set while Restore redraws the view, so an overlay drawn from within that redraw is ignored.
    if (m_busy) return;
    // Skipped while a background is valid, since the window may already show an overlay that must
    // not be saved as background.
    if (m_backgroundEnabled && !m_backgroundValid) {
        XCHG_AVPageViewGetAperture(view, &m_savedAperture);
        m_image.Resize(static_cast<std::uint32_t>(std::max(m_savedAperture.right - m_savedAperture.left, 0)),
                       static_cast<std::uint32_t>(std::max(m_savedAperture.bottom - m_savedAperture.top, 0)), false);
        XCHG_CopyPageViewToImage(XCHG_PageView(view), m_savedAperture, m_image);
    }
    m_view = view;
    // Set even when nothing was saved, so that Restore knows there is an overlay to remove.
    // Restore also checks m_backgroundEnabled before it uses m_image.
    m_backgroundValid = 1;
    XCHG_CopyImageToPageView(XCHG_PageView(view), overlay, rect, 1);
}

void XCHG_PageViewImage::Restore() {
    if (!m_view || !m_backgroundValid) return;
    AVDevRect aperture{};
    XCHG_AVPageViewGetAperture(m_view, &aperture);
    // The saved pixels fit only the same aperture; after a scroll or resize of the view they would
    // land in the wrong place.
    if (m_backgroundEnabled && aperture.left == m_savedAperture.left && aperture.top == m_savedAperture.top &&
        aperture.right == m_savedAperture.right && aperture.bottom == m_savedAperture.bottom) {
        XCHG_CopyImageToPageView(XCHG_PageView(m_view), m_image, m_savedAperture, 0);
    } else {
        m_busy = 1;
        XCHG_AVPageViewInvalidateRect(m_view, nullptr);
        // Makes the next Capture save the background afresh.
        m_backgroundValid = 0;
    }
    // Clears the flag even if the redraw throws; otherwise every later Capture would return at
    // once.
    struct NotBusy {
        unsigned char& busy;
        ~NotBusy() { busy = 0; }
    } notBusy{m_busy};
    XCHG_AVPageViewDrawNow(m_view);
    m_busy = 0;
    // From here on Capture saves pixels. The first Capture and Restore pair thus ends in a redraw,
    // and the next pair can copy the background back.
    m_backgroundEnabled = 1;
}
