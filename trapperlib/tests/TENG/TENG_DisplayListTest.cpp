// The display list over real pages (made by Ghostscript, and the same page
// rewritten by cairo): object properties, queries with colour filters,
// overprint flags and the object at a point checked against the page as
// poppler draws it; the one-context rule; the build loop's object ids,
// traps and failures; the set-up figures; the clip and text input.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "../TPDF/TPDF_TestUtil.h"
#include "TENG_TestMarker.h"
#include "TENG_TestPages.h"
#include "TENG_TestRaster.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_StreamData.h"
#include "TENG/TENG_BuildLoop.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_GlyphCache.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Trap.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_ObjectProperties.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

using Marker = TENG_TestMarker;

class DisplayListTest : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
};

using PageFixture = TENG_TestPage;

// Every grid point well inside one colour (its 7x7 pixel neighbourhood is
// uniform) is looked up: paper exactly where the page is white, and each
// object id always where one and the same colour shows.
void ExpectAgreesWithRendering(const TENG_DisplayList& dl, const TENG_TestRaster& r, int& objectsSeen,
                               double pageHeight = 300) {
    std::map<int, std::set<int>> colours;
    int checked = 0, undecided = 0;
    for (double y = 2; y < pageHeight - 2; y += 3.0)
        for (double x = 2; x < 298; x += 3.0) {
            const int px = static_cast<int>(x * r.scale), py = static_cast<int>((pageHeight - y) * r.scale);
            if (!r.UniformAround(px, py)) continue;
            const unsigned char* c0 = r.At(px, py);
            // The existing trap paints over the page but is no object.
            if (x > 136 && x < 144 && y > 18 && y < 72) continue;
            int id = -1;
            // A point exactly on a hidden outline may leave the query undecided.
            if (!dl.ObjectAtPoint(x, y, id)) {
                ++undecided;
                continue;
            }
            const bool white = c0[0] > 250 && c0[1] > 250 && c0[2] > 250;
            EXPECT_EQ(id == 0, white) << "at " << x << "," << y << " id " << id;
            if (id > 0) colours[id].insert((c0[0] / 16) * 256 + (c0[1] / 16) * 16 + c0[2] / 16);
            ++checked;
        }
    EXPECT_GT(checked, 2000);
    EXPECT_LT(undecided, checked / 200);
    for (const auto& [id, set] : colours) EXPECT_EQ(set.size(), 1u) << "object " << id << " shows several colours";
    objectsSeen = static_cast<int>(colours.size());
}

