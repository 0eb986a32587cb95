#pragma once
// The fixture of the tests that merge real documents through the plug-in:
// the menu item, the dialog's steps from the script, copies of the fixtures
// in a folder of the test, and the temporary folder watched.
#include <filesystem>

#include "DMRG/DMRG_LayerSet.h"
#include "DMRG_TestSupport.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_Tools.h"

inline constexpr char kMergeMenu[] = "VORN_Merge:VORN:DMRG_MergeToolMenu";
inline constexpr char kOutputMenu[] = "VORN_Merge:VORN:DMRG_MergeOutputMenu";

class DMRG_Merge : public DMRG_Fixture {
protected:
    void SetUp() override {
        DMRG_Fixture::SetUp();
        const char* tmp = std::getenv("TMPDIR");
        m_hadTmp = tmp != nullptr;
        if (tmp) m_savedTmp = tmp;
        m_tmp = Folder() + "/tmp";
        std::filesystem::create_directory(m_tmp);
        ::setenv("TMPDIR", m_tmp.c_str(), 1);
        plugin = &Start();
        UI_Transcript::Clear();
    }
    void TearDown() override {
        DMRG_Fixture::TearDown();
        if (m_hadTmp)
            ::setenv("TMPDIR", m_savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // A copy of a fixture in a folder of the test.
    std::string Copy(const std::string& fixture, const std::string& name, const std::string& folder = "in") {
        return CopyFile(DMRG_TestData(fixture), name, folder);
    }
    std::string CopyFile(const std::string& source, const std::string& name, const std::string& folder = "in") {
        std::filesystem::create_directories(Folder() + "/" + folder);
        std::string path = Folder() + "/" + folder + "/" + name;
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    AVDoc Open(const std::string& path) {
        std::string error;
        AVDoc doc = UI_Docs::Open(path, "", error);
        EXPECT_NE(0u, doc) << error;
        return doc;
    }
    void Merge() { EXPECT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kMergeMenu)); }
    // Opens copies of two fixtures, the target in front, and merges the
    // source (the one other document, picked at once) into the target.
    void MergeCopies(const std::string& source, const std::string& sourceName, const std::string& target,
                     const std::string& targetName) {
        Open(Copy(source, sourceName));
        Open(Copy(target, targetName));
        UI_Script::Push("dialog", "1100 press 1106");
        Merge();
    }
    // Create Merge Output of the merged document in front into a browsed
    // file, with the trapping choice.
    UI_Menus::Result Output(const std::string& path, bool retrap) {
        UI_Script::Push("dialog", "1200 press 1202");
        UI_Script::Push("file", path);
        UI_Script::Push("dialog", retrap ? "1200 press 1205" : "1200 press 1204");
        UI_Script::Push("dialog", "1200 press 1207");
        UI_Script::Push("dialog", "1300 press 1304");
        return UI_Menus::Execute(kOutputMenu);
    }
    size_t TempFiles() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp))
            if (entry.is_regular_file()) ++n;
        return n;
    }
    static std::vector<std::string> LayerNames(AVDoc doc) {
        std::vector<std::string> names;
        for (const auto& layer : UI_Docs::GetLayers(doc)) names.push_back(layer.name);
        return names;
    }
    void ExpectNoMerge(size_t documents) {
        EXPECT_EQ(documents, UI_Docs::List().size()) << "no document was opened";
        EXPECT_NE(plugin->GetMergeTool().GetTool(), UI_Tools::GetActive()) << "the previous tool is back";
        EXPECT_EQ(0u, TempFiles()) << "no temporary file is left";
        EXPECT_FALSE(plugin->IsMergeStateStarted());
    }

    DMRG_Plugin* plugin = nullptr;

private:
    std::string m_tmp;
    std::string m_savedTmp;
    bool m_hadTmp = false;
};
