#pragma once
// Small pieces every fuzz target shares: silencing the trace output (a fatal
// trace still throws GLIB_FatalException, which no target catches), asking a
// question whose error exceptions are expected answers, and counting the
// inputs that reach the code a target is about.
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

inline void FUZZ_QuietTrace(int, const wchar_t*, const char*, int) {}

// Installs the silent trace handler on the first call.
inline void FUZZ_SilenceTraces() {
    static bool done = (GLIB_SetTraceHandler(FUZZ_QuietTrace), true);
    (void)done;
}

// Runs f; an error exception is one of its possible answers.
template <class F>
void FUZZ_Ask(F f) {
    try {
        f();
    } catch (const GLIB_Exception&) {
    }
}

// Inputs that got as far as the code under test. A target that calls
// FUZZ_Reached there lets the replay driver check that its seeds do
// (VORN_FUZZ_REQUIRE_REACH, see replay_main.cpp).
inline long& FUZZ_ReachCount() {
    static long count = 0;
    return count;
}
inline void FUZZ_Reached() { ++FUZZ_ReachCount(); }
