#pragma once
// The Windows window calls of the in-memory model: windows with window
// procedures, properties, user data, rectangles and messages, and message
// boxes answered from the script (UI_Script kind "box") and written to the
// transcript (kind "box").
//
// Coordinates are screen pixels; a window's client area is its rectangle
// less a border of WIN_BORDER pixels on each side and, for windows with a
// caption, WIN_CAPTION pixels at the top. Messages are delivered at once, in
// the calling thread: SendMessageA calls the window procedure.
#include <string>

#include "WIN32/WIN32_Types.h"

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int WIN_BORDER = 3;
constexpr int WIN_CAPTION = 19;

// Window styles (the ones the model knows).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD DS_MODALFRAME = 0x00000080;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE size types.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// The record of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;

constexpr inline WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr inline WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr inline LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// Creates a window of a class: the model's classes "VornMain", "VornDocument",
// "VornPageView", "VornWindow" and the dialog and control classes use the
// default window procedure. The rectangle is (x, y, x + width, y + height).
// WM_CREATE is sent before the call returns.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, std::uintptr_t menuOrId, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY to the window and its children (children
// first), then forgets them.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
BOOL SetPropA(HWND window, const char* name, void* data);
void* GetPropA(HWND window, const char* name);
void* RemovePropA(HWND window, const char* name);

BOOL GetWindowRect(HWND window, RECT* rect);
// The client area in client coordinates (left and top 0).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int size);

// Message boxes.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box in the transcript and answers it from the script: the
// answer "close" presses the close button (Cancel where the box has one,
// else the box cannot be closed that way and the default is taken).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The number of windows that exist (for tests).
std::size_t UI_CountWindows();

// Painting: a window's update region is a rectangle (client coordinates).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// The update rectangle; FALSE (and an empty rectangle) when there is none.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT when the window has an update region. A window procedure
// that leaves the region as it is gets at most one WM_PAINT per call.
BOOL UpdateWindow(HWND window);

// The keys held down now (the host's modifier keys, UI_App::SetModifiers):
// the high bit (0x8000) is set while the key is down.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_SPACE = 0x20;
SHORT GetAsyncKeyState(int key);

// Hooks of the calling thread's input (the only kind the host has: a hook of
// another thread, or of every thread, is refused with
// ERROR_INVALID_PARAMETER). The host passes the input it delivers to page
// views, a click or a key, through the chain of hooks of its kind, the
// newest first: a procedure that answers non-zero swallows the input; one
// that passes it on calls CallNextHookEx, which runs the next older hook
// (and answers 0 past the oldest). Without other windows a hook sees only
// what the host delivers.
typedef HANDLE HHOOK;
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_KEYBOARD = 2;  // wParam the virtual key, lParam bit 31 set when the key goes up
constexpr int WH_MOUSE = 7;     // wParam the mouse message, lParam a MOUSEHOOKSTRUCT*
constexpr int HC_ACTION = 0;
constexpr int VK_TAB = 0x09;
constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
constexpr DWORD ERROR_INVALID_FILTER_PROC = 1427;
constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
struct MOUSEHOOKSTRUCT {
    POINT pt;             // on the screen
    HWND hwnd;            // the window the mouse message goes to
    UINT wHitTestCode;
    std::uintptr_t dwExtraInfo;
};
HHOOK SetWindowsHookExA(int idHook, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL UnhookWindowsHookEx(HHOOK hook);
// The hooks installed now (for tests).
std::size_t UI_CountHooks();
// Makes SetWindowsHookExA and UnhookWindowsHookEx fail (ERROR_ACCESS_DENIED)
// until they are let work again (for tests of what a caller does then).
void UI_SetHookCallsFail(bool install, bool unhook);

// A device context for a window (for measuring text: nothing is shown), to
// be given back with ReleaseDC. Null for a window that does not exist.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Timers on the host's virtual clock (UI_App::AdvanceClock): a due timer
// sends WM_TIMER (wParam the timer id) or calls its procedure.
typedef void (*TIMERPROC)(HWND window, UINT message, std::uintptr_t id, DWORD time);
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, std::uintptr_t id);
std::size_t UI_CountTimers();

// Dialogs from the dialog templates of a module's resources. Controls are
// made from the template's items: kinds "button" (styles "default",
// "checkbox", "radio"), "edit", "static", "picture", "combobox", "listbox",
// and "group"; their ids are their control ids. Dialog units become pixels
// as x * 3 / 2 and y * 13 / 8.
typedef LRESULT (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateDialogParamA(HINSTANCE module, const char* templateName, HWND parent, DLGPROC procedure, LPARAM param);
// Runs the dialog modally: its steps come from the script (UI_Script kind
// "dialog", addressed to the template id), until EndDialog or its window is
// destroyed. Without steps the dialog is pressed OK, then clicked, then
// closed, then ended with IDCANCEL. Returns the EndDialog result, or -1 when
// the template is missing (0 when the window went without EndDialog).
LRESULT DialogBoxParamA(HINSTANCE module, const char* templateName, HWND parent, DLGPROC procedure, LPARAM param);
BOOL EndDialog(HWND dialog, LRESULT result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);

// Control messages.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT LB_ERR = -1;
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr WPARAM IMAGE_ICON = 1;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD EN_CHANGE = 0x0300;
constexpr inline WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// The colour chooser, answered from the script (kind "color": "r,g,b" or
// "cancel"; without an answer it is cancelled).
struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
BOOL ChooseColorA(CHOOSECOLORA* choose);
