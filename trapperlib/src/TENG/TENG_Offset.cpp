// Offsets of line and cubic parts at a distance, and the joins, caps and
// circular arcs that connect them into the outline of a stroke piece.
#include <algorithm>
#include <cmath>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_CubicFit.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Intersect.h"
#include "TENG/TENG_Stroke.h"
#include "TENG/TENG_StrokeSides.h"
#include "TENG/TENG_TraceSources.h"

namespace {
const double kSqrt2 = std::sqrt(2.0);
const double kOffsetPi = 4.0 * std::atan(1.0);

TENG_Point Unit(TENG_Point v) {
    const double l = std::sqrt(TENG_Len2(v));
    return l > 0 ? (1.0 / l) * v : TENG_Point{0, 0};
}
// The left normal (-ty, tx) of a unit tangent.
TENG_Point LeftNormal(TENG_Point t) { return {-t.y, t.x}; }
TENG_Point Neg(TENG_Point t) { return {-t.x, -t.y}; }
double Dist(TENG_Point a, TENG_Point b) { return std::sqrt(TENG_Len2(a - b)); }

// The parts of a segment record of a set.
TENG_OutPart PartOf(const TENG_Geometry& g, int absSeg) {
    TENG_OutPart p;
    const TENG_Segment& s = g.Seg(absSeg);
    if (s.part > 0) {
        p.line = g.Line(s.part);
    } else {
        p.cubic = true;
        p.c = g.Cubic(-s.part);
    }
    return p;
}

// Calls f(part) for every segment of the runs in order.
template <class F>
void ForEachRunPart(const TENG_StrokeRun* runs, int nruns, F&& f) {
    for (int r = 0; r < nruns; ++r) {
        const TENG_StrokeRun& run = runs[r];
        for (int i = 0; i < run.n; ++i) {
            const int k = run.ring > 0 ? (run.first + i) % run.ring : run.first + i;
            f(PartOf(*run.src, run.firstSeg + k));
        }
    }
}

// The start and end tangents of a part; false when they cannot be determined.
bool PartTangents(const TENG_OutPart& p, double eps, TENG_Point& p0, TENG_Point& t0, TENG_Point& p3,
                  TENG_Point& t3) {
    if (p.cubic) return cubic_end_tangents(p.c, eps, p0, t0, p3, t3) != 0;
    p0 = TENG_LineStart(p.line);
    p3 = TENG_LineEnd(p.line);
    const double l = Dist(p0, p3);
    if (!(l >= eps) || l <= 0) return false;
    t0 = t3 = (1.0 / l) * (p3 - p0);
    return true;
}

// A cubic that is the straight line a -> b.
TENG_CubicPart StraightCubic(TENG_Point a, TENG_Point b) {
    TENG_CubicPart c;
    make_cubic_part(c, a, a, b, b);
    return c;
}
}  // namespace

// ---- Parts under construction ----

void TENG_OutPart::SetStart(TENG_Point p) {
    if (cubic) {
        c.x1 += p.x - c.x0;
        c.y1 += p.y - c.y0;
        c.x0 = p.x;
        c.y0 = p.y;
    } else {
        line.x0 = p.x;
        line.y0 = p.y;
    }
}

void TENG_OutPart::SetEnd(TENG_Point p) {
    if (cubic) {
        c.x2 += p.x - c.x3;
        c.y2 += p.y - c.y3;
        c.x3 = p.x;
        c.y3 = p.y;
    } else {
        line.x1 = p.x;
        line.y1 = p.y;
    }
}

void TENG_OutPart::Reverse() {
    if (cubic) {
        TENG_CubicPart r;
        copy_cubic_part(r, c, 1);
        c = r;
    } else {
        TENG_LinePart r;
        copy_line_part(r, line, 1);
        line = r;
    }
}

void TENG_AddLine(TENG_OutParts& out, TENG_Point a, TENG_Point b) {
    TENG_OutPart p;
    make_line_part(p.line, a, b);
    out.push_back(p);
}

void TENG_AddCubic(TENG_OutParts& out, const TENG_CubicPart& c) {
    TENG_OutPart p;
    p.cubic = true;
    p.c = c;
    out.push_back(p);
}

void TENG_WriteParts(const TENG_OutParts& parts, TENG_Geometry& dst) {
    for (const TENG_OutPart& p : parts) {
        if (p.cubic)
            append_cubic_segment(dst.segs, dst.cubics, 0, 0) = p.c;
        else
            append_line_segment(dst.segs, dst.lines, 0, 0) = p.line;
    }
}

int TENG_AppendSpath(const TENG_OutParts& parts, TENG_SpathSet& dst, double tinyEps) {
    dst.spaths.count = dst.nspaths;
    const int first = dst.segs.count;
    TENG_WriteParts(parts, dst);
    TENG_SpathHead& h = dst.AppendSpathRecord();
    h.first_seg = first;
    h.nsegs = dst.segs.count - first;
    const int s = dst.spaths.count - 1;
    drop_tiny_segments(dst.Spath(s), dst.segs, dst.lines, dst.cubics, tinyEps);
    number_segments(dst, 1);
    ++dst.nspaths;
    return dst.Spath(s).nsegs;
}

// ---- Circular arcs ----

