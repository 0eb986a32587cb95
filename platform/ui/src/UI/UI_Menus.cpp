/*
 * Keeps menus and menu items as records in two handle tables and links them by handle: a menu
 * lists its items, an item names its parent and its submenu, a submenu names the item that opens
 * it. Plug-ins reach the records through the AV functions, which iUI_AddMenuEntries puts in the
 * host's entry table; the UI_Menus methods act as the user and look items up by name from the menu
 * bar down. Lifetime rests on the reference counts together with those links, so each change of a
 * link must keep both ends in step. iUI_ResetMenus discards everything and builds the default menu
 * bar.
 */
#include "UI/UI_Menus.h"

#include <algorithm>
#include <cstring>

#include "HOST/HOST_Core.h"
#include "UI/UI_AcroView.h"
#include "UI/iUI_State.h"

// Turns a handle into its record. The dereference after the check relies on iUI_BadHandle not
// returning, so callers get a valid reference; it holds only until the record is removed from the
// table.
iUI_Menu& iUI_GetMenu(AVMenu menu) {
    iUI_Menu* m = iUI_GetState().menus.Find(menu);
    if (!m) iUI_BadHandle("menu", menu);
    return *m;
}

iUI_MenuItem& iUI_GetItem(AVMenuItem item) {
    iUI_MenuItem* i = iUI_GetState().items.Find(item);
    if (!i) iUI_BadHandle("menu item", item);
    return *i;
}

