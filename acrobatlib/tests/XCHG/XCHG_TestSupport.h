#pragma once
// The framework's tests run a plug-in inside the test program: the host's
// user interface (platform/ui) loads it through its PlugInMain as it loads a
// module, with the framework's strings and a few of its own as resources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "UI/UI_App.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Transcript.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_TraceLog.h"

// A plug-in whose stages are set by the test; it records what ran.
class XCHG_TestPlugin : public XCHG_Plugin {
public:
    std::string name = "VORN_Test";
    ASInt32 required = 0x60000;
    ASBool preInitialize = 1;
    ASBool unloadResult = 1;
    std::function<void()> onInitialize;
    std::function<void()> onInitializeFinished;
    std::function<void()> onAppWillQuit;
    std::function<void()> onUnload;
    std::vector<std::string> calls;

    const char* GetName() override { return name.c_str(); }
    ASInt32 GetRequiredAcrobatVersion() override { return required; }
    ASBool PreInitialize() override {
        calls.push_back("PreInitialize");
        return preInitialize;
    }
    ASBool Initialize() override {
        calls.push_back("Initialize");
        if (onInitialize) onInitialize();
        return 1;
    }
    void InitializeFinished() override {
        calls.push_back("InitializeFinished");
        if (onInitializeFinished) onInitializeFinished();
    }
    void AppWillQuit() override {
        calls.push_back("AppWillQuit");
        if (onAppWillQuit) onAppWillQuit();
    }
    ASBool Unload() override {
        calls.push_back("Unload");
        if (onUnload) onUnload();
        return unloadResult;
    }
};

inline XCHG_Plugin*& XCHG_CurrentTestPlugin() {
    static XCHG_Plugin* plugin = nullptr;
    return plugin;
}

inline XCHG_Plugin* XCHG_GetTestPlugin() { return XCHG_CurrentTestPlugin(); }

inline ASBool XCHG_TestPlugInMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
    return XCHG_PlugInMain(version, handshake, windows, &XCHG_GetTestPlugin);
}

inline std::string XCHG_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The framework's strings (the plug-ins' tests are told where the framework's
// resources are; the framework's own tests find them beside their data).
inline std::string XCHG_FrameworkStrings() {
#ifdef VORN_FRAMEWORK_RES
    const std::filesystem::path res = VORN_FRAMEWORK_RES;
#else
    const std::filesystem::path res = std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path() / "res";
#endif
    return XCHG_ReadFile((res / "XCHG_Strings.vres").string());
}

// The resource text of a deliverable: the framework's strings and the named
// resource files of the plug-in's own resource folder.
inline std::string XCHG_DeliverableResources(const std::string& folder, std::initializer_list<const char*> names) {
    std::string text = XCHG_FrameworkStrings();
    for (const char* name : names) text += "\n" + XCHG_ReadFile(folder + "/" + name + ".vres");
    return text;
}

// The plug-in object that a test's host handshake asks for: made when first
// asked, of the plug-in's class or of the class a test's maker gives, and
// made known to the plug-in's own code through setForTests.
template <class PluginT, void (*setForTests)(PluginT*)>
struct XCHG_TestPluginSlot {
    static std::unique_ptr<PluginT>& Current() {
        static std::unique_ptr<PluginT> plugin;
        return plugin;
    }
    static std::function<std::unique_ptr<PluginT>()>& Maker() {
        static std::function<std::unique_ptr<PluginT>()> maker;
        return maker;
    }
    static XCHG_Plugin* Getter() {
        if (!Current()) {
            Current() = Maker() ? Maker()() : std::make_unique<PluginT>();
            setForTests(Current().get());
        }
        return Current().get();
    }
    static ASBool PlugInMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
        return XCHG_PlugInMain(version, handshake, windows, &Getter);
    }
    // The plug-in goes, and the next test's handshake makes a new one.
    static void Forget() {
        setForTests(nullptr);
        Current().reset();
        Maker() = nullptr;
    }
};

// The set-up that every test of a plug-in inside the test program shares: a
// fresh host and framework, a folder of the test whose "config" folder takes
// the preferences (XDG_CONFIG_HOME), and all of it undone afterwards. The
// trace handler is the test's own.
class XCHG_HostFixture : public ::testing::Test {
public:
    using TraceHandler = void (*)(int, const wchar_t*, const char*, int);

protected:
    XCHG_HostFixture(const char* folderPrefix, TraceHandler trace) : m_prefix(folderPrefix), m_trace(trace) {}

