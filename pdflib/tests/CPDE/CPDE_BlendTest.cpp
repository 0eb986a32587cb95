// Blend detection among trap paths (colour tracks, step geometry, run
// search, labels) and the capture of CEPS data blocks into forms.
#include <gtest/gtest.h>

#include "CPDE/CPDE_BlendDetectorProcessor.h"
#include "CPDE/CPDE_BlendStep.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ProcessorChain.h"
#include "CPDE_ParseTestSupport.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Mark.h"

namespace {

// Last link of a chain that records what reaches it. Clones copy the pointer, not the vector, so
// whichever copy the chain runs writes to the caller's vector, which must outlive the chain.
class Collect : public CPDE_ElementProcessorBase {
public:
    explicit Collect(std::vector<CPDE_Element>* out) : m_out(out) {}
    void ProcessElement(CPDE_Element& e) override { m_out->push_back(e); }
    CPDE_ElementProcessorBase* Clone() const override { return new Collect(*this); }
    std::vector<CPDE_Element>* m_out;
};

class BlendTest : public CPDE_ParseTest {
protected:
    // Built from the base fixture's document, which is constructed before this member.
    CPDF_ResourcesDict m_res{m_doc.NewDict(1, true), 0};

    static CPDF_MarksList Trap() {
        CPDF_MarksList marks;
        marks.Append(CPDF_Mark("VORN_trap", GLOB_Object(), true));
        return marks;
    }
    // A square of half size h about (cx, cy), painted in gray g.
    CPDE_Element Square(double cx, double cy, double h, double g, int op = CPDF_Op_f, bool trap = true) {
        CPDF_Path p;
        // The rectangle is given by three corners: lower left, lower right and upper left.
        p.AddOperator(GRPH_OpRect, GRPH_Point(cx - h, cy - h), GRPH_Point(cx + h, cy - h), GRPH_Point(cx - h, cy + h));
        CPDF_GraphicsState gs;
        gs.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
        gs.SetStrokeColorSpace(CPDF_ColorSpace::DeviceGray());
        CPDF_Color c(&g, 1);
        // Fill and stroke get the same gray, so the colour is the same whichever paint operator op
        // names.
        gs.SetFillColor(c);
        gs.SetStrokeColor(c);
        return CPDE_Element::MakePath(op, -1, p, gs, trap ? Trap() : CPDF_MarksList(), m_res);
    }
    std::vector<CPDE_Element> Run(std::vector<CPDE_Element> in, int mode = 0) {
        std::vector<CPDE_Element> out;
        CPDE_ProcessorChain chain;
        chain.Append(CPDE_BlendDetectorProcessor(mode));
        chain.Append(Collect(&out));
        for (CPDE_Element& e : in) chain.Dispatch(e);
        // Brings out elements the detector still holds. The tests check exact output sizes, so a
        // second call that emitted anything again would show up there.
        chain.FinishAll();
        chain.FinishAll();
        return out;
    }
    // Elements other than paths read as 0, the same as a path outside any blend.
    static int Code(const CPDE_Element& e) { return e.AsPath() ? e.AsPath()->RawBlendCode() : 0; }
    static std::vector<int> Codes(const std::vector<CPDE_Element>& v) {
        std::vector<int> c;
        for (const CPDE_Element& e : v) c.push_back(Code(e));
        return c;
    }
};

}  // namespace

// Seven steps are the shortest run. All of them carry one positive code except the last, whose
// code is negated to mark the end of the run; with six steps every code stays 0.
TEST_F(BlendTest, ConcentricStepsFormARun) {
    std::vector<CPDE_Element> in;
    for (int i = 0; i < 7; ++i) in.push_back(Square(50, 50, 10 + i, 0.2 + 0.02 * i));
    auto out = Run(in);
    ASSERT_EQ(out.size(), 7u);
    std::vector<int> codes = Codes(out);
    EXPECT_GT(codes[0], 0);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(codes[static_cast<size_t>(i)], codes[0]);
    EXPECT_EQ(codes[6], -codes[0]);

    std::vector<CPDE_Element> six;
    for (int i = 0; i < 6; ++i) six.push_back(Square(50, 50, 10 + i, 0.2 + 0.02 * i));
    EXPECT_EQ(Codes(Run(six)), std::vector<int>(6, 0));
}

