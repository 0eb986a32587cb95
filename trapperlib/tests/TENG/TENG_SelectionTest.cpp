// Object selection and hit testing over a real page (made by Ghostscript):
// clicks answer with the objects the rendered page shows there, rectangles
// with the objects wholly inside them, outlines of objects, and the selection
// stamps keep answering the same after the stamp counter wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "../TPDF/TPDF_TestUtil.h"
#include "TENG_TestPages.h"
#include "TENG_TestRaster.h"
#include "TENG_TestShapes.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Trap.h"
#include "TENG/TENG_Selection.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace {

using SelPage = TENG_TestPage;

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        dl = TENG_DisplayList();
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
    // Builds the display list of teng_page.pdf: 1 cyan square (20..140),
    // 2 magenta disc (centre 120,120, radius 50) over it, 3 a clipped yellow
    // triangle, 4 a grey even-odd ring, 5 and 6 text, and an existing trap.
    void Build() {
        page = std::make_unique<SelPage>("teng_page.pdf");
        dl = TENG_DisplayList(page->box, page->details, 1, 30.0);
        CPDE_ElementParser parser(page->page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
        ASSERT_TRUE(dl.IsBuilt());
    }
    TENG_Context& Ctx() { return *dl.GetCore()->Context(); }
    std::unique_ptr<SelPage> page;
    TENG_DisplayList dl;
};

std::vector<int> SelHits(const TENG_DisplayList& dl, double x, double y) {
    std::vector<int> ids{99};
    dl.HitTestObjects(GRPH_Point(x, y), ids);
    return ids;
}

TPDF_BoundaryID SelBorder(std::vector<std::int32_t> a, std::vector<std::int32_t> b) { return TPDF_BoundaryID(a, b); }

// Every point the path passes (segment ends and control points).
std::vector<GRPH_Point> SelPathPoints(const GRPH_Path& path) {
    std::vector<GRPH_Point> out;
    GRPH_PathEnumerator e(path, false);
    for (int k = e.Next(); k != GRPH_PathEnumerator::End; k = e.Next())
        for (int i = 0; i <= (k == GRPH_PathEnumerator::Line ? 1 : 3); i += (k == GRPH_PathEnumerator::Line ? 1 : 3))
            out.push_back(e.GetPoint(i));
    return out;
}

// The number of subpaths of a path and whether each ends where it starts.
int ClosedSubpaths(const GRPH_Path& path, bool& allClosed) {
    int n = 0;
    allClosed = true;
    GRPH_Point first, last;
    GRPH_PathEnumerator e(path, false);
    for (int k = e.Next(); k != GRPH_PathEnumerator::End; k = e.Next()) {
        if (e.IsNewSubpath()) {
            if (n > 0 && std::hypot(first.x - last.x, first.y - last.y) > 1e-6) allClosed = false;
            first = e.GetPoint(0);
            ++n;
        }
        last = e.GetPoint(k == GRPH_PathEnumerator::Line ? 1 : 3);
    }
    if (n > 0 && std::hypot(first.x - last.x, first.y - last.y) > 1e-6) allClosed = false;
    return n;
}

}  // namespace

TEST_F(SelectionTest, ClicksAnswerWithTheObjectsTheRenderingShows) {
    Build();
    const TENG_TestRaster r = TENG_RenderFirstPage(TPDF_TestData("teng_page.pdf"), 144);
    ASSERT_GT(r.width, 0);
    std::map<int, std::set<int>> colours;
    int checked = 0;
    for (double y = 2; y < 298; y += 3.0)
        for (double x = 2; x < 298; x += 3.0) {
            const int px = static_cast<int>(x * r.scale), py = static_cast<int>((300 - y) * r.scale);
            if (!r.UniformAround(px, py)) continue;
            const unsigned char* c0 = r.At(px, py);
            if (x > 136 && x < 144 && y > 18 && y < 72) continue;  // the existing trap is no object
            const bool white = c0[0] > 250 && c0[1] > 250 && c0[2] > 250;
            std::vector<int> visible, hits;
            const bool any = dl.SelectObject(GRPH_Point(x, y), 1, visible);
            dl.HitTestObjects(GRPH_Point(x, y), hits);
            EXPECT_EQ(any, !white) << x << "," << y;
            EXPECT_EQ(hits.empty(), white) << x << "," << y;
            EXPECT_TRUE(std::is_sorted(hits.rbegin(), hits.rend()));
            if (white || visible.empty()) continue;
            // The topmost visible object is one colour of the rendering and is hit.
            colours[visible[0]].insert((c0[0] / 16) * 256 + (c0[1] / 16) * 16 + c0[2] / 16);
            EXPECT_NE(std::find(hits.begin(), hits.end(), visible[0]), hits.end()) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 1000);
    EXPECT_GE(colours.size(), 6u);
    for (const auto& [id, set] : colours) EXPECT_EQ(set.size(), 1u) << "object " << id << " shows several colours";
}

