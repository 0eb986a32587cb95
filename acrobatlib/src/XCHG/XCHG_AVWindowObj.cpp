/*
 * Ties a host window to its Windows window and drives one set of virtual operations from two
 * sources: the host's callbacks, which come in through Procs, and window messages, which come in
 * through Dispatch. Create and CreateFromPlatformWindow both make the callbacks, then the host
 * window, and end in Live, which links the object to both windows. Destroy undoes this and may be
 * entered again from the closing events it sets off, so handles are cleared before they are given
 * up. m_frameBeforeResizing carries the old frame from a proposed change to its completion, where
 * the two sizes tell a move from a resize.
 */
#include "XCHG/XCHG_AVWindowObj.h"

#include <cstring>

#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Paths.h"

namespace {

const char kClass[] = "XCHG_AVWindowObj";

AVDevRect FromRECT(const RECT& r) { return AVDevRect{r.left, r.top, r.right, r.bottom}; }

// Runs work on the object behind a host window; with a null window or null owner data the callback
// does nothing.
template <class Work>
void WithObject(AVWindow window, Work work) {
    if (XCHG_AVWindowObj* o = XCHG_AVWindowObj::FromAVWindow(window)) work(*o);
}

// Static procedures, because the host cannot call member functions. Those that answer a value look
// up the object themselves, since WithObject returns nothing.
struct Procs {
    static void MouseDown(AVWindow w, AVDevCoord x, AVDevCoord y, void* event) {
        XCHG_Guard(kClass, "PrivateMouseDown", [&] {
            WithObject(w, [&](XCHG_AVWindowObj& o) { o.MouseDown(x, y, static_cast<const AVPlatformEvent*>(event)); });
        });
    }
    static ASBool WillClose(AVWindow w, ASBool quitting) {
        return XCHG_Guard(kClass, "WillClose", [&]() -> ASBool {
            XCHG_AVWindowObj* o = XCHG_AVWindowObj::FromAVWindow(w);
            // Without an object nobody can object to the closing, so it is allowed.
            return o ? o->WillClose(quitting) : 1;
        });
    }
    static void DidClose(AVWindow w) {
        // Enters ClosingSteps, not DidClose alone, so that the object also gives up its host
        // handle and its callbacks.
        XCHG_Guard(kClass, "PrivateDidClose", [&] { WithObject(w, [](XCHG_AVWindowObj& o) { o.ClosingSteps(); }); });
    }
    static void DidActivate(AVWindow w) {
        XCHG_Guard(kClass, "DidActivate", [&] { WithObject(w, [](XCHG_AVWindowObj& o) { o.DidActivate(); }); });
    }
    static void DidBecomeKey(AVWindow w) {
        XCHG_Guard(kClass, "DidBecomeKey", [&] { WithObject(w, [](XCHG_AVWindowObj& o) { o.DidBecomeKey(); }); });
    }
    static void KeyDown(AVWindow w, ASUns16 key, void* event) {
        XCHG_Guard(kClass, "PrivateKeyDown", [&] {
            WithObject(w, [&](XCHG_AVWindowObj& o) { o.KeyDown(key, static_cast<const AVPlatformEvent*>(event)); });
        });
    }
    static void WillResignKey(AVWindow w) {
        XCHG_Guard(kClass, "WillResignKey", [&] { WithObject(w, [](XCHG_AVWindowObj& o) { o.WillResignKey(); }); });
    }
    static void WillDeactivate(AVWindow w) {
        XCHG_Guard(kClass, "WillDeactivate", [&] { WithObject(w, [](XCHG_AVWindowObj& o) { o.WillDeactivate(); }); });
    }
    static void Draw(AVWindow w, const AVDevRect* update) {
        XCHG_Guard(kClass, "PrivateDraw", [&] {
            WithObject(w, [&](XCHG_AVWindowObj& o) { o.Draw(update ? *update : AVDevRect{}); });
        });
    }
    static ASBool WillBeResized(AVWindow w, AVDevRect* frame) {
        return XCHG_Guard(kClass, "PrivateWillBeResized", [&]() -> ASBool {
            XCHG_AVWindowObj* o = XCHG_AVWindowObj::FromAVWindow(w);
            if (!o || !frame) return 1;
            // The operations work on a copy, so the host's frame stays as it was if one of them
            // throws. The result is written back whatever the answer is.
            AVDevRect proposed = *frame;
            o->ResizeSteps(proposed);
            ASBool answer = o->WillBeResized(proposed);
            *frame = proposed;
            return answer;
        });
    }
    static void PerformEditOp(AVWindow w, ASAtom operation) {
        XCHG_Guard(kClass, "PerformEditOp",
                   [&] { WithObject(w, [&](XCHG_AVWindowObj& o) { o.PerformEditOp(operation); }); });
    }
    static ASBool CanPerformEditOp(AVWindow w, ASAtom operation) {
        return XCHG_Guard(kClass, "CanPerformEditOp", [&]() -> ASBool {
            XCHG_AVWindowObj* o = XCHG_AVWindowObj::FromAVWindow(w);
            return o ? o->CanPerformEditOp(operation) : 0;
        });
    }
    static void AdjustCursor(AVWindow w, AVDevCoord x, AVDevCoord y) {
        XCHG_Guard(kClass, "AdjustCursor", [&] { WithObject(w, [&](XCHG_AVWindowObj& o) { o.AdjustCursor(x, y); }); });
    }
    static void DidResize(AVWindow w, const AVDevRect* frame) {
        XCHG_Guard(kClass, "PrivateDidResize", [&] {
            WithObject(w, [&](XCHG_AVWindowObj& o) { o.MovedOrResizedSteps(frame ? *frame : AVDevRect{}); });
        });
    }
    static void DestroyPlatformThing(AVWindow w, HWND platform) {
        XCHG_Guard(kClass, "DestroyPlatformThing",
                   [&] { WithObject(w, [&](XCHG_AVWindowObj& o) { o.DestroyPlatformThing(platform); }); });
    }
};

}  // namespace