TEST_F(BlendTest, MovingStepsMustTouch) {
    std::vector<CPDE_Element> touching, gap;
    for (int i = 0; i < 8; ++i) {
        // Half size 1 and a shift of 2 make neighbours share an edge: 9 to 11, then 11 to 13. In
        // the other row a shift of 3 leaves gaps of 1, and the extra 10 from the fifth square on
        // leaves 11, between 20 and 31. Even if small gaps were allowed, each half would have only
        // four steps.
        touching.push_back(Square(10 + 2 * i, 50, 1, 0.2 + 0.02 * i));
        gap.push_back(Square(10 + 3 * i + (i >= 4 ? 10 : 0), 50, 1, 0.2 + 0.02 * i));
    }
    EXPECT_NE(Codes(Run(touching))[0], 0);
    EXPECT_EQ(Codes(Run(gap)), std::vector<int>(8, 0));
}

TEST_F(BlendTest, FourteenStepsEndTheSearchAtOnce) {
    CPDE_BlendQueue queue;
    // All steps have the same gray, so the result here comes from geometry alone. The search
    // function is called directly, without the detector around it.
    for (int i = 0; i < 14; ++i) queue.push_back(Square(50, 50, 10 + i, 0.5));
    std::vector<BlendStep> steps;
    // start begins at a value the search can't return for this queue, which proves that it is
    // written.
    std::size_t start = 99, length = 0;
    EXPECT_EQ(CPDE_FindBlendRun(queue, steps, false, 1, 2, 7, start, length), 1);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 14u);

    CPDE_BlendQueue scattered;
    // Centres lie at least 300 apart while half sizes are 1, 6 or 11, so no two squares touch. The
    // failed search leaves start at 7, the size of the queue.
    for (int i = 0; i < 7; ++i) scattered.push_back(Square(100 * (i % 2), 300 * i, 1 + 5 * (i % 3), 0.5));
    EXPECT_EQ(CPDE_FindBlendRun(scattered, steps, false, 1, 1, 7, start, length), 0);
    EXPECT_EQ(start, 7u);
}

TEST_F(BlendTest, FillAndStrokeStepsFormARunOfStrideTwo) {
    CPDE_BlendQueue queue;
    for (int i = 0; i < 7; ++i) {
        // Each size is queued as a fill and then as a stroke. The length found counts queue
        // elements, not pairs: 7 pairs give 14.
        queue.push_back(Square(50, 50, 10 + i, 0.3));
        queue.push_back(Square(50, 50, 10 + i, 0.3, CPDF_Op_S));
    }
    EXPECT_TRUE(CPDE_HasFillStrokePairs(queue, 6));
    std::vector<BlendStep> steps;
    std::size_t start = 0, length = 0;
    int code = CPDE_FindBlendRun(queue, steps, true, 1, 2, 7, start, length);
    EXPECT_GE(code, 1);
    EXPECT_EQ(length, 14u);
}

