/*
 * Opens, shows, draws, saves and closes the host's documents, for plug-ins through the entry table
 * and for the host's own commands through UI_Docs. Both sides work on one shared state: a table of
 * documents, a table of page views, and docOrder, whose first element is the active document.
 * Changes to a view mark an invalid rectangle, and Draw later paints that area into the view's
 * bitmap and calls the plug-ins' drawing procedures. One matrix, built from page box, rotation,
 * zoom and scroll, serves drawing, hit tests and coordinate conversion. Notifications and drawing
 * procedures run plug-in code that may close documents, so handles are looked up again after such
 * calls.
 */
#include "UI/UI_Docs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_ASExtra.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_Script.h"
#include "UI/UI_WinUser.h"
#include "UI/iUI_Png.h"
#include "UI/iUI_State.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"

// Relies on iUI_BadHandle not returning, since the pointer is dereferenced right after it. The
// reference is good until the document is removed, so code that calls out to plug-ins must look
// the handle up again instead of keeping it.
iUI_Doc& iUI_GetDoc(AVDoc doc) {
    iUI_Doc* d = iUI_GetState().docs.Find(doc);
    if (!d) iUI_BadHandle("document", doc);
    return *d;
}

// Follows the same rule as iUI_GetDoc: a stale handle ends in iUI_BadHandle. Callers that want a
// quiet answer for an unknown view use pageViews.Find themselves.
iUI_PageView& iUI_GetPageView(AVPageView view) {
    iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    if (!v) iUI_BadHandle("page view", view);
    return *v;
}

namespace {

// ASFixed carries 16 fraction bits, so 98304 becomes 1.5.
double ToDouble(ASFixed f) { return f / 65536.0; }

// Rounds to the nearest 1/65536 and clamps instead of overflowing: 1.5 gives 98304, while 40000
// would need 2621440000 and gives ASFixedMax. The comparisons are negated so that a NaN also ends
// in the first return and does not reach the cast.
ASFixed ToFixed(double d) {
    double v = std::round(d * 65536.0);
    if (!(v < 2147483647.0)) return ASFixedMax;
    if (!(v > -2147483648.0)) return ASFixedMin;
    return static_cast<ASFixed>(v);
}

// The shown part of the page: the crop box within the media box, as the
// document gives them (fixed point would cut a page past 32,767 points).
void VisibleBox(PDPage page, double box[4]) {
    double media[4], crop[4];
    HOST_PDModel::GetPageBox(page, false, media);
    HOST_PDModel::GetPageBox(page, true, crop);
    // The lower-left corner takes the larger of the two values and the upper-right the smaller,
    // which is the intersection. A media box 0 to 612 wide with a crop box from 500 to 700 shows
    // 500 to 612.
    box[0] = std::max(media[0], crop[0]);
    box[1] = std::max(media[1], crop[1]);
    // The outer max keeps the box from turning inside out: a crop box wholly outside the media box
    // gives a width or height of zero, not a negative one.
    box[2] = std::max(box[0], std::min(media[2], crop[2]));
    box[3] = std::max(box[1], std::min(media[3], crop[3]));
}

// Page to device: the page's top-left corner (as turned) goes to
// (-xOrigin, -yOrigin), one point is zoom pixels.
void Matrix(const iUI_PageView& v, double m[6]) {
    // Fills m for Apply, where u = m[0]x + m[2]y + m[4] and w = m[1]x + m[3]y + m[5]. Page y grows
    // upwards and device y downwards, so the unrotated case has a negative m[3]. With a box of 0 0
    // 612 792, zoom 1 and no scroll, page point (72, 720) lands on device point (72, 72).
    double box[4];
    VisibleBox(v.page, box);
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    const double s = ToDouble(v.zoom);
    // The two signs differ on purpose: tx is already negated and is added below, while ty is
    // subtracted in each case. Larger origins therefore move the page left and up.
    const double tx = -v.xOrigin, ty = v.yOrigin;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -90 becomes 270.
    int rotate = ((HOST_PDModel::PDPageGetRotate(v.page) % 360) + 360) % 360;
    switch (rotate) {
        // At 90 degrees the box's lower-left corner (x0, y0) becomes the top-left on the device.
        // At 180 it is (x1, y0) and at 270 (x1, y1); the offsets in each case send that corner to
        // (-xOrigin, -yOrigin).
        case 90: m[0] = 0; m[1] = s; m[2] = s; m[3] = 0; m[4] = tx - s * y0; m[5] = -ty - s * x0; break;
        case 180: m[0] = -s; m[1] = 0; m[2] = 0; m[3] = s; m[4] = tx + s * x1; m[5] = -ty - s * y0; break;
        case 270: m[0] = 0; m[1] = -s; m[2] = -s; m[3] = 0; m[4] = tx + s * y1; m[5] = s * x1 - ty; break;
        // Takes 0 degrees and also an angle that is not a multiple of 90, which is shown unturned.
        default: m[0] = s; m[1] = 0; m[2] = 0; m[3] = -s; m[4] = tx - s * x0; m[5] = s * y1 - ty; break;
    }
}

void Apply(const double m[6], double x, double y, double& u, double& w) {
    u = m[0] * x + m[2] * y + m[4];
    w = m[1] * x + m[3] * y + m[5];
}

// The determinant of a matrix from Matrix is plus or minus the zoom squared. The smallest non-zero
// zoom, 1/65536, still gives about 2.3e-10, so the limit of 1e-12 refuses a zoom of zero and
// nothing larger. On false, inv is left unset.
bool Invert(const double m[6], double inv[6]) {
    double det = m[0] * m[3] - m[1] * m[2];
    if (std::fabs(det) < 1e-12) return false;
    inv[0] = m[3] / det;
    inv[1] = -m[1] / det;
    inv[2] = -m[2] / det;
    inv[3] = m[0] / det;
    // The offset is the old one sent back through the inverted scale. For u = 2x + 10 the scale is
    // 0.5 and the offset -(10 * 0.5) = -5, so u = 10 returns x = 0.
    inv[4] = -(m[4] * inv[0] + m[5] * inv[2]);
    inv[5] = -(m[4] * inv[1] + m[5] * inv[3]);
    return true;
}

// Frees the view's memory DC and bitmap. The handles are zeroed afterwards, so a second call does
// nothing, and MakeSurface can call this on a view that has no surface yet.
void ReleaseSurface(iUI_PageView& v) {
    if (v.dc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the former bitmap goes
        // back in first, then the DC is deleted, and the surface last.
        SelectObject(v.dc, v.previousBitmap);
        DeleteDC(v.dc);
        v.dc = 0;
    }
    if (v.surface) {
        DeleteObject(v.surface);
        v.surface = 0;
    }
}

// Gives the view a new white bitmap of its current size and a DC to draw on it. The old pair is
// released first, so a DC handle taken from the view earlier is no longer valid. If either object
// cannot be made, the other is released before the error is raised.
void MakeSurface(iUI_PageView& v) {
    ReleaseSurface(v);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A bitmap needs at least one pixel each way, so a zero or negative size is raised to 1.
    info.bmiHeader.biWidth = std::max(v.width, 1);
    // A negative height asks for a top-down bitmap: row 0 is the top row, which matches the device
    // coordinates of Matrix.
    info.bmiHeader.biHeight = -std::max(v.height, 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    v.surface = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    v.dc = CreateCompatibleDC(0);
    if (!v.surface || !v.dc) {
        ReleaseSurface(v);
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "no surface for the page view");
    }
    v.previousBitmap = SelectObject(v.dc, v.surface);
    // At 32 bits a pixel the rows have no padding, so one memset covers the bitmap: 800 x 600
    // pixels are 1,920,000 bytes.
    if (bits) std::memset(bits, 0xFF, static_cast<size_t>(std::max(v.width, 1)) * static_cast<size_t>(std::max(v.height, 1)) * 4);
    // The new bitmap holds none of the page, so the entire view waits to be drawn again.
    v.invalid = true;
    v.invalidRect = AVDevRect{0, 0, v.width, v.height};
}

// Puts a page, counted from 0, into the view and marks the view invalid. It sends no notification;
// GoToPage does that once the change is complete. The page number must already be within the
// document.
void ShowPage(iUI_PageView& v, ASInt32 pageNum) {
    // The new page is acquired before the old one is released, so if acquiring raises, the view
    // still holds the page it had.
    PDPage page = HOST_PDModel::PDDocAcquirePage(iUI_GetDoc(v.doc).pdDoc, pageNum);
    if (v.page) HOST_PDModel::PDPageRelease(v.page);
    v.page = page;
    v.pageNum = pageNum;
    // The focus annotation belonged to the page that was shown before. Its handle stays in
    // focusAnnot, so that field counts for nothing while this flag is false.
    v.hasFocusAnnot = false;
    v.invalid = true;
    v.invalidRect = AVDevRect{0, 0, v.width, v.height};
}

// Whether the view shows the page of that number now: the same page object
// (pages moved or deleted since may have put another one there).
bool ShowsPage(const iUI_PageView& v, ASInt32 pageNum) {
    if (!v.page || v.pageNum != pageNum) return false;
    // A matching number is not enough after pages were moved or deleted. The page now at that
    // number is acquired for the comparison alone and released again, and the underlying objects
    // are compared instead of the page handles.
    PDPage there = HOST_PDModel::PDDocAcquirePage(iUI_GetDoc(v.doc).pdDoc, pageNum);
    const bool same = HOST_Cos::CosObjEqual(HOST_PDModel::PDPageGetCosObj(there), HOST_PDModel::PDPageGetCosObj(v.page));
    HOST_PDModel::PDPageRelease(there);
    return same;
}

void SendPageViewDidChange(AVPageView view, ASInt16 how) {
    iUI_Broadcast(AVPageViewDidChangeNSEL, [&](void* proc, void* data) {
        reinterpret_cast<AVPageViewDidChangeProc>(proc)(view, how, data);
    });
}

// Suits the notifications whose procedure takes a document and the client data. A selector with
// another signature must not be sent through here, because the cast would call the procedure with
// the wrong arguments.
void SendDocNotification(NSelector selector, AVDoc doc) {
    iUI_Broadcast(selector, [&](void* proc, void* data) { reinterpret_cast<AVDocNotificationProc>(proc)(doc, data); });
}

// Builds the document record, its window, its page view and the view's surface, and shows page 0.
// On success the view takes over pdDoc and CloseDoc closes it; when this raises, pdDoc is left
// open and stays the caller's to close.
AVDoc NewDoc(PDDoc pdDoc, const std::string& title) {
    iUI_State& s = iUI_GetState();
    // Checked before anything is created, because ShowPage(pv, 0) further down needs a first page.
    if (HOST_PDModel::PDDocGetNumPages(pdDoc) < 1) iUI_BadParameter("the document has no page to show");
    auto d = std::make_unique<iUI_Doc>();
    d->pdDoc = pdDoc;
    d->title = title;
    AVDoc doc = s.docs.Add(std::move(d));
    if (!doc) iUI_BadParameter("too many documents");
    try {
        iUI_Doc& rd = iUI_GetDoc(doc);
        rd.window = iUI_NewDocWindow(doc, title);
        auto v = std::make_unique<iUI_PageView>();
        v->doc = doc;
        v->width = s.defaultViewWidth;
        v->height = s.defaultViewHeight;
        iUI_Window& w = iUI_GetWindow(rd.window);
        v->hwnd = CreateWindowExA(0, "VornPageView", "", WS_CHILD | WS_VISIBLE, 0, 0, v->width, v->height, w.hwnd, 0, 0,
                                  nullptr);
        AVPageView view = s.pageViews.Add(std::move(v));
        // The document is looked up by its handle again, and the view's handle is stored before
        // the surface is made, so that the cleanup below can find the view if MakeSurface or
        // ShowPage raises.
        iUI_GetDoc(doc).pageView = view;
        iUI_PageView& pv = iUI_GetPageView(view);
        MakeSurface(pv);
        ShowPage(pv, 0);
    } catch (...) {
        // Building may have stopped at any step, so each part is undone after a check that it
        // exists. The surface and page are released before the view's entry is removed, since the
        // entry holds their handles.
        iUI_Doc* rd = s.docs.Find(doc);
        if (rd) {
            if (iUI_PageView* pv = s.pageViews.Find(rd->pageView)) {
                ReleaseSurface(*pv);
                if (pv->page) HOST_PDModel::PDPageRelease(pv->page);
                s.pageViews.Remove(rd->pageView);
            }
            if (rd->window) iUI_DestroyWindow(rd->window);
        }
        s.docs.Remove(doc);
        throw;
    }
    // The document enters the order after every part of it exists, and at the front, which makes
    // it the active one. The notification follows, so a plug-in that asks for the active document
    // gets this one.
    s.docOrder.insert(s.docOrder.begin(), doc);
    iUI_Record("document", title, "opened");
    SendDocNotification(AVAppFrontDocDidChangeNSEL, doc);
    return doc;
}

// Closes a document in two stages: the notifications go out while the document and view can still
// be used, then everything is taken apart. An unknown handle is ignored, which lets callers walk a
// copied list in which some documents have been closed meanwhile.
void CloseDoc(AVDoc doc) {
    iUI_State& s = iUI_GetState();
    if (!s.docs.Find(doc)) return;
    SendDocNotification(AVDocWillCloseNSEL, doc);
    // A plug-in told of the closing may itself have closed the document, so the pointer is fetched
    // again, and once more after the next notification.
    iUI_Doc* d = s.docs.Find(doc);
    if (!d) return;
    AVPageView view = d->pageView;
    if (s.pageViews.Find(view)) {
        iUI_Broadcast(AVPageViewWillDestroyNSEL, [&](void* proc, void* data) {
            reinterpret_cast<AVPageViewNotificationProc>(proc)(view, data);
        });
    }
    d = s.docs.Find(doc);
    if (!d) return;
    // These are copied because removing the entry destroys the record they come from, and they are
    // still needed for the steps after it.
    std::string title = d->title;
    PDDoc pdDoc = d->pdDoc;
    AVWindow window = d->window;
    if (iUI_PageView* v = s.pageViews.Find(view)) {
        ReleaseSurface(*v);
        if (v->page) HOST_PDModel::PDPageRelease(v->page);
        s.pageViews.Remove(view);
    }
    // The handle stops working before the window and the PDDoc go, so no lookup can reach a
    // document that is half closed.
    s.docs.Remove(doc);
    s.docOrder.erase(std::remove(s.docOrder.begin(), s.docOrder.end(), doc), s.docOrder.end());
    if (window) iUI_DestroyWindow(window);
    HOST_PDModel::PDDocClose(pdDoc);
    iUI_Record("document", title, "closed");
    // Announces the document that is now in front; when the last one has closed there is nothing
    // to announce.
    if (!s.docOrder.empty()) SendDocNotification(AVAppFrontDocDidChangeNSEL, s.docOrder.front());
}

// The full path of the document's file; empty when it has none.
std::string DocPath(PDDoc pdDoc) {
    std::string path;
    ASFile file = HOST_PDModel::PDDocGetFile(pdDoc);
    if (!file) return path;
    // The acquired path name has to be given back to the same file system that made it, after the
    // text has been taken from it.
    ASPathName name = HOST_AcroSupport::ASFileAcquirePathName(file);
    if (!name) return path;
    ASFileSys fs = HOST_AcroSupport::ASFileGetFileSys(file);
    char* text = HOST_AcroSupport::ASFileSysDIPathFromPath(fs, name, 0);
    if (text) {
        // The text is copied into the string first, because the buffer is the host's and is freed
        // on the next line.
        path = text;
        HOST_AcroSupport::ASfree(text);
    }
    HOST_AcroSupport::ASFileSysReleasePath(fs, name);
    return path;
}

// "/docs/a.pdf" gives "a.pdf"; a text without a slash comes back whole, and one that ends in a
// slash gives an empty string.
std::string LastPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileTitle(PDDoc pdDoc) {
    std::string path = DocPath(pdDoc);
    return path.empty() ? std::string("Untitled") : LastPart(path);
}

void CallDrawProcs(AVPageView view, const AVDevRect& area) {
    // The procedures receive a pointer to this copy, so what they write to it does not reach the
    // caller's rectangle. They share the copy, so a change made by one is seen by the next.
    AVDevRect update = area;
    // The list is copied because a drawing procedure may register or remove procedures while the
    // loop runs.
    std::vector<iUI_Callback> procs = iUI_GetState().drawProcs;
    for (const auto& p : procs)
        if (auto proc = iUI_Proc<AVPageViewDrawProc>(p.proc)) HOST_CallOut([&] { proc(view, &update, p.data); });
}

// The part of the view that waits to be drawn, within the view.
AVDevRect InvalidArea(const iUI_PageView& v) {
    // Clips the waiting rectangle to the view: in a view of 800 x 600, -10, -10, 900, 50 becomes
    // 0, 0, 800, 50. A rectangle wholly outside comes back empty or inverted, so callers test
    // right <= left and bottom <= top.
    AVDevRect r = v.invalidRect;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, v.width);
    r.bottom = std::min(r.bottom, v.height);
    return r;
}

