#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "TENG/TENG_BandCrossing.h"
#include "TENG/TENG_CubicFit.h"
#include "TENG/TENG_GVec.h"
#include "TENG/TENG_Intersect.h"
#include "TENG/TENG_Positions.h"
#include "TENG_TestShapes.h"

namespace {
const TENG_IsectTol kTol{0.03, 1e-10, 1.0, 1.0, 0.01};
}

TEST(TENG_Intersect, PerpendicularLinesCrossOnceInTheirMiddles) {
    TENG_Crossing rec[8];
    int n = 0;
    const TENG_LinePart a{0, 0, 2, 0}, b{1, -1, 1, 1};
    ASSERT_EQ(intersect_lines(a, b, n, rec, 8, kTol), 1);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(rec[0].l[0], 0.5, 1e-12);
    EXPECT_NEAR(rec[0].l[1], 0.5, 1e-12);
    EXPECT_NEAR(rec[0].xy[0].x, 1, 1e-12);
    EXPECT_NEAR(rec[0].xy[0].y, 0, 1e-12);
    // b passes from the left of a (y > 0) to its right: b runs downwards gives +1.
    EXPECT_EQ(rec[0].dir, -1);
    const TENG_LinePart down{1, 1, 1, -1};
    ASSERT_EQ(intersect_lines(a, down, n, rec, 8, kTol), 1);
    EXPECT_EQ(rec[0].dir, 1);
}

TEST(TENG_Intersect, CollinearOverlapsGiveAPairOfRecords) {
    TENG_Crossing rec[8];
    int n = 0;
    const TENG_LinePart a{0, 0, 2, 0};
    const TENG_LinePart same{1, 0, 3, 0};
    ASSERT_EQ(intersect_lines(a, same, n, rec, 8, kTol), 1);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rec[0].dir, 2);
    EXPECT_EQ(rec[1].dir, 3 + static_cast<int>(10 * 1.0 / 0.03 + 0.5));
    EXPECT_NEAR(rec[0].l[0], 0.5, 1e-9);
    EXPECT_NEAR(rec[1].l[0], 1.0, 1e-9);
    EXPECT_NEAR(rec[0].l[1], 0.0, 1e-9);
    EXPECT_NEAR(rec[1].l[1], 0.5, 1e-9);
    const TENG_LinePart against{3, 0, 1, 0};
    ASSERT_EQ(intersect_lines(a, against, n, rec, 8, kTol), 1);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rec[0].dir, -2);
    EXPECT_GT(rec[0].l[1], rec[1].l[1]);
}

