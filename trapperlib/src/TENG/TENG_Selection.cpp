/*
 * Finds the objects at a point or in a rectangle, and turns object ids into group members or
 * outlines. Point queries use either the side value found at the point or a test of the point
 * against one object after another; rectangle queries compare float boxes, by a scan or through
 * the grid's cells. The loops work on object indices, which start at 1, while callers pass and
 * receive ids. Queries that may meet an object twice write a stamp from the context's shared
 * counter into its mark.
 */
#include "TENG/TENG_Selection.h"

#include <algorithm>
#include <utility>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_Trap.h"

namespace {
constexpr char kSelectionSource[] = "TENG_Selection";

// The box that stands for an object in box tests: its group's box when it is
// grouped; every object is a group of its own here, so its own box.
const TENG_FBox& SelectionBoxOf(const TENG_Context& c, int k) { return c.Obj(k).bounds; }

bool FBoxInsideRect(const TENG_FBox& b, const TENG_FBox& r) {
    return b.xmin >= r.xmin && b.xmax <= r.xmax && b.ymin >= r.ymin && b.ymax <= r.ymax;
}

// The corners x0, y0, x1, y1 are reordered to xmin, xmax, ymin, ymax: {10, 20, 30, 40} becomes x
// 10 to 30 and y 20 to 40. Rounding to float gives them the precision of the objects' boxes.
TENG_FBox RectToFBox(const double rect[4]) {
    return TENG_FBox{static_cast<float>(rect[0]), static_cast<float>(rect[2]), static_cast<float>(rect[1]),
                     static_cast<float>(rect[3])};
}
}  // namespace

int take_selection_stamp(TENG_Context& c, TENG_StampRule rule) {
    bool wrap = false;
    switch (rule) {
        case TENG_StampRule::HitTest:
            wrap = c.mark_counter > 65534;
            break;
        case TENG_StampRule::Select:
            // For whole counts this is the same limit as Bounds: 65530 still yields 65531, and the
            // next call restarts. The two rules differ only in the trace.
            wrap = c.mark_counter >= 65531;
            break;
        case TENG_StampRule::Bounds:
            wrap = c.mark_counter > 65530;
            break;
    }
    if (wrap) {
        if (rule != TENG_StampRule::Bounds)
            GLIB_Trace(GLIB_TRACE_ERROR, "TOO MANY SELECTIONS", kSelectionSource, __LINE__);
        // Object stamps are cleared with the others: an object stamped with a
        // value the restarted counter hands out again would otherwise be taken
        // as already met (skipped by hit tests, taken as selected by bounds).
        clear_marks(c);
        c.mark_counter = 1;
    } else {
        ++c.mark_counter;
    }
    return c.mark_counter & 0xFFFF;
}

bool select_object(TENG_Context& c, double x, double y, int keepFlagged, std::vector<int>& ids) {
    // Pairs (minus paint order, main object id).
    std::vector<std::pair<int, int>> scratch;
    ids.clear();
    const double t = c.CoordTol();
    int v = 0;
    // When the point itself yields nothing, a spot 10 tolerances above is tried, then one 10
    // tolerances to the right and below. The first success ends the search and leaves its side
    // value in v.
    if (!find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v) &&
        !find_background_at(x, y + 10 * t, c, -c.nspaths - 1, 0, nullptr, 2, v) &&
        !find_background_at(x + 10 * t, y - 10 * t, c, -c.nspaths - 1, 0, nullptr, 2, v))
        return false;
    if (v == 0) return false;
    std::vector<int> objs;
    side_objects(c, v, objs, nullptr, 1);
    // The cut comes before the sort, so it keeps the first objects in side_objects' order; with 4
    // inks at most 14 stay.
    if (objs.size() > static_cast<std::size_t>(c.ink_count + 10)) objs.resize(static_cast<std::size_t>(c.ink_count + 10));
    if (objs.size() == 1) {
        if (is_object_index(c, objs[0])) ids.push_back(c.Obj(objs[0]).id);
    } else {
        scratch.clear();
        // The paint order is negated so that an ascending sort puts the topmost first: z 3 and 7
        // become -3 and -7, and 7 leads. Equal z keep their listed order, as the sort is stable.
        for (int k : objs)
            if (is_object_index(c, k))
                scratch.emplace_back(-c.Obj(k).z, c.Obj(main_object_of(c, k)).id);
        std::stable_sort(scratch.begin(), scratch.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& p : scratch) ids.push_back(p.second);
    }
    if (!keepFlagged) drop_unselectable_ids(c, ids);
    return !ids.empty();
}

