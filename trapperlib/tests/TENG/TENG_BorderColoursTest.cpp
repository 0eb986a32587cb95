// Colours that vary along a border, over a real page (made by Ghostscript):
// the two sides of a border are sampled along it through the processor
// cores of images and shadings, weighted by length, so that the decision
// sees what the border shows rather than the object's average colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapInks.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG/iTENG_ProcessorCoreBase.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace TENG_BorderColoursTest_cases {

// teng_borders.pdf: 1 axial shading (Black 0 at x 10 .. 1 at x 110) under
// 2 cyan (meeting along x = 85 for 80 units); 3 a CMYK image
// (magenta left, yellow right) under 4 cyan (meeting along x = 40 for 40
// units); 5, 6 yellow squares, a trap beside 5; 7 a magenta square and 8 a
// magenta strip under 9 yellow (borders of 10 and 0.5); 10 a magenta
// square alone; 12 the image again, moved by (170, 50), under 13 of the
// Cyan separation, overprinting (meeting along x = 200 in its magenta half).
class BorderColoursTest : public ::testing::Test {
protected:
    void SetUp() override { Build(1); }
    // Bitmap mode 2 keeps image masks as their rectangles, stacked over what
    // lies under them.
    void Build(int bitmapMode) {
        TearDown();
        doc = TPDF_OpenPDF(TPDF_TestData("teng_borders.pdf"));
        page = doc.GetPage(0);
        const GRPH_Rect r = page.GetMediaBox();
        const double box[4] = {r.x0, r.y0, r.x1, r.y1};
        dl = TENG_DisplayList(box, TPDF_ColorantDetails(page).GetObject(), bitmapMode, 30.0);
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
        ASSERT_TRUE(dl.IsBuilt());
        ASSERT_EQ(Ctx().ink_count, 4);
        const std::vector<std::string>& names = Ctx().ink_setup.colorantNames;
        const char* const process[4] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int i = 0; i < 4; ++i) {
            const auto it = std::find(names.begin(), names.end(), process[i]);
            ASSERT_NE(it, names.end()) << process[i];
            ink[i] = static_cast<int>(it - names.begin());
        }
    }
    void TearDown() override {
        dl = TENG_DisplayList();
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
    // C, M, Y, K tints in the page's ink order.
    std::vector<float> Inks(float cyan, float magenta, float yellow, float black) const {
        std::vector<float> t(4);
        const float cmyk[4] = {cyan, magenta, yellow, black};
        for (int i = 0; i < 4; ++i) t[static_cast<std::size_t>(ink[i])] = cmyk[i];
        return t;
    }
    TENG_Context& Ctx() { return *dl.GetCore()->Context(); }
    int Obj(int id) { return object_index_of(Ctx(), id); }
    float AverageTint(int object, int ink) { return Ctx().Tints(Ctx().Obj(object).tint_index)[ink]; }

    CPDF_Doc doc;
    CPDF_Page page;
    TENG_DisplayList dl;
    int ink[4] = {0, 1, 2, 3};  // where C, M, Y and K lie in the page's ink order
};

struct Samples {
    int count = 0;
    double total = 0;
    std::vector<double> weights;
    std::vector<TENG_Point> points;
};

Samples SampleRuns(TENG_Context& c, const std::vector<TENG_Run>& runs) {
    Samples s;
    s.total = sample_border_runs(c, runs, [&](const TENG_Point& p, double weight) {
        ++s.count;
        s.weights.push_back(weight);
        s.points.push_back(p);
    });
    return s;
}

