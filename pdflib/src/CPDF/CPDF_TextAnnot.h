#pragma once
// View of a /Subtype /Text annotation.
#include "CPDF/CPDF_AnnotBase.h"

class CPDF_TextAnnot : public CPDF_AnnotBase {
public:
    CPDF_TextAnnot() = default;
    explicit CPDF_TextAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Text.
    CPDF_TextAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);

};
