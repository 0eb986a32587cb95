#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Sides.h"
#include "TENG_TestShapes.h"

namespace {
constexpr int kInks = 4;

// One painted object of the oracle: polygons (nonzero rule) or a circle, with the inks it paints.
struct Painted {
    std::vector<TENG_Polygon> polys;
    bool circle = false;
    double cx = 0, cy = 0, r = 0;
    bool presence = false;
    bool paints[kInks] = {true, true, true, true};
    int index = 0;  // object index in the context, 0 when it made none
};

double SegDist(TENG_Point p, TENG_Point a, TENG_Point b) { return point_chord_distance(p, a, b); }

bool Inside(const Painted& o, TENG_Point p) {
    if (o.circle) return std::hypot(p.x - o.cx, p.y - o.cy) < o.r;
    int w = 0;
    for (const TENG_Polygon& poly : o.polys) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const TENG_Point a = poly[i], b = poly[(i + 1) % poly.size()];
            if (a.y <= p.y) {
                if (b.y > p.y && TENG_Cross(b - a, p - a) > 0) ++w;
            } else if (b.y <= p.y && TENG_Cross(b - a, p - a) < 0) {
                --w;
            }
        }
    }
    return w != 0;
}

double OutlineDistance(const Painted& o, TENG_Point p) {
    if (o.circle) return std::fabs(std::hypot(p.x - o.cx, p.y - o.cy) - o.r);
    double d = 1e30;
    for (const TENG_Polygon& poly : o.polys)
        for (std::size_t i = 0; i < poly.size(); ++i) d = std::min(d, SegDist(p, poly[i], poly[(i + 1) % poly.size()]));
    return d;
}

class ArrangementOracle : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    GLIB_TraceHandler old = nullptr;
};

void SetUpContext(TENG_Context& c, double size) { TENG_SetUpTestContext(c, kInks, size); }

void Insert(TENG_Context& c, Painted& o, int z) {
    unsigned char presence[kInks];
    for (int i = 0; i < kInks; ++i) presence[i] = o.paints[i] ? 1 : 0;
    o.index = TENG_InsertTestShape(c, kInks, o.polys, o.circle, o.cx, o.cy, o.r, z, o.presence ? presence : nullptr);
}

// Inserts the objects in order, the first lowest (paint order 1, 2, ...).
void InsertAll(TENG_Context& c, std::vector<Painted>& objs) {
    for (std::size_t k = 0; k < objs.size(); ++k) Insert(c, objs[k], static_cast<int>(k) + 1);
}

// Per ink, the object visible there by the painter's algorithm over the oracle's objects.
void Expected(const std::vector<Painted>& objs, TENG_Point p, int out[kInks]) {
    for (int i = 0; i < kInks; ++i) out[i] = 0;
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        if (!it->index || !Inside(*it, p)) continue;
        for (int i = 0; i < kInks; ++i)
            if (!out[i] && (!it->presence || it->paints[i])) out[i] = it->index;
    }
}

void FromValue(TENG_Context& c, int v, int out[kInks]) {
    for (int i = 0; i < kInks; ++i) out[i] = v > 0 ? v : (v < 0 ? c.Composite(-v)[i] : 0);
}

std::vector<Painted> RandomObjects(std::mt19937& rng, int n, double size, bool curves, bool polygons) {
    std::uniform_int_distribution<int> coord(0, static_cast<int>(size));
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> bit(0, 1);
    std::vector<Painted> out;
    for (int k = 0; k < n; ++k) {
        Painted o;
        const int t = kind(rng);
        if (curves && t == 0) {
            o.circle = true;
            o.cx = coord(rng) + 0.5;
            o.cy = coord(rng) + 0.5;
            o.r = 1.3 + coord(rng) % 4;
        } else if (polygons && t <= 2) {
            TENG_Polygon p;
            const int m = 3 + coord(rng) % 3;
            for (int i = 0; i < m; ++i) p.push_back({static_cast<double>(coord(rng)), static_cast<double>(coord(rng))});
            o.polys.push_back(p);
        } else {
            int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
            if (x0 == x1) x1 = x0 + 1;
            if (y0 == y1) y1 = y0 + 1;
            o.polys.push_back(TENG_Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), bit(rng)));
        }
        if (bit(rng) && bit(rng)) {
            o.presence = true;
            bool any = false;
            for (int i = 0; i < kInks; ++i) {
                o.paints[i] = bit(rng) != 0;
                any = any || o.paints[i];
            }
            if (!any) o.paints[0] = true;
        }
        out.push_back(o);
    }
    return out;
}

// A page of 20 by 20 with n random objects of the seed, inserted in paint order.
std::vector<Painted> RandomPage(TENG_Context& c, int seed, int n, bool curves, bool polygons) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    SetUpContext(c, 20);
    std::vector<Painted> objs = RandomObjects(rng, n, 20, curves, polygons);
    InsertAll(c, objs);
    return objs;
}

