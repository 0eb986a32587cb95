/*
 * Checks a calculator that compiles a PostScript procedure into a flat list of codes and runs that
 * list on a stack of booleans, integers and reals. The tests are mostly tables of program text and
 * expected text: one helper turns a code into text and another joins a list, so compiled code and
 * the final stack are compared in the same notation. Compilation has to succeed before a program
 * is run, and a failure there is reported differently from an exception thrown while running. The
 * last tests call the stack class directly and compare compiled programs with each other.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "CPDF/CPDF_PSCalculator.h"
#include "CPDF/CPDF_PSCalculatorStack.h"
#include "GLIB/GLIB_Exception.h"

namespace {
// The prefix carries the type, so the tables tell an integer 3 ("i:3") from a real 3 ("r:3").
// Reals are printed with nine significant digits, which hides the last bits of rounding: the
// square root of 2 reads "r:1.41421356". A kind other than boolean, integer or real is read as an
// operator.
std::string Describe(const CPDF_PSCode& c) {
    char buf[64];
    switch (c.kind) {
        case CPDF_PSCode::kBoolean: return c.value.boolean ? "b:true" : "b:false";
        case CPDF_PSCode::kInteger: std::snprintf(buf, sizeof buf, "i:%d", c.value.integer); return buf;
        case CPDF_PSCode::kFixed: std::snprintf(buf, sizeof buf, "r:%.9g", c.value.fixed); return buf;
        default: std::snprintf(buf, sizeof buf, "op:%s", CPDF_PSCalculator::OperatorName(c.value.op)); return buf;
    }
}

// The space goes in front of an entry only once the text is non-empty. This works because a
// description is never empty itself. An empty list gives an empty string, which is what the
// program "{ }" is expected to compile to.
std::string Join(const std::vector<CPDF_PSCode>& codes) {
    std::string s;
    for (const CPDF_PSCode& c : codes) s += (s.empty() ? "" : " ") + Describe(c);
    return s;
}

// Compiles "{ body }", runs it on an empty stack and describes the stack,
// bottom first; an error gives "error <code>: <message>".
std::string RunProgram(const std::string& body) {
    CPDF_PSCalculator calc;
    // The braces are added here, so table entries hold the bare body. The prefix "compile error: "
    // differs from the "error <code>" of a failed run, so a program that does not compile cannot
    // pass for one that fails while running.
    if (!calc.Compile("{ " + body + " }")) return "compile error: " + calc.GetError();
    CPDF_PSCalculatorStack stack;
    // Only CPDF_Exception is turned into text; another exception type would leave the helper and
    // fail the test. What the stack held at the time of the error is not reported.
    try {
        calc.Run(stack);
    } catch (const CPDF_Exception& e) {
        return "error " + std::to_string(e.GetCode()) + ": " + e.GetDeveloperMessageNarrow();
    }
    std::vector<CPDF_PSCode> entries;
    // At(0) is the top of the stack, so counting down from Count() - 1 lists the bottom first.
    // After "1 2 exch", At(1) is 2 and At(0) is 1, giving "i:2 i:1".
    for (int d = stack.Count() - 1; d >= 0; --d) entries.push_back(stack.At(d));
    return Join(entries);
}

// Takes the program with its own braces, unlike RunProgram, so that missing or mismatched braces
// can be tested too.
std::string CompileText(const std::string& program) {
    CPDF_PSCalculator calc;
    if (!calc.Compile(program)) return "error: " + calc.GetError();
    return Join(calc.GetCode());
}

// Callers put the separating space into the text itself, as in "0 ", so the copies stay separate
// tokens.
std::string Repeat(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}
}  // namespace

// A jump takes its distance from the integer just before it, counted in entries after the jump
// operator. For ifelse, "i:3 op:vorn_jump_false" skips the first branch together with its closing
// "i:1 op:vorn_jump" and lands on "i:0"; when the condition is true, that closing jump skips the
// one entry of the second branch. In the nested case the outer distance is 4, because the inner if
// takes four entries: its condition, its distance, its jump and its body.
TEST(CPDF_PSCalculator, CompilesConditionalsIntoJumps) {
    struct Case {
        const char* program;
        const char* code;
    } cases[] = {
        {"{ }", ""},
        {"{ 1 2 add }", "i:1 i:2 op:add"},
        {"{ 0.5 true }", "r:0.5 b:true"},
        {"{ dup 0 gt { 2 mul } if }", "op:dup i:0 op:gt i:2 op:vorn_jump_false i:2 op:mul"},
        {"{ dup 0 gt { 1 } { 0 } ifelse }",
         "op:dup i:0 op:gt i:3 op:vorn_jump_false i:1 i:1 op:vorn_jump i:0"},
        {"{ true { false { 1 } if } if }",
         "b:true i:4 op:vorn_jump_false b:false i:1 op:vorn_jump_false i:1"},
        {"{ true { % a comment\n 1 } if }", "b:true i:1 op:vorn_jump_false i:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompileText(c.program), c.code) << c.program;
}

TEST(CPDF_PSCalculator, CompileErrors) {
    struct Case {
        // Owned strings, because the nesting case is built at run time from temporaries; a plain
        // pointer to that text would dangle.
        std::string program;
        std::string error;
    } cases[] = {
        {"1 2 add", "Procedure is missing surrounding braces, or has mismatched braces"},
        {"{1} {2}", "Procedure is missing surrounding braces, or has mismatched braces"},
        {"{ 1 } }", "Procedure missing opening {; Array is missing opening ["},
        {"{ foo }", "Unknown token encountered: foo"},
        {"{ /x }", "Unknown token type encountered"},
        {"{ (abc) }", "Unexpected token: (abc"},
        {"{ [ 1 ] }", "Unexpected token: ["},
        {"{ null }", "Unexpected token: null"},
        {"{ vorn_jump }", "Internal error parsing (illegal token encountered): vorn_jump"},
        {"{ print }", "Operator allowed only in debug mode: print"},
        {"{ true { 1 } }", "Procedure found without if/ifelse"},
        {"{ true { 1 } { 2 } }", "Procedure pair found without ifelse"},
        {"{ true { 1 } { 2 } if }", "Expected 'ifelse', found : /if"},
        {"{ true { 1 } 5 }", "Expected 'if' or procedure, found : 5"},
        {"{ true { 1 } ifelse }", "Expected 'if', found:ifelse"},
        {"{ true { 1 } { } ifelse }", "Expected array count, found : 0"},
        {"{ " + Repeat("{ ", 200) + Repeat("} if ", 200) + "}", "Procedures nested more than 100 levels deep"},
    };
    for (const Case& c : cases) {
        std::string got = CompileText(c.program);
        // Only the start of the message is compared, since it may go on after the expected part.
        // The 7 is the length of "error: ". A program that compiles by mistake yields a code list
        // without that prefix and so fails here.
        EXPECT_EQ(got.substr(0, 7 + c.error.size()), "error: " + c.error) << c.program;
    }
    // An unclosed string must fail and leave the error flag set; the wording is left open.
    CPDF_PSCalculator unterminated;
    EXPECT_FALSE(unterminated.Compile("{ (abc }"));
    EXPECT_TRUE(unterminated.HasError());
}

TEST(CPDF_PSCalculator, EveryOperator) {
    struct Case {
        const char* program;
        const char* stack;
    } cases[] = {
        {"-3 abs", "i:3"}, {"-2.5 abs", "r:2.5"}, {"-2147483648 abs", "i:-2147483648"},
        {"1 2 add", "i:3"}, {"1 2.5 add", "r:3.5"}, {"2147483647 1 add", "i:-2147483648"},
        {"1 1 atan", "r:45"}, {"0 -1 atan", "r:180"}, {"-1 0 atan", "r:270"}, {"0 0 atan", "r:0"}, {"1 0 atan", "r:90"},
        {"1 3 bitshift", "i:8"}, {"-16 -2 bitshift", "i:-4"}, {"5 0 bitshift", "i:5"}, {"1 40 bitshift", "i:0"},
        {"-1 -40 bitshift", "i:-1"},
        {"2.1 ceiling", "r:3"}, {"-2.1 ceiling", "r:-2"}, {"4 ceiling", "i:4"},
        {"0 cos", "r:1"}, {"90 cos", "r:0"}, {"180 cos", "r:-1"}, {"60 cos", "r:0.5"},
        {"-2.7 cvi", "i:-2"}, {"3 cvi", "i:3"}, {"3000000000.0 cvi", "i:2147483647"},
        {"3 cvr", "r:3"}, {"2.5 cvr", "r:2.5"},
        {"7 2 div", "r:3.5"}, {"-1 4 div", "r:-0.25"},
        {"-8 3 exp", "r:-512"}, {"2 0.5 exp", "r:1.41421356"}, {"4 -1 exp", "r:0.25"},
        {"2.7 floor", "r:2"}, {"-2.7 floor", "r:-3"}, {"5 floor", "i:5"},
        {"7 2 idiv", "i:3"}, {"-7 2 idiv", "i:-3"}, {"-2147483648 -1 idiv", "i:-2147483648"},
        {"100 ln", "r:4.60517019"}, {"100 log", "r:2"}, {"1000.0 log", "r:3"},
        {"-7 2 mod", "i:-1"}, {"7 -2 mod", "i:1"}, {"-2147483648 -1 mod", "i:0"},
        {"6 7 mul", "i:42"}, {"1.5 2 mul", "r:3"}, {"65536 65536 mul", "i:0"},
        {"5 neg", "i:-5"}, {"-2147483648 neg", "i:-2147483648"}, {"2.5 neg", "r:-2.5"},
        {"2.5 round", "r:3"}, {"-2.5 round", "r:-2"}, {"2.4 round", "r:2"}, {"7 round", "i:7"},
        {"90 sin", "r:1"}, {"30 sin", "r:0.5"}, {"-90 sin", "r:-1"}, {"0 sin", "r:0"},
        {"16 sqrt", "r:4"}, {"2 sqrt", "r:1.41421356"},
        {"5 7 sub", "i:-2"}, {"5 0.5 sub", "r:4.5"}, {"-2147483648 1 sub", "i:2147483647"},
        {"-2.7 truncate", "r:-2"}, {"2.7 truncate", "r:2"}, {"3 truncate", "i:3"},
        {"12 10 xor", "i:6"}, {"true false xor", "b:true"}, {"true true xor", "b:false"},
        {"12 10 and", "i:8"}, {"true false and", "b:false"}, {"true true and", "b:true"},
        {"true not", "b:false"}, {"0 not", "i:-1"},
        {"12 10 or", "i:14"}, {"false false or", "b:false"}, {"false true or", "b:true"},
        {"1 true eq", "b:false"}, {"1 1.0 eq", "b:true"}, {"true true eq", "b:true"}, {"2 3 eq", "b:false"},
        {"2 1 ge", "b:true"}, {"1 1 ge", "b:true"}, {"1 1.5 ge", "b:false"},
        {"1 2 gt", "b:false"}, {"1.5 1 gt", "b:true"},
        {"1 1 le", "b:true"}, {"2 1 le", "b:false"},
        {"1 2 lt", "b:true"}, {"2 1.5 lt", "b:false"},
        {"1 true ne", "b:true"}, {"1 1 ne", "b:false"},
        {"1 2 3 2 copy", "i:1 i:2 i:3 i:2 i:3"}, {"1 2 0 copy", "i:1 i:2"}, {"1 2 -1 copy", "i:1 i:2"},
        {"4 dup", "i:4 i:4"}, {"1 2 exch", "i:2 i:1"},
        {"1 2 3 2 index", "i:1 i:2 i:3 i:1"}, {"5 0 index", "i:5 i:5"},
        {"1 2 pop", "i:1"},
        {"1 2 3 3 1 roll", "i:3 i:1 i:2"}, {"1 2 3 3 -1 roll", "i:2 i:3 i:1"}, {"1 2 3 3 4 roll", "i:3 i:1 i:2"},
        {"1 2 3 4 5 6 7 8 9 9 3 roll", "i:7 i:8 i:9 i:1 i:2 i:3 i:4 i:5 i:6"}, {"1 2 3 0 5 roll", "i:1 i:2 i:3"},
        {"1 2 3 2 0 roll", "i:1 i:2 i:3"},
        {"3 dup 0 gt { 2 mul } if", "i:6"}, {"-1 dup 0 gt { 2 mul } if", "i:-1"},
        {"0.5 dup 0 gt { 1 } { 0 } ifelse", "r:0.5 i:1"}, {"-0.5 dup 0 gt { 1 } { 0 } ifelse", "r:-0.5 i:0"},
        {"1 true { false { 5 } { 6 } ifelse } if", "i:1 i:6"},
        {"1 false { false { 5 } { 6 } ifelse } if 7", "i:1 i:7"},
        {"true false", "b:true b:false"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunProgram(c.program), c.stack) << c.program;
}

// The codes separate the causes: 1128018 underflow, 1128019 overflow, 1128021 wrong operand type,
// 1128023 undefined arithmetic. Operators take their counts off before checking depth: in "1 2 5 1
// roll" two entries remain where five are needed. "1 2 2 -2147483648 roll" is no error, because
// that amount is a multiple of 2 and leaves the pair as it was.
TEST(CPDF_PSCalculator, RunTimeErrors) {
    struct Case {
        std::string program;
        std::string result;
    } cases[] = {
        {"1 0 div", "error 1128023: Division by 0"}, {"1 0.0 div", "error 1128023: Division by 0"},
        {"1 0 idiv", "error 1128023: Division by 0"}, {"1 0 mod", "error 1128023: Division by 0"},
        {"-8 0.5 exp", "error 1128023: Fractional power of negative number"},
        {"0 log", "error 1128023: Negative logarithm"}, {"-1 ln", "error 1128023: Negative logarithm"},
        {"-1 sqrt", "error 1128023: Fractional power of negative exponent"},
        {"true 1 add", "error 1128021: Expected two numerics"}, {"1 true lt", "error 1128021: Expected two numerics"},
        {"1.5 2 idiv", "error 1128021: Expected two integers"}, {"1 2.0 bitshift", "error 1128021: Expected two integers"},
        {"1 2 3 1.5 roll", "error 1128021: Expected two integers"},
        {"true abs", "error 1128021: Expected numeric"}, {"false sqrt", "error 1128021: Expected numeric"},
        {"1.5 true xor", "error 1128021: Expected integer or boolean value"},
        {"1.5 not", "error 1128021: Expected int or boolean."},
        {"1 true copy", "error 1128021: Expected integer"}, {"1 2.0 index", "error 1128021: Expected integer"},
        {"pop", "error 1128018: Stack underflow"}, {"1 add", "error 1128018: Stack Underflow"},
        {"abs", "error 1128018: Stack Underflow"}, {"exch", "error 1128018: Stack Underflow"},
        {"dup", "error 1128018: Stack Underflow"},
        {"1 2 5 copy", "error 1128018: Stack underflow"}, {"1 3 index", "error 1128018: Stack underflow"},
        // Negative counts name no entries: they fail instead of reaching outside the stack.
        {"1 -1 index", "error 1128018: Stack underflow"}, {"1 2 -2147483648 index", "error 1128018: Stack underflow"},
        {"1 2 5 1 roll", "error 1128018: Stack undeflow"}, {"1 2 -2 1 roll", "error 1128018: Stack undeflow"},
        {"1 2 -2147483648 -2147483648 roll", "error 1128018: Stack undeflow"},
        {"1 2 2 -2147483648 roll", "i:1 i:2"},
        {Repeat("0 ", 101), "error 1128019: Stack overflow"},
        {Repeat("0 ", 100) + "dup", "error 1128019: Stack overflow"},
        {Repeat("0 ", 60) + "60 copy", "error 1128019: Stack overflow"},
    };
    // Messages are compared whole, capitals included: pop on an empty stack says "Stack
    // underflow", while abs says "Stack Underflow".
    for (const Case& c : cases) EXPECT_EQ(RunProgram(c.program), c.result) << c.program;
}

TEST(CPDF_PSCalculator, StackOperations) {
    CPDF_PSCalculatorStack s;
    try {
        s.Pop();
        // Reached only if nothing was thrown; FAIL also leaves the test at once.
        FAIL();
    } catch (const CPDF_Exception& e) {
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Stack underflow");
    }
    try {
        s.Top();
        FAIL();
    } catch (const CPDF_Exception& e) {
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Stack Underflow");
    }
    s.Push(CPDF_PSCode::Integer(3));
    EXPECT_EQ(CPDF_PSCalculatorStack::GetNumber(s.At(0)), 3);
    // With one entry on the stack 0 is the only valid depth, so the positions just past either end
    // must throw.
    EXPECT_THROW(s.At(1), CPDF_Exception);
    EXPECT_THROW(s.At(-1), CPDF_Exception);
    try {
        // A boolean is not converted to 0 or 1; asking for its number is a type error.
        CPDF_PSCalculatorStack::GetNumber(CPDF_PSCode::Boolean(true));
        FAIL();
    } catch (const CPDF_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128021);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Expected numeric value on stack");
    }
    // The 3 pushed above is still there, since reading with At removes nothing, so the count of 0
    // shows that Reset emptied the stack.
    s.Reset();
    EXPECT_EQ(s.Count(), 0);
}

// Constants are compared with a tolerance: 0.500001 and 0.5 count as equal, 0.51 and 0.5 do not.
// The limit therefore lies somewhere between a difference of 0.000001 and one of 0.01.
TEST(CPDF_PSCalculator, Equality) {
    CPDF_PSCalculator a, b, c;
    a.Compile("{ 1 0.500001 add }");
    b.Compile("{ 1 0.5 add }");
    c.Compile("{ 1 0.51 add }");
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
}
