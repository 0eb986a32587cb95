#pragma once
// The span routines shared by the bitmaps and the polygon fills: the set-up
// of an interpolated span and the stepping of a vertex's values.
#include <cstdint>

#include "REND/REND_Fixed.h"
#include "REND/REND_Vertex.h"

class REND_ColorMap;

// current[i] = left.value[i]; increment[i] = the change of value i per
// column between the two ends, over the distance of their whole columns (at
// least one).
void REND_SetupSpan(const REND_Vertex& left, const REND_Vertex& right, REND_Fixed* current, REND_Fixed* increment,
                    int count);

// record.x += increment.x when stepX is set, then each of the first count
// values steps by its increment.
void REND_SpanStepper(REND_Vertex& record, const REND_Vertex& increment, bool stepX, int count);

// What an interpolated span paints on a bitmap `width` columns wide: the
// columns first..last and the values at column first with their per-column
// increments.
struct REND_SpanPlan {
    std::int32_t first = 0;
    std::int32_t last = -1;
    int count = 0;
    REND_Fixed current[REND_Vertex::kMaxValues] = {};
    REND_Fixed increment[REND_Vertex::kMaxValues] = {};

    // Steps the values by one column.
    void Step();
};

// Orders the ends (the smaller x is the left one, b on a tie), sets the span
// up and clips it to the columns 0..width-1, stepping the values over the
// columns cut on the left. False when no column is painted. count is the
// map's parameter count (at most 32).
bool REND_PlanSpan(std::int32_t width, const REND_Vertex& a, const REND_Vertex& b, int count, REND_SpanPlan& plan);
