// The borders of what a selection shows on the page, the outline of that
// region, the borders of trap objects, and given borders drawn as paths.
#include <algorithm>
#include <cmath>
#include <utility>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_PathOperator.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"

// Lists each spath that has a segment in the cells, once, in the order first met. The seen flags
// are needed because one spath can have many segments in many cells; cells without a list and
// indices out of range are passed over.
std::vector<int> spaths_in_cells(const TENG_Context& c, const TENG_CellList& cells) {
    std::vector<int> found;
    std::vector<char> seen(static_cast<std::size_t>(c.spaths.count), 0);
    for (std::int32_t cell : cells.cells) {
        const std::vector<std::int32_t>* segs = c.net.CellSegments(cell);
        if (!segs) continue;
        for (std::int32_t seg : *segs) {
            if (seg < 0 || seg >= c.segs.count) continue;
            const int s = c.Seg(seg).spath;
            if (s < 0 || s >= c.spaths.count || seen[static_cast<std::size_t>(s)]) continue;
            seen[static_cast<std::size_t>(s)] = 1;
            found.push_back(s);
        }
    }
    return found;
}

namespace {

constexpr char kBordersSource[] = "TENG_Selection";

// Whether any object of a side value (stacked members included) carries the stamp.
bool SideSelected(TENG_Context& c, int v, int stamp, std::vector<int>& objs) {
    side_objects(c, v, objs, nullptr, 1);
    for (int o : objs)
        if (is_object_index(c, o) && has_stamp(c.Obj(o), stamp)) return true;
    return false;
}

// Decides whether the line between side values a and b belongs to the selection's borders. If just
// one side is selected it does, if neither is it does not; if both are, their main objects decide.
bool IsSelectionBorder(TENG_Context& c, int a, int b, int stamp) {
    std::vector<int> oa, ob;
    const bool sa = SideSelected(c, a, stamp, oa), sb = SideSelected(c, b, stamp, ob);
    if (sa != sb) return true;
    if (!sa) return false;
    auto stampedMains = [&](const std::vector<int>& objs) {
        std::vector<int> m;
        for (int o : objs)
            if (is_object_index(c, o) && has_stamp(c.Obj(o), stamp)) m.push_back(main_object_of(c, o));
        return m;
    };
    if (oa.size() == 1 && ob.size() == 1) return main_object_of(c, oa[0]) != main_object_of(c, ob[0]);
    // One side is a single object, the other a stack. The line counts when the stack holds a
    // stamped group other than that object's: against object 4, a stack of 4 and 7 gives a border
    // if 7 is stamped, and none if only 4 is.
    if (oa.size() == 1 || ob.size() == 1) {
        const int e = main_object_of(c, oa.size() == 1 ? oa[0] : ob[0]);
        for (int m : stampedMains(oa.size() == 1 ? ob : oa))
            if (m != e) return true;
        return false;
    }
    const std::vector<int> ma = stampedMains(oa), mb = stampedMains(ob);
    for (int m : ma)
        if (std::find(mb.begin(), mb.end(), m) == mb.end()) return true;
    return false;
}

// Compares two resolved side values: 0 is no object, a positive value an object index, a negative
// one the negated index of a composite. Composites agree when each ink names the same object or
// two objects of one group, so {3, 3, 8, 0} and {3, 3, 9, 0} agree only if 8 and 9 share a main
// object.
bool SameRegion(TENG_Context& c, int a, int b) {
    if (a == 0 || b == 0) return a == b;
    if (a > 0 && b > 0) return main_object_of(c, a) == main_object_of(c, b);
    if (TENG_IsComposite(a) && TENG_IsComposite(b)) {
        const std::int32_t* ka = c.Composite(-a);
        const std::int32_t* kb = c.Composite(-b);
        for (int i = 0; i < c.ink_count; ++i) {
            if (ka[i] == kb[i]) continue;
            if (ka[i] > 0 && kb[i] > 0 && main_object_of(c, ka[i]) == main_object_of(c, kb[i])) continue;
            return false;
        }
        return true;
    }
    return false;
}

void FileBorder(TENG_Context& c, const TPDF_BoundaryID& id, std::vector<TPDF_BoundaryID>* registered,
                std::vector<TPDF_BoundaryID>* unregistered) {
    if (c.trap_ids.Contains(id)) {
        if (registered) registered->push_back(id);
    } else if (unregistered) {
        unregistered->push_back(id);
    }
}

// unique removes only neighbours, hence the sort before it. Two entries are neighbours anyway and
// are not sorted, so two different ones keep the order they came in.
void TidyBorders(std::vector<TPDF_BoundaryID>* list) {
    if (!list) return;
    if (list->size() > 2) std::sort(list->begin(), list->end());
    if (list->size() >= 2) list->erase(std::unique(list->begin(), list->end()), list->end());
}

// Builds the border of a trap object by itself, with the id on the first side and nothing on the
// second; append_borders_outline recognises it by that shape.
TPDF_BoundaryID OneSided(int id) {
    const std::int32_t v = id;
    TPDF_BoundaryID b;
    b.Set(&v, 1, nullptr, 0);
    return b;
}

// Stamps the objects of the ids and grows the union box; the number found.
int StampObjects(TENG_Context& c, const std::vector<int>& ids, int stamp, TENG_FBox& box) {
    box = TENG_FBox{1e20f, -1e20f, 1e20f, -1e20f};
    int found = 0;
    for (int id : ids) {
        const int k = object_index_of(c, id);
        if (!is_object_index(c, k)) continue;
        set_stamp(c.Obj(k), stamp);
        fbox_union(c.Obj(k).bounds, box);
        ++found;
    }
    return found;
}
}  // namespace

