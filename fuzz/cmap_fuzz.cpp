// CMaps through the CMap parser and the CMap lookups. Byte 0 picks the form:
// bit 0 clear, the rest is an embedded CMap stream (whose usecmap names are
// looked up in the host's CMap folders, the installed ones included); bit 0
// set, the rest's first line is the name of a CMap to find and parse. Every
// parsed map answers code-space, mapping and notdef questions for codes of
// one to four bytes; with bit 1 set the CMap is also the /Encoding of a
// Type 0 font whose strings (the input's first bytes and a fixed set of
// codes) are decoded and measured. Every run ends with answers, a failed
// parse or an error exception, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/cmap_fuzz/ (written by fuzz/seeds/make_file_seeds.py).
#include <cstdint>
#include <string>

#include "CPDF/CPDF_Font.h"
#include "FONT/FONT_CMap.h"
#include "FONT/FONT_CMapParser.h"
#include "FONT/FONT_ResourceContext.h"
#include "FUZZ_Support.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"

// Named, not anonymous: the replay build compiles several targets in one file.
namespace cmap_fuzz {

constexpr std::size_t kMaxInput = 64 * 1024;

void AskCode(const FONT_CMap& map, const std::string& bytes) {
    const FONT_CMap::Code code = FONT_CMap::Code::FromBytes(bytes);
    FUZZ_Ask([&] { map.IsInCodeSpace(code); });
    FUZZ_Ask([&] { map.Lookup(code); });
    FUZZ_Ask([&] { map.LookupNotdef(code); });
}

// Codes of one byte, two-byte codes under a few lead bytes of the usual
// encodings, and a few three- and four-byte codes.
void AskCodes(const FONT_CMap& map) {
    for (int b = 0; b < 256; ++b) AskCode(map, std::string(1, static_cast<char>(b)));
    for (int lead : {0x00, 0x20, 0x41, 0x7F, 0x80, 0x81, 0x8E, 0x9F, 0xA1, 0xD8, 0xE0, 0xFE, 0xFF})
        for (int b = 0; b < 256; ++b) AskCode(map, std::string{static_cast<char>(lead), static_cast<char>(b)});
    for (int b = 0; b < 256; b += 15) {
        AskCode(map, std::string{'\x8f', static_cast<char>(b), '\xa1'});
        AskCode(map, std::string{'\x00', '\x01', static_cast<char>(b), '\x00'});
        AskCode(map, std::string{'\xd8', '\x00', '\xdc', static_cast<char>(b)});
    }
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size < 1 || size > kMaxInput) return 0;
    const bool named = data[0] & 1;
    const bool asFont = data[0] & 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string name = text.substr(0, text.find_first_of("\r\n"));
    static const FONT_ResourceContext context;
    try {
        FONT_CMapParser parser(context);
        FONT_CMap map;
        if (named)
            parser.ParseNamed(name, map);
        else
            parser.Parse(GLOB_StreamData(text), map);
        parser.GetErrorMessage();
        map.HasCodeSpace();
        map.GetMaxCodeLength();
        map.CountMappings();
        AskCodes(map);
        if (!asFont) return 0;
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object font = doc.ParseObject(
            "<< /Type /Font /Subtype /Type0 /BaseFont /Fuzz >>");
        if (named)
            font.PutKey("Encoding", doc.NewName(name));
        else
            font.PutKey("Encoding", doc.NewStream(GLOB_StreamData(text), doc.ParseObject("<< /Type /CMap >>")));
        GLOB_Object descendants = doc.NewArray(1);
        descendants.PutAt(0, doc.ParseObject(
                                 "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Fuzz /CIDSystemInfo << /Registry "
                                 "(Adobe) /Ordering (Japan1) /Supplement 6 >> /DW 1000 /W [1 [250 300] 633 700 500] "
                                 "/DW2 [880 -1000] /W2 [633 [-1000 500 880]] >>"));
        font.PutKey("DescendantFonts", descendants);
        CPDF_Font f(font, nullptr, &context);
        std::string probe = text.substr(0, 64);
        probe += std::string("\x00\x41\x81\x40\x8e\xa1\x20\xff\xfe\x8f\xa1\xa1\xd8\x00\xdc\x00", 16);
        FUZZ_Ask([&] { f.IsHorizontal(); });
        FUZZ_Ask([&] {
            CPDF_GlyphList glyphs;
            f.DecodeString(probe, glyphs);
            for (const CPDF_Glyph& g : glyphs) f.GetGlyphDisplacement(g, 0.1, 0.2);
        });
        FUZZ_Ask([&] { f.GetStringDisplacement(probe, 0, 0); });
    } catch (const GLIB_Exception&) {
    }
    return 0;
}

}  // namespace cmap_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return cmap_fuzz::Run(data, size); }
