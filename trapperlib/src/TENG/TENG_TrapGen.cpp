/*
 * Finds the borders and objects of a page that need a trap, puts them in paint order and writes
 * the trap elements. New borders are gathered by walking the objects' outline rings into runs of
 * arcs with the same two sides; records supply runs or whole objects instead. Both feed
 * trap_candidates, which orders the runs, joins neighbours with equal sides and works within one
 * increment of the trap-id table. Existing traps take another way: retrap_existing rebuilds them
 * from their own elements. The passes run inside GuardedPass, which puts the context's state back
 * on an exception.
 */
#include "TENG/TENG_TrapGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathOperator.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapInks.h"
#include "TENG/TENG_TrapShape.h"
#include "TENG/TENG_TrapWriter.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace TENG_TrapGen_impl {

// Object traps sort after the borders of their level.
constexpr std::int32_t kObjectTrapSortKey = 999999999;
// Runs between the same two objects joined into one trap element at most.
constexpr int kMaxJoinedPieces = 20;

void report_trap_progress(double f) {
    GNRC_CancelCallback* cb = TENG_Engine().cancel;
    if (cb) cb->ReportProgress(f);
}

int ArcRight(TENG_Context& c, int arc) { return arc_side_object(c, c.arcs[arc], 'r'); }
int ArcLeft(TENG_Context& c, int arc) { return arc_side_object(c, c.arcs[arc], 'l'); }
bool NoTrap(const TENG_Context& c, int arc) { return c.arcs[arc].spec != 0; }

// Whether every piece of an arc lies on or beyond an edge of the page (the
// box the engine was given; its own box is one unit larger on every side).
// The paper there is not printed, so such an arc is no border between inks,
// and a trap along it would only paint into the page along its edge.
bool BeyondPageEdge(const TENG_Context& c, int spath, int arc) {
    // The box is used as xmin, ymin, xmax, ymax, an order unlike that of TENG_Box.
    double box[4];
    context_page_box(c, box);
    const double tol = c.pardlim;
    // One bit per edge: 1 for low x, 2 for low y, 4 for high x, 8 for high y, with the
    // part-distance limit as slack. A point in the low corner gives 3, a point well inside gives
    // 0.
    auto side = [&](double x, double y) {
        int bits = 0;
        if (x <= box[0] + tol) bits |= 1;
        if (y <= box[1] + tol) bits |= 2;
        if (x >= box[2] - tol) bits |= 4;
        if (y >= box[3] - tol) bits |= 8;
        return bits;
    };
    const TENG_Arc& a = c.arcs[arc];
    // An arc that starts inside the page is settled here, before its path is built.
    if (side(a.x, a.y) == 0) return false;
    GRPH_Path path;
    append_arc_run(c, spath, arc, next_arc(c, spath, arc), 1, path);
    // A line or a curve lies beyond an edge when its end points (and control
    // points) all do: each edge bounds a half-plane.
    int bits = 0;
    // The bits of a piece's points are combined by AND, so what remains is an edge that all of
    // them lie beyond. A line from the low x edge (1) to the low corner (3) keeps 1; one from the
    // low x edge (1) to the low y edge (2) gives 0, because it cuts across the page corner.
    for (int i = 0, at = 0; i < path.GetOperatorCount(); ++i) {
        const int code = path.GetOperator(i);
        const int n = GRPH_OperatorPointCount(code);
        // With all bits set, the AND below leaves just the bits of the start point.
        if (code == GRPH_OpMoveTo) bits = 15;
        for (int k = 0; k < n; ++k, ++at) bits &= side(path.GetPoint(at).x, path.GetPoint(at).y);
        if (code == GRPH_OpMoveTo || n == 0) continue;
        if (bits == 0) return false;
        // The next piece starts at this one's end.
        bits = side(path.GetPoint(at - 1).x, path.GetPoint(at - 1).y);
    }
    return true;
}

// An arc whose border gets no new trap.
bool Untrappable(const TENG_Context& c, int spath, int arc) { return NoTrap(c, arc) || BeyondPageEdge(c, spath, arc); }