// intersect_lines keeps the records of intersect_segments over the same lines,
// except a crossing of a pair that also overlaps: the overlap's two records
// stand alone, the same to the bit, and need the same room.
TEST(TENG_Intersect, LinesKeepTheSegmentRecordsWithOverlapsReplacingCrossings) {
    struct Case {
        const char* name;
        TENG_LinePart a, b;
        int segmentRecords;  // of intersect_segments: crossing first, then overlap
        int lineRecords;
    };
    const Case cases[] = {
        {"crossing only", {0, 0, 2, 0}, {1, -1, 1, 1}, 1, 1},
        {"overlap, same way", {0, 0, 2, 0}, {1, 0.001, 3, 0.001}, 2, 2},
        {"overlap, against", {0, 0, 2, 0}, {3, 0.001, 1, 0.001}, 2, 2},
        {"crossing within an overlap, same way", {0, 0, 2, 0}, {0, -0.01, 2, 0.01}, 3, 2},
        {"crossing within an overlap, against", {0, 0, 2, 0}, {2, 0.01, 0, -0.01}, 3, 2},
        {"apart", {0, 0, 2, 0}, {0, 1, 2, 1}, 0, 0},
    };
    const double t = kTol.same_side * kTol.scale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TENG_Crossing seg[8], lin[8];
        int ns = 0, nl = 0;
        ASSERT_EQ(intersect_segments(
                      TENG_LineStart(c.a), TENG_LineEnd(c.a), TENG_LineStart(c.b), TENG_LineEnd(c.b), ns, seg, 8,
                      {kTol.scale, t, kTol.opposite_side * kTol.scale, kTol.min_overlap * kTol.scale, kTol.eps}),
                  1);
        ASSERT_EQ(ns, c.segmentRecords);
        ASSERT_EQ(intersect_lines(c.a, c.b, nl, lin, 8, kTol), 1);
        ASSERT_EQ(nl, c.lineRecords);
        const int skip = ns - nl;
        if (skip == 1) {
            EXPECT_EQ(std::abs(seg[0].dir), 1);
        }
        for (int i = 0; i < nl; ++i) EXPECT_EQ(std::memcmp(&lin[i], &seg[i + skip], sizeof(TENG_Crossing)), 0) << i;
        // Named records: the same but for the spaths and segments they name.
        TENG_Crossing named[8];
        int nn = 0;
        ASSERT_EQ(intersect_lines_of(c.a, c.b, TENG_PartIds{{3, 5}, {7, 9}}, nn, named, 8, kTol), 1);
        ASSERT_EQ(nn, nl);
        for (int i = 0; i < nn; ++i) {
            EXPECT_EQ(named[i].spath[0], 3);
            EXPECT_EQ(named[i].spath[1], 5);
            EXPECT_EQ(named[i].seg[0], 7);
            EXPECT_EQ(named[i].seg[1], 9);
            TENG_Crossing unnamed = named[i];
            unnamed.spath[0] = unnamed.spath[1] = unnamed.seg[0] = unnamed.seg[1] = 0;
            EXPECT_EQ(std::memcmp(&unnamed, &lin[i], sizeof(TENG_Crossing)), 0) << i;
        }
        // Room for the records and one more, as intersect_segments needs it.
        int n = 0;
        EXPECT_EQ(intersect_lines(c.a, c.b, n, lin, ns + 1, kTol), 1);
        EXPECT_EQ(n, nl);
        if (ns > 0) {
            EXPECT_EQ(intersect_lines(c.a, c.b, n, lin, ns, kTol), 0);
        }
    }
}

// A segment's values made once (first_line) and tested against many partners give
// the records and answers of intersect_lines_of, to the bit: near misses, touches
// at the ends, crossings just beyond an end, collinear and almost collinear runs,
// partners within the side tolerance, short and empty segments, and room for too
// few records.
TEST(TENG_Intersect, FirstLineValuesGiveTheRecordsOfTheSingleTest) {
    const double t = kTol.same_side * kTol.scale;
    struct Case {
        const char* name;
        TENG_LinePart a, b;
    };
    const Case cases[] = {
        {"crossing", {0, 0, 2, 0}, {1, -1, 1, 1}},
        {"near miss beyond the end", {0, 0, 2, 0}, {2 + 1e-9, -1, 2 + 1e-9, 1}},
        {"touching at the end", {0, 0, 2, 0}, {2, 0, 3, 1}},
        {"touching end to start", {0, 0, 2, 0}, {2, 0, 2, 1}},
        {"crossing just within the rounding of the end", {0, 0, 2, 0}, {2 + 1e-12, -1, 2 - 1e-12, 1}},
        {"partner within the side tolerance", {0, 0, 2, 0}, {0.5, t / 2, 1.5, t / 3}},
        {"partner just beyond the side tolerance", {0, 0, 2, 0}, {0.5, t * 1.0001, 1.5, t * 1.0001}},
        {"collinear, same way", {0, 0, 2, 0}, {1, 0, 3, 0}},
        {"collinear, against", {0, 0, 2, 0}, {3, 0, 1, 0}},
        {"almost collinear crossing", {0, 0, 2, 0}, {0, -0.01, 2, 0.01}},
        {"inside, shorter", {0, 0, 2, 0}, {0.5, 0.001, 0.6, 0.001}},
        {"beyond both ends", {0, 0, 2, 0}, {-2, 0.001, 4, 0.001}},
        {"end on the line", {0, 0, 2, 0}, {1, 0, 1, 1}},
        {"apart", {0, 0, 2, 0}, {0, 1, 2, 1}},
        {"boxes apart", {0, 0, 2, 0}, {5, -1, 5, 1}},
        {"empty partner", {0, 0, 2, 0}, {1, 0, 1, 0}},
        {"empty first", {1, 0, 1, 0}, {0, 0, 2, 0}},
        {"slanting", {0.1, 0.2, 3.7, 2.9}, {3.0, 0.1, 0.4, 2.8}},
        {"large coordinates", {1e6, 1e6, 1e6 + 2, 1e6}, {1e6 + 1, 1e6 - 1, 1e6 + 1, 1e6 + 1}},
    };
    auto same = [](const TENG_LinePart& a, const TENG_LinePart& b, int capacity) {
        const TENG_PartIds ids{{3, 5}, {7, 9}};
        TENG_Crossing once[8], single[8];
        std::memset(once, 0, sizeof once);
        std::memset(single, 0, sizeof single);
        int n1 = -1, n2 = -1;
        TENG_FirstLine f;
        first_line(a, kTol, f);
        const int r1 = intersect_first_line(f, b, ids, n1, once, capacity);
        const int r2 = intersect_lines_of(a, b, ids, n2, single, capacity, kTol);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(std::memcmp(once, single, sizeof once), 0);
        return n2;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int capacity : {8, 3, 2, 1}) {
            SCOPED_TRACE(capacity);
            same(c.a, c.b, capacity);
            same(c.b, c.a, capacity);
        }
    }
    // Partners scattered about one segment, near it, at all angles and lengths:
    // crossings, misses and runs along it alike.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> near(-0.1, 2.1), off(-4 * t, 4 * t), far(-3, 3);
    const TENG_LinePart a{0, 0, 2, 0};
    int withRecords = 0;
    for (int i = 0; i < 4000; ++i) {
        const bool along = i % 2 == 0;
        const TENG_LinePart b = along ? TENG_LinePart{near(rng), off(rng), near(rng), off(rng)}
                                      : TENG_LinePart{near(rng), far(rng), near(rng), far(rng)};
        if (same(a, b, 8) > 0) ++withRecords;
    }
    EXPECT_GT(withRecords, 100);
}

