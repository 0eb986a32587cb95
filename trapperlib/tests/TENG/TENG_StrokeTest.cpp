#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_Stroke.h"
#include "TENG/TENG_StrokeSides.h"
#include "TENG_TestShapes.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace TENG_StrokeTest_cases {

namespace {
const double kPi = 4.0 * std::atan(1.0);
GRPH_Point P(double x, double y) { return GRPH_Point(x, y); }

std::vector<std::string>& Traces() {
    static std::vector<std::string> t;
    return t;
}

// A path given as moves, lines, curves and closes, in PDF's operator codes.
struct PathOp {
    int op;  // 5 move, 4 line, 1 curve, 0 close
    double v[6];
};
GRPH_Path MakePath(const std::vector<PathOp>& ops) {
    GRPH_Path path;
    for (const PathOp& o : ops) {
        if (o.op == 5 || o.op == 4)
            path.AddOperator(o.op, P(o.v[0], o.v[1]));
        else if (o.op == 1)
            path.AddOperator(1, P(o.v[0], o.v[1]), P(o.v[2], o.v[3]), P(o.v[4], o.v[5]));
        else
            path.AddOperator(0);
    }
    return path;
}

// Clipper's offset of a polyline or polygon: the reference for stroke areas.
double PeerStrokeArea(const std::vector<TENG_Point>& pts, bool closed, double h, ClipperLib::JoinType jt,
                      ClipperLib::EndType et, double miterLimit = 10) {
    const double scale = 1e4;
    ClipperLib::Path path;
    for (const TENG_Point& q : pts)
        path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(q.x * scale)),
                                            static_cast<ClipperLib::cInt>(std::llround(q.y * scale))));
    ClipperLib::ClipperOffset co(miterLimit, 0.0005 * scale);
    co.AddPath(path, jt, closed ? ClipperLib::etClosedLine : et);
    ClipperLib::Paths out;
    co.Execute(out, h * scale);
    double area = 0;
    for (const auto& p : out) area += ClipperLib::Area(p);
    return std::fabs(area) / (scale * scale);
}

// Points along a chain of cubics, for the polygon library.
std::vector<TENG_Point> FlattenOps(const std::vector<PathOp>& ops) {
    std::vector<TENG_Point> pts;
    TENG_Point cur{};
    for (const PathOp& o : ops) {
        if (o.op == 5 || o.op == 4) {
            cur = {o.v[0], o.v[1]};
            pts.push_back(cur);
        } else if (o.op == 1) {
            TENG_CubicPart c{cur.x, cur.y, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5]};
            for (int k = 1; k <= 400; ++k) pts.push_back(cubic_point_at(c, k / 400.0));
            cur = {o.v[4], o.v[5]};
        }
    }
    return pts;
}

class StrokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_Engine().coordinateTolerance = 1e-9;
        Init();
        Traces().clear();
        old = GLIB_SetTraceHandler([](int level, const wchar_t* text, const char*, int) {
            if (level <= GLIB_TRACE_ERROR) Traces().push_back(std::string(text, text + std::wcslen(text)));
        });
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    void Init() {
        TENG_InitSet(src, 0.01);
        TENG_InitSet(dst, 0.01);
        TENG_InitSet(res, 0.01);
        src.dot_len = 1e-6;
    }
    void Load(const std::vector<PathOp>& ops) {
        GRPH_Path path = MakePath(ops);
        int rule = 0;
        ASSERT_GE(path_to_spaths(path, GRPH_Matrix(), 1.0, -1.0, src, rule), 1);
    }
    struct Style {
        double width = 2;
        int cap = 0, join = 0;
        double miter = 10;
        std::vector<double> dashes;
        double phase = 0;
        int closeLast = 0;
    };
    // Strokes the whole source and returns the area of the simplified outline.
    double Stroke(const Style& s, std::int32_t mode = 0) {
        dst.Reset();
        res.Reset();
        const TENG_LineStyle line{s.width, s.cap, s.join, s.miter, s.dashes.data(), static_cast<int>(s.dashes.size()),
                                  s.phase};
        lastMode = stroke_path({&src, 0, -1, 1.0, 1.0, s.closeLast}, dst, line, mode);
        if (dst.nspaths == 0) return 0;
        EXPECT_EQ(simplify_path(dst, res, 0, 1, 1, 1, nullptr, 1), 1);
        return TENG_Measure(res).area;
    }
    // Whether one of dst's segments starts or ends at q.
    bool HasVertex(TENG_Point q, double tol = 1e-9) const {
        for (int k = 0; k < dst.segs.count; ++k) {
            const TENG_Segment& sg = dst.Seg(k);
            if (TENG_Len2(segment_start_point(sg, dst) - q) < tol * tol) return true;
            if (TENG_Len2(segment_end_point(sg, dst) - q) < tol * tol) return true;
        }
        return false;
    }
    TENG_SpathSet src, dst, res;
    std::int32_t lastMode = 0;
    GLIB_TraceHandler old = nullptr;
};

