// Contours traced along the arrangement around the region an object shows,
// checked against the painter's answer (the object minus what is painted
// over it, by the polygon library) and against a real page.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestPages.h"
#include "TENG_TestShapes.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace TENG_RegionContoursTest_cases {
constexpr int kInks = 4;

struct Shape {
    std::vector<TENG_Polygon> polys;
    int index = 0;
    bool circle = false;  // a circle of four cubics; polys then holds it flattened
    double cx = 0, cy = 0, r = 0;
};

// A circle as the engine gets it (four cubics) and flattened finely for the painter.
Shape Circle(double cx, double cy, double r) {
    Shape o;
    o.circle = true;
    o.cx = cx;
    o.cy = cy;
    o.r = r;
    const double k = 0.5522847498 * r;
    const TENG_CubicPart parts[4] = {
        {cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r},
        {cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy},
        {cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r},
        {cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy},
    };
    TENG_Polygon p;
    for (const TENG_CubicPart& cp : parts)
        for (int i = 0; i < 128; ++i) p.push_back(cubic_point_at(cp, i / 128.0));
    o.polys.push_back(p);
    return o;
}

void SetUpPage(TENG_Context& c, double size) { TENG_SetUpTestContext(c, kInks, size); }

void Insert(TENG_Context& c, Shape& o, int z) {
    o.index = TENG_InsertTestShape(c, kInks, o.polys, o.circle, o.cx, o.cy, o.r, z);
}

ClipperLib::Paths ToPaths(const std::vector<TENG_Polygon>& ps) {
    ClipperLib::Paths out;
    for (const TENG_Polygon& p : ps) {
        ClipperLib::Path path;
        for (const TENG_Point& q : p)
            path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(q.x * 1e6)),
                                                static_cast<ClipperLib::cInt>(std::llround(q.y * 1e6))));
        out.push_back(path);
    }
    return out;
}

