#pragma once
// The plug-in's own toolbar, closed by an end separator, and the maker's
// tools submenu "VORN:VornToolsSubMenuName" that all the maker's plug-ins
// share: found by name, created by the first plug-in that needs it.
#include <string>

#include "XCHG/XCHG_AVMenuItemObj.h"
#include "XCHG/XCHG_AVToolBarObj.h"

extern const char* const XCHG_VornToolsSubMenuName;     // "VORN:VornToolsSubMenuName"
extern const char* const XCHG_VornToolsMenuName;        // "VORN:VornToolsMenuName"
extern const char* const XCHG_VornToolsMenuBarSeparator;  // "VORN:VornToolsMenuBarSeparator"
extern const char* const XCHG_EndToolBarSeparator;      // "VORN:EndToolBarSeparator"

class XCHG_ToolBar : public XCHG_AVToolBarObj {
public:
    XCHG_ToolBar();
    // Destroys the end separator, releases the separator item and (when still
    // held) the tools submenu, and removes the holder item. The host's
    // toolbar itself stays.
    ~XCHG_ToolBar() override;

    AVToolBar GetToolBar() override { return m_toolBar; }

    void Create(const char* name, const char* title, const AVToolBarPositionRec& position);
    void AddMenuItem(const char* toolBarName, XCHG_AVMenuItemObj& item);

    XCHG_AVMenuItemObj& GetHolderItem() { return m_holderItem; }
    AVToolButton GetEndSeparator() const { return m_endSeparator; }
    AVMenuItem GetMenuSeparator() const { return m_menuSeparator; }

private:
    AVToolBar m_toolBar;
    XCHG_AVMenuItemObj m_holderItem;
    AVMenu m_toolsSubmenu;
    AVToolButton m_endSeparator;
    AVMenuItem m_menuSeparator;
};