void round_arc(TENG_Point A, TENG_Point tA, TENG_Point B, TENG_Point tB, double r, double tol,
               std::vector<TENG_CubicPart>& out) {
    struct Arc {
        TENG_Point A, tA, B, tB;
        int depth;
    };
    Arc stack[40];
    int top = 0;
    stack[top++] = {A, tA, B, tB, 0};
    while (top > 0) {
        const Arc a = stack[--top];
        if (TENG_Len2(a.A - a.B) < 1e-30) continue;
        const double c = TENG_Dot(a.tA, a.tB);
        const bool split = a.depth < 16 && (c < -0.001 || (c <= 1.0 / kSqrt2 && tol > 0 && r / tol >= 4000));
        if (split) {
            const TENG_Point chord = a.B - a.A;
            const TENG_Point u = Unit(chord);
            TENG_Point n = LeftNormal(u);
            if (TENG_Dot(n, a.tA) < 0) n = Neg(n);
            const double s = r * (1 - std::sqrt(std::max(0.0, (1 + c) / 2)));
            const TENG_Point M = 0.5 * (a.A + a.B) + s * n;
            // Right half first on the stack so that the left half comes out first.
            stack[top++] = {M, u, a.B, a.tB, a.depth + 1};
            stack[top++] = {a.A, a.tA, M, u, a.depth + 1};
            continue;
        }
        const double sn = std::sqrt(std::max(0.0, 1 - c * c));
        const double h = sn < 1e-10 ? r * sn / 3 : (4.0 / 3.0) * r * (2 * std::sqrt(std::max(0.0, (1 + c) / 2)) - 1 - c) / sn;
        TENG_CubicPart cu;
        make_cubic_part(cu, a.A, a.A + h * a.tA, a.B - h * a.tB, a.B);
        out.push_back(cu);
    }
}

// ---- Curve offsetting ----

namespace {
struct Sample {
    TENG_Point p, t;
};

bool SampleAt(const TENG_CubicPart& c, double t, double eps, Sample& s) {
    s.p = t <= 0 ? c.P(0) : t >= 1 ? c.P(3) : cubic_point_at(c, t);
    return cubic_unit_tangent(c, t, eps, s.t) != 0;
}

TENG_Point OffsetPoint(const Sample& s, int side, double w) { return s.p + (side * w) * LeftNormal(s.t); }

struct OffsetJob {
    double w, fitTol, eps;
    std::vector<TENG_CubicPart>* out[2];  // [0] left (+1), [1] right (-1)
    int reversed = 0;
    bool failed = false;
};

int SideOf(int i) { return i == 0 ? 1 : -1; }

// The way the cubic's tangent turns (1 counter-clockwise, -1 clockwise) where
// it turns one way only over the whole cubic, else 0. The cross product of the
// first and second derivatives is, up to a positive factor,
// X (1-t)^2 + Y t (1-t) + Z t^2 with X = a x b, Y = a x d, Z = b x d for the
// legs a, b, d of the control polygon; one way means no sign change in (0, 1).
int OneWayTurn(const TENG_CubicPart& c) {
    const TENG_Point a = c.P(1) - c.P(0), b = c.P(2) - c.P(1), d = c.P(3) - c.P(2);
    auto cross = [](TENG_Point u, TENG_Point v) { return u.x * v.y - u.y * v.x; };
    const double X = cross(a, b), Y = cross(a, d), Z = cross(b, d);
    const double q0 = X, q1 = Y - 2 * X, q2 = X - Y + Z;  // q0 + q1 t + q2 t^2
    const double size = std::max({std::fabs(X), std::fabs(Y), std::fabs(Z)});
    if (!(size > 0) || !std::isfinite(size)) return 0;
    auto inside = [](double t) { return t > 1e-12 && t < 1 - 1e-12; };
    if (std::fabs(q2) <= 1e-12 * size) {
        if (q1 != 0 && inside(-q0 / q1)) return 0;
    } else {
        const double disc = q1 * q1 - 4 * q2 * q0;
        if (disc > 0) {
            const double root = std::sqrt(disc);
            if (inside((-q1 - root) / (2 * q2)) || inside((-q1 + root) / (2 * q2))) return 0;
        }
    }
    const double mid = 0.25 * (X + Y + Z);
    return mid > 0 ? 1 : mid < 0 ? -1 : 0;
}

// The angle by which the tangent turns over a piece, from its five samples,
// counter-clockwise positive. Each step is taken the short way round, or, for
// a piece that turns one way only (way 1 or -1), that way round.
double TurnOf(const Sample s[5], int way) {
    double turn = 0;
    for (int j = 0; j < 4; ++j) {
        double step = std::atan2(s[j].t.x * s[j + 1].t.y - s[j].t.y * s[j + 1].t.x, TENG_Dot(s[j].t, s[j + 1].t));
        if (way * step < 0) step += way * 2 * kOffsetPi;
        turn += step;
    }
    return turn;
}

// The arc around Z from A that turns by `turn` and ends at B (which lies near
// where the turn ends), in pieces of at most a quarter circle.
void ArcAround(TENG_Point Z, TENG_Point A, TENG_Point B, double turn, double tol, std::vector<TENG_CubicPart>& out) {
    if (std::fabs(turn) < 1e-9) {
        if (Dist(A, B) >= 1e-15) out.push_back(StraightCubic(A, B));
        return;
    }
    const double r = Dist(A, Z);
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / (0.5 * kOffsetPi))));
    const double dir = turn < 0 ? -1.0 : 1.0;
    auto tangentAt = [&](TENG_Point p) { return Unit(dir * LeftNormal(p - Z)); };
    TENG_Point from = A;
    for (int k = 1; k <= pieces; ++k) {
        TENG_Point to = B;
        if (k < pieces) {
            const double a = turn * k / pieces, c = std::cos(a), sn = std::sin(a);
            const TENG_Point v = A - Z;
            to = Z + TENG_Point{c * v.x - sn * v.y, sn * v.x + c * v.y};
        }
        round_arc(from, tangentAt(from), to, tangentAt(to), r, tol, out);
        from = to;
    }
}

