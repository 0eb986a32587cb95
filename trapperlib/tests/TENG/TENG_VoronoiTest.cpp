// The Voronoi builder: bisectors, contour input (merging, chamfers, closing,
// untangling, cutting) and whole diagrams checked point by point against a
// brute-force nearest-site search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Voronoi.h"
#include "TENG_TestShapes.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace {

double VtSiteDistance(const TENG_VorSite& s, TENG_Point p) {
    if (!(s.flags & TENG_VorSegment)) return std::hypot(p.x - s.sx, p.y - s.sy);
    const double dx = s.ex - s.sx, dy = s.ey - s.sy, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - s.sx) * dx + (p.y - s.sy) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - s.sx - t * dx, p.y - s.sy - t * dy);
}

// Every finite end of every boundary piece: equidistant from the piece's two
// sites, and no input site nearer. Returns the number of points checked.
int VtCheckDiagram(const TENG_Voronoi& v, double eps) {
    int checked = 0;
    for (int s = 0; s < v.siteCount; ++s) {
        int p = v.Site(s).head;
        int guard = v.pieces.count + 1;
        while (p >= 0 && guard-- > 0) {
            const TENG_VorPiece& pc = v.Piece(p);
            const TENG_VorBisector& b = v.Bis(pc.bis);
            for (double t : {pc.t0, pc.t1}) {
                if (std::fabs(t) >= 1e49) continue;
                const TENG_Point X = TENG_Voronoi::vor_bisector_point(b, t);
                const double da = VtSiteDistance(v.Site(b.a), X), db = VtSiteDistance(v.Site(b.b), X);
                EXPECT_NEAR(da, db, eps) << "site " << s << " piece " << p << " kind " << b.kind;
                double best = 1e300;
                for (int k = 0; k < v.inputSites; ++k) best = std::min(best, VtSiteDistance(v.Site(k), X));
                EXPECT_GE(best, std::min(da, db) - eps) << "a nearer site at (" << X.x << ", " << X.y << ")";
                ++checked;
            }
            p = pc.next;
        }
    }
    return checked;
}

TENG_VorSite VtSeg(double ax, double ay, double bx, double by) {
    TENG_VorSite s{};
    s.sx = ax;
    s.sy = ay;
    s.ex = bx;
    s.ey = by;
    const double l = std::hypot(bx - ax, by - ay);
    s.ux = (bx - ax) / l;
    s.uy = (by - ay) / l;
    s.flags = TENG_VorSegment;
    s.head = s.tail = -1;
    s.open = -2;
    return s;
}

TENG_VorSite VtPt(double x, double y) {
    TENG_VorSite s{};
    s.sx = s.ex = x;
    s.sy = s.ey = y;
    s.ux = 1;
    s.head = s.tail = -1;
    s.open = -2;
    return s;
}

void VtSetSites(TENG_Voronoi& v, const std::vector<TENG_VorSite>& sites, int closed = 0) {
    v.vor_reset();
    for (const TENG_VorSite& s : sites) v.sites.Append(s);
    v.contours.Append(TENG_VorContour{0, closed});
    v.inputSites = v.siteCount = v.sites.count;
    v.contourCount = 1;
}

void VtAddPolygon(TENG_SpathSet& set, const TENG_Polygon& p) {
    TENG_AddPolygon(set, p);
    set.Spath(set.nspaths - 1).open = 0;
}

// Reverses spath k of a set in place (order and direction of its parts).
void VtReverseSpath(TENG_SpathSet& set, int k) {
    const TENG_SpathHead h = set.Head(k);
    std::vector<TENG_Segment> segs;
    for (int i = 0; i < h.nsegs; ++i) segs.push_back(set.Seg(h.first_seg + i));
    for (int i = 0; i < h.nsegs; ++i) {
        TENG_Segment sg = segs[static_cast<std::size_t>(h.nsegs - 1 - i)];
        if (sg.part > 0) {
            const TENG_LinePart l = set.Line(sg.part);
            copy_line_part(set.Line(sg.part), l, 1);
        } else {
            const TENG_CubicPart cp = set.Cubic(-sg.part);
            copy_cubic_part(set.Cubic(-sg.part), cp, 1);
        }
        sg.index = i;
        set.Seg(h.first_seg + i) = sg;
    }
}

// A star-shaped polygon with n vertices at random radii: reflex and convex corners.
TENG_Polygon VtStar(int n, unsigned seed, double r0 = 40, double r1 = 100) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(r0, r1);
    TENG_Polygon p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rad = r(rng);
        p.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    return p;
}

}  // namespace

// ------------------------------------------------------------------ bisectors

