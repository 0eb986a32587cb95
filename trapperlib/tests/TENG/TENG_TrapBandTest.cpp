// Trap bands along the borders of a real page (made by Ghostscript,
// teng_bands.ps): a cyan square 1 under a magenta disc 2 (centre 120,120,
// radius 50), a yellow bar 3 on the square 2 units right of the disc, a
// magenta rectangle 4 over the square's right edge, a field 5 of 1025 small
// squares under a cyan bar 6, a yellow stripe 8 (y 430..434) between a
// magenta stripe 7 below and a cyan stripe 9 above; a field of 36 squares
// (teng_clipnear.pdf). Also the band's helpers on hand-made sets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BandShape.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapBand.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace TENG_TrapBandTest_cases {

struct Set : TENG_SpathSet {
    Set() : TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}) {}
};

void AddPolygon(TENG_SpathSet& set, const std::vector<TENG_Point>& pts) {
    set.NewSpath();
    const int s = set.nspaths - 1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        TENG_LinePart l;
        set.AppendLine(make_line_part(l, pts[i], pts[(i + 1) % pts.size()]), s, set.Spath(s).nsegs);
        ++set.Spath(s).nsegs;
    }
}

// A counter-clockwise (or clockwise) axis square.
void AddSquare(TENG_SpathSet& set, double x0, double y0, double side, bool ccw = true) {
    std::vector<TENG_Point> p = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (!ccw) std::reverse(p.begin(), p.end());
    AddPolygon(set, p);
}

// The spaths of a set as closed polylines (curves cut into 16 chords).
std::vector<std::vector<TENG_Point>> Polylines(const TENG_SpathSet& set) {
    std::vector<std::vector<TENG_Point>> all;
    for (int s = 0; s < set.nspaths; ++s) {
        std::vector<TENG_Point> pts;
        const TENG_Spath& sp = set.Spath(s);
        for (int k = 0; k < sp.nsegs; ++k) {
            const TENG_Segment& sg = set.Seg(sp.first_seg + k);
            if (sg.part > 0) {
                const TENG_LinePart& l = set.Line(sg.part);
                if (pts.empty()) pts.push_back({l.x0, l.y0});
                pts.push_back({l.x1, l.y1});
            } else {
                const TENG_CubicPart& c = set.Cubic(-sg.part);
                if (pts.empty()) pts.push_back(c.P(0));
                for (int i = 1; i <= 16; ++i) pts.push_back(cubic_point_at(c, i / 16.0));
            }
        }
        all.push_back(pts);
    }
    return all;
}

int WindingAt(const std::vector<std::vector<TENG_Point>>& all, TENG_Point q) {
    int w = 0;
    for (const auto& pts : all)
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const TENG_Point a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.y <= q.y) {
                if (b.y > q.y && TENG_Cross(b - a, q - a) > 0) ++w;
            } else if (b.y <= q.y && TENG_Cross(b - a, q - a) < 0) {
                --w;
            }
        }
    return w;
}

// Winding number of a point against every spath of a set.
int WindingAt(const TENG_SpathSet& set, TENG_Point q) { return WindingAt(Polylines(set), q); }

struct Page {
    TENG_DisplayList dl;
    TENG_Context* c = nullptr;
    explicit Page(const char* file) {
        TENG_Engine().Reset();
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData(file));
        CPDF_Page page = doc.GetPage(0);
        const GRPH_Rect r = page.GetMediaBox();
        const double box[4] = {r.x0, r.y0, r.x1, r.y1};
        dl = TENG_DisplayList(box, TPDF_ColorantDetails(page).GetObject(), 1, 30.0);
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
        c = dl.GetCore()->Context();
    }
    int Object(int id) const { return object_index_of(*c, id); }
};

// A band set with the context's settings.
void Prepare(TENG_SpathSet& set, const TENG_Context& c) {
    set.Clear();
    set.tol = c.tol;
    set.dot_len = c.CoordTol();
}

