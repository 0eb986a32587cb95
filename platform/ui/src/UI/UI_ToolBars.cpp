// Toolbars, toolbar buttons and tools.
#include "UI/UI_ToolBars.h"

#include <algorithm>
#include <cstring>

#include "HOST/HOST_Core.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Tools.h"
#include "UI/UI_WinUser.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"

void iUI_AddToolBarMenuItem(const std::string& toolBarName, const std::string& title);

// Turns a handle into its object for code that needs one to exist. iUI_BadHandle must not return,
// since the pointer is used right after it. Code that accepts a stale handle calls Find on the
// table and tests for null.
iUI_ToolBar& iUI_GetToolBar(AVToolBar toolBar) {
    iUI_ToolBar* t = iUI_GetState().toolBars.Find(toolBar);
    if (!t) iUI_BadHandle("toolbar", toolBar);
    return *t;
}

iUI_ToolButton& iUI_GetButton(AVToolButton button) {
    iUI_ToolButton* b = iUI_GetState().buttons.Find(button);
    if (!b) iUI_BadHandle("toolbar button", button);
    return *b;
}

iUI_Tool& iUI_GetTool(AVTool tool) {
    iUI_Tool* t = iUI_GetState().tools.Find(tool);
    if (!t) iUI_BadHandle("tool", tool);
    return *t;
}

namespace {

std::string AtomText(ASAtom atom) { return HOST_Core::ASAtomGetString(atom); }

// Keeps the two sides of the link in step: the toolbar's list of buttons and the button's own
// toolBar field. It does nothing for an unknown or unplaced button, and clears the field even if
// the toolbar no longer exists.
void Detach(AVToolButton button) {
    iUI_ToolButton* b = iUI_GetState().buttons.Find(button);
    if (!b || !b->toolBar) return;
    if (iUI_ToolBar* t = iUI_GetState().toolBars.Find(b->toolBar)) {
        auto& list = t->buttons;
        list.erase(std::remove(list.begin(), list.end(), button), list.end());
    }
    b->toolBar = 0;
}

// The handle table owns the button from here on. Handle 0 stands for "none" throughout, so a 0
// from the table means there was no room. The new button is on no toolbar until Place puts it
// there.
AVToolButton NewButton(const std::string& name, AVIcon icon, bool longOnly, bool separator) {
    auto b = std::make_unique<iUI_ToolButton>();
    b->name = name;
    b->icon = icon;
    b->longOnly = longOnly;
    b->separator = separator;
    AVToolButton h = iUI_GetState().buttons.Add(std::move(b));
    if (!h) iUI_BadParameter("too many toolbar buttons");
    return h;
}

AVToolBar NewToolBar(const std::string& name, const std::string& title) {
    auto t = std::make_unique<iUI_ToolBar>();
    t->name = name;
    t->title = title;
    AVToolBar h = iUI_GetState().toolBars.Add(std::move(t));
    if (!h) iUI_BadParameter("too many toolbars");
    return h;
}

// Puts a button on a toolbar, or moves it there from where it was. With A, B, C on the bar,
// placing B after C first leaves A, C and then gives A, C, B.
void Place(AVToolBar toolBar, AVToolButton button, bool before, AVToolButton other) {
    // Both handles are checked before anything changes, so a bad one leaves every list as it was.
    iUI_GetToolBar(toolBar);
    iUI_GetButton(button);
    // Has to come before the position is looked up, as erasing from the same list would make the
    // iterator invalid. It also means a button named as its own neighbour is not found and goes to
    // the front or the end.
    Detach(button);
    auto& list = iUI_GetToolBar(toolBar).buttons;
    auto at = other ? std::find(list.begin(), list.end(), other) : list.end();
    if (at == list.end()) {
        // No neighbour (or one that is not on this toolbar): at the front or the end.
        at = before ? list.begin() : list.end();
    } else if (!before) {
        ++at;
    }
    list.insert(at, button);
    iUI_GetButton(button).toolBar = toolBar;
}

// Without a procedure the default decides: callers pass true for enabled and false for marked.
// Marked procedures are called through the same type, so both kinds must share its signature.
bool CallBool(const iUI_Callback& c, bool byDefault) {
    auto proc = iUI_Proc<AVComputeEnabledProc>(c.proc);
    return proc ? proc(c.data) != 0 : byDefault;
}

// Sees only buttons that are on a toolbar; one that was made but not placed is not found. ForEach
// visits all toolbars, so the test of found keeps the first match.
AVToolButton FindButtonByName(const std::string& name) {
    AVToolButton found = 0;
    iUI_GetState().toolBars.ForEach([&](ASUns32, const iUI_ToolBar& t) {
        for (AVToolButton b : t.buttons) {
            const iUI_ToolButton* button = iUI_GetState().buttons.Find(b);
            if (!found && button && button->name == name) found = b;
        }
    });
    return found;
}

// ---- toolbar entries -----------------------------------------------------

AVToolBar AVAppGetToolBar() {
    return HOST_Guarded([] { return iUI_GetState().mainToolBar; });
}

AVToolBar AVAppGetToolBarByName(const char* name) {
    return HOST_Guarded([&]() -> AVToolBar {
        if (!name) return 0;
        AVToolBar found = 0;
        iUI_GetState().toolBars.ForEach([&](ASUns32 h, const iUI_ToolBar& t) {
            if (!found && t.name == name) found = h;
        });
        return found;
    });
}

AVToolButton AVToolBarGetButtonByName(AVToolBar toolBar, ASAtom name) {
    // Searches this toolbar alone, unlike FindButtonByName, and answers 0 when the name is not on
    // it.
    return HOST_Guarded([&]() -> AVToolButton {
        std::string text = AtomText(name);
        for (AVToolButton b : iUI_GetToolBar(toolBar).buttons)
            if (const iUI_ToolButton* button = iUI_GetState().buttons.Find(b))
                if (button->name == text) return b;
        return 0;
    });
}

void AVToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton otherButton) {
    HOST_Guarded([&] { Place(toolBar, button, before != 0, otherButton); });
}

