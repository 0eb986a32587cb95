#include "TENG/TENG_AllAna.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_TraceSources.h"

// ---- walking ----

int current_arc(const TENG_Context& c, int spath) { return c.CSpath(spath).first_arc; }

int first_arc(const TENG_Context& c, int spath, int mode) {
    int a = c.CSpath(spath).first_arc;
    if (mode != 1) return a;
    while (a >= 0 && c.arcs[a].incl > 0) a = c.arcs[a].next;
    return a;
}

int next_arc(const TENG_Context& c, int spath, int arc) {
    const int n = c.arcs[arc].next;
    return n >= 0 ? n : c.CSpath(spath).first_arc;
}

int prev_arc(const TENG_Context& c, int spath, int arc) {
    const int p = c.arcs[arc].prev;
    return p >= 0 ? p : c.CSpath(spath).last_arc;
}

int next_arc_skip(const TENG_Context& c, int spath, int arc, int mode) {
    if (mode != 1) return next_arc(c, spath, arc);
    bool wrapped = false;
    int a = arc;
    for (;;) {
        int n = c.arcs[a].next;
        if (n < 0) {
            if (wrapped) return -1;
            wrapped = true;
            n = c.CSpath(spath).first_arc;
        }
        a = n;
        if (c.arcs[a].incl <= 0) return a;
    }
}

int prev_arc_skip(const TENG_Context& c, int spath, int arc, int mode) {
    if (mode != 1) return prev_arc(c, spath, arc);
    bool wrapped = false;
    int a = arc;
    for (;;) {
        int p = c.arcs[a].prev;
        if (p < 0) {
            if (wrapped) return -1;
            wrapped = true;
            p = c.CSpath(spath).last_arc;
        }
        a = p;
        if (c.arcs[a].incl <= 0) return a;
    }
}

int arc_index_by_id(const TENG_Context& c, int spath, int id, int start) {
    const int s = start >= 0 ? start : c.CSpath(spath).first_arc;
    int a = s;
    do {
        if (c.arcs[a].id == id) return a;
        a = next_arc(c, spath, a);
    } while (a != s);
    return -1;
}

int main_object_of(const TENG_Context&, int object) { return object; }

void object_group_of(const TENG_Context&, int, int& size, const int*& list) {
    size = 1;
    list = nullptr;
}

// ---- positions of arcs ----

TENG_Position arc_position(const TENG_Arc& a) { return {a.segment, {a.npieces, a.piece}, a.t}; }

namespace {
double ArcKey(const TENG_Arc& a) { return a.segment + (a.piece - 1 + a.t) / std::max<int>(a.npieces, 1); }
double PosKey(int seg, TENG_PieceIndex p, double t) { return seg + (p.k - 1 + t) / std::max<int>(p.n, 1); }

void SaveForProbe(TENG_Context& c, int spath, int arc) {
    if (c.probe_limit > 0 && spath < c.probe_limit) {
        c.arcs.SaveArc(arc);
        ring_header_save(c, spath);
    }
}
}  // namespace

int locate(TENG_Context& c, int spath, int seg, TENG_PieceIndex piece, double t, int start) {
    const TENG_CtxSpath& s = c.CSpath(spath);
    const double want = PosKey(seg, piece, t);
    int a = start;
    if (a < 0) {
        if (s.index_slot >= 0) {
            const auto& m = c.position_indexes[static_cast<std::size_t>(s.index_slot)];
            auto it = m.lower_bound(want);
            a = it == m.end() ? s.last_arc : it->second;
        } else {
            a = s.first_arc;
        }
    }
    if (ArcKey(c.arcs[a]) <= want) {
        for (;;) {
            const int n = c.arcs[a].next;
            if (n < 0) return s.last_arc;
            if (ArcKey(c.arcs[n]) > want) return a;
            a = n;
        }
    }
    for (;;) {
        const int p = c.arcs[a].prev;
        if (p < 0) return s.last_arc;
        a = p;
        if (ArcKey(c.arcs[a]) <= want) return a;
    }
}

int locate_free_position(TENG_Context& c, int spath, int seg, TENG_PieceIndex piece, double t, double x, double y,
                         double e) {
    const int a = locate(c, spath, seg, piece, t, -1);
    if (e < 1e-30) return a;
    const TENG_Position want{seg, piece, t};
    const TENG_Arc& arc = c.arcs[a];
    if (std::hypot(arc.x - x, arc.y - y) <= e) {
        const double n = c.CSpath(spath).nsegs;
        const double d = ArcKey(arc) / n - PosKey(seg, piece, t) / n;
        if (d < 1e-10 || d > 0.999999999999 || arc_length_between(c, spath, arc_position(arc), want) < e) return -1;
    }
    const int r = next_arc(c, spath, a);
    const TENG_Arc& nx = c.arcs[r];
    if (std::hypot(nx.x - x, nx.y - y) <= e) {
        const double n = c.CSpath(spath).nsegs;
        const double d = ArcKey(nx) / n - PosKey(seg, piece, t) / n;
        if (d < 1e-10 || d > 0.999999999999 || arc_length_between(c, spath, want, arc_position(nx)) < e) return -1;
    }
    return a;
}

double arc_length(TENG_Context& c, int arc) {
    const TENG_Arc& a = c.arcs[arc];
    const TENG_CtxSpath& s = c.CSpath(a.spath);
    if (s.arc_count <= 1 || next_arc(c, a.spath, arc) == arc) {
        double total = 0;
        for (int k = 0; k < s.nsegs; ++k) total += TENG_SegmentLength(c, s.first_seg + k);
        return total;
    }
    return arc_length_between(c, a.spath, arc_position(a), arc_position(c.arcs[next_arc(c, a.spath, arc)]));
}

int add_break(TENG_Context& c, int spath, int b, const TENG_BreakPlace& place) {
    const int seg = place.pos.seg;
    const TENG_PieceIndex piece = place.pos.piece;
    const double t = place.pos.l, x = place.xy.x, y = place.xy.y;
    const int xp = place.xp;
    TENG_CtxSpath& s = c.CSpath(spath);
    if (s.arc_count == 1 && c.arcs[b].id == 0 && !s.open) {
        SaveForProbe(c, spath, b);
        TENG_Arc& a = c.arcs[b];
        a.id = 1;
        a.segment = seg;
        a.npieces = piece.n;
        a.piece = piece.k;
        a.t = t;
        a.x = x;
        a.y = y;
        a.xp = xp;
        return b;
    }
    // A break where an arc already starts (another crossing at the same place, such as a later
    // outline through a corner that an earlier one touched) is that arc's start: a second arc there
    // would have no length, and the arc before it would then measure nothing instead of its whole stretch.
    if (c.arcs[b].id != 0 && std::fabs(PosKey(seg, piece, t) - ArcKey(c.arcs[b])) < 1e-12 * std::max(s.nsegs, 1))
        return b;
    SaveForProbe(c, spath, b);
    const int q = c.arcs.NewArc();
    TENG_Arc& qa = c.arcs[q];
    TENG_Arc& ba = c.arcs[b];
    const double want = PosKey(seg, piece, t);
    if (b == s.last_arc && want < ArcKey(ba)) {
        // Before the ring's first arc: the new first arc.
        const int f = s.first_arc;
        SaveForProbe(c, spath, f);
        qa.next = f;
        qa.prev = -1;
        c.arcs[f].prev = q;
        s.first_arc = q;
    } else if (b == s.last_arc) {
        qa.prev = b;
        qa.next = -1;
        ba.next = q;
        s.last_arc = q;
    } else {
        const int n = ba.next;
        SaveForProbe(c, spath, n);
        qa.prev = b;
        qa.next = n;
        ba.next = q;
        c.arcs[n].prev = q;
    }
    ++s.arc_count;
    qa.id = s.arc_count;
    qa.spath = spath;
    qa.rr = ba.rr;
    qa.ll = ba.ll;
    qa.spec = ba.spec;
    qa.covered = ba.covered;
    qa.ref = ba.ref > 0 ? 1 : 0;
    qa.par = ba.par > 0 ? 1 : 0;
    qa.incl = ba.incl > 0 ? 1 : 0;
    qa.segment = seg;
    qa.npieces = piece.n;
    qa.piece = piece.k;
    qa.t = t;
    qa.x = x;
    qa.y = y;
    qa.xp = xp;
    if (qa.covered) {
        ++s.covered_count;
        ++c.covered_arcs;
    }
    const int bxp = ba.xp;
    if (ba.incl < 0) ba.incl = 0;
    if (c.probe_limit == 0 || spath >= c.probe_limit) {
        if (s.arc_count >= 21) {
            if (s.index_slot < 0) {
                s.index_slot = static_cast<int>(c.position_indexes.size());
                c.position_indexes.emplace_back();
                auto& m = c.position_indexes.back();
                for (int a = s.first_arc; a >= 0; a = c.arcs[a].next) m[ArcKey(c.arcs[a])] = a;
            } else {
                c.position_indexes[static_cast<std::size_t>(s.index_slot)][want] = q;
            }
        }
    }
    // Short stretches: thinner than T they are dropped; shorter than S between two crossing points
    // (or than N within one cluster of them) they are taken into their neighbours.
    const double S = c.tol, N = 3 * S, T = 50 * c.CoordTol(), reach = std::max(N, T);
    const TENG_Position here{seg, piece, t};
    if (ba.incl > 0 && bxp >= 0 && xp >= 0) {
        cluster_evaluate(c, bxp, xp, N);
        cluster_join(c, bxp, xp);
    }
    auto shortTests = [&](int arc, double L, int xa, int xb) {
        TENG_Arc& u = c.arcs[arc];
        if (L < T) {
            u.spec = -1;
        } else if (L < S && xa >= 0 && xb >= 0) {
            u.incl = 1;
            cluster_evaluate(c, xa, xb, N);
            cluster_join(c, xa, xb);
        } else if (L < N && same_cluster(c, xa, xb)) {
            u.incl = 1;
        }
    };
    if (std::hypot(x - ba.x, y - ba.y) < reach) {
        double L = arc_length_between(c, spath, arc_position(ba), here);
        bool degenerate = false;
        const double tolC = c.CoordTol();
        if (s.arc_count == 2 && L < tolC && q == s.first_arc && s.nsegs > 0) {
            // The two breaks may face each other across the contour's start.
            if (!(want / s.nsegs < 0.1 && ArcKey(ba) / s.nsegs > 0.9) &&
                arc_length_between(c, spath, here, arc_position(ba)) < tolC) {
                double dist = 2 * tolC;
                TENG_Position further;
                L = advance_position(c, spath, here, dist, further) ? arc_length_between(c, spath, further, here) : 0;
                degenerate = true;
            }
        }
        shortTests(b, L, bxp, xp);
        if (s.arc_count == 2) {
            if (degenerate)
                shortTests(q, 0, bxp, xp);
            else if (L > std::max(S, T))
                shortTests(q, arc_length_between(c, spath, here, arc_position(c.arcs[b])), bxp, xp);
        }
    }
    if (s.arc_count >= 3) {
        const int r = next_arc(c, spath, q);
        const TENG_Arc& ra = c.arcs[r];
        if (std::hypot(x - ra.x, y - ra.y) < reach)
            shortTests(q, arc_length_between(c, spath, here, arc_position(ra)), xp, ra.xp);
    }
    return q;
}

