/*
 * Drives the UI host through its AV calls and through UI_App, UI_Script and UI_PluginHost, then
 * checks the results, the transcript lines and the order in which procedures ran. Answers to
 * alerts and boxes are queued before the call that uses them up. Plain functions wrapped by
 * UI_Callback act as a plug-in's procedures; they take no captures, so they report through globals
 * or static members, which a test has to clear before the step it measures. HostError runs a call
 * that is expected to raise and gives a nonzero code when it does.
 */
#include <gtest/gtest.h>

#include "HOST/HOST_Errors.h"
#include "UI/UI_DebugWindow.h"
#include "UI/UI_Script.h"
#include "UI/UI_Win.h"
#include "UI/UI_WinUser.h"
#include "UI_TestSupport.h"
#include "WIN32/WIN32_Resources.h"

namespace {

using UI_AppTest = UI_Fixture;

// A queued answer can be a button's number, counted from 1, or its name. "2" picks Cancel and
// "Retry" gives 3, while "4" matches none of the three buttons and falls back to the first, as an
// empty queue does. The detail text marks such a fallback with "(default)".
TEST_F(UI_AppTest, AlertsTakeTheScriptedButtonOrTheFirst) {
    struct Case {
        const char* answer;  // null: none queued
        ASInt32 pressed;
        const char* detail;
    };
    const Case cases[] = {
        {nullptr, 1, "icon 3 (note), buttons OK Cancel Retry, beep, answer OK (default)"},
        {"2", 2, "icon 3 (note), buttons OK Cancel Retry, beep, answer Cancel"},
        {"Retry", 3, "icon 3 (note), buttons OK Cancel Retry, beep, answer Retry"},
        {"4", 1, "icon 3 (note), buttons OK Cancel Retry, beep, answer OK (default)"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one line is expected and index 0 is the line of
        // this case.
        UI_Transcript::Clear();
        if (c.answer) UI_Script::Push("alert", c.answer);
        // The last argument is the beep flag, which shows up as "beep" in the detail text.
        EXPECT_EQ(c.pressed, AV(AVAlert, ALERT_NOTE, "Go on?", "OK", "Cancel", "Retry", 1));
        ASSERT_EQ(1u, UI_Transcript::GetLines().size());
        EXPECT_EQ("Go on?", UI_Transcript::GetLines()[0].text);
        EXPECT_EQ(c.detail, UI_Transcript::GetLines()[0].detail);
    }
    // The transcript still holds the alert of the last case, so the note is looked up by its kind
    // and as the last line.
    AV(AVAlertNote, "A note");
    EXPECT_EQ((std::vector<std::string>{"A note"}), UI_Transcript::GetTexts("note"));
    EXPECT_EQ("note: A note", UI_Transcript::Format(UI_Transcript::GetLines().back()));
}

// Names match in either case, "no" as well as "No". "close" gives IDCANCEL where the box has a
// Cancel button; MB_YESNO has none, so it falls to the first button, IDYES. In the same way
// "retry" on an OK/Cancel box gives IDOK.
TEST_F(UI_AppTest, MessageBoxesAreAnsweredByButtonName) {
    struct Case {
        UINT type;
        const char* answer;
        int result;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, nullptr, IDOK},       {MB_YESNOCANCEL, "no", IDNO},
        {MB_YESNOCANCEL, "close", IDCANCEL},              {MB_YESNO, "close", IDYES},
        {MB_YESNO | MB_ICONWARNING, "No", IDNO},           {MB_OKCANCEL, "retry", IDOK},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, "ignore", IDIGNORE},
    };
    for (const Case& c : cases) {
        if (c.answer) UI_Script::Push("box", c.answer);
        EXPECT_EQ(c.result, MessageBoxA(0, "Question", "pdfhost", c.type)) << (c.answer ? c.answer : "none");
    }
    // Answers that fit no button were taken from the queue too. One left behind would answer the
    // next box instead.
    EXPECT_EQ(0u, UI_Script::Pending("box"));
    std::string error;
    // PushText wants the form kind=answer with a kind it knows: "nonsense" has no equals sign and
    // "weird" is refused as a kind.
    EXPECT_FALSE(UI_Script::PushText("nonsense", error));
    EXPECT_FALSE(UI_Script::PushText("weird=1", error));
    EXPECT_TRUE(UI_Script::PushText("box=yes", error));
    EXPECT_EQ(1u, UI_Script::Pending("box"));
}

