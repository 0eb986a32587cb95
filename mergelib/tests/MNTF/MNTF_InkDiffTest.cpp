// The compare by inks: the raster of a comparison (strips, bitmaps, tiles,
// tolerance, resolution), the pixel rules of a tile and its mask, the
// difference texts and layer names, the pairing of separations by ink, and
// whole runs over pages drawn by the host: masks, layers, messages, pages
// that cannot be separated, and cancel.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_OptContentGroup.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "GLIB/GLIB_String.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "HOST/HOST_Draw.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_CreateInkDiffLayersOp.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"

namespace {

TEST(MNTF_InkRasterTest, StripsTilesToleranceAndResolution) {
    struct Case {
        const char* name;
        GRPH_Rect media, crop;
        double resolution, tolerance;
        double dpi;
        std::uint32_t width, height, strip, overlap, tileWidth, tileHeight;
        int levels;
    } cases[] = {
        // Letter at 150 dpi: two strips of 638 pixels, tiles of 160 x 150.
        {"letter", {0, 0, 612, 792}, {0, 0, 612, 792}, 150, 0.01171875, 150, 1275, 1650, 638, 1, 160, 150, 3},
        // One strip, no overlap; tiles of the whole strip when it is under two inches.
        {"small page", {0, 0, 144, 100}, {0, 0, 144, 100}, 150, 0.0, 150, 300, 209, 300, 0, 150, 209, 0},
        // The crop box limits the area to its part inside the media box.
        {"crop box", {0, 0, 612, 792}, {-10, 72, 72, 144}, 72, 1.0, 72, 72, 72, 72, 0, 72, 72, 255},
        // A media box reaching 40000 points lowers the resolution.
        {"huge page", {0, 0, 40000, 72}, {0, 0, 40000, 72}, 150, 0.5, 2359224.0 / 40000, 32767, 59, 16384, 1, 0, 59,
         128},
        // A page far past any real size: the resolution cap drops under a
        // pixel per inch; tiles stay 16 pixels or more.
        {"absurd page", {0, 0, 1e15, 1e15}, {0, 0, 1e15, 1e15}, 150, 0, 2359224.0 / 1e15, 32767, 32767, 31, 1, 31,
         17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MNTF_InkRaster r = MNTF_InkRaster::Make(c.media, c.crop, c.resolution, c.tolerance);
        EXPECT_NEAR(r.dpi, c.dpi, 1e-9);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.strip, c.strip);
        EXPECT_EQ(r.overlap, c.overlap);
        EXPECT_EQ(r.BitmapWidth(), c.strip + c.overlap);
        if (c.tileWidth) {
            EXPECT_EQ(r.TileWidth(r.strip), c.tileWidth);
        }
        EXPECT_EQ(r.TileHeight(), c.tileHeight);
        EXPECT_EQ(r.tolerance, c.levels);
    }
    MNTF_InkRaster letter = MNTF_InkRaster::Make({0, 0, 612, 792}, {0, 0, 612, 792}, 150, 0.01171875);
    EXPECT_EQ(letter.TileWidth(1275 - 638), 160u) << "the second strip";
    EXPECT_NEAR(MNTF_InkRaster::Make({0, 0, 40000, 72}, {0, 0, 40000, 72}, 150, 0).dpi, 58.98, 0.005);
    // An empty area gives no pixels (and no division by zero).
    MNTF_InkRaster empty = MNTF_InkRaster::Make({0, 0, 100, 100}, {200, 200, 300, 300}, 150, 0);
    EXPECT_EQ(empty.width * empty.height, 0u);
}

// A plane of one row of grey levels, each in the lowest byte of a word
// whose other bytes are noise.
struct Row {
    explicit Row(const std::vector<int>& levels, std::uint32_t rows = 1) {
        for (std::uint32_t r = 0; r < rows; ++r)
            for (int v : levels) words.push_back(0xA5C30000u | static_cast<std::uint32_t>(v));
        plane.pixels = words.data();
        plane.strideWords = static_cast<std::uint32_t>(levels.size());
        plane.width = plane.strideWords;
        plane.height = rows;
    }
    std::vector<std::uint32_t> words;
    MNTF_InkPlane plane;
};

TEST(MNTF_CompareTileTest, PixelRules) {
    struct Case {
        int a, b, tolerance;
        bool differs, inked;
    } cases[] = {
        {250, 252, 3, false, true},  {254, 255, 3, false, false}, {100, 104, 3, true, true},
        {255, 255, 0, false, false}, {254, 255, 0, true, true},   {0, 3, 3, false, true},
        {252, 255, 3, false, false}, {251, 255, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " against " + std::to_string(c.b) + " within " +
                     std::to_string(c.tolerance));
        Row a({c.a}), b({c.b});
        MNTF_TileMask mask;
        std::uint32_t inked = 0, differing = 0;
        EXPECT_EQ(MNTF_CompareTile(a.plane, b.plane, 0, 0, 1, 1, 0, c.tolerance, mask, inked, differing), c.differs);
        EXPECT_EQ(differing, c.differs ? 1u : 0u);
        EXPECT_EQ(inked, c.inked ? 1u : 0u);
        if (c.differs) {
            EXPECT_EQ(mask.bits, std::string(1, '\x7F')) << "0 paints, padding is 1";
        }
    }
}

TEST(MNTF_CompareTileTest, MaskRowsAndOverlap) {
    // Ten pixels a row, two rows: rows of two bytes, bit 0 where they differ.
    std::vector<int> left(10, 255), right(10, 255);
    right[1] = 0;
    right[9] = 0;
    Row a(left, 2), b(right, 2);
    MNTF_TileMask mask;
    std::uint32_t inked = 0, differing = 0;
    ASSERT_TRUE(MNTF_CompareTile(a.plane, b.plane, 0, 0, 10, 2, 0, 3, mask, inked, differing));
    EXPECT_EQ(mask.width, 10u);
    EXPECT_EQ(mask.height, 2u);
    EXPECT_EQ(mask.bits, std::string("\xBF\xBF\xBF\xBF", 4));
    EXPECT_EQ(differing, 4u);
    EXPECT_EQ(inked, 4u);

    // With the overlap, the tile (0, 0, 8, 1) gets one more column and row:
    // masked where they differ, but not counted.
    inked = differing = 0;
    ASSERT_TRUE(MNTF_CompareTile(a.plane, b.plane, 0, 0, 8, 1, 1, 3, mask, inked, differing));
    EXPECT_EQ(mask.width, 9u);
    EXPECT_EQ(mask.height, 2u);
    EXPECT_EQ(mask.bits, std::string("\xBF\xFF\xBF\xFF", 4));
    EXPECT_EQ(differing, 1u) << "pixel 1 of the tile's row; the extra row is not counted";
    // At the planes' edge there is no extra column or row to take.
    ASSERT_TRUE(MNTF_CompareTile(a.plane, b.plane, 8, 1, 2, 1, 1, 3, mask, inked, differing));
    EXPECT_EQ(mask.width, 2u);
    EXPECT_EQ(mask.height, 1u);
    // Equal tiles give no mask.
    EXPECT_FALSE(MNTF_CompareTile(a.plane, a.plane, 0, 0, 10, 2, 1, 0, mask, inked, differing));
    EXPECT_TRUE(mask.bits.empty());
}

TEST(MNTF_CompareTileTest, ColumnsPastTheDrawingReadAsNoInk) {
    // A strip of a page drawn whole: its planes reach into the next strip,
    // whose first column (8) is the extra column of the strip's last tile.
    // That column belongs to no drawing of the strip: masked as not
    // differing, whatever the pixels there hold.
    std::vector<int> left(10, 255), right(10, 255);
    right[8] = 0;
    Row a(left), b(right);
    a.plane.drawn = b.plane.drawn = 8;
    MNTF_TileMask mask;
    std::uint32_t inked = 0, differing = 0;
    EXPECT_FALSE(MNTF_CompareTile(a.plane, b.plane, 4, 0, 4, 1, 1, 3, mask, inked, differing));
    EXPECT_EQ(inked, 0u);
    right[5] = 0;
    Row c(right);
    c.plane.drawn = 8;
    ASSERT_TRUE(MNTF_CompareTile(a.plane, c.plane, 4, 0, 4, 1, 1, 3, mask, inked, differing));
    EXPECT_EQ(mask.width, 5u);
    EXPECT_EQ(mask.bits, std::string(1, '\xBF')) << "column 5 paints, column 8 does not";
    EXPECT_EQ(differing, 1u);
}

TEST(MNTF_CompareTileTest, GreyPlanesHaveNoWords) {
    // Planes drawn in grey hold one byte a pixel and no words at all: a tile
    // away from the planes' origin reads only the grey rows, against grey
    // or against words.
    const std::vector<std::uint8_t> greyA(20, 255);
    std::vector<std::uint8_t> greyB(20, 255);
    greyB[16] = 0;
    auto grey = [](const std::vector<std::uint8_t>& levels) {
        MNTF_InkPlane plane;
        plane.width = 10;
        plane.height = 2;
        plane.grey = levels.data();
        plane.greyStride = 10;
        return plane;
    };
    const MNTF_InkPlane a = grey(greyA), b = grey(greyB);
    std::vector<int> levels(10, 255);
    levels[6] = 0;
    Row words(levels, 2);
    struct Case {
        const char* name;
        const MNTF_InkPlane& left;
        const MNTF_InkPlane& right;
        std::uint32_t differing;
    } cases[] = {
        {"grey against grey", a, b, 1},
        {"grey against words", a, words.plane, 2},
        {"words against grey", words.plane, b, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MNTF_TileMask mask;
        std::uint32_t inked = 0, differing = 0;
        EXPECT_TRUE(MNTF_CompareTile(c.left, c.right, 4, 0, 6, 2, 0, 3, mask, inked, differing));
        EXPECT_EQ(differing, c.differing);
    }
}

TEST(MNTF_InkDiffTextTest, DifferenceTextsAndLayerNames) {
    const std::map<double, std::string> texts = {{12.341, "12.35"}, {0.001, "0.01"}, {0.0, "0.00"},
                                                 {12.35, "12.35"},  {99.999, "100.00"}, {100.0, "100.00"},
                                                 {250.0, "100.00"}};
    for (const auto& [percent, text] : texts) EXPECT_EQ(MNTF_InkDifferenceText(percent), text) << percent;
    MNTF_InkDiffSettings settings;
    settings.SetLayerNameFormat("%ink (%diff%)");
    EXPECT_EQ(settings.FormatLayerName("Cyan", MNTF_InkDifferenceText(12.341)), "Cyan (12.35%)");
}

class MNTF_InkDiffOpTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_a = MNTF_NewPDF();
        m_b = MNTF_NewPDF();
        m_out = MNTF_NewPDF();
        m_settings.SetLayerNameFormat("%ink (%diff%)");
    }
    void TearDown() override {
        for (CPDF_Doc* d : {&m_a, &m_b, &m_out})
            if (d->IsOpen()) d->Close();
    }
    // A page that is the separation of one ink.
    static CPDF_Page SeparationPage(CPDF_Doc& doc, const std::string& ink, const std::string& content,
                                    const GRPH_Rect& box = GRPH_Rect(0, 0, 200, 200)) {
        CPDF_Page page = MNTF_AddPage(doc, content, box);
        CPDF_SeparationInfo info(&doc);
        GLOB_Object pages = doc.NewArray(1, false);
        pages.Insert(0, page.GetObject());
        info.SetPages(pages);
        info.SetDeviceColorant(ink);
        page.GetObject().PutKey("SeparationInfo", info.GetObject());
        return page;
    }
    MNTF_CreateInkDiffLayersOp MakeOp(const std::vector<MNTF_PagePair>& pairs) {
        return MNTF_CreateInkDiffLayersOp(L"Inks", L"Cancel", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                                          FONT_ResourceContext(), m_a, m_b, pairs, m_settings, m_out);
    }
    bool Run(const std::vector<MNTF_PagePair>& pairs, GNRC_CancelCallback* cancel = nullptr) {
        MNTF_CreateInkDiffLayersOp op = MakeOp(pairs);
        if (cancel) op.Prepare(cancel, 0);
        return op.Run(nullptr);
    }
    // Width x height of every image mask of the output page, in content order.
    std::vector<std::pair<int, int>> Masks(unsigned page) {
        std::vector<std::pair<int, int>> out;
        CPDE_ElementParser parser(m_out.GetPage(page), CPDF_ContentParser::kAll);
        while (parser.ParseNext()) {
            const CPDE_Element& e = parser.Current();
            if (e.Type() != CPDE_ImageXObjectType) continue;
            CPDF_ImageParams params = e.GetImageXObject().GetParams();
            EXPECT_TRUE(params.IsImageMask());
            out.emplace_back(params.GetWidth(), params.GetHeight());
        }
        return out;
    }
    std::string Messages() const { return MNTF_MessagesText(m_messages); }
    // The names of the ink layers in the layer order: the group, then its children.
    std::string LayerTree() {
        GLOB_Object props = m_out.GetRoot().Get("OCProperties");
        if (props.IsNullHandle() || props.GetType() != GLOB_TypeDict) return "none";
        std::string out;
        GLOB_Object order = props.Get("D").Get("Order");
        for (int i = 0; i < order.Length(); ++i) {
            GLOB_Object item = order.GetAt(i);
            if (item.GetType() == GLOB_TypeArray) {
                out += " [";
                for (int k = 0; k < item.Length(); ++k)
                    out += (k ? "|" : "") + CPDF_OptContentGroup(item.GetAt(k)).GetName();
                out += "]";
            } else {
                out += (out.empty() ? "" : " ") + CPDF_OptContentGroup(item).GetName();
            }
        }
        return out;
    }
    CPDF_Doc m_a, m_b, m_out;
    MNTF_InkDiffSettings m_settings;
    MNTF_UserMessages m_messages;
};