namespace {

// Declared ahead because destruction recurses both ways: destroying a menu can drop its items, and
// destroying an item can drop the submenu it opened.
void DestroyMenu(AVMenu menu);
void DestroyMenuItem(AVMenuItem item);

// A menu lives while a caller holds a reference, an item opens it or it is on
// the menu bar; an item while a caller holds a reference or a menu holds it.
void DropMenuIfUnused(AVMenu menu) {
    iUI_Menu* m = iUI_GetState().menus.Find(menu);
    // All three holds must be gone. Code that ends one of them clears its field first and then
    // calls this; with the old value still in place the menu would stay.
    if (m && m->refs <= 0 && !m->parentItem && !m->onMenubar) DestroyMenu(menu);
}

// The count alone does not decide: an item in a menu stays at zero references, as the default
// items show, and goes when the menu lets go of it.
void DropItemIfUnused(AVMenuItem item) {
    iUI_MenuItem* i = iUI_GetState().items.Find(item);
    if (i && i->refs <= 0 && !i->parent) DestroyMenuItem(item);
}

// Undoes both ends of the link between an item and its menu. It does not drop an item that is now
// unheld: Insert moves items this way, and an item without references must survive the step
// between its old and its new menu.
void DetachItem(AVMenuItem item) {
    iUI_MenuItem* i = iUI_GetState().items.Find(item);
    if (!i || !i->parent) return;
    if (iUI_Menu* m = iUI_GetState().menus.Find(i->parent)) {
        auto& list = m->items;
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
    i->parent = 0;
}

// Destroys the item whatever its reference count. Its submenu loses its opener and goes too,
// unless a reference or the menu bar still holds it.
void DestroyMenuItem(AVMenuItem item) {
    iUI_State& s = iUI_GetState();
    iUI_MenuItem* i = s.items.Find(item);
    if (!i) return;
    DetachItem(item);
    // Read before Remove, because the item's record is not to be used after that.
    AVMenu submenu = i->submenu;
    s.items.Remove(item);
    if (iUI_Menu* m = s.menus.Find(submenu)) {
        // Without this the submenu would still count as opened by an item, and the drop that
        // follows would keep it. The comparison leaves alone a submenu that another item has since
        // taken over.
        if (m->parentItem == item) m->parentItem = 0;
        DropMenuIfUnused(submenu);
    }
}

// Destroys the menu whatever its reference count, taking it off the bar and out of its opener
// first. The opener itself stays, as an item without a submenu.
void DestroyMenu(AVMenu menu) {
    iUI_State& s = iUI_GetState();
    iUI_Menu* m = s.menus.Find(menu);
    if (!m) return;
    if (m->onMenubar) {
        auto& bar = s.menubarMenus;
        bar.erase(std::remove(bar.begin(), bar.end(), menu), bar.end());
    }
    if (iUI_MenuItem* opener = s.items.Find(m->parentItem))
        if (opener->submenu == menu) opener->submenu = 0;
    // A copy, since the list belongs to the record that Remove takes out on the next line.
    std::vector<AVMenuItem> items = m->items;
    s.menus.Remove(menu);
    for (AVMenuItem item : items) {
        // The parent is cleared first, or DropItemIfUnused would see the item as still held. An
        // item with a caller's reference lives on without a menu and can be inserted again; the
        // others are destroyed, along with any submenus that nothing else holds.
        if (iUI_MenuItem* i = s.items.Find(item)) i->parent = 0;
        DropItemIfUnused(item);
    }
}

// The new menu is neither on the bar nor opened by an item. The caller has to give it a hold (a
// reference, a place on the bar or an opening item) before anything calls DropMenuIfUnused on it.
AVMenu NewMenu(const std::string& title, const std::string& name, ASExtension owner) {
    auto m = std::make_unique<iUI_Menu>();
    m->title = title;
    m->name = name;
    m->owner = owner;
    AVMenu h = iUI_GetState().menus.Add(std::move(m));
    if (!h) iUI_BadParameter("too many menus");
    return h;
}

// Creates an item outside any menu; Insert places it. With a submenu given, both ends of that link
// are set here.
AVMenuItem NewItem(const std::string& title, const std::string& name, AVMenu submenu, ASExtension owner) {
    iUI_State& s = iUI_GetState();
    auto i = std::make_unique<iUI_MenuItem>();
    i->title = title;
    i->name = name;
    i->owner = owner;
    AVMenuItem h = s.items.Add(std::move(i));
    if (!h) iUI_BadParameter("too many menu items");
    if (submenu) {
        iUI_Menu& m = iUI_GetMenu(submenu);
        // A menu has one opener at a time. If another item opens it already, that item gives it up
        // and stays as a plain item, so two items never point at the same submenu.
        if (m.parentItem) {
            if (iUI_MenuItem* other = s.items.Find(m.parentItem)) other->submenu = 0;
        }
        m.parentItem = h;
        s.items.Find(h)->submenu = submenu;
    }
    return h;
}

// Places an item in a menu, moving it out of its present one if need be. An item therefore sits in
// one menu at a time.
void Insert(AVMenu menu, AVMenuItem item, ASInt32 index) {
    iUI_Menu& m = iUI_GetMenu(menu);
    iUI_MenuItem& i = iUI_GetItem(item);
    if (i.parent) DetachItem(item);
    // A menu must not come to contain itself.
    for (AVMenu up = menu; up;) {
        // The climb goes from the target menu to the item that opens it, to that item's menu, and
        // so on up to a menu without an opener or an opener without a menu. Meeting the item's own
        // submenu on the way means the insertion would close a loop, and upward climbs like this
        // one would not end.
        if (up == i.submenu) iUI_BadParameter("a menu cannot contain itself");
        iUI_Menu* um = iUI_GetState().menus.Find(up);
        iUI_MenuItem* ui = um ? iUI_GetState().items.Find(um->parentItem) : nullptr;
        up = ui ? ui->parent : 0;
    }
    auto& list = iUI_GetMenu(menu).items;
    // A negative index appends and one past the end is held to the end: with three items, -1 and 7
    // both give position 3. The list is read after the detaching, so in a move within one menu the
    // index counts without the moved item: A, B, C with A moved to 2 becomes B, C, A.
    size_t at = index < 0 ? list.size() : std::min(static_cast<size_t>(index), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    i.parent = menu;
    (void)m;
}

// Depth-first over everything reachable from the menu bar.
template <class VisitMenu, class VisitItem>
bool Walk(AVMenu menu, VisitMenu visitMenu, VisitItem visitItem, int depth) {
    // A visitor that returns true stops the whole walk, and that true is passed up through each
    // level. False means go on, also for a menu that no longer exists.
    iUI_State& s = iUI_GetState();
    const iUI_Menu* m = s.menus.Find(menu);
    // Depth counts menus and items alike: a menu on the bar is 0, its items 1, their submenus 2.
    // The limit of 64 thus admits 33 nested levels of menus, and deeper ones are skipped.
    if (!m || depth > 64) return false;
    if (visitMenu(menu, *m, depth)) return true;
    // Visitors can run plug-in code that changes the menu, so the loop goes over a copy and looks
    // up each handle again; items that have gone meanwhile are passed over.
    std::vector<AVMenuItem> items = m->items;
    for (AVMenuItem item : items) {
        const iUI_MenuItem* i = s.items.Find(item);
        if (!i) continue;
        if (visitItem(item, *i, depth + 1)) return true;
        if (i->submenu && Walk(i->submenu, visitMenu, visitItem, depth + 2)) return true;
    }
    return false;
}

template <class VisitMenu, class VisitItem>
void WalkMenubar(VisitMenu visitMenu, VisitItem visitItem) {
    // Copied for the same reason as the item lists in Walk: a visitor may add or remove menus on
    // the bar.
    std::vector<AVMenu> bar = iUI_GetState().menubarMenus;
    for (AVMenu menu : bar)
        if (Walk(menu, visitMenu, visitItem, 0)) return;
}

// Gives the first match in depth-first order, or 0. Menus not reachable from the bar, such as one
// just made by AVMenuNew, are not found.
AVMenu FindMenuByName(const std::string& name) {
    AVMenu found = 0;
    WalkMenubar([&](AVMenu menu, const iUI_Menu& m, int) { return m.name == name ? (found = menu, true) : false; },
                [](AVMenuItem, const iUI_MenuItem&, int) { return false; });
    return found;
}

// Items and menus are searched apart, so an item and the submenu it opens may share a name, as the
// two called "Toolbars" do.
AVMenuItem FindItemByName(const std::string& name) {
    AVMenuItem found = 0;
    WalkMenubar([](AVMenu, const iUI_Menu&, int) { return false; },
                [&](AVMenuItem item, const iUI_MenuItem& i, int) { return i.name == name ? (found = item, true) : false; });
    return found;
}

void CheckMenubar(AVMenubar menubar) {
    if (menubar != iUI_GetState().menubar) iUI_BadHandle("menu bar", menubar);
}

// ---- entries ---------------------------------------------------------------

AVMenubar AVAppGetMenubar() {
    return HOST_Guarded([] { return iUI_GetState().menubar; });
}

AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    return HOST_Guarded([&]() -> AVMenu {
        CheckMenubar(menubar);
        if (!name) return 0;
        AVMenu menu = FindMenuByName(name);
        // The reference now belongs to the caller, who gives it back with AVMenuRelease. The other
        // Acquire functions work the same way, with AVMenuItemRelease for items.
        if (menu) ++iUI_GetMenu(menu).refs;
        return menu;
    });
}

AVMenuItem AVMenubarAcquireMenuItemByName(AVMenubar menubar, const char* name) {
    return HOST_Guarded([&]() -> AVMenuItem {
        CheckMenubar(menubar);
        if (!name) return 0;
        AVMenuItem item = FindItemByName(name);
        if (item) ++iUI_GetItem(item).refs;
        return item;
    });
}

AVMenuItem AVMenubarAcquireMenuItemByPredicate(AVMenubar menubar, AVMenuItemPredicate predicate, void* clientData) {
    return HOST_Guarded([&]() -> AVMenuItem {
        CheckMenubar(menubar);
        if (!predicate) iUI_BadParameter("null predicate");
        AVMenuItem found = 0;
        WalkMenubar([](AVMenu, const iUI_Menu&, int) { return false; },
                    [&](AVMenuItem item, const iUI_MenuItem&, int) {
                        // The predicate is plug-in code, so it runs inside HOST_CallOut. The first
                        // item for which it returns nonzero ends the walk.
                        bool hit = HOST_CallOut([&] { return predicate(item, clientData); }) != 0;
                        if (hit) found = item;
                        return hit;
                    });
        // Counted after the walk, so items that are merely shown to the predicate gain no
        // reference.
        if (found) ++iUI_GetItem(found).refs;
        return found;
    });
}

AVMenu AVMenuNew(const char* title, const char* name, ASExtension owner) {
    return HOST_Guarded([&] {
        AVMenu menu = NewMenu(title ? title : "", name ? name : "", owner);
        // The creator's own reference. If it is released before an item opens the menu, the menu
        // is destroyed together with its unreferenced items.
        iUI_GetMenu(menu).refs = 1;
        return menu;
    });
}

void AVMenuRelease(AVMenu menu) {
    HOST_Guarded([&] {
        iUI_Menu& m = iUI_GetMenu(menu);
        // The count stops at zero, so one release too many on a menu that the bar or an item holds
        // changes nothing.
        if (m.refs > 0) --m.refs;
        DropMenuIfUnused(menu);
    });
}

// Unlike AVMenuRelease this ignores references: the menu goes even while other callers hold it.
void AVMenuRemove(AVMenu menu) {
    HOST_Guarded([&] {
        iUI_GetMenu(menu);
        DestroyMenu(menu);
    });
}

ASInt32 AVMenuGetNumMenuItems(AVMenu menu) {
    return HOST_Guarded([&] { return static_cast<ASInt32>(iUI_GetMenu(menu).items.size()); });
}

AVMenuItem AVMenuAcquireMenuItemByIndex(AVMenu menu, ASInt32 index) {
    return HOST_Guarded([&]() -> AVMenuItem {
        const auto& items = iUI_GetMenu(menu).items;
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return 0;
        AVMenuItem item = items[static_cast<size_t>(index)];
        ++iUI_GetItem(item).refs;
        return item;
    });
}

ASInt32 AVMenuGetMenuItemIndex(AVMenu menu, AVMenuItem item) {
    return HOST_Guarded([&]() -> ASInt32 {
        const auto& items = iUI_GetMenu(menu).items;
        // Looks only at the menu's direct items. The item handle is not checked, so an unknown one
        // gives -1 just as an item of another menu does.
        auto it = std::find(items.begin(), items.end(), item);
        return it == items.end() ? -1 : static_cast<ASInt32>(it - items.begin());
    });
}

void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    HOST_Guarded([&] { Insert(menu, item, index); });
}

AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut,
                         AVFlagBits16 flags, AVIcon icon, ASExtension owner) {
    return HOST_Guarded([&] {
        AVMenuItem item = NewItem(title ? title : "", name ? name : "", submenu, owner);
        iUI_MenuItem& i = iUI_GetItem(item);
        // The creator's reference, separate from the hold a menu takes on insertion: after
        // AVMenuAddMenuItem the creator can release the item and it stays in the menu.
        i.refs = 1;
        i.longMenusOnly = longMenusOnly != 0;
        i.shortcut = shortcut;
        i.flags = flags;
        i.icon = icon;
        return item;
    });
}