namespace {
void SetCovered(TENG_Context& c, int spath, int arc) {
    TENG_Arc& a = c.arcs[arc];
    if (a.covered) return;
    a.covered = 1;
    TENG_CtxSpath& s = c.CSpath(spath);
    ++s.covered_count;
    ++c.covered_arcs;
    if (s.covered_count == s.arc_count) c.covered_rings += s.arc_count;
}

// Marks an arc covered by a value that covers its owner (Covers). A composite hides only the inks
// the owner paints: an arc that still shows a border of its own after the change (one it took over
// from an earlier coincident arc, in an ink the owner does not paint) stays visible to the queries.
void CoverArc(TENG_Context& c, int spath, int arc, int value) {
    const TENG_Arc& a = c.arcs[arc];
    if (value < 0 && a.spec >= 0 && !(a.spec & 3)) return;
    SetCovered(c, spath, arc);
}

// Whether a value painted over a spath's owner hides it: an object painted later; a composite only
// over an owner that paints some inks, when in every ink the owner paints it shows an object not
// below the owner; stacked values and paper never.
bool Covers(TENG_Context& c, int value, int owner) {
    if (value == 0 || owner <= 0 || TENG_IsStacked(value)) return false;
    if (value > 0) return c.Obj(value).z > c.Obj(owner).z && !(c.Obj(value).flags & 0xfc0);
    const TENG_Object& ow = c.Obj(owner);
    if (!(ow.flags & 4) || ow.tint_index < 0) return false;
    const int* shown = c.Composite(-value);
    const float* tints = c.Tints(ow.tint_index);
    for (int i = 0; i < c.ink_count; ++i) {
        if (tints[i] < -0.5f) continue;
        const int o = shown[i];
        if (o <= 0 || c.Obj(o).z < ow.z || (c.Obj(o).flags & 0xfc0)) return false;
    }
    return true;
}

// The probe's own values: Q on its outline, P where it lies over a listed object.
bool IsProbeValue(const TENG_Context& c, int v) { return c.probe_limit > 0 && v >= c.probe_outside; }

// Whether a side value is in the same look-alike class as one of the objects listed for the probe.
bool Listed(TENG_Context& c, int value) {
    if (value == 0 || IsProbeValue(c, value)) return false;
    for (int i = 0; i < c.probe_refs; ++i) {
        const int o = c.probe_objects[i];
        if (value == o || same_lookalike_class(c, value, o)) return true;
    }
    return false;
}

// While a probe runs nothing is painted over: the arcs only learn where the probe lies over a
// listed object (P) and, on the probe's own outline, what lies outside it.
void ProbeChange(TENG_Context& c, TENG_Arc& a, bool right, bool left, int o, int t) {
    const int P = c.probe_outside, Q = c.probe_inside;
    bool leaveLeft = false;
    if (right) {
        if (a.rr == Q) {
            if (Listed(c, o)) a.rr = P;
        } else if (o == Q && Listed(c, a.rr)) {
            if (left && Listed(c, a.ll))
                leaveLeft = true;
            else
                a.rr = P;
        } else if ((a.ll == Q || a.ll == P) && a.rr == 0 && o != Q && o != P) {
            a.rr = o;
        }
    }
    if (left && !leaveLeft) {
        if ((a.ll == Q && Listed(c, t)) || (t == Q && Listed(c, a.ll)))
            a.ll = P;
        else if ((a.rr == Q || a.rr == P) && a.ll == 0 && t != Q && t != P)
            a.ll = t;
    }
}

void SetEqualBit(TENG_Context& c, TENG_Arc& a) {
    if (a.spec < 0) return;
    if (sides_equal(c, a.rr, a.ll, 1))
        a.spec = static_cast<std::int16_t>(a.spec | 1);
    else
        a.spec = static_cast<std::int16_t>(a.spec & ~1);
}

// Paints new values over the sides of an arc: kinds 2, 3 (right only), 4 (left only), 5 (both).
void PaintSides(TENG_Context& c, TENG_Arc& a, int kind, int right, int left) {
    const bool r = kind == 2 || kind == 3 || kind == 5, l = kind == 2 || kind == 4 || kind == 5;
    if (c.probe_limit > 0) {
        ProbeChange(c, a, r, l, right, left);
    } else {
        if (r) a.rr = combine_sides(c, a.rr, right);
        if (l) a.ll = combine_sides(c, a.ll, left);
    }
    SetEqualBit(c, a);
}

void ChangeSides(TENG_Context& c, TENG_Arc& a, int kind, int right, int left) {
    if (a.spec < 0) return;
    if (kind == 0) {
        a.spec = -1;
        return;
    }
    PaintSides(c, a, kind, right, left);
}
}  // namespace

void modarc_break(TENG_Context& c, int spath, const TENG_BreakPlace& place, int g, int p, int& id, int& arc) {
    const TENG_Position& pos = place.pos;
    if (id != -1) {
        arc = arc_index_by_id(c, spath, id, -1);
        if (arc < 0) GLIB_TRACE(GLIB_TRACE_ERROR, "ERROR IN modarc. ARC ID " << id << " NOT FOUND");
    } else {
        arc = -1;
    }
    if (arc < 0) {
        const int b = locate(c, spath, pos.seg, pos.piece, pos.l, -1);
        arc = add_break(c, spath, b, place);
    }
    SaveForProbe(c, spath, arc);
    TENG_Arc& a = c.arcs[arc];
    if (g != 0) {
        a.ref = static_cast<std::int8_t>(g);
        if (g > 0 && a.spec != -1) a.spec = -2;
        if (g == -1 && a.spec == -2) a.spec = sides_equal(c, a.rr, a.ll, 1) ? 1 : 0;
    }
    if (p != 0) {
        a.par = p == 1 ? 1 : 0;
        if (p == 1) c.CSpath(spath).one_sided = 1;
    }
    id = a.id;
}

void modarc_ring(TENG_Context& c, int spath, int kind, int right, int left) {
    const bool mark = kind >= 3;
    if (kind == 5) kind = 2;
    if (kind == 2 && right == 0 && left == 0) return;
    const int owner = c.CSpath(spath).owner;
    const bool cover = c.probe_limit == 0 && (kind == 2 || kind == 3) && Covers(c, right, owner);
    const int n = c.CSpath(spath).arc_count;
    int a = c.CSpath(spath).first_arc;
    for (int i = 0; i < n && a >= 0; ++i) {
        SaveForProbe(c, spath, a);
        TENG_Arc& arc = c.arcs[a];
        if (mark) arc.par = 1;
        ChangeSides(c, arc, kind, right, left);
        if (cover) CoverArc(c, spath, a, right);
        a = arc.next;
    }
}

// ---- probes of the sides of an arc ----

namespace {
// Point half-way along an arc and the unit normal towards its right.
bool ArcMiddle(TENG_Context& c, int arc, TENG_Point& mid, TENG_Point& right) {
    const TENG_Arc& a = c.arcs[arc];
    const double len = arc_length(c, arc);
    if (!(len >= 1e-5)) return false;
    // The middle and the chord through two places just before and after it give the direction.
    const double eps = std::min(len / 4, 10 * c.tol);
    double d0 = len / 2 - eps, d1 = len / 2, d2 = len / 2 + eps;
    TENG_Position p0, p1, p2;
    const TENG_Position start = arc_position(a);
    // Each place is reached from the one before, so the arc is measured only once along its length.
    d1 = eps;
    d2 = eps;
    if (!advance_position(c, a.spath, start, d0, p0) || !advance_position(c, a.spath, p0, d1, p1) ||
        !advance_position(c, a.spath, p1, d2, p2))
        return false;
    const TENG_Point q0 = point_at_position(c, a.spath, p0.seg, p0.piece, p0.l);
    const TENG_Point q2 = point_at_position(c, a.spath, p2.seg, p2.piece, p2.l);
    mid = point_at_position(c, a.spath, p1.seg, p1.piece, p1.l);
    const TENG_Point t = q2 - q0;
    const double tl = std::sqrt(TENG_Len2(t));
    if (!(tl > 1e-12) || !std::isfinite(mid.x) || !std::isfinite(mid.y)) return false;
    right = {t.y / tl, -t.x / tl};
    return true;
}

// What was visible at a point before object d (objects below it).
bool Before(TENG_Context& c, int d, double x, double y, int& out) {
    const int firstSpath = c.Obj(d).first_spath;
    if (firstSpath == 0) {
        out = 0;
        return true;
    }
    if (find_background_at(x, y, c, -(firstSpath - 1), 0, nullptr, 1, out)) return true;
    return ink_probe(x, y, c, 1, d - 1, out) != 0;
}

const double kOffsets[3] = {2.0, 3.0, 1.5};

double SegmentDistance(const TENG_Context& c, int seg, TENG_Point p) {
    const TENG_Segment& sg = c.Seg(seg);
    if (sg.part > 0) {
        const TENG_LinePart& l = c.Line(sg.part);
        return point_chord_distance(p, TENG_LineStart(l), TENG_LineEnd(l));
    }
    return point_cubic_distance(p, c.Cubic(-sg.part), c.tol);
}

// Distance from p to the nearest segment of spaths [lo, hi] other than the spath skip, ignoring
// segments closer than near (coincident ones); at most r.
double OutlineDistance(TENG_Context& c, TENG_Point p, int lo, int hi, int skip, double near, double r) {
    TENG_CellList cells;
    c.net.box_cells({p.x - r, p.x + r, p.y - r, p.y + r}, cells);
    double best = r;
    c.seen.seen_reset();
    for (std::int32_t cell : cells.cells) {
        const std::vector<std::int32_t>* segs = c.net.CellSegments(cell);
        if (!segs) continue;
        for (std::int32_t sgi : *segs) {
            const int sp = c.Seg(sgi).spath;
            if (sp < lo || sp > hi || sp == skip) continue;
            if (!c.seen.seen_insert(sgi)) continue;
            const double d = SegmentDistance(c, sgi, p);
            if (d >= near && d < best) best = d;
        }
    }
    return best;
}
}  // namespace

namespace {
// Sides of a new arc of object d with side value v.
void SetNewArcSides(TENG_Context& c, int d, int v, int arc) {
    TENG_Point m, n;
    TENG_Arc& a = c.arcs[arc];
    if (!ArcMiddle(c, arc, m, n)) {
        a.spec = -1;
        return;
    }
    const double D = c.tol * std::max(c.same_side_tol, c.opposite_side_tol);
    // Probes stay closer than any other outline that does not run along the arc.
    const double room = OutlineDistance(c, m, 0, c.nspaths - 1, a.spath, D, 4 * c.pardlim);
    for (double k : kOffsets) {
        const double dist = std::min(k * c.pardlim, std::max(0.45 * room, 1.5 * D));
        int left = 0, under = 0;
        if (!Before(c, d, m.x - dist * n.x, m.y - dist * n.y, left)) continue;
        if (!Before(c, d, m.x + dist * n.x, m.y + dist * n.y, under)) continue;
        TENG_Arc& b = c.arcs[arc];
        if (c.probe_limit > 0) {
            b.rr = v;
            b.ll = 0;
            ProbeChange(c, b, true, true, under, left);
        } else {
            b.ll = left;
            b.rr = combine_sides(c, under, v);
        }
        b.spec = sides_equal(c, b.rr, b.ll, 1) ? 1 : 0;
        return;
    }
    c.arcs[arc].spec = -1;
}

// Whether any part of the arc (its segments' hulls) reaches into the box.
bool ArcMeetsBox(const TENG_Context& c, int spath, int arc, const TENG_Box& box) {
    const TENG_CtxSpath& sp = c.CSpath(spath);
    const TENG_Arc& a = c.arcs[arc];
    const int nx = next_arc(c, spath, arc);
    int from = a.segment, to = c.arcs[nx].segment;
    // One arc on the ring, or an arc that runs on past the spath's end: every segment may belong to it.
    const bool all = nx == arc || to < from || (to == from && c.arcs[nx].id != a.id &&
                                                 PosKey(to, {c.arcs[nx].npieces, c.arcs[nx].piece}, c.arcs[nx].t) <
                                                     PosKey(from, {a.npieces, a.piece}, a.t));
    if (all) {
        from = 0;
        to = sp.nsegs - 1;
    }
    for (int k = from; k <= to && k < sp.nsegs; ++k) {
        const TENG_Segment& sg = c.Seg(sp.first_seg + k);
        double x0, x1, y0, y1;
        if (sg.part > 0) {
            const TENG_LinePart& l = c.Line(sg.part);
            x0 = std::min(l.x0, l.x1);
            x1 = std::max(l.x0, l.x1);
            y0 = std::min(l.y0, l.y1);
            y1 = std::max(l.y0, l.y1);
        } else {
            const TENG_CubicPart& q = c.Cubic(-sg.part);
            x0 = std::min(std::min(q.x0, q.x1), std::min(q.x2, q.x3));
            x1 = std::max(std::max(q.x0, q.x1), std::max(q.x2, q.x3));
            y0 = std::min(std::min(q.y0, q.y1), std::min(q.y2, q.y3));
            y1 = std::max(std::max(q.y0, q.y1), std::max(q.y2, q.y3));
        }
        if (x1 >= box.xmin && x0 <= box.xmax && y1 >= box.ymin && y0 <= box.ymax) return true;
    }
    return false;
}

// Drops an arc of an earlier object whose sides cannot be told. The arc is logged first, like
// every other change to an earlier ring, so that a probe's undo brings it back: a trap pass would
// otherwise leave the borders it probed without their short arcs, and the next pass over the same
// arrangement would find other borders.
void DropEarlierArc(TENG_Context& c, int arc) {
    SaveForProbe(c, c.arcs[arc].spath, arc);
    c.arcs[arc].spec = -1;
}

// An earlier arc under object d: v is painted on the sides that d covers. With classifyOnly
// nothing changes and the verdict is returned: 0 the arc lies outside d, 1 inside d on both
// sides (away from d's outline), 2 anything else (along d's outline, undecided, or dropped).
int PaintEarlierArc(TENG_Context& c, int d, int v, int arc, bool classifyOnly = false) {
    TENG_Point m, n;
    if (c.arcs[arc].spec < 0) return 2;
    if (!ArcMiddle(c, arc, m, n)) {
        if (!classifyOnly) DropEarlierArc(c, arc);
        return 2;
    }
    const TENG_Object& o = c.Obj(d);
    const double D = c.tol * std::max(c.same_side_tol, c.opposite_side_tol);
    const int lo = o.first_spath, hi = o.first_spath + o.spath_count - 1;
    const double toNew = OutlineDistance(c, m, lo, hi, -1, 0, 4 * c.pardlim);
    // Along the new outline only when the middle and both ends of the arc lie on it.
    bool alongNew = toNew < D;
    if (alongNew) {
        const TENG_Arc& a0 = c.arcs[arc];
        const TENG_Arc& a1 = c.arcs[next_arc(c, a0.spath, arc)];
        alongNew = OutlineDistance(c, {a0.x, a0.y}, lo, hi, -1, 0, 4 * c.pardlim) < D &&
                   OutlineDistance(c, {a1.x, a1.y}, lo, hi, -1, 0, 4 * c.pardlim) < D;
    }
    if (classifyOnly && alongNew) return 2;
    for (double k : kOffsets) {
        const double dist = alongNew ? k * c.pardlim : std::min(k * c.pardlim, 0.45 * toNew);
        int inL = 0, inR = 0;
        if (!point_in_object(m.x - dist * n.x, m.y - dist * n.y, c, d, inL)) continue;
        if (!point_in_object(m.x + dist * n.x, m.y + dist * n.y, c, d, inR)) continue;
        if (!alongNew && inL != inR) continue;
        if (!inL && !inR) return 0;
        if (classifyOnly) return inL && inR ? 1 : 2;
        const int spath = c.arcs[arc].spath;
        SaveForProbe(c, spath, arc);
        TENG_Arc& a = c.arcs[arc];
        const int spec = a.spec;
        PaintSides(c, a, inL && inR ? 2 : (inR ? 3 : 4), v, v);
        a.spec = static_cast<std::int16_t>(spec);
        if (inL && inR) {
            if (c.probe_limit == 0 && Covers(c, v, c.CSpath(spath).owner)) CoverArc(c, spath, arc, v);
        } else if (a.spec >= 0) {
            // The arc runs along the new outline, which carries the border.
            a.spec = 2;
            c.CSpath(spath).one_sided = 1;
            return 2;
        }
        if (a.spec >= 0) a.spec = sides_equal(c, a.rr, a.ll, 1) ? static_cast<std::int16_t>(a.spec | 1) : static_cast<std::int16_t>(a.spec & ~1);
        return 1;
    }
    if (!classifyOnly) DropEarlierArc(c, arc);
    return 2;
}

// v painted on both sides of an arc that lies inside object d.
void PaintInsideArc(TENG_Context& c, int v, int spath, int arc) {
    if (c.arcs[arc].spec < 0) {
        // A dropped arc keeps its sides, but under a covering object it is hidden like the rest of
        // the stretch; otherwise its ring could never count as wholly covered.
        if (c.probe_limit == 0 && !c.arcs[arc].covered && Covers(c, v, c.CSpath(spath).owner)) {
            SaveForProbe(c, spath, arc);
            CoverArc(c, spath, arc, v);
        }
        return;
    }
    SaveForProbe(c, spath, arc);
    TENG_Arc& a = c.arcs[arc];
    PaintSides(c, a, 2, v, v);
    if (c.probe_limit == 0 && Covers(c, v, c.CSpath(spath).owner)) CoverArc(c, spath, arc, v);
}

// One end of a crossing on one of its two spaths.
struct End {
    int rec;   // crossing record
    int side;  // 0 on the earlier spath (the record's part 1), 1 on the new one
    int spath;
    TENG_Position pos;
    TENG_Point xy;
    double key;
    // 1 / -1 single crossing, 0 touching; 14 / 6 start and 2 / 10 end of a stretch where the two
    // contours run together (same / opposite directions).
    int kind;
    bool flagged;  // within the thin length of a neighbouring end
    int arc;       // the break made for it, -1 when none could be made
};

// Kinds of the crossing records of the intersection pass: single crossings keep their direction,
// overlap pairs (a record of direction +-2 followed by its end) become 14 / 2 or 6 / 10.
void RecordKinds(TENG_Context& c, std::vector<int>& kinds) {
    const int n = c.crossings.count;
    kinds.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        TENG_Crossing& x = c.Crossing(i);
        x.partner = -1;
        if ((x.dir == 2 || x.dir == -2) && i + 1 < n && c.Crossing(i + 1).dir >= 3) {
            kinds[static_cast<std::size_t>(i)] = x.dir == 2 ? 14 : 6;
            kinds[static_cast<std::size_t>(i) + 1] = x.dir == 2 ? 2 : 10;
            x.partner = i + 1;
            c.Crossing(i + 1).partner = i;
            ++i;
        } else if (x.dir == 1 || x.dir == -1) {
            kinds[static_cast<std::size_t>(i)] = x.dir;
        }
    }
}

