// Where a grey page carries ink, read from its contents: the box of its
// non-white paint for the operators followed, the whole page for the rest;
// and on real separations, that the page's drawing is white outside the box
// and that drawing the box alone gives the same pixels as drawing the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "MNTF/MNTF_CreateInkDiffLayersOp.h"
#include "MNTF/MNTF_InkedArea.h"
#include "MNTF_TestUtil.h"
#include "PRND/PRND_PDDrawParams.h"
#include "PRND/PRND_Utils.h"

namespace {

// Fixture that gives each test a document of its own in m_doc. The pages Page() makes live in that
// document, so they can be used only until TearDown closes it.
class MNTF_InkedAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_doc = MNTF_NewPDF();
    }
    // The check for an open document lets a test close m_doc itself without a second Close here.
    void TearDown() override {
        if (m_doc.IsOpen()) m_doc.Close();
    }
    // A page of the content with fonts (F1 plain, F3 of glyph procedures)
    // and XObjects (Im an image, Mk a stencil mask, Fm a form).
    CPDF_Page Page(const std::string& content) {
        CPDF_Page page = MNTF_AddPage(m_doc, content);
        // F3 has no glyph procedures in its CharProcs, so the result for text in F3 rests on the
        // font being Type3 and not on what a procedure paints.
        GLOB_Object resources = m_doc.ParseObject(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
            "/F3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /CharProcs << >> "
            "/Encoding << /Differences [] >> /FirstChar 0 /LastChar 0 /Widths [0] /Resources << >> >> >> >>");
        GLOB_Object xobjects = m_doc.NewDict(3, false);
        auto stream = [&](const std::string& dict, const std::string& data) {
            return m_doc.NewStream(GLOB_StreamData(data), m_doc.ParseObject(dict));
        };
        // One sample of 8 bits is one byte, and 0x80 is a mid grey.
        xobjects.PutKey("Im", stream("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                     "/BitsPerComponent 8 >>",
                                     std::string(1, '\x80')));
        // With the default Decode a 0 sample of a stencil mask paints in the current fill colour,
        // so the colour set before Do decides whether this mask leaves ink.
        xobjects.PutKey("Mk", stream("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true >>",
                                     std::string(1, '\0')));
        // The form fills only a unit square, yet the case that draws it expects the whole page: a
        // form is not followed into its own content.
        xobjects.PutKey("Fm", stream("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>", "0 g 0 0 1 1 re f"));
        resources.PutKey("XObject", xobjects);
        page.GetObject().PutKey("Resources", resources);
        return page;
    }
    CPDF_Doc m_doc;
};

