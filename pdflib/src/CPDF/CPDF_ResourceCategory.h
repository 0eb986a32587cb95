#pragma once
// The eight categories of a resource dictionary, in the order of the name
// counters of CPDF_ResourcesDict, and the dictionary key of each.
#include <string>

#include "CPDF/CPDF_ResourcesDict.h"

enum CPDF_ResourceCategory {
    CPDF_RC_ColorSpace = CPDF_ResourcesDict::kColorSpace,
    CPDF_RC_Font = CPDF_ResourcesDict::kFont,
    CPDF_RC_ExtGState = CPDF_ResourcesDict::kExtGState,
    CPDF_RC_Shading = CPDF_ResourcesDict::kShading,
    CPDF_RC_Pattern = CPDF_ResourcesDict::kPattern,
    CPDF_RC_ProcSet = CPDF_ResourcesDict::kProcSet,
    CPDF_RC_Properties = CPDF_ResourcesDict::kProperties,
    CPDF_RC_XObject = CPDF_ResourcesDict::kXObject,
};

// "ColorSpace", "Font", ... "XObject".
inline const std::string& CPDF_ResourceCategoryName(CPDF_ResourceCategory category) {
    return CPDF_ResourcesDict::CategoryKey(static_cast<int>(category));
}
