/*
 * Measures and pads text, formats rectangles, tests points against rectangle edges and asks the
 * user for a colour. Padding rests on the measuring function, which selects the GUI font into the
 * caller's device context only while it measures. Both edge tests share one helper and differ in
 * tolerance and in an outer bounds check. The rectangle text and the colour dialog's custom
 * colours live in static storage between calls.
 */
#include "XCHG/XCHG_Drawing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"

namespace {

// Must run right after the failing call, because another system call may replace the last error.
std::string LastErrorText() {
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             text, static_cast<DWORD>(sizeof text), nullptr);
    std::string result = n ? std::string(text, n) : std::string();
    // The system's text ends with a line end; the trace line does not.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

// Whether a is within tolerance of b.
bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace

XCHG_TextSize XCHG_GetTextSize(const std::string& text, HDC dc) {
    XCHG_TextSize result;
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{0, 0};
    TEXTMETRICA metrics{};
    if (!GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
        // The message is built before the old font is put back, as SelectObject could change the
        // last error.
        std::string message = "Error ::GetTextExtentPoint32() " + LastErrorText();
        if (previous) SelectObject(dc, previous);
        GLIB_Trace(GLIB_TRACE_ERROR, message.c_str(), __FILE__, __LINE__);
        return result;
    }
    if (!GetTextMetricsA(dc, &metrics)) {
        std::string message = "Error ::GetTextMetrics() " + LastErrorText();
        if (previous) SelectObject(dc, previous);
        GLIB_Trace(GLIB_TRACE_ERROR, message.c_str(), __FILE__, __LINE__);
        return result;
    }
    if (previous) SelectObject(dc, previous);
    result.width = static_cast<double>(extent.cx + metrics.tmOverhang);
    result.height = static_cast<double>(metrics.tmHeight + metrics.tmExternalLeading);
    return result;
}

std::string XCHG_PadText(const std::string& text, ASUns16 targetWidth, HWND window, char pad, int mode) {
    HDC dc = GetDC(window);
    // Releases the device context on every return below, including the early ones.
    struct Release {
        HWND window;
        HDC dc;
        ~Release() {
            if (dc) ReleaseDC(window, dc);
        }
    } release{window, dc};
    double width = XCHG_GetTextSize(text, dc).width;
    double missing = static_cast<double>(targetWidth) - width;
    // This also covers text wider than the target. With less than 2 pixels missing, half of the
    // gap would truncate to 0 and no character could be added.
    if (missing < 2.0) return text;
    double padWidth = XCHG_GetTextSize(std::string(1, pad), dc).width;
    if (padWidth <= 0.0) return text;
    // For a target of 100, a text of 40 and a pad character of 7, half of the gap is 30 and n is
    // 4: 8 characters on one side, or 4 on each, add about 56 pixels.
    auto half = static_cast<long>(missing / 2.0);
    auto n = static_cast<size_t>(static_cast<long>(static_cast<double>(half) / padWidth));
    switch (mode) {
        case 0: return text + std::string(2 * n, pad);
        case 1: return std::string(2 * n, pad) + text;
        case 2: return std::string(n, pad) + text + std::string(n, pad);
        default: GLIB_FATAL("Unexpected padding mode " << mode);
    }
}

const char* XCHG_RectToText(const AVDevRect& rect, char* buffer, int size) {
    // The next call overwrites this text, so a caller that needs it longer passes a buffer or
    // copies the result.
    static char text[64];
    std::snprintf(text, sizeof text, "(%d, %d)-(%d, %d)", rect.left, rect.top, rect.right, rect.bottom);
    if (buffer && size > 0) {
        size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return text;
}

namespace {

// Which edges of the rectangle the point lies on within the tolerance (1 top,
// 2 left, 4 bottom, 8 right), or 15 when it lies inside, clear of them all.
unsigned char EdgeFlags(int x, int y, const AVDevRect& rect, int tolerance) {
    unsigned char flags = 0;
    bool insideX = false, insideY = false;
    // Left is tested before right, and top before bottom, so opposite edges are never reported
    // together and 15 can only mean inside. For (0, 0)-(100, 50) with tolerance 3, the point (2,
    // 1) gives 2 + 1 = 3 and (50, 25) gives 15.
    if (Near(x, rect.left, tolerance))
        flags |= 2;
    else if (x > rect.left + tolerance && x < rect.right - tolerance)
        insideX = true;
    else if (Near(x, rect.right, tolerance))
        flags |= 8;
    if (Near(y, rect.top, tolerance))
        flags |= 1;
    else if (y > rect.top + tolerance && y < rect.bottom - tolerance)
        insideY = true;
    else if (Near(y, rect.bottom, tolerance))
        flags |= 4;
    if (insideX && insideY) return 15;
    return flags;
}

}  // namespace

unsigned char XCHG_HitTestRectEdges(int x, int y, const AVDevRect& rect) { return EdgeFlags(x, y, rect, 3); }

unsigned char XCHG_HitTestRectEdgesStrict(int x, int y, const AVDevRect& rect) {
    constexpr int tolerance = 1;
    // EdgeFlags judges each axis alone: a point far above the rectangle but in line with its left
    // edge would get flag 2. This check makes it 0.
    if (x < rect.left - tolerance || x > rect.right + tolerance || y < rect.top - tolerance ||
        y > rect.bottom + tolerance)
        return 0;
    return EdgeFlags(x, y, rect, tolerance);
}

bool XCHG_PointsNear(int x1, int y1, int x2, int y2) { return Near(x1, x2, 3) && Near(y1, y2, 3); }

bool XCHG_ChooseColor(ASUns16 red, ASUns16 green, ASUns16 blue, HWND owner, ASUns16& outRed, ASUns16& outGreen,
                      ASUns16& outBlue) {
    static COLORREF customColors[16] = {};
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner;
    // Only the high bytes survive the round trip: 0xFFFF goes in as 0xFF and comes back as 0xFF00,
    // even when the user confirms an unchanged colour.
    choose.rgbResult = RGB(static_cast<BYTE>(red >> 8), static_cast<BYTE>(green >> 8), static_cast<BYTE>(blue >> 8));
    choose.lpCustColors = customColors;
    choose.Flags = CC_FULLOPEN | CC_RGBINIT;
    outRed = red;
    outGreen = green;
    outBlue = blue;
    if (!ChooseColorA(&choose)) return false;
    outRed = static_cast<ASUns16>(GetRValue(choose.rgbResult) << 8);
    outGreen = static_cast<ASUns16>(GetGValue(choose.rgbResult) << 8);
    outBlue = static_cast<ASUns16>(GetBValue(choose.rgbResult) << 8);
    return true;
}
