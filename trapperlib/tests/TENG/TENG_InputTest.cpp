#include <gtest/gtest.h>

#include <cmath>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_Smooth.h"
#include "TENG_TestShapes.h"

namespace {
GRPH_Point P(double x, double y) { return GRPH_Point(x, y); }

class PathInput : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_InitSet(set);
        set.dot_len = 0.5;
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    int Convert(GRPH_Path& path, double scale = 1.0, double split = -1.0) {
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
    EXPECT_EQ(Convert(move), 2);
    EXPECT_EQ(set.nspaths, 0);
    GRPH_Path dot;
    dot.AddOperator(5, P(3, 3));
    dot.AddOperator(4, P(3, 3));
    dot.AddOperator(0);
    EXPECT_EQ(Convert(dot), 1);
    ASSERT_EQ(set.nspaths, 1);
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
    EXPECT_LE(set.SegOf(1, 0).part, 0);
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
    EXPECT_EQ(Convert(line), 0);
    EXPECT_EQ(set.nspaths, 0);
    EXPECT_EQ(set.segs.count, 0);
    GRPH_Path bad;
    bad.AddOperator(5, P(0, 0));
    bad.AddOperator(4, P(NAN, 1));
    EXPECT_EQ(Convert(bad), 0);
    EXPECT_EQ(set.segs.count, 0);
    EXPECT_EQ(set.lines.count, 1);
}

TEST(TENG_Smooth, CollinearChainBecomesOneLine) {
    TENG_SpathSet src, dst;
    TENG_InitSet(src);
    TENG_InitSet(dst);
    TENG_Polygon poly;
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
    smooth_spaths(src, dst, 1, 1, 1, {1.0, 0, 0});
    ASSERT_EQ(dst.nspaths, 1);
    EXPECT_EQ(dst.Head(0).nsegs, 4);
}
