// Blends: the stripe rendering (grid, paint order, spread, elements beyond
// the grid), the cut of spaths to a box, the common colour space of the
// stripes, and pages whose stripes are built into one engine object.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "TENG/TENG_BlendInput.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Rend.h"
#include "TENG/iTENG_BlendElementColor.h"
#include "TPDF/TPDF_EngineRecords.h"

namespace {

// A spath set with its tolerances already assigned, to the same values the fixture gives its
// context. Test elements and scratch space thus work to the same precision as the context they are
// rendered with.
struct RendSet : TENG_SpathSet {
    RendSet() : TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}) {
        tol = 0.03;
        dot_len = 1e-7;
        same_side_tol = 1.0;
        opposite_side_tol = 1.0;
    }
};

// Appends a clockwise rectangle (covered area on the right).
void AddRect(TENG_SpathSet& s, double x0, double y0, double x1, double y1) {
    s.NewSpath();
    const int sp = s.nspaths - 1;
    // The corners run up, right, down and back left, which is clockwise with y upwards. The fifth
    // point repeats the first so that the fourth segment closes the outline.
    const TENG_Point p[5] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int k = 0; k < 4; ++k) make_line_part(append_line_segment(s.segs, s.lines, sp, k), p[k], p[k + 1]);
    // The segment count is written by hand once the four segments are in. They have to be appended
    // in one go, without segments of another spath in between, as a spath is read as a run of
    // consecutive segments.
    s.Spath(sp).nsegs = 4;
}

// Builds a page's ink list in which entry i of the names, the inks and the colour spaces belongs
// together. The trap order follows the position, and the position is also the index of an ink's
// tint in the arrays passed to iTENG_BlendElementColor.
TENG_InkSetup Inks(const std::vector<std::string>& names) {
    TENG_InkSetup s;
    s.colorantNames = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TENG_InkEntry e;
        e.colorantType = 1;
        e.trapOrder = static_cast<int>(i);
        s.inks.push_back(e);
        s.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
    }
    return s;
}

CPDF_Color Colour(std::vector<double> v) { return CPDF_Color(v); }

CPDF_ColorSpace Spot(const std::string& name) {
    return CPDF_ColorSpace(CPDF_SeparationColorSpace(GLOB_ObjectFactory::GetScratchDoc(), name,
                                                     CPDF_ColorSpace::DeviceCMYK(), Colour({0, 0.5, 1, 0}), false));
}

// Gives each test a clean engine and a context with an empty blend input. The rendering tests use
// this member context; the page tests work on the one that TENG_CreateDisplayList makes.
class BlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_ResetBlendInput(m_context);
        m_context.tol = 0.03;
        m_context.dot_len = 1e-7;
        m_context.same_side_tol = 1.0;
        m_context.opposite_side_tol = 1.0;
    }
    void TearDown() override {
        // Page tests do not free the context they get and rely on this line. The other tests have
        // none registered, hence the check.
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_ResetBlendInput(m_context);
        TENG_Engine().Reset();
    }
    // Renders stripes at 100 dots per inch with the spread given in points. An entry {n, first} of
    // the list takes n spaths of the element set from index first on, and its place in the list,
    // not in the set, decides the pixel value: the first entry paints 1, the second 2.
    TENG_BlendGrid Render(const TENG_Box& box, RendSet& elements, const std::vector<TENG_BlendStripe>& list,
                          double spread = 15.0, TENG_Box* reference = nullptr) {
        RendSet scratch;
        // A copy, because the call takes this box by reference next to its scratch set and its
        // result, and the caller's box is const.
        TENG_Box ref = reference ? *reference : box;
        TENG_BlendGrid g;
        render_blend_grid(m_context, box, {static_cast<int>(list.size()), elements, list.data()}, {100.0, spread},
                          scratch, ref, g);
        return g;
    }
    TENG_Context m_context;
};

// Value 0 marks pixels that no stripe or spread has reached, so counting zeros measures the gaps.
int CountValue(const TENG_BlendGrid& g, int v) {
    return static_cast<int>(std::count(g.pixels.begin(), g.pixels.end(), static_cast<std::uint8_t>(v)));
}

}  // namespace