XCHG_AVWindowObj::XCHG_AVWindowObj() : m_window(0), m_handler{}, m_frameBeforeResizing{}, m_platformWindow(0) {
    m_handler.size = sizeof(AVWindowHandlerRec);
}

XCHG_AVWindowObj::~XCHG_AVWindowObj() {
    try {
        // A virtual call made during destruction stays in this class, so the WillDestroy run here
        // is the empty one. A derived class that needs its own must call Destroy in its own
        // destructor.
        Destroy();
    } catch (...) {
        // A destructor does not throw; the host drops what refers to a gone window.
    }
}

HMODULE XCHG_AVWindowObj::GetResourceModule() { return XCHG_GetLocaleModule().GetResourceModule(); }

LRESULT XCHG_AVWindowObj::Show() {
    if (!XCHG_AVWindowIsVisible(m_window)) WillShow();
    XCHG_AVWindowShow(m_window);
    return 0;
}

void XCHG_AVWindowObj::DidCreate() {}
void XCHG_AVWindowObj::WillDestroy() {}
void XCHG_AVWindowObj::MouseDown(AVDevCoord, AVDevCoord, const AVPlatformEvent*) {}
ASBool XCHG_AVWindowObj::WillClose(ASBool) { return 1; }
void XCHG_AVWindowObj::DidActivate() {}
void XCHG_AVWindowObj::DidBecomeKey() {}
void XCHG_AVWindowObj::DidClose() {}
void XCHG_AVWindowObj::DidMove(const AVDevRect&) {}
void XCHG_AVWindowObj::Unused12() {}
void XCHG_AVWindowObj::KeyDown(ASUns16, const AVPlatformEvent*) {}
void XCHG_AVWindowObj::WillResignKey() {}
void XCHG_AVWindowObj::WillShow() {}
void XCHG_AVWindowObj::WillDeactivate() {}
void XCHG_AVWindowObj::Draw(const AVDevRect&) {}
ASBool XCHG_AVWindowObj::WillBeResized(AVDevRect&) { return 1; }
void XCHG_AVWindowObj::PerformEditOp(ASAtom) {}
ASBool XCHG_AVWindowObj::CanPerformEditOp(ASAtom) { return 0; }
void XCHG_AVWindowObj::AdjustCursor(AVDevCoord, AVDevCoord) { XCHG_AVSysSetCursor(XCHG_AVSysGetStandardCursor(0)); }
void XCHG_AVWindowObj::DidResize(const AVDevRect&) {}

