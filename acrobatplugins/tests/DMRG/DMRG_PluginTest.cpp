// The merge plug-in object: what it puts into the host, its preferences, the
// operation runner and the error path of its commands.
#include <algorithm>
#include <fstream>

#include "DMRG_TestSupport.h"
#include "HOST/HOST_Kernel.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"
#include "WIN32/WIN32_Gdi.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolObj.h"

namespace {

using Step = DMRG_ScriptedOp::Step;

// The order matters: the tests compare these names position by position with the toolbar, take
// index 0 for the main button and index 6 for the colour button.
const char* const kButtons[] = {"VORN:DMRG_MergeToolButton",    "VORN:DMRG_MergeOutputButton", "VORN:DMRG_MergeAddButton",
                                "VORN:DMRG_MergeDiscardButton", "VORN:DMRG_MergeUndoButton",   "VORN:DMRG_MergeRedoButton",
                                "VORN:DMRG_MergeColorButton"};

// Tests write the preferences first and call Start afterwards, since the colour they check is the
// one the plug-in holds once it has started.
class DMRG_PluginObject : public DMRG_Fixture {
protected:
    // A preferences file whose "User" dictionary of the merge plug-in is user.
    void WritePreferences(const std::string& user) {
        // These 15 bytes, line feed included, come before object 1, so its entry in the
        // cross-reference table becomes 0000000015.
        std::string head = "%VornPrefs-1.0\n";
        std::string object = "1 0 obj\n<< /VORN_Preferences << /VORN_Merge << /User " + user + " >> >> >>\nendobj\n";
        char offset[32];
        // A cross-reference entry has a fixed width: ten digits of offset, a space, five digits of
        // generation, a space, the type letter and a two-byte line end, 20 bytes in all. Padding
        // with zeros keeps that width.
        std::snprintf(offset, sizeof offset, "%010zu", head.size());
        std::string xref = "xref\n0 2\n0000000000 65535 f \n" + std::string(offset) + " 00000 n \n";
        // Binary mode keeps each line feed a single byte. In text mode Windows would write two,
        // and the offsets computed from the string sizes would no longer fit the file.
        std::ofstream out(ConfigFolder() + "/MergePrefs.pref", std::ios::binary);
        // The table follows the object directly, so startxref is the sum of the two sizes. The
        // stream closes when the method returns, so the whole file is on disk before the test
        // starts the plug-in.
        out << head << object << xref << "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n"
            << head.size() + object.size() << "\n%%EOF\n";
    }
    std::string ReadPreferences() { return DMRG_ReadFile(ConfigFolder() + "/MergePrefs.pref"); }
};

TEST_F(DMRG_PluginObject, PutsItsToolbarToolMenusHelpAndAboutIntoTheHost) {
    DMRG_Plugin& plugin = Start();
    AVToolBar bar = UI_ToolBars::Find("VORN:DMRG_MergeToolBar");
    ASSERT_NE(0u, bar);
    EXPECT_EQ("Morvanta Lumeran", UI_ToolBars::GetTitle(bar));
    std::vector<std::string> names = UI_ToolBars::GetButtonNames(bar);
    // This assertion guards the indexing below; further buttons behind the seven are accepted.
    ASSERT_GE(names.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(kButtons[i], names[i]) << i;
    EXPECT_EQ("Morvanta Lumeran", UI_ToolBars::GetHelpText(UI_ToolBars::FindButton(kButtons[0])));
    EXPECT_EQ("Selection Highlight Color", UI_ToolBars::GetHelpText(UI_ToolBars::FindButton(kButtons[6])));
    EXPECT_NE(0u, UI_Tools::Find("VORN:DMRG_Merge"));
    EXPECT_EQ(&plugin, plugin.GetMergeTool().GetPlugin());
    // The tools submenu lists the seven commands from Merge to the colour.
    std::vector<std::string> menus = UI_Menus::Dump();
    std::string dump;
    // Joining the menu lines into one string lets a single moving position check the order of the
    // titles as well as their presence.
    for (const auto& line : menus) dump += line + "\n";
    size_t at = 0;
    for (const char* title : {"Morvanta Lumeran", "Create Merge Output", "Move to Output layer", "Move to Discarded layer",
                              "Undo", "Redo", "Selection Highlight Color"}) {
        // Each search begins at the previous hit, so a title that stands only before its
        // predecessor is reported as missing. After a miss the position stays put, and the
        // remaining titles are still checked.
        size_t found = dump.find(title, at);
        EXPECT_NE(std::string::npos, found) << title << "\n" << dump;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(std::string::npos, dump.find("VORN_Merge:VORN:DMRG_MergeToolMenu"));
    EXPECT_NE(std::string::npos, dump.find("VORN_Merge:ExtensionHelpVORN_Merge"));
    EXPECT_NE(std::string::npos, dump.find("VORN_Merge:ExtensionAboutVORN_Merge"));
    // Every operation kind has its progress texts.
    EXPECT_EQ(L"Merging...", plugin.GetFactory().GetTitle(0));
    EXPECT_EQ(L"Creating Merged Output Document...", plugin.GetFactory().GetTitle(1));
    EXPECT_EQ(L"Analyzing Page...", plugin.GetFactory().GetTitle(2));
    EXPECT_EQ(L"Highlighting Unique Objects...", plugin.GetFactory().GetTitle(7));
    // Kinds run from 0 to 7; the titles above are sampled, but the cancel label is checked for
    // each kind.
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(L"Cancel", plugin.GetFactory().GetCancelLabel(kind));
}

TEST_F(DMRG_PluginObject, AHostThatCannotEditGetsOneAlertAndNothingElse) {
    // The ability to edit is withdrawn before Start, because the plug-in makes its decision while
    // starting. It is given back as soon as Start returns, so the checks look only at what the
    // start left behind.
    HOST_Kernel::SetConfiguration("CanEdit", 0);
    Start();
    HOST_Kernel::SetConfiguration("CanEdit", 1);
    EXPECT_EQ(1u, Texts("box").size());
    EXPECT_TRUE(Shown("box", "needs a host that can edit documents"));
    EXPECT_EQ(0u, UI_ToolBars::Find("VORN:DMRG_MergeToolBar"));
    EXPECT_EQ(0u, UI_Tools::Find("VORN:DMRG_Merge"));
}

TEST_F(DMRG_PluginObject, WithoutRoomTheButtonsStayOffAndTheColourStaysDefault) {
    WritePreferences("<< /HighlightColor [0 0 65535] >>");
    // Room for three is too little for the seven buttons. The stored colour is blue, so the yellow
    // expected below shows that the preference was not taken over in this case.
    UI_ToolBars::SetCapacity(3);
    DMRG_Plugin& plugin = Start();
    EXPECT_TRUE(Shown("box", "There is not enough room in the host toolbar for the Morvanta Lumeran button."));
    AVToolBar bar = UI_ToolBars::Find("VORN:DMRG_MergeToolBar");
    std::vector<std::string> names = UI_ToolBars::GetButtonNames(bar);
    // Not even the first three buttons are put in, although three would fit: it is all of them or
    // none.
    for (const char* button : kButtons) EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), button)) << button;
    EXPECT_EQ(65535, plugin.GetHighlightColor().red);
    EXPECT_EQ(0, plugin.GetHighlightColor().blue);
    UI_PluginHost::Quit();
    // Quitting writes the colour in use, so the default replaces the stored [0 0 65535].
    EXPECT_NE(std::string::npos, ReadPreferences().find("/HighlightColor [ 65535 65535 0 ]")) << ReadPreferences();
}

