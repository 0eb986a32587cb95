// The compare plug-in object: what it puts into the host when it starts (its
// menu item, first in the host's Tools menu and then in the maker's tools
// submenu, its button on the maker's shared toolbar, help and About items,
// the progress texts), the toolbar shared with other plug-ins, a full
// toolbar, an old or read-only host, and the marked state while a command runs.
#include "DCMP_TestSupport.h"
#include "HOST/HOST_Kernel.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_AcroView.h"

namespace {

const char* const kMenuItem = "VORN_Compare:VORN:DCMP_CompareToolMenu";
const char* const kButton = "VORN:DCMP_CompareToolButton";

class DCMP_PluginTest : public DCMP_Fixture {};

TEST_F(DCMP_PluginTest, StartsWithItsMenuItemButtonHelpAndAbout) {
    std::string error;
    ASSERT_TRUE(UI_PluginHost::Add(Folder() + "/plug_ins/Selmor.api", &PlugInMain, DCMP_Resources(), error)) << error;
    UI_PluginHost::StartUp();
    DCMP_Plugin& plugin = *Current();
    ASSERT_NE(plugin.CompareMenuItem(), nullptr);
    AVMenuItem item = UI_Menus::FindItem(kMenuItem);
    ASSERT_NE(item, 0);
    // Once the host has finished starting, the command sits in the maker's
    // submenu with its icon, titled 10004.
    EXPECT_EQ(UI_Menus::GetItemTitle(item), "Morvanta Ostrevo");
    EXPECT_EQ(UI_Menus::GetMenuName(UI_Menus::GetParent(item)), "VORN:VornToolsSubMenuName");
    EXPECT_TRUE(UI_Menus::IsEnabled(kMenuItem));
    EXPECT_FALSE(UI_Menus::IsMarked(kMenuItem));

    AVToolBar shared = UI_ToolBars::Find("VORN:XCHG_VornToolBar");
    ASSERT_NE(shared, 0);
    EXPECT_EQ(UI_ToolBars::GetTitle(shared), "Vorn Tools");
    std::vector<std::string> buttons = UI_ToolBars::GetButtonNames(shared);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front(), kButton);  // before everything: the toolbar has no "endToolsGroup"
    EXPECT_EQ(UI_ToolBars::GetHelpText(UI_ToolBars::FindButton(kButton)), "Morvanta Ostrevo");
    EXPECT_TRUE(UI_ToolBars::IsEnabled(kButton));
    EXPECT_FALSE(UI_ToolBars::IsMarked(kButton));

    AVMenuItem help = UI_Menus::FindItem("VORN_Compare:ExtensionHelpVORN_Compare");
    ASSERT_NE(help, 0);
    EXPECT_EQ(UI_Menus::GetItemTitle(help), "Morvanta Ostrevo...");
    EXPECT_EQ(UI_Menus::GetMenuName(UI_Menus::GetParent(help)), "UsingExtensions");
    EXPECT_EQ(plugin.Factory().GetTitle(0), L"Comparing...");
    EXPECT_EQ(plugin.Factory().GetTitle(1), L"Creating Ink Differences Layer...");
    EXPECT_EQ(plugin.Factory().GetCancelLabel(0), L"Cancel");
}

// Records where the command stood when the host had finished starting.
class StartingPlugin : public DCMP_Plugin {
public:
    void InitializeFinished() override {
        AVMenuItem item = UI_Menus::FindItem(kMenuItem);
        title = UI_Menus::GetItemTitle(item);
        menu = UI_Menus::GetMenuName(UI_Menus::GetParent(item));
        DCMP_Plugin::InitializeFinished();
    }
    std::string title, menu;
};

TEST_F(DCMP_PluginTest, BeforeTheHostHasStartedTheCommandIsInTheToolsMenu) {
    Maker() = [] { return std::make_unique<StartingPlugin>(); };
    Start();
    auto& plugin = static_cast<StartingPlugin&>(*Current());
    EXPECT_EQ(plugin.title, "Morvanta Ostrevo...");
    EXPECT_EQ(plugin.menu, "Tools");
    EXPECT_EQ(UI_Menus::CountItemsNamed(kMenuItem), 1u);
}

TEST_F(DCMP_PluginTest, TheMakersToolbarIsSharedWithAnotherPluginThatMadeIt) {
    // Another of the maker's plug-ins made it before.
    auto toolBarNew = UI_AcroView::GetTable().GetAs<HOST_PROC_AVToolBarNew>(HOST_SEL_AVToolBarNew);
    AVToolBar made = toolBarNew("VORN:XCHG_VornToolBar", "Vorn Tools");
    Start();
    EXPECT_EQ(UI_ToolBars::Find("VORN:XCHG_VornToolBar"), made);
    std::vector<std::string> buttons = UI_ToolBars::GetButtonNames(made);
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), kButton), 1);
}

TEST_F(DCMP_PluginTest, AFullToolbarLeavesTheButtonOutButTheMenuItemWorks) {
    UI_ToolBars::SetCapacity(1);
    Start();
    const std::vector<std::string> alerts = Texts("box");
    EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(),
                            [](const std::string& t) { return t.find("not enough room") != std::string::npos; }),
              1);
    std::vector<std::string> buttons = UI_ToolBars::GetButtonNames(UI_ToolBars::Find("VORN:XCHG_VornToolBar"));
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), kButton), 0);
    EXPECT_NE(UI_Menus::FindItem(kMenuItem), 0);
}

TEST_F(DCMP_PluginTest, AnOldOrReadOnlyHostGetsNoCommand) {
    struct Case {
        const char* version;
        bool canEdit;
        bool alert;
    } cases[] = {{"5.0", true, false}, {"7.0", false, true}};
    for (const Case& c : cases) {
        SetUp();
        UI_App::SetVersionText(c.version);
        HOST_Kernel::SetConfiguration("CanEdit", c.canEdit ? 1 : 0);
        Start();
        HOST_Kernel::SetConfiguration("CanEdit", 1);
        EXPECT_EQ(UI_Menus::FindItem(kMenuItem), 0) << c.version;
        EXPECT_EQ(UI_ToolBars::FindButton(kButton), 0) << c.version;
        EXPECT_EQ(!Texts("box").empty(), c.alert) << c.version;
        TearDown();
    }
}

// Records the marked state of the menu item and the button while the
// operations of a compare run.
class MarkedPlugin : public DCMP_Plugin {
public:
    ASInt32 RunOperations(const std::vector<GNRC_Operation>& operations) override {
        menuMarked = UI_Menus::IsMarked(kMenuItem);
        buttonMarked = UI_ToolBars::IsMarked(kButton);
        return DCMP_Plugin::RunOperations(operations);
    }
    bool menuMarked = false;
    bool buttonMarked = false;
};

TEST_F(DCMP_PluginTest, MenuItemAndButtonAreMarkedExactlyWhileACompareRuns) {
    Maker() = [] { return std::make_unique<MarkedPlugin>(); };
    Start();
    Open(DCMP_TestData("compare_a.pdf"));
    Open(DCMP_TestData("compare_b.pdf"));
    Answer("dialog=1100 press 1109");
    Answer("dialog=1100 press 1114");
    ASSERT_EQ(UI_ToolBars::Press(kButton), UI_ToolBars::Result::Done);
    auto& plugin = static_cast<MarkedPlugin&>(*Current());
    EXPECT_TRUE(plugin.menuMarked);
    EXPECT_TRUE(plugin.buttonMarked);
    EXPECT_FALSE(UI_Menus::IsMarked(kMenuItem));
    EXPECT_FALSE(UI_ToolBars::IsMarked(kButton));
}

}  // namespace
