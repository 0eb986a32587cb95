#pragma once
// The shared record of a graphics state: the parameters that the colour
// utilities read and set (overprint, overprint mode, black generation,
// transfer, undercolour removal, and the stroking and non-stroking colour
// spaces, colours and patterns). Handles share it and copy it before a change.
#include <cstdint>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Pattern.h"
#include "GLOB/GLOB_Object.h"

struct iCPDF_GraphicsStateCore {
    // The defaults of a new graphics state: no overprint, mode 0, the
    // identity function as BG, TR and UCR, DeviceGray with its default colour
    // for both paints and no patterns.
    iCPDF_GraphicsStateCore();

    bool strokeOverprint;
    bool fillOverprint;
    int32_t overprintMode;
    GLOB_Object blackGeneration;
    GLOB_Object transfer;
    GLOB_Object undercolorRemoval;
    CPDF_ColorSpace fillColorSpace;
    CPDF_Color fillColor;
    CPDF_Pattern fillPattern;
    CPDF_ColorSpace strokeColorSpace;
    CPDF_Color strokeColor;
    CPDF_Pattern strokePattern;
};
