#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Pattern.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_TrapUtils.h"
#include "TPDF_TestUtil.h"

namespace {

CPDF_Color Color(std::vector<double> v) { return CPDF_Color(v); }

bool SameColor(const CPDF_Color& c, std::vector<double> v) { return c.IsEqual(CPDF_Color(v), 1e-9); }

TPDF_TrapInk Ink(unsigned flags, int role) {
    TPDF_TrapInk i;
    i.flags = flags;
    i.role = role;
    return i;
}

GLOB_StreamData Bytes(const std::string& s) { return GLOB_StreamData(s); }

}  // namespace

TEST(TPDF_TrapUtils, OverprintOnGrayAndOtherSpaces) {
    CPDF_GraphicsState gs;
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
    gs.SetFillColor(Color({0.25}));
    gs.SetStrokeColorSpace(CPDF_ColorSpace::DeviceRGB());
    gs.SetStrokeColor(Color({1, 0, 0}));
    CPDF_GraphicsState before = gs;
    TPDF_ApplyFillOverprint(gs);
    EXPECT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_TRUE(SameColor(gs.GetFillColor(), {0, 0, 0, 0.75}));
    EXPECT_TRUE(gs.GetFillOverprint());
    EXPECT_FALSE(gs.GetStrokeOverprint());
    EXPECT_EQ(gs.GetOverprintMode(), 1);
    // The state shared before the change keeps its values.
    EXPECT_EQ(before.GetFillColorSpace().GetType(), CPDF_CST_DeviceGray);
    EXPECT_FALSE(before.GetFillOverprint());

    TPDF_ApplyStrokeOverprint(gs);
    EXPECT_EQ(gs.GetStrokeColorSpace().GetType(), CPDF_CST_DeviceRGB);
    EXPECT_TRUE(SameColor(gs.GetStrokeColor(), {1, 0, 0}));
    EXPECT_TRUE(gs.GetStrokeOverprint());

    TPDF_ClearFillOverprint(gs);
    EXPECT_FALSE(gs.GetFillOverprint());
    EXPECT_TRUE(gs.GetStrokeOverprint());
    EXPECT_EQ(gs.GetOverprintMode(), 1);
    TPDF_ClearStrokeOverprint(gs);
    EXPECT_FALSE(gs.GetStrokeOverprint());

    CPDF_GraphicsState stroke;
    stroke.SetStrokeColorSpace(CPDF_ColorSpace::DeviceGray());
    stroke.SetStrokeColor(Color({1}));
    TPDF_ApplyStrokeOverprint(stroke);
    EXPECT_TRUE(SameColor(stroke.GetStrokeColor(), {0, 0, 0, 0}));
    EXPECT_EQ(stroke.GetStrokeColorSpace().GetType(), CPDF_CST_DeviceCMYK);
}

// A shading pattern's own graphics state would override the painting state:
// it is applied to the state and dropped from a copy of the pattern.
TEST(TPDF_TrapUtils, ShadingPatternGraphicsStateIsDetached) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Object pattern = doc.ParseObject(
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> /ExtGState << /op true /OP true /LW 3 >> >>",
        1);
    for (bool fill : {true, false}) {
        CPDF_GraphicsState gs;
        if (fill) {
            gs.SetFillColorSpace(CPDF_ColorSpace::Pattern());
            gs.SetFillPattern(CPDF_Pattern(pattern));
            TPDF_ClearFillOverprint(gs);
        } else {
            gs.SetStrokeColorSpace(CPDF_ColorSpace::Pattern());
            gs.SetStrokePattern(CPDF_Pattern(pattern));
            TPDF_ClearStrokeOverprint(gs);
        }
        const CPDF_Pattern& now = fill ? gs.GetFillPattern() : gs.GetStrokePattern();
        EXPECT_FALSE(now.GetObject().Known("ExtGState"));
        EXPECT_NE(now.GetObject().GetImpl(), doc.GetImpl());
        EXPECT_TRUE(now.GetObject().Known("Shading"));
        EXPECT_EQ(gs.GetLineWidth(), 3);
        EXPECT_EQ(fill ? gs.GetFillOverprint() : gs.GetStrokeOverprint(), false);
        EXPECT_EQ(fill ? gs.GetStrokeOverprint() : gs.GetFillOverprint(), true);
        // The document's pattern is left as it was.
        EXPECT_TRUE(pattern.Known("ExtGState"));
    }
    // A pattern without its own state stays the same pattern.
    GLOB_Object plain = doc.ParseObject("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
                                        "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>",
                                        1);
    CPDF_GraphicsState gs;
    gs.SetFillColorSpace(CPDF_ColorSpace::Pattern());
    gs.SetFillPattern(CPDF_Pattern(plain));
    TPDF_ApplyFillOverprint(gs);
    EXPECT_TRUE(gs.GetFillPattern().GetObject() == plain);
    EXPECT_TRUE(gs.GetFillOverprint());
}

