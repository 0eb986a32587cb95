// Outline widening: thin loops widened, outlines grown or shrunk by a
// distance, and narrow gaps closed, all by stroking the outline and merging
// the strokes with (or cutting them from) the outline.
#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Stroke.h"

namespace {
// Cuts a set back to its spaths before start.
void TruncateSet(TENG_SpathSet& set, int start) {
    // Segments of the cut spaths name their part by sign, a positive index into lines and a
    // negated one into cubics. Both tables are cut at the lowest index the removed segments use,
    // which relies on parts being stored in spath order. Removed parts 5, 6 and -3 leave
    // lines.count 5 and cubics.count 3. A kind that no removed segment uses keeps its count, and
    // entry 0 is kept in both tables.
    if (start < set.nspaths) {
        const int firstSeg = set.Spath(start).first_seg;
        int minLine = set.lines.count, minCubic = set.cubics.count;
        for (int k = firstSeg; k < set.segs.count; ++k) {
            const int part = set.Seg(k).part;
            if (part > 0)
                minLine = std::min(minLine, part);
            else
                minCubic = std::min(minCubic, -part);
        }
        set.segs.count = firstSeg;
        set.lines.count = std::max(minLine, 1);
        set.cubics.count = std::max(minCubic, 1);
    }
    set.nspaths = std::min(set.nspaths, start);
    set.spaths.count = set.nspaths;
}

// A stroke request of the widening: butt caps, bevel joins, no smoothing.
TENG_StrokeRequest WideningRequest(TENG_SpathSet& src, int s, TENG_SpathSet& dst, double a, std::int32_t* mode) {
    TENG_StrokeRequest r{};
    r.src = &src;
    r.spath = s;
    r.dst = &dst;
    const TENG_Spath& sp = src.Spath(s);
    r.closed = sp.open ? 0 : 1;
    r.start = {0, TENG_WholePiece, 0.0};
    // The piece range runs from the first to the last segment; max keeps the index at 0 for a
    // spath without segments.
    r.end = {std::max(sp.nsegs - 1, 0), TENG_WholePiece, 1.0};
    r.left_width = r.right_width = std::fabs(a);
    r.cap = 0;
    r.join = 2;
    r.miter_cos = 0;
    r.half_tol = 0.2 * std::fabs(a);
    r.tol = src.tol;
    // The caller owns the mode and must keep it alive through the stroke, as offset_outline reads
    // it back afterwards.
    r.mode = mode;
    r.smooth = 0;
    return r;
}

// Saves the spath, segment, line and cubic tables of a set and puts them back.
class SetCopy {
public:
    explicit SetCopy(const TENG_SpathSet& s) : m_nspaths(s.nspaths) {
        Save(s.spaths, m_spaths);
        Save(s.segs, m_segs);
        Save(s.lines, m_lines);
        Save(s.cubics, m_cubics);
    }
    // Puts back table contents and counts only; tolerances of the set stay as they are at the time
    // of the call.
    void Restore(TENG_SpathSet& s) const {
        Load(m_spaths, s.spaths);
        Load(m_segs, s.segs);
        Load(m_lines, s.lines);
        Load(m_cubics, s.cubics);
        s.nspaths = m_nspaths;
    }

private:
    struct Table {
        std::vector<unsigned char> bytes;
        int count = 0;
    };
    static void Save(const TENG_GVec& v, Table& t) {
        t.count = v.count;
        const std::size_t n = static_cast<std::size_t>(v.count) * static_cast<std::size_t>(v.ElementSize());
        const unsigned char* p = v.Data<unsigned char>();
        if (n) t.bytes.assign(p, p + n);
    }
    static void Load(const Table& t, TENG_GVec& v) {
        v.count = 0;
        v.Reserve(t.count);
        if (!t.bytes.empty()) std::copy(t.bytes.begin(), t.bytes.end(), v.Data<unsigned char>());
        v.count = t.count;
    }
    int m_nspaths;
    Table m_spaths, m_segs, m_lines, m_cubics;
};
}  // namespace

// Strokes every spath from start on into work, then replaces those spaths in set with the
// simplified strokes. Returns 0 only when both attempts at simplifying fail, and then the spaths
// from start on are gone.
int widen_thinloops(TENG_SpathSet& set, int start, double a, TENG_SpathSet& work) {
    // A distance of nothing (or no number) leaves the outline as it is.
    if (!(std::fabs(a) >= 1e-20) || !std::isfinite(a)) return 1;
    work.Reset();
    std::int32_t mode = 0;
    for (int s = start; s < set.nspaths; ++s) {
        const TENG_Spath& sp = set.Spath(s);
        if (sp.nsegs <= 0) continue;
        TENG_StrokeRequest r = WideningRequest(set, s, work, a, &mode);
        if (sp.open) {
            // An open spath is stroked on both sides when growing and drops out when shrinking. A
            // closed one keeps a single width: left for positive a, right for negative.
            if (!(a > 0)) continue;
        } else if (a > 0) {
            r.right_width = -1;
        } else {
            r.left_width = -1;
        }
        stroke_to_outline(r);
    }
    // The strokes are complete in work by now, so the old spaths can make room for the result.
    TruncateSet(set, start);
    if (simplify_path(work, set, 0, 1, 1, 1, nullptr, 1)) return 1;
    TruncateSet(set, start);
    const double t1 = set.tol, t2 = work.tol;
    // The second attempt uses tolerances ten times finer. They are put back before the outcome is
    // looked at, so both ways out leave them unchanged.
    set.tol *= 0.1;
    work.tol *= 0.1;
    const int ok = simplify_path(work, set, 0, 1, 1, 1, nullptr, 1);
    set.tol = t1;
    work.tol = t2;
    if (ok) return 1;
    TruncateSet(set, start);
    return 0;
}

