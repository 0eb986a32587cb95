// Type 3, Type 0 and CID fonts, and simple fonts without font files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "../FONT/FONT_TestUtil.h"
#include "CPDF/CPDF_BaseFont.h"
#include "CPDF/CPDF_CIDBaseFont.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_Type0Font.h"
#include "CPDF/CPDF_Type3Font.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "WIN32/WIN32_Registry.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_FontKindsTest_cases {

namespace {

GLOB_Doc Scratch() { return GLOB_ObjectFactory::GetScratchDoc(); }
GLOB_Object Parse(const std::string& text) { return Scratch().ParseObject(text); }
GLOB_Object Stream(const std::string& bytes, const std::string& dict = "<<>>") {
    return Scratch().NewStream(GLOB_StreamData(bytes), Parse(dict));
}
// Makes a glyph without decoding a string. The code and the value are independent, so a test can
// show which of the two a lookup uses: Glyph(0, 66) has code 0 but value 66.
CPDF_Glyph Glyph(unsigned char code, std::int32_t value) {
    return CPDF_Glyph(FONT_CMap::Code(code), FONT_CMap::CIDValue(value));
}
// Allows zero bytes in the middle of a string: {0, 0x41} gives two bytes. Each number is reduced
// to one byte by the cast, so 0xFF may be stored as a negative char but keeps its bits.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// The tests run with a configuration path that does not exist, so fonts installed on the machine
// cannot change the results. Tests that do want the installed fonts set the registry file again in
// their body, and the destructor resets it for whatever runs next.
class CPDF_FontKinds : public ::testing::Test {
protected:
    CPDF_FontKinds() { WIN32_SetRegistryFile("/no/such/host-config.ini"); }
    ~CPDF_FontKinds() override { WIN32_SetRegistryFile(""); }
    GLOB_TraceCapture m_capture;
};

// Codes 32 to 67 need 36 widths: 500 for the space, 32 zeros for codes 33 to 64, then 500, 600 and
// 700 for A, B and C. C has a width but no glyph name. The numbers in CharProcs merely hold the
// places, and a test that draws glyphs must put streams there.
const char* kType3 =
    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 5 5] "
    "/FirstChar 32 /LastChar 67 /Widths [500 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 500 600 "
    "700] /Encoding << /Differences [32 /space 65 /A /B] >> /CharProcs << /A 1 /B 2 /space 3 >> >>";

}  // namespace

TEST_F(CPDF_FontKinds, Type3GlyphsAndDisplacements) {
    GLOB_Object dict = Parse(kType3);
    GLOB_Object procs = dict.Get("CharProcs");
    // The change is made through a handle obtained from dict, and the font built from dict below
    // sees it, since both refer to the same dictionary.
    procs.PutKey("A", Stream("0 0 m 1000 0 l 1000 1000 l f"));
    procs.PutKey("B", Stream("0 0 m 500 1000 l 1000 0 l f"));
    procs.PutKey("space", Stream(""));
    CPDF_Font font(dict);
    CPDF_GlyphList glyphs;
    font.DecodeString("A B", glyphs);
    ASSERT_EQ(glyphs.Size(), 3u);
    EXPECT_EQ(glyphs[2].GetInteger(), 66);
    EXPECT_TRUE(font.IsSpaceGlyph(glyphs[1]));
    EXPECT_FALSE(font.IsSpaceGlyph(glyphs[0]));
    // The width of A is 500 x 0.001 = 0.5, and the character spacing of 0.1 makes it 0.6. Word
    // spacing is left out because the code is not 32, and the offset of 5 in the font matrix does
    // not count in an advance.
    CPDF_Displacement d = font.GetGlyphDisplacement(glyphs[0], 0.1, 0.2);
    EXPECT_NEAR(d.x, 0.6, 1e-12);
    EXPECT_EQ(d.y, 0);
    // For the space both spacings apply: 0.5 + 0.1 + 0.2 = 0.8.
    EXPECT_NEAR(font.GetGlyphDisplacement(glyphs[1], 0.1, 0.2).x, 0.8, 1e-12);
    // Three widths, three times the character spacing and one word spacing add up to 2.1, the same
    // total as the glyph list gives below.
    EXPECT_NEAR(font.GetStringDisplacement("A B", 0.1, 0.2).x, 0.5 + 0.5 + 0.6 + 0.3 + 0.2, 1e-12);
    EXPECT_EQ(font.GetStringDisplacement("", 1, 1).x, 0);
    EXPECT_NEAR(font.GetGlyphsDisplacement(glyphs, 0.1, 0.2).x, 2.1, 1e-12);
    GRPH_Rect box = font.GetFontBBox();
    // Unlike an advance, the box goes through the whole font matrix including its offset: 1000 x
    // 0.001 + 5 = 6.
    EXPECT_NEAR(box.x1, 6, 1e-12);
    // Render mode 7 makes no difference to a Type 3 glyph: the procedure's stream comes back as it
    // was stored.
    CPDF_GlyphContent content = font.GetGlyphContent(glyphs[2], GRPH_Matrix(12, 0, 0, 12, 0, 0), 7, GLOB_Object());
    EXPECT_TRUE(content.isProcedure);
    EXPECT_EQ(content.stream.ReadDecoded(), "0 0 m 500 1000 l 1000 0 l f");
    EXPECT_NEAR(content.fontMatrix.a, 0.001, 1e-12);
    // Code 67 lies within the range of Widths but has no entry in Differences, so it has no
    // procedure. The message writes the code in hexadecimal: 67 is <43>.
    GLOB_EXPECT_THROW_MSG(font.GetGlyphContent(Glyph('C', 67), GRPH_Matrix(), 0, GLOB_Object()), 1128032,
                          "No glyph is defined for character code <43> in the type 3 font's encoding dictionary");
    GLOB_EXPECT_THROW_MSG(font.GetFontDescriptor(), 1128031, "Font descriptors are not available for type 3 fonts");
    GRPH_Path path;
    GLOB_EXPECT_THROW_MSG(font.AppendGlyphPath(glyphs[0], GRPH_Matrix(), path), 1128031,
                          "Glyph outlines are not available for type 3 fonts -  use the GlyphAsStream() method");
    std::string messages;
    EXPECT_TRUE(font.Validate(&messages)) << messages;
    EXPECT_TRUE(font.IsEmbedded());
}

