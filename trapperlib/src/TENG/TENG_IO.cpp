/*
 * Writes engine outlines into a GRPH_Path as move, line, cubic and close operators. A segment's
 * part number selects its geometry: a positive one is a line, zero or a negative one is the cubic
 * at the negated value. Pieces after the first are written without a move, so each must begin
 * where the previous one ended; a reversed outline therefore turns round both the order of the
 * segments and the points of each. object_outline_to_path clears the path first, while the other
 * functions append to what it holds.
 */
#include "TENG/TENG_IO.h"

#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"

namespace {
GRPH_Point G(TENG_Point p) { return GRPH_Point(p.x, p.y); }
GRPH_Point G(double x, double y) { return GRPH_Point(x, y); }
void MoveTo(GRPH_Path& p, TENG_Point a) { p.AddOperator(5, G(a)); }
void LineTo(GRPH_Path& p, TENG_Point a) { p.AddOperator(4, G(a)); }
}  // namespace

void append_cubic(GRPH_Path& path, const TENG_CubicPart& c, bool withMove) {
    if (withMove) MoveTo(path, c.P(0));
    path.AddOperator(1, G(c.P(1)), G(c.P(2)), G(c.P(3)));
}

void append_reversed_cubic(GRPH_Path& path, const TENG_CubicPart& c, bool withMove) {
    if (withMove) MoveTo(path, c.P(3));
    path.AddOperator(1, G(c.P(2)), G(c.P(1)), G(c.P(0)));
}

void spath_to_path(const TENG_Geometry& g, int spath, GRPH_Path& path, bool reversed) {
    const TENG_SpathHead& h = g.Head(spath);
    for (int i = 0; i < h.nsegs; ++i) {
        const int k = reversed ? h.nsegs - 1 - i : i;
        const TENG_Segment& sg = g.Seg(h.first_seg + k);
        if (sg.part <= 0) {
            if (reversed)
                append_reversed_cubic(path, g.Cubic(-sg.part), i == 0);
            else
                append_cubic(path, g.Cubic(-sg.part), i == 0);
        } else {
            const TENG_LinePart& l = g.Line(sg.part);
            const TENG_Point from = reversed ? TENG_LineEnd(l) : TENG_LineStart(l);
            if (i == 0) MoveTo(path, from);
            LineTo(path, reversed ? TENG_LineStart(l) : TENG_LineEnd(l));
        }
    }
    // An open spath gets no close, and one without segments has written no subpath to close.
    if (h.nsegs > 0 && !h.open) path.AddOperator(0);
}

void object_outline_to_path(const TENG_Context& c, int object, GRPH_Path& path) {
    path.Clear();
    const TENG_Object& o = c.Obj(object);
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) spath_to_path(c, s, path);
}

namespace {
// The tolerance here and in AtStart lets append_arc_run leave out remainders of practically no
// length at a segment's ends.
bool AtEnd(const TENG_Arc& a) { return a.piece >= a.npieces && a.t >= 1 - 1e-13; }
bool AtStart(const TENG_Arc& a) { return a.piece < 2 && a.t <= 1e-13; }
// Position within the whole segment, with pieces counted from 1: piece 2 of 4 at t = 0.5 gives (1
// + 0.5) / 4 = 0.375.
double InSeg(const TENG_Arc& a) { return (a.piece - 1 + a.t) / (a.npieces ? a.npieces : 1); }

void AppendCut(GRPH_Path& path, int bits, const TENG_LinePart& head, const TENG_CubicPart& mid,
               const TENG_LinePart& tail) {
    // Only end points are written, because the current point is already the start of each part
    // that is present.
    if (bits & 1) LineTo(path, TENG_LineEnd(head));
    if (bits & 2) append_cubic(path, mid, false);
    if (bits & 4) LineTo(path, TENG_LineEnd(tail));
}
}  // namespace

