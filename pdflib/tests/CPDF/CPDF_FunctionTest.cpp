/*
 * Exercises reading, evaluating, comparing, editing and dumping of PDF functions, chiefly
 * exponential interpolation functions and arrays of functions. Objects are written as PDF text,
 * parsed into the fixture's memory document and handed to the factory or to a concrete reader.
 * Results are then checked through evaluation, through the stored dictionary or through the code
 * and text of the exception. Evaluation has two forms that the tests keep apart: one clips the
 * caller's input buffer in place, the other takes const input and leaves it untouched. Several
 * tests also depend on copies of a function sharing its dictionary.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionArray.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF_FunctionTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Obj;
using cpdf_test::Stream;

using cpdf_test::Failure;

namespace {
class CPDF_FunctionTest : public cpdf_test::FunctionDocTest {};
}  // namespace

TEST_F(CPDF_FunctionTest, FactoryRecognisesKindsAndRefusesOtherObjects) {
    // The kind comes from the object alone. These array members are no functions at all, yet the
    // array is still recognised, because nothing is constructed here.
    EXPECT_EQ(CPDF_Function::GetFunctionType(Obj(doc, "[1 /x (s)]")), CPDF_FT_Array);
    EXPECT_EQ(CPDF_Function::GetFunctionType(Obj(doc, "<< /FunctionType 2 >>")), CPDF_FT_ExpInterp);
    // Each row breaks a single rule, going from the object's type over the FunctionType entry to
    // the entries the chosen reader needs. Real 2.0 is refused although its value is a known type,
    // since the entry must be stored as an Integer.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"12", "A Function must be a Stream, Dictionary or Array, found: Integer"},
        {"/Name", "A Function must be a Stream, Dictionary or Array, found: Name"},
        {"(str)", "A Function must be a Stream, Dictionary or Array, found: String"},
        {"<< /Domain [0 1] >>", "Function missing FunctionType entry"},
        {"<< /FunctionType 2.0 >>", "FunctionType must be an Integer, found: Real"},
        {"<< /FunctionType 1 >>", "Unknown Function type: 1"},
        {"<< /FunctionType 7 >>", "Unknown Function type: 7"},
        {"<< /FunctionType 4 /Domain [0 1] >>", "Expected type Stream, found Dict"},
        {"<< /FunctionType 2 /N 1 >>", "Function missing domain entry"},
        {"<< /FunctionType 3 /Domain [0 1 2] >>",
         "Domain is invalid: code = 1128006; developer-speak message = 'Must be of even length, found 3'"},
    };
    for (const Case& c : cases) {
        auto f = Failure([&] { Read(c.text); });
        // The outer code is the same for each row. A bad Domain raises 1128006 inside, but it
        // arrives wrapped in 1128008 with the inner code and message quoted in the text.
        EXPECT_EQ(f.first, 1128008) << c.text;
        // Just the start of the text is compared, so a row need not spell out what a longer
        // message adds after it.
        EXPECT_EQ(f.second.substr(0, std::string(c.message).size()), c.message) << c.text;
    }
    // The braces matter: with parentheses this line would declare a function named g instead of
    // constructing one from a null object.
    auto f = Failure([&] { CPDF_Function g{GLOB_Object()}; });
    EXPECT_EQ(f.second, "A Function must be a Stream, Dictionary or Array, found: Null");
    // A stream of FunctionType 2 is read by the type-2 reader, which wants a dictionary.
    f = Failure([&] { CPDF_Function(Stream(doc, "<< /FunctionType 2 /Domain [0 1] /N 1 >>", "")); });
    EXPECT_EQ(f.second, "Expected type Dictionary, found Stream");
}

TEST_F(CPDF_FunctionTest, NullFunctionsAndEquality) {
    CPDF_Function a, b;
    EXPECT_EQ(a.GetFunctionType(), CPDF_FT_Null);
    EXPECT_TRUE(a == b);
    CPDF_Function c = Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    EXPECT_FALSE(a == c);
    // Equality goes by meaning, not by dictionary text. An N that differs by 0.000001 is within
    // tolerance, and an explicit C0 of [0] equals the default that applies when the key is absent.
    EXPECT_TRUE(c == Read("<< /FunctionType 2 /Domain [0 1] /N 1.000001 /C0 [0] >>"));
    EXPECT_FALSE(c == Read("<< /FunctionType 2 /Domain [0 1] /N 2 >>"));
    std::ostringstream os;
    os << a;
    EXPECT_EQ(os.str(), "Function: Null");
}

TEST_F(CPDF_FunctionTest, EvaluateClipsInputsInPlaceAndOutputsToRange) {
    CPDF_Function f = Read("<< /FunctionType 2 /Domain [0.2 1] /C0 [0] /C1 [4] /N 1 >>");
    // A non-const buffer selects the form that clips in place: -3 is raised to the Domain minimum
    // 0.2, and the output is 0 + 0.2 * 4 = 0.8.
    double in[1] = {-3};
    double out[1];
    f.Evaluate(in, out, 1);
    EXPECT_EQ(in[0], 0.2);
    EXPECT_DOUBLE_EQ(out[0], 0.8);
    // Without Range the output is not clipped; with Range it is.
    EXPECT_DOUBLE_EQ(Eval(f, 1), 4.0);
    CPDF_Function r = Read("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [4] /N 1 /Range [0 2] >>");
    EXPECT_DOUBLE_EQ(Eval(r, 1), 2.0);
    EXPECT_DOUBLE_EQ(Eval(r, 0.25), 1.0);
    // The MATH interface leaves the caller's buffer alone.
    const double constIn[1] = {-3};
    f.GetFunctionCore()->Evaluate(constIn, out, 1);
    EXPECT_EQ(constIn[0], -3);
    EXPECT_DOUBLE_EQ(out[0], 0.8);
}

TEST_F(CPDF_FunctionTest, CopiesOfACoreShareDomainAndObject) {
    CPDF_Function f = Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    // Building from the core makes a second core object, but both refer to the same domain and
    // dictionary. The new Domain set through the copy is therefore visible in f and in f's stored
    // object.
    CPDF_Function copy(*f.GetFunctionCore());
    EXPECT_NE(copy.GetFunctionCore(), f.GetFunctionCore());
    double b[2] = {0, 0.5};
    copy.GetFunctionCore()->SetDomain(CPDF_IntervalSet(b, 1));
    EXPECT_EQ(f.GetDomainSet().GetMax(0), 0.5);
    EXPECT_EQ(CPDF_IntervalSet(f.GetObject().Get("Domain")).GetMax(0), 0.5);
    EXPECT_EQ(f.GetFunctionCore()->GetNumInputs(), 1);
    EXPECT_EQ(f.GetFunctionCore()->GetInputCount(), 1);
}

TEST_F(CPDF_FunctionTest, ExpInterpReadsDefaultsAndEvaluates) {
    CPDF_Function f = Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    EXPECT_EQ(f.GetNumOutputs(), 1);
    EXPECT_FALSE(f.GetFunctionCore()->HasRange());
    EXPECT_DOUBLE_EQ(Eval(f, 0.25), 0.25);
    EXPECT_TRUE(f.GetFunctionCore()->IsIdentity());

    // With N 2 each output is C0 + x^2 * (C1 - C0). At 0.5 the weight is 0.25, so the outputs are
    // 1 - 0.25, 0 and 0.25.
    CPDF_Function g = Read("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 2 >>");
    EXPECT_DOUBLE_EQ(Eval(g, 0.5, 0), 0.75);
    EXPECT_DOUBLE_EQ(Eval(g, 0.5, 1), 0.0);
    EXPECT_DOUBLE_EQ(Eval(g, 0.5, 2), 0.25);
    EXPECT_FALSE(g.GetFunctionCore()->IsIdentity());

    CPDF_Function h = Read("<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >>");
    // Without a Range entry the range is worked out from the function. The second output falls
    // from 1 to 0, yet its interval is still stored as minimum 0, maximum 1.
    double b[4] = {0, 1, 0, 1};
    EXPECT_TRUE(h.GetRangeSet() == CPDF_IntervalSet(b, 2));

    // A Domain without intervals gives a function without inputs.
    CPDF_Function none = Read("<< /FunctionType 2 /Domain [] /C0 [0.5] /N 1 >>");
    EXPECT_EQ(none.GetNumInputs(), 0);
    double noInput[1] = {0}, y[1];
    // The cast picks the const overload, which a bare nullptr would leave ambiguous. With no
    // inputs the pointer is not needed, and the result is C0.
    none.GetFunctionCore()->Evaluate(static_cast<const double*>(nullptr), y, 1);
    EXPECT_DOUBLE_EQ(y[0], 0.5);
    none.Evaluate(noInput, y, 1);
    EXPECT_DOUBLE_EQ(y[0], 0.5);

    // A negative input with a fractional exponent gives NaN, which the Range clips to its minimum.
    CPDF_Function nan = Read("<< /FunctionType 2 /Domain [-1 1] /N 0.5 /Range [0.25 1] >>");
    // Exact comparison is possible because the clip returns the Range minimum itself, not a
    // computed value.
    EXPECT_EQ(Eval(nan, -1), 0.25);
}

TEST_F(CPDF_FunctionTest, ExpInterpValidationTexts) {
    // The reader is constructed directly, so the type 3 row is refused by the type-2 reader and
    // not by the factory. Disagreements found together are joined by a newline in one exception,
    // while a missing Domain is reported alone even though C0 is also wrong in that row.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<< /FunctionType 2 /Domain [0 1] /N /x >>", "ExpInterp Function 'N' entry must be numeric, found Name"},
        {"<< /FunctionType 2 /Domain [0 1] >>", "ExpInterp Function is missing 'N' (gamma) entry"},
        {"<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [0 0] /C1 [1] >>",
         "ExpInterp Function 'C0' and 'C1' dimensions must agree.  Found: 2 and 1"},
        {"<< /FunctionType 2 /Domain [0 1] /N 1 /Range [0 1 0 1] /C0 [0] >>",
         "ExpInterp Function 'C0' size must agree with range dimension (2), found: 1"},
        {"<< /FunctionType 2 /Domain [0 1] /N 1 /Range [0 1] /C0 [0] /C1 [1 1] >>",
         "ExpInterp Function 'C0' and 'C1' dimensions must agree.  Found: 1 and 2\n"
         "ExpInterp Function 'C1' size must agree with range dimension (1), found: 2"},
        {"<< /FunctionType 2 /Domain [0 1] /N 1 /C0 5 >>",
         "ExpInterp Function 'C0' entry must be a numeric array: Expected type Array, found Integer"},
        {"<< /FunctionType 2 /N 1 /C0 5 >>", "Function missing domain entry"},
        {"<< /FunctionType 3 /Domain [0 1] /N 1 >>", "Expected FunctionType entry to be 2, found: 3"},
    };
    for (const Case& c : cases) {
        auto f = Failure([&] { CPDF_ExpInterpFunction e(Obj(doc, c.text)); });
        EXPECT_EQ(f.first, 1128008) << c.text;
        // The whole text is compared here, so punctuation, double spaces and the order of joined
        // messages are part of the contract.
        EXPECT_EQ(f.second, c.message) << c.text;
    }
}

TEST_F(CPDF_FunctionTest, ExpInterpSettersWriteTheDictionary) {
    CPDF_ExpInterpFunction def;
    EXPECT_TRUE(def.IsIdentity());
    EXPECT_FALSE(def.GetObject().Known("C0"));
    EXPECT_EQ(def.GetObject().GetInteger(std::string("FunctionType")), 2);
    // SetC0 keeps the dictionary short: 0.5 is written, while the default 0 removes the key again.
    // SetC0C1 below differs and writes both keys even when they hold the defaults.
    def.SetC0({0.5});
    EXPECT_TRUE(def.GetObject().Known("C0"));
    def.SetC0({0});
    EXPECT_FALSE(def.GetObject().Known("C0"));
    def.SetC0C1({0}, {1});
    EXPECT_TRUE(def.GetObject().Known("C0"));
    EXPECT_TRUE(def.GetObject().Known("C1"));
    // Even an empty interval set counts as a Range: the key is written and the function is no
    // longer an identity. Only RemoveRange takes the key out.
    def.SetRange(CPDF_IntervalSet());
    EXPECT_FALSE(def.IsIdentity());
    EXPECT_TRUE(def.GetObject().Known("Range"));
    def.RemoveRange();
    EXPECT_FALSE(def.GetObject().Known("Range"));
    def.SetN(2);
    EXPECT_EQ(def.GetObject().GetReal(std::string("N")), 2);

    // A new function written into a document reads back equal.
    double d[2] = {0, 1};
    CPDF_ExpInterpFunction made(doc, {0.1, 0.2}, {0.9, 0.8}, 1.5, CPDF_IntervalSet(d, 1));
    CPDF_Function back(made.GetObject());
    EXPECT_TRUE(back == CPDF_Function(made));

    // An output count beyond a shorter colour reads missing components as 0.
    CPDF_ExpInterpFunction shortColour(doc, {0.5}, {1}, 1, CPDF_IntervalSet(d, 1));
    // The Range asks for two outputs while C0 and C1 have one component each. Filling out with 9
    // beforehand shows that the second output is really written as 0 and not skipped.
    double r[4] = {0, 1, 0, 1};
    shortColour.SetRange(CPDF_IntervalSet(r, 2));
    double in[1] = {1}, out[2] = {9, 9};
    shortColour.Evaluate(in, out, 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);

    std::ostringstream os;
    CPDF_ExpInterpFunction().Dump(os);
    // 19 is the length of the heading with its newline, so this also pins the line break after it.
    EXPECT_EQ(os.str().substr(0, 19), "ExpInterp Function\n");
    EXPECT_NE(os.str().find("Domain: Interval Set: [ ( 0 1 ) ]\n"), std::string::npos);
}

TEST_F(CPDF_FunctionTest, TypeTwoWithExponentTwo) {
    CPDF_Function f = Read("<< /FunctionType 2 /Domain [0 2] /C0 [0.1 1] /C1 [0.5 0] /N 2 >>");
    // The last row lies outside the Domain: 3 is clipped to 2, whose square is 4, giving 0.1 + 1.6
    // = 1.7 and 1 - 4 = -3. Exponents are applied to the raw input, so at 1.5 the weight 2.25
    // extrapolates beyond C1.
    struct Case {
        double x, y0, y1;
    } cases[] = {{0, 0.1, 1}, {0.5, 0.1 + 0.25 * 0.4, 0.75}, {1, 0.5, 0}, {1.5, 0.1 + 2.25 * 0.4, 1 - 2.25},
                 {3, 0.1 + 4 * 0.4, -3}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Eval(f, c.x, 0), c.y0, 1e-12) << c.x;
        EXPECT_NEAR(Eval(f, c.x, 1), c.y1, 1e-12) << c.x;
    }
    // Computed Range from the two ends of the Domain.
    CPDF_IntervalSet range = f.GetRangeSet();
    EXPECT_NEAR(range.GetMin(0), 0.1, 1e-12);
    EXPECT_NEAR(range.GetMax(0), 1.7, 1e-12);
    // The second output is 1 at x = 0 and -3 at x = 2, so the end values have to be ordered before
    // they become an interval.
    EXPECT_NEAR(range.GetMin(1), -3, 1e-12);
    EXPECT_NEAR(range.GetMax(1), 1, 1e-12);
}

TEST_F(CPDF_FunctionTest, FunctionArrays) {
    CPDF_Function f = Read(
        "[ << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"
        "  << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"
        "  << /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.75] /N 1 >> ]");
    EXPECT_EQ(f.GetFunctionType(), CPDF_FT_Array);
    EXPECT_EQ(f.GetNumInputs(), 1);
    EXPECT_EQ(f.GetNumOutputs(), 3);
    // The array's range is the ranges of its members in order, one interval for each. The third
    // runs from C0 0.5 to C1 0.75, and at 0.2 it yields 0.5 + 0.2 * 0.25 = 0.55.
    double r[6] = {0, 1, 0, 1, 0.5, 0.75};
    EXPECT_TRUE(f.GetRangeSet() == CPDF_IntervalSet(r, 3));
    EXPECT_NEAR(Eval(f, 0.2, 0), 0.2, 1e-12);
    EXPECT_NEAR(Eval(f, 0.2, 1), 0.8, 1e-12);
    EXPECT_NEAR(Eval(f, 0.2, 2), 0.55, 1e-12);
    EXPECT_FALSE(f.GetFunctionCore()->IsIdentity());

    // The first array has a member with two outputs; the second mixes one-input and two-input
    // members. Both break the same rule and give the same text.
    for (const char* bad : {"[ << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >> ]",
                            "[ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1 0 1] /N 1 >> ]"}) {
        auto fail = Failure([&] { Read(bad); });
        EXPECT_EQ(fail.first, 1128008);
        EXPECT_EQ(fail.second, "Function array must be n m-in, 1-out function objects.");
    }
    auto fail = Failure([&] { CPDF_FunctionArray a(Obj(doc, "<< >>")); });
    EXPECT_EQ(fail.second, "Function array must be n m-in, 1-out function objects.");
}

TEST_F(CPDF_FunctionTest, FunctionArrayMembersSeeTheCallersInput) {
    CPDF_Function f = Read(
        "[ << /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 0.5] /N 1 >>"
        "  << /FunctionType 2 /Domain [0 1] /N 1 >> ]");
    double in[1] = {0.8}, out[3];
    f.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 0.8);
    // This member's own Domain ends at 0.5, so it sees 0.8 clipped to 0.5, and that must stay
    // private to it.
    EXPECT_DOUBLE_EQ(out[1], 0.5);
    // A later member is not handed the input as the earlier member's Domain clipped it.
    EXPECT_DOUBLE_EQ(out[2], 0.8);
    EXPECT_DOUBLE_EQ(in[0], 0.8);
}

TEST_F(CPDF_FunctionTest, FunctionArrayDefaultsAndNesting) {
    CPDF_FunctionArray def;
    EXPECT_EQ(def.GetNumFunctions(), 1);
    // A default array is usable at once: it holds one PostScript function that passes its input
    // through.
    EXPECT_EQ(def.GetFunction(0).GetFunctionType(), CPDF_FT_PostScript);
    double in[1] = {0.25}, out[1];
    def.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 0.25);

    // An array with one output meets the 1-out rule itself, so it may be a member of another
    // array.
    CPDF_Function nested = Read("[ [ << /FunctionType 2 /Domain [0 1] /N 1 >> ] ]");
    EXPECT_EQ(nested.GetNumOutputs(), 1);
    EXPECT_EQ(nested.GetFunctionArray().GetFunction(0).GetFunctionType(), CPDF_FT_Array);
    EXPECT_DOUBLE_EQ(Eval(nested, 0.4), 0.4);

    // An array that holds itself is refused, not followed without end.
    GLOB_Object self = doc.NewArray(1, true);
    self.PutAt(0, self);
    auto fail = Failure([&] { CPDF_Function f(self); });
    EXPECT_EQ(fail.first, 1128008);

    std::vector<CPDF_Function> members{Read("<< /FunctionType 2 /Domain [0 1] /N 1 >>"),
                                       Read("<< /FunctionType 2 /Domain [0 1] /N 2 >>")};
    CPDF_FunctionArray made(doc, members);
    EXPECT_EQ(made.GetObject().Length(), 2);
    // Reading the written array back must give an equal function, so the constructor has to store
    // the members in the document in their given order.
    EXPECT_TRUE(CPDF_Function(made.GetObject()) == CPDF_Function(made));
    std::ostringstream os;
    made.Dump(os);
    // The dump shows one Domain for the whole array but one Range interval per member; x and x^2
    // both cover 0 to 1.
    EXPECT_EQ(os.str(), "Array Function\nDomain: Interval Set: [ ( 0 1 ) ]\nRange: Interval Set: [ ( 0 1 )( 0 1 ) ]\n");
}
