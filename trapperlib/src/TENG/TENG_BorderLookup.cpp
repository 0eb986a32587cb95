/*
 * Turns a border identifier into side values and arcs, and finds the colours that meet along that
 * border. The id lists become object indices, the topmost unshared object is taken as the one that
 * carries the border, and the runs of its arcs between the two sides are collected. Where a side's
 * colour varies, points along those runs are sampled and averaged, and the result goes into the
 * context's border cache. Side values made on the way belong to the caller once a lookup succeeds,
 * and must then be released. The search for similar borders compares quantised side colours over
 * the arcs of the context.
 */
#include "TENG/TENG_BorderLookup.h"

#include <algorithm>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_ImageRecord.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/iTENG_ProcessorCoreBase.h"

// GetIds writes through raw pointers, so both vectors must have their full size before the call. A
// negative count gives an empty vector, while count1 and count2 keep the number as reported.
bool split_boundary_id(const TPDF_BoundaryID& id, int& count1, int& count2, std::vector<int>& ids1,
                       std::vector<int>& ids2) {
    count1 = id.GetFirstCount();
    count2 = id.GetSecondCount();
    ids1.assign(static_cast<std::size_t>(std::max(count1, 0)), 0);
    ids2.assign(static_cast<std::size_t>(std::max(count2, 0)), 0);
    return id.GetIds(ids1.data(), ids2.data());
}

