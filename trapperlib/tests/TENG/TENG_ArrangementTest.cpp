#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_Queries.h"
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

void SetUpContext(TENG_Context& c, double size) {
    init_context(c);
    set_capacities(c, 100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100);
    set_page_box(c, kInks, 0.03, 1.0, 1.0, -1, -1, size + 1, size + 1, 1.0, 1.0);
}

void Insert(TENG_Context& c, Painted& o, int z) {
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    set.dot_len = c.CoordTol();
    if (o.circle)
        TENG_AddCircle(set, o.cx, o.cy, o.r);
    else
        for (const TENG_Polygon& p : o.polys) TENG_AddPolygon(set, p);
    TENG_Descriptor desc{};
    float tints[kInks];
    unsigned char presence[kInks];
    for (int i = 0; i < kInks; ++i) {
        tints[i] = 0.1f * static_cast<float>(i + 1);
        presence[i] = o.paints[i] ? 1 : 0;
    }
    const int before = c.objects.count;
    insert_object(set, c, 1, 1, 1, 1, z, desc, z, tints, o.presence ? presence : nullptr);
    o.index = c.objects.count > before ? c.objects.count - 1 : 0;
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
        std::mt19937 rng(static_cast<unsigned>(seed));
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs = RandomObjects(rng, 15, 20, false, false);
        for (std::size_t k = 0; k < objs.size(); ++k) Insert(c, objs[k], static_cast<int>(k) + 1);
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
        std::mt19937 rng(static_cast<unsigned>(seed));
        TENG_Context c;
        SetUpContext(c, 20);
        std::vector<Painted> objs = RandomObjects(rng, 12, 20, true, true);
        for (std::size_t k = 0; k < objs.size(); ++k) Insert(c, objs[k], static_cast<int>(k) + 1);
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
    for (std::size_t k = 0; k < objs.size(); ++k) Insert(c, objs[k], static_cast<int>(k) + 1);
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
    for (std::size_t k = 0; k < objs.size(); ++k) Insert(c, objs[k], static_cast<int>(k) + 1);
    const OracleStats st = Check(c, objs, 20, 0.1);
    EXPECT_EQ(st.wrong, 0) << "of " << st.points;
    EXPECT_EQ(st.failed, 0) << "of " << st.points;
    EXPECT_EQ(st.probeWrong, 0);
}
