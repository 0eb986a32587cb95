// The metrics face: the advances, names and built-in encodings of the
// metrics files beside the installed Type 1 programs, against the programs
// themselves; and metrics files that are damaged or do not fit their program.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FONT/FONT_AdobeFntLstParser.h"
#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_MetricsFace.h"
#include "FONT/FONT_ResourceContext.h"
#include "FONT_TestUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectType.h"

namespace FONT_MetricsFaceTest_cases {

namespace {

std::string PathOf(const GFIL_FileSpec& spec) { return spec.IsNull() ? "" : GLIB_ToNarrow(GFIL_GetPath(spec)); }

// The names the host's font lists give (the standard names among them).
std::vector<std::string> ListedFontNames(const FONT_ResourceContext& context) {
    std::vector<std::string> names;
    context.EnsureFilled();
    for (const GFIL_FileSpec& folder : context.GetFontFolders()) {
        GFIL_FileSpec list = folder->GetChild(L"AdobeFnt.lst");
        if (!list->Exists()) continue;
        FONT_AdobeFntLstParser parser(list);
        for (GLOB_Object record = parser.NextRecord(); !record.IsNullHandle(); record = parser.NextRecord()) {
            GLOB_Object name = record.Get(FONT_AdobeFntLstParser::kFontName);
            if (name.GetType() == GLOB_TypeString) names.push_back(name.GetString());
        }
    }
    return names;
}

const char* const kHeader =
    "%!PS-AdobeFont-1.0: Test-Font 1.0\n/FontName /Test-Font def\n/FontType 1 def\n"
    "/FontMatrix [0.001 0.0 0.0 0.001 0.0 0.0] readonly def\ncurrentfile eexec\n";
const char* const kMetrics =
    "StartFontMetrics 3.0\nFontName Test-Font\nStartCharMetrics 4\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
    "C 65 ; WX 600 ; N A ; B 0 0 600 700 ;\n"
    "CH <42> ; W 611 0 ; N B ;\n"
    "C -1 ; WX 500 ; N .notdef ;\n"
    "EndCharMetrics\nStartKernData\nEndKernData\nEndFontMetrics\n";

}  // namespace

// Every glyph of every installed URW program the host's font list names: the
// same glyph set, each glyph's advance bit for bit the program's, the same
// built-in encoding, and the same advance for every code of every standard
// encoding (what a font without /Widths shows).
TEST(FONT_MetricsFace, AdvancesEqualThoseOfTheProgramForEveryListedFont) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.afm").empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    FONT_ResourceContext context;
    std::set<std::string> programs;
    for (const std::string& name : ListedFontNames(context)) {
        GFIL_FileSpec program = context.FindFontFile(name);
        ASSERT_FALSE(program.IsNull()) << name;
        if (PathOf(program).size() < 3 || PathOf(program).substr(PathOf(program).size() - 3) != ".t1") continue;
        GFIL_FileSpec metricsFile = FONT_ResourceContext::FindFontMetricsFile(program);
        ASSERT_FALSE(metricsFile.IsNull()) << name;
        programs.insert(PathOf(program));
        SCOPED_TRACE(name);
        std::unique_ptr<FONT_MetricsFace> metrics(FONT_CreateMetricsFace(metricsFile, program, name));
        std::unique_ptr<FONT_FontFusionFace> face(FONT_CreateFaceFromFile(program, name));
        ASSERT_EQ(metrics->GetGlyphCount(), face->GetGlyphCount());
        std::set<std::uint16_t> reached;
        for (std::uint32_t g = 0; g < metrics->GetGlyphCount(); ++g) {
            const std::string glyphName = metrics->GetGlyphNameAt(g);
            const std::uint16_t id = face->GetNameID(glyphName);
            ASSERT_TRUE(id != 0 || glyphName == ".notdef") << glyphName;
            const std::uint16_t programGlyph = face->GetGlyphIndex(id);
            reached.insert(programGlyph);
            ASSERT_EQ(metrics->GetGlyphAdvance(g), face->GetGlyphAdvance(programGlyph)) << glyphName;
            ASSERT_EQ(metrics->GetGlyphIndex(metrics->GetNameID(glyphName)), g) << glyphName;
        }
        EXPECT_EQ(reached.size(), face->GetGlyphCount());  // every program glyph is named in the metrics
        for (std::uint32_t code = 0; code < 256; ++code) {
            EXPECT_EQ(metrics->GetGlyphName(metrics->GetBuiltinNameID(code)),
                      face->GetGlyphName(face->GetBuiltinNameID(code)))
                << code;
            EXPECT_EQ(metrics->GetGlyphAdvance(metrics->GetGlyphIndexByCID(code)),
                      face->GetGlyphAdvance(face->GetGlyphIndexByCID(code)))
                << code;
        }
        for (int encoding : {1, 2, 3, 4}) {
            FONT_WordTable ours(256, 0), theirs(256, 0);
            metrics->FillEncoding(encoding, ours);
            face->FillEncoding(encoding, theirs);
            for (int code = 0; code < 256; ++code)
                EXPECT_EQ(metrics->GetGlyphAdvance(metrics->GetGlyphIndex(ours[code])),
                          face->GetGlyphAdvance(face->GetGlyphIndex(theirs[code])))
                    << encoding << " " << code;
        }
    }
    EXPECT_GE(programs.size(), 35u);
}

