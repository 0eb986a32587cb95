// Text written back by the element writer shows every glyph where it was
// read: the text matrix of Tj and TJ and the line matrix that ' and " move
// on from are both right after the writer has positioned a string, also
// where a Td, TD, T* or Tm of the content left the text where it already
// was, where the leading changes, and where strings in between are gone.
#include <gtest/gtest.h>

#include "../COSF/COSF_TestSupport.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDE_GlyphPlaces.h"
#include "CPDE_ParseTestSupport.h"
#include "CPDF/CPDF_Page.h"

namespace {

class TextLineTest : public CPDE_ParseTest {
protected:
    TextLineTest() {
        Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Courier "
                                            "/Encoding /WinAnsiEncoding >>"));
    }
    // The glyphs of the elements and of what the writer makes of them agree.
    void ExpectWrittenInPlace(const std::vector<CPDE_Element>& elements, const std::string& what) {
        std::string written;
        std::vector<CPDE_Element> again = CPDE_WriteAndReadBack(elements, m_doc, &written);
        std::vector<GRPH_Rect> before = CPDE_GlyphBoxes(elements);
        EXPECT_FALSE(before.empty()) << what;
        EXPECT_EQ(CPDE_GlyphsMoved(before, CPDE_GlyphBoxes(again)), "") << what << "\nwritten:\n" << written;
    }
};

// Courier at 10 points: every glyph advances 6 points.
TEST_F(TextLineTest, StringsWrittenBackStayInPlace) {
    const char* const cases[] = {
        // A Td back to where the text is, then ' and ".
        "12 TL 72 700 Td (action) Tj 36 0 Td (:) Tj (The matching object) '",
        "12 TL 72 700 Td (action) Tj 36 0 Td (:) Tj 0 0 (The matching object) \"",
        "12 TL 72 700 Td (action) Tj 36 0 Td (The matching object) '",
        "12 TL 72 700 Td (ab cd) Tj 30 0 Td 3 1 (e f g) \" (h i) '",
        // The same with TD (which also sets the leading), T* and Tm.
        "72 700 Td (action) Tj 36 -14 TD (:) ' (x) '",
        "72 700 Td (action) Tj 36 0 TD (:) Tj (x) '",
        "14 TL 72 700 Td (abc) Tj T* (de) Tj (f) ' T* (g) Tj (h) '",
        "12 TL 1 0 0 1 72 700 Tm (action) Tj 1 0 0 1 108 700 Tm (:) Tj (x) '",
        "12 TL 1 0 0 1 72 700 Tm (abc) Tj (d) ' 0 0 (e) \"",
        // Turned text: the moves are along the text's own axes.
        "12 TL 0 1 -1 0 200 100 Tm (action) Tj 36 0 Td (:) Tj (x) '",
        "12 TL 2 0 0 2 50 600 Tm (abcdef) Tj 36 0 Td (g) Tj 1 2 (h) \"",
        // The leading changes between lines.
        "12 TL 72 700 Td (a) ' 20 TL (b) ' (c) ' 0 TL (d) ' -12 TL (e) '",
        "12 TL 72 700 Td (abcdef) Tj 36 0 Td 20 TL (x) '",
        // TJ moves the text back onto the line start.
        "12 TL 72 700 Td [(abc) 1800] TJ 0 0 Td (x) Tj (y) '",
        // Two text objects: each starts from the identity.
        "12 TL 72 700 Td (abcdef) Tj 36 0 Td (x) ' ET BT 72 700 Td (abc) Tj (d) '",
    };
    for (const char* content : cases) {
        std::vector<CPDE_Element> elements = Parse(std::string("BT /F1 10 Tf ") + content + " ET");
        ExpectWrittenInPlace(elements, content);
    }
}

// A processor may take strings out of a text object: the strings left are
// positioned from where the written ones ended, and ' and " from the line
// they belong to.
TEST_F(TextLineTest, StringsAfterRemovedOnesStayInPlace) {
    struct Case {
        const char* content;
        std::size_t removed;  // index of the string taken out
    };
    const Case cases[] = {
        {"12 TL 72 700 Td (abc) Tj 0 -12 Td (hidden) Tj (next) '", 1},
        {"12 TL 72 700 Td (abc) Tj (hidden) ' (next) '", 1},
        {"12 TL 72 700 Td (abc) ' (hidden) Tj (next) Tj (last) '", 1},
        {"12 TL 72 700 Td (abc) Tj 36 0 Td (hidden) Tj 0 0 (next) \"", 1},
        {"12 TL 72 700 Td (first) Tj (next) '", 0},
    };
    for (const Case& c : cases) {
        std::vector<CPDE_Element> elements = Parse(std::string("BT /F1 10 Tf ") + c.content + " ET");
        ASSERT_EQ(elements.size(), 1u) << c.content;
        CPDE_TextObjectElement* t = elements[0].AsTextObject();
        ASSERT_NE(t, nullptr);
        std::vector<CPDE_Element> kept = t->SubElements();
        ASSERT_LT(c.removed, kept.size());
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(c.removed));
        t->Clear();
        for (const CPDE_Element& s : kept) t->Append(s);
        ExpectWrittenInPlace(elements, c.content);
    }
}

class TextLinePagesTest : public COSF_Test {};

// Pages whose text uses ' and " after a Td that returns to where the text is:
// two small ones and a page of a manual made by Ghostscript.
TEST_F(TextLinePagesTest, PagesWrittenBackShowTheirGlyphsInPlace) {
    for (const char* file : {"content/textline-after-elided-Td.pdf", "content/dquote-after-elided-Td.pdf",
                             "realfiles/cdt.3.pdf"}) {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/" + file), 0, "");
        GLOB_Object kids = doc.GetRoot().Get("Pages").Get("Kids");
        int glyphs = 0;
        for (int i = 0; i < kids.Length(); ++i) {
            SCOPED_TRACE(std::string(file) + " page " + std::to_string(i + 1));
            CPDE_ElementParser parser{CPDF_Page(kids.GetAt(i)), CPDF_ContentParser::kAll};
            std::vector<CPDE_Element> elements = CPDE_ParseElements(parser);
            std::vector<GRPH_Rect> before = CPDE_GlyphBoxes(elements);
            glyphs += static_cast<int>(before.size());
            EXPECT_EQ(CPDE_GlyphsMoved(before, CPDE_GlyphBoxes(CPDE_WriteAndReadBack(elements, doc))), "");
        }
        EXPECT_GT(glyphs, 20) << file;
        doc.Close();
    }
}

}  // namespace
