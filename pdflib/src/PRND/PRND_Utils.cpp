/*
 * Renders host pages and Cos objects into images, copies images to the clipboard, and does the
 * colour arithmetic and recolouring for finished pixels. The render calls share one path:
 * GuardedDraw wraps the work, BeginDraw prepares the image, CheckDrawable insists on a bitmap, and
 * DrawThroughDC makes the host call through a memory device context. A failure on that path is
 * traced, the image is begun again and the exception goes on to the caller. Recolouring is a
 * separate step that turns each row into class indexes and looks them up in a pattern table.
 */
#include "PRND/PRND_Utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_WOStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "PRND/PRND_ImageLock.h"
#include "PRND/PRND_PixelToDrawTypeIndexBase.h"
#include "PRND/iPRND_MemoryDC.h"
#include "WIN32/WIN32_Clipboard.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"

namespace {

// The system's text for a Windows error code, narrow, with the code.
std::string SystemErrorText(DWORD error) {
    wchar_t buffer[512];
    // Inserts are ignored because no arguments are passed for placeholders in the message. The
    // result is the length without the terminator, and 0 means failure, which selects the fallback
    // text.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                             512, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring(L"The error string could not be translated");
    GLIB_WOStringStream os;
    os << text << L" (code: " << error << L")";
    return GLIB_ToNarrow(os.str());
}

// Holds an acquired host page and releases it on every way out. Like every
// host call, these go through the binding's wrappers: a host error leaves
// them as the raiser makes it (unchanged when no raiser is installed).
class PageHolder {
public:
    // If acquiring throws, the holder was never constructed, so its destructor does not run and
    // nothing is released.
    PageHolder(PDDoc doc, ASInt32 index) : m_page(PDFL_PDDocAcquirePage(doc, index)) {}
    ~PageHolder() {
        // The destructor may run while another exception is unwinding; one escaping from here
        // would end the program, so a failed release is only traced.
        try {
            PDFL_PDPageRelease(m_page);
        } catch (...) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to release rendered page");
        }
    }
    // A copy would release the same page a second time.
    PageHolder(const PageHolder&) = delete;
    PageHolder& operator=(const PageHolder&) = delete;
    PDPage Get() const { return m_page; }

private:
    PDPage m_page;
};

void CheckDrawable(const PRND_Image& image) {
    if (!image.GetDC()) GLIB_THROW(PRND_Exception, 1603001, "Image has no bitmap to draw into");
}

// Runs a drawing with the failure handling of page and object rendering.
template <class Draw>
void GuardedDraw(PRND_Image& image, Draw&& draw) {
    try {
        draw();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "GLIB_Exception while rendering page : " << e.GetDeveloperMessageNarrow());
        // Begins the image again, as before the drawing, so that the caller is not left with a
        // partly drawn one.
        image.BeginDraw();
        throw;
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Unknow Exception while rendering page");
        image.BeginDraw();
        throw;
    }
}

// Limits v to 0 ... 1. The negated first test turns NaN into 0.
double ClampUnit(double v) {
    if (!(v > 0.0)) v = 0.0;
    if (!(v < 1.0)) v = 1.0;
    return v;
}

// Divides 0 ... 1 into 256 equal steps: 0.5 gives 128, and 1.0 would give 256 but is held at 255.
// The argument must already be clamped, since a negative or NaN value has no defined conversion to
// unsigned.
std::uint32_t ToByte(double c) {
    double b = std::min(256.0 * c, 255.0);
    return static_cast<std::uint32_t>(b);
}

// Runs one host drawing call into the image through a memory device
// context, then copies the image to the clipboard when asked.
template <class HostDraw>
void DrawThroughDC(const PRND_PDDrawParams& params, PRND_Image& image, bool copyToClipboard, HostDraw&& hostDraw) {
    {
        // The inner block ends the device context before the clipboard copy. GDI allows a bitmap
        // to be selected into only one device context at a time, and CopyToClipboard selects the
        // same bitmap into another.
        iPRND_MemoryDC dc(params, image);
        PDDrawParamsRec record = *dc.GetParams().GetRecord();
        hostDraw(&record);
    }
    // The result is dropped: a clipboard failure does not make the rendering fail.
    if (copyToClipboard) PRND_Utils::CopyToClipboard(image);
}