// Writes the stretch from arc A forward to arc B, or from B back to A when direction is not
// positive. It joins the rest of A's segment, the whole segments between and the beginning of B's
// segment, starting with a move and adding no close.
void append_arc_run(const TENG_Context& c, int spath, int arcA, int arcB, int direction, GRPH_Path& path) {
    const TENG_Arc& A = c.arcs[arcA];
    const TENG_Arc& B = c.arcs[arcB];
    const TENG_CtxSpath& s = c.CSpath(spath);
    const int n = s.nsegs;
    // True only when A lies before B in one segment, so a single cut gives the run. If B is at or
    // before A there, the run goes all the way round the spath instead.
    const bool same = A.segment == B.segment && InSeg(A) < InSeg(B);
    const TENG_Segment& sa = c.Seg(s.first_seg + A.segment);
    const TENG_Segment& sb = c.Seg(s.first_seg + B.segment);
    const TENG_PieceIndex pa{A.npieces, A.piece}, pb{B.npieces, B.piece};
    if (direction > 0) {
        MoveTo(path, {A.x, A.y});
        if (!same) {
            if (!AtEnd(A)) {
                if (sa.part > 0) {
                    LineTo(path, TENG_LineEnd(c.Line(sa.part)));
                } else {
                    int bits = 0;
                    TENG_LinePart h{};
                    TENG_CubicPart m{};
                    cubic_tail_from(c.Cubic(-sa.part), pa, A.t, bits, h, m);
                    AppendCut(path, bits, h, m, h);
                }
            }
            // With n = 4, A in segment 3 and B in segment 1, this writes only segment 0; with both
            // in segment 2, it writes 3, 0 and 1.
            for (int k = (A.segment + 1) % n; k != B.segment; k = (k + 1) % n) {
                const TENG_Segment& sg = c.Seg(s.first_seg + k);
                if (sg.part > 0)
                    LineTo(path, TENG_LineEnd(c.Line(sg.part)));
                else
                    append_cubic(path, c.Cubic(-sg.part), false);
            }
        }
        if (!AtStart(B) || same) {
            if (sb.part > 0) {
                LineTo(path, {B.x, B.y});
            } else if (same) {
                TENG_CubicCut r{};
                r.cubic = c.Cubic(-sb.part);
                r.a = pa;
                r.la = A.t;
                r.b = pb;
                r.lb = B.t;
                cubic_cut(r);
                AppendCut(path, r.result, r.head, r.middle, r.tail);
            } else {
                // The bits differ from those of cubic_tail_from: here 1 is the cubic and 2 the
                // line after it, there 1 is the line and 2 the cubic after it.
                int bits = 0;
                TENG_CubicPart hc{};
                TENG_LinePart l{};
                cubic_head_to(c.Cubic(-sb.part), pb, B.t, bits, hc, l);
                if (bits == 2) {
                    LineTo(path, TENG_LineEnd(l));
                } else {
                    if (bits & 1) append_cubic(path, hc, false);
                    if (bits & 2) LineTo(path, TENG_LineEnd(l));
                }
            }
        }
        return;
    }
    MoveTo(path, {B.x, B.y});
    // Writes B's segment from B back to its start, so the line that follows the cubic comes first
    // and lines are drawn to their start points.
    auto reversedHead = [&](const TENG_Segment& sg, const TENG_Arc& at) {
        if (sg.part > 0) {
            LineTo(path, TENG_LineStart(c.Line(sg.part)));
            return;
        }
        int bits = 0;
        TENG_CubicPart hc{};
        TENG_LinePart l{};
        cubic_head_to(c.Cubic(-sg.part), {at.npieces, at.piece}, at.t, bits, hc, l);
        if (bits == 2) {
            LineTo(path, TENG_LineStart(l));
        } else {
            if (bits & 2) LineTo(path, TENG_LineStart(l));
            if (bits & 1) append_reversed_cubic(path, hc, false);
        }
    };
    if (!same) {
        if (!AtStart(B)) reversedHead(sb, B);
        // Adding n - 1 steps back without going negative: from segment 0 of 4, (0 + 3) % 4 = 3.
        for (int k = (B.segment + n - 1) % n; k != A.segment; k = (k + n - 1) % n) {
            const TENG_Segment& sg = c.Seg(s.first_seg + k);
            if (sg.part > 0)
                LineTo(path, TENG_LineStart(c.Line(sg.part)));
            else
                append_reversed_cubic(path, c.Cubic(-sg.part), false);
        }
        if (!AtEnd(A)) {
            if (sa.part > 0) {
                LineTo(path, {A.x, A.y});
            } else {
                int bits = 0;
                TENG_LinePart h{};
                TENG_CubicPart m{};
                cubic_tail_from(c.Cubic(-sa.part), pa, A.t, bits, h, m);
                // Going backward the cubic comes before the line that precedes it, ending at A.
                if (bits & 2) append_reversed_cubic(path, m, false);
                if (bits & 1) LineTo(path, TENG_LineStart(h));
            }
        }
        return;
    }
    if (sa.part > 0) {
        LineTo(path, {A.x, A.y});
    } else {
        TENG_CubicCut r{};
        r.cubic = c.Cubic(-sa.part);
        r.a = pa;
        r.la = A.t;
        r.b = pb;
        r.lb = B.t;
        cubic_cut(r);
        // Same bits as in AppendCut, taken in the opposite order: tail, middle, head.
        if (r.result & 4) LineTo(path, TENG_LineStart(r.tail));
        if (r.result & 2) append_reversed_cubic(path, r.middle, false);
        if (r.result & 1) LineTo(path, TENG_LineStart(r.head));
    }
}

void image_frame_path(const TENG_Context& c, int object, const double m[6], GRPH_Path& path) {
    const TENG_Object& o = c.Obj(object);
    if (!(o.flags & 0x40) || !m) return;
    // Maps the unit square through the matrix: with m = [100 0 0 50 10 20], corner (1, 1) lands on
    // (110, 70).
    auto map = [&](double x, double y) { return G(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]); };
    path.AddOperator(5, map(0, 0));
    path.AddOperator(4, map(0, 1));
    path.AddOperator(4, map(1, 1));
    path.AddOperator(4, map(1, 0));
    // The outline ends at corner (0, 0), so the first diagonal continues the same subpath; the
    // second needs its own move.
    path.AddOperator(4, map(0, 0));
    path.AddOperator(4, map(1, 1));
    path.AddOperator(5, map(0, 1));
    path.AddOperator(4, map(1, 0));
}
