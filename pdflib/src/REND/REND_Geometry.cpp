/*
 * Works out orientation, edge steps, parallel bands, quadratic roots and clipped polygons, without
 * state shared between calls. The orientation test exists in fixed point and in doubles with the
 * same steps and sign. REND_ExtensionPolygon builds a triangle or quadrilateral and has
 * REND_ClipPolygonToRect cut it; the other functions stand alone.
 */
#include "REND/REND_Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Lets the first corner with a nonzero cross product decide for the whole outline, which suits
// convex polygons; a negative product gives true. For (0,0), (0,1), (1,1) the edges are (0,1) and
// (1,0), the product is 0 * 0 - 1 * 1 = -1 and the result true. Fewer than three points, or points
// all in one line, also give true.
template <class P>
bool FixedOrientation(const P* points, int count) {
    if (count <= 2) return true;
    for (int k = 0; k + 2 < count; ++k) {
        REND_Fixed dx0 = REND_FixedSub(points[k + 1].x, points[k].x);
        REND_Fixed dy0 = REND_FixedSub(points[k + 1].y, points[k].y);
        REND_Fixed dx1 = REND_FixedSub(points[k + 2].x, points[k + 1].x);
        REND_Fixed dy1 = REND_FixedSub(points[k + 2].y, points[k + 1].y);
        std::int64_t mx = std::llabs(static_cast<long long>(dx0));
        std::int64_t my = std::llabs(static_cast<long long>(dy0));
        // Dividing the first edge by its larger component makes that component about 1, so that
        // short edges do not vanish in the 16-bit shift of the products. The cap covers a
        // difference of -2^31, whose magnitude does not fit 32 bits.
        REND_Fixed m = static_cast<REND_Fixed>(std::min<std::int64_t>(std::max(mx, my), 0x7FFFFFFF));
        if (m != 0) {
            dx0 = REND_FixedDivide(dx0, m);
            dy0 = REND_FixedDivide(dy0, m);
        }
        // Subtracted in 64 bits, as the difference of two 32-bit values could wrap and flip the
        // sign.
        std::int64_t cross = static_cast<std::int64_t>(REND_FixedMultiply(dx0, dy1)) -
                             static_cast<std::int64_t>(REND_FixedMultiply(dy0, dx1));
        if (cross != 0) return cross < 0;
    }
    return true;
}

}  // namespace

bool REND_IsNegativelyOriented(const REND_FixedPoint* points, int count) { return FixedOrientation(points, count); }
bool REND_IsNegativelyOriented(const REND_Vertex* points, int count) { return FixedOrientation(points, count); }

bool REND_IsNegativelyOriented(const GRPH_Point* points, int count) {
    if (count <= 2) return true;
    for (int k = 0; k + 2 < count; ++k) {
        double dx0 = points[k + 1].x - points[k].x;
        double dy0 = points[k + 1].y - points[k].y;
        double dx1 = points[k + 2].x - points[k + 1].x;
        double dy1 = points[k + 2].y - points[k + 1].y;
        // Dividing by a positive number changes the size of the cross product but not its sign.
        double m = std::max(std::fabs(dx0), std::fabs(dy0));
        if (m != 0) {
            dx0 /= m;
            dy0 /= m;
        }
        double cross = dx0 * dy1 - dy0 * dx1;
        if (cross != 0) return cross < 0;
    }
    return true;
}

