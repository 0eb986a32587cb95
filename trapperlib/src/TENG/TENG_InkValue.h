#pragma once
// One ink's entry of a colour as the engine exchanges it: tint, flags (bit 0:
// the object paints this ink; bit 1: a second flag passed through) and mode
// (the source of the ink: 0 flat colour, 1 image, 2 image or mask replaced
// by its rectangle, 3 shading or blend, -1 none). The trap information's ink
// record has these three fields in this order, so the engine uses it.
#include <vector>

#include "TPDF/TPDF_TrapInk.h"

using TENG_InkValue = TPDF_TrapInk;
using TENG_ColourEntries = std::vector<TENG_InkValue>;
