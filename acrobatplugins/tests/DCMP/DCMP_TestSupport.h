#pragma once
// The compare plug-in's tests run the plug-in inside the test program: the
// host's user interface (platform/ui) loads it through its PlugInMain as it
// loads a module, with the deliverable's resources. Every test gets a plug-in
// object of its own, made when the host's handshake asks for it, and a
// folder of its own for preferences and files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DCMP/DCMP_Plugin.h"
#include "DCMP/DCMP_Text.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "UI/UI_ADM.h"
#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_MainToolBar.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_TraceLog.h"

inline std::string DCMP_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The resource text of the deliverable: the framework's strings and the
// plug-in's own resources.
inline std::string DCMP_Resources() {
    std::string text = DCMP_ReadFile(std::string(VORN_FRAMEWORK_RES) + "/XCHG_Strings.vres");
    for (const char* name : {"Strings", "Images", "Dialog1100", "Dialog2000"})
        text += "\n" + DCMP_ReadFile(std::string(VORN_PLUGIN_RES) + "/Selmor/" + name + ".vres");
    return text;
}

inline std::string DCMP_OsPath(const GFIL_FileSpec& spec) { return DCMP_OsText(GFIL_GetPath(spec)); }

inline std::string DCMP_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

class DCMP_Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        UI_App::Reset();
        UI_PluginHost::Reset();
        ResetFramework();
        const char* tmp = std::getenv("TMPDIR");
        m_folder = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/dcmptest.XXXXXX";
        if (!::mkdtemp(m_folder.data())) throw std::runtime_error("mkdtemp");
        SaveEnvironment("XDG_CONFIG_HOME", m_savedConfig);
        SaveEnvironment("TMPDIR", m_savedTmp);
        ::setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        std::filesystem::create_directory(m_folder + "/config");
        // The results of the tests' compares go to a folder of the test.
        std::filesystem::create_directory(m_folder + "/tmp");
        ::setenv("TMPDIR", (m_folder + "/tmp").c_str(), 1);
    }

    void TearDown() override {
        UI_PluginHost::Quit();
        XCHG_MainToolBar::ResetForTests();
        UI_App::Reset();
        UI_PluginHost::Reset();
        DCMP_SetPluginForTests(nullptr);
        Current().reset();
        Maker() = nullptr;
        ResetFramework();
        RestoreEnvironment("XDG_CONFIG_HOME", m_savedConfig);
        RestoreEnvironment("TMPDIR", m_savedTmp);
        std::error_code ec;
        if (!std::getenv("DCMP_KEEP_SCRATCH")) std::filesystem::remove_all(m_folder, ec);
    }

    static void ResetFramework() {
        XCHG_HostTables::Clear();
        XCHG_ResetTraceLog();
        XCHG_DebugWindowHFT = nullptr;
        XCHG_SetReportHook(nullptr);
        XCHG_GetLocaleModule().ResetForTests();
        XCHG_MainToolBar::ResetForTests();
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

    static std::unique_ptr<DCMP_Plugin>& Current() {
        static std::unique_ptr<DCMP_Plugin> plugin;
        return plugin;
    }
    // What the handshake makes: a plug-in object, or one of a test's class.
    static std::function<std::unique_ptr<DCMP_Plugin>()>& Maker() {
        static std::function<std::unique_ptr<DCMP_Plugin>()> maker;
        return maker;
    }
    static XCHG_Plugin* Getter() {
        if (!Current()) {
            Current() = Maker() ? Maker()() : std::make_unique<DCMP_Plugin>();
            DCMP_SetPluginForTests(Current().get());
        }
        return Current().get();
    }
    static ASBool PlugInMain(ASUns32 version, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {
        return XCHG_PlugInMain(version, handshake, windows, &Getter);
    }

    // Loads and starts the compare plug-in as the host does.
    DCMP_Plugin& Start() {
        std::string error;
        EXPECT_TRUE(UI_PluginHost::Add(m_folder + "/plug_ins/Selmor.api", &PlugInMain, DCMP_Resources(), error))
            << error;
        UI_PluginHost::StartUp();
        return *Current();
    }

    // Queues answers as pdfhost's --answer does ("dialog=1100 press 1114").
    static void Answer(const std::string& text) {
        std::string error;
        ASSERT_TRUE(UI_Script::PushText(text, error)) << error;
    }
    AVDoc Open(const std::string& path) {
        std::string error;
        AVDoc doc = UI_Docs::Open(path, error);
        EXPECT_NE(doc, 0) << error;
        return doc;
    }

    std::string Folder() const { return m_folder; }
    std::string ConfigFolder() const { return m_folder + "/config"; }
    std::string TempFolder() const { return m_folder + "/tmp"; }
    // The files left in the temporary folder.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(TempFolder()))
            files.push_back(entry.path().filename().string());
        return files;
    }

    static std::vector<std::string> Texts(const std::string& kind) { return UI_Transcript::GetTexts(kind); }
    static bool Shown(const std::string& kind, const std::string& part) {
        for (const auto& t : Texts(kind))
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

private:
    static void SaveEnvironment(const char* name, std::unique_ptr<std::string>& saved) {
        const char* value = std::getenv(name);
        saved = value ? std::make_unique<std::string>(value) : nullptr;
    }
    static void RestoreEnvironment(const char* name, const std::unique_ptr<std::string>& saved) {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::string m_folder;
    std::unique_ptr<std::string> m_savedConfig;
    std::unique_ptr<std::string> m_savedTmp;
};
