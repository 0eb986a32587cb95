#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG_TestShapes.h"

namespace TENG_LabelsTest_cases {
constexpr double kPi = 3.14159265358979323846;

// A closed zigzag that winds three times around a ring (as in the simplify benchmark).
TENG_Polygon Star(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(0.6, 1.0);
    TENG_Polygon star;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * static_cast<double>((static_cast<long long>(i) * 3) % n) / n;
        const double r = 100 * radius(rng);
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return star;
}

std::vector<TENG_Polygon> Rects(int count, unsigned seed) {
    std::mt19937 rng(seed);
    const double side = std::sqrt(static_cast<double>(count)) * 10;
    std::uniform_real_distribution<double> u(0, side);
    std::vector<TENG_Polygon> out;
    for (int i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng), w = 5 + u(rng) / side * 20, h = 5 + u(rng) / side * 20;
        out.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
    return out;
}

// Closed outlines of cubics around random centres, some of them overlapping and
// some with a counter outline inside (as letters have).
void AddBlobs(TENG_SpathSet& s, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int b = 0; b < count; ++b) {
        const double cx = 40 * u(rng), cy = 40 * u(rng), r = 3 + 6 * u(rng);
        for (const double scale : {1.0, 0.45}) {
            if (scale < 1 && u(rng) < 0.5) continue;
            const int k = 4 + static_cast<int>(4 * u(rng));
            std::vector<TENG_Point> p;
            for (int i = 0; i < k; ++i) {
                const double a = 2 * kPi * i / k * (scale < 1 ? -1 : 1);
                const double rr = scale * r * (0.7 + 0.6 * u(rng));
                p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
            }
            s.NewSpath();
            const int idx = s.nspaths - 1;
            for (int i = 0; i < k; ++i) {
                const TENG_Point a = p[static_cast<std::size_t>(i)], d = p[static_cast<std::size_t>((i + 1) % k)];
                const TENG_Point m{(a.x + d.x) / 2 + (u(rng) - 0.5) * r * 0.4, (a.y + d.y) / 2 + (u(rng) - 0.5) * r * 0.4};
                s.AppendCubic({a.x, a.y, a.x + (m.x - a.x) * 0.8, a.y + (m.y - a.y) * 0.8, d.x + (m.x - d.x) * 0.8,
                               d.y + (m.y - d.y) * 0.8, d.x, d.y},
                              idx, i);
            }
            s.Spath(idx).nsegs = k;
        }
    }
}

struct EdgeLabel {
    int state, skip, right, left;
    bool operator==(const EdgeLabel& o) const {
        return state == o.state && skip == o.skip && right == o.right && left == o.left;
    }
};

// The analysis of one set up to the labels, with the labelling carrying windings
// across every node or by rays alone; 0 when a stage failed.
using Fill = std::function<void(TENG_SpathSet&)>;

int Labels(const Fill& fill, bool acrossNodes, std::vector<EdgeLabel>& out) {
    TENG_SpathSet s;
    TENG_InitSet(s);
    fill(s);
    TENG_Engine().labelsAcrossNodes = acrossNodes;
    const double eps = TENG_Engine().coordinateTolerance;
    find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
    if (!build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol)) return 0;
    const int ok = label_edges(s, s.tol, 0);
    out.clear();
    for (int e = 0; e < s.edges.count; ++e) {
        const TENG_Edge& ed = s.Edge(e);
        out.push_back({ed.state, ed.skip, ed.wind_right, ed.wind_left});
    }
    TENG_Engine().labelsAcrossNodes = true;
    return ok;
}

struct Outcome {
    int ok, spaths, segs;
    double area;
};

Outcome Simplified(const Fill& fill, bool acrossNodes) {
    TENG_SpathSet s, d;
    TENG_InitSet(s);
    TENG_InitSet(d);
    fill(s);
    TENG_Engine().labelsAcrossNodes = acrossNodes;
    const int ok = simplify_path(s, d, 1, 1, 1, 1, nullptr, 1);
    TENG_Engine().labelsAcrossNodes = true;
    const TENG_ResultMeasure m = TENG_Measure(d);
    return {ok, m.spaths, d.segs.count, m.area};
}

