#include <gtest/gtest.h>

#include <cmath>

#include "GRPH/GRPH_PathOperator.h"
#include "REND/REND_BitmapClipPathGraphics.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_PathBuilders.h"
#include "REND_TestUtil.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace REND_ClipPathGraphicsTest_cases {

using rend_test::Fx;

namespace {

const REND_Fixed kSet[1] = {REND_FixedOne};

// The sub-paths of a path as lists of their points (curves give their end
// points only), and the signed area of each (shoelace over those points).
struct SubPath {
    std::vector<GRPH_Point> points;
    int curves = 0;
    double Area() const {
        double a = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const GRPH_Point& p = points[k];
            const GRPH_Point& q = points[(k + 1) % points.size()];
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2;
    }
};

std::vector<SubPath> SubPaths(const GRPH_Path& path) {
    std::vector<SubPath> out;
    int pi = 0;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int op = path.GetOperator(i);
        int n = GRPH_OperatorPointCount(op);
        if (op == GRPH_OpMoveTo) out.emplace_back();
        if (op == GRPH_OpCurveTo) ++out.back().curves;
        if (n) out.back().points.push_back(path.GetPoint(pi + n - 1));
        pi += n;
    }
    return out;
}

// The winding number of a closed polyline approximation at a point.
int Winding(const GRPH_Path& path, double x, double y) {
    int w = 0;
    for (const SubPath& s : SubPaths(path)) {
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const GRPH_Point& a = s.points[k];
            const GRPH_Point& b = s.points[(k + 1) % s.points.size()];
            if (a.y <= y) {
                if (b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++w;
            } else if (b.y <= y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) {
                --w;
            }
        }
    }
    return w;
}

}  // namespace

TEST(REND_BitmapClipPathGraphics, RecordsPolygonsInOneWindingWithoutPaintingWhenSized) {
    REND_BitmapClipPathGraphics g;
    g.SetSize(100, 100);
    const REND_FixedPoint cw[4] = {{Fx(10), Fx(10)}, {Fx(20), Fx(10)}, {Fx(20), Fx(20)}, {Fx(10), Fx(20)}};
    const REND_FixedPoint ccw[4] = {{Fx(10), Fx(20)}, {Fx(20), Fx(20)}, {Fx(20), Fx(10)}, {Fx(10), Fx(10)}};
    g.FillPolygon(cw, kSet, 4);
    g.FillPolygon(ccw, kSet, 4);
    std::vector<SubPath> s = SubPaths(g.ClipPath());
    ASSERT_EQ(s.size(), 2u);
    EXPECT_DOUBLE_EQ(s[0].Area(), s[1].Area());
    EXPECT_DOUBLE_EQ(std::fabs(s[0].Area()), 100);
    EXPECT_EQ(g.ClipPath().GetOperator(g.ClipPath().GetOperatorCount() - 1), GRPH_OpClosePath);
    // Bound to a bitmap it paints as well.
    REND_OneBitBitmap b;
    b.Allocate(4, 4, 1, 0, 0);
    b.Clear();
    REND_BitmapClipPathGraphics p;
    p.SetBitmap(&b);
    const REND_FixedPoint sq[4] = {{Fx(0.5), Fx(0.5)}, {Fx(2.5), Fx(0.5)}, {Fx(2.5), Fx(2.5)}, {Fx(0.5), Fx(2.5)}};
    p.FillPolygon(sq, kSet, 4);
    EXPECT_EQ(rend_test::Picture(b), "###.\n###.\n###.\n....\n");
    EXPECT_EQ(SubPaths(p.ClipPath()).size(), 1u);
    // The path handed out shares the recording.
    CPDF_Path a = p.ClipPath(), c = p.ClipPath();
    EXPECT_EQ(a, c);
}

TEST(REND_BitmapClipPathGraphics, ConcentricRadialOutlines) {
    rend_test::ScaledMap map;
    struct Case {
        bool e0, e1;
        int subpaths;
        int windingInner, windingRing, windingOutside;
    } cases[] = {
        {false, false, 2, 0, -1, 0},  // circle 1 and circle 0 the other way: a ring
        {false, true, 2, 0, -1, -1},  // the bitmap's rectangle and circle 0 as a hole
        {true, true, 1, -1, -1, -1},  // the rectangle alone
        {true, false, 1, -1, -1, 0},  // circle 1 alone
    };
    for (const GRPH_Matrix& m : {GRPH_Matrix(), GRPH_Matrix(1, 0, 0, -1, 0, 100)}) {
        for (const Case& c : cases) {
            REND_BitmapClipPathGraphics g;
            g.SetSize(100, 100);
            g.SetTransform(m);
            g.FillRadial(GRPH_Point(50, 50), 2, GRPH_Point(50, 50), 6, map, c.e0, c.e1);
            CPDF_Path path = g.ClipPath();
            std::vector<SubPath> s = SubPaths(path);
            ASSERT_EQ(s.size(), static_cast<std::size_t>(c.subpaths)) << c.e0 << c.e1;
            // Polygons run negatively; the filled parts wind -1, holes 0.
            EXPECT_EQ(Winding(path, 50.5, 50.5), c.windingInner) << c.e0 << c.e1 << " " << m.d;
            EXPECT_EQ(Winding(path, 54.5, 50.5), c.windingRing) << c.e0 << c.e1 << " " << m.d;
            EXPECT_EQ(Winding(path, 90.5, 90.5), c.windingOutside) << c.e0 << c.e1 << " " << m.d;
        }
    }
}