TEST(FONT_MetricsFace, TheMetricsFileStandsBesideTheProgram) {
    FONT_TempDir dir;
    FONT_WriteFile(dir.File("A.t1"), kHeader);
    FONT_WriteFile(dir.File("A.afm"), kMetrics);
    FONT_WriteFile(dir.File("B.pfb"), kHeader);
    EXPECT_EQ(PathOf(FONT_ResourceContext::FindFontMetricsFile(GFIL_CreateFileSpec(dir.File("A.t1")))),
              dir.File("A.afm"));
    EXPECT_TRUE(FONT_ResourceContext::FindFontMetricsFile(GFIL_CreateFileSpec(dir.File("B.pfb"))).IsNull());
    EXPECT_TRUE(FONT_ResourceContext::FindFontMetricsFile(GFIL_CreateFileSpec(dir.File("none.t1"))).IsNull());

    std::unique_ptr<FONT_MetricsFace> face(FONT_CreateMetricsFace(
        GFIL_CreateFileSpec(dir.File("A.afm")), GFIL_CreateFileSpec(dir.File("A.t1")), "Test-Font"));
    EXPECT_EQ(face->GetGlyphCount(), 4);
    EXPECT_EQ(face->GetGlyphNameAt(0), ".notdef");
    EXPECT_EQ(face->GetGlyphName(face->GetBuiltinNameID(66)), "B");
    EXPECT_EQ(face->GetWidthAt(face->GetGlyphIndexByCID(66)), 611);
    EXPECT_EQ(face->GetGlyphIndexByCID(67), 0);  // no glyph: .notdef
    EXPECT_EQ(face->GetGlyphIndex(face->GetNameID("A")), face->GetGlyphIndexByCID(65));
    EXPECT_EQ(face->GetNameID("no-such-glyph"), 0);
    EXPECT_FALSE(face->HasOutlines());
    EXPECT_THROW(face->LoadGlyph(1, GRPH_Matrix()), FONT_Exception);
}

// Metrics the face does not take, each refused with 1170007.
TEST(FONT_MetricsFace, RefusesMetricsThatDoNotFitTheProgram) {
    struct Case {
        const char* what;
        std::string metrics;
        std::string header;
    };
    const std::string m = kMetrics, h = kHeader;
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        return s.replace(s.find(from), from.size(), to);
    };
    const Case cases[] = {
        {"no .notdef", replace(m, "N .notdef", "N bullet"), h},
        {"a fractional advance", replace(m, "WX 600", "WX 600.5"), h},
        {"no advance", replace(m, "WX 600 ;", ""), h},
        {"no name", replace(m, "N A ;", ""), h},
        {"a bad code", replace(m, "C 65", "C x"), h},
        {"unended metrics", m.substr(0, m.find("EndCharMetrics")), h},
        {"no metrics", "StartFontMetrics 3.0\nFontName Test-Font\nEndFontMetrics\n", h},
        {"another font", m, replace(h, "/FontName /Test-Font", "/FontName /Other")},
        {"another matrix", m, replace(h, "0.001 0.0 0.0 0.001", "0.002 0.0 0.0 0.002")},
        {"a short matrix", m, replace(h, "0.001 0.0 0.0 0.001 0.0 0.0]", "0.001]")},
        {"not Type 1", m, replace(h, "/FontType 1", "/FontType 3")},
        {"not a program", m, "\x00\x01\x00\x00 binary"},
        {"no end of the header", m, h.substr(0, h.find("eexec"))},
    };
    for (const Case& c : cases) {
        try {
            FONT_MetricsFace face(c.metrics, c.header, "Test-Font");
            ADD_FAILURE() << c.what << ": taken";
        } catch (const FONT_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1170007) << c.what;
        }
    }
}

