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
        return MERG_ElementComparator(kInks, s).Compare(First(a), First(b));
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
