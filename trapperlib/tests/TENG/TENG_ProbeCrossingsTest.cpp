// The probe crossings of the point queries on rings that a one-sided change
// touched: which are dropped, which are marked and what a marked crossing
// may answer. A square (object 1, 10..30) with a second square (object 2)
// over its right edge, which cuts that edge at y = 15 and y = 25, and a bar
// (object 3) over its left edge, which cuts it at y = 11 and y = 13: the
// square's ring runs down its right edge, so one arc runs from the cut at
// (30, 15) round the corners to the cut at (10, 11). The horizontal probe
// crosses the right edge on that arc far from its ends at y = 12, and near
// the cut at y = 15 (within 1.5 x 0.03, measured across the probe) at
// y = 15.03 and y = 14.98.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BandCrossing.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Queries.h"
#include "TENG_TestShapes.h"

namespace TENG_ProbeCrossingsTest_cases {

class ProbeCrossings : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
        TENG_SetUpTestContext(c, 1, 40);
        square = TENG_InsertTestShape(c, 1, {TENG_Rect(10, 10, 30, 30)}, false, 0, 0, 0, 1);
        over = TENG_InsertTestShape(c, 1, {TENG_Rect(25, 15, 35, 25)}, false, 0, 0, 0, 2);
        TENG_InsertTestShape(c, 1, {TENG_Rect(5, 11, 15, 13)}, false, 0, 0, 0, 3);
        ring = c.Obj(square).first_spath;
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }

    // The crossing of the square's ring with the horizontal probe y = line
    // at x = 30, as the queries stamp it.
    TENG_BandCrossing RightEdge(double line) {
        const TENG_CtxSpath& s = c.CSpath(ring);
        const double w = std::max(c.CoordTol(), 1e-12);
        for (int k = 0; k < s.nsegs; ++k) {
            const TENG_Segment& sg = c.Seg(s.first_seg + k);
            if (sg.part <= 0) continue;
            TENG_BandCrossing b{};
            if (!line_band_crossing(line, c.Line(sg.part), b, w) || std::fabs(b.x - 30) > 1e-9) continue;
            b.spath = ring;
            b.seg = sg.index;
            b.arc_mark = 0;
            b.counts_alone = 0;
            return b;
        }
        ADD_FAILURE() << "no crossing at x = 30";
        return TENG_BandCrossing{};
    }
    // The arc that holds the crossing's position.
    TENG_Arc& ArcOf(const TENG_BandCrossing& b) { return c.arcs[locate(c, ring, b.seg, b.bpart, b.l, -1)]; }

    TENG_Context c;
    int square = 0, over = 0, ring = -1;
    GLIB_TraceHandler old = nullptr;
};

struct ArcFlags {
    int par, incl, ref, spec;
};

}  // namespace TENG_ProbeCrossingsTest_cases

using namespace TENG_ProbeCrossingsTest_cases;

// Crossings on arcs of a one-sided change: far from the arc's ends a
// pending arc or one whose border a coincident arc carries is dropped; near
// an end the crossing is marked 2 for such an arc, else 1. Arcs without the
// change, arcs taken into their neighbours and rings without the flag pass.
TEST_F(ProbeCrossings, ArcsOfOneSidedChangesDropOrMarkTheirCrossings) {
    struct Case {
        const char* what;
        double line;
        ArcFlags arc;
        int oneSided;
        bool kept;
        int mark;
    };
    const Case cases[] = {
        {"far, pending", 12, {1, 0, 1, 0}, 1, false, 0},
        {"far, carried elsewhere", 12, {1, 0, 0, 2}, 1, false, 0},
        {"far, carried elsewhere with equal sides", 12, {1, 0, 0, 3}, 1, false, 0},
        {"far, thin", 12, {1, 0, 0, -1}, 1, true, 0},
        {"far, settled", 12, {1, 0, 0, 0}, 1, true, 0},
        {"far, pending without the change", 12, {0, 0, 1, 2}, 1, true, 0},
        {"far, pending but taken into its neighbours", 12, {1, 1, 1, 2}, 1, true, 0},
        {"far, pending on a ring without the flag", 12, {1, 0, 1, 2}, 0, true, 0},
        {"near, settled", 15.03, {1, 0, 0, 0}, 1, true, 1},
        {"near, pending", 15.03, {1, 0, 1, 0}, 1, true, 2},
        {"near, carried elsewhere", 15.03, {1, 0, 0, 2}, 1, true, 2},
        {"near, thin", 15.03, {1, 0, 0, -1}, 1, true, 2},
        {"near, pending without the change", 15.03, {0, 0, 1, 0}, 1, true, 0},
        {"just beyond near", 15.05, {1, 0, 1, 0}, 1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TENG_BandCrossing b = RightEdge(k.line);
        TENG_Arc& arc = ArcOf(b);
        const TENG_Arc saved = arc;
        arc.par = static_cast<std::int8_t>(k.arc.par);
        arc.incl = static_cast<std::int16_t>(k.arc.incl);
        arc.ref = static_cast<std::int8_t>(k.arc.ref);
        arc.spec = static_cast<std::int16_t>(k.arc.spec);
        c.CSpath(ring).one_sided = k.oneSided;
        TENG_BandCrossing list[2] = {b, b};
        list[1].x_tol *= 2;  // a second crossing to see the order kept
        const int n = filter_arc_crossings(c, list, 2, true, k.line, 20);
        arc = saved;
        if (!k.kept) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, 2);
        EXPECT_EQ(list[0].arc_mark, k.mark);
        EXPECT_EQ(list[1].x_tol, 2 * b.x_tol);
    }
}

