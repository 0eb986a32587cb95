// The host's windows (AVWindow) over the window manager, and the "Win" table.
#include <algorithm>
#include <cstring>

#include "HOST/HOST_ASExtra.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_HostWindows.h"
#include "UI/UI_Win.h"
#include "UI/UI_WinUser.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"
#include "GLIB/GLIB_String.h"

// Turns a handle into its record. The result is dereferenced right after iUI_BadHandle, so that
// call must not return for an unknown handle. The reference is good only while the record stays in
// the table, so look the window up again after calling anything that may remove it.
iUI_Window& iUI_GetWindow(AVWindow window) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w) iUI_BadHandle("window", window);
    return *w;
}

namespace {

// Platform windows registered through WinAppRegisterModelessDialog. Nothing checks for duplicates:
// a dialog registered twice counts twice, and iUI_OnWindowDestroyed drops both entries together.
std::vector<HWND>& ModelessDialogs() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

// Makes the record that ties a host handle to a platform window. ownsPlatformWindow decides who
// destroys hwnd later, and also here: when the table gives no handle, an owned window is destroyed
// before the error is raised, while an adopted one is left to its caller.
AVWindow AddWindow(HWND hwnd, ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner,
                   bool ownsPlatformWindow) {
    auto w = std::make_unique<iUI_Window>();
    w->hwnd = hwnd;
    w->layer = layer;
    w->flags = flags;
    if (handler) {
        w->hasHandler = true;
        // The caller's size field bounds the copy, so a shorter record is not read past its end
        // and a longer one cannot overrun ours. With a size of 16, for instance, only the first 16
        // bytes are taken and the later fields stay as the new record had them.
        std::memcpy(&w->handler, handler, std::min<size_t>(sizeof(AVWindowHandlerRec), handler->size));
    }
    w->owner = owner;
    w->ownsPlatformWindow = ownsPlatformWindow;
    w->visible = IsWindowVisible(hwnd) != 0;
    AVWindow window = iUI_GetState().windows.Add(std::move(w));
    if (!window) {
        // Uses the hwnd parameter, since w has been moved from by now.
        if (ownsPlatformWindow) DestroyWindow(hwnd);
        iUI_BadParameter("too many windows");
    }
    return window;
}

// The style lacks WS_VISIBLE, so the window stays hidden until AVWindowShow. The 400 by 300 is the
// outer size; less borders and caption the client area is 394 by 275.
AVWindow AVWindowNew(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner) {
    return HOST_Guarded([&] {
        HWND hwnd = CreateWindowExA(0, "VornWindow", "", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100, 100, 400, 300,
                                    0, 0, 0, nullptr);
        if (!hwnd) iUI_BadParameter("the window could not be made");
        return AddWindow(hwnd, layer, flags, handler, owner, true);
    });
}

// Adopts a window that the caller made. It is recorded as not owned, so iUI_DestroyWindow and
// UI_HostWindows::Close drop the record but leave the platform window standing.
AVWindow AVWindowNewFromPlatformThing(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler,
                                      ASExtension owner, HWND platformThing) {
    return HOST_Guarded([&] {
        if (!IsWindow(platformThing)) iUI_BadHandle("platform window", platformThing);
        return AddWindow(platformThing, layer, flags, handler, owner, false);
    });
}

void AVWindowDestroy(AVWindow window) {
    HOST_Guarded([&] {
        // Looked up for the check alone: iUI_DestroyWindow passes over an unknown handle in
        // silence, so a bad handle would otherwise go unreported. The handler's willClose and
        // didClose are not asked on this path, unlike in UI_HostWindows::Close.
        iUI_GetWindow(window);
        iUI_DestroyWindow(window);
    });
}

void AVWindowShow(AVWindow window) {
    HOST_Guarded([&] {
        iUI_Window& w = iUI_GetWindow(window);
        w.visible = true;
        if (w.hwnd) ShowWindow(w.hwnd, SW_SHOW);
    });
}

ASBool AVWindowIsVisible(AVWindow window) {
    return HOST_Guarded([&]() -> ASBool {
        const iUI_Window& w = iUI_GetWindow(window);
        // While nobody watches the views, a document's window shows nothing
        // to anyone: its page is drawn only when something looks at it.
        if (w.doc && iUI_GetState().drawOnlyWhenLooked) return 0;
        // The platform window's own state decides; the record's flag counts only once there is no
        // platform window.
        return (w.hwnd ? IsWindowVisible(w.hwnd) != 0 : w.visible) ? 1 : 0;
    });
}

HWND AVWindowGetPlatformThing(AVWindow window) {
    return HOST_Guarded([&] { return iUI_GetWindow(window).hwnd; });
}

void* AVWindowGetOwnerData(AVWindow window) {
    return HOST_Guarded([&] { return iUI_GetWindow(window).ownerData; });
}

void AVWindowSetOwnerData(AVWindow window, void* data) {
    HOST_Guarded([&] { iUI_GetWindow(window).ownerData = data; });
}

// The front of docOrder is the front document. With the order A, B, C, raising C's window gives C,
// A, B and one broadcast; raising A's window changes nothing and broadcasts nothing.
void AVWindowBringToFront(AVWindow window) {
    HOST_Guarded([&] {
        iUI_Window& w = iUI_GetWindow(window);
        iUI_Record("window", std::to_string(window), "brought to front");
        if (w.doc) {
            auto& order = iUI_GetState().docOrder;
            if (!order.empty() && order.front() != w.doc) {
                // Copied out of the record because the notification procedures run by the
                // broadcast may close the window, after which w could not be read.
                AVDoc doc = w.doc;
                order.erase(std::remove(order.begin(), order.end(), doc), order.end());
                order.insert(order.begin(), doc);
                iUI_Broadcast(AVAppFrontDocDidChangeNSEL, [&](void* proc, void* data) {
                    reinterpret_cast<AVDocNotificationProc>(proc)(doc, data);
                });
            }
        }
    });
}

AVWindow& KeyWindow() {
    static AVWindow key = 0;
    return key;
}

void AVWindowBecomeKey(AVWindow window) {
    HOST_Guarded([&] {
        // Rejects an unknown handle before the key window is changed.
        iUI_GetWindow(window);
        KeyWindow() = window;
    });
}

// The rectangle is in client coordinates: left and top are 0, so right and bottom are the width
// and height.
void AVWindowGetInterior(AVWindow window, AVDevRect* rect) {
    HOST_Guarded([&] {
        if (!rect) iUI_BadParameter("null rectangle");
        RECT r{};
        HWND hwnd = iUI_GetWindow(window).hwnd;
        if (!hwnd || !GetClientRect(hwnd, &r)) iUI_BadParameter("the window has no platform window");
        *rect = AVDevRect{r.left, r.top, r.right, r.bottom};
    });
}

void AVWindowGetTitle(AVWindow window, ASText title) {
    HOST_Guarded([&] {
        HWND hwnd = iUI_GetWindow(window).hwnd;
        // Zeroed so that a window without a platform window yields an empty title. The buffer has
        // room for 1023 characters and the terminator.
        char text[1024] = {};
        if (hwnd) GetWindowTextA(hwnd, text, sizeof text);
        HOST_ASExtra::SetText(title, GLIB_ToWide(text));
    });
}

void WinAppRegisterModelessDialog(HWND dialog) {
    HOST_Guarded([&] {
        if (!IsWindow(dialog)) iUI_BadHandle("window", dialog);
        ModelessDialogs().push_back(dialog);
    });
}

// Falls back to the main window when doc is 0, when the document is unknown, or when its window
// has no record.
HWND WinAppGetModalParent(AVDoc doc) {
    return HOST_Guarded([&]() -> HWND {
        if (doc) {
            if (const iUI_Doc* d = iUI_GetState().docs.Find(doc))
                if (const iUI_Window* w = iUI_GetState().windows.Find(d->window)) return w->hwnd;
        }
        return iUI_GetState().mainWindow;
    });
}

}  // namespace

