#pragma once
// A scratch folder under $TMPDIR (else /tmp) for one test, removed with all it
// holds when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GLIB/GLIB_OsText.h"

class GFIL_TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("TMPDIR");
        std::string base = (env && *env) ? env : "/tmp";
        std::string tmpl = base + "/gfiltest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    // Narrow (UTF-8) and wide forms of a path inside the folder.
    std::string P(const std::string& rel) const { return m_dir + "/" + rel; }
    std::wstring W(const std::string& rel) const { return GLIB_OsTextToWide(P(rel)); }
    std::wstring Dir() const { return GLIB_OsTextToWide(m_dir); }
    void WriteFile(const std::string& rel, const std::string& bytes) const {
        std::ofstream(P(rel), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& rel) const {
        std::ifstream in(P(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool FileExists(const std::string& rel) const { return std::filesystem::exists(P(rel)); }

    std::string m_dir;
};
