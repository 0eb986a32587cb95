/*
 * Prepares the values interpolated along one row. REND_PlanSpan orders the ends, has
 * REND_SetupSpan work out start values and per-column increments, and clips the columns; the plan
 * can then be advanced a column at a time with Step.
 */
#include "REND/REND_Span.h"

#include <algorithm>

void REND_SetupSpan(const REND_Vertex& left, const REND_Vertex& right, REND_Fixed* current, REND_Fixed* increment,
                    int count) {
    // Ends at 2.9 and 5.1 are 3 columns apart. The minimum of one keeps the division below defined
    // for ends in the same column.
    std::int64_t d = static_cast<std::int64_t>(REND_FixedTrunc(right.x)) - REND_FixedTrunc(left.x);
    if (d < REND_FixedOne) d = REND_FixedOne;
    double columns = static_cast<double>(d) / 65536.0;
    for (int i = 0; i < count; ++i) {
        // In doubles, since the difference of two fixed values can exceed 32 bits.
        double change = (static_cast<double>(right.value[i]) - static_cast<double>(left.value[i])) / 65536.0;
        increment[i] = REND_FixedFromDouble(change / columns);
        current[i] = left.value[i];
    }
}

void REND_SpanStepper(REND_Vertex& record, const REND_Vertex& increment, bool stepX, int count) {
    if (stepX) record.x = REND_FixedAdd(record.x, increment.x);
    for (int i = 0; i < count; ++i) record.value[i] = REND_FixedAdd(record.value[i], increment.value[i]);
}

void REND_SpanPlan::Step() {
    for (int i = 0; i < count; ++i) current[i] = REND_FixedAdd(current[i], increment[i]);
}

bool REND_PlanSpan(std::int32_t width, const REND_Vertex& a, const REND_Vertex& b, int count, REND_SpanPlan& plan) {
    count = std::clamp(count, 0, REND_Vertex::kMaxValues);
    const REND_Vertex& left = a.x < b.x ? a : b;
    const REND_Vertex& right = a.x < b.x ? b : a;
    plan.count = count;
    REND_SetupSpan(left, right, plan.current, plan.increment, count);
    std::int32_t first = REND_FixedFloor(left.x);
    std::int32_t last = REND_FixedFloor(right.x);
    // With the left end at -2.5, first is -3 and three increments bring the values to column 0.
    if (first < 0) {
        // Stepping -first times adds -first increments (modulo 2^32).
        std::uint32_t steps = static_cast<std::uint32_t>(-static_cast<std::int64_t>(first));
        for (int i = 0; i < count; ++i)
            plan.current[i] = static_cast<REND_Fixed>(static_cast<std::uint32_t>(plan.current[i]) +
                                                      static_cast<std::uint32_t>(plan.increment[i]) * steps);
        first = 0;
    }
    // Cutting on the right leaves the start values as they are.
    if (last > width - 1) last = width - 1;
    plan.first = first;
    plan.last = last;
    return first <= last;
}
