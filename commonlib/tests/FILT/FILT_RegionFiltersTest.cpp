#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FILT/FILT_ComponentFilter.h"
#include "FILT/FILT_MarginAdjuster.h"
#include "FILT/FILT_RegionFilter.h"
#include "FILT_TestHarness.h"

namespace {

std::string Ramp(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i);
    return s;
}

std::string B(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s += static_cast<char>(c);
    return s;
}

}  // namespace

TEST(FILT_RegionFilter, CutsRectangle) {
    FILT_ExpectOutput([] { return new FILT_RegionFilter(4, 4, 1, 1, 1, 2, 2); }, Ramp(16), B({5, 6, 9, 10}));
    // Two bytes per pixel, the last column: rows 0 and 1 only, the rest discarded.
    FILT_ExpectOutput([] { return new FILT_RegionFilter(3, 3, 2, 2, 0, 1, 2); }, Ramp(18), B({4, 5, 10, 11}));
    // The default filter passes nothing.
    FILT_ExpectOutput([] { return new FILT_RegionFilter(); }, Ramp(5), "");
}

TEST(FILT_RegionFilter, ImageEndingBeforeTheRegionEndsOutput) {
    // Region rows 1..3 of a 4-wide image that stops inside row 2.
    FILT_ExpectOutput([] { return new FILT_RegionFilter(4, 4, 1, 1, 1, 2, 3); }, Ramp(10), B({5, 6, 9}));
    FILT_ExpectOutput([] { return new FILT_RegionFilter(4, 4, 1, 0, 9, 2, 2); }, Ramp(16), "");
}

TEST(FILT_RegionFilter, RegionPastTheRowIsCut) {
    // x 3, width 5 on 4-pixel rows: only the last column; negative sizes are empty.
    FILT_ExpectOutput([] { return new FILT_RegionFilter(4, 4, 1, 3, 0, 5, 2); }, Ramp(16), B({3, 7}));
    FILT_ExpectOutput([] { return new FILT_RegionFilter(4, 4, 1, -2, 0, -1, 2); }, Ramp(16), "");
}

TEST(FILT_ComponentFilter, KeepsSelectedComponents) {
    FILT_ExpectOutput([] { return new FILT_ComponentFilter({1, 0, 1}); }, "RGBrgbXYZ", "RBrbXZ");
    FILT_ExpectOutput([] { return new FILT_ComponentFilter(); }, "RGB", "");
}

TEST(FILT_ComponentFilter, PixelSplitAfterGreen) {
    FILT_ComponentFilter f({1, 0, 1});
    FILT_FilterBuffer in(8), out(8);
    std::memcpy(in.GetWritePosition(), "RGBrg", 5);
    in.Produce(5);
    f.ProcessBytes(in, out);
    in.Rewind();
    std::memcpy(in.GetWritePosition(), "b", 1);
    in.Produce(1);
    in.SetEndOfData();
    f.ProcessBytes(in, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetReadPosition()), out.DataAvailable()), "RBrb");
    EXPECT_TRUE(out.IsEndOfData());
}

TEST(FILT_MarginAdjuster, RepeatsEdges) {
    FILT_ExpectOutput([] { return new FILT_MarginAdjuster(2, 2, 1, 1, 1, 1, 1); }, "pqrs",
                      "ppqq" "ppqq" "rrss" "rrss");
    // Height 1: the only row top + 1 + bottom times; input after it discarded.
    FILT_ExpectOutput([] { return new FILT_MarginAdjuster(2, 1, 1, 0, 2, 2, 1); }, "ab" "junk",
                      "abbb" "abbb" "abbb" "abbb");
    // Two-byte pixels, no margins on some sides.
    FILT_ExpectOutput([] { return new FILT_MarginAdjuster(2, 3, 2, 2, 0, 0, 2); }, "AaBbCcDdEeFf",
                      "AaAaAaBb" "CcCcCcDd" "EeEeEeFf" "EeEeEeFf" "EeEeEeFf");
    FILT_MarginAdjuster m(3, 4, 2, 1, 2, 3, 4);
    EXPECT_EQ(m.GetOutputWidth(), 6);
    EXPECT_EQ(m.GetOutputHeight(), 11);
}

TEST(FILT_MarginAdjuster, EndsEarlyWithShortInput) {
    FILT_ExpectOutput([] { return new FILT_MarginAdjuster(2, 3, 1, 1, 0, 1, 0); }, "abcdx", "aab" "aab" "ccd");
    FILT_ExpectOutput([] { return new FILT_MarginAdjuster(0, 3, 1, 1, 0, 1, 0); }, "abc", "");
}