struct OracleStats {
    int points = 0, skipped = 0, failed = 0, wrong = 0, probeWrong = 0;
};

OracleStats Check(TENG_Context& c, std::vector<Painted>& objs, double size, double step) {
    OracleStats st;
    for (double y = 0.31; y < size; y += step) {
        for (double x = 0.17; x < size; x += step) {
            const TENG_Point p{x, y};
            bool near = false;
            for (const Painted& o : objs)
                if (o.index && OutlineDistance(o, p) < 0.15) near = true;
            if (near) {
                ++st.skipped;
                continue;
            }
            ++st.points;
            int want[kInks], got[kInks];
            Expected(objs, p, want);
            int v = 0;
            if (!find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v)) {
                ++st.failed;
            } else {
                FromValue(c, v, got);
                for (int i = 0; i < kInks; ++i)
                    if (got[i] != want[i]) {
                        ++st.wrong;
                        break;
                    }
            }
            int pv = 0;
            if (ink_probe(x, y, c, 1, c.objects.count - 1, pv)) {
                FromValue(c, pv, got);
                for (int i = 0; i < kInks; ++i)
                    if (got[i] != want[i]) {
                        ++st.probeWrong;
                        break;
                    }
            }
        }
    }
    return st;
}
}  // namespace

TEST_F(ArrangementOracle, RandomRectanglesAgreeWithThePainter) {
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        TENG_Context c;
        std::vector<Painted> objs = RandomPage(c, seed, 15, false, false);
        const OracleStats st = Check(c, objs, 20, 0.5);
        EXPECT_GT(st.points, 300);
        EXPECT_EQ(st.wrong, 0) << "of " << st.points;
        EXPECT_EQ(st.failed, 0) << "of " << st.points;
        EXPECT_EQ(st.probeWrong, 0);
    }
}

TEST_F(ArrangementOracle, PolygonsAndCurvesAgreeWithThePainter) {
    for (int seed = 100; seed <= 110; ++seed) {
        SCOPED_TRACE(seed);
        TENG_Context c;
        std::vector<Painted> objs = RandomPage(c, seed, 12, true, true);
        const OracleStats st = Check(c, objs, 20, 0.5);
        EXPECT_EQ(st.wrong, 0) << "of " << st.points;
        EXPECT_EQ(st.failed, 0) << "of " << st.points;
        EXPECT_EQ(st.probeWrong, 0);
    }
}

// Earlier objects without crossings that start in one net cell inside a later object's outline are
// all covered by it, not only the first one found there.
TEST_F(ArrangementOracle, EverySpathStartingInACoveredCellIsPainted) {
    TENG_Context c;
    SetUpContext(c, 20);
    std::vector<Painted> objs(4);
    objs[0].polys.push_back(TENG_Rect(5.05, 5.05, 5.45, 5.45));
    objs[1].polys.push_back(TENG_Rect(5.55, 5.55, 5.95, 5.95));
    objs[2].polys.push_back(TENG_Rect(5.1, 5.6, 5.4, 5.9, false));
    objs[3].polys.push_back(TENG_Rect(1, 1, 15, 15));
    InsertAll(c, objs);
    const OracleStats st = Check(c, objs, 20, 0.1);
    EXPECT_GT(st.points, 30000);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
    EXPECT_EQ(st.probeWrong, 0);
}

// An object that paints some inks only, over an earlier object that lies wholly inside it: the
// earlier object stays visible in the other inks.
TEST_F(ArrangementOracle, CoveringInSomeInksKeepsTheOthers) {
    TENG_Context c;
    SetUpContext(c, 20);
    std::vector<Painted> objs(3);
    objs[0].polys.push_back(TENG_Rect(5, 5, 6, 6));
    objs[1].polys.push_back(TENG_Rect(12, 12, 13.5, 13.5, false));
    objs[2].polys.push_back(TENG_Rect(2, 2, 15, 15));
    objs[2].presence = true;
    objs[2].paints[1] = objs[2].paints[3] = false;
    InsertAll(c, objs);
    const OracleStats st = Check(c, objs, 20, 0.1);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
    EXPECT_EQ(st.probeWrong, 0);
}

