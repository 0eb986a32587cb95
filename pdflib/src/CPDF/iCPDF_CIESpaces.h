#pragma once
// What CalGray, CalRGB and Lab share: the dictionary in element 1, white
// and black points, the default array, and the common validation steps.
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_Object.h"

// [/family << /WhitePoint [1.0 1.0 1.0] >>] in the scratch document.
GLOB_Object iCPDF_NewCIEArray(const char* family);
GLOB_Object iCPDF_CIEDict(const GLOB_Object& array);
CPDF_Color iCPDF_CIEWhitePoint(const GLOB_Object& array);
CPDF_Color iCPDF_CIEBlackPoint(const GLOB_Object& array);
void iCPDF_CIESetPoint(const GLOB_Object& array, const char* key, const CPDF_Color& color);
// Steps 1 to 6 of the validators; false when validation must stop.
bool iCPDF_ValidateCIECommon(const GLOB_Object& obj, const char* family, CPDF_ValidationStream& vs);
std::ostream& iCPDF_DumpCIEPoints(std::ostream& os, const char* family, const GLOB_Object& array);
