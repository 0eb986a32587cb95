// Crossing detection against testing every pair of segments: the same records,
// also for pairs that only come within the tolerance, steep and vertical
// segments, shared edges, cubics, far outliers and known-simple ranges; the
// simplified outlines against the polygon library; the limits and the early
// stop at enough overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG_TestShapes.h"

namespace TENG_CrossingsTest_cases {

using Record = std::tuple<int, int, int, int, int, long long, long long>;

Record Key(const TENG_Crossing& c) {
    return {c.spath[0], c.seg[0], c.spath[1], c.seg[1], c.dir, std::llround(c.l[0] * 1e6), std::llround(c.l[1] * 1e6)};
}

// The records in the order of the crossing table.
std::vector<Record> TableRecords(TENG_SpathSet& s) {
    std::vector<Record> out;
    for (int i = 0; i < s.crossings.count; ++i) out.push_back(Key(s.Crossing(i)));
    return out;
}

std::vector<Record> Records(TENG_SpathSet& s) {
    std::vector<Record> out = TableRecords(s);
    std::sort(out.begin(), out.end());
    return out;
}

void UseEngine(int overlapStop = 0) {
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 6.02e-11;
    TENG_Engine().crossingOverlapStop = overlapStop;
}

// Every pair of segments tested.
// Spaths of one range (pairs of first and last spath, -1 ended) are left out.
std::vector<Record> AllPairs(TENG_SpathSet& s, double tol, double eps, const std::vector<int>& ranges = {}) {
    s.crossings.Reset();
    const TENG_IsectTol t{tol, eps, s.same_side_tol, s.opposite_side_tol, 0.01};
    auto rangeOf = [&](int sp) {
        for (std::size_t r = 0; r + 1 < ranges.size() && ranges[r] >= 0; r += 2)
            if (sp >= ranges[r] && sp <= ranges[r + 1]) return static_cast<int>(r);
        return -1;
    };
    for (int a = 0; a < s.nspaths; ++a)
        for (int b = a; b < s.nspaths; ++b) {
            if (rangeOf(a) >= 0 && rangeOf(a) == rangeOf(b)) continue;
            for (int k = 0; k < s.Head(a).nsegs; ++k)
                for (int l = (a == b ? k + 1 : 0); l < s.Head(b).nsegs; ++l)
                    while (!test_segment_pair(a, k, b, l, s, s.crossings, t))
                        s.crossings.Reserve(s.crossings.Allocated() + 500);
        }
    return Records(s);
}

struct SweepCase {
    const char* name;
    int seed;
    std::vector<std::vector<TENG_Point>> polygons;
    bool circles;
};

std::vector<TENG_Point> Star(int n, int step, double r0, double r1, std::mt19937& rng) {
    std::uniform_real_distribution<double> r(r0, r1);
    std::vector<TENG_Point> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * static_cast<double>((static_cast<long long>(i) * step) % n) / n;
        const double rad = r(rng);
        p.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    return p;
}

// Parallel strands a little closer and a little farther apart than the tolerance, in
// every direction, with ends almost touching other strands.
std::vector<std::vector<TENG_Point>> NearStrands(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<TENG_Point>> out;
    for (int i = 0; i < 40; ++i) {
        const double a = u(rng) * M_PI;
        const double gap = 0.03 * (0.5 + u(rng));
        const TENG_Point d{std::cos(a), std::sin(a)}, nrm{-std::sin(a), std::cos(a)};
        const TENG_Point o{u(rng) * 10, u(rng) * 10};
        const double len = 2 + 3 * u(rng);
        std::vector<TENG_Point> p = {o, o + len * d, o + len * d + gap * nrm, o + gap * nrm + (0.01 * u(rng)) * d};
        out.push_back(p);
    }
    return out;
}

std::vector<std::vector<TENG_Point>> Grid(bool rotated) {
    std::vector<std::vector<TENG_Point>> out;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 6; ++j) {
            std::vector<TENG_Point> r = TENG_Rect(i, j, i + 1, j + 1);
            if (rotated)
                for (TENG_Point& p : r) p = {p.x * 0.6 - p.y * 0.8, p.x * 0.8 + p.y * 0.6};
            out.push_back(r);
        }
    return out;
}
}  // namespace TENG_CrossingsTest_cases

using namespace TENG_CrossingsTest_cases;