// Gathers the closed outline and the simplified stroke of each spath in work, then writes their
// union (a > 0) or the outline minus the strokes (a < 0) back to set. On failure the spaths from
// start on are removed, so a caller that needs them must keep a copy.
int offset_outline(TENG_SpathSet& set, int start, double a, const TENG_WorkSets& ws) {
    if (!(std::fabs(a) >= 1e-20) || !std::isfinite(a)) return 1;
    TENG_SpathSet& work = *ws.w[0];
    TENG_SpathSet& strokes = *ws.w[1];
    std::vector<int> groups;
    work.Reset();
    copy_spaths(work, set, start, -1);
    drop_open_spaths(work);
    const int copied = work.nspaths;
    if (copied > 0) {
        // Groups hold first and last spath index pairs, ended by -1, -1. Two closed spaths and one
        // stroke of a single spath give 0, 1, 2, 2, -1, -1.
        groups.push_back(0);
        groups.push_back(copied - 1);
    }
    for (int s = start; s < set.nspaths; ++s) {
        const TENG_Spath& sp = set.Spath(s);
        if (sp.nsegs <= 0 || (sp.open && !(a > 0))) continue;
        strokes.Reset();
        // Set anew for each spath, because the branch below depends on the value left after
        // stroking.
        std::int32_t mode = 2;
        TENG_StrokeRequest r = WideningRequest(set, s, strokes, a, &mode);
        stroke_to_outline(r);
        const int before = work.nspaths;
        if (strokes.nspaths > 0) {
            if (mode == 1) {
                if (!simplify_incr2(strokes, *ws.w[2], *ws.w[3], *ws.w[4], 2, 0, 0, nullptr)) {
                    TruncateSet(set, start);
                    return 0;
                }
                copy_spaths(work, strokes, 0, -1);
            } else if (!simplify_path(strokes, work, 0, 1, 1, 1, nullptr, 1)) {
                TruncateSet(set, start);
                return 0;
            }
        }
        if (work.nspaths > before) {
            groups.push_back(before);
            groups.push_back(work.nspaths - 1);
        }
    }
    TruncateSet(set, start);
    groups.push_back(-1);
    groups.push_back(-1);
    int ok;
    if (a >= 0) {
        work.nclip = 0;
        ok = simplify_path(work, set, 0, 1, 1, 1, groups.data(), 1);
    } else {
        // The outline without what the strokes cover.
        if (copied == 0) return 1;
        // The first copied spaths are the outline and all later ones are strokes, so this count
        // divides the two operands. It is cleared again after the call.
        work.nclip = copied;
        ok = simplify_path(work, set, 0, 1, 1, 3, groups.data(), 1);
        work.nclip = 0;
    }
    if (!ok) TruncateSet(set, start);
    return ok ? 1 : 0;
}

void set_side_tolerances(const TENG_WorkSets& ws, double same, double opposite) {
    for (TENG_SpathSet* s : ws.w) {
        if (!s) continue;
        s->same_side_tol = same;
        s->opposite_side_tol = opposite;
    }
}

// Grows the outline by b and shrinks it by b again. With b = 1, a gap 1.5 wide is covered by the
// strokes from both sides and stays filled after shrinking, while one wider than 2 opens again.
// All five work sets must be present.
int close_gaps(TENG_SpathSet& set, int start, double b, const TENG_WorkSets& ws) {
    const SetCopy copy(set);
    const double tol = set.tol, same = set.same_side_tol, opposite = set.opposite_side_tol;
    double wsTol[5];
    for (int i = 0; i < 5; ++i) wsTol[i] = ws.w[i]->tol;
    bool changed = false;
    // The tolerance may be at most half the distance: b = 0.1 with tol 0.08 lowers it to 0.05 in
    // the set and the work sets for both passes.
    if (2 * set.tol > b) {
        changed = true;
        set.tol = b / 2;
        for (TENG_SpathSet* s : ws.w) s->tol = b / 2;
        if (set.same_side_tol >= 0.01) {
            set.same_side_tol = set.opposite_side_tol = 0.01;
            set_side_tolerances(ws, 0.01, 0.01);
        }
    }
    int ok = offset_outline(set, start, b, ws);
    if (ok) ok = offset_outline(set, start, -b, ws);
    if (changed) {
        set.tol = tol;
        set.same_side_tol = same;
        set.opposite_side_tol = opposite;
        for (int i = 0; i < 5; ++i) ws.w[i]->tol = wsTol[i];
        set_side_tolerances(ws, same, opposite);
    }
    // A failed pass has already cut the set, and the second pass starts from the grown outline, so
    // the original comes back from the copy.
    if (!ok) copy.Restore(set);
    return ok;
}
