/*
 * Evaluates, divides and transforms a cubic curve given by its four points, with s running from 0
 * at p0 to 1 at p3. Split and SubCurve produce the control points of a part that traces the same
 * path. IsFlat measures the bend against the chord, so a caller can split until the pieces are
 * flat enough.
 */
#include "GRPH/GRPH_Bezier.h"

#include <ostream>

#include "GRPH/GRPH_Matrix.h"

GRPH_Point GRPH_Bezier::PointAt(double s) const {
    double u = 1.0 - s;
    return p0 * (u * u * u) + p1 * (3 * s * u * u) + p2 * (3 * s * s * u) + p3 * (s * s * s);
}

GRPH_Point GRPH_Bezier::DerivativeAt(double s) const {
    double u = 1.0 - s;
    return p0 * (-3 * u * u) + p1 * (3 * u * u - 6 * s * u) + p2 * (6 * s * u - 3 * s * s) + p3 * (3 * s * s);
}

// Each round averages neighbouring points until one is left, the curve point at s = 0.5. For x
// values 0, 0, 1, 1 the left half gets 0, 0, 0.25, 0.5.
void GRPH_Bezier::Split(GRPH_Bezier& left, GRPH_Bezier& right) const {
    GRPH_Point m01 = (p0 + p1) * 0.5;
    GRPH_Point m12 = (p1 + p2) * 0.5;
    GRPH_Point m23 = (p2 + p3) * 0.5;
    GRPH_Point a = (m01 + m12) * 0.5;
    GRPH_Point b = (m12 + m23) * 0.5;
    GRPH_Point mid = (a + b) * 0.5;
    // Built before assigning: left or right may alias this curve.
    GRPH_Bezier l(p0, m01, a, mid);
    GRPH_Bezier r(mid, b, m23, p3);
    left = l;
    right = r;
}

void GRPH_Bezier::SubCurve(double s0, double s1, GRPH_Bezier& out) const {
    GRPH_Point q0 = PointAt(s0);
    GRPH_Point q3 = PointAt(s1);
    // The derivative at the start of a cubic is three times the step to its first control point,
    // hence the third of the parameter span. For s0 = 0 and s1 = 0.5, q1 becomes the midpoint of
    // p0 and p1, as in Split.
    double h = (s1 - s0) / 3.0;
    GRPH_Point q1 = q0 + DerivativeAt(s0) * h;
    GRPH_Point q2 = q3 - DerivativeAt(s1) * h;
    out = GRPH_Bezier(q0, q1, q2, q3);
}

bool GRPH_Bezier::IsFlat(double tolerance) const {
    double t2 = tolerance * tolerance;
    GRPH_Point c = p3 - p0;
    double g = c.LengthSquared();
    GRPH_Point v1 = p1 - p0;
    GRPH_Point v2 = p3 - p2;
    double l1 = v1.LengthSquared();
    double l2 = v2.LengthSquared();
    if (g <= t2 && l1 <= t2 && l2 <= t2) return true;
    // A closed loop has no chord direction to measure against.
    if (g == 0.0) return false;
    double c1 = c.Dot(v1);
    // By Pythagoras this is the squared distance of p1 from the chord's line, found without a
    // square root. For a chord (10, 0) and v1 = (3, 4) it is 25 - 900 / 100 = 16, within a
    // tolerance of 4.
    if (l1 - c1 * c1 / g > t2) return false;
    // v2 ends at p3, which lies on the chord's line, so the same formula gives the distance of p2.
    double c2 = c.Dot(v2);
    return l2 - c2 * c2 / g <= t2;
}

void GRPH_Bezier::Transform(const GRPH_Matrix& m) {
    for (GRPH_Point* p : {&p0, &p1, &p2, &p3}) m.TransformPoint(p->x, p->y);
}

void GRPH_Bezier::TransformVectors(const GRPH_Matrix& m) {
    for (GRPH_Point* p : {&p0, &p1, &p2, &p3}) m.TransformVector(p->x, p->y);
}

void GRPH_Bezier::Print(std::ostream& os) const {
    os << "Curve [ " << p0 << " " << p1 << " " << p2 << " " << p3 << " ]";
}

std::ostream& operator<<(std::ostream& os, const GRPH_Bezier& b) {
    b.Print(os);
    return os;
}