TEST_F(MNTF_InkDiffOpTest, WholeLetterPageDifferenceGivesTheMasksOfItsTiles) {
    const GRPH_Rect letter(0, 0, 612, 792);
    CPDF_Page inked = SeparationPage(m_a, "Cyan", "0 g 0 0 612 792 re f", letter);
    CPDF_Page output = m_out.CreatePage(0, letter);
    MNTF_CreateInkDiffLayersOp op = MakeOp({{0, -1}});
    bool painted = false;
    EXPECT_DOUBLE_EQ(op.CompareInk(0, 1, CPDF_MarksList(), inked, CPDF_Page(), output, painted), 100.0);
    EXPECT_TRUE(painted);
    std::vector<std::pair<int, int>> masks = Masks(0);
    ASSERT_EQ(masks.size(), 88u);
    // Strip by strip, rows of four tiles from the top: one extra column
    // each, one extra row but in the last row of tiles.
    const int widths[2][4] = {{161, 161, 161, 159}, {161, 161, 161, 158}};
    for (std::size_t k = 0; k < masks.size(); ++k) {
        const std::size_t strip = k / 44, row = (k % 44) / 4, column = k % 4;
        SCOPED_TRACE(k);
        EXPECT_EQ(masks[k].first, widths[strip][column]);
        EXPECT_EQ(masks[k].second, row < 10 ? 151 : 150);
    }
}

