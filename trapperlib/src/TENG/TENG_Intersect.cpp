/*
 * Finds where line and cubic parts cross or run along each other, and writes the results as
 * crossing records into a table the caller supplies. Both kinds of part end in one core on two
 * straight segments, SegmentsMeet, whose first segment is prepared beforehand in a TENG_FirstLine.
 * Line pairs pass a box test first; cubics are halved until flat or at the halving limit, while
 * range tests drop the halves that lie too far away, and the chords of what remains go to the
 * core. Chord records hold positions within pieces, so tidy_crossings at the end joins overlaps
 * and drops duplicates across piece joints. The running count is the next free slot throughout,
 * and a full table ends the search with 0.
 */
#include "TENG/TENG_Intersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Writes n records (1 or 2) at the count when they fit below the capacity.
bool Reserve(int& count, int n, int capacity) {
    // The count is raised even when the records do not fit, so after a failure it no longer tells
    // how many were written. With a capacity of 10, the ninth record is the last accepted.
    count += n;
    return count < capacity;
}

// A single crossing found, written once it is known whether an overlap of the
// same pair replaces it.
struct SingleCrossing {
    // Fractions along the first and the second segment, clamped to 0..1.
    double la, lb;
    TENG_Point mid;
    // 1 when the distance from the first segment's line grows from R to S, -1 when it falls.
    int dir;
};

// Writes every field of a record once: the detection writes many. Records of
// whole parts, not yet linked to others.
inline void PutRecord(TENG_Crossing& r, const TENG_PartIds& ids, double l0, double l1, TENG_Point xy0, TENG_Point xy1,
                      int dir) {
    r.spath[0] = ids.spath[0];
    r.spath[1] = ids.spath[1];
    r.seg[0] = ids.seg[0];
    r.seg[1] = ids.seg[1];
    r.bpart[0] = r.bpart[1] = TENG_WholePiece;
    r.l[0] = l0;
    r.l[1] = l1;
    r.xy[0] = xy0;
    r.xy[1] = xy1;
    r.dir = dir;
    r.partner = -1;
    r.cldl = -1;
    r.extra = 0;
}

inline void WriteSingle(TENG_Crossing& r, const TENG_PartIds& ids, const SingleCrossing& c) {
    PutRecord(r, ids, c.la, c.lb, c.mid, c.mid, c.dir);
}

// The core of intersect_segments. With overlapReplacesSingle, a single crossing
// of a pair that also overlaps is not written at all (intersect_lines keeps only
// the overlap); without, it is written ahead of the overlap's records.
// The first segment's values (tolerances absolute), the same for all its partners.
inline __attribute__((always_inline)) void MakeFirst(TENG_Point P, TENG_Point Q, double scale,
                                                                      double tS, double tO, double m, double e,
                                                                      TENG_FirstLine& f) {
    f.P = P;
    f.Q = Q;
    f.A = Q - P;
    f.lenA = std::sqrt(TENG_Len2(f.A));
    // A segment too short for a direction is only marked here, with a zero uA instead of a
    // division by zero; SegmentsMeet then returns before using it.
    f.usable = f.lenA >= e && f.lenA > 0;
    f.uA = f.usable ? (1.0 / f.lenA) * f.A : TENG_Point{0, 0};
    f.scale = scale;
    f.tS = tS;
    f.tO = tO;
    f.m = m;
    f.e = e;
}