// A crossing at an arc's start (the cut at y = 15) holds no arc clear of
// it: it is marked 2 when that arc or a neighbour carries the change.
TEST_F(ProbeCrossings, CrossingsAtAnArcsEndAreMarkedBesideAChange) {
    c.CSpath(ring).one_sided = 1;
    TENG_BandCrossing b = RightEdge(15);
    const int at = locate(c, ring, b.seg, b.bpart, b.l, -1);
    const int neighbours[] = {at, next_arc(c, ring, at), prev_arc(c, ring, at)};
    for (int changed : {-1, neighbours[0], neighbours[1], neighbours[2]}) {
        SCOPED_TRACE(changed);
        if (changed >= 0) c.arcs[changed].par = 1;
        TENG_BandCrossing one = b;
        ASSERT_EQ(filter_arc_crossings(c, &one, 1, true, 15, 20), 1);
        EXPECT_EQ(one.arc_mark, changed >= 0 ? 2 : 0);
        if (changed >= 0) c.arcs[changed].par = 0;
    }
}

// What the crossing at x = 30 answers for a point left of it (inside the
// square) and right of it (outside), by its mark: mark 2 nothing, mark 1
// only on the inside and only an object.
TEST_F(ProbeCrossings, MarkedCrossingsAnswerOnlyWithAnObjectOnTheirRight) {
    struct Case {
        const char* what;
        int mark;
        bool after;   // the crossing lies after the point (the point is inside)
        int right;    // the side value put on the arc's right
        int result;
        int answer;
    };
    const Case cases[] = {
        {"unmarked, inside", 0, true, -1, 1, 1},
        {"unmarked, outside", 0, false, -1, 1, 0},
        {"mark 2, inside", 2, true, -1, -1, 0},
        {"mark 1, inside", 1, true, -1, 1, 1},
        {"mark 1, outside", 1, false, -1, -1, 0},
        {"mark 1, inside, nothing on the right", 1, true, 0, -1, 0},
        {"unmarked, inside, nothing on the right", 0, true, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TENG_BandCrossing b = RightEdge(12);
        TENG_Arc& arc = ArcOf(b);
        const TENG_Arc saved = arc;
        if (k.right >= 0) arc.rr = k.right;
        b.arc_mark = k.mark;
        int out = -7;
        EXPECT_EQ(classify_crossing(c, b, k.after, 1, out), k.result);
        if (k.result == 1) {
            EXPECT_EQ(out, k.answer);
        }
        arc = saved;
    }
    // The inside test reads the direction only.
    TENG_BandCrossing b = RightEdge(12);
    b.arc_mark = 1;
    int inside = -1;
    EXPECT_EQ(classify_crossing(c, b, false, 0, inside), 1);
    EXPECT_EQ(inside, 0);
}

// Through the whole query, with the right side of the pending arc at x = 30
// not yet settled (it names object 2): far from its ends its crossing is
// passed over, so the point sees nothing to its right; near the cut at
// y = 15 its crossing is marked and the crossing on the left (x = 10)
// answers. Without the one-sided flag the arc's side is the answer.
TEST_F(ProbeCrossings, QueriesLookPastOrAroundTheCrossings) {
    int v = -1;
    ASSERT_TRUE(find_background_at(20, 12, c, -c.nspaths - 1, 0, nullptr, 1, v));
    EXPECT_EQ(v, square);
    TENG_Arc& arc = ArcOf(RightEdge(12));
    arc.par = 1;
    arc.ref = 1;
    arc.rr = over;
    struct Case {
        double y;
        int oneSided;
        int answer;
    } const cases[] = {{12, 0, over}, {12, 1, 0}, {14.98, 0, over}, {14.98, 1, square}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << k.oneSided);
        c.CSpath(ring).one_sided = k.oneSided;
        v = -1;
        ASSERT_TRUE(find_background_at(20, k.y, c, -c.nspaths - 1, 0, nullptr, 1, v));
        EXPECT_EQ(v, k.answer);
    }
}
