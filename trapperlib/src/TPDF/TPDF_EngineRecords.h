#pragma once
// The trap engine's three parameter records as the trap information fills
// them (TPDF_EngineSettings.h): plain values the engine only reads. They are
// defined here, below the engine, so that the trap information can fill
// them; the engine's own headers of the same names include this one.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"

// The trap settings of one colorant, in the order of the colorant names of
// TENG_TrapParams.
struct TENG_ColorantTrapParams {
    double stepLimit = 0.25;         // fraction
    double trapColorScaling = 1.0;   // fraction
    bool treatAsBlack = false;
};

// The trap engine's trap parameter record: every setting of one trapping
// request, filled from the page's trapping parameters and colorant details
// (TPDF_FillEngineTrapParams). The trap engine only reads it. The initial
// values are the defaults of an empty parameter set.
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

// How one ink of the page takes part in trapping.
struct TENG_InkEntry {
    double densityFactor = 0.0;         // 1 - 10^(-0.6 x neutral density)
    std::int32_t colorantType = 1;      // 0 Transparent, 1 Normal, 2 Opaque, 3 OpaqueIgnore
    std::int32_t trapOrder = 0;         // 0-based position in the trapping order
};

// The inks of a page as the trap engine sees them: one name, colour space,
// colour and ink entry per colorant, in the order of the colorant names,
// filled from the page's colorant details (TPDF_FillEngineInkSetup).
struct TENG_InkSetup {
    std::int32_t bitmapTrapping = 1;     // 0 TrapAll, 1 IgnoreComplex, 2 IgnoreAll
    double complexBitmapTimeout = 30.0;  // seconds
    std::vector<std::string> colorantNames;
    std::vector<CPDF_ColorSpace> colorSpaces;  // each colorant's recipe space
    std::vector<CPDF_Color> colors;            // each colorant's recipe tints
    std::vector<TENG_InkEntry> inks;
    double imageResolution = 100.0;      // dots per inch at which images are sampled
};

// The settings of keep-away processing, filled from the page's trapping
// parameters (TPDF_FillKeepAwayParams).
struct TENG_KeepAwayParams {
    std::int32_t bitmapTrapping = 1;     // 0 TrapAll, 1 IgnoreComplex, 2 IgnoreAll
    double complexBitmapTimeout = 30.0;  // seconds
    std::int32_t keepAwayDirection = 0;  // 0 Center, 1 ChokeDarker, 2 ChokeLighter
    std::int32_t lineJoin = 2;           // 0 Miter, 1 Round, 2 Bevel
    double miterLimit = 5.0;
    double horizontalWidth = 0.25;       // points
    double verticalWidth = 0.25;         // points
};
