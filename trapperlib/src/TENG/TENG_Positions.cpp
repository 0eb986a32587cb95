/*
 * Measures and moves along a closed run of straight and cubic segments, and derives points,
 * directions and boxes from places on it. A place is a segment, a piece and a chord parameter;
 * lengths, moves, tangents and boxes each branch on whether a segment's part is a line or a cubic.
 * The walk by a signed distance supplies the second point for the chord direction, while the arc
 * walks are templates from the header, given here a way to measure straight segments. Nothing is
 * kept between calls: results go to reference arguments, and the int results are 1 for success and
 * 0 for failure.
 */
#include "TENG/TENG_Positions.h"

#include <algorithm>
#include <cmath>

namespace {
// The flatness used for every cubic measurement here; a tolerance of zero or less falls back to
// 0.01, so the cubic routines and the length thresholds below get a positive value.
double Flat(const TENG_Geometry& g) { return g.tol > 0 ? g.tol : 0.01; }
}  // namespace

namespace {
// The lengths of a segment, whole and after / before a place, inline for the walks below: a
// straight segment's is a few operations, which the calls cost more than.
inline __attribute__((always_inline)) double LengthOf(const TENG_Geometry& g, int absSeg) {
    const TENG_Segment& s = g.Seg(absSeg);
    // The sign of part picks the table: a positive value indexes the lines, zero or a negative one
    // indexes the cubics by its negation.
    if (s.part > 0) return line_length(g.Line(s.part));
    return cubic_length(g.Cubic(-s.part), Flat(g));
}
inline __attribute__((always_inline)) double LengthAfter(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece,
                                                         double l) {
    const TENG_Segment& s = g.Seg(absSeg);
    if (s.part > 0) return line_length_part(g.Line(s.part), l, 1);
    return cubic_length_part(g.Cubic(-s.part), Flat(g), &piece, l, 1);
}
inline __attribute__((always_inline)) double LengthBefore(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece,
                                                          double l) {
    const TENG_Segment& s = g.Seg(absSeg);
    if (s.part > 0) return line_length_part(g.Line(s.part), l, 0);
    return cubic_length_part(g.Cubic(-s.part), Flat(g), &piece, l, 0);
}
}  // namespace

// The three exported forms let the header's templates reach the inline helpers above; those
// templates call them for cubic segments and take straight lengths from their own callback.
double TENG_SegmentLength(const TENG_Geometry& g, int absSeg) { return LengthOf(g, absSeg); }

double TENG_SegmentLengthAfter(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l) {
    return LengthAfter(g, absSeg, piece, l);
}

double TENG_SegmentLengthBefore(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l) {
    return LengthBefore(g, absSeg, piece, l);
}

namespace {
// The place at a length from the start (fromEnd 0) or the end of a segment; false when it is shorter.
bool PlaceAtLength(const TENG_Geometry& g, int absSeg, double& remaining, int fromEnd, TENG_PieceIndex& piece,
                   double& l) {
    const TENG_Segment& s = g.Seg(absSeg);
    if (s.part > 0) {
        // A straight segment has no pieces, so its place is given in the whole piece with l as the
        // fraction of its length.
        piece = TENG_WholePiece;
        return line_point_at_length(g.Line(s.part), remaining, fromEnd, l) != 0;
    }
    return cubic_point_at_length(g.Cubic(-s.part), Flat(g), remaining, fromEnd, piece, l) != 0;
}
}  // namespace

