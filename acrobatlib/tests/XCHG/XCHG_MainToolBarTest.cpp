// The maker's shared toolbar: made (with its position and end separator)
// when no plug-in has made it, found by its name when one has, the host's
// application toolbar on hosts older than 6, and the maker's tools submenu.
#include "UI/UI_AcroView.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "XCHG/XCHG_MainToolBar.h"
#include "XCHG/XCHG_TestSupport.h"

namespace {

class XCHG_MainToolBarTest : public XCHG_Fixture {
protected:
    void TearDown() override {
        XCHG_MainToolBar::ResetForTests();
        XCHG_Fixture::TearDown();
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_MainToolBarTest, MadeWhenMissingAndFoundOnceMade) {
    Start(m_plugin);
    ASSERT_EQ(UI_ToolBars::Find("VORN:XCHG_VornToolBar"), 0);
    AVToolBar made = XCHG_MainToolBar::Instance().GetToolBar();
    ASSERT_NE(made, 0);
    EXPECT_EQ(UI_ToolBars::Find("VORN:XCHG_VornToolBar"), made);
    EXPECT_EQ(UI_ToolBars::GetTitle(made), "Vorn Tools");
    EXPECT_TRUE(UI_ToolBars::HasPosition(made));
    EXPECT_EQ(UI_ToolBars::GetButtonNames(made),
              std::vector<std::string>{"VORN:XCHG_VornToolBar:VORN:EndToolBarSeparator"});
    // Asked again, the same toolbar; a module that starts afresh finds it by name.
    EXPECT_EQ(XCHG_MainToolBar::Instance().GetToolBar(), made);
    XCHG_MainToolBar::ResetForTests();
    EXPECT_EQ(XCHG_MainToolBar::Instance().GetToolBar(), made);
}

TEST_F(XCHG_MainToolBarTest, AnotherPluginsToolbarIsShared) {
    Start(m_plugin);
    auto toolBarNew = UI_AcroView::GetTable().GetAs<HOST_PROC_AVToolBarNew>(HOST_SEL_AVToolBarNew);
    AVToolBar other = toolBarNew("VORN:XCHG_VornToolBar", "Vorn Tools");
    EXPECT_EQ(XCHG_MainToolBar::Instance().GetToolBar(), other);
    EXPECT_TRUE(UI_ToolBars::GetButtonNames(other).empty()) << "nothing of a second toolbar is added";
}

TEST_F(XCHG_MainToolBarTest, OldHostsGiveTheApplicationToolbar) {
    UI_App::SetVersionText("5.0");
    m_plugin.required = 0;
    Start(m_plugin);
    EXPECT_EQ(XCHG_MainToolBar::Instance().GetToolBar(), UI_ToolBars::GetMainToolBar());
    EXPECT_EQ(UI_ToolBars::Find("VORN:XCHG_VornToolBar"), 0);
}

TEST_F(XCHG_MainToolBarTest, MenuItemsGoToTheMakersToolsSubmenu) {
    Start(m_plugin, "STRING 10010 \"Compare\"\n");
    XCHG_AVMenuItemObj item;
    item.Create(10010, "Compare", 0, 0, 0);
    XCHG_MainToolBar::Instance().AddMenuItem(item);
    EXPECT_EQ(UI_Menus::GetMenuName(UI_Menus::GetParent(item.GetItem())), "VORN:VornToolsSubMenuName");
    EXPECT_EQ(UI_Menus::CountItemsNamed("VORN_Test:Compare"), 1u);
}

}  // namespace
