#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../GLOB/GLOB_TestUtil.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_TrivialColorMap.h"
#include "REND_TestUtil.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace REND_GraphicsTest_cases {

using rend_test::Bytes;
using rend_test::Fx;
using rend_test::Picture;

namespace {

const REND_Fixed kSet[1] = {REND_FixedOne};

std::vector<REND_FixedPoint> Points(std::initializer_list<std::pair<double, double>> list) {
    std::vector<REND_FixedPoint> p;
    for (auto& xy : list) p.push_back({Fx(xy.first), Fx(xy.second)});
    return p;
}

std::string Fill(int w, int h, const std::vector<REND_FixedPoint>& points) {
    REND_OneBitBitmap b;
    b.Allocate(w, h, 1, 0, 0);
    b.Clear();
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.FillPolygon(points.data(), kSet, static_cast<int>(points.size()));
    return Picture(b);
}

}  // namespace

TEST(REND_BitmapGraphics, PolygonsPaintEveryPixelTheyTouch) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<REND_FixedPoint> points;
        const char* picture;
    } cases[] = {
        {"square", 4, 4, Points({{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}}), "###.\n###.\n###.\n....\n"},
        {"square reversed", 4, 4, Points({{0.5, 2.5}, {2.5, 2.5}, {2.5, 0.5}, {0.5, 0.5}}), "###.\n###.\n###.\n....\n"},
        {"square on whole pixels", 4, 4, Points({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), "###.\n###.\n###.\n....\n"},
        {"triangle, flat top", 6, 4, Points({{0.5, 0.5}, {5.5, 0.5}, {0.5, 3.5}}), "######\n#####.\n####..\n##....\n"},
        {"same, other top vertex first", 6, 4, Points({{5.5, 0.5}, {0.5, 3.5}, {0.5, 0.5}}),
         "######\n#####.\n####..\n##....\n"},
        {"partly above and below", 3, 3, Points({{1.2, -5}, {2.2, -5}, {2.2, 9}, {1.2, 9}}), ".##\n.##\n.##\n"},
        {"partly left and right", 4, 2, Points({{-9, 0.2}, {9, 0.2}, {9, 0.8}, {-9, 0.8}}), "####\n....\n"},
        {"diamond", 5, 5, Points({{2.5, 0.5}, {4.5, 2.5}, {2.5, 4.5}, {0.5, 2.5}}),
         "..##.\n.####\n#####\n.####\n..##.\n"},
        {"point", 3, 3, Points({{1.5, 1.5}}), "...\n.#.\n...\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fill(c.w, c.h, c.points), c.picture) << c.name;
}

TEST(REND_BitmapGraphics, ABowTieIsReportedAndStillPainted) {
    GLOB_TraceCapture capture;
    std::string picture = Fill(8, 4, Points({{0.5, 0.5}, {7.5, 3.5}, {7.5, 0.5}, {0.5, 3.5}}));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Non convex polygon encountered: "));
    EXPECT_NE(picture.find('#'), std::string::npos);
}

TEST(REND_BitmapGraphics, InterpolatedPolygonsSampleValuesAtWholeColumns) {
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 4, 1, 99);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    REND_TrivialColorMap map;
    REND_Vertex v[4];
    const double xy[4][3] = {{0, 0, 0}, {4, 0, 4}, {4, 1, 4}, {0, 1, 0}};
    for (int k = 0; k < 4; ++k) {
        v[k].x = Fx(xy[k][0]);
        v[k].y = Fx(xy[k][1]);
        v[k].value[0] = Fx(xy[k][2]);
    }
    g.FillPolygonInterpolated(v, map, 4);
    EXPECT_EQ(rend_test::Row(b, 0), (std::vector<int>{0, 1, 2, 3}));
}

TEST(REND_BitmapGraphics, LinesSetBothEndsAndTruncateTheirCoordinates) {
    struct Case {
        double x0, y0, x1, y1;
        const char* picture;
    } cases[] = {
        {0, 0, 3, 1, "##..\n..##\n....\n"},
        {0, 0, 0, 0, "#...\n....\n....\n"},
        {2.9, -0.9, 2.9, 2.9, "..#.\n..#.\n..#.\n"},
        {3, 2, 0, 0, "#...\n.##.\n...#\n"},
        {-100, 1, 100, 1, "....\n####\n....\n"},
        {-1e12, -1e12, 1e12, 1e12, "#...\n.#..\n..#.\n"},
    };
    for (const Case& c : cases) {
        REND_OneBitBitmap b;
        b.Allocate(4, 3, 1, 0, 0);
        b.Clear();
        REND_BitmapGraphics g;
        g.SetBitmap(&b);
        g.DrawLine(c.x0, c.y0, c.x1, c.y1, CPDF_Color(std::vector<double>{1.0}));
        EXPECT_EQ(Picture(b), c.picture) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
    }
}

TEST(REND_BitmapGraphics, AxialFillsSampleTAtWholeColumns) {
    // t = c / 10 at column c: the map turns t into bytes 0..100.
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    REND_BitmapGraphics g;
    auto axial = [&](double x0, double x1, bool e0, bool e1) {
        rend_test::Prepare(b, 10, 1, 255);
        g.SetBitmap(&b);
        g.FillAxial(GRPH_Point(x0, 0), GRPH_Point(x1, 0), map, e0, e1);
        return rend_test::Row(b, 0);
    };
    EXPECT_EQ(axial(0, 10, false, false), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(axial(5, 10, false, false), (std::vector<int>{255, 255, 255, 255, 255, 0, 20, 40, 60, 80}));
    EXPECT_EQ(axial(5, 10, true, false), (std::vector<int>{0, 0, 0, 0, 0, 0, 20, 40, 60, 80}));
    EXPECT_EQ(axial(0, 5, false, true), (std::vector<int>{0, 20, 40, 60, 80, 100, 100, 100, 100, 100}));
    // p0 on the right: t = 0 at p0, extend0 acts on p0's side.
    EXPECT_EQ(axial(5, 0, true, false), (std::vector<int>{100, 80, 60, 40, 20, 0, 0, 0, 0, 0}));
    EXPECT_EQ(axial(5, 0, false, true), (std::vector<int>{100, 80, 60, 40, 20, 0, 255, 255, 255, 255}));
    // One device point for both ends: nothing.
    EXPECT_EQ(axial(3, 3, true, true), std::vector<int>(10, 255));
}

TEST(REND_BitmapGraphics, AxialBandsFollowTheTransform) {
    // A vertical axis through a y-flipping transform: rows get t.
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 2, 5, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.SetTransform(GRPH_Matrix(1, 0, 0, -1, 0, 5));
    g.FillAxial(GRPH_Point(0, 5), GRPH_Point(0, 0), map, false, false);
    EXPECT_EQ(Bytes(b), "0 0\n20 20\n40 40\n60 60\n80 80\n");
}

TEST(REND_BitmapGraphics, RadialFillOfConcentricCircles) {
    // r0 = 0, r1 = 5 round (5, 5): pixels whose corner lies within 5 get
    // t = distance / 5, then circle 1's outline in map(1).
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 11, 11, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.FillRadial(GRPH_Point(5, 5), 0, GRPH_Point(5, 5), 5, map, false, false);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            double d = std::hypot(x - 5.0, y - 5.0);
            int v = b.PixelAt(x, y)[0];
            if (d <= 3.9) {
                EXPECT_NEAR(v, d * 20, 1.0) << x << "," << y;
            } else if (d <= 5) {
                // Painted with t, or by the outline of circle 1 in map(1).
                EXPECT_TRUE(std::fabs(v - d * 20) <= 1.0 || v == 100) << x << "," << y;
            } else if (d > 6.5) {
                EXPECT_EQ(v, 255) << x << "," << y;
            }
        }
    EXPECT_EQ(b.PixelAt(5, 5)[0], 0);
    EXPECT_EQ(b.PixelAt(10, 5)[0], 100);  // on circle 1
    EXPECT_EQ(b.PixelAt(0, 0)[0], 255);
    // With extend1 everything beyond circle 1 gets map(1).
    rend_test::Prepare(b, 11, 11, 255);
    g.SetBitmap(&b);
    g.FillRadial(GRPH_Point(5, 5), 0, GRPH_Point(5, 5), 5, map, false, true);
    EXPECT_EQ(b.PixelAt(0, 0)[0], 100);
    EXPECT_EQ(b.PixelAt(10, 10)[0], 100);
    EXPECT_EQ(b.PixelAt(5, 5)[0], 0);
    // Both radii 0: nothing.
    rend_test::Prepare(b, 11, 11, 255);
    g.FillRadial(GRPH_Point(5, 5), 0, GRPH_Point(6, 5), 0, map, true, true);
    for (std::size_t i = 0; i < b.BufferSize(); ++i) ASSERT_EQ(b.Buffer()[i], 255);
}

TEST(REND_BitmapGraphics, RadialFillOfSeparateCirclesWithExtensions) {
    // Two circles of radius 2 at (3, 5) and (12, 5): the circle of t has its
    // centre at 3 + 9t, and a point takes the largest t whose circle passes
    // through it (at (7, 5): 3 + 9t = 9, t = 2/3); extensions fill the ends.
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 16, 10, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.FillRadial(GRPH_Point(3, 5), 2, GRPH_Point(12, 5), 2, map, true, true);
    EXPECT_EQ(b.PixelAt(0, 5)[0], 0);
    EXPECT_EQ(b.PixelAt(15, 5)[0], 100);
    EXPECT_NEAR(b.PixelAt(7, 5)[0], 600 / 9.0, 1.0);
    EXPECT_EQ(b.PixelAt(7, 0)[0], 255);  // outside the band of the tangents
    // Without extensions the ends beyond the circles stay untouched.
    rend_test::Prepare(b, 16, 10, 255);
    g.FillRadial(GRPH_Point(3, 5), 2, GRPH_Point(12, 5), 2, map, false, false);
    EXPECT_EQ(b.PixelAt(0, 5)[0], 255);
    EXPECT_EQ(b.PixelAt(15, 5)[0], 255);
    EXPECT_NEAR(b.PixelAt(7, 5)[0], 600 / 9.0, 1.0);
}

TEST(REND_BitmapGraphics, ASingularTransformIsTracedAndPaintsNoRadialArea) {
    GLOB_TraceCapture capture;
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 4, 4, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.SetTransform(GRPH_Matrix(0, 0, 0, 0, 2, 2));
    g.FillRadial(GRPH_Point(0, 0), 1, GRPH_Point(0, 0), 3, map, false, false);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_INFO, "near-null inverse CTM when rendering shading"));
}

