/*
 * Checks sampled functions at two levels: the sample table used on its own with raw bytes, and the
 * function built from a stream object in a document. The table cases cover bit packing,
 * interpolation, clipping, size limits and the conversion to an object. The stream cases parse a
 * dictionary with packed data, evaluate it against values worked out by hand, and compare refusals
 * by error code and text. The setter case changes a function through its typed view and reads the
 * change back through the general one, which relies on both standing on the same object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_SampleTable.h"
#include "CPDF/CPDF_SampledFunction.h"
#include "CPDF_FunctionTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_SampledFunctionTest_cases {

using cpdf_test::Obj;
using cpdf_test::Stream;

using cpdf_test::Failure;

namespace {
// Takes ints so that values such as 0xFF need no cast at the call. The string grows by push_back,
// so a zero byte counts as data and does not end it.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

std::string Repeat(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

// Adds nothing of its own: it gives the TEST_F cases their suite name, and the doc they use comes
// with the base class.
class CPDF_SampledFunctionTest : public cpdf_test::FunctionDocTest {};
}  // namespace

TEST(CPDF_SampleTable, DefaultTableAndSingleRow) {
    CPDF_SampleTable table;
    double in[1] = {0.3}, out[1];
    // The default table acts as the identity on 0 to 1. Its two samples are 0 and 255, as the
    // ToObject case reads back, so 0.3 is interpolated to 0.3.
    table.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.3, 1e-12);
    EXPECT_EQ(in[0], 0.3);  // the inputs are left as they were

    const unsigned char samples[3] = {0, 100, 200};
    double d[2] = {0, 1};
    CPDF_SampleTable row(samples, {3}, 8, CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    // Three points of one input each: 1 encodes to the last index, 2, and reads 200; -5 is clipped
    // to 0 and reads the first sample. NAN compares false with both ends of the domain, so
    // clipping by comparison alone would let it through; it is expected to give the first sample
    // too.
    double x[3] = {1, -5, NAN}, y[3];
    row.Evaluate(x, y, 3);
    EXPECT_NEAR(y[0], 200.0 / 255.0, 1e-12);
    EXPECT_EQ(y[1], 0.0);
    EXPECT_EQ(y[2], 0.0);
}

TEST(CPDF_SampleTable, SampleDataSizes) {
    double d[2] = {0, 1};
    unsigned char zeros[16] = {};
    // The size is rounded up to whole bytes: 3 samples of 12 bits are 36 bits, so 5 bytes. Below,
    // 9 samples of 1 bit take 2 bytes, and 3 samples of 24 bits take exactly 9.
    CPDF_SampleTable a(zeros, {3}, 12, CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    EXPECT_EQ(a.SampleDataSize(), 5u);
    CPDF_SampleTable b(zeros, {9}, 1, CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    EXPECT_EQ(b.SampleDataSize(), 2u);
    CPDF_SampleTable c(zeros, {3}, 24, CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    EXPECT_EQ(c.SampleDataSize(), 9u);
}

TEST(CPDF_SampleTable, SizeOfOneReadsOnlyItsSample) {
    // One sample along the first input: nothing to interpolate there, and
    // nothing is read before the sample buffer.
    const unsigned char samples[2] = {51, 255};
    double d[4] = {0, 1, 0, 1};
    CPDF_SampleTable t(samples, {1, 2}, 8, CPDF_IntervalSet(d, 2), CPDF_IntervalSet(d, 1));
    // The inputs lie in pairs. In (0.9, 0.5) the 0.9 has no effect and 0.5 falls halfway from 51
    // to 255, giving 153 / 255 = 0.6; (0, 0) gives 51 / 255 = 0.2.
    double in[6] = {0.9, 0.5, 0, 0, 1, 1}, out[3];
    t.Evaluate(in, out, 3);
    EXPECT_NEAR(out[0], (51 + 0.5 * 204) / 255.0, 1e-12);
    EXPECT_NEAR(out[1], 0.2, 1e-12);
    EXPECT_NEAR(out[2], 1.0, 1e-12);
    const unsigned char one[1] = {128};
    CPDF_SampleTable single(one, {1}, 8, CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    double x[1] = {0.7}, y[1];
    single.Evaluate(x, y, 1);
    EXPECT_NEAR(y[0], 128.0 / 255.0, 1e-12);
}

TEST(CPDF_SampleTable, LimitsAreRefused) {
    // Thirty-two sizes of 1 multiply to a single sample, so it is the number of inputs that is
    // refused here, not the size of the table.
    std::vector<int32_t> many(32, 1);
    CPDF_IntervalSet domain32(32), range(1);
    auto f = Failure([&] { CPDF_SampleTable t(GLOB_StreamData(std::string()), many, 8, domain32, range); });
    EXPECT_EQ(f.first, 1128008);
    EXPECT_EQ(f.second, "Sampled function has too many inputs (at most 31), found: 32");
    CPDF_IntervalSet domain2(2);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; a size check done in that width would
    // let this table through.
    f = Failure([&] { CPDF_SampleTable t(GLOB_StreamData(std::string()), {65536, 65536}, 8, domain2, range); });
    EXPECT_EQ(f.first, 1128008);
    f = Failure([&] {
        // The sizes multiply to nearly 2^62, and 32 bits for each sample bring that to about 2^67,
        // which no longer fits 64 bits either.
        CPDF_SampleTable t(GLOB_StreamData(std::string()), {2147483647, 2147483647}, 32, domain2, range);
    });
    EXPECT_EQ(f.first, 1128008);
}

TEST(CPDF_SampleTable, MixingColours) {
    // Each inner list is one colorant with four components. That makes two inputs and four
    // outputs, and each corner of the grid holds the sum of the colorants switched on there.
    CPDF_SampleTable t({{1, 0, 0, 0}, {0, 1, 0, 0}}, 8);
    EXPECT_EQ(t.GetNumInputs(), 2);
    EXPECT_EQ(t.GetNumOutputs(), 4);
    double v[4];
    // The linear position counts the first input fastest: 3 is the corner with both inputs at 1,
    // so the sample is (1, 1, 0, 0), while 1 has just the first input at 1.
    t.GetSample(uint64_t{3}, v);
    EXPECT_NEAR(v[0], 1, 1e-9);
    EXPECT_NEAR(v[1], 1, 1e-9);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
    t.GetSample(uint64_t{1}, v);
    EXPECT_NEAR(v[0], 1, 1e-9);
    EXPECT_EQ(v[1], 0);
    CPDF_IntervalSet decode = t.GetDecode();
    EXPECT_TRUE(t.HasDecode());
    EXPECT_EQ(decode.GetMin(0), 0);
    EXPECT_EQ(decode.GetMax(0), 1);
    EXPECT_EQ(decode.GetMax(2), 0);
    // The sums here run from -0.5 to 0.5, and the interval expected for them is the wider -1 to 1.
    CPDF_SampleTable neg({{0.5}, {-0.5}}, 8);
    EXPECT_EQ(neg.GetDecode().GetMin(0), -1);
    EXPECT_EQ(neg.GetDecode().GetMax(0), 1);
}

TEST(CPDF_SampleTable, ToObjectAndExplicitDecode) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_SampleTable t;
    GLOB_Object s = t.ToObject(doc);
    EXPECT_FALSE(s.Known("Encode"));
    EXPECT_FALSE(s.Known("Decode"));
    EXPECT_EQ(s.GetInteger(std::string("BitsPerSample")), 8);
    EXPECT_EQ(s.GetStreamData().ReadDecoded(), Bytes({0, 255}));
    double dec[2] = {0.2, 0.8}, r[2] = {0, 5};
    t.SetDecode(CPDF_IntervalSet(dec, 1));
    // A decode that was set explicitly stays as it is when the range changes afterwards: the
    // minimum is still 0.2, not 0.
    t.SetRange(CPDF_IntervalSet(r, 1));
    EXPECT_EQ(t.GetDecode().GetMin(0), 0.2);
    EXPECT_TRUE(t.ToObject(doc).Known("Decode"));
    // Clone hands over an object that the caller must delete, hence the unique_ptr. Whether a
    // decode or encode was set explicitly is carried into the copy.
    std::unique_ptr<CPDF_SampleTable> clone(t.Clone());
    EXPECT_TRUE(clone->HasDecode());
    EXPECT_FALSE(clone->HasEncode());
}

TEST(CPDF_SampleTable, SamplingAFunction) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_Function f(Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 /Range [0 1] >>"));
    // Samples x^2 at the five points 0, 0.25, 0.5, 0.75 and 1 in 16 bits. A stored value may miss
    // the exact one by up to a step of 1 / 65535; for p = 2 it is about 0.25.
    CPDF_SampleTable t(f, {5}, 16, 3);
    double v[1];
    for (uint64_t p = 0; p < 5; ++p) {
        t.GetSample(p, v);
        double x = static_cast<double>(p) / 4.0;
        EXPECT_NEAR(v[0], x * x, 1.0 / 65535) << p;
    }
}

// A two-input, one-output table over [0 1] x [0 1] with Size [2 2]: the
// samples are s00 s10 s01 s11 (the first input varies fastest), packed by
// hand for every width.
TEST_F(CPDF_SampledFunctionTest, TwoInputsAtEveryWidth) {
    // Samples are packed from the high bit down and run across byte borders. 0x60 is 0110 0000, so
    // 0 1 1 0 and four padding bits; the 12-bit row splits into 000 FFF 3E8 7D0.
    struct Case {
        int bits;
        std::string data;
        double s[4];
    } cases[] = {
        {1, Bytes({0x60}), {0, 1, 1, 0}},
        {2, Bytes({0x36}), {0, 3, 1, 2}},
        {4, Bytes({0x0F, 0x5A}), {0, 15, 5, 10}},
        {8, Bytes({0x00, 0xFF, 0x64, 0x32}), {0, 255, 100, 50}},
        {12, Bytes({0x00, 0x0F, 0xFF, 0x3E, 0x87, 0xD0}), {0, 4095, 1000, 2000}},
        {16, Bytes({0x00, 0x00, 0xFF, 0xFF, 0x75, 0x30, 0x30, 0x39}), {0, 65535, 30000, 12345}},
        {24, Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0xE8, 0x80, 0x00, 0x00}), {0, 16777215, 1000, 8388608}},
        {32, Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x3B, 0x9A, 0xCA, 0x00, 0xB2, 0xD0, 0x5E, 0x00}),
         {0, 4294967295.0, 1000000000.0, 3000000000.0}},
    };
    // Inputs of exactly 1 sit on the last grid line, where there is no further sample to
    // interpolate towards.
    const double points[][2] = {{0.25, 0.5}, {1, 1}, {0.5, 0}, {0.75, 0.25}, {0, 1}};
    for (const Case& c : cases) {
        std::string dict = "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample " +
                           std::to_string(c.bits) + " >>";
        CPDF_Function f(Stream(doc, dict, c.data));
        ASSERT_EQ(f.GetFunctionType(), CPDF_FT_Sampled);
        // Without a Decode entry the samples map onto Range, here 0 to 1, so dividing by the
        // largest sample value gives the output.
        double top = std::pow(2.0, c.bits) - 1;
        for (const auto& p : points) {
            double x = p[0], y = p[1];
            // Weighs the four corners by their distance. With 8 bits at (0.25, 0.5) this is (0.125
            // * 255 + 0.375 * 100 + 0.125 * 50) / 255 = 75.625 / 255.
            double expected =
                ((1 - x) * (1 - y) * c.s[0] + x * (1 - y) * c.s[1] + (1 - x) * y * c.s[2] + x * y * c.s[3]) / top;
            double in[2] = {x, y}, out[1];
            f.Evaluate(in, out, 1);
            EXPECT_NEAR(out[0], expected, 1e-9) << c.bits << " bits at " << x << "," << y;
        }
    }
}

TEST_F(CPDF_SampledFunctionTest, EncodeDecodeAndLargerGrid) {
    // Size [3 2] over Domain [0 2 0 1]; Decode maps onto [10 20]; Encode
    // reverses the first input.
    CPDF_Function f(Stream(doc,
                           "<< /FunctionType 0 /Domain [0 2 0 1] /Range [0 100] /Size [3 2] /BitsPerSample 8"
                           " /Encode [2 0 0 1] /Decode [10 20] >>",
                           Bytes({0, 51, 102, 153, 204, 255})));
    // x = 2 encodes to 0, x = 0 to 2, x = 1.5 to 0.5.
    double in[6] = {2, 0, 0, 1, 1.5, 0.5}, out[3];
    f.Evaluate(in, out, 3);
    EXPECT_NEAR(out[0], 10, 1e-9);
    EXPECT_NEAR(out[1], 10 + 10 * 255 / 255.0, 1e-9);
    // The point (1.5, 0.5) lies midway between the first two samples of both rows: the rows give
    // 25.5 and 178.5, their mean is 102, and the output is 10 + 10 * 0.4 = 14.
    double s = 0.5 * (0.5 * 0 + 0.5 * 51) + 0.5 * (0.5 * 153 + 0.5 * 204);
    EXPECT_NEAR(out[2], 10 + 10 * s / 255.0, 1e-9);
}

TEST_F(CPDF_SampledFunctionTest, ValidationTexts) {
    // Left open on purpose: each case adds its entries and the closing brackets. The case without
    // a Range spells out its dictionary instead.
    const std::string head = "<< /FunctionType 0 /Range [0 1] ";
    struct Case {
        std::string dict;
        const char* message;
    } cases[] = {
        {head + "/Domain [0 1 0 1] /Size 4 /BitsPerSample 8 >>",
         "Sampled function Size entry should be type Array, found Integer"},
        {head + "/Domain [0 1 0 1] /Size [2 0] /BitsPerSample 8 >>",
         "Sampled function Size entries should be positive, found: 0"},
        {head + "/Domain [0 1 0 1] /Size [2 2.5] /BitsPerSample 8 >>",
         "Sampled function Size array entries should be integers, found: Real"},
        {head + "/Domain [0 1] /Size [2 2] /BitsPerSample 8 >>",
         "Sampled function Size entry does not match Domain.  SizeSize should be length 1, found: 2"},
        {head + "/Domain [0 1] /Size /x /BitsPerSample 8 >>", "Sampled function Size can be integer, found: Name"},
        {head + "/Domain [0 1] /BitsPerSample 8 >>", "Sampled function is missing Size entry."},
        {head + "/Domain [0 1] /Size [2] /BitsPerSample 3 >>",
         "Sampled function BitsPerComponent must be one of 1, 2, 4, 8, 12, 16, 24, 23.  Found: 3"},
        {head + "/Domain [0 1] /Size [2] >>", "Sampled function missing BitsPerSample entry."},
        {head + "/Domain [0 1] /Size [2] /BitsPerSample 8 /Order 2 >>",
         "Sampled function Order must be 1 or 3.  Found: 2"},
        {head + "/Domain [0 1] /Size [2] /BitsPerSample 8 /Decode [0 1 0 1] >>",
         "Sampled function Decode dimension 2 does not match Range dimension 1"},
        {head + "/Domain [0 1] /Size [2] /BitsPerSample 8 /Encode [0 1 2] >>",
         "Sampled function has invalid Encode entry: A decode array must be of even length, found 3"},
        {"<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>", "Function is missing Range entry"},
        {head + "/Domain [" + Repeat("0 1 ", 32) + "] /Size [" + Repeat("1 ", 32) + "] /BitsPerSample 8 >>",
         "Sampled function has too many inputs (at most 31), found: 32"},
        {head + "/Domain [0 1 0 1 0 1] /Size [2147483647 2147483647 2147483647] /BitsPerSample 32 >>",
         "Sampled function sample table is too large (more than 16777216 values)"},
    };
    // The data is empty throughout, so each refusal has to come from the dictionary. Code and text
    // are both compared in full, which ties the wording of the messages to this table.
    for (const Case& c : cases) {
        auto f = Failure([&] { CPDF_Function g(Stream(doc, c.dict, "")); });
        EXPECT_EQ(f.first, 1128008) << c.dict;
        EXPECT_EQ(f.second, c.message) << c.dict;
    }
    // Size may be a plain integer when there is one input. Construction succeeds without data,
    // although four samples of 32 bits need 16 bytes.
    CPDF_Function one(Stream(doc, head + "/Domain [0 1] /Size 4 /BitsPerSample 32 /Order 3 >>", ""));
    EXPECT_EQ(one.GetSampledFunction().GetSize(0), 4);
    EXPECT_EQ(one.GetSampledFunction().GetOrder(), 3);
}

TEST_F(CPDF_SampledFunctionTest, EqualityIgnoresPaddingBits) {
    const std::string dict = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 4 >>";
    // Three samples of 4 bits fill 12 bits, so the low half of the second byte is padding. 0x30
    // and 0x3F both hold the sample 3, while 0x40 holds 4.
    CPDF_Function a(Stream(doc, dict, Bytes({0x12, 0x30})));
    CPDF_Function b(Stream(doc, dict, Bytes({0x12, 0x3F})));
    CPDF_Function c(Stream(doc, dict, Bytes({0x12, 0x40})));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST_F(CPDF_SampledFunctionTest, SettersAndClipping) {
    CPDF_Function f(Stream(doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode [1 0] >>",
                           Bytes({0, 255})));
    // This view shares the object of f, so the setters below take effect on later calls of
    // f.Evaluate. The reversed Decode turns the sample 255, reached from the clipped input 1, into
    // 0.
    CPDF_SampledFunction s = f.GetSampledFunction();
    double in[1] = {2}, out[1];
    f.Evaluate(in, out, 1);
    EXPECT_EQ(in[0], 1);  // the clipped input is written back
    EXPECT_NEAR(out[0], 0, 1e-12);
    s.RemoveDecode();
    EXPECT_FALSE(f.GetObject().Known("Decode"));
    // The input is set anew because the previous call replaced it with the clipped value.
    in[0] = 0.25;
    f.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.25, 1e-12);
    double r[2] = {0, 4};
    // With Decode gone, the output follows the new Range: 0.25 of the way from 0 to 4 is 1.
    s.SetRange(CPDF_IntervalSet(r, 1));
    in[0] = 0.25;
    f.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 1.0, 1e-12);
    s.SetOrder(3);
    EXPECT_EQ(f.GetObject().GetInteger(std::string("Order")), 3);
    // Two intervals do not fit a table with one output. The setter reports its own code, 1128006,
    // not the 1128008 of the dictionary checks.
    auto fail = Failure([&] { s.SetRange(CPDF_IntervalSet(2)); });
    EXPECT_EQ(fail.first, 1128006);

    CPDF_SampledFunction def;
    std::ostringstream os;
    def.Dump(os);
    EXPECT_EQ(os.str(),
              "Sampled Function\nDomain:        Interval Set: [ ( 0 1 ) ]\nRange:         Interval Set: [ ( 0 1 ) ]\n"
              "Size:           [ 2 ]\nBitsPerSample: 8\nOrder:         1\nEncode:        Decode: [ ( 0 1 ) ]\n"
              "Decode:        Decode: [ ( 0 1 ) ]\n");
    CPDF_SampleTable table;
    CPDF_SampledFunction fromTable(table);
    // Equality goes by content: these are two separately created objects holding the same default
    // table.
    EXPECT_TRUE(CPDF_Function(fromTable) == CPDF_Function(def));
}

}  // namespace CPDF_SampledFunctionTest_cases
