/*
 * Exercises the kit's calls on short literal byte strings and on two installed system fonts,
 * skipping a test when its font file cannot be read. The Font helper takes bytes through the whole
 * chain of handler, stream, type detection and font class, and releases it at the end of the
 * scope. Failures are checked as well as results, such as rendering too early, a null matrix,
 * refused data and a missing table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "FKIT/FKIT_Kit.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font class over the bytes, with its handler and stream.
struct Font {
    tsiMemObject* mem = nullptr;
    InputStream* in = nullptr;
    sfntClass* font = nullptr;
    int type = -1;
    int err = 0;
    // The extra byte keeps the request above zero for empty input. The block passes to the stream,
    // so it is not freed here directly.
    explicit Font(const std::string& bytes) {
        mem = tsi_NewMemhandler(&err);
        auto* data = static_cast<unsigned char*>(tsi_AllocMem(mem, bytes.size() + 1));
        std::memcpy(data, bytes.data(), bytes.size());
        in = New_InputStream(mem, data, static_cast<std::uint32_t>(bytes.size()), &err);
        type = FF_FontTypeFromStream(in);
        font = New_sfntClass(mem, type, 0, in, nullptr, nullptr, &err);
    }
    // Releases in reverse order of creation, the handler last because the others were made with
    // it. A Font must not be copied, since both copies would release the same pointers.
    ~Font() {
        int e = 0;
        Delete_sfntClass(font, &e);
        Delete_InputStream(in, &e);
        tsi_DeleteMemhandler(mem);
    }
};

}  // namespace

TEST(FKIT_Kit, FontTypesFromData) {
    // The two strings with zero bytes carry an explicit length, as a plain literal would end at
    // the first zero. In the long junk string %! starts at byte 16, too late to count as Type 1.
    struct Case {
        std::string bytes;
        int type;
    } cases[] = {{"true....", 2}, {"ttcf", 2}, {"OTTO", 2}, {std::string("\x00\x01\x00\x00", 4), 2},
                 {std::string("\x01\x00\x04\x02", 4), 22}, {"%!PS-AdobeFont", 1}, {"   %!xx", 1},
                 {"0123456789abcdef%!", -1}, {"", -1}};
    for (const Case& c : cases) {
        int err = 0;
        tsiMemObject* mem = tsi_NewMemhandler(&err);
        auto* data = static_cast<unsigned char*>(tsi_AllocMem(mem, c.bytes.size() + 1));
        std::memcpy(data, c.bytes.data(), c.bytes.size());
        InputStream* in = New_InputStream(mem, data, static_cast<std::uint32_t>(c.bytes.size()), &err);
        EXPECT_EQ(FF_FontTypeFromStream(in), c.type) << c.bytes;
        Delete_InputStream(in, &err);
        EXPECT_EQ(tsi_CountBlocks(mem), 0u);
        tsi_DeleteMemhandler(mem);
    }
}

TEST(FKIT_Kit, RendersAType1GlyphInKitUnits) {
    std::string bytes = ReadFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
    if (bytes.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    Font f(bytes);
    ASSERT_EQ(f.type, 1);
    ASSERT_NE(f.font, nullptr) << f.err;
    int err = 0;
    T2K* t = NewT2K(f.mem, f.font, &err);
    ASSERT_EQ(err, 0);
    std::uint16_t glyph = FF_CharToGlyph(f.font, 'H');  // the program's own encoding
    ASSERT_NE(glyph, 0);
    // 172 is 128 + 32 + 8 + 4, so it includes T2K_RETURN_OUTLINES and T2K_CODE_IS_GINDEX: an
    // outline is wanted and the code is a glyph index.
    T2K_RenderGlyph(t, glyph, 0, 0, 0, 172, &err);
    EXPECT_EQ(err, T2K_ERR_NO_TRANSFORM);
    // 12 << 16 is 12.0 in 16.16. At 2400 dpi an em is then 12 * 2400 / 72 = 400 pixels, so the H
    // should advance 288.8.
    T2K_TRANS_MATRIX m{12 << 16, 0, 0, 12 << 16};
    T2K_NewTransformation(t, 1, 2400, 2400, &m, 0, &err);
    ASSERT_EQ(err, 0);
    T2K_RenderGlyph(t, glyph, 0, 0, 0, 172, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(t->glyph.curveType, 3);
    EXPECT_EQ(t->glyph.contourCount, 1);  // H is one closed outline
    EXPECT_TRUE(t->horizontalMetricsAreValid);
    // H is 722 units wide: 0.722 em at 12 points and 2400 dpi, in 16.16 pixels.
    EXPECT_NEAR(t->xAdvanceWidth16Dot16 / 65536.0, 0.722 * 12 * 2400 / 72, 0.01);
    // Without T2K_RETURN_OUTLINES: the same advance, no outline.
    const std::int32_t advance = t->xAdvanceWidth16Dot16;
    T2K_RenderGlyph(t, glyph, 0, 0, 0, 172 & ~T2K_RETURN_OUTLINES, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(t->xAdvanceWidth16Dot16, advance);
    EXPECT_TRUE(t->horizontalMetricsAreValid);
    EXPECT_EQ(t->glyph.contourCount, 0);
    EXPECT_TRUE(t->glyph.x.empty());
    T2K_PurgeMemory(t, 1, &err);
    EXPECT_FALSE(t->holdsGlyph);
    std::string name;
    EXPECT_TRUE(T1_GetGlyphName(f.font, glyph, name));
    EXPECT_EQ(name, "H");
    T2K_NewTransformation(t, 1, 2400, 2400, nullptr, 0, &err);
    EXPECT_EQ(err, T2K_ERR_BAD_ARGUMENT);
    // The scaler points to the font and handler of f, so it has to go before f leaves the scope.
    DeleteT2K(t, &err);
}

TEST(FKIT_Kit, RefusesType42AndJunk) {
    std::string t42 = "%!PS-TrueTypeFont-65536-65536-1\n11 dict begin /sfnts [<0001000000>] def end\n";
    Font f(t42);
    // The leading %! is enough for type detection; it is the parse that refuses the wrapper.
    EXPECT_EQ(f.type, 1);
    EXPECT_EQ(f.font, nullptr);
    EXPECT_NE(f.err, 0);
    Font junk("no font here at all");
    EXPECT_EQ(junk.font, nullptr);
    EXPECT_EQ(junk.err, T2K_ERR_UNKNOWN_FORMAT);
}

TEST(FKIT_Kit, ReadsTrueTypeTablesAndCharacterMaps) {
    std::string bytes = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (bytes.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Font f(bytes);
    ASSERT_NE(f.font, nullptr);
    EXPECT_TRUE(FF_IsQuadratic(f.font));
    Set_PlatformID(f.font, 3);
    Set_PlatformSpecificID(f.font, 1);
    std::uint16_t p = 0, e = 0;
    ASSERT_TRUE(FF_GetCmapPlatform(f.font, p, e));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(e, 1);
    EXPECT_NE(FF_CharToGlyph(f.font, 0x416), 0);  // Cyrillic Zhe
    std::vector<std::uint8_t> post;
    ASSERT_TRUE(TT_GetTable(f.font, FKIT_Tag('p', 'o', 's', 't'), post));
    // Table bytes are big-endian, so 2.0 in 16.16 is 00 02 00 00 and byte 1 holds the 2.
    EXPECT_EQ(post[1], 2);  // version 2.0
    EXPECT_FALSE(TT_GetTable(f.font, FKIT_Tag('n', 'o', 'n', 'e'), post));
}
