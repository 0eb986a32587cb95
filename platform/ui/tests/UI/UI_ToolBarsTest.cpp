/*
 * Drives the host's toolbars and tools through the AcroView table, as a plug-in would, and checks
 * the outcome through the host's own UI_ToolBars, UI_Tools and UI_Menus. The callbacks given to
 * the host report into globals of this namespace, which outlive a test, so a test sets or clears
 * them before it compares. UI_Fixture resets the application and the plug-in host before and after
 * each test.
 */
#include <gtest/gtest.h>

#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"
#include "UI_TestSupport.h"

namespace {

using UI_ToolBarsTest = UI_Fixture;

// The new button is on no toolbar until AVToolBarAddButton puts it there; the press test relies on
// this for its loose button.
AVToolButton Button(const char* name, bool separator = false) {
    return AV(AVToolButtonNew, HOST_Core::ASAtomFromString(name), 0, 0, separator ? 1 : 0);
}

TEST_F(UI_ToolBarsTest, ButtonsArePlacedBeforeAndAfterNeighbours) {
    AVToolBar bar = AV(AVToolBarNew, "Test:Bar", "Test Bar");
    EXPECT_EQ(bar, AV(AVAppGetToolBarByName, "Test:Bar"));
    EXPECT_EQ(0u, AV(AVAppGetToolBarByName, "Test:Other"));
    AVToolButton end = Button("Test:End", true);
    AV(AVToolBarAddButton, bar, end, 0, 0);
    AVToolButton a = Button("Test:A"), b = Button("Test:B"), c = Button("Test:C");
    // Without a neighbour: before puts a button at the front, after at the end.
    AV(AVToolBarAddButton, bar, a, 1, 0);
    // From here the order grows from A, End to A, B, End, as b goes after a, and then to A, B, C,
    // End, as c goes before end.
    AV(AVToolBarAddButton, bar, b, 0, a);
    AV(AVToolBarAddButton, bar, c, 1, end);
    EXPECT_EQ((std::vector<std::string>{"Test:A", "Test:B", "Test:C", "Test:End"}), UI_ToolBars::GetButtonNames(bar));
    EXPECT_EQ(b, AV(AVToolBarGetButtonByName, bar, HOST_Core::ASAtomFromString("Test:B")));
    // A named neighbour that is not on the toolbar counts as none.
    EXPECT_EQ(0u, AV(AVToolBarGetButtonByName, bar, HOST_Core::ASAtomFromString("endToolsGroup")));
    // Destroying a button also takes it off its toolbar.
    AV(AVToolButtonDestroy, b);
    EXPECT_EQ((std::vector<std::string>{"Test:A", "Test:C", "Test:End"}), UI_ToolBars::GetButtonNames(bar));
    UI_ToolBars::SetCapacity(5);
    // Three buttons remain, the separator among them. One more button and one more separator make
    // 5, which just fits; two and one make 6, which does not.
    EXPECT_TRUE(AV(AVToolBarIsRoomFor, bar, 1, 1));
    EXPECT_FALSE(AV(AVToolBarIsRoomFor, bar, 2, 1));
}

int g_pressed = 0;
// The answer ButtonEnabled gives the host; a test changes it to switch the button off between two
// presses.
ASBool g_buttonEnabled = 1;
void Press(void*) { ++g_pressed; }
ASBool ButtonEnabled(void*) { return g_buttonEnabled; }

TEST_F(UI_ToolBarsTest, PressingAButtonAsksWhetherItIsEnabled) {
    AVToolButton b = Button("Test:Press");
    AV(AVToolBarAddButton, UI_ToolBars::GetMainToolBar(), b, 0, 0);
    AV(AVToolButtonSetExecuteProc, b, UI_Callback(&Press), nullptr);
    AV(AVToolButtonSetComputeEnabledProc, b, UI_Callback(&ButtonEnabled), nullptr);
    AV(AVToolButtonSetHelpText, b, "Presses");
    g_pressed = 0;
    g_buttonEnabled = 1;
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press("Test:Press"));
    g_buttonEnabled = 0;
    EXPECT_EQ(UI_ToolBars::Result::Disabled, UI_ToolBars::Press("Test:Press"));
    // Still one: the press that came back as Disabled did not run the execute procedure.
    EXPECT_EQ(1, g_pressed);
    EXPECT_EQ("Presses", UI_ToolBars::GetHelpText(b));
    // A button on no toolbar cannot be pressed.
    AVToolButton loose = Button("Test:Loose");
    AV(AVToolButtonSetExecuteProc, loose, UI_Callback(&Press), nullptr);
    EXPECT_EQ(UI_ToolBars::Result::NotFound, UI_ToolBars::Press("Test:Loose"));
    g_buttonEnabled = 1;
}