ASBool AVToolBarIsRoomFor(AVToolBar toolBar, ASUns16 buttons, ASUns16 separators) {
    return HOST_Guarded([&]() -> ASBool {
        size_t used = iUI_GetToolBar(toolBar).buttons.size();
        // A separator takes a place like a button. With a capacity of 40 and 38 entries, one
        // button and one separator still fit, and a third entry does not.
        return used + buttons + separators <= static_cast<size_t>(iUI_GetState().toolBarCapacity) ? 1 : 0;
    });
}

void AVToolBarUpdateButtonStates(AVToolBar toolBar) {
    HOST_Guarded([&] {
        // A copy, because the procedures called below may add, move or destroy buttons while the
        // loop runs.
        std::vector<AVToolButton> list = iUI_GetToolBar(toolBar).buttons;
        for (AVToolButton b : list) {
            iUI_ToolButton* button = iUI_GetState().buttons.Find(b);
            if (!button || button->separator) continue;
            // The callbacks are copied for the same reason: the first call may destroy the button
            // that holds them.
            iUI_Callback enabled = button->computeEnabled, marked = button->computeMarked;
            bool e = HOST_CallOut([&] { return CallBool(enabled, true); });
            bool m = HOST_CallOut([&] { return CallBool(marked, false); });
            // Looked up afresh, since the earlier pointer may no longer be valid. A button that
            // has gone is skipped.
            if ((button = iUI_GetState().buttons.Find(b)) != nullptr) {
                button->enabled = e;
                button->marked = m;
            }
        }
    });
}

AVToolButton AVToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
    return HOST_Guarded([&] { return NewButton(AtomText(name), icon, longOnly != 0, isSeparator != 0); });
}

void AVToolButtonDestroy(AVToolButton button) {
    HOST_Guarded([&] {
        // Reports a bad handle before anything is touched. Detaching then comes before the
        // removal, so that no toolbar keeps a handle to a button that is gone.
        iUI_GetButton(button);
        Detach(button);
        iUI_GetState().buttons.Remove(button);
    });
}

