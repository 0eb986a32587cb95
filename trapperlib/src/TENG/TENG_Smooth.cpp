/*
 * Rewrites a chain of line and cubic parts as fewer parts, appended to another geometry's tables.
 * The chain is first copied into a flat list, then one of two passes walks it, holding back pieces
 * too short to emit so that a later part can absorb them. Both passes write through one small
 * appender that counts what it added, and a remainder still held at the end is absorbed by walking
 * back over those segments. For whole spaths, each non-empty result then gets a record and its
 * segments their final numbers.
 */
#include "TENG/TENG_Smooth.h"

#include <cmath>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_TraceSources.h"

namespace {

struct ChainPart {
    bool cubic;
    TENG_LinePart line;
    TENG_CubicPart c;
    TENG_Point Start() const { return cubic ? c.P(0) : TENG_LineStart(line); }
    TENG_Point End() const { return cubic ? c.P(3) : TENG_LineEnd(line); }
};

// Copies parts by value, so later appends cannot disturb the input. The modulo lets a piece run
// past the ring's end: ring 5, first 3, n 4 visits 3, 4, 0, 1.
std::vector<ChainPart> Flatten(const TENG_ChainPiece* chain, int pieces) {
    std::vector<ChainPart> out;
    for (int p = 0; p < pieces; ++p) {
        const TENG_ChainPiece& cp = chain[p];
        for (int i = 0; i < cp.n; ++i) {
            const int k = (cp.first + i) % cp.ring;
            const TENG_Segment& sg = cp.src->Seg(cp.firstSeg + k);
            ChainPart part{};
            if (sg.part > 0) {
                part.line = cp.src->Line(sg.part);
            } else {
                part.cubic = true;
                part.c = cp.src->Cubic(-sg.part);
            }
            out.push_back(part);
        }
    }
    return out;
}

// Judges the cubic by its two handle lines, P0-P1 and P2-P3; a zero result from the helper is what
// counts as tiny.
bool CubicTiny(const TENG_CubicPart& c, double e) {
    const TENG_LinePart a{c.x0, c.y0, c.x1, c.y1}, b{c.x2, c.y2, c.x3, c.y3};
    return line_pair_is_tiny(a, b, e * e) == 0;
}

// Segments go in under spath 0 and index 0; smooth_spaths renumbers them later. count must match
// the segments appended, because CloseOnto finds the last one at first + count - 1.
struct Out {
    TENG_Geometry& dst;
    int first;  // first segment index this call appended
    int count = 0;
    void Line(TENG_Point a, TENG_Point b) {
        TENG_LinePart l;
        append_line_segment(dst.segs, dst.lines, 0, 0) = make_line_part(l, a, b);
        ++count;
    }
    void Cubic(const TENG_CubicPart& c) {
        append_cubic_segment(dst.segs, dst.cubics, 0, 0) = c;
        ++count;
    }
};

// Closes the appended ring onto T, walking back from the last segment.
void CloseOnto(Out& o, TENG_Point T, double p0) {
    while (o.count > 0) {
        const int idx = o.first + o.count - 1;
        const TENG_Segment& sg = o.dst.Seg(idx);
        if (sg.part <= 0) {
            TENG_CubicPart& c = o.dst.Cubic(-sg.part);
            // Moving P2 by the same amount as P3 keeps the end handle's direction and length.
            c.x2 += T.x - c.x3;
            c.y2 += T.y - c.y3;
            c.x3 = T.x;
            c.y3 = T.y;
            if (!CubicTiny(c, p0)) return;
        } else {
            TENG_LinePart& l = o.dst.Line(sg.part);
            // With p0 = 1 and T = (0,0), a last line starting at (0.5,0) is dropped, and a line
            // before it starting at (3,0) is made to end at (0,0).
            if (TENG_Len2(TENG_LineStart(l) - T) >= p0 * p0) {
                l.x1 = T.x;
                l.y1 = T.y;
                return;
            }
        }
        // Only the segment entry is taken back; its line or cubic stays in its own table,
        // unreferenced.
        --o.dst.segs.count;
        --o.count;
    }
}

// S is the start of a held run, T its latest end. Length is the straight distance from S: with p0
// = 1, the lines (0,0)-(0.6,0)-(1.2,0) give 0.36 squared, held, then 1.44, emitted as one line.
void MergeShortParts(const std::vector<ChainPart>& parts, double p0, Out& o) {
    bool pending = false;
    TENG_Point S{}, T{};
    const double m = p0 * p0;
    for (const ChainPart& pt : parts) {
        if (!pt.cubic) {
            const TENG_Point A = pt.Start(), B = pt.End();
            if (pending) {
                if (TENG_Len2(B - S) < m) {
                    T = B;
                } else {
                    o.Line(S, B);
                    pending = false;
                }
            } else if (TENG_Len2(B - A) < m) {
                S = A;
                T = B;
                pending = true;
            } else {
                o.Line(A, B);
            }
        } else if (CubicTiny(pt.c, p0)) {
            if (pending) {
                if (TENG_Len2(pt.c.P(3) - S) >= m) {
                    o.Line(S, pt.c.P(3));
                    pending = false;
                } else {
                    T = pt.c.P(3);
                }
            } else {
                S = pt.c.P(0);
                T = pt.c.P(3);
                pending = true;
            }
        } else {
            TENG_CubicPart c = pt.c;
            if (pending) {
                // The held run is folded into the cubic by moving its start and first handle to S.
                // That can make the cubic tiny, and then it joins the run while S stays.
                c.x1 += S.x - c.x0;
                c.y1 += S.y - c.y0;
                c.x0 = S.x;
                c.y0 = S.y;
                if (CubicTiny(c, p0)) {
                    T = c.P(3);
                    continue;
                }
                pending = false;
            }
            o.Cubic(c);
        }
    }
    if (pending) CloseOnto(o, T, p0);
}

// O is where the next output line starts, P where the current run starts. They can differ only
// while pending is set: the last run ended within p0 of O, so O was kept for the next line.
void Sleeve(const std::vector<ChainPart>& parts, const TENG_SmoothParams& pr, Out& o) {
    const double p0 = pr.p0, p1 = pr.p1, p2 = pr.p2;
    const double m0 = p0 * p0;
    const double slack = 0.25 * p2, areaLimit = 0.25 * p2, gain = 0.15 * p2;
    const std::size_t N = parts.size();
    if (N == 0) return;
    bool pending = false;
    TENG_Point pend{};
    TENG_Point O = parts[0].Start();
    std::size_t i = 0;
    auto emitLine = [&](TENG_Point a, TENG_Point b) { o.Line(a, b); };
    while (i < N) {
        const TENG_Point P = parts[i].Start();
        if (!pending) O = P;
        // Walk the run.
        double lo = -1.1, hi = 1.1, greatest = 0;
        const std::size_t unset = static_cast<std::size_t>(-1);
        std::size_t farthest = unset, narrowHi = unset, narrowLo = unset, stopped = unset;
        std::size_t k = 0;
        bool stopByTest = false;
        bool cubicAtStart = false;
        for (; i + k < N; ++k) {
            const ChainPart& pt = parts[i + k];
            // A real cubic ends the run before it and is emitted itself only when it comes first
            // in the next run.
            if (pt.cubic && !CubicTiny(pt.c, p1)) {
                if (k == 0) cubicAtStart = true;
                break;
            }
            const TENG_Point Q = pt.End();
            const double dx = Q.x - P.x, dy = Q.y - P.y;
            const double L = std::sqrt(dx * dx + dy * dy);
            if (L + slack < greatest) {
                stopByTest = true;
                break;
            }
            if (L >= 1e-20) {
                double s = dy / L;
                // Opposite directions share one sine, so a vertical line is both 1 and -1 and the
                // allowed interval may wrap there, which shows as lo > hi.
                if (dx < 0) s = -s;
                const bool okRange = lo < hi ? (lo <= s && s <= hi) : (s >= lo || s <= hi);
                if (!okRange) {
                    stopByTest = true;
                    break;
                }
            }
            if (L > greatest) {
                greatest = L;
                farthest = k;
            }
            if (L > 0 && p2 / L < 1) {
                // The tangents from P to the circle of radius p2 around Q bound the allowed
                // directions. With p2 = 3 and Q five to the right, r = 0.6 and q = 0.8 give lo =
                // -0.6, hi = 0.6; a next vertex at (6,8) has sine 0.8 and stops the walk. With Q
                // five straight up, lo = 0.8 and hi = -0.8.
                const double r = p2 / L, c = dx / L, sn = dy / L, q = std::sqrt(1 - r * r);
                double u = sn * q + c * r;
                if (c * q - sn * r < 0) u = -u;
                double v = sn * q - c * r;
                if (c * q + sn * r < 0) v = -v;
                if (u < hi || (lo > hi && u > lo)) {
                    hi = u;
                    narrowHi = k;
                }
                if (v > lo || (lo > hi && v < hi)) {
                    lo = v;
                    narrowLo = k;
                }
            }
        }
        if (cubicAtStart) {
            TENG_CubicPart c = parts[i].c;
            if (pending) {
                c.x1 += pend.x - c.x0;
                c.y1 += pend.y - c.y0;
                c.x0 = pend.x;
                c.y0 = pend.y;
                if (CubicTiny(c, p0)) {
                    GLIB_Trace(GLIB_TRACE_ERROR, "smoothpath : BEZIER PLUS REMAINDER TOO SHORT. PROBABLY WRONG PARAMETER VALUES",
                               TENG_kTraceSourceSmooth, __LINE__);
                    pend = c.P(3);
                    ++i;
                    continue;
                }
            } else if (o.count > 0 && TENG_Len2(c.P(0) - O) > 0) {
                c.x1 += O.x - c.x0;
                c.y1 += O.y - c.y0;
                c.x0 = O.x;
                c.y0 = O.y;
            }
            o.Cubic(c);
            O = c.P(3);
            pending = false;
            ++i;
            continue;
        }
        if (!stopByTest && k > 0) stopped = k - 1;
        std::size_t endK = unset;
        // The earliest candidate wins: with stopped and farthest 6, narrowHi 2 and narrowLo 5, the
        // run ends at 2 and the next one starts there.
        for (std::size_t cand : {stopped, farthest, narrowHi, narrowLo})
            if (cand != unset && (endK == unset || cand < endK)) endK = cand;
        if (endK == unset) endK = 0;
        const TENG_Point E = parts[i + endK].End();
        const double dxE = E.x - P.x, dyE = E.y - P.y;
        const double Lc = std::sqrt(dxE * dxE + dyE * dyE);
        const std::size_t verts = endK + 1;
        if (!(verts < 4 && Lc <= 5 * p2) && Lc > 0) {
            double A = 0;
            for (std::size_t j = 0; j <= endK; ++j) {
                const TENG_Point a = parts[i + j].Start(), b = parts[i + j].End();
                A += (b.x - a.x) * ((b.y - P.y) + (a.y - P.y)) / 2;
            }
            // Area between chain and chord, divided by the chord length, gives a mean offset:
            // (0,0), (2,1), (4,0) has A = 2, chord term 0, length 4 and dev 0.5.
            const double dev = std::fabs(A - dxE * dyE / 2) / Lc;
            if (dev > areaLimit) {
                double best = 1e20;
                TENG_Point K = P;
                double prefix = 0;
                for (std::size_t j = 0; j < endK; ++j) {
                    const TENG_Point a = parts[i + j].Start(), b = parts[i + j].End();
                    prefix += (b.x - a.x) * ((b.y - P.y) + (a.y - P.y)) / 2;
                    const double dxK = b.x - P.x, dyK = b.y - P.y;
                    const double val = std::fabs(prefix + ((dxE - dxK) * (dyK + dyE)) / 2 - A);
                    if (val < best) {
                        best = val;
                        K = b;
                    }
                }
                if (dev - best / Lc > gain && TENG_Len2(K - O) > m0) {
                    emitLine(O, K);
                    O = K;
                }
            }
        }
        if (TENG_Len2(E - O) > m0) {
            emitLine(O, E);
            O = E;
            pending = false;
        } else {
            pending = true;
            pend = E;
        }
        i += endK + 1;
    }
    if (pending) CloseOnto(o, pend, p0);
}
}  // namespace

