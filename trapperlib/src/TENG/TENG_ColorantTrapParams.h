#pragma once
// The trap settings of one colorant, in the order of the colorant names of
// TENG_TrapParams.
struct TENG_ColorantTrapParams {
    double stepLimit = 0.25;         // fraction
    double trapColorScaling = 1.0;   // fraction
    bool treatAsBlack = false;
};