TEST_F(DMRG_PluginObject, TheHighlightColourComesFromThePreferences) {
    struct Case {
        const char* user;
        DMRG_Color expected;
    };
    // A component keeps its low 16 bits: 70000 - 65536 = 4464. Numbers after the third are
    // ignored, but an array that is too short or holds a string or a real is refused as a whole,
    // so [1 (two) 3] does not leave red at 1.
    const Case cases[] = {
        {"<< /HighlightColor [0 0 65535] >>", {0, 0, 65535}},
        {"<< /Other 1 >>", {65535, 65535, 0}},
        {"<< /HighlightColor [70000 1 2 3] >>", {4464, 1, 2}},  // cut to 16 bits
        // Malformed values leave the default.
        {"<< /HighlightColor [1 2] >>", {65535, 65535, 0}},
        {"<< /HighlightColor [1 (two) 3] >>", {65535, 65535, 0}},
        {"<< /HighlightColor [0.5 0 0] >>", {65535, 65535, 0}},
        {"<< /HighlightColor 7 >>", {65535, 65535, 0}},
        {"(not a dictionary)", {65535, 65535, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // Each case needs a host and a plug-in of its own, so the fixture is taken down and set up
        // again by hand. The order keeps the framework's own calls paired: its SetUp is matched by
        // the first TearDown here, and the last SetUp by its final TearDown.
        TearDown();
        SetUp();
        WritePreferences(c.user);
        DMRG_Plugin& plugin = Start();
        EXPECT_EQ(c.expected.red, plugin.GetHighlightColor().red);
        EXPECT_EQ(c.expected.green, plugin.GetHighlightColor().green);
        EXPECT_EQ(c.expected.blue, plugin.GetHighlightColor().blue);
        EXPECT_EQ(0u, Texts("box").size()) << "no alert";
    }
}

TEST_F(DMRG_PluginObject, QuittingWritesTheColourIntoUser) {
    WritePreferences("<< /HighlightColor [1 2 3] /Keep true >>");
    DMRG_Plugin& plugin = Start();
    // The components use the full 16-bit range, from 0 to 65535. Nothing is looked up in the file
    // until Quit, and the other key of the dictionary has to survive the rewrite.
    plugin.SetHighlightColor(DMRG_Color{0, 32768, 65535});
    UI_PluginHost::Quit();
    std::string written = ReadPreferences();
    EXPECT_NE(std::string::npos, written.find("/HighlightColor [ 0 32768 65535 ]")) << written;
    EXPECT_NE(std::string::npos, written.find("/Keep true")) << written;
}

TEST_F(DMRG_PluginObject, TheColourIconIsPaintedInTheHighlightColour) {
    WritePreferences("<< /HighlightColor [0 0 65535] >>");
    DMRG_Plugin& plugin = Start();
    HBITMAP icon = plugin.GetColorIcon();
    ASSERT_NE(0u, icon);
    EXPECT_EQ(icon, UI_ToolBars::GetIcon(UI_ToolBars::FindButton(kButtons[6])));
    BITMAP info{};
    ASSERT_NE(0, GetObjectA(icon, static_cast<int>(sizeof info), &info));
    // The byte arithmetic below relies on four bytes per pixel, so any other depth ends the test
    // here.
    ASSERT_EQ(32, info.bmBitsPixel);
    std::vector<unsigned char> bits(static_cast<size_t>(info.bmWidthBytes * info.bmHeight));
    GetBitmapBits(icon, static_cast<LONG>(bits.size()), bits.data());
    // This is the pixel in column 3 of row 3. With rows of 64 bytes, for example, it starts at 3 *
    // 64 + 3 * 4 = 204. The bytes of a pixel come in the order blue, green, red, and a component
    // of 65535 becomes 255.
    const size_t at = static_cast<size_t>(3 * info.bmWidthBytes + 3 * 4);
    EXPECT_EQ(255, bits[at]) << "blue";
    EXPECT_EQ(0, bits[at + 1]) << "green";
    EXPECT_EQ(0, bits[at + 2]) << "red";
}

// ---- the operation runner --------------------------------------------------------

class DMRG_Runner : public DMRG_Fixture {
protected:
    // Clearing the transcript after the start keeps the messages of the start out of the counts of
    // alert boxes.
    void SetUp() override {
        DMRG_Fixture::SetUp();
        plugin = &Start();
        UI_Transcript::Clear();
    }
    DMRG_Plugin* plugin = nullptr;
};

// An operation that marks its result undoable.
class UndoableOp : public DMRG_ScriptedOp {
public:
    explicit UndoableOp(bool result) : DMRG_ScriptedOp(L"Adding Objects...", L"Cancel", {}, result) {}
    // The argument is the result dictionary of the run, passed as an untyped pointer. The marks go
    // in before the base class runs, so they are there whatever result it returns.
    bool Run(void* argument) override {
        auto* dict = static_cast<GNRC_AtomDict*>(argument);
        (*dict)["IsUndoable"] = GNRC_Atom(true);
        (*dict)["OpType"] = GNRC_Atom(5);
        return DMRG_ScriptedOp::Run(argument);
    }
};

TEST_F(DMRG_Runner, ReportsAFailureOnceAndACancelNotAtAll) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool result;
        std::int32_t code;
        size_t alerts;
    };
    // A step is the time that passes, the fraction reported and an optional action. A failure and
    // a cancel of the first operation both answer 0, the number of operations finished, so only
    // the alert tells them apart. The cancelled operation would itself return true, which shows
    // that the cancel decides.
    const Case cases[] = {
        {"success", {{10, 0.5, nullptr}}, true, 1560001, 0},
        {"failure", {{10, 0.5, nullptr}}, false, 0, 1},
        {"cancel", {{10, 0.1, nullptr}, {200, 0.2, [] { UI_Script::Push("dialog", "2000 press 2000"); }}, {200, 0.3, nullptr}},
         true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_Transcript::Clear();
        std::vector<GNRC_Operation> ops{GNRC_Operation(new DMRG_ScriptedOp(L"Merging...", L"Cancel", c.steps, c.result))};
        EXPECT_EQ(c.code, plugin->RunOperations(ops, false));
        EXPECT_EQ(c.alerts, Texts("box").size());
        if (c.alerts) {
            EXPECT_EQ("The requested operation failed with an internal error.", Texts("box").front());
        }
        EXPECT_FALSE(UI_App::IsWaitCursorOn());
    }
}

TEST_F(DMRG_Runner, AnUndoableResultIsRecordedWhateverTheRunsResult) {
    std::string error;
    ASSERT_TRUE(UI_Docs::Open(DMRG_TestData("gs_a.pdf"), "", error)) << error;
    std::vector<GNRC_Operation> ops{GNRC_Operation(new UndoableOp(true)),
                                    GNRC_Operation(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {}, false))};
    // The first operation succeeds and the second fails, so the answer is 1, the number finished
    // before the failure. The marks left by the first are enough for a record.
    EXPECT_EQ(1, plugin->RunOperations(ops, true));
    const DMRG_UndoHistory& undo = plugin->GetUndoHistory();
    EXPECT_NE(0u, undo.GetPage()) << "the history belongs to the page shown";
    ASSERT_EQ(1u, undo.GetRecords().size());
    EXPECT_TRUE(undo.GetRecords()[0].result.GetBool("IsUndoable", false));
    EXPECT_EQ(5, undo.GetRecords()[0].result.GetInt("OpType", 0));
    EXPECT_FALSE(undo.GetRecords()[0].contents.IsNullHandle()) << "the page's content is kept";
    // A run that is not undoable records nothing.
    plugin->RunOperations({GNRC_Operation(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {}))}, true);
    // The count stays at 1, so the marks of the earlier run do not carry over into this one.
    EXPECT_EQ(1u, undo.GetRecords().size());
}

