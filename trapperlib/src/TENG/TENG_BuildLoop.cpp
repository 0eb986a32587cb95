/*
 * Feeds page elements one by one into a TENG_Context and then builds the tables that depend on the
 * finished objects. Both build_loop overloads wrap their source in a callback for the shared
 * BuildLoop template, which skips unmarked elements, registers trap boundaries and passes marked
 * elements to Loop::Feed. A deferred build stops after the id index, and finish_deferred_build
 * must complete it. The complexity functions measure how crowded the geometry is and may lower
 * pardlim and rebuild it, which has to happen before the tables are made.
 */
#include "TENG/TENG_BuildLoop.h"

#include <algorithm>
#include <cmath>

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TraceSources.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

double Seconds() { return static_cast<double>(TENG_Engine().NowMilliseconds()) * 0.001; }

struct Loop {
    TENG_Context& c;
    const std::vector<std::string>& inks;
    TENG_SpathSet O, K;
    std::vector<float> tints;
    std::vector<unsigned char> presence;
    int z = 0;
    // A trap outline that waits for the next object element, which takes it along as its geometry
    // partner.
    CPDE_Element pending;
    bool hasPending = false;

    // One object element to the input. A broken invariant met in its
    // geometry (a FATAL trace, or the analysis giving up) fails this element
    // only; the page goes on.
    void Feed(const CPDE_Element& e, int id) {
        // Ids come from marks in files: ones the id index cannot hold are refused here.
        if (id < 0 || id > TENG_MaxObjectId) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "INVALID OBJECT ID " << id << " IGNORED");
            return;
        }
        // Array counts before the element goes in, so that a failed step can be taken back by
        // restoring them.
        const int before[7] = {c.objects.count, c.nspaths, c.spaths.count, c.segs.count,
                               c.lines.count,   c.cubics.count, c.tints.count};
        const bool entered = teng_object_step(id, [&] {
            if (hasPending) {
                // The pending trap is cleared before input_element runs. If that call fails, the
                // trap is gone with its element and does not attach itself to a later one.
                const CPDE_Element trap = pending;
                pending = CPDE_Element();
                hasPending = false;
                input_element({trap, &e}, c, {id, z, tints.data(), presence.data()}, inks, O, K);
            } else {
                input_element({e, nullptr}, c, {id, z, tints.data(), presence.data()}, inks, O, K);
            }
        });
        if (entered) return;
        // A failed step can leave half an element in the work sets, which are shared by all
        // elements, so they are emptied and given the context's tolerance again.
        O.Reset();
        K.Reset();
        O.tol = K.tol = c.tol;
        // The counts go back only if no object was added. Once the object count has grown, an
        // object may refer to the new paths and segments, and cutting them off would leave it
        // pointing past the end.
        if (c.objects.count == before[0]) {
            c.nspaths = before[1];
            c.spaths.count = before[2];
            c.segs.count = before[3];
            c.lines.count = before[4];
            c.cubics.count = before[5];
            c.tints.count = before[6];
        }
    }
};
}  // namespace

namespace {
bool IsUnpaintedPath(const CPDE_Element& e) {
    return e.Type() == CPDE_PathType && e.AsPath()->PaintOperator() == CPDF_Op_n;
}
}  // namespace

