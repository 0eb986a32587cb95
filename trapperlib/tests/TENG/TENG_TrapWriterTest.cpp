// The trap writer and the trap records of the trap shapes: plain colour
// traps in fills of at most eight inks with the colour reused between equal
// traps, traps over image separations, image spreads and chokes through a
// grown mask, the trap marks read back, the registration of the border, the
// per-ink entries of trap records by border class and the whole-pixel margins
// of image traps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Geograph.h"
#include "TENG/TENG_GrowMask.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapShape.h"
#include "TENG/TENG_TrapWriter.h"
#include "TENG/iTENG_ProcessorCoreBase.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TENG_TestRecorder.h"

namespace TENG_TrapWriterTest_cases {

const std::vector<std::string> kInkNames = {"Cyan",  "Magenta", "Yellow", "Black", "Orange", "Green",
                                            "Violet", "Gold",    "Silver", "Red",   "Blue"};

TENG_InkSetup Inks(std::size_t n) {
    TENG_InkSetup s;
    for (std::size_t i = 0; i < n; ++i) {
        s.colorantNames.push_back(kInkNames[i]);
        TENG_InkEntry e;
        e.trapOrder = static_cast<int>(i);
        // Neutral densities of cyan, magenta, yellow, black, then spots.
        const double nd[4] = {0.61, 0.76, 0.16, 1.7};
        e.densityFactor = 1.0 - std::pow(10.0, -0.6 * (i < 4 ? nd[i] : 0.5));
        s.inks.push_back(e);
        s.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
        CPDF_Color c(4);
        c.SetZero();
        c.SetComponent(static_cast<int>(i % 4), 1.0);
        s.colors.push_back(c);
    }
    return s;
}

int Find(const TENG_Context& c, int id) {
    for (int k = 1; k < c.objects.count; ++k)
        if (c.Obj(k).id == id) return k;
    return -1;
}

std::vector<std::string> FillInks(const CPDE_Element& e) {
    return e.GraphicsState().GetFillColorSpace().GetColorants();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class TrapWriterTest : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        m_recording.Reset();
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
    TENG_Context& Build(const std::string& content, const TENG_InkSetup& setup) {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        CPDE_ElementParser parser(GLOB_StreamData(content), m_pageResources, CPDF_ContentParser::kAll);
        const double box[4] = {0, 0, 300, 300};
        return *TENG_CreateDisplayList(box, setup, parser, nullptr);
    }
    TENG_Context& BuildPage(const CPDF_Page& page, const TENG_InkSetup& setup) {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        const GRPH_Rect r = page.GetMediaBox();
        const double box[4] = {r.x0, r.y0, r.x1, r.y1};
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        return *TENG_CreateDisplayList(box, setup, parser, nullptr);
    }
    // A fresh stream writer that records what it writes.
    CPDE_ElementWriter& Writer() {
        CPDE_ElementWriter& writer = m_recording.Start(m_doc);
        m_gs = writer.CurrentGraphicsState();
        return writer;
    }
    std::string Content() {
        m_recording.Writer().Close();
        return m_recording.Writer().GetStreamData().ReadRaw();
    }
    // The written content parsed back.
    std::vector<CPDE_Element> ReadBack() {
        const std::string text = Content();
        CPDE_ElementParser parser(GLOB_StreamData(text), m_recording.Resources(), CPDF_ContentParser::kAll);
        std::vector<CPDE_Element> out;
        while (parser.ParseNext()) out.push_back(parser.Current());
        return out;
    }
    static CPDE_Element Template() {
        return CPDE_Element::MakePath(CPDF_Op_n, -1, CPDF_Path(), CPDF_GraphicsState(), CPDF_MarksList(),
                                      CPDF_ResourcesDict());
    }
    static CPDF_Path Square(double x, double y, double s) {
        CPDF_Path p = TENG_RectPath(x, y, x + s, y + s);
        return p;
    }
    static TPDF_TrapRecord Record(std::vector<int> a, std::vector<int> b, int direction, int n) {
        TPDF_TrapRecord r;
        r.boundary = TPDF_BoundaryID(a, b);
        r.kind = 0;
        r.widthX = r.widthY = 0.25;
        r.trapShaping = 0;
        r.lineJoin = 2;
        r.miterLimit = 5.0;
        r.miteredCorner = 0;
        r.clippedChoke = 0;
        r.direction = direction;
        r.auxiliary = 0;
        r.inks.assign(static_cast<std::size_t>(n), TPDF_TrapInk{0.0, TPDF_TrapInk::kInUse, 0});
        r.paintAfter = 1;
        return r;
    }
    // A plain colour over the first `used` inks (or those listed).
    static TENG_TrapColor Colour(int n, const std::vector<int>& used, float tint = 0.5f) {
        TENG_TrapColor col;
        trap_color_init(col, n);
        col.border_class = TENG_BC_Colour;
        for (int i : used) {
            col.used[static_cast<std::size_t>(i)] = 1;
            col.tints[static_cast<std::size_t>(i)] = tint + 0.01f * static_cast<float>(i);
        }
        return col;
    }
    static std::vector<int> Range(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        return v;
    }

    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object m_pageResources = m_doc.NewDict(4, true);
    std::shared_ptr<std::vector<CPDE_Element>> m_log = std::make_shared<std::vector<CPDE_Element>>();
    TENG_RecordingWriter m_recording{m_log};
    CPDF_GraphicsState m_gs;
};

const char kTwoSquares[] = "/VORN_o1 BMC 1 0 0 0 k 10 10 50 50 re f EMC\n/VORN_o2 BMC 0 1 0 0 k 40 10 50 50 re f EMC\n";

}  // namespace TENG_TrapWriterTest_cases

using namespace TENG_TrapWriterTest_cases;

