#pragma once
// A submenu that a plug-in creates in the host's menus, named with the
// plug-in's name, ":" and a suffix, into which it places menu items.
#include "UI/UI_Types.h"

class XCHG_AVMenuItemObj;

class XCHG_AVMenuObj {
public:
    XCHG_AVMenuObj();
    // The owner removes the submenu first; destruction does nothing.
    ~XCHG_AVMenuObj();

    AVMenu Create(unsigned titleId, const char* nameSuffix);
    void Remove();
    void AddMenuItem(XCHG_AVMenuItemObj& item, ASInt32 position);
    // Adds the item before the given item of this submenu.
    void AddMenuItemBefore(XCHG_AVMenuItemObj& item, AVMenuItem before);

    AVMenu GetMenu() const { return m_menu; }

private:
    AVMenu m_menu;
};

// The index, in the given menu, of the first item of the menu bar whose
// language-neutral name is not smaller (byte by byte) than the string's text.
ASInt32 XCHG_FindMenuItemPosition(AVMenu menu, unsigned stringId);

// Builds "<plug-in name>:<suffix>" in a buffer of size bytes: the plug-in's
// name cut at 255 characters, then ":" and the suffix, never past the buffer.
void XCHG_BuildLanguageNeutralName(char* buffer, size_t size, const char* suffix);
