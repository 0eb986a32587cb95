// The progress dialog: when it shows, how it lays out its columns, cancel,
// failures and exceptions of the operations, and the input it holds back
// while a run lasts.
#include "DMRG/DMRG_ProgressMonitorDialog.h"
#include "DMRG_TestSupport.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Tools.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_System.h"

namespace {

using Step = DMRG_ScriptedOp::Step;

// Tests that need to look at an operation afterwards keep the raw pointer and read its runs or
// lastArgument.
GNRC_Operation Op(DMRG_ScriptedOp* core) { return GNRC_Operation(core); }

class DMRG_ProgressDialog : public DMRG_Fixture {
protected:
    void SetUp() override {
        DMRG_Fixture::SetUp();
        Start();
    }
    // As a member the dialog would live until the fixture object is destroyed, which is after the
    // base class has taken the host down. It is therefore released first.
    void TearDown() override {
        dialog.reset();
        DMRG_Fixture::TearDown();
    }

    // Runs the operations under a new dialog, as a command of the plug-in
    // does (with its resource context); the dialog stays for the checks.
    ASInt32 RunAll(const std::vector<GNRC_Operation>& ops, bool& cancelled) {
        // The previous dialog goes before the next one is created. The answer is 1560001 when all
        // operations succeed, otherwise the number finished before the run stopped.
        dialog.reset();
        ADMC_AutoResourceContextGuard guard;
        dialog = std::make_unique<DMRG_ProgressMonitorDialog>();
        dialog->Create();
        return dialog->Run(ops, result, cancelled);
    }

