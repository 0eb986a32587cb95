#pragma once
// The two colour computations of the device colorants, over the colour
// utilities of the document model.
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"

// The colour as DeviceCMYK with the default black generation and
// undercolour removal (the identity functions).
CPDF_Color iTPDF_ToCMYK(const CPDF_Color& color, const CPDF_ColorSpace& space);
// The neutral density of tints printed with inks of the given densities.
double iTPDF_NeutralDensity(const CPDF_Color& densities, const CPDF_Color& tints);