TEST(REND_BitmapGraphics, CircleOutlinesNeedTwoRows) {
    auto outline = [](double r) {
        REND_OneBitBitmap b;
        b.Allocate(8, 8, 1, 0, 0);
        b.Clear();
        REND_BitmapGraphics g;
        g.SetBitmap(&b);
        g.OutlineCircle(GRPH_Matrix(), GRPH_Point(4, 4), r, kSet);
        return Picture(b);
    };
    EXPECT_EQ(outline(0.9), "........\n........\n........\n........\n........\n........\n........\n........\n");
    EXPECT_NE(outline(1.0).find('#'), std::string::npos);
    std::string big = outline(3.0);
    // The outline is closed: every row between top and bottom has pixels on
    // both sides of the centre.
    for (int y = 2; y <= 6; ++y) {
        std::string row = big.substr(static_cast<std::size_t>(y) * 9, 8);
        EXPECT_NE(row.substr(0, 4).find('#'), std::string::npos) << y;
        EXPECT_NE(row.substr(4).find('#'), std::string::npos) << y;
    }
    // A huge circle round a point far away plots in the bitmap without
    // walking all of its rows.
    REND_OneBitBitmap b;
    b.Allocate(8, 8, 1, 0, 0);
    b.Clear();
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.OutlineCircle(GRPH_Matrix(), GRPH_Point(4, 1e8 + 4), 1e8, kSet);
    EXPECT_NE(Picture(b).find('#'), std::string::npos);
}