// Paints the waiting part of the view: white ground first, then the page's contents, then the
// plug-ins' drawing procedures on top. It returns at once when nothing is invalid, and
// drawOnlyWhenLooked has no influence here; the callers decide about that.
void Draw(AVPageView view) {
    iUI_PageView& v = iUI_GetPageView(view);
    if (!v.invalid) return;
    const AVDevRect r = InvalidArea(v);
    // The flag is cleared before any drawing, so that an invalidation made by a drawing procedure
    // survives and leads to another drawing.
    v.invalid = false;
    v.invalidRect = AVDevRect{0, 0, 0, 0};
    // An area outside the view counts as dealt with: the flag is already cleared, but nothing is
    // painted or counted.
    if (r.right <= r.left || r.bottom <= r.top) return;
    WIN32_PixelAccess px;
    // The area is whitened because a page paints its marks and not its paper; without this, what
    // was there before would show through. With left 10 and right 20, 40 bytes are set from byte
    // 40 of each row.
    if (WIN32_GetBitmapPixels(v.surface, px)) {
        for (int y = r.top; y < r.bottom; ++y)
            std::memset(px.Row(y) + static_cast<std::ptrdiff_t>(r.left) * 4, 0xFF, static_cast<size_t>(r.right - r.left) * 4);
    }
    double m[6], inv[6];
    Matrix(v, m);
    PDDrawParamsRec params{};
    params.size = sizeof params;
    params.window = v.hwnd;
    params.displayContext = v.dc;
    // The drawing parameters take fixed-point numbers, so an entry past the range of ASFixed,
    // about 32,767, is clamped by ToFixed.
    for (int i = 0; i < 6; ++i) params.matrix[i] = ToFixed(m[i]);
    // At zoom zero there is no way back to page coordinates, so the page is left out; the drawing
    // still counts and the plug-ins' procedures still run.
    if (Invert(m, inv)) {
        // The area is turned into page coordinates by its four corners. A rotated page swaps or
        // reverses the axes, so which corner gives the smallest x is not known beforehand.
        double xs[2] = {static_cast<double>(r.left), static_cast<double>(r.right)};
        double ys[2] = {static_cast<double>(r.top), static_cast<double>(r.bottom)};
        double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
        for (double dx : xs)
            for (double dy : ys) {
                double x, y;
                Apply(inv, dx, dy, x, y);
                lx = std::min(lx, x);
                hx = std::max(hx, x);
                ly = std::min(ly, y);
                hy = std::max(hy, y);
            }
        // The order is left, top, right, bottom, and top is the larger y because page coordinates
        // grow upwards.
        params.updateRect = ASFixedRect{ToFixed(lx), ToFixed(hy), ToFixed(hx), ToFixed(ly)};
        HOST_PDModel::PDPageDrawContentsWithParams(v.page, &params);
    }
    // The view is looked up again because drawing the page lies between; a view that has gone ends
    // in iUI_BadHandle instead of a write to a dead record.
    ++iUI_GetPageView(view).drawCount;
    CallDrawProcs(view, r);
}

