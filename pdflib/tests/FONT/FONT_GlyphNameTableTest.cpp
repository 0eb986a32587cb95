/*
 * Tests the table that turns glyph names into 16-bit IDs and back, along with the constant
 * encoding, Mac and Unicode tables. IDs fall into three ranges: 0 to 390 for the standard names,
 * 391 to 64999 for names a font adds, and 65000 to 65420 for the extra names. For something
 * unknown Find gives 0xFFFF and GetName gives null, while the Mac and Unicode lookups give 0.
 * Added names belong to one table object, so each test that needs one makes its own. The last two
 * tests compare with installed fonts and skip without them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "FONT/FONT_GlyphNameTable.h"
#include "FONT/iFONT_GlyphNameData.h"
#include "FONT_TestUtil.h"

TEST(FONT_GlyphNameTable, FindsBuiltinNames) {
    FONT_GlyphNameTable t;
    struct Case {
        const char* name;
        std::uint16_t id;
    } cases[] = {{".notdef", 0}, {"space", 1}, {"quoteright", 8}, {"A", 34}, {"zcaron", 228},
                 {"Semibold", 390}, {"AEacute", 65000}, {"Alpha", 65002}, {"Euro", 65026}, {"zeta", 65420},
                 {"nowhere", 0xFFFF}, {"", 0xFFFF}};
    for (const Case& c : cases) EXPECT_EQ(t.Find(c.name), c.id) << c.name;
    EXPECT_STREQ(t.GetName(1), "space");
    EXPECT_STREQ(t.GetName(65002), "Alpha");
    // One past zeta, the last extra name. 391 below is null for another reason: it waits for the
    // first added name.
    EXPECT_EQ(t.GetName(65421), nullptr);
    EXPECT_EQ(t.GetName(391), nullptr);
}

TEST(FONT_GlyphNameTable, AddedNamesTakeTheNextIds) {
    FONT_GlyphNameTable t;
    EXPECT_EQ(t.Add("foo"), 391);
    EXPECT_EQ(t.Add("bar"), 392);
    EXPECT_STREQ(t.GetName(391), "foo");
    EXPECT_STREQ(t.GetName(392), "bar");
    EXPECT_EQ(t.GetName(393), nullptr);
    // A name added twice keeps the later id; the earlier names nothing.
    EXPECT_EQ(t.Add("foo"), 393);
    EXPECT_EQ(t.Find("foo"), 393);
    // The abandoned ID is not handed out again; the next Add gives 394, not 391.
    EXPECT_EQ(t.GetName(391), nullptr);
    // Standard names are found first even when a font adds them.
    EXPECT_EQ(t.Add("A"), 394);
    EXPECT_EQ(t.Find("A"), 34);
    // The added entry can still be read by its ID, though Find leads to 34, so GetName and Find
    // are not inverses here.
    EXPECT_STREQ(t.GetName(394), "A");
}

TEST(FONT_GlyphNameTable, StopsAddingBeforeTheExtraNames) {
    FONT_GlyphNameTable t;
    // Fills the whole range for added names, 65000 - 391 = 64609 of them, and stops at the first
    // wrong ID.
    for (int i = 391; i < 65000; ++i) ASSERT_EQ(t.Add("g" + std::to_string(i)), i);
    EXPECT_EQ(t.Add("one-too-many"), 0xFFFF);
    EXPECT_STREQ(t.GetName(65000), "AEacute");
    EXPECT_EQ(t.Find("one-too-many"), 0xFFFF);
}

// The strict order tested first covers uniqueness too, because equal neighbours would compare as
// 0.
TEST(FONT_GlyphNameTable, ConstantTables) {
    // Names are unique and the extra names sorted byte-wise.
    for (int i = 1; i < kFONT_ExtraNameCount; ++i)
        EXPECT_LT(std::strcmp(kFONT_ExtraNames[i - 1], kFONT_ExtraNames[i]), 0) << kFONT_ExtraNames[i];
    // Codes in use per encoding.
    const int used[4] = {149, 208, 228, 165};
    for (int e = 1; e <= 4; ++e) {
        const std::uint16_t* ids = FONT_GetStandardEncoding(e);
        ASSERT_NE(ids, nullptr);
        int n = 0;
        // ID 0 is .notdef, so a code that maps to it counts as unused.
        for (int c = 0; c < 256; ++c) n += ids[c] != 0;
        EXPECT_EQ(n, used[e - 1]) << e;
    }
    // Encoding 0 has no constant table; to a face that number means the program's own encoding.
    EXPECT_EQ(FONT_GetStandardEncoding(0), nullptr);
    EXPECT_EQ(FONT_GetStandardEncoding(1)[0x27], 8);        // quoteright
    EXPECT_EQ(FONT_GetStandardEncoding(3)[0x80], 65026);    // Euro
    EXPECT_EQ(FONT_GetStandardEncoding(3)[0x27], 104);      // quotesingle
    EXPECT_EQ(FONT_GetStandardEncoding(2)[0xDB], 103);      // currency
    EXPECT_EQ(FONT_GetStandardEncoding(2)[0xCA], 1);        // space
    EXPECT_EQ(FONT_GetStandardEncoding(3)[0xAD], 14);       // hyphen
    EXPECT_EQ(FONT_GetMacGlyphNameID(235), 197);            // Yacute
    EXPECT_EQ(FONT_GetMacGlyphNameID(236), 226);            // yacute
    // The Mac list ends at 257, and an index past it gives 0.
    EXPECT_EQ(FONT_GetMacGlyphNameID(258), 0);
    FONT_GlyphNameTable t;
    EXPECT_EQ(FONT_GetMacGlyphNameID(1), t.Find("null"));
    EXPECT_EQ(FONT_GetMacGlyphNameID(257), t.Find("dmacron"));
    EXPECT_EQ(kFONT_UnicodeNameCount, 654);
    EXPECT_EQ(FONT_UnicodeToNameID(0x41), 34);
    EXPECT_EQ(FONT_NameIDToUnicode(34), 0x41u);
    EXPECT_EQ(FONT_NameIDToUnicode(t.Find("fi")), 0xFB01u);
    EXPECT_EQ(FONT_NameIDToUnicode(t.Find("fraction")), 0x2044u);
    // The mapping is not one to one: 0x2215 leads to fraction, but the ID of fraction leads back
    // to 0x2044.
    EXPECT_EQ(FONT_UnicodeToNameID(0x2215), t.Find("fraction"));
    EXPECT_EQ(FONT_NameIDToUnicode(t.Find("afii10023")), 0x401u);
    EXPECT_EQ(FONT_UnicodeToNameID(0xFFFF), 0);
}

// The standard encoding agrees with the encoding the URW fonts' metric files
// give their text fonts.
TEST(FONT_GlyphNameTable, StandardEncodingMatchesTheUrwMetrics) {
    std::ifstream afm(kURW + "NimbusSans-Regular.afm");
    if (!afm) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    FONT_GlyphNameTable t;
    const std::uint16_t* standard = FONT_GetStandardEncoding(1);
    std::string line;
    int checked = 0;
    while (std::getline(afm, line)) {
        int code = -1;
        char name[64] = {0};
        // Two conversions are expected because %*d reads the width without counting it, and %63s
        // leaves room for the terminator. A line such as "C 32 ; WX 250 ; N space ;" gives 32 and
        // space; glyphs without a code have -1 and are passed over.
        if (std::sscanf(line.c_str(), "C %d ; WX %*d ; N %63s", &code, name) == 2 && code >= 0 && code < 256) {
            EXPECT_EQ(standard[code], t.Find(name)) << code << " " << name;
            ++checked;
        }
    }
    // Equals the number of codes in use in encoding 1, so the table has no code that the metrics
    // file lacks.
    EXPECT_EQ(checked, 149);
}

// Glyph names of a real TrueType font lead through our Unicode values to the
// glyphs its character map gives them.
TEST(FONT_GlyphNameTable, UnicodeValuesMatchARealFont) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, kDejaVu.c_str(), 0, &face) != 0) {
        // GTEST_SKIP returns from the test, so the library has to be released before it.
        FT_Done_FreeType(lib);
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    FONT_GlyphNameTable t;
    int checked = 0;
    // Starts after glyph 0, which is .notdef.
    for (FT_Long g = 1; g < face->num_glyphs; ++g) {
        char name[64];
        // FreeType returns nonzero on failure, so glyphs without a readable name are passed over.
        if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof(name))) continue;
        std::uint16_t id = t.Find(name);
        if (id == 0xFFFF) continue;
        std::uint32_t u = FONT_NameIDToUnicode(id);
        if (u == 0) continue;
        FT_UInt mapped = FT_Get_Char_Index(face, u);
        if (mapped == 0) continue;
        // The font may draw one character with a copy of another glyph.
        char mappedName[64];
        FT_Get_Glyph_Name(face, mapped, mappedName, sizeof(mappedName));
        EXPECT_EQ(std::string(mappedName), std::string(name)) << "U+" << std::hex << u;
        ++checked;
    }
    // The loop skips a glyph for several reasons; this bound makes sure that enough names were
    // really compared.
    EXPECT_GT(checked, 400);
    // The face goes first, since FT_Done_FreeType would destroy it along with the library.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