bool region_shows_stamp(TENG_Context& c, int v, int stamp) {
    if (v == 0) return false;
    std::vector<int> objs;
    return SideSelected(c, v, stamp, objs);
}

void split_trap_objects(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>* registered,
                        std::vector<TPDF_BoundaryID>* unregistered) {
    for (int id : ids) {
        const int k = object_index_of(c, id);
        if (!is_object_index(c, k) || !(c.Obj(k).flags & 0x40)) continue;
        FileBorder(c, OneSided(id), registered, unregistered);
    }
}

// The borders are found in two passes. The objects are first stamped and their boxes joined; then
// the rings near that box are walked, and each line between two sides is judged by the stamps. All
// stamps must be in place before the walk starts, since a border test reads the objects on both
// sides.
void TENG_VisObjsBounds(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                        std::vector<TPDF_BoundaryID>* unregistered) {
    const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
    TENG_FBox box;
    int found = 0;
    box = TENG_FBox{1e20f, -1e20f, 1e20f, -1e20f};
    for (int id : ids) {
        const int k = object_index_of(c, id);
        if (!is_object_index(c, k)) continue;
        set_stamp(c.Obj(k), stamp);
        fbox_union(c.Obj(k).bounds, box);
        ++found;
        if (c.Obj(k).flags & 0x40) FileBorder(c, OneSided(id), &registered, unregistered);
    }
    if (!found) {
        GLIB_Trace(GLIB_TRACE_WARNING, " TENG_VisObjsBounds: none of the requested objects exist ", kBordersSource,
                   __LINE__);
        return;
    }
    const double tol = static_cast<float>(c.CoordTol());
    // Objects outside the selection are walked too, because the line where an unselected object
    // covers a selected one lies on the ring of the upper one.
    for (int k = 1; k < c.objects.count; ++k) {
        const TENG_Object& o = c.Obj(k);
        if (!fboxes_overlap(o.bounds, box, tol)) continue;
        for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
            const int start = first_arc(c, s, 1);
            if (start < 0) continue;
            int prevR = 0, prevL = 0;
            bool havePrev = false;
            int a = start;
            do {
                const TENG_Arc& arc = c.arcs[a];
                if (arc.spec == 0) {
                    const int r = arc_side_object(c, arc, 'r'), l = arc_side_object(c, arc, 'l');
                    // The border test is run only where the pair of sides changes: arcs with sides
                    // (4, 0), (4, 0), (4, 7) cost two tests. A border met again later is filed
                    // again, and TidyBorders removes the repeat.
                    if (!havePrev || r != prevR || l != prevL) {
                        havePrev = true;
                        prevR = r;
                        prevL = l;
                        if (IsSelectionBorder(c, r, l, stamp)) {
                            const bool group = TENG_IsStacked(r) || TENG_IsStacked(l);
                            if (!group || !SameRegion(c, resolve_side(c, r), resolve_side(c, l))) {
                                TPDF_BoundaryID id;
                                make_boundary_id(c, r, l, id);
                                FileBorder(c, id, &registered, unregistered);
                            }
                        }
                    }
                }
                a = next_arc_skip(c, s, a, 1);
            } while (a >= 0 && a != start);
        }
    }
    TidyBorders(&registered);
    TidyBorders(unregistered);
}