// Appends to the records already counted, so callers must set count beforehand. Returns 1 whether
// or not the segments meet; 0 means only that the table is full.
template <bool overlapReplacesSingle>
inline __attribute__((always_inline)) int SegmentsMeet(const TENG_FirstLine& f, TENG_Point R,
                                                                        TENG_Point S, int& count,
                                                                        TENG_Crossing* records, int capacity,
                                                                        const TENG_PartIds& ids) {
    const TENG_Point P = f.P, Q = f.Q, A = f.A, uA = f.uA;
    const double lenA = f.lenA, scale = f.scale, tS = f.tS, tO = f.tO, m = f.m, e = f.e;
    if (!f.usable) return 1;
    // hR and hS are the positions of R and S along A, in length units from P. The margin of 100 *
    // e matches the cap on the slack s below, so a crossing accepted just beyond an end of A is
    // not turned away here.
    double hR = TENG_Dot(R - P, uA), hS = TENG_Dot(S - P, uA);
    if ((hR < -100 * e && hS < -100 * e) || (hR > lenA + 100 * e && hS > lenA + 100 * e)) return 1;
    // A partner running the same way as A is held to tS, one running against it to tO; t serves
    // both the rejection here and the overlap tests.
    const double t = hS >= hR ? tS : tO;
    auto d = [&](TENG_Point X) { return TENG_Cross(X - P, uA); };
    const double dR = d(R), dS = d(S);
    if ((dR > t && dS > t) || (dR < -t && dS < -t)) return 1;
    // B's length is tested here, after the tests that turn most pairs away without
    // it: every test above returns without a record, as the short B would.
    const TENG_Point B = S - R;
    const double lenB = std::sqrt(TENG_Len2(B));
    if (!(lenB >= e) || lenB <= 0) return 1;

    // Single crossing.
    bool pending = false;
    SingleCrossing one{};
    const double lo = std::min(dR, dS), hi = std::max(dR, dS);
    // Since lo <= hi, the product is negative only when lo < e and hi > -e, so B may also just
    // touch A's line. The second condition leaves out nearly parallel segments and keeps dR - dS
    // away from zero in the divisions below.
    if ((lo - e) * (hi + e) < 0 && hi - lo > e) {
        // The fraction of B at which its distance from A's line becomes zero: dR = 3 and dS = -1
        // give u = 3 / 4. h is the same point measured along A.
        const double u = dR / (dR - dS);
        const double h = hR + u * (hS - hR);
        // The slack past the ends grows as the segments get closer to parallel, because a small
        // sideways error then moves the crossing far along A. At a right angle it is e; the cap
        // stops it at 100 * e.
        double s = (std::fabs((hR - hS) / (dR - dS)) + 1) * e;
        s = std::min(s, 100 * e);
        if (h > -s && h - s < lenA && u * lenB > -s && u * lenB - s < lenB) {
            if (!Reserve(count, 1, capacity)) return 0;
            // The slack can let h or u fall just outside the segments; clamping keeps the recorded
            // fractions in 0..1. The two points may then differ slightly, so the midpoint stands
            // for both.
            one.la = std::clamp(h / lenA, 0.0, 1.0);
            one.lb = std::clamp(u, 0.0, 1.0);
            const TENG_Point pa = P + one.la * A, pb = R + one.lb * B;
            one.mid = 0.5 * (pa + pb);
            one.dir = dS > dR ? 1 : -1;
            // A pending crossing already holds its slot in count but is not written yet. Each way
            // out from here must either write it or give the slot to the overlap.
            if (overlapReplacesSingle)
                pending = true;
            else
                WriteSingle(records[count - 1], ids, one);
        }
    }
    // The pending single crossing stands when no overlap replaces it.
    auto noOverlap = [&]() {
        if (pending) WriteSingle(records[count - 1], ids, one);
        return 1;
    };

    // Overlap, with R and S (their projections on A and distances from its line
    // with them) swapped when B runs against A. The tests are made in full and
    // joined without branches: which of them fail varies from pair to pair.
    const bool opposite = hS < hR;
    // From here r0 to s0 runs the same way as A, so r0 pairs with P at the start of an overlap and
    // s0 with Q at its end.
    const TENG_Point r0 = opposite ? S : R, s0 = opposite ? R : S;
    const double hR2 = opposite ? hS : hR, hS2 = opposite ? hR : hS;
    const double dR2 = opposite ? dS : dR, dS2 = opposite ? dR : dS;
    const TENG_Point uB = (1.0 / lenB) * (s0 - r0);
    // gP and gQ are the positions of P and Q along B from r0; eP and eQ are their distances from
    // B's line.
    const double gP = TENG_Dot(P - r0, uB), gQ = TENG_Dot(Q - r0, uB);
    const double eP = TENG_Cross(P - r0, uB), eQ = TENG_Cross(Q - r0, uB);
    const double half = t / 2;
    // False when the segments are more than 45 degrees apart: A then moves further across B than
    // along it.
    const bool along = !(std::fabs(gQ - gP) < std::fabs(eQ - eP));
    // An overlap needs a start, where P lies by B or r0 lies by A, and an end, where Q lies by B
    // or s0 lies by A. An end point may stick out by up to t / 2 on its own side, but only by e
    // past the far end.
    const bool pOnB = (std::fabs(eP) < t) & (gP > -half) & (gP < lenB + e);
    const bool rOnA = (std::fabs(dR2) < t) & (hR2 > -half) & (hR2 < lenA + e);
    const bool qOnB = (std::fabs(eQ) < t) & (gQ < lenB + half) & (gQ > -e);
    const bool sOnA = (std::fabs(dS2) < t) & (hS2 < lenA + half) & (hS2 > -e);
    if (!(along & (pOnB | rOnA) & (qOnB | sOnA))) return noOverlap();
    // The shared stretch, measured along A from P and along B from r0. For A from (0,0) to (10,0)
    // and B from (4,0) to (14,0), a0 = 4, a1 = 10, b0 = 0 and b1 = 6.
    double a0 = std::max(hR2, 0.0), a1 = std::min(hS2, lenA);
    double b0 = std::max(gP, 0.0), b1 = std::min(gQ, lenB);
    // Tested before the ends are snapped, so that snapping cannot turn two segments that merely
    // meet end to end into an overlap.
    if ((a1 - a0 + b1 - b0) / 2 <= e) return noOverlap();
    // Ends closer than t are taken as the same point, and the overlap then starts or stops exactly
    // at the ends of both segments.
    if (std::sqrt(TENG_Len2(P - r0)) < t) a0 = b0 = 0;
    if (std::sqrt(TENG_Len2(Q - s0)) < t) {
        a1 = lenA;
        b1 = lenB;
    }
    // Measured again because snapping may have lengthened the stretch. In the example above L = (6
    // + 6) / 2 = 6.
    const double L = (a1 - a0 + b1 - b0) / 2;
    if (!(L > m)) return noOverlap();
    if (!Reserve(count, 2, capacity)) {
        // count has just gone up by two, so the slot held for the single crossing is now at count
        // - 3.
        if (pending) WriteSingle(records[count - 3], ids, one);
        return 0;
    }
    // The overlap takes over the slot held for the single crossing: its two records go there and
    // into the next one.
    if (pending) count -= 1;
    // Lengths become fractions of the whole segments: 4 and 10 on a segment of length 10 give fa =
    // 0.4 and ga = 1.
    double fa = a0 / lenA, ga = a1 / lenA;
    // b0 and b1 are measured from r0, which is S when B runs against A, so they are turned round
    // to count from R. With lenB = 10, b0 = 0 and b1 = 6 this gives fb = 1 and gb = 0.4.
    double fb = opposite ? (lenB - b0) / lenB : b0 / lenB;
    double gb = opposite ? (lenB - b1) / lenB : b1 / lenB;
    // Keeps the end at least 1e-10 after the start on A, so the two records never share a
    // position. The start moves back when there is room above zero, otherwise the end moves
    // forward.
    if (!(ga >= fa + 1e-10)) {
        if (ga > 1e-10)
            fa = ga - 1e-10;
        else
            ga = fa + 1e-10;
    }
    // The same gap on the second segment, where positions fall from start to end when B runs
    // against A.
    if (!opposite) {
        if (!(gb >= fb + 1e-10)) {
            if (gb > 1e-10)
                fb = gb - 1e-10;
            else
                gb = fb + 1e-10;
        }
    } else {
        if (!(fb >= gb + 1e-10)) {
            if (fb > 1e-10)
                gb = fb - 1e-10;
            else
                fb = gb + 1e-10;
        }
    }
    // Start and end must stay next to each other and in this order, since tidy_crossings reads
    // them as a pair. The start's dir gives the direction, 2 or -2.
    PutRecord(records[count - 2], ids, fa, fb, P + fa * A, R + fb * B, opposite ? -2 : 2);
    // The end's dir holds the overlap length in tenths of the scale, rounded, plus 3, which keeps
    // it clear of the codes for single crossings and starts: L = 6 at scale 1 gives 63.
    PutRecord(records[count - 1], ids, ga, gb, P + ga * A, R + gb * B, 3 + static_cast<int>(10 * L / scale + 0.5));
    return 1;
}
}  // namespace