// Bridges a tiny piece by arcs around the centre of its control box. The
// offset point of a piece this small moves round the centre as the tangent
// turns, on either side: so the arc follows the tangent's turn. (On the inner
// side of a turn tighter than the offset the offset runs backwards along the
// piece; an arc that started along the piece's tangent would go the long way
// round there, a near-full circle for every such piece.)
bool OffsetTinyPiece(const TENG_CurvePiece& piece, const Sample s[5], OffsetJob& job, bool missing[2],
                     std::vector<TENG_CubicPart> found[2], int way) {
    const double r = std::min(0.1 * job.w, 0.5 * job.fitTol);
    TENG_Box box;
    cubic_part_box(piece.c, 1, box);
    if (box.xmax - box.xmin > r || box.ymax - box.ymin > r) return false;
    const TENG_Point Z{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    const double turn = TurnOf(s, way);
    for (int i = 0; i < 2; ++i) {
        if (!missing[i]) continue;
        const int side = SideOf(i);
        ArcAround(Z, OffsetPoint(s[0], side, job.w), OffsetPoint(s[4], side, job.w), turn, job.fitTol, found[i]);
        missing[i] = false;
    }
    return true;
}

// One level of the recursion: s[0], s[2], s[4] are the piece's samples at 0, 0.5, 1.
void OffsetCurvePiece(const TENG_CurvePiece& piece, Sample s[5], bool want[2], OffsetJob& job) {
    if (job.failed) return;
    if (!SampleAt(piece.c, 0.25, job.eps, s[1]) || !SampleAt(piece.c, 0.75, job.eps, s[3])) {
        job.failed = true;
        return;
    }
    bool missing[2] = {false, false};
    std::vector<TENG_CubicPart> found[2];
    for (int i = 0; i < 2; ++i) {
        if (!want[i]) continue;
        const int side = SideOf(i);
        TENG_Point q[5];
        for (int j = 0; j < 5; ++j) q[j] = OffsetPoint(s[j], side, job.w);
        double u[3] = {0.25, 0.5, 0.75};
        TENG_CubicPart fit{};
        const int r = fit_cubic(s[0].t, s[4].t, q, 5, u, job.fitTol, fit);
        if (r == 0) {
            missing[i] = true;
            continue;
        }
        if (r == 2) job.reversed = 1;
        found[i].push_back(fit);
    }
    // A piece that did not fit and whose control points lie within half the fit
    // tolerance is bridged by arcs past twelve halvings, or at once when its
    // tangent turns one way only: the arc then follows that turn within the
    // tolerance, and halving the piece on would only bridge its parts.
    if (missing[0] || missing[1]) {
        const int way = OneWayTurn(piece.c);
        if (piece.n > 4095 || way != 0) OffsetTinyPiece(piece, s, job, missing, found, way);
    }
    for (int i = 0; i < 2; ++i)
        if (want[i] && !missing[i]) job.out[i]->insert(job.out[i]->end(), found[i].begin(), found[i].end());
    if (!missing[0] && !missing[1]) return;
    if (piece.n >= (1u << TENG_MaxHalvings)) {
        job.failed = true;
        return;
    }
    // Halve for the sides still missing; the sides found at this level are done.
    // The two sides' cubics must come out in curve order, so a side found here
    // while the other one recurses is already complete for this piece.
    TENG_CurvePiece left, right;
    halve_piece(piece, &left, &right);
    bool sub[2] = {missing[0], missing[1]};
    Sample ls[5] = {s[0], {}, s[1], {}, s[2]};
    OffsetCurvePiece(left, ls, sub, job);
    Sample rs[5] = {s[2], {}, s[3], {}, s[4]};
    OffsetCurvePiece(right, rs, sub, job);
}
}  // namespace

void offset_arc(TENG_Point A, TENG_Point tA, TENG_Point B, TENG_Point tB, TENG_Point Z, double tol,
                std::vector<TENG_CubicPart>& out) {
    const double d = Dist(A, B);
    if (d < 1e-15) return;
    const TENG_Point u = (1.0 / d) * (B - A);
    const double v = TENG_Dot(u, tA);
    const TENG_Point M = 0.5 * (A + B);
    if (v * v > 1 || std::sqrt(1 - v * v) < 1e-7) {
        if (v > 0) {
            out.push_back(StraightCubic(A, B));
            return;
        }
        const double r = Dist(A, Z);
        const TENG_Point far = 2.0 * Z - M;
        TENG_Point tf = Unit(LeftNormal(Z - M));
        if (TENG_Dot(tf, u) < 0) tf = Neg(tf);
        round_arc(A, tA, far, tf, r, tol, out);
        round_arc(far, tf, B, tB, r, tol, out);
        return;
    }
    const double r = d / (2 * std::sqrt(1 - v * v));
    if (v > 0) {
        round_arc(A, tA, B, tB, r, tol, out);
        return;
    }
    TENG_Point n = LeftNormal(u);
    if (TENG_Dot(n, tA - tB) < 0) n = Neg(n);
    const TENG_Point far = M + (r + std::sqrt(r * r + d * d / 4)) * n;
    round_arc(A, tA, far, u, r, tol, out);
    round_arc(far, u, B, tB, r, tol, out);
}