TEST_F(CPDF_FontKinds, Type3ValidationAndSelfUse) {
    CPDF_Font named(Parse("<< /Type /Font /Subtype /Type3 /Encoding /WinAnsiEncoding /CharProcs << >> >>"));
    // Code 32 alone does not make a space in a Type 3 font: this font's encoding is a predefined
    // name and has no Differences array.
    EXPECT_FALSE(named.IsSpaceGlyph(Glyph(32, 32)));
    EXPECT_EQ(ThrownCode([&] { named.GetGlyphContent(Glyph(65, 65), GRPH_Matrix(), 0, GLOB_Object()); }), 1128032);
    std::string messages;
    EXPECT_FALSE(named.Validate(&messages));
    // Several problems are gathered in one text, so each is searched for separately and their
    // order is not fixed here.
    EXPECT_NE(messages.find("Font's Encoding dictionary is missing the required Differences array"), std::string::npos);
    EXPECT_NE(messages.find("The CharProcs dictionary is empty."), std::string::npos);
    EXPECT_NE(messages.find("The dictionary is missing the required FontMatrix key"), std::string::npos);
    EXPECT_FALSE(named.IsEmbedded());
    // With no FontMatrix in the dictionary the font still answers with a scale of 1 instead of
    // failing.
    EXPECT_EQ(named.AsType3Font().GetFontMatrix().a, 1.0);
    // A glyph procedure that shows text in its own font ends after a few levels.
    CPDF_Type3Font font = CPDF_Font(Parse(kType3)).AsType3Font();
    // Each scope raises the nesting count while it exists. They are held by pointer in a vector so
    // that all can stay open together and be closed by one clear().
    std::vector<std::unique_ptr<CPDF_Type3GlyphScope>> scopes;
    for (int i = 0; i < CPDF_Type3Font::kMaxGlyphNesting; ++i)
        scopes.push_back(std::make_unique<CPDF_Type3GlyphScope>(font));
    // The count belongs to the font dictionary, not to the object. Nested drawing creates new font
    // objects over the same dictionary, and a count kept in each object would never reach the
    // limit.
    CPDF_Type3Font again(font);  // another object over the same dictionary
    EXPECT_EQ(again.GetGlyphNesting(), CPDF_Type3Font::kMaxGlyphNesting);
    // One scope beyond the limit throws from its constructor and must not leave its level counted;
    // the count of 0 after clear() confirms this.
    EXPECT_EQ(ThrownCode([&] { CPDF_Type3GlyphScope more(again); }), 1128032);
    scopes.clear();
    EXPECT_EQ(again.GetGlyphNesting(), 0);
}

namespace {

// Wraps the body in the PostScript frame of a CMap, so that each test states only its code spaces
// and mappings.
std::string CMap(const std::string& body) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + body + "\nendcmap end end\n";
}

// Builds a font whose Encoding is an embedded CMap stream. Tests that want a named or a faulty
// encoding pass an empty text and replace the key afterwards. The descendant is called Test, which
// is the name the error messages use.
GLOB_Object Type0(const std::string& cmap, const std::string& descendant) {
    GLOB_Object dict = Parse("<< /Type /Font /Subtype /Type0 /BaseFont /Test-Identity >>");
    dict.PutKey("Encoding", Stream(cmap));
    GLOB_Object array = Scratch().NewArray(1);
    array.PutAt(0, Parse(descendant));
    dict.PutKey("DescendantFonts", array);
    return dict;
}

// The W array gives CID 65 a width of 500 and CID 66 one of 600; other CIDs take the default of
// 1000. The descriptor names no font file, so the font counts as not embedded.
const char* kCID2 =
    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
    "/Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName /Test /Flags 4 /FontBBox [0 -200 1000 800] "
    "/StemV 80 >> /DW 1000 /W [65 [500 600]] >>";

}  // namespace