TEST_F(SelectionTest, HitsIncludeCoveredObjectsLargestIdFirst) {
    Build();
    EXPECT_EQ(SelHits(dl, 100, 100), (std::vector<int>{2, 1}));  // the disc over the square
    EXPECT_EQ(SelHits(dl, 30, 30), (std::vector<int>{1}));
    EXPECT_EQ(SelHits(dl, 230, 220), (std::vector<int>{}));  // the hole of the ring
    EXPECT_EQ(SelHits(dl, 230, 250), (std::vector<int>{4}));
    EXPECT_EQ(SelHits(dl, 5, 5), (std::vector<int>{}));
    std::vector<int> ids;
    EXPECT_TRUE(dl.SelectObject(GRPH_Point(100, 100), 0, ids));
    EXPECT_EQ(ids, std::vector<int>{2});
}

TEST_F(SelectionTest, RectanglesTakeObjectsWhollyInside) {
    Build();
    std::vector<int> ids;
    // The square's box is 20..140 exactly: touching edges from inside count.
    EXPECT_TRUE(dl.ObjectsInBox(GRPH_Rect(20, 20, 140, 140), ids));
    EXPECT_EQ(ids, std::vector<int>{1});
    EXPECT_TRUE(dl.SelectObjects(GRPH_Rect(20, 20, 140, 140), 0, ids));
    EXPECT_EQ(ids, std::vector<int>{1});
    // Sticking out by a little: not taken.
    EXPECT_FALSE(dl.ObjectsInBox(GRPH_Rect(20.5, 20, 140, 140), ids));
    EXPECT_FALSE(dl.SelectObjects(GRPH_Rect(20.5, 20, 140, 140), 0, ids));
    // The whole page: every object, by box in index order; through the grid
    // in the order met, the same set.
    EXPECT_TRUE(dl.ObjectsInBox(GRPH_Rect(0, 0, 300, 300), ids));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    std::vector<int> grid;
    EXPECT_TRUE(dl.SelectObjects(GRPH_Rect(0, 0, 300, 300), 0, grid));
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(grid, ids);
    // Wholly left of and below the page's grid: nothing.
    EXPECT_FALSE(dl.SelectObjects(GRPH_Rect(-3e6, -3e6, -2e6, -2e6), 0, grid));
    EXPECT_TRUE(grid.empty());
}

TEST_F(SelectionTest, FlaggedObjectsLeaveSelectionsButNotHitTests) {
    Build();
    Ctx().Obj(object_index_of(Ctx(), 2)).flags |= 0x20;
    std::vector<int> ids;
    EXPECT_FALSE(dl.SelectObject(GRPH_Point(100, 100), 0, ids));
    EXPECT_TRUE(dl.SelectObject(GRPH_Point(100, 100), 1, ids));
    EXPECT_EQ(ids, std::vector<int>{2});
    EXPECT_EQ(SelHits(dl, 100, 100), (std::vector<int>{2, 1}));
    EXPECT_TRUE(dl.ObjectsInBox(GRPH_Rect(0, 0, 300, 300), ids));
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_TRUE(dl.SelectObjects(GRPH_Rect(0, 0, 300, 300), 0, ids));
    EXPECT_EQ(ids.size(), 5u);
}