TEST(TENG_VoronoiBisector, SegmentAndPointParabola) {
    TENG_Voronoi v;
    VtSetSites(v, {VtSeg(0, 0, 4, 0), VtPt(2, 1)});
    v.tol = 1e-12;
    TENG_VorBisector b{};
    ASSERT_EQ(v.vor_bisector_of_sites(b, 0, 1, v.tol), 1);
    EXPECT_EQ(b.kind, 1);
    EXPECT_DOUBLE_EQ(b.ox, 2);
    EXPECT_DOUBLE_EQ(b.oy, 0);
    EXPECT_DOUBLE_EQ(b.p, 1);
    EXPECT_DOUBLE_EQ(b.tmin, -2);
    EXPECT_DOUBLE_EQ(b.tmax, 2);
    TENG_Point p0 = TENG_Voronoi::vor_bisector_point(b, 0), p2 = TENG_Voronoi::vor_bisector_point(b, 2);
    EXPECT_DOUBLE_EQ(p0.x, 2);
    EXPECT_DOUBLE_EQ(p0.y, 0.5);
    EXPECT_DOUBLE_EQ(p2.x, 4);
    EXPECT_DOUBLE_EQ(p2.y, 2.5);
    // Swapped: a kind-2 parabola over the same points.
    ASSERT_EQ(v.vor_bisector_of_sites(b, 1, 0, v.tol), 1);
    EXPECT_EQ(b.kind, 2);
    for (double t : {b.tmin, 0.3, b.tmax}) {
        const TENG_Point X = TENG_Voronoi::vor_bisector_point(b, t);
        EXPECT_NEAR(X.y, std::hypot(X.x - 2, X.y - 1), 1e-12);
    }
}

TEST(TENG_VoronoiBisector, RefusedPairs) {
    TENG_Voronoi v;
    VtSetSites(v, {VtSeg(0, 0, 4, 0), VtPt(2, -1), VtPt(2, 0), VtPt(2, 1e-14)});
    v.tol = 1e-12;
    TENG_VorBisector b{};
    EXPECT_EQ(v.vor_bisector_of_sites(b, 0, 1, v.tol), 0) << "point right of the segment";
    EXPECT_EQ(v.vor_bisector_of_sites(b, 0, 2, v.tol), 0) << "point on the segment's line";
    EXPECT_EQ(v.vor_bisector_of_sites(b, 2, 3, v.tol), 0) << "points closer than the tolerance";
}

TEST(TENG_VoronoiBisector, SegmentPairs) {
    TENG_Voronoi v;
    // Right-angle corner: B = (0,0)->(2,0) then A = (2,0)->(2,2).
    VtSetSites(v, {VtSeg(0, 0, 2, 0), VtSeg(2, 0, 2, 2)});
    v.tol = 1e-12;
    TENG_VorBisector b{};
    ASSERT_EQ(v.vor_bisector_of_sites(b, 1, 0, v.tol), 1);
    EXPECT_EQ(b.kind, 3);
    EXPECT_NEAR(b.ox, 2, 1e-15);
    EXPECT_NEAR(b.oy, 0, 1e-15);
    EXPECT_NEAR(b.dx, -M_SQRT1_2, 1e-15);
    EXPECT_NEAR(b.dy, M_SQRT1_2, 1e-15);
    EXPECT_NEAR(b.tmin, 0, 1e-15);
    EXPECT_NEAR(b.tmax, 2 * std::sqrt(2.0), 1e-12);
    // Opposite parallel segments 2 apart overlapping on [1, 3].
    VtSetSites(v, {VtSeg(0, 0, 3, 0), VtSeg(4, 2, 1, 2)});
    v.tol = 1e-12;
    ASSERT_EQ(v.vor_bisector_of_sites(b, 0, 1, v.tol), 1);
    EXPECT_EQ(b.kind, 3);
    EXPECT_NEAR(b.tmin, -1, 1e-12);
    EXPECT_NEAR(b.tmax, 1, 1e-12);
    for (double t : {-1.0, 0.0, 1.0}) EXPECT_NEAR(TENG_Voronoi::vor_bisector_point(b, t).y, 1, 1e-12);
    // Parallel segments facing away from each other have no bisector.
    VtSetSites(v, {VtSeg(0, 0, 3, 0), VtSeg(1, -2, 4, -2)});
    EXPECT_EQ(v.vor_bisector_of_sites(b, 0, 1, 1e-12), 0);
    // Two crossing-line segments apart: every point of the interval is equidistant.
    VtSetSites(v, {VtSeg(0, 0, 10, 0), VtSeg(10, 5, 2, 12)});
    ASSERT_EQ(v.vor_bisector_of_sites(b, 0, 1, 1e-12), 1);
    ASSERT_LE(b.tmin, b.tmax);
    for (double f : {0.0, 0.5, 1.0}) {
        const TENG_Point X = TENG_Voronoi::vor_bisector_point(b, b.tmin + f * (b.tmax - b.tmin));
        EXPECT_NEAR(VtSiteDistance(v.Site(0), X), VtSiteDistance(v.Site(1), X), 1e-9);
    }
}

