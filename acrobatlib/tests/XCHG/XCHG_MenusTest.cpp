/*
 * Runs menu items, submenus, the about and help items and a toolbar against a simulated host, and
 * reads the outcome back from that host instead of from the objects under test. Before each test
 * the fixture starts the plug-in with a small string table and empties the transcript, so alerts,
 * notes and opened documents found later come from the test itself. Titles are given as ids of
 * that table, while names are built from the plug-in's name. Several tests count items, callbacks,
 * buttons or live objects before and after, which is how leftovers of a second Create or of a
 * teardown show up.
 */
#include <gtest/gtest.h>

#include "HOST/HOST_Kernel.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVMenuObj.h"
#include "XCHG/XCHG_AboutMenuItem.h"
#include "XCHG/XCHG_Dialog.h"
#include "XCHG/XCHG_HelpMenuItem.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_ToolBar.h"
#include "XCHG_TestSupport.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace XCHG_MenusTest_cases {

namespace {

// Ids 10 to 13 are titles, 50 is the icon bitmap and 60 holds the full item name that the position
// lookup searches for. Id 999 has to stay out of this table, because a test expects the unknown-ID
// title for it.
const char kStrings[] = "STRING 10 \"Ten\"\nSTRING 11 \"Eleven\"\nSTRING 12 \"Help\"\nSTRING 13 \"About\"\n"
                        "BITMAP 50 16 16\nSTRING 60 \"VORN_Test:B\"\n";

class XCHG_MenusTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        // Start comes before the clearing below, so that nothing written while the plug-in starts
        // can upset the exact transcript comparisons.
        Start(m_plugin, kStrings);
        UI_Transcript::Clear();
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_MenusTest, ItemsAreNamedAfterThePluginAndTitledFromTheStringTable) {
    XCHG_AVMenuItemObj item;
    item.Create(10, "First", 'F', 0, 0);
    EXPECT_EQ("VORN_Test:First", UI_Menus::GetItemName(item.GetItem()));
    EXPECT_EQ("Ten", UI_Menus::GetItemTitle(item.GetItem()));
    XCHG_AVMenuItemObj unknown;
    unknown.Create(999, "Second", 0, 0, 0);
    EXPECT_EQ("*** Unknown string ID: 999 ***", UI_Menus::GetItemTitle(unknown.GetItem()));
    XCHG_AVMenuItemObj longName;
    // The prefix "VORN_Test:" and 300 letters make 310 characters, of which 255 are kept.
    longName.Create(10, std::string(300, 's').c_str(), 0, 0, 0);
    EXPECT_EQ(255u, UI_Menus::GetItemName(longName.GetItem()).size());
    // With a plug-in name of 300 letters the cut at 255 falls inside the prefix, so neither the
    // colon nor "Sub" is left in the menu's name.
    m_plugin.name = std::string(300, 'n');
    XCHG_AVMenuObj menu;
    menu.Create(11, "Sub");
    EXPECT_EQ(std::string(255, 'n'), UI_Menus::GetMenuName(menu.GetMenu()));
    m_plugin.name = "VORN_Test";
    menu.Remove();
}

// Two Creates on one object must cost as much as one. The counts are taken before the object
// exists and compared after the second Create and again after Remove.
TEST_F(XCHG_MenusTest, CreatingAgainLeavesOneItemAndReleasesWhatTheFirstHeld) {
    size_t items = UI_Menus::CountItems();
    size_t callbacks = HOST_Kernel::CountCallbacks();
    size_t objects = WIN32_GetLiveObjectCount();
    XCHG_AVMenuItemObj item;
    item.Create(10, "Twice", 0, 0, 50);
    EXPECT_NE(0u, item.GetIcon());
    AVMenuItem first = item.GetItem();
    item.Create(11, "Twice", 0, 0, 50);
    EXPECT_NE(first, item.GetItem());
    EXPECT_EQ(items + 1, UI_Menus::CountItems());
    // Three callbacks are what one item holds; a first item that was not released would leave more
    // than that here.
    EXPECT_EQ(callbacks + 3, HOST_Kernel::CountCallbacks());
    // The one extra object is the icon made from bitmap 50. A count of two would mean that the
    // first icon was still alive.
    EXPECT_EQ(objects + 1, WIN32_GetLiveObjectCount());
    item.Remove();
    item.Remove();  // nothing held: nothing happens
    EXPECT_EQ(items, UI_Menus::CountItems());
    EXPECT_EQ(callbacks, HOST_Kernel::CountCallbacks());
    EXPECT_EQ(objects, WIN32_GetLiveObjectCount());
    // The host's removal failing is swallowed (the item is gone already).
    item.Create(10, "Gone", 0, 0, 0);
    // Takes the item away behind the wrapper's back. The object still holds the old handle, so its
    // own Remove now asks for an item that is gone, and it must end with a zero handle all the
    // same.
    XCHG_AVMenuItemRemove(item.GetItem());
    item.Remove();
    EXPECT_EQ(0u, item.GetItem());
}

