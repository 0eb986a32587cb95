// Fonts of PDF files written by Ghostscript and by qpdf from real font
// programs, and fonts embedded from the font folders into saved documents.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <memory>

#include "../COSF/COSF_TestSupport.h"
#include "../FONT/FONT_TestUtil.h"
#include "CPDF/CPDF_BaseFont.h"
#include "CPDF/CPDF_CIDBaseFont.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Type0Font.h"
#include "CPDF/CPDF_Type3Font.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "WIN32/WIN32_Registry.h"

namespace {

// The fonts of the first page's resources, by resource name.
std::map<std::string, GLOB_Object> PageFonts(GLOB_Doc& doc) {
    // Keys are resource names without the slash, such as F1, and the map sorts them by name. The
    // lookup reads Resources from the page itself, so the first page must carry its own dictionary
    // and not inherit it.
    std::map<std::string, GLOB_Object> fonts;
    GLOB_Object page = doc.GetRoot().Get("Pages").Get("Kids").GetAt(0);
    GLOB_KeyValueList entries;
    page.Get("Resources").Get("Font").GetKeyValues(entries);
    for (auto& e : entries) fonts[e.first] = e.second;
    return fonts;
}

// Counts path operators at a size of 12 units. Zero means that the glyph paints nothing, which is
// how the tests tell a space from a visible glyph.
int OutlineSegments(const CPDF_Font& font, const CPDF_Glyph& glyph) {
    GRPH_Path path;
    font.AppendGlyphPath(glyph, GRPH_Matrix(12, 0, 0, 12, 0, 0), path);
    return path.GetOperatorCount();
}

// Returns what the command wrote to standard output. Error output is included only if the command
// redirects it, and the exit status is dropped, so callers judge success by searching the text. A
// pipe that cannot be opened gives an empty string.
std::string RunCommand(const std::string& command) {
    std::string out;
    // The pointer owns the pipe and closes it with pclose on each way out; for a null pipe the
    // deleter is not called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    return out;
}

// Each test starts with a fresh trace capture, and the destructor puts the registry file setting
// back, so that a configuration chosen in one test does not reach the next.
class CPDF_FontFilesTest : public COSF_Test {
protected:
    ~CPDF_FontFilesTest() override { WIN32_SetRegistryFile(""); }
    GLOB_TraceCapture m_capture;
};

}  // namespace

TEST_F(CPDF_FontFilesTest, GhostscriptCompactFonts) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(FONT_TestData("gs_type1c.pdf")), 0, "");
    // One cache serves all the fonts of the page; its size is compared with the number of distinct
    // fonts at the end.
    CPDF_FontCache cache;
    int fonts = 0;
    for (auto& [name, dict] : PageFonts(doc)) {
        CPDF_Font font(dict, &cache);
        std::string messages;
        EXPECT_TRUE(font.Validate(&messages)) << name << ": " << messages;
        EXPECT_EQ(font.GetFontType(), CPDF_FontType_Type1);
        EXPECT_TRUE(font.IsEmbedded());
        EXPECT_TRUE(font.HasGlyphOutlines());
        CPDF_GlyphList glyphs;
        // The text is chosen by font name and both choices end in a space, which the checks after
        // the loop rely on. "AVWg " gives 5 glyphs and "Tbq " gives 4, hence the 5 minus 0 or 1.
        font.DecodeString(font.GetFontName() == "Helvetica" ? "AVWg " : "Tbq ", glyphs);
        ASSERT_EQ(glyphs.Size(), 5u - (font.GetFontName() == "Helvetica" ? 0 : 1));
        // Stops before the last glyph, the space. Writing i + 1 < Size() instead of i < Size() - 1
        // also avoids the wrap to a huge number if the unsigned size were 0.
        for (std::size_t i = 0; i + 1 < glyphs.Size(); ++i) {
            EXPECT_GT(OutlineSegments(font, glyphs[i]), 0) << name << " " << i;
            EXPECT_FALSE(font.IsSpaceGlyph(glyphs[i]));
            // Widths are looked up by the single code byte and counted in thousandths of the font
            // size. With both spacings at 0, a width of 667 must give an advance of 0.667.
            double width = font.GetCore()->GetWidth(glyphs[i].GetCode()[0]);
            EXPECT_NEAR(font.GetGlyphDisplacement(glyphs[i], 0, 0).x, width * 0.001, 1e-12);
        }
        EXPECT_TRUE(font.IsSpaceGlyph(glyphs[glyphs.Size() - 1]));
        EXPECT_EQ(OutlineSegments(font, glyphs[glyphs.Size() - 1]), 0);
        GRPH_Rect box = font.GetFontBBox();
        // The box is measured in units of the font size, not in thousandths: a descender is
        // slightly below 0 and the top lies above 0.5.
        EXPECT_LT(box.y0, 0);
        EXPECT_GT(box.y1, 0.5);
        ++fonts;
    }
    // Without this count the test would pass on a page whose font dictionary came back empty,
    // since the loop would check nothing.
    EXPECT_EQ(fonts, 2);
    EXPECT_EQ(cache.Size(), 2u);
    doc.Close();
}

