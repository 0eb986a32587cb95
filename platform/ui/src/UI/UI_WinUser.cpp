/*
 * Keeps a table of simulated windows and passes messages between them by direct calls.
 * CreateWindowExA picks a procedure by class name, stores a record under a new handle and sends
 * WM_CREATE; most later changes go through SendMessageA, so a replaced procedure sees them, with
 * DefWindowProcA as the fallback. A handler may destroy windows, so handles are looked up again
 * after a message, and dead records are kept until the outermost delivery returns. Message boxes
 * are answered from a script or by their first button, and the outcome is recorded.
 */
#include "UI/UI_WinUser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_System.h"

namespace {

struct Windows {
    // Owns the records. Pointers handed out by iUI_FindHWindow are borrowed from here.
    std::map<HWND, std::unique_ptr<iUI_HWindow>> all;
    std::map<std::string, WNDPROC> classes;
    // Records of destroyed windows, freed when no message is being delivered
    // (a window procedure further up may still hold its record).
    std::vector<std::unique_ptr<iUI_HWindow>> graveyard;
    // Number of SendMessageA calls now on the stack; the graveyard may be emptied only at 0.
    int dispatchDepth = 0;
};

Windows& TheWindows() {
    static Windows w;
    return w;
}

// WS_CAPTION consists of two bits, one of which is WS_BORDER. Any of the bits is enough for a
// frame, while HasCaption needs both, so a window with WS_BORDER alone has a frame but no caption.
// Child windows have neither.
bool HasFrame(const iUI_HWindow& w) {
    if (w.style & WS_CHILD) return false;
    return (w.style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | DS_MODALFRAME)) != 0;
}