// Prepares an edge for stepping: current receives x and the first n values interpolated at y,
// increment their change. Edges of a row or more, level edges and the rest are handled apart,
// because a slope per row is unusable for small heights. A y beyond the ends is not clamped but
// extrapolated.
void REND_SetupEdge(const REND_Vertex& from, const REND_Vertex& to, REND_Vertex& current, REND_Vertex& increment,
                    REND_Fixed y, int n) {
    n = std::clamp(n, 0, REND_Vertex::kMaxValues);
    std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
    current.y = y;
    increment.y = REND_FixedOne;
    if (dy >= REND_FixedOne) {
        std::int64_t dist = static_cast<std::int64_t>(y) - from.y;
        double rows = static_cast<double>(dy);
        auto setup = [&](REND_Fixed a, REND_Fixed b, REND_Fixed& cur, REND_Fixed& inc) {
            // Numerator and rows are both raw 16.16 units, so their ratio is the true slope. For x
            // from 0 to 10 over 4 rows the increment is 2.5, and one row below the start current
            // is 2.5.
            inc = REND_FixedFromDouble((static_cast<double>(b) - static_cast<double>(a)) / rows);
            cur = REND_FixedAdd(a, static_cast<REND_Fixed>((static_cast<std::int64_t>(inc) * dist) >> 16));
        };
        setup(from.x, to.x, current.x, increment.x);
        for (int i = 0; i < n; ++i) setup(from.value[i], to.value[i], current.value[i], increment.value[i]);
        return;
    }
    if (dy == 0) {
        // A level edge has no slope to divide out, so increment is the whole difference and
        // current stays at the start.
        increment.x = REND_FixedSub(to.x, from.x);
        current.x = from.x;
        for (int i = 0; i < n; ++i) {
            increment.value[i] = REND_FixedSub(to.value[i], from.value[i]);
            current.value[i] = from.value[i];
        }
        return;
    }
    const REND_Fixed k1024 = REND_FixedFromInt(1024);
    // The fraction of the edge covered at y. Scaling both terms by 1024 keeps precision for tiny
    // heights: a quarter row into an edge half a row high is 256 / 512 = 0.5. The distance from
    // from.y must stay below 32 rows, or the scaled value wraps.
    REND_Fixed t = REND_FixedDivide(REND_FixedMultiply(REND_FixedSub(y, from.y), k1024),
                                    REND_FixedMultiply(static_cast<REND_Fixed>(dy), k1024));
    auto setup = [&](REND_Fixed a, REND_Fixed b, REND_Fixed& cur, REND_Fixed& inc) {
        // The whole difference again, not a step per row.
        inc = REND_FixedSub(b, a);
        cur = REND_FixedAdd(a, static_cast<REND_Fixed>((static_cast<std::int64_t>(inc) * t) >> 16));
    };
    setup(from.x, to.x, current.x, increment.x);
    for (int i = 0; i < n; ++i) setup(from.value[i], to.value[i], current.value[i], increment.value[i]);
}

// Cuts the lines through p and q with direction u at two opposite sides of the box, giving two
// corners on the line of p and then two on that of q. The larger component of u picks the sides
// and is the divisor, so the slope is at most 1 in magnitude; u must not be zero. With u = (2, 1),
// p = (0, 0), q above p and x from 0 to 10, the first corners are (0, 0) and (10, 5).
void REND_BandInBox(const GRPH_Point& u, const GRPH_Point& p, const GRPH_Point& q, const GRPH_Rect& box,
                    GRPH_Point corners[4]) {
    if (std::fabs(u.x) >= std::fabs(u.y)) {
        // Swapping the sides when q has the smaller y keeps the turning direction of the corners
        // the same for a q offset at right angles to u.
        double first = q.y < p.y ? box.x1 : box.x0;
        double second = q.y < p.y ? box.x0 : box.x1;
        auto at = [&](const GRPH_Point& s, double x) { return GRPH_Point(x, s.y + (x - s.x) * u.y / u.x); };
        corners[0] = at(p, first);
        corners[1] = at(p, second);
        corners[2] = at(q, second);
        corners[3] = at(q, first);
    } else {
        double first = box.y1;
        double second = box.y0;
        auto at = [&](const GRPH_Point& s, double y) { return GRPH_Point(s.x + (y - s.y) * u.x / u.y, y); };
        corners[0] = at(p, first);
        corners[1] = at(p, second);
        corners[2] = at(q, second);
        corners[3] = at(q, first);
    }
}

// Finds the real roots with lo <= hi. With a = 0 the equation is linear and both results are -c /
// b. On false, lo and hi are left as they were.
bool REND_SolveQuadratic(double a, double b, double c, double& lo, double& hi) {
    double a2 = 2 * a;
    if (a2 != 0) {
        double disc = b * b - 4 * a * c;
        // The negated test refuses a NaN discriminant as well as a negative one.
        if (!(disc >= 0)) return false;
        // The absolute value keeps lo <= hi for a negative a: a = -1, b = 0, c = 4 gives h = 2 and
        // the roots -2 and 2.
        double h = std::fabs(std::sqrt(disc) / a2);
        double m = -b / a2;
        lo = m - h;
        hi = m + h;
        return true;
    }
    if (b == 0) return false;
    lo = hi = -c / b;
    return true;
}

