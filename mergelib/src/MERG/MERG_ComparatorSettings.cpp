/*
 * Stores tolerances and the overprint flag, and compares two sets with a little slack on the
 * tolerances, so that values changed slightly by rounding still match.
 */
#include "MERG/MERG_ComparatorSettings.h"

#include <cmath>

void MERG_ComparatorSettings::Init(double position, double color, bool ignore) {
    positionTolerance = position;
    colorTolerance = color;
    ignoreOverprint = ignore ? 1 : 0;
}

bool MERG_ComparatorSettings::operator==(const MERG_ComparatorSettings& other) const {
    const double tolerance = 1.0 / 65535.0;
    return std::fabs(positionTolerance - other.positionTolerance) <= tolerance &&
           std::fabs(colorTolerance - other.colorTolerance) <= tolerance && ignoreOverprint == other.ignoreOverprint;
}
