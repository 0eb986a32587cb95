#pragma once
// The pattern handle: a shared tiling or shading pattern core, or none (the
// null pattern). The factory picks the class from PatternType.
#include <ostream>

#include "CPDF/CPDF_PatternBase.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_ShadingPattern;
class CPDF_TilingPattern;

class CPDF_Pattern {
public:
    CPDF_Pattern() = default;
    // Throws 1128013 when obj names no known pattern type.
    explicit CPDF_Pattern(const GLOB_Object& obj);

    bool IsNull() const { return m_core.IsNull(); }
    CPDF_PatternBase* GetCore() const { return m_core.Get(); }
    GLOB_Object GetObject() const { return Core().GetObject(); }
    int GetPatternType() const { return Core().GetPatternType(); }
    bool IsColored() const { return Core().IsColored(); }
    // Two null patterns are equal; otherwise both are patterns with deeply
    // equal objects.
    bool IsEqual(const CPDF_Pattern& other) const;
    void Dump(std::ostream& os) const;
    CPDF_TilingPattern GetTilingPattern() const;
    CPDF_ShadingPattern GetShadingPattern() const;

private:
    CPDF_PatternBase& Core() const;
    TMPL_ReferenceCountPointer<CPDF_PatternBase> m_core;
};

std::ostream& operator<<(std::ostream& os, const CPDF_Pattern& pattern);