    void SetUp() override {
        UI_App::Reset();
        UI_PluginHost::Reset();
        ResetFramework(m_trace);
        const char* tmp = std::getenv("TMPDIR");
        m_folder = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/" + m_prefix + ".XXXXXX";
        if (!::mkdtemp(m_folder.data())) throw std::runtime_error("mkdtemp");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_hadConfig = config != nullptr;
        if (config) m_savedConfig = config;
        ::setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        std::filesystem::create_directory(m_folder + "/config");
    }

    void TearDown() override {
        UI_PluginHost::Quit();
        UI_App::Reset();
        UI_PluginHost::Reset();
        ForgetPlugin();
        ResetFramework(m_trace);
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // The test's plug-in object goes (after the host has quit).
    virtual void ForgetPlugin() {}

    static void ResetFramework(TraceHandler trace) {
        XCHG_HostTables::Clear();
        XCHG_ResetTraceLog();
        XCHG_DebugWindowHFT = nullptr;
        XCHG_SetReportHook(nullptr);
        XCHG_GetLocaleModule().ResetForTests();
        GLIB_SetTraceHandler(trace);
        GLIB_SetAssertHandler(nullptr);
        PDFL_ExceptionHandler::SetExceptionReporter(&PDFL_ExceptionHandler::DefaultExceptionReporter);
        PDFL_ExceptionHandler::SetOutOfMemoryReporter(&PDFL_ExceptionHandler::DefaultOutOfMemoryReporter);
        PDFL_ExceptionHandler::SetSystemExceptionReporter(&PDFL_ExceptionHandler::DefaultSystemExceptionReporter);
        PDFL_ExceptionHandler::SetDepth(0);
    }

    // What the host showed the user, by kind of transcript line.
    static std::vector<std::string> Texts(const std::string& kind) { return UI_Transcript::GetTexts(kind); }
    static bool Shown(const std::string& kind, const std::string& part) {
        for (const auto& t : Texts(kind))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    std::string ConfigFolder() const { return m_folder + "/config"; }
    std::string Folder() const { return m_folder; }

private:
    std::string m_prefix;
    TraceHandler m_trace;
    std::string m_folder;
    std::string m_savedConfig;
    bool m_hadConfig = false;
};

class XCHG_Fixture : public XCHG_HostFixture {
protected:
    XCHG_Fixture() : XCHG_HostFixture("xchgtest", &QuietTrace) {}

    void ForgetPlugin() override { XCHG_CurrentTestPlugin() = nullptr; }
    static void ResetFramework() { XCHG_HostFixture::ResetFramework(&QuietTrace); }

    static void QuietTrace(int, const wchar_t*, const char*, int) {}

    // Loads the plug-in as the host loads a module named fileName whose
    // resources are the framework's strings and extra.
    void Load(XCHG_Plugin& plugin, const std::string& extra = std::string(),
              const std::string& fileName = "XchgTest.api") {
        XCHG_CurrentTestPlugin() = &plugin;
        std::string error;
        ASSERT_TRUE(UI_PluginHost::Add(Folder() + "/plug_ins/" + fileName, &XCHG_TestPlugInMain,
                                       XCHG_FrameworkStrings() + "\n" + extra, error))
            << error;
    }

    // Loads and starts the plug-in (start-up with the did-initialise notification).
    void Start(XCHG_Plugin& plugin, const std::string& extra = std::string()) {
        Load(plugin, extra);
        UI_PluginHost::StartUp();
    }

    // The host error code of what f throws (0 when it throws none).
    static ASErrorCode HostError(const std::function<void()>& f) {
        try {
            f();
        } catch (const HOST_Exception& e) {
            return e.GetCode();
        }
        return 0;
    }
    // The code of the GLIB_Exception that f throws (0 when it throws none).
    static int ThrownCode(const std::function<void()>& f, std::string* message = nullptr) {
        try {
            f();
        } catch (const GLIB_Exception& e) {
            if (message) *message = e.GetDeveloperMessageNarrow();
            return e.GetCode();
        }
        return 0;
    }
};