void tidy_offset_cubics(std::vector<TENG_CubicPart>& v, size_t first, double a, double b, double e) {
    if (v.size() <= first) return;
    // Regular pieces, from the last new cubic back to the first.
    for (size_t i = v.size(); i-- > first;) {
        size_t j = i;
        for (int guard = 0; guard < 32; ++guard) {
            TENG_CubicPart tail{};
            int both = 0;
            if (split_cubic_regular(v[j], a, b, tail, both)) break;
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(j + 1), tail);
            if (both) break;
            ++j;
        }
    }
    // Tiny cubics out; the neighbours are moved over the gap.
    const double e2 = e * e;
    auto tiny = [&](const TENG_CubicPart& c) {
        const TENG_Point p0 = c.P(0);
        return TENG_Len2(c.P(1) - p0) <= e2 && TENG_Len2(c.P(2) - p0) <= e2 && TENG_Len2(c.P(3) - p0) <= e2;
    };
    const TENG_Point start = v[first].P(0), end = v.back().P(3);
    std::vector<TENG_CubicPart> kept;
    bool gap = false;
    for (size_t i = first; i < v.size(); ++i) {
        if (tiny(v[i])) {
            gap = true;
            continue;
        }
        TENG_CubicPart c = v[i];
        if (gap) {
            const TENG_Point to = kept.empty() ? start : kept.back().P(3);
            const TENG_Point d = to - c.P(0);
            c.SetP(0, to);
            c.SetP(1, c.P(1) + d);
            gap = false;
        }
        kept.push_back(c);
    }
    if (kept.empty()) {
        // Every piece was tiny: one straight placeholder keeps the side connected.
        kept.push_back(StraightCubic(start, end));
    } else if (gap) {
        TENG_CubicPart& c = kept.back();
        const TENG_Point d = end - c.P(3);
        c.SetP(3, end);
        c.SetP(2, c.P(2) + d);
    }
    v.resize(first);
    v.insert(v.end(), kept.begin(), kept.end());
}

int offset_cubic(const TENG_CubicPart& c, double w, double fitTol, double a, double b, double eps,
                 std::vector<TENG_CubicPart>* left, std::vector<TENG_CubicPart>* right) {
    // Without a positive fit tolerance no fit is ever close enough.
    if (!(fitTol > 0) || !(w >= 0)) return 0;
    Sample s[5];
    if (!SampleAt(c, 0, eps, s[0]) || !SampleAt(c, 0.5, eps, s[2]) || !SampleAt(c, 1, eps, s[4])) return 0;
    const size_t l0 = left ? left->size() : 0, r0 = right ? right->size() : 0;
    OffsetJob job{w, fitTol, eps, {left, right}};
    bool want[2] = {left != nullptr, right != nullptr};
    TENG_CurvePiece piece{c, 1, 1, 0, fitTol};
    OffsetCurvePiece(piece, s, want, job);
    if (job.failed) {
        if (left) left->resize(l0);
        if (right) right->resize(r0);
        return 0;
    }
    if (left) tidy_offset_cubics(*left, l0, a, b, eps);
    if (right) tidy_offset_cubics(*right, r0, a, b, eps);
    return job.reversed ? 2 : 1;
}

int offset_cubic_part(const TENG_CubicPart& c, int side, double w, double halfTol, double tol, double eps,
                      TENG_OutParts& out) {
    if (0.001 * halfTol > w) {
        TENG_AddCubic(out, c);
        return 1;
    }
    std::vector<TENG_CubicPart> v;
    const double b = 0.1 * halfTol;
    const int r = offset_cubic(c, w, halfTol, tol, b * b, eps, side > 0 ? &v : nullptr, side > 0 ? nullptr : &v);
    if (r == 0) return 0;
    for (const TENG_CubicPart& cu : v) TENG_AddCubic(out, cu);
    return r;
}

// ---- Lines, caps and joins ----

void offset_line_part(const TENG_LinePart& line, TENG_Point dir, int side, double w, TENG_OutParts& out) {
    if (w < 1e-20) {
        TENG_AddLine(out, TENG_LineStart(line), TENG_LineEnd(line));
        return;
    }
    const TENG_Point d = (side * w) * LeftNormal(dir);
    TENG_AddLine(out, TENG_LineStart(line) + d, TENG_LineEnd(line) + d);
}

void stroke_cap(TENG_Point A, TENG_Point B, TENG_Point T, double W, int cap, double arcTol, TENG_OutParts& out) {
    if (cap == 1) {
        std::vector<TENG_CubicPart> arcs;
        round_arc(A, T, B, Neg(T), W / 2, arcTol, arcs);
        for (const TENG_CubicPart& c : arcs) TENG_AddCubic(out, c);
        if (arcs.empty() && TENG_Len2(A - B) > 0) TENG_AddLine(out, A, B);
        return;
    }
    if (cap == 2) {
        const TENG_Point A2 = A + (W / 2) * T, B2 = B + (W / 2) * T;
        TENG_AddLine(out, A, A2);
        TENG_AddLine(out, A2, B2);
        TENG_AddLine(out, B2, B);
        return;
    }
    TENG_AddLine(out, A, B);
}