TEST(TPDF_TrapUtils, InkListTests) {
    struct Case {
        std::vector<TPDF_TrapInk> inks;
        bool anyIOrG, allUsedC, anyUsedC;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{Ink(0, 2), Ink(0, 0)}, false, false, false},
        {{Ink(1, 2), Ink(0, 0)}, false, true, true},
        {{Ink(1, 2), Ink(1, 0)}, false, false, true},
        {{Ink(0, 1)}, true, false, false},
        {{Ink(1, 3), Ink(1, 2)}, true, false, true},
        {{Ink(2, 2)}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPDF_AnyInkRoleIOrG(c.inks), c.anyIOrG);
        EXPECT_EQ(TPDF_AllUsedInksRoleC(c.inks), c.allUsedC);
        EXPECT_EQ(TPDF_AnyUsedInkRoleC(c.inks), c.anyUsedC);
    }
}

TEST(TPDF_TrapUtils, OutlineOfImageMasks) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* params;
        std::string in, out;
    };
    const Case cases[] = {
        // 3 x 3 fully painted (0): the centre becomes unpainted, the padding
        // of the middle row too.
        {"<< /Width 3 /Height 3 /ImageMask true >>", std::string("\x00\x00\x00", 3), std::string("\x00\x5F\x00", 3)},
        // Painted 1 with Decode [1 0].
        {"<< /Width 3 /Height 3 /ImageMask true /Decode [1 0] >>", "\xE0\xE0\xE0", "\xE0\xA0\xE0"},
        // Two rows are returned unchanged.
        {"<< /Width 3 /Height 2 /ImageMask true >>", std::string("\x00\x12", 2), std::string("\x00\x12", 2)},
        {"<< /Width 3 /Height 1 /ImageMask true >>", std::string("\x34", 1), std::string("\x34", 1)},
        // 4 x 4 with a hole: only pixels whose four neighbours are painted go.
        {"<< /Width 4 /Height 4 /ImageMask true >>", std::string("\x00\x00\x00\x00", 4),
         std::string("\x00\x6F\x6F\x00", 4)},
        {"<< /Width 4 /Height 4 /ImageMask true >>", std::string("\x00\x20\x00\x00", 4),
         std::string("\x00\x2F\x4F\x00", 4)},
        // Extra data after the mask is not used.
        {"<< /Width 3 /Height 2 /ImageMask true >>", std::string("\x00\x12\x77", 3), std::string("\x00\x12", 2)},
    };
    for (const Case& c : cases) {
        const CPDF_ImageParams params(doc.ParseObject(c.params));
        const GLOB_StreamData out = TPDF_OutlineImageMask(params, Bytes(c.in));
        EXPECT_EQ(out.ReadDecoded(), c.out) << c.params;
        EXPECT_TRUE(out.GetFilter().IsNullHandle() || out.GetFilter().GetType() == GLOB_TypeNull);
    }
}

