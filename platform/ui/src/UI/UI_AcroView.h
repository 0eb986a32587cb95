/*
 * Numbers, types and gives out the entries of the table. The enum gives each entry its place in an
 * array, the HOST_PROC_ typedefs give the signature behind that place, and UI_AcroView::GetTable
 * hands out the filled array with its name, version and count. A caller picks an entry by its
 * HOST_SEL_ number and casts it to the HOST_PROC_ type of the same name. The array itself holds no
 * signatures, so the number, the typedef and the implementing function have to change together.
 */
#pragma once
// The "AcroView" table: the host's user interface (alerts, the application,
// documents in windows and their page views, menus, toolbars and buttons,
// tools, cursors, windows). Entries by selector; an entry that no part of the
// system calls is absent (null). Every entry runs in HOST_Guarded: a failure
// leaves as HOST_Exception; an exception thrown by a procedure of the caller
// that the entry calls back leaves the entry unchanged.
#include "HOST/HOST_Table.h"
#include "UI/UI_Types.h"

// The values are indices into the entry array that GetTable fills, so they are a contract with the
// callers: renumbering one sends existing callers to a different function. The numbers are sparse,
// and a place between two of them stays null because the array starts zeroed. An entry and its
// counterpart need not be neighbours: registering for page view drawing is 397, unregistering is
// 136.
enum : ASUns32 {
    HOST_SEL_AVAlert = 4,
    HOST_SEL_AVAlertNote = 5,
    HOST_SEL_AVAppGetVersion = 7,
    HOST_SEL_AVAppGetLanguage = 8,
    HOST_SEL_AVAppGetCancelProc = 10,
    HOST_SEL_AVAppGetActiveDoc = 12,
    HOST_SEL_AVAppEnumDocs = 14,
    HOST_SEL_AVAppGetMenubar = 16,
    HOST_SEL_AVAppGetToolBar = 17,
    HOST_SEL_AVAppGetActiveTool = 18,
    HOST_SEL_AVAppGetLastActiveTool = 19,
    HOST_SEL_AVAppGetDefaultTool = 20,
    HOST_SEL_AVAppSetActiveTool = 21,
    HOST_SEL_AVAppBeginModal = 36,
    HOST_SEL_AVAppEndModal = 38,
    HOST_SEL_AVAppRegisterIdleProc = 39,
    HOST_SEL_AVAppRegisterNotification = 41,
    HOST_SEL_AVAppUnregisterNotification = 42,
    HOST_SEL_AVDocGetPDDoc = 48,
    HOST_SEL_AVDocGetPageView = 49,
    HOST_SEL_AVDocGetAVWindow = 50,
    HOST_SEL_AVMenubarAcquireMenuByName = 71,
    HOST_SEL_AVMenubarAcquireMenuItemByName = 74,
    HOST_SEL_AVMenubarAcquireMenuItemByPredicate = 75,
    HOST_SEL_AVMenuNew = 78,
    HOST_SEL_AVMenuRelease = 80,
    HOST_SEL_AVMenuRemove = 81,
    HOST_SEL_AVMenuGetNumMenuItems = 84,
    HOST_SEL_AVMenuAcquireMenuItemByIndex = 85,
    HOST_SEL_AVMenuGetMenuItemIndex = 86,
    HOST_SEL_AVMenuAddMenuItem = 89,
    HOST_SEL_AVMenuItemNew = 90,
    HOST_SEL_AVMenuItemRelease = 92,
    HOST_SEL_AVMenuItemRemove = 93,
    HOST_SEL_AVMenuItemGetName = 94,
    HOST_SEL_AVMenuItemGetTitle = 95,
    HOST_SEL_AVMenuItemSetExecuteProc = 99,
    HOST_SEL_AVMenuItemSetComputeEnabledProc = 100,
    HOST_SEL_AVMenuItemSetComputeMarkedProc = 101,
    HOST_SEL_AVMenuItemAcquireSubmenu = 102,
    HOST_SEL_AVMenuItemGetParentMenu = 106,
    HOST_SEL_AVPageViewGetAVDoc = 107,
    HOST_SEL_AVPageViewGetPage = 109,
    HOST_SEL_AVPageViewGetZoom = 110,
    HOST_SEL_AVPageViewGetPageNum = 112,
    HOST_SEL_AVPageViewDrawNow = 127,
    HOST_SEL_AVAppUnregisterForPageViewDrawing = 136,
    HOST_SEL_AVPageViewAcquireMachinePort = 148,
    HOST_SEL_AVPageViewReleaseMachinePort = 149,
    HOST_SEL_AVSysGetModifiers = 156,
    HOST_SEL_AVSysGetStandardCursor = 159,
    HOST_SEL_AVSysSetCursor = 160,
    HOST_SEL_AVSysGetCursor = 161,
    HOST_SEL_AVToolBarGetButtonByName = 163,
    HOST_SEL_AVToolBarAddButton = 165,
    HOST_SEL_AVToolBarIsRoomFor = 167,
    HOST_SEL_AVToolBarUpdateButtonStates = 168,
    HOST_SEL_AVToolButtonNew = 169,
    HOST_SEL_AVToolButtonDestroy = 170,
    HOST_SEL_AVToolButtonGetName = 173,
    HOST_SEL_AVToolButtonSetExecuteProc = 175,
    HOST_SEL_AVToolButtonSetComputeEnabledProc = 176,
    HOST_SEL_AVToolButtonSetComputeMarkedProc = 177,
    HOST_SEL_AVToolIsPersistent = 181,
    HOST_SEL_AVWindowDestroy = 184,
    HOST_SEL_AVWindowShow = 187,
    HOST_SEL_AVWindowIsVisible = 189,
    HOST_SEL_AVWindowGetPlatformThing = 190,
    HOST_SEL_AVWindowGetOwnerData = 191,
    HOST_SEL_AVWindowSetOwnerData = 192,
    HOST_SEL_AVWindowBringToFront = 198,
    HOST_SEL_AVWindowBecomeKey = 203,
    HOST_SEL_AVToolButtonSetHelpText = 214,
    HOST_SEL_AVSysGetDateText = 270,
    HOST_SEL_AVToolButtonSetIcon = 280,
    HOST_SEL_AVPageViewSetFocusAnnot = 338,
    HOST_SEL_AVPageViewIsFocusAnnot = 340,
    HOST_SEL_AVPageViewFocusAnnotPerformOp = 345,
    HOST_SEL_AVToolBarNew = 348,
    HOST_SEL_AVAppGetLanguageEncoding = 384,
    HOST_SEL_AVSysSetWaitCursor = 386,
    HOST_SEL_AVAppRegisterForPageViewDrawing = 397,
    HOST_SEL_AVDocGetViewDef = 402,
    HOST_SEL_AVPageViewGetAperture = 406,
    HOST_SEL_AVPageViewInvalidateRect = 408,
    HOST_SEL_AVPageViewDeviceRectToPage = 414,
    HOST_SEL_AVPageViewGetMousePosition = 423,
    HOST_SEL_AVPageViewDragOutNewRect = 424,
    HOST_SEL_AVPageViewIsAnnotAtPoint = 426,
    HOST_SEL_AVPageViewDevicePointToPage = 428,
    HOST_SEL_AVAppRegisterTool = 443,
    HOST_SEL_AVWindowNew = 444,
    HOST_SEL_AVWindowNewFromPlatformThing = 445,
    HOST_SEL_AVWindowGetInterior = 448,
    HOST_SEL_AVWindowGetTitle = 483,
    HOST_SEL_AVDocOpenFromPDDoc = 486,
    HOST_SEL_AVAppRegisterToolBarPosition = 534,
    HOST_SEL_AVAppRegisterForContextMenuAddition = 536,
    HOST_SEL_AVPageViewGetPageToDevScaling = 537,
    HOST_SEL_AVDocGetActiveTool = 538,
    HOST_SEL_AVDocSetActiveTool = 539,
    HOST_SEL_AVDocCheck = 544,
    HOST_SEL_AVAppGetToolBarByName = 556,
    // One more than the highest selector, 556. It is both the length of the entry array and the
    // count stored in the table, so it has to grow before a selector of 557 or more is added;
    // otherwise filling that entry would write past the array.
    HOST_ACROVIEW_COUNT = 557
};