TEST(CrossingsTest, SameRecordsAsEveryPair) {
    std::mt19937 rng(11);
    std::vector<SweepCase> cases;
    cases.push_back({"star of 300", 0, {Star(300, 3, 60, 100, rng)}, false});
    cases.push_back({"dense star of 1200", 0, {Star(1200, 7, 60, 100, rng)}, false});
    cases.push_back({"near strands", 0, NearStrands(rng), false});
    cases.push_back({"grid of shared edges", 0, Grid(false), false});
    cases.push_back({"rotated grid", 0, Grid(true), false});
    cases.push_back({"star and circles", 0, {Star(200, 3, 5, 12, rng)}, true});
    {
        // Vertical and horizontal strands, some exactly on each other.
        std::vector<std::vector<TENG_Point>> v;
        for (int i = 0; i < 30; ++i) v.push_back(TENG_Rect(i * 0.5, 0, i * 0.5 + 0.02, 20));
        for (int i = 0; i < 30; ++i) v.push_back(TENG_Rect(0, i * 0.5, 20, i * 0.5 + (i % 3 == 0 ? 0 : 0.04)));
        cases.push_back({"vertical and horizontal", 0, v, false});
    }
    {
        // Long thin slanting strokes side by side, some within the tolerance of each
        // other along their whole length, crossing a fan of others: a grid over their
        // boxes would pair them all.
        std::vector<std::vector<TENG_Point>> v;
        for (int i = 0; i < 40; ++i) {
            const double o = i * 0.04;
            v.push_back({{o, 0}, {30 + o, 29.5}, {30 + o + 0.01, 29.5}, {o + 0.015, 0}});
        }
        for (int i = 0; i < 12; ++i) v.push_back({{i * 2.5, 30}, {29 - i * 2.0, 0.5}, {29.02 - i * 2.0, 0.5}});
        cases.push_back({"slanting strokes", 0, v, false});
    }
    {
        // Strands on one line (the set has no height) with ends touching, overlapping
        // and a point-like strand.
        std::vector<std::vector<TENG_Point>> v;
        for (int i = 0; i < 30; ++i) v.push_back({{i * 1.0, 0}, {i * 1.0 + 1.5, 0}});
        v.push_back({{7.25, 0}, {7.25, 0}, {7.25 + 1e-12, 0}});
        cases.push_back({"strands on one line", 0, v, false});
    }
    {
        // A fan of long strokes from one hub, spreading slowly (the way of the strokes
        // turns within a cell), neighbours within the tolerance near the hub and
        // farther apart beyond, with strokes ending inside cells.
        std::vector<std::vector<TENG_Point>> v;
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 90; ++i) {
            const double a = 0.3 + i * 0.0021, len = 25 + 10 * u(rng);
            const TENG_Point d{std::cos(a), std::sin(a)}, nrm{-std::sin(a), std::cos(a)};
            const TENG_Point o = (0.5 * u(rng)) * d;
            v.push_back({o, o + len * d, o + len * d + 0.004 * nrm});
        }
        cases.push_back({"fan of strokes", 0, v, false});
    }
    {
        // A bundle of slanting strokes crossed by a bundle at right angles and by
        // strokes at other angles (cells of mixed ways), with circles lying in it
        // (cells holding curves), pairs at the tolerance and just beyond it.
        std::vector<std::vector<TENG_Point>> v;
        const TENG_Point d{0.8, 0.6}, nrm{-0.6, 0.8};
        for (int i = 0; i < 40; ++i) {
            const TENG_Point o = (i * 0.021) * nrm;
            v.push_back({o, o + 30.0 * d, o + 30.0 * d + 0.0105 * nrm, o + 0.0105 * nrm});
        }
        for (int i = 0; i < 25; ++i) {
            const TENG_Point o = TENG_Point{5, 5} + (i * 0.3) * d - 6.0 * nrm;
            v.push_back({o, o + 12.0 * nrm, o + 12.0 * nrm + 0.02 * d});
        }
        for (int i = 0; i < 8; ++i) v.push_back({{i * 3.0, 0}, {i * 3.0 + 4, 20}, {i * 3.0 + 4.1, 20}});
        cases.push_back({"bundles and curves", 0, v, true});
    }
    {
        // Parallel slanting strands, their sides closer and farther apart than the
        // tolerance, their ends staggered so that few ends share a cell: most pairs
        // within the tolerance share only cells whose pieces nearly all run one way.
        std::vector<std::vector<TENG_Point>> v;
        std::uniform_real_distribution<double> u(0, 1);
        const TENG_Point d{0.6, -0.8}, nrm{0.8, 0.6};
        for (int i = 0; i < 40; ++i) {
            const TENG_Point o = (i * 0.037) * nrm + (12 * u(rng)) * d;
            const double len = 15 + 5 * u(rng), w = i % 3 == 0 ? 0.05 : 0.02;
            v.push_back({o, o + len * d, o + len * d + w * nrm, o + w * nrm});
        }
        cases.push_back({"staggered parallel strands", 0, v, false});
    }
    {
        // Parallel slanting strands broken into pieces, the gaps between pieces
        // shorter and longer than the tolerance and falling anywhere in the cells, so
        // that some ends within the tolerance of each other lie in two cells.
        std::vector<std::vector<TENG_Point>> v;
        std::uniform_real_distribution<double> u(0, 1);
        const TENG_Point d{0.96, 0.28}, nrm{-0.28, 0.96};
        for (int i = 0; i < 30; ++i) {
            double at = 3 * u(rng);
            for (int k = 0; k < 8; ++k) {
                const double len = 1 + 2 * u(rng);
                const TENG_Point o = (i * 0.08) * nrm + at * d;
                v.push_back({o, o + len * d, o + len * d + 0.05 * nrm, o + 0.05 * nrm});
                at += len + 0.07 * u(rng);
            }
        }
        cases.push_back({"broken strands", 0, v, false});
    }
    {
        // A zigzag of long nearly upright strokes going across and back in two passes
        // that lean differently (strokes of the passes cross at small angles), strokes
        // closer and farther apart than the tolerance, their ends staggered: strokes
        // long against the cells, so that the grid takes its widest cells.
        std::vector<TENG_Point> p;
        std::uniform_real_distribution<double> u(-1, 1);
        for (int i = 0; i < 300; ++i) p.push_back({0.05 * i + 0.02 * u(rng), (i % 2 == 0 ? 0 : 30) + 0.5 * u(rng)});
        for (int i = 299; i >= 0; --i)
            p.push_back({0.05 * i + 0.025 + (i % 2 == 0 ? 0.6 : 0) + 0.02 * u(rng), (i % 2 == 0 ? 30 : 0) + 0.5 * u(rng)});
        cases.push_back({"zigzag of long strokes", 0, {p}, false});
    }
    // Long strokes whose cells pair them through their pieces along the cell's way:
    // by where the pieces lie at the two ends of their span, near each other at an
    // end or in other orders at the two ends.
    auto strand = [](TENG_Point a, TENG_Point b, double w) {
        const TENG_Point d = b - a;
        const double len = std::sqrt(d.x * d.x + d.y * d.y);
        const TENG_Point nrm{-d.y / len * w, d.x / len * w};
        return std::vector<TENG_Point>{a, b, b + nrm, a + nrm};
    };
    {
        // Two bundles leaning slightly apart: each stroke of the one crosses strokes of
        // the other at small angles inside cells, away from their ends, and lies
        // farther apart than the tolerance from them elsewhere in those cells.
        std::vector<std::vector<TENG_Point>> v;
        for (int i = 0; i < 30; ++i) {
            v.push_back(strand({0, 1.6 * i}, {40, 1.6 * i + 6.0}, 0.005));
            v.push_back(strand({0.3, 1.6 * i + 0.8}, {40.3, 1.6 * i + 0.8 - 6.0}, 0.005));
        }
        cases.push_back({"strokes crossing at small angles", 0, v, false});
    }
    {
        // Pairs of strokes converging towards a point beyond their ends (the one or
        // the other), so that they come within the tolerance of each other (or just
        // fail to) only over the last stretch before those ends: near at one end of a
        // cell's span, not at the other.
        std::vector<std::vector<TENG_Point>> v;
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 30; ++i) {
            const double y = 2.0 * i, end = 30 + 10 * u(rng), beyond = i % 3 == 2 ? 3.5 : 0.3 + 0.4 * u(rng);
            const double lift = 0.45, near = lift * beyond / (end + beyond);
            v.push_back(strand({0, y}, {end, y}, 0.005));
            if (i % 2 == 0)
                v.push_back(strand({0, y + lift}, {end, y + near}, -0.005));
            else
                v.push_back(strand({0, y + near}, {end, y + lift}, -0.005));
        }
        cases.push_back({"strokes converging beyond their ends", 0, v, false});
    }
    {
        // A bundle of long strokes with some ending inside its cells beside others
        // (closer and farther than the tolerance) and some steep strokes across it, so
        // that the cells also hold pieces that do not run along their way.
        std::vector<std::vector<TENG_Point>> v;
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<double> ys;
        for (int i = 0; i < 40; ++i) {
            const double y = 1.2 * i + 0.02 * u(rng), from = 8 * u(rng), to = 32 + 8 * u(rng);
            ys.push_back(y);
            v.push_back(strand({from, y}, {to, y}, 0.01));
        }
        for (int i = 0; i < 30; ++i) {
            // Beside a long stroke, at the tolerance's distance or a little beyond.
            const double x = 1 + 30 * u(rng), y = ys[static_cast<std::size_t>(i)] + 0.01, len = 0.5 + 6 * u(rng);
            const double off = (i % 2 == 0 ? 0.02 : 0.045) + 0.01 * u(rng);
            v.push_back(strand({x, y + off}, {x + len, y + off + 0.004 * u(rng)}, 0.004));
        }
        for (int i = 0; i < 4; ++i) v.push_back(strand({4.0 + 9 * i, -0.5}, {7.0 + 9 * i, 48}, 0.02));
        // Short steep ticks just above and just below long strokes, and some across.
        for (int i = 0; i < 36; ++i) {
            const double x = 9 + 20 * u(rng), y = ys[static_cast<std::size_t>(i)], gap = i % 3 == 2 ? -0.1 : 0.015 + 0.03 * u(rng);
            const double dir = i % 2 == 0 ? 1 : -1;
            v.push_back(strand({x, y + 0.005 + dir * (0.005 + gap)}, {x + 0.06, y + 0.005 + dir * (0.35 + gap)}, 0.004));
        }
        cases.push_back({"bundle with ends and steep strokes", 0, v, false});
    }
    {
        // A few strands far from the rest (the grid covers the bulk of the set and
        // puts them in its outer cells), some of them meeting each other.
        std::vector<std::vector<TENG_Point>> v = NearStrands(rng);
        v.push_back(TENG_Rect(1e9, 1e9, 1e9 + 2, 1e9 + 1));
        v.push_back(TENG_Rect(1e9 + 1, 1e9 + 0.5, 1e9 + 3, 1e9 + 2));
        v.push_back(TENG_Rect(-5e8, 3, -5e8 + 1, 4));
        v.push_back({{0, 5}, {1e9 + 1, 1e9 + 0.75}, {1e9 + 1, 1e9 + 0.8}});
        cases.push_back({"strands and far outliers", 0, v, false});
    }
    // The detection gives the records of testing every pair, in table order: by
    // their first segment, then their second.
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        TENG_SpathSet s;
        TENG_InitSet(s);
        for (const auto& p : c.polygons) TENG_AddPolygon(s, p);
        if (c.circles)
            for (int i = 0; i < 12; ++i) TENG_AddCircle(s, std::cos(i) * 9, std::sin(i) * 9, 2 + 0.3 * i);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        const std::vector<Record> inTable = TableRecords(s);
        const std::vector<Record> found = Records(s);
        const std::vector<Record> all = AllPairs(s, s.tol, eps);
        EXPECT_GT(all.size(), 0u);
        EXPECT_EQ(found.size(), all.size());
        std::vector<Record> missing;
        std::set_difference(all.begin(), all.end(), found.begin(), found.end(), std::back_inserter(missing));
        EXPECT_TRUE(missing.empty());
        if (!missing.empty()) {
            const Record& m = missing.front();
            ADD_FAILURE() << "first missing: spath " << std::get<0>(m) << " seg " << std::get<1>(m) << " / spath "
                          << std::get<2>(m) << " seg " << std::get<3>(m) << " dir " << std::get<4>(m);
        }
        auto pairOf = [](const Record& r) { return std::make_tuple(std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r)); };
        EXPECT_TRUE(std::is_sorted(inTable.begin(), inTable.end(),
                                   [&](const Record& x, const Record& y) { return pairOf(x) < pairOf(y); }))
            << "the records are not in the order of their segments";
    }
    TENG_Engine().Reset();
}