TEST_F(MNTF_InkDiffOpTest, ADifferenceAtAStripsLeftEdgeIsMaskedInThatStripOnly) {
    // Letter at 150 dpi is drawn whole and compared in two strips of 638
    // pixels; a bar within pixel column 638 (306.24 to 306.72 points) is
    // the second strip's first column and the extra column of the first
    // strip's last tiles. Only the second strip's first tiles mask it, as
    // when each strip was drawn on its own.
    const GRPH_Rect letter(0, 0, 612, 792);
    CPDF_Page bar = SeparationPage(m_a, "Cyan", "0 g 306.3 0 0.36 792 re f", letter);
    CPDF_Page output = m_out.CreatePage(0, letter);
    MNTF_CreateInkDiffLayersOp op = MakeOp({{0, -1}});
    bool painted = false;
    EXPECT_DOUBLE_EQ(op.CompareInk(0, 1, CPDF_MarksList(), bar, CPDF_Page(), output, painted), 100.0);
    std::vector<std::pair<int, int>> masks = Masks(0);
    ASSERT_EQ(masks.size(), 11u) << "one tile of each row of the second strip";
    for (const auto& m : masks) EXPECT_EQ(m.first, 161);
    CPDE_ElementParser parser(output, CPDF_ContentParser::kAll);
    while (parser.ParseNext()) {
        if (parser.Current().Type() == CPDE_ImageXObjectType) {
            EXPECT_NEAR(parser.Current().GraphicsState().GetCTM().e, 638 * 612.0 / 1275, 1e-6);
        }
    }
}