void outer_join(TENG_Point E, TENG_Point tin, TENG_Point S, TENG_Point tout, double w, const TENG_JoinStyle& style,
                TENG_OutParts& out) {
    const int join = style.join;
    const double miterCos = style.miter_cos, arcTol = style.arc_tol;
    if (join == 0) {
        const double c = TENG_Dot(tin, tout);
        if (c >= 1) return;
        if (c >= miterCos && c > -1) {
            const TENG_Point M = E + (w * std::sqrt((1 - c) / (1 + c))) * tin;
            TENG_AddLine(out, E, M);
            TENG_AddLine(out, M, S);
            return;
        }
    } else if (join == 1) {
        std::vector<TENG_CubicPart> arcs;
        round_arc(E, tin, S, tout, w, arcTol, arcs);
        for (const TENG_CubicPart& c : arcs) TENG_AddCubic(out, c);
        return;
    }
    TENG_AddLine(out, E, S);
}

void stroke_join(const TENG_StrokeVertex& vertex, int side, double w, const TENG_JoinStyle& style, double snap,
                 TENG_OutParts& out, bool& notch) {
    const TENG_Point P = vertex.at, tin = vertex.tangent_in, tout = vertex.tangent_out;
    notch = false;
    const double t = side * w;
    const TENG_Point Ein = P + t * LeftNormal(tin), Sout = P + t * LeftNormal(tout);
    if (Dist(Ein, Sout) < snap) {
        if (out.empty()) return;
        if (Dist(out.back().End(), Sout) > std::sqrt(10.0) * snap) {
            GLIB_Trace(GLIB_TRACE_ERROR, "Inconsistent results concerning join length", TENG_kTraceSourceStroke, __LINE__);
            return;
        }
        out.back().SetEnd(Sout);
        return;
    }
    if (side * TENG_Cross(tin, tout) > 0) {
        TENG_AddLine(out, Ein, P);
        TENG_AddLine(out, P, Sout);
        notch = true;
        return;
    }
    outer_join(Ein, tin, Sout, tout, w, style, out);
}

void vertex_join(const TENG_StrokeVertex& vertex, double right, double left, const TENG_JoinStyle& style,
                 TENG_OutParts& out) {
    const TENG_Point P = vertex.at, tin = vertex.tangent_in, tout = vertex.tangent_out;
    const double a = right, b = left;
    const TENG_Point Sr = P + a * TENG_Point{tout.y, -tout.x};
    const TENG_Point Sl = P + b * LeftNormal(tout);
    if (TENG_Cross(tin, tout) <= 0) {
        const TENG_Point El = P + b * LeftNormal(tin);
        TENG_AddLine(out, Sr, P);
        TENG_AddLine(out, P, El);
        outer_join(El, tin, Sl, tout, b, style, out);
    } else {
        const TENG_Point Er = P + a * TENG_Point{tin.y, -tin.x};
        outer_join(Sr, Neg(tout), Er, Neg(tin), a, style, out);
        TENG_AddLine(out, Er, P);
        TENG_AddLine(out, P, Sl);
    }
}

void reverse_parts(TENG_OutParts& parts, size_t first) {
    std::reverse(parts.begin() + static_cast<std::ptrdiff_t>(first), parts.end());
    for (size_t i = first; i < parts.size(); ++i) parts[i].Reverse();
}

namespace {
// The crossing of two lines when it lies on both; false for parallel lines.
bool ExactLineCrossing(const TENG_LinePart& b, const TENG_LinePart& a, TENG_Point& x) {
    const TENG_Point p = TENG_LineStart(b), r = TENG_LineEnd(b) - p;
    const TENG_Point q = TENG_LineStart(a), s = TENG_LineEnd(a) - q;
    const double den = TENG_Cross(r, s);
    if (!(std::fabs(den) > 0)) return false;
    const double t = TENG_Cross(q - p, s) / den, u = TENG_Cross(q - p, r) / den;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
    x = p + t * r;
    return true;
}
}  // namespace