TEST_F(TrapWriterTest, PlainTrapsAreFilledInGroupsOfAtMostEightInks) {
    TENG_Context& c = Build(kTwoSquares, Inks(11));
    ASSERT_EQ(c.ink_count, 11);
    struct Case {
        std::vector<int> used;
        std::vector<std::size_t> groups;  // inks per element
    };
    const Case cases[] = {
        {{0, 1, 2}, {3}},
        {Range(8), {8}},
        {Range(9), {8, 1}},  // the last ink of the page is not used: the last group is still written
        {Range(11), {8, 3}},
        {{0, 2, 4, 6, 8, 10}, {6}},
    };
    for (const Case& k : cases) {
        CPDE_ElementWriter& w = Writer();
        CPDE_Element tmpl = Template();
        const TPDF_TrapRecord r = Record({1}, {2}, 0, 11);
        TENG_TrapColor col = Colour(11, k.used);
        CPDF_Path outline = Square(40, 10, 20);
        c.trap_ids.start_incr();
        writrap(c, r, col, 100.0, outline, {tmpl, w, m_gs}, true);
        c.trap_ids.end_incr();
        ASSERT_EQ(m_log->size(), k.groups.size()) << k.used.size();
        std::size_t next = 0;
        for (std::size_t g = 0; g < k.groups.size(); ++g) {
            const CPDE_Element& e = (*m_log)[g];
            ASSERT_NE(e.AsPath(), nullptr);
            EXPECT_EQ(e.AsPath()->PaintOperator(), CPDF_Op_f);
            const std::vector<std::string> inks = FillInks(e);
            ASSERT_EQ(inks.size(), k.groups[g]);
            // The inks in page order, each at its own tint.
            for (std::size_t j = 0; j < inks.size(); ++j, ++next) {
                const int ink = k.used[next];
                EXPECT_EQ(inks[j], kInkNames[static_cast<std::size_t>(ink)]);
                EXPECT_NEAR(e.GraphicsState().GetFillColor().GetComponent(static_cast<int>(j)),
                            col.tints[static_cast<std::size_t>(ink)], 1e-6);
            }
            // Every group adds its inks: it keeps what lies below and what
            // the earlier groups painted.
            EXPECT_TRUE(e.GraphicsState().GetFillOverprint());
        }
        EXPECT_EQ(next, k.used.size());
        // Every element carries the trap's mark.
        for (const CPDE_Element& e : *m_log) EXPECT_EQ(TPDF_GetTrapRecord(e), r);
    }
}

// A trap adds ink to what lies below it: its fill names only the inks it puts
// ink on, and overprints, so that every other ink below stays (a trap that
// named an ink at zero tint, or knocked out, would remove ink). A trap that
// puts ink on no ink is a keep-away: it knocks its inks out. A colour reused
// from the trap before keeps its overprint.
TEST_F(TrapWriterTest, PlainTrapsAddTheirInksOnly) {
    TENG_Context& c = Build(kTwoSquares, Inks(11));
    struct Step {
        const char* name;
        std::vector<float> tints;  // per used ink in page order; -1: not used
        std::vector<std::string> named;
        bool overprint;
    };
    const Step steps[] = {
        {"black and cyan over a rich black", {1, 0, 0, 1}, {"Cyan", "Black"}, true},
        {"the same again", {1, 0, 0, 1}, {"Cyan", "Black"}, true},
        {"keep-away", {0, 0, 0, 0}, {"Cyan", "Magenta", "Yellow", "Black"}, false},
        {"one ink", {-1, 0.5f, -1, 0}, {"Magenta"}, true},
        {"nine inks, some without ink", {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1},
         {"Cyan", "Yellow", "Black", "Orange", "Violet", "Gold", "Silver", "Red", "Blue"}, true},
        {"keep-away over nine inks", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, false},
    };
    CPDE_ElementWriter& w = Writer();
    CPDE_Element tmpl = Template();
    c.trap_ids.start_incr();
    bool first = true;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        TENG_TrapColor col;
        trap_color_init(col, 11);
        col.border_class = TENG_BC_Colour;
        for (std::size_t i = 0; i < st.tints.size(); ++i) {
            if (st.tints[i] < 0) continue;
            col.used[i] = 1;
            col.tints[i] = st.tints[i];
        }
        CPDF_Path outline = Square(40, 10, 20);
        const std::size_t before = m_log->size();
        writrap(c, Record({1}, {2}, 0, 11), col, 100.0, outline, {tmpl, w, m_gs}, first);
        first = false;
        ASSERT_GT(m_log->size(), before);
        std::vector<std::string> named;
        for (std::size_t k = before; k < m_log->size(); ++k) {
            const CPDE_Element& e = (*m_log)[k];
            const std::vector<std::string> inks = FillInks(e);
            named.insert(named.end(), inks.begin(), inks.end());
            // A later group of a keep-away overprints the inks the first one knocked out.
            EXPECT_EQ(e.GraphicsState().GetFillOverprint(), st.overprint || k > before) << k - before;
            if (st.overprint) {
                for (std::size_t j = 0; j < inks.size(); ++j) {
                    EXPECT_GT(e.GraphicsState().GetFillColor().GetComponent(static_cast<int>(j)), 0.0);
                }
            }
        }
        if (!st.named.empty()) {
            EXPECT_EQ(named, st.named);
        }
    }
    c.trap_ids.end_incr();
}

TEST_F(TrapWriterTest, EqualConsecutiveTrapsShareOneColourSetting) {
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    struct Step {
        std::vector<int> used;
        float tint;
        bool first;
        bool colourSet;
    };
    const Step steps[] = {
        {{0, 1}, 0.5f, true, true},
        {{0, 1}, 0.5f, false, false},              // equal: reused
        {{0, 1}, 0.5f, true, true},                // the first trap always sets it
        {{0, 1}, 0.6f, false, true},               // another tint
        {{0, 1, 2}, 0.6f, false, true},            // an ink the previous trap did not use
        {{0, 1}, 0.6f, false, true},               // an ink the previous trap used
    };
    CPDE_ElementWriter& w = Writer();
    CPDE_Element tmpl = Template();
    c.trap_ids.start_incr();
    int expectedSettings = 0;
    for (const Step& s : steps) {
        TENG_TrapColor col = Colour(4, s.used, s.tint);
        CPDF_Path outline = Square(40, 10, 20);
        const std::size_t before = m_log->size();
        const CPDF_Color previous = m_gs.GetFillColor();
        writrap(c, Record({1}, {2}, 1, 4), col, 100.0, outline, {tmpl, w, m_gs}, s.first);
        ASSERT_EQ(m_log->size(), before + 1);
        const CPDE_Element& e = m_log->back();
        if (s.colourSet) ++expectedSettings;
        if (!s.colourSet) {
            EXPECT_TRUE(e.GraphicsState().GetFillColor() == previous);
        }
    }
    c.trap_ids.end_incr();
    // One path per trap; the colour was written only where it was set.
    const std::string text = Content();
    EXPECT_EQ(Count(text, "f\n"), 6) << text;
    EXPECT_EQ(Count(text, "scn"), expectedSettings - 1) << text;  // one sets the colour the state already has
}

