// Ink pages drawn together: which pages can share a drawing, and that each
// channel of a shared drawing holds exactly the levels of its page drawn
// alone in grey, on the separations of real pages (shadings, text, strokes)
// of both versions of a pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "MNTF/MNTF_CreateInkDiffLayersOp.h"
#include "MNTF/MNTF_InkPack.h"
#include "MNTF_TestUtil.h"
#include "PRND/PRND_PDDrawParams.h"
#include "PRND/PRND_Utils.h"

namespace {

// The tables add their made-up pages to m_doc, while the tests on real pages open documents of
// their own. gtest builds a new fixture for each test, so the pages that one test adds are gone in
// the next.
class MNTF_InkPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_doc = MNTF_NewPDF();
    }
    // gtest also runs this after a fatal assertion in the test body or in SetUp, hence the check
    // that a document is open.
    void TearDown() override {
        if (m_doc.IsOpen()) m_doc.Close();
    }
    // A page of the content with the resources (PDF syntax).
    CPDF_Page Page(const std::string& content, const std::string& resources = "<< >>") {
        // The resources are parsed by m_doc, the document that owns the page, and replace whatever
        // resources the page had. Pages stay in m_doc until TearDown closes it, so a table of
        // cases leaves two more pages there for each case.
        CPDF_Page page = MNTF_AddPage(m_doc, content);
        page.GetObject().PutKey("Resources", m_doc.ParseObject(resources));
        return page;
    }
    CPDF_Doc m_doc;
};

