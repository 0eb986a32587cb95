#pragma once
// A cubic Bézier curve: start p0, control points p1 and p2, end p3.
#include <iosfwd>

#include "GRPH/GRPH_Point.h"

class GRPH_Matrix;

class GRPH_Bezier {
public:
    GRPH_Bezier() = default;
    GRPH_Bezier(const GRPH_Point& a, const GRPH_Point& b, const GRPH_Point& c, const GRPH_Point& d)
        : p0(a), p1(b), p2(c), p3(d) {}

    GRPH_Point PointAt(double s) const;
    GRPH_Point DerivativeAt(double s) const;
    // de Casteljau subdivision at one half.
    void Split(GRPH_Bezier& left, GRPH_Bezier& right) const;
    // The part of the curve between the parameters s0 and s1.
    void SubCurve(double s0, double s1, GRPH_Bezier& out) const;
    // True when both control points lie within the tolerance of the chord's line.
    bool IsFlat(double tolerance) const;

    void Transform(const GRPH_Matrix& m);
    void TransformVectors(const GRPH_Matrix& m);

    void Print(std::ostream& os) const;

    GRPH_Point p0;
    GRPH_Point p1;
    GRPH_Point p2;
    GRPH_Point p3;
};

std::ostream& operator<<(std::ostream& os, const GRPH_Bezier& b);