TEST_F(TrapWriterTest, TrapMarksReadBackAndBordersAreRegistered) {
    TENG_Context& c = Build(kTwoSquares, Inks(11));
    CPDE_ElementWriter& w = Writer();
    CPDE_Element tmpl = Template();
    // A stale trap mark on the template goes.
    TPDF_WriteTrapMark(Record({7}, {8}, 0, 11), tmpl);
    TPDF_TrapRecord r1 = Record({1}, {2}, 0, 11);
    r1.widthX = 0.3;
    r1.inks[3] = TPDF_TrapInk{0.75, TPDF_TrapInk::kInUse, 0};
    TPDF_TrapRecord r2 = Record({2}, {}, 1, 11);
    TPDF_TrapRecord r3 = Record({1, 2}, {}, 2, 11);
    TENG_TrapColor plain = Colour(11, Range(10));
    TENG_TrapColor noInk = Colour(11, {});
    noInk.border_class = TENG_BC_NoInk;
    TENG_TrapColor empty = Colour(11, {});  // a colour trap left without inks paints nothing
    c.trap_ids.start_incr();
    CPDF_Path o1 = Square(40, 10, 20), o2 = Square(40, 10, 20), o3 = Square(40, 10, 20);
    writrap(c, r1, plain, 100.0, o1, {tmpl, w, m_gs}, true);
    writrap(c, r2, noInk, 100.0, o2, {tmpl, w, m_gs}, false);  // no ink, no extra images: nothing written
    writrap(c, r2, empty, 100.0, o2, {tmpl, w, m_gs}, false);
    writrap(c, r3, plain, -1.0, o3, {tmpl, w, m_gs}, false);
    EXPECT_EQ(c.trap_ids.end_incr(), 3);
    const std::vector<CPDE_Element> back = ReadBack();
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        ASSERT_TRUE(TPDF_IsTrapElement(back[i])) << i;
        EXPECT_EQ(TPDF_GetTrapRecord(back[i]), i < 2 ? r1 : r3) << i;
        EXPECT_EQ(TPDF_GetTrapBoundaryID(back[i]), i < 2 ? r1.boundary : r3.boundary);
    }
    // Each border is registered with the direction of its record.
    double v = 9;
    ASSERT_TRUE(c.trap_ids.Lookup(r1.boundary, v));
    EXPECT_EQ(v, 1.0);
    ASSERT_TRUE(c.trap_ids.Lookup(r2.boundary, v));
    EXPECT_EQ(v, -1.0);
    ASSERT_TRUE(c.trap_ids.Lookup(r3.boundary, v));
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(c.trap_ids.Contains(TPDF_BoundaryID({7}, {8})));
}

TEST_F(TrapWriterTest, WritingOutsideAnIncrementIsRefused) {
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    CPDE_ElementWriter& w = Writer();
    CPDE_Element tmpl = Template();
    TENG_TrapColor col = Colour(4, {0});
    CPDF_Path outline = Square(40, 10, 20);
    TPDF_TraceCapture traces;
    EXPECT_ANY_THROW(writrap(c, Record({1}, {2}, 0, 4), col, 100.0, outline, {tmpl, w, m_gs}, true));
    EXPECT_FALSE(c.trap_ids.Contains(TPDF_BoundaryID({1}, {2})));
}

TEST_F(TrapWriterTest, TrapsOverImageSeparationsPaintEachImageThenThePlainInks) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    TENG_Context& c = BuildPage(doc.GetPage(0), Inks(11));
    const int o1 = Find(c, 1), o2 = Find(c, 2);
    ASSERT_GT(o1, 0);
    ASSERT_GT(o2, 0);
    for (int counted : {2, 3}) {
        CPDE_ElementWriter& w = Writer();
        CPDE_Element tmpl = Template();
        TENG_TrapColor col = Colour(11, Range(11), 0.4f);
        col.border_class = TENG_BC_OverImage;
        // Cyan from image 1, Black from image 2, the nine other inks plain.
        col.image.assign(11, 0);
        col.image[0] = o1;
        col.image[3] = o2;
        col.image_inks = counted;  // 3: one more than the inks carrying an image
        CPDF_Path outline = Square(60, 20, 30);
        outline.SetFillRule(2);
        TPDF_TraceCapture traces;
        c.trap_ids.start_incr();
        const TPDF_TrapRecord r = Record({1}, {2}, 0, 11);
        writrap(c, r, col, 100.0, outline, {tmpl, w, m_gs}, true);
        c.trap_ids.end_incr();
        EXPECT_EQ(outline.GetFillRule(), 1);
        int errors = 0;
        for (const auto& line : TPDF_TraceCapture::Lines())
            errors += line == std::make_pair(static_cast<int>(GLIB_TRACE_ERROR),
                                             std::string("writrap : SOMETHING WRONG WITH IMAGE SEPARATION COUNTING"));
        EXPECT_EQ(errors, counted == 3 ? 1 : 0);
        // Image content first, then the plain inks in fills of at most eight
        // (the second one overprinting); all of it marked.
        ASSERT_GE(m_log->size(), 4u);
        const std::size_t n = m_log->size();
        for (std::size_t i = 0; i + 2 < n; ++i) EXPECT_NE((*m_log)[i].Type(), CPDE_PathType) << i;
        const CPDE_Element& plain1 = (*m_log)[n - 2];
        const CPDE_Element& plain2 = (*m_log)[n - 1];
        ASSERT_NE(plain1.AsPath(), nullptr);
        ASSERT_NE(plain2.AsPath(), nullptr);
        EXPECT_EQ(FillInks(plain1), (std::vector<std::string>{"Magenta", "Yellow", "Orange", "Green", "Violet", "Gold",
                                                              "Silver", "Red"}));
        EXPECT_EQ(FillInks(plain2), (std::vector<std::string>{"Blue"}));
        EXPECT_TRUE(plain2.GraphicsState().GetFillOverprint());
        EXPECT_TRUE(plain1.GraphicsState().GetCTM().IsIdentity());
        for (const CPDE_Element& e : *m_log) EXPECT_EQ(TPDF_GetTrapRecord(e), r);
        EXPECT_TRUE(c.trap_ids.Contains(r.boundary));
    }
}