TEST(TENG_VoronoiBisector, IntersectionsAndCubic) {
    TENG_Voronoi v;
    VtSetSites(v, {VtSeg(-5, 0, 5, 0), VtPt(0, 2), VtPt(3, 1)});
    v.tol = 1e-12;
    TENG_VorBisector par{}, line{};
    ASSERT_EQ(v.vor_bisector_of_sites(par, 0, 1, v.tol), 1);
    // A line through the focus perpendicular to the directrix meets the parabola once.
    line.kind = 0;
    line.ox = 0;
    line.oy = 2;
    line.dx = 0;
    line.dy = 1;
    TENG_Voronoi::vor_full_range(line.tmin, line.tmax);
    const double full[2] = {-1e50, 1e50};
    double t1 = 0, t2 = 0;
    ASSERT_EQ(v.vor_intersect_bisectors(line, full, par, full, 0, v.tol, {&t1, &t2, nullptr, nullptr}), 1);
    const TENG_Point X = TENG_Voronoi::vor_bisector_point(line, t1);
    EXPECT_NEAR(X.y, 1, 1e-12);
    // Parabola against the point-point line of (0,2) and (3,1): two crossings, both equidistant from three sites.
    TENG_VorBisector pp{};
    ASSERT_EQ(v.vor_bisector_of_sites(pp, 1, 2, v.tol), 1);
    double a[2], c[2];
    const int n = v.vor_intersect_bisectors(par, full, pp, full, 0, v.tol, {&a[0], &c[0], &a[1], &c[1]});
    ASSERT_GE(n, 1);
    for (int k = 0; k < n; ++k) {
        const TENG_Point Y = TENG_Voronoi::vor_bisector_point(par, a[k]);
        const double d0 = VtSiteDistance(v.Site(0), Y);
        EXPECT_NEAR(d0, VtSiteDistance(v.Site(1), Y), 1e-9);
        EXPECT_NEAR(d0, VtSiteDistance(v.Site(2), Y), 1e-9);
    }
    // A parabola piece over [-1, 1] with p = 1: its control point lies on the directrix.
    TENG_VorBisector q{};
    VtSetSites(v, {VtSeg(-5, 0, 5, 0), VtPt(0, 1)});
    ASSERT_EQ(v.vor_bisector_of_sites(q, 0, 1, 1e-12), 1);
    TENG_CubicPart cp;
    TENG_Voronoi::vor_parabola_to_cubic(cp, q, -1, 1, {0, 0});
    EXPECT_NEAR(cp.y0, 1, 1e-12);
    EXPECT_NEAR(cp.y3, 1, 1e-12);
    EXPECT_NEAR(3 * cp.y1 - cp.y0, 0, 1e-12);  // (P0 + 2M) / 3 with M.y = 0
}

// ------------------------------------------------------------------ contour input

TEST(TENG_VoronoiInput, SegmentsPointsAndChamfers) {
    TENG_SpathSet set;
    TENG_InitSet(set);
    struct Case {
        const char* name;
        TENG_Polygon poly;
        int segments, points;
    };
    const Case cases[] = {
        {"convex square", TENG_Rect(0, 0, 10, 10), 4, 0},
        // One corner pushed in, by a right angle: chamfered (two point sites and a short segment).
        {"reflex corner", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, 6, 2},
        // Collinear middle vertex: one segment.
        {"collinear", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, 0},
        // Closing vertex in the middle of a straight edge.
        {"straight closing", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 4, 0},
        // Shallow reflex turn (dot >= 0.8): a single point site.
        {"shallow reflex", {{0, 0}, {10, 0}, {10, 10}, {5, 9}, {0, 10}}, 5, 1},
    };
    for (const Case& c : cases) {
        set.Reset();
        VtAddPolygon(set, c.poly);
        TENG_Voronoi v;
        ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1) << c.name;
        int segs = 0, pts = 0;
        for (int s = 0; s < v.inputSites; ++s) (v.IsSegment(s) ? segs : pts)++;
        EXPECT_EQ(segs, c.segments) << c.name;
        EXPECT_EQ(pts, c.points) << c.name;
        // Every site begins where the one before it ends.
        for (int s = 1; s < v.inputSites; ++s) {
            EXPECT_NEAR(v.Site(s).sx, v.Site(s - 1).ex, 1e-12) << c.name;
            EXPECT_NEAR(v.Site(s).sy, v.Site(s - 1).ey, 1e-12) << c.name;
        }
        if (std::string(c.name) == "reflex corner") {
            for (int s = 0; s < v.inputSites; ++s) {
                if (!v.IsSegment(s)) {
                    EXPECT_NEAR(std::hypot(v.Site(s).sx - 5, v.Site(s).sy - 5), 0.015, 1e-9);
                }
            }
        }
    }
}

TEST(TENG_VoronoiInput, FoldBackAndShortEdge) {
    TENG_Voronoi v;
    v.contours.count = 0;
    // A segment running back over the previous one leaves their difference.
    v.vor_add_segment({0, 0}, {10, 0}, 0);
    v.vor_add_segment({10, 0}, {4, 0}, 0);
    ASSERT_EQ(v.sites.count, 1);
    EXPECT_DOUBLE_EQ(v.Site(0).ex, 4);
    EXPECT_DOUBLE_EQ(v.Site(0).ux, 1);
    // A reflex corner with an edge of 0.03 or less gets a single point site.
    v.vor_reset();
    v.vor_add_segment({0, 0}, {10, 0}, 0);
    v.vor_add_segment({10, 0}, {10, 0.02}, 0);
    v.vor_add_segment({10, 0.02}, {20, 0.02}, 0);
    int pts = 0;
    for (int s = 0; s < v.sites.count; ++s) pts += v.IsSegment(s) ? 0 : 1;
    EXPECT_EQ(pts, 1);
}