void ExpectSameLabels(const Fill& input) {
    std::vector<EdgeLabel> across, rays;
    const int a = Labels(input, true, across);
    const int b = Labels(input, false, rays);
    EXPECT_EQ(a, b);
    ASSERT_EQ(across.size(), rays.size());
    int differ = 0;
    for (std::size_t e = 0; e < across.size(); ++e)
        if (!(across[e] == rays[e])) ++differ;
    EXPECT_EQ(differ, 0);
    const Outcome x = Simplified(input, true), y = Simplified(input, false);
    EXPECT_EQ(x.ok, y.ok);
    EXPECT_EQ(x.spaths, y.spaths);
    EXPECT_EQ(x.segs, y.segs);
    EXPECT_DOUBLE_EQ(x.area, y.area);
}
}  // namespace TENG_LabelsTest_cases

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_Engine().coordinateTolerance = 1e-10;
    }
    void TearDown() override { TENG_Engine().Reset(); }
};

// Windings carried across every node of the crossing graph (merged nodes too)
// give each edge the same labels as the rays, and the same outline, on
// self-crossing stars (whose strands run along each other here and there and
// meet in merged nodes), overlapping rectangles and curved outlines with counters.
TEST_F(LabelsTest, CarriedWindingsEqualRayWindings) {
    using namespace TENG_LabelsTest_cases;
    for (const int n : {10, 101, 700, 1500, 3000}) {
        for (const unsigned seed : {42u, 7u}) {
            SCOPED_TRACE(testing::Message() << "star " << n << " seed " << seed);
            const TENG_Polygon star = Star(n, seed);
            ExpectSameLabels([&](TENG_SpathSet& s) { TENG_AddPolygon(s, star); });
        }
    }
    for (const int count : {3, 60, 250}) {
        SCOPED_TRACE(testing::Message() << "rectangles " << count);
        const std::vector<TENG_Polygon> rects = Rects(count, 7);
        ExpectSameLabels([&](TENG_SpathSet& s) {
            for (const TENG_Polygon& p : rects) TENG_AddPolygon(s, p);
        });
    }
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "curved outlines " << seed);
        ExpectSameLabels([&](TENG_SpathSet& s) { AddBlobs(s, 25, seed); });
    }
}

// Going round every node of the crossing graph, the winding after each edge end
// is the winding before the next: the ends of a node are in angular order. On
// these stars many nodes are merged from crossings a little apart, where strands
// that run along each other leave the node from different points and meet again
// further on; ordered by their directions from their own points such ends came
// out swapped and the windings did not agree around the node.
TEST_F(LabelsTest, WindingsAgreeAroundEveryNode) {
    using namespace TENG_LabelsTest_cases;
    for (const int n : {2000, 3000}) {
        SCOPED_TRACE(n);
        TENG_SpathSet s;
        TENG_InitSet(s);
        TENG_AddPolygon(s, Star(n, 42));
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
        TENG_Engine().labelsAcrossNodes = false;
        ASSERT_EQ(label_edges(s, s.tol, 0), 1);
        int merged = 0;
        for (int nd = 0; nd < s.nodes.count; ++nd) merged += s.Node(nd).merged;
        const int disagree = TENG_WindingMismatches(s);
        EXPECT_GT(merged, 0);
        EXPECT_EQ(disagree, 0);
    }
}

