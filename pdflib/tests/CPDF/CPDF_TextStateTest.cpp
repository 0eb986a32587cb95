/*
 * Checks that writing a text state emits just the operators that lead from the state already in
 * the stream to the wanted one. Each test keeps a "written" state that stands for the stream; a
 * write compares against it and brings it up to date, so the order of writes within a test
 * matters. Parameters and fonts come first, then the choice between T*, Td and Tm, and last the
 * font entry of graphics state parameter dictionaries.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_TextState.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
class CPDF_TextStateTest : public ::testing::Test {
protected:
    // Must stay the first member: the resources and the font below are made from this document,
    // and members are initialised in order of declaration.
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    CPDF_ResourcesDict m_res{m_doc.NewDict(1), 2047};
    GLOB_Object m_helvetica = m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

    // Returns the operators of this one call, since the writer is new each time, while written
    // carries over from call to call.
    std::string Write(const CPDF_TextState& n, CPDF_TextState& written) {
        CPDF_TestWriter w;
        n.WriteDifferences(*w, m_res, written);
        return w.Text();
    }
};
}  // namespace

TEST_F(CPDF_TextStateTest, ParametersAndFont) {
    CPDF_TextState written;
    CPDF_TextState n;
    EXPECT_EQ(Write(n, written), "");
    n.SetCharSpacing(1);
    n.SetWordSpacing(2);
    n.SetHorizontalScaling(90);
    n.SetLeading(14);
    n.SetRise(-3);
    n.SetRenderMode(2);
    n.SetFontSize(12);  // without a font: no Tf
    EXPECT_EQ(Write(n, written), "1 Tc\n2 Tw\n90 Tz\n14 TL\n-3 Ts\n2 Tr\n");
    // After a write the two states share one record, so the repeated write below finds no
    // difference.
    EXPECT_TRUE(written.SharesRecordWith(n));
    EXPECT_EQ(Write(n, written), "");
    // Setting the font on the copy must not reach the record shared by n and written; if it did,
    // there would be no difference left and no Tf. The size 12 held back earlier comes out now,
    // together with the font.
    CPDF_TextState f = n;
    f.SetFont(CPDF_Font(m_helvetica));
    EXPECT_EQ(Write(f, written), "/F1 12 Tf\n");
    EXPECT_EQ(f.FontType(), 0);
    // The same font dictionary through another handle is the same font.
    CPDF_TextState g = f;
    g.SetFont(CPDF_Font(m_helvetica));
    EXPECT_TRUE(g.IsFontEqual(f));
    EXPECT_EQ(Write(g, written), "");
    // Tf carries both name and size, so a change of size alone repeats the name, and the font
    // keeps its resource name F1.
    g.SetFontSize(10);
    EXPECT_EQ(Write(g, written), "/F1 10 Tf\n");
}

TEST_F(CPDF_TextStateTest, Position) {
    CPDF_TextState written;
    CPDF_TextState n;
    n.SetLeading(12);
    // Equal leading on both sides keeps a TL out of the output. The target lies exactly one
    // leading (12) below the written line matrix, which is what T* does.
    written.SetLeading(12);
    n.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 0, -12));
    EXPECT_EQ(Write(n, written), "T*\n");
    EXPECT_TRUE(CPDF_MatrixIs(written.GetLineMatrix(), 1, 0, 0, 1, 0, -12));
    CPDF_TextState m = n;
    // The move is relative to the line at (0, -12): 50 - 0 = 50 and -40 - (-12) = -28.
    m.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 50, -40));
    EXPECT_EQ(Write(m, written), "50 -28 Td\n");
    // An equal text matrix writes nothing and keeps the written line matrix.
    CPDF_TextState same = m;
    same.SetLineMatrix(GRPH_Matrix(1, 0, 0, 1, 9, 9));
    EXPECT_EQ(Write(same, written), "");
    EXPECT_TRUE(CPDF_MatrixIs(written.GetLineMatrix(), 1, 0, 0, 1, 50, -40));
    CPDF_TextState rotated = m;
    // Td can only translate, so a change in the first four matrix numbers needs a full Tm.
    rotated.SetTextMatrix(GRPH_Matrix(0, 1, -1, 0, 5, 5));
    EXPECT_EQ(Write(rotated, written), "0 1 -1 0 5 5 Tm\n");
    // Moves are in the written line matrix's coordinates.
    CPDF_TextState moved = rotated;
    // On this turned line a move (tx, ty) lands at (5 - ty, 5 + tx), so reaching (5, 15) takes tx
    // = 10 and ty = 0.
    moved.SetTextMatrix(GRPH_Matrix(0, 1, -1, 0, 5, 15));
    EXPECT_EQ(Write(moved, written), "10 0 Td\n");
    // A singular line matrix cannot be moved from: the matrix is written.
    CPDF_TextState flat;
    flat.SetTextMatrix(GRPH_Matrix(0, 0, 0, 0, 1, 1));
    CPDF_TextState w2;
    w2.SetTextMatrix(GRPH_Matrix(0, 0, 0, 0, 0, 0));
    w2.SetLineMatrix(GRPH_Matrix(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Write(flat, w2), "0 0 0 0 1 1 Tm\n");
}

// The position written depends on both matrices: Tj and TJ need the text
// matrix, ' and " the line matrix they move on from. After writing, the
// written state holds the matrices the stream then has.
TEST_F(CPDF_TextStateTest, PositionOfTextAndLineMatrices) {
    using M = GRPH_Matrix;
    // One row gives the matrices the stream has, the ones wanted, the operators expected and the
    // matrices the stream has afterwards. With fromLine set, the line matrix has to match and the
    // text matrix may differ; without it, the text matrix has to match.
    struct Case {
        const char* what;
        M writtenText, writtenLine;
        M text, line;
        double leading;
        bool fromLine;
        const char* expected;
        M afterText, afterLine;
    };
    const M at72(1, 0, 0, 1, 72, 700), at108(1, 0, 0, 1, 108, 700), at114(1, 0, 0, 1, 114, 700);
    // In the first row the text already stands at 108, but the wanted line matrix is there too, so
    // one Td of 108 - 72 = 36 reaches both. In the seventh row the wanted text (114) and line
    // (108) differ; a Td would set both to 108 and spoil the text position, so nothing is written.
    // The third row has the same matrices with fromLine set: there the line counts, and the text
    // matrix ends at 108 instead of 114.
    const Case cases[] = {
        {"a Td back to where the text is", at108, at72, at108, at108, 12, false, "36 0 Td\n", at108, at108},
        {"then ' from the line it left", at114, at108, at114, at108, 12, true, "", at114, at108},
        {"' with the Td left out", at114, at72, at114, at108, 12, true, "36 0 Td\n", at108, at108},
        {"' after a string that is gone", M(1, 0, 0, 1, 150, 688), M(1, 0, 0, 1, 72, 688), M(1, 0, 0, 1, 200, 688),
         M(1, 0, 0, 1, 72, 688), 12, true, "", M(1, 0, 0, 1, 150, 688), M(1, 0, 0, 1, 72, 688)},
        {"' one line down", at114, at72, M(1, 0, 0, 1, 90, 688), M(1, 0, 0, 1, 72, 688), 12, true, "T*\n",
         M(1, 0, 0, 1, 72, 688), M(1, 0, 0, 1, 72, 688)},
        {"' under another matrix", at114, at72, at114, M(0, 1, -1, 0, 200, 100), 12, true, "0 1 -1 0 200 100 Tm\n",
         M(0, 1, -1, 0, 200, 100), M(0, 1, -1, 0, 200, 100)},
        {"Tj where the content's line matrix cannot be had", at114, at72, at114, at108, 12, false, "", at114, at72},
        {"Tj moved along a turned line", M(0, 1, -1, 0, 200, 136), M(0, 1, -1, 0, 200, 100), M(0, 1, -1, 0, 200, 136),
         M(0, 1, -1, 0, 200, 136), 12, false, "36 0 Td\n", M(0, 1, -1, 0, 200, 136), M(0, 1, -1, 0, 200, 136)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDF_TextState written;
        written.SetLeading(c.leading);
        written.SetTextMatrix(c.writtenText);
        written.SetLineMatrix(c.writtenLine);
        CPDF_TextState n;
        n.SetLeading(c.leading);
        n.SetTextMatrix(c.text);
        n.SetLineMatrix(c.line);
        CPDF_TestWriter w;
        n.WriteDifferences(*w, m_res, written, c.fromLine);
        EXPECT_EQ(w.Text(), c.expected);
        const M& t = written.GetTextMatrix();
        const M& l = written.GetLineMatrix();
        EXPECT_TRUE(CPDF_MatrixIs(t, c.afterText.a, c.afterText.b, c.afterText.c, c.afterText.d, c.afterText.e,
                                  c.afterText.f));
        EXPECT_TRUE(CPDF_MatrixIs(l, c.afterLine.a, c.afterLine.b, c.afterLine.c, c.afterLine.d, c.afterLine.e,
                                  c.afterLine.f));
    }
}

TEST_F(CPDF_TextStateTest, FontEntriesOfParameterDictionaries) {
    CPDF_GraphicsState gs;
    GLOB_Object dict = m_doc.NewDict(1);
    GLOB_Object font = m_doc.NewArray(2);
    font.PutAt(0, m_helvetica);
    // A size of 0 must survive as a real value and not be taken for a missing font.
    font.PutAt(1, m_doc.NewInteger(0));
    dict.PutKey("Font", font);
    gs.ApplyExtGState(dict);
    EXPECT_TRUE(gs.TextState().HasFont());
    EXPECT_EQ(gs.TextState().GetFontSize(), 0);
    // The size is changed after the dictionary was applied, so the 9 found below shows that the
    // new entry is built from the current state, not taken from the old array. A state without a
    // font yields no entry at all.
    gs.TextState().SetFontSize(9);
    GLOB_Object made = gs.MakeExtGState(false, CPDF_GraphicsState());
    ASSERT_TRUE(made.Known("Font"));
    EXPECT_EQ(made.Get("Font").GetAt(1).GetReal(), 9);
    EXPECT_FALSE(CPDF_GraphicsState().MakeExtGState(true, CPDF_GraphicsState()).Known("Font"));
}
