#pragma once
// Shared by the tests of the user interface: a fresh host per test, calls
// of the AcroView table by name, callbacks, a temporary folder and PDF files
// made with qpdf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_QPDF.h"
#include "UI/UI_ADM.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_App.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Transcript.h"

// Calls an entry of the AcroView table as a plug-in does.
#define AV(NAME, ...) UI_AcroView::GetTable().GetAs<HOST_PROC_##NAME>(HOST_SEL_##NAME)(__VA_ARGS__)

// A suite of the dialog manager acquired through the SweetPea table, as a
// plug-in acquires it; null when the host has none of that name and version.
template <class Suite>
const Suite* UI_AcquireSuite(const char* name, ASInt32 version) {
    const HOST_Table& t = UI_ADM::GetSweetPeaTable();
    const UI_SPBasicSuite* basic = t.GetAs<HOST_PROC_AVSweetPeaGetBasicSuite>(HOST_SEL_AVSweetPeaGetBasicSuite)();
    const void* suite = nullptr;
    if (basic->AcquireSuite(name, version, &suite) != kADMNoErr) return nullptr;
    return static_cast<const Suite*>(suite);
}

template <class Proc>
ASCallback UI_Callback(Proc proc) {
    return HOST_Core::ASCallbackCreate(0, reinterpret_cast<void*>(proc));
}

inline std::string UI_TestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class UI_TestFolder {
public:
    UI_TestFolder() {
        const char* tmp = std::getenv("TMPDIR");
        m_path = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/uitest.XXXXXX";
        if (!::mkdtemp(m_path.data())) throw std::runtime_error("mkdtemp");
    }
    ~UI_TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

struct UI_TestPage {
    int rotate = 0;
    std::string mediaBox = "[0 0 200 300]";
    std::string cropBox;      // none when empty
    std::string contents;     // page content stream
    std::string annots;       // the /Annots array as PDF syntax, none when empty
};

inline void UI_MakePDF(const std::string& path, const std::vector<UI_TestPage>& pages) {
    QPDF q;
    q.emptyPDF();
    for (const auto& p : pages) {
        std::string dict = "<< /Type /Page /MediaBox " + p.mediaBox + " /Rotate " + std::to_string(p.rotate);
        if (!p.cropBox.empty()) dict += " /CropBox " + p.cropBox;
        if (!p.annots.empty()) dict += " /Annots " + p.annots;
        dict += " >>";
        QPDFObjectHandle page = QPDFObjectHandle::parse(dict);
        page.replaceKey("/Contents", q.newStream(p.contents));
        q.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter w(q, path.c_str());
    w.setStaticID(true);
    w.write();
}

class UI_Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        UI_App::Reset();
        UI_PluginHost::Reset();
    }
    void TearDown() override {
        UI_App::Reset();
        UI_PluginHost::Reset();
    }
    // The host error code of what f throws, 0 when it throws nothing.
    static ASErrorCode HostError(const std::function<void()>& f) {
        try {
            f();
        } catch (const HOST_Exception& e) {
            return e.GetCode();
        }
        return 0;
    }
};
