#pragma once
// The base of an object that stands for one host toolbar and places toolbar
// buttons on it. Every operation does nothing when GetToolBar gives none.
#include "UI/UI_Types.h"

class XCHG_AVToolButtonObj;

class XCHG_AVToolBarObj {
public:
    virtual ~XCHG_AVToolBarObj();
    virtual AVToolBar GetToolBar() = 0;

    void AddButtonAfterNamed(XCHG_AVToolButtonObj& button, const char* name);
    void AddButtonAfter(XCHG_AVToolButtonObj& button, XCHG_AVToolButtonObj& other);
    void AddButtonBeforeNamed(XCHG_AVToolButtonObj& button, const char* name);
    void AddButtonBefore(XCHG_AVToolButtonObj& button, XCHG_AVToolButtonObj& other);
    void AddButtonFirst(XCHG_AVToolButtonObj& button);
    void AddButtonLast(XCHG_AVToolButtonObj& button);
    // Before the button of that name, at the front when there is none.
    void AddButton(XCHG_AVToolButtonObj& button, const char* beforeName) { AddButtonBeforeNamed(button, beforeName); }
    ASBool HasRoom(ASUns16 buttons, ASUns16 separators);

private:
    void Place(XCHG_AVToolButtonObj& button, bool before, AVToolButton other);
};