bool HasCaption(const iUI_HWindow& w) { return !(w.style & WS_CHILD) && (w.style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

// A record stays in memory for a while after destruction, but it is no longer found here. The
// pointer should not be kept across a message without a new lookup.
iUI_HWindow* iUI_FindHWindow(HWND hwnd) {
    auto& all = TheWindows().all;
    auto it = all.find(hwnd);
    return it == all.end() || it->second->destroyed ? nullptr : it->second.get();
}

// Registering a name again replaces its procedure for windows created from then on.
void iUI_RegisterWindowClass(const std::string& name, WNDPROC procedure) { TheWindows().classes[name] = procedure; }

// Returns a copy of the handles, so a caller can destroy windows while walking through it.
std::vector<HWND> iUI_AllWindows() {
    std::vector<HWND> list;
    for (const auto& [h, w] : TheWindows().all)
        if (!w->destroyed) list.push_back(h);
    return list;
}

void iUI_DestroyAllWindows() {
    // Top-level windows first; each takes its children along.
    for (HWND h : iUI_AllWindows()) {
        iUI_HWindow* w = iUI_FindHWindow(h);
        // A handle in the list may already have gone along with its parent, which the lookup
        // shows.
        if (w && !iUI_FindHWindow(w->parent)) DestroyWindow(h);
    }
    TheWindows().all.clear();
    if (TheWindows().dispatchDepth == 0) TheWindows().graveyard.clear();
}

// Takes the borders and caption off the window's rectangle, in screen coordinates.
// AdjustWindowRectEx does the reverse, so the two must be changed together.
RECT iUI_ClientRectOnScreen(const iUI_HWindow& w) {
    RECT r = w.rect;
    if (HasFrame(w)) {
        r.left += WIN_BORDER;
        r.right -= WIN_BORDER;
        r.bottom -= WIN_BORDER;
        r.top += WIN_BORDER + (HasCaption(w) ? WIN_CAPTION : 0);
    }
    // A window smaller than its own frame would get a negative size; it gets an empty client area
    // instead.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, std::uintptr_t menuOrId, HINSTANCE instance, void* param) {
    iUI_HWindow* parentWindow = nullptr;
    if (parent) {
        parentWindow = iUI_FindHWindow(parent);
        if (!parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    std::string cls = className ? className : "";
    auto& classes = TheWindows().classes;
    auto c = classes.find(cls);
    auto w = std::make_unique<iUI_HWindow>();
    w->className = cls;
    w->text = title ? title : "";
    w->parent = parent;
    w->style = style;
    w->exStyle = exStyle;
    w->visible = (style & WS_VISIBLE) != 0;
    w->enabled = (style & WS_DISABLED) == 0;
    // An unknown class is not an error: the window just behaves in the default way.
    w->procedure = c != classes.end() && c->second ? c->second : &DefWindowProcA;
    w->id = static_cast<int>(menuOrId & 0xFFFF);
    w->instance = instance;
    int ox = 0, oy = 0;
    // Records hold screen coordinates, while a child is placed relative to its parent's client
    // area: x = 10 in a client area that begins at 100 is stored as 110.
    if (parentWindow && (style & WS_CHILD)) {
        RECT client = iUI_ClientRectOnScreen(*parentWindow);
        ox = client.left;
        oy = client.top;
    }
    w->rect = RECT{ox + x, oy + y, ox + x + std::max(width, 0), oy + y + std::max(height, 0)};
    HWND h = WIN32_NewHandle();
    // Stored before WM_CREATE is sent, so the procedure can already use the handle.
    TheWindows().all.emplace(h, std::move(w));
    // Windows without WS_CHILD are listed as well, so a dialog is destroyed together with its
    // parent.
    if (parentWindow) parentWindow->children.push_back(h);
    SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param));
    // The result of WM_CREATE is not looked at; creation fails here only if the window was
    // destroyed during that message.
    return iUI_FindHWindow(h) ? h : 0;
}

BOOL DestroyWindow(HWND window) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A procedure may call DestroyWindow again while it handles WM_DESTROY, and without this check
    // that would recurse.
    if (w->destroying) return TRUE;
    w->destroying = true;
    SendMessageA(window, WM_DESTROY, 0, 0);
    w = iUI_FindHWindow(window);
    if (w) {
        // Copied because each child removes itself from this list as it is destroyed. The children
        // go after WM_DESTROY and before WM_NCDESTROY, so the window still has them in the first
        // message and not in the second.
        std::vector<HWND> children = w->children;
        for (HWND child : children) DestroyWindow(child);
    }
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    w = iUI_FindHWindow(window);
    if (!w) return TRUE;
    if (iUI_HWindow* p = iUI_FindHWindow(w->parent)) {
        auto& kids = p->children;
        kids.erase(std::remove(kids.begin(), kids.end(), window), kids.end());
    }
    // Set before the callback, so that lookups of this handle made from there already fail.
    w->destroyed = true;
    iUI_OnWindowDestroyed(window);
    Windows& all = TheWindows();
    auto it = all.all.find(window);
    // The record is moved, not freed, because a procedure further up the stack may still use it.
    // Outside any delivery it is freed two lines below.
    all.graveyard.push_back(std::move(it->second));
    all.all.erase(it);
    if (all.dispatchDepth == 0) all.graveyard.clear();
    return TRUE;
}

BOOL IsWindow(HWND window) { return iUI_FindHWindow(window) ? TRUE : FALSE; }

HWND GetParent(HWND window) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    return w ? w->parent : 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read once before the call, so a procedure replaced during this message takes effect with the
    // next one.
    WNDPROC procedure = w->procedure;
    if (!procedure) return 0;
    Windows& all = TheWindows();
    // The destructor lowers the count on every way out, exceptions included, and the outermost
    // delivery frees the destroyed records.
    struct Depth {
        Windows& all;
        explicit Depth(Windows& a) : all(a) { ++all.dispatchDepth; }
        ~Depth() {
            if (--all.dispatchDepth == 0) all.graveyard.clear();
        }
    } depth(all);
    return procedure(window, message, wParam, lParam);
}

// Lets a replacement procedure pass a message on to the one that SetWindowLongPtrA returned. It
// checks neither the window nor the delivery depth, so it belongs inside a message being
// delivered.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam is the buffer size with the terminator: "Hello" with a size of 4 gives "Hel"
            // and returns 3.
            size_t n = std::min<size_t>(w->text.size(), wParam - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT:
            // Painting validates the window.
            w->hasUpdate = false;
            w->update = RECT{0, 0, 0, 0};
            return 0;
        // WM_MOVE and WM_SIZE originate here, so a procedure that handles this message without
        // passing it on does not receive them. The flags set by SetWindowPos suppress whichever
        // did not change.
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOMOVE)) {
                RECT client = iUI_ClientRectOnScreen(*w);
                SendMessageA(window, WM_MOVE, 0,
                             MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
            }
            // The WM_MOVE handler may have destroyed the window, so it is looked up again.
            w = iUI_FindHWindow(window);
            if (w && !(pos->flags & SWP_NOSIZE)) {
                RECT client = iUI_ClientRectOnScreen(*w);
                SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                             MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                        static_cast<WORD>(client.bottom - client.top)));
            }
            return 0;
        }
        default:
            return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
        // The caller should keep the previous procedure in order to chain to it through
        // CallWindowProcA.
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(w->procedure);
            w->procedure = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            break;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(w->style);
            // The visible and enabled flags were derived from the style at creation and are not
            // derived again here. Frame and caption do follow, since they are read from the style
            // each time.
            w->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            previous = w->id;
            w->id = static_cast<int>(value);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    // The previous value can itself be 0, so clearing the error is what lets a caller tell success
    // from failure.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
        case GWLP_USERDATA: return w->userData;
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWL_ID: return w->id;
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

