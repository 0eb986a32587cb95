// Embedded font programs through the PDF font model: byte 0 picks the kind
// of font the program is embedded in, byte 1 a few dictionary variants, the
// rest is the program (a Type 1 PFA or PFB file, the Type 1 FontFile form, a
// CFF, TrueType or OpenType program). The font is built from its dictionary
// as a page's resources hold it, and its glyphs are walked as content
// parsing walks them: every code (the byte codes of a simple font, two-byte
// codes of a Type 0 font) is decoded, measured and, when the font has
// outlines, drawn into a path. Every run ends with answers or an error
// exception, never a crash, a hang or a fatal trace.
//
// Byte 0 (modulo 9):
//   0 /Type1 with /FontFile (the PDF form: Length1-3 found in the program)
//   1 /Type1 whose /FontFile is made from the data as a PFA or PFB file
//   2 /Type1 with /FontFile3 /Type1C
//   3 /TrueType with /FontFile2
//   4 /Type1 with /FontFile3 /OpenType
//   5 /Type0 over /CIDFontType0 with /FontFile3 /CIDFontType0C
//   6 /Type0 over /CIDFontType0 with /FontFile3 /OpenType
//   7 /Type0 over /CIDFontType2 with /FontFile2, /CIDToGIDMap /Identity
//   8 /Type0 over /CIDFontType2 with /FontFile2 and a /CIDToGIDMap stream
//     made of the 512 bytes before the program's last 512
// Byte 1: bit 0 symbolic flag, bit 1 /Encoding with a Differences array
// (simple fonts) or a vertical CMap (Type 0), bit 2 an embedded CMap in place
// of /Identity-H, bit 3 widths and metrics arrays with odd entries.
//
// Seeds: fuzz/seeds/font_program_fuzz/ (written by fuzz/seeds/make_file_seeds.py).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_FontFile.h"
#include "CPDF/CPDF_Type0Font.h"
#include "CPDF/CPDF_CIDBaseFont.h"
#include "FUZZ_Support.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Path.h"

