/*
 * Drives tool objects, toolbar buttons and toolbar placement through the test program's host and
 * checks what both sides see. The fixture starts a plug-in with one help string and one bitmap; a
 * test then makes its objects, acts through UI_Tools and UI_ToolBars as a user would, and reads
 * back the recorded calls, the button states or the button order. Counts of the host's callbacks,
 * taken before and after, show whether an object has given its procedures back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "UI/UI_Docs.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolBarObj.h"
#include "XCHG/XCHG_AVToolButtonObj.h"
#include "XCHG/XCHG_AVToolObj.h"
#include "XCHG/XCHG_ToolButtonTool.h"
#include "XCHG_TestSupport.h"

namespace {

// Each override adds a word to calls, so one comparison checks both which operations the host
// reached and their order.
class PickTool : public XCHG_AVToolObj {
public:
    std::vector<std::string> calls;
    ASAtom GetType() override { return PDFL_ASAtomFromString("VORN:TestPick"); }
    void Activate(ASBool persistent) override { calls.push_back(persistent ? "activate persistent" : "activate"); }
    void Deactivate() override { calls.push_back("deactivate"); }
    // The result 1 tells the host that the click was used, and UI_Tools::Click then returns true.
    // Compare MinimalTool, whose inherited answer makes it return false.
    ASBool DoClick(AVPageView, AVDevCoord x, AVDevCoord y, AVFlagBits16, ASInt16) override {
        calls.push_back("click " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    void DidRegister() override { calls.push_back("registered"); }
    void WillUnregister() override { calls.push_back("unregistering"); }
};

// Overrides nothing but the type, so whatever the host gets from it is the base class's own
// answer.
class MinimalTool : public XCHG_AVToolObj {
public:
    ASAtom GetType() override { return PDFL_ASAtomFromString("VORN:TestMinimal"); }
};

class XCHG_ToolsTest : public XCHG_Fixture {
protected:
    // The base set-up comes first because it resets the host that Start then loads into. String 20
    // and bitmap 30 are the numbers the button tests pass to Create. The transcript is cleared
    // last, so that a count of alerts starts at zero in each test.
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Start(m_plugin, "STRING 20 \"A tip\"\nBITMAP 30 16 16\n");
        UI_Transcript::Clear();
    }
    AVDoc OpenDoc() {
        // Three steps up from the test data folder, then down into the PDF library's test data.
        std::string path = std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() /
                           "pdflib/tests/data/gs_two_pages_1_7.pdf";
        std::string error;
        AVDoc doc = UI_Docs::Open(path, error);
        // EXPECT, not ASSERT, because the function returns a value: after a failed open the test
        // goes on with document 0.
        EXPECT_NE(0u, doc) << error;
        return doc;
    }
    // A member rather than a local of SetUp, since the host keeps using the plug-in until TearDown
    // has made it quit.
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_ToolsTest, AToolIsRegisteredActivatedAndKeepsItsPersistence) {
    PickTool tool;
    tool.Register();
    EXPECT_EQ((std::vector<std::string>{"registered"}), tool.calls);
    // The host knows a tool by its handle alone; FromTool has to lead from that handle back to
    // this very object.
    EXPECT_EQ(&tool, XCHG_AVToolObj::FromTool(tool.GetTool()));
    EXPECT_EQ("VORN:TestPick", UI_Tools::GetType(tool.GetTool()));
    XCHG_AVAppSetActiveTool(tool.GetTool(), 1);
    EXPECT_TRUE(tool.IsActive());
    EXPECT_TRUE(tool.IsPersistentNow());
    OpenDoc();
    EXPECT_TRUE(UI_Tools::Click(5, 6, 0, 1));
    // Choosing another tool is what deactivates this one, and the persistence given at activation
    // ends with it.
    UI_Tools::Activate("Hand", false);
    EXPECT_FALSE(tool.IsActive());
    EXPECT_FALSE(tool.IsPersistentNow()) << "after deactivation: what IsPersistent says";
    EXPECT_EQ((std::vector<std::string>{"registered", "activate persistent", "click 5,6", "deactivate"}), tool.calls);
    size_t callbacks = HOST_Kernel::CountCallbacks();
    tool.Unregister();
    // Registration holds eight host callbacks, and Unregister must release them all. The number
    // has to follow if the tool record gains or loses a procedure.
    EXPECT_EQ(callbacks - 8, HOST_Kernel::CountCallbacks());
    EXPECT_EQ("unregistering", tool.calls.back());
    EXPECT_EQ(nullptr, XCHG_AVToolObj::FromTool(tool.GetTool()));
}

TEST_F(XCHG_ToolsTest, AToolThatOverridesOnlyItsTypeHasTheDefaults) {
    MinimalTool tool;
    tool.Unregister();  // never registered: nothing to destroy
    tool.Register();
    EXPECT_EQ(sizeof(AVToolRec), tool.GetRecord().size);
    EXPECT_EQ(&tool.GetRecord(), tool.GetRecord().computeEnabledData);
    // The record holds a host callback, not a plain function address. GetCallbackProc finds the
    // procedure behind it, which is then called as the host would call it, with the record's own
    // address as its data.
    auto enabled = reinterpret_cast<AVToolComputeEnabledProc>(HOST_Kernel::GetCallbackProc(tool.GetRecord().computeEnabled));
    ASSERT_NE(nullptr, enabled);
    EXPECT_TRUE(enabled(tool.GetRecord().computeEnabledData));
    EXPECT_FALSE(XCHG_AVToolIsPersistent(tool.GetTool()));
    OpenDoc();
    XCHG_AVAppSetActiveTool(tool.GetTool(), 0);
    // Clicks, mouse moves and keys all come back as not handled, although the tool is active.
    EXPECT_FALSE(UI_Tools::Click(1, 1, 0, 1));
    EXPECT_FALSE(UI_Tools::MoveMouse(1, 1));
    EXPECT_FALSE(UI_Tools::KeyDown('a', 0));
    tool.Unregister();
}

TEST_F(XCHG_ToolsTest, AToolObjectThatDiesLeavesTheHostNothingToCall) {
    AVTool handle = 0;
    {
        // The inner scope destroys the object while it is still registered and active, without
        // Unregister; only the handle is carried out of it.
        PickTool tool;
        tool.Register();
        handle = tool.GetTool();
        XCHG_AVAppSetActiveTool(handle, 0);
    }
    // The host's registration stays, but its procedures are gone.
    OpenDoc();
    EXPECT_FALSE(UI_Tools::Click(5, 6, 0, 1));
    // Leaving the dead tool and returning to it would both call into the destroyed object if its
    // procedures were still set.
    UI_Tools::Activate("Hand", false);
    XCHG_AVAppSetActiveTool(handle, 0);
    EXPECT_EQ(handle, XCHG_AVAppGetActiveTool());
}

TEST_F(XCHG_ToolsTest, ToolButtonsAreEnabledOnlyWithAToolAndAnEditableDocument) {
    PickTool tool;
    tool.Register();
    XCHG_ToolButtonTool none, button;
    // The last argument is the number of the help string: 0 gives an empty help text, 20 gives "A
    // tip".
    none.Create(nullptr, "VORN:TestNone", 30, 0);
    button.Create(&tool, "VORN:TestPickButton", 30, 20);
    AVToolBar bar = XCHG_AVAppGetToolBar();
    XCHG_AVToolBarAddButton(bar, none.GetButton(), 0, 0);
    XCHG_AVToolBarAddButton(bar, button.GetButton(), 0, 0);
    EXPECT_FALSE(UI_ToolBars::IsEnabled("VORN:TestNone"));
    EXPECT_FALSE(UI_ToolBars::IsEnabled("VORN:TestPickButton")) << "no document";
    EXPECT_EQ("A tip", UI_ToolBars::GetHelpText(button.GetButton()));
    EXPECT_EQ("", UI_ToolBars::GetHelpText(none.GetButton()));
    OpenDoc();
    // Nothing was done to the button in between: its state is worked out anew when asked, so
    // opening a document is enough to enable it.
    EXPECT_TRUE(UI_ToolBars::IsEnabled("VORN:TestPickButton"));
    EXPECT_FALSE(UI_ToolBars::IsMarked("VORN:TestPickButton"));
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press("VORN:TestPickButton"));
    EXPECT_EQ(tool.GetTool(), XCHG_AVAppGetActiveTool());
    EXPECT_TRUE(UI_ToolBars::IsMarked("VORN:TestPickButton"));
    // Pressed again the tool stays active; with the modifier 0x08 it becomes persistent.
    UI_App::SetModifiers(0x08);
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press("VORN:TestPickButton"));
    EXPECT_EQ(tool.GetTool(), XCHG_AVAppGetActiveTool());
    EXPECT_TRUE(UI_Tools::IsActivePersistent());
    UI_App::SetModifiers(0);
    // A document that does not allow editing disables the button.
    std::string locked = Folder() + "/locked.pdf";
    // The --modify=none option makes a copy that forbids changes. qpdf must be on the path, or the
    // command returns non-zero and the test stops here.
    std::string command = "qpdf --encrypt '' owner 256 --modify=none -- '" +
                          (std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() /
                           "pdflib/tests/data/gs_two_pages_1_7.pdf")
                              .string() +
                          "' '" + locked + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    std::string error;
    ASSERT_NE(0u, UI_Docs::Open(locked, error)) << error;
    // The button now goes by the document opened last, although the editable one was not closed.
    EXPECT_FALSE(UI_ToolBars::IsEnabled("VORN:TestPickButton"));
    EXPECT_FALSE(UI_ToolBars::IsMarked("VORN:TestPickButton"));
    EXPECT_EQ(UI_ToolBars::Result::Disabled, UI_ToolBars::Press("VORN:TestPickButton"));
    none.Remove();
    button.Remove();
    tool.Unregister();
}

TEST_F(XCHG_ToolsTest, PlainButtonsShowTheirNameAndDieWithoutTakingTheHostsButton) {
    // Taken before the object exists, so that an equal count after its death proves that its
    // callbacks are gone.
    size_t callbacks = HOST_Kernel::CountCallbacks();
    {
        XCHG_AVToolButtonObj plain;
        plain.Create("VORN:TestPlain", 30, 0);
        XCHG_AVToolBarAddButton(XCHG_AVAppGetToolBar(), plain.GetButton(), 0, 0);
        EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press("VORN:TestPlain"));
        EXPECT_EQ((std::vector<std::string>{"ToolButton: VORN:TestPlain Execute callback invoked"}),
                  UI_Transcript::GetTexts("alert"));
    }
    // The button is still on the toolbar, but nothing of the object answers it.
    EXPECT_NE(0u, UI_ToolBars::FindButton("VORN:TestPlain"));
    EXPECT_EQ(callbacks, HOST_Kernel::CountCallbacks());
    // The press still reports Done, but the number of alerts stays at 1, so the object's Execute
    // did not run.
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press("VORN:TestPlain"));
    EXPECT_EQ(1u, UI_Transcript::Count("alert"));

    XCHG_AVToolButtonObj separator;
    separator.CreateSeparator("VORN:TestSeparator");
    EXPECT_NE(0u, separator.GetButton());
    separator.Remove();
    EXPECT_EQ(0u, separator.GetButton());
}

TEST_F(XCHG_ToolsTest, ToolbarPlacementsNeedAToolbar) {
    // With toolbar 0 each placement must do nothing, so b is still free to go onto the real
    // toolbar below.
    struct NoBar : XCHG_AVToolBarObj {
        AVToolBar GetToolBar() override { return 0; }
    } none;
    XCHG_AVToolButtonObj b;
    b.Create("VORN:TestB", 30, 0);
    none.AddButtonFirst(b);
    none.AddButtonLast(b);
    none.AddButtonBeforeNamed(b, "x");
    EXPECT_FALSE(none.HasRoom(1, 0));
    struct MainBar : XCHG_AVToolBarObj {
        AVToolBar GetToolBar() override { return XCHG_AVAppGetToolBar(); }
    } main;
    XCHG_AVToolButtonObj c;
    c.Create("VORN:TestC", 30, 0);
    // AddButton puts the button in front of the named one, so TestB lands just before
    // endToolsGroup; AddButtonAfterNamed puts TestC right behind Hand.
    main.AddButton(b, "endToolsGroup");
    main.AddButtonAfterNamed(c, "Hand");
    EXPECT_EQ((std::vector<std::string>{"Hand", "VORN:TestC", "Select", "Zoom", "VORN:TestB", "endToolsGroup"}),
              UI_ToolBars::GetButtonNames(XCHG_AVAppGetToolBar()));
    // Both buttons are already on the toolbar here, so these calls place them again. A name that
    // is not found sends the button to the front, which is why TestC ends at index 0.
    main.AddButtonBefore(c, b);
    main.AddButtonAfter(b, c);
    main.AddButton(c, "NoSuchButton");
    EXPECT_EQ("VORN:TestC", UI_ToolBars::GetButtonNames(XCHG_AVAppGetToolBar())[0]);
    EXPECT_TRUE(main.HasRoom(1, 1));
    b.Remove();
    c.Remove();
}

}  // namespace
