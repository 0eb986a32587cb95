/*
 * Follows a plug-in through the simulated host: handshake, import, version check, initialisation
 * and unload, and then what happens to exceptions at the border between plug-in and host. Errors
 * cross it both ways: a guard around each callback turns a C++ exception into a host error and
 * reports it once, and a wrapper around each host call turns a host error back into an exception.
 * The guard tests drive this through a menu command whose body they set, the wrapper tests through
 * a copy of the Core table that counts exception frames. Handlers, tables and counters are global,
 * so the tests that change them must put them back or reset them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ADMC/ADMC_CallbackGuard.h"
#include "HOST/HOST_DocWarnings.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_Menus.h"
#include "UI/UI_Script.h"
#include "UI/UI_WinUser.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG_TestSupport.h"

namespace {

using XCHG_PluginTest = XCHG_Fixture;

TEST_F(XCHG_PluginTest, TheHandshakeHandsOverFourCallbacksInOrder) {
    XCHG_TestPlugin plugin;
    Load(plugin);
    ASSERT_EQ(1u, UI_PluginHost::List().size());
    EXPECT_EQ("VORN_Test", UI_PluginHost::List()[0].name);
    UI_HandshakeDataV2 data{};
    data.size = sizeof data;
    ASSERT_TRUE(plugin.Handshake(0x20000, &data));
    EXPECT_STREQ("VORN_Test", HOST_Core::ASAtomGetString(data.extensionName));
    // The order of these fields must match that of procs below, as the two arrays are compared
    // index by index.
    const ASCallback callbacks[] = {data.exportHFTsCallback, data.importReplaceAndRegisterCallback, data.initCallback,
                                    data.unloadCallback};
    const void* procs[] = {reinterpret_cast<void*>(&XCHG_ExportHFTsProc),
                           reinterpret_cast<void*>(&XCHG_ImportReplaceAndRegisterProc),
                           reinterpret_cast<void*>(&XCHG_InitProc), reinterpret_cast<void*>(&XCHG_UnloadProc)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(procs[i], HOST_Kernel::GetCallbackProc(callbacks[i])) << i;
    }
    // Another version: the alert, and no callback is made.
    size_t before = HOST_Kernel::CountCallbacks();
    UI_HandshakeDataV2 other{};
    EXPECT_FALSE(plugin.Handshake(0x10000, &other));
    EXPECT_EQ(before, HOST_Kernel::CountCallbacks());
    EXPECT_EQ("XCHG_Plugin::Handshake: Unexpected handshake version", UI_Transcript::GetTexts("alert").back());
}

// The handshake imports the host's optional table of document warnings along
// with the tables it lists, so that the plug-in's documents report what the
// host recovered while reading their files.
TEST_F(XCHG_PluginTest, TheHandshakeImportsTheHostsDocumentWarnings) {
    // Cleared first, so that a pointer left by an earlier test cannot pass for one set by this
    // handshake.
    PDFL_HostTables::s_docWarnings = nullptr;
    XCHG_TestPlugin plugin;
    Load(plugin);
    ASSERT_NE(PDFL_HostTables::s_docWarnings, nullptr);
    EXPECT_EQ(PDFL_HostTables::s_docWarnings, HOST_Kernel::FindTable("DocWarnings", HOST_DOCWARNINGS_VERSION));
}

TEST_F(XCHG_PluginTest, WithoutAPluginObjectTheHandshakeFails) {
    // The entry point finds its plug-in through this reference. With null the handshake must be
    // refused with an alert.
    XCHG_CurrentTestPlugin() = nullptr;
    std::string error;
    EXPECT_FALSE(UI_PluginHost::Add("XchgTest.api", &XCHG_TestPlugInMain, XCHG_FrameworkStrings(), error));
    EXPECT_EQ("XchgTest.api refused the handshake", error);
    EXPECT_EQ((std::vector<std::string>{"You have to define an object derived from XCHG_Plugin"}),
              UI_Transcript::GetTexts("alert"));
    XCHG_TestPlugin first;
    {
        // The second object raises the alert but does not take the first one's place, and its
        // destruction at the end of the block must not clear the registration either.
        XCHG_TestPlugin second;
        EXPECT_EQ(&first, XCHG_GetPlugin());
        EXPECT_EQ("You must only define one object derived from XCHG_Plugin", UI_Transcript::GetTexts("alert").back());
    }
    EXPECT_EQ(&first, XCHG_GetPlugin());
}

TEST_F(XCHG_PluginTest, TheHostVersionIsCheckedBeforeInitialisation) {
    // calls lists the stages the plug-in should record, and alert says whether the version warning
    // is expected. A host that is too old gets no stage but Unload; a PreInitialize that answers 0
    // skips Initialize and all that follows up to Unload.
    struct Case {
        const char* host;
        ASBool preInitialize;
        std::vector<std::string> calls;
        bool alert;
    };
    const Case cases[] = {
        {"5.0", 1, {"Unload"}, true},
        {"6.0", 1, {"PreInitialize", "Initialize", "InitializeFinished", "AppWillQuit", "Unload"}, false},
        {"7.0", 0, {"PreInitialize", "Unload"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The fixture prepares the host once for the whole test, so each case resets it. The
        // version has to be set before Start, where it is checked.
        UI_App::Reset();
        UI_PluginHost::Reset();
        ASSERT_TRUE(UI_App::SetVersionText(c.host));
        XCHG_TestPlugin plugin;
        plugin.preInitialize = c.preInitialize;
        Start(plugin);
        UI_PluginHost::Quit();
        EXPECT_EQ(c.calls, plugin.calls);
        std::vector<std::string> alerts = UI_Transcript::GetTexts("alert");
        if (c.alert) {
            ASSERT_EQ(1u, alerts.size());
            EXPECT_EQ("The plug-in XchgTest.api requires pdfhost version 6.00 or newer.", alerts[0]);
            EXPECT_EQ("icon 1 (warning), buttons OK, beep, answer OK (default)",
                      UI_Transcript::GetLines()[1].detail);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        // The notifications were registered at import and are gone after unload.
        EXPECT_EQ(0u, UI_App::CountNotifications(AVAppDidInitializeNSEL));
        EXPECT_EQ(0u, UI_App::CountNotifications(AVAppWillQuitNSEL));
    }
}

TEST_F(XCHG_PluginTest, TheStagesFollowTheNotificationsAndUnloadAnswersWhatUnloadSays) {
    XCHG_TestPlugin plugin;
    // Unload answers 0 here. PrivateUnload passes that on as false but still takes the
    // notifications back, as the checks below show.
    plugin.unloadResult = 0;
    Load(plugin);
    UI_PluginHost::StartUp();
    EXPECT_TRUE(plugin.IsDidInitializeRegistered());
    EXPECT_TRUE(plugin.IsWillQuitRegistered());
    EXPECT_TRUE(plugin.IsInitialized());
    EXPECT_EQ(1u, UI_App::CountNotifications(AVAppDidInitializeNSEL));
    // The quit notification ends the initialised state by itself, before any unload.
    UI_App::Notify(AVAppWillQuitNSEL);
    EXPECT_FALSE(plugin.IsInitialized());
    EXPECT_FALSE(plugin.PrivateUnload());
    EXPECT_FALSE(plugin.IsDidInitializeRegistered());
    EXPECT_EQ(0u, UI_App::CountNotifications(AVAppWillQuitNSEL));
    // A second unload finds nothing registered and unregisters nothing.
    EXPECT_FALSE(plugin.PrivateUnload());
}

TEST_F(XCHG_PluginTest, TheDebugWindowTableIsLookedUpAtImport) {
    XCHG_TestPlugin plugin;
    Start(plugin);
    // The debug window was off during Start, so the lookup found no table. Switching it on changes
    // nothing until the import runs again.
    EXPECT_EQ(nullptr, XCHG_DebugWindowHFT);
    UI_App::EnableDebugWindow(true);
    EXPECT_TRUE(plugin.PrivateImportReplaceAndRegister());
    EXPECT_NE(nullptr, XCHG_DebugWindowHFT);
    plugin.PrivateUnload();
}

// The suffix must stand at the very end and leave a name over: "x.apix" does not end in it, and
// ".api" would become empty, so both stay whole.
TEST_F(XCHG_PluginTest, TheModuleNameLosesItsSuffixInAnyCase) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {{"Tarvik.api", "Tarvik"}, {"TARVIK.API", "TARVIK"}, {"Sel.Api", "Sel"},
                          {".api", ".api"}, {"x.apix", "x.apix"}};
    for (const Case& c : cases) {
        UI_App::Reset();
        UI_PluginHost::Reset();
        XCHG_TestPlugin plugin;
        Load(plugin, "", c.file);
        EXPECT_EQ(c.name, XCHG_Plugin::GetModuleName()) << c.file;
        EXPECT_EQ(Folder() + "/plug_ins/", XCHG_Plugin::GetModuleFolder());
    }
}

// A menu command whose procedure the test sets.
struct Commands {
    // Has to be set before the command runs, since calling an empty std::function throws an
    // exception of its own.
    std::function<void()> run;
    void Run() { run(); }
};

// Puts one command into the Tools menu, so that a test can run its own code inside a real host
// callback and look at what comes out on the host's side.
class XCHG_GuardTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Start(m_plugin);
        m_item.Create(1, "Command", 0, 0, 0);
        XCHG_AVMenuAddMenuItem(UI_Menus::FindMenu("Tools"), m_item.GetItem(), APPEND_MENUITEM);
        UI_Transcript::Clear();
    }
    void TearDown() override {
        // The item is taken out while the plug-in and the host are still up, before the base class
        // tears them down.
        m_item.Remove();
        XCHG_Fixture::TearDown();
    }
    XCHG_TestPlugin m_plugin;
    Commands m_commands;
    // Declared after m_commands, whose address it keeps, so the object is made before the item and
    // destroyed after it.
    XCHG_MenuItem<Commands> m_item{&m_commands, &Commands::Run};
};

TEST_F(XCHG_GuardTest, AnExceptionAtTheOutermostCallbackIsReportedOnceAndRaised) {
    m_commands.run = [] { GLIB_THROW(GLIB_Exception, 1151001, "Nesting too deep"); };
    // HostError runs the call as the host would and gives back the error code raised out of it, or
    // 0 for none.
    ASErrorCode code = HostError([] { UI_Menus::Execute("VORN_Test:Command"); });
    EXPECT_NE(0, code);
    EXPECT_EQ((std::vector<std::string>{"XCHG_AVMenuItemObj::Execute caught an exception: Nesting too deep : code 1151001"}),
              UI_Transcript::GetTexts("note"));
    // The host error that reaches the host carries the exception's text.
    EXPECT_EQ("Nesting too deep", HOST_Errors::GetText(code));
    // The depth has to return to 0. If it stayed up, the next outermost exception would be taken
    // for a nested one and would go unreported.
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
}

// A tool whose activation throws: a callback nested in the command's call into the host.
struct ThrowingTool {
    static void Activate(AVTool, ASBool) {
        // This callback has a guard of its own, which runs one level below that of the menu
        // command. It raises the host error but leaves the report to the outer one.
        PDFL_ExceptionHandler::Guard("Inner", "Activate",
                                     [] { GLIB_THROW(GLIB_Exception, 1128001, "Inner failure"); });
    }
};

// The error goes from Activate to the inner guard, as a host error through the host, back into an
// exception in the XCHG_AVAppSetActiveTool wrapper, and from there to the command's guard. The
// text and the code 1128001 survive the trip, and the single note names the outer function.
TEST_F(XCHG_GuardTest, AnExceptionInANestedCallbackIsReportedOnlyByTheOuterGuard) {
    AVToolRec record{};
    record.size = sizeof record;
    record.activate = HOST_Core::ASCallbackCreate(0, reinterpret_cast<void*>(&ThrowingTool::Activate));
    AVTool tool = XCHG_AVAppRegisterTool(&record);
    m_commands.run = [tool] { XCHG_AVAppSetActiveTool(tool, 0); };
    EXPECT_NE(0, HostError([] { UI_Menus::Execute("VORN_Test:Command"); }));
    EXPECT_EQ((std::vector<std::string>{"XCHG_AVMenuItemObj::Execute caught an exception: Inner failure : code 1128001"}),
              UI_Transcript::GetTexts("note"));
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
}

TEST_F(XCHG_GuardTest, OutOfMemoryShowsTheOutOfMemoryText) {
    m_commands.run = [] { throw std::bad_alloc(); };
    // Running out of memory has its own host error, which the handler hands out on request, so the
    // code can be compared exactly.
    EXPECT_EQ(PDFL_ExceptionHandler::GetOutOfMemoryError(), HostError([] { UI_Menus::Execute("VORN_Test:Command"); }));
    EXPECT_EQ((std::vector<std::string>{"Out of Memory\n\nTry to increase the amount of memory\ndedicated to this program"}),
              UI_Transcript::GetTexts("note"));
    // An exception with the out-of-memory code gets the same text, not 20024.
    UI_Transcript::Clear();
    m_commands.run = [] { GLIB_THROW(GLIB_Exception, 1125002, "no memory"); };
    HostError([] { UI_Menus::Execute("VORN_Test:Command"); });
    EXPECT_EQ((std::vector<std::string>{"Out of Memory\n\nTry to increase the amount of memory\ndedicated to this program"}),
              UI_Transcript::GetTexts("note"));
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
}

TEST_F(XCHG_GuardTest, AnExceptionOfAnyOtherKindIsReportedAndRaisedAsAHostError) {
    // No exception of any kind unwinds through the host: one of another type
    // is reported with the system-exception text and becomes a host error.
    m_commands.run = [] { throw 42; };
    ASErrorCode code = HostError([] { UI_Menus::Execute("VORN_Test:Command"); });
    EXPECT_NE(0, code);
    EXPECT_EQ("XCHG_AVMenuItemObj::Execute caught an exception of unknown type", HOST_Errors::GetText(code));
    EXPECT_EQ((std::vector<std::string>{"XCHG_AVMenuItemObj::Execute caught a system exception: "}),
              UI_Transcript::GetTexts("note"));
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
    // A failed assertion of the base library (a fatal trace) takes the same way.
    UI_Transcript::Clear();
    m_commands.run = [] { GLIB_ASSERT(1 + 1 == 3); };
    EXPECT_NE(0, HostError([] { UI_Menus::Execute("VORN_Test:Command"); }));
    EXPECT_EQ(1u, UI_Transcript::Count("note"));
}

TEST_F(XCHG_GuardTest, TheTextOfAStandardExceptionAndOfAFailedAssertionIsReported) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string text;  // what the report and the host error say after the guard's own words
    };
    const Case cases[] = {
        {"a standard exception", [] { throw std::runtime_error("The disk is on fire"); }, "The disk is on fire"},
        {"a failed assertion", [] { GLIB_ASSERT(1 + 1 == 3); }, "a failed assertion or fatal error: 1 + 1 == 3 in "},
    };
    for (const Case& c : cases) {
        // Needed for each case, because exactly one note is expected after each run.
        UI_Transcript::Clear();
        m_commands.run = c.run;
        ASErrorCode code = HostError([] { UI_Menus::Execute("VORN_Test:Command"); });
        EXPECT_NE(0, code) << c.what;
        // Only the beginning is compared, since an assertion's text goes on with the place in the
        // source. The host error says "an exception" where the note says "a system exception", so
        // each has its own prefix.
        EXPECT_EQ(0u, HOST_Errors::GetText(code).rfind("XCHG_AVMenuItemObj::Execute caught an exception: " + c.text, 0))
            << c.what << ": " << HOST_Errors::GetText(code);
        std::vector<std::string> notes = UI_Transcript::GetTexts("note");
        ASSERT_EQ(1u, notes.size()) << c.what;
        EXPECT_EQ(0u, notes[0].rfind("XCHG_AVMenuItemObj::Execute caught a system exception: " + c.text, 0))
            << c.what << ": " << notes[0];
        EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth()) << c.what;
    }
    // The guard of the dialog manager's callbacks reports the text too, and answers its value.
    UI_Transcript::Clear();
    // This guard does not raise a host error: it reports, swallows the exception and returns the
    // value passed in, so the call needs no HostError around it.
    EXPECT_EQ(7, ADMC_Guard<int>("ADMC_Test", "Track", 7, []() -> int { throw std::logic_error("Out of order"); }));
    EXPECT_EQ((std::vector<std::string>{"ADMC_Test::Track caught a system exception: Out of order"}),
              UI_Transcript::GetTexts("note"));
    EXPECT_EQ(0, PDFL_ExceptionHandler::GetDepth());
}

TEST_F(XCHG_PluginTest, ReportsGoToAMessageBoxUntilTheHooksAreInstalled) {
    // No plug-in has been started yet, so the report goes to a plain message box. Start installs
    // the hooks that lead later reports to the host's alert.
    XCHG_ReportError(2, "Before", 0);
    ASSERT_EQ(1u, UI_Transcript::GetLines().size());
    EXPECT_EQ("box", UI_Transcript::GetLines()[0].kind);
    EXPECT_EQ("caption \"XCHG_Alert\", no icon, buttons OK, answer OK (default)", UI_Transcript::GetLines()[0].detail);
    XCHG_TestPlugin plugin;
    Start(plugin);
    UI_Transcript::Clear();
    XCHG_ReportInfo("After", 1);
    ASSERT_EQ(1u, UI_Transcript::GetLines().size());
    EXPECT_EQ("alert", UI_Transcript::GetLines()[0].kind);
    EXPECT_EQ("icon 3 (note), buttons OK, beep, answer OK (default)", UI_Transcript::GetLines()[0].detail);
}

TEST_F(XCHG_PluginTest, AFailedAssertionIsShownAndBecomesAFrameworkException) {
    XCHG_TestPlugin plugin;
    Start(plugin);
    UI_Transcript::Clear();
    std::string message;
    int code = 0;
    try {
        // The hook is called directly with what a failed assertion would pass. It shows the
        // message first and then throws, with the same text in the exception.
        XCHG_AssertionHook(L"p != 0", "a.cpp", 12);
    } catch (const XCHG_Exception& e) {
        code = e.GetCode();
        message = e.GetDeveloperMessageNarrow();
    }
    EXPECT_EQ(1155001, code);
    EXPECT_EQ("Assertion failed: p != 0, file a.cpp, line 12", message);
    EXPECT_EQ((std::vector<std::string>{message}), UI_Transcript::GetTexts("alert"));
}

// Needs no host and therefore no fixture.
TEST(XCHG_FormatText, TextsFromDataNeverReadArgumentsThatAreNotThere) {
    struct Case {
        const char* format;
        std::vector<XCHG_FormatArg> args;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"%s::%s caught an exception: %s : code %d", {"A", "B", "msg", 1151001}, "A::B caught an exception: msg : code 1151001"},
        {"%d and %s", {"text", 7}, "text and 7"},
        {"%s %s %s", {"one"}, "one %s %s"},
        {"%n%p%*d%ls", {"x"}, "%n%p%*d%ls"},
        {"100%% of %5d|%-4s|%.2s", {42, "ab", "xyz"}, "100% of    42|ab  |xy"},
        {"%", {}, "%"},
        {"%04x %u", {255, -1}, "00ff 4294967295"},
    };
    // The arguments bring their own types, so a text given to %d is printed as text. A placeholder
    // with no argument left stays as it is, and so do kinds that are not supported, such as %n,
    // which use none up. For %u, -1 becomes 2^32 - 1 = 4294967295.
    for (const Case& c : cases) EXPECT_EQ(c.result, XCHG_FormatText(c.format, c.args)) << c.format;
    // The limit counts the terminator, so 4 leaves three characters.
    EXPECT_EQ("abc", XCHG_FormatText("abcdef", {}, 4));
}

// Counting frames through a Core table whose frame entries count.
int g_pushes = 0, g_pops = 0;
std::vector<std::string> g_frameCalls;
// Counts the call and then passes it on. The frame has to be really pushed, or the host would have
// nowhere to return to when it raises an error.
void CountingPush(void* environment, ASRestoreProc restore) {
    ++g_pushes;
    g_frameCalls.push_back("push");
    HOST_Core::ASPushExceptionFrame(environment, restore);
}
void CountingPop() {
    ++g_pops;
    g_frameCalls.push_back("pop");
    HOST_Core::ASPopExceptionFrame();
}

// Swaps the Core table for a copy in which pushing and popping frames is counted, so the tests can
// see how many frames a wrapper uses and in what order.
class XCHG_WrapperTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Start(m_plugin);
        const HOST_Table& core = HOST_Core::GetTable();
        // The bound of 32 is the size of m_entries. All other entries keep pointing to the host's
        // own functions.
        for (ASUns32 i = 0; i < core.count && i < 32; ++i) m_entries[i] = core.entries[i];
        m_entries[HOST_SEL_ASPushExceptionFrame] = HOST_ToEntry(&CountingPush);
        m_entries[HOST_SEL_ASPopExceptionFrame] = HOST_ToEntry(&CountingPop);
        m_core = HOST_Table{"Core", core.version, core.count, m_entries};
        m_saved = PDFL_HostTables::s_core;
        // Done after Start, since the plug-in's import sets the table pointers and would replace
        // this one.
        PDFL_HostTables::s_core = &m_core;
        g_pushes = g_pops = 0;
        g_frameCalls.clear();
    }
    void TearDown() override {
        // Put back before the base class tears down: m_core belongs to this object, and the
        // pointer would outlive it.
        PDFL_HostTables::s_core = m_saved;
        XCHG_Fixture::TearDown();
    }
    XCHG_TestPlugin m_plugin;
    HOST_Entry m_entries[32] = {};
    HOST_Table m_core{};
    const HOST_Table* m_saved = nullptr;
};

TEST_F(XCHG_WrapperTest, ASuccessfulCallPushesAndPopsOneFrameAndKeepsTheResult) {
    AVTVersionNumPart major = 0, minor = 0;
    UI_App::SetVersion(6, 1);
    XCHG_AVAppGetVersion(&major, &minor);
    EXPECT_EQ(6, major);
    EXPECT_EQ(1, minor);
    EXPECT_EQ(1, g_pushes);
    EXPECT_EQ(1, g_pops);
    // A 16-bit result comes back as it is.
    UI_App::SetModifiers(0x8001);
    // The top bit is set in 0x8001, so a result that was widened with its sign would come back
    // different.
    EXPECT_EQ(0x8001, XCHG_AVSysGetModifiers());
    EXPECT_EQ(2, g_pushes);
    EXPECT_EQ(2, g_pops);
}

TEST_F(XCHG_WrapperTest, WithoutARaiserAWrapperIsAPlainCall) {
    // The raiser is what makes a wrapper set up a frame. Without one the host's error goes
    // straight through to HostError and no frame is counted. The old raiser is put back at once,
    // as it is global.
    PDFL_Raiser saved = PDFL_ExceptionHandler::SetRaiser(nullptr);
    ASErrorCode code = HostError([] { XCHG_AVMenuGetNumMenuItems(0xBAD); });
    PDFL_ExceptionHandler::SetRaiser(saved);
    EXPECT_NE(0, code);
    EXPECT_EQ(0, g_pushes);
    EXPECT_EQ(0, g_pops);
}

TEST_F(XCHG_WrapperTest, AHostErrorBecomesAnExceptionNamingTheWrapper) {
    GLIB_Exception caught;
    bool thrown = false;
    try {
        // 0xBAD is no menu's handle, so the host raises an error inside the call.
        XCHG_AVMenuGetNumMenuItems(0xBAD);
    } catch (const GLIB_Exception& e) {
        caught = e;
        thrown = true;
    }
    ASSERT_TRUE(thrown);
    EXPECT_EQ(1127011, caught.GetCode());
    EXPECT_EQ(0u, caught.GetDeveloperMessageNarrow().rfind("PDF Library Error: ", 0));
    EXPECT_NE(std::wstring::npos, caught.GetSourceFile().find(L"XCHG_AVCalls7"));
    // The wrapper's frame is popped before the raiser runs (which asks the
    // host for the error's text through a wrapper of its own).
    ASSERT_LE(2u, g_frameCalls.size());
    // Only the first two entries are fixed, because the raiser's own wrapper call adds further
    // pairs. The totals of pushes and pops must still agree.
    EXPECT_EQ("push", g_frameCalls[0]);
    EXPECT_EQ("pop", g_frameCalls[1]);
    EXPECT_EQ(g_pushes, g_pops);
}

// An exception object that remembers where it was made and counts its copies.
const void* g_thrownAt = nullptr;
int g_copies = 0;
struct Thrown {
    // The thrown temporary is itself the exception object, so this address is the one a handler
    // sees if nothing copied the exception on its way.
    Thrown() { g_thrownAt = this; }
    Thrown(const Thrown&) { ++g_copies; }
};

void ThrowingActivate(AVTool, ASBool) { throw Thrown(); }

TEST_F(XCHG_WrapperTest, AnExceptionOfACallbackPassesThroughUnchanged) {
    AVToolRec record{};
    record.size = sizeof record;
    record.activate = HOST_Core::ASCallbackCreate(0, reinterpret_cast<void*>(&ThrowingActivate));
    AVTool tool = XCHG_AVAppRegisterTool(&record);
    // Registering the tool went through a wrapper too, so its frame is dropped from the record
    // before the call that matters.
    g_frameCalls.clear();
    g_copies = 0;
    bool same = false;
    try {
        XCHG_AVAppSetActiveTool(tool, 0);
    } catch (const Thrown& t) {
        // Caught by reference: the same address and no copies show that the wrapper popped its
        // frame and let the original exception go on, instead of throwing a new one.
        same = &t == g_thrownAt;
    }
    EXPECT_TRUE(same);
    EXPECT_EQ(0, g_copies);
    EXPECT_EQ((std::vector<std::string>{"push", "pop"}), g_frameCalls);
}

}  // namespace