// What a plug-in's AVPageViewDrawNow draws. While nobody watches the views,
// the page itself waits until something looks at it (drawing a page of a
// document changed since its last drawing costs in proportion to the whole
// document); the plug-ins' drawing procedures are called now all the same,
// and again when the page is drawn.
void DrawNow(AVPageView view) {
    if (!iUI_GetState().drawOnlyWhenLooked) return Draw(view);
    const iUI_PageView& v = iUI_GetPageView(view);
    if (!v.invalid) return;
    // The area is read here but not cleared. The view stays invalid, so Draw covers the same area
    // later.
    const AVDevRect r = InvalidArea(v);
    if (r.right <= r.left || r.bottom <= r.top) return;
    CallDrawProcs(view, r);
}

// ---- entries -------------------------------------------------------------

AVDoc AVAppGetActiveDoc() {
    return HOST_Guarded([]() -> AVDoc {
        // The front of docOrder is the active document; 0 means that none is open.
        const auto& order = iUI_GetState().docOrder;
        return order.empty() ? 0 : order.front();
    });
}

void AVAppEnumDocs(AVDocEnumProc proc, void* clientData) {
    HOST_Guarded([&] {
        if (!proc) iUI_BadParameter("null enumeration procedure");
        // Works on a copy because the procedure may open or close documents. One closed meanwhile
        // is skipped below, and one opened meanwhile is not visited.
        std::vector<AVDoc> order = iUI_GetState().docOrder;
        for (AVDoc doc : order) {
            if (!iUI_GetState().docs.Find(doc)) continue;
            // The enumeration stops as soon as the procedure answers false.
            if (!HOST_CallOut([&] { return proc(doc, clientData); })) break;
        }
    });
}

// A stale handle raises here and in the entries below that go through iUI_GetDoc or
// iUI_GetPageView. The UI_Docs getters of the same values answer 0 instead.
PDDoc AVDocGetPDDoc(AVDoc doc) {
    return HOST_Guarded([&] { return iUI_GetDoc(doc).pdDoc; });
}

AVPageView AVDocGetPageView(AVDoc doc) {
    return HOST_Guarded([&] { return iUI_GetDoc(doc).pageView; });
}

AVWindow AVDocGetAVWindow(AVDoc doc) {
    return HOST_Guarded([&] { return iUI_GetDoc(doc).window; });
}

AVDoc AVPageViewGetAVDoc(AVPageView view) {
    return HOST_Guarded([&] { return iUI_GetPageView(view).doc; });
}

// Hands out the page the view holds without acquiring it for the caller. The view releases its
// hold when it shows another page or closes.
PDPage AVPageViewGetPage(AVPageView view) {
    return HOST_Guarded([&] { return iUI_GetPageView(view).page; });
}

ASFixed AVPageViewGetZoom(AVPageView view) {
    return HOST_Guarded([&] { return iUI_GetPageView(view).zoom; });
}

ASInt32 AVPageViewGetPageNum(AVPageView view) {
    return HOST_Guarded([&] { return iUI_GetPageView(view).pageNum; });
}

void AVPageViewDrawNow(AVPageView view) {
    HOST_Guarded([&] { DrawNow(view); });
}

// Hands out the view's own window and DC and counts the loan; no new DC is made. SetViewSize
// replaces the DC, so a port is to be released before the view is resized.
WinPort AVPageViewAcquireMachinePort(AVPageView view) {
    return HOST_Guarded([&] {
        iUI_PageView& v = iUI_GetPageView(view);
        ++v.portsAcquired;
        return WinPort{v.hwnd, v.dc};
    });
}

void AVPageViewReleaseMachinePort(AVPageView view, WinPort port) {
    HOST_Guarded([&] {
        iUI_PageView& v = iUI_GetPageView(view);
        // A release must match an earlier acquisition and carry the view's current DC, otherwise
        // the count would stop saying how many ports are out.
        if (v.portsAcquired <= 0 || port.hDC != v.dc) iUI_BadParameter("the machine port was not acquired");
        --v.portsAcquired;
    });
}

ASBool AVPageViewSetFocusAnnot(AVPageView view, PDAnnot annot, void* operationData) {
    return HOST_Guarded([&]() -> ASBool {
        iUI_PageView& v = iUI_GetPageView(view);
        // A handle whose two parts are both zero stands for no annotation and takes the focus
        // away.
        v.hasFocusAnnot = annot.a != 0 || annot.b != 0;
        v.focusAnnot = annot;
        return v.hasFocusAnnot ? 1 : 0;
    });
}

ASBool AVPageViewIsFocusAnnot(AVPageView view, PDAnnot annot) {
    return HOST_Guarded([&]() -> ASBool {
        const iUI_PageView& v = iUI_GetPageView(view);
        // The flag is tested first because ShowPage clears it but leaves the old handle in
        // focusAnnot.
        return v.hasFocusAnnot && v.focusAnnot == annot ? 1 : 0;
    });
}

// The host carries out nothing itself: it records the operation and tells the plug-ins. The answer
// is 1 when there was a focus annotation to pass on and 0 otherwise.
ASBool AVPageViewFocusAnnotPerformOp(AVPageView view, ASInt32 operation) {
    return HOST_Guarded([&]() -> ASBool {
        iUI_PageView& v = iUI_GetPageView(view);
        if (!v.hasFocusAnnot) return 0;
        // Copied so that each procedure is told the same annotation even if one of them moves the
        // focus.
        PDAnnot annot = v.focusAnnot;
        iUI_Record("annotation", "operation " + std::to_string(operation));
        iUI_Broadcast(AVPageViewAnnotDidPerformOpNSEL, [&](void* proc, void* data) {
            reinterpret_cast<AVPageViewAnnotOpProc>(proc)(view, annot, operation, data);
        });
        return 1;
    });
}

void AVDocGetViewDef(AVDoc doc, AVDocViewDefRec* viewDef) {
    HOST_Guarded([&] {
        // The caller sets size before the call. A record smaller than this one is refused, as the
        // writes below would run past its end; a larger one is accepted.
        if (!viewDef || viewDef->size < sizeof(AVDocViewDefRec)) iUI_BadParameter("view definition record too small");
        const iUI_PageView& v = iUI_GetPageView(iUI_GetDoc(doc).pageView);
        viewDef->pageNum = v.pageNum;
        viewDef->zoom = v.zoom;
        viewDef->xOrigin = v.xOrigin;
        viewDef->yOrigin = v.yOrigin;
    });
}

void AVPageViewGetAperture(AVPageView view, AVDevRect* rect) {
    HOST_Guarded([&] {
        if (!rect) iUI_BadParameter("null rectangle");
        // The aperture is the whole view in device pixels, starting at 0, 0 whatever the scroll
        // position is.
        const iUI_PageView& v = iUI_GetPageView(view);
        *rect = AVDevRect{0, 0, v.width, v.height};
    });
}

// A null rectangle means the whole view. The new area is joined with the one already waiting into
// a single rectangle around both: 0, 0, 10, 10 and 50, 50, 60, 60 wait as 0, 0, 60, 60. Clipping
// to the view is left to InvalidArea.
void AVPageViewInvalidateRect(AVPageView view, const AVDevRect* rect) {
    HOST_Guarded([&] {
        iUI_PageView& v = iUI_GetPageView(view);
        AVDevRect r = rect ? *rect : AVDevRect{0, 0, v.width, v.height};
        // Swapped edges are put in order first, since the min and max of the union below rely on
        // it.
        if (r.right < r.left) std::swap(r.left, r.right);
        if (r.bottom < r.top) std::swap(r.top, r.bottom);
        if (v.invalid) {
            r.left = std::min(r.left, v.invalidRect.left);
            r.top = std::min(r.top, v.invalidRect.top);
            r.right = std::max(r.right, v.invalidRect.right);
            r.bottom = std::max(r.bottom, v.invalidRect.bottom);
        }
        v.invalid = true;
        v.invalidRect = r;
    });
}