// The area an object paints, as oriented outlines (each object filled by the
// nonzero rule on its own).
ClipperLib::Paths Filled(const Shape& o) {
    ClipperLib::Clipper cl;
    cl.AddPaths(ToPaths(o.polys), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    cl.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// What object k shows: what it paints minus what every later object paints.
double PainterArea(const std::vector<Shape>& shapes, std::size_t k) {
    ClipperLib::Clipper cl;
    cl.AddPaths(Filled(shapes[k]), ClipperLib::ptSubject, true);
    for (std::size_t j = k + 1; j < shapes.size(); ++j) cl.AddPaths(Filled(shapes[j]), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    cl.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : out) area += ClipperLib::Area(p);
    return area / 1e12;
}

struct Traced {
    int ok = 0, spaths = 0;
    double area = 0;        // signed, summed
    double largestGap = 0;  // between consecutive parts, and from the last part back to the first
};

TENG_Point Start(const TENG_Geometry& g, const TENG_Segment& s) { return segment_start_point(s, g); }
TENG_Point End(const TENG_Geometry& g, const TENG_Segment& s) { return segment_end_point(s, g); }

Traced Measure(const TENG_SpathSet& set, int ok) {
    Traced t;
    t.ok = ok;
    t.spaths = set.nspaths;
    for (int s = 0; s < set.nspaths; ++s) {
        // Signed area, counter-clockwise positive (the contours keep their
        // region on the left); cubics cut finely.
        double a = 0;
        for (int k = 0; k < set.Head(s).nsegs; ++k) {
            const TENG_Segment& sg = set.SegOf(s, k);
            const int n = sg.part > 0 ? 1 : 512;
            for (int i = 0; i < n; ++i) {
                const double t0 = static_cast<double>(i) / n, t1 = static_cast<double>(i + 1) / n;
                const TENG_Point p0 = sg.part > 0 ? line_point_at(set.Line(sg.part), t0)
                                                  : cubic_point_at(set.Cubic(-sg.part), t0);
                const TENG_Point p1 = sg.part > 0 ? line_point_at(set.Line(sg.part), t1)
                                                  : cubic_point_at(set.Cubic(-sg.part), t1);
                a += 0.5 * TENG_Cross(p0, p1);
            }
        }
        t.area += a;
        const int n = set.Head(s).nsegs;
        for (int k = 0; k < n; ++k) {
            const TENG_Point e = End(set, set.SegOf(s, k)), b = Start(set, set.SegOf(s, (k + 1) % n));
            t.largestGap = std::max(t.largestGap, std::sqrt(TENG_Len2(e - b)));
        }
    }
    return t;
}

Traced TraceAll(TENG_Context& c, int object) {
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    const int stamp = next_mark(c);
    const int ok = region_contours({object, -1, -1, stamp}, c, set, 0, {nullptr, 0}, {nullptr, 0});
    return Measure(set, ok);
}

std::vector<Shape> RandomShapes(std::mt19937& rng, int n, int size, bool curves) {
    std::uniform_int_distribution<int> coord(0, size);
    std::uniform_int_distribution<int> kind(0, 3);
    std::vector<Shape> out;
    for (int k = 0; k < n; ++k) {
        Shape o;
        const int t = kind(rng);
        if (curves && t == 1) {
            out.push_back(Circle(coord(rng) + 0.5, coord(rng) + 0.5, 2.3 + coord(rng) % 6));
            continue;
        }
        if (t == 0) {
            TENG_Polygon p;
            for (int i = 0; i < 3 + coord(rng) % 3; ++i)
                p.push_back({static_cast<double>(coord(rng)), static_cast<double>(coord(rng))});
            o.polys.push_back(p);
        } else {
            int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
            if (x0 == x1) x1 = x0 + 1;
            if (y0 == y1) y1 = y0 + 1;
            o.polys.push_back(TENG_Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                                        kind(rng) % 2 == 0));
        }
        out.push_back(o);
    }
    return out;
}

// A page of 30 units with random shapes (8 polygons, or 10 shapes with circles
// among them) inserted in paint order.
std::vector<Shape> RandomPage(TENG_Context& c, std::mt19937& rng, bool curves) {
    SetUpPage(c, 30);
    std::vector<Shape> shapes = RandomShapes(rng, curves ? 10 : 8, 30, curves);
    for (std::size_t i = 0; i < shapes.size(); ++i) Insert(c, shapes[i], static_cast<int>(i) + 1);
    return shapes;
}

class RegionContours : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    GLIB_TraceHandler old = nullptr;
};


// Holes, objects cut by later ones, a region split in two, one ring without
// vertices, and a region touching itself at a corner.
TEST_F(RegionContours, FixedRegionsHaveThePaintersArea) {
    struct Case {
        const char* name;
        std::vector<std::vector<TENG_Polygon>> objects;
        int spaths;  // contours of the first object's region
    } cases[] = {
        {"alone", {{TENG_Rect(2, 2, 12, 9)}}, 1},
        {"hole", {{TENG_Rect(0, 0, 20, 20)}, {TENG_Rect(5, 5, 10, 12)}}, 2},
        {"clockwise outline with hole", {{TENG_Rect(0, 0, 20, 20, false)}, {TENG_Rect(5, 5, 10, 12)}}, 2},
        {"cut at a side", {{TENG_Rect(0, 0, 20, 20)}, {TENG_Rect(10, -5, 30, 8)}}, 1},
        {"split in two", {{TENG_Rect(0, 0, 20, 10)}, {TENG_Rect(8, -2, 12, 14)}}, 2},
        {"two holes", {{TENG_Rect(0, 0, 30, 20)}, {TENG_Rect(3, 3, 8, 8)}, {TENG_Rect(15, 5, 25, 15)}}, 3},
        {"ring by its own hole", {{TENG_Rect(0, 0, 20, 20), TENG_Rect(5, 5, 15, 15, false)}}, 2},
        {"corner touching", {{TENG_Rect(0, 0, 20, 20)}, {TENG_Rect(0, 10, 10, 20)}, {TENG_Rect(10, 0, 20, 10)}}, -1},
        {"triangle over, corner cut off", {{TENG_Rect(0, 0, 20, 20)}, {{{5, 5}, {25, 8}, {9, 30}}}}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TENG_Context c;
        SetUpPage(c, 40);
        std::vector<Shape> shapes;
        for (std::size_t i = 0; i < k.objects.size(); ++i) {
            shapes.push_back(Shape{k.objects[i], 0});
            Insert(c, shapes.back(), static_cast<int>(i) + 1);
        }
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const double want = PainterArea(shapes, i);
            const Traced t = TraceAll(c, shapes[i].index);
            EXPECT_EQ(t.ok, 1) << "object " << i;
            EXPECT_NEAR(t.area, want, 1e-6 * (1 + want)) << "object " << i;
            EXPECT_LT(t.largestGap, 1e-9);
            if (i == 0 && k.spaths > 0) {
                EXPECT_EQ(t.spaths, k.spaths);
            }
        }
        free_context(c);
    }
}

