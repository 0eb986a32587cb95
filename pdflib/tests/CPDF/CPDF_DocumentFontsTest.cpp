// Fonts of real documents shared by the parsers of their pages: one cache for
// the document, the font programs loaded when a glyph is first needed, once.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../COSF/COSF_TestSupport.h"
#include "../FONT/FONT_TestUtil.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_BaseFont.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_TextString.h"
#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace CPDF_DocumentFontsTest_cases {

namespace {

std::string RealFile(const std::string& name) { return std::string(VORN_TEST_DATA) + "/realfiles/" + name; }

std::vector<CPDF_Page> Pages(GLOB_Doc& doc) {
    std::vector<CPDF_Page> pages;
    GLOB_Object kids = doc.GetRoot().Get("Pages").Get("Kids");
    for (int i = 0; i < kids.Length(); ++i) pages.emplace_back(kids.GetAt(i));
    return pages;
}

bool IsTextShowing(int op) {
    return op == CPDF_Op_Tj || op == CPDF_Op_TJ || op == CPDF_Op_Quote || op == CPDF_Op_DoubleQuote;
}

// Parses a page with the document's cache and context and walks every
// glyph's code and position; with `glyphs` also asks each glyph's record.
// Returns the number of glyphs walked.
int WalkPage(const CPDF_Page& page, const FONT_ResourceContext& context, const CPDF_FontCache& cache, bool glyphs) {
    CPDF_ContentParser parser;
    parser.PreparePage(page.GetContentStream(), page.GetResources().GetObject(), &context, &cache);
    int walked = 0;
    while (parser.NextOperator()) {
        if (!IsTextShowing(parser.CurrentOperator())) continue;
        for (CPDF_TextString::GlyphIterator it(parser.TextString()); it.HasGlyph(); it.Next()) {
            EXPECT_FALSE(it.CharCode().empty());
            if (glyphs) it.GlyphRecord();
            ++walked;
        }
    }
    EXPECT_FALSE(parser.HasFailed());
    return walked;
}

// The simple fonts of a cache whose programs are loaded, by font name.
std::map<std::string, const FONT_FaceBase*> LoadedFaces(const CPDF_FontCache& cache) {
    std::map<std::string, const FONT_FaceBase*> faces;
    for (std::size_t i = 0; i < cache.Size(); ++i) {
        auto* simple = dynamic_cast<CPDF_BaseFont*>(cache.GetFont(i).GetCore());
        if (simple && simple->IsFaceLoaded()) faces[simple->GetFontName()] = simple->GetFace();
    }
    return faces;
}

// The outline of every string of the page, as the compare's outliner draws
// them (in page space), one path a string.
std::vector<CPDF_Path> StringOutlines(const CPDF_Page& page, const FONT_ResourceContext& context,
                                      const CPDF_FontCache& cache) {
    std::vector<CPDF_Path> outlines;
    CPDF_ContentParser parser;
    parser.PreparePage(page.GetContentStream(), page.GetResources().GetObject(), &context, &cache);
    while (parser.NextOperator()) {
        if (!IsTextShowing(parser.CurrentOperator())) continue;
        CPDF_Path path;
        EXPECT_TRUE(parser.TextString().ToPath(path, true));
        outlines.push_back(path);
    }
    return outlines;
}

// The same operators and bit for bit the same points.
bool SamePath(const GRPH_Path& a, const GRPH_Path& b) {
    if (a.GetOperatorCount() != b.GetOperatorCount() || a.GetPointCount() != b.GetPointCount()) return false;
    for (int i = 0; i < a.GetOperatorCount(); ++i)
        if (a.GetOperator(i) != b.GetOperator(i)) return false;
    for (int i = 0; i < a.GetPointCount(); ++i)
        if (a.GetPoint(i).x != b.GetPoint(i).x || a.GetPoint(i).y != b.GetPoint(i).y) return false;
    return true;
}

// The engine faces of the cache's simple fonts (their programs loaded).
std::vector<FONT_FontFusionFace*> EngineFaces(const CPDF_FontCache& cache) {
    std::vector<FONT_FontFusionFace*> faces;
    for (std::size_t i = 0; i < cache.Size(); ++i)
        if (auto* simple = dynamic_cast<CPDF_BaseFont*>(cache.GetFont(i).GetCore()))
            if (auto* face = dynamic_cast<FONT_FontFusionFace*>(simple->GetFace())) faces.push_back(face);
    return faces;
}

class CPDF_DocumentFonts : public COSF_Test {};

}  // namespace

