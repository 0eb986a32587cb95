// Trap band ends at vertices of real arrangements: a spreading object D over
// a receiving object E where a third object O (and a fourth, X) meets the
// run's end. The band is a strip in E along the run; the corner treatment
// either cuts its end along a line through the vertex or lets it go on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_Corners.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_Vertex.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestPages.h"
#include "TENG_TestShapes.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace TENG_CornersTest_cases {
constexpr int kInks = 4;
const double kPi = std::acos(-1.0);

void SetUpArrangement(TENG_Context& c) {
    init_context(c);
    set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
    set_page_box(c, kInks, {0.03, 1.0, 1.0}, {-60, -60, 160, 160, 4.0, 4.0});
}

int Insert(TENG_Context& c, const std::vector<TENG_Polygon>& polys, int z) {
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    set.dot_len = c.CoordTol();
    for (const TENG_Polygon& p : polys) TENG_AddPolygon(set, p);
    TENG_Descriptor desc{};
    float tints[kInks] = {0.1f, 0.2f, 0.3f, 0.4f};
    const int before = c.objects.count;
    insert_object(set, c, {1, 1, 1, 1}, {z, desc, z, tints, nullptr});
    return c.objects.count > before ? c.objects.count - 1 : 0;
}

// The run of D's arcs along E: its first arc, the arc after it, and which
// side of it E lies on.
struct RunOfArcs {
    int spath = -1, first = -1, end = -1, orientation = 0;
};

RunOfArcs FindRun(TENG_Context& c, int D, int E) {
    RunOfArcs r;
    const TENG_Object& o = c.Obj(D);
    auto along = [&](int a) {
        const TENG_Arc& arc = c.arcs[a];
        const int rr = arc_side_object(c, arc, 'r'), ll = arc_side_object(c, arc, 'l');
        return arc.spec == 0 && arc.incl <= 0 && ((rr == E && ll == D) || (rr == D && ll == E));
    };
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        const int start = first_arc(c, s, 1);
        int a = start;
        do {
            if (along(a) && !along(prev_arc_skip(c, s, a, 1))) {
                r.spath = s;
                r.first = a;
                int e = a;
                while (along(e)) e = next_arc_skip(c, s, e, 1);
                r.end = e;
                r.orientation = arc_side_object(c, c.arcs[a], 'r') == E ? 1 : -1;
                return r;
            }
            a = next_arc_skip(c, s, a, 1);
        } while (a >= 0 && a != start);
    }
    return r;
}

double BandArea(const TENG_SpathSet& band) {
    double total = 0;
    for (int s = 0; s < band.nspaths; ++s) {
        double a = 0, p = 0;
        spath_area(band, s, 0, 0, a, p);
        total += a;
    }
    return std::fabs(total);
}

// Whether some corner of the band lies at p.
bool HasCorner(const TENG_SpathSet& band, TENG_Point p) {
    for (int s = 0; s < band.nspaths; ++s)
        for (int k = 0; k < band.Head(s).nsegs; ++k)
            if (TENG_Len2(segment_start_point(band.SegOf(s, k), band) - p) < 1e-12) return true;
    return false;
}

void Register(TENG_Context& c, int a, int b, double value) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    c.trap_ids.start_incr();
    c.trap_ids.add1(id, value);
    c.trap_ids.end_incr();
}

// The page: E the background, O right of a line through V = (50, 20) that
// leaves V downwards at angle phi (E's corner at V is phi - 180 degrees), D
// the strip over both whose bottom edge passes V. bend: D's bottom edge
// turns up at V by that angle.
struct Page {
    int E = 0, O = 0, D = 0;
    RunOfArcs run;
    int end = 0;
};

Page MakeThreeRegions(TENG_Context& c, double phiDegrees, double bendDegrees) {
    Page p;
    const double phi = phiDegrees * kPi / 180, L = 30;
    const TENG_Point V{50, 20};
    const TENG_Point P1{V.x + L * std::cos(phi), V.y + L * std::sin(phi)};
    p.E = Insert(c, {TENG_Rect(0, 0, 100, 100)}, 1);
    p.O = Insert(c, {{V, P1, {P1.x, -40}, {100, -40}, {100, 100}, {50, 100}}}, 2);
    const double rise = 30 * std::tan(bendDegrees * kPi / 180);
    p.D = Insert(c, {{{20, 20}, V, {80, 20 + rise}, {80, 60}, {20, 60}}}, 3);
    p.run = FindRun(c, p.D, p.E);
    const TENG_Arc& e = c.arcs[p.run.end];
    p.end = std::fabs(e.x - 50) < 1e-9 && std::fabs(e.y - 20) < 1e-9 ? 1 : -1;
    return p;
}

