/*
 * Checks a registry that is read from a text file of bracketed key paths and quoted values. Tests
 * write such a file, name it with WIN32_SetRegistryFile and read it back through the Win32 calls
 * that open keys, enumerate subkeys and query values. The file in use is process-wide state that
 * has to be named before keys are opened, and the fixture's destructor deletes it afterwards.
 * Closing the opened keys is left to the tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "WIN32/WIN32_Registry.h"

namespace {

class Registry : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before the registry is told to use it.
    void Use(const std::string& text) {
        m_path = ::testing::TempDir() + "win32-registry-test.ini";
        std::ofstream(m_path) << text;
        WIN32_SetRegistryFile(m_path);
    }
    ~Registry() override {
        WIN32_SetRegistryFile("");
        // The result is ignored: a test may have deleted its file already or never written one.
        std::remove(m_path.c_str());
    }
    std::string m_path;
};

const LONG kOk = static_cast<LONG>(ERROR_SUCCESS);

}  // namespace

TEST_F(Registry, KeysSubkeysAndValues) {
    Use("; comment\n[HKEY_LOCAL_MACHINE\\Software\\Maker\\Product\\7.0\\InstallPath]\n@=\"${ConfigDir}/seven\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Product\\10.0\\InstallPath]\n@=\"C:\\\\Ten \\\"x\\\"\"\n"
        "\"Other\"=\"named\"\n");
    HKEY product = 0;
    // No section names this key itself; it exists because deeper sections pass through it. Key
    // names match without regard to case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\maker\\PRODUCT", 0, KEY_READ, &product), kOk);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[261];
        // The call overwrites length with the name's length, so it is set to the buffer size again
        // for each key.
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(product, i, name, &length, nullptr, nullptr, nullptr, nullptr) != kOk) break;
        names.emplace_back(name, length);
    }
    // Subkeys come in file order; sorted as text, 10.0 would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"7.0", "10.0"}));
    HKEY sub = 0;
    ASSERT_EQ(RegOpenKeyExA(product, "10.0\\InstallPath", 0, KEY_QUERY_VALUE, &sub), kOk);
    char value[261];
    DWORD size = sizeof(value), type = 0;
    ASSERT_EQ(RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), kOk);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(value), "C:\\Ten \"x\"");
    // Ten characters once the escapes are undone, plus the terminator.
    EXPECT_EQ(size, 11u);
    size = 3;
    EXPECT_EQ(RegQueryValueExA(sub, "other", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // The text needs 5 bytes and a terminator. With room for 3 the call fails but reports the 6
    // bytes to provide.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegCloseKey(sub), kOk);
    ASSERT_EQ(RegOpenKeyExA(product, "7.0\\InstallPath", 0, KEY_QUERY_VALUE, &sub), kOk);
    size = sizeof(value);
    ASSERT_EQ(RegQueryValueExA(sub, "", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), kOk);
    std::string folder = m_path.substr(0, m_path.rfind('/'));
    EXPECT_EQ(std::string(value), folder + "/seven");
    RegCloseKey(sub);
    EXPECT_EQ(RegOpenKeyExA(product, "8.0", 0, KEY_READ, &sub), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(product);
    EXPECT_EQ(RegCloseKey(product), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, NoFileIsAnEmptyRegistry) {
    WIN32_SetRegistryFile("/no/such/file.ini");
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A null subkey opens the root itself, which exists even without a file; it just has no
    // subkeys.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), kOk);
    char name[16];
    DWORD length = sizeof(name);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    RegCloseKey(key);
}

// A section may name a key as deep as Windows' registry goes (512 levels); a
// deeper one is skipped like any line the reader cannot use, and the file
// is read in time and memory that follow its size.
TEST_F(Registry, ASectionDeeperThanTheRegistryGoesIsSkipped) {
    std::string deep512 = "HKEY_CURRENT_USER";
    // The root is level 1 and the loop adds 511 more, which gives exactly 512.
    for (int i = 1; i < 512; ++i) deep512 += "\\k";
    Use("[HKEY_LOCAL_MACHINE" + std::string(200000, '\\') + "x]\n@=\"lost\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Maker]\n@=\"kept\"\n"
        "[" + deep512 + "]\n@=\"deepest\"\n[" + deep512 + "\\k]\n@=\"too deep\"\n");
    char value[32];
    DWORD size = sizeof(value), type = 0;
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Maker", 0, KEY_READ, &key), kOk);
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), kOk);
    EXPECT_EQ(std::string(value), "kept");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), kOk);
    char name[16];
    DWORD length = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(std::string(name), "Software");
    length = sizeof(name);
    // Software is the only child, so the skipped section left no half-made keys behind.
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    RegCloseKey(key);
    const std::string below = deep512.substr(deep512.find('\\') + 1);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, below.c_str(), 0, KEY_READ, &key), kOk);
    size = sizeof(value);
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), kOk);
    EXPECT_EQ(std::string(value), "deepest");
    HKEY deeper = 0;
    // Level 513 was never made. The value read above also shows that the skipped section's text
    // did not overwrite its parent's.
    EXPECT_EQ(RegOpenKeyExA(key, "k", 0, KEY_READ, &deeper), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

// ${ConfigDir} is replaced once where it is written, also when the folder's
// own name holds it (the replacement is not searched again).
TEST_F(Registry, TheConfigurationFolderIsPutInOnceWhereverItIsNamed) {
    const std::string folder = ::testing::TempDir() + "win32-registry-${ConfigDir}";
    std::filesystem::create_directories(folder);
    m_path = folder + "/host.ini";
    std::ofstream(m_path) << "[HKEY_LOCAL_MACHINE\\Software]\n@=\"${ConfigDir}/a:${ConfigDir}\"\n";
    WIN32_SetRegistryFile(m_path);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), kOk);
    char value[512];
    DWORD size = sizeof(value), type = 0;
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), kOk);
    EXPECT_EQ(std::string(value), folder + "/a:" + folder);
    RegCloseKey(key);
    // The file goes first, because filesystem::remove deletes a folder only when it is empty.
    std::remove(m_path.c_str());
    std::filesystem::remove(folder);
}
