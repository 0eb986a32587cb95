/*
 * Builds the plug-in's toolbar and places its menu items. Create makes the host toolbar and, from
 * host version 6, an end separator with a name of its own. AddMenuItem works apart from Create's
 * toolbar object: from version 7 it uses the tools submenu shared by name, before that the submenu
 * of the menu item called toolBarName. What has to be released later is kept in members for the
 * destructor.
 */
#include "XCHG/XCHG_ToolBar.h"

#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Version.h"

const char* const XCHG_VornToolsSubMenuName = "VORN:VornToolsSubMenuName";
const char* const XCHG_VornToolsMenuName = "VORN:VornToolsMenuName";
const char* const XCHG_VornToolsMenuBarSeparator = "VORN:VornToolsMenuBarSeparator";
const char* const XCHG_EndToolBarSeparator = "VORN:EndToolBarSeparator";

XCHG_ToolBar::XCHG_ToolBar() : m_toolBar(0), m_toolsSubmenu(0), m_endSeparator(0), m_menuSeparator(0) {}

XCHG_ToolBar::~XCHG_ToolBar() {
    try {
        if (m_endSeparator) XCHG_AVToolButtonDestroy(m_endSeparator);
        if (m_menuSeparator) XCHG_AVMenuItemRelease(m_menuSeparator);
        if (m_toolsSubmenu) XCHG_AVMenuRelease(m_toolsSubmenu);
    } catch (...) {
        // A destructor does not throw.
    }
    m_endSeparator = 0;
    m_menuSeparator = 0;
    m_toolsSubmenu = 0;
    m_holderItem.Remove();
}

void XCHG_ToolBar::Create(const char* name, const char* title, const AVToolBarPositionRec& position) {
    m_toolBar = XCHG_AVToolBarNew(name, title);
    XCHG_AVAppRegisterToolBarPosition(name, 0, &position);
    if (XCHG_IsAcrobat6OrLater()) {
        char separator[512];
        // The toolbar's name goes in front, so each toolbar has its own separator name: "VORN:X"
        // gives "VORN:X:VORN:EndToolBarSeparator".
        GLIB_strncpy(separator, name ? name : "", sizeof separator);
        GLIB_strncat(separator, ":", sizeof separator);
        GLIB_strncat(separator, XCHG_EndToolBarSeparator, sizeof separator);
        m_endSeparator = XCHG_AVToolButtonNew(PDFL_ASAtomFromString(separator), 0, 0, 1);
        XCHG_AVToolBarAddButton(m_toolBar, m_endSeparator, 0, 0);
    }
}

void XCHG_ToolBar::AddMenuItem(const char* toolBarName, XCHG_AVMenuItemObj& item) {
    AVMenubar menubar = XCHG_AVAppGetMenubar();
    if (XCHG_IsAcrobat7OrLater()) {
        // When the submenu exists already, nothing is kept in this object; the reference acquired
        // here is released again at once.
        AVMenu shared = XCHG_AVMenubarAcquireMenuByName(menubar, XCHG_VornToolsSubMenuName);
        if (shared) {
            XCHG_AVMenuAddMenuItem(shared, item.GetItem(), 0);
            XCHG_AVMenuRelease(shared);
            return;
        }
        m_toolsSubmenu = XCHG_AVMenuNew("", XCHG_VornToolsSubMenuName, XCHG_GetExtensionID());
        XCHG_AVMenuAddMenuItem(m_toolsSubmenu, item.GetItem(), 0);
        m_holderItem.CreateInSubmenu(20028, XCHG_VornToolsMenuName, m_toolsSubmenu);
        AVMenu advanced = XCHG_AVMenubarAcquireMenuByName(menubar, "Advanced");
        AVMenuItem end = XCHG_AVMenubarAcquireMenuItemByName(menubar, "endTooldGroup1");
        // Inserting at the index of the end marker puts the holder item just before it.
        ASInt32 index = XCHG_AVMenuGetMenuItemIndex(advanced, end);
        XCHG_AVMenuAddMenuItem(advanced, m_holderItem.GetItem(), index);
        XCHG_AVMenuItemRelease(end);
        XCHG_AVMenuRelease(advanced);
        XCHG_AVMenuItemRelease(m_holderItem.GetItem());
        // The member is cleared before the release, so that the destructor does not release the
        // submenu again if this call throws.
        AVMenu submenu = m_toolsSubmenu;
        m_toolsSubmenu = 0;
        XCHG_AVMenuRelease(submenu);
        return;
    }
    AVMenuItem toolBarItem = XCHG_AVMenubarAcquireMenuItemByName(menubar, toolBarName);
    AVMenu submenu = XCHG_AVMenuItemAcquireSubmenu(toolBarItem);
    // A single entry E means that no plug-in item is there yet. The separator and then the item
    // both go in at 0, giving item, separator, E; the next call counts 3 and adds no second
    // separator.
    if (XCHG_AVMenuGetNumMenuItems(submenu) == 1) {
        m_menuSeparator = XCHG_AVMenuItemNew("-", XCHG_VornToolsMenuBarSeparator, 0, 0, 0, 0, 0, XCHG_GetExtensionID());
        XCHG_AVMenuAddMenuItem(submenu, m_menuSeparator, 0);
    }
    XCHG_AVMenuItemRelease(toolBarItem);
    XCHG_AVMenuAddMenuItem(submenu, item.GetItem(), 0);
    XCHG_AVMenuRelease(submenu);
}