int clean_inner_join(TENG_OutParts& parts, size_t notch, double snap, double tol, bool exactCrossing) {
    if (notch < 1 || notch + 2 >= parts.size()) return 0;
    TENG_OutPart& b = parts[notch - 1];
    TENG_OutPart& a = parts[notch + 2];
    const auto at = [&](size_t i) { return parts.begin() + static_cast<std::ptrdiff_t>(i); };
    if (Dist(b.End(), a.Start()) < snap) {
        const TENG_Point m = 0.5 * (b.End() + a.Start());
        b.SetEnd(m);
        a.SetStart(m);
        parts.erase(at(notch), at(notch + 2));
        return 1;
    }
    const TENG_IsectTol it{tol > 0 ? tol : 0.01, TENG_Engine().coordinateTolerance, 0.01, 0.01, 0.01};
    TENG_Crossing rec[2];
    int count = 0, ok;
    if (!b.cubic && !a.cubic)
        ok = intersect_lines(b.line, a.line, count, rec, 2, it);
    else if (b.cubic && !a.cubic)
        ok = intersect_cubic_line(b.c, a.line, 1, count, rec, 2, it);
    else if (!b.cubic)
        ok = intersect_cubic_line(a.c, b.line, 2, count, rec, 2, it);
    else
        ok = intersect_cubics(b.c, a.c, count, rec, 2, it);
    if (!ok || count != 1 || (rec[0].dir != 1 && rec[0].dir != -1)) {
        // Lines so nearly parallel that the tolerant intersection takes them
        // for one stretch: cut at their exact crossing when it lies on both.
        TENG_Point m;
        if (!exactCrossing || b.cubic || a.cubic || !ExactLineCrossing(b.line, a.line, m)) return 0;
        b.SetEnd(m);
        a.SetStart(m);
        parts.erase(at(notch), at(notch + 2));
        return 1;
    }
    const TENG_Crossing& x = rec[0];
    TENG_OutParts repl;
    if (b.cubic) {
        int bits = 0;
        TENG_CubicPart head{};
        TENG_LinePart line{};
        cubic_head_to(b.c, x.bpart[0], x.l[0], bits, head, line);
        if (bits & 1) TENG_AddCubic(repl, head);
        if (bits & 2) TENG_AddLine(repl, TENG_LineStart(line), TENG_LineEnd(line));
    } else {
        TENG_AddLine(repl, TENG_LineStart(b.line), x.xy[0]);
    }
    const TENG_Point cut = repl.empty() ? x.xy[0] : repl.back().End();
    const size_t aFirst = repl.size();
    if (a.cubic) {
        int bits = 0;
        TENG_LinePart head{};
        TENG_CubicPart mid{};
        cubic_tail_from(a.c, x.bpart[1], x.l[1], bits, head, mid);
        if (bits & 1) TENG_AddLine(repl, TENG_LineStart(head), TENG_LineEnd(head));
        if (bits & 2) TENG_AddCubic(repl, mid);
    } else {
        TENG_AddLine(repl, x.xy[1], TENG_LineEnd(a.line));
    }
    if (repl.size() > aFirst) repl[aFirst].SetStart(cut);
    parts.erase(at(notch - 1), at(notch + 3));
    parts.insert(at(notch - 1), repl.begin(), repl.end());
    return 1;
}

// ---- One side of a piece ----

void stroke_side(const TENG_StrokePiece& piece, int side, double width, const TENG_StrokeStyle& style,
                 TENG_OutParts& out, TENG_SideResult& res) {
    const TENG_StrokeRun* runs = piece.runs;
    const int nruns = piece.nruns, closed = piece.closed;
    const double halfTol = style.half_tol, tol = style.tol;
    const bool exactCrossing = style.exact_crossing;
    const double eps = 0.01 * halfTol, snap = 0.01 * halfTol, arcTol = halfTol;
    const TENG_JoinStyle joins{style.join, style.miter_cos, arcTol};
    const size_t base = out.size();
    res = TENG_SideResult{};
    TENG_Point prevT{};
    TENG_Point firstP{}, firstT{};
    bool pendingNotch = false;
    size_t notchAt = 0;
    int part = -1;
    auto problemAt = [&](int k) {
        ++res.problems;
        res.problem_parts.push_back(k);
    };
    ForEachRunPart(runs, nruns, [&](const TENG_OutPart& seg) {
        ++part;
        TENG_Point p0, t0, p3, t3;
        if (!PartTangents(seg, eps, p0, t0, p3, t3)) return;
        TENG_OutParts off;
        TENG_OutPart used = seg;
        if (seg.cubic) {
            const int r = offset_cubic_part(seg.c, side, width, halfTol, tol, eps, off);
            if (r == 0) {
                // The chord stands in for a curve whose offset failed.
                const double l = Dist(p0, p3);
                if (!(l >= eps)) return;
                used = TENG_OutPart{};
                make_line_part(used.line, p0, p3);
                t0 = t3 = (1.0 / l) * (p3 - p0);
                offset_line_part(used.line, t0, side, width, off);
            } else if (r == 2) {
                problemAt(part);
            }
        } else {
            offset_line_part(seg.line, t0, side, width, off);
        }
        if (res.emitted > 0) {
            bool notch = false;
            const size_t before = out.size();
            stroke_join({p0, prevT, t0}, side, width, joins, snap, out, notch);
            if (notch) {
                pendingNotch = true;
                notchAt = before;
            }
        } else {
            firstP = p0;
            firstT = t0;
            res.first = used;
        }
        out.insert(out.end(), off.begin(), off.end());
        if (pendingNotch) {
            if (!clean_inner_join(out, notchAt, snap, tol, exactCrossing)) problemAt(part);
            pendingNotch = false;
        }
        res.last = used;
        prevT = t3;
        ++res.emitted;
    });
    if (closed && res.emitted > 0) {
        bool notch = false;
        const size_t before = out.size();
        stroke_join({firstP, prevT, firstT}, side, width, joins, snap, out, notch);
        if (notch && out.size() - base > 3) {
            // The loop's start is arbitrary: turn it so that the notch sits between its neighbours.
            std::rotate(out.begin() + static_cast<std::ptrdiff_t>(base),
                        out.begin() + static_cast<std::ptrdiff_t>(before - 1), out.end());
            if (!clean_inner_join(out, base + 1, snap, tol, exactCrossing)) problemAt(0);
        } else if (notch) {
            problemAt(0);
        }
    }
    if (side < 0) reverse_parts(out, base);
}

