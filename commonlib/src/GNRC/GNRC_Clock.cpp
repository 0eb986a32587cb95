/*
 * Reads the time through one replaceable function pointer shared by the whole process.
 */
#include "GNRC/GNRC_Clock.h"

#include <chrono>

namespace {
GNRC_Clock::Source g_source = &GNRC_Clock::SteadyMilliseconds;
}

int64_t GNRC_Clock::SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t GNRC_Clock::NowMilliseconds() { return g_source(); }

GNRC_Clock::Source GNRC_Clock::SetSource(Source source) {
    Source previous = g_source;
    // Never stores null, as NowMilliseconds calls the pointer unchecked.
    g_source = source ? source : &GNRC_Clock::SteadyMilliseconds;
    return previous;
}
