#pragma once
// Helpers of the view tests: an object's printed form.
#include <sstream>
#include <string>

#include "CPDF_TestUtil.h"

inline std::string CPDF_Text(const GLOB_Object& obj) {
    std::ostringstream s;
    obj.Dump(s);
    return s.str();
}
