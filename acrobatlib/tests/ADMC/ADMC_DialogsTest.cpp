/*
 * Runs ADM dialogs, message boxes, drawing helpers and conversions against a scripted host and
 * checks what the host and the preferences show afterwards. Small subclasses of the dialog and
 * item bases record notifications, lock messages and bounds, and take a test's own code through
 * std::function members. A test queues user actions with UI_Script::Push; Run or ProcessEvents
 * then replays them as notifications, and the recorder decides which item ends a modal run. The
 * fixtures load a plug-in's dialog resources first, and the larger one also opens the preferences
 * that hold the placements. Screen size and clock are set by hand, so expected numbers are exact.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_ItemBase.h"
#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "ADMC/ADMC_WinLockDialogs.h"
#include "HOST/HOST_QPDF.h"
#include "UI/UI_ADM.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Script.h"
#include "UI/UI_Win.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_PluginPreferences.h"
#include "XCHG/XCHG_TestSupport.h"

namespace {

// Loaded together with the dialog resources when the plug-in starts. The checks for missing texts
// rely on 999, 19000 and 19001 having no entry, so a string added under one of those ids would
// break them. The three icons are the frames of the animation test.
const char kStrings[] =
    "STRING 10080 \"<Select a document>\"\n"
    "STRING 500 \"Merge %s into %s?\"\n"
    "STRING 501 \"Error in %s\"\n"
    "STRING 502 \"Save the changes?\"\n"
    "STRING 503 \"%d of %d\"\n"
    "ICON 1320 16 16\nICON 1321 16 16\nICON 1322 16 16\n";

// The dialog resources of the plug-ins, as they ship.
std::string PluginDialogs(const std::string& plugin) {
    std::filesystem::path root = std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path().parent_path();
    std::filesystem::path folder = root / "acrobatplugins" / "res" / plugin;
    std::string text;
    // A plug-in need not bring all four dialogs, so a file that is not there is skipped. The line
    // break after each file keeps its last line apart from the first line of the next.
    for (const char* file : {"Dialog1100.vres", "Dialog1200.vres", "Dialog1300.vres", "Dialog2000.vres"})
        if (std::filesystem::exists(folder / file)) text += XCHG_ReadFile((folder / file).string()) + "\n";
    return text;
}

// A notifier without an item gives 0, which the recorders then note as "0" like any other id.
ASInt32 IdOf(ADMNotifierRef notifier) {
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    return item ? sADMItem->GetID(item) : 0;
}

// A dialog in the manner of the merge dialog (resource 1100, style 0).
class MergeLikeDialog : public ADMC_ModalDialogBase {
public:
    explicit MergeLikeDialog(XCHG_PluginPreferences* preferences, ADMDialogStyle style = 0)
        : ADMC_ModalDialogBase(style, preferences) {}
    std::string key = "Merge";
    // The ids of the notifications in the order they came. List 1101 adds a second entry with the
    // selected index.
    std::vector<std::string> notes;
    // Read at the start of Initialize, when the base class has already applied a stored placement.
    // Each run overwrites it.
    ADMRect boundsAtInit{0, 0, 0, 0};
    // Runs inside Notify, after the id is noted and before the dialog can end: the items still
    // exist, and an exception thrown here keeps EndDialog from being reached.
    std::function<void()> onNotify;
    bool failInit = false;
    // Items that end the run without cancelling it. 1106 is used with dialog 1100 and 1304 with
    // dialog 1300; a test for another resource must replace the set.
    std::set<ASInt32> okIds{1106, 1304};
    ASInt32 cancelId = 1107;

    // Fills the list and the target text only where the resource has such items, so the same class
    // can run dialogs with other contents.
    ADMErr Initialize() override {
        sADMDialog->GetBoundsRect(GetDialogRef(), &boundsAtInit);
        if (failInit) throw XCHG_Exception(1155077, L"init failed", __FILE__, __LINE__);
        ADMListRef list = GetItem(1101) ? sADMItem->GetList(GetItem(1101)) : 0;
        if (list) {
            // Entry 0 is the placeholder and entry 1 the document, so choosing doc.pdf is noted as
            // "selected 1".
            sADMEntry->SetText(sADMList->InsertEntry(list, 0), ADMC_LoadString(10080).c_str());
            sADMEntry->SetText(sADMList->InsertEntry(list, 1), "doc.pdf");
        }
        if (GetItem(1104)) SetItemTextAndRedraw(1104, "target.pdf");
        return kADMNoErr;
    }
    // The first argument of EndDialog comes back as the result of Run, the second as
    // IsCancelled(). An id that is neither an ok id nor the cancel id goes on to the base class,
    // and the dialog stays open.
    void Notify(ADMNotifierRef notifier) override {
        ASInt32 id = IdOf(notifier);
        notes.push_back(std::to_string(id));
        if (onNotify) onNotify();
        if (id == 1101) notes.push_back("selected " + std::to_string(GetSelectedListEntry(1101)));
        if (okIds.count(id))
            EndDialog(id, false);
        else if (id == cancelId)
            EndDialog(id, true);
        else
            ADMC_ModalDialogBase::Notify(notifier);
    }
    std::string GetPrefsKey() override { return key; }
};

// Records what a modeless dialog is told. Unlike Run, Create returns while the dialog is still
// open, so the test itself drives it through ProcessEvents or the lock.
class CountingModeless : public ADMC_ModelessDialogBase {
public:
    CountingModeless() : ADMC_ModelessDialogBase(7) {}
    std::vector<bool> messages;
    std::vector<std::string> notes;
    // Called from Initialize, when GetDialogRef() can already be used, so that a test can add its
    // own user items before Create returns.
    std::function<void()> onInit;
    ADMErr Initialize() override {
        if (onInit) onInit();
        return kADMNoErr;
    }
    void Notify(ADMNotifierRef notifier) override { notes.push_back(std::to_string(IdOf(notifier))); }
    // Notes the message and then takes over its state, so that IsLocked() answers for the latest
    // message received.
    void OnLockDialogs(ADMC_LockDialogsMsg* message) override {
        messages.push_back(message->IsLocked());
        SetLocked(message->IsLocked());
    }
};

// Passes its draw callback on to a function that a test can exchange between two redraws.
class DrawingItem : public ADMC_ItemBase {
public:
    explicit DrawingItem(ASUns32 flags) : ADMC_ItemBase(flags) {}
    std::function<void(ADMDrawerRef)> draw;
    void Draw(ADMDrawerRef drawer) override {
        if (draw) draw(drawer);
    }
    // Invalidate marks the item and Update paints it at once. The tests read the drawing list
    // straight after this call, so the painting must not wait for a later event.
    void Redraw() {
        sADMItem->Invalidate(GetItemRef());
        sADMItem->Update(GetItemRef());
    }
};

class ADMC_DialogsTest : public XCHG_Fixture {
protected:
    // The plug-in needs its name before Start, and the preferences are loaded once it runs. The
    // transcript is cleared last, so that lines written during the start do not show up in tests
    // that compare whole lists of notes.
    void SetUp() override {
        XCHG_Fixture::SetUp();
        WIN32_SetScreenSize(1024, 768);
        UI_App::EnableDebugWindow(true);
        m_plugin.name = "VORN_Merge";
        Start(m_plugin, std::string(kStrings) + PluginDialogs("Tarvik"));
        m_prefs.Load(nullptr, "MergePrefs");
        UI_Transcript::Clear();
    }
    // The preferences are closed while the host still runs. The real clock is put back here
    // because some tests set the tick count and leave it so.
    void TearDown() override {
        m_prefs.Close();
        WIN32_UseRealTickCount();
        XCHG_Fixture::TearDown();
    }
    // Cuts the first 13 characters, the prefix of each debug line. A shorter line would make
    // substr throw std::out_of_range.
    std::vector<std::string> DebugTexts() {
        std::vector<std::string> texts;
        for (const auto& line : UI_App::GetDebugLines()) texts.push_back(line.substr(13));
        return texts;
    }
    // Matches any part of any line gathered so far, so a text written by an earlier step of the
    // same test satisfies it as well.
    bool DebugContains(const std::string& text) {
        for (const auto& t : DebugTexts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    // The stored placement (PosX, PosY, SizeX, SizeY).
    std::vector<int> Placement(const char* key = "Merge") {
        GLOB_Object dict = m_prefs.GetObject(key);
        return {dict.GetInteger("PosX"), dict.GetInteger("PosY"), dict.GetInteger("SizeX"), dict.GetInteger("SizeY")};
    }
    // Puts a new dictionary under the key, so what an earlier run saved there is replaced as a
    // whole. Width and height are stored, not the right and bottom edges.
    void StorePlacement(int x, int y, int w, int h, const char* key = "Merge") {
        GLOB_Object dict = m_prefs.NewDict(0, false);
        dict.PutInteger("PosX", x);
        dict.PutInteger("PosY", y);
        dict.PutInteger("SizeX", w);
        dict.PutInteger("SizeY", h);
        m_prefs.Put(key, dict);
    }
    XCHG_TestPlugin m_plugin;
    XCHG_PluginPreferences m_prefs;
};

TEST_F(ADMC_DialogsTest, AScriptedModalDialogEndsThroughItsNotifierAndKeepsItsPlacement) {
    MergeLikeDialog dialog(&m_prefs);
    // A script line may name the dialog by its name or, as the next one does, by its resource
    // number. The selection arrives as a notification of its own, before the press that ends the
    // run.
    UI_Script::Push("dialog", "VORN:MergeDialog select 1101=doc.pdf");
    UI_Script::Push("dialog", "1100 press Merge");
    EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ((std::vector<std::string>{"1101", "selected 1", "1106"}), dialog.notes);
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_EQ(0, UI_App::GetModalDepth()) << "the host's modal state ended with the dialog";
    EXPECT_EQ(0u, dialog.GetAVWindow());
    EXPECT_EQ(0u, dialog.GetDialogRef());
    EXPECT_EQ(0u, UI_ADM::CountDialogs());
    // ADM centred the dialog (300 x 122 dialog units); that placement was saved.
    const ADMRect& b = dialog.boundsAtInit;
    // 300 dialog units become 450 pixels, 1.5 pixels to a unit. Centred on 1024 pixels the left
    // edge is (1024 - 450) / 2 = 287, the value other tests use for a dialog that was not moved.
    EXPECT_EQ(450, b.right - b.left);
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right - b.left, b.bottom - b.top}), Placement());

    // A placement partly off the screen comes back wholly on it.
    StorePlacement(900, 700, 450, 198);
    UI_Script::Push("dialog", "1100 press Cancel");
    EXPECT_EQ(1107, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(1024 - 450, dialog.boundsAtInit.left);
    EXPECT_EQ(768 - (b.bottom - b.top), dialog.boundsAtInit.top);
    EXPECT_EQ(1024, dialog.boundsAtInit.right);
    EXPECT_EQ((std::vector<int>{574, 768 - (b.bottom - b.top), 450, b.bottom - b.top}), Placement());

    // Off the top left: pulled right and down.
    StorePlacement(-50, -20, 450, 198);
    dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0);
    EXPECT_EQ(0, dialog.boundsAtInit.left);
    EXPECT_EQ(0, dialog.boundsAtInit.top);
}

TEST_F(ADMC_DialogsTest, AResizableDialogTakesTheClampedSize) {
    // Style 10 takes over the stored size as well as the position.
    MergeLikeDialog dialog(&m_prefs, 10);
    dialog.key = "Messages";
    // Wider than the screen: 80 pixels narrower than the screen.
    StorePlacement(10, 10, 2000, 200, "Messages");
    EXPECT_EQ(1304, dialog.Run("VORN:OutputErrorDialog", 1300, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ(10, dialog.boundsAtInit.left);
    EXPECT_EQ(1024 - 80, dialog.boundsAtInit.right - dialog.boundsAtInit.left);
    EXPECT_EQ(10, dialog.boundsAtInit.top);
    // Placed at the right edge with its own size: moved left onto the screen.
    StorePlacement(1000, 10, 298, 227, "Messages");
    dialog.Run("VORN:OutputErrorDialog", 1300, ADMC_DialogBase::NotifyFlag, 0);
    EXPECT_EQ(1024, dialog.boundsAtInit.right);
    EXPECT_EQ(1024 - 298, dialog.boundsAtInit.left);
    // With SizeX 0 the dialog keeps its size and place (it is on the screen already).
    StorePlacement(1000, 10, 0, 200, "Messages");
    dialog.Run("VORN:OutputErrorDialog", 1300, ADMC_DialogBase::NotifyFlag, 0);
    EXPECT_EQ(298, dialog.boundsAtInit.right - dialog.boundsAtInit.left);  // 199 dialog units
    EXPECT_EQ((1024 - 298) / 2, dialog.boundsAtInit.left);
}

// Placements at the ends of the integers a preferences file can hold: the
// dialog comes up wholly on the screen (fixed and resizable dialogs alike)
// and that placement, not the one read, is saved back.
TEST_F(ADMC_DialogsTest, APlacementAtTheEndsOfTheIntegersComesBackOnTheScreen) {
    // 2147483648 does not fit in an int, so the lowest value is written as a difference.
    const int kMax = 2147483647, kMin = -2147483647 - 1;
    struct Case {
        int x, y, w, h;
    };
    for (ADMDialogStyle style : {ADMDialogStyle(0), ADMDialogStyle(10)}) {
        // Sums such as 2147483647 + 450 do not fit in an int, so these cases catch a clamp that
        // works out the right or bottom edge in plain int arithmetic. The sizes of 1 and
        // 2147483647 try both ends of the size as well.
        for (const Case& c : {Case{kMax, kMax, 450, 198}, Case{kMin, kMin, 450, 198}, Case{kMax, kMin, kMax, kMax},
                              Case{kMin, kMax, kMax, 1}, Case{100, 100, kMax, kMax}, Case{kMin, 0, kMax, kMax}}) {
            SCOPED_TRACE(std::to_string(style) + ": " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                         std::to_string(c.w) + " x " + std::to_string(c.h));
            MergeLikeDialog dialog(&m_prefs, style);
            StorePlacement(c.x, c.y, c.w, c.h);
            UI_Script::Push("dialog", "1100 press Merge");
            EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
            const ADMRect& b = dialog.boundsAtInit;
            EXPECT_GE(b.left, 0);
            EXPECT_GE(b.top, 0);
            EXPECT_LE(b.right, 1024);
            EXPECT_LE(b.bottom, 768);
            // A clamp could meet the four limits above with an empty or reversed rectangle, so the
            // dialog must also keep some width and height.
            EXPECT_LT(b.left, b.right);
            EXPECT_LT(b.top, b.bottom);
            const std::vector<int> saved = Placement();
            EXPECT_GE(saved[0], 0);
            EXPECT_GE(saved[1], 0);
            // The placement is saved as position and size, so the far edges are worked out here.
            // The sums stay small only if the clamped values, not the ones read, were saved.
            EXPECT_LE(saved[0] + saved[2], 1024);
            EXPECT_LE(saved[1] + saved[3], 768);
        }
    }
}

TEST_F(ADMC_DialogsTest, AMalformedPlacementIsIgnoredAndNothingEscapesIntoTheDialogManager) {
    MergeLikeDialog dialog(&m_prefs);
    GLOB_Object bad = m_prefs.NewDict(0, false);
    bad.PutInteger("PosX", 5);
    bad.PutInteger("PosY", 6);
    // A name where an integer is expected makes the read fail. PosX and PosY are readable, yet the
    // dialog stays at 287 instead of 5: a placement is applied whole or not at all.
    bad.PutName("SizeX", "Wide");
    m_prefs.Put("Merge", bad);
    UI_Script::Push("dialog", "1100 press Merge");
    EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ(287, dialog.boundsAtInit.left) << "left where the dialog manager placed it";
    EXPECT_TRUE(DebugContains("saved placement could not be read"));
    // Saving replaced the bad entry.
    EXPECT_EQ(450, Placement()[2]);

    // An entry that is no dictionary at all: read and save both fail, the dialog still ends.
    m_prefs.PutInteger("Merge", 3);
    UI_Script::Push("dialog", "1100 press Merge");
    EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_TRUE(DebugContains("saved placement could not be saved"));
    EXPECT_EQ(0, UI_App::GetModalDepth());

    // PosX without PosY leaves the dialog where the dialog manager placed it.
    GLOB_Object half = m_prefs.NewDict(0, false);
    half.PutInteger("PosX", 5);
    m_prefs.Put("Merge", half);
    dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0);
    EXPECT_EQ(287, dialog.boundsAtInit.left);
}

TEST_F(ADMC_DialogsTest, WithoutAPrefsKeyNothingIsSavedOrRestored) {
    MergeLikeDialog dialog(&m_prefs);
    dialog.key.clear();
    // The placement at 10 must have no effect: the left edge stays at 287, the centred position.
    StorePlacement(10, 10, 450, 198, "");
    dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0);
    EXPECT_EQ(287, dialog.boundsAtInit.left);
    EXPECT_FALSE(m_prefs.GetPreferencesDoc().GetPrivateDict().Known("Merge"));
}

TEST_F(ADMC_DialogsTest, WithoutTheNotifyFlagEveryNotificationIsIgnored) {
    MergeLikeDialog dialog(&m_prefs);
    UI_Script::Push("dialog", "1100 press Merge");
    // Nothing ends it: the presses and the close box are ignored, the host ends it at last.
    EXPECT_EQ(1107, dialog.Run("VORN:MergeDialog", 1100, 0, 0));
    EXPECT_TRUE(dialog.notes.empty());
    EXPECT_EQ(0, UI_App::GetModalDepth()) << "the host's modal state ends even so";
    EXPECT_FALSE(m_prefs.GetPreferencesDoc().GetPrivateDict().Known("Merge"));
}

TEST_F(ADMC_DialogsTest, AFailingInitialisationIsReportedAndEndsTheRun) {
    MergeLikeDialog dialog(&m_prefs);
    dialog.failInit = true;
    // The exception thrown in Initialize is caught on the way to the dialog manager and turned
    // into the result -1. The modal state, the dialog and the exception handler stack must all be
    // unwound, or the second run below would start on top of the remains.
    EXPECT_EQ(-1, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ(0, UI_App::GetModalDepth());
    EXPECT_EQ(0u, UI_ADM::CountDialogs());
    EXPECT_EQ((std::vector<std::string>{"ADMC_DialogBase::Initialize caught an exception: init failed : code 1155077"}),
              UI_Transcript::GetTexts("note"))
        << "the exception was reported";
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
    // An exception in a notification is reported; the dialog goes on.
    dialog.failInit = false;
    // Only the first notification throws. Without the flag the press of Merge would throw too,
    // before EndDialog is reached, and would not end the run.
    bool thrown = false;
    dialog.onNotify = [&] {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("not a framework exception");
        }
    };
    // Browse... meets the exception, and Merge then ends the dialog. The result 1106 shows that
    // notifications still arrive after one has failed.
    UI_Script::Push("dialog", "1100 press Browse...");
    UI_Script::Push("dialog", "1100 press Merge");
    EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
}

TEST_F(ADMC_DialogsTest, TheWindowFlagsAndKindsOfTheStyles) {
    // Flags and kind are worked out from the style alone, so these dialogs need no preferences.
    XCHG_PluginPreferences* none = nullptr;
    const std::pair<ADMDialogStyle, AVFlagBits32> flags[] = {
        {0, 0x8A000000u}, {10, 0x8A000000u}, {2, 0x5A000000u}, {3, 0x5A000000u},
        {4, 0xDA000000u}, {5, 0xDA000000u},  {7, 0x1A000000u}};
    for (const auto& f : flags) {
        MergeLikeDialog d(none, f.first);
        EXPECT_EQ(f.second, d.GetAVWindowFlags()) << f.first;
    }
    // The two lookups accept different styles: style 1 has window kind 3, yet asking for its flags
    // throws below.
    for (ADMDialogStyle s : {0, 1, 6, 8, 9, 10, 0x10000}) EXPECT_EQ(3, MergeLikeDialog(none, s).GetWindowKind()) << s;
    for (ADMDialogStyle s : {2, 3, 4, 5, 7}) EXPECT_EQ(2, MergeLikeDialog(none, s).GetWindowKind()) << s;
    MergeLikeDialog odd(none, 1);
    EXPECT_THROW(odd.GetAVWindowFlags(), GLIB_FatalException);
    EXPECT_TRUE(DebugContains("Unhandled window style 1"));
    EXPECT_THROW(MergeLikeDialog(none, 11).GetWindowKind(), GLIB_FatalException);
    // A modal run with an unknown style fails in its initialisation, and nothing escapes.
    EXPECT_EQ(-1, odd.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_EQ(0, UI_App::GetModalDepth());
}

TEST_F(ADMC_DialogsTest, LockingMessagesReachModelessDialogsOncePerOutermostLock) {
    // A reference to the shared instance, which goes when the last modeless dialog does. It must
    // not be used after the inner block; the final check therefore asks the static Exists().
    ADMC_WinLockDialogs& lock = ADMC_WinLockDialogs::Instance();
    // No modeless dialog: the state changes, nothing is sent.
    lock.Lock(true);
    EXPECT_TRUE(lock.IsLocked());
    lock.Lock(false);
    EXPECT_FALSE(lock.IsLocked());
    {
        CountingModeless progress;
        ASSERT_NE(0u, progress.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0));
        EXPECT_EQ(1, ADMC_WinLockDialogs::Instance().GetDialogCount());
        // Locks nest. The second lock and the first unlock change only the depth, so one true is
        // sent here and the false follows with the last unlock.
        lock.Lock(true);
        lock.Lock(true);
        lock.Lock(false);
        EXPECT_EQ((std::vector<bool>{true}), progress.messages);
        EXPECT_TRUE(progress.IsLocked());
        lock.Lock(false);
        EXPECT_EQ((std::vector<bool>{true, false}), progress.messages);
        // A modal run and a message box: one pair each; a box inside a run: still one pair.
        MergeLikeDialog merge(&m_prefs);
        UI_Script::Push("dialog", "1100 press Merge");
        merge.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0);
        EXPECT_EQ(4u, progress.messages.size());
        ADMC_AlertNote("Done");
        EXPECT_EQ(6u, progress.messages.size());
        // The box opens while the run already holds the lock, so it adds nothing. Messages so far:
        // two from the direct locks, two from the run, two from the box, and two from this run
        // make the eight below.
        merge.onNotify = [] { ADMC_AlertNote("inside"); };
        UI_Script::Push("dialog", "1100 press Merge");
        merge.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0);
        EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false, true, false}), progress.messages);
        // A dialog registered while locked learns nothing of the current state.
        lock.Lock(true);
        CountingModeless late;
        late.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0);
        EXPECT_TRUE(late.messages.empty());
        // The late dialog gets the false without having seen a true, so a receiver must cope with
        // an unlock that has no matching lock. This call also evens out the lock count before the
        // block ends.
        lock.Lock(false);
        EXPECT_EQ((std::vector<bool>{false}), late.messages);
    }
    // The last modeless dialog gone while nothing is locked: the instance goes.
    EXPECT_FALSE(ADMC_WinLockDialogs::Exists());
}

TEST_F(ADMC_DialogsTest, EventsArePumpedAtMostOncePerFiveTicksAndCtrlCPressesCancel) {
    // 16000 ms are tick 1000, at 16 ms to a tick.
    WIN32_SetTickCount(16000);
    CountingModeless progress;
    ADMDialogRef dialog = progress.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0);
    ASSERT_NE(0u, dialog);
    ADMItemRef label = UI_ADM::FindItem(dialog, 2001);
    UI_Script::Push("dialog", "2000 set 2001=first");
    progress.ProcessEvents();
    EXPECT_EQ(1000u, progress.GetLastEventTick());
    EXPECT_EQ("", UI_ADM::GetItemText(label));
    // This is tick 1005, a distance of 5 from the last event tick, which is not yet enough. The
    // next step reaches 1006, a distance of 6, and the queued text is set.
    WIN32_AdvanceTickCount(5 * 16);
    progress.ProcessEvents();
    EXPECT_EQ("", UI_ADM::GetItemText(label)) << "within 5 ticks nothing is pumped";
    WIN32_AdvanceTickCount(16);
    progress.ProcessEvents();
    EXPECT_EQ("first", UI_ADM::GetItemText(label));
    EXPECT_EQ(1006u, progress.GetLastEventTick());
    EXPECT_EQ((std::vector<std::string>{"2001"}), progress.notes);
    // Ctrl-C in the host program presses the dialog's cancel item.
    UI_App::RequestCancel();
    // 16096 + 100 = 16196 ms are tick 1012, again 6 ticks after the last pumping. A shorter step
    // would leave the cancel request waiting.
    WIN32_AdvanceTickCount(100);
    progress.ProcessEvents();
    EXPECT_EQ("2000", progress.notes.back());
}

TEST_F(ADMC_DialogsTest, TheAnimatedIconStepsThroughItsFramesAndWraps) {
    CountingModeless progress;
    ADMC_AnimatedIconItem icon;
    DrawingItem plain(0);
    progress.onInit = [&] {
        // A failed ASSERT leaves only this lambda, not the test, so the item is checked once more
        // after Create.
        ASSERT_TRUE(icon.CreateUserItem(progress.GetDialogRef(), ADMRect{0, 0, 16, 16}));
        ASSERT_TRUE(plain.CreateUserItem(progress.GetDialogRef(), ADMRect{20, 0, 36, 16}));
    };
    ASSERT_NE(0u, progress.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0));
    ASSERT_NE(0u, icon.GetItemRef());
    // Without frames it stays at 0.
    icon.NextFrame();
    EXPECT_EQ(0u, icon.GetCurrentFrame());
    std::vector<ADMIconRef> frames;
    for (int id : {1320, 1321, 1322}) frames.push_back(sADMIcon->GetFromResource(sADMPluginRef, id, 0));
    icon.SetFrames(frames);
    EXPECT_EQ(0u, icon.GetCurrentFrame());
    icon.NextFrame();
    icon.NextFrame();
    EXPECT_EQ(2u, icon.GetCurrentFrame());
    // From frame 2 of three the next step gives 0. NextFrame also repaints, which is why the
    // drawing can be read below without a Redraw.
    icon.NextFrame();
    EXPECT_EQ(0u, icon.GetCurrentFrame()) << "the last frame wraps to the first";
    std::vector<std::string> drawing = UI_ADM::GetDrawing(icon.GetItemRef());
    ASSERT_GE(drawing.size(), 2u);
    // The old frame has to be cleared before the new one is drawn, or both would show through each
    // other where an icon is transparent.
    EXPECT_EQ("ClearRect 0,0,16,16", drawing[drawing.size() - 2]);
    EXPECT_EQ("DrawIcon " + std::to_string(frames[0]) + " at 0,0 style 0", drawing.back());
    // Steps to frame 1 first, since a restart could not be told from frame 0.
    icon.NextFrame();
    icon.SetFrames(frames);
    EXPECT_EQ(0u, icon.GetCurrentFrame()) << "new frames restart the animation";
    // An item made with flags 0 gets no callbacks: the dialog manager draws it alone.
    plain.draw = [](ADMDrawerRef) { FAIL() << "no draw callback was installed"; };
    plain.Redraw();
    EXPECT_TRUE(UI_ADM::GetDrawing(plain.GetItemRef()).empty());
}

TEST_F(ADMC_DialogsTest, DashedLinesAndHatching) {
    CountingModeless progress;
    DrawingItem canvas(ADMC_ItemBase::DrawFlag);
    progress.onInit = [&] { canvas.CreateUserItem(progress.GetDialogRef(), ADMRect{0, 0, 40, 40}); };
    progress.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0);
    const ADMRGBColor a{0x100, 0x200, 0x300}, b{0x400, 0x500, 0x600};
    // The drawing list of the item keeps growing, so its length is noted before the redraw and
    // only the entries after it are returned. Each expectation thus covers one call.
    auto draw = [&](std::function<void(ADMDrawerRef)> f) {
        size_t before = UI_ADM::GetDrawing(canvas.GetItemRef()).size();
        canvas.draw = std::move(f);
        canvas.Redraw();
        std::vector<std::string> all = UI_ADM::GetDrawing(canvas.GetItemRef());
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    // Five pixels in dashes of 2: 0 to 2 in A, 2 to 4 in B, and the last dash cut off at 5, again
    // in A.
    EXPECT_EQ((std::vector<std::string>{"SetRGBColor 256,512,768", "DrawLine 0,0-2,0", "SetRGBColor 1024,1280,1536",
                                        "DrawLine 2,0-4,0", "SetRGBColor 256,512,768", "DrawLine 4,0-5,0"}),
              draw([&](ADMDrawerRef d) { ADMC_DrawDashedLine(d, 0, 0, 5, 0, a, b, 2, false); }));
    // Dash length 0 draws one-pixel dashes; in single-colour mode colour B is never used.
    EXPECT_EQ((std::vector<std::string>{"SetRGBColor 256,512,768", "DrawLine 0,0-0,1", "DrawLine 0,2-0,3"}),
              draw([&](ADMDrawerRef d) { ADMC_DrawDashedLine(d, 0, 0, 0, 3, a, b, 0, true); }));
    // Backwards along the major axis, the other coordinate on the line, truncated.
    EXPECT_EQ((std::vector<std::string>{"SetRGBColor 256,512,768", "DrawLine 4,3-2,1"}),
              draw([&](ADMDrawerRef d) { ADMC_DrawDashedLine(d, 4, 3, 0, 0, a, b, 2, true); }));
    // Dashes of 100 are longer than a side, so each side is one dash that stops at the corner.
    // Every side is a line of its own: it sets the colour anew and starts with a dash, and the
    // four together run once round back to 0,0.
    std::vector<std::string> rect =
        draw([&](ADMDrawerRef d) { ADMC_DrawDashedRect(d, 0, 0, 10, 10, a, b, 100, true); });
    EXPECT_EQ((std::vector<std::string>{"SetRGBColor 256,512,768", "DrawLine 0,0-10,0", "SetRGBColor 256,512,768",
                                        "DrawLine 10,0-10,10", "SetRGBColor 256,512,768", "DrawLine 10,10-0,10",
                                        "SetRGBColor 256,512,768", "DrawLine 0,10-0,0"}),
              rect);
    std::vector<std::string> hatch =
        draw([&](ADMDrawerRef d) { ADMC_DrawHatching(d, 0, 0, 20, 20, a, b, 100, 4, true); });
    std::vector<std::string> lines;
    // Colour changes are left out, because only the geometry is compared here.
    for (const auto& s : hatch)
        if (s.rfind("DrawLine", 0) == 0) lines.push_back(s);
    // The lines lie where x + y is 8, 16, 24 and 32, steps of twice the spacing 4, each cut at the
    // edges of the square. At 40 only the corner 20,20 would be left, and no line is drawn.
    EXPECT_EQ((std::vector<std::string>{"DrawLine 0,8-8,0", "DrawLine 0,16-16,0", "DrawLine 4,20-20,4",
                                        "DrawLine 12,20-20,12"}),
              lines);
    // Too small to step: nothing, and no endless walk.
    EXPECT_TRUE(draw([&](ADMDrawerRef d) { ADMC_DrawHatching(d, 0, 0, 2, 2, a, b, 1, 4, false); }).empty());
}

TEST_F(ADMC_DialogsTest, MessageBoxesAreTitledAndAnsweredFromTheScript) {
    UI_Script::Push("box", "cancel");
    EXPECT_EQ(2, ADMC_AskYesNoCancel(502));
    // Closing the box counts as cancelling: 2, as opposed to 0 for no and 1 for yes.
    UI_Script::Push("box", "close");
    EXPECT_EQ(2, ADMC_AskYesNoCancel(502));
    UI_Script::Push("box", "no");
    EXPECT_EQ(0, ADMC_AskYesNoCancel(502));
    UI_Script::Push("box", "yes");
    EXPECT_EQ(1, ADMC_AskYesNoCancel(502));
    std::vector<UI_Transcript::Line> lines = UI_Transcript::GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Save the changes?", lines.back().text);
    EXPECT_EQ(0u, lines.back().detail.find("caption \"pdfhost\""));
    UI_Script::Push("box", "yes");
    EXPECT_TRUE(ADMC_AskYesNoFormat(500, "a.pdf", "b.pdf"));
    EXPECT_EQ("Merge a.pdf into b.pdf?", UI_Transcript::GetTexts("box").back());
    UI_Script::Push("box", "no");
    EXPECT_FALSE(ADMC_AskYesNo("Plain?"));
    // The percent signs sit in the argument, not in string 501. They must come out unchanged,
    // which they would not if the finished text went through a format function again.
    ADMC_AlertErrorFormat(501, "%n and %s");
    EXPECT_EQ("Error in %n and %s", UI_Transcript::GetTexts("box").back()) << "texts are never formats";
    EXPECT_EQ("3 of 7", ADMC_FormatString(503, 3, 7));
    // A missing string: empty text after an ERROR trace.
    EXPECT_EQ("", ADMC_LoadString(999));
    EXPECT_TRUE(DebugContains("Cannot load resource string id [999] due to ADM error ["));
    EXPECT_EQ("", ADMC_FormatString(999, 1));
    // The text given to the exception is for developers and must not reach the box, even though
    // there is no string to show in its place.
    GLIB_Exception e(19001, L"developer text", __FILE__, __LINE__);
    ADMC_AlertException(e);
    EXPECT_EQ("", UI_Transcript::GetTexts("box").back()) << "no text for the code, none for 19000";
    EXPECT_EQ(0, UI_App::GetModalDepth());
    EXPECT_FALSE(ADMC_WinLockDialogs::Instance().IsLocked());
}

TEST_F(ADMC_DialogsTest, SuitesAndResourceContexts) {
    // Read before the suites are acquired, to compare with the parent seen later when no Win Host
    // suite is there.
    HWND initial = UI_ADM::GetModalParent();
    ADMC_AcquireSuites();
    EXPECT_NE(nullptr, sADMBasic);
    EXPECT_NE(nullptr, sADMWinHost);
    EXPECT_NE(nullptr, sADMListEntry);
    EXPECT_TRUE(ADMC_IsADMAvailable());
    const HOST_Table& table = UI_ADM::GetSweetPeaTable();
    // Asks the host for the resource access now in force, so the contexts are judged by their
    // effect on the host and not by what they store.
    auto access = [&] {
        SPAccessRef a = 0;
        table.GetAs<HOST_PROC_AVSweetPeaGetResourceAccess>(HOST_SEL_AVSweetPeaGetResourceAccess)(sADMPluginRef, &a);
        return a;
    };
    HMODULE own = XCHG_GetModuleInstance();
    // Needs only to differ from the plug-in's own module; no module is loaded there.
    HMODULE other = own + 1000;
    EXPECT_EQ(own, access());
    // A document makes the modal parent its window.
    std::string path = Folder() + "/doc.pdf";
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
        q.addPage(q.makeIndirectObject(page), false);
        QPDFWriter w(q, path.c_str());
        w.write();
    }
    std::string error;
    AVDoc doc = UI_Docs::Open(path, error);
    ASSERT_NE(0u, doc) << error;
    HWND docWindow = XCHG_AVWindowGetPlatformThing(XCHG_AVDocGetAVWindow(doc));
    HWND before = UI_ADM::GetModalParent();
    {
        // Contexts must end in the reverse order of their start, since each puts back what it
        // found. The nested blocks ensure this: the inner one returns the access to own, the outer
        // one returns the modal parent.
        ADMC_AutoResourceContextGuard outer;
        EXPECT_EQ(docWindow, UI_ADM::GetModalParent());
        {
            StADMResourceContext inner(0, other);
            EXPECT_EQ(other, access());
        }
        EXPECT_EQ(own, access()) << "the outer guard's access is in force again";
        EXPECT_EQ(docWindow, UI_ADM::GetModalParent());
    }
    EXPECT_EQ(before, UI_ADM::GetModalParent());
    UI_Docs::Close(doc);
    // Acquiring twice replaces the global context; releasing without one only releases.
    int basic = UI_ADM::CountAcquired("ADM Basic Suite");
    StADMResourceContext* first = ADMC_GetGlobalResourceContext();
    ASSERT_NE(nullptr, first);
    // The count goes up by one here, back to the starting value with the first release, and one
    // below it with the second, which finds no global context any more.
    StADMResourceContext* second = ADMC_AcquireSuites();
    EXPECT_EQ(second, ADMC_GetGlobalResourceContext());
    EXPECT_EQ(basic + 1, UI_ADM::CountAcquired("ADM Basic Suite"));
    ADMC_ReleaseSuites();
    EXPECT_EQ(nullptr, ADMC_GetGlobalResourceContext());
    ADMC_ReleaseSuites();
    EXPECT_EQ(basic - 1, UI_ADM::CountAcquired("ADM Basic Suite"));
    // Without the Win Host suite a context changes only the access.
    UI_ADM::SetWinHostAvailable(false);
    ADMC_AcquireSuites();
    EXPECT_EQ(nullptr, sADMWinHost);
    HWND now = UI_ADM::GetModalParent();
    EXPECT_EQ(initial, now);
    {
        StADMResourceContext context(0, other);
        EXPECT_EQ(other, access());
        EXPECT_EQ(now, UI_ADM::GetModalParent());
        EXPECT_EQ(0u, context.GetSavedParent());
    }
    ADMC_ReleaseSuites();
    UI_ADM::SetAvailable(false);
    EXPECT_FALSE(ADMC_IsADMAvailable());
    const HOST_Table* saved = XCHG_HostTables::s_sweetPea;
    // Without a SweetPea table the answer must be false too. The pointer is shared by the whole
    // process, so it is put back; the check between is an EXPECT, which does not leave the test
    // early.
    XCHG_HostTables::s_sweetPea = nullptr;
    EXPECT_FALSE(ADMC_IsADMAvailable());
    XCHG_HostTables::s_sweetPea = saved;
}

TEST_F(ADMC_DialogsTest, UnitsKeysTicksAndConversions) {
    ADMC_AcquireSuites();
    ADMC_ResetUnits();
    EXPECT_EQ(-1, ADMC_GetUnits());
    ADMC_SetUnits(1);
    EXPECT_EQ(1, ADMC_GetUnits());
    EXPECT_EQ(kADMInchUnits, sADMBasic->GetAppUnits(ADMC_GetAppUnitsId()));
    ADMC_SetUnits(2);
    EXPECT_EQ(kADMMillimeterUnits, sADMBasic->GetAppUnits(101));
    // 7 is not a known unit. It falls back to 0, points, and leaves a trace instead of keeping the
    // millimetres set before.
    ADMC_SetUnits(7);
    EXPECT_EQ(0, ADMC_GetUnits());
    EXPECT_EQ(kADMPointUnits, sADMBasic->GetAppUnits(101));
    EXPECT_TRUE(DebugContains("Unexpected units value: 7"));

    UI_App::SetModifiers(AV_SHIFT | AV_SPACE);
    EXPECT_EQ(0x220u, ADMC_GetModifierKeys());
    UI_App::SetModifiers(AV_CONTROL | AV_OPTION);
    EXPECT_EQ(0xC0u, ADMC_GetModifierKeys());
    UI_App::SetModifiers(0);
    WIN32_SetTickCount(1600);
    EXPECT_EQ(100u, ADMC_GetTicks());

    ADMRect r{0, 0, 0, 0};
    // Fractions are cut towards zero, so -1.9 gives -1 and not -2. Values beyond the int range
    // stop at its ends; converting such a double directly is undefined in C++, so the limit has to
    // be applied before the cast.
    ADMC_RectFromReal(r, ADMC_RealRect{-1.9, 2.9, 1e12, -1e12});
    EXPECT_EQ(-1, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(2147483647, r.right);
    EXPECT_EQ(-2147483647 - 1, r.bottom);
    ADMRect copy{};
    ADMC_CopyRect(copy, r);
    EXPECT_EQ(r.right, copy.right);
    // Each colour part gives its high byte without rounding: 0x12FF becomes 0x12, 0x3400 becomes
    // 0x34 and 0x5678 becomes 0x56, with red on top.
    EXPECT_EQ(0x123456u, ADMC_RGBFromColor(ADMRGBColor{0x12FF, 0x3400, 0x5678}));
    ADMC_ReleaseSuites();
}

TEST_F(ADMC_DialogsTest, ItemShorthands) {
    MergeLikeDialog dialog(&m_prefs);
    bool checked = false;
    // The shorthands work on live items, so they are tried from within a notification while the
    // dialog runs.
    dialog.onNotify = [&] {
        if (checked) return;
        // Set before anything else, so that a further notification, such as the press of Merge,
        // does not go through the checks again.
        checked = true;
        dialog.SetItemBoolean(1102, true);
        EXPECT_TRUE(dialog.GetItemBoolean(1102));
        dialog.SetItemInteger(1102, 12);
        EXPECT_EQ(12, dialog.GetItemInteger(1102));
        dialog.SetItemRange(1102, 0.5f, 2.0f, 1, true);
        EXPECT_EQ(kADMPercentUnits, sADMItem->GetUnits(dialog.GetItem(1102)));
        dialog.SetItemFloat(1102, 75.5f);
        EXPECT_EQ(75.5f, dialog.GetItemFloat(1102));
        dialog.SetItemUnits(1102);
        EXPECT_EQ(ADMC_GetAppUnitsId(), sADMItem->GetUnits(dialog.GetItem(1102)));
        dialog.MoveItem(1102, 7, 9);
        ADMRect b{};
        sADMItem->GetBoundsRect(dialog.GetItem(1102), &b);
        EXPECT_EQ(7, b.left);
        EXPECT_EQ(9, b.top);
        // Moving changes the position only; the width must still be the one from the resource.
        EXPECT_EQ(90, b.right - b.left);
        EXPECT_EQ("target.pdf", dialog.GetItemText(1104));
        dialog.SelectListEntry(1101, 1);
        EXPECT_EQ(1, dialog.GetSelectedListEntry(1101));
        dialog.EnableItem(1106, false, true);
        EXPECT_FALSE(sADMItem->IsEnabled(dialog.GetItem(1106)));
        // 1106 is the item that ends this dialog, so it has to be enabled again before the script
        // presses it.
        dialog.EnableItem(1106, true, false);
        dialog.SetItemVisible(1102, false);
        EXPECT_FALSE(sADMItem->IsVisible(dialog.GetItem(1102)));
    };
    // Browse... gives the first notification, in which the checks run. It is no ok id, so the
    // dialog is still open for the press of Merge.
    UI_Script::Push("dialog", "1100 press Browse...");
    UI_Script::Push("dialog", "1100 press Merge");
    EXPECT_EQ(1106, dialog.Run("VORN:MergeDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_TRUE(checked);
}

class ADMC_CompareDialogsTest : public XCHG_Fixture {
protected:
    // Loads another set of resources under the same dialog numbers, and opens no preferences, so
    // dialogs here run without a stored placement.
    void SetUp() override {
        XCHG_Fixture::SetUp();
        m_plugin.name = "VORN_Compare";
        Start(m_plugin, PluginDialogs("Selmor"));
        UI_Transcript::Clear();
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(ADMC_CompareDialogsTest, TheCompareDialogResourcesParseAndRun) {
    MergeLikeDialog dialog(nullptr);
    dialog.key.clear();
    dialog.okIds = {1114};
    // 1107 is a check box in this dialog. With the default cancel id, ticking it would already end
    // the run as cancelled.
    dialog.cancelId = 1115;
    UI_Script::Push("dialog", "VORN:CompareDialog check Ignore Vorn generated traps");
    UI_Script::Push("dialog", "VORN:CompareDialog press Cancel");
    dialog.onNotify = [&] {
        // Notify adds the id before it calls this function, so the last note is the item that is
        // reporting now. The box must already be ticked at that moment.
        if (dialog.notes.back() == "1107") {
            EXPECT_TRUE(dialog.GetItemBoolean(1107));
        }
    };
    EXPECT_EQ(1115, dialog.Run("VORN:CompareDialog", 1100, ADMC_DialogBase::NotifyFlag, 0));
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ("1107", dialog.notes.front());
    EXPECT_EQ(435, dialog.boundsAtInit.right - dialog.boundsAtInit.left);  // 290 dialog units
    // Lines left in the queue could otherwise be applied to the progress dialog.
    UI_Script::Clear();
    CountingModeless progress;
    ASSERT_NE(0u, progress.Create("VORN:ProgressDialog", 2000, ADMC_DialogBase::NotifyFlag, 0));
    bool titled = false;
    for (const auto& l : UI_Transcript::GetLines()) titled = titled || l.text == "2000 \"Status\"";
    EXPECT_TRUE(titled);
    // Its button is the cancel item.
    UI_App::RequestCancel();
    WIN32_SetTickCount(16000);
    progress.ProcessEvents();
    // 100 ticks after the first call, well past the 5 ticks within which nothing is pumped, so the
    // cancel request has been handled by the end of this second call.
    WIN32_SetTickCount(16000 + 16 * 100);
    progress.ProcessEvents();
    // This fixture has no TearDown that restores the clock, so it happens before the ASSERT, which
    // would leave the test on failure.
    WIN32_UseRealTickCount();
    ASSERT_FALSE(progress.notes.empty());
    EXPECT_EQ("2000", progress.notes.back());
}

}  // namespace
