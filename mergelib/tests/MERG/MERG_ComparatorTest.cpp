// The element comparator: the first difference of two elements, with the
// position and colour tolerances; text compared by glyph outlines when the
// fonts give them, else by operands, font name, font matrix and place.
#include <gtest/gtest.h>

#include "../../../pdflib/tests/CPDE/CPDE_ParseTestSupport.h"
#include "../MNTF/MNTF_TestUtil.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "MERG/MERG_ElementComparator.h"

namespace {

const std::vector<std::string> kInks = {"Cyan", "Magenta", "Yellow", "Black"};

class MERG_ComparatorTest : public CPDE_ParseTest {
protected:
    // The first element that paints (a clip-only path is skipped).
    CPDE_Element First(const std::string& content) {
        for (const CPDE_Element& e : Parse(content))
            if (e.Type() != CPDE_PathType || e.IsFilled() || e.IsStroked()) return e;
        ADD_FAILURE() << content;
        return CPDE_Element();
    }
    int Diff(const std::string& a, const std::string& b, MERG_ComparatorSettings s = MERG_ComparatorSettings()) {
        try {
            return MERG_ElementComparator(kInks, s).Compare(First(a), First(b));
        } catch (const GLIB_Exception& e) {
            ADD_FAILURE() << a << " | " << b << ": " << e.GetDeveloperMessageNarrow();
            return -1;
        }
    }
};

TEST_F(MERG_ComparatorTest, DifferenceKindsOfPathsAndColours) {
    struct Case {
        const char* a;
        const char* b;
        int kind;
    } cases[] = {
        {"0 0 10 10 re f", "0 0 10 10 re f", 0},
        {"0 0 10 10 re f", "0.05 0.05 10 10 re f", 0},               // within 0.06
        {"0 0 10 10 re f", "0.0599 0 10 10 re f", 0},
        {"0 0 10 10 re f", "0.07 0 10 10 re f", 21},                 // path point
        {"0 0 10 10 re f", "0 0 10 10 re B", 16},                    // paint operator first
        {"0 0 m 10 0 l f", "0 0 m 10 0 l 10 10 l f", 18},            // one path ends first
        {"0 0 m 10 0 l f", "0 0 m 10 0 10 0 10 0 c f", 20},          // line against curve
        {"0 0 0 0.5 k 0 0 10 10 re f", "0 0 0 0.51 k 0 0 10 10 re f", 0},
        {"0 0 0 0.5 k 0 0 10 10 re f", "0 0 0 0.52 k 0 0 10 10 re f", 14},
        {"0 0 0 0.5 k 0 0 10 10 re f", "0 0 0.5 0 k 0 0 10 10 re f", 14},  // CMYK sets every ink
        {"0.5 g 0 0 10 10 re f", "0 0 0 0.5 k 0 0 10 10 re f", 0},   // the same ink in two spaces
        {"q 0 0 100 100 re W n 1 1 5 5 re f Q", "1 1 5 5 re f", 0},   // a clip that cuts nothing
        {"q 0 0 3 3 re W n 1 1 5 5 re f Q", "1 1 5 5 re f", 2},
        {"0.1 w 0 J 0 0 m 10 0 l S", "0.1 w 1 J 0 0 m 10 0 l S", 0}, // half width 0.05
        {"0.2 w 0 J 0 0 m 10 0 l S", "0.2 w 1 J 0 0 m 10 0 l S", 27},
        {"1 w 0 0 m 10 0 l S", "1.1 w 0 0 m 10 0 l S", 26},
        {"[2] 0 d 0 0 m 10 0 l S", "0 0 m 10 0 l S", 24},
        {"1 w 1 j 0 0 m 10 0 l 10 10 l S", "1 w 2 j 0 0 m 10 0 l 10 10 l S", 28},
        // RGB paints no colorant of the list: told apart by its values.
        {"1 0 0 rg 0 0 10 10 re f", "1 0 0 rg 0 0 10 10 re f", 0},
        {"1 0 0 rg 0 0 10 10 re f", "1 0.00001 0 rg 0 0 10 10 re f", 0},
        {"1 0 0 rg 0 0 10 10 re f", "0 1 0 rg 0 0 10 10 re f", 5},  // fill colour
        {"0 0 1 RG 0 0 m 10 0 l S", "0 0 1 RG 0 0 m 10 0 l S", 0},
        {"0 0 1 RG 0 0 m 10 0 l S", "0 1 1 RG 0 0 m 10 0 l S", 8},  // stroke colour
    };
    for (const Case& c : cases) EXPECT_EQ(Diff(c.a, c.b), c.kind) << c.a << " | " << c.b;
}

TEST_F(MERG_ComparatorTest, OverprintCountsOnlyWhenNotIgnored) {
    Put("ExtGState", "OP", m_doc.ParseObject("<< /OP true /op true /OPM 1 >>"));
    const char* a = "0 0 0 1 k 0 0 10 10 re f";
    const char* b = "/OP gs 0 0 0 1 k 0 0 10 10 re f";
    EXPECT_EQ(Diff(a, b), 0);
    MERG_ComparatorSettings strict;
    strict.SetIgnoreOverprint(false);
    // Overprint of a CMYK fill leaves the zero inks unset.
    EXPECT_EQ(Diff(a, b, strict), 13);
}

TEST_F(MERG_ComparatorTest, TextWithoutOutlinesComparesOperandsAndFontName) {
    // A Type 3 font: its glyphs are procedures, not outlines.
    GLOB_Object glyph = Stream("<< >>", "1000 0 0 0 750 750 d1 0 0 750 750 re f");
    GLOB_Object font = m_doc.ParseObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] "
                                         "/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 97 /LastChar 100 "
                                         "/Widths [1000 1000 1000 1000] /Encoding << /Differences [97 /g /g /g /g] >> >>");
    GLOB_Object procs = m_doc.NewDict(1);
    procs.PutKey("g", glyph);
    font.PutKey("CharProcs", procs);
    Put("Font", "F1", font);
    Put("Font", "F2", font);
    // No font resource: no outlines to compare.
    EXPECT_EQ(Diff("BT /F1 12 Tf 10 10 Td (abc) Tj ET", "BT /F1 12 Tf 10 10 Td (abc) Tj ET"), 0);
    EXPECT_EQ(Diff("BT /F1 12 Tf 10 10 Td (abc) Tj ET", "BT /F1 12 Tf 10 10 Td (abd) Tj ET"), 34);
    EXPECT_EQ(Diff("BT /F1 12 Tf 10 10 Td (abc) Tj ET", "BT /F1 12 Tf 10 10 Td (ab) Tj ET"), 34);
    // The same text elsewhere, larger, spaced otherwise or on another
    // scale differs in its box (3).
    for (const char* other : {"BT /F1 12 Tf 10 50 Td (abc) Tj ET", "BT /F1 12 Tf 14 10 Td (abc) Tj ET",
                              "BT /F1 14 Tf 10 10 Td (abc) Tj ET", "BT /F1 12 Tf 2 Tc 10 10 Td (abc) Tj ET",
                              "BT /F1 12 Tf 80 Tz 10 10 Td (abc) Tj ET", "2 0 0 2 0 0 cm BT /F1 12 Tf 5 5 Td (abc) Tj ET"})
        EXPECT_EQ(Diff("BT /F1 12 Tf 10 10 Td (abc) Tj ET", other), 3) << other;
}

