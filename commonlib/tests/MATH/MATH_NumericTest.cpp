/*
 * Checks numeric helpers against values worked out by hand: scale factors of a matrix, index
 * permutations, a checksum, and small matrix and vector arithmetic. Floating-point results get a
 * small tolerance, while permutations, checksums and printed text must match exactly. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "GLIB/GLIB_Exception.h"
#include "GNRC/GNRC_Crc16.h"
#include "GRPH/GRPH_Matrix.h"
#include "MATH/MATH_Matrix3.h"
#include "MATH/MATH_Utils.h"
#include "MATH/MATH_Vector3.h"

TEST(MATH_GetScale, Cases) {
    struct Case {
        GRPH_Matrix m;
        double sx, sy;
        double ex, ey;
    };
    GRPH_Matrix rot;
    rot.Rotate(30);
    rot.Scale(10, 10);
    // The two sheared cases differ in the sign of one entry: with 1 the x scale shrinks to h, with
    // -1 the y scale grows to sqrt(2).
    const double h = std::sqrt(2.0) / 2;
    Case cases[] = {
        {GRPH_Matrix(), 2, 3, 2, 3},
        {rot, 1, 1, 10, 10},
        {GRPH_Matrix(1, 0, 1, 1, 0, 0), 1, 1, h, 1},
        {GRPH_Matrix(1, 0, -1, 1, 0, 0), 1, 1, 1, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        auto s = MATH_GetScale(c.m, {c.sx, c.sy});
        EXPECT_NEAR(s.first, c.ex, 1e-9) << c.m;
        EXPECT_NEAR(s.second, c.ey, 1e-9) << c.m;
    }
    // The axes give 2 * 3 = 6 and 5 * 3 = 15; the smaller one counts.
    EXPECT_NEAR(MATH_GetMinScale(GRPH_Matrix(2, 0, 0, 5, 0, 0), 3), 6, 1e-12);
}

TEST(MATH_Permutation, MoveForwardAndBackward) {
    EXPECT_EQ(MATH_MoveForwardPermutation(5, 1, 3), (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(MATH_MoveBackwardPermutation(5, 1, 3), (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_EQ(MATH_MoveForwardPermutation(2, 0, 1), (std::vector<int>{1, 0}));
    // Out-of-range positions are refused instead of writing past the vector.
    EXPECT_THROW(MATH_MoveForwardPermutation(3, 1, 3), GLIB_FatalException);
    // Both positions lie inside the three entries, but the first is greater than the last.
    EXPECT_THROW(MATH_MoveBackwardPermutation(3, 2, 1), GLIB_FatalException);
}

TEST(GNRC_Crc16, ArcCheckValueAndContinuation) {
    const char* digits = "123456789";
    EXPECT_EQ(GNRC_Crc16(0, digits, 9), 0xBB3D);
    // A partial result is itself the start value for the next bytes, so data can be summed in
    // pieces.
    std::uint16_t part = GNRC_Crc16(0, digits, 4);
    EXPECT_EQ(GNRC_Crc16(part, digits + 4, 5), 0xBB3D);
    EXPECT_EQ(GNRC_Crc16(0x1234, digits, 0), 0x1234);
}

TEST(MATH_Matrix3, ProductsDeterminantInverse) {
    MATH_Matrix3 m(2, 0, 1, 1, 3, 2, 1, 1, 2);
    // Along the first row: 2 * (3*2 - 2*1) + 1 * (1*1 - 3*1) = 8 - 2 = 6.
    EXPECT_NEAR(m.GetDeterminant(), 6, 1e-12);
    ASSERT_TRUE(m.IsInvertible());
    MATH_Matrix3 p = m.MultiplyMatrix(m.Invert());
    MATH_Matrix3 id;
    const double* a = &p.m00;
    const double* b = &id.m00;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;

    MATH_Vector3 v(1, 2, 3);
    EXPECT_TRUE(m.Multiply(v) == MATH_Vector3(5, 13, 9));
    EXPECT_TRUE(m.MultiplyTransposed(v) == MATH_Vector3(7, 9, 11));

    EXPECT_FALSE(MATH_Matrix3(1, 2, 3, 2, 4, 6, 0, 0, 1).IsInvertible());
    // Comparisons with NaN are false, so a test for a zero determinant alone would let this matrix
    // through.
    EXPECT_FALSE(MATH_Matrix3(NAN, 0, 0, 0, 1, 0, 0, 0, 1).IsInvertible());

    std::ostringstream os;
    os << MATH_Matrix3() << "|" << MATH_Vector3(1, 2.5, 3);
    EXPECT_EQ(os.str(), "[ 1 0 0  0 1 0  0 0 1 ]|[ 1 2.5 3  ]");
    EXPECT_NEAR(MATH_Vector3(2, 3, 6).Length(), 7, 1e-12);
    // Equality has a tolerance: a difference of 1/65535 still counts as equal, 2/65535 does not.
    EXPECT_TRUE(MATH_Vector3(1, 1, 1) == MATH_Vector3(1 + 1.0 / 65535, 1, 1));
    EXPECT_FALSE(MATH_Vector3(1, 1, 1) == MATH_Vector3(1 + 2.0 / 65535, 1, 1));
}
