/*
 * Gives dialogs their strings, message boxes, units, key state, rectangle conversions and dashed
 * drawing. Texts come through ADMC_LoadString, and the alert and question functions end in
 * ShowBox, which locks the modeless dialogs and puts the host in its modal state while the box is
 * up. The drawing functions build on one another: hatching and dashed rectangles are made of
 * ADMC_DrawDashedLine calls. The chosen unit is the only state kept here.
 */
#include "ADMC/ADMC_Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ADMC/ADMC_WinLockDialogs.h"
#include "GLIB/GLIB_Trace.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_System.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_WaitCursor.h"

namespace {

int g_units = -1;

// These are MessageBox style bits: the high digit picks the icon and the low digit the buttons.
// With no low digit the box has just an OK button.
constexpr UINT kInformation = 0x40;
constexpr UINT kError = 0x10;
constexpr UINT kQuestionYesNoCancel = 0x20 | 0x3;
constexpr UINT kWarningYesNo = 0x30 | 0x4;

// The lock and the host's modal state around a box, undone also when the
// box ends by an exception.
struct ModalBox {
    // Becomes true only after the host's modal state has begun, so a failure before that point
    // releases the lock without ending a state that was never entered.
    bool modal = false;
    ModalBox() { ADMC_WinLockDialogs::Instance().Lock(true); }
    ~ModalBox() {
        if (modal) {
            // A destructor must not let an exception out, least of all while another one is
            // unwinding the stack; catching it here also makes sure the unlock below still runs.
            try {
                XCHG_AVAppEndModal();
            } catch (...) {
                // The box is gone; the host's modal state ends with it.
            }
        }
        ADMC_WinLockDialogs::Instance().Lock(false);
    }
};

int ShowBox(const std::string& text, UINT style) {
    ModalBox box;
    HWND parent = 0;
    // With no active document the parent stays null and the box has no owner window.
    if (AVDoc doc = XCHG_AVAppGetActiveDoc()) parent = XCHG_AVWindowGetPlatformThing(XCHG_AVDocGetAVWindow(doc));
    XCHG_AVAppBeginModal(0);
    box.modal = true;
    return MessageBoxA(parent, text.c_str(), "pdfhost", style);
}

int ShowBoxWithCursor(const std::string& text, UINT style) {
    // Lives until the box has been answered, so its effect on the cursor spans the whole wait.
    XCHG_WaitCursor cursor(false);
    return ShowBox(text, style);
}

ASInt32 Truncate(double value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -2147483648.0, 2147483647.0);
    return static_cast<ASInt32>(value);
}

}  // namespace

std::string ADMC_LoadString(int id) {
    // Must exist before the lookup, since it makes the dialog manager read from the plug-in's own
    // resource module.
    ADMC_AutoResourceContextGuard guard;
    char buffer[512];
    buffer[0] = '\0';
    // A missing basic suite is treated as a missing resource, so callers get empty text and a
    // trace instead of a null call.
    ADMErr error = sADMBasic ? sADMBasic->GetIndexString(sADMPluginRef, id, 0, buffer, static_cast<ASInt32>(sizeof buffer))
                             : kADMResourceNotFoundErr;
    if (error != kADMNoErr) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot load resource string id [" << id << "] due to ADM error [" << error << "]");
        return std::string();
    }
    // Guarantees an end to the text even if it filled the buffer; at most 511 characters come
    // back.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string iADMC_FormatString(int id, const std::vector<XCHG_FormatArg>& args, std::size_t size) {
    std::string format = ADMC_LoadString(id);
    if (format.empty()) return std::string();
    return XCHG_FormatText(format.c_str(), args, size);
}

void ADMC_AlertNote(const std::string& text) { ShowBoxWithCursor(text, kInformation); }
void ADMC_AlertNoteId(int id) { ShowBoxWithCursor(ADMC_LoadString(id), kInformation); }
void ADMC_AlertError(const std::string& text) { ShowBoxWithCursor(text, kError); }
void ADMC_AlertErrorId(int id) { ShowBoxWithCursor(ADMC_LoadString(id), kError); }

void ADMC_AlertErrorFormat(int id, const char* text) {
    std::string format = ADMC_LoadString(id);
    ADMC_AlertError(XCHG_FormatText(format.c_str(), {XCHG_FormatArg(text)}, 256));
}

void ADMC_AlertException(const GLIB_Exception& e) {
    // The exception's code doubles as the string id. When no text can be loaded for it, string
    // 19000 serves as the general format, and either one is filled with the developer message.
    std::string format = ADMC_LoadString(e.GetCode());
    if (format.empty()) format = ADMC_LoadString(19000);
    ADMC_AlertError(XCHG_FormatText(format.c_str(), {XCHG_FormatArg(e.GetDeveloperMessageNarrow())}, 512));
}