namespace {
// The elements a build whose strings may wait keeps before it gives up
// waiting when no string waits yet.
constexpr std::size_t kKeptWithoutWaiting = 2000;

// The loop over the elements that next() hands out (false: no more).
template <class Next>
bool BuildLoop(Next&& next, TENG_Context& c, const std::vector<std::string>& inks, bool deferArrangement) {
    Loop L{c, inks, {}, {}, {}, {}, 0, CPDE_Element(), false};
    prepare_work_set(L.O, c);
    prepare_work_set(L.K, c);
    // At least one entry, so that data() points at real storage even without inks.
    L.tints.assign(static_cast<std::size_t>(std::max(c.ink_count, 1)), 0.0f);
    L.presence.assign(static_cast<std::size_t>(std::max(c.ink_count, 1)), 0);
    TENG_ComplexityState state;
    int elements = 0;
    int lastId = 1;
    bool first = true;
    bool registering = false;
    const double start = Seconds();
    double lastCheck = start;
    // Clears the flag on every way out, including an exception thrown from inside the loop.
    struct Deferring {
        TENG_Context& c;
        ~Deferring() { c.defer_arrangement = 0; }
    } deferring{c};
    c.defer_arrangement = deferArrangement ? 1 : 0;
    CPDE_Element e;
    while (next(e)) {
        TENG_PollCancel();
        if (e.IsEmpty()) continue;
        ++elements;
        int kind = 0;
        const int id = TPDF_GetObjectID(e, &kind);
        // The check walks all objects and clusters, so it runs at most once in about 30 seconds. A
        // deferred build skips it, since its objects are not arranged yet.
        if (kind == 0 && !deferArrangement) {
            const double now = Seconds();
            if (now - lastCheck > 30.0) {
                complexity_check(c, state, now - lastCheck, elements);
                lastCheck = now;
            }
        }
        // One attempt only: the first element that is not empty decides, even if it has no
        // resources.
        if (first) {
            const GLOB_Object resources = e.Resources().GetObject();
            if (!resources.IsNullHandle()) c.scratch_doc = resources.GetDoc();
            first = false;
        }
        if (e.Type() != CPDE_TextObjectType) {
            if (id == 0) {
                const TPDF_BoundaryID boundary = TPDF_GetTrapBoundaryID(e);
                if (!boundary.IsEmpty()) {
                    // Opened with the first boundary found and closed by end_incr after the loop,
                    // so a page without traps leaves trap_ids alone.
                    if (!registering) {
                        c.trap_ids.start_incr();
                        registering = true;
                    }
                    c.trap_ids.add1(boundary, side_sign(TPDF_GetTrapRecord(e).direction));
                }
                // Only a trap outline that paints nothing (a path painted
                // with "n") waits for the element painted through it; a
                // filled trap is complete, and the object after it keeps its
                // own geometry.
                if (!L.hasPending && TPDF_IsCommonBorderTrap(e) && IsUnpaintedPath(e)) {
                    L.pending = e;
                    L.hasPending = true;
                }
                continue;
            }
            if (id == -1) continue;
            lastId = id;
            L.Feed(e, id);
        } else {
            const CPDE_TextObjectElement* text = e.AsTextObject();
            if (text) {
                for (CPDE_TextObjectElement::Iterator it(*text); !it.AtEnd(); it.Next()) {
                    if (!it.IsTextString()) continue;
                    const CPDE_Element s = it.Current();
                    // A string without a mark of its own belongs to the text object's mark.
                    int sid = TPDF_GetObjectID(s, nullptr);
                    if (sid == 0) sid = id;
                    if (sid == 0) continue;
                    lastId = sid;
                    L.Feed(s, sid);
                    // An id above the last object id is still fed, but it ends the build. This
                    // leaves the text object, and the same test after the branch leaves the outer
                    // loop.
                    if (lastId > TENG_LastObjectId) break;
                }
            }
        }
        if (lastId > TENG_LastObjectId) break;
    }
    c.defer_arrangement = 0;
    if (deferArrangement) {
        if (registering) c.trap_ids.end_incr();
        build_id_index(c);
        // Every object waits; finish_deferred_build arranges them.
        c.arrange_from = 1;
        return true;
    }
    // A last check before the tables, because a rebuild of the geometry would make tables built
    // earlier out of date.
    complexity_check(c, state, Seconds() - start, elements);
    if (registering) c.trap_ids.end_incr();
    build_id_index(c);
    rebuild_side_table(c);
    build_composite_classes(c);
    build_lookalike_groups(c);
    // Set after the tables are complete, so an exception while building them does not mark them as
    // built.
    c.side_tables_built = 1;
    return true;
}
}  // namespace

bool build_loop(CPDE_ElementParser& parser, TENG_Context& c, const std::vector<std::string>& inks,
                bool deferArrangement, std::vector<CPDE_Element>* kept) {
    // The input enters a form whole only when it embeds other data (raster
    // images, CEPS data, bypass proxies, transparency groups, OPI proxies);
    // every other form is read in place, whatever the caller's parser was
    // set to, so that what it paints becomes objects of the page.
    parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0.0));
    if (kept) kept->clear();
    // Resets lazy_outlines on every way out of the function, whether the build returns or throws.
    struct Lazy {
        TENG_Context& c;
        ~Lazy() { c.lazy_outlines = 0; }
    } lazy{c};
    c.lazy_outlines = kept ? 1 : 0;
    return BuildLoop(
        [&](CPDE_Element& e) {
            if (!parser.ParseNext()) return false;
            e = parser.Current();
            if (!c.lazy_outlines || e.IsEmpty()) return true;
            kept->push_back(e);
            // A page whose first elements hold no string that waits (shapes,
            // images) is built whole: keeping all its elements alive would
            // only cost memory.
            if (kept->size() >= kKeptWithoutWaiting && c.lazy_objects.empty()) {
                c.lazy_outlines = 0;
                // Swapping with a new vector frees the storage, which clear() would keep. The
                // caller then finds kept empty, and with lazy_outlines at 0 no later element is
                // added.
                std::vector<CPDE_Element>().swap(*kept);
            }
            return true;
        },
        c, inks, deferArrangement);
}

bool build_loop(const std::vector<CPDE_Element>& elements, TENG_Context& c, const std::vector<std::string>& inks,
                bool deferArrangement) {
    std::size_t at = 0;
    return BuildLoop(
        [&](CPDE_Element& e) {
            if (at >= elements.size()) return false;
            e = elements[at++];
            return true;
        },
        c, inks, deferArrangement);
}

// Second half of a build made with deferArrangement. The objects are arranged first, because the
// complexity check and the tables read the arranged geometry; the id index is built again since
// the check may have rebuilt the objects.
void finish_deferred_build(TENG_Context& c) {
    arrange_pending(c);
    TENG_ComplexityState state;
    complexity_check(c, state, 0.0, 0);
    build_id_index(c);
    rebuild_side_table(c);
    build_composite_classes(c);
    build_lookalike_groups(c);
    c.side_tables_built = 1;
}

