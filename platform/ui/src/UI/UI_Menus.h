#pragma once
// The host's menus as a user sees and uses them: the menu bar with its
// menus, submenus and items, each found by its language-neutral name, and
// items run as a user chooses them.
//
// The menu bar holds "File", "Edit", "View" (with the submenu "Toolbars"),
// "Tools", "Advanced" (with the item "endTooldGroup1"), "Window" and "Help"
// (with the item "AboutExtensions", whose submenu lists the plug-ins' about
// items, and the submenu "UsingExtensions" for their help items).
#include <string>
#include <vector>

#include "UI/UI_Types.h"

class UI_Menus {
public:
    enum class Result { Done, NotFound, Disabled };

    // Runs the item: its enabled procedure decides first; a disabled item is
    // not run. An exception of the item's procedures leaves unchanged.
    static Result Execute(const std::string& name);
    static bool IsEnabled(const std::string& name);
    static bool IsMarked(const std::string& name);

    // Items and menus reachable from the menu bar (0 when there is none).
    static AVMenuItem FindItem(const std::string& name);
    static AVMenu FindMenu(const std::string& name);
    static std::string GetItemTitle(AVMenuItem item);
    static std::string GetItemName(AVMenuItem item);
    static AVMenu GetParent(AVMenuItem item);
    static AVMenu GetSubmenu(AVMenuItem item);
    static std::string GetMenuName(AVMenu menu);
    static std::string GetMenuTitle(AVMenu menu);
    // The names of the items of a menu, in order.
    static std::vector<std::string> GetItemNames(AVMenu menu);
    // How many items of that name are reachable from the menu bar.
    static size_t CountItemsNamed(const std::string& name);

    // The menu bar as indented lines: a menu as "name \"title\"", an item as
    // "name \"title\"", two blanks deeper for each level.
    static std::vector<std::string> Dump();

    // Builds the context menu of that name ("Page"): the procedures
    // registered for it add their items, then the item of that name is run
    // (the first of that name; "NAME#N" the N-th of several of one name).
    // When there is no such item, available gets the names the menu holds.
    static Result ChooseContextMenuItem(const std::string& menuName, const std::string& itemName,
                                        std::vector<std::string>* available = nullptr);

    // Live menus and items (for tests).
    static size_t CountMenus();
    static size_t CountItems();
};