namespace {
// Rectangles and triangles whose corners lie on a coarse lattice, so that many outlines share
// sides, repeat one another or overlap along collinear stretches.
std::vector<Painted> LatticeObjects(std::mt19937& rng, int n, int steps, double pitch, bool triangles) {
    std::uniform_int_distribution<int> coord(0, steps);
    std::uniform_int_distribution<int> bit(0, 1);
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<Painted> out;
    for (int k = 0; k < n; ++k) {
        Painted o;
        if (k > 0 && pick(rng) == 0) {
            // The same outline as an earlier object, drawn the other way round half of the time.
            o.polys = out[static_cast<std::size_t>(coord(rng)) % out.size()].polys;
            if (bit(rng)) std::reverse(o.polys[0].begin(), o.polys[0].end());
        } else if (triangles && pick(rng) == 1) {
            TENG_Polygon p;
            for (int i = 0; i < 3; ++i) p.push_back({coord(rng) * pitch, coord(rng) * pitch});
            o.polys.push_back(p);
        } else {
            int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
            if (x0 == x1) x1 = x0 + 1;
            if (y0 == y1) y1 = y0 + 1;
            o.polys.push_back(TENG_Rect(std::min(x0, x1) * pitch, std::min(y0, y1) * pitch, std::max(x0, x1) * pitch,
                                        std::max(y0, y1) * pitch, bit(rng)));
        }
        if (bit(rng) && bit(rng)) {
            o.presence = true;
            for (int i = 0; i < kInks; ++i) o.paints[i] = bit(rng) != 0;
            o.paints[pick(rng)] = true;
        }
        out.push_back(o);
    }
    return out;
}

// One seed of lattice objects, inserted and checked against the painter at a grid of points.
void CheckLatticeSeed(int seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(static_cast<unsigned>(seed));
    TENG_Context c;
    SetUpContext(c, 20);
    std::vector<Painted> objs = LatticeObjects(rng, 14, 6, 3.0, seed % 2 == 1);
    InsertAll(c, objs);
    const OracleStats st = Check(c, objs, 20, 0.5);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
    EXPECT_EQ(st.probeWrong, 0);
}
}  // namespace

TEST_F(ArrangementOracle, CoincidentEdgesAgreeWithThePainter) {
    // masks: per object the inks it paints ("0110"), given as per-ink presence; none: all inks.
    struct Scene {
        const char* name;
        std::vector<TENG_Polygon> polys;
        std::vector<const char*> masks = {};
    };
    const std::vector<Scene> scenes = {
        {"shared side", {TENG_Rect(2, 2, 8, 8), TENG_Rect(8, 2, 14, 8)}},
        {"identical rectangles", {TENG_Rect(3, 3, 12, 12), TENG_Rect(3, 3, 12, 12)}},
        {"identical, reversed", {TENG_Rect(3, 3, 12, 12), TENG_Rect(3, 3, 12, 12, false)}},
        {"collinear overlap", {TENG_Rect(2, 2, 10, 6), TENG_Rect(6, 6, 14, 12), TENG_Rect(4, 2, 12, 9)}},
        {"stack sharing the left side", {TENG_Rect(2, 2, 14, 14), TENG_Rect(2, 4, 10, 10), TENG_Rect(2, 6, 6, 8)}},
        {"inner rectangle on the outer's corner", {TENG_Rect(2, 2, 14, 14), TENG_Rect(2, 2, 6, 6, false)}},
        {"cross of shared sides",
         {TENG_Rect(2, 2, 8, 8), TENG_Rect(8, 8, 14, 14), TENG_Rect(2, 8, 8, 14), TENG_Rect(8, 2, 14, 8),
          TENG_Rect(5, 5, 11, 11)}},
        {"short coincident stretch on a small ring", {TENG_Rect(6, 6, 6.8, 6.8), TENG_Rect(6.4, 2, 12, 6)}},
        // A later outline through the corner where two earlier ones touch: the break it makes there is
        // the one the touch made, not a second arc of no length.
        {"corner touched twice", {TENG_Rect(9, 0, 15, 15), TENG_Rect(15, 15, 18, 18), TENG_Rect(9, 0, 15, 15, false)}},
        {"corner touched twice, stretch along", {TENG_Rect(0, 0, 9, 3), TENG_Rect(9, 3, 15, 15), TENG_Rect(9, 3, 18, 15)}},
        // Stretches along an earlier outline that start where a single crossing lies.
        {"identical triangles over a rectangle",
         {TENG_Polygon{{0, 9}, {0, 15}, {6, 6}}, TENG_Polygon{{6, 6}, {0, 15}, {0, 9}}, TENG_Rect(3, 3, 12, 9)}},
        // Under a later object an earlier arc whose border a coincident arc carries gets equal sides
        // (both flags set); the queries still leave it to the carrier. The triangle's corner inside
        // the rectangle is reached by no probe that does not cross the two coincident sides.
        {"identical triangles, the later painting some inks, under a rectangle",
         {TENG_Polygon{{6, 12}, {3, 3}, {15, 18}}, TENG_Polygon{{6, 12}, {3, 3}, {15, 18}}, TENG_Rect(0, 0, 6, 15)},
         {nullptr, "0011", nullptr}},
        // A later object painting every ink an earlier one paints hides it (its ring is covered)...
        {"identical triangles, the later painting the earlier's inks and more, under a rectangle",
         {TENG_Polygon{{6, 12}, {3, 3}, {15, 18}}, TENG_Polygon{{6, 12}, {3, 3}, {15, 18}}, TENG_Rect(0, 0, 6, 15)},
         {"0110", "1111", nullptr}},
        // ...but not a border the earlier one took over from a coincident side in an ink it does
        // not paint: the square carries the rectangle's left side in ink 0 when the wider
        // rectangle covers it in the other inks.
        {"square carrying a border in an ink it does not paint, covered in the others",
         {TENG_Rect(9, 3, 12, 18), TENG_Rect(6, 6, 9, 9), TENG_Rect(3, 6, 12, 9, false)},
         {nullptr, "0111", "0111"}},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs(s.polys.size());
        for (std::size_t k = 0; k < objs.size(); ++k) {
            objs[k].polys.push_back(s.polys[k]);
            if (k < s.masks.size() && s.masks[k]) {
                objs[k].presence = true;
                for (int i = 0; i < kInks; ++i) objs[k].paints[i] = s.masks[k][i] == '1';
            }
            Insert(c, objs[k], static_cast<int>(k) + 1);
        }
        const OracleStats st = Check(c, objs, 20, 0.25);
        EXPECT_EQ(st.wrong, 0) << "of " << st.points;
        EXPECT_EQ(st.failed, 0) << "of " << st.points;
        EXPECT_EQ(st.probeWrong, 0);
    }
    for (int seed = 200; seed <= 300; ++seed) CheckLatticeSeed(seed);
    // Seeds of the wider range that once left points undecided or answered wrongly.
    for (int seed : {350, 389, 393, 426, 591, 661, 670, 677, 687}) CheckLatticeSeed(seed);
}