// The Type 0 fonts sharing a resource context read a named CMap once; a
// CMap folder added afterwards makes the name be looked for again.
TEST_F(CPDF_FontKinds, NamedCMapsAreReadOncePerContext) {
    FONT_ResourceContext context;
    context.AddCMapFolder(GFIL_CreateFileSpec(std::string(VORN_TEST_DATA) + "/fonts/cmaps"));
    // Each call builds a new dictionary and a new font, so only the context can carry the CMap
    // from one call to the next.
    auto named = [&] {
        GLOB_Object dict = Type0("", kCID2);
        dict.PutName("Encoding", "Base-H");
        return CPDF_Font(dict, nullptr, &context);
    };
    // This lookup reports only what the context already holds; it does not read the CMap itself,
    // so it gives null until a font has decoded through that name.
    EXPECT_EQ(context.FindNamedCMap("Base-H"), nullptr);
    CPDF_GlyphList first, second;
    named().DecodeString("AB", first);
    std::shared_ptr<const FONT_CMap> kept = context.FindNamedCMap("Base-H");
    ASSERT_NE(kept, nullptr);
    named().DecodeString("AB", second);
    // Compares object identity, not contents. Because kept still owns the first CMap, a second one
    // could not take over its address and pass unnoticed.
    EXPECT_EQ(context.FindNamedCMap("Base-H"), kept);  // not read again
    ASSERT_EQ(second.Size(), 2u);
    EXPECT_EQ(first[0], second[0]);
    // The CMap file maps each code to the code plus 100, so 'A' (65) becomes 165. A font that fell
    // back to using the code as the CID would give 65.
    EXPECT_EQ(second[0].GetInteger(), 100 + 'A');
    EXPECT_EQ(second[1].GetInteger(), 100 + 'B');
    // Even a folder that does not exist empties the context's store, because the search path has
    // changed and a name might now lead elsewhere.
    context.AddCMapFolder(GFIL_CreateFileSpec("/no/such/folder"));
    EXPECT_EQ(context.FindNamedCMap("Base-H"), nullptr);
}