TEST_F(UI_ToolBarsTest, HostsBeforeSevenListEachToolbarInTheViewMenu) {
    // The version has to be set before AVToolBarNew, since the menu item is made, or left out,
    // when the toolbar is created.
    UI_App::SetVersion(6, 0);
    AV(AVToolBarNew, "Test:Six", "Six");
    AVMenuItem item = UI_Menus::FindItem("Test:Six");
    ASSERT_NE(0u, item);
    EXPECT_EQ(1u, UI_Menus::GetItemNames(UI_Menus::GetSubmenu(item)).size());
    UI_App::SetVersion(7, 0);
    AV(AVToolBarNew, "Test:Seven", "Seven");
    EXPECT_EQ(0u, UI_Menus::FindItem("Test:Seven"));
}

// A tool whose callbacks record what the host asks.
std::vector<std::string> g_calls;
void Activate(AVTool, ASBool persistent) { g_calls.push_back(persistent ? "activate persistent" : "activate"); }
void Deactivate(AVTool) { g_calls.push_back("deactivate"); }
// The type atom is the name under which UI_Tools::Find and UI_Tools::GetType know the tool.
ASAtom TypeA(AVTool) { return HOST_Core::ASAtomFromString("Test:ToolA"); }
ASAtom TypeB(AVTool) { return HOST_Core::ASAtomFromString("Test:ToolB"); }
ASBool Click(AVTool, AVPageView, AVDevCoord x, AVDevCoord y, AVFlagBits16, ASInt16) {
    g_calls.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    return 1;
}

TEST_F(UI_ToolBarsTest, ToolsAreActivatedAndDeactivatedInTurn) {
    AVToolRec a{}, b{};
    a.size = b.size = sizeof(AVToolRec);
    a.activate = b.activate = UI_Callback(&Activate);
    a.deactivate = b.deactivate = UI_Callback(&Deactivate);
    a.getType = UI_Callback(&TypeA);
    b.getType = UI_Callback(&TypeB);
    a.doClick = UI_Callback(&Click);
    AVTool ta = AV(AVAppRegisterTool, &a);
    AVTool tb = AV(AVAppRegisterTool, &b);
    // The host keeps a copy of the record: the caller's memory is not read again.
    a = AVToolRec{};
    g_calls.clear();
    EXPECT_EQ(UI_Tools::GetDefault(), AV(AVAppGetActiveTool));
    // Activating ta logs "activate persistent". Switching to tb logs "deactivate" for ta before
    // "activate" for tb, and leaves ta as the last active tool.
    AV(AVAppSetActiveTool, ta, 1);
    AV(AVAppSetActiveTool, tb, 0);
    AV(AVAppSetActiveTool, tb, 0);  // the same tool again changes nothing
    EXPECT_EQ((std::vector<std::string>{"activate persistent", "deactivate", "activate"}), g_calls);
    EXPECT_EQ(ta, AV(AVAppGetLastActiveTool));
    EXPECT_EQ("Test:ToolA", UI_Tools::GetType(ta));
    EXPECT_EQ(tb, UI_Tools::Find("Test:ToolB"));
    // Clicks go to the active tool of the front document only.
    g_calls.clear();
    EXPECT_FALSE(UI_Tools::Click(10, 20, 0, 1));
    EXPECT_TRUE(g_calls.empty());
    UI_TestFolder folder;
    UI_MakePDF(folder.File("a.pdf"), {UI_TestPage{}});
    std::string error;
    ASSERT_NE(0u, UI_Docs::Open(folder.File("a.pdf"), error)) << error;
    // Only ta has a doClick, so it becomes active again; the log is cleared afterwards to keep
    // this switch out of the comparison.
    AV(AVAppSetActiveTool, ta, 0);
    g_calls.clear();
    EXPECT_TRUE(UI_Tools::Click(10, 20, 0, 1));
    EXPECT_EQ((std::vector<std::string>{"click 10,20"}), g_calls);
    AV(AVAppSetActiveTool, 0, 0);  // none: the default tool
    EXPECT_EQ(UI_Tools::GetDefault(), AV(AVAppGetActiveTool));
    // The application's tool is the front document's tool, however it was set.
    AVDoc front = UI_Docs::GetActive();
    // Set through the document and read through it, then set through the application and read
    // through both: the two entries share one state.
    AV(AVDocSetActiveTool, front, tb, 0);
    EXPECT_EQ(tb, AV(AVDocGetActiveTool, front));
    AV(AVAppSetActiveTool, ta, 0);
    EXPECT_EQ(ta, AV(AVDocGetActiveTool, front));
    EXPECT_EQ(ta, AV(AVAppGetActiveTool));
    // A size of 8 is less than the record needs, so registering raises a host exception, whose
    // code HostError returns.
    EXPECT_NE(0, HostError([&] {
        AVToolRec small{};
        small.size = 8;
        AV(AVAppRegisterTool, &small);
    }));
}

}  // namespace
