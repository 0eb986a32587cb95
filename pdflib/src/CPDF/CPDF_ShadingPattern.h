#pragma once
// Shading pattern (PatternType 2): a shading with an optional graphics state.
#include "CPDF/CPDF_PatternBase.h"
#include "CPDF/CPDF_Shading.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_ShadingPattern : public CPDF_PatternBase {
public:
    explicit CPDF_ShadingPattern(const GLOB_Object& obj) : CPDF_PatternBase(obj) {}
    // A new indirect pattern in doc, or in the scratch document without one.
    explicit CPDF_ShadingPattern(const CPDF_Shading& shading, GLOB_Doc* doc = nullptr);

    bool IsColored() const override { return true; }
    void Dump(std::ostream& os) const override;

    CPDF_Shading GetShading() const { return CPDF_Shading(m_object.Get("Shading")); }
    void SetShading(const CPDF_Shading& shading) { m_object.PutKey("Shading", shading.GetObject()); }
    bool HasExtGState() const { return m_object.Known("ExtGState"); }
    GLOB_Object GetExtGState() const { return m_object.Get("ExtGState"); }
    // A dictionary is put; anything else removes the entry.
    void SetExtGState(const GLOB_Object& gs);
};