// The band of the border between the receiving and the spreading object,
// with the receiving object on the band's side; the run found for it.
bool BandOf(TENG_Context& c, int receiving, int spreading, double w, TENG_SpathSet& band, TENG_SpathSet& work,
            const TENG_TrapParams& p, TENG_Run& run) {
    const int top = c.Obj(receiving).z > c.Obj(spreading).z ? receiving : spreading;
    std::vector<TENG_Run> runs;
    collect_record_borders(c, top, receiving, spreading, runs);
    if (runs.empty()) collect_record_borders(c, top, spreading, receiving, runs);
    if (runs.empty()) return false;
    run = runs.front();
    const int side = arc_side_object(c, c.arcs[run.first_arc], 'l') == receiving ? 0 : 1;
    Prepare(band, c);
    Prepare(work, c);
    return build_trap_band(c, {{run.spath, run.first_arc, run.end_arc}, side, w, w, p}, band, work);
}

double AbsArea(const TENG_SpathSet& set) {
    double a = 0, p = 0;
    spaths_area_length(set, 0, -1, a, p);
    return std::fabs(a);
}

}  // namespace TENG_TrapBandTest_cases

using namespace TENG_TrapBandTest_cases;

TEST(TENG_TrapBand, RangeListsAndMeasures) {
    int buf[16];
    make_ranges(buf, 1, 3, 2, 1);
    EXPECT_EQ(std::vector<int>(buf, buf + 7), (std::vector<int>{0, 2, 3, 3, 4, 4, -1}));
    make_ranges(buf, 0, 5, 0, 1);
    EXPECT_EQ(buf[0], -1);
    make_ranges(buf, 2, 2, 0, 9);
    EXPECT_EQ(std::vector<int>(buf, buf + 5), (std::vector<int>{0, 1, 2, 3, -1}));

    // Area and perimeter: the same as the spath-set measure; a hole inside
    // an outer square winding the other way takes its area off.
    Set set;
    set.tol = 0.01;
    AddSquare(set, 0, 0, 10);
    AddSquare(set, 2, 2, 4, false);
    double a = 0, p = 0, a2 = 0, p2 = 0;
    spaths_area_length(set, 0, -1, a, p);
    spaths_area(set, 0, -1, 0, a2, p2);
    EXPECT_DOUBLE_EQ(a, a2);
    EXPECT_NEAR(std::fabs(a), 100 - 16, 1e-9);
    EXPECT_NEAR(p, 40 + 16, 1e-9);
    spaths_area_length(set, 1, 1, a, p);
    EXPECT_NEAR(std::fabs(a), 16, 1e-9);
}

TEST(TENG_TrapBand, JoinStylesAndMiterThreshold) {
    const double pi = 4 * std::atan(1.0);
    struct Case {
        int join;
        double limit;
        int shaping;
        int style;
        double miterCos;  // NAN: not a miter join (threshold left at -0.999999)
    } cases[] = {
        {0, 1.0, 0, 0, 1.0},  // cos(pi - 2 asin 1) = cos 0
        {0, 1e12, 0, 0, -0.999999},
        {0, 5.0, 0, 0, std::cos(pi - 2 * std::asin(0.2))},
        {0, 5.0, 1, 0, std::cos(pi - 2 * std::asin(0.2))},
        {0, 2.5, 1, 1, std::cos(pi - 2 * std::asin(0.4))},  // short miters join round on attempts
        {0, 2.5, 0, 0, std::cos(pi - 2 * std::asin(0.4))},
        {1, 5.0, 0, 1, -0.999999},
        {1, 5.0, 1, 1, -0.999999},
        {2, 5.0, 0, 2, -0.999999},  // bevel for the plain band
        {2, 5.0, 1, 1, -0.999999},  // round on every shaping attempt
    };
    for (const Case& k : cases) {
        TENG_TrapParams p;
        p.lineJoin = k.join;
        p.miterLimit = k.limit;
        double cosv = 0;
        EXPECT_EQ(trap_band_join(p, k.shaping, cosv), k.style) << k.join << " " << k.limit << " " << k.shaping;
        EXPECT_NEAR(cosv, k.miterCos, 1e-12) << k.join << " " << k.limit;
    }
    EXPECT_GE(trap_band_miter_threshold(1e300), -0.999999);
}