// The state of the arrangement and the trap-id table at the start of a pass,
// put back when the pass fails.
struct PassGuard {
    TENG_Context& c;
    double tolerance;
    double engineTolerance;
    // Element counts of the context's tables at the start; whatever a pass appends lies above
    // them.
    int composites, stacked, members, tints;
    bool done = false;

    explicit PassGuard(TENG_Context& ctx)
        : c(ctx),
          tolerance(ctx.CoordTol()),
          engineTolerance(TENG_Engine().coordinateTolerance),
          composites(ctx.composites.count),
          stacked(ctx.stacked.count),
          members(ctx.members.count),
          tints(ctx.tints.count) {}
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

    // Leaves the table as it was before the pass, the borders taken out
    // before it back in place.
    void Fail() noexcept {
        // Undoes at most once. GuardedPass also sets done after a success, so a finished pass is
        // not undone.
        if (done) return;
        done = true;
        // Fail is noexcept, so an exception leaving it would end the program. It is swallowed
        // here, and GuardedPass rethrows the one that stopped the pass.
        try {
            if (c.trap_ids.InIncrement()) c.trap_ids.AbortIncrement();
            c.trap_ids.RestoreBackup();
            // The arrays handed to SetTrapRecords and SetScope are locals of the pass and are gone
            // by the time Fail runs, so the table must not go on using them.
            c.trap_ids.ClearTrapRecords();
            c.trap_ids.ClearScope();
            c.CoordTol() = tolerance;
            TENG_Engine().coordinateTolerance = engineTolerance;
            if (c.arcs.CheckpointOpen()) probe_end(c);
            // Counts are only lowered: entries the pass added are dropped, while a table that
            // shrank is left alone.
            if (c.composites.count > composites) c.composites.count = composites;
            if (c.stacked.count > stacked) c.stacked.count = stacked;
            if (c.members.count > members) c.members.count = members;
            if (c.tints.count > tints) c.tints.count = tints;
        } catch (...) {
        }
    }
};

// The objects that make up a side value, in ascending paint position.
void SideMembers(TENG_Context& c, int v, std::vector<int>& out) {
    // A side value that resolves to 0 gives an empty list. Otherwise back() is the topmost member,
    // which order_candidates relies on.
    out.clear();
    const int r = resolve_side(c, v);
    if (r == 0) return;
    members_in_paint_order(c, r, out);
}

// The object standing for a side value in the sort: a group entry's
// reference, the topmost member of a composite.
int PlainObject(TENG_Context& c, int v) {
    // A negative value has to be looked up through its members; 0 comes back when it has none.
    const int r = resolve_side(c, v);
    if (r >= 0) return r;
    std::vector<int> m;
    members_in_paint_order(c, r, m);
    return m.empty() ? 0 : m.back();
}

void AddCandidate(std::vector<TENG_BorderCandidate>& out, int kind, int a, int b, double direction, double width,
                   int record, int spath, int firstArc, int endArc) {
    TENG_BorderCandidate k{};
    k.kind = kind;
    k.a = a;
    k.b = b;
    k.direction = direction;
    k.width = width;
    k.record = record;
    k.spath = spath;
    k.first_arc = firstArc;
    k.end_arc = endArc;
    k.spath2 = spath;
    // A placeholder: order_candidates works out the level and the anchor.
    k.level = 0;
    out.push_back(k);
}

// The candidate of one run of arcs: from the colour decision for a new
// border, from the record otherwise.
void add_border_candidate(TENG_Context& c, int spath, int firstArc, int endArc, const TENG_TrapParams* p,
                          const TPDF_TrapRecord* record, int recordIndex, TENG_TrapDecision& decision,
                          std::vector<TENG_BorderCandidate>& out) {
    // The first arc speaks for the whole run, so the run must keep the same two sides throughout.
    const int a = ArcRight(c, firstArc), b = ArcLeft(c, firstArc);
    double direction = 0, w1 = 0, w2 = 0;
    if (record) {
        direction = side_sign(record->direction);
        w1 = record->widthX;
        w2 = record->widthY;
    } else {
        if (!p) return;
        // The ring's owner is passed as the border object. When the decision refuses the trap, no
        // candidate is added.
        if (!decide_trap(c, c.CSpath(spath).owner, a, b, *p, decision, 0)) return;
        direction = decision.direction;
        w1 = decision.width_h;
        w2 = decision.width_v;
    }
    // The larger of the two widths is kept, so 0.25 and 0.4 give 0.4. A record index of -1 marks a
    // new border, for which trap_candidates uses the parameters.
    AddCandidate(out, 1, a, b, direction, std::max(w1, w2), record ? recordIndex : -1, spath, firstArc, endArc);
}

