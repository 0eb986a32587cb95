/*
 * Gives the plug-in typed functions for the host's viewer calls. Each one passes its arguments,
 * unchanged and in the same order, through XCHG_CALL to the entry of the same name in the
 * s_acroView table and hands back what that returns. No state is kept here, so ownership and
 * pairing rules are those of the host: what an Acquire call returns must be released, and
 * callbacks must be unregistered with the values they were registered with.
 */
#include "XCHG/XCHG_AVCalls7.h"

#include "XCHG/XCHG_HostTables.h"
#include "XCHG/iXCHG_Call.h"


// The result is the number of the chosen button, counted from 1 in the order of the three button
// arguments.
ASInt32 XCHG_AVAlert(ASInt32 iconType, const char* message, const char* button1, const char* button2, const char* button3, ASBool beep) {
    return XCHG_CALL(s_acroView, AVAlert, iconType, message, button1, button2, button3, beep);
}

void XCHG_AVAlertNote(const char* message) {
    // Returning a void expression is legal C++, which lets functions without a result have the
    // same form as the others.
    return XCHG_CALL(s_acroView, AVAlertNote, message);
}

void XCHG_AVAppGetVersion(AVTVersionNumPart* major, AVTVersionNumPart* minor) {
    return XCHG_CALL(s_acroView, AVAppGetVersion, major, minor);
}

// No size goes with the buffer, so the caller must provide room for the host's language code and
// its terminating null.
void XCHG_AVAppGetLanguage(char* buffer) {
    return XCHG_CALL(s_acroView, AVAppGetLanguage, buffer);
}

// The procedure and the client data written through the pointer belong together: the procedure has
// to be called with that data.
ASCancelProc XCHG_AVAppGetCancelProc(void** clientData) {
    return XCHG_CALL(s_acroView, AVAppGetCancelProc, clientData);
}

// Null when no document is open, so test it before asking for the document's window, as ShowBox
// does before it picks a parent.
AVDoc XCHG_AVAppGetActiveDoc() {
    return XCHG_CALL(s_acroView, AVAppGetActiveDoc);
}

// The host calls the procedure once for each open document until it returns false; clientData is
// handed to it untouched.
void XCHG_AVAppEnumDocs(AVDocEnumProc proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVAppEnumDocs, proc, clientData);
}

AVMenubar XCHG_AVAppGetMenubar() {
    return XCHG_CALL(s_acroView, AVAppGetMenubar);
}

AVToolBar XCHG_AVAppGetToolBar() {
    return XCHG_CALL(s_acroView, AVAppGetToolBar);
}

AVTool XCHG_AVAppGetActiveTool() {
    return XCHG_CALL(s_acroView, AVAppGetActiveTool);
}

AVTool XCHG_AVAppGetLastActiveTool() {
    return XCHG_CALL(s_acroView, AVAppGetLastActiveTool);
}

AVTool XCHG_AVAppGetDefaultTool() {
    return XCHG_CALL(s_acroView, AVAppGetDefaultTool);
}

void XCHG_AVAppSetActiveTool(AVTool tool, ASBool persistent) {
    return XCHG_CALL(s_acroView, AVAppSetActiveTool, tool, persistent);
}

// Each call needs a matching XCHG_AVAppEndModal, also when an exception cuts the work short.
// ShowBox leaves that to the destructor of its ModalBox.
void XCHG_AVAppBeginModal(AVWindow window) {
    return XCHG_CALL(s_acroView, AVAppBeginModal, window);
}

void XCHG_AVAppEndModal() {
    return XCHG_CALL(s_acroView, AVAppEndModal);
}

void XCHG_AVAppRegisterIdleProc(ASCallback proc, void* clientData, ASUns32 period) {
    return XCHG_CALL(s_acroView, AVAppRegisterIdleProc, proc, clientData, period);
}

void XCHG_AVAppRegisterNotification(NSelector selector, ASExtension owner, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVAppRegisterNotification, selector, owner, proc, clientData);
}

// The host finds the registration by these values, so selector, owner, callback and client data
// must equal those used to register. Keep the ASCallback, since one newly made for the same
// function would not match.
void XCHG_AVAppUnregisterNotification(NSelector selector, ASExtension owner, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVAppUnregisterNotification, selector, owner, proc, clientData);
}

// The result still belongs to the AVDoc: the caller gets no reference of its own and must not
// close it.
PDDoc XCHG_AVDocGetPDDoc(AVDoc doc) {
    return XCHG_CALL(s_acroView, AVDocGetPDDoc, doc);
}

