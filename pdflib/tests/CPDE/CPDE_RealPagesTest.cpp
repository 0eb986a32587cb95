// Pages made by other programs (Ghostscript's pdfwrite, cairo, pdfunite)
// parse into elements without errors, are written back element by element,
// and the written content parses again into the same elements.
#include <gtest/gtest.h>

#include <map>

#include "../COSF/COSF_TestSupport.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDE_GlyphPlaces.h"
#include "CPDE_TestElementReader.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Type3Font.h"
#include "COSF/COSF_PDFL_Impl.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDE_RealPagesTest_cases {

namespace {

struct Totals {
    CPDE_TestElementCounts counts;
    int pages = 0;
    int glyphs = 0;
    int type3Procedures = 0;
    int formsParsed = 0;
};

void Add(CPDE_TestElementCounts& a, const CPDE_TestElementCounts& b) {
    a.operators += b.operators;
    a.elements += b.elements;
    a.paths += b.paths;
    a.textObjects += b.textObjects;
    a.textStrings += b.textStrings;
    a.images += b.images;
    a.inlineImages += b.inlineImages;
    a.forms += b.forms;
    a.shadings += b.shadings;
    a.markPoints += b.markPoints;
    a.raw += b.raw;
    a.markedContent += b.markedContent;
}

// Parses one content stream and the forms it paints, walks every glyph and
// runs Type 3 glyph procedures; returns the stream's elements.
std::vector<CPDE_Element> ParseAll(const GLOB_StreamData& stream, const GLOB_Object& resources, Totals& totals,
                                   int depth = 0) {
    std::vector<CPDE_Element> elements;
    CPDE_TestElementCounts c = CPDE_ReadTestElements(stream, resources, [&](CPDE_Element& e) { elements.push_back(e); });
    Add(totals.counts, c);
    for (CPDE_Element& e : elements) {
        GRPH_Rect box = e.BoundingBox(true);
        EXPECT_LE(box.x0, box.x1 + 1e-9);
        if (const CPDE_FormXObjectElement* f = e.AsFormXObject(); f && depth < 8) {
            CPDF_Form form = f->XObject();
            GLOB_Object res = form.HasResources() ? form.GetObject().Get("Resources") : resources;
            ++totals.formsParsed;
            ParseAll(form.GetStream(), res, totals, depth + 1);
        }
        if (const CPDE_TextObjectElement* t = e.AsTextObject()) {
            for (CPDE_TextObjectElement::GlyphIterator it(*t); !it.AtEnd(); it.Next()) {
                ++totals.glyphs;
                if (!it.HasGlyphOutlines() && it.Glyphs().HasGlyph()) {
                    // A Type 3 glyph: its procedure is page content too.
                    CPDF_ContentParser procedure;
                    it.PrepareGlyphContent(procedure, nullptr);
                    while (procedure.NextOperator()) {
                    }
                    ++totals.type3Procedures;
                }
            }
        }
    }
    return elements;
}

// What the elements paint, by type: paths that only clip are state (the
// writer sets clips again wherever a state needs one).
std::map<int, int> TypeCounts(const std::vector<CPDE_Element>& elements) {
    std::map<int, int> m;
    for (const CPDE_Element& e : elements) {
        if (const CPDE_PathElement* p = e.AsPath(); p && p->PaintOperator() == CPDF_Op_n) continue;
        ++m[e.Type()];
        if (const CPDE_TextObjectElement* t = e.AsTextObject()) m[CPDE_TextStringType] += static_cast<int>(t->Count());
    }
    return m;
}

Totals CheckFile(const std::string& path) {
    Totals totals;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    GLOB_Object kids = doc.GetRoot().Get("Pages").Get("Kids");
    std::vector<GLOB_Object> pages;
    std::vector<GLOB_Object> work{doc.GetRoot().Get("Pages")};
    while (!work.empty()) {
        GLOB_Object node = work.back();
        work.pop_back();
        if (node.Known("Kids")) {
            GLOB_Object k = node.Get("Kids");
            for (int i = k.Length() - 1; i >= 0; --i) work.push_back(k.GetAt(i));
        } else {
            pages.push_back(node);
        }
    }
    for (const GLOB_Object& p : pages) {
        CPDF_Page page(p);
        ++totals.pages;
        GLOB_Object resources = page.GetResources().GetObject();
        std::vector<CPDE_Element> elements;
        EXPECT_NO_THROW(elements = ParseAll(page.GetContentStream(), resources, totals)) << path;
        // Written back element by element into a new stream and resources,
        // the content parses into the same elements.
        GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
        CPDE_TestElementWriter writer(out, CPDF_ResourcesDict(doc.NewDict(4, true), 2047));
        for (const CPDE_Element& e : elements) writer.Write(e);
        writer.Close();
        std::vector<CPDE_Element> again;
        Totals second;
        EXPECT_NO_THROW(again = ParseAll(out, writer.Resources().GetObject(), second)) << path << "\n"
                                                                                      << out.ReadDecoded();
        EXPECT_EQ(TypeCounts(again), TypeCounts(elements)) << path;
    }
    doc.Close();
    return totals;
}

std::string Data(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

}  // namespace

class CPDE_RealPagesTest : public COSF_Test {};

TEST_F(CPDE_RealPagesTest, GhostscriptContentSamples) {
    Totals t = CheckFile(Data("content/content.pdf"));
    EXPECT_EQ(t.pages, 3);
    EXPECT_GT(t.counts.textStrings, 5);
    EXPECT_GT(t.glyphs, 50);
    EXPECT_GT(t.counts.paths, 10);
    EXPECT_GE(t.counts.inlineImages, 1);
    EXPECT_GE(t.counts.images, 1);
    EXPECT_GE(t.counts.markedContent, 2);
}

TEST_F(CPDE_RealPagesTest, CairoRewrite) {
    Totals t = CheckFile(Data("content/content_cairo.pdf"));
    EXPECT_EQ(t.pages, 3);
    EXPECT_GE(t.counts.shadings, 2);
    EXPECT_GT(t.glyphs, 50);
    EXPECT_GT(t.counts.paths, 10);
}

TEST_F(CPDE_RealPagesTest, OtherRealFiles) {
    for (const char* name : {"realfiles/booklet.pdf", "realfiles/booklet_cairo.pdf", "realfiles/booklet_united.pdf",
                             "shadings/smooth.pdf", "shadings/images.pdf", "fonts/gs_type1c.pdf",
                             "fonts/gs_truetype.pdf", "gs_two_pages_1_4.pdf", "gs_two_pages_1_7.pdf",
                             "realfiles/tex_report_pdftex.pdf", "realfiles/tex_report_luatex.pdf",
                             "realfiles/office.pdf", "realfiles/office_cairo.pdf", "realfiles/cairo_drawing.pdf",
                             "realfiles/fonts_cid_t3.pdf", "realfiles/cdt.3.pdf"}) {
        SCOPED_TRACE(name);
        Totals t = CheckFile(Data(name));
        EXPECT_GT(t.counts.operators, 0);
    }
}

TEST_F(CPDE_RealPagesTest, Type3GlyphProcedures) {
    Totals t = CheckFile(Data("fonts/gs_type3.pdf"));
    EXPECT_GT(t.type3Procedures, 0);
}

// A page whose content ends inside a text object (BT without ET) and the
// same page without that text: the open text object is painted where the
// content ends, after everything the two pages share.
TEST_F(CPDE_RealPagesTest, TextLeftOpenAtTheEndOfAPage) {
    GLOB_Doc docOpen = COSF_PDFL_Impl::NewDoc();
    docOpen.Open(COSF_Spec(Data("content/bt_no_et_b.pdf")), 0, "");
    GLOB_Doc docClosed = COSF_PDFL_Impl::NewDoc();
    docClosed.Open(COSF_Spec(Data("content/job_b.pdf")), 0, "");
    auto elementsOf = [](GLOB_Doc& doc) {
        CPDE_ElementParser parser{CPDF_Page(doc.GetRoot().Get("Pages").Get("Kids").GetAt(0)),
                                  CPDF_ContentParser::kAll};
        return CPDE_ParseElements(parser);
    };
    std::vector<CPDE_Element> open = elementsOf(docOpen);
    std::vector<CPDE_Element> closed = elementsOf(docClosed);
    ASSERT_EQ(open.size(), closed.size() + 1);
    std::vector<int> typesOpen, typesClosed;
    for (const CPDE_Element& e : open) typesOpen.push_back(e.Type());
    for (const CPDE_Element& e : closed) typesClosed.push_back(e.Type());
    typesClosed.push_back(CPDE_TextObjectType);
    EXPECT_EQ(typesOpen, typesClosed);
    const CPDE_TextObjectElement* last = open.back().AsTextObject();
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->Count(), 1u);
    EXPECT_EQ(last->SubElements()[0].AsTextString()->TextString().ShownText(), "dangling");
    std::vector<GRPH_Rect> glyphs = CPDE_GlyphBoxes(open);
    EXPECT_EQ(glyphs.size(), CPDE_GlyphBoxes(closed).size() + 8);
    glyphs.resize(glyphs.size() - 8);
    EXPECT_EQ(CPDE_GlyphsMoved(CPDE_GlyphBoxes(closed), glyphs), "");
    open.clear();
    closed.clear();
    docOpen.Close();
    docClosed.Close();
}

}  // namespace CPDE_RealPagesTest_cases
