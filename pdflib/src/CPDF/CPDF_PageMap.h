#pragma once
// Source page identifier to destination page object, filled by the page copy
// and used by the outline copy.
#include <map>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectID.h"

using CPDF_PageMap = std::map<GLOB_ObjectID, GLOB_Object>;