// A later attempt of an analysis (a smaller tolerance on the same segments) reuses
// the lists the attempt before kept with the set; it gives the records of a
// detection of its own, also when the segments changed in between or its reach is
// the larger.
TEST(CrossingsTest, LaterAttemptFindsTheRecordsOfItsOwn) {
    struct Case {
        const char* name;
        double scale;  // of the tolerance of the later attempt
        bool move;     // a corner of the star moves before the later attempt
    };
    const Case cases[] = {
        {"same segments, smaller tolerance", 0.05, false},
        {"a corner moved", 0.05, true},
        {"a corner moved, same tolerance", 1.0, true},
        {"larger tolerance", 3.0, false},
    };
    auto fill = [](TENG_SpathSet& s, bool move) {
        std::mt19937 rng(5);
        std::vector<TENG_Point> star = Star(300, 3, 60, 100, rng);
        if (move) star[17] = star[17] + TENG_Point{7.5, -4.25};
        TENG_AddPolygon(s, star);
        for (const auto& p : NearStrands(rng)) TENG_AddPolygon(s, p);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        const double eps = TENG_Engine().coordinateTolerance;
        TENG_SpathSet again, fresh;
        TENG_InitSet(again);
        TENG_InitSet(fresh);
        fill(again, false);
        fill(fresh, c.move);
        find_crossings(again, again.tol, eps, again.same_side_tol, again.opposite_side_tol, 1, 1, nullptr);
        const std::vector<Record> first = TableRecords(again);
        // The later attempt, on the same set (its segments moved where the case says).
        if (c.move) {
            again.Clear();
            fill(again, true);
        }
        again.second_attempt = 1;
        again.tol *= c.scale;
        find_crossings(again, again.tol, eps, again.same_side_tol, again.opposite_side_tol, 1, 1, nullptr);
        fresh.tol *= c.scale;
        find_crossings(fresh, fresh.tol, eps, fresh.same_side_tol, fresh.opposite_side_tol, 1, 1, nullptr);
        const std::vector<Record> later = TableRecords(again), own = TableRecords(fresh);
        EXPECT_GT(own.size(), 0u);
        EXPECT_TRUE(later == own) << later.size() << " records against " << own.size();
        if (c.scale != 1.0 || c.move) {
            EXPECT_FALSE(first == own);  // the case changes what is found
        }
        TENG_Engine().Reset();
    }
}