// A core whose content cannot be read (code 1227001), or whose reading is
// cancelled (1206003).
class UnreadableCore : public iTENG_ProcessorCoreBase {
public:
    explicit UnreadableCore(int code) : iTENG_ProcessorCoreBase({}, {}, {}, GLOB_Object(), GLOB_Object()), m_code(code) {}
    int GetElementType() const override { return 2; }
    bool IsSameAs(const iTENG_ProcessorCoreBase&) const override { return false; }
    bool GetFillOverprint() const override { return false; }
    GRPH_Matrix GetMatrix() override { return GRPH_Matrix(); }
    GRPH_Matrix GetInverseMatrix() override { return GRPH_Matrix(); }
    CPDF_GraphicsState GetGraphicsState() const override { return CPDF_GraphicsState(); }
    void GetInks(TENG_ColourEntries&) const override {}
    void GetAverageInks(TENG_ColourEntries&) override {}
    void GetInksAt(const GRPH_Point&, TENG_ColourEntries&) override {
        GLIB_THROW(TENG_Exception, m_code, "The samples cannot be read.");
    }
    void WriteTrap(const CPDF_Path&, const GRPH_Point&, double, int, const TENG_ColourEntries&, const CPDF_Color*,
                   CPDF_ResourcesDict&, TENG_ElementList&) override {}
    long long GetMemoryUse() const override { return 0; }
    void ReleaseMemory() override {}

private:
    int m_code;
};

}  // namespace TENG_BorderColoursTest_cases

using namespace TENG_BorderColoursTest_cases;

TEST_F(BorderColoursTest, SidesThatVaryAreSampledAlongTheBorder) {
    TENG_Context& c = Ctx();
    const int shading = Obj(1), cyan = Obj(2), image = Obj(3), cyanOverImage = Obj(4);
    ASSERT_GT(shading, 0);
    ASSERT_GT(image, 0);
    EXPECT_EQ(c.Obj(shading).type, 2);
    EXPECT_EQ(c.Obj(image).type, 4);
    // The moved copy shares the image's core, placed 170 to the right and 50 up.
    ASSERT_GT(Obj(12), 0);
    const TENG_ImagePlacement& original = c.image_placements[static_cast<std::size_t>(c.Obj(image).image)];
    const TENG_ImagePlacement& moved = c.image_placements[static_cast<std::size_t>(c.Obj(Obj(12)).image)];
    EXPECT_EQ(moved.record, original.record);
    EXPECT_NEAR(moved.dx, 170, 1e-6);
    EXPECT_NEAR(moved.dy, 50, 1e-6);
    // The objects' own colours are their averages.
    EXPECT_NEAR(AverageTint(shading, ink[3]), 0.5, 0.02);
    EXPECT_NEAR(AverageTint(image, ink[1]), 0.5, 0.02);
    EXPECT_NEAR(AverageTint(image, ink[2]), 0.5, 0.02);

    struct Case {
        const char* name;
        int a, b;
        std::vector<float> expectA, expectB;
    };
    const Case cases[] = {
        {"the shading shows Black 0.75 along x = 85", shading, cyan, Inks(0, 0, 0, 0.75f), Inks(1, 0, 0, 0)},
        {"sides swapped", cyan, shading, Inks(1, 0, 0, 0), Inks(0, 0, 0, 0.75f)},
        {"the image shows its magenta pixel along x = 40", image, cyanOverImage, Inks(0, 1, 0, 0),
         Inks(1, 0, 0, 0)},
    };
    for (const Case& k : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            std::vector<float> tA(4, -9), tB(4, -9);
            ASSERT_EQ(average_border_colours(c, 0, k.a, k.b, tA.data(), tB.data(), mode), 1) << k.name;
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(tA[static_cast<std::size_t>(i)], k.expectA[static_cast<std::size_t>(i)], 0.02)
                    << k.name << " ink " << i;
                EXPECT_NEAR(tB[static_cast<std::size_t>(i)], k.expectB[static_cast<std::size_t>(i)], 0.02)
                    << k.name << " ink " << i;
            }
        }
    }
    // The moved copy under the overprinting Cyan: the image shows on both
    // sides of x = 200 and gives both their magenta, sampled at its own place.
    int copySide = 0, overprinted = 0;
    for (int a = 0; a < c.arcs.Count() && !overprinted; ++a) {
        const int r = arc_side_object(c, c.arcs[a], 'r'), l = arc_side_object(c, c.arcs[a], 'l');
        if (r == Obj(12) && TENG_IsComposite(l)) {
            copySide = r;
            overprinted = l;
        } else if (l == Obj(12) && TENG_IsComposite(r)) {
            copySide = l;
            overprinted = r;
        }
    }
    ASSERT_NE(overprinted, 0);
    {
        std::vector<float> tA(4), tB(4);
        ASSERT_EQ(average_border_colours(c, 0, copySide, overprinted, tA.data(), tB.data(), 0), 1);
        const std::vector<float> expectA = Inks(0, 1, 0, 0), expectB = Inks(1, 1, 0, 0);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(tA[i], expectA[i], 0.02) << "copy, ink " << i;
            EXPECT_NEAR(tB[i], expectB[i], 0.02) << "overprinted copy, ink " << i;
        }
    }
    // The border object given by the caller gives the same answer.
    std::vector<float> tA(4), tB(4);
    ASSERT_EQ(average_border_colours(c, cyan, shading, cyan, tA.data(), tB.data(), 0), 1);
    EXPECT_NEAR(tA[static_cast<std::size_t>(ink[3])], 0.75, 0.02);
    // Sides that never meet: no run to sample.
    EXPECT_EQ(average_border_colours(c, 0, shading, cyanOverImage, tA.data(), tB.data(), 0), 0);
    // An object whose content cannot be sampled shows its average colour,
    // not nothing; a cancel while reading goes through.
    const std::size_t record =
        static_cast<std::size_t>(c.image_placements[static_cast<std::size_t>(c.Obj(shading).image)].record);
    c.border_cache.clear();
    c.image_records[record].handle = TENG_ImageProcessor(new UnreadableCore(1206003));
    EXPECT_EQ(TPDF_Thrown([&] { average_border_colours(c, 0, shading, cyan, tA.data(), tB.data(), 0); }).first,
              1206003);
    c.image_records[record].handle = TENG_ImageProcessor(new UnreadableCore(1227001));
    {
        TPDF_TraceCapture traces;
        ASSERT_EQ(average_border_colours(c, 0, shading, cyan, tA.data(), tB.data(), 0), 1);
        EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "average_border_colours: the colour of object 1 cannot "
                                                             "be sampled: The samples cannot be read."));
    }
    EXPECT_NEAR(tA[static_cast<std::size_t>(ink[3])], AverageTint(shading, ink[3]), 1e-6);
    EXPECT_GT(tA[static_cast<std::size_t>(ink[3])], 0.4);
    c.border_cache.clear();
    c.image_records.clear();  // no core at all
    c.image_placements.clear();
    ASSERT_EQ(average_border_colours(c, 0, shading, cyan, tA.data(), tB.data(), 0), 1);
    EXPECT_NEAR(tA[static_cast<std::size_t>(ink[3])], AverageTint(shading, ink[3]), 1e-6);
}