// Converts the four corners and takes their extent, which holds for each rotation. On an unturned
// page of 612 x 792 at zoom 1 without scroll, device 0, 0, 100, 50 becomes left 0, top 792, right
// 100, bottom 742.
void AVPageViewDeviceRectToPage(AVPageView view, const AVDevRect* rect, ASFixedRect* pageRect) {
    HOST_Guarded([&] {
        if (!rect || !pageRect) iUI_BadParameter("null rectangle");
        double m[6], inv[6];
        Matrix(iUI_GetPageView(view), m);
        if (!Invert(m, inv)) iUI_BadParameter("the page view has no extent");
        double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
        for (double dx : {static_cast<double>(rect->left), static_cast<double>(rect->right)})
            for (double dy : {static_cast<double>(rect->top), static_cast<double>(rect->bottom)}) {
                double x, y;
                Apply(inv, dx, dy, x, y);
                lx = std::min(lx, x);
                hx = std::max(hx, x);
                ly = std::min(ly, y);
                hy = std::max(hy, y);
            }
        *pageRect = ASFixedRect{ToFixed(lx), ToFixed(hy), ToFixed(hx), ToFixed(ly)};
    });
}

void AVPageViewGetMousePosition(AVPageView view, AVDevCoord* x, AVDevCoord* y) {
    HOST_Guarded([&] {
        const iUI_PageView& v = iUI_GetPageView(view);
        // Either pointer may be null when the caller wants one coordinate. The position is the one
        // set by SetMousePosition or by the end of the last drag.
        if (x) *x = v.mouseX;
        if (y) *y = v.mouseY;
    });
}

// Answers a rubber-band drag that starts at x, y without tracking a real mouse. The end point
// comes from the waiting drag of the host's user, else from a queued "drag" answer, else it is the
// start point, which gives an empty rectangle.
void AVPageViewDragOutNewRect(AVPageView view, AVDevCoord x, AVDevCoord y, AVDevRect* rect) {
    HOST_Guarded([&] {
        if (!rect) iUI_BadParameter("null rectangle");
        iUI_PageView& v = iUI_GetPageView(view);
        iUI_State& s = iUI_GetState();
        AVDevCoord ex = x, ey = y;
        std::string answer, detail;
        // A waiting drag serves one request: dragUsed is set at once, so a second request goes on
        // to the queued answers.
        bool pending = s.dragPending && !s.dragUsed;
        if (pending) s.dragUsed = true;
        // A mere click gives way to a scripted answer when one is queued; a real drag does not,
        // and then the queued answer is left for a later request.
        if (pending && !(s.dragIsClick && UI_Script::Pending("drag") > 0)) {
            // Where the host's user lets the button go now.
            ex = s.dragEndX;
            ey = s.dragEndY;
            detail = "dragged";
        } else if (iUI_TakeAnswer("drag", answer) && iUI_ParsePoint(answer, ex, ey)) {
            detail = "answer " + answer;
        } else {
            // Set back to the start point, whatever the attempt to read the answer left in them.
            ex = x;
            ey = y;
            detail = answer.empty() ? "default" : "default (not a point: " + answer + ")";
        }
        *rect = AVDevRect{std::min(x, ex), std::min(y, ey), std::max(x, ex), std::max(y, ey)};
        // The mouse stays where the drag ended. The rectangle itself has its edges sorted, so a
        // drag from 30, 40 to 10, 90 gives 10, 40, 30, 90.
        v.mouseX = ex;
        v.mouseY = ey;
        iUI_Record("drag", iUI_PointText(x, y) + "-" + iUI_PointText(ex, ey),
                   detail == "dragged" || detail.rfind("answer", 0) == 0 ? std::string() : detail);
        // An answer that is missing or is not a point is also noted as an issue, so a script that
        // forgot it does not pass unnoticed.
        if (detail.rfind("default", 0) == 0)
            iUI_NoteIssue("the drag from " + iUI_PointText(x, y) + " took its default: no rectangle");
    });
}

// Looks through the /Annots array of the shown page for an annotation whose /Rect contains the
// point. Entries without a usable rectangle are passed over, and annot may be null when the yes or
// no is enough.
ASBool AVPageViewIsAnnotAtPoint(AVPageView view, AVDevCoord x, AVDevCoord y, PDAnnot* annot) {
    return HOST_Guarded([&]() -> ASBool {
        const iUI_PageView& v = iUI_GetPageView(view);
        double m[6], inv[6];
        Matrix(v, m);
        if (!Invert(m, inv)) return 0;
        double px, py;
        // Tests the middle of the pixel: at zoom 1 without scroll, pixel 10 covers 10 to 11 and is
        // tested at 10.5.
        Apply(inv, x + 0.5, y + 0.5, px, py);
        CosObj pageObj = HOST_PDModel::PDPageGetCosObj(v.page);
        CosObj annots = HOST_Cos::CosDictGet(pageObj, HOST_Core::ASAtomFromString("Annots"));
        if (HOST_Cos::CosObjGetType(annots) != CosArray) return 0;
        ASAtom rectKey = HOST_Core::ASAtomFromString("Rect");
        // The topmost annotation (the last one) answers first.
        for (ASInt32 i = HOST_Cos::CosArrayLength(annots) - 1; i >= 0; --i) {
            CosObj a = HOST_Cos::CosArrayGet(annots, i);
            if (HOST_Cos::CosObjGetType(a) != CosDict) continue;
            // A closed popup is not shown, so it takes no click.
            CosObj subtype = HOST_Cos::CosDictGet(a, HOST_Core::ASAtomFromString("Subtype"));
            if (HOST_Cos::CosObjGetType(subtype) == CosName &&
                HOST_Cos::CosNameValue(subtype) == HOST_Core::ASAtomFromString("Popup")) {
                CosObj open = HOST_Cos::CosDictGet(a, HOST_Core::ASAtomFromString("Open"));
                // A popup without a boolean /Open entry counts as closed.
                if (HOST_Cos::CosObjGetType(open) != CosBoolean || !HOST_Cos::CosBooleanValue(open)) continue;
            }
            CosObj r = HOST_Cos::CosDictGet(a, rectKey);
            if (HOST_Cos::CosObjGetType(r) != CosArray || HOST_Cos::CosArrayLength(r) < 4) continue;
            double c[4];
            bool numbers = true;
            for (ASInt32 k = 0; k < 4; ++k) {
                CosObj n = HOST_Cos::CosArrayGet(r, k);
                CosType t = HOST_Cos::CosObjGetType(n);
                // A coordinate may be stored as an integer or as a real number; one value of
                // another type disqualifies the annotation.
                if (t == CosInteger)
                    c[k] = HOST_Cos::CosIntegerValue(n);
                else if (t == CosFixed)
                    c[k] = ToDouble(HOST_Cos::CosFixedValue(n));
                else
                    numbers = false;
            }
            if (!numbers) continue;
            // The corners of a /Rect may come in either order, so each pair is sorted here. Points
            // on the edge count as inside.
            if (px >= std::min(c[0], c[2]) && px <= std::max(c[0], c[2]) && py >= std::min(c[1], c[3]) &&
                py <= std::max(c[1], c[3])) {
                if (annot) *annot = a;
                return 1;
            }
        }
        return 0;
    });
}

void AVPageViewDevicePointToPage(AVPageView view, AVDevCoord x, AVDevCoord y, ASFixedPoint* point) {
    HOST_Guarded([&] {
        if (!point) iUI_BadParameter("null point");
        double m[6], inv[6];
        Matrix(iUI_GetPageView(view), m);
        if (!Invert(m, inv)) iUI_BadParameter("the page view has no extent");
        double px, py;
        // Converts the corner of the pixel, not its middle as AVPageViewIsAnnotAtPoint does.
        Apply(inv, x, y, px, py);
        *point = ASFixedPoint{ToFixed(px), ToFixed(py)};
    });
}

AVDoc AVDocOpenFromPDDoc(PDDoc doc, ASText tempTitle) {
    return HOST_Guarded([&] {
        // The file's name, or "Untitled" without a file, is the fallback; a given title that is
        // not empty replaces it. Once NewDoc succeeds, closing the view also closes the PDDoc.
        std::string title = FileTitle(doc);
        if (tempTitle) {
            const char* t = HOST_ASExtra::ASTextGetEncoded(tempTitle, HOST_TEXT_UTF8);
            if (t && *t) title = t;
        }
        return NewDoc(doc, title);
    });
}

void AVPageViewGetPageToDevScaling(AVPageView view, float* scaleX, float* scaleY) {
    HOST_Guarded([&] {
        // One zoom serves both directions. The flip of the y axis and the page's rotation do not
        // show in these two numbers.
        float s = static_cast<float>(ToDouble(iUI_GetPageView(view).zoom));
        if (scaleX) *scaleX = s;
        if (scaleY) *scaleY = s;
    });
}

ASInt32 AVDocCheck(AVDoc doc) {
    // Asks the table directly, because a stale handle is a normal question here and must not raise
    // as iUI_GetDoc would.
    return HOST_Guarded([&]() -> ASInt32 { return iUI_GetState().docs.Find(doc) ? 1 : 0; });
}

}  // namespace

// Closes each document in the regular way first, so that plug-ins are told and pages and surfaces
// are released. Then the tables are replaced, which drops whatever a failed closing left behind,
// and the default view size and drawing mode are restored.
void iUI_ResetDocs() {
    iUI_State& s = iUI_GetState();
    // A copy, because CloseDoc takes documents out of docOrder.
    std::vector<AVDoc> order = s.docOrder;
    for (AVDoc doc : order) {
        try {
            CloseDoc(doc);
        } catch (...) {
            // A reset goes on with the other documents.
        }
    }
    s.docs = HOST_HandleTable<iUI_Doc>();
    s.pageViews = HOST_HandleTable<iUI_PageView>();
    s.docOrder.clear();
    s.defaultViewWidth = 800;
    s.defaultViewHeight = 600;
    s.drawOnlyWhenLooked = false;
}

