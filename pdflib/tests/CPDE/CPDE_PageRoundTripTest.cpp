// Pages made by other programs (Ghostscript, pdfTeX, LuaTeX, an office
// writer, cairo) and by hand (optional content, nested forms, transparency
// groups, patterns, a Type 3 font) are parsed into elements and written back
// through the tee writer in place of their content; poppler renders each
// page before and after, and the pixels must agree (antialiasing aside).
// The documents written from the real files keep every glyph where it was
// and pass qpdf's check. The same holds with forms, tiling cells and Type 3
// glyphs flattened, and the painted colorants and invisible counts of the
// pages come out as the content says.
#include <gtest/gtest.h>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "../COSF/COSF_TestSupport.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PaintedColorantProc.h"
#include "CPDE/CPDE_TeeWriter.h"
#include "CPDE_GlyphPlaces.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"

namespace {

std::string Data(const std::string& name) { return std::string(VORN_TEST_DATA) + "/" + name; }

std::vector<GLOB_Object> Pages(GLOB_Doc& doc) {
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
    return pages;
}

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

std::vector<Raster> Render(const std::string& path) {
    std::vector<Raster> out;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) return out;
    poppler::page_renderer renderer;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        poppler::image img = renderer.render_page(page.get(), 72, 72);
        Raster r;
        r.width = img.width();
        r.height = img.height();
        const char* data = img.const_data();
        for (int y = 0; y < r.height; ++y) {
            const unsigned char* row = reinterpret_cast<const unsigned char*>(data) + y * img.bytes_per_row();
            for (int x = 0; x < r.width; ++x)
                for (int c = 0; c < 3; ++c) r.rgb.push_back(row[4 * x + c]);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The share of pixels that differ by more than a little in some channel.
double Differing(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        if (d > 48) ++bad;
    }
    return a.rgb.empty() ? 0.0 : double(bad) / double(a.rgb.size() / 3);
}

// The page-space boxes of the glyphs of every page, forms read in place.
std::vector<std::vector<GRPH_Rect>> GlyphsByPage(const std::string& path) {
    std::vector<std::vector<GRPH_Rect>> out;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    for (const GLOB_Object& p : Pages(doc)) {
        CPDE_ElementParser parser{CPDF_Page(p), CPDF_ContentParser::kAll};
        parser.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
        out.push_back(CPDE_GlyphBoxes(CPDE_ParseElements(parser)));
    }
    doc.Close();
    return out;
}

enum Flatten { kNone = 0, kForms = 1, kPatterns = 2, kType3 = 4, kAll = 7 };

class PageRoundTripTest : public COSF_Test {
protected:
    // Rewrites every page through the tee writer; returns the saved copy.
    std::string Rewrite(const std::string& source, int flatten, const std::string& name) {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(source), 0, "");
        for (const GLOB_Object& p : Pages(doc)) {
            CPDF_Page page(p);
            CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
            if (flatten & kForms) parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
            if (flatten & kPatterns) parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
            if (flatten & kType3) parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
            parser.AddProcessor(CPDE_TeeWriter(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                               CPDE_TeeWriter::kNewIndexedResources));
            std::string message;
            EXPECT_EQ(ThrownCode([&] { parser.ParseAll(); }, &message), 0) << source << ": " << message;
        }
        std::string target = m_folder.File(name);
        doc.SaveAs(COSF_Spec(target), 7);
        doc.Close();
        return target;
    }
    // Returns the written copy.
    std::string ExpectSameRendering(const std::string& file, int flatten, double tolerance) {
        SCOPED_TRACE(file + " flatten " + std::to_string(flatten));
        std::string source = Data(file);
        std::string copy = Rewrite(source, flatten, "copy" + std::to_string(flatten) + ".pdf");
        std::vector<Raster> before = Render(source);
        std::vector<Raster> after = Render(copy);
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
            EXPECT_LE(Differing(before[i], after[i]), tolerance) << "page " << i + 1;
        return copy;
    }
};

}  // namespace

TEST_F(PageRoundTripTest, WrittenPagesPaintWhatTheyPaintedBefore) {
    for (const char* file : {"content/content.pdf", "content/content_cairo.pdf", "content/forms.pdf",
                             "content/nested.pdf", "shadings/smooth.pdf", "shadings/images.pdf",
                             "fonts/gs_type3.pdf", "realfiles/booklet_cairo.pdf"})
        ExpectSameRendering(file, kNone, 0.002);
}

// Real documents from other programs, written back page by page: they
// render as before, no glyph moved, and qpdf finds nothing wrong with them.
TEST_F(PageRoundTripTest, RealDocumentsWrittenBackKeepEveryGlyphInPlace) {
    for (const char* file : {"realfiles/tex_report_pdftex.pdf", "realfiles/tex_report_luatex.pdf",
                             "realfiles/office.pdf", "realfiles/office_cairo.pdf", "realfiles/cairo_drawing.pdf",
                             "realfiles/fonts_cid_t3.pdf", "realfiles/cdt.3.pdf", "content/content.pdf",
                             "content/content_cairo.pdf"}) {
        SCOPED_TRACE(file);
        std::string copy = ExpectSameRendering(file, kNone, 0.002);
        std::vector<std::vector<GRPH_Rect>> before = GlyphsByPage(Data(file));
        std::vector<std::vector<GRPH_Rect>> after = GlyphsByPage(copy);
        ASSERT_EQ(before.size(), after.size());
        std::size_t glyphs = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            glyphs += before[i].size();
            EXPECT_EQ(CPDE_GlyphsMoved(before[i], after[i], 0.05), "") << "page " << i + 1;
        }
        EXPECT_GT(glyphs, 100u);
        std::string said;
        EXPECT_EQ(COSF_QpdfCheck(copy, said), 0) << said;
    }
}

TEST_F(PageRoundTripTest, FlattenedPagesPaintWhatTheyPaintedBefore) {
    for (const char* file : {"content/forms.pdf", "content/nested.pdf", "content/content.pdf", "fonts/gs_type3.pdf"}) {
        ExpectSameRendering(file, kForms | kType3, 0.005);
        // Cells drawn one by one antialias their edges and the hatching of
        // the uncoloured pattern differently from a tiled fill.
        ExpectSameRendering(file, kAll, 0.04);
    }
}

TEST_F(PageRoundTripTest, PaintedColorantsAndInvisibleCounts) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(Data("content/forms.pdf")), 0, "");
    std::vector<std::string> names;
    CPDF_Page page(Pages(doc)[0]);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    parser.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
    parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
    int invisible = parser.AddProcessor(CPDE_DeleteInvisibleProcessor(GRPH_Rect(0, 0, 300, 842), 7));
    parser.AddProcessor(CPDE_PaintedColorantProc(&names));
    parser.ParseAll();
    // The process colorants through RGB fills and the CMYK shading, and the spot colour.
    EXPECT_NE(std::find(names.begin(), names.end(), "Gold"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Cyan"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Black"), names.end());
    CPDE_DeleteInvisibleProcessor::Result result;
    parser.Chain().GetResultAt(&result, invisible);
    EXPECT_GT(result.deleted, 0);  // what lies right of x = 300
    doc.Close();
}