// A cheap box test sifts the objects before the exact point test. Results are appended to ids
// without clearing it, and both the sort and the return value take in what the caller left there.
bool hit_test_objects(TENG_Context& c, double x, double y, std::vector<int>& ids) {
    const int stamp = take_selection_stamp(c, TENG_StampRule::HitTest);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (int i = 1; i < c.objects.count; ++i) {
        const TENG_FBox& b = c.Obj(i).bounds;
        if (fx < b.xmin || fx > b.xmax || fy < b.ymin || fy > b.ymax) continue;
        if (c.Obj(i).spath_count <= 0) continue;
        int inside = 0;
        if (!point_in_object(x, y, c, i, inside) || !inside) continue;
        // The stamp goes on the main object, so a group hit through several members is reported
        // once.
        TENG_Object& m = c.Obj(main_object_of(c, i));
        if (has_stamp(m, stamp)) continue;
        set_stamp(m, stamp);
        ids.push_back(m.id);
    }
    std::sort(ids.begin(), ids.end(), [](int a, int b) { return a > b; });
    return !ids.empty();
}

bool objects_in_box(TENG_Context& c, const double rect[4], std::vector<int>& ids) {
    const TENG_FBox r = RectToFBox(rect);
    for (int i = 1; i < c.objects.count; ++i) {
        if (main_object_of(c, i) != i) continue;
        if (FBoxInsideRect(SelectionBoxOf(c, i), r)) ids.push_back(c.Obj(i).id);
    }
    return !ids.empty();
}

// Merges two ordered lists, the objects by index and the waiting strings by `before`. True means
// that the strings were decided, even when ids stays empty.
bool lazy_objects_in_box(const TENG_Context& c, const double rect[4], std::vector<int>& ids) {
    const TENG_FBox r = RectToFBox(rect);
    // A listed string's outline box is its exact listed box b, or lies
    // within b (and is not empty); rounded to floats, as the objects' boxes
    // are, it lies within b's rounding. So it lies in the rectangle when b's
    // rounding does, and outside when b is exact or b's rounding lies beyond
    // one of the rectangle's sides.
    const bool none = !(r.xmin <= r.xmax && r.ymin <= r.ymax);
    auto decided = [&](const TENG_Context::LazyObject& lazy, bool& inside) {
        const TENG_FBox b{static_cast<float>(lazy.box.xmin), static_cast<float>(lazy.box.xmax),
                          static_cast<float>(lazy.box.ymin), static_cast<float>(lazy.box.ymax)};
        inside = FBoxInsideRect(b, r);
        // In x, a box from 0 to 10 against a rectangle from 5 to 20 is neither inside nor beyond a
        // side, so only an exact box settles it as outside.
        return inside || lazy.exact || none || b.xmax < r.xmin || b.xmin > r.xmax || b.ymax < r.ymin || b.ymin > r.ymax;
    };
    const std::vector<TENG_Context::LazyObject>& lazies = c.lazy_objects;
    std::size_t k = 0;
    // k runs on from call to call, so the list must be in rising order of `before`; an entry with
    // before 3 lands after object 2 and ahead of object 3.
    auto takeLazy = [&](int upTo) {
        for (; k < lazies.size() && lazies[k].before <= upTo; ++k) {
            bool inside = false;
            if (!decided(lazies[k], inside)) return false;
            if (inside) ids.push_back(lazies[k].id);
        }
        return true;
    };
    for (int i = 1; i < c.objects.count; ++i) {
        if (!takeLazy(i)) return false;
        if (main_object_of(c, i) != i) continue;
        if (FBoxInsideRect(SelectionBoxOf(c, i), r)) ids.push_back(c.Obj(i).id);
    }
    // Strings listed behind the last object, whose index is count - 1, are taken here.
    return takeLazy(c.objects.count);
}

