#pragma once
// View of a /Subtype /Widget annotation.
#include "CPDF/CPDF_AnnotBase.h"

class CPDF_WidgetAnnot : public CPDF_AnnotBase {
public:
    CPDF_WidgetAnnot() = default;
    explicit CPDF_WidgetAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Widget.
    CPDF_WidgetAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);
    void SetFieldType(const std::string& type) { m_obj.PutName("FT", type); }
    void SetFieldName(const std::string& name) { m_obj.PutString("T", name); }
    void SetFieldFlags(int flags) { m_obj.PutInteger("Ff", flags); }
};