// pdfTeX's two pages share their text fonts (Type 1 programs with /Widths).
TEST_F(CPDF_DocumentFonts, LoadOnceForTheDocumentWhenAGlyphIsFirstNeeded) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(RealFile("tex_report_pdftex.pdf")), 0, "");
    std::vector<CPDF_Page> pages = Pages(doc);
    ASSERT_EQ(pages.size(), 2u);
    FONT_ResourceContext context;
    CPDF_FontCache cache = CPDF_FontCache::ForDocument();

    // Parsing and walking positions loads no program.
    EXPECT_GT(WalkPage(pages[0], context, cache, false), 100);
    EXPECT_GT(WalkPage(pages[1], context, cache, false), 100);
    const std::size_t fonts = cache.Size();
    EXPECT_GE(fonts, 5u);
    EXPECT_TRUE(LoadedFaces(cache).empty());

    // The glyphs of the first page load the programs of its fonts; the
    // second page finds them loaded and loads only its own others.
    WalkPage(pages[0], context, cache, true);
    std::map<std::string, const FONT_FaceBase*> first = LoadedFaces(cache);
    EXPECT_FALSE(first.empty());
    WalkPage(pages[1], context, cache, true);
    std::map<std::string, const FONT_FaceBase*> both = LoadedFaces(cache);
    EXPECT_GE(both.size(), first.size());
    for (const auto& [name, face] : first) EXPECT_EQ(both[name], face) << name << " was loaded again";
    EXPECT_EQ(cache.Size(), fonts);  // no font was built twice
    doc.Close();
}

// The glyph outlines a font keeps are those its program gives afresh, and
// what it keeps stays within its limit: pdfTeX's embedded Type 1 subsets,
// every string of both pages outlined by fonts that keep nothing, by fonts
// that keep every glyph (twice: the second time all from what was kept) and
// by fonts whose limit holds only a few glyphs.
TEST_F(CPDF_DocumentFonts, KeptGlyphOutlinesEqualFreshOnesWithinTheLimit) {
    struct Run {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        FONT_ResourceContext context;
        CPDF_FontCache cache = CPDF_FontCache::ForDocument();
        std::vector<CPDF_Page> pages;
        explicit Run(const std::string& file) {
            doc.Open(COSF_Spec(file), 0, "");
            pages = Pages(doc);
            for (const CPDF_Page& page : pages) WalkPage(page, context, cache, true);
        }
        ~Run() { doc.Close(); }
        std::vector<CPDF_Path> Outlines() {
            std::vector<CPDF_Path> all;
            for (const CPDF_Page& page : pages)
                for (CPDF_Path& path : StringOutlines(page, context, cache)) all.push_back(path);
            return all;
        }
    };
    const std::string file = RealFile("tex_report_pdftex.pdf");
    Run fresh(file), kept(file);
    std::vector<FONT_FontFusionFace*> freshFaces = EngineFaces(fresh.cache), keptFaces = EngineFaces(kept.cache);
    ASSERT_GE(freshFaces.size(), 5u);
    for (FONT_FontFusionFace* face : freshFaces) {
        face->SetOutlineCacheLimit(0);
        EXPECT_EQ(face->GetOutlineCacheBytes(), 0u);
    }
    const std::vector<CPDF_Path> expected = fresh.Outlines();
    ASSERT_GT(expected.size(), 50u);
    for (FONT_FontFusionFace* face : freshFaces) EXPECT_EQ(face->GetOutlineCacheGlyphs(), 0u);

    auto expectSame = [&](const std::vector<CPDF_Path>& got, const char* what) {
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(SamePath(got[i], expected[i])) << what << ": string " << i;
    };
    expectSame(kept.Outlines(), "first pass");
    std::size_t glyphsKept = 0;
    for (FONT_FontFusionFace* face : keptFaces) {
        EXPECT_LE(face->GetOutlineCacheBytes(), FF_kOutlineCacheLimit);
        glyphsKept += face->GetOutlineCacheGlyphs();
    }
    EXPECT_GT(glyphsKept, 40u);
    expectSame(kept.Outlines(), "from what was kept");

    // A limit of a few glyphs: the least recently used make room, the
    // outlines stay the same.
    constexpr std::size_t kSmall = 2000;
    for (FONT_FontFusionFace* face : keptFaces) {
        face->SetOutlineCacheLimit(kSmall);
        EXPECT_LE(face->GetOutlineCacheBytes(), kSmall);
    }
    expectSame(kept.Outlines(), "small limit");
    for (FONT_FontFusionFace* face : keptFaces) {
        EXPECT_LE(face->GetOutlineCacheBytes(), kSmall);
        EXPECT_LT(face->GetOutlineCacheGlyphs(), 20u);
    }
}

