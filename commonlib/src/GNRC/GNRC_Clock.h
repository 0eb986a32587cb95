#pragma once
// The process clock in milliseconds used to throttle progress reports. It
// reads std::chrono::steady_clock unless a test installs a source of its own.
#include <cstdint>

class GNRC_Clock {
public:
    using Source = int64_t (*)();

    static int64_t NowMilliseconds();
    // Installs a clock source (null restores the steady clock); returns the previous one.
    static Source SetSource(Source source);
    static int64_t SteadyMilliseconds();
};
