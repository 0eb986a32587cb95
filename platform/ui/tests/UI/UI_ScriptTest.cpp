// Answers checked when they are read, the issues a script leaves to the
// host, the file choosers and the colour picker of the dialog manager, item
// tracking, hooks of the mouse and keyboard, and the user's clicks, drags
// and context-menu choices.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "UI/UI_ADM.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_Script.h"
#include "UI/UI_Tools.h"
#include "UI/UI_WinUser.h"
#include "UI_TestSupport.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_System.h"

namespace UI_ScriptTest_cases {

namespace {

class UI_ScriptTest : public UI_Fixture {};

TEST_F(UI_ScriptTest, AnswersAreCheckedWhenTheyAreRead) {
    // One line of script text and a part of the message expected for it. Only a part is compared,
    // so a row can leave out wording that does not matter to it.
    struct Case {
        const char* text;
        const char* error;  // empty: taken
    };
    const Case cases[] = {
        {"alert=2", ""},
        {"alert=Retry", ""},
        {"alert=9", "an alert has the buttons 1, 2 and 3"},
        {"alert=0", "an alert has the buttons"},
        {"alert=", "alert= takes a button"},
        {"box=yes", ""},
        {"box=maybe", "box= takes ok, cancel"},
        {"color=0,128,255", ""},
        {"color=cancel", ""},
        {"color=300,0,0", "color= takes R,G,B"},
        {"color=1,2", "color= takes R,G,B"},
        {"color=1,2,3,4", "color= takes R,G,B"},
        {"drag=10,-20", ""},
        {"drag=abc", "drag= takes the device point"},
        {"drag=99999999999,1", "drag= takes the device point"},
        {"file=/tmp/x.pdf", ""},
        {"file=cancel", ""},
        {"file=", "file= takes a path"},
        {"dialog=3000 press OK", ""},
        {"dialog=VORN:TestDialog set 3001=two words", ""},
        {"dialog=3000 set 3001=", ""},
        {"dialog=3000 select 101=second", ""},
        {"dialog=3000 value 5=2.5", ""},
        {"dialog=3000 click", ""},
        {"dialog=3000 click 5,6", ""},
        {"dialog=3000 close", ""},
        {"dialog=3000 end 2", ""},
        {"dialog=3000 frobnicate OK", "unknown dialog step \"frobnicate\""},
        {"dialog=3000 press", "\"press\" takes an item"},
        {"dialog=3000 set 3001", "\"set\" takes ITEM=TEXT"},
        {"dialog=3000 select 101=", "\"select\" takes an entry"},
        {"dialog=3000 value 5=many", "\"value\" takes a number"},
        {"dialog=3000 end cancel", "\"end\" takes the number"},
        {"dialog=3000 click here", "\"click\" takes a point"},
        {"dialog=3000 close now", "\"close\" takes nothing"},
        {"dialog=3000", "dialog= takes a dialog"},
        {"sound=loud", "unknown answer kind \"sound\""},
        {"nokind", "an answer is written kind=value"},
    };
    size_t good = 0;
    for (const Case& c : cases) {
        std::string error;
        bool taken = UI_Script::PushText(c.text, error);
        // An empty error text in the table means that the answer must be taken, so both outcomes
        // go through the same check.
        EXPECT_EQ(*c.error == '\0', taken) << c.text << ": " << error;
        if (*c.error) {
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << ": " << error;
        }
        // Counted from the table, so the expected queue size follows when rows are added or
        // removed.
        good += *c.error ? 0 : 1;
    }
    EXPECT_EQ(good, UI_Script::PendingAnswers().size()) << "every answer that was taken, and only those";
    // Answers are kept in the order they were given, and in the text form they were written in.
    EXPECT_EQ("alert=2", UI_Script::PendingAnswers()[0]);
}

TEST_F(UI_ScriptTest, QuestionsThatTookTheirDefaultAreIssues) {
    // The alert is fetched from the function table by its selector, the way a plug-in reaches it.
    auto alert = UI_AcroView::GetTable().GetAs<HOST_PROC_AVAlert>(HOST_SEL_AVAlert);
    alert(ALERT_NOTE, "Only OK", "OK", nullptr, nullptr, 0);
    EXPECT_TRUE(UI_Script::TakeIssues().empty()) << "one button asks nothing";
    alert(ALERT_QUESTION, "Go on?", "Yes", "No", nullptr, 0);
    // "Maybe" is well formed, so it can only be found wrong once an alert with known buttons is
    // shown. It is used up there, which leaves the next question free for the "No" pushed after
    // it.
    UI_Script::Push("alert", "Maybe");
    alert(ALERT_QUESTION, "Go on?", "Yes", "No", nullptr, 0);
    UI_Script::Push("alert", "No");
    // Buttons are numbered from 1 in the order of the arguments: Yes is 1, No is 2.
    EXPECT_EQ(2, alert(ALERT_QUESTION, "Go on?", "Yes", "No", nullptr, 0));
    MessageBoxA(0, "Sure?", "Test", MB_YESNO);
    MessageBoxA(0, "Done.", "Test", MB_OK);
    CHOOSECOLORA choose{};
    // Windows structures of this kind carry their own size, which the caller fills in before the
    // call.
    choose.lStructSize = sizeof choose;
    ChooseColorA(&choose);
    std::vector<std::string> issues = UI_Script::TakeIssues();
    // Of the calls since the last TakeIssues, the alert answered "No" and the box with only OK add
    // nothing. The two alerts before it, the Yes/No box and the colour chooser add one issue each,
    // in the order of the calls.
    ASSERT_EQ(4u, issues.size());
    EXPECT_EQ("the alert \"Go on?\" took its default answer Yes", issues[0]);
    EXPECT_EQ("the answer alert=Maybe names no button of the alert \"Go on?\": it took its default", issues[1]);
    EXPECT_EQ("the message box \"Sure?\" took its default answer Yes", issues[2]);
    EXPECT_EQ("the colour chooser took its default: cancelled", issues[3]);
    EXPECT_TRUE(UI_Script::TakeIssues().empty()) << "each is taken once";
}

// A message box of one button asks nothing: an answer meant for a question
// waits for it (and one never asked is left over), while an answer that
// names its button, or closes it, is its own.
TEST_F(UI_ScriptTest, ABoxOfOneButtonKeepsTheAnswerOfAQuestion) {
    // Pushed before the OK box but meant for the Yes/No box: the first call must leave it in the
    // queue, the second must use it.
    UI_Script::Push("box", "no");
    EXPECT_EQ(IDOK, MessageBoxA(0, "Something went wrong.", "Test", MB_OK));
    EXPECT_EQ(IDNO, MessageBoxA(0, "Go on?", "Test", MB_YESNO));
    UI_Script::Push("box", "yes");
    EXPECT_EQ(IDOK, MessageBoxA(0, "Done.", "Test", MB_OK));
    EXPECT_EQ(std::vector<std::string>{"box=yes"}, UI_Script::PendingAnswers());
    std::string taken;
    // Removes the "yes" that nobody asked for; the loop below expects an empty queue after each
    // box.
    UI_Script::Take("box", taken);
    for (const char* own : {"ok", "close"}) {
        // "close" gives IDOK too, because OK is the only way out of such a box.
        UI_Script::Push("box", own);
        EXPECT_EQ(IDOK, MessageBoxA(0, "Done.", "Test", MB_OK)) << own;
        EXPECT_TRUE(UI_Script::PendingAnswers().empty()) << own;
    }
    EXPECT_TRUE(UI_Script::TakeIssues().empty());
}

// The tests rely on these numbers and flags. In dialog 100, button 104 is the default, 105 the
// cancel item, 106 cannot be pressed and 107 is a user item for tracking; popup 101 starts without
// entries. Dialog 40 has a single, disabled button, so no press can end it.
const char kResources[] =
    "DIALOG 100 0 0 200 100 caption\n"
    "  TITLE \"Options\"\n"
    "  ITEM 101 popup 5 5 100 14\n"
    "  ITEM 104 button 5 60 40 14 \"Go\" default\n"
    "  ITEM 105 button 50 60 40 14 \"Stop\" cancel\n"
    "  ITEM 106 button 95 60 40 14 \"Off\" disabled\n"
    "  ITEM 107 user 140 60 20 20\n"
    "END\n"
    "DIALOG 40 0 0 100 50 caption\n"
    "  TITLE \"Plain\"\n"
    "  ITEM 41 button 5 5 40 14 \"Off\" disabled\n"
    "END\n";

// Ties the module to the plug-in: SetPluginModule and the request for the plug-in reference must
// use the same number.
constexpr ASExtension kExtension = 6;

// In this and the next three helpers the structure type, the suite name and the version number
// belong together. Changing one alone would read the function table with the wrong layout.
const ADMBasicSuite7* Basic() { return UI_AcquireSuite<ADMBasicSuite7>("ADM Basic Suite", 7); }
const ADMDialogSuite7* Dialogs() { return UI_AcquireSuite<ADMDialogSuite7>("ADM Dialog Suite", 7); }
const ADMItemSuite6* Items() { return UI_AcquireSuite<ADMItemSuite6>("ADM Item Suite", 6); }
const ADMTrackerSuite1* Trackers() { return UI_AcquireSuite<ADMTrackerSuite1>("ADM Tracker Suite", 1); }

// Item callbacks are plain functions without a data parameter, so they write their log to this
// shared list. It lives for the whole program and has to be cleared before each use.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Registers the dialog resources as a module, ties that module to a plug-in and keeps the
// reference under which the dialogs are opened. The order matters, since the module handle is
// needed for the tie.
class UI_ScriptDialogTest : public UI_ScriptTest {
protected:
    void SetUp() override {
        UI_ScriptTest::SetUp();
        Events().clear();
        std::string error;
        m_module = WIN32_RegisterModule(L"/tmp/uiscript/Test.api", kResources, &error);
        ASSERT_NE(0u, m_module) << error;
        UI_ADM::SetPluginModule(kExtension, m_module);
        m_plugin = UI_ADM::GetSweetPeaTable().GetAs<HOST_PROC_AVSweetPeaGetPluginRef>(HOST_SEL_AVSweetPeaGetPluginRef)(
            kExtension);
    }
    // Google Test runs this even after a failed ASSERT in SetUp, so m_module may still be 0 here.
    void TearDown() override {
        WIN32_UnregisterModule(m_module);
        UI_ScriptTest::TearDown();
    }
    // Runs dialog 100 to its end and returns the number of the item that ended it: 104 for Go, 105
    // for Stop. The init procedure may be null.
    ASInt32 RunOptions(ADMDialogInitProc init) {
        return Dialogs()->Modal(m_plugin, "VORN:Options", 100, kADMModalDialogStyle, init, nullptr, 0);
    }
    HMODULE m_module = 0;
    SPPluginRef m_plugin = 0;
};

TEST_F(UI_ScriptDialogTest, StepsThatCannotBeCarriedOutAndDefaultsAreIssues) {
    // Steps can address the dialog by number or by name, and both kinds share one queue, as the
    // order of the issues shows. "Nothing" names no item, "Off" is disabled, and popup 101 has no
    // entry 9. A failed step is reported and the next one is still tried.
    UI_Script::Push("dialog", "100 press Nothing");
    UI_Script::Push("dialog", "100 press Off");
    UI_Script::Push("dialog", "VORN:Options select 101=9");
    UI_Script::Push("dialog", "100 click 3,3");
    // The default item ends it after the steps.
    EXPECT_EQ(104, RunOptions(nullptr));
    std::vector<std::string> issues = UI_Script::TakeIssues();
    ASSERT_EQ(5u, issues.size());
    EXPECT_EQ("the step \"press Nothing\" was not understood by dialog 100 \"Options\"", issues[0]);
    EXPECT_EQ("the step \"press Off\" of dialog 100 \"Options\" could not be carried out: the item is disabled or hidden",
              issues[1]);
    EXPECT_EQ("the step \"select 101=9\" was not understood by dialog 100 \"Options\"", issues[2]);
    EXPECT_EQ("the step \"click 3,3\" was not understood by dialog 100 \"Options\"", issues[3]);
    // With the steps used up the host presses the default item by itself and reports that as well,
    // which makes the fifth issue.
    EXPECT_EQ("dialog 100 \"Options\" took its default step \"press 104\"", issues[4]);
    // A dialog that ignores every press is ended by the host at last.
    auto ignore = [](ADMDialogRef dialog) -> ADMErr {
        // An empty notify procedure takes the place of the default one, which would have ended the
        // dialog on a press of Go or Stop.
        Dialogs()->SetNotifyProc(dialog, [](ADMDialogRef, ADMNotifierRef) {});
        return kADMNoErr;
    };
    // The host ends the dialog with the result of the cancel item, 105, and not with that of the
    // default item, 104.
    EXPECT_EQ(105, RunOptions(ignore));
    issues = UI_Script::TakeIssues();
    ASSERT_EQ(4u, issues.size());
    EXPECT_EQ("dialog 100 \"Options\" was ended by the host", issues[3]);
    // The same for dialogs of the Windows model.
    UI_Script::Push("dialog", "40 press Off");
    // "end" closes the dialog with the given result without pressing an item. That avoids a
    // default step, so the failed press stays the only issue.
    UI_Script::Push("dialog", "40 end 9");
    EXPECT_EQ(9, DialogBoxParamA(m_module, MAKEINTRESOURCEA(40), 0, nullptr, 0));
    issues = UI_Script::TakeIssues();
    ASSERT_EQ(1u, issues.size());
    EXPECT_EQ("the step \"press Off\" of dialog 40 could not be carried out: the item is disabled or hidden", issues[0]);
    // With no steps queued and the only button disabled, the host has to end the dialog, and the
    // result is IDCANCEL. Only the last issue is compared, so the number of attempts before it is
    // left open.
    EXPECT_EQ(IDCANCEL, DialogBoxParamA(m_module, MAKEINTRESOURCEA(40), 0, nullptr, 0));
    issues = UI_Script::TakeIssues();
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ("dialog 40 \"Plain\" was ended by the host", issues.back());
}

// A press asked only where the item can be used: a greyed item is left as
// it is without an issue, in both dialog models; an item that can be used is
// pressed as by "press".
TEST_F(UI_ScriptDialogTest, APressIfEnabledSkipsAGreyedItemWithoutAnIssue) {
    // The skipped step does not end the dialog, so Go is still pressed by default. That default is
    // the single issue; a plain "press Off" would have added another.
    UI_Script::Push("dialog", "100 press-if-enabled Off");
    EXPECT_EQ(104, RunOptions(nullptr));
    std::vector<std::string> issues = UI_Script::TakeIssues();
    ASSERT_EQ(1u, issues.size());
    EXPECT_EQ("dialog 100 \"Options\" took its default step \"press 104\"", issues[0]);
    UI_Script::Push("dialog", "100 press-if-enabled 105");
    EXPECT_EQ(105, RunOptions(nullptr));
    EXPECT_TRUE(UI_Script::TakeIssues().empty());
    UI_Script::Push("dialog", "40 press-if-enabled Off");
    // Ends the dialog explicitly, so that a default step cannot add an issue and hide what the
    // skipped press did.
    UI_Script::Push("dialog", "40 end 9");
    EXPECT_EQ(9, DialogBoxParamA(m_module, MAKEINTRESOURCEA(40), 0, nullptr, 0));
    EXPECT_TRUE(UI_Script::TakeIssues().empty());
}

// An item tracked as the mouse presses it: notified only when the button
// goes up after it went down on the item.
ASBool TrackProc(ADMItemRef item, ADMTrackerRef tracker) {
    // The point is relative to the item and not to the dialog: the centre of item 107 reads 15,16
    // wherever the item lies.
    ADMPoint point{};
    Trackers()->GetPoint(tracker, &point);
    ADMAction action = Trackers()->GetAction(tracker);
    Events().push_back("track " + std::to_string(action) + " at " + std::to_string(point.h) + "," +
                       std::to_string(point.v) + " keys " + std::to_string(Trackers()->GetModifiers(tracker)));
    // Returning 1 asks for the notification. Going down returns 0, so NotifyProc logs its entry
    // only after the release.
    return action == kADMButtonUpAction ? 1 : 0;
}

void NotifyProc(ADMItemRef item, ADMNotifierRef) { Events().push_back("notified " + std::to_string(Items()->GetID(item))); }

ASInt32 g_mask = -1;  // the mask the next dialog gives item 107; -1 none

// Runs while the dialog is being opened. It receives only the dialog, so the mask comes in through
// g_mask, which must be set before RunOptions is called. A negative value leaves the item's own
// mask untouched.
ADMErr TrackedInit(ADMDialogRef dialog) {
    ADMItemRef item = Dialogs()->GetItem(dialog, 107);
    Items()->SetTrackProc(item, &TrackProc);
    Items()->SetNotifyProc(item, &NotifyProc);
    if (g_mask >= 0) Items()->SetMask(item, static_cast<ASUns32>(g_mask));
    return kADMNoErr;
}

TEST_F(UI_ScriptDialogTest, APressGoesThroughTheItemsTrackingAsTheMouseWould) {
    // A mask is one bit shifted by the action's number: button down is action 2, as the log
    // entries show, and 1 << 2 is 4.
    EXPECT_EQ(4u, ADMActionMask(kADMButtonDownAction));
    // The four masks together set the bits 2, 11, 18 and 27: 4 + 2048 + 262144 + 134217728 =
    // 134481924.
    EXPECT_EQ(134481924u, ADMActionMask(kADMButtonDownAction) | ADMActionMask(kADMEnterAction) |
                              ADMActionMask(kADMButtonUpAction) | ADMActionMask(kADMLeaveAction));
    // The mask for item 107 and the full log expected for one press, in order.
    struct Case {
        ASInt32 mask;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // No mask: down and up at the centre of the 30 x 32 item, then the notification.
        {-1, {"track 2 at 15,16 keys 1", "track -2 at 15,16 keys 1", "notified 107"}},
        // Only the release is tracked.
        {static_cast<ASInt32>(ADMActionMask(kADMButtonUpAction)), {"track -2 at 15,16 keys 1", "notified 107"}},
        // The release is not tracked: the default tracking notifies.
        {static_cast<ASInt32>(ADMActionMask(kADMButtonDownAction)), {"track 2 at 15,16 keys 1", "notified 107"}},
    };
    // Shift is held during all cases and must reach the track procedure, where it is logged as
    // "keys 1".
    UI_App::SetModifiers(AV_SHIFT);
    for (const Case& c : cases) {
        Events().clear();
        g_mask = c.mask;
        UI_Script::Push("dialog", "100 press 107");
        // NotifyProc only logs, so pressing 107 does not end the dialog. This step does, with the
        // result 105 and without a default step.
        UI_Script::Push("dialog", "100 press Stop");
        EXPECT_EQ(105, RunOptions(&TrackedInit));
        EXPECT_EQ(c.events, Events()) << "mask " << c.mask;
    }
    // The modifiers and the mask are global; later dialogs would otherwise start with Shift held
    // or with the mask of the last case.
    UI_App::SetModifiers(0);
    g_mask = -1;
}

TEST_F(UI_ScriptDialogTest, TheFileChoosersAnswerAbsolutePathsFromTheScript) {
    const ADMBasicSuite7* basic = Basic();
    // The choosers are called through pointers of the suite, so a missing one has to stop the test
    // here.
    ASSERT_NE(nullptr, basic->ChooseFileToOpen);
    // A relative answer without a start folder is resolved against the working directory, and ".."
    // is folded: "rel/../in.pdf" becomes cwd + "/in.pdf".
    std::string cwd = std::filesystem::current_path().string();
    UI_TestFolder folder;
    struct Case {
        const char* answer;  // null: none queued
        bool save;
        const char* folder;
        std::string path;   // the chosen path; empty: nothing chosen
        const char* detail;
    };
    // With a start folder the relative answer is joined to that folder: "out.pdf" in "/base" gives
    // "/base/out.pdf". Opening a file that does not exist still returns its path and only notes
    // the fact in the transcript. An answer "cancel" and no answer both choose nothing, but their
    // details differ.
    const Case cases[] = {
        {"/abs/in.pdf", false, nullptr, "/abs/in.pdf", "answer /abs/in.pdf (no such file)"},
        {"rel/../in.pdf", false, nullptr, cwd + "/in.pdf", nullptr},
        {"out.pdf", true, "/base", "/base/out.pdf", "answer /base/out.pdf"},
        {"cancel", true, nullptr, "", "cancelled"},
        {nullptr, false, nullptr, "", "cancelled (default)"},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty transcript, so that exactly one "file" line can be
        // expected below.
        UI_Transcript::Clear();
        if (c.answer) UI_Script::Push("file", c.answer);
        // The filling shows that the chooser writes the buffer in the cancelled cases too: it must
        // come back as an empty string.
        char path[300] = "junk";
        ASBool chosen = (c.save ? basic->ChooseFileToSave : basic->ChooseFileToOpen)(
            "Pick", "PDF Files (*.pdf)", c.folder, "*.pdf", path, sizeof path);
        EXPECT_EQ(!c.path.empty(), chosen != 0) << (c.answer ? c.answer : "none");
        EXPECT_EQ(c.path, std::string(path));
        ASSERT_EQ(1u, UI_Transcript::Count("file"));
        const UI_Transcript::Line line = UI_Transcript::GetLines().back();
        EXPECT_EQ(std::string(c.save ? "save" : "open") + " \"Pick\" PDF Files (*.pdf) *.pdf", line.text);
        if (c.detail) {
            EXPECT_EQ(c.detail, line.detail);
        }
    }
    std::vector<std::string> issues = UI_Script::TakeIssues();
    // Only the row without an answer counts. The row that says "cancel" was a decision of the
    // script.
    ASSERT_EQ(1u, issues.size());
    EXPECT_EQ("the file chooser open \"Pick\" PDF Files (*.pdf) *.pdf took its default: cancelled", issues[0]);
    // A path longer than the caller's buffer is not cut: nothing is chosen.
    UI_Script::Push("file", "/" + std::string(40, 'a') + ".pdf");
    char small[32] = "junk";
    EXPECT_FALSE(basic->ChooseFileToOpen("Pick", "", nullptr, "", small, sizeof small));
    EXPECT_STREQ("", small);
    // The script did give an answer here, so a path that does not fit has to be reported and not
    // just dropped.
    EXPECT_EQ(1u, UI_Script::TakeIssues().size());
}

TEST_F(UI_ScriptDialogTest, TheColourPickerAnswersSixteenBitChannels) {
    const ADMBasicSuite7* basic = Basic();
    // The out colour starts as a copy of the start colour, so each channel checked below must
    // really have been changed by the picker.
    ADMRGBColor start{0xFFFF, 0xFFFF, 0}, out = start;
    UI_Script::Push("color", "0,128,255");
    EXPECT_TRUE(basic->ChooseColor(nullptr, &start, &out));
    EXPECT_EQ(0, out.red);
    // An 8-bit channel is multiplied by 257, which maps the full range onto the full range: 255 *
    // 257 = 65535 and 128 * 257 = 32896.
    EXPECT_EQ(128 * 257, out.green);
    EXPECT_EQ(0xFFFF, out.blue);
    // The transcript holds the colour the picker was opened with, not the chosen one.
    EXPECT_EQ("65535,65535,0 of 65535", UI_Transcript::GetTexts("color").back());
    ADMRGBColor kept = out;
    UI_Script::Push("color", "cancel");
    EXPECT_FALSE(basic->ChooseColor(nullptr, &start, &out));
    EXPECT_EQ(kept.green, out.green) << "a cancelled picker leaves the answer";
    EXPECT_TRUE(UI_Script::TakeIssues().empty());
    // The return value is the same as for "cancel" above; only the issue tells a missing answer
    // from a deliberate one.
    EXPECT_FALSE(basic->ChooseColor(nullptr, &start, &out));
    EXPECT_EQ(1u, UI_Script::TakeIssues().size()) << "no answer: the default";
}

TEST_F(UI_ScriptDialogTest, ItemsHaveWindowsAndTheFocusAndResizingDialogsASizeGrip) {
    // Create leaves the dialog open and returns at once, unlike Modal, so the test has to destroy
    // it itself.
    ADMDialogRef dialog =
        Dialogs()->Create(m_plugin, "VORN:Options", 100, kADMResizingFloatingDialogStyle, nullptr, nullptr, 0);
    ASSERT_NE(0u, dialog);
    // The resource has no such item. It exists because of the resizing style and lies in the
    // bottom right corner of the dialog's local rectangle.
    ADMItemRef grip = Dialogs()->GetItem(dialog, kADMSizeGripItemID);
    ASSERT_NE(0u, grip);
    ADMRect local{}, bounds{};
    Dialogs()->GetLocalRect(dialog, &local);
    Items()->GetBoundsRect(grip, &bounds);
    EXPECT_EQ(local.right, bounds.right);
    EXPECT_EQ(local.bottom, bounds.bottom);
    ADMItemRef go = Dialogs()->GetItem(dialog, 104), stop = Dialogs()->GetItem(dialog, 105);
    // The item's window is a child of the dialog's window. A second request must return the same
    // handle, since hooks and plug-ins compare handles.
    HWND window = Items()->GetWindowRef(go);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(Dialogs()->GetWindowRef(dialog), GetParent(window));
    EXPECT_EQ(window, Items()->GetWindowRef(go)) << "one window per item";
    EXPECT_NE(window, Items()->GetWindowRef(stop));
    // Activating Stop must take the focus from Go without an explicit call to deactivate it.
    Items()->Activate(go, 1);
    Items()->Activate(stop, 1);
    EXPECT_FALSE(Items()->IsActive(go)) << "the focus moves";
    EXPECT_TRUE(Items()->IsActive(stop));
    Dialogs()->Destroy(dialog);
    // The item's window goes with the dialog, so a handle kept from before no longer names a
    // window.
    EXPECT_FALSE(IsWindow(window));
    // Other styles have no size grip.
    ADMDialogRef plain = Dialogs()->Create(m_plugin, "VORN:Options", 100, kADMFloatingDialogStyle, nullptr, nullptr, 0);
    EXPECT_EQ(0u, Dialogs()->GetItem(plain, kADMSizeGripItemID));
    Dialogs()->Destroy(plain);
}

// Hook procedures have no data parameter, so they count in globals. SwallowingMouse adds 1 and
// PassingMouse adds 10, which lets one number tell which of them ran: 11 is one call of each.
int g_mouse = 0;
int g_keys = 0;
HHOOK g_first = 0;

// A result other than 0 stops the click, and the next hook is not called. The expectations run
// inside the hook, so a message other than the left button going down fails the running test.
LRESULT SwallowingMouse(int code, WPARAM message, LPARAM data) {
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data);
    ++g_mouse;
    EXPECT_EQ(WM_LBUTTONDOWN, message);
    EXPECT_NE(0u, mouse->hwnd);
    return code == HC_ACTION ? 1 : 0;
}

LRESULT PassingMouse(int code, WPARAM message, LPARAM data) {
    g_mouse += 10;
    // Windows ignores the handle given to CallNextHookEx, so 0 is enough to pass the event on.
    return CallNextHookEx(0, code, message, data);
}

LRESULT CountingKeys(int code, WPARAM key, LPARAM flags) {
    ++g_keys;
    return CallNextHookEx(g_first, code, key, flags);
}

// Accepts the click and does nothing else. As it drags out no rectangle, it also serves as the
// tool that leaves a drag untaken.
ASBool ToolClick(AVTool, AVPageView, AVDevCoord, AVDevCoord, AVFlagBits16, ASInt16) { return 1; }

// Opens a document with one page, so that clicks have a page view to land in. m_folder is a member
// so that the file's folder lasts as long as the test.
class UI_ScriptDocTest : public UI_ScriptTest {
protected:
    void SetUp() override {
        UI_ScriptTest::SetUp();
        std::string path = m_folder.File("doc.pdf");
        UI_MakePDF(path, {UI_TestPage{}});
        std::string error;
        m_doc = UI_Docs::Open(path, error);
        ASSERT_NE(0u, m_doc) << error;
    }
    UI_TestFolder m_folder;
    AVDoc m_doc = 0;
};

TEST_F(UI_ScriptDocTest, HooksOfTheThreadSeeTheInputTheHostDelivers) {
    // Only hooks for the calling thread are accepted. In Windows the thread number 0 asks for a
    // hook on all threads, and that is refused too.
    EXPECT_EQ(0u, SetWindowsHookExA(WH_MOUSE, &SwallowingMouse, 0, GetCurrentThreadId() + 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError()) << "another thread's";
    EXPECT_EQ(0u, SetWindowsHookExA(WH_MOUSE, &SwallowingMouse, 0, 0));
    EXPECT_EQ(0u, SetWindowsHookExA(4, &SwallowingMouse, 0, GetCurrentThreadId()));
    EXPECT_EQ(ERROR_INVALID_HOOK_FILTER, GetLastError());
    // A missing procedure has its own error code, separate from that for a hook type that is not
    // accepted.
    EXPECT_EQ(0u, SetWindowsHookExA(WH_MOUSE, nullptr, 0, GetCurrentThreadId()));
    EXPECT_EQ(ERROR_INVALID_FILTER_PROC, GetLastError());
    AVToolRec record{};
    // The record carries its own size, which has to be set before it is registered.
    record.size = sizeof record;
    record.doClick = UI_Callback(&ToolClick);
    AVTool tool = AV(AVAppRegisterTool, &record);
    AV(AVAppSetActiveTool, tool, 1);
    g_mouse = 0;
    g_first = SetWindowsHookExA(WH_MOUSE, &SwallowingMouse, 0, GetCurrentThreadId());
    HHOOK second = SetWindowsHookExA(WH_MOUSE, &PassingMouse, 0, GetCurrentThreadId());
    ASSERT_NE(0u, g_first);
    ASSERT_NE(0u, second);
    // The four refused calls above must not have left a hook behind.
    EXPECT_EQ(2u, UI_CountHooks());
    // The newest hook first; it passes the click on to the older one, which swallows it.
    EXPECT_FALSE(UI_Tools::Click(5, 6, 0, 1));
    // PassingMouse added 10 and SwallowingMouse 1. Had the older hook run first, it would have
    // swallowed the click and the count would be 1.
    EXPECT_EQ(11, g_mouse);
    EXPECT_EQ("swallowed by a hook", UI_Transcript::GetLines().back().detail);
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    // A handle is good for one removal; the second one fails and leaves the other hook in place.
    EXPECT_FALSE(UnhookWindowsHookEx(g_first));
    EXPECT_EQ(ERROR_INVALID_HOOK_HANDLE, GetLastError());
    EXPECT_TRUE(UI_Tools::Click(5, 6, 0, 1)) << "past the oldest hook the click goes on";
    // Only PassingMouse is left and adds 10 to the 11 from before. No hook follows it, so
    // CallNextHookEx returns 0 and the click goes on to the tool.
    EXPECT_EQ(21, g_mouse);
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    g_keys = 0;
    // CountingKeys passes g_first on, so the new handle has to be stored there before a key is
    // pressed.
    g_first = SetWindowsHookExA(WH_KEYBOARD, &CountingKeys, 0, GetCurrentThreadId());
    UI_Tools::KeyDown('a', 0);
    EXPECT_EQ(1, g_keys);
    EXPECT_EQ(0, CallNextHookEx(g_first, HC_ACTION, 'a', 0)) << "past the oldest hook";
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_EQ(0u, UI_CountHooks());
}

// The screen point of the last mouse event, as the hook received it.
POINT g_hookPoint{0, 0};
LRESULT PointRecordingMouse(int code, WPARAM message, LPARAM data) {
    g_hookPoint = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->pt;
    return CallNextHookEx(0, code, message, data);
}

// A click at the ends of the device coordinates reaches the hooks at a
// screen point held at the ends of the range, never wrapped round to the
// other side.
TEST_F(UI_ScriptDocTest, AClickFarOutsideTheViewReachesTheHooksWithoutWrappingRound) {
    AVToolRec record{};
    record.size = sizeof record;
    record.doClick = UI_Callback(&ToolClick);
    AVTool tool = AV(AVAppRegisterTool, &record);
    AV(AVAppSetActiveTool, tool, 1);
    HHOOK hook = SetWindowsHookExA(WH_MOUSE, &PointRecordingMouse, 0, GetCurrentThreadId());
    ASSERT_NE(0u, hook);
    // At these values adding any positive offset of the view to the maximum, or a negative one to
    // the minimum, would overflow an int.
    const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int x, y;
    };
    for (const Case& c : {Case{kMax, kMin}, Case{kMin, kMax}, Case{kMax, kMax}}) {
        UI_Tools::Click(c.x, c.y, 0, 1);
        // The exact point depends on where the view lies on the screen, so only the side is
        // checked. The limit of 1000000000 is far below the int maximum of 2147483647, but a
        // wrapped value would have the opposite sign and fail both this check and its mirror
        // below.
        EXPECT_EQ(c.x > 0, g_hookPoint.x > 1000000000) << c.x;
        EXPECT_EQ(c.y > 0, g_hookPoint.y > 1000000000) << c.y;
        EXPECT_EQ(c.x < 0, g_hookPoint.x < -1000000000) << c.x;
        EXPECT_EQ(c.y < 0, g_hookPoint.y < -1000000000) << c.y;
    }
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

int g_pressedControl = 0;
LRESULT RecordingMouse(int code, WPARAM message, LPARAM data) {
    // Turns the target window back into its item number, which shows that the press was aimed at
    // the item and not at the dialog.
    g_pressedControl = GetDlgCtrlID(reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)->hwnd);
    return CallNextHookEx(0, code, message, data);
}

LRESULT CountingKeysAndRelease(int code, WPARAM key, LPARAM flags) {
    // In the flags of a keyboard hook, bit 31 is set when the key is being released. A press adds
    // 1 and a release 100, so 101 means one of each.
    g_keys += (static_cast<std::uint64_t>(flags) & 0x80000000u) ? 100 : 1;
    return CallNextHookEx(0, code, key, flags);
}

TEST_F(UI_ScriptDialogTest, PressesOfItemsGoThroughTheMouseHooksAndKeysAreLetGo) {
    // A press reaches the hooks with the item's own window as its target.
    HHOOK hook = SetWindowsHookExA(WH_MOUSE, &RecordingMouse, 0, GetCurrentThreadId());
    UI_Script::Push("dialog", "100 press 104");
    EXPECT_EQ(104, RunOptions(nullptr));
    EXPECT_EQ(104, g_pressedControl);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A hook that swallows every click leaves the items unpressed: the host ends the dialog.
    hook = SetWindowsHookExA(WH_MOUSE, &SwallowingMouse, 0, GetCurrentThreadId());
    UI_Script::Push("dialog", "100 press 104");
    // The scripted press is swallowed, and the host's own attempts to end the dialog by a press
    // fare no better. The result is therefore 105, although the script asked for 104.
    EXPECT_EQ(105, RunOptions(nullptr));
    bool swallowed = false;
    // The line is searched for in the whole transcript, since the host's later attempts add lines
    // after it.
    for (const auto& line : UI_Transcript::GetLines())
        swallowed |= line.text == "100 press 104" && line.detail == "swallowed by a hook";
    EXPECT_TRUE(swallowed);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // Throws away what the host reported about ending the dialog; it is not the subject of the
    // checks that follow.
    UI_Script::TakeIssues();
    // Keys go down and up through the keyboard hooks.
    g_keys = 0;
    hook = SetWindowsHookExA(WH_KEYBOARD, &CountingKeysAndRelease, 0, GetCurrentThreadId());
    UI_Tools::KeyDown(VK_CONTROL, 0);
    EXPECT_TRUE(UI_Tools::KeyUp(VK_CONTROL));
    EXPECT_EQ(101, g_keys);
    // Hook calls the host refuses (a test's choice) fail with access denied.
    UI_SetHookCallsFail(true, true);
    EXPECT_EQ(0u, SetWindowsHookExA(WH_MOUSE, &RecordingMouse, 0, GetCurrentThreadId()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // A refused removal leaves the hook installed, so the same handle can still be removed once
    // the calls are let through again.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    UI_SetHookCallsFail(false, false);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

AVDevRect g_dragged{};
AVFlagBits16 g_keysSeen = 0;
// Reads the modifiers while the click is being handled, because they are let go as soon as it
// ends. The drag starts at the clicked point, and the host supplies its end.
ASBool DraggingClick(AVTool, AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16, ASInt16) {
    g_keysSeen = AV(AVSysGetModifiers);
    AV(AVPageViewDragOutNewRect, view, x, y, &g_dragged);
    return 1;
}

TEST_F(UI_ScriptDocTest, ClicksAndDragsEndWhereTheUserLetsGo) {
    AVToolRec record{};
    record.size = sizeof record;
    record.doClick = UI_Callback(&DraggingClick);
    AV(AVAppSetActiveTool, AV(AVAppRegisterTool, &record), 1);
    // The action to run, then the rectangle, keys and number of issues expected from it.
    struct Case {
        const char* what;
        std::function<void()> run;
        AVDevRect rect;
        AVFlagBits16 keys;
        size_t issues;
    };
    // The rectangle is ordered on each axis, whichever way the drag went: from (30, 40) to (5, 60)
    // gives left 5, top 40, right 30, bottom 60. A plain click gives an empty rectangle at its
    // point.
    const Case cases[] = {
        {"a click lets go where it pressed", [] { UI_Tools::Click(10, 20, AV_SHIFT, 1); }, {10, 20, 10, 20}, AV_SHIFT, 0},
        {"a drag", [] { UI_Tools::Drag(30, 40, 5, 60, AV_CONTROL | AV_OPTION); }, {5, 40, 30, 60}, AV_CONTROL | AV_OPTION, 0},
        {"a click with a drag answer",
         [] {
             // Has to be queued before the click, since the tool asks for the end point while the
             // click is running. The answer is the end point itself, not a distance: from (10, 20)
             // the drag ends at (50, 50).
             UI_Script::Push("drag", "50,50");
             UI_Tools::Click(10, 20, 0, 1);
         },
         {10, 20, 50, 50}, 0, 0},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(c.rect.left, g_dragged.left) << c.what;
        EXPECT_EQ(c.rect.top, g_dragged.top) << c.what;
        EXPECT_EQ(c.rect.right, g_dragged.right) << c.what;
        EXPECT_EQ(c.rect.bottom, g_dragged.bottom) << c.what;
        EXPECT_EQ(c.keys, g_keysSeen) << c.what;
        EXPECT_EQ(c.issues, UI_Script::TakeIssues().size()) << c.what;
        // Keys held for one click must not leak into the next case, whose expected keys may be 0.
        EXPECT_EQ(0, AV(AVSysGetModifiers)) << "the keys are let go after " << c.what;
    }
    // Outside a click nothing says where the drag ends: the default.
    AV(AVPageViewDragOutNewRect, UI_Docs::GetPageView(m_doc), 1, 2, &g_dragged);
    // The call did not come from a click or drag of the script, so the default that was taken is
    // reported.
    EXPECT_EQ(1u, UI_Script::TakeIssues().size());
    // A tool that drags out nothing leaves a drag untaken.
    record.doClick = UI_Callback(&ToolClick);
    // Registering the changed record gives a new tool, and that one has to be made active; the
    // tool from before would still drag.
    AV(AVAppSetActiveTool, AV(AVAppRegisterTool, &record), 1);
    UI_Tools::Drag(1, 1, 9, 9, 0);
    std::vector<std::string> issues = UI_Script::TakeIssues();
    ASSERT_EQ(1u, issues.size());
    EXPECT_EQ("the drag (1, 1)-(9, 9) was not taken: the tool dragged out no rectangle", issues[0]);
    UI_Tools::MoveMouse(7, 8);
    EXPECT_EQ("(7, 8)", UI_Transcript::GetTexts("move").back());
}

std::vector<std::string> g_chosen;
// The data is a small number carried in the pointer and is never dereferenced. Together with the
// modifiers it tells which item was run.
void ChosenItem(void* data) {
    g_chosen.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(data)) + " keys " +
                       std::to_string(AV(AVSysGetModifiers)));
}
// Two of the three items share a name and differ only in their data: 1 and 2 are "Same", 3 is
// "Other".
void AddThree(ASAtom, AVMenu menu, void*, void*) {
    const char* names[] = {"Same", "Same", "Other"};
    for (std::uintptr_t i = 0; i < 3; ++i) {
        AVMenuItem item = AV(AVMenuItemNew, "Item", names[i], 0, 0, 0, 0, 0, 0);
        AV(AVMenuItemSetExecuteProc, item, UI_Callback(&ChosenItem), reinterpret_cast<void*>(i + 1));
        AV(AVMenuAddMenuItem, menu, item, APPEND_MENUITEM);
        AV(AVMenuItemRelease, item);
    }
}

TEST_F(UI_ScriptDocTest, TheNthOfSeveralContextMenuItemsOfOneName) {
    AV(AVAppRegisterForContextMenuAddition, HOST_Core::ASAtomFromString("Page"), UI_Callback(&AddThree), nullptr);
    g_chosen.clear();
    // A bare name means the first item of that name, the same as "#1", while "#2" picks the
    // second. The log therefore reads 1, 2, 1 and then 3 for "Other".
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "Same"));
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "Same#2"));
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "Same#1"));
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "Other"));
    EXPECT_EQ((std::vector<std::string>{"1 keys 0", "2 keys 0", "1 keys 0", "3 keys 0"}), g_chosen);
    std::vector<std::string> available;
    EXPECT_EQ(UI_Menus::Result::NotFound, UI_Menus::ChooseContextMenuItem("Page", "Same#3", &available));
    // When nothing matches, the caller can get the list of what the menu offered. Items of one
    // name are folded into one entry that gives the range of numbers.
    EXPECT_EQ((std::vector<std::string>{"Same (2 items: #1 to #2)", "Other"}), available);
    // The numbers start at 1, so "#0" finds nothing even though "Other" exists.
    EXPECT_EQ(UI_Menus::Result::NotFound, UI_Menus::ChooseContextMenuItem("Page", "Other#0", &available));
}

}  // namespace

}  // namespace UI_ScriptTest_cases