TEST_F(CPDF_FontKinds, Type0DecodesThroughItsCMap) {
    // All codes are two bytes long and equal their CID, so the bytes 00 41 give CID 65.
    CPDF_Font font(Type0(CMap("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                              "1 begincidrange <0000> <FFFF> 0 endcidrange"),
                         kCID2));
    CPDF_GlyphList glyphs;
    font.DecodeString(Bytes({0, 0x41, 0, 0x42}), glyphs);
    ASSERT_EQ(glyphs.Size(), 2u);
    EXPECT_EQ(glyphs[0].GetInteger(), 65);
    EXPECT_EQ(glyphs[1].GetInteger(), 66);
    // The 16-bit constructor makes a two-byte code. Its length is part of the comparison, so that
    // <0042> and <42> stay different codes.
    EXPECT_EQ(glyphs[1].GetCode(), FONT_CMap::Code(static_cast<std::uint16_t>(0x42)));
    // The last byte has no partner and forms no complete code. The error quotes just the
    // undecodable rest, not the whole string.
    GLOB_EXPECT_THROW_MSG(font.DecodeString(Bytes({0, 0x41, 0}), glyphs), 1128005,
                          "Failed to decode the following string for CID font Test: <00>");
    font.DecodeString("", glyphs);
    EXPECT_TRUE(glyphs.IsEmpty());
    EXPECT_EQ(font.GetStringDisplacement("", 0, 0).x, 0);
    // The widths 500, 600 and 1000 with a character spacing of 0.1 give 0.6 + 0.7 + 1.1 = 2.4. The
    // word spacing of 5 never enters, as none of these codes is the single byte 32.
    EXPECT_NEAR(font.GetStringDisplacement(Bytes({0, 0x41, 0, 0x42, 0, 0x43}), 0.1, 5).x, 0.6 + 0.7 + 1.1, 1e-12);
    // The list is empty at this point, so the glyph with code 0 and CID 66 is used. The result of
    // 0.6 shows that the width goes by CID and not by code.
    EXPECT_NEAR(font.GetGlyphDisplacement(glyphs.IsEmpty() ? Glyph(0, 66) : glyphs[0], 0, 0).x, 0.6, 1e-12);
    EXPECT_TRUE(font.IsHorizontal());
    EXPECT_FALSE(font.IsEmbedded());
    EXPECT_FALSE(font.AsType0Font().Embed());
    EXPECT_NEAR(font.GetFontBBox().y0, -0.2, 1e-12);
    EXPECT_NEAR(font.GetStemWidths().first, 0.08, 1e-12);
    std::string messages;
    EXPECT_TRUE(font.Validate(&messages)) << messages;
    // Without a program the CID font has no outlines: the stub face says so.
    EXPECT_FALSE(font.HasGlyphOutlines());
    GRPH_Path path;
    EXPECT_EQ(ThrownCode([&] { font.AppendGlyphPath(Glyph(0, 65), GRPH_Matrix(), path); }), 1170005);
}

TEST_F(CPDF_FontKinds, Type0CodeSpacesAndWritingMode) {
    // One-byte codes run from 00 to 80 and two-byte codes from 8140 to 9FFC, so the first byte
    // decides how many bytes a code takes.
    CPDF_Font font(Type0(CMap("/WMode 1 def\n2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
                              "1 begincidrange <8140> <817E> 633 endcidrange\n"
                              "1 begincidchar <41> 34 endcidchar"),
                         "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /V /W2 [633 [-1000 500 880]] /DW2 [880 -1000] "
                         "/W [34 [600]] >>"));
    CPDF_GlyphList glyphs;
    // The six bytes split into 41, 8140, 817F and 20. The third is a legal code but lies one past
    // the end of the mapped range 8140 to 817E.
    font.DecodeString(Bytes({0x41, 0x81, 0x40, 0x81, 0x7F, 0x20}), glyphs);
    ASSERT_EQ(glyphs.Size(), 4u);
    EXPECT_EQ(glyphs[0].GetCode().GetLength(), 1u);
    EXPECT_EQ(glyphs[1].GetInteger(), 633);
    EXPECT_EQ(glyphs[2].GetInteger(), 0);  // in the code space, in no mapping
    EXPECT_FALSE(font.IsHorizontal());
    CPDF_Displacement d = font.GetGlyphDisplacement(glyphs[1], 0.1, 9);
    // In vertical writing the advance runs along y only: -1000 / 1000 + 0.1 = -0.9. The word
    // spacing of 9 is left out because the code is not a single byte 32.
    EXPECT_EQ(d.x, 0);
    EXPECT_NEAR(d.y, -1.0 + 0.1, 1e-12);
    CPDF_Type0Font type0 = font.AsType0Font();
    CPDF_CIDBaseFont& cid = type0.GetDescendant();
    // The descendant is asked directly here, so its writing mode is set by hand before its
    // vertical metrics are read.
    cid.SetHorizontal(false);
    CPDF_VerticalMetrics m = cid.GetCIDVerticalMetrics(FONT_CMap::CIDValue(34));
    // CID 34 has no entry in W2, so DW2 supplies the advance of -1000 and the vertical origin of
    // 880. The horizontal origin is half the glyph's width of 600, hence 300.
    EXPECT_EQ(m.w1y, -1000);
    EXPECT_EQ(m.vx, 300);
    EXPECT_EQ(m.vy, 880);
}

TEST_F(CPDF_FontKinds, Type0FailuresAndDescriptors) {
    GLOB_Object dict = Type0("", kCID2);
    dict.PutKey("Encoding", Parse("<< /Foo 1 >>"));
    // Constructing a font over a faulty dictionary does not fail; the error appears in Validate or
    // at the first question that needs the faulty value.
    CPDF_Font font(dict);
    std::string messages;
    EXPECT_FALSE(font.Validate(&messages));
    EXPECT_EQ(messages, "Encoding must be a dict or stream, not Dict");
    EXPECT_EQ(ThrownCode([&] { font.IsHorizontal(); }, &messages), 1128007);
    // A search from the end that is limited to position 0 tests whether the text starts this way,
    // which leaves the printed form of the dictionary open.
    EXPECT_EQ(messages.rfind("The Test Font dictionary's Encoding key specifies an illegal CMAP value: -dict-", 0), 0u);
    GLOB_Object bad = Type0(CMap(""), kCID2);
    bad.Get("DescendantFonts").PutAt(0, Scratch().NewInteger(5));
    CPDF_Font five(bad);
    // This check does not look at the integer among the descendants. The error comes when the font
    // box needs the descendant, so a true result is no promise that the metrics can be read.
    EXPECT_TRUE(five.Validate(&messages)) << messages;
    EXPECT_EQ(ThrownCode([&] { five.GetFontBBox(); }), 1128007);
    // A Type 0 font that names itself as its descendant.
    GLOB_Object self = Type0(CMap(""), kCID2);
    // The dictionary now contains itself. The lookup must end with an error about the descendant's
    // kind and not follow the reference for ever.
    self.Get("DescendantFonts").PutAt(0, self);
    CPDF_Font selfFont(self);
    EXPECT_EQ(ThrownCode([&] { selfFont.GetFontBBox(); }, &messages), 1128007);
    EXPECT_NE(messages.find("is not a valid CID font dictionary"), std::string::npos);
    // A broken embedded CMap.
    CPDF_Font broken(Type0(CMap("foo"), kCID2));
    GLOB_EXPECT_THROW_MSG(broken.IsHorizontal(), 1128007,
                          "Failed to parse the embedded CMAP for CID font Test: Illegal operator: foo\n");
    GLOB_Object named = Type0("", kCID2);
    named.PutName("Encoding", "No-Such-CMap");
    EXPECT_EQ(ThrownCode([&] { CPDF_Font(named).IsHorizontal(); }, &messages), 1128007);
    // Only the start is compared, because the search path at the end of the message depends on the
    // configuration.
    EXPECT_EQ(messages.rfind("Failed to load the required CMap No-Such-CMap for CID font Test: Failed to locate CMap "
                             "No-Such-CMap on resource search path: ",
                             0),
              0u)
        << messages;
    // Setting the descriptor names the Type 0 font after it and its CMap.
    GLOB_Object withName = Type0(CMap(""), kCID2);
    // The CMap's name is needed only to build the new font name; the test does not decode through
    // it.
    withName.PutName("Encoding", "UniJIS-UCS2-H");
    CPDF_Font kozmin(withName);
    kozmin.SetFontDescriptor(Parse("<< /FontName /ABCDEF+KozMin /Flags 4 /FontBBox [0 0 1 1] >>"));
    // The Type 0 font keeps the subset tag and adds the CMap's name after a hyphen, while the
    // descendant gets the bare name without the tag.
    EXPECT_EQ(kozmin.GetBaseFont(), "ABCDEF+KozMin-UniJIS-UCS2-H");
    EXPECT_EQ(kozmin.AsType0Font().GetDescendantFontDict(0).GetName(std::string("BaseFont")), "KozMin");
}

// A damaged embedded program is read once: every later question about a
// glyph fails with the same error, without the program being read again
// (a long string in such a font took seconds, a read per glyph).
TEST_F(CPDF_FontKinds, DamagedEmbeddedProgramIsReadOnce) {
    // A CFF header and nothing a font needs after it.
    const std::string junk = Bytes({1, 0, 4, 2}) + "junk program";
    GLOB_Object simple = Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Junk /FirstChar 32 /LastChar 34 "
                               "/Widths [250 300 350] /FontDescriptor << /Type /FontDescriptor /FontName /Junk "
                               "/Flags 32 /FontBBox [0 0 1000 1000] >> >>");
    simple.Get("FontDescriptor").PutKey("FontFile3", Stream(junk, "<< /Subtype /Type1C >>"));
    GLOB_Object cid = Type0(CMap("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                 "1 begincidrange <0000> <FFFF> 0 endcidrange"),
                            kCID2);
    // The descendant is reached through a handle and changed in place, which works because the
    // arrays and dictionaries are shared and not copied. It must become a CIDFontType0 font to
    // match its CFF program.
    GLOB_Object descendant = cid.Get("DescendantFonts").GetAt(0);
    descendant.PutName("Subtype", "CIDFontType0");
    descendant.Get("FontDescriptor").PutKey("FontFile3", Stream(junk, "<< /Subtype /CIDFontType0C >>"));
    // The simple font reads its program to decode a string; the CID font
    // decodes through its CMap and reads the program for the outlines.
    CPDF_Font simpleFont(simple), cidFont(cid);
    CPDF_GlyphList glyphs;
    cidFont.DecodeString(Bytes({0, 0x41, 0, 0x42, 0, 0x43}), glyphs);
    ASSERT_EQ(glyphs.Size(), 3u);
    // The font member is a copy of the handle, while the use function works on the original. Both
    // refer to one core, so a failure remembered through one must also be seen through the other.
    const struct {
        const char* name;
        CPDF_Font font;
        std::function<void(int)> use;
    } cases[] = {
        {"Type1C", simpleFont, [&](int) { CPDF_GlyphList g; simpleFont.DecodeString("!\"!", g); }},
        {"CIDFontType0C", cidFont, [&](int i) {
             GRPH_Path path;
             // The four rounds ask for glyphs 0, 1, 2 and 0, so a failure remembered separately
             // for each glyph would show up as more than one read.
             cidFont.AppendGlyphPath(glyphs[static_cast<std::size_t>(i) % 3], GRPH_Matrix(), path);
         }},
    };
    for (const auto& c : cases) {
        // Removes the lines of the previous case, so that the count below belongs to this font
        // alone.
        GLOB_TraceCapture::Lines().clear();
        std::vector<int> codes;
        std::string first, message;
        for (int i = 0; i < 4; ++i) {
            codes.push_back(ThrownCode([&] { c.use(i); }, &message));
            if (first.empty()) first = message;
            EXPECT_EQ(message, first) << c.name;
            // A question that needs no particular glyph must fail with the same code as the glyph
            // requests, since it depends on the same program.
            EXPECT_EQ(ThrownCode([&] { c.font.HasGlyphOutlines(); }), codes[0]) << c.name;
        }
        // Code 0 would mean that nothing was thrown, and comparing equal codes alone would then
        // prove nothing.
        EXPECT_NE(codes[0], 0) << c.name;
        EXPECT_EQ(codes, std::vector<int>(codes.size(), codes[0])) << c.name;
        int reads = 0;
        for (const auto& line : GLOB_TraceCapture::Lines())
            reads += line.second.find("Initialization error for font") != std::string::npos;
        // Eight failing calls, two in each of four rounds, leave a single line about the failed
        // initialization.
        EXPECT_EQ(reads, 1) << c.name;
    }
}

TEST_F(CPDF_FontKinds, CIDWidthsAndMaps) {
    // Each call builds a new font, so no width kept from an earlier lookup can hide the reading of
    // the array. The cast is valid because the Subtype always makes the core a CID font.
    auto width = [](const char* w, int cid) {
        CPDF_Font f(Parse(std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X ") + w + " >>"));
        return static_cast<CPDF_CIDBaseFont*>(f.GetCore())->GetCIDWidth(FONT_CMap::CIDValue(cid));
    };
    EXPECT_EQ(width("", 5), 1000);
    // The array mixes both forms: a start with a list of widths, and a first and last CID with one
    // shared width. CID 2 is second in the list from 1, so 600; CID 15 falls in 10 to 20, so 700.
    EXPECT_EQ(width("/W [1 [500 600] 10 20 700] /DW 1000", 2), 600);
    EXPECT_EQ(width("/W [1 [500 600] 10 20 700] /DW 1000", 15), 700);
    EXPECT_EQ(width("/W [1 [500 600] 10 20 700] /DW 900", 5), 900);
    // The range 1 to 2 is complete. The 7 left over at the end has nothing after it and is not
    // used, so CID 7 takes the default width of 1000.
    EXPECT_EQ(width("/W [1 2 500 7]", 7), 1000);
    EXPECT_EQ(width("/W [1 2 500 (x)]", 2), 500);  // a malformed entry after the match is not seen
    std::string message;
    // A range needs three values, and here the array ends after two while the lookup still needs
    // the third.
    EXPECT_EQ(ThrownCode([&] { width("/W [1 5]", 3); }, &message), 1128007);
    EXPECT_EQ(message, "CID font X contains an invalid W width array length: 2");
    EXPECT_EQ(ThrownCode([&] { width("/W 5", 3); }, &message), 1128007);
    EXPECT_EQ(message, "CID font X contains an invalid W width array: 5");
    EXPECT_EQ(ThrownCode([&] { width("/DW /x", 3); }, &message), 1128007);
    EXPECT_EQ(message, "CID font X contains an invalid DW default width x");
    // A width once found is kept; a lookup that reaches a damaged entry
    // fails each time; new widths replace those kept.
    CPDF_Font kept(Parse("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /W [1 2 500 4 (x)] >>"));
    auto* keeper = static_cast<CPDF_CIDBaseFont*>(kept.GetCore());
    // The second round checks that the kept width is still right and that the failure repeats with
    // the same message, instead of a default width taking its place.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(keeper->GetCIDWidth(FONT_CMap::CIDValue(2)), 500);
        EXPECT_EQ(ThrownCode([&] { keeper->GetCIDWidth(FONT_CMap::CIDValue(4)); }, &message), 1128007);
        EXPECT_EQ(message, "CID font X contains an invalid width array value W[4] = (x)");
    }
    // Setting new widths must discard what was found before: CID 2 changes from 500 to 700, and
    // CID 4, which used to fail, now has a width.
    keeper->SetW(Parse("[1 4 700]"));
    EXPECT_EQ(keeper->GetCIDWidth(FONT_CMap::CIDValue(2)), 700);
    EXPECT_EQ(keeper->GetCIDWidth(FONT_CMap::CIDValue(4)), 700);
    EXPECT_EQ(keeper->GetCIDWidth(FONT_CMap::CIDValue(9)), 1000);
    // CID 9 was just answered with the default of 1000. A new default must reach such CIDs as
    // well, so SetDW may not leave the old answer in place.
    keeper->SetDW(300);
    EXPECT_EQ(keeper->GetCIDWidth(FONT_CMap::CIDValue(9)), 300);
    // The inner array of W2 holds three numbers for each CID, and four cannot be divided into such
    // groups.
    CPDF_Font f(Parse("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /W2 [1 [-1000 500 880 -900]] >>"));
    auto* cid = static_cast<CPDF_CIDBaseFont*>(f.GetCore());
    EXPECT_EQ(ThrownCode([&] { cid->GetCIDVerticalMetrics(FONT_CMap::CIDValue(1)); }, &message), 1128007);
    EXPECT_EQ(message, "CID font X contains an invalid width array value W2[1] = [ -1000 500 880 -900 ]");
    // Horizontal text never reads W2.
    EXPECT_NEAR(cid->GetGlyphDisplacement(Glyph(0, 1), 0.1, 5).x, 1.1, 1e-12);
    // CIDToGIDMap.
    auto* t2 = static_cast<CPDF_CIDType2Font*>(f.GetCore());
    // Without a map the CID itself is the glyph index, the same as with the name Identity.
    EXPECT_EQ(t2->GetGlyphIndex(FONT_CMap::CIDValue(12)), 12);
    t2->SetCIDToGIDMap(Parse("/Identity"));
    EXPECT_EQ(t2->GetGlyphIndex(FONT_CMap::CIDValue(12)), 12);
    // The stream holds two bytes per CID with the high byte first: CID 0 gives 5, CID 1 gives 7
    // and CID 2 gives 1 x 256 + 0 = 256. CID 3 would need bytes 6 and 7, which lie past the end.
    t2->SetCIDToGIDMap(Stream(Bytes({0, 5, 0, 7, 1, 0})));
    EXPECT_EQ(t2->GetGlyphIndex(FONT_CMap::CIDValue(0)), 5);
    EXPECT_EQ(t2->GetGlyphIndex(FONT_CMap::CIDValue(2)), 256);
    EXPECT_EQ(ThrownCode([&] { t2->GetGlyphIndex(FONT_CMap::CIDValue(3)); }, &message), 1128005);
    EXPECT_EQ(message, "The X font cannot translate the CID 3 to a glyph index using the defined CIDToGIDMap");
    EXPECT_EQ(ThrownCode([&] { t2->GetGlyphIndex(FONT_CMap::CIDValue::FromName("a")); }, &message), 1128005);
    EXPECT_EQ(message, "The X font cannot translate the non integer CID a to a glyph index");
    // Any object can be set as the map; an unknown name is reported only when a glyph index is
    // asked for.
    t2->SetCIDToGIDMap(Parse("/Foo"));
    EXPECT_EQ(ThrownCode([&] { t2->GetGlyphIndex(FONT_CMap::CIDValue(1)); }, &message), 1128007);
    EXPECT_EQ(message, "The X font specifies an illegal CIDToGIDMap value Foo");
    std::string messages;
    GLOB_Object full = Parse(kCID2);
    full.PutName("CIDToGIDMap", "Foo");
    EXPECT_FALSE(CPDF_Font(full).Validate(&messages));
    EXPECT_EQ(messages, "The Font dictionary's CIDToGIDMap key specifies an illegal name Foo");
    full.PutInteger("CIDToGIDMap", 3);
    EXPECT_FALSE(CPDF_Font(full).Validate(&messages));
    EXPECT_EQ(messages, "The Font dictionary's CIDToGIDMap key must specify a stream of name, found 3 of type Integer");
    // A CIDFontType0 font without a program: the glyph index is the CID.
    CPDF_Font t0(Parse("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Y >>"));
    EXPECT_EQ(static_cast<CPDF_CIDBaseFont*>(t0.GetCore())->GetGlyphIndex(FONT_CMap::CIDValue(321)), 321);
    // The call needs a modifiable list, and the temporary pointer keeps one alive until the
    // statement ends. The font fails because it has no encoding of its own: only a Type 0 font
    // above it can split a string into codes.
    EXPECT_EQ(ThrownCode([&] { t0.DecodeString("a", *std::make_unique<CPDF_GlyphList>()); }, &message), 1128031);
    EXPECT_EQ(message, "CID Base Font objects have no encoding");
}

TEST_F(CPDF_FontKinds, SimpleFontsWithoutPrograms) {
    std::string widths = "[250";
    // Gives 67 widths for codes 32 to 98: 250 for the space, 0 for codes 33 to 96, and 500 for 97
    // and 98, the letters a and b.
    for (int c = 33; c <= 98; ++c) widths += c >= 97 ? " 500" : " 0";
    CPDF_Font font(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FirstChar 32 /LastChar 98 /Widths " + widths +
                         "] /Encoding /WinAnsiEncoding >>"));
    CPDF_GlyphList glyphs;
    // Codes 0 and 0xFF lie outside FirstChar and LastChar but still give one glyph each, so no
    // byte of the string is lost.
    font.DecodeString(Bytes({0x41, 0, 0xFF}), glyphs);
    ASSERT_EQ(glyphs.Size(), 3u);
    EXPECT_EQ(glyphs[0].GetCode()[0], 0x41);
    EXPECT_EQ(glyphs[2].GetCode()[0], 0xFF);
    // The stub face: glyph indices are name ids.
    EXPECT_EQ(glyphs[0].GetInteger(), 34);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING,
                                            "Failed to located non-embedded font Foo, trying to continue with stub font "
                                            "face"));
    // The width goes by code, not by glyph value: code 32 has 250, so 0.25 + 1 + 2 = 3.25 with
    // both spacings.
    EXPECT_NEAR(font.GetGlyphDisplacement(Glyph(32, 1), 1, 2).x, 3.25, 1e-12);
    // The letters give 0.5 + 0.5 each and the space gives 0.25 + 0.5 + 1, together 3.75.
    EXPECT_NEAR(font.GetStringDisplacement("a b", 0.5, 1).x, 3.75, 1e-12);
    EXPECT_TRUE(font.IsSpaceGlyph(Glyph(32, 1)));
    // Glyph 0 at code 0 also counts as blank with the stub face, although its code is not 32.
    EXPECT_TRUE(font.IsSpaceGlyph(Glyph(0, 0)));
    EXPECT_FALSE(font.HasGlyphOutlines());
    GRPH_Path path;
    EXPECT_EQ(ThrownCode([&] { font.AppendGlyphPath(glyphs[0], GRPH_Matrix(), path); }), 1170005);
    // A TrueType font called Helvetica is no standard font.
    CPDF_Font tt(Parse("<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica >>"));
    GLOB_EXPECT_THROW_MSG(tt.GetFontBBox(), 1128032,
                          "FontBox not available - font dictionary does not contain a font descriptor");
    // The rebuild reports failure by its return value and an error trace, not by throwing.
    EXPECT_FALSE(tt.Rebuild());
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR,
                                            "Error embedding font Helvetica - required font descriptor is missing."));
    EXPECT_TRUE(tt.AsTrueTypeFont().IsSymbolic());
    // The standard metrics serve standard fonts without descriptors.
    CPDF_Font times(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
    EXPECT_TRUE(times.IsStandardFont());
    EXPECT_NEAR(times.GetStemWidths().first, 0.084, 1e-12);
    EXPECT_NEAR(times.GetFontBBox().y1, 0.898, 1e-12);
    EXPECT_FALSE(times.AsType1Font().IsSymbolic());
    // Nothing on the search path: the embedding fails and changes nothing.
    EXPECT_FALSE(times.Rebuild());
    // Neither key may be left behind by the failed attempt, or the font would no longer be treated
    // as a standard font without a descriptor.
    EXPECT_FALSE(times.GetDictionary().Known("FontDescriptor"));
    EXPECT_FALSE(times.GetDictionary().Known("Widths"));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR,
                                            "Error embedding font Times-Roman - cannot locate font file on search path:"));
}

