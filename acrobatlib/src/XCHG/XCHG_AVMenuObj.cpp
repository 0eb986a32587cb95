/*
 * Creates and removes a plug-in's submenu and places item objects in it, and builds the
 * language-neutral names that menus and items share. Create must come before items are added, and
 * an item object must have been created too, because the add methods pass on both handles as they
 * stand.
 */
#include "XCHG/XCHG_AVMenuObj.h"

#include <cstring>

#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVMenuItemObj.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_Resources.h"

void XCHG_BuildLanguageNeutralName(char* buffer, size_t size, const char* suffix) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    XCHG_Plugin* plugin = XCHG_GetPlugin();
    const char* name = plugin ? plugin->GetName() : "";
    char cut[256];
    GLIB_strncpy(cut, name ? name : "", sizeof cut);
    // Both appends take the size of the whole buffer, not the space left. Name "Abc" and suffix
    // "Item" give "Abc:Item"; without a plug-in the result is ":Item".
    GLIB_strncpy(buffer, cut, size);
    GLIB_strncat(buffer, ":", size);
    GLIB_strncat(buffer, suffix ? suffix : "", size);
}

XCHG_AVMenuObj::XCHG_AVMenuObj() : m_menu(0) {}
XCHG_AVMenuObj::~XCHG_AVMenuObj() = default;

AVMenu XCHG_AVMenuObj::Create(unsigned titleId, const char* nameSuffix) {
    Remove();
    char name[256];
    XCHG_BuildLanguageNeutralName(name, sizeof name, nameSuffix);
    char title[256];
    XCHG_LoadString(titleId, title, sizeof title);
    m_menu = XCHG_AVMenuNew(title, name, XCHG_GetExtensionID());
    return m_menu;
}

void XCHG_AVMenuObj::Remove() {
    if (!m_menu) return;
    AVMenu menu = m_menu;
    m_menu = 0;
    XCHG_AVMenuRemove(menu);
}

void XCHG_AVMenuObj::AddMenuItem(XCHG_AVMenuItemObj& item, ASInt32 position) {
    XCHG_AVMenuAddMenuItem(m_menu, item.GetItem(), position);
}

void XCHG_AVMenuObj::AddMenuItemBefore(XCHG_AVMenuItemObj& item, AVMenuItem before) {
    AddMenuItem(item, XCHG_AVMenuGetMenuItemIndex(m_menu, before));
}

namespace {
// A null name counts as empty, so it matches just an empty text.
ASBool NotSmallerThan(AVMenuItem item, void* clientData) {
    const char* text = static_cast<const char*>(clientData);
    const char* name = PDFL_ASAtomGetString(XCHG_AVMenuItemGetName(item));
    return std::strcmp(name ? name : "", text) >= 0 ? 1 : 0;
}
}  // namespace

ASInt32 XCHG_FindMenuItemPosition(AVMenu menu, unsigned stringId) {
    char text[256];
    XCHG_LoadString(stringId, text, sizeof text);
    AVMenuItem item = XCHG_AVMenubarAcquireMenuItemByPredicate(XCHG_AVAppGetMenubar(), &NotSmallerThan, text);
    ASInt32 index = XCHG_AVMenuGetMenuItemIndex(menu, item);
    // The search acquired the item, so it is released here, after its index has been read.
    if (item) XCHG_AVMenuItemRelease(item);
    return index;
}
