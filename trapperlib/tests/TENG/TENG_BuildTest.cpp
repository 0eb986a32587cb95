// The build loop, the element input, the clip and text input and the object
// queries on pages written by hand as content streams: object ids, existing
// traps, failures of one element, clips that leave nothing, thin strokes,
// patterns, special colorants, and the tint quantum of the queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BuildLoop.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_GlyphCache.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Trap.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace {

TENG_InkSetup Cmyk(int transparentInk = -1) {
    TENG_InkSetup s;
    s.colorantNames = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < 4; ++i) {
        TENG_InkEntry e;
        e.colorantType = i == transparentInk ? 0 : 1;
        e.trapOrder = i;
        s.inks.push_back(e);
        s.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
    }
    return s;
}

class BuildTest : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
    // Builds the context of a 300 x 300 page from content.
    TENG_Context& Build(const std::string& content, const TENG_InkSetup& setup = Cmyk(), bool keepForms = false) {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
        if (keepForms) parser.SetFlattenPredicate(CPDE_ElementParser::FlattenNone());
        const double box[4] = {0, 0, 300, 300};
        return *TENG_CreateDisplayList(box, setup, parser, nullptr);
    }
    static std::string Obj(int id, const std::string& body) {
        return "/VORN_o" + std::to_string(id) + " BMC " + body + " EMC\n";
    }
    static std::vector<int> Ids(const TENG_Context& c) {
        std::vector<int> ids;
        for (int k = 1; k < c.objects.count; ++k) ids.push_back(c.Obj(k).id);
        return ids;
    }
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object m_resources = m_doc.NewDict(4, true);
};

}  // namespace

TEST_F(BuildTest, ObjectIdsEndTheLoopAboveTenMillionAndAreChecked) {
    TPDF_TraceCapture traces;
    // 10,000,000 itself goes on; 10,000,001 is entered and ends the loop.
    TENG_Context& c = Build(Obj(10000000, "1 0 0 0 k 10 10 20 20 re f") + Obj(10000001, "0 1 0 0 k 40 10 20 20 re f") +
                            Obj(3, "0 0 1 0 k 70 10 20 20 re f"));
    EXPECT_EQ(Ids(c), (std::vector<int>{10000000, 10000001}));
    // An id the id index cannot hold is refused with a trace, no exception
    // (and, being above ten million, it ends the loop).
    TENG_Context& d = Build(Obj(2, "0 1 0 0 k 40 10 20 20 re f") + Obj(60000000, "1 0 0 0 k 10 10 20 20 re f"));
    EXPECT_EQ(Ids(d), (std::vector<int>{2}));
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "INVALID OBJECT ID 60000000 IGNORED"));
}

TEST_F(BuildTest, EmptyPageAndElementsWithoutPaint) {
    GLOB_Object fonts = m_doc.NewDict(1);
    fonts.PutKey("F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    m_resources.PutKey("Font", fonts);
    TENG_Context& c = Build("");
    EXPECT_EQ(c.objects.count, 1);
    EXPECT_EQ(c.side_tables_built, 1);
    // A path neither filled nor stroked, invisible text: not entered.
    TENG_Context& d = Build(Obj(1, "10 10 20 20 re n") + Obj(2, "BT /F1 12 Tf 3 Tr 10 10 Td (a) Tj ET"));
    EXPECT_EQ(d.objects.count, 1);
}

TEST_F(BuildTest, BrokenGeometryFailsOneElementOnly) {
    TPDF_TraceCapture traces;
    static int calls;
    calls = 0;
    // Both attempts of the first analysis of the page meet a broken invariant.
    TENG_Engine().analysisProbe = [](int) {
        if (calls++ < 2) GLIB_Trace(GLIB_TRACE_FATAL, "test: broken invariant", __FILE__, __LINE__);
    };
    TENG_Context& c = Build(Obj(1, "1 0 0 0 k 10 10 m 50 80 l 90 10 l f") + Obj(2, "0 1 0 0 k 100 100 m 150 180 l 190 100 l f"));
    TENG_Engine().analysisProbe = nullptr;
    EXPECT_EQ(Ids(c), (std::vector<int>{2}));
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "ELEMENT OF OBJECT 1 FAILED AND WAS LEFT OUT"));
}