// +1 when the end opens a stretch along the other contour (walking its own spath), -1 when it closes one.
int StretchStep(const End& e) {
    switch (e.kind) {
        case 14: return 1;
        case 2: return -1;
        case 6: return e.side == 0 ? 1 : -1;
        case 10: return e.side == 0 ? -1 : 1;
        default: return 0;
    }
}

bool Decisive(const End& e) { return (e.kind == 1 || e.kind == -1) && !e.flagged && e.arc >= 0; }

// The arcs from one break up to (not including) the next; the whole ring when both are the same.
void StretchArcs(const TENG_Context& c, int spath, int from, int to, std::vector<int>& out) {
    out.clear();
    int a = from;
    do {
        out.push_back(a);
        a = next_arc(c, spath, a);
    } while (a != to && a != from);
}

// Crossing-point record of a crossing, made when its first end is applied.
int CrossPointOf(TENG_Context& c, std::vector<int>& cpOf, const std::vector<int>& kinds, int rec) {
    int& cp = cpOf[static_cast<std::size_t>(rec)];
    if (cp < 0) {
        const TENG_Crossing& x = c.Crossing(rec);
        c.crossing_points.Append(TENG_CrossPoint{x.spath[0], x.spath[1], -1, -1, -1, -1,
                                                 kinds[static_cast<std::size_t>(rec)], -1});
        cp = c.crossing_points.count - 1;
    }
    return cp;
}

// The value that the earlier arc at a crossing shows on the outside of the new contour. At a
// crossing of kind 1 the new contour passes from the earlier arc's left to its right, so the
// outside lies beside the arc that starts there; at kind -1 beside the arc that ends there.
// before: the stretch of the new contour ends at the crossing (else it starts there).
bool OutsideValue(TENG_Context& c, const End& e, int earlierArc, bool before, int& out) {
    if (!Decisive(e) || earlierArc < 0) return false;
    const TENG_Arc& x = c.arcs[earlierArc];
    const int a = e.kind == 1 ? earlierArc : prev_arc(c, x.spath, earlierArc);
    const TENG_Arc& arc = c.arcs[a];
    if (arc.spec < 0 || arc.par != 0 || c.CSpath(arc.spath).open) return false;
    if (e.kind == 1)
        out = before ? arc.ll : arc.rr;
    else
        out = before ? arc.rr : arc.ll;
    return true;
}

// The objects that the side probes of a painting of object d may find: the probes lie beside its
// arcs, within a few probe distances of its box, and test only the objects whose box comes near
// (made at the painting's first probe). Outside a painting there is no list.
struct PaintNeighbours : TENG_WorkRecord {
    bool painting = false, listed = false;
    TENG_ProbeNeighbours list;
};

// Marks the painting of an object for the probes while it lasts.
class PaintingScope {
public:
    explicit PaintingScope(TENG_Context& c) : m_nb(work_record<PaintNeighbours>(c)) {
        m_nb.painting = true;
        m_nb.listed = false;
    }
    ~PaintingScope() {
        m_nb.painting = false;
        m_nb.listed = false;
    }
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;

private:
    PaintNeighbours& m_nb;
};

// ink_probe over objects 1..d, from the painting's list of the objects near d when there is one.
int ProbeNear(TENG_Context& c, int d, double x, double y, int& out) {
    PaintNeighbours& nb = work_record<PaintNeighbours>(c);
    if (!nb.painting) return ink_probe(x, y, c, 1, d, out);
    if (!nb.listed || nb.list.highest != d) {
        TENG_Box area;
        fbox_to_box(c.Obj(d).bounds, 4 * c.pardlim + c.tol + 1.0, area);
        probe_neighbours(c, 1, d, area, nb.list);
        nb.listed = true;
    }
    return ink_probe_among(x, y, c, nb.list, out);
}

// Sides of an arc of object d from what objects 1..d show beside its middle (d included on its
// right); the arc is dropped when no offset gives both.
void ProbeBothSides(TENG_Context& c, int d, int arc) {
    TENG_Point m, n;
    if (!ArcMiddle(c, arc, m, n)) {
        c.arcs[arc].spec = -1;
        return;
    }
    const double D = c.tol * std::max(c.same_side_tol, c.opposite_side_tol);
    const double room = OutlineDistance(c, m, 0, c.nspaths - 1, c.arcs[arc].spath, D, 4 * c.pardlim);
    const int composites = c.composites.count;
    for (double k : kOffsets) {
        const double dist = std::min(k * c.pardlim, std::max(0.45 * room, 1.5 * D));
        int right = 0, left = 0;
        if (!ProbeNear(c, d, m.x + dist * n.x, m.y + dist * n.y, right) ||
            !ProbeNear(c, d, m.x - dist * n.x, m.y - dist * n.y, left)) {
            c.composites.count = composites;
            continue;
        }
        TENG_Arc& b = c.arcs[arc];
        b.rr = right;
        b.ll = left;
        b.spec = sides_equal(c, b.rr, b.ll, 1) ? 1 : 0;
        return;
    }
    c.arcs[arc].spec = -1;
}

// Settles the pending arcs of object d's spaths (new arcs along an earlier outline that no
// earlier arc gave its sides) by probing both sides; true when none stays pending.
bool ResolvePending(TENG_Context& c, int d) {
    const TENG_Object& o = c.Obj(d);
    int unresolved = 0;
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        const TENG_CtxSpath& sp = c.CSpath(s);
        if (sp.open) continue;
        int a = sp.first_arc;
        for (int k = 0; k < sp.arc_count && a >= 0; ++k, a = c.arcs[a].next) {
            if (c.arcs[a].incl > 0 || c.arcs[a].spec >= -1 || c.arcs[a].ref != 1) continue;
            SaveForProbe(c, s, a);
            c.arcs[a].ref = 0;
            // What the page shows on both sides, away from the earlier outline the arc runs along,
            // from the objects themselves: the earlier arcs may already have handed their border to
            // this one and no longer answer a query limited to the earlier outlines.
            ProbeBothSides(c, d, a);
            if (c.arcs[a].spec == -1) {
                ++unresolved;
                c.arcs[a].ref = 1;
                c.arcs[a].spec = -2;
            }
        }
    }
    return unresolved == 0;
}

// An earlier ring whose only contact with the new object is one short same-direction stretch
// lies inside it: when the stretch is shorter than 20 x T on both contours, all its arcs are covered
// (its corners at the stretch's ends, which add touching ends within the thin length, included).
void CoverShortStretchRing(TENG_Context& c, int v, int spath, const std::vector<const End*>& run) {
    if (run.size() < 2 || c.probe_limit != 0) return;
    const End* st = nullptr;
    const End* en = nullptr;
    for (const End* e : run) {
        if (e->kind == 14 && !st)
            st = e;
        else if (e->kind == 2 && !en)
            en = e;
        else if (!e->flagged)
            return;
    }
    if (!st || !en || c.Crossing(st->rec).partner != en->rec) return;
    TENG_CtxSpath& cs = c.CSpath(spath);
    if (cs.covered_count >= cs.arc_count || !Covers(c, v, cs.owner)) return;
    const double limit = 20 * 50 * c.CoordTol();
    if (std::hypot(st->xy.x - en->xy.x, st->xy.y - en->xy.y) >= limit) return;
    if (arc_length_between(c, spath, st->pos, en->pos) >= limit) return;
    const TENG_Crossing& xs = c.Crossing(st->rec);
    const TENG_Crossing& xe = c.Crossing(en->rec);
    const int o = 1 - st->side;
    const TENG_Position ps{xs.seg[o], xs.bpart[o], xs.l[o]}, pe{xe.seg[o], xe.bpart[o], xe.l[o]};
    if (arc_length_between(c, xs.spath[o], ps, pe) >= limit) return;
    int a = cs.first_arc;
    for (int k = 0, n = cs.arc_count; k < n && a >= 0; ++k, a = c.arcs[a].next) {
        SaveForProbe(c, spath, a);
        CoverArc(c, spath, a, v);
    }
}

// The crossing points of a bridge made by genbtb: the first ends a stretch along the other
// contour, the second starts the next one 10 x the coordinate tolerance further on.
struct Bridge {
    int firstB = -1, firstC = -1, secondB = -1, secondC = -1;
};

int AppendCrossPoint(TENG_Context& c, int b, int cc, int kind) {
    c.crossing_points.Append(TENG_CrossPoint{b, cc, -1, -1, -1, -1, kind, -1});
    return c.crossing_points.count - 1;
}

// A break of a bridge record on one of its two spaths (marked one-sided), entered in the record.
int BridgeBreak(TENG_Context& c, int cp, bool onB, int spath, const TENG_Position& pos, TENG_Point xy) {
    int id = -1, arc = -1;
    modarc_break(c, spath, {pos, xy, cp}, 0, 1, id, arc);
    repoint_crossing_record(c, cp, onB ? 0 : 1, id, arc);
    return arc;
}

Bridge MakeBridge(TENG_Context& c, int b, const TENG_Position& pb, TENG_Point xb, int cc, const TENG_Position& pc,
                  TENG_Point xc, bool same) {
    Bridge r;
    const int first = AppendCrossPoint(c, b, cc, same ? 2 : 10);
    r.firstB = BridgeBreak(c, first, true, b, pb, xb);
    r.firstC = BridgeBreak(c, first, false, cc, pc, xc);
    const double step = 10 * c.CoordTol();
    double db = step, dc = same ? step : -step;
    TENG_Position qb = pb, qc = pc;
    if (!advance_position(c, b, pb, db, qb)) qb = pb;
    if (!advance_position(c, cc, pc, dc, qc)) qc = pc;
    const int second = AppendCrossPoint(c, b, cc, same ? 14 : 6);
    r.secondB = BridgeBreak(c, second, true, b, qb, point_at_position(c, b, qb.seg, qb.piece, qb.l));
    r.secondC = BridgeBreak(c, second, false, cc, qc, point_at_position(c, cc, qc.seg, qc.piece, qc.l));
    return r;
}

}  // namespace