TEST_F(DMRG_Runner, AnExceptionOfAnOperationPassesThrough) {
    // The last argument is the code of the exception the operation throws.
    std::vector<GNRC_Operation> ops{GNRC_Operation(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {}, true, 1566503))};
    int code = 0;
    try {
        plugin->RunOperations(ops, false);
    } catch (const GLIB_Exception& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(1566503, code);
    // The runner shows no alert for an exception; that is left to ReportException, which the next
    // test calls directly. The hooks must be gone even on this way out.
    EXPECT_EQ(0u, Texts("box").size());
    EXPECT_EQ(0u, UI_CountHooks());
}

TEST_F(DMRG_Runner, ExceptionsAreReportedByCode) {
    // The text of this exception is added after a colon, while the default one below gives the
    // plain sentence. The boxes are compared in the order of the calls.
    plugin->ReportException(GLIB_Exception(1566501, "Documents differ", __FILE__, __LINE__));
    plugin->ReportException(GLIB_Exception());
    EXPECT_EQ((std::vector<std::string>{
                  "Lumeran has encountered an unexpected error while processing your documents : Documents differ",
                  "Lumeran has encountered an unexpected error while processing your documents."}),
              Texts("box"));
    EXPECT_TRUE(Traced("ERROR Lumeran has encountered an unexpected error while processing your documents : Documents differ"));
}

