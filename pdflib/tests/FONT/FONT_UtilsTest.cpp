/*
 * Exercises the table of 16-bit words and the font helpers: name rules, standard substitutes,
 * recognising a font file by its first bytes, arithmetic on byte strings, and unpacking a font
 * file into its program. The unpacking tests go through Load, which writes the bytes to a
 * temporary file, opens it, and returns the decoded program together with a dictionary holding the
 * section lengths. Malformed files are expected to raise code 1170004, so the message text is
 * compared as well to tell the causes apart.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "FONT/FONT_Utils.h"
#include "FONT/FONT_WordTable.h"
#include "FONT/iFONT_OpenFile.h"
#include "FONT_TestUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

TEST(FONT_WordTable, CopiesAreIndependentAndSetUsesTheLowByte) {
    // A default table has 256 entries, each 0xFFFF.
    FONT_WordTable a;
    EXPECT_EQ(a.GetCount(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(a[i], 0xFFFF);
    FONT_WordTable b = a;
    // Only the low byte of the index counts: 0x141 writes entry 0x41. The copy has storage of its
    // own, so a keeps 0xFFFF there.
    b.Set(0x141, 7);
    EXPECT_EQ(b[0x41], 7);
    EXPECT_EQ(a[0x41], 0xFFFF);
    // The fill value is applied byte by byte using its low byte, so 0x1234 gives 0x3434. Only
    // values with two equal bytes, such as 0xFFFF, come out as passed.
    FONT_WordTable mixed(4, 0x1234);
    EXPECT_EQ(mixed[0], 0x3434);
}

TEST(FONT_WordTable, SetOutsideASmallTableIsRefused) {
    GLOB_TraceCapture capture;
    FONT_WordTable small(16, 0);
    // Taking the low byte does not bring 32 into range here. The write is dropped with an error
    // trace, and the existing entries stay as they were.
    small.Set(0x20, 5);  // index 32 of a 16-entry table
    for (int i = 0; i < 16; ++i) EXPECT_EQ(small[i], 0);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR, "outside a table of 16"));
}

TEST(FONT_Utils, Names) {
    EXPECT_TRUE(FONT_Utils::IsStandardFontName("Times-Roman"));
    EXPECT_FALSE(FONT_Utils::IsStandardFontName("Times-roman"));
    EXPECT_EQ(FONT_Utils::GetSubstituteFontName("Helvetica"), "ArialMT");
    EXPECT_EQ(FONT_Utils::GetSubstituteFontName("Times-BoldItalic"), "TimesNewRomanPS-BoldItalicMT");
    // Courier is its own substitute, unlike Helvetica and Times.
    EXPECT_EQ(FONT_Utils::GetSubstituteFontName("Courier"), "Courier");
    EXPECT_EQ(FONT_Utils::StripSubsetPrefix("ABCDEF+Helvetica"), "Helvetica");
    // The prefix is removed only when a name follows it, so the result never becomes empty here.
    EXPECT_EQ(FONT_Utils::StripSubsetPrefix("ABCDEF+"), "ABCDEF+");
    EXPECT_EQ(FONT_Utils::StripSubsetPrefix("Helvetica"), "Helvetica");
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "/etc/passwd"})
        EXPECT_FALSE(FONT_Utils::IsSafeResourceName(bad)) << bad;
    // The length is passed explicitly because a plain literal would end at the zero byte and test
    // just "a".
    EXPECT_FALSE(FONT_Utils::IsSafeResourceName(std::string("a\0b", 3)));
    EXPECT_TRUE(FONT_Utils::IsSafeResourceName("UniJIS-UCS2-H"));
}

// A font that is nowhere to be found is shown in the standard font of its
// kind: by its name, else by its descriptor's flags, angle and weight.
TEST(FONT_Utils, StandardSubstitutes) {
    struct Case {
        const char* name;
        std::int32_t flags;
        double italicAngle, weight;
        const char* standard;
    };
    // The rows run from names that settle everything to names that say nothing. SomeFace gets
    // Times-BoldItalic purely from flags 2 and 64 and weight 700, and Tahoma turns bold through
    // its weight alone. The name outranks the flags: MSReferenceSansSerif carries flag 2, yet
    // gives Helvetica. Slanted results are called Oblique for Helvetica and Courier but Italic for
    // Times.
    const Case cases[] = {
        {"Arial", 32, 0, 0, "Helvetica"},
        {"Arial,Bold", 32, 0, 0, "Helvetica-Bold"},
        {"ABCDEF+Arial-BoldItalicMT", 32, 0, 0, "Helvetica-BoldOblique"},
        {"Calibri", 32, 0, 0, "Helvetica"},
        {"Calibri", 32 | 64, -11, 0, "Helvetica-Oblique"},
        {"Verdana", 32 | 0x40000, 0, 0, "Helvetica-Bold"},
        {"Tahoma", 32, 0, 700, "Helvetica-Bold"},
        {"CourierNewPSMT", 32, 0, 0, "Courier"},
        {"Courier New,BoldItalic", 32, 0, 0, "Courier-BoldOblique"},
        {"Consolas", 32 | 1, 0, 0, "Courier"},
        {"DejaVuSansMono-Oblique", 32, 0, 0, "Courier-Oblique"},
        {"TimesNewRomanPSMT", 32, 0, 0, "Times-Roman"},
        {"TimesNewRomanPS-BoldMT", 32, 0, 0, "Times-Bold"},
        {"Georgia-Italic", 32, 0, 0, "Times-Italic"},
        {"Cambria", 32 | 2, 0, 0, "Times-Roman"},
        {"SomeFace", 32 | 2 | 64, 0, 700, "Times-BoldItalic"},
        {"MSReferenceSansSerif", 32 | 2, 0, 0, "Helvetica"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FONT_Utils::GetStandardSubstituteName(c.name, c.flags, c.italicAngle, c.weight), c.standard)
            << c.name;
}

TEST(FONT_Utils, SniffsFontData) {
    struct Case {
        std::string bytes;
        bool known;
        // Compared only when the data is recognised; in the refused rows the value is a filler.
        FONT_FontFileType type;
    } cases[] = {
        {"%!PS-AdobeFont-1.0: Foo 001.000\n", true, FONT_FontFileType::PFA},
        {std::string("%!PS-AdobeFont-1.0: Foo 0").substr(0, 24), false, FONT_FontFileType::PFA},
        {"%!FontType1-1.0: Foo 001.000\n", true, FONT_FontFileType::PFA},
        {"%!PS-TrueTypeFont-65536-65536-1\n", true, FONT_FontFileType::Type42},
        {std::string("\x80\x01\x10\x00\x00\x00", 6) + "%!PS-AdobeFont-1.0: XYZ\n", true, FONT_FontFileType::PFB},
        {std::string("\x80\x03\x10\x00\x00\x00", 6) + "%!PS-AdobeFont-1.0: XYZ\n", false, FONT_FontFileType::PFA},
        {std::string("\x01\x00\x04\x02", 4) + std::string(30, 'x'), false, FONT_FontFileType::PFA},
        {std::string("\x01\x01\x04\x02", 4) + std::string(30, 'x'), true, FONT_FontFileType::CFF},
    };
    // The second row holds a complete signature but is cut to 24 bytes, and is refused for its
    // length. The segment row with type 3 in place of 1 is refused too, as is the CFF header whose
    // second byte is 0.
    for (const Case& c : cases) {
        FONT_FontFileType t{};
        bool known = FONT_Utils::SniffFontData(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), t);
        EXPECT_EQ(known, c.known) << c.bytes;
        if (known) {
            EXPECT_EQ(t, c.type) << c.bytes;
        }
    }
}

TEST(FONT_Utils, AddToBytesCarries) {
    auto add = [](std::string bytes, std::int64_t n) {
        return FONT_Utils::AddToBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), n);
    };
    // The last byte is the least significant: 00 FF plus 1 carries into 01 00.
    EXPECT_EQ(add(std::string("\x00\xFF", 2), 1), std::string("\x01\x00", 2));
    EXPECT_EQ(add("\x01\x02", 0x0101), "\x02\x03");
    // A carry out of the first byte is lost, so the value wraps to zero and the length stays at
    // two bytes.
    EXPECT_EQ(add(std::string("\xFF\xFF", 2), 1), std::string("\x00\x00", 2));
    EXPECT_EQ(add(std::string("\x00\x41", 2), 2), std::string("\x00\x43", 2));
    std::ostringstream os;
    // The stream is set to uppercase on purpose. The bytes must still come out in lowercase, and
    // the 255 written afterwards must print as FF, which shows that the caller's format survives
    // the call.
    os << std::hex << std::uppercase;
    const unsigned char bytes[] = {0x0A, 0xFF};
    FONT_Utils::WriteHexBytes(bytes, 2, os) << 255;
    EXPECT_EQ(os.str(), "<0aff>FF");
}

namespace {

// Runs LoadFontProgram over the bytes as a file; returns the decoded program
// and the dictionary it filled.
std::string Load(const FONT_TempDir& dir, const std::string& bytes, GLOB_Object& dict) {
    // Each call overwrites the same file, so one temporary folder serves a whole test.
    std::string path = dir.File("font.bin");
    FONT_WriteFile(path, bytes);
    // Lives until the return expression is finished, so it still exists while ReadDecoded runs.
    iFONT_OpenFile open(GFIL_CreateFileSpec(path));
    // A new dictionary for each load keeps lengths of an earlier font from being mistaken for
    // those of this one.
    dict = GLOB_ObjectFactory::GetScratchDoc().NewDict(4, false);
    return FONT_Utils::LoadFontProgram(open.File(), dict).ReadDecoded();
}

// Puts the given text between the brackets of the sfnts array unchanged, so a test can pass
// well-formed or broken hex strings.
std::string Type42(const std::string& strings) {
    return "%!PS-TrueTypeFont-65536-65536-1\n11 dict begin\n/FontName /X def\n/sfnts [" + strings + "] def\nend\n";
}

}  // namespace

TEST(FONT_Utils, UnpacksType42) {
    FONT_TempDir dir;
    GLOB_Object dict;
    dict = GLOB_ObjectFactory::GetScratchDoc().NewDict(4, false);
    // The last byte of an sfnts string is padding and is dropped: four bytes give three, and
    // Length1 counts the three.
    EXPECT_EQ(Load(dir, Type42("<00010200>"), dict), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(dict.GetInteger(std::string("Length1")), 3);
    EXPECT_FALSE(dict.Known("Length2"));
    // White space inside the hex digits is skipped. The padding is removed from each string before
    // they are joined: 00 01 02 and 41 42 give five bytes.
    EXPECT_EQ(Load(dir, Type42("<0001\n0200> <4142 00>"), dict), std::string("\x00\x01\x02\x41\x42", 5));
    // An array without strings is accepted and gives an empty program, while the empty string <>
    // below is an error.
    EXPECT_EQ(Load(dir, Type42(""), dict), "");
    // <000102> fails because its last byte is not zero; <4142 00> above has the same length and
    // passes. <00010> has an odd number of digits. The row with x before the bracket shows that
    // the array must follow /sfnts directly.
    struct Bad {
        std::string text;
        const char* message;
    } bad[] = {
        {Type42("<000102>"), "contains an invalid 'sfnts' string'."},
        {Type42("<00010>"), "contains an invalid 'sfnts' string'."},
        {Type42("<>"), "contains an invalid 'sfnts' string'."},
        {Type42("<0001"), "didn't end properly; missing >."},
        {"%!PS-TrueTypeFont-65536-65536-1\n/X 1 def\n" + std::string(20, ' '), "didn't contain a 'sfnts' array."},
        {"%!PS-TrueTypeFont-65536-65536-1\n/sfnts x [<0000>] def", "didn't contain a 'sfnts' array."},
        {"%!PS-TrueTypeFont-65536-65536-1\n/sfnts [<000100>", "didn't contain a ']' following the 'snfts ['."},
    };
    for (const Bad& b : bad) {
        std::string message;
        EXPECT_EQ(ThrownCode([&] { Load(dir, b.text, dict); }, &message), 1170004) << b.text;
        EXPECT_NE(message.find(b.message), std::string::npos) << message;
    }
}

TEST(FONT_Utils, UnpacksType1Sections) {
    FONT_TempDir dir;
    GLOB_Object dict;
    std::string clear = "%!PS-AdobeFont-1.0: Test 001\n/FontName /Test def\ncurrentfile eexec\n";
    std::string encrypted = "d9d66f633b846a989b9974b0179fc6cc\n";
    std::string trailer;
    // Eight lines of 64 make the 512 zeros by which the trailer is recognised.
    for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
    trailer += "cleartomark\n";
    std::string pfa = clear + encrypted + trailer;
    EXPECT_EQ(Load(dir, pfa, dict), pfa);
    // The clear section reaches through the line end after eexec.
    EXPECT_EQ(dict.GetInteger(std::string("Length1")), static_cast<int>(clear.size()));
    // The line end before the zeros belongs to the trailer's run.
    EXPECT_EQ(dict.GetInteger(std::string("Length2")), static_cast<int>(encrypted.size()) - 1);
    // In numbers: the encrypted text has 33 bytes with its line end and counts as 32, the trailer
    // has 532 and counts as 533. The sum is unchanged.
    EXPECT_EQ(dict.GetInteger(std::string("Length3")), static_cast<int>(trailer.size()) + 1);
    // The same font in segments: headers are dropped, the lengths stay.
    std::string pfb = FONT_MakePFB(pfa);
    // FONT_MakePFB also puts the line end before the zeros into the third segment, so the segment
    // sizes agree with the split found in the plain form.
    EXPECT_EQ(Load(dir, pfb, dict), pfa);
    EXPECT_EQ(dict.GetInteger(std::string("Length1")), static_cast<int>(clear.size()));
    EXPECT_EQ(dict.GetInteger(std::string("Length3")), static_cast<int>(trailer.size()) + 1);
    // Fewer than 512 zeros: everything after eexec is the encrypted part.
    std::string shortTrailer = clear + encrypted + std::string(100, '0') + "\ncleartomark\n";
    Load(dir, shortTrailer, dict);
    // A missing trailer is allowed and gives length 0, unlike the missing eexec tested next.
    EXPECT_EQ(dict.GetInteger(std::string("Length3")), 0);
    std::string message;
    EXPECT_EQ(ThrownCode([&] { Load(dir, "%!PS-AdobeFont-1.0: NoEexec\n" + std::string(40, ' '), dict); }, &message),
              1170004);
    EXPECT_NE(message.find("has one or more zero-length sections; this is illegal."), std::string::npos);
    std::string badPfb = pfb;
    // Without the 0x80 marker in front the data is not taken for any known type, although the rest
    // is intact.
    badPfb[0] = '\x81';
    FONT_FontFileType t{};
    EXPECT_FALSE(FONT_Utils::SniffFontData(reinterpret_cast<const unsigned char*>(badPfb.data()), badPfb.size(), t));
}

// The URW fonts of Debian are Type 1 programs with a binary encrypted part.
TEST(FONT_Utils, UnpacksARealType1Font) {
    std::string path = kURW + "NimbusSans-Regular.t1";
    std::string bytes = FONT_ReadFile(path);
    if (bytes.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FONT_TempDir dir;
    GLOB_Object dict;
    EXPECT_EQ(Load(dir, bytes, dict), bytes);
    int l1 = dict.GetInteger(std::string("Length1")), l2 = dict.GetInteger(std::string("Length2")),
        l3 = dict.GetInteger(std::string("Length3"));
    // The three sections cover the file with no gap and no overlap.
    EXPECT_EQ(static_cast<std::size_t>(l1 + l2 + l3), bytes.size());
    // Exactly one line end character after eexec belongs to the clear section; anything beyond it
    // is already encrypted data.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(l1) - 6, 6), "eexec\r");
    // Here the third section starts directly with the zeros, with no line end ahead of them as in
    // the small font above.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(l1 + l2), 64), std::string(64, '0'));
    // In PFB form the program is the same and the headers are gone.
    std::string pfb = FONT_MakePFB(bytes);
    EXPECT_EQ(Load(dir, pfb, dict), bytes);
    // The PFB form is 20 bytes longer, three headers of six bytes and an end mark of two, and none
    // of these may be counted.
    EXPECT_EQ(dict.GetInteger(std::string("Length1")) + dict.GetInteger(std::string("Length2")) +
                  dict.GetInteger(std::string("Length3")),
              static_cast<int>(bytes.size()));
}

TEST(FONT_Utils, RefusesUnknownAndBareCffFiles) {
    FONT_TempDir dir;
    GLOB_Object dict;
    std::string message;
    EXPECT_EQ(ThrownCode([&] { Load(dir, "hello, this is not a font file", dict); }, &message), 1170004);
    EXPECT_NE(message.find("does not contain a known font format."), std::string::npos);
    std::string cff = FONT_ReadFile(FONT_TestData("gs_helvetica.cff"));
    EXPECT_EQ(ThrownCode([&] { Load(dir, cff, dict); }), 1170004);  // minor version 0: not recognised
    // With this byte changed the file is recognised as CFF and gets past the format check, but
    // LoadFontProgram does not unpack bare CFF and ends in a fatal error instead of code 1170004.
    cff[1] = 1;
    GLOB_EXPECT_FATAL(Load(dir, cff, dict), "Unexpected font type: 3");
}