// The whole simplification gives the outline the polygon library gives for the
// union (nonzero) of the same polygons: the crossings it is built from are all
// there, on sets of one self-crossing spath, of many spaths lying about at random
// and of shared edges.
TEST(CrossingsTest, SimplifiedOutlinesAgreeWithThePolygonLibrary) {
    std::mt19937 rng(3);
    struct Case {
        const char* name;
        std::vector<std::vector<TENG_Point>> polygons;
    };
    std::vector<Case> cases;
    cases.push_back({"star of 1000", {Star(1000, 3, 60, 100, rng)}});
    {
        std::uniform_real_distribution<double> u(0, 60);
        std::vector<std::vector<TENG_Point>> r;
        for (int i = 0; i < 150; ++i) {
            const double x = u(rng), y = u(rng);
            r.push_back(TENG_Rect(x, y, x + 5 + u(rng) / 6, y + 5 + u(rng) / 6));
        }
        cases.push_back({"overlapping rectangles", r});
    }
    {
        // Random triangles, some of them turned the other way.
        std::uniform_real_distribution<double> u(0, 40);
        std::vector<std::vector<TENG_Point>> r;
        for (int i = 0; i < 120; ++i) {
            const TENG_Point o{u(rng), u(rng)};
            std::vector<TENG_Point> t = {o, o + TENG_Point{3 + u(rng) / 4, u(rng) / 8}, o + TENG_Point{u(rng) / 8, 3 + u(rng) / 4}};
            if (i % 4 == 0) std::reverse(t.begin(), t.end());
            r.push_back(t);
        }
        cases.push_back({"triangles both ways", r});
    }
    cases.push_back({"grid of shared edges", Grid(true)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        TENG_SpathSet src, dst;
        TENG_InitSet(src);
        TENG_InitSet(dst);
        for (const auto& p : c.polygons) TENG_AddPolygon(src, p);
        EXPECT_EQ(simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1), 1);
        const TENG_ResultMeasure m = TENG_Measure(dst);
        const double peer = TENG_PeerArea(c.polygons, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_GT(m.area, 0);
        EXPECT_NEAR(m.area, peer, 1e-4 * peer);
    }
    TENG_Engine().Reset();
}

// A stack of identical outlines gives the square of their number in crossing
// records: beyond the engine's limit the detection stops with a coded error (and
// simplify_path leaves the tolerance as it was); within it the stack simplifies to
// the one outline. A stack of long thin triangles fills the grid's cells with
// pieces running one way, their stretches lying on each other.
TEST(CrossingsTest, StackOfIdenticalOutlinesIsBounded) {
    struct Case {
        const char* name;
        int recordLimit;
        bool fails;
        bool triangles = false;  // a stack of long thin triangles, not of rectangles
    };
    const Case cases[] = {
        {"over the record limit", 200, true},
        {"within the limit", 1 << 21, false},
        {"triangles over the record limit", 200, true, true},
        {"triangles within the limit", 1 << 21, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        TENG_Engine().crossingRecordLimit = c.recordLimit;
        TENG_SpathSet src, dst;
        TENG_InitSet(src);
        TENG_InitSet(dst);
        // The triangle: 40 long, 1 wide at its middle, of area 20.
        const TENG_Point d{0.6, 0.8}, nrm{-0.8, 0.6};
        const std::vector<TENG_Point> triangle = {{0, 0}, 40.0 * d, 20.0 * d + 1.0 * nrm};
        for (int i = 0; i < 40; ++i)
            TENG_AddPolygon(src, c.triangles ? triangle : TENG_Rect(0, 0, 3, 2));
        const double tol = src.tol;
        if (c.fails) {
            int code = 0;
            try {
                simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1);
            } catch (const TENG_Exception& e) {
                code = e.GetCode();
            }
            EXPECT_EQ(code, 1227001);
            EXPECT_EQ(src.tol, tol);
            EXPECT_EQ(TENG_Engine().retryFlag, 0);
        } else {
            ASSERT_EQ(simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1), 1);
            const TENG_ResultMeasure m = TENG_Measure(dst);
            EXPECT_EQ(m.spaths, 1);
            EXPECT_NEAR(std::fabs(m.area), c.triangles ? 20.0 : 6.0, 1e-6);
        }
    }
    TENG_Engine().Reset();
}

