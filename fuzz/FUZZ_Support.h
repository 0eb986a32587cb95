#pragma once
// Small pieces every fuzz target shares: silencing the trace output (a fatal
// trace still throws GLIB_FatalException, which no target catches) and
// asking a question whose error exceptions are expected answers.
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