// Each case checks one rule of the reading. White paint adds nothing, and later white does not
// change a box already found. Ink grows a single box: under the matrix 2 0 0 2 5 5 the square from
// 0 to 10 lands on 5 to 25, and the triangle drawn after Q, which starts at 1,1, stretches that to
// {1, 1, 25, 25}. An unknown operator gives the whole page even when the only paint is white.
TEST_F(MNTF_InkedAreaTest, NonWhitePaintGivesItsBoxTheRestTheWholePage) {
    using K = MNTF_InkedArea::Kind;
    // The box is a bound and not the exact outline. A stroke reaches out by its full line width:
    // width 4 on a line from 10,10 to 20,10 gives 6 to 24 across and 6 to 14 up, while width 0
    // adds nothing. Curves count by their control points, so y reaches 90 though the curve itself
    // stays below it. After gs, or in a space such as CS0, a colour of 1 is not taken for white
    // and still gives a box.
    const struct Case {
        const char* name;
        const char* content;
        K kind;
        GRPH_Rect box;
    } cases[] = {
        {"no contents", "", K::kNone, {}},
        {"white fill", "1 g 0 0 100 100 re f", K::kNone, {}},
        {"white in RGB and CMYK", "1 1 1 rg 0 0 9 9 re f 0 0 0 0 k 0 0 9 9 re f 1 1 1 RG 0 0 9 9 re S", K::kNone, {}},
        {"white in a device space", "/DeviceGray cs 1 sc 0 0 9 9 re f /DeviceCMYK CS 0 0 0 0 SCN 0 0 9 9 re S",
         K::kNone, {}},
        {"white stroke", "1 G 9 w 10 10 m 20 20 l S", K::kNone, {}},
        {"a grey fill", "0.5 g 10 20 30 40 re f", K::kBox, {10, 20, 40, 60}},
        {"the initial colour is black", "10 10 5 5 re f*", K::kBox, {10, 10, 15, 15}},
        {"white background, a tint on it", "1 g 0 0 200 200 re f 0.95 g 10 10 5 5 re f 1 g 50 50 9 9 re f", K::kBox,
         {10, 10, 15, 15}},
        {"curves by their control points", "0 g 10 10 m 50 90 60 5 70 10 c 80 30 90 20 y f", K::kBox, {10, 5, 90, 90}},
        {"the matrix, saved and restored", "q 2 0 0 2 5 5 cm 0 0 10 10 re f Q 1 1 m 2 2 l 3 1 l f", K::kBox,
         {1, 1, 25, 25}},
        {"the colour, saved and restored", "1 g q 0 g Q 0 0 9 9 re f", K::kNone, {}},
        {"a stroke reaches out by its width", "0 G 4 w 1 M 10 10 m 20 10 l S", K::kBox, {6, 6, 24, 14}},
        {"a colour of another space", "/CS0 cs 1 sc 0 0 9 9 re f", K::kBox, {0, 0, 9, 9}},
        {"a pattern colour", "/Pattern cs /P0 scn 0 0 9 9 re f", K::kBox, {0, 0, 9, 9}},
        {"white after an ExtGState", "/GS0 gs 1 g 0 0 9 9 re f", K::kBox, {0, 0, 9, 9}},
        {"a clip paints nothing", "0 g 0 0 50 50 re W n 1 g 1 G 0 0 9 9 re B", K::kNone, {}},
        {"white text", "BT /F1 12 Tf 1 g 1 G 2 Tr 10 10 Td (f 0 0 9 9 re) Tj [(x)] TJ ET", K::kNone, {}},
        {"invisible text", "BT /F1 12 Tf 3 Tr (abc) Tj ET", K::kNone, {}},
        {"inked text", "BT /F1 12 Tf 0 g (abc) Tj ET", K::kWhole, {}},
        {"white text of glyph procedures", "BT /F3 12 Tf 1 g (a) Tj ET", K::kWhole, {}},
        {"an image by its placement", "q 10 0 0 20 5 5 cm /Im Do Q", K::kBox, {5, 5, 15, 25}},
        {"a white stencil mask", "1 g q 10 0 0 20 5 5 cm /Mk Do Q", K::kNone, {}},
        {"a form", "/Fm Do", K::kWhole, {}},
        {"a shading", "/Sh0 sh", K::kWhole, {}},
        {"an inline image", "BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI", K::kWhole, {}},
        {"an unknown operator", "1 g 0 0 9 9 re f xyz", K::kWhole, {}},
        {"a comment", "% 0 g 0 0 9 9 re f\n1 g 0 0 9 9 re f", K::kNone, {}},
        {"operators of positions, styles and marks",
         "BT 1 Tc 1 Tw 90 Tz 2 TL 1 Ts 1 1 Td 1 1 TD 1 0 0 1 0 0 Tm T* ET [1] 0 d 1 j 1 J 1 i /Perceptual ri "
         "/T BMC /T << >> BDC EMC /T MP /T << >> DP BX EX 0 0 9 9 re h W* n",
         K::kNone, {}},
        {"paints of every kind",
         "0 w 0 0 0 1 K 5 5 m 20 20 30 5 v s 0 g 40 40 m 50 50 l F 1 1 1 RG 1 g 60 60 m 70 70 l b* "
         "0 0 0 1 k 0 0 0 0 K 80 80 m 90 95 l B*",
         K::kBox, {5, 5, 90, 95}},
        {"glyph metrics", "0 0 d0 1 g 0 0 9 9 re f", K::kWhole, {}},
        {"an unknown operator of two letters", "1 g 0 0 9 9 re f Tx", K::kWhole, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MNTF_InkedArea area = MNTF_InkedArea::Of(Page(c.content));
        EXPECT_EQ(area.kind, c.kind);
        // The box has a meaning only for kBox. On a wrong kind the check above has already failed,
        // and comparing boxes would add nothing.
        if (c.kind != K::kBox || area.kind != K::kBox) continue;
        EXPECT_DOUBLE_EQ(area.box.x0, c.box.x0);
        EXPECT_DOUBLE_EQ(area.box.y0, c.box.y0);
        EXPECT_DOUBLE_EQ(area.box.x1, c.box.x1);
        EXPECT_DOUBLE_EQ(area.box.y1, c.box.y1);
    }
    EXPECT_EQ(MNTF_InkedArea::Of(CPDF_Page()).kind, K::kNone) << "a missing page";
}

// Add joins an area into another in place. An empty area takes over the box it is given, two boxes
// become the box around both, and kWhole replaces a box and then stays.
TEST_F(MNTF_InkedAreaTest, AreasAddUp) {
    MNTF_InkedArea a, b, whole;
    b.kind = MNTF_InkedArea::kBox;
    b.box = GRPH_Rect(10, 10, 20, 20);
    a.Add(b);
    EXPECT_EQ(a.kind, MNTF_InkedArea::kBox);
    MNTF_InkedArea c;
    c.kind = MNTF_InkedArea::kBox;
    c.box = GRPH_Rect(0, 15, 12, 30);
    // 10 to 20 both ways, joined with 0 to 12 across and 15 to 30 up, gives 0 to 20 across and 10
    // to 30 up.
    a.Add(c);
    EXPECT_DOUBLE_EQ(a.box.x0, 0);
    EXPECT_DOUBLE_EQ(a.box.y0, 10);
    EXPECT_DOUBLE_EQ(a.box.x1, 20);
    EXPECT_DOUBLE_EQ(a.box.y1, 30);
    whole.kind = MNTF_InkedArea::kWhole;
    a.Add(whole);
    EXPECT_EQ(a.kind, MNTF_InkedArea::kWhole);
    // A box must not narrow a whole page, since ink outside the box would then be missed.
    a.Add(b);
    EXPECT_EQ(a.kind, MNTF_InkedArea::kWhole);
}

TEST_F(MNTF_InkedAreaTest, PixelsOfAnAreaAndThePartOfThePageThatGivesThem) {
    // At 150 pixels to the inch a pixel is 72 / 150 = 0.48 points, so the page of 612 by 792 gives
    // 1275 by 1650 pixels.
    const MNTF_InkRaster r = MNTF_InkRaster::Make({0, 0, 612, 792}, {0, 0, 612, 792}, 150, 0);
    MNTF_InkedArea area;
    EXPECT_TRUE(r.Covered(area).Empty());
    area.kind = MNTF_InkedArea::kBox;
    area.box = GRPH_Rect(54, 600, 354, 690);  // 112.5 to 737.5 pixels across, 212.5 to 400 down
    // Edges are rounded outwards and then moved out by two more pixels: 112.5 becomes 112 and then
    // 110, 737.5 becomes 738 and then 740, 212.5 ends at 210 and 400 at 402. Rows count down from
    // the top, so a page y of 690 is (792 - 690) / 0.48 = 212.5.
    const MNTF_InkRaster::Pixels p = r.Covered(area);
    EXPECT_EQ(p.x0, 110u);
    EXPECT_EQ(p.x1, 740u);
    EXPECT_EQ(p.y0, 210u);
    EXPECT_EQ(p.y1, 402u);
    // PageRect goes back to page units and turns y over again: column 110 is x 52.8 and row 210 is
    // y 691.2. The margin is included, so the rectangle is a little larger than the area's box.
    const GRPH_Rect rect = r.PageRect(p);
    EXPECT_NEAR(rect.x0, 110 * 0.48, 1e-9);
    EXPECT_NEAR(rect.y1, 792 - 210 * 0.48, 1e-9);
    area.box = GRPH_Rect(-100, -100, 1000, 1000);  // beyond the page: all of it
    const MNTF_InkRaster::Pixels all = r.Covered(area);
    EXPECT_EQ(all.x0, 0u);
    EXPECT_EQ(all.y0, 0u);
    EXPECT_EQ(all.x1, r.width);
    EXPECT_EQ(all.y1, r.height);
    area.kind = MNTF_InkedArea::kWhole;
    EXPECT_EQ(r.Covered(area).x1, r.width);
}

// Separations of real pages (Ghostscript, pdfTeX, cairo): each one's drawing
// is white outside the pixels its area covers, and drawing those pixels alone
// gives the same levels, antialiased edges included.
TEST_F(MNTF_InkedAreaTest, RealSeparationsAreWhiteOutsideTheirAreaAndDrawAlikeInIt) {
    // Counts over all the files, checked at the end so that the test cannot pass by comparing
    // nothing or by meeting no boxes or blanks.
    std::size_t boxes = 0, blank = 0, checked = 0;
    for (const char* file : {"real_gs_a.pdf", "real_tex_a.pdf", "real_cairo_a.pdf", "spots_b.pdf"}) {
        SCOPED_TRACE(file);
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(file));
        for (unsigned i = 0; i < doc.GetPageCount(); ++i) {
            const CPDF_Page page = doc.GetPage(i);
            std::vector<CPDF_Page> inks;
            // The pages in inks are used until the loop over them ends, so the returned document
            // is closed only after it.
            CPDF_Doc separated =
                MNTF_CreateInkDiffLayersOp::SeparatePage(0, 1, nullptr, 0, true, page, inks);
            const MNTF_InkRaster r =
                MNTF_InkRaster::Make(page.GetMediaBox(), page.GetCropBox(), 150, 0.01171875);
            // White outside the area can be judged for the page only if the raster takes in all of
            // it.
            ASSERT_TRUE(r.WholePage());
            for (const CPDF_Page& ink : inks) {
                SCOPED_TRACE(MNTF_CreateInkDiffLayersOp::GetInkName(ink));
                const MNTF_InkedArea area = MNTF_InkedArea::Of(ink);
                const MNTF_InkRaster::Pixels p = r.Covered(area);
                boxes += area.kind == MNTF_InkedArea::kBox;
                blank += area.kind == MNTF_InkedArea::kNone;
                // Both drawings use an image of the full raster size and the same matrix; only the
                // update rectangle differs. A page point therefore falls on the same pixel in
                // both, and they can be compared index by index.
                auto draw = [&](const GRPH_Rect& rect, PRND_Image& image) {
                    image.Create(r.width, r.height, 8);
                    PRND_PDDrawParams params;
                    params.SetUpdateRect(rect);
                    // Maps x to sx * (x - x0) and y to sy * (y1 - y), so the top left corner of
                    // the raster's area lands on pixel 0,0 and rows run down.
                    params.SetMatrix(GRPH_Matrix(r.sx, 0, 0, -r.sy, -r.sx * r.area.x0, r.sy * r.area.y1));
                    PRND_Utils::RenderPage(ink, params, image, false);
                };
                PRND_Image whole, part;
                draw(r.area, whole);
                // A blank separation covers no pixels: its part is never created, and q stays null
                // so that the comparison is skipped.
                if (!p.Empty()) draw(r.PageRect(p), part);
                const std::uint8_t* w = whole.LockBits();
                const std::uint8_t* q = p.Empty() ? nullptr : part.LockBits();
                std::size_t outsideInk = 0, unlike = 0;
                for (std::uint32_t y = 0; y < r.height; ++y)
                    for (std::uint32_t x = 0; x < r.width; ++x) {
                        // Rows lie GetStride() bytes apart, which can be more than the width, and
                        // the cast keeps the product from being worked out in 32 bits.
                        const std::size_t at = y * static_cast<std::size_t>(whole.GetStride()) + x;
                        const bool inside = x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1;
                        if (!inside) outsideInk += w[at] != 255;
                        // Compared over the full image and not only inside the area, so the part
                        // drawn alone must also be white around its rectangle.
                        if (q) unlike += w[at] != q[y * static_cast<std::size_t>(part.GetStride()) + x];
                    }
                whole.UnlockBits();
                if (q) part.UnlockBits();
                // Counting first gives one failure per separation instead of one for each
                // differing pixel.
                EXPECT_EQ(outsideInk, 0u);
                EXPECT_EQ(unlike, 0u);
                ++checked;
            }
            separated.Close();
        }
        doc.Close();
    }
    EXPECT_GT(checked, 10u);
    EXPECT_GT(boxes, 0u) << "some separations are drawn in part";
    EXPECT_GT(blank, 0u) << "some separations are all white";
}

}  // namespace
