#pragma once
// A device-space vertex of the scan converter: x, y and up to 32 parameter
// values that are interpolated across a polygon and turned into colour by a
// colour map. Only the first n values are meaningful, n being the map's
// parameter count.
#include "REND/REND_Fixed.h"

struct REND_Vertex {
    // The most parameters a vertex carries and the most components a colour
    // map may produce.
    static constexpr int kMaxValues = 32;

    REND_Fixed x = 0;
    REND_Fixed y = 0;
    REND_Fixed value[kMaxValues] = {};
};