// A tool of the test that asks to stay active.
class PersistentTool : public XCHG_AVToolObj {
public:
    ASAtom GetType() override { return PDFL_ASAtomFromString("VORN:TestPersistent"); }
    ASBool IsPersistent() override { return 1; }
};

TEST_F(DMRG_Runner, RestoreToolGivesBackThePersistentToolElseTheDefault) {
    std::string error;
    ASSERT_TRUE(UI_Docs::Open(DMRG_TestData("gs_a.pdf"), "", error)) << error;
    AVTool hand = UI_Tools::GetDefault();
    // Not active: nothing changes.
    plugin->RestoreTool();
    EXPECT_EQ(hand, UI_Tools::GetActive());
    // A merge whose dialog is cancelled gives back the tool before it.
    PersistentTool persistent;
    // The tool is a local object, so it has to be unregistered before the test ends and the object
    // goes away.
    persistent.Register();
    XCHG_AVAppSetActiveTool(persistent.GetTool(), 1);
    // The press is queued before the command is executed, because the dialog opens and closes
    // inside Execute.
    UI_Script::Push("dialog", "1100 press 1107");
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("VORN_Merge:VORN:DMRG_MergeToolMenu"));
    EXPECT_EQ(persistent.GetTool(), UI_Tools::GetActive()) << "the persistent tool before the merge tool";
    // One that is not persistent gives way to the default tool.
    XCHG_AVAppSetActiveTool(hand, 0);
    UI_Script::Push("dialog", "1100 press 1107");
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("VORN_Merge:VORN:DMRG_MergeToolMenu"));
    EXPECT_EQ(hand, UI_Tools::GetActive());
    // The hand was made active with 0 as its second argument, so being persistent now shows that
    // the restore activated it anew.
    EXPECT_TRUE(UI_Tools::IsActivePersistent());
    XCHG_AVAppSetActiveTool(hand, 1);
    persistent.Unregister();
}

}  // namespace