// Each procedure stores the next value of this shared counter as its place in the sequence; 0
// means it was not called.
int g_order = 0;
int g_firstSeen = 0, g_secondSeen = 0;
// The handle is kept at file level because First, a plain function, needs the same one to
// unregister Second.
ASCallback g_second = 0;
void First(void*) {
    g_firstSeen = ++g_order;
    // Unregistering a later procedure during the round keeps it from being called.
    AV(AVAppUnregisterNotification, AVAppWillQuitNSEL, 7, g_second, nullptr);
}
void Second(void*) { g_secondSeen = ++g_order; }

// Second is registered for two notifications. First removes it from the quit round only, so it
// must stay silent there and still answer the other notification.
TEST_F(UI_AppTest, NotificationsGoInRegistrationOrderToTheProceduresStillRegistered) {
    ASCallback first = UI_Callback(&First);
    g_second = UI_Callback(&Second);
    AV(AVAppRegisterNotification, AVAppDidInitializeNSEL, 7, g_second, nullptr);
    AV(AVAppRegisterNotification, AVAppWillQuitNSEL, 7, first, nullptr);
    AV(AVAppRegisterNotification, AVAppWillQuitNSEL, 7, g_second, nullptr);
    // The counters are globals, so they are set back after registering and right before the first
    // round.
    g_order = g_firstSeen = g_secondSeen = 0;
    UI_App::Notify(AVAppWillQuitNSEL);
    EXPECT_EQ(1, g_firstSeen);
    EXPECT_EQ(0, g_secondSeen);
    UI_App::Notify(AVAppDidInitializeNSEL);
    // First took place 1, so place 2 shows that Second ran once here and not during the quit
    // round.
    EXPECT_EQ(2, g_secondSeen);
    // Unregistering needs all four arguments to match.
    AV(AVAppUnregisterNotification, AVAppDidInitializeNSEL, 8, g_second, nullptr);
    EXPECT_EQ(1u, UI_App::CountNotifications(AVAppDidInitializeNSEL));
    AV(AVAppUnregisterNotification, AVAppDidInitializeNSEL, 7, g_second, nullptr);
    EXPECT_EQ(0u, UI_App::CountNotifications(AVAppDidInitializeNSEL));
    // 0xBAD did not come from UI_Callback, so registering it must raise an error instead of
    // storing it.
    EXPECT_NE(0, HostError([] { AV(AVAppRegisterNotification, AVAppWillQuitNSEL, 7, 0xBAD, nullptr); }));
}

