/*
 * Converts and divides with the range tests placed before the casts, since casting an out-of-range
 * double to an integer is undefined.
 */
#include "REND/REND_Fixed.h"

#include <cmath>
#include <limits>

REND_Fixed REND_FixedFromDouble(double v) {
    // Truncation toward zero follows, so 1.5 becomes 98304 and -1.5 becomes -98303.
    double s = v * 65536.0 + 0.5;
    if (std::isnan(s)) return 0;
    if (s >= 2147483647.0) return std::numeric_limits<REND_Fixed>::max();
    if (s <= -2147483648.0) return std::numeric_limits<REND_Fixed>::min();
    return static_cast<REND_Fixed>(s);
}

REND_Fixed REND_FixedDivide(REND_Fixed a, REND_Fixed b) {
    if (b == 0) {
        if (a == 0) return 0;
        return a > 0 ? std::numeric_limits<REND_Fixed>::max() : std::numeric_limits<REND_Fixed>::min();
    }
    // One divided by two is 65536 * 65536 / 131072 = 32768, a half.
    std::int64_t q = (static_cast<std::int64_t>(a) * 65536) / static_cast<std::int64_t>(b);
    return static_cast<REND_Fixed>(q);
}

namespace {
constexpr double kIntLimit = 1073741824.0;  // 2^30
}

std::int32_t REND_FloorToInt(double v) {
    // Written as a negation so that a NaN, which fails every comparison, also takes this branch.
    if (!(v > -kIntLimit)) return -static_cast<std::int32_t>(kIntLimit);
    if (v >= kIntLimit) return static_cast<std::int32_t>(kIntLimit);
    return static_cast<std::int32_t>(std::floor(v));
}

std::int32_t REND_TruncToInt(double v) {
    if (!(v > -kIntLimit)) return -static_cast<std::int32_t>(kIntLimit);
    if (v >= kIntLimit) return static_cast<std::int32_t>(kIntLimit);
    return static_cast<std::int32_t>(v);
}