TEST_F(CPDF_FontKinds, SimpleFontEncodingsOverTheStubFace) {
    // Looks up one code in a Times-Roman font with the given extra keys. No font folders are
    // configured, so the stub face answers with the number of the glyph's name, which lets the
    // tests check which name the encoding chose.
    auto code = [](const std::string& keys, unsigned c) {
        CPDF_Font f(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman " + keys + " >>"));
        return static_cast<CPDF_BaseFont*>(f.GetCore())->GetGlyphForCode(c);
    };
    EXPECT_EQ(code("/Encoding /WinAnsiEncoding", 0x27), 104);                       // quotesingle
    // The same code 0x27 is quoteright in the standard encoding (name 8) but quotesingle in
    // WinAnsiEncoding (name 104), so the number shows which table was used.
    EXPECT_EQ(code("", 0x27), 8);                                                  // StandardEncoding
    EXPECT_EQ(code("/Encoding << /Differences [32 /space 39 /quotesingle] >>", 0x27), 104);
    // Code 0x60 is not among the Differences, so it falls back to the standard encoding, where it
    // is quoteleft (name 65).
    EXPECT_EQ(code("/Encoding << /Differences [32 /space 39 /quotesingle] >>", 0x60), 65);
    EXPECT_EQ(code("/Encoding << /Differences [65 /.notdef] >>", 0x41), 0);
    // A name the face does not know resolves through the program's own map
    // (for the stub: the code itself).
    EXPECT_EQ(code("/Encoding << /Differences [65 /nosuchglyph] >>", 0x41), 0x41);
    EXPECT_EQ(code("/Encoding /MacRomanEncoding", 0xDB), 103);
    // Codes beyond a single byte are answered with glyph 0 and not with an error.
    EXPECT_EQ(code("", 300), 0);
}

TEST_F(CPDF_FontKinds, GlyphContentByRenderMode) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.t1").empty()) GTEST_SKIP();
    // Replaces the missing configuration set by the fixture, and comes before the font is created,
    // so that the installed Helvetica replacement can be found.
    WIN32_SetRegistryFile("");  // the default configuration
    CPDF_Font helvetica(Parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    CPDF_GlyphList glyphs;
    // A space has no outline, so its content consists only of the closing and painting operators
    // that the render mode decides.
    helvetica.DecodeString(" ", glyphs);
    // Mode 0 fills (f), mode 3 shows nothing (n), mode 7 only adds to the clip (W, then n), and
    // mode 4 does both (W, then f). The clip operator has to stand before the painting operator
    // that ends the path.
    struct Case {
        int mode;
        const char* content;
    } cases[] = {{0, "h\nf\n"}, {3, "h\nn\n"}, {7, "h\nW\nn\n"}, {4, "h\nW\nf\n"}};
    for (const Case& c : cases) {
        CPDF_GlyphContent content = helvetica.GetGlyphContent(glyphs[0], GRPH_Matrix(12, 0, 0, 12, 0, 0), c.mode,
                                                              GLOB_Object());
        EXPECT_FALSE(content.isProcedure);
        std::string text = content.stream.ReadDecoded();
        EXPECT_EQ(text, c.content) << c.mode;
    }
    // Modes run from 0 to 7, so 8 is the first invalid one, and it is fatal instead of being
    // treated as a fill.
    GLOB_EXPECT_FATAL(helvetica.GetGlyphContent(glyphs[0], GRPH_Matrix(), 8, GLOB_Object()),
                      "Unexpected Text Render Mode: 8");
    helvetica.DecodeString("A", glyphs);
    std::string a = helvetica.GetGlyphContent(glyphs[0], GRPH_Matrix(12, 0, 0, 12, 0, 0), 0, GLOB_Object())
                        .stream.ReadDecoded();
    EXPECT_NE(a.find(" m"), std::string::npos);
    // A visible glyph ends with the same four characters as the space in mode 0; only the outline
    // before them differs.
    EXPECT_EQ(a.substr(a.size() - 4), "h\nf\n");
}

// A text font that is neither embedded nor in the font folders is shown in
// the standard font of its kind: its glyphs have outlines, its advances
// stay those of its /Widths. A symbolic font has no such stand-in.
TEST_F(CPDF_FontKinds, UnfoundTextFontsGetAStandardStandIn) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.t1").empty()) GTEST_SKIP();
    WIN32_SetRegistryFile("");  // the default configuration
    auto font = [](const char* name, int flags) {
        return CPDF_Font(Parse(std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + name +
                               " /FirstChar 65 /LastChar 66 /Widths [480 520] /Encoding /WinAnsiEncoding "
                               "/FontDescriptor << /Type /FontDescriptor /FontName /" +
                               name + " /Flags " + std::to_string(flags) +
                               " /FontBBox [-200 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                               "/CapHeight 700 /StemV 80 >> >>"));
    };
    for (const char* name : {"Arial", "CourierNewPSMT", "TimesNewRomanPS-BoldMT"}) {
        CPDF_Font f = font(name, 32);
        EXPECT_TRUE(f.HasGlyphOutlines()) << name;
        CPDF_GlyphList glyphs;
        f.DecodeString("AB", glyphs);
        ASSERT_EQ(glyphs.Size(), 2u) << name;
        GRPH_Path path;
        f.AppendGlyphPath(glyphs[0], GRPH_Matrix(10, 0, 0, 10, 0, 0), path);
        EXPECT_GT(path.GetPointCount(), 3) << name;
        EXPECT_NEAR(f.GetGlyphDisplacement(glyphs[1], 0, 0).x, 0.52, 1e-12) << name;
    }
    // The letters of a standard text font would show the wrong signs for a symbolic font, so this
    // one stays without outlines.
    CPDF_Font symbolic = font("Wingdings", 4);
    EXPECT_FALSE(symbolic.HasGlyphOutlines());
}

}  // namespace CPDF_FontKindsTest_cases
