/*
 * Creates, checks, reads and changes the shared entries of the annotation dictionary held in
 * m_obj. The getters here look their entry up on each call and cache nothing, so they see changes
 * made through the setters. New arrays and dictionaries are made in the document that owns the
 * annotation.
 */
#include "CPDF/CPDF_AnnotBase.h"

#include "CPDF/CPDF_PopupAnnot.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "GLOB/GLOB_GeometryArrays.h"

// No /Subtype is written here, and CPDF_Annot does not recognise the dictionary until one is
// added.
CPDF_AnnotBase::CPDF_AnnotBase(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag) {
    GLOB_Doc d(doc);
    m_obj = d.NewDict(0, true);
    m_obj.PutName("Type", "Annot");
    GLOB_Object r = d.NewArray(4, false);
    r.PutAt(0, d.NewReal(rect.x0));
    r.PutAt(1, d.NewReal(rect.y0));
    r.PutAt(2, d.NewReal(rect.x1));
    r.PutAt(3, d.NewReal(rect.y1));
    m_obj.PutKey("Rect", r);
    if (flag) m_obj.PutName("VORN_Flag", flag);
}

// Checks /Type and /Rect only; /Subtype is left to the caller.
bool CPDF_AnnotBase::IsValid(const GLOB_Object& obj) {
    if (!iCPDF_IsDict(obj) || !obj.Known("Type") || !obj.IsType("Annot")) return false;
    GLOB_Object r = iCPDF_Get(obj, "Rect");
    if (!iCPDF_IsArray(r) || r.Length() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        int t = r.GetAt(i).GetType();
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal) return false;
    }
    return true;
}

GRPH_Rect CPDF_AnnotBase::GetRect() const {
    GRPH_Rect rect(0, 0, 0, 0);
    GLOB_Object r = iCPDF_Get(m_obj, "Rect");
    if (!iCPDF_IsArray(r) || r.Length() != 4) return rect;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        GLOB_Object e = r.GetAt(i);
        if (e.GetType() == GLOB_TypeInteger)
            v[i] = e.GetInteger();
        else if (e.GetType() == GLOB_TypeReal)
            v[i] = e.GetReal();
        else
            return rect;
    }
    // The two corners may be stored in either order, so they are sorted: [300 500 100 400] gives
    // (100, 400, 300, 500).
    return GRPH_Rect(std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3]));
}

CPDF_Color CPDF_AnnotBase::GetColor() const { return CPDF_Color(iCPDF_Get(m_obj, "C")); }

CPDF_Form CPDF_AnnotBase::GetAppearance(const std::string& kind, const char* state) const {
    GLOB_Object entry = iCPDF_Get(iCPDF_Get(m_obj, "AP"), kind);
    if (state) entry = iCPDF_Get(entry, state);
    return CPDF_Form(entry);
}

// Gives an empty string when the entry is not a name, whereas HasPrivateFlag only asks whether the
// key is present.
std::string CPDF_AnnotBase::GetPrivateFlag() const {
    GLOB_Object f = iCPDF_Get(m_obj, "VORN_Flag");
    return iCPDF_IsName(f) ? f.GetName() : std::string();
}

CPDF_PopupAnnot CPDF_AnnotBase::GetPopup() const { return CPDF_PopupAnnot(iCPDF_Get(m_obj, "Popup")); }

// The array length carries meaning in PDF: 1 component is gray, 3 are RGB, 4 are CMYK, and an
// empty array means no colour.
void CPDF_AnnotBase::SetColor(const CPDF_Color& color) {
    GLOB_Doc doc = m_obj.GetDoc();
    int n = color.NumComponents();
    GLOB_Object a = doc.NewArray(n, false);
    for (int i = 0; i < n; ++i) a.PutAt(i, doc.NewReal(color.GetComponent(i)));
    m_obj.PutKey("C", a);
}

void CPDF_AnnotBase::SetAppearance(const std::string& kind, const CPDF_Form& appearance, const char* state) {
    GLOB_Object form = appearance.GetObject();
    GLOB_Doc doc = m_obj.GetDoc();
    GLOB_Object ap;
    if (!m_obj.Lookup("AP", ap)) {
        ap = doc.NewDict(1, false);
        m_obj.PutKey("AP", ap);
        // Read back after storing, so that the changes below are made to the entry as the
        // dictionary holds it.
        ap = m_obj.Get("AP");
    }
    if (!state) {
        ap.PutKey(kind, form);
        return;
    }
    GLOB_Object sub;
    // An entry that is not a dictionary, such as a single form, cannot hold states; it is
    // replaced, and what it held is dropped from /AP.
    if (!ap.Lookup(kind, sub) || !iCPDF_IsDict(sub)) {
        ap.PutKey(kind, doc.NewDict(1, false));
        sub = ap.Get(kind);
    }
    sub.PutKey(state, form);
}