TEST(TENG_VoronoiInput, UntangleEndsOnParallelHairpin) {
    // K and J lie on one line and both run against the short edge I between
    // them: lengthening K to J's end changes nothing on the second look, and
    // the scan must pass the candidate over instead of looking again and again.
    TENG_Voronoi v;
    std::vector<TENG_VorSite> s = {
        VtSeg(0, -5, 0, 0),  VtSeg(0, 0, 10, 0),     VtSeg(10, 0, 10, 1e-3), VtSeg(10, 1e-3, 12, 1e-3),
        VtSeg(12, 1e-3, 12, 2), VtSeg(12, 2, 0, 2), VtSeg(0, 2, -2, 2),
    };
    // Make the middle edge run against its neighbours: K = (0,0)->(10,0), I backwards, J forwards.
    s[2] = VtSeg(10, 0, 9, 1e-9);
    s[3] = VtSeg(9, 1e-9, 20, 1e-9);
    s[4] = VtSeg(20, 1e-9, 20, 3);
    VtSetSites(v, s, 0);
    ASSERT_EQ(v.vor_untangle_contour(), 1);
    EXPECT_EQ(v.untanglePassed, 1);
    EXPECT_DOUBLE_EQ(v.Site(1).ex, 20);
}

TEST(TENG_VoronoiInput, UntangleCrossingNeighbours) {
    // A short middle edge whose neighbours cross: the middle edge becomes a
    // point site at the crossing.
    TENG_Voronoi v;
    VtSetSites(v, {VtSeg(0, -5, 0, 0), VtSeg(0, 0, 10, 0), VtSeg(10, 0, 9, 1), VtSeg(9, 1, 9, -4),
                   VtSeg(9, -4, 20, -4), VtSeg(20, -4, 20, 5)},
               0);
    ASSERT_EQ(v.vor_untangle_contour(), 1);
    EXPECT_FALSE(v.IsSegment(2));
    EXPECT_DOUBLE_EQ(v.Site(1).ex, 9);
    EXPECT_DOUBLE_EQ(v.Site(3).sy, 0);
}

TEST(TENG_VoronoiInput, CutContour) {
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 10, 2));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
    TENG_Point a, b;
    // P and Q on the same segment with Q before P: impossible.
    EXPECT_EQ(v.vor_cut_contour({6, 0}, {3, 0}, 1e-6, &a, &b), -1);
    EXPECT_EQ(v.vor_cut_contour({60, 0}, {3, 0}, 1e-6, &a, &b), 0);
    EXPECT_EQ(v.contours.count, 1);
    // P at the end of the bottom edge: the cut moves to the next segment.
    ASSERT_EQ(v.vor_cut_contour({10, 0}, {0, 2}, 1e-6, &a, &b), 1);
    EXPECT_EQ(v.contours.count, 2);
    EXPECT_DOUBLE_EQ(a.x, 10);
    EXPECT_DOUBLE_EQ(a.y, 0);
    EXPECT_DOUBLE_EQ(b.x, 0);
    EXPECT_DOUBLE_EQ(b.y, 2);
}

// ------------------------------------------------------------------ diagrams

TEST(TENG_VoronoiDiagram, ConvexAndReflexPolygons) {
    struct Case {
        const char* name;
        TENG_Polygon poly;
    };
    const Case cases[] = {
        {"square", TENG_Rect(0, 0, 10, 10)},
        {"rectangle (parallel sides)", TENG_Rect(0, 0, 30, 4)},
        {"triangle", {{0, 0}, {10, 0}, {3, 7}}},
        {"pentagon", {{0, 0}, {10, 0}, {13, 6}, {5, 11}, {-3, 6}}},
        {"L shape (reflex corner)", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}},
        {"notch", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 3}, {4, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        TENG_SpathSet set;
        TENG_InitSet(set);
        VtAddPolygon(set, c.poly);
        TENG_Voronoi v;
        ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1) << c.name;
        ASSERT_EQ(v.vor_solve(0, 1), 1) << c.name;
        EXPECT_GT(VtCheckDiagram(v, 1e-7), 0) << c.name;
        // A closed diagram: no piece left at infinity.
        for (int s = 0; s < v.inputSites; ++s) {
            for (int p = v.Site(s).head; p >= 0; p = v.Piece(p).next) {
                EXPECT_LT(std::fabs(v.Piece(p).t0), 1e49) << c.name;
                EXPECT_LT(std::fabs(v.Piece(p).t1), 1e49) << c.name;
            }
        }
    }
}

