#pragma once
// Helpers shared by the two halves of the colour utilities.
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Function.h"

// Values above this count as ink (one step of a 16-bit sample).
constexpr double iCPDF_kInkThreshold = 1.5259021896696422e-05;

// Component i of a colour; 0 beyond its last component, so that a colour
// with too few components is never read past its end.
inline double iCPDF_ComponentOr0(const CPDF_Color& color, int i) {
    return i >= 0 && i < color.NumComponents() ? color.GetComponent(i) : 0.0;
}

// A palette index from a colour component: truncated toward zero, held
// within the range of int (not-a-number gives 0).
int iCPDF_PaletteIndex(double value);

// The function at x for a function of one input and one output; an empty
// handle is the identity.
double iCPDF_EvaluateOne(const CPDF_Function& function, double x);

// The space of an Indexed space's palette; throws 1128003 "Index color space
// has no base color space" when there is none.
CPDF_ColorSpace iCPDF_IndexedBase(const CPDF_ColorSpace& space);

// The CPDF error 1128003 with the space's family name as its parameter.
[[noreturn]] void iCPDF_ThrowColorSpaceError(const CPDF_ColorSpace& space, const std::string& message,
                                             const char* file, int line);