ASAtom AVToolButtonGetName(AVToolButton button) {
    return HOST_Guarded([&] { return HOST_Core::ASAtomFromString(iUI_GetButton(button).name.c_str()); });
}

void AVToolButtonSetExecuteProc(AVToolButton button, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetButton(button).execute, proc, clientData); });
}

void AVToolButtonSetComputeEnabledProc(AVToolButton button, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetButton(button).computeEnabled, proc, clientData); });
}

void AVToolButtonSetComputeMarkedProc(AVToolButton button, ASCallback proc, void* clientData) {
    HOST_Guarded([&] { iUI_SetCallback(iUI_GetButton(button).computeMarked, proc, clientData); });
}

void AVToolButtonSetHelpText(AVToolButton button, const char* text) {
    // A null text clears the help text.
    HOST_Guarded([&] { iUI_GetButton(button).helpText = text ? text : ""; });
}

void AVToolButtonSetIcon(AVToolButton button, AVIcon icon) {
    HOST_Guarded([&] { iUI_GetButton(button).icon = icon; });
}

AVToolBar AVToolBarNew(const char* name, const char* title) {
    return HOST_Guarded([&] {
        std::string n = name ? name : "";
        std::string t = title ? title : "";
        AVToolBar toolBar = NewToolBar(n, t);
        // Hosts before version 7 list each toolbar in View > Toolbars.
        if (iUI_GetState().major < 7) iUI_AddToolBarMenuItem(n, t);
        return toolBar;
    });
}

void AVAppRegisterToolBarPosition(const char* toolBarName, ASBool external, const AVToolBarPositionRec* position) {
    HOST_Guarded([&] {
        // The caller states the size of its record, so a record shorter than the current structure
        // is accepted as long as it holds the size field.
        if (!toolBarName || !position || position->size < sizeof(ASUns32)) iUI_BadParameter("bad toolbar position");
        bool found = false;
        iUI_GetState().toolBars.ForEach([&](ASUns32, iUI_ToolBar& t) {
            // The walk does not stop at the first match, so each toolbar of that name gets the
            // position.
            if (t.name != toolBarName) return;
            found = true;
            t.hasPosition = true;
            t.position = AVToolBarPositionRec{};
            // Copies no more than either side holds. Fields beyond a shorter record keep the
            // values of the fresh structure set just before.
            size_t n = std::min<size_t>(position->size, sizeof(AVToolBarPositionRec));
            std::memcpy(&t.position, position, n);
            t.floatingWindowName = position->floatingWindowName ? position->floatingWindowName : "";
            // The text was copied into a string above. The stored record must not keep the
            // caller's pointer, whose text may be gone after this call.
            t.position.floatingWindowName = nullptr;
        });
        if (!found) iUI_BadParameter(std::string("no toolbar ") + toolBarName);
    });
}

// ---- tool entries --------------------------------------------------------

void ActivateTool(AVTool tool, bool persistent) {
    // Switches the active tool in a fixed order: the old tool's deactivate procedure runs while it
    // is still the active one, then the state changes, then the new tool's activate procedure runs
    // and finds itself active. Tools without a record have no procedures and are passed over.
    iUI_State& s = iUI_GetState();
    // Handle 0 asks for the default tool. The result is checked next, before any state changes.
    if (!tool) tool = s.defaultTool;
    iUI_GetTool(tool);
    // The tool becomes the front document's tool as well.
    if (!s.docOrder.empty())
        if (iUI_Doc* front = s.docs.Find(s.docOrder.front())) front->activeTool = tool;
    // Choosing the active tool again changes only its persistence: no procedure runs, nothing is
    // recorded and the last active tool stays the same.
    if (tool == s.activeTool) {
        s.activeToolPersistent = persistent;
        return;
    }
    AVTool previous = s.activeTool;
    if (iUI_Tool* p = s.tools.Find(previous)) {
        if (p->hasRecord) {
            if (auto proc = iUI_Proc<AVToolDeactivateProc>(p->record.deactivate)) HOST_CallOut([&] { proc(previous); });
        }
    }
    s.lastActiveTool = previous;
    s.activeTool = tool;
    s.activeToolPersistent = persistent;
    iUI_Record("tool", UI_Tools::GetType(tool), persistent ? "activated, persistent" : "activated");
    // Fetched only now, after the old tool's procedure and the type query have run, and not kept
    // from the check at the top.
    const iUI_Tool& t = iUI_GetTool(tool);
    if (t.hasRecord) {
        if (auto proc = iUI_Proc<AVToolActivateProc>(t.record.activate))
            HOST_CallOut([&] { proc(tool, persistent ? 1 : 0); });
    }
}