TEST_F(SelectionTest, OutlinesOfObjects) {
    Build();
    CPDF_Path path;
    EXPECT_TRUE(dl.AppendObjectOutline(1, path));
    EXPECT_FALSE(path.IsEmpty());
    EXPECT_FALSE(dl.AppendObjectOutline(77, path));
    EXPECT_TRUE(path.IsEmpty());  // the display list clears the path first
    EXPECT_TRUE(dl.AppendObjectsOutline({77, 2, 4}, path));
    EXPECT_FALSE(dl.AppendObjectsOutline({77, 0, -3}, path));
    std::vector<int> expanded;
    expand_object_groups(Ctx(), {3, 77, 3, 1}, expanded);
    EXPECT_EQ(expanded, (std::vector<int>{3, 1}));
}

// The stamp counter wraps after 65 535 queries. Objects stamped long ago
// must not be taken as met in the pass that gets their old stamp again.
TEST_F(SelectionTest, AnswersStayTheSameWhenTheStampCounterWraps) {
    Build();
    TPDF_TraceCapture traces;
    Ctx().mark_counter = 0;
    const std::vector<int> square = SelHits(dl, 100, 100), ring = SelHits(dl, 230, 250);
    ASSERT_EQ(square, (std::vector<int>{2, 1}));
    ASSERT_EQ(ring, (std::vector<int>{4}));
    // The first hit test stamped objects 1 and 2 with 1; the ring's hit tests
    // leave them so until the counter restarts at 1, when the square is asked
    // again.
    for (int i = 0; i < 70000; ++i) {
        const bool first = Ctx().mark_counter > 65534;
        const std::vector<int> got = first ? SelHits(dl, 100, 100) : SelHits(dl, 230, 250);
        ASSERT_EQ(got, first ? square : ring) << "query " << i;
    }
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "TOO MANY SELECTIONS"));

    // The arrangement's own passes share the counter: when they make it
    // restart, the objects' stamps go too.
    Ctx().mark_counter = 1;
    ASSERT_EQ(SelHits(dl, 100, 100), square);  // stamp 2
    Ctx().mark_counter = 65530;
    EXPECT_EQ(next_mark(Ctx()), 1);
    EXPECT_EQ(SelHits(dl, 100, 100), square);  // stamp 2 again

    // The same for rectangle selections (the counter restarts past 65530).
    std::vector<int> ids;
    ASSERT_TRUE(dl.SelectObjects(GRPH_Rect(20, 20, 140, 140), 0, ids));
    for (int i = 0; i < 65540; ++i) {
        const bool first = Ctx().mark_counter >= 65531;
        dl.SelectObjects(first ? GRPH_Rect(20, 20, 140, 140) : GRPH_Rect(182, 172, 280, 270), 0, ids);
        ASSERT_EQ(ids, first ? std::vector<int>{1} : std::vector<int>{4}) << "selection " << i;
    }
}

