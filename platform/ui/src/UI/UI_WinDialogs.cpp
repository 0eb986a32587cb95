// Painting, timers, dialogs from templates with their controls, and the
// colour chooser of the window manager.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "UI/UI_App.h"
#include "UI/UI_WinUser.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_System.h"
#include "GLIB/GLIB_String.h"

namespace {

// Returns null for a handle that is unknown or whose window is destroyed. A message handler may
// destroy the window it is called for, so code that goes on after sending a message has to look
// the handle up again.
iUI_HWindow* Find(HWND hwnd) { return iUI_FindHWindow(hwnd); }

// Gives the bounding box of both rectangles, which can take in area that belongs to neither:
// {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Moves the client area to the origin, since update rectangles are kept in client coordinates:
// {100,120,500,420} on screen becomes {0,0,400,300}.
RECT ClientSize(const iUI_HWindow& w) {
    RECT c = iUI_ClientRectOnScreen(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// ---- timers ---------------------------------------------------------------

struct Timer {
    // Window and id together identify a timer; a window of 0 marks one that belongs to no window.
    HWND window = 0;
    std::uintptr_t id = 0;
    UINT elapse = 0;
    // When this is null, AdvanceClock sends WM_TIMER to the window instead.
    TIMERPROC procedure = nullptr;
    // The moment of the next firing, measured on Timers::now.
    unsigned long long due = 0;
};

struct Timers {
    std::vector<Timer> list;
    unsigned long long now = 0;  // the virtual clock, milliseconds
    // Source of ids for timers without a window. It is raised before use, so the first id handed
    // out is 0x7001. A reset leaves it alone, so an old id does not come back for a new timer.
    std::uintptr_t nextId = 0x7000;
};

Timers& TheTimers() {
    static Timers timers;
    return timers;
}

}  // namespace

// Only records what needs painting; no message is sent from here. UpdateWindow delivers WM_PAINT
// when it finds the record. A null rect stands for the whole client area.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    iUI_HWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r = rect ? *rect : ClientSize(*w);
    // Without a pending update the stored rectangle is stale, so it is replaced instead of being
    // merged.
    w->update = w->hasUpdate ? Union(w->update, r) : r;
    w->hasUpdate = true;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    iUI_HWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update region is one rectangle: validating a rectangle that covers
    // it clears it; a smaller one leaves it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
    iUI_HWindow* w = Find(window);
    if (!w || !w->hasUpdate) {
        if (rect) *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect) *rect = w->update;
    return TRUE;
}

// Paints synchronously, and only when an update is pending. DefWindowProcA clears the update on
// WM_PAINT; a window procedure that handles the message itself has to see to the validation, or
// the next call paints again.
BOOL UpdateWindow(HWND window) {
    iUI_HWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->hasUpdate) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

// Reads the modifier flags held in the shared UI state, not a keyboard. A key outside the switch
// leaves the mask at 0 and is therefore reported as up.
SHORT GetAsyncKeyState(int key) {
    AVFlagBits16 modifiers = iUI_GetState().modifiers;
    AVFlagBits16 bit = 0;
    switch (key) {
        case VK_SHIFT: bit = AV_SHIFT; break;
        case VK_CONTROL: bit = AV_CONTROL; break;
        case VK_MENU: bit = AV_OPTION; break;
        case VK_SPACE: bit = AV_SPACE; break;
        default: break;
    }
    // The top bit means "down", so the SHORT is negative and callers can test either the sign or
    // 0x8000.
    return (modifiers & bit) ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}

// The window is only checked for existence. Each call creates a new device context, so each needs
// its own ReleaseDC, which deletes it.
HDC GetDC(HWND window) {
    if (window && !Find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CreateCompatibleDC(0);
}

int ReleaseDC(HWND, HDC dc) { return dc && DeleteDC(dc) ? 1 : 0; }

// Registers a timer on the virtual clock; nothing fires until AdvanceClock moves that clock.
// Setting the same window and id again replaces the old timer and starts its interval afresh.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, TIMERPROC procedure) {
    if (window && !Find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Timers& t = TheTimers();
    // Without a window the caller's id is ignored. The generated one is the return value, and
    // KillTimer needs it together with a window of 0.
    if (!window) id = ++t.nextId;
    auto same = [&](const Timer& x) { return x.window == window && x.id == id; };
    t.list.erase(std::remove_if(t.list.begin(), t.list.end(), same), t.list.end());
    // The minimum also guarantees that the due time grows with each firing; with an interval of 0
    // the loop in AdvanceClock would never get past a due timer.
    UINT interval = std::max<UINT>(elapse, 10);  // the system's minimum interval
    t.list.push_back(Timer{window, id, interval, procedure, t.now + interval});
    return window ? 1 : id;
}

BOOL KillTimer(HWND window, std::uintptr_t id) {
    Timers& t = TheTimers();
    auto same = [&](const Timer& x) { return x.window == window && x.id == id; };
    // remove_if returns the end of the list when nothing matched, so the comparison has to come
    // before the erase, which invalidates the iterator.
    auto it = std::remove_if(t.list.begin(), t.list.end(), same);
    bool found = it != t.list.end();
    t.list.erase(it, t.list.end());
    return found ? TRUE : FALSE;
}

std::size_t UI_CountTimers() { return TheTimers().list.size(); }

// Drops the timers of one window. Left in the list, a timer with a procedure would go on being
// called with a dead handle.
void iUI_ForgetTimers(HWND window) {
    Timers& t = TheTimers();
    t.list.erase(std::remove_if(t.list.begin(), t.list.end(), [&](const Timer& x) { return x.window == window; }),
                 t.list.end());
}

void iUI_ResetTimers() {
    TheTimers().list.clear();
    TheTimers().now = 0;
}

// Moves the virtual clock forward and fires what falls due on the way, one timer at a time. With a
// 10 ms timer set at 0, advancing by 25 fires it at 10 and 20, leaves it due at 30 and ends with
// the clock at 25.
void UI_App::AdvanceClock(unsigned milliseconds) {
    Timers& t = TheTimers();
    unsigned long long end = t.now + milliseconds;
    WIN32_AdvanceTickCount(milliseconds);
    for (;;) {
        // The earliest due timer, in the order of their due times.
        auto next = std::min_element(t.list.begin(), t.list.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        // A timer due exactly at the end still fires. The search is repeated from scratch on each
        // pass because a callback may have added or removed timers.
        if (next == t.list.end() || next->due > end) break;
        t.now = next->due;
        // A copy is needed because the callback may call SetTimer or KillTimer, which change the
        // vector and invalidate the iterator.
        Timer fired = *next;
        // Rescheduled before the callback runs, so a KillTimer or SetTimer made inside it has the
        // last word. Counting from the due time keeps the firings evenly spaced.
        next->due += next->elapse;
        if (fired.procedure)
            fired.procedure(fired.window, WM_TIMER, fired.id, static_cast<DWORD>(t.now));
        else if (fired.window)
            SendMessageA(fired.window, WM_TIMER, fired.id, 0);
    }
    // The last firing usually lies before the end, so the remainder is added here.
    t.now = end;
}

// ---- controls --------------------------------------------------------------

namespace {

// Tells the parent about a control event, with the control's id in the low word and the code in
// the high word: id 5 with EN_CHANGE (0x0300) arrives as 0x03000005. A control without a living
// parent notifies nobody.
void Notify(HWND control, WORD code) {
    iUI_HWindow* c = Find(control);
    if (!c || !Find(c->parent)) return;
    SendMessageA(c->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->id), code), static_cast<LPARAM>(control));
}

// WPARAM is unsigned, so an index of -1 turns into a huge number and fails the same comparison.
bool ValidIndex(const iUI_HWindow& w, WPARAM index) { return index < w.strings.size(); }

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case BM_GETCHECK: return w->checked;
        // Setting the state this way sends no notification; only BM_CLICK does.
        case BM_SETCHECK: w->checked = static_cast<int>(wParam); return 0;
        case BM_CLICK:
            if (!w->enabled) return 0;
            // A click toggles a checkbox but always sets a radio button. The state changes before
            // the parent is notified, so a handler that asks for BM_GETCHECK sees the new value.
            if (w->className == "Button" && (w->styles.count("checkbox") || w->styles.count("radio")))
                w->checked = w->styles.count("radio") ? 1 : !w->checked;
            Notify(hwnd, BN_CLICKED);
            return 0;
        case BM_SETIMAGE: {
            // The previous handle goes back to the caller and is not deleted here, so whoever set
            // it remains responsible for it.
            LRESULT previous = static_cast<LRESULT>(w->image);
            w->image = static_cast<HANDLE>(lParam);
            w->imageType = wParam;
            return previous;
        }
        case BM_GETIMAGE: return static_cast<LRESULT>(w->image);
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case STM_SETIMAGE: {
            LRESULT previous = static_cast<LRESULT>(w->image);
            w->image = static_cast<HANDLE>(lParam);
            w->imageType = wParam;
            return previous;
        }
        case STM_GETIMAGE: return static_cast<LRESULT>(w->image);
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        // Clamps the selection to the text. For "hello", 0 and -1 select 0 to 5, 2 and 99 select 2
        // to 5, and a negative start puts both ends at 5, which selects nothing.
        case EM_SETSEL: {
            int length = static_cast<int>(w->text.size());
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            int end = static_cast<int>(lParam);
            if (start < 0) {
                w->selStart = w->selEnd = length;
                return 0;
            }
            if (end < 0 || end > length) end = length;
            w->selStart = std::min(start, length);
            w->selEnd = end;
            return 0;
        }
        // Each position has 16 bits in the packed result.
        case EM_GETSEL: return MAKELPARAM(static_cast<WORD>(w->selStart), static_cast<WORD>(w->selEnd));
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Serves list boxes and combo boxes from one implementation. The strings, itemData and selected
// vectors run in parallel and must keep the same length, so each insertion, deletion or reset
// touches all three. The current index is -1 when nothing is chosen.
LRESULT ListLikeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool combo) {
    iUI_HWindow* w = Find(hwnd);
    if (!w) return 0;
    const LRESULT error = combo ? CB_ERR : LB_ERR;
    auto insert = [&](size_t at, const char* text) -> LRESULT {
        // With three entries, position 3 appends and position 4 is an error.
        if (at > w->strings.size()) return error;
        w->strings.insert(w->strings.begin() + static_cast<std::ptrdiff_t>(at), text ? text : "");
        w->itemData.insert(w->itemData.begin() + static_cast<std::ptrdiff_t>(at), 0);
        w->selected.insert(w->selected.begin() + static_cast<std::ptrdiff_t>(at), false);
        // Keeps the same entry current when one is inserted at or before it: 2 becomes 3 after an
        // insertion at 1. A current index of -1 stays as it is, since it lies below any position.
        if (w->current >= static_cast<int>(at)) ++w->current;
        return static_cast<LRESULT>(at);
    };
    UINT m = message;
    if (combo) {
        // Combo messages behave as their list counterparts.
        switch (m) {
            case CB_ADDSTRING: m = LB_ADDSTRING; break;
            case CB_INSERTSTRING: m = LB_INSERTSTRING; break;
            case CB_DELETESTRING: m = LB_DELETESTRING; break;
            case CB_RESETCONTENT: m = LB_RESETCONTENT; break;
            case CB_GETCOUNT: m = LB_GETCOUNT; break;
            case CB_GETCURSEL: m = LB_GETCURSEL; break;
            case CB_SETCURSEL: m = LB_SETCURSEL; break;
            case CB_GETLBTEXT: m = LB_GETTEXT; break;
            // This message and the two item data messages have no list counterpart in the switch
            // below, so they get private codes that have their own cases there.
            case CB_GETLBTEXTLEN: m = 0xFFFF; break;
            case CB_GETITEMDATA: m = 0xFFFE; break;
            case CB_SETITEMDATA: m = 0xFFFD; break;
            default: break;
        }
    }
    switch (m) {
        case LB_ADDSTRING: return insert(w->strings.size(), reinterpret_cast<const char*>(lParam));
        case LB_INSERTSTRING: {
            // A negative position means "append", so the value has to be read as signed before it
            // is used as an index.
            auto at = static_cast<std::intptr_t>(wParam);
            return insert(at < 0 ? w->strings.size() : static_cast<size_t>(at), reinterpret_cast<const char*>(lParam));
        }
        case LB_DELETESTRING: {
            if (!ValidIndex(*w, wParam)) return error;
            auto at = static_cast<std::ptrdiff_t>(wParam);
            w->strings.erase(w->strings.begin() + at);
            w->itemData.erase(w->itemData.begin() + at);
            w->selected.erase(w->selected.begin() + at);
            // Deleting the current entry leaves none current; deleting an earlier one shifts the
            // index down. With 3 current, deleting 3 gives -1 and deleting 1 gives 2.
            if (w->current == static_cast<int>(at))
                w->current = -1;
            else if (w->current > static_cast<int>(at))
                --w->current;
            return static_cast<LRESULT>(w->strings.size());
        }
        case LB_RESETCONTENT:
            w->strings.clear();
            w->itemData.clear();
            w->selected.clear();
            w->current = -1;
            return 0;
        case LB_GETCOUNT: return static_cast<LRESULT>(w->strings.size());
        case LB_GETCURSEL: return w->current;
        case LB_SETCURSEL: {
            auto at = static_cast<std::intptr_t>(wParam);
            // Both cases drop the current entry, but only an index past the end is reported as an
            // error; a negative one is a request to clear and returns 0.
            if (at < 0 || !ValidIndex(*w, wParam)) {
                w->current = -1;
                return at < 0 ? 0 : error;
            }
            w->current = static_cast<int>(at);
            // Only a list box mirrors the choice in the selected flags, which LB_GETSEL and
            // LB_GETSELITEMS read.
            if (!combo) {
                std::fill(w->selected.begin(), w->selected.end(), false);
                w->selected[wParam] = true;
            }
            return at;
        }
        case LB_GETTEXT: {
            if (!ValidIndex(*w, wParam)) return error;
            const std::string& t = w->strings[wParam];
            // The message carries no buffer size, so the caller must provide room for the text and
            // its terminator. A null pointer just asks for the length.
            if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case 0xFFFF: return ValidIndex(*w, wParam) ? static_cast<LRESULT>(w->strings[wParam].size()) : error;
        case 0xFFFE: return ValidIndex(*w, wParam) ? w->itemData[wParam] : error;
        case 0xFFFD:
            if (!ValidIndex(*w, wParam)) return error;
            w->itemData[wParam] = lParam;
            return 0;
        case LB_SETSEL: {
            // Here lParam is the index and wParam the new state, the reverse of the usual order.
            // An index of -1 applies the state to all entries. The current index is not affected.
            auto at = static_cast<std::intptr_t>(lParam);
            if (at == -1) {
                std::fill(w->selected.begin(), w->selected.end(), wParam != 0);
                return 0;
            }
            if (at < 0 || static_cast<size_t>(at) >= w->selected.size()) return error;
            w->selected[static_cast<size_t>(at)] = wParam != 0;
            return 0;
        }
        case LB_GETSEL:
            return ValidIndex(*w, wParam) ? (w->selected[wParam] ? 1 : 0) : error;
        case LB_GETSELCOUNT: return static_cast<LRESULT>(std::count(w->selected.begin(), w->selected.end(), true));
        case LB_GETSELITEMS: {
            auto* out = reinterpret_cast<int*>(lParam);
            LRESULT n = 0;
            // wParam is the capacity of the caller's array. With entries 0, 2 and 5 selected and a
            // capacity of 2, it stores 0 and 2 and returns 2.
            for (size_t i = 0; i < w->selected.size() && static_cast<WPARAM>(n) < wParam; ++i)
                if (w->selected[i]) {
                    if (out) out[n] = static_cast<int>(i);
                    ++n;
                }
            return n;
        }
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ListLikeProc(hwnd, message, wParam, lParam, true);
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ListLikeProc(hwnd, message, wParam, lParam, false);
}

// The dialog's own window procedure: the dialog procedure first, then the
// dialog manager's defaults.
LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = Find(hwnd);
    if (!w) return 0;
    DLGPROC procedure = w->dialogProcedure;
    LRESULT handled = procedure ? procedure(hwnd, message, wParam, lParam) : 0;
    // A nonzero result means that the dialog procedure has dealt with the message. The result of
    // WM_INITDIALOG goes back as it is, even when it is 0.
    if (handled || message == WM_INITDIALOG) return handled;
    // An unhandled close becomes a Cancel command, so the dialog procedure decides how to end.
    // Passing it on would make DefWindowProcA destroy the window at once.
    if (message == WM_CLOSE) {
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The names have to match those in iUI_RegisterDialogClasses, since CreateWindowExA gives an
// unregistered class the default procedure. A kind not listed here becomes a static control.
const char* ClassOf(const WIN32_DialogItemTemplate& item) {
    if (item.kind == "button") return "Button";
    if (item.kind == "edit") return "Edit";
    if (item.kind == "static" || item.kind == "picture" || item.kind == "group") return "Static";
    if (item.kind == "combobox") return "ComboBox";
    if (item.kind == "listbox") return "ListBox";
    return "Static";
}

// Finds a direct child by id or by caption; the first match in creation order wins. A name that is
// a number throughout is compared with ids only, so "12" never matches a caption "12", while "5th"
// is treated as a caption.
HWND FindControl(HWND dialog, const std::string& name) {
    iUI_HWindow* d = Find(dialog);
    if (!d) return 0;
    char* end = nullptr;
    long id = std::strtol(name.c_str(), &end, 10);
    bool numeric = !name.empty() && end && *end == '\0';
    for (HWND child : d->children) {
        const iUI_HWindow* c = Find(child);
        if (!c) continue;
        if (numeric && c->id == id) return child;
        std::string text = c->text;
        // Captions mark their access key with '&', so a button "&Apply" answers to "Apply" as well
        // as to "&Apply".
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        if (!numeric && (c->text == name || text == name)) return child;
    }
    return 0;
}

}  // namespace

// Must run before the first dialog is created: CreateWindowExA picks the procedure when a window
// is made, and a later registration does not change windows that exist.
void iUI_RegisterDialogClasses() {
    iUI_RegisterWindowClass("#32770", &DialogProc);
    iUI_RegisterWindowClass("Button", &ButtonProc);
    iUI_RegisterWindowClass("Static", &StaticProc);
    iUI_RegisterWindowClass("Edit", &EditProc);
    iUI_RegisterWindowClass("ComboBox", &ComboProc);
    iUI_RegisterWindowClass("ListBox", &ListProc);
}

HWND CreateDialogParamA(HINSTANCE module, const char* templateName, HWND parent, DLGPROC procedure, LPARAM param) {
    // Templates are found by number only; a pointer to a name is refused.
    if (!IS_INTRESOURCE(templateName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    int id = static_cast<int>(RESOURCE_ID(templateName));
    const WIN32_DialogTemplate* t = WIN32_FindDialogTemplate(module, id);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    WIN32_DialogTemplate tmpl = *t;  // the module may go while the dialog lives
    // WS_VISIBLE is left out on purpose: the dialog is shown only after its controls exist and
    // WM_INITDIALOG has run.
    DWORD style = WS_POPUP;
    if (tmpl.HasStyle("caption")) style |= WS_CAPTION | WS_SYSMENU;
    if (tmpl.HasStyle("modalframe")) style |= DS_MODALFRAME;
    RECT client{0, 0, iUI_ToPixelsX(tmpl.bounds.right - tmpl.bounds.left), iUI_ToPixelsY(tmpl.bounds.bottom - tmpl.bounds.top)};
    RECT frame = client;
    // The template gives the size of the client area, so the frame and caption are added around it
    // before the window is centred on the screen.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND dialog = CreateWindowExA(0, "#32770", GLIB_ToNarrow(tmpl.title).c_str(), style, x, y, width, height, parent,
                                  0, module, nullptr);
    if (!dialog) return 0;
    iUI_HWindow* d = Find(dialog);
    // Has to be set before WM_INITDIALOG is sent below, because DialogProc forwards messages
    // through this field.
    d->dialogProcedure = procedure;
    d->templateId = id;
    for (const auto& item : tmpl.items) {
        DWORD itemStyle = WS_CHILD | (item.HasStyle("hidden") ? 0 : WS_VISIBLE) | (item.HasStyle("disabled") ? WS_DISABLED : 0);
        HWND control = CreateWindowExA(0, ClassOf(item), GLIB_ToNarrow(item.text).c_str(), itemStyle,
                                       iUI_ToPixelsX(item.bounds.left), iUI_ToPixelsY(item.bounds.top),
                                       iUI_ToPixelsX(item.bounds.right - item.bounds.left),
                                       iUI_ToPixelsY(item.bounds.bottom - item.bounds.top), dialog,
                                       static_cast<std::uintptr_t>(item.id & 0xFFFF), module, nullptr);
        // ButtonProc tells checkboxes and radio buttons from push buttons by these template
        // styles, which the window style does not carry.
        if (iUI_HWindow* c = Find(control)) c->styles.insert(item.styles.begin(), item.styles.end());
    }
    iUI_Record("dialog", std::to_string(id) + " \"" + GLIB_ToNarrow(tmpl.title) + "\"", "created");
    SendMessageA(dialog, WM_INITDIALOG, 0, param);
    // WM_INITDIALOG may have destroyed the dialog, so the handle is looked up again here and for
    // the return value.
    if (Find(dialog) && tmpl.HasStyle("visible")) ShowWindow(dialog, SW_SHOW);
    return Find(dialog) ? dialog : 0;
}

// Runs a dialog to its end without a user. Each pass takes the next scripted step for this dialog,
// or a default step when there is none, until the dialog is marked as ended or its window is gone.
// It returns -1 when the dialog could not be created.
LRESULT DialogBoxParamA(HINSTANCE module, const char* templateName, HWND parent, DLGPROC procedure, LPARAM param) {
    HWND dialog = CreateDialogParamA(module, templateName, parent, procedure, param);
    if (!dialog) return -1;
    int id = Find(dialog)->templateId;
    // The parent is enabled again afterwards only if it was enabled before, so nested dialogs do
    // not unlock a window that an outer one has locked.
    bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled) EnableWindow(parent, FALSE);
    ShowWindow(dialog, SW_SHOW);
    // Tried in this order when the script has nothing left. The first three rely on the dialog's
    // procedure to react; "end 2" calls EndDialog directly. A dialog that ignores them all
    // therefore ends with result 2 on the fourth default step.
    const char* defaults[] = {"press 1", "click", "close", "end 2"};
    size_t nextDefault = 0;
    auto ended = [&] {
        const iUI_HWindow* d = Find(dialog);
        return !d || d->ended;
    };
    while (!ended()) {
        std::string step;
        std::string shown = "dialog " + std::to_string(id);
        // Built before the step is applied, because the step may destroy the window and its
        // caption with it.
        if (const iUI_HWindow* d = Find(dialog)) shown += " \"" + d->text + "\"";
        if (!iUI_TakeDialogStep(id, std::string(), step)) {
            bool last = nextDefault + 1 >= std::size(defaults);
            step = defaults[std::min(nextDefault, std::size(defaults) - 1)];
            ++nextDefault;
            iUI_Record("dialog", std::to_string(id) + " " + step, "default");
            iUI_NoteIssue(last ? shown + " was ended by the host" : shown + " took its default step \"" + step + "\"");
        }
        if (!iUI_ApplyWindowsDialogStep(dialog, step)) {
            iUI_Record("dialog", std::to_string(id) + " " + step, "not understood");
            iUI_NoteIssue("the step \"" + step + "\" was not understood by " + shown);
        }
    }
    LRESULT result = 0;
    if (const iUI_HWindow* d = Find(dialog)) {
        // Read before DestroyWindow, which discards the record. A dialog that was destroyed
        // without EndDialog leaves the result at 0.
        result = d->endResult;
        DestroyWindow(dialog);
    }
    if (parentWasEnabled && IsWindow(parent)) EnableWindow(parent, TRUE);
    iUI_Record("dialog", std::to_string(id), "ended with " + std::to_string(static_cast<long>(result)));
    return result;
}

// Only marks the dialog. The loop in DialogBoxParamA notices once the current step has returned
// and then destroys the window, so a handler can still read its controls after this call. A second
// call overwrites the result.
BOOL EndDialog(HWND dialog, LRESULT result) {
    iUI_HWindow* d = Find(dialog);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->endResult = result;
    return TRUE;
}

// Searches direct children only, and the first one wins if ids are repeated.
HWND GetDlgItem(HWND dialog, int id) {
    const iUI_HWindow* d = Find(dialog);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    for (HWND child : d->children)
        if (const iUI_HWindow* c = Find(child); c && c->id == id) return child;
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return 0;
}

int GetDlgCtrlID(HWND control) {
    const iUI_HWindow* c = Find(control);
    return c ? c->id : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    // Emptied first, so the caller gets a valid empty string even when the control does not exist.
    if (buffer && size > 0) buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, buffer, size)) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[64];
    if (translated) *translated = FALSE;
    // A length of 0 can also mean an existing control without text. That case goes on to the
    // parsing, which finds no digits and fails there.
    if (!GetDlgItemTextA(dialog, id, text, sizeof text) && !GetDlgItem(dialog, id)) return 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // The whole text must be a number, so "12abc" fails. "-5" is accepted only when signed, and
    // comes back as 4294967291, which the caller casts to int to get -5 again.
    bool ok = end != text && *end == '\0' && (isSigned || value >= 0) && value >= INT32_MIN && value <= UINT32_MAX;
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest result is "-2147483648", 11 characters and the terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

// Splits at the first blank: "101 press 1" gives target "101" and step "press 1". An answer
// without a target or without a step is refused. A target cannot contain a blank itself.
bool iUI_SplitDialogAnswer(const std::string& answer, std::string& target, std::string& step) {
    size_t blank = answer.find(' ');
    if (blank == std::string::npos || blank == 0) return false;
    target = answer.substr(0, blank);
    step = answer.substr(blank + 1);
    return !step.empty();
}

// Takes the first queued step meant for this dialog and removes it, so steps are used in their
// written order. Answers for other dialogs or of other kinds stay in the queue. An empty name
// restricts the match to the number.
bool iUI_TakeDialogStep(int id, const std::string& name, std::string& step) {
    auto& answers = iUI_GetState().answers;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        std::string target, s;
        if (it->kind != "dialog" || !iUI_SplitDialogAnswer(it->value, target, s)) continue;
        if (target != std::to_string(id) && (name.empty() || target != name)) continue;
        step = s;
        answers.erase(it);
        return true;
    }
    return false;
}

namespace {

// "verb argument", the argument "control=value" for set and select.
void SplitStep(const std::string& step, std::string& verb, std::string& control, std::string& value) {
    size_t blank = step.find(' ');
    verb = step.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    size_t eq = rest.find('=');
    control = rest.substr(0, eq);
    value = eq == std::string::npos ? std::string() : rest.substr(eq + 1);
}

// A mouse press: through the host window's mouse-down procedure when the
// dialog is a host window, else as a Windows message.
void Click(HWND dialog, int x, int y) {
    bool handled = false;
    iUI_GetState().windows.ForEach([&](ASUns32 handle, iUI_Window& w) {
        // The callback cannot stop the iteration, so this flag keeps the press from being
        // delivered twice.
        if (handled || w.hwnd != dialog || !w.hasHandler) return;
        if (auto proc = iUI_Proc<AVWindowMouseDownProc>(w.handler.mouseDown)) {
            AVPlatformEvent event{WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))};
            handled = true;
            proc(handle, x, y, &event);
        }
    });
    if (!handled) SendMessageA(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace

// Returns false only when the step makes no sense for this dialog. A step that is understood but
// blocked, such as a press on a disabled button, is recorded and still returns true. Steps aimed
// at the dialog as a whole come first, since they need no control.
bool iUI_ApplyWindowsDialogStep(HWND dialog, const std::string& step) {
    std::string verb, name, value;
    SplitStep(step, verb, name, value);
    int id = Find(dialog) ? Find(dialog)->templateId : 0;
    iUI_Record("dialog", std::to_string(id) + " " + step);
    std::string error;
    if (!iUI_CheckDialogStep(step, error)) return false;
    if (verb == "click") {
        AVDevCoord x = 0, y = 0;
        if (!name.empty()) iUI_ParsePoint(name, x, y);
        Click(dialog, x, y);
        return true;
    }
    if (verb == "close") {
        SendMessageA(dialog, WM_CLOSE, 0, 0);
        return true;
    }
    if (verb == "end") {
        // Goes past the dialog procedure, which gets no chance to refuse.
        EndDialog(dialog, std::strtol(name.c_str(), nullptr, 10));
        return true;
    }
    HWND control = FindControl(dialog, name);
    if (!control) {
        // A press of OK or Cancel without such a control is a command all the same.
        if (verb == "press" && (name == "1" || name == "2")) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(std::atoi(name.c_str())), BN_CLICKED), 0);
            return true;
        }
        return false;
    }
    // Sending messages directly would reach a disabled or hidden control too, so the test that a
    // user's input would meet is made here. Visibility means the control's own flag, not that of
    // the dialog.
    if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
        std::string why = "the item is disabled or hidden";
        if (verb == "press-if-enabled") {
            iUI_Record("dialog", std::to_string(id) + " " + step, "skipped: " + why);
            return true;
        }
        iUI_Record("dialog", std::to_string(id) + " " + step, why);
        iUI_NoteIssue("the step \"" + step + "\" of dialog " + std::to_string(id) + " could not be carried out: " + why);
        return true;
    }
    if (verb == "press" || verb == "press-if-enabled") {
        SendMessageA(control, BM_CLICK, 0, 0);
    } else if (verb == "check" || verb == "uncheck") {
        // BM_SETCHECK is used instead of a click because a click toggles: "check" on a checked box
        // must leave it checked. It sends no notification, so the parent is told separately.
        SendMessageA(control, BM_SETCHECK, verb == "check" ? BST_CHECKED : BST_UNCHECKED, 0);
        Notify(control, BN_CLICKED);
    } else if (verb == "set") {
        SetWindowTextA(control, value.c_str());
        // Setting the text does not notify the parent by itself, and a dialog that reacts to edits
        // waits for this code.
        Notify(control, static_cast<WORD>(EN_CHANGE));
    } else if (verb == "select") {
        iUI_HWindow* c = Find(control);
        char* end = nullptr;
        long index = std::strtol(value.c_str(), &end, 10);
        // Text that is not entirely a number is looked up among the entries, so "2" means index 2
        // even if an entry reads "2".
        if (value.empty() || *end) {
            auto it = std::find(c->strings.begin(), c->strings.end(), value);
            if (it == c->strings.end()) return false;
            index = it - c->strings.begin();
        }
        bool combo = c->className == "ComboBox";
        if (SendMessageA(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0) < 0) return false;
        // The list box code for a changed selection has the same value, 1, so one notification
        // serves both classes.
        Notify(control, CBN_SELCHANGE);
    } else {
        return false;
    }
    return true;
}

BOOL ChooseColorA(CHOOSECOLORA* choose) {
    // The caller has to fill in lStructSize beforehand; a smaller value is rejected.
    if (!choose || choose->lStructSize < sizeof(CHOOSECOLORA)) return FALSE;
    char start[32];
    std::snprintf(start, sizeof start, "%u,%u,%u", GetRValue(choose->rgbResult), GetGValue(choose->rgbResult),
                  GetBValue(choose->rgbResult));
    int rgb[3] = {0, 0, 0};
    std::string detail;
    bool chosen = iUI_AnswerColor("the colour chooser", rgb, detail);
    // On cancel the caller's colour stays as it was.
    if (chosen) choose->rgbResult = RGB(static_cast<BYTE>(rgb[0]), static_cast<BYTE>(rgb[1]), static_cast<BYTE>(rgb[2]));
    iUI_Record("color", start, detail);
    return chosen ? TRUE : FALSE;
}