bool stroke_open_piece(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& style,
                       TENG_OutParts& out, int& problems) {
    const TENG_StrokeRun* runs = piece.runs;
    const int nruns = piece.nruns, cap = style.cap;
    const double halfTol = style.half_tol;
    const TENG_StrokePiece open{runs, nruns, 0};
    left = std::max(left, 0.0);
    right = std::max(right, 0.0);
    const double W = left + right;
    problems = 0;
    TENG_SideResult L, R;
    stroke_side(open, 1, left, style, out, L);
    if (L.emitted == 0) {
        // Every segment is shorter than the stroke's smallest distance: the
        // caps alone, along the piece's own direction, when they have an area.
        out.clear();
        if (cap == 0) return false;
        bool found = false;
        TENG_Point P{}, T{};
        ForEachRunPart(runs, nruns, [&](const TENG_OutPart& seg) {
            TENG_Point p0, t0, p3, t3;
            if (!found && PartTangents(seg, 1e-30, p0, t0, p3, t3)) {
                P = p0;
                T = t0;
                found = true;
            }
        });
        if (!found) return false;
        const TENG_Point Lc = P + left * LeftNormal(T), Rc = P + right * TENG_Point{T.y, -T.x};
        stroke_cap(Lc, Rc, T, W, cap, halfTol, out);
        stroke_cap(Rc, Lc, Neg(T), W, cap, halfTol, out);
        return true;
    }
    TENG_Point p0, t0, p3, t3;
    if (!PartTangents(L.last, 1e-30, p0, t0, p3, t3)) return false;
    stroke_cap(p3 + left * LeftNormal(t3), p3 + right * TENG_Point{t3.y, -t3.x}, t3, W, cap, halfTol, out);
    stroke_side(open, -1, right, style, out, R);
    if (!PartTangents(L.first, 1e-30, p0, t0, p3, t3)) return false;
    stroke_cap(p0 + right * TENG_Point{t0.y, -t0.x}, p0 + left * LeftNormal(t0), Neg(t0), W, cap, halfTol, out);
    problems = L.problems + R.problems;
    return true;
}

namespace {
// The parts of a fallback's runs; the widths of its two sides made at least 0.
TENG_OutParts FallbackParts(const TENG_StrokeRun* runs, int nruns, double& left, double& right) {
    left = std::max(left, 0.0);
    right = std::max(right, 0.0);
    TENG_OutParts parts;
    ForEachRunPart(runs, nruns, [&](const TENG_OutPart& p) { parts.push_back(p); });
    return parts;
}
}  // namespace

int stroke_segments_fallback(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& style,
                             double tinyEps, TENG_SpathSet& dst) {
    const TENG_StrokeRun* runs = piece.runs;
    const int nruns = piece.nruns, closed = piece.closed, cap = style.cap;
    const double halfTol = style.half_tol, tol = style.tol;
    const double eps = 0.01 * halfTol, arcTol = halfTol;
    const TENG_JoinStyle joins{style.join, style.miter_cos, arcTol};
    const TENG_OutParts segs = FallbackParts(runs, nruns, left, right);
    const double W = left + right;
    // Lines too short to have a direction are left out.
    std::vector<TENG_OutPart> use;
    for (const TENG_OutPart& p : segs) {
        if (!p.cubic && Dist(TENG_LineStart(p.line), TENG_LineEnd(p.line)) < eps) continue;
        use.push_back(p);
    }
    if (use.empty()) return 1;
    TENG_Point p0, t0, p3, t3, prevT{};
    if (closed) {
        if (!PartTangents(use.back(), eps, p0, t0, p3, t3)) return 0;
        prevT = t3;
    }
    for (size_t i = 0; i < use.size(); ++i) {
        const TENG_OutPart& seg = use[i];
        if (!PartTangents(seg, eps, p0, t0, p3, t3)) return 0;
        TENG_OutParts out;
        TENG_OutPart reversed = seg;
        reversed.Reverse();
        bool chord = false;
        if (seg.cubic) {
            if (!offset_cubic_part(seg.c, 1, left, halfTol, tol, eps, out)) chord = true;
        }
        TENG_LinePart line{};
        if (chord) {
            const double l = Dist(p0, p3);
            if (!(l > 0)) continue;
            make_line_part(line, p0, p3);
            t0 = t3 = (1.0 / l) * (p3 - p0);
            out.clear();
        }
        if (!seg.cubic || chord) {
            if (!chord) line = seg.line;
            offset_line_part(line, t0, 1, left, out);
        }
        const bool lastOpen = !closed && i + 1 == use.size();
        stroke_cap(p3 + left * LeftNormal(t3), p3 + right * TENG_Point{t3.y, -t3.x}, t3, W, lastOpen ? cap : 0,
                   arcTol, out);
        if (seg.cubic && !chord) {
            const size_t at = out.size();
            if (!offset_cubic_part(seg.c, -1, right, halfTol, tol, eps, out)) {
                out.resize(at);
                TENG_LinePart rl;
                make_line_part(rl, p0, p3);
                offset_line_part(rl, Unit(p3 - p0), -1, right, out);
            }
            reverse_parts(out, at);
        } else {
            const size_t at = out.size();
            offset_line_part(line, t0, -1, right, out);
            reverse_parts(out, at);
        }
        if (!closed && i == 0)
            stroke_cap(p0 + right * TENG_Point{t0.y, -t0.x}, p0 + left * LeftNormal(t0), Neg(t0), W, cap, arcTol,
                       out);
        else
            vertex_join({p0, prevT, t0}, right, left, joins, out);
        TENG_AppendSpath(out, dst, tinyEps);
        prevT = t3;
    }
    return 1;
}