TEST(TENG_Intersect, CapacityTwoTakesOneRecordOnly) {
    TENG_Crossing rec[2];
    int n = 0;
    const TENG_CubicPart wave{0, 0, 1, 3, 2, -3, 3, 0};
    const TENG_LinePart axis{-1, 0, 4, 0};
    EXPECT_EQ(intersect_cubic_line(wave, axis, 1, n, rec, 2, kTol), 0);
    TENG_Crossing many[64];
    ASSERT_EQ(intersect_cubic_line(wave, axis, 1, n, many, 64, kTol), 1);
    EXPECT_EQ(n, 3);
}

TEST(TENG_Intersect, TangentCubicTouchesOnce) {
    TENG_Crossing rec[64];
    int n = 0;
    // A cubic touching the x axis at (1.5, 0) from above.
    const TENG_CubicPart arch{0, 1, 1, -1.0 / 3, 2, -1.0 / 3, 3, 1};
    const TENG_LinePart axis{-1, 0, 4, 0};
    ASSERT_EQ(intersect_cubic_line(arch, axis, 1, n, rec, 64, kTol), 1);
    int singles = 0;
    for (int i = 0; i < n; ++i)
        if (std::abs(rec[i].dir) <= 1) ++singles;
    EXPECT_LE(singles, 2);
}