int advance_position(const TENG_Geometry& g, int spath, const TENG_Position& from, double& distance,
                     TENG_Position& out) {
    const TENG_SpathHead& h = g.Head(spath);
    const int n = h.nsegs;
    // The sign of distance only chooses the direction; the walk itself counts down a positive
    // remainder. A distance of zero counts as forward.
    const bool fwd = distance >= 0;
    double rem = std::fabs(distance);
    // Set first, so that out equals the starting place on each path that returns 0.
    out = from;
    if (n <= 0) return 0;
    const int s0 = h.first_seg + from.seg;
    // The starting place as a fraction of its segment, needed again if the walk comes all the way
    // round.
    const double here = TENG_InSegment(from.piece, from.l);
    // Step 1: the current segment; a straight one is measured once for both its part and the place.
    const TENG_Segment& first = g.Seg(s0);
    if (first.part > 0) {
        const double len = line_length(g.Line(first.part));
        // The way left in this segment in the direction of travel: with length 10 and l 0.3 that
        // is 7 forward and 3 backward.
        const double A = fwd ? (1 - from.l) * len : from.l * len;
        if (A >= rem) {
            // The target is found by its distance r from the end being approached. With length 10,
            // l 0.3 and distance 2, A is 7, r is 5, q is 0.5 and the new l is 0.5; with distance
            // -2, A is 3, r is 1 and l becomes 0.1.
            const double r = A - rem;
            if (len >= r) {
                const double q = len > 0 ? r / len : 0.0;
                out.piece = TENG_WholePiece;
                out.l = fwd ? 1 - q : q;
            }
            return 1;
        }
        rem -= A;
    } else {
        const double A = fwd ? LengthAfter(g, s0, from.piece, from.l)
                             : LengthBefore(g, s0, from.piece, from.l);
        if (A >= rem) {
            // PlaceAtLength takes its length by non-const reference, so it gets a copy here and
            // below and the walk's own remainder stays as it was. The length is counted from the
            // end when moving forward and from the start when moving backward.
            double r = A - rem;
            TENG_PieceIndex p{};
            double l = 0;
            if (PlaceAtLength(g, s0, r, fwd ? 1 : 0, p, l)) {
                out.piece = p;
                out.l = l;
            }
            return 1;
        }
        rem -= A;
    }
    // Steps 1 to n - 1 visit the other segments once each, and step n is the starting segment
    // again. A spath of one segment goes straight to that last case.
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n: from segment 0
        // of 4, one step back gives -1, then 3.
        const int k = fwd ? (from.seg + step) % n : ((from.seg - step) % n + n) % n;
        const int abs = h.first_seg + k;
        const double len = LengthOf(g, abs);
        if (step == n) {
            // Back in the starting segment: only its part on the other side of the place.
            const double other = fwd ? LengthBefore(g, abs, from.piece, from.l)
                                     : LengthAfter(g, abs, from.piece, from.l);
            if (rem <= other) {
                double r = rem;
                TENG_PieceIndex p{};
                double l = 0;
                // The place found must not pass the starting place, or the move would cover more
                // than one full turn.
                if (PlaceAtLength(g, abs, r, fwd ? 0 : 1, p, l) &&
                    (fwd ? TENG_InSegment(p, l) <= here : TENG_InSegment(p, l) >= here)) {
                    out.seg = k;
                    out.piece = p;
                    out.l = l;
                    return 1;
                }
            }
            distance = rem - other;
            return 0;
        }
        if (rem <= len) {
            double r = rem;
            TENG_PieceIndex p{};
            double l = 0;
            if (g.Seg(abs).part > 0) {
                // The place on a straight segment at that length, from the length just taken.
                const double q = len > 0 ? r / len : 0.0;
                p = TENG_WholePiece;
                // Moving forward the segment is entered at its start, so the fraction counts from
                // 0; moving backward it is entered at its end. With length 8 and 2 left, l is 0.25
                // forward and 0.75 backward.
                l = fwd ? q : 1 - q;
            } else {
                PlaceAtLength(g, abs, r, fwd ? 0 : 1, p, l);
            }
            out.seg = k;
            out.piece = p;
            out.l = l;
            return 1;
        }
        rem -= len;
    }
    distance = rem;
    return 0;
}

// Each straight length is measured afresh, since the walk meets a segment twice at most. The
// template returns 0 for places that coincide within rounding, so a tiny step backward is not
// taken for a full turn.
double arc_length_between(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b) {
    return TENG_ArcLengthBetweenWith(g, spath, a, b, [&g](int, int part) { return line_length(g.Line(part)); });
}

