#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG_TestShapes.h"

namespace {
class SimplifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_Engine().coordinateTolerance = 6.02e-11;
        TENG_InitSet(src);
        TENG_InitSet(dst);
    }
    TENG_ResultMeasure Run(int clipRule, int ownRule, int expectOk = 1) {
        const int ok = simplify_path(src, dst, 1, 1, clipRule, ownRule, nullptr, 1);
        EXPECT_EQ(ok, expectOk);
        return TENG_Measure(dst);
    }
    // Run, with one attempt of the analysis expected (no retry at a finer tolerance).
    TENG_ResultMeasure RunInOneAttempt(int clipRule, int ownRule) {
        static int attempts;
        attempts = 0;
        TENG_Engine().analysisProbe = [](int) { ++attempts; };
        const TENG_ResultMeasure m = Run(clipRule, ownRule);
        TENG_Engine().analysisProbe = nullptr;
        EXPECT_EQ(attempts, 1);
        return m;
    }
    TENG_SpathSet src, dst;
};

struct ShapeCase {
    const char* name;
    std::vector<TENG_Polygon> own;
    std::vector<TENG_Polygon> clip;
    int clipRule, ownRule;
    int spaths;
    double area;
};
}  // namespace

TEST_F(SimplifyTest, TableOfShapes) {
    const std::vector<ShapeCase> cases = {
        {"ccw unit square", {TENG_Rect(0, 0, 1, 1)}, {}, 1, 1, 1, 1.0},
        {"cw unit square", {TENG_Rect(0, 0, 1, 1, false)}, {}, 1, 1, 1, 1.0},
        {"figure eight nonzero", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, {}, 1, 1, 2, 2.0},
        {"figure eight even-odd", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, {}, 1, 2, 2, 2.0},
        {"overlapping squares nonzero", {TENG_Rect(0, 0, 2, 2), TENG_Rect(1, 1, 3, 3)}, {}, 1, 1, 1, 7.0},
        {"overlapping squares even-odd", {TENG_Rect(0, 0, 2, 2), TENG_Rect(1, 1, 3, 3)}, {}, 1, 2, -1, 6.0},
        {"clip intersection", {TENG_Rect(0, 0, 2, 2)}, {TENG_Rect(1, -1, 3, 3)}, 1, 1, 1, 2.0},
        {"clip complement", {TENG_Rect(0, 0, 2, 2)}, {TENG_Rect(1, -1, 3, 3)}, 3, 1, 1, 2.0},
        {"shared edge", {TENG_Rect(0, 0, 1, 1), TENG_Rect(1, 0, 2, 1)}, {}, 1, 1, 1, 2.0},
        {"nested opposite", {TENG_Rect(0, 0, 4, 4, false), TENG_Rect(1, 1, 3, 3, true)}, {}, 1, 1, 2, 12.0},
        {"nested same nonzero", {TENG_Rect(0, 0, 4, 4), TENG_Rect(1, 1, 3, 3)}, {}, 1, 1, 1, 16.0},
        {"nested same even-odd", {TENG_Rect(0, 0, 4, 4), TENG_Rect(1, 1, 3, 3)}, {}, 1, 2, 2, 12.0},
        {"spike", {{{0, 0}, {1, 0}, {1, 0.5}, {3, 0.5}, {1, 0.5}, {1, 1}, {0, 1}}}, {}, 1, 1, 1, 1.0},
        {"identical squares", {TENG_Rect(0, 0, 1, 1), TENG_Rect(0, 0, 1, 1)}, {}, 1, 1, 1, 1.0},
        {"identical squares even-odd", {TENG_Rect(0, 0, 1, 1), TENG_Rect(0, 0, 1, 1)}, {}, 1, 2, 0, 0.0},
        {"corner touch", {TENG_Rect(0, 0, 1, 1), TENG_Rect(1, 1, 2, 2)}, {}, 1, 1, -1, 2.0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const TENG_Polygon& p : c.clip) TENG_AddPolygon(src, p);
        src.nclip = static_cast<int>(c.clip.size());
        for (const TENG_Polygon& p : c.own) TENG_AddPolygon(src, p);
        const TENG_ResultMeasure m = Run(c.clipRule, c.ownRule);
        if (c.spaths >= 0) {
            EXPECT_EQ(m.spaths, c.spaths);
        }
        EXPECT_NEAR(m.area, c.area, 1e-6);
        if (m.spaths > 0) {
            EXPECT_TRUE(m.allClockwiseOuter);
        }
        const double peer =
            TENG_PeerArea(c.own, c.clip, c.clipRule == 3 ? ClipperLib::ctDifference : ClipperLib::ctIntersection,
                          c.ownRule == 2 ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
        EXPECT_NEAR(m.area, peer, 1e-6);
    }
}

TEST_F(SimplifyTest, CubicCircleKeepsItsAreaAndCurves) {
    TENG_AddCircle(src, 0, 0, 10);
    const TENG_ResultMeasure m = Run(1, 1);
    EXPECT_EQ(m.spaths, 1);
    EXPECT_NEAR(m.area, M_PI * 100, 0.01 * M_PI * 100);
    EXPECT_GT(dst.cubics.count, 1);
}

TEST_F(SimplifyTest, OverlappingCirclesUnion) {
    TENG_AddCircle(src, 0, 0, 10);
    TENG_AddCircle(src, 12, 0, 10);
    const TENG_ResultMeasure m = Run(1, 1);
    EXPECT_EQ(m.spaths, 1);
    // Two discs of radius 10 at distance 12: lens area 2r²acos(d/2r) - (d/2)·sqrt(4r²-d²).
    const double lens = 2 * 100 * std::acos(0.6) - 6 * std::sqrt(400 - 144);
    EXPECT_NEAR(m.area, 2 * M_PI * 100 - lens, 0.02 * 2 * M_PI * 100);
}

TEST_F(SimplifyTest, RetryLeavesTheToleranceUnchanged) {
    // The first attempt is made to fail; the retry at 0.05 × tol succeeds.
    TENG_AddPolygon(src, TENG_Rect(0, 0, 1, 1));
    static int calls;
    calls = 0;
    TENG_Engine().analysisProbe = [](int attempt) {
        ++calls;
        if (attempt == 0) GLIB_Trace(GLIB_TRACE_FATAL, "test: broken invariant", __FILE__, __LINE__);
    };
    GLIB_TraceHandler old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    const double tol = src.tol;
    EXPECT_EQ(simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1), 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(src.tol, tol);
    EXPECT_EQ(TENG_Engine().retryFlag, 0);
    EXPECT_NEAR(TENG_Measure(dst).area, 1.0, 1e-9);
    GLIB_SetTraceHandler(old);
}

TEST_F(SimplifyTest, FatalTwiceIsACodedErrorAndTheStateIsBack) {
    TENG_AddPolygon(src, TENG_Rect(0, 0, 1, 1));
    TENG_Engine().analysisProbe = [](int) { GLIB_Trace(GLIB_TRACE_FATAL, "test: broken invariant", __FILE__, __LINE__); };
    GLIB_TraceHandler old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    const double tol = src.tol;
    const int before = dst.nspaths;
    try {
        simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1);
        ADD_FAILURE() << "no error";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1227001);
    }
    EXPECT_EQ(src.tol, tol);
    EXPECT_EQ(TENG_Engine().retryFlag, 0);
    EXPECT_EQ(dst.nspaths, before);
    GLIB_SetTraceHandler(old);
}

