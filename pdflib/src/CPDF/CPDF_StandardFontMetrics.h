#pragma once
// Descriptors for the 14 standard Type 1 fonts, from a fixed metrics table.
#include <string>

#include "CPDF/CPDF_FontDescriptor.h"

// A new descriptor in the scratch document with the metrics of the named
// standard font (ZapfDingbats' for any other name); its FontName is the name
// given.
CPDF_FontDescriptor CPDF_CreateStandardFontDescriptor(const std::string& fontName);