int direction_over_distance(const TENG_Geometry& g, int spath, const TENG_Position& pos, double distance,
                            TENG_Point& point, TENG_Point& unit, int retry, double minStraightness) {
    point = point_at_position(g, spath, pos.seg, pos.piece, pos.l);
    // A copy, because advance_position overwrites its distance with the excess when the way round
    // is too short.
    double d = distance;
    TENG_Position to;
    if (!advance_position(g, spath, pos, d, to)) return 0;
    // A second try needs a walk that left its segment, and a start that is not already at
    // parameter 0 of its piece.
    if (to.seg == pos.seg || pos.l < 1e-20) retry = 0;
    const TENG_Point reached = point_at_position(g, spath, to.seg, to.piece, to.l);
    // Subtracted so that unit points along the spath's forward direction for either sign of
    // distance.
    TENG_Point v = distance >= 0 ? reached - point : point - reached;
    const double H = std::sqrt(TENG_Len2(v));
    if (H < 1e-30) return 0;
    unit = (1.0 / H) * v;
    // Chord over arc length: 1 for a straight stretch, less the more it bends. One unit before and
    // one after a right-angled corner give 1.414 / 2, about 0.71.
    double straight = distance != 0 ? H / std::fabs(distance) : 1.0;
    if (retry && straight < 0.99) {
        // The second try measures the same distance from where the walk entered the segment it
        // reached, its start going forward or its end going backward, so the corner between the
        // two segments is left out.
        TENG_Position b = to;
        if (distance >= 0) {
            b.piece = TENG_WholePiece;
            b.l = 0;
        } else {
            b.piece = TENG_WholePiece;
            b.l = 1;
        }
        TENG_Point p2;
        const TENG_Segment& sg = g.SegOf(spath, b.seg);
        if (sg.part <= 0 && distance < 0) b.piece = {1, 1};
        double d2 = distance;
        TENG_Position to2;
        if (advance_position(g, spath, b, d2, to2)) {
            p2 = point_at_position(g, spath, b.seg, b.piece, b.l);
            const TENG_Point r2 = point_at_position(g, spath, to2.seg, to2.piece, to2.l);
            const TENG_Point v2 = distance >= 0 ? r2 - p2 : p2 - r2;
            const double H2 = std::sqrt(TENG_Len2(v2));
            if (H2 >= 1e-30) {
                // The distance cannot be zero here, because straight would then be 1 and the
                // second try skipped.
                const double s2 = H2 / std::fabs(distance);
                // Only the direction is replaced, and only by a straighter one; point stays at the
                // place asked for.
                if (s2 > straight) {
                    straight = s2;
                    unit = (1.0 / H2) * v2;
                }
            }
        }
    }
    // The test comes last, so a result of 0 can still leave unit filled in.
    return straight >= minStraightness ? 1 : 0;
}

