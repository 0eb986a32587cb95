/*
 * Checks how colour maps turn fixed-point parameters into colour components. Init evaluates a PDF
 * function into a table, 512 samples for one parameter or a 64 x 64 grid for two, and Map then
 * looks the parameters up in it; the trivial map has no table and copies its input. Scaling and
 * normalising rewrite the table in place, so they come after Init and after the checks on unscaled
 * entries.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "REND/REND_FunctionBasedColorMap.h"
#include "REND/REND_SampledColorMap.h"
#include "REND/REND_TrivialColorMap.h"
#include "REND_TestUtil.h"

using cpdf_test::Obj;
using rend_test::Fx;

namespace {

class REND_ColorMapTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so no test sees the objects of another.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // f(t) = lo + (hi - lo) t over the domain [0 4].
    GLOB_Object Ramp(double lo, double hi) {
        // With exponent 1 the function is linear, and /C1 is its value at t = 1, not at the end of
        // the domain: Ramp(0, 1) reaches 4 at t = 4.
        return Obj(doc, "<< /FunctionType 2 /Domain [0 4] /C0 [" + std::to_string(lo) + "] /C1 [" +
                            std::to_string(hi) + "] /N 1 >>");
    }
    // Passes two parameters even to a map that takes one, which then uses p0 alone; k picks the
    // component returned.
    static REND_Fixed At(const REND_ColorMap& map, REND_Fixed p0, REND_Fixed p1 = 0, int k = 0) {
        const REND_Fixed params[2] = {p0, p1};
        REND_Fixed out[32] = {};
        map.Map(params, out);
        return out[k];
    }
};

}  // namespace

TEST_F(REND_ColorMapTest, SampledMapTakesTheNearestOf512Samples) {
    REND_SampledColorMap map;
    // Without bounds the samples run over 0..1 and not over the function's domain 0..4, so the
    // last one is f(1) = 1.
    map.Init(Ramp(0, 1));
    ASSERT_EQ(map.NumComponents(), 1);
    EXPECT_EQ(map.NumParameters(), 1);
    EXPECT_EQ(At(map, 0), map.Entry(0, 0));
    EXPECT_EQ(At(map, REND_FixedOne), map.Entry(511, 0));
    EXPECT_EQ(At(map, Fx(0.5)), map.Entry(256, 0));  // 255.5 rounds up
    // Parameters outside 0..1 are held to the first or last sample.
    EXPECT_EQ(At(map, Fx(-3)), map.Entry(0, 0));
    EXPECT_EQ(At(map, Fx(7)), map.Entry(511, 0));
    EXPECT_EQ(map.Entry(511, 0), REND_FixedOne);
    // Sample i is taken at i / 511, so that both ends of the range are hit exactly.
    EXPECT_EQ(map.Entry(256, 0), Fx(256 / 511.0));
    // Over [2 4]: sample 0 is f(2), sample 511 is f(4).
    REND_SampledColorMap wide;
    wide.Init(Ramp(0, 1), 2, 4);
    EXPECT_EQ(wide.Entry(0, 0), Fx(2));
    EXPECT_EQ(wide.Entry(511, 0), Fx(4));
    REND_SampledColorMap empty;
    REND_Fixed untouched[1] = {123};
    const REND_Fixed p[1] = {0};
    // A map that was never initialised writes nothing, and the caller's output keeps its old
    // value.
    empty.Map(p, untouched);
    EXPECT_EQ(untouched[0], 123);
}

TEST_F(REND_ColorMapTest, ScalingAndNormalisingToBits) {
    REND_SampledColorMap map;
    map.Init(Ramp(0, 1));
    map.ScaleToBits(8);
    // Eight bits scale by 2^8 - 1 = 255, so 1.0 becomes 255 and 0 stays.
    EXPECT_EQ(map.Entry(511, 0), Fx(255));
    EXPECT_EQ(map.Entry(0, 0), 0);
    // All samples 0.25: the pair (0.25, 0.25), the range counts as 1.0 and
    // every entry becomes 0.
    REND_SampledColorMap flat;
    flat.Init(Ramp(0.25, 0.25));
    CPDF_DecodeArray d = flat.NormalizeToBits(8);
    ASSERT_EQ(d.NumPairs(), 1);
    EXPECT_DOUBLE_EQ(d.GetMin(0), 0.25);
    EXPECT_DOUBLE_EQ(d.GetMax(0), 0.25);
    // (0.25 - 0.25) / 1.0 * 255 = 0; using the true range would divide by zero.
    EXPECT_EQ(flat.Entry(300, 0), 0);
    // 0.2 .. 0.6: the extremes to 16.16 precision, 0 and 255 at the ends.
    REND_SampledColorMap ramp;
    ramp.Init(Ramp(0.2, 0.6));
    d = ramp.NormalizeToBits(8);
    EXPECT_NEAR(d.GetMin(0), 0.2, 1.0 / 65536);
    EXPECT_NEAR(d.GetMax(0), 0.6, 1.0 / 65536);
    EXPECT_EQ(ramp.Entry(0, 0), 0);
    EXPECT_EQ(ramp.Entry(511, 0), Fx(255));
    // Entry 256 held about 0.4004; less 0.2, over 0.4, times 255 gives about 127.75. The returned
    // pair 0.2, 0.6 is what leads back to the original values.
    EXPECT_NEAR(REND_FixedToDouble(ramp.Entry(256, 0)), 255 * 256 / 511.0, 0.01);
}

TEST_F(REND_ColorMapTest, FunctionBasedMapInterpolatesItsGrid) {
    // f(x, y) = (x, y) over the domain [0 2] x [0 1], and its scale to bytes.
    CPDF_Function f(cpdf_test::Stream(doc, "<< /FunctionType 4 /Domain [0 2 0 1] /Range [0 2 0 1] >>", "{ }"));
    REND_FunctionBasedColorMap map;
    map.Init(f, GRPH_Rect(0, 0, 2, 1));
    // The empty program leaves x and y on the stack as its two results, hence two components.
    ASSERT_EQ(map.NumComponents(), 2);
    EXPECT_EQ(map.NumParameters(), 2);
    // Entry takes column, row and component; index 63 is the far edge of the domain, here x = 2.
    EXPECT_EQ(map.Entry(63, 0, 0), Fx(2));
    EXPECT_EQ(map.Entry(0, 63, 1), Fx(1));
    // (1, 1): column 62, row 62, both fractions 1: entry (63, 63).
    EXPECT_EQ(At(map, REND_FixedOne, REND_FixedOne, 0), map.Entry(63, 63, 0));
    EXPECT_EQ(At(map, REND_FixedOne, REND_FixedOne, 1), map.Entry(63, 63, 1));
    // 0.5 * 63 = 31.5 lies halfway between columns 31 and 32, giving x = 1.0; 0.25 * 63 = 15.75
    // gives y = 0.25 in the same way.
    EXPECT_NEAR(REND_FixedToDouble(At(map, Fx(0.5), Fx(0.25), 0)), 1.0, 1e-3);
    EXPECT_NEAR(REND_FixedToDouble(At(map, Fx(0.5), Fx(0.25), 1)), 0.25, 1e-3);
    EXPECT_EQ(At(map, Fx(-1), Fx(-1), 0), map.Entry(0, 0, 0));
    CPDF_DecodeArray d = map.NormalizeToBits(8);
    EXPECT_NEAR(d.GetMax(0), 2, 1e-4);
    // Each component is normalised over its own range, so x = 2 becomes 255.
    EXPECT_EQ(map.Entry(63, 0, 0), Fx(255));
}

TEST(REND_TrivialColorMap, CopiesItsParameters) {
    REND_TrivialColorMap map;
    EXPECT_EQ(map.NumComponents(), 1);
    map.SetNumComponents(3);
    // Raw units, one of them negative: the values must come out unscaled and not held to 0..1.
    const REND_Fixed in[3] = {1, -2, 3};
    REND_Fixed out[3] = {};
    map.Map(in, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], 3);
}
