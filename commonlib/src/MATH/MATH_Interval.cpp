/*
 * Clamps values into closed intervals, singly or in arrays, whatever the order of the bounds: 7
 * clipped to (5, 2) becomes 5.
 */
#include "MATH/MATH_Interval.h"

double MATH_Interval::Clip(double v) const {
    double lo = Min();
    double hi = Max();
    if (!(v >= lo)) return lo;  // also catches NaN
    if (v > hi) return hi;
    return v;
}

void MATH_Interval::Clip(double* values, int count) const {
    for (int i = 0; i < count; ++i) values[i] = Clip(values[i]);
}

void MATH_ClipToIntervals(const std::vector<MATH_Interval>& intervals, double* values, int pointCount) {
    const std::size_t k = intervals.size();
    for (int i = 0; i < pointCount; ++i)
        for (std::size_t j = 0; j < k; ++j) {
            // With three intervals, value 1 of point 2 lies at 2·3 + 1 = 7.
            double& v = values[static_cast<std::size_t>(i) * k + j];
            v = intervals[j].Clip(v);
        }
}