TEST_F(SelectionTest, BordersOfASelectionAndItsOutline) {
    Build();
    // The disc (2) borders the square (1), whose trap the page carries, and the paper.
    std::vector<TPDF_BoundaryID> registered, unregistered;
    dl.VisibleBounds({2}, registered, &unregistered);
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
    EXPECT_EQ(unregistered, std::vector<TPDF_BoundaryID>{SelBorder({2}, {})});
    // Only registered borders wanted.
    dl.VisibleBounds({2, 77}, registered, nullptr);
    EXPECT_EQ(registered.size(), 1u);
    // Square and disc together: their common border is inside the selection.
    dl.VisibleBounds({1, 2}, registered, &unregistered);
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});  // objects of different groups
    EXPECT_EQ(unregistered, (std::vector<TPDF_BoundaryID>{SelBorder({1}, {}), SelBorder({2}, {})}));
    dl.ClearTrapIds();
    dl.VisibleBounds({2}, registered, &unregistered);
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(unregistered.size(), 2u);
    {
        TPDF_TraceCapture traces;
        dl.VisibleBounds({77}, registered, &unregistered);
        EXPECT_TRUE(unregistered.empty());
        EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_WARNING, " TENG_VisObjsBounds: none of the requested objects exist "));
    }

    // The outline of what the disc shows: the whole circle.
    CPDF_Path path;
    EXPECT_TRUE(dl.VisibleBoundsPath({2}, path));
    const std::vector<GRPH_Point> pts = SelPathPoints(path);
    ASSERT_FALSE(pts.empty());
    double xmin = 1e9, xmax = -1e9;
    for (const GRPH_Point& p : pts) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    EXPECT_NEAR(xmin, 70, 0.5);
    EXPECT_NEAR(xmax, 170, 0.5);
    bool closed = false;
    EXPECT_EQ(ClosedSubpaths(path, closed), 1);
    EXPECT_TRUE(closed);
    // Square and disc together: one contour around both.
    EXPECT_TRUE(dl.VisibleBoundsPath({1, 2}, path));
    EXPECT_EQ(ClosedSubpaths(path, closed), 1);
    EXPECT_TRUE(closed);
    // The ring: its outer and inner circle, each drawn with the ring on its
    // right (the outer one clockwise, the inner one counter-clockwise).
    EXPECT_TRUE(dl.VisibleBoundsPath({4}, path));
    EXPECT_EQ(ClosedSubpaths(path, closed), 2);
    EXPECT_TRUE(closed);
    {
        std::vector<double> areas = TENG_SubpathAreas(path);
        ASSERT_EQ(areas.size(), 2u);
        std::sort(areas.begin(), areas.end(), [](double a, double b) { return std::fabs(a) > std::fabs(b); });
        const double pi = std::acos(-1.0);
        EXPECT_NEAR(areas[0], -pi * 45 * 45, 0.002 * pi * 45 * 45);
        EXPECT_NEAR(areas[1], pi * 20 * 20, 0.002 * pi * 20 * 20);
    }
    // What the square shows: its outline minus the part the disc covers.
    EXPECT_TRUE(dl.VisibleBoundsPath({1}, path));
    EXPECT_EQ(ClosedSubpaths(path, closed), 1);
    EXPECT_TRUE(closed);
    for (const GRPH_Point& p : SelPathPoints(path)) {
        EXPECT_TRUE(p.x >= 19.9 && p.x <= 140.1 && p.y >= 19.9 && p.y <= 140.1) << p.x << "," << p.y;
    }
    EXPECT_TRUE(dl.VisibleBoundsPath({}, path));

    // The border between square and disc: the arc of the circle inside the square.
    EXPECT_TRUE(dl.AppendBordersOutline({SelBorder({2}, {1})}, path));
    for (const GRPH_Point& p : SelPathPoints(path)) {
        EXPECT_LE(p.x, 140.5);
        EXPECT_LE(p.y, 140.5);
    }
    EXPECT_FALSE(dl.AppendBordersOutline({SelBorder({3}, {6})}, path));
    CPDF_Path along;
    EXPECT_TRUE(dl.ObjectsAlongBorders({SelBorder({2}, {1})}, along));
    EXPECT_FALSE(along.IsEmpty());

    // Trap objects by themselves.
    std::vector<TPDF_BoundaryID> traps;
    dl.SplitTrapObjects({1, 2, 77}, &traps, &unregistered);
    EXPECT_TRUE(traps.empty());
    EXPECT_TRUE(unregistered.empty());
}

TEST_F(SelectionTest, NearestBorderAndBordersInABox) {
    Build();
    std::vector<TPDF_BoundaryID> registered, unregistered;
    const GRPH_Rect page(0, 0, 300, 300);
    // Just above the disc's lower edge, inside the square: the trapped border.
    EXPECT_TRUE(dl.BoundaryNearestTo(GRPH_Point(125, 72), page, 5, registered, &unregistered));
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
    EXPECT_TRUE(unregistered.empty());
    // Deep inside the square: no border within the distance.
    EXPECT_FALSE(dl.BoundaryNearestTo(GRPH_Point(40, 40), page, 5, registered, &unregistered));
    // On the paper: the square's edge is 21.2 away.
    EXPECT_FALSE(dl.BoundaryNearestTo(GRPH_Point(5, 5), page, 20, registered, &unregistered));
    EXPECT_TRUE(dl.BoundaryNearestTo(GRPH_Point(5, 5), page, 30, registered, &unregistered));
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(unregistered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {})});
    // Registered borders only: the untrapped edge close by is passed over.
    EXPECT_TRUE(dl.BoundaryNearestTo(GRPH_Point(30, 21), page, 100, registered, nullptr));
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
    {
        TPDF_TraceCapture traces;
        EXPECT_FALSE(dl.BoundaryNearestTo(GRPH_Point(5, 5), GRPH_Rect(200, 200, 300, 300), 10, registered,
                                          &unregistered));
        EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, " TENG_BoundaryNearestTo: BAD BOX"));
    }

    const double nearDisc[4] = {120, 130, 65, 75}, corner[4] = {10, 30, 10, 30}, empty[4] = {280, 290, 280, 290};
    EXPECT_TRUE(dl.BordersInBox(nearDisc, registered, &unregistered));
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
    EXPECT_TRUE(dl.BordersInBox(corner, registered, &unregistered));
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(unregistered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {})});
    EXPECT_FALSE(dl.BordersInBox(corner, registered, nullptr));
    EXPECT_FALSE(dl.BordersInBox(empty, registered, &unregistered));
    // A box over the middle of a border run without its end points.
    const double edge[4] = {60, 70, 15, 25};
    EXPECT_TRUE(dl.BordersInBox(edge, registered, &unregistered));
    EXPECT_EQ(unregistered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {})});
}

