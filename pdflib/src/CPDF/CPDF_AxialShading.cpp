/*
 * Builds, reads, edits and checks the dictionary of an axial shading. A constructor starts with an
 * empty handle in the base class and then either creates the dictionary or attaches to a given
 * one. The accessors keep no copies: they go to m_object on each call through the static helpers,
 * so a change made to the dictionary elsewhere shows up here at once. Those helpers take the
 * dictionary, or the shading type and the number of coordinates, as arguments, which lets type 3
 * (radial) use them too.
 */
#include "CPDF/CPDF_AxialShading.h"

#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_SharedCopies.h"

// The new dictionary is put straight into m_object; only the constructor from an existing object
// goes through Attach.
CPDF_AxialShading::CPDF_AxialShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_Object& function,
                                     const GRPH_Point& start, const GRPH_Point& end)
    : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    double c[4] = {start.x, start.y, end.x, end.y};
    m_object = Create(doc, 2, cs, function, c, 4);
}

CPDF_AxialShading::CPDF_AxialShading(const GLOB_Object& obj) : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    Attach(obj);
}

GLOB_Object CPDF_AxialShading::Create(GLOB_Doc& doc, int type, const CPDF_ColorSpace& cs,
                                      const GLOB_Object& function, const double* coords, int count) {
    GLOB_Object d = doc.NewDict(4, true);
    d.PutKey("ShadingType", doc.NewInteger(type, false));
    d.PutKey("ColorSpace", cs.GetObject(&doc));
    d.PutKey("Function", GLOB_CopyShared(doc, function, 1));
    GLOB_Object a = doc.NewArray(count, false);
    for (int i = 0; i < count; ++i) a.PutAt(i, doc.NewReal(coords[i], false));
    d.PutKey("Coords", a);
    return d;
}

// For type 2 the array is x0 y0 x1 y1, so 0 and 1 are the start point and 2 and 3 the end point.
// The index is not checked here.
double CPDF_AxialShading::Coord(const GLOB_Object& shading, int i) {
    return ReadNumber(shading.Get("Coords").GetAt(i));
}

// Writes into the array the dictionary already holds instead of replacing it, so Coords must
// exist; the number is created in that array's own document.
void CPDF_AxialShading::SetCoord(GLOB_Object& shading, int i, double value) {
    GLOB_Object coords = shading.Get("Coords");
    coords.PutAt(i, coords.GetDoc().NewReal(value, false));
}

// Without a Domain entry *out is left as it was, which is how GetDomain keeps its default of 0 to
// 1. A null out only asks whether the entry exists.
bool CPDF_AxialShading::ReadDomain(const GLOB_Object& shading, Domain* out) {
    GLOB_Object d;
    if (!shading.Lookup("Domain", d)) return false;
    if (out) *out = Domain(ReadNumber(d.GetAt(0)), ReadNumber(d.GetAt(1)));
    return true;
}

bool CPDF_AxialShading::ReadExtend(const GLOB_Object& shading, CPDF_ShadingExtend* out) {
    GLOB_Object e;
    if (!shading.Lookup("Extend", e)) return false;
    if (out) *out = CPDF_ShadingExtend(e);
    return true;
}

// A failure in the common entries ends the check at once; after that the problems are collected,
// so one call can report several. The result is whether the message stream is still empty.
bool CPDF_AxialShading::CheckAxisEntries(const GLOB_Object& obj, int type, std::string& message) {
    CPDF_ValidationStream vs(&message);
    std::string reason;
    if (!ValidateCommonEntries(obj, type, reason)) {
        vs << reason;
        return false;
    }
    const char* name = type == 2 ? "AxialShading" : "RadialShading";
    GLOB_Object v;
    reason.clear();
    if (!obj.Lookup("Coords", v)) {
        vs << (type == 2 ? "AxialShadding missing Coords entry" : "RadialShadding missing Coords entry");
    } else if (!CPDF_ReadNumberArray(v, type == 2 ? 4 : 6, reason)) {
        vs << name << " has invalid Coords: " << reason;
    } else if (type == 3) {
        // Radial coordinates are x0 y0 r0 x1 y1 r1, which puts the radii at 2 and 5.
        const int index[2] = {2, 5};
        const char* which[2] = {"RadialShading has invalid start radius: ", "RadialShading has invalid end radius: "};
        for (int k = 0; k < 2; ++k) {
            double r = ReadNumber(v.GetAt(index[k]));
            // Written as a negated comparison so that NaN is rejected as well as negative numbers.
            if (!(r >= 0)) {
                GLIB_OStringStream why;
                why << "Radial shading radius must be non negative, not " << r;
                vs << which[k] << why.str();
            }
        }
    }
    // The text is shared by the array checks, so it is emptied before each one; otherwise an
    // earlier reason could turn up in a later message.
    reason.clear();
    if (obj.Lookup("Domain", v) && !CPDF_ReadNumberArray(v, 2, reason)) vs << name << " has invalid Domain: " << reason;
    if (!obj.Known("Function")) vs << name << " missing Function entry.";
    reason.clear();
    if (obj.Lookup("Extend", v) && !CPDF_ShadingExtend::Validate(v, reason))
        vs << name << " has invalid Extend parameter: " << reason;
    return vs.IsEmpty();
}