// The band: the strip of width 2 in E below the run, up to the vertex.
void MakeBand(TENG_SpathSet& band, const TENG_Context& c) {
    TENG_InitSet(band, c.tol);
    TENG_AddPolygon(band, TENG_Rect(20, 18, 50, 20));
}

class Corners : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    GLIB_TraceHandler old = nullptr;
};

// The area a cut at angle theta from the run takes off the strip's end.
double CutOff(double thetaDegrees) { return 2 / std::tan(thetaDegrees * kPi / 180); }


TEST_F(Corners, ThreeRegionsCutAtTheJoinAngle) {
    struct Case {
        const char* name;
        double phi, bend;
        bool clipped, mitered;
        int result;
        double removed;  // area taken off the strip
    } cases[] = {
        {"right angle, plain: half the angle", 270, 0, false, false, 1, CutOff(45)},
        {"20 degrees, plain: the full angle", 200, 0, false, false, 1, CutOff(20)},
        {"120 degrees, plain: half", 300, 0, false, false, 1, CutOff(60)},
        {"120 degrees, mitered: capped at 45", 300, 0, false, true, 1, CutOff(45)},
        {"clipped choke along the third arc", 270, 30, true, false, 1, CutOff(30)},
        {"clipped choke without a third line, no miter", 270, 0, true, false, 0, 0},
        {"clipped choke without a third line, mitered", 270, 0, true, true, 1, CutOff(45)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TENG_Context c;
        SetUpArrangement(c);
        const Page pg = MakeThreeRegions(c, k.phi, k.bend);
        ASSERT_GE(pg.run.first, 0);
        TENG_TrapParams p;
        p.horizontalTrapWidth = -1;  // widths of a record: only registered borders count
        p.clippedChoke = k.clipped;
        p.miteredCorner = k.mitered;
        TENG_SpathSet band, scratch;
        MakeBand(band, c);
        TENG_InitSet(scratch, c.tol);
        int continuing = -1;
        EXPECT_EQ(trap_corner(c, {{pg.run.spath, pg.run.first, pg.run.end}, pg.run.orientation, pg.end}, 2.0, p, band,
                              scratch, continuing),
                  k.result);
        EXPECT_EQ(continuing, 0);
        EXPECT_NEAR(BandArea(band), 60 - k.removed, 1e-6);
        if (k.removed > 0) {
            EXPECT_TRUE(HasCorner(band, {50 - k.removed, 18}));
        }
        free_context(c);
    }
}

// Registered neighbouring borders: O/D trapped on O's side lets the band go
// on into O; E/O trapped on E's side makes a plain join even where the
// settings ask for a clipped choke.
TEST_F(Corners, NeighbouringTrapsDecideTheJoin) {
    struct Case {
        const char* name;
        int first, second;  // 0 E, 1 O, 2 D
        double value;
        int result;
        bool continues;
        double removed;
    } cases[] = {
        {"O/D on O's side", 1, 2, 1.0, 2, true, 0},
        {"O/D centred", 1, 2, 0.0, 2, true, 0},
        {"O/D on D's side: cut by the settings", 1, 2, -1.0, 0, false, 0},
        {"E/O on E's side: plain join", 0, 1, 1.0, 1, false, CutOff(45)},
        {"E/O on O's side: cut by the settings", 0, 1, -1.0, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TENG_Context c;
        SetUpArrangement(c);
        const Page pg = MakeThreeRegions(c, 270, 0);
        const int refs[3] = {pg.E, pg.O, pg.D};
        Register(c, refs[k.first], refs[k.second], k.value);
        TENG_TrapParams p;
        p.horizontalTrapWidth = -1;
        p.clippedChoke = true;  // without a third line and no miter: no cut of its own
        TENG_SpathSet band, scratch;
        MakeBand(band, c);
        TENG_InitSet(scratch, c.tol);
        int continuing = -1;
        EXPECT_EQ(trap_corner(c, {{pg.run.spath, pg.run.first, pg.run.end}, pg.run.orientation, pg.end}, 2.0, p, band,
                              scratch, continuing),
                  k.result);
        EXPECT_EQ(continuing, k.continues ? pg.O : 0);
        EXPECT_NEAR(BandArea(band), 60 - k.removed, 1e-6);
        free_context(c);
    }
}

// Four regions at the vertex: D upper left, E lower left, O lower right, X
// upper right. The band goes on into O when X's trap into O continues it and
// D/X has no trap of its own.
TEST_F(Corners, FourRegionsContinueByTheDiagonalBorder) {
    struct Case {
        const char* name;
        bool ox, dx;
        double oxValue;
        int result;
        bool continues;
    } cases[] = {
        {"nothing registered: plain cut", false, false, 0, 1, false},
        {"O/X on O's side", true, false, 1.0, 2, true},
        {"O/X on X's side", true, false, -1.0, 1, false},
        {"O/X on O's side, but D/X trapped", true, true, 1.0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TENG_Context c;
        SetUpArrangement(c);
        const int E = Insert(c, {TENG_Rect(0, 0, 100, 60)}, 1);
        const int O = Insert(c, {TENG_Rect(50, 0, 100, 20)}, 2);
        const int X = Insert(c, {TENG_Rect(50, 20, 100, 60)}, 3);
        const int D = Insert(c, {TENG_Rect(0, 20, 50, 60)}, 4);
        const RunOfArcs run = FindRun(c, D, E);
        ASSERT_GE(run.first, 0);
        const TENG_Arc& e = c.arcs[run.end];
        const int end = std::fabs(e.x - 50) < 1e-9 && std::fabs(e.y - 20) < 1e-9 ? 1 : -1;
        if (k.ox) Register(c, O, X, k.oxValue);
        if (k.dx) Register(c, D, X, 1.0);
        TENG_TrapParams p;
        p.horizontalTrapWidth = -1;
        TENG_SpathSet band, scratch;
        MakeBand(band, c);
        TENG_InitSet(scratch, c.tol);
        int continuing = -1;
        EXPECT_EQ(
            trap_corner(c, {{run.spath, run.first, run.end}, run.orientation, end}, 2.0, p, band, scratch, continuing),
            k.result);
        EXPECT_EQ(continuing, k.continues ? O : 0);
        EXPECT_NEAR(BandArea(band), k.result == 1 ? 60 - CutOff(45) : 60, 1e-6);
        TENG_TrapDecision work;
        EXPECT_EQ(corner_continues(O, X, D, c, p, work), k.continues ? 1 : 0);
        free_context(c);
    }
}

// A vertex record of the chain whose rings are out of range is reported and
// skipped: the corner is treated from the other records, and a vertex of
// such records alone gets no treatment; nothing is read out of range.
TEST_F(Corners, BadVertexRecordIsSkipped) {
    for (int alone = 0; alone < 2; ++alone) {
        SCOPED_TRACE(alone);
        TENG_Context c;
        SetUpArrangement(c);
        const Page pg = MakeThreeRegions(c, 270, 0);
        const int vertexArc = pg.end > 0 ? pg.run.end : pg.run.first;
        TENG_CrossPoint bad{};
        bad.spath_a = c.spaths.count + 1000;
        bad.spath_b = -5;
        bad.arc_a = bad.arc_b = 0;
        bad.cluster = -1;
        c.crossing_points.Append(bad);
        const int badIndex = c.crossing_points.count - 1;
        if (alone)
            c.arcs[vertexArc].xp = badIndex;
        else
            cluster_join(c, c.arcs[vertexArc].xp, badIndex);
        TENG_TrapParams p;
        p.horizontalTrapWidth = -1;
        TENG_SpathSet band, scratch;
        MakeBand(band, c);
        TENG_InitSet(scratch, c.tol);
        int continuing = -1;
        TPDF_TraceCapture traces;
        EXPECT_EQ(trap_corner(c, {{pg.run.spath, pg.run.first, pg.run.end}, pg.run.orientation, pg.end}, 2.0, p, band,
                              scratch, continuing),
                  alone ? 0 : 1);
        EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "THE NEW BUG!"));
        EXPECT_NEAR(BandArea(band), alone ? 60 : 60 - CutOff(45), 1e-6);
        free_context(c);
    }
}

// The cut itself: a band whose outline does not start at the vertex is left
// alone (failure); a cut that leaves the band across the run cuts nothing;
// a cut through a band with a curved outer side splits the curve.
TEST_F(Corners, CutBandAtLine) {
    TENG_SpathSet scratch;
    TENG_InitSet(scratch, 0.03);
    TENG_AddPolygon(scratch, {{20, 20}, {50, 20}});
    scratch.Spath(0).open = 1;
    const TENG_Point V{50, 20};
    {
        // Away from the band's corner: the first entry is not at the vertex.
        TENG_SpathSet band;
        TENG_InitSet(band, 0.03);
        TENG_AddPolygon(band, TENG_Rect(20, 18, 48, 20));
        const TENG_Point seg[2] = {{49.9, 20.1}, {40, 10}};
        EXPECT_EQ(cut_band_at_line(band, seg, 0, V, scratch), 0);
        EXPECT_NEAR(BandArea(band), 56, 1e-9);
    }
    {
        // The cut runs along the run back into the band's own edge.
        TENG_SpathSet band;
        TENG_InitSet(band, 0.03);
        TENG_AddPolygon(band, {{20, 18}, {50, 18}, {50, 20}, {35, 20.5}, {20, 20}});
        const TENG_Point seg[2] = {{50.03, 20.0}, {0, 20.0}};
        EXPECT_EQ(cut_band_at_line(band, seg, 1, V, scratch), 1);
        EXPECT_EQ(band.nspaths, 1);
    }
    {
        // A quarter disc of radius 2 around the vertex, cut at 45 degrees:
        // half of it stays, and the curve is split where the cut leaves it.
        TENG_SpathSet band;
        TENG_InitSet(band, 0.03);
        band.NewSpath();
        const double k = 0.5522847498 * 2;
        TENG_LinePart l;
        band.AppendLine(make_line_part(l, {50, 20}, {48, 20}), 0, 0);
        band.AppendCubic(TENG_CubicPart{48, 20, 48, 20 - k, 50 - k, 18, 50, 18}, 0, 1);
        band.AppendLine(make_line_part(l, {50, 18}, {50, 20}), 0, 2);
        band.Spath(0).nsegs = 3;
        const double whole = BandArea(band);
        const double s = std::sqrt(0.5);
        const TENG_Point seg[2] = {{50 + 0.09 * s, 20 + 0.09 * s}, {50 - 10 * s, 20 - 10 * s}};
        ASSERT_EQ(cut_band_at_line(band, seg, 1, V, scratch), 1);  // keep the side towards the run (-x)
        EXPECT_NEAR(BandArea(band), whole / 2, 1e-6);
        EXPECT_TRUE(HasCorner(band, {50 - 2 * s, 20 - 2 * s}) || HasCorner(band, {50, 20}));
    }
}

// A real page (Ghostscript): the magenta disc over the cyan square, where the
// disc's outline leaves the square through its right side. The band is the
// square's whole visible region; the corner cuts it along the bisector of
// the region's corner at that vertex.
TEST_F(Corners, RealPageCornerCutsAlongTheBisector) {
    TENG_Engine().Reset();
    {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));
        CPDF_Page page = doc.GetPage(0);
        TENG_DisplayList dl = TENG_BuildPageList(page);
        TENG_Context& c = *dl.GetCore()->Context();
        const int square = object_index_of(c, 1), disc = object_index_of(c, 2);
        const RunOfArcs run = FindRun(c, disc, square);
        ASSERT_GE(run.first, 0);
        // The vertex on the square's right side, x = 140.
        const double vy = 120 - std::sqrt(50.0 * 50 - 20 * 20);
        const TENG_Point V{140, vy};
        const TENG_Arc& ea = c.arcs[run.end];
        const TENG_Arc& fa = c.arcs[run.first];
        int end = 0;
        if (TENG_Len2(TENG_Point{ea.x, ea.y} - V) < 1e-4) end = 1;
        if (TENG_Len2(TENG_Point{fa.x, fa.y} - V) < 1e-4) end = -1;
        ASSERT_NE(end, 0);
        TENG_SpathSet band, scratch;
        TENG_InitSet(band, c.tol);
        TENG_InitSet(scratch, c.tol);
        ASSERT_EQ(region_contours({square, -1, -1, next_mark(c)}, c, band, 0, {nullptr, 0}, {nullptr, 0}), 1);
        ASSERT_EQ(band.nspaths, 1);
        const double before = BandArea(band);
        TENG_TrapParams p;
        p.horizontalTrapWidth = -1;
        int continuing = -1;
        ASSERT_EQ(
            trap_corner(c, {{run.spath, run.first, run.end}, run.orientation, end}, 20.0, p, band, scratch, continuing),
            1);
        EXPECT_EQ(continuing, 0);
        // The square's corner at V lies between its side going down and the
        // disc's outline going into the square; the cut halves it.
        const TENG_Point down{0, -1}, radius{(140 - 120) / 50.0, (vy - 120) / 50.0};
        const TENG_Point along{radius.y, -radius.x};  // the disc's tangent at V, into the square
        const TENG_Point bis{down.x + along.x, down.y + along.y};
        const double bl = std::sqrt(TENG_Len2(bis));
        const TENG_Point dir{bis.x / bl, bis.y / bl};
        // What stays: the visible square on the disc's side of the cut line.
        const double h = 0.05;
        double n = 0;
        for (double y = h / 2; y < 150; y += h)
            for (double x = h / 2; x < 150; x += h)
                if (x > 20 && x < 140 && y > 20 && y < 140 && std::hypot(x - 120, y - 120) > 50 &&
                    TENG_Cross(dir, TENG_Point{x, y} - V) * TENG_Cross(dir, along) > 0)
                    n += 1;
        const double kept = n * h * h;
        EXPECT_LT(BandArea(band), before - 1);
        EXPECT_NEAR(BandArea(band), kept, 0.002 * kept);
    }
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}

}  // namespace TENG_CornersTest_cases
