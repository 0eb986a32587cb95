#pragma once
// Evaluates a tint transform at one point into a colour of the alternate
// space's component count. The outputs go to a buffer sized by the function
// itself, so a function with more outputs than the alternate space has
// components cannot write past it; missing outputs read as 0.
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Function.h"

CPDF_Color iCPDF_EvaluateTint(const CPDF_Function& function, std::vector<double> inputs, int alternateComponents);