const std::vector<PathOp> kCorner = {{5, {0, 0}}, {4, {10, 0}}, {4, {10, 10}}};
const std::vector<PathOp> kSquareClosed = {{5, {0, 0}}, {4, {10, 0}}, {4, {10, 10}}, {4, {0, 10}}, {0, {}}};
const std::vector<PathOp> kSquareMeets = {{5, {0, 0}}, {4, {10, 0}}, {4, {10, 10}}, {4, {0, 10}}, {4, {0, 0}}};
const std::vector<PathOp> kU = {{5, {0, 0}}, {4, {10, 0}}, {4, {10, 10}}, {4, {0, 10}}};
const std::vector<PathOp> kLine = {{5, {0, 0}}, {4, {10, 0}}};
// A circle of radius 10 around the origin, closed.
const double kK = 0.5522847498 * 10;
const std::vector<PathOp> kCircle = {{5, {10, 0}},
                                     {1, {10, kK, kK, 10, 0, 10}},
                                     {1, {-kK, 10, -10, kK, -10, 0}},
                                     {1, {-10, -kK, -kK, -10, 0, -10}},
                                     {1, {kK, -10, 10, -kK, 10, 0}},
                                     {0, {}}};
const std::vector<PathOp> kHalfCircle = {{5, {10, 0}}, {1, {10, kK, kK, 10, 0, 10}}, {1, {-kK, 10, -10, kK, -10, 0}}};
}  // namespace