// Receives the calls of a bound item: runs counts the executions, and enabled is the answer given
// when the host asks whether the item may run.
struct Target {
    int runs = 0;
    ASBool enabled = 1;
    void Run() { ++runs; }
    ASBool Enabled() { return enabled; }
};

TEST_F(XCHG_MenusTest, TemplateItemsCallTheirMembersOrTheDefaults) {
    Target target;
    // Two members are bound, the command and the enabling test. No member for the mark is given,
    // so the default applies and the item shows as unmarked below.
    XCHG_MenuItem<Target> bound(&target, &Target::Run, &Target::Enabled);
    bound.Create(10, "Bound", 0, 0, 0);
    XCHG_AVMenuAddMenuItem(UI_Menus::FindMenu("Tools"), bound.GetItem(), APPEND_MENUITEM);
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("VORN_Test:Bound"));
    EXPECT_EQ(1, target.runs);
    target.enabled = 0;
    EXPECT_EQ(UI_Menus::Result::Disabled, UI_Menus::Execute("VORN_Test:Bound"));
    EXPECT_FALSE(UI_Menus::IsMarked("VORN_Test:Bound"));
    // Without an object or members the item is enabled, and running it shows an alert with the
    // item's title, here "Eleven" from id 11.
    XCHG_MenuItem<Target> bare;
    bare.Create(11, "Bare", 0, 0, 0);
    XCHG_AVMenuAddMenuItem(UI_Menus::FindMenu("Tools"), bare.GetItem(), APPEND_MENUITEM);
    EXPECT_TRUE(UI_Menus::IsEnabled("VORN_Test:Bare"));
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("VORN_Test:Bare"));
    EXPECT_EQ((std::vector<std::string>{"MenuItem: Eleven Execute callback invoked"}), UI_Transcript::GetTexts("alert"));
    EXPECT_EQ("icon 3 (note), buttons OK, beep, answer OK (default)", UI_Transcript::GetLines().back().detail);
}

// Stands in for a real dialog: it opens no window and counts how often it is asked to show itself.
struct CountingDialog : XCHG_Dialog {
    int shown = 0;
    LRESULT Show() override { return ++shown; }
};

TEST_F(XCHG_MenusTest, TheAboutItemStandsInTheAboutSubmenuAndShowsItsDialog) {
    CountingDialog dialog;
    XCHG_AboutMenuItem about;
    about.Create(13, &dialog);
    EXPECT_EQ("VORN_Test:ExtensionAboutVORN_Test", UI_Menus::GetItemName(about.GetItem()));
    EXPECT_EQ("AboutExtensionsMenu", UI_Menus::GetMenuName(UI_Menus::GetParent(about.GetItem())));
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("VORN_Test:ExtensionAboutVORN_Test"));
    EXPECT_EQ(1, dialog.shown);
    about.Remove();
    // Remove gives up the dialog pointer along with the item, so the object keeps no link to a
    // dialog that may go away before it.
    EXPECT_EQ(nullptr, about.GetDialog());
    // Without a dialog nothing happens; without the about submenu the item stands in no menu.
    XCHG_AVMenuItemRemove(UI_Menus::FindItem("AboutExtensions"));
    about.Create(13, nullptr);
    EXPECT_EQ(0u, UI_Menus::GetParent(about.GetItem()));
    // Called directly, as the item stands in no menu. The empty alert list also shows that the
    // about item does not fall back on the alert of an unbound item.
    about.Execute();
    EXPECT_TRUE(UI_Transcript::GetTexts("alert").empty());
}

