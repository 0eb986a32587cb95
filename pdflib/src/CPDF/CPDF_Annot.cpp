/*
 * Maps an annotation dictionary to a type code and builds the view class for that code.
 * GetAnnotType reads and checks, SetType builds, and the constructor from an object runs the two
 * in that order. Copies go straight to SetType with the type already known, which gives each
 * handle its own view of the same object.
 */
#include "CPDF/CPDF_Annot.h"

#include "CPDF/CPDF_CircleAnnot.h"
#include "CPDF/CPDF_HighlightAnnot.h"
#include "CPDF/CPDF_LineAnnot.h"
#include "CPDF/CPDF_PopupAnnot.h"
#include "CPDF/CPDF_SquareAnnot.h"
#include "CPDF/CPDF_StampAnnot.h"
#include "CPDF/CPDF_TextAnnot.h"
#include "CPDF/CPDF_WidgetAnnot.h"
#include "CPDF/iCPDF_OCUtil.h"

namespace {
// The position in the table is the type code, so the order must match CPDF_AnnotType: Link at
// index 8 is CPDF_AnnotLink.
const char* const kSubtypes[] = {"Text",      "Square",    "Highlight", "Popup",     "Line",
                                 "Circle",    "Stamp",     "Widget",    "Link",      "Movie",
                                 "Sound",     "FreeText",  "StrikeOut", "Underline", "Ink",
                                 "FileAttachment", "PrinterMark", "TrapNet"};
}

// Leaves type untouched when it returns false. Codes 0 to 7 must pass the check of their own class
// as well as the base check; codes 8 to 17, such as Link, need only the base check.
bool CPDF_Annot::GetAnnotType(const GLOB_Object& obj, int& type) {
    if (!CPDF_AnnotBase::IsValid(obj)) return false;
    std::string subtype = obj.GetName(std::string("Subtype"));
    // TrapNet is compared before PrinterMark.
    static const int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16};
    // The names are distinct, so the order of comparison does not alter the result.
    for (int code : kOrder) {
        if (subtype != kSubtypes[code]) continue;
        bool ok = true;
        switch (code) {
            case 0: ok = CPDF_TextAnnot::IsValid(obj); break;
            case 1: ok = CPDF_SquareAnnot::IsValid(obj); break;
            case 2: ok = CPDF_HighlightAnnot::IsValid(obj); break;
            case 3: ok = CPDF_PopupAnnot::IsValid(obj); break;
            case 4: ok = CPDF_LineAnnot::IsValid(obj); break;
            case 5: ok = CPDF_CircleAnnot::IsValid(obj); break;
            case 6: ok = CPDF_StampAnnot::IsValid(obj); break;
            case 7: ok = CPDF_WidgetAnnot::IsValid(obj); break;
            default: break;
        }
        if (!ok) return false;
        type = code;
        return true;
    }
    return false;
}

void CPDF_Annot::SetType(int type, const GLOB_Object& obj) {
    m_view.reset();
    m_type = type;
    if (type < 0 || type > 17) GLIB_THROW(CPDF_Exception, 1128005, "Invalid annotation type");
    switch (type) {
        case 0: m_view.reset(new CPDF_TextAnnot(obj)); break;
        case 1: m_view.reset(new CPDF_SquareAnnot(obj)); break;
        case 2: m_view.reset(new CPDF_HighlightAnnot(obj)); break;
        case 3: m_view.reset(new CPDF_PopupAnnot(obj)); break;
        case 4: m_view.reset(new CPDF_LineAnnot(obj)); break;
        case 5: m_view.reset(new CPDF_CircleAnnot(obj)); break;
        case 6: m_view.reset(new CPDF_StampAnnot(obj)); break;
        case 7: m_view.reset(new CPDF_WidgetAnnot(obj)); break;
        // Codes 8 to 17 get the base view, which offers the shared entries only.
        default: m_view.reset(new CPDF_AnnotBase(obj)); break;
    }
}

CPDF_Annot::CPDF_Annot(const GLOB_Object& obj) {
    int type = CPDF_AnnotNone;
    if (!GetAnnotType(obj, type)) GLIB_THROW(CPDF_Exception, 1128005, "Invalid annotation");
    SetType(type, obj);
}

// The kind is worked out again from /Subtype, so a plain base view of a Square dictionary still
// yields a Square view.
CPDF_Annot::CPDF_Annot(const CPDF_AnnotBase& view) : CPDF_Annot(view.GetObject()) {}

CPDF_Annot::CPDF_Annot(const CPDF_Annot& other) {
    // An empty handle copies as an empty handle instead of failing.
    if (other.m_view) SetType(other.m_type, other.m_view->GetObject());
}

CPDF_Annot& CPDF_Annot::operator=(const CPDF_Annot& other) {
    if (this == &other) return *this;
    // An empty handle has type 18, which SetType rejects, so it is dealt with before that call.
    if (!other.m_view) {
        m_view.reset();
        m_type = CPDF_AnnotNone;
        return *this;
    }
    SetType(other.m_type, other.m_view->GetObject());
    return *this;
}