// More seeds, off by default for their time: TENG_ORACLE_SEEDS=441-700 runs those seeds of lattice
// objects and of random rectangles, polygons and circles.
TEST_F(ArrangementOracle, CoincidentEdgesOnManySeeds) {
    const char* range = std::getenv("TENG_ORACLE_SEEDS");
    int from = 0, to = -1;
    if (!range || std::sscanf(range, "%d-%d", &from, &to) != 2 || to < from)
        GTEST_SKIP() << "set TENG_ORACLE_SEEDS=first-last to run more lattice seeds";
    for (int seed = from; seed <= to; ++seed) {
        CheckLatticeSeed(seed);
        SCOPED_TRACE(seed);
        TENG_Context c;
        std::vector<Painted> objs = RandomPage(c, seed, 14, true, true);
        const OracleStats st = Check(c, objs, 20, 0.5);
        EXPECT_EQ(st.wrong, 0) << "of " << st.points;
        EXPECT_EQ(st.failed, 0) << "of " << st.points;
        EXPECT_EQ(st.probeWrong, 0);
    }
}

// A triangle painting one ink whose side runs along an earlier rectangle's side from a point where
// it meets that side to the rectangle's corner: the ends of the stretch lie where single crossings
// lie, and the stretch must still be handed to the earlier side (not painted with what lies beyond).
TEST_F(ArrangementOracle, StretchStartingAtASingleCrossing) {
    TENG_Context c;
    SetUpContext(c, 20);
    std::vector<Painted> objs(3);
    objs[0].polys.push_back(TENG_Rect(12, 6, 18, 12));
    objs[1].polys.push_back(TENG_Rect(15, 0, 18, 18));
    objs[2].polys.push_back(TENG_Polygon{{15, 0}, {15, 15}, {3, 18}});
    objs[2].presence = true;
    objs[2].paints[0] = objs[2].paints[1] = objs[2].paints[3] = false;
    InsertAll(c, objs);
    const OracleStats st = Check(c, objs, 20, 0.25);
    EXPECT_GT(st.points, 5000);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
    EXPECT_EQ(st.probeWrong, 0);
}

namespace {
// A context holding one square (spath 0, 4 sides of 10) and crossing ends on it, made by hand.
struct EndsFixture {
    TENG_Context c;
    EndsFixture() {
        SetUpContext(c, 20);
        Painted sq;
        sq.polys.push_back(TENG_Rect(2, 2, 12, 12));
        Insert(c, sq, 1);
        c.crossings.count = 0;
        c.ends.count = 0;
        c.CoordTol() = 1e-4;  // a nudge of 2e-4 is 5e-6 of the square's outline
    }
    // A crossing end on spath 0 at side `seg`, parameter l; returns its record.
    int Add(int seg, double l, int other = 5, int dir = 1, int partner = -1) {
        TENG_Crossing x{};
        x.spath[0] = 0;
        x.spath[1] = other;
        x.seg[0] = seg;
        x.bpart[0] = TENG_WholePiece;
        x.l[0] = l;
        x.xy[0] = point_at_position(c, 0, seg, TENG_WholePiece, l);
        x.dir = dir;
        x.partner = partner;
        c.crossings.Reserve(1);
        c.crossings.Append(x);
        c.ends.Append(TENG_CrossingEnd{c.crossings.count - 1, 0, other, 1});
        return c.crossings.count - 1;
    }
    double Fraction(int rec) {
        const TENG_Crossing& x = c.Crossing(rec);
        return (x.seg[0] + x.l[0]) / 4;
    }
    int EndRec(int i) { return c.ends.At<TENG_CrossingEnd>(i).ref; }
};
}  // namespace