// A ray places each hit on the edge whose stretch of the spath holds it: the last
// edge, in the spath's order from its first edge, that starts at or before the hit.
// Checked against a plain search over all edges for rays in both directions across
// a star (one spath of many edges, several edges starting within some segments) and
// across curved outlines (hits on pieces of cubics).
TEST_F(LabelsTest, RayHitsLieOnTheEdgeThatHoldsThem) {
    using namespace TENG_LabelsTest_cases;
    const std::vector<std::pair<const char*, Fill>> inputs = {
        {"star", [](TENG_SpathSet& s) { TENG_AddPolygon(s, Star(700, 42)); }},
        {"curves", [](TENG_SpathSet& s) { AddBlobs(s, 25, 2); }},
    };
    for (const auto& [name, fill] : inputs) {
        SCOPED_TRACE(name);
        TENG_SpathSet s;
        TENG_InitSet(s);
        fill(s);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
        TENG_Box box;
        spaths_bounds(s, 0, s.nspaths, box, 1);
        auto expectedEdge = [&](const TENG_BandCrossing& h) {
            const TENG_Spath& sp = s.Spath(h.spath);
            if (sp.nedges == 1) return sp.first_edge;
            const int nsegs = s.Head(h.spath).nsegs;
            const double p = (h.seg + TENG_InSegment(h.bpart, h.l)) / nsegs;
            auto startOf = [&](int e) {
                const TENG_Edge& ed = s.Edge(e);
                return TENG_NormalisedPosition(s, ed.spath, {ed.start_seg, ed.start_piece, ed.start_l});
            };
            const double p0 = startOf(sp.first_edge);
            auto rel = [&](double x) { return x - p0 < -1e-12 ? x - p0 + 1 : x - p0; };
            double target = rel(p);
            if (target >= 1 - 1e-12) target -= 1;
            int best = sp.first_edge;
            for (int e = sp.first_edge; e < sp.first_edge + sp.nedges; ++e)
                if (rel(startOf(e)) <= target + 1e-10) best = e;
            return best;
        };
        int hits = 0, wrong = 0;
        for (const int horizontal : {1, 0}) {
            const double lo = horizontal ? box.ymin : box.xmin, hi = horizontal ? box.ymax : box.xmax;
            for (int j = 1; j < 40; ++j) {
                if (!cast_ray(horizontal, lo + (hi - lo) * j / 40.0, 0, 0, s, s.tol, 0.0)) continue;
                for (int i = 0; i < s.ray_hits.count; ++i) {
                    const TENG_BandCrossing& h = s.ray_hits.At<TENG_BandCrossing>(i);
                    ++hits;
                    if (h.edge != expectedEdge(h)) ++wrong;
                }
            }
        }
        EXPECT_GT(hits, 100);
        EXPECT_EQ(wrong, 0);
    }
}

// A ray looks only at the spaths whose boxes it meets, and a spath's box must hold
// every segment: also the far ends of lines that do not join the next segment, which
// the spath's bounds (made from the segments' starts) leave out. Here a spath of two
// lines that do not join, one running up from its bounds, and one running down beside
// it are tied into one group by a rectangle across both: a ray across the middle
// meets both lines, and misses neither.
TEST_F(LabelsTest, RaysMeetLinesBeyondTheirSpathsBounds) {
    TENG_SpathSet s;
    TENG_InitSet(s);
    TENG_AddPolygon(s, {{-2, 5}, {8, 5}, {8, 15}, {-2, 15}});
    auto addLines = [&](std::initializer_list<TENG_LinePart> lines) {
        s.NewSpath();
        const int sp = s.nspaths - 1;
        int k = 0;
        for (const TENG_LinePart& l : lines) s.AppendLine(l, sp, k++);
        s.Spath(sp).nsegs = k;
        return sp;
    };
    const int up = addLines({{0, 0, 0, 20}, {1, 0, 0, 0}});
    const int down = addLines({{5, 20, 5, 0}, {5, 0, 6, 0}});
    TENG_Box bounds;
    spath_bounds(up, s, bounds, 1);
    ASSERT_LT(bounds.ymax, 10);
    const double eps = TENG_Engine().coordinateTolerance;
    find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
    ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
    ASSERT_EQ(cast_ray(1, 10, 0, 0, s, s.tol, 0.0), 1);
    int onUp = 0, onDown = 0;
    for (int i = 0; i < s.ray_hits.count; ++i) {
        const TENG_BandCrossing& h = s.ray_hits.At<TENG_BandCrossing>(i);
        onUp += h.spath == up && h.seg == 0;
        onDown += h.spath == down && h.seg == 0;
    }
    EXPECT_EQ(s.ray_hits.count, 4);
    EXPECT_EQ(onUp, 1);
    EXPECT_EQ(onDown, 1);
}

// A ray across a spath of many segments passes over the lines that its band misses
// by their extents, kept as floats: rounded, a line that reaches just past the band
// (by less than a float's step at its coordinates) must still be looked at. Here a
// comb of 200 teeth whose tips lie 3e-10 past a band of half-width 1e-10 around
// c = 100.3: a ray through the band crosses both sides of every tooth, for teeth
// that point up, down, right and left (vertical rays test -x).
TEST_F(LabelsTest, RaysMeetLinesThatReachJustPastTheirBand) {
    constexpr int kTeeth = 200;
    const double c = 100.3, tip = c + 3e-10;
    struct Case {
        int horizontal;
        double sign;  // teeth towards +c or -c
    };
    for (const Case& k : {Case{1, 1}, Case{1, -1}, Case{0, 1}, Case{0, -1}}) {
        // The comb in (u, v): teeth along u, pointing to v = tip; v runs along the ray's normal.
        TENG_Polygon comb{{0, -1}, {2.0 * kTeeth, -1}};
        for (int i = kTeeth - 1; i >= 0; --i) {
            comb.push_back({2.0 * i + 2, 0});
            comb.push_back({2.0 * i + 1, tip});
        }
        comb.push_back({0, 0});
        for (TENG_Point& p : comb) {
            const double u = p.x, v = k.sign * p.y;
            p = k.horizontal ? TENG_Point{u, v} : TENG_Point{v, u};
        }
        TENG_SpathSet s;
        TENG_InitSet(s);
        TENG_AddPolygon(s, comb);
        ASSERT_GE(s.segs.count, 256);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
        ASSERT_EQ(cast_ray(k.horizontal, k.sign * c, 0, 0, s, s.tol, 0.0), 1) << k.horizontal << " " << k.sign;
        EXPECT_EQ(s.ray_hits.count, 2 * kTeeth) << k.horizontal << " " << k.sign;
    }
}