// Detection told that a number of overlap records is enough stops there: what it
// holds then is the start of what the whole detection makes, in the same order,
// with at least that many overlaps and more than 1000 records. A stack of outlines
// that lie on each other simplifies to the one outline, the analysis dropping the
// first records and detecting again with smaller side tolerances.
TEST(CrossingsTest, DetectionStopsWhenOverlapsAreEnough) {
    std::vector<TENG_Point> zigzag;
    for (int i = 0; i <= 30; ++i) zigzag.push_back({i * 1.0, (i % 2) * 0.7});
    zigzag.push_back({30, -3});
    zigzag.push_back({0, -3});
    {
        std::vector<Record> rec[2];
        int overlaps[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            UseEngine(run == 0 ? 0 : 1500);
            TENG_SpathSet s;
            TENG_InitSet(s);
            for (int k = 0; k < 12; ++k) TENG_AddPolygon(s, zigzag);
            find_crossings(s, s.tol, TENG_Engine().coordinateTolerance, s.same_side_tol, s.opposite_side_tol, 1, 1,
                           nullptr);
            for (int i = 0; i < s.crossings.count; ++i) {
                rec[run].push_back(Key(s.Crossing(i)));
                if (s.Crossing(i).dir > 1) ++overlaps[run];
            }
        }
        ASSERT_GT(overlaps[0], 1500);
        EXPECT_GE(overlaps[1], 1500);
        EXPECT_GT(rec[1].size(), 1000u);
        EXPECT_LT(rec[1].size(), rec[0].size());
        ASSERT_LE(rec[1].size(), rec[0].size());
        EXPECT_TRUE(std::equal(rec[1].begin(), rec[1].end(), rec[0].begin()));
    }
    // Through the analysis: a stack of rectangles has too many overlaps, the
    // outline is the rectangle's own, and the stop is off again afterwards.
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 6.02e-11;
    TENG_SpathSet src, dst;
    TENG_InitSet(src);
    TENG_InitSet(dst);
    for (int k = 0; k < 40; ++k) TENG_AddPolygon(src, TENG_Rect(0, 0, 3, 2));
    ASSERT_EQ(simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1), 1);
    EXPECT_EQ(TENG_Engine().crossingOverlapStop, 0);
    const TENG_ResultMeasure m = TENG_Measure(dst);
    EXPECT_EQ(m.spaths, 1);
    EXPECT_NEAR(std::fabs(m.area), 6.0, 1e-6);
    TENG_Engine().Reset();
}