namespace {
// The runs covering count parts from part first of the parts that runs hold
// (total of them; a closed piece wraps around its end).
void SliceRuns(const TENG_StrokeRun* runs, int nruns, int total, int first, int count,
               std::vector<TENG_StrokeRun>& out) {
    out.clear();
    while (count > 0) {
        int at = first % total, start = 0;
        for (int r = 0; r < nruns; ++r) {
            if (at < start + runs[r].n) {
                const TENG_StrokeRun& run = runs[r];
                const int take = std::min(count, start + run.n - at);
                out.push_back({take, run.first + (at - start), run.ring, run.src, run.firstSeg});
                first += take;
                count -= take;
                break;
            }
            start += runs[r].n;
        }
    }
}
}  // namespace

int stroke_run_pieces(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& pieceStyle,
                      double tinyEps, TENG_SpathSet& dst) {
    const TENG_StrokeRun* runs = piece.runs;
    const int nruns = piece.nruns, closed = piece.closed, cap = pieceStyle.cap;
    TENG_StrokeStyle style = pieceStyle;
    style.exact_crossing = true;
    const double halfTol = style.half_tol;
    const double eps = 0.01 * halfTol, arcTol = halfTol;
    const TENG_JoinStyle joins{style.join, style.miter_cos, arcTol};
    const TENG_OutParts parts = FallbackParts(runs, nruns, left, right);
    const double W = left + right;
    const int total = static_cast<int>(parts.size());
    // The end tangent of every part that has one, for the joins at the cuts.
    std::vector<char> emits(parts.size(), 0);
    std::vector<TENG_Point> endTangent(parts.size());
    int emitting = 0;
    for (int k = 0; k < total; ++k) {
        TENG_Point p0, t0, p3, t3;
        if (!PartTangents(parts[static_cast<size_t>(k)], eps, p0, t0, p3, t3)) {
            // A curve without tangents: the fallback decides, as it does alone.
            if (parts[static_cast<size_t>(k)].cubic) return 0;
            continue;
        }
        emits[static_cast<size_t>(k)] = 1;
        endTangent[static_cast<size_t>(k)] = t3;
        ++emitting;
    }
    if (emitting == 0) return 1;
    // The piece is cut before every part where either side had a problem.
    std::vector<char> cut(parts.size(), 0);
    auto markProblems = [&](const TENG_SideResult& res, int first) {
        bool marked = false;
        for (int k : res.problem_parts) {
            const int at = (first + k) % total;
            if (at == first || cut[static_cast<size_t>(at)]) continue;
            cut[static_cast<size_t>(at)] = 1;
            marked = true;
        }
        return marked;
    };
    for (int side : {1, -1}) {
        TENG_OutParts scratch;
        TENG_SideResult res;
        stroke_side(piece, side, side > 0 ? left : right, style, scratch, res);
        for (int k : res.problem_parts) {
            cut[static_cast<size_t>(k)] = 1;
            // A curve whose offset needed a fitted piece stands alone.
            if (parts[static_cast<size_t>(k)].cubic && k + 1 < total) cut[static_cast<size_t>(k + 1)] = 1;
        }
    }
    if (!closed) cut[0] = 1;
    if (std::find(cut.begin(), cut.end(), 1) == cut.end()) cut[0] = 1;
    std::vector<TENG_StrokeRun> sub;
    const int start = static_cast<int>(std::find(cut.begin(), cut.end(), 1) - cut.begin());
    for (int first = start, done = 0; done < total;) {
        int count = 1;
        while (done + count < total && !cut[static_cast<size_t>((first + count) % total)]) ++count;
        SliceRuns(runs, nruns, total, first, count, sub);
        // Left side, the cap at the end, the right side back, the cap or the
        // join at the start. A problem the cut made (a join now taken
        // without the part before it) cuts there too, and the stretch is
        // built again.
        TENG_OutParts out;
        TENG_SideResult L, R;
        const TENG_StrokePiece stretch{sub.data(), static_cast<int>(sub.size()), 0};
        stroke_side(stretch, 1, left, style, out, L);
        if (count > 1 && markProblems(L, first)) continue;
        if (L.emitted > 0) {
            TENG_Point p0, t0, p3, t3;
            if (!PartTangents(L.last, 1e-30, p0, t0, p3, t3)) return 0;
            const bool lastOpen = !closed && done + count == total;
            stroke_cap(p3 + left * LeftNormal(t3), p3 + right * TENG_Point{t3.y, -t3.x}, t3, W, lastOpen ? cap : 0,
                       arcTol, out);
            stroke_side(stretch, -1, right, style, out, R);
            if (count > 1 && markProblems(R, first)) continue;
            if (!PartTangents(L.first, 1e-30, p0, t0, p3, t3)) return 0;
            int before = -1;
            for (int k = 1; k <= total && before < 0; ++k) {
                const int at = (first - k + total) % total;
                if (!closed && at >= first) break;
                if (emits[static_cast<size_t>(at)]) before = at;
            }
            if (before < 0)
                stroke_cap(p0 + right * TENG_Point{t0.y, -t0.x}, p0 + left * LeftNormal(t0), Neg(t0), W, cap, arcTol,
                           out);
            else
                vertex_join({p0, endTangent[static_cast<size_t>(before)], t0}, right, left, joins, out);
            TENG_AppendSpath(out, dst, tinyEps);
        }
        first = (first + count) % total;
        done += count;
    }
    return 1;
}