TEST(TENG_Parts, CubicCutsAndPieceRelations) {
    const TENG_CubicPart c{0, 0, 1, 2, 2, 2, 3, 0};
    TENG_CubicCut r{};
    r.cubic = c;
    r.a = {2, 1};
    r.la = 0.3;
    r.b = {2, 1};
    r.lb = 0.7;
    cubic_cut(r);
    EXPECT_EQ(r.result, 1);
    r.b = {2, 2};
    cubic_cut(r);
    EXPECT_EQ(r.result, 5);
    const TENG_Point mid = cubic_point_at(c, 0.5);
    EXPECT_NEAR(r.head.x1, mid.x, 1e-12);
    EXPECT_NEAR(r.tail.x0, mid.x, 1e-12);
    int bits = 0;
    TENG_LinePart hl{};
    TENG_CubicPart mc{};
    cubic_tail_from(c, {4, 1}, 0, bits, hl, mc);
    EXPECT_EQ(bits, 2);
    TENG_CubicPart hc{};
    cubic_head_to(c, {4, 4}, 1, bits, hc, hl);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(piece_relation({2, 1}, {4, 3}), 1);
    EXPECT_EQ(piece_relation({2, 1}, {4, 4}), 0);
    EXPECT_EQ(piece_relation({4, 2}, {4, 2}), 2);
    TENG_CubicPart half, left, right;
    cubic_subcurve(c, 0, 0.5, half);
    TENG_CurvePiece p{c, 1, 1, 0, 0.03}, l, rr;
    halve_piece(p, &l, &rr);
    EXPECT_NEAR(half.x2, l.c.x2, 1e-12);
    EXPECT_EQ(l.k, 1);
    EXPECT_EQ(rr.k, 2);
    (void)left;
    (void)right;
}

TEST(TENG_Parts, DegenerateAndNonFiniteCubicsEnd) {
    const TENG_CubicPart point{1, 1, 1, 1, 1, 1, 1, 1};
    TENG_CurvePiece p;
    EXPECT_EQ(init_curve_piece(point, 0.03, p), 1);
    TENG_Point t;
    EXPECT_EQ(cubic_unit_tangent(point, 0.5, 1e-9, t), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const TENG_CubicPart& c : {TENG_CubicPart{0, 0, nan, 1, 2, 2, 3, 0}, TENG_CubicPart{0, 0, inf, 1, 2, 2, 3, 0},
                                    TENG_CubicPart{0, 0, 1e300, -1e300, 2, 2, 3, 0}}) {
        TENG_GVec lines;
        lines.Init(static_cast<int>(sizeof(TENG_LinePart)), 16, 1, 0);
        flatten_cubic(c, 0.03, lines);
        EXPECT_LE(lines.count, 1 << TENG_MaxHalvings);
        TENG_PieceIndex last{};
        TENG_Point pt{};
        end_flat_piece(c, 0.03, 1, last, pt);
        EXPECT_GT(last.n, 0);  // the piece count never wraps to 0
        EXPECT_LE(last.k, last.n);
        (void)cubic_length(c, 0.03);
        TENG_BandCrossing out[TENG_MaxBandCrossings > 64 ? 64 : 1];
        (void)out;
    }
}

TEST(TENG_Band, CrossingsOfLinesAndCubics) {
    TENG_BandCrossing b;
    ASSERT_EQ(line_band_crossing(5, {0, 0, 0, 10}, b, 0.01), 1);
    EXPECT_EQ(b.dir, 1);
    EXPECT_NEAR(b.l, 0.5, 1e-12);
    EXPECT_EQ(b.end_in_band, 0);
    EXPECT_NEAR(b.x_tol, 0.01, 1e-12);
    ASSERT_EQ(line_band_crossing(5, {0, 0, 1, 5}, b, 0.01), 1);
    EXPECT_EQ(b.end_in_band, 2);
    ASSERT_EQ(line_band_crossing(5, {0, 5, 4, 5}, b, 0.01), 1);
    EXPECT_EQ(b.dir, 0);
    EXPECT_NEAR(b.x, 2, 1e-12);
    EXPECT_NEAR(b.x_tol, 2, 1e-12);
    EXPECT_EQ(line_band_crossing(5, {0, 6, 4, 7}, b, 0.01), 0);
    // Vertical band: a part running towards smaller x gives +1.
    ASSERT_EQ(line_band_crossing_vertical(2, {5, 1, -1, 1}, b, 0.01), 1);
    EXPECT_EQ(b.dir, 1);
    EXPECT_NEAR(b.x, 1, 1e-12);
    static TENG_BandCrossing out[TENG_MaxBandCrossings];
    // A cubic rising through the band once.
    EXPECT_EQ(cubic_band_crossings(0.5, {0, 0, 0.3, 0.4, 0.6, 0.6, 1, 1}, out, 0.001, 1e-6), 1);
    // An arch touching the band from below and turning back: no record or a pair that cancels.
    const int n = cubic_band_crossings(0.75, {0, 0, 0, 1, 1, 1, 1, 0}, out, 0.001, 1e-9);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += out[i].dir;
    EXPECT_EQ(sum, 0);
}