int smoothpath(const TENG_ChainPiece* chain, int pieces, int mode, const TENG_SmoothParams& p, TENG_Geometry& dst) {
    const std::vector<ChainPart> parts = Flatten(chain, pieces);
    Out o{dst, dst.segs.count};
    if (mode == 1)
        MergeShortParts(parts, p.p0, o);
    else
        Sleeve(parts, p, o);
    return o.count;
}

int smooth_spath(const TENG_Geometry& src, int spath, int mode, const TENG_SmoothParams& p, TENG_Geometry& dst) {
    const TENG_SpathHead& h = src.Head(spath);
    const TENG_ChainPiece piece{h.nsegs, 0, h.nsegs, &src, h.first_seg};
    return smoothpath(&piece, 1, mode, p, dst);
}

// A negative count runs through the last spath. Spaths smoothed away to nothing get no record, so
// numbers in dst can fall behind those in src.
void smooth_spaths(const TENG_Geometry& src, TENG_Geometry& dst, int first, int count, int mode,
                   const TENG_SmoothParams& p) {
    if (first < 0 || first >= src.nspaths || count == 0) return;
    const int last = count < 0 ? src.nspaths : std::min(src.nspaths, first + count);
    for (int s = first; s < last; ++s) {
        const int before = dst.segs.count;
        const int added = smooth_spath(src, s, mode, p, dst);
        if (added <= 0) continue;
        dst.spaths.count = dst.nspaths;
        TENG_SpathHead& h = dst.AppendSpathRecord();
        h.nsegs = added;
        h.first_seg = before;
        for (int k = 0; k < added; ++k) {
            TENG_Segment& sg = dst.Seg(before + k);
            sg.spath = dst.nspaths;
            sg.index = k;
        }
        ++dst.nspaths;
    }
}