// The version the table is registered under, 7 shifted left by 16 bits. It is a constant of the
// table and does not follow UI_App::SetVersion, which changes just the numbers that
// AVAppGetVersion reports.
constexpr ASUns32 HOST_ACROVIEW_VERSION = 0x70000;

// Returns the pressed button counted from 1 among the buttons that are not null, not among the
// three parameters. With button1 null, button2 "Yes" and button3 "No", pressing "No" returns 2.
// With all three null the alert has a single "OK" button and returns 1.
typedef ASInt32 (*HOST_PROC_AVAlert)(ASInt32 iconType, const char* message, const char* button1, const char* button2, const char* button3, ASBool beep);
typedef void (*HOST_PROC_AVAlertNote)(const char* message);
// Either pointer may be null when the caller wants just one of the two numbers.
typedef void (*HOST_PROC_AVAppGetVersion)(AVTVersionNumPart* major, AVTVersionNumPart* minor);
// No size is passed, so the caller must provide at least four bytes: up to three characters of the
// language code and the terminator. A null buffer raises a bad parameter error.
typedef void (*HOST_PROC_AVAppGetLanguage)(char* buffer);
// The result is a plain function pointer to call directly, unlike the ASCallback values that other
// entries take. The client data to pass with it is written through clientData, which may be null;
// the value written is null.
typedef ASCancelProc (*HOST_PROC_AVAppGetCancelProc)(void** clientData);
typedef AVDoc (*HOST_PROC_AVAppGetActiveDoc)();
typedef void (*HOST_PROC_AVAppEnumDocs)(AVDocEnumProc proc, void* clientData);
typedef AVMenubar (*HOST_PROC_AVAppGetMenubar)();
typedef AVToolBar (*HOST_PROC_AVAppGetToolBar)();
typedef AVTool (*HOST_PROC_AVAppGetActiveTool)();
typedef AVTool (*HOST_PROC_AVAppGetLastActiveTool)();
typedef AVTool (*HOST_PROC_AVAppGetDefaultTool)();
typedef void (*HOST_PROC_AVAppSetActiveTool)(AVTool tool, ASBool persistent);
// Calls may nest. Each one needs a matching AVAppEndModal, which names no window and ends the most
// recent one.
typedef void (*HOST_PROC_AVAppBeginModal)(AVWindow window);
// Raises a bad parameter error when no modal window is open, so an extra call fails at once and
// does not unbalance the depth.
typedef void (*HOST_PROC_AVAppEndModal)();
// An ASCallback is a handle that the kernel resolves to a procedure, not a function pointer. A
// handle that does not resolve is refused here with a bad handle error. The registration entries
// for notifications, page view drawing and context menus make the same check.
typedef void (*HOST_PROC_AVAppRegisterIdleProc)(ASCallback proc, void* clientData, ASUns32 period);
typedef void (*HOST_PROC_AVAppRegisterNotification)(NSelector selector, ASExtension owner, ASCallback proc, void* clientData);
// All four values must equal those given at registration, client data included. One call removes
// one registration, the oldest that matches, and a call that matches nothing does nothing.
typedef void (*HOST_PROC_AVAppUnregisterNotification)(NSelector selector, ASExtension owner, ASCallback proc, void* clientData);
typedef PDDoc (*HOST_PROC_AVDocGetPDDoc)(AVDoc doc);
typedef AVPageView (*HOST_PROC_AVDocGetPageView)(AVDoc doc);
typedef AVWindow (*HOST_PROC_AVDocGetAVWindow)(AVDoc doc);
typedef AVMenu (*HOST_PROC_AVMenubarAcquireMenuByName)(AVMenubar menubar, const char* name);
typedef AVMenuItem (*HOST_PROC_AVMenubarAcquireMenuItemByName)(AVMenubar menubar, const char* name);
typedef AVMenuItem (*HOST_PROC_AVMenubarAcquireMenuItemByPredicate)(AVMenubar menubar, AVMenuItemPredicate predicate, void* clientData);
typedef AVMenu (*HOST_PROC_AVMenuNew)(const char* title, const char* name, ASExtension owner);
typedef void (*HOST_PROC_AVMenuRelease)(AVMenu menu);
typedef void (*HOST_PROC_AVMenuRemove)(AVMenu menu);
typedef ASInt32 (*HOST_PROC_AVMenuGetNumMenuItems)(AVMenu menu);
typedef AVMenuItem (*HOST_PROC_AVMenuAcquireMenuItemByIndex)(AVMenu menu, ASInt32 index);
typedef ASInt32 (*HOST_PROC_AVMenuGetMenuItemIndex)(AVMenu menu, AVMenuItem item);
typedef void (*HOST_PROC_AVMenuAddMenuItem)(AVMenu menu, AVMenuItem item, ASInt32 index);
typedef AVMenuItem (*HOST_PROC_AVMenuItemNew)(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut, AVFlagBits16 flags, AVIcon icon, ASExtension owner);
typedef void (*HOST_PROC_AVMenuItemRelease)(AVMenuItem item);
typedef void (*HOST_PROC_AVMenuItemRemove)(AVMenuItem item);
typedef ASAtom (*HOST_PROC_AVMenuItemGetName)(AVMenuItem item);
// The title goes to a buffer of the caller with its size given, whereas AVMenuItemGetName returns
// an atom and needs no buffer.
typedef ASInt32 (*HOST_PROC_AVMenuItemGetTitle)(AVMenuItem item, char* buffer, ASInt32 size);
// This setter and the two after it share one signature. If their selectors were swapped, the
// compiler would accept it and the wrong procedure would be set, so check the numbers by eye. The
// three setters for tool buttons are alike in the same way.
typedef void (*HOST_PROC_AVMenuItemSetExecuteProc)(AVMenuItem item, ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVMenuItemSetComputeEnabledProc)(AVMenuItem item, ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVMenuItemSetComputeMarkedProc)(AVMenuItem item, ASCallback proc, void* clientData);
typedef AVMenu (*HOST_PROC_AVMenuItemAcquireSubmenu)(AVMenuItem item);
typedef AVMenu (*HOST_PROC_AVMenuItemGetParentMenu)(AVMenuItem item);
typedef AVDoc (*HOST_PROC_AVPageViewGetAVDoc)(AVPageView view);
typedef PDPage (*HOST_PROC_AVPageViewGetPage)(AVPageView view);
// The zoom is an ASFixed, while AVPageViewGetPageToDevScaling gives its two scales as float, so
// the values need a conversion before they are compared or multiplied.
typedef ASFixed (*HOST_PROC_AVPageViewGetZoom)(AVPageView view);
typedef ASInt32 (*HOST_PROC_AVPageViewGetPageNum)(AVPageView view);
typedef void (*HOST_PROC_AVPageViewDrawNow)(AVPageView view);
// Takes the procedure alone, without client data. If one procedure was registered twice with
// different data, a call removes the older registration and leaves the other in place.
typedef void (*HOST_PROC_AVAppUnregisterForPageViewDrawing)(ASCallback proc);
typedef WinPort (*HOST_PROC_AVPageViewAcquireMachinePort)(AVPageView view);
typedef void (*HOST_PROC_AVPageViewReleaseMachinePort)(AVPageView view, WinPort port);
typedef AVFlagBits16 (*HOST_PROC_AVSysGetModifiers)();
// Accepts 0 to 15 and raises a bad parameter error for other values. The cursor returned is the
// number plus one, so 0 gives 1 and 15 gives 16; pass the result, not the number, to
// AVSysSetCursor.
typedef AVCursor (*HOST_PROC_AVSysGetStandardCursor)(ASInt32 cursorID);
typedef void (*HOST_PROC_AVSysSetCursor)(AVCursor cursor);
typedef AVCursor (*HOST_PROC_AVSysGetCursor)();
typedef AVToolButton (*HOST_PROC_AVToolBarGetButtonByName)(AVToolBar toolBar, ASAtom name);
typedef void (*HOST_PROC_AVToolBarAddButton)(AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton otherButton);
typedef ASBool (*HOST_PROC_AVToolBarIsRoomFor)(AVToolBar toolBar, ASUns16 buttons, ASUns16 separators);
typedef void (*HOST_PROC_AVToolBarUpdateButtonStates)(AVToolBar toolBar);
typedef AVToolButton (*HOST_PROC_AVToolButtonNew)(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator);
typedef void (*HOST_PROC_AVToolButtonDestroy)(AVToolButton button);
typedef ASAtom (*HOST_PROC_AVToolButtonGetName)(AVToolButton button);
typedef void (*HOST_PROC_AVToolButtonSetExecuteProc)(AVToolButton button, ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVToolButtonSetComputeEnabledProc)(AVToolButton button, ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVToolButtonSetComputeMarkedProc)(AVToolButton button, ASCallback proc, void* clientData);
typedef ASBool (*HOST_PROC_AVToolIsPersistent)(AVTool tool);
typedef void (*HOST_PROC_AVWindowDestroy)(AVWindow window);
typedef void (*HOST_PROC_AVWindowShow)(AVWindow window);
typedef ASBool (*HOST_PROC_AVWindowIsVisible)(AVWindow window);
// The result is a native Windows handle, the same type that AVWindowNewFromPlatformThing takes as
// its last argument, whereas the other window entries work with AVWindow.
typedef HWND (*HOST_PROC_AVWindowGetPlatformThing)(AVWindow window);
typedef void* (*HOST_PROC_AVWindowGetOwnerData)(AVWindow window);
typedef void (*HOST_PROC_AVWindowSetOwnerData)(AVWindow window, void* data);
typedef void (*HOST_PROC_AVWindowBringToFront)(AVWindow window);
typedef void (*HOST_PROC_AVWindowBecomeKey)(AVWindow window);
typedef void (*HOST_PROC_AVToolButtonSetHelpText)(AVToolButton button, const char* text);
// The text lies in one static buffer that the next call overwrites. Copy it before asking for a
// second date, and do not free it.
typedef const char* (*HOST_PROC_AVSysGetDateText)(const ASTimeRec* time);
typedef void (*HOST_PROC_AVToolButtonSetIcon)(AVToolButton button, AVIcon icon);
typedef ASBool (*HOST_PROC_AVPageViewSetFocusAnnot)(AVPageView view, PDAnnot annot, void* operationData);
typedef ASBool (*HOST_PROC_AVPageViewIsFocusAnnot)(AVPageView view, PDAnnot annot);
typedef ASBool (*HOST_PROC_AVPageViewFocusAnnotPerformOp)(AVPageView view, ASInt32 operation);
typedef AVToolBar (*HOST_PROC_AVToolBarNew)(const char* name, const char* title);
typedef ASUns32 (*HOST_PROC_AVAppGetLanguageEncoding)();
typedef void (*HOST_PROC_AVSysSetWaitCursor)(ASBool on, ASUns32 timeLimit);
typedef void (*HOST_PROC_AVAppRegisterForPageViewDrawing)(ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVDocGetViewDef)(AVDoc doc, AVDocViewDefRec* viewDef);
typedef void (*HOST_PROC_AVPageViewGetAperture)(AVPageView view, AVDevRect* rect);
typedef void (*HOST_PROC_AVPageViewInvalidateRect)(AVPageView view, const AVDevRect* rect);
// Input and output use different units and types: device coordinates in an AVDevRect go in, page
// coordinates in an ASFixedRect come out through pageRect. AVPageViewDevicePointToPage does the
// same for a point.
typedef void (*HOST_PROC_AVPageViewDeviceRectToPage)(AVPageView view, const AVDevRect* rect, ASFixedRect* pageRect);
typedef void (*HOST_PROC_AVPageViewGetMousePosition)(AVPageView view, AVDevCoord* x, AVDevCoord* y);
typedef void (*HOST_PROC_AVPageViewDragOutNewRect)(AVPageView view, AVDevCoord x, AVDevCoord y, AVDevRect* rect);
// Two results: the return value says whether there is an annotation at the point, and annot is the
// way out for the annotation itself. Test the return value before using it.
typedef ASBool (*HOST_PROC_AVPageViewIsAnnotAtPoint)(AVPageView view, AVDevCoord x, AVDevCoord y, PDAnnot* annot);
typedef void (*HOST_PROC_AVPageViewDevicePointToPage)(AVPageView view, AVDevCoord x, AVDevCoord y, ASFixedPoint* point);
typedef AVTool (*HOST_PROC_AVAppRegisterTool)(AVToolRec* tool);
typedef AVWindow (*HOST_PROC_AVWindowNew)(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner);
typedef AVWindow (*HOST_PROC_AVWindowNewFromPlatformThing)(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner, HWND platformThing);
typedef void (*HOST_PROC_AVWindowGetInterior)(AVWindow window, AVDevRect* rect);
// Nothing is returned; the caller provides the ASText that takes the title.
typedef void (*HOST_PROC_AVWindowGetTitle)(AVWindow window, ASText title);
typedef AVDoc (*HOST_PROC_AVDocOpenFromPDDoc)(PDDoc doc, ASText tempTitle);
typedef void (*HOST_PROC_AVAppRegisterToolBarPosition)(const char* toolBarName, ASBool external, const AVToolBarPositionRec* position);
// The procedure is stored together with the atom of the menu it is meant for, so one procedure can
// be registered for several menus with a call for each.
typedef void (*HOST_PROC_AVAppRegisterForContextMenuAddition)(ASAtom menuName, ASCallback proc, void* clientData);
typedef void (*HOST_PROC_AVPageViewGetPageToDevScaling)(AVPageView view, float* scaleX, float* scaleY);
typedef AVTool (*HOST_PROC_AVDocGetActiveTool)(AVDoc doc);
typedef void (*HOST_PROC_AVDocSetActiveTool)(AVDoc doc, AVTool tool, ASBool persistent);
typedef ASInt32 (*HOST_PROC_AVDocCheck)(AVDoc doc);
typedef AVToolBar (*HOST_PROC_AVAppGetToolBarByName)(const char* name);

class UI_AcroView {
public:
    // The table is built on the first call and later calls return the same object, so its address
    // can be registered with the kernel and stays valid. A new entry needs a selector, a typedef
    // and a line in one of the iUI_Add...Entries functions that GetTable runs; without that line
    // the entry stays null.
    static const HOST_Table& GetTable();
};