AVTool AVAppGetActiveTool() {
    return HOST_Guarded([] { return iUI_GetState().activeTool; });
}

AVTool AVAppGetLastActiveTool() {
    return HOST_Guarded([] { return iUI_GetState().lastActiveTool; });
}

AVTool AVAppGetDefaultTool() {
    return HOST_Guarded([] { return iUI_GetState().defaultTool; });
}

void AVAppSetActiveTool(AVTool tool, ASBool persistent) {
    HOST_Guarded([&] { ActivateTool(tool, persistent != 0); });
}

// Asks the tool's own procedure and does not look at the persistence it was activated with. A tool
// without a record or without that procedure answers 0.
ASBool AVToolIsPersistent(AVTool tool) {
    return HOST_Guarded([&]() -> ASBool {
        const iUI_Tool& t = iUI_GetTool(tool);
        if (!t.hasRecord) return 0;
        auto proc = iUI_Proc<AVToolIsPersistentProc>(t.record.isPersistent);
        return proc ? HOST_CallOut([&] { return proc(tool); }) : 0;
    });
}

AVTool AVAppRegisterTool(AVToolRec* record) {
    return HOST_Guarded([&]() -> AVTool {
        // The record is copied whole, so unlike a toolbar position it must have at least the full
        // size. The caller's record is not needed after the call.
        if (!record || record->size < sizeof(AVToolRec)) iUI_BadParameter("the tool record is too small");
        auto t = std::make_unique<iUI_Tool>();
        t->hasRecord = true;
        std::memcpy(&t->record, record, sizeof(AVToolRec));
        AVTool tool = iUI_GetState().tools.Add(std::move(t));
        if (!tool) iUI_BadParameter("too many tools");
        return tool;
    });
}

AVTool AVDocGetActiveTool(AVDoc doc) {
    return HOST_Guarded([&]() -> AVTool {
        const iUI_Doc& d = iUI_GetDoc(doc);
        // A document without a tool of its own follows the application's active tool.
        return d.activeTool ? d.activeTool : iUI_GetState().activeTool;
    });
}

void AVDocSetActiveTool(AVDoc doc, AVTool tool, ASBool persistent) {
    HOST_Guarded([&] {
        // Stored for any document, but the application's tool changes only when the document is
        // the front one. With tool 0, a front document ends up with the default tool, since
        // ActivateTool writes that back.
        iUI_GetDoc(doc).activeTool = tool;
        const auto& order = iUI_GetState().docOrder;
        if (!order.empty() && order.front() == doc) ActivateTool(tool, persistent != 0);
    });
}

}  // namespace