TEST_F(MNTF_InkPackTest, PagesThatDifferOnlyInGreysAndShadingFunctionsArePacked) {
    // An axial shading along x from 0 to 100 whose start level is left open as %0. With "0.7" the
    // function runs from 0.7 to 1, so it gives 0.85 at x = 50. Geometry and colour space stay the
    // same, and only the function changes between two uses.
    const std::string shading = "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                                "/DeviceGray /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] "
                                "/C0 [%0] /C1 [1] /N 1 >> >> >> >> >>";
    // Takes the text by value, so the template itself keeps its %0 for the next case. Only the
    // first %0 is replaced, and a text without one would make replace throw.
    auto with = [](std::string text, const std::string& value) { return text.replace(text.find("%0"), 2, value); };
    // Ends in a space so that a painting operator can follow directly, as in path + "f".
    const std::string path = "10 10 m 90 10 l 50 80 l h ";
    const std::string kFont = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // Packable is not a test of equality: the XObject and inline image rows have identical pages
    // and are still refused. The string row keeps its parenthesis open with an escape, so "0.5 g"
    // is text that is shown and not an operator. Luminosity computes each channel from all of
    // them, which would mix the pages of a pack, whereas a constant alpha or a line width acts on
    // each channel alike.
    const struct Case {
        const char* name;
        std::string contentA, resourcesA, contentB, resourcesB;
        bool packable;
    } cases[] = {
        {"other grey levels", "0.5 g 0 0 9 9 re f 0.2 G 1 w " + path + "S", "<< >>",
         "1 g 0 0 9 9 re f 0 G 1 w " + path + "S", "<< >>", true},
        {"other shading functions", "/Pattern cs /P0 scn " + path + "f", with(shading, "0"),
         "/Pattern cs /P0 scn " + path + "f", with(shading, "0.7"), true},
        {"text in other greys", "BT /F1 12 Tf 0.3 g 5 5 Td (ab) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
         "BT /F1 12 Tf 0.9 g 5 5 Td (ab) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>", true},
        {"other geometry", "0 g 0 0 9 9 re f", "<< >>", "0 g 0 0 9 8 re f", "<< >>", false},
        {"a string that reads like a grey level", "BT /F1 12 Tf (x\\) 0.5 g) Tj ET", kFont,
         "BT /F1 12 Tf (x\\) 0.7 g) Tj ET", kFont, false},
        {"a comment that reads like a grey level", "% 0.5 g\n0 0 9 9 re f", "<< >>", "% 0.7 g\n0 0 9 9 re f",
         "<< >>", false},
        {"a grey level of two operands", "0 0.5 g 0 0 9 9 re f", "<< >>", "0 0.7 g 0 0 9 9 re f", "<< >>", false},
        {"another operator", "0 g 0 0 9 9 re f", "<< >>", "0 g 0 0 9 9 re S", "<< >>", false},
        {"a colour other than a grey level", "0 0 0 rg 0 0 9 9 re f", "<< >>", "1 0 0 rg 0 0 9 9 re f", "<< >>",
         false},
        {"more contents", "0 g 0 0 9 9 re f", "<< >>", "0 g 0 0 9 9 re f 0 0 1 1 re f", "<< >>", false},
        {"other text", "BT /F1 12 Tf 0 g (ab) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
         "BT /F1 12 Tf 0 g (ac) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>", false},
        {"other fonts", "BT /F1 12 Tf 0 g (ab) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
         "BT /F1 12 Tf 0 g (ab) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>", false},
        {"an XObject", "/Im0 Do", "<< /XObject << >> >>", "/Im0 Do", "<< /XObject << >> >>", false},
        {"an inline image", "BI /W 1 /H 1 /BPC 8 /CS /G ID x EI", "<< >>", "BI /W 1 /H 1 /BPC 8 /CS /G ID x EI",
         "<< >>", false},
        {"a blend mode that mixes the channels", "/G0 gs 0 g 0 0 9 9 re f",
         "<< /ExtGState << /G0 << /BM /Luminosity >> >> >>", "/G0 gs 0.5 g 0 0 9 9 re f",
         "<< /ExtGState << /G0 << /BM /Luminosity >> >> >>", false},
        {"a soft mask", "/G0 gs 0 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /SMask << /S /Luminosity >> >> >> >>",
         "/G0 gs 0.5 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /SMask << /S /Luminosity >> >> >> >>", false},
        {"a plain graphics state", "/G0 gs 0 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /CA 0.5 /LW 2 >> >> >>",
         "/G0 gs 0.5 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /CA 0.5 /LW 2 >> >> >>", true},
        {"a shading with a background", "/Pattern cs /P0 scn " + path + "f",
         "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Background [0] "
         "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >> >>",
         "/Pattern cs /P0 scn " + path + "f",
         "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Background [0] "
         "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> >> >> >> >>",
         false},
        {"shadings of other geometry", "/Pattern cs /P0 scn " + path + "f", with(shading, "0"),
         "/Pattern cs /P0 scn " + path + "f",
         "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
         "/Coords [0 0 90 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >> >>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPDF_Page a = Page(c.contentA, c.resourcesA), b = Page(c.contentB, c.resourcesB);
        EXPECT_EQ(MNTF_InkPack::Packable(a, b), c.packable);
    }
    // The pair is first shown to be packable, so that the refusal below can come only from the
    // Group key added to one of the two pages.
    CPDF_Page grouped = Page("0 g 0 0 9 9 re f"), plain = Page("0.5 g 0 0 9 9 re f");
    EXPECT_TRUE(MNTF_InkPack::Packable(grouped, plain));
    grouped.GetObject().PutKey("Group", m_doc.ParseObject("<< /S /Transparency /CS /DeviceGray >>"));
    EXPECT_FALSE(MNTF_InkPack::Packable(grouped, plain)) << "a transparency group blends in its own space";
}

