#pragma once
// The trap engine's trap parameter record: every setting of one trapping
// request, filled from the page's trapping parameters and colorant details
// (TPDF_FillEngineTrapParams). The trap engine only reads it. The initial
// values are the defaults of an empty parameter set.
#include <cstdint>
#include <string>
#include <vector>

#include "TENG/TENG_ColorantTrapParams.h"

struct TENG_TrapParams {
    double blackColorLimit = 0.95;                    // fraction
    double blackFontSizeOverprintLimit = 12.0;        // points
    std::int32_t bitmapTrapping = 1;                  // 0 TrapAll, 1 IgnoreComplex, 2 IgnoreAll
    double blackStrokeWidthOverprintLimit = 1.0;      // points
    double blackWidth = 1.0;                          // factor of the trap width
    double complexBitmapTimeout = 30.0;               // seconds
    double commonDensityLimit = 0.5;
    bool clippedChoke = false;                        // for three-colour joins
    std::vector<std::string> colorantNames;
    std::vector<TENG_ColorantTrapParams> colorantSettings;  // one per colorant name
    bool imageInternalTrapping = false;
    std::int32_t imageResolution = 100;               // dots per inch
    bool imageToImageTrapping = false;
    bool imageToObjectTrapping = true;
    std::int32_t imageTrapPlacement = 2;              // 0 Center, 1 Choke, 2 Normal, 3 Spread
    bool keepAwayEnabled = false;
    std::int32_t keepAwayDirection = 0;               // 0 Center, 1 ChokeDarker, 2 ChokeLighter
    std::int32_t trapShaping = 0;                     // 0 None, 1 Automatic
    std::int32_t lineJoin = 2;                        // 0 Miter, 1 Round, 2 Bevel
    double lineSplitFactor = 2.0;
    bool miteredCorner = false;                       // for three-colour joins
    double miterLimit = 5.0;
    double opacityColorLimit = 0.95;                  // fraction
    bool blackBitmapOverprint = false;
    bool blackFillOverprint = false;
    bool retrapBoundaries = true;
    double smallFontSizeLimit = 6.0;                  // points
    double smallFontTrapWidthRatio = 0.75;
    double stepLimitAbsoluteThreshold = 0.05;         // fraction
    double slidingTrapLimit = 1.0;
    double horizontalTrapWidth = 0.25;                // points
    double verticalTrapWidth = 0.25;                  // points
};
