/*
 * Works on single cubic and line parts: evaluates and splits cubics, halves them into flat pieces,
 * cuts them between two positions, and measures lengths, areas and distances over the chords of
 * the pieces. A position on a cubic is a piece index (piece k, counted from 1, of n equal
 * parameter steps) with l from 0 to 1 along the chord of that piece. piece_is_flat ends the
 * halving, so the measured values depend on it and on the tolerance passed in. The length walks
 * and the search for a place at a length read the pieces through a table kept per thread, which
 * they fill as they go.
 */
#include "TENG/TENG_Parts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "TENG/TENG_GVec.h"

// An index other than 0, 1 or 2 sets the last point; there is no range check.
void TENG_CubicPart::SetP(int i, TENG_Point p) {
    switch (i) {
        case 0: x0 = p.x; y0 = p.y; break;
        case 1: x1 = p.x; y1 = p.y; break;
        case 2: x2 = p.x; y2 = p.y; break;
        default: x3 = p.x; y3 = p.y; break;
    }
}

// Swapping all four control points traces the same curve from its end to its start, so parameter t
// becomes 1 - t.
void copy_cubic_part(TENG_CubicPart& dst, const TENG_CubicPart& src, int reverse) {
    if (reverse)
        dst = {src.x3, src.y3, src.x2, src.y2, src.x1, src.y1, src.x0, src.y0};
    else
        dst = src;
}

TENG_Point cubic_point_at(const TENG_CubicPart& c, double t) {
    const double s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
    return {b0 * c.x0 + b1 * c.x1 + b2 * c.x2 + b3 * c.x3, b0 * c.y0 + b1 * c.y1 + b2 * c.y2 + b3 * c.y3};
}

TENG_Point cubic_derivative_at(const TENG_CubicPart& c, double t) {
    const double s = 1 - t;
    const double a = s * s, b = 2 * t * s, d = t * t;
    return {3 * (a * (c.x1 - c.x0) + b * (c.x2 - c.x1) + d * (c.x3 - c.x2)),
            3 * (a * (c.y1 - c.y0) + b * (c.y2 - c.y1) + d * (c.y3 - c.y2))};
}

// Gives the unit direction of increasing t and returns 1, or returns 0 with out left unset. Where
// the derivative is shorter than eps, as at an end whose control point lies on it, the direction
// comes from chords to nearby curve points instead.
int cubic_unit_tangent(const TENG_CubicPart& c, double t, double eps, TENG_Point& out) {
    const TENG_Point d = cubic_derivative_at(c, t);
    const double len = std::sqrt(TENG_Len2(d));
    if (len >= eps && len > 0) {
        out = (1.0 / len) * d;
        return 1;
    }
    // Chords step towards the farther end of the curve, at most 0.4 in all, so t + step stays
    // within 0 and 1. Multiplying the chord by s turns one taken backwards round again, so the
    // result still points along increasing t.
    const double s = t <= 0.5 ? 1.0 : -1.0;
    double h = 0.1 * s;
    const TENG_Point bt = cubic_point_at(c, t);
    auto chord = [&](double step) { return s * (cubic_point_at(c, t + step) - bt); };
    TENG_Point v = chord(h);
    if (std::sqrt(TENG_Len2(v)) > eps) {
        TENG_Point last = v;
        // A shorter chord is closer to the true tangent but loses digits, so the step is halved
        // while the chord stays at least eps long and the last such chord is used.
        for (int i = 0; i < 12; ++i) {
            h *= 0.5;
            const TENG_Point w = chord(h);
            if (std::sqrt(TENG_Len2(w)) < eps) break;
            last = w;
        }
        const double l = std::sqrt(TENG_Len2(last));
        out = (1.0 / l) * last;
        return 1;
    }
    TENG_Point best = v;
    double bestLen = std::sqrt(TENG_Len2(v));
    // The chord at step 0.1 was too short, so steps of 0.2, 0.3 and 0.4 are tried; the first
    // longer than eps wins, and the longest seen is kept as a last resort.
    for (int m = 2; m <= 4; ++m) {
        const TENG_Point w = chord(m * h);
        const double l = std::sqrt(TENG_Len2(w));
        if (l > eps) {
            out = (1.0 / l) * w;
            return 1;
        }
        if (l > bestLen) {
            bestLen = l;
            best = w;
        }
    }
    const double big = std::max(std::max(c.x0, c.y0), std::max(c.x3, c.y3));
    if (bestLen <= 0 || bestLen <= 1e-13 * big || !std::isfinite(bestLen)) return 0;
    out = (1.0 / bestLen) * best;
    return 1;
}