TEST_F(XCHG_MenusTest, TheHelpItemOpensItsDocumentOrSaysWhereItLooked) {
    XCHG_HelpMenuItem help;
    help.Create(12, "Missing.pdf");
    EXPECT_EQ("VORN_Test:ExtensionHelpVORN_Test", UI_Menus::GetItemName(help.GetItem()));
    EXPECT_EQ("UsingExtensions", UI_Menus::GetMenuName(UI_Menus::GetParent(help.GetItem())));
    UI_Menus::Execute("VORN_Test:ExtensionHelpVORN_Test");
    // The path is put together from the plug-in's folder, Help, ENU and the file name, and the
    // note shows it in full after two carriage returns.
    EXPECT_EQ((std::vector<std::string>{"Unable to find the help file:\r\r" + Folder() + "/plug_ins/Help/ENU/Missing.pdf"}),
              UI_Transcript::GetTexts("note"));
    std::filesystem::create_directories(Folder() + "/plug_ins/Help/ENU");
    // Three steps up from VORN_TEST_DATA lead to the directory that holds pdflib, so moving either
    // test folder breaks this copy.
    std::filesystem::copy_file(std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() /
                                   "pdflib/tests/data/gs_two_pages_1_7.pdf",
                               Folder() + "/plug_ins/Help/ENU/Guide.pdf");
    // The file name can change while the item stays in its menu; the next execution uses the new
    // name.
    help.SetHelpFile("Guide.pdf");
    UI_Menus::Execute("VORN_Test:ExtensionHelpVORN_Test");
    EXPECT_EQ((std::vector<std::string>{"Guide.pdf"}), UI_Transcript::GetTexts("document"));
    help.Remove();
    help.Execute();  // no file name: nothing
    // The one note counted is the earlier one about Missing.pdf: neither the opened guide nor the
    // execution after Remove adds another.
    EXPECT_EQ(1u, UI_Transcript::Count("note"));
}

TEST_F(XCHG_MenusTest, SubmenusAndPositionsByName) {
    XCHG_AVMenuObj menu;
    AVMenu first = menu.Create(11, "HelpSubMenu");
    AVMenu second = menu.Create(11, "HelpSubMenu");
    EXPECT_NE(first, second);
    EXPECT_EQ("VORN_Test:HelpSubMenu", UI_Menus::GetMenuName(second));
    EXPECT_EQ("", UI_Menus::GetMenuName(first)) << "the first submenu is gone";
    XCHG_AVMenuItemObj a, b;
    a.Create(10, "A", 0, 0, 0);
    b.Create(10, "B", 0, 0, 0);
    menu.AddMenuItem(a, APPEND_MENUITEM);
    // B goes in front of A, which gives the order B, A and makes 0 the position expected for B
    // further down.
    menu.AddMenuItemBefore(b, a.GetItem());
    EXPECT_EQ((std::vector<std::string>{"VORN_Test:B", "VORN_Test:A"}), UI_Menus::GetItemNames(second));
    // The holder puts the submenu on the menu bar so that the lookup finds its
    // items; its name sorts before the text sought.
    XCHG_AVMenuItemObj holder;
    holder.CreateInSubmenu(11, "A0Holder", second);
    XCHG_AVMenuAddMenuItem(UI_Menus::FindMenu("Tools"), holder.GetItem(), 0);
    EXPECT_EQ(0, XCHG_FindMenuItemPosition(second, 60));  // "VORN_Test:B" names b exactly
    menu.Remove();
    menu.Remove();
}