// A metrics file is read in pieces, line by line: the face made from the
// file equals the face made from its whole text, whatever its line ends and
// wherever the pieces end. The glyphs' codes repeat (the first glyph of a
// code is the built-in one) and .notdef, in the middle, shares its code with
// an earlier glyph (it comes first, so it takes the code).
TEST(FONT_MetricsFace, FileReadInPiecesGivesTheFaceOfTheWholeText) {
    FONT_TempDir dir;
    FONT_WriteFile(dir.File("A.t1"), kHeader);
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string text = std::string("StartFontMetrics 3.0") + end + "FontName Test-Font" + end +
                           "StartCharMetrics 3001" + end;
        for (int i = 0; i < 3000; ++i) {
            if (i == 1500) text += std::string("C 7 ; WX 333 ; N .notdef ;") + end;
            text += "C " + std::to_string(i % 300 - 20) + " ; WX " + std::to_string(100 + i % 517) + " ; N g" +
                    std::to_string(i) + (i % 3 ? " ; B 0 0 10 10 ;" : "") + end;
        }
        text += std::string("EndCharMetrics") + end + "StartKernData" + end + "EndKernData" + end;
        FONT_WriteFile(dir.File("A.afm"), text);
        SCOPED_TRACE(end[1] ? "CR LF" : end[0] == '\n' ? "LF" : "CR");
        std::unique_ptr<FONT_MetricsFace> fromFile(FONT_CreateMetricsFace(
            GFIL_CreateFileSpec(dir.File("A.afm")), GFIL_CreateFileSpec(dir.File("A.t1")), "Test-Font"));
        FONT_MetricsFace fromText(text, kHeader, "Test-Font");
        ASSERT_EQ(fromFile->GetGlyphCount(), 3001);
        ASSERT_EQ(fromText.GetGlyphCount(), 3001);
        for (std::uint32_t g = 0; g < 3001; ++g) {
            ASSERT_EQ(fromFile->GetGlyphNameAt(g), fromText.GetGlyphNameAt(g)) << g;
            ASSERT_EQ(fromFile->GetWidthAt(g), fromText.GetWidthAt(g)) << g;
        }
        EXPECT_EQ(fromText.GetGlyphNameAt(0), ".notdef");
        EXPECT_EQ(fromText.GetGlyphNameAt(1), "g0");
        EXPECT_EQ(fromText.GetGlyphNameAt(1501), "g1500");
        for (std::uint32_t code = 0; code < 256; ++code)
            EXPECT_EQ(fromFile->GetGlyphIndexByCID(code), fromText.GetGlyphIndexByCID(code)) << code;
        EXPECT_EQ(fromText.GetGlyphIndexByCID(7), 0);                                      // .notdef
        EXPECT_EQ(fromText.GetGlyphNameAt(fromText.GetGlyphIndexByCID(8)), "g28");        // the first of code 8
        EXPECT_EQ(fromText.GetGlyphIndex(fromText.GetNameID("g2999")), 3000);
    }
    // A file without the end of its metrics, and one with a line longer than
    // a piece: refused (the font then opens its program).
    const std::string m = kMetrics;
    for (const std::string& text :
         {m.substr(0, m.find("EndCharMetrics")), std::string("Comment ") + std::string(40000, 'x') + "\n" + m}) {
        FONT_WriteFile(dir.File("B.afm"), text);
        try {
            delete FONT_CreateMetricsFace(GFIL_CreateFileSpec(dir.File("B.afm")),
                                          GFIL_CreateFileSpec(dir.File("A.t1")), "Test-Font");
            ADD_FAILURE() << "taken";
        } catch (const FONT_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1170007);
        }
    }
}

// Truncated and garbled metrics files (the installed one when there is one):
// each is taken or refused with FONT_Exception, never more.
TEST(FONT_MetricsFace, DamagedMetricsFilesAreTakenOrRefused) {
    std::string metrics = FONT_ReadFile(kURW + "NimbusSans-Regular.afm");
    std::string header = FONT_ReadFile(kURW + "NimbusSans-Regular.t1").substr(0, 8192);
    if (metrics.empty()) {
        metrics = kMetrics;
        header = kHeader;
    }
    const std::size_t end = std::min(metrics.size(), metrics.find("EndCharMetrics") + 20);
    int taken = 0, refused = 0;
    auto attempt = [&](const std::string& text) {
        try {
            FONT_MetricsFace face(text, header, "font");
            for (std::uint32_t code = 0; code < 256; ++code) face.GetGlyphAdvance(face.GetGlyphIndexByCID(code));
            ++taken;
        } catch (const FONT_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1170007);
            ++refused;
        }
    };
    for (std::size_t n = 0; n < end; n += 997) attempt(metrics.substr(0, n));
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const char garbage[] = {';', ' ', '\n', '\r', '\0', '-', '9', 'C', 'N', 'W', 'X', '<', '>', '\xff'};
    for (int round = 0; round < 200; ++round) {
        std::string text = metrics;
        for (int k = 0; k < 20; ++k)
            text[next() % end] = garbage[next() % sizeof garbage];
        attempt(text);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken + refused, 200);
}

}  // namespace FONT_MetricsFaceTest_cases