// Cuts the polygon by one side at a time (Sutherland-Hodgman), each pass reading a and filling b.
// A point is stride doubles, x and y first, and the others are interpolated along with them. The
// rectangle must have x0 <= x1 and y0 <= y1, and out needs room for count + 4 points. The result
// is 0 when nothing remains.
int REND_ClipPolygonToRect(const double* in, int count, int stride, const GRPH_Rect& rect, double* out) {
    std::size_t s = static_cast<std::size_t>(stride);
    std::vector<double> a(in, in + static_cast<std::size_t>(count) * s);
    std::vector<double> b;
    // Sides: keep x >= x0, x <= x1, y >= y0, y <= y1.
    for (int side = 0; side < 4 && !a.empty(); ++side) {
        int axis = side < 2 ? 0 : 1;
        double bound = side == 0 ? rect.x0 : side == 1 ? rect.x1 : side == 2 ? rect.y0 : rect.y1;
        bool keepAbove = side == 0 || side == 2;
        auto inside = [&](const double* p) { return keepAbove ? p[axis] >= bound : p[axis] <= bound; };
        b.clear();
        std::size_t n = a.size() / s;
        for (std::size_t k = 0; k < n; ++k) {
            const double* cur = &a[k * s];
            const double* nxt = &a[((k + 1) % n) * s];
            bool ci = inside(cur), ni = inside(nxt);
            if (ci) b.insert(b.end(), cur, cur + s);
            if (ci != ni) {
                // One end is inside and the other is not, so the coordinates differ and the
                // divisor is not 0. From 0 to 10 with the bound at 4, f is 0.4.
                double f = (bound - cur[axis]) / (nxt[axis] - cur[axis]);
                for (std::size_t j = 0; j < s; ++j) b.push_back(cur[j] + (nxt[j] - cur[j]) * f);
                // Set exactly, so that rounding in the interpolation cannot leave the cut point
                // just beyond the side.
                b[b.size() - s + static_cast<std::size_t>(axis)] = bound;
            }
        }
        a.swap(b);
    }
    std::size_t n = a.size() / s;
    // A convex polygon cut by four sides gains at most four points.
    n = std::min(n, static_cast<std::size_t>(count) + 4);
    std::copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n * s), out);
    return static_cast<int>(n);
}

// Returns the number of points put in out, which is 0 when the region misses the rectangle, or
// when the rays do not meet ahead and one direction is zero.
int REND_ExtensionPolygon(const GRPH_Point& p, const GRPH_Point& q, const GRPH_Point& dp, const GRPH_Point& dq,
                          const GRPH_Rect& rect, GRPH_Point out[10]) {
    // The region is the quadrilateral p, q, q + L dq, p + L dp cut by the
    // rectangle, L reaching beyond the rectangle for rays that do not meet
    // ahead, else the triangle up to their meeting point.
    double cross = dp.x * dq.y - dp.y * dq.x;
    GRPH_Point chord = q - p;
    GRPH_Point far[2];
    int farCount = 2;
    bool meet = false;
    if (cross != 0) {
        // p + s dp = q + r dq.
        double s = (chord.x * dq.y - chord.y * dq.x) / cross;
        double r = (chord.x * dp.y - chord.y * dp.x) / cross;
        // Both factors positive means that the rays meet ahead of p and q. For p = (0,0), dp =
        // (1,1), q = (4,0), dq = (-1,1), cross is 2, s and r are 2 and the meeting point is (2,2).
        if (s > 0 && r > 0 && std::isfinite(s) && std::isfinite(r)) {
            far[0] = p + dp * s;
            farCount = 1;
            meet = true;
        }
    }
    if (!meet) {
        double span = std::fabs(rect.x1 - rect.x0) + std::fabs(rect.y1 - rect.y0);
        // At least the distance along either axis from p or q to the farthest point of the
        // rectangle; the added 1 keeps it positive for an empty one.
        double reach = span + std::fabs(p.x - rect.x0) + std::fabs(p.y - rect.y0) + std::fabs(q.x - rect.x0) +
                       std::fabs(q.y - rect.y0) + 1.0;
        double lp = std::max(std::fabs(dp.x), std::fabs(dp.y));
        double lq = std::max(std::fabs(dq.x), std::fabs(dq.y));
        if (!(lp > 0) || !(lq > 0)) return 0;
        // The far point on q's ray comes first, so that p, q, far[0], far[1] run round the outline
        // instead of crossing it.
        far[0] = q + dq * (2 * reach / lq);
        far[1] = p + dp * (2 * reach / lp);
    }
    double poly[4 * 2];
    int n = 0;
    auto put = [&](const GRPH_Point& a) {
        poly[2 * n] = a.x;
        poly[2 * n + 1] = a.y;
        ++n;
    };
    put(p);
    put(q);
    for (int k = 0; k < farCount; ++k) put(far[k]);
    for (double v : poly)
        if (!std::isfinite(v)) return 0;
    // The clipper expects ordered bounds, while rect may come with its corners swapped.
    GRPH_Rect r(std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
                std::max(rect.y0, rect.y1));
    double clipped[(4 + 4) * 2];
    int m = REND_ClipPolygonToRect(poly, n, 2, r, clipped);
    m = std::min(m, 10);
    for (int k = 0; k < m; ++k) out[k] = GRPH_Point(clipped[2 * k], clipped[2 * k + 1]);
    return m;
}