BOOL SetPropA(HWND window, const char* name, void* data) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w || !name) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Setting a name again replaces the pointer and leaves the old data to its owner.
    w->properties[name] = data;
    return TRUE;
}

void* GetPropA(HWND window, const char* name) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w || !name) return nullptr;
    auto it = w->properties.find(name);
    return it == w->properties.end() ? nullptr : it->second;
}

// Hands the stored pointer back, so the caller can release what it refers to.
void* RemovePropA(HWND window, const char* name) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w || !name) return nullptr;
    auto it = w->properties.find(name);
    if (it == w->properties.end()) return nullptr;
    void* data = it->second;
    w->properties.erase(it);
    return data;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w || !rect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w || !rect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT c = iUI_ClientRectOnScreen(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // A temporary record lets the frame tests work on a bare style. With a caption, a client area
    // of 200 by 100 grows by two borders in each direction and by the caption height at the top.
    iUI_HWindow probe;
    probe.style = style;
    if (HasFrame(probe)) {
        rect->left -= WIN_BORDER;
        rect->right += WIN_BORDER;
        rect->bottom += WIN_BORDER;
        rect->top -= WIN_BORDER + (HasCaption(probe) ? WIN_CAPTION : 0);
    }
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Child windows are placed in the client coordinates of their parent.
    int ox = 0, oy = 0;
    if ((w->style & WS_CHILD) && iUI_FindHWindow(w->parent)) {
        RECT client = iUI_ClientRectOnScreen(*iUI_FindHWindow(w->parent));
        ox = client.left;
        oy = client.top;
    }
    WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
    // The current position is converted to the parent's coordinates, so the formula below gives
    // the same place again: a child at 130 in a client area starting at 100 gets x = 30.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left - ox;
        pos.y = w->rect.top - oy;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    // The procedure may change the position and size in this structure, and the changed values are
    // the ones applied below.
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    w = iUI_FindHWindow(window);
    if (!w) return FALSE;
    RECT before = w->rect;
    w->rect = RECT{ox + pos.x, oy + pos.y, ox + pos.x + std::max(pos.cx, 0), oy + pos.y + std::max(pos.cy, 0)};
    // Flags changed by the procedure are dropped. An unchanged position or size is then marked as
    // such, which spares the window an empty WM_MOVE or WM_SIZE.
    pos.flags = flags;
    if (before.left == w->rect.left && before.top == w->rect.top) pos.flags |= SWP_NOMOVE;
    if (before.right - before.left == w->rect.right - w->rect.left &&
        before.bottom - before.top == w->rect.bottom - w->rect.top)
        pos.flags |= SWP_NOSIZE;
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    BOOL ok = SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok && repaint) {
        // The messages sent by SetWindowPos may have destroyed the window.
        if (iUI_HWindow* w = iUI_FindHWindow(window)) {
            RECT c = iUI_ClientRectOnScreen(*w);
            w->hasUpdate = true;
            w->update = RECT{0, 0, c.right - c.left, c.bottom - c.top};
        }
    }
    return ok;
}