TEST_F(ArrangementOracle, CrossingEndsAreMadeStrictlyIncreasing) {
    {
        SCOPED_TRACE("ends in order are left alone");
        EndsFixture f;
        const int a = f.Add(0, 0.2), b = f.Add(0, 0.6), d = f.Add(2, 0.1);
        ordnung_muss_sein_zwei(f.c, f.c.pardlim, f.c.CoordTol());
        EXPECT_EQ(f.c.Crossing(a).l[0], 0.2);
        EXPECT_EQ(f.c.Crossing(b).l[0], 0.6);
        EXPECT_EQ(f.c.Crossing(d).l[0], 0.1);
    }
    {
        SCOPED_TRACE("two ends at one place: the second moves 2 x the tolerance along");
        EndsFixture f;
        const int a = f.Add(1, 0.5), b = f.Add(1, 0.5);
        ordnung_muss_sein_zwei(f.c, f.c.pardlim, f.c.CoordTol());
        EXPECT_EQ(f.c.Crossing(a).l[0], 0.5);
        const TENG_Crossing& x = f.c.Crossing(b);
        EXPECT_EQ(x.seg[0], 1);
        EXPECT_NEAR((x.l[0] - 0.5) * 10, 2 * f.c.CoordTol(), 1e-9);
        const TENG_Point p = point_at_position(f.c, 0, x.seg[0], x.bpart[0], x.l[0]);
        EXPECT_NEAR(x.xy[0].x, p.x, 1e-12);
        EXPECT_NEAR(x.xy[0].y, p.y, 1e-12);
    }
    {
        SCOPED_TRACE("an end pushed past the start pushes the first ends beyond it");
        EndsFixture f;
        const int a = f.Add(0, 0.0), b = f.Add(3, 1 - 1e-11), d = f.Add(3, 1 - 1e-11);
        ordnung_muss_sein_zwei(f.c, f.c.pardlim, f.c.CoordTol());
        EXPECT_EQ(f.c.Crossing(b).l[0], 1 - 1e-11);
        // d went round the start to about 2 x tol; a lies another 2 x tol beyond it.
        EXPECT_EQ(f.c.Crossing(d).seg[0], 0);
        EXPECT_GT(f.Fraction(d), 0);
        EXPECT_NEAR((f.Fraction(a) - f.Fraction(d)) * 40, 2 * f.c.CoordTol(), 1e-9);
    }
    {
        SCOPED_TRACE("the two ends of an overlap pair that arrive the wrong way round are swapped");
        EndsFixture f;
        // Stretch r0..r1 along spath 5, and the next stretch r2..r3 along it, starting where the first ends.
        const int r0 = f.Add(0, 0.1, 5, 2);
        const int r2 = f.Add(1, 0.5, 5, 2, -1);
        const int r1 = f.Add(1, 0.5, 5, 7, r0);
        const int r3 = f.Add(2, 0.5, 5, 7, r2);
        f.c.Crossing(r0).partner = r1;
        f.c.Crossing(r2).partner = r3;
        ordnung_muss_sein_zwei(f.c, f.c.pardlim, f.c.CoordTol());
        EXPECT_EQ(f.EndRec(1), r1);
        EXPECT_EQ(f.EndRec(2), r2);
        EXPECT_EQ(f.c.Crossing(r1).l[0], 0.5);
        EXPECT_GT(f.c.Crossing(r2).l[0], 0.5);
    }
}

// Two squares sharing a side: the later square's arcs along it take their sides from the earlier
// arcs there and carry the border; the earlier arcs hand it over; nothing stays pending.
TEST_F(ArrangementOracle, SharedSideIsCarriedByTheNewArcs) {
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs(2);
        objs[0].polys.push_back(TENG_Rect(2, 2, 8, 8));
        objs[1].polys.push_back(TENG_Rect(8, 4, 14, 6, ccw));
        InsertAll(c, objs);
        ASSERT_EQ(c.nspaths, 2);
        // The arcs of a spath that lie on x = 8 between y = 4 and y = 6 (not the thin ones at its ends).
        auto onShared = [&](int sp) {
            std::vector<int> out;
            int a = c.CSpath(sp).first_arc;
            for (int k = 0; k < c.CSpath(sp).arc_count; ++k, a = c.arcs[a].next) {
                const TENG_Arc& x = c.arcs[a];
                const TENG_Arc& n = c.arcs[next_arc(c, sp, a)];
                if (x.x == 8 && n.x == 8 && std::min(x.y, n.y) >= 4 - 1e-9 && std::max(x.y, n.y) <= 6 + 1e-9 &&
                    std::fabs(x.y - n.y) > 1 && arc_length(c, a) < 3)
                    out.push_back(a);
            }
            return out;
        };
        const std::vector<int> earlier = onShared(0), later = onShared(1);
        ASSERT_EQ(earlier.size(), 1u);
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(c.arcs[earlier[0]].spec, 2);
        const TENG_Arc& i = c.arcs[later[0]];
        EXPECT_EQ(i.spec, 0);
        EXPECT_EQ(i.ref, 0);
        EXPECT_EQ(std::min(i.rr, i.ll), 1);
        EXPECT_EQ(std::max(i.rr, i.ll), 2);

        const OracleStats st = Check(c, objs, 20, 0.25);
        EXPECT_EQ(st.wrong + st.failed + st.probeWrong, 0);
    }
}

