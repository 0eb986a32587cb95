// Hooks of the calling thread's mouse and keyboard input.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "UI/UI_WinUser.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"
#include "WIN32/WIN32_System.h"

namespace {

// The hooks whose procedures run now, the innermost last: CallNextHookEx
// goes on from the innermost.
std::vector<HHOOK>& RunningHooks() {
    static std::vector<HHOOK> running;
    return running;
}

// Runs the newest hook of the kind installed before position end of the
// list (the whole list: its size); 0 when there is none.
LRESULT CallHooksFrom(size_t end, int type, int code, WPARAM wParam, LPARAM lParam) {
    const std::vector<iUI_Hook>& hooks = iUI_GetState().hooks;
    for (size_t i = std::min(end, hooks.size()); i-- > 0;) {
        if (hooks[i].type != type) continue;
        HHOOK handle = hooks[i].handle;
        auto proc = reinterpret_cast<HOOKPROC>(hooks[i].proc);
        RunningHooks().push_back(handle);
        struct Pop {
            ~Pop() { RunningHooks().pop_back(); }
        } pop;
        return proc(code, wParam, lParam);
    }
    return 0;
}

// A coordinate of the window moved to the screen: the sum is held at the
// ends of the coordinates' range, so that a point far outside the window
// stays far outside instead of wrapping round.
LONG ScreenCoordinate(LONG origin, int offset) {
    const std::int64_t sum = std::int64_t(origin) + offset;
    return static_cast<LONG>(std::clamp<std::int64_t>(sum, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

size_t HookIndexOf(HHOOK hook) {
    const std::vector<iUI_Hook>& hooks = iUI_GetState().hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].handle == hook) return i;
    return hooks.size();
}

}  // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE module, DWORD threadId) {
    if (idHook != WH_MOUSE && idHook != WH_KEYBOARD) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return 0;
    }
    if (!procedure) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return 0;
    }
    if (threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    iUI_State& s = iUI_GetState();
    if (s.hookInstallFails) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    iUI_Hook hook;
    hook.handle = s.nextHook++;
    if (s.nextHook == 0) s.nextHook = 1;
    hook.type = idHook;
    hook.proc = reinterpret_cast<void*>(procedure);
    s.hooks.push_back(hook);
    return hook.handle;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    // The chain goes on after the hook that runs now (after the given one
    // when called outside a hook procedure).
    HHOOK from = RunningHooks().empty() ? hook : RunningHooks().back();
    size_t index = HookIndexOf(from);
    const std::vector<iUI_Hook>& hooks = iUI_GetState().hooks;
    if (index >= hooks.size()) return 0;
    return CallHooksFrom(index, hooks[index].type, code, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    if (iUI_GetState().unhookFails) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<iUI_Hook>& hooks = iUI_GetState().hooks;
    size_t index = HookIndexOf(hook);
    if (index >= hooks.size()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

std::size_t UI_CountHooks() { return iUI_GetState().hooks.size(); }

void UI_SetHookCallsFail(bool install, bool unhook) {
    iUI_GetState().hookInstallFails = install;
    iUI_GetState().unhookFails = unhook;
}

bool iUI_MouseThroughHooks(UINT message, HWND window, int x, int y) {
    MOUSEHOOKSTRUCT mouse{};
    mouse.hwnd = window;
    mouse.pt = POINT{x, y};
    if (const iUI_HWindow* w = iUI_FindHWindow(window)) {
        RECT client = iUI_ClientRectOnScreen(*w);
        mouse.pt = POINT{ScreenCoordinate(client.left, x), ScreenCoordinate(client.top, y)};
    }
    mouse.wHitTestCode = 1;  // the client area
    return CallHooksFrom(iUI_GetState().hooks.size(), WH_MOUSE, HC_ACTION, message, reinterpret_cast<LPARAM>(&mouse)) != 0;
}

bool iUI_KeyThroughHooks(WPARAM key, bool up) {
    LPARAM flags = up ? static_cast<LPARAM>(0xC0000001u) : 1;
    return CallHooksFrom(iUI_GetState().hooks.size(), WH_KEYBOARD, HC_ACTION, key, flags) != 0;
}