TEST(TENG_VoronoiDiagram, RandomStarPolygons) {
    for (int n : {5, 12, 40, 150}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            TENG_SpathSet set;
            TENG_InitSet(set);
            VtAddPolygon(set, VtStar(n, seed * 7919u + static_cast<unsigned>(n)));
            TENG_Voronoi v;
            ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1) << n << "/" << seed;
            ASSERT_EQ(v.vor_solve(0, 1), 1) << n << "/" << seed;
            EXPECT_GT(VtCheckDiagram(v, 1e-6), 0) << n << "/" << seed;
        }
    }
}


TEST(TENG_VoronoiDiagram, HoleContours) {
    // A clockwise square: the diagram lies outside it and every vertex is
    // reflex for the builder (three chamfered, the closing one a single
    // point site), so the whole contour is one chain and nothing is merged:
    // mode 0 finds no chain.
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 10, 10, false));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1);
    int pts = 0;
    for (int s = 0; s < v.inputSites; ++s) pts += v.IsSegment(s) ? 0 : 1;
    EXPECT_EQ(pts, 7);
    EXPECT_EQ(v.vor_solve(0, 1), 0);
    VtCheckDiagram(v, 1e-7);
    // With one convex vertex (a notch into the hole) the chain is merged
    // with itself there.
    set.Reset();
    v.vor_reset();
    VtAddPolygon(set, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {6, 0}, {5, 3}, {4, 0}});
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1);
    ASSERT_EQ(v.vor_solve(0, 1), 1);
    EXPECT_GT(v.chain.count, 0);
    EXPECT_GT(VtCheckDiagram(v, 1e-7), 0);
}

TEST(TENG_VoronoiBuilder, RingGivesClosedMidline) {
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 10, 10));
    VtAddPolygon(set, TENG_Rect(3, 3, 7, 7, false));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
    ASSERT_EQ(v.contours.count, 2);
    ASSERT_EQ(v.vor_solve(2, 0), 1);
    ASSERT_GT(v.chain.count, 0);
    EXPECT_GT(VtCheckDiagram(v, 1e-7), 0);
    // The chain, written out, is a closed curve 1.5 from both squares.
    TENG_SpathSet out;
    TENG_InitSet(out);
    out.NewSpath();
    v.vor_write_chain(1, 0, out);
    const int n = out.Spath(0).nsegs;
    ASSERT_EQ(n, v.chain.count);
    const TENG_Point s0 = segment_start_point(out.SegOf(0, 0), out);
    const TENG_Point e0 = segment_end_point(out.SegOf(0, n - 1), out);
    EXPECT_NEAR(s0.x, e0.x, 1e-9);
    EXPECT_NEAR(s0.y, e0.y, 1e-9);
    for (int k = 0; k < n; ++k) {
        const TENG_Point p = segment_start_point(out.SegOf(0, k), out);
        const double dOuter = std::min({p.x, p.y, 10 - p.x, 10 - p.y});
        EXPECT_GT(dOuter, 1.0);
        EXPECT_LT(dOuter, 2.0 + 1e-9);
    }
    // In reverse: as many elements, from the chain's end to its start.
    TENG_SpathSet rev;
    TENG_InitSet(rev);
    rev.NewSpath();
    v.vor_write_chain(1, 1, rev);
    ASSERT_EQ(rev.Spath(0).nsegs, n);
    const TENG_Point r0 = segment_start_point(rev.SegOf(0, 0), rev);
    EXPECT_NEAR(r0.x, e0.x, 1e-9);
    EXPECT_NEAR(r0.y, e0.y, 1e-9);
    // A saved copy solves the same way.
    TENG_Voronoi w;
    v.vor_copy(w);
    EXPECT_EQ(w.inputSites, v.inputSites);
    EXPECT_EQ(w.contours.count, 2);
}

TEST(TENG_VoronoiBuilder, ThirdContourAddedToASolvedRing) {
    // Mode 3: a second hole added to the solved diagram of a square with
    // one hole; the chain closes round the new hole.
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 30, 30));
    VtAddPolygon(set, TENG_Rect(5, 12, 10, 18, false));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
    ASSERT_EQ(v.vor_solve(2, 0), 1);
    TENG_SpathSet third;
    TENG_InitSet(third);
    VtAddPolygon(third, TENG_Rect(20, 12, 25, 18, false));
    ASSERT_EQ(v.vor_add_spaths(third, 0, -1, 0.03), 1);
    ASSERT_EQ(v.contours.count, 3);
    ASSERT_EQ(v.vor_solve(3, 0), 1);
    EXPECT_GT(VtCheckDiagram(v, 1e-7), 0);
    TENG_SpathSet out;
    TENG_InitSet(out);
    out.NewSpath();
    v.vor_write_chain(1, 0, out);
    ASSERT_GT(out.Spath(0).nsegs, 0);
    // Every point of the chain lies nearer the new hole than 6 (it runs
    // between the hole and its neighbours, not round the first hole).
    for (int k = 0; k < out.Spath(0).nsegs; ++k) {
        const TENG_Point p = segment_start_point(out.SegOf(0, k), out);
        EXPECT_GT(p.x, 14.0);
    }
}