TEST_F(UI_AppTest, VersionLanguageCancelCursorAndModalState) {
    AVTVersionNumPart major = 0, minor = 0;
    EXPECT_TRUE(UI_App::SetVersionText("5.1"));
    AV(AVAppGetVersion, &major, &minor);
    EXPECT_EQ(5, major);
    EXPECT_EQ(1, minor);
    // The text needs two parts with digits in both. An empty part, a letter, a third part and a
    // major number of 100 are all refused.
    for (const char* bad : {"", "5.", ".1", "x", "5.0.1", "100.0"}) EXPECT_FALSE(UI_App::SetVersionText(bad)) << bad;
    UI_App::SetLanguage("DEU");
    // Three letters and the closing zero fill the four bytes exactly.
    char code[4] = {};
    AV(AVAppGetLanguage, code);
    EXPECT_STREQ("DEU", code);

    // Starts out non-null, so that the null seen below can only have been written by the call.
    void* data = &major;
    ASCancelProc cancel = AV(AVAppGetCancelProc, &data);
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(nullptr, data);
    // The number is how many polls are answered with false: with 2, the third poll is the first to
    // cancel.
    UI_App::SetCancelAfterPolls(2);
    EXPECT_FALSE(cancel(data));
    EXPECT_FALSE(cancel(data));
    EXPECT_TRUE(cancel(data));
    EXPECT_TRUE(UI_App::IsCancelRequested());
    // A flag that a signal handler sets is cancel too, while it is watched.
    UI_App::SetCancelAfterPolls(-1);
    // The host is given the address and reads the flag at later polls, so the variable has to
    // outlive the call that sets it.
    static volatile std::sig_atomic_t interrupted = 0;
    UI_App::SetCancelFlag(&interrupted);
    EXPECT_FALSE(cancel(data));
    interrupted = 1;
    EXPECT_TRUE(cancel(data));
    EXPECT_TRUE(UI_App::IsCancelRequested());
    // The flag still holds 1; the request ends because the host no longer watches it.
    UI_App::SetCancelFlag(nullptr);
    EXPECT_FALSE(UI_App::IsCancelRequested());

    AVCursor arrow = AV(AVSysGetStandardCursor, 0);
    AV(AVSysSetCursor, arrow);
    EXPECT_EQ(arrow, AV(AVSysGetCursor));
    AV(AVSysSetWaitCursor, 1, 0);
    EXPECT_TRUE(UI_App::IsWaitCursorOn());
    // Modal states nest: two begins give depth 2 and need two ends, and a third end has nothing to
    // close and raises.
    AV(AVAppBeginModal, 0);
    AV(AVAppBeginModal, 0);
    EXPECT_EQ(2, UI_App::GetModalDepth());
    AV(AVAppEndModal);
    AV(AVAppEndModal);
    EXPECT_NE(0, HostError([] { AV(AVAppEndModal); }));
}

// The table of the debug window can be had from the extension manager only while the window is
// enabled; before and after that the lookup gives null.
TEST_F(UI_AppTest, TheDebugWindowIsOfferedOnRequestAndGathersLines) {
    ASAtom name = HOST_Core::ASAtomFromString(UI_DEBUGWINDOW_NAME);
    EXPECT_EQ(nullptr, HOST_Core::ASExtensionMgrGetHFT(name, 1));
    UI_App::EnableDebugWindow(true);
    const HOST_Table* table = HOST_Core::ASExtensionMgrGetHFT(name, 1);
    ASSERT_NE(nullptr, table);
    auto print = table->GetAs<UI_PROC_DebugWindowPrint>(UI_SEL_DebugWindowPrint);
    // Printed pieces gather until a line end. The empty print adds nothing, "sec" and "ond" join
    // into "second", and the \r\n pair closes a line without being kept in it.
    print("12:00:00.000 ");
    print("");
    print("first\r\nsec");
    print("ond\r\n");
    EXPECT_EQ((std::vector<std::string>{"12:00:00.000 first", "second"}), UI_App::GetDebugLines());
    UI_App::EnableDebugWindow(false);
    EXPECT_EQ(nullptr, HOST_Core::ASExtensionMgrGetHFT(name, 1));
}

// A plug-in without the framework, to drive the host's start-up and quit.
struct FakePlugin {
    static std::vector<std::string> log;
    static bool refuseHandshake, failInit, throwInit;
    // Logs before it returns, so a stage that fails still leaves its name in the log.
    static ASBool Stage(const char* name, bool result) {
        log.push_back(name);
        return result ? 1 : 0;
    }
    static ASBool ExportHFTs() { return Stage("export", true); }
    static ASBool Import() { return Stage("import", true); }
    static ASBool Init() {
        // Raised ahead of Stage, which is why "init" is absent from the log expected for this
        // case.
        if (throwInit) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "init failed");
        return Stage("init", !failInit);
    }
    static ASBool Unload() { return Stage("unload", true); }
    static void DidInit(void*) { log.push_back("did initialise"); }
    // A refusal returns before the record is filled in. Otherwise the notification is registered
    // here, ahead of initialisation, so "did initialise" is logged even for a plug-in whose init
    // fails.
    static ASBool Handshake(ASUns32 version, void* data) {
        if (refuseHandshake) return 0;
        auto* d = static_cast<UI_HandshakeDataV2*>(data);
        d->extensionName = HOST_Core::ASAtomFromString("Fake");
        d->exportHFTsCallback = UI_Callback(&ExportHFTs);
        d->importReplaceAndRegisterCallback = UI_Callback(&Import);
        d->initCallback = UI_Callback(&Init);
        d->unloadCallback = UI_Callback(&Unload);
        AV(AVAppRegisterNotification, AVAppDidInitializeNSEL, 0, UI_Callback(&DidInit), nullptr);
        return 1;
    }
    static ASBool PlugInMain(ASUns32 version, HOST_HandshakeRec* rec, const UI_WindowsData* windows) {
        log.push_back(windows && windows->instance ? "main with module" : "main");
        rec->handshakeCallback = UI_Callback(&Handshake);
        return 1;
    }
};
std::vector<std::string> FakePlugin::log;
bool FakePlugin::refuseHandshake = false, FakePlugin::failInit = false, FakePlugin::throwInit = false;

