#pragma once
// Types of the host's user-interface tables ("AcroView", "Win", the debug
// window and the dialog manager's services): handles, device rectangles,
// the records that plug-ins hand the host and the procedures the host calls.
//
// Handles are 32-bit indices into the host's tables, never pointers; 0 is
// "none". The procedures that the host calls back are registered as callback
// handles (Core's ASCallbackCreate) unless a type below says otherwise.
#include <cstddef>

#include "HOST/HOST_Types.h"
#include "WIN32/WIN32_Types.h"

typedef ASUns32 AVDoc;         // a document shown in a window
typedef ASUns32 AVPageView;    // the view of one page of a document
typedef ASUns32 AVWindow;      // a window of the host
typedef ASUns32 AVMenubar;     // the menu bar (there is one)
typedef ASUns32 AVMenu;        // a menu or submenu
typedef ASUns32 AVMenuItem;    // an item of a menu
typedef ASUns32 AVToolBar;     // a toolbar
typedef ASUns32 AVToolButton;  // a button of a toolbar
typedef ASUns32 AVTool;        // a registered tool
typedef ASUns32 AVCursor;      // a mouse cursor
typedef ASUns32 NSelector;     // a notification number
typedef ASInt32 AVDevCoord;    // a device coordinate (pixels)
typedef ASInt16 AVTVersionNumPart;
typedef ASUns16 AVFlagBits16;
typedef ASUns32 AVFlagBits32;
typedef ASUns32 AVIcon;        // a bitmap (HBITMAP) shown with an item or button

// A device rectangle: left, top, right, bottom (y grows downwards).
struct AVDevRect {
    AVDevCoord left;
    AVDevCoord top;
    AVDevCoord right;
    AVDevCoord bottom;
};

struct ASFixedPoint {
    ASFixed h;
    ASFixed v;
};

// A colour: a colour-space selector and up to four fixed-point components.
struct PDColorValueRec {
    ASInt32 space;
    ASFixed value[4];
};

// An annotation of a page: the annotation dictionary as a Cos object.
typedef CosObj PDAnnot;

// The window and device context of a page view (its machine port).
struct WinPort {
    HWND hWnd;
    HDC hDC;
};

// Notifications that the host sends (AVAppRegisterNotification), with the
// arguments of their procedures before the client data.
enum : NSelector {
    AVAppDidInitializeNSEL = 0,             // ()
    AVAppWillQuitNSEL = 1,                  // ()
    AVAppFrontDocDidChangeNSEL = 2,         // (AVDoc)
    AVDocWillCloseNSEL = 7,                 // (AVDoc)
    AVPageViewDidChangeNSEL = 14,           // (AVPageView, ASInt16 how)
    AVPageViewAnnotDidPerformOpNSEL = 96,   // (AVPageView, PDAnnot, ASInt32 operation)
    AVPageViewWillDestroyNSEL = 102,        // (AVPageView)
    PDDocOCChangedNSEL = 108                // (PDDoc, ASBool whole document, ...)
};
typedef void (*AVAppNotificationProc)(void* clientData);
typedef void (*AVDocNotificationProc)(AVDoc doc, void* clientData);
typedef void (*AVPageViewDidChangeProc)(AVPageView view, ASInt16 how, void* clientData);
typedef void (*AVPageViewAnnotOpProc)(AVPageView view, PDAnnot annot, ASInt32 operation, void* clientData);
typedef void (*AVPageViewNotificationProc)(AVPageView view, void* clientData);
typedef void (*PDDocOCChangedProc)(PDDoc doc, ASBool wholeDocument, void* clientData);

// Menu items and toolbar buttons.
typedef void (*AVExecuteProc)(void* clientData);
typedef ASBool (*AVComputeEnabledProc)(void* clientData);
typedef ASBool (*AVComputeMarkedProc)(void* clientData);
// Called directly (not a callback handle) for each item of the menu bar.
typedef ASBool (*AVMenuItemPredicate)(AVMenuItem item, void* clientData);
// Called directly for each open document; false ends the enumeration.
typedef ASBool (*AVDocEnumProc)(AVDoc doc, void* clientData);
typedef void (*AVIdleProc)(void* clientData);
typedef void (*AVPageViewDrawProc)(AVPageView view, const AVDevRect* updateRect, void* clientData);
// Called when the host builds a context menu of the registered name.
typedef void (*AVContextMenuAdditionProc)(ASAtom menuName, AVMenu menu, void* menuData, void* clientData);

// The menu item positions of AVMenuAddMenuItem: a position past the end appends.
constexpr ASInt32 APPEND_MENUITEM = 9999;

// Alert icons.
enum : ASInt32 {
    ALERT_ERROR = 0,
    ALERT_WARNING = 1,
    ALERT_QUESTION = 2,
    ALERT_NOTE = 3,
    ALERT_NOICON = 4
};

// Modifier keys of AVSysGetModifiers and the tool callbacks.
enum : AVFlagBits16 {
    AV_SHIFT = 0x01,
    AV_CONTROL = 0x02,
    AV_OPTION = 0x04,
    AV_COMMAND = 0x08,  // the key that makes a tool persistent
    AV_SPACE = 0x10
};

// The tool record of AVAppRegisterTool. Callback fields hold callback
// handles; the size word holds the real size.
typedef void (*AVToolActivateProc)(AVTool tool, ASBool persistent);
typedef void (*AVToolDeactivateProc)(AVTool tool);
typedef ASBool (*AVToolDoClickProc)(AVTool tool, AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags,
                                    ASInt16 clickCount);