// A pending arc of a new object that paints one ink, along the side of an earlier rectangle: its
// two sides differ (the new object alone on its right, the rectangle on its left). Settling it by
// probing both sides beside the arc gives the page's values; a single value found at the arc's own
// places cannot: those places lie on the earlier outline, where the query has no answer, and one
// value could not be both the left side and what lies under the right.
TEST_F(ArrangementOracle, PendingArcIsSettledByProbingBothSides) {
    TENG_Context c;
    SetUpContext(c, 20);
    std::vector<Painted> objs(2);
    objs[0].polys.push_back(TENG_Rect(2, 2, 10, 10));
    objs[1].polys.push_back(TENG_Rect(10, 4, 16, 8));
    objs[1].presence = true;
    objs[1].paints[0] = objs[1].paints[1] = objs[1].paints[3] = false;
    InsertAll(c, objs);
    const int d = objs[1].index;
    ASSERT_EQ(d, 2);
    // The new object's arc along x = 10.
    const TENG_CtxSpath& sp = c.CSpath(c.Obj(d).first_spath);
    int along = -1;
    for (int k = 0, a = sp.first_arc; k < sp.arc_count; ++k, a = c.arcs[a].next) {
        const TENG_Arc& r = c.arcs[a];
        const TENG_Arc& n = c.arcs[next_arc(c, r.spath, a)];
        if (std::fabs(r.x - 10) < 1e-9 && std::fabs(n.x - 10) < 1e-9 && arc_length(c, a) < 5) along = a;
    }
    ASSERT_GE(along, 0);
    const int v = c.arcs[along].rr;
    int right[kInks], left[kInks], want[kInks];
    FromValue(c, c.arcs[along].rr, right);
    FromValue(c, c.arcs[along].ll, left);
    Expected(objs, {10.5, 6}, want);
    for (int i = 0; i < kInks; ++i) EXPECT_EQ(right[i], want[i]) << i;
    Expected(objs, {9.5, 6}, want);
    for (int i = 0; i < kInks; ++i) EXPECT_EQ(left[i], want[i]) << i;

    // Made pending again as painting leaves such arcs, and settled.
    TENG_Arc& a = c.arcs[along];
    const int rrBefore = a.rr, llBefore = a.ll;
    a.ll = 0;
    a.ref = 1;
    a.spec = -2;
    EXPECT_TRUE(resolve_pending(c, d));
    FromValue(c, c.arcs[along].rr, right);
    FromValue(c, c.arcs[along].ll, left);
    int r0[kInks], l0[kInks];
    FromValue(c, rrBefore, r0);
    FromValue(c, llBefore, l0);
    for (int i = 0; i < kInks; ++i) {
        EXPECT_EQ(right[i], r0[i]) << i;
        EXPECT_EQ(left[i], l0[i]) << i;
    }
    EXPECT_EQ(c.arcs[along].ref, 0);
    EXPECT_GE(c.arcs[along].spec, 0);

    // The other way, one value found at a place of the arc (what the earlier outlines show there)
    // as its left side and painted under the new object's value on its right, does not give the
    // page's sides: the earlier side along the arc has handed its border over and is not seen.
    int found = 0;
    bool singleValueRight = false;
    if (find_background_at(10, 6, c, -(c.Obj(d).first_spath - 1), 0, nullptr, 1, found)) {
        int single[kInks], under[kInks];
        FromValue(c, combine_sides(c, v, found), single);
        FromValue(c, found, under);
        singleValueRight = std::equal(single, single + kInks, r0) && std::equal(under, under + kInks, l0);
    }
    EXPECT_FALSE(singleValueRight);
}

