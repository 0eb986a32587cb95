/*
 * Checks how GRPH_Path stores operators with their points and how GRPH_PathEnumerator turns them
 * into segments. Next moves to a segment and returns 0 for a line, 1 for a curve or -1 at the end;
 * GetPoint and IsNewSubpath then describe that segment. The enumerator supplies what the operators
 * leave implicit, such as rectangle corners, closing lines and omitted control points. Copies of a
 * path share one core until one of them is changed, which the later tests observe through
 * reference counts and capacities.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_QuietTraceTest.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Bezier.h"
#include "GRPH/GRPH_Line.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"

namespace {
using P = GRPH_Point;

// One enumerated segment, copied out so that tests can look at segments in any order. A line has
// two points; a curve has four: start, two control points and end.
struct Segment {
    int kind;
    std::vector<P> points;
    bool newSubpath;
};

// Collects the whole walk. With close set, a last subpath that is still open gets a line back to
// its start.
std::vector<Segment> Enumerate(const GRPH_Path& path, bool close) {
    std::vector<Segment> out;
    GRPH_PathEnumerator e(path, close);
    for (int k = e.Next(); k != -1; k = e.Next()) {
        Segment s{k, {}, e.IsNewSubpath()};
        for (int i = 0; i < (k == 0 ? 2 : 4); ++i) s.points.push_back(e.GetPoint(i));
        out.push_back(s);
    }
    EXPECT_EQ(e.Next(), -1);  // stays at the end
    return out;
}

void ExpectPoint(const P& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void ExpectLine(const Segment& s, double x0, double y0, double x1, double y1) {
    // Stops this helper before the points of a curve are compared as a line; the calling test
    // itself runs on.
    ASSERT_EQ(s.kind, 0);
    ExpectPoint(s.points[0], x0, y0);
    ExpectPoint(s.points[1], x1, y1);
}

using GRPH_PathFailures = GLIB_QuietTraceTest;
}  // namespace

TEST(GRPH_PathEnumerator, OpenAndClosedTriangle) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    p.AddOperator(GRPH_OpLineTo, P(10, 0));
    p.AddOperator(GRPH_OpLineTo, P(10, 10));
    auto closed = Enumerate(p, true);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_TRUE(closed[0].newSubpath);
    EXPECT_FALSE(closed[1].newSubpath);
    ExpectLine(closed[2], 10, 10, 0, 0);
    EXPECT_EQ(Enumerate(p, false).size(), 2u);
}

TEST(GRPH_PathEnumerator, ClosePathAddsLineOnlyWhenNeeded) {
    GRPH_Path a;
    a.AddOperator(GRPH_OpMoveTo, P(0, 0));
    a.AddOperator(GRPH_OpLineTo, P(10, 0));
    // The operator itself adds the closing line, although the close flag is off.
    a.AddOperator(GRPH_OpClosePath);
    auto sa = Enumerate(a, false);
    ASSERT_EQ(sa.size(), 2u);
    ExpectLine(sa[1], 10, 0, 0, 0);

    GRPH_Path b;
    b.AddOperator(GRPH_OpMoveTo, P(0, 0));
    b.AddOperator(GRPH_OpLineTo, P(10, 0));
    b.AddOperator(GRPH_OpLineTo, P(0, 0));
    b.AddOperator(GRPH_OpClosePath);
    // The last lineto is already back at the start, so neither the operator nor the flag adds a
    // line of zero length.
    EXPECT_EQ(Enumerate(b, false).size(), 2u);
    EXPECT_EQ(Enumerate(b, true).size(), 2u);

    // Only the last subpath is closed by the flag.
    GRPH_Path two;
    two.AddOperator(GRPH_OpMoveTo, P(0, 0));
    two.AddOperator(GRPH_OpLineTo, P(5, 0));
    two.AddOperator(GRPH_OpMoveTo, P(0, 9));
    two.AddOperator(GRPH_OpLineTo, P(5, 9));
    auto st = Enumerate(two, true);
    ASSERT_EQ(st.size(), 3u);
    EXPECT_TRUE(st[1].newSubpath);
    ExpectLine(st[2], 5, 9, 0, 9);
}

TEST(GRPH_PathEnumerator, RectangleEdgesPlainAndTransformed) {
    GRPH_Path r;
    // A rectangle is given by a corner and its two neighbours. The fourth corner follows from
    // them: (10, 0) + (0, 5) - (0, 0) = (10, 5).
    r.AddOperator(GRPH_OpRect, P(0, 0), P(10, 0), P(0, 5));
    auto s = Enumerate(r, true);
    ASSERT_EQ(s.size(), 4u);
    ExpectLine(s[0], 0, 0, 10, 0);
    ExpectLine(s[1], 10, 0, 10, 5);
    ExpectLine(s[2], 10, 5, 0, 5);
    ExpectLine(s[3], 0, 5, 0, 0);
    EXPECT_TRUE(s[0].newSubpath);
    EXPECT_FALSE(s[1].newSubpath || s[2].newSubpath || s[3].newSubpath);

    GRPH_Matrix m;
    m.Rotate(30);
    GRPH_Path rotated(r);
    rotated.Transform(m);
    auto t = Enumerate(rotated, false);
    ASSERT_EQ(t.size(), 4u);
    // The first corner is repeated so that edge i runs from corners[i] to corners[i + 1].
    const P corners[5] = {P(0, 0), P(10, 0), P(10, 5), P(0, 5), P(0, 0)};
    for (size_t i = 0; i < 4; ++i) {
        P a = corners[i], b = corners[i + 1];
        m.TransformPoint(a.x, a.y);
        m.TransformPoint(b.x, b.y);
        ExpectLine(t[i], a.x, a.y, b.x, b.y);
    }
    // The original is untouched by the transform of its copy.
    ExpectLine(Enumerate(r, false)[1], 10, 0, 10, 5);

    // A lineto after a rectangle continues from its first corner.
    r.AddOperator(GRPH_OpLineTo, P(3, 3));
    auto after = Enumerate(r, false);
    ASSERT_EQ(after.size(), 5u);
    ExpectLine(after[4], 0, 0, 3, 3);
}

// Walking a path through a matrix gives, bit for bit, the segments of a
// transformed copy of it: rectangles, short curve forms and closing lines.
TEST(GRPH_PathEnumerator, WalkThroughAMatrixIsTheWalkOfATransformedCopy) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpRect, P(0.1, 0.2), P(10.3, 0.2), P(0.1, 5.7));
    p.AddOperator(GRPH_OpMoveTo, P(1, 1));
    p.AddOperator(GRPH_OpCurveTo, P(2, 3), P(4, 3), P(5, 1));
    p.AddOperator(GRPH_OpCurveToV, P(6, 2), P(7, 1));
    p.AddOperator(GRPH_OpCurveToY, P(8, 2), P(9, 0.5));
    p.AddOperator(GRPH_OpClosePath);
    p.AddOperator(GRPH_OpMoveTo, P(3, 3));
    p.AddOperator(GRPH_OpLineTo, P(4, 7));
    // Fractional fields and a turn of 17 degrees make the products round, so a different order of
    // operations would show in the last bits.
    GRPH_Matrix m(0.1, 0.02, -0.03, 0.1, 13.7, 21.1);
    m.Rotate(17);
    for (bool close : {false, true}) {
        GRPH_Path copy(p);
        copy.Transform(m);
        GRPH_PathEnumerator plain(copy, close), through(p, close, m);
        int segments = 0;
        for (int k = plain.Next(); k != -1; k = plain.Next(), ++segments) {
            ASSERT_EQ(through.Next(), k);
            EXPECT_EQ(through.IsNewSubpath(), plain.IsNewSubpath());
            // Compares representations, not values: a last-place difference or a zero of the other
            // sign fails. Deriving a rectangle's fourth corner before or after the transform can
            // differ in just this way.
            auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
            for (int i = 0; i < (k == 0 ? 2 : 4); ++i) {
                EXPECT_EQ(bits(through.GetPoint(i).x), bits(plain.GetPoint(i).x));
                EXPECT_EQ(bits(through.GetPoint(i).y), bits(plain.GetPoint(i).y));
            }
        }
        EXPECT_EQ(through.Next(), -1);
        // Four rectangle edges, three curves, the closing line from (9, 0.5) to (1, 1) and one
        // lineto make 9. The flag adds the line from (4, 7) back to (3, 3).
        EXPECT_EQ(segments, close ? 10 : 9);
    }
}

TEST(GRPH_PathEnumerator, ShortCurveForms) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(1, 1));
    // The V form omits the first control point, which becomes the current point (1, 1). The Y form
    // below omits the second, which becomes the end point (8, 1).
    p.AddOperator(GRPH_OpCurveToV, P(2, 5), P(4, 4));
    p.AddOperator(GRPH_OpCurveToY, P(6, 6), P(8, 1));
    p.AddOperator(GRPH_OpCurveTo, P(9, 2), P(9, 3), P(8, 4));
    auto s = Enumerate(p, false);
    ASSERT_EQ(s.size(), 3u);
    ASSERT_EQ(s[0].kind, 1);
    ExpectPoint(s[0].points[0], 1, 1);
    ExpectPoint(s[0].points[1], 1, 1);
    ExpectPoint(s[0].points[2], 2, 5);
    ExpectPoint(s[0].points[3], 4, 4);
    ExpectPoint(s[1].points[0], 4, 4);
    ExpectPoint(s[1].points[1], 6, 6);
    ExpectPoint(s[1].points[2], 8, 1);
    ExpectPoint(s[1].points[3], 8, 1);
    ExpectPoint(s[2].points[0], 8, 1);
    ExpectPoint(s[2].points[3], 8, 4);
}

TEST_F(GRPH_PathFailures, InvalidOperatorThrowsAfterEarlierSegments) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    p.AddOperator(GRPH_OpLineTo, P(1, 0));
    // An unknown operator is accepted here and rejected by the enumerator when the walk reaches
    // it. It brings no points, so the lineto after it still finds its own point (2, 0).
    p.AddOperator(9);
    p.AddOperator(GRPH_OpLineTo, P(2, 0));
    GRPH_PathEnumerator e(p, false);
    EXPECT_EQ(e.Next(), 0);
    EXPECT_THROW(e.Next(), GLIB_FatalException);
    // Past the bad operator, the enumeration goes on.
    EXPECT_EQ(e.Next(), 0);
    ExpectPoint(e.GetPoint(1), 2, 0);
    e.Reset();
    EXPECT_EQ(e.Next(), 0);
}

TEST_F(GRPH_PathFailures, IndicesAndPointCountsAreChecked) {
    GRPH_Path p;
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    EXPECT_THROW(p.GetPoint(1), GLIB_FatalException);
    EXPECT_THROW(p.GetOperator(-1), GLIB_FatalException);
    EXPECT_THROW(p.SetPoint(3, P(1, 1)), GLIB_FatalException);
    EXPECT_THROW(p.Truncate(2), GLIB_FatalException);
    P pts[2] = {P(1, 1), P(2, 2)};
    // A lineto takes exactly one point. The counts below show that the refused call added neither
    // an operator nor points.
    EXPECT_THROW(p.AddOperators(GRPH_OpLineTo, pts, 2), GLIB_FatalException);
    EXPECT_EQ(p.GetOperatorCount(), 1);
    EXPECT_EQ(p.GetPointCount(), 1);
}

TEST(GRPH_Path, CopyOnWrite) {
    GRPH_Path a;
    a.AddOperator(GRPH_OpMoveTo, P(0, 0));
    a.AddOperator(GRPH_OpLineTo, P(1, 0));
    GRPH_Path b(a);
    EXPECT_EQ(a.GetRefCount(), 2);
    // The write gives b a core of its own, so a keeps two operators and both counts fall to 1.
    b.AddOperator(GRPH_OpLineTo, P(1, 1));
    EXPECT_EQ(a.GetOperatorCount(), 2);
    EXPECT_EQ(b.GetOperatorCount(), 3);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);

    GRPH_Path c(a);
    // Moveto and lineto both take one point, so the swap is possible in place. A curveto needs
    // three and is refused, as is index 2, one past the end; both return false instead of
    // throwing.
    EXPECT_TRUE(c.SetOperator(1, GRPH_OpMoveTo));
    EXPECT_EQ(a.GetOperator(1), GRPH_OpLineTo);
    EXPECT_EQ(c.GetOperator(1), GRPH_OpMoveTo);
    EXPECT_FALSE(c.SetOperator(1, GRPH_OpCurveTo));
    EXPECT_FALSE(c.SetOperator(2, GRPH_OpLineTo));
    EXPECT_EQ(c.GetOperator(1), GRPH_OpMoveTo);

    GRPH_Path d(a);
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(a.GetOperatorCount(), 2);

    // An enumeration keeps its own view while the path changes.
    GRPH_Path e(a);
    GRPH_PathEnumerator en(e, false);
    // The write separates e from the core that the enumerator reads, so the walk still ends at (1,
    // 0) and not at (50, 50).
    e.SetPoint(1, P(50, 50));
    EXPECT_EQ(en.Next(), 0);
    ExpectPoint(en.GetPoint(1), 1, 0);

    a = a;
    EXPECT_EQ(a.GetOperatorCount(), 2);
    // Source and target are the same path: the append must copy the original two operators and
    // points, even as the storage it reads from grows.
    a.Append(a);
    EXPECT_EQ(a.GetOperatorCount(), 4);
    EXPECT_EQ(a.GetPointCount(), 4);
}

TEST(GRPH_Path, EqualityUsesToleranceAndFillRule) {
    GRPH_Path a;
    a.AddOperator(GRPH_OpMoveTo, P(0, 0));
    a.AddOperator(GRPH_OpLineTo, P(1, 0));
    GRPH_Path b;
    b.AddOperator(GRPH_OpMoveTo, P(0, 1.0 / 65535));
    b.AddOperator(GRPH_OpLineTo, P(1, 0));
    EXPECT_TRUE(a == b);
    b.SetFillRule(2);
    EXPECT_FALSE(a == b);
    GRPH_Path c;
    c.AddOperator(GRPH_OpMoveTo, P(0, 0));
    // The points equal those of a; the differing operator alone makes the paths unequal.
    c.AddOperator(GRPH_OpMoveTo, P(1, 0));
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a.GetCore().IsEqual(c.GetCore(), 0) == false);
}

TEST(GRPH_Path, LineToAndCurveToAddMovetoOnlyWhenNeeded) {
    GRPH_Path p;
    p.LineTo(GRPH_Line(0, 0, 5, 0));
    EXPECT_EQ(p.GetOperatorCount(), 2);
    p.LineTo(GRPH_Line(5, 0, 5, 5));
    EXPECT_EQ(p.GetOperatorCount(), 3);
    p.AddOperator(GRPH_OpClosePath);
    // Although (0, 0) is where the closed subpath began, a line after a closepath gets its own
    // moveto: four operators become six.
    p.LineTo(GRPH_Line(0, 0, 1, 1));
    ASSERT_EQ(p.GetOperatorCount(), 6);
    EXPECT_EQ(p.GetOperator(4), GRPH_OpMoveTo);
    p.CurveTo(GRPH_Bezier(P(7, 7), P(8, 8), P(9, 8), P(10, 7)));
    EXPECT_EQ(p.GetOperator(6), GRPH_OpMoveTo);
    EXPECT_EQ(p.GetOperator(7), GRPH_OpCurveTo);
    GRPH_Path r;
    r.AddOperator(GRPH_OpRect, P(0, 0), P(1, 0), P(0, 1));
    // (0, 1) is the last point given to the rectangle, but the current point is its first corner
    // (0, 0). Comparing with the last point would wrongly skip the moveto.
    r.EnsureCurrentPoint(P(0, 1));
    EXPECT_EQ(r.GetOperator(1), GRPH_OpMoveTo);
}

TEST(GRPH_Path, ClosedTruncateAndPointIndices) {
    GRPH_Path p;
    EXPECT_FALSE(p.IsClosed());
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    p.AddOperator(GRPH_OpLineTo, P(4, 0));
    // Returning to the start counts as closed without a closepath. The next moveto opens a new
    // last subpath, and that one decides the answer.
    p.AddOperator(GRPH_OpLineTo, P(0, 0));
    EXPECT_TRUE(p.IsClosed());
    p.AddOperator(GRPH_OpMoveTo, P(0, 0));
    EXPECT_FALSE(p.IsClosed());

    GRPH_Path q;
    q.AddOperator(GRPH_OpMoveTo, P(1, 2));
    q.AddOperator(GRPH_OpClosePath);
    // The closepath has no points, so the curve owns points 1 to 3 and the lineto point 4. Asking
    // for a point of the closepath gives -1.
    q.AddOperator(GRPH_OpCurveTo, P(1, 1), P(2, 2), P(3, 3));
    q.AddOperator(GRPH_OpLineTo, P(4, 4));
    EXPECT_EQ(q.GetPointIndex(0, -1), 0);
    EXPECT_EQ(q.GetPointIndex(1, 0), -1);
    EXPECT_EQ(q.GetPointIndex(2, 2), 3);
    EXPECT_EQ(q.GetPointIndex(2, 3), 4);  // just past the operator's points
    EXPECT_EQ(q.GetPointIndex(2, 4), -1);
    EXPECT_EQ(q.GetLastOperatorPointIndex(0), 4);
    // Dropping the lineto drops its point too, leaving 1 + 0 + 3 = 4 points.
    q.Truncate(3);
    EXPECT_EQ(q.GetPointCount(), 4);
    q.Truncate(1);
    EXPECT_EQ(q.GetOperatorCount(), 1);
    EXPECT_EQ(q.GetPointCount(), 1);
    ExpectPoint(q.GetPoint(0), 1, 2);
    q.AddOperator(GRPH_OpClosePath);
    EXPECT_EQ(q.GetLastOperatorPointIndex(0), -1);
    EXPECT_TRUE(q.IsClosed());
}

TEST(GRPH_Path, GrowthDoublesThenSteps) {
    GRPH_Path p;
    // The 33rd operator no longer fits in 32 places, so the capacity becomes 64.
    for (int i = 0; i < 33; ++i) p.AddOperator(GRPH_OpLineTo, P(i, i));
    EXPECT_EQ(p.GetCore().m_points.Capacity(), 64u);
    EXPECT_EQ(p.GetCore().m_operators.Capacity(), 64u);
    GRPH_Path big;
    big.Reserve(5000);
    // The first 5000 fit in the reserve; the last one makes it grow to 10000.
    for (int i = 0; i < 5001; ++i) big.AddOperator(GRPH_OpLineTo, P(i, 0));
    EXPECT_EQ(big.GetCore().m_points.Capacity(), 10000u);
    GRPH_Path copy(p);
    // The private copy is sized to its 33 entries and does not take over the spare room of the 64.
    copy.MakeUnique();
    EXPECT_EQ(copy.GetCore().m_points.Capacity(), 33u);
    EXPECT_TRUE(copy == p);
}
