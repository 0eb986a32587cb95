/*
 * Makes a C++ object answer for a host menu item: it builds the item's name, title and icon, then
 * routes the host's three callbacks to virtual methods. The create variants end in CreateCore,
 * which gives the host this object's address as client data. The free procedures at the end cast
 * that address back and call the method inside the guard. The object must therefore stay at one
 * address from creation until Remove has withdrawn the callbacks.
 */
#include "XCHG/XCHG_AVMenuItemObj.h"

#include <cstdio>

#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVMenuObj.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Resources.h"

XCHG_AVMenuItemObj::XCHG_AVMenuItemObj()
    : m_icon(0), m_item(0), m_computeEnabled(0), m_computeMarked(0), m_execute(0) {}

XCHG_AVMenuItemObj::~XCHG_AVMenuItemObj() {
    try {
        Remove();
    } catch (...) {
        // A destructor does not throw; what the host keeps it releases itself.
    }
}

ASBool XCHG_AVMenuItemObj::ComputeEnabled() { return 1; }
ASBool XCHG_AVMenuItemObj::ComputeMarked() { return 0; }

// The title buffer starts zeroed, so without an item the message simply has an empty title. The
// message fits: 10 characters before the title, at most 99 of title and 25 after it make 134, well
// under 256.
void XCHG_AVMenuItemObj::Execute() {
    char title[100] = {};
    if (m_item) XCHG_AVMenuItemGetTitle(m_item, title, sizeof title);
    char message[256];
    GLIB_snprintf(message, sizeof message, "MenuItem: %s Execute callback invoked", title);
    XCHG_AVAlert(ALERT_NOTE, message, "OK", nullptr, nullptr, 1);
}

void XCHG_AVMenuItemObj::Create(unsigned titleId, const char* nameSuffix, char shortcut, AVFlagBits16 flags,
                                unsigned iconId) {
    CreateCore(titleId, nameSuffix, 0, shortcut, flags, iconId, 0);
}

void XCHG_AVMenuItemObj::CreateWithIcon(unsigned titleId, const char* nameSuffix, char shortcut, AVFlagBits16 flags,
                                        HBITMAP icon) {
    CreateCore(titleId, nameSuffix, 0, shortcut, flags, 0, icon);
}

void XCHG_AVMenuItemObj::CreateInSubmenu(unsigned titleId, const char* nameSuffix, AVMenu submenu) {
    CreateCore(titleId, nameSuffix, submenu, 0, 0, 0, 0);
}

void XCHG_AVMenuItemObj::CreateCore(unsigned titleId, const char* nameSuffix, AVMenu submenu, char shortcut,
                                    AVFlagBits16 flags, unsigned iconId, HBITMAP icon) {
    // Creating again replaces the old item. The bitmap passed in must not be the one this object
    // already holds, since Remove deletes that one first.
    Remove();
    char name[256];
    XCHG_BuildLanguageNeutralName(name, sizeof name, nameSuffix);
    char title[256];
    XCHG_LoadString(titleId, title, sizeof title);
    // A nonzero iconId wins over the bitmap. With iconId 0 and a bitmap given, the object takes
    // that bitmap over and Remove deletes it.
    m_icon = iconId != 0 ? XCHG_LoadImage(iconId, true) : icon;
    m_item = XCHG_AVMenuItemNew(title, name, submenu, 0, shortcut, flags, m_icon, XCHG_GetExtensionID());
    ASExtension extension = XCHG_GetExtensionID();
    m_computeEnabled = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_MenuItemComputeEnabledProc));
    m_computeMarked = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_MenuItemComputeMarkedProc));
    m_execute = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_MenuItemExecuteProc));
    XCHG_AVMenuItemSetComputeEnabledProc(m_item, m_computeEnabled, this);
    XCHG_AVMenuItemSetComputeMarkedProc(m_item, m_computeMarked, this);
    XCHG_AVMenuItemSetExecuteProc(m_item, m_execute, this);
}

void XCHG_AVMenuItemObj::Remove() {
    for (ASCallback* c : {&m_computeEnabled, &m_computeMarked, &m_execute}) {
        if (*c) {
            // The field is cleared before the call, so if the call throws, a later Remove does not
            // destroy the same callback twice.
            ASCallback callback = *c;
            *c = 0;
            PDFL_ASCallbackDestroy(callback);
        }
    }
    if (m_item) {
        AVMenuItem item = m_item;
        m_item = 0;
        try {
            XCHG_AVMenuItemRemove(item);
        } catch (...) {
            // The host's removal may fail (an item already gone): nothing is left to do.
        }
    }
    // The icon goes after the item, because the item was created with this bitmap.
    if (m_icon) {
        HBITMAP icon = m_icon;
        m_icon = 0;
        XCHG_DeleteImage(icon, true);
    }
}

ASBool XCHG_MenuItemComputeEnabledProc(void* clientData) {
    return XCHG_Guard("XCHG_AVMenuItemObj", "ComputeEnabled", [&] {
        return static_cast<XCHG_AVMenuItemObj*>(clientData)->ComputeEnabled();
    });
}

ASBool XCHG_MenuItemComputeMarkedProc(void* clientData) {
    return XCHG_Guard("XCHG_AVMenuItemObj", "ComputeMarked", [&] {
        return static_cast<XCHG_AVMenuItemObj*>(clientData)->ComputeMarked();
    });
}

void XCHG_MenuItemExecuteProc(void* clientData) {
    XCHG_Guard("XCHG_AVMenuItemObj", "Execute",
                                 [&] { static_cast<XCHG_AVMenuItemObj*>(clientData)->Execute(); });
}