TEST(REND_BitmapClipPathGraphics, SeparateCirclesRecordTheHullAndTheLens) {
    rend_test::ScaledMap map;
    for (const GRPH_Matrix& m : {GRPH_Matrix(10, 0, 0, 10, 20, 20), GRPH_Matrix(10, 0, 0, -10, 20, 80)}) {
        REND_BitmapClipPathGraphics g;
        g.SetSize(100, 100);
        g.SetTransform(m);
        g.FillRadial(GRPH_Point(0, 0), 1, GRPH_Point(1, 0), 1, map, false, false);
        CPDF_Path path = g.ClipPath();
        // Inside either disc but outside the lens: painted (winding -1).
        double y = m.f;
        EXPECT_EQ(Winding(path, 20 - 8, y), -1) << m.d;
        EXPECT_EQ(Winding(path, 30 + 8, y), -1) << m.d;
        // In the lens: not painted.
        EXPECT_EQ(Winding(path, 25, y), 0) << m.d;
        EXPECT_EQ(Winding(path, 25, y + 8), 0) << m.d;
        // Between the tangents outside both discs: painted; beyond: not.
        EXPECT_EQ(Winding(path, 25, y + 9.5), -1) << m.d;
        EXPECT_EQ(Winding(path, 25, y + 10.5), 0) << m.d;
        EXPECT_EQ(Winding(path, 5, y), 0) << m.d;
    }
}

TEST(REND_PathBuilders, ArcsAndPolygons) {
    CPDF_Path path;
    path.AddOperator(GRPH_OpMoveTo, GRPH_Point(2, 0));
    REND_AppendArc(path, GRPH_Matrix(), GRPH_Point(0, 0), 2, 0, M_PI / 2, 1);
    ASSERT_EQ(path.GetOperatorCount(), 2);
    ASSERT_EQ(path.GetOperator(1), GRPH_OpCurveTo);
    // Handles at r * pi / 6 from the end points.
    EXPECT_NEAR(path.GetPoint(1).x, 2, 1e-12);
    EXPECT_NEAR(path.GetPoint(1).y, 2 * M_PI / 6, 1e-12);
    EXPECT_NEAR(path.GetPoint(2).x, 2 * M_PI / 6, 1e-12);
    EXPECT_NEAR(path.GetPoint(2).y, 2, 1e-12);
    EXPECT_NEAR(path.GetPoint(3).x, 0, 1e-12);
    // Between two points, falling or growing.
    CPDF_Path arc;
    arc.AddOperator(GRPH_OpMoveTo, GRPH_Point(1, 0));
    REND_AppendArcBetween(arc, GRPH_Matrix(), GRPH_Point(0, 0), 1, GRPH_Point(1, 0), GRPH_Point(0, 1), false, 3);
    EXPECT_NEAR(arc.GetPoint(arc.GetPointCount() - 1).y, 1, 1e-12);
    EXPECT_NEAR(arc.GetPoint(3).y, -1, 1e-9);  // through the bottom: falling angles
    // Polygons: direction 0 gives one winding whatever the input order.
    const GRPH_Point a[3] = {{0, 0}, {1, 0}, {0, 1}};
    const GRPH_Point b[3] = {{0, 1}, {1, 0}, {0, 0}};
    CPDF_Path pa, pb;
    REND_AppendPolygon(pa, a, 3, 0);
    REND_AppendPolygon(pb, b, 3, 0);
    EXPECT_EQ(SubPaths(pa)[0].Area(), SubPaths(pb)[0].Area());
    EXPECT_LT(SubPaths(pa)[0].Area(), 0);
    CPDF_Path none;
    REND_AppendPolygon(none, a, 0, 0);
    EXPECT_TRUE(none.IsEmpty());
}

}  // namespace REND_ClipPathGraphicsTest_cases
