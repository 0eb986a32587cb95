// Constructors and validity tests of the annotation kinds.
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
// The general annotation test runs first, so Subtype is read only from an object that passed it.
// The type is tested before GetName for the same reason.
bool HasSubtype(const GLOB_Object& obj, const char* subtype) {
    if (!CPDF_AnnotBase::IsValid(obj)) return false;
    GLOB_Object s = iCPDF_Get(obj, "Subtype");
    return iCPDF_IsName(s) && s.GetName() == subtype;
}

// The elements are made in the same document as the array that holds them. A count of 0 gives an
// empty array.
GLOB_Object Reals(GLOB_Doc doc, const double* values, int count) {
    GLOB_Object a = doc.NewArray(count, false);
    for (int i = 0; i < count; ++i) a.PutAt(i, doc.NewReal(values[i]));
    return a;
}
}  // namespace

// Writes the constructor and IsValid for kinds that differ from the base only in their Subtype.
// The quoted key "Subtype" is not replaced by the macro parameter of that name, since the
// preprocessor leaves string literals alone.
#define SIMPLE_KIND(Class, Subtype)                                                                             \
    Class::Class(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag) : CPDF_AnnotBase(doc, rect, flag) { \
        m_obj.PutName("Subtype", Subtype);                                                                     \
    }                                                                                                          \
    bool Class::IsValid(const GLOB_Object& obj) { return HasSubtype(obj, Subtype); }

// Kinds that need further entries or checks have their members written out below.
SIMPLE_KIND(CPDF_TextAnnot, "Text")
SIMPLE_KIND(CPDF_StampAnnot, "Stamp")
SIMPLE_KIND(CPDF_SquareAnnot, "Square")
SIMPLE_KIND(CPDF_CircleAnnot, "Circle")
SIMPLE_KIND(CPDF_PopupAnnot, "Popup")
SIMPLE_KIND(CPDF_WidgetAnnot, "Widget")

CPDF_LineAnnot::CPDF_LineAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag, double x1, double y1,
                               double x2, double y2)
    : CPDF_AnnotBase(doc, rect, flag) {
    m_obj.PutName("Subtype", "Line");
    const double l[4] = {x1, y1, x2, y2};
    // The document is taken from the new annotation, so the array belongs to the same one.
    m_obj.PutKey("L", Reals(m_obj.GetDoc(), l, 4));
}

bool CPDF_LineAnnot::IsValid(const GLOB_Object& obj) {
    if (!HasSubtype(obj, "Line")) return false;
    GLOB_Object l = iCPDF_Get(obj, "L");
    // Only the number of entries is tested, not that they are numbers.
    return iCPDF_IsArray(l) && l.Length() == 4;
}

CPDF_HighlightAnnot::CPDF_HighlightAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag,
                                         const double* quadPoints, int count) {
    // The count is checked before anything is made, so a refused call leaves
    // nothing behind in the document.
    if (count < 0 || count % 8 != 0) GLIB_THROW(CPDF_Exception, 1128005, "Invalid number of QuadPoints");
    // The base was default-constructed to let the check run first; the real annotation is now
    // assigned to the base part alone.
    static_cast<CPDF_AnnotBase&>(*this) = CPDF_AnnotBase(doc, rect, flag);
    m_obj.PutName("Subtype", "Highlight");
    // Each quadrilateral takes 8 numbers, x and y of four corners: 16 values describe two, 12 are
    // refused, and 0 gives an empty array.
    m_obj.PutKey("QuadPoints", Reals(m_obj.GetDoc(), quadPoints, count));
}

bool CPDF_HighlightAnnot::IsValid(const GLOB_Object& obj) {
    if (!HasSubtype(obj, "Highlight")) return false;
    GLOB_Object q = iCPDF_Get(obj, "QuadPoints");
    // An empty array passes, as 0 is a multiple of 8, which matches what the constructor accepts.
    return iCPDF_IsArray(q) && q.Length() % 8 == 0;
}

// Counts numbers, not quadrilaterals: two of them give 16. This is the size GetQuadPoints needs
// for its output.
int CPDF_HighlightAnnot::GetQuadPointCount() const { return m_obj.Get("QuadPoints").Length(); }

// The caller provides room for GetQuadPointCount() doubles; nothing here checks the size.
void CPDF_HighlightAnnot::GetQuadPoints(double* out) const {
    GLOB_Object q = m_obj.Get("QuadPoints");
    for (int i = 0, n = q.Length(); i < n; ++i) {
        GLOB_Object e = q.GetAt(i);
        // A PDF number may be stored as an integer or a real, so the matching getter is chosen for
        // each element.
        out[i] = e.GetType() == GLOB_TypeInteger ? e.GetInteger() : e.GetReal();
    }
}

void CPDF_HighlightAnnot::AppendQuadPoints(const double* values, int count) {
    // Refused before the array is touched, so existing points stay whole.
    if (count < 0 || count % 8 != 0) GLIB_THROW(CPDF_Exception, 1128005, "Attempting to set up invalid annotation");
    GLOB_Object q = m_obj.Get("QuadPoints");
    GLOB_Doc doc = m_obj.GetDoc();
    // The old length is read once, before the array grows. With 8 numbers present, 8 more go to
    // indexes 8 to 15.
    int n = q.Length();
    for (int i = 0; i < count; ++i) q.PutAt(n + i, doc.NewReal(values[i]));
}

CPDF_AnnotBase CPDF_PopupAnnot::GetParent() const { return CPDF_AnnotBase(iCPDF_Get(m_obj, "Parent")); }

bool CPDF_PopupAnnot::IsOpen() const {
    GLOB_Object o = iCPDF_Get(m_obj, "Open");
    // Only a boolean true counts as open; an absent entry or one of another type reads as closed.
    return o.GetType() == GLOB_TypeBoolean && o.GetBoolean();
}