// The ink pages of the separations of both versions of each pair, packed
// as the compare packs them (each with the first of its pack that takes
// it), drawn together at 150 dpi and alone in grey: every channel holds
// the levels of its page drawn alone.
TEST_F(MNTF_InkPackTest, EachChannelOfAPackedDrawingIsItsPageDrawnAlone) {
    // Totals over all the file pairs. They are checked at the end, because the loops would also
    // pass if no ink found a partner or all the pages were blank.
    std::size_t packs = 0, checked = 0;
    for (const char* name : {"shaded", "real_gs", "real_tex", "spots"}) {
        SCOPED_TRACE(name);
        // Both lists stay open until the drawing of this pair is done, since inks holds pages that
        // live in the separated documents.
        std::vector<CPDF_Doc> docs, separated;
        std::vector<CPDF_Page> inks;
        for (const char* side : {"_a.pdf", "_b.pdf"}) {
            docs.push_back(MNTF_OpenPDF(MNTF_TestData(std::string(name) + side)));
            std::vector<CPDF_Page> pageInks;
            separated.push_back(
                MNTF_CreateInkDiffLayersOp::SeparatePage(0, 1, nullptr, 0, true, docs.back().GetPage(0), pageInks));
            // A's inks come first and B's follow in the same list, so a pack may hold pages of
            // both versions.
            inks.insert(inks.end(), pageInks.begin(), pageInks.end());
        }
        const CPDF_Page& first = inks.front();
        // One raster, made from the boxes of the first ink, serves all the inks of both versions.
        // Packs and single pages thus fall on the same pixel grid and can be compared byte by
        // byte.
        const MNTF_InkRaster r = MNTF_InkRaster::Make(first.GetMediaBox(), first.GetCropBox(), 150, 0.01171875);
        PRND_PDDrawParams params;
        params.SetUpdateRect(r.area);
        // Moves the area's top left corner to pixel (0, 0) and turns y over, as PDF counts upwards
        // and image rows downwards. With a scale of 2 and an area from (10, 10) to (110, 210), the
        // point (10, 210) goes to (0, 0) and (110, 10) to (200, 400).
        params.SetMatrix(GRPH_Matrix(r.sx, 0, 0, -r.sy, -r.sx * r.area.x0, r.sy * r.area.y1));
        CPDF_Doc packDoc;
        CPDF_PDFL_NewDoc(packDoc);
        packDoc.NewDocument();
        std::vector<bool> packed(inks.size(), false);
        // Greedy packing: each ink not yet taken opens a pack and collects later inks until the
        // channels are full. Candidates are compared with the opening ink only, not with the other
        // members. If ink 0 takes 2 and 3, ink 1 goes on to try 4.
        for (std::size_t i = 0; i < inks.size(); ++i) {
            if (packed[i]) continue;
            std::vector<CPDF_Page> members{inks[i]};
            for (std::size_t t = i + 1; t < inks.size() && members.size() < MNTF_InkPack::kChannels; ++t)
                if (!packed[t] && MNTF_InkPack::Packable(inks[i], inks[t])) {
                    members.push_back(inks[t]);
                    packed[t] = true;
                }
            // An ink without a partner has no shared drawing to check.
            if (members.size() < 2) continue;
            ++packs;
            PRND_Image colour;
            // 32 bits a pixel, so that each member's level has a byte of its own in the pixel's
            // word. The single pages below are drawn at 8 bits.
            colour.Create(r.width, r.height, 32);
            // The pack and its members are drawn with the same parameters and the same last
            // argument, which leaves the packing as the only thing that could change a level.
            PRND_Utils::RenderPage(MNTF_InkPack::MakePage(packDoc, members), params, colour, false);
            // The pointer is used for all the members, so the image stays locked until the loop
            // over them ends.
            const std::uint8_t* c = colour.LockBits();
            for (std::size_t k = 0; k < members.size(); ++k) {
                SCOPED_TRACE(MNTF_CreateInkDiffLayersOp::GetInkName(members[k]) + " in channel " + std::to_string(k));
                PRND_Image grey;
                grey.Create(r.width, r.height, 8);
                PRND_Utils::RenderPage(members[k], params, grey, false);
                const std::uint8_t* g = grey.LockBits();
                // Mismatches are counted and tested once per member, so that a bad channel gives
                // one failure instead of one for each pixel.
                std::size_t unlike = 0, inked = 0;
                for (std::uint32_t y = 0; y < r.height; ++y)
                    for (std::uint32_t x = 0; x < r.width; ++x) {
                        // Rows are found by the stride in bytes, which may be larger than the
                        // pixels need, and only then is the row indexed in whole 32-bit words. The
                        // cast makes the product a size_t.
                        const std::uint32_t word =
                            reinterpret_cast<const std::uint32_t*>(c + y * static_cast<std::size_t>(colour.GetStride()))[x];
                        const std::uint8_t level = g[y * static_cast<std::size_t>(grey.GetStride()) + x];
                        // Shift gives the position of the member's byte in the word. With a shift
                        // of 8, the word 0x00FF8040 yields 0x80, which must be the grey level 128.
                        unlike += ((word >> MNTF_InkPack::Shift(k)) & 0xFF) != level;
                        // White paper is 255 in the grey drawing, so anything else is ink.
                        inked += level != 255;
                    }
                grey.UnlockBits();
                EXPECT_EQ(unlike, 0u);
                // A blank page must match too, but it proves little and does not count towards the
                // minimum.
                checked += inked > 0;
            }
            colour.UnlockBits();
        }
        packDoc.Close();
        for (CPDF_Doc& d : separated) d.Close();
        for (CPDF_Doc& d : docs) d.Close();
    }
    // A pack has at least two members, so four packs bring at least eight pages, which is the
    // second minimum if all of them carry ink.
    EXPECT_GE(packs, 4u);
    EXPECT_GE(checked, 8u) << "inked pages were compared";
}

