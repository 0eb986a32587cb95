// The repainting of a merged page for its display list: one tint of one ink
// per marked object, areas for forms, shadings and images.
#include <cmath>
#include <set>

#include "../../../pdflib/tests/CPDE/CPDE_ParseTestSupport.h"
#include "../MNTF/MNTF_TestUtil.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "MERG/MERG_ColorTransformProcessor.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

// Runs content strings through the parser with the colour transform attached, so the tests look at
// the elements that come out. Resources must be put in place under the names the content uses
// before it is parsed.
class MERG_ColorTransformTest : public CPDE_ParseTest {
protected:
    // The box is the page area that boxes are cut to; the form test relies on the default of 100
    // by 100.
    std::vector<CPDE_Element> Transform(const std::string& content, const GRPH_Rect& box = GRPH_Rect(0, 0, 100, 100)) {
        return Parse(content, [&](CPDE_ElementParser& p) { p.AddProcessor(MERG_ColorTransformProcessor(box)); });
    }
    // Component 0 is the whole colour, because repainted objects use a Separation space with a
    // single ink; 1 is full ink.
    static double FillTint(const CPDE_Element& e) { return e.GraphicsState().GetFillColor().GetComponent(0); }
    static std::vector<std::string> Tags(const CPDE_Element& e) {
        std::vector<std::string> tags;
        for (unsigned i = 0; i < e.Marks().Count(); ++i) tags.push_back(e.Marks().At(i).Tag());
        return tags;
    }
};

TEST_F(MERG_ColorTransformTest, UnmarkedContentGivesNothing) {
    // A bare fill, an empty text object, a stroke under a foreign tag and a marked point: nothing
    // here stands inside an object mark, so nothing may come out.
    EXPECT_TRUE(Transform("0 0 1 1 re f BT ET /X BMC 1 0 0 RG 2 2 5 5 re S EMC /P MP").empty());
}

TEST_F(MERG_ColorTransformTest, EachObjectItsOwnTintBlendsShareOne) {
    // The two obe4 marks and the obl4 mark carry the same number and count as one object, so seven
    // fills use five tints.
    std::vector<CPDE_Element> out = Transform(
        "/VORN_o1 BMC 1 0 0 rg 0 0 1 1 re f EMC /VORN_o2 BMC 0 0 1 1 re f EMC /VORN_o3 BMC 0 0 1 1 re f EMC "
        "/VORN_obe4 BMC 0 0 1 1 re f EMC /VORN_obe4 BMC 0 0 1 1 re f EMC /VORN_obl4 BMC 0 0 1 1 re f EMC "
        "/VORN_o5 BMC 0 0 1 1 re f EMC");
    ASSERT_EQ(out.size(), 7u);
    // The n-th object gets (256 - n) / 255, so the second gets 254/255. Indexes 3 to 5 share the
    // fourth tint, and the last fill continues with 251/255, not 249/255, because repeats use up
    // no tint.
    const double expected[7] = {1.0, 254.0 / 255, 253.0 / 255, 252.0 / 255, 252.0 / 255, 252.0 / 255, 251.0 / 255};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(FillTint(out[i]), expected[i], 1e-12) << i;
        EXPECT_EQ(out[i].GraphicsState().GetFillColorSpace().GetFamilyName(), "Separation");
        EXPECT_EQ(out[i].GraphicsState().GetFillColorSpace().GetColorants(), (std::vector<std::string>{"Colorant1"}));
        EXPECT_FALSE(out[i].GraphicsState().GetFillOverprint());
    }
}

TEST_F(MERG_ColorTransformTest, TintsWrapAfter255Objects) {
    std::string content;
    for (int i = 1; i <= 257; ++i) content += "/VORN_o" + std::to_string(i) + " BMC 0 0 1 1 re f EMC ";
    std::vector<CPDE_Element> out = Transform(content);
    ASSERT_EQ(out.size(), 257u);
    // Index 254 is the 255th object: (256 - 255) / 255 = 1/255, the lowest tint. The next one
    // starts again at 1 and not at 0, which would look like bare paper.
    EXPECT_NEAR(FillTint(out[254]), 1.0 / 255, 1e-12);
    EXPECT_DOUBLE_EQ(FillTint(out[255]), 1.0);  // the 256th object
    EXPECT_NEAR(FillTint(out[256]), 254.0 / 255, 1e-12);
}