TEST_F(MNTF_InkDiffOpTest, InkPagesThatDrawAlikeAreNotDrawn) {
    // Pages of the same boxes, contents and resources in documents without
    // layers hold the same pixels: the comparison finds no difference
    // without drawing them. Any difference, or layers, and they are drawn.
    auto page = [](CPDF_Doc& doc, const std::string& content) {
        CPDF_Page p = SeparationPage(doc, "Black", content);
        p.GetObject().PutKey("Resources", doc.ParseObject("<< /ExtGState << /G << /CA 1 >> >> >>"));
        return p;
    };
    CPDF_Page a = page(m_a, "0 g 10 10 50 50 re f");
    CPDF_Page b = page(m_b, "0 g 10 10 50 50 re f");
    CPDF_Page c = page(m_b, "0 g 10 10 50 50 re f 1 g 0 0 1 1 re f");
    CPDF_Page output = m_out.CreatePage(0, GRPH_Rect(0, 0, 200, 200));
    MNTF_CreateInkDiffLayersOp op = MakeOp({{0, 0}});
    bool painted = true;
    std::size_t made = HOST_Draw::CountCopiesMade();
    EXPECT_EQ(op.CompareInk(0, 1, CPDF_MarksList(), a, b, output, painted), 0.0);
    EXPECT_FALSE(painted);
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), made) << "neither document was drawn";
    EXPECT_EQ(op.CompareInk(0, 1, CPDF_MarksList(), a, c, output, painted), 0.0);
    EXPECT_FALSE(painted) << "white on white";
    EXPECT_EQ(HOST_Draw::CountCopiesMade(), made + 2) << "different contents are drawn";

    b.GetObject().Get("Resources").Get("ExtGState").Get("G").PutKey("CA", m_b.ParseObject("0.5"));
    made = HOST_Draw::CountCopiesMade();
    EXPECT_EQ(op.CompareInk(0, 1, CPDF_MarksList(), a, b, output, painted), 0.0);
    EXPECT_GT(HOST_Draw::CountCopiesMade(), made) << "different resources are drawn";

    b.GetObject().Get("Resources").Get("ExtGState").Get("G").PutKey("CA", m_b.ParseObject("1"));
    m_b.GetRoot().PutKey("OCProperties", m_b.ParseObject("<< /OCGs [] /D << >> >>"));
    made = HOST_Draw::CountCopiesMade();
    EXPECT_EQ(op.CompareInk(0, 1, CPDF_MarksList(), a, b, output, painted), 0.0);
    EXPECT_GT(HOST_Draw::CountCopiesMade(), made) << "a document with layers is drawn";
}

