#pragma once
// View of a /Subtype /Circle annotation.
#include "CPDF/CPDF_AnnotBase.h"
#include "CPDF/CPDF_Border.h"
class CPDF_CircleAnnot : public CPDF_AnnotBase {
public:
    CPDF_CircleAnnot() = default;
    explicit CPDF_CircleAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Circle.
    CPDF_CircleAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);
    CPDF_Border GetBorderStyle() const { return CPDF_Border(m_obj.Get("BS")); }
    void SetBorderStyle(const CPDF_Border& border) { m_obj.PutKey("BS", border.GetObject()); }
};
