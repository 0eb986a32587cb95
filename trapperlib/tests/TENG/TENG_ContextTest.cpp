/*
 * Tests the geometry context from page setup through inserted outlines to the answers drawn from
 * them: cells of the net, arcs around a ring, side values, backgrounds at a point and exported
 * paths. Most tests insert rectangles through the fixture and then query or change the arcs that
 * result. Several check that state can be rebuilt or undone, by comparing a snapshot taken before
 * with the context afterwards. Others cover the time budget under a hand-driven clock, the table
 * of trapped borders and a set emptied by a stamp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Sides.h"
#include "TENG_TestShapes.h"

namespace {
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
        init_context(c);
        set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
        set_page_box(c, 2, {0.03, 1.0, 1.0}, {-1, -1, 601, 601, 1.0, 1.0});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    // Returns the index of the new object, or 0 when insert_object added none. The two cannot be
    // confused, since the first object inserted into a fresh context gets index 1.
    int Insert(const TENG_Polygon& p, int id, const float* tints = nullptr, const unsigned char* presence = nullptr) {
        TENG_SpathSet set;
        TENG_InitSet(set, c.tol);
        TENG_AddPolygon(set, p);
        const int before = c.objects.count;
        insert_object(set, c, {1, 1, 1, 1}, {id, TENG_Descriptor{}, id, tints, presence});
        return c.objects.count > before ? c.objects.count - 1 : 0;
    }
    TENG_Context c;
    GLIB_TraceHandler old = nullptr;
};

// Lets limit calls pass and asks for cancellation from the next one on: with limit 2 the third
// call returns true, with limit 0 the first.
struct CancelAfter : GNRC_CancelCallback {
    int calls = 0;
    int limit = 0;
    bool OnProgress(double) override { return ++calls > limit; }
};

// Copies the raw bytes of the arcs, so a comparison also catches changes in fields that no test
// names, and a different number of arcs shows as a different length.
std::vector<unsigned char> ArcBytes(const TENG_Context& c) {
    std::vector<unsigned char> out;
    for (int i = 0; i < c.arcs.Count(); ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&c.arcs[i]);
        out.insert(out.end(), p, p + sizeof(TENG_Arc));
    }
    return out;
}
}  // namespace

TEST_F(ContextTest, PageBoxSetsTheCoordinateTolerance) {
    // The box runs from -1 to 601, an extent of 602, and the expected tolerance is 602 * 1e-13.
    // The engine holds the same value as the context, which is why SetUp resets the engine first.
    EXPECT_NEAR(c.CoordTol(), 6.02e-11, 1e-24);
    EXPECT_NEAR(TENG_Engine().coordinateTolerance, 6.02e-11, 1e-24);
    double box[4];
    // The page lies one unit inside the box that was set: -1 becomes 0 and 601 becomes 600.
    context_page_box(c, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[3], 600);
    EXPECT_EQ(side_sign(0), 1.0);
    EXPECT_EQ(side_sign(1), -1.0);
    EXPECT_EQ(side_sign(7), 0.0);
    EXPECT_EQ(side_of_value(0.5), 0);
    EXPECT_EQ(side_of_value(-0.5), 1);
    // A value close to zero belongs to neither side and gives 2, so callers have three results to
    // handle.
    EXPECT_EQ(side_of_value(0.005), 2);
}

TEST_F(ContextTest, IdIndexAndOutOfRangeIds) {
    int ids[2] = {7, 3};
    int out[2];
    build_id_index(c);
    // With no objects inserted neither id is known, and the conversion reports failure through its
    // return value.
    EXPECT_FALSE(ids_to_indices(c, 2, ids, out));
    EXPECT_EQ(object_index_of(c, 7), -1);
    EXPECT_EQ(Insert(TENG_Rect(10, 10, 20, 20), 7), 1);
    EXPECT_EQ(Insert(TENG_Rect(30, 10, 40, 20), 3), 2);
    build_id_index(c);
    EXPECT_EQ(object_index_of(c, 7), 1);
    EXPECT_EQ(object_index_of(c, 3), 2);
    EXPECT_EQ(object_index_of(c, -1), -1);
    EXPECT_EQ(object_index_of(c, 100000), -1);
    EXPECT_TRUE(ids_to_indices(c, 2, ids, out));
    // An index gives the id of its object, so 2 gives 3, while a negative entry comes back with
    // its sign dropped, so -5 gives 5 with no lookup of an object.
    int idx[2] = {2, -5}, back[2];
    indices_to_ids(c, 2, idx, back);
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(back[1], 5);
    // An id from a file beyond the limit is an error for that element only.
    const int count = c.objects.count;
    // One id below zero, one just past the limit and the largest int. The throw must leave no
    // half-made object behind: the count stays the same and the next good insert gets index 3.
    for (int bad : {-3, TENG_MaxObjectId + 1, 2147483647}) {
        try {
            Insert(TENG_Rect(50, 50, 60, 60), bad);
            ADD_FAILURE() << bad;
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1227001);
        }
    }
    EXPECT_EQ(c.objects.count, count);
    EXPECT_EQ(Insert(TENG_Rect(50, 50, 60, 60), 9), 3);
}

TEST_F(ContextTest, HugePagesGetCoarserCells) {
    TENG_Net net;
    // Cells of width 1 would need some 200000 columns. The net widens them to stay within
    // kMaxCells, and the columns must still reach across the whole page.
    net.grid_init(0, 0, 200000, 50, 1.0, 1.0);
    EXPECT_LE(net.Columns(), TENG_Net::kMaxCells);
    EXPECT_GE(net.CellWidth() * net.Columns(), 200000);
    const std::int32_t cell = net.grid_cell_of(199999, 10);
    EXPECT_EQ(TENG_CellCol(cell), net.Columns() - 1);
    EXPECT_EQ(net.grid_cell_of(-5, -5), TENG_CellId(0, 0));
}

// Offsets of a point from the corner of its cell, and the cell's size: inner
// cells are 2 x 2, the outer rows and columns reach 1,000,000 outward, and a
// point off the grid is measured in the border cell it maps to.
TEST_F(ContextTest, PointOffsetsWithinTheirCells) {
    TENG_Net net;
    net.grid_init(0, 0, 10, 8, 2.0, 2.0);
    ASSERT_EQ(net.Columns(), 5);
    ASSERT_EQ(net.Rows(), 4);
    struct Case {
        double x, y;
        int row, col;
        double dx, dy, w, h;
    };
    // The first row and column end at 2, so their outer corner is 2 - 1000000 = -999998. For x =
    // -3 that gives -3 + 999998 = 999995. The last column starts at 8 and the last row at 6, so
    // (20, 20) gives offsets 12 and 14.
    const Case cases[] = {
        {3.5, 2.5, 1, 1, 1.5, 0.5, 2, 2},                   // inner cell
        {-3, 5, 2, 0, 999995, 1, 1000000, 2},              // first column, left of the grid
        {9.5, 1, 0, 4, 1.5, 999999, 1000000, 1000000},     // last column, first row
        {20, 20, 3, 4, 12, 14, 1000000, 1000000},          // beyond the last row and column
        {4, 4, 2, 2, 0, 0, 2, 2},                          // on the cell's corner
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        const std::int32_t cell = net.grid_cell_of(k.x, k.y);
        EXPECT_EQ(cell, TENG_CellId(k.row, k.col));
        // The outputs start at -1, a value that no case expects, so one left unset fails the
        // check.
        double dx = -1, dy = -1, w = -1, h = -1;
        net.grid_point_in_cell(cell, k.x, k.y, dx, dy, w, h);
        EXPECT_NEAR(dx, k.dx, 1e-9);
        EXPECT_NEAR(dy, k.dy, 1e-9);
        EXPECT_NEAR(w, k.w, 1e-9);
        EXPECT_NEAR(h, k.h, 1e-9);
    }
}

TEST_F(ContextTest, WalkingAndLocatingArcs) {
    Insert(TENG_Rect(10, 10, 20, 20), 1);
    const int s = 0;
    EXPECT_EQ(c.CSpath(s).arc_count, 1);
    // An uncut ring has a single placeholder arc with id 0, which is its own successor and
    // predecessor.
    const int a0 = current_arc(c, s);
    EXPECT_EQ(c.arcs[a0].id, 0);
    EXPECT_EQ(next_arc(c, s, a0), a0);
    EXPECT_EQ(prev_arc(c, s, a0), a0);
    // The first break reuses the placeholder of a closed ring.
    int id = -1, arc = -1;
    modarc_break(c, s, {{1, TENG_WholePiece, 0.5}, {10, 15}, -1}, 0, 0, id, arc);
    EXPECT_EQ(arc, a0);
    EXPECT_EQ(c.arcs[a0].id, 1);
    EXPECT_EQ(c.CSpath(s).arc_count, 1);
    int id2 = -1, arc2 = -1;
    modarc_break(c, s, {{0, TENG_WholePiece, 0.5}, {15, 10}, -1}, 0, 0, id2, arc2);
    EXPECT_EQ(c.CSpath(s).arc_count, 2);
    EXPECT_EQ(c.CSpath(s).first_arc, arc2);  // before the first arc: the new first arc
    // Ids follow the order in which breaks are made, not their order around the ring: the arc with
    // id 2 is the first one here. Keep an id rather than a position when a ring may still change.
    EXPECT_EQ(arc_index_by_id(c, s, 2, -1), arc2);
    EXPECT_EQ(arc_index_by_id(c, s, 99, -1), -1);
    // Position 0.1 lies before the first break on segment 0, so it belongs to the last arc, which
    // runs on past the start of the ring. Position 0.7 lies between that break and the one on
    // segment 1, so it belongs to arc2.
    EXPECT_EQ(locate(c, s, 0, TENG_WholePiece, 0.1, -1), c.CSpath(s).last_arc);
    EXPECT_EQ(locate(c, s, 0, TENG_WholePiece, 0.7, -1), arc2);
    // A position within the clearance of a break is not free.
    EXPECT_EQ(locate_free_position(c, s, 0, TENG_WholePiece, 0.5, 15, 10, 0.01), -1);
    EXPECT_EQ(locate_free_position(c, s, 0, TENG_WholePiece, 0.5, 15, 10, 1e-31), arc2);
    // An arc with incl set is passed over by skip-mode walks. With arc2 hidden, a0 is followed by
    // itself; with both hidden the walk gives -1 instead of circling for ever, so callers must
    // expect -1 even on a closed ring.
    c.arcs[arc2].incl = 1;
    EXPECT_EQ(next_arc_skip(c, s, a0, 1), a0);
    c.arcs[a0].incl = 1;
    EXPECT_EQ(first_arc(c, s, 1), -1);
    EXPECT_EQ(next_arc_skip(c, s, a0, 1), -1);
}

TEST_F(ContextTest, SideValueAlgebra) {
    const float t1[2] = {1, 0}, t2[2] = {0, 1}, t3[2] = {0.5f, 0.5f};
    const unsigned char only0[2] = {1, 0}, only1[2] = {0, 1};
    const int a = Insert(TENG_Rect(10, 10, 20, 20), 1, t1, only0);
    const int b = Insert(TENG_Rect(30, 10, 40, 20), 2, t2, only1);
    const int d = Insert(TENG_Rect(50, 10, 60, 20), 3, t3);
    int v = 0;
    const int objs[2] = {a, b};
    // Objects a and b hold one ink each, so no single object describes the place. The result is
    // negative, and its negation is the index of a composite that names the object seen in each
    // ink: a for ink 0, b for ink 1. A place described by one object uses that object's positive
    // index.
    ASSERT_TRUE(side_value_of_objects(c, objs, 2, v));
    ASSERT_LT(v, 0);
    EXPECT_EQ(c.Composite(-v)[0], a);
    EXPECT_EQ(c.Composite(-v)[1], b);
    const int single[1] = {d};
    ASSERT_TRUE(side_value_of_objects(c, single, 1, v));
    EXPECT_EQ(v, d);
    // Nothing under or over gives the other value back.
    EXPECT_EQ(combine_sides(c, 0, d), d);
    EXPECT_EQ(combine_sides(c, d, 0), d);
    // The second side lies on top. Object d was inserted without a presence array and so covers
    // both inks, which hides whatever is below it.
    EXPECT_EQ(combine_sides(c, a, d), d);
    // An object over a composite whose every ink holds a lower object: the object itself.
    int k = 0;
    side_value_of_objects(c, objs, 2, k);
    EXPECT_EQ(combine_sides(c, k, d), d);
    const int before = c.composites.count;
    int k2 = 0;
    side_value_of_objects(c, objs, 2, k2);
    // Asking again for the same two objects makes another composite rather than sharing k's. Each
    // such value therefore has to be released; releasing 0 or a plain object changes nothing.
    EXPECT_EQ(c.composites.count, before + 1);
    release_side_values(c, k2, 0);
    EXPECT_EQ(c.composites.count, before);
    release_side_values(c, 0, d);
    EXPECT_EQ(c.composites.count, before);
    EXPECT_TRUE(sides_equal(c, k, k, 0));
    TPDF_BoundaryID id, rev;
    make_boundary_id(c, d, 0, id);
    EXPECT_EQ(id.GetFirstCount(), 1);
    EXPECT_EQ(id.GetSecondCount(), 0);
    // A composite brings each of its objects into the id, here a and b, hence the count of 2.
    // Swapping the sides gives an equal id.
    make_boundary_id(c, k, d, id);
    make_boundary_id(c, d, k, rev);
    EXPECT_TRUE(id == rev);
    EXPECT_EQ(id.GetFirstCount(), 2);
    EXPECT_TRUE(is_new_border(c, k, d));
    EXPECT_FALSE(is_trapped_border(c, k, d));
    // The border is added between start_incr and end_incr with value 1.0 for k against d. Asking
    // with the sides swapped finds the same entry and turns the sign, giving -1.0.
    c.trap_ids.start_incr();
    c.trap_ids.add1(id, 1.0);
    c.trap_ids.end_incr();
    double value = 0;
    EXPECT_TRUE(trapped_border_info(c, k, d, value));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(trapped_border_info(c, d, k, value));
    EXPECT_EQ(value, -1.0);
}

TEST_F(ContextTest, RebootReproducesTheSides) {
    const int xs[][4] = {{10, 10, 30, 30}, {20, 20, 40, 40}, {5, 25, 50, 28}, {22, 5, 24, 45}, {0, 0, 60, 8}};
    for (int i = 0; i < 5; ++i) Insert(TENG_Rect(xs[i][0], xs[i][1], xs[i][2], xs[i][3]), i + 1);
    std::vector<int> before;
    // The sample points end in .3 while the rectangles have whole coordinates, so none lies on an
    // outline where the side would be ambiguous. The loops give 50 * 60 = 3000 values, and the
    // second pass must visit them in the same order, as they are compared by position.
    for (double y = 0.3; y < 50; y += 1.0)
        for (double x = 0.3; x < 60; x += 1.0) {
            int v = -1;
            ASSERT_TRUE(find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v));
            before.push_back(v);
        }
    EXPECT_EQ(reboot_allgeo(c, c.objects.count, 1), 0);  // one past the last object
    ASSERT_EQ(reboot_allgeo(c, c.objects.count - 1, 1), 1);
    EXPECT_EQ(c.reboot_target, 0);
    EXPECT_EQ(c.side_tables_built, 1);
    std::size_t i = 0;
    for (double y = 0.3; y < 50; y += 1.0)
        for (double x = 0.3; x < 60; x += 1.0) {
            int v = -1;
            ASSERT_TRUE(find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v));
            EXPECT_EQ(v, before[i++]) << x << " " << y;
        }
}

TEST_F(ContextTest, ProbeRollbackRestoresTheArcsExactly) {
    Insert(TENG_Rect(10, 10, 30, 30), 1);
    Insert(TENG_Rect(20, 20, 40, 40), 2);
    // The snapshot is taken before probe_begin, so it holds none of the probe's own changes.
    const std::vector<unsigned char> arcs = ArcBytes(c);
    const int counts[4] = {c.objects.count, c.nspaths, c.segs.count, c.composites.count};
    std::vector<TENG_CtxSpath> headers;
    for (int s = 0; s < c.nspaths; ++s) headers.push_back(c.CSpath(s));
    const int listed[1] = {1};
    probe_begin(c, listed, 1);
    // The probe crosses both rectangles and so cuts their arcs. The check that n is above 0 proves
    // that existing arcs did change; without it the comparison after probe_end could pass with
    // nothing to undo.
    Insert(TENG_Rect(15, 5, 25, 45), 100);
    int cp = 0, n = 0;
    // One entry more than the log holds, so that data() points at real storage even for an empty
    // log.
    std::vector<int> changed(static_cast<std::size_t>(c.arcs.LogCount()) + 1);
    c.arcs.ChangedArcs(&cp, changed.data(), &n);
    EXPECT_GT(n, 0);
    probe_end(c);
    EXPECT_EQ(ArcBytes(c), arcs);
    EXPECT_EQ(c.objects.count, counts[0]);
    EXPECT_EQ(c.nspaths, counts[1]);
    EXPECT_EQ(c.segs.count, counts[2]);
    EXPECT_EQ(c.composites.count, counts[3]);
    for (int s = 0; s < c.nspaths; ++s)
        EXPECT_EQ(std::memcmp(&headers[static_cast<std::size_t>(s)], &c.CSpath(s), sizeof(TENG_CtxSpath)), 0);
}

TEST_F(ContextTest, CancelIsNeverSwallowed) {
    CancelAfter cb;
    cb.limit = 0;
    // The callback is in force while the scope lives. Its first call already asks to stop, and the
    // loop merely offers enough overlapping work for a call to happen.
    TENG_CancelScope scope(&cb);
    bool cancelled = false;
    try {
        for (int i = 0; i < 50 && !cancelled; ++i) Insert(TENG_Rect(i, i, i + 30, i + 30), i + 1);
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), GNRC_CancelCallback::kCancelRequestedCode);
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
}

TEST_F(ContextTest, OutlinesBackToPaths) {
    Insert(TENG_Rect(10, 10, 20, 20), 1);
    GRPH_Path p;
    object_outline_to_path(c, 1, p);
    ASSERT_EQ(p.GetOperatorCount(), 6);  // move, four lines, close
    EXPECT_EQ(p.GetOperator(0), 5);
    EXPECT_EQ(p.GetOperator(5), 0);
    TENG_SpathSet set;
    TENG_InitSet(set);
    TENG_AddCircle(set, 0, 0, 1);
    // Marking the circle open drops the closing operator, leaving 1 + 4 = 5 instead of 6.
    set.Spath(0).open = 1;
    GRPH_Path q;
    spath_to_path(set, 0, q);
    EXPECT_EQ(q.GetOperatorCount(), 5);  // move and four curves, no close
    // A run on one line segment: a move and one line.
    int id1 = -1, a1 = -1, id2 = -1, a2 = -1;
    modarc_break(c, 0, {{0, TENG_WholePiece, 0.2}, {10, 12}, -1}, 0, 0, id1, a1);
    modarc_break(c, 0, {{0, TENG_WholePiece, 0.6}, {10, 16}, -1}, 0, 0, id2, a2);
    GRPH_Path r;
    // Both breaks lie on segment 0, so the run needs no corner between them. The line ends at the
    // point stored in arc a2.
    append_arc_run(c, 0, a1, a2, 1, r);
    ASSERT_EQ(r.GetOperatorCount(), 2);
    EXPECT_NEAR(r.GetPoint(1).y, c.arcs[a2].y, 1e-12);
    GRPH_Path frame;
    const double m[6] = {10, 0, 0, 5, 1, 1};
    image_frame_path(c, 1, m, frame);
    EXPECT_EQ(frame.GetOperatorCount(), 0);  // not an object replaced by its rectangle
    // Bit 0x40 marks an object replaced by its rectangle. Without it the call adds nothing to the
    // path, as the count of 0 above shows.
    c.Obj(1).flags |= 0x40;
    image_frame_path(c, 1, m, frame);
    EXPECT_EQ(frame.GetOperatorCount(), 8);
}

namespace {
// The time in milliseconds that FakeClock hands to the engine. It moves only when the test sets
// it, which makes the deadlines below exact.
std::int64_t g_now = 0;
std::int64_t FakeClock() { return g_now; }

// Keeps the message codes in order, but joins the parameters of separate messages into one list,
// so params.back() belongs to the latest message that had any.
struct Collect : GLIB_UserMessageCallback {
    std::vector<int> codes;
    std::vector<std::wstring> params;
    void OnUserMessage(const char*, int, int, int code, const std::vector<std::wstring>& p) override {
        codes.push_back(code);
        params.insert(params.end(), p.begin(), p.end());
    }
};
}  // namespace

TEST(TENG_BmpBailOut, BudgetUnderAnInjectedClock) {
    TENG_Engine().Reset();
    TENG_Engine().clock = FakeClock;
    g_now = 1000;
    TENG_BmpBailOut r;
    init_bailout_params(r);
    EXPECT_FALSE(budget_start(r));
    EXPECT_EQ(r.abort_armed, 0);
    EXPECT_EQ(r.warning_time, 1000 + 60000);
    r.bitmap_mode = 1;
    r.pixel_a = r.pixel_b = 0.1;  // s = 0.01: the small-bitmap rules
    r.segments = 10000;
    r.spaths = 2000;
    r.width = r.height = 100;
    // With small pixels the budget can be refused at once: 2000 spaths on a 100 by 100 bitmap
    // return true. Fewer spaths or a larger bitmap return false, and in the larger case the 10000
    // segments are added to small_segment_total and a 45 second abort time is set.
    EXPECT_TRUE(budget_start(r));
    r.spaths = 500;
    EXPECT_FALSE(budget_start(r));
    EXPECT_EQ(r.small_segment_total, 0);
    r.spaths = 2000;
    r.width = r.height = 1000;
    EXPECT_FALSE(budget_start(r));
    EXPECT_EQ(r.small_segment_total, 10000);
    EXPECT_EQ(r.abort_time, 1000 + 45000);
    // After 96.1 seconds spent the budget halves.
    r.seconds_spent = 0;
    g_now = 5000;
    r.running = 1;
    // Places the start 96090 ms in the past, so do_clock books 96.09 seconds. The abort time then
    // falls from 45000 to about 22500 ms, with a margin of 10 because 96.09 is only close to the
    // point of halving. The warning follows time_limit instead: 10 seconds.
    r.start_time = 5000 - 96090;
    do_clock(r);
    EXPECT_NEAR(r.seconds_spent, 96.09, 1e-9);
    r.pixel_a = r.pixel_b = 1;  // large pixels: no complexity limit
    r.time_limit = 10.0;
    EXPECT_FALSE(budget_start(r));
    EXPECT_EQ(r.warning_time, 5000 + 10000);
    EXPECT_NEAR(static_cast<double>(r.abort_time - 5000), 22500, 10);
    // The warning goes out once; past the abort time the record expires.
    Collect col;
    // The engine of messages is handed a pointer to a local, so it is removed before the ASSERT
    // below, which could leave the test early.
    GLIB_AddUserMessageCallback(&col);
    g_now = r.warning_time + 1;
    EXPECT_FALSE(bailout_check_clock(r, "test"));
    // A second check after the warning time sends nothing more. With the report for 3 fallbacks
    // sent and the one for 0 left out, two messages arrive in total.
    EXPECT_FALSE(bailout_check_clock(r, "test"));
    g_now = r.abort_time + 1;
    EXPECT_TRUE(bailout_check_clock(r, "test"));
    EXPECT_EQ(r.expired, 1);
    r.fallback_count = 3;
    bailout_report(r);
    r.fallback_count = 0;
    bailout_report(r);
    GLIB_RemoveUserMessageCallback(&col);
    ASSERT_EQ(col.codes.size(), 2u);
    EXPECT_EQ(col.codes[0], 1227003);
    EXPECT_EQ(col.codes[1], 1227004);
    EXPECT_EQ(col.params.back(), L"3");
    TENG_Engine().Reset();
}

TEST(TENG_TrapIds, OrientationAndIncrements) {
    TENG_TrapIds t;
    t.Reserve(500, 20000);
    TPDF_BoundaryID a, b;
    const std::int32_t x[1] = {5}, y[2] = {3, 7};
    a.Set(x, 1, y, 2);
    b.Set(y, 2, x, 1);
    EXPECT_TRUE(a == b);
    t.start_incr();
    // The same border is added twice, but the first value stays and end_incr counts one new entry.
    // Looking it up through b, whose sides are swapped, gives -1.0.
    t.add1(a, 1.0);
    t.add1(a, -1.0);
    EXPECT_EQ(t.end_incr(), 1);
    EXPECT_TRUE(t.Contains(b));
    double v = 0;
    EXPECT_TRUE(t.Lookup(a, v));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(t.Lookup(b, v));
    EXPECT_EQ(v, -1.0);
    EXPECT_TRUE(t.IsNewBorder(a));
    t.Clear(0);
    EXPECT_FALSE(t.IsNewBorder(a));
    // The two misuses below throw a fatal exception, and the silent handler keeps their traces out
    // of the test output. An increment must be started before it is ended, and cannot be started
    // twice.
    GLIB_TraceHandler old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    EXPECT_THROW(t.end_incr(), GLIB_FatalException);
    t.start_incr();
    EXPECT_THROW(t.start_incr(), GLIB_FatalException);
    GLIB_SetTraceHandler(old);
}

TEST_F(ContextTest, ObjectCellsHoldTheOutlineAndTheInsideOnly) {
    // A frame: the square 10..40 with the hole 20..30 (two spaths of one object).
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    TENG_AddPolygon(set, TENG_Rect(10, 10, 40, 40));
    TENG_AddPolygon(set, TENG_Rect(20, 20, 30, 30, false));
    insert_object(set, c, {1, 1, 1, 1}, {1, TENG_Descriptor{}, 1, nullptr, nullptr});
    ASSERT_EQ(c.objects.count, 2);
    TENG_CellList cells;
    object_cells(c, 1, cells);
    ASSERT_EQ(cells.sorted, 1);
    // The order is what allows the binary search in has, and adjacent_find shows that no cell is
    // listed twice.
    EXPECT_TRUE(std::is_sorted(cells.cells.begin(), cells.cells.end()));
    EXPECT_EQ(std::adjacent_find(cells.cells.begin(), cells.cells.end()), cells.cells.end());
    auto has = [&](double x, double y) {
        return std::binary_search(cells.cells.begin(), cells.cells.end(), c.net.grid_cell_of(x, y));
    };
    EXPECT_TRUE(has(10, 25));    // on the outline
    EXPECT_TRUE(has(15.5, 25));  // inside the frame, away from every outline
    EXPECT_TRUE(has(35.5, 12.5));
    EXPECT_FALSE(has(25.5, 25.5));  // in the hole
    EXPECT_FALSE(has(5.5, 25.5));   // outside
    EXPECT_FALSE(has(45.5, 45.5));
    // The same cells from the spath set itself.
    TENG_CellList fromSet;
    spathset_cells(c, set, 0, -1, fromSet);
    EXPECT_EQ(fromSet.cells, cells.cells);
    // Walking only the listed cells gives the answers of the whole net.
    for (double y = 5.25; y < 45; y += 1.5)
        for (double x = 5.25; x < 45; x += 1.5) {
            // The sample points end in .25 or .75, so none falls on an outline, whose coordinates
            // are whole. A null cell list searches the whole net; the values are compared only
            // where a background was found.
            int a = -1, b = -1;
            const int ra = find_background_at(x, y, c, 0, 1, nullptr, 0, a);
            const int rb = find_background_at(x, y, c, 0, 1, &cells, 0, b);
            ASSERT_EQ(ra, rb) << x << " " << y;
            if (ra) {
                EXPECT_EQ(a, b) << x << " " << y;
            }
            int in = -1;
            if (ra && point_in_object(x, y, c, 1, in)) {
                EXPECT_EQ(in, a) << x << " " << y;
            }
        }
}

TEST(TENG_SeenSet, InsertsEachValueOnceAndEmptiesByItsStamp) {
    TENG_SeenSet s;
    s.seen_reset();
    for (int v = 0; v < 1000; v += 3) EXPECT_EQ(s.seen_insert(v), 1);
    for (int v = 0; v < 1000; ++v) EXPECT_EQ(s.seen_insert(v), v % 3 == 0 ? 0 : 1) << v;
    // Both 0 and 128 are in the set by now, so getting 1 for each again shows that the reset
    // emptied it. The last insert must find 128 although 0 joined the same bucket after it.
    s.seen_reset();
    EXPECT_EQ(s.seen_insert(128), 1);  // same bucket as 0: the old chain is gone
    EXPECT_EQ(s.seen_insert(0), 1);
    EXPECT_EQ(s.seen_insert(128), 0);
}

TEST_F(ContextTest, ProbeMarksWhereItLiesOverAListedObject) {
    const int o1 = Insert(TENG_Rect(10, 10, 30, 30), 1);
    const int o2 = Insert(TENG_Rect(50, 10, 70, 30), 2);
    const int listed[1] = {o1};
    const int first = c.nspaths;
    probe_begin(c, listed, 1);
    const int P = c.probe_outside, Q = c.probe_inside;
    EXPECT_EQ(Q, P + 1);
    // The probe spans x from 20 to 60: it lies over the listed object up to 30, over nothing from
    // 30 to 50, and over the other object from there on. Each stretch gives its arcs a different
    // pair of sides.
    Insert(TENG_Rect(20, 15, 60, 25), Q);
    int overListed = 0, overOther = 0, alone = 0;
    // Starts at the spath count from before the probe, so it sees the probe's own outlines. The
    // next links end at a negative index, unlike next_arc, which goes round the ring.
    for (int s = first; s < c.nspaths; ++s)
        for (int a = c.CSpath(s).first_arc; a >= 0; a = c.arcs[a].next) {
            const TENG_Arc& arc = c.arcs[a];
            if (arc.spec < 0) continue;
            if (arc.rr == P) {
                ++overListed;
                EXPECT_EQ(arc.ll, o1);
            } else if (arc.rr == Q && arc.ll == o2) {
                ++overOther;
            } else if (arc.rr == Q && arc.ll == 0) {
                ++alone;
            } else {
                ADD_FAILURE() << "probe arc " << arc.rr << " " << arc.ll;
            }
        }
    EXPECT_GT(overListed, 0);
    EXPECT_GT(overOther, 0);
    EXPECT_GT(alone, 0);
    // The listed object's arcs under the probe take P on its inside; the other object's stay.
    int marked = 0;
    for (int a = c.CSpath(c.Obj(o1).first_spath).first_arc; a >= 0; a = c.arcs[a].next)
        if (c.arcs[a].rr == P) ++marked;
    EXPECT_GT(marked, 0);
    for (int a = c.CSpath(c.Obj(o2).first_spath).first_arc; a >= 0; a = c.arcs[a].next) EXPECT_EQ(c.arcs[a].rr, o2);
    // Comes last, because ending the probe takes away the arcs and marks examined above.
    probe_end(c);
}
