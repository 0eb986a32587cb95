/*
 * Checks rectangles, lines and Bezier curves against coordinates worked out by hand. Two helpers
 * compare rectangles and points number by number within a tolerance, so rounding in rotations and
 * midpoints does not fail a case. Several operations change the object they are called on, so
 * later checks in a case depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Bezier.h"
#include "GRPH/GRPH_Line.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

namespace {
void ExpectRectNear(const GRPH_Rect& r, double x0, double y0, double x1, double y1, double tol = 1e-9) {
    EXPECT_NEAR(r.x0, x0, tol);
    EXPECT_NEAR(r.y0, y0, tol);
    EXPECT_NEAR(r.x1, x1, tol);
    EXPECT_NEAR(r.y1, y1, tol);
}
void ExpectPointNear(const GRPH_Point& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}
}  // namespace

TEST(GRPH_Rect, IntersectClampsAndUsesEmptinessTolerance) {
    GRPH_Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Intersect(GRPH_Rect(5, 5, 20, 20)));
    ExpectRectNear(r, 5, 5, 10, 10);

    // Sharing an edge gives a zero-width result. That counts as no intersection, yet the rectangle
    // is still overwritten with it.
    GRPH_Rect touching(0, 0, 10, 10);
    EXPECT_FALSE(touching.Intersect(GRPH_Rect(10, 0, 20, 10)));
    ExpectRectNear(touching, 10, 0, 10, 10);

    // Clamping alone would give x0 = 10.01 and x1 = 10. The far edge is raised to 10.01, so a miss
    // leaves zero width, not a negative one.
    GRPH_Rect apart(0, 0, 10, 10);
    EXPECT_FALSE(apart.Intersect(GRPH_Rect(10.01, 0, 20, 10)));
    ExpectRectNear(apart, 10.01, 0, 10.01, 10);

    // Intersects only answers the question and must leave the rectangle alone, unlike Intersect.
    GRPH_Rect keep(0, 0, 10, 10);
    EXPECT_TRUE(keep.Intersects(GRPH_Rect(5, 5, 20, 20)));
    ExpectRectNear(keep, 0, 0, 10, 10);

    GRPH_Rect out;
    EXPECT_TRUE(out.Intersection(GRPH_Rect(0, 0, 10, 10), GRPH_Rect(-5, 2, 3, 30)));
    ExpectRectNear(out, 0, 2, 3, 10);
}

TEST(GRPH_Rect, UnionReplacesEmptyRectangle) {
    // A width of 0.01 counts as empty whatever the height, so the union takes over the other
    // rectangle instead of stretching from (0, 0).
    GRPH_Rect thin(0, 0, 0.01, 50);
    EXPECT_TRUE(thin.IsEmpty());
    thin.Union(GRPH_Rect(100, 100, 200, 300));
    ExpectRectNear(thin, 100, 100, 200, 300);

    GRPH_Rect r(0, 0, 10, 10);
    r.Union(GRPH_Rect(20, 20, 20, 20));  // an empty other is still included
    ExpectRectNear(r, 0, 0, 20, 20);
}

// Turning by 45 degrees sends (10, 0) to about (7.07, 7.07), (10, 10) to (0, 14.14) and (0, 10) to
// (-7.07, 7.07). The result is the upright box around all four corners.
TEST(GRPH_Rect, TransformBoundsRotatedCorners) {
    GRPH_Matrix m;
    m.Rotate(45);
    GRPH_Rect r(0, 0, 10, 10);
    r.Transform(m);
    double h = 10 * std::sqrt(2.0);
    ExpectRectNear(r, -h / 2, 0, h / 2, h);

    // Mirroring moves only the two stored corners, so x0 = 0 ends up right of x1 = -10 until
    // Normalize swaps them.
    GRPH_Rect c(0, 0, 10, 10);
    c.TransformCorners(GRPH_Matrix(-1, 0, 0, 1, 0, 0));
    ExpectRectNear(c, 0, 0, -10, 10);  // not re-bounded
    c.Normalize();
    ExpectRectNear(c, -10, 0, 0, 10);
}

TEST(GRPH_Rect, IsInsideAndPrint) {
    GRPH_Rect inner(0, 0, 10, 10);
    EXPECT_TRUE(inner.IsInside(GRPH_Rect(0, 0, 10, 10), 0));
    // The left edge sticks out by 0.5: too much for a slack of 0.1, but accepted when the slack is
    // exactly 0.5.
    EXPECT_FALSE(inner.IsInside(GRPH_Rect(0.5, 0, 10, 10), 0.1));
    EXPECT_TRUE(inner.IsInside(GRPH_Rect(0.5, 0, 10, 10), 0.5));
    ExpectPointNear(GRPH_Point(inner.GetSize()), 10, 10);

    std::ostringstream os;
    os << GRPH_Rect(0, 0, 612, 792);
    EXPECT_EQ(os.str(), "( 0, 0 )-( 612, 792 )");
    std::wostringstream w;
    w << GRPH_Rect(1.5, 2, 3, 4);
    EXPECT_EQ(w.str(), L"( 1.5, 2 )-( 3, 4 )");
}

TEST(GRPH_Line, OrientationAndSlope) {
    // A line this short has no orientation, so it is neither horizontal nor vertical.
    GRPH_Line tiny(0, 0, 1e-6, 0);
    EXPECT_FALSE(tiny.IsHorizontal());
    EXPECT_FALSE(tiny.IsVertical());
    EXPECT_TRUE(GRPH_Line(0, 1, 5, 1).IsHorizontal());
    EXPECT_TRUE(GRPH_Line(2, 1, 2, 9).IsVertical());

    GRPH_Line l(0, 1, 2, 5);
    EXPECT_NEAR(l.GetSlope(), 2, 1e-12);
    EXPECT_NEAR(l.GetYIntercept(), 1, 1e-12);
    ExpectPointNear(l.PointAt(0.5), 1, 3);
    GRPH_Line sub = l.SubLine(0.25, 0.75);
    ExpectPointNear(sub.p0, 0.5, 2);
    ExpectPointNear(sub.p1, 1.5, 4);

    // An x difference of 0.00001 is already treated as vertical, which keeps the slope from
    // becoming a huge number.
    try {
        GRPH_Line(3, 0, 3.00001, 5).GetSlope();
        FAIL() << "no exception";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1125007);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and ignores what follows it.
        EXPECT_EQ(e.GetDeveloperMessageNarrow().rfind("Can not calculate the slope of a vertical line:  ", 0), 0u);
    }
    try {
        GRPH_Line(3, 0, 3, 5).GetYIntercept();
        FAIL() << "no exception";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1125007);
        EXPECT_EQ(e.GetDeveloperMessageNarrow().rfind("Can not calculate the y-intercept of a vertical line:  ", 0),
                  0u);
    }
}

TEST(GRPH_Line, IntersectLines) {
    GRPH_Point p;
    EXPECT_TRUE(GRPH_IntersectLines(GRPH_Line(0, 0, 10, 10), GRPH_Line(0, 10, 10, 0), p));
    ExpectPointNear(p, 5, 5);
    // Horizontal with vertical uses no slopes.
    EXPECT_TRUE(GRPH_IntersectLines(GRPH_Line(-3, 4, 9, 4), GRPH_Line(7, 100, 7, 200), p));
    ExpectPointNear(p, 7, 4);
    EXPECT_TRUE(GRPH_IntersectLines(GRPH_Line(7, 100, 7, 200), GRPH_Line(-3, 4, 9, 4), p));
    ExpectPointNear(p, 7, 4);
    // Vertical with sloped.
    EXPECT_TRUE(GRPH_IntersectLines(GRPH_Line(2, 0, 2, 1), GRPH_Line(0, 1, 1, 3), p));
    ExpectPointNear(p, 2, 5);
    EXPECT_TRUE(GRPH_IntersectLines(GRPH_Line(0, 1, 1, 3), GRPH_Line(2, 0, 2, 1), p));
    ExpectPointNear(p, 2, 5);
    // Parallel, both horizontal, both vertical.
    EXPECT_FALSE(GRPH_IntersectLines(GRPH_Line(0, 0, 1, 1), GRPH_Line(0, 5, 1, 6), p));
    EXPECT_FALSE(GRPH_IntersectLines(GRPH_Line(0, 0, 1, 0), GRPH_Line(0, 5, 1, 5), p));
    EXPECT_FALSE(GRPH_IntersectLines(GRPH_Line(0, 0, 0, 1), GRPH_Line(5, 0, 5, 1), p));
    // A point-like line reaches the slope computation, which refuses it.
    EXPECT_THROW(GRPH_IntersectLines(GRPH_Line(1, 1, 1, 1), GRPH_Line(0, 0, 3, 1), p), GLIB_Exception);
}

TEST(GRPH_Bezier, SplitSubCurveAndFlatness) {
    GRPH_Bezier straight(GRPH_Point(0, 0), GRPH_Point(1, 1), GRPH_Point(2, 2), GRPH_Point(3, 3));
    GRPH_Bezier l, r;
    straight.Split(l, r);
    for (const GRPH_Bezier* b : {&l, &r})
        for (const GRPH_Point* p : {&b->p0, &b->p1, &b->p2, &b->p3}) EXPECT_NEAR(p->x, p->y, 1e-12);
    ExpectPointNear(l.p3, 1.5, 1.5);
    EXPECT_TRUE(straight.IsFlat(0.01));

    GRPH_Bezier arc(GRPH_Point(0, 0), GRPH_Point(0, 10), GRPH_Point(10, 10), GRPH_Point(10, 0));
    GRPH_Bezier whole;
    arc.SubCurve(0, 1, whole);
    for (int i = 0; i < 4; ++i) {
        const GRPH_Point* a[] = {&arc.p0, &arc.p1, &arc.p2, &arc.p3};
        const GRPH_Point* w[] = {&whole.p0, &whole.p1, &whole.p2, &whole.p3};
        ExpectPointNear(*w[i], a[i]->x, a[i]->y);
    }
    GRPH_Bezier part;
    // Halfway through the piece from 0.25 to 0.5 is parameter 0.375 of the full arc.
    arc.SubCurve(0.25, 0.5, part);
    ExpectPointNear(part.p0, arc.PointAt(0.25).x, arc.PointAt(0.25).y);
    ExpectPointNear(part.PointAt(0.5), arc.PointAt(0.375).x, arc.PointAt(0.375).y);
    // At 0.5 the points weigh 1, 3, 3, 1 over 8: x = (30 + 10) / 8 = 5 and y = (30 + 30) / 8 =
    // 7.5. The derivative at 0 is 3 * (p1 - p0).
    ExpectPointNear(arc.PointAt(0.5), 5, 7.5);
    ExpectPointNear(arc.DerivativeAt(0), 0, 30);
    EXPECT_FALSE(arc.IsFlat(1));
    // A closed loop is not flat; tiny curves are.
    EXPECT_FALSE(GRPH_Bezier(GRPH_Point(0, 0), GRPH_Point(5, 5), GRPH_Point(5, -5), GRPH_Point(0, 0)).IsFlat(0.1));
    EXPECT_TRUE(GRPH_Bezier(GRPH_Point(0, 0), GRPH_Point(0.001, 0), GRPH_Point(0, 0.001), GRPH_Point(0, 0)).IsFlat(0.1));

    std::ostringstream os;
    os << GRPH_Line(0, 0, 1, 2) << ";" << GRPH_Bezier(GRPH_Point(0, 0), GRPH_Point(1, 0), GRPH_Point(1, 1), GRPH_Point(0, 1));
    EXPECT_EQ(os.str(), "Line [ ( 0, 0 ) ( 1, 2 ) ];Curve [ ( 0, 0 ) ( 1, 0 ) ( 1, 1 ) ( 0, 1 ) ]");
}