void genbtb(TENG_Context& c, const TENG_BridgeEnd& endB, const TENG_BridgeEnd& endC, int same, int& outB, int& outC) {
    const int b = endB.spath, cc = endC.spath;
    const TENG_Position& pb = endB.pos;
    const TENG_Position& pc = endC.pos;
    const TENG_Point xb = endB.xy, xc = endC.xy;
    const Bridge br = MakeBridge(c, b, pb, xb, cc, pc, xc, same != 0);
    auto notShort = [&](int spath, int a) {
        const int n = c.CSpath(spath).arc_count;
        for (int k = 0; k < n && a >= 0 && c.arcs[a].incl > 0; ++k) a = next_arc(c, spath, a);
        return a >= 0 && c.arcs[a].incl > 0 ? -1 : a;
    };
    outB = br.secondB >= 0 ? notShort(b, br.secondB) : -1;
    const int onC = same ? br.secondC : br.firstC;
    outC = onC >= 0 ? notShort(cc, onC) : -1;
    if (outB < 0) GLIB_TRACE(GLIB_TRACE_ERROR, " genbtb : CAN NOT FIND GENERATED ARC'S ID");
    if (outC < 0) GLIB_TRACE(GLIB_TRACE_ERROR, " genbtb : CAN NOT FIND GENERATED ARC'S ID");
}

namespace {
// The far end of the piece of a ring walked from the break at `at` (the arc starting at the
// current place): forward, the next arc that is not short; backward, the start of the arc before
// `at` together with the short arcs before it. The stretch's end break `stop` is never passed.
int FarBreak(const TENG_Context& c, int spath, int at, int stop, bool forward) {
    const int n = c.CSpath(spath).arc_count;
    if (forward) {
        int a = next_arc(c, spath, at);
        for (int k = 0; k < n && a != stop && a != at && c.arcs[a].incl > 0; ++k) a = next_arc(c, spath, a);
        return a;
    }
    int a = prev_arc(c, spath, at);
    for (int k = 0; k < n && a != stop && a != at && c.arcs[a].incl > 0; ++k) a = prev_arc(c, spath, a);
    return a;
}

// Probing one side of a new arc whose value b differs from the earlier arc's value cv on that
// side: 0 keeps b, 1 takes cv, -1 drops the arc.
int ProbeOneSide(TENG_Context& c, int arc, int b, int cv, bool right) {
    TENG_Point m, n;
    if (!ArcMiddle(c, arc, m, n)) return -1;
    if (!right) n = {-n.x, -n.y};
    const int last = c.objects.count - 1;
    auto own = [&](int v) { return IsProbeValue(c, v) ? last : v; };
    std::vector<int> lb, lc;
    side_objects(c, own(b), lb, nullptr, 0);
    side_objects(c, own(cv), lc, nullptr, 0);
    for (double k : kOffsets) {
        const double dist = k * c.pardlim;
        const double x = m.x + dist * n.x, y = m.y + dist * n.y;
        auto allContain = [&](const std::vector<int>& list) {
            for (int o : list) {
                int in = 0;
                if (!point_in_object(x, y, c, o, in) || !in) return false;
            }
            return true;
        };
        const bool inB = allContain(lb), inC = allContain(lc);
        if (inB != inC) return inB ? 0 : 1;
        if (!inB) continue;
        if (lb.empty() || lc.empty()) return lb.empty() ? 1 : 0;
        std::vector<int> both = lb;
        for (int o : lc)
            if (std::find(both.begin(), both.end(), o) == both.end()) both.push_back(o);
        const int composites = c.composites.count, stacked = c.stacked.count, members = c.members.count;
        int made = 0;
        int verdict = -1;
        if (side_value_of_objects(c, both.data(), static_cast<int>(both.size()), made)) {
            if (sides_equal(c, made, own(b), 1))
                verdict = 0;
            else if (sides_equal(c, made, own(cv), 1))
                verdict = 1;
        }
        c.composites.count = composites;
        c.stacked.count = stacked;
        c.members.count = members;
        return verdict;
    }
    return -1;
}

// Where the new object's outline runs along an earlier one, one of the two arcs keeps the border.
// The two rings are walked together over each stretch; where their breaks differ, a bridge
// (genbtb) makes matching ones, so that every new arc lies on one earlier arc. Then, per pair, the
// new arc takes the earlier arc's sides (the earlier one, painted on the new object's side
// already, carries no border of its own), or is probed where the two disagree; new arcs on
// earlier arcs that a coincident arc of an older painting already relieves stay pending.
void CoincidentEdges(TENG_Context& c, int d, const std::vector<int>& kinds, const std::vector<int>& cpOf, int stamp) {
    bool any = false;
    for (int k : kinds) any = any || k == 14 || k == 6;
    if (!any) return;
    const double T = 50 * c.CoordTol(), tol = c.CoordTol();
    // The new arcs each earlier arc was paired with in this painting.
    std::map<int, std::vector<int>> pairs;
    std::vector<int> pieceL, pieceI;
    auto pairArcs = [&](int sl, int si, bool same, int li, int ii) {
        TENG_Arc& L = c.arcs[li];
        const bool handedNow = L.mark == stamp && pairs.find(li) == pairs.end();
        if (L.spec >= 0 && ((L.spec & 2) || L.ref > 0) && !handedNow) {
            if (L.mark != stamp) return;  // an older coincident arc keeps the border: I stays pending
            // A second new arc on the same earlier arc: both are settled by probing their sides.
            for (int other : pairs[li]) {
                SaveForProbe(c, si, other);
                c.arcs[other].spec = 2;
            }
            SaveForProbe(c, si, ii);
            c.arcs[ii].ref = 0;
            ProbeBothSides(c, d, ii);
            pairs[li].push_back(ii);
            return;
        }
        if (L.spec < 0) return;  // a dropped earlier arc has no sides to give: I is settled as pending
        if (c.arcs[ii].ref <= 0 && c.arcs[ii].spec < 0) return;  // nor can a dropped new arc carry L's border
        SaveForProbe(c, si, ii);
        SaveForProbe(c, sl, li);
        TENG_Arc& L2 = c.arcs[li];
        TENG_Arc& I = c.arcs[ii];
        const int lr = same ? L2.rr : L2.ll, ll = same ? L2.ll : L2.rr;
        if (I.ref > 0) {
            I.rr = lr;
            I.ll = ll;
            I.ref = 0;
            I.spec = static_cast<std::int16_t>(sides_equal(c, I.rr, I.ll, 1) ? 1 : 0);
        } else if (I.spec >= 0) {
            // A new arc whose sides were found otherwise: each side that disagrees with the earlier
            // arc's is probed.
            for (int side = 0; side < 2 && I.spec >= 0; ++side) {
                const int mine = side == 0 ? I.rr : I.ll, theirs = side == 0 ? lr : ll;
                if (sides_equal(c, mine, theirs, 1)) continue;
                const int r = ProbeOneSide(c, ii, mine, theirs, side == 0);
                TENG_Arc& I3 = c.arcs[ii];
                if (r < 0)
                    I3.spec = -1;
                else if (r == 1)
                    (side == 0 ? I3.rr : I3.ll) = theirs;
            }
            TENG_Arc& I3 = c.arcs[ii];
            if (I3.spec >= 0) I3.spec = static_cast<std::int16_t>(sides_equal(c, I3.rr, I3.ll, 1) ? 1 : 0);
        }
        TENG_Arc& L3 = c.arcs[li];
        L3.spec = 2;
        L3.mark = static_cast<std::int16_t>(stamp);
        pairs[li].push_back(ii);
    };
    // The arcs [from, to) of a ring in walking order.
    auto piece = [&](int spath, int from, int to, bool forward, std::vector<int>& out) {
        out.clear();
        const int n = c.CSpath(spath).arc_count;
        int a = from;
        for (int k = 0; k < n && a != to; ++k) {
            out.push_back(a);
            a = forward ? next_arc(c, spath, a) : prev_arc(c, spath, a);
        }
    };
    auto samePlace = [&](int a, int b) {
        const TENG_Arc& x = c.arcs[a];
        const TENG_Arc& y = c.arcs[b];
        if (x.xp >= 0 && (x.xp == y.xp || same_cluster(c, x.xp, y.xp))) return true;
        return std::hypot(x.x - y.x, x.y - y.y) < T;
    };
    for (int i = 0; i < c.crossings.count; ++i) {
        const int kind = kinds[static_cast<std::size_t>(i)];
        if (kind != 14 && kind != 6) continue;
        const int partner = c.Crossing(i).partner;
        if (partner < 0) continue;
        const int cs = cpOf[static_cast<std::size_t>(i)], ce = cpOf[static_cast<std::size_t>(partner)];
        if (cs < 0 || ce < 0) continue;
        const TENG_CrossPoint start = c.XPoint(cs), end = c.XPoint(ce);
        if (start.arc_a < 0 || start.arc_b < 0 || end.arc_a < 0 || end.arc_b < 0) continue;
        const bool same = kind == 14;
        const int sl = start.spath_a, si = start.spath_b;
        if (c.CSpath(sl).open || c.CSpath(si).open) continue;
        if (start.arc_a == end.arc_a || start.arc_b == end.arc_b) continue;
        // The current place: the arc starting there on each ring. On the new ring the stretch is
        // walked backward when the two contours run opposite ways.
        int atL = start.arc_a, atI = start.arc_b;
        const int endL = end.arc_a, endI = end.arc_b;
        const int guard = 2 * (c.CSpath(sl).arc_count + c.CSpath(si).arc_count) + 8;
        for (int step = 0; step < guard; ++step) {
            int farL = FarBreak(c, sl, atL, endL, true), farI = FarBreak(c, si, atI, endI, same);
            if (farL == atL || farI == atI) break;
            const bool doneL = farL == endL, doneI = farI == endI;
            int nextL = farL, nextI = farI;
            if (!(doneL && doneI) && !samePlace(farL, farI)) {
                const TENG_Arc& aL = c.arcs[atL];
                const TENG_Arc& aI = c.arcs[atI];
                const TENG_Arc& fL = c.arcs[farL];
                const TENG_Arc& fI = c.arcs[farI];
                const TENG_Position pL = arc_position(aL), pI = arc_position(aI);
                const TENG_Position qL = arc_position(fL), qI = arc_position(fI);
                const double lenL = arc_length_between(c, sl, pL, qL);
                const double lenI = same ? arc_length_between(c, si, pI, qI) : arc_length_between(c, si, qI, pI);
                if (lenL < tol || lenI < tol) break;
                Bridge br;
                const int arcsBefore = c.arcs.Count();
                if (lenL < lenI) {
                    double dist = same ? lenL : -lenL;
                    TENG_Position at;
                    if (!advance_position(c, si, pI, dist, at)) break;
                    br = MakeBridge(c, sl, qL, {fL.x, fL.y}, si, at, point_at_position(c, si, at.seg, at.piece, at.l),
                                    same);
                } else {
                    double dist = lenI;
                    TENG_Position at;
                    if (!advance_position(c, sl, pL, dist, at)) break;
                    const TENG_Point xI{fI.x, fI.y};
                    br = MakeBridge(c, sl, at, point_at_position(c, sl, at.seg, at.piece, at.l), si, qI, xI, same);
                }
                if (br.firstB < 0 || br.firstC < 0 || br.secondB < 0 || br.secondC < 0) break;
                // Earlier arcs made by the bridge were handed over with the arc they were cut from.
                for (int a : {br.firstB, br.secondB})
                    if (a >= arcsBefore && c.arcs[prev_arc(c, sl, a)].mark == stamp)
                        c.arcs[a].mark = static_cast<std::int16_t>(stamp);
                farL = br.firstB;
                farI = br.firstC;
                nextL = br.secondB;
                nextI = br.secondC;
            }
            // Pair the piece of each ring: the earlier piece's first arc that is not short gives
            // its sides to every arc of the new piece.
            piece(sl, atL, farL, true, pieceL);
            if (same)
                piece(si, atI, farI, true, pieceI);
            else
                piece(si, prev_arc(c, si, atI), prev_arc(c, si, farI), false, pieceI);
            if (!pieceL.empty() && !pieceI.empty()) {
                int li = pieceL.front(), ii = pieceI.front();
                for (int a : pieceL)
                    if (c.arcs[a].incl <= 0) {
                        li = a;
                        break;
                    }
                for (int a : pieceI)
                    if (c.arcs[a].incl <= 0) {
                        ii = a;
                        break;
                    }
                pairArcs(sl, si, same, li, ii);
                // The short arcs of the new piece go with it.
                const TENG_Arc main = c.arcs[ii];
                for (int a : pieceI) {
                    if (a == ii || c.arcs[a].ref <= 0 || main.ref > 0) continue;
                    SaveForProbe(c, si, a);
                    TENG_Arc& s2 = c.arcs[a];
                    s2.rr = main.rr;
                    s2.ll = main.ll;
                    s2.ref = 0;
                    if (s2.spec != -1) s2.spec = main.spec;
                }
            }
            if (doneL || doneI || nextL == endL || nextI == endI) break;
            atL = nextL;
            atI = nextI;
        }
    }
}

// Paints object d (side value v) into the arrangement after its intersection pass: every
// crossing end cuts its spath; the stretches between the cuts take their sides from the
// directions of the crossings at their ends, and only stretches that no crossing decides (touching
// points, ends crowded within the thin length, contours running together) are probed.
// One painting of a new object d with side value v: the kinds of the crossing
// records, the crossing ends in order along their spaths, grouped in runs (the
// ends of one spath), the crossing point of each record, and the applied ends
// of the run at hand.
struct PaintPass {
    struct Run {
        std::size_t from, to;
    };
    TENG_Context& c;
    int d, v;
    std::vector<int> kinds;
    std::vector<End> ends;
    std::vector<Run> runs;
    std::vector<int> cpOf;
    std::vector<const End*> run;
    // The arcs of a stretch and the spaths the ends touch.
    std::vector<int> arcs, touched;