TEST(TENG_Positions, MovingAlongAUnitSquare) {
    TENG_SpathSet s;
    TENG_InitSet(s);
    TENG_AddPolygon(s, TENG_Rect(0, 0, 1, 1));
    double d = 1.5;
    TENG_Position out;
    ASSERT_EQ(advance_position(s, 0, {0, TENG_WholePiece, 0}, d, out), 1);
    EXPECT_EQ(out.seg, 1);
    EXPECT_NEAR(out.l, 0.5, 1e-12);
    d = -0.5;
    ASSERT_EQ(advance_position(s, 0, {0, TENG_WholePiece, 0}, d, out), 1);
    EXPECT_EQ(out.seg, 3);
    EXPECT_NEAR(out.l, 0.5, 1e-12);
    d = 0;
    ASSERT_EQ(advance_position(s, 0, {2, TENG_WholePiece, 0.25}, d, out), 1);
    EXPECT_EQ(out.seg, 2);
    EXPECT_NEAR(out.l, 0.25, 1e-12);
    d = 5.5;
    EXPECT_EQ(advance_position(s, 0, {0, TENG_WholePiece, 0}, d, out), 0);
    EXPECT_NEAR(d, 1.5, 1e-9);
    EXPECT_EQ(arc_length_between(s, 0, {1, TENG_WholePiece, 0.5}, {1, TENG_WholePiece, 0.5}), 0);
    EXPECT_EQ(arc_length_between(s, 0, {2, TENG_WholePiece, 1}, {3, TENG_WholePiece, 0}), 0);
    EXPECT_NEAR(arc_length_between(s, 0, {3, TENG_WholePiece, 0.5}, {0, TENG_WholePiece, 0.5}), 1.0, 1e-12);
    TENG_Point p, u;
    EXPECT_EQ(direction_over_distance(s, 0, {0, TENG_WholePiece, 0.2}, 0.5, p, u, 0, 0.99), 1);
    EXPECT_NEAR(u.x, 1, 1e-12);
    EXPECT_EQ(direction_over_distance(s, 0, {0, TENG_WholePiece, 0.5}, 1.0, p, u, 0, 0.99), 0);
}

TEST(TENG_CubicFit, FitsSamplesOfACubicAndRefusesALine) {
    const TENG_CubicPart c{0, 0, 1, 2, 3, 2, 4, 0};
    TENG_Point q[5];
    double u[3] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 5; ++i) q[i] = cubic_point_at(c, i * 0.25);
    TENG_Point p0, t0, p3, t3;
    ASSERT_EQ(cubic_end_tangents(c, 1e-9, p0, t0, p3, t3), 1);
    TENG_CubicPart out;
    EXPECT_EQ(fit_cubic(t0, t3, q, 5, u, 1e-6, out), 1);
    EXPECT_NEAR(out.x1, 1, 1e-6);
    EXPECT_NEAR(out.y2, 2, 1e-6);
    // One interior sample on a straight line with parallel tangents: the system is singular.
    TENG_Point line[3] = {{0, 0}, {1, 0}, {2, 0}};
    double ul[1] = {0.5};
    EXPECT_EQ(fit_cubic({1, 0}, {1, 0}, line, 3, ul, 1e-6, out), 0);
    TENG_CubicPart zig{0, 0, 2, 1, -1, 1, 1, 0}, tail;
    int both = 0;
    EXPECT_EQ(split_cubic_regular(zig, 0.03, 0.0015 * 0.0015, tail, both), 0);
    TENG_CubicPart shortLeg{0, 0, 0.001, 0, 1, 1, 2, 0};
    EXPECT_EQ(cubic_is_regular(shortLeg, 0.03, 0.0015 * 0.0015), 1);
    EXPECT_EQ(shortLeg.x1, 0);
}

