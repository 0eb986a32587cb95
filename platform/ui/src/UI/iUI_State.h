#pragma once
// The state of the host's user interface: one process-wide record.
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_Guard.h"
#include "HOST/HOST_HandleTable.h"
#include "HOST/HOST_Kernel.h"
#include "UI/UI_Types.h"

struct iUI_Callback {
    ASCallback proc = 0;
    void* data = nullptr;
};

struct iUI_Menu {
    std::string title;
    std::string name;
    ASExtension owner = 0;
    std::vector<AVMenuItem> items;
    AVMenuItem parentItem = 0;  // the item that opens this menu as its submenu
    bool onMenubar = false;
    int refs = 0;               // references held by callers
};

struct iUI_MenuItem {
    std::string title;
    std::string name;
    AVMenu submenu = 0;         // the item holds a reference to it
    AVMenu parent = 0;
    bool longMenusOnly = false;
    char shortcut = 0;
    AVFlagBits16 flags = 0;
    AVIcon icon = 0;
    ASExtension owner = 0;
    iUI_Callback execute;
    iUI_Callback computeEnabled;
    iUI_Callback computeMarked;
    int refs = 0;
};

struct iUI_ToolButton {
    std::string name;
    AVIcon icon = 0;
    bool longOnly = false;
    bool separator = false;
    std::string helpText;
    AVToolBar toolBar = 0;
    iUI_Callback execute;
    iUI_Callback computeEnabled;
    iUI_Callback computeMarked;
    bool enabled = true;        // as last computed
    bool marked = false;
};

struct iUI_ToolBar {
    std::string name;
    std::string title;
    std::vector<AVToolButton> buttons;
    bool hasPosition = false;
    AVToolBarPositionRec position{};
    std::string floatingWindowName;
};

struct iUI_Tool {
    // A copy of the caller's record: the host never reads the caller's memory
    // after registration, so a plug-in that goes away leaves no dangling
    // record; its destroyed callbacks make the tool inert.
    bool hasRecord = false;
    AVToolRec record{};
    std::string builtInType;  // the host's own tools have no record
};

struct iUI_Window {
    HWND hwnd = 0;
    ASInt32 layer = 0;
    AVFlagBits32 flags = 0;
    bool hasHandler = false;
    AVWindowHandlerRec handler{};  // a copy of the caller's record
    ASExtension owner = 0;
    void* ownerData = nullptr;
    bool ownsPlatformWindow = false;
    bool visible = false;
    AVDoc doc = 0;
};

struct iUI_PageView {
    AVDoc doc = 0;
    ASInt32 pageNum = 0;
    PDPage page = 0;            // acquired while shown
    ASFixed zoom = ASFixedOne;
    AVDevCoord xOrigin = 0;     // scroll offsets of the page's top-left corner
    AVDevCoord yOrigin = 0;
    AVDevCoord width = 800;     // aperture size
    AVDevCoord height = 600;
    HWND hwnd = 0;
    HDC dc = 0;
    HBITMAP surface = 0;
    HGDIOBJ previousBitmap = 0;
    bool invalid = true;
    AVDevRect invalidRect{0, 0, 800, 600};
    int drawCount = 0;
    int portsAcquired = 0;
    AVDevCoord mouseX = 0;
    AVDevCoord mouseY = 0;
    bool hasFocusAnnot = false;
    PDAnnot focusAnnot{0, 0};
};

struct iUI_Doc {
    PDDoc pdDoc = 0;
    AVWindow window = 0;
    AVPageView pageView = 0;
    std::string title;
    AVTool activeTool = 0;
    std::string input;  // the file the user opened it from (never written)
};

struct iUI_Notification {
    NSelector selector = 0;
    ASExtension owner = 0;
    ASCallback proc = 0;
    void* data = nullptr;
};

struct iUI_Answer {
    std::string kind;
    std::string value;
};

// A Windows hook of the calling thread (SetWindowsHookExA).
struct iUI_Hook {
    HANDLE handle = 0;
    int type = 0;
    void* proc = nullptr;  // the HOOKPROC
};