    // The applied ends of run r in position order (ends that could not be cut are left out).
    void Collect(const Run& r) {
        run.clear();
        for (std::size_t i = r.from; i < r.to; ++i)
            if (ends[i].arc >= 0) run.push_back(&ends[i]);
    }
    // The stretch from the i-th applied end to the next is empty when both ends share an arc and
    // the run has other arcs; when all its ends share one arc, the last one's stretch is the whole
    // ring.
    bool EmptyStretch(std::size_t i) const {
        const End* s0 = run[i];
        const End* s1 = run[(i + 1) % run.size()];
        if (s0->arc != s1->arc) return false;
        for (const End* e : run)
            if (e->arc != s0->arc) return true;
        return i + 1 != run.size();
    }
    // Stretches along another contour open at the run's start (per direction on earlier spaths),
    // and whether the run's opening and closing records match up.
    bool OpenAtStart(int dirFilter, int& start) const {
        int count = 0, low = 0;
        for (const End* e : run) {
            if (dirFilter != 0 && (e->kind == 14 || e->kind == 2) != (dirFilter > 0)) continue;
            count += StretchStep(*e);
            low = std::min(low, count);
        }
        start = -low;
        return count == 0;
    }
};

// The crossing ends of the pass by spath and position, made strictly increasing
// along every spath, as the pass's ends.
void SortCrossingEnds(PaintPass& pass) {
    TENG_Context& c = pass.c;
    const std::vector<int>& kinds = pass.kinds;
    // The crossing ends, by spath and position, made strictly increasing along every spath.
    c.ends.count = 0;
    for (int i = 0; i < c.crossings.count; ++i) {
        TENG_Crossing& x = c.Crossing(i);
        for (int s = 0; s < 2; ++s) {
            // The end of a segment is the start of the next one (the end of the last, the spath's start).
            if (x.bpart[s].k == x.bpart[s].n && x.l[s] >= 1 - 1e-12) {
                x.seg[s] = (x.seg[s] + 1) % c.CSpath(x.spath[s]).nsegs;
                x.bpart[s] = TENG_WholePiece;
                x.l[s] = 0;
            }
            c.ends.Append(TENG_CrossingEnd{i, x.spath[s], x.spath[1 - s], s + 1});
        }
    }
    {
        TENG_CrossingEnd* e0 = c.ends.Data<TENG_CrossingEnd>();
        auto key = [&](const TENG_CrossingEnd& e) {
            const TENG_Crossing& x = c.Crossing(e.ref);
            const int s = e.side - 1;
            return PosKey(x.seg[s], x.bpart[s], x.l[s]);
        };
        std::stable_sort(e0, e0 + c.ends.count, [&](const TENG_CrossingEnd& a, const TENG_CrossingEnd& b) {
            if (a.spath != b.spath) return a.spath < b.spath;
            return key(a) < key(b);
        });
    }
    if (c.ends.count >= 2) ordnung_muss_sein_zwei(c, c.pardlim, c.CoordTol());
    std::vector<End>& ends = pass.ends;
    ends.reserve(static_cast<std::size_t>(c.ends.count));
    for (int i = 0; i < c.ends.count; ++i) {
        const TENG_CrossingEnd& ce = c.ends.At<TENG_CrossingEnd>(i);
        const TENG_Crossing& x = c.Crossing(ce.ref);
        const int s = ce.side - 1;
        const TENG_Position p{x.seg[s], x.bpart[s], x.l[s]};
        ends.push_back({ce.ref, s, x.spath[s], p, x.xy[s], PosKey(p.seg, p.piece, p.l),
                        kinds[static_cast<std::size_t>(ce.ref)], false, -1});
    }
}

// Every run's ends cut their spath's arcs (ends within the thin length of their
// neighbour flagged); the spaths of the runs go to touched.
void CutAtEnds(PaintPass& p, std::vector<int>& touched) {
    TENG_Context& c = p.c;
    std::vector<End>& ends = p.ends;
    const std::vector<int>& kinds = p.kinds;
    std::vector<int>& cpOf = p.cpOf;
    const double T = 50 * c.CoordTol();
    for (const PaintPass::Run& r : p.runs) {
        const int spath = ends[r.from].spath;
        touched.push_back(spath);
        if (c.CSpath(spath).open) continue;
        const double nsegs = c.CSpath(spath).nsegs;
        // Ends within the thin length of their neighbour (both straight and along the contour) decide nothing.
        const std::size_t m = r.to - r.from;
        for (std::size_t i = r.from; i < r.to && m > 1; ++i) {
            End& e = ends[i];
            End& nx = ends[i + 1 < r.to ? i + 1 : r.from];
            if (std::hypot(e.xy.x - nx.xy.x, e.xy.y - nx.xy.y) < T &&
                arc_length_between(c, spath, e.pos, nx.pos) < T) {
                e.flagged = true;
                nx.flagged = true;
            }
        }
        // The ends are in order along the spath from the run's first one (ends pushed past the spath's
        // start come last); an end still within 1e-10 of a segment from the previous cut (the nudge
        // is shorter than that where the coordinate tolerance is tiny) makes no cut of its own.
        // Such an end shares the previous end's arc: it still opens or closes its stretch along
        // another contour (a stretch that starts where a single crossing lies).
        double lastKey = -1;
        int lastArc = -1;
        for (std::size_t i = r.from; i < r.to; ++i) {
            End& e = ends[i];
            const int cp = CrossPointOf(c, cpOf, kinds, e.rec);
            if (lastKey >= 0 && lastArc >= 0 && std::fabs(e.key - lastKey) < 1e-10 * nsegs) {
                e.arc = lastArc;
            } else {
                lastKey = e.key;
                const int b = locate(c, spath, e.pos.seg, e.pos.piece, e.pos.l, -1);
                e.arc = add_break(c, spath, b, {e.pos, {e.xy.x, e.xy.y}, cp});
                lastArc = e.arc;
            }
            repoint_crossing_record(c, cp, e.side == 0 ? 0 : 1, c.arcs[e.arc].id, e.arc);
        }
    }
}

// The new object's arcs (spaths from first on) learn what lies beside them.
void SideNewArcs(PaintPass& p, int first) {
    TENG_Context& c = p.c;
    const std::vector<End>& ends = p.ends;
    const std::vector<int>& cpOf = p.cpOf;
    const std::vector<const End*>& run = p.run;
    const int d = p.d, v = p.v;
    std::vector<int>& arcs = p.arcs;
    for (const PaintPass::Run& r : p.runs) {
        const int spath = ends[r.from].spath;
        if (spath < first || c.CSpath(spath).open) continue;
        p.Collect(r);
        int open = 0;
        const bool consistent = !run.empty() && p.OpenAtStart(0, open);
        TENG_PollCancel();
        for (std::size_t i = 0; i < run.size(); ++i) {
            const End& s = *run[i];
            const End& e = *run[(i + 1) % run.size()];
            open += StretchStep(s);
            if (p.EmptyStretch(i)) continue;
            StretchArcs(c, spath, s.arc, e.arc, arcs);
            int value = 0;
            bool decided = false;
            if (consistent && open == 0 && run.size() > 1) {
                int fromEnd = 0, fromStart = 0;
                const bool byEnd = OutsideValue(c, e, c.XPoint(cpOf[static_cast<std::size_t>(e.rec)]).arc_a, true, fromEnd);
                const bool byStart =
                    OutsideValue(c, s, c.XPoint(cpOf[static_cast<std::size_t>(s.rec)]).arc_a, false, fromStart);
                if (byEnd && byStart) {
                    decided = sides_equal(c, fromEnd, fromStart, 1) != 0;
                    value = fromEnd;
                } else if (byEnd || byStart) {
                    decided = true;
                    value = byEnd ? fromEnd : fromStart;
                }
            }
            if (consistent && open > 0) {
                // The new contour runs along an earlier one here: its arcs wait for the coincident-edge
                // step (or the resolution of what it leaves pending).
                for (int a : arcs) {
                    SaveForProbe(c, spath, a);
                    TENG_Arc& arc = c.arcs[a];
                    arc.rr = v;
                    arc.ll = 0;
                    arc.ref = 1;
                    arc.par = 1;
                    if (arc.spec != -1) arc.spec = -2;
                }
                continue;
            }
            for (int a : arcs) {
                if (!decided) {
                    SetNewArcSides(c, d, v, a);
                    continue;
                }
                TENG_Arc& arc = c.arcs[a];
                if (arc.spec < 0) continue;
                arc.rr = v;
                arc.ll = 0;
                PaintSides(c, arc, 2, value, value);
            }
        }
    }
}

// Earlier spaths with crossings: inside stretches get v on both sides, stretches
// along the new outline on the side the new object lies (their border is carried
// by the new arcs).
void PaintEarlierSpaths(PaintPass& p, int first, const TENG_Box& near, int stamp) {
    TENG_Context& c = p.c;
    const std::vector<End>& ends = p.ends;
    const std::vector<const End*>& run = p.run;
    const int d = p.d, v = p.v;
    std::vector<int>& arcs = p.arcs;
    for (const PaintPass::Run& r : p.runs) {
        const int spath = ends[r.from].spath;
        if (spath >= first || c.CSpath(spath).open) continue;
        TENG_PollCancel();
        p.Collect(r);
        if (run.empty()) continue;
        CoverShortStretchRing(c, v, spath, run);
        int same = 0, opposite = 0;
        const bool consistent = p.OpenAtStart(1, same) & p.OpenAtStart(-1, opposite);
        for (std::size_t i = 0; i < run.size(); ++i) {
            const End& s = *run[i];
            const End& e = *run[(i + 1) % run.size()];
            if (s.kind == 14 || s.kind == 2)
                same += StretchStep(s);
            else
                opposite += StretchStep(s);
            if (p.EmptyStretch(i)) continue;
            if (consistent && (same > 0 || opposite > 0)) {
                StretchArcs(c, spath, s.arc, e.arc, arcs);
                const int kind = same > 0 && opposite > 0 ? 5 : (same > 0 ? 3 : 4);
                const bool cover = c.probe_limit == 0 && kind != 4 && Covers(c, v, c.CSpath(spath).owner);
                c.CSpath(spath).one_sided = 1;
                for (int a : arcs) {
                    SaveForProbe(c, spath, a);
                    TENG_Arc& arc = c.arcs[a];
                    arc.par = 1;
                    if (arc.spec >= 0) {
                        PaintSides(c, arc, kind, v, v);
                        // The new arc along it carries the border; the mark tells the coincident-edge
                        // step that this painting handed it over.
                        if (!(arc.spec & 2)) arc.mark = static_cast<std::int16_t>(stamp);
                        arc.spec = 2;
                    }
                    if (cover) CoverArc(c, spath, a, v);
                }
                continue;
            }
            // 1 inside, 0 outside, -1 undecided.
            int verdict = -1;
            if (consistent && run.size() > 1) {
                const int byStart = Decisive(s) ? (s.kind == -1 ? 1 : 0) : -1;
                const int byEnd = Decisive(e) ? (e.kind == 1 ? 1 : 0) : -1;
                if (byStart >= 0 && byEnd >= 0)
                    verdict = byStart == byEnd ? byStart : -1;
                else
                    verdict = byStart >= 0 ? byStart : byEnd;
            }
            // A stretch outside the new object keeps its sides: its arcs are not even walked.
            if (verdict == 0) continue;
            StretchArcs(c, spath, s.arc, e.arc, arcs);
            if (verdict == 1) {
                for (int a : arcs) PaintInsideArc(c, v, spath, a);
            } else if (verdict < 0) {
                for (int a : arcs)
                    if (ArcMeetsBox(c, spath, a, near)) PaintEarlierArc(c, d, v, a);
            }
        }
    }
}

// The lists of a painting, kept with the context from one painting to the
// next so that their storage is reused.
struct PaintLists : TENG_WorkRecord {
    std::vector<int> kinds, cpOf, arcs, touched;
    std::vector<End> ends;
    std::vector<PaintPass::Run> runs;
    std::vector<const End*> run;
};

void PaintBody(PaintPass& p);

void Paint(TENG_Context& c, int d, int v) {
    const PaintingScope painting(c);
    PaintLists& kept = work_record<PaintLists>(c);
    PaintPass p{c, d, v, std::move(kept.kinds), std::move(kept.ends), std::move(kept.runs), std::move(kept.cpOf),
                std::move(kept.run), std::move(kept.arcs), std::move(kept.touched)};
    for (std::vector<int>* l : {&p.kinds, &p.cpOf, &p.arcs, &p.touched}) l->clear();
    p.ends.clear();
    p.runs.clear();
    p.run.clear();
    PaintBody(p);
    kept.kinds = std::move(p.kinds);
    kept.ends = std::move(p.ends);
    kept.runs = std::move(p.runs);
    kept.cpOf = std::move(p.cpOf);
    kept.run = std::move(p.run);
    kept.arcs = std::move(p.arcs);
    kept.touched = std::move(p.touched);
}

void PaintBody(PaintPass& p) {
    TENG_Context& c = p.c;
    const int d = p.d, v = p.v;
    const TENG_Object& o = c.Obj(d);
    const int first = o.first_spath, last = o.first_spath + o.spath_count - 1;
    RecordKinds(c, p.kinds);
    SortCrossingEnds(p);
    p.cpOf.assign(static_cast<std::size_t>(c.crossings.count), -1);
    // Runs: the ends of one spath.
    for (std::size_t i = 0; i < p.ends.size();) {
        std::size_t j = i;
        while (j < p.ends.size() && p.ends[j].spath == p.ends[i].spath) ++j;
        p.runs.push_back({i, j});
        i = j;
    }
    std::vector<int>& touched = p.touched;
    CutAtEnds(p, touched);
    SideNewArcs(p, first);
    // New spaths without crossings.
    for (int s = first; s <= last; ++s) {
        if (c.CSpath(s).open || c.CSpath(s).arc_count != 1 || c.arcs[c.CSpath(s).first_arc].id != 0) continue;
        TENG_PollCancel();
        SetNewArcSides(c, d, v, c.CSpath(s).first_arc);
    }
    TENG_Box near;
    fbox_to_box(o.bounds, 4 * c.pardlim + c.tol, near);
    const int stamp = next_mark(c);
    PaintEarlierSpaths(p, first, near, stamp);
    CoincidentEdges(c, d, p.kinds, p.cpOf, stamp);
    if (c.probe_limit == 0) resolve_pending(c, d);
    // Earlier spaths without crossings that lie inside the new object.
    std::sort(touched.begin(), touched.end());
    cover_cells(c, d, v, first, c.pass_cells, touched.data(), static_cast<int>(touched.size()));
}
}  // namespace

