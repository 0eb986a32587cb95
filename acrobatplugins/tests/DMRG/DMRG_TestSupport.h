#pragma once
// The merge plug-in's tests run the plug-in inside the test program: the
// host's user interface (platform/ui) loads it through its PlugInMain as it
// loads a module, with the deliverable's resources. Every test gets a plug-in
// object of its own, made when the host's handshake asks for it; the host and
// framework set-up is the framework tests' own.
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
#include "XCHG/XCHG_TestSupport.h"

void DMRG_SetPluginForTests(DMRG_Plugin* plugin);

inline std::string DMRG_ReadFile(const std::string& path) { return XCHG_ReadFile(path); }

// The resource text of the deliverable: the framework's strings and the
// plug-in's own resources.
inline std::string DMRG_Resources() {
    return XCHG_DeliverableResources(std::string(VORN_PLUGIN_RES) + "/Tarvik",
                                     {"Strings", "Images", "Dialog1100", "Dialog1200", "Dialog1300", "Dialog2000"});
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

class DMRG_Fixture : public XCHG_HostFixture,
                     protected XCHG_TestPluginSlot<DMRG_Plugin, &DMRG_SetPluginForTests> {
protected:
    DMRG_Fixture() : XCHG_HostFixture("dmrgtest", &RecordTrace) {}

    void SetUp() override {
        XCHG_HostFixture::SetUp();
        Traces().clear();
        m_previousClock = GNRC_Clock::SetSource(&DMRG_TestClock::Read);
        DMRG_TestClock::Now() = 1000;
        WIN32_SetTickCount(1000);
    }

    void TearDown() override {
        XCHG_HostFixture::TearDown();
        GNRC_Clock::SetSource(m_previousClock);
        WIN32_UseRealTickCount();
    }

    void ForgetPlugin() override { Forget(); }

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

    // Loads and starts the merge plug-in as the host does.
    DMRG_Plugin& Start() {
        std::string error;
        EXPECT_TRUE(UI_PluginHost::Add(Folder() + "/plug_ins/Tarvik.api", &PlugInMain, DMRG_Resources(), error))
            << error;
        UI_PluginHost::StartUp();
        // The framework installed its own trace sink: the test reads the traces.
        GLIB_SetTraceHandler(&RecordTrace);
        return *Current();
    }

private:
    GNRC_Clock::Source m_previousClock = nullptr;
};