TEST_F(CPDF_FontFilesTest, GhostscriptTrueTypeAndType3Fonts) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(FONT_TestData("gs_truetype.pdf")), 0, "");
    auto fonts = PageFonts(doc);
    ASSERT_EQ(fonts.size(), 1u);
    CPDF_Font tt(fonts.begin()->second);
    std::string messages;
    EXPECT_TRUE(tt.Validate(&messages)) << messages;
    EXPECT_EQ(tt.GetFontType(), CPDF_FontType_TrueType);
    EXPECT_EQ(tt.GetFontName(), "DejaVuSans");
    CPDF_GlyphList glyphs;
    tt.DecodeString("TrueType", glyphs);
    for (const CPDF_Glyph& g : glyphs) EXPECT_GT(OutlineSegments(tt, g), 0);
    // The advance taken straight from the string must equal the sum over the decoded glyphs, so
    // the two ways of measuring cannot drift apart.
    EXPECT_NEAR(tt.GetStringDisplacement("TrueType", 0, 0).x, tt.GetGlyphsDisplacement(glyphs, 0, 0).x, 1e-9);
    doc.Close();

    GLOB_Doc doc3 = COSF_PDFL_Impl::NewDoc();
    doc3.Open(COSF_Spec(FONT_TestData("gs_type3.pdf")), 0, "");
    fonts = PageFonts(doc3);
    ASSERT_EQ(fonts.size(), 1u);
    CPDF_Font t3(fonts.begin()->second);
    EXPECT_TRUE(t3.Validate(&messages)) << messages;
    EXPECT_EQ(t3.GetFontType(), CPDF_FontType_Type3);
    t3.DecodeString("AB", glyphs);
    for (const CPDF_Glyph& g : glyphs) {
        // Glyphs of a Type 3 font come back as the content stream of their procedure, not as an
        // outline; finding the fill operator in the text shows that the stream was really decoded.
        CPDF_GlyphContent content = t3.GetGlyphContent(g, GRPH_Matrix(36, 0, 0, 36, 0, 0), 0, GLOB_Object());
        EXPECT_TRUE(content.isProcedure);
        EXPECT_NE(content.stream.ReadDecoded().find("f"), std::string::npos);
        EXPECT_GT(t3.GetGlyphDisplacement(g, 0, 0).x, 0);
    }
    doc3.Close();
}