// The outer size is worked back from a client area of 800 by 600: 800 + 6 = 806 wide and 600 + 6 +
// 19 = 625 high. Setting doc on the record is what makes iUI_OnWindowDestroyed keep it when the
// platform window goes first.
AVWindow iUI_NewDocWindow(AVDoc doc, const std::string& title) {
    HWND hwnd = CreateWindowExA(0, "VornDocument", title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                                800 + 2 * WIN_BORDER, 600 + 2 * WIN_BORDER + WIN_CAPTION, 0, 0, 0, nullptr);
    if (!hwnd) iUI_BadParameter("the document window could not be made");
    AVWindow window = AddWindow(hwnd, 0, 0, nullptr, 0, true);
    iUI_GetWindow(window).doc = doc;
    return window;
}

// Does nothing for an unknown handle, so it may be called again for a window already gone.
void iUI_DestroyWindow(AVWindow window) {
    iUI_State& s = iUI_GetState();
    iUI_Window* w = s.windows.Find(window);
    if (!w) return;
    // Read before Remove, which ends the record's life. An adopted window gives 0 here and is
    // therefore not destroyed below.
    HWND hwnd = w->ownsPlatformWindow ? w->hwnd : 0;
    // The record goes before the platform window, so procedures that run during DestroyWindow no
    // longer find this handle.
    s.windows.Remove(window);
    if (KeyWindow() == window) KeyWindow() = 0;
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void iUI_OnWindowDestroyed(HWND hwnd) {
    iUI_ForgetTimers(hwnd);
    // A host window whose platform window is gone is gone too (a document's
    // window keeps its record until the document closes).
    std::vector<AVWindow> gone;
    // Handles are gathered first and removed in a second loop, so the table does not change while
    // it is being walked.
    iUI_GetState().windows.ForEach([&](ASUns32 handle, iUI_Window& w) {
        if (w.hwnd != hwnd) return;
        // Cleared for document windows too, so that a record kept past its platform window does
        // not hold a dead HWND.
        w.hwnd = 0;
        if (!w.doc) gone.push_back(handle);
    });
    for (AVWindow window : gone) {
        iUI_GetState().windows.Remove(window);
        if (KeyWindow() == window) KeyWindow() = 0;
    }
    auto& dialogs = ModelessDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), hwnd), dialogs.end());
}