TEST(TENG_TrapBand, RotatedCopiesAndBoxes) {
    Set set;
    set.tol = 0.01;
    AddSquare(set, 0, 0, 10);
    Set out;
    copy_spath_rotated(set, 0, 1, 2, out);
    copy_spath_rotated(set, 0, 0, 2, out);
    ASSERT_EQ(out.nspaths, 2);
    ASSERT_EQ(out.Spath(0).nsegs, 4);
    // Forwards from the third part, (10,10) -> (0,10), wrapping round to the first.
    EXPECT_EQ(out.Line(out.Seg(out.Spath(0).first_seg).part).x0, 10);
    EXPECT_EQ(out.Line(out.Seg(out.Spath(0).first_seg).part).y0, 10);
    EXPECT_EQ(out.Line(out.Seg(out.Spath(0).first_seg + 3).part).x1, 10);
    EXPECT_EQ(out.Line(out.Seg(out.Spath(0).first_seg + 3).part).y1, 10);
    // Backwards from part 2, each part reversed: the same area, other sign.
    double a0 = 0, p0 = 0, a1 = 0, p1 = 0;
    spaths_area_length(out, 0, 0, a0, p0);
    spaths_area_length(out, 1, 1, a1, p1);
    EXPECT_NEAR(a0, -a1, 1e-9);
    EXPECT_NEAR(std::fabs(a0), 100, 1e-9);

    Set boxes;
    add_square_spath(boxes, {5, 5}, 2, 1);
    add_square_spath(boxes, {5, 5}, 2, -1);
    add_segment_box(boxes, {10, 0}, {0, 0}, 2, 1);       // 12 x 1 around the segment
    add_segment_box(boxes, {3, 4}, {3, 4 + 1e-12}, 0.5, 2);  // a point: square of the larger size
    ASSERT_EQ(boxes.nspaths, 4);
    EXPECT_EQ(boxes.Spath(0).mark, 4);
    double a = 0, p = 0;
    spaths_area_length(boxes, 0, 0, a, p);
    double b = 0;
    spaths_area_length(boxes, 1, 1, b, p);
    EXPECT_NEAR(std::fabs(a), 4, 1e-12);
    EXPECT_NEAR(a, -b, 1e-12);
    spaths_area_length(boxes, 2, 2, a, p);
    EXPECT_NEAR(std::fabs(a), 12, 1e-9);
    EXPECT_EQ(WindingAt(boxes, {-0.9, 0.4}) != 0, true);
    EXPECT_EQ(WindingAt(boxes, {5, 0.6}) != 0, false);
    spaths_area_length(boxes, 3, 3, a, p);
    EXPECT_NEAR(std::fabs(a), 4, 1e-9);
}

TEST(TENG_TrapBand, WindingClasses) {
    struct Case {
        bool ccwOuter, withHole;
        int spath;
        int outer;
    } cases[] = {
        // A lone spath is an outer contour whichever way it turns.
        {true, false, 0, 1},
        {false, false, 0, 1},
        // A square inside another, turning the other way: a hole; all
        // spaths together are judged on the first.
        {true, true, 1, 0},
        {false, true, 1, 0},
        {false, true, 0, 1},
        // Region contours keep the region on their left: judged on the first.
        {true, true, -1, 1},
        {false, true, -1, 0},
        {false, false, -1, 0},
    };
    for (const Case& k : cases) {
        Set set;
        set.tol = 0.01;
        AddSquare(set, 0, 0, 10, k.ccwOuter);
        if (k.withHole) AddSquare(set, 3, 3, 4, !k.ccwOuter);
        int outer = -1;
        ASSERT_EQ(spath_winding_class(set, k.spath, outer), 1);
        EXPECT_EQ(outer, k.outer) << k.ccwOuter << k.withHole << k.spath;
    }
    // Two overlapping squares wind 2 inside their overlap: not classified.
    Set set;
    set.tol = 0.01;
    AddSquare(set, 0, 0, 10);
    AddSquare(set, 0, 0, 10);
    int outer = -1;
    EXPECT_EQ(spath_winding_class(set, -1, outer), 0);
}

namespace TENG_TrapBandTest_cases {
// Every sample point of the band (a grid of step h over its box) passed to f.
template <class F>
int ForBandPoints(const TENG_SpathSet& band, double h, F f) {
    TENG_Box b;
    spaths_bounds(band, 0, -1, b, 1);
    int n = 0;
    const auto all = Polylines(band);
    for (double y = b.ymin + h / 2; y < b.ymax; y += h)
        for (double x = b.xmin + h / 2; x < b.xmax; x += h)
            if (WindingAt(all, {x, y}) != 0) {
                ++n;
                f(x, y);
            }
    return n;
}
}  // namespace TENG_TrapBandTest_cases

