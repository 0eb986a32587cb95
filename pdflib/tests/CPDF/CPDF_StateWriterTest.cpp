/*
 * Checks which content operators are written to get from the graphics state last written to a new
 * one. WriteDifferences compares the new state with the top of a stack of written states, writes
 * what differs within the flags, and records it on that stack. Values that need a dictionary go
 * into the resources under names such as GS1 or CS1. The stack and the resources live as long as a
 * test, so each expected text depends on the writes before it, and reordering calls changes both
 * operators and names.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_PathOperator.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_StateWriterTest_cases {

namespace {
// The rectangle operator takes three points: the origin and its neighbours along x and y. Rule 1
// comes out as W and rule 2 as W* when the path is used as a clip.
CPDF_Path Rect(double x, double y, double w, double h, int rule) {
    CPDF_Path p;
    p.AddOperator(GRPH_OpRect, GRPH_Point(x, y), GRPH_Point(x + w, y), GRPH_Point(x, y + h));
    p.SetFillRule(rule);
    return p;
}

class CPDF_StateWriterTest : public ::testing::Test {
protected:
    // The document must be declared before the resources, because members are initialised in this
    // order and m_res takes its dictionary from m_doc.
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    CPDF_ResourcesDict m_res{m_doc.NewDict(1)};
    CPDF_WrittenStateStack m_stack;
    // The default state at the bottom gives the first write something to compare with; the depth
    // is therefore 1 before anything is written.
    CPDF_StateWriterTest() { m_stack.Push(CPDF_GraphicsState()); }
    // Each call uses a fresh writer, so the text holds just the operators of that call, while
    // m_res and m_stack carry over to the next.
    std::string Write(const CPDF_GraphicsState& n, int flags = CPDF_GraphicsState::kWriteAll) {
        CPDF_TestWriter w;
        n.WriteDifferences(*w, m_res, m_stack, flags);
        return w.Text();
    }
};
}  // namespace

TEST_F(CPDF_StateWriterTest, EqualStatesWriteNothing) {
    EXPECT_EQ(Write(m_stack.Top()), "");
    CPDF_GraphicsState other;  // equal field by field, another core
    EXPECT_EQ(Write(other), "");
    CPDF_GraphicsState dashed;
    dashed.SetDashPattern(CPDF_DashPattern(0, {3, 2}));
    EXPECT_EQ(Write(dashed, CPDF_GraphicsState::kWriteStroke), "[ 3 2 ] 0 d\n");
    // A fill-only element after a dashed stroke resets the dash.
    EXPECT_EQ(Write(CPDF_GraphicsState(), CPDF_GraphicsState::kWriteFill), "[ ] 0 d\n");
    // The reset above was recorded on the stack, so asking again finds no difference.
    EXPECT_EQ(Write(CPDF_GraphicsState(), CPDF_GraphicsState::kWriteFill), "");
}

TEST_F(CPDF_StateWriterTest, TextDifferencesAreWrittenWhenTheCoresAreShared) {
    // The copy still shares its core after the text change. A comparison that stopped at equal
    // cores would therefore miss the new character spacing.
    CPDF_GraphicsState n = m_stack.Top();  // shares core and text state
    n.TextState().SetCharSpacing(2);
    ASSERT_TRUE(n.SharesCoreWith(m_stack.Top()));
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteText), "2 Tc\n");
    EXPECT_EQ(m_stack.Top().TextState().GetCharSpacing(), 2);
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteText), "");
}

TEST_F(CPDF_StateWriterTest, ClipsOpenOneLevel) {
    CPDF_GraphicsState n;
    n.AddClipPath(Rect(0, 0, 10, 10, 1));
    // Clipping can only shrink the region, so a q goes first to leave a level that a later Q can
    // return to.
    EXPECT_EQ(Write(n), "q\n0 0 10 10 re\nW\nn\n");
    EXPECT_EQ(m_stack.Depth(), 2u);
    EXPECT_TRUE(m_stack.GetPushed());
    // A further clip right after joins the level the writer pushed.
    n.AddClipPath(Rect(2, 2, 4, 4, 2));
    // The state now holds two clip paths, but the first is already in force, so just the second is
    // written.
    EXPECT_EQ(Write(n), "2 2 4 4 re\nW*\nn\n");
    EXPECT_EQ(m_stack.Depth(), 2u);
    // The same clip again writes nothing, and clears the flag: the next clip
    // opens a level of its own.
    CPDF_GraphicsState same = n;
    // A width of 1 equals the value already written, so this call adds no operator of its own.
    same.SetLineWidth(1);
    EXPECT_EQ(Write(same), "");
    EXPECT_FALSE(m_stack.GetPushed());
    n.AddClipPath(Rect(3, 3, 1, 1, 1));
    EXPECT_EQ(Write(n), "q\n3 3 1 1 re\nW\nn\n");
    // Dropping clip paths restores down to a level whose clip is a prefix.
    CPDF_GraphicsState first;
    first.AddClipPath(Rect(0, 0, 10, 10, 1));
    // The stack holds three levels with no clip, two clips and three clips. The wanted single clip
    // is shorter than the lists of the upper two, so neither is a prefix of it. Two Q lead back to
    // the bottom, and the clip is written again on a new level.
    EXPECT_EQ(Write(first), "Q\nQ\nq\n0 0 10 10 re\nW\nn\n");
    EXPECT_EQ(Write(CPDF_GraphicsState()), "Q\n");
    EXPECT_EQ(m_stack.Depth(), 1u);
}

TEST_F(CPDF_StateWriterTest, ClipsAreWrittenInTheCoordinatesOfTheLevel) {
    CPDF_GraphicsState scaled;
    scaled.SetCTM(GRPH_Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(Write(scaled), "q\n2 0 0 2 0 0 cm\n");
    CPDF_GraphicsState n = scaled;
    n.AddClipPath(Rect(0, 0, 10, 10, 1));  // in default user space
    // The matrix in force doubles lengths, so the 10 by 10 path is divided by 2 and written as 5
    // by 5. No second q appears, because the clip joins the level opened for the cm.
    EXPECT_EQ(Write(n), "0 0 5 5 re\nW\nn\n");
}

TEST_F(CPDF_StateWriterTest, NewCTMRestoresFirst) {
    CPDF_GraphicsState a;
    a.SetCTM(GRPH_Matrix(1, 0, 0, 1, 10, 0));
    EXPECT_EQ(Write(a), "q\n1 0 0 1 10 0 cm\n");
    CPDF_GraphicsState b;
    b.SetCTM(GRPH_Matrix(1, 0, 0, 1, 0, 20));
    // cm multiplies onto the current matrix. Without the Q the two translations would add up to
    // (10, 20) instead of giving (0, 20).
    EXPECT_EQ(Write(b), "Q\nq\n1 0 0 1 0 20 cm\n");
}

TEST_F(CPDF_StateWriterTest, UnderflowIsAnError) {
    CPDF_WrittenStateStack stack;
    CPDF_GraphicsState bottom;
    // The only level already has a clip and the wanted state has none, so there is no lower level
    // to restore to and the writer has to throw.
    bottom.AddClipPath(Rect(0, 0, 1, 1, 1));
    stack.Push(bottom);
    CPDF_TestWriter w;
    GLOB_EXPECT_THROW_MSG(CPDF_GraphicsState().WriteDifferences(*w, m_res, stack, 0xFFFF), 1128033,
                          "Graphics state underflow, cannot restore previous clipping path: \n");
}

TEST_F(CPDF_StateWriterTest, Colours) {
    CPDF_GraphicsState n;
    n.SetStrokeColor(CPDF_Color(std::vector<double>{0.5}));
    // The stroke colour differs, but the flag asks for fill only. Nothing is written or recorded,
    // so the next call still finds the difference.
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteFill), "");
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteStroke), "0.5 G\n");
    n.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
    n.SetFillColor(CPDF_Color(std::vector<double>{0, 0.1, 0.2, 1}));
    EXPECT_EQ(Write(n), "0 0.1 0.2 1 k\n");

    CPDF_GraphicsState sep;
    sep.SetFillColorSpace(CPDF_ColorSpace(m_doc.ParseObject(
        "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>]")));
    sep.SetFillColor(CPDF_Color(std::vector<double>{0.75}));
    // A Separation space has no operator of its own: it is put into the resources as CS1 and
    // selected by name before the colour.
    EXPECT_EQ(Write(sep, CPDF_GraphicsState::kWriteFill), "/CS1 cs\n0.75 scn\n");
    sep.SetFillColor(CPDF_Color(std::vector<double>{0.5}));
    // The space is still selected from the previous write, so the new tint alone is enough.
    EXPECT_EQ(Write(sep, CPDF_GraphicsState::kWriteFill), "0.5 scn\n");

    CPDF_GraphicsState indexed;
    indexed.SetStrokeColorSpace(CPDF_ColorSpace(m_doc.ParseObject("[/Indexed /DeviceRGB 1 <000000FFFFFF>]")));
    indexed.SetStrokeColor(CPDF_Color(std::vector<double>{1}));
    EXPECT_EQ(Write(indexed, CPDF_GraphicsState::kWriteStroke), "/CS2 CS\n1 SC\n");
}

TEST_F(CPDF_StateWriterTest, Patterns) {
    GLOB_Object shading = m_doc.ParseObject(
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << "
        "/FunctionType 2 /Domain [0 1] /N 1 >> >> >>");
    CPDF_GraphicsState n;
    n.SetFillColorSpace(CPDF_ColorSpace::Pattern());
    // A Pattern space with no pattern chosen selects the space and writes no scn.
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteFill), "/Pattern cs\n");
    n.SetFillPattern(CPDF_Pattern(shading));
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteFill), "/Pattern cs\n/Pat1 scn\n");

    GLOB_Object tiling = m_doc.ParseObject(
        "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >> >>");
    CPDF_GraphicsState u;
    u.SetStrokeColorSpace(CPDF_ColorSpace(m_doc.ParseObject("[/Pattern /DeviceGray]")));
    u.SetStrokePattern(CPDF_Pattern(tiling));
    u.SetStrokeColor(CPDF_Color(std::vector<double>{0.5}));
    // PaintType 2 means the tiling has no colour of its own, so the 0.5 for the underlying
    // DeviceGray comes before the pattern name. A Pattern space with an underlying space is an
    // array and needs a resource name, unlike the plain /Pattern above.
    EXPECT_EQ(Write(u, CPDF_GraphicsState::kWriteStroke), "/CS1 CS\n0.5 /Pat2 SCN\n");
}

TEST_F(CPDF_StateWriterTest, LineParameters) {
    CPDF_GraphicsState n;
    n.SetLineWidth(2.5);
    n.SetLineCap(1);
    n.SetLineJoin(2);
    n.SetMiterLimit(4);
    n.SetFlatness(5);
    n.SetRenderingIntent("Saturation");
    // One string covers all six parameters, so their order is checked along with their values.
    EXPECT_EQ(Write(n, CPDF_GraphicsState::kWriteStroke), "2.5 w\n1 J\n2 j\n4 M\n5 i\n/Saturation ri\n");
}

TEST_F(CPDF_StateWriterTest, ExtGStateEntries) {
    CPDF_GraphicsState n;
    n.SetFillAlpha(0.5);
    EXPECT_EQ(Write(n), "/GS1 gs\n");
    GLOB_Object gs = m_res.Lookup("ExtGState", "GS1");
    EXPECT_EQ(gs.GetName("Type"), "ExtGState");
    EXPECT_EQ(gs.GetReal("ca"), 0.5);
    // The two keys are Type and ca: entries that equal the written state are left out.
    EXPECT_EQ(gs.CountKeys(), 2);

    CPDF_GraphicsState o;
    o.SetStrokeOverprint(true);
    o.SetFillOverprint(true);
    o.SetFillAlpha(0.5);
    // The alpha of 0.5 is already in force from GS1, so overprint is the only change.
    EXPECT_EQ(Write(o), "/GS2 gs\n");
    gs = m_res.Lookup("ExtGState", "GS2");
    EXPECT_TRUE(gs.GetBoolean("OP"));
    EXPECT_TRUE(gs.GetBoolean("op"));

    // /OP alone sets op too: op is written only when it must differ.
    CPDF_WrittenStateStack stack;
    CPDF_GraphicsState t;
    t.SetFillOverprint(true);
    stack.Push(t);
    CPDF_GraphicsState p = t;
    p.SetStrokeOverprint(true);
    CPDF_TestWriter w;
    p.WriteDifferences(*w, m_res, stack, CPDF_GraphicsState::kWriteStroke);
    EXPECT_EQ(w.Text(), "/GS3 gs\n");
    EXPECT_FALSE(m_res.Lookup("ExtGState", "GS3").Known("op"));
    CPDF_GraphicsState q;
    q.SetStrokeOverprint(true);
    CPDF_TestWriter w2;
    // This state wants stroke overprint on and fill overprint off, while the top of the local
    // stack has fill overprint on. Another dictionary is written even under the stroke flag, and
    // op reads false in it.
    q.WriteDifferences(*w2, m_res, stack, CPDF_GraphicsState::kWriteStroke);
    EXPECT_EQ(w2.Text(), "/GS4 gs\n");
    EXPECT_FALSE(m_res.Lookup("ExtGState", "GS4").GetBoolean("op"));

    CPDF_GraphicsState f;
    f.SetTransfer(m_doc.ParseObject("<< /FunctionType 2 /Domain [0 1] /N 2 >>"));
    f.SetBlendMode(m_doc.NewName("Multiply"));
    // GS3 and GS4 were written against the local stack, so m_stack still has the overprint state
    // on top. The names run on to GS5 because both stacks share m_res.
    EXPECT_EQ(Write(f), "/GS5 gs\n");
    gs = m_res.Lookup("ExtGState", "GS5");
    EXPECT_EQ(gs.Get("TR2").GetInteger("N"), 2);
    EXPECT_EQ(gs.GetName("BM"), "Multiply");
    // A gs operator changes only the keys its dictionary holds, so going back to the defaults has
    // to name them: Default for the transfer function and Normal for the blend mode.
    EXPECT_EQ(Write(CPDF_GraphicsState()), "/GS6 gs\n");
    gs = m_res.Lookup("ExtGState", "GS6");
    EXPECT_EQ(gs.GetName("TR2"), "Default");
    EXPECT_EQ(gs.GetName("BM"), "Normal");
}

// Blend modes and soft masks equal by value but held as other objects (every
// default state names them anew) write nothing, over and over; a different
// one after them is written, and so is the change back.
TEST_F(CPDF_StateWriterTest, EqualEntriesHeldAsOtherObjectsWriteNothing) {
    struct Step {
        const char* blendMode;
        const char* expected;
    };
    const Step steps[] = {{"Normal", ""},         {"Normal", ""}, {"Multiply", "/GS1 gs\n"},
                          {"Multiply", ""},       {"Normal", "/GS2 gs\n"}, {"Normal", ""},
                          {"Screen", "/GS3 gs\n"}, {"Normal", "/GS4 gs\n"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.blendMode);
        CPDF_GraphicsState n;
        // NewName is called on every pass, so equal steps must be recognised by value and not by
        // object.
        n.SetBlendMode(m_doc.NewName(step.blendMode));
        n.SetSoftMask(m_doc.NewName("None"));
        EXPECT_EQ(Write(n), step.expected);
        EXPECT_EQ(m_stack.Top().GetBlendMode().GetName(), step.blendMode);
    }
    EXPECT_EQ(m_res.Lookup("ExtGState", "GS1").GetName("BM"), "Multiply");
    EXPECT_EQ(m_res.Lookup("ExtGState", "GS2").GetName("BM"), "Normal");
    // The soft mask None equals the one already in force, so the dictionary written for the blend
    // mode must not carry it.
    EXPECT_FALSE(m_res.Lookup("ExtGState", "GS2").Known("SMask"));
}

TEST_F(CPDF_StateWriterTest, StatesOfTheSameEntriesShareTheirName) {
    // A view with a name cache, as the content writers have: a state of the
    // same entries as one named before gets that name again, whatever else
    // was put in between, and only a new one is put.
    CPDF_ResourcesDict res(m_doc.NewDict(1), 0x7FF);
    // Works like Write, but takes its names from the caching view; m_stack is still the common
    // record of what was written.
    auto write = [&](const CPDF_GraphicsState& n) {
        CPDF_TestWriter w;
        n.WriteDifferences(*w, res, m_stack, CPDF_GraphicsState::kWriteAll);
        return w.Text();
    };
    CPDF_GraphicsState over, adjusted, light, plain;
    over.SetFillOverprint(true);
    adjusted.SetStrokeAdjustment(true);
    light.SetFillAlpha(0.5);
    EXPECT_EQ(write(over), "/GS1 gs\n");
    EXPECT_EQ(write(plain), "/GS2 gs\n");
    // Putting another kind of resource in between must not disturb the names remembered for
    // graphics states.
    res.AddXObject(m_doc.ParseObject("<< /Subtype /Image /Width 1 /Height 1 >>"), "Im");
    EXPECT_EQ(write(over), "/GS1 gs\n");
    EXPECT_EQ(write(adjusted), "/GS3 gs\n");
    // A name belongs to a set of differences, not to a state. Coming from "adjusted", this write
    // must turn overprint on and stroke adjustment off, which GS1 does not do, so it gets GS4.
    EXPECT_EQ(write(over), "/GS4 gs\n");
    // From "over" back to "plain" needs the same single change as the second write, so GS2 is used
    // again.
    EXPECT_EQ(write(plain), "/GS2 gs\n");
    EXPECT_EQ(write(light), "/GS5 gs\n");
    EXPECT_EQ(write(plain), "/GS6 gs\n");
    EXPECT_EQ(write(light), "/GS5 gs\n");
    // Nine writes leave six dictionaries, since GS1, GS2 and GS5 were each used twice.
    EXPECT_EQ(res.GetExtGStateDict().CountKeys(), 6);
    EXPECT_TRUE(res.GetExtGState("GS4").GetBoolean("op"));
    EXPECT_TRUE(res.GetExtGState("GS4").GetBoolean("SA") == false);
}

}  // namespace CPDF_StateWriterTest_cases