namespace TENG_PartsTest_cases {
struct PlacedItem {
    int spath;
    double pos;
    int id;
};

bool PlaceBefore(const PlacedItem& a, const PlacedItem& b) {
    return a.spath != b.spath ? a.spath < b.spath : a.pos < b.pos;
}

// Items on `nspaths` spaths (every third spath left empty), places drawn by `place`.
template <class Place>
std::vector<PlacedItem> MakeItems(int n, int nspaths, Place place) {
    std::mt19937 rng(12345);
    std::vector<PlacedItem> v;
    for (int i = 0; i < n; ++i) {
        int sp = static_cast<int>(rng() % static_cast<unsigned>(nspaths));
        if (nspaths > 2 && sp % 3 == 2) sp = 0;
        v.push_back({sp, place(rng, i), i});
    }
    return v;
}
}  // namespace TENG_PartsTest_cases

// Ends of crossings come in table order and are sorted by place through buckets: the order must be
// exactly that of a stable sort, ties (equal places) kept in their input order, for places spread,
// piled in one bucket, on bucket borders, at or beyond the ends of [0, 1), closer than a float
// tells apart, for short lists and for lists large enough to be moved through a copy.
TEST(TENG_Positions, SortByPlaceGivesTheOrderOfAStableSort) {
    using namespace TENG_PartsTest_cases;
    auto uniform = [](std::mt19937& r, int) { return std::uniform_real_distribution<double>(0, 1)(r); };
    auto one = [](std::mt19937&, int) { return 0.25; };
    auto fewValues = [](std::mt19937& r, int) { return static_cast<double>(r() % 7) / 7.0; };
    auto cluster = [](std::mt19937& r, int) { return 0.5 + 1e-9 * std::uniform_real_distribution<double>(0, 1)(r); };
    auto edges = [](std::mt19937& r, int i) {
        const double v[] = {0.0, -0.0, 1.0, std::nextafter(1.0, 0.0), -0.25, 1.5, 1e-300, 0.5};
        return i % 2 ? v[r() % 8] : std::uniform_real_distribution<double>(0, 1)(r);
    };
    auto sorted = [](std::mt19937& r, int i) { return (i + 0.5 * std::uniform_real_distribution<double>(0, 1)(r)) / 3000.0; };
    // Places a few to a bucket that differ by less than a float tells apart, or not at all.
    auto nearPlaces = [](std::mt19937& r, int) {
        const double base = static_cast<double>(r() % 9000) / 9000.0;
        const double tiny[] = {0.0, 1e-13, 2e-13, -1e-13};
        return base + tiny[r() % 4];
    };
    struct Case {
        const char* what;
        std::vector<PlacedItem> items;
        int nspaths;
    };
    const Case cases[] = {
        {"spread, one spath", MakeItems(3000, 1, uniform), 1},
        {"spread, many spaths", MakeItems(3000, 40, uniform), 40},
        {"all at one place", MakeItems(500, 2, one), 2},
        {"few places", MakeItems(2000, 3, fewValues), 3},
        {"piled in one bucket", MakeItems(400, 1, cluster), 1},
        {"ends and outside", MakeItems(1000, 5, edges), 5},
        {"already in order", MakeItems(3000, 1, sorted), 1},
        {"short list", MakeItems(12, 4, fewValues), 4},
        {"one item", MakeItems(1, 1, uniform), 1},
        // Lists large enough to be moved into place through a copy.
        {"spread, large list", MakeItems(20000, 5, uniform), 5},
        {"near places, large list", MakeItems(20000, 1, nearPlaces), 1},
        {"ends and outside, large list", MakeItems(20000, 2, edges), 2},
    };
    static_assert(20000 * sizeof(PlacedItem) >= TENG_kSortGatherBytes, "the large lists are moved through a copy");
    for (const Case& c : cases) {
        std::vector<PlacedItem> want = c.items, got = c.items;
        std::stable_sort(want.begin(), want.end(), PlaceBefore);
        TENG_SortByPlace(
            got.data(), got.size(), c.nspaths, [](const PlacedItem& e) { return e.spath; },
            [](const PlacedItem& e) { return e.pos; }, PlaceBefore);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i].id, want[i].id) << c.what << " at " << i;
    }
}

