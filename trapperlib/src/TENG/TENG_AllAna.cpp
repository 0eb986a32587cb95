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

namespace {
constexpr char kSource[] = "TENG_AllAna";
}  // namespace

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

int add_break(TENG_Context& c, int spath, int b, int seg, TENG_PieceIndex piece, double t, double x, double y, int xp) {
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
    // A stretch shorter than the thin length is dropped.
    const double T = 50 * c.CoordTol();
    if (std::hypot(x - ba.x, y - ba.y) < std::max(3 * c.tol, T)) {
        const double L = arc_length_between(c, spath, arc_position(ba), {seg, piece, t});
        if (L < T && b != q) ba.spec = -1;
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

bool Covers(TENG_Context& c, int value, int owner) {
    if (value <= 0 || owner <= 0) return false;
    return c.Obj(value).z > c.Obj(owner).z && !(c.Obj(value).flags & 0xfc0);
}

void ChangeSides(TENG_Context& c, TENG_Arc& a, int kind, int right, int left) {
    if (a.spec < 0) return;
    if (kind == 0) {
        a.spec = -1;
        return;
    }
    if (kind == 2 || kind == 3 || kind == 5) a.rr = combine_sides(c, a.rr, right);
    if (kind == 2 || kind == 4 || kind == 5) a.ll = combine_sides(c, a.ll, left);
    if (sides_equal(c, a.rr, a.ll, 1))
        a.spec = static_cast<std::int16_t>(a.spec | 1);
    else
        a.spec = static_cast<std::int16_t>(a.spec & ~1);
}
}  // namespace

void modarc_span(TENG_Context& c, int spath, int& startId, const TENG_Position& sp, TENG_Point sxy, int sxp, int& endId,
                 const TENG_Position& ep, TENG_Point exy, int exp, int kind, int right, int left, int& startArc,
                 int& endArc) {
    const bool mark = kind >= 3;
    if (kind == 5) kind = 2;
    if (mark) c.CSpath(spath).one_sided = 1;
    auto findOrMake = [&](int& id, const TENG_Position& p, TENG_Point xy, int xp) {
        if (id != -1) {
            const int a = arc_index_by_id(c, spath, id, -1);
            if (a >= 0) return a;
            GLIB_TRACE(GLIB_TRACE_ERROR, "ERROR IN modarc. ARC ID " << id << " NOT FOUND");
        }
        const int b = locate(c, spath, p.seg, p.piece, p.l, -1);
        const int a = add_break(c, spath, b, p.seg, p.piece, p.l, xy.x, xy.y, xp);
        id = c.arcs[a].id;
        return a;
    };
    startArc = findOrMake(startId, sp, sxy, sxp);
    endArc = findOrMake(endId, ep, exy, exp);
    if (kind == 1 || (right == 0 && left == 0 && kind != 0)) return;
    const int owner = c.CSpath(spath).owner;
    const bool cover = c.probe_limit == 0 && (kind == 2 || kind == 3) && Covers(c, right, owner);
    for (int a = startArc; a != endArc; a = next_arc(c, spath, a)) {
        SaveForProbe(c, spath, a);
        TENG_Arc& arc = c.arcs[a];
        if (mark) arc.par = 1;
        if (cover) SetCovered(c, spath, a);
        ChangeSides(c, arc, kind, right, left);
    }
}

void modarc_break(TENG_Context& c, int spath, const TENG_Position& pos, TENG_Point xy, int xp, int g, int p, int& id,
                  int& arc) {
    if (id != -1) {
        arc = arc_index_by_id(c, spath, id, -1);
        if (arc < 0) GLIB_TRACE(GLIB_TRACE_ERROR, "ERROR IN modarc. ARC ID " << id << " NOT FOUND");
    } else {
        arc = -1;
    }
    if (arc < 0) {
        const int b = locate(c, spath, pos.seg, pos.piece, pos.l, -1);
        arc = add_break(c, spath, b, pos.seg, pos.piece, pos.l, xy.x, xy.y, xp);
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
        if (cover) SetCovered(c, spath, a);
        ChangeSides(c, arc, kind, right, left);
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
        b.ll = left;
        b.rr = combine_sides(c, under, v);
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

// An earlier arc under object d: v is painted on the sides that d covers. With classifyOnly
// nothing changes and the verdict is returned: 0 the arc lies outside d, 1 inside d on both
// sides (away from d's outline), 2 anything else (along d's outline, undecided, or dropped).
int PaintEarlierArc(TENG_Context& c, int d, int v, int arc, bool classifyOnly = false) {
    TENG_Point m, n;
    if (c.arcs[arc].spec < 0) return 2;
    if (!ArcMiddle(c, arc, m, n)) {
        if (!classifyOnly) c.arcs[arc].spec = -1;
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
        if (inR) a.rr = combine_sides(c, a.rr, v);
        if (inL) a.ll = combine_sides(c, a.ll, v);
        if (inL && inR) {
            if (c.probe_limit == 0 && Covers(c, v, c.CSpath(spath).owner)) SetCovered(c, spath, arc);
        } else if (a.spec >= 0) {
            // The arc runs along the new outline, which carries the border.
            a.spec = 2;
            c.CSpath(spath).one_sided = 1;
            return 2;
        }
        if (a.spec >= 0) a.spec = sides_equal(c, a.rr, a.ll, 1) ? static_cast<std::int16_t>(a.spec | 1) : static_cast<std::int16_t>(a.spec & ~1);
        return 1;
    }
    if (!classifyOnly) c.arcs[arc].spec = -1;
    return 2;
}

// v painted on both sides of an arc that lies inside object d.
void PaintInsideArc(TENG_Context& c, int v, int spath, int arc) {
    if (c.arcs[arc].spec < 0) {
        // A dropped arc keeps its sides, but under a covering object it is hidden like the rest of
        // the stretch; otherwise its ring could never count as wholly covered.
        if (c.probe_limit == 0 && !c.arcs[arc].covered && Covers(c, v, c.CSpath(spath).owner)) {
            SaveForProbe(c, spath, arc);
            SetCovered(c, spath, arc);
        }
        return;
    }
    SaveForProbe(c, spath, arc);
    TENG_Arc& a = c.arcs[arc];
    a.rr = combine_sides(c, a.rr, v);
    a.ll = combine_sides(c, a.ll, v);
    if (c.probe_limit == 0 && Covers(c, v, c.CSpath(spath).owner)) SetCovered(c, spath, arc);
    a.spec = sides_equal(c, a.rr, a.ll, 1) ? static_cast<std::int16_t>(a.spec | 1)
                                            : static_cast<std::int16_t>(a.spec & ~1);
}

// An earlier ring cut by object d: between two consecutive cuts the ring lies wholly inside or
// wholly outside d (or runs along its outline). A stretch whose two end arcs agree is settled from
// them; only stretches that touch d's outline otherwise are painted arc by arc.
void PaintEarlierRing(TENG_Context& c, int d, int v, int spath, int stamp, const TENG_Box& near) {
    const TENG_CtxSpath& sp = c.CSpath(spath);
    int start = -1;
    for (int a = sp.first_arc; a >= 0; a = c.arcs[a].next)
        if (c.arcs[a].mark == static_cast<std::int16_t>(stamp)) {
            start = a;
            break;
        }
    if (start < 0) {
        for (int a = sp.first_arc; a >= 0; a = c.arcs[a].next)
            if (ArcMeetsBox(c, spath, a, near)) PaintEarlierArc(c, d, v, a);
        return;
    }
    std::vector<int> stretch;
    int a = start;
    do {
        stretch.clear();
        int b = a;
        do {
            stretch.push_back(b);
            b = next_arc(c, spath, b);
        } while (b != start && c.arcs[b].mark != static_cast<std::int16_t>(stamp));
        // The verdicts of the first and the last arc of the stretch that can be measured.
        int first = -1, last = -1;
        for (int x : stretch)
            if (c.arcs[x].spec >= 0 && ArcMeetsBox(c, spath, x, near)) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) {
            const int v1 = PaintEarlierArc(c, d, v, first, true);
            const int v2 = last == first ? v1 : PaintEarlierArc(c, d, v, last, true);
            if (v1 == 1 && v2 == 1) {
                for (int x : stretch) PaintInsideArc(c, v, spath, x);
            } else if (!(v1 == 0 && v2 == 0)) {
                for (int x : stretch)
                    if (ArcMeetsBox(c, spath, x, near)) PaintEarlierArc(c, d, v, x);
            }
        }
        a = b;
    } while (a != start);
}

struct End {
    int spath;
    TENG_Position pos;
    TENG_Point xy;
    double key;
};

void Paint(TENG_Context& c, int d, int v) {
    const TENG_Object& o = c.Obj(d);
    const int first = o.first_spath, last = o.first_spath + o.spath_count - 1;
    // Ends of every crossing, on both spaths.
    std::vector<End> ends;
    for (int i = 0; i < c.crossings.count; ++i) {
        const TENG_Crossing& x = c.Crossing(i);
        for (int s = 0; s < 2; ++s) {
            TENG_Position p{x.seg[s], x.bpart[s], x.l[s]};
            // The end of a segment is the start of the next one (the end of the last, the spath's start).
            if (p.piece.k == p.piece.n && p.l >= 1 - 1e-12) p = {(p.seg + 1) % c.CSpath(x.spath[s]).nsegs, TENG_WholePiece, 0};
            ends.push_back({x.spath[s], p, x.xy[s], PosKey(p.seg, p.piece, p.l)});
        }
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        return a.spath != b.spath ? a.spath < b.spath : a.key < b.key;
    });
    std::vector<int> touched;
    const int stamp = next_mark(c);
    const double nudge = 2 * c.CoordTol();
    for (std::size_t i = 0; i < ends.size(); ++i) {
        End& e = ends[i];
        if (i > 0 && ends[i - 1].spath == e.spath && e.key - ends[i - 1].key < 1e-10 * c.CSpath(e.spath).nsegs) {
            // Two cuts at one place: the later one moves a little further along.
            double dist = nudge;
            TENG_Position to;
            if (advance_position(c, e.spath, ends[i - 1].pos, dist, to)) {
                e.pos = to;
                e.xy = point_at_position(c, e.spath, to.seg, to.piece, to.l);
                e.key = PosKey(to.seg, to.piece, to.l);
            }
            if (e.key <= ends[i - 1].key) continue;
        }
        const int b = locate(c, e.spath, e.pos.seg, e.pos.piece, e.pos.l, -1);
        const int cut = add_break(c, e.spath, b, e.pos.seg, e.pos.piece, e.pos.l, e.xy.x, e.xy.y, -1);
        if (e.spath < first) {
            SaveForProbe(c, e.spath, cut);
            c.arcs[cut].mark = static_cast<std::int16_t>(stamp);
        }
        if (touched.empty() || touched.back() != e.spath) touched.push_back(e.spath);
    }
    // The new object's arcs learn what lies beside them.
    for (int s = first; s <= last; ++s) {
        TENG_PollCancel();
        if (c.CSpath(s).open) continue;
        for (int a = c.CSpath(s).first_arc; a >= 0; a = c.arcs[a].next) SetNewArcSides(c, d, v, a);
    }
    // Earlier arcs with cuts: painted where the new object covers them. Only arcs that come near the
    // object's box can change; the rest of a long ring is passed over without measuring it.
    TENG_Box near;
    fbox_to_box(o.bounds, 4 * c.pardlim + c.tol, near);
    for (int s : touched) {
        if (s >= first || c.CSpath(s).open) continue;
        PaintEarlierRing(c, d, v, s, stamp, near);
    }
    // Earlier spaths without cuts whose start lies in the object's box: inside or outside as a whole.
    TENG_Box box;
    fbox_to_box(o.bounds, c.tol, box);
    TENG_CellList cells;
    c.net.box_cells(box, cells);
    std::vector<char> done;
    for (std::int32_t cell : cells.cells) {
        const std::vector<std::int32_t>* starts = c.net.CellStarts(cell);
        if (!starts) continue;
        for (std::int32_t s : *starts) {
            if (s >= first || std::binary_search(touched.begin(), touched.end(), s)) continue;
            const TENG_CtxSpath& cs = c.CSpath(s);
            if (cs.open || (cs.arc_count > 0 && cs.covered_count >= cs.arc_count)) continue;
            const TENG_Point p = spath_start_point(c, s);
            if (!point_in_box(p, box)) continue;
            int inside = 0;
            if (!spath_side_probe(c, s, first, last, 0, inside)) {
                modarc_ring(c, s, 0, d, d);
                continue;
            }
            if (inside) modarc_ring(c, s, 2, v, v);
        }
    }
}
}  // namespace

