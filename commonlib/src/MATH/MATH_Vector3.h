/*
 * Holds three public coordinates, zero by default, with tolerant comparison, length and printing.
 */
#pragma once
// A 3-vector of doubles.
#include <cmath>
#include <iosfwd>

class MATH_Vector3 {
public:
    MATH_Vector3() = default;
    MATH_Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    // Each component within the geometric tolerance 1/65535.
    bool operator==(const MATH_Vector3& other) const;
    // Negates the tolerant comparison, so tiny differences do not make vectors unequal.
    bool operator!=(const MATH_Vector3& other) const { return !(*this == other); }
    // (3, 4, 12) gives 13; components around 1e155 overflow to infinity when squared.
    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    void Print(std::ostream& os) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

std::ostream& operator<<(std::ostream& os, const MATH_Vector3& v);