void XCHG_AVWindowObj::DestroyPlatformThing(HWND platformWindow) {
    // Only the window this object holds is destroyed; a foreign handle, a null one or a repeated
    // request is ignored.
    if (platformWindow != m_platformWindow || !platformWindow) return;
    HWND window = m_platformWindow;
    // Cleared first because DestroyWindow sends WM_DESTROY before it returns, and a nested request
    // must then find no window.
    m_platformWindow = 0;
    DestroyWindow(window);
}

void XCHG_AVWindowObj::MakeCallbacks() {
    ASExtension extension = XCHG_GetExtensionID();
    // The cast to void* removes the signature, so the compiler cannot tell whether a procedure
    // fits its slot; the pairs below have to be matched by hand.
    auto make = [&](auto proc) { return PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(proc)); };
    // Overwrites the slots without destroying what they held, so both creators call Destroy first.
    // A slot left unset stays 0, which DestroyCallbacks skips.
    m_handler = AVWindowHandlerRec{};
    m_handler.size = sizeof(AVWindowHandlerRec);
    m_handler.mouseDown = make(&Procs::MouseDown);
    m_handler.willClose = make(&Procs::WillClose);
    m_handler.didClose = make(&Procs::DidClose);
    m_handler.didActivate = make(&Procs::DidActivate);
    m_handler.didBecomeKey = make(&Procs::DidBecomeKey);
    m_handler.keyDown = make(&Procs::KeyDown);
    m_handler.willResignKey = make(&Procs::WillResignKey);
    m_handler.willDeactivate = make(&Procs::WillDeactivate);
    m_handler.draw = make(&Procs::Draw);
    m_handler.willBeResized = make(&Procs::WillBeResized);
    m_handler.performEditOp = make(&Procs::PerformEditOp);
    m_handler.canPerformEditOp = make(&Procs::CanPerformEditOp);
    m_handler.adjustCursor = make(&Procs::AdjustCursor);
    m_handler.didResize = make(&Procs::DidResize);
    m_handler.destroyPlatformThing = make(&Procs::DestroyPlatformThing);
}

void XCHG_AVWindowObj::DestroyCallbacks() {
    // Each slot filled in MakeCallbacks must be listed here too, or its callback outlives the
    // window.
    for (ASCallback* c : {&m_handler.mouseDown, &m_handler.willClose, &m_handler.didClose, &m_handler.didActivate,
                          &m_handler.didBecomeKey, &m_handler.keyDown, &m_handler.willResignKey,
                          &m_handler.willDeactivate, &m_handler.draw, &m_handler.willBeResized,
                          &m_handler.performEditOp, &m_handler.canPerformEditOp, &m_handler.adjustCursor,
                          &m_handler.didResize, &m_handler.destroyPlatformThing}) {
        if (!*c) continue;
        // The slot is emptied before the callback goes, so a second run does not destroy it again.
        ASCallback callback = *c;
        *c = 0;
        PDFL_ASCallbackDestroy(callback);
    }
}

// The shared end of both creators. The owner data is set early because the callbacks find the
// object through it; DidCreate comes last, so an override finds both handles set and the subclass
// attached.
void XCHG_AVWindowObj::Live(AVWindow window, HWND platformWindow) {
    m_window = window;
    XCHG_AVWindowSetOwnerData(window, this);
    m_platformWindow = platformWindow;
    // The timer's messages go on to the window's previous procedure.
    SetTimer(m_platformWindow, XCHG_WindowTimerId, 100, nullptr);
    Attach(m_platformWindow, 0);
    DidCreate();
}