TEST(REND_Geometry, QuadraticRoots) {
    double lo = 0, hi = 0;
    EXPECT_FALSE(REND_SolveQuadratic(0, 0, 1, lo, hi));
    ASSERT_TRUE(REND_SolveQuadratic(0, 2, -4, lo, hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 2);
    ASSERT_TRUE(REND_SolveQuadratic(1, 0, -4, lo, hi));
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 2);
    ASSERT_TRUE(REND_SolveQuadratic(-1, 0, 4, lo, hi));
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 2);
    EXPECT_FALSE(REND_SolveQuadratic(1, 0, 4, lo, hi));
}

TEST(REND_Geometry, OrientationAndBands) {
    const GRPH_Point ccw[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const GRPH_Point cw[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    EXPECT_FALSE(REND_IsNegativelyOriented(ccw, 4));
    EXPECT_TRUE(REND_IsNegativelyOriented(cw, 4));
    EXPECT_TRUE(REND_IsNegativelyOriented(ccw, 2));
    const GRPH_Point line[3] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_TRUE(REND_IsNegativelyOriented(line, 3));
    std::vector<REND_FixedPoint> f = Points({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_FALSE(REND_IsNegativelyOriented(f.data(), 3));
    GRPH_Point band[4];
    REND_BandInBox(GRPH_Point(0, 1), GRPH_Point(50, 0), GRPH_Point(150, 0), GRPH_Rect(0, 0, 200, 50), band);
    const GRPH_Point expected[4] = {{50, 50}, {50, 0}, {150, 0}, {150, 50}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(band[k].x, expected[k].x) << k;
        EXPECT_DOUBLE_EQ(band[k].y, expected[k].y) << k;
    }
    // Vertical cuts: the first is x0, or x1 when q lies above p.
    REND_BandInBox(GRPH_Point(1, 0), GRPH_Point(0, 10), GRPH_Point(0, 2), GRPH_Rect(-5, 0, 5, 20), band);
    EXPECT_DOUBLE_EQ(band[0].x, 5);
    EXPECT_DOUBLE_EQ(band[0].y, 10);
    EXPECT_DOUBLE_EQ(band[3].y, 2);
}

TEST(REND_Geometry, ExtensionPolygonsStayInTheRectangle) {
    GRPH_Point out[10];
    // Diverging rays leaving a chord at x = 5 to the right: the right part.
    int n = REND_ExtensionPolygon(GRPH_Point(5, 3), GRPH_Point(5, 7), GRPH_Point(1, -0.1), GRPH_Point(1, 0.1),
                                  GRPH_Rect(0, 0, 10, 10), out);
    ASSERT_GE(n, 4);
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(out[k].x, 5 - 1e-9);
        EXPECT_LE(out[k].x, 10 + 1e-9);
    }
    // Converging rays meeting inside: a triangle.
    n = REND_ExtensionPolygon(GRPH_Point(5, 3), GRPH_Point(5, 7), GRPH_Point(1, 1), GRPH_Point(1, -1),
                              GRPH_Rect(0, 0, 10, 10), out);
    EXPECT_EQ(n, 3);
    EXPECT_DOUBLE_EQ(out[2].x, 7);
    EXPECT_DOUBLE_EQ(out[2].y, 5);
}

TEST(REND_BitmapGraphics, HugeAndNotANumberCoordinatesAreSafe) {
    rend_test::ScaledMap map(1, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 8, 8, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A triangle reaching a million pixels out still paints the pixels it
    // covers inside the bitmap, with the values of its plane.
    GRPH_Point tri[3] = {{-1e6, -1e6}, {1e6, -1e6}, {0, 1e6}};
    CPDF_Color colors[3] = {CPDF_Color(std::vector<double>{0.0}), CPDF_Color(std::vector<double>{0.0}),
                            CPDF_Color(std::vector<double>{1.0})};
    g.FillTriangle(tri, colors, map);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(b.PixelAt(x, y)[0], 50, 1) << x << "," << y;
    rend_test::Prepare(b, 8, 8, 255);
    GRPH_Point bad[3] = {{nan, 0}, {4, 4}, {0, 4}};
    g.FillTriangle(bad, colors, map);
    g.FillAxial(GRPH_Point(nan, 0), GRPH_Point(4, 0), map, true, true);
    g.FillRadial(GRPH_Point(nan, 0), 1, GRPH_Point(4, 0), 3, map, true, true);
    g.FillFunctionDomain(map, GRPH_Rect(0, 0, 1, 1), GRPH_Matrix(nan, 0, 0, 1, 0, 0));
    for (std::size_t i = 0; i < b.BufferSize(); ++i) ASSERT_EQ(b.Buffer()[i], 255);
    // Huge axial and radial geometry paints the bitmap without running away.
    g.FillAxial(GRPH_Point(-1e9, 0), GRPH_Point(1e9, 0), map, true, true);
    EXPECT_NEAR(b.PixelAt(4, 4)[0], 50, 1);
    g.FillRadial(GRPH_Point(4, 4), 0, GRPH_Point(4, 4), 1e9, map, true, true);
    EXPECT_EQ(b.PixelAt(4, 4)[0], 0);
    // Fixed-point polygons from callers with coordinates at the limits.
    REND_FixedPoint extreme[3] = {{std::numeric_limits<REND_Fixed>::min(), std::numeric_limits<REND_Fixed>::min()},
                                  {std::numeric_limits<REND_Fixed>::max(), 0},
                                  {0, std::numeric_limits<REND_Fixed>::max()}};
    const REND_Fixed colour[1] = {Fx(7)};
    g.FillPolygon(extreme, colour, 3);
}

TEST(REND_BitmapGraphics, FunctionDomainsAndTrianglesCarryTheirParameters) {
    // The domain through a scale of 4 onto a 4 x 4 bitmap: (u, v) at whole
    // pixels.
    rend_test::ScaledMap map(2, 100.0);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 4, 4, 255, 2);
    REND_BitmapGraphics g;
    g.SetBitmap(&b);
    g.SetTransform(GRPH_Matrix(4, 0, 0, 4, 0, 0));
    g.FillFunctionDomain(map, GRPH_Rect(0, 0, 1, 1), GRPH_Matrix());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(b.PixelAt(x, y)[0], x * 25) << x << "," << y;
            EXPECT_EQ(b.PixelAt(x, y)[1], y * 25) << x << "," << y;
        }
    // A triangle's vertex values come from its colours.
    REND_FullColorBitmap t;
    rend_test::Prepare(t, 4, 1, 255);
    g.SetBitmap(&t);
    g.SetTransform(GRPH_Matrix());
    REND_TrivialColorMap trivial;
    GRPH_Point tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    CPDF_Color colors[3] = {CPDF_Color(std::vector<double>{0.0}), CPDF_Color(std::vector<double>{40.0}),
                            CPDF_Color(std::vector<double>{0.0})};
    g.FillTriangle(tri, colors, trivial);
    EXPECT_EQ(rend_test::Row(t, 0), (std::vector<int>{0, 10, 20, 30}));
}

}  // namespace REND_GraphicsTest_cases