// Widths 0.05 and 0 are raised to 0.12, while 0.5 stays as it is. The last case fills and strokes
// with one operator, so widening must not depend on a path being stroked only.
TEST_F(MERG_ColorTransformTest, HairlinesWidenedOverprintCleared) {
    struct Case {
        const char* content;
        double width;
    } cases[] = {
        {"/VORN_o1 BMC 0.05 w /OP true 0 0 10 10 re S EMC", 0.12},
        {"/VORN_o1 BMC 0.5 w 0 0 10 10 re S EMC", 0.5},
        {"/VORN_o1 BMC 0 w 0 0 10 10 re B EMC", 0.12},
    };
    for (const Case& c : cases) {
        // Each case is parsed on its own, so its object is the first one and its stroke tint is 1.
        std::vector<CPDE_Element> out = Transform(c.content);
        ASSERT_EQ(out.size(), 1u) << c.content;
        const CPDF_GraphicsState& gs = out[0].GraphicsState();
        EXPECT_DOUBLE_EQ(gs.GetLineWidth(), c.width) << c.content;
        EXPECT_DOUBLE_EQ(gs.GetStrokeColor().GetComponent(0), 1.0);
        EXPECT_FALSE(gs.GetStrokeOverprint());
    }
}

TEST_F(MERG_ColorTransformTest, FormsAndPlainImagesBecomeBoxesCutToThePage) {
    Put("XObject", "F", Form("0 0 10 10 re f"));
    Put("XObject", "Im", Image("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(3, '\0')));
    // The first matrix scales the form's 10 by 10 square to 100 by 100 and moves it by (95, -5),
    // past the right and lower page edges. The second maps the image's unit square to 10..30 in
    // both directions.
    std::vector<CPDE_Element> out = Transform(
        "/OC /x BDC /VORN_o1 BMC q 10 0 0 10 95 -5 cm /F Do Q EMC EMC /VORN_o2 BMC q 20 0 0 20 10 10 cm /Im Do Q EMC");
    ASSERT_EQ(out.size(), 2u);
    for (const CPDE_Element& e : out) {
        EXPECT_EQ(e.Type(), CPDE_PathType);
        EXPECT_EQ(e.AsPath()->PaintOperator(), CPDF_Op_f);
        // The box is given in page coordinates already; a CTM left on the element would place it
        // twice.
        EXPECT_TRUE(e.GraphicsState().GetCTM().IsIdentity());
    }
    // The form spans 95..195 x -5..95; the page box cuts it.
    GRPH_Rect formBox = out[0].BoundingBox(true);
    EXPECT_DOUBLE_EQ(formBox.x0, 95);
    EXPECT_DOUBLE_EQ(formBox.x1, 100);
    EXPECT_DOUBLE_EQ(formBox.y0, 0);
    EXPECT_DOUBLE_EQ(formBox.y1, 95);
    EXPECT_EQ(Tags(out[0]), (std::vector<std::string>{"VORN_o1"}));  // only the object mark stays
    GRPH_Rect imageBox = out[1].BoundingBox(true);
    EXPECT_DOUBLE_EQ(imageBox.x0, 10);
    EXPECT_DOUBLE_EQ(imageBox.x1, 30);
    EXPECT_NEAR(FillTint(out[1]), 254.0 / 255, 1e-12);
}

// An image with a soft mask covers its whole square: it becomes its box in
// its tint like any other image, never the image itself (the engine takes
// no RGB image).
TEST_F(MERG_ColorTransformTest, SoftMaskedImagesBecomeBoxes) {
    GLOB_Object image = Image("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(12, '\x7f'));
    // The length 4 is needed because the samples begin with a zero byte, which would otherwise end
    // the string at once. The mask's samples differ, yet the box expected below is still the full
    // square.
    image.GetStreamDict().PutKey(
        "SMask", Image("/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", std::string("\0\xff\x80\xff", 4)));
    Put("XObject", "Im", image);
    std::vector<CPDE_Element> out = Transform("/VORN_o3 BMC q 20 0 0 20 10 10 cm /Im Do Q EMC");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Type(), CPDE_PathType);
    const GRPH_Rect box = out[0].BoundingBox(true);
    EXPECT_DOUBLE_EQ(box.x0, 10);
    EXPECT_DOUBLE_EQ(box.x1, 30);
    EXPECT_DOUBLE_EQ(box.y0, 10);
    EXPECT_DOUBLE_EQ(box.y1, 30);
    EXPECT_EQ(Tags(out[0]), (std::vector<std::string>{"VORN_o3"}));
}

// A stencil mask has no colours of its own and is painted in the current fill colour, so changing
// that colour is enough and its shape can stay.
TEST_F(MERG_ColorTransformTest, ImageMasksKeepTheirShapeInTheirTint) {
    Put("XObject", "M", Image("/Width 8 /Height 1 /ImageMask true /BitsPerComponent 1", std::string(1, '\x5a')));
    std::vector<CPDE_Element> out = Transform("/VORN_o7 BMC q 8 0 0 1 0 0 cm /M Do Q EMC");
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Type(), CPDE_ImageXObjectType);
    EXPECT_TRUE(out[0].AsImage()->IsImageMask());
    // The tag says 7, but this is the first object met, so its tint is 1: tints follow the order
    // of appearance, not the number in the tag.
    EXPECT_DOUBLE_EQ(FillTint(out[0]), 1.0);
    // The matrix stays, unlike for boxes, since it still places the unit square of the image.
    EXPECT_DOUBLE_EQ(out[0].GraphicsState().GetCTM().a, 8);
}

TEST_F(MERG_ColorTransformTest, ShadingsBecomeTheirOutline) {
    // The axis covers only x from 0 to 1; extending it at both ends makes the shading fill
    // everything beyond.
    Put("Shading", "Sh",
        m_doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Extend [true true] /Function << /FunctionType 2 "
                          "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"));
    // The clip is set before the mark opens, and sh paints all of the current clip, so the outline
    // expected is the 40 by 30 rectangle.
    std::vector<CPDE_Element> out = Transform("q 0 0 40 30 re W n /VORN_o3 BMC /Sh sh EMC Q");
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Type(), CPDE_PathType);
    GRPH_Rect box = out[0].BoundingBox(true);
    // Extended both ways, the shading covers the clip, the area it is cut to.
    EXPECT_NEAR(box.x0, 0, 1e-6);
    EXPECT_NEAR(box.y0, 0, 1e-6);
    EXPECT_NEAR(box.x1, 40, 1e-6);
    EXPECT_NEAR(box.y1, 30, 1e-6);
    // The new path still carries the clip of the shading it replaces.
    EXPECT_FALSE(out[0].GraphicsState().GetClipPathList().IsEmpty());
}

