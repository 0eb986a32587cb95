#pragma once
// The tolerances with which two page elements are compared: how far apart two
// coordinates (in points of page space) and two colorant tints may lie and
// still count as equal, and whether overprint takes part in the colour test.
#include <cstdint>

struct MERG_ComparatorSettings {
    static constexpr double kDefaultPositionTolerance = 0.06;
    static constexpr double kDefaultColorTolerance = 0.01171875;

    MERG_ComparatorSettings() = default;
    MERG_ComparatorSettings(double position, double color, bool ignore) { Init(position, color, ignore); }

    void Init(double position, double color, bool ignore);
    void SetPositionTolerance(double tolerance) { positionTolerance = tolerance; }
    void SetColorTolerance(double tolerance) { colorTolerance = tolerance; }
    void SetIgnoreOverprint(bool ignore) { ignoreOverprint = ignore ? 1 : 0; }

    // Both tolerances within 1/65535 of each other and the same flag.
    bool operator==(const MERG_ComparatorSettings& other) const;
    bool operator!=(const MERG_ComparatorSettings& other) const { return !(*this == other); }

    double positionTolerance = kDefaultPositionTolerance;
    double colorTolerance = kDefaultColorTolerance;
    // Non-zero: overprint flags and the overprint mode take no part in the
    // colour test.
    std::int32_t ignoreOverprint = 1;
};