// The display list's slots, called through the base class, answer as the
// queries they forward to: clicks and nearest borders at the options'
// position, rectangles given corner to corner in either order.
TEST_F(SelectionTest, SlotsAnswerAsTheQueriesTheyForwardTo) {
    Build();
    const TENG_DisplayList& slots = dl;
    const GRPH_Point clicks[] = {{125, 72}, {40, 40}, {5, 5}, {120, 120}, {100, 60}, {290, 290}};
    for (const GRPH_Point& at : clicks) {
        std::vector<int> viaOptions{99}, viaPoint;
        slots.HitTestObjects(TENG_HitTestOptions(at.x, at.y, 0, false, true, 1.0, false), viaOptions);
        EXPECT_EQ(viaOptions, SelHits(dl, at.x, at.y)) << at.x << "," << at.y;
        std::vector<int> selected{99}, direct;
        EXPECT_EQ(slots.SelectObject(at, 0, selected), select_object(Ctx(), at.x, at.y, 0, direct));
        EXPECT_EQ(selected, direct) << at.x << "," << at.y;
    }
    // A hit test without a position asks about the origin, which is paper.
    std::vector<int> ids{99};
    EXPECT_FALSE(slots.HitTestObjects(TENG_HitTestOptions(0, false, false, -1, false), ids));
    EXPECT_TRUE(ids.empty());

    std::vector<TPDF_BoundaryID> registered, unregistered;
    const GRPH_Rect page(0, 0, 300, 300);
    struct NearCase {
        const char* name;
        double x, y, tolerance, maxDistance;
        bool found;
        std::vector<TPDF_BoundaryID> registered, unregistered;
    };
    const NearCase near[] = {
        {"the options' tolerance as the distance", 125, 72, 5, -1, true, {SelBorder({1}, {2})}, {}},
        {"an explicit distance wins over the tolerance", 5, 5, 30, 20, false, {}, {}},
        {"the tolerance too short", 5, 5, 20, -1, false, {}, {}},
        {"no tolerance: anywhere in the rectangle", 5, 5, -1, -1, true, {}, {SelBorder({1}, {})}},
    };
    for (const NearCase& k : near) {
        const TENG_HitTestOptions options(k.x, k.y, 0, false, k.tolerance >= 0, k.tolerance, false);
        EXPECT_EQ(slots.BoundaryNearestTo(options, page, k.maxDistance, registered, &unregistered), k.found) << k.name;
        if (!k.found) continue;
        EXPECT_EQ(registered, k.registered) << k.name;
        EXPECT_EQ(unregistered, k.unregistered) << k.name;
    }

    // Rectangles (x0, y0, x1, y1), either corner first, against the engine-order form.
    const double nearDisc[4] = {120, 130, 65, 75};
    std::vector<TPDF_BoundaryID> engineRegistered, engineUnregistered;
    EXPECT_TRUE(dl.BordersInBox(nearDisc, engineRegistered, &engineUnregistered));
    for (const GRPH_Rect& r : {GRPH_Rect(120, 65, 130, 75), GRPH_Rect(130, 75, 120, 65)}) {
        EXPECT_TRUE(slots.BordersInBox(r, registered, &unregistered));
        EXPECT_EQ(registered, engineRegistered);
        EXPECT_EQ(unregistered, engineUnregistered);
    }
    EXPECT_FALSE(slots.BordersInBox(GRPH_Rect(280, 280, 290, 290), registered, &unregistered));

    // Objects that are no traps give no one-sided borders.
    std::vector<TPDF_BoundaryID> traps{SelBorder({1}, {})};
    slots.SplitTrapObjects({1, 2, 77}, &traps, &unregistered);
    EXPECT_TRUE(traps.empty());
    EXPECT_TRUE(unregistered.empty());
    slots.VisibleBounds({2}, registered, &unregistered);
    EXPECT_EQ(registered, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
}

TEST_F(SelectionTest, VisibleOutlineAtAPointAndRegionOutlineArcs) {
    Build();
    GRPH_Path path;
    int id = -1;
    ASSERT_TRUE(visible_outline_at_point(Ctx(), 100, 100, path, id));
    EXPECT_EQ(id, 2);
    std::vector<GRPH_Point> pts = SelPathPoints(path);
    ASSERT_FALSE(pts.empty());
    for (const GRPH_Point& p : pts) EXPECT_NEAR(std::hypot(p.x - 120, p.y - 120), 50, 3) << p.x << "," << p.y;
    ASSERT_TRUE(visible_outline_at_point(Ctx(), 30, 30, path, id));
    EXPECT_EQ(id, 1);
    for (const GRPH_Point& p : SelPathPoints(path)) {
        // The square's edges, or the part of the circle over it.
        const bool edge = std::fabs(p.x - 20) < 0.1 || std::fabs(p.y - 20) < 0.1 || std::fabs(p.x - 140) < 0.1 ||
                          std::fabs(p.y - 140) < 0.1;
        EXPECT_TRUE(edge || std::fabs(std::hypot(p.x - 120, p.y - 120) - 50) < 3) << p.x << "," << p.y;
    }
    ASSERT_TRUE(visible_outline_at_point(Ctx(), 5, 5, path, id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(path.IsEmpty());

    // The square fully visible on one side only (mode 1) against on at least one side (mode 0).
    const int square = object_index_of(Ctx(), 1);
    std::vector<TENG_OutlineArc> one, any;
    region_outline_arcs(Ctx(), 1, square, nullptr, one);
    region_outline_arcs(Ctx(), 0, square, nullptr, any);
    EXPECT_FALSE(one.empty());
    EXPECT_GE(any.size(), one.size());
    for (const TENG_OutlineArc& e : one) EXPECT_TRUE(e.side == 1 || e.side == 2);
    TPDF_TraceCapture traces;
    std::vector<std::int32_t> zeros(static_cast<std::size_t>(Ctx().ink_count), 0);
    region_outline_arcs(Ctx(), 3, 0, zeros.data(), one);
    EXPECT_TRUE(one.empty());
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "OVERPRINT COLOUR VECTOR CONTAINS ONLY ZEROS"));
}

TEST_F(SelectionTest, BordersThatLookLikeAGivenOneAndTheirColours) {
    Build();
    std::vector<TPDF_BoundaryID> trapped, untrapped;
    // Cyan against magenta: the one border, which carries a trap.
    EXPECT_TRUE(dl.GetTrapRecords(SelBorder({1}, {2}), true, &trapped, &untrapped));
    EXPECT_EQ(trapped, std::vector<TPDF_BoundaryID>{SelBorder({1}, {2})});
    EXPECT_TRUE(untrapped.empty());
    // Cyan against the paper.
    EXPECT_TRUE(dl.GetTrapRecords(SelBorder({1}, {}), true, &trapped, &untrapped));
    EXPECT_TRUE(trapped.empty());
    EXPECT_EQ(untrapped, std::vector<TPDF_BoundaryID>{SelBorder({1}, {})});
    // A border that does not exist on the page.
    EXPECT_FALSE(dl.GetTrapRecords(SelBorder({1}, {4}), true, &trapped, &untrapped));

    // The colours on both sides, stacked and as the trap decision sees them.
    TENG_ColourEntries a, b, da, db;
    dl.BorderColours(SelBorder({1}, {2}), a, b, false);
    dl.BorderColours(SelBorder({1}, {2}), da, db, true);
    ASSERT_EQ(a.size(), da.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].tint, da[i].tint, 1e-6);
        EXPECT_NEAR(b[i].tint, db[i].tint, 1e-6);
    }
}