struct iUI_State {
    bool initialized = false;
    // application
    AVTVersionNumPart major = 7;
    AVTVersionNumPart minor = 0;
    std::string language = "ENU";
    int modalDepth = 0;
    std::vector<AVWindow> modalWindows;
    AVCursor cursor = 1;
    bool waitCursor = false;
    AVFlagBits16 modifiers = 0;
    int cancelAfterPolls = -1;  // the host's cancel procedure answers true after this many polls; -1 never
    int cancelPolls = 0;
    bool cancelRequested = false;
    const volatile std::sig_atomic_t* cancelFlag = nullptr;  // set by a signal handler
    HWND mainWindow = 0;
    std::vector<iUI_Notification> notifications;
    std::vector<iUI_Callback> idleProcs;
    std::vector<iUI_Callback> drawProcs;
    std::vector<std::pair<ASAtom, iUI_Callback>> contextMenuProcs;
    std::vector<std::string> debugText;
    std::string debugPending;

    // menus
    AVMenubar menubar = 1;
    std::vector<AVMenu> menubarMenus;
    HOST_HandleTable<iUI_Menu> menus;
    HOST_HandleTable<iUI_MenuItem> items;

    // toolbars, buttons and tools
    AVToolBar mainToolBar = 0;
    HOST_HandleTable<iUI_ToolBar> toolBars;
    HOST_HandleTable<iUI_ToolButton> buttons;
    HOST_HandleTable<iUI_Tool> tools;
    AVTool defaultTool = 0;
    AVTool activeTool = 0;
    AVTool lastActiveTool = 0;
    bool activeToolPersistent = false;
    int toolBarCapacity = 40;

    // documents, page views and windows
    HOST_HandleTable<iUI_Doc> docs;
    std::vector<AVDoc> docOrder;  // front document first
    HOST_HandleTable<iUI_PageView> pageViews;
    HOST_HandleTable<iUI_Window> windows;
    AVDevCoord defaultViewWidth = 800;
    AVDevCoord defaultViewHeight = 600;
    // Views that wait to be drawn are drawn only when looked at.
    bool drawOnlyWhenLooked = false;

    // transcript and script
    struct Line {
        std::string kind;
        std::string text;
        std::string detail;
    };
    std::vector<Line> transcript;
    void* echo = nullptr;  // a FILE* that receives each transcript line
    std::vector<iUI_Answer> answers;
    // What the script left to the host: questions answered by default,
    // steps not understood or not applicable, dialogs the host ended.
    std::vector<std::string> issues;

    // Windows hooks, in the order they were installed (the newest runs first).
    std::vector<iUI_Hook> hooks;
    HANDLE nextHook = 1;
    bool hookInstallFails = false;
    bool unhookFails = false;

    // Where the mouse button is let go in the click that runs now: at the
    // press point for a click (unless a "drag" answer says otherwise), where
    // UI_Tools::Drag says for a drag.
    bool dragPending = false;
    bool dragIsClick = false;
    AVDevCoord dragEndX = 0;
    AVDevCoord dragEndY = 0;
    bool dragUsed = false;
};

iUI_State& iUI_GetState();

// The procedure of a callback handle as the type the host calls.
template <class Proc>
Proc iUI_Proc(ASCallback callback) {
    return reinterpret_cast<Proc>(HOST_Kernel::GetCallbackProc(callback));
}

// A bad handle or argument: raises the host error.
[[noreturn]] void iUI_BadHandle(const char* what, ASUns32 handle);
[[noreturn]] void iUI_BadParameter(const std::string& what);

// Sets a callback slot; a callback handle the kernel does not know raises the
// host error.
inline void iUI_SetCallback(iUI_Callback& slot, ASCallback proc, void* clientData) {
    if (proc && !HOST_Kernel::GetCallbackProc(proc)) iUI_BadHandle("callback", proc);
    slot = iUI_Callback{proc, clientData};
}

// Dialog units to pixels, across and down (the average character of the
// dialog font is 6 by 13 pixels, 4 by 8 dialog units).
inline int iUI_ToPixelsX(int units) { return units * 3 / 2; }
inline int iUI_ToPixelsY(int units) { return units * 13 / 8; }