// Named, not anonymous: the replay build compiles several targets in one file.
namespace font_program_fuzz {

constexpr std::size_t kMaxInput = 256 * 1024;
constexpr int kMaxOutlines = 300;

// The section lengths of the FontFile form: the clear text up to the line end
// after "eexec", the encrypted part up to the trailer of zeros, the trailer.
void PutType1Lengths(GLOB_Object dict, const std::string& program) {
    std::size_t clear = program.find("eexec");
    clear = clear == std::string::npos ? program.size() : clear + 5;
    while (clear < program.size() && (program[clear] == '\r' || program[clear] == '\n')) ++clear;
    std::size_t trailer = program.rfind("cleartomark");
    if (trailer == std::string::npos || trailer < clear) trailer = program.size();
    while (trailer > clear && (program[trailer - 1] == '0' || program[trailer - 1] == '\n' ||
                               program[trailer - 1] == '\r'))
        --trailer;
    dict.PutInteger("Length1", static_cast<std::int32_t>(clear));
    dict.PutInteger("Length2", static_cast<std::int32_t>(trailer - clear));
    dict.PutInteger("Length3", static_cast<std::int32_t>(program.size() - trailer));
}

// A font program stream of the data as a PFA or PFB file turns it into.
GLOB_Object StreamFromFile(GLOB_Doc& doc, const std::string& program) {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-font-fuzz-" + std::to_string(::getpid());
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return GLOB_Object();
    const bool written = std::fwrite(program.data(), 1, program.size(), f) == program.size();
    std::fclose(f);
    if (!written) return GLOB_Object();
    GLOB_Object stream;
    FUZZ_Ask([&] { stream = CPDF_FontFile(GFIL_CreateFileSpec(path), &doc).GetStream(); });
    std::remove(path.c_str());
    return stream;
}

const char* kEmbeddedCMap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "/CMapName /Fuzz-H def /CMapType 1 def /WMode 0 def\n"
    "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
    "2 begincidrange <20> <7E> 1 <8000> <FFFF> 96 endcidrange\n"
    "1 begincidchar <0A> 3 endcidchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end\n";

GLOB_Object Descriptor(GLOB_Doc& doc, int flags, const char* key, const GLOB_Object& program) {
    GLOB_Object d = doc.ParseObject(
        "<< /Type /FontDescriptor /FontName /Fuzz /FontBBox [-100 -250 1100 950] /ItalicAngle 0 "
        "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
    d.PutInteger("Flags", (flags & 1) ? 4 : 32);
    d.PutKey(key, program);
    return d;
}

std::string Widths(int flags) {
    std::string w = "[";
    for (int i = 0; i < 256; ++i) w += std::to_string((flags & 8) && i % 7 == 0 ? -i : 250 + (i * 37) % 700) + " ";
    return w + "]";
}

GLOB_Object SimpleFont(GLOB_Doc& doc, const char* subtype, int flags, const char* key, const GLOB_Object& program) {
    GLOB_Object font = doc.ParseObject(std::string("<< /Type /Font /Subtype /") + subtype +
                                       " /BaseFont /ABCDEF+Fuzz /FirstChar 0 /LastChar 255 /Widths " + Widths(flags) +
                                       " >>");
    if (flags & 2)
        font.PutKey("Encoding", doc.ParseObject("<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences "
                                                "[0 /.notdef /A /B /space 32 /a /b /c /uni0041 /g12 /cid7 /zero "
                                                "128 /Euro /bullet /nonesuch] >>"));
    font.PutKey("FontDescriptor", Descriptor(doc, flags, key, program));
    return font;
}

GLOB_Object Type0Font(GLOB_Doc& doc, const char* subtype, int flags, const char* key, const GLOB_Object& program,
                      const GLOB_Object& cidToGid) {
    GLOB_Object cid = doc.ParseObject(
        std::string("<< /Type /Font /Subtype /") + subtype +
        " /BaseFont /ABCDEF+Fuzz /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/DW 1000 /DW2 [880 -1000] >>");
    cid.PutKey("W", doc.ParseObject((flags & 8) ? "[1 [500 -600 (x)] 10 5 700 20 30 /n 3]"
                                                : "[1 [500 600 550] 10 20 700 100 [400 410 420]]"));
    cid.PutKey("W2", doc.ParseObject((flags & 8) ? "[1 [-1000 500] 10 2 -900]" : "[1 [-1000 250 880] 10 20 -900 300 880]"));
    cid.PutKey("FontDescriptor", Descriptor(doc, flags, key, program));
    if (!cidToGid.IsNullHandle()) cid.PutKey("CIDToGIDMap", cidToGid);
    GLOB_Object font = doc.ParseObject("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Fuzz >>");
    if (flags & 4)
        font.PutKey("Encoding", doc.NewStream(GLOB_StreamData(std::string(kEmbeddedCMap)),
                                              doc.ParseObject("<< /Type /CMap /CMapName /Fuzz-H >>")));
    else
        font.PutKey("Encoding", doc.NewName((flags & 2) ? "Identity-V" : "Identity-H"));
    GLOB_Object descendants = doc.NewArray(1);
    descendants.PutAt(0, cid);
    font.PutKey("DescendantFonts", descendants);
    return font;
}

GLOB_Object Program(GLOB_Doc& doc, const std::string& bytes, const char* subtype) {
    GLOB_Object dict = doc.NewDict(2);
    if (subtype) dict.PutKey("Subtype", doc.NewName(subtype));
    return doc.NewStream(GLOB_StreamData(bytes), dict);
}

// Decodes the codes and walks their glyphs as a text string's glyph
// iteration does: displacement, space test, outline.
void WalkGlyphs(const CPDF_Font& font, const std::string& codes, int& outlines) {
    CPDF_GlyphList glyphs;
    FUZZ_Ask([&] { font.DecodeString(codes, glyphs); });
    for (const CPDF_Glyph& g : glyphs) {
        FUZZ_Ask([&] { font.GetGlyphDisplacement(g, 0.5, 1.0); });
        FUZZ_Ask([&] { font.IsSpaceGlyph(g); });
        if (outlines >= kMaxOutlines) continue;
        ++outlines;
        FUZZ_Ask([&] {
            GRPH_Path path;
            font.AppendGlyphPath(g, GRPH_Matrix(12, 0, 2, 12, 100, 100), path);
            path.GetOperatorCount();
        });
    }
    FUZZ_Ask([&] { font.GetGlyphsDisplacement(glyphs, 0, 0); });
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size < 2 || size > kMaxInput) return 0;
    const int kind = data[0] % 9;
    const int flags = data[1];
    std::string program(reinterpret_cast<const char*>(data + 2), size - 2);
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object dict;
    try {
        switch (kind) {
            case 0: {
                GLOB_Object stream = Program(doc, program, nullptr);
                PutType1Lengths(stream.GetStreamDict(), program);
                dict = SimpleFont(doc, "Type1", flags, "FontFile", stream);
                break;
            }
            case 1: {
                GLOB_Object stream = StreamFromFile(doc, program);
                if (stream.IsNullHandle()) return 0;
                dict = SimpleFont(doc, "Type1", flags, "FontFile", stream);
                break;
            }
            case 2: dict = SimpleFont(doc, "Type1", flags, "FontFile3", Program(doc, program, "Type1C")); break;
            case 3: dict = SimpleFont(doc, "TrueType", flags, "FontFile2", Program(doc, program, nullptr)); break;
            case 4: dict = SimpleFont(doc, "Type1", flags, "FontFile3", Program(doc, program, "OpenType")); break;
            case 5:
                dict = Type0Font(doc, "CIDFontType0", flags, "FontFile3", Program(doc, program, "CIDFontType0C"),
                                 GLOB_Object());
                break;
            case 6:
                dict = Type0Font(doc, "CIDFontType0", flags, "FontFile3", Program(doc, program, "OpenType"),
                                 GLOB_Object());
                break;
            case 7:
                dict = Type0Font(doc, "CIDFontType2", flags, "FontFile2", Program(doc, program, nullptr),
                                 doc.NewName("Identity"));
                break;
            default: {
                const std::size_t n = program.size() >= 1024 ? 512 : program.size() / 2;
                const std::string map = program.substr(program.size() - 2 * n, n);
                dict = Type0Font(doc, "CIDFontType2", flags, "FontFile2", Program(doc, program, nullptr),
                                 doc.NewStream(GLOB_StreamData(map), doc.NewDict(0)));
                break;
            }
        }
        CPDF_Font font(dict);
        std::string messages;
        FUZZ_Ask([&] { font.Validate(&messages); });
        FUZZ_Ask([&] { font.IsEmbedded(); });
        FUZZ_Ask([&] { font.HasGlyphOutlines(); });
        FUZZ_Ask([&] { font.IsHorizontal(); });
        FUZZ_Ask([&] { font.GetFontBBox(); });
        FUZZ_Ask([&] { font.GetStemWidths(); });
        FUZZ_Ask([&] {
            std::ostringstream os;
            font.Dump(os);
        });
        int outlines = 0;
        std::string codes;
        if (kind < 5) {
            for (int c = 0; c < 256; ++c) codes += static_cast<char>(c);
        } else {
            // Two-byte codes: the low CIDs, a stride through the rest, the top.
            for (int c = 0; c < 0x10000; c += c < 300 ? 1 : 257) {
                codes += static_cast<char>(c >> 8);
                codes += static_cast<char>(c & 0xFF);
            }
            codes += "\xFF\xFF";
        }
        WalkGlyphs(font, codes, outlines);
        FUZZ_Ask([&] { font.GetStringDisplacement(codes, 0.1, 0.2); });
    } catch (const GLIB_Exception&) {
    }
    return 0;
}

}  // namespace font_program_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return font_program_fuzz::Run(data, size); }