TEST_F(StrokeTest, CapsJoinsAndMiterLimitByArea) {
    struct Case {
        const char* name;
        const std::vector<PathOp>* path;
        int cap, join;
        double miter;
        double area;
    } cases[] = {
        {"corner butt miter", &kCorner, 0, 0, 10, 40},
        {"corner butt bevel", &kCorner, 0, 2, 10, 39.5},
        {"corner butt round", &kCorner, 0, 1, 10, 39 + kPi / 4},
        {"corner round caps", &kCorner, 1, 0, 10, 40 + kPi},
        {"corner square caps", &kCorner, 2, 0, 10, 44},
        {"miter limit 1 bevels", &kCorner, 0, 0, 1, 39.5},
        {"miter limit below sqrt 2 bevels", &kCorner, 0, 0, 1.41, 39.5},
        {"miter limit above sqrt 2 mitres", &kCorner, 0, 0, 1.42, 40},
        {"closed square miter", &kSquareClosed, 0, 0, 10, 80},
        {"closed square bevel", &kSquareClosed, 0, 2, 10, 78},
        {"closed square round", &kSquareClosed, 0, 1, 10, 76 + kPi},
        {"square meeting its start without close", &kSquareMeets, 0, 0, 10, 79},
        {"open U leaves its closing segment", &kU, 0, 0, 10, 60},
        {"circle is an annulus", &kCircle, 0, 0, 10, 40 * kPi},
        {"half circle with butt caps", &kHalfCircle, 0, 0, 10, 20 * kPi},
        {"half circle with round caps", &kHalfCircle, 1, 1, 10, 21 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        Load(*c.path);
        Style s;
        s.cap = c.cap;
        s.join = c.join;
        s.miter = c.miter;
        EXPECT_NEAR(Stroke(s), c.area, 0.002 * c.area);
        const bool ring = c.path == &kSquareClosed || c.path == &kCircle || c.path == &kSquareMeets;
        EXPECT_EQ(TENG_Measure(res).spaths, ring ? 2 : 1);
    }
}

TEST_F(StrokeTest, MiterPointAndTrimmedInnerCorner) {
    Load(kCorner);
    Style s;
    Stroke(s);
    // The outer corner's miter point lies sqrt 2 from the vertex on the bisector;
    // the inner notch is trimmed to the crossing of the inner offsets.
    EXPECT_TRUE(HasVertex({11, -1}));
    EXPECT_TRUE(HasVertex({9, 1}));
    EXPECT_FALSE(HasVertex({10, 0}));
    // One outline, no problem spot, no fallback.
    EXPECT_EQ(dst.nspaths, 1);
    EXPECT_EQ(lastMode, 0);
}

TEST_F(StrokeTest, RoundJoinAndRoundCapArcs) {
    Load(kCorner);
    Style s;
    s.join = 1;
    Stroke(s);
    // The outer corner is one quarter arc whose control legs are (4/3) tan(22.5 deg).
    const double h = 4.0 / 3.0 * std::tan(kPi / 8);
    bool found = false;
    for (int i = 1; i < dst.cubics.count; ++i) {
        TENG_CubicPart c = dst.Cubic(i);
        // The right side runs backwards in the outline.
        if (std::fabs(c.x3 - 10) < 1e-9 && std::fabs(c.y3 + 1) < 1e-9) copy_cubic_part(c, dst.Cubic(i), 1);
        if (std::fabs(c.x0 - 10) < 1e-9 && std::fabs(c.y0 + 1) < 1e-9) {
            found = true;
            EXPECT_NEAR(c.x1, 10 + h, 1e-9);
            EXPECT_NEAR(c.y1, -1, 1e-9);
            EXPECT_NEAR(c.x2, 11, 1e-9);
            EXPECT_NEAR(c.y2, -h, 1e-9);
            EXPECT_NEAR(c.y3, 0, 1e-9);
            EXPECT_NEAR(c.x3, 11, 1e-9);
        }
    }
    EXPECT_TRUE(found);
    // A round cap of 180 degrees is two quarter arcs at each end.
    Init();
    Load(kLine);
    s.cap = 1;
    Stroke(s);
    int cubics = 0;
    for (int k = 0; k < dst.segs.count; ++k) cubics += dst.Seg(k).part <= 0;
    EXPECT_EQ(cubics, 4);
}

TEST_F(StrokeTest, ProjectingCapAndCollinearSegments) {
    Load(kLine);
    Style s;
    s.width = 0.5;
    s.cap = 2;
    Stroke(s);
    TENG_Box box;
    spath_bounds(0, dst, box, 1);
    EXPECT_NEAR(box.xmin, -0.25, 1e-12);
    EXPECT_NEAR(box.xmax, 10.25, 1e-12);
    EXPECT_NEAR(box.ymin, -0.25, 1e-12);
    // Collinear segments meet without a join: two offsets, two caps, two offsets.
    Init();
    Load({{5, {0, 0}}, {4, {5, 0}}, {4, {10, 0}}});
    s.cap = 0;
    Stroke(s);
    ASSERT_EQ(dst.nspaths, 1);
    EXPECT_EQ(dst.Spath(0).nsegs, 6);
}

TEST_F(StrokeTest, DashesByArea) {
    struct Case {
        const char* name;
        std::vector<double> dashes;
        double phase;
        int cap;
        double area;
        int pieces;
    } cases[] = {
        {"two and one", {2, 1}, 0, 0, 7, 4},
        {"phase inside the second dash", {2, 1}, 2.5, 0, 6.5, 4},
        {"odd count repeats swapped", {2}, 0, 0, 6, 3},
        {"zero dashes with round caps are dots", {0, 2}, 0, 1, 5 * kPi / 4, 5},
        {"zero dashes with square caps are squares", {0, 2}, 0, 2, 5, 5},
        {"zero dashes with butt caps show nothing", {0, 2}, 0, 0, 0, 0},
        {"zero-sum array strokes solid", {0, 0}, 0, 0, 10, 1},
        {"negative entry strokes solid", {-1, 2}, 0, 0, 10, 1},
        {"pattern finer than the tolerance strokes solid", {1e-9, 1e-9}, 0, 0, 10, 1},
        {"huge phase", {2, 1}, 3e15 + 2.5, 0, 6.5, 4},
        {"negative phase", {2, 1}, -0.5, 0, 6.5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        Load(kLine);
        Style s;
        s.width = 1;
        s.cap = c.cap;
        s.dashes = c.dashes;
        s.phase = c.phase;
        // A few steps through the phase and along the ten units of the line,
        // whatever the phase (walked dash by dash a huge one takes 10^15).
        const long before = TENG_Engine().work.dashSteps;
        EXPECT_NEAR(Stroke(s), c.area, 0.01 * c.area + 1e-6);
        EXPECT_LE(TENG_Engine().work.dashSteps - before, 50);
        EXPECT_EQ(TENG_Measure(res).spaths, c.pieces);
    }
}

TEST_F(StrokeTest, DashedClosedSquareJoinsFirstAndLastDashAcrossItsStart) {
    Load(kSquareClosed);
    Style s;
    s.width = 1;
    s.dashes = {4, 2};
    // 40 units of outline: dashes 0-4, 6-10, ..., 30-34 and 36-40, which runs on
    // into 0-4: six pieces, the one across the start corner (8 long) with a
    // miter join; with butt caps and miters every piece covers width x length.
    EXPECT_NEAR(Stroke(s), 28, 0.01);
    EXPECT_EQ(dst.nspaths, 6);
    EXPECT_EQ(TENG_Measure(res).spaths, 6);
    EXPECT_TRUE(HasVertex({-0.5, -0.5}));
    // A first dash longer than the outline strokes it whole as a closed loop.
    Init();
    Load(kSquareClosed);
    s.dashes = {50, 2};
    EXPECT_NEAR(Stroke(s), 40, 0.01);
    EXPECT_EQ(TENG_Measure(res).spaths, 2);
}

// Dashes whose caps paint the gap between them over, on one segment, are
// stroked as one piece: it paints what the dashes paint (round caps: but for
// notches below the tolerance), with one outline instead of one per dash.
// Other dashes stay pieces of their own.
TEST_F(StrokeTest, DashesWhoseCapsPaintTheGapAreOnePiece) {
    struct Case {
        const char* name;
        std::vector<PathOp> path;
        std::vector<double> dashes;
        int cap;
        int outlines;
        double area;
    } cases[] = {
        {"no gaps, round caps", kLine, {0.5, 0}, 1, 1, 10 + kPi / 4},
        {"no gaps, butt caps", kLine, {0.5, 0}, 0, 1, 10},
        {"gaps as wide as the line, projecting caps", kLine, {2, 1}, 2, 1, 11},
        {"gaps wider than the line, projecting caps", kLine, {2, 1.5}, 2, 3, 9},
        {"gaps with round caps", kLine, {2, 1}, 1, 4, 7 + kPi},
        // Round caps close a gap this short but for notches far below the
        // tolerance: one outline instead of 107 laid over one another.
        {"tiny gaps with round caps", kLine, {0.078, 0.016}, 1, 1, 10 + kPi / 4},
        // On a curve the gap must be shorter still; a dash across the two
        // curves' meeting point is a piece of its own.
        {"tiny gaps on curves with round caps", kHalfCircle, {0.05, 0.0008}, 1, -1, 10 * kPi + kPi / 4},
        // One piece per side and one from the corner on: the round caps there
        // paint the corner round, as the dashes do.
        {"no gaps round a corner", kCorner, {0.5, 0}, 1, 3, 19.75 + kPi / 16 + kPi / 4},
        // Closed: the first dash, held back, joins the last one across the
        // start corner with a miter; the other corners are painted round.
        {"no gaps round a closed square", kSquareClosed, {0.5, 0}, 1, -1, 120 + 0.25 + 3 * kPi / 16 - 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        Load(c.path);
        Style s;
        s.width = 1;
        s.cap = c.cap;
        s.dashes = c.dashes;
        EXPECT_NEAR(Stroke(s), c.area, 0.005 * c.area);
        if (c.outlines >= 0) {
            EXPECT_EQ(dst.nspaths, c.outlines);
        } else {
            EXPECT_LE(dst.nspaths, 9);
        }
    }
}

// Every stroke request compacts only the spath records it added (an empty
// record the set held before stays), so that the work of a path cut into
// many dashes grows with their number, not with its square.
TEST_F(StrokeTest, ManyDashesStrokeInLinearTime) {
    Load({{5, {0, 0}}, {4, {20000, 0}}});
    TENG_AddPolygon(dst, TENG_Rect(0, 0, 1, 1));
    TENG_AddPolygon(dst, TENG_Rect(0, 0, 1, 1));
    dst.Spath(0).nsegs = 0;
    const double dashes[2] = {0.5, 0.5};
    std::int32_t mode = 0;
    const TENG_EngineState::Work before = TENG_Engine().work;
    stroke_path({&src, 0, -1, 1.0, 1.0, 0}, dst, {0.2, 0, 0, 10, dashes, 2, 0}, mode);
    // Compacting the whole set after each of the 20,000 dashes looked at
    // 200 million records.
    EXPECT_LE(TENG_Engine().work.compactedRecords - before.compactedRecords, 4 * 20000);
    EXPECT_LE(TENG_Engine().work.dashSteps - before.dashSteps, 4 * 20000);
    EXPECT_EQ(dst.nspaths, 2 + 20000);
    EXPECT_EQ(dst.Spath(0).nsegs, 0);
}

TEST_F(StrokeTest, ZeroLengthSegmentsAndSubpaths) {
    // A line with a zero-length line and a zero-length cubic in its middle.
    TENG_Spath& sp = src.NewSpath();
    (void)sp;
    TENG_LinePart l;
    src.AppendLine(make_line_part(l, {0, 0}, {5, 0}), 0, 0);
    src.AppendLine(make_line_part(l, {5, 0}, {5, 0}), 0, 1);
    src.AppendCubic(TENG_CubicPart{5, 0, 5, 0, 5, 0, 5, 0}, 0, 2);
    src.AppendLine(make_line_part(l, {5, 0}, {10, 0}), 0, 3);
    src.AppendLine(make_line_part(l, {10, 0}, {0, 0}), 0, 4);
    src.Spath(0).nsegs = 5;
    src.Spath(0).closure = 1;
    Style s;
    s.width = 1;
    EXPECT_NEAR(Stroke(s), 10, 0.01);
    EXPECT_EQ(TENG_Measure(res).spaths, 1);
    // A subpath of length zero: a round dot with round caps, nothing with butt caps.
    for (int cap : {1, 0}) {
        SCOPED_TRACE(cap);
        Init();
        src.dot_len = 0.002;
        Load({{5, {3, 3}}, {4, {3, 3}}});
        ASSERT_EQ(src.Spath(0).closure, 1);
        s.cap = cap;
        EXPECT_NEAR(Stroke(s), cap == 1 ? kPi / 4 : 0.0, 0.005);
    }
}

TEST_F(StrokeTest, CurvesAgainstThePolygonLibrary) {
    struct Case {
        const char* name;
        std::vector<PathOp> path;
        double width;
        int cap, join;
    } cases[] = {
        {"s curve butt", {{5, {0, 0}}, {1, {10, 20, 20, -20, 30, 0}}}, 2, 0, 1},
        {"s curve round", {{5, {0, 0}}, {1, {10, 20, 20, -20, 30, 0}}}, 4, 1, 1},
        {"tight arch wider than its radius", {{5, {0, 0}}, {1, {0, 3, 3, 3, 3, 0}}}, 6, 1, 1},
        {"curve then line corner", {{5, {0, 0}}, {1, {5, 8, 10, 8, 15, 0}}, {4, {15, -10}}}, 3, 1, 1},
        {"loop", {{5, {0, 0}}, {1, {30, 20, -10, 20, 20, 0}}}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        Load(c.path);
        Style s;
        s.width = c.width;
        s.cap = c.cap;
        s.join = c.join;
        std::int32_t mode = 2;
        const double area = Stroke(s, mode);
        const double peer = PeerStrokeArea(FlattenOps(c.path), false, c.width / 2, ClipperLib::jtRound,
                                           c.cap == 1 ? ClipperLib::etOpenRound : ClipperLib::etOpenButt);
        EXPECT_NEAR(area, peer, 0.01 * peer);
    }
}

TEST_F(StrokeTest, FallbackAfterManyProblemSpots) {
    // A zigzag of short steps stroked far wider than its steps: the inner
    // offsets of neighbouring steps never meet, so notches stay.
    std::vector<PathOp> zig = {{5, {0, 0}}};
    for (int i = 1; i <= 12; ++i) zig.push_back({4, {static_cast<double>(i), i % 2 ? 1.0 : 0.0}});
    Load(zig);
    Style s;
    s.width = 10;
    s.join = 1;
    s.cap = 1;
    std::int32_t mode = 2;
    const double area = Stroke(s, mode);
    EXPECT_EQ(lastMode, 1);
    EXPECT_GT(dst.nspaths, 1);  // one outline per segment
    const double peer = PeerStrokeArea(FlattenOps(zig), false, 5, ClipperLib::jtRound, ClipperLib::etOpenRound);
    EXPECT_NEAR(area, peer, 0.01 * peer);
    // Without the fallback allowed the primary outline stays, with the same area.
    Init();
    Load(zig);
    mode = 0;
    EXPECT_NEAR(Stroke(s, mode), peer, 0.01 * peer);
    EXPECT_EQ(lastMode, 0);
    EXPECT_EQ(dst.nspaths, 1);
}

TEST_F(StrokeTest, FallbackDirectlyGivesTheSameArea) {
    for (const auto* path : {&kCorner, &kSquareClosed, &kHalfCircle}) {
        Init();
        Load(*path);
        Style s;
        s.join = 1;
        s.cap = 1;
        const double primary = Stroke(s, 0);
        const int primarySpaths = dst.nspaths;
        const double fallback = Stroke(s, 1);
        EXPECT_EQ(lastMode, 1);
        EXPECT_GT(dst.nspaths, primarySpaths);
        EXPECT_NEAR(fallback, primary, 0.002 * primary);
    }
}

// A trap band's stroke (stroke_to_outline with band_stroke set) of spath 0 of
// src with the given widths and round joins: the simplified area, the spaths
// written and the mode the stroke ended in.
struct BandStroke {
    double area;
    int spaths;
    std::int32_t mode;
};

class BandStrokeTest : public StrokeTest {
protected:
    // The segments of spath 0 a stroke covers: an open path's spath ends with
    // the segment that closes it, which is not stroked.
    int Stroked() const { return src.Spath(0).nsegs - (src.Spath(0).closure == 1 ? 1 : 0); }
    BandStroke StrokeBand(bool closed, double left, double right, int band, std::int32_t mode = 2) {
        dst.Reset();
        res.Reset();
        TENG_StrokeRequest r{};
        r.src = &src;
        r.spath = 0;
        r.dst = &dst;
        r.closed = closed ? 1 : 0;
        r.start = {0, TENG_WholePiece, 0.0};
        r.end = {Stroked() - 1, TENG_WholePiece, 1.0};
        r.left_width = left;
        r.right_width = right;
        r.cap = 1;
        r.join = 1;
        r.half_tol = 0.005;
        r.tol = 0.01;
        r.mode = &mode;
        r.band_stroke = band;
        stroke_to_outline(r);
        BandStroke out{0, dst.nspaths, mode};
        if (dst.nspaths == 0) return out;
        EXPECT_EQ(simplify_path(dst, res, 0, 1, 1, 1, nullptr, 1), 1);
        out.area = TENG_Measure(res).area;
        return out;
    }
};

TEST_F(BandStrokeTest, FallbackCutsOnlyWhereTheOutlineHasProblems) {
    // Long segments with a few hooks far shorter than the stroke is wide:
    // the inner offsets around a hook never meet. A band's fallback cuts the
    // stroke at those joins only, the page strokes' fallback at every
    // segment; both cover the same area.
    auto wave = [](bool closed) {
        std::vector<PathOp> ops = {{5, {0, 0}}};
        for (int i = 1; i <= 12; ++i) {
            const double x = 10.0 * i, y = i % 2 ? 3.0 : 0.0;
            if (i % 4 == 2) ops.push_back({4, {x - 0.4, y + 0.6}});  // the hook
            ops.push_back({4, {x, y}});
        }
        if (closed) {
            ops.push_back({4, {120, -20}});
            ops.push_back({4, {0, -20}});
            ops.push_back({0, {}});
        }
        return ops;
    };
    const std::vector<PathOp> open = wave(false), closed = wave(true);
    struct Case {
        const char* name;
        const std::vector<PathOp>* path;
        bool closed;
        double left, right;
    } cases[] = {
        {"open, both sides alike", &open, false, 2, 2},
        {"open, one side a sliver", &open, false, 2, 0.15},
        {"closed, one side a sliver", &closed, true, 2, 0.15},
        {"closed, the sliver on the other side", &closed, true, 0.15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        Load(*c.path);
        const int segments = Stroked();
        const BandStroke perSegment = StrokeBand(c.closed, c.left, c.right, 0, 1);
        const BandStroke band = StrokeBand(c.closed, c.left, c.right, 1, 1);
        EXPECT_EQ(perSegment.spaths, segments);
        EXPECT_GT(band.spaths, 1);
        EXPECT_LE(band.spaths, 7);  // three hooks: at most two cuts each, and the start
        EXPECT_NEAR(band.area, perSegment.area, 1e-4 * perSegment.area);
        if (c.left == c.right) {
            const double peer =
                PeerStrokeArea(FlattenOps(*c.path), false, c.left, ClipperLib::jtRound, ClipperLib::etOpenRound);
            EXPECT_NEAR(band.area, peer, 0.01 * peer);
        }
    }
}

TEST_F(BandStrokeTest, NearlyParallelInnerJoinsAreCleanedAtTheirCrossing) {
    // A gentle arc of unit steps (radius 200) stroked 3 wide: the inner
    // offsets of neighbouring steps cross at so small an angle that the
    // tolerant intersection takes them for one stretch. A band's stroke cuts
    // them at their exact crossing and stays one outline; a page stroke
    // counts every such join as a problem and falls back to one outline per
    // segment. Both cover the same area.
    std::vector<PathOp> arc = {{5, {200, 0}}};
    for (int i = 1; i <= 30; ++i) arc.push_back({4, {200 * std::cos(i / 200.0), 200 * std::sin(i / 200.0)}});
    Load(arc);
    const BandStroke page = StrokeBand(false, 3, 3, 0);
    const BandStroke band = StrokeBand(false, 3, 3, 1);
    EXPECT_EQ(page.mode, 1);
    EXPECT_EQ(band.mode, 0);
    EXPECT_EQ(band.spaths, 1);
    EXPECT_NEAR(band.area, page.area, 1e-4 * page.area);
    const double peer = PeerStrokeArea(FlattenOps(arc), false, 3, ClipperLib::jtRound, ClipperLib::etOpenRound);
    EXPECT_NEAR(band.area, peer, 0.005 * peer);
}

TEST_F(StrokeTest, OneSidedClosedStroke) {
    TENG_AddPolygon(src, TENG_Rect(0, 0, 10, 10));
    std::int32_t mode = 0;
    TENG_StrokeRequest r{};
    r.src = &src;
    r.spath = 0;
    r.dst = &dst;
    r.closed = 1;
    r.left_width = -1;
    r.right_width = 1;
    r.join = 0;
    r.miter_cos = 0;
    r.half_tol = 0.005;
    r.tol = 0.01;
    r.mode = &mode;
    stroke_to_outline(r);
    ASSERT_EQ(dst.nspaths, 1);
    double a = 0, p = 0;
    spath_area(dst, 0, 0, 1, a, p);
    // The rectangle runs counter-clockwise: its right side is outside.
    EXPECT_NEAR(a, 144, 1e-9);
}

TEST_F(StrokeTest, CompactAndDropTinySegments) {
    TENG_AddPolygon(src, {{0, 0}, {1e-6, 0}, {10, 0}, {10, 10}, {10, 10 + 1e-7}});
    TENG_AddPolygon(src, TENG_Rect(20, 20, 30, 30));
    // An empty spath between the two.
    src.AppendSpathRecord();
    src.Spath(2) = src.Spath(1);
    src.Spath(1).nsegs = 0;
    src.nspaths = 3;
    drop_tiny_segments(src.Spath(0), src.segs, src.lines, src.cubics, 1e-3);
    EXPECT_EQ(src.Spath(0).nsegs, 3);
    // Still closed: every segment starts where the one before it ends.
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(TENG_Len2(segment_start_point(src.SegOf(0, k), src) -
                            segment_end_point(src.SegOf(0, (k + 2) % 3), src)),
                  1e-24);
    // Records before the place compaction starts at stay as they are.
    compact_spaths(src, 2);
    EXPECT_EQ(src.nspaths, 3);
    EXPECT_EQ(src.Spath(1).nsegs, 0);
    compact_spaths(src);
    EXPECT_EQ(src.nspaths, 2);
    EXPECT_EQ(src.spaths.count, 2);
    EXPECT_EQ(src.Spath(1).nsegs, 4);
}

TEST_F(StrokeTest, CurveOffsetPieces) {
    // A straight cubic offsets to one parallel cubic.
    TENG_OutParts out;
    TENG_CubicPart straight{0, 0, 1, 0, 2, 0, 3, 0};
    EXPECT_EQ(offset_cubic_part(straight, 1, 1, 0.005, 0.01, 5e-5, out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].c.y0, 1, 1e-12);
    EXPECT_NEAR(out[0].c.y3, 1, 1e-12);
    // A quarter circle of radius 10 offset outwards by 1 stays within half_tol of radius 11.
    out.clear();
    const TENG_CubicPart quarter{10, 0, 10, kK, kK, 10, 0, 10};
    EXPECT_GE(offset_cubic_part(quarter, -1, 1, 0.005, 0.01, 5e-5, out), 1);
    ASSERT_FALSE(out.empty());
    for (const TENG_OutPart& p : out)
        for (int k = 0; k <= 10; ++k) {
            const TENG_Point q = cubic_point_at(p.c, k / 10.0);
            EXPECT_NEAR(std::sqrt(TENG_Len2(q)), 11, 0.01);
        }
    // A negligible distance leaves the cubic as it is.
    out.clear();
    EXPECT_EQ(offset_cubic_part(quarter, 1, 1e-7, 0.005, 0.01, 5e-5, out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].c.x1, quarter.x1);
    // A cusp: the offset ends (arcs or failure), never loops.
    out.clear();
    const TENG_CubicPart cusp{0, 0, 10, 10, 0, 10, 10, 0};
    const int r = offset_cubic_part(cusp, 1, 1, 0.005, 0.01, 5e-5, out);
    EXPECT_GE(r, 0);
}

// A cubic far below the tolerance whose tangent turns counter-clockwise
// (it starts at a cusp), offset far out: on either side one arc round it,
// turning as its tangent turns, a few cubic parts all at the offset distance.
// (Bridged piece by piece, the inner side ran backwards and every piece made
// a near-full circle of the offset's radius.)
TEST_F(StrokeTest, TinyTurningCubicOffsetsByOneArc) {
    const TENG_CubicPart tiny{0, 0, 0, 0, 0.00016136065096, -0.00085399753880, 0.00354646757503, -0.00128342148173};
    const double w = 128;
    TENG_Point t0, t1;
    ASSERT_TRUE(cubic_unit_tangent(tiny, 0, 1.5e-4, t0));
    ASSERT_TRUE(cubic_unit_tangent(tiny, 1, 1.5e-4, t1));
    const double tangentTurn = std::atan2(t0.x * t1.y - t0.y * t1.x, TENG_Dot(t0, t1));
    EXPECT_GT(tangentTurn, 0.5);
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        TENG_OutParts out;
        EXPECT_GE(offset_cubic_part(tiny, side, w, 0.015, 0.03, 1.5e-4, out), 1);
        ASSERT_FALSE(out.empty());
        EXPECT_LE(out.size(), 4u);
        double turn = 0;
        for (const TENG_OutPart& p : out) {
            ASSERT_TRUE(p.cubic);
            for (int k = 0; k <= 8; ++k) EXPECT_NEAR(std::sqrt(TENG_Len2(cubic_point_at(p.c, k / 8.0))), w, 0.01);
            const TENG_Point a = p.c.P(0), b = p.c.P(3);
            turn += std::atan2(a.x * b.y - a.y * b.x, TENG_Dot(a, b));
        }
        EXPECT_NEAR(turn, tangentTurn, 0.01);
    }
}

// A looped cubic, closed and stroked 256 wide (found by fuzzing): its offsets
// stay a few hundred parts and simplify at the first attempt. With round
// joins the area is that of the same stroke rasterised by Ghostscript
// (94766 square units at 288 dpi).
TEST_F(StrokeTest, LoopedCubicStrokedWide) {
    const std::vector<PathOp> looped = {{5, {389.515625, 389.515625}},
                                        {1, {17.25, 389.25, 389.515625, 389.515625, 321.515625, 388.0625}}};
    for (const int join : {1, 2}) {
        SCOPED_TRACE(join);
        Init();
        Load(looped);
        Style s;
        s.width = 256.03125;
        s.join = join;
        s.closeLast = 1;
        const double area = Stroke(s);
        EXPECT_LT(dst.segs.count, 500);
        if (join == 1) {
            EXPECT_NEAR(area, 94766, 0.005 * 94766);
        }
    }
}

// ---- Outline widening ----

namespace {
class WidenTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        TENG_Engine().coordinateTolerance = 1e-9;
        TENG_InitSet(set, 0.01);
        for (TENG_SpathSet& w : work) TENG_InitSet(w, 0.01);
        for (int i = 0; i < 5; ++i) ws.w[i] = &work[i];
    }
    TENG_SpathSet set;
    TENG_SpathSet work[5];
    TENG_WorkSets ws{};
};
}  // namespace

TEST_F(WidenTest, OffsetOutlineGrowsAndShrinks) {
    // Clockwise squares, as simplified outlines are.
    TENG_AddPolygon(set, TENG_Rect(0, 0, 4, 4, false));
    EXPECT_EQ(offset_outline(set, 0, -1, ws), 1);
    TENG_ResultMeasure m = TENG_Measure(set);
    EXPECT_EQ(m.spaths, 1);
    EXPECT_NEAR(m.area, 4, 0.01);
    TENG_Box box;
    spath_bounds(0, set, box, 1);
    EXPECT_NEAR(box.xmin, 1, 1e-6);
    EXPECT_NEAR(box.xmax, 3, 1e-6);
    SetUp();
    TENG_AddPolygon(set, TENG_Rect(0, 0, 4, 4, false));
    EXPECT_EQ(offset_outline(set, 0, 1, ws), 1);
    m = TENG_Measure(set);
    EXPECT_EQ(m.spaths, 1);
    EXPECT_NEAR(m.area, 36 - 2, 0.01);  // bevelled corners
    // Spaths before start are left alone.
    SetUp();
    TENG_AddPolygon(set, TENG_Rect(10, 10, 11, 11, false));
    TENG_AddPolygon(set, TENG_Rect(0, 0, 4, 4, false));
    EXPECT_EQ(offset_outline(set, 1, -1, ws), 1);
    EXPECT_EQ(set.nspaths, 2);
    double a = 0, p = 0;
    spath_area(set, 0, 0, 1, a, p);
    EXPECT_NEAR(a, 1, 1e-12);
    spath_area(set, 1, 0, 1, a, p);
    EXPECT_NEAR(a, 4, 0.01);
}

TEST_F(WidenTest, CloseGapsMergesOnlyNarrowGaps) {
    for (double b : {0.6, 0.4}) {
        SCOPED_TRACE(b);
        SetUp();
        TENG_AddPolygon(set, TENG_Rect(0, 0, 4, 4, false));
        TENG_AddPolygon(set, TENG_Rect(5, 0, 9, 4, false));
        const double tol = set.tol;
        EXPECT_EQ(close_gaps(set, 0, b, ws), 1);
        EXPECT_EQ(set.tol, tol);
        const TENG_ResultMeasure m = TENG_Measure(set);
        if (b > 0.5) {
            // The bevels of the grown squares leave a notch at each end of the
            // filled gap, which the shrinking widens a little.
            EXPECT_EQ(m.spaths, 1);
            EXPECT_GT(m.area, 34.8);
            EXPECT_LT(m.area, 36.01);
        } else {
            EXPECT_EQ(m.spaths, 2);
            EXPECT_NEAR(m.area, 32, 0.3);
        }
    }
}

TEST_F(WidenTest, WidenThinloopsMakesABandAroundAHairline) {
    TENG_Spath& sp = set.NewSpath();
    (void)sp;
    TENG_LinePart l;
    set.AppendLine(make_line_part(l, {0, 0}, {10, 0}), 0, 0);
    set.Spath(0).nsegs = 1;
    set.Spath(0).open = 1;
    EXPECT_EQ(widen_thinloops(set, 0, 0.5, work[0]), 1);
    const TENG_ResultMeasure m = TENG_Measure(set);
    EXPECT_EQ(m.spaths, 1);
    EXPECT_NEAR(m.area, 10, 0.01);
    TENG_Box box;
    spath_bounds(0, set, box, 1);
    EXPECT_NEAR(box.xmin, 0, 1e-6);  // butt ends
    EXPECT_NEAR(box.ymax, 0.5, 1e-6);
}

TEST_F(StrokeTest, DashWalksStayBounded) {
    // A pattern finer than the page can show over a long path strokes solid.
    Load({{5, {0, 0}}, {4, {100000, 0}}});
    std::int32_t mode = 0;
    const double fine[2] = {0.01, 0.01};
    const long before = TENG_Engine().work.dashSteps;
    stroke_path({&src, 0, -1, 1.0, 1.0, 0}, dst, {1.0, 0, 0, 10, fine, 2, 0}, mode);
    EXPECT_EQ(dst.nspaths, 1);
    // Far from the origin the dashes still end.
    Init();
    Load({{5, {1e15, 0}}, {4, {1e15 + 100, 0}}});
    const double dashes[2] = {0.5, 0.5};
    stroke_path({&src, 0, -1, 1.0, 1.0, 0}, dst, {1.0, 0, 0, 10, dashes, 2, 0}, mode);
    EXPECT_GT(dst.nspaths, 0);
    // Scales and widths that make no sense stroke nothing or solid, and end.
    for (double scale : {0.0, -1.0, std::nan("")}) {
        Init();
        Load(kLine);
        stroke_path({&src, 0, -1, scale, 1.0, 0}, dst, {1.0, 1, 0, 10, dashes, 2, 0}, mode);
    }
    Init();
    Load(kLine);
    stroke_path({&src, 0, -1, 1.0, 0.0, 0}, dst, {std::nan(""), 1, 0, std::nan(""), dashes, 2, std::nan("")}, mode);
    EXPECT_EQ(dst.nspaths, 0);
    EXPECT_EQ(src.tol, 0.01);
    // All of it in a few hundred steps of the walk: cut dash by dash, the
    // fine pattern alone would take ten million.
    EXPECT_LE(TENG_Engine().work.dashSteps - before, 1000);
}

TEST_F(StrokeTest, SmoothedPiecesOfAStaircase) {
    // A staircase of small steps, smoothed before outlining (as trap shapes
    // ask for), becomes a few straight runs: the outline needs fewer parts
    // and loses no more than the steps' own zigzag across the sleeve of the
    // smoothing (a quarter of the width).
    std::vector<PathOp> stairs = {{5, {0, 0}}};
    for (int i = 1; i <= 40; ++i) stairs.push_back({4, {i * 0.5, (i / 2) * 0.5}});
    Load(stairs);
    std::int32_t mode = 0;
    TENG_StrokeRequest r{};
    r.src = &src;
    r.spath = 0;
    r.dst = &dst;
    r.start = {0, TENG_WholePiece, 0.0};
    r.end = {src.Spath(0).nsegs - 2, TENG_WholePiece, 1.0};
    r.left_width = r.right_width = 2;
    r.cap = 1;
    r.join = 1;
    r.half_tol = 0.05;
    r.tol = 0.1;
    r.mode = &mode;
    double areas[2];
    int segs[2];
    for (int smooth : {0, 1}) {
        dst.Reset();
        res.Reset();
        r.smooth = smooth;
        stroke_to_outline(r);
        ASSERT_EQ(dst.nspaths, 1);
        segs[smooth] = dst.segs.count;
        ASSERT_EQ(simplify_path(dst, res, 0, 1, 1, 1, nullptr, 1), 1);
        areas[smooth] = TENG_Measure(res).area;
    }
    EXPECT_LT(segs[1], segs[0]);
    EXPECT_LT(areas[1], areas[0]);
    EXPECT_GT(areas[1], 0.95 * areas[0]);
}

TEST_F(StrokeTest, RandomPathsAgainstThePolygonLibrary) {
    // Seeded random open paths of lines and curves with round joins and each
    // cap: the simplified stroke outline covers what the polygon library's
    // offset of the finely flattened path covers.
    unsigned x = 12345;
    auto rnd = [&]() {
        x = x * 214013u + 2531011u;
        return static_cast<double>((x >> 16) & 0x7FFF) / 32767.0;
    };
    int worse = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Init();
        std::vector<PathOp> ops = {{5, {rnd() * 50, rnd() * 50}}};
        const int n = 1 + static_cast<int>(rnd() * 5);
        for (int i = 0; i < n; ++i) {
            if (rnd() < 0.5)
                ops.push_back({4, {rnd() * 50, rnd() * 50}});
            else
                ops.push_back({1, {rnd() * 50, rnd() * 50, rnd() * 50, rnd() * 50, rnd() * 50, rnd() * 50}});
        }
        Load(ops);
        Style s;
        s.width = 0.5 + rnd() * 6;
        s.join = 1;
        s.cap = static_cast<int>(rnd() * 3);
        const double area = Stroke(s, 2);
        const ClipperLib::EndType et = s.cap == 0   ? ClipperLib::etOpenButt
                                       : s.cap == 1 ? ClipperLib::etOpenRound
                                                    : ClipperLib::etOpenSquare;
        const double peer = PeerStrokeArea(FlattenOps(ops), false, s.width / 2, ClipperLib::jtRound, et);
        EXPECT_NEAR(area, peer, 0.03 * peer);
        if (std::fabs(area - peer) > 0.005 * peer) ++worse;
    }
    EXPECT_LE(worse, 6);
}

}  // namespace TENG_StrokeTest_cases