TEST(TENG_VoronoiBuilder, FourContoursFail) {
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 100, 100));
    for (int k = 0; k < 3; ++k) VtAddPolygon(set, TENG_Rect(10 + 30 * k, 40, 20 + 30 * k, 60, false));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
    EXPECT_EQ(v.contours.count, 4);
    EXPECT_EQ(v.vor_solve(2, 0), 0);
    // After a reset the instance works again.
    v.vor_reset();
    set.Reset();
    VtAddPolygon(set, TENG_Rect(0, 0, 10, 10));
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1);
    EXPECT_EQ(v.vor_solve(0, 1), 1);
}

TEST(TENG_VoronoiBuilder, CentreLineOfANarrowBand) {
    // Mode 1: a long band cut at the middles of its two short sides; the
    // chain runs midway between the long sides.
    TENG_SpathSet set;
    TENG_InitSet(set);
    VtAddPolygon(set, TENG_Rect(0, 0, 20, 2));
    TENG_Voronoi v;
    ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
    TENG_Point a, b;
    ASSERT_EQ(v.vor_cut_contour({20, 1}, {0, 1}, 1e-6, &a, &b), 1);
    ASSERT_EQ(v.vor_solve(1, 0), 1);
    EXPECT_EQ(v.contours.count, 1);
    TENG_SpathSet out;
    TENG_InitSet(out);
    out.NewSpath();
    v.vor_write_chain(1, 0, out);
    ASSERT_GT(out.Spath(0).nsegs, 0);
    for (int k = 0; k < out.Spath(0).nsegs; ++k) {
        const TENG_Point p = segment_start_point(out.SegOf(0, k), out);
        if (p.x > 1 && p.x < 19) {
            EXPECT_NEAR(p.y, 1, 1e-9);
        }
    }
}

TEST(TENG_VoronoiBuilder, CentreLineLeavesNoEndCaps) {
    // Mode 1 on bands whose cut chains have several convex corners: each
    // open chain carries end caps at both cut points while it is built.
    // Once the two chains are joined they face each other at both cut
    // points, so no end cap may keep a region (a later mode-0 or mode-3 use
    // of the saved diagram would otherwise see sites that are not there).
    struct Band {
        TENG_Polygon outline;
        TENG_Point P, Q;
    };
    const std::vector<Band> bands = {
        {TENG_Rect(0, 0, 20, 2), {20, 1}, {0, 1}},
        {{{0, 0}, {30, 0}, {30, 3}, {15, 4}, {0, 3}}, {30, 1.5}, {0, 1.5}},
        {{{0, 0}, {10, -1}, {20, 0}, {20, 2}, {10, 1}, {0, 2}}, {20, 1}, {0, 1}},
    };
    for (std::size_t k = 0; k < bands.size(); ++k) {
        TENG_SpathSet set;
        TENG_InitSet(set);
        VtAddPolygon(set, bands[k].outline);
        TENG_Voronoi v;
        ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1) << k;
        TENG_Point a, b;
        ASSERT_EQ(v.vor_cut_contour(bands[k].P, bands[k].Q, 1e-6, &a, &b), 1) << k;
        ASSERT_EQ(v.vor_solve(1, 0), 1) << k;
        ASSERT_GT(v.siteCount, v.inputSites) << k;  // caps were made
        for (int s = v.inputSites; s < v.siteCount; ++s) {
            EXPECT_EQ(v.Site(s).npieces, 0) << k << " cap " << s;
            EXPECT_EQ(v.Site(s).head, -1) << k << " cap " << s;
        }
        for (int s = 0; s < v.inputSites; ++s)
            for (int p = v.Site(s).head; p >= 0; p = v.Piece(p).next) {
                const TENG_VorBisector& bis = v.Bis(v.Piece(p).bis);
                EXPECT_LT(std::max(bis.a, bis.b), v.inputSites) << k << " site " << s;
            }
        EXPECT_GT(VtCheckDiagram(v, 1e-7), 0) << k;
    }
}