bool resolve_pending(TENG_Context& c, int d) { return ResolvePending(c, d); }

void cover_cells(TENG_Context& c, int d, int v, int firstSpath, const TENG_CellList& cells, const int* excluded,
                 int n) {
    std::vector<int> ex(excluded, excluded + n);
    std::sort(ex.begin(), ex.end());
    const TENG_Object& o = c.Obj(d);
    const int last = o.first_spath + o.spath_count - 1;
    TENG_Box box;
    fbox_to_box(o.bounds, c.tol, box);
    // mode 0: test every spath; 1: every spath is inside; 2: the first definite verdict decides the
    // cell. Returns 1 inside, 0 outside, -1 no verdict.
    auto coverCell = [&](std::int32_t cell, int mode) {
        const std::vector<std::int32_t>* starts = c.net.CellStarts(cell);
        if (!starts) return -1;
        int found = -1;
        for (std::int32_t s : *starts) {
            if (s >= firstSpath || std::binary_search(ex.begin(), ex.end(), s)) continue;
            const TENG_CtxSpath& cs = c.CSpath(s);
            if (cs.open || (cs.arc_count > 0 && cs.covered_count >= cs.arc_count)) continue;
            int verdict = 1;  // 1 inside, 0 outside, 2 undecided
            if (mode != 1) {
                int inside = 0;
                if (!point_in_box(spath_start_point(c, s), box))
                    verdict = 0;
                else if (spath_side_probe(c, s, o.first_spath, last, 0, inside))
                    verdict = inside ? 1 : 0;
                else
                    verdict = 2;
            }
            if (verdict == 1) modarc_ring(c, s, 2, v, v);
            if (verdict == 2) modarc_ring(c, s, 0, d, d);
            // In a gap the first definite verdict holds for the whole cell: outside ends it, inside
            // counts the cell's other spaths inside without testing them.
            if (mode == 2 && verdict == 0) return 0;
            if (mode == 2 && verdict == 1) {
                mode = 1;
                found = 1;
            }
        }
        return found;
    };
    const std::vector<std::int32_t>& list = cells.cells;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::int32_t cell = list[i];
        if (i > 0 && TENG_CellRow(list[i - 1]) == TENG_CellRow(cell) && TENG_CellCol(list[i - 1]) + 1 < TENG_CellCol(cell)) {
            // The cells between two outline cells of a row lie wholly inside or wholly outside.
            int mode = 2;
            const int row = TENG_CellRow(cell);
            for (int col = TENG_CellCol(list[i - 1]) + 1; col < TENG_CellCol(cell); ++col) {
                const int verdict = coverCell(TENG_CellId(row, col), mode);
                if (mode == 2 && verdict == 0) break;
                if (mode == 2 && verdict == 1) mode = 1;
            }
        }
        coverCell(cell, 0);
    }
}

// ---- insertion ----

namespace {
bool IsAxisRectangle(const TENG_SpathSet& set, TENG_Box& rect) {
    if (set.nclip != 1) return false;
    const TENG_Spath& sp = set.Spath(0);
    if (sp.nsegs != 4) return false;
    for (int k = 0; k < 4; ++k)
        if (set.Seg(sp.first_seg + k).part != k + 1) return false;
    const double t = set.tol;
    bool horizontalFirst = std::fabs(set.Line(1).y0 - set.Line(1).y1) < t;
    for (int k = 0; k < 4; ++k) {
        const TENG_LinePart& l = set.Line(k + 1);
        const bool horiz = ((k % 2 == 0) == horizontalFirst);
        if (horiz ? std::fabs(l.y0 - l.y1) >= t : std::fabs(l.x0 - l.x1) >= t) return false;
    }
    spath_bounds(0, set, rect, 1);
    return true;
}
}  // namespace

bool copied_whole_within(const TENG_SpathSet& set, TENG_Box& inner) {
    TENG_Box rect;
    if (!IsAxisRectangle(set, rect)) return false;
    const double margin = 10 * set.tol * std::max(1.0, std::max(set.same_side_tol, set.opposite_side_tol));
    inner = {rect.xmin + margin, rect.xmax - margin, rect.ymin + margin, rect.ymax - margin};
    return true;
}

namespace {

// Crossings of the object's segments with the segments already in the arrangement.
bool IntersectionPass(TENG_Context& c, int d, double h) {
    TENG_BmpBailOut* bo = c.bailout.enabled ? &c.bailout : nullptr;
    if (bo && bo->expired) return false;
    c.pass_stamp += 2;
    c.crossings.count = 0;
    c.pass_cells.cells.clear();
    c.pass_cells.sorted = 0;
    const TENG_Object& o = c.Obj(d);
    const int firstSeg = c.CSpath(o.first_spath).first_seg;
    // Candidate segments are taken once per new segment (a stamp per segment), and every earlier
    // object is examined once per pass: its visit stamp is the pass stamp when its box is near,
    // the pass stamp + 1 when it lies apart.
    std::vector<unsigned>& segStamp = c.paint_seg_stamps;
    unsigned& segTick = c.paint_seg_tick;
    if (segStamp.size() < static_cast<std::size_t>(firstSeg)) segStamp.resize(static_cast<std::size_t>(firstSeg) * 2 + 64, 0);
    const int near = c.pass_stamp, apart = c.pass_stamp + 1;
    const double half = c.pardlim / 2 + c.CoordTol();
    const TENG_IsectTol tol{c.tol, c.CoordTol(), h / c.tol, h / c.tol, 0.01};
    int candidates = 0;
    TENG_CellList cells;
    std::vector<char> taken;
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        const TENG_CtxSpath& sp = c.CSpath(s);
        for (int k = 0; k < sp.nsegs; ++k) {
            const int seg = sp.first_seg + k;
            cells.cells.clear();
            c.net.grid_cells_of_part(c, seg, half, cells);
            c.pass_cells.cells.insert(c.pass_cells.cells.end(), cells.cells.begin(), cells.cells.end());
            if (++segTick == 0) {
                std::fill(segStamp.begin(), segStamp.end(), 0u);
                segTick = 1;
            }
            for (std::int32_t cell : cells.cells) {
                const std::vector<std::int32_t>* list = c.net.CellSegments(cell);
                if (!list) continue;
                for (std::int32_t cand : *list) {
                    if (cand >= firstSeg) continue;
                    unsigned& seen = segStamp[static_cast<std::size_t>(cand)];
                    if (seen == segTick) continue;
                    seen = segTick;
                    const int cs = c.Seg(cand).spath;
                    const TENG_CtxSpath& csp = c.CSpath(cs);
                    if (csp.arc_count > 0 && csp.covered_count >= csp.arc_count) continue;
                    const int owner = csp.owner;
                    std::int32_t& st = c.Obj(owner).visit_stamp;
                    if (st != near && st != apart) {
                        st = fboxes_overlap(c.Obj(owner).bounds, o.bounds, h) ? near : apart;
                        if (++candidates % 101 == 0) {
                            TENG_PollCancel();
                            if (bo && bo->LimitActive() && bailout_check_clock(*bo, TENG_kTraceSourceAllAna)) return false;
                        }
                    }
                    if (st == apart) continue;
                    c.crossings.Reserve(500);
                    while (!test_segment_pair(cs, c.Seg(cand).index, s, k, c, c.crossings, tol))
                        c.crossings.Reserve(c.crossings.Allocated() + 500);
                }
            }
        }
    }
    std::vector<std::int32_t>& pc = c.pass_cells.cells;
    std::sort(pc.begin(), pc.end());
    pc.erase(std::unique(pc.begin(), pc.end()), pc.end());
    c.pass_cells.sorted = 1;
    return true;
}
}  // namespace

void set_object_tints(TENG_Context& c, int object, int n, const float* tints, const unsigned char* presence) {
    TENG_Object& o = c.Obj(object);
    if (!tints) {
        o.tint_index = -1;
        return;
    }
    if (o.tint_index < 0) {
        void* p = c.tints.AppendRaw();
        std::memset(p, 0, static_cast<std::size_t>(c.InkStride()) * 4);
        c.Obj(object).tint_index = c.tints.count - 1;
    }
    float* t = c.Tints(c.Obj(object).tint_index);
    for (int i = 0; i < n && i < c.ink_count; ++i) t[i] = (presence && !presence[i]) ? -1.0f : tints[i];
}

namespace {
int SideValueOf(TENG_Context& c, int d, bool presence) {
    const TENG_Object& o = c.Obj(d);
    int v = d;
    int composite = 0;
    if (presence) {
        const int k = new_composite(c);
        int* ks = c.Composite(k);
        const float* t = o.tint_index >= 0 ? c.Tints(o.tint_index) : nullptr;
        for (int i = 0; i < c.ink_count; ++i) ks[i] = (!t || t[i] >= -0.5f) ? d : 0;
        composite = -k;
        v = composite;
    }
    if (o.flags & 0xfc0) v = make_stacked_single(c, d);
    return v;
}

void RegisterObject(TENG_Context& c, int d, int v, bool registerNet) {
    const TENG_Object& o = c.Obj(d);
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        new_ring(c, s, v);
        if (registerNet && c.probe_limit == 0) {
            c.net.grid_add_spath_start(s, spath_start_point(c, s));
            const TENG_CtxSpath& sp = c.CSpath(s);
            for (int k = 0; k < sp.nsegs; ++k) c.net.grid_add_segment(c, sp.first_seg + k, c.pardlim / 2 + c.CoordTol());
        }
    }
}
}  // namespace