TEST_F(MNTF_InkDiffOpTest, InkPagesThatDrawAlikeInOtherBytesAreNotDrawn) {
    // The same contents stored another way (another filter, or the same
    // filter writing other bytes, as a program writing the file again
    // does) draw the same pixels.
    const std::string content = "0 g 10 10 50 50 re f";
    std::string hex, spaced;
    for (char c : content) {
        const unsigned ch = static_cast<unsigned char>(c);
        static const char digits[] = "0123456789abcdef", upper[] = "0123456789ABCDEF";
        hex += {digits[ch >> 4], digits[ch & 15]};
        spaced += {upper[ch >> 4], upper[ch & 15], ' '};
    }
    auto page = [](CPDF_Doc& doc, const std::string& raw, bool encoded) {
        CPDF_Page p = SeparationPage(doc, "Black", "");
        GLOB_Object filter = encoded ? doc.ParseObject("/ASCIIHexDecode") : GLOB_Object();
        GLOB_Object dict = encoded ? doc.ParseObject("<< /Filter /ASCIIHexDecode >>") : doc.NewDict(0, false);
        p.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(raw + (encoded ? ">" : ""), filter), dict));
        return p;
    };
    struct Case {
        const char* what;
        std::string rawA, rawB;
        bool encodedA, encodedB;
        bool drawn;
    };
    const Case cases[] = {
        {"plain against hex", content, hex, false, true, false},
        {"hex against other hex bytes", hex, spaced, true, true, false},
        {"other contents", content, spaced + "30", false, true, true},
    };
    CPDF_Page output = m_out.CreatePage(0, GRPH_Rect(0, 0, 200, 200));
    MNTF_CreateInkDiffLayersOp op = MakeOp({{0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDF_Page a = page(m_a, c.rawA, c.encodedA);
        CPDF_Page b = page(m_b, c.rawB, c.encodedB);
        const std::size_t made = HOST_Draw::CountCopiesMade();
        bool painted = true;
        op.CompareInk(0, 1, CPDF_MarksList(), a, b, output, painted);
        EXPECT_EQ(HOST_Draw::CountCopiesMade() != made, c.drawn);
    }
}

TEST_F(MNTF_InkDiffOpTest, EqualInksGiveNoMasksAndOneStripNoOverlap) {
    CPDF_Page a = SeparationPage(m_a, "Black", "0 g 10 10 50 50 re f");
    CPDF_Page b = SeparationPage(m_b, "Black", "0 g 10 10 50 50 re f");
    CPDF_Page c = SeparationPage(m_b, "Black", "0 g 10 10 50 50 re f 0 g 100 100 20 20 re f");
    CPDF_Page output = m_out.CreatePage(0, GRPH_Rect(0, 0, 200, 200));
    MNTF_CreateInkDiffLayersOp op = MakeOp({{0, 0}});
    bool painted = true;
    EXPECT_EQ(op.CompareInk(0, 1, CPDF_MarksList(), a, b, output, painted), 0.0);
    EXPECT_FALSE(painted);
    EXPECT_TRUE(output.GetContents().IsNullHandle() || Masks(0).empty()) << "the page stays untouched";
    const double p = op.CompareInk(0, 1, CPDF_MarksList(), a, c, output, painted);
    // 50 x 50 points equal, 20 x 20 differing: 400 / 2900 of the inked area.
    EXPECT_NEAR(p, 100.0 * 400 / 2900, 1.0);
    for (const auto& m : Masks(0)) {
        EXPECT_LE(m.first, 417);
        EXPECT_LE(m.second, 417);
    }
    EXPECT_EQ(Masks(0).size(), 1u) << "one tile holds the whole difference";
}

TEST_F(MNTF_InkDiffOpTest, SeparationsArePairedByInk) {
    std::vector<CPDF_Page> a = {SeparationPage(m_a, "Cyan", ""), SeparationPage(m_a, "Black", ""),
                                SeparationPage(m_a, "Gold", "")};
    std::vector<CPDF_Page> b = {SeparationPage(m_b, "Black", ""), SeparationPage(m_b, "Silver", "")};
    std::vector<std::pair<CPDF_Page, CPDF_Page>> pairs;
    MNTF_CreateInkDiffLayersOp::MatchSeparations(a, b, pairs);
    auto name = [](const CPDF_Page& p) {
        return p.GetObject().IsNullHandle() ? std::string("-") : MNTF_CreateInkDiffLayersOp::GetInkName(p);
    };
    std::string text;
    for (const auto& [pa, pb] : pairs) text += "(" + name(pa) + "," + name(pb) + ")";
    EXPECT_EQ(text, "(Cyan,-)(Black,Black)(Gold,-)(-,Silver)");
}

TEST_F(MNTF_InkDiffOpTest, CompositePagesAreSeparatedAndOnlyChangedInksGetLayers) {
    // Cyan moves; black, magenta and yellow stay.
    MNTF_AddPage(m_a, "0 0 0 1 k 10 10 50 50 re f 1 0 0 0 k 100 100 40 40 re f");
    MNTF_AddPage(m_b, "0 0 0 1 k 10 10 50 50 re f 1 0 0 0 k 120 100 40 40 re f");
    ASSERT_TRUE(Run({{0, 0}}));
    const std::string messages = Messages();
    EXPECT_NE(messages.find("1566013(0,Cyan,"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Black,0.00"), std::string::npos) << messages;
    EXPECT_EQ(LayerTree().rfind("Ink Differences [Cyan (", 0), 0u) << LayerTree();
    EXPECT_EQ(LayerTree().find("Black"), std::string::npos);
    EXPECT_EQ(m_out.GetRoot().Get("PageMode").GetName(), "UseOC");
    EXPECT_FALSE(Masks(0).empty());
}

// A composite page written without resources is separated as one with
// empty resources.
TEST_F(MNTF_InkDiffOpTest, CompositePagesWithoutResourcesAreSeparated) {
    CPDF_Page a = MNTF_AddPage(m_a, "0 0 0 1 k 10 10 50 50 re f 1 0 0 0 k 100 100 40 40 re f");
    CPDF_Page b = MNTF_AddPage(m_b, "0 0 0 1 k 10 10 50 50 re f 1 0 0 0 k 120 100 40 40 re f");
    a.GetObject().Remove("Resources");
    b.GetObject().Remove("Resources");
    ASSERT_TRUE(Run({{0, 0}}));
    const std::string messages = Messages();
    EXPECT_NE(messages.find("1566013(0,Cyan,"), std::string::npos) << messages;
    EXPECT_EQ(LayerTree().rfind("Ink Differences [Cyan (", 0), 0u) << LayerTree();
    EXPECT_FALSE(Masks(0).empty());
}

// The separations show what a reader shows: a layer off in one version and
// on in the other gives its inks a difference (the red box: magenta and
// yellow; its words: black), and none to cyan.
TEST_F(MNTF_InkDiffOpTest, ALayerSwitchedOnIsADifferenceOfItsInks) {
    m_a.Close();
    m_b.Close();
    m_a = MNTF_OpenPDF(MNTF_TestData("hidden_layer_new.pdf"));
    m_b = MNTF_OpenPDF(MNTF_TestData("hidden_layer_new_on.pdf"));
    ASSERT_TRUE(Run({{0, 0}}));
    const std::string tree = LayerTree();
    for (const char* ink : {"Magenta", "Yellow", "Black"}) EXPECT_NE(tree.find(ink), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Cyan"), std::string::npos) << tree;
}

TEST_F(MNTF_InkDiffOpTest, SeveralPairsKeepOneLayerPerInkNamedAfterIt) {
    MNTF_AddPage(m_a, "1 0 0 0 k 100 100 40 40 re f");
    MNTF_AddPage(m_b, "1 0 0 0 k 120 100 40 40 re f");
    MNTF_AddPage(m_a, "1 0 0 0 k 10 10 40 40 re f 0 0 0 1 k 0 0 5 5 re f");
    MNTF_AddPage(m_b, "1 0 0 0 k 10 20 40 40 re f");
    ASSERT_TRUE(Run({{0, 0}, {1, 1}}));
    EXPECT_EQ(LayerTree(), "Ink Differences [Cyan|Black]");
}

TEST_F(MNTF_InkDiffOpTest, IdenticalPagesGiveNoLayerTree) {
    MNTF_AddPage(m_a, "1 0 0 0 k 100 100 40 40 re f");
    MNTF_AddPage(m_b, "1 0 0 0 k 100 100 40 40 re f");
    ASSERT_TRUE(Run({{0, 0}}));
    EXPECT_EQ(LayerTree(), "none");
    EXPECT_TRUE(Masks(0).empty());
}

TEST_F(MNTF_InkDiffOpTest, ComparePixelsGivesTheTilesOwnCounts) {
    // The counts are the tile's, whatever the caller's variables held
    // before: a differing tile, then an equal one.
    std::vector<int> left{255, 0, 0, 255}, right{255, 255, 0, 255};
    Row a(left), b(right);
    MNTF_CreateInkDiffLayersOp op = MakeOp({});
    struct Case {
        const Row& other;
        bool differs;
        std::uint32_t inked, differing;
    } cases[] = {{b, true, 2, 1}, {a, false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differs ? "differing tile" : "equal tile");
        GLOB_Object image;
        std::uint32_t inked = 1000, differing = 1000;
        EXPECT_EQ(op.ComparePixels(a.plane, c.other.plane, 0, 0, 4, 1, 0, 3, m_out, image, inked, differing),
                  c.differs);
        EXPECT_EQ(inked, c.inked);
        EXPECT_EQ(differing, c.differing);
        EXPECT_EQ(image.IsNullHandle(), !c.differs);
    }
}

TEST_F(MNTF_InkDiffOpTest, SeparationPagesGoStraightIntoTheNamedGroup) {
    SeparationPage(m_a, "Black", "0 g 10 10 50 50 re f");
    SeparationPage(m_b, "Black", "0 g 20 10 50 50 re f");
    ASSERT_TRUE(Run({{0, 0}}));
    EXPECT_EQ(LayerTree().rfind("Black (", 0), 0u) << LayerTree();
}

TEST_F(MNTF_InkDiffOpTest, MissingPageIsComparedAgainstBlankAndMediaBoxesMustAgree) {
    MNTF_AddPage(m_a, "0 0 0 1 k 10 10 50 50 re f");
    MNTF_AddPage(m_a, "0 0 0 1 k 10 10 50 50 re f");
    MNTF_AddPage(m_b, "0 0 0 1 k 10 10 50 50 re f", GRPH_Rect(0, 0, 300, 200));
    ASSERT_TRUE(Run({{0, 0}, {1, -1}}));
    const std::string messages = Messages();
    EXPECT_NE(messages.find("1566010(0)"), std::string::npos) << messages;
    EXPECT_NE(messages.find("1566013(1,Cyan,0.00,Magenta,0.00,Yellow,0.00,Black,100.00)"), std::string::npos)
        << messages;
}

TEST_F(MNTF_InkDiffOpTest, APageThatCannotBeSeparatedCostsOnlyItsPair) {
    // A form that draws itself cannot be separated.
    CPDF_Page bad = MNTF_AddPage(m_a, "/Fm Do");
    GLOB_Object form = m_a.NewStream(GLOB_StreamData(std::string("0 0 0 1 k 0 0 9 9 re f /Fm Do")),
                                     m_a.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>"));
    GLOB_Object xobjects = m_a.NewDict(1, false);
    xobjects.PutKey("Fm", form);
    GLOB_Object resources = m_a.NewDict(1, false);
    resources.PutKey("XObject", xobjects);
    form.GetStreamDict().PutKey("Resources", resources);
    bad.GetObject().PutKey("Resources", resources);
    MNTF_AddPage(m_b, "0 0 0 1 k 10 10 50 50 re f");
    MNTF_AddPage(m_a, "0 0 0 1 k 10 10 50 50 re f");
    MNTF_AddPage(m_b, "0 0 0 1 k 20 10 50 50 re f");
    ASSERT_TRUE(Run({{0, 0}, {1, 1}}));
    const std::string messages = Messages();
    EXPECT_EQ(messages.rfind("1566014(0,", 0), 0u) << messages;
    EXPECT_NE(messages.find("1566013(1,"), std::string::npos) << messages;
    EXPECT_EQ(LayerTree(), "Ink Differences [Black]");
}

// A spot ink that the pages' trapping information does not list (it lists
// the four process inks only) is separated and compared as on pages without
// trapping information: its tint change gives it a layer of its own.
TEST_F(MNTF_InkDiffOpTest, ASpotInkTheTrappingInformationLeavesOutIsSeparated) {
    for (bool trapped : {true, false}) {
        SetUp();
        m_messages.Clear();
        m_a = MNTF_OpenPDF(MNTF_TestData("spot_tint_trapped_a.pdf"));
        m_b = MNTF_OpenPDF(MNTF_TestData("spot_tint_trapped_b.pdf"));
        if (!trapped)
            for (CPDF_Doc* doc : {&m_a, &m_b}) doc->GetPage(0).GetObject().Remove("VORN_Tools");
        ASSERT_TRUE(Run({{0, 0}})) << trapped;
        const std::string messages = Messages();
        EXPECT_EQ(messages.find("1566014("), std::string::npos) << messages;
        // Every ink of the pages is compared; only the changed one differs.
        EXPECT_EQ(messages, "1566013(0,Cyan,0.00,Magenta,0.00,Yellow,0.00,Black,0.00,Gold,0.00,PANTONE 185 C,50.09)");
        EXPECT_EQ(LayerTree().rfind("Ink Differences [PANTONE 185 C (", 0), 0u) << LayerTree();
        EXPECT_FALSE(Masks(0).empty());
        TearDown();
    }
}

TEST_F(MNTF_InkDiffOpTest, MasksOfATinyDifferenceAreOnAListedLayer) {
    // One differing pixel (a speck at the centre of pixel 2000, 2000)
    // against about 15.7 million inked ones: the percentage is under
    // 1/65535, but the mask is painted, so its layer is listed.
    const GRPH_Rect box(0, 0, 1900, 1900);
    SeparationPage(m_a, "Black", "0 g 0 0 1900 1900 re f", box);
    SeparationPage(m_b, "Black", "0 g 0 0 1900 1900 re f 1 g 959.92 939.78 0.3 0.3 re f", box);
    m_settings.SetTolerance(0.1);
    ASSERT_TRUE(Run({{0, 0}}));
    ASSERT_EQ(Masks(0).size(), 1u);
    EXPECT_EQ(LayerTree(), "Black (0.01%)");
    EXPECT_NE(Messages().find("Black,0.01"), std::string::npos) << Messages();
}

// Counts the progress reports and asks for cancel from the k-th on.
class CancelAt : public GNRC_CancelCallback {
public:
    explicit CancelAt(int k) : m_k(k) {}
    bool OnProgress(double) override {
        ++calls;
        if (calls > m_k) ++after;
        return calls >= m_k;
    }
    int calls = 0, after = 0;

private:
    int m_k;
};

TEST_F(MNTF_InkDiffOpTest, CancelStopsAtOnceAndWritesNoLayerTree) {
    // A tall page in two strips; the host asks the render callback while it draws.
    const GRPH_Rect tall(0, 0, 200, 2000);
    SeparationPage(m_a, "Black", "0 g 10 10 50 1900 re f", tall);
    SeparationPage(m_b, "Black", "0 g 20 10 50 1900 re f", tall);
    // The first run reads and caches what later runs find ready, so the
    // reports are counted on the second.
    CancelAt never(1 << 30);
    for (int run = 0; run < 2; ++run) {
        never.calls = 0;
        m_out.Close();
        m_out = MNTF_NewPDF();
        MNTF_CreateInkDiffLayersOp op = MakeOp({{0, 0}});
        op.Prepare(&never, 0);
        ASSERT_TRUE(op.Run(nullptr));
    }
    ASSERT_GT(never.calls, 8);
    for (int k : {1, never.calls / 4, never.calls / 2, never.calls - 1}) {
        SCOPED_TRACE(k);
        m_out.Close();
        m_out = MNTF_NewPDF();
        CancelAt cancel(k);
        const bool done = Run({{0, 0}}, &cancel);
        // How often the renderer asks depends on its timing: a run that
        // ended before the k-th report had nothing to cancel.
        if (cancel.calls < k) {
            EXPECT_TRUE(done);
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_LE(cancel.after, 1) << "the run ends at the report that asks for cancel";
        EXPECT_FALSE(m_out.GetRoot().Known("OCProperties"));
        EXPECT_FALSE(m_out.GetRoot().Known("PageMode"));
    }
}

TEST_F(MNTF_InkDiffOpTest, FactoryMakesTheInkOperation) {
    const MNTF_CompareOpFactory factory{GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()};
    std::vector<GNRC_Operation> ops = factory.MakeInkDiffOps(m_a, m_b, {}, m_settings, m_out);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].GetName(), L"Evaluating Ink Differences");
    EXPECT_TRUE(ops[0].Run(nullptr)) << "no pairs: nothing to do";
    EXPECT_FALSE(m_out.GetRoot().Known("OCProperties"));
}

}  // namespace
