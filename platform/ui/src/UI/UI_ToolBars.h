#pragma once
// The host's toolbars and their buttons as a user sees and presses them.
// The application's toolbar ("Toolbar") holds "Hand", "Select", "Zoom" and
// the separator "endToolsGroup"; plug-ins add toolbars of their own by name.
#include <string>
#include <vector>

#include "UI/UI_Types.h"

class UI_ToolBars {
public:
    enum class Result { Done, NotFound, Disabled };

    // Presses the button of that name on any toolbar: its enabled procedure
    // decides first; a disabled button is not run.
    static Result Press(const std::string& name);
    static bool IsEnabled(const std::string& name);
    static bool IsMarked(const std::string& name);

    static AVToolBar GetMainToolBar();
    static AVToolBar Find(const std::string& name);
    static std::string GetTitle(AVToolBar toolBar);
    // The names of a toolbar's buttons, in order (separators included).
    static std::vector<std::string> GetButtonNames(AVToolBar toolBar);
    static AVToolButton FindButton(const std::string& name);
    static std::string GetHelpText(AVToolButton button);
    static AVIcon GetIcon(AVToolButton button);
    static bool HasPosition(AVToolBar toolBar);
    // Every toolbar and its buttons as lines.
    static std::vector<std::string> Dump();

    // How many buttons and separators a toolbar can hold (default 40).
    static void SetCapacity(int buttons);
    static size_t CountButtons();
};