void XCHG_AVWindowObj::Create(ASInt32 layer, AVFlagBits32 flags) {
    // An object can be created anew: the earlier window and callbacks go first. WillDestroy
    // therefore runs even on the first creation, when there is no window yet.
    Destroy();
    MakeCallbacks();
    AVWindow window = XCHG_AVWindowNew(layer, flags, &m_handler, XCHG_GetExtensionID());
    Live(window, XCHG_AVWindowGetPlatformThing(window));
}

// Like Create, but the host window is built around an existing Windows window; XCHG_DialogProc
// brings its dialogs in this way.
void XCHG_AVWindowObj::CreateFromPlatformWindow(HWND platformWindow, ASInt32 layer, AVFlagBits32 flags) {
    Destroy();
    MakeCallbacks();
    AVWindow window =
        XCHG_AVWindowNewFromPlatformThing(layer, flags, &m_handler, XCHG_GetExtensionID(), platformWindow);
    Live(window, platformWindow);
}

// Works with or without a host window. The callbacks go last, since the host may still call them
// while it destroys the window.
void XCHG_AVWindowObj::Destroy() {
    WillDestroy();
    if (m_window) {
        AVWindow window = m_window;
        // If the destruction leads back here through didClose or WM_DESTROY, the nested Destroy
        // finds no window and does not destroy it twice.
        m_window = 0;
        XCHG_AVWindowDestroy(window);
    }
    DestroyCallbacks();
}

XCHG_AVWindowObj* XCHG_AVWindowObj::FromAVWindow(AVWindow window) {
    // The cast is right only because Live stores a pointer of exactly this type; a pointer to
    // another base stored as owner data would break it.
    return window ? static_cast<XCHG_AVWindowObj*>(XCHG_AVWindowGetOwnerData(window)) : nullptr;
}

AVDevRect XCHG_AVWindowObj::GetFrame() const {
    RECT r{};
    // Screen coordinates with borders and title included. If the call fails, the frame stays all
    // zero.
    GetWindowRect(m_platformWindow, &r);
    return FromRECT(r);
}

void XCHG_AVWindowObj::GetPosition(AVDevCoord& x, AVDevCoord& y) const {
    AVDevRect f = GetFrame();
    x = f.left;
    y = f.top;
}