TEST_F(BorderColoursTest, SampledColoursAreCachedPerBorderAndFlatOnesNot) {
    TENG_Context& c = Ctx();
    const int shading = Obj(1), cyan = Obj(2), yellow = Obj(5);
    std::vector<float> tA(4), tB(4);
    const std::size_t before = c.border_cache.size();
    ASSERT_EQ(average_border_colours(c, 0, yellow, 0, tA.data(), tB.data(), 0), 1);
    EXPECT_FLOAT_EQ(tA[static_cast<std::size_t>(ink[2])], 1.0f);
    EXPECT_EQ(c.border_cache.size(), before);  // two flat sides: nothing sampled, nothing kept
    ASSERT_EQ(average_border_colours(c, 0, shading, cyan, tA.data(), tB.data(), 0), 1);
    EXPECT_EQ(c.border_cache.size(), before + 1);
    // A cached pair answers without sampling, in either order.
    std::vector<float> first(4, -1), second(4, -1);
    ASSERT_EQ(border_cache_lookup(c, cyan, shading, first.data(), second.data()), 1);
    EXPECT_EQ(first[0], -1.0f);  // the flat side is not kept
    EXPECT_NEAR(second[static_cast<std::size_t>(ink[3])], 0.75, 0.02);
    c.image_records.clear();  // with the cores gone only the cache can answer
    c.image_placements.clear();
    ASSERT_EQ(average_border_colours(c, 0, cyan, shading, tA.data(), tB.data(), 0), 1);
    EXPECT_NEAR(tB[static_cast<std::size_t>(ink[3])], 0.75, 0.02);
    EXPECT_EQ(c.border_cache.size(), before + 1);
}

