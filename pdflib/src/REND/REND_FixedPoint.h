#pragma once
// A device-space point in 16.16 fixed point.
#include "REND/REND_Fixed.h"

struct REND_FixedPoint {
    REND_Fixed x = 0;
    REND_Fixed y = 0;
};