void insert_object(TENG_SpathSet& set, TENG_Context& c, const TENG_OutlineRules& rules, const TENG_NewObject& object) {
    const int a = rules.clip_flag, b = rules.own_flag, clipRule = rules.clip_rule, ownRule = rules.own_rule;
    const int id = object.id, z = object.z;
    const TENG_Descriptor& desc = object.desc;
    const float* tints = object.tints;
    const unsigned char* presence = object.presence;
    std::vector<float> t;
    if (tints) {
        t.assign(tints, tints + c.ink_count);
        if (presence)
            for (int i = 0; i < c.ink_count; ++i)
                if (!presence[i]) t[static_cast<std::size_t>(i)] = -1.0f;
    }
    // Ids come from object marks in files: a negative one or one beyond the id index's limit is refused.
    if (id < 0 || id > TENG_MaxObjectId)
        GLIB_THROW(TENG_Exception, 1227001, "Object id " << id << " is out of range.");
    const bool hasClip = set.nclip > 0, hasOwn = set.nspaths > set.nclip;
    if ((hasClip && clipRule == 0) || (hasOwn && ownRule == 0)) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "UNKNOWN WINDING RULE IN PATH: " << id);
        return;
    }
    const int counts[7] = {c.objects.count, c.nspaths, c.spaths.count, c.segs.count, c.lines.count, c.cubics.count,
                           c.tints.count};
    const int compositesBefore = c.composites.count;
    auto restore = [&]() {
        c.objects.count = counts[0];
        c.nspaths = counts[1];
        c.spaths.count = counts[2];
        c.segs.count = counts[3];
        c.lines.count = counts[4];
        c.cubics.count = counts[5];
        c.tints.count = counts[6];
        c.composites.count = compositesBefore;
    };
    if (c.bailout.enabled) set.bailout = &c.bailout;
    // The box of the set's own spaths, once: the caller's when it has it.
    TENG_Box bounds = TENG_EmptyBox;
    bool boundsRead = false;
    auto ownBounds = [&]() -> const TENG_Box& {
        if (!boundsRead) {
            if (object.own_bounds)
                bounds = *object.own_bounds;
            else
                spaths_bounds(set, set.nclip, -1, bounds, 1);
            boundsRead = true;
        }
        return bounds;
    };
    TENG_Box inner;
    bool shortcut = false;
    if (a == -1 && b == -1) {
        if (set.nclip == 0) {
            shortcut = true;
        } else if (copied_whole_within(set, inner)) {
            ownBounds();
            shortcut = bounds.xmin >= inner.xmin && bounds.xmax <= inner.xmax && bounds.ymin >= inner.ymin &&
                       bounds.ymax <= inner.ymax;
        }
    }
    if (shortcut) {
        const int n = copy_spaths(c, set, set.nclip, -1);
        c.nspaths -= n;
        number_segments(c, n);
        c.nspaths += n;
    } else {
        const int ok = simplify_path(set, c, a, b, clipRule, ownRule, nullptr, 1);
        if (!ok) {
            GLIB_TRACE(GLIB_TRACE_ERROR, " SIMPLIFICATION FAILED IN PATH " << id);
            restore();
            set.bailout = nullptr;
            return;
        }
    }
    set.bailout = nullptr;
    if (c.nspaths == counts[1]) return;
    const int d = c.objects.count;
    TENG_Object o{};
    o.id = id;
    o.type = desc.words[0];
    o.flags = desc.words[1] | (presence ? 4 : 0);
    for (int i = 0; i < 6; ++i) o.desc[i] = desc.words[i + 2];
    o.z = z;
    o.spath_count = c.nspaths - counts[1];
    o.first_spath = counts[1];
    o.tint_index = -1;
    o.image = -1;
    // Copied whole, the object's spaths have the box of the set's own.
    TENG_Box all;
    if (shortcut)
        all = ownBounds();
    else
        spaths_bounds(c, o.first_spath, c.nspaths - 1, all, 1);
    o.bounds = {static_cast<float>(all.xmin), static_cast<float>(all.xmax), static_cast<float>(all.ymin),
                static_cast<float>(all.ymax)};
    // An object entered where an earlier one was (the table cut back since)
    // makes the largest id and paint position found over that stretch stale.
    if (c.largest_for_count > d) c.largest_for_count = -1;
    c.objects.Append(o);
    if (tints) set_object_tints(c, d, c.ink_count, t.data(), nullptr);
    if (tints && presence && c.excluded_inks) {
        bool onlyExcluded = true;
        for (int i = 0; i < c.ink_count; ++i)
            if (t[static_cast<std::size_t>(i)] >= -0.5f && c.inks[static_cast<std::size_t>(i)].flags != 0) onlyExcluded = false;
        if (onlyExcluded) c.Obj(d).flags |= 0x20;
    }
    if (c.defer_arrangement) {
        // Entered only: arrange_pending puts it into the arrangement later,
        // as the steps below would have now.
        if (c.Obj(d).flags & 0xfa0) ++c.special_count;
        for (int s = o.first_spath; s < c.nspaths; ++s) c.CSpath(s).owner = d;
        if (c.pending_presence.size() <= static_cast<std::size_t>(d))
            c.pending_presence.resize(static_cast<std::size_t>(d) + 1, 0);
        c.pending_presence[static_cast<std::size_t>(d)] = presence != nullptr ? 1 : 0;
        return;
    }
    const int v = c.probe_limit > 0 ? c.probe_inside : SideValueOf(c, d, presence != nullptr);
    if (c.Obj(d).flags & 0xfa0) ++c.special_count;
    for (int s = o.first_spath; s < c.nspaths; ++s) c.CSpath(s).owner = d;
    if (!IntersectionPass(c, d, c.pardlim)) {
        restore();
        if (c.bailout.enabled && c.bailout.expired) set.nspaths = set.nclip;
        return;
    }
    RegisterObject(c, d, v, true);
    if (o.first_spath != 0) Paint(c, d, v);
}

int arrange_pending(TENG_Context& c) {
    if (c.arrange_from <= 0) return 0;
    // Each object goes in as insert_object would have put it in right after
    // its entry: the tables show the objects and spaths up to it only.
    const int objects = c.objects.count, nspaths = c.nspaths, spaths = c.spaths.count;
    struct Counts {
        TENG_Context& c;
        int objects, nspaths, spaths;
        ~Counts() {
            c.objects.count = objects;
            c.nspaths = nspaths;
            c.spaths.count = spaths;
        }
    } restore{c, objects, nspaths, spaths};
    int arranged = 0;
    for (int d = c.arrange_from; d < objects; ++d) {
        const TENG_Object& o = c.Obj(d);
        c.objects.count = d + 1;
        c.nspaths = c.spaths.count = o.first_spath + o.spath_count;
        // Moved on first: an object that fails or is cancelled half-way is not arranged again.
        c.arrange_from = d + 1 < objects ? d + 1 : 0;
        const bool presence = static_cast<std::size_t>(d) < c.pending_presence.size() &&
                              c.pending_presence[static_cast<std::size_t>(d)] != 0;
        // An object whose geometry breaks an invariant stays out, as in the build loop.
        teng_object_step(o.id, [&] {
            const int v = c.probe_limit > 0 ? c.probe_inside : SideValueOf(c, d, presence);
            // Without a bail-out record the pass always completes.
            if (IntersectionPass(c, d, c.pardlim)) {
                RegisterObject(c, d, v, true);
                if (o.first_spath != 0) Paint(c, d, v);
            }
        });
        ++arranged;
    }
    c.arrange_from = 0;
    c.pending_presence.clear();
    c.pending_presence.shrink_to_fit();
    return arranged;
}

int reboot_allgeo(TENG_Context& c, int n, int buildSideTables) {
    const int R = c.reboot_target, K = c.objects.count;
    if ((R > 0 && n >= R) || (R == 0 && n >= K)) {
        GLIB_Trace(GLIB_TRACE_ERROR, "reboot_allgeo : TOO LARGE lastpath", TENG_kTraceSourceAllAna, __LINE__);
        return 0;
    }
    if (R == 0) c.reboot_target = K;
    c.covered_arcs = c.covered_rings = 0;
    c.probe_limit = 0;
    c.probe_refs = 0;
    const int entryTarget = R;
    if (n < K) {
        c.objects.count = 1;
        c.nspaths = 0;
        c.net.grid_reset();
        c.arcs.Clear();
        c.position_indexes.clear();
        c.crossing_points.count = 0;
        crossing_records_cut_back(c, 0);
        c.composites.count = 1;
        c.stacked.count = 0;
        c.members.count = 0;
    }
    c.side_table.count = 0;
    c.side_tables_built = 0;
    c.class_count = 0;
    c.lookalike.clear();
    clusters_reset(c);
    const int target = c.reboot_target;
    for (int d = c.objects.count; d <= n && d < target; ++d) {
        TENG_Object& o = c.Obj(d);
        int v = d;
        bool partial = false;
        if (o.tint_index >= 0)
            for (int i = 0; i < c.ink_count; ++i)
                if (c.Tints(o.tint_index)[i] < -0.5f) partial = true;
        if (partial) {
            const int k = new_composite(c);
            int* ks = c.Composite(k);
            for (int i = 0; i < c.ink_count; ++i) ks[i] = c.Tints(o.tint_index)[i] > -0.5f ? d : 0;
            v = -k;
        }
        if (o.flags & 0xfc0) v = make_stacked_single(c, d);
        ++c.objects.count;
        c.nspaths += o.spath_count;
        c.spaths.count = c.nspaths;
        if (!IntersectionPass(c, d, c.pardlim)) {
            c.reboot_target = entryTarget;
            c.objects.count = d;
            return 0;
        }
        RegisterObject(c, d, v, true);
        if (o.first_spath != 0) Paint(c, d, v);
    }
    if (buildSideTables) {
        build_composite_classes(c);
        build_lookalike_groups(c);
        c.side_tables_built = 1;
    }
    if (c.reboot_target == n + 1) c.reboot_target = 0;
    return 1;
}

namespace {
// Place of a crossing end along its spath, as a fraction of the spath: [0, 1).
double EndFraction(TENG_Context& c, const TENG_CrossingEnd& e) {
    const TENG_Crossing& x = c.Crossing(e.ref);
    const int s = e.side - 1;
    return PosKey(x.seg[s], x.bpart[s], x.l[s]) / std::max(c.CSpath(e.spath).nsegs, 1);
}

// Kind of a crossing record of an overlap pair once the pair is linked: 14 / 6 for the start of a
// stretch where the contours run the same / opposite ways, 2 / 10 for its end; 0 otherwise.
int OverlapKind(TENG_Context& c, int rec) {
    const TENG_Crossing& x = c.Crossing(rec);
    if (x.partner < 0 || x.partner >= c.crossings.count) return 0;
    if (x.dir == 2 || x.dir == -2) return x.dir == 2 ? 14 : 6;
    const int start = c.Crossing(x.partner).dir;
    if (x.dir >= 3 && (start == 2 || start == -2)) return start == 2 ? 2 : 10;
    return 0;
}

// Moves a crossing end to the place `distance` further along its spath from `from` and rewrites its
// record there; false when the spath is too short to go that far (the end stays where the advance left it).
bool MoveEnd(TENG_Context& c, const TENG_CrossingEnd& e, const TENG_Position& from, double distance) {
    TENG_Position to;
    const int ok = advance_position(c, e.spath, from, distance, to);
    TENG_Crossing& x = c.Crossing(e.ref);
    const int s = e.side - 1;
    x.seg[s] = to.seg;
    x.bpart[s] = to.piece;
    x.l[s] = to.l;
    x.xy[s] = point_at_position(c, e.spath, to.seg, to.piece, to.l);
    return ok != 0;
}

TENG_Position EndPosition(TENG_Context& c, const TENG_CrossingEnd& e) {
    const TENG_Crossing& x = c.Crossing(e.ref);
    const int s = e.side - 1;
    return {x.seg[s], x.bpart[s], x.l[s]};
}

// One pass over the run [from, to): false when a wrapped pass found an end it had to move (the
// run goes round and round). In wrap mode every place counts one more and `last` comes from the
// first pass.
bool OrderRun(TENG_Context& c, int from, int to, double nudge, bool wrap, double& last, bool& wrapped) {
    TENG_CrossingEnd* e = c.ends.Data<TENG_CrossingEnd>();
    if (!wrap) last = EndFraction(c, e[from]);
    for (int i = wrap ? from : from + 1; i < to; ++i) {
        double p = EndFraction(c, e[i]) + (wrap ? 1 : 0);
        if (p - last > 1e-10) {
            if (wrap) return true;
            last = p;
            continue;
        }
        if (i > from) {
            // The two ends of an overlap pair that arrive the wrong way round: the one that closes a
            // stretch along the other spath goes first.
            const TENG_Crossing& x = c.Crossing(e[i].ref);
            const int kind = OverlapKind(c, e[i].ref);
            const int bit = e[i].side == 1 ? 4 : 8;
            if (e[i].other == e[i - 1].other && kind > 1 && !(kind & bit) && x.partner != e[i - 1].ref) {
                std::swap(e[i], e[i - 1]);
                last = EndFraction(c, e[i - 1]) + (wrap ? 1 : 0);
            }
        }
        // The previous end's place, 2 x the tolerance further along: in wrap mode the first end of
        // the run is pushed past the last one, which went round the spath's start.
        const TENG_CrossingEnd& prev = i > from ? e[i - 1] : e[to - 1];
        if (!MoveEnd(c, e[i], EndPosition(c, prev), nudge))
            GLIB_Trace(GLIB_TRACE_ERROR, "ERROR IN ordnung_muss_sein_zwei: A WHOLE LOOP IS NOT ENOUGH", TENG_kTraceSourceAllAna,
                       __LINE__);
        p = EndFraction(c, e[i]) + (wrap ? 1 : 0);
        if (p < last) {
            wrapped = true;
            p += 1;
        }
        last = p;
    }
    if (wrap) {
        // Every end of the run had to move again: the ends cannot be put in order.
        GLIB_Trace(GLIB_TRACE_ERROR, "ERROR IN ordnung_muss_sein_zwei: ROUND AND ROUND", TENG_kTraceSourceAllAna, __LINE__);
        return false;
    }
    return true;
}
}  // namespace

void ordnung_muss_sein_zwei(TENG_Context& c, double limit, double tol) {
    (void)limit;  // the position routines take their distance limit from the context
    const double nudge = 2 * tol;
    const int n = c.ends.count;
    int from = 0;
    while (from < n) {
        const int spath = c.ends.At<TENG_CrossingEnd>(from).spath;
        int to = from + 1;
        while (to < n && c.ends.At<TENG_CrossingEnd>(to).spath == spath) ++to;
        double last = 0;
        bool wrapped = false;
        OrderRun(c, from, to, nudge, false, last, wrapped);
        if (last > 0.9999999999) wrapped = true;
        if (to - from == 1) {
            // A lone end just after the start of an earlier spath's only arc moves off it.
            const TENG_CrossingEnd e = c.ends.At<TENG_CrossingEnd>(from);
            const TENG_CtxSpath& sp = c.CSpath(spath);
            if (to < n && sp.owner != c.objects.count - 1 && sp.arc_count >= 1 && sp.first_arc == sp.last_arc &&
                c.arcs[sp.first_arc].id > 0) {
                const TENG_Position ap = arc_position(c.arcs[sp.first_arc]);
                if (arc_length_between(c, spath, ap, EndPosition(c, e)) < tol) MoveEnd(c, e, EndPosition(c, e), nudge);
            }
        } else if (wrapped) {
            // Ends just after the spath's start are pushed beyond those that went round it.
            bool again = false;
            if (!OrderRun(c, from, to, nudge, true, last, again)) return;
        }
        from = to;
    }
}

