/*
 * Marked-content lists are compared, edited and turned into BMC, BDC and EMC operators here. A
 * transition takes the list that is open, closes what the target does not share with it, opens the
 * rest and leaves the open list equal to the target. Mark equality decides how much is shared, so
 * the equality rules for inline and named property lists show directly in the text written.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
class CPDF_MarksTest : public ::testing::Test {
protected:
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    // A mark without properties: a null object, flagged as inline, which is written with BMC
    // instead of BDC.
    CPDF_Mark Plain(const char* tag) { return CPDF_Mark(tag, GLOB_Object(), true); }
    CPDF_MarksList List(std::initializer_list<CPDF_Mark> marks) {
        CPDF_MarksList l;
        for (const CPDF_Mark& m : marks) l.Append(m);
        return l;
    }
};
}  // namespace

TEST_F(CPDF_MarksTest, Equality) {
    // Two separate dictionaries with the same content, to tell equality by content from equality
    // by identity.
    GLOB_Object d1 = m_doc.ParseObject("<< /MCID 3 >>");
    GLOB_Object d2 = m_doc.ParseObject("<< /MCID 3 >>");
    EXPECT_EQ(CPDF_Mark("P", d1, true), CPDF_Mark("P", d2, true));
    EXPECT_NE(CPDF_Mark("P", d1, true), CPDF_Mark("P", d1, false));
    // A named list equals only itself.
    EXPECT_NE(CPDF_Mark("P", d1, false), CPDF_Mark("P", d2, false));
    EXPECT_EQ(CPDF_Mark("P", d1, false), CPDF_Mark("P", d1, false));
    EXPECT_NE(Plain("P"), Plain("Pa"));
    EXPECT_EQ(Plain("P"), Plain("P"));
}

TEST_F(CPDF_MarksTest, EditingCopiesOnWrite) {
    CPDF_MarksList a = List({Plain("A"), Plain("B"), Plain("C"), Plain("D")});
    CPDF_MarksList b = a;
    b.AtForWrite(0).SetTag("X");
    EXPECT_EQ(a.At(0).Tag(), "A");
    EXPECT_EQ(b.At(0).Tag(), "X");
    // The last mark moves into the gap, so the order changes: X B C D becomes X D C.
    b.RemoveAtSwap(1);
    EXPECT_EQ(b.At(1).Tag(), "D");
    EXPECT_EQ(b.Count(), 3u);
    // Drops indices 0 and 1, leaving just C.
    b.Erase(0, 2);
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_EQ(b.At(0).Tag(), "C");
    b.PrependAll(List({Plain("Q"), Plain("R")}));
    // The list is now Q R C S, which gives the indices checked below. The second argument of
    // FindByTag is the index where the search starts; a start past the end finds nothing.
    b.AppendAll(List({Plain("S")}));
    EXPECT_EQ(b.FindByTag("R"), 1);
    EXPECT_EQ(b.FindByTag("S", 2), 3);
    EXPECT_EQ(b.FindByTag("Q", 1), -1);
    EXPECT_EQ(b.FindByTag("Q", 10), -1);
    EXPECT_EQ(b.Find(Plain("C")), 2);
    EXPECT_EQ(a.Count(), 4u);
    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
}

TEST_F(CPDF_MarksTest, Transitions) {
    CPDF_ResourcesDict res(m_doc.NewDict(1));
    struct Case {
        CPDF_MarksList from, to;
        // The number of leading marks both lists share. P Q against P R shares one, so one EMC
        // closes Q and P stays open.
        unsigned common;
        const char* end;
        const char* transition;
    } cases[] = {
        {List({Plain("P"), Plain("Q")}), List({Plain("P"), Plain("R")}), 1, "EMC\n", "EMC\n/R BMC\n"},
        {List({Plain("P"), Plain("Q")}), List({Plain("P"), Plain("Q")}), 2, "", ""},
        {List({Plain("P")}), CPDF_MarksList(), 0, "EMC\n", "EMC\n"},
        {CPDF_MarksList(), List({Plain("A"), Plain("B")}), 0, "", "/A BMC\n/B BMC\n"},
    };
    for (Case& c : cases) {
        CPDF_MarksList open = c.from;
        CPDF_TestWriter w;
        // WriteEnd closes the marks beyond the shared ones and also cuts the open list down to
        // them, hence its reset before WriteTransition runs.
        c.to.WriteEnd(*w, open);
        EXPECT_EQ(w.Text(), c.end);
        EXPECT_EQ(open.Count(), c.common);
        open = c.from;
        CPDF_TestWriter w2;
        c.to.WriteTransition(*w2, res, open);
        EXPECT_EQ(w2.Text(), c.transition);
        EXPECT_EQ(open, c.to);
    }
}

TEST_F(CPDF_MarksTest, PropertyListsInlineAndNamed) {
    CPDF_ResourcesDict res(m_doc.NewDict(1));
    GLOB_Object named = m_doc.ParseObject("<< /Type /OCG /Name (L) >>");
    // The false flag makes the first list a named one: it is stored in the resources and written
    // as /Prop1. The second is written out in place.
    CPDF_MarksList target = List({CPDF_Mark("OC", named, false), CPDF_Mark("Span", m_doc.ParseObject("<< /A 1 >>"), true)});
    CPDF_MarksList open;
    CPDF_TestWriter w;
    target.WriteTransition(*w, res, open);
    EXPECT_EQ(w.Text(), "/OC /Prop1 BDC\n/Span << /A 1 >> BDC\n");
    EXPECT_TRUE(GLOB_Object::IsEqual(res.GetProperties("Prop1"), named));

    // An equal inline list opens nothing new.
    CPDF_MarksList equal = List({CPDF_Mark("OC", named, false), CPDF_Mark("Span", m_doc.ParseObject("<< /A 1 >>"), true)});
    // The open list still holds the marks of the first transition. The named mark matches because
    // it uses the same object, the inline one because its content is equal.
    CPDF_TestWriter w2;
    equal.WriteTransition(*w2, res, open);
    EXPECT_EQ(w2.Text(), "");
}

TEST_F(CPDF_MarksTest, TextForms) {
    std::ostringstream os;
    os << List({Plain("P")});
    EXPECT_EQ(os.str(),
              "\n***** Marks List *****\nMark[1 of 1]:\n***** Mark *****\nTag         : P\nProperties  : null\n"
              "PropsInline : true\n");
}