TEST_F(BlendTest, StripeValuesAndPalette) {
    EXPECT_EQ(blend_stripe_value(0, 10), 1);
    // With up to 255 stripes each has a value of its own, its index plus one. 300 stripes have to
    // share 255 values, so neighbours fall together, but the first still gets 1 and the last 255.
    EXPECT_EQ(blend_stripe_value(9, 10), 10);
    EXPECT_EQ(blend_stripe_value(0, 300), 1);
    EXPECT_EQ(blend_stripe_value(299, 300), 255);
    std::set<int> values;
    for (int e = 0; e < 300; ++e) values.insert(blend_stripe_value(e, 300));
    // Sharing must not leave a value unused, or its palette entry would belong to no stripe.
    EXPECT_EQ(values.size(), 255u);
    std::vector<CPDF_Color> colours;
    for (int e = 0; e < 300; ++e) colours.push_back(Colour({e / 299.0, 0, 0, 1}));
    int entries = 0;
    const auto palette = blend_palette(300, colours, 4, entries);
    EXPECT_EQ(entries, 256);
    // The palette is a flat array: component k of entry v is at v * 4 + k. The extra entry in
    // front is for pixels that were not painted.
    ASSERT_EQ(palette.size(), 256u * 4u);
    EXPECT_EQ(palette[0], 0);
    EXPECT_EQ(palette[3], 0);      // entry 0: all components 0
    EXPECT_EQ(palette[4 + 3], 255);  // entry 1: the first stripe
    EXPECT_EQ(palette[4], 0);
    // The last stripe has cyan 1.0, which would be stored as 255. The 254 shows that the entry
    // shared at the end takes its colour from an earlier stripe.
    EXPECT_EQ(palette[255 * 4], 254);  // entry 255: stripe 297 of 0..299
    const auto few = blend_palette(3, std::vector<CPDF_Color>(3, Colour({0.5})), 1, entries);
    EXPECT_EQ(entries, 4);
    // Component 0.5 gives 127.5 and is cut down to 127, not rounded up. Three stripes need 3 + 1
    // entries.
    EXPECT_EQ(few, (std::vector<std::uint8_t>{0, 127, 127, 127}));
}

TEST_F(BlendTest, OneElementFillsTheGridAndTheSpreadStopsAtItsLimit) {
    RendSet e;
    AddRect(e, 10, 10, 110, 60);
    // A TENG_Box lists xmin, xmax, ymin, ymax. 100 points are 138.9 pixels, so the width is
    // trunc(140.9) = 140, and 50 points give trunc(71.4) = 71. The grid is thus slightly larger
    // than the rectangle, and its margin has to be filled as well.
    const TENG_BlendGrid g = Render({10, 110, 10, 60}, e, {{1, 0}});
    // trunc(s w + 2) x trunc(s h + 2) pixels at 100 dpi.
    EXPECT_EQ(g.width, static_cast<int>(100 * 100 / 72.0 + 2));
    EXPECT_EQ(g.height, static_cast<int>(50 * 100 / 72.0 + 2));
    EXPECT_EQ(CountValue(g, 1), g.width * g.height);
    EXPECT_DOUBLE_EQ(g.covered, 1.0);

    // A small square in a large box: the spread reaches 22 pixels at 15
    // points and 100 dpi, the rest stays 0.
    RendSet small;
    AddRect(small, 0, 0, 2, 2);
    const TENG_BlendGrid h = Render({0, 100, 0, 100}, small, {{1, 0}});
    EXPECT_LT(h.covered, 0.2);
    EXPECT_GT(h.covered, 0.0);
    for (int r = 0; r < h.height; ++r)
        for (int c = 0; c < h.width; ++c) {
            // Takes the centre of the pixel. Row 0 is the top of the grid, so y falls as r grows.
            const double px = h.x0 + (c + 0.5) * h.pixel, py = h.y0 + (h.height - r - 0.5) * h.pixel;
            // The square sits in the lower left corner of the box, so distance arises only to the
            // right and upwards. Left of or below its far edges the difference is negative and
            // counts as 0.
            const double dx = std::max(0.0, px - 2), dy = std::max(0.0, py - 2);
            const std::uint8_t v = h.pixels[static_cast<std::size_t>(r * h.width + c)];
            // City-block distance in pixels from the painted square.
            const double d = (dx + dy) / h.pixel;
            // Between 20 and 24 pixels nothing is asserted, since rounding at the edge of the
            // square and of the pixels decides there. Below 20 the spread must have arrived, above
            // 24 it must have stopped.
            if (d > 24) {
                EXPECT_EQ(v, 0) << r << "," << c;
            } else if (d < 20) {
                EXPECT_EQ(v, 1) << r << "," << c;
            }
        }
}