void XCHG_AVWindowObj::GetInteriorSize(AVDevCoord& width, AVDevCoord& height) const {
    AVDevRect r{};
    XCHG_AVWindowGetInterior(m_window, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

// Treats the rectangle as a client area and adds the borders that the window's styles ask for;
// only the size counts, as SWP_NOMOVE keeps the position. With borders of 8 and a top of 31, a
// client area 0, 0, 400, 300 becomes -8, -31, 408, 308, so the window is made 416 by 339.
void XCHG_AVWindowObj::SetClientSize(const AVDevRect& rect) {
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(m_platformWindow, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(m_platformWindow, GWL_EXSTYLE));
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    SetWindowPos(m_platformWindow, 0, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

void XCHG_AVWindowObj::SetInteriorSize(AVDevCoord width, AVDevCoord height) {
    AVDevRect r{};
    XCHG_AVWindowGetInterior(m_window, &r);
    r.right = r.left + width;
    r.bottom = r.top + height;
    SetClientSize(r);
}

void XCHG_AVWindowObj::MoveTo(AVDevCoord x, AVDevCoord y) {
    AVDevRect frame = GetFrame();
    // Already in place: neither SetWindowPos nor DidMove is called.
    if (frame.left == x && frame.top == y) return;
    SetWindowPos(m_platformWindow, 0, x, y, frame.right - frame.left, frame.bottom - frame.top, 0);
    DidMove(frame);
}

std::string XCHG_AVWindowObj::GetTitle() const { return XCHG_GetWindowTitle(m_window); }

void XCHG_AVWindowObj::ClosingSteps() {
    // Called before the handle is dropped, so an override can still read it through GetAVWindow.
    DidClose();
    // The host closed its window: it is not destroyed a second time.
    m_window = 0;
    Destroy();
}

void XCHG_AVWindowObj::ResizeSteps(AVDevRect& frame) {
    const AVDevRect& f = m_frameBeforeResizing;
    // All zeros mean that nothing is recorded. Later proposals in the same change keep the first
    // frame, and the proposed frame itself is neither read nor altered.
    if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) m_frameBeforeResizing = GetFrame();
}

// An unchanged size means a move. With 100, 100, 500, 400 recorded, 150, 120, 550, 420 is still
// 400 by 300 and gives DidMove, while 100, 100, 600, 400 is 500 wide and gives DidResize. With
// nothing recorded the old size is 0 by 0, so a frame that is not empty counts as resized.
void XCHG_AVWindowObj::MovedOrResizedSteps(const AVDevRect& frame) {
    const AVDevRect& before = m_frameBeforeResizing;
    if (frame.right - frame.left == before.right - before.left && frame.bottom - frame.top == before.bottom - before.top)
        DidMove(frame);
    else
        DidResize(frame);
    // Forgotten here so that the next change records its own starting frame.
    m_frameBeforeResizing = AVDevRect{};
}

LRESULT XCHG_AVWindowObj::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(message, wParam, lParam);
}

// A case that returns 0 ends the message here; one that breaks hands it on through the subclass.
LRESULT XCHG_AVWindowObj::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            ClosingSteps();
            // Cleared only after ClosingSteps, so DidClose and WillDestroy can still use the
            // Windows window, unless DestroyPlatformThing has already cleared it.
            m_platformWindow = 0;
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) return 0;
            [[fallthrough]];
        case WM_MOVE: {
            RECT r{};
            // The message itself carries client measures, but MovedOrResizedSteps compares whole
            // window frames, so the frame is read from the window.
            if (!GetWindowRect(GetWindow(), &r)) break;
            MovedOrResizedSteps(FromRECT(r));
            return 0;
        }
        case WM_ACTIVATE:
            if (wParam != 0)
                DidActivate();
            else
                WillDeactivate();
            return 0;
        case WM_SETFOCUS:
            DidBecomeKey();
            return 0;
        case WM_KILLFOCUS:
            WillResignKey();
            return 0;
        case WM_PAINT: {
            RECT r{};
            // A paint message without an update rectangle draws nothing; the
            // region is validated either way, so no further paint message comes.
            if (GetUpdateRect(GetWindow(), &r, FALSE))
                Draw(FromRECT(r));
            else
                GLIB_Trace(GLIB_TRACE_WARNING, "GetUpdateRect failed", __FILE__, __LINE__);
            ValidateRect(GetWindow(), nullptr);
            return 0;
        }
        case WM_CLOSE:
            // DestroyWindow sends WM_DESTROY, which then runs ClosingSteps.
            if (WillClose(0)) DestroyWindow(GetWindow());
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!pos) return 0;
            // Windows gives a position and a size, the operations take edges: x 50 with cx 200
            // becomes left 50, right 250, and is turned back below. The answer of WillBeResized is
            // not used here; an override steers the change by editing the frame.
            AVDevRect frame{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
            ResizeSteps(frame);
            WillBeResized(frame);
            pos->x = frame.left;
            pos->y = frame.top;
            pos->cx = frame.right - frame.left;
            pos->cy = frame.bottom - frame.top;
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            // DefWindowProc would derive WM_SIZE and WM_MOVE from this message; ending it here
            // keeps the change from being reported again through them.
            MovedOrResizedSteps(AVDevRect{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy});
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            AVPlatformEvent event{message, wParam, lParam};
            KeyDown(static_cast<ASUns16>(wParam), &event);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            AVPlatformEvent event{message, wParam, lParam};
            MouseDown(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)), &event);
            return 0;
        }
        case WM_SIZING:
        case WM_MOVING: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            AVDevRect frame = FromRECT(*r);
            ResizeSteps(frame);
            // As with WM_WINDOWPOSCHANGING, only the edited frame counts, written back for Windows
            // to use.
            WillBeResized(frame);
            *r = RECT{frame.left, frame.top, frame.right, frame.bottom};
            return 0;
        }
        default:
            break;
    }
    // The qualified call matters: a virtual one would come back to Dispatch without end.
    return XCHG_WinWindowSubclass::WindowProc(message, wParam, lParam);
}