// Every trap is registered. A filled trap is complete in itself: the object
// after it keeps its own geometry (it once took the trap's place and lost
// its outline).
TEST_F(BuildTest, TrapsAreRegisteredAndAFilledTrapLeavesTheNextObjectAlone) {
    const std::string trap12 = "/VORN_t1_2 BMC 0.5 0.5 0 0 k 48 10 4 40 re f EMC\n";
    const std::string trap3 = "/VORN_t3 BMC 0 0 0 1 k 200 10 4 40 re f EMC\n";
    {
        TENG_Context& c =
            Build(Obj(1, "1 0 0 0 k 10 10 40 40 re f") + trap3 + trap12 + Obj(2, "0 1 0 0 k 50 10 40 40 re f"));
        TPDF_BoundaryID a, b;
        const std::int32_t one[] = {1}, two[] = {2}, three[] = {3};
        a.Set(one, 1, two, 1);
        b.Set(three, 1, nullptr, 0);
        EXPECT_TRUE(c.trap_ids.Contains(a));
        EXPECT_TRUE(c.trap_ids.Contains(b));
        ASSERT_EQ(Ids(c), (std::vector<int>{1, 2}));
        EXPECT_NEAR(c.Obj(2).bounds.xmin, 50, 0.01);
        EXPECT_NEAR(c.Obj(2).bounds.xmax, 90, 0.01);
    }
}

TEST_F(BuildTest, ClipsThatLeaveNothingAndObjectsOffThePage) {
    // Two disjoint clip paths leave nothing: z advances, nothing is entered.
    // A clip wholly off the (enlarged) page: z stays.
    TENG_Context& c = Build(Obj(1, "q 0 0 10 10 re W n 50 50 10 10 re W n 1 0 0 0 k 0 0 100 100 re f Q") +
                            Obj(2, "q 400 400 20 20 re W n 0 1 0 0 k 0 0 500 500 re f Q") +
                            Obj(3, "0 0 1 0 k 10 10 20 20 re f"));
    EXPECT_EQ(Ids(c), (std::vector<int>{3}));
    EXPECT_EQ(c.Obj(1).z, 1);  // object 1's clip took one step of z; object 2 none
}

TEST_F(BuildTest, EvenOddClipsAndFiveClipPaths) {
    // An even-odd clip ring: the fill shows in the ring only.
    TENG_Context& c =
        Build(Obj(1, "q 50 50 m 250 50 l 250 250 l 50 250 l h 100 100 m 200 100 l 200 200 l 100 200 l h W* n "
                     "1 0 0 0 k 0 0 300 300 re f Q") +
              Obj(2, "q 10 10 280 280 re W n 20 20 260 260 re W n 30 30 240 240 re W n 40 40 220 220 re W n "
                     "45 45 210 210 re W n 0 1 0 0 k 0 0 300 300 re f Q"));
    ASSERT_EQ(c.objects.count, 3);
    double area = 0, perimeter = 0;
    spaths_area(c, c.Obj(1).first_spath, c.Obj(1).first_spath + c.Obj(1).spath_count - 1, 0, area, perimeter);
    EXPECT_NEAR(std::fabs(area), 200 * 200 - 100 * 100, 1.0);
    spaths_area(c, c.Obj(2).first_spath, c.Obj(2).first_spath + c.Obj(2).spath_count - 1, 0, area, perimeter);
    EXPECT_NEAR(std::fabs(area), 210 * 210, 1.0);
}

