/*
 * Checks the path utilities: bounds, handles, flattening, clipping, centroids, shape recognition,
 * operator editing and point search. Small paths come from one helper, and another compares a
 * whole result, operators and points in order. Expected operators are often given as raw codes: 5
 * is a moveto, 4 a lineto, 1 a curveto, 6 a rectangle and 0 a closepath. Many cases reuse an
 * output variable or keep editing the same path, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_QuietTraceTest.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_Utils.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GRPH_UtilsTest_cases {

namespace {
using P = GRPH_Point;

// The first point becomes a moveto and the rest linetos. Closing appends an operator without a
// point, so a closed polygon has one more operator than it has points.
GRPH_Path Polygon(std::initializer_list<P> pts, bool close) {
    GRPH_Path p;
    bool first = true;
    for (const P& q : pts) {
        p.AddOperator(first ? GRPH_OpMoveTo : GRPH_OpLineTo, q);
        first = false;
    }
    if (close) p.AddOperator(GRPH_OpClosePath);
    return p;
}

void ExpectPoint(const P& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Operators and points of a path, for whole-path comparisons.
void ExpectPath(const GRPH_Path& path, const std::vector<int>& ops, const std::vector<P>& pts) {
    // The sizes are asserted before the loops so that neither list is indexed past its end. A
    // failed assertion leaves this helper only; the calling test carries on.
    ASSERT_EQ(path.GetOperatorCount(), static_cast<int>(ops.size()));
    for (int i = 0; i < path.GetOperatorCount(); ++i) EXPECT_EQ(path.GetOperator(i), ops[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(path.GetPointCount(), static_cast<int>(pts.size()));
    for (int i = 0; i < path.GetPointCount(); ++i) ExpectPoint(path.GetPoint(i), pts[static_cast<size_t>(i)].x, pts[static_cast<size_t>(i)].y);
}

// With the control points kK along the tangents, the cubic from (100, 0) to (0, 100) stays close
// to a circle of radius 100 around the origin. Tests can therefore check a point by its distance
// from the origin.
const double kR = 100;
const double kK = 0.5522847498 * kR;
GRPH_Bezier QuarterCircle() { return GRPH_Bezier(P(kR, 0), P(kR, kK), P(kK, kR), P(0, kR)); }

using GRPH_UtilsFatal = GLIB_QuietTraceTest;
}  // namespace

TEST(GRPH_Utils, BoundsIncludeControlPointsAndRectangleCorner) {
    GRPH_Path curve;
    curve.AddOperator(GRPH_OpMoveTo, P(0, 0));
    curve.AddOperator(GRPH_OpCurveTo, P(0, 20), P(10, 20), P(10, 0));
    GRPH_Rect b = GRPH_GetBounds(curve);
    EXPECT_NEAR(b.y1, 20, 1e-12);  // the curve itself reaches only 15
    EXPECT_NEAR(b.x1, 10, 1e-12);

    // A rectangle operator stores a corner and its two neighbours, so it can describe a
    // parallelogram. The fourth corner is the sum of the neighbours less the first: (5 + 2 - 1, 2
    // + 4 - 1).
    GRPH_Path para;
    para.AddOperator(GRPH_OpRect, P(1, 1), P(5, 2), P(2, 4));  // fourth corner (6, 5)
    b = GRPH_GetBounds(para);
    EXPECT_NEAR(b.x0, 1, 1e-12);
    EXPECT_NEAR(b.y0, 1, 1e-12);
    EXPECT_NEAR(b.x1, 6, 1e-12);
    EXPECT_NEAR(b.y1, 5, 1e-12);

    b = GRPH_GetBounds(GRPH_Path());
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 0);
    // The bounds of a single point collapse onto that point; the origin must not be drawn in as a
    // starting value.
    b = GRPH_GetBounds(Polygon({P(-3, 7)}, false));
    ExpectPoint(P(b.x0, b.y0), -3, 7);
    ExpectPoint(P(b.x1, b.y1), -3, 7);

    // The outline starts with a moveto to the centre (5, 10). A second moveto then begins a walk
    // through corners and edge middles, which stops at (0, 10) without returning to (0, 0).
    GRPH_Path outline = GRPH_GetBoundsOutline(Polygon({P(0, 0), P(10, 20)}, false));
    ExpectPath(outline, {5, 5, 4, 4, 4, 4, 4, 4, 4},
               {P(5, 10), P(0, 0), P(5, 0), P(10, 0), P(10, 10), P(10, 20), P(5, 20), P(0, 20), P(0, 10)});
    EXPECT_TRUE(GRPH_GetBoundsOutline(GRPH_Path()).IsEmpty());
}

TEST(GRPH_Utils, HitTestBoundsHandle) {
    GRPH_Path box = Polygon({P(0, 0), P(10, 20)}, false);
    // Handles 0 to 3 are the corners going round from (0, 0), 4 and 5 the middles of the upper and
    // lower edges, 6 and 7 those of the left and right edges, and 8 the centre. A point near none
    // of them gives -1.
    struct Case {
        P at;
        int handle;
    } cases[] = {{P(0, 0), 0},  {P(10, 0), 1}, {P(10, 20), 2}, {P(0, 20), 3},  {P(5, 20), 4},
                 {P(5, 0), 5},  {P(0, 10), 6}, {P(10, 10), 7}, {P(5.5, 9.5), 8}, {P(3, 3), -1}};
    for (const Case& c : cases) EXPECT_EQ(GRPH_HitTestBoundsHandle(box, c.at, 1), c.handle) << c.at;
    // On a box of zero size every handle coincides: 0 is tested first.
    EXPECT_EQ(GRPH_HitTestBoundsHandle(Polygon({P(4, 4)}, false), P(4, 4), 0.1), 0);
}

TEST(GRPH_Utils, FlattenStraightCurveAndQuarterCircle) {
    GRPH_Path out;
    // All control points lie on the chord, so a single line is enough.
    GRPH_FlattenBezier(GRPH_Bezier(P(0, 0), P(1, 1), P(2, 2), P(3, 3)), out, 0.01);
    ExpectPath(out, {GRPH_OpMoveTo, GRPH_OpLineTo}, {P(0, 0), P(3, 3)});

    GRPH_Path arc;
    arc.AddOperator(GRPH_OpMoveTo, P(kR, 0));
    arc.AddOperator(GRPH_OpCurveTo, P(kR, kK), P(kK, kR), P(0, kR));
    GRPH_Path flat;
    GRPH_FlattenPath(arc, false, flat, 0.01);
    ASSERT_GT(flat.GetOperatorCount(), 4);
    EXPECT_EQ(flat.GetOperator(0), GRPH_OpMoveTo);
    for (int i = 1; i < flat.GetOperatorCount(); ++i) {
        EXPECT_EQ(flat.GetOperator(i), GRPH_OpLineTo);
        // The cubic approximation of the circle is within 0.03 of radius 100.
        EXPECT_NEAR(flat.GetPoint(i).Length(), kR, 0.03);
        // The arc is about 157 long, so a limit of 40 on each chord rules out a result with one
        // long jump in it.
        EXPECT_LT((flat.GetPoint(i) - flat.GetPoint(i - 1)).Length(), 40);
    }
    ExpectPoint(flat.GetPoint(flat.GetPointCount() - 1), 0, kR);
    EXPECT_EQ(flat.GetFillRule(), 0);
}

TEST(GRPH_Utils, FlattenPathRectangleInPlaceAndConnect) {
    GRPH_Path p;
    // The fill rule is set to something other than 0 to show that flattening does not carry it
    // over.
    p.SetFillRule(2);
    p.AddOperator(GRPH_OpRect, P(0, 0), P(4, 1), P(-1, 3));
    // Source and output are the same path, so the operators have to be read before the result
    // replaces them. The rectangle becomes four explicit lines, the last one back to the start.
    GRPH_FlattenPath(p, false, p, 0.01);
    ExpectPath(p, {5, 4, 4, 4, 4}, {P(0, 0), P(4, 1), P(3, 4), P(-1, 3), P(0, 0)});
    EXPECT_EQ(p.GetFillRule(), 0);

    GRPH_Path two = Polygon({P(0, 0), P(1, 0)}, false);
    two.AddOperator(GRPH_OpMoveTo, P(5, 5));
    two.AddOperator(GRPH_OpLineTo, P(6, 5));
    GRPH_Path joined;
    // The last argument joins the subpaths: the second moveto, to (5, 5), comes out as a lineto.
    GRPH_FlattenPath(two, false, joined, 0.01, true);
    ExpectPath(joined, {5, 4, 4, 4}, {P(0, 0), P(1, 0), P(5, 5), P(6, 5)});
    GRPH_Path closed;
    // The closepath is replaced by a real line back to (0, 0).
    GRPH_FlattenPath(Polygon({P(0, 0), P(1, 0), P(1, 1)}, true), false, closed, 0.01);
    ExpectPath(closed, {5, 4, 4, 4}, {P(0, 0), P(1, 0), P(1, 1), P(0, 0)});
}

TEST(GRPH_Utils, SubdivisionIsBoundedForNonFiniteAndZeroTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Comparisons with NaN are false, so a flatness test might never succeed on such curves. The
    // small operator limits below require that they are not split all the way to the depth limit.
    const GRPH_Bezier bad[] = {
        GRPH_Bezier(P(0, 0), P(nan, 1), P(2, 2), P(3, 0)),
        GRPH_Bezier(P(0, 0), P(inf, 1), P(-inf, 2), P(3, 0)),
        GRPH_Bezier(P(inf, inf), P(1, 1), P(2, 2), P(3, 3)),
    };
    for (const GRPH_Bezier& c : bad) {
        GRPH_Path out;
        GRPH_FlattenBezier(c, out, 0.01);
        EXPECT_LE(out.GetOperatorCount(), 2);
        GRPH_Path clipped;
        GRPH_ClipBezier(c, GRPH_Rect(0, 0, 1, 1), clipped, 0.01);
        EXPECT_LE(clipped.GetOperatorCount(), 4);
        P centroid;
        double length = 0;
        // The centroid has no useful value here; what counts is that the call returns.
        GRPH_GetBezierCentroid(c, centroid, length, 0.01);

        GRPH_Path path;
        path.AddOperator(GRPH_OpMoveTo, c.p0);
        path.AddOperator(GRPH_OpCurveTo, c.p1, c.p2, c.p3);
        GRPH_FlattenPath(path, true, out, 0.01);
        EXPECT_LE(out.GetOperatorCount(), 4);
        GRPH_GetCentroid(path, true, centroid, length, 0.01);
    }
    // A zero tolerance stops at the depth limit instead of running for ages.
    GRPH_Path fine;
    GRPH_FlattenBezier(QuarterCircle(), fine, 0.0);
    // Each level of halving at most doubles the pieces, so depth d gives up to 2^d linetos, and
    // the added one is the opening moveto.
    EXPECT_LE(fine.GetOperatorCount(), (1 << GRPH_MaxSubdivisionDepth) + 1);
    EXPECT_GT(fine.GetOperatorCount(), 1000);
    ExpectPoint(fine.GetPoint(fine.GetPointCount() - 1), 0, kR);
}

TEST(GRPH_Utils, ClipLine) {
    const GRPH_Rect box(0, 0, 10, 10);
    GRPH_Path out;
    EXPECT_TRUE(GRPH_ClipLine(GRPH_Line(-10, 5, 20, 5), box, out));
    ExpectPath(out, {5, 4}, {P(0, 5), P(10, 5)});
    // The refused lines share this output, and it must still be empty after the last of them: a
    // miss adds nothing.
    GRPH_Path none;
    EXPECT_FALSE(GRPH_ClipLine(GRPH_Line(-10, 5, -1, 5), box, none));
    EXPECT_FALSE(GRPH_ClipLine(GRPH_Line(-5, 5, 5, -5), box, none));  // touches the corner (0, 0) only
    EXPECT_FALSE(GRPH_ClipLine(GRPH_Line(-5, 4, 4, -5), box, none));  // passes by the corner
    EXPECT_TRUE(none.IsEmpty());
    GRPH_Path diag;
    EXPECT_TRUE(GRPH_ClipLine(GRPH_Line(-5, -5, 15, 15), box, diag));
    ExpectPath(diag, {5, 4}, {P(0, 0), P(10, 10)});
    // The direction of the line is kept, so the clipped piece runs downwards from y = 10 to y = 0.
    GRPH_Path vertical;
    EXPECT_TRUE(GRPH_ClipLine(GRPH_Line(3, 20, 3, -20), box, vertical));
    ExpectPath(vertical, {5, 4}, {P(3, 10), P(3, 0)});
    GRPH_Path inside;
    EXPECT_TRUE(GRPH_ClipLine(GRPH_Line(1, 1, 2, 2), box, inside));
    ExpectPath(inside, {5, 4}, {P(1, 1), P(2, 2)});
}

TEST(GRPH_Utils, ClipBezierAndPath) {
    // The arc starts at x = 100 and enters this box at x = 50, where y is about 86.6. Its first
    // part is cut away.
    const GRPH_Rect box(0, 0, 50, 200);
    GRPH_Path out;
    EXPECT_TRUE(GRPH_ClipBezier(QuarterCircle(), box, out, 0.01));
    ASSERT_GT(out.GetOperatorCount(), 2);
    for (int i = 0; i < out.GetPointCount(); ++i) {
        EXPECT_LE(out.GetPoint(i).x, 50 + 1e-9);
        // Pieces crossing the border are clipped as chords of flat pieces.
        EXPECT_NEAR(out.GetPoint(i).Length(), kR, 1.5);
    }
    // A curve wholly inside the box is passed on as one curveto with its own control points
    // instead of being flattened.
    GRPH_Path whole;
    EXPECT_TRUE(GRPH_ClipBezier(QuarterCircle(), GRPH_Rect(-1, -1, 200, 200), whole, 0.01));
    ExpectPath(whole, {5, 1}, {P(kR, 0), P(kR, kK), P(kK, kR), P(0, kR)});
    GRPH_Path away;
    EXPECT_FALSE(GRPH_ClipBezier(QuarterCircle(), GRPH_Rect(200, 0, 300, 100), away, 0.01));

    // The target already holds a line, so the unchanged count of 2 shows that a miss neither
    // clears nor extends it.
    GRPH_Path target = Polygon({P(-100, -100), P(-90, -100)}, false);
    GRPH_Path square = Polygon({P(20, 20), P(30, 20), P(30, 30), P(20, 30)}, true);
    EXPECT_FALSE(GRPH_ClipPath(square, false, GRPH_Rect(0, 0, 10, 10), target, 0.01));
    EXPECT_EQ(target.GetOperatorCount(), 2);
    EXPECT_TRUE(GRPH_ClipPath(square, false, GRPH_Rect(0, 0, 25, 25), target, 0.01));
    GRPH_Path open = Polygon({P(20, 20), P(30, 20), P(30, 30), P(20, 30)}, false);
    // Nothing is cut off here, so the counts show the effect of the flag alone: a moveto and three
    // linetos, then one more line when the path is to be closed.
    GRPH_Path a, b;
    GRPH_ClipPath(open, false, GRPH_Rect(0, 0, 100, 100), a, 0.01);
    GRPH_ClipPath(open, true, GRPH_Rect(0, 0, 100, 100), b, 0.01);
    EXPECT_EQ(a.GetOperatorCount(), 4);
    EXPECT_EQ(b.GetOperatorCount(), 5);
}

TEST(GRPH_Utils, Centroid) {
    P c;
    double length = -1;
    GRPH_GetCentroid(Polygon({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, true), false, c, length, 0.01);
    ExpectPoint(c, 5, 5);
    EXPECT_NEAR(length, 40, 1e-9);
    // The variables still hold (5, 5) and 40 from the square, so this shows that an empty path
    // sets them to zero.
    GRPH_GetCentroid(GRPH_Path(), false, c, length, 0.01);
    ExpectPoint(c, 0, 0);
    EXPECT_EQ(length, 0);
    // An L: the long leg pulls the centroid.
    GRPH_PathCentroid(Polygon({P(0, 30), P(0, 0), P(10, 0)}, false), false, c, length, 0.01);
    EXPECT_NEAR(length, 40, 1e-9);
    // Each leg counts with its length at its middle: 30 at (0, 15) and 10 at (5, 0). That gives
    // (1.25, 11.25).
    ExpectPoint(c, (0 * 30 + 5 * 10) / 40.0, (15 * 30 + 0 * 10) / 40.0);

    GRPH_GetBezierCentroid(QuarterCircle(), c, length, 0.01);
    EXPECT_NEAR(length, M_PI * kR / 2, 0.1);
    // The centroid of a quarter arc lies on the diagonal at 2R/pi; chord
    // midpoints of the flat pieces pull it inwards a little.
    double expected = 2 * kR / M_PI;
    ExpectPoint(c, expected, expected, 0.3);
    // The arc is its own mirror image about the diagonal, so x and y must agree far more closely
    // than either matches the ideal value.
    EXPECT_NEAR(c.x, c.y, 1e-9);
}

TEST(GRPH_Utils, IsRectangle) {
    const double tol = 0.01;
    EXPECT_TRUE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 0), P(10, 5), P(0, 5)}, true), tol));
    // Returning to the start by a line closes the shape as well as a closepath does, and the next
    // case has both.
    EXPECT_TRUE(GRPH_IsRectangle(Polygon({P(0, 0), P(0, 5), P(10, 5), P(10, 0), P(0, 0)}, false), tol));
    EXPECT_TRUE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 0), P(10, 5), P(0, 5), P(0, 0)}, true), tol));
    // One corner is off by 0.5, far beyond the tolerance.
    EXPECT_FALSE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 0), P(10.5, 5), P(0, 5)}, true), tol));
    // Four corners with neither a closing line nor a closepath do not count.
    EXPECT_FALSE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 0), P(10, 5), P(0, 5)}, false), tol));
    // A square standing on its corner is refused: a shape made of lines must follow the axes.
    EXPECT_FALSE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 10), P(0, 20), P(-10, 10)}, true), tol));
    // The repeated corner leaves only three different points.
    EXPECT_FALSE(GRPH_IsRectangle(Polygon({P(0, 0), P(10, 0), P(10, 0), P(0, 5)}, true), tol));
    GRPH_Path extra = Polygon({P(0, 0), P(10, 0), P(10, 5), P(0, 5)}, true);
    extra.AddOperator(GRPH_OpLineTo, P(3, 3));
    EXPECT_FALSE(GRPH_IsRectangle(extra, tol));
    GRPH_Path rect;
    // This rectangle operator is tilted and still accepted, unlike the tilted square made of lines
    // above.
    rect.AddOperator(GRPH_OpRect, P(0, 0), P(7, 3), P(-3, 7));
    EXPECT_TRUE(GRPH_IsRectangle(rect, tol));
    rect.AddOperator(GRPH_OpClosePath);
    EXPECT_TRUE(GRPH_IsRectangle(rect, tol));
    EXPECT_FALSE(GRPH_IsRectangle(GRPH_Path(), tol));
}

TEST(GRPH_Utils, IsSingleLine) {
    const double tol = 0.01;
    EXPECT_TRUE(GRPH_IsSingleLine(Polygon({P(0, 0), P(5, 5)}, true), tol));
    EXPECT_TRUE(GRPH_IsSingleLine(Polygon({P(0, 0), P(5, 5)}, false), tol));
    // Repeating the start point and returning to it add no new end point, so this is still one
    // line.
    EXPECT_TRUE(GRPH_IsSingleLine(Polygon({P(0, 0), P(0, 0), P(5, 5), P(0, 0)}, false), tol));
    EXPECT_FALSE(GRPH_IsSingleLine(Polygon({P(0, 0), P(5, 5), P(5, 0)}, true), tol));
    // The curve is geometrically straight, but a curveto is refused whatever its control points
    // are.
    GRPH_Path curve;
    curve.AddOperator(GRPH_OpMoveTo, P(0, 0));
    curve.AddOperator(GRPH_OpCurveTo, P(1, 1), P(2, 2), P(3, 3));
    EXPECT_FALSE(GRPH_IsSingleLine(curve, tol));
    EXPECT_FALSE(GRPH_IsSingleLine(GRPH_Path(), tol));
    EXPECT_FALSE(GRPH_IsSingleLine(Polygon({P(1, 1)}, false), tol));
}

TEST(GRPH_Utils, InsertAndRemoveOperators) {
    const P A(1, 1), B(5, 1), X(3, 9), K(0, 0), L(4, 0), M(4, 4), N(0, 4);
    GRPH_Path p = Polygon({A, B}, false);
    // The new operator goes after the one at the given index; -1 puts it in front of everything,
    // and an index past the end appends it.
    GRPH_InsertOperator(p, 0, GRPH_OpLineTo, X);
    ExpectPath(p, {5, 4, 4}, {A, X, B});
    GRPH_InsertOperator(p, -1, GRPH_OpMoveTo, K);
    ExpectPath(p, {5, 5, 4, 4}, {K, A, X, B});
    GRPH_InsertOperator(p, 10, GRPH_OpClosePath);
    ExpectPath(p, {5, 5, 4, 4, 0}, {K, A, X, B});
    GRPH_Path q;
    // The rectangle is squared up on insertion: the second point takes the y of the first and the
    // third takes its x, so both 99s disappear.
    GRPH_InsertOperator(q, -1, GRPH_OpRect, P(1, 2), P(6, 99), P(99, 8));
    ExpectPath(q, {6}, {P(1, 2), P(6, 2), P(1, 8)});

    GRPH_Path r = Polygon({K, L, M, N}, true);
    // Removing the opening moveto must not leave the path starting with a lineto. The last vertex
    // N takes its place, and the closed loop through L, M and N remains.
    EXPECT_EQ(GRPH_RemoveOperator(r, 0), 0);
    ExpectPath(r, {5, 4, 4, 0}, {N, L, M});
    GRPH_Path s = Polygon({K, L, M, N}, false);
    // The result is the index of the operator before the removed one.
    EXPECT_EQ(GRPH_RemoveOperator(s, 2), 1);
    ExpectPath(s, {5, 4, 4}, {K, L, N});
    EXPECT_EQ(GRPH_RemoveOperator(s, 2), 1);
    ExpectPath(s, {5, 4}, {K, L});
    // An index of -1 removes the whole path, not just one operator.
    EXPECT_EQ(GRPH_RemoveOperator(s, -1), -1);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(GRPH_RemoveOperator(s, 0), -1);
    GRPH_Path lonely = Polygon({K}, true);
    EXPECT_EQ(GRPH_RemoveOperator(lonely, 0), -1);  // no operator with a point in the tail
    EXPECT_TRUE(lonely.IsEmpty());

    GRPH_Path t = Polygon({K, L, M}, false);
    GRPH_SetOperatorPoint(t, 1, 0, X);
    GRPH_SetOperatorPoint(t, 1, 1, A);  // beyond the operator's points: ignored
    ExpectPath(t, {5, 4, 4}, {K, X, M});
    // The extracted piece keeps its linetos as they are; the first is not turned into a moveto.
    GRPH_Path sub = GRPH_GetSubPath(t, 1, 2);
    ExpectPath(sub, {4, 4}, {X, M});
}

TEST(GRPH_Utils, FindPointAndDistance) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    p.AddOperator(GRPH_OpCurveTo, P(1, 1), P(2, 2), P(3, 3));
    // A start value that no check expects shows that the call really writes the position. For this
    // curve the end point reports 0 and (2, 2) reports 1, while a miss reports -1.
    int pos = 7;
    EXPECT_EQ(GRPH_FindPoint(p, P(2.05, 2), pos, 0.1), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(GRPH_FindPoint(p, P(3, 3), pos, 0.1), 1);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(GRPH_FindPoint(p, P(9, 9), pos, 0.1), -1);
    EXPECT_EQ(pos, -1);

    double angle = 0;
    // The foot of the perpendicular falls inside the segment, so the distance is measured straight
    // across and the angle is set to -1.
    EXPECT_NEAR(GRPH_DistanceToSegment(P(5, 3), P(0, 0), P(10, 0), angle), 3, 1e-12);
    EXPECT_EQ(angle, -1);
    // The point lies beyond the end, so the distance is taken to (10, 0). The angle there is
    // between the directions (-10, 0) and (3, 4), with cosine -30 / 50 = -0.6.
    EXPECT_NEAR(GRPH_DistanceToSegment(P(13, 4), P(0, 0), P(10, 0), angle), 5, 1e-12);
    EXPECT_NEAR(angle, std::acos(-0.6), 1e-12);
    EXPECT_NEAR(GRPH_DistanceToSegment(P(-3, 4), P(0, 0), P(10, 0), angle), 5, 1e-12);
    EXPECT_NEAR(angle, std::acos(-0.6), 1e-12);
    // A segment without length has no direction: the distance goes to its point, sqrt(4 + 9), and
    // the angle is -1.
    EXPECT_NEAR(GRPH_DistanceToSegment(P(3, 4), P(1, 1), P(1, 1), angle), std::sqrt(13.0), 1e-12);
    EXPECT_EQ(angle, -1);

    P ref;
    // Two operators sit on the origin and are skipped, so the lineto at index 2 is the first that
    // gives a usable reference point.
    GRPH_Path origin = Polygon({P(0, 0), P(0, 0), P(2, 0)}, false);
    EXPECT_EQ(GRPH_FindFirstNonOriginOperator(origin, 0, ref), 2);
    ExpectPoint(ref, 2, 0);
    EXPECT_EQ(GRPH_FindFirstNonOriginOperator(Polygon({P(0, 0)}, true), 0, ref), -1);
    GRPH_Path rect;
    rect.AddOperator(GRPH_OpRect, P(0, 0), P(4, 0), P(0, 6));
    // A rectangle starting at the origin still qualifies, because its centre (2, 3) serves as the
    // reference.
    EXPECT_EQ(GRPH_FindFirstNonOriginOperator(rect, 0, ref), 0);
    ExpectPoint(ref, 2, 3);
}

TEST(GRPH_Utils, FindInsertionOperator) {
    // Square (1,1)-(11,11): edges after moveto 0 are lineto 1 (bottom),
    // 2 (right), 3 (top); the closing edge runs back along the left side.
    GRPH_Path sq = Polygon({P(1, 1), P(11, 1), P(11, 11), P(1, 11)}, false);
    EXPECT_EQ(GRPH_FindInsertionOperator(sq, P(6, 0)), 0);   // bottom edge: after the moveto
    EXPECT_EQ(GRPH_FindInsertionOperator(sq, P(12, 6)), 1);  // right edge
    EXPECT_EQ(GRPH_FindInsertionOperator(sq, P(6, 12)), 2);  // top edge
    EXPECT_EQ(GRPH_FindInsertionOperator(sq, P(0, 6)), 3);   // closing edge: after the last vertex
    // A trailing closepath is skipped back over; the closing edge still ends at the last vertex.
    GRPH_Path closed = Polygon({P(1, 1), P(11, 1), P(11, 11), P(1, 11)}, true);
    EXPECT_EQ(GRPH_FindInsertionOperator(closed, P(0, 6)), 3);
    EXPECT_EQ(GRPH_FindInsertionOperator(closed, P(12, 6)), 1);
    EXPECT_EQ(GRPH_FindInsertionOperator(GRPH_Path(), P(0, 0)), -1);
    EXPECT_EQ(GRPH_FindInsertionOperator(Polygon({P(3, 3)}, false), P(0, 0)), 0);
}

TEST_F(GRPH_UtilsFatal, BadOperatorsLeaveInputUnchanged) {
    GRPH_Path p = Polygon({P(0, 0), P(1, 0)}, false);
    // The unknown code has to be refused before anything is inserted, so the path keeps its two
    // operators.
    EXPECT_THROW(GRPH_InsertOperator(p, 0, 7, P(1, 1)), GLIB_FatalException);
    EXPECT_EQ(p.GetOperatorCount(), 2);
    GRPH_Path curve;
    curve.AddOperator(GRPH_OpMoveTo, P(1, 1));
    curve.AddOperator(GRPH_OpCurveTo, P(1, 2), P(2, 2), P(3, 1));
    // Edges are searched between straight vertices only, so a curveto is a fatal error here.
    EXPECT_THROW(GRPH_FindInsertionOperator(curve, P(0, 0)), GLIB_FatalException);
    GRPH_Path bad = Polygon({P(1, 1)}, false);
    // AddOperator itself takes the unknown code 8; the functions that later interpret the operator
    // refuse it.
    bad.AddOperator(8);
    EXPECT_THROW(GRPH_GetHandles(bad, -1, 1), GLIB_FatalException);
    EXPECT_THROW(GRPH_GetSubPath(bad, 0, 1), GLIB_FatalException);
    EXPECT_EQ(bad.GetOperatorCount(), 2);
}

TEST(GRPH_Utils, Handles) {
    GRPH_Path sq;
    // The size is the full side length, so the square reaches 2 to each side of (10, 20).
    GRPH_AddHandleSquare(sq, P(10, 20), 4);
    ExpectPath(sq, {6}, {P(8, 18), P(12, 18), P(8, 22)});

    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    p.AddOperator(GRPH_OpCurveTo, P(1, 1), P(2, 2), P(3, 3));
    p.AddOperator(GRPH_OpClosePath);
    // The handles of a curve are two guide lines, one to the first control point and one from the
    // second to the end point, followed by a square on each of the three points.
    GRPH_Path h = GRPH_GetHandles(p, 1, 2);
    ExpectPath(h, {4, 5, 4, 6, 6, 6},
               {P(1, 1), P(2, 2), P(3, 3), P(0, 0), P(2, 0), P(0, 2), P(1, 1), P(3, 1), P(1, 3), P(2, 2), P(4, 2),
                P(2, 4)});
    // An index of -1 covers all operators; the closepath has no point and adds nothing.
    GRPH_Path all = GRPH_GetHandles(p, -1, 2);
    EXPECT_EQ(all.GetOperatorCount(), 7);  // moveto square plus the curve's six
    GRPH_Path r;
    r.AddOperator(GRPH_OpRect, P(0, 0), P(4, 0), P(0, 6));
    // Four squares come out although the operator stores only three points.
    EXPECT_EQ(GRPH_GetHandles(r, 0, 1).GetOperatorCount(), 4);
    EXPECT_TRUE(GRPH_GetHandles(GRPH_Path(), -1, 1).IsEmpty());
}

}  // namespace GRPH_UtilsTest_cases