void AVMenuItemRelease(AVMenuItem item) {
    HOST_Guarded([&] {
        iUI_MenuItem& i = iUI_GetItem(item);
        if (i.refs > 0) --i.refs;
        DropItemIfUnused(item);
    });
}

void AVMenuItemRemove(AVMenuItem item) {
    HOST_Guarded([&] {
        iUI_GetItem(item);
        DestroyMenuItem(item);
    });
}

ASAtom AVMenuItemGetName(AVMenuItem item) {
    return HOST_Guarded([&] { return HOST_Core::ASAtomFromString(iUI_GetItem(item).name.c_str()); });
}

// Without a buffer, or with a size of zero or less, returns the full length in bytes; otherwise
// copies what fits, ends it with a zero byte and returns the number copied. For "&Open..." (8
// bytes) a size of 5 gives "&Ope" and 4, so a caller that needs the whole title asks for the
// length first and adds one.
ASInt32 AVMenuItemGetTitle(AVMenuItem item, char* buffer, ASInt32 size) {
    return HOST_Guarded([&]() -> ASInt32 {
        const std::string& title = iUI_GetItem(item).title;
        if (!buffer || size <= 0) return static_cast<ASInt32>(title.size());
        size_t n = std::min(title.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, title.data(), n);
        buffer[n] = '\0';
        return static_cast<ASInt32>(n);
    });
}

void AVMenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetItem(item).execute, proc, clientData); });
}

void AVMenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetItem(item).computeEnabled, proc, clientData); });
}

void AVMenuItemSetComputeMarkedProc(AVMenuItem item, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetItem(item).computeMarked, proc, clientData); });
}

AVMenu AVMenuItemAcquireSubmenu(AVMenuItem item) {
    return HOST_Guarded([&]() -> AVMenu {
        AVMenu submenu = iUI_GetItem(item).submenu;
        if (submenu) ++iUI_GetMenu(submenu).refs;
        return submenu;
    });
}

// Adds no reference, unlike AVMenuItemAcquireSubmenu, so the caller must not release the result.
AVMenu AVMenuItemGetParentMenu(AVMenuItem item) {
    return HOST_Guarded([&] { return iUI_GetItem(item).parent; });
}

// Sets the flag and the bar's list together. DestroyMenu takes a menu off the list only if the
// flag is set, and the flag is what keeps the menu alive without a reference.
AVMenu MenubarMenu(const std::string& title, const std::string& name) {
    AVMenu menu = NewMenu(title, name, 0);
    iUI_GetMenu(menu).onMenubar = true;
    iUI_GetState().menubarMenus.push_back(menu);
    return menu;
}

void AddItem(AVMenu menu, const std::string& title, const std::string& name, AVMenu submenu = 0) {
    AVMenuItem item = NewItem(title, name, submenu, 0);
    Insert(menu, item, APPEND_MENUITEM);
}

