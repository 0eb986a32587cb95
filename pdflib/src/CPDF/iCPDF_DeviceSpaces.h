#pragma once
// The validator shared by the three device families.
#include <string>

#include "GLOB/GLOB_Object.h"

bool iCPDF_ValidateDeviceSpace(const GLOB_Object& obj, std::string& message, const char* family);