// Fills the slots of this group in a table that the caller provides, which must reach to the
// highest selector used here. Other slots are left untouched. A plug-in calls by slot, so a
// function must stay under the selector that has its signature.
void iUI_AddDocEntries(HOST_Entry* e) {
    e[HOST_SEL_AVAppGetActiveDoc] = HOST_ToEntry(&AVAppGetActiveDoc);
    e[HOST_SEL_AVAppEnumDocs] = HOST_ToEntry(&AVAppEnumDocs);
    e[HOST_SEL_AVDocGetPDDoc] = HOST_ToEntry(&AVDocGetPDDoc);
    e[HOST_SEL_AVDocGetPageView] = HOST_ToEntry(&AVDocGetPageView);
    e[HOST_SEL_AVDocGetAVWindow] = HOST_ToEntry(&AVDocGetAVWindow);
    e[HOST_SEL_AVPageViewGetAVDoc] = HOST_ToEntry(&AVPageViewGetAVDoc);
    e[HOST_SEL_AVPageViewGetPage] = HOST_ToEntry(&AVPageViewGetPage);
    e[HOST_SEL_AVPageViewGetZoom] = HOST_ToEntry(&AVPageViewGetZoom);
    e[HOST_SEL_AVPageViewGetPageNum] = HOST_ToEntry(&AVPageViewGetPageNum);
    e[HOST_SEL_AVPageViewDrawNow] = HOST_ToEntry(&AVPageViewDrawNow);
    e[HOST_SEL_AVPageViewAcquireMachinePort] = HOST_ToEntry(&AVPageViewAcquireMachinePort);
    e[HOST_SEL_AVPageViewReleaseMachinePort] = HOST_ToEntry(&AVPageViewReleaseMachinePort);
    e[HOST_SEL_AVPageViewSetFocusAnnot] = HOST_ToEntry(&AVPageViewSetFocusAnnot);
    e[HOST_SEL_AVPageViewIsFocusAnnot] = HOST_ToEntry(&AVPageViewIsFocusAnnot);
    e[HOST_SEL_AVPageViewFocusAnnotPerformOp] = HOST_ToEntry(&AVPageViewFocusAnnotPerformOp);
    e[HOST_SEL_AVDocGetViewDef] = HOST_ToEntry(&AVDocGetViewDef);
    e[HOST_SEL_AVPageViewGetAperture] = HOST_ToEntry(&AVPageViewGetAperture);
    e[HOST_SEL_AVPageViewInvalidateRect] = HOST_ToEntry(&AVPageViewInvalidateRect);
    e[HOST_SEL_AVPageViewDeviceRectToPage] = HOST_ToEntry(&AVPageViewDeviceRectToPage);
    e[HOST_SEL_AVPageViewGetMousePosition] = HOST_ToEntry(&AVPageViewGetMousePosition);
    e[HOST_SEL_AVPageViewDragOutNewRect] = HOST_ToEntry(&AVPageViewDragOutNewRect);
    e[HOST_SEL_AVPageViewIsAnnotAtPoint] = HOST_ToEntry(&AVPageViewIsAnnotAtPoint);
    e[HOST_SEL_AVPageViewDevicePointToPage] = HOST_ToEntry(&AVPageViewDevicePointToPage);
    e[HOST_SEL_AVDocOpenFromPDDoc] = HOST_ToEntry(&AVDocOpenFromPDDoc);
    e[HOST_SEL_AVPageViewGetPageToDevScaling] = HOST_ToEntry(&AVPageViewGetPageToDevScaling);
    e[HOST_SEL_AVDocCheck] = HOST_ToEntry(&AVDocCheck);
}

// ---- UI_Docs -------------------------------------------------------------------

AVDoc UI_Docs::Open(const std::string& path, std::string& error) { return Open(path, std::string(), error); }

namespace {
// The authorisation of an encrypted file: the password the user gave.
ASBool AuthorizeWithPassword(PDDoc doc, void* password) {
    // PDDocOpenEx passes the password through as client data. Whatever non-zero value the
    // authorisation gives is reduced to 1, the yes of an ASBool.
    return HOST_PDModel::PDDocAuthorize(doc, 1, password) != 0 ? 1 : 0;
}

// What the host warned about while it opened the document's file, each
// text once.
std::vector<std::string> OpenWarnings(PDDoc pdDoc) {
    std::vector<std::string> warnings;
    const CosDoc cos = HOST_PDModel::PDDocGetCosDoc(pdDoc);
    const ASInt32 count = HOST_DocWarnings::CosDocGetWarningCount(cos);
    for (ASInt32 i = 0; i < count; ++i) {
        // The first call, without a buffer, tells the length; one byte is added for the
        // terminator. A length of 12 makes a buffer of 13 bytes, which is then cut to the length
        // the second call reports.
        std::string text(static_cast<size_t>(HOST_DocWarnings::CosDocGetWarning(cos, i, nullptr, 0)) + 1, '\0');
        text.resize(static_cast<size_t>(
            HOST_DocWarnings::CosDocGetWarning(cos, i, text.data(), static_cast<ASInt32>(text.size()))));
        // A linear search keeps the texts in the order in which they first appeared.
        if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(std::move(text));
    }
    return warnings;
}
}  // namespace

AVDoc UI_Docs::Open(const std::string& path, const std::string& password, std::string& error) {
    std::vector<std::string> warnings;
    return Open(path, password, error, warnings);
}

// Opens a file and shows it in a new view. A HOST_Exception becomes a text in error and the result
// 0; other exceptions pass through. After a failure in NewDoc, warnings may already be filled,
// since they are read before it.
AVDoc UI_Docs::Open(const std::string& path, const std::string& password, std::string& error,
                    std::vector<std::string>& warnings) {
    warnings.clear();
    PDDoc pdDoc = 0;
    // The document's file is named by its absolute path, as a file chosen in
    // a dialog is: a plug-in that compares the paths of two documents then
    // sees one file named one way.
    std::error_code ec;
    std::filesystem::path input = std::filesystem::absolute(path, ec);
    // Without a usable absolute path the text is taken as given. Normalising works on the text
    // alone: "/a/./b/../c.pdf" becomes "/a/c.pdf", and links are not resolved.
    const std::string filePath = ec ? path : input.lexically_normal().string();
    try {
        ASFileSys fs = HOST_AcroSupport::ASGetDefaultFileSys();
        ASPathName name = HOST_AcroSupport::ASFileSysCreatePathName(fs, HOST_Core::ASAtomFromString("Cstring"),
                                                                    filePath.c_str(), nullptr);
        try {
            // The client data of the authorisation is a pointer to non-const, so the password is
            // handed over in a copy.
            std::string secret = password;
            pdDoc = password.empty()
                        ? HOST_PDModel::PDDocOpen(name, fs, nullptr, 1)
                        : HOST_PDModel::PDDocOpenEx(name, fs, &AuthorizeWithPassword, secret.data(), 1);
            std::fill(secret.begin(), secret.end(), '\0');
        } catch (...) {
            // The path name is released on the failing way as well as on the normal one below.
            HOST_AcroSupport::ASFileSysReleasePath(fs, name);
            throw;
        }
        HOST_AcroSupport::ASFileSysReleasePath(fs, name);
        warnings = OpenWarnings(pdDoc);
        AVDoc doc = NewDoc(pdDoc, LastPart(path));
        // Remembered apart from the PDDoc's own path, so that TargetPath still knows the original
        // file after the document was saved elsewhere.
        iUI_GetDoc(doc).input = filePath;
        return doc;
    } catch (const HOST_Exception& e) {
        // A non-zero handle means the file opened but a later step failed. NewDoc leaves the PDDoc
        // to its caller in that case, so it is closed here; an error while closing is dropped in
        // favour of the first one.
        if (pdDoc) {
            try {
                HOST_PDModel::PDDocClose(pdDoc);
            } catch (...) {
            }
        }
        error = HOST_Errors::GetText(e.GetCode());
        return 0;
    }
}

bool UI_Docs::Close(AVDoc doc) {
    if (!iUI_GetState().docs.Find(doc)) return false;
    CloseDoc(doc);
    return true;
}

void UI_Docs::CloseAll() {
    // Copied because CloseDoc shortens docOrder. A document that a plug-in closed meanwhile is
    // ignored by CloseDoc.
    std::vector<AVDoc> order = iUI_GetState().docOrder;
    for (AVDoc doc : order) CloseDoc(doc);
}

AVDoc UI_Docs::GetActive() { return AVAppGetActiveDoc(); }
std::vector<AVDoc> UI_Docs::List() { return iUI_GetState().docOrder; }

void UI_Docs::Activate(AVDoc doc) {
    iUI_State& s = iUI_GetState();
    if (!s.docs.Find(doc)) return;
    auto& order = s.docOrder;
    // The document in front already stays there without a notification.
    if (!order.empty() && order.front() == doc) return;
    // Moves the document to the front and keeps the others in their order: activating C in A, B, C
    // gives C, A, B.
    order.erase(std::remove(order.begin(), order.end(), doc), order.end());
    order.insert(order.begin(), doc);
    SendDocNotification(AVAppFrontDocDidChangeNSEL, doc);
}

// Unlike the plug-in entries, this and the other lookups by document handle below answer 0 or an
// empty text for an unknown document.
PDDoc UI_Docs::GetPDDoc(AVDoc doc) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    return d ? d->pdDoc : 0;
}

