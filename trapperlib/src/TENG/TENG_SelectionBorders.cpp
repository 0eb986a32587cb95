// The borders of what a selection shows on the page, the outline of that
// region, the borders of trap objects, and given borders drawn as paths.
#include <algorithm>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"

namespace {
constexpr char kBordersSource[] = "TENG_Selection";

bool BorderValidIndex(const TENG_Context& c, int k) { return k > 0 && k < c.objects.count; }

// Whether any object of a side value (stacked members included) carries the stamp.
bool SideSelected(TENG_Context& c, int v, int stamp, std::vector<int>& objs) {
    side_objects(c, v, objs, nullptr, 1);
    for (int o : objs)
        if (BorderValidIndex(c, o) && has_stamp(c.Obj(o), stamp)) return true;
    return false;
}

bool IsSelectionBorder(TENG_Context& c, int a, int b, int stamp) {
    std::vector<int> oa, ob;
    const bool sa = SideSelected(c, a, stamp, oa), sb = SideSelected(c, b, stamp, ob);
    if (sa != sb) return true;
    if (!sa) return false;
    auto stampedMains = [&](const std::vector<int>& objs) {
        std::vector<int> m;
        for (int o : objs)
            if (BorderValidIndex(c, o) && has_stamp(c.Obj(o), stamp)) m.push_back(main_object_of(c, o));
        return m;
    };
    if (oa.size() == 1 && ob.size() == 1) return main_object_of(c, oa[0]) != main_object_of(c, ob[0]);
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

void TidyBorders(std::vector<TPDF_BoundaryID>* list) {
    if (!list) return;
    if (list->size() > 2) std::sort(list->begin(), list->end());
    if (list->size() >= 2) list->erase(std::unique(list->begin(), list->end()), list->end());
}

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
        if (!BorderValidIndex(c, k)) continue;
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
        if (!BorderValidIndex(c, k) || !(c.Obj(k).flags & 0x40)) continue;
        FileBorder(c, OneSided(id), registered, unregistered);
    }
}

void TENG_VisObjsBounds(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                        std::vector<TPDF_BoundaryID>* unregistered) {
    const int stamp = take_selection_stamp(c, TENG_StampRule::Bounds);
    TENG_FBox box;
    int found = 0;
    box = TENG_FBox{1e20f, -1e20f, 1e20f, -1e20f};
    for (int id : ids) {
        const int k = object_index_of(c, id);
        if (!BorderValidIndex(c, k)) continue;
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
    auto differs = [&](const TENG_Arc& arc) {
        return arc.spec == 0 && region_shows_stamp(c, arc_side_object(c, arc, 'r'), stamp) !=
                                    region_shows_stamp(c, arc_side_object(c, arc, 'l'), stamp);
    };
    // Every run of consecutive arcs of a ring along which the selection shows
    // on one side only is one stretch of the outline; arcs are stamped as
    // they are taken so that coincident rings add nothing twice.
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
            // Start the walk at an arc that does not continue a run.
            int begin = start;
            {
                int a = start;
                do {
                    const int p = prev_arc_skip(c, s, a, 1);
                    if (p < 0 || !differs(c.arcs[p]) || !differs(c.arcs[a])) {
                        begin = a;
                        break;
                    }
                    a = next_arc_skip(c, s, a, 1);
                } while (a >= 0 && a != start);
            }
            int a = begin;
            do {
                if (differs(c.arcs[a]) && static_cast<std::uint16_t>(c.arcs[a].mark) != stamp) {
                    const int first = a;
                    int e = a;
                    do {
                        c.arcs[e].mark = static_cast<std::int16_t>(stamp);
                        e = next_arc_skip(c, s, e, 1);
                    } while (e >= 0 && e != begin && differs(c.arcs[e]) &&
                             static_cast<std::uint16_t>(c.arcs[e].mark) != stamp);
                    if (e < 0) break;
                    if (path) append_arc_run(c, s, first, e, 1, *path);
                    a = e;
                    continue;
                }
                a = next_arc_skip(c, s, a, 1);
            } while (a >= 0 && a != begin);
        }
    }
    return true;
}

bool visible_bounds_path(TENG_Context& c, const std::vector<int>& ids, GRPH_Path& path) {
    if (ids.empty()) return true;
    return TENG_VisBoundOfObjects(c, ids, &path);
}

bool append_borders_outline(TENG_Context& c, const std::vector<TPDF_BoundaryID>& borders, GRPH_Path& path) {
    for (const TPDF_BoundaryID& border : borders) {
        std::vector<std::int32_t> first, second;
        border.ToObjects(&first, &second);
        // A trap object by itself: its own trap element.
        if (second.empty() && first.size() == 1) {
            const int k = object_index_of(c, first[0]);
            if (BorderValidIndex(c, k) && (c.Obj(k).flags & 0x40)) {
                object_outline_to_path(c, k, path);
                continue;
            }
        }
        // The topmost object on either side carries the border's arcs.
        int top = 0;
        for (const auto* list : {&first, &second})
            for (int id : *list) {
                const int k = object_index_of(c, id);
                if (BorderValidIndex(c, k) && (top == 0 || c.Obj(k).z > c.Obj(top).z)) top = k;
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