// Expected order of the stages for a good run, a refused handshake, an init that returns false and
// one that raises. After a failed init the plug-in is unloaded at once, before the notification
// goes out, and quitting does not unload it again.
TEST_F(UI_AppTest, ThePluginHostRunsTheLifeCycle) {
    struct Case {
        bool refuse, fail, raise;
        bool loads;
        std::vector<std::string> log;
        // Compared only where loads is true; in the refused case the value is not looked at.
        UI_PluginHost::State state;
    };
    const std::vector<Case> cases = {
        {false, false, false, true,
         {"main with module", "export", "import", "init", "did initialise", "unload"}, UI_PluginHost::State::Unloaded},
        {true, false, false, false, {"main with module"}, UI_PluginHost::State::Loaded},
        {false, true, false, true,
         {"main with module", "export", "import", "init", "unload", "did initialise"}, UI_PluginHost::State::Failed},
        {false, false, true, true,
         {"main with module", "export", "import", "unload", "did initialise"}, UI_PluginHost::State::Failed},
    };
    for (const Case& c : cases) {
        // Both resets are needed per case: registrations and plug-ins of the previous case would
        // otherwise add to the log and to the list, which must hold one entry.
        UI_App::Reset();
        UI_PluginHost::Reset();
        FakePlugin::log.clear();
        FakePlugin::refuseHandshake = c.refuse;
        FakePlugin::failInit = c.fail;
        FakePlugin::throwInit = c.raise;
        std::string error;
        EXPECT_EQ(c.loads, UI_PluginHost::Add("Fake.api", &FakePlugin::PlugInMain, "STRING 1 \"one\"", error)) << error;
        // Run after a refusal as well, to show that no further stage of that plug-in is called.
        UI_PluginHost::StartUp();
        UI_PluginHost::Quit();
        EXPECT_EQ(c.log, FakePlugin::log);
        if (c.loads) {
            ASSERT_EQ(1u, UI_PluginHost::List().size());
            EXPECT_EQ(c.state, UI_PluginHost::List()[0].state);
            EXPECT_EQ("Fake", UI_PluginHost::List()[0].name);
        }
        // The error raised in Init stays inside StartUp and comes back as an entry in the failure
        // list.
        if (c.raise) {
            ASSERT_EQ(1u, UI_PluginHost::GetFailures().size());
            EXPECT_NE(std::string::npos, UI_PluginHost::GetFailures()[0].find("initialisation failed"));
        }
    }
    std::string error;
    // The third argument is resource text. Text that does not parse makes Add fail, with the line
    // named in the error.
    EXPECT_FALSE(UI_PluginHost::Add("Bad.api", &FakePlugin::PlugInMain, "NOT A RESOURCE", error));
    EXPECT_NE(std::string::npos, error.find("line 1"));
    EXPECT_FALSE(UI_PluginHost::Load("/no/such/module.api", error));
    // The switches are static and outlive the test, so they are put back for whatever runs next in
    // the process.
    FakePlugin::refuseHandshake = FakePlugin::failInit = FakePlugin::throwInit = false;
}

}  // namespace