void add_object_candidate(TENG_Context& c, const TPDF_TrapRecord& r, int recordIndex,
                          std::vector<TENG_BorderCandidate>& out) {
    int n1 = 0, n2 = 0;
    std::vector<int> ids1, ids2;
    split_boundary_id(r.GetBoundaryID(), n1, n2, ids1, ids2);
    int id = 0;
    // An object trap's id names one object on one side and none on the other; records with other
    // ids are passed over.
    if (n1 == 1 && n2 == 0)
        id = ids1[0];
    else if (n1 == 0 && n2 == 1)
        id = ids2[0];
    else
        return;
    // Page objects are counted from 1, so an index of 0 or less drops the record.
    const int index = object_index_of(c, id);
    if (index <= 0) return;
    AddCandidate(out, 0, index, 0, r.kind == 1 ? 1.0 : -1.0, std::max(r.widthX, r.widthY), recordIndex, -1, -1, -1);
}

// The trap of one existing record rebuilt from the elements that form it;
// false (nothing written) when it cannot be.
bool retrap_existing(TENG_Context& c, const TPDF_TrapRecord& source, const std::vector<CPDE_Element>& elements,
                     CPDE_ElementWriter& writer, CPDF_GraphicsState& gs, CPDE_Element& tmpl) {
    // Works on a copy, because the inks, paintAfter and auxiliary are rewritten, while the caller
    // still needs the source's id and direction if the rebuild fails.
    TPDF_TrapRecord record = source;
    TENG_SpathSet all, one, work;
    prepare_work_set(all, c);
    prepare_work_set(one, c);
    prepare_work_set(work, c);
    std::vector<int> ranges;
    for (const CPDE_Element& e : elements) {
        // Elements are read into one and then appended to all. A single element that cannot be
        // read gives up the rebuild before anything is written.
        if (!input_trap_element(e, one, work)) return false;
        if (one.nspaths == 0) continue;
        const int first = all.nspaths;
        for (int s = 0; s < one.nspaths; ++s) {
            copy_spath_whole(one, s, 0, all);
            all.Head(all.spaths.count - 1).open = one.Head(s).open;
            ++all.nspaths;
        }
        // Each element leaves the first and last index of its spaths: elements with 2 and 3 spaths
        // give 0, 1, 2, 4, and -1 ends the list further down.
        ranges.push_back(first);
        ranges.push_back(all.nspaths - 1);
    }
    CPDF_Path outline;
    // Two entries or fewer mean at most one element with spaths, which goes out unchanged; only
    // several elements have to pass through simplify_path together.
    if (ranges.size() <= 2) {
        for (int s = 0; s < all.nspaths; ++s) spath_to_path(all, s, outline);
    } else {
        ranges.push_back(-1);
        work.Reset();
        if (!simplify_path(all, work, 0, 1, 1, 1, ranges.data(), 1)) return false;
        for (int s = 0; s < work.nspaths; ++s) spath_to_path(work, s, outline);
    }
    int top = 0, o1 = 0, o2 = 0, flag = 0;
    if (!resolve_boundary_id(record.GetBoundaryID(), c, top, o1, o2, flag)) return false;
    // Gives the side values back on every way out from here on, also on an exception. It is set up
    // after resolve_boundary_id has succeeded, so a failed lookup releases nothing.
    struct Release {
        TENG_Context& c;
        int a, b;
        ~Release() { release_side_values(c, a, b); }
    } release{c, o1, o2};
    const int n = c.ink_count;
    TENG_TrapParams params;
    TENG_TrapDecision decision;
    TENG_TrapColor colour;
    trap_color_init(colour, n);
    std::vector<int> kinds;
    int notAllUsed = 0, secondFlag = 0;
    trap_record_to_params(record, n, params, decision, colour, kinds, notAllUsed, secondFlag);
    if (colour.border_class == TENG_BC_Untrappable || colour.border_class == TENG_BC_None) return false;
    const int a = flag ? o1 : o2, b = flag ? o2 : o1;
    if (secondFlag) stacked_trap_inks(c, a, b, kinds, colour, 1);
    if (colour.border_class == TENG_BC_OverImage)
        image_ink_sources(c, a, b, colour.tints.data(), colour.used.data(), {colour.image, colour.image_inks}, nullptr,
                          kinds.data());
    set_trap_record_inks(colour, n, true, record);
    // The rebuilt trap is placed after the last object of the table, or gets 0 when the table
    // holds nothing beyond slot 0.
    record.paintAfter = c.objects.count > 1 ? c.Obj(c.objects.count - 1).id : 0;
    record.auxiliary = 1;
    writrap(c, record, colour, -1.0, outline, {tmpl, writer, gs}, true);
    return true;
}

