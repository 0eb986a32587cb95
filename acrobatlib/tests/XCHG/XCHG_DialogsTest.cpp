/*
 * Checks how dialog objects are tied to their windows, pass on commands, work their controls and
 * keep list data, and how the about box runs its loop and holds its bitmap. The fixtures start a
 * test module from a resource text: one with a dialog and a bitmap, one with a version added, one
 * with a single string. The tests then create dialog 300 or show the about box, send messages or
 * call methods, and read back the result. Two subclasses record what the callbacks delivered. A
 * modeless dialog's window stays until the test destroys it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UI/UI_HostWindows.h"
#include "UI/UI_Script.h"
#include "UI/UI_Win.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_Dialog.h"
#include "XCHG/XCHG_FreebieAboutDialog.h"
#include "XCHG_TestSupport.h"

namespace {

// Bitmap 20015 is for the about box, dialog 300 for the other tests. The text "-12" of item 301 is
// what ControlOperations reads back as a number.
const char kDialogs[] =
    "BITMAP 20015 32 16 ff0000\n"
    "DIALOG 300 0 0 200 120 caption\n"
    "  TITLE \"Test Dialog\"\n"
    "  ITEM 301 edit 5 5 100 12 \"-12\"\n"
    "  ITEM 302 button 5 20 100 12 \"Check\" checkbox\n"
    "  ITEM 303 combobox 5 35 100 60\n"
    "  ITEM 304 listbox 5 50 100 60\n"
    "  ITEM 1 button 5 100 40 14 \"OK\" default\n"
    "END\n";

// Records the ids in order of arrival and drops the notification code. The base OnCommand is not
// called, so a press of OK is only noted.
class CommandDialog : public XCHG_Dialog {
public:
    std::vector<int> commands;
    int created = 0;
    void DidCreate() override { ++created; }
    void OnCommand(int id, int) override { commands.push_back(id); }
};

// The about box, with what it showed kept when it was filled.
class ShownAbout : public XCHG_FreebieAboutDialog {
public:
    std::string line;
    HANDLE picture = 0;
    void DidCreate() override {
        // The base fills the box, so it has to run before the text and picture are read. They are
        // copied here because the window is gone by the time Show returns.
        XCHG_FreebieAboutDialog::DidCreate();
        char text[256];
        GetItemText(20010, text, sizeof text);
        line = text;
        picture = static_cast<HANDLE>(SendDlgItemMessageA(GetPlatformWindow(), 20015, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
};

class XCHG_DialogsTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Start(m_plugin, kDialogs);
        // Drops what starting the module wrote, leaving only the test's own entries.
        UI_Transcript::Clear();
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_DialogsTest, AModelessDialogIsAHostWindowAndRegisteredWithTheHost) {
    // Compared with a count taken beforehand, so dialogs registered earlier do not matter.
    size_t registered = UI_Win::CountModelessDialogs();
    CommandDialog dialog;
    dialog.CreateModeless(300, 0, 0, 0);
    ASSERT_TRUE(dialog.IsCreated());
    EXPECT_EQ(1, dialog.created);
    EXPECT_EQ(registered + 1, UI_Win::CountModelessDialogs());
    EXPECT_EQ(dialog.GetAVWindow(), UI_HostWindows::FindByPlatformThing(dialog.GetPlatformWindow()));
    EXPECT_EQ("Test Dialog", dialog.GetTitle());
    // A set flag only records itself.
    CommandDialog recorded;
    recorded.CreateModeless(300, 0, 1, 0);
    EXPECT_EQ(1, recorded.GetModelessFlag());
    EXPECT_FALSE(recorded.IsCreated());
    // The window is destroyed directly, not through the object, which must still notice that it is
    // gone.
    DestroyWindow(dialog.GetPlatformWindow());
    EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(XCHG_DialogsTest, CommandsWithNotificationCodeTwoOrMoreDoNotReachOnCommand) {
    CommandDialog dialog;
    dialog.CreateModeless(300, 0, 0, 0);
    HWND hwnd = dialog.GetPlatformWindow();
    // The low word is the control's id, the high word the notification code. Codes 0 and 1 reach
    // OnCommand, 2 and 0x300 do not, yet the procedure answers TRUE to all four; so the recorded
    // ids, not the answers, show the difference.
    EXPECT_EQ(TRUE, XCHG_DialogProc(hwnd, WM_COMMAND, MAKEWPARAM(301, 0), 0));
    EXPECT_EQ(TRUE, XCHG_DialogProc(hwnd, WM_COMMAND, MAKEWPARAM(302, 1), 0));
    EXPECT_EQ(TRUE, XCHG_DialogProc(hwnd, WM_COMMAND, MAKEWPARAM(303, 2), 0));
    EXPECT_EQ(TRUE, XCHG_DialogProc(hwnd, WM_COMMAND, MAKEWPARAM(304, 0x300), 0));
    EXPECT_EQ(FALSE, XCHG_DialogProc(hwnd, WM_USER, 0, 0));
    EXPECT_EQ((std::vector<int>{301, 302}), dialog.commands);
    // A press of a control arrives the same way.
    SendDlgItemMessageA(hwnd, 1, BM_CLICK, 0, 0);
    // A button click sends BN_CLICKED, which is 0 and so passes the limit on codes.
    EXPECT_EQ(1, dialog.commands.back());
    // A window without the object's property is not the dialog's.
    HWND other = CreateWindowExA(0, "VornWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(FALSE, XCHG_DialogProc(other, WM_COMMAND, MAKEWPARAM(1, 0), 0));
    DestroyWindow(other);
    DestroyWindow(hwnd);
}

TEST_F(XCHG_DialogsTest, ControlOperations) {
    CommandDialog dialog;
    dialog.CreateModeless(300, 0, 0, 0);
    EXPECT_EQ(-12, dialog.GetItemInt(301));
    dialog.SetItemInt(301, -7);
    char text[16];
    // The count leaves out the terminator: "-7" gives 2.
    EXPECT_EQ(2u, dialog.GetItemText(301, text, sizeof text));
    EXPECT_STREQ("-7", text);
    EXPECT_FALSE(dialog.IsChecked(302));
    // The answer is the new state, not the one before the toggle.
    EXPECT_TRUE(dialog.ToggleChecked(302));
    EXPECT_TRUE(dialog.IsChecked(302));
    dialog.DisableItem(302);
    EXPECT_FALSE(IsWindowEnabled(dialog.GetItem(302)));
    dialog.HideItem(302);
    EXPECT_FALSE(IsWindowVisible(dialog.GetItem(302)));

    dialog.ComboAppend(303, "alpha");
    dialog.ComboAppend(303, "be");
    dialog.ComboSetSelection(303, 1);
    EXPECT_EQ(1, dialog.ComboGetSelection(303));
    char buffer[8];
    // A known filling shows whether the buffer was written to. The return value cannot, as it is
    // the text's length, 5, whether or not the text was copied.
    std::memset(buffer, 'x', sizeof buffer);
    // A buffer exactly as long as the text cannot hold its terminator: nothing is copied.
    EXPECT_EQ(5, dialog.ComboGetText(303, 0, buffer, 5));
    EXPECT_EQ('x', buffer[0]);
    EXPECT_EQ(5, dialog.ComboGetText(303, 0, buffer, 6));
    EXPECT_STREQ("alpha", buffer);
    dialog.ComboSetData(303, 1, 42);
    EXPECT_EQ(42, dialog.ComboGetData(303, 1));
    // "be" moves from index 1 to index 0 and takes its 42 along.
    dialog.ComboDelete(303, 0);
    EXPECT_EQ(42, dialog.ComboGetData(303, 0));
    dialog.ComboReset(303);
    EXPECT_EQ(CB_ERR, dialog.ComboGetText(303, 0, buffer, 8));
    DestroyWindow(dialog.GetPlatformWindow());
}

TEST_F(XCHG_DialogsTest, ListItemDataLivesInTheDialogsOwnTable) {
    CommandDialog dialog;
    dialog.CreateModeless(300, 0, 0, 0);
    // Never stored: 0.
    EXPECT_EQ(0u, dialog.ListGetData(1200, 3));
    EXPECT_EQ(0u, dialog.ListGetData(65535, 65535));
    // Rows up to 1200 and places up to 3 are made, all 0 but the one stored.
    dialog.ListSetData(1200, 3, 9);
    EXPECT_EQ(9u, dialog.ListGetData(1200, 3));
    EXPECT_EQ(0u, dialog.ListGetData(1200, 2));
    EXPECT_EQ(0u, dialog.ListGetData(1199, 0));

    dialog.ListAdd(304, "one");
    dialog.ListAdd(304, "two");
    dialog.ListSetData(304, 0, 10);
    dialog.ListSetData(304, 1, 11);
    // Inserting shifts the data along with the rows: 10, 11 becomes 10, 0, 11, and the new row
    // starts at 0.
    dialog.ListInsert(304, 1, "between");
    EXPECT_EQ(3, dialog.ListGetCount(304));
    EXPECT_EQ(10u, dialog.ListGetData(304, 0));
    EXPECT_EQ(0u, dialog.ListGetData(304, 1));
    EXPECT_EQ(11u, dialog.ListGetData(304, 2));
    // Deleting index 0 moves the data of index 1 to index 0.
    dialog.ListDelete(304, 0);
    EXPECT_EQ(0u, dialog.ListGetData(304, 0));
    EXPECT_EQ(11u, dialog.ListGetData(304, 1));
    EXPECT_EQ(2, dialog.ListGetCount(304));
    // The list box never sees the data.
    EXPECT_EQ(0, SendDlgItemMessageA(dialog.GetPlatformWindow(), 304, CB_GETITEMDATA, 1, 0) == 11);
    // An insertion the list box refuses leaves the table alone.
    dialog.ListInsert(304, 40, "far");
    // The list has two rows, so index 40 is refused. Had the table shifted anyway, its data would
    // no longer match the rows.
    EXPECT_EQ(11u, dialog.ListGetData(304, 1));
    EXPECT_EQ(0u, dialog.ListGetData(304, 2));
    dialog.ListSelect(304, 1);
    EXPECT_TRUE(dialog.ListIsSelected(304, 1));
    EXPECT_EQ(1, dialog.ListGetSelectionCount(304));
    int items[4] = {};
    EXPECT_EQ(1, dialog.ListGetSelectedItems(304, 4, items));
    EXPECT_EQ(1, items[0]);
    dialog.ListReset(304);
    EXPECT_EQ(0, dialog.ListGetCount(304));
    // Index 1 held 11 before the reset, so the 0 shows that the table was emptied together with
    // the list box.
    EXPECT_EQ(0u, dialog.ListGetData(304, 1));
    DestroyWindow(dialog.GetPlatformWindow());
}

TEST_F(XCHG_DialogsTest, TheAboutBoxShowsTheVersionLineAndAPressClosesIt) {
    ShownAbout about;
    EXPECT_EQ(20015u, about.GetBitmapId());
    about.SetTitleId(10005);
    // Without steps: OK is pressed (nothing happens), then a click closes it.
    EXPECT_EQ(IDOK, about.Show());
    // The resource text of this fixture has no version entry, hence the "(unknown)".
    EXPECT_EQ("Morvanta Version (unknown)", about.line);
    EXPECT_NE(0u, about.picture);
    // The object still holds the bitmap after its window has gone.
    EXPECT_EQ(about.GetBitmap(), about.picture);
    EXPECT_FALSE(about.IsCreated()) << "the window goes when the loop ends";
    // Each choice runs one loop; the object stays for the next time.
    UI_Script::Push("dialog", "20000 click 40,50");
    EXPECT_EQ(IDOK, about.Show());
    std::vector<std::string> dialogs = UI_Transcript::GetTexts("dialog");
    EXPECT_NE(dialogs.end(), std::find(dialogs.begin(), dialogs.end(), "20000 click 40,50"));
    // A bitmap of each show is released before the next load and at the end.
    size_t objects = WIN32_GetLiveObjectCount();
    {
        ShownAbout other;
        other.Show();
        // One more object although the window is closed: the bitmap belongs to the dialog object
        // and goes with it at the end of the block.
        EXPECT_EQ(objects + 1, WIN32_GetLiveObjectCount());
    }
    EXPECT_EQ(objects, WIN32_GetLiveObjectCount());
}

class XCHG_VersionedDialogsTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        // The version line comes after the dialog's END, as an entry of its own beside the bitmap
        // and the dialog.
        Start(m_plugin, std::string(kDialogs) + "VERSION ProductVersion \"3.1.4\"\n");
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_VersionedDialogsTest, TheAboutBoxShowsTheModulesProductVersion) {
    ShownAbout about;
    about.Show();
    EXPECT_EQ("Morvanta Version 3.1.4", about.line);
}

class XCHG_BareDialogsTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        // A module with no framework resources at all.
        XCHG_CurrentTestPlugin() = &m_plugin;
        std::string error;
        // Adds the module directly instead of through Start, with one string as its whole resource
        // text. If Add fails, SetUp ends here and StartUp is not run.
        ASSERT_TRUE(UI_PluginHost::Add(Folder() + "/plug_ins/Bare.api", &XCHG_TestPlugInMain, "STRING 1 \"x\"\n", error));
        UI_PluginHost::StartUp();
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_BareDialogsTest, AMissingTemplateMakesNoAboutBox) {
    ShownAbout about;
    // Without a window there is no loop to run, so the answer is -1 rather than a button's id, and
    // the line keeps its initial empty value.
    EXPECT_EQ(-1, about.Show());
    EXPECT_TRUE(about.line.empty());
}

}  // namespace
