/*
 * Checks where shown text puts its glyphs and where it leaves the text matrix, for the operators
 * Tj, TJ, ' and ". The tests build a font with known widths, put it in a graphics state, make a
 * text string from parsed operands, and compare the glyph iterator's positions and the result of
 * Advance with sums done by hand. Further tests cover size zero, dumps and error messages, and
 * type 3 fonts, whose glyphs are small content streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_TextString.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
class CPDF_TextStringTest : public ::testing::Test {
protected:
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();

    // A simple font: width 500 for "a", 600 for "b", 250 for the space,
    // 1000 for everything else between 32 and 122.
    GLOB_Object SimpleFont() {
        std::string widths = "[";
        // The array needs one width for each code from FirstChar to LastChar, here 122 - 32 + 1 =
        // 91; changing one bound means changing the other places too.
        for (int c = 32; c <= 122; ++c)
            widths += c == 'a' ? " 500" : c == 'b' ? " 600" : c == ' ' ? " 250" : " 1000";
        widths += "]";
        return m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 122 "
                                 "/Widths " +
                                 widths + " >>");
    }
    // Identity-V reads two-byte codes and writes vertically. The second DW2 number is the default
    // advance in thousandths, so at size 10 each glyph moves the text by -10 along y.
    GLOB_Object VerticalFont() {
        GLOB_Object dict = m_doc.ParseObject("<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V >>");
        GLOB_Object kids = m_doc.NewArray(1);
        kids.PutAt(0, m_doc.ParseObject("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /V /CIDSystemInfo << "
                                        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW2 [880 -1000] >>"));
        dict.PutKey("DescendantFonts", kids);
        return dict;
    }
    // tz is a percentage, so the default of 100 leaves widths unscaled.
    CPDF_GraphicsState State(const GLOB_Object& font, double size, double tc = 0, double tw = 0, double tz = 100) {
        CPDF_GraphicsState gs;
        CPDF_TextState& t = gs.TextState();
        t.SetFont(CPDF_Font(font));
        t.SetFontSize(size);
        t.SetCharSpacing(tc);
        t.SetWordSpacing(tw);
        t.SetHorizontalScaling(tz);
        return gs;
    }
    // Fits strings with a single operand. Tests of TJ and the quote operators build the string
    // themselves, with the matching operator in the parsed text.
    static CPDF_TextString Text(int code, const std::string& operands, const CPDF_GraphicsState& gs) {
        return CPDF_TextString(code, CPDF_OperandsOf(operands + " Tj"), gs);
    }
    // Where the text matrix stands after Advance.
    static GRPH_Matrix After(const CPDF_TextString& s) {
        // Advance changes the state it is given, so it gets a local one that starts from the
        // string's own.
        CPDF_GraphicsState gs = s.GraphicsState();
        s.Advance(gs);
        return gs.TextState().GetTextMatrix();
    }
    // The x positions of every glyph.
    static std::vector<double> Positions(const CPDF_TextString& s) {
        std::vector<double> xs;
        // Each position is read before Next, so the list holds glyph origins and not the end
        // point, which After gives.
        for (CPDF_TextString::GlyphIterator it(s); it.HasGlyph(); it.Next()) xs.push_back(it.TextMatrix().e);
        return xs;
    }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    // A failed assertion leaves only this helper, before the loop can index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}
}  // namespace

TEST_F(CPDF_TextStringTest, SpacingAndScaling) {
    GLOB_Object font = SimpleFont();
    CPDF_TextString s = Text(CPDF_Op_Tj, "(ab)", State(font, 10, 1));
    // a takes 5 + 1 and b takes 6 + 1, together 13. Character spacing follows the last glyph too.
    EXPECT_TRUE(CPDF_MatrixIs(After(s), 1, 0, 0, 1, 13, 0));
    ExpectNear(Positions(s), {0, 6});
    CPDF_TextString half = Text(CPDF_Op_Tj, "(ab)", State(font, 10, 1, 0, 50));
    // Horizontal scaling applies to spacing as well as widths: (5 + 1 + 6 + 1) * 0.5 = 6.5.
    EXPECT_TRUE(CPDF_MatrixIs(After(half), 1, 0, 0, 1, 6.5, 0));
    // Word spacing on the single-byte space.
    CPDF_TextString spaced = Text(CPDF_Op_Tj, "(a b)", State(font, 10, 1, 2));
    EXPECT_TRUE(CPDF_MatrixIs(After(spaced), 1, 0, 0, 1, 5 + 1 + 2.5 + 1 + 2 + 6 + 1, 0));
    // The space starts at 6 and takes 2.5 + 1 + 2 = 5.5, which puts b at 11.5.
    ExpectNear(Positions(spaced), {0, 6, 11.5});
}

TEST_F(CPDF_TextStringTest, TJAdjustments) {
    GLOB_Object font = SimpleFont();
    CPDF_GraphicsState gs = State(font, 10);
    // A number is subtracted, in thousandths of the font size: -1000 at size 10 adds 10 to the 5
    // of a, giving 15, and +1000 gives -5. A leading number shifts the first glyph.
    ExpectNear(Positions(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[(a) -1000 (b)] TJ"), gs)), {0, 15});
    ExpectNear(Positions(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[(a) 1000 (b)] TJ"), gs)), {0, -5});
    ExpectNear(Positions(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[-500 (a)] TJ"), gs)), {5});
    // Without glyphs the numbers still move the text, 5 each.
    CPDF_TextString numbers(CPDF_Op_TJ, CPDF_OperandsOf("[-500 () -500] TJ"), gs);
    EXPECT_TRUE(Positions(numbers).empty());
    EXPECT_TRUE(CPDF_MatrixIs(After(numbers), 1, 0, 0, 1, 10, 0));
    EXPECT_EQ(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[(ab) 120 (c)] TJ"), gs).ShownText(), "abc");
    EXPECT_EQ(ThrownCode([&] { Positions(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[(a) /N] TJ"), gs)); }),
              1151007);
}

TEST_F(CPDF_TextStringTest, VerticalWritingMovesAlongY) {
    CPDF_GraphicsState gs = State(VerticalFont(), 10);
    CPDF_TextString s(CPDF_Op_TJ, CPDF_OperandsOf("[<0001> -1000 <0002>] TJ"), gs);
    std::vector<double> ys;
    for (CPDF_TextString::GlyphIterator it(s); it.HasGlyph(); it.Next()) {
        EXPECT_NEAR(it.TextMatrix().e, 0, 1e-9);
        ys.push_back(it.TextMatrix().f);
    }
    // Each glyph advances by -1000/1000 em down; the number moves one em up... along y.
    ExpectNear(ys, {0, -10 + 10});
    // The first glyph's -10 and the number's +10 cancel, so both glyphs start at 0; the second
    // glyph's own advance leaves the end at -10.
    EXPECT_TRUE(CPDF_MatrixIs(After(s), 1, 0, 0, 1, 0, -20 + 10));
}

TEST_F(CPDF_TextStringTest, QuotesMoveToTheNextLine) {
    GLOB_Object font = SimpleFont();
    CPDF_GraphicsState gs = State(font, 10);
    gs.TextState().SetLeading(12);
    CPDF_TextString quote(CPDF_Op_Quote, CPDF_OperandsOf("(a) '"), gs);
    // The line move has already happened when the iterator stands on its first glyph.
    CPDF_TextString::GlyphIterator it(quote);
    EXPECT_NEAR(it.TextMatrix().f, -12, 1e-9);
    EXPECT_TRUE(CPDF_MatrixIs(After(quote), 1, 0, 0, 1, 5, -12));

    // The operands are word spacing, character spacing and string, in that order. The state's own
    // spacings are 0, so the values seen below come from the operands, and they are not multiplied
    // by the font size.
    CPDF_TextString dq(CPDF_Op_DoubleQuote, CPDF_OperandsOf("2 1 (a a) \""), gs);
    CPDF_TextString::GlyphIterator it2(dq);
    double x = 0, y = 0;
    it2.WordSpacingVector(x, y);
    EXPECT_NEAR(x, 2, 1e-12);
    it2.CharSpacingVector(x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    CPDF_GraphicsState after = dq.GraphicsState();
    dq.Advance(after);
    // The operator sets the spacings for the text that follows too, so Advance has to leave them
    // in the state.
    EXPECT_EQ(after.TextState().GetWordSpacing(), 2);
    EXPECT_EQ(after.TextState().GetCharSpacing(), 1);
    EXPECT_NEAR(after.TextState().GetTextMatrix().e, 5 + 1 + 2.5 + 1 + 2 + 5 + 1, 1e-9);
}

TEST_F(CPDF_TextStringTest, ZeroFontSizeStaysFinite) {
    GLOB_Object font = SimpleFont();
    // At size 0 any division by the font size would give infinity or NaN, so boxes, matrices and
    // the recovered spacing are all checked.
    CPDF_TextString s = Text(CPDF_Op_Tj, "(a b)", State(font, 0, 1, 2));
    GRPH_Matrix m = After(s);
    EXPECT_TRUE(std::isfinite(m.e));
    // Only the spacings move the text: 3 glyphs × 1 and the space's 2.
    EXPECT_NEAR(m.e, 5, 1e-9);
    for (CPDF_TextString::GlyphIterator it(s); it.HasGlyph(); it.Next()) {
        GRPH_Rect box = it.GlyphBox(true);
        EXPECT_TRUE(std::isfinite(box.x0) && std::isfinite(box.x1) && std::isfinite(box.y0) && std::isfinite(box.y1));
        EXPECT_TRUE(std::isfinite(it.TextMatrix().e));
        CPDF_TextState t = it.GlyphTextState(s.State().TextState());
        EXPECT_EQ(t.GetWordSpacing(), 2);
    }
    GRPH_Rect box = s.BoundingBox(true);
    EXPECT_TRUE(std::isfinite(box.x0) && std::isfinite(box.x1));
    CPDF_TextString tj(CPDF_Op_TJ, CPDF_OperandsOf("[(a) -500 (b)] TJ"), State(font, 0, 1));
    EXPECT_TRUE(std::isfinite(After(tj).e));
}

TEST_F(CPDF_TextStringTest, DumpsAndErrors) {
    CPDF_GraphicsState gs;
    std::ostringstream os;
    Text(CPDF_Op_Tj, "(Hi)", gs).WriteDump(os);
    EXPECT_EQ(os.str(), "\n***** Text String *****\nText Show Operator   : Tj\nText String Operand    : (Hi)\n");
    std::ostringstream os2;
    CPDF_TextString(CPDF_Op_DoubleQuote, CPDF_OperandsOf("2 1.5 (x) \""), gs).WriteDump(os2);
    EXPECT_NE(os2.str().find("Text String Operands   : 2 1.5 (x)\n"), std::string::npos);
    // The error lists the operands from the last one back, so [0] is the 2 of "1 2", whereas the
    // dump above keeps stream order.
    GLOB_EXPECT_THROW_MSG(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("1 2 Tj"), gs).ShownText(), 1128005,
                          "Illegal text object Tj:\n  [0]: 2\n  [1]: 1\n");
    CPDF_TestWriter w;
    // A default-made string has no operator to write.
    GLOB_EXPECT_FATAL(CPDF_TextString().Write(*w), "Attempt to write invalid text string operator.");
    CPDF_TestWriter w2;
    CPDF_TextString(CPDF_Op_DoubleQuote, CPDF_OperandsOf("2 1 (x) \""), gs).Write(*w2);
    EXPECT_EQ(w2.Text(), "2 1 (x) \"\n");
}

TEST_F(CPDF_TextStringTest, Type3GlyphsRunTheirProcedures) {
    GLOB_Object proc = m_doc.NewStream(GLOB_StreamData(std::string("0 0 m 1 1 l S")), m_doc.NewDict(0));
    GLOB_Object font = m_doc.ParseObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/FirstChar 65 /LastChar 65 /Widths [1000] /Encoding << /Differences [65 /A] >> >>");
    // A stream cannot stand inside a dictionary literal, so the glyph procedure is added after
    // parsing.
    GLOB_Object procs = m_doc.NewDict(1);
    procs.PutKey("A", proc);
    font.PutKey("CharProcs", procs);
    CPDF_GraphicsState gs = State(font, 20);
    // Only the fill colour is set. The procedure's stroke colour space is expected to be DeviceRGB
    // as well, because a glyph is painted in the fill colour whichever way it draws.
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceRGB());
    gs.SetFillColor(CPDF_Color(std::vector<double>{1, 0, 0}));
    gs.TextState().SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 100, 200));
    // Only code 65 (A) has an entry in Differences. B is 66, or 42 in hexadecimal, which is the
    // code named in the error at the end.
    CPDF_TextString s = Text(CPDF_Op_Tj, "(AB)", gs);
    EXPECT_TRUE(s.IsType3Font());
    EXPECT_FALSE(s.HasGlyphOutlines());
    CPDF_Path path;
    EXPECT_FALSE(s.ToPath(path, true));
    CPDF_TextString::GlyphIterator it(s);
    CPDF_ContentParser parser;
    it.PrepareGlyphContent(m_doc.NewDict(0), gs, gs.TextState(), parser, nullptr);
    // The procedure runs at the glyph: font matrix × glyph matrix × CTM.
    EXPECT_TRUE(CPDF_MatrixIs(parser.InitialCTM(), 0.02, 0, 0, 0.02, 100, 200));
    EXPECT_EQ(parser.InitialGraphicsState().GetStrokeColorSpace().GetType(), CPDF_CST_DeviceRGB);
    int ops = 0;
    while (parser.NextOperator()) ++ops;
    // The three operators are m, l and S.
    EXPECT_EQ(ops, 3);
    it.Next();
    CPDF_ContentParser other;
    GLOB_EXPECT_THROW_MSG(it.PrepareGlyphContent(m_doc.NewDict(0), gs, gs.TextState(), other, nullptr), 1128032,
                          "No glyph is defined for character code <42> in the type 3 font's encoding dictionary");
}
