/*
 * Tests the textual resource format and the calls that serve it: parsing into a WIN32_ResourceSet,
 * error messages, and lookup through a module handle. One sample text feeds both the parser test
 * and a registered module, so a change to it must be matched in both. Further tests load a
 * resource file through LoadLibraryW and check the application data folder and CreateDirectoryA.
 * No fixture cleans up here, so the tests release their modules, environment changes and temporary
 * folders themselves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_Shell.h"
#include "WIN32/WIN32_System.h"

namespace {

// One statement per line. The bytes c3 a9 are the UTF-8 form of one accented letter, which the
// tests expect as a single wide character and as a single byte in the ANSI code page.
const char kResources[] =
    "# a comment\n"
    "STRING 1 \"Line\\none \\\"quoted\\\" caf\xc3\xa9\"\n"
    "STRING 65535 \"last\"\n"
    "BITMAP 10 4 3 ff0000\n"
    "ICON 11 16 16\n"
    "CURSOR 12\n"
    "DATA PDCL 13 01 00 00 00 FF 00 00 00 00 00\n"
    "VERSION ProductVersion \"2.5.1\"\n"
    "DIALOG 100 0 0 200 100 popup modalframe\n"
    "  TITLE \"Title\"\n"
    "  FONT \"MS Sans Serif\" 8\n"
    "  ITEM 1 button 10 80 50 14 \"OK\" default\n"
    "  ITEM 2 ADM_Text_Edit_Type 10 10 100 12\n"
    "END\n";

TEST(WIN32_Resources, TheResourceTextIsParsedWithItsEscapes) {
    WIN32_ResourceSet set;
    std::string error;
    ASSERT_TRUE(WIN32_ParseResources(kResources, set, error)) << error;
    EXPECT_EQ(L"Line\none \"quoted\" caf\u00e9", set.strings[1]);
    EXPECT_EQ(4, set.bitmaps[10].width);
    EXPECT_EQ(RGB(255, 0, 0), set.bitmaps[10].color);
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0}), (set.data[{"PDCL", 13}]));
    const WIN32_DialogTemplate& d = set.dialogs[100];
    EXPECT_EQ(L"Title", d.title);
    EXPECT_TRUE(d.HasStyle("modalframe"));
    ASSERT_EQ(2u, d.items.size());
    EXPECT_EQ("button", d.items[0].kind);
    // ITEM gives left, top, width and height; the parser stores edges, so right is 10 + 50 = 60.
    EXPECT_EQ(60, d.items[0].bounds.right);
    EXPECT_TRUE(d.items[0].HasStyle("default"));
    // Underscores stand for the spaces in a kind, which would otherwise end the word.
    EXPECT_EQ("ADM Text Edit Type", d.items[1].kind);
}

TEST(WIN32_Resources, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"STRING 1 \"open", "line 1: STRING needs an id and a text"},
        {"\n\nSTRING 70000 \"x\"", "line 3: STRING needs an id and a text"},
        {"BITMAP 1 0 5", "line 1: BITMAP needs an id, a width and a height"},
        {"DATA T 1 0G", "line 1: bad byte 0G"},
        {"DIALOG 1 0 0 10 10\nITEM 1 button 0 0 5 5", "line 2: DIALOG without END"},
        {"MENU 1", "line 1: unknown resource MENU"},
        {"STRING 1 \"a\" extra", "line 1: unexpected text after STRING"},
        {"STRING 1 \"\\q\"", "line 1: STRING needs an id and a text"},
    };
    for (const Case& c : cases) {
        WIN32_ResourceSet set;
        std::string error;
        EXPECT_FALSE(WIN32_ParseResources(c.text, set, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

TEST(WIN32_Resources, ModulesAnswerResourceCalls) {
    HMODULE m = WIN32_RegisterModule(L"/plugins/Res.api", kResources);
    ASSERT_NE(0u, m);
    EXPECT_EQ(m, GetModuleHandleA("Res.api"));
    EXPECT_EQ(m, GetModuleHandleW(L"/plugins/Res.api"));
    EXPECT_EQ(0u, GetModuleHandleA("Other.api"));
    char path[16];
    // The path has 16 characters, so a 16-byte buffer holds 15 and the terminator, and the name
    // comes back cut.
    EXPECT_EQ(15u, GetModuleFileNameA(m, path, sizeof path));
    EXPECT_STREQ("/plugins/Res.ap", path);

    char text[64];
    // 22 counts the accented letter once: it is one byte in the ANSI text, not the two of the
    // source. A buffer of 4 leaves room for 3 characters.
    EXPECT_EQ(22, LoadStringA(m, 1, text, sizeof text));
    EXPECT_STREQ("Line\none \"quoted\" caf\xe9", text);  // the ANSI code page
    EXPECT_EQ(3, LoadStringA(m, 1, text, 4));
    EXPECT_STREQ("Lin", text);
    EXPECT_EQ(0, LoadStringA(m, 2, text, sizeof text));

    HBITMAP bitmap = LoadBitmapA(m, MAKEINTRESOURCEA(10));
    ASSERT_NE(0u, bitmap);
    BITMAP info{};
    ASSERT_NE(0, GetObjectA(bitmap, sizeof info, &info));
    EXPECT_EQ(4, info.bmWidth);
    EXPECT_EQ(32, info.bmBitsPixel);
    // A COLORREF keeps red in its low byte, a 32-bit pixel in its third, so the ff0000 of the text
    // reads 0x00FF0000 here.
    EXPECT_EQ(0x00FF0000u, *static_cast<const DWORD*>(info.bmBits));
    EXPECT_TRUE(DeleteObject(bitmap));
    // Id 11 exists, but as an icon: ids are looked up per resource type.
    EXPECT_EQ(0u, LoadBitmapA(m, MAKEINTRESOURCEA(11)));

    // Compared with a starting count, because other tests in the program may have left icons
    // alive.
    size_t icons = WIN32_GetLiveIconCount();
    HICON icon = LoadIconA(m, MAKEINTRESOURCEA(11));
    EXPECT_EQ(icons + 1, WIN32_GetLiveIconCount());
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(LoadCursorA(m, MAKEINTRESOURCEA(12)), LoadCursorA(m, MAKEINTRESOURCEA(12)));

    HRSRC found = FindResourceA(m, MAKEINTRESOURCEA(13), "PDCL");
    ASSERT_NE(0u, found);
    EXPECT_EQ(10u, SizeofResource(m, found));
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(m, found)));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0xFF, bytes[4]);
    // Here the type is known but not the id; the RCDATA lookup below has an unknown type, and the
    // error code tells the two apart.
    EXPECT_EQ(0u, FindResourceA(m, MAKEINTRESOURCEA(14), "PDCL"));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, FindResourceA(m, MAKEINTRESOURCEA(13), "RCDATA"));
    EXPECT_EQ(ERROR_RESOURCE_TYPE_NOT_FOUND, GetLastError());
    ASSERT_NE(nullptr, WIN32_FindDialogTemplate(m, 100));

    // The module's version texts are its file's version resource.
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA("/plugins/Res.api", &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA("/plugins/Res.api", handle, size, data.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length));
    // The low word is the language 0409 and the high word the code page 04E4 (1252); the block
    // name in the next query writes them in that order.
    EXPECT_EQ(0x04E40409u, *static_cast<DWORD*>(value));
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904e4\\ProductVersion", &value, &length));
    EXPECT_STREQ("2.5.1", static_cast<const char*>(value));
    EXPECT_EQ(6u, length);
    EXPECT_FALSE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904e4\\CompanyName", &value, &length));
    EXPECT_FALSE(VerQueryValueA(data.data(), "\\", &value, &length));  // no fixed information given
    WIN32_UnregisterModule(m);
    EXPECT_EQ(0, LoadStringA(m, 1, text, sizeof text));
}

TEST(WIN32_Resources, LoadLibraryReadsResourceFilesAsDataOnly) {
    char folder[] = "/tmp/win32res.XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so folder has to be a writable array.
    ASSERT_NE(nullptr, ::mkdtemp(folder));
    std::string good = std::string(folder) + "/Mod.ENU";
    std::ofstream(good) << "STRING 7 \"localised\"\n";
    HMODULE m = LoadLibraryW(std::wstring(good.begin(), good.end()).c_str());
    ASSERT_NE(0u, m);
    char text[32];
    EXPECT_EQ(9, LoadStringA(m, 7, text, sizeof text));
    // A data module is no code module: GetModuleHandle does not find it.
    EXPECT_EQ(0u, GetModuleHandleA("Mod.ENU"));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));
    // A program (or anything else that is not resource text) is refused, not run.
    std::string program = std::string(folder) + "/Prog.ENU";
    std::filesystem::copy_file("/proc/self/exe", program);
    EXPECT_EQ(0u, LoadLibraryW(std::wstring(program.begin(), program.end()).c_str()));
    EXPECT_EQ(ERROR_BAD_EXE_FORMAT, GetLastError());
    EXPECT_EQ(0u, LoadLibraryW(L"/no/such/file.ENU"));
    std::filesystem::remove_all(folder);
}

TEST(WIN32_Shell, TheApplicationDataFolderFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since the pointer from getenv may not survive the setenv below.
    std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/some config", 1);
    LPITEMIDLIST item = nullptr;
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(0, CSIDL_APPDATA, &item));
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(item, path));
    EXPECT_STREQ("/tmp/some config", path);
    CoTaskMemFree(item);
    EXPECT_NE(S_OK, SHGetSpecialFolderLocation(0, 5, &item));
    // Without a skip count the next call fails, and only that one: the lookup after it succeeds
    // again.
    WIN32_InjectFailure(WIN32_Call::SHGetSpecialFolderLocation);
    EXPECT_NE(S_OK, SHGetSpecialFolderLocation(0, CSIDL_APPDATA, &item));
    ::setenv("XDG_CONFIG_HOME", ("/tmp/" + std::string(300, 'x')).c_str(), 1);
    // 300 characters and the /tmp/ prefix exceed MAX_PATH (260). Finding the folder still works;
    // only the conversion into the caller's buffer fails.
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(0, CSIDL_APPDATA, &item));
    EXPECT_FALSE(SHGetPathFromIDListA(item, path));  // longer than MAX_PATH
    CoTaskMemFree(item);
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    char folder[] = "/tmp/win32dir.XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(folder));
    std::string child = std::string(folder) + "/child";
    EXPECT_TRUE(CreateDirectoryA(child.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(child.c_str(), nullptr));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    // Only one level is created per call: child/a does not exist, so b has no parent.
    EXPECT_FALSE(CreateDirectoryA((child + "/a/b").c_str(), nullptr));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
    std::filesystem::remove_all(folder);
}

}  // namespace