// Squares laid over one another, each moved one unit along the diagonal: every
// two of them cross twice, the many of them far more often than they have
// segments. Such an outline is too deep to analyse: its detection stops a few
// records past its cap (more records than 16 a segment, and more than 2^18),
// marking the set overworked, and the analysis gives up at once, without a
// second attempt. Fewer squares are analysed into their one outline.
TEST(CrossingsTest, AnOutlineCrossingItselfAtEveryLayerIsGivenUp) {
    const long long cap = 1 << 18;
    struct Case {
        const char* name;
        int squares;
        bool givenUp;
    } cases[] = {
        {"600 squares: 359,400 crossings", 600, true},
        {"150 squares: 22,350 crossings", 150, false},
    };
    static int attempts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        TENG_SpathSet s;
        TENG_InitSet(s);
        for (int i = 0; i < c.squares; ++i) TENG_AddPolygon(s, TENG_Rect(i, i, i + 1000, i + 1000));
        find_crossings(s, s.tol, TENG_Engine().coordinateTolerance, s.same_side_tol, s.opposite_side_tol, 1, 1,
                       nullptr);
        EXPECT_EQ(s.overworked != 0, c.givenUp);
        if (c.givenUp) {
            // One pair of squares gives two records.
            EXPECT_LE(s.crossings.count, cap + 2);
        } else {
            EXPECT_EQ(s.crossings.count, c.squares * (c.squares - 1));
        }

        TENG_SpathSet src, dst;
        TENG_InitSet(src);
        TENG_InitSet(dst);
        for (int i = 0; i < c.squares; ++i) TENG_AddPolygon(src, TENG_Rect(i, i, i + 1000, i + 1000));
        const double tol = src.tol;
        attempts = 0;
        TENG_Engine().analysisProbe = [](int) { ++attempts; };
        const int ok = simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1);
        TENG_Engine().analysisProbe = nullptr;
        EXPECT_EQ(ok, c.givenUp ? 0 : 1);
        EXPECT_EQ(attempts, 1);
        EXPECT_LE(src.crossings.count, c.givenUp ? cap + 2 : c.squares * (c.squares - 1));
        EXPECT_EQ(src.tol, tol);
        EXPECT_EQ(TENG_Engine().retryFlag, 0);
        if (!c.givenUp) {
            EXPECT_EQ(TENG_Measure(dst).spaths, 1);
        }
    }
    TENG_Engine().Reset();
}

