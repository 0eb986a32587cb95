/*
 * Checks the bitmap, folder, version and file type helpers. The bitmap and version tests drive a
 * model of the Windows calls, which can be reset, told to fail a chosen call and asked how many
 * objects are live. The folder tests work on the real file system, in a fresh temporary folder
 * that they remove at their end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "UWIN/UWIN_Utils.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_System.h"

namespace {

// Resets the model around every test, so that the live object counts below take in only what the
// test itself made.
class UwinReplaceColor : public ::testing::Test {
protected:
    void SetUp() override { WIN32_ResetModel(); }
    void TearDown() override { WIN32_ResetModel(); }
    // A 3 x 2 bitmap of 32-bit pixels in the section order 0x00RRGGBB.
    static HBITMAP Make(const std::vector<std::uint32_t>& px) { return CreateBitmap(3, 2, 1, 32, px.data()); }
    static std::vector<std::uint32_t> Pixels(HBITMAP bm) {
        std::vector<std::uint32_t> out(6);
        // Six pixels of four bytes each make the 24 bytes.
        GetBitmapBits(bm, 24, out.data());
        return out;
    }
};

// Pure red stands at indexes 0 and 4. The others are near misses: one step less red, one step of
// blue added, white, and pure blue, which would match if red and blue were not swapped, as
// RGB(255, 0, 0) is 0x000000FF.
const std::vector<std::uint32_t> kPixels = {0x00FF0000, 0x00FE0000, 0x000000FF, 0x00FF0001, 0x00FF0000, 0x00FFFFFF};

TEST_F(UwinReplaceColor, PureRedOnlyBecomesTheNewColour) {
    HBITMAP bm = Make(kPixels);
    HBITMAP out = UWIN_ReplaceColor(bm, RGB(255, 0, 0), RGB(0, 128, 255));
    ASSERT_NE(out, 0u);
    ASSERT_NE(out, bm);
    std::vector<std::uint32_t> want = kPixels;
    want[0] = want[4] = 0x000080FF;
    EXPECT_EQ(Pixels(out), want);
    EXPECT_EQ(Pixels(bm), kPixels);  // the given bitmap is unchanged
    EXPECT_TRUE(DeleteObject(out));  // no context holds either bitmap any more
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(WIN32_GetLiveObjectCount(), 0u);
}

// No pixel in kPixels has this colour, so the result must be a plain copy under a new handle.
TEST_F(UwinReplaceColor, SameColourGivesEqualCopy) {
    HBITMAP bm = Make(kPixels);
    HBITMAP out = UWIN_ReplaceColor(bm, RGB(1, 2, 3), RGB(1, 2, 3));
    ASSERT_NE(out, bm);
    EXPECT_EQ(Pixels(out), kPixels);
}

TEST_F(UwinReplaceColor, NullAndFailuresReturnTheInputWithoutLeaks) {
    EXPECT_EQ(UWIN_ReplaceColor(0, 0, 1), 0u);
    HBITMAP bm = Make(kPixels);
    // The three calls fail at different depths: before any context exists, once both contexts
    // exist, and once the section is made and selected.
    for (WIN32_Call call : {WIN32_Call::CreateCompatibleDC, WIN32_Call::CreateDIBSection, WIN32_Call::BitBlt}) {
        WIN32_InjectFailure(call);
        EXPECT_EQ(UWIN_ReplaceColor(bm, RGB(255, 0, 0), 0), bm);
        // The one live object is bm itself; a section left behind after the failed BitBlt would
        // raise the count.
        EXPECT_EQ(WIN32_GetLiveObjectCount(), 1u);
        // Cleared each round so that the next one meets only its own failure.
        WIN32_ClearInjectedFailures();
    }
    EXPECT_EQ(Pixels(bm), kPixels);
}

std::wstring TempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string base = std::string(t && *t ? t : "/tmp") + "/uwin_XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a zero.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    EXPECT_NE(mkdtemp(buf.data()), nullptr);
    // The helper joins parent and name without adding a separator, so the folder must end in one.
    return GLIB_OsTextToWide(buf.data()) + L"/";
}

TEST(UwinFolder, FindsCreatesAndFails) {
    std::wstring parent = TempFolder();
    std::wstring made = UWIN_FindOrCreateFolder(parent, L"Vorn");
    EXPECT_EQ(made, parent + L"Vorn/");
    struct stat st;
    std::string os;
    ASSERT_TRUE(GLIB_WideToOsText(made, os));
    EXPECT_EQ(stat(os.c_str(), &st), 0);
    // mkdir would fail on an existing folder and throw, so a normal return shows that the scan
    // found it.
    EXPECT_EQ(UWIN_FindOrCreateFolder(parent, L"Vorn"), made);  // found the second time

    // A plain file of that name is no folder, and a folder cannot be made over it.
    std::string file;
    GLIB_WideToOsText(parent + L"plain", file);
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    try {
        UWIN_FindOrCreateFolder(parent, L"plain");
        FAIL() << "no exception";
    } catch (const UWIN_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1437004);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Could not create directory");
    }
    try {
        // The missing parent stops the call at opendir, before it tries to make anything.
        UWIN_FindOrCreateFolder(parent + L"missing/", L"x");
        FAIL() << "no exception";
    } catch (const UWIN_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1437004);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Could not iterate directory");
    }
    // rmdir removes only empty folders, so the contents go before the parent. os still holds the
    // path of the made folder until it is reused for the parent.
    std::remove(file.c_str());
    rmdir(os.c_str());
    GLIB_WideToOsText(parent, os);
    rmdir(os.c_str());
}

TEST(UwinFolder, NamesDifferingInCaseAreDifferentFolders) {
    // Names are compared exactly; on this case-sensitive file system a name
    // that differs only in case is another folder, and it is made.
    std::wstring parent = TempFolder();
    std::wstring upper = UWIN_FindOrCreateFolder(parent, L"Vorn");
    std::wstring lower = UWIN_FindOrCreateFolder(parent, L"vorn");
    EXPECT_EQ(lower, parent + L"vorn/");
    EXPECT_NE(lower, upper);
    // parent comes last because it must be empty before rmdir can remove it.
    for (const std::wstring& w : {upper, lower, parent}) {
        std::string os;
        ASSERT_TRUE(GLIB_WideToOsText(w, os));
        struct stat st;
        EXPECT_EQ(stat(os.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        rmdir(os.c_str());
    }
}

TEST(UwinHost, VersionOfTheRunningProgramAndFileTypes) {
    WIN32_ResetModel();
    EXPECT_EQ(UWIN_GetHostVersion(), "");
    // The version is registered under the same path that UWIN_GetHostVersion looks up.
    std::wstring self = CommandLineToArgvW(L"")[0];
    // Two 16-bit parts go into each value; 65535 is the largest a part can hold and must not spill
    // into its neighbour.
    WIN32_SetFileVersion(self, (6u << 16) | 0u, (1u << 16) | 65535u);
    EXPECT_EQ(UWIN_GetHostVersion(), "6.0.1.65535");

    // Neither path needs to exist, as the answer comes from the extension alone.
    EXPECT_TRUE(UWIN_HasFileTypeName(L"/no/such/file.pdf"));
    EXPECT_FALSE(UWIN_HasFileTypeName(L"/no/such/file.unknownext"));
    EXPECT_FALSE(UWIN_HasFileTypeName(L"noextension"));
}

}  // namespace
