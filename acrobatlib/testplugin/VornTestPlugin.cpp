// A small plug-in built from the framework, to prove the whole path: the
// handshake and start-up, preferences kept between runs, menu items in the
// maker's shared tools submenu, a toolbar with buttons, a tool, and error
// reports, the about box, and a dialog-manager dialog answered from the
// host's script. Built twice, with two names, so that two plug-ins share the
// submenu.
#include <string>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Object.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolButtonObj.h"
#include "XCHG/XCHG_AVToolObj.h"
#include "XCHG/XCHG_AboutMenuItem.h"
#include "XCHG/XCHG_FreebieAboutDialog.h"
#include "XCHG/XCHG_HelpMenuItem.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_PluginPreferences.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_Resources.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_ToolBar.h"
#include "XCHG/XCHG_ToolButtonTool.h"

#ifndef VORN_TEST_NAME
#define VORN_TEST_NAME "VORN_TestA"
#endif
#ifndef VORN_TEST_PREFS
#define VORN_TEST_PREFS "TestAPrefs"
#endif

namespace {

const std::string kName = VORN_TEST_NAME;
const std::string kToolBarName = "VORN:" + kName + "ToolBar";

class TestTool : public XCHG_AVToolObj {
public:
    ASAtom GetType() override { return PDFL_ASAtomFromString(("VORN:" + kName + "Tool").c_str()); }
    ASBool DoClick(AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16 clicks) override {
        char format[256];
        XCHG_LoadString(10021, format, sizeof format);
        std::string text = XCHG_FormatText(format, {static_cast<int>(x), static_cast<int>(y)}, 512);
        XCHG_AVAlertNote(text.c_str());
        return 1;
    }
};

// Dialog 3000: a text to type, OK and Cancel; its placement is kept in the
// preferences under "TestDialog".
class TextDialog : public ADMC_ModalDialogBase {
public:
    explicit TextDialog(XCHG_PluginPreferences* preferences) : ADMC_ModalDialogBase(0, preferences) {}
    std::string text;

    ADMErr Initialize() override {
        SetItemTextAndRedraw(3001, text);
        return kADMNoErr;
    }
    void Notify(ADMNotifierRef notifier) override {
        ADMItemRef item = sADMNotifier->GetItem(notifier);
        ASInt32 id = item ? sADMItem->GetID(item) : 0;
        if (id == 3002) {
            text = GetItemText(3001);
            EndDialog(3002, false);
        } else if (id == 3003) {
            EndDialog(3003, true);
        } else {
            ADMC_ModalDialogBase::Notify(notifier);
        }
    }
    std::string GetPrefsKey() override { return "TestDialog"; }
};

class HelloButton : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
};

