/*
 * Exercises the tools built on top of PDF functions: chaining functions into a pipe, evaluating
 * one function or an array of them, detecting constant results, inverting colours and functions,
 * and resampling a function into a table. Functions are parsed from text or built as streams in
 * the fixture's memory document, passed to a tool, and then evaluated or inspected to see what the
 * tool did. Inversion works in place on the function it is given and may replace it by one of
 * another type. Failures are compared by code, message and exception parameters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_FuncUtils.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionEvaluator.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF/CPDF_SampledFunction.h"
#include "CPDF/CPDF_StitchingFunction.h"
#include "CPDF/iCPDF_FunctConstnessTester.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "MATH/MATH_FunctionPipe.h"

using cpdf_test::Obj;
using cpdf_test::Stream;

namespace {
// Turns a thrown E into its code and its message, with each parameter appended after a bar.
// Parameters are narrowed character by character, which keeps plain ASCII text intact. An
// exception of another type is not caught here and fails the test that called it.
template <class E, class F>
std::pair<int, std::string> FailureOf(F f) {
    try {
        f();
    } catch (const E& e) {
        std::string params;
        for (const std::wstring& p : e.GetParameters()) params += "|" + std::string(p.begin(), p.end());
        return {e.GetCode(), e.GetDeveloperMessageNarrow() + params};
    }
    return {0, "no exception"};
}

class CPDF_FunctionToolsTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_Function Read(const std::string& text) { return CPDF_Function(Obj(doc, text)); }
    // The sets text goes into the stream dictionary as it stands, so a test can leave out Range.
    // The program becomes the stream's data, since a type 4 function cannot be a plain dictionary.
    CPDF_Function PS(const std::string& program, const std::string& sets) {
        return CPDF_Function(Stream(doc, "<< /FunctionType 4 " + sets + " >>", program));
    }
};
}  // namespace

TEST_F(CPDF_FunctionToolsTest, PipesChainStagesAndCheckJoints) {
    CPDF_Function spread = PS("{ dup dup }", "/Domain [0 1] /Range [0 1 0 1 0 1]");
    CPDF_Function sum = PS("{ add add 3 div }", "/Domain [0 1 0 1 0 1] /Range [0 1]");
    // One input becomes three copies, and the second stage averages them, so (x + x + x) / 3
    // returns x. The pipe takes its input count from the first stage and its output count from the
    // last.
    MATH_FunctionPipe pipe({spread, sum});
    EXPECT_EQ(pipe.GetCore()->GetInputCount(), 1);
    EXPECT_EQ(pipe.GetCore()->GetOutputCount(), 1);
    double in[10], out[10];
    for (int i = 0; i < 10; ++i) in[i] = i / 9.0;
    pipe.GetCore()->Evaluate(in, out, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], i / 9.0, 1e-12);
    // The stages must not write into the caller's input while passing values along.
    EXPECT_EQ(in[3], 3 / 9.0);

    MATH_FunctionPipe single({spread});
    double one[1] = {0.3}, three[3];
    single.GetCore()->Evaluate(one, three, 1);
    EXPECT_NEAR(three[2], 0.3, 1e-12);

    // At a joint the output range of one stage has to match the Domain of the next. A Domain end
    // of 1.00001 against a range end of 1 is within tolerance, while 0.5 against 1 is refused, and
    // the exception carries both intervals.
    CPDF_Function wide = Read("<< /FunctionType 2 /Domain [0 1.00001] /N 1 >>");
    CPDF_Function narrow = Read("<< /FunctionType 2 /Domain [0 0.5] /N 1 >>");
    CPDF_Function unit = Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    EXPECT_NO_THROW(MATH_FunctionPipe({unit, wide}));
    auto f = FailureOf<MATH_Exception>([&] { MATH_FunctionPipe({unit, narrow}); });
    EXPECT_EQ(f.first, 1203002);
    EXPECT_EQ(f.second, "In Constructor|0|0|[ 0, 1 ]|[ 0, 0.5 ]");
    CPDF_Function three1 = Read("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    // Three outputs meet a stage with one input, so the joint already fails on the counts, under a
    // code of its own.
    f = FailureOf<MATH_Exception>([&] { MATH_FunctionPipe({three1, unit}); });
    EXPECT_EQ(f.first, 1203001);
    EXPECT_EQ(f.second, "In Constructor|3|0|1");
    EXPECT_TRUE(MATH_FunctionPipe({unit, unit}).GetCore()->IsIdentity());
    EXPECT_FALSE(MATH_FunctionPipe({unit, spread}).GetCore()->IsIdentity());

    // Byte evaluation rescales between a Range and the next Domain.
    CPDF_Function half = Read("<< /FunctionType 2 /Domain [0 1] /C1 [0.5] /N 1 /Range [0 0.5] >>");
    CPDF_Function back = Read("<< /FunctionType 2 /Domain [0 0.5] /C1 [1] /N 1 /Range [0 1] >>");
    // Byte 255 is 1.0 and becomes 0.5, the top of the first Range and so also the top of the
    // second Domain. The second stage keeps 0.5, but its Range ends at 1, so the byte is 0.5 * 255
    // = 127.5, rounded to 128.
    MATH_FunctionPipe bytes({half, back});
    unsigned char bin[3] = {0, 128, 255}, bout[3];
    bytes.GetCore()->EvaluateBytes(bin, bout, 3);
    EXPECT_EQ(bout[0], 0);
    EXPECT_EQ(bout[2], 128);  // 0.5 through the second stage
}

TEST_F(CPDF_FunctionToolsTest, EvaluatorForOneFunctionOrAnArray) {
    CPDF_FunctionEvaluator single(Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 2 3] /N 1 >>"));
    EXPECT_EQ(single.GetNumOutputs(), 3);
    double in1[1] = {0.5}, out3[3];
    single.Evaluate(in1, out3, 1);
    EXPECT_DOUBLE_EQ(out3[2], 1.5);

    // The middle member has a narrower Domain, which shows whether clipping for one member leaks
    // into the others or into the caller's buffer.
    CPDF_FunctionEvaluator array(Obj(doc,
                                     "[ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 0.5] /N 1 >>"
                                     "  << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> ]"));
    EXPECT_EQ(array.GetNumInputs(), 1);
    EXPECT_EQ(array.GetNumOutputs(), 3);
    std::vector<double> in(100), out(300);
    for (int i = 0; i < 100; ++i) in[static_cast<size_t>(i)] = i / 99.0;
    array.Evaluate(in.data(), out.data(), 100);
    for (int i = 0; i < 100; ++i) {
        double x = i / 99.0;
        // Outputs are interleaved by point: the three results for point i start at index 3 * i, in
        // member order.
        EXPECT_DOUBLE_EQ(out[static_cast<size_t>(3 * i)], x);
        EXPECT_DOUBLE_EQ(out[static_cast<size_t>(3 * i + 1)], x < 0.5 ? x : 0.5);
        EXPECT_DOUBLE_EQ(out[static_cast<size_t>(3 * i + 2)], 1 - x);
        EXPECT_DOUBLE_EQ(in[static_cast<size_t>(i)], x);
    }
    CPDF_FunctionEvaluator one(Obj(doc, "[ << /FunctionType 2 /Domain [0 1] /C1 [2] /N 1 >> ]"));
    EXPECT_EQ(one.GetNumOutputs(), 1);
    single.Evaluate(in1, out3, 1);

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[]", "A function array must have non-zero length"},
        {"[ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 4 /Domain [0 1 0 1] >> ]",
         "All functions in a function array must have the same domain dimension.  Found dimensions1  and 2"},
        {"[ << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> ]",
         "All functions in a function array must have range dimension 1.  Found dimension 3"},
    };
    for (const Case& c : cases) {
        GLOB_Object obj = Obj(doc, c.text);
        // Parsed text cannot hold a stream, so the type 4 dictionary in this row is replaced by a
        // real stream. It takes two inputs against the first member's one, which gives the
        // expected dimension error.
        if (std::string(c.text).find("FunctionType 4") != std::string::npos) {
            obj.PutAt(1, Stream(doc, "<< /FunctionType 4 /Domain [0 1 0 1] >>", "{ add }"));
        }
        auto f = FailureOf<CPDF_Exception>([&] { CPDF_FunctionEvaluator e(obj); });
        EXPECT_EQ(f.first, 1128008) << c.text;
        EXPECT_EQ(f.second, c.message) << c.text;
    }
}

TEST_F(CPDF_FunctionToolsTest, ConstnessTest) {
    // The 7s are markers that show whether Test has written to the buffer.
    double out[4] = {7, 7, 7, 7};
    iCPDF_FunctConstnessTester identity(Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>"), 0.01);
    EXPECT_FALSE(identity.Test(out));
    EXPECT_EQ(out[0], 7);

    // A Domain that is a single point leaves one possible result, 0.5^2 = 0.25.
    iCPDF_FunctConstnessTester point(Read("<< /FunctionType 2 /Domain [0.5 0.5] /N 2 >>"), 0.01);
    EXPECT_TRUE(point.Test(out));
    EXPECT_DOUBLE_EQ(out[0], 0.25);

    // With N 0 the weight x^0 is 1, so the result stays at C1, here 0.7.
    iCPDF_FunctConstnessTester zeroN(Read("<< /FunctionType 2 /Domain [0 1] /C1 [0.7] /N 0 >>"), 0.01);
    EXPECT_TRUE(zeroN.Test(out));
    EXPECT_DOUBLE_EQ(out[0], 0.7);
    iCPDF_FunctConstnessTester same(Read("<< /FunctionType 2 /Domain [0 1] /C0 [0.2 0.3] /C1 [0.2 0.3] /N 2 >>"), 0.01);
    EXPECT_TRUE(same.Test(out));
    EXPECT_DOUBLE_EQ(out[1], 0.3);

    // Three samples of two interleaved outputs, each pair the same. Over 8 bits 0x33 is 51 / 255 =
    // 0.2 and 0x66 is 102 / 255 = 0.4.
    iCPDF_FunctConstnessTester flat(
        CPDF_Function(Stream(doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [3] /BitsPerSample 8 >>",
                             std::string("\x33\x66\x33\x66\x33\x66", 6))),
        0.01);
    EXPECT_TRUE(flat.Test(out));
    EXPECT_DOUBLE_EQ(out[0], 0.2);
    EXPECT_DOUBLE_EQ(out[1], 0.4);

    iCPDF_FunctConstnessTester one(PS("{ pop 1 }", "/Domain [0 1] /Range [0 1]"), 0.01);
    EXPECT_TRUE(one.Test(out));
    EXPECT_EQ(out[0], 1);
    iCPDF_FunctConstnessTester passes(PS("{ }", "/Domain [0 1] /Range [0 1]"), 0.01);
    EXPECT_FALSE(passes.Test(out));
    // After a false result the buffer holds no usable value: here it was overwritten with the
    // largest double, while the exponential function above left it alone.
    EXPECT_EQ(out[0], std::numeric_limits<double>::max());
    EXPECT_FALSE(passes.Test(nullptr));

    // x - y varies over the square but is 0 wherever both inputs are equal. True therefore means
    // that the points looked at agree, not that the whole Domain was proved constant.
    iCPDF_FunctConstnessTester diagonal(PS("{ sub }", "/Domain [0 1 0 1] /Range [-1 1]"), 0.01);
    EXPECT_TRUE(diagonal.Test(out));
    iCPDF_FunctConstnessTester coarse(PS("{ }", "/Domain [0 1] /Range [0 1]"), 5);
    EXPECT_TRUE(coarse.Test(out));

    // A vast Domain is walked in a bounded number of steps.
    iCPDF_FunctConstnessTester vast(PS("{ pop 1 }", "/Domain [0 2000000000] /Range [0 1]"), 0.01);
    EXPECT_TRUE(vast.Test(out));

    auto f = FailureOf<CPDF_Exception>([&] { iCPDF_FunctConstnessTester t(CPDF_Function(), 0.01); });
    EXPECT_EQ(f.second, "Null function passed to iCPDF_FunctConstnessTester");
    EXPECT_EQ(FailureOf<CPDF_Exception>([&] { iCPDF_FunctConstnessTester t(PS("{ }", "/Domain [0 1]"), 0); }).first,
              1128008);

    double v[4] = {0.1, 0.1, 0.1, 0.1};
    EXPECT_TRUE(CPDF_IsFunctionConstant(PS("{ pop 1 }", "/Domain [0 1] /Range [0 1]"), v));
    // The buffer is reset because the call above may have written to it. Both programs ignore
    // their input, yet 1 gives true and 0.5 gives false, so a false answer does not prove that the
    // function varies.
    v[0] = 0.1;
    EXPECT_FALSE(CPDF_IsFunctionConstant(PS("{ pop 0.5 }", "/Domain [0 1] /Range [0 1]"), v));
}

TEST_F(CPDF_FunctionToolsTest, InvertingColoursAndIntervals) {
    std::vector<double> c{0.25, 1, 0};
    CPDF_InvertColor(c);
    EXPECT_EQ(c, (std::vector<double>{0.75, 0, 1}));
    // The dimension is checked apart from the values: five zeros are all in range, but at most
    // four components are accepted.
    std::vector<double> five(5, 0.0);
    auto f = FailureOf<CPDF_Exception>([&] { CPDF_InvertColor(five); });
    EXPECT_EQ(f.first, 1128040);
    EXPECT_EQ(f.second, "Color dimension 5 out of range: 0..4");
    std::vector<double> big{0.5, 2};
    f = FailureOf<CPDF_Exception>([&] { CPDF_InvertColor(big); });
    EXPECT_EQ(f.first, 1128041);
    EXPECT_EQ(f.second, "Number out of 0..1 range: color[1]=2");

    double b[4] = {0.2, 0.8, 0, 1.5};
    CPDF_IntervalSet set(b, 2);
    // Interval 1 ends at 1.5, which has no complement within 0..1, so it is refused rather than
    // clipped.
    f = FailureOf<CPDF_Exception>([&] { CPDF_InvertIntervals(set, true, 1); });
    EXPECT_EQ(f.second, "Number out of 0..1 range: b=1.5");
    f = FailureOf<CPDF_Exception>([&] { CPDF_InvertIntervals(set, true, 2); });
    EXPECT_EQ(f.first, 1128040);
    EXPECT_EQ(f.second, "Array index 2 out of range: 0..2");
    CPDF_IntervalSet first(b, 1);
    // Each end is replaced by 1 minus itself and the ends are not reordered, so [0.2 0.8] becomes
    // minimum 0.8 and maximum 0.2. Inverting once more brings back 0.2.
    CPDF_InvertIntervals(first, false, 0);
    EXPECT_NEAR(first.GetMin(0), 0.8, 1e-12);
    EXPECT_NEAR(first.GetMax(0), 0.2, 1e-12);
    CPDF_InvertIntervals(first, true, 0);
    EXPECT_NEAR(first.GetMin(0), 0.2, 1e-12);
}

TEST_F(CPDF_FunctionToolsTest, InvertingFunctionsOfEveryKind) {
    CPDF_Function exp2 = Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    // The dictionary had neither C0 nor C1, so the defaults 0 and 1 are inverted, and the new
    // values must reach both the function and its stored object.
    CPDF_InvertFunction(exp2);
    EXPECT_EQ(exp2.GetExpInterpFunction().GetC0(), std::vector<double>{1});
    EXPECT_EQ(exp2.GetObject().Get("C1").GetAt(0).GetReal(), 0);
    CPDF_Function five = Read("<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0 0 0 0] /C1 [1 1 1 1 1] >>");
    EXPECT_EQ(FailureOf<CPDF_Exception>([&] { CPDF_InvertFunction(five); }).first, 1128040);

    // The explicit length is needed because the first sample byte is zero, which would otherwise
    // end the string.
    CPDF_Function sampled(
        Stream(doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", std::string("\x00\xFF", 2)));
    CPDF_InvertFunction(sampled);
    EXPECT_EQ(sampled.GetSampledFunction().GetDecode().GetMin(0), 1);
    EXPECT_EQ(sampled.GetSampledFunction().GetDecode().GetMax(0), 0);
    double in[1] = {0.25}, out[1];
    // A sampled function is inverted through its Decode array. With Decode [1 0] the input 0.25
    // gives 1 - 0.25 = 0.75.
    sampled.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.75, 1e-12);
    CPDF_Function decoded(Stream(
        doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode [0.2 0.8] >>",
        std::string("\x00\xFF", 2)));
    CPDF_InvertFunction(decoded);
    EXPECT_NEAR(decoded.GetSampledFunction().GetDecode().GetMin(0), 0.8, 1e-12);
    EXPECT_NEAR(decoded.GetSampledFunction().GetDecode().GetMax(0), 0.2, 1e-12);

    CPDF_Function stitched = Read(
        "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
        " << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /N 1 /C0 [0.5] >> ] >>");
    CPDF_InvertFunction(stitched);
    // Reading the object again proves that the inversion was stored. Encode stretches each half to
    // 0..1, so 0.25 reaches the first member as 0.5 and gives 1 - 0.5. Likewise 0.75 reaches the
    // second as 0.5, where 0.75 becomes 0.25.
    CPDF_Function reread(stitched.GetObject());
    in[0] = 0.25;
    reread.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.5, 1e-12);
    in[0] = 0.75;
    reread.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 1 - 0.75, 1e-12);
    CPDF_Function nested = Read(
        "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [ << /FunctionType 3 /Domain [0 1] "
        "/Bounds [] /Encode [0 1] /Functions [ << /FunctionType 2 /Domain [0 1] /N 1 >> ] >> ] >>");
    // Stitching functions are inverted through their members, and a member that is itself a
    // stitching function is refused. The length 39 covers the fixed start of the message.
    auto f = FailureOf<CPDF_Exception>([&] { CPDF_InvertFunction(nested); });
    EXPECT_EQ(f.first, 1128008);
    EXPECT_EQ(f.second.substr(0, 39), "Nested Stitching Function encountered. ");

    CPDF_Function ps = PS("{ 2 div }", "/Domain [0 1] /Range [0 1]");
    // A PostScript program has no end colours or Decode to flip, so ps is replaced by a table of
    // 256 samples. At 0.6 the program gives 0.3 and the table 0.7, allowed to be off by one 8-bit
    // step.
    CPDF_InvertFunction(ps);
    EXPECT_EQ(ps.GetFunctionType(), CPDF_FT_Sampled);
    EXPECT_EQ(ps.GetSampledFunction().GetSize(0), 256);
    in[0] = 0.6;
    ps.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.7, 1.0 / 255);

    CPDF_Function array = Read("[ << /FunctionType 2 /Domain [0 1] /N 1 >> ]");
    // An array is refused even though its only member could be inverted alone; a null function
    // gets the same code.
    f = FailureOf<CPDF_Exception>([&] { CPDF_InvertFunction(array); });
    EXPECT_EQ(f.first, 1128042);
    CPDF_Function none;
    EXPECT_EQ(FailureOf<CPDF_Exception>([&] { CPDF_InvertFunction(none); }).first, 1128042);
}

TEST_F(CPDF_FunctionToolsTest, MakeSampledFunction) {
    CPDF_Function sum = PS("{ add 2 div }", "/Domain [0 1 0 1] /Range [0 1]");
    CPDF_Function result;
    // Without a list of sizes the two inputs get a 16 by 16 grid. The mean is linear in each
    // input, so interpolating between samples adds no real error and the tolerance covers the
    // rounding of stored samples.
    CPDF_MakeSampledFunction(result, sum, doc, 0, 16, nullptr, 0);
    EXPECT_EQ(result.GetSampledFunction().GetSize(0), 16);
    EXPECT_EQ(result.GetSampledFunction().GetSize(1), 16);
    double in[2] = {0.2, 0.6}, out[1];
    result.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.4, 1e-4);
    std::vector<int32_t> sizes{3, 5};
    // A list sets the grid separately for each input, here 5 samples for the second one. The
    // result variable is reused and simply takes the new function.
    CPDF_MakeSampledFunction(result, sum, doc, 0, 8, &sizes, 7);
    EXPECT_EQ(result.GetSampledFunction().GetSize(1), 5);
}
