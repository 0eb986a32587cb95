#pragma once
// A device-space vertex of doubles with its parameter values, as the shading
// operations build their polygons before the scan converter's fixed point.
#include "REND/REND_Vertex.h"

struct REND_DeviceVertex {
    double x = 0.0;
    double y = 0.0;
    REND_Fixed value[REND_Vertex::kMaxValues] = {};
};
