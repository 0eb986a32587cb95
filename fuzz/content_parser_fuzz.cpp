// The content parser on arbitrary content streams with one fixed resource
// dictionary (fonts of three kinds, graphics-state parameters, colour spaces,
// patterns, a shading, images, a form and marked-content properties). The
// first byte picks the parser's flags; the rest is the content. Operators
// become elements, every glyph of every text object is walked (Type 3 glyph
// procedures parsed too), and the elements are written back and parsed
// again. Every run ends with elements or an error exception of the page
// content, object, font or filter layers; never a crash, a hang or a fatal
// trace.
//
// Seeds: fuzz/seeds/content_parser_fuzz/ (written by fuzz/seeds/make_seeds.py).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../pdflib/tests/CPDE/CPDE_TestElementReader.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "FUZZ_Support.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {

const char kResources[] =
    "<< /Font << /F0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    " /F1 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
    " /FirstChar 65 /LastChar 66 /Widths [600 700] /Encoding << /Differences [65 /A /B] >> >>"
    " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 34 /Widths [250 300 0] >> >>"
    " /ExtGState << /GS0 << /LW 2 /CA 0.5 /ca 0.5 /D [[2 1] 0] /OP true /BM /Multiply /SMask /None >>"
    " /GS1 << /Font [/F0ref 0] /TR /Identity /HTP [1 2] /LC 3 >> >>"
    " /ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
    " /C1 [0 1 0 0] /N 1 >>] /CS1 [/Indexed /DeviceRGB 1 <000000FFFFFF>] /CS2 [/Pattern /DeviceGray] >>"
    " /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0]"
    " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>"
    " /Pattern << /Pat0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray"
    " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>"
    " /Pat1 << /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >> >> >>"
    " /Properties << /MC0 << /Type /OCG /Name (Layer) >> >> >>";

struct Fixture {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object resources;
    Fixture() {
        resources = doc.ParseObject(kResources);
        GLOB_Object procs = doc.NewDict(2);
        procs.PutKey("A", doc.NewStream(GLOB_StreamData(std::string("600 0 0 0 600 700 d1 0 0 600 700 re f")),
                                        doc.NewDict(0)));
        procs.PutKey("B", doc.NewStream(GLOB_StreamData(std::string("700 0 d0 BT /F1 1 Tf (A) Tj ET")),
                                        doc.NewDict(0)));
        GLOB_Object fonts = resources.Get("Font");
        fonts.Get("F1").PutKey("CharProcs", procs);
        fonts.Get("F1").PutKey("Resources", resources);
        resources.Get("ExtGState").Get("GS1").Get("Font").PutAt(0, fonts.Get("F0"));
        GLOB_Object xobjects = doc.NewDict(3);
        xobjects.PutKey("Im0", doc.NewStream(GLOB_StreamData(std::string("abcd")),
                                             doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 "
                                                             "/ColorSpace /DeviceGray /BitsPerComponent 8 >>")));
        xobjects.PutKey("Fm0", doc.NewStream(GLOB_StreamData(std::string("0 0 m 1 1 l S")),
                                             doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>")));
        xobjects.PutKey("PS0", doc.NewStream(GLOB_StreamData(std::string("%!")),
                                             doc.ParseObject("<< /Type /XObject /Subtype /PS >>")));
        resources.PutKey("XObject", xobjects);
    }
};

bool ExpectedContentError(int code) {
    int module = code / 1000;
    // Page content and document model, the object layer, filters, fonts.
    return module == 1128 || module == 1151 || module == 1130 || module == 1170;
}

void Walk(const GLOB_StreamData& content, const GLOB_Object& resources, int flags, int depth) {
    std::vector<CPDE_Element> elements;
    int count = 0;
    CPDE_ReadTestElements(
        content, resources,
        [&](CPDE_Element& e) {
            if (++count > 200000) std::abort();  // more elements than bytes: a loop
            elements.push_back(e);
        },
        flags);
    for (CPDE_Element& e : elements) {
        e.BoundingBox(true);
        const CPDE_TextObjectElement* t = e.AsTextObject();
        if (!t) continue;
        int glyphs = 0;
        for (CPDE_TextObjectElement::GlyphIterator it(*t); !it.AtEnd() && glyphs < 1000; it.Next(), ++glyphs) {
            it.GlyphBox();
            if (it.HasGlyphOutlines() || depth > 2) continue;
            // A Type 3 glyph: its procedure is content in its own right.
            CPDF_ContentParser procedure;
            it.PrepareGlyphContent(procedure, nullptr);
            Walk(procedure.Stream(), procedure.Resources().GetObject(), flags, depth + 1);
        }
    }
    if (depth > 0) return;
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDE_TestElementWriter writer(out, CPDF_ResourcesDict(doc.NewDict(4, true), 2047));
    for (const CPDE_Element& e : elements) writer.Write(e);
    writer.Close();
    std::vector<CPDE_Element> again;
    CPDE_ReadTestElements(out, writer.Resources().GetObject(), [&](CPDE_Element& e) { again.push_back(e); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size < 1) return 0;
    static Fixture fixture;
    const int flags = data[0] & 3;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        Walk(GLOB_StreamData(content), fixture.resources, flags, 0);
    } catch (const GLIB_Exception& e) {
        if (!ExpectedContentError(e.GetCode())) std::abort();
    }
    return 0;
}