namespace {

// A one-page PDF written by qpdf: content in the fonts F1... given as
// dictionaries; font program files become streams named in the dictionaries
// by the placeholders /FILE0, /FILE1, ...
void WritePDF(const std::string& path, const std::string& content, const std::vector<std::string>& fonts,
              const std::vector<std::pair<std::string, std::string>>& files = {}) {
    // The streams are created before the fonts are parsed, because the font texts can refer to
    // them only once they have object numbers.
    QPDF q;
    q.emptyPDF();
    std::vector<QPDFObjectHandle> streams;
    for (const auto& f : files) {
        QPDFObjectHandle s = q.newStream(FONT_ReadFile(f.first));
        // The second member of a file pair is the stream's Subtype. An empty one marks a program
        // for FontFile or FontFile2, which carries no Subtype.
        if (!f.second.empty()) s.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/" + f.second));
        // A program that does not start with "%!" is taken as TrueType here, and its Length1 is
        // the size of the whole file. A Type 1 file gets no lengths from this function.
        if (f.second.empty() && FONT_ReadFile(f.first).substr(0, 2) != "%!")
            s.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(
                                                  static_cast<long long>(FONT_ReadFile(f.first).size())));
        streams.push_back(s);
    }
    QPDFObjectHandle fontDict = QPDFObjectHandle::newDictionary();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::string text = fonts[i];
        for (std::size_t k = 0; k < streams.size(); ++k) {
            std::string mark = "/FILE" + std::to_string(k);
            // Replaces each occurrence of the mark with an indirect reference, for example /FILE0
            // with "7 0 R" if the stream is object 7. The search can restart from the beginning
            // because the inserted text never contains a mark.
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), std::to_string(streams[k].getObjectID()) + " 0 R");
        }
        // Resource names count from 1, so fonts[0] becomes /F1. Each font is made an indirect
        // object of its own.
        fontDict.replaceKey("/F" + std::to_string(i + 1), q.makeIndirectObject(QPDFObjectHandle::parse(&q, text)));
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fontDict);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", q.newStream(content));
    q.addPage(q.makeIndirectObject(page), false);
    QPDFWriter w(q, path.c_str());
    // A fixed file identifier makes repeated runs write the same bytes; it has to be set before
    // write().
    w.setStaticID(true);
    w.write();
}

}  // namespace