// Brings toolbars, buttons and tools back to the starting set. Replacing the tables drops every
// object in them, so handles from before must not be used afterwards.
void iUI_ResetToolBars() {
    iUI_State& s = iUI_GetState();
    s.toolBars = HOST_HandleTable<iUI_ToolBar>();
    s.buttons = HOST_HandleTable<iUI_ToolButton>();
    s.tools = HOST_HandleTable<iUI_Tool>();
    s.toolBarCapacity = 40;
    // Has to follow the new tables, since the toolbar and its buttons are added to them. The four
    // entries placed next leave room for 36 more under the capacity of 40.
    s.mainToolBar = NewToolBar("Toolbar", "Tools");
    // These buttons have no procedures, so they count as enabled and unmarked, and pressing one
    // only adds a line to the transcript.
    for (const char* name : {"Hand", "Select", "Zoom"}) Place(s.mainToolBar, NewButton(name, 0, false, false), false, 0);
    Place(s.mainToolBar, NewButton("endToolsGroup", 0, false, true), false, 0);
    auto hand = std::make_unique<iUI_Tool>();
    // This tool has no record, so GetType answers this text and no activation or click procedure
    // is called for it.
    hand->builtInType = "Hand";
    s.defaultTool = s.tools.Add(std::move(hand));
    // Set directly and not through ActivateTool, so a reset leaves no "activated" line in the
    // transcript.
    s.activeTool = s.defaultTool;
    s.lastActiveTool = 0;
    s.activeToolPersistent = false;
}

// Fills the slot of each selector with the function that serves it. The slots share one type, so a
// selector paired with a function of another signature would still compile; the pairing has to be
// kept right by hand. The array must reach up to the highest selector used here.
void iUI_AddToolEntries(HOST_Entry* e) {
    e[HOST_SEL_AVAppGetToolBar] = HOST_ToEntry(&AVAppGetToolBar);
    e[HOST_SEL_AVAppGetToolBarByName] = HOST_ToEntry(&AVAppGetToolBarByName);
    e[HOST_SEL_AVToolBarGetButtonByName] = HOST_ToEntry(&AVToolBarGetButtonByName);
    e[HOST_SEL_AVToolBarAddButton] = HOST_ToEntry(&AVToolBarAddButton);
    e[HOST_SEL_AVToolBarIsRoomFor] = HOST_ToEntry(&AVToolBarIsRoomFor);
    e[HOST_SEL_AVToolBarUpdateButtonStates] = HOST_ToEntry(&AVToolBarUpdateButtonStates);
    e[HOST_SEL_AVToolButtonNew] = HOST_ToEntry(&AVToolButtonNew);
    e[HOST_SEL_AVToolButtonDestroy] = HOST_ToEntry(&AVToolButtonDestroy);
    e[HOST_SEL_AVToolButtonGetName] = HOST_ToEntry(&AVToolButtonGetName);
    e[HOST_SEL_AVToolButtonSetExecuteProc] = HOST_ToEntry(&AVToolButtonSetExecuteProc);
    e[HOST_SEL_AVToolButtonSetComputeEnabledProc] = HOST_ToEntry(&AVToolButtonSetComputeEnabledProc);
    e[HOST_SEL_AVToolButtonSetComputeMarkedProc] = HOST_ToEntry(&AVToolButtonSetComputeMarkedProc);
    e[HOST_SEL_AVToolButtonSetHelpText] = HOST_ToEntry(&AVToolButtonSetHelpText);
    e[HOST_SEL_AVToolButtonSetIcon] = HOST_ToEntry(&AVToolButtonSetIcon);
    e[HOST_SEL_AVToolBarNew] = HOST_ToEntry(&AVToolBarNew);
    e[HOST_SEL_AVAppRegisterToolBarPosition] = HOST_ToEntry(&AVAppRegisterToolBarPosition);
    e[HOST_SEL_AVAppGetActiveTool] = HOST_ToEntry(&AVAppGetActiveTool);
    e[HOST_SEL_AVAppGetLastActiveTool] = HOST_ToEntry(&AVAppGetLastActiveTool);
    e[HOST_SEL_AVAppGetDefaultTool] = HOST_ToEntry(&AVAppGetDefaultTool);
    e[HOST_SEL_AVAppSetActiveTool] = HOST_ToEntry(&AVAppSetActiveTool);
    e[HOST_SEL_AVToolIsPersistent] = HOST_ToEntry(&AVToolIsPersistent);
    e[HOST_SEL_AVAppRegisterTool] = HOST_ToEntry(&AVAppRegisterTool);
    e[HOST_SEL_AVDocGetActiveTool] = HOST_ToEntry(&AVDocGetActiveTool);
    e[HOST_SEL_AVDocSetActiveTool] = HOST_ToEntry(&AVDocSetActiveTool);
}