// The objects behind handles; a stale or unknown handle raises the host error.
iUI_Menu& iUI_GetMenu(AVMenu menu);
iUI_MenuItem& iUI_GetItem(AVMenuItem item);
iUI_ToolBar& iUI_GetToolBar(AVToolBar toolBar);
iUI_ToolButton& iUI_GetButton(AVToolButton button);
iUI_Tool& iUI_GetTool(AVTool tool);
iUI_Doc& iUI_GetDoc(AVDoc doc);
iUI_PageView& iUI_GetPageView(AVPageView view);
iUI_Window& iUI_GetWindow(AVWindow window);

// Records a transcript line.
void iUI_Record(const std::string& kind, const std::string& text, const std::string& detail = std::string());
// The next scripted answer of a kind; false when none is left.
bool iUI_TakeAnswer(const std::string& kind, std::string& value);
// The same, left in the script.
bool iUI_PeekAnswer(const std::string& kind, std::string& value);
// Notes something the script left to the host (UI_Script::TakeIssues).
void iUI_NoteIssue(const std::string& text);
// Checks the syntax of a dialog step ("press ITEM", "set ITEM=TEXT" ...);
// false with the reason when the step cannot be carried out by any dialog.
bool iUI_CheckDialogStep(const std::string& step, std::string& error);
// Answers a colour chooser from the script (kind "color"): true with the
// chosen colour (0-255 each) in rgb; false when it is cancelled, by the
// answer "cancel" or for want of an answer (then noted as an issue). detail
// tells which, for the transcript; what names the chooser in the issue.
bool iUI_AnswerColor(const std::string& what, int rgb[3], std::string& detail);
// "(x, y)", as the transcript shows a device point.
inline std::string iUI_PointText(AVDevCoord x, AVDevCoord y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
// One of several things by name: the first of that name, or with "#N"
// after the name the N-th (from 1) of those of that name; -1 when there is none.
int iUI_PickByName(const std::vector<std::string>& names, const std::string& wanted);
// A whole signed decimal number within [low, high]; false for anything else.
bool iUI_ParseNumber(const std::string& text, long long low, long long high, long long& value);
// "X,Y" with both numbers within the range of device coordinates.
bool iUI_ParsePoint(const std::string& text, AVDevCoord& x, AVDevCoord& y);

// Calls every notification procedure of the selector in registration order.
// Invoke receives the procedure's address and its client data.
template <class Invoke>
void iUI_Broadcast(NSelector selector, Invoke invoke) {
    std::vector<iUI_Notification> copy = iUI_GetState().notifications;
    for (const auto& n : copy) {
        if (n.selector != selector) continue;
        // A procedure unregistered by an earlier one in this round is skipped.
        bool still = false;
        for (const auto& m : iUI_GetState().notifications)
            still = still || (m.selector == n.selector && m.owner == n.owner && m.proc == n.proc && m.data == n.data);
        if (!still) continue;
        void* proc = HOST_Kernel::GetCallbackProc(n.proc);
        if (proc) invoke(proc, n.data);
    }
}

// Set-up and reset of each area (called by UI_App).
void iUI_ResetMenus();
void iUI_ResetToolBars();
void iUI_ResetDocs();
void iUI_ResetWindows();

// Entries of each area into the AcroView table.
void iUI_AddAppEntries(HOST_Entry* entries);
void iUI_AddMenuEntries(HOST_Entry* entries);
void iUI_AddToolEntries(HOST_Entry* entries);
void iUI_AddDocEntries(HOST_Entry* entries);
void iUI_AddWindowEntries(HOST_Entry* entries);

// Makes the views that show the page draw it again (the PDModel table's
// redraw observer).
void iUI_RedrawPage(PDPage page);
// A PDF text string (UTF-16BE or UTF-8 after their byte-order marks, else
// PDFDocEncoding) as UTF-8.
std::string iUI_PdfTextToUtf8(const std::string& bytes);

// Windows of documents and page views.
AVWindow iUI_NewDocWindow(AVDoc doc, const std::string& title);
void iUI_DestroyWindow(AVWindow window);