int intersect_segments(TENG_Point P, TENG_Point Q, TENG_Point R, TENG_Point S, int& count, TENG_Crossing* records,
                       int capacity, const TENG_SegmentTol& tol) {
    const double scale = tol.scale, tS = tol.same_side, tO = tol.opposite_side, m = tol.min_overlap, e = tol.eps;
    // The box and reach of f stay unset here; SegmentsMeet does not read them.
    TENG_FirstLine f;
    MakeFirst(P, Q, scale, tS, tO, m, e, f);
    // Adds to count instead of resetting it, so the cubic searches can collect the records of many
    // chords in one table. A single crossing is kept beside an overlap, and tidy_crossings later
    // drops those that lie inside one.
    return SegmentsMeet<false>(f, R, S, count, records, capacity, TENG_PartIds{});
}

namespace {
// Whether the ranges of one projection of two point sets lie more than dd apart.
template <class Projection>
inline bool RangesApart(const TENG_Point* a, int na, const TENG_Point* b, int nb, double dd, Projection q) {
    double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
    for (int i = 0; i < na; ++i) {
        const double v = q(a[i]);
        alo = std::min(alo, v);
        ahi = std::max(ahi, v);
    }
    for (int i = 0; i < nb; ++i) {
        const double v = q(b[i]);
        blo = std::min(blo, v);
        bhi = std::max(bhi, v);
    }
    return alo > bhi + dd || blo > ahi + dd;
}

// Ranges of x, y, x + y and x - y of two point sets overlap within D (D·√2 diagonally).
// Most pairs are told apart by their x or y ranges alone, so each projection
// is tested as soon as it is known.
int RangesMeet(const TENG_Point* a, int na, const TENG_Point* b, int nb, double D) {
    // A quick rejection only: 0 rules a meeting out, while 1 says merely that none of the four
    // directions separates the points.
    if (RangesApart(a, na, b, nb, D, [](const TENG_Point& p) { return p.x; })) return 0;
    if (RangesApart(a, na, b, nb, D, [](const TENG_Point& p) { return p.y; })) return 0;
    // Moving a point by D changes x + y or x - y by at most D times the square root of 2, hence
    // the wider allowance.
    const double diagonal = D * M_SQRT2;
    if (RangesApart(a, na, b, nb, diagonal, [](const TENG_Point& p) { return p.x + p.y; })) return 0;
    if (RangesApart(a, na, b, nb, diagonal, [](const TENG_Point& p) { return p.x - p.y; })) return 0;
    return 1;
}

void CubicPoints(const TENG_CubicPart& c, TENG_Point* p) {
    for (int i = 0; i < 4; ++i) p[i] = c.P(i);
}

// Turns a fraction l within piece k of n, with k counted from 1, into a position on the whole
// part: k = 3, n = 4, l = 0.5 gives 2.5 / 4 = 0.625.
double PiecePos(TENG_PieceIndex p, double l) { return (p.k - 1 + l) / p.n; }

// Only the piece is replaced; l stays a fraction within that piece, so positions from different
// pieces compare only through PiecePos.
void SetPieces(TENG_Crossing* records, int from, int to, TENG_PieceIndex a, TENG_PieceIndex b) {
    for (int i = from; i < to; ++i) {
        records[i].bpart[0] = a;
        records[i].bpart[1] = b;
    }
}
}  // namespace

