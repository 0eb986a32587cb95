#pragma once
// Maps the 0-to-1 progress of a sub-task into a range of a parent callback
// and tells the parent at most once per interval. The cancel state is the
// parent's.
#include <cstdint>
#include <utility>

#include "GNRC/GNRC_CancelCallback.h"

class GNRC_ProgressIntervalCallback : public GNRC_CancelCallback {
public:
    // The range is taken as an interval: a reversed pair (0.75, 0.25) covers
    // 0.25 to 0.75. The parent is not owned; interval in seconds.
    GNRC_ProgressIntervalCallback(std::pair<double, double> range, GNRC_CancelCallback* parent,
                                  double intervalSeconds);
    GNRC_ProgressIntervalCallback(double rangeStart, double rangeEnd, GNRC_CancelCallback* parent,
                                  double intervalSeconds);
    ~GNRC_ProgressIntervalCallback() override;

    void Reset() override;
    bool IsCancelled() const override;
    void SetCancelled(bool cancelled) override;
    bool OnProgress(double progress) override;

    double GetRangeStart() const { return m_start; }
    double GetRangeEnd() const { return m_end; }
    int64_t GetIntervalMilliseconds() const { return m_interval; }

private:
    void RestartClock();

    double m_start;
    double m_end;
    GNRC_CancelCallback* m_parent;
    int64_t m_interval;    // milliseconds
    int64_t m_lastReport;  // milliseconds of GNRC_Clock
};