    std::unique_ptr<DMRG_ProgressMonitorDialog> dialog;
    // Each run of a test writes into this one dictionary, and its address is what the operations
    // receive.
    GNRC_AtomDict result;
};

TEST_F(DMRG_ProgressDialog, ShowsOnlyAfterThreeSecondsOrForALongEstimate) {
    struct Case {
        const char* what;
        int64_t elapsed;
        double fraction;
        int operations;  // in the run; the report comes from the first
        bool shown;
    };
    // The estimate is the elapsed time divided by the fraction: 1000 / 0.1 = 10000 is not enough,
    // 1001 / 0.1 = 10010 is. With three operations, 2100 / 0.5 = 4200 for one grows to 12600 for
    // the run. At 3000 and 0.99 the estimate is only about 3030, so there the three-second limit
    // decides.
    const Case cases[] = {
        {"short and small estimate", 1000, 0.5, 1, false},
        {"just under three seconds", 3000, 0.99, 1, false},
        {"past three seconds", 3001, 0.99, 1, true},
        {"estimate 10000 exactly", 1000, 0.1, 1, false},
        {"estimate over 10000", 1001, 0.1, 1, true},
        {"estimate counts the operations left", 2100, 0.5, 3, true},
        {"a fraction of 0 never shows", 60000, 0.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool seen = false;
        std::vector<GNRC_Operation> ops;
        // The action of a step runs before the report of that step. The second step therefore sees
        // what the first report did, and adds no time of its own.
        ops.push_back(Op(new DMRG_ScriptedOp(L"Merging...", L"Cancel",
                                             {{c.elapsed, c.fraction, nullptr}, {0, c.fraction, [&] { seen = dialog->IsShown(); }}})));
        // The extra operations report nothing; they only raise the number the estimate counts.
        for (int i = 1; i < c.operations; ++i) ops.push_back(Op(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {})));
        // Starting from true proves that the run itself sets the flag to false.
        bool cancelled = true;
        EXPECT_EQ(1560001, RunAll(ops, cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(c.shown, seen);
        EXPECT_FALSE(dialog->IsShown()) << "hidden when the run is over";
    }
}

TEST_F(DMRG_ProgressDialog, ConsecutiveTitlesShareAColumnLaidOutSideBySide) {
    std::vector<GNRC_Operation> ops;
    // Only neighbours with the same title are grouped: A, A, B, A gives three columns, not two.
    for (const wchar_t* title : {L"A", L"A", L"B", L"A"}) ops.push_back(Op(new DMRG_ScriptedOp(title, L"Stop", {})));
    bool cancelled = false;
    EXPECT_EQ(1560001, RunAll(ops, cancelled));
    const ADMRect label = dialog->GetLabelPlaceholder();
    const ADMRect bar = dialog->GetBarPlaceholder();
    ASSERT_EQ(3u, dialog->GetColumns().size());
    // Three columns leave two gaps of 4 units, hence the 8. A label placeholder 308 wide gives
    // columns of 100 at the offsets 0, 104 and 208. The bars use the same width and offsets,
    // counted from their own left edge.
    const ASInt32 width = (label.right - label.left - 8) / 3;
    const char* titles[] = {"A", "B", "A"};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& column = dialog->GetColumns()[k];
        ADMRect b{}, l{};
        sADMItem->GetBoundsRect(column.bar, &b);
        sADMItem->GetBoundsRect(column.label, &l);
        const ASInt32 offset = static_cast<ASInt32>(k) * (width + 4);
        EXPECT_EQ(bar.left + offset, b.left);
        EXPECT_EQ(bar.left + offset + width, b.right);
        EXPECT_EQ(bar.top, b.top);
        EXPECT_EQ(bar.bottom, b.bottom);
        EXPECT_EQ(titles[k], UI_ADM::GetItemText(column.label));
        EXPECT_EQ(std::string(kADMProgressBarType), sADMItem->GetItemType(column.bar));
        // The operations here report no progress at all, so the full bar comes from finishing
        // them.
        EXPECT_EQ(100, sADMItem->GetIntValue(column.bar)) << "a finished column is full";
        // The label is centred on its column, the icon 4 units right of it.
        ADMPoint best{};
        sADMItem->GetBestSize(column.label, &best);
        const ASInt32 left = label.left + offset;
        // With a column 100 wide and a label of 40, the label runs from 30 to 70 and the icon
        // stands at 74. Vertically the icon is centred as 16 units high, so a label 20 high puts
        // it 2 below the top.
        EXPECT_EQ(left + (width - best.h) / 2, l.left);
        EXPECT_EQ(l.left + best.h, l.right);
        EXPECT_EQ(left + (best.h + width) / 2 + 4, column.iconSpot.h);
        EXPECT_EQ(label.top + (label.bottom - label.top - 16) / 2, column.iconSpot.v);
    }
    // The placeholders are gone; the Cancel button carries the label of the last group.
    ADMDialogRef ref = dialog->GetDialogRef();
    EXPECT_EQ(0u, UI_ADM::FindItem(ref, 2001));
    EXPECT_EQ(0u, UI_ADM::FindItem(ref, 2002));
    EXPECT_EQ("Stop", UI_ADM::GetItemText(UI_ADM::FindItem(ref, 2000)));
    ASSERT_NE(nullptr, dialog->GetAnimatedIcon());
    EXPECT_EQ(8u, dialog->GetAnimatedIcon()->GetFrames().size());

    // A second run clears the columns of the first.
    ops.clear();
    ops.push_back(Op(new DMRG_ScriptedOp(L"C", L"Cancel", {})));
    // This calls Run on the existing dialog, since RunAll would create a new one and hide columns
    // left over from the first run.
    EXPECT_EQ(1560001, dialog->Run(ops, result, cancelled));
    EXPECT_EQ(1u, dialog->GetColumns().size());
}

TEST_F(DMRG_ProgressDialog, TheBarFollowsTheOperationsOfItsGroupOnceShown) {
    std::vector<ASInt32> values;
    // The value is read before the report of the step that carries this action, so it shows the
    // effect of the report before it. It may only be called during a run, when the column exists.
    auto bar = [&] { values.push_back(sADMItem->GetIntValue(dialog->GetColumns()[0].bar)); };
    std::vector<GNRC_Operation> ops;
    // The 4000 passes the three-second limit, so the dialog is shown from the first report on.
    ops.push_back(Op(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{4000, 0.5, nullptr}, {0, 0.75, bar}})));
    // The first reading here is still 37, from the 0.75 of the operation before: (0 + 0.75) / 2 *
    // 100 = 37.5. The next two are (1 + 0.8) / 2 = 90 percent and (1 + 0.9) / 2 = 95 percent. The
    // last report is not read.
    ops.push_back(Op(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{10, 0.8, bar}, {0, 0.9, bar}, {0, 0.9, bar}})));
    bool cancelled = false;
    EXPECT_EQ(1560001, RunAll(ops, cancelled));
    // (j + fraction) / m * 100 with m = 2 operations in the group, truncated.
    EXPECT_EQ((std::vector<ASInt32>{25, 37, 90, 95}), values);
    EXPECT_EQ(100, sADMItem->GetIntValue(dialog->GetColumns()[0].bar));
    EXPECT_GT(dialog->GetAnimatedIcon()->GetCurrentFrame(), 0u) << "the icon moves with the reports";
}

