// The production element parser and writer on whole PDF files: the first
// page of the file (opened through the substitute host, see FUZZ_HostDoc.h) is
// parsed into elements twice, once with nothing flattened and once with
// forms, tiling-pattern cells and Type 3 glyph procedures read in place of
// what paints them, so that the page's resources (forms, patterns, fonts,
// images, shadings) are read too. Every element is measured, the glyphs of
// text objects are walked, the elements are written back through the
// element writer into a new stream and the written content is parsed again.
// Every run ends with elements or an error exception, never a crash, a hang
// or a fatal trace.
//
// Seeds: fuzz/seeds/element_parser_fuzz/ (written by fuzz/seeds/make_file_seeds.py).
#include <cstdint>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "FUZZ_PdfInput.h"
#include "FUZZ_Support.h"

// Named, not anonymous: the replay build compiles several targets in one file.
namespace element_parser_fuzz {

// Elements taken from one parse; the rest of a larger page is not read.
constexpr std::size_t kMaxElements = 4000;
constexpr int kMaxGlyphs = 2000;

void Flatten(CPDE_ElementParser& parser, bool flatten) {
    if (!flatten) return;
    parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
    parser.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
    parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
}

std::vector<CPDE_Element> Pull(CPDE_ElementParser& parser) {
    std::vector<CPDE_Element> elements;
    FUZZ_Ask([&] {
        while (elements.size() < kMaxElements && parser.ParseNext()) elements.push_back(parser.Current());
    });
    return elements;
}

void Measure(const std::vector<CPDE_Element>& elements) {
    int glyphs = 0;
    for (const CPDE_Element& e : elements) {
        FUZZ_Ask([&] { e.BoundingBox(true); });
        const CPDE_TextObjectElement* t = e.AsTextObject();
        if (!t) continue;
        FUZZ_Ask([&] {
            for (CPDE_TextObjectElement::GlyphIterator it(*t); !it.AtEnd() && glyphs < kMaxGlyphs; it.Next(), ++glyphs)
                it.GlyphBox();
        });
    }
}

void RoundTrip(CPDF_Doc& doc, const CPDF_Page& page, bool flatten) {
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    Flatten(parser, flatten);
    std::vector<CPDE_Element> elements = Pull(parser);
    Measure(elements);
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
    GLOB_Object resources = doc.NewDict(4, true);
    CPDE_ElementWriter writer(out, resources);
    for (const CPDE_Element& e : elements) writer.Write(e);
    writer.Close();
    CPDE_ElementParser again(writer.GetStreamData(), resources, CPDF_ContentParser::kAll);
    Flatten(again, flatten);
    Measure(Pull(again));
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_OnFirstPage(data, size, [](CPDF_Doc& doc, const CPDF_Page& page) {
        for (bool flatten : {false, true}) FUZZ_Ask([&] { RoundTrip(doc, page, flatten); });
    });
    return 0;
}

}  // namespace element_parser_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return element_parser_fuzz::Run(data, size); }
