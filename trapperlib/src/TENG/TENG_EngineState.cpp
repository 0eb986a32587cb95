/*
 * Finds the engine state the calling thread works with, and builds cancel polling and timing on
 * it. The bindings of a thread form a doubly linked list whose newest end is thread_local;
 * TENG_Engine reads the state there, or the thread's own when the list is empty. Polling and
 * profile scopes ask TENG_Engine at each use, so they follow the newest binding.
 */
#include "TENG/TENG_EngineState.h"

#include <chrono>

#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_Clock.h"

void TENG_EngineState::Reset() { *this = TENG_EngineState(); }

std::int64_t TENG_EngineState::NowMilliseconds() const {
    return clock ? clock() : GNRC_Clock::NowMilliseconds();
}

namespace {
// The last binding in force on this thread, and the thread's own state.
thread_local TENG_EngineBinding* t_lastBinding = nullptr;
thread_local TENG_EngineState t_ownState;
}  // namespace

TENG_EngineState& TENG_Engine() { return t_lastBinding ? *t_lastBinding->m_state : t_ownState; }

TENG_EngineBinding::TENG_EngineBinding(TENG_EngineState& state) : m_state(&state), m_previous(t_lastBinding) {
    if (m_previous) m_previous->m_next = this;
    t_lastBinding = this;
}

// Unlinks from any place in the list: of A, B, C, ending B joins A to C and leaves C in force,
// while ending C puts B back in force.
TENG_EngineBinding::~TENG_EngineBinding() {
    if (m_next)
        m_next->m_previous = m_previous;
    else
        t_lastBinding = m_previous;
    if (m_previous) m_previous->m_next = m_next;
}

void TENG_PollCancel() {
    GNRC_CancelCallback* cb = TENG_Engine().cancel;
    if (cb) cb->ReportProgress(cb->GetProgress());
}

TENG_ProfileScope::TENG_ProfileScope(double& seconds, long& calls, int& depth) {
    // With profiling off both pointers stay null, so the destructor touches no counter even if
    // profiling has been turned on meanwhile.
    if (!TENG_Engine().profile.on) return;
    if (depth++ > 0) {
        m_depth = &depth;
        return;
    }
    ++calls;
    m_seconds = &seconds;
    m_depth = &depth;
    m_start = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
}

TENG_ProfileScope::~TENG_ProfileScope() {
    if (m_depth) --*m_depth;
    if (!m_seconds) return;
    const std::int64_t end = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    *m_seconds += static_cast<double>(end - m_start) * 1e-9;
}