TEST_F(CPDF_DocumentFonts, ADocumentCacheHoldsEveryFont) {
    CPDF_FontCache page, document = CPDF_FontCache::ForDocument();
    EXPECT_EQ(page.Capacity(), CPDF_FontCache::kCapacity);
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    std::vector<GLOB_Object> dicts;
    for (int i = 0; i < 45; ++i)
        dicts.push_back(scratch.ParseObject("<< /Type /Font /Subtype /Type3 /N " + std::to_string(i) + " >>"));
    for (const GLOB_Object& d : dicts) {
        CPDF_Font a(d, &page), b(d, &document);
    }
    EXPECT_EQ(page.Size(), CPDF_FontCache::kCapacity);
    EXPECT_EQ(document.Size(), dicts.size());
    for (const GLOB_Object& d : dicts) EXPECT_FALSE(document.Find(d).IsEmpty());
}

// A font whose program is damaged: the page parses (its /Widths give the
// advances), and the coded error comes when a glyph of it is needed, each
// time one is.
TEST_F(CPDF_DocumentFonts, ADamagedProgramFailsWhenItsGlyphsAreNeeded) {
    COSF_TempFolder folder;
    const std::string damaged = folder.File("damaged_program.pdf");
    {
        QPDF q;
        q.processFile(FONT_TestData("gs_type1c.pdf").c_str());
        for (QPDFObjectHandle& o : q.getAllObjects()) {
            if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Type1C")) continue;
            o.replaceStreamData("this is no font program at all", QPDFObjectHandle::newNull(),
                                QPDFObjectHandle::newNull());
        }
        QPDFWriter w(q, damaged.c_str());
        w.write();
    }
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(damaged), 0, "");
    CPDF_Page page(Pages(doc)[0]);
    FONT_ResourceContext context;
    CPDF_FontCache cache = CPDF_FontCache::ForDocument();
    EXPECT_GT(WalkPage(page, context, cache, false), 0);

    CPDF_ContentParser parser;
    parser.PreparePage(page.GetContentStream(), page.GetResources().GetObject(), &context, &cache);
    int failures = 0;
    while (parser.NextOperator()) {
        if (!IsTextShowing(parser.CurrentOperator())) continue;
        CPDF_TextString::GlyphIterator it(parser.TextString());
        ASSERT_TRUE(it.HasGlyph());
        try {
            it.GlyphRecord();
            ADD_FAILURE() << "a glyph of a damaged program was found";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1128005);
            ++failures;
        }
    }
    EXPECT_GE(failures, 2);
    doc.Close();
}