TEST_F(BlendTest, LaterStripesPaintOverEarlierOnes) {
    RendSet e;
    AddRect(e, 0, 0, 60, 20);   // stripe 0
    AddRect(e, 30, 0, 100, 20);  // stripe 1 overlaps its right half
    const TENG_BlendGrid g = Render({0, 100, 0, 20}, e, {{1, 0}, {1, 1}});
    const int row = g.height / 2;
    // Turns a page x into a column of the middle row. x = 45 lies in both rectangles, which
    // overlap from 30 to 60, and must show the later one; 10 and 90 lie in one rectangle each.
    auto at = [&](double x) {
        const int c = static_cast<int>((x - g.x0) / g.pixel);
        return g.pixels[static_cast<std::size_t>(row * g.width + c)];
    };
    EXPECT_EQ(at(10), 1);
    EXPECT_EQ(at(45), 2);
    EXPECT_EQ(at(90), 2);
    EXPECT_DOUBLE_EQ(g.covered, 1.0);
}

TEST_F(BlendTest, ElementsBeyondTheGridNeverWriteOutsideIt) {
    // Stripes far larger than the object box, in every direction, some
    // with curves: only the grid's pixels are painted (the address
    // sanitizer watches the buffers).
    RendSet e;
    AddRect(e, -5000, -3000, 4000, 7000);
    AddRect(e, 40, -1e6, 41, 1e6);
    AddRect(e, -1e7, 5, 1e7, 6);
    e.NewSpath();
    const int sp = e.nspaths - 1;
    TENG_CubicPart& c = append_cubic_segment(e.segs, e.cubics, sp, 0);
    // A closed shape with its ends far below the box: the cubic leaves (0, -500), is pulled to
    // both sides and returns to (50, -500), and a line joins the ends. The cubic is filled in
    // before the next segment is appended.
    c = {0, -500, -900, 400, 900, 400, 50, -500};
    make_line_part(append_line_segment(e.segs, e.lines, sp, 1), {50, -500}, {0, -500});
    e.Spath(sp).nsegs = 2;
    // The curve first, then the rectangles over it.
    const TENG_BlendGrid g = Render({0, 50, 0, 50}, e, {{1, 3}, {1, 0}, {1, 1}, {1, 2}});
    EXPECT_EQ(static_cast<int>(g.pixels.size()), g.width * g.height);
    EXPECT_EQ(CountValue(g, 0), 0);
    EXPECT_EQ(CountValue(g, 1), 0);
    EXPECT_GT(CountValue(g, 2), 0);
    // The bar is 1 point or 1.39 pixels wide. The grid is 71 rows high, and 3 rows are left to the
    // crossing bar, so at least 2 * 68 = 136 pixels are expected.
    EXPECT_GE(CountValue(g, 3), 2 * (g.height - 3));  // x 40..41: two columns, crossed by stripe 4
    EXPECT_GT(CountValue(g, 4), 0);
}

TEST_F(BlendTest, ClipSpathsToBox) {
    RendSet rect;
    add_box_spath({0, 100, 0, 100}, rect);
    // Sizes of the clip set before use. The same set serves for two cuts, so whatever a cut adds
    // to it has to be taken away again.
    const int segs = rect.segs.count, lines = rect.lines.count;
    // Inside: nothing changes.
    RendSet inside;
    AddRect(inside, 10, 10, 20, 20);
    const TENG_Box box{0, 100, 0, 100};
    EXPECT_TRUE(clip_spaths_to_box(inside, rect, &box));
    EXPECT_EQ(inside.nspaths, 1);
    // The clip must not linger in the result: the set holds plain spaths again after the call,
    // whether or not something was cut.
    EXPECT_EQ(inside.nclip, 0);
    // Across: cut to the rectangle, the rectangle set as it was.
    RendSet across;
    AddRect(across, 50, 50, 150, 80);
    EXPECT_TRUE(clip_spaths_to_box(across, rect, &box));
    EXPECT_EQ(rect.nspaths, 1);
    EXPECT_EQ(rect.segs.count, segs);
    EXPECT_EQ(rect.lines.count, lines);
    EXPECT_EQ(across.nclip, 0);
    // The number of pieces is left open; what counts is their joint extent. The rectangle ran to x
    // = 150 and must end at 100, while its other three sides stay where they were.
    ASSERT_GE(across.nspaths, 1);
    TENG_Box b;
    spaths_bounds(across, 0, -1, b, 0);
    EXPECT_NEAR(b.xmin, 50, 1e-9);
    EXPECT_NEAR(b.xmax, 100, 1e-9);
    EXPECT_NEAR(b.ymin, 50, 1e-9);
    EXPECT_NEAR(b.ymax, 80, 1e-9);
}

