#pragma once
// Per-segment callbacks that widen a range [low, high] by the point where a
// straight segment crosses the line y = c (horizontal) or x = c (vertical).
// A segment lying on the line (within 1/65535) adds both its ends.
#include "GRPH/GRPH_Line.h"

void CPDE_SegmentCrossingHorizontal(const GRPH_Line& segment, double c, double& low, double& high);
void CPDE_SegmentCrossingVertical(const GRPH_Line& segment, double c, double& low, double& high);
