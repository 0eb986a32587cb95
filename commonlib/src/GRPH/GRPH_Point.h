/*
 * Holds a coordinate pair with the small vector arithmetic that the path, clipping and distance
 * code is built from.
 */
#pragma once
// A 2-D point, also used as a vector.
#include <cmath>
#include <iosfwd>

class GRPH_Point {
public:
    GRPH_Point() = default;
    GRPH_Point(double x_, double y_) : x(x_), y(y_) {}

    double Length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root; GRPH_DistanceToSegment needs the square itself to judge where a
    // point projects.
    double LengthSquared() const { return x * x + y * y; }

    GRPH_Point operator+(const GRPH_Point& o) const { return GRPH_Point(x + o.x, y + o.y); }
    GRPH_Point operator-(const GRPH_Point& o) const { return GRPH_Point(x - o.x, y - o.y); }
    GRPH_Point operator*(double s) const { return GRPH_Point(x * s, y * s); }
    // Zero for perpendicular vectors, negative when they point more than 90 degrees apart.
    double Dot(const GRPH_Point& o) const { return x * o.x + y * o.y; }

    void Print(std::ostream& os) const;
    void PrintW(std::wostream& os) const;

    double x = 0.0;
    double y = 0.0;
};

// The vector p − q.
inline GRPH_Point GRPH_SubtractPoints(const GRPH_Point& p, const GRPH_Point& q) { return GRPH_Point(p.x - q.x, p.y - q.y); }

std::ostream& operator<<(std::ostream& os, const GRPH_Point& p);
std::wostream& operator<<(std::wostream& os, const GRPH_Point& p);