// A straight segment gives its own direction. A cubic is cut at the place and the direction read
// from the end of the part before it, except at the segment's two ends, where the end tangents are
// used. The result is 0 when no direction can be formed, with point already set.
int tangent_at_position(const TENG_Geometry& g, int spath, const TENG_Position& pos, TENG_Point& point,
                        TENG_Point& tangent) {
    const TENG_Segment& sg = g.SegOf(spath, pos.seg);
    const double t = Flat(g);
    if (sg.part > 0) {
        const TENG_LinePart& l = g.Line(sg.part);
        point = line_point_at(l, pos.l);
        const TENG_Point d = TENG_LineEnd(l) - TENG_LineStart(l);
        const double l2 = TENG_Len2(d);
        // Squared lengths are compared, so this rejects a line no longer than 1e-5 of the
        // flatness, whose direction would be mostly rounding.
        if (l2 <= 1e-10 * t * t) return 0;
        tangent = (1.0 / std::sqrt(l2)) * d;
        return 1;
    }
    const TENG_CubicPart& c = g.Cubic(-sg.part);
    auto endTangent = [&](const TENG_CubicPart& cc, bool atEnd) {
        TENG_Point p0, t0, p3, t3;
        // Also sets point, to the end of the curve it is given, so a fallback to it replaces a
        // point set earlier.
        point = atEnd ? cc.P(3) : cc.P(0);
        if (!cubic_end_tangents(cc, 1e-5 * t, p0, t0, p3, t3)) return 0;
        tangent = atEnd ? t3 : t0;
        return 1;
    };
    if (pos.piece.k == 1 && pos.l < 1e-8) return endTangent(c, false);
    if (pos.piece.k == pos.piece.n && pos.l > 0.9999999999) return endTangent(c, true);
    int bits = 0;
    TENG_CubicPart head{};
    TENG_LinePart line{};
    cubic_head_to(c, pos.piece, pos.l, bits, head, line);
    // Bit 1 marks a cubic head and bit 2 a closing chord; a value of exactly 2 means there is no
    // cubic, so only the chord can give the direction.
    if (bits == 2) {
        point = TENG_LineEnd(line);
        const TENG_Point d = TENG_LineEnd(line) - TENG_LineStart(line);
        const double l2 = TENG_Len2(d);
        if (l2 <= 1e-10 * t * t) return endTangent(c, false);
        tangent = (1.0 / std::sqrt(l2)) * d;
        return 1;
    }
    if (bits & 2) {
        // A cubic followed by a short chord: the chord's direction at the place.
        point = TENG_LineEnd(line);
        const TENG_Point d = TENG_LineEnd(line) - TENG_LineStart(line);
        const double l2 = TENG_Len2(d);
        if (l2 > 1e-10 * t * t) {
            tangent = (1.0 / std::sqrt(l2)) * d;
            return 1;
        }
    }
    point = head.P(3);
    // The last control leg gives the tangent at a cubic's end; when its two points nearly
    // coincide, the end tangent routine takes over.
    const TENG_Point leg = head.P(3) - head.P(2);
    const double l2 = TENG_Len2(leg);
    if (l2 <= 1e-10 * t * t) return endTangent(head, true);
    tangent = (1.0 / std::sqrt(l2)) * leg;
    return 1;
}

namespace {
void AddSegmentPiece(const TENG_Geometry& g, int abs, int hull, TENG_Box& box) {
    const TENG_Segment& sg = g.Seg(abs);
    if (sg.part > 0) {
        const TENG_LinePart& l = g.Line(sg.part);
        // Only the start is added: the end is where the next segment begins, and the caller adds
        // that.
        extend_box(l.x0, l.y0, box);
    } else {
        TENG_Box b;
        cubic_part_box(g.Cubic(-sg.part), hull, b);
        box_union(b, box);
    }
}
}  // namespace

