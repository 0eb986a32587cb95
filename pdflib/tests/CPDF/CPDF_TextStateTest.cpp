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
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    CPDF_ResourcesDict m_res{m_doc.NewDict(1), 2047};
    GLOB_Object m_helvetica = m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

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
    EXPECT_TRUE(written.SharesRecordWith(n));
    EXPECT_EQ(Write(n, written), "");
    CPDF_TextState f = n;
    f.SetFont(CPDF_Font(m_helvetica));
    EXPECT_EQ(Write(f, written), "/F1 12 Tf\n");
    EXPECT_EQ(f.FontType(), 0);
    // The same font dictionary through another handle is the same font.
    CPDF_TextState g = f;
    g.SetFont(CPDF_Font(m_helvetica));
    EXPECT_TRUE(g.IsFontEqual(f));
    EXPECT_EQ(Write(g, written), "");
    g.SetFontSize(10);
    EXPECT_EQ(Write(g, written), "/F1 10 Tf\n");
}

TEST_F(CPDF_TextStateTest, Position) {
    CPDF_TextState written;
    CPDF_TextState n;
    n.SetLeading(12);
    written.SetLeading(12);
    n.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 0, -12));
    EXPECT_EQ(Write(n, written), "T*\n");
    EXPECT_TRUE(CPDF_MatrixIs(written.GetLineMatrix(), 1, 0, 0, 1, 0, -12));
    CPDF_TextState m = n;
    m.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 50, -40));
    EXPECT_EQ(Write(m, written), "50 -28 Td\n");
    // An equal text matrix writes nothing and keeps the written line matrix.
    CPDF_TextState same = m;
    same.SetLineMatrix(GRPH_Matrix(1, 0, 0, 1, 9, 9));
    EXPECT_EQ(Write(same, written), "");
    EXPECT_TRUE(CPDF_MatrixIs(written.GetLineMatrix(), 1, 0, 0, 1, 50, -40));
    CPDF_TextState rotated = m;
    rotated.SetTextMatrix(GRPH_Matrix(0, 1, -1, 0, 5, 5));
    EXPECT_EQ(Write(rotated, written), "0 1 -1 0 5 5 Tm\n");
    // Moves are in the written line matrix's coordinates.
    CPDF_TextState moved = rotated;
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

TEST_F(CPDF_TextStateTest, FontEntriesOfParameterDictionaries) {
    CPDF_GraphicsState gs;
    GLOB_Object dict = m_doc.NewDict(1);
    GLOB_Object font = m_doc.NewArray(2);
    font.PutAt(0, m_helvetica);
    font.PutAt(1, m_doc.NewInteger(0));
    dict.PutKey("Font", font);
    gs.ApplyExtGState(dict);
    EXPECT_TRUE(gs.TextState().HasFont());
    EXPECT_EQ(gs.TextState().GetFontSize(), 0);
    gs.TextState().SetFontSize(9);
    GLOB_Object made = gs.MakeExtGState(false, CPDF_GraphicsState());
    ASSERT_TRUE(made.Known("Font"));
    EXPECT_EQ(made.Get("Font").GetAt(1).GetReal(), 9);
    EXPECT_FALSE(CPDF_GraphicsState().MakeExtGState(true, CPDF_GraphicsState()).Known("Font"));
}
