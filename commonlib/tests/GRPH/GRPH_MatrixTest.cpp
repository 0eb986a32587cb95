/*
 * Pins down the arithmetic and tolerances of GRPH_Matrix, which maps a point as x' = a*x + c*y + e
 * and y' = b*x + d*y + f. The tests build a matrix from its six fields or from Rotate, Scale and
 * Translate, then check fields, mapped points or predicates. operator== and IsIdentity accept
 * small differences, so the rotation test compares the doubles directly where an exact zero
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "GRPH/GRPH_Matrix.h"

namespace {
void ExpectMatrixNear(const GRPH_Matrix& m, double a, double b, double c, double d, double e, double f,
                      double tol = 1e-9) {
    EXPECT_NEAR(m.a, a, tol);
    EXPECT_NEAR(m.b, b, tol);
    EXPECT_NEAR(m.c, c, tol);
    EXPECT_NEAR(m.d, d, tol);
    EXPECT_NEAR(m.e, e, tol);
    EXPECT_NEAR(m.f, f, tol);
}
}  // namespace

TEST(GRPH_Matrix, QuarterTurnsAreExact) {
    // 450 and -270 reduce to the same quarter turn as 90. An angle 5e-7 degrees above 90 still
    // snaps to it.
    struct Case {
        double degrees;
        double cs, sn;
    } cases[] = {{90, 0, 1}, {-90, 0, -1}, {180, -1, 0}, {450, 0, 1}, {-270, 0, 1}, {360, 1, 0}, {90.0000005, 0, 1}};
    for (const Case& c : cases) {
        GRPH_Matrix m;
        m.Rotate(c.degrees);
        // Exact values: a quarter turn must not leave 6e-17 residues.
        EXPECT_EQ(m.a, c.cs) << c.degrees;
        EXPECT_EQ(m.b, c.sn) << c.degrees;
        // For half and full turns -c.sn is -0.0, which EXPECT_EQ treats as equal to 0.0, so the
        // sign of a zero is not tested.
        EXPECT_EQ(m.c, -c.sn) << c.degrees;
        EXPECT_EQ(m.d, c.cs) << c.degrees;
    }
    GRPH_Matrix near;
    // Just below 90 nothing snaps: a keeps the true cosine, about 1.7e-9.
    near.Rotate(89.9999999);
    EXPECT_NE(near.a, 0.0);
    EXPECT_NEAR(near.a, 0.0, 1e-8);
    EXPECT_NEAR(near.b, 1.0, 1e-12);

    // Huge angles do not overflow the quadrant computation.
    GRPH_Matrix huge;
    huge.Rotate(1e300);
    EXPECT_NEAR(huge.a * huge.a + huge.b * huge.b, 1.0, 1e-9);
}

TEST(GRPH_Matrix, LastCallActsFirstOnPoints) {
    GRPH_Matrix m;
    // The point is scaled first, 1 * 2 + 10 = 12; the opposite order would give 22.
    m.Translate(10, 0);
    m.Scale(2, 2);
    double x = 1, y = 0;
    m.TransformPoint(x, y);
    EXPECT_NEAR(x, 12, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);

    GRPH_Matrix r;
    r.Translate(5, 7);
    r.Rotate(90);
    x = 1;
    y = 0;
    r.TransformPoint(x, y);  // rotate (1,0) to (0,1), then translate
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 8, 1e-12);
    double dx = 1, dy = 0;
    // A vector ignores the translation: the result is (0, 1), not (5, 8).
    r.TransformVector(dx, dy);
    EXPECT_NEAR(dx, 0, 1e-12);
    EXPECT_NEAR(dy, 1, 1e-12);
}

TEST(GRPH_Matrix, MultiplyAndPreMultiplyOrder) {
    GRPH_Matrix scale(2, 0, 0, 3, 0, 0);
    GRPH_Matrix move(1, 0, 0, 1, 10, 20);
    // scale first, then move
    ExpectMatrixNear(scale.Multiply(move), 2, 0, 0, 3, 10, 20);
    // move first, then scale
    ExpectMatrixNear(move.Multiply(scale), 2, 0, 0, 3, 20, 60);
    // PreMultiply makes its argument act first, so the translation stays (10, 20) instead of being
    // scaled to (20, 60).
    GRPH_Matrix p = move;
    p.PreMultiply(scale);
    EXPECT_TRUE(p == scale.Multiply(move));
    GRPH_Matrix out;
    move.Multiply(out, scale);
    EXPECT_TRUE(out == move.Multiply(scale));
}

TEST(GRPH_Matrix, InvertRoundTripAndSingular) {
    GRPH_Matrix m(2, 1, -1, 3, 5, -7);
    GRPH_Matrix inv = m.Invert();
    EXPECT_TRUE(m.Multiply(inv).IsIdentity());
    EXPECT_TRUE(inv.Multiply(m).IsIdentity());

    // The determinant is 2e-6, not zero, yet this counts as singular. Invert then returns all
    // zeros, compared here with tolerance 0.
    GRPH_Matrix tiny(2, 0, 0, 0.000001, 0, 0);
    EXPECT_TRUE(tiny.IsSingular());
    EXPECT_FALSE(tiny.IsInvertible());
    ExpectMatrixNear(tiny.Invert(), 0, 0, 0, 0, 0, 0, 0);
}

TEST(GRPH_Matrix, ToleranceBoundaries) {
    const double t = 1.0 / 65535.0;
    GRPH_Matrix base(1, 2, 3, 4, 5, 6);
    GRPH_Matrix one = base;
    one.e += t;
    EXPECT_TRUE(base == one);
    GRPH_Matrix two = base;
    two.e += 2 * t;
    EXPECT_FALSE(base == two);
    EXPECT_TRUE(base.EqualLinearPart(two));
    EXPECT_FALSE(base.EqualTranslation(two));

    EXPECT_TRUE(GRPH_Matrix(1 + t * 0.5, 0, 0, 1, 0, t * 0.5).IsIdentity());
    EXPECT_TRUE(GRPH_Matrix(1, 0, 0, 1, 30, 40).IsTranslation());
    EXPECT_FALSE(GRPH_Matrix(1, 0, 0, 1, 30, 40).HasNoTranslation());
    // IsUprightScale ignores the translation but needs both diagonal fields positive.
    EXPECT_TRUE(GRPH_Matrix(2, 0, 0, 3, 9, 9).IsUprightScale());
    EXPECT_FALSE(GRPH_Matrix(-2, 0, 0, 3, 0, 0).IsUprightScale());
    EXPECT_FALSE(GRPH_Matrix(2, 0, 0, 0, 0, 0).IsUprightScale());
}

TEST(GRPH_Matrix, Similarity) {
    GRPH_Matrix rot;
    rot.Rotate(30);
    rot.Scale(3, 3);
    EXPECT_TRUE(rot.IsSimilarity());
    // The axes map to (0, 2) and (2, 0): perpendicular and equally long, which is enough even with
    // a negative determinant. The shear below fails because its axes are not perpendicular.
    EXPECT_TRUE(GRPH_Matrix(0, 2, 2, 0, 0, 0).IsSimilarity());  // reflection with uniform scale
    EXPECT_FALSE(GRPH_Matrix(2, 0, 0, 3, 0, 0).IsSimilarity());
    EXPECT_FALSE(GRPH_Matrix(1, 0, 1, 1, 0, 0).IsSimilarity());
}

TEST(GRPH_Matrix, Decomposition) {
    // The x axis collapses to (0, 0) and has no direction, so the angle is defined as 0.
    EXPECT_EQ(GRPH_Matrix(0, 0, -1, 0, 5, 5).GetRotation(), 0.0);
    GRPH_Matrix r;
    r.Rotate(120);
    EXPECT_NEAR(r.GetRotation(), 120, 1e-9);
    GRPH_Matrix r2;
    r2.Rotate(-30);
    EXPECT_NEAR(r2.GetRotation(), 330, 1e-9);
    double ident = GRPH_Matrix().GetRotation();
    EXPECT_GE(ident, 0.0);
    EXPECT_LT(ident, 360.0);

    EXPECT_NEAR(GRPH_Matrix(-1, 0, 0, 1, 0, 0).GetScaleX(), -1, 1e-12);
    // The size is the length of (a, b); a negative determinant puts the minus sign on the x scale,
    // even though d is the negative field. GetScaleY stays positive.
    EXPECT_NEAR(GRPH_Matrix(2, 0, 0, -3, 0, 0).GetScaleX(), -2, 1e-12);
    EXPECT_LE(GRPH_Matrix(1, 2, 2, 4, 0, 0).GetScaleX(), 0.0);
    EXPECT_NEAR(GRPH_Matrix(3, 4, 0, 1, 0, 0).GetScaleX(), 5, 1e-12);
    EXPECT_NEAR(GRPH_Matrix(2, 0, 0, -3, 0, 0).GetScaleY(), 3, 1e-12);
}

TEST(GRPH_Matrix, PrintSnapsNearIntegers) {
    std::ostringstream os;
    os << GRPH_Matrix(1.0000001, 0, 0, 1, 0, 0);
    EXPECT_EQ(os.str(), "[ 1 0 0 1 0 0 ]");
    std::ostringstream os2;
    // The tiny negative value prints as 0, without a minus sign.
    os2 << GRPH_Matrix(0.5, -0.0000001, -2.25, 1, 612, 792);
    EXPECT_EQ(os2.str(), "[ 0.5 0 -2.25 1 612 792 ]");
    std::wostringstream w;
    w << GRPH_Matrix(2, 0, 0, 2, 0.125, 3);
    EXPECT_EQ(w.str(), L"[ 2 0 0 2 0.125 3 ]");
}
