/*
 * Computes products, determinant, inverse and text of 3×3 matrices held in nine separate fields.
 * Products and the inverse are returned as new objects, so the operands stay unchanged. Invert
 * divides by the determinant untested, which is why callers ask IsInvertible beforehand.
 */
#include "MATH/MATH_Matrix3.h"

#include <cmath>
#include <ostream>

void MATH_Matrix3::Set(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                       double a21, double a22) {
    m00 = a00;
    m01 = a01;
    m02 = a02;
    m10 = a10;
    m11 = a11;
    m12 = a12;
    m20 = a20;
    m21 = a21;
    m22 = a22;
}

MATH_Matrix3 MATH_Matrix3::MultiplyMatrix(const MATH_Matrix3& o) const {
    // Element (i, j) is row i of this matrix times column j of o, so on a column vector o acts
    // first.
    return MATH_Matrix3(m00 * o.m00 + m01 * o.m10 + m02 * o.m20, m00 * o.m01 + m01 * o.m11 + m02 * o.m21,
                        m00 * o.m02 + m01 * o.m12 + m02 * o.m22, m10 * o.m00 + m11 * o.m10 + m12 * o.m20,
                        m10 * o.m01 + m11 * o.m11 + m12 * o.m21, m10 * o.m02 + m11 * o.m12 + m12 * o.m22,
                        m20 * o.m00 + m21 * o.m10 + m22 * o.m20, m20 * o.m01 + m21 * o.m11 + m22 * o.m21,
                        m20 * o.m02 + m21 * o.m12 + m22 * o.m22);
}

MATH_Vector3 MATH_Matrix3::Multiply(const MATH_Vector3& v) const {
    return MATH_Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                        m20 * v.x + m21 * v.y + m22 * v.z);
}

// Reads the fields column by column, so no transposed matrix has to be built.
MATH_Vector3 MATH_Matrix3::MultiplyTransposed(const MATH_Vector3& v) const {
    return MATH_Vector3(m00 * v.x + m10 * v.y + m20 * v.z, m01 * v.x + m11 * v.y + m21 * v.z,
                        m02 * v.x + m12 * v.y + m22 * v.z);
}

double MATH_Matrix3::GetDeterminant() const {
    // Expands along the first row, the middle term being subtracted; a diagonal of 2, 3, 4 gives
    // 2·12 = 24.
    return m00 * (m11 * m22 - m21 * m12) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
}

bool MATH_Matrix3::IsInvertible() const {
    double det = GetDeterminant();
    // NaN compares unequal to zero, so without the first test it would count as invertible.
    return !std::isnan(det) && det != 0.0;
}

MATH_Matrix3 MATH_Matrix3::Invert() const {
    // A zero determinant makes k infinite, and cofactors that are zero then turn into NaN.
    double k = 1.0 / GetDeterminant();
    // Element (i, j) is cofactor (j, i) over the determinant.
    return MATH_Matrix3((m11 * m22 - m12 * m21) * k, (m02 * m21 - m01 * m22) * k, (m01 * m12 - m02 * m11) * k,
                        (m12 * m20 - m10 * m22) * k, (m00 * m22 - m02 * m20) * k, (m02 * m10 - m00 * m12) * k,
                        (m10 * m21 - m11 * m20) * k, (m01 * m20 - m00 * m21) * k, (m00 * m11 - m01 * m10) * k);
}

void MATH_Matrix3::Print(std::ostream& os) const {
    os << "[ " << m00 << " " << m01 << " " << m02 << "  " << m10 << " " << m11 << " " << m12 << "  " << m20 << " "
       << m21 << " " << m22 << " ]";
}

std::ostream& operator<<(std::ostream& os, const MATH_Matrix3& m) {
    m.Print(os);
    return os;
}