void visible_bounds(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                    std::vector<TPDF_BoundaryID>* unregistered) {
    if (ids.empty()) return;
    // Every object is a group of its own: the ids need no expansion.
    TENG_VisObjsBounds(c, ids, registered, unregistered);
}

// Passing a null path asks only whether the contours close. An empty selection, or ids that name
// no object, gives true and an empty path.
bool TENG_VisBoundOfObjects(TENG_Context& c, const std::vector<int>& ids, GRPH_Path* path) {
    if (path) path->Clear();
    if (ids.empty()) return true;
    const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
    TENG_FBox box;
    if (!StampObjects(c, ids, stamp, box)) {
        GLIB_Trace(GLIB_TRACE_WARNING, " TENG_VisBoundOfObjects: none of the requested objects exist ", kBordersSource,
                   __LINE__);
        return true;
    }
    const double tol = static_cast<float>(c.CoordTol());
    // Each contour is walked from the first arc, on the rings of the objects
    // near the selection, that has the selection on one side only and that no
    // walk took yet (a walk stamps the arcs it takes). The walk keeps the
    // selection on its left; the outline is drawn with it on the right.
    TENG_SpathSet contours;
    contours.Init({16, 64, 256, 256, 64, 16, 16, 16, 64, 64, 16, 16});
    contours.tol = c.tol;
    contours.dot_len = c.CoordTol();
    bool result = true;
    for (int k = 1; k < c.objects.count; ++k) {
        const TENG_Object& o = c.Obj(k);
        if (!fboxes_overlap(o.bounds, box, tol)) continue;
        for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
            const int start = first_arc(c, s, 1);
            if (start < 0) {
                GLIB_Trace(GLIB_TRACE_ERROR, " ALL THE ARCBEGS IN AN SPATH ARE CLUSTER_INTERNAL. NO TRAPPING",
                           kBordersSource, __LINE__);
                continue;
            }
            int a = start;
            do {
                const TENG_Arc& arc = c.arcs[a];
                // The cheap tests come first, the two side lookups last. An arc mark equal to the
                // stamp shows that an earlier walk took this arc; without that test the same
                // contour would be traced again from its other arcs.
                if (arc.spec == 0 && arc.incl <= 0 && static_cast<std::uint16_t>(arc.mark) != stamp &&
                    region_shows_stamp(c, arc_side_object(c, arc, 'r'), stamp) !=
                        region_shows_stamp(c, arc_side_object(c, arc, 'l'), stamp)) {
                    contours.Clear();
                    if (trace_selection_contour(a, stamp, c, contours) && contours.nspaths == 1) {
                        if (path) spath_to_path(contours, 0, *path, true);
                    } else {
                        GLIB_Trace(GLIB_TRACE_ERROR, "highlight_selected_objects :BUG", kBordersSource, __LINE__);
                        // A failed walk turns the result false, but the scan goes on, so the path
                        // still receives the other contours.
                        result = false;
                    }
                }
                a = next_arc_skip(c, s, a, 1);
            } while (a >= 0 && a != start);
        }
    }
    return result;
}