int cubic_line_may_meet(const TENG_CubicPart& c, const TENG_LinePart& line, double distance) {
    TENG_Point a[4], b[2] = {TENG_LineStart(line), TENG_LineEnd(line)};
    CubicPoints(c, a);
    return RangesMeet(a, 4, b, 2, distance);
}

int cubics_may_meet(const TENG_CurvePiece& x, const TENG_CurvePiece& y, double distance) {
    TENG_Point a[4], b[4];
    CubicPoints(x.c, a);
    CubicPoints(y.c, b);
    return RangesMeet(a, 4, b, 4, distance);
}

namespace {
// The first segment's reach and box widened by it.
inline __attribute__((always_inline)) void FirstBox(const TENG_LinePart& a, const TENG_IsectTol& tol,
                                                                     TENG_FirstLine& f) {
    f.D = tol.scale * std::max(tol.same_side, tol.opposite_side);
    TENG_Box ba;
    line_part_box(a, ba);
    f.xminD = ba.xmin - f.D;
    f.xmaxD = ba.xmax + f.D;
    f.yminD = ba.ymin - f.D;
    f.ymaxD = ba.ymax + f.D;
}

// The distances in tol are multiples of the scale and become absolute here; eps is already
// absolute. This leaves the box fields alone, so FirstBox must run as well before BoxesNear can
// use f.
inline __attribute__((always_inline)) void FirstLine(const TENG_LinePart& a, const TENG_IsectTol& tol,
                                                                      TENG_FirstLine& f) {
    MakeFirst(TENG_LineStart(a), TENG_LineEnd(a), tol.scale, tol.same_side * tol.scale, tol.opposite_side * tol.scale,
              tol.min_overlap * tol.scale, tol.eps, f);
}

// The boxes of the two segments, each widened by the reach, meet.
inline __attribute__((always_inline)) bool BoxesNear(const TENG_FirstLine& a, const TENG_LinePart& b) {
    const double D = a.D;
    TENG_Box bb;
    line_part_box(b, bb);
    // Both boxes are widened, so pairs up to 2 * D apart in x and y still pass; with D = 0.5 that
    // is a gap of 1.
    return !(a.xminD > bb.xmax + D || bb.xmin - D > a.xmaxD || a.yminD > bb.ymax + D || bb.ymin - D > a.ymaxD);
}

// A single test: the first segment's values are made only for boxes that meet.
inline __attribute__((always_inline)) int LinesMeet(const TENG_LinePart& a, const TENG_LinePart& b,
                                                                     const TENG_PartIds& ids, int& count,
                                                                     TENG_Crossing* records, int capacity,
                                                                     const TENG_IsectTol& tol) {
    count = 0;
    TENG_FirstLine f;
    FirstBox(a, tol, f);
    if (!BoxesNear(f, b)) return 1;
    FirstLine(a, tol, f);
    // A crossing and an overlap of the same pair: the overlap stands.
    return SegmentsMeet<true>(f, TENG_LineStart(b), TENG_LineEnd(b), count, records, capacity, ids);
}
}  // namespace

