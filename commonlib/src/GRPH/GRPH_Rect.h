#pragma once
// An axis-aligned box given by two corners (x0, y0) and (x1, y1). A
// normalized rectangle has x0 <= x1 and y0 <= y1. A rectangle is empty unless
// it is wider and taller than 0.015.
#include <iosfwd>

#include "GRPH/GRPH_Point.h"

class GRPH_Matrix;

class GRPH_Rect {
public:
    GRPH_Rect() = default;
    GRPH_Rect(double x0_, double y0_, double x1_, double y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}

    // The emptiness tolerance (not the geometric one).
    static constexpr double EmptyTolerance = 0.015;

    bool IsEmpty() const { return !(x0 < x1 - EmptyTolerance && y0 < y1 - EmptyTolerance); }

    void IncludePoint(double x, double y);
    void Normalize();
    GRPH_Point GetSize() const { return GRPH_Point(x1 - x0, y1 - y0); }

    // The bounding box of the four transformed corners.
    void Transform(const GRPH_Matrix& m);
    // The two corners transformed as points, without re-bounding.
    void TransformCorners(const GRPH_Matrix& m);

    // Clamps this rectangle into other; true when the result is not empty.
    bool Intersect(const GRPH_Rect& other);
    // This rectangle becomes a clamped into b; true when not empty.
    bool Intersection(const GRPH_Rect& a, const GRPH_Rect& b);
    // Whether Intersect would give a non-empty result; this one is unchanged.
    bool Intersects(const GRPH_Rect& other) const;
    void Union(const GRPH_Rect& other);
    bool IsInside(const GRPH_Rect& other, double tolerance) const;

    void Print(std::ostream& os) const;
    void PrintW(std::wostream& os) const;

    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

std::ostream& operator<<(std::ostream& os, const GRPH_Rect& r);
std::wostream& operator<<(std::wostream& os, const GRPH_Rect& r);