// The order matters: the old windows are destroyed while the state still exists, then the tables
// are emptied, and the main window is made last because iUI_DestroyAllWindows would otherwise take
// it as well.
void iUI_ResetWindows() {
    iUI_State& s = iUI_GetState();
    iUI_DestroyAllWindows();
    s.windows = HOST_HandleTable<iUI_Window>();
    ModelessDialogs().clear();
    KeyWindow() = 0;
    s.mainWindow = CreateWindowExA(0, "VornMain", "Vorn", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 1024, 768, 0,
                                   0, 0, nullptr);
}

// ---- the host's own handling of its windows ------------------------------------

bool UI_HostWindows::Click(AVWindow window, AVDevCoord x, AVDevCoord y) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w || !w->hasHandler) return false;
    auto proc = iUI_Proc<AVWindowMouseDownProc>(w->handler.mouseDown);
    if (!proc) return false;
    // The event packs the point as a mouse message does, x in the low 16 bits and y in the high:
    // (10, 20) becomes 20 * 65536 + 10 = 1310730. Only the low 16 bits of each survive, so the
    // procedure also gets x and y by themselves.
    AVPlatformEvent event{WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))};
    proc(window, x, y, &event);
    return true;
}

// Returns false when the window is unknown or its willClose answers 0, in which case nothing has
// been changed.
bool UI_HostWindows::Close(AVWindow window, bool quitting) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w) return false;
    if (w->hasHandler) {
        if (auto willClose = iUI_Proc<AVWindowWillCloseProc>(w->handler.willClose))
            if (!willClose(window, quitting ? 1 : 0)) return false;
    }
    // willClose may itself have destroyed the window, so the old pointer cannot be trusted. A
    // window that is gone by now counts as closed.
    w = iUI_GetState().windows.Find(window);
    if (!w) return true;
    // Everything still needed is copied out, since didClose may remove the record and the Remove
    // below does so in any case.
    AVWindowHandlerRec handler = w->handler;
    bool hasHandler = w->hasHandler;
    HWND hwnd = w->hwnd;
    bool owns = w->ownsPlatformWindow;
    if (hasHandler)
        if (auto didClose = iUI_Proc<AVWindowProc>(handler.didClose)) didClose(window);
    iUI_GetState().windows.Remove(window);
    // IsWindow is asked again because didClose may already have destroyed the platform window.
    if (owns && hwnd && IsWindow(hwnd)) {
        // A handler's destroyPlatformThing replaces DestroyWindow rather than adding to it, so
        // that procedure has to destroy hwnd itself. It is not called for adopted windows.
        auto destroy = hasHandler ? iUI_Proc<AVWindowDestroyPlatformThingProc>(handler.destroyPlatformThing) : nullptr;
        if (destroy)
            destroy(window, hwnd);
        else
            DestroyWindow(hwnd);
    }
    return true;
}

void UI_HostWindows::Draw(AVWindow window, const AVDevRect& area) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w || !w->hasHandler) return;
    if (auto draw = iUI_Proc<AVWindowDrawProc>(w->handler.draw)) draw(window, &area);
}