void first_line(const TENG_LinePart& a, const TENG_IsectTol& tol, TENG_FirstLine& f) {
    FirstBox(a, tol, f);
    FirstLine(a, tol, f);
}

int intersect_first_line(const TENG_FirstLine& a, const TENG_LinePart& b, const TENG_PartIds& ids,
                                            int& count, TENG_Crossing* records, int capacity) {
    // Each call starts the table afresh, so the caller must take the records of one partner before
    // testing the next.
    count = 0;
    if (!BoxesNear(a, b)) return 1;
    // A crossing and an overlap of the same pair: the overlap stands.
    return SegmentsMeet<true>(a, TENG_LineStart(b), TENG_LineEnd(b), count, records, capacity, ids);
}

int intersect_lines(const TENG_LinePart& a, const TENG_LinePart& b, int& count,
                                       TENG_Crossing* records, int capacity, const TENG_IsectTol& tol) {
    return LinesMeet(a, b, TENG_PartIds{}, count, records, capacity, tol);
}

int intersect_lines_of(const TENG_LinePart& a, const TENG_LinePart& b, const TENG_PartIds& ids,
                                          int& count, TENG_Crossing* records, int capacity, const TENG_IsectTol& tol) {
    return LinesMeet(a, b, ids, count, records, capacity, tol);
}