TEST(TENG_VoronoiBuilder, ChainGapsAreClosedByReaiming) {
    // A chain whose steps do not quite meet (a straight bisector off by
    // much more than the tolerance, as rounding leaves it on large outlines)
    // is made continuous again: the later straight piece turns about its
    // far end to start where the earlier one ends.
    for (int mode : {1, 2}) {
        TENG_SpathSet set;
        TENG_InitSet(set);
        TENG_Voronoi v;
        if (mode == 1) {
            VtAddPolygon(set, {{0, 0}, {10, -1}, {20, 0}, {20, 2}, {10, 1}, {0, 2}});
            ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
            TENG_Point a, b;
            ASSERT_EQ(v.vor_cut_contour({20, 1}, {0, 1}, 1e-6, &a, &b), 1);
        } else {
            VtAddPolygon(set, TENG_Rect(0, 0, 10, 10));
            VtAddPolygon(set, TENG_Rect(3, 3, 7, 7, false));
            ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.03), 1);
        }
        ASSERT_EQ(v.vor_solve(mode, 0), 1) << mode;
        ASSERT_GT(v.chain.count, 2) << mode;
        auto gap = [&](int k) {
            const TENG_VorPiece& e = v.Piece(v.chain.At<TENG_VorStep>(k - 1).forward);
            const TENG_VorPiece& l = v.Piece(v.chain.At<TENG_VorStep>(k).forward);
            const TENG_Point E = TENG_Voronoi::vor_bisector_point(v.Bis(e.bis), e.t1);
            const TENG_Point L = TENG_Voronoi::vor_bisector_point(v.Bis(l.bis), l.t0);
            return std::hypot(E.x - L.x, E.y - L.y);
        };
        for (int k = 1; k < v.chain.count; ++k) EXPECT_LT(gap(k), 10 * v.tol) << mode << " step " << k;
        int moved = 0;
        for (int k = 1; k < v.chain.count; ++k) {
            TENG_VorBisector& b = v.Bis(v.Piece(v.chain.At<TENG_VorStep>(k).forward).bis);
            if (vor_is_parabola(b) || moved > 0) continue;
            // Shift one straight bisector sideways by 1e-6.
            b.ox -= 1e-6 * b.dy;
            b.oy += 1e-6 * b.dx;
            ++moved;
        }
        ASSERT_EQ(moved, 1) << mode;
        double worst = 0;
        for (int k = 1; k < v.chain.count; ++k) worst = std::max(worst, gap(k));
        EXPECT_GT(worst, 5e-7) << mode;
        const int before = v.gapsClosed;
        ASSERT_EQ(v.vor_close_gaps(1), 1) << mode;
        EXPECT_GT(v.gapsClosed, before) << mode;
        for (int k = 1; k < v.chain.count; ++k) EXPECT_LT(gap(k), 10 * v.tol) << mode << " step " << k;
        // Twins follow their pieces.
        for (int k = 0; k < v.chain.count; ++k) {
            const TENG_VorStep st = v.chain.At<TENG_VorStep>(k);
            EXPECT_EQ(v.Piece(st.forward).t0, v.Piece(st.backward).t1);
            EXPECT_EQ(v.Piece(st.forward).t1, v.Piece(st.backward).t0);
        }
    }
}

TEST(TENG_VoronoiDiagram, WavyOutlinesWithReflexAndConvexCorners) {
    // Corners jittered off a wavy ring: about half reflex, chamfered or
    // with a point site, and half convex.
    for (int n : {60, 250, 700}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 rng(seed * 101u + static_cast<unsigned>(n));
            const double R = 10.0 * n, edge = 2 * M_PI * R / n;
            std::uniform_real_distribution<double> jitter(-0.5 * edge, 0.5 * edge);
            TENG_Polygon p;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n;
                const double rad = R * (1 + 0.1 * std::sin(7 * a)) + jitter(rng);
                p.push_back({rad * std::cos(a), rad * std::sin(a)});
            }
            TENG_SpathSet set;
            TENG_InitSet(set);
            VtAddPolygon(set, p);
            TENG_Voronoi v;
            ASSERT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), 1) << n << "/" << seed;
            ASSERT_EQ(v.vor_solve(0, 0), 1) << n << "/" << seed;
            EXPECT_GT(VtCheckDiagram(v, 1e-6 * R), 0) << n << "/" << seed;
        }
    }
}

TEST(TENG_VoronoiInput, DegenerateContours) {
    struct Case {
        const char* name;
        TENG_Polygon poly;
        int added;
    };
    const Case cases[] = {
        {"there and back", {{0, 0}, {10, 0}}, 0},
        {"one point", {{3, 3}, {3, 3}, {3, 3}}, 0},
        {"spike on a square", {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}}, 1},
    };
    for (const Case& c : cases) {
        TENG_SpathSet set;
        TENG_InitSet(set);
        VtAddPolygon(set, c.poly);
        TENG_Voronoi v;
        EXPECT_EQ(v.vor_add_spaths(set, 0, -1, 0.1), c.added) << c.name;
        if (c.added) {
            // The spike runs back over itself and goes; what its chamfer
            // leaves is a valid contour whose diagram holds.
            ASSERT_EQ(v.vor_solve(0, 0), 1) << c.name;
            EXPECT_GT(VtCheckDiagram(v, 1e-7), 0) << c.name;
        }
    }
}

