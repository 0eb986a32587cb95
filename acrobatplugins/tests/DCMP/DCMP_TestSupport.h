#pragma once
// The compare plug-in's tests run the plug-in inside the test program, as
// the framework's tests run theirs: the host's user interface (platform/ui)
// loads it through its PlugInMain as it loads a module, with the
// deliverable's resources. Every test gets a plug-in object of its own, made
// when the host's handshake asks for it, a folder of its own for
// preferences and files, and a temporary folder of its own.
#include <functional>
#include <memory>

#include "../../../acrobatlib/tests/XCHG/XCHG_TestSupport.h"
#include "DCMP/DCMP_Plugin.h"
#include "GLIB/GLIB_OsText.h"
#include "GFIL/GFIL_FileSpec.h"
#include "UI/UI_ADM.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Script.h"
#include "XCHG/XCHG_MainToolBar.h"

// The resource text of the deliverable: the framework's strings and the
// plug-in's own resources.
inline std::string DCMP_Resources() {
    return XCHG_DeliverableResources(std::string(VORN_PLUGIN_RES) + "/Selmor", {"Strings", "Images", "Dialog1100", "Dialog2000"});
}

inline std::string DCMP_ReadFile(const std::string& path) { return XCHG_ReadFile(path); }

inline std::string DCMP_OsPath(const GFIL_FileSpec& spec) { return GLIB_OsText(GFIL_GetPath(spec)); }

inline std::string DCMP_TestData(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

class DCMP_Fixture : public XCHG_Fixture,
                     protected XCHG_TestPluginSlot<DCMP_Plugin, &DCMP_SetPluginForTests> {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        XCHG_MainToolBar::ResetForTests();
        const char* tmp = std::getenv("TMPDIR");
        m_savedTmp = tmp ? std::make_unique<std::string>(tmp) : nullptr;
        // The results of the tests' compares go to a folder of the test.
        std::filesystem::create_directory(TempFolder());
        ::setenv("TMPDIR", TempFolder().c_str(), 1);
    }

    void TearDown() override {
        // The plug-in goes while the host it talks to is still there.
        UI_PluginHost::Quit();
        XCHG_MainToolBar::ResetForTests();
        Forget();
        if (m_savedTmp)
            ::setenv("TMPDIR", m_savedTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        XCHG_Fixture::TearDown();
    }

    // Loads and starts the compare plug-in as the host does.
    DCMP_Plugin& Start() {
        std::string error;
        EXPECT_TRUE(UI_PluginHost::Add(Folder() + "/plug_ins/Selmor.api", &PlugInMain, DCMP_Resources(), error))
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

    std::string TempFolder() const { return Folder() + "/tmp"; }
    // The files left in the temporary folder.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(TempFolder()))
            files.push_back(entry.path().filename().string());
        return files;
    }

private:
    std::unique_ptr<std::string> m_savedTmp;
};
