/*
 * Runs small content streams through the page processors that split or join painted objects and
 * that set overprint, then inspects the elements that come out. A test writes its content as PDF
 * operators, adds it as a page to a new document, and passes the page with a processor to a shared
 * runner that returns the resulting elements; the blend step test builds its element by hand and
 * sends it through a processor chain. Flattening must keep what is painted, so the tests check
 * colours, clips, text render modes and glyph positions as well as the number of pieces. The
 * overprint tests read the flags in the graphics state of each element.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_ProcessorChain.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "TPDF/TPDF_FlattenProcessor.h"
#include "TPDF/TPDF_OverprintProcessor.h"
#include "TPDF_PageFixture.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace TPDF_FlattenOverprintTest_cases {

namespace {

// Helvetica is one of the standard PDF fonts, so the dictionary can do without widths. Content
// that shows text has to select the font as F1.
const char* const kFont = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Painting and clipping operator codes of the content parser.
const int kf = 22, kS = 48, kB = 1, kW = 69;

struct Painted {
    int type;
    int paint = -1;
    int clip = -1;
};

// The mode decides how text is cut: 0 keeps strings whole apart from the split by rendering, 1
// joins them into lines, 2 cuts them into words and 3 into characters. Every call adds another
// page to the document, so a test may call this repeatedly on one document.
std::vector<CPDE_Element> Flatten(CPDF_Doc& doc, const std::string& content, int mode,
                                  const std::string& resources = kFont) {
    CPDF_Page page = TPDF_AddPage(doc, content, resources);
    return TPDF_RunProcessor(page, TPDF_FlattenProcessor(mode));
}

// The element must be a text object. The strings come in painting order, and the tests rely on
// that when they index into the result.
std::vector<CPDE_Element> Strings(const CPDE_Element& textObject) {
    return textObject.AsTextObject()->SubElements();
}

// These are the render modes of the PDF Tr operator: 0 fills, 1 strokes, 6 fills, strokes and
// clips, and 7 only clips.
int Mode(const CPDE_Element& s) { return s.GraphicsState().TextState().GetRenderMode(); }

// Names and settings run in parallel, so index 3 makes Black the one ink treated as black. The
// three limits are the thresholds that the cases of the overprint tests lie just inside or outside
// of: a tint of 95%, a line width of 1 and a font size of 12.
TENG_TrapParams BlackParams() {
    TENG_TrapParams params;
    params.colorantNames = {"Cyan", "Magenta", "Yellow", "Black"};
    params.colorantSettings.resize(4);
    params.colorantSettings[3].treatAsBlack = true;
    params.blackColorLimit = 0.95;
    params.blackStrokeWidthOverprintLimit = 1.0;
    params.blackFontSizeOverprintLimit = 12.0;
    return params;
}

}  // namespace

TEST(FlattenProcessor, FillAndStrokeInDifferentColoursAreSplit) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    const std::vector<CPDE_Element> out = Flatten(doc, "1 0 0 rg 0 0 1 RG 0 0 10 10 re W B\n", 0);
    ASSERT_EQ(out.size(), 2u);
    // The fill comes first because B paints the stroke over the fill. Only the stroke path, as the
    // last piece, carries the clip: a clip on the fill path would already be in force when the
    // stroke is painted and would cut off its outer half. The value -1 stands for no clip.
    EXPECT_EQ(out[0].AsPath()->PaintOperator(), kf);
    EXPECT_EQ(out[0].AsPath()->ClipOperator(), -1);
    EXPECT_EQ(out[1].AsPath()->PaintOperator(), kS);
    EXPECT_EQ(out[1].AsPath()->ClipOperator(), kW);
}

// Gray 0 and CMYK 0 0 0 1 are written differently but are both plain black. The fill is moved to
// DeviceCMYK to match the stroke, so the path can stay in one piece with its fill-and-stroke
// operator.
TEST(FlattenProcessor, BlackInTwoSpacesIsUnified) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    const std::vector<CPDE_Element> out = Flatten(doc, "0 g 0 0 0 1 K 0 0 10 10 re B\n", 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].AsPath()->PaintOperator(), kB);
    const CPDF_GraphicsState& gs = out[0].GraphicsState();
    EXPECT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_EQ(gs.GetStrokeColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_DOUBLE_EQ(gs.GetFillColor().GetComponent(3), 1.0);
    EXPECT_DOUBLE_EQ(gs.GetStrokeColor().GetComponent(3), 1.0);

    // The same Separation Black at two tints is split.
    const std::vector<CPDE_Element> sep = Flatten(
        doc, "/K cs /K CS 1 sc 0.5 SC 0 0 10 10 re B\n",
        0, "<< /ColorSpace << /K [/Separation /Black /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
           "/C1 [0 0 0 1] /N 1 >>] >> >>");
    EXPECT_EQ(sep.size(), 2u);
}

TEST(FlattenProcessor, ShadingBackgroundBecomesItsOwnPath) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    const std::string resources =
        "<< /Pattern << /P0 << /PatternType 2 /Matrix [1 0 0 1 5 5] /Shading << /ShadingType 2 /ColorSpace "
        "/DeviceCMYK /Coords [0 0 10 0] /Background [0 1 0 0] /BBox [0 0 4 4] /Function << /FunctionType 2 "
        "/Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >> >> >> >> >>";
    const std::vector<CPDE_Element> out = Flatten(doc, "/Pattern cs /P0 scn 0 0 10 10 re f\n", 0, resources);
    // The background is painted first, as a flat fill under the shading. Its colour is the
    // Background array 0 1 0 0, hence the 1.0 in component 1, and its state has one clip path more
    // than that of the shading.
    ASSERT_EQ(out.size(), 2u);
    const CPDF_GraphicsState& background = out[0].GraphicsState();
    EXPECT_EQ(background.GetFillColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_DOUBLE_EQ(background.GetFillColor().GetComponent(1), 1.0);
    EXPECT_EQ(background.GetClipPathList().Count(), out[1].GraphicsState().GetClipPathList().Count() + 1);
    // The shading that is left must lose its Background entry, or the background would be painted
    // a second time over the first path.
    const GLOB_Object shading = out[1].GraphicsState().GetFillPattern().GetObject().Get("Shading");
    EXPECT_FALSE(shading.Known("Background"));
    // The page's own pattern keeps its background.
    EXPECT_TRUE(doc.GetPage(0).GetObject().Get("Resources").Get("Pattern").Get("P0").Get("Shading").Known(
        "Background"));
}

// The red fill is set without touching the stroke, so the path looks like one that would be split
// by colour. The blend code is what must keep it in one piece.
TEST(FlattenProcessor, BlendStepsAreNeverSplit) {
    CPDE_Element step = TPDF_PathWithMarks({});
    step.AsPath()->SetPaintOperator(kB);
    CPDF_GraphicsState gs = step.GraphicsState();
    const double red[3] = {1, 0, 0};
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceRGB());
    gs.SetFillColor(CPDF_Color(red, 3));
    step.SetGraphicsState(gs);
    step.AsPath()->SetBlendCode(2);
    int count = 0;
    // The counter sits behind the flattening processor and is called once for each element passed
    // on. The chain is given a temporary and works on a clone, so the count lives outside the
    // object, and Clone hands on the same pointer.
    class Counter : public CPDE_ElementProcessorBase {
    public:
        explicit Counter(int* n) : m_n(n) {}
        void ProcessElement(CPDE_Element&) override { ++*m_n; }
        CPDE_ElementProcessorBase* Clone() const override { return new Counter(m_n); }
        int* m_n;
    };
    CPDE_ProcessorChain chain;
    chain.Append(TPDF_FlattenProcessor(0));
    chain.Append(Counter(&count));
    chain.Dispatch(step);
    EXPECT_EQ(count, 1);
}

TEST(FlattenProcessor, TextByRendering) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    // A clip-only string comes out as its clip-only copy.
    std::vector<CPDE_Element> out = Flatten(doc, "BT /F1 10 Tf 7 Tr 10 10 Td (abc) Tj ET\n", 0);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(Strings(out[0]).size(), 1u);
    EXPECT_EQ(Mode(Strings(out[0])[0]), 7);

    // Fill and stroke in different colours: a fill-only and a stroke-only
    // string; a clipping string leaves its clip-only copy at the end.
    out = Flatten(doc, "BT /F1 10 Tf 1 0 0 rg 0 0 1 RG 6 Tr 10 10 Td (ab) Tj 0 Tr (c) Tj ET\n", 0);
    ASSERT_EQ(out.size(), 1u);
    std::vector<int> modes;
    for (const CPDE_Element& s : Strings(out[0])) modes.push_back(Mode(s));
    // The string ab in mode 6 gives a fill-only and a stroke-only string, modes 0 and 1. The
    // string c is fill-only already and stays as it is. The clip copy of ab, mode 7, comes last,
    // because in PDF a text clip takes effect only at the end of the text object.
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 0, 7}));
}

TEST(FlattenProcessor, CharactersMode) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    const std::vector<CPDE_Element> out =
        Flatten(doc, "BT /F1 10 Tf 10 10 Td (abc) Tj /VORN_o4 BMC (de) Tj EMC ET\n", 3);
    ASSERT_EQ(out.size(), 1u);
    const std::vector<CPDE_Element> strings = Strings(out[0]);
    // The string abc gives three strings, while de stays whole because it stands inside marked
    // content labelled VORN_o4. A label belongs to the string as a unit, so cutting it would give
    // several strings with the same label.
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_EQ(strings[0].AsTextString()->TextString().ShownText(), "a");
    EXPECT_EQ(strings[2].AsTextString()->TextString().ShownText(), "c");
    EXPECT_EQ(strings[3].AsTextString()->TextString().ShownText(), "de");
    // Each glyph keeps its place.
    EXPECT_LT(strings[0].GraphicsState().TextState().GetTextMatrix().e,
              strings[1].GraphicsState().TextState().GetTextMatrix().e);
}

// Each row is a page with one object, checked for the two overprint flags and for the number of
// objects the processor reports as overprinted.
TEST(OverprintProcessor, BlackObjects) {
    struct Case {
        const char* content;
        bool blackFill;
        bool fillOverprint;
        bool strokeOverprint;
        int count;
    };
    // The rows sit on either side of the limits in BlackParams. Line width 0.5 overprints and 2
    // does not, as the limit is 1; text of size 10 does and 14 does not, as the limit is 12. A
    // tint of 0.94 misses the 0.95 limit, and 1 1 1 1 fails because the other inks are painted
    // too. A filled path needs blackFillOverprint as well, and then gets both flags, whereas text
    // gets only the fill flag.
    const Case cases[] = {
        {"0 0 0 1 K 0.5 w 0 0 m 10 10 l S\n", false, false, true, 1},
        {"0 0 0 1 K 2 w 0 0 m 10 10 l S\n", false, false, false, 0},
        {"1 1 1 1 K 0.5 w 0 0 m 10 10 l S\n", false, false, false, 0},
        {"0 0 0 0.94 k 0 0 10 10 re f\n", true, false, false, 0},
        {"0 0 0 1 k 0 0 10 10 re f\n", false, false, false, 0},
        {"0 0 0 1 k 0 0 10 10 re f\n", true, true, true, 1},
        {"BT /F1 10 Tf 0 0 0 1 k 10 10 Td (a) Tj ET\n", false, true, false, 1},
        {"BT /F1 14 Tf 0 0 0 1 k 10 10 Td (a) Tj ET\n", false, false, false, 0},
        // Colours that are no mix of the page's inks paint no black ink.
        {"BT /F1 10 Tf 0 0 0 rg 10 10 Td (a) Tj ET\n", false, false, false, 0},
        {"BT /F1 10 Tf /Lab cs 0 0 0 sc 10 10 Td (a) Tj ET\n", false, false, false, 0},
        {"BT /F1 10 Tf /Spot cs 1 sc 10 10 Td (a) Tj ET\n", false, false, false, 0},
        {"0 0 0 RG 0.5 w 0 0 m 10 10 l S\n", false, false, false, 0},
        {"/Lab CS 0 0 0 SC 0.5 w 0 0 m 10 10 l S\n", false, false, false, 0},
        {"0 0 0 rg 0 0 10 10 re f\n", true, false, false, 0},
    };
    const std::string resources =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /ColorSpace << "
        "/Lab [/Lab << /WhitePoint [0.9505 1 1.089] >>] "
        "/Spot [/Separation /Unlisted /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] "
        "/N 1 >>] >> >>";
    for (const Case& c : cases) {
        CPDF_Doc doc = TPDF_NewHostDoc();
        CPDF_Page page = TPDF_AddPage(doc, c.content, resources);
        TENG_TrapParams params = BlackParams();
        params.blackFillOverprint = c.blackFill;
        int index = 0;
        // The runner hands back the parser and the position of the processor in its chain. The
        // caller then owns the parser, and the unique_ptr takes it over before the first ASSERT,
        // which would otherwise leave the test without freeing it.
        CPDE_ElementParser* parser = nullptr;
        const std::vector<CPDE_Element> out =
            TPDF_RunProcessor(page, TPDF_OverprintProcessor(params, true), &index, &parser);
        std::unique_ptr<CPDE_ElementParser> owner(parser);
        ASSERT_EQ(out.size(), 1u) << c.content;
        // For text the flags are set on the string inside the text object, so the check has to go
        // one level down; a path carries them itself.
        const CPDE_Element painted =
            out[0].Type() == CPDE_TextObjectType ? out[0].AsTextObject()->SubElements()[0] : out[0];
        EXPECT_EQ(painted.GraphicsState().GetFillOverprint(), c.fillOverprint) << c.content;
        EXPECT_EQ(painted.GraphicsState().GetStrokeOverprint(), c.strokeOverprint) << c.content;
        TPDF_OverprintProcessor::QueryOverprinted result;
        // The count is kept by the processor in the parser's chain, so it has to be asked for
        // there, by index, while the parser is still alive.
        parser->Chain().GetResult(&result, index);
        EXPECT_EQ(result.count, c.count) << c.content;
    }
}

// All three strings are black and of size 10, under the limit of 12, so each would overprint on
// its own. The trap mark on b ends the work for this text object: c comes after the marked content
// has closed and is still left alone.
TEST(OverprintProcessor, TextStopsAtTheFirstTrapString) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    const std::string content =
        "BT /F1 10 Tf 0 0 0 1 k 10 10 Td (a) Tj /VORN_t1_2 << /P (x) >> BDC (b) Tj EMC (c) Tj ET\n";
    CPDF_Page page = TPDF_AddPage(doc, content, kFont);
    const std::vector<CPDE_Element> out = TPDF_RunProcessor(page, TPDF_OverprintProcessor(BlackParams(), false));
    ASSERT_EQ(out.size(), 1u);
    const std::vector<CPDE_Element> strings = out[0].AsTextObject()->SubElements();
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_TRUE(strings[0].GraphicsState().GetFillOverprint());
    EXPECT_FALSE(strings[1].GraphicsState().GetFillOverprint());
    EXPECT_FALSE(strings[2].GraphicsState().GetFillOverprint());
}

TEST(OverprintApplier, SetListWins) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    CPDF_Page page = TPDF_AddPage(doc, "/VORN_o3 BMC 0 0 1 0 k 0 0 5 5 re f EMC /VORN_o4 BMC 1 0 0 0 k /GS gs 0 0 5 5 re f "
                                       "EMC\n",
                                  "<< /ExtGState << /GS << /op true /OP true /OPM 1 >> >> >>");
    // Label 3 is in both lists and label 4 only in the list to clear. The first path starts
    // without overprint and must gain it, which shows that the set list has precedence. The second
    // has overprint switched on by its graphics state and must lose both flags.
    auto set = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{3});
    auto clear = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{3, 4});
    const std::vector<CPDE_Element> out = TPDF_RunProcessor(page, TPDF_OverprintApplier(set, clear));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].GraphicsState().GetFillOverprint());
    EXPECT_TRUE(out[0].GraphicsState().GetStrokeOverprint());
    EXPECT_FALSE(out[1].GraphicsState().GetFillOverprint());
    EXPECT_FALSE(out[1].GraphicsState().GetStrokeOverprint());
}

TEST(FlattenProcessor, WordsAndLinesModes) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    // Words: the space glyph starts the second run.
    std::vector<CPDE_Element> out = Flatten(doc, "BT /F1 10 Tf 10 10 Td (ab cd) Tj ET\n", 2);
    ASSERT_EQ(out.size(), 1u);
    std::vector<CPDE_Element> strings = Strings(out[0]);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].AsTextString()->TextString().ShownText(), "ab");
    EXPECT_EQ(strings[1].AsTextString()->TextString().ShownText(), " cd");

    // Lines: two strings on one baseline become one TJ string with the gap
    // as a number; a labelled string stays apart.
    // The gap limit comes from the font's bounding box.
    const std::string described =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Type "
        "/FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [-166 -225 1000 931] /ItalicAngle 0 /Ascent 718 "
        "/Descent -207 /CapHeight 718 /StemV 88 >> >> >> >>";
    out = Flatten(doc, "BT /F1 10 Tf 10 10 Td (ab) Tj 30 0 Td (cd) Tj /VORN_o2 BMC (x) Tj EMC ET\n", 1, described);
    ASSERT_EQ(out.size(), 1u);
    strings = Strings(out[0]);
    ASSERT_EQ(strings.size(), 2u);
    // Only the first two strings are joined. The array holds the text ab, the gap and the text cd,
    // which makes three entries, and x stays a string of its own because of its label.
    const CPDF_TextString& joined = strings[0].AsTextString()->TextString();
    EXPECT_EQ(joined.Code(), 59);
    EXPECT_EQ(joined.ShownText(), "abcd");
    const GLOB_OperandStack operands = joined.Operands();
    const GLOB_Object array = operands[0].GetObject();
    ASSERT_EQ(array.Length(), 3);
    // The second string starts 30 units after the first, and ab is 11.12 wide at size 10, which
    // leaves a gap of 18.88. TJ numbers are thousandths of the font size and are subtracted, so
    // the entry is -18.88 / 10 * 1000 = -1888.
    EXPECT_NEAR(array.GetAt(1).GetReal(), -(30.0 - 11.12) * 100.0, 1.0);
    // Each string keeps its place after the join: the same glyph positions.
    std::vector<double> before, after;
    // The reference page leaves out the labelled x, so it holds just the four glyphs of the joined
    // string and the two lists can be compared index by index.
    CPDF_Page page = TPDF_AddPage(doc, "BT /F1 10 Tf 10 10 Td (ab) Tj 30 0 Td (cd) Tj ET\n", described);
    for (const TPDF_PageItem& item : TPDF_PageItems(page))
        for (CPDF_TextString::GlyphIterator it(item.element.AsTextString()->TextString()); it.HasGlyph(); it.Next())
            before.push_back(it.TextMatrix().e);
    for (CPDF_TextString::GlyphIterator it(joined); it.HasGlyph(); it.Next()) after.push_back(it.TextMatrix().e);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(before[i], after[i], 1e-3);
}

// Joined runs show every glyph where the content showed it, whatever the
// character spacing, word spacing and horizontal scaling: the spacings move
// the text in text space, not scaled by the font size.
TEST(FlattenProcessor, RunsKeepGlyphPlacesWithSpacing) {
    // The rows combine positive and negative character spacing, word spacing, horizontal scaling,
    // TJ numbers and a scaled text matrix. In PDF the scaling applies to the spacings and to the
    // TJ numbers alike: at size 10 with 130 Tz, the -250 moves the next glyph right by 0.25 * 10 *
    // 1.3 = 3.25.
    const char* const contents[] = {
        "-0.19 Tc 20 40 Td [(3456)] TJ",
        "0.8 Tc 20 40 Td (3456) Tj",
        "0.278 Tw 20 40 Td (dra) Tj 12.6 0 Td ( ws the graph) Tj",
        "2 Tw 0.3 Tc 20 40 Td (a b  c) Tj",
        "80 Tz 1.5 Tw -0.4 Tc 20 40 Td (one two) Tj 40 0 Td (three) Tj",
        "130 Tz 0.5 Tc 20 40 Td [(ab) -250 ( cd) 120 (e)] TJ",
        "0.5 Tc 2 0 0 2 20 40 Tm (ab cd) Tj",
    };
    // At size 1 a spacing wrongly scaled by the font size would give the same result, so the other
    // sizes are needed to tell: at size 10, a Tc of 0.5 has to move the text by 0.5 and not by 5.
    for (const char* size : {"8.04", "10", "1"}) {
        for (const char* body : contents) {
            const std::string content = std::string("BT /F1 ") + size + " Tf " + body + " ET\n";
            CPDF_Doc doc = TPDF_NewHostDoc();
            // The positions are taken from the content before any processing. Both modes are
            // measured against this one list, so their results must also agree with each other.
            std::vector<GRPH_Point> before;
            for (const TPDF_PageItem& item : TPDF_PageItems(TPDF_AddPage(doc, content, kFont)))
                for (CPDF_TextString::GlyphIterator it(item.element.AsTextString()->TextString()); it.HasGlyph();
                     it.Next())
                    before.emplace_back(it.GlyphMatrix(true).e, it.GlyphMatrix(true).f);
            // Line mode joins strings and word mode cuts them; both have to work out new string
            // positions or gaps, which is where a spacing could be lost or counted twice.
            for (int mode : {1, 2}) {
                const std::vector<CPDE_Element> out = Flatten(doc, content, mode);
                ASSERT_EQ(out.size(), 1u) << content;
                std::vector<GRPH_Point> after;
                for (const CPDE_Element& s : Strings(out[0]))
                    for (CPDF_TextString::GlyphIterator it(s.AsTextString()->TextString()); it.HasGlyph(); it.Next())
                        after.emplace_back(it.GlyphMatrix(true).e, it.GlyphMatrix(true).f);
                // A lost or doubled glyph, a space included, would shift all later pairs, so the
                // counts must match before the positions are compared one by one.
                ASSERT_EQ(before.size(), after.size()) << content << " mode " << mode;
                for (std::size_t i = 0; i < before.size(); ++i) {
                    EXPECT_NEAR(before[i].x, after[i].x, 1e-3) << content << " mode " << mode << " glyph " << i;
                    EXPECT_NEAR(before[i].y, after[i].y, 1e-3) << content << " mode " << mode << " glyph " << i;
                }
            }
        }
    }
}

}  // namespace TPDF_FlattenOverprintTest_cases
