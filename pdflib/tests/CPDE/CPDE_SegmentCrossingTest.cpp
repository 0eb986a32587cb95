/*
 * Checks the range of coordinates over which a segment meets a horizontal or vertical line, from a
 * table of plain crossings, touching ends, misses and segments lying on the line.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CPDE/CPDE_SegmentCrossing.h"

namespace {

TEST(CPDE_SegmentCrossing, Ranges) {
    const double empty = std::numeric_limits<double>::max();
    struct Case {
        bool horizontal;
        // The line is y = c when horizontal, giving a range of x, and x = c otherwise, giving a
        // range of y.
        double x0, y0, x1, y1, c;
        double low, high;  // after starting from the empty range
    } cases[] = {
        {true, 0, 0, 10, 10, 5, 5, 5},
        {true, 0, 0, 10, 4, 5, empty, -empty},
        {true, 0, 5, 10, 10, 5, 0, 0},
        {true, 10, 10, 0, 5, 5, 0, 0},
        {true, 0, 0, 10, 0, 0, 0, 10},
        {true, 0, 0, 10, 0, 0.00001, 0, 10},
        {true, 0, 0, 10, 0, 0.0001, empty, -empty},
        {true, 0, 0, 10, 0.00001, 0, 0, 10},
        {false, 3, 0, 3, 8, 3, 0, 8},
        {false, 0, 0, 6, 6, 3, 3, 3},
    };
    for (const Case& c : cases) {
        // The range starts inverted, so a miss shows as both values left unchanged.
        double low = empty, high = -empty;
        GRPH_Line line(c.x0, c.y0, c.x1, c.y1);
        if (c.horizontal)
            CPDE_SegmentCrossingHorizontal(line, c.c, low, high);
        else
            CPDE_SegmentCrossingVertical(line, c.c, low, high);
        EXPECT_NEAR(low, c.low, 1e-9) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " c=" << c.c;
        EXPECT_NEAR(high, c.high, 1e-9);
    }
}

}  // namespace