// The directory must find the same entry as a binary search over the list, for places spread
// or piled up, at the places of entries themselves, between them and outside [0, 1), on
// spaths with no entries and with one.
TEST(TENG_Positions, PlaceDirectoryFindsTheFirstEntryNotBeforeAPlace) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    // Four spaths: spread places, none, one, and places piled on a few values.
    std::vector<std::vector<double>> lists(4);
    for (int i = 0; i < 500; ++i) lists[0].push_back(u(rng));
    lists[2].push_back(0.5);
    for (int i = 0; i < 300; ++i) lists[3].push_back(static_cast<double>(rng() % 5) / 5.0 + (i % 2 ? 1e-12 : 0.0));
    std::vector<int> start{0};
    std::vector<double> places;
    for (auto& l : lists) {
        std::sort(l.begin(), l.end());
        places.insert(places.end(), l.begin(), l.end());
        start.push_back(static_cast<int>(places.size()));
    }
    TENG_PlaceDirectory dir;
    dir.Build(start.data(), 4, [&](int q) { return places[static_cast<std::size_t>(q)]; });
    auto before = [&](int q, double x) { return places[static_cast<std::size_t>(q)] < x; };
    std::vector<double> probes{-1.0, -0.0, 0.0, 1e-300, 0.2, 0.4, 0.5, std::nextafter(0.5, 0.0), 0.8 + 1e-12,
                               std::nextafter(1.0, 0.0), 1.0, 2.0};
    for (int i = 0; i < 200; ++i) probes.push_back(u(rng));
    for (double p : places) probes.push_back(p);
    for (int s = 0; s < 4; ++s)
        for (double x : probes) {
            const auto b = places.begin() + start[static_cast<std::size_t>(s)];
            const auto e = places.begin() + start[static_cast<std::size_t>(s) + 1];
            const int want = static_cast<int>(std::lower_bound(b, e, x) - places.begin());
            ASSERT_EQ(dir.LowerBound(s, x, before), want) << "spath " << s << " place " << x;
        }
}


namespace {
std::uint64_t BitsOf(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Every length and place answer a cubic gives at a tolerance, in a fixed order, as bits: lengths
// whole and after / before places on every piece, and the places at lengths from both ends.
std::vector<std::uint64_t> LengthAnswers(const TENG_CubicPart& c, double tol) {
    std::vector<std::uint64_t> out;
    const double whole = cubic_length(c, tol);
    out.push_back(BitsOf(whole));
    for (std::uint16_t n : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{4}, std::uint16_t{8}, std::uint16_t{32}}) {
        for (std::uint16_t k = 1; k <= n; ++k) {
            const TENG_PieceIndex p{n, k};
            for (double l : {0.0, 1e-16, 0.25, 0.5, 0.999, 1.0}) {
                out.push_back(BitsOf(cubic_length_part(c, tol, &p, l, 1)));
                out.push_back(BitsOf(cubic_length_part(c, tol, &p, l, 0)));
            }
        }
    }
    for (double f : {0.0, 1e-9, 0.1, 0.37, 0.5, 0.9, 1.0, 1.5}) {
        for (int fromEnd = 0; fromEnd < 2; ++fromEnd) {
            double remaining = f * whole;
            TENG_PieceIndex piece{0, 0};
            double l = -1;
            const int found = cubic_point_at_length(c, tol, remaining, fromEnd, piece, l);
            out.insert(out.end(), {static_cast<std::uint64_t>(found), BitsOf(remaining), piece.n, piece.k, BitsOf(l)});
        }
    }
    return out;
}
}  // namespace

