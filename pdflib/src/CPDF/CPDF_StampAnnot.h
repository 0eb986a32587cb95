#pragma once
// View of a /Subtype /Stamp annotation.
#include "CPDF/CPDF_AnnotBase.h"

class CPDF_StampAnnot : public CPDF_AnnotBase {
public:
    CPDF_StampAnnot() = default;
    explicit CPDF_StampAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Stamp.
    CPDF_StampAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);

};