// ---- UI_ToolBars -----------------------------------------------------------------

UI_ToolBars::Result UI_ToolBars::Press(const std::string& name) {
    // Takes the first button of that name on any toolbar, as a user would press it.
    AVToolButton button = FindButtonByName(name);
    if (!button) return Result::NotFound;
    const iUI_ToolButton& b = iUI_GetButton(button);
    // A separator answers Disabled without asking a procedure and without a line in the
    // transcript.
    if (b.separator) return Result::Disabled;
    iUI_Callback enabled = b.computeEnabled;
    if (!CallBool(enabled, true)) {
        iUI_Record("button", name, "disabled");
        return Result::Disabled;
    }
    // The enabled procedure may have destroyed the button, so it is looked up again and the
    // earlier reference is not used any more.
    iUI_ToolButton* again = iUI_GetState().buttons.Find(button);
    if (!again) return Result::NotFound;
    iUI_Callback execute = again->execute;
    // Recorded before the procedure runs, so whatever that procedure records comes after the
    // press. A button without a procedure still answers Done.
    iUI_Record("button", name, "pressed");
    if (auto proc = iUI_Proc<AVExecuteProc>(execute.proc)) proc(execute.data);
    return Result::Done;
}

// Asks the procedure now and ignores the state AVToolBarUpdateButtonStates stored. An unknown name
// answers false.
bool UI_ToolBars::IsEnabled(const std::string& name) {
    AVToolButton button = FindButtonByName(name);
    return button && CallBool(iUI_GetButton(button).computeEnabled, true);
}

bool UI_ToolBars::IsMarked(const std::string& name) {
    AVToolButton button = FindButtonByName(name);
    return button && CallBool(iUI_GetButton(button).computeMarked, false);
}

AVToolBar UI_ToolBars::GetMainToolBar() { return iUI_GetState().mainToolBar; }
AVToolBar UI_ToolBars::Find(const std::string& name) { return AVAppGetToolBarByName(name.c_str()); }

std::string UI_ToolBars::GetTitle(AVToolBar toolBar) {
    // The readers of this class go through Find, so an unknown handle gives an empty answer and
    // not the error that iUI_GetToolBar raises.
    const iUI_ToolBar* t = iUI_GetState().toolBars.Find(toolBar);
    return t ? t->title : std::string();
}

std::vector<std::string> UI_ToolBars::GetButtonNames(AVToolBar toolBar) {
    std::vector<std::string> names;
    if (const iUI_ToolBar* t = iUI_GetState().toolBars.Find(toolBar))
        for (AVToolButton b : t->buttons)
            if (const iUI_ToolButton* button = iUI_GetState().buttons.Find(b)) names.push_back(button->name);
    return names;
}

AVToolButton UI_ToolBars::FindButton(const std::string& name) { return FindButtonByName(name); }

std::string UI_ToolBars::GetHelpText(AVToolButton button) {
    const iUI_ToolButton* b = iUI_GetState().buttons.Find(button);
    return b ? b->helpText : std::string();
}

AVIcon UI_ToolBars::GetIcon(AVToolButton button) {
    const iUI_ToolButton* b = iUI_GetState().buttons.Find(button);
    return b ? b->icon : 0;
}

bool UI_ToolBars::HasPosition(AVToolBar toolBar) {
    const iUI_ToolBar* t = iUI_GetState().toolBars.Find(toolBar);
    return t && t->hasPosition;
}

// Gives one line for a toolbar and one, indented by two blanks, for each of its buttons. After a
// reset it starts with Toolbar "Tools" and ends with "  endToolsGroup (separator)".
std::vector<std::string> UI_ToolBars::Dump() {
    std::vector<std::string> lines;
    iUI_GetState().toolBars.ForEach([&](ASUns32, const iUI_ToolBar& t) {
        lines.push_back(t.name + " \"" + t.title + "\"");
        for (AVToolButton b : t.buttons)
            if (const iUI_ToolButton* button = iUI_GetState().buttons.Find(b))
                lines.push_back("  " + button->name + (button->separator ? " (separator)" : ""));
    });
    return lines;
}

