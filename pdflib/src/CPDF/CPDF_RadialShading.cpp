/*
 * Gives access to a radial shading's entries and computes the area it paints. The geometry is six
 * numbers in one array, and the reading, writing and checking of entries is borrowed from static
 * helpers of CPDF_AxialShading. ComputeBounds works on both circles and the two extend flags, and
 * treats nested circles, unequal radii and equal radii separately.
 */
#include "CPDF/CPDF_RadialShading.h"

#include <cmath>
#include <utility>

#include "CPDF/CPDF_Utils.h"

using A = CPDF_AxialShading;

CPDF_RadialShading::CPDF_RadialShading(GLOB_Doc& doc, const CPDF_ColorSpace& cs, const GLOB_Object& function,
                                       const GRPH_Point& startCenter, double startRadius,
                                       const GRPH_Point& endCenter, double endRadius)
    : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    // This order fixes the indices used by the accessors below: 0 to 2 for the start circle, 3 to
    // 5 for the end circle.
    double c[6] = {startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius};
    m_object = A::Create(doc, 3, cs, function, c, 6);
}

CPDF_RadialShading::CPDF_RadialShading(const GLOB_Object& obj) : CPDF_ShadingCore(GLOB_Object(), NoAttach{}) {
    // Called in this body because virtual calls made while the base constructor runs would not
    // reach this class's overrides.
    Attach(obj);
}

bool CPDF_RadialShading::Check(const GLOB_Object& obj, std::string& message) {
    return A::CheckAxisEntries(obj, 3, message);
}

GRPH_Point CPDF_RadialShading::GetStartCenter() const { return GRPH_Point(A::Coord(m_object, 0), A::Coord(m_object, 1)); }
double CPDF_RadialShading::GetStartRadius() const { return A::Coord(m_object, 2); }
GRPH_Point CPDF_RadialShading::GetEndCenter() const { return GRPH_Point(A::Coord(m_object, 3), A::Coord(m_object, 4)); }
double CPDF_RadialShading::GetEndRadius() const { return A::Coord(m_object, 5); }
void CPDF_RadialShading::SetStartCenter(const GRPH_Point& p) {
    A::SetCoord(m_object, 0, p.x);
    A::SetCoord(m_object, 1, p.y);
}
void CPDF_RadialShading::SetStartRadius(double r) { A::SetCoord(m_object, 2, r); }
void CPDF_RadialShading::SetEndCenter(const GRPH_Point& p) {
    A::SetCoord(m_object, 3, p.x);
    A::SetCoord(m_object, 4, p.y);
}
void CPDF_RadialShading::SetEndRadius(double r) { A::SetCoord(m_object, 5, r); }

CPDF_RadialShading::Domain CPDF_RadialShading::GetDomain() const {
    // The PDF default, which stands when the shading has no Domain entry.
    Domain d(0.0, 1.0);
    A::ReadDomain(m_object, &d);
    return d;
}
bool CPDF_RadialShading::HasDomain(Domain* out) const { return A::ReadDomain(m_object, out); }
void CPDF_RadialShading::SetDomain(double t0, double t1) {
    GLOB_Doc doc = Doc();
    GLOB_Object a = doc.NewArray(2, false);
    a.PutAt(0, doc.NewReal(t0, false));
    a.PutAt(1, doc.NewReal(t1, false));
    PutValue("Domain", a);
}
CPDF_ShadingExtend CPDF_RadialShading::GetExtend() const {
    CPDF_ShadingExtend e;
    A::ReadExtend(m_object, &e);
    return e;
}
bool CPDF_RadialShading::HasExtend(CPDF_ShadingExtend* out) const { return A::ReadExtend(m_object, out); }
void CPDF_RadialShading::SetExtend(const CPDF_ShadingExtend& extend) {
    GLOB_Doc doc = Doc();
    PutValue("Extend", extend.ToObject(doc));
}

GRPH_Rect CPDF_RadialShading::ComputeBounds() const {
    GRPH_Point a = GetStartCenter(), b = GetEndCenter();
    double bigR = GetStartRadius(), r = GetEndRadius();
    CPDF_ShadingExtend ext = GetExtend();
    bool eA = ext.start, eB = ext.end;
    // From here on a is the larger circle, and each extend flag moves with its circle. With start
    // radius 2 and end radius 5, eA is the end flag.
    if (bigR < r) {
        std::swap(a, b);
        std::swap(bigR, r);
        std::swap(eA, eB);
    }
    double dx = b.x - a.x, dy = b.y - a.y;
    double d2 = dx * dx + dy * dy;
    // k is the squared length of the outer tangent between the circles. It is zero or less when
    // one circle lies within the other: centres 3 apart with radii 5 and 1 give 9 - 16 = -7. The
    // larger circle then covers everything, unless it is extended outwards without limit.
    double k = d2 - (r - bigR) * (r - bigR);
    GRPH_Rect box;
    if (k <= 0) {
        if (eA) box = GRPH_Rect(-32768.0, -32768.0, 32767.0, 32767.0);
        else box = GRPH_Rect(a.x - bigR, a.y - bigR, a.x + bigR, a.y + bigR);
        box.Normalize();
        return box;
    }
    box = GRPH_Rect(a.x - bigR, a.y - bigR, a.x + bigR, a.y + bigR);
    box.Normalize();
    box.IncludePoint(b.x - r, b.y - r);
    box.IncludePoint(b.x + r, b.y + r);
    if (eA && bigR != r) {
        // ux, uy is the unit normal of an outer tangent, one for each sign. For dx 5, dy 0 and
        // radii 4 and 1, d2 is 25 and k is 16, so the normals are (0.6, 0.8) and (0.6, -0.8). The
        // division holds because k > 0 implies d2 > 0.
        double ca = (bigR - r) / d2, cb = std::sqrt(k) / d2;
        for (int sign = 1; sign >= -1; sign -= 2) {
            double ux = ca * dx + sign * cb * -dy, uy = ca * dy + sign * cb * dx;
            double tax = a.x + bigR * ux, tay = a.y + bigR * uy;
            double tbx = b.x + r * ux, tby = b.y + r * uy;
            // The direction runs from the small circle's touching point to the large one's, so the
            // extension widens away from b.
            GRPH_Point q = CPDF_ClampExtend(tax, tay, tax - tbx, tay - tby);
            box.IncludePoint(q.x, q.y);
        }
    }
    if (eA && bigR == r) {
        // Equal radii: the extended start side is a band going on backwards.
        GRPH_Point q = CPDF_ClampExtend(a.x, a.y, -dx, -dy);
        box.IncludePoint(q.x, q.y);
    }
    if (eB) {
        if (r != bigR) {
            // Extending past the smaller circle shrinks it to a point, where the radius reaches 0.
            // Radii 4 and 1 give f = 4/3, a third of the centre distance beyond b.
            double f = bigR / (bigR - r);
            box.IncludePoint(a.x + f * dx, a.y + f * dy);
        } else {
            // Equal radii never shrink to a point, and f would divide by zero, so the band goes on
            // from b.
            GRPH_Point q = CPDF_ClampExtend(b.x, b.y, dx, dy);
            box.IncludePoint(q.x, q.y);
        }
    }
    box.Normalize();
    return box;
}