AVPageView XCHG_AVDocGetPageView(AVDoc doc) {
    return XCHG_CALL(s_acroView, AVDocGetPageView, doc);
}

AVWindow XCHG_AVDocGetAVWindow(AVDoc doc) {
    return XCHG_CALL(s_acroView, AVDocGetAVWindow, doc);
}

// A menu found by name comes with a reference that the caller gives back through
// XCHG_AVMenuRelease. The name is the internal one, which does not change with the interface
// language, and not the title shown.
AVMenu XCHG_AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    return XCHG_CALL(s_acroView, AVMenubarAcquireMenuByName, menubar, name);
}

AVMenuItem XCHG_AVMenubarAcquireMenuItemByName(AVMenubar menubar, const char* name) {
    return XCHG_CALL(s_acroView, AVMenubarAcquireMenuItemByName, menubar, name);
}

// The host tries the predicate on menu items until it accepts one. As with the lookup by name, the
// item returned has to be released.
AVMenuItem XCHG_AVMenubarAcquireMenuItemByPredicate(AVMenubar menubar, AVMenuItemPredicate predicate, void* clientData) {
    return XCHG_CALL(s_acroView, AVMenubarAcquireMenuItemByPredicate, menubar, predicate, clientData);
}

AVMenu XCHG_AVMenuNew(const char* title, const char* name, ASExtension owner) {
    return XCHG_CALL(s_acroView, AVMenuNew, title, name, owner);
}

// Gives up the caller's reference and leaves the menu where it is. Taking it out of the menu bar
// is the separate job of XCHG_AVMenuRemove.
void XCHG_AVMenuRelease(AVMenu menu) {
    return XCHG_CALL(s_acroView, AVMenuRelease, menu);
}

void XCHG_AVMenuRemove(AVMenu menu) {
    return XCHG_CALL(s_acroView, AVMenuRemove, menu);
}

ASInt32 XCHG_AVMenuGetNumMenuItems(AVMenu menu) {
    return XCHG_CALL(s_acroView, AVMenuGetNumMenuItems, menu);
}

// Indexes start at 0 and each item returned needs its own release. Removing items shifts those
// behind them, so a loop that removes should run from the last index down.
AVMenuItem XCHG_AVMenuAcquireMenuItemByIndex(AVMenu menu, ASInt32 index) {
    return XCHG_CALL(s_acroView, AVMenuAcquireMenuItemByIndex, menu, index);
}

ASInt32 XCHG_AVMenuGetMenuItemIndex(AVMenu menu, AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuGetMenuItemIndex, menu, item);
}

void XCHG_AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    return XCHG_CALL(s_acroView, AVMenuAddMenuItem, menu, item, index);
}

// Title is the text the user sees, while name is the internal key that the lookup by name expects.
// A null submenu makes a plain item. The caller holds a reference to the new item and releases it
// once the item has been added to a menu.
AVMenuItem XCHG_AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut, AVFlagBits16 flags, AVIcon icon, ASExtension owner) {
    return XCHG_CALL(s_acroView, AVMenuItemNew, title, name, submenu, longMenusOnly, shortcut, flags, icon, owner);
}

void XCHG_AVMenuItemRelease(AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuItemRelease, item);
}

void XCHG_AVMenuItemRemove(AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuItemRemove, item);
}

ASAtom XCHG_AVMenuItemGetName(AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuItemGetName, item);
}

// Copies the title into the caller's buffer, with size as the limit, whereas
// XCHG_AVMenuItemGetName returns an atom and needs no buffer.
ASInt32 XCHG_AVMenuItemGetTitle(AVMenuItem item, char* buffer, ASInt32 size) {
    return XCHG_CALL(s_acroView, AVMenuItemGetTitle, item, buffer, size);
}

void XCHG_AVMenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVMenuItemSetExecuteProc, item, proc, clientData);
}

// The host runs this callback whenever it needs to know whether the item is available, so it
// should be quick and have no side effects. The same holds for the one that computes the check
// mark.
void XCHG_AVMenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVMenuItemSetComputeEnabledProc, item, proc, clientData);
}

void XCHG_AVMenuItemSetComputeMarkedProc(AVMenuItem item, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVMenuItemSetComputeMarkedProc, item, proc, clientData);
}

