/*
 * Drives dialogs through the ADM suites as a plug-in would and checks what the user interface's
 * model makes of them. A test queues "dialog" answers in the script, runs or creates a dialog from
 * a small text resource, and then compares the recorded notifications, the transcript and the
 * state that UI_ADM reports. The notify, draw and init procedures are plain functions without a
 * context, so they leave their traces in one static record, which the fixture clears before each
 * test. The fixture also registers the resource module and ties it to the extension whose plug-in
 * reference the suites receive.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UI/UI_ADM.h"
#include "UI/UI_Script.h"
#include "UI/UI_WinUser.h"
#include "UI_TestSupport.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_System.h"

namespace {

// The tests rely on these item numbers: 104 is the default item, 105 the cancel item and 106 a
// disabled one. Item 101 starts as a popup, but one test turns it into read-only text.
const char kResources[] =
    "STRING 7 \"Seven\"\n"
    "ICON 9 16 16\n"
    "DIALOG 100 0 0 200 100 caption\n"
    "  TITLE \"Options\"\n"
    "  ITEM 101 popup 5 5 100 14\n"
    "  ITEM 102 button 5 25 100 12 \"Keep\" checkbox\n"
    "  ITEM 103 edit 5 40 100 12\n"
    "  ITEM 104 button 5 60 40 14 \"&Go\" default\n"
    "  ITEM 105 button 50 60 40 14 \"Stop\" cancel\n"
    "  ITEM 106 button 95 60 40 14 \"Off\" disabled\n"
    "END\n";

constexpr ASExtension kExtension = 5;

struct Recorded {
    std::vector<std::string> events;
    ADMDialogRef dialog = 0;
};

// The record is made at the first call and outlives a test, which is why SetUp assigns a fresh
// one.
Recorded& Rec() {
    static Recorded r;
    return r;
}

// These helpers acquire their suite at each call and do not release it, so a test that counts
// acquisitions has to use a suite they leave alone, such as "ADM Basic Suite".
const ADMDialogSuite7* Dialogs() { return UI_AcquireSuite<ADMDialogSuite7>("ADM Dialog Suite", 7); }
const ADMItemSuite6* Items() { return UI_AcquireSuite<ADMItemSuite6>("ADM Item Suite", 6); }
const ADMNotifierSuite2* Notifiers() { return UI_AcquireSuite<ADMNotifierSuite2>("ADM Notifier Suite", 2); }

// Writes down the notifier's type and the item's number, then hands over to the default handling.
// That last call matters: it is what lets the default or cancel item end a dialog, as the test
// with a procedure that leaves it out shows.
void NotifyProc(ADMDialogRef dialog, ADMNotifierRef notifier) {
    ADMItemRef item = Notifiers()->GetItem(notifier);
    char type[64];
    Notifiers()->GetNotifierType(notifier, type, sizeof type);
    // A notifier without an item is recorded with 0, so a change of bounds reads "ADM Bounds
    // Changed Notifier 0".
    Rec().events.push_back(std::string(type) + " " + std::to_string(item ? Items()->GetID(item) : 0));
    Dialogs()->DefaultNotify(dialog, notifier);
}

// Leaves two entries in the item's drawing, one for the colour and one for the line; the drawing
// test counts on that pair and its order.
void DrawProc(ADMItemRef item, ADMDrawerRef drawer) {
    const ADMDrawerSuite4* draw = UI_AcquireSuite<ADMDrawerSuite4>("ADM Drawer Suite", 4);
    ADMRGBColor red{0xFFFF, 0, 0};
    draw->SetRGBColor(drawer, &red);
    ADMPoint a{0, 0}, b{3, 4};
    draw->DrawLine(drawer, &a, &b);
    Rec().events.push_back("drawn " + std::to_string(Items()->GetID(item)));
}

// Installs the recording notify procedure and fills the popup, which the resource leaves without
// entries. The text "second" is what the scripted step "select 101=second" looks for.
ADMErr InitProc(ADMDialogRef dialog) {
    Rec().dialog = dialog;
    Dialogs()->SetNotifyProc(dialog, &NotifyProc);
    const ADMListSuite3* lists = UI_AcquireSuite<ADMListSuite3>("ADM List Suite", 3);
    const ADMEntrySuite5* entries = UI_AcquireSuite<ADMEntrySuite5>("ADM Entry Suite", 5);
    ADMListRef list = Items()->GetList(Dialogs()->GetItem(dialog, 101));
    entries->SetText(lists->InsertEntry(list, 0), "first");
    entries->SetText(lists->InsertEntry(list, 1), "second");
    Rec().events.push_back("init");
    return kADMNoErr;
}

class UI_ADMTest : public UI_Fixture {
protected:
    void SetUp() override {
        UI_Fixture::SetUp();
        Rec() = Recorded();
        std::string error;
        // The module has to exist before it is tied to the extension, and the plug-in reference is
        // fetched last, so that resource look-ups through it find kResources.
        m_module = WIN32_RegisterModule(L"/tmp/uiadm/Test.api", kResources, &error);
        ASSERT_NE(0u, m_module) << error;
        UI_ADM::SetPluginModule(kExtension, m_module);
        const HOST_Table& t = UI_ADM::GetSweetPeaTable();
        m_plugin = t.GetAs<HOST_PROC_AVSweetPeaGetPluginRef>(HOST_SEL_AVSweetPeaGetPluginRef)(kExtension);
    }
    void TearDown() override {
        WIN32_UnregisterModule(m_module);
        UI_Fixture::TearDown();
    }
    HMODULE m_module = 0;
    SPPluginRef m_plugin = 0;
};

// Covers what a plug-in meets before it opens a dialog: acquiring by exact name and version,
// string resources, units, the optional window host suite and the resource access.
TEST_F(UI_ADMTest, TheSuitesAreAcquiredByNameAndVersionAndCounted) {
    EXPECT_EQ(0, UI_ADM::CountAcquired("ADM Basic Suite"));
    const ADMBasicSuite7* basic = UI_AcquireSuite<ADMBasicSuite7>("ADM Basic Suite", 7);
    ASSERT_NE(nullptr, basic);
    EXPECT_EQ(1, UI_ADM::CountAcquired("ADM Basic Suite"));
    // The name is known but the version is not, so the result is null rather than a neighbouring
    // version.
    EXPECT_EQ(nullptr, UI_AcquireSuite<ADMBasicSuite7>("ADM Basic Suite", 8));
    char text[16];
    EXPECT_EQ(kADMNoErr, basic->GetIndexString(m_plugin, 7, 0, text, sizeof text));
    EXPECT_STREQ("Seven", text);
    // String 8 is not in the resources; besides the error, the buffer is emptied, so "Seven" from
    // the call before does not linger.
    EXPECT_EQ(kADMResourceNotFoundErr, basic->GetIndexString(m_plugin, 8, 0, text, sizeof text));
    EXPECT_STREQ("", text);
    basic->SetAppUnits(101, kADMInchUnits);
    EXPECT_EQ(kADMInchUnits, basic->GetAppUnits(101));
    // While the window host is switched off, its suite cannot be acquired; it is switched on again
    // before the suite is used below.
    UI_ADM::SetWinHostAvailable(false);
    EXPECT_EQ(nullptr, UI_AcquireSuite<ADMWinHostSuite4>("ADM Win Host Suite", 4));
    UI_ADM::SetWinHostAvailable(true);
    const ADMWinHostSuite4* host = UI_AcquireSuite<ADMWinHostSuite4>("ADM Win Host Suite", 4);
    ASSERT_NE(nullptr, host);
    host->SetModalParent(UI_App::GetMainWindow());
    EXPECT_EQ(UI_App::GetMainWindow(), UI_ADM::GetModalParent());
    // The resource access: the plug-in's module until it is set.
    const HOST_Table& t = UI_ADM::GetSweetPeaTable();
    SPAccessRef access = 0;
    t.GetAs<HOST_PROC_AVSweetPeaGetResourceAccess>(HOST_SEL_AVSweetPeaGetResourceAccess)(m_plugin, &access);
    EXPECT_EQ(m_module, access);
    EXPECT_TRUE(t.GetAs<HOST_PROC_AVSweetPeaIsADMAvailable>(HOST_SEL_AVSweetPeaIsADMAvailable)());
}

TEST_F(UI_ADMTest, AModalDialogRunsItsInitThenTheScriptedStepsUntilItEnds) {
    // A step may address the dialog by its name or by its resource number; this one uses
    // "Options", the others 100.
    UI_Script::Push("dialog", "Options select 101=second");
    UI_Script::Push("dialog", "100 check Keep");
    UI_Script::Push("dialog", "100 set 103=typed");
    // Item 106 is disabled, so this press produces no notification, only a remark in the
    // transcript, and the run goes on to the next step.
    UI_Script::Push("dialog", "100 press Off");
    UI_Script::Push("dialog", "100 press Go");
    ASInt32 result = Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, &InitProc, nullptr, 0);
    // The result of a modal run is the number of the item that ended it, here the default item
    // "&Go", which the script names without the ampersand.
    EXPECT_EQ(104, result);
    EXPECT_EQ((std::vector<std::string>{"init", "ADM User Changed Notifier 101", "ADM User Changed Notifier 102",
                                        "ADM User Changed Notifier 103", "ADM User Changed Notifier 104"}),
              Rec().events);
    EXPECT_EQ(0u, UI_ADM::CountDialogs()) << "the dialog is gone when the run ends";
    std::vector<UI_Transcript::Line> lines = UI_Transcript::GetLines();
    bool disabled = false;
    for (const auto& l : lines) disabled = disabled || l.detail == "the item is disabled or hidden";
    EXPECT_TRUE(disabled);
}

TEST_F(UI_ADMTest, WithoutStepsTheDefaultItemThenCancelThenTheCloseBoxAreTried) {
    // A notify procedure that ignores everything: the host ends the dialog at last.
    auto ignore = [](ADMDialogRef dialog) -> ADMErr {
        // This procedure replaces the default handling and does not call it, so no press can end
        // the dialog.
        Dialogs()->SetNotifyProc(dialog, [](ADMDialogRef, ADMNotifierRef) { Rec().events.push_back("ignored"); });
        return kADMNoErr;
    };
    EXPECT_EQ(105, Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, ignore, nullptr, 0));
    // One event for each attempt: the default item, the cancel item and the close box. After the
    // third the host ends the run itself and returns 105, the cancel item's number.
    EXPECT_EQ(3u, Rec().events.size());
    std::vector<std::string> texts = UI_Transcript::GetTexts("dialog");
    bool byHost = false;
    for (const auto& l : UI_Transcript::GetLines()) byHost = byHost || l.detail == "ended by the host";
    EXPECT_TRUE(byHost);
    // With the default handling the default item ends it.
    EXPECT_EQ(104, Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, nullptr, nullptr, 0));
    // A failing initialisation and a missing resource end the run at once.
    auto fail = [](ADMDialogRef) -> ADMErr { return kADMBadParameterErr; };
    // Here -1 stands for a run that never started, which keeps it apart from the number of an
    // item.
    EXPECT_EQ(-1, Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, fail, nullptr, 0));
    EXPECT_EQ(-1, Dialogs()->Modal(m_plugin, "Nothing", 999, kADMModalDialogStyle, nullptr, nullptr, 0));
    EXPECT_EQ(0u, UI_ADM::CountDialogs());
}

// Create returns at once, unlike Modal, so queued steps wait until the event entry is called with
// the dialog's window.
TEST_F(UI_ADMTest, AModelessDialogTakesItsStepsWhenItsEventsAreProcessed) {
    ADMDialogRef dialog = Dialogs()->Create(m_plugin, "Options", 100, kADMFloatingDialogStyle, &InitProc, nullptr, 0);
    ASSERT_NE(0u, dialog);
    HWND window = Dialogs()->GetWindowRef(dialog);
    EXPECT_TRUE(IsWindowVisible(window));
    const HOST_Table& t = UI_ADM::GetSweetPeaTable();
    auto process = t.GetAs<HOST_PROC_AVSweetPeaProcessADMEvent>(HOST_SEL_AVSweetPeaProcessADMEvent);
    UI_Script::Push("dialog", "100 set 103=later");
    // Queuing alone changes nothing: the text is still empty until the next call of process.
    EXPECT_EQ("", UI_ADM::GetItemText(UI_ADM::FindItem(dialog, 103)));
    EXPECT_TRUE(process(window));
    EXPECT_EQ("later", UI_ADM::GetItemText(UI_ADM::FindItem(dialog, 103)));
    EXPECT_FALSE(process(UI_App::GetMainWindow())) << "not a dialog's window";
    // Ctrl-C presses the cancel item, once.
    UI_App::RequestCancel();
    // The first call consumes the request and the second finds none, so the cancel item is
    // notified once. The dialog still has to be destroyed by the test.
    process(window);
    process(window);
    EXPECT_EQ("ADM User Changed Notifier 105", Rec().events.back());
    EXPECT_EQ(1, std::count(Rec().events.begin(), Rec().events.end(), "ADM User Changed Notifier 105"));
    Dialogs()->Destroy(dialog);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(0u, UI_ADM::CountDialogs());
}

TEST_F(UI_ADMTest, DrawersRecordWhatIsDrawnByItem) {
    ADMDialogRef dialog = Dialogs()->Create(m_plugin, "Options", 100, kADMFloatingDialogStyle, nullptr, nullptr, 0);
    ADMRect bounds{10, 10, 30, 40};
    ADMItemRef item = Dialogs()->CreateItem(dialog, 200, kADMUserType, &bounds, nullptr, nullptr, 0);
    ASSERT_NE(0u, item);
    Items()->SetDrawProc(item, &DrawProc);
    Items()->Update(item);
    // The item has not been invalidated yet, so Update does not call the draw procedure.
    EXPECT_TRUE(UI_ADM::GetDrawing(item).empty()) << "only an invalid item is drawn";
    Items()->Invalidate(item);
    Items()->Update(item);
    EXPECT_EQ((std::vector<std::string>{"SetRGBColor 65535,0,0", "DrawLine 0,0-3,4"}), UI_ADM::GetDrawing(item));
    // An item drawn again and again (a progress animation through a long
    // run) keeps only its latest drawing, not every one since it was made.
    for (std::size_t n = 0; n < UI_ADM::kDrawingKept; ++n) {
        // Each round adds two entries, so the loop produces twice as many as may be kept, on top
        // of the two already there.
        Items()->Invalidate(item);
        Items()->Update(item);
    }
    const std::vector<std::string> kept = UI_ADM::GetDrawing(item);
    EXPECT_LE(kept.size(), UI_ADM::kDrawingKept);
    // Old entries may be dropped in blocks, so the test accepts a range between half the limit and
    // the limit, and checks exactly only the newest pair.
    EXPECT_GE(kept.size(), UI_ADM::kDrawingKept / 2);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ("SetRGBColor 65535,0,0", kept[kept.size() - 2]);
    EXPECT_EQ("DrawLine 0,0-3,4", kept.back());
    ADMRect local{};
    Items()->GetLocalRect(item, &local);
    // The local rectangle starts at the item's own corner: 30 - 10 = 20 across and 40 - 10 = 30
    // down.
    EXPECT_EQ(20, local.right);
    EXPECT_EQ(30, local.bottom);
    const ADMIconSuite2* icons = UI_AcquireSuite<ADMIconSuite2>("ADM Icon Suite", 2);
    ADMIconRef icon = icons->GetFromResource(m_plugin, 9, 0);
    ASSERT_NE(0u, icon);
    EXPECT_EQ(16, icons->GetWidth(icon));
    // The resources hold icon 9 but no icon 10; a missing icon gives a zero reference.
    EXPECT_EQ(0u, icons->GetFromResource(m_plugin, 10, 0));
    icons->Destroy(icon);
    Dialogs()->Destroy(dialog);
}

// A resizable dialog sized by the script is notified of its new bounds (not
// below its minimum); text typed into an item goes through its tracking,
// and a read-only list takes none but is shown.
TEST_F(UI_ADMTest, SizeStepsNotifyBoundsChangesAndTypingGoesThroughTheTracking) {
    // Prepares two kinds of refusal: item 103 rejects typing in its tracking procedure, and item
    // 101 becomes a read-only text. Neither may lead to a notification.
    auto init = [](ADMDialogRef dialog) -> ADMErr {
        Rec().dialog = dialog;
        Dialogs()->SetNotifyProc(dialog, &NotifyProc);
        Dialogs()->SetMinWidth(dialog, 150);
        Dialogs()->SetMinHeight(dialog, 120);
        ADMItemRef edit = Dialogs()->GetItem(dialog, 103);
        // Swallows typing, takes everything else.
        Items()->SetTrackProc(edit, [](ADMItemRef, ADMTrackerRef tracker) -> ASBool {
            const ADMTrackerSuite1* t = UI_AcquireSuite<ADMTrackerSuite1>("ADM Tracker Suite", 1);
            // Returning 0 for typed text swallows it; 1 lets other actions take their normal
            // course.
            return t->GetAction(tracker) == kADMTextTypedAction ? 0 : 1;
        });
        Items()->SetItemType(Dialogs()->GetItem(dialog, 101), kADMTextEditMultiLineReadOnlyType);
        // Three lines with an empty one between; the transcript is expected to show just the two
        // that have text.
        Items()->SetText(Dialogs()->GetItem(dialog, 101), "first line\r\n\r\nsecond");
        return kADMNoErr;
    };
    // The three sizes lie within the limits, below the minimum and beyond the screen. Each still
    // brings one bounds notification, the two "set" steps bring none, and the press ends the run.
    for (const char* step : {"100 size 400,300", "100 size 10,10", "100 size 2147483647,2147483647",
                             "100 set 103=typed", "100 set 101=typed", "100 press Go"})
        UI_Script::Push("dialog", step);
    EXPECT_EQ(104, Dialogs()->Modal(m_plugin, "Options", 100, kADMResizingModalDialogStyle, init, nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"ADM Bounds Changed Notifier 0", "ADM Bounds Changed Notifier 0",
                                        "ADM Bounds Changed Notifier 0", "ADM User Changed Notifier 104"}),
              Rec().events)
        << "no change is notified for swallowed or refused text";
    std::vector<std::string> shown;
    for (const auto& l : UI_Transcript::GetLines())
        if (l.kind == "dialog") shown.push_back(l.text + " [" + l.detail + "]");
    auto has = [&](const std::string& line) { return std::find(shown.begin(), shown.end(), line) != shown.end(); };
    EXPECT_TRUE(has("100 size 10,10 []"));
    EXPECT_TRUE(has("100 set 103=typed [swallowed by the item's tracking]"));
    EXPECT_TRUE(has("100 set 101=typed [the item is read-only]"));
    // The read-only text is shown to the user, one line a line.
    EXPECT_TRUE(has("100 item 101: first line []"));
    EXPECT_TRUE(has("100 item 101: second []"));
    EXPECT_EQ(2, std::count_if(shown.begin(), shown.end(), [](const std::string& l) { return l.rfind("100 item", 0) == 0; }));
    bool sized = false, smallest = false, largest = false;
    // The largest size depends on the model's screen, so the expected line is built from its
    // metrics instead of fixed numbers.
    const std::string screen = "100 sized " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " +
                               std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " [";
    for (const auto& l : shown) {
        // Comparing only the start of the line leaves open what the brackets hold. The step "size
        // 10,10" has to come out as 150 x 120, the minimum set by the init procedure.
        sized = sized || l.rfind("100 sized 400 x 300 [", 0) == 0;
        smallest = smallest || l.rfind("100 sized 150 x 120 [", 0) == 0;
        largest = largest || l.rfind(screen, 0) == 0;
    }
    EXPECT_TRUE(sized);
    EXPECT_TRUE(smallest) << "not below the minimum size";
    EXPECT_TRUE(largest) << "not beyond the screen's size";
    // A dialog of a fixed size cannot be sized.
    UI_Script::Push("dialog", "100 size 400,300");
    UI_Script::Push("dialog", "100 press Go");
    // The same dialog with a style that is not the resizing one: the size step is refused with a
    // remark, and the press that follows still ends the run.
    Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, nullptr, nullptr, 0);
    bool refused = false;
    for (const auto& l : UI_Transcript::GetLines()) refused = refused || l.detail == "the dialog cannot be resized";
    EXPECT_TRUE(refused);
    std::string error;
    // A width of 0 is already rejected when the script is checked, before any dialog exists.
    EXPECT_FALSE(UI_Script::Check("dialog", "100 size 0,5", error));
    EXPECT_NE(std::string::npos, error.find("\"size\" takes"));
}

// The host program's view of the dialogs: a progress dialog shown, its bar
// moved (with the label over it), hidden; a modal dialog ended.
TEST_F(UI_ADMTest, AWatcherSeesDialogsShownMovedHiddenAndEnded) {
    std::vector<std::string> seen;
    // The watcher holds references to variables of this test, so it has to be removed before the
    // test returns.
    UI_ADM::SetWatcher([&](UI_ADM::Event event, ADMDialogRef dialog, ADMItemRef item) {
        // Indexed by the event's number, so the names must stay in the order of the values of
        // UI_ADM::Event.
        const char* names[] = {"shown", "hidden", "value", "ended"};
        seen.push_back(std::string(names[static_cast<int>(event)]) + " " + UI_ADM::GetDialogName(dialog) +
                       (item ? " " + std::to_string(Items()->GetID(item)) : std::string()));
    });
    ADMDialogRef dialog = Dialogs()->Create(m_plugin, "Progress", 100, kADMFloatingDialogStyle, nullptr, nullptr, 0);
    ASSERT_NE(0u, dialog);
    // Hides the dialog so that the items can be set up unseen. This is the first event expected:
    // Create itself reports none.
    Dialogs()->Show(dialog, 0);
    // The label lies above the bar and within its width (40 to 80 inside 10 to 110), while the
    // other text begins at 150, past the bar's right end. That position decides which text is
    // taken as the bar's label.
    ADMRect barBounds{10, 50, 110, 60}, labelBounds{40, 30, 80, 45}, asideBounds{150, 30, 190, 45};
    ADMItemRef bar = Dialogs()->CreateItem(dialog, 301, kADMProgressBarType, &barBounds, nullptr, nullptr, 0);
    ADMItemRef label = Dialogs()->CreateItem(dialog, 302, kADMTextStaticType, &labelBounds, nullptr, nullptr, 0);
    ADMItemRef aside = Dialogs()->CreateItem(dialog, 303, kADMTextStaticType, &asideBounds, nullptr, nullptr, 0);
    Items()->SetText(label, "Comparing");
    Items()->SetText(aside, "Elsewhere");
    Items()->SetMinFloatValue(bar, 0.0f);
    Items()->SetMaxFloatValue(bar, 200.0f);
    Items()->SetIntValue(bar, 20);  // hidden: not told
    Dialogs()->Show(dialog, 1);
    Dialogs()->Show(dialog, 1);  // no change: not told
    Items()->SetIntValue(bar, 90);
    std::vector<UI_ADM::ProgressBar> bars = UI_ADM::GetProgressBars(dialog);
    ASSERT_EQ(1u, bars.size());
    EXPECT_EQ(bar, bars[0].item);
    EXPECT_EQ("Comparing", bars[0].label);
    // The value 90 in a range from 0 to 200 is 45 percent.
    EXPECT_EQ(45, bars[0].percent);
    // Destroying a visible dialog reports it as hidden, which accounts for the second "hidden
    // Progress" below.
    Dialogs()->Destroy(dialog);
    UI_Script::Push("dialog", "100 press 104");
    EXPECT_EQ(104, Dialogs()->Modal(m_plugin, "Options", 100, kADMModalDialogStyle, nullptr, nullptr, 0));
    // The modal run adds "ended" before "hidden", and the list holds no "shown" for it.
    EXPECT_EQ((std::vector<std::string>{"hidden Progress", "shown Progress", "value Progress 301", "hidden Progress",
                                        "ended Options", "hidden Options"}),
              seen);
    // The reference is stale by now; asking for its bars gives an empty list rather than an error.
    EXPECT_TRUE(UI_ADM::GetProgressBars(dialog).empty()) << "gone";
    UI_ADM::SetWatcher(nullptr);
}

}  // namespace