// A ray across a spath of many segments looks up only those whose extents reach
// into its band, 64 segments compared at a time (a block of 64 at once, the rest
// one by one), and every cubic (whose extent is not kept). Here a comb of 300
// teeth in a pattern of seven kinds, so that each kind falls on every place of a
// block: teeth that cross the band (lines, and cubics that bulge across it), teeth
// that stop short of it (passed over) and teeth whose tips lie within it (their two
// crossings there merge away). Each tooth that crosses gives two hits, in both
// directions of ray.
TEST_F(LabelsTest, RaysLookUpEverySegmentThatReachesTheirBand) {
    constexpr int kTeeth = 300;
    const double c = 50.0;
    enum Kind { kCrosses, kShort, kInBand, kCubic };
    const Kind pattern[7] = {kCrosses, kCrosses, kShort, kCrosses, kInBand, kCrosses, kCubic};
    for (const int horizontal : {1, 0}) {
        SCOPED_TRACE(horizontal);
        // (u, v): teeth along u, rising in v, which runs along the ray's normal.
        auto at = [&](double u, double v) { return horizontal ? TENG_Point{u, v} : TENG_Point{v, u}; };
        TENG_SpathSet s;
        TENG_InitSet(s);
        s.NewSpath();
        const int sp = s.nspaths - 1;
        int k = 0;
        auto line = [&](double u0, double v0, double u1, double v1) {
            const TENG_Point a = at(u0, v0), b = at(u1, v1);
            s.AppendLine({a.x, a.y, b.x, b.y}, sp, k++);
        };
        int crossing = 0;
        for (int i = 0; i < kTeeth; ++i) {
            const double u = 2.0 * i;
            const Kind kind = pattern[i % 7];
            if (kind == kCubic) {
                // Control points at v = 100: the curve rises to 75, across the band.
                const TENG_Point p0 = at(u, 0), p1 = at(u, 100), p2 = at(u + 2, 100), p3 = at(u + 2, 0);
                s.AppendCubic({p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}, sp, k++);
                ++crossing;
                continue;
            }
            const double tip = kind == kCrosses ? 100 : kind == kShort ? 20 : c;
            line(u, 0, u + 1, tip);
            line(u + 1, tip, u + 2, 0);
            crossing += kind == kCrosses;
        }
        line(2.0 * kTeeth, 0, 2.0 * kTeeth, -1);
        line(2.0 * kTeeth, -1, 0, -1);
        line(0, -1, 0, 0);
        s.Spath(sp).nsegs = k;
        ASSERT_GE(k, 256);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
        ASSERT_EQ(cast_ray(horizontal, c, 0, 0, s, s.tol, 0.0), 1);
        EXPECT_EQ(s.ray_hits.count, 2 * crossing);
        // Every crossing tooth is met, on both sides.
        std::vector<int> perTooth(kTeeth, 0);
        for (int i = 0; i < s.ray_hits.count; ++i) {
            const TENG_BandCrossing& h = s.ray_hits.At<TENG_BandCrossing>(i);
            // (The place along the ray is u in both directions.)
            const int tooth = static_cast<int>(std::floor(h.x / 2));
            if (tooth >= 0 && tooth < kTeeth) ++perTooth[static_cast<std::size_t>(tooth)];
        }
        for (int i = 0; i < kTeeth; ++i) {
            const Kind kind = pattern[i % 7];
            EXPECT_EQ(perTooth[static_cast<std::size_t>(i)], kind == kCrosses || kind == kCubic ? 2 : 0) << i;
        }
    }
}