// Registers again the borders of records that lost their registration
// without getting a new trap.
void ReregisterUntrapped(TENG_Context& c, const std::vector<const TPDF_TrapRecord*>& records) {
    // Only records whose border is absent are added, in an increment of their own, so
    // trap_candidates must have closed its increment before this is called.
    std::vector<const TPDF_TrapRecord*> missing;
    for (const TPDF_TrapRecord* r : records)
        if (!c.trap_ids.Contains(r->GetBoundaryID())) missing.push_back(r);
    if (missing.empty()) return;
    c.trap_ids.start_incr();
    for (const TPDF_TrapRecord* r : missing) c.trap_ids.add1(r->GetBoundaryID(), side_sign(r->direction));
    c.trap_ids.end_incr();
}

CPDE_Element TemplateElement() {
    return CPDE_Element::MakePath(CPDF_Op_n, -1, CPDF_Path(), CPDF_GraphicsState(), CPDF_MarksList(),
                                  CPDF_ResourcesDict());
}

// Candidate ordering: the sort rule.
bool CandidateLess(const TENG_BorderCandidate& x, const TENG_BorderCandidate& y) {
    return compare_candidates(x, y) < 0;
}

// Traps the candidates in paint order; the number of distinct borders
// registered.
int trap_candidates(TENG_Context& c, std::vector<TENG_BorderCandidate>& candidates, const TENG_TrapParams* p,
                    const std::vector<TPDF_TrapRecord>* records, bool skipTrapped, CPDE_ElementWriter& writer,
                    TENG_TrapColor& colour, PassGuard& guard) {
    CPDF_GraphicsState gs = writer.CurrentGraphicsState();
    // Trap paths are written under the identity matrix, whatever matrix the writer's current state
    // holds.
    gs.SetCTM(GRPH_Matrix());
    TPDF_TrapRecord out;
    TENG_SpathSet w1, w2, w3;
    prepare_work_set(w1, c);
    prepare_work_set(w2, c);
    prepare_work_set(w3, c);
    // The settings a record gives its band, kept with the work sets.
    TENG_TrapParams recordParams;
    CPDE_Element tmpl = TemplateElement();
    c.trap_ids.start_incr();
    order_candidates(c, candidates.data(), static_cast<int>(candidates.size()));
    const int count = static_cast<int>(candidates.size());
    CPDF_Path main, piece;
    // k counts the pieces gathered in main, and pending is the last candidate that added one;
    // write resets both.
    int k = 0;
    bool first = true;
    const TENG_BorderCandidate* pending = nullptr;
    auto write = [&](const TENG_BorderCandidate& cand) {
        out.paintAfter = cand.anchor;
        out.auxiliary = 0;
        // Only a new border takes the image resolution from the parameters; a candidate from a
        // record gets -1.
        const double resolution = cand.record >= 0 || !p ? -1.0 : static_cast<double>(p->imageResolution);
        writrap(c, out, colour, resolution, main, {tmpl, writer, gs}, first);
        first = false;
        k = 0;
        pending = nullptr;
    };
    for (int i = 0; i < count; ++i) {
        const TENG_BorderCandidate& cand = candidates[static_cast<std::size_t>(i)];
        report_trap_progress(static_cast<double>(i) / static_cast<double>(count));
        // A level below 0 means order_candidates found no place for the trap in the paint order.
        // Borders already in the table are skipped only when the caller asks for it.
        const bool skip = cand.level < 0 || (skipTrapped && is_trapped_border(c, cand.a, cand.b));
        if (skip) {
            // Pieces joined so far are written before anything else is skipped.
            if (k > 0 && pending) write(*pending);
            continue;
        }
        const TPDF_TrapRecord* record =
            cand.record >= 0 && records ? &(*records)[static_cast<std::size_t>(cand.record)] : nullptr;
        if (cand.kind == 1) {
            // The first piece is built straight in main and later ones in piece, so a later run
            // that fails leaves the joined outline as it was.
            CPDF_Path& target = k == 0 ? main : piece;
            target.Clear();
            const bool ok = trap_border_run(c, {cand.spath, cand.first_arc, cand.end_arc}, {p, record, recordParams},
                                            w1, w2, w3, {target, colour, out});
            if (ok) {
                if (k > 0) main.Append(piece);
                ++k;
                pending = &cand;
            } else if (k == 0) {
                // Nothing is gathered yet, so there is nothing to write. With pieces in main a
                // failed run falls through, and the join test below decides whether they wait or
                // go out.
                continue;
            }
            // Runs with equal sides on one level stand together after the sort, so looking one
            // candidate ahead is enough. At 20 pieces the element is written, and a further run
            // with the same sides starts a new one.
            if (k < kMaxJoinedPieces && i + 1 < count) {
                const TENG_BorderCandidate& next = candidates[static_cast<std::size_t>(i + 1)];
                if (next.kind == 1 && sides_equal(c, next.a, cand.a, 1) && sides_equal(c, next.b, cand.b, 1))
                    continue;
            }
            write(*pending);
        } else {
            // An object trap takes its settings from its record, so a candidate without one is
            // passed over.
            if (!record) continue;
            if (k > 0 && pending) write(*pending);
            main.Clear();
            if (!trap_object_outline(c, *record, cand.a, cand.direction, w1, w2, {main, colour, out})) continue;
            write(cand);
        }
    }
    if (k > 0 && pending) write(*pending);
    (void)guard;
    return c.trap_ids.end_incr();
}