void set_ink_presence(TENG_Context& c, int object, int& changed) {
    TENG_Object& o = c.Obj(object);
    changed = 0;
    if (o.flags & 4) return;
    o.flags |= 4;
    changed = 1;
    if (o.tint_index >= 0) {
        float* t = c.Tints(o.tint_index);
        for (int i = 0; i < c.ink_count; ++i)
            if (t[i] < 1e-6f) t[i] = -1.0f;
    }
}

void clear_ink_presence(TENG_Context& c, int object, int& changed) {
    TENG_Object& o = c.Obj(object);
    changed = 0;
    if (!(o.flags & 4)) return;
    o.flags &= ~4;
    changed = 1;
    if (o.tint_index >= 0) {
        float* t = c.Tints(o.tint_index);
        for (int i = 0; i < c.ink_count; ++i)
            if (t[i] < -0.5f) t[i] = 0;
    }
}

void probe_begin(TENG_Context& c, const int* listed, int n) {
    c.probe_limit = std::max(c.nspaths, 1);
    c.probe_refs = std::min(n, 3);
    for (int i = 0; i < c.probe_refs; ++i) c.probe_objects[i] = listed[i];
    c.probe_outside = c.class_count + c.objects.count + 1;
    c.probe_inside = c.probe_outside + 1;
    c.arcs.BeginCheckpoint(100);
    clusters_checkpoint(c);
    save_counts(c);
    c.saved_headers.count = 0;
    c.probe_saved[0] = c.composites.count;
    c.probe_saved[1] = c.stacked.count;
    c.probe_saved[2] = c.members.count;
    c.probe_saved[3] = c.tints.count;
}

void probe_end(TENG_Context& c) {
    c.arcs.Rollback();
    clusters_rollback(c);
    ring_headers_restore(c);
    restore_counts(c);
    c.composites.count = c.probe_saved[0];
    c.stacked.count = c.probe_saved[1];
    c.members.count = c.probe_saved[2];
    c.tints.count = c.probe_saved[3];
    c.probe_limit = 0;
    c.probe_refs = 0;
}

void save_counts(TENG_Context& c) {
    c.saved_counts[0] = c.objects.count;
    c.saved_counts[1] = c.nspaths;
    c.saved_counts[2] = c.segs.count;
    c.saved_counts[3] = c.lines.count;
    c.saved_counts[4] = c.cubics.count;
}

void restore_counts(TENG_Context& c) {
    c.objects.count = c.saved_counts[0];
    c.nspaths = c.spaths.count = c.saved_counts[1];
    c.segs.count = c.saved_counts[2];
    c.lines.count = c.saved_counts[3];
    c.cubics.count = c.saved_counts[4];
}

void ring_header_save(TENG_Context& c, int spath) {
    const int es = c.saved_headers.ElementSize();
    if (c.saved_headers.count > 0) {
        std::int32_t last = 0;
        std::memcpy(&last, c.saved_headers.EntryRaw(c.saved_headers.count - 1), 4);
        if (last == spath) return;
    }
    unsigned char* p = static_cast<unsigned char*>(c.saved_headers.AppendRaw());
    const std::int32_t s = spath;
    std::memcpy(p, &s, 4);
    std::memcpy(p + 4, &c.CSpath(spath), static_cast<std::size_t>(es - 4));
}

void ring_headers_restore(TENG_Context& c) {
    const int es = c.saved_headers.ElementSize();
    for (int i = c.saved_headers.count - 1; i >= 0; --i) {
        const unsigned char* p = static_cast<const unsigned char*>(c.saved_headers.EntryRaw(i));
        std::int32_t s = 0;
        std::memcpy(&s, p, 4);
        std::memcpy(&c.CSpath(s), p + 4, static_cast<std::size_t>(es - 4));
    }
    c.saved_headers.count = 0;
}

// ---- clusters ----

namespace {
struct ClusterRec {
    std::int32_t first, last, size, tag;
};
struct ClusterNode {
    std::int32_t member, next;
};
}  // namespace

void clusters_reset(TENG_Context& c) {
    c.clusters.count = 0;
    c.cluster_nodes.count = 0;
    c.cluster_cursor = -1;
}

void clusters_checkpoint(TENG_Context& c) {
    c.crossing_points.Checkpoint(100);
    c.clusters.Checkpoint(100);
    c.cluster_nodes.Checkpoint(100);
    c.cluster_journal = 1;
}

void clusters_rollback(TENG_Context& c) {
    if (!c.cluster_journal) return;
    // Records the undo overwrites or takes away are noted for the records-by-arc index.
    std::vector<int> restored(static_cast<std::size_t>(c.crossing_points.LogCount()));
    int checkpointCount = 0, n = 0;
    c.crossing_points.ChangedEntries(&checkpointCount, restored.data(), &n);
    for (int i = 0; i < n; ++i) crossing_record_restored(c, restored[static_cast<std::size_t>(i)]);
    crossing_records_cut_back(c, checkpointCount);
    c.crossing_points.Rollback();
    c.clusters.Rollback();
    c.cluster_nodes.Rollback();
    c.cluster_journal = 0;
    c.cluster_cursor = -1;
}

int cluster_size(const TENG_Context& c, int cl) {
    if (cl < 0 || cl >= c.clusters.count) return -1;
    return c.clusters.At<ClusterRec>(cl).size;
}

int bucket_first(TENG_Context& c, int cl) {
    if (cl < 0 || cl >= c.clusters.count) return -1;
    c.cluster_cursor = c.clusters.At<ClusterRec>(cl).first;
    return c.cluster_nodes.At<ClusterNode>(c.cluster_cursor).member;
}

int bucket_next(TENG_Context& c) {
    if (c.cluster_cursor < 0) return -2;
    const int n = c.cluster_nodes.At<ClusterNode>(c.cluster_cursor).next;
    c.cluster_cursor = n;
    if (n < 0) return -1;
    return c.cluster_nodes.At<ClusterNode>(n).member;
}

namespace {
// While a probe's journal is open every cluster change saves the entry it changes first.
void Journal(TENG_Context& c, TENG_GVec& table, int i) {
    if (c.cluster_journal) table.SaveEntry(i);
}
}  // namespace

void cluster_add(TENG_Context& c, int cl, int rec) {
    Journal(c, c.clusters, cl);
    ClusterRec& r = c.clusters.At<ClusterRec>(cl);
    Journal(c, c.cluster_nodes, r.last);
    Journal(c, c.crossing_points, rec);
    const int n = c.cluster_nodes.count;
    c.cluster_nodes.Append(ClusterNode{rec, -1});
    ClusterRec& rr = c.clusters.At<ClusterRec>(cl);
    c.cluster_nodes.At<ClusterNode>(rr.last).next = n;
    rr.last = n;
    ++rr.size;
    c.XPoint(rec).cluster = cl;
}

void cluster_merge(TENG_Context& c, int a, int b) {
    if (a == b) return;
    if (c.clusters.At<ClusterRec>(b).size > c.clusters.At<ClusterRec>(a).size) std::swap(a, b);
    Journal(c, c.clusters, a);
    Journal(c, c.clusters, b);
    ClusterRec& A = c.clusters.At<ClusterRec>(a);
    const ClusterRec B = c.clusters.At<ClusterRec>(b);
    Journal(c, c.cluster_nodes, A.last);
    c.cluster_nodes.At<ClusterNode>(A.last).next = B.first;
    A.last = B.last;
    A.size += B.size;
    for (int n = B.first; n >= 0; n = c.cluster_nodes.At<ClusterNode>(n).next) {
        const int m = c.cluster_nodes.At<ClusterNode>(n).member;
        Journal(c, c.crossing_points, m);
        c.XPoint(m).cluster = a;
    }
    // Cluster indices stay dense: the last cluster moves into the freed slot.
    const int lastIdx = c.clusters.count - 1;
    if (b != lastIdx) {
        Journal(c, c.clusters, lastIdx);
        c.clusters.At<ClusterRec>(b) = c.clusters.At<ClusterRec>(lastIdx);
        for (int n = c.clusters.At<ClusterRec>(b).first; n >= 0; n = c.cluster_nodes.At<ClusterNode>(n).next) {
            const int m = c.cluster_nodes.At<ClusterNode>(n).member;
            Journal(c, c.crossing_points, m);
            c.XPoint(m).cluster = b;
        }
    }
    --c.clusters.count;
    c.cluster_cursor = -1;
}

void cluster_join(TENG_Context& c, int i, int j) {
    if (i == j || i < 0 || j < 0) return;
    const int ci = c.XPoint(i).cluster, cj = c.XPoint(j).cluster;
    if (ci < 0 && cj < 0) {
        Journal(c, c.crossing_points, i);
        Journal(c, c.crossing_points, j);
        const int n = c.cluster_nodes.count;
        c.clusters.Append(ClusterRec{n, n + 1, 2, 0});
        c.cluster_nodes.Append(ClusterNode{i, n + 1});
        c.cluster_nodes.Append(ClusterNode{j, -1});
        c.XPoint(i).cluster = c.XPoint(j).cluster = c.clusters.count - 1;
    } else if (ci < 0) {
        cluster_add(c, cj, i);
    } else if (cj < 0) {
        cluster_add(c, ci, j);
    } else if (ci != cj) {
        cluster_merge(c, ci, cj);
    }
}

bool cluster_tag_is(const TENG_Context& c, int cl, int value) {
    return cl >= 0 && cl < c.clusters.count && c.clusters.At<ClusterRec>(cl).tag == value;
}

void cluster_set_tag(TENG_Context& c, int cl, int value) {
    if (cl < 0 || cl >= c.clusters.count) return;
    Journal(c, c.clusters, cl);
    c.clusters.At<ClusterRec>(cl).tag = value;
}

bool same_cluster(const TENG_Context& c, int a, int b) {
    if (a == b || a < 0 || b < 0) return false;
    const int ca = c.XPoint(a).cluster;
    return ca >= 0 && ca == c.XPoint(b).cluster;
}

int cluster_evaluate(TENG_Context& c, int i, int j, double limit) {
    if (i == j || i < 0 || j < 0) return 0;
    const int ci = c.XPoint(i).cluster, cj = c.XPoint(j).cluster;
    if (ci >= 0 && ci == cj) return ci;
    const int si = ci >= 0 ? cluster_size(c, ci) : 1, sj = cj >= 0 ? cluster_size(c, cj) : 1;
    if (si > sj) std::swap(i, j);
    const int visitCluster = c.XPoint(i).cluster, other = c.XPoint(j).cluster;
    auto inOther = [&](int xp) { return xp >= 0 && (other >= 0 ? c.XPoint(xp).cluster == other : xp == j); };
    std::vector<int> visit;
    if (visitCluster < 0) {
        visit.push_back(i);
    } else {
        for (int n = c.clusters.At<ClusterRec>(visitCluster).first; n >= 0; n = c.cluster_nodes.At<ClusterNode>(n).next)
            visit.push_back(c.cluster_nodes.At<ClusterNode>(n).member);
    }
    for (int r : visit) {
        const TENG_CrossPoint x = c.XPoint(r);
        for (int side = 0; side < 2; ++side) {
            const int arc = side == 0 ? x.arc_a : x.arc_b;
            const int spath = side == 0 ? x.spath_a : x.spath_b;
            if (arc < 0) continue;
            const int prev = prev_arc(c, spath, arc);
            const int next = next_arc(c, spath, arc);
            // The arc ending here starts at a break of the other cluster; the arc starting here ends at one.
            const int cand[2] = {inOther(c.arcs[prev].xp) ? prev : -1, inOther(c.arcs[next].xp) ? arc : -1};
            for (int a : cand) {
                if (a < 0 || c.arcs[a].incl != 0) continue;
                const double len = arc_length(c, a);
                SaveForProbe(c, spath, a);
                c.arcs[a].incl = static_cast<std::int16_t>(len > 1e-15 && len <= limit ? 1 : -1);
            }
        }
    }
    return 0;
}

// ---- border value cache ----

void border_cache_store(TENG_Context& c, int a, int b, const float* first, const float* second) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    if (c.border_cache.count(id)) return;
    auto add = [&](const float* v) {
        if (!v) return -1;
        float* p = static_cast<float*>(c.border_vectors.AppendRaw());
        std::memcpy(p, v, static_cast<std::size_t>(c.InkStride()) * 4);
        return c.border_vectors.count - 1;
    };
    const int i1 = add(first), i2 = add(second);
    c.border_cache[id] = {i1, i2};
}

int border_cache_lookup(TENG_Context& c, int a, int b, float* first, float* second) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    auto it = c.border_cache.find(id);
    if (it == c.border_cache.end()) return 0;
    const bool same = it->first.GetOrientation() == id.GetOrientation();
    const int i1 = same ? it->second.first : it->second.second;
    const int i2 = same ? it->second.second : it->second.first;
    const std::size_t bytes = static_cast<std::size_t>(c.InkStride()) * 4;
    if (i1 >= 0 && first) std::memcpy(first, c.border_vectors.EntryRaw(i1), bytes);
    if (i2 >= 0 && second) std::memcpy(second, c.border_vectors.EntryRaw(i2), bytes);
    return 1;
}