// Draws the host's page into the image, which is already white.
void DrawPage(PDDoc doc, ASInt32 pageIndex, const PRND_PDDrawParams& params, PRND_Image& image,
              bool copyToClipboard) {
    // Checked before the page is acquired, so an image without a bitmap costs no host call.
    CheckDrawable(image);
    PageHolder page(doc, pageIndex);
    DrawThroughDC(params, image, copyToClipboard,
                  [&](const PDDrawParamsRec* record) { PDFL_PDPageDrawContentsWithParams(page.Get(), record); });
}

}  // namespace

void PRND_Utils::RenderPage(PDDoc doc, ASInt32 pageIndex, const PRND_PDDrawParams& params, PRND_Image& image,
                            bool copyToClipboard) {
    GuardedDraw(image, [&] {
        image.BeginDraw();
        DrawPage(doc, pageIndex, params, image, copyToClipboard);
    });
}

void PRND_Utils::RenderPage(const CPDF_Page& page, const PRND_PDDrawParams& params, PRND_Image& image,
                            bool copyToClipboard) {
    GuardedDraw(image, [&] {
        image.BeginDraw();
        PDDoc doc = 0;
        ASInt32 pageIndex = -1;
        // Finds the host document and page index that DrawPage works with. It runs inside the
        // guard, so a failed lookup is handled like a failed drawing.
        CPDF_PDFL_GetPDPage(page, doc, pageIndex);
        DrawPage(doc, pageIndex, params, image, copyToClipboard);
    });
}

void PRND_Utils::RenderObject(CosObj object, const PRND_PDDrawParams& params, PRND_Image& image,
                              bool copyToClipboard) {
    GuardedDraw(image, [&] {
        image.BeginDraw();
        CheckDrawable(image);
        DrawThroughDC(params, image, copyToClipboard,
                      [&](const PDDrawParamsRec* record) { PDFL_PDDrawCosObjWithParams(object, record); });
    });
}

void PRND_Utils::RenderObject(const GLOB_Object& object, const PRND_PDDrawParams& params, PRND_Image& image,
                              bool copyToClipboard) {
    GuardedDraw(image, [&] {
        image.BeginDraw();
        CheckDrawable(image);
        const CosObj cos = COSF_PDFL_Impl::GetCosObj(object);
        DrawThroughDC(params, image, copyToClipboard,
                      [&](const PDDrawParamsRec* record) { PDFL_PDDrawCosObjWithParams(cos, record); });
    });
}

// Puts a separate bitmap on the clipboard, because the clipboard takes over the handle it is given
// and the image must keep its own. Until SetClipboardData succeeds the copy belongs to this
// function, so each earlier exit deletes it; once the clipboard is open, each exit also closes it.
bool PRND_Utils::CopyToClipboard(const PRND_Image& image) {
    const int width = static_cast<int>(image.GetWidth());
    const int height = static_cast<int>(image.GetHeight());
    HBITMAP copy = CreateBitmap(width, height, 1, image.GetBitsPerPixel(), nullptr);
    if (!copy) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "CreateBitmap error : " << SystemErrorText(GetLastError()));
        return false;
    }
    BOOL blitted = FALSE;
    DWORD blitError = ERROR_SUCCESS;
    {
        HDC from = CreateCompatibleDC(0);
        HDC to = CreateCompatibleDC(0);
        HGDIOBJ oldFrom = from && image.GetDC() ? SelectObject(from, image.GetDC()) : 0;
        HGDIOBJ oldTo = to ? SelectObject(to, copy) : 0;
        if (oldFrom && oldTo) {
            blitted = BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
            // The error code is saved at once, since the cleanup calls below may overwrite it.
            if (!blitted) blitError = GetLastError();
        } else {
            blitError = GetLastError();
        }
        // The old objects go back before the contexts are deleted. The copy must not be selected
        // anywhere when it is deleted or handed to the clipboard.
        if (oldFrom) SelectObject(from, oldFrom);
        if (oldTo) SelectObject(to, oldTo);
        if (from) DeleteDC(from);
        if (to) DeleteDC(to);
    }
    if (!blitted) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "BitBlt error : " << SystemErrorText(blitError));
        DeleteObject(copy);
        return false;
    }
    if (!OpenClipboard(0)) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "OpenClipboard error : " << SystemErrorText(GetLastError()));
        DeleteObject(copy);
        return false;
    }
    if (!EmptyClipboard()) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "EmptyClipboard error : " << SystemErrorText(GetLastError()));
        CloseClipboard();
        DeleteObject(copy);
        return false;
    }
    if (!SetClipboardData(CF_BITMAP, copy)) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "SetClipboardData error : " << SystemErrorText(GetLastError()));
        CloseClipboard();
        DeleteObject(copy);
        return false;
    }
    CloseClipboard();  // the clipboard owns the copy now
    return true;
}

