// The parser base (text objects taken apart, hooks run once), the run list
// and the regrouping writer (strings put back into text objects).
#include <gtest/gtest.h>

#include "../MNTF/MNTF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "MERG/MERG_ElementParserBase.h"
#include "MERG/MERG_MatchRunList.h"
#include "MERG/MERG_RegroupingWriter.h"
#include "MNTF/MNTF_MergeElementParser.h"
#include "MNTF/MNTF_Utils.h"

namespace {

// Run (0, 4, 6) starts one after (0, 1, 3) ends and has the same first value, so the two become
// (0, 1, 6). The third run has another first value and stays an entry of its own, and LastEnd
// answers for each first value separately.
TEST(MERG_MatchRunListTest, ContinuingRunsMerge) {
    MERG_MatchRunList list;
    list.Append(MERG_MatchRun(0, 1, 3));
    list.Append(MERG_MatchRun(0, 4, 6));
    list.Append(MERG_MatchRun(1, 1, 2));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(0), MERG_MatchRun(0, 1, 6));
    EXPECT_EQ(list.At(1), MERG_MatchRun(1, 1, 2));
    EXPECT_EQ(list.LastEnd(0), 6);
    EXPECT_EQ(list.LastEnd(1), 2);
}

// Counts how often the base calls its two hooks and gives one fixed answer from Filter, so a test
// can tell the hooks from the elements delivered.
class Counting : public MERG_ElementParserBase {
public:
    Counting(const CPDF_Page& page, bool deliver) : MERG_ElementParserBase(page, FONT_ResourceContext()), m_deliver(deliver) {}
    int begins = 0, ends = 0;

protected:
    void Begin(CPDE_ElementParser&) override { ++begins; }
    void End(CPDE_ElementParser&) override { ++ends; }
    // With false the base drops the element and reads on, so Next returns false only once the
    // content is used up.
    bool Filter(CPDE_Element&) override { return m_deliver; }

private:
    bool m_deliver;
};

class MERG_ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_doc = MNTF_NewPDF();
    }
    CPDF_Page PageWith(const std::string& content) {
        CPDF_Page page = MNTF_NewPageDict(GRPH_Rect(0, 0, 200, 200), m_doc);
        GLOB_Object fonts = m_doc.NewDict(1, false);
        fonts.PutKey("F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        // Get gives a handle onto the page's own dictionary, so the font set here is what /F1 in
        // the content refers to.
        page.GetObject().Get("Resources").PutKey("Font", fonts);
        page.GetObject().PutKey("Contents", m_doc.NewStream(GLOB_StreamData(content), m_doc.NewDict(0, false)));
        return page;
    }
    // Keeps its own copy of each element because the next call to Next replaces the current one.
    // The parser is finished afterwards and yields nothing more.
    static std::vector<CPDE_Element> Drain(MERG_ElementParserBase& p) {
        std::vector<CPDE_Element> out;
        while (p.Next()) out.push_back(p.Current());
        return out;
    }
    CPDF_Doc m_doc;
};

TEST_F(MERG_ParserTest, EmptyPageRunsBothHooksOnce) {
    Counting parser(PageWith(""), true);
    EXPECT_FALSE(parser.Next());
    EXPECT_TRUE(parser.IsFinished());
    // Asking again after the end must not run End a second time, which the counts below would show
    // as 2.
    EXPECT_FALSE(parser.Next());
    EXPECT_EQ(parser.begins, 1);
    EXPECT_EQ(parser.ends, 1);
    // Both boxes are filtered out within one call of Next, and End still runs.
    Counting none(PageWith("0 0 1 1 re f 2 2 1 1 re f"), false);
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.ends, 1);
}

TEST_F(MERG_ParserTest, TextObjectsComeAsStringsUntilTheFirstClippingString) {
    MNTF_MergeElementParser plain(PageWith("/Tag BMC BT /F1 10 Tf 10 10 Td (a) Tj (b) Tj (c) Tj ET EMC"),
                                  FONT_ResourceContext());
    std::vector<CPDE_Element> strings = Drain(plain);
    ASSERT_EQ(strings.size(), 3u);
    for (const CPDE_Element& s : strings) {
        EXPECT_EQ(s.Type(), CPDE_TextStringType);
        ASSERT_GE(s.Marks().Count(), 1u);
        EXPECT_EQ(s.Marks().At(0).Tag(), "Tag");
    }
    // Render mode 7 adds text to the clipping path, which takes effect at ET, so b cannot be cut
    // loose from its text object. The string a comes out alone, and b and c stay together as one
    // object of two.
    MNTF_MergeElementParser clipping(PageWith("BT /F1 10 Tf 10 10 Td (a) Tj 7 Tr (b) Tj 0 Tr (c) Tj ET"),
                                     FONT_ResourceContext());
    std::vector<CPDE_Element> parts = Drain(clipping);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Type(), CPDE_TextStringType);
    ASSERT_EQ(parts[1].Type(), CPDE_TextObjectType);
    EXPECT_EQ(parts[1].AsTextObject()->Count(), 2u);
}

TEST_F(MERG_ParserTest, RegroupingWriterPutsStringsBackTogether) {
    CPDF_Page source = PageWith("BT /F1 10 Tf 10 10 Td (a) Tj (b) Tj (c) Tj ET 0 0 5 5 re f "
                                "BT /F1 10 Tf 10 50 Td (d) Tj ET q 2 0 0 2 0 0 cm BT /F1 10 Tf (e) Tj ET Q");
    // The target starts empty, and the inner block ends the writer's life before the page is read
    // back.
    CPDF_Page target = MNTF_NewPageDict(GRPH_Rect(0, 0, 200, 200), m_doc);
    {
        MNTF_MergeElementParser parser(source, FONT_ResourceContext());
        MERG_RegroupingWriter writer(target, false, GLOB_Object(), GLOB_Object(), GLOB_Object(), 2047);
        std::vector<CPDE_Element> all = Drain(parser);
        // Three strings, the path, d and e make six elements, because the parser has taken the
        // text objects apart.
        ASSERT_EQ(all.size(), 6u);
        for (const CPDE_Element& e : all) writer.Write(e);
        writer.Close();
        writer.Close();  // closed already: nothing more
    }
    CPDE_ElementParser reread(target, CPDF_ContentParser::kAll);
    std::vector<std::size_t> counts;
    while (reread.ParseNext()) {
        CPDE_Element e = reread.Current();
        counts.push_back(e.Type() == CPDE_TextObjectType ? e.AsTextObject()->Count() : 0);
    }
    // a b c | path | d | e (another CTM): d follows the path, so it starts a
    // text object; e's CTM differs from d's.
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 0, 1, 1}));
}

}  // namespace
