/*
 * Implements the matrix arithmetic as written-out products of the six coefficients. PreMultiply is
 * the core of the editing calls: Rotate and Scale build a small matrix and put it in front of the
 * existing one, and Translate has the same effect by updating two fields. The predicates compare
 * through GRPH_Equal, so they tolerate the rounding left by such chains. GetRotation, GetScaleX
 * and GetScaleY read the matrix back as a scale followed by a rotation and belong together.
 */
#include "GRPH/GRPH_Matrix.h"

#include <cmath>
#include <ostream>

namespace {
constexpr double kPi = 3.14159265358979323846;

// A coefficient within the tolerance of its nearest integer prints as that
// integer.
double PrintValue(double x) {
    double n = std::floor(x + 0.5);
    return GRPH_Equal(x, n) ? n : x;
}

template <class Stream, class Char>
void PrintMatrix(Stream& os, const GRPH_Matrix& m, const Char* open, const Char* sep, const Char* close) {
    os << open << PrintValue(m.a) << sep << PrintValue(m.b) << sep << PrintValue(m.c) << sep << PrintValue(m.d)
       << sep << PrintValue(m.e) << sep << PrintValue(m.f) << close;
}
}  // namespace

bool GRPH_Matrix::operator==(const GRPH_Matrix& o) const { return EqualLinearPart(o) && EqualTranslation(o); }

bool GRPH_Matrix::EqualLinearPart(const GRPH_Matrix& o) const {
    return GRPH_Equal(a, o.a) && GRPH_Equal(b, o.b) && GRPH_Equal(c, o.c) && GRPH_Equal(d, o.d);
}

bool GRPH_Matrix::EqualTranslation(const GRPH_Matrix& o) const { return GRPH_Equal(e, o.e) && GRPH_Equal(f, o.f); }

bool GRPH_Matrix::IsIdentity() const { return IsTranslation() && HasNoTranslation(); }

bool GRPH_Matrix::IsTranslation() const {
    return GRPH_Equal(a, 1.0) && GRPH_Equal(b, 0.0) && GRPH_Equal(c, 0.0) && GRPH_Equal(d, 1.0);
}

bool GRPH_Matrix::IsUprightScale() const { return GRPH_Equal(b, 0.0) && GRPH_Equal(c, 0.0) && a > 0.0 && d > 0.0; }

bool GRPH_Matrix::HasNoTranslation() const { return GRPH_Equal(e, 0.0) && GRPH_Equal(f, 0.0); }

// The determinant is tested against the absolute tolerance of 1/65535, so tiny scales count as
// singular: a uniform scale of 0.003 has determinant 0.000009. Invert uses the same test.
bool GRPH_Matrix::IsSingular() const { return GRPH_Equal(d * a - c * b, 0.0); }

// The first pair of tests accepts the mirrored form (d = -a, c = b), the second a rotation with
// uniform scale (d = a, c = -b).
bool GRPH_Matrix::IsSimilarity() const {
    return (GRPH_Equal(a + d, 0.0) && GRPH_Equal(b - c, 0.0)) || (GRPH_Equal(a - d, 0.0) && GRPH_Equal(b + c, 0.0));
}

GRPH_Matrix GRPH_Matrix::Multiply(const GRPH_Matrix& n) const {
    return GRPH_Matrix(a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d,
                       e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f);
}

void GRPH_Matrix::PreMultiply(const GRPH_Matrix& other) { *this = other.Multiply(*this); }

GRPH_Matrix GRPH_Matrix::Invert() const {
    double det = a * d - b * c;
    if (GRPH_Equal(det, 0.0)) return GRPH_Matrix(0, 0, 0, 0, 0, 0);
    // For [2 0 0 4 6 8] det is 8 and the result is [0.5 0 0 0.25 -3 -2], which takes (6, 8) back
    // to the origin.
    double k = 1.0 / det;
    return GRPH_Matrix(d * k, -b * k, -c * k, a * k, (c * f - d * e) * k, (b * e - a * f) * k);
}

void GRPH_Matrix::Rotate(double degrees) {
    double cs;
    double sn;
    double r = std::fmod(degrees, 90.0);
    if (-1e-6 <= r && r <= 1e-6) {
        // Quarter turns take exact coefficients. The quadrant is reduced as a
        // double so that huge angles cannot overflow an integer conversion.
        double q = std::fmod(std::floor(degrees * (1.0 / 90.0) + 0.5), 4.0);
        // std::fmod keeps the sign: -90 degrees gives q = -1, which becomes 3 and selects cs = 0,
        // sn = -1.
        if (q < 0) q += 4.0;
        switch (static_cast<int>(q)) {
            case 0: cs = 1; sn = 0; break;
            case 1: cs = 0; sn = 1; break;
            case 2: cs = -1; sn = 0; break;
            default: cs = 0; sn = -1; break;
        }
    } else {
        double rad = degrees * (kPi / 180.0);
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    PreMultiply(GRPH_Matrix(cs, sn, -sn, cs, 0, 0));
}

void GRPH_Matrix::Scale(double sx, double sy) { PreMultiply(GRPH_Matrix(sx, 0, 0, sy, 0, 0)); }

void GRPH_Matrix::Translate(double tx, double ty) {
    e += tx * a + ty * c;
    f += tx * b + ty * d;
}

void GRPH_Matrix::TransformPoint(double& x, double& y) const {
    // Both results are computed before either reference is written, since ny still needs the old
    // x.
    double nx = a * x + c * y + e;
    double ny = b * x + d * y + f;
    x = nx;
    y = ny;
}

void GRPH_Matrix::TransformVector(double& dx, double& dy) const {
    double nx = a * dx + c * dy;
    double ny = b * dx + d * dy;
    dx = nx;
    dy = ny;
}

double GRPH_Matrix::GetRotation() const {
    if (GRPH_Equal(a, 0.0) && GRPH_Equal(b, 0.0)) return 0.0;
    // Measured on the second row, because GetScaleX takes the sign of a mirrored matrix: [1 0 0 -1
    // 0 0] reads as 180 degrees with an X scale of -1.
    double deg = std::atan2(-c, d) * (180.0 / kPi);
    if (deg < 0) deg += 360.0;
    // -0 and tiny negatives may round up to exactly 360.
    if (deg >= 360.0) deg = 0.0;
    return deg;
}

double GRPH_Matrix::GetScaleX() const {
    double s = std::sqrt(a * a + b * b);
    return (b * c >= a * d) ? -s : s;
}

double GRPH_Matrix::GetScaleY() const { return std::sqrt(c * c + d * d); }

void GRPH_Matrix::Print(std::ostream& os) const { PrintMatrix(os, *this, "[ ", " ", " ]"); }

void GRPH_Matrix::PrintW(std::wostream& os) const { PrintMatrix(os, *this, L"[ ", L" ", L" ]"); }

std::ostream& operator<<(std::ostream& os, const GRPH_Matrix& m) {
    m.Print(os);
    return os;
}

std::wostream& operator<<(std::wostream& os, const GRPH_Matrix& m) {
    m.PrintW(os);
    return os;
}
