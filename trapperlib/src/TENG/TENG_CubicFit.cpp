/*
 * Fits a cubic to sample points by least squares, and cuts a cubic into pieces whose control
 * polygon does not turn back too sharply. The fit fixes the end points and tangent directions, and
 * alternates between solving for the two handle lengths and improving the samples' parameters. The
 * splitting rests on a regularity test that can also change its cubic, moving a short handle onto
 * its end point.
 */
#include "TENG/TENG_CubicFit.h"

#include <cmath>

// u holds n - 2 values, u[i - 1] belonging to Q[i], and is refined in place even when the fit
// fails. With n = 2 the sums stay zero and the determinant test returns 0 before out is written.
int fit_cubic(TENG_Point T0, TENG_Point T3, const TENG_Point* Q, int n, double* u, double tol, TENG_CubicPart& out) {
    const TENG_Point P0 = Q[0], P3 = Q[n - 1];
    for (int attempt = 0; attempt < 4; ++attempt) {
        double C11 = 0, C22 = 0, C12 = 0, X1 = 0, X2 = 0;
        const double tt = TENG_Dot(T0, T3);
        for (int i = 1; i < n - 1; ++i) {
            const double t = u[i - 1], s = 1 - t;
            const double B0 = s * s * s, B1 = 3 * t * s * s, B2 = 3 * t * t * s, B3 = t * t * t;
            // The squared tangent lengths are left out of these sums, which holds for tangents of
            // length 1.
            C11 += B1 * B1;
            C22 += B2 * B2;
            C12 += B1 * B2 * tt;
            const TENG_Point r = Q[i] - ((B0 + B1) * P0 + (B2 + B3) * P3);
            X1 += B1 * TENG_Dot(T0, r);
            X2 += B2 * TENG_Dot(T3, r);
        }
        const double det = C11 * C22 - C12 * C12;
        // A single inner point with parallel unit tangents ends here: at t = 0.5 both weights are
        // 0.375, all three sums have size 0.140625, and they cancel.
        if (std::fabs(det) < 1e-10) return 0;
        const double alpha = (X1 * C22 - X2 * C12) / det;
        const double beta = (C11 * X2 - C12 * X1) / det;
        make_cubic_part(out, P0, P0 + alpha * T0, P3 + beta * T3, P3);
        double err = 0;
        for (int i = 1; i < n - 1; ++i) err = std::max(err, TENG_Len2(cubic_point_at(out, u[i - 1]) - Q[i]));
        if (err <= tol * tol) return (alpha < 0 || beta > 0) ? 2 : 1;
        if (attempt == 3) break;
        for (int i = 1; i < n - 1; ++i) {
            const double t = u[i - 1];
            const TENG_Point d = cubic_point_at(out, t) - Q[i];
            const TENG_Point d1 = cubic_derivative_at(out, t);
            const double s = 1 - t;
            const TENG_Point d2{6 * (s * (out.x2 - 2 * out.x1 + out.x0) + t * (out.x3 - 2 * out.x2 + out.x1)),
                                6 * (s * (out.y2 - 2 * out.y1 + out.y0) + t * (out.y3 - 2 * out.y2 + out.y1))};
            // Newton step towards the parameter where the curve is nearest to the sample, that is,
            // where d is perpendicular to d1.
            const double den = TENG_Dot(d1, d1) + TENG_Dot(d, d2);
            if (std::fabs(den) > 1e-10) u[i - 1] = t - TENG_Dot(d, d1) / den;
        }
    }
    return 0;
}

int cubic_is_regular(TENG_CubicPart& c, double a, double b) {
    TENG_Point P0 = c.P(0), P1 = c.P(1), P2 = c.P(2), P3 = c.P(3);
    const TENG_Point L1 = P1 - P0, L2 = P2 - P1, L3 = P3 - P2;
    if (TENG_Dot(L1, L2) >= 0 && TENG_Dot(L1, P3 - P1) >= 0 && TENG_Dot(L2, L3) >= 0) return 1;
    // With a middle leg longer than 2a, the condition on P3 - P1 is waived.
    if (TENG_Len2(L2) > 4 * a * a && TENG_Dot(L1, L2) >= 0 && TENG_Dot(L2, L3) >= 0) return 1;
    if (b < 1e-40) return 0;
    auto cosAbove = [](TENG_Point x, TENG_Point y) {
        const double l = std::sqrt(TENG_Len2(x) * TENG_Len2(y));
        return l > 0 && TENG_Dot(x, y) / l > -0.707;
    };
    // b is a squared length. The handle stays moved even when the answer is 0.
    if (TENG_Len2(L1) < b) {
        c.SetP(1, P0);
        P1 = P0;
        const TENG_Point v = P2 - P0;
        if (TENG_Dot(v, L3) >= 0) return 1;
        if (TENG_Len2(v) > b) {
            if (TENG_Len2(L3) < b) {
                c.SetP(2, P3);
                return 1;
            }
            if (TENG_Len2(L3) == b) return 0;
            return cosAbove(v, L3) ? 1 : 0;
        }
        // P2 lies on P0 as well and points backwards: split further.
        return 0;
    }
    if (TENG_Len2(L3) < b) {
        c.SetP(2, P3);
        const TENG_Point v = P3 - P1;
        if (TENG_Dot(v, L1) >= 0) return 1;
        if (TENG_Len2(v) <= b) return 0;
        return cosAbove(v, L1) ? 1 : 0;
    }
    return 0;
}

int split_cubic_regular(TENG_CubicPart& c, double a, double b, TENG_CubicPart& tail, int& bothRegular) {
    bothRegular = 0;
    if (cubic_is_regular(c, a, b)) return 1;
    const TENG_CubicPart orig = c;
    double p = 1, q = 0.5;
    TENG_CubicPart head;
    // Halves p from 0.5 until the head is regular, which leaves q at p / 2. If 0.25 is the first
    // success, 0.5 has failed, and the search below starts midway at 0.375.
    for (int i = 0; i < 60; ++i) {
        p -= q;
        q /= 2;
        cubic_subcurve(orig, 0, p, head);
        if (cubic_is_regular(head, a, b)) break;
    }
    TENG_CubicPart t;
    cubic_subcurve(orig, p, 1, t);
    if (cubic_is_regular(t, a, b)) {
        c = head;
        tail = t;
        bothRegular = 1;
        return 0;
    }
    double best = p;
    p = best + q;
    for (int step = 0; step < 5; ++step) {
        TENG_CubicPart h2, t2;
        cubic_subcurve(orig, 0, p, h2);
        cubic_subcurve(orig, p, 1, t2);
        q /= 2;
        const bool hr = cubic_is_regular(h2, a, b) != 0;
        const bool tr = cubic_is_regular(t2, a, b) != 0;
        if (hr && tr) {
            c = h2;
            tail = t2;
            bothRegular = 1;
            return 0;
        }
        if (hr) {
            best = p;
            p += q;
        } else if (tr) {
            p -= q;
        } else {
            break;
        }
    }
    cubic_subcurve(orig, 0, best, c);
    cubic_subcurve(orig, best, 1, tail);
    // Called for their effect on short handles; the answers are dropped, and bothRegular = 0 tells
    // the caller that a piece may need another split.
    cubic_is_regular(c, a, b);
    cubic_is_regular(tail, a, b);
    bothRegular = 0;
    return 0;
}