bool visible_bounds_path(TENG_Context& c, const std::vector<int>& ids, GRPH_Path& path) {
    // An empty selection returns before the path is cleared, so the path keeps its contents here,
    // unlike in TENG_VisBoundOfObjects.
    if (ids.empty()) return true;
    return TENG_VisBoundOfObjects(c, ids, &path);
}

// Each border is turned back into arcs: the topmost object named on either side is found, its
// rings are walked, and the runs of arcs whose own two sides give the same border id are appended.
// The return value tells whether the path holds anything, including what it held on entry.
bool append_borders_outline(TENG_Context& c, const std::vector<TPDF_BoundaryID>& borders, GRPH_Path& path) {
    for (const TPDF_BoundaryID& border : borders) {
        std::vector<std::int32_t> first, second;
        border.ToObjects(&first, &second);
        // A trap object by itself: its own trap element.
        if (second.empty() && first.size() == 1) {
            const int k = object_index_of(c, first[0]);
            if (is_object_index(c, k) && (c.Obj(k).flags & 0x40)) {
                object_outline_to_path(c, k, path);
                continue;
            }
        }
        // The topmost object on either side carries the border's arcs.
        int top = 0;
        for (const auto* list : {&first, &second})
            for (int id : *list) {
                const int k = object_index_of(c, id);
                if (is_object_index(c, k) && (top == 0 || c.Obj(k).z > c.Obj(top).z)) top = k;
            }
        if (top == 0) continue;
        const TENG_Object& o = c.Obj(top);
        for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
            const int start = first_arc(c, s, 1);
            if (start < 0) continue;
            auto on = [&](int a) {
                const TENG_Arc& arc = c.arcs[a];
                if (arc.spec != 0) return false;
                TPDF_BoundaryID id;
                make_boundary_id(c, arc_side_object(c, arc, 'r'), arc_side_object(c, arc, 'l'), id);
                return id == border;
            };
            // The walk must not begin in the middle of a run, or that run would be drawn in two
            // parts. begin moves on to the first arc that is off the border or whose predecessor
            // is. With arcs 0 to 5 and the border on 5, 0 and 1, it moves from 0 to 2, and the run
            // is later found whole, from 5 up to 2.
            int begin = start;
            {
                int a = start;
                do {
                    const int p = prev_arc_skip(c, s, a, 1);
                    if (p < 0 || !on(p) || !on(a)) {
                        begin = a;
                        break;
                    }
                    a = next_arc_skip(c, s, a, 1);
                } while (a >= 0 && a != start);
            }
            int a = begin;
            do {
                if (on(a)) {
                    const int firstArc = a;
                    int e = a;
                    // e ends one past the run, at the first arc off the border or at begin. When
                    // the whole ring is on the border, e comes back to firstArc.
                    do e = next_arc_skip(c, s, e, 1);
                    while (e >= 0 && e != begin && on(e));
                    if (e < 0) break;
                    append_arc_run(c, s, firstArc, e, 1, path);
                    a = e;
                    if (a == begin) break;
                    continue;
                }
                a = next_arc_skip(c, s, a, 1);
            } while (a >= 0 && a != begin);
        }
    }
    return !path.IsEmpty();
}

// ---- borders near a place ----

void path_pieces(const GRPH_Path& path, std::vector<TENG_Point>& pts,
                 std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
    pts.clear();
    pieces.clear();
    GRPH_PathEnumerator en(path, false);
    for (int k = en.Next(); k != GRPH_PathEnumerator::End; k = en.Next()) {
        const GRPH_Point p0 = en.GetPoint(0);
        if (k == GRPH_PathEnumerator::Line) {
            pts.push_back({p0.x, p0.y});
            const GRPH_Point p1 = en.GetPoint(1);
            pts.push_back({p1.x, p1.y});
            pieces.emplace_back(pts.size() - 2, pts.size() - 1);
            continue;
        }
        // Kinds other than Line are read as cubics with four points. One cubic gives 65 points and
        // 64 chords, with neighbouring chords sharing a point: a path of one cubic gives the pairs
        // (0, 1) up to (63, 64).
        const GRPH_Point p1 = en.GetPoint(1), p2 = en.GetPoint(2), p3 = en.GetPoint(3);
        const int n = 64;
        pts.push_back({p0.x, p0.y});
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            pts.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
            pieces.emplace_back(pts.size() - 2, pts.size() - 1);
        }
    }
}

