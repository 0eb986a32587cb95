#pragma once
// The settings of keep-away processing, filled from the page's trapping
// parameters (TPDF_FillKeepAwayParams).
#include <cstdint>

struct TENG_KeepAwayParams {
    std::int32_t bitmapTrapping = 1;     // 0 TrapAll, 1 IgnoreComplex, 2 IgnoreAll
    double complexBitmapTimeout = 30.0;  // seconds
    std::int32_t keepAwayDirection = 0;  // 0 Center, 1 ChokeDarker, 2 ChokeLighter
    std::int32_t lineJoin = 2;           // 0 Miter, 1 Round, 2 Bevel
    double miterLimit = 5.0;
    double horizontalWidth = 0.25;       // points
    double verticalWidth = 0.25;         // points
};