typedef ASBool (*AVToolAdjustCursorProc)(AVTool tool, AVPageView view, AVDevCoord x, AVDevCoord y);
typedef ASBool (*AVToolDoKeyDownProc)(AVTool tool, ASUns16 key, AVFlagBits16 flags);
typedef ASAtom (*AVToolGetTypeProc)(AVTool tool);
typedef ASBool (*AVToolIsPersistentProc)(AVTool tool);
typedef ASBool (*AVToolComputeEnabledProc)(void* data);

struct AVToolRec {
    ASUns32 size;               // sizeof(AVToolRec)
    ASCallback activate;
    ASCallback deactivate;
    ASCallback reserved1[2];
    ASCallback doKeyDown;
    ASCallback getType;
    ASCallback isPersistent;
    AVToolButton buttonID;      // none: no button belongs to the tool
    ASCallback computeEnabled;
    void* computeEnabledData;
    ASCallback reserved2[3];
    ASCallback doClick;
    ASCallback adjustCursor;
    ASCallback reserved3[6];
};

// Where a toolbar stands (AVAppRegisterToolBarPosition).
struct AVToolBarPositionRec {
    ASUns32 size;               // sizeof(AVToolBarPositionRec)
    ASBool inDoc;
    ASInt16 dockPosition;       // 0 top, 1 bottom, 2 left, 3 right, 4 floating
    const char* floatingWindowName;
    ASInt32 stackNum;
    ASInt32 offset;
    ASInt32 order;
    AVDevRect windowFrame;
    ASInt16 layout;
    ASBool hidden;
};

// The view definition of a document (AVDocGetViewDef): which page is shown,
// at what zoom, and how far the view is scrolled (the device offsets of the
// page's top-left corner from the view's top-left corner, counted positive
// when the page is scrolled left or up).
struct AVDocViewDefRec {
    ASUns32 size;               // sizeof(AVDocViewDefRec)
    ASInt32 pageNum;
    ASFixed zoom;
    AVDevCoord xOrigin;
    AVDevCoord yOrigin;
};

// The handler record of an AVWindow: callback handles, in this order.
struct AVWindowHandlerRec {
    ASUns32 size;               // sizeof(AVWindowHandlerRec)
    ASCallback mouseDown;
    ASCallback willClose;
    ASCallback didClose;
    ASCallback didActivate;
    ASCallback didBecomeKey;
    ASCallback keyDown;
    ASCallback willResignKey;
    ASCallback willDeactivate;
    ASCallback draw;
    ASCallback willBeResized;
    ASCallback performEditOp;
    ASCallback canPerformEditOp;
    ASCallback adjustCursor;
    ASCallback didResize;
    ASCallback destroyPlatformThing;
    ASCallback reserved[3];
};
static_assert(sizeof(AVWindowHandlerRec) == 76);

// A platform event as the window procedures of the host pass it.
struct AVPlatformEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
typedef void (*AVWindowMouseDownProc)(AVWindow window, AVDevCoord x, AVDevCoord y, void* event);
typedef ASBool (*AVWindowWillCloseProc)(AVWindow window, ASBool quitting);
typedef void (*AVWindowProc)(AVWindow window);
typedef void (*AVWindowKeyDownProc)(AVWindow window, ASUns16 key, void* event);
typedef void (*AVWindowDrawProc)(AVWindow window, const AVDevRect* updateRect);
typedef ASBool (*AVWindowWillBeResizedProc)(AVWindow window, AVDevRect* newFrame);
typedef void (*AVWindowPerformEditProc)(AVWindow window, ASAtom operation);
typedef ASBool (*AVWindowCanPerformEditProc)(AVWindow window, ASAtom operation);
typedef void (*AVWindowAdjustCursorProc)(AVWindow window, AVDevCoord x, AVDevCoord y);
typedef void (*AVWindowDidResizeProc)(AVWindow window, const AVDevRect* newFrame);
typedef void (*AVWindowDestroyPlatformThingProc)(AVWindow window, HWND platformThing);

// Plug-in start-up. The host calls the module's exported PlugInMain with the
// handshake version, the handshake record (platform/host) and the module's
// Windows data; the plug-in stores a callback handle of its handshake
// procedure in the record. The host then calls that procedure with the
// handshake version and a version-2 handshake record, which the plug-in
// fills with its name and its four life-cycle callbacks.
struct UI_WindowsData {
    ASUns32 size;               // sizeof(UI_WindowsData)
    HINSTANCE instance;         // the module
    HWND mainWindow;            // the host's main window
};
typedef ASBool (*UI_PlugInMainProc)(ASUns32 appHandshakeVersion, HOST_HandshakeRec* handshake,
                                    const UI_WindowsData* windowsData);
typedef ASBool (*UI_HandshakeProc)(ASUns32 handshakeVersion, void* handshakeData);
typedef ASBool (*UI_PluginStageProc)();

struct UI_HandshakeDataV2 {
    ASUns32 size;               // sizeof(UI_HandshakeDataV2)
    ASAtom extensionName;
    ASCallback exportHFTsCallback;
    ASCallback importReplaceAndRegisterCallback;
    ASCallback initCallback;
    ASCallback unloadCallback;
};

// The text of a time: what the host shows for a date (AcroView entry 270).
typedef const char* (*UI_DateTextProc)(const ASTimeRec* time);
