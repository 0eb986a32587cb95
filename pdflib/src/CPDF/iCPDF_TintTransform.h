#pragma once
// Evaluates a tint transform at one point into a colour of the alternate
// space's component count. The outputs go to a buffer sized by the function
// itself, so a function with more outputs than the alternate space has
// components cannot write past it; missing outputs read as 0.
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_Object.h"

CPDF_Color iCPDF_EvaluateTint(const CPDF_Function& function, std::vector<double> inputs, int alternateComponents);

// Validates the alternate space at index 2 of a Separation or DeviceN array.
// A faulty or refused alternate is written to vs as "<family> colorspace has
// invalid alternate colorspace: ..."; `kind` names the space in the refusal
// "Invalid <kind> alternate colorspace: <family of the alternate>". Gives
// true when the alternate is valid, with its component count in *components
// when that is asked for.
bool iCPDF_ValidateAlternate(const GLOB_Object& array, const char* family, const char* kind,
                             CPDF_ValidationStream& vs, int* components = nullptr);