TEST_F(BuildTest, ThinStrokesAndFilledStrokedPaths) {
    // The base distance d is 0.03: a stroke of 0.027 (0.9 d) alone is not
    // entered; with a fill the element is its fill; 0.06 (2 d) is stroked.
    TENG_Context& c = Build(Obj(1, "0.027 w 1 0 0 0 K 10 10 m 100 100 l S") +
                            Obj(2, "0.027 w 1 0 0 0 K 0 1 0 0 k 10 150 50 50 re B") +
                            Obj(3, "0.06 w 0 0 1 0 K 150 10 m 250 100 l S") +
                            Obj(4, "4 w 0 0 0 1 K 0 1 0 0 k 150 150 50 50 re B"));
    ASSERT_EQ(Ids(c), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(c.Obj(1).flags & 1, 0);  // entered as a fill
    EXPECT_EQ(c.Obj(2).flags & 1, 1);  // a stroke, with its width
    double width = 0;
    std::memcpy(&width, &c.Obj(2).desc[0], sizeof width);
    EXPECT_NEAR(width, 0.06, 1e-12);
    // Filled and stroked: one object, its colour is the stroke's, its
    // outline the fill grown by half the line width.
    EXPECT_EQ(c.Obj(3).flags & 1, 0);
    EXPECT_NEAR(c.Tints(c.Obj(3).tint_index)[3], 1.0f, 1e-6);
    EXPECT_NEAR(c.Tints(c.Obj(3).tint_index)[1], 0.0f, 1e-6);
    EXPECT_NEAR(c.Obj(3).bounds.xmin, 148, 0.01);
    EXPECT_NEAR(c.Obj(3).bounds.xmax, 202, 0.01);
}

TEST_F(BuildTest, StrokeUnderANonUniformMatrixIsBuiltInUserSpace) {
    // [3 0 0 0.5]: a width of 0.06 is 0.18 across and 0.03 along y: w1 = 6, w2 = 1.
    TENG_Context& c = Build(Obj(1, "q 3 0 0 0.5 0 0 cm 0.06 w 1 0 0 0 K 10 10 m 50 200 l S Q"));
    ASSERT_EQ(c.objects.count, 2);
    EXPECT_EQ(c.Obj(1).flags & 1, 1);
    double width = 0;
    std::memcpy(&width, &c.Obj(1).desc[0], sizeof width);
    EXPECT_DOUBLE_EQ(width, -1.0);
}

TEST_F(BuildTest, PatternsAndTheAllColorant) {
    TPDF_TraceCapture traces;
    GLOB_Object pattern = m_doc.NewStream(GLOB_StreamData("0 0 5 5 re f"),
                                          m_doc.ParseObject("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                                            "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >> >>"));
    GLOB_Object patterns = m_doc.NewDict(1);
    patterns.PutKey("P1", pattern);
    m_resources.PutKey("Pattern", patterns);
    GLOB_Object spaces = m_doc.NewDict(1);
    spaces.PutKey("CSAll", m_doc.ParseObject("[/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                                             "/C1 [1 1 1 1] /N 1 >>]"));
    m_resources.PutKey("ColorSpace", spaces);
    TENG_Context& c = Build(Obj(1, "/Pattern cs /P1 scn 10 10 50 50 re f") + Obj(2, "/CSAll cs 1 scn 100 10 50 50 re f") +
                            Obj(3, "/CSAll cs 0.99 scn 200 10 50 50 re f"));
    EXPECT_TRUE(TPDF_TraceCapture::Has(
        GLIB_TRACE_WARNING, "Ignoring path filled with a tiling pattern that could not be flattened and trapped."));
    ASSERT_EQ(Ids(c), (std::vector<int>{2, 3}));
    EXPECT_EQ(c.Obj(1).flags & 8, 8);
    EXPECT_EQ(c.Obj(2).flags & 8, 0);
}

// The caller's parser is told to flatten no form: the build reads the
// ordinary form in place all the same (its drawing is object 3), and enters
// the bypass proxy whole.
TEST_F(BuildTest, TextGlyphsComeFromTheCacheAndOnlyFormsThatEmbedDataAreEnteredWhole) {
    TPDF_TraceCapture traces;
    GLOB_Object fonts = m_doc.NewDict(1);
    fonts.PutKey("F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    m_resources.PutKey("Font", fonts);
    GLOB_Object form = m_doc.NewStream(GLOB_StreamData("0 0 5 5 re f"),
                                       m_doc.ParseObject("<< /Type /XObject /Subtype /Form /FormType 1 /Matrix [1 0 0 1 0 0] /BBox [0 0 10 10] >>"));
    GLOB_Object xobjects = m_doc.NewDict(1);
    xobjects.PutKey("Fm1", form);
    xobjects.PutKey("Fm2", m_doc.NewStream(GLOB_StreamData("0 0 5 5 re f"),
                                           m_doc.ParseObject("<< /Type /XObject /Subtype /Form /FormType 1 /Matrix [1 0 0 1 0 0] /BBox [0 0 10 20] "
                                                             "/MorvantaBypassProxyVersion 1 /MorvantaBypassProxyName (p) >>")));
    m_resources.PutKey("XObject", xobjects);
    TENG_Context& c =
        Build(Obj(1, "BT /F1 40 Tf 10 100 Td (OHO) Tj ET") + Obj(2, "BT /F1 40 Tf 10 200 Td (O) Tj ET") + Obj(3, "/Fm1 Do") +
                  Obj(4, "q 2 0 0 2 200 50 cm /Fm2 Do Q"),
              Cmyk(), true);
    ASSERT_EQ(Ids(c), (std::vector<int>{1, 2, 3, 4}));
    // The ordinary form's square, a plain fill.
    EXPECT_EQ(c.Obj(3).type, 0);
    EXPECT_NEAR(c.Obj(3).bounds.xmin, 0, 0.01);
    EXPECT_NEAR(c.Obj(3).bounds.xmax, 5, 0.01);
    EXPECT_NEAR(c.Obj(3).bounds.ymax, 5, 0.01);
    // A bypass proxy form is its box under the CTM, kind 7, flag 0x200.
    EXPECT_EQ(c.Obj(4).type, 7);
    EXPECT_EQ(c.Obj(4).flags & 0x200, 0x200);
    EXPECT_NEAR(c.Obj(4).bounds.xmax - c.Obj(4).bounds.xmin, 20, 0.01);
    EXPECT_NEAR(c.Obj(4).bounds.ymax - c.Obj(4).bounds.ymin, 40, 0.01);
    EXPECT_EQ(object_class_of(c.Obj(4)), 6);
    // Three glyphs, two of them alike: the cache holds two glyph outlines;
    // the O of object 2 is the O of object 1 moved by 100 up.
    EXPECT_EQ(c.glyphs.Size(), 2);
    EXPECT_NEAR(c.Obj(2).bounds.ymin - c.Obj(1).bounds.ymin, 100.0, 0.01);
    EXPECT_EQ(c.Obj(1).flags & 2, 2);
    float size = 0;
    std::memcpy(&size, &c.Obj(1).desc[2], sizeof size);
    EXPECT_FLOAT_EQ(size, 40.0f);
}

TEST_F(BuildTest, SimplifyClipTakesTheFirstPathsAndLandsInItsResult) {
    TENG_SpathSet R, W;
    for (TENG_SpathSet* s : {&R, &W}) {
        s->Init({40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
        s->tol = 0.03;
        s->same_side_tol = s->opposite_side_tol = 1.0;
    }
    CPDF_PathList clips;
    for (int k = 0; k < 5; ++k) {
        CPDF_Path p;
        p.AddOperator(GRPH_OpRect, GRPH_Point(10.0 * k, 0), GRPH_Point(100, 0), GRPH_Point(10.0 * k, 100));
        p.SetFillRule(1);
        clips.Append(p);
    }
    for (int n : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(simplify_clip(clips, n, R, W), 1);
        if (n == 0) {
            EXPECT_EQ(R.nspaths, 0);
            EXPECT_EQ(R.nclip, 0);
            continue;
        }
        ASSERT_EQ(R.nclip, R.nspaths);
        double area = 0, perimeter = 0;
        spaths_area(R, 0, R.nspaths - 1, 0, area, perimeter);
        // The intersection of rectangles from 10 (n-1) to 100, 100 high.
        const double width = 100.0 - 10.0 * (n - 1) - (n > 0 ? 0 : 0);
        EXPECT_NEAR(area, width * 100, 0.5);
    }
    // A page box the clip does not reach: nothing visible.
    ASSERT_EQ(simplify_clip(clips, 1, R, W), 1);
    const double far[4] = {500, 500, 600, 600};
    EXPECT_EQ(clip_to_page(R, far, W), 0);
    // No clip: the page rectangle is the clip operand.
    R.Reset();
    EXPECT_EQ(clip_to_page(R, far, W), 1);
    EXPECT_EQ(W.nclip, 1);
}

TEST_F(BuildTest, QueriesByTypeKindOverprintAndTintQuantum) {
    TENG_Context& c = Build(Obj(1, "0.5 0 0 0 k 10 10 20 20 re f") + Obj(2, "1 0 0 0 K 2 w 50 10 m 80 40 l S") +
                            Obj(3, "0 0.3 0 0 k 100 10 20 20 re f"));
    // Object 3 paints like an image (type 4) and object 1 like a shading (type 2) for the queries.
    c.Obj(3).type = 4;
    std::vector<int> ids;
    auto query = [&](const TPDF_ObjectProperties& d) {
        ids.clear();
        query_objects(c, d, ids);
        return ids;
    };
    TPDF_ObjectProperties byId;
    byId.SetObjectId(77);
    EXPECT_EQ(query(byId), std::vector<int>{77});  // its own id, even when no object has it
    TPDF_ObjectProperties stroke;
    stroke.SetElementClass(1);
    EXPECT_EQ(query(stroke), std::vector<int>{2});
    TPDF_ObjectProperties image;
    image.SetElementClass(3);
    EXPECT_EQ(query(image), std::vector<int>{3});
    TPDF_ObjectProperties kind2;
    kind2.SetEngineKind(2);
    EXPECT_EQ(query(kind2), std::vector<int>{3});
    const std::vector<std::pair<double, std::vector<int>>> cases = {{0.5, {1}}, {0.502, {1}}, {0.504, {}}, {0.4975, {1}}};
    for (const auto& [t, want] : cases) {
        TPDF_ObjectProperties d;
        d.SetInks({TPDF_TrapInk{t, 1, 0}, TPDF_TrapInk{0, 1, 0}, TPDF_TrapInk{0, 1, 0}, TPDF_TrapInk{0, 1, 0}});
        EXPECT_EQ(query(d), want) << t;
    }
    TPDF_ObjectProperties bad;
    bad.SetElementClass(13);
    EXPECT_THROW(query(bad), GLIB_FatalException);
    // Overprint on object 3 paints magenta only; flagging it again changes nothing.
    flag_objects(c, {3}, true);
    EXPECT_EQ(c.Obj(3).flags & 4, 4);
    EXPECT_LT(c.Tints(c.Obj(3).tint_index)[0], -0.5f);
    const int arcs = c.arcs.Count();
    flag_objects(c, {3}, true);
    EXPECT_EQ(c.arcs.Count(), arcs);
    TPDF_ObjectProperties over;
    over.SetPartialPaint(1);
    EXPECT_EQ(query(over), std::vector<int>{3});
}

TEST_F(BuildTest, TransparentInksAndTheQueryLike) {
    // Yellow is a Transparent ink: an object painting yellow only gets flag 0x20 (class 12).
    TENG_Context& c = Build(Obj(1, "0 0 1 0 k 10 10 20 20 re f") + Obj(2, "1 0 1 0 k 50 10 20 20 re f"), Cmyk(2));
    // Both fills paint all four inks (no overprint): only overprinting objects can paint yellow alone.
    EXPECT_EQ(c.Obj(1).flags & 0x20, 0);
    flag_objects(c, {1}, true);
    EXPECT_EQ(c.Obj(1).flags & 0x20, 0x20);
    TPDF_ObjectProperties p;
    object_description(c, 1, p);
    EXPECT_EQ(p.elementClass, 12);
    EXPECT_EQ(p.engineKind, 0);
    std::vector<int> ids;
    TPDF_ObjectProperties fills;
    fills.SetElementClass(0);
    query_objects_like(c, false, true, false, true, fills, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    ids.clear();
    query_objects_like(c, false, true, false, false, fills, ids);
    EXPECT_EQ(ids, std::vector<int>{2});
    // The ink setup update: yellow no longer Transparent clears the flag.
    update_ink_setup(c, Cmyk());
    EXPECT_EQ(c.Obj(1).flags & 0x20, 0);
}

TEST(TENG_Classes, ObjectClassesAndTheComplexityDecision) {
    TENG_Object o{};
    struct Case {
        int type, flags, cls;
    };
    for (const Case& k : {Case{0, 0, 0}, Case{5, 2, 1}, Case{0, 0x10, 2}, Case{3, 0x40, 2}, Case{1, 0, 3}, Case{4, 0, 2},
                          Case{5, 0, 4}, Case{6, 0, 5}, Case{7, 0, 6}, Case{8, 0, 7}, Case{9, 0, 8}}) {
        o.type = k.type;
        o.flags = k.flags;
        EXPECT_EQ(object_class_of(o), k.cls) << k.type << " " << k.flags;
    }
    o.type = 10;
    o.flags = 0;
    EXPECT_THROW(object_class_of(o), GLIB_FatalException);

    TENG_ComplexityStats s;
    s.largest_cluster = 600;
    s.diagonal = 12;
    EXPECT_TRUE(very_complex(s, 0.03, 0.03));
    s.diagonal = 5;
    EXPECT_FALSE(very_complex(s, 0.03, 0.03));
    s.smallest_mean_arc = 0.05;
    EXPECT_TRUE(very_complex(s, 0.03, 0.03));
    EXPECT_FALSE(very_complex(s, 0.003, 0.03));  // reduced already
    s.largest_cluster = 1000;
    s.smallest_mean_arc = 10000;
    EXPECT_TRUE(very_complex(s, 0.03, 0.03));
}

TEST_F(BuildTest, StackColourOfOverprintingObjects) {
    TENG_Context& c = Build(Obj(1, "1 0 0 0 k 0.5 0 0 0 K 10 10 50 50 re f") + Obj(2, "0.4 0 0 0 k 20 20 50 50 re f"));
    // Object 2 overprints with cyan 0.4 and leaves magenta; object 1 paints cyan 1 and magenta 0.5.
    c.Tints(c.Obj(1).tint_index)[1] = 0.5f;
    flag_objects(c, {2}, true);
    float tints[4];
    unsigned char painted[4];
    int sources[4];
    stack_colour(c, {1, 2}, tints, painted, sources);
    EXPECT_NEAR(tints[0], 0.4f, 1e-6);
    EXPECT_NEAR(tints[1], 0.5f, 1e-6);
    EXPECT_EQ(painted[0] + painted[1], 2);
    // One overprinting object alone leaves its unpainted inks unpainted.
    stack_colour(c, {2}, tints, painted, sources);
    EXPECT_EQ(painted[1], 0);
    EXPECT_EQ(painted[0], 1);
    // One object without overprint reports its stored tints as painted.
    stack_colour(c, {1}, tints, painted, sources);
    EXPECT_EQ(painted[1] + painted[2] + painted[3], 3);
}

TEST_F(BuildTest, ExistingTrapElementsGiveTheirArea) {
    TPDF_TraceCapture traces;
    CPDE_ElementParser parser(GLOB_StreamData("10 10 20 30 re f q 100 100 10 10 re W n 0 0 50 50 re f Q "
                                              "2 w 0 0 m 10 10 l S q 5 5 10 10 re W n /Fm1 Do Q"),
                              m_resources, CPDF_ContentParser::kAll);
    GLOB_Object xobjects = m_doc.NewDict(1);
    xobjects.PutKey("Fm1", m_doc.NewStream(GLOB_StreamData(""),
                                           m_doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>")));
    m_resources.PutKey("XObject", xobjects);
    TENG_SpathSet R, W;
    for (TENG_SpathSet* s : {&R, &W}) {
        s->Init({40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
        s->tol = 0.03;
        s->same_side_tol = s->opposite_side_tol = 1.0;
    }
    std::vector<double> areas;
    while (parser.ParseNext()) {
        const CPDE_Element e = parser.Current();
        if (e.Type() != CPDE_PathType && e.Type() != CPDE_FormXObjectType) continue;
        if (e.Type() == CPDE_PathType && !e.IsFilled() && !e.IsStroked()) continue;
        ASSERT_EQ(input_trap_element(e, R, W), 1);
        double area = 0, perimeter = 0;
        if (R.nspaths) spaths_area(R, 0, R.nspaths - 1, 0, area, perimeter);
        areas.push_back(std::fabs(area));
    }
    // A filled trap; one whose clip does not meet it; a stroked one
    // (refused); a form inside a clip: the clip region.
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_NEAR(areas[0], 600, 0.5);
    EXPECT_EQ(areas[1], 0);
    EXPECT_EQ(areas[2], 0);
    EXPECT_NEAR(areas[3], 100, 0.5);
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, " A FORBIDDEN TRAP TYPE"));
}