bool select_objects(TENG_Context& c, const double rect[4], int keepFlagged, std::vector<int>& ids) {
    const TENG_FBox r = RectToFBox(rect);
    const TENG_Net& net = c.net;
    if (!net.Ready()) return false;
    // With the grid starting at 0 and cells 50 wide, x from 120 to 260 covers columns 2 to 5.
    int col0 = static_cast<int>((r.xmin - net.X0()) / net.CellWidth());
    int col1 = static_cast<int>((r.xmax - net.X0()) / net.CellWidth());
    int row0 = static_cast<int>((r.ymin - net.Y0()) / net.CellHeight());
    int row1 = static_cast<int>((r.ymax - net.Y0()) / net.CellHeight());
    if (col0 >= net.Columns() || col1 < 0 || row0 >= net.Rows() || row1 < 0) return false;
    col0 = std::max(col0, 0);
    row0 = std::max(row0, 0);
    col1 = std::min(col1, net.Columns() - 1);
    row1 = std::min(row1, net.Rows() - 1);
    const int stamp = take_selection_stamp(c, TENG_StampRule::Select);
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) {
            const std::vector<std::int32_t>* segs = net.CellSegments(TENG_CellId(row, col));
            if (!segs) continue;
            for (std::int32_t seg : *segs) {
                if (seg < 0 || seg >= c.segs.count) continue;
                const int sp = c.Seg(seg).spath;
                if (sp < 0 || sp >= c.spaths.count) continue;
                const int o = c.CSpath(sp).owner;
                // Objects are stamped before their box is tested, so one with segments in many
                // cells is tested once, whether it passes or not.
                if (!is_object_index(c, o) || has_stamp(c.Obj(o), stamp)) continue;
                set_stamp(c.Obj(o), stamp);
                if (main_object_of(c, o) == o && FBoxInsideRect(SelectionBoxOf(c, o), r)) ids.push_back(c.Obj(o).id);
            }
        }
    if (!keepFlagged) drop_unselectable_ids(c, ids);
    return !ids.empty();
}

void expand_object_groups(TENG_Context& c, const std::vector<int>& ids, std::vector<int>& out) {
    if (ids.empty()) return;
    out.reserve(out.size() + ids.size());
    const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
    for (int id : ids) {
        const int k = object_index_of(c, id);
        // Unknown ids are passed over, and so are ids whose object was stamped by an earlier
        // repeat or by a group already written out.
        if (!is_object_index(c, k) || has_stamp(c.Obj(k), stamp)) continue;
        int size = 1;
        const int* list = nullptr;
        object_group_of(c, k, size, list);
        if (size <= 1 || !list) {
            set_stamp(c.Obj(k), stamp);
            out.push_back(id);
            continue;
        }
        for (int m = 0; m < size; ++m) {
            if (!is_object_index(c, list[m])) continue;
            set_stamp(c.Obj(list[m]), stamp);
            out.push_back(c.Obj(list[m]).id);
        }
    }
}

bool append_object_outline(TENG_Context& c, int id, GRPH_Path& path) {
    const int k = object_index_of(c, id);
    if (!is_object_index(c, k)) return false;
    const TENG_Object& o = c.Obj(k);
    if (o.spath_count <= 0) return false;
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) spath_to_path(c, s, path);
    return true;
}

bool append_objects_outline(TENG_Context& c, const std::vector<int>& ids, GRPH_Path& path) {
    bool any = false;
    for (int id : ids)
        if (append_object_outline(c, id, path)) any = true;
    return any;
}

bool visible_outline_at_point(TENG_Context& c, double x, double y, GRPH_Path& path, int& id) {
    path.Clear();
    if (!object_at_point(c, x, y, id)) return false;
    const int k = object_index_of(c, id);
    // The id is already set, so an id without a usable index still counts as a hit, with an empty
    // path.
    if (k <= 0 || k >= c.objects.count) return true;
    std::vector<TENG_OutlineArc> arcs;
    region_outline_arcs(c, 1, k, nullptr, arcs);
    for (const TENG_OutlineArc& e : arcs)
        append_arc_run(c, e.spath, e.arc, next_arc(c, e.spath, e.arc), e.side == 1 ? 1 : -1, path);
    return true;
}