// Runs a pass; on any exception the table, the tolerance and the
// arrangement are put back before the exception goes on.
template <class F>
int GuardedPass(TENG_Context& c, F&& body) {
    // The guard notes the state before the body runs, and done is set only once the body has
    // returned.
    PassGuard guard(c);
    try {
        const int r = body(guard);
        guard.done = true;
        return r;
    } catch (...) {
        guard.Fail();
        throw;
    }
}


}  // namespace TENG_TrapGen_impl

using namespace TENG_TrapGen_impl;

// Level comes first so that traps are written in paint order. The sides follow, which places runs
// between the same two objects side by side for joining.
int compare_candidates(const TENG_BorderCandidate& x, const TENG_BorderCandidate& y) {
    if (x.level != y.level) return x.level < y.level ? -1 : 1;
    if (x.a != y.a) return x.a < y.a ? -1 : 1;
    if (x.b != y.b) return x.b < y.b ? -1 : 1;
    return 0;
}

void order_candidates(TENG_Context& c, TENG_BorderCandidate* candidates, int count) {
    std::vector<int> ma, mb, sa, sb;
    for (int i = 0; i < count; ++i) {
        TENG_BorderCandidate& k = candidates[i];
        // An object trap goes right after the object one index below: object 5 takes level and id
        // from object 4. Object 1 has none below and gets level 0, which trap_candidates still
        // accepts, as only negative levels are skipped.
        if (k.kind == 0) {
            k.saved_a = k.a;
            k.saved_b = k.b;
            const int below = k.a - 1;
            if (below >= 1 && below < c.objects.count) {
                k.level = c.Obj(below).z;
                k.anchor = c.Obj(below).id;
            } else {
                k.level = 0;
                k.anchor = 0;
            }
            k.a = kObjectTrapSortKey;
            continue;
        }
        // From here a is the side the trap lies on; a centred trap keeps the given order.
        const bool aFirst = k.direction > -0.1;
        const int a = aFirst ? k.a : k.b;
        const int b = aFirst ? k.b : k.a;
        int commonLevel = -1, commonId = 0;
        // When that side is a stacked value, the last entry left in its stack sets a floor for the
        // level, applied in the loop below.
        if (TENG_IsStacked(a)) {
            shared_group_entries(c, a, b, sa, sb);
            if (!sa.empty()) {
                const int last = sa.back();
                commonLevel = c.Obj(last).z;
                commonId = c.Obj(last).id;
            }
        }
        SideMembers(c, a, ma);
        SideMembers(c, b, mb);
        k.saved_a = k.a;
        k.saved_b = k.b;
        // The sort compares plain object numbers. The side values are saved inside the candidate,
        // so they move with it and can be put back after the sort.
        k.a = PlainObject(c, k.a);
        k.b = PlainObject(c, k.b);
        const bool centred = std::fabs(k.direction) < 0.1;
        k.level = -1;
        k.anchor = 0;
        // Compares the topmost members of both sides and strips them while they are level, because
        // an equal top does not tell where the trap belongs. Members at z 3, 7 against 5, 7 lose
        // the 7; then 3 differs from 5, and the level is 3, or 5 for a centred trap.
        for (;;) {
            int m = -1, anchor = 0;
            if (!ma.empty()) {
                m = c.Obj(ma.back()).z;
                anchor = c.Obj(ma.back()).id;
            }
            if (commonLevel > m) {
                m = commonLevel;
                anchor = commonId;
            }
            const int t = mb.empty() ? -1 : c.Obj(mb.back()).z;
            if (t != m) {
                if (centred && t > m) {
                    k.level = t;
                    k.anchor = c.Obj(mb.back()).id;
                } else {
                    // With no members and no stack floor on the trap's side m is -1, so
                    // trap_candidates will skip the run.
                    k.level = m;
                    k.anchor = anchor;
                }
                break;
            }
            // Both tops are level and nothing useful is left to strip: the level stays -1 and no
            // trap is written.
            if (ma.empty() || mb.empty() || (ma.size() == 1 && mb.size() == 1)) break;
            ma.pop_back();
            mb.pop_back();
        }
    }
    // Runs of the same level and sides compare equal and may come out in any order, as std::sort
    // is not stable.
    std::sort(candidates, candidates + count, CandidateLess);
    for (int i = 0; i < count; ++i) {
        candidates[i].a = candidates[i].saved_a;
        candidates[i].b = candidates[i].saved_b;
    }
}