// Which paintings of B's page differ from A's, and which are not followed.
TEST_F(MNTF_InkPackTest, PaintingsThatDifferAreTheOnesOfOtherGreysOrShadings) {
    const std::string pattern = "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                                "/DeviceGray /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] "
                                "/C0 [%0] /C1 [1] /N 1 >> >> >> >> >>";
    auto with = [](std::string text, const std::string& value) { return text.replace(text.find("%0"), 2, value); };
    const std::string kFont = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // A refused pair must also leave no paintings and no unknownDiffers, since those checks run
    // for every row. In "a grey level restored", Q brings back the initial grey, so only the first
    // painting differs: "ds". In the stroke row, G matters to B, which strokes, but not to the
    // later f. Text has no known box and gives D or u, and so does a stroke whose width may come
    // from a graphics state.
    const struct Case {
        const char* name;
        std::string contentA, resourcesA, contentB, resourcesB;
        bool read;
        std::string differs;  // per painting: d differs, s same; D and u the same of no known box
    } cases[] = {
        {"a grey level changed", "0.5 g 0 0 9 9 re f 0.2 g 20 0 9 9 re f", "<< >>",
         "0.5 g 0 0 9 9 re f 0.3 g 20 0 9 9 re f", "<< >>", true, "sd"},
        {"a grey level restored", "q 0.1 g 0 0 9 9 re f Q 20 0 9 9 re f", "<< >>",
         "q 0.2 g 0 0 9 9 re f Q 20 0 9 9 re f", "<< >>", true, "ds"},
        {"a stroke's grey level", "0.5 G 0.5 g 0 0 9 9 re B 0 0 9 9 re f", "<< >>",
         "0.6 G 0.5 g 0 0 9 9 re B 0 0 9 9 re f", "<< >>", true, "ds"},
        {"a shading function changed", "/Pattern cs /P0 scn 0 0 9 9 re f 0 g 20 0 9 9 re f", with(pattern, "0"),
         "/Pattern cs /P0 scn 0 0 9 9 re f 0 g 20 0 9 9 re f", with(pattern, "0.5"), true, "ds"},
        {"a stroke after a graphics state", "/G0 gs 0 G 0 0 9 9 re S", "<< /ExtGState << /G0 << /LW 3 >> >> >>",
         "/G0 gs 0 G 0 0 9 9 re S", "<< /ExtGState << /G0 << /LW 3 >> >> >>", true, "u"},
        {"a clip narrows the box", "0 0 5 5 re W n 0 g 0 0 90 90 re f", "<< >>",
         "0 0 5 5 re W n 0.5 g 0 0 90 90 re f", "<< >>", true, "d"},
        {"other geometry", "0 g 0 0 9 9 re f", "<< >>", "0 g 0 0 9 8 re f", "<< >>", false, ""},
        {"text in another grey", "0 g 0 0 9 9 re f BT /F1 12 Tf 0 g (ab) Tj ET", kFont,
         "0 g 0 0 9 9 re f BT /F1 12 Tf 0.5 g (ab) Tj ET", kFont, true, "sD"},
        {"text in the same grey", "BT /F1 12 Tf 0 g (ab) Tj ET", kFont, "BT /F1 12 Tf 0 g (ab) Tj ET", kFont, true,
         "u"},
        {"text that clips", "BT /F1 12 Tf 7 Tr (ab) Tj ET", kFont, "BT /F1 12 Tf 7 Tr (ab) Tj ET", kFont, false, ""},
        {"text of glyph procedures", "BT /F1 12 Tf (a) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /CharProcs << >> >> >> >>",
         "BT /F1 12 Tf (a) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /CharProcs << >> >> >> >>",
         false, ""},
        {"an XObject", "/Im0 Do", "<< /XObject << >> >>", "/Im0 Do", "<< /XObject << >> >>", false, ""},
        {"other resources", "/G0 gs 0 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /CA 0.5 >> >> >>",
         "/G0 gs 0 g 0 0 9 9 re f", "<< /ExtGState << /G0 << /CA 0.7 >> >> >>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPDF_Page a = Page(c.contentA, c.resourcesA), b = Page(c.contentB, c.resourcesB);
        MNTF_InkPack::Paintings paintings;
        // Fatal, so a wrong verdict here ends the whole test and the later rows are not run.
        ASSERT_EQ(MNTF_InkPack::ReadPaintings(a, b, paintings), c.read);
        std::string differs;
        for (const MNTF_InkPack::Paintings::Paint& p : paintings.paints)
            differs += p.known ? (p.differs ? 'd' : 's') : (p.differs ? 'D' : 'u');
        EXPECT_EQ(differs, c.differs);
        // The flag sums up the list: it is set exactly when some painting differs without a known
        // box.
        EXPECT_EQ(paintings.unknownDiffers, differs.find('D') != std::string::npos);
        // The rectangle reaches to 90 but the clip ends at 5, so the box must be cut to what can
        // really be painted. The size is asserted first because the next line indexes the list.
        if (std::string(c.name) == "a clip narrows the box") {
            ASSERT_EQ(paintings.paints.size(), 1u);
            EXPECT_EQ(paintings.paints[0].box.x1, 5);
        }
    }
}