// The decision sees the sampled Black 0.75, darker than the cyan, where the
// shading's average Black 0.5 would be lighter: the cyan spreads into the
// shading.
TEST_F(BorderColoursTest, TheDecisionSeesTheColourAlongTheBorder) {
    TENG_Context& c = Ctx();
    const int shading = Obj(1), cyan = Obj(2), image = Obj(3), cyanOverImage = Obj(4);
    const std::vector<float> sampled = Inks(0, 0, 0, 0.75f), average = Inks(0, 0, 0, AverageTint(shading, ink[3])),
                             cyanTints = Inks(1, 0, 0, 0);
    ASSERT_GT(ink_density(c.ink_setup, sampled.data(), true), ink_density(c.ink_setup, cyanTints.data(), true));
    ASSERT_LT(ink_density(c.ink_setup, average.data(), true), ink_density(c.ink_setup, cyanTints.data(), true));
    TENG_TrapParams p;
    p.colorantSettings.resize(4);
    TENG_TrapDecision d;
    ASSERT_EQ(decide_trap(c, 0, shading, cyan, p, d, 0), 1);
    EXPECT_EQ(d.direction, 1.0);
    EXPECT_NEAR(d.tints[static_cast<std::size_t>(ink[0])], 1.0, 1e-6);
    EXPECT_NEAR(d.tints[static_cast<std::size_t>(ink[3])], 0.75, 0.02);
    ASSERT_EQ(decide_trap(c, 0, cyan, shading, p, d, 0), 1);
    EXPECT_EQ(d.direction, -1.0);

    // Through the display list: the border's colours as the decision sees them.
    TENG_ColourEntries a, b;
    dl.BorderColours(TPDF_BoundaryID(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{2}), a, b, true);
    ASSERT_EQ(a.size(), 4u);
    const std::size_t k = static_cast<std::size_t>(ink[3]);
    const TENG_ColourEntries& shadingSide = a[k].tint > 0.1 ? a : b;
    EXPECT_NEAR(shadingSide[k].tint, 0.75, 0.02);

    // The image's ink along the border comes from the image.
    const std::vector<float> tints = Inks(1, 1, 0, 0);
    std::vector<unsigned char> used(4);
    for (std::size_t i = 0; i < 4; ++i) used[i] = tints[i] > 0 ? 1 : 0;
    std::vector<int> images(4, -1);
    int imageInks = 0;
    image_ink_sources(c, image, cyanOverImage, tints.data(), used.data(), {images, imageInks}, nullptr, nullptr);
    EXPECT_EQ(images[static_cast<std::size_t>(ink[1])], image);  // magenta: the image's side is the stronger
    EXPECT_EQ(images[static_cast<std::size_t>(ink[0])], 0);      // cyan: the flat side's
    EXPECT_EQ(imageInks, 1);
}

