/*
 * Checks functions of type 3, which split their domain at the Bounds and hand each part to a
 * sub-function through an Encode pair. An input is clipped to the Domain, its subinterval is
 * found, and the value is mapped linearly onto the Encode pair before the sub-function sees it.
 * The tests read functions from dictionary text or build them from parts, then compare values,
 * computed ranges, error texts and the dumped form. Invalid dictionaries must fail while being
 * read, with code 1128008.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_StitchingFunction.h"
#include "CPDF_FunctionTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Obj;

using cpdf_test::Failure;

namespace {
// C0 and C1 are left out and default to 0 and 1, so with exponent 1 the result is x itself.
const char* const kIdentity = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";

class CPDF_StitchingFunctionTest : public cpdf_test::FunctionDocTest {};
}  // namespace

TEST_F(CPDF_StitchingFunctionTest, SubintervalSelection) {
    // Sub-function 0 is the identity, sub-function 1 gives 2x + 3 on [0 1].
    CPDF_Function f = Read(std::string("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [") +
                           kIdentity + " << /FunctionType 2 /Domain [0 1] /C0 [3] /C1 [5] /N 1 >> ] >>");
    EXPECT_EQ(f.GetFunctionType(), CPDF_FT_Stitching);
    // A bound belongs to the subinterval on its right: at 0.5 the first sub-function would give 1,
    // the second gives 3.
    EXPECT_DOUBLE_EQ(Eval(f, 0.5), 3.0);   // sub-function 1 at x' = 0
    EXPECT_DOUBLE_EQ(Eval(f, 1.0), 5.0);   // sub-function 1 at x' = 1
    EXPECT_DOUBLE_EQ(Eval(f, 0.25), 0.5);  // sub-function 0 at x' = 0.5
    EXPECT_DOUBLE_EQ(Eval(f, 7), 5.0);     // clipped to the Domain first
    double in[1] = {0.25}, out[1];
    f.Evaluate(in, out, 1);
    EXPECT_EQ(in[0], 0.25);  // the encoded value stays inside

    // Two equal bounds leave the middle subinterval empty. The input 0.5 has to go to the last
    // sub-function, the constant 7; the identity in the middle would give at most 1, and mapping
    // over a width of 0 would divide by zero.
    CPDF_Function equal = Read(std::string("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5 0.5] /Encode [0 1 0 1 0 1] /Functions [") +
                               kIdentity + kIdentity + " << /FunctionType 2 /Domain [0 1] /C0 [7] /C1 [7] /N 1 >> ] >>");
    EXPECT_DOUBLE_EQ(Eval(equal, 0.5), 7.0);
    EXPECT_DOUBLE_EQ(Eval(equal, 0.25), 0.5);
}

TEST_F(CPDF_StitchingFunctionTest, EncodeReversingASubDomain) {
    // [0 0.4] runs forward onto [0 1]; [0.4 1] runs backward from 1 to 0.
    CPDF_Function f = Read(std::string("<< /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 1 0] /Functions [") +
                           kIdentity + kIdentity + "] /Range [0 1] >>");
    struct Case {
        double x, y;
    } cases[] = {{0, 0}, {0.2, 0.5}, {0.4, 1}, {0.55, 0.75}, {0.7, 0.5}, {1, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_NEAR(Eval(f, c.x), c.y, 1e-12) << c.x;
    // Identity sub-functions are not enough for the whole to be the identity, since the Encode
    // pairs rescale and reverse the input.
    EXPECT_FALSE(f.GetFunctionCore()->IsIdentity());
    // Here each Encode pair equals its own subinterval, so x reaches the identity sub-functions
    // unchanged and the whole is the identity.
    CPDF_Function id = Read(std::string("<< /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 0.4 0.4 1] /Functions [") +
                            kIdentity + kIdentity + "] >>");
    EXPECT_TRUE(id.GetFunctionCore()->IsIdentity());
}

TEST_F(CPDF_StitchingFunctionTest, ValidationTexts) {
    const std::string two = std::string(kIdentity) + " " + kIdentity;
    const std::string three = two + " " + kIdentity;
    // Each dictionary is paired with the text it must fail with. Where a dictionary breaks more
    // than one rule, the expected text also fixes which check comes first: /Bounds [/a] with one
    // sub-function has the wrong length too, but the entry's type is reported. Encode lengths are
    // counted in pairs, so eight numbers are reported as 4.
    struct Case {
        std::string dict;
        std::string message;
    } cases[] = {
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.6 0.4] /Encode [0 1 0 1 0 1] /Functions [" + three + "] >>",
         "Stitching function has invalid Bounds array: The bounds array must be an increasing set of numbers, found "
         "entries: 0.6 0.4"},
        {"<< /FunctionType 3 /Domain [1 0] /Bounds [0.5] /Encode [0 1 0 1] /Functions [" + two + "] >>",
         "The domain paramters must be increasing, found 1 0"},
        {"<< /FunctionType 3 /Domain [0 1 0 1] /Bounds [] /Encode [0 1] /Functions [" + std::string(kIdentity) + "] >>",
         "Stitching function must have a Domain of dimension 1, found :2"},
        {"<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [" + std::string(kIdentity) + "] >>",
         "Stitching function is missing Bounds entry"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [/a] /Encode [0 1] /Functions [" + std::string(kIdentity) + "] >>",
         "Stitching function has invalid Bounds entry: Expected array entry 0 to be a number, found Name"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Functions [" + std::string(kIdentity) + "] >>",
         "Stitching function is missing Encode entry."},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] >>", "Stitching function is missing Functions entry."},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions 5 >>",
         "Stitching function Functions entry should be an array, found: Integer"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [] >>",
         "Stitching function 'Functions' entry has length 0."},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [" + std::string(kIdentity) +
             " << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> ] >>",
         "Stitching function has subfuctions with disagreeing Range dimensions: 1 3"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Range [0 1 0 1] /Functions [" + two + "] >>",
         "Stitching function 'Range' dimension 2 doesn't agree with subfuction Range1"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.3 0.6] /Encode [0 1 0 1 0 1 0 1] /Functions [" + three + "] >>",
         "Stitching function 'Functions' and 'Encode' lengths must agree, found: 3, 4"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.3] /Encode [0 1 0 1 0 1] /Functions [" + three + "] >>",
         "Stitching function with 3 sub-functions must have a 'Bounds' entry of length 2, found: 1"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [ << /FunctionType 2 >> ] >>",
         "Stitching function subfunction 0 is invalid: code = 1128008; developer-speak message = 'Function missing "
         "domain entry'"},
    };
    for (const Case& c : cases) {
        auto f = Failure([&] { Read(c.dict); });
        EXPECT_EQ(f.first, 1128008) << c.dict;
        // When a sub-function fails, its own error is embedded in the outer message. Only the
        // beginning is compared there, since more text may follow; the other messages must match
        // in full.
        if (c.message.find("developer-speak") == std::string::npos) EXPECT_EQ(f.second, c.message) << c.dict;
        else EXPECT_EQ(f.second.substr(0, c.message.size()), c.message) << c.dict;
    }
}

TEST_F(CPDF_StitchingFunctionTest, ComputedRangePartsAndDump) {
    CPDF_Function f = Read(
        "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
        " << /FunctionType 2 /Domain [0 1] /N 1 /C1 [0.5] >> << /FunctionType 2 /Domain [0 1] /N 1 /C0 [0.2] >> ] >>");
    // No Range is given, so it is computed from the parts: the first covers 0 to 0.5, the second
    // 0.2 to 1, and together they span 0 to 1. HasRange stays false because the range was not
    // stated.
    double r[2] = {0, 1};
    EXPECT_TRUE(f.GetRangeSet() == CPDF_IntervalSet(r, 1));
    EXPECT_FALSE(f.GetFunctionCore()->HasRange());
    EXPECT_EQ(f.GetNumOutputs(), 1);

    std::vector<CPDF_Function> parts{Read(kIdentity), Read(kIdentity)};
    double e[4] = {1, 0, 0, 1};
    // The boundaries include both ends of the domain, so 0 and 2 form the Domain and just 0.5 is
    // an inner bound.
    CPDF_StitchingFunction made(doc, parts, {0, 0.5, 2}, CPDF_IntervalSet(e, 2));
    CPDF_Function back(made.GetObject());
    EXPECT_TRUE(back == CPDF_Function(made));
    // The first pair is reversed, but 0.25 is the middle of [0 0.5] and maps to 0.5 either way.
    EXPECT_NEAR(Eval(back, 0.25), 0.5, 1e-12);
    // In the second part (1.25 - 0.5) / 1.5 is 0.5, which the pair 0 to 1 leaves as it is.
    EXPECT_NEAR(Eval(back, 1.25), 0.5, 1e-12);
    made.SetBoundaries({0, 1, 2});
    // The setter has to reach the dictionary as well, where the first Bounds entry is the inner
    // boundary 1 and not the domain start 0.
    EXPECT_EQ(made.GetObject().Get("Bounds").GetAt(0).GetReal(), 1.0);
    made.SetFunction(0, Read("<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [0.3] /C1 [0.3] >>"));
    // With the new boundaries 0.5 falls into the first part, which is now the constant 0.3.
    EXPECT_NEAR(Eval(CPDF_Function(made), 0.5), 0.3, 1e-12);
    made.SetRange(CPDF_IntervalSet());
    // Setting an empty range still leaves a Range key in the dictionary; only RemoveRange takes
    // the key away.
    EXPECT_TRUE(made.GetObject().Known("Range"));
    made.RemoveRange();
    EXPECT_FALSE(made.GetObject().Known("Range"));

    std::ostringstream os;
    f.Dump(os);
    EXPECT_EQ(os.str().substr(0, 80),
              std::string("Stitching Function\nDomain:       Interval Set: [ ( 0 1 ) ]\nSubintervals: 2\nSubfunction 0 on ")
                  .substr(0, 80));
    EXPECT_NE(os.str().find("Subfunction 1 on subinterval [ 0.5 1 ] with encoding [ 0 1]ExpInterp Function"),
              std::string::npos);
}

TEST_F(CPDF_StitchingFunctionTest, SelfReferenceIsRefused) {
    GLOB_Object self = doc.NewDict(4, true);
    self.PutInteger("FunctionType", 3);
    self.PutKey("Domain", Obj(doc, "[0 1]"));
    self.PutKey("Bounds", Obj(doc, "[]"));
    self.PutKey("Encode", Obj(doc, "[0 1]"));
    GLOB_Object list = doc.NewArray(1);
    // The function becomes its own sub-function, so reading it would recurse without end if the
    // nesting depth were not limited.
    list.PutAt(0, self);
    self.PutKey("Functions", list);
    auto f = Failure([&] { CPDF_Function g(self); });
    EXPECT_EQ(f.first, 1128008);
    // The text is searched for and not compared whole, because an error from a nested function is
    // wrapped in the messages of the functions around it.
    EXPECT_NE(f.second.find("Functions nested more than 32 levels deep"), std::string::npos);
}

TEST_F(CPDF_StitchingFunctionTest, SubFunctionsOfAnotherShapeAreEvaluatedSafely) {
    // A function made from parts whose sub-function takes two inputs: the
    // sub-function gets an input buffer of its own shape.
    std::vector<CPDF_Function> parts{Read("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [ [ "
                                          "<< /FunctionType 2 /Domain [0 1] /N 1 >> ] ] >>")};
    double e[2] = {0, 1};
    CPDF_StitchingFunction made(doc, parts, {0, 1}, CPDF_IntervalSet(e, 1));
    double in[1] = {0.5}, out[1];
    made.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    // Fewer Encode pairs than sub-functions: only the covered ones are used.
    std::vector<CPDF_Function> two{Read(kIdentity), Read(kIdentity)};
    // One Encode pair covers the first of the two sub-functions. The input 0.9 lies in the second
    // subinterval, where the second function would give (0.9 - 0.5) / 0.5 = 0.8; the expected 1.0
    // is the first function's value at the end of its domain.
    CPDF_StitchingFunction partial(doc, two, {0, 0.5, 1}, CPDF_IntervalSet(e, 1));
    in[0] = 0.9;
    partial.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
}