// A negative capacity becomes 0, which keeps the conversion to an unsigned size in
// AVToolBarIsRoomFor from turning it into a huge number.
void UI_ToolBars::SetCapacity(int buttons) { iUI_GetState().toolBarCapacity = std::max(buttons, 0); }
// Counts the table, so buttons that are on no toolbar are included.
size_t UI_ToolBars::CountButtons() { return iUI_GetState().buttons.Count(); }

// ---- UI_Tools -------------------------------------------------------------------------

std::string UI_Tools::GetType(AVTool tool) {
    // An empty text covers three cases: an unknown handle, a record without a type procedure, and
    // a procedure that answers the null atom.
    const iUI_Tool* t = iUI_GetState().tools.Find(tool);
    if (!t) return std::string();
    if (!t->hasRecord) return t->builtInType;
    auto proc = iUI_Proc<AVToolGetTypeProc>(t->record.getType);
    if (!proc) return std::string();
    ASAtom atom = proc(tool);
    return atom == ASAtomNull ? std::string() : std::string(HOST_Core::ASAtomGetString(atom));
}

AVTool UI_Tools::Find(const std::string& type) {
    // The handles are gathered first because GetType may run a tool's own procedure, which could
    // register a tool while the table is being walked.
    std::vector<AVTool> all;
    iUI_GetState().tools.ForEach([&](ASUns32 h, const iUI_Tool&) { all.push_back(h); });
    for (AVTool tool : all)
        if (GetType(tool) == type) return tool;
    return 0;
}

AVTool UI_Tools::GetActive() { return iUI_GetState().activeTool; }
AVTool UI_Tools::GetDefault() { return iUI_GetState().defaultTool; }
bool UI_Tools::IsActivePersistent() { return iUI_GetState().activeToolPersistent; }

bool UI_Tools::Activate(const std::string& type, bool persistent) {
    AVTool tool = Find(type);
    if (!tool) return false;
    ActivateTool(tool, persistent);
    return true;
}

namespace {
// Where the mouse button is let go in the click that runs now: at the press
// point of a click, at the end of a drag.
void ExpectRelease(bool click, AVDevCoord x, AVDevCoord y) {
    // Click and Drag leave here where the button will come up, for code that asks during the
    // tool's click procedure. dragUsed starts as false, and Drag reads it afterwards to see
    // whether the end point was taken.
    iUI_State& s = iUI_GetState();
    s.dragPending = true;
    s.dragIsClick = click;
    s.dragEndX = x;
    s.dragEndY = y;
    s.dragUsed = false;
}
}  // namespace

bool UI_Tools::Click(AVDevCoord x, AVDevCoord y, AVFlagBits16 modifiers, ASInt16 clickCount) {
    AVDoc doc = UI_Docs::GetActive();
    if (!doc) return false;
    AVPageView view = UI_Docs::GetPageView(doc);
    // The position is set before the hooks and the tool run, so both can ask where the mouse is.
    UI_Docs::SetMousePosition(view, x, y);
    std::string point = iUI_PointText(x, y);
    // A hook that swallows the press ends the click here: the tool is not called and the modifiers
    // are not changed.
    if (iUI_MouseThroughHooks(WM_LBUTTONDOWN, iUI_GetPageView(view).hwnd, x, y)) {
        iUI_Record("click", point, "swallowed by a hook");
        return false;
    }
    // The keys are held down for the click and let go after it, and so is
    // the mouse button: where the user lets it go, unless a drag says otherwise.
    iUI_State& s = iUI_GetState();
    // A pending drag means Drag has called this and set its own end point, which must stay.
    // Otherwise the release point is the press point.
    bool click = !s.dragPending;
    if (click) ExpectRelease(true, x, y);
    // Does its work in the destructor, so the keys are let go even when the tool's procedure
    // throws. The release state is cleared only for a plain click; after a drag, Drag clears it.
    struct Release {
        AVFlagBits16 held;
        bool click;
        ~Release() {
            iUI_GetState().modifiers = held;
            if (click) iUI_GetState().dragPending = iUI_GetState().dragIsClick = false;
        }
    } release{s.modifiers, click};
    // Follows the construction of release, which has to save the old keys before they are
    // replaced.
    s.modifiers = modifiers;
    AVTool tool = iUI_GetState().activeTool;
    const iUI_Tool* t = iUI_GetState().tools.Find(tool);
    bool handled = false;
    if (t && t->hasRecord)
        if (auto proc = iUI_Proc<AVToolDoClickProc>(t->record.doClick))
            handled = proc(tool, view, x, y, modifiers, clickCount) != 0;
    // Builds the transcript text, for instance "handled, shift, ctrl" for a click the tool took
    // with both keys held.
    std::string detail = handled ? "handled" : "not handled";
    if (modifiers & AV_SHIFT) detail += ", shift";
    if (modifiers & AV_CONTROL) detail += ", ctrl";
    if (modifiers & AV_OPTION) detail += ", alt";
    iUI_Record("click", point, detail);
    return handled;
}

