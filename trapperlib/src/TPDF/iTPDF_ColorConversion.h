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

// Whether two colours are the same colour in the same space.
inline bool iTPDF_SameColor(const CPDF_ColorSpace& s1, const CPDF_Color& c1, const CPDF_ColorSpace& s2, const CPDF_Color& c2) {
    return s1.IsEqual(s2) && c1 == c2;
}
