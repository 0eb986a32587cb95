/*
 * Puts an item into the host's submenu of about items and shows a dialog when it is chosen. Create
 * makes the item before it takes the dialog, and Remove drops the dialog before the item. The
 * dialog is only pointed to, never deleted here, so it must outlive its use by the item.
 */
#include "XCHG/XCHG_AboutMenuItem.h"

#include "GLIB/GLIB_String.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_Dialog.h"
#include "XCHG/XCHG_Plugin.h"

XCHG_AboutMenuItem::XCHG_AboutMenuItem() : m_dialog(nullptr) {}

XCHG_AboutMenuItem::~XCHG_AboutMenuItem() {
    try {
        XCHG_AVMenuItemObj::Remove();
    } catch (...) {
    }
}

void XCHG_AboutMenuItem::Create(unsigned titleId, XCHG_Dialog* dialog) {
    CreateItem(titleId);
    m_dialog = dialog;
}

void XCHG_AboutMenuItem::CreateItem(unsigned titleId) {
    XCHG_Plugin* plugin = XCHG_GetPlugin();
    char suffix[256];
    GLIB_strncpy(suffix, "ExtensionAbout", sizeof suffix);
    GLIB_strncat(suffix, plugin ? plugin->GetName() : "", sizeof suffix);
    XCHG_AVMenuItemObj::Create(titleId, suffix, 0, 0, 0);
    AVMenuItem about = XCHG_AVMenubarAcquireMenuItemByName(XCHG_AVAppGetMenubar(), "AboutExtensions");
    AVMenu submenu = 0;
    if (about) {
        // Both acquired objects, the item and its submenu, are released once they have served.
        submenu = XCHG_AVMenuItemAcquireSubmenu(about);
        XCHG_AVMenuItemRelease(about);
    }
    if (submenu) {
        XCHG_AVMenuAddMenuItem(submenu, GetItem(), APPEND_MENUITEM);
        XCHG_AVMenuRelease(submenu);
    }
}

void XCHG_AboutMenuItem::Remove() {
    m_dialog = nullptr;
    XCHG_AVMenuItemObj::Remove();
}

void XCHG_AboutMenuItem::Execute() {
    if (m_dialog) m_dialog->Show();
}
