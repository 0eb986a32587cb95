// Bisectors of the Voronoi builder: the curve of points equidistant from two
// sites (a line for two points or two segments, a parabola for a segment and
// a point), their evaluation, intersection, re-aiming and conversion to
// cubic parts.
#include <algorithm>
#include <cmath>

#include "TENG/TENG_Voronoi.h"

namespace {

struct VbVec {
    double x, y;
};
inline VbVec VbSub(VbVec a, VbVec b) { return {a.x - b.x, a.y - b.y}; }
inline double VbDot(VbVec a, VbVec b) { return a.x * b.x + a.y * b.y; }
inline double VbCross(VbVec a, VbVec b) { return a.x * b.y - a.y * b.x; }
inline double VbLength(VbVec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline VbVec VbStart(const TENG_VorSite& s) { return {s.sx, s.sy}; }
inline VbVec VbEnd(const TENG_VorSite& s) { return {s.ex, s.ey}; }
inline VbVec VbDirection(const TENG_VorSite& s) { return {s.ux, s.uy}; }
inline double VbSiteLength(const TENG_VorSite& s) { return VbLength(VbSub(VbEnd(s), VbStart(s))); }

// Parabola normal towards its focus.
inline VbVec VbFocusNormal(const TENG_VorBisector& b) {
    // The focus lies on the left of a kind 1 parabola's direction and on the right of a kind 2
    // one, because vor_parabola_bisector runs the first along the segment and the second against
    // it.
    return b.kind == 1 ? VbVec{-b.dy, b.dx} : VbVec{b.dy, -b.dx};
}

// Window narrowed to the bisector's own interval (when not empty), widened by tol.
void VbWindow(const TENG_VorBisector& b, const double w[2], double tolerance, double out[2]) {
    out[0] = w[0];
    out[1] = w[1];
    // An inverted interval (tmin above tmax, as vor_segment_bisector stores for two segments with
    // no usable stretch) does not narrow anything: the caller's window is then used as it is.
    if (b.tmin <= b.tmax) {
        // A bound far from the origin carries the error of the small sine it
        // was divided by: the slack grows with its size.
        if (b.tmin > w[0]) out[0] = b.tmin - 1e-9 * std::fabs(b.tmin);
        // With a bound of 1e6 the slack is 1e-3; a bound near 0 gets practically none and relies
        // on the fixed tolerance added below.
        if (b.tmax < w[1]) out[1] = b.tmax + 1e-9 * std::fabs(b.tmax);
    }
    out[0] -= tolerance;
    out[1] += tolerance;
}

// Line against parabola; fills up to two (tLine, tParabola) pairs, smaller
// line root first.
int VbLineParabola(const TENG_VorBisector& L, const TENG_VorBisector& P, double tl[2], double tp[2]) {
    // The line is measured from K, the foot of the focus on it. At distance u from K the focus is
    // sqrt(d^2 + u^2) away and the directrix a u + h, so equating the two gives a quadratic in u.
    // For a focus 2 above the directrix and a horizontal line through it, d = 0, h = 2, a = 0 and
    // c = 1, so u = -2 and 2.
    const VbVec DL{L.dx, L.dy}, OL{L.ox, L.oy}, DP{P.dx, P.dy}, OP{P.ox, P.oy}, F{P.fx, P.fy};
    double sL = VbDot(VbSub(F, OL), DL);
    VbVec K{OL.x + sL * DL.x, OL.y + sL * DL.y};
    // The foot is projected a second time to take out the rounding of the first projection, which
    // grows with the distance between OL and the focus.
    sL += VbDot(VbSub(F, K), DL);
    K = {OL.x + sL * DL.x, OL.y + sL * DL.y};
    const double d = VbLength(VbSub(F, K));
    const VbVec n = VbFocusNormal(P);
    const double h = VbDot(VbSub(K, OP), n);
    // With K on or behind the directrix there is no solution: a u + h is then at most |u|, while
    // the distance to the focus is at least |u|. The negated test also turns away a NaN.
    if (!(h > 0)) return 0;
    const double c = VbDot(DP, DL);
    const double a = VbDot(n, DL);
    const double disc = h * h - c * c * d * d;
    if (disc < 0) return 0;
    double roots[2];
    int nr = 0;
    // The line runs almost square to the directrix, so the quadratic term c^2 vanishes and the
    // division by it would blow up. The remaining linear equation has one root; a is close to 1 or
    // -1 here, so multiplying by a stands for dividing by it.
    if (c * c <= 1e-10) {
        if (std::fabs(a) < 1e-300) return 0;
        roots[nr++] = ((d * d / h) / h - 1) * a * h / 2;
    } else {
        const double sq = std::sqrt(disc);
        roots[nr++] = (a * h - sq) / (c * c);
        roots[nr++] = (a * h + sq) / (c * c);
    }
    int out = 0;
    for (int i = 0; i < nr; ++i) {
        double u = roots[i];
        // One Newton step on f(u) = a u + h - sqrt(d^2 + u^2).
        const double g = a * u + h;
        const double r = std::sqrt(d * d + u * u);
        const double f = g - r;
        const double fp = a - (r > 0 ? u / r : 0);
        // The step is skipped where the slope is too flat to divide by, where g is too small to
        // scale the residual, and where the root already fits to a relative 1e-12.
        if (std::fabs(fp) > 1e-10 && std::fabs(g) > 1e-20 && std::fabs(f / g) > 1e-12) u -= f / fp;
        // The squared equation admits roots behind the directrix: drop them.
        if (a * u + h < -1e-9 * (std::fabs(h) + std::fabs(u) + d)) continue;
        tl[out] = sL + u;
        // A parabola's parameter is the position along its directrix measured from the origin b.o,
        // so the hit is projected onto DP: K's own offset plus the share of u that runs along the
        // directrix.
        tp[out] = VbDot(VbSub(K, OP), DP) + u * c;
        ++out;
    }
    return out;
}

bool VbInside(double t, const double w[2]) { return t >= w[0] && t <= w[1]; }

}  // namespace

// The two values mark open ends. Callers compare bounds against them to tell a bounded bisector
// from an unbounded one, so an open end must hold exactly this value or lie beyond it.
void TENG_Voronoi::vor_full_range(double& tmin, double& tmax) {
    tmin = -TENG_VorInfinity;
    tmax = TENG_VorInfinity;
}

// For a parabola t runs along the directrix, and the point is raised from there towards the focus
// by r = (p + t^2 / p) / 2, with p the distance of focus and directrix. With p = 2 and t = 2, r is
// 2: the point is 2 from the directrix and 2 from the focus. p must not be 0.
TENG_Point TENG_Voronoi::vor_bisector_point(const TENG_VorBisector& b, double t) {
    if (!vor_is_parabola(b)) return {b.ox + t * b.dx, b.oy + t * b.dy};
    const double r = (b.p + t * t / b.p) / 2;
    const double sgn = b.kind == 1 ? 1.0 : -1.0;
    return {b.ox + t * b.dx - sgn * r * b.dy, b.oy + t * b.dy + sgn * r * b.dx};
}

// The height over the directrix has slope t / p, so the tangent is the direction plus that share
// of the normal towards the focus. It is scaled to unit length, which keeps cross products of two
// tangents equal to the sine between them.
TENG_Point TENG_Voronoi::vor_bisector_direction(const TENG_VorBisector& b, double t) {
    if (!vor_is_parabola(b)) return {b.dx, b.dy};
    const double c = t / b.p;
    const double sgn = b.kind == 1 ? 1.0 : -1.0;
    const double k = 1.0 / std::sqrt(1 + c * c);
    return {(b.dx - sgn * c * b.dy) * k, (b.dy + sgn * c * b.dx) * k};
}

// The order of A and B matters: it fixes the direction of the curve and with it which of the two
// lies on its right. The result is 0 when the sites have no usable bisector, and b may then be
// partly filled, though a and b are already set.
int TENG_Voronoi::vor_bisector_of_sites(TENG_VorBisector& b, int A, int B, double tolerance) const {
    b.a = A;
    b.b = B;
    b.fx = b.fy = 0;
    b.p = 0;
    const bool sa = IsSegment(A), sb = IsSegment(B);
    if (sa && sb) return vor_segment_bisector(b, A, B, tolerance);
    if (!sa && !sb) return vor_point_bisector(b, A, B, tolerance);
    return vor_parabola_bisector(b, A, B, tolerance);
}

// The direction is the vector from B to A turned a quarter left, which puts A on the right of the
// line. For A = (1, 0) and B = (-1, 0) it points along (0, 1) from the origin. The extra test for
// l == 0 protects the divisions when tolerance is 0.
int TENG_Voronoi::vor_point_bisector(TENG_VorBisector& b, int A, int B, double tolerance) const {
    const VbVec a = VbStart(Site(A)), c = VbStart(Site(B));
    const double l = VbLength(VbSub(a, c));
    if (l < tolerance || l == 0) return 0;
    b.ox = (a.x + c.x) / 2;
    b.oy = (a.y + c.y) / 2;
    b.dx = -(a.y - c.y) / l;
    b.dy = (a.x - c.x) / l;
    b.kind = 0;
    vor_full_range(b.tmin, b.tmax);
    return 1;
}

// The directrix is the segment's line and the origin the foot of the point on it. The curve runs
// along the segment when the segment is A and against it when it is B, so that A is on its right
// in both cases.
int TENG_Voronoi::vor_parabola_bisector(TENG_VorBisector& b, int A, int B, double tolerance) const {
    const bool segA = IsSegment(A);
    const TENG_VorSite& S = Site(segA ? A : B);
    const VbVec F = VbStart(Site(segA ? B : A));
    const VbVec u = VbDirection(S), s0 = VbStart(S), s1 = VbEnd(S);
    const double dS = VbDot(VbSub(F, s0), u), dE = VbDot(VbSub(F, s1), u);
    // The foot is reached from the end nearer to it, because a shorter step carries less rounding;
    // w then removes what is left of the error along the segment.
    VbVec foot = std::fabs(dE) > std::fabs(dS) ? VbVec{s0.x + dS * u.x, s0.y + dS * u.y}
                                               : VbVec{s1.x + dE * u.x, s1.y + dE * u.y};
    const double w = VbDot(VbSub(F, foot), u);
    foot = {foot.x + w * u.x, foot.y + w * u.y};
    // The point has to lie on the left of the segment by at least the tolerance. On the line or to
    // its right there is no bisector, since regions are taken on a segment's left side only.
    if (VbCross(u, VbSub(F, s0)) < tolerance) return 0;
    b.ox = foot.x;
    b.oy = foot.y;
    b.fx = F.x;
    b.fy = F.y;
    b.p = VbLength(VbSub(F, foot));
    if (!(b.p > 0)) return 0;
    if (segA) {
        b.dx = u.x;
        b.dy = u.y;
        b.kind = 1;
        // The interval is where the foot stays on the segment. For a segment from (0, 0) to (10,
        // 0) and the point (3, 2), dS = 3 and dE = -7, which gives -3 to 7 here and -7 to 3 in the
        // reversed case.
        b.tmin = -(dS + w);
        b.tmax = -(dE + w);
    } else {
        b.dx = -u.x;
        b.dy = -u.y;
        b.kind = 2;
        b.tmin = dE + w;
        b.tmax = dS + w;
    }
    return 1;
}

// A and B run in opposite directions, so B's end projects before its start on A. The interval is
// the overlap of the two, centred on the origin: A from (0, 0) to (10, 0) and B from (8, 4) to (2,
// 4) give the origin (5, 2) and -3 to 3. Without an overlap the interval comes out inverted. The
// direction is set by the caller.
void TENG_Voronoi::vor_parallel_midline(TENG_VorBisector& b, const TENG_VorSite& A, const TENG_VorSite& B) const {
    const VbVec u = VbDirection(A), a0 = VbStart(A);
    const double LA = VbSiteLength(A);
    const double e1 = VbDot(VbSub(VbEnd(B), a0), u), e0 = VbDot(VbSub(VbStart(B), a0), u);
    const double lo = std::max(e1, 0.0), hi = std::min(e0, LA), m = (lo + hi) / 2;
    b.tmin = lo - m;
    b.tmax = hi - m;
    const VbVec base{a0.x + m * u.x, a0.y + m * u.y};
    const double g = VbCross(u, VbSub(VbStart(B), a0));  // distance of B's line, on A's left
    b.ox = base.x - u.y * g / 2;
    b.oy = base.y + u.x * g / 2;
}

int TENG_Voronoi::vor_segment_bisector(TENG_VorBisector& b, int ia, int ib, double tolerance) const {
    const TENG_VorSite& A = Site(ia);
    const TENG_VorSite& B = Site(ib);
    const VbVec ua = VbDirection(A), ub = VbDirection(B), a0 = VbStart(A), a1 = VbEnd(A), b0 = VbStart(B), b1 = VbEnd(B);
    const double LA = VbSiteLength(A), LB = VbSiteLength(B);
    b.kind = 3;
    // Common vertex: B follows A (directly or over one point site), or A follows B.
    auto follows = [&](int x, int y) {
        const int n1 = NextInContour(x);
        if (n1 == y) return true;
        // The test for n1 >= 0 keeps a negative index, which stands for no following site, from
        // being looked up.
        return n1 >= 0 && !IsSegment(n1) && NextInContour(n1) == y;
    };
    int common = 0;
    // The sign tells on which side of the crossing the usable part lies: +1 from the crossing
    // forwards along D, -1 up to it. Both the direction and the interval below depend on it.
    double side = 0;
    VbVec origin{0, 0};
    if (follows(ia, ib) && VbLength(VbSub(b0, a1)) <= tolerance) {
        common = 1;
        origin = b0;
        side = -1;
    } else if (follows(ib, ia) && VbLength(VbSub(a0, b1)) <= tolerance) {
        common = 1;
        origin = a0;
        side = 1;
    }
    const double cr = VbCross(ua, ub);
    const double dt = VbDot(ua, ub);
    const bool crossing = std::fabs(cr) >= 1e-10;
    double sA = 0, sB = 0;
    if (crossing) {
        const VbVec d = VbSub(b0, a0);
        // sA and sB are the places where the two lines cross, measured along each segment from its
        // start. Values outside 0 to the length mean that the crossing lies beyond the segment.
        sA = VbCross(d, ub) / cr;
        sB = VbCross(d, ua) / cr;
        if (!common) {
            // When both segments start at or after the crossing, or both end at or before it,
            // their left sides cannot face each other, so there is no bisector.
            if (sA <= tolerance && sB <= tolerance) return 0;
            if (sA >= LA - tolerance && sB >= LB - tolerance) return 0;
            const VbVec xa{a0.x + sA * ua.x, a0.y + sA * ua.y}, xb{b0.x + sB * ub.x, b0.y + sB * ub.y};
            // The crossing is computed once along each line, and the mean of the two is taken to
            // even out their rounding.
            origin = {(xa.x + xb.x) / 2, (xa.y + xb.y) / 2};
            side = (sA <= tolerance || (sA > tolerance && sA < LA - tolerance && sB > tolerance)) ? 1 : -1;
        }
    } else if (!common) {
        if (dt <= 0) {
            if (VbCross(ua, VbSub(b0, a0)) < 0.0001) return 0;
            VbVec D{ua.x - ub.x, ua.y - ub.y};
            const double l = VbLength(D);
            b.dx = D.x / l;
            b.dy = D.y / l;
            vor_parallel_midline(b, A, B);
            return 1;
        }
        if (std::fabs(VbCross(ua, VbSub(b0, a0))) > 0.0001) return 0;
        // Collinear, the same way: only end to end, with the normal at the junction.
        const double g1 = VbDot(VbSub(b0, a1), ua);
        VbVec n{0, 0};
        VbVec at{0, 0};
        // A gap ahead of A's end rules out a junction. If B starts well behind that end, the only
        // case left is B ending where A starts, which g2 tests in the same way.
        if (g1 > 1e-6) return 0;
        if (g1 > -2 * tolerance) {
            n = {ua.y + ub.y, -ua.x - ub.x};
            at = {(a1.x + b0.x) / 2, (a1.y + b0.y) / 2};
        } else {
            const double g2 = VbDot(VbSub(a0, b1), ua);
            if (g2 > 1e-6 || g2 <= -2 * tolerance) return 0;
            n = {-ua.y - ub.y, ua.x + ub.x};
            at = {(a0.x + b1.x) / 2, (a0.y + b1.y) / 2};
        }
        const double l = VbLength(n);
        b.dx = n.x / l;
        b.dy = n.y / l;
        b.ox = at.x;
        b.oy = at.y;
        // The interval is the single value 0, the junction itself. It is not inverted, so VbWindow
        // does narrow to it.
        b.tmin = b.tmax = 0;
        return 1;
    }
    // Direction.
    const VbVec gp = side > 0 ? b0 : b1;
    // g tells on which side of A's line the end of B lies that points away from the crossing. A
    // negative value means B runs off on A's right, where A has no region.
    const double g = VbCross(ua, VbSub(gp, a0));
    VbVec D;
    // Of the sum and the difference of the two unit directions the longer one is used, at least
    // about 1.41 long, so the result never comes from two vectors that nearly cancel.
    if (dt >= 0)
        D = {side * (-ua.y - ub.y), side * (ua.x + ub.x)};
    else
        D = g >= 0 ? VbVec{ua.x - ub.x, ua.y - ub.y} : VbVec{ub.x - ua.x, ub.y - ua.y};
    const double dl = VbLength(D);
    if (!(dl > 0)) return 0;
    D = {D.x / dl, D.y / dl};
    b.dx = D.x;
    b.dy = D.y;
    b.ox = origin.x;
    b.oy = origin.y;
    if (g < 0) {
        // The line is still handed back as valid, with an inverted interval. VbWindow then puts no
        // limit on it, while vor_start_bisector turns it down because no start lies inside such an
        // interval.
        b.tmin = TENG_VorInfinity;
        b.tmax = -TENG_VorInfinity;
        return 1;
    }
    const double s = std::fabs(VbDot(ua, D));
    if (common) {
        // The bisector runs from the vertex into the angle: forwards when B
        // ends at the vertex, towards it when A does.
        const double m = s < 1e-10 ? 0 : std::min(LA, LB) / s;
        b.tmin = side > 0 ? 0 : -m;
        b.tmax = side > 0 ? m : 0;
        return 1;
    }
    // Offsets and usable lengths along each segment, measured from the crossing.
    auto offsetUse = [&](double sx, double L, double useInside, double& off, double& use) {
        // A crossing inside the segment leaves only the part on the used side, starting at
        // distance 0. Otherwise the whole segment counts: sx = -2 and L = 5 give the offset 2 and
        // the use 5, which is 2 to 7 from the crossing.
        if (sx >= 0 && sx <= L) {
            off = 0;
            use = useInside;
        } else {
            off = sx < 0 ? -sx : sx - L;
            use = L;
        }
    };
    double offA, useA, offB, useB;
    offsetUse(sA, LA, side < 0 ? sA : LA - sA, offA, useA);
    offsetUse(sB, LB, side < 0 ? LB - sB : sB, offB, useB);
    const double lo = std::max(offA, offB), hi = std::min(offA + useA, offB + useB);
    if (s < 1e-300) return 0;
    // The origin moves from the crossing to the middle of the usable stretch, so that the
    // parameters stay small. With lo = 2, hi = 6, s = 0.8 and side 1 it moves by 5 and the
    // interval becomes -2.5 to 2.5.
    const double shift = side * (lo + hi) / 2 / s;
    b.ox += shift * D.x;
    b.oy += shift * D.y;
    const double h = std::fabs(lo - hi) / 2 / s;
    b.tmin = -h;
    b.tmax = h;
    if (lo > hi) {
        b.tmin = TENG_VorInfinity;
        b.tmax = -TENG_VorInfinity;
        return 1;
    }
    // Equalise the distances of the origin to the two lines.
    {
        const VbVec o{b.ox, b.oy};
        const double dA = VbCross(ua, VbSub(o, a0)), dB = VbCross(ub, VbSub(o, b0));
        if (std::fabs(dA - dB) > tolerance) {
            const VbVec n{-D.y, D.x};
            // k is how much dA - dB changes per unit of movement along n, so one step of -(dA -
            // dB) / k makes the distances equal. A tiny k would throw the origin far away and is
            // left alone.
            const double k = VbCross(ua, n) - VbCross(ub, n);
            if (std::fabs(k) > 1e-12) {
                const double m = -(dA - dB) / k;
                b.ox += m * n.x;
                b.oy += m * n.y;
            }
        }
    }
    if (std::fabs(sA) + std::fabs(sB) > 1e4 * (LA + LB)) {
        // Nearly parallel lines: their crossing lies so far away that an
        // origin moved back from it has lost its precision. The origin is
        // taken instead as the point of the equidistant line nearest to the
        // segments, and the interval from where the feet leave them.
        const VbVec nA{-ua.y, ua.x}, nB{-ub.y, ub.x};
        const VbVec gMinus{nA.x - nB.x, nA.y - nB.y}, gPlus{nA.x + nB.x, nA.y + nB.y};
        // The line of equal distance is where dA - dB or dA + dB is zero. The right one of the two
        // has a gradient square to D, so the smaller dot product picks it.
        const bool minus = std::fabs(VbDot(gMinus, D)) <= std::fabs(VbDot(gPlus, D));
        const VbVec gr = minus ? gMinus : gPlus;
        const double sg = minus ? 1.0 : -1.0;
        const double g2 = VbDot(gr, gr);
        // With a vanishing gradient the projection below would divide by almost nothing, so the
        // result obtained from the crossing is kept.
        if (g2 > 1e-6) {
            const VbVec R{(a0.x + a1.x + b0.x + b1.x) / 4, (a0.y + a1.y + b0.y + b1.y) / 4};
            const double f = VbDot(nA, VbSub(R, a0)) - sg * VbDot(nB, VbSub(R, b0));
            const VbVec O{R.x - f / g2 * gr.x, R.y - f / g2 * gr.y};
            const double kA = VbDot(D, ua), kB = VbDot(D, ub);
            const double cA = VbDot(VbSub(O, a0), ua), cB = VbDot(VbSub(O, b0), ub);
            double lo2 = -TENG_VorInfinity, hi2 = TENG_VorInfinity;
            // Narrows lo2 to hi2 to the parameters whose foot c0 + k t lies between pmin and pmax.
            // With c0 = 3, k = -1 and 0 to 5 the bounds come out as 3 and -2 and are swapped. A
            // foot that does not move sets no limit.
            auto clip = [&](double c0, double k, double pmin, double pmax) {
                if (std::fabs(k) < 1e-300) return;
                double x0 = (pmin - c0) / k, x1 = (pmax - c0) / k;
                if (x0 > x1) std::swap(x0, x1);
                lo2 = std::max(lo2, x0);
                hi2 = std::min(hi2, x1);
            };
            auto usable = [&](double sx, double L, bool before, double& pmin, double& pmax) {
                pmin = 0;
                pmax = L;
                // If the crossing falls inside the segment, the segment is cut there and only the
                // part before or after it counts, the same part that offsetUse takes.
                if (sx >= 0 && sx <= L) (before ? pmax : pmin) = sx;
            };
            double pa0, pa1, pb0, pb1;
            usable(sA, LA, side < 0, pa0, pa1);
            usable(sB, LB, side > 0, pb0, pb1);
            clip(cA, kA, pa0, pa1);
            clip(cB, kB, pb0, pb1);
            b.ox = O.x;
            b.oy = O.y;
            if (lo2 > hi2) {
                b.tmin = TENG_VorInfinity;
                b.tmax = -TENG_VorInfinity;
            } else {
                b.tmin = lo2;
                b.tmax = hi2;
            }
            return 1;
        }
    }
    // So large an s needs segments that run against each other, with D along A. The ends are then
    // corrected by how far their feet miss the segment ends. The interval is still symmetric when
    // L is computed, so tmax serves for both ends and must not be changed before that.
    if (s > 0.9) {
        const VbVec o{b.ox, b.oy};
        const VbVec L{o.x - b.tmax * D.x, o.y - b.tmax * D.y};
        const double low = std::max(-VbDot(VbSub(L, a0), ua), VbDot(VbSub(L, b1), ub)) / s;
        if (std::fabs(low) > tolerance) b.tmin += low;
        const VbVec H{o.x + b.tmax * D.x, o.y + b.tmax * D.y};
        const double high = std::min(VbDot(VbSub(a1, H), ua), VbDot(VbSub(H, b0), ub)) / s;
        if (std::fabs(high) > tolerance) b.tmax += high;
    }
    return 1;
}

// Unlike vor_segment_bisector this gives the whole line through the crossing, whether or not the
// segments face each other. vor_intersect_bisectors falls back on it when it needs only the line
// and not a usable stretch. Parallel segments give 0.
int TENG_Voronoi::vor_angle_bisector(TENG_VorBisector& b, int ia, int ib) const {
    if (!IsSegment(ia) || !IsSegment(ib)) return 0;
    const TENG_VorSite& A = Site(ia);
    const TENG_VorSite& B = Site(ib);
    const VbVec ua = VbDirection(A), ub = VbDirection(B), a0 = VbStart(A), b0 = VbStart(B);
    const double cr = VbCross(ua, ub);
    if (std::fabs(cr) < 1e-10) return 0;
    const VbVec d = VbSub(b0, a0);
    const double sA = VbCross(d, ub) / cr, sB = VbCross(d, ua) / cr;
    b.a = ia;
    b.b = ib;
    b.ox = (a0.x + sA * ua.x + b0.x + sB * ub.x) / 2;
    b.oy = (a0.y + sA * ua.y + b0.y + sB * ub.y) / 2;
    VbVec D;
    if (VbDot(ua, ub) >= 0)
        D = cr > 0 ? VbVec{ub.y + ua.y, -ub.x - ua.x} : VbVec{-ub.y - ua.y, ub.x + ua.x};
    else
        D = {ua.x - ub.x, ua.y - ub.y};
    const double l = VbLength(D);
    b.dx = D.x / l;
    b.dy = D.y / l;
    b.kind = 3;
    vor_full_range(b.tmin, b.tmax);
    return 1;
}

// Returns 0, 1 or 2 crossings, ordered by the parameter on b1. The outputs t1 and t2 are written
// only when there is at least one, t1b and t2b only when there are two and the pointers are set.
int TENG_Voronoi::vor_intersect_bisectors(const TENG_VorBisector& b1, const double w1in[2], const TENG_VorBisector& b2,
                                          const double w2in[2], int orientation, double tolerance,
                                          const TENG_VorCrossings& out) const {
    double* t1 = out.t1;
    double* t2 = out.t2;
    double* t1b = out.t1b;
    double* t2b = out.t2b;
    double w1[2], w2[2];
    VbWindow(b1, w1in, tolerance, w1);
    VbWindow(b2, w2in, tolerance, w2);
    double r1[2], r2[2];
    int n = 0;
    const bool p1 = vor_is_parabola(b1), p2 = vor_is_parabola(b2);
    if (!p1 && !p2) {
        const VbVec D1{b1.dx, b1.dy}, D2{b2.dx, b2.dy};
        const double den = VbCross(D1, D2);
        if (std::fabs(den) < 1e-10) return 0;
        const VbVec d{b2.ox - b1.ox, b2.oy - b1.oy};
        const double a = VbCross(d, D2) / den, c = VbCross(d, D1) / den;
        // The allowance for rounding grows with the distance between the origins and with 1 / den,
        // so lines that cross at a flat angle get wider window limits than lines that cross
        // squarely.
        const double e = ((D1.y * D2.x + D2.y * D1.x) / den) * 2.5e-14;
        const double ea = std::fabs((d.x * D2.y + d.y * D2.x) * e), ec = std::fabs((d.x * D1.y + d.y * D1.x) * e);
        if (a >= w1[0] - ea && a <= w1[1] + ea && c >= w2[0] - ec && c <= w2[1] + ec) {
            r1[n] = a;
            r2[n] = c;
            ++n;
        }
    } else if (!p1 || !p2) {
        double tl[2], tp[2];
        const int k = p1 ? VbLineParabola(b2, b1, tl, tp) : VbLineParabola(b1, b2, tl, tp);
        for (int i = 0; i < k; ++i) {
            const double a = p1 ? tp[i] : tl[i], c = p1 ? tl[i] : tp[i];
            if (VbInside(a, w1) && VbInside(c, w2)) {
                r1[n] = a;
                r2[n] = c;
                ++n;
            }
        }
    } else {
        // Two parabolas: both meet the straight bisector of their two other sites.
        int shared = -1, o1 = -1, o2 = -1;
        // A crossing of both parabolas is equally far from the shared site and from each of the
        // other two, so it is equally far from those two as well and lies on their own bisector.
        // Intersecting that line with each parabola avoids a quartic equation.
        if (b1.a == b2.a || b1.a == b2.b) {
            shared = b1.a;
            o1 = b1.b;
            o2 = b1.a == b2.a ? b2.b : b2.a;
        } else if (b1.b == b2.a || b1.b == b2.b) {
            shared = b1.b;
            o1 = b1.a;
            o2 = b1.b == b2.a ? b2.b : b2.a;
        }
        if (shared < 0 || o1 == o2) return 0;
        TENG_VorBisector aux{};
        if (!vor_bisector_of_sites(aux, o1, o2, tol) || vor_is_parabola(aux)) {
            // With a shared point the other two sites are segments, and the full angle bisector
            // can stand in when they have no usable bisector. With a shared segment they are
            // points, and points without a bisector leave nothing to use.
            if (IsSegment(shared) || !vor_angle_bisector(aux, o1, o2)) return 0;
        }
        vor_full_range(aux.tmin, aux.tmax);
        const double full[2] = {-TENG_VorInfinity, TENG_VorInfinity};
        double la[2], pa[2], lb[2], pb[2];
        const int ka = VbLineParabola(aux, b1, la, pa);
        const int kb = VbLineParabola(aux, b2, lb, pb);
        (void)full;
        if (ka == 0 || kb == 0) return 0;
        // x and y are positions on the auxiliary line. The limit grows in proportion beyond 30: at
        // 300 it is 500 times the tolerance instead of 50.
        auto agree = [&](double x, double y) {
            double lim = 50 * tolerance;
            if (std::fabs(x) > 30) lim *= std::fabs(x) / 30;
            return std::fabs(x - y) <= lim;
        };
        double c1[2], c2[2];
        int m = 0;
        if (ka == 1 && kb == 1) {
            if (!agree(la[0], lb[0])) return 0;
            c1[0] = pa[0];
            c2[0] = pb[0];
            m = 1;
        } else if (ka == 1 || kb == 1) {
            if (ka == 1) {
                // One parabola gave two roots and the other a single one, so the single root is
                // paired with the nearer of the two along the auxiliary line.
                const int j = std::fabs(lb[0] - la[0]) <= std::fabs(lb[1] - la[0]) ? 0 : 1;
                c1[0] = pa[0];
                c2[0] = pb[j];
            } else {
                const int j = std::fabs(la[0] - lb[0]) <= std::fabs(la[1] - lb[0]) ? 0 : 1;
                c1[0] = pa[j];
                c2[0] = pb[0];
            }
            m = 1;
        } else {
            // Both root lists are ordered along the same auxiliary line, so equal indices belong
            // to the same point.
            c1[0] = pa[0];
            c2[0] = pb[0];
            c1[1] = pa[1];
            c2[1] = pb[1];
            m = 2;
        }
        for (int i = 0; i < m; ++i)
            if (VbInside(c1[i], w1) && VbInside(c2[i], w2)) {
                r1[n] = c1[i];
                r2[n] = c2[i];
                ++n;
            }
    }
    // Orientation: the crossing of the first bisector's tangent into the second's.
    if (orientation != 0) {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            const TENG_Point T1 = vor_bisector_direction(b1, r1[i]);
            const TENG_Point T2 = vor_bisector_direction(b2, r2[i]);
            const double c = T1.x * T2.y - T1.y * T2.x;
            // Crossings of the wrong sign are dropped and the rest moved up. A tangential contact,
            // with c equal to 0, is kept for either orientation.
            if (c * orientation < 0) continue;
            r1[k] = r1[i];
            r2[k] = r2[i];
            ++k;
        }
        n = k;
    }
    if (n == 2 && r1[1] < r1[0]) {
        std::swap(r1[0], r1[1]);
        std::swap(r2[0], r2[1]);
    }
    if (n >= 1) {
        *t1 = r1[0];
        *t2 = r2[0];
    }
    if (n == 2) {
        if (t1b) *t1b = r1[1];
        if (t2b) *t2b = r2[1];
    }
    return n;
}