AVPageView UI_Docs::GetPageView(AVDoc doc) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    return d ? d->pageView : 0;
}

std::string UI_Docs::GetTitle(AVDoc doc) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    return d ? d->title : std::string();
}

AVDoc UI_Docs::FindByTitle(const std::string& title) {
    std::vector<AVDoc> order = iUI_GetState().docOrder;
    std::vector<std::string> titles;
    // Titles are gathered in the order of the documents, so the index that iUI_PickByName gives is
    // also an index into order; a negative one means no match.
    for (AVDoc doc : order) titles.push_back(GetTitle(doc));
    int index = iUI_PickByName(titles, title);
    return index < 0 ? 0 : order[static_cast<size_t>(index)];
}

std::string UI_Docs::GetPath(AVDoc doc) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    // The path comes from the PDDoc as it is now, not from the input remembered at opening.
    return d ? DocPath(d->pdDoc) : std::string();
}

namespace {

// Whether two paths name one file (the same file, or the same place when
// either does not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // For two existing files the file system decides, so two names that lead to one file through a
    // link are recognised.
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec)) return std::filesystem::equivalent(a, b, ec);
    // When one is missing, the paths are compared after links are resolved in the part that exists
    // and the rest is normalised as text.
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// The absolute path of a file that a command of the user writes; false with
// the reason when there is none, or when it names the file of an open
// document, the one it was opened from or the one it is now, or a file that
// the session opened as a document before (an input a plug-in read and
// closed): a command of the user never replaces a document's file.
bool TargetPath(const std::string& path, std::string& target, std::string& error) {
    std::error_code ec;
    target = std::filesystem::absolute(path, ec).lexically_normal().string();
    // The empty path is refused by its own test, because the check of ec alone would not settle
    // it.
    if (ec || path.empty()) {
        error = "cannot make a path of \"" + path + "\"";
        return false;
    }
    for (AVDoc doc : iUI_GetState().docOrder) {
        const iUI_Doc& d = iUI_GetDoc(doc);
        // Both names count: after SaveAs the document may have another file, while the one it was
        // opened from stays protected. An empty name, as of a document without a file, is skipped.
        for (const std::string& file : {d.input, DocPath(d.pdDoc)}) {
            if (file.empty() || !SameFile(file, target)) continue;
            error = target + " is the file of the open document " + d.title + "; it is not replaced";
            return false;
        }
    }
    // Also covers documents that are closed by now and so are missing from docOrder.
    for (const std::string& file : HOST_PDModel::GetFilesOpened()) {
        if (!SameFile(file, target)) continue;
        error = target + " was read as a document in this session; it is not replaced";
        return false;
    }
    return true;
}

// The document's layers in the order of PDDocEnumOCGs: the groups of
// /OCProperties /OCGs that are indirect dictionaries, each once, with their
// object numbers and names.
struct LayerEntry {
    // Object number and generation together identify the group; names are not unique.
    std::pair<ASInt32, ASUns16> id;
    std::string name;
};

// The result is paired by position with the list from LayerGroups, so what is left out or repeated
// here must agree with that enumeration. A document without /OCProperties or /OCGs gives an empty
// list.
std::vector<LayerEntry> LayerEntries(PDDoc pdDoc) {
    std::vector<LayerEntry> entries;
    CosObj root = HOST_Cos::CosDocGetRoot(HOST_PDModel::PDDocGetCosDoc(pdDoc));
    CosObj properties = HOST_Cos::CosDictGet(root, HOST_Core::ASAtomFromString("OCProperties"));
    if (HOST_Cos::CosObjGetType(properties) != CosDict) return entries;
    CosObj groups = HOST_Cos::CosDictGet(properties, HOST_Core::ASAtomFromString("OCGs"));
    if (HOST_Cos::CosObjGetType(groups) != CosArray) return entries;
    ASAtom nameKey = HOST_Core::ASAtomFromString("Name");
    for (ASInt32 i = 0, n = HOST_Cos::CosArrayLength(groups); i < n; ++i) {
        CosObj g = HOST_Cos::CosArrayGet(groups, i);
        if (!HOST_Cos::CosObjIsIndirect(g) || HOST_Cos::CosObjGetType(g) != CosDict) continue;
        std::pair<ASInt32, ASUns16> id{HOST_Cos::CosObjGetID(g), HOST_Cos::CosObjGetGeneration(g)};
        // A group listed twice in /OCGs keeps its first place; a second entry would shift the
        // positions after it.
        if (std::any_of(entries.begin(), entries.end(), [&](const LayerEntry& e) { return e.id == id; })) continue;
        CosObj name = HOST_Cos::CosDictGet(g, nameKey);
        std::string text;
        // A group without a text for its name stays in the list with an empty one, again to keep
        // the positions.
        if (HOST_Cos::CosObjGetType(name) == CosString) {
            ASInt32 count = 0;
            // The length is taken from the call and not from a terminator, as a text in a two-byte
            // encoding contains zero bytes.
            const char* bytes = HOST_Cos::CosStringValue(name, &count);
            text = iUI_PdfTextToUtf8(std::string(bytes ? bytes : "", bytes ? static_cast<size_t>(count) : 0));
        }
        entries.push_back({id, text});
    }
    return entries;
}

std::vector<std::string> LayerNames(PDDoc pdDoc) {
    std::vector<std::string> names;
    for (const auto& e : LayerEntries(pdDoc)) names.push_back(e.name);
    return names;
}

// The object numbers of the groups that the /Properties of a resource
// dictionary name, directly or through a membership dictionary (its /OCGs),
// and of the forms among its /XObject, each form once; nested resources
// are followed a bounded number of levels deep.
struct PropertyScan {
    // May hold an id more than once. That does no harm, since GetLayersInUse merely searches it.
    std::vector<std::pair<ASInt32, ASUns16>> groups;
    // The forms entered so far, kept across pages when one scan serves several, so a form shared
    // by many pages is followed once.
    std::vector<std::pair<ASInt32, ASUns16>> forms;

    static std::pair<ASInt32, ASUns16> IdOf(CosObj obj) {
        return {HOST_Cos::CosObjGetID(obj), HOST_Cos::CosObjGetGeneration(obj)};
    }
    // Does not check what kind of dictionary it is given: a membership dictionary is noted too,
    // but its id matches no layer. A direct object has no number to compare and is left out.
    void AddGroup(CosObj obj) {
        if (HOST_Cos::CosObjIsIndirect(obj) && HOST_Cos::CosObjGetType(obj) == CosDict) groups.push_back(IdOf(obj));
    }
    void Resources(CosObj resources, int depth) {
        // The page's resources are level 0 and forms are followed down to level 16.
        if (depth > 16 || HOST_Cos::CosObjGetType(resources) != CosDict) return;
        CosObj properties = HOST_Cos::CosDictGet(resources, HOST_Core::ASAtomFromString("Properties"));
        if (HOST_Cos::CosObjGetType(properties) == CosDict)
            HOST_Cos::CosObjEnum(
                properties,
                [](CosObj, CosObj value, void* data) -> ASBool {
                    auto* scan = static_cast<PropertyScan*>(data);
                    if (HOST_Cos::CosObjGetType(value) != CosDict) return 1;
                    scan->AddGroup(value);
                    CosObj members = HOST_Cos::CosDictGet(value, HOST_Core::ASAtomFromString("OCGs"));
                    // The /OCGs of a membership dictionary may be one group or an array of them.
                    if (HOST_Cos::CosObjGetType(members) == CosDict) scan->AddGroup(members);
                    if (HOST_Cos::CosObjGetType(members) == CosArray)
                        for (ASInt32 i = 0, n = HOST_Cos::CosArrayLength(members); i < n; ++i)
                            scan->AddGroup(HOST_Cos::CosArrayGet(members, i));
                    return 1;
                },
                this);
        CosObj xobjects = HOST_Cos::CosDictGet(resources, HOST_Core::ASAtomFromString("XObject"));
        if (HOST_Cos::CosObjGetType(xobjects) != CosDict) return;
        // The entries are collected first and followed after the enumeration, so the recursion
        // does not run inside the callback.
        std::vector<CosObj> nested;
        HOST_Cos::CosObjEnum(
            xobjects,
            [](CosObj, CosObj value, void* data) -> ASBool {
                static_cast<std::vector<CosObj>*>(data)->push_back(value);
                return 1;
            },
            &nested);
        for (CosObj form : nested) {
            // An image is a stream too and gets this far, but without a /Resources dictionary the
            // recursive call returns at once.
            if (!HOST_Cos::CosObjIsIndirect(form) || HOST_Cos::CosObjGetType(form) != CosStream) continue;
            if (std::find(forms.begin(), forms.end(), IdOf(form)) != forms.end()) continue;
            // Noted before its resources are followed, so a form that refers back to itself ends
            // at the test above.
            forms.push_back(IdOf(form));
            Resources(HOST_Cos::CosDictGet(HOST_Cos::CosStreamDict(form), HOST_Core::ASAtomFromString("Resources")),
                      depth + 1);
        }
    }
};

std::vector<PDOCG> LayerGroups(PDDoc pdDoc) {
    std::vector<PDOCG> groups;
    // The callback has no captures, so the list travels through the data pointer; returning 1 goes
    // on to the next group.
    HOST_PDModel::PDDocEnumOCGs(
        pdDoc,
        [](PDOCG ocg, void* data) -> ASBool {
            static_cast<std::vector<PDOCG>*>(data)->push_back(ocg);
            return 1;
        },
        &groups);
    return groups;
}