TEST_F(MERG_ComparatorTest, SettingsEqualityAndNames) {
    MERG_ComparatorSettings s;
    EXPECT_DOUBLE_EQ(s.positionTolerance, 0.06);
    EXPECT_DOUBLE_EQ(s.colorTolerance, 0.01171875);
    EXPECT_EQ(s.ignoreOverprint, 1);
    MERG_ComparatorSettings t;
    t.SetPositionTolerance(0.06 + 1.0 / 70000);
    EXPECT_TRUE(s == t);
    t.SetPositionTolerance(0.0601);
    EXPECT_FALSE(s == t);
    EXPECT_STREQ(MERG_ElementComparator::KindName(14), "colorant value");
    EXPECT_STREQ(MERG_ElementComparator::KindName(13), "");
    EXPECT_STREQ(MERG_ElementComparator::KindName(70), "tiling cell stream");
}

// Text strings of two files made by Ghostscript from one source: each file
// embeds its own subset of the font, so only the glyph outlines show that
// the strings are the same.
TEST(MERG_ComparatorGlyphs, StringsOfTwoFilesCompareByTheirOutlines) {
    MNTF_StartHost();
    auto strings = [](const std::string& file) {
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(file));
        CPDE_ElementParser parser(doc.GetPage(0), CPDF_ContentParser::kAll);
        std::vector<CPDE_Element> out;
        while (parser.ParseNext()) {
            CPDE_Element e = parser.Current();
            if (e.Type() != CPDE_TextObjectType) continue;
            for (const CPDE_Element& s : e.AsTextObject()->SubElements())
                if (s.Type() == CPDE_TextStringType) out.push_back(s);
        }
        return out;
    };
    std::vector<CPDE_Element> a = strings("composite_a.pdf"), b = strings("composite_b.pdf");
    ASSERT_GE(a.size(), 2u);
    ASSERT_GE(b.size(), 2u);
    ASSERT_TRUE(a[0].AsTextString()->TextString().HasGlyphOutlines());
    MERG_ElementComparator comparator(kInks, MERG_ComparatorSettings());
    EXPECT_EQ(comparator.Compare(a[0], b[0]), 0);  // "MERGE" and "MERGE"
    EXPECT_EQ(comparator.Compare(a[1], b[1]), 0);  // "Version" and "Version"
    int kind = comparator.Compare(a[0], b[1]);    // "MERGE" and "Version": the outlines differ
    EXPECT_TRUE(kind == 18 || kind == 20 || kind == 21) << kind;
}

}  // namespace

