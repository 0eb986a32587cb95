/*
 * Checks how drawing paths become sets of spaths, how smoothing rewrites such sets, and how glyph
 * boxes are derived from them. The fixture gives its tests one initialised set and a helper that
 * converts a path into it; the tests then read counts, closure codes and segments straight from
 * the set. Converted spaths accumulate in that set, so a test that expects spath 0 to be its own
 * must start from an empty one. The smoothing and glyph tests build their sets from polygons
 * instead and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_Smooth.h"
#include "TENG_TestShapes.h"

namespace {
GRPH_Point P(double x, double y) { return GRPH_Point(x, y); }

class PathInput : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        // Initialising also empties the set, which is why tests call SetUp again between
        // conversions. The dot length is written afterwards, so that initialisation cannot replace
        // it.
        TENG_InitSet(set);
        set.dot_len = 0.5;
        // The handler ignores its arguments, so traces raised by paths that are meant to fail
        // print nothing.
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    int Convert(GRPH_Path& path, double scale = 1.0, double split = -1.0) {
        // Starts at -1, a value no test expects, so a conversion that leaves the rule unwritten
        // shows up in lastRule.
        int rule = -1;
        const int r = path_to_spaths(path, GRPH_Matrix(), scale, split, set, rule);
        lastRule = rule;
        return r;
    }
    TENG_SpathSet set;
    int lastRule = 0;
    GLIB_TraceHandler old = nullptr;
};
}  // namespace

TEST_F(PathInput, ClosuresAndRules) {
    struct Case {
        const char* name;
        bool close;
        double endX, endY;
        int closure;
        int segs;
    } cases[] = {
        {"returns without h", false, 0, 0, 0, 3},
        {"returns with h", true, 0, 0, 2, 3},
        {"ends elsewhere without h", false, 0, 1, 1, 3},
    };
    // Closure is 0 when the last point returns to the start unaided, 2 when operator 0 closes the
    // path, and 1 when the end lies elsewhere. Only the last adds a segment: ending at (0, 1), the
    // three lines gain a fourth back to (0, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GRPH_Path path;
        path.AddOperator(5, P(0, 0));
        path.AddOperator(4, P(1, 0));
        path.AddOperator(4, P(1, 1));
        path.AddOperator(4, P(c.endX, c.endY));
        if (c.close) path.AddOperator(0);
        path.SetFillRule(2);
        EXPECT_EQ(Convert(path), 1);
        EXPECT_EQ(lastRule, 2);
        // Stops the test here, because the checks below read spath 0.
        ASSERT_EQ(set.nspaths, 1);
        EXPECT_EQ(set.Spath(0).closure, c.closure);
        EXPECT_EQ(set.Spath(0).nsegs, c.segs + (c.closure == 1 ? 1 : 0));
        TearDown();
    }
}

TEST_F(PathInput, EmptyMoveOnlyAndDots) {
    GRPH_Path empty;
    EXPECT_EQ(Convert(empty), 0);
    GRPH_Path move;
    move.AddOperator(5, P(3, 3));
    // A lone move returns 2, distinct from the 0 of an empty path, and stores nothing, so the dot
    // below is still spath 0.
    EXPECT_EQ(Convert(move), 2);
    EXPECT_EQ(set.nspaths, 0);
    GRPH_Path dot;
    dot.AddOperator(5, P(3, 3));
    dot.AddOperator(4, P(3, 3));
    dot.AddOperator(0);
    EXPECT_EQ(Convert(dot), 1);
    ASSERT_EQ(set.nspaths, 1);
    // A closed path of no length becomes two segments, the first running dot_len (0.5) along x.
    EXPECT_EQ(set.Spath(0).nsegs, 2);
    const TENG_LinePart& needle = set.Line(set.SegOf(0, 0).part);
    EXPECT_NEAR(needle.x1 - needle.x0, 0.5, 1e-12);
}

TEST_F(PathInput, RectangleCurvesAndScale) {
    GRPH_Path path;
    path.AddOperator(6, P(0, 0), P(2, 0), P(0, 1));
    path.AddOperator(5, P(5, 5));
    path.AddOperator(1, P(6, 7), P(7, 7), P(8, 5));
    EXPECT_EQ(Convert(path), 1);
    ASSERT_EQ(set.nspaths, 2);
    EXPECT_EQ(set.Spath(0).nsegs, 4);
    EXPECT_EQ(set.Spath(0).closure, 2);
    // A part number of 0 or less marks a cubic; line parts are looked up by theirs, as in the dot
    // test.
    EXPECT_LE(set.SegOf(1, 0).part, 0);
    // The curve ends at (8, 5), away from its start at (5, 5), and no operator closes it.
    EXPECT_EQ(set.Spath(1).closure, 1);
    // A zero-width rectangle collapses its short sides into their neighbours.
    SetUp();
    GRPH_Path flat;
    flat.AddOperator(6, P(0, 0), P(0, 0), P(0, 1));
    EXPECT_EQ(Convert(flat), 1);
    ASSERT_EQ(set.nspaths, 1);
    EXPECT_EQ(set.Spath(0).nsegs, 2);
}

TEST_F(PathInput, MissingCurrentPointAndNonFiniteFailCleanly) {
    GRPH_Path line;
    line.AddOperator(4, P(1, 1));
    // Returns 0 just as an empty path does, so the counts are checked as well.
    EXPECT_EQ(Convert(line), 0);
    EXPECT_EQ(set.nspaths, 0);
    EXPECT_EQ(set.segs.count, 0);
    GRPH_Path bad;
    bad.AddOperator(5, P(0, 0));
    bad.AddOperator(4, P(NAN, 1));
    EXPECT_EQ(Convert(bad), 0);
    EXPECT_EQ(set.segs.count, 0);
    // The line table still counts one entry although no segment remains: the two counts need not
    // reach zero together.
    EXPECT_EQ(set.lines.count, 1);
}

TEST(TENG_Smooth, CollinearChainBecomesOneLine) {
    TENG_SpathSet src, dst;
    TENG_InitSet(src);
    TENG_InitSet(dst);
    TENG_Polygon poly;
    // 101 points along y = 0 and 101 back along y = 5 outline a 10 by 5 rectangle, hence the area
    // of 50 below.
    for (int i = 0; i <= 100; ++i) poly.push_back({i * 0.1, 0});
    for (int i = 100; i >= 0; --i) poly.push_back({i * 0.1, 5});
    TENG_AddPolygon(src, poly);
    smooth_spaths(src, dst, 0, -1, 2, {0.01, 0.25, 1.0});
    ASSERT_EQ(dst.nspaths, 1);
    EXPECT_LE(dst.Head(0).nsegs, 6);
    double a = 0, per = 0;
    spath_area(dst, 0, 1, 1, a, per);
    EXPECT_NEAR(a, 50, 0.5);
}

TEST(TENG_Smooth, MergeShortPartsMayLeaveNothing) {
    TENG_SpathSet src, dst;
    TENG_InitSet(src);
    TENG_InitSet(dst);
    TENG_AddPolygon(src, TENG_Rect(0, 0, 0.01, 0.01));
    smooth_spaths(src, dst, 0, -1, 1, {1.0, 0, 0});
    EXPECT_EQ(dst.nspaths, 0);
    TENG_AddPolygon(src, TENG_Rect(0, 0, 10, 10));
    // The range 1 to 1 picks only the large square; the tiny one is still spath 0 of src. As the
    // first call left dst empty, the result is its spath 0.
    smooth_spaths(src, dst, 1, 1, 1, {1.0, 0, 0});
    ASSERT_EQ(dst.nspaths, 1);
    EXPECT_EQ(dst.Head(0).nsegs, 4);
}

// The box of a string's glyphs that the glyph test hands on (when no two
// glyph boxes meet) is the one spaths_bounds gives for all the glyphs' spaths,
// to the bit: the object's box is read from it instead of from its copied
// spaths. Also with a coordinate that is not a number, signed zeros and a
// glyph of several spaths; glyphs that meet give no box.
TEST(GlyphBoxes, TheUnionOfSeparateGlyphsIsTheBoxOfAllTheirSpaths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::vector<TENG_Polygon>> glyphs;  // the spaths of each glyph
        bool circleFirst;  // a first glyph of cubics
        bool meet;
    };
    const Case cases[] = {
        {"one glyph", {{TENG_Rect(1, 1, 3, 4)}}, false, false},
        {"three apart", {{TENG_Rect(1, 1, 3, 4)}, {TENG_Rect(5, 0, 7, 6)}, {TENG_Rect(9, 2, 10, 3)}}, false, false},
        {"a glyph of two spaths", {{TENG_Rect(1, 1, 3, 4), TENG_Rect(1.5, 5, 2.5, 6)}, {TENG_Rect(5, 0, 7, 2)}}, false,
         false},
        {"signed zeros", {{{{-0.0, 0.0}, {1, 0.0}, {1, 1}, {0.0, 1}}}, {{{3, -0.0}, {4, 0.0}, {4, 1}, {3, -0.0}}}}, false,
         false},
        {"a coordinate not a number", {{TENG_Rect(1, 1, 3, 4)}, {{{5, 0}, {nan, 0}, {7, 6}, {5, 6}}}}, false, false},
        {"after cubics", {{TENG_Rect(20, 20, 21, 21)}}, true, false},
        {"glyphs that meet", {{TENG_Rect(1, 1, 3, 4)}, {TENG_Rect(3, 0, 7, 6)}}, false, true},
    };
    for (const Case& k : cases) {
        TENG_SpathSet set;
        TENG_InitSet(set);
        // Flat pairs of first and last spath, both inclusive, one pair per glyph: a glyph of two
        // spaths followed by one of a single spath gives 0, 1, 2, 2.
        std::vector<int> ranges;
        if (k.circleFirst) {
            TENG_AddCircle(set, 10, 10, 5);
            ranges.insert(ranges.end(), {0, 0});
        }
        for (const auto& glyph : k.glyphs) {
            const int first = set.nspaths;
            for (const TENG_Polygon& p : glyph) TENG_AddPolygon(set, p);
            ranges.insert(ranges.end(), {first, set.nspaths - 1});
        }
        const int pairs = static_cast<int>(ranges.size() / 2);
        // Filled beforehand, so that a box the call never wrote fails the comparison.
        TENG_Box all{1, 2, 3, 4};
        const bool meet = glyph_boxes_overlap(set, ranges.data(), pairs, 0.06, &all);
        EXPECT_EQ(k.meet, meet) << k.name;
        EXPECT_EQ(meet, glyph_boxes_overlap(set, ranges.data(), pairs, 0.06)) << k.name << ": the same answer without a box";
        if (meet) continue;
        TENG_Box whole;
        spaths_bounds(set, 0, -1, whole, 1);
        // Comparing bytes tells -0.0 from 0.0 and lets identical NaNs match; == would do the
        // opposite in both cases.
        EXPECT_EQ(0, std::memcmp(&whole, &all, sizeof whole))
            << k.name << ": " << all.xmin << " " << all.xmax << " " << all.ymin << " " << all.ymax << " against "
            << whole.xmin << " " << whole.xmax << " " << whole.ymin << " " << whole.ymax;
    }
}