TEST_F(MERG_ColorTransformTest, TextKeepsOnlyItsMarkedStrings) {
    Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    // The string between the two marks must vanish, while the marked ones stay together in one
    // text object.
    std::vector<CPDE_Element> out =
        Transform("BT /F1 12 Tf 10 10 Td /VORN_o1 BMC (marked) Tj EMC (plain) Tj /VORN_o2 BMC 1 Tr (outl) Tj EMC ET");
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].Type(), CPDE_TextObjectType);
    const std::vector<CPDE_Element>& subs = out[0].AsTextObject()->SubElements();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_DOUBLE_EQ(FillTint(subs[0]), 1.0);
    // Render mode 1 only strokes the glyphs, so the second object's tint has to be in the stroke
    // colour.
    EXPECT_NEAR(subs[1].GraphicsState().GetStrokeColor().GetComponent(0), 254.0 / 255, 1e-12);
    // The marks open and close inside BT and ET, so they belong to the strings and not to the text
    // object.
    EXPECT_EQ(out[0].Marks().Count(), 0u);
}

// A string in a font neither embedded nor found has no outlines: it becomes
// the area of its glyph boxes, in its own tint and in its place between the
// strings around it, which stay text.
TEST_F(MERG_ColorTransformTest, TextWithoutOutlinesBecomesTheBoxOfItsGlyphs) {
    Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    Put("Font", "F9",
        m_doc.ParseObject("<< /Type /Font /Subtype /Type0 /BaseFont /NoSuchCIDFont /Encoding /Identity-H "
                          "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /NoSuchCIDFont "
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 "
                          "/FontDescriptor << /Type /FontDescriptor /FontName /NoSuchCIDFont /Flags 6 "
                          "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 800 "
                          "/StemV 80 >> >>] >>"));
    // Identity-H reads two bytes per code, so the hex string holds two glyphs. The strings before
    // and after use Helvetica and serve as the neighbours that must stay text.
    std::vector<CPDE_Element> out = Transform(
        "BT /F1 10 Tf 10 10 Td /VORN_o1 BMC (a) Tj EMC /F9 10 Tf 0 20 Td /VORN_o2 BMC <00410042> Tj EMC "
        "/F1 10 Tf 0 20 Td /VORN_o3 BMC (c) Tj EMC ET");
    // The path cannot sit inside a text object, so the one BT..ET block comes out as text, path,
    // text in painting order.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Type(), CPDE_TextObjectType);
    ASSERT_EQ(out[1].Type(), CPDE_PathType);
    EXPECT_EQ(out[2].Type(), CPDE_TextObjectType);
    EXPECT_EQ(Tags(out[1]), std::vector<std::string>{"VORN_o2"});
    EXPECT_NEAR(FillTint(out[1]), 254.0 / 255, 1e-12);
    // Splitting the block does not restart the tints: this is still the third object, 253/255.
    EXPECT_NEAR(FillTint(out[2].AsTextObject()->SubElements()[0]), 253.0 / 255, 1e-12);
    // Two glyphs of 1000 units at 10 points from (10, 30): the font's box for each.
    const GRPH_Rect box = out[1].BoundingBox(true);
    // Two glyphs are 2 * 10 = 20 wide, so x runs from 10 to 30. The font box from -200 to 800
    // becomes -2 to 8 at 10 points, which around the baseline at 30 gives 28 to 38.
    EXPECT_NEAR(box.x0, 10, 1e-6);
    EXPECT_NEAR(box.y0, 28, 1e-6);
    EXPECT_NEAR(box.x1, 30, 1e-6);
    EXPECT_NEAR(box.y1, 38, 1e-6);
}