TEST_F(BlendTest, ColourTracks) {
    CPDE_BlendDetectorProcessor::BlendColorTrack t;
    double p[3] = {0, 0, 0};
    // A first step of 0.2 is too large.
    double big[3] = {0.2, 0, 0};
    // The refused colour must leave the track usable, as the same t is passed on below.
    EXPECT_FALSE(CPDE_BlendDetectorProcessor::ColorTrackAccepts(big, t));
    for (int i = 1; i <= 10; ++i) {
        p[0] = 0.1 * i;
        EXPECT_TRUE(CPDE_BlendDetectorProcessor::ColorTrackAccepts(p, t)) << i;
    }
    // After ten accepted steps of 0.1 a step of 0.25 passes, though 0.2 was refused as the first
    // one: what is accepted depends on the track so far.
    double further[3] = {p[0] + 0.25, 0, 0};
    EXPECT_TRUE(CPDE_BlendDetectorProcessor::ColorTrackAccepts(further, t));

    // Ramps whose colours jump do not blend.
    std::vector<CPDE_Element> in;
    // The squares grow as in a valid run; only the gray jumps, from 0.2 to 0.6 and back to 0.24.
    // The six steps after the jump are too few for a run of their own.
    for (int i = 0; i < 8; ++i) in.push_back(Square(50, 50, 10 + i, i == 1 ? 0.6 : 0.2 + 0.02 * i));
    EXPECT_EQ(Codes(Run(in))[0], 0);
}

TEST_F(BlendTest, ClipsVanishAndOtherElementsBreakRuns) {
    std::vector<CPDE_Element> in;
    // A path painted with n gives no output: ten elements go in and nine come out, so out[0] is
    // already the first step of the run.
    in.push_back(Square(0, 0, 1, 0, CPDF_Op_n));
    for (int i = 0; i < 7; ++i) in.push_back(Square(50, 50, 10 + i, 0.2 + 0.02 * i));
    in.push_back(Square(5, 5, 1, 0, CPDF_Op_f, false));
    // A trap again, but alone after the break, so it gets no code.
    in.push_back(Square(50, 50, 40, 0.9));
    auto out = Run(in);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_NE(Code(out[0]), 0);
    EXPECT_LT(Code(out[6]), 0);
    EXPECT_TRUE(out[7].Marks().IsEmpty());  // the non-trap element comes after the run
    EXPECT_EQ(Code(out[8]), 0);
}

TEST_F(BlendTest, CepsBlocksPassOrBecomeForms) {
    auto mark = [&](const char* tag) {
        return CPDE_Element::MakeMarkPoint(CPDF_Mark(tag, GLOB_Object(), true), CPDF_GraphicsState(),
                                           CPDF_MarksList(), m_res);
    };
    std::vector<CPDE_Element> in{mark("VORN_StartCepsData")};
    for (int i = 0; i < 7; ++i) in.push_back(Square(50, 50, 10 + i, 0.2 + 0.02 * i));
    in.push_back(mark("VORN_EndCepsData"));
    in.push_back(mark("VORN_EndCepsData"));  // outside any block: an ordinary mark point

    // In mode 1 the block passes through whole, marks included, and its seven squares stay without
    // codes although they would form a run outside a block.
    auto passed = Run(in, 1);
    ASSERT_EQ(passed.size(), 10u);
    EXPECT_EQ(Codes(passed), std::vector<int>(10, 0));

    // In mode 2 everything from the start mark to the first end mark becomes one form; the second
    // end mark remains a mark point.
    auto captured = Run(in, 2);
    ASSERT_EQ(Types(captured), (std::vector<int>{CPDE_FormXObjectType, CPDE_MarkPointType}));
    CPDF_Form form = captured[0].AsFormXObject()->XObject();
    EXPECT_TRUE(form.GetPieceInfo().GetBoolean("VORN_CepsData"));
    // The largest square has half size 16 about x = 50, so its right edge is at 66.
    EXPECT_NEAR(form.GetBBox().x1, 66, 1e-6);

    std::vector<CPDE_Element> big{mark("VORN_StartCepsData")};
    // 20003 squares are two lots of 10001 and one left over, which is why three forms are
    // expected. They carry no trap mark and are captured all the same.
    for (int i = 0; i < 2 * 10001 + 1; ++i) big.push_back(Square(i % 100, i / 100, 0.5, 0, CPDF_Op_f, false));
    auto forms = Run(big, 2);  // the block never ends: Finish closes it
    EXPECT_EQ(Types(forms), std::vector<int>(3, CPDE_FormXObjectType));
}
