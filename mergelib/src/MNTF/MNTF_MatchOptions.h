#pragma once
// The options with which the compare finds two page elements equal: how far
// apart two coordinates (default user-space units, after transformation) and
// two tints of one colorant may lie, and whether overprint takes part in the
// colour test. The compare keeps overprint in the test.
#include "MERG/MERG_ComparatorSettings.h"

class MNTF_MatchOptions {
public:
    static constexpr double kDefaultPositionTolerance = 0.06;
    static constexpr double kDefaultTintTolerance = 0.01171875;  // 3/256

    MNTF_MatchOptions() = default;
    MNTF_MatchOptions(double positionTolerance, double tintTolerance, bool ignoreOverprint)
        : m_positionTolerance(positionTolerance), m_tintTolerance(tintTolerance), m_ignoreOverprint(ignoreOverprint) {}

    double GetPositionTolerance() const { return m_positionTolerance; }
    double GetTintTolerance() const { return m_tintTolerance; }
    bool GetIgnoreOverprint() const { return m_ignoreOverprint; }
    void SetPositionTolerance(double tolerance) { m_positionTolerance = tolerance; }
    void SetTintTolerance(double tolerance) { m_tintTolerance = tolerance; }
    void SetIgnoreOverprint(bool ignore) { m_ignoreOverprint = ignore; }

    // The same options as the element comparator and the identifier table take them.
    MERG_ComparatorSettings ComparatorSettings() const {
        return MERG_ComparatorSettings(m_positionTolerance, m_tintTolerance, m_ignoreOverprint);
    }

private:
    double m_positionTolerance = kDefaultPositionTolerance;
    double m_tintTolerance = kDefaultTintTolerance;
    bool m_ignoreOverprint = false;
};
