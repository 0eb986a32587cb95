#pragma once
// Checks a rectangle's corners, for the tests of pages and shadings.
#include <gtest/gtest.h>

#include "GRPH/GRPH_Rect.h"

namespace cpdf_test {

inline void ExpectRect(const GRPH_Rect& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.x0, x0, 1e-9);
    EXPECT_NEAR(r.y0, y0, 1e-9);
    EXPECT_NEAR(r.x1, x1, 1e-9);
    EXPECT_NEAR(r.y1, y1, 1e-9);
}

}  // namespace cpdf_test