// Asks a plug-in's yes-or-no procedure, with a set answer when none is installed: callers pass
// true for enabled and false for marked. Marked procedures are called through the same type, so
// both kinds must keep the same signature.
bool CallBoolProc(const iUI_Callback& c, bool byDefault) {
    auto proc = iUI_Proc<AVComputeEnabledProc>(c.proc);
    return proc ? proc(c.data) != 0 : byDefault;
}

}  // namespace

void iUI_ResetMenus() {
    iUI_State& s = iUI_GetState();
    // Replacing the tables discards the records at once, without the link-by-link work of
    // DestroyMenu; this fits only because the bar's list is cleared as well.
    s.menus = HOST_HandleTable<iUI_Menu>();
    s.items = HOST_HandleTable<iUI_MenuItem>();
    s.menubarMenus.clear();
    AVMenu file = MenubarMenu("&File", "File");
    AddItem(file, "&Open...", "Open");
    AddItem(file, "&Close", "Close");
    AddItem(file, "E&xit", "Quit");
    AVMenu edit = MenubarMenu("&Edit", "Edit");
    AddItem(edit, "&Undo", "Undo");
    AddItem(edit, "&Redo", "Redo");
    AVMenu view = MenubarMenu("&View", "View");
    // The submenu is made first and handed to its opening item, which is then its only hold.
    // iUI_AddToolBarMenuItem later finds this menu by its name.
    AddItem(view, "&Toolbars", "Toolbars", NewMenu("Toolbars", "Toolbars", 0));
    MenubarMenu("&Tools", "Tools");
    AVMenu advanced = MenubarMenu("&Advanced", "Advanced");
    AddItem(advanced, "Accessibility", "Accessibility");
    AddItem(advanced, "-", "endTooldGroup1");
    AddItem(advanced, "Preferences...", "GeneralPrefs");
    MenubarMenu("&Window", "Window");
    AVMenu help = MenubarMenu("&Help", "Help");
    AddItem(help, "Help", "HelpUserGuide");
    AddItem(help, "Plug-In Help", "UsingExtensionsItem", NewMenu("Plug-In Help", "UsingExtensions", 0));
    AddItem(help, "About Plug-Ins", "AboutExtensions", NewMenu("About Plug-Ins", "AboutExtensionsMenu", 0));
    AddItem(help, "About", "About");
}

