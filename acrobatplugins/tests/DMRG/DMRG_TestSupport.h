#pragma once
// The merge plug-in's tests run the plug-in inside the test program: the
// host's user interface (platform/ui) loads it through its PlugInMain as it
// loads a module, with the deliverable's resources. Every test gets a plug-in
// object of its own, made when the host's handshake asks for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DMRG/DMRG_Plugin.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_Clock.h"
#include "GNRC/GNRC_OperationCore.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "UI/UI_ADM.h"
#include "UI/UI_App.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_TraceLog.h"

void DMRG_SetPluginForTests(DMRG_Plugin* plugin);

inline std::string DMRG_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The resource text of the deliverable: the framework's strings and the
// plug-in's own resources.
inline std::string DMRG_Resources() {
    std::string text = DMRG_ReadFile(std::string(VORN_FRAMEWORK_RES) + "/XCHG_Strings.vres");
    for (const char* name : {"Strings", "Images", "Dialog1100", "Dialog1200", "Dialog1300", "Dialog2000"})
        text += "\n" + DMRG_ReadFile(std::string(VORN_PLUGIN_RES) + "/Tarvik/" + name + ".vres");
    return text;
}

inline std::string DMRG_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

// The process clock of the tests: moves only when a test moves it.
struct DMRG_TestClock {
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static int64_t Read() { return Now(); }
};

// An operation whose progress reports, their times and its end are set by
// the test: each step advances the test clock (and the host's tick count)
// and reports a fraction. It answers false when a report says cancel or the
// cancel exception comes, as the merge operations do.
class DMRG_ScriptedOp : public GNRC_OperationCore {
public:
    struct Step {
        int64_t advance = 0;  // milliseconds before the report
        double fraction = 0;
        std::function<void()> before;  // run before the report (a click, a cancel)
    };
    DMRG_ScriptedOp(const std::wstring& title, const std::wstring& cancelLabel, std::vector<Step> steps,
                    bool result = true, int throwCode = 0)
        : GNRC_OperationCore(title, cancelLabel, nullptr, 0.0),
          m_steps(std::move(steps)),
          m_result(result),
          m_throwCode(throwCode) {}

    bool Run(void* argument) override {
        ++runs;
        lastArgument = argument;
        try {
            for (const Step& s : m_steps) {
                DMRG_TestClock::Now() += s.advance;
                WIN32_AdvanceTickCount(static_cast<DWORD>(s.advance));
                if (s.before) s.before();
                if (ReportProgress(s.fraction)) return false;
            }
        } catch (const GLIB_Exception& e) {
            if (e.GetCode() != GNRC_CancelCallback::kCancelRequestedCode) throw;
            return false;
        }
        if (m_throwCode) GLIB_THROW(GLIB_Exception, m_throwCode, "The scripted operation failed on purpose");
        return m_result;
    }

    int runs = 0;
    void* lastArgument = nullptr;

private:
    std::vector<Step> m_steps;
    bool m_result;
    int m_throwCode;
};

class DMRG_Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        UI_App::Reset();
        UI_PluginHost::Reset();
        ResetFramework();
        m_previousClock = GNRC_Clock::SetSource(&DMRG_TestClock::Read);
        DMRG_TestClock::Now() = 1000;
        WIN32_SetTickCount(1000);
        const char* tmp = std::getenv("TMPDIR");
        m_folder = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/dmrgtest.XXXXXX";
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
        DMRG_SetPluginForTests(nullptr);
        Current().reset();
        ResetFramework();
        GNRC_Clock::SetSource(m_previousClock);
        WIN32_UseRealTickCount();
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    static void ResetFramework() {
        XCHG_HostTables::Clear();
        XCHG_ResetTraceLog();
        XCHG_DebugWindowHFT = nullptr;
        XCHG_SetReportHook(nullptr);
        XCHG_GetLocaleModule().ResetForTests();
        GLIB_SetTraceHandler(&RecordTrace);
        GLIB_SetAssertHandler(nullptr);
        Traces().clear();
        PDFL_ExceptionHandler::SetExceptionReporter(&PDFL_ExceptionHandler::DefaultExceptionReporter);
        PDFL_ExceptionHandler::SetOutOfMemoryReporter(&PDFL_ExceptionHandler::DefaultOutOfMemoryReporter);
        PDFL_ExceptionHandler::SetSystemExceptionReporter(&PDFL_ExceptionHandler::DefaultSystemExceptionReporter);
        PDFL_ExceptionHandler::SetDepth(0);
    }

    // The traces of the test, as "LEVEL text".
    static std::vector<std::string>& Traces() {
        static std::vector<std::string> traces;
        return traces;
    }
    static void RecordTrace(int level, const wchar_t* text, const char*, int) {
        std::wstring w = text ? text : L"";
        Traces().push_back(std::string(GLIB_TraceLevelName(level)) + " " + std::string(w.begin(), w.end()));
    }
    static bool Traced(const std::string& part) {
        for (const auto& t : Traces())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    static std::unique_ptr<DMRG_Plugin>& Current() {
        static std::unique_ptr<DMRG_Plugin> plugin;
        return plugin;
    }
    static XCHG_Plugin* Getter() {
        if (!Current()) {
            Current() = std::make_unique<DMRG_Plugin>();
            DMRG_SetPluginForTests(Current().get());
        }
        return Current().get();
    }
    static ASBool PlugInMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
        return XCHG_PlugInMain(version, handshake, windows, &Getter);
    }

    // Loads and starts the merge plug-in as the host does.
    DMRG_Plugin& Start() {
        std::string error;
        EXPECT_TRUE(UI_PluginHost::Add(m_folder + "/plug_ins/Tarvik.api", &PlugInMain, DMRG_Resources(), error))
            << error;
        UI_PluginHost::StartUp();
        // The framework installed its own trace sink: the test reads the traces.
        GLIB_SetTraceHandler(&RecordTrace);
        return *Current();
    }

    std::string Folder() const { return m_folder; }
    std::string ConfigFolder() const { return m_folder + "/config"; }

    static std::vector<std::string> Texts(const std::string& kind) { return UI_Transcript::GetTexts(kind); }
    static bool Shown(const std::string& kind, const std::string& part) {
        for (const auto& t : Texts(kind))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

private:
    std::string m_folder;
    std::string m_savedConfig;
    bool m_hadConfig = false;
    GNRC_Clock::Source m_previousClock = nullptr;
};
