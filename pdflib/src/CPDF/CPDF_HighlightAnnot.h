#pragma once
// View of a /Subtype /Highlight annotation.
#include "CPDF/CPDF_AnnotBase.h"

class CPDF_HighlightAnnot : public CPDF_AnnotBase {
public:
    CPDF_HighlightAnnot() = default;
    explicit CPDF_HighlightAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Highlight.
    CPDF_HighlightAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag, const double* quadPoints, int count);
    static bool IsValid(const GLOB_Object& obj);
    // The number of numbers in /QuadPoints (eight per quadrilateral).
    int GetQuadPointCount() const;
    void GetQuadPoints(double* out) const;
    // Throws 1128005 unless count is a multiple of 8.
    void AppendQuadPoints(const double* values, int count);
};