// Real outlines: the fills, the disc of curves, the ring and the glyphs of
// the Times-Bold and DejaVuSans text of a page made by Ghostscript, read
// through the display list and the path input; every contour's diagram
// passes the nearest-site check.
TEST(TENG_VoronoiDiagram, OutlinesOfAGhostscriptPage) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    const GLOB_Object details = TPDF_ColorantDetails(page).GetObject();
    TENG_DisplayList dl(box, details, 1, 30.0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    ASSERT_TRUE(dl.IsBuilt());
    const TENG_Context* c = TENG_RegisteredContext();
    ASSERT_NE(c, nullptr);
    int contours = 0, solved = 0, checked = 0, spaths = 0;
    for (int obj = 1; obj < c->objects.count; ++obj) {
        const TENG_Object& o = c->Obj(obj);
        for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
            if (c->Head(s).nsegs < 2) continue;
            ++spaths;
            // Each outline both ways round: the diagram inside it, and outside it.
            int solvedHere = 0;
            for (int reverse = 0; reverse < 2; ++reverse) {
                TENG_SpathSet set;
                TENG_InitSet(set);
                copy_spaths(set, *c, s, 1);
                set.Spath(0).open = 0;
                if (reverse) VtReverseSpath(set, 0);
                TENG_Voronoi v;
                if (v.vor_add_spaths(set, 0, 0, 0.1) != 1) continue;
                ++contours;
                const int res = v.vor_solve(0, 1);
                solvedHere += res;
                // A contour that is one reflex chain (seen from outside) has
                // nothing to merge and no chain; its diagram is still checked.
                EXPECT_TRUE(res == 1 || v.chain.count == 0) << "object " << obj << " spath " << s;
                checked += VtCheckDiagram(v, 1e-6) > 0 ? 1 : 0;
            }
            EXPECT_GE(solvedHere, 1) << "object " << obj << " spath " << s;
            solved += solvedHere;
        }
    }
    EXPECT_GE(spaths, 5);
    EXPECT_EQ(checked, contours);
    std::printf("outlines %d, contours %d, solved %d, checked %d\n", spaths, contours, solved, checked);
}

// Glyph outlines: Times-Bold and DejaVuSans letters that Ghostscript wrote
// as filled paths, read through the path input (cubics flattened, smoothed);
// each contour alone, both ways round, passes the nearest-site check; the
// letters with counters are also solved as an outer contour with its hole.
TEST(TENG_VoronoiDiagram, GlyphOutlinesFromGhostscript) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("voronoi_glyphs.pdf"));
    CPDE_ElementParser parser(doc.GetPage(0), CPDF_ContentParser::kAll);
    int contours = 0, solved = 0, checked = 0, rings = 0, ringsSolved = 0;
    while (parser.ParseNext()) {
        CPDE_Element e = parser.Current();
        if (e.Type() != CPDE_PathType || !e.Object()->IsFilled()) continue;
        CPDF_Path path = e.AsPath()->GetPath();
        TENG_SpathSet src;
        TENG_InitSet(src, 0.03);
        int rule = 0;
        ASSERT_GE(path_to_spaths(path, e.GraphicsState().GetCTM(), 1.0, -1.0, src, rule), 1);
        for (int s = 0; s < src.nspaths; ++s) {
            int solvedHere = 0;
            for (int reverse = 0; reverse < 2; ++reverse) {
                TENG_SpathSet set;
                TENG_InitSet(set, 0.03);
                copy_spaths(set, src, s, 1);
                set.Spath(0).open = 0;
                if (reverse) VtReverseSpath(set, 0);
                TENG_Voronoi v;
                if (v.vor_add_spaths(set, 0, 0, 0.03) != 1) continue;
                ++contours;
                const int res = v.vor_solve(0, 1);
                solvedHere += res;
                EXPECT_TRUE(res == 1 || v.chain.count == 0) << "spath " << s << (reverse ? " reversed" : "");
                checked += VtCheckDiagram(v, 1e-6) > 0 ? 1 : 0;
            }
            EXPECT_GE(solvedHere, 1) << "spath " << s;
            solved += solvedHere;
        }
        // An outer contour with one counter: the midline between them (mode 2).
        if (src.nspaths == 2) {
            double a0, p0, a1, p1;
            spath_area(src, 0, 0, 0, a0, p0);
            spath_area(src, 1, 0, 0, a1, p1);
            TENG_SpathSet set;
            TENG_InitSet(set, 0.03);
            const int outer = std::fabs(a0) >= std::fabs(a1) ? 0 : 1;
            copy_spaths(set, src, outer, 1);
            copy_spaths(set, src, 1 - outer, 1);
            set.Spath(0).open = set.Spath(1).open = 0;
            // Outer counter-clockwise, the counter clockwise round (the
            // signed area of a spath is positive for a clockwise one).
            if ((outer == 0 ? a0 : a1) > 0) VtReverseSpath(set, 0);
            if ((outer == 0 ? a1 : a0) < 0) VtReverseSpath(set, 1);
            TENG_Voronoi v;
            if (v.vor_add_spaths(set, 0, 1, 0.03) == 1 && v.contours.count == 2) {
                ++rings;
                const int rr = v.vor_solve(2, 0);
                if (rr == 1) {
                    ++ringsSolved;
                    EXPECT_GT(VtCheckDiagram(v, 1e-6), 0);
                }
            }
        }
    }
    doc.Close();
    EXPECT_GE(contours, 30);
    EXPECT_EQ(checked, contours);
    EXPECT_GE(rings, 3);
    EXPECT_EQ(ringsSolved, rings);
    std::printf("glyph contours %d, solved %d, checked %d, rings %d solved %d\n", contours, solved, checked, rings,
                ringsSolved);
}
