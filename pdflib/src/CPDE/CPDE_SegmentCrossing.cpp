/*
 * Finds where a segment meets an axis-parallel line and widens the caller's range by it. Both
 * entry points share Cross and differ only in which coordinate they pass as a. The range is only
 * ever widened, so the caller must initialise it and can accumulate over many segments.
 */
#include "CPDE/CPDE_SegmentCrossing.h"

#include <algorithm>
#include <cmath>

#include "GRPH/GRPH_Point.h"

namespace {

constexpr double kTolerance = 1.5259021896696422e-05;

// Crossing along axis a (the coordinate compared with c) and reporting the
// other coordinate b.
void Cross(double a0, double b0, double a1, double b1, double c, double& low, double& high) {
    double da = a1 - a0, db = b1 - b0;
    if (std::fabs(da) >= kTolerance) {
        // From y 0 to 10 and x 0 to 20 with c = 5, s is 0.5 and x = 10 joins the range.
        double s = (c - a0) / da;
        if (s < 0 || s > 1) return;
        double b = b0 + s * db;
        low = std::min(low, b);
        high = std::max(high, b);
        return;
    }
    double d = a0 - c;
    if (d >= -kTolerance && d <= kTolerance) {
        low = std::min({low, b0, b1});
        high = std::max({high, b0, b1});
    }
}

}  // namespace

void CPDE_SegmentCrossingHorizontal(const GRPH_Line& segment, double c, double& low, double& high) {
    Cross(segment.p0.y, segment.p0.x, segment.p1.y, segment.p1.x, c, low, high);
}

void CPDE_SegmentCrossingVertical(const GRPH_Line& segment, double c, double& low, double& high) {
    Cross(segment.p0.x, segment.p0.y, segment.p1.x, segment.p1.y, c, low, high);
}
