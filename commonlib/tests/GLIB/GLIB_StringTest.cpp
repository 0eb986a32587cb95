/*
 * Pins down the text helpers: conversion between Windows-1252, UTF-8, UTF-16 and wide text,
 * bounded copies and formatting, splitting, hex, case folding and number formats. The cases are
 * independent and work on local buffers, though inside a case later checks often build on what an
 * earlier call left in the buffer. Many buffers are sized so that the text just fits or just fails
 * to, because the helpers differ in what they do then: some cut and terminate, others refuse and
 * return 0 or -1. Expected narrow bytes are written as hex escapes, so they do not depend on the
 * encoding of the source.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"

TEST(GLIB_String, Windows1252BothWays) {
    // Every byte of the high half maps to its Windows-1252 character and back.
    const std::string narrow = "\x80\x8A\x99\x9F\xA0\xE9\xFF";
    const std::wstring wide = L"\u20AC\u0160\u2122\u0178\u00A0\u00E9\u00FF";
    EXPECT_EQ(GLIB_ToWide(narrow), wide);
    EXPECT_EQ(GLIB_ToNarrow(wide), narrow);
    // Starts at 1 because conversion stops at a zero byte, so a string holding just 0 would come
    // back empty. The loop includes the bytes Windows-1252 leaves unassigned, such as 0x81; they
    // too must get a wide form of their own to survive the round trip.
    for (int b = 1; b < 256; ++b) {
        std::string s(1, static_cast<char>(b));
        EXPECT_EQ(GLIB_ToNarrow(GLIB_ToWide(s)), s) << b;
    }
    // Characters without a narrow form become '?'.
    EXPECT_EQ(GLIB_ToNarrow(std::wstring(L"a\u0394b\U0001F600")), "a?b?");
    // Conversion stops at an embedded zero.
    EXPECT_EQ(GLIB_ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(GLIB_ToNarrow(std::wstring(L"ab\0cd", 5)), "ab");
    std::wstring target = L"old";
    // The Into form replaces the old content and returns the string it was handed, which is why
    // addresses are compared.
    EXPECT_EQ(&GLIB_ToWideInto("x\x80", target), &target);
    EXPECT_EQ(target, L"x\u20AC");
}

TEST(GLIB_String, BufferConversions) {
    wchar_t w[4];
    // The size counts characters including the terminator, so 4 leaves room for three letters.
    EXPECT_STREQ(GLIB_MultiByteToWide(w, "abcdef", 4), L"abc");
    EXPECT_STREQ(GLIB_MultiByteToWide(w, "\x80", 4), L"\u20AC");
    // The buffer still holds the euro sign from the call before, so an empty result shows that
    // size 0 does not simply hand the old content back.
    EXPECT_STREQ(GLIB_MultiByteToWide(w, "x", 0), L"");
    char n[3];
    EXPECT_STREQ(GLIB_WideToMultiByte(n, L"\u20ACyz", 3), "\x80y");

    char a[8];
    // These two return the count with the terminator, 2 + 1 = 3, and 0 when the text does not fit.
    // They refuse where the functions above cut.
    EXPECT_EQ(GLIB_WideToAnsi(L"\u2122x", a, 8), 3);
    EXPECT_STREQ(a, "\x99x");
    EXPECT_EQ(GLIB_WideToAnsi(L"too long text", a, 8), 0);
    wchar_t b[8];
    EXPECT_EQ(GLIB_AnsiToWide("\x99x", b, 8), 3);
    EXPECT_STREQ(b, L"\u2122x");
}

TEST(GLIB_String, Utf8) {
    char u[16];
    // One, two, three and four bytes make 10; the terminator is not counted.
    EXPECT_EQ(GLIB_WideToUtf8(L"a\u00E9\u20AC\U0001F600", u, sizeof u), 10u);
    EXPECT_STREQ(u, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A surrogate pair in wide text makes one 4-byte sequence.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(GLIB_WideToUtf8(pair, u, sizeof u), 4u);
    EXPECT_STREQ(u, "\xF0\x9F\x98\x80");
    // A high surrogate at the end, or followed by no low surrogate: empty output.
    const wchar_t lone[] = {L'a', 0xD83D, 0};
    // The valid 'a' before the lone surrogate is dropped as well: bad input empties the whole
    // output, while a full buffer keeps the part that fitted.
    EXPECT_EQ(GLIB_WideToUtf8(lone, u, sizeof u), 0u);
    EXPECT_STREQ(u, "");
    const wchar_t unpaired[] = {0xD83D, L'a', 0};
    EXPECT_EQ(GLIB_WideToUtf8(unpaired, u, sizeof u), 0u);
    // Nothing is cut inside a character.
    EXPECT_EQ(GLIB_WideToUtf8(L"a\u20AC", u, 4), 1u);
    // Capacity 4 leaves three bytes for text. After 'a' two remain, the euro sign needs three, so
    // it is left out whole.
    EXPECT_STREQ(u, "a");
    // Capacity 1 has room for the terminator alone.
    EXPECT_EQ(GLIB_WideToUtf8(L"abc", u, 1), 0u);
    EXPECT_EQ(GLIB_WideToUtf8(nullptr, u, 4), 0u);

    wchar_t w[8];
    // The count is 3 because the four-byte sequence becomes one wchar_t, so this relies on 32-bit
    // wide characters.
    EXPECT_EQ(GLIB_Utf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80", w, 8), 3u);
    EXPECT_STREQ(w, L"a\u00E9\U0001F600");
    EXPECT_EQ(GLIB_Utf8ToWide("abcdefghij", w, 4), 3u);
    EXPECT_STREQ(w, L"abc");
    // In order: a sequence cut short, a lead byte without its continuation, a value above
    // U+10FFFF, an overlong slash, an encoded surrogate, a lone continuation byte, and a byte that
    // UTF-8 never uses. One bad place discards the valid letters before it too.
    for (const char* bad : {"ab\xC3", "\xC3x", "\xF4\x90\x80\x80", "\xC0\xAF", "\xED\xA0\x80", "\x80", "a\xFF"}) {
        EXPECT_EQ(GLIB_Utf8ToWide(bad, w, 8), 0u) << bad;
        EXPECT_STREQ(w, L"");
    }

    char16_t s16[8];
    EXPECT_EQ(GLIB_Utf8ToUtf16("a\xF0\x9F\x98\x80", s16, 8), 3u);
    EXPECT_EQ(s16[1], 0xD83D);
    EXPECT_EQ(s16[2], 0xDE00);
    EXPECT_EQ(GLIB_Utf8ToUtf16("a\xF0\x9F\x98\x80", s16, 3), 1u);  // the pair does not fit whole
    EXPECT_EQ(GLIB_Utf16ToUtf8(u"\U0001F600x", u, sizeof u), 5u);
    EXPECT_STREQ(u, "\xF0\x9F\x98\x80x");
}

TEST(GLIB_String, StreamWriters) {
    GLIB_OStringStream os;
    // A null pointer adds nothing to the stream. Wide text goes into the narrow stream as
    // Windows-1252, so the euro sign arrives as the byte 0x80.
    os << L"\u20AC" << static_cast<const wchar_t*>(nullptr) << std::wstring(L"z");
    GLIB_WriteString(os, "");
    EXPECT_EQ(os.str(), "\x80z");
    GLIB_WOStringStream ws;
    ws << std::string("\x80") << static_cast<const char*>(nullptr) << "q";
    EXPECT_EQ(ws.str(), L"\u20ACq");
}

TEST(GLIB_String, Snprintf) {
    char buf[5];
    // C's snprintf would return 9, the length it needed; here a cut gives -1, yet the buffer holds
    // the first four characters and a terminator.
    EXPECT_EQ(GLIB_snprintf(buf, sizeof buf, "%s", "123456789"), -1);
    EXPECT_STREQ(buf, "1234");
    EXPECT_EQ(GLIB_snprintf(buf, sizeof buf, "%d", 42), 2);
    EXPECT_STREQ(buf, "42");
    // Four characters and the terminator fill the five bytes exactly, which does not count as a
    // cut.
    EXPECT_EQ(GLIB_snprintf(buf, sizeof buf, "%s", "abcd"), 4);
    EXPECT_EQ(GLIB_snprintf(nullptr, 5, "x"), -1);
    wchar_t wbuf[5];
    EXPECT_EQ(GLIB_snwprintf(wbuf, 5, L"%ls", L"123456789"), -1);
    EXPECT_STREQ(wbuf, L"1234");
    EXPECT_EQ(GLIB_snwprintf(wbuf, 5, L"%d!", 7), 2);
    EXPECT_STREQ(wbuf, L"7!");
}

TEST(GLIB_String, BoundedCopiesAndAppends) {
    char buf[6] = "zzzzz";
    // C's strncpy would leave a cut copy without a terminator; this one gives up a character for
    // it.
    EXPECT_STREQ(GLIB_strncpy(buf, "abcdefgh", sizeof buf), "abcde");
    EXPECT_STREQ(GLIB_strncpy(buf, "x", 0), "");
    EXPECT_STREQ(buf, "abcde");  // size 0 wrote nothing
    wchar_t w[4];
    const wchar_t* end = GLIB_wcsncpy(w, L"abcdef", 4);
    // The wide copy returns the address of the terminator, not the start of the buffer, so a
    // caller can go on writing there.
    EXPECT_EQ(end, w + 3);
    EXPECT_EQ(*end, 0);

    char cat[6] = "ab";
    // The size is that of the whole buffer, not the number of characters to add as in C's strncat:
    // "ab" plus "cde" plus the terminator makes 6.
    EXPECT_STREQ(GLIB_strncat(cat, "cdefg", sizeof cat), "abcde");
    EXPECT_STREQ(GLIB_strncat(cat, "x", sizeof cat), "abcde");  // already full
    char catw[6] = "a";
    // The literal is split because "\x80b" would be read as one hex escape.
    EXPECT_STREQ(GLIB_strncatW(catw, L"\u20ACb", sizeof catw), "a\x80" "b");
    wchar_t wcat[5] = L"a";
    EXPECT_STREQ(GLIB_wcsncatA(wcat, "\x80xyz", 5), L"a\u20ACxy");
    EXPECT_STREQ(GLIB_wcsncat(wcat, L"q", 5), L"a\u20ACxy");

    char* dup = GLIB_strdup("copy");
    EXPECT_STREQ(dup, "copy");
    // The copy belongs to the caller and is released with free, not delete.
    std::free(dup);
    char up[] = "aBc1";
    // These work in place, and the checks build on one another: the reversal sees the lower-case
    // text.
    EXPECT_STREQ(GLIB_strupr(up), "ABC1");
    EXPECT_STREQ(GLIB_strlwr(up), "abc1");
    EXPECT_STREQ(GLIB_strrev(up), "1cba");
    wchar_t wup[] = L"aBc";
    EXPECT_STREQ(GLIB_wcsupr(wup), L"ABC");
    EXPECT_STREQ(GLIB_wcslwr(wup), L"abc");
    EXPECT_TRUE(GLIB_IsEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(GLIB_IsEmpty(L""));
    EXPECT_FALSE(GLIB_IsEmpty("x"));
    wchar_t overlap[] = L"abcdef";
    // Source and target overlap by three units. "abcd" must land intact one place to the right; a
    // plain forward copy would smear the first 'a' over the rest. No terminator is written, so the
    // 'f' stays.
    EXPECT_EQ(GLIB_CopyWide(overlap + 1, overlap, 4), 4u);
    EXPECT_STREQ(overlap, L"aabcdf");
}

TEST(GLIB_String, SplitTrimHex) {
    using V = std::vector<std::string>;
    // Empty input gives no fields at all, whereas a separator at either end gives an empty field
    // there.
    EXPECT_EQ(GLIB_Split("", ','), V{});
    EXPECT_EQ(GLIB_Split("a", ','), V{"a"});
    EXPECT_EQ(GLIB_Split("a,b,", ','), (V{"a", "b", ""}));
    EXPECT_EQ(GLIB_Split(",a", ','), (V{"", "a"}));
    EXPECT_EQ(GLIB_Split(std::wstring(L"x;;y"), L';'), (std::vector<std::wstring>{L"x", L"", L"y"}));

    // Control characters such as 0x01 are trimmed like blanks; the space inside stays.
    EXPECT_EQ(GLIB_Trim(std::string(" \t\x01 ab c\r\n")), "ab c");
    EXPECT_EQ(GLIB_Trim(std::string(" \t ")), "");
    EXPECT_EQ(GLIB_Trim(std::wstring(L"\u0007 x ")), L"x");

    EXPECT_TRUE(GLIB_HasNonAscii(L"ab\u0080"));
    EXPECT_FALSE(GLIB_HasNonAscii(L"ab\x7F"));

    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(GLIB_BytesToHex(bytes, 3), "00AB7F");
    unsigned char out[2] = {0x55, 0x55};
    // An odd last digit becomes the high half of its byte: "abc" gives AB and C0.
    EXPECT_EQ(GLIB_HexToBytes("abc", out, 2), 2u);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xC0);
    EXPECT_EQ(GLIB_HexToBytes("abcdef", out, 2), 0u);  // too small: nothing written
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(GLIB_HexToBytes("1g", out, 2), 0u);  // stops at once; the byte begun stays
    EXPECT_EQ(out[0], 0x10);
}

TEST(GLIB_String, CaseInsensitiveComparison) {
    EXPECT_EQ(GLIB_stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(GLIB_stricmp("abc", "ABD"), 0);
    EXPECT_GT(GLIB_CompareNoCaseAscii("b", "A"), 0);
    // The result is the plain byte difference, 201 - 233 = -32, not just a sign.
    EXPECT_EQ(GLIB_stricmp("\xC9", "\xE9"), 0xC9 - 0xE9);  // only A-Z fold

    // Folding can lengthen the text, here from six units to seven, so a result must not be assumed
    // to fit the space of its source.
    EXPECT_EQ(GLIB_CaseFold(L"Stra\u00DFe"), L"strasse");
    EXPECT_EQ(GLIB_CaseFold(L"\u0130"), L"i\u0307");
    EXPECT_EQ(GLIB_CaseFold(L"\uFF21\uFF3A"), L"\uFF41\uFF5A");
    // The capital and the final sigma both fold to the ordinary small one, so words that differ
    // just in these forms compare equal.
    EXPECT_EQ(GLIB_CaseFold(L"\u03A3\u03C2"), L"\u03C3\u03C3");
    EXPECT_EQ(GLIB_CaseFold(L"\u0390"), L"\u03B9\u0308\u0301");  // three units
    EXPECT_EQ(GLIB_CaseFold(L"\U00010400"), L"\U00010400");      // beyond the table

    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    // Unlike GLIB_stricmp, the results are exactly -1, 0 or 1. The first pair matches only after
    // folding, since the lengths differ; a text that is the beginning of the other sorts first,
    // and null counts as empty.
    const Case cases[] = {
        {L"STRASSE", L"stra\u00DFe", 0}, {L"\u00C9t\u00C9", L"\u00E9t\u00E9", 0},
        {L"abc", L"abd", -1},            {L"abd", L"ABC", 1},
        {L"ab", L"ABC", -1},             {L"ABC", L"ab", 1},
        {L"", L"", 0},                   {nullptr, L"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GLIB_CompareNoCase(c.a, c.b), c.expected) << (c.a ? c.a : L"(null)");
}

TEST(GLIB_String, FormatFixed) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // The zero before the point and trailing zeros are dropped, a value that rounds to zero loses
    // its minus sign, and negative decimals act as 0.
    const Case cases[] = {{123.456, 2, "123.46"}, {100, 2, "100"},   {0.5, 2, ".5"},    {-0.05, 2, "-.05"},
                          {0, 2, "0"},            {3.7, 0, "4"},     {-12.5, 1, "-12.5"}, {0.001, 2, "0"},
                          {-0.001, 2, "0"},       {1.10, 3, "1.1"},  {1e20, 2, "100000000000000000000"}, {0.125, -3, "0"}};
    char buf[32];
    for (const Case& c : cases) EXPECT_STREQ(GLIB_FormatFixed(c.value, c.decimals, buf, sizeof buf), c.expected) << c.value;
    char small[4];
    EXPECT_STREQ(GLIB_FormatFixed(123.456, 2, small, sizeof small), "123");
}

TEST(GLIB_String, RomanAndLetters) {
    char buf[16];
    struct Case {
        unsigned n;
        const char* roman;
    };
    // 3888 has 15 letters and fills the 16-byte buffer exactly with its terminator. 4999 is the
    // last number with a form; 0 and 5000 give empty text.
    const Case romans[] = {{1, "I"},   {4, "IV"},  {9, "IX"},         {14, "XIV"},   {40, "XL"},         {90, "XC"},
                           {400, "CD"}, {900, "CM"}, {1994, "MCMXCIV"}, {3888, "MMMDCCCLXXXVIII"}, {4999, "MMMMCMXCIX"},
                           {0, ""},    {5000, ""}};
    for (const Case& c : romans) {
        char* end = GLIB_FormatRoman(c.n, buf, sizeof buf);
        EXPECT_STREQ(buf, c.roman) << c.n;
        // The formatter returns the address of the terminator, so further text can be appended
        // there.
        EXPECT_EQ(end, buf + std::strlen(c.roman));
    }
    char small[4];
    GLIB_FormatRoman(4999, small, sizeof small);
    EXPECT_STREQ(small, "MMM");

    // The letter repeats instead of counting on: for 53, (53 - 1) % 26 = 0 picks A and 52 / 26 + 1
    // = 3 is its length.
    const std::pair<unsigned, const char*> letters[] = {{0, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "BB"}, {53, "AAA"}};
    for (const auto& c : letters) EXPECT_STREQ(GLIB_FormatLetters(c.first, buf, sizeof buf), c.second) << c.first;
    // 999 % 26 = 11 picks L, and 999 / 26 + 1 = 39 of them are cut to the three that fit.
    EXPECT_STREQ(GLIB_FormatLetters(1000, small, sizeof small), "LLL");

    // Counting in base 26 without a zero digit: 702 = 26 * 26 + 26 is ZZ, and 703 needs a third
    // letter. The last entry is the largest 32-bit value.
    const std::pair<unsigned, const char*> base26[] = {{0, ""},     {1, "A"},     {26, "Z"},
                                                       {27, "AA"},  {28, "AB"},   {702, "ZZ"},
                                                       {703, "AAA"}, {4294967295u, "MWLQKWU"}};
    for (const auto& c : base26) {
        char* end = GLIB_FormatLettersBase26(c.first, buf, sizeof buf);
        EXPECT_STREQ(buf, c.second) << c.first;
        EXPECT_EQ(end, buf + std::strlen(c.second));
    }
}

TEST(GLIB_String, SystemErrorTexts) {
    EXPECT_EQ(GLIB_GetSystemErrorTextW(ENOENT), L"No such file or directory (code: 2)");
    EXPECT_EQ(GLIB_GetSystemErrorText(ENOENT), "No such file or directory (code: 2)");
    // A number the system does not know gets a fixed sentence, but the code stays readable in it,
    // sign included.
    EXPECT_EQ(GLIB_GetSystemErrorTextW(98765), L"The error string could not be translated (code: 98765)");
    EXPECT_EQ(GLIB_GetSystemErrorText(-3), "The error string could not be translated (code: -3)");
}

TEST(GLIB_String, UpperLowerOfStrings) {
    EXPECT_EQ(GLIB_ToUpper(std::string("abc-Xyz")), "ABC-XYZ");
    EXPECT_EQ(GLIB_ToLower(std::wstring(L"ABC-xYz")), L"abc-xyz");
}