TEST(TENG_TrapBand, BandsAlongCurvedAndStraightBorders) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int square = pg.Object(1), disc = pg.Object(2), bar = pg.Object(3), rect = pg.Object(4);
    ASSERT_GT(square, 0);
    ASSERT_GT(rect, 0);
    const double pi = 4 * std::atan(1.0), w = 3.0, sliver = 5 * c.tol, slack = 0.1;
    TENG_TrapParams p;
    Set band, work;
    TENG_Run run{};

    // Spread of the disc over the square: a ring outside the disc, cut where
    // the yellow bar lies on the square.
    ASSERT_TRUE(BandOf(c, square, disc, w, band, work, p, run));
    ASSERT_GT(band.nspaths, 0);
    int inBar = 0, nearBar = 0, bad = 0;
    ForBandPoints(band, 0.4, [&](double x, double y) {
        const double r = std::hypot(x - 120, y - 120);
        if (r < 50 - sliver - slack || r > 50 + w + slack) ++bad;
        if (x > 172 + slack && y > 110 + slack && y < 130 - slack) ++inBar;
        if (x > 170.5 && x < 171.8 && std::fabs(y - 120) < 2) ++nearBar;
    });
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(inBar, 0);
    EXPECT_GT(nearBar, 0);
    const double ring = pi * ((50 + w) * (50 + w) - 50 * 50);
    EXPECT_NEAR(AbsArea(band), ring - 13.8, 0.03 * ring);

    // Choke of the square into the disc: a ring inside the disc, the bar
    // playing no part.
    ASSERT_TRUE(BandOf(c, disc, square, w, band, work, p, run));
    bad = 0;
    ForBandPoints(band, 0.4, [&](double x, double y) {
        const double r = std::hypot(x - 120, y - 120);
        if (r > 50 + sliver + slack || r < 50 - w - slack) ++bad;
    });
    EXPECT_EQ(bad, 0);
    const double inner = pi * (50 * 50 - (50 - w) * (50 - w));
    EXPECT_NEAR(AbsArea(band), inner, 0.03 * inner);

    // The rectangle's straight border over the square (left side 60 long,
    // top and bottom 20 each): the band on the square beside it.
    ASSERT_TRUE(BandOf(c, square, rect, w, band, work, p, run));
    bad = 0;
    const int n = ForBandPoints(band, 0.1, [&](double x, double y) {
        if (x > 220 + slack || x < 200 - w - slack || y < 40 - w - slack || y > 100 + w + slack) ++bad;
        if (x > 200 + sliver + slack && y > 40 + sliver + slack && y < 100 - sliver - slack) ++bad;
    });
    EXPECT_GT(n, 0);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(AbsArea(band), 0.95 * 100 * w);
    EXPECT_LT(AbsArea(band), 100 * w + 2 * w * w + 1.0);

    // Widths differing by direction: 1 across the vertical edge, 3 across
    // the horizontal ones.
    {
        const TENG_Run r = run;
        const int side = arc_side_object(c, c.arcs[r.first_arc], 'l') == square ? 0 : 1;
        Prepare(band, c);
        Prepare(work, c);
        ASSERT_TRUE(build_trap_band(c, {{r.spath, r.first_arc, r.end_arc}, side, 1.0, 3.0, p}, band, work));
        bad = 0;
        ForBandPoints(band, 0.1, [&](double x, double y) {
            if (x < 199 - slack || y < 37 - slack || y > 103 + slack || x > 220 + slack) ++bad;
            if (x > 200 + sliver + slack && y > 40 + sliver + slack && y < 100 - sliver - slack) ++bad;
        });
        EXPECT_EQ(bad, 0);
        EXPECT_GT(AbsArea(band), 0.95 * (60 * 1 + 2 * 20 * 3));
        EXPECT_LT(AbsArea(band), 60 * 1 + 2 * 20 * 3 + 2 * 3 * 1 + 1.0);
    }
    (void)bar;
}