// An earlier object under a later one that paints some inks only is hidden (its ring covered, so
// that queries and later intersection passes pass over it) only when the later one paints every
// ink the earlier one paints; one without per-ink presence is never hidden by such an object.
TEST_F(ArrangementOracle, CompositeCoversOnlyWhatItPaints) {
    struct Case {
        const char* under;  // nullptr: every ink, no presence flags
        const char* over;
        bool covered;
    };
    const Case cases[] = {
        {"0110", "1111", true},  {"0110", "0111", true},  {"0110", "0110", true},
        {"0110", "0011", false}, {nullptr, "1111", false}, {"1000", "0111", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.under ? k.under : "all") + " under " + k.over);
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs(2);
        objs[0].polys.push_back(TENG_Rect(5, 5, 8, 8));
        objs[1].polys.push_back(TENG_Rect(2, 2, 15, 15));
        const char* masks[2] = {k.under, k.over};
        for (std::size_t j = 0; j < 2; ++j) {
            if (!masks[j]) continue;
            objs[j].presence = true;
            for (int i = 0; i < kInks; ++i) objs[j].paints[i] = masks[j][i] == '1';
        }
        for (std::size_t j = 0; j < objs.size(); ++j) Insert(c, objs[j], static_cast<int>(j) + 1);
        const TENG_CtxSpath& ring = c.CSpath(c.Obj(objs[0].index).first_spath);
        EXPECT_EQ(ring.covered_count == ring.arc_count, k.covered);
        const OracleStats st = Check(c, objs, 20, 0.25);
        EXPECT_EQ(st.wrong + st.failed + st.probeWrong, 0) << "of " << st.points;
    }
}

// Where a new outline runs along an earlier one whose breaks it does not share (the earlier side
// was cut by an object that is covered now, so the new outline never meets it), bridges give the
// two rings matching breaks and every new arc takes its sides from the earlier arc it lies on,
// both when the two run the same way and when they run opposite ways.
TEST_F(ArrangementOracle, UnmatchedBreaksAreBridged) {
    for (bool opposite : {true, false}) {
        SCOPED_TRACE(opposite ? "opposite ways" : "the same way");
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs(4);
        objs[0].polys.push_back(TENG_Rect(2, 2, 10, 10));
        objs[1].polys.push_back(TENG_Rect(8, 5, 12, 6));
        objs[2].polys.push_back(TENG_Rect(7, 4, 13, 7));
        objs[3].polys.push_back(opposite ? TENG_Rect(10, 2, 16, 10) : TENG_Rect(4, 2, 10, 10));
        objs[3].presence = true;
        objs[3].paints[0] = objs[3].paints[2] = false;
        InsertAll(c, objs);
        ASSERT_EQ(c.CSpath(1).covered_count, c.CSpath(1).arc_count);
        // The new ring has breaks where the earlier side was cut at y = 5 and y = 6, and no arc of
        // it is left to be settled by probing (the thin arcs of the bridges are dropped).
        const TENG_CtxSpath& ring = c.CSpath(c.Obj(objs[3].index).first_spath);
        bool at5 = false, at6 = false;
        for (int k = 0, a = ring.first_arc; k < ring.arc_count; ++k, a = c.arcs[a].next) {
            const TENG_Arc& r = c.arcs[a];
            if (std::fabs(r.x - 10) < 1e-6 && std::fabs(r.y - 5) < 1e-6) at5 = true;
            if (std::fabs(r.x - 10) < 1e-6 && std::fabs(r.y - 6) < 1e-6) at6 = true;
            EXPECT_NE(r.spec, -2);
            if (r.spec != -1) {
                EXPECT_EQ(r.ref, 0);
            }
        }
        EXPECT_TRUE(at5);
        EXPECT_TRUE(at6);
        const OracleStats st = Check(c, objs, 20, 0.1);
        EXPECT_EQ(st.wrong, 0) << "of " << st.points;
        EXPECT_EQ(st.failed, 0) << "of " << st.points;
        EXPECT_EQ(st.probeWrong, 0);
    }
}

// A bridge by hand: breaks at the two places, and 10 x the coordinate tolerance further on (on the
// second spath backwards when the two run opposite ways); the arcs between are thin.
TEST_F(ArrangementOracle, BridgeBreaksBothRings) {
    for (int same : {1, 0}) {
        SCOPED_TRACE(same);
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs(2);
        objs[0].polys.push_back(TENG_Rect(2, 2, 6, 6));
        objs[1].polys.push_back(TENG_Rect(12, 12, 16, 16));
        InsertAll(c, objs);
        const double step = 10 * c.CoordTol();
        const TENG_Position pb{1, TENG_WholePiece, 0.5}, pc{2, TENG_WholePiece, 0.25};
        const TENG_Point xb = point_at_position(c, 0, 1, TENG_WholePiece, 0.5);
        const TENG_Point xc = point_at_position(c, 1, 2, TENG_WholePiece, 0.25);
        const int points = c.crossing_points.count;
        int outB = -1, outC = -1;
        genbtb(c, {0, pb, xb}, {1, pc, xc}, same, outB, outC);
        ASSERT_EQ(c.crossing_points.count, points + 2);
        EXPECT_EQ(c.XPoint(points).kind, same ? 2 : 10);
        EXPECT_EQ(c.XPoint(points + 1).kind, same ? 14 : 6);
        ASSERT_GE(outB, 0);
        ASSERT_GE(outC, 0);
        // On b the arc after the bridge starts 10 x tol after the first break, which starts a thin arc.
        const int firstB = c.XPoint(points).arc_a;
        EXPECT_EQ(outB, c.XPoint(points + 1).arc_a);
        EXPECT_NEAR(c.arcs[firstB].x, xb.x, 1e-12);
        EXPECT_NEAR(c.arcs[firstB].y, xb.y, 1e-12);
        EXPECT_NEAR(arc_length(c, firstB), step, 1e-9);
        EXPECT_EQ(c.arcs[firstB].spec, -1);
        EXPECT_EQ(c.arcs[firstB].par, 1);
        // On c: after it (same way), or before it, the out arc then being the first break's.
        const int firstC = c.XPoint(points).arc_b, secondC = c.XPoint(points + 1).arc_b;
        EXPECT_EQ(outC, same ? secondC : firstC);
        EXPECT_NEAR(arc_length(c, same ? firstC : secondC), step, 1e-9);
        EXPECT_EQ(c.arcs[same ? firstC : secondC].spec, -1);
        EXPECT_EQ(c.CSpath(0).one_sided, 1);
        EXPECT_EQ(c.CSpath(1).one_sided, 1);
    }
}