void collect_object_borders(TENG_Context& c, int object, const TENG_TrapParams* p, TENG_TrapDecision& decision,
                            std::vector<TENG_BorderCandidate>& out) {
    if (object <= 0 || object >= c.objects.count) return;
    const TENG_Object& o = c.Obj(object);
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        if (c.CSpath(s).open) continue;
        const int a0 = first_arc(c, s, 1);
        if (a0 < 0) continue;
        // Start where a run begins, so that no run breaks at the ring's start.
        int start = a0;
        // Looks for the first arc after a0 whose sides differ. With sides X X Y Y X round the
        // ring, start moves to the first Y, so the last X and the first two form one run. An
        // untrappable a0 is already a break and stays the start.
        if (!Untrappable(c, s, a0)) {
            const int r0 = ArcRight(c, a0), l0 = ArcLeft(c, a0);
            int x = a0;
            const int limit = c.CSpath(s).arc_count + 2;
            for (int step = 0; step < limit; ++step) {
                const int n = next_arc(c, s, x);
                const TENG_Arc& na = c.arcs[n];
                // Arcs with incl above 0 do not end a run in this search, whatever their sides.
                const bool continues =
                    na.incl > 0 || (!Untrappable(c, s, n) && ArcRight(c, n) == r0 && ArcLeft(c, n) == l0);
                // Back at a0 without a change, the whole ring is one run and any start will do.
                if (n == a0) {
                    start = a0;
                    break;
                }
                if (!continues) {
                    start = n;
                    break;
                }
                x = n;
            }
        }
        int x = start;
        // Steps are bounded by the ring's arc count, so a chain that does not return to its start
        // cannot loop for ever.
        const int limit = c.CSpath(s).arc_count + 2;
        for (int guard = 0; guard < limit; ++guard) {
            const int firstArc = x;
            int e = next_arc_skip(c, s, x, 1);
            if (e < 0) break;
            if (!Untrappable(c, s, firstArc)) {
                const int A = ArcRight(c, firstArc), B = ArcLeft(c, firstArc);
                int inner = 0;
                // Stops at start at the latest. If the sides never change, e comes back to
                // firstArc and the run is closed on itself.
                while (e != start && !Untrappable(c, s, e) && sides_equal(c, ArcRight(c, e), A, 1) &&
                       sides_equal(c, ArcLeft(c, e), B, 1) && inner++ < limit) {
                    e = next_arc_skip(c, s, e, 1);
                    if (e < 0) break;
                }
                if (e < 0) break;
                add_border_candidate(c, s, firstArc, e, p, nullptr, -1, decision, out);
            }
            x = e;
            if (x == start) break;
        }
    }
}

