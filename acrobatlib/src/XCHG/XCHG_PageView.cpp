#include "XCHG/XCHG_PageView.h"

#include <algorithm>
#include <cmath>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "WIN32/WIN32_Gdi.h"
#include "XCHG/XCHG_AVCalls7.h"

namespace {

double FromFixed(ASFixed value) { return static_cast<double>(value) / 65536.0; }

// A box as the host gives it (left, top, right, bottom; top above bottom in
// page space) as a rectangle with x0 <= x1 and y0 <= y1.
GRPH_Rect ToRect(const ASFixedRect& box) {
    double left = FromFixed(box.left), right = FromFixed(box.right);
    double top = FromFixed(box.top), bottom = FromFixed(box.bottom);
    return GRPH_Rect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
}

int TruncateCoord(double value) { return static_cast<int>(value); }

}  // namespace

XCHG_PageView::XCHG_PageView() : m_view(0) { m_params.SetFlags(DrawFlags); }

XCHG_PageView::XCHG_PageView(AVPageView view) : m_view(view) {
    ComputeTransform();
    m_params.SetFlags(DrawFlags);
}

bool XCHG_PageView::operator==(const XCHG_PageView& other) const {
    return m_view == other.m_view && m_params == other.m_params;
}

void XCHG_PageView::SetCancelCallback(PRND_CancelCallbackBase* callback) { m_params.SetCancelCallback(callback); }

GRPH_Rect XCHG_PageView::GetVisiblePageBox() const {
    PDPage page = XCHG_AVPageViewGetPage(m_view);
    ASFixedRect crop{}, media{};
    PDFL_PDPageGetSecondBox(page, &crop);
    PDFL_PDPageGetFirstBox(page, &media);
    GRPH_Rect box = ToRect(crop);
    box.Intersect(ToRect(media));
    return box;
}

XCHG_Scaling XCHG_PageView::GetScaling() const {
    double zoom = FromFixed(XCHG_AVPageViewGetZoom(m_view));
    GRPH_Rect box = GetVisiblePageBox();
    double m = std::max({std::fabs(box.x0), std::fabs(box.y0), std::fabs(box.x1), std::fabs(box.y1)});
    double limit = m > 0.0 ? DeviceLimit / m : zoom;
    float px = 1.0f, py = 1.0f;
    XCHG_AVPageViewGetPageToDevScaling(m_view, &px, &py);
    XCHG_Scaling s;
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
    ASFixedRect pageRect{};
    XCHG_AVPageViewDeviceRectToPage(m_view, &aperture, &pageRect);
    GRPH_Rect box = GetVisiblePageBox();
    GRPH_Rect update = ToRect(pageRect);
    update.Intersect(box);
    m_update = update;
    m_params.SetUpdateRect(update);

    XCHG_Scaling s = GetScaling();
    double h = 0.0, v = 0.0;
    GetOffsets(m_view, h, v);
    const double tx = -h * s.kx, ty = v * s.ky;
    const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    const double sx = s.sx, sy = s.sy;
    ASInt16 rotate = PDFL_PDPageGetRotate(XCHG_AVPageViewGetPage(m_view));
    switch (rotate) {
        case 0: m_matrix.Set(sx, 0, 0, -sy, tx - sx * x0, sy * y1 - ty); break;
        case 90: m_matrix.Set(0, sx, sy, 0, tx - sy * y0, -ty - sx * x0); break;
        case 180: m_matrix.Set(-sx, 0, 0, sy, tx + sx * x1, -ty - sy * y0); break;
        case 270: m_matrix.Set(0, -sx, -sy, 0, tx + sy * y1, sx * x1 - ty); break;
        default: GLIB_FATAL("Unexpected value for page rotate: " << rotate);
    }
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
    const int imageX = rect.left >= 1 ? TruncateCoord(s.kx * (rect.left - h)) : 0;
    const int imageY = rect.top >= 1 ? TruncateCoord(s.ky * (rect.top - v)) : 0;
    const int imageWidth = TruncateCoord(s.kx * width), imageHeight = TruncateCoord(s.ky * height);

    if (direction == 0)
        image.Resize(static_cast<std::uint32_t>(std::max(imageWidth, 0)), static_cast<std::uint32_t>(std::max(imageHeight, 0)),
                     false);
    HDC memory = CreateCompatibleDC(port.hDC);
    HGDIOBJ previous = SelectObject(memory, image.GetDC());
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
    m_image.Create(1, 1, 32);
}

void XCHG_PageViewImage::Capture(AVPageView view, const AVDevRect& rect, PRND_Image& overlay) {
    if (m_busy) return;
    if (m_backgroundEnabled && !m_backgroundValid) {
        XCHG_AVPageViewGetAperture(view, &m_savedAperture);
        m_image.Resize(static_cast<std::uint32_t>(std::max(m_savedAperture.right - m_savedAperture.left, 0)),
                       static_cast<std::uint32_t>(std::max(m_savedAperture.bottom - m_savedAperture.top, 0)), false);
        XCHG_CopyPageViewToImage(XCHG_PageView(view), m_savedAperture, m_image);
    }
    m_view = view;
    m_backgroundValid = 1;
    XCHG_CopyImageToPageView(XCHG_PageView(view), overlay, rect, 1);
}

void XCHG_PageViewImage::Restore() {
    if (!m_view || !m_backgroundValid) return;
    AVDevRect aperture{};
    XCHG_AVPageViewGetAperture(m_view, &aperture);
    if (m_backgroundEnabled && aperture.left == m_savedAperture.left && aperture.top == m_savedAperture.top &&
        aperture.right == m_savedAperture.right && aperture.bottom == m_savedAperture.bottom) {
        XCHG_CopyImageToPageView(XCHG_PageView(m_view), m_image, m_savedAperture, 0);
    } else {
        m_busy = 1;
        XCHG_AVPageViewInvalidateRect(m_view, nullptr);
        m_backgroundValid = 0;
    }
    struct NotBusy {
        unsigned char& busy;
        ~NotBusy() { busy = 0; }
    } notBusy{m_busy};
    XCHG_AVPageViewDrawNow(m_view);
    m_busy = 0;
    m_backgroundEnabled = 1;
}