bool CPDF_AxialShading::Check(const GLOB_Object& obj, std::string& message) {
    return CheckAxisEntries(obj, 2, message);
}

GRPH_Point CPDF_AxialShading::GetStartPoint() const { return GRPH_Point(Coord(m_object, 0), Coord(m_object, 1)); }
GRPH_Point CPDF_AxialShading::GetEndPoint() const { return GRPH_Point(Coord(m_object, 2), Coord(m_object, 3)); }
void CPDF_AxialShading::SetStartPoint(const GRPH_Point& p) {
    SetCoord(m_object, 0, p.x);
    SetCoord(m_object, 1, p.y);
}
void CPDF_AxialShading::SetEndPoint(const GRPH_Point& p) {
    SetCoord(m_object, 2, p.x);
    SetCoord(m_object, 3, p.y);
}

CPDF_AxialShading::Domain CPDF_AxialShading::GetDomain() const {
    Domain d(0.0, 1.0);
    ReadDomain(m_object, &d);
    return d;
}
bool CPDF_AxialShading::HasDomain(Domain* out) const { return ReadDomain(m_object, out); }
void CPDF_AxialShading::SetDomain(double t0, double t1) {
    GLOB_Doc doc = Doc();
    GLOB_Object a = doc.NewArray(2, false);
    a.PutAt(0, doc.NewReal(t0, false));
    a.PutAt(1, doc.NewReal(t1, false));
    PutValue("Domain", a);
}
CPDF_ShadingExtend CPDF_AxialShading::GetExtend() const {
    CPDF_ShadingExtend e;
    ReadExtend(m_object, &e);
    return e;
}
bool CPDF_AxialShading::HasExtend(CPDF_ShadingExtend* out) const { return ReadExtend(m_object, out); }
void CPDF_AxialShading::SetExtend(const CPDF_ShadingExtend& extend) {
    GLOB_Doc doc = Doc();
    PutValue("Extend", extend.ToObject(doc));
}

// Starts from the box around the axis and widens it with points that CPDF_ClampExtend gives for a
// position and a direction. For an axis from (0,0) to (10,0) the directions are (0,10) at the
// start and (0,-10) at the end, both perpendicular to the axis.
GRPH_Rect CPDF_AxialShading::ComputeBounds() const {
    GRPH_Point p0 = GetStartPoint(), p1 = GetEndPoint();
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    GRPH_Rect r(p0.x, p0.y, p1.x, p1.y);
    r.Normalize();
    GRPH_Point q = CPDF_ClampExtend(p0.x, p0.y, -dy, dx);
    r.IncludePoint(q.x, q.y);
    q = CPDF_ClampExtend(p1.x, p1.y, dy, -dx);
    r.IncludePoint(q.x, q.y);
    CPDF_ShadingExtend e = GetExtend();
    // An extended end also grows along the axis, away from the other end: (-10,0) at the start and
    // (10,0) at the end in the same example.
    if (e.start) {
        q = CPDF_ClampExtend(p0.x, p0.y, -dx, -dy);
        r.IncludePoint(q.x, q.y);
    }
    if (e.end) {
        q = CPDF_ClampExtend(p1.x, p1.y, dx, dy);
        r.IncludePoint(q.x, q.y);
    }
    r.Normalize();
    return r;
}
