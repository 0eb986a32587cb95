/*
 * Places button objects on the toolbar that a derived class supplies through GetToolBar. The add
 * methods reduce to Place, which takes a side and a neighbouring button. The toolbar is asked for
 * anew on each operation and not kept, so it may appear or vanish between calls.
 */
#include "XCHG/XCHG_AVToolBarObj.h"

#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolButtonObj.h"

XCHG_AVToolBarObj::~XCHG_AVToolBarObj() = default;

void XCHG_AVToolBarObj::Place(XCHG_AVToolButtonObj& button, bool before, AVToolButton other) {
    AVToolBar toolBar = GetToolBar();
    if (!toolBar) return;
    XCHG_AVToolBarAddButton(toolBar, button.GetButton(), before ? 1 : 0, other);
}

// If the lookup gives 0, the host receives the same request as from AddButtonLast.
void XCHG_AVToolBarObj::AddButtonAfterNamed(XCHG_AVToolButtonObj& button, const char* name) {
    AVToolBar toolBar = GetToolBar();
    if (!toolBar) return;
    Place(button, false, XCHG_AVToolBarGetButtonByName(toolBar, PDFL_ASAtomFromString(name)));
}

void XCHG_AVToolBarObj::AddButtonAfter(XCHG_AVToolButtonObj& button, XCHG_AVToolButtonObj& other) {
    Place(button, false, other.GetButton());
}

void XCHG_AVToolBarObj::AddButtonBeforeNamed(XCHG_AVToolButtonObj& button, const char* name) {
    AVToolBar toolBar = GetToolBar();
    if (!toolBar) return;
    Place(button, true, XCHG_AVToolBarGetButtonByName(toolBar, PDFL_ASAtomFromString(name)));
}

// If the other object has no button yet, its handle is 0 and this acts like AddButtonFirst.
void XCHG_AVToolBarObj::AddButtonBefore(XCHG_AVToolButtonObj& button, XCHG_AVToolButtonObj& other) {
    Place(button, true, other.GetButton());
}

void XCHG_AVToolBarObj::AddButtonFirst(XCHG_AVToolButtonObj& button) { Place(button, true, 0); }
void XCHG_AVToolBarObj::AddButtonLast(XCHG_AVToolButtonObj& button) { Place(button, false, 0); }

ASBool XCHG_AVToolBarObj::HasRoom(ASUns16 buttons, ASUns16 separators) {
    AVToolBar toolBar = GetToolBar();
    if (!toolBar) return 0;
    return XCHG_AVToolBarIsRoomFor(toolBar, buttons, separators);
}