// The mask's geometry is checked against its data before any row is read:
// a short or empty mask is a coded error, never a read past the data.
TEST(TPDF_TrapUtils, MaskGeometryIsCheckedAgainstTheData) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* params;
        std::string data;
        const char* message;
    };
    const Case cases[] = {
        {"<< /Width 16 /Height 3 /ImageMask true >>", std::string("\x00\x00\x00\x00\x00", 5),
         "Image mask data holds 5 bytes, its geometry 16 x 3 needs 6"},
        {"<< /Width 100000 /Height 100000 /ImageMask true >>", "",
         "Image mask data holds 0 bytes, its geometry 100000 x 100000 needs 1250000000"},
        {"<< /Width 0 /Height 3 /ImageMask true >>", "abc", "Image mask geometry 0 x 3 does not describe a mask"},
        {"<< /Width 3 /Height -2 /ImageMask true >>", "abc", "Image mask geometry 3 x -2 does not describe a mask"},
    };
    for (const Case& c : cases) {
        const CPDF_ImageParams params(doc.ParseObject(c.params));
        const auto thrown = TPDF_Thrown([&] { TPDF_OutlineImageMask(params, Bytes(c.data)); });
        EXPECT_EQ(thrown.first, 1200030) << c.params;
        EXPECT_EQ(thrown.second, c.message);
    }
}

TEST(TPDF_TrapUtils, UnionOfImageMasks) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const CPDF_ImageParams paintedOne(doc.ParseObject("<< /Width 8 /Height 1 /ImageMask true /Decode [1 0] >>"));
    const CPDF_ImageParams paintedZero(doc.ParseObject("<< /Width 8 /Height 1 /ImageMask true >>"));
    GLOB_StreamData u = TPDF_UnionImageMasks(paintedOne, Bytes("\x0F"), Bytes("\xF0"));
    EXPECT_EQ(u.ReadDecoded(), "\xFF");
    ASSERT_EQ(u.GetFilter().GetType(), GLOB_TypeName);
    EXPECT_EQ(u.GetFilter().GetName(), "FlateDecode");
    EXPECT_EQ(TPDF_UnionImageMasks(paintedZero, Bytes("\x0F"), Bytes("\xF0")).ReadDecoded(), std::string(1, '\0'));
    // Large masks go window by window; the union ends with the shorter mask.
    std::string a(10000, '\x01'), b(7000, '\x10');
    EXPECT_EQ(TPDF_UnionImageMasks(paintedOne, Bytes(a), Bytes(b)).ReadDecoded(), std::string(7000, '\x11'));
    EXPECT_EQ(TPDF_UnionImageMasks(paintedOne, Bytes(""), Bytes(b)).ReadDecoded(), "");
}

// Fonts of the font folders are embedded; one that cannot be embedded is
// reported and the others are still embedded.
TEST(TPDF_TrapUtils, EmbedPageFonts) {
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Object page = doc.ParseObject(
        "<< /Type /Page /MediaBox [0 0 200 200] /Resources << /Font << "
        "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
        "/F2 << /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 32 /Widths [600] "
        "/FontDescriptor << /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [0 0 1000 1000] "
        "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >> >> >> >> >>",
        1);
    TPDF_TraceCapture trace;
    CPDF_FontCache cache;
    TPDF_EmbedPageFonts(CPDF_Page(page), nullptr, &cache);
    const GLOB_Object fonts = page.Get("Resources").Get("Font");
    const GLOB_Object helvetica = fonts.Get("F1");
    if (!helvetica.Known("FontDescriptor")) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    EXPECT_TRUE(helvetica.Get("FontDescriptor").Known("FontFile"));
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_WARNING, "Failed to embed font DejaVuSans"));
    EXPECT_FALSE(TPDF_TraceCapture::Has(GLIB_TRACE_WARNING, "Failed to embed font Helvetica"));
}