// Only tells the handler; neither the key window nor the document order changes here.
void UI_HostWindows::Activate(AVWindow window, bool active) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w || !w->hasHandler) return;
    if (auto proc = iUI_Proc<AVWindowProc>(active ? w->handler.didActivate : w->handler.willDeactivate)) proc(window);
}

bool UI_HostWindows::Resize(AVWindow window, const AVDevRect& frame) {
    iUI_Window* w = iUI_GetState().windows.Find(window);
    if (!w || !w->hasHandler) return false;
    // A copy that willBeResized may alter. The altered frame is what SetWindowPos and didResize
    // receive, and the caller's frame stays as it was.
    AVDevRect proposed = frame;
    if (auto will = iUI_Proc<AVWindowWillBeResizedProc>(w->handler.willBeResized))
        if (!will(window, &proposed)) return false;
    // willBeResized may have closed the window, so it is looked up afresh. The frame holds edges,
    // not sizes: left 10 and right 310 give a width of 300.
    w = iUI_GetState().windows.Find(window);
    if (!w) return false;
    if (w->hwnd)
        SetWindowPos(w->hwnd, 0, proposed.left, proposed.top, proposed.right - proposed.left,
                     proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Looked up once more, as a window procedure run by SetWindowPos may have removed the record.
    // The resize still counts as done then, without didResize.
    w = iUI_GetState().windows.Find(window);
    if (w && w->hasHandler)
        if (auto did = iUI_Proc<AVWindowDidResizeProc>(w->handler.didResize)) did(window, &proposed);
    return true;
}

// Returns 0 when no record has this platform window; if several have it, the first one the table
// visits wins.
AVWindow UI_HostWindows::FindByPlatformThing(HWND hwnd) {
    AVWindow found = 0;
    iUI_GetState().windows.ForEach([&](ASUns32 handle, const iUI_Window& w) {
        if (!found && w.hwnd == hwnd) found = handle;
    });
    return found;
}

bool UI_HostWindows::Exists(AVWindow window) { return iUI_GetState().windows.Find(window) != nullptr; }

// Fills only the slots of the window calls, each at its selector's index, so e must reach to the
// highest of these selectors.
void iUI_AddWindowEntries(HOST_Entry* e) {
    e[HOST_SEL_AVWindowNew] = HOST_ToEntry(&AVWindowNew);
    e[HOST_SEL_AVWindowNewFromPlatformThing] = HOST_ToEntry(&AVWindowNewFromPlatformThing);
    e[HOST_SEL_AVWindowDestroy] = HOST_ToEntry(&AVWindowDestroy);
    e[HOST_SEL_AVWindowShow] = HOST_ToEntry(&AVWindowShow);
    e[HOST_SEL_AVWindowIsVisible] = HOST_ToEntry(&AVWindowIsVisible);
    e[HOST_SEL_AVWindowGetPlatformThing] = HOST_ToEntry(&AVWindowGetPlatformThing);
    e[HOST_SEL_AVWindowGetOwnerData] = HOST_ToEntry(&AVWindowGetOwnerData);
    e[HOST_SEL_AVWindowSetOwnerData] = HOST_ToEntry(&AVWindowSetOwnerData);
    e[HOST_SEL_AVWindowBringToFront] = HOST_ToEntry(&AVWindowBringToFront);
    e[HOST_SEL_AVWindowBecomeKey] = HOST_ToEntry(&AVWindowBecomeKey);
    e[HOST_SEL_AVWindowGetInterior] = HOST_ToEntry(&AVWindowGetInterior);
    e[HOST_SEL_AVWindowGetTitle] = HOST_ToEntry(&AVWindowGetTitle);
}

// The entries are filled once, while table is initialised on the first call. Both are static
// because the table points at the entries and callers keep a reference to it. A selector not set
// here leaves its entry zeroed.
const HOST_Table& UI_Win::GetTable() {
    static HOST_Entry entries[HOST_WIN_COUNT] = {};
    static HOST_Table table = [] {
        entries[HOST_SEL_WinAppRegisterModelessDialog] = HOST_ToEntry(&WinAppRegisterModelessDialog);
        entries[HOST_SEL_WinAppGetModalParent] = HOST_ToEntry(&WinAppGetModalParent);
        return HOST_Table{"Win", HOST_WIN_VERSION, HOST_WIN_COUNT, entries};
    }();
    return table;
}

std::size_t UI_Win::CountModelessDialogs() { return ModelessDialogs().size(); }