// Layer visibility belongs to the document, so each view of it has to be drawn again. This marks
// them and draws nothing.
void InvalidateViewsOf(PDDoc pdDoc) {
    iUI_GetState().pageViews.ForEach([&](ASUns32, iUI_PageView& v) {
        const iUI_Doc* d = iUI_GetState().docs.Find(v.doc);
        if (!d || d->pdDoc != pdDoc) return;
        v.invalid = true;
        v.invalidRect = AVDevRect{0, 0, v.width, v.height};
    });
}

}  // namespace

// Writes the document to a new file, after TargetPath has refused files that belong to open or
// earlier documents. On failure the title stays as it was and error holds the reason, with the
// detail when there is one.
bool UI_Docs::SaveAs(AVDoc doc, const std::string& path, std::string& error) {
    iUI_Doc* d = iUI_GetState().docs.Find(doc);
    if (!d) {
        error = "no such document";
        return false;
    }
    std::string target;
    if (!TargetPath(path, target, error)) return false;
    ASFileSys fs = HOST_AcroSupport::ASGetDefaultFileSys();
    ASPathName name = HOST_AcroSupport::ASFileSysCreatePathName(fs, HOST_Core::ASAtomFromString("Cstring"),
                                                                target.c_str(), nullptr);
    PDDocSaveParamsRec params{};
    params.size = sizeof params;
    // A full save writes the whole file anew instead of appending the changes, and the garbage
    // collection leaves out objects that nothing refers to.
    params.saveFlags = static_cast<ASUns16>(PDSaveFull | PDSaveCollectGarbage);
    params.newPath = name;
    try {
        HOST_PDModel::PDDocSaveWithParams(d->pdDoc, &params);
    } catch (const HOST_Exception& e) {
        HOST_AcroSupport::ASFileSysReleasePath(fs, name);
        error = HOST_Errors::GetText(e.GetCode());
        if (!e.GetDetail().empty()) error += ": " + e.GetDetail();
        return false;
    }
    HOST_AcroSupport::ASFileSysReleasePath(fs, name);
    // The record names the document by the title it had before, then the title follows the new
    // file. The input field is left alone, so the file it was opened from is still protected.
    std::string before = d->title;
    d->title = LastPart(target);
    iUI_Record("document", before, "saved as " + target);
    return true;
}

// Writes the view's bitmap as a PNG, as large as the view is. The target is checked before the
// drawing, so a refused path costs nothing.
bool UI_Docs::Snapshot(AVDoc doc, const std::string& path, std::string& error) {
    AVPageView view = GetPageView(doc);
    if (!view) {
        error = "no such document";
        return false;
    }
    std::string target;
    if (!TargetPath(path, target, error)) return false;
    // Calls Draw and not DrawNow: taking a picture is looking at the view, so the page is drawn
    // even while drawOnlyWhenLooked is on.
    Draw(view);
    iUI_PageView& v = iUI_GetPageView(view);
    WIN32_PixelAccess px;
    if (!WIN32_GetBitmapPixels(v.surface, px)) {
        error = "the page view has no surface";
        return false;
    }
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(px.width) * static_cast<size_t>(px.height) * 3);
    for (int y = 0; y < px.height; ++y) {
        const BYTE* row = px.Row(y);
        for (int x = 0; x < px.width; ++x) {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            // The bitmap stores blue, green, red and an unused byte; the image wants red, green,
            // blue.
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    }
    std::vector<unsigned char> png = iUI_EncodePng(px.width, px.height, rgb);
    if (png.empty()) {
        error = "the image cannot be encoded";
        return false;
    }
    if (!iUI_WriteFileAtomically(target, png, error)) return false;
    iUI_Record("snapshot", target,
               GetTitle(doc) + ", page " + std::to_string(v.pageNum + 1) + ", " + std::to_string(px.width) + " x " +
                   std::to_string(px.height));
    return true;
}

std::vector<UI_Docs::Layer> UI_Docs::GetLayers(AVDoc doc) {
    std::vector<Layer> layers;
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    if (!d) return layers;
    std::vector<std::string> names = LayerNames(d->pdDoc);
    std::vector<PDOCG> groups = LayerGroups(d->pdDoc);
    // Names and groups come from two separate walks and are matched by position. If the counts
    // differ the pairing cannot be relied on, and no layers are reported.
    if (names.size() != groups.size()) return layers;
    PDOCContext context = HOST_PDModel::PDDocGetOCContext(d->pdDoc);
    for (size_t i = 0; i < groups.size(); ++i)
        layers.push_back({names[i], HOST_PDModel::PDOCGGetCurrentState(groups[i], context) != 0});
    return layers;
}

std::string UI_Docs::TextToUtf8(const std::string& pdfText) { return iUI_PdfTextToUtf8(pdfText); }

// Gives one answer per layer, in the order of LayerEntries: true when the resources of some page,
// or of a form reached from them, name the layer. It reads the resources and not the page
// contents, so a layer that is named there counts even if nothing draws with it.
std::vector<bool> UI_Docs::GetLayersInUse(AVDoc doc) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    if (!d) return {};
    std::vector<LayerEntry> entries = LayerEntries(d->pdDoc);
    PropertyScan scan;
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(d->pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(d->pdDoc, i);
        // Releases the page at the end of each turn of the loop, also when one of the calls below
        // raises.
        struct Release {
            PDPage page;
            ~Release() { HOST_PDModel::PDPageRelease(page); }
        } release{page};
        // The page's own resources, else those it inherits.
        CosObj node = HOST_PDModel::PDPageGetCosObj(page);
        ASAtom resourcesKey = HOST_Core::ASAtomFromString("Resources");
        // Climbs through /Parent to the first node that has /Resources. The limit of 32 steps ends
        // the climb in a page tree that loops.
        for (int up = 0; up < 32 && HOST_Cos::CosObjGetType(node) == CosDict; ++up) {
            if (HOST_Cos::CosDictKnown(node, resourcesKey)) {
                scan.Resources(HOST_Cos::CosDictGet(node, resourcesKey), 0);
                break;
            }
            node = HOST_Cos::CosDictGet(node, HOST_Core::ASAtomFromString("Parent"));
        }
    }
    std::vector<bool> used;
    for (const auto& e : entries)
        used.push_back(std::find(scan.groups.begin(), scan.groups.end(), e.id) != scan.groups.end());
    return used;
}

// Takes a picture of one page at a resolution by borrowing the view: it is moved to the page,
// resized, zoomed and scrolled to the corner, then put back. Each of these steps sends the page
// view notification to the plug-ins. The page number counts from 0, while the error texts count
// from 1.
bool UI_Docs::SnapshotPage(AVDoc doc, ASInt32 pageNum, double dpi, const std::string& path, std::string& error) {
    AVPageView view = GetPageView(doc);
    if (!view) {
        error = "no such document";
        return false;
    }
    // Written as a negated range so that a NaN is refused too.
    if (!(dpi >= 1 && dpi <= 2400)) {
        error = "a resolution from 1 to 2400 dpi is needed";
        return false;
    }
    struct Shown {
        ASInt32 pageNum;
        ASFixed zoom;
        AVDevCoord xOrigin, yOrigin, width, height;
    };
    const iUI_PageView& v = iUI_GetPageView(view);
    // Copied by value, because the calls below change the very fields that v refers to.
    const Shown before{v.pageNum, v.zoom, v.xOrigin, v.yOrigin, v.width, v.height};
    if (!GoToPage(view, pageNum)) {
        error = "no page " + std::to_string(pageNum + 1);
        return false;
    }
    // The view as large as the page at that resolution, the page at its top-left corner.
    double box[4];
    VisibleBox(iUI_GetPageView(view).page, box);
    // A page turned by 90 or 270 degrees swaps width and height. 270 leaves 90 after the division
    // by 180, and -90 does so once 180 is added.
    const bool turned = ((HOST_PDModel::PDPageGetRotate(iUI_GetPageView(view).page) % 180) + 180) % 180 == 90;
    // A point is 1/72 inch, so 144 dpi is a zoom of 2.
    const double scale = dpi / 72.0;
    // Rounds up so that a partial pixel at the edge is kept. The small subtraction absorbs
    // rounding errors: 612 points at 150 dpi are 1275 pixels, and a computed 1275.0000000001 must
    // not become 1276.
    const double w = std::ceil((turned ? box[3] - box[1] : box[2] - box[0]) * scale - 1e-6);
    const double h = std::ceil((turned ? box[2] - box[0] : box[3] - box[1]) * scale - 1e-6);
    bool ok = false;
    // Forty million pixels take 160 MB at 4 bytes each. A page of 612 x 792 points passes at 600
    // dpi with 5100 x 6600, about 33.7 million, and is refused at 700 dpi with about 45.8 million.
    if (!(w >= 1 && h >= 1 && w * h <= 40e6)) {
        error = "page " + std::to_string(pageNum + 1) + " is too large or too small for an image at " +
                std::to_string(static_cast<int>(dpi)) + " dpi";
    } else {
        SetViewSize(view, static_cast<AVDevCoord>(w), static_cast<AVDevCoord>(h));
        SetZoom(view, scale);
        SetScroll(view, 0, 0);
        ok = Snapshot(doc, path, error);
    }
    // Runs after a refused size or a failed snapshot as well, so the view returns to its former
    // size, page, zoom and scroll. The zoom survives the way through double exactly, as it is a
    // multiple of 1/65536.
    SetViewSize(view, before.width, before.height);
    GoToPage(view, before.pageNum);
    SetZoom(view, ToDouble(before.zoom));
    SetScroll(view, before.xOrigin, before.yOrigin);
    return ok;
}