TEST_F(TrapWriterTest, TrapRecordInksFollowTheBorderClass) {
    struct Case {
        int cls;
        bool fillAll;
        std::vector<TPDF_TrapInk> expected;
    };
    constexpr std::uint32_t P = TPDF_TrapInk::kInUse;
    // Inks 0 and 2 used (0 from image 9), ink 1 unused (its tint is kept
    // unless an explicit zero is asked for), ink 3 only painted by
    // an extra image (non-flat, stored plus 2), ink 0 also by the extra image.
    const Case cases[] = {
        {TENG_BC_Colour, false, {{0.5, P, 2}, {0.9, 0, 0}, {0.7, P, 0}, {0.3, P, 2}}},
        {TENG_BC_Colour, true, {{0.5, P, 2}, {0, P, 0}, {0.7, P, 0}, {0.3, P, 2}}},
        {TENG_BC_OverImage, true, {{0.5, P, 2}, {0, P, 0}, {0.7, P, 0}, {0.3, P, 2}}},
        {TENG_BC_NoInk, true, {{0.2, P, 2}, {0, P, 0}, {0, P, 0}, {0.3, P, 2}}},
        {TENG_BC_ImageSpread, true, {{0.5, P, 2}, {0.9, 0, 0}, {0.7, P, 2}, {0.3, P, 2}}},
        {TENG_BC_ImageChoke, false, {{0.5, P, 2}, {0.9, 0, 0}, {0.7, P, 2}, {0.3, P, 2}}},
    };
    for (const Case& k : cases) {
        TENG_TrapColor col;
        trap_color_init(col, 4);
        col.border_class = k.cls;
        col.used = {1, 0, 1, 0};
        col.tints = {0.5f, 0.9f, 0.7f, 0.0f};
        col.image = {9, 0, 0, 0};
        col.image_inks = 1;
        col.extra_count = 1;
        std::fill(col.extra_tints.begin(), col.extra_tints.end(), -1.0f);
        col.ExtraRow(0)[0] = 0.2f;          // below the trap's own tint: the larger stays
        col.ExtraRow(0)[3] = 0.3f + 2.0f;   // a non-flat entry
        TPDF_TrapRecord r;
        set_trap_record_inks(col, 4, k.fillAll, r);
        ASSERT_EQ(r.inks.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(r.inks[i].tint, k.expected[i].tint, 1e-6) << k.cls << " ink " << i;
            EXPECT_EQ(r.inks[i].flags, k.expected[i].flags) << k.cls << " ink " << i;
            EXPECT_EQ(r.inks[i].role, k.expected[i].role) << k.cls << " ink " << i;
        }
    }
    // Class 3: the used image ink is image-supplied (mode 1) when no extra image paints it.
    TENG_TrapColor col;
    trap_color_init(col, 2);
    col.border_class = TENG_BC_OverImage;
    col.used = {1, 1};
    col.tints = {0.5f, 0.25f};
    col.image = {4, 0};
    TPDF_TrapRecord r;
    set_trap_record_inks(col, 2, true, r);
    EXPECT_EQ(r.inks[0].role, 1);
    EXPECT_EQ(r.inks[1].role, 0);
}

TEST_F(TrapWriterTest, NewTrapRecordsCarryTheDecisionAndTheSettings) {
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    TENG_TrapParams p;
    p.trapShaping = 1;
    p.lineJoin = 0;
    p.miterLimit = 3.5;
    p.miteredCorner = true;
    p.clippedChoke = false;
    TENG_TrapColor col = Colour(4, {0, 1});
    const int a = Find(c, 1), b = Find(c, 2);
    for (double direction : {1.0, -1.0, 0.0}) {
        TPDF_TrapRecord r;
        fill_new_trap_record(c, a, b, p, col, {0.3, 0.2}, direction, r);
        EXPECT_EQ(r.boundary, TPDF_BoundaryID({1}, {2}));
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.widthX, 0.3);
        EXPECT_EQ(r.widthY, 0.2);
        EXPECT_EQ(r.trapShaping, 1);
        EXPECT_EQ(r.lineJoin, 0);
        EXPECT_EQ(r.miterLimit, 3.5);
        EXPECT_EQ(r.miteredCorner, 1);
        EXPECT_EQ(r.clippedChoke, 0);
        EXPECT_EQ(r.auxiliary, 0);
        EXPECT_EQ(side_sign(r.direction), direction);
        ASSERT_EQ(r.inks.size(), 4u);
        EXPECT_TRUE(r.inks[3].InUse());  // explicit zero for an ink the trap leaves out
        EXPECT_EQ(r.inks[3].tint, 0.0);
        EXPECT_TRUE(r.IsComplete(false));
    }
}

TEST_F(TrapWriterTest, ImageTrapMarginsAreWholePixels) {
    struct Case {
        const char* what;
        double m[6];
        int pw, ph;
        double w1, w2;
        bool trap;
        int mx, my;
        double e1, e2;
    };
    const Case cases[] = {
        {"no widths", {80, 0, 0, 80, 0, 0}, 80, 80, 0.0, 0.0, false, 0, 0, 0, 0},
        {"degenerate image", {0, 0, 0, 80, 0, 0}, 80, 80, 1.0, 1.0, false, 0, 0, 0, 0},
        {"equal widths", {80, 0, 0, 80, 5, 5}, 80, 80, 3.0, 3.0, true, 3, 3, 3.0, 3.0},
        {"rounded to pixels", {80, 0, 0, 40, 5, 5}, 80, 80, 2.4, 2.3, true, 2, 5, 2.0, 2.5},
        {"below half a pixel", {80, 0, 0, 80, 0, 0}, 8, 8, 3.0, 3.0, true, 1, 1, 10.0, 10.0},
        {"wider than the widest trap", {80, 0, 0, 80, 0, 0}, 8, 8, 15.0, 15.0, true, 1, 1, 10.0, 10.0},
        {"one side too wide", {80, 0, 0, 80, 0, 0}, 8, 80, 15.0, 15.0, true, 1, 15, 10.0, 15.0},
        {"x axis up the page", {0, 80, -80, 0, 100, 0}, 80, 80, 4.0, 2.0, true, 2, 4, 4.0, 2.0},
        {"x axis down the page", {0, -80, 80, 0, 100, 100}, 80, 80, 4.0, 2.0, true, 2, 4, 4.0, 2.0},
        {"oblique", {56.5685424949, 56.5685424949, -56.5685424949, 56.5685424949, 0, 0}, 80, 80, 4.0, 2.0, true,
         3, 3, 3.0, 3.0},
        {"skewed axes", {80, 0, 40, 80, 0, 0}, 80, 80, 4.0, 2.0, true, 3, 3, 3.0, 3.0 * std::hypot(40, 80) / 80},
        {"nearly horizontal", {80, 8, -8, 80, 0, 0}, 80, 80, 4.0, 2.0, true, 4, 2, 4.0 * std::hypot(80, 8) / 80,
         2.0 * std::hypot(80, 8) / 80},
    };
    for (const Case& k : cases) {
        double w1 = k.w1, w2 = k.w2;
        int mx = -1, my = -1;
        EXPECT_EQ(image_trap_margins(k.m, k.pw, k.ph, w1, w2, mx, my), k.trap) << k.what;
        if (!k.trap) continue;
        EXPECT_EQ(mx, k.mx) << k.what;
        EXPECT_EQ(my, k.my) << k.what;
        EXPECT_NEAR(w1, k.e1, 1e-9) << k.what;
        EXPECT_NEAR(w2, k.e2, 1e-9) << k.what;
    }
}

namespace TENG_TrapWriterTest_cases {

// The 1-bit samples of a stencil image, row by row.
struct Stencil {
    int w = 0, h = 0;
    std::string bytes;
    bool Bit(int x, int y) const {
        const std::size_t row = (static_cast<std::size_t>(w) + 7) / 8;
        const auto b = static_cast<unsigned char>(bytes[row * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)]);
        return ((b >> (7 - x % 8)) & 1) != 0;
    }
};

