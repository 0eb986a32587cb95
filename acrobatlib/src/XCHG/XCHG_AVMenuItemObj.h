#pragma once
// A menu item object: owns one host menu item and answers its three
// callbacks (enabled, marked, execute) through virtual operations, each
// entered through the callback guard with the class name "XCHG_AVMenuItemObj".
// The item is named with the plug-in's name, ":" and a suffix, and titled
// from the string table. Creating an item does not put it into a menu.
#include "UI/UI_Types.h"

class XCHG_AVMenuItemObj {
public:
    XCHG_AVMenuItemObj();
    XCHG_AVMenuItemObj(const XCHG_AVMenuItemObj&) = delete;
    XCHG_AVMenuItemObj& operator=(const XCHG_AVMenuItemObj&) = delete;
    // Removes the item. Objects of this family are members, never deleted
    // through a pointer to this base.
    ~XCHG_AVMenuItemObj();

    virtual ASBool ComputeEnabled();
    virtual ASBool ComputeMarked();
    // Shows "MenuItem: <title> Execute callback invoked".
    virtual void Execute();

    // An item with a title, a name suffix, a shortcut, flags and the bitmap
    // resource iconId (0: none).
    void Create(unsigned titleId, const char* nameSuffix, char shortcut, AVFlagBits16 flags, unsigned iconId);
    // The same with a bitmap the caller made; the item owns it.
    void CreateWithIcon(unsigned titleId, const char* nameSuffix, char shortcut, AVFlagBits16 flags, HBITMAP icon);
    // An item that opens the menu as its submenu.
    void CreateInSubmenu(unsigned titleId, const char* nameSuffix, AVMenu submenu);
    void CreateCore(unsigned titleId, const char* nameSuffix, AVMenu submenu, char shortcut, AVFlagBits16 flags,
                    unsigned iconId, HBITMAP icon);
    // Removes the item from the host (a failure of the host's removal is
    // ignored) and releases the callbacks and the icon.
    void Remove();

    AVMenuItem GetItem() const { return m_item; }
    HBITMAP GetIcon() const { return m_icon; }

private:
    HBITMAP m_icon;
    AVMenuItem m_item;
    ASCallback m_computeEnabled;
    ASCallback m_computeMarked;
    ASCallback m_execute;
};

// The procedures registered with the host for every item.
ASBool XCHG_MenuItemComputeEnabledProc(void* clientData);
ASBool XCHG_MenuItemComputeMarkedProc(void* clientData);
void XCHG_MenuItemExecuteProc(void* clientData);