// Compares the highest remaining position of each list; a tie means the lists share that position,
// so both drop below it and try again. With positions {5, 3} in a and {5, 2} in b, the first pass
// ties at 5. The second finds 3 in a and nothing at or above 3 in b, so the object at 3 wins with
// side 1.
int topmost_unshared_object(const TENG_Context& c, const int* a, int na, const int* b, int nb, int& object,
                            int& side) {
    auto pos = [&](int k) { return c.Obj(k).z; };
    // With at most one object per list no search is needed. An empty list counts as position -1,
    // so a lone object wins against it, and two empty lists tie and give 0.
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
        // Positions in b below bestA cannot win, so they are passed over and bestB stays -1. That
        // leaves a tie or a higher bestB as the outcomes in which b matters.
        for (int i = 0; i < nb; ++i)
            if (pos(b[i]) < limit && pos(b[i]) >= bestA && pos(b[i]) > bestB) {
                bestB = pos(b[i]);
                objB = b[i];
            }
        if (bestA < 0 && bestB < 0) return 0;
        if (bestB == bestA) {
            // The limit is exclusive and drops with each tie, so the shared position is not seen
            // again and the loop must end.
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

// When this returns false, the caller has nothing to release. When it returns true, object1 and
// object2 are both the caller's, and they are ordered by the topmost object and not by the
// identifier; sideFlag tells how to map them back.
bool resolve_boundary_id(const TPDF_BoundaryID& id, TENG_Context& c, int& topmost, int& object1, int& object2,
                         int& sideFlag) {
    int n1 = 0, n2 = 0;
    std::vector<int> ids1, ids2;
    split_boundary_id(id, n1, n2, ids1, ids2);
    if (n1 + n2 == 0) return false;
    std::vector<int> k1(ids1.size()), k2(ids2.size());
    if (!ids_to_indices(c, n1, ids1.data(), k1.data()) || !ids_to_indices(c, n2, ids2.data(), k2.data())) return false;
    // Usable object indices run from 1 to count - 1. The check has to come before the search for
    // the topmost object, which reads the position of each index without testing it.
    for (const std::vector<int>* l : {&k1, &k2})
        for (int k : *l)
            if (k <= 0 || k >= c.objects.count) return false;
    int side = 0;
    if (!topmost_unshared_object(c, k1.data(), n1, k2.data(), n2, topmost, side)) return false;
    // If the topmost object is in the second list, side is 2: own becomes k2, object1 describes
    // the second side and sideFlag is 0.
    const std::vector<int>& own = side == 1 ? k1 : k2;
    const std::vector<int>& other = side == 1 ? k2 : k1;
    if (!side_value_of_objects(c, own.data(), static_cast<int>(own.size()), object1)) return false;
    if (!side_value_of_objects(c, other.data(), static_cast<int>(other.size()), object2)) {
        // The first side value already exists at this point and would be left behind, since the
        // caller releases nothing after a failure.
        release_side_values(c, object1, 0);
        return false;
    }
    sideFlag = side == 1 ? 1 : 0;
    return true;
}

// Walks each ring of the object once and joins neighbouring arcs that have b on one side and cc on
// the other. The runs are appended, so the caller clears the list when it wants this object's runs
// alone.
void collect_record_borders(TENG_Context& c, int a, int b, int cc, std::vector<TENG_Run>& runs) {
    if (a <= 0 || a >= c.objects.count) return;
    const TENG_Object& o = c.Obj(a);
    // The two sides may lie either way round, because the direction of an arc does not tell which
    // of them is on its right. Arcs with a non-zero spec do not count as border.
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
        // Starting inside a run would report it in two pieces. Say arcs 5, 0 and 1 of a six-arc
        // ring separate the sides and start is 0: the search moves over 0 and 1 and stops at 2.
        // The walk from 2 then meets arc 5 and records one run from 5 with end arc 2.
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
                // The test against begin stops the walk when the whole ring separates the sides.
                // The run then has equal first and end arcs, which sample_border_runs reads as a
                // full turn and not as an empty run.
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

// The list is cut to the ink count in the order side_objects delivers it, before sorting. Equal
// paint positions are ordered by object index, so the result does not depend on how the sort
// treats ties.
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
    // The identifier named known objects, but they do not meet along an arc of the topmost one.
    // The side values are released here because false tells the caller that it owns nothing.
    if (runs.empty()) {
        release_side_values(c, o1, o2);
        return false;
    }
    arc = runs[0].first_arc;
    // Back from topmost-first order to the identifier's order: with flag 0 the topmost object is
    // on the second side, so o2 is the first side's value.
    first = flag ? o1 : o2;
    second = flag ? o2 : o1;
    orientation = flag;
    return true;
}

// The arc serves only to find the object that owns its path. An arc out of range gives border 0,
// which makes average_border_colours look for the border object itself. A non-zero mode asks for
// stacked sides to be mixed.
int border_tints(TENG_Context& c, int arc, int first, int second, float* tA, float* tB, int mode) {
    const int border = arc >= 0 && arc < c.arcs.Count() ? c.CSpath(c.arcs[arc].spath).owner : 0;
    return average_border_colours(c, border, first, second, tA, tB, mode ? 2 : 0);
}

// ---- colours along a border ----

namespace TENG_BorderLookup_impl {

// An object that supplies inks of a varying side, with the side mask (1 A,
// 2 B, 3 both), its placement in the context's colour sources (-1 none) and
// the transform from page space into its processor core's space.
struct VaryingObject {
    int object = 0;
    int mask = 0;
    int source = -1;
    GRPH_Matrix toCore;
};

// Work arrays kept with the context across calls.
struct AverageScratch : TENG_WorkRecord {
    std::vector<double> sideA, sideB;
    // For each ink, the index of the object that supplies it; 0 or less means that no object has
    // to be sampled for that ink.
    std::vector<int> suppliersA, suppliersB;
    std::vector<VaryingObject> varying;
    std::vector<TENG_Run> runs;
    // Sums of weight times tint for each ink, divided by the total weight once the walk is over.
    std::vector<double> sumA, sumB;
    std::vector<int> membersA, membersB;
    std::vector<float> cachedA, cachedB;
    TENG_ColourEntries inks;
};

AverageScratch& Scratch(TENG_Context& c) { return work_record<AverageScratch>(c); }

// Follows a placement to its image record and on to the processor core, and gives null as soon as
// an index is out of range or the handle is empty. dx and dy are set only when a core is returned.
iTENG_ProcessorCoreBase* CoreOf(TENG_Context& c, int source, double& dx, double& dy) {
    if (source < 0 || static_cast<std::size_t>(source) >= c.image_placements.size()) return nullptr;
    const TENG_ImagePlacement& p = c.image_placements[static_cast<std::size_t>(source)];
    if (p.record < 0 || static_cast<std::size_t>(p.record) >= c.image_records.size()) return nullptr;
    const TENG_ImageRecord& r = c.image_records[static_cast<std::size_t>(p.record)];
    if (r.handle.IsEmpty()) return nullptr;
    dx = p.dx;
    dy = p.dy;
    return r.handle.Get();
}

// Content that cannot be read again (samples released and broken on
// reloading): the object keeps its average colour.
void SamplingFailed(const TENG_Context& c, int object, const GLIB_Exception& e) {
    GLIB_TRACE(GLIB_TRACE_ERROR, "average_border_colours: the colour of object " << c.Obj(object).id
                                                                                  << " cannot be sampled: "
                                                                                  << e.GetDeveloperMessageNarrow());
}

// Lists an object once however many inks it supplies, so that it is read once per sample point. An
// object that supplies one ink on side A and another on side B ends up with mask 3. Objects
// without a core are listed too, with source -1, and get their average colour later.
void AddVarying(TENG_Context& c, const std::vector<int>& suppliers, int mask, std::vector<VaryingObject>& list) {
    for (int o : suppliers) {
        if (o <= 0) continue;
        auto it = std::find_if(list.begin(), list.end(), [&](const VaryingObject& v) { return v.object == o; });
        if (it != list.end()) {
            it->mask |= mask;
            continue;
        }
        VaryingObject v;
        v.object = o;
        v.mask = mask;
        double dx = 0, dy = 0;
        if (iTENG_ProcessorCoreBase* core = CoreOf(c, c.Obj(o).image, dx, dy)) {
            try {
                v.toCore = core->GetInverseMatrix();
                v.toCore.Translate(-dx, -dy);
                // Set last, so that a matrix call that throws leaves source at -1 and the object
                // out of the sampling.
                v.source = c.Obj(o).image;
            } catch (const GLIB_Exception& e) {
                // This one code must reach the caller. Any other GLIB_Exception costs only this
                // object its sampling.
                if (e.GetCode() == 1206003) throw;
                SamplingFailed(c, o, e);
            }
        }
        list.push_back(v);
    }
}

}  // namespace TENG_BorderLookup_impl

double sample_border_runs(TENG_Context& c, const std::vector<TENG_Run>& runs, const TENG_BorderSampler& sample) {
    double total = 0, largestStep = 0;
    for (const TENG_Run& run : runs) {
        if (run.first_arc < 0 || run.end_arc < 0) continue;
        TENG_Position pos = arc_position(c.arcs[run.first_arc]);
        const TENG_Position end = arc_position(c.arcs[run.end_arc]);
        if (run.first_arc == run.end_arc) {
            // A closed run: start a little further on so that it counts its whole length.
            double d = 10 * c.CoordTol();
            TENG_Position moved;
            if (advance_position(c, run.spath, pos, d, moved)) pos = moved;
        }
        const double L = arc_length_between(c, run.spath, pos, end);
        // The step never shrinks from one run to the next, so the order of the runs matters. A
        // first run of length 10 gets step 0.72 and 14 samples, which add 10.08 to the total. A
        // run of length 0.5 gets one sample that weighs 0.5. After a run with step 5, a run of
        // length 10 gets 3 samples of weight 5.
        const double step = std::max({0.05 * L, 0.72, largestStep});
        largestStep = step;
        const int S = static_cast<int>(L / step + 1);
        const double weight = S == 1 ? L : step;
        total += S * weight;
        for (int k = 0; k < S; ++k) {
            if (k > 0) {
                double d = step;
                TENG_Position next;
                if (!advance_position(c, run.spath, pos, d, next)) break;
                pos = next;
            }
            sample(point_at_position(c, run.spath, pos.seg, pos.piece, pos.l), weight);
        }
    }
    return total;
}

// Fills tA and tB, which need room for ink_count values, and returns 1, or 0 when the colours
// cannot be had. Flat sides are done at once; varying sides come from the cache or from sampling
// along the border. A border of 0 or less means that the border object is to be found here.
int average_border_colours(TENG_Context& c, int border, int a, int b, float* tA, float* tB, int mode) {
    using namespace TENG_BorderLookup_impl;
    AverageScratch& w = Scratch(c);
    const int n = c.ink_count;
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    const int ra = resolve_side(c, a), rb = resolve_side(c, b);
    bool varyA = false, varyB = false;
    if (!side_tints(c, ra, w.sideA, &w.suppliersA, varyA) || !side_tints(c, rb, w.sideB, &w.suppliersB, varyB))
        return 0;
    // These tints stay in place for a flat side and for inks that no object supplies; later steps
    // overwrite only what varies. Negative tints count as 0.
    for (std::size_t i = 0; i < nn; ++i) {
        tA[i] = static_cast<float>(std::max(0.0, w.sideA[i]));
        tB[i] = static_cast<float>(std::max(0.0, w.sideB[i]));
    }
    const bool mixing = mode != 0 && (TENG_IsStacked(a) || TENG_IsStacked(b));
    auto finish = [&]() {
        if (mixing) mix_group_stacks(c, a, b, tA, tB, mode == 2 ? 1 : 0);
        return 1;
    };
    if (!varyA && !varyB) return finish();

    // Sampled before for this pair of sides.
    {
        std::vector<float>& ca = w.cachedA;
        std::vector<float>& cb = w.cachedB;
        // The value -1 marks a side that the cache did not fill, which the tests against -0.5
        // below detect. A varying side that is still unfilled makes the lookup count as a miss.
        ca.assign(nn > 0 ? nn : 1, -1.0f);
        cb.assign(ca.size(), -1.0f);
        if (border_cache_lookup(c, ra, rb, ca.data(), cb.data()) && (!varyA || n == 0 || ca[0] > -0.5f) &&
            (!varyB || n == 0 || cb[0] > -0.5f)) {
            if (varyA) std::copy(ca.begin(), ca.begin() + n, tA);
            if (varyB) std::copy(cb.begin(), cb.begin() + n, tB);
            return finish();
        }
    }

    if (border <= 0) {
        side_objects(c, ra, w.membersA, nullptr, 0);
        side_objects(c, rb, w.membersB, nullptr, 0);
        if (static_cast<int>(w.membersA.size()) > n) w.membersA.resize(nn);
        if (static_cast<int>(w.membersB.size()) > n) w.membersB.resize(nn);
        int side = 0;
        border = 0;
        if (!topmost_unshared_object(c, w.membersA.data(), static_cast<int>(w.membersA.size()), w.membersB.data(),
                                     static_cast<int>(w.membersB.size()), border, side))
            return 0;
    }

    w.varying.clear();
    if (varyA) AddVarying(c, w.suppliersA, 1, w.varying);
    if (varyB) AddVarying(c, w.suppliersB, 2, w.varying);

    // The runs where the two sides meet on the border object: the arcs carry
    // the side values as given; sides made up for the question (composites of
    // a stack's prefix) are looked for as resolved.
    w.runs.clear();
    collect_record_borders(c, border, a, b, w.runs);
    if (w.runs.empty() && (a != ra || b != rb)) collect_record_borders(c, border, ra, rb, w.runs);
    // tA and tB already hold the plain side tints here, so a caller has to test the result and
    // cannot judge by the arrays.
    if (w.runs.empty()) return 0;

    w.sumA.assign(nn, 0.0);
    w.sumB.assign(nn, 0.0);
    const double total = sample_border_runs(c, w.runs, [&](const TENG_Point& p, double weight) {
        for (VaryingObject& v : w.varying) {
            if (v.source < 0) continue;
            double dx = 0, dy = 0;
            iTENG_ProcessorCoreBase* core = CoreOf(c, v.source, dx, dy);
            if (!core) continue;
            double x = p.x, y = p.y;
            v.toCore.TransformPoint(x, y);
            try {
                core->GetInksAt(GRPH_Point(x, y), w.inks);
            } catch (const GLIB_Exception& e) {
                if (e.GetCode() == 1206003) throw;
                SamplingFailed(c, v.object, e);
                // Takes the object out of the remaining samples. settle then sees no source for it
                // and uses its average colour, ignoring the part already summed.
                v.source = -1;
                continue;
            }
            for (std::size_t i = 0; i < nn && i < w.inks.size(); ++i) {
                if (!(w.inks[i].flags & 1)) continue;
                // A core may report inks that another object supplies on this side, so a tint is
                // added only where this object is the supplier of that ink.
                if ((v.mask & 1) && w.suppliersA[i] == v.object) w.sumA[i] += weight * w.inks[i].tint;
                if ((v.mask & 2) && w.suppliersB[i] == v.object) w.sumB[i] += weight * w.inks[i].tint;
            }
        }
    });
    // Inks of objects without a colour source, and borders without length,
    // take the object's average colour.
    auto settle = [&](bool varies, const std::vector<int>& suppliers, const std::vector<double>& sums, float* t) {
        if (!varies) return;
        for (std::size_t i = 0; i < nn; ++i) {
            const int o = suppliers[i];
            if (o <= 0) continue;
            const bool sampled = total > 1e-12 && std::any_of(w.varying.begin(), w.varying.end(), [&](const VaryingObject& v) {
                                     return v.object == o && v.source >= 0;
                                 });
            double value = 0;
            if (sampled) {
                // The weighted mean along the border: two samples of weight 5 with tints 0.2 and
                // 0.6 sum to 4, and 4 / 10 gives 0.4. The test on total above keeps a border
                // without length from dividing by zero.
                value = sums[i] / total;
            } else if (c.Obj(o).tint_index >= 0) {
                value = c.Tints(c.Obj(o).tint_index)[i];
            }
            t[i] = static_cast<float>(std::clamp(value, 0.0, 1.0));
        }
    };
    settle(varyA, w.suppliersA, w.sumA, tA);
    settle(varyB, w.suppliersB, w.sumB, tB);
    // Stored before finish, so the cache holds tints without stack mixing. A cache hit also ends
    // in finish and mixes for its own mode; storing mixed values would mix them twice.
    border_cache_store(c, a, b, varyA ? tA : nullptr, varyB ? tB : nullptr);
    return finish();
}

namespace {
// A side value's colour as find_like_borders compares it.
struct LikeSide {
    bool nonFlat = false;
    // True when the side has something to see in the compared inks; a non-flat side always counts
    // as showing.
    bool shows = false;
    std::vector<int> q;     // quantised tints (0 for inks of a non-flat side's objects)
    std::vector<int> objs;  // per-ink objects of a non-flat side
};

// Overwrites the fields of out, so one LikeSide can be reused from arc to arc, as
// find_like_borders does.
bool LikeSideOf(TENG_Context& c, int v, const std::vector<char>& compared, LikeSide& out) {
    std::vector<double> t;
    bool nonFlat = false;
    if (!side_tints(c, v, t, &out.objs, nonFlat)) return false;
    out.nonFlat = nonFlat;
    out.shows = nonFlat;
    out.q.assign(t.size(), 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Inks that an object supplies have no single tint to compare. They keep 0 here, and
        // LikeSidesMatch compares the supplying objects instead.
        if (nonFlat && out.objs[i] != 0) continue;
        // Rounds to steps of 0.005, so small differences do not separate borders: 0.501 gives 100,
        // the same as 0.5, while 0.002 gives 0 and does not count as showing.
        out.q[i] = static_cast<int>(std::trunc(t[i] / 0.005 + 0.5));
        if (compared[i] && out.q[i] > 0) out.shows = true;
    }
    return true;
}

bool LikeSidesMatch(const LikeSide& v, const LikeSide& side, const std::vector<char>& compared) {
    if (v.nonFlat != side.nonFlat) return false;
    for (std::size_t i = 0; i < compared.size(); ++i) {
        if (!compared[i]) continue;
        if (v.nonFlat && v.objs[i] != side.objs[i]) return false;
        if (v.q[i] != side.q[i]) return false;
    }
    return true;
}
}  // namespace

// Builds each side's colour by stacking its objects, then, with decide, puts the averaged border
// tints over them. A side that names an unknown object stays unpainted, with zero tints and
// sources of -1.
void border_colours(TENG_Context& c, const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                    bool decide) {
    const int n = c.ink_count;
    const std::size_t cap = static_cast<std::size_t>(n + 10);
    std::vector<std::int32_t> ids[2];
    ids[0].resize(static_cast<std::size_t>(std::max(id.GetFirstCount(), 0)));
    ids[1].resize(static_cast<std::size_t>(std::max(id.GetSecondCount(), 0)));
    id.GetIds(ids[0].data(), ids[1].data());
    std::vector<int> lists[2];
    bool present[2] = {true, true};
    for (int s = 0; s < 2; ++s) {
        // The cut comes after GetIds, which needs room for the full lists.
        if (ids[s].size() > cap) ids[s].resize(cap);
        for (std::int32_t x : ids[s]) {
            const int k = object_index_of(c, x);
            if (k <= 0) {
                present[s] = false;
                break;
            }
            lists[s].push_back(k);
        }
        if (ids[s].empty()) present[s] = true;
    }
    // The merge may shorten both lists, so the counts are passed in, changed, and used to trim the
    // vectors. It needs both sides complete and not empty.
    if (present[0] && present[1] && !lists[0].empty() && !lists[1].empty()) {
        int n1 = static_cast<int>(lists[0].size()), n2 = static_cast<int>(lists[1].size());
        merge_member_lists(c, lists[0].data(), n1, lists[1].data(), n2);
        lists[0].resize(static_cast<std::size_t>(n1));
        lists[1].resize(static_cast<std::size_t>(n2));
    }
    std::vector<float> tints[2];
    std::vector<unsigned char> painted[2];
    std::vector<int> sources[2];
    for (int s = 0; s < 2; ++s) {
        tints[s].assign(static_cast<std::size_t>(n), 0.0f);
        painted[s].assign(static_cast<std::size_t>(n), 0);
        sources[s].assign(static_cast<std::size_t>(n), -1);
        if (!present[s]) continue;
        stack_colour(c, lists[s], tints[s].data(), painted[s].data(), sources[s].data());
        // An ink that is painted with practically no tint gets source 0, which keeps it apart from
        // the -1 of an ink that was not painted.
        for (int i = 0; i < n; ++i)
            if (painted[s][static_cast<std::size_t>(i)] && tints[s][static_cast<std::size_t>(i)] < 1e-6f)
                sources[s][static_cast<std::size_t>(i)] = 0;
    }
    if (decide) {
        // The colours the trap decision sees along the border replace the stacked colours.
        int arc = -1, first = 0, second = 0, orientation = 0;
        if (border_sides(id, c, arc, first, second, orientation)) {
            std::vector<float> ta(static_cast<std::size_t>(n > 0 ? n : 1)), tb(ta);
            if (border_tints(c, arc, first, second, ta.data(), tb.data(), 1)) {
                // Only the tints are replaced; the painted flags and sources still come from the
                // stacking.
                std::copy(ta.begin(), ta.begin() + n, tints[0].begin());
                std::copy(tb.begin(), tb.begin() + n, tints[1].begin());
            }
            // Owed whether or not border_tints had a result, because border_sides succeeded.
            release_side_values(c, first, second);
        }
    }
    inks_to_colour_entries(n, tints[0].data(), painted[0].data(), a, sources[0].data());
    inks_to_colour_entries(n, tints[1].data(), painted[1].data(), b, sources[1].data());
}

// Compares the sides of each ordinary arc with those of the given border, in either orientation,
// and sorts the matches by whether their identifier is already among the trapped ones. Either list
// may be null when the caller does not want it. If the given border cannot be found, both lists
// stay as they were.
void find_like_borders(TENG_Context& c, const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                       std::vector<TPDF_BoundaryID>* untrapped) {
    const int n = c.ink_count;
    std::vector<char> compared(static_cast<std::size_t>(n), 1);
    if (!allInks)
        for (int i = 0; i < n; ++i)
            compared[static_cast<std::size_t>(i)] =
                i < static_cast<int>(c.inks.size()) && c.inks[static_cast<std::size_t>(i)].colorant_type == 0 ? 0 : 1;
    int arc0 = -1, first = 0, second = 0, orientation = 0;
    if (!border_sides(id, c, arc0, first, second, orientation)) return;
    LikeSide sides[2];
    const bool ok = LikeSideOf(c, resolve_side(c, first), compared, sides[0]) &&
                    LikeSideOf(c, resolve_side(c, second), compared, sides[1]);
    if (ok) {
        const bool anyNonFlat = sides[0].nonFlat || sides[1].nonFlat;
        LikeSide v;
        for (int a = 0; a < c.arcs.Count(); ++a) {
            const TENG_Arc& arc = c.arcs[a];
            if (arc.spec != 0 || arc.incl > 0) continue;
            const int rawR = arc_side_object(c, arc, 'r'), rawL = arc_side_object(c, arc, 'l');
            const int r = resolve_side(c, rawR), l = resolve_side(c, rawL);
            int target = -1;  // the border side the left value must match
            // Nothing lies to the right of this arc, so it can only match a border with one side
            // that shows nothing. The left value must then match the other side.
            if (r == 0) {
                if (sides[0].shows && sides[1].shows) continue;
                target = sides[0].shows ? 0 : 1;
            } else {
                if (!LikeSideOf(c, r, compared, v)) continue;
                if (v.nonFlat && !anyNonFlat) continue;
                const bool m0 = LikeSidesMatch(v, sides[0], compared), m1 = LikeSidesMatch(v, sides[1], compared);
                if (!m0 && !m1) continue;
                // The right value matched one side, so the left must match the opposite one: a
                // match with the second side (m1) makes the first side the target.
                target = m1 ? 0 : 1;
            }
            if (l == 0) {
                if (sides[target].shows) continue;
            } else {
                if (!LikeSideOf(c, l, compared, v) || !LikeSidesMatch(v, sides[target], compared)) continue;
            }
            // Stacked objects on either border must agree too, side for side.
            const int borderSides[2] = {first, second};
            // Equal tints are not enough for stacks. The pairs are passed in matching order, right
            // with the side opposite the target and left with the target.
            if ((TENG_IsStacked(rawR) || TENG_IsStacked(rawL) || TENG_IsStacked(first) || TENG_IsStacked(second)) &&
                !stacked_pairs_equal(c, rawR, rawL, borderSides[1 - target], borderSides[target], 1))
                continue;
            TPDF_BoundaryID found;
            make_boundary_id(c, rawR, rawL, found);
            if (c.trap_ids.Contains(found)) {
                if (trapped) trapped->push_back(found);
            } else if (untrapped) {
                untrapped->push_back(found);
            }
        }
    }
    // A border usually has many arcs, and each match adds the same identifier again. Sorting
    // brings equal ones together for unique; entries the caller already had in the list are sorted
    // in as well.
    for (std::vector<TPDF_BoundaryID>* list : {trapped, untrapped}) {
        if (!list) continue;
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    release_side_values(c, first, second);
}