// CMYK tints in the order of the page's inks.
std::vector<double> InkOrder(const GLOB_Object& details, const std::vector<double>& cmyk) {
    const char* names[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    std::vector<double> out;
    for (const std::string& n : TPDF_ColorantDetails(details).GetColorantNames())
        for (int i = 0; i < 4; ++i)
            if (n == names[i]) out.push_back(cmyk[static_cast<std::size_t>(i)]);
    return out;
}

int InkIndex(const GLOB_Object& details, const std::string& name) {
    const auto names = TPDF_ColorantDetails(details).GetColorantNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

TPDF_ObjectProperties ColourFilter(const std::vector<double>& tints) {
    std::vector<TPDF_TrapInk> inks;
    for (double t : tints) inks.push_back(TPDF_TrapInk{t, TPDF_TrapInk::kInUse, 0});
    TPDF_ObjectProperties d;
    d.SetInks(inks);
    return d;
}

}  // namespace

TEST_F(DisplayListTest, GhostscriptPageAnswersLikeTheRenderedPage) {
    PageFixture f("teng_page.pdf");
    TENG_DisplayList dl(f.box, f.details, 1, 30.0);
    EXPECT_FALSE(dl.IsEmpty());
    EXPECT_FALSE(dl.IsBuilt());
    TPDF_TraceCapture traces;
    CPDE_ElementParser parser(f.page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    ASSERT_TRUE(dl.IsBuilt());
    const std::size_t cyan = static_cast<std::size_t>(InkIndex(f.details, "Cyan"));
    const std::size_t magenta = static_cast<std::size_t>(InkIndex(f.details, "Magenta"));

    // Fills, the clipped fill and the even-odd ring are class 0, both texts class 1.
    const std::bitset<9> classes = dl.GetObjectClasses();
    EXPECT_TRUE(classes.test(0));
    EXPECT_TRUE(classes.test(1));
    EXPECT_EQ(classes.count(), 2u);

    TPDF_ObjectProperties p;
    dl.GetObjectProperties(1, p);
    EXPECT_EQ(p.elementClass, 0);
    EXPECT_EQ(p.engineKind, 0);
    ASSERT_EQ(p.inks.size(), 4u);
    EXPECT_NEAR(p.inks[cyan].tint, 1.0, 1e-6);
    EXPECT_NEAR(p.inks[magenta].tint, 0.0, 1e-6);
    EXPECT_TRUE(p.Has(2) && p.Has(3) && p.Has(4) && p.Has(5) && p.Has(6));
    EXPECT_EQ(p.partialPaint, 0);
    dl.GetObjectProperties(5, p);
    EXPECT_EQ(p.elementClass, 2);  // text
    EXPECT_EQ(p.engineKind, 1);
    dl.GetObjectProperties(6, p);
    EXPECT_EQ(p.elementClass, 2);

    // The trap of the border between objects 1 and 2 is known, not entered.
    TPDF_BoundaryID trap;
    const std::int32_t a[] = {1}, b[] = {2};
    trap.Set(a, 1, b, 1);
    EXPECT_TRUE(dl.HasTrapIds());
    EXPECT_TRUE(dl.IsKnownTrap(trap));

    // The colour filter: object 4 paints black 0.5; 0.502 matches, 0.504 does not.
    std::vector<int> ids;
    EXPECT_TRUE(dl.QueryObjects(ColourFilter(InkOrder(f.details, {0, 0, 0, 0.502})), ids));
    EXPECT_EQ(ids, std::vector<int>{4});
    EXPECT_FALSE(dl.QueryObjects(ColourFilter(InkOrder(f.details, {0, 0, 0, 0.504})), ids));
    EXPECT_TRUE(dl.QueryObjects(ColourFilter(InkOrder(f.details, {1, 0, 0, 0})), ids));
    EXPECT_EQ(ids, std::vector<int>{1});
    TPDF_ObjectProperties byType;
    byType.SetElementClass(2);
    EXPECT_TRUE(dl.QueryObjects(byType, ids));
    EXPECT_EQ(ids, (std::vector<int>{5, 6}));

    const TENG_TestRaster r = TENG_RenderFirstPage(TPDF_TestData("teng_page.pdf"), 144);
    ASSERT_GT(r.width, 0);
    int seen = 0;
    ExpectAgreesWithRendering(dl, r, seen);
    EXPECT_GE(seen, 6);

    // Overprint on the magenta disc: it keeps cyan of the square below.
    dl.FlagObjects({2}, {});
    dl.GetObjectProperties(2, p);
    EXPECT_EQ(p.partialPaint, 1);
    EXPECT_FALSE(p.inks[cyan].InUse());
    EXPECT_TRUE(p.inks[magenta].InUse());
    TPDF_ObjectProperties overprinting;
    overprinting.SetPartialPaint(1);
    EXPECT_TRUE(dl.QueryObjects(overprinting, ids));
    EXPECT_EQ(ids, std::vector<int>{2});
    int id = -1;
    ASSERT_TRUE(dl.ObjectAtPoint(100, 100, id));  // inside the square and the disc
    EXPECT_EQ(id, 2);
    dl.FlagObjects({}, {2});
    dl.GetObjectProperties(2, p);
    EXPECT_EQ(p.partialPaint, 0);
    EXPECT_FALSE(dl.QueryObjects(overprinting, ids));
    ASSERT_TRUE(dl.ObjectAtPoint(100, 100, id));
    EXPECT_EQ(id, 2);
    ExpectAgreesWithRendering(dl, r, seen);
}

TEST_F(DisplayListTest, CairoRewriteWithMarksAddedAnswersLikeTheRenderedPage) {
    PageFixture f("teng_page_cairo.pdf");
    TENG_DisplayList dl(f.box, f.details, 1, 30.0);
    CPDE_ElementParser parser(f.page, CPDF_ContentParser::kAll);
    int next = 1;
    parser.AddProcessor(Marker(&next));
    dl.Build(parser, nullptr);
    ASSERT_TRUE(dl.IsBuilt());
    EXPECT_GT(next, 6);
    const TENG_TestRaster r = TENG_RenderFirstPage(TPDF_TestData("teng_page_cairo.pdf"), 144);
    int seen = 0;
    ExpectAgreesWithRendering(dl, r, seen);
    EXPECT_GE(seen, 6);
}

TEST_F(DisplayListTest, GhostscriptStrokesAnswerLikeTheRenderedPage) {
    PageFixture f("teng_page_strokes.pdf");
    TENG_DisplayList dl(f.box, f.details, 1, 30.0);
    CPDE_ElementParser parser(f.page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    ASSERT_TRUE(dl.IsBuilt());
    // Dashed curves with mitred joins, round caps and bevels are strokes.
    struct Expect {
        int id, code;
    };
    for (const Expect& e : {Expect{1, 0}, Expect{7, 1}, Expect{8, 1}, Expect{9, 1}, Expect{10, 0}, Expect{11, 1}}) {
        TPDF_ObjectProperties p;
        dl.GetObjectProperties(e.id, p);
        EXPECT_EQ(p.elementClass, e.code) << "object " << e.id;
    }
    const TENG_TestRaster r = TENG_RenderFirstPage(TPDF_TestData("teng_page_strokes.pdf"), 144);
    int seen = 0;
    ExpectAgreesWithRendering(dl, r, seen);
    EXPECT_GE(seen, 5);
}

// Drawings inside forms (Ghostscript keeps each execform as a form XObject,
// one of them nested in another) become objects of the list whatever the
// caller's parser was told about forms: 21 objects, each showing one colour,
// and the list answers like the rendered page.
TEST_F(DisplayListTest, DrawingsInsideFormsAreObjects) {
    PageFixture f("teng_forms.pdf");
    const TENG_TestRaster r = TENG_RenderFirstPage(TPDF_TestData("teng_forms.pdf"), 144);
    ASSERT_GT(r.width, 0);
    const struct {
        const char* name;
        const CPDE_PredicateBase<CPDE_Element>* forms;
    } cases[] = {
        {"parser left as made", nullptr},
        {"parser told to flatten no form", new CPDE_ElementParser::FlattenNone},
        {"parser told to flatten every form", new CPDE_ElementParser::FlattenAll},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<const CPDE_PredicateBase<CPDE_Element>> forms(k.forms);
        TENG_DisplayList dl(f.box, f.details, 1, 30.0);
        int next = 1;
        CPDE_ElementParser parser(f.page, CPDF_ContentParser::kAll);
        if (forms) parser.SetFlattenPredicate(*forms);
        parser.AddProcessor(Marker(&next));
        dl.Build(parser, nullptr);
        ASSERT_TRUE(dl.IsBuilt());
        EXPECT_EQ(dl.GetCore()->Context()->objects.count - 1, 21);
        int seen = 0;
        ExpectAgreesWithRendering(dl, r, seen, 200);
        EXPECT_EQ(seen, 21);
    }
}

TEST_F(DisplayListTest, OneContextAtATime) {
    PageFixture f("teng_page.pdf");
    TENG_DisplayList first(f.box, f.details, 1, 30.0);
    TENG_DisplayList copy(first);
    CPDE_ElementParser p1(f.page, CPDF_ContentParser::kAll);
    first.Build(p1, nullptr);
    EXPECT_TRUE(copy.IsBuilt());

    TENG_DisplayList second(f.box, f.details, 1, 30.0);
    CPDE_ElementParser p2(f.page, CPDF_ContentParser::kAll);
    const auto thrown = TPDF_Thrown([&] { second.Build(p2, nullptr); });
    EXPECT_EQ(thrown.first, 1227005);
    EXPECT_EQ(thrown.second, "An initialized display list already exists.");
    EXPECT_FALSE(second.IsBuilt());
    EXPECT_TRUE(first.IsBuilt());

    // Destroying a context twice: the second finds nothing registered.
    TENG_Context* c = TENG_RegisteredContext();
    ASSERT_NE(c, nullptr);
    first.Reinitialise(f.box, f.details, 1, 30.0);  // destroys it
    EXPECT_FALSE(copy.IsBuilt());
    const auto again = TPDF_Thrown([&] { TENG_DestroyDisplayList(c); });
    EXPECT_EQ(again.first, 1227001);
    EXPECT_EQ(again.second, "Invalid display list.");
    TENG_DestroyDisplayList(nullptr);

    // Now the other list can be built.
    CPDE_ElementParser p3(f.page, CPDF_ContentParser::kAll);
    second.Build(p3, nullptr);
    EXPECT_TRUE(second.IsBuilt());
    TENG_DisplayList empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsBuilt());
}

TEST_F(DisplayListTest, AFailedDestructionIsTracedAndTheCoreGoesOn) {
    PageFixture f("teng_page.pdf");
    TPDF_TraceCapture traces;
    {
        TENG_DisplayList dl(f.box, f.details, 1, 30.0);
        CPDE_ElementParser parser(f.page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
        // The context goes away behind the display list's back.
        TENG_DestroyDisplayList(TENG_RegisteredContext());
    }
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "Exception destorying display list: Invalid display list."));
}

// ---- set-up ----

TEST(TENG_Setup, PageFactorAndHitTestOptions) {
    const double letter[4] = {0, 0, 612, 792}, big[4] = {0, 0, 2000, 1500}, huge[4] = {0, 0, 5000, 5000},
                 flat[4] = {0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(page_factor(letter), 1.0);
    EXPECT_NEAR(page_factor(big), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(page_factor(huge), 4.0);
    EXPECT_DOUBLE_EQ(page_factor(flat), 1.0);
    const TENG_HitTestOptions o(7, true, true, -3, true);
    EXPECT_EQ(o.bits, 7);
    EXPECT_DOUBLE_EQ(o.tolerance, -1.0);
    EXPECT_EQ(TENG_HitTestOptions(0, false, true, 0.5, false).tolerance, 0.5);
}

TEST(TENG_Setup, TrapWidthOfZeroOrLessGivesNoDivisionByZero) {
    TPDF_ColorantDetails details;
    struct Case {
        double tw, twy, bw, expected;
    };
    for (const Case& k : {Case{0.25, 0.25, 0.05, 0.12}, Case{0.25, 0.25, 100.0, 60.0}, Case{0.0, 0.25, 0.001, 0.001},
                          Case{0.0, 0.0, 3.0, 3.0}, Case{-1.0, -1.0, 3.0, 3.0}, Case{-1.0, 0.5, 100.0, 30.0}}) {
        TPDF_TrappingParameters params;
        params.SetTrapWidth(k.tw);
        params.SetTrapHeight(k.twy);
        params.SetBlackWidthScaling(k.bw);
        TENG_TrapParams rec;
        TPDF_FillEngineTrapParams(details, params, rec);
        EXPECT_TRUE(std::isfinite(rec.blackWidth)) << k.tw << " " << k.twy;
        EXPECT_NEAR(rec.blackWidth, k.expected, 1e-9) << k.tw << " " << k.twy;
    }
}
