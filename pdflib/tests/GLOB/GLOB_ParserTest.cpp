/*
 * Drives the operator parser and the operand types it hands out. ParseNext gathers operands until
 * it meets an operator, then returns true, and the caller fetches the operator's name and its
 * operands; it returns false once the input ends. SetText and SetStream give the parser new input,
 * and new text also clears an earlier error. The remaining cases check the operand stack and
 * single operands by themselves, above all copying, indexing and equality.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

TEST(GLOB_OperatorParser, OperatorWithOperands) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_OperatorParser parser(doc, 0);
    EXPECT_FALSE(parser.ParseNext());  // no stream yet
    parser.SetText("1 2 [3 /a] << /K (v) >> Do true null q");
    ASSERT_TRUE(parser.ParseNext());
    EXPECT_EQ(parser.GetOperator(), "Do");
    // This copy has to stay intact while the parser moves on: its count is checked again after the
    // next operator has replaced the parser's own operands.
    GLOB_OperandStack ops = parser.GetOperands();
    ASSERT_EQ(ops.GetCount(), 4);
    // Index 0 is the operand written first, here the 1, so indexing runs from the bottom of the
    // stack. Dump numbers its lines from the top instead.
    EXPECT_EQ(ops[0].GetKind(), GLOB_Operand::KindInteger);
    EXPECT_EQ(ops[1].GetInteger(), 2);
    EXPECT_EQ(ops[2].GetKind(), GLOB_Operand::KindArray);
    EXPECT_TRUE(GLOB_Object::IsEqual(ops[2].GetObject(), doc.ParseObject("[3 /a]")));
    EXPECT_FALSE(ops[2].GetObject().IsIndirect());
    EXPECT_EQ(ops[3].GetKind(), GLOB_Operand::KindDict);
    EXPECT_EQ(ops[3].GetObject().GetString(std::string("K")), "v");
    EXPECT_EQ(ops[3].GetObject().GetImpl(), doc.GetImpl());
    // Keywords are operands; the copy keeps the operands of its call.
    ASSERT_TRUE(parser.ParseNext());
    EXPECT_EQ(parser.GetOperator(), "q");
    EXPECT_EQ(parser.GetOperands().GetCount(), 2);
    EXPECT_EQ(parser.GetOperands()[0].GetKind(), GLOB_Operand::KindBoolean);
    EXPECT_EQ(parser.GetOperands()[1].GetKind(), GLOB_Operand::KindNull);
    EXPECT_EQ(ops.GetCount(), 4);
    // The end of the input is a stable state: asking again gives false once more and does not
    // throw.
    EXPECT_FALSE(parser.ParseNext());
    EXPECT_FALSE(parser.ParseNext());
}

// A parser made on a stream whose writing was never finished, or given one,
// finds nothing to parse.
TEST(GLOB_OperatorParser, UnfinishedStreamHasNoOperators) {
    GLOB_ObjectFactory factory;
    GLOB_StreamData unfinished(GLOB_Object(), GLOB_Object(), 0);
    // These bytes hold the operators m and S, so a parser that read them would return true.
    // FinishWriting is left out on purpose.
    unfinished.Write("0 0 m S", 7);
    GLOB_OperatorParser made(unfinished, 0);
    EXPECT_FALSE(made.ParseNext());
    GLOB_OperatorParser given;
    given.SetText("q");
    // The stream replaces the text set just before. If the text were still in use, its q would
    // make ParseNext return true.
    given.SetStream(unfinished);
    EXPECT_FALSE(given.ParseNext());
    EXPECT_FALSE(given.ParseNext());
}

TEST(GLOB_OperatorParser, OperandsWithoutOperatorStay) {
    GLOB_OperatorParser parser;
    parser.SetText("1 (a) /n");
    // False means that no operator was found, not that nothing was read: the three operands remain
    // for the caller to inspect.
    EXPECT_FALSE(parser.ParseNext());
    EXPECT_EQ(parser.GetOperands().GetCount(), 3);
    EXPECT_EQ(parser.GetOperands()[2].GetText(), "n");
}

TEST(GLOB_OperatorParser, IndirectFlags) {
    // "Top" containers open with the bottom-most operand; the others are nested.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    struct Case {
        int flags;
        bool topDict, nestedDict, topArray, nestedArray;
    } cases[] = {
        {0, false, false, false, false},
        {ParseTopDictIndirect, true, false, false, false},
        {ParseNestedDictIndirect, false, true, false, false},
        {ParseTopArrayIndirect, false, false, true, false},
        {ParseNestedArrayIndirect, false, false, false, true},
        {ParseTopDictIndirect | ParseNestedDictIndirect | ParseTopArrayIndirect | ParseNestedArrayIndirect, true, true,
         true, true},
    };
    for (const auto& c : cases) {
        GLOB_OperatorParser parser(doc, c.flags);
        // Operator x gets a dictionary holding an array and a dictionary; operator y gets an
        // array, the number 5 and [2]. With ParseTopArrayIndirect alone, the array that opens y's
        // operands is the one that becomes indirect.
        parser.SetText("<< /A [1] /C << /D 1 >> >> x [ << /B 2 >> [1] ] 5 [2] y");
        ASSERT_TRUE(parser.ParseNext());
        GLOB_Object dict = parser.GetOperands()[0].GetObject();
        EXPECT_EQ(dict.IsIndirect(), c.topDict) << c.flags;
        EXPECT_EQ(dict.Get("C").IsIndirect(), c.nestedDict) << c.flags;
        EXPECT_EQ(dict.Get("A").IsIndirect(), c.nestedArray) << c.flags;
        // The operands of x are gone by now, so the next array is again the bottom-most operand
        // and counts as a top container.
        ASSERT_TRUE(parser.ParseNext());
        GLOB_OperandStack ops = parser.GetOperands();
        GLOB_Object arr = ops[0].GetObject();
        EXPECT_EQ(arr.IsIndirect(), c.topArray) << c.flags;
        EXPECT_EQ(arr.GetAt(0).IsIndirect(), c.nestedDict) << c.flags;
        EXPECT_EQ(arr.GetAt(1).IsIndirect(), c.nestedArray) << c.flags;
        EXPECT_EQ(ops[2].GetObject().IsIndirect(), c.nestedArray) << c.flags;  // an operand lies below it
    }
}

TEST(GLOB_OperatorParser, BuildErrors) {
    // Code 1151001 means a closing bracket without its opening one, and 1151002 means wrong
    // contents. In "<< /A >>" there is one object, which cannot form a key and value pair.
    struct Case {
        const char* text;
        int code;
        const char* message;
    } cases[] = {
        {"1 ]", 1151001, "Array is missing opening ["},
        {"1 >>", 1151001, "Dictionary is missing opening <<"},
        {"<< /A >>", 1151002, "Dictionary must have an even number of objects between << and >>, found 1"},
        {"<< 1 2 >>", 1151002, "Dictionary keys must be names, found Integer: "},
        {"<< (k) 2 >>", 1151002, "Dictionary keys must be names, found String: "},
    };
    for (const auto& c : cases) {
        GLOB_OperatorParser parser;
        parser.SetText(c.text);
        GLOB_EXPECT_THROW_MSG(parser.ParseNext(), c.code, c.message);
    }
    // Lexing errors pass through and stay until the next text.
    GLOB_OperatorParser parser;
    parser.SetText("1 )");
    EXPECT_THROW(parser.ParseNext(), GLIB_Exception);
    EXPECT_TRUE(parser.IsInError());
    EXPECT_THROW(parser.ParseNext(), GLIB_Exception);
    parser.SetText("2 x");
    EXPECT_TRUE(parser.ParseNext());
}

TEST(GLOB_OperatorParser, DeepNestingIsRefused) {
    // Nesting from outside input is limited, so that the recursive walks over
    // objects (copy, compare, write) cannot run out of stack.
    std::string deep(GLOB_OperatorParser::kMaxNesting + 1, '[');
    GLOB_OperatorParser parser;
    parser.SetText(deep);
    EXPECT_THROW(parser.ParseNext(), GLIB_Exception);
    std::string ok = std::string(GLOB_OperatorParser::kMaxNesting, '[') + std::string(GLOB_OperatorParser::kMaxNesting, ']') + " x";
    // The same parser is used again, so the depth reached in the refused text must not carry over.
    parser.SetText(ok);
    EXPECT_TRUE(parser.ParseNext());
}

TEST(GLOB_OperandStack, CopyOnWriteAndBasics) {
    GLOB_OperandStack a;
    a.PushInteger(1);
    a.PushName("n");
    GLOB_OperandStack b = a;
    b.PushReal(0.5);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_FALSE(a.IsEqual(b));
    // Pop(1) takes off the one entry pushed onto the copy, 0.5, which leaves 1 and n as in the
    // first stack.
    b.Pop(1);
    EXPECT_TRUE(a.IsEqual(b));
    GLOB_OperandStack c;
    c.Append(a);
    c.Append(a);
    EXPECT_EQ(c.GetCount(), 4);
    c.PushMark();
    c.PushString("s");
    // Counts the entries above the topmost mark, here just the string s.
    EXPECT_EQ(c.CountToMark(), 1);
    std::ostringstream os;
    c.Dump(os);
    // The entries were pushed as 1, n, 1, n, mark, s, and the dump starts at the top, so s is [0]
    // and the first 1 is [5].
    EXPECT_EQ(os.str(), "  [0]: s\n  [1]: {mark}\n  [2]: n\n  [3]: 1\n  [4]: n\n  [5]: 1\n");
    c.Clear();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetDoc().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
}

TEST(GLOB_Operand, EqualityAndObjects) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    EXPECT_TRUE(GLOB_Operand(1.0).IsEqual(GLOB_Operand(1.0)));
    EXPECT_FALSE(GLOB_Operand(1.0).IsEqual(GLOB_Operand(1.000001)));  // exact for operands
    // Operands of different kinds are unequal even when their values agree. Inside a container the
    // rules for objects apply, so [1 2] equals [1 2.0] below.
    EXPECT_FALSE(GLOB_Operand(int32_t(1)).IsEqual(GLOB_Operand(1.0)));
    EXPECT_TRUE(GLOB_Operand::Name("a").IsEqual(GLOB_Operand::Name("a")));
    EXPECT_FALSE(GLOB_Operand::Name("a").IsEqual(GLOB_Operand::String("a")));
    GLOB_Operand arr(doc.ParseObject("[1 2]"));
    EXPECT_EQ(arr.GetKind(), GLOB_Operand::KindArray);
    EXPECT_TRUE(arr.IsEqual(GLOB_Operand(doc.ParseObject("[1 2.0]"))));
    // An integer held by an object handle does not turn into an integer operand but into a null
    // one. Plain integers go in through the int32_t constructor.
    EXPECT_EQ(GLOB_Operand(doc.NewInteger(3)).GetKind(), GLOB_Operand::KindNull);
    // ToObject into another document copies.
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    GLOB_Object o = arr.ToObject(&other);
    EXPECT_EQ(o.GetImpl(), other.GetImpl());
    EXPECT_EQ(GLOB_Operand(GLOB_Operand::KindMark).ToObject(&other).GetType(), GLOB_TypeMark);
    // A null document pointer selects the scratch document as the place for the new object.
    EXPECT_EQ(GLOB_Operand(true).ToObject(nullptr).GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    std::ostringstream os;
    arr.Dump(os);
    os << " ";
    GLOB_Operand(doc.ParseObject("<< >>")).Dump(os);
    // An operand's dictionary is dumped without the key count that GLOB_Object::Dump adds, "-dict-
    // (0 keys)".
    EXPECT_EQ(os.str(), "[ 1 2 ] -dict-");
}