int ADMC_AskYesNoCancel(int id) {
    int answer = ShowBoxWithCursor(ADMC_LoadString(id), kQuestionYesNoCancel);
    if (answer == IDYES) return 1;
    if (answer == IDNO) return 0;
    // Covers Cancel, closing the box and a failed MessageBoxA. As 2 is non-zero, callers must
    // compare with 1 and not test the result as a boolean.
    return 2;
}

// Calls ShowBox directly, without the wait cursor object that the other questions use.
bool ADMC_AskYesNo(const std::string& text) { return ShowBox(text, kWarningYesNo) == IDYES; }
bool ADMC_AskYesNoId(int id) { return iADMC_AskYesNoText(ADMC_LoadString(id)); }
bool iADMC_AskYesNoText(const std::string& text) { return ShowBoxWithCursor(text, kWarningYesNo) == IDYES; }

void ADMC_SetUnits(int units) {
    ADMUnits adm = kADMPointUnits;
    switch (units) {
        case 0: adm = kADMPointUnits; break;
        case 1: adm = kADMInchUnits; break;
        case 2: adm = kADMMillimeterUnits; break;
        default:
            GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected units value: " << units);
            // An unknown value is stored as points too, so after any call ADMC_GetUnits returns 0,
            // 1 or 2 and agrees with what the dialog manager was given.
            units = 0;
            break;
    }
    g_units = units;
    if (sADMBasic) sADMBasic->SetAppUnits(ADMC_AppUnitsId, adm);
}

int ADMC_GetUnits() { return g_units; }
// Clears only the stored number; the dialog manager keeps the unit it was last given.
void ADMC_ResetUnits() { g_units = -1; }

ASUns32 ADMC_GetModifierKeys() {
    ASUns32 keys = 0;
    // The high bit means the key is down now; the other bits are masked off as they don't tell
    // that. Shift and Control together give 0x60.
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) keys |= 0x20;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) keys |= 0x40;
    if (GetAsyncKeyState(VK_MENU) & 0x8000) keys |= 0x80;
    if (GetAsyncKeyState(VK_SPACE) & 0x8000) keys |= 0x200;
    return keys;
}

// One second is about 62 of these ticks. The value restarts at 0 when the 32-bit millisecond count
// wraps, after some 49.7 days.
ASUns32 ADMC_GetTicks() { return GetTickCount() / 16; }

void ADMC_MoveItem(ADMItemRef item, ASInt32 x, ASInt32 y) {
    ADMRect bounds{0, 0, 0, 0};
    sADMItem->GetBoundsRect(item, &bounds);
    // Width and height are kept: bounds {10, 20, 110, 40} moved to (5, 5) become {5, 5, 105, 25}.
    ADMRect moved{x, y, x + (bounds.right - bounds.left), y + (bounds.bottom - bounds.top)};
    sADMItem->SetBoundsRect(item, &moved);
}

void ADMC_CopyRect(ADMRect& destination, const ADMRect& source) { destination = source; }

void ADMC_RectFromReal(ADMRect& destination, const ADMC_RealRect& source) {
    destination.left = Truncate(source.left);
    destination.top = Truncate(source.top);
    destination.right = Truncate(source.right);
    destination.bottom = Truncate(source.bottom);
}

ASUns32 ADMC_RGBFromColor(const ADMRGBColor& color) {
    // Red lands in the high byte, the reverse of a Windows COLORREF. Channels 0xFFFF, 0x8080 and 0
    // give 0xFF8000.
    return (static_cast<ASUns32>(color.red >> 8) << 16) | (static_cast<ASUns32>(color.green >> 8) << 8) |
           static_cast<ASUns32>(color.blue >> 8);
}