// Spaths of one known-simple range are never paired with each other (they may
// cross), every other pair is: the records are those of testing every pair outside
// the ranges, whatever the spaths' sizes (one segment, a few, many) and order.
TEST(CrossingsTest, KnownSimpleRangesLeaveOutTheirOwnPairs) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0, 1);
    auto rects = [&](int n, double side) {
        std::vector<TENG_Polygon> v;
        for (int i = 0; i < n; ++i) {
            const double x = u(rng) * side, y = u(rng) * side;
            v.push_back(TENG_Rect(x, y, x + 2 + 6 * u(rng), y + 2 + 6 * u(rng), i % 3 != 0));
        }
        return v;
    };
    auto ring = [&](int n, double cx, double cy, double r) {
        TENG_Polygon p;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, rr = r * (0.8 + 0.4 * u(rng));
            p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        return p;
    };
    struct Case {
        const char* name;
        std::vector<TENG_Polygon> polygons;
        int circles;
        std::vector<int> ranges;  // pairs of first and last spath, -1 ended; empty: none
    };
    std::vector<Case> cases;
    cases.push_back({"rectangles, no ranges", rects(150, 60), 0, {}});
    cases.push_back({"rectangles, two ranges", rects(150, 60), 0, {0, 69, 70, 149, -1, -1}});
    cases.push_back({"range, free spaths, range", rects(120, 50), 0, {0, 29, 80, 119, -1, -1}});
    {
        // Spaths of more than 24 segments (binary levels within the spath), of one
        // segment, and circles of cubics, in a set without ranges and with two.
        std::vector<TENG_Polygon> v = rects(40, 40);
        for (int i = 0; i < 12; ++i) v.push_back(ring(20 + 9 * i, u(rng) * 40, u(rng) * 40, 3 + 6 * u(rng)));
        v.push_back({{10, 10}});
        v.push_back({{20.5, 20.5}});
        cases.push_back({"rings and points, no ranges", v, 10, {}});
        cases.push_back({"rings and points, two ranges", v, 10, {0, 31, 32, 63, -1, -1}});
    }
    {
        // Long thin strokes over one another in a narrow band: boxes over many cells.
        std::vector<TENG_Polygon> v;
        for (int i = 0; i < 60; ++i) {
            const double y = u(rng) * 3;
            v.push_back({{0, y}, {80, y + 0.5}, {80, y + 0.52}, {0, y + 0.03}});
        }
        for (int i = 0; i < 60; ++i) v.push_back(TENG_Rect(i * 1.3, 0, i * 1.3 + 0.7, 4));
        cases.push_back({"strokes and posts", v, 0, {}});
    }
    cases.push_back({"one range holding everything", rects(60, 30), 0, {0, 59, -1, -1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseEngine();
        TENG_SpathSet s;
        TENG_InitSet(s);
        for (const auto& p : c.polygons) TENG_AddPolygon(s, p);
        for (int i = 0; i < c.circles; ++i) TENG_AddCircle(s, 4 * i, 20 + std::sin(i) * 9, 2 + 0.3 * i);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1,
                       c.ranges.empty() ? nullptr : c.ranges.data());
        const std::vector<Record> found = Records(s);
        const std::vector<Record> all = AllPairs(s, s.tol, eps, c.ranges);
        const std::vector<Record> unranged = AllPairs(s, s.tol, eps);
        if (c.ranges.size() > 2 && c.ranges[1] - c.ranges[0] + 1 == static_cast<int>(c.polygons.size())) {
            EXPECT_TRUE(found.empty());
        } else {
            EXPECT_GT(found.size(), 20u);
        }
        if (!c.ranges.empty()) {
            EXPECT_LT(all.size(), unranged.size());  // the ranges' spaths do cross
        }
        EXPECT_TRUE(found == all) << found.size() << " records against " << all.size();
    }
    TENG_Engine().Reset();
}

// A first attempt that stops at enough overlaps has not paired every segment: a
// later attempt on the same set (with the lists the first kept) finds the records
// of a detection of its own, at the same reach too. The overlapping stack comes
// first in the set, the star crossing it after it, so that the stop falls before
// the star's pairs.
TEST(CrossingsTest, LaterAttemptAfterAnEarlyStopFindsTheRecordsOfItsOwn) {
    struct Case {
        const char* name;
        double sideScale;  // of the side tolerances of the later attempt
        bool move;         // a corner of the star moves before the later attempt
    };
    const Case cases[] = {{"side tolerances reduced as the analysis does", 0.0001, false},
                          {"same reach", 1.0, false},
                          {"larger reach", 3.0, false},
                          {"a corner moved, side tolerances reduced", 0.0001, true}};
    std::vector<TENG_Point> zigzag;
    for (int i = 0; i <= 30; ++i) zigzag.push_back({i * 1.0, (i % 2) * 0.7});
    zigzag.push_back({30, -3});
    zigzag.push_back({0, -3});
    auto add = [&](TENG_SpathSet& s, bool move) {
        for (int k = 0; k < 12; ++k) TENG_AddPolygon(s, zigzag);
        std::mt19937 rng(7);
        std::vector<TENG_Point> star = Star(300, 7, 2, 14, rng);
        for (TENG_Point& p : star) p = p + TENG_Point{15, 0};
        if (move) star[40] = TENG_Point{1.5, -2.75};  // into the stack, far from where it was
        TENG_AddPolygon(s, star);
    };
    auto fill = [&](TENG_SpathSet& s, bool move) {
        TENG_InitSet(s);
        add(s, move);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto use = [&](int stop) { UseEngine(stop); };
        const double eps = 6.02e-11;
        TENG_SpathSet whole, again, fresh;
        use(0);
        fill(whole, false);
        find_crossings(whole, whole.tol, eps, whole.same_side_tol, whole.opposite_side_tol, 1, 1, nullptr);
        use(1500);
        fill(again, false);
        find_crossings(again, again.tol, eps, again.same_side_tol, again.opposite_side_tol, 1, 1, nullptr);
        ASSERT_LT(again.crossings.count, whole.crossings.count) << "the first attempt does not stop early";
        use(0);
        if (c.move) {
            again.Clear();
            add(again, true);
        }
        again.second_attempt = 1;
        again.same_side_tol *= c.sideScale;
        again.opposite_side_tol *= c.sideScale;
        find_crossings(again, again.tol, eps, again.same_side_tol, again.opposite_side_tol, 1, 1, nullptr);
        fill(fresh, c.move);
        fresh.same_side_tol *= c.sideScale;
        fresh.opposite_side_tol *= c.sideScale;
        find_crossings(fresh, fresh.tol, eps, fresh.same_side_tol, fresh.opposite_side_tol, 1, 1, nullptr);
        const std::vector<Record> later = TableRecords(again), own = TableRecords(fresh);
        int starRecords = 0;
        for (const Record& r : own) starRecords += std::get<0>(r) == 12 || std::get<2>(r) == 12 ? 1 : 0;
        EXPECT_GT(starRecords, 0);
        EXPECT_TRUE(later == own) << later.size() << " records against " << own.size();
    }
    TENG_Engine().Reset();
}