// The stencil through which an element paints: an image mask itself, or
// the /Mask of an image.
bool StencilOf(const CPDE_Element& e, Stencil& s) {
    const CPDE_ImageXObjectElement* x = e.AsImageXObject();
    if (!x) return false;
    CPDF_Image image = x->XObject();
    if (image.GetMaskKind() != CPDF_IMK_ImageMask) image = image.GetMaskImage();
    if (image.GetObject().IsNullHandle()) return false;
    s.w = image.GetWidth();
    s.h = image.GetHeight();
    s.bytes = image.GetStream().ReadDecoded();
    return s.bytes.size() >= (static_cast<std::size_t>(s.w) + 7) / 8 * static_cast<std::size_t>(s.h);
}

}  // namespace TENG_TrapWriterTest_cases

TEST_F(TrapWriterTest, ImageSpreadsAndChokesPaintRingsOfWholePixels) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    TENG_Context& c = BuildPage(doc.GetPage(0), Inks(4));
    struct Case {
        int id;      // 6: an image through a stencil mask; 3: an image mask in Black
        int ink;
        bool choke;
    };
    for (const Case k : {Case{6, 1, false}, Case{6, 1, true}, Case{3, 3, false}, Case{3, 3, true}}) {
        const int o = Find(c, k.id);
        ASSERT_GT(o, 0);
        const TENG_ImageRecord& ir = c.image_records[static_cast<std::size_t>(
            c.image_placements[static_cast<std::size_t>(c.Obj(o).image)].record)];
        const REND_OneBitBitmap mask = ir.handle->GetMaskBitmap();
        ASSERT_GT(mask.Width(), 0);
        const int W = mask.Width(), H = mask.Height();
        auto ink = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= W || y >= H) return false;
            return mask.GetPixel(x, y) == (mask.Polarity() != 0);
        };
        CPDE_ElementWriter& w = Writer();
        CPDE_Element tmpl = Template();
        TENG_TrapColor col;
        trap_color_init(col, 4);
        col.border_class = k.choke ? TENG_BC_ImageChoke : TENG_BC_ImageSpread;
        col.image_object = o;
        col.margin_x = col.margin_y = 1;
        col.used[static_cast<std::size_t>(k.ink)] = 1;
        col.tints[static_cast<std::size_t>(k.ink)] = 1.0f;
        TPDF_TrapRecord r = Record({k.id}, {}, 0, 4);
        r.kind = k.choke ? 2 : 1;
        CPDF_Path outline = Square(0, 0, 10);
        c.trap_ids.start_incr();
        writrap(c, r, col, 100.0, outline, {tmpl, w, m_gs}, true);
        c.trap_ids.end_incr();
        EXPECT_TRUE(c.trap_ids.Contains(r.boundary));
        ASSERT_FALSE(m_log->empty()) << k.id << " " << k.choke;
        for (const CPDE_Element& e : *m_log) EXPECT_EQ(TPDF_GetTrapRecord(e), r);
        // The ring is the band of whole pixels that growing (or shrinking)
        // the mask by one pixel adds (or removes), placed inside the margins
        // of the grown mask.
        Stencil s;
        ASSERT_TRUE(StencilOf(m_log->front(), s)) << k.id << " " << k.choke;
        REND_OneBitBitmap grown;
        int mx = 0, my = 0;
        grow_mask_bitmap(grown, mask, k.choke ? -1 : 1, k.choke ? -1 : 1, mx, my, 1);
        int ringPixels = 0, matchOnes = 0, matchZeros = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const int sx = x - mx, sy = y - my;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (ink(sx + dx, sy + dy) != ink(sx, sy)) near = true;
                const bool ring = k.choke ? ink(sx, sy) && near : !ink(sx, sy) && near;
                ringPixels += ring ? 1 : 0;
                matchOnes += s.Bit(x, y) == ring ? 1 : 0;
                matchZeros += s.Bit(x, y) != ring ? 1 : 0;
            }
        EXPECT_GT(ringPixels, 0);
        EXPECT_TRUE(matchOnes == s.w * s.h || matchZeros == s.w * s.h) << k.id << " " << k.choke;
        // Clipped by the object's outline and the boundary of what it shows.
        EXPECT_EQ(m_log->front().GraphicsState().GetClipPathList().Count(), 2u) << k.id;
        if (k.choke) {
            // Then the image itself through its shrunk mask.
            ASSERT_GE(m_log->size(), 2u);
            const CPDE_Element& last = m_log->back();
            EXPECT_EQ(last.GraphicsState().GetFillOverprint(), (c.Obj(o).flags & 4) != 0);
            Stencil shrunk;
            ASSERT_TRUE(StencilOf(last, shrunk));
            EXPECT_EQ(shrunk.w, W);
            EXPECT_EQ(shrunk.h, H);
        }
    }
}

namespace TENG_TrapWriterTest_cases {

// An arc of one of object o's spaths with the objects x and y on its sides
// (in either order); false when there is none.
bool BorderArc(TENG_Context& c, int o, int x, int y, int& spath, int& arc) {
    const TENG_Object& obj = c.Obj(o);
    for (int s = obj.first_spath; s < obj.first_spath + obj.spath_count; ++s) {
        const int a0 = c.CSpath(s).first_arc;
        int a = a0;
        for (int guard = 0; a >= 0 && guard < 10000; ++guard) {
            const int r = arc_side_object(c, c.arcs[a], 'r'), l = arc_side_object(c, c.arcs[a], 'l');
            if (!arc_no_trap(c.arcs[a]) && ((r == x && l == y) || (r == y && l == x))) {
                spath = s;
                arc = a;
                return true;
            }
            a = c.arcs[a].next;
        }
    }
    return false;
}

// The border of the two squares of kTwoSquares as a run of one arc of
// square 2's outline, with three work sets that carry the context's
// settings for its bands; false when there is no such arc.
struct SquaresBorder {
    int o1 = 0, o2 = 0, spath = -1, arc = -1, end = -1;
    TENG_SpathSet w1, w2, w3;
};

bool FindSquaresBorder(TENG_Context& c, SquaresBorder& b) {
    b.o1 = Find(c, 1);
    b.o2 = Find(c, 2);
    if (!BorderArc(c, b.o2, b.o1, b.o2, b.spath, b.arc)) return false;
    b.end = c.arcs[b.arc].next >= 0 ? c.arcs[b.arc].next : c.CSpath(b.spath).first_arc;
    for (TENG_SpathSet* set : {&b.w1, &b.w2, &b.w3}) prepare_work_set(*set, c);
    return true;
}

}  // namespace TENG_TrapWriterTest_cases