TEST_F(DMRG_ProgressDialog, CancelStopsTheRunAtTheNextReport) {
    // The first step brings the dialog up, the second queues the press on Cancel, and the third
    // leaves the run another report at which to notice it.
    auto* first = new DMRG_ScriptedOp(L"Merging...", L"Cancel",
                                      {{4000, 0.2, nullptr},
                                       {200, 0.4, [] { UI_Script::Push("dialog", "2000 press 2000"); }},
                                       {200, 0.6, nullptr}});
    auto* second = new DMRG_ScriptedOp(L"Merging...", L"Cancel", {});
    std::vector<GNRC_Operation> ops{Op(first), Op(second)};
    bool cancelled = false;
    ASInt32 code = RunAll(ops, cancelled);
    EXPECT_NE(1560001, code);
    // A failure of the first operation would answer 0 as well, so the cancelled flag is what tells
    // the caller the difference.
    EXPECT_EQ(0, code) << "no operation had finished";
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(0, second->runs) << "operations after the cancel are not started";
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(0u, UI_CountHooks());
}

TEST_F(DMRG_ProgressDialog, TheHostsCancelRequestPressesCancel) {
    // The times are short and the estimate stays at 1000, below both limits, so a cancel does not
    // depend on the dialog being shown.
    auto* op = new DMRG_ScriptedOp(L"Merging...", L"Cancel",
                                   {{100, 0.1, nullptr}, {100, 0.2, [] { UI_App::RequestCancel(); }}, {100, 0.3, nullptr}});
    bool cancelled = false;
    EXPECT_NE(1560001, RunAll({Op(op)}, cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Shown("dialog", "2000 press 2000")) << "Ctrl-C in the host presses Cancel";
}

TEST_F(DMRG_ProgressDialog, FailuresAnswerTheOperationsDoneBefore) {
    struct Case {
        std::vector<bool> results;
        ASInt32 code;
    };
    // The answer counts up to the first failure: true, false, true gives 1, because a success
    // after the failure does not count.
    const Case cases[] = {{{false, false}, 0}, {{true, false, true}, 1}, {{true, true}, 1560001}};
    for (const Case& c : cases) {
        std::vector<GNRC_Operation> ops;
        std::vector<DMRG_ScriptedOp*> cores;
        for (bool ok : c.results) {
            cores.push_back(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{10, 0.5, nullptr}}, ok));
            ops.push_back(Op(cores.back()));
        }
        bool cancelled = true;
        EXPECT_EQ(c.code, RunAll(ops, cancelled));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(&result, cores[0]->lastArgument) << "every operation gets the result dictionary";
    }
}

TEST_F(DMRG_ProgressDialog, AnExceptionLeavesAfterTheCleanUp) {
    // A report at 5000 is past the limit for showing, which gives the check that the dialog is
    // hidden afterwards something to prove.
    auto* op = new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{5000, 0.5, nullptr}}, true, 1566999);
    bool cancelled = false;
    // The lambda answers 0 when nothing is thrown, so a swallowed exception fails the comparison.
    EXPECT_EQ(1566999, [&] {
        try {
            RunAll({Op(op)}, cancelled);
        } catch (const GLIB_Exception& e) {
            return e.GetCode();
        }
        return 0;
    }());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(0u, UI_CountHooks());
    EXPECT_FALSE(DMRG_ProgressMonitorDialog::IsBlockingInput());
}

// What reached the test's own hooks, installed before the run (older hooks
// run after newer ones, so they see only what the run lets through).
struct Reached {
    // A hook procedure is a plain function pointer and cannot capture anything, so the count has
    // to be static. Each test that uses it sets it back to 0 first.
    static int& Tabs() {
        static int tabs = 0;
        return tabs;
    }
    static LRESULT Keyboard(int code, WPARAM key, LPARAM flags) {
        // Bit 31 of the flags is set when a key is released, so only presses are counted.
        if (key == static_cast<WPARAM>(VK_TAB) && !(static_cast<std::uint64_t>(flags) & 0x80000000u)) ++Tabs();
        return CallNextHookEx(0, code, key, flags);
    }
};

// The answer is the last line of that kind, so a click must be read before the next one is made.
std::string LastDetail(const std::string& kind) {
    std::string detail = "(none)";
    for (const auto& line : UI_Transcript::GetLines())
        if (line.kind == kind) detail = line.detail;
    return detail;
}