TEST(TENG_TrapBand, ShapedBandsNeverExceedTwiceThePlainBand) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int square = pg.Object(1), disc = pg.Object(2), rect = pg.Object(4);
    TENG_TrapParams plain, shaped;
    shaped.trapShaping = 1;
    const struct {
        int receiving, spreading;
    } borders[] = {{square, disc}, {disc, square}, {square, rect}, {rect, square}};
    for (const auto& b : borders) {
        Set band, work;
        TENG_Run run{};
        ASSERT_TRUE(BandOf(c, b.receiving, b.spreading, 3.0, band, work, plain, run));
        const double a0 = AbsArea(band);
        ASSERT_TRUE(BandOf(c, b.receiving, b.spreading, 3.0, band, work, shaped, run));
        EXPECT_GT(band.nspaths, 0);
        EXPECT_GT(AbsArea(band), 0.0);
        EXPECT_LE(AbsArea(band), 2 * a0 + 1e-9);
    }
}

TEST(TENG_TrapBand, ClipBandGivesUp) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int square = pg.Object(1), rect = pg.Object(4), field = pg.Object(5), bar = pg.Object(6);
    ASSERT_GT(c.Obj(field).spath_count, 1000);
    Set band, w1, w2;
    Prepare(band, c);
    Prepare(w1, c);
    Prepare(w2, c);
    // A band straddling the rectangle's left edge over the square: cut to
    // the square and off the rectangle lying on top.
    AddSquare(band, 195, 60, 10);
    EXPECT_EQ(clip_band(band, c, square, rect, w1, w2), 1);
    EXPECT_NEAR(AbsArea(band), 50, 0.01);
    // Nothing tells the two sides apart: given up, the band as it was.
    Prepare(band, c);
    AddSquare(band, 195, 60, 10);
    EXPECT_EQ(clip_band(band, c, square, square, w1, w2), -1);
    EXPECT_NEAR(AbsArea(band), 100, 1e-9);
    // A region of more than 1000 spaths: given up.
    Prepare(band, c);
    AddSquare(band, 100, 295, 10);
    EXPECT_EQ(clip_band(band, c, field, bar, w1, w2), -1);
}

// A band cut to an object of many outlines (teng_clipnear.pdf: 36 small
// squares of side 6 every 20 units from 20,20 in one fill, under a bar at
// y 150..160) keeps what lies inside the squares it meets, whichever of them
// they are, and nothing where it meets none.
TEST(TENG_TrapBand, ClipBandKeepsWhatTheSquaresItMeetsShow) {
    Page pg("teng_clipnear.pdf");
    TENG_Context& c = *pg.c;
    const int field = pg.Object(1), bar = pg.Object(2);
    ASSERT_EQ(c.Obj(field).spath_count, 36);
    const struct {
        double x0, y0, w, h;
        double area;  // what the squares show of the band
    } cases[] = {
        {24, 24, 4, 4, 4},           // over a corner of the first square
        {124, 104, 4, 4, 4},         // the same corner of a square in the middle
        {24, 21, 18, 4, 16},         // across the gap between two squares
        {30, 30, 4, 4, 0},           // in a gap: nothing
        {21, 21, 118, 4, 35 * 4},    // along a row: 5 of the first square, the other five whole
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "band at " << k.x0 << "," << k.y0);
        Set band, w1, w2;
        Prepare(band, c);
        Prepare(w1, c);
        Prepare(w2, c);
        AddPolygon(band, {{k.x0, k.y0}, {k.x0 + k.w, k.y0}, {k.x0 + k.w, k.y0 + k.h}, {k.x0, k.y0 + k.h}});
        EXPECT_EQ(clip_band(band, c, field, bar, w1, w2), 1);
        EXPECT_NEAR(AbsArea(band), k.area, 0.01);
        if (k.area == 0) {
            EXPECT_EQ(band.nspaths, 0);
        }
    }
}