// A small earlier ring whose only contact with a later covering object is a short stretch of its
// side along the later outline, run the same way: every arc of the ring is covered. The coordinate
// tolerance is raised so that the stretch (0.5) lies below 1000 times it.
TEST_F(ArrangementOracle, ShortSameDirectionStretchCoversTheSmallRing) {
    TENG_Context c;
    SetUpContext(c, 20);
    c.CoordTol() = 1e-3;
    TENG_Engine().coordinateTolerance = 1e-3;
    std::vector<Painted> objs(2);
    objs[0].polys.push_back(TENG_Rect(5, 2, 5.5, 4));
    objs[1].polys.push_back(TENG_Rect(2, 2, 15, 15));
    InsertAll(c, objs);
    const TENG_CtxSpath& ring = c.CSpath(c.Obj(objs[0].index).first_spath);
    EXPECT_GT(ring.arc_count, 1);
    EXPECT_EQ(ring.covered_count, ring.arc_count);
    const OracleStats st = Check(c, objs, 20, 0.25);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
}



// ink_probe over the objects listed near an area answers every point as ink_probe over all of
// them: inside the area (edges included, and points on the widened boxes' edges) from the list,
// outside from all objects; for areas that take in all, some or none of the objects.
TEST_F(ArrangementOracle, ProbesAmongNeighboursAnswerAsProbesOfAllObjects) {
    for (int seed = 200; seed <= 204; ++seed) {
        SCOPED_TRACE(seed);
        TENG_Context c;
        std::vector<Painted> objs = RandomPage(c, seed, 14, true, true);
        const int last = c.objects.count - 1;
        ASSERT_GT(last, 5);
        // Points of a grid, and points on and just beside every object's widened box.
        std::vector<TENG_Point> points;
        for (double y = -0.3; y < 20.5; y += 0.7)
            for (double x = -0.2; x < 20.5; x += 0.7) points.push_back({x, y});
        for (int o = 1; o <= last; ++o) {
            const TENG_FBox& b = c.Obj(o).bounds;
            for (double dx : {-0.01, 0.0, 0.01, 0.0100001})
                for (double dy : {-0.01, 0.0, 0.01}) {
                    points.push_back({b.xmin - dx, b.ymin - dy});
                    points.push_back({b.xmax + dx, b.ymax + dy});
                }
        }
        std::vector<TENG_Box> areas = {{-1, 21, -1, 21}, {3, 9, 4, 12}, {10, 10, 10, 10}, {30, 40, 30, 40}};
        const TENG_FBox& b3 = c.Obj(3).bounds;
        areas.push_back({b3.xmax + 0.01, b3.xmax + 4.0, b3.ymax + 0.01, b3.ymax + 4.0});  // touching at a corner
        for (int lowest : {1, 3}) {
            for (const TENG_Box& area : areas) {
                TENG_ProbeNeighbours near;
                probe_neighbours(c, lowest, last, area, near);
                for (const TENG_Point& p : points) {
                    const int composites = c.composites.count;
                    int all = 0, among = 0, wantInks[kInks], gotInks[kInks];
                    const int r1 = ink_probe(p.x, p.y, c, lowest, last, all);
                    FromValue(c, all, wantInks);
                    c.composites.count = composites;
                    const int r2 = ink_probe_among(p.x, p.y, c, near, among);
                    FromValue(c, among, gotInks);
                    c.composites.count = composites;
                    ASSERT_EQ(r2, r1) << p.x << " " << p.y;
                    for (int i = 0; i < kInks; ++i) ASSERT_EQ(gotInks[i], wantInks[i]) << p.x << " " << p.y;
                }
                if (area.xmax - area.xmin > 20) {
                    EXPECT_EQ(static_cast<int>(near.objects.size()), last - lowest + 1);
                }
                if (area.xmin >= 30) {
                    EXPECT_TRUE(near.objects.empty());
                }
            }
        }
    }
}