// Shows or hides a layer by name. A layer already in the wanted state counts as success but causes
// no redrawing and no notification.
bool UI_Docs::SetLayer(AVDoc doc, const std::string& name, bool on, std::string& error) {
    const iUI_Doc* d = iUI_GetState().docs.Find(doc);
    if (!d) {
        error = "no such document";
        return false;
    }
    PDDoc pdDoc = d->pdDoc;
    std::vector<std::string> names = LayerNames(pdDoc);
    std::vector<PDOCG> groups = LayerGroups(pdDoc);
    // With differing counts a position could mean another layer, so the name is treated as not
    // found.
    int index = names.size() == groups.size() ? iUI_PickByName(names, name) : -1;
    if (index < 0) {
        error = "the document has no layer \"" + name + "\"";
        std::string list;
        // The error lists the names there are, which lets the user correct a misspelt one.
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
        error += list.empty() ? " (it has no layers)" : " (its layers: " + list + ")";
        return false;
    }
    PDOCG group = groups[static_cast<size_t>(index)];
    PDOCContext context = HOST_PDModel::PDDocGetOCContext(pdDoc);
    if ((HOST_PDModel::PDOCGGetCurrentState(group, context) != 0) == on) {
        iUI_Record("layer", name, on ? "already shown" : "already hidden");
        return true;
    }
    HOST_PDModel::PDOCGSetCurrentState(group, context, on ? 1 : 0);
    iUI_Record("layer", name, on ? "shown" : "hidden");
    // The views are marked before the plug-ins are told, so one that asks for a drawing in its
    // procedure gets the new state.
    InvalidateViewsOf(pdDoc);
    // A change of one layer by the user, not of the whole document.
    iUI_Broadcast(PDDocOCChangedNSEL, [&](void* proc, void* data) {
        reinterpret_cast<PDDocOCChangedProc>(proc)(pdDoc, 0, data);
    });
    return true;
}

void iUI_RedrawPage(PDPage page) {
    PDDoc pdDoc = HOST_PDModel::PDPageGetDoc(page);
    CosObj pageObj = HOST_PDModel::PDPageGetCosObj(page);
    iUI_GetState().pageViews.ForEach([&](ASUns32, iUI_PageView& v) {
        const iUI_Doc* d = iUI_GetState().docs.Find(v.doc);
        // Pages are compared by their underlying objects, since two handles may stand for one
        // page.
        if (!d || d->pdDoc != pdDoc || !v.page || !HOST_Cos::CosObjEqual(HOST_PDModel::PDPageGetCosObj(v.page), pageObj))
            return;
        v.invalid = true;
        v.invalidRect = AVDevRect{0, 0, v.width, v.height};
    });
}

// Shows a page counted from 0; an unknown view or a number outside the document gives false and
// changes nothing. The notification goes out even when the page was shown already.
bool UI_Docs::GoToPage(AVPageView view, ASInt32 pageNum) {
    iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    if (!v || pageNum < 0 || pageNum >= HOST_PDModel::PDDocGetNumPages(iUI_GetDoc(v->doc).pdDoc)) return false;
    if (ShowsPage(*v, pageNum)) {
        // The page shown already: the view keeps it (the same page handle,
        // so that what was made for it, such as a plug-in's analysis of
        // the page, still holds) and is drawn again.
        v->invalid = true;
        v->invalidRect = AVDevRect{0, 0, v->width, v->height};
    } else {
        ShowPage(*v, pageNum);
    }
    SendPageViewDidChange(view, 0);
    return true;
}

// A zoom of 1 shows one point as one pixel; 1.5 is stored as 98304. The page keeps its scroll
// origin, which is in pixels, so another part of it may come into sight.
void UI_Docs::SetZoom(AVPageView view, double zoom) {
    iUI_PageView& v = iUI_GetPageView(view);
    v.zoom = ToFixed(zoom);
    v.invalid = true;
    v.invalidRect = AVDevRect{0, 0, v.width, v.height};
    SendPageViewDidChange(view, 0);
}

// The origin is the view's offset into the page in device pixels: 100, 50 puts the page's top-left
// corner at -100, -50. No limits are applied.
void UI_Docs::SetScroll(AVPageView view, AVDevCoord xOrigin, AVDevCoord yOrigin) {
    iUI_PageView& v = iUI_GetPageView(view);
    v.xOrigin = xOrigin;
    v.yOrigin = yOrigin;
    v.invalid = true;
    v.invalidRect = AVDevRect{0, 0, v.width, v.height};
    SendPageViewDidChange(view, 0);
}

void UI_Docs::SetViewSize(AVPageView view, AVDevCoord width, AVDevCoord height) {
    iUI_PageView& v = iUI_GetPageView(view);
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    // The bitmap has a fixed size, so a resize needs a new one; MakeSurface also marks the view
    // invalid. The window follows, to keep the same size as the bitmap.
    MakeSurface(v);
    MoveWindow(v.hwnd, 0, 0, v.width, v.height, FALSE);
    SendPageViewDidChange(view, 0);
}

// Applies to documents opened from now on; existing views keep their size.
void UI_Docs::SetDefaultViewSize(AVDevCoord width, AVDevCoord height) {
    iUI_GetState().defaultViewWidth = std::max(width, 1);
    iUI_GetState().defaultViewHeight = std::max(height, 1);
}

bool UI_Docs::GetPageToDevice(AVPageView view, double matrix[6]) {
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    if (!v) return false;
    Matrix(*v, matrix);
    return true;
}

bool UI_Docs::PageToDevice(AVPageView view, double x, double y, double& dx, double& dy) {
    double m[6];
    if (!GetPageToDevice(view, m)) return false;
    Apply(m, x, y, dx, dy);
    return true;
}

// False means either an unknown view or a zoom of zero, where there is no way back; x and y are
// then left as they were.
bool UI_Docs::DeviceToPage(AVPageView view, double dx, double dy, double& x, double& y) {
    double m[6], inv[6];
    if (!GetPageToDevice(view, m) || !Invert(m, inv)) return false;
    Apply(inv, dx, dy, x, y);
    return true;
}

// The leading colons pick the free function above; without them the call would find this method
// and recurse without end.
void UI_Docs::DrawNow(AVPageView view) { ::DrawNow(view); }

// Switching it off draws nothing by itself; what waits is drawn by the next DrawInvalid or another
// call that draws.
void UI_Docs::SetDrawOnlyWhenLooked(bool on) { iUI_GetState().drawOnlyWhenLooked = on; }

// Draws what waits in the views of the open documents, unless drawing is put off until someone
// looks.
void UI_Docs::DrawInvalid() {
    if (iUI_GetState().drawOnlyWhenLooked) return;
    // The handles are collected first, because drawing runs plug-in code that may close documents.
    // Each view is checked again before its turn.
    std::vector<AVPageView> views;
    for (AVDoc doc : iUI_GetState().docOrder)
        if (const iUI_Doc* d = iUI_GetState().docs.Find(doc)) views.push_back(d->pageView);
    for (AVPageView view : views)
        if (iUI_GetState().pageViews.Find(view) && IsInvalid(view)) Draw(view);
}

void UI_Docs::Invalidate(AVPageView view) {
    iUI_PageView& v = iUI_GetPageView(view);
    v.invalid = true;
    v.invalidRect = AVDevRect{0, 0, v.width, v.height};
}

bool UI_Docs::IsInvalid(AVPageView view) {
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    return v && v->invalid;
}

ASInt32 UI_Docs::GetPageNum(AVPageView view) {
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    return v ? v->pageNum : -1;
}

// Counts the runs of Draw that had an area to paint. Calls of the plug-ins' procedures that
// DrawNow makes while drawing is put off are not counted.
int UI_Docs::GetDrawCount(AVPageView view) {
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    return v ? v->drawCount : 0;
}

bool UI_Docs::GetPixel(AVPageView view, int x, int y, DWORD& rgb) {
    // Reading the view is looking at it: what waits is drawn first.
    if (iUI_GetState().drawOnlyWhenLooked && IsInvalid(view)) Draw(view);
    // Looked up after the drawing, which may have ended with the view gone.
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    WIN32_PixelAccess px;
    if (!v || !WIN32_GetBitmapPixels(v->surface, px) || x < 0 || y < 0 || x >= px.width || y >= px.height) return false;
    const BYTE* p = px.Row(y) + static_cast<std::ptrdiff_t>(x) * 4;
    // The result is 0xRRGGBB: the stored bytes 0x00, 0x80, 0xFF (blue, green, red) give 0xFF8000.
    // A COLORREF has red and blue the other way round.
    rgb = (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[0];
    return true;
}

// Sets what AVPageViewGetMousePosition reports. The point is not limited to the view, and no
// plug-in is notified.
void UI_Docs::SetMousePosition(AVPageView view, AVDevCoord x, AVDevCoord y) {
    iUI_PageView& v = iUI_GetPageView(view);
    v.mouseX = x;
    v.mouseY = y;
}

// The number of ports not yet released; zero after a plug-in's work shows that its acquisitions
// and releases balance.
int UI_Docs::GetMachinePortsAcquired(AVPageView view) {
    const iUI_PageView* v = iUI_GetState().pageViews.Find(view);
    return v ? v->portsAcquired : 0;
}