// The first painted element decides whether a page counts as marked; mark
// points, state operators and text objects without text pass over.
TEST(TPDF_TrapUtils, IsPageMarked) {
    struct Case {
        const char* content;
        bool marked;
    };
    const Case cases[] = {
        {"", false},
        {"0 0 1 1 re f", false},
        {"/VORN_o3 BMC 0 0 1 1 re f EMC", true},
        {"/VORN_obl12 BMC 0 0 1 1 re f EMC", true},
        {"/VORN_t3_9 << /P (!!0 0.25 0.25 5 ,*** ~.1) >> BDC 0 0 1 1 re f EMC", true},
        // An object mark naming no identifier is no mark.
        {"/VORN_o BMC 0 0 1 1 re f EMC", false},
        {"/VORN_ox BMC 0 0 1 1 re f EMC", false},
        // Nested: the marks in force at the element count, outermost first.
        {"/Span BMC /VORN_o4 BMC 0 0 1 1 re f EMC EMC", true},
        // Closed before the element: no longer in force.
        {"/VORN_o3 BMC EMC 0 0 1 1 re f", false},
        // The first element has no mark; later marks do not matter.
        {"0 0 1 1 re f /VORN_o3 BMC 0 0 1 1 re f EMC", false},
        // Mark points and state operators are passed over.
        {"/VORN_o1 MP q 1 0 0 RG Q /VORN_o5 BMC 0 0 1 1 re S EMC", true},
        // A path that only clips is an element.
        {"0 0 1 1 re W n /VORN_o5 BMC 0 0 1 1 re f EMC", false},
        // A text object without text strings is passed over; the first text
        // string decides, with marks inside or around the text object.
        {"BT 1 0 0 1 0 0 Tm ET /VORN_o6 BMC 0 0 1 1 re f EMC", true},
        {"BT /F1 12 Tf /VORN_o7 BMC (a) Tj EMC ET", true},
        {"/VORN_o7 BMC BT /F1 12 Tf [(a)] TJ ET EMC", true},
        {"BT /F1 12 Tf (a) Tj /VORN_o7 BMC (b) Tj EMC ET", false},
        // Shadings, XObjects and inline images are elements.
        {"/Sh0 sh /VORN_o1 BMC 0 0 1 1 re f EMC", false},
        {"/VORN_o8 BMC /Sh0 sh EMC", true},
        {"/VORN_o9 BMC /Im0 Do EMC", true},
        {"/VORN_o10 BMC BI /W 1 /H 1 /IM true ID \x7f EI EMC", true},
        {"BI /W 1 /H 1 /IM true ID \x7f EI /VORN_o10 BMC 0 0 1 1 re f EMC", false},
    };
    for (const Case& c : cases) {
        GLOB_Doc doc = TPDF_NewMemoryDoc();
        GLOB_Object page = doc.ParseObject(
            "<< /Type /Page /MediaBox [0 0 200 200] /Resources << "
            "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
            "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
            "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >> >> >>",
            1);
        GLOB_Object image = doc.NewStream(GLOB_StreamData(std::string("\x7f")),
                                          doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                          "/ImageMask true >>"));
        page.Get("Resources").PutKey("XObject", doc.NewDict(1));
        page.Get("Resources").Get("XObject").PutKey("Im0", image);
        page.PutKey("Contents", doc.NewStream(GLOB_StreamData(std::string(c.content)), doc.NewDict(0)));
        EXPECT_EQ(TPDF_IsPageMarked(CPDF_Page(page)), c.marked) << c.content;
    }
}

// Pages written by other programs: without marks of ours, and with marks
// put there through pdfmark (a trap mark's properties then stand in the
// page's resources).
TEST(TPDF_TrapUtils, IsPageMarkedOnFilesOfOtherPrograms) {
    for (const char* file : {"spot_colors.pdf", "teng_paths.pdf", "../../../pdflib/tests/data/realfiles/booklet.pdf"}) {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData(file));
        EXPECT_FALSE(TPDF_IsPageMarked(doc.GetPage(0))) << file;
        doc.Close();
    }
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("marked_pages.pdf"));
    ASSERT_EQ(doc.GetPageCount(), 3u);
    EXPECT_TRUE(TPDF_IsPageMarked(doc.GetPage(0)));
    EXPECT_FALSE(TPDF_IsPageMarked(doc.GetPage(1)));
    EXPECT_TRUE(TPDF_IsPageMarked(doc.GetPage(2)));
    doc.Close();
}