void TENG_Voronoi::vor_reaim_line(TENG_VorBisector& b, double iv[2], int keptEnd, TENG_Point X, double tolerance) {
    if (vor_is_parabola(b)) return;
    double& k = iv[keptEnd];
    double& m = iv[1 - keptEnd];
    // There is no finite point to turn about, so the line keeps its direction and is moved
    // sideways until it runs through X.
    if (std::fabs(k) >= TENG_VorInfinity) {
        const double nx = -b.dy, ny = b.dx;
        const double off = (X.x - b.ox) * nx + (X.y - b.oy) * ny;
        b.ox += off * nx;
        b.oy += off * ny;
        m = (X.x - b.ox) * b.dx + (X.y - b.oy) * b.dy;
        return;
    }
    const TENG_Point K = vor_bisector_point(b, k);
    const double ex = X.x - K.x, ey = X.y - K.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    if (d > tolerance) {
        // If the kept end has the larger parameter, the direction has to run from X to K;
        // otherwise the parameters would grow the wrong way. The new origin gives K its old
        // parameter k, so only m changes: with k = 10 above m and X 4 away, m becomes 6.
        const bool kAbove = k > m;
        b.dx = kAbove ? -ex / d : ex / d;
        b.dy = kAbove ? -ey / d : ey / d;
        b.ox = K.x - k * b.dx;
        b.oy = K.y - k * b.dy;
        m = kAbove ? k - d : k + d;
    } else {
        // X is too close to the kept end to give a direction, so the line stays and only the end's
        // parameter is moved to the projection of X.
        m = (X.x - b.ox) * b.dx + (X.y - b.oy) * b.dy;
    }
}

