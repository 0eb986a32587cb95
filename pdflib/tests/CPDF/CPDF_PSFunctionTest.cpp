/*
 * Checks PostScript calculator functions from program text to numeric result. A test joins a
 * program with its Domain and Range entries into a stream held by the fixture's document, wraps
 * that stream as a function, then evaluates it on points or expects an exception. Parse faults
 * surface when the function is made, stack and arithmetic faults only when it is evaluated. The
 * last test also compares functions for equality and checks that one built in memory matches one
 * read from a stream.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF_FunctionTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Stream;

using cpdf_test::Failure;

namespace {
class CPDF_PSFunctionTest : public cpdf_test::FunctionDocTest {
protected:
    // The entries in sets are pasted into the dictionary as they stand, so a caller must include a
    // Domain there unless the test wants construction to fail.
    CPDF_Function Make(const std::string& program, const std::string& sets) {
        return CPDF_Function(Stream(doc, "<< /FunctionType 4 " + sets + " >>", program));
    }
};
}  // namespace

TEST_F(CPDF_PSFunctionTest, DefaultFunctionPassesItsInputThrough) {
    CPDF_PSFunction def;
    double in[1] = {0.25}, out[1];
    def.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 0.25);
    // An input beyond the default interval is clipped, so 1.5 comes out as 1.
    in[0] = 1.5;
    def.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(def.GetObject().Get("FunctionType").GetInteger(), 4);
    EXPECT_FALSE(def.IsIdentity());
}

TEST_F(CPDF_PSFunctionTest, OutputsComeFromTheTopOfTheStack) {
    // With input 1 the stack grows to 1 2 3. Two outputs are declared, so the top two, 2 and 3,
    // are returned in stack order and the leftover 1 is ignored.
    CPDF_Function f = Make("{ dup 2 mul dup 1 add }", "/Domain [0 1] /Range [0 10 0 10]");
    double in[1] = {1}, out[2];
    f.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);

    // Two inputs, several points in one call.
    CPDF_Function g = Make("{ 2 copy add 3 1 roll sub }", "/Domain [0 10 0 10] /Range [-20 20 -20 20]");
    // Points lie one after another, two inputs each. For (1, 2), copy gives 1 2 1 2, add gives 1 2
    // 3, roll gives 3 1 2 and sub leaves 3 -1.
    double xs[6] = {1, 2, 5, 3, 10, 0}, ys[6];
    g.Evaluate(xs, ys, 3);
    EXPECT_EQ(ys[0], 3);
    EXPECT_EQ(ys[1], -1);
    EXPECT_EQ(ys[2], 8);
    EXPECT_EQ(ys[3], 2);
    EXPECT_EQ(ys[4], 10);
    EXPECT_EQ(ys[5], 10);

    // Without Range the function has one output, clipped into [0 1].
    CPDF_Function h = Make("{ 3 mul }", "/Domain [0 1]");
    EXPECT_EQ(h.GetNumOutputs(), 1);
    in[0] = 0.5;
    h.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(CPDF_PSFunctionTest, EvaluationErrors) {
    // The empty program leaves just its one input on the stack, while Range asks for two outputs.
    CPDF_Function few = Make("{ }", "/Domain [0 1] /Range [0 1 0 1]");
    double in[1] = {0.5}, out[2];
    auto f = Failure([&] { few.Evaluate(in, out, 1); });
    EXPECT_EQ(f.first, 1128018);
    EXPECT_EQ(f.second, "Insufficient number of return values from PSCalcualator function.  Expected 2, found 1");
    // The input is popped so that a boolean is the sole result where a number is needed.
    CPDF_Function boolean = Make("{ pop true }", "/Domain [0 1] /Range [0 1]");
    f = Failure([&] { boolean.Evaluate(in, out, 1); });
    EXPECT_EQ(f.first, 1128021);
    std::string many = "{";
    // With the input already on the stack, these 101 pushes would make 102 entries.
    for (int i = 0; i < 101; ++i) many += " 1";
    CPDF_Function overflow = Make(many + " }", "/Domain [0 1] /Range [0 1]");
    f = Failure([&] { overflow.Evaluate(in, out, 1); });
    EXPECT_EQ(f.first, 1128019);
    // The stack is reset for every point: a failed evaluation leaves nothing behind.
    CPDF_Function div = Make("{ 1 exch div }", "/Domain [0 1] /Range [0 10]");
    // The program computes 1/x, so 0 raises the division error and 0.5 then gives 2 on the same
    // object.
    in[0] = 0;
    EXPECT_EQ(Failure([&] { div.Evaluate(in, out, 1); }).first, 1128023);
    in[0] = 0.5;
    div.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 2);
}

TEST_F(CPDF_PSFunctionTest, ReadingErrorsAndEquality) {
    // No Evaluate call is needed here: an unknown operator is refused while the function is being
    // constructed.
    auto f = Failure([&] { Make("{ 1 2 foo }", "/Domain [0 1]"); });
    EXPECT_EQ(f.first, 1128008);
    EXPECT_EQ(f.second, "Error parsing PS function: Unknown token encountered: foo");
    f = Failure([&] { Make("{ }", "/Range [0 1]"); });
    EXPECT_EQ(f.second, "Function missing domain entry");

    CPDF_Function a = Make("{ 1 exch sub }", "/Domain [0 1] /Range [0 1]");
    // Differs from the program above in spacing alone, which equality must ignore.
    CPDF_Function b = Make("{1 exch   sub}", "/Domain [0 1] /Range [0 1]");
    CPDF_Function c = Make("{ 1 exch add }", "/Domain [0 1] /Range [0 1]");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    double d[2] = {0, 1};
    CPDF_PSFunction made(doc, "{ 1 exch sub }", CPDF_IntervalSet(d, 1), CPDF_IntervalSet(d, 1));
    EXPECT_TRUE(CPDF_Function(made) == a);
    // Wrapping the generated object again shows that what the constructor wrote reads back as the
    // same function.
    EXPECT_TRUE(CPDF_Function(made.GetObject()) == a);
    std::ostringstream os;
    made.Dump(os);
    EXPECT_EQ(os.str(), "PostScript Function\nDomain: Interval Set: [ ( 0 1 ) ]\nRange: Interval Set: [ ( 0 1 ) ]\n");
}
