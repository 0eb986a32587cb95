/*
 * Checks cubic patches with 4 x 4 control points from construction through subdivision and
 * colouring to painted pixels. Most cases start from StraightBoundary, whose straight edges make
 * the surface bilinear, so the expected points can be worked out by hand. FromCoons or FromTensor
 * fills a patch, Split and the REND_Subdivide functions cut it into pieces that carry their own u
 * and v range, and REND_PatchToQuad turns such a piece into four coloured vertices. The last case
 * goes through REND_BitmapGraphics and reads the bytes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "REND/REND_BilinearColorMap.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_Patch.h"
#include "REND/REND_PatchSubdivision.h"
#include "REND/REND_TrivialColorMap.h"
#include "REND_TestUtil.h"

using rend_test::Fx;

namespace {

// The 12 boundary points, in stream order, of the bilinear patch with the
// corners p00, p03, p33, p30 and straight edges.
std::vector<GRPH_Point> StraightBoundary(GRPH_Point p00, GRPH_Point p03, GRPH_Point p33, GRPH_Point p30) {
    auto lerp = [](GRPH_Point a, GRPH_Point b, double t) { return a + (b - a) * t; };
    // The stream walks once round the edge, so the p30-p33 side is met from p33 and its thirds are
    // listed as 2/3 before 1/3; the closing side back to p00 is reversed the same way. u runs from
    // p00 to p30 and v from p00 to p03.
    return {p00,
            lerp(p00, p03, 1 / 3.0),
            lerp(p00, p03, 2 / 3.0),
            p03,
            lerp(p03, p33, 1 / 3.0),
            lerp(p03, p33, 2 / 3.0),
            p33,
            lerp(p30, p33, 2 / 3.0),
            lerp(p30, p33, 1 / 3.0),
            p30,
            lerp(p00, p30, 2 / 3.0),
            lerp(p00, p30, 1 / 3.0)};
}

// The tolerance is needed because thirds have no exact binary form, so computed control points may
// differ in the last bits.
void ExpectPoint(const GRPH_Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}

}  // namespace

TEST(REND_Patch, CoonsInteriorOfAStraightPatchLiesOnTheBilinearSurface) {
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, 1}, {2, 2}, {1, 0});
    REND_Patch p;
    p.FromCoons(b.data());
    // At u = v = 1/3 the corners (0,1), (2,2) and (1,0) weigh 2/9, 1/9 and 2/9, which gives x =
    // 2/9 + 2/9 = 4/9 and the same for y.
    ExpectPoint(p.ControlPoint(1, 1), 4 / 9.0, 4 / 9.0);
    // Every interior point is the bilinear surface at (i/3, j/3).
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            double u = i / 3.0, v = j / 3.0;
            GRPH_Point s = GRPH_Point(0, 0) * ((1 - u) * (1 - v)) + GRPH_Point(0, 1) * ((1 - u) * v) +
                           GRPH_Point(2, 2) * (u * v) + GRPH_Point(1, 0) * (u * (1 - v));
            ExpectPoint(p.ControlPoint(i, j), s.x, s.y);
        }
    EXPECT_EQ(p.umin, 0);
    EXPECT_EQ(p.vmax, 1);
    ExpectPoint(p.PointAt(0.5, 0.5), 0.75, 0.75);
    ExpectPoint(p.PointAt(1, 1), 2, 2);
}

TEST(REND_Patch, TensorPointsGoWhereTheStreamOrderSays) {
    GRPH_Point pts[16];
    // Each point's x is its stream index, so reading x back from a control point tells which input
    // landed there.
    for (int k = 0; k < 16; ++k) pts[k] = GRPH_Point(k, 0);
    REND_Patch p;
    p.FromTensor(pts);
    const int boundary[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(p.ControlPoint(boundary[k][0], boundary[k][1]).x, k) << k;
    // The four interior points follow the boundary and turn the same way round: (1,1), (1,2),
    // (2,2), (2,1).
    EXPECT_EQ(p.ControlPoint(1, 1).x, 12);
    EXPECT_EQ(p.ControlPoint(1, 2).x, 13);
    EXPECT_EQ(p.ControlPoint(2, 2).x, 14);
    EXPECT_EQ(p.ControlPoint(2, 1).x, 15);
    std::ostringstream os;
    p.Dump(os);
    // Only the first nine characters are compared, which leaves the format of the numbers open.
    EXPECT_EQ(os.str().substr(0, 9), "Patch: \n[");
}

TEST(REND_Patch, FlatnessSplitsAndOrder) {
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, 10}, {10, 10}, {10, 0});
    REND_Patch flat;
    flat.FromCoons(b.data());
    EXPECT_TRUE(flat.IsFlat(0.5));
    REND_PatchList leaves;
    REND_SubdivideForFill(flat, leaves, 0.5);
    EXPECT_EQ(leaves.size(), 1u);

    // All points equal: every edge is shorter than 10 x tolerance.
    std::vector<GRPH_Point> same(16, GRPH_Point(3, 3));
    REND_Patch dot;
    dot.FromTensor(same.data());
    EXPECT_TRUE(dot.IsFlat(0.5));

    // One split in u of a whole patch.
    REND_Patch first = flat, second;
    // Split changes its own patch to the lower half and writes the upper half to its argument,
    // hence the copy of flat. With x = 10u here, the upper half starts at x = 5.
    EXPECT_EQ(first.Split(second, 1), 1);
    EXPECT_EQ(first.umin, 0);
    EXPECT_EQ(first.umax, 0.5);
    EXPECT_EQ(second.umin, 0.5);
    EXPECT_EQ(second.umax, 1);
    EXPECT_EQ(second.vmin, 0);
    EXPECT_EQ(second.vmax, 1);
    ExpectPoint(second.ControlPoint(0, 0), 5, 0);

    // Sorting: vmin first, then umin; the sort keeps equal pieces in order.
    REND_Patch a, c, d;
    // The three umin values differ, so they identify the pieces after sorting: d leads through its
    // smaller vmin although its umin is the largest, then c and a follow by umin.
    a.vmin = 0.5, a.umin = 0.25;
    c.vmin = 0.5, c.umin = 0;
    d.vmin = 0, d.umin = 0.75;
    REND_PatchList list{a, c, d};
    list.sort(REND_PatchLess);
    std::vector<double> order;
    for (const REND_Patch& p : list) order.push_back(p.umin);
    EXPECT_EQ(order, (std::vector<double>{0.75, 0, 0.25}));
}

TEST(REND_Patch, ABowTieSplitsUntilItsPiecesAreSmall) {
    // Corners crossing over: p03 and p33 exchanged.
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {40, 40}, {0, 40}, {40, 0});
    REND_Patch p;
    p.FromCoons(b.data());
    // The surface is x = 40(u + v - 2uv), y = 40v, so at v = 0.5 every u lands on (20, 20) and the
    // two sides cross there.
    EXPECT_FALSE(REND_QuadIsConvex(p.ControlPoint(0, 0), p.ControlPoint(0, 3), p.ControlPoint(3, 3),
                                   p.ControlPoint(3, 0), 0.5));
    REND_PatchList leaves;
    REND_SubdivideForFill(p, leaves, 0.5);
    EXPECT_GT(leaves.size(), 1u);
    // Each split turns one piece into two, so the depth limit caps the leaves at 2 to that power.
    EXPECT_LE(leaves.size(), 1u << REND_kMaxPatchDepth);
    for (const REND_Patch& l : leaves)
        EXPECT_TRUE(REND_QuadIsConvex(l.ControlPoint(0, 0), l.ControlPoint(0, 3), l.ControlPoint(3, 3),
                                      l.ControlPoint(3, 0), 0.5) ||
                    l.vmax - l.vmin < 1.0 / 64);
}

TEST(REND_Patch, FoldTest) {
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, 3}, {3, 3}, {3, 0});
    REND_Patch p;
    p.FromCoons(b.data());
    EXPECT_TRUE(p.IsFoldFree());  // u along +x, v along +y
    double lo = 0, hi = 0;
    const GRPH_Point right[2] = {{1, 0}, {2, 0}};
    EXPECT_EQ(REND_DirectionRange(right, 2, lo, hi), REND_DirRange);
    // A vector exactly along +x is expected to give about 1e-30, not 0; EXPECT_DOUBLE_EQ allows
    // only 4 units in the last place, so a plain 0 would fail.
    EXPECT_DOUBLE_EQ(lo, std::atan2(1.0, 1e30));
    const GRPH_Point none[1] = {{0, 0}};
    EXPECT_EQ(REND_DirectionRange(none, 1, lo, hi), REND_DirDegenerate);
    // One vector per quadrant: no gap between neighbouring directions reaches 180 degrees, so no
    // half-plane holds them all.
    const GRPH_Point round[4] = {{1, 0.5}, {-1, 0.5}, {1, -0.5}, {-1, -0.5}};
    EXPECT_EQ(REND_DirectionRange(round, 4, lo, hi), REND_DirNoRange);
    // A patch folded over: v vectors along +x too.
    std::vector<GRPH_Point> folded = StraightBoundary({0, 0}, {3, 0.1}, {6, 0.2}, {3, 0});
    // The u edges point at 0 to about 1.9 degrees and the v edges at about 1.9 to 3.8, so the two
    // ranges meet.
    REND_Patch f;
    f.FromCoons(folded.data());
    EXPECT_FALSE(f.IsFoldFree());
}

TEST(REND_Patch, RunawayPatchesStopAtTheDepthLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a size or flatness test cannot be relied on to end the
    // recursion; the leaf count must stay bounded anyway.
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, nan}, {1e300, 1e300}, {1, 0});
    REND_Patch p;
    p.FromCoons(b.data());
    EXPECT_FALSE(p.IsFinite());
    REND_PatchList outline;
    REND_SubdivideForOutline(p, outline, 0.5);
    EXPECT_LE(outline.size(), 1u << REND_kMaxPatchDepth);
    // A huge real patch far beyond a bitmap is culled at once.
    std::vector<GRPH_Point> far = StraightBoundary({1e7, 1e7}, {1e7, 3e7}, {3e7, 3e7}, {3e7, 1e7});
    REND_Patch q;
    q.FromCoons(far.data());
    REND_PatchList leaves;
    GRPH_Rect cull(0, 0, 100, 100);
    REND_SubdivideForFill(q, leaves, 0.5, &cull);
    EXPECT_TRUE(leaves.empty());
}

TEST(REND_Patch, QuadsTakeTheBilinearColoursOfTheirCorners) {
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, 4}, {4, 4}, {4, 0});
    REND_Patch p;
    p.FromCoons(b.data());
    REND_Patch second;
    p.Split(second, 1);
    REND_BilinearColorMap map;
    // Corner colours go in boundary order: (0,0), (0,1), (1,1), (1,0).
    map.SetCorners(CPDF_Color(std::vector<double>{0}), CPDF_Color(std::vector<double>{40}),
                   CPDF_Color(std::vector<double>{80}), CPDF_Color(std::vector<double>{120}));
    REND_Vertex quad[4];
    REND_PatchToQuad(second, quad, map);
    EXPECT_EQ(quad[0].x, Fx(2));
    // The piece covers u from 0.5 to 1, so its first corner lies midway between 0 and 120, and the
    // next one midway between 40 and 80.
    EXPECT_EQ(quad[0].value[0], Fx(60));   // (0.5, 0)
    EXPECT_EQ(quad[1].value[0], Fx(60));   // (0.5, 1)
    EXPECT_EQ(quad[2].value[0], Fx(80));   // (1, 1)
    EXPECT_EQ(quad[3].value[0], Fx(120));  // (1, 0)
    // The bilinear map: corners exactly, the mean in the middle, and
    // extrapolation outside the square.
    const REND_Fixed at01[2] = {0, REND_FixedOne}, at10[2] = {REND_FixedOne, 0}, mid[2] = {Fx(0.5), Fx(0.5)},
                     out[2] = {Fx(2), 0};
    REND_Fixed c[1];
    map.Map(at01, c);
    EXPECT_EQ(c[0], Fx(40));
    map.Map(at10, c);
    EXPECT_EQ(c[0], Fx(120));
    map.Map(mid, c);
    EXPECT_EQ(c[0], Fx(60));
    map.Map(out, c);
    // At u = 2, v = 0 the line from 0 to 120 runs on to 0 + 2 * 120 = 240, without clamping.
    EXPECT_EQ(c[0], Fx(240));
}

TEST(REND_BitmapGraphics, AFlatPatchPaintsOneInterpolatedQuadrilateral) {
    std::vector<GRPH_Point> b = StraightBoundary({0, 0}, {0, 1}, {4, 1}, {4, 0});
    REND_PatchList patches(1);
    patches.front().FromCoons(b.data());
    std::vector<CPDF_Color> corners = {CPDF_Color(std::vector<double>{0}), CPDF_Color(std::vector<double>{0}),
                                       CPDF_Color(std::vector<double>{40}), CPDF_Color(std::vector<double>{40})};
    REND_FullColorBitmap bm;
    // The 255 background would show up in the row if a pixel were left unpainted.
    rend_test::Prepare(bm, 4, 1, 255);
    REND_BitmapGraphics g;
    g.SetBitmap(&bm);
    REND_TrivialColorMap map;
    g.FillPatches(patches, corners, map);
    // The colour is 10x across the patch, and the expected values are those at the left pixel
    // edges x = 0 to 3; sampling at centres would give 5, 15, 25, 35.
    EXPECT_EQ(rend_test::Row(bm, 0), (std::vector<int>{0, 10, 20, 30}));
}
