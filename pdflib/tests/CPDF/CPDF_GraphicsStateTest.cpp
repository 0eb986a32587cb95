/*
 * Checks the graphics state and its text state as values that are copied, compared and printed. A
 * state holds a core that copies share until one of them is written, with a text state beside it
 * that is shared and compared separately. The tests begin with the default values, then follow the
 * core through copying, assignment, exact comparison and a pool that folds equal cores into one.
 * Later ones pin down derived results: the range of device line widths, the dump text and the font
 * matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_PathOperator.h"

TEST(CPDF_GraphicsState, Defaults) {
    CPDF_GraphicsState gs;
    EXPECT_TRUE(gs.GetCTM().IsIdentity());
    EXPECT_EQ(gs.GetClipPathList().Count(), 0u);
    EXPECT_EQ(gs.GetFlatness(), 1.0);
    EXPECT_EQ(gs.GetLineWidth(), 1.0);
    EXPECT_EQ(gs.GetMiterLimit(), 10.0);
    EXPECT_EQ(gs.GetSmoothness(), 0.02);
    EXPECT_TRUE(gs.GetTextKnockout());
    EXPECT_EQ(gs.GetRenderingIntent(), "RelativeColorimetric");
    EXPECT_EQ(gs.GetBlendMode().GetName(), "Normal");
    EXPECT_EQ(gs.GetSoftMask().GetName(), "None");
    EXPECT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceGray);
    EXPECT_EQ(gs.GetStrokeColor().NumComponents(), 1);
    EXPECT_TRUE(gs.GetFillPattern().IsNull());
    EXPECT_EQ(gs.GetHalftone().GetType(), 0);
    // BG, TR and UCR are the one shared identity function.
    EXPECT_TRUE(CPDF_GraphicsState::IsDefaultObject(gs.GetTransfer(), CPDF_GraphicsState::IdentityFunction()));
    EXPECT_TRUE(gs.GetBlackGeneration() == gs.GetUndercolorRemoval());
    const GLOB_Object& f = CPDF_GraphicsState::IdentityFunction();
    EXPECT_TRUE(f.IsIndirect());
    EXPECT_EQ(f.GetInteger("FunctionType"), 2);
    EXPECT_EQ(f.GetInteger("N"), 1);
    EXPECT_EQ(f.Get("C1").GetAt(0).GetInteger(), 1);
    EXPECT_TRUE(CPDF_GraphicsState().IsEqual(CPDF_GraphicsState()));
}

TEST(CPDF_GraphicsState, CopyOnWrite) {
    CPDF_GraphicsState a;
    a.SetLineWidth(3);
    // The address is taken after a first write, so the test leaves open whether that write moves
    // the core. From here on the state is the sole holder and must be changed in place.
    const iCPDF_GraphicsStateCore* before = &a.Core();
    a.SetLineWidth(4);  // unshared: changed in place
    EXPECT_EQ(&a.Core(), before);
    CPDF_GraphicsState b = a;
    EXPECT_TRUE(b.SharesCoreWith(a));
    b.SetLineWidth(5);
    EXPECT_FALSE(b.SharesCoreWith(a));
    EXPECT_EQ(a.GetLineWidth(), 4);
    EXPECT_EQ(b.GetLineWidth(), 5);
    // Writing the text state through b must not reach a either, whose font size stays at its
    // default of 0.
    b.TextState().SetFontSize(12);
    EXPECT_EQ(a.TextState().GetFontSize(), 0);
}

// The assignment operator takes over the core but leaves the target's text state alone, so b keeps
// font size 3. Assign takes both, and b then shares the text record of a as well.
TEST(CPDF_GraphicsState, AssignmentSharesTheCoreOnly) {
    CPDF_GraphicsState a, b;
    a.SetLineWidth(7);
    a.TextState().SetFontSize(9);
    b.TextState().SetFontSize(3);
    b = a;
    EXPECT_EQ(b.GetLineWidth(), 7);
    EXPECT_EQ(b.TextState().GetFontSize(), 3);
    b.Assign(a);
    EXPECT_EQ(b.TextState().GetFontSize(), 9);
    EXPECT_TRUE(b.TextState().SharesRecordWith(a.TextState()));
}

// Cores of the same values stand for each other: numbers bit for bit,
// objects the same ones. One changed field tells two states apart.
TEST(CPDF_GraphicsState, SameValuesAreExact) {
    const double cmyk[4] = {0.1, 0.2, 0.3, 0.4};
    // Each call builds a state from scratch, so two results hold separate cores. Comparing their
    // values is then a real comparison and not one of a core with itself.
    auto base = [&] {
        CPDF_GraphicsState s;
        s.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
        s.SetFillColor(CPDF_Color(cmyk, 4));
        s.SetLineWidth(0.5);
        return s;
    };
    const CPDF_GraphicsState a = base();
    CPDF_GraphicsState same = base();
    same.TextState().SetFontSize(30);  // the text state takes no part
    EXPECT_FALSE(same.SharesCoreWith(a));
    EXPECT_TRUE(a.Core().HasSameValues(same.Core()));
    // The second argument picks the paint to compare: false for the fill, true for the stroke.
    EXPECT_TRUE(a.HasSameDevicePaint(same, false));

    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // This is the closest double above 0.4, so a comparison with any tolerance would miss the
    // difference.
    const double nearly[4] = {0.1, 0.2, 0.3, std::nextafter(0.4, 1.0)};
    // Every change must make the cores differ, while samePaint tells whether the fill still paints
    // alike. Colour, colour space, overprint settings and transfer function count for the paint;
    // line width, matrix, rendering intent and stroke colour do not. The minus zero case equals 0
    // under the == operator and differs only in its bits.
    struct Change {
        const char* what;
        std::function<void(CPDF_GraphicsState&)> apply;
        bool samePaint;
    } changes[] = {
        {"colour by one ulp", [&](CPDF_GraphicsState& s) { s.SetFillColor(CPDF_Color(nearly, 4)); }, false},
        {"colour space", [](CPDF_GraphicsState& s) { s.SetFillColorSpace(CPDF_ColorSpace::DeviceRGB()); }, false},
        {"line width", [](CPDF_GraphicsState& s) { s.SetLineWidth(0.5000001); }, true},
        {"minus zero", [](CPDF_GraphicsState& s) { s.SetCTM(GRPH_Matrix(1, 0, 0, 1, -0.0, 0)); }, true},
        {"ctm", [](CPDF_GraphicsState& s) { s.ConcatCTM(GRPH_Matrix(1, 0, 0, 1, 1e-12, 0)); }, true},
        {"fill overprint", [](CPDF_GraphicsState& s) { s.SetFillOverprint(true); }, false},
        {"overprint mode", [](CPDF_GraphicsState& s) { s.SetOverprintMode(1); }, false},
        {"transfer", [&](CPDF_GraphicsState& s) { s.SetTransfer(doc.NewName("Identity")); }, false},
        {"rendering intent", [](CPDF_GraphicsState& s) { s.SetRenderingIntent("Perceptual"); }, true},
        {"stroke colour", [](CPDF_GraphicsState& s) { s.SetStrokeColor(CPDF_Color(std::vector<double>{0.5})); }, true},
    };
    for (const Change& c : changes) {
        CPDF_GraphicsState other = base();
        c.apply(other);
        EXPECT_FALSE(a.Core().HasSameValues(other.Core())) << c.what;
        EXPECT_EQ(a.HasSameDevicePaint(other, false), c.samePaint) << c.what;
    }
    // Colours of other families are never taken as the same paint here.
    CPDF_GraphicsState pattern;
    pattern.SetFillColorSpace(CPDF_ColorSpace::Pattern());
    // The answer is false even for a state compared with itself, so a shared core must not be
    // taken as a shortcut to true.
    EXPECT_FALSE(pattern.HasSameDevicePaint(pattern, false));
    EXPECT_TRUE(pattern.HasSameDevicePaint(pattern, true));  // its stroke is DeviceGray
}

// Elements kept from a parse share one core per distinct state; the text
// state of each stays its own.
TEST(CPDF_StateCoreShare, EqualStatesShareOneCore) {
    CPDF_StateCoreShare share;
    auto state = [](double gray, double fontSize) {
        CPDF_GraphicsState s;
        s.SetFillColor(CPDF_Color(std::vector<double>{gray}));
        s.TextState().SetFontSize(fontSize);
        return s;
    };
    std::vector<CPDF_GraphicsState> kept;
    for (int round = 0; round < 3; ++round) {
        // The three rounds repeat the grays 0, 0.25, 0.5 and 0.75 with a new font size each time,
        // such as 23 for round 2 and i 3. Twelve states must therefore end up with four cores.
        for (int i = 0; i < 4; ++i) {
            CPDF_GraphicsState s = state(i / 4.0, round * 10 + i);
            share.Share(s);
            EXPECT_EQ(s.GetFillColor().GetComponent(0), i / 4.0);
            EXPECT_EQ(s.TextState().GetFontSize(), round * 10 + i);
            kept.push_back(s);
        }
    }
    // States 1, 5 and 9 all have gray 0.25 and share a core, while 1 and 2 do not.
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = 0; j < kept.size(); ++j)
            EXPECT_EQ(kept[i].SharesCoreWith(kept[j]), i % 4 == j % 4) << i << " " << j;
    // A kept core is never changed through a state that shares it.
    kept[0].SetLineWidth(9);
    // State 4 has the same gray as state 0 and shared its core until the write, which must have
    // given state 0 a core of its own.
    EXPECT_EQ(kept[4].GetLineWidth(), 1.0);
    // Of more distinct states than are kept, the oldest are given up.
    for (int i = 0; i < 20; ++i) {
        // The grays run from 0.50 to 0.69. The first repeats a gray seen above and the other 19
        // are new, enough to push out the core for gray 0.
        CPDF_GraphicsState s = state(0.5 + i / 100.0, 0);
        share.Share(s);
    }
    CPDF_GraphicsState again = state(0.0, 0);
    share.Share(again);
    // The comparison uses kept[4] because kept[0] left the common core when its line width was
    // set.
    EXPECT_FALSE(again.SharesCoreWith(kept[4]));
}

TEST(CPDF_GraphicsState, ColourSpaceDropsThePatternKeepsTheColour) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_GraphicsState gs;
    // The pattern colour space has to come before the pattern, since setting a colour space drops
    // the pattern held so far.
    gs.SetFillColorSpace(CPDF_ColorSpace::Pattern());
    gs.SetFillPattern(CPDF_Pattern(doc.ParseObject("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace "
                                                   "/DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 "
                                                   "/Domain [0 1] /N 1 >> >> >>")));
    gs.SetFillColor(CPDF_Color(std::vector<double>{0.25}));
    // Without a pattern in place here, the null check after the next change would prove nothing.
    ASSERT_FALSE(gs.GetFillPattern().IsNull());
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
    EXPECT_TRUE(gs.GetFillPattern().IsNull());
    EXPECT_EQ(gs.GetFillColor().GetComponent(0), 0.25);
}

// The limits are the line width times the smallest and the largest stretch of the matrix over all
// directions. A scale of 2 by 3 turns width 1 into 2 to 3, rotation and translation change
// nothing, and width 0 stays 0. The shear stretches by 0.618 and 1.618, whose product is its
// determinant of 1.
TEST(CPDF_GraphicsState, DeviceLineWidth) {
    struct Case {
        GRPH_Matrix ctm;
        double w, lo, hi;
    } cases[] = {
        {GRPH_Matrix(2, 0, 0, 3, 0, 0), 0, 0, 0},
        {GRPH_Matrix(2, 0, 0, 3, 0, 0), 1, 2, 3},
        {GRPH_Matrix(2 * std::cos(M_PI / 6), 2 * std::sin(M_PI / 6), -2 * std::sin(M_PI / 6),
                     2 * std::cos(M_PI / 6), 5, 5),
         1, 2, 2},
        {GRPH_Matrix(0, 3, -2, 0, 0, 0), 2, 4, 6},
        {GRPH_Matrix(1, 0, 1, 1, 0, 0), 1, 0.6180339887, 1.6180339887},
    };
    for (const Case& c : cases) {
        CPDF_GraphicsState gs;
        gs.SetCTM(c.ctm);
        gs.SetLineWidth(c.w);
        // The limits start at -1, which no case expects, so an output left unset fails.
        double lo = -1, hi = -1;
        gs.DeviceLineWidth(lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-9) << c.ctm;
        EXPECT_NEAR(hi, c.hi, 1e-9) << c.ctm;
    }
}

TEST(CPDF_GraphicsState, Dump) {
    CPDF_GraphicsState gs;
    // The dump has no text for overprint mode 2 and leaves the value blank.
    gs.SetOverprintMode(2);
    gs.SetLineCap(1);
    std::ostringstream os;
    gs.Dump(os);
    std::string t = os.str();
    // Searching backwards from position 0 can match only at the start, so this tests that the dump
    // begins with the text.
    EXPECT_EQ(t.rfind("\n***** Graphics State *****\nCTM                : ", 0), 0u) << t;
    EXPECT_NE(t.find("Overprint mode     : \n"), std::string::npos);
    EXPECT_NE(t.find("Line Cap Style     : Round End Caps\n"), std::string::npos);
    EXPECT_NE(t.find("Line Join Style    : MiterJoins\n"), std::string::npos);
    EXPECT_NE(t.find("Fill Overprint     : False\n"), std::string::npos);
    EXPECT_NE(t.find("Dash Pattern       : [] 0\n"), std::string::npos);
    EXPECT_NE(t.find("Halftone Phase     : [0,0]\n"), std::string::npos);
    EXPECT_NE(t.find("Text State         : \n***** Text State *****\n"), std::string::npos);
    EXPECT_NE(t.find("Rendering Mode     : Fill\n"), std::string::npos);
}

TEST(CPDF_TextState, FontMatrixAndEquality) {
    CPDF_TextState t;
    t.SetFontSize(12);
    t.SetHorizontalScaling(50);
    t.SetRise(2);
    GRPH_Matrix m;
    t.ApplyFontMatrix(m);
    // Size 12 at a scaling of 50 percent gives 12 * 50 / 100 = 6 across and 12 up, and the rise of
    // 2 becomes the vertical offset.
    EXPECT_TRUE(CPDF_MatrixIs(m, 6, 0, 0, 12, 0, 2));
    t.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 10, 20));
    // The matrix still holds the earlier result and must be replaced, not multiplied, or the 6
    // would become 36. The rise adds to the text matrix offset: 20 + 2 = 22.
    t.ApplyFontMatrix(m);
    EXPECT_TRUE(CPDF_MatrixIs(m, 6, 0, 0, 12, 10, 22));

    CPDF_TextState u = t;
    EXPECT_TRUE(u.IsEqual(t));
    // Text states compare with a tolerance, unlike the cores above: an offset of 1e-7 still counts
    // as equal.
    u.SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 10, 20 + 1e-7));
    EXPECT_TRUE(u.IsEqual(t));
    u.SetLeading(1);
    EXPECT_FALSE(u.IsEqual(t));
    EXPECT_EQ(CPDF_TextState::RenderModeName(6), std::string("FillStrokeAndClip"));
    // A mode past the named ones gives an empty name instead of failing.
    EXPECT_EQ(CPDF_TextState::RenderModeName(8), std::string(""));
    EXPECT_EQ(t.FontType(), 7);
}