// The submenu is acquired and must be released; XCHG_AVMenuItemGetParentMenu below is a plain Get
// and leaves nothing to release.
AVMenu XCHG_AVMenuItemAcquireSubmenu(AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuItemAcquireSubmenu, item);
}

AVMenu XCHG_AVMenuItemGetParentMenu(AVMenuItem item) {
    return XCHG_CALL(s_acroView, AVMenuItemGetParentMenu, item);
}

AVDoc XCHG_AVPageViewGetAVDoc(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewGetAVDoc, view);
}

// The page is not acquired and is good only while the view stays on it. Code that may change the
// page should acquire the page from the document instead.
PDPage XCHG_AVPageViewGetPage(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewGetPage, view);
}

// The zoom is a 16.16 fixed-point factor, so 0x00010000 is 100 percent and 0x00018000 is 150
// percent.
ASFixed XCHG_AVPageViewGetZoom(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewGetZoom, view);
}

// Counts from 0: the first page of a document is 0, so add 1 before showing the number to a user.
ASInt32 XCHG_AVPageViewGetPageNum(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewGetPageNum, view);
}

void XCHG_AVPageViewDrawNow(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewDrawNow, view);
}

// Takes no client data, so the callback alone identifies the registration; it must be the same
// ASCallback that was given to XCHG_AVAppRegisterForPageViewDrawing.
void XCHG_AVAppUnregisterForPageViewDrawing(ASCallback proc) {
    return XCHG_CALL(s_acroView, AVAppUnregisterForPageViewDrawing, proc);
}

// Each port acquired has to go back through XCHG_AVPageViewReleaseMachinePort with the same view,
// on early exits too.
WinPort XCHG_AVPageViewAcquireMachinePort(AVPageView view) {
    return XCHG_CALL(s_acroView, AVPageViewAcquireMachinePort, view);
}

void XCHG_AVPageViewReleaseMachinePort(AVPageView view, WinPort port) {
    return XCHG_CALL(s_acroView, AVPageViewReleaseMachinePort, view, port);
}

AVFlagBits16 XCHG_AVSysGetModifiers() {
    return XCHG_CALL(s_acroView, AVSysGetModifiers);
}

AVCursor XCHG_AVSysGetStandardCursor(ASInt32 cursorID) {
    return XCHG_CALL(s_acroView, AVSysGetStandardCursor, cursorID);
}

// To change the cursor for a while, read the present one with XCHG_AVSysGetCursor first and set it
// again afterwards.
void XCHG_AVSysSetCursor(AVCursor cursor) {
    return XCHG_CALL(s_acroView, AVSysSetCursor, cursor);
}

AVCursor XCHG_AVSysGetCursor() {
    return XCHG_CALL(s_acroView, AVSysGetCursor);
}

AVToolButton XCHG_AVToolBarGetButtonByName(AVToolBar toolBar, ASAtom name) {
    return XCHG_CALL(s_acroView, AVToolBarGetButtonByName, toolBar, name);
}

// The before flag tells on which side of otherButton the new button is placed.
void XCHG_AVToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton otherButton) {
    return XCHG_CALL(s_acroView, AVToolBarAddButton, toolBar, button, before, otherButton);
}

ASBool XCHG_AVToolBarIsRoomFor(AVToolBar toolBar, ASUns16 buttons, ASUns16 separators) {
    return XCHG_CALL(s_acroView, AVToolBarIsRoomFor, toolBar, buttons, separators);
}

void XCHG_AVToolBarUpdateButtonStates(AVToolBar toolBar) {
    return XCHG_CALL(s_acroView, AVToolBarUpdateButtonStates, toolBar);
}

// With isSeparator set, the result is a gap between buttons and not something to click. A new
// button is not visible until it has been added to a toolbar.
AVToolButton XCHG_AVToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
    return XCHG_CALL(s_acroView, AVToolButtonNew, name, icon, longOnly, isSeparator);
}

void XCHG_AVToolButtonDestroy(AVToolButton button) {
    return XCHG_CALL(s_acroView, AVToolButtonDestroy, button);
}

ASAtom XCHG_AVToolButtonGetName(AVToolButton button) {
    return XCHG_CALL(s_acroView, AVToolButtonGetName, button);
}

void XCHG_AVToolButtonSetExecuteProc(AVToolButton button, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVToolButtonSetExecuteProc, button, proc, clientData);
}

void XCHG_AVToolButtonSetComputeEnabledProc(AVToolButton button, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVToolButtonSetComputeEnabledProc, button, proc, clientData);
}