// Both tangents point along increasing t, so t3 leads out of the curve at its end. On 0 the two
// points are set, but the tangents must not be used.
int cubic_end_tangents(const TENG_CubicPart& c, double eps, TENG_Point& p0, TENG_Point& t0, TENG_Point& p3,
                       TENG_Point& t3) {
    p0 = c.P(0);
    p3 = c.P(3);
    if (!cubic_unit_tangent(c, 0.0, eps, t0)) return 0;
    if (!cubic_unit_tangent(c, 1.0, eps, t3)) return 0;
    return 1;
}

// The result lies on the chord of the piece, not on the curve. With n = 4, k = 2 and l = 0.5 it is
// the middle between the curve points at t = 0.25 and t = 0.5. The outer ends are taken from the
// control points themselves, so cuts meet the neighbouring segments without rounding differences.
TENG_Point piece_chord_point(const TENG_CubicPart& c, TENG_PieceIndex piece, double l) {
    const double n = piece.n ? piece.n : 1;
    const TENG_Point a = piece.k <= 1 ? c.P(0) : cubic_point_at(c, (piece.k - 1) / n);
    const TENG_Point b = piece.k >= piece.n ? c.P(3) : cubic_point_at(c, piece.k / n);
    return {(1 - l) * a.x + l * b.x, (1 - l) * a.y + l * b.y};
}