TEST_F(TrapWriterTest, RunsWithoutATrapAreRefusedBeforeAnyBandIsBuilt) {
    // Cyan over magenta, and two overlapping squares of nearly one colour.
    TENG_Context& c = Build(std::string(kTwoSquares) + "/VORN_o3 BMC 1 0 0 0 k 150 10 50 50 re f EMC\n" +
                                "/VORN_o4 BMC 0.99 0 0 0 k 180 10 50 50 re f EMC\n",
                            Inks(4));
    const int o1 = Find(c, 1), o2 = Find(c, 2), o3 = Find(c, 3), o4 = Find(c, 4);
    int s12 = -1, a12 = -1, s34 = -1, a34 = -1;
    ASSERT_TRUE(BorderArc(c, o2, o1, o2, s12, a12));
    TENG_SpathSet w1, w2, w3;
    for (TENG_SpathSet* set : {&w1, &w2, &w3}) prepare_work_set(*set, c);
    TENG_TrapParams p, settings;
    TENG_TrapColor col;
    TPDF_TrapRecord out;
    CPDF_Path outline;
    // A record of another border, or of no object of this one.
    for (const TPDF_BoundaryID& id : {TPDF_BoundaryID({1}, {3}), TPDF_BoundaryID({1, 2}, {}), TPDF_BoundaryID({9}, {2})}) {
        TPDF_TrapRecord r = Record({}, {}, 0, 4);
        r.boundary = id;
        r.inks[0].flags = TPDF_TrapInk::kInUse;
        r.inks[0].tint = 1.0;
        EXPECT_FALSE(trap_border_run(c, {s12, a12, a12}, {nullptr, &r, settings}, w1, w2, w3, {outline, col, out}));
    }
    // A record of this border whose inks are all unused.
    TPDF_TrapRecord unused = Record({1}, {2}, 0, 4);
    for (TPDF_TrapInk& e : unused.inks) e.flags = 0;
    EXPECT_FALSE(trap_border_run(c, {s12, a12, a12}, {nullptr, &unused, settings}, w1, w2, w3, {outline, col, out}));
    // A new border without parameters.
    EXPECT_FALSE(trap_border_run(c, {s12, a12, a12}, {nullptr, nullptr, settings}, w1, w2, w3, {outline, col, out}));
    // Two objects of nearly one colour: no decision for a trap.
    ASSERT_TRUE(BorderArc(c, o4, o3, o4, s34, a34));
    EXPECT_FALSE(trap_border_run(c, {s34, a34, a34}, {&p, nullptr, settings}, w1, w2, w3, {outline, col, out}));
    // A bad spath or arc.
    EXPECT_FALSE(trap_border_run(c, {-1, a12, a12}, {&p, nullptr, settings}, w1, w2, w3, {outline, col, out}));
    EXPECT_FALSE(
        trap_border_run(c, {s12, c.arcs.Count(), 0}, {&p, nullptr, settings}, w1, w2, w3, {outline, col, out}));
}

TEST_F(TrapWriterTest, RunsBetweenTwoObjectsGetABandOnTheDecidedSide) {
    // Cyan 10..60 under magenta 40..90: they meet along x = 40, y 10..60.
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    SquaresBorder border;
    ASSERT_TRUE(FindSquaresBorder(c, border));
    const int o1 = border.o1, o2 = border.o2, s = border.spath, arc = border.arc, end = border.end;
    TENG_SpathSet &w1 = border.w1, &w2 = border.w2, &w3 = border.w3;
    const int A = arc_side_object(c, c.arcs[arc], 'r');
    TENG_TrapParams settings;
    // Where a band of the border lies: the object it covers, -1 both. It
    // reaches the width into the receiving object (the band's end pieces
    // may reach a little further).
    auto sideOf = [&](const CPDF_Path& outline, double width) {
        GRPH_Rect b = outline.BoundingBox();
        b.Normalize();
        EXPECT_NEAR(b.y0, 10.0, 0.05);
        EXPECT_NEAR(b.y1, 60.0, 0.05);
        const double reach = std::fabs(b.x0 - 40) > 0.01 && std::fabs(b.x1 - 40) > 0.01 ? width / 2 : width;
        if (b.x0 > 40 - 0.01) {
            EXPECT_GE(b.x1, 40 + reach - 0.01);
            EXPECT_LE(b.x1, 40 + 1.5 * reach + 0.01);
            return o2;
        }
        if (b.x1 < 40 + 0.01) {
            EXPECT_LE(b.x0, 40 - reach + 0.01);
            EXPECT_GE(b.x0, 40 - 1.5 * reach - 0.01);
            return o1;
        }
        EXPECT_NEAR(b.x0, 40 - reach, 0.01);
        EXPECT_GE(b.x1, 40 + reach - 0.01);
        EXPECT_LE(b.x1, 40 + 1.5 * reach + 0.01);
        return -1;
    };
    // A new border: the lighter cyan spreads into the magenta.
    {
        TENG_TrapParams p;
        TENG_TrapColor col;
        TPDF_TrapRecord out;
        CPDF_Path outline;
        ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {&p, nullptr, settings}, w1, w2, w3, {outline, col, out}));
        EXPECT_EQ(sideOf(outline, 0.25), o2);
        EXPECT_EQ(out.boundary, TPDF_BoundaryID({1}, {2}));
        EXPECT_EQ(side_sign(out.direction), A == o2 ? 1.0 : -1.0);
        EXPECT_EQ(col.border_class, TENG_BC_Colour);
        EXPECT_EQ(col.flag, 1);
        EXPECT_TRUE(col.used[0] && col.used[1]);
    }
    // Records: the side follows the record's first list and its direction,
    // whichever way the run's arcs are oriented.
    struct Case {
        std::vector<int> first, second;
        int direction;
        int side;  // object id covered, -1 centred
    };
    for (const Case& k : {Case{{1}, {2}, 0, 1}, Case{{2}, {1}, 0, 2}, Case{{1}, {2}, 1, 2}, Case{{2}, {1}, 1, 1},
                          Case{{1}, {2}, 2, -1}}) {
        TPDF_TrapRecord r = Record(k.first, k.second, k.direction, 4);
        r.widthX = r.widthY = 0.5;
        r.inks[2] = TPDF_TrapInk{0.0, 0, 0};
        r.inks[3] = TPDF_TrapInk{0.0, 0, 0};
        r.inks[0] = TPDF_TrapInk{1.0, TPDF_TrapInk::kInUse, 0};
        r.inks[1] = TPDF_TrapInk{1.0, TPDF_TrapInk::kInUse, 0};
        TENG_TrapColor col;
        TPDF_TrapRecord out;
        CPDF_Path outline;
        ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {nullptr, &r, settings}, w1, w2, w3, {outline, col, out}))
            << k.direction;
        const int covered = sideOf(outline, 0.5);
        EXPECT_EQ(covered, k.side < 0 ? -1 : Find(c, k.side)) << k.first[0] << " " << k.direction;
        // The record goes out as it came, with explicit zeros for the inks it leaves out.
        EXPECT_EQ(out.boundary, r.boundary);
        EXPECT_EQ(out.direction, r.direction);
        EXPECT_TRUE(out.inks[2].InUse());
        EXPECT_EQ(out.inks[2].tint, 0.0);
    }
}