TEST_F(XCHG_MenusTest, TheToolsSubmenuIsMadeOnceAndPlacedBeforeEndTooldGroup1) {
    XCHG_ToolBar toolBar;
    AVToolBarPositionRec position{};
    // Host records carry their own size, which has to be set before the record is handed over; the
    // other fields stay zero.
    position.size = sizeof position;
    toolBar.Create("VORN:TestBar", "Test", position);
    EXPECT_EQ((std::vector<std::string>{"VORN:TestBar:VORN:EndToolBarSeparator"}),
              UI_ToolBars::GetButtonNames(toolBar.GetToolBar()));
    EXPECT_TRUE(UI_ToolBars::HasPosition(toolBar.GetToolBar()));
    XCHG_AVMenuItemObj a, b;
    a.Create(10, "A", 0, 0, 0);
    b.Create(10, "B", 0, 0, 0);
    // The first call has to make the shared submenu and its holder item, and the second has to
    // find them by name. Each new item goes to the front, so adding A and then B gives B, A.
    toolBar.AddMenuItem("VORN:TestBar", a);
    toolBar.AddMenuItem("VORN:TestBar", b);
    AVMenu tools = UI_Menus::FindMenu("VORN:VornToolsSubMenuName");
    ASSERT_NE(0u, tools);
    EXPECT_EQ((std::vector<std::string>{"VORN_Test:B", "VORN_Test:A"}), UI_Menus::GetItemNames(tools));
    std::vector<std::string> advanced = UI_Menus::GetItemNames(UI_Menus::FindMenu("Advanced"));
    // The holder item is placed directly before endTooldGroup1, not at the end of the menu, and
    // its name carries the plug-in's prefix although the submenu's own name does not.
    EXPECT_EQ((std::vector<std::string>{"Accessibility", "VORN_Test:VORN:VornToolsMenuName", "endTooldGroup1",
                                        "GeneralPrefs"}),
              advanced);
    EXPECT_EQ("Vorn Tools", UI_Menus::GetItemTitle(UI_Menus::FindItem("VORN_Test:VORN:VornToolsMenuName")));
    EXPECT_EQ(1u, UI_Menus::CountItemsNamed("VORN_Test:VORN:VornToolsMenuName"));
}

TEST_F(XCHG_MenusTest, OnVersionSixTheToolbarsOwnMenuGetsASeparatorFirst) {
    UI_App::SetVersion(6, 0);
    XCHG_ToolBar toolBar;
    AVToolBarPositionRec position{};
    position.size = sizeof position;
    toolBar.Create("VORN:SixBar", "Six", position);
    XCHG_AVMenuItemObj a, b;
    a.Create(10, "A", 0, 0, 0);
    b.Create(10, "B", 0, 0, 0);
    toolBar.AddMenuItem("VORN:SixBar", a);
    toolBar.AddMenuItem("VORN:SixBar", b);
    // On this version the host has an item named after the toolbar, and its submenu takes the
    // tools in place of the shared submenu.
    AVMenu menu = UI_Menus::GetSubmenu(UI_Menus::FindItem("VORN:SixBar"));
    // The separator divides the plug-in's items from the host's Hide item. Later items are put in
    // front of it, so two additions still leave one separator.
    EXPECT_EQ((std::vector<std::string>{"VORN_Test:B", "VORN_Test:A", "VORN:VornToolsMenuBarSeparator",
                                        "VORN:SixBar:Hide"}),
              UI_Menus::GetItemNames(menu));
    EXPECT_EQ(0u, UI_Menus::FindMenu("VORN:VornToolsSubMenuName"));
}

TEST_F(XCHG_MenusTest, ATeardownTakesTheToolbarsSeparatorAndHolderAway) {
    size_t buttons = UI_ToolBars::CountButtons();
    size_t items = UI_Menus::CountItems();
    AVToolBar bar = 0;
    {
        // The item is declared after the toolbar and is therefore destroyed before it, so the
        // toolbar's teardown finds the item already out of the menu.
        XCHG_ToolBar toolBar;
        AVToolBarPositionRec position{};
        position.size = sizeof position;
        toolBar.Create("VORN:Gone", "Gone", position);
        bar = toolBar.GetToolBar();
        XCHG_AVMenuItemObj a;
        a.Create(10, "A", 0, 0, 0);
        toolBar.AddMenuItem("VORN:Gone", a);
    }
    EXPECT_EQ(buttons, UI_ToolBars::CountButtons());
    EXPECT_EQ(items, UI_Menus::CountItems());
    EXPECT_EQ(bar, UI_ToolBars::Find("VORN:Gone")) << "the host's toolbar itself stays";
}

}  // namespace

}  // namespace XCHG_MenusTest_cases