// The coordinate farthest from zero sets the limit, not the width or height. For 0 0 612 792 it is
// 2359224 / 792, about 2978.8; a rectangle of zeros has no limit.
double PRND_Utils::MaxResolution(const GRPH_Rect& rect) {
    double m = std::max({std::fabs(rect.x0), std::fabs(rect.y0), std::fabs(rect.x1), std::fabs(rect.y1)});
    if (m == 0.0) return std::numeric_limits<double>::infinity();
    return 2359224.0 / m;
}

void PRND_Utils::GetScreenSize(int& width, int& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

// Packs three components as 0xAARRGGBB with full alpha: (1, 0.5, 0) becomes 0xFFFF8000.
std::uint32_t PRND_Utils::ColorToPixel(const CPDF_Color& color) {
    std::uint32_t r = ToByte(ClampUnit(color.GetComponent(0)));
    std::uint32_t g = ToByte(ClampUnit(color.GetComponent(1)));
    std::uint32_t b = ToByte(ClampUnit(color.GetComponent(2)));
    return 0xFF000000u + r * 65536u + g * 256u + b;
}

// Keeps hue and saturation and moves the HSV value by one half. Red (1, 0, 0) becomes (0.5, 0, 0),
// black becomes mid gray, and gray 0.5 becomes white.
CPDF_Color PRND_Utils::ContrastColor(const CPDF_Color& color) {
    double r = ClampUnit(color.GetComponent(0));
    double g = ClampUnit(color.GetComponent(1));
    double b = ClampUnit(color.GetComponent(2));
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    double s = 0.0, h = 0.0;
    // Black would divide by zero here, and a gray has no hue; both keep h at 0.
    if (max != 0.0) {
        double delta = max - min;
        s = delta / max;
        if (s != 0.0) {
            // The exact comparisons are reliable because max is a copy of one of the three values.
            if (r == max)
                h = (g - b) / delta;
            else if (g == max)
                h = 2.0 + (b - r) / delta;
            else
                h = 4.0 + (r - g) / delta;
            h *= 60.0;
            // Negative only when red is largest and blue exceeds green: (1, 0, 0.5) gives -30,
            // which becomes 330.
            if (h < 0.0) h += 360.0;
        }
    }
    // Values up to 0.5 move into 0.5 ... 1 and larger ones into 0 ... 0.5, so the result needs no
    // clamping.
    double v = max <= 0.5 ? max + 0.5 : max - 0.5;
    double out[3];
    if (s == 0.0) {
        out[0] = out[1] = out[2] = v;
    } else {
        // Adding 360 to a tiny negative hue can round to exactly 360, which is the same hue as 0.
        // The limit on i below likewise keeps rounding from indexing past the table.
        if (h == 360.0) h = 0.0;
        h /= 60.0;
        int i = static_cast<int>(h);
        if (i > 5) i = 5;
        double f = h - i;
        double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
        // One row for each sixth of the hue circle. For (0, 0.2, 0.4) the hue is 210, so i = 3 and
        // f = 0.5; with s = 1 and v = 0.9 the row {p, q, v} gives about (0, 0.45, 0.9).
        const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        out[0] = table[i][0];
        out[1] = table[i][1];
        out[2] = table[i][2];
    }
    CPDF_Color result(3);
    for (int k = 0; k < 3; ++k) result.SetComponent(k, out[k]);
    return result;
}

// Dividing by 65535 maps the largest 16-bit value to exactly 1.0.
CPDF_Color PRND_Utils::ColorFromRGB16(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    CPDF_Color c(3);
    c.SetComponent(0, red / 65535.0);
    c.SetComponent(1, green / 65535.0);
    c.SetComponent(2, blue / 65535.0);
    return c;
}

// The origins give the pattern position of the image's first pixel, so parts recoloured separately
// line up when each passes its own offset. Source and destination may be the same image.
void PRND_Utils::RecolourPixels(const PRND_Image& source, const PRND_Image& destination,
                                PRND_PixelToDrawTypeIndexBase& classifier,
                                const std::vector<PRND_PixelPattern>& table, int xOrigin, int yOrigin) {
    // Selects a row of kTileRows for each of the 8 pattern rows. The tile is made of 2 x 2 blocks:
    // rows 0 and 1 have primary at columns 0 and 1 and secondary at 4 and 5, rows 4 and 5 have
    // them exchanged, and everything else is background.
    static const int kRowSelector[8] = {1, 1, 0, 0, 2, 2, 0, 0};
    static const int kTileRows[3][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 2, 2, 0, 0}, {2, 2, 0, 0, 1, 1, 0, 0}};

    // Entry 2 is read below as the background colour, whichever classes occur.
    if (table.size() < 3) GLIB_FATAL("Pixel pattern table needs at least 3 entries, found " << table.size());
    if (classifier.GetMaxIndex() >= table.size())
        GLIB_FATAL("Pixel class index " << unsigned(classifier.GetMaxIndex()) << " outside the pattern table of "
                                        << table.size() << " entries");
    if (source.GetBitsPerPixel() != 32 || destination.GetBitsPerPixel() != 32)
        GLIB_FATAL("Recolouring needs 32-bit images");

    PRND_ImageLock destLock(destination);
    std::uint8_t* destBits = destLock.Lock();
    PRND_ImageLock sourceLock(source);
    const std::uint8_t* sourceBits = destBits;
    // When both handles share one image, the destination's lock serves for reading too, and
    // sourceLock stays unlocked.
    if (!source.IsSameImage(destination)) sourceBits = sourceLock.Lock();
    if (!destBits || !sourceBits) return;  // an image without pixels

    // The classifier reads whole source rows; only pixels that both images
    // have are written.
    const std::uint32_t sourceWidth = source.GetWidth();
    const std::uint32_t width = std::min(sourceWidth, destination.GetWidth());
    const std::uint32_t height = std::min(source.GetHeight(), destination.GetHeight());
    const std::size_t sourceStride = source.GetStride();
    const std::size_t destStride = destination.GetStride();
    // Sized by the source width, since the classifier writes an index for each source pixel even
    // where the destination is narrower.
    std::vector<std::uint8_t> classes(sourceWidth, 0);

    const std::uint32_t background = table[2].primary;
    // The remainder of a negative number is negative in C++, hence the second step: -3 gives -3,
    // then 5, then 5.
    const int startColumn = ((xOrigin % 8) + 8) % 8;
    int rowPhase = ((yOrigin % 8) + 8) % 8;

    for (std::uint32_t y = 0; y < height; ++y) {
        const int selector = kRowSelector[rowPhase];
        const std::uint8_t* srcRow = sourceBits + y * sourceStride;
        std::uint32_t* dstRow = reinterpret_cast<std::uint32_t*>(destBits + y * destStride);
        // The whole row is classified before its first pixel is written, which is what makes
        // recolouring in place work.
        classifier.Classify(srcRow, 32, static_cast<int>(sourceWidth), classes.data());
        int columnPhase = startColumn;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t cls = classes[x];
            // GetMaxIndex was checked above, but that is only what the classifier promises; the
            // index actually written is checked before use.
            if (cls >= table.size())
                GLIB_FATAL("Pixel class index " << unsigned(cls) << " outside the pattern table of " << table.size()
                                                << " entries");
            const PRND_PixelPattern& entry = table[cls];
            switch (entry.type) {
                case PRND_PixelPattern::Solid: dstRow[x] = entry.primary; break;
                case PRND_PixelPattern::Pattern: {
                    // At row phase 4 and column phase 1 the selector is 2 and the tile holds 2, so
                    // the pixel takes the secondary colour.
                    const int v = selector == 0 ? 0 : kTileRows[selector][columnPhase];
                    dstRow[x] = v == 0 ? background : v == 1 ? entry.primary : entry.secondary;
                    break;
                }
                // Uses the primary of entry 2, not that of the pixel's own entry.
                case PRND_PixelPattern::Background: dstRow[x] = background; break;
                default: GLIB_FATAL("Unexpected Pixel Pattern Type" << entry.type);
            }
            columnPhase = (columnPhase + 1) & 7;
        }
        rowPhase = (rowPhase + 1) & 7;
    }
}