class TestPlugin : public XCHG_Plugin {
public:
    const char* GetName() override { return kName.c_str(); }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }

    ASBool Initialize() override {
        if (!PDFL_ASGetConfiguration(PDFL_ASAtomFromString("CanEdit"))) return 0;
        m_preferences.Load(nullptr, VORN_TEST_PREFS);
        m_runs = m_preferences.Get("Runs", GLOB_Object()).GetType() == 2 ? m_preferences.Get("Runs", GLOB_Object()).GetInteger() : 0;
        m_help.Create(10001, "VornTestHelp.pdf");
        m_about.Create(10002, &m_aboutDialog);
        AVToolBarPositionRec position{};
        position.size = sizeof position;
        position.stackNum = 1;
        position.offset = 2147483647;
        position.order = 2147483647;
        m_toolBar.Create(kToolBarName.c_str(), ("Test " + kName).c_str(), position);
        m_tool.Register();
        m_toolButton.Create(&m_tool, ("VORN:" + kName + "ToolButton").c_str(), 1001, 10015);
        m_helloButton.Create(("VORN:" + kName + "HelloButton").c_str(), 1002, 10014);
        if (m_toolBar.HasRoom(2, 0)) {
            m_toolBar.AddButton(m_helloButton, "endToolsGroup");
            m_toolBar.AddButton(m_toolButton, "endToolsGroup");
        }
        return 1;
    }

    void InitializeFinished() override {
        m_hello.Create(10010, "Hello", 0, 0, 1003);
        m_fail.Create(10011, "Fail", 0, 0, 0);
        m_count.Create(10012, "Count", 0, 0, 0);
        m_assert.Create(10013, "Assert", 0, 0, 0);
        m_dialog.Create(10016, "Dialog", 0, 0, 0);
        for (XCHG_AVMenuItemObj* item :
             {static_cast<XCHG_AVMenuItemObj*>(&m_dialog), static_cast<XCHG_AVMenuItemObj*>(&m_assert),
              static_cast<XCHG_AVMenuItemObj*>(&m_count), static_cast<XCHG_AVMenuItemObj*>(&m_fail),
              static_cast<XCHG_AVMenuItemObj*>(&m_hello)})
            m_toolBar.AddMenuItem(kToolBarName.c_str(), *item);
    }

    void AppWillQuit() override {
        m_preferences.PutInteger("Runs", m_runs);
        m_preferences.Save();
        m_preferences.Close();
    }

    ASBool Unload() override {
        m_helloButton.Remove();
        m_toolButton.Remove();
        for (XCHG_AVMenuItemObj* item : {static_cast<XCHG_AVMenuItemObj*>(&m_hello), static_cast<XCHG_AVMenuItemObj*>(&m_fail),
                                         static_cast<XCHG_AVMenuItemObj*>(&m_count), static_cast<XCHG_AVMenuItemObj*>(&m_assert),
                                         static_cast<XCHG_AVMenuItemObj*>(&m_dialog)})
            item->Remove();
        m_help.Remove();
        m_about.Remove();
        m_tool.Unregister();
        return 1;
    }

    void SayHello() {
        char format[256];
        XCHG_LoadString(10020, format, sizeof format);
        std::string text = XCHG_FormatText(format, {kName}, 512);
        XCHG_AVAlertNote(text.c_str());
        GLIB_TRACE(GLIB_TRACE_INFO, "said hello");
    }
    void FailOnPurpose() { GLIB_THROW(GLIB_Exception, 1151001, "The test command failed on purpose"); }
    void CountRun() { ++m_runs; }
    void AssertOnPurpose() { GLIB_ASSERT(m_runs < 0); }
    ASBool IsCountMarked() { return m_runs > 0 ? 1 : 0; }
    void AskText() {
        TextDialog dialog(&m_preferences);
        if (dialog.Run("VORN:TestDialog", 3000, ADMC_DialogBase::NotifyFlag, 0) == 3002)
            ADMC_AlertNote(ADMC_FormatString(10022, dialog.text));
        else
            ADMC_AlertNote(ADMC_LoadString(10023));
    }

private:
    XCHG_PluginPreferences m_preferences;
    int m_runs = 0;
    XCHG_HelpMenuItem m_help;
    XCHG_AboutMenuItem m_about;
    XCHG_FreebieAboutDialog m_aboutDialog;
    XCHG_ToolBar m_toolBar;
    TestTool m_tool;
    XCHG_ToolButtonTool m_toolButton;
    HelloButton m_helloButton;
    XCHG_MenuItem<TestPlugin> m_hello{this, &TestPlugin::SayHello};
    XCHG_MenuItem<TestPlugin> m_fail{this, &TestPlugin::FailOnPurpose};
    XCHG_MenuItem<TestPlugin> m_count{this, &TestPlugin::CountRun, nullptr, &TestPlugin::IsCountMarked};
    XCHG_MenuItem<TestPlugin> m_assert{this, &TestPlugin::AssertOnPurpose};
    XCHG_MenuItem<TestPlugin> m_dialog{this, &TestPlugin::AskText};
};

XCHG_Plugin* GetTestPlugin() {
    static TestPlugin plugin;
    return &plugin;
}

void HelloButton::Execute() { static_cast<TestPlugin*>(GetTestPlugin())->SayHello(); }

}  // namespace

XCHG_PLUGIN_MODULE(GetTestPlugin)
