#pragma once
// Walks a resource cache kind by kind (colour spaces, ExtGStates, fonts,
// forms, images, inline images kept as images, patterns, shadings) and calls
// one operation per recorded use of each resource (once with a default state
// for resources recorded without uses).
#include <string>

#include "CPDF/CPDF_GraphicsState.h"
#include "CSEP/CSEP_ResourceCache.h"
#include "GLOB/GLOB_Object.h"

class CSEP_ResourceColorMapper {
public:
    virtual ~CSEP_ResourceColorMapper() = default;
    virtual void SeparateColorSpace(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateExtGState(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateFont(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateFormXObject(const std::string& name, const GLOB_Object& object,
                                     const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateImage(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateInlineImage(const std::string& name, const GLOB_Object& object,
                                     const CPDF_GraphicsState& gs) = 0;
    virtual void SeparatePattern(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;
    virtual void SeparateShading(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) = 0;

    void Run(const CSEP_ResourceCache& cache);
};