TEST_F(CPDF_FontFilesTest, CIDFontsFromRealPrograms) {
    if (FONT_ReadFile(kDejaVu).empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::string path = m_folder.File("cid.pdf");
    // In /F1 the codes 0x0024 and 0x0025 are CIDs 36 and 37, which is where the W array starts
    // with 684 and 686. The font in /F2 has no W array, so each of its CIDs takes the default
    // width of 500.
    WritePDF(path, "BT /F1 24 Tf 72 700 Td <00240025> Tj /F2 24 Tf 0 -40 Td <0002000600070009> Tj ET",
             {"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts [<< /Type "
              "/Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry (Adobe) /Ordering "
              "(Identity) /Supplement 0 >> /CIDToGIDMap /Identity /DW 1000 /W [36 [684 686]] /FontDescriptor << /Type "
              "/FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
              "/Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 /FILE0 >> >>] >>",
              "<< /Type /Font /Subtype /Type0 /BaseFont /NimbusSansCID /Encoding /Identity-H /DescendantFonts [<< "
              "/Type /Font /Subtype /CIDFontType0 /BaseFont /NimbusSansCID /CIDSystemInfo << /Registry (Adobe) "
              "/Ordering (Identity) /Supplement 0 >> /DW 500 /FontDescriptor << /Type /FontDescriptor /FontName "
              "/NimbusSansCID /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 "
              "/CapHeight 700 /StemV 80 /FontFile3 /FILE1 >> >>] >>"},
             {{kDejaVu, ""}, {FONT_TestData("nimbus_cid.cff"), "CIDFontType0C"}});
    // The file is checked with an independent program first, so that a mistake in the hand-written
    // dictionaries is not blamed on the font classes.
    std::string check = RunCommand("qpdf --check " + path + " 2>&1");
    ASSERT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    auto fonts = PageFonts(doc);
    std::string messages;
    // TrueType-based: CIDs are glyph indices of DejaVu Sans.
    CPDF_Font dejavu(fonts["F1"]);
    EXPECT_TRUE(dejavu.Validate(&messages)) << messages;
    EXPECT_TRUE(dejavu.IsEmbedded());
    CPDF_GlyphList glyphs;
    // The explicit length is needed because the string starts with a zero byte. Each pair of bytes
    // is one CID.
    dejavu.DecodeString(std::string("\x00\x24\x00\x25", 4), glyphs);
    ASSERT_EQ(glyphs.Size(), 2u);
    EXPECT_EQ(glyphs[0].GetInteger(), 0x24);
    EXPECT_NEAR(dejavu.GetGlyphDisplacement(glyphs[0], 0, 0).x, 0.684, 1e-12);
    GRPH_Path path24;
    // At a scale of 1000 the coordinates are thousandths of the font size, so the tolerance of 0.5
    // against FreeType's outline is half of one such unit.
    dejavu.AppendGlyphPath(glyphs[0], GRPH_Matrix(1000, 0, 0, 1000, 0, 0), path24);
    FONT_ExpectSameOutline(path24, FONT_FreeTypeOutline(kDejaVu, 0x24, 1000), 0.5);
    // CFF-based, CID-keyed: CID 2 is "C".
    CPDF_Font nimbus(fonts["F2"]);
    EXPECT_TRUE(nimbus.Validate(&messages)) << messages;
    EXPECT_EQ(nimbus.AsType0Font().GetDescendant().GetFontType(), CPDF_FontType_CIDFontType0);
    // Decoding replaces the contents of the list, so glyphs[0] is now CID 2 and glyphs[1] is CID
    // 6.
    nimbus.DecodeString(std::string("\x00\x02\x00\x06", 4), glyphs);
    GRPH_Path pathC;
    nimbus.AppendGlyphPath(glyphs[0], GRPH_Matrix(1000, 0, 0, 1000, 0, 0), pathC);
    FONT_ExpectSameOutline(pathC, FONT_FreeTypeOutline(FONT_TestData("nimbus_cid.cff"), 2, 1000), 0.5);
    // CID 6 has no width of its own, so the default width applies: 500 / 1000 = 0.5.
    EXPECT_NEAR(nimbus.GetGlyphDisplacement(glyphs[1], 0, 0).x, 0.5, 1e-12);
    EXPECT_FALSE(nimbus.IsSpaceGlyph(glyphs[0]));
    doc.Close();
}

// Fonts that the document does not carry are embedded from the font folders
// of the default configuration; the saved file shows the text in embedded
// fonts to other programs.
TEST_F(CPDF_FontFilesTest, EmbedAndRebuildPutFontsFromTheFoldersIntoADocument) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.t1").empty() || FONT_ReadFile(kDejaVu).empty())
        GTEST_SKIP() << "fonts-urw-base35 or fonts-dejavu-core is not installed";
    // The expectations below depend on which folders are searched, so the test runs only with the
    // default configuration.
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    const std::string in = m_folder.File("plain.pdf"), out = m_folder.File("embedded.pdf");
    WritePDF(in,
             "BT /F1 24 Tf 72 700 Td (Hello Embed) Tj /F2 24 Tf 0 -40 Td (Deja Vu Text) Tj /F3 24 Tf 0 -40 Td (Multiple "
             "Master) Tj ET",
             {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
              "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 /Widths [" +
                  [] {
                      std::string w;
                      // FirstChar 32 to LastChar 126 needs exactly 95 widths, one for each code.
                      for (int i = 32; i <= 126; ++i) w += " 600";
                      return w;
                  }() +
                  "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /DejaVuSans "
                  "/Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 "
                  "/StemV 80 >> >>",
              "<< /Type /Font /Subtype /MMType1 /BaseFont /NimbusRoman-Regular /FontDescriptor << /Type "
              "/FontDescriptor /FontName /NimbusRoman-Regular /Flags 34 /FontBBox [-168 -281 1031 924] /ItalicAngle 0 "
              "/Ascent 683 /Descent -217 /CapHeight 676 /StemV 85 >> >>"});
    std::string before = RunCommand("pdffonts " + in);
    // pdffonts prints its answers as yes or no columns. The blanks around the word keep it from
    // matching inside a font name, and no column of any font may say yes yet.
    EXPECT_EQ(before.find(" yes "), std::string::npos) << before;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(in), 0, "");
    auto fonts = PageFonts(doc);
    CPDF_Font helvetica(fonts["F1"]);
    // The copy is taken before the rebuild on purpose: it must follow the change without being
    // assigned again.
    CPDF_Font copy = helvetica;
    EXPECT_FALSE(helvetica.IsEmbedded());
    // The old pointer serves only for comparison and must not be dereferenced after the rebuild.
    CPDF_FontCore* old = helvetica.GetCore();
    ASSERT_TRUE(helvetica.Rebuild());
    EXPECT_NE(helvetica.GetCore(), old);
    EXPECT_EQ(copy.GetCore(), helvetica.GetCore());  // every handle sees the rebuilt core
    EXPECT_TRUE(copy.IsEmbedded());
    GLOB_Object widths = copy.GetDictionary().Get("Widths");
    // After embedding, the widths cover the full range of single-byte codes, so the array index is
    // the code itself: 'H' is entry 72, with a width of 722.
    EXPECT_EQ(widths.Length(), 256);
    EXPECT_EQ(copy.GetDictionary().GetInteger(std::string("FirstChar")), 0);
    EXPECT_EQ(copy.GetDictionary().GetInteger(std::string("LastChar")), 255);
    EXPECT_EQ(widths.GetAt('H').GetInteger(), 722);
    EXPECT_TRUE(copy.Rebuild());  // already embedded: nothing changes
    // A bare TrueType file is no program the folders can embed (only Type 1
    // and Type 42 files are): the embedding fails and leaves the font as it
    // was, its descriptor still the direct one it had.
    CPDF_Font dejavu(fonts["F2"]);
    EXPECT_FALSE(dejavu.Rebuild());
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR, "Error embedding font DejaVuSans: Failed to determine type"));
    EXPECT_FALSE(dejavu.GetFontDescriptor().IsIndirect());
    EXPECT_FALSE(dejavu.GetFontDescriptor().Known("FontFile2"));
    EXPECT_FALSE(dejavu.IsEmbedded());
    CPDF_Font mm(fonts["F3"]);
    ASSERT_TRUE(mm.Rebuild());
    // The rebuild changes the font's type as well as its data, because the program found for this
    // multiple master font is an ordinary Type 1 file.
    EXPECT_EQ(mm.GetFontType(), CPDF_FontType_Type1);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_INFO,
                                            "Changing font 'NimbusRoman-Regular' from MMType1 to Type1 to embed font file: "));
    // The embedded fonts give outlines through their own programs.
    CPDF_GlyphList glyphs;
    helvetica.DecodeString("H", glyphs);
    EXPECT_GT(OutlineSegments(helvetica, glyphs[0]), 0);
    // The document must be saved before the external programs run below, as they read the file
    // from disk and not the document in memory.
    doc.SaveAs(COSF_Spec(out), 0);
    doc.Close();
    std::string after = RunCommand("pdffonts " + out);
    EXPECT_NE(after.find("Helvetica"), std::string::npos) << after;
    int embedded = 0;
    // The search moves on by one character only, so neighbouring columns that share a blank are
    // both counted. The total is therefore the number of yes columns: one each for the two
    // embedded fonts, none for DejaVuSans.
    for (std::size_t at = 0; (at = after.find(" yes ", at)) != std::string::npos; ++at) ++embedded;
    EXPECT_EQ(embedded, 2) << after;
    // The dash sends the extracted text to standard output, and warnings are discarded so that
    // only page text is searched.
    std::string text = RunCommand("pdftotext " + out + " - 2>/dev/null");
    EXPECT_NE(text.find("Hello Embed"), std::string::npos) << text;
    EXPECT_NE(text.find("Deja Vu Text"), std::string::npos) << text;
    EXPECT_NE(text.find("Multiple Master"), std::string::npos) << text;
    EXPECT_NE(RunCommand("qpdf --check " + out + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
}