// Writes only the menu slots and leaves the others as they are. The array must reach at least to
// the highest selector used here.
void iUI_AddMenuEntries(HOST_Entry* e) {
    e[HOST_SEL_AVAppGetMenubar] = HOST_ToEntry(&AVAppGetMenubar);
    e[HOST_SEL_AVMenubarAcquireMenuByName] = HOST_ToEntry(&AVMenubarAcquireMenuByName);
    e[HOST_SEL_AVMenubarAcquireMenuItemByName] = HOST_ToEntry(&AVMenubarAcquireMenuItemByName);
    e[HOST_SEL_AVMenubarAcquireMenuItemByPredicate] = HOST_ToEntry(&AVMenubarAcquireMenuItemByPredicate);
    e[HOST_SEL_AVMenuNew] = HOST_ToEntry(&AVMenuNew);
    e[HOST_SEL_AVMenuRelease] = HOST_ToEntry(&AVMenuRelease);
    e[HOST_SEL_AVMenuRemove] = HOST_ToEntry(&AVMenuRemove);
    e[HOST_SEL_AVMenuGetNumMenuItems] = HOST_ToEntry(&AVMenuGetNumMenuItems);
    e[HOST_SEL_AVMenuAcquireMenuItemByIndex] = HOST_ToEntry(&AVMenuAcquireMenuItemByIndex);
    e[HOST_SEL_AVMenuGetMenuItemIndex] = HOST_ToEntry(&AVMenuGetMenuItemIndex);
    e[HOST_SEL_AVMenuAddMenuItem] = HOST_ToEntry(&AVMenuAddMenuItem);
    e[HOST_SEL_AVMenuItemNew] = HOST_ToEntry(&AVMenuItemNew);
    e[HOST_SEL_AVMenuItemRelease] = HOST_ToEntry(&AVMenuItemRelease);
    e[HOST_SEL_AVMenuItemRemove] = HOST_ToEntry(&AVMenuItemRemove);
    e[HOST_SEL_AVMenuItemGetName] = HOST_ToEntry(&AVMenuItemGetName);
    e[HOST_SEL_AVMenuItemGetTitle] = HOST_ToEntry(&AVMenuItemGetTitle);
    e[HOST_SEL_AVMenuItemSetExecuteProc] = HOST_ToEntry(&AVMenuItemSetExecuteProc);
    e[HOST_SEL_AVMenuItemSetComputeEnabledProc] = HOST_ToEntry(&AVMenuItemSetComputeEnabledProc);
    e[HOST_SEL_AVMenuItemSetComputeMarkedProc] = HOST_ToEntry(&AVMenuItemSetComputeMarkedProc);
    e[HOST_SEL_AVMenuItemAcquireSubmenu] = HOST_ToEntry(&AVMenuItemAcquireSubmenu);
    e[HOST_SEL_AVMenuItemGetParentMenu] = HOST_ToEntry(&AVMenuItemGetParentMenu);
}

// Adds (on hosts before version 7) the menu item that stands for a new
// toolbar in View > Toolbars: a submenu that holds one item.
void iUI_AddToolBarMenuItem(const std::string& toolBarName, const std::string& title) {
    AVMenu toolbars = FindMenuByName("Toolbars");
    // A plug-in may have removed the menu; the toolbar then simply gets no item.
    if (!toolbars) return;
    // For a toolbar named "Foo" this makes the item "Foo", its submenu "Foo:Menu" and in that the
    // item "Foo:Hide".
    AVMenu submenu = NewMenu(title, toolBarName + ":Menu", 0);
    AddItem(submenu, "Hide " + title, toolBarName + ":Hide");
    AddItem(toolbars, title, toolBarName, submenu);
}

