#pragma once
// The Extend flags of an axial or radial shading: whether the shading goes on
// beyond its start (t0) and its end (t1).
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_ShadingExtend {
public:
    CPDF_ShadingExtend() = default;
    CPDF_ShadingExtend(bool start_, bool end_) : start(start_), end(end_) {}
    // Throws 1128012 with the validation text when obj is no Extend array.
    explicit CPDF_ShadingExtend(const GLOB_Object& obj);

    GLOB_Object ToObject(GLOB_Doc& doc) const;
    static bool Validate(const GLOB_Object& obj, std::string& message);

    bool start = false;
    bool end = false;
};
