/*
 * Gives a new graphics state its starting values: overprint off, the identity function for black
 * generation, transfer and undercolour removal, and DeviceGray with its default colour for filling
 * and stroking.
 */
#include "CPDF/iCPDF_GraphicsStateCore.h"

#include "CPDF/CPDF_GraphicsState.h"

iCPDF_GraphicsStateCore::iCPDF_GraphicsStateCore()
    : strokeOverprint(false),
      fillOverprint(false),
      overprintMode(0),
      blackGeneration(CPDF_GraphicsState::IdentityFunction()),
      transfer(CPDF_GraphicsState::IdentityFunction()),
      undercolorRemoval(CPDF_GraphicsState::IdentityFunction()),
      fillColorSpace(CPDF_ColorSpace::DeviceGray()),
      fillColor(CPDF_ColorSpace::DeviceGray().DefaultColor()),
      strokeColorSpace(CPDF_ColorSpace::DeviceGray()),
      strokeColor(CPDF_ColorSpace::DeviceGray().DefaultColor()) {}