TEST_F(RegionContours, RandomPagesHaveThePaintersArea) {
    // Rectangles of both turning senses and polygons (self-crossing ones
    // too), then the same with circles among them (where the arrangement
    // places crossings on the chords of flat pieces of the curves, within
    // its flatness tolerance).
    for (const bool curves : {false, true}) {
        int checked = 0;
        for (int seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(seed);
            std::mt19937 rng(static_cast<unsigned>(seed));
            TENG_Context c;
            std::vector<Shape> shapes = RandomPage(c, rng, curves);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                if (!shapes[i].index) continue;
                const double want = PainterArea(shapes, i);
                const Traced t = TraceAll(c, shapes[i].index);
                if (want < 1e-9) continue;
                ++checked;
                EXPECT_EQ(t.ok, 1) << "object " << i;
                EXPECT_NEAR(t.area, want, curves ? 0.05 + 1e-3 * want : 1e-6 * (1 + want)) << "object " << i;
                EXPECT_LT(t.largestGap, 1e-9);
            }
            free_context(c);
        }
        EXPECT_GT(checked, 100);
    }
}

// The outline of a selection (one object, or two neighbouring in paint
// order) on random pages: its contours close, keep the selection on their
// right (so their signed area is minus the area shown), and enclose what the
// painter shows of the objects (the parts two objects show never overlap).
TEST_F(RegionContours, SelectionOutlinesOfRandomPagesHaveThePaintersArea) {
    for (const bool curves : {false, true}) {
        SCOPED_TRACE(curves ? "with circles" : "polygons only");
        int checked = 0;
        for (int seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(seed);
            std::mt19937 rng(static_cast<unsigned>(seed));
            TENG_Context c;
            std::vector<Shape> shapes = RandomPage(c, rng, curves);
            build_id_index(c);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                if (!shapes[i].index) continue;
                for (const std::size_t j : {i, i + 1}) {
                    if (j >= shapes.size() || !shapes[j].index) continue;
                    std::vector<int> ids{static_cast<int>(i) + 1};
                    double want = PainterArea(shapes, i);
                    if (j != i) {
                        ids.push_back(static_cast<int>(j) + 1);
                        want += PainterArea(shapes, j);
                    }
                    GRPH_Path outline;
                    EXPECT_TRUE(visible_bounds_path(c, ids, outline)) << "objects " << i << ", " << j;
                    double area = 0;
                    for (const double a : TENG_SubpathAreas(outline, 512)) area += a;
                    ++checked;
                    EXPECT_NEAR(-area, want, curves ? 0.05 + 1e-3 * want : 1e-6 * (1 + want))
                        << "objects " << i << ", " << j;
                }
            }
            free_context(c);
        }
        EXPECT_GT(checked, 100);
    }
}

