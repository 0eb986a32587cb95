#pragma once
// Abstract base of the two pattern types: a thin view over the pattern's PDF
// object (a stream for a tiling pattern, a dictionary for a shading pattern)
// with the entries every pattern has.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"

class CPDF_PatternBase {
public:
    explicit CPDF_PatternBase(const GLOB_Object& obj) : m_object(obj) {}
    // Makes obj a pattern of the type: puts Type /Pattern and PatternType.
    CPDF_PatternBase(int patternType, const GLOB_Object& obj);
    CPDF_PatternBase(const CPDF_PatternBase&) = default;
    CPDF_PatternBase& operator=(const CPDF_PatternBase&) = default;
    virtual ~CPDF_PatternBase();

    virtual bool IsColored() const = 0;
    virtual void Dump(std::ostream& os) const = 0;

    GLOB_Object GetObject() const { return m_object; }
    int GetPatternType() const { return m_object.GetInteger(std::string("PatternType")); }
    GRPH_Matrix GetMatrix() const;
    // The identity (within 1/65535) removes the entry.
    void SetMatrix(const GRPH_Matrix& m);

    static std::string PatternTypeName(int type);

protected:
    GLOB_Object m_object;
};