// which = 1 makes the cubic the first part of the records, any other value makes the line first;
// the chord test and the piece labels must both follow that order. On overflow count goes back to
// 0.
int intersect_cubic_line(const TENG_CubicPart& c, const TENG_LinePart& line, int which, int& count,
                         TENG_Crossing* records, int capacity, const TENG_IsectTol& tol) {
    count = 0;
    const double D = tol.scale * std::max(tol.same_side, tol.opposite_side);
    if (!cubic_line_may_meet(c, line, D)) return 1;
    // Work goes depth first: a halving removes one piece and adds at most two, so the stack grows
    // by at most one per level. The fixed size relies on the limit on n below.
    TENG_CurvePiece stack[TENG_MaxHalvings + 2];
    int top = 0;
    init_curve_piece(c, tol.scale, stack[top++]);
    const TENG_Point L0 = TENG_LineStart(line), L1 = TENG_LineEnd(line);
    while (top > 0) {
        const TENG_CurvePiece p = stack[--top];
        if (p.flat || p.n >= (1u << TENG_MaxHalvings)) {
            // Marks where this chord's records begin, so that only these are labelled with the
            // piece.
            const int before = count;
            // The chord is tested with the piece's own tolerance, whereas the range tests use the
            // full tol.scale.
            const double b = p.tol;
            int ok;
            if (which == 1)
                ok = intersect_segments(p.c.P(0), p.c.P(3), L0, L1, count, records, capacity,
                                        {b, tol.same_side * b, tol.opposite_side * b, tol.min_overlap * b, tol.eps});
            else
                ok = intersect_segments(L0, L1, p.c.P(0), p.c.P(3), count, records, capacity,
                                        {b, tol.same_side * b, tol.opposite_side * b, tol.min_overlap * b, tol.eps});
            if (!ok) {
                count = 0;
                return 0;
            }
            const TENG_PieceIndex pi{p.n, p.k};
            if (which == 1)
                SetPieces(records, before, count, pi, TENG_WholePiece);
            else
                SetPieces(records, before, count, TENG_WholePiece, pi);
            continue;
        }
        TENG_CurvePiece left, right;
        halve_piece(p, &left, &right);
        // Only the halves that may meet the line are looked at again.
        if (cubic_line_may_meet(right.c, line, D)) {
            // Flatness is worked out only for halves that stay, and must be set before the push
            // because it is read when the piece comes off the stack.
            right.flat = piece_is_flat(right, tol.scale);
            stack[top++] = right;
        }
        // The left half is pushed last and so handled first, which visits the pieces in order
        // along the cubic.
        if (cubic_line_may_meet(left.c, line, D)) {
            left.flat = piece_is_flat(left, tol.scale);
            stack[top++] = left;
        }
    }
    // A crossing at a joint can be found on both neighbouring pieces, and an overlap can be split
    // there.
    if (count >= 2) tidy_crossings(count, records);
    return 1;
}