// On the separations of real pages, B's drawing agrees with A's outside the
// boxes (with their margin of three pixels) of the paintings that differ,
// and inside them B's contents without the paintings that reach none of
// the boxes draw the pixels of B's whole contents.
TEST_F(MNTF_InkPackTest, BDrawnWithoutPaintingsAwayFromItsDifferencesIsBWhereItDiffers) {
    // Kept over all the file pairs, to show at the end that some inks were really drawn in part
    // and that A and B really differed.
    std::size_t subsets = 0, differing = 0;
    for (const char* name : {"shaded", "real_gs", "real_tex", "spots"}) {
        SCOPED_TRACE(name);
        std::vector<CPDF_Doc> docs, separated;
        std::vector<CPDF_Page> inks[2];  // pages that are not read are drawn whole by the compare
        for (int side = 0; side < 2; ++side) {
            docs.push_back(MNTF_OpenPDF(MNTF_TestData(std::string(name) + (side ? "_b.pdf" : "_a.pdf"))));
            separated.push_back(
                MNTF_CreateInkDiffLayersOp::SeparatePage(0, 1, nullptr, 0, true, docs.back().GetPage(0), inks[side]));
        }
        std::vector<std::pair<CPDF_Page, CPDF_Page>> pairs;
        // Pairs the inks of A with those of B. Either side of a pair can be null, which the loop
        // checks before it reads the pages.
        MNTF_CreateInkDiffLayersOp::MatchSeparations(inks[0], inks[1], pairs);
        for (const auto& pair : pairs) {
            MNTF_InkPack::Paintings paintings;
            // Without a box for each differing painting there is no region to hold the comparison
            // to, so such pairs are passed over, as are those that ReadPaintings refuses.
            if (pair.first.IsNull() || pair.second.IsNull() ||
                !MNTF_InkPack::ReadPaintings(pair.first, pair.second, paintings) || paintings.unknownDiffers)
                continue;
            SCOPED_TRACE(MNTF_CreateInkDiffLayersOp::GetInkName(pair.first));
            const MNTF_InkRaster r =
                MNTF_InkRaster::Make(pair.first.GetMediaBox(), pair.first.GetCropBox(), 150, 0.01171875);
            // Turns a box in page units into pixels, rounded outwards and widened by three. The
            // top row comes from y1 because y is turned over. With a scale of 2 and an area
            // starting at 0, x from 10.2 to 19.1 becomes 17 to 42.
            auto pixels = [&](const GRPH_Rect& b) {
                // Limits the value while it is still a double: the margin can make it negative,
                // and converting a negative double to an unsigned integer is undefined.
                auto clamp = [](double v, std::uint32_t limit) {
                    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
                };
                return MNTF_InkRaster::Pixels{clamp(std::floor((b.x0 - r.area.x0) * r.sx) - 3, r.width),
                                              clamp(std::floor((r.area.y1 - b.y1) * r.sy) - 3, r.height),
                                              clamp(std::ceil((b.x1 - r.area.x0) * r.sx) + 3, r.width),
                                              clamp(std::ceil((r.area.y1 - b.y0) * r.sy) + 3, r.height)};
            };
            // The ranges are half open, so boxes that only touch do not meet: 0 to 10 and 10 to 20
            // share no pixel.
            auto meet = [](const MNTF_InkRaster::Pixels& a, const MNTF_InkRaster::Pixels& b) {
                return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            };
            // Every differing painting has a known box here, as pairs with unknownDiffers were
            // skipped. If nothing differs the region is empty, and A and B must then agree on the
            // whole page.
            std::vector<MNTF_InkRaster::Pixels> region;
            for (const auto& p : paintings.paints)
                if (p.differs) region.push_back(pixels(p.box));
            std::vector<bool> leftOut(paintings.paints.size(), false);
            // Leaves out a painting only if its box is known and meets no differing box; one
            // without a known box might reach the region and stays. At a scale of 2, boxes at x 0
            // to 9 and 20 to 29 become pixels 0 to 21 and 37 to 61, so a change in the second lets
            // the first go.
            for (std::size_t i = 0; i < leftOut.size(); ++i)
                leftOut[i] = paintings.paints[i].known &&
                             std::none_of(region.begin(), region.end(),
                                          [&](const auto& d) { return meet(pixels(paintings.paints[i].box), d); });
            // With nothing left out, the reduced page would just be B again.
            if (std::find(leftOut.begin(), leftOut.end(), true) == leftOut.end()) continue;
            ++subsets;
            CPDF_Doc& docB = separated[1];
            // The reduced page is made in B's own separated document, so it can use the resources
            // object of B's page directly. It takes B's boxes as well, and differs from B in its
            // contents alone.
            CPDF_Page less = docB.CreatePage(static_cast<int>(docB.GetPageCount()), pair.second.GetMediaBox());
            less.SetBox("CropBox", pair.second.GetCropBox());
            // leftOut is indexed like paintings.paints, so the two must keep the same length and
            // order.
            less.SetContents(docB.NewStream(GLOB_StreamData(MNTF_InkPack::WithoutPaintings(paintings, leftOut)),
                                            docB.NewDict(1, false)));
            less.SetResources(pair.second.GetResources().GetObject());
            PRND_PDDrawParams params;
            params.SetUpdateRect(r.area);
            params.SetMatrix(GRPH_Matrix(r.sx, 0, 0, -r.sy, -r.sx * r.area.x0, r.sy * r.area.y1));
            PRND_Image drawn[3];
            const CPDF_Page* pages[3] = {&pair.first, &pair.second, &less};
            // A, B and the reduced B are drawn at equal size and depth, which is why the stride of
            // the first can index all three below.
            for (int k = 0; k < 3; ++k) {
                drawn[k].Create(r.width, r.height, 8);
                PRND_Utils::RenderPage(*pages[k], params, drawn[k], false);
            }
            const std::uint8_t* a = drawn[0].LockBits();
            const std::uint8_t* b = drawn[1].LockBits();
            const std::uint8_t* l = drawn[2].LockBits();
            std::size_t outside = 0, inside = 0;
            for (std::uint32_t y = 0; y < r.height; ++y)
                for (std::uint32_t x = 0; x < r.width; ++x) {
                    const std::size_t at = y * static_cast<std::size_t>(drawn[0].GetStride()) + x;
                    const bool in = std::any_of(region.begin(), region.end(), [&](const auto& d) {
                        return d.x0 <= x && x < d.x1 && d.y0 <= y && y < d.y1;
                    });
                    // The reduced page is compared only inside the region, since outside it
                    // paintings are missing on purpose. There A and B must agree instead.
                    // Differences between A and B inside are expected and only counted.
                    if (in) {
                        inside += b[at] != l[at];
                        differing += a[at] != b[at];
                    } else {
                        outside += a[at] != b[at];
                    }
                }
            for (PRND_Image& d : drawn) d.UnlockBits();
            EXPECT_EQ(outside, 0u) << "A and B differ outside the boxes of the differing paintings";
            EXPECT_EQ(inside, 0u) << "B without the paintings away from the differences is not B there";
        }
        for (CPDF_Doc& d : separated) d.Close();
        for (CPDF_Doc& d : docs) d.Close();
    }
    EXPECT_GE(subsets, 2u) << "inks drawn in part were checked";
    // Were A and B alike everywhere, the checks above would pass without showing that the boxes
    // cover real differences.
    EXPECT_GT(differing, 0u) << "differences were drawn";
}

}  // namespace