TEST_F(BlendTest, CommonColourSpaceOfTheStripes) {
    const float none[5] = {0, 0, 0, 0, 0};
    // Two DeviceCMYK stripes: DeviceCMYK, colours unchanged.
    {
        iTENG_BlendColorList l;
        // The tints are given per page ink as floats, the colour separately in the element's own
        // space as doubles. The exact comparison with 0.9 below works only if the colour comes
        // back untouched, as 0.9f differs from 0.9.
        const float t0[4] = {0.1f, 0, 0, 0}, t1[4] = {0.9f, 0, 0, 0};
        l.Append(iTENG_BlendElementColor(4, t0, Colour({0.1, 0, 0, 0}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        l.Append(iTENG_BlendElementColor(4, t1, Colour({0.9, 0, 0, 0}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        const CPDF_ColorSpace s = blend_color_space(l, Inks({"Cyan", "Magenta", "Yellow", "Black"}));
        EXPECT_EQ(s.GetType(), CPDF_CST_DeviceCMYK);
        EXPECT_DOUBLE_EQ(blend_element_colors(l)[1].GetComponent(0), 0.9);
    }
    // CMYK (overprint off) into a spot: DeviceN over all five inks in page order.
    {
        iTENG_BlendColorList l;
        // The tint arrays follow the page order of the inks, so Orange is at index 4. The spot
        // element's own colour has a single component, which must move to place 4 of the common
        // colour, with 0 for the process inks.
        const float t0[5] = {0.2f, 0.3f, 0, 0.1f, 0}, t1[5] = {0, 0, 0, 0, 0.8f};
        l.Append(iTENG_BlendElementColor(5, t0, Colour({0.2, 0.3, 0, 0.1}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        l.Append(iTENG_BlendElementColor(5, t1, Colour({0.8}), Spot("Orange"), false, false));
        const CPDF_ColorSpace s = blend_color_space(l, Inks({"Cyan", "Magenta", "Yellow", "Black", "Orange"}));
        ASSERT_EQ(s.GetType(), CPDF_CST_DeviceN);
        EXPECT_EQ(s.GetColorants(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange"}));
        // Asked for after blend_color_space and given only the list. The CMYK colour of four
        // components now has five, one per colorant of the common space.
        const auto colours = blend_element_colors(l);
        ASSERT_EQ(colours[0].NumComponents(), 5);
        EXPECT_NEAR(colours[0].GetComponent(1), 0.3, 1e-6);
        EXPECT_NEAR(colours[1].GetComponent(4), 0.8, 1e-6);
        EXPECT_NEAR(colours[1].GetComponent(0), 0.0, 1e-6);
    }
    // Gray then CMYK painting all four process inks: DeviceCMYK, gray converted.
    {
        iTENG_BlendColorList l;
        const float t0[4] = {0, 0, 0, 0.5f}, t1[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        l.Append(iTENG_BlendElementColor(4, t0, Colour({0.5}), CPDF_ColorSpace::DeviceGray(), false, false));
        l.Append(iTENG_BlendElementColor(4, t1, Colour({0.1, 0.2, 0.3, 0.4}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        const CPDF_ColorSpace s = blend_color_space(l, Inks({"Cyan", "Magenta", "Yellow", "Black"}));
        EXPECT_EQ(s.GetType(), CPDF_CST_DeviceCMYK);
        const auto colours = blend_element_colors(l);
        ASSERT_EQ(colours[0].NumComponents(), 4);
        // Gray 0.5 becomes black 1 - 0.5 = 0.5, since gray counts light and black counts ink.
        EXPECT_NEAR(colours[0].GetComponent(3), 0.5, 1e-6);
    }
    // DeviceRGB first: refused.
    {
        iTENG_BlendColorList l;
        // The tints are all zero here because the space alone decides. The array has five places,
        // of which the count passed lets four be used.
        l.Append(iTENG_BlendElementColor(4, none, Colour({1, 0, 0}), CPDF_ColorSpace::DeviceRGB(), false, false));
        l.Append(iTENG_BlendElementColor(4, none, Colour({0, 0, 0, 1}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        const auto thrown = TPDF_Thrown([&] { blend_color_space(l, Inks({"Cyan", "Magenta", "Yellow", "Black"})); });
        EXPECT_EQ(thrown.first, 1227002);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning of the message and leaves the rest of its wording open.
        EXPECT_EQ(thrown.second.rfind("Unsupported blend color space DeviceRGB", 0), 0u) << thrown.second;
    }
    // Nine painted inks: no common space; eight: DeviceN.
    for (int spots : {5, 4}) {
        std::vector<std::string> names = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int i = 0; i < spots; ++i) names.push_back("Spot" + std::to_string(i));
        const int n = static_cast<int>(names.size());
        std::vector<float> t0(static_cast<std::size_t>(n), 0.0f), t1(static_cast<std::size_t>(n), 0.0f);
        t0[0] = 0.5f;
        // Index 4 is the first spot ink, after the four process inks. It matches the first
        // component of the DeviceN colour set below.
        t1[4] = 0.5f;
        iTENG_BlendColorList l;
        // A CMYK element without overprint paints every ink.
        l.Append(iTENG_BlendElementColor(n, t0.data(), Colour({0.5, 0, 0, 0}), CPDF_ColorSpace::DeviceCMYK(), false, false));
        std::vector<double> dn(static_cast<std::size_t>(spots), 0.0);
        dn[0] = 0.5;
        std::vector<std::string> spotNames(names.begin() + 4, names.end());
        std::vector<CPDF_Color> alts(static_cast<std::size_t>(spots), Colour({0, 0.5, 0.5, 0}));
        const CPDF_ColorSpace deviceN(CPDF_DeviceNColorSpace(GLOB_ObjectFactory::GetScratchDoc(), spotNames,
                                                             CPDF_ColorSpace::DeviceCMYK(), alts, false));
        l.Append(iTENG_BlendElementColor(n, t1.data(), CPDF_Color(dn), deviceN, false, false));
        const CPDF_ColorSpace s = blend_color_space(l, Inks(names));
        if (n >= 9)
            EXPECT_TRUE(s.IsNull());
        else
            EXPECT_EQ(s.GetType(), CPDF_CST_DeviceN);
    }
}

namespace {
// A page of n stripes across x, each one point wide (overlapping its
// neighbour by 0.2), from cyan 0 to cyan 1, marked as one blend.
std::string StripesContent(int n, int id, const std::string& colourOp = "k") {
    // Each stripe is a marked rectangle. All but the last carry the obe mark and the last the obl
    // mark, which ends the blend, and the id is appended to both. With 300 stripes the last starts
    // at x = 319 and ends at 320.2.
    std::string s;
    for (int i = 0; i < n; ++i) {
        // A single stripe gets t = 0, which avoids a division by zero. Otherwise t reaches exactly
        // 1 at the last stripe.
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        const std::string tag = (i + 1 < n ? "/VORN_obe" : "/VORN_obl") + std::to_string(id);
        char buf[200];
        if (colourOp == "k")
            std::snprintf(buf, sizeof buf, "%s BMC %.4f 0 0 0 k %.2f 20 1.2 100 re f EMC\n", tag.c_str(), t, 20.0 + i);
        else
            std::snprintf(buf, sizeof buf, "%s BMC %.4f g %.2f 20 1.2 100 re f EMC\n", tag.c_str(), t, 20.0 + i);
        s += buf;
    }
    return s;
}
}  // namespace

TEST_F(BlendTest, ThreeHundredStripesBuildIntoOneObject) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object resources = doc.NewDict(4, true);
    CPDE_ElementParser parser(GLOB_StreamData(StripesContent(300, 7) + "/VORN_o8 BMC 0 1 0 0 k 20 150 50 50 re f EMC\n"),
                              resources, CPDF_ContentParser::kAll);
    // This array gives the lower left corner and then the upper right one, unlike a TENG_Box,
    // which gives both x values first.
    const double box[4] = {0, 0, 400, 300};
    TENG_Context& c = *TENG_CreateDisplayList(box, Inks({"Cyan", "Magenta", "Yellow", "Black"}), parser, nullptr);
    // One blend object, then the square.
    ASSERT_EQ(c.objects.count, 3);
    EXPECT_EQ(c.Obj(1).id, 7);
    EXPECT_EQ(c.Obj(2).id, 8);
    EXPECT_NEAR(c.Obj(1).bounds.xmin, 20, 0.5);
    EXPECT_NEAR(c.Obj(1).bounds.xmax, 320.2, 0.5);
    const TENG_LastBlend& last = TENG_LastRenderedBlend(c);
    EXPECT_EQ(last.object, 1);
    EXPECT_EQ(last.stripes, 300);
    EXPECT_GT(last.covered, 0.9);
    // The image: 256 palette entries, every value 1..255 in the pixels.
    const CPDE_ImageXObjectElement* img = last.image.AsImageXObject();
    ASSERT_NE(img, nullptr);
    const CPDF_ImageParams params = img->GetParams();
    EXPECT_EQ(params.GetBitsPerComponent(), 8);
    EXPECT_TRUE(params.GetInterpolate());
    const CPDF_ColorSpace cs = params.GetColorSpace();
    ASSERT_EQ(cs.GetType(), CPDF_CST_Indexed);
    // The third item of an Indexed colour space is the highest index, not the number of entries,
    // so 255 means 256 entries.
    EXPECT_EQ(cs.GetObject().GetAt(2).GetInteger(), 255);
    EXPECT_EQ(cs.GetBaseSpace().GetType(), CPDF_CST_DeviceCMYK);
    const std::string pixels = img->GetStream().ReadDecoded();
    ASSERT_EQ(static_cast<int>(pixels.size()), params.GetWidth() * params.GetHeight());
    std::set<int> values;
    // Read as unsigned, because a plain char may be signed and would turn values above 127
    // negative, which would upset the smallest and largest value below.
    for (char ch : pixels) values.insert(static_cast<unsigned char>(ch));
    // Unpainted pixels may occur and are not stripe values, so 0 is removed before counting.
    values.erase(0);
    EXPECT_EQ(values.size(), 255u);
    EXPECT_EQ(*values.begin(), 1);
    EXPECT_EQ(*values.rbegin(), 255);
    // Left to right the values grow with the stripes.
    const int w = params.GetWidth(), row = params.GetHeight() / 2;
    int previous = 0, drops = 0;
    for (int x = 0; x < w; ++x) {
        const int v = static_cast<unsigned char>(pixels[static_cast<std::size_t>(row * w + x)]);
        // An unpainted pixel inside the row counts as a drop too, as it falls to 0. No drops
        // therefore means both the right order and no gaps after the first painted pixel.
        if (v < previous) ++drops;
        previous = v;
    }
    EXPECT_EQ(drops, 0);
}

TEST_F(BlendTest, StripesOfOneColourAreAFlatObjectAndFailedBlendsCloseAtTheirEnd) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object resources = doc.NewDict(4, true);
    std::string content;
    for (int i = 0; i < 5; ++i)
        content += std::string(i < 4 ? "/VORN_obe3" : "/VORN_obl3") + " BMC 0.5 g " + std::to_string(20 + 10 * i) +
                   " 20 12 50 re f EMC\n";
    content += "/VORN_o4 BMC 0 0 1 0 k 200 200 20 20 re f EMC\n";
    CPDE_ElementParser parser(GLOB_StreamData(content), resources, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 300, 300};
    TENG_Context& c = *TENG_CreateDisplayList(box, Inks({"Cyan", "Magenta", "Yellow", "Black"}), parser, nullptr);
    ASSERT_EQ(c.objects.count, 3);
    EXPECT_EQ(c.Obj(1).id, 3);
    // The page tests with differing stripe colours expect type 3 for their blends, so 0 tells the
    // flat object apart from a blend.
    EXPECT_EQ(c.Obj(1).type, 0);
    EXPECT_EQ(c.Obj(2).id, 4);
    // No blend may be left open. Otherwise the mark of the next object would meet a state that
    // belongs to the stripes before it.
    EXPECT_EQ(c.blend_state, 0);
}

TEST_F(BlendTest, GhostscriptBlendIntoASpotInkIsOneObjectInTheInksItPaints) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("blend_page.pdf"));
    CPDF_Page page = doc.GetPage(0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 400, 300};
    TENG_Context& c =
        *TENG_CreateDisplayList(box, Inks({"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}), parser, nullptr);
    ASSERT_EQ(c.objects.count, 3);
    EXPECT_EQ(c.Obj(1).id, 1);
    EXPECT_EQ(c.Obj(1).type, 3);
    EXPECT_EQ(c.Obj(2).id, 2);
    EXPECT_NEAR(c.Obj(1).bounds.xmin, 20, 0.5);
    EXPECT_NEAR(c.Obj(1).bounds.xmax, 320.3, 0.5);
    EXPECT_NEAR(c.Obj(1).bounds.ymin, 40, 0.5);
    EXPECT_NEAR(c.Obj(1).bounds.ymax, 240, 0.5);
    const TENG_LastBlend& last = TENG_LastRenderedBlend(c);
    EXPECT_EQ(last.stripes, 300);
    // The process inks and Orange; Green is painted by no stripe.
    ASSERT_EQ(last.space.GetType(), CPDF_CST_DeviceN);
    // The page has six inks, but the common space names five. The process inks stay in because a
    // stripe paints them, while an ink without paint is left out and costs no palette component.
    EXPECT_EQ(last.space.GetColorants(), (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "Orange"}));
    const CPDE_ImageXObjectElement* img = last.image.AsImageXObject();
    ASSERT_NE(img, nullptr);
    const CPDF_ColorSpace cs = img->GetParams().GetColorSpace();
    ASSERT_EQ(cs.GetType(), CPDF_CST_Indexed);
    EXPECT_EQ(cs.GetObject().GetAt(2).GetInteger(), 255);
    // Palette: entry 1 full black, entry 255 nearly full Orange and no black.
    const std::string palette = cs.GetObject().GetAt(3).GetStreamData().ReadDecoded();
    ASSERT_EQ(palette.size(), 256u * 5u);
    // Entries have five components here, so entry v starts at v * 5; places 3 and 4 are Black and
    // Orange.
    EXPECT_EQ(static_cast<unsigned char>(palette[5 + 3]), 255);
    EXPECT_EQ(static_cast<unsigned char>(palette[5 + 4]), 0);
    EXPECT_EQ(static_cast<unsigned char>(palette[255 * 5 + 3]), 0);
    // Not tested for 255, because 300 stripes share 255 values and the last entry may hold the
    // colour of a stripe just before the end.
    EXPECT_GT(static_cast<unsigned char>(palette[255 * 5 + 4]), 250);
    std::set<int> values;
    for (char ch : img->GetStream().ReadDecoded()) values.insert(static_cast<unsigned char>(ch));
    values.erase(0);
    EXPECT_EQ(values.size(), 255u);
}

TEST_F(BlendTest, ALastElementOpensABlendAndTheClipOfTheFirstElementHolds) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object resources = doc.NewDict(4, true);
    // A last-element mark with no blend open opens one; a later one ends it.
    // The first element's clip (x below 100) cuts every stripe.
    std::string content = "q 0 0 100 300 re W n\n";
    content += "/VORN_obl9 BMC 0.1 0 0 0 k 20 20 50 100 re f EMC\n";
    content += "/VORN_obe9 BMC 0.5 0 0 0 k 60 20 50 100 re f EMC\n";
    content += "/VORN_obl9 BMC 0.9 0 0 0 k 100 20 50 100 re f EMC\nQ\n";
    content += "/VORN_o10 BMC 0 0 0 1 k 200 200 20 20 re f EMC\n";
    CPDE_ElementParser parser(GLOB_StreamData(content), resources, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 300, 300};
    TENG_Context& c = *TENG_CreateDisplayList(box, Inks({"Cyan", "Magenta", "Yellow", "Black"}), parser, nullptr);
    ASSERT_EQ(c.objects.count, 3);
    EXPECT_EQ(c.Obj(1).id, 9);
    EXPECT_EQ(c.Obj(1).type, 3);
    // The third stripe starts at x = 100, where the clip ends, so nothing of it can be seen. It is
    // still counted as a stripe of the blend.
    EXPECT_EQ(TENG_LastRenderedBlend(c).stripes, 3);
    EXPECT_NEAR(c.Obj(1).bounds.xmin, 20, 0.5);
    // Without the clip the bounds would reach 150. The second stripe, from 60 to 110, fills the
    // box up to the clip edge, which is why the bound must also exceed 99.
    EXPECT_LE(c.Obj(1).bounds.xmax, 100.01);
    EXPECT_GT(c.Obj(1).bounds.xmax, 99);
    EXPECT_EQ(c.Obj(2).id, 10);
    // The blend used one paint position: the next object follows it.
    EXPECT_EQ(c.Obj(2).z, c.Obj(1).z + 1);
}
