#pragma once
// The maker's general toolbar "VORN:XCHG_VornToolBar" ("Vorn Tools"), which
// the maker's plug-ins share: found by its name among the host's toolbars,
// and created (with the maker's tools submenu behind it) only when no plug-in
// has made it yet. One object per plug-in module, made on first use. On hosts
// older than 6 the host's application toolbar stands in for it.
#include <memory>

#include "XCHG/XCHG_AVMenuItemObj.h"
#include "XCHG/XCHG_AVToolBarObj.h"
#include "XCHG/XCHG_ToolBar.h"

extern const char* const XCHG_MainToolBarName;   // "VORN:XCHG_VornToolBar"
extern const char* const XCHG_MainToolBarTitle;  // "Vorn Tools"

class XCHG_MainToolBar : public XCHG_AVToolBarObj {
public:
    // The one object, with its toolbar looked up (or made) while it has none.
    static XCHG_MainToolBar& Instance();

    AVToolBar GetToolBar() override { return m_toolBar; }
    // Puts the item into the maker's tools submenu, which is made when no
    // plug-in has made it yet.
    void AddMenuItem(XCHG_AVMenuItemObj& item);

    // For tests that start a new host in one process: forgets the toolbar
    // (while the host is still there) without looking for it again.
    static void ResetForTests();

private:
    XCHG_MainToolBar() = default;
    static XCHG_MainToolBar& Object();
    void FindOrCreate();

    AVToolBar m_toolBar = 0;
    // Made with the toolbar when this module makes it.
    std::unique_ptr<XCHG_ToolBar> m_maker;
};