TEST_F(BorderColoursTest, RunsAreSampledByTheirLength) {
    TENG_Context& c = Ctx();
    auto runsOf = [&](int border, int a, int b) {
        std::vector<TENG_Run> runs;
        collect_record_borders(c, border, a, b, runs);
        return runs;
    };
    const std::vector<TENG_Run> shadingRun = runsOf(Obj(2), Obj(1), Obj(2)), imageRun = runsOf(Obj(4), Obj(3), Obj(4)),
                                tenRun = runsOf(Obj(9), Obj(7), Obj(9)), thinRun = runsOf(Obj(9), Obj(8), Obj(9)),
                                alone = runsOf(Obj(10), Obj(10), 0);
    ASSERT_EQ(shadingRun.size(), 1u);
    ASSERT_EQ(imageRun.size(), 1u);
    ASSERT_EQ(tenRun.size(), 1u);
    ASSERT_EQ(thinRun.size(), 1u);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].first_arc, alone[0].end_arc);

    struct Case {
        const char* name;
        std::vector<TENG_Run> runs;
        int count;
        double weight;  // of the last sample
        double total;
    };
    auto join = [](std::vector<TENG_Run> x, const std::vector<TENG_Run>& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    const Case cases[] = {
        {"80 units: step 4", shadingRun, 21, 4, 84},
        {"40 units: step 2", imageRun, 21, 2, 42},
        {"40 units after 80 keep the step of 4", join(shadingRun, imageRun), 32, 4, 84 + 44},
        {"10 units: step 0.72, 14 samples", tenRun, 14, 0.72, 14 * 0.72},
        {"0.5 units: one sample of weight 0.5", thinRun, 1, 0.5, 0.5},
        {"a closed run goes once around its 40 units", alone, 20, 2, 40},
    };
    for (const Case& k : cases) {
        const Samples s = SampleRuns(c, k.runs);
        EXPECT_EQ(s.count, k.count) << k.name;
        ASSERT_FALSE(s.weights.empty()) << k.name;
        EXPECT_NEAR(s.weights.back(), k.weight, 1e-6) << k.name;
        EXPECT_NEAR(s.total, k.total, 1e-6) << k.name;
    }
    // The samples of the shading's border lie on it, one step apart.
    const Samples s = SampleRuns(c, shadingRun);
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        EXPECT_NEAR(s.points[i].x, 85, 1e-6);
        EXPECT_TRUE(s.points[i].y >= 100 - 1e-6 && s.points[i].y <= 180 + 1e-6) << s.points[i].y;
        if (i > 0) {
            EXPECT_NEAR(std::fabs(s.points[i].y - s.points[i - 1].y), 4, 1e-6);
        }
    }
}

// A border of a yellow square against the paper looks like the other
// yellow objects' borders against the paper, but not like the square's
// edge where an image mask (kept as its rectangle, stacked over the paper)
// lies on the paper side only.
TEST_F(BorderColoursTest, LikeBordersAgreeInTheirStackedObjects) {
    Build(2);
    TENG_Context& c = Ctx();
    const int square = Obj(5), mask = Obj(11);
    ASSERT_GT(mask, 0);
    ASSERT_NE(c.Obj(mask).flags & 0x40, 0);
    // Arcs of the square's edge have the mask stacked on their paper side.
    int stackedArcs = 0;
    for (int a = 0; a < c.arcs.Count(); ++a) {
        const int r = arc_side_object(c, c.arcs[a], 'r'), l = arc_side_object(c, c.arcs[a], 'l');
        if ((resolve_side(c, r) == square && TENG_IsStacked(l)) || (resolve_side(c, l) == square && TENG_IsStacked(r)))
            ++stackedArcs;
    }
    ASSERT_GT(stackedArcs, 0);

    const TPDF_BoundaryID squareAgainstPaper(std::vector<std::int32_t>{5}, std::vector<std::int32_t>{});
    std::vector<TPDF_BoundaryID> trapped, untrapped;
    ASSERT_TRUE(dl.GetTrapRecords(squareAgainstPaper, true, &trapped, &untrapped));
    std::vector<TPDF_BoundaryID> all = trapped;
    all.insert(all.end(), untrapped.begin(), untrapped.end());
    for (int id : {5, 6, 9}) {
        const TPDF_BoundaryID yellowAgainstPaper(std::vector<std::int32_t>{id}, std::vector<std::int32_t>{});
        EXPECT_NE(std::find(all.begin(), all.end(), yellowAgainstPaper), all.end()) << id;
    }
    for (const TPDF_BoundaryID& id : all) {
        EXPECT_EQ(id.GetFirstCount() + id.GetSecondCount(), 1);  // never the square against the mask
    }
}