// The chain of a run drawn from an outline kept by an earlier chain of the
// same run is the chain traced afresh, whatever its reach; an outline kept
// for another run is not taken.
TEST(TENG_TrapBand, RunOutlineKeptForTheBandGivesTheSameChains) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int square = pg.Object(1), disc = pg.Object(2), rect = pg.Object(4);
    auto sameChains = [](const TENG_SpathSet& a, const TENG_SpathSet& b) {
        if (a.nspaths != b.nspaths) return false;
        for (int s = 0; s < a.nspaths; ++s) {
            const TENG_Spath &x = a.Spath(s), &y = b.Spath(s);
            if (x.nsegs != y.nsegs || x.open != y.open) return false;
            for (int k = 0; k < x.nsegs; ++k) {
                const TENG_LinePart &l = a.Line(a.Seg(x.first_seg + k).part), &m = b.Line(b.Seg(y.first_seg + k).part);
                if (l.x0 != m.x0 || l.y0 != m.y0 || l.x1 != m.x1 || l.y1 != m.y1) return false;
            }
        }
        return true;
    };
    struct Chain {
        Set set;
        int ok = 0, closed = 0;
    };
    auto chainOf = [&](const TENG_Run& r, int spreading, double reach, TENG_RunOutline* kept) {
        auto ch = std::make_unique<Chain>();
        Prepare(ch->set, c);
        ch->ok = run_outline_chain(spreading, c, ch->set, {r.spath, r.first_arc, r.end_arc}, reach, ch->closed,
                                   next_mark(c), kept);
        return ch;
    };
    const struct {
        int receiving, spreading;
    } borders[] = {{square, disc}, {square, rect}};
    std::vector<TENG_Run> runs;
    for (const auto& b : borders) {
        std::vector<TENG_Run> found;
        collect_record_borders(c, b.spreading, b.receiving, b.spreading, found);
        if (found.empty()) collect_record_borders(c, b.spreading, b.spreading, b.receiving, found);
        ASSERT_FALSE(found.empty());
        runs.push_back(found.front());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "border " << i);
        const int spreading = borders[i].spreading;
        TENG_RunOutline kept;
        for (const double reach : {3.0, 9.0, 1000.0}) {
            const auto fresh = chainOf(runs[i], spreading, reach, nullptr);
            const auto fromKept = chainOf(runs[i], spreading, reach, &kept);
            ASSERT_EQ(fresh->ok, 1);
            EXPECT_EQ(kept.traced, 1);
            EXPECT_EQ(fromKept->ok, fresh->ok);
            EXPECT_EQ(fromKept->closed, fresh->closed);
            EXPECT_TRUE(sameChains(fromKept->set, fresh->set));
        }
        // Kept for the other border's run: traced again for this one.
        TENG_RunOutline other;
        chainOf(runs[1 - i], borders[1 - i].spreading, 3.0, &other);
        const auto fresh = chainOf(runs[i], spreading, 3.0, nullptr);
        const auto again = chainOf(runs[i], spreading, 3.0, &other);
        EXPECT_EQ(other.firstArc, runs[i].first_arc);
        EXPECT_TRUE(sameChains(again->set, fresh->set));
    }
}

