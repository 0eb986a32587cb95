#pragma once
// View of a /Subtype /Square annotation.
#include "CPDF/CPDF_AnnotBase.h"
#include "CPDF/CPDF_Border.h"
class CPDF_SquareAnnot : public CPDF_AnnotBase {
public:
    CPDF_SquareAnnot() = default;
    explicit CPDF_SquareAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Square.
    CPDF_SquareAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);
    CPDF_Border GetBorderStyle() const { return CPDF_Border(m_obj.Get("BS")); }
    void SetBorderStyle(const CPDF_Border& border) { m_obj.PutKey("BS", border.GetObject()); }
};
