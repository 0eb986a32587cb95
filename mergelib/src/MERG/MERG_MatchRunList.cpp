/*
 * Appends runs, extending the last one where the new run continues it, and records the latest end
 * per side even when merging.
 */
#include "MERG/MERG_MatchRunList.h"

void MERG_MatchRunList::Append(const MERG_MatchRun& run) {
    (run.side ? m_lastEnd1 : m_lastEnd0) = run.last;
    if (!m_runs.empty()) {
        MERG_MatchRun& last = m_runs.back();
        if (last.side == run.side && run.first == last.last + 1) {
            last.last = run.last;
            return;
        }
    }
    m_runs.push_back(run);
}

void MERG_MatchRunList::Clear() {
    m_runs.clear();
    m_lastEnd0 = m_lastEnd1 = 0;
}
