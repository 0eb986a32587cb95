#pragma once
// The plug-in's item in the submenu of the host's "AboutExtensions" item: it
// shows the plug-in's about dialog.
#include "XCHG/XCHG_AVMenuItemObj.h"

class XCHG_Dialog;

class XCHG_AboutMenuItem : public XCHG_AVMenuItemObj {
public:
    XCHG_AboutMenuItem();
    ~XCHG_AboutMenuItem();

    void Create(unsigned titleId, XCHG_Dialog* dialog);
    // Creates the item ("<name>:ExtensionAbout<name>") and appends it to the
    // submenu of "AboutExtensions"; without that submenu it stands in no menu.
    void CreateItem(unsigned titleId);
    void Remove();
    // Shows the dialog modally; nothing without one.
    void Execute() override;

    XCHG_Dialog* GetDialog() const { return m_dialog; }

private:
    XCHG_Dialog* m_dialog;
};
