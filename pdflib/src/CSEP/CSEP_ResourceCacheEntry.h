#pragma once
// One resource met by a content separation: its object, and for resources
// separated per use the graphics states of the uses with the name the ink
// streams give each use.
#include <string>
#include <vector>

#include "CPDF/CPDF_GraphicsState.h"
#include "GLOB/GLOB_Object.h"

class CSEP_ResourceCacheEntry {
public:
    std::string name;
    GLOB_Object object;
    std::vector<CPDF_GraphicsState> uses;
    std::vector<std::string> newNames;
};