void run_pieces(const TENG_Context& c, int spath, int a, int e, std::vector<TENG_Point>& pts,
                std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
    GRPH_Path path;
    append_arc_run(c, spath, a, e, 1, path);
    path_pieces(path, pts, pieces);
}

// Keeps the parameter range t0 to t1 in which the piece is inside the sides tested so far, and
// fails once the range is empty. For p (0, 0), q (10, 0) and a box with x 4 to 6, y -1 to 1, the
// left side raises t0 to 0.4, the right side lowers t1 to 0.6, and the piece meets the box.
bool piece_meets_box(TENG_Point p, TENG_Point q, const TENG_Box& b) {
    // Liang-Barsky clipping of the segment against the box.
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double pp[4] = {-dx, dx, -dy, dy}, qq[4] = {p.x - b.xmin, b.xmax - p.x, p.y - b.ymin, b.ymax - p.y};
    for (int i = 0; i < 4; ++i) {
        // The piece runs parallel to this side; a distance of 0 is on the edge and passes. A piece
        // of zero length comes here for all four sides and is so tested as a point.
        if (pp[i] == 0) {
            if (qq[i] < 0) return false;
            continue;
        }
        const double r = qq[i] / pp[i];
        // A negative value means the piece enters across this side, a positive one that it leaves.
        // The comparisons are strict, so touching a corner, where t0 equals t1, still counts.
        if (pp[i] < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    return true;
}

namespace {
// The point is projected onto the line, and the foot is held to the piece's ends: from (13, 4) to
// the piece (0, 0)-(10, 0), t is 1.3, clamped to 1, and the distance is 5. A piece of zero length
// uses t = 0 and measures to p.
double PieceDistance(TENG_Point p, TENG_Point q, double x, double y) {
    const double dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - p.x) * dx + (y - p.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x + t * dx - x, ey = p.y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

bool InBox(const TENG_Arc& a, const TENG_Box& b) {
    return a.x >= b.xmin && a.x <= b.xmax && a.y >= b.ymin && a.y <= b.ymax;
}

// Whether a run may be a border at all; trapped tells whether it carries a
// registered trap.
bool RunQualifies(TENG_Context& c, const TENG_Arc& a, bool registeredOnly, bool& trapped) {
    // trapped is written only once the arc has passed the first two tests, so callers set it to
    // false beforehand.
    if (a.incl > 0 || a.spec != 0) return false;
    const int r = arc_side_object(c, a, 'r'), l = arc_side_object(c, a, 'l');
    if (r == l) return false;
    trapped = is_trapped_border(c, r, l);
    if (registeredOnly && !trapped) return false;
    if (tints_look_alike(c, resolve_side(c, r), resolve_side(c, l))) return false;
    return true;
}

bool RunMeetsBox(TENG_Context& c, int spath, int a, int e, const TENG_Box& box) {
    // A run with an end in the box needs no flattening. With both ends outside it can still pass
    // through, so its pieces are then tested one by one.
    if (InBox(c.arcs[a], box) || InBox(c.arcs[e], box)) return true;
    std::vector<TENG_Point> pts;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    run_pieces(c, spath, a, e, pts, pieces);
    for (const auto& pc : pieces)
        if (piece_meets_box(pts[pc.first], pts[pc.second], box)) return true;
    return false;
}

// The box's area in grid cells decides how the spaths are found: up to 9 cells are looked up in
// the grid, while more than that, or a grid that is not ready, means a scan of the objects. With
// cells of 20 by 20, a box of 60 by 60 is 9 cells and uses the grid; 80 by 60 is 12 and scans.
void PathsNearBox(TENG_Context& c, const TENG_Box& box, std::vector<int>& out) {
    out.clear();
    const TENG_Net& net = c.net;
    const double cells = net.Ready() ? (box.xmax - box.xmin) * (box.ymax - box.ymin) /
                                           (net.CellWidth() * net.CellHeight())
                                     : 1e9;
    if (cells > 9) {
        const TENG_FBox fb{static_cast<float>(box.xmin), static_cast<float>(box.xmax), static_cast<float>(box.ymin),
                           static_cast<float>(box.ymax)};
        for (int k = 1; k < c.objects.count; ++k) {
            const TENG_Object& o = c.Obj(k);
            if (!fboxes_overlap(o.bounds, fb, 0)) continue;
            for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
                TENG_Box sb;
                spath_bounds(s, c, sb, 0);
                if (o.spath_count == 1 || boxes_overlap(sb, box, 0)) out.push_back(s);
            }
        }
        return;
    }
    TENG_CellList list;
    net.box_cells(box, list);
    // The cells can reach beyond the box, so a spath found in them may still be clear of it; the
    // box test drops those.
    for (const int s : spaths_in_cells(c, list)) {
        TENG_Box sb;
        spath_bounds(s, c, sb, 0);
        if (boxes_overlap(sb, box, 0)) out.push_back(s);
    }
}

// Calls f(a, e) for every run of arcs of a spath with the same two sides.
template <class F>
void ForEachRun(TENG_Context& c, int s, F f) {
    const int start = first_arc(c, s, 1);
    if (start < 0) return;
    // An arc with a non-zero spec matches no other arc, not even another of its kind, so it ends a
    // run.
    auto sameSides = [&](int x, int y) {
        const TENG_Arc& ax = c.arcs[x];
        const TENG_Arc& ay = c.arcs[y];
        return ax.spec == 0 && ay.spec == 0 && arc_side_object(c, ax, 'r') == arc_side_object(c, ay, 'r') &&
               arc_side_object(c, ax, 'l') == arc_side_object(c, ay, 'l');
    };
    // begin must be the first arc of a run, or the run holding start could be reported in two
    // parts. With sides A A B A from start, begin moves to the B arc, and the second run goes from
    // the last A round to begin. If all arcs have the same sides, f gets the same arc as a and e.
    int begin = start;
    if (c.arcs[start].spec == 0) {
        int p = start;
        for (;;) {
            const int q = next_arc_skip(c, s, p, 1);
            if (q < 0 || q == start) break;
            if (!sameSides(start, q)) {
                begin = q;
                break;
            }
            p = q;
        }
    }
    int a = begin;
    do {
        int e = next_arc_skip(c, s, a, 1);
        if (e < 0) return;
        if (c.arcs[a].spec == 0)
            while (e != begin && sameSides(a, e)) {
                e = next_arc_skip(c, s, e, 1);
                if (e < 0) return;
            }
        if (c.arcs[a].spec == 0) f(a, e);
        a = e;
    } while (a != begin);
}
}  // namespace

bool borders_in_box(TENG_Context& c, const double box[4], std::vector<TPDF_BoundaryID>& registered,
                    std::vector<TPDF_BoundaryID>* unregistered) {
    const TENG_Box b{box[0], box[1], box[2], box[3]};
    std::vector<int> spaths;
    PathsNearBox(c, b, spaths);
    if (spaths.empty()) return false;
    const bool registeredOnly = unregistered == nullptr;
    for (int s : spaths) {
        if (first_arc(c, s, 1) < 0) {
            GLIB_Trace(GLIB_TRACE_ERROR, " ALL THE ARCBEGS IN AN SPATH ARE CLUSTER_INTERNAL", kBordersSource,
                       __LINE__);
            continue;
        }
        ForEachRun(c, s, [&](int a, int e) {
            bool trapped = false;
            // The run's first arc stands for the whole run, as ForEachRun gives runs whose arcs
            // have the same two sides.
            if (!RunQualifies(c, c.arcs[a], registeredOnly, trapped) || !RunMeetsBox(c, s, a, e, b)) return;
            TPDF_BoundaryID id;
            make_boundary_id(c, arc_side_object(c, c.arcs[a], 'r'), arc_side_object(c, c.arcs[a], 'l'), id);
            if (trapped)
                registered.push_back(id);
            else if (unregistered)
                unregistered->push_back(id);
        });
    }
    TidyBorders(&registered);
    TidyBorders(unregistered);
    return !registered.empty() || (unregistered && !unregistered->empty());
}

// Looks for the nearest border in two stages: first among the outline arcs of the region at the
// point, then, if none of these is near enough, among the spaths round the point. On success one
// border is filed, in the list its trap state calls for.
bool TENG_BoundaryNearestTo(TENG_Context& c, double x, double y, const double rect[4], double maxDistance,
                            std::vector<TPDF_BoundaryID>& registered, std::vector<TPDF_BoundaryID>* unregistered) {
    const double t = c.CoordTol();
    int v = 0;
    if (!find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v) &&
        !find_background_at(x, y + 10 * t, c, -c.nspaths - 1, 0, nullptr, 1, v) &&
        !find_background_at(x + 10 * t, y - 10 * t, c, -c.nspaths - 1, 0, nullptr, 1, v))
        return false;
    v = resolve_side(c, v);
    const bool registeredOnly = unregistered == nullptr;
    const TENG_Box r{rect[0], rect[2], rect[1], rect[3]};
    double best = maxDistance;
    int bestArc = -1;
    std::vector<TENG_Point> pts;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    // Keeps the nearest candidate in best and bestArc. A run counts only if it touches the box,
    // but its distance is taken over its whole length, parts outside the box included.
    auto measure = [&](int s, int a, int e, const TENG_Box& box, double limit) {
        bool trapped = false;
        if (!RunQualifies(c, c.arcs[a], registeredOnly, trapped)) return;
        run_pieces(c, s, a, e, pts, pieces);
        if (!InBox(c.arcs[a], box) && !InBox(c.arcs[e], box)) {
            bool meets = false;
            for (const auto& pc : pieces)
                if (piece_meets_box(pts[pc.first], pts[pc.second], box)) meets = true;
            if (!meets) return;
        }
        double d = 1e20;
        for (const auto& pc : pieces) d = std::min(d, PieceDistance(pts[pc.first], pts[pc.second], x, y));
        if (d > limit) return;
        // best starts at maxDistance, so a border must be closer than that even in the first
        // stage, where limit is 1e20; on a tie the one met first stays.
        if (d < best) {
            best = d;
            bestArc = a;
        }
    };
    // The outline arcs of the region at the point come first.
    if (v != 0) {
        TENG_CellList cells;
        if (v > 0) {
            object_cells(c, v, cells);
        } else {
            const std::int32_t* k = c.Composite(-v);
            // The composite shows only where each object it names lies, so the cells of the first
            // one cover the whole region.
            for (int i = 0; i < c.ink_count; ++i)
                if (k[i] > 0) {
                    object_cells(c, k[i], cells);
                    break;
                }
        }
        for (const int s : spaths_in_cells(c, cells)) {
            const int start = first_arc(c, s, 1);
            if (start < 0) continue;
            int a = start;
            do {
                const int e = next_arc_skip(c, s, a, 1);
                if (e < 0) break;
                const TENG_Arc& arc = c.arcs[a];
                const int rr = resolve_side(c, arc_side_object(c, arc, 'r')),
                          ll = resolve_side(c, arc_side_object(c, arc, 'l'));
                // For an object either side will do; for a composite exactly one side must show
                // it, so arcs inside its region are left out.
                const bool shows = v > 0 ? (rr == v || ll == v) : ((rr == v) != (ll == v));
                if (arc.spec == 0 && shows) measure(s, a, e, r, 1e20);
                a = e;
            } while (a != start);
        }
    }
    if (bestArc < 0) {
        const double d = maxDistance;
        // The search box is a square round the point, cut to the rectangle: for x 100, distance 5
        // and a rectangle starting at x 98, it runs from 98 to 105.
        const TENG_Box sb{std::max(x - d, r.xmin), std::min(x + d, r.xmax), std::max(y - d, r.ymin),
                          std::min(y + d, r.ymax)};
        if (!(sb.xmax > sb.xmin) || !(sb.ymax > sb.ymin)) {
            GLIB_Trace(GLIB_TRACE_ERROR, " TENG_BoundaryNearestTo: BAD BOX", kBordersSource, __LINE__);
            return false;
        }
        std::vector<int> spaths;
        PathsNearBox(c, sb, spaths);
        for (int s : spaths) {
            const int start = first_arc(c, s, 1);
            if (start < 0) continue;
            int a = start;
            do {
                const int e = next_arc_skip(c, s, a, 1);
                if (e < 0) break;
                measure(s, a, e, sb, d);
                a = e;
            } while (a != start);
        }
        if (bestArc < 0) return false;
    }
    const TENG_Arc& u = c.arcs[bestArc];
    const int R = arc_side_object(c, u, 'r'), L = arc_side_object(c, u, 'l');
    TPDF_BoundaryID id;
    make_boundary_id(c, R, L, id);
    // With no unregistered list the first test is already true, so the null pointer is never used;
    // measure let only trapped runs through in that case.
    if (registeredOnly || is_trapped_border(c, R, L))
        registered.push_back(id);
    else
        unregistered->push_back(id);
    TidyBorders(&registered);
    TidyBorders(unregistered);
    return true;
}

// ---- region outline arcs ----

void region_outline_arcs(TENG_Context& c, int mode, int object, const std::int32_t* vector,
                         std::vector<TENG_OutlineArc>& out) {
    out.clear();
    const int n = c.ink_count;
    int single = 0;  // mode 3: the vector's one object when every entry names it
    if (mode == 3) {
        object = 0;
        // The first object in the vector serves to find the cells to search; a null vector is
        // treated like one of zeros.
        for (int i = 0; vector && i < n && !object; ++i) object = vector[i] > 0 ? vector[i] : 0;
        if (!object) {
            GLIB_Trace(GLIB_TRACE_ERROR, "OVERPRINT COLOUR VECTOR CONTAINS ONLY ZEROS", kBordersSource, __LINE__);
            return;
        }
        // A plain object on a side equals the vector only when every ink names that object: {5, 5,
        // 5, 5} gives 5, {5, 5, 0, 5} gives 0, and then only composites can match.
        single = vector[0];
        for (int i = 1; i < n; ++i)
            if (vector[i] != single) single = 0;
    }
    if (!is_object_index(c, object)) return;
    // Side values are resolved before the comparison. In mode 3 a composite must agree with the
    // vector in every ink; in the other modes it is enough that one ink names the object.
    auto shows = [&](int v) {
        v = resolve_side(c, v);
        if (mode == 3) {
            if (TENG_IsComposite(v)) {
                const std::int32_t* k = c.Composite(-v);
                for (int i = 0; i < n; ++i)
                    if (k[i] != vector[i]) return false;
                return true;
            }
            return v > 0 && v == single;
        }
        if (TENG_IsComposite(v)) {
            const std::int32_t* k = c.Composite(-v);
            for (int i = 0; i < n; ++i)
                if (k[i] == object) return true;
            return false;
        }
        return v == object;
    };
    TENG_CellList cells;
    object_cells(c, object, cells);
    for (const int s : spaths_in_cells(c, cells)) {
        const int start = current_arc(c, s);
        if (start < 0) continue;
        int a = start;
        do {
            const TENG_Arc& arc = c.arcs[a];
            if (arc.spec == 0) {
                const int r = shows(arc_side_object(c, arc, 'r')) ? 1 : 0;
                const int l = shows(arc_side_object(c, arc, 'l')) ? 1 : 0;
                // An arc with the object on both sides lies inside what it shows: modes 1 and 3
                // refuse it, the others take it and store side 1 + 2 = 3.
                const bool take = (mode == 1 || mode == 3) ? r + l == 1 : r + l >= 1;
                if (take) out.push_back({a, s, r + 2 * l});
            }
            a = next_arc(c, s, a);
        } while (a != start);
    }
}