BOOL ShowWindow(HWND window, int command) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Returns the earlier visibility, not success. Any command other than SW_HIDE shows the
    // window, and WM_SHOWWINDOW is sent only when the state really changes.
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (show != w->visible) {
        w->visible = show;
        SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    return w && w->visible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The result tells whether the window was disabled before, the opposite of what
    // IsWindowEnabled reports.
    BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    bool on = enable != FALSE;
    if (on != w->enabled) {
        w->enabled = on;
        SendMessageA(window, WM_ENABLE, on ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    iUI_HWindow* w = iUI_FindHWindow(window);
    return w && w->enabled ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    if (!iUI_FindHWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through the window's procedure, so a replacement sees the text and must return nonzero
    // for the call to count as a success.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Leaves an empty string if the procedure does not fill the buffer.
    buffer[0] = '\0';
    if (!iUI_FindHWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

std::size_t UI_CountWindows() { return iUI_AllWindows().size(); }

// ---- message boxes -------------------------------------------------------

namespace {

struct BoxButton {
    // The lower-case word a script uses; the title goes into the record and the result to the
    // caller.
    const char* answer;
    const char* title;
    int result;
};

// The low four bits choose the button set and the next four the icon: MB_YESNO with
// MB_ICONQUESTION is 0x24, so 4 is looked up here and 0x20 in IconOf. The first button listed is
// the default answer.
std::vector<BoxButton> ButtonsOf(UINT type) {
    switch (type & 0xF) {
        case MB_OKCANCEL: return {{"ok", "OK", IDOK}, {"cancel", "Cancel", IDCANCEL}};
        case MB_ABORTRETRYIGNORE: return {{"abort", "Abort", IDABORT}, {"retry", "Retry", IDRETRY}, {"ignore", "Ignore", IDIGNORE}};
        case MB_YESNOCANCEL: return {{"yes", "Yes", IDYES}, {"no", "No", IDNO}, {"cancel", "Cancel", IDCANCEL}};
        case MB_YESNO: return {{"yes", "Yes", IDYES}, {"no", "No", IDNO}};
        case MB_RETRYCANCEL: return {{"retry", "Retry", IDRETRY}, {"cancel", "Cancel", IDCANCEL}};
        default: return {{"ok", "OK", IDOK}};
    }
}

const char* IconOf(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONHAND: return "error";
        case MB_ICONQUESTION: return "question";
        case MB_ICONEXCLAMATION: return "warning";
        case MB_ICONASTERISK: return "information";
        default: return "no icon";
    }
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    std::vector<BoxButton> buttons = ButtonsOf(type);
    const BoxButton* chosen = &buttons[0];
    std::string answer;
    // Only looked at for now, because whether the answer is used up depends on the buttons of this
    // box.
    bool scripted = iUI_PeekAnswer("box", answer);
    bool closed = false;
    if (scripted) {
        for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const BoxButton* match = nullptr;
        for (const auto& b : buttons)
            if (answer == b.answer) match = &b;
        if (!match && answer == "close") {
            // The close button answers Cancel, where the box has one; an OK box closes with OK.
            for (const auto& b : buttons)
                if (b.result == IDCANCEL || buttons.size() == 1) match = &b;
            closed = match != nullptr;
        }
        if (!match && buttons.size() == 1) {
            // A box of one button asks nothing: an answer that names no button
            // of it is kept for the question it was meant for.
            scripted = false;
            // Cleared so that no issue is noted below for an answer that was left in the queue.
            answer.clear();
        } else {
            std::string taken;
            // An answer to a real question is used up even if it fits no button; otherwise it
            // would block the boxes that follow. "maybe" for a Yes/No box is taken, the box
            // answers Yes and an issue is noted.
            iUI_TakeAnswer("box", taken);
            if (match)
                chosen = match;
            else
                scripted = false;
        }
    }
    std::string detail = std::string("caption \"") + (caption ? caption : "Error") + "\", " + IconOf(type) + ", buttons";
    for (const auto& b : buttons) detail += std::string(" ") + b.title;
    detail += std::string(", answer ") + chosen->title + (closed ? " (closed)" : "") + (scripted ? "" : " (default)");
    iUI_Record("box", text ? text : "", detail);
    // A box of one button asks nothing; one of more buttons is a question.
    std::string shown = std::string("the message box \"") + (text ? text : "") + "\"";
    // Reports two different cases: an answer that was used up without fitting, and a question for
    // which the script had no answer.
    if (!answer.empty() && !scripted)
        iUI_NoteIssue("the answer box=" + answer + " names no button of " + shown + ": it took its default");
    else if (!scripted && buttons.size() > 1)
        iUI_NoteIssue(shown + " took its default answer " + buttons[0].title);
    return chosen->result;
}