int intersect_cubics(const TENG_CubicPart& a, const TENG_CubicPart& b, int& count, TENG_Crossing* records,
                     int capacity, const TENG_IsectTol& tol) {
    count = 0;
    TENG_CurvePiece pa, pb;
    init_curve_piece(a, tol.scale, pa);
    init_curve_piece(b, tol.scale, pb);
    const double D0 = tol.scale * std::max(tol.same_side, tol.opposite_side);
    if (!cubics_may_meet(pa, pb, D0)) return 1;
    struct Pair {
        TENG_CurvePiece a, b;
    };
    std::vector<Pair> stack;
    stack.push_back({pa, pb});
    const unsigned limit = 1u << TENG_MaxHalvings;
    while (!stack.empty()) {
        // A copy, because the pop and the pushes below would leave a reference into the vector
        // dangling.
        const Pair pr = stack.back();
        stack.pop_back();
        const double bt = std::min(pr.a.tol, pr.b.tol);
        const bool fa = pr.a.flat || pr.a.n >= limit, fb = pr.b.flat || pr.b.n >= limit;
        if (fa && fb) {
            const int before = count;
            if (!intersect_segments(pr.a.c.P(0), pr.a.c.P(3), pr.b.c.P(0), pr.b.c.P(3), count, records, capacity,
                                    {bt, tol.same_side * bt, tol.opposite_side * bt, tol.min_overlap * bt, tol.eps})) {
                count = 0;
                return 0;
            }
            SetPieces(records, before, count, {pr.a.n, pr.a.k}, {pr.b.n, pr.b.k});
            continue;
        }
        // A curve that is already flat is not halved: it stays whole as al or bl, and its other
        // half is marked as absent. If only b is halved, the candidates are (a, bl) and (a, br).
        TENG_CurvePiece al = pr.a, ar{}, bl = pr.b, br{};
        bool hasAr = false, hasBr = false;
        if (!fa) {
            halve_piece(pr.a, &al, &ar);
            al.flat = piece_is_flat(al, tol.scale);
            ar.flat = piece_is_flat(ar, tol.scale);
            hasAr = true;
        }
        if (!fb) {
            halve_piece(pr.b, &bl, &br);
            bl.flat = piece_is_flat(bl, tol.scale);
            br.flat = piece_is_flat(br, tol.scale);
            hasBr = true;
        }
        // The reach follows the finer tolerance of the two pieces, the one their chords will be
        // tested with.
        const double D = bt * std::max(tol.same_side, tol.opposite_side);
        // Order of visits: (al, bl), (ar, bl), (ar, br), (al, br); pushed in reverse.
        Pair cand[4] = {{al, bl}, {ar, bl}, {ar, br}, {al, br}};
        bool exists[4] = {true, hasAr, hasAr && hasBr, hasBr};
        for (int i = 3; i >= 0; --i)
            if (exists[i] && cubics_may_meet(cand[i].a, cand[i].b, D)) stack.push_back(cand[i]);
    }
    if (count >= 2) tidy_crossings(count, records);
    return 1;
}