int trap_new_borders_in(TENG_Context& c, const TENG_TrapParams& p, const TENG_NewBorderScope& hooks,
                        CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    TENG_CallScope scope(c, cancel);
    return GuardedPass(c, [&](PassGuard& guard) {
        std::vector<TENG_BorderCandidate> candidates;
        candidates.reserve(static_cast<std::size_t>(std::max(10, c.arcs.Count() / 10)));
        TENG_TrapColor colour;
        trap_color_init(colour, c.ink_count);
        TENG_TrapDecision decision;
        for (int i = 1; i < c.objects.count; ++i) {
            TENG_PollCancel();
            if (hooks.visit && !hooks.visit(i)) continue;
            collect_object_borders(c, i, &p, decision, candidates);
        }
        std::vector<TPDF_BoundaryID> inScope;
        // The candidates are narrowed before anything leaves the table, because retake needs the
        // list of borders that narrow fills.
        if (hooks.narrow) hooks.narrow(candidates, inScope);
        // Without retrapping the table is left as it is, and trap_candidates skips the borders
        // found in it.
        if (p.retrapBoundaries) {
            if (hooks.retake)
                hooks.retake(inScope);
            else
                c.trap_ids.Clear(0);
        }
        // An empty list sets no scope, which is also the case when there is no narrow hook.
        if (!inScope.empty()) c.trap_ids.SetScope(inScope.data(), static_cast<int>(inScope.size()));
        const int n = trap_candidates(c, candidates, &p, nullptr, !p.retrapBoundaries, writer, colour, guard);
        c.trap_ids.ClearScope();
        return n;
    });
}

int TENG_TrapNewBorders(TENG_Context& c, const TENG_TrapParams& p, CPDE_ElementWriter& writer,
                        GNRC_CancelCallback* cancel) {
    return trap_new_borders_in(c, p, TENG_NewBorderScope{}, writer, cancel);
}