bool UI_Tools::Drag(AVDevCoord x, AVDevCoord y, AVDevCoord endX, AVDevCoord endY, AVFlagBits16 modifiers) {
    iUI_State& s = iUI_GetState();
    // Set before Click, which then sees a pending drag and leaves this end point alone.
    ExpectRelease(false, endX, endY);
    struct Done {
        ~Done() {
            iUI_GetState().dragPending = false;
            iUI_GetState().dragUsed = false;
        }
    } done;
    bool handled = Click(x, y, modifiers, 1);
    // Still false when no code took the end point, which includes a press swallowed by a hook and
    // a call without an active document. The script's drag had no effect then, so it is noted as
    // an issue.
    if (!s.dragUsed) {
        std::string shown = iUI_PointText(x, y) + "-" + iUI_PointText(endX, endY);
        iUI_Record("drag", shown, "not taken: the tool dragged out no rectangle");
        iUI_NoteIssue("the drag " + shown + " was not taken: the tool dragged out no rectangle");
    }
    return handled;
}

// Asks the active tool to set the cursor and answers whether it did. The move does not pass
// through the mouse hooks as a click does.
bool UI_Tools::MoveMouse(AVDevCoord x, AVDevCoord y) {
    AVDoc doc = UI_Docs::GetActive();
    if (!doc) return false;
    AVPageView view = UI_Docs::GetPageView(doc);
    UI_Docs::SetMousePosition(view, x, y);
    AVTool tool = iUI_GetState().activeTool;
    const iUI_Tool* t = iUI_GetState().tools.Find(tool);
    bool set = false;
    if (t && t->hasRecord)
        if (auto proc = iUI_Proc<AVToolAdjustCursorProc>(t->record.adjustCursor)) set = proc(tool, view, x, y) != 0;
    iUI_Record("move", iUI_PointText(x, y),
               set ? "cursor set by the tool" : std::string());
    return set;
}

bool UI_Tools::KeyDown(ASUns16 key, AVFlagBits16 modifiers) {
    // A key that a hook keeps does not reach the tool and leaves the stored modifiers as they
    // were.
    if (iUI_KeyThroughHooks(key, false)) return false;
    iUI_GetState().modifiers = modifiers;
    AVTool tool = iUI_GetState().activeTool;
    const iUI_Tool* t = iUI_GetState().tools.Find(tool);
    if (t && t->hasRecord)
        if (auto proc = iUI_Proc<AVToolDoKeyDownProc>(t->record.doKeyDown)) return proc(tool, key, modifiers) != 0;
    return false;
}

// Only the hooks hear of a released key; the tool is not called. True means that no hook kept it.
bool UI_Tools::KeyUp(ASUns16 key) { return !iUI_KeyThroughHooks(key, true); }

size_t UI_Tools::Count() { return iUI_GetState().tools.Count(); }