// Works in place on the records of one pair of parts. Overlap starts must be followed directly by
// their ends; the result has the single crossings first, ordered along the first part, then the
// overlaps.
void tidy_crossings(int& count, TENG_Crossing* records) {
    std::vector<TENG_Crossing> singles, pairs;
    for (int i = 0; i < count; ++i) {
        if (std::abs(records[i].dir) == 1 || records[i].dir == 0) {
            singles.push_back(records[i]);
        } else if (i + 1 < count) {
            pairs.push_back(records[i]);
            pairs.push_back(records[i + 1]);
            ++i;
        }
    }
    auto pos = [](const TENG_Crossing& r, int s) { return PiecePos(r.bpart[s], r.l[s]); };
    const int np = static_cast<int>(pairs.size()) / 2;
    if (np > 1) {
        std::vector<int> order(static_cast<std::size_t>(np));
        for (int i = 0; i < np; ++i) order[static_cast<std::size_t>(i)] = i;
        // Ordered by where each overlap starts on the first part, so that stretches that continue
        // one another become neighbours and one pass can join them.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return pos(pairs[static_cast<std::size_t>(2 * x)], 0) < pos(pairs[static_cast<std::size_t>(2 * y)], 0);
        });
        std::vector<TENG_Crossing> merged;
        for (int oi : order) {
            const TENG_Crossing& f = pairs[static_cast<std::size_t>(2 * oi)];
            const TENG_Crossing& g = pairs[static_cast<std::size_t>(2 * oi + 1)];
            if (!merged.empty()) {
                TENG_Crossing& pf = merged[merged.size() - 2];
                TENG_Crossing& pg = merged[merged.size() - 1];
                const bool same = pf.dir == f.dir;
                // A joint is written differently on its two sides: the end of piece 1 of 2 and the
                // start of piece 2 of 2 are both at 0.5. The next overlap must therefore lie on
                // related pieces of both parts and start no earlier than the last one ended.
                const bool adj = piece_relation(pg.bpart[0], f.bpart[0]) != 0 && piece_relation(pg.bpart[1], f.bpart[1]) != 0;
                const bool orderA = pos(f, 0) >= pos(pg, 0) - 1e-12;
                bool orderB;
                // On the second part positions rise for dir 2 and fall for dir -2, so the order
                // test is mirrored.
                if (f.dir == 2)
                    orderB = pos(f, 1) >= pos(pg, 1) - 1e-12 && pos(f, 1) >= pos(pf, 1);
                else
                    orderB = pos(f, 1) <= pos(pg, 1) + 1e-12 && pos(f, 1) <= pos(pf, 1);
                if (same && adj && orderA && orderB) {
                    // The joined overlap keeps its first start and takes the new end, and the
                    // length codes are added: 63 and 43 make 106.
                    const int dsum = pg.dir + g.dir;
                    pg = g;
                    pg.dir = dsum;
                    continue;
                }
            }
            merged.push_back(f);
            merged.push_back(g);
        }
        pairs.swap(merged);
    }
    // Single crossings inside an overlap are gone.
    for (TENG_Crossing& s : singles) {
        for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) {
            const TENG_Crossing& f = pairs[p];
            const TENG_Crossing& g = pairs[p + 1];
            const double a = pos(s, 0), b = pos(s, 1);
            // Along the second part an overlap may run backwards, so its range is sorted before
            // the test.
            const double lo1 = std::min(pos(f, 1), pos(g, 1)), hi1 = std::max(pos(f, 1), pos(g, 1));
            if (a >= pos(f, 0) - 1e-7 && a <= pos(g, 0) + 1e-7 && b >= lo1 - 1e-7 && b <= hi1 + 1e-7) {
                // -10 marks a dropped record; the singles otherwise hold only -1, 0 or 1.
                s.dir = -10;
                break;
            }
        }
    }
    std::vector<TENG_Crossing> kept;
    for (const TENG_Crossing& s : singles)
        if (s.dir != -10) kept.push_back(s);
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const TENG_Crossing& x, const TENG_Crossing& y) { return pos(x, 0) < pos(y, 0); });
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].dir == -10) continue;
        bool differs = false;
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            if (kept[j].dir == -10) continue;
            const TENG_Point d = kept[j].xy[0] - kept[i].xy[0];
            // The squared distance is compared, so points less than 1e-7 apart count as one.
            const bool near = TENG_Len2(d) < 1e-14;
            const bool pieces = piece_relation(kept[i].bpart[0], kept[j].bpart[0]) != 0 &&
                                piece_relation(kept[i].bpart[1], kept[j].bpart[1]) != 0;
            // Sorting has brought duplicates together, so the first record that does not match
            // ends the run.
            if (!near || !pieces) break;
            if (kept[j].dir != kept[i].dir) differs = true;
            kept[j].dir = -10;
        }
        // Duplicates that disagree on the direction leave one record with dir 0: 1 and -1 become
        // 0, while 1 and 1 stay 1.
        if (differs) kept[i].dir = 0;
    }
    // Writing over the input works because all records were copied out above and their number can
    // only have shrunk.
    int n = 0;
    for (const TENG_Crossing& s : kept)
        if (s.dir != -10) records[n++] = s;
    for (const TENG_Crossing& p : pairs) records[n++] = p;
    count = n;
}