TEST_F(DMRG_ProgressDialog, WhileARunLastsOtherInputIsHeldBack) {
    std::string error;
    ASSERT_TRUE(UI_Docs::Open(DMRG_TestData("gs_a.pdf"), "", error)) << error;
    HHOOK mine = SetWindowsHookExA(WH_KEYBOARD, &Reached::Keyboard, 0, GetCurrentThreadId());
    Reached::Tabs() = 0;
    std::string clickDuringRun;
    // The -1 cannot come from the counter, so a step that never ran fails the check for 0.
    int tabsWithCtrl = -1;
    auto* op = new DMRG_ScriptedOp(L"Merging...", L"Cancel",
                                   {{10, 0.1,
                                     [&] {
                                         // The three are the test's own keyboard hook and the
                                         // mouse and keyboard hooks of the run.
                                         EXPECT_EQ(3u, UI_CountHooks());
                                         EXPECT_TRUE(DMRG_ProgressMonitorDialog::IsBlockingInput());
                                         UI_Tools::Click(5, 5, 0, 1);
                                         clickDuringRun = LastDetail("click");
                                         UI_Tools::KeyDown(VK_CONTROL, 0);
                                         UI_Tools::KeyDown(VK_TAB, 0);
                                         // The count is taken while Ctrl is still down; the Tab
                                         // after the release of Ctrl is then the only one that may
                                         // add to it.
                                         tabsWithCtrl = Reached::Tabs();
                                         UI_Tools::KeyUp(VK_CONTROL);
                                         UI_Tools::KeyDown(VK_TAB, 0);
                                     }},
                                    {200, 0.2, [] { UI_Script::Push("dialog", "2000 press 2000"); }},
                                    {200, 0.3, nullptr}});
    bool cancelled = false;
    RunAll({Op(op)}, cancelled);
    EXPECT_EQ("swallowed by a hook", clickDuringRun) << "a click in the page view is swallowed";
    EXPECT_EQ(0, tabsWithCtrl) << "Ctrl+Tab is swallowed";
    EXPECT_EQ(1, Reached::Tabs()) << "Tab alone passes once Ctrl is up";
    EXPECT_TRUE(cancelled) << "a click on Cancel passes the hook";
    // After the run the page view takes clicks again.
    UI_Tools::Click(5, 5, 0, 1);
    // The swallowed click was the last one logged, so this passes only if the new click has
    // written a line of its own.
    EXPECT_NE("swallowed by a hook", LastDetail("click"));
    EXPECT_TRUE(UnhookWindowsHookEx(mine));
}

TEST_F(DMRG_ProgressDialog, HooksThatCannotBeRemovedStopHoldingInputBack) {
    std::string error;
    ASSERT_TRUE(UI_Docs::Open(DMRG_TestData("gs_a.pdf"), "", error)) << error;
    HHOOK mine = SetWindowsHookExA(WH_KEYBOARD, &Reached::Keyboard, 0, GetCurrentThreadId());
    Reached::Tabs() = 0;
    // The first flag makes installing hooks fail, the second removing them. It is set from inside
    // the step, when the run's hooks are already in place, so only their removal fails.
    auto* op = new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{10, 0.1, [] { UI_SetHookCallsFail(false, true); }}});
    bool cancelled = false;
    EXPECT_EQ(1560001, RunAll({Op(op)}, cancelled));
    EXPECT_TRUE(Traced("ERROR Cannot unhook windows mouse hook! Error: 5"));
    EXPECT_TRUE(Traced("ERROR Cannot unhook windows keyboard hook! Error: 5"));
    // Being installed and holding input back are separate states: the hooks still get each event,
    // but the blocking flag is off and they pass it on.
    EXPECT_EQ(3u, UI_CountHooks()) << "the run's hooks stay installed";
    EXPECT_FALSE(DMRG_ProgressMonitorDialog::IsBlockingInput());
    UI_Tools::Click(5, 5, 0, 1);
    EXPECT_NE("swallowed by a hook", LastDetail("click")) << "the run is over: its hooks let every click through";
    UI_Tools::KeyDown(VK_CONTROL, 0);
    UI_Tools::KeyDown(VK_TAB, 0);
    EXPECT_EQ(1, Reached::Tabs()) << "and Ctrl+Tab as well";
    // Removal has to work again before the test can take out its own hook.
    UI_SetHookCallsFail(false, false);
    EXPECT_TRUE(UnhookWindowsHookEx(mine));
}

TEST_F(DMRG_ProgressDialog, HooksThatCannotBeInstalledAreTracedAndTheRunGoesOn) {
    // Here installing fails from the start. The loss of the hooks costs only the blocking of
    // input: the run still answers 1560001, and each hook leaves a warning of its own in the
    // trace.
    UI_SetHookCallsFail(true, false);
    bool cancelled = false;
    EXPECT_EQ(1560001, RunAll({Op(new DMRG_ScriptedOp(L"Merging...", L"Cancel", {{10, 0.5, nullptr}}))}, cancelled));
    EXPECT_TRUE(Traced("WARNING DMRG_ProgressMonitorDialog: Windows mouse hook cannot be installed."));
    EXPECT_TRUE(Traced("WARNING DMRG_ProgressMonitorDialog: Windows key hook cannot be installed."));
}

}  // namespace