// The name must equal the colorant of the Separation space checked in the tint test, or the
// details would describe an ink that the page does not use.
TEST_F(MERG_ColorTransformTest, ColorantDetailsDescribeTheOneInk) {
    TPDF_ColorantDetails details;
    MERG_ColorTransformProcessor::MakeColorantDetails(details);
    EXPECT_EQ(details.GetColorantNames(), (std::vector<std::string>{"Colorant1"}));
    EXPECT_EQ(details.ReadColorants(), (std::vector<std::string>{"Colorant1"}));
    EXPECT_DOUBLE_EQ(details.GetColorant("Colorant1").GetNeutralDensity(), 0.5);
    EXPECT_EQ(details.GetColorant("Colorant1").GetType(), 1);
}

}  // namespace

// A Ghostscript page, given object identifiers by the merge parser and then
// repainted: it covers what the page covers, each object in its own tint.
namespace {

// Works in three stages: the merge parser writes the source as marked page 0, the transform
// repaints that as page 1 of the same document, and then the source and page 1 are rendered and
// compared pixel by pixel.
TEST(MERG_ColorTransformRealTest, RepaintedGhostscriptPageCoversTheSameAreaInOneTintPerObject) {
    MNTF_StartHost();
    MNTF_TempFolder folder;
    CPDF_Doc input = MNTF_OpenPDF(MNTF_TestData("composite_a.pdf"));
    CPDF_Doc out = MNTF_NewPDF();
    CPDF_Page source = input.GetPage(0);
    const GRPH_Rect box = source.GetMediaBox();
    CPDF_Page marked = out.CreatePage(0, box);
    // Compared with the number of grey levels at the end, which works only for up to 255 objects,
    // as tints repeat after that.
    int objects = 0;
    {
        // The enclosing block destroys this parser before the page it filled is read below.
        MNTF_ObjectIDElementParser parser(source, "0", FONT_ResourceContext(), CPDF_Page(), GLOB_Object(),
                                          GLOB_Object(), GLOB_Object(), marked);
        while (parser.Next()) ++objects;
    }
    CPDF_Page painted = out.CreatePage(1, box);
    {
        CPDE_ElementParser parser(marked, CPDF_ContentParser::kAll);
        parser.AddProcessor(MERG_ColorTransformProcessor(box));
        CPDE_ElementWriter writer(painted, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                  CPDE_ElementWriter::kIndexAll);
        while (parser.ParseNext()) writer.Write(parser.Current());
        // Must come before the save, so that the saved page has its complete content.
        writer.Close();
    }
    std::string path = folder.File("painted.pdf");
    out.SaveAs(GFIL_CreateFileSpec(path), 5);
    out.Close();
    input.Close();
    // Stops here if qpdf finds the file damaged, since comparing its rendering would then mean
    // little.
    ASSERT_EQ(MNTF_Run("qpdf --check '" + path + "'"), 0);

    MNTF_Bitmap original = MNTF_Render(MNTF_TestData("composite_a.pdf"), 1, folder.File("o"));
    // The renderer counts pages from 1, so page index 1 is asked for as 2.
    MNTF_Bitmap repainted = MNTF_Render(path, 2, folder.File("p"));
    ASSERT_FALSE(original.pixels.empty());
    // The loop uses one index for both bitmaps, so their sizes must agree.
    ASSERT_EQ(original.pixels.size(), repainted.pixels.size());
    std::size_t differ = 0;
    std::set<int> levels;
    for (std::size_t i = 0; i < original.pixels.size(); ++i) {
        bool paintedHere = repainted.pixels[i] < 255;
        // Only painted against unpainted is compared; the grey values differ by design. 255 is
        // bare paper.
        if ((original.pixels[i] < 255) != paintedHere) ++differ;
        if (paintedHere) levels.insert(repainted.pixels[i]);
    }
    // Fewer than 2 pixels in 1000 may differ, which leaves room for edges that shift, as when a
    // hairline is widened.
    EXPECT_LT(static_cast<double>(differ) / static_cast<double>(original.pixels.size()), 0.002);
    // Tints 1, 254/255, ... print as grey levels 0, 1, ...: one per object.
    EXPECT_EQ(static_cast<int>(levels.size()), objects);
    EXPECT_EQ(*levels.begin(), 0);
    // With the count and the lowest level checked above, this leaves no gap: 5 objects must give
    // exactly the levels 0 to 4.
    EXPECT_EQ(*levels.rbegin(), objects - 1);
}

}  // namespace