// Consecutive straight segments are told apart from their common end without the
// root and the division where the squares differ by far more than rounding; the
// answer must stay that of the root and the division everywhere, also right at the
// tolerance, for segments about as long as it, at the ends of the range of sizes
// and for coordinates that are not numbers.
TEST(CrossingsTest, ConsecutiveLinesDivergeAsByRootAndDivision) {
    auto byRoot = [](const TENG_LinePart& l1, const TENG_LinePart& l2, int whichEnd, double D) {
        const TENG_Point a{l1.x0, l1.y0}, b{l1.x1, l1.y1};
        const double len = std::sqrt(TENG_Len2(b - a));
        if (len < D) return 0;
        const TENG_Point far = whichEnd ? TENG_Point{l2.x1, l2.y1} : TENG_Point{l2.x0, l2.y0};
        return std::fabs(TENG_Cross(far - a, b - a)) / len >= D ? 1 : 0;
    };
    struct Case {
        const char* name;
        double length, away, D, size;  // first segment's length, far end's distance from its line
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<Case> cases = {{"far apart", 10, 5, 0.03, 1},         {"close along", 10, 0.001, 0.03, 1},
                               {"at the tolerance", 10, 0.03, 0.03, 1}, {"as long as the tolerance", 0.03, 1, 0.03, 1},
                               {"no length", 0, 1, 0.03, 1},            {"tiny", 1e-150, 1e-150, 1e-151, 1e-150},
                               {"huge", 1e150, 1e150, 1e149, 1e150},     {"tolerance none", 10, 0, 0, 1},
                               {"not a number", nan, 1, 0.03, 1},       {"endless", inf, 1, 0.03, 1},
                               {"endless tolerance", 10, 1, inf, 1}};
    // Right at the edges, a few roundings either way.
    for (double f : {1 - 4e-16, 1 - 2e-16, 1 + 2e-16, 1 + 4e-16, 1 - 1e-9, 1 + 1e-9, 1 - 2e-9, 1 + 2e-9}) {
        cases.push_back({"far end at the edge", 10, 0.03 * f, 0.03, 1});
        cases.push_back({"length at the edge", 0.03 * f, 1, 0.03, 1});
        cases.push_back({"both at the edge", 0.03 * f, 0.03 * f, 0.03, 1});
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI), at(-1000, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 64; ++k) {
            // The same shape turned and moved: the roundings fall differently each time.
            const double t = turn(rng), cs = std::cos(t), sn = std::sin(t);
            const TENG_Point o{at(rng) * c.size, at(rng) * c.size}, u{cs, sn}, v{-sn, cs};
            const TENG_Point a = o, b = o + c.length * u, far = b + (0.5 * c.length) * u + c.away * v;
            const TENG_LinePart l1{a.x, a.y, b.x, b.y};
            for (int whichEnd : {0, 1}) {
                const TENG_LinePart l2 = whichEnd ? TENG_LinePart{b.x, b.y, far.x, far.y} : TENG_LinePart{far.x, far.y, a.x, a.y};
                EXPECT_EQ(adjacent_lines_diverge(l1, l2, whichEnd, c.D), byRoot(l1, l2, whichEnd, c.D)) << "turn " << k;
            }
        }
    }
    // Along the axes, where the products round least: the far end and the length a
    // few units in the last place either side of the tolerance, for many lengths.
    std::uniform_real_distribution<double> length(0.01, 100);
    for (double D : {0.03, 0.1, 1.0 / 3, 7.0}) {
        for (int n = 0; n < 200; ++n) {
            const double L = length(rng);
            for (int j = -8; j <= 8; ++j) {
                const double d = D * (1 + j * 0x1p-53), len = D * (1 + j * 0x1p-53);
                SCOPED_TRACE(::testing::Message() << "D " << D << " L " << L << " step " << j);
                for (int whichEnd : {0, 1}) {
                    const TENG_LinePart along{0, 0, L, 0}, shortOne{0, 0, 0, len};
                    const TENG_LinePart l2 = whichEnd ? TENG_LinePart{L, 0, 2 * L, d} : TENG_LinePart{-L, d, 0, 0};
                    const TENG_LinePart l3 = whichEnd ? TENG_LinePart{0, len, -5 * D, len} : TENG_LinePart{-5 * D, 0, 0, 0};
                    ASSERT_EQ(adjacent_lines_diverge(along, l2, whichEnd, D), byRoot(along, l2, whichEnd, D));
                    ASSERT_EQ(adjacent_lines_diverge(shortOne, l3, whichEnd, D), byRoot(shortOne, l3, whichEnd, D));
                }
            }
        }
    }
}