void TENG_TrapRecords(TENG_Context& c, const std::vector<TPDF_TrapRecord>& records, CPDE_ElementWriter& writer,
                      GNRC_CancelCallback* cancel) {
    TENG_CallScope scope(c, cancel);
    GuardedPass(c, [&](PassGuard& guard) {
        std::vector<TENG_BorderCandidate> candidates;
        candidates.reserve(records.size());
        TENG_TrapColor colour;
        trap_color_init(colour, c.ink_count);
        TENG_TrapDecision decision;
        std::vector<TENG_Run> runs;
        runs.reserve(20);
        for (std::size_t i = 0; i < records.size(); ++i) {
            TENG_PollCancel();
            const TPDF_TrapRecord& r = records[i];
            const int index = static_cast<int>(i);
            if (r.kind == 1 || r.kind == 2) {
                add_object_candidate(c, r, index, candidates);
                continue;
            }
            int top = 0, o1 = 0, o2 = 0, flag = 0;
            // A record whose sides cannot be resolved yields no candidate; if its border was
            // registered, ReregisterUntrapped puts it back at the end.
            if (!resolve_boundary_id(r.GetBoundaryID(), c, top, o1, o2, flag)) continue;
            collect_record_borders(c, top, o1, o2, runs);
            for (const TENG_Run& run : runs)
                add_border_candidate(c, run.spath, run.first_arc, run.end_arc, nullptr, &r, index, decision,
                                     candidates);
            runs.clear();
            // The candidates take their sides from the arcs, so o1 and o2 can be given back before
            // the traps are made.
            release_side_values(c, o1, o2);
        }
        // The trap-id table gets the records ordered by boundary id. The caller's vector keeps its
        // order, because the candidates hold indexes into it.
        std::vector<TPDF_TrapRecord> sorted = records;
        std::sort(sorted.begin(), sorted.end(), [](const TPDF_TrapRecord& x, const TPDF_TrapRecord& y) {
            return x.GetBoundaryID() < y.GetBoundaryID();
        });
        // The borders that carry a trap now; a record that gets no new trap
        // keeps its old one, so its border stays registered.
        std::vector<const TPDF_TrapRecord*> registered;
        // Has to come before the removal below, after which the table could no longer tell which
        // borders were registered. The pointers refer to sorted, which is not changed afterwards.
        for (const TPDF_TrapRecord& r : sorted)
            if (c.trap_ids.Contains(r.GetBoundaryID())) registered.push_back(&r);
        c.trap_ids.RemoveRecordList(sorted, 0);
        c.trap_ids.SetTrapRecords(sorted.data(), static_cast<int>(sorted.size()));
        const int n = trap_candidates(c, candidates, nullptr, &records, false, writer, colour, guard);
        c.trap_ids.ClearTrapRecords();
        ReregisterUntrapped(c, registered);
        return n;
    });
}

int TENG_AdjustTraps(TENG_Context& c, const std::vector<TPDF_TrapRecord>& newRecords,
                     const std::vector<TPDF_TrapRecord>& existing,
                     const std::vector<std::vector<CPDE_Element>>& existingElements, CPDE_ElementWriter& writer,
                     GNRC_CancelCallback* cancel) {
    // A guarded pass of its own, complete before the existing traps are touched: an exception
    // further down does not undo its registrations.
    if (!newRecords.empty()) TENG_TrapRecords(c, newRecords, writer, cancel);
    TENG_CallScope scope(c, cancel);
    if (existing.empty()) return 0;
    return GuardedPass(c, [&](PassGuard&) {
        std::vector<TPDF_TrapRecord> sorted = existing;
        std::sort(sorted.begin(), sorted.end(), [](const TPDF_TrapRecord& x, const TPDF_TrapRecord& y) {
            return x.GetBoundaryID() < y.GetBoundaryID();
        });
        c.trap_ids.RemoveRecordList(sorted, 1);
        c.trap_ids.start_incr();
        CPDF_GraphicsState gs = writer.CurrentGraphicsState();
        gs.SetCTM(GRPH_Matrix());
        CPDE_Element tmpl = TemplateElement();
        int failures = 0;
        for (std::size_t i = 0; i < existing.size(); ++i) {
            TENG_PollCancel();
            report_trap_progress(static_cast<double>(i) / static_cast<double>(existing.size()));
            static const std::vector<CPDE_Element> kNone;
            // There may be fewer element lists than records; a record beyond the last list gets an
            // empty one.
            const std::vector<CPDE_Element>& elements = i < existingElements.size() ? existingElements[i] : kNone;
            if (retrap_existing(c, existing[i], elements, writer, gs, tmpl)) continue;
            // The old trap stays on the page: its border stays registered.
            ++failures;
            c.trap_ids.add1(existing[i].GetBoundaryID(), side_sign(existing[i].direction));
        }
        c.trap_ids.end_incr();
        // Counts the existing traps that could not be rebuilt, not those that were. Such a failure
        // is no exception, so the pass goes on with the next record and still completes.
        return failures;
    });
}