// A coordinate that is not finite, or beyond 1e12 either way, in any place of a line
// or a cubic part, is refused before any analysis, and the call gives no output. The
// bad value is set in one part alone (a corner of a polygon is in two lines).
TEST_F(SimplifyTest, NonFiniteGeometryFailsWithoutOutput) {
    static int analyses;
    TENG_Engine().analysisProbe = [](int) { ++analyses; };
    auto expectRefused = [](TENG_SpathSet& s) {
        analyses = 0;
        TENG_SpathSet out;
        TENG_InitSet(out);
        EXPECT_EQ(simplify_path(s, out, 1, 1, 1, 1, nullptr, 1), 0);
        EXPECT_EQ(out.nspaths, 0);
        EXPECT_EQ(analyses, 0);
    };
    const double bad[] = {NAN, -NAN, INFINITY, -INFINITY, 1e300, -1e300, 1.0000001e12, -1.0000001e12};
    for (const double v : bad) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "line coordinate " << i << " set to " << v);
            TENG_SpathSet s;
            TENG_InitSet(s);
            TENG_AddPolygon(s, TENG_Rect(0, 0, 1, 1));
            TENG_LinePart& l = s.Line(s.Seg(1).part);
            double* const c[4] = {&l.x0, &l.y0, &l.x1, &l.y1};
            *c[i] = v;
            expectRefused(s);
        }
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(::testing::Message() << "cubic coordinate " << i << " set to " << v);
            TENG_SpathSet s;
            TENG_InitSet(s);
            TENG_AddCircle(s, 0, 0, 1);
            TENG_CubicPart& cp = s.Cubic(-s.Seg(2).part);
            double* const c[8] = {&cp.x0, &cp.y0, &cp.x1, &cp.y1, &cp.x2, &cp.y2, &cp.x3, &cp.y3};
            *c[i] = v;
            expectRefused(s);
        }
    }
    // Coordinates at the limit are taken.
    TENG_SpathSet s;
    TENG_InitSet(s);
    TENG_AddPolygon(s, TENG_Rect(-1e12, -1e12, 1e12, 1e12));
    analyses = 0;
    simplify_path(s, dst, 1, 1, 1, 1, nullptr, 1);
    EXPECT_GE(analyses, 1);
    TENG_Engine().analysisProbe = nullptr;
}