namespace {

// A type 4 mesh of one triangle in DeviceGray: flag, x and y in 16 bits
// over [0 100], one 8-bit grey per vertex.
std::string Triangle(int x0, int y0, int x1, int y1, int x2, int y2, int grey = 128) {
    std::string s;
    auto vertex = [&s, grey](int x, int y) {
        s += '\0';
        const int rx = x * 65535 / 100, ry = y * 65535 / 100;
        s += static_cast<char>(rx >> 8);
        s += static_cast<char>(rx & 0xFF);
        s += static_cast<char>(ry >> 8);
        s += static_cast<char>(ry & 0xFF);
        s += static_cast<char>(grey);
    };
    vertex(x0, y0);
    vertex(x1, y1);
    vertex(x2, y2);
    return s;
}

class MERG_ComparatorShadingTest : public MERG_ComparatorTest {
protected:
    GLOB_Object Mesh(const std::string& data, const std::string& extra = "") {
        return Stream("<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 "
                      "/BitsPerFlag 8 /Decode [0 100 0 100 0 1] " + extra + " >>",
                      data);
    }
    // The difference of two shadings named in the resources, each painted
    // by the content around "/S sh".
    int DiffShadings(const GLOB_Object& a, const GLOB_Object& b, const std::string& placeA = "",
                     const std::string& placeB = "") {
        Put("Shading", "Sa", a);
        Put("Shading", "Sb", b);
        return Diff("q " + placeA + " /Sa sh Q", "q " + placeB + " /Sb sh Q");
    }
};

// Mesh shadings are told apart by their data (vertices and colours), their
// function and where they are painted, not only by how the data is packed.
TEST_F(MERG_ComparatorShadingTest, MeshShadingsCompareDataFunctionAndPlace) {
    const std::string tri = Triangle(10, 10, 90, 10, 50, 80);
    GLOB_Object mesh = Mesh(tri);
    EXPECT_EQ(DiffShadings(mesh, Mesh(tri)), 0);                              // the same mesh, another object
    EXPECT_EQ(DiffShadings(mesh, Mesh(Triangle(10, 10, 90, 10, 50, 50))), 50); // a vertex moved
    EXPECT_EQ(DiffShadings(mesh, Mesh(Triangle(10, 10, 90, 10, 50, 80, 200))), 50);  // recoloured
    EXPECT_EQ(DiffShadings(mesh, Mesh(tri, "/BitsPerFlag 4")), 63);            // packed otherwise
    // Painted 30 pt lower, or turned, by the matrix before sh.
    EXPECT_EQ(DiffShadings(mesh, mesh, "1 0 0 1 0 0 cm", "1 0 0 1 0 -30 cm"), 61);
    EXPECT_EQ(DiffShadings(mesh, mesh, "", "0 1 -1 0 100 0 cm"), 61);
    EXPECT_EQ(DiffShadings(mesh, mesh, "1 0 0 1 0 0 cm", "1 0 0 1 0.05 0 cm"), 0);  // within 0.06
    // A function of the parametric value instead of colours per vertex.
    const std::string f1 = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    const std::string f2 = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    EXPECT_EQ(DiffShadings(Mesh(tri, f1), Mesh(tri, f1)), 0);
    EXPECT_EQ(DiffShadings(Mesh(tri, f1), Mesh(tri, f2)), 57);
    EXPECT_EQ(DiffShadings(Mesh(tri, f1), Mesh(tri)), 57);
}

// A shading pattern is placed by its own matrix, whatever the CTM of the
// fill it paints; a function-based shading goes through its matrix and then
// the CTM.
TEST_F(MERG_ComparatorShadingTest, ShadingsArePlacedByTheirPaintingMatrix) {
    GLOB_Object mesh = Mesh(Triangle(10, 10, 90, 10, 50, 80));
    Put("Pattern", "Pa", m_doc.ParseObject("<< /PatternType 2 >>"));
    Put("Pattern", "Pb", m_doc.ParseObject("<< /PatternType 2 /Matrix [1 0 0 1 0 20] >>"));
    Put("Pattern", "Pc", m_doc.ParseObject("<< /PatternType 2 /Matrix [1 0 0 1 0 0] >>"));
    for (const char* name : {"Pa", "Pb", "Pc"}) {
        GLOB_Object pattern;
        m_resources.Get("Pattern").Lookup(name, pattern);
        pattern.PutKey("Shading", mesh);
    }
    const std::string fill = " 0 0 100 100 re f";
    EXPECT_EQ(Diff("/Pattern cs /Pa scn" + fill, "/Pattern cs /Pc scn" + fill), 0);
    EXPECT_EQ(Diff("/Pattern cs /Pa scn" + fill, "/Pattern cs /Pb scn" + fill), 61);

    GLOB_Object fn = Stream("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] "
                            "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
                            "");
    EXPECT_EQ(DiffShadings(fn, fn, "100 0 0 100 0 0 cm", "100 0 0 100 0 0 cm"), 0);
    EXPECT_EQ(DiffShadings(fn, fn, "100 0 0 100 0 0 cm", "100 0 0 100 30 0 cm"), 56);
}

class MERG_ComparatorImageTest : public MERG_ComparatorTest {
protected:
    // An image XObject of 2 × 1 samples with the dictionary entries given,
    // and a mask under /Mask or /SMask when one is given.
    GLOB_Object Picture(const std::string& dict, const std::string& maskKey = "", const GLOB_Object& mask = {},
                        const std::string& samples = std::string("\x00\x01", 2)) {
        GLOB_Object image = Image("/Width 2 /Height 1 /BitsPerComponent 8 " + dict, samples);
        if (!maskKey.empty()) image.PutKey(maskKey, mask);
        return image;
    }
    // The difference of two images painted in the same place.
    int DiffImages(const GLOB_Object& a, const GLOB_Object& b) {
        Put("XObject", "Ia", a);
        Put("XObject", "Ib", b);
        return Diff("q 20 0 0 10 5 5 cm /Ia Do Q", "q 20 0 0 10 5 5 cm /Ib Do Q");
    }
};

// The colour space of an image, its palette included, and its masks are
// compared as its samples are: the same samples through another palette or
// under another soft mask paint another picture.
TEST_F(MERG_ComparatorImageTest, PalettesAndMasksCountAsTheSamplesDo) {
    const std::string palette = "/ColorSpace [/Indexed /DeviceCMYK 1 <00000000FF000000>]";
    const std::string gray = "/ColorSpace /DeviceGray";
    auto mask = [this](const char* samples) {
        return Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(samples, 2));
    };
    struct Case {
        const char* what;
        GLOB_Object a, b;
        int kind;
    } cases[] = {
        {"same palette", Picture(palette), Picture(palette), 0},
        {"a palette entry changed", Picture(palette),
         Picture("/ColorSpace [/Indexed /DeviceCMYK 1 <00000000FF00FF00>]"), 40},
        {"bytes past the last entry", Picture(palette),
         Picture("/ColorSpace [/Indexed /DeviceCMYK 1 <00000000FF000000FFFFFFFF>]"), 0},
        {"one entry more", Picture(palette),
         Picture("/ColorSpace [/Indexed /DeviceCMYK 2 <00000000FF000000FFFFFFFF>]"), 40},
        {"another base", Picture(palette), Picture("/ColorSpace [/Indexed /DeviceGray 3 <00FF0000>]"), 40},
        {"palette against grey", Picture(palette), Picture(gray), 40},
        {"grey against grey", Picture(gray), Picture(gray), 0},
        // Unmasked too: the same samples as grey or as a black ink paint inversely.
        {"grey against a black ink", Picture(gray),
         Picture("/ColorSpace [/Separation /Black /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                 "/C1 [0 0 0 1] /N 1 >>]"),
         14},
        {"soft mask in one only", Picture(gray, "SMask", mask("\x00\xFF")), Picture(gray), 45},
        {"soft masks of other samples", Picture(gray, "SMask", mask("\x00\xFF")),
         Picture(gray, "SMask", mask("\xFF\x00")), 45},
        {"equal soft masks", Picture(gray, "SMask", mask("\x00\xFF")), Picture(gray, "SMask", mask("\x00\xFF")),
         0},
        {"stencil masks of other samples", Picture(gray, "Mask", mask("\x00\xFF")),
         Picture(gray, "Mask", mask("\xFF\x00")), 45},
        {"other colour-key ranges", Picture(gray, "Mask", m_doc.ParseObject("[0 0]")),
         Picture(gray, "Mask", m_doc.ParseObject("[0 1]")), 45},
        {"other samples", Picture(palette), Picture(palette, "", {}, std::string("\x01\x00", 2)), 49},
    };
    for (const Case& c : cases) EXPECT_EQ(DiffImages(c.a, c.b), c.kind) << c.what;
}

}  // namespace

namespace {

// A JPEG 2000 image without /BitsPerComponent and /ColorSpace (its data
// carries them) compares as any image: the file and its rewrite by qpdf hold
// the same image.
TEST(MERG_ComparatorJPX, ImagesThatLeaveDepthAndSpaceToTheirDataCompare) {
    MNTF_StartHost();
    auto image = [](const std::string& file) {
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(file));
        CPDE_ElementParser parser(doc.GetPage(0), CPDF_ContentParser::kAll);
        while (parser.ParseNext())
            if (parser.Current().Type() == CPDE_ImageXObjectType) return parser.Current();
        ADD_FAILURE() << file;
        return CPDE_Element();
    };
    const CPDE_Element a = image("jpx_a.pdf"), b = image("jpx_b.pdf");
    ASSERT_FALSE(a.AsImage()->GetParams().Lookup("BitsPerComponent"));
    MERG_ElementComparator comparator(kInks, MERG_ComparatorSettings());
    EXPECT_EQ(comparator.Compare(a, b), 0);
}

}  // namespace
