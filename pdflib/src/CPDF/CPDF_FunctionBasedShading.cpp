/*
 * Reads, writes and evaluates a shading whose colour is a function of two coordinates. The
 * function works in a rectangular domain, and the matrix carries that domain into shading space.
 * Bounds and ToShadingSpace apply the matrix forwards, while Evaluate applies its inverse to get
 * back to the domain before calling the function. Domain and Matrix are optional entries, with
 * defaults supplied by the getters.
 */
#include "CPDF/CPDF_FunctionBasedShading.h"

#include <algorithm>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_GeometryArrays.h"

// The array groups the bounds by axis, unlike the rectangle, which groups them by corner. The
// rectangle (0, 0, 2, 1) becomes 0 2 0 1. HasDomain does the reverse.
GLOB_Object CPDF_FunctionBasedShading::DomainArray(GLOB_Doc& doc, const GRPH_Rect& domain) {
    GLOB_Object a = doc.NewArray(4, false);
    a.PutAt(0, doc.NewReal(domain.x0, false));
    a.PutAt(1, doc.NewReal(domain.x1, false));
    a.PutAt(2, doc.NewReal(domain.y0, false));
    a.PutAt(3, doc.NewReal(domain.y1, false));
    return a;
}

CPDF_FunctionBasedShading::CPDF_FunctionBasedShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs,
                                                     const GLOB_Object& function, const GRPH_Rect& domain)
    : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    GLOB_Object d = doc.NewDict(4, true);
    d.PutKey("ShadingType", doc.NewInteger(1, false));
    d.PutKey("ColorSpace", cs.GetObject(&doc));
    d.PutKey("Function", doc.Copy(function, 1));
    d.PutKey("Domain", DomainArray(doc, domain));
    // The base was started with a null object, so the finished dictionary is put in place here. It
    // has no Matrix entry, and GetMatrix gives its default until SetMatrix is called.
    m_object = d;
}

CPDF_FunctionBasedShading::CPDF_FunctionBasedShading(const GLOB_Object& obj)
    : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

// A failure in the common entries ends the check at once; after that, problems with Domain, Matrix
// and Function are collected together. Function is tested for presence only.
bool CPDF_FunctionBasedShading::Check(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    std::string reason;
    if (!ValidateCommonEntries(obj, 1, reason)) {
        vs << reason;
        return false;
    }
    GLOB_Object v;
    reason.clear();
    if (obj.Lookup("Domain", v) && !CPDF_ReadNumberArray(v, 4, reason)) vs << "Shading has invalid Domain: " << reason;
    // Cleared so that text from the Domain check cannot appear in the Matrix complaint.
    reason.clear();
    if (obj.Lookup("Matrix", v) && !CPDF_ReadNumberArray(v, 6, reason)) vs << "Shading has invalid Matrix: " << reason;
    if (!obj.Known("Function")) vs << "FunctionBasedShading missing Function entry.";
    return vs.IsEmpty();
}

bool CPDF_FunctionBasedShading::HasDomain(GRPH_Rect* out) const {
    GLOB_Object d;
    if (!m_object.Lookup("Domain", d)) return false;
    if (out)
        *out = GRPH_Rect(ReadNumber(d.GetAt(0)), ReadNumber(d.GetAt(2)), ReadNumber(d.GetAt(1)),
                         ReadNumber(d.GetAt(3)));
    return true;
}

// HasDomain leaves r alone when the entry is missing, so the unit square is the default.
GRPH_Rect CPDF_FunctionBasedShading::GetDomain() const {
    GRPH_Rect r(0, 0, 1, 1);
    HasDomain(&r);
    return r;
}

void CPDF_FunctionBasedShading::SetDomain(const GRPH_Rect& domain) {
    GLOB_Doc doc = Doc();
    PutValue("Domain", DomainArray(doc, domain));
}

bool CPDF_FunctionBasedShading::HasMatrix(GRPH_Matrix* out) const {
    GLOB_Object m;
    if (!m_object.Lookup("Matrix", m)) return false;
    if (out) GLOB_GetMatrix(m, *out);
    return true;
}

GRPH_Matrix CPDF_FunctionBasedShading::GetMatrix() const {
    GRPH_Matrix m;
    HasMatrix(&m);
    return m;
}

void CPDF_FunctionBasedShading::SetMatrix(const GRPH_Matrix& m) {
    GLOB_Doc doc = Doc();
    PutValue("Matrix", GLOB_MakeMatrixArray(m, &doc));
}

GRPH_Point CPDF_FunctionBasedShading::ToShadingSpace(double x, double y) const {
    // TransformPoint changes x and y in place; they are this method's own copies.
    GetMatrix().TransformPoint(x, y);
    return GRPH_Point(x, y);
}

GRPH_Rect CPDF_FunctionBasedShading::ComputeBounds() const {
    GRPH_Rect r = GetDomain();
    r.Transform(GetMatrix());
    // A matrix that mirrors an axis can turn 0..1 into 0..-1, so the edges are put in order
    // afterwards.
    r.Normalize();
    return r;
}

// Returns false, with out untouched, when the matrix has no inverse or the point lies outside the
// domain.
bool CPDF_FunctionBasedShading::Evaluate(double x, double y, CPDF_Color& out) const {
    GRPH_Matrix m = GetMatrix();
    if (!m.IsInvertible()) return false;
    m.Invert().TransformPoint(x, y);
    GRPH_Rect d = GetDomain();
    const double eps = 1e-9;
    // min and max allow for a Domain written in descending order. The margin keeps points on the
    // edge that rounding in the inverse has pushed out: for 0..1, 1.0000000005 is accepted and
    // 1.00001 is not.
    if (x < std::min(d.x0, d.x1) - eps || x > std::max(d.x0, d.x1) + eps || y < std::min(d.y0, d.y1) - eps ||
        y > std::max(d.y0, d.y1) + eps)
        return false;
    // The function is built from its PDF object on each call, so an object that is no function
    // throws here.
    CPDF_Function f(GetFunction());
    int n = f.GetNumOutputs();
    std::vector<double> values(static_cast<size_t>(n > 0 ? n : 0));
    // Evaluate clips its inputs in place, so it gets an array of its own.
    double in[2] = {x, y};
    f.Evaluate(in, values.data(), 1);
    out = CPDF_Color(values);
    return true;
}