// Every arc of a traced contour carries the stamp: tracing again from any of
// them adds nothing; a new stamp traces the same contour again.
TEST_F(RegionContours, TracedArcsAreNotTracedTwice) {
    TENG_Context c;
    SetUpPage(c, 40);
    std::vector<Shape> shapes{{{TENG_Rect(0, 0, 20, 20)}}, {{TENG_Rect(10, 10, 30, 30)}}};
    for (std::size_t i = 0; i < shapes.size(); ++i) Insert(c, shapes[i], static_cast<int>(i) + 1);
    const int o = shapes[0].index;
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    const int stamp = next_mark(c);
    int start = -1;
    for (int a = 0; a < c.arcs.Count() && start < 0; ++a) {
        const TENG_Arc& arc = c.arcs[a];
        if (arc.spec == 0 && arc.incl <= 0 &&
            (arc_side_object(c, arc, 'r') == o) != (arc_side_object(c, arc, 'l') == o))
            start = a;
    }
    ASSERT_GE(start, 0);
    int n = 0;
    ASSERT_EQ(trace_region_contour({o, c.arcs[start].spath, start, stamp}, c, set, n, {nullptr, 0}), 1);
    EXPECT_GE(n, 2);
    EXPECT_EQ(set.nspaths, 1);
    EXPECT_EQ(set.Spath(0).open, 0);
    EXPECT_NEAR(Measure(set, 1).area, 300.0, 1e-9);
    for (int a = 0; a < c.arcs.Count(); ++a) {
        const TENG_Arc& arc = c.arcs[a];
        const bool bounds = arc.spec == 0 && arc.incl <= 0 &&
                            (arc_side_object(c, arc, 'r') == o) != (arc_side_object(c, arc, 'l') == o);
        if (!bounds) continue;
        EXPECT_EQ(static_cast<std::uint16_t>(arc.mark), static_cast<std::uint16_t>(stamp)) << a;
        int m = 0;
        EXPECT_EQ(trace_region_contour({o, arc.spath, a, stamp}, c, set, m, {nullptr, 0}), 0);
    }
    EXPECT_EQ(set.nspaths, 1);
    // Not a bounding arc: no contour.
    int m = 0;
    EXPECT_EQ(trace_region_contour({o, 0, -1, next_mark(c)}, c, set, m, {nullptr, 0}), 0);
    const int again = next_mark(c);
    EXPECT_EQ(trace_region_contour({o, c.arcs[start].spath, start, again}, c, set, m, {nullptr, 0}), 1);
    EXPECT_EQ(set.nspaths, 2);
    free_context(c);
}

// The list of objects met across a contour: the spath is marked 1 when some
// listed object was not met.
TEST_F(RegionContours, ObjectListMarksContoursThatMissAnObject) {
    TENG_Context c;
    SetUpPage(c, 40);
    std::vector<Shape> shapes{{{TENG_Rect(0, 0, 20, 20)}}, {{TENG_Rect(15, 5, 30, 10)}}, {{TENG_Rect(32, 32, 35, 35)}}};
    for (std::size_t i = 0; i < shapes.size(); ++i) Insert(c, shapes[i], static_cast<int>(i) + 1);
    const int o = shapes[0].index;
    struct Case {
        std::vector<int> list;
        int mark;
    } cases[] = {{{shapes[1].index}, 0}, {{0, shapes[1].index}, 0}, {{shapes[1].index, shapes[2].index}, 1}};
    for (const Case& k : cases) {
        TENG_SpathSet set;
        TENG_InitSet(set, c.tol);
        ASSERT_EQ(region_contours({o, -1, -1, next_mark(c)}, c, set, 0, {nullptr, 0},
                                  {k.list.data(), static_cast<int>(k.list.size())}),
                  1);
        ASSERT_EQ(set.nspaths, 1);
        EXPECT_EQ(set.Spath(0).mark, k.mark);
    }
    free_context(c);
}

