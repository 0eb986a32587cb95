/*
 * Measures how a matrix stretches two axis-parallel extents, and builds index lists that move one
 * list item while those between shift by one place.
 */
#include "MATH/MATH_Utils.h"

#include <algorithm>
#include <cmath>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"

std::pair<double, double> MATH_GetScale(const GRPH_Matrix& m, const std::pair<double, double>& extent) {
    double ux = extent.first, uy = 0.0;
    double vx = 0.0, vy = extent.second;
    m.TransformVector(ux, uy);
    m.TransformVector(vx, vy);
    double lu = std::sqrt(ux * ux + uy * uy);
    double lv = std::sqrt(vx * vx + vy * vy);
    if (ux * vx + uy * vy < 1e-6) return {lu, lv};
    double alpha = uy > 1e-6 ? std::atan2(uy, ux) : 0.0;
    double beta = std::atan2(vy, vx);
    // The sine turns each length into the height over the other axis: images (1, 0) and (1, 1)
    // give 0.707 and 1.
    double s = std::fabs(std::sin(beta - alpha));
    return {s * lu, s * lv};
}

double MATH_GetMinScale(const GRPH_Matrix& m, double w) {
    std::pair<double, double> s = MATH_GetScale(m, {w, w});
    return std::min(s.first, s.second);
}

namespace {
std::vector<int> Identity(int n) {
    // A negative n gives an empty list; cast directly, it would become a huge size.
    std::vector<int> v(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}
}  // namespace

std::vector<int> MATH_MoveForwardPermutation(int n, int lo, int hi) {
    GLIB_ASSERT(0 <= lo && lo < hi && hi < n);
    std::vector<int> v = Identity(n);
    // For n = 5, lo = 1, hi = 3 the result is 0, 2, 3, 1, 4.
    for (int i = lo; i < hi; ++i) v[static_cast<size_t>(i)] = i + 1;
    v[static_cast<size_t>(hi)] = lo;
    return v;
}

std::vector<int> MATH_MoveBackwardPermutation(int n, int lo, int hi) {
    GLIB_ASSERT(0 <= lo && lo < hi && hi < n);
    std::vector<int> v = Identity(n);
    // The inverse of the forward move: the same arguments give 0, 3, 1, 2, 4.
    for (int i = lo + 1; i <= hi; ++i) v[static_cast<size_t>(i)] = i - 1;
    v[static_cast<size_t>(lo)] = hi;
    return v;
}
