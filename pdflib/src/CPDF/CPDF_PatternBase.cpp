/*
 * Reads and writes the entries shared by both pattern kinds directly in the PDF object, so a
 * change shows at the next read.
 */
#include "CPDF/CPDF_PatternBase.h"

#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_GeometryArrays.h"

CPDF_PatternBase::CPDF_PatternBase(int patternType, const GLOB_Object& obj) : m_object(obj) {
    // New values are made in the document that owns the pattern object.
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Type", doc.NewName("Pattern", false));
    m_object.PutKey("PatternType", doc.NewInteger(patternType, false));
}

CPDF_PatternBase::~CPDF_PatternBase() = default;

GRPH_Matrix CPDF_PatternBase::GetMatrix() const {
    GRPH_Matrix m;
    GLOB_Object a;
    // Without a Matrix entry, m keeps its default-constructed value.
    if (m_object.Lookup("Matrix", a)) GLOB_GetMatrix(a, m);
    return m;
}

void CPDF_PatternBase::SetMatrix(const GRPH_Matrix& m) {
    // PDF takes a missing Matrix as the identity, so dropping the entry keeps the meaning.
    if (m.IsIdentity()) {
        m_object.Remove("Matrix");
        return;
    }
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Matrix", GLOB_MakeMatrixArray(m, &doc));
}

std::string CPDF_PatternBase::PatternTypeName(int type) {
    switch (type) {
        case 1: return "Tiling Pattern";
        case 2: return "Smooth Shading Pattern";
        default: GLIB_FATAL("Unsupported pattern type: " << type);
    }
}