TEST(TENG_TrapBand, TrimmingKeepsThePiecesOfTheRun) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int square = pg.Object(1), disc = pg.Object(2);
    std::vector<TENG_Run> runs;
    collect_record_borders(c, disc, square, disc, runs);
    if (runs.empty()) collect_record_borders(c, disc, disc, square, runs);
    ASSERT_FALSE(runs.empty());
    const TENG_Run run = runs.front();
    const TENG_Point s{c.arcs[run.first_arc].x, c.arcs[run.first_arc].y};
    Set band, work;
    // A piece whose left edge passes through the run's start touches it.
    auto touching = [&](TENG_SpathSet& set) { AddSquare(set, s.x, s.y - 0.5, 1); };
    auto away = [&](TENG_SpathSet& set) { AddSquare(set, s.x + 30, s.y + 30, 1); };

    Prepare(band, c);
    away(band);
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 1, 1, work), 1);
    ASSERT_EQ(band.nspaths, 1);
    EXPECT_EQ(band.Spath(0).mark, 2);  // one unmarked piece: marked as touching
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 1, 1, work), 1);
    EXPECT_EQ(band.nspaths, 0);  // one piece already marked: emptied

    Prepare(band, c);
    away(band);
    AddSquare(band, s.x - 40, s.y - 40, 2);
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 0, 1, work), 0);

    Prepare(band, c);
    away(band);
    touching(band);
    AddSquare(band, s.x - 40, s.y - 40, 2);
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 0, 1, work), 1);
    ASSERT_EQ(band.nspaths, 1);
    EXPECT_EQ(band.Spath(0).mark, 1);
    TENG_Box b;
    spath_bounds(0, band, b, 1);
    EXPECT_NEAR(b.xmin, s.x, 1e-9);

    // A hole touching the run: the outer piece around it stays with it, an
    // outer piece elsewhere goes with its own hole.
    Prepare(band, c);
    AddSquare(band, s.x - 2, s.y - 2, 5);            // outer around the touching hole
    AddSquare(band, s.x, s.y - 0.5, 1, false);       // the hole, its edge on the run's start
    AddSquare(band, s.x + 30, s.y + 30, 6);          // another outer piece
    AddSquare(band, s.x + 32, s.y + 32, 2, false);   // with a hole of its own
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 0, 1, work), 1);
    ASSERT_EQ(band.nspaths, 2);
    EXPECT_NEAR(AbsArea(band), 25 - 1, 1e-9);

    // Two pieces touch the run's start: the probe at 0.42 of the run (a
    // closed run: measured from 10 e past its start) decides; when neither
    // touches there, the band is given up.
    ASSERT_EQ(run.first_arc, run.end_arc);
    TENG_Position from = arc_position(c.arcs[run.first_arc]), moved, at;
    double d = 10 * c.CoordTol();
    advance_position(c, run.spath, from, d, moved);
    double total = 0;
    for (int k = 0; k < c.CSpath(run.spath).nsegs; ++k)
        total += TENG_SegmentLength(c, c.CSpath(run.spath).first_seg + k);
    d = 0.42 * total;
    advance_position(c, run.spath, moved, d, at);
    const TENG_Point m = point_at_position(c, run.spath, at.seg, at.piece, at.l);
    const TENG_Point u = (1.0 / std::sqrt(TENG_Len2(m - s))) * (m - s), n{-u.y, u.x};
    Prepare(band, c);
    touching(band);
    AddPolygon(band, {s, s - 2.0 * u, s - 2.0 * u + n, s + n});
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 0, 1, work), -1);
    // A piece along the chord from the start to that point is the one kept.
    Prepare(band, c);
    touching(band);
    AddPolygon(band, {s, m, m + n, s + n});
    EXPECT_EQ(trim_band_pieces(band, c, run.spath, run.first_arc, run.end_arc, 0, 1, work), 1);
    ASSERT_EQ(band.nspaths, 1);
    spath_bounds(0, band, b, 1);
    EXPECT_NEAR(std::max(b.xmax - b.xmin, b.ymax - b.ymin), std::max(std::fabs(m.x - s.x), std::fabs(m.y - s.y)), 1.5);
}

TEST(TENG_TrapBand, TouchingPiecesAndProbes) {
    // Two squares meeting at one corner become one piece; far apart there
    // is nothing to patch.
    Set set, work;
    set.tol = 0.03;
    AddSquare(set, 0, 0, 10);
    AddSquare(set, 10, 10, 10);
    EXPECT_EQ(close_touching_pieces(set, 0, 10, work), 1);
    ASSERT_EQ(set.nspaths, 1);
    EXPECT_NEAR(AbsArea(set), 200, 0.01);
    EXPECT_NE(WindingAt(set, {10, 10}), 0);
    Set far;
    far.tol = 0.03;
    AddSquare(far, 0, 0, 10);
    AddSquare(far, 30, 30, 10);
    EXPECT_EQ(close_touching_pieces(far, 0, 10, work), -1);
    EXPECT_EQ(far.nspaths, 2);

    // Probes across a square: a horizontal probe through it crosses twice,
    // a vertical one too; the count stops at the expected number.
    Set sq;
    sq.tol = 0.03;
    AddSquare(sq, 0, 0, 10);
    EXPECT_EQ(probe_crossings(sq, 0, {-1, 5}, {11, 5}, {5, -1}, {5, 11}, 8), 4);
    EXPECT_EQ(probe_crossings(sq, 0, {-1, 5}, {11, 5}, {5, -1}, {5, 11}, 1), 1);
    EXPECT_EQ(probe_crossings(sq, 0, {20, 5}, {30, 5}, {20, 6}, {30, 6}, 8), 0);
    EXPECT_EQ(chain_in_contour(sq, 0, {0, 5}, {10, 2}), 1);
    EXPECT_EQ(chain_in_contour(sq, 0, {0, 5}, {5, 5}), 0);
}