void TENG_Voronoi::vor_parabola_to_cubic(TENG_CubicPart& part, const TENG_VorBisector& b, double t0, double t1,
                                         TENG_Point c) {
    TENG_Point P0 = vor_bisector_point(b, std::max(t0, b.tmin));
    TENG_Point P3 = vor_bisector_point(b, std::min(t1, b.tmax));
    if (t0 > t1) {  // a piece running backwards
        P0 = vor_bisector_point(b, t0);
        P3 = vor_bisector_point(b, t1);
    }
    const double sgn = b.kind == 1 ? 1.0 : -1.0;
    // M is where the tangents at the two ends meet, the control point of the quadratic curve that
    // equals the parabola arc. With p = 2, t0 = 0 and t1 = 4 it lies at 2 along the directrix and
    // 1 above it. The cubic's inner points are then two thirds of the way from each end to M.
    const double r = (t0 * t1 / b.p + b.p) / 2, mid = (t0 + t1) / 2;
    TENG_Point M{b.ox + mid * b.dx - sgn * r * b.dy, b.oy + mid * b.dy + sgn * r * b.dx};
    P0 = {P0.x + c.x, P0.y + c.y};
    P3 = {P3.x + c.x, P3.y + c.y};
    M = {M.x + c.x, M.y + c.y};
    make_cubic_part(part, P0, {(P0.x + 2 * M.x) / 3, (P0.y + 2 * M.y) / 3}, {(P3.x + 2 * M.x) / 3, (P3.y + 2 * M.y) / 3},
                    P3);
}

// d need not have unit length, since only the sign of r counts. A ray starting on the segment is a
// hit, a ray parallel to it is not, and the tolerance lengthens the segment at both ends.
bool TENG_Voronoi::vor_ray_hits_segment(TENG_Point P, TENG_Point d, const TENG_VorSite& S, double tolerance) {
    if (!(S.flags & TENG_VorSegment)) return false;
    const VbVec D{d.x, d.y}, u = VbDirection(S);
    const double den = VbCross(D, u);
    if (std::fabs(den) < 1e-10) return false;
    const VbVec w = VbSub(VbStart(S), VbVec{P.x, P.y});
    // P + r D = S.start + s u
    const double r = VbCross(w, u) / den;
    const double s = VbCross(w, D) / den;
    const double L = VbSiteLength(S);
    if (s < -tolerance || (s - tolerance) * (s - tolerance) > L * L) return false;
    return r >= 0;
}
