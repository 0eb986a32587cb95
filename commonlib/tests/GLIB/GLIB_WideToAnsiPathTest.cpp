/*
 * Checks the conversion of wide paths and names to the bytes the operating system uses, and the
 * writing of wide text lists to streams. Path bytes are UTF-8, and a byte that is not valid UTF-8
 * travels in wide text as the unit 0xDC00 plus its value, so that any sampled name survives both
 * ways. Narrow streams use Windows-1252 instead, so the same character can have different bytes in
 * the two halves of the tests. A path that cannot be converted in full raises an exception and
 * leaves an empty buffer.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_WideTextOutput.h"
#include "GLIB/GLIB_WideToAnsiPath.h"

TEST(GLIB_WideToAnsiPath, ConvertsPaths) {
    const struct {
        std::wstring path;
        std::string out;
    } cases[] = {
        {L"/dir/file.pdf", "/dir/file.pdf"},
        {L"a/b", "a/b"},
        {L"a\\b\\c.pdf", "a/b/c.pdf"},
        {L"/d/\u00e9\u03a9", "/d/\xc3\xa9\xce\xa9"},  // every name has a narrow form
        {std::wstring(L"/d/") + wchar_t(0xDCE9), "/d/\xe9"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(std::string(GLIB_WideToAnsiPath(out, c.path.c_str(), sizeof out)), c.out);
    }
}

TEST(GLIB_WideToAnsiPath, RefusesInsteadOfCutting) {
    // The exception names the part at which the conversion failed. With 4 bytes "/abc" would fit
    // but not its terminator, so abc is blamed; with 9 the same happens at defg.
    struct {
        std::wstring path;
        std::size_t capacity;
        std::wstring part;
        std::wstring system;
    } cases[] = {
        // "/abc/defg" needs 10 bytes with its terminator.
        {L"/abc/defg", 9, L"defg", L"File name too long (code: 36)"},
        {L"/abc/defg", 4, L"abc", L"File name too long (code: 36)"},
        {std::wstring(L"/x") + wchar_t(0xD800) + L"/y", 64, std::wstring(L"x") + wchar_t(0xD800),
         L"Invalid or incomplete multibyte or wide character (code: 84)"},
    };
    for (const auto& c : cases) {
        // Filled with 'Z' so that the zero found at the start afterwards must have been written by
        // the call.
        std::vector<char> out(c.capacity, 'Z');
        try {
            GLIB_WideToAnsiPath(out.data(), c.path.c_str(), c.capacity);
            ADD_FAILURE() << "no failure";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1125006);
            EXPECT_EQ(e.GetDeveloperMessageW(), L"WideCharToMultiByte() failed");
            EXPECT_EQ(e.GetParameters(), (std::vector<std::wstring>{c.path, c.part, c.system}));
        }
        EXPECT_EQ(out[0], '\0');  // no partial path is left behind
    }
    char fits[10];
    EXPECT_STREQ(GLIB_WideToAnsiPath(fits, L"/abc/defg", sizeof fits), "/abc/defg");
}

TEST(GLIB_OsText, RoundTripsEveryByteString) {
    // The encoded surrogate ED A0 80 has to be carried byte by byte: decoded to 0xD800 it could
    // not be turned back, as the refusal below shows.
    const std::string samples[] = {"plain", "caf\xc3\xa9", "\xe9t\xe9", "\xf0\x9f\x98\x80", "\xc3", "\xed\xa0\x80",
                                   "\xc0\xaf", std::string("\xff\xfe", 2)};
    for (const std::string& s : samples) {
        std::wstring w = GLIB_OsTextToWide(s);
        std::string back;
        ASSERT_TRUE(GLIB_WideToOsText(w, back));
        EXPECT_EQ(back, s);
    }
    EXPECT_EQ(GLIB_OsTextToWide("caf\xc3\xa9\xf0\x9f\x98\x80"), std::wstring(L"caf\u00e9") + wchar_t(0x1F600));
    EXPECT_EQ(GLIB_OsTextToWide("\xe9"), std::wstring(1, wchar_t(0xDCE9)));
    std::string out;
    EXPECT_FALSE(GLIB_WideToOsText(std::wstring(1, wchar_t(0xD800)), out));
    EXPECT_FALSE(GLIB_WideToOsText(std::wstring(1, wchar_t(0x110000)), out));
    // The form for showing keeps every unit it can and marks the others.
    EXPECT_EQ(GLIB_OsText(std::wstring(L"a") + wchar_t(0xD800) + L"\u00e9" + wchar_t(0xDCE9)), "a?\xc3\xa9\xe9");
}

TEST(GLIB_WideTextOutput, ListsAndNarrowForms) {
    std::vector<std::wstring> v{L"a", L"", L"\u00e9\u03a9"};
    std::ostringstream n;
    n << v;
    EXPECT_EQ(n.str(), "a, , \xe9?");
    std::wostringstream w;
    w << v << std::vector<std::wstring>{};
    EXPECT_EQ(w.str(), L"a, , \u00e9\u03a9");
    std::string into = "old";
    EXPECT_EQ(&GLIB_ToNarrowInto(L"x\u00e9", into), &into);
    EXPECT_EQ(into, "x\xe9");
}
