/*
 * Finds where a line or a cubic passes through a thin band about a given height, writing one
 * record per hit. A cubic is halved until its pieces are flat or the halving limit is reached, and
 * each remaining piece is tested by its chord. On the way back up, the hits next to a joint go
 * through merge_band_joint, so that a crossing at the joint is not counted twice. The vertical
 * forms turn the part and then use the same code.
 */
#include "TENG/TENG_BandCrossing.h"

#include <algorithm>
#include <cmath>

namespace {
int ChordBand(double c, TENG_Point s, TENG_Point e, TENG_PieceIndex piece, TENG_BandCrossing& out, double w) {
    const double lo = c - w, hi = c + w;
    const bool up = s.y < e.y;
    const double ymin = std::min(s.y, e.y), ymax = std::max(s.y, e.y);
    if (ymin >= hi || ymax <= lo) return 0;
    out = TENG_BandCrossing{};
    out.bpart = piece;
    if (ymin > lo && ymax < hi) {
        out.dir = 0;
        out.end_in_band = 0;
        out.x = 0.5 * (s.x + e.x);
        out.x_tol = 0.5 * std::fabs(s.x - e.x);
        out.l = 0.5;
        return 1;
    }
    // Parameter at which the chord meets c: going from y 0 up to 10 with c = 4, l is 0.4, and
    // going from 10 down to 0 it is 0.6. It leaves 0..1 when the chord stops inside the band short
    // of c. A level chord was dealt with above, so the divisor is not zero.
    const double r = (c - ymin) / (ymax - ymin);
    out.l = up ? r : 1 - r;
    out.x = (1 - out.l) * s.x + out.l * e.x;
    out.x_tol = w * (std::fabs(s.x - e.x) / (ymax - ymin) + 1);
    out.dir = up ? 1 : -1;
    // 1 stands for the chord's start and 2 for its end, so the direction decides which of them the
    // upper or lower point is.
    if (ymax < hi)
        out.end_in_band = up ? 2 : 1;
    else if (ymin > lo)
        out.end_in_band = up ? 1 : 2;
    else
        out.end_in_band = 0;
    return 1;
}

// A quarter turn sends (x, y) to (y, -x), so x = c becomes y = -c, and the x of a record then
// holds the original y.
TENG_LinePart TurnLine(const TENG_LinePart& l) { return {l.y0, -l.x0, l.y1, -l.x1}; }

TENG_CubicPart TurnCubic(const TENG_CubicPart& c) {
    return {c.y0, -c.x0, c.y1, -c.x1, c.y2, -c.x2, c.y3, -c.x3};
}

bool PreExcluded(const TENG_CubicPart& cb, double c, double w) {
    const double lo = c - w, hi = c + w;
    // A cubic stays within the hull of its control points, so no real hit is skipped here.
    return (cb.y0 <= lo && cb.y1 <= lo && cb.y2 <= lo && cb.y3 <= lo) ||
           (cb.y0 >= hi && cb.y1 >= hi && cb.y2 >= hi && cb.y3 >= hi);
}

// The piece index that ends at the end of the given piece, and whether a record's piece ends there.
bool EndsAt(TENG_PieceIndex rec, const TENG_CurvePiece& half) {
    // Piece 2 of 4 ends where piece 1 of 2 does; equal fractions give equal doubles, so the exact
    // comparison holds.
    return static_cast<double>(rec.k) / rec.n == static_cast<double>(half.k) / half.n;
}
bool StartsAt(TENG_PieceIndex rec, const TENG_CurvePiece& half) {
    return static_cast<double>(rec.k - 1) / rec.n == static_cast<double>(half.k - 1) / half.n;
}

int Recurse(double c, const TENG_CurvePiece& p, TENG_BandCrossing* out, double flatness, double w) {
    if (p.flat || p.n >= (1u << TENG_MaxHalvings))
        return ChordBand(c, p.c.P(0), p.c.P(3), {p.n, p.k}, out[0], w);
    TENG_CurvePiece left, right;
    halve_piece(p, &left, &right);
    left.flat = piece_is_flat(left, flatness);
    right.flat = piece_is_flat(right, flatness);
    int nl = 0, nr = 0;
    if (!PreExcluded(left.c, c, w)) nl = Recurse(c, left, out, flatness, w);
    // The right half writes behind the left half's hits, which keeps the records in curve order
    // and puts the joint between out[nl - 1] and out[nl].
    if (!PreExcluded(right.c, c, w)) nr = Recurse(c, right, out + nl, flatness, w);
    int n = nl + nr;
    if (nl > 0 || nr > 0) {
        TENG_BandCrossing* L = nl > 0 ? &out[nl - 1] : nullptr;
        TENG_BandCrossing* R = nr > 0 ? &out[nl] : nullptr;
        const bool lAt = L && (L->end_in_band == 2 || EndsAt(L->bpart, left));
        const bool rAt = R && (R->end_in_band == 1 || StartsAt(R->bpart, right));
        if ((L && lAt && L->end_in_band == 2) || (R && rAt && R->end_in_band == 1)) {
            merge_band_joint(L, lAt, R, rAt);
            int m = 0;
            for (int i = 0; i < n; ++i)
                if (out[i].end_in_band != -1) out[m++] = out[i];
            n = m;
        }
    }
    return n;
}
}  // namespace

void merge_band_joint(TENG_BandCrossing* L, bool lAt, TENG_BandCrossing* R, bool rAt) {
    const bool l2 = L && lAt && L->end_in_band == 2;
    const bool r1 = R && rAt && R->end_in_band == 1;
    if (!l2 && !r1) return;
    if (l2 && r1) {
        if (L->dir != R->dir) {
            L->end_in_band = -1;
            R->end_in_band = -1;
        } else if (1 - L->l >= R->l) {
            // Both go the same way, so the hit lying farther inside its own piece stays: with L at
            // 0.9 and R at -0.2, 0.1 >= -0.2 keeps L.
            L->end_in_band = 0;
            R->end_in_band = -1;
        } else {
            R->end_in_band = 0;
            L->end_in_band = -1;
        }
    } else if (l2) {
        if (R && rAt)
            L->end_in_band = (R->dir == 0 || R->dir == L->dir) ? -1 : 0;
        else
            L->end_in_band = 0;
    } else {
        if (L && lAt)
            R->end_in_band = (L->dir == 0 || L->dir == R->dir) ? -1 : 0;
        else
            R->end_in_band = 0;
    }
}

int line_band_crossing(double c, const TENG_LinePart& line, TENG_BandCrossing& out, double w) {
    return ChordBand(c, TENG_LineStart(line), TENG_LineEnd(line), TENG_WholePiece, out, w);
}

int line_band_crossing_vertical(double c, const TENG_LinePart& line, TENG_BandCrossing& out, double w) {
    return line_band_crossing(-c, TurnLine(line), out, w);
}

int cubic_band_crossings(double c, const TENG_CubicPart& cubic, TENG_BandCrossing* out, double flatness, double w) {
    if (PreExcluded(cubic, c, w)) return 0;
    TENG_CurvePiece p;
    init_curve_piece(cubic, flatness, p);
    return Recurse(c, p, out, flatness, w);
}

int cubic_band_crossings_vertical(double c, const TENG_CubicPart& cubic, TENG_BandCrossing* out, double flatness,
                                  double w) {
    return cubic_band_crossings(-c, TurnCubic(cubic), out, flatness, w);
}