// Does what a user's choice of the item does: asks whether it is enabled, then runs its procedure.
// An item without an execute procedure still counts as done.
UI_Menus::Result UI_Menus::Execute(const std::string& name) {
    AVMenuItem item = FindItemByName(name);
    if (!item) return Result::NotFound;
    iUI_Callback enabled = iUI_GetItem(item).computeEnabled;
    if (!CallBoolProc(enabled, true)) {
        iUI_Record("menu", name, "disabled");
        return Result::Disabled;
    }
    // Looked up again, because the enabling procedure is plug-in code and may have removed the
    // item.
    iUI_MenuItem* i = iUI_GetState().items.Find(item);
    if (!i) return Result::NotFound;
    // A copy, since the procedure may destroy its own item while it runs. The record is made
    // before the call, so whatever the procedure records comes after it.
    iUI_Callback execute = i->execute;
    iUI_Record("menu", name, "executed");
    if (auto proc = iUI_Proc<AVExecuteProc>(execute.proc)) proc(execute.data);
    return Result::Done;
}

// False for an item that is not found, but true for one that has no enabling procedure.
bool UI_Menus::IsEnabled(const std::string& name) {
    AVMenuItem item = FindItemByName(name);
    return item && CallBoolProc(iUI_GetItem(item).computeEnabled, true);
}

bool UI_Menus::IsMarked(const std::string& name) {
    AVMenuItem item = FindItemByName(name);
    return item && CallBoolProc(iUI_GetItem(item).computeMarked, false);
}

AVMenuItem UI_Menus::FindItem(const std::string& name) { return FindItemByName(name); }
AVMenu UI_Menus::FindMenu(const std::string& name) { return FindMenuByName(name); }

// This and the getters below answer an unknown handle with an empty value, where the AV functions
// report a bad handle. They add no references.
std::string UI_Menus::GetItemTitle(AVMenuItem item) {
    const iUI_MenuItem* i = iUI_GetState().items.Find(item);
    return i ? i->title : std::string();
}

std::string UI_Menus::GetItemName(AVMenuItem item) {
    const iUI_MenuItem* i = iUI_GetState().items.Find(item);
    return i ? i->name : std::string();
}

AVMenu UI_Menus::GetParent(AVMenuItem item) {
    const iUI_MenuItem* i = iUI_GetState().items.Find(item);
    return i ? i->parent : 0;
}

AVMenu UI_Menus::GetSubmenu(AVMenuItem item) {
    const iUI_MenuItem* i = iUI_GetState().items.Find(item);
    return i ? i->submenu : 0;
}

std::string UI_Menus::GetMenuName(AVMenu menu) {
    const iUI_Menu* m = iUI_GetState().menus.Find(menu);
    return m ? m->name : std::string();
}

std::string UI_Menus::GetMenuTitle(AVMenu menu) {
    const iUI_Menu* m = iUI_GetState().menus.Find(menu);
    return m ? m->title : std::string();
}

std::vector<std::string> UI_Menus::GetItemNames(AVMenu menu) {
    std::vector<std::string> names;
    const iUI_Menu* m = iUI_GetState().menus.Find(menu);
    if (!m) return names;
    for (AVMenuItem item : m->items)
        if (const iUI_MenuItem* i = iUI_GetState().items.Find(item)) names.push_back(i->name);
    return names;
}

size_t UI_Menus::CountItemsNamed(const std::string& name) {
    size_t n = 0;
    WalkMenubar([](AVMenu, const iUI_Menu&, int) { return false; },
                [&](AVMenuItem, const iUI_MenuItem& i, int) {
                    if (i.name == name) ++n;
                    // Never stops the walk, so that duplicates in all menus under the bar are
                    // counted, not just the first.
                    return false;
                });
    return n;
}