void XCHG_AVToolButtonSetComputeMarkedProc(AVToolButton button, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVToolButtonSetComputeMarkedProc, button, proc, clientData);
}

ASBool XCHG_AVToolIsPersistent(AVTool tool) {
    return XCHG_CALL(s_acroView, AVToolIsPersistent, tool);
}

void XCHG_AVWindowDestroy(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowDestroy, window);
}

void XCHG_AVWindowShow(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowShow, window);
}

ASBool XCHG_AVWindowIsVisible(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowIsVisible, window);
}

// On Windows the platform thing is the window handle, which is why ShowBox can use it directly as
// the parent of a message box.
HWND XCHG_AVWindowGetPlatformThing(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowGetPlatformThing, window);
}

// The pointer comes back as a bare void pointer, so the reader must cast it to exactly the type
// that was stored with XCHG_AVWindowSetOwnerData.
void* XCHG_AVWindowGetOwnerData(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowGetOwnerData, window);
}

void XCHG_AVWindowSetOwnerData(AVWindow window, void* data) {
    return XCHG_CALL(s_acroView, AVWindowSetOwnerData, window, data);
}

void XCHG_AVWindowBringToFront(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowBringToFront, window);
}

void XCHG_AVWindowBecomeKey(AVWindow window) {
    return XCHG_CALL(s_acroView, AVWindowBecomeKey, window);
}

void XCHG_AVToolButtonSetHelpText(AVToolButton button, const char* text) {
    return XCHG_CALL(s_acroView, AVToolButtonSetHelpText, button, text);
}

const char* XCHG_AVSysGetDateText(const ASTimeRec* time) {
    return XCHG_CALL(s_acroView, AVSysGetDateText, time);
}

void XCHG_AVToolButtonSetIcon(AVToolButton button, AVIcon icon) {
    return XCHG_CALL(s_acroView, AVToolButtonSetIcon, button, icon);
}

ASBool XCHG_AVPageViewSetFocusAnnot(AVPageView view, PDAnnot annot, void* operationData) {
    return XCHG_CALL(s_acroView, AVPageViewSetFocusAnnot, view, annot, operationData);
}

ASBool XCHG_AVPageViewIsFocusAnnot(AVPageView view, PDAnnot annot) {
    return XCHG_CALL(s_acroView, AVPageViewIsFocusAnnot, view, annot);
}

ASBool XCHG_AVPageViewFocusAnnotPerformOp(AVPageView view, ASInt32 operation) {
    return XCHG_CALL(s_acroView, AVPageViewFocusAnnotPerformOp, view, operation);
}

AVToolBar XCHG_AVToolBarNew(const char* name, const char* title) {
    return XCHG_CALL(s_acroView, AVToolBarNew, name, title);
}

ASUns32 XCHG_AVAppGetLanguageEncoding() {
    return XCHG_CALL(s_acroView, AVAppGetLanguageEncoding);
}

void XCHG_AVSysSetWaitCursor(ASBool on, ASUns32 timeLimit) {
    return XCHG_CALL(s_acroView, AVSysSetWaitCursor, on, timeLimit);
}

void XCHG_AVAppRegisterForPageViewDrawing(ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVAppRegisterForPageViewDrawing, proc, clientData);
}

void XCHG_AVDocGetViewDef(AVDoc doc, AVDocViewDefRec* viewDef) {
    return XCHG_CALL(s_acroView, AVDocGetViewDef, doc, viewDef);
}

void XCHG_AVPageViewGetAperture(AVPageView view, AVDevRect* rect) {
    return XCHG_CALL(s_acroView, AVPageViewGetAperture, view, rect);
}

// Only marks the area as needing a repaint; XCHG_AVPageViewDrawNow makes pending repaints happen
// at once.
void XCHG_AVPageViewInvalidateRect(AVPageView view, const AVDevRect* rect) {
    return XCHG_CALL(s_acroView, AVPageViewInvalidateRect, view, rect);
}

// Device units are whole pixels with y growing downwards, while page space is fixed-point with y
// growing upwards. Top and bottom therefore can't be copied across by hand, and zoom and scrolling
// enter the result as well.
void XCHG_AVPageViewDeviceRectToPage(AVPageView view, const AVDevRect* rect, ASFixedRect* pageRect) {
    return XCHG_CALL(s_acroView, AVPageViewDeviceRectToPage, view, rect, pageRect);
}

