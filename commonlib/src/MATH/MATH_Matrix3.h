#pragma once
// A 3×3 matrix of doubles, stored row by row.
#include <iosfwd>

#include "MATH/MATH_Vector3.h"

class MATH_Matrix3 {
public:
    MATH_Matrix3() = default;
    MATH_Matrix3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
                 double a22) {
        Set(a00, a01, a02, a10, a11, a12, a20, a21, a22);
    }

    void Set(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
             double a22);

    // this × other.
    MATH_Matrix3 MultiplyMatrix(const MATH_Matrix3& other) const;
    // M·v with v as a column.
    MATH_Vector3 Multiply(const MATH_Vector3& v) const;
    // Mᵀ·v, the same as the row vector v times M.
    MATH_Vector3 MultiplyTransposed(const MATH_Vector3& v) const;

    double GetDeterminant() const;
    // True when the determinant is a number other than zero.
    bool IsInvertible() const;
    // The adjugate over the determinant; test IsInvertible first.
    MATH_Matrix3 Invert() const;

    void Print(std::ostream& os) const;

    double m00 = 1, m01 = 0, m02 = 0;
    double m10 = 0, m11 = 1, m12 = 0;
    double m20 = 0, m21 = 0, m22 = 1;
};

std::ostream& operator<<(std::ostream& os, const MATH_Matrix3& m);
