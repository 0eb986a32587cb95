/*
 * Judges a traced outline by its counts and limits the time spent on it. A start reads the sizes
 * and counts already in the record and sets the deadlines; long loops then poll the clock against
 * them. The tick after the work adds its seconds to a total that shortens later budgets.
 */
#include "TENG/TENG_BmpBailOut.h"

#include <cmath>
#include <string>
#include <vector>

#include "GLIB/GLIB_UserMessageCallback.h"
#include "TENG/TENG_EngineState.h"

void init_bailout_params(TENG_BmpBailOut& r) { r = TENG_BmpBailOut(); }

void do_clock(TENG_BmpBailOut& r) {
    // A second tick without a new start adds nothing.
    if (!r.running) return;
    r.running = 0;
    r.seconds_spent += static_cast<double>(TENG_Engine().NowMilliseconds() - r.start_time) * 0.001;
}

bool budget_start(TENG_BmpBailOut& r) {
    r.running = 1;
    r.expired = 0;
    r.start_time = TENG_Engine().NowMilliseconds();
    if (r.bitmap_mode == 0) {
        if (r.warning_armed) r.warning_time = r.start_time + static_cast<std::int64_t>(1000.0 * r.time_limit);
        r.abort_armed = 0;
        return false;
    }
    const double s = r.pixel_a * r.pixel_b;
    const int e = r.segments, p = r.spaths;
    // Above large_size no segment count refuses the outline; only the deadlines apply.
    if (s > r.large_size) {
    } else if (s > r.small_size) {
        if (e > r.medium_segment_limit) return true;
    } else {
        if (e > r.small_segment_limit) return true;
        // With the defaults, 10000 segments in 2000 spaths go on to the checks below (2000 × 10 >
        // 10000); in 500 spaths they pass.
        if (!(e <= r.small_segment_floor || p * r.spath_ratio <= e)) {
            if (static_cast<double>(r.width) * r.height < r.sample_ratio * e) return true;
            if (r.small_segment_total + e > r.small_segment_total_limit) return true;
            r.small_segment_total += e;
        }
    }
    // By default 45 s at first, about 16.6 s once 138.6 s are spent.
    const double budget = r.base_budget * std::exp(-r.seconds_spent / r.decay);
    if (r.warning_armed) r.warning_time = r.start_time + static_cast<std::int64_t>(1000.0 * r.time_limit);
    r.abort_time = r.start_time + static_cast<std::int64_t>(1000.0 * budget);
    r.abort_armed = 1;
    return false;
}

void bailout_report(const TENG_BmpBailOut& r) {
    if (r.fallback_count <= 0) return;
    GLIB_SendUserMessage("TENG_BmpBailOut", __LINE__, GLIB_USER_MESSAGE_WARNING, 1227004,
                         std::vector<std::wstring>{std::to_wstring(r.fallback_count)});
}

bool bailout_check_clock(TENG_BmpBailOut& r, const char* source) {
    const std::int64_t now = TENG_Engine().NowMilliseconds();
    if (r.warning_armed && now > r.warning_time) {
        GLIB_SendUserMessage(source, __LINE__, GLIB_USER_MESSAGE_WARNING, 1227003);
        // A new start does not arm it again.
        r.warning_armed = 0;
    }
    if (r.abort_armed && now > r.abort_time) {
        r.expired = 1;
        ++r.expiry_count;
        return true;
    }
    return false;
}
