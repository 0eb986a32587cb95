/*
 * Builds and reads the dictionary entries of a form XObject held as a stream object. The
 * constructor marks the stream as a form and then goes through the same setters that later edits
 * use. No value is cached: the getters parse the dictionary again at each call, so they see
 * changes made to it elsewhere.
 */
#include "CPDF/CPDF_Form.h"

#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLOB/GLOB_GeometryArrays.h"

// The stream has to be attached to a document already, since the new names, numbers and arrays are
// made in the document it reports. Entries already present under these keys are replaced.
CPDF_Form::CPDF_Form(const GRPH_Rect& bbox, const GRPH_Matrix& matrix, const GLOB_Object& stream) : m_object(stream) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Type", doc.NewName("XObject", false));
    m_object.PutKey("Subtype", doc.NewName("Form", false));
    m_object.PutKey("FormType", doc.NewInteger(1, false));
    SetBBox(bbox);
    SetMatrix(matrix);
}

// The zero rectangle is what the caller gets when the read stores nothing into r.
GRPH_Rect CPDF_Form::GetBBox() const {
    GRPH_Rect r(0, 0, 0, 0);
    GLOB_GetRect(m_object.Get("BBox"), r);
    return r;
}

void CPDF_Form::SetBBox(const GRPH_Rect& r) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("BBox", GLOB_MakeRectArray(r, &doc));
}

GRPH_Matrix CPDF_Form::GetMatrix() const {
    GRPH_Matrix m;
    GLOB_GetMatrix(m_object.Get("Matrix"), m);
    return m;
}

void CPDF_Form::SetMatrix(const GRPH_Matrix& m) {
    GLOB_Doc doc = m_object.GetDoc();
    m_object.PutKey("Matrix", GLOB_MakeMatrixArray(m, &doc));
}

// A key the other form lacks is skipped, so this form keeps its own value for it.
void CPDF_Form::CopyAttributesFrom(const CPDF_Form& other) {
    for (const char* key : {"XUID", "OPI", "LastModified", "VORN_ViewAlternate"}) {
        GLOB_Object v;
        if (other.m_object.Lookup(key, v)) m_object.PutKey(key, v);
    }
}

void CPDF_Form::Dump(std::ostream& os) const {
    os << "\n***** CPDF Form *****\n";
    m_object.Dump(os);
}

// Type and Subtype may both be missing. With Type present the pair must be XObject and Form; with
// Subtype alone it must be Form. FormType, BBox and Matrix are required here.
bool CPDF_Form::IsValidForm(const GLOB_Object& obj) {
    if (obj.GetType() != GLOB_TypeStream) return false;
    GLOB_Object type, subtype;
    bool hasType = obj.Lookup("Type", type), hasSubtype = obj.Lookup("Subtype", subtype);
    if (hasType) {
        if (!obj.IsTypeAndSubtype("XObject", "Form")) return false;
    } else if (hasSubtype && !obj.IsSubtype("Form")) {
        return false;
    }
    GLOB_Object ft;
    if (!obj.Lookup("FormType", ft) || !iCPDF_IsNumber(ft)) return false;
    // The number may be an integer or a real: 1 and 1.0 pass, 2 and 1.5 do not.
    double v = ft.GetType() == GLOB_TypeInteger ? ft.GetInteger() : ft.GetReal();
    if (v != 1.0) return false;
    GLOB_Object box, matrix;
    if (!obj.Lookup("BBox", box) || !GLOB_IsRectArray(box)) return false;
    if (!obj.Lookup("Matrix", matrix) || !GLOB_IsMatrixArray(matrix)) return false;
    return true;
}
