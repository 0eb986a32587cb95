/*
 * Scales the 0-to-1 progress of a sub-task linearly into m_start to m_end and hands it to the
 * parent, dropping reports that follow the last one too closely. With a parent, the cancel state
 * is read from the parent, while SetCancelled writes it to both. RestartClock lets the first
 * report after construction or Reset pass.
 */
#include "GNRC/GNRC_ProgressIntervalCallback.h"

#include <algorithm>
#include <cmath>

#include "GNRC/GNRC_Clock.h"

GNRC_ProgressIntervalCallback::GNRC_ProgressIntervalCallback(std::pair<double, double> range,
                                                             GNRC_CancelCallback* parent, double intervalSeconds)
    : GNRC_ProgressIntervalCallback(range.first, range.second, parent, intervalSeconds) {}

GNRC_ProgressIntervalCallback::GNRC_ProgressIntervalCallback(double rangeStart, double rangeEnd,
                                                             GNRC_CancelCallback* parent, double intervalSeconds)
    : m_start(std::min(rangeStart, rangeEnd)),
      m_end(std::max(rangeStart, rangeEnd)),
      m_parent(parent),
      m_interval(0),
      m_lastReport(0) {
    // A zero, negative, NaN or infinite interval leaves m_interval at 0, which lets every report
    // through. The cap keeps the conversion within int64_t; 0.5 seconds gives 500.
    double ms = intervalSeconds * 1000.0;
    if (ms > 0 && std::isfinite(ms)) m_interval = static_cast<int64_t>(std::min(ms, 1e15));
    RestartClock();
    if (m_parent) m_parent->SetProgress(m_start);
}

GNRC_ProgressIntervalCallback::~GNRC_ProgressIntervalCallback() = default;

// Places the last report one interval and one millisecond in the past, so
// the next report goes through even when the clock has not moved.
void GNRC_ProgressIntervalCallback::RestartClock() { m_lastReport = GNRC_Clock::NowMilliseconds() - m_interval - 1; }

void GNRC_ProgressIntervalCallback::Reset() {
    GNRC_CancelCallback::Reset();
    if (m_parent) {
        m_parent->Reset();
        // Set after the parent's Reset so that the start of the range is the value that stays.
        m_parent->SetProgress(m_start);
    }
    RestartClock();
}

bool GNRC_ProgressIntervalCallback::IsCancelled() const {
    return m_parent ? m_parent->IsCancelled() : GNRC_CancelCallback::IsCancelled();
}

void GNRC_ProgressIntervalCallback::SetCancelled(bool cancelled) {
    GNRC_CancelCallback::SetCancelled(cancelled);
    if (m_parent) m_parent->SetCancelled(cancelled);
}

bool GNRC_ProgressIntervalCallback::OnProgress(double progress) {
    if (!m_parent) return false;
    const int64_t now = GNRC_Clock::NowMilliseconds();
    // A dropped report still returns the parent's cancel state, so cancellation does not wait for
    // the interval. With 500 ms, a report 500 ms after the last is dropped and one after 501 ms
    // passes.
    if (m_interval != 0 && now - m_lastReport <= m_interval) return m_parent->IsCancelled();
    // Keep the mapped value inside the range.
    const double x = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // In the range 0.25 to 0.75, a progress of 0.2 becomes 0.25 + 0.2 * 0.5 = 0.35.
    const double y = m_start + x * (m_end - m_start);
    // A true result is recorded as a cancel on the parent, so the return value below and later
    // calls can see it.
    if (m_parent->OnProgress(y)) m_parent->SetCancelled(true);
    m_parent->SetProgress(y);
    if (m_interval != 0) m_lastReport = now;
    return m_parent->IsCancelled();
}