// ---- insertion ----

namespace {
bool IsAxisRectangle(TENG_SpathSet& set, TENG_Box& rect) {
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

// Crossings of the object's segments with the segments already in the arrangement.
bool IntersectionPass(TENG_Context& c, int d, double h) {
    TENG_BmpBailOut* bo = c.bailout.enabled ? &c.bailout : nullptr;
    if (bo && bo->expired) return false;
    c.pass_stamp += 2;
    c.crossings.count = 0;
    const TENG_Object& o = c.Obj(d);
    const int firstSeg = c.CSpath(o.first_spath).first_seg;
    // Candidate segments are taken once per new segment (a stamp per segment), and every earlier
    // object is examined once per pass: its visit stamp is the pass stamp when its box is near,
    // the pass stamp + 1 when it lies apart.
    static std::vector<unsigned> segStamp;
    static unsigned segTick = 0;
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
                            if (bo && bo->LimitActive() && bailout_check_clock(*bo, kSource)) return false;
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

void insert_object(TENG_SpathSet& set, TENG_Context& c, int a, int b, int clipRule, int ownRule, int id,
                   const TENG_Descriptor& desc, int z, const float* tints, const unsigned char* presence) {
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
    TENG_Box bounds = TENG_EmptyBox;
    TENG_Box rect;
    bool shortcut = false;
    if (a == -1 && b == -1) {
        if (set.nclip == 0) {
            shortcut = true;
        } else if (IsAxisRectangle(set, rect)) {
            spaths_bounds(set, set.nclip, -1, bounds, 1);
            const double margin = 10 * set.tol * std::max(1.0, std::max(set.same_side_tol, set.opposite_side_tol));
            shortcut = bounds.xmin >= rect.xmin + margin && bounds.xmax <= rect.xmax - margin &&
                       bounds.ymin >= rect.ymin + margin && bounds.ymax <= rect.ymax - margin;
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
    TENG_Box all;
    spaths_bounds(c, o.first_spath, c.nspaths - 1, all, 1);
    o.bounds = {static_cast<float>(all.xmin), static_cast<float>(all.xmax), static_cast<float>(all.ymin),
                static_cast<float>(all.ymax)};
    c.objects.Append(o);
    if (tints) set_object_tints(c, d, c.ink_count, t.data(), nullptr);
    if (tints && presence && c.excluded_inks) {
        bool onlyExcluded = true;
        for (int i = 0; i < c.ink_count; ++i)
            if (t[static_cast<std::size_t>(i)] >= -0.5f && c.inks[static_cast<std::size_t>(i)].flags != 0) onlyExcluded = false;
        if (onlyExcluded) c.Obj(d).flags |= 0x20;
    }
    const int v = c.probe_limit > 0 ? d : SideValueOf(c, d, presence != nullptr);
    if (c.probe_limit > 0) c.probe_inside = d;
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

int reboot_allgeo(TENG_Context& c, int n, int buildSideTables) {
    const int R = c.reboot_target, K = c.objects.count;
    if ((R > 0 && n >= R) || (R == 0 && n >= K)) {
        GLIB_Trace(GLIB_TRACE_ERROR, "reboot_allgeo : TOO LARGE lastpath", kSource, __LINE__);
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

void ordnung_muss_sein_zwei(TENG_Context& c, double limit, double tol) {
    (void)limit;
    (void)tol;
    (void)c;
    // The ends of every spath are made strictly increasing when they are cut (Paint): two cuts at one
    // place move the later one 2 × the coordinate tolerance along the spath.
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
    save_counts(c);
    c.saved_headers.count = 0;
    c.probe_saved[0] = c.composites.count;
    c.probe_saved[1] = c.stacked.count;
    c.probe_saved[2] = c.members.count;
    c.probe_saved[3] = c.tints.count;
}

void probe_end(TENG_Context& c) {
    c.arcs.Rollback();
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

void cluster_join(TENG_Context& c, int i, int j) {
    TENG_CrossPoint& a = c.XPoint(i);
    TENG_CrossPoint& b = c.XPoint(j);
    auto add = [&](int cl, int rec) {
        ClusterRec& r = c.clusters.At<ClusterRec>(cl);
        const int n = c.cluster_nodes.count;
        c.cluster_nodes.Append(ClusterNode{rec, -1});
        c.cluster_nodes.At<ClusterNode>(r.last).next = n;
        r.last = n;
        ++r.size;
        c.XPoint(rec).cluster = cl;
    };
    if (a.cluster < 0 && b.cluster < 0) {
        const int n = c.cluster_nodes.count;
        c.clusters.Append(ClusterRec{n, n + 1, 2, 0});
        c.cluster_nodes.Append(ClusterNode{i, n + 1});
        c.cluster_nodes.Append(ClusterNode{j, -1});
        c.XPoint(i).cluster = c.XPoint(j).cluster = c.clusters.count - 1;
    } else if (a.cluster < 0) {
        add(b.cluster, i);
    } else if (b.cluster < 0) {
        add(a.cluster, j);
    } else if (a.cluster != b.cluster) {
        int big = a.cluster, small = b.cluster;
        if (c.clusters.At<ClusterRec>(small).size > c.clusters.At<ClusterRec>(big).size) std::swap(big, small);
        ClusterRec& B = c.clusters.At<ClusterRec>(big);
        const ClusterRec S = c.clusters.At<ClusterRec>(small);
        c.cluster_nodes.At<ClusterNode>(B.last).next = S.first;
        B.last = S.last;
        B.size += S.size;
        for (int n = S.first; n >= 0; n = c.cluster_nodes.At<ClusterNode>(n).next)
            c.XPoint(c.cluster_nodes.At<ClusterNode>(n).member).cluster = big;
        const int lastIdx = c.clusters.count - 1;
        if (small != lastIdx) {
            c.clusters.At<ClusterRec>(small) = c.clusters.At<ClusterRec>(lastIdx);
            for (int n = c.clusters.At<ClusterRec>(small).first; n >= 0; n = c.cluster_nodes.At<ClusterNode>(n).next)
                c.XPoint(c.cluster_nodes.At<ClusterNode>(n).member).cluster = small;
        }
        --c.clusters.count;
    }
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