// The settings a record gives its band go to the caller's own record: the
// band of a second record, with other settings, leaves those of the first
// as they were, and the first band is built the same again.
TEST_F(TrapWriterTest, ABandKeepsTheSettingsOfItsOwnRecord) {
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    SquaresBorder border;
    ASSERT_TRUE(FindSquaresBorder(c, border));
    const int s = border.spath, arc = border.arc, end = border.end;
    TENG_SpathSet &w1 = border.w1, &w2 = border.w2, &w3 = border.w3;
    struct Settings {
        int trapShaping, lineJoin;
        double miterLimit;
        int miteredCorner, clippedChoke;
    };
    const auto recordOf = [](const Settings& k) {
        TPDF_TrapRecord r = Record({1}, {2}, 0, 4);
        r.widthX = r.widthY = 0.5;
        r.trapShaping = k.trapShaping;
        r.lineJoin = k.lineJoin;
        r.miterLimit = k.miterLimit;
        r.miteredCorner = k.miteredCorner;
        r.clippedChoke = k.clippedChoke;
        r.inks[0] = TPDF_TrapInk{1.0, TPDF_TrapInk::kInUse, 0};
        r.inks[1] = TPDF_TrapInk{1.0, TPDF_TrapInk::kInUse, 0};
        return r;
    };
    const auto expectSettings = [](const TENG_TrapParams& p, const Settings& k) {
        EXPECT_EQ(p.trapShaping, k.trapShaping);
        EXPECT_EQ(p.lineJoin, k.lineJoin);
        EXPECT_EQ(p.miterLimit, k.miterLimit);
        EXPECT_EQ(p.miteredCorner, k.miteredCorner != 0);
        EXPECT_EQ(p.clippedChoke, k.clippedChoke != 0);
    };
    const Settings first{0, 0, 3.0, 1, 1}, second{1, 1, 9.0, 0, 0};
    const TPDF_TrapRecord r1 = recordOf(first), r2 = recordOf(second);
    TENG_TrapParams own1, own2, again;
    TENG_TrapColor col;
    TPDF_TrapRecord out;
    CPDF_Path band1, band2, band1Again;
    ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {nullptr, &r1, own1}, w1, w2, w3, {band1, col, out}));
    expectSettings(own1, first);
    ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {nullptr, &r2, own2}, w1, w2, w3, {band2, col, out}));
    expectSettings(own2, second);
    expectSettings(own1, first);
    ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {nullptr, &r1, again}, w1, w2, w3, {band1Again, col, out}));
    GRPH_Rect b1 = band1.BoundingBox(), b1Again = band1Again.BoundingBox();
    b1.Normalize();
    b1Again.Normalize();
    EXPECT_NEAR(b1.x0, b1Again.x0, 1e-9);
    EXPECT_NEAR(b1.x1, b1Again.x1, 1e-9);
    EXPECT_NEAR(b1.y0, b1Again.y0, 1e-9);
    EXPECT_NEAR(b1.y1, b1Again.y1, 1e-9);
}

// The geometry debug plot draws trap shapes as a layer of their own: a real
// trap's outline comes out as one stroked element in cyan over the outline's
// box, a second shape in its own colour, and a plot without trap shapes (all
// other layers off) has no element at all.
TEST_F(TrapWriterTest, DebugPlotDrawsTheTrapShapesItIsGiven) {
    TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));  // starts the substitute host the plot writes through
    TENG_Context& c = Build(kTwoSquares, Inks(4));
    SquaresBorder border;
    ASSERT_TRUE(FindSquaresBorder(c, border));
    const int s = border.spath, arc = border.arc, end = border.end;
    TENG_SpathSet &w1 = border.w1, &w2 = border.w2, &w3 = border.w3;
    TENG_TrapParams p, settings;
    TENG_TrapColor col;
    TPDF_TrapRecord out;
    CPDF_Path trap;
    ASSERT_TRUE(trap_border_run(c, {s, arc, end}, {&p, nullptr, settings}, w1, w2, w3, {trap, col, out}));
    GRPH_Rect trapBox = trap.BoundingBox();
    trapBox.Normalize();

    const char* t = std::getenv("TMPDIR");
    std::string dir = std::string(t && *t ? t : "/tmp") + "/teng_trapplot_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    struct Stroke {
        std::vector<double> cmyk;
        GRPH_Rect box;
    };
    const auto plotted = [&](const std::vector<CPDF_Path>& shapes) {
        TENG_SpathSet none;
        prepare_work_set(none, c);
        TENG_PlotSettings st(0, 0, 0, 0, 0, 0);
        st.file = dir + "/plot.pdf";
        st.trap_shapes = shapes;
        EXPECT_TRUE(plot_spaths(none, st));
        std::vector<Stroke> strokes;
        CPDF_Doc doc = TPDF_OpenPDF(st.file);
        CPDE_ElementParser parser(doc.GetPage(0), CPDF_ContentParser::kAll);
        while (parser.ParseNext()) {
            const CPDE_Element e = parser.Current();
            if (e.Type() != CPDE_PathType || !e.IsStroked()) continue;
            const CPDF_Color& k = e.GraphicsState().GetStrokeColor();
            GRPH_Rect box = e.GetPath().GetPath().BoundingBox();
            box.Normalize();
            strokes.push_back({std::vector<double>(k.GetComponents(), k.GetComponents() + k.NumComponents()), box});
        }
        return strokes;
    };
    const std::vector<Stroke> one = plotted({trap});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].cmyk, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_NEAR(one[0].box.x0, trapBox.x0, 1e-3);
    EXPECT_NEAR(one[0].box.y0, trapBox.y0, 1e-3);
    EXPECT_NEAR(one[0].box.x1, trapBox.x1, 1e-3);
    EXPECT_NEAR(one[0].box.y1, trapBox.y1, 1e-3);
    const std::vector<Stroke> two = plotted({trap, Square(100, 100, 20)});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].cmyk, (std::vector<double>{1, 0, 1, 0}));
    EXPECT_NEAR(two[1].box.x1, 120, 1e-3);
    EXPECT_TRUE(plotted({}).empty());
    std::filesystem::remove_all(dir);
}

namespace TENG_TrapWriterTest_cases {

// The area a path encloses by its points (each subpath a polygon).
double PolygonArea(const CPDF_Path& path) {
    double total = 0, sub = 0;
    GRPH_Point first, last;
    bool open = false;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        const int p = path.GetPointIndex(i, -1);
        if (p < 0) continue;
        const GRPH_Point q = path.GetPoint(p);
        if (!open || path.GetOperator(i) == path.GetOperator(0)) {
            if (open) total += sub + (last.x * first.y - first.x * last.y);
            sub = 0;
            first = last = q;
            open = true;
            continue;
        }
        sub += last.x * q.y - q.x * last.y;
        last = q;
    }
    if (open) total += sub + (last.x * first.y - first.x * last.y);
    return std::fabs(total) / 2;
}

}  // namespace TENG_TrapWriterTest_cases

