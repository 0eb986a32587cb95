#pragma once
// The inks of a page as the trap engine sees them: one name, colour space,
// colour and ink entry per colorant, in the order of the colorant names,
// filled from the page's colorant details (TPDF_FillEngineInkSetup).
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "TENG/TENG_InkEntry.h"

struct TENG_InkSetup {
    std::int32_t bitmapTrapping = 1;     // 0 TrapAll, 1 IgnoreComplex, 2 IgnoreAll
    double complexBitmapTimeout = 30.0;  // seconds
    std::vector<std::string> colorantNames;
    std::vector<CPDF_ColorSpace> colorSpaces;  // each colorant's recipe space
    std::vector<CPDF_Color> colors;            // each colorant's recipe tints
    std::vector<TENG_InkEntry> inks;
    double imageResolution = 100.0;      // dots per inch at which images are sampled
};