// The lengths and places of a cubic read from the kept flat pieces are the bits the halving walk
// gives, for curves of few and many pieces (more than are kept), degenerate and non-finite ones,
// asked again and again as the outline walks do, and after the table's slots were reused by others.
TEST(TENG_Parts, KeptFlatLengthsGiveTheBitsOfTheHalvingWalk) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TENG_CubicPart> curves = {
        {0, 0, 1, 2, 3, 2, 4, 0},                        // an arch
        {0, 0, 10, 10, -10, 10, 0, 0},                   // a loop back to its start
        {0, 0, 1, 0, 2, 0, 3, 0},                        // straight
        {5, 5, 5, 5, 5, 5, 5, 5},                        // a point
        {0, 0, 0, 0, 3, 1, 3, 1},                        // coincident control points
        {0, 0, 6, 10, -4, 8, 2, 0},                      // many pieces at a fine tolerance
        {0, 0, 30, 50, -20, 40, 10, 0},                  // more pieces than are kept
        {0.1, 0.2, 0.30000000000000004, 0.7, 0.9, 0.1, 1.3, 0.5},
        {-0.0, 0, 1, 1, 2, 1, 3, -0.0},
    };
    // Some curves have more flat pieces than are kept, some fewer.
    int few = 0, many = 0;
    for (const TENG_CubicPart& c : curves) {
        TENG_GVec lines;
        lines.Init(static_cast<int>(sizeof(TENG_LinePart)), 16, 1, 0);
        flatten_cubic(c, 0.01, lines);
        ASSERT_LT(lines.count, 1000) << c;
        (lines.count > 48 ? many : few) += 1;
    }
    EXPECT_GE(many, 1);
    EXPECT_GE(few, 5);
    for (double tol : {0.01, 0.03, 0.25}) {
        for (const TENG_CubicPart& c : curves) {
            TENG_KeepFlatLengths(false);
            const std::vector<std::uint64_t> walked = LengthAnswers(c, tol);
            TENG_KeepFlatLengths(true);
            EXPECT_EQ(LengthAnswers(c, tol), walked) << c << " tol " << tol;
            // Asked again from the table, and after many other cubics took its slots.
            EXPECT_EQ(LengthAnswers(c, tol), walked) << c << " tol " << tol;
            for (int i = 0; i < 3000; ++i) {
                const double s = i * 0.001;
                (void)cubic_length({s, 0, s + 1, 2, s + 3, 2, s + 4, 0}, tol);
            }
            EXPECT_EQ(LengthAnswers(c, tol), walked) << c << " tol " << tol;
        }
    }
    // A curve that never turns flat (a coordinate not a number) is halved to the limit, too many
    // pieces to keep: its length is the walk's.
    const TENG_CubicPart notFinite{0, 0, nan, 1, 2, 2, 3, 0};
    TENG_KeepFlatLengths(false);
    const std::uint64_t walkedLength = BitsOf(cubic_length(notFinite, 0.03));
    TENG_KeepFlatLengths(true);
    EXPECT_EQ(BitsOf(cubic_length(notFinite, 0.03)), walkedLength);
    EXPECT_EQ(BitsOf(cubic_length(notFinite, 0.03)), walkedLength);
    // The tolerance is part of the key: the same curve asked at another tolerance is halved anew.
    const TENG_CubicPart arch{0, 0, 6, 10, -4, 8, 2, 0};
    TENG_KeepFlatLengths(false);
    const std::vector<std::uint64_t> fine = LengthAnswers(arch, 0.01), coarse = LengthAnswers(arch, 0.25);
    ASSERT_NE(fine, coarse);
    TENG_KeepFlatLengths(true);
    EXPECT_EQ(LengthAnswers(arch, 0.01), fine);
    EXPECT_EQ(LengthAnswers(arch, 0.25), coarse);
    EXPECT_EQ(LengthAnswers(arch, 0.01), fine);
    // More tolerances than the table has slots: some meet the same curve's entry of another one.
    std::vector<double> tols, walkedLengths;
    for (int i = 0; i < 3000; ++i) tols.push_back(0.005 + i * 1e-4);
    TENG_KeepFlatLengths(false);
    for (double t : tols) walkedLengths.push_back(cubic_length(arch, t));
    TENG_KeepFlatLengths(true);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < tols.size(); ++i)
            ASSERT_EQ(BitsOf(cubic_length(arch, tols[i])), BitsOf(walkedLengths[i])) << tols[i];
}