TEST(TENG_TrapBand, ShapingKeepsANarrowRegionsFarHalfFree) {
    Page pg("teng_bands.pdf");
    TENG_Context& c = *pg.c;
    const int below = pg.Object(7), stripe = pg.Object(8), above = pg.Object(9);
    ASSERT_GT(above, 0);
    TENG_TrapParams plain, shaped;
    shaped.trapShaping = 1;
    Set band, work;
    TENG_Run run{};
    // The magenta stripe spreads 3 units into the yellow stripe, 4 high.
    ASSERT_TRUE(BandOf(c, stripe, below, 3.0, band, work, plain, run));
    TENG_Box b;
    spaths_bounds(band, 0, -1, b, 1);
    EXPECT_NEAR(b.ymax, 433, 0.1);
    // Both ends meet the paper at a right-angled corner, cut at 45 degrees.
    EXPECT_NEAR(AbsArea(band), 260 * 3 - 2 * 4.5, 1.0);
    // Shaped, it keeps to the half of the stripe nearer its own border.
    ASSERT_TRUE(BandOf(c, stripe, below, 3.0, band, work, shaped, run));
    spaths_bounds(band, 0, -1, b, 1);
    EXPECT_NEAR(b.ymin, 430, 0.1);
    EXPECT_NEAR(b.ymax, 432, 0.1);
    // The centre line meets the run at its ends: 2 x 2 triangles less there.
    EXPECT_NEAR(AbsArea(band), 260 * 2 - 4, 1.0);
}

namespace TENG_TrapBandTest_cases {
// The exact geometry of a set: per spath the coordinates of its parts.
std::vector<std::vector<double>> Exact(const TENG_SpathSet& set) {
    std::vector<std::vector<double>> all;
    for (int s = 0; s < set.nspaths; ++s) {
        std::vector<double> v;
        const TENG_Spath& sp = set.Spath(s);
        for (int k = 0; k < sp.nsegs; ++k) {
            const TENG_Segment& sg = set.Seg(sp.first_seg + k);
            if (sg.part > 0) {
                const TENG_LinePart& l = set.Line(sg.part);
                v.insert(v.end(), {l.x0, l.y0, l.x1, l.y1});
            } else {
                const TENG_CubicPart& cp = set.Cubic(-sg.part);
                for (int i = 0; i < 4; ++i) v.insert(v.end(), {cp.P(i).x, cp.P(i).y});
            }
        }
        all.push_back(v);
    }
    return all;
}
}  // namespace TENG_TrapBandTest_cases

// The band construction keeps its work tables (the stroker's, the crossing
// graph's lists) from one band to the next: a band comes out the same
// whatever bands the context built before it, so the bands of one context
// built in one order equal those of a fresh context built in the other.
TEST(TENG_TrapBand, BandsDoNotDependOnTheBandsBuiltBefore) {
    struct Case {
        int receiving, spreading;  // object ids
        double width;
        bool shaping;
    };
    std::vector<Case> cases;
    for (const bool shaping : {false, true})
        for (const double w : {0.5, 3.0, 8.0})
            for (const auto& b : {std::pair<int, int>{1, 2}, {2, 1}, {1, 4}, {4, 1}, {1, 3}, {9, 8}, {8, 7}})
                cases.push_back({b.first, b.second, w, shaping});
    auto build = [&](Page& pg, const Case& k, std::vector<std::vector<double>>& out) {
        TENG_Context& c = *pg.c;
        TENG_TrapParams p;
        p.trapShaping = k.shaping ? 1 : 0;
        Set band, work;
        TENG_Run run{};
        const int receiving = pg.Object(k.receiving), spreading = pg.Object(k.spreading);
        out.clear();
        if (receiving <= 0 || spreading <= 0) return false;
        if (!BandOf(c, receiving, spreading, k.width, band, work, p, run)) return false;
        out = Exact(band);
        return true;
    };
    std::vector<std::vector<std::vector<double>>> forward(cases.size());
    std::vector<bool> built(cases.size());
    int count = 0;
    {
        Page pg("teng_bands.pdf");
        for (std::size_t i = 0; i < cases.size(); ++i) {
            built[i] = build(pg, cases[i], forward[i]);
            if (built[i]) ++count;
        }
    }
    EXPECT_GE(count, static_cast<int>(cases.size()) / 2);
    Page pg("teng_bands.pdf");
    for (std::size_t i = cases.size(); i-- > 0;) {
        std::vector<std::vector<double>> again;
        const bool ok = build(pg, cases[i], again);
        EXPECT_EQ(ok, built[i]) << "case " << i;
        EXPECT_TRUE(again == forward[i]) << "case " << i << ": objects " << cases[i].receiving << " and "
                                         << cases[i].spreading << ", width " << cases[i].width;
    }
}