std::vector<std::string> UI_Menus::Dump() {
    std::vector<std::string> lines;
    auto indent = [](int depth) { return std::string(static_cast<size_t>(depth), ' '); };
    WalkMenubar(
        [&](AVMenu, const iUI_Menu& m, int depth) {
            // One space for each level of depth. The View menu gives View "&View", then Toolbars
            // "&Toolbars" after one space for the item, then Toolbars "Toolbars" after two for its
            // submenu.
            lines.push_back(indent(depth) + m.name + " \"" + m.title + "\"");
            return false;
        },
        [&](AVMenuItem, const iUI_MenuItem& i, int depth) {
            lines.push_back(indent(depth) + i.name + " \"" + i.title + "\"");
            return false;
        });
    return lines;
}

// Builds a context menu for this one choice: the procedures registered under the name fill it, one
// of its direct items is picked by name and run, and the menu is destroyed again.
UI_Menus::Result UI_Menus::ChooseContextMenuItem(const std::string& menuName, const std::string& itemName,
                                                 std::vector<std::string>* available) {
    ASAtom atom = HOST_Core::ASAtomFromString(menuName.c_str());
    AVMenu menu = NewMenu(menuName, menuName, 0);
    // The menu is on no bar and has no opener, so this reference is its hold while the procedures
    // fill it.
    iUI_GetMenu(menu).refs = 1;
    iUI_Record("menu", menuName, "context menu");
    // A copy, so that a procedure may register further ones without disturbing the loop; those are
    // not called this time.
    auto procs = iUI_GetState().contextMenuProcs;
    struct Cleanup {
        AVMenu menu;
        // Runs on every way out, and only after the chosen procedure has returned. DestroyMenu
        // does nothing if a procedure has already removed the menu.
        ~Cleanup() { DestroyMenu(menu); }
    } cleanup{menu};
    for (const auto& [name, callback] : procs)
        if (name == atom)
            if (auto proc = iUI_Proc<AVContextMenuAdditionProc>(callback.proc)) proc(atom, menu, nullptr, callback.data);
    const iUI_Menu* m = iUI_GetState().menus.Find(menu);
    if (!m) return Result::NotFound;
    // The two lists run in parallel: the index picked from the names is used to take the handle
    // from the items, so both must grow together.
    std::vector<AVMenuItem> items;
    std::vector<std::string> names;
    for (AVMenuItem item : m->items) {
        if (const iUI_MenuItem* i = iUI_GetState().items.Find(item)) {
            items.push_back(item);
            names.push_back(i->name);
        }
    }
    int index = iUI_PickByName(names, itemName);
    if (index < 0) {
        if (available) {
            // Each name once, with how many items carry it.
            available->clear();
            for (size_t k = 0; k < names.size(); ++k) {
                size_t count = static_cast<size_t>(std::count(names.begin(), names.end(), names[k]));
                // Searches only the names before this one; a hit means the name is listed already.
                // For Copy, Paste, Copy the result is "Copy (2 items: #1 to #2)" and "Paste".
                if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(k), names[k]) !=
                    names.begin() + static_cast<std::ptrdiff_t>(k))
                    continue;
                available->push_back(count > 1 ? names[k] + " (" + std::to_string(count) + " items: #1 to #" +
                                                     std::to_string(count) + ")"
                                               : names[k]);
            }
        }
        return Result::NotFound;
    }
    const iUI_MenuItem* i = iUI_GetState().items.Find(items[static_cast<size_t>(index)]);
    if (!CallBoolProc(i->computeEnabled, true)) {
        iUI_Record("menu", itemName, "disabled");
        return Result::Disabled;
    }
    iUI_Callback execute = i->execute;
    iUI_Record("menu", itemName, "executed");
    if (auto proc = iUI_Proc<AVExecuteProc>(execute.proc)) proc(execute.data);
    return Result::Done;
}

// Counts the whole table, including menus that are not reachable from the bar, so menus that a
// plug-in made and did not release show up here.
size_t UI_Menus::CountMenus() { return iUI_GetState().menus.Count(); }
size_t UI_Menus::CountItems() { return iUI_GetState().items.Count(); }