void XCHG_AVPageViewGetMousePosition(AVPageView view, AVDevCoord* x, AVDevCoord* y) {
    return XCHG_CALL(s_acroView, AVPageViewGetMousePosition, view, x, y);
}

// Starts at the given point and does not return until the user lets go of the mouse button, so
// call it from a mouse-down handler. The rectangle is in device units.
void XCHG_AVPageViewDragOutNewRect(AVPageView view, AVDevCoord x, AVDevCoord y, AVDevRect* rect) {
    return XCHG_CALL(s_acroView, AVPageViewDragOutNewRect, view, x, y, rect);
}

// Use the annotation written through the pointer only when the result is true.
ASBool XCHG_AVPageViewIsAnnotAtPoint(AVPageView view, AVDevCoord x, AVDevCoord y, PDAnnot* annot) {
    return XCHG_CALL(s_acroView, AVPageViewIsAnnotAtPoint, view, x, y, annot);
}

void XCHG_AVPageViewDevicePointToPage(AVPageView view, AVDevCoord x, AVDevCoord y, ASFixedPoint* point) {
    return XCHG_CALL(s_acroView, AVPageViewDevicePointToPage, view, x, y, point);
}

AVTool XCHG_AVAppRegisterTool(AVToolRec* tool) {
    return XCHG_CALL(s_acroView, AVAppRegisterTool, tool);
}

AVWindow XCHG_AVWindowNew(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner) {
    return XCHG_CALL(s_acroView, AVWindowNew, layer, flags, handler, owner);
}

// Wraps a window that already exists, while XCHG_AVWindowNew has the host make one. The other
// arguments are the same, with the handle last.
AVWindow XCHG_AVWindowNewFromPlatformThing(ASInt32 layer, AVFlagBits32 flags, const AVWindowHandlerRec* handler, ASExtension owner, HWND platformThing) {
    return XCHG_CALL(s_acroView, AVWindowNewFromPlatformThing, layer, flags, handler, owner, platformThing);
}

void XCHG_AVWindowGetInterior(AVWindow window, AVDevRect* rect) {
    return XCHG_CALL(s_acroView, AVWindowGetInterior, window, rect);
}

// The title is written into an ASText that the caller has created beforehand and destroys
// afterwards.
void XCHG_AVWindowGetTitle(AVWindow window, ASText title) {
    return XCHG_CALL(s_acroView, AVWindowGetTitle, window, title);
}

// Opens a window on a document that is already open as a PDDoc; tempTitle, when given, is shown in
// place of the file name.
AVDoc XCHG_AVDocOpenFromPDDoc(PDDoc doc, ASText tempTitle) {
    return XCHG_CALL(s_acroView, AVDocOpenFromPDDoc, doc, tempTitle);
}

void XCHG_AVAppRegisterToolBarPosition(const char* toolBarName, ASBool external, const AVToolBarPositionRec* position) {
    return XCHG_CALL(s_acroView, AVAppRegisterToolBarPosition, toolBarName, external, position);
}

void XCHG_AVAppRegisterForContextMenuAddition(ASAtom menuName, ASCallback proc, void* clientData) {
    return XCHG_CALL(s_acroView, AVAppRegisterForContextMenuAddition, menuName, proc, clientData);
}

void XCHG_AVPageViewGetPageToDevScaling(AVPageView view, float* scaleX, float* scaleY) {
    return XCHG_CALL(s_acroView, AVPageViewGetPageToDevScaling, view, scaleX, scaleY);
}

AVTool XCHG_AVDocGetActiveTool(AVDoc doc) {
    return XCHG_CALL(s_acroView, AVDocGetActiveTool, doc);
}

// Sets the tool for this one document, in contrast to XCHG_AVAppSetActiveTool, which takes no
// document.
void XCHG_AVDocSetActiveTool(AVDoc doc, AVTool tool, ASBool persistent) {
    return XCHG_CALL(s_acroView, AVDocSetActiveTool, doc, tool, persistent);
}

ASInt32 XCHG_AVDocCheck(AVDoc doc) {
    return XCHG_CALL(s_acroView, AVDocCheck, doc);
}

// Looks the toolbar up by a plain C string, unlike XCHG_AVToolBarGetButtonByName, which needs the
// name as an atom.
AVToolBar XCHG_AVAppGetToolBarByName(const char* name) {
    return XCHG_CALL(s_acroView, AVAppGetToolBarByName, name);
}