// The contours near a band: the one through the start arc, and the others
// whose box meets the band's box.
TEST_F(RegionContours, BandRegionContoursKeepTheContoursNearTheBand) {
    TENG_Context c;
    SetUpPage(c, 60);
    // The background is split into two parts by a bar; a hole lies in each part.
    std::vector<Shape> shapes{{{TENG_Rect(0, 0, 50, 20)}},
                              {{TENG_Rect(24, -2, 26, 22)}},
                              {{TENG_Rect(4, 4, 8, 8)}},
                              {{TENG_Rect(40, 4, 44, 8)}}};
    for (std::size_t i = 0; i < shapes.size(); ++i) Insert(c, shapes[i], static_cast<int>(i) + 1);
    const int o = shapes[0].index;
    int start = -1;
    for (int a = 0; a < c.arcs.Count() && start < 0; ++a) {
        const TENG_Arc& arc = c.arcs[a];
        if (arc.spec == 0 && arc.incl <= 0 && arc.spath < c.Obj(o).first_spath + c.Obj(o).spath_count &&
            arc.spath >= c.Obj(o).first_spath && arc.x < 25 && (arc_side_object(c, arc, 'r') == o ||
                                                                arc_side_object(c, arc, 'l') == o))
            start = a;
    }
    ASSERT_GE(start, 0);
    struct Case {
        TENG_Polygon band;
        double area;
    } cases[] = {
        {TENG_Rect(1, 1, 10, 10), 24 * 20 - 16},  // the left part with its hole
        {TENG_Rect(1, 1, 45, 10), 24 * 20 - 16 + 24 * 20 - 16},  // both parts with both holes
    };
    for (const Case& k : cases) {
        TENG_SpathSet band, set;
        TENG_InitSet(band, c.tol);
        TENG_InitSet(set, c.tol);
        TENG_AddPolygon(band, k.band);
        ASSERT_EQ(band_region_contours(o, c, set, c.arcs[start].spath, start, next_mark(c), band), 1);
        EXPECT_NEAR(Measure(set, 1).area, k.area, 1e-6);
    }
    free_context(c);
}

