#include "TENG/TENG_BorderLookup.h"

#include <algorithm>
#include <utility>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"

bool split_boundary_id(const TPDF_BoundaryID& id, int& count1, int& count2, std::vector<int>& ids1,
                       std::vector<int>& ids2) {
    count1 = id.GetFirstCount();
    count2 = id.GetSecondCount();
    ids1.assign(static_cast<std::size_t>(std::max(count1, 0)), 0);
    ids2.assign(static_cast<std::size_t>(std::max(count2, 0)), 0);
    return id.GetIds(ids1.data(), ids2.data());
}

int topmost_unshared_object(const TENG_Context& c, const int* a, int na, const int* b, int nb, int& object,
                            int& side) {
    auto pos = [&](int k) { return c.Obj(k).z; };
    if (na <= 1 && nb <= 1) {
        const int pa = na == 1 ? pos(a[0]) : -1, pb = nb == 1 ? pos(b[0]) : -1;
        if (pa == pb) return 0;
        object = pa > pb ? a[0] : b[0];
        side = pa > pb ? 1 : 2;
        return 1;
    }
    int limit = 1000000000;
    for (;;) {
        int bestA = -1, objA = 0;
        for (int i = 0; i < na; ++i)
            if (pos(a[i]) < limit && pos(a[i]) > bestA) {
                bestA = pos(a[i]);
                objA = a[i];
            }
        int bestB = -1, objB = 0;
        for (int i = 0; i < nb; ++i)
            if (pos(b[i]) < limit && pos(b[i]) >= bestA && pos(b[i]) > bestB) {
                bestB = pos(b[i]);
                objB = b[i];
            }
        if (bestA < 0 && bestB < 0) return 0;
        if (bestB == bestA) {
            limit = bestA;
            continue;
        }
        if (bestA > bestB) {
            object = objA;
            side = 1;
        } else {
            object = objB;
            side = 2;
        }
        return 1;
    }
}

bool resolve_boundary_id(const TPDF_BoundaryID& id, TENG_Context& c, int& topmost, int& object1, int& object2,
                         int& sideFlag) {
    int n1 = 0, n2 = 0;
    std::vector<int> ids1, ids2;
    split_boundary_id(id, n1, n2, ids1, ids2);
    if (n1 + n2 == 0) return false;
    std::vector<int> k1(ids1.size()), k2(ids2.size());
    if (!ids_to_indices(c, n1, ids1.data(), k1.data()) || !ids_to_indices(c, n2, ids2.data(), k2.data())) return false;
    for (const std::vector<int>* l : {&k1, &k2})
        for (int k : *l)
            if (k <= 0 || k >= c.objects.count) return false;
    int side = 0;
    if (!topmost_unshared_object(c, k1.data(), n1, k2.data(), n2, topmost, side)) return false;
    const std::vector<int>& own = side == 1 ? k1 : k2;
    const std::vector<int>& other = side == 1 ? k2 : k1;
    if (!side_value_of_objects(c, own.data(), static_cast<int>(own.size()), object1)) return false;
    if (!side_value_of_objects(c, other.data(), static_cast<int>(other.size()), object2)) {
        release_side_values(c, object1, 0);
        return false;
    }
    sideFlag = side == 1 ? 1 : 0;
    return true;
}

void collect_record_borders(TENG_Context& c, int a, int b, int cc, std::vector<TENG_Run>& runs) {
    if (a <= 0 || a >= c.objects.count) return;
    const TENG_Object& o = c.Obj(a);
    auto separates = [&](int arc) {
        const TENG_Arc& x = c.arcs[arc];
        if (x.spec != 0) return false;
        const int r = arc_side_object(c, x, 'r'), l = arc_side_object(c, x, 'l');
        return (sides_equal(c, r, b, 1) && sides_equal(c, l, cc, 1)) ||
               (sides_equal(c, r, cc, 1) && sides_equal(c, l, b, 1));
    };
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        const int start = first_arc(c, s, 1);
        if (start < 0) continue;
        // Start where a run begins (or anywhere when the whole ring is one run).
        int begin = start;
        for (int a0 = start;;) {
            const int p = prev_arc_skip(c, s, a0, 1);
            if (p < 0 || !(separates(p) && separates(a0))) {
                begin = a0;
                break;
            }
            a0 = next_arc_skip(c, s, a0, 1);
            if (a0 < 0 || a0 == start) break;
        }
        int x = begin;
        do {
            int e = next_arc_skip(c, s, x, 1);
            if (e < 0) break;
            if (separates(x)) {
                while (e != begin && separates(e)) {
                    e = next_arc_skip(c, s, e, 1);
                    if (e < 0) return;
                }
                runs.push_back({s, x, e});
            }
            x = e;
        } while (x != begin);
    }
}

void members_in_paint_order(TENG_Context& c, int v, std::vector<int>& out) {
    side_objects(c, v, out, nullptr, 0);
    if (static_cast<int>(out.size()) > c.ink_count && c.ink_count > 0) out.resize(static_cast<std::size_t>(c.ink_count));
    std::sort(out.begin(), out.end(), [&](int x, int y) {
        const int zx = c.Obj(x).z, zy = c.Obj(y).z;
        return zx != zy ? zx < zy : x < y;
    });
}

bool border_sides(const TPDF_BoundaryID& id, TENG_Context& c, int& arc, int& first, int& second, int& orientation) {
    int top = 0, o1 = 0, o2 = 0, flag = 0;
    if (!resolve_boundary_id(id, c, top, o1, o2, flag)) return false;
    std::vector<TENG_Run> runs;
    collect_record_borders(c, top, o1, o2, runs);
    if (runs.empty()) {
        release_side_values(c, o1, o2);
        return false;
    }
    arc = runs[0].first_arc;
    first = flag ? o1 : o2;
    second = flag ? o2 : o1;
    orientation = flag;
    return true;
}

int border_tints(TENG_Context& c, int arc, int first, int second, float* tA, float* tB, int mode) {
    const int border = arc >= 0 && arc < c.arcs.Count() ? c.CSpath(c.arcs[arc].spath).owner : 0;
    return average_border_colours(c, border, first, second, tA, tB, mode ? 2 : 0);
}
