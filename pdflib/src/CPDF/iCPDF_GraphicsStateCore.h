#pragma once
// The shared record of a graphics state: the parameters that colour mapping
// and painting read and set (overprint, overprint mode, black generation,
// transfer, undercolour removal, and the stroking and non-stroking colour
// spaces, colours and patterns). Shared copy-on-write between
// CPDF_GraphicsState handles.
#include <cstdint>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Pattern.h"
#include "GLOB/GLOB_Object.h"

class iCPDF_GraphicsStateCore {
public:
    // No overprint, mode 0, the identity function as BG, TR and UCR, and
    // DeviceGray with its default colour for both paints, without patterns.
    iCPDF_GraphicsStateCore();

    bool m_strokeOverprint = false;
    bool m_fillOverprint = false;
    int32_t m_overprintMode = 0;
    GLOB_Object m_blackGeneration;
    GLOB_Object m_transfer;
    GLOB_Object m_undercolorRemoval;
    CPDF_ColorSpace m_fillColorSpace;
    CPDF_Color m_fillColor;
    CPDF_Pattern m_fillPattern;
    CPDF_ColorSpace m_strokeColorSpace;
    CPDF_Color m_strokeColor;
    CPDF_Pattern m_strokePattern;
};