// Gathers the size and extent of the largest cluster, the path with the most arcs, and the
// smallest mean arc length among paths with many arcs.
void complexity_statistics(TENG_Context& c, TENG_ComplexityStats& s) {
    s = TENG_ComplexityStats{};
    for (int cl = 0; cl < c.clusters.count; ++cl) {
        const int m = cluster_size(c, cl);
        if (m > s.largest_cluster) {
            s.largest_cluster = m;
            s.cluster = cl;
        }
    }
    for (int k = 1; k < c.objects.count; ++k) {
        const TENG_Object& o = c.Obj(k);
        for (int sp = o.first_spath; sp < o.first_spath + o.spath_count; ++sp) {
            const int arcs = c.CSpath(sp).arc_count;
            if (arcs > s.most_arcs) {
                s.most_arcs = arcs;
                s.most_arcs_spath = sp;
            }
            if (arcs > 200) {
                TENG_Box b;
                spath_bounds(sp, c, b, 1);
                // Estimates the mean arc length from the perimeter of the bounding box. A box of 3
                // by 2 with 250 arcs gives 2 * 5 / 250 = 0.04. Paths of up to 200 arcs are left
                // out, so short arcs on small shapes do not count.
                const double L = 2.0 * ((b.xmax - b.xmin) + (b.ymax - b.ymin)) / arcs;
                if (L < s.smallest_mean_arc) {
                    s.smallest_mean_arc = L;
                    s.smallest_mean_spath = sp;
                    s.smallest_mean_arcs = arcs;
                }
            }
        }
    }
    if (s.cluster >= 0) {
        TENG_Box b = TENG_EmptyBox;
        bool any = false;
        for (int m = bucket_first(c, s.cluster); m >= 0; m = bucket_next(c)) {
            const TENG_CrossPoint& p = c.XPoint(m);
            if (p.arc_a < 0 || p.arc_a >= c.arcs.Count()) continue;
            extend_box(c.arcs[p.arc_a].x, c.arcs[p.arc_a].y, b);
            any = true;
        }
        // Without a usable crossing point the box is still the empty one and has no meaningful
        // diagonal.
        if (any) s.diagonal = std::hypot(b.xmax - b.xmin, b.ymax - b.ymin);
    }
}

// A cluster of 1000 is enough by itself; from 500 on it must also be spread out or have tiny arcs.
// The last term is false once pardlim has been lowered to 0.1 * baseLimit, as 0.099 is less than
// 0.1, so the same reduction is not asked for twice.
bool very_complex(const TENG_ComplexityStats& s, double pardlim, double baseLimit) {
    const int M = s.largest_cluster;
    return M >= 500 && (M >= 1000 || s.diagonal >= 10.0 || s.smallest_mean_arc <= 0.06) &&
           pardlim * 0.99 >= 0.1 * baseLimit;
}

// Makes at most one attempt per state: once kept or given_up is set, later calls only note the
// element count.
void complexity_check(TENG_Context& c, TENG_ComplexityState& state, double seconds, int elementCount) {
    (void)seconds;
    if (state.kept || state.given_up) {
        state.element_count = elementCount;
        return;
    }
    TENG_ComplexityStats stats;
    complexity_statistics(c, stats);
    const double base = c.tol;
    if (very_complex(stats, c.pardlim, base)) {
        GLIB_Trace(GLIB_TRACE_WARNING, " VERY COMPLEX. REDUCING pardlim AND REBOOTING", TENG_kTraceSourceIO, __LINE__);
        state.saved_pardlim = c.pardlim;
        c.pardlim = 0.1 * base;
        const int last = c.objects.count - 1;
        if (reboot_allgeo(c, last, 0)) {
            TENG_ComplexityStats after;
            complexity_statistics(c, after);
            // The lower limit stays only if the largest cluster shrank enough. From 900 to 700 it
            // stays, as 1.2 * 700 is 840; from 900 to 800 it is undone, as 960 is more than 900.
            if (stats.largest_cluster >= 1.2 * after.largest_cluster) {
                state.kept = 1;
            } else {
                // pardlim must be back before the second reboot, which rebuilds the geometry with
                // the limit then in force.
                c.pardlim = state.saved_pardlim;
                GLIB_Trace(GLIB_TRACE_WARNING, " CHANGING PARDLIM WAS USELESS. UNDONE", TENG_kTraceSourceIO, __LINE__);
                reboot_allgeo(c, last, 0);
                state.given_up = 1;
            }
        } else {
            c.pardlim = state.saved_pardlim;
            GLIB_Trace(GLIB_TRACE_WARNING, " REBOOT FAILED", TENG_kTraceSourceIO, __LINE__);
            reboot_allgeo(c, last, 0);
            state.given_up = 1;
        }
    }
    state.element_count = elementCount;
}