// Fonts in the standard fonts (and a text font shown in one), not embedded
// and without /Widths: walking their glyphs' positions takes the advances
// from the metrics files beside the programs and opens no program; every
// position, and every glyph asked for afterwards, is what the programs give
// (a context whose folder holds the programs without their metrics).
TEST_F(CPDF_DocumentFonts, StandardFontsWithoutWidthsWalkOnTheirMetrics) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.afm").empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    COSF_TempFolder folder;
    const std::string path = folder.File("standard_fonts.pdf");
    {
        QPDF q;
        q.emptyPDF();
        const char* const fonts[] = {
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique /Encoding << /BaseEncoding /MacRomanEncoding"
            " /Differences [65 /Aring /bullet /no-such-glyph /.notdef /uni0497 /a1] >> >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic /Encoding << /Differences [32 /space /B] >> >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>",
            "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /FontDescriptor << /Type /FontDescriptor"
            " /FontName /Arial,Bold /Flags 32 /FontWeight 700 /ItalicAngle 0 >> >>",
        };
        std::string resources = "<< /Font << ", content;
        std::string codes = "<";
        for (int c = 0; c < 256; ++c) {
            const char* hex = "0123456789ABCDEF";
            codes += hex[c >> 4];
            codes += hex[c & 15];
        }
        codes += ">";
        int n = 0;
        for (const char* font : fonts) {
            resources += "/F" + std::to_string(n) + " " + font + " ";
            content += "BT /F" + std::to_string(n) + " 9 Tf 2 Tc 3 Tw 10 " + std::to_string(700 - 20 * n) + " Td " +
                       codes + " Tj [" + codes + " -250 (AB C)] TJ ET\n";
            ++n;
        }
        resources += ">> >>";
        QPDFObjectHandle page =
            q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Resources", QPDFObjectHandle::parse(resources));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
        QPDFWriter w(q, path.c_str());
        w.write();
    }
    // The programs without their metrics, under the names of the host's list.
    FONT_TempDir programs;
    FONT_ResourceContext metricsContext;
    metricsContext.EnsureFilled();
    for (const GFIL_FileSpec& f : metricsContext.GetFontFolders())
        for (const auto& entry : std::filesystem::directory_iterator(GLIB_ToNarrow(GFIL_GetPath(f)))) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".afm" || std::filesystem::exists(programs.File(name))) continue;
            std::filesystem::create_symlink(std::filesystem::canonical(entry.path()), programs.File(name));
        }
    FONT_ResourceContext programContext;
    programContext.AddFontFolder(GFIL_CreateFileSpec(programs.Path()));

    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    CPDF_Page page(Pages(doc)[0]);
    struct Walk {
        std::vector<GRPH_Matrix> positions;
        std::vector<std::int32_t> glyphs;
    };
    auto walk = [&page](const FONT_ResourceContext& context, const CPDF_FontCache& cache, bool glyphs) {
        Walk w;
        CPDF_ContentParser parser;
        parser.PreparePage(page.GetContentStream(), page.GetResources().GetObject(), &context, &cache);
        while (parser.NextOperator()) {
            if (!IsTextShowing(parser.CurrentOperator())) continue;
            for (CPDF_TextString::GlyphIterator it(parser.TextString()); it.HasGlyph(); it.Next()) {
                w.positions.push_back(it.GlyphMatrix(true));
                if (glyphs) w.glyphs.push_back(it.GlyphRecord().GetInteger());
            }
        }
        EXPECT_FALSE(parser.HasFailed());
        return w;
    };
    CPDF_FontCache fromMetrics = CPDF_FontCache::ForDocument(), fromPrograms = CPDF_FontCache::ForDocument();
    const Walk metrics = walk(metricsContext, fromMetrics, false);
    EXPECT_TRUE(LoadedFaces(fromMetrics).empty());
    const Walk expected = walk(programContext, fromPrograms, true);
    EXPECT_EQ(LoadedFaces(fromPrograms).size(), 7u);
    ASSERT_EQ(metrics.positions.size(), expected.positions.size());
    ASSERT_EQ(metrics.positions.size(), 7u * (2 * 256 + 4));
    for (std::size_t i = 0; i < metrics.positions.size(); ++i) {
        const GRPH_Matrix& a = metrics.positions[i];
        const GRPH_Matrix& b = expected.positions[i];
        ASSERT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f) << i;
    }
    // The glyphs asked for then come from the programs, as without metrics.
    const Walk glyphs = walk(metricsContext, fromMetrics, true);
    EXPECT_EQ(LoadedFaces(fromMetrics).size(), LoadedFaces(fromPrograms).size());
    EXPECT_EQ(glyphs.glyphs, expected.glyphs);
    for (std::size_t i = 0; i < glyphs.positions.size(); ++i) ASSERT_EQ(glyphs.positions[i].e, expected.positions[i].e);

    // Fonts walked on their metrics and then given another context look for
    // their programs there, and the programs found give the glyphs.
    CPDF_FontCache switched = CPDF_FontCache::ForDocument();
    walk(metricsContext, switched, false);
    EXPECT_TRUE(LoadedFaces(switched).empty());
    const Walk other = walk(programContext, switched, true);
    EXPECT_EQ(other.glyphs, expected.glyphs);
    for (std::size_t i = 0; i < other.positions.size(); ++i) ASSERT_EQ(other.positions[i].e, expected.positions[i].e);
    doc.Close();
}

}  // namespace CPDF_DocumentFontsTest_cases