namespace {
// Widens lo and hi by the values at the turning points inside the curve; the caller must have put
// both end values in first. a, b and c are the coefficients of a third of the derivative. For 0,
// 1, 1, 0 they are 0, -2 and 1, which gives t = 0.5 and the value 0.75.
void AddExtrema(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    const double a = p3 - 3 * p2 + 3 * p1 - p0;
    const double b = 2 * (p2 - 2 * p1 + p0);
    const double c = p1 - p0;
    auto add = [&](double t) {
        if (t > 0 && t < 1) {
            const double s = 1 - t;
            const double v = s * s * s * p0 + 3 * t * s * s * p1 + 3 * t * t * s * p2 + t * t * t * p3;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    if (std::fabs(a) < 1e-300) {
        // Linear derivative: a single root when the slope is not zero.
        if (std::fabs(b) > 1e-300) add(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double r = std::sqrt(disc);
    add((-b + r) / (2 * a));
    add((-b - r) / (2 * a));
}
}  // namespace

// With hull set, the box of the control points is taken: it encloses the curve but may be larger.
// Without it the box is tight, at the cost of solving for the turning points in x and y.
void cubic_part_box(const TENG_CubicPart& c, int hull, TENG_Box& out) {
    out = {std::min(c.x0, c.x3), std::max(c.x0, c.x3), std::min(c.y0, c.y3), std::max(c.y0, c.y3)};
    if (hull) {
        out.xmin = std::min({out.xmin, c.x1, c.x2});
        out.xmax = std::max({out.xmax, c.x1, c.x2});
        out.ymin = std::min({out.ymin, c.y1, c.y2});
        out.ymax = std::max({out.ymax, c.y1, c.y2});
        return;
    }
    AddExtrema(c.x0, c.x1, c.x2, c.x3, out.xmin, out.xmax);
    AddExtrema(c.y0, c.y1, c.y2, c.y3, out.ymin, out.ymax);
}

namespace {
// de Casteljau split at t.
void SplitAt(const TENG_CubicPart& c, double t, TENG_CubicPart* left, TENG_CubicPart* right) {
    auto lerp = [t](TENG_Point a, TENG_Point b) { return TENG_Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; };
    // The points are copied before either half is written, so left or right may be the cubic being
    // split.
    const TENG_Point p0 = c.P(0), p1 = c.P(1), p2 = c.P(2), p3 = c.P(3);
    const TENG_Point a = lerp(p0, p1), b = lerp(p1, p2), d = lerp(p2, p3);
    const TENG_Point e = lerp(a, b), f = lerp(b, d);
    const TENG_Point m = lerp(e, f);
    if (left) make_cubic_part(*left, p0, a, e, m);
    if (right) make_cubic_part(*right, m, f, d, p3);
}
}  // namespace

// Gives the part from t0 to t1 as a cubic of its own. Parameters within rounding of 0 and 1 count
// as the ends, which keeps the control points there exact.
void cubic_subcurve(const TENG_CubicPart& c, double t0, double t1, TENG_CubicPart& out) {
    if (t1 > 0.99999999999999 && t0 < 1e-15) {
        out = c;
    } else if (t0 < 1e-15) {
        SplitAt(c, t1, &out, nullptr);
    } else if (t1 > 0.99999999999999) {
        SplitAt(c, t0, nullptr, &out);
    } else {
        TENG_CubicPart left;
        SplitAt(c, t1, &left, nullptr);
        // The left part runs from 0 to t1, so t0 must be rescaled to it: for 0.25 to 0.5 the
        // second split is at 0.5 of the left half.
        SplitAt(left, t1 > 0 ? t0 / t1 : 0.0, nullptr, &out);
    }
}

// Cuts out the part from position a to position b, where a must not come after b. Pieces covered
// fully stay a cubic in middle, while partly covered ones become lines, because l is measured
// along the chord. result tells which outputs are set: 1 head, 2 middle, 4 tail. From n = 4, k =
// 2, l = 0.5 to n = 4, k = 4, l = 0.5 it is 7, with the middle running from t = 0.5 to 0.75.
void cubic_cut(TENG_CubicCut& r) {
    const TENG_CubicPart& c = r.cubic;
    r.result = 0;
    bool fromStart = r.from_start != 0 || (r.a.k == 1 && r.la < 1e-10);
    bool toEnd = r.to_end != 0 || (r.b.k == r.b.n && r.lb > 0.99999999999);
    // The curve point at j / n, with the control points themselves at both ends, so that a line
    // and the cubic next to it share their joint.
    auto chordEnd = [&](int j, int n) {
        if (j <= 0) return c.P(0);
        if (j >= n) return c.P(3);
        return cubic_point_at(c, static_cast<double>(j) / n);
    };
    if (fromStart && toEnd) {
        r.middle = c;
        r.result = 2;
        return;
    }
    if (fromStart) {
        const int nb = r.b.n, kb = r.b.k;
        // A cut ending in the first piece is a single line. It goes into head, not tail, and
        // cubic_head_to relies on that.
        if (kb == 1) {
            make_line_part(r.head, c.P(0), piece_chord_point(c, r.b, r.lb));
            r.result = 1;
        } else if (r.lb >= 1) {
            cubic_subcurve(c, 0, static_cast<double>(kb) / nb, r.middle);
            r.result = 2;
        } else {
            cubic_subcurve(c, 0, static_cast<double>(kb - 1) / nb, r.middle);
            r.result = 2;
            if (r.lb > 0) {
                make_line_part(r.tail, chordEnd(kb - 1, nb), piece_chord_point(c, r.b, r.lb));
                r.result |= 4;
            }
        }
        return;
    }
    if (toEnd) {
        const int na = r.a.n, ka = r.a.k;
        if (ka == na) {
            make_line_part(r.head, piece_chord_point(c, r.a, r.la), c.P(3));
            r.result = 1;
        } else if (r.la > 0) {
            // The middle starts where piece a ends; a line leads up to it unless the position is
            // already at that end. With la at 0 the piece is covered whole and joins the cubic.
            cubic_subcurve(c, static_cast<double>(ka) / na, 1, r.middle);
            r.result = 2;
            if (r.la < 1) {
                make_line_part(r.head, piece_chord_point(c, r.a, r.la), chordEnd(ka, na));
                r.result |= 1;
            }
        } else {
            cubic_subcurve(c, static_cast<double>(ka - 1) / na, 1, r.middle);
            r.result = 2;
        }
        return;
    }
    TENG_PieceIndex a = r.a, b = r.b;
    double la = r.la, lb = r.lb;
    // A position at the end of one piece is also the start of the next, so a is moved forward and
    // b back. Without this, a position on a boundary would add a line of no length: k = 1, l = 1
    // of n = 4 becomes k = 2, l = 0, which needs no head.
    if (la >= 1 && a.k < a.n) {
        a.k = static_cast<std::uint16_t>(a.k + 1);
        la = 0;
    }
    if (lb <= 0 && b.k > 1) {
        b.k = static_cast<std::uint16_t>(b.k - 1);
        lb = 1;
    }
    const int rel = piece_relation(a, b);
    if (rel == 2) {
        make_line_part(r.head, piece_chord_point(c, a, la), piece_chord_point(c, b, lb));
        r.result = 1;
        return;
    }
    // piece_relation gives 1 whichever piece comes first, so this also checks that a ends where b
    // starts. No full piece lies between them, and two lines meeting at the shared end are enough.
    if (rel == 1 && static_cast<double>(a.k) / a.n <= static_cast<double>(b.k - 1) / b.n + 1e-15) {
        const TENG_Point mid = chordEnd(a.k, a.n);
        make_line_part(r.head, piece_chord_point(c, a, la), mid);
        make_line_part(r.tail, mid, piece_chord_point(c, b, lb));
        r.result = 5;
        return;
    }
    // A piece entered part way is left to the head or tail line, so the cubic begins at its end or
    // stops at its start; a fully covered piece is included.
    const double t0 = la > 0 ? static_cast<double>(a.k) / a.n : static_cast<double>(a.k - 1) / a.n;
    const double t1 = lb >= 1 ? static_cast<double>(b.k) / b.n : static_cast<double>(b.k - 1) / b.n;
    cubic_subcurve(c, t0, t1, r.middle);
    r.result = 2;
    if (la > 0) {
        make_line_part(r.head, piece_chord_point(c, a, la), chordEnd(a.k, a.n));
        r.result |= 1;
    }
    if (lb < 1) {
        make_line_part(r.tail, chordEnd(b.k - 1, b.n), piece_chord_point(c, b, lb));
        r.result |= 4;
    }
}

// The part from a position to the end of the cubic. bits has 1 for head and 2 for middle; an
// output whose bit is clear must not be read.
void cubic_tail_from(const TENG_CubicPart& c, TENG_PieceIndex piece, double l, int& bits, TENG_LinePart& head,
                     TENG_CubicPart& middle) {
    if (piece.k == 1 && l < 1e-10) {
        middle = c;
        bits = 2;
        return;
    }
    TENG_CubicCut r{};
    r.cubic = c;
    r.a = piece;
    r.la = l;
    r.to_end = 1;
    // b is a filler here: to_end makes cubic_cut ignore it.
    r.b = {1, 1};
    r.lb = 1;
    cubic_cut(r);
    bits = r.result & 3;
    head = r.head;
    middle = r.middle;
}

void cubic_head_to(const TENG_CubicPart& c, TENG_PieceIndex piece, double l, int& bits, TENG_CubicPart& cubicOut,
                   TENG_LinePart& lineOut) {
    if (piece.k == piece.n && l > 0.9999999999) {
        cubicOut = c;
        bits = 1;
        return;
    }
    TENG_CubicCut r{};
    r.cubic = c;
    r.from_start = 1;
    r.a = {1, 1};
    r.la = 0;
    r.b = piece;
    r.lb = l;
    cubic_cut(r);
    // Here the whole result is one line in head. It must be caught before the shift below, which
    // would turn 1 into 0 and lose the line.
    if (r.result == 1) {
        lineOut = r.head;
        bits = 2;
        return;
    }
    // Moves the bits down by one: middle goes from 2 to 1 and tail from 4 to 2, so 6 becomes 3.
    bits = r.result >> 1;
    cubicOut = r.middle;
    lineOut = r.tail;
}

// Tells whether the chord can stand for the piece within tol. A piece whose points all lie within
// a twentieth of tol of its start passes at once.
int piece_is_flat(const TENG_CurvePiece& piece, double tol) {
    const TENG_CubicPart& c = piece.c;
    const TENG_Point p0 = c.P(0);
    const TENG_Point d = c.P(3) - p0;
    const TENG_Point v1 = c.P(1) - p0, v2 = c.P(2) - p0;
    const double L2 = TENG_Len2(d);
    const double tiny = 0.05 * tol;
    const double tiny2 = tiny * tiny;
    if (L2 < tiny2 && TENG_Len2(v1) < tiny2 && TENG_Len2(v2) < tiny2) return 1;
    // A cross product divided by the chord length is the distance of a control point from the
    // chord line; comparing squares avoids the root and the division. The second test caps that
    // distance at 0.25 however large tol is.
    const double c1 = TENG_Cross(v1, d), c2 = TENG_Cross(v2, d);
    const double lim = L2 * tol * tol;
    if (c1 * c1 > lim || c2 * c2 > lim) return 0;
    if (std::max(c1 * c1, c2 * c2) > 0.0625 * L2) return 0;
    // Being close to the line is not enough. The control points must also project onto the chord
    // in order and between its ends, which rejects a piece that overshoots its chord or doubles
    // back along it.
    const double p1 = TENG_Dot(v1, d), p2 = TENG_Dot(v2, d);
    if (p1 >= -1e-7 && p2 <= L2 + 1e-7 && p1 <= 1.00000001 * p2) return 1;
    return 0;
}

// Piece k of n becomes pieces 2k - 1 and 2k of 2n: 3 of 4, from 0.5 to 0.75, gives 5 and 6 of 8.
// flat is copied from the parent, so callers test each half again.
void halve_piece(const TENG_CurvePiece& piece, TENG_CurvePiece* left, TENG_CurvePiece* right) {
    TENG_CubicPart l, r;
    SplitAt(piece.c, 0.5, &l, &r);
    const std::uint16_t n2 = static_cast<std::uint16_t>(2 * piece.n);
    if (left) *left = {l, n2, static_cast<std::uint16_t>(2 * piece.k - 1), piece.flat, piece.tol};
    if (right) *right = {r, n2, static_cast<std::uint16_t>(2 * piece.k), piece.flat, piece.tol};
}

int init_curve_piece(const TENG_CubicPart& c, double tol, TENG_CurvePiece& out) {
    out.c = c;
    out.n = 1;
    out.k = 1;
    out.tol = tol;
    out.flat = piece_is_flat(out, tol);
    return out.flat;
}

// Adds to what lines already holds; it does not clear it first.
void flatten_cubic(const TENG_CubicPart& c, double tol, TENG_GVec& lines) {
    TENG_ForEachFlatPiece(c, tol, false, [&](const TENG_CurvePiece& p) {
        TENG_LinePart l;
        make_line_part(l, p.c.P(0), p.c.P(3));
        lines.Append(l);
        return true;
    });
}

// Finds the first or last flat piece by following one half at each step, without walking the rest
// of the cubic. point is the end of that piece facing into the curve. At the halving limit the
// piece is taken even if it is not flat.
void end_flat_piece(const TENG_CubicPart& c, double tol, int last, TENG_PieceIndex& piece, TENG_Point& point) {
    TENG_CurvePiece p;
    init_curve_piece(c, tol, p);
    while (!p.flat && p.n < (1u << TENG_MaxHalvings)) {
        TENG_CurvePiece l, r;
        halve_piece(p, &l, &r);
        p = last ? r : l;
        p.flat = piece_is_flat(p, tol);
    }
    piece = {p.n, p.k};
    point = last ? p.c.P(0) : p.c.P(3);
}

// Gives 2 for the same piece, 1 for pieces that share an end and 0 otherwise, which includes
// overlapping pieces of different n. For pieces 1 of 2 and 3 of 4 the ratio r is 2, and 2 * 1 + 1
// = 3 makes them neighbours at 0.5. The ratio is exact for the powers of two that halving yields.
int piece_relation(TENG_PieceIndex a, TENG_PieceIndex b) {
    if (a.n == b.n) {
        if (a.k == b.k) return 2;
        return (a.k + 1 == b.k || b.k + 1 == a.k) ? 1 : 0;
    }
    if (a.n < b.n) {
        const int r = a.n ? b.n / a.n : 0;
        return (b.k == r * a.k + 1 || b.k == r * (a.k - 1)) ? 1 : 0;
    }
    const int r = b.n ? a.n / b.n : 0;
    return (a.k == r * b.k + 1 || a.k == r * (b.k - 1)) ? 1 : 0;
}

// Across segments, the last piece of one must meet the first piece of the next. The remainder
// closes the outline: with three segments, segment 2 is followed by segment 0.
int pieces_adjacent_across(int segA, TENG_PieceIndex a, int segB, TENG_PieceIndex b, int nsegs) {
    if (segA == segB) return piece_relation(a, b);
    if (nsegs > 0 && segB == (segA + 1) % nsegs) return (a.k == a.n && b.k == 1) ? 1 : 0;
    if (nsegs > 0 && segA == (segB + 1) % nsegs) return (b.k == b.n && a.k == 1) ? 1 : 0;
    return 0;
}

// With different n the result is not 0 even when both pieces end at the same parameter, as 1 of 2
// and 2 of 4 do.
int compare_pieces(TENG_PieceIndex a, TENG_PieceIndex b) {
    if (a.n != b.n) {
        // b ends at or after a's end: a comes first.
        return static_cast<double>(b.k) / b.n >= static_cast<double>(a.k) / a.n ? -1 : 1;
    }
    return a.k < b.k ? -1 : (a.k > b.k ? 1 : 0);
}

namespace {
// The flat pieces of a cubic at a tolerance, in curve order, with their chord lengths: what the
// length and place walks below read from the halving walk. The places along an outline are
// measured again and again on the same cubics (every break, middle and bridge of an arc walks
// its segments), so the pieces of the cubics measured last are kept in a small table by their
// exact bits: a cubic and tolerance of the same bits halve into the same pieces of the same
// lengths, and a walk over the kept ones adds the same numbers in the same order.
constexpr int kKeptPieces = 48;        // a cubic of more pieces is walked every time
// The slot index in KeptFlatLengths is the top 10 bits of a hash, from 0 to 1023, so changing this
// size means changing the shift there too.
constexpr std::size_t kKeptSlots = 1024;  // a power of two

struct FlatLengths {
    TENG_CubicPart c;
    double tol;
    int count;  // -1 empty, -2 more than kKeptPieces
    TENG_PieceIndex piece[kKeptPieces];
    double len[kKeptPieces];
    // Where each piece starts along the cubic, (k - 1) / n, and where the last ends: a piece ends
    // where the next starts (both are exact binary fractions).
    double start[kKeptPieces + 1];
};

struct FlatLengthTable {
    bool on = true;
    std::unique_ptr<FlatLengths[]> slots;
};
// One table per thread needs no locking. Its memory is taken when that thread first measures a
// cubic.
thread_local FlatLengthTable t_flatLengths;

inline double ChordLength(const TENG_CurvePiece& p) { return std::sqrt(TENG_Len2(p.c.P(3) - p.c.P(0))); }

std::uint64_t Bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// The kept pieces of the cubic at tol, measured now when not kept; null when it has too many.
const FlatLengths* KeptFlatLengths(const TENG_CubicPart& c, double tol) {
    FlatLengthTable& t = t_flatLengths;
    if (!t.on) return nullptr;
    if (!t.slots) {
        t.slots.reset(new FlatLengths[kKeptSlots]);
        // The counts alone need a starting value, since a slot marked -1 is refilled before its
        // other fields are read.
        for (std::size_t i = 0; i < kKeptSlots; ++i) t.slots[i].count = -1;
    }
    const double key[9] = {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, tol};
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (double v : key) h = (h ^ Bits(v)) * 0x100000001b3ull;
    h ^= h >> 29;
    FlatLengths& e = t.slots[(h * 0x9e3779b97f4a7c15ull) >> 54 & (kKeptSlots - 1)];
    // The full key is compared because different cubics can share a slot; the newer one then
    // replaces the older. A slot marked -2 matches too, so a cubic with too many pieces is not
    // measured again just to learn that.
    if (e.count != -1 && std::memcmp(&e.c, &c, sizeof c) == 0 && Bits(e.tol) == Bits(tol))
        return e.count >= 0 ? &e : nullptr;
    e.c = c;
    e.tol = tol;
    int n = 0;
    TENG_ForEachFlatPiece(c, tol, false, [&](const TENG_CurvePiece& p) {
        // One piece more than fits stops the walk, and the slot then records that this cubic must
        // be walked directly.
        if (n == kKeptPieces) {
            n = -2;
            return false;
        }
        e.piece[n] = {p.n, p.k};
        e.len[n] = ChordLength(p);
        e.start[n] = static_cast<double>(p.k - 1) / p.n;
        e.start[n + 1] = static_cast<double>(p.k) / p.n;
        ++n;
        return true;
    });
    e.count = n;
    return n >= 0 ? &e : nullptr;
}

// Calls f(piece, chord length, start, end) for every flat piece of the cubic in curve order (reverse
// order when backwards is set), from the kept pieces when it has them; start and end are the piece's
// ends along the cubic, (k - 1) / n and k / n. f returns false to stop.
template <class F>
void ForEachFlatLength(const TENG_CubicPart& c, double tol, bool backwards, F&& f) {
    // e points into the table, and measuring another cubic may overwrite its slot. So f must not
    // start a length walk of its own.
    if (const FlatLengths* e = KeptFlatLengths(c, tol)) {
        if (backwards) {
            for (int i = e->count - 1; i >= 0; --i)
                if (!f(e->piece[i], e->len[i], e->start[i], e->start[i + 1])) return;
        } else {
            for (int i = 0; i < e->count; ++i)
                if (!f(e->piece[i], e->len[i], e->start[i], e->start[i + 1])) return;
        }
        return;
    }
    TENG_ForEachFlatPiece(c, tol, backwards, [&](const TENG_CurvePiece& p) {
        return f(TENG_PieceIndex{p.n, p.k}, ChordLength(p), static_cast<double>(p.k - 1) / p.n,
                 static_cast<double>(p.k) / p.n);
    });
}
}  // namespace

// Acts on the calling thread alone. Both settings free the table; when on, the next measurement
// builds it again.
void TENG_KeepFlatLengths(bool on) {
    t_flatLengths.on = on;
    t_flatLengths.slots.reset();
}

double cubic_length(const TENG_CubicPart& c, double tol) { return cubic_length_part(c, tol, nullptr, 0, 1); }

// Length of the whole cubic when piece is null, else of the part before the position or, with
// to_end set, after it.
double cubic_length_part(const TENG_CubicPart& c, double tol, const TENG_PieceIndex* piece, double l, int to_end) {
    double total = 0;
    if (!piece) {
        ForEachFlatLength(c, tol, false, [&](TENG_PieceIndex, double len, double, double) {
            total += len;
            return true;
        });
        return total;
    }
    const bool atStart = piece->k == 1 && l < 1e-15;
    const bool atEnd = piece->k == piece->n && l >= 0.999999999999;
    if ((atStart && !to_end) || (atEnd && to_end)) return 0;
    if (atStart || atEnd) return cubic_length_part(c, tol, nullptr, 0, 1);
    // The position as a parameter of the whole cubic, so it can be compared with pieces of any n.
    // For n = 4, k = 2, l = 0.5 it is 0.375; a flat piece from 0.25 to 0.5 is then split in half,
    // and one from 0 to 0.5 at 0.75 of its chord.
    const double pos = (piece->k - 1 + l) / piece->n;
    ForEachFlatLength(c, tol, false, [&](TENG_PieceIndex, double len, double s, double e) {
        if (e <= pos) {
            if (!to_end) total += len;
        } else if (s >= pos) {
            if (to_end) total += len;
        } else {
            // The position lies on this piece: split its chord by the parameter.
            const double f = (pos - s) / (e - s);
            total += to_end ? (1 - f) * len : f * len;
        }
        return true;
    });
    return total;
}

// Walks remaining along the line. If the line is too short, its length is taken off remaining and
// 0 is returned, so a caller can go on to the next part. l counts from the line's start even when
// walking from its end: 3 along a line of 10 from the end gives 0.7.
int line_point_at_length(const TENG_LinePart& line, double& remaining, int from_end, double& l) {
    const double len = line_length(line);
    if (len >= remaining) {
        const double r = len > 0 ? remaining / len : 0.0;
        l = from_end ? 1 - r : r;
        remaining = 0;
        return 1;
    }
    remaining -= len;
    return 0;
}

int cubic_point_at_length(const TENG_CubicPart& c, double tol, double& remaining, int from_end, TENG_PieceIndex& piece,
                          double& l) {
    int found = 0;
    // Goes through the pieces from the end when from_end is set, with the same rules for remaining
    // and l as line_point_at_length. piece and l stay untouched when the cubic is too short.
    ForEachFlatLength(c, tol, from_end != 0, [&](TENG_PieceIndex p, double len, double, double) {
        if (len >= remaining) {
            const double r = len > 0 ? remaining / len : 0.0;
            l = from_end ? 1 - r : r;
            piece = p;
            remaining = 0;
            found = 1;
            return false;
        }
        remaining -= len;
        return true;
    });
    return found;
}

void cubic_length_and_area(const TENG_CubicPart& c, double tol, double cy, double& length, double& area) {
    length = 0;
    area = 0;
    TENG_ForEachFlatPiece(c, tol, false, [&](const TENG_CurvePiece& p) {
        const TENG_Point a = p.c.P(0), b = p.c.P(3);
        length += std::sqrt(TENG_Len2(b - a));
        // Twice the signed area between the chord and the level y = cy / 2. From (0, 1) to (2, 3)
        // with cy = 0 this adds 2 * 4 = 8 for an area of 4. Over a closed outline the share of cy
        // cancels out, as the x steps sum to zero.
        area += (b.x - a.x) * (a.y + b.y - cy);
        return true;
    });
}

double point_chord_distance(TENG_Point q, TENG_Point a, TENG_Point b) {
    const TENG_Point ab = b - a, aq = q - a;
    const double t = TENG_Dot(aq, ab);
    // This also catches a chord of no length, where t is 0, before the division by its length
    // below.
    if (t <= 0) return std::sqrt(TENG_Len2(aq));
    const double l2 = TENG_Len2(ab);
    if (t >= l2) return std::sqrt(TENG_Len2(q - b));
    return std::fabs(TENG_Cross(aq, ab)) / std::sqrt(l2);
}

namespace {
// 1 with the distance when the end test decides, else 0.
int QuickEndTest(TENG_Point q, const TENG_CubicPart& c, double& d) {
    const TENG_Point p0 = c.P(0), p3 = c.P(3);
    const double d0 = TENG_Len2(p0 - q), d3 = TENG_Len2(p3 - q);
    // The nearer end is the closest point of the whole curve if the other control points all lie
    // beyond the line through that end at right angles to the direction from q. The curve stays
    // within the hull of its control points, so it cannot come back nearer. The test is sufficient
    // but not necessary: 0 means the cubic must be halved.
    if (d0 >= d3) {
        const TENG_Point v = p3 - q;
        if (TENG_Dot(p0 - p3, v) >= 0 && TENG_Dot(c.P(1) - p3, v) >= 0 && TENG_Dot(c.P(2) - p3, v) >= 0) {
            d = std::sqrt(d3);
            return 1;
        }
    } else {
        const TENG_Point v = p0 - q;
        if (TENG_Dot(c.P(1) - p0, v) >= 0 && TENG_Dot(c.P(2) - p0, v) >= 0 && TENG_Dot(p3 - p0, v) >= 0) {
            d = std::sqrt(d0);
            return 1;
        }
    }
    return 0;
}
}  // namespace

double point_cubic_distance(TENG_Point q, const TENG_CubicPart& c, double tol) {
    double best = 1e20;
    double d = 0;
    if (QuickEndTest(q, c, d)) return d;
    // Each halving takes one piece off and puts at most two back, so the depth grows by at most
    // one per level and this size is enough.
    TENG_CurvePiece stack[TENG_MaxHalvings + 2];
    int top = 0;
    init_curve_piece(c, tol, stack[top++]);
    while (top > 0) {
        const TENG_CurvePiece p = stack[--top];
        if (p.flat || p.n >= (1u << TENG_MaxHalvings)) {
            best = std::min(best, point_chord_distance(q, p.c.P(0), p.c.P(3)));
            continue;
        }
        TENG_CurvePiece halves[2];
        halve_piece(p, &halves[0], &halves[1]);
        for (int h = 1; h >= 0; --h) {
            // A half decided by its end needs no further halving and stays off the stack.
            if (QuickEndTest(q, halves[h].c, d)) {
                best = std::min(best, d);
                continue;
            }
            halves[h].flat = piece_is_flat(halves[h], tol);
            stack[top++] = halves[h];
        }
    }
    return best;
}

// Gives a strip parallel to the chord that holds the piece: line is its centre line and width its
// full width. Returns 0, with both unset, when the piece is not flat at tol.
int piece_fat_line(const TENG_CurvePiece& piece, double tol, double& width, TENG_LinePart& line) {
    const TENG_CubicPart& c = piece.c;
    const TENG_Point p0 = c.P(0), p3 = c.P(3);
    const TENG_Point d = p3 - p0;
    const TENG_Point v1 = c.P(1) - p0, v2 = c.P(2) - p0;
    const double L2 = TENG_Len2(d);
    const double tiny = 0.05 * tol;
    const double c1 = TENG_Cross(v1, d), c2 = TENG_Cross(v2, d);
    double m;
    if (L2 < tiny * tiny && TENG_Len2(v1) < tiny * tiny && TENG_Len2(v2) < tiny * tiny) {
        m = c1 * c1;
    } else {
        TENG_CurvePiece test = piece;
        if (!piece_is_flat(test, tol)) return 0;
        m = std::max(c1 * c1, c2 * c2);
    }
    const double L = std::sqrt(L2);
    if (L <= 0) {
        width = 0;
        line = {p0.x, p0.y, p3.x, p3.y};
        return 1;
    }
    double offset;
    // With both control points on one side, the strip reaches from the chord to the farther one,
    // so its centre is half the width away on that side.
    if (c1 * c2 >= 0) {
        width = std::sqrt(m) / L;
        const bool positive = c1 >= 0 && c2 >= 0;
        offset = positive ? width / 2 : -width / 2;
    } else {
        // With the points on opposite sides, the strip spans both. On a chord from (0, 0) to (4,
        // 0) with control points at y = -0.1 and 0.2, the products are 0.4 and -0.8, the width is
        // 0.3 and the offset -0.05, which puts the centre at y = 0.05.
        width = std::fabs(c1 - c2) / L;
        offset = (c1 + c2) / (2 * L);
    }
    // Positive cross products lie on the side (d.y, -d.x) / L of the chord.
    const TENG_Point n{d.y / L, -d.x / L};
    line = {p0.x + offset * n.x, p0.y + offset * n.y, p3.x + offset * n.x, p3.y + offset * n.y};
    return 1;
}

// Returns 0 when the ends compared all lie within the limit of each other, and 1 as soon as one
// distance exceeds it. eps2 is a squared distance.
int line_pair_is_tiny(const TENG_LinePart& a, const TENG_LinePart& b, double eps2) {
    const TENG_Point a0 = TENG_LineStart(a), a1 = TENG_LineEnd(a), b0 = TENG_LineStart(b), b1 = TENG_LineEnd(b);
    if (TENG_Len2(a0 - b1) <= eps2 && TENG_Len2(a0 - a1) <= eps2 && TENG_Len2(a0 - b0) <= eps2 &&
        TENG_Len2(b1 - a1) <= eps2 && TENG_Len2(b1 - b0) <= eps2)
        return 0;
    return 1;
}

std::ostream& operator<<(std::ostream& os, TENG_PieceIndex p) { return os << "(" << p.n << "," << p.k << ")"; }

std::ostream& operator<<(std::ostream& os, const TENG_LinePart& l) {
    return os << "(" << l.x0 << "," << l.y0 << ") " << "(" << l.x1 << "," << l.y1 << ")";
}

std::ostream& operator<<(std::ostream& os, const TENG_CubicPart& c) {
    return os << "(" << c.x0 << "," << c.y0 << ") " << "(" << c.x1 << "," << c.y1 << ") " << "(" << c.x2 << ","
              << c.y2 << ") " << "(" << c.x3 << "," << c.y3 << ") ";
}

// Writes one line for each of the two sides, with no line break after the second.
std::ostream& operator<<(std::ostream& os, const TENG_Crossing& x) {
    os << "dir=" << x.dir << ", cldl=" << x.cldl << "\n";
    for (int s = 0; s < 2; ++s) {
        os << "Part" << (s + 1) << ": spath=" << x.spath[s] << ", xy=" << "(" << x.xy[s].x << "," << x.xy[s].y << ")"
           << ", seg=" << x.seg[s] << ", bpart=" << x.bpart[s] << ", l=" << x.l[s];
        if (s == 0) os << "\n";
    }
    return os;
}
