/*
 * Finds the shared toolbar by name or builds it, and adds items to the submenu behind it. Instance
 * is the way in: it takes the static object from Object and runs FindOrCreate while m_toolBar is
 * zero. FindOrCreate and AddMenuItem can both make m_maker when it is missing, so either may come
 * first.
 */
#include "XCHG/XCHG_MainToolBar.h"

#include <climits>

#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_Version.h"

const char* const XCHG_MainToolBarName = "VORN:XCHG_VornToolBar";
const char* const XCHG_MainToolBarTitle = "Vorn Tools";

XCHG_MainToolBar& XCHG_MainToolBar::Object() {
    static XCHG_MainToolBar toolBar;
    return toolBar;
}

XCHG_MainToolBar& XCHG_MainToolBar::Instance() {
    XCHG_MainToolBar& toolBar = Object();
    // A lookup that ends with no toolbar leaves zero here, so the next call tries again.
    if (!toolBar.m_toolBar) toolBar.FindOrCreate();
    return toolBar;
}

void XCHG_MainToolBar::FindOrCreate() {
    if (!XCHG_IsAcrobat6OrLater()) {
        m_toolBar = XCHG_AVAppGetToolBar();
        return;
    }
    AVToolBar found = XCHG_AVAppGetToolBarByName(XCHG_MainToolBarName);
    if (!found) {
        // Docked at the top, as far along as possible.
        AVToolBarPositionRec position{};
        position.size = sizeof position;
        position.inDoc = 0;
        position.dockPosition = 0;
        position.floatingWindowName = nullptr;
        position.stackNum = 1;
        position.offset = INT_MAX;
        position.order = INT_MAX;
        position.layout = 0;
        position.hidden = 0;
        if (!m_maker) m_maker = std::make_unique<XCHG_ToolBar>();
        m_maker->Create(XCHG_MainToolBarName, XCHG_MainToolBarTitle, position);
        found = m_maker->GetToolBar();
    }
    m_toolBar = found;
}

void XCHG_MainToolBar::AddMenuItem(XCHG_AVMenuItemObj& item) {
    // The submenu is shared by name: any plug-in's toolbar object can add to it.
    if (!m_maker) m_maker = std::make_unique<XCHG_ToolBar>();
    m_maker->AddMenuItem(XCHG_MainToolBarName, item);
}

void XCHG_MainToolBar::ResetForTests() {
    // Object is used because Instance would look the toolbar up again.
    Object().m_toolBar = 0;
    Object().m_maker.reset();
}