TEST_F(TrapWriterTest, ImageObjectTrapsSpreadOrChokeTheVisibleImageByWholePixels) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    TENG_Context& c = BuildPage(doc.GetPage(0), Inks(4));
    const int o6 = Find(c, 6);
    ASSERT_GT(o6, 0);
    TENG_SpathSet w1, w2;
    prepare_work_set(w1, c);
    prepare_work_set(w2, c);
    // The stencil-masked image shows two 40 x 40 blocks of 4 x 4 mask pixels
    // of 10 units each.
    CPDF_Path boundary;
    ASSERT_TRUE(TENG_VisBoundOfObjects(c, {6}, &boundary));
    const double shown = PolygonArea(boundary);
    EXPECT_NEAR(shown, 3200, 1);
    struct Case {
        double width;
        double direction;
        bool trap;
        int margin;
        double effective;
    };
    const Case cases[] = {
        {0.0, 1.0, false, 0, 0},     // no widths: no trap
        {3.0, 1.0, true, 1, 10.0},   // under half a pixel: one pixel
        {15.0, 1.0, true, 1, 10.0},  // two pixels would be 20 units: one less
        {12.0, -1.0, true, 1, 10.0},
    };
    for (const Case& k : cases) {
        TPDF_TrapRecord r = Record({6}, {}, 0, 4);
        r.kind = k.direction > 0 ? 1 : 2;
        r.widthX = r.widthY = k.width;
        for (TPDF_TrapInk& e : r.inks) e.flags = 0;
        r.inks[1] = TPDF_TrapInk{1.0, TPDF_TrapInk::kInUse, 0};
        TENG_TrapColor col;
        TPDF_TrapRecord out;
        CPDF_Path outline;
        EXPECT_EQ(trap_object_outline(c, r, o6, k.direction, w1, w2, {outline, col, out}), k.trap) << k.width;
        if (!k.trap) continue;
        EXPECT_EQ(col.border_class, k.direction > 0 ? TENG_BC_ImageSpread : TENG_BC_ImageChoke);
        EXPECT_EQ(col.image_object, o6);
        EXPECT_EQ(col.margin_x, k.margin);
        EXPECT_EQ(col.margin_y, k.margin);
        EXPECT_NEAR(out.widthX, k.effective, 1e-9);
        EXPECT_NEAR(out.widthY, k.effective, 1e-9);
        EXPECT_EQ(out.boundary, r.boundary);
        EXPECT_EQ(out.kind, r.kind);
        // Magenta comes from the image itself; the other inks stay out.
        EXPECT_TRUE(col.used[1]);
        EXPECT_NEAR(col.tints[1], 1.0, 1e-6);
        EXPECT_EQ(col.image[1], o6);
        EXPECT_EQ(col.image_inks, 1);
        EXPECT_FALSE(col.used[0] || col.used[2] || col.used[3]);
        ASSERT_EQ(out.inks.size(), 4u);
        EXPECT_TRUE(out.inks[1].InUse());
        EXPECT_EQ(out.inks[1].role, 2);
        EXPECT_FALSE(out.inks[0].InUse());
        // A spread covers more than the image shows; a choke no more (the
        // band of an object trap lies on one side of the outline, and a
        // choke paints through the shrunk mask, not through this outline).
        const double area = PolygonArea(outline);
        if (k.direction > 0)
            EXPECT_GT(area, shown + 100) << k.width;
        else
            EXPECT_LE(area, shown + 1) << k.width;
    }
    // A shading has no pixels to spread by.
    const int shading = Find(c, 4);
    ASSERT_GT(shading, 0);
    ASSERT_GE(c.Obj(shading).image, 0);
    TPDF_TrapRecord r = Record({4}, {}, 0, 4);
    r.kind = 1;
    TENG_TrapColor col;
    TPDF_TrapRecord out;
    CPDF_Path outline;
    EXPECT_FALSE(trap_object_outline(c, r, shading, 1.0, w1, w2, {outline, col, out}));
}

TEST_F(TrapWriterTest, ExtraImagesArePaintedOnTopAndEndTheColourReuse) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_images.pdf"));
    TENG_Context& c = BuildPage(doc.GetPage(0), Inks(4));
    const int o1 = Find(c, 1);
    ASSERT_GT(o1, 0);
    CPDE_ElementWriter& w = Writer();
    CPDE_Element tmpl = Template();
    c.trap_ids.start_incr();
    const TPDF_TrapRecord plainRecord = Record({1}, {2}, 0, 4);
    TENG_TrapColor plain = Colour(4, {0, 1});
    CPDF_Path outline = Square(20, 20, 10);
    writrap(c, plainRecord, plain, 100.0, outline, {tmpl, w, m_gs}, true);
    ASSERT_EQ(m_log->size(), 1u);
    // A trap with no ink of its own and one image stacked on it: the image's
    // content under the trap (Cyan at its flat tint, Magenta from the image).
    TENG_TrapColor stacked = Colour(4, {});
    stacked.border_class = TENG_BC_NoInk;
    stacked.extra_count = 1;
    stacked.extra[0] = o1;
    std::fill(stacked.extra_tints.begin(), stacked.extra_tints.end(), -1.0f);
    stacked.ExtraRow(0)[0] = 0.5f;
    stacked.ExtraRow(0)[1] = 2.3f;
    const TPDF_TrapRecord stackedRecord = Record({1, 3}, {2}, 0, 4);
    CPDF_Path outline2 = Square(20, 20, 10);
    writrap(c, stackedRecord, stacked, 100.0, outline2, {tmpl, w, m_gs}, false);
    ASSERT_GT(m_log->size(), 1u);
    for (std::size_t i = 1; i < m_log->size(); ++i) EXPECT_EQ(TPDF_GetTrapRecord((*m_log)[i]), stackedRecord) << i;
    EXPECT_TRUE(m_gs.GetCTM().IsIdentity());
    // The same plain colour again, not as the first trap: the image painted
    // in between ended the reuse, so the colour is set again.
    const std::size_t before = m_log->size();
    CPDF_Path outline3 = Square(20, 20, 10);
    writrap(c, plainRecord, plain, 100.0, outline3, {tmpl, w, m_gs}, false);
    ASSERT_EQ(m_log->size(), before + 1);
    EXPECT_EQ(FillInks(m_log->back()), (std::vector<std::string>{"Cyan", "Magenta"}));
    EXPECT_EQ(c.trap_ids.end_incr(), 2);
    const std::string text = Content();
    EXPECT_EQ(Count(text, "scn"), 2) << text;
}
