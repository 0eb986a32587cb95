/*
 * Checks the bytes a GLOB_ObjectWriter puts into a GLOB_StreamData against literal text. Most
 * cases pass a small script of write calls to Written, which owns the stream and the writer and
 * returns the finished bytes; WriteObj narrows that to a single object. Cases that expect a throw,
 * or that look at the writer's end of life, build the stream and writer themselves. The long cases
 * build the expected text in the same loop as the writes, and the round trip parses the output
 * again in a second document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NumberText.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

namespace {

// Finish has to run before ReadRaw: the writer holds bytes in a buffer, and its destructor runs
// only after the return value has been read from the stream.
std::string Written(const std::function<void(GLOB_ObjectWriter&)>& body) {
    GLOB_StreamData out;
    GLOB_ObjectWriter w(out);
    body(w);
    w.Finish();
    return out.ReadRaw();
}

std::string WriteObj(const GLOB_Object& o) {
    return Written([&](GLOB_ObjectWriter& w) { w.WriteObject(o); });
}

}  // namespace

TEST(GLOB_ObjectWriter, Tokens) {
    // The blank belongs to the token that follows, not to the one just written. An operator ends
    // its line, so 0.5 after "m" starts without a blank.
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) {
                  w.WriteInteger(1);
                  w.WriteInteger(2);
                  w.WriteOperator("m");
                  w.WriteReal(0.5);
              }),
              "1 2 m\n0.5");
    // Bytes that cannot stand in a name become # and two hex digits: blank is 20, # itself is 23,
    // [ is 5B.
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) { w.WriteName(std::string("a #[")); }), "/a#20#23#5B");
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) { w.WriteName(""); }), "/");
    // The length is 5: two parentheses, a backslash, a newline and the byte C8. C8 is 200, which
    // is 310 in octal.
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) { w.WriteString(std::string("()\\\n\xC8", 5)); }),
              "(\\(\\)\\\\\\n\\310)");
    // Raw text gets no blank before it, so "x" sticks to the 5. What follows depends on its last
    // byte: no blank after a newline, one after "x". Empty raw text changes nothing, so false is
    // still parted from the 6.
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) {
                  w.WriteRaw("q\n");
                  w.WriteInteger(5);
                  w.WriteRaw("x");
                  w.WriteInteger(6);
                  w.WriteRaw("");
                  w.WriteBoolean(false);
              }),
              "q\n5x 6 false");
    // The newline takes the place of the blank between -3 and 1.
    EXPECT_EQ(Written([](GLOB_ObjectWriter& w) {
                  w.WriteMatrix(1, 0, 0, 1, 2.5, -3);
                  w.WriteNewline();
                  w.WritePoint(1, 2);
              }),
              "1 0 0 1 2.5 -3\n1 2");
}

TEST(GLOB_ObjectWriter, Objects) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    EXPECT_EQ(WriteObj(doc.ParseObject("[1 /x << >>]")), "[ 1 /x << >> ]");
    EXPECT_EQ(WriteObj(doc.ParseObject("[ ]")), "[ ]");
    // The keys come out in the order they were parsed, /B before /A, not sorted.
    EXPECT_EQ(WriteObj(doc.ParseObject("<< /B (s) /A [true null] >>")), "<< /B (s) /A [ true null ] >>");
    EXPECT_EQ(WriteObj(GLOB_Object()), "null");
    // A mark writes nothing and leaves the separator as it was.
    EXPECT_EQ(Written([&](GLOB_ObjectWriter& w) {
                  w.WriteInteger(1);
                  w.WriteObject(doc.NewMark());
                  w.WriteInteger(2);
              }),
              "1 2");
    GLOB_Object stream = doc.NewStream(GLOB_StreamData("x"), GLOB_Object());
    GLOB_StreamData out;
    GLOB_ObjectWriter w(out);
    GLOB_EXPECT_THROW_MSG(w.WriteObject(stream), 1151023, "Unable to write objects of type Stream to a COS stream\n");
}

TEST(GLOB_ObjectWriter, CyclesEnd) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The dictionary is indirect. Passed as the object to write, it is written out in full; met
    // again as its own value, it becomes a reference, and that ends the recursion.
    GLOB_Object ind = doc.NewDict(1, true);
    ind.PutInteger("A", 1);
    ind.PutKey("Self", ind);
    std::string id = std::to_string(ind.GetObjectID().GetNumber());
    EXPECT_EQ(WriteObj(ind), "<< /A 1 /Self " + id + " 0 R >>");
    // A direct array has no number to refer to, so when it contains itself the writer must throw
    // instead of descending forever.
    GLOB_Object direct = doc.NewArray(1);
    direct.PutAt(0, direct);
    GLOB_StreamData out;
    GLOB_ObjectWriter w(out);
    EXPECT_THROW(w.WriteObject(direct), GLIB_Exception);
    // Both cycles are broken by hand, so that neither object still contains itself when the test
    // ends.
    direct.PutAt(0, doc.NewNull());
    ind.Remove("Self");
}

TEST(GLOB_ObjectWriter, OperandsAndStreams) {
    GLOB_OperatorParser parser;
    parser.SetText("1 0.5 /N (s) [1 2] << /K 1 >> true null Do");
    ASSERT_TRUE(parser.ParseNext());
    EXPECT_EQ(Written([&](GLOB_ObjectWriter& w) {
                  w.WriteOperands(parser.GetOperands());
                  w.WriteOperator(parser.GetOperator());
              }),
              "1 0.5 /N (s) [ 1 2 ] << /K 1 >> true null Do\n");
    // Stream bytes are copied in like raw text: no blank before BODY, one before the 2.
    EXPECT_EQ(Written([&](GLOB_ObjectWriter& w) {
                  w.WriteInteger(1);
                  w.WriteStream(GLOB_StreamData("BODY"), true);
                  w.WriteInteger(2);
              }),
              "1BODY 2");
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_OperandStack ops;
    // The stack takes a stream operand without complaint; the error comes only when the operands
    // are written.
    ops.Push(GLOB_Operand(doc.NewStream(GLOB_StreamData("x"), GLOB_Object())));
    GLOB_StreamData out;
    GLOB_ObjectWriter w(out);
    GLOB_EXPECT_FATAL(w.WriteOperands(ops), "Unable to write operand: -stream-");
}

TEST(GLOB_ObjectWriter, LargeOutputAndDestroyWithoutFinish) {
    GLOB_StreamData out;
    std::string big(100000, 'a');
    {
        GLOB_ObjectWriter w(out);
        w.WriteString(big);
        w.WriteInteger(7);
        // Destroyed without Finish: the buffered bytes still reach the stream.
    }
    // Destroying the writer hands over its bytes but does not close the stream for writing, so the
    // test has to call FinishWriting before it reads.
    EXPECT_TRUE(out.IsWriting());
    out.FinishWriting();
    EXPECT_EQ(out.ReadRaw(), "(" + big + ") 7");
    GLOB_ObjectWriter after(out);
    EXPECT_FALSE(after.CanWrite());
    after.Finish();  // nothing
}

// Numbers of every length, the longest forms among them, written across many
// fills of the writer's buffer: the text is the formatted numbers joined by
// blanks, nothing lost or doubled where the buffer was handed on.
TEST(GLOB_ObjectWriter, NumbersAcrossBufferFills) {
    const double reals[] = {0, 0.5, -1.25, 123.45678, -2147483647.99999, 1e300, -1e300, 0.000001, 5e14, 7.00001};
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    const int integers[] = {0, 7, -42, 2147483647, -2147483647 - 1, 100000};
    std::string expected;
    const std::string text = Written([&](GLOB_ObjectWriter& w) {
        for (int round = 0; round < 4000; ++round) {
            for (double r : reals) {
                w.WriteReal(r);
                expected += (expected.empty() ? "" : " ") + GLOB_FormatReal(r);
            }
            for (int i : integers) {
                w.WriteInteger(i);
                expected += " " + GLOB_FormatInteger(i);
            }
            // The number after the operator starts a line and gets no blank. The next round's
            // first real does get one, as expected is empty only before the very first number.
            if (round % 7 == 0) {
                w.WriteOperator("k");
                expected += " k\n";
                w.WriteReal(round);
                expected += GLOB_FormatReal(round);
            }
        }
    });
    // Without this check the comparison below could pass on output that never left the first
    // buffer.
    EXPECT_GT(text.size(), 10u * static_cast<std::size_t>(GLOB_ObjectWriterBase::kBufferSize));
    EXPECT_EQ(text, expected);
    // The expected text comes from the formatting functions, so it cannot show a wrong format.
    // These literals can: they fix the int limits, and the run of nines to which 1e300 and -1e300
    // are cut.
    EXPECT_NE(text.find("2147483647 -2147483648 100000"), std::string::npos);
    EXPECT_NE(text.find("999999999999999 -999999999999999"), std::string::npos);
}

// Operators given as literals and as strings and names with and without
// escapes, short and longer than the buffer, after numbers and after one
// another, across many fills: each operator is its text on a line of its
// own, after a blank where a token stands before it; each name is escaped
// as alone.
TEST(GLOB_ObjectWriter, OperatorsAndNamesAcrossBufferFills) {
    // The operator cannot fit into one buffer, however empty. The name fills half of one and ends
    // in two bytes that need escapes, which the expected text below swaps for #20#23.
    const std::string longText(GLOB_ObjectWriterBase::kBufferSize + 100, 'Q');
    const std::string longName = std::string(GLOB_ObjectWriterBase::kBufferSize / 2, 'n') + " #";
    std::string expected;
    const std::string text = Written([&](GLOB_ObjectWriter& w) {
        // Round 0 gives "0 0.5 m", then "/a#20b#23#28x#29#E9 / BDC", then "h", each on its own
        // line. The remainders by 2 and 3 pair each path operator with both kinds of name.
        for (int round = 0; round < 20000; ++round) {
            w.WritePoint(round, 0.5);
            w.WriteOperator(round % 2 ? "l" : "m");
            expected += GLOB_FormatInteger(round) + " 0.5 " + (round % 2 ? "l\n" : "m\n");
            w.WriteName(round % 3 ? "Trap" : "a b#(x)\xE9");
            w.WriteName("");
            expected += round % 3 ? "/Trap /" : "/a#20b#23#28x#29#E9 /";
            w.WriteOperator(std::string("BDC"));
            w.WriteOperator("h");
            expected += " BDC\nh\n";
            if (round % 997 == 0) {
                w.WriteInteger(round);
                w.WriteOperator(longText);
                expected += GLOB_FormatInteger(round) + " " + longText + "\n";
                w.WriteName(longName);
                w.WriteOperator("n");
                expected += "/" + longName.substr(0, longName.size() - 2) + "#20#23 n\n";
            }
        }
    });
    EXPECT_GT(text.size(), 10u * static_cast<std::size_t>(GLOB_ObjectWriterBase::kBufferSize));
    // Where the texts part, not a character diff of the whole.
    const auto parted = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    // The four-iterator mismatch stops at the shorter text, so the offset is within both and
    // substr cannot throw. For equal texts it is the full length, and both pieces are empty.
    const auto at = static_cast<std::size_t>(parted.first - text.begin());
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(text.substr(at, 40), expected.substr(at, 40)) << "at " << at;
}

TEST(GLOB_ObjectWriter, RoundTripCorpus) {
    // Each text is parsed, written, and parsed again: the same object; texts in
    // the written form come back byte for byte.
    const char* corpus[] = {
        "<< /Type /Page /MediaBox [ 0 0 612 792 ] /Rotate 90 >>",
        "[ 1 -2 3.5 -0.25 /N (a\\(b\\)) true false null ]",
        "<< /A << /B << /C [ [ [ ] ] ] >> >> >>",
        "(\\000\\001\\377\\b\\t\\n\\f\\r)",
        "/Name#20With#23Escapes#FF",
        "<< /Empty () /Hex (AB) /Real 0.00001 /Big 2147483647 /Neg -2147483648 >>",
        "[ /a /b#2Fc (\\\\) ]",
    };
    // Two documents, so that equality has to come from content and not from shared objects.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    for (const char* text : corpus) {
        GLOB_Object a = doc.ParseObject(text);
        std::string written = WriteObj(a);
        EXPECT_EQ(written, text);
        GLOB_Object b = other.ParseObject(written);
        EXPECT_TRUE(GLOB_Object::IsEqual(a, b)) << text;
    }
    // Other spellings come back as equal objects.
    const char* loose[] = {"<</A 1/B[2 3]>>", "<48656C6C6F>", "(a\\\nb)", "[+5 .5 -.5 5.]", "%c\n[1]"};
    // Among these, a backslash before a line end joins the lines, so that string is "ab", and the
    // comment before [1] is skipped.
    for (const char* text : loose) {
        GLOB_Object a = doc.ParseObject(text);
        GLOB_Object b = other.ParseObject(WriteObj(a));
        EXPECT_TRUE(GLOB_Object::IsEqual(a, b)) << text;
    }
}
