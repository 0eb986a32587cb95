#pragma once
// The time and complexity budget of traced bitmaps: whether a traced outline
// may be used, and the times after which the path analysis of a bitmap warns
// and gives up. Times are values of the engine clock in milliseconds.
#include <cstdint>

struct TENG_BmpBailOut {
    std::int32_t running = 0;
    std::int32_t expired = 0;
    std::int32_t fallback_count = 0;
    std::int32_t small_segment_total = 0;
    std::int32_t warning_armed = 1;
    std::int64_t warning_time = 0;
    std::int32_t abort_armed = 0;
    std::int64_t abort_time = 0;
    std::int64_t start_time = 0;
    double seconds_spent = 0.0;
    double pixel_a = 0.0, pixel_b = 0.0;
    std::int32_t width = 0, height = 0;
    std::int32_t segments = 0;
    std::int32_t spaths = 0;
    double image_matrix[6] = {1, 0, 0, 1, 0, 0};
    std::int32_t bitmap_mode = 0;
    double large_size = 0.5184;
    double small_size = 0.020736;
    std::int32_t medium_segment_limit = 200000;
    std::int32_t small_segment_limit = 200000;
    std::int32_t small_segment_floor = 8000;
    double spath_ratio = 10.0;
    double sample_ratio = 20.0;
    std::int32_t small_segment_total_limit = 400000;
    std::int32_t tracing_budget = 700000;
    double time_limit = 60.0;
    double base_budget = 45.0;
    double decay = 138.62943611198907;  // 200 × ln 2
    // Set while the record is attached to the arrangement's insertions.
    std::int32_t enabled = 0;
    // Count of expiries over the page.
    std::int32_t expiry_count = 0;

    // The warning or abort time is set: the path analysis watches the clock.
    bool LimitActive() const { return enabled && (warning_armed || abort_armed); }
};

// Sets the defaults.
void init_bailout_params(TENG_BmpBailOut& r);
// Tick: ends a running start and adds the time spent.
void do_clock(TENG_BmpBailOut& r);
// True when the traced outline must not be used.
bool budget_start(TENG_BmpBailOut& r);
// Sends user message 1227004 with the fallback count when above 0.
void bailout_report(const TENG_BmpBailOut& r);
// Clock checks of long loops: the warning goes out once (1227003) and a
// passed abort time marks the record expired; true when expired.
bool bailout_check_clock(TENG_BmpBailOut& r, const char* source);