// A real page: the cyan square under the magenta disc, the triangle-clipped
// fill and the even-odd ring; the selection contour of the square against
// the outline the selection code draws.
TEST_F(RegionContours, RealPageRegions) {
    TENG_Engine().Reset();
    {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));
        CPDF_Page page = doc.GetPage(0);
        TENG_DisplayList dl = TENG_BuildPageList(page);
        TENG_Context& c = *dl.GetCore()->Context();
        // Areas on a fine grid: the square minus the disc; the ring.
        auto gridArea = [](auto inside) {
            const double h = 0.05;
            double n = 0;
            for (double y = h / 2; y < 300; y += h)
                for (double x = h / 2; x < 300; x += h)
                    if (inside(x, y)) n += 1;
            return n * h * h;
        };
        const double square = gridArea([](double x, double y) {
            return x > 20 && x < 140 && y > 20 && y < 140 && std::hypot(x - 120, y - 120) > 50;
        });
        const double pi = std::acos(-1.0);
        struct Case {
            int id;
            double area, tol;
            int spaths;
        } cases[] = {
            {1, square, 0.002 * square, 1},
            {3, 0.5 * 125 * 115, 1e-6, 1},
            {4, pi * (45 * 45 - 20 * 20), 0.002 * pi * 45 * 45, 2},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.id);
            const int o = object_index_of(c, k.id);
            ASSERT_GT(o, 0);
            const Traced t = TraceAll(c, o);
            EXPECT_EQ(t.ok, 1);
            EXPECT_EQ(t.spaths, k.spaths);
            EXPECT_NEAR(std::fabs(t.area), k.area, k.tol);
            EXPECT_LT(t.largestGap, 1e-6);
        }

        // The selection of the square: the same outline as the selection code's.
        const std::vector<int> ids{1};
        GRPH_Path outline;
        ASSERT_TRUE(visible_bounds_path(c, ids, outline));
        // Its area by the shoelace over the outline, curves cut in 64 chords.
        double want = 0;
        GRPH_PathEnumerator en(outline, true);
        for (int kk = en.Next(); kk != GRPH_PathEnumerator::End; kk = en.Next()) {
            const bool line = kk == GRPH_PathEnumerator::Line;
            auto at = [&](double t) {
                const GRPH_Point p0 = en.GetPoint(0);
                if (line) {
                    const GRPH_Point p1 = en.GetPoint(1);
                    return GRPH_Point{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
                }
                const double s = 1 - t;
                const GRPH_Point p1 = en.GetPoint(1), p2 = en.GetPoint(2), p3 = en.GetPoint(3);
                return GRPH_Point{s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                                  s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y};
            };
            const int n = line ? 1 : 64;
            for (int i = 1; i <= n; ++i) {
                const GRPH_Point a = at((i - 1.0) / n), b = at(static_cast<double>(i) / n);
                want += 0.5 * (a.x * b.y - b.x * a.y);
            }
        }
        const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
        set_stamp(c.Obj(object_index_of(c, 1)), stamp);
        int start = -1;
        for (int a = 0; a < c.arcs.Count() && start < 0; ++a) {
            const TENG_Arc& arc = c.arcs[a];
            if (arc.spec == 0 && arc.incl <= 0 &&
                region_shows_stamp(c, arc_side_object(c, arc, 'r'), stamp) !=
                    region_shows_stamp(c, arc_side_object(c, arc, 'l'), stamp))
                start = a;
        }
        ASSERT_GE(start, 0);
        TENG_SpathSet set;
        TENG_InitSet(set, c.tol);
        ASSERT_EQ(trace_selection_contour(start, stamp, c, set), 1);
        const Traced t = Measure(set, 1);
        EXPECT_EQ(t.spaths, 1);
        EXPECT_NEAR(std::fabs(t.area), std::fabs(want), 0.001 * std::fabs(want));
        EXPECT_NEAR(std::fabs(t.area), square, 0.002 * square);
    }
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}

// Where the region touches itself at a point, the selection walk takes the
// arc right after the incoming one (clockwise, the region on its left), so
// each square of a pinched region is a contour of its own.
TEST_F(RegionContours, SelectionContourTurnsAtAPinchPoint) {
    TENG_Context c;
    SetUpPage(c, 40);
    std::vector<Shape> shapes{{{TENG_Rect(0, 0, 20, 20)}}, {{TENG_Rect(0, 10, 10, 20)}}, {{TENG_Rect(10, 0, 20, 10)}}};
    for (std::size_t i = 0; i < shapes.size(); ++i) Insert(c, shapes[i], static_cast<int>(i) + 1);
    const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
    set_stamp(c.Obj(shapes[0].index), stamp);
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    int contours = 0;
    for (int a = 0; a < c.arcs.Count(); ++a) {
        const TENG_Arc& arc = c.arcs[a];
        if (arc.spec != 0 || arc.incl > 0 || static_cast<std::uint16_t>(arc.mark) == stamp) continue;
        if (region_shows_stamp(c, arc_side_object(c, arc, 'r'), stamp) ==
            region_shows_stamp(c, arc_side_object(c, arc, 'l'), stamp))
            continue;
        ASSERT_EQ(trace_selection_contour(a, stamp, c, set), 1);
        ++contours;
    }
    EXPECT_EQ(contours, 2);
    ASSERT_EQ(set.nspaths, 2);
    for (int s = 0; s < 2; ++s) {
        double area = 0, perimeter = 0;
        spath_area(set, s, 0, 0, area, perimeter);
        EXPECT_NEAR(area, -100, 1e-9);  // counter-clockwise
    }
    free_context(c);
}

}  // namespace TENG_RegionContoursTest_cases