void ADMC_DrawDashedLine(ADMDrawerRef drawer, ASInt32 x1, ASInt32 y1, ASInt32 x2, ASInt32 y2, const ADMRGBColor& colorA,
                         const ADMRGBColor& colorB, ASUns16 dashLength, bool singleColor) {
    // A dash length of 0 counts as 1; otherwise the loop below would never advance.
    const long long step = dashLength ? dashLength : 1;
    // Widened first, because the difference of two 32-bit coordinates may not fit in 32 bits.
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    // Dashes are measured along the longer axis, which leaves no gaps on steep lines and makes
    // slanted dashes longer than dashLength. It also keeps dy from being 0 when it is the divisor.
    const bool alongY = std::llabs(dx) < std::llabs(dy);
    const long long from = alongY ? y1 : x1, to = alongY ? y2 : x2;
    const long long direction = to >= from ? 1 : -1;
    const long long length = std::llabs(to - from);
    // The point of the line at a major coordinate; the other coordinate truncated toward zero.
    auto pointAt = [&](long long major) {
        ADMPoint p{0, 0};
        if (alongY) {
            p.v = static_cast<ASInt32>(major);
            p.h = Truncate(x1 + static_cast<double>(major - y1) * static_cast<double>(dx) / static_cast<double>(dy));
        } else {
            p.h = static_cast<ASInt32>(major);
            p.v = dx == 0 ? y1
                          : Truncate(y1 + static_cast<double>(major - x1) * static_cast<double>(dy) / static_cast<double>(dx));
        }
        return p;
    };
    if (singleColor) sADMDrawer->SetRGBColor(drawer, &colorA);
    // Even segments are dashes and odd ones gaps. In single-colour mode the gaps are left
    // unpainted, so the background shows; otherwise they are drawn in colorB.
    auto segment = [&](long long index, const ADMPoint& a, const ADMPoint& b) {
        bool dash = index % 2 == 0;
        if (singleColor) {
            if (dash) sADMDrawer->DrawLine(drawer, &a, &b);
            return;
        }
        sADMDrawer->SetRGBColor(drawer, dash ? &colorA : &colorB);
        sADMDrawer->DrawLine(drawer, &a, &b);
    };
    long long index = 0;
    long long walked = 0;
    ADMPoint current{x1, y1};
    // From (0, 0) to (10, 5) with dash length 4, the loop draws to (4, 2) and (8, 4), and the
    // remaining 2 units become a short last segment ending exactly at (10, 5). A line of length 0
    // draws nothing.
    while (walked + step <= length) {
        walked += step;
        ADMPoint next = pointAt(from + direction * walked);
        segment(index++, current, next);
        current = next;
    }
    if (walked < length) segment(index, current, ADMPoint{x2, y2});
}

void ADMC_DrawDashedRect(ADMDrawerRef drawer, ASInt32 left, ASInt32 top, ASInt32 right, ASInt32 bottom,
                         const ADMRGBColor& colorA, const ADMRGBColor& colorB, ASUns16 dashLength, bool singleColor) {
    // The sides run round the rectangle, each beginning where the last one ended, but the dash
    // pattern starts afresh with colorA at each corner.
    ADMC_DrawDashedLine(drawer, left, top, right, top, colorA, colorB, dashLength, singleColor);
    ADMC_DrawDashedLine(drawer, right, top, right, bottom, colorA, colorB, dashLength, singleColor);
    ADMC_DrawDashedLine(drawer, right, bottom, left, bottom, colorA, colorB, dashLength, singleColor);
    ADMC_DrawDashedLine(drawer, left, bottom, left, top, colorA, colorB, dashLength, singleColor);
}

void ADMC_DrawHatching(ADMDrawerRef drawer, ASInt32 left, ASInt32 top, ASInt32 right, ASInt32 bottom,
                       const ADMRGBColor& colorA, const ADMRGBColor& colorB, ASUns16 dashLength, ASInt32 lines,
                       bool singleColor) {
    // Keeps the divisor lines + 1 above zero.
    if (lines + 1 <= 0) return;
    const ASInt32 w = right - left;
    // The diagonals start down the left edge and go on along the bottom, so the walk covers two
    // sides; hence the factor 2.
    const ASInt32 sy = 2 * (bottom - top) / (lines + 1);
    const ASInt32 sx = 2 * w / (lines + 1);
    // Without a step the walk would not end: nothing to hatch.
    if (sx <= 0 || sy <= 0) return;
    ASInt32 y = top + sy, x = left + sx;
    while (y < bottom - top) {
        ADMC_DrawDashedLine(drawer, left, y, x, top, colorA, colorB, dashLength, singleColor);
        y += sy;
        x += sx;
    }
    // Carries the walk round the corner: start points now move along the bottom edge and end
    // points down the right edge. For {2, 2, 14, 14} and 3 lines the step is 6: the first loop
    // draws (2, 8) to (8, 2), and this one (2, 14) to (14, 2) and (8, 14) to (14, 8).
    ASInt32 x2 = x + top - right, x1 = left + y - bottom;
    while (x1 < w) {
        ADMC_DrawDashedLine(drawer, x1, bottom, right, x2, colorA, colorB, dashLength, singleColor);
        x2 += sy;
        x1 += sx;
    }
}