// Joins the boxes of three parts: whole segments strictly between a and b, the rest of a's
// segment, and the beginning of b's. The caller supplies the points at both places, which are
// added as given.
void stretch_bounds(const TENG_Geometry& g, int spath, const TENG_Position& a, TENG_Point pa, const TENG_Position& b,
                    TENG_Point pb, int hull, TENG_Box& out) {
    out = TENG_EmptyBox;
    const TENG_SpathHead& h = g.Head(spath);
    const int n = h.nsegs;
    // Strictly less, so two equal places stand for the whole way round, not for an empty stretch.
    const bool inside = a.seg == b.seg && TENG_InSegment(a.piece, a.l) < TENG_InSegment(b.piece, b.l);
    auto addCubicPieces = [&](int bits, const TENG_LinePart& hl, const TENG_CubicPart& mc, const TENG_LinePart& tl) {
        if (bits & 1) extend_box(hl.x0, hl.y0, out);
        if (bits & 2) {
            TENG_Box cb;
            cubic_part_box(mc, hull, cb);
            box_union(cb, out);
        }
        if (bits & 4) extend_box(tl.x0, tl.y0, out);
    };
    if (!inside && n > 0) {
        // With 4 segments, a in segment 3 and b in segment 1, this adds segment 0 alone; the two
        // end segments are handled separately.
        for (int k = (a.seg + 1) % n; k != b.seg; k = (k + 1) % n) AddSegmentPiece(g, h.first_seg + k, hull, out);
        const TENG_Segment& sa = g.SegOf(spath, a.seg);
        if (sa.part <= 0) {
            int bits = 0;
            TENG_LinePart hl{};
            TENG_CubicPart mc{};
            cubic_tail_from(g.Cubic(-sa.part), a.piece, a.l, bits, hl, mc);
            // A tail has no closing chord, so hl merely fills the last argument.
            addCubicPieces(bits, hl, mc, hl);
        }
    }
    extend_box(pa.x, pa.y, out);
    extend_box(pb.x, pb.y, out);
    const TENG_Segment& sb = g.SegOf(spath, b.seg);
    if (sb.part <= 0) {
        const TENG_CubicPart& c = g.Cubic(-sb.part);
        if (inside) {
            // Both places lie on this one cubic, so it is cut at both ends at once, and up to
            // three parts come back: a leading chord, a cubic and a closing chord.
            TENG_CubicCut r{};
            r.cubic = c;
            r.a = a.piece;
            r.la = a.l;
            r.b = b.piece;
            r.lb = b.l;
            cubic_cut(r);
            addCubicPieces(r.result, r.head, r.middle, r.tail);
        } else {
            int bits = 0;
            TENG_CubicPart hc{};
            TENG_LinePart ll{};
            cubic_head_to(c, b.piece, b.l, bits, hc, ll);
            // The bits mean something else here than in addCubicPieces: 1 is the cubic and 2 the
            // chord after it, so that helper cannot be used.
            if (bits == 2) {
                extend_box(ll.x0, ll.y0, out);
            } else {
                if (bits & 1) {
                    TENG_Box cb;
                    cubic_part_box(hc, hull, cb);
                    box_union(cb, out);
                }
                if (bits & 2) extend_box(ll.x0, ll.y0, out);
            }
        }
    } else if (!inside) {
        const TENG_LinePart& l = g.Line(sb.part);
        extend_box(l.x0, l.y0, out);
    }
}

void edge_bounds(int edge, TENG_SpathSet& set, TENG_Box& out, int hull) {
    const TENG_Edge& e = set.Edge(edge);
    stretch_bounds(set, e.spath, {e.start_seg, e.start_piece, e.start_l}, e.start_xy, {e.end_seg, e.end_piece, e.end_l},
                   e.end_xy, hull, out);
}

double TENG_ArcForwardUpTo(const TENG_Geometry& g, int sp, const TENG_Position& a, const TENG_Position& b,
                           double limit) {
    return TENG_ArcForwardUpToWith(g, sp, a, b, limit,
                                   [&g](int, int part) { return line_length(g.Line(part)); });
}

namespace {
// The straight lengths of the segments two places lie in, each measured when first asked for:
// the walks both ways between the places start and end in those segments.
struct EndLineLengths {
    // -1 marks a free slot. Two slots are enough because only the segments of a and b are asked
    // for, and when those are the same only the first is filled.
    int seg[2] = {-1, -1};
    double len[2] = {0, 0};
    double Of(const TENG_Geometry& g, int absSeg, int part) {
        if (seg[0] == absSeg) return len[0];
        if (seg[1] == absSeg) return len[1];
        const int i = seg[0] < 0 ? 0 : 1;
        seg[i] = absSeg;
        len[i] = line_length(g.Line(part));
        return len[i];
    }
};
}  // namespace

bool TENG_WithinArc(const TENG_Geometry& g, int sp, const TENG_Position& a, const TENG_Position& b, double D) {
    // The two walks share the lengths of the segments a and b lie in; those between are measured.
    const int first = g.Head(sp).first_seg, endA = first + a.seg, endB = first + b.seg;
    EndLineLengths ends;
    auto lineLength = [&](int absSeg, int part) {
        return absSeg == endA || absSeg == endB ? ends.Of(g, absSeg, part) : line_length(g.Line(part));
    };
    // The walk from b to a runs only when the one from a to b exceeds D. Each stops once its sum
    // passes D, so a value above D means too far and is not the full length.
    return TENG_ArcForwardUpToWith(g, sp, a, b, D, lineLength) <= D || TENG_ArcForwardUpToWith(g, sp, b, a, D, lineLength) <= D;
}
