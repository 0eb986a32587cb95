#pragma once
// A straight segment from p0 to p1.
#include <iosfwd>

#include "GRPH/GRPH_Point.h"

class GRPH_Matrix;

class GRPH_Line {
public:
    GRPH_Line() = default;
    GRPH_Line(const GRPH_Point& a, const GRPH_Point& b) : p0(a), p1(b) {}
    GRPH_Line(double x0, double y0, double x1, double y1) : p0(x0, y0), p1(x1, y1) {}

    GRPH_Point PointAt(double s) const { return p0 + (p1 - p0) * s; }
    GRPH_Line SubLine(double s0, double s1) const { return GRPH_Line(PointAt(s0), PointAt(s1)); }

    // True when the line is no longer than the tolerance.
    bool IsPoint(double tolerance) const;
    // A line no longer than the geometric tolerance is neither horizontal nor vertical.
    bool IsHorizontal() const;
    bool IsVertical() const;

    void Transform(const GRPH_Matrix& m);
    void TransformVectors(const GRPH_Matrix& m);

    // Throw GLIB_Exception 1125007 for a (nearly) vertical line.
    double GetSlope() const;
    double GetYIntercept() const;

    void Print(std::ostream& os) const;

    GRPH_Point p0;
    GRPH_Point p1;
};

// The crossing of the two infinite lines; false when they are parallel.
bool GRPH_IntersectLines(const GRPH_Line& line1, const GRPH_Line& line2, GRPH_Point& point);

std::ostream& operator<<(std::ostream& os, const GRPH_Line& l);
