/*
 * Builds menus and items through AV calls, the way a plug-in would, and checks the outcome through
 * UI_Menus, which looks at the same objects from the host's side. Handles that come from a New or
 * Acquire call carry a reference that a Release call gives back, while a menu holds its items by
 * itself. Callbacks get their state through a data pointer or through g_enabled, so the pointed-to
 * counters have to live as long as the items may be executed. Test items carry names starting with
 * "Test:" to stand apart from the host's own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UI/UI_Menus.h"
#include "UI_TestSupport.h"

namespace {

using UI_MenusTest = UI_Fixture;

// What Enabled reports. It outlives a single test, so a test that sets it to 0 has to put it back
// to 1.
ASBool g_enabled = 1;
// The data pointer must be the int that was registered along with the procedure.
void CountExecute(void* data) { ++*static_cast<int*>(data); }
ASBool Enabled(void*) { return g_enabled; }
ASBool Marked(void*) { return 1; }

// The name serves as title too, so a title query on such an item reads back its name. The caller
// owns the returned reference.
AVMenuItem NewItem(const char* name, AVMenu submenu = 0) {
    return AV(AVMenuItemNew, name, name, submenu, 0, 0, 0, 0, 0);
}

TEST_F(UI_MenusTest, TheMenuBarHasWhatPlugInsLookFor) {
    AVMenubar bar = AV(AVAppGetMenubar);
    AVMenu advanced = AV(AVMenubarAcquireMenuByName, bar, "Advanced");
    ASSERT_NE(0u, advanced);
    AVMenuItem end = AV(AVMenubarAcquireMenuItemByName, bar, "endTooldGroup1");
    ASSERT_NE(0u, end);
    EXPECT_EQ(advanced, AV(AVMenuItemGetParentMenu, end));
    // An item that is not in the menu has the index -1, so 0 or more proves that the item sits
    // directly in this menu.
    EXPECT_LE(0, AV(AVMenuGetMenuItemIndex, advanced, end));
    // "UsingExtensions" is a menu; "AboutExtensions" an item with a submenu.
    AVMenu help = AV(AVMenubarAcquireMenuByName, bar, "UsingExtensions");
    EXPECT_NE(0u, help);
    AVMenuItem about = AV(AVMenubarAcquireMenuItemByName, bar, "AboutExtensions");
    ASSERT_NE(0u, about);
    AVMenu aboutMenu = AV(AVMenuItemAcquireSubmenu, about);
    EXPECT_NE(0u, aboutMenu);
    EXPECT_EQ(0u, AV(AVMenubarAcquireMenuByName, bar, "NoSuchMenu"));
    EXPECT_EQ(0u, AV(AVMenubarAcquireMenuItemByName, bar, "NoSuchItem"));
    // One release for each Acquire call above. The menu bar came from a Get call and is not
    // released.
    for (AVMenu m : {advanced, help, aboutMenu}) AV(AVMenuRelease, m);
    for (AVMenuItem i : {end, about}) AV(AVMenuItemRelease, i);
    // Releasing what was acquired leaves the menu bar as it was.
    EXPECT_NE(0u, UI_Menus::FindMenu("Advanced"));
    EXPECT_NE(0u, UI_Menus::FindItem("AboutExtensions"));
}

TEST_F(UI_MenusTest, ItemsAreFoundByNameThroughSubmenusAndPlacedByIndex) {
    AVMenu sub = AV(AVMenuNew, "Sub", "Test:Sub", 0);
    AVMenuItem holder = NewItem("Test:Holder", sub);
    AVMenu advanced = UI_Menus::FindMenu("Advanced");
    // Hanging the holder into a menu of the menu bar is what makes "Test:Sub" and its items
    // reachable for the searches by name below.
    AV(AVMenuAddMenuItem, advanced, holder, 0);
    AVMenuItem a = NewItem("Test:A");
    AVMenuItem b = NewItem("Test:B");
    AVMenuItem c = NewItem("Test:C");
    // An index inserts before the item that is there now: A alone, then B at 0 gives B, A, then C
    // at 1 gives B, C, A.
    AV(AVMenuAddMenuItem, sub, a, APPEND_MENUITEM);
    AV(AVMenuAddMenuItem, sub, b, 0);
    AV(AVMenuAddMenuItem, sub, c, 1);
    EXPECT_EQ((std::vector<std::string>{"Test:B", "Test:C", "Test:A"}), UI_Menus::GetItemNames(sub));
    EXPECT_EQ(3, AV(AVMenuGetNumMenuItems, sub));
    EXPECT_EQ(sub, UI_Menus::FindMenu("Test:Sub"));
    EXPECT_EQ(c, UI_Menus::FindItem("Test:C"));
    // The index looks at direct items only: C is below Advanced, but inside the submenu.
    EXPECT_EQ(-1, AV(AVMenuGetMenuItemIndex, advanced, c));
    // Indexes count from 0, so 2 is the last of three items, and 3 is answered with 0 instead of a
    // handle.
    AVMenuItem byIndex = AV(AVMenuAcquireMenuItemByIndex, sub, 2);
    EXPECT_EQ(a, byIndex);
    EXPECT_EQ(0u, AV(AVMenuAcquireMenuItemByIndex, sub, 3));
    AV(AVMenuItemRelease, byIndex);
    // Room for three characters and the terminator. "Test:C" is cut to "Tes", and the returned
    // length is the 3 characters written, not the 6 of the whole title.
    char title[4];
    EXPECT_EQ(3, AV(AVMenuItemGetTitle, c, title, sizeof title));
    EXPECT_STREQ("Tes", title);
    EXPECT_STREQ("Test:C", HOST_Core::ASAtomGetString(AV(AVMenuItemGetName, c)));
    // A menu cannot come to contain itself.
    EXPECT_NE(0, HostError([&] { AV(AVMenuAddMenuItem, sub, holder, 0); }));
}

TEST_F(UI_MenusTest, RemovingAndReleasingEndTheirObjects) {
    // Counts taken before anything is created. Coming back to them at the end shows that no menu
    // or item is left over.
    size_t menus = UI_Menus::CountMenus(), items = UI_Menus::CountItems();
    AVMenu sub = AV(AVMenuNew, "Sub", "Test:Sub", 0);
    AVMenuItem holder = NewItem("Test:Holder", sub);
    AV(AVMenuAddMenuItem, UI_Menus::FindMenu("Tools"), holder, APPEND_MENUITEM);
    AVMenuItem inner = NewItem("Test:Inner");
    AV(AVMenuAddMenuItem, sub, inner, 0);
    // The caller's references go; what the menus hold stays.
    AV(AVMenuRelease, sub);
    AV(AVMenuItemRelease, holder);
    AV(AVMenuItemRelease, inner);
    EXPECT_EQ(inner, UI_Menus::FindItem("Test:Inner"));
    // Removing the holder takes its submenu and the submenu's items along.
    AV(AVMenuItemRemove, holder);
    EXPECT_EQ(0u, UI_Menus::FindItem("Test:Inner"));
    EXPECT_EQ(menus, UI_Menus::CountMenus());
    EXPECT_EQ(items, UI_Menus::CountItems());
    // Stale handles are refused with a host error, never reach another object.
    EXPECT_NE(0, HostError([&] { AV(AVMenuItemRelease, holder); }));
    EXPECT_NE(0, HostError([&] { AV(AVMenuGetNumMenuItems, sub); }));
}

TEST_F(UI_MenusTest, ExecuteAsksEnabledFirstAndRunsTheProcedure) {
    AVMenuItem item = NewItem("Test:Run");
    AV(AVMenuAddMenuItem, UI_Menus::FindMenu("Tools"), item, APPEND_MENUITEM);
    int runs = 0;
    // The address of runs is what CountExecute gets as its data, so runs goes up once per actual
    // execution.
    AV(AVMenuItemSetExecuteProc, item, UI_Callback(&CountExecute), &runs);
    AV(AVMenuItemSetComputeEnabledProc, item, UI_Callback(&Enabled), nullptr);
    AV(AVMenuItemSetComputeMarkedProc, item, UI_Callback(&Marked), nullptr);
    g_enabled = 1;
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute("Test:Run"));
    EXPECT_EQ(1, runs);
    g_enabled = 0;
    // The enabled procedure is asked anew at each attempt: with 0 the execute procedure is skipped
    // and runs stays 1.
    EXPECT_EQ(UI_Menus::Result::Disabled, UI_Menus::Execute("Test:Run"));
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(UI_Menus::IsMarked("Test:Run"));
    EXPECT_EQ(UI_Menus::Result::NotFound, UI_Menus::Execute("Test:Missing"));
    // The disabled attempt is recorded as well, so there are two entries for one run. The missing
    // name leaves none.
    EXPECT_EQ((std::vector<std::string>{"Test:Run", "Test:Run"}), UI_Transcript::GetTexts("menu"));
    g_enabled = 1;
    // A callback handle that is not a callback is refused.
    EXPECT_NE(0, HostError([&] { AV(AVMenuItemSetExecuteProc, item, 0xDEAD, nullptr); }));
}

// The search ends at the first item for which this returns 1. The comparison is by bytes, so
// capital letters sort before small ones.
ASBool FindNotSmaller(AVMenuItem item, void* data) {
    const char* name = HOST_Core::ASAtomGetString(AV(AVMenuItemGetName, item));
    return std::strcmp(name, static_cast<const char*>(data)) >= 0 ? 1 : 0;
}

TEST_F(UI_MenusTest, PredicateSearchVisitsTheMenuBarInOrder) {
    // The const_cast only fits the string to the void pointer parameter; FindNotSmaller does not
    // write through it.
    AVMenuItem found = AV(AVMenubarAcquireMenuItemByPredicate, AV(AVAppGetMenubar), &FindNotSmaller,
                          const_cast<char*>("Redo"));
    // In menu-bar order (File: Open, Close, Quit; Edit: Undo, Redo) the first
    // name not smaller than "Redo" is "Undo".
    ASSERT_NE(0u, found);
    EXPECT_EQ("Undo", UI_Menus::GetItemName(found));
    AV(AVMenuItemRelease, found);
}

// Runs when a context menu is being built. The item is released right after it was added, since
// the menu holds it from then on; keeping the reference would make the item outlive the menu and
// break the item count below.
void AddContextItem(ASAtom, AVMenu menu, void*, void* data) {
    AVMenuItem item = AV(AVMenuItemNew, "Pick", "Test:Pick", 0, 0, 0, 0, 0, 0);
    AV(AVMenuItemSetExecuteProc, item, UI_Callback(&CountExecute), data);
    AV(AVMenuAddMenuItem, menu, item, APPEND_MENUITEM);
    AV(AVMenuItemRelease, item);
}

TEST_F(UI_MenusTest, ContextMenusAreBuiltByTheRegisteredProcedures) {
    int runs = 0;
    AV(AVAppRegisterForContextMenuAddition, HOST_Core::ASAtomFromString("Page"), UI_Callback(&AddContextItem), &runs);
    size_t items = UI_Menus::CountItems();
    // The procedure is registered for "Page" only. There "Test:Pick" is found and run, while the
    // same name in a "Document" menu is not found.
    EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "Test:Pick"));
    EXPECT_EQ(1, runs);
    EXPECT_EQ(UI_Menus::Result::NotFound, UI_Menus::ChooseContextMenuItem("Page", "Test:Other"));
    EXPECT_EQ(UI_Menus::Result::NotFound, UI_Menus::ChooseContextMenuItem("Document", "Test:Pick"));
    // The context menu and its released items are gone afterwards.
    EXPECT_EQ(items, UI_Menus::CountItems());
}

}  // namespace
