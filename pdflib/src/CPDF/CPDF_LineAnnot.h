#pragma once
// View of a /Subtype /Line annotation.
#include "CPDF/CPDF_AnnotBase.h"
#include "CPDF/CPDF_Border.h"
class CPDF_LineAnnot : public CPDF_AnnotBase {
public:
    CPDF_LineAnnot() = default;
    explicit CPDF_LineAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Line.
    CPDF_LineAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag, double x1, double y1, double x2, double y2);
    static bool IsValid(const GLOB_Object& obj);
    CPDF_Border GetBorderStyle() const { return CPDF_Border(m_obj.Get("BS")); }
    void SetBorderStyle(const CPDF_Border& border) { m_obj.PutKey("BS", border.GetObject()); }
};