// The batch driver keeps the union of random rectangles: 250 spaths in
// batches of 100, and 270 in seven batches of 40 (the last one short), merged
// four, two and one, so that partial results of every size meet. Slivers
// narrower than the tolerance (0.03) between rectangles may close or vanish.
TEST_F(SimplifyTest, BatchDriverKeepsTheUnion) {
    struct Case {
        unsigned seed;
        int spaths;
        int batch;
        double field, side, growth;
    } cases[] = {{5, 250, 100, 100, 3, 1.0 / 20}, {11, 270, 40, 60, 2, 1.0 / 10}};
    for (const Case& c : cases) {
        TENG_Engine().Reset();
        TENG_Engine().coordinateTolerance = 6.02e-11;
        TENG_SpathSet in;
        TENG_InitSet(in);
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<double> u(0, c.field);
        std::vector<TENG_Polygon> polys;
        for (int i = 0; i < c.spaths; ++i) {
            const double x = u(rng), y = u(rng);
            polys.push_back(TENG_Rect(x, y, x + c.side + u(rng) * c.growth, y + c.side + u(rng) * c.growth));
            TENG_AddPolygon(in, polys.back());
        }
        TENG_SpathSet s1, s2;
        TENG_InitSet(s1);
        TENG_InitSet(s2);
        ASSERT_EQ(batch_simplify(in, s1, s2, c.batch), 1) << c.spaths;
        EXPECT_EQ(in.nclip, 0) << c.spaths;
        const TENG_ResultMeasure m = TENG_Measure(in);
        const double peer = TENG_PeerArea(polys, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_NEAR(m.area, peer, 1e-4 * peer) << c.spaths;
    }
}

// Batches whose result is empty (spaths of no area) meet the results of
// other batches in the merges, on either side; the union stays that of the
// rectangles.
TEST_F(SimplifyTest, BatchDriverMergesAroundEmptyBatches) {
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 6.02e-11;
    TENG_SpathSet in;
    TENG_InitSet(in);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 40);
    std::vector<TENG_Polygon> polys;
    // Batches of 10: flat, rectangles, flat, flat, rectangles, flat.
    for (const bool flat : {true, false, true, true, false, true}) {
        for (int i = 0; i < 10; ++i) {
            const double x = u(rng), y = u(rng);
            if (flat) {
                TENG_AddPolygon(in, TENG_Rect(x, y, x + 3, y));
            } else {
                polys.push_back(TENG_Rect(x, y, x + 4, y + 3));
                TENG_AddPolygon(in, polys.back());
            }
        }
    }
    TENG_SpathSet s1, s2;
    TENG_InitSet(s1);
    TENG_InitSet(s2);
    ASSERT_EQ(batch_simplify(in, s1, s2, 10), 1);
    EXPECT_GT(in.nspaths, 0);
    const TENG_ResultMeasure m = TENG_Measure(in);
    const double peer = TENG_PeerArea(polys, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
    EXPECT_NEAR(m.area, peer, 1e-4 * peer);
}

// The batch driver keeps every hole open, also when the hole and its square
// fall into different batches: 60 squares of side 10 with holes of side 6, in
// batches of 3, so that every third pair is split. Either orientation of the
// square, with the hole after it or before it.
TEST_F(SimplifyTest, BatchDriverKeepsHolesApartFromTheirSquares) {
    struct Case {
        const char* name;
        bool squareCcw, holeFirst;
    } cases[] = {{"ccw square, hole after", true, false},
                 {"cw square, hole after", false, false},
                 {"ccw square, hole before", true, true},
                 {"cw square, hole before", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TENG_SpathSet in, s1, s2;
        for (TENG_SpathSet* s : {&in, &s1, &s2}) TENG_InitSet(*s);
        for (int i = 0; i < 60; ++i) {
            const double x = (i % 10) * 12.0, y = (i / 10) * 12.0;
            const TENG_Polygon square = TENG_Rect(x, y, x + 10, y + 10, c.squareCcw);
            const TENG_Polygon hole = TENG_Rect(x + 2, y + 2, x + 8, y + 8, !c.squareCcw);
            TENG_AddPolygon(in, c.holeFirst ? hole : square);
            TENG_AddPolygon(in, c.holeFirst ? square : hole);
        }
        ASSERT_EQ(batch_simplify(in, s1, s2, 3), 1);
        const TENG_ResultMeasure m = TENG_Measure(in);
        EXPECT_EQ(m.spaths, 120);
        EXPECT_NEAR(m.area, 60 * (100.0 - 36.0), 1e-6);
    }
}

// The batch driver agrees with the nonzero region of the whole on rings
// (squares with holes) among rectangles of either orientation that overlap
// them and each other, in small batches.
TEST_F(SimplifyTest, BatchDriverKeepsWindingsOfMixedOrientations) {
    for (const unsigned seed : {2u, 9u}) {
        SCOPED_TRACE(seed);
        SetUp();
        TENG_SpathSet in, s1, s2;
        for (TENG_SpathSet* s : {&in, &s1, &s2}) TENG_InitSet(*s);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<TENG_Polygon> polys;
        auto add = [&](const TENG_Polygon& p) {
            polys.push_back(p);
            TENG_AddPolygon(in, p);
        };
        for (int i = 0; i < 100; ++i) {
            const double x = 60 * u(rng), y = 60 * u(rng);
            if (i % 3 == 0) {
                const double side = 6 + 4 * u(rng);
                add(TENG_Rect(x, y, x + side, y + side, false));
                add(TENG_Rect(x + 1.5, y + 1.5, x + side - 1.5, y + side - 1.5, true));
            } else {
                add(TENG_Rect(x, y, x + 2 + 3 * u(rng), y + 2 + 3 * u(rng), u(rng) < 0.5));
            }
        }
        ASSERT_EQ(batch_simplify(in, s1, s2, 7), 1);
        const TENG_ResultMeasure m = TENG_Measure(in);
        const double peer = TENG_PeerArea(polys, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_NEAR(m.area, peer, 1e-4 * peer);
    }
}

TEST_F(SimplifyTest, StarOfManyStrandsNeedsNoRetry) {
    // A closed zigzag that winds three times around a ring: its strands cross each other
    // at many places, and here and there two crossings of different strand pairs lie
    // within the working distance of each other. Those are two meetings, not one: merging
    // them would drop a real crossing, the windings would not agree around the nodes, and
    // only the retry with the finer tolerance would find the outline.
    for (const int n : {700, 1000}) {
        SCOPED_TRACE(n);
        SetUp();
        TENG_Engine().coordinateTolerance = 1e-10;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> radius(0.6, 1.0);
        TENG_Polygon star;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.14159265358979323846 * static_cast<double>((static_cast<long long>(i) * 3) % n) / n;
            const double r = 100 * radius(rng);
            star.push_back({r * std::cos(a), r * std::sin(a)});
        }
        TENG_AddPolygon(src, star);
        const TENG_ResultMeasure m = RunInOneAttempt(1, 1);
        const double peer = TENG_PeerArea({star}, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_NEAR(std::fabs(m.area), peer, 1e-4 * peer);
    }
}

TEST_F(SimplifyTest, RandomPolygonsAgreeWithThePeer) {
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SetUp();
        std::mt19937 rng(static_cast<unsigned>(seed));
        std::uniform_real_distribution<double> u(0, 10);
        std::vector<TENG_Polygon> polys;
        const int n = 1 + seed % 3;
        for (int p = 0; p < n; ++p) {
            TENG_Polygon poly;
            const int k = 3 + static_cast<int>(u(rng));
            for (int i = 0; i < k; ++i) poly.push_back({u(rng), u(rng)});
            polys.push_back(poly);
            TENG_AddPolygon(src, poly);
        }
        const int rule = 1 + seed % 2;
        const TENG_ResultMeasure m = Run(1, rule);
        const double peer = TENG_PeerArea(polys, {}, ClipperLib::ctUnion,
                                          rule == 2 ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
        EXPECT_NEAR(m.area, peer, 1e-3 * std::max(1.0, peer));
    }
}

TEST_F(SimplifyTest, TwoCubicBlobKeepsItsArea) {
    // A closed shape of two cubics shares both ends of its segments.
    src.NewSpath();
    const TENG_CubicPart a{0, 0, 10, -5, 15, 10, 5, 12};
    const TENG_CubicPart b{5, 12, -5, 10, -3, 3, 0, 0};
    src.AppendCubic(a, 0, 0);
    src.AppendCubic(b, 0, 1);
    src.Spath(0).nsegs = 2;
    const TENG_ResultMeasure m = Run(1, 1);
    ASSERT_EQ(m.spaths, 1);
    // The area by the shoelace formula over finely sampled curves.
    double area = 0;
    TENG_Point prev = a.P(0);
    for (const TENG_CubicPart* c : {&a, &b})
        for (int i = 1; i <= 2000; ++i) {
            const TENG_Point p = cubic_point_at(*c, i / 2000.0);
            area += (prev.x * p.y - p.x * prev.y) / 2;
            prev = p;
        }
    EXPECT_NEAR(m.area, std::fabs(area), 0.01 * std::fabs(area));
}

namespace TENG_SimplifyTest_cases {
// Winding number of a closed polygon around p (counter-clockwise counts +1).
int PolygonWinding(const TENG_Polygon& poly, TENG_Point p) {
    int w = 0;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TENG_Point a = poly[i], b = poly[(i + 1) % n];
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y && b.y > p.y && side > 0) ++w;
        if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
}

// The outline loops of a result, as polygons through their segment ends.
std::vector<TENG_Polygon> ResultLoops(const TENG_Geometry& g) {
    std::vector<TENG_Polygon> loops;
    for (int s = 0; s < g.nspaths; ++s) {
        TENG_Polygon loop;
        for (int k = 0; k < g.Head(s).nsegs; ++k) loop.push_back(segment_start_point(g.SegOf(s, k), g));
        loops.push_back(loop);
    }
    return loops;
}
}  // namespace TENG_SimplifyTest_cases

// Self-crossing pentagons, under both rules, from every start vertex and in
// both directions: at every point of a fine grid the simplified outline winds
// once clockwise where the input is inside under the rule and not at all
// elsewhere. In each, a later edge passes through a vertex: the first two
// touch it there (both neighbouring edges stay on one side), the third crosses
// it there (a figure-eight whose crossing is a vertex).
TEST_F(SimplifyTest, SelfCrossingPentagonsMatchTheInputWinding) {
    using namespace TENG_SimplifyTest_cases;
    const std::vector<TENG_Polygon> pentagons = {
        {{7, 15}, {13, 1}, {8, 14}, {5, 17}, {4, 5}},
        {{8, 5}, {19, 17}, {7, 10}, {9, 0}, {19, 4}},
        {{5, 5}, {9, 9}, {2, 8}, {8, 2}, {1, 1}},
    };
    const double step = 0.25;
    for (std::size_t shape = 0; shape < pentagons.size(); ++shape)
        for (const int rule : {1, 2})
            for (const bool reversed : {false, true})
                for (std::size_t start = 0; start < 5; ++start) {
                    TENG_Polygon poly;
                    for (std::size_t i = 0; i < 5; ++i) {
                        const std::size_t k = reversed ? (start + 5 - i) % 5 : (start + i) % 5;
                        poly.push_back(pentagons[shape][k]);
                    }
                    SCOPED_TRACE(testing::Message() << "pentagon " << shape << " rule " << rule << " start " << start
                                                    << (reversed ? " reversed" : ""));
                    SetUp();
                    TENG_AddPolygon(src, poly);
                    const TENG_ResultMeasure m = Run(1, rule);
                    const std::vector<TENG_Polygon> loops = ResultLoops(dst);
                    int wrong = 0, inside = 0;
                    for (double y = -0.5 + step * 0.41; y < 20.5; y += step)
                        for (double x = -0.5 + step * 0.37; x < 20.5; x += step) {
                            const TENG_Point p{x, y};
                            const int w = PolygonWinding(poly, p);
                            const bool in = rule == 1 ? w != 0 : (w & 1) != 0;
                            int out = 0;
                            for (const TENG_Polygon& loop : loops) out += PolygonWinding(loop, p);
                            inside += in;
                            if (out != (in ? -1 : 0)) ++wrong;
                        }
                    EXPECT_EQ(wrong, 0);
                    EXPECT_NEAR(m.area, inside * step * step, 0.05 * inside * step * step);
                    const double peer = TENG_PeerArea({poly}, {}, ClipperLib::ctUnion,
                                                      rule == 2 ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
                    EXPECT_NEAR(m.area, peer, 1e-6);
                }
}

namespace TENG_SimplifyTest_bands {
// Winding mismatches around the nodes of the crossing graph of the set, after labelling.
int DisagreeingNodes(const TENG_Polygon* polys, int count) {
    TENG_SpathSet s;
    TENG_InitSet(s);
    for (int i = 0; i < count; ++i) TENG_AddPolygon(s, polys[i]);
    const double eps = TENG_Engine().coordinateTolerance;
    find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
    if (!build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol)) return -1;
    if (!label_edges(s, s.tol, 0)) return -1;
    return TENG_WindingMismatches(s);
}
}  // namespace TENG_SimplifyTest_bands

// An edge that leaves a node and comes back to it without bounding anything the graph can show
// (here a curl of 0.6 along a graph built with the working distance 1, where loops up to 1.5
// long count as the node's own place) is dropped from the graph and from its node's ends;
// longer loops at one node (the rest of the outline round from the curl, the lobes of a figure
// eight) stay, listed at both of their ends.
TEST_F(SimplifyTest, ShortLoopsAtOneNodeAreDropped) {
    struct Case {
        const char* name;
        TENG_Polygon poly;
        int dropped, kept;  // loops at one node
    };
    const Case cases[] = {
        {"curl on the bottom side", {{0, 0}, {5.2, 0}, {5.1, 0.2}, {5.0, -0.2}, {10, -5}, {10, 5}, {0, 5}}, 1, 1},
        {"lobes of a figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0, 2},
    };
    const double D = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TENG_SpathSet s;
        TENG_InitSet(s);
        TENG_AddPolygon(s, c.poly);
        const double eps = TENG_Engine().coordinateTolerance;
        find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
        ASSERT_EQ(s.crossings.count, 1);
        ASSERT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, D), 1);
        int dropped = 0, kept = 0;
        for (int e = 0; e < s.edges.count; ++e) {
            const TENG_Edge& ed = s.Edge(e);
            if (ed.start_node < 0 || ed.start_node != ed.end_node) continue;
            const double len = arc_length_between(s, ed.spath, {ed.start_seg, ed.start_piece, ed.start_l},
                                                  {ed.end_seg, ed.end_piece, ed.end_l});
            EXPECT_EQ(ed.skip != 0, len <= 1.5 * D) << "edge " << e << " of length " << len;
            const TENG_Node& nd = s.Node(ed.start_node);
            int listed = 0;
            for (int i = nd.first_end; i < nd.first_end + nd.nends; ++i)
                if (s.NodeEnd(i).edge == e) ++listed;
            EXPECT_EQ(listed, ed.skip != 0 ? 0 : 2) << "edge " << e;
            ++(ed.skip != 0 ? dropped : kept);
        }
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(SimplifyTest, StrandThroughABandJoinsIt) {
    // Two rectangles whose bottom edges run 0.01 apart (within the working distance 0.03)
    // from x = 2 to x = 8 form a band: one edge of weight 2. A third outline's top edge
    // passes through the band almost parallel to it (slope 0.01), so it crosses the two
    // bottom edges a whole unit apart: through both inside the band, or into the band
    // through the inner rectangle's edge and out past the corner where that rectangle
    // turns away. Crossing the band twice, or the band and then one of its edges again,
    // leaves no windings that agree; running along the band from where it enters it to
    // where it leaves, the strand is one more member of the band.
    using namespace TENG_SimplifyTest_bands;
    struct Case {
        const char* name;
        double enterX;  // where the slanted edge is at y = 0.01
    };
    for (const Case& c : {Case{"through the band", 4.0}, Case{"out past the band's end", 7.5}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        TENG_Engine().coordinateTolerance = 1e-10;
        auto top = [&](double x) { return 0.01 - 0.01 * (x - c.enterX); };
        const TENG_Polygon polys[3] = {
            {{0, 0}, {10, 0}, {10, 5}, {0, 5}},
            {{2, 0.01}, {8, 0.01}, {8, 3}, {2, 3}},
            {{-6, -5}, {14, -5}, {14, top(14)}, {-6, top(-6)}},
        };
        EXPECT_EQ(DisagreeingNodes(polys, 3), 0);
        for (const TENG_Polygon& p : polys) TENG_AddPolygon(src, p);
        const TENG_ResultMeasure m = RunInOneAttempt(1, 1);
        EXPECT_EQ(m.spaths, 1);
        // Up to the slivers narrower than the working distance that the band closes.
        const double peer = TENG_PeerArea({polys[0], polys[1], polys[2]}, {}, ClipperLib::ctUnion,
                                          ClipperLib::pftNonZero);
        EXPECT_NEAR(std::fabs(m.area), peer, 0.05);
    }
}

TEST_F(SimplifyTest, SpikesTurningInsideABand) {
    // Two triangles whose long edges run about 0.01 apart form a band, and the tip of a thin
    // third triangle turns inside it (two places of the star of 10,000 strands).
    // - It enters through one edge and leaves through the other 0.022 further on, so close
    //   that the two crossings are one node: the tip between them is a loop at that node that
    //   never gets farther than the working distance from it. It bounds nothing the graph can
    //   show, as the band has no width there.
    // - It enters through one edge, turns 0.08 beyond the place where it leaves through the
    //   other, and comes back to it: from where it enters to where it leaves it is one more
    //   member of the band, but it doubles back on itself there, so it cannot stand for the
    //   band's place where the band goes on (it comes first here, so it would be the
    //   representative of the coinciding edges by order alone).
    using namespace TENG_SimplifyTest_bands;
    struct Case {
        const char* name;
        TENG_Polygon polys[3];
    };
    const Case cases[] = {
        {"loop at one node",
         {{{45.155128, 79.281071}, {37.453856, 66.048760}, {70, 60}},
          {{46.740981, 81.945664}, {40.421979, 71.178690}, {70, 60}},
          {{45.328216, 79.352929}, {42.305162, 74.385889}, {45.430341, 80.232497}}}},
        {"turning beyond its way out",
         {{{66.843460, -55.439351}, {59.678710, -49.307396}, {63.291935, -52.092263}},
          {{67.903784, -56.174896}, {46.972653, -38.710253}, {90, -20}},
          {{74.343987, -61.581416}, {54.780443, -45.202493}, {90, -20}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TENG_Engine().coordinateTolerance = 1e-10;
        EXPECT_EQ(DisagreeingNodes(c.polys, 3), 0);
        for (const TENG_Polygon& p : c.polys) TENG_AddPolygon(src, p);
        const TENG_ResultMeasure m = RunInOneAttempt(1, 1);
        const double peer = TENG_PeerArea({c.polys[0], c.polys[1], c.polys[2]}, {}, ClipperLib::ctUnion,
                                          ClipperLib::pftNonZero);
        EXPECT_NEAR(std::fabs(m.area), peer, 0.05);
    }
}

TEST_F(SimplifyTest, StacksOfSpikeTipsAlongOneAnother) {
    // Windows of the stars of 12,000 and 15,000 strands where the tips of thin spikes of two or
    // three strands lie along or into one another, all within the working distance 0.03: the crossing graph
    // must stand for the geometry there in the first analysis, and its outline holds the
    // polygon library's area up to the slivers narrower than the working distance that the
    // overlaps close.
    using namespace TENG_SimplifyTest_bands;
    struct Case {
        const char* name;
        std::vector<TENG_Polygon> polys;
        double areaTol;
    };
    const Case cases[] = {
        // Two thin spikes pointing at each other overlap for 0.58 units: the tip of each lies
        // between the arms of the other. Each arm of one spike runs along each arm of the other,
        // so four bands start or end at each tip, two of them side by side along the same arm
        // from the same place. A third spike's edge crosses the lower arm of the left-pointing
        // spike inside the bands at a shallow angle and comes out of them where that spike
        // opens, between its arms. Carried over to every arm of the bands, its one crossing
        // would cross the upper arm too, which it crosses again further on, and no windings
        // agree; joined to the band from where it crosses the arm to where the band ends, it is
        // one more member of it.
        {"a strand into the wedge of interlocking spikes",
         {{{-10.18, 0.27}, {7.79, -0.55}, {-5.53, 0.25}},
          {{7.41, -0.67}, {4.05, -0.36}, {17.31, -0.90}},
          {{-3.22, -0.10}, {4.63, -0.39}, {-2.35, 0.09}}},
         0.01},
        // Two spikes pointing at each other overlap for 0.98 (each arm of one runs along each
        // arm of the other). A third spike's arms cross the first one's arms inside the overlaps
        // and are joined to them. Its crossing with the upper arm is carried onto the arms of
        // the second spike, from them onto the first one's lower arm, and only from there onto
        // the third spike's lower arm, which runs along it: three steps, where ends used to be
        // carried two steps only, so that the coinciding edges did not pair up there.
        {"an end carried along a stack of overlaps",
         {{{58.4730, 70.2313}, {54.6507, 65.8505}, {58.7716, 71.0427}},
          {{38.8754, 46.6928}, {57.1173, 68.8225}, {43.5590, 52.6538}},
          {{44.9678, 54.0104}, {55.2840, 66.6136}, {48.9386, 59.1565}}},
         0.002},
        // Two thin spikes whose tips lie 0.005 apart, the second one's just beyond the first's:
        // its arms cross the first one's upper arm right beside both tips, one node. Each edge
        // from that node round a tip is back beside the node at the working distance along
        // it, on the far side of the tip; its direction there points back past the node, where
        // farther on it runs between the first spike's arms.
        {"edges round tips beside their node",
         {{{-58.2365, 56.0814}, {-67.0148, 64.3322}, {-55.8007, 53.3989}},
          {{-51.9983, 50.0741}, {-67.0184, 64.3357}, {-49.6705, 47.5326}}},
         1e-4},
        // Two spikes pointing at each other overlap for 1.19, the upper arm of the first along
        // both arms of the second. A third spike's upper arm runs between that arm and the
        // second's upper arm from the first spike's tip on, crosses the first's arm 0.44 along
        // and then runs between it and the second's lower arm up to the second's tip: inside
        // the stack on both sides of the crossing. Joined one way only (towards the member of
        // the overlap it was met in first), its way from the tip was lost; joined again from its
        // crossing with the second spike's arm, it covered part of its stretch twice.
        {"a strand inside a stack on both sides of its crossing",
         {{{55.6032, -80.2892}, {51.0236, -73.2822}, {55.5055, -79.5061}},
          {{35.4923, -51.1125}, {52.5122, -75.4202}, {37.8735, -54.2501}},
          {{42.2040, -60.7779}, {51.7060, -74.2624}, {47.6887, -68.3094}}},
         0.02},
        // A larger window of the star of 15,000 strands around the same kind of place.
        {"window of the star of 15,000",
         {{{5.442, -9.382}, {-1.162, 0.452}, {0.518, -1.791}, {-9.234, 12.529}, {4.603, -7.289}, {-4.693, 6.313},
           {0.024, -0.282}, {4.505, -6.506}},
          {{2.616, -3.39}, {-9.493, 14.021}, {5.883, -7.613}},
          {{-14.728, 20.342}, {0.317, -1.299}, {-11.749, 16.323}},
          {{-15.508, 21.888}, {1.512, -2.42}, {-13.126, 18.75}},
          {{-8.796, 12.222}, {0.706, -1.262}, {-3.311, 4.691}},
          {{-13.17, 18.957}, {2.718, -3.535}},
          {{3.861, -4.955}, {-5.657, 8.741}}},
         0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TENG_Engine().coordinateTolerance = 1e-10;
        EXPECT_EQ(DisagreeingNodes(c.polys.data(), static_cast<int>(c.polys.size())), 0);
        for (const TENG_Polygon& p : c.polys) TENG_AddPolygon(src, p);
        const TENG_ResultMeasure m = RunInOneAttempt(1, 1);
        EXPECT_TRUE(m.allClockwiseOuter);
        const double peer = TENG_PeerArea(c.polys, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_NEAR(std::fabs(m.area), peer, c.areaTol);
    }
}

TEST_F(SimplifyTest, WindingsThatDisagreeAtANodeAreNotTraced) {
    // A window of the star of 12,000 strands (the strands near one place, each run of them
    // closed straight back to its start), where spike tips lie within the working distance of
    // other strands and the crossing graph does not stand for the geometry: the windings found
    // by rays do not agree around a node. An outline traced from them has the wrong area and
    // number of loops; the finer retry has the right ones. (The window of the star of 15,000
    // strands that was here has a graph that stands for it now: see the stacks of spike tips.)
    struct Case {
        const char* name;
        std::vector<TENG_Polygon> polys;
    };
    const Case cases[] = {
        {"star of 12,000",
         {{{12.856, 1.459}, {-0.33, 0.241}, {0.465, 0.436}, {-4.758, -0.003}},
          {{9.059, 1.076}, {-8.885, -0.636}, {0.129, 0.401}, {-7.622, -0.305}, {26.991, 3.507}},
          {{26.045, 2.635}, {-5.208, -0.364}},
          {{-1.85, 0.195}, {21.298, 2.75}, {-3.017, 0.289}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TENG_Engine().coordinateTolerance = 1e-10;
        for (const TENG_Polygon& p : c.polys) TENG_AddPolygon(src, p);
        const TENG_ResultMeasure m = Run(1, 1);
        EXPECT_TRUE(m.allClockwiseOuter);
        const double peer = TENG_PeerArea(c.polys, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero);
        EXPECT_NEAR(std::fabs(m.area), peer, 1e-4 * peer);
    }
}

namespace TENG_SimplifyTest_kept {
// The graph of a set: its crossings, edges, nodes and node ends, entry by entry.
struct GraphTables {
    std::vector<unsigned char> crossings, edges, nodes, nodeEnds;
    bool operator==(const GraphTables&) const = default;
};
std::vector<unsigned char> Bytes(const TENG_GVec& v) {
    const auto* b = v.Data<unsigned char>();
    return {b, b + static_cast<std::size_t>(v.count) * static_cast<std::size_t>(v.ElementSize())};
}
GraphTables GraphOf(const std::vector<TENG_Polygon>& polys) {
    TENG_SpathSet s;
    TENG_InitSet(s);
    for (const TENG_Polygon& p : polys) TENG_AddPolygon(s, p);
    const double eps = TENG_Engine().coordinateTolerance;
    find_crossings(s, s.tol, eps, s.same_side_tol, s.opposite_side_tol, 1, 1, nullptr);
    EXPECT_EQ(build_crossing_graph(s, s.tol, eps, 0.1 * s.tol, s.tol), 1);
    // The graph agrees with itself: every end a node lists is an end of its edge at that
    // node, and lies at the node (at its point for a single crossing, in its box for a
    // merged node); a single crossing's node has the crossing's direction.
    for (int n = 0; n < s.nodes.count; ++n) {
        const TENG_Node& nd = s.Node(n);
        for (int i = nd.first_end; i < nd.first_end + nd.nends; ++i) {
            const TENG_NodeEnd& ne = s.NodeEnd(i);
            const TENG_Edge& ed = s.Edge(ne.edge);
            EXPECT_EQ(ne.dir == 1 ? ed.end_node : ed.start_node, n);
            const TENG_Point p = ne.dir == 1 ? ed.end_xy : ed.start_xy;
            const double slack = 1e-9 + (nd.merged ? std::hypot(nd.box.xmax - nd.box.xmin, nd.box.ymax - nd.box.ymin) : 1e-6);
            EXPECT_LE(std::hypot(p.x - nd.xy.x, p.y - nd.xy.y), slack) << "node " << n;
        }
    }
    for (int i = 0; i < s.crossings.count; ++i) {
        const TENG_Crossing& c = s.Crossing(i);
        if (c.cldl < 0) continue;
        EXPECT_LT(c.cldl, s.nodes.count);
        if (c.cldl >= s.nodes.count) continue;
        const TENG_Node& nd = s.Node(c.cldl);
        if (!nd.merged && nd.cross_dir != 0) {
            EXPECT_EQ(nd.cross_dir, c.dir) << "crossing " << i;
        }
    }
    for (int sp = 0; sp < s.nspaths; ++sp)
        for (int e = s.Spath(sp).first_edge; e < s.Spath(sp).first_edge + s.Spath(sp).nedges; ++e) EXPECT_EQ(s.Edge(e).spath, sp);
    return {Bytes(s.crossings), Bytes(s.edges), Bytes(s.nodes), Bytes(s.node_ends)};
}
// A star of n points stepping three on: every stroke crosses others.
TENG_Polygon Star(int n, double r) {
    TENG_Polygon p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * static_cast<double>((3 * i) % n) / n;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}
}  // namespace TENG_SimplifyTest_kept

// The graph keeps its work lists from one graph to the next: a graph built after others,
// larger and smaller, with and without crossings, is the graph the same set gave before.
TEST_F(SimplifyTest, GraphsAfterOtherGraphsAreTheSame) {
    using namespace TENG_SimplifyTest_kept;
    const std::vector<std::vector<TENG_Polygon>> sets = {
        {Star(11, 10)},
        {TENG_Rect(0, 0, 2, 2), TENG_Rect(1, 1, 3, 3), TENG_Rect(0.5, -1, 1.5, 4)},
        {TENG_Rect(0, 0, 1, 1)},
        {Star(1201, 100)},  // lists beyond what is kept
        {Star(7, 5), TENG_Rect(-1, -1, 1, 1)},
    };
    std::vector<GraphTables> first;
    for (const auto& polys : sets) first.push_back(GraphOf(polys));
    for (std::size_t round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < sets.size(); ++k) {
            const std::size_t i = round == 0 ? sets.size() - 1 - k : (k * 3) % sets.size();
            EXPECT_TRUE(GraphOf(sets[i]) == first[i]) << "set " << i << " round " << round;
        }
    }
    EXPECT_FALSE(first[0].edges.empty());
    EXPECT_FALSE(first[3].nodes.empty());
}
