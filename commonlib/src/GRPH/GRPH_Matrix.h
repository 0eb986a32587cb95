#pragma once
// Affine transform of six doubles in the order of a PDF matrix [a b c d e f],
// row-vector convention: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
#include <iosfwd>

// The geometric tolerance: two coordinates are equal when they differ by at
// most 1/65535 (both bounds inclusive).
inline constexpr double GRPH_Tolerance = 1.0 / 65535.0;

// True when u and v differ by at most the tolerance.
inline bool GRPH_Equal(double u, double v, double tolerance = GRPH_Tolerance) {
    double d = u - v;
    return -tolerance <= d && d <= tolerance;
}

class GRPH_Matrix {
public:
    GRPH_Matrix() = default;
    GRPH_Matrix(double a, double b, double c, double d, double e, double f)
        : a(a), b(b), c(c), d(d), e(e), f(f) {}

    void Set(double a_, double b_, double c_, double d_, double e_, double f_) {
        a = a_;
        b = b_;
        c = c_;
        d = d_;
        e = e_;
        f = f_;
    }

    // Comparisons, all within the geometric tolerance.
    bool operator==(const GRPH_Matrix& other) const;
    bool operator!=(const GRPH_Matrix& other) const { return !(*this == other); }
    bool EqualLinearPart(const GRPH_Matrix& other) const;
    bool EqualTranslation(const GRPH_Matrix& other) const;
    bool IsIdentity() const;
    bool IsTranslation() const;
    bool IsUprightScale() const;
    bool HasNoTranslation() const;
    bool IsSingular() const;
    bool IsInvertible() const { return !IsSingular(); }
    bool IsSimilarity() const;

    // this × other: this transform is applied first, then other.
    GRPH_Matrix Multiply(const GRPH_Matrix& other) const;
    void Multiply(GRPH_Matrix& out, const GRPH_Matrix& other) const { out = Multiply(other); }
    // this becomes other × this: other is applied first.
    void PreMultiply(const GRPH_Matrix& other);
    // The inverse; all six coefficients 0 when the matrix is singular.
    GRPH_Matrix Invert() const;

    // These act in the matrix's own space, before the existing transform.
    void Rotate(double degrees);
    void Scale(double sx, double sy);
    void Translate(double tx, double ty);

    void TransformPoint(double& x, double& y) const;
    void TransformVector(double& dx, double& dy) const;

    double GetRotation() const;
    double GetScaleX() const;
    double GetScaleY() const;

    void Print(std::ostream& os) const;
    void PrintW(std::wostream& os) const;

    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;
};

std::ostream& operator<<(std::ostream& os, const GRPH_Matrix& m);
std::wostream& operator<<(std::wostream& os, const GRPH_Matrix& m);
