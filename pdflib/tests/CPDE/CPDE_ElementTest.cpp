/*
 * Builds page content elements by hand (paths, text, images, forms, mark points, raw operators)
 * and checks how their handles share or copy data, what boxes they report, how they dump and which
 * operators they write. The written text is compared exactly, so spacing, order and resource names
 * are part of what is checked. An element writes only what differs from the state already on the
 * written-state stack, and it updates that stack, the open marks and the target resources as it
 * goes. The result of one write therefore depends on the writes before it in the same test.
 * GoogleTest makes a new fixture for each test, so nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../CPDF/CPDF_ContentTestUtil.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_PSXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_RawElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Utils.h"

namespace {
// The document, target resources, state stack and open marks live as long as one test. Reordering
// or removing a write can change the names, q operators and state changes expected from later
// ones.
class CPDE_ElementTest : public ::testing::Test {
protected:
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    CPDF_ResourcesDict m_target{m_doc.NewDict(1), 2047};
    CPDF_WrittenStateStack m_stack;
    CPDF_MarksList m_open;
    // The stack starts with one default state, the one elements are compared with at first. Depth
    // is therefore 1 before any q, and a test that expects one opened level looks for 2.
    CPDE_ElementTest() { m_stack.Push(CPDF_GraphicsState()); }

    // Uses a new writer on each call but the fixture's shared stack, marks and resources. The
    // returned text holds this element's operators only, yet leaves out what earlier calls have
    // already established.
    std::string Write(const CPDE_Element& e) {
        CPDF_TestWriter w;
        e.Write(*w, m_target, m_stack, m_open);
        return w.Text();
    }
    static CPDF_Path Line() {
        CPDF_Path p;
        p.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
        p.AddOperator(GRPH_OpLineTo, GRPH_Point(10, 0));
        return p;
    }
    // The rectangle is given by three corners: the origin, its neighbour along x and its neighbour
    // along y. These points come out as "0 0 1 1 re".
    static CPDF_Path Square() {
        CPDF_Path p;
        p.AddOperator(GRPH_OpRect, GRPH_Point(0, 0), GRPH_Point(1, 0), GRPH_Point(0, 1));
        return p;
    }
    // A clip of -1 means the path does not clip; otherwise it is the W or W* operator that goes
    // with the paint operator.
    static CPDE_Element Path(int paint, int clip, const CPDF_Path& p, const CPDF_GraphicsState& gs = {}) {
        return CPDE_Element::MakePath(paint, clip, p, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    }
    // The data is stored without a filter, so the bytes given are the samples or content as they
    // stand.
    GLOB_Object Stream(const std::string& dict, const std::string& data = "") {
        return m_doc.NewStream(GLOB_StreamData(data), m_doc.ParseObject(dict));
    }
};
}  // namespace

TEST_F(CPDE_ElementTest, TypeNamesAndEmptyHandles) {
    // Numbers outside the known types give an empty string rather than a null pointer, on both
    // sides of the range.
    EXPECT_STREQ(CPDE_ElementTypeName(0), "");
    EXPECT_STREQ(CPDE_ElementTypeName(11), "");
    EXPECT_STREQ(CPDE_ElementTypeName(-1), "");
    EXPECT_STREQ(CPDE_ElementTypeName(7), "Raw PDF Operator");
    // A handle with no element can still be cloned, asked for its type and cast; the clone is
    // empty too and the cast gives null.
    CPDE_Element empty;
    CPDE_Element clone = empty.Clone();
    EXPECT_EQ(clone.Type(), CPDE_NoElement);
    EXPECT_EQ(clone.Object(), nullptr);
    EXPECT_EQ(empty.AsPath(), nullptr);
}

TEST_F(CPDE_ElementTest, HandlesShareClonesDoNot) {
    CPDE_Element a = Path(CPDF_Op_f, -1, Square());
    // Copying a handle copies no element: marks appended through b show up in a. Clone is what
    // separates the two.
    CPDE_Element b = a;
    CPDF_MarksList marks;
    marks.Append(CPDF_Mark("P", GLOB_Object(), true));
    b.AppendMarks(marks);
    EXPECT_EQ(a.Marks().Count(), 1u);

    CPDE_Element c = a.Clone();
    CPDF_GraphicsState wide;
    wide.SetLineWidth(5);
    c.SetGraphicsState(wide);
    c.SetMarks(CPDF_MarksList());
    EXPECT_EQ(a.GraphicsState().GetLineWidth(), 1);
    EXPECT_EQ(a.Marks().Count(), 1u);
    EXPECT_EQ(c.GraphicsState().GetLineWidth(), 5);
    // Also changes the state in place, not just by replacing it as above: the clone's own state
    // must take the 6 while a keeps its width of 1.
    c.GraphicsState().SetLineWidth(6);
    EXPECT_EQ(a.GraphicsState().GetLineWidth(), 1);
}

TEST_F(CPDE_ElementTest, CastsAndValueCopies) {
    GLOB_Object image = Stream("<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 >>",
                               "abcdefgh");
    CPDE_Element xo = CPDE_Element::MakeImageXObject("Im0", image, CPDF_GraphicsState(), CPDF_MarksList(),
                                                     CPDF_ResourcesDict());
    GLOB_StreamData data(std::string("x"));
    CPDF_InlineImage inl(m_doc.ParseObject("<< /W 1 /H 1 /BPC 8 /CS /G >>"), CPDF_ResourcesDict(), data);
    CPDE_Element in = CPDE_Element::MakeInlineImage(inl, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    // AsImage accepts both kinds of image, while the two narrower casts accept only their own kind
    // and give null for the other.
    EXPECT_NE(xo.AsImage(), nullptr);
    EXPECT_NE(in.AsImage(), nullptr);
    EXPECT_EQ(in.AsImageXObject(), nullptr);
    EXPECT_NE(in.AsInlineImage(), nullptr);
    EXPECT_FALSE(in.AsInlineImage()->HasMask());
    EXPECT_EQ(xo.GetImageXObject().Reference().Name(), "Im0");
    EXPECT_EQ(in.AsPath(), nullptr);

    CPDE_Element mark = CPDE_Element::MakeMarkPoint(CPDF_Mark("T", GLOB_Object(), true), CPDF_GraphicsState(),
                                                    CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element raw = CPDE_Element::MakeRaw(CPDE_RawOperator(CPDF_Op_BX, GLOB_OperandStack()), CPDF_GraphicsState(),
                                             CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element ps = CPDE_Element::MakePSXObject("PS0", Stream("<< /Subtype /PS >>"), CPDF_GraphicsState(),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    // These three kinds have no extent, so their centre is the origin whether or not the CTM is
    // applied.
    for (const CPDE_Element* e : {&mark, &raw, &ps}) {
        EXPECT_TRUE(CPDF_PointIs(e->Center(true), 0, 0));
        EXPECT_TRUE(CPDF_PointIs(e->Center(false), 0, 0));
    }
}

TEST_F(CPDE_ElementTest, TextObjectCopiesAreDeep) {
    CPDF_GraphicsState gs;
    CPDE_Element s1 = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(a) Tj"), gs),
                                                   CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element s2 = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(b) Tj"), gs),
                                                   CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element t = CPDE_Element::MakeTextObject({s1, s2}, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    // Takes a copy by value, then changes a string through the copy's iterator. The new line width
    // must not reach s1, from which the text object was made.
    CPDE_TextObjectElement copy = t.GetTextObject();
    ASSERT_EQ(copy.Count(), 2u);
    CPDE_TextObjectElement::Iterator it(copy);
    CPDE_Element first = it.Current();
    EXPECT_TRUE(it.IsTextString());
    CPDF_GraphicsState wide;
    wide.SetLineWidth(9);
    first.SetGraphicsState(wide);
    EXPECT_EQ(s1.GraphicsState().GetLineWidth(), 1);
    // Next tells whether the iterator now stands on an element. With two strings the first call
    // gives true and the second moves past the end; further calls stay there, and IsTextString
    // answers false instead of reading beyond the list.
    EXPECT_TRUE(it.Next());
    EXPECT_FALSE(it.Next());
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.Next());
    EXPECT_FALSE(it.IsTextString());
}

TEST_F(CPDE_ElementTest, PathElementsWriteThemselves) {
    // An empty path writes nothing at all, not even its paint operator.
    EXPECT_EQ(Write(Path(CPDF_Op_f, -1, CPDF_Path())), "");
    CPDF_Path closed = Line();
    closed.GRPH_Path::AddOperator(GRPH_OpClosePath);
    // The operators b and s close the path themselves, so a final close is left out before them. B
    // does not close, so there the h has to be written or the stroke would lack its last side.
    EXPECT_EQ(Write(Path(CPDF_Op_b, -1, closed)), "0 0 m\n10 0 l\nb\n");
    EXPECT_EQ(Write(Path(CPDF_Op_B, -1, closed)), "0 0 m\n10 0 l\nh\nB\n");
    EXPECT_EQ(Write(Path(CPDF_Op_s, -1, closed)), "0 0 m\n10 0 l\ns\n");
    // A clip opens a level once; the next clip right after joins it.
    EXPECT_EQ(Write(Path(CPDF_Op_n, CPDF_Op_W, Square())), "q\n0 0 1 1 re\nW\nn\n");
    // The next element is painted under the first one's clip.
    CPDF_GraphicsState clipped;
    // Rebuilds the state that the W above left on the stack: one square clip with fill rule 1, the
    // nonzero rule. Because it matches the top of the stack, no state needs writing before the
    // second path.
    CPDF_Path first = Square();
    first.SetFillRule(1);
    clipped.AddClipPath(first);
    // No second q appears, since the level opened by the first clip is still in use. Depth stays
    // at 2, the starting state plus that one level, and the top now lists both clips, the new one
    // with rule 2 for the even-odd W*.
    EXPECT_EQ(Write(Path(CPDF_Op_n, CPDF_Op_WStar, Square(), clipped)), "0 0 1 1 re\nW*\nn\n");
    EXPECT_EQ(m_stack.Depth(), 2u);
    EXPECT_EQ(m_stack.Top().GetClipPathList().Count(), 2u);
    EXPECT_EQ(m_stack.Top().GetClipPathList().At(1).GetFillRule(), 2);
}

TEST_F(CPDE_ElementTest, ClipsOpenNoMoreThanEightLevels) {
    CPDF_GraphicsState deep;
    // Eight levels on top of the fixture's first state make a depth of 9. At that depth the clip
    // is written without a q, and the depth stays as it was.
    for (int i = 0; i < 8; ++i) m_stack.Push(deep);
    ASSERT_EQ(m_stack.Depth(), 9u);
    EXPECT_EQ(Write(Path(CPDF_Op_n, CPDF_Op_W, Square())), "0 0 1 1 re\nW\nn\n");
    EXPECT_EQ(m_stack.Depth(), 9u);
}

TEST_F(CPDE_ElementTest, PathKindsAndBoxes) {
    CPDE_Element s = Path(CPDF_Op_S, -1, Line());
    EXPECT_TRUE(s.IsStroked());
    EXPECT_FALSE(s.IsFilled());
    // A path that is only stroked has fill rule 0, neither nonzero (1) nor even-odd (2), and the
    // path it holds carries the same value.
    EXPECT_EQ(s.AsPath()->FillRule(), 0);
    EXPECT_EQ(s.AsPath()->GetPath().GetFillRule(), 0);
    // The default line width is 1, so the box grows by 0.5 on all sides, past the ends of the line
    // as well: x runs from -0.5 to 10.5.
    EXPECT_TRUE(CPDF_RectIs(s.BoundingBox(false), -0.5, -0.5, 10.5, 0.5));
    // The fill and clip rules are independent: f* gives 2 for the fill while W gives 1 for the
    // clip. Changing the paint operator to B must also update the rule stored in the path, from 2
    // to 1.
    CPDE_Element f = Path(CPDF_Op_fStar, CPDF_Op_W, Square());
    EXPECT_EQ(f.AsPath()->GetPath().GetFillRule(), 2);
    EXPECT_EQ(f.AsPath()->ClipRule(), 1);
    EXPECT_TRUE(f.IsClipping());
    f.AsPath()->SetPaintOperator(CPDF_Op_B);
    EXPECT_EQ(f.AsPath()->GetPath().GetFillRule(), 1);

    CPDF_GraphicsState gs;
    gs.SetLineWidth(2);
    gs.SetCTM(GRPH_Matrix(0, 3, -3, 0, 0, 0));
    CPDE_Element rotated = Path(CPDF_Op_S, -1, Line(), gs);
    // The line maps to x = 0, y from 0 to 30; a half width of 1 becomes 3.
    EXPECT_TRUE(CPDF_RectIs(rotated.BoundingBox(true), -3, -3, 3, 33));
    // Under 45 degrees the stroke reaches out along both axes.
    double c = std::sqrt(0.5);
    // The half width is 1, so before the rotation the stroke's box runs from (-1, -1) to (11, 1).
    // A point maps to x' = c*x - c*y, so the corner (-1, 1) gives the least x, -2c, and (11, -1)
    // the greatest, 12c or about 8.49.
    gs.SetCTM(GRPH_Matrix(c, c, -c, c, 0, 0));
    CPDE_Element slanted = Path(CPDF_Op_S, -1, Line(), gs);
    GRPH_Rect b = slanted.BoundingBox(true);
    EXPECT_NEAR(b.x0, -2 * c, 1e-9);
    EXPECT_NEAR(b.x1, 10 * c + 2 * c, 1e-9);
    // A curve's box is that of the curve, not of its control points.
    CPDF_Path curve;
    curve.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
    // At the middle of the curve the two upper control points carry weight 3/8 each, so its top is
    // 10 * 6/8 = 7.5, although the control points reach 10.
    curve.AddOperator(GRPH_OpCurveTo, GRPH_Point(0, 10), GRPH_Point(10, 10), GRPH_Point(10, 0));
    EXPECT_NEAR(Path(CPDF_Op_f, -1, curve).BoundingBox(false).y1, 7.5, 0.01);
    // Curves far beyond any page (coordinates of 1e50) get their box in a few
    // hundred lines each, and still the box of the curve: a hundredth of a
    // unit is below their resolution, so they are flattened relative to their
    // size (at a hundredth each was split to the depth limit, 2^18 lines).
    CPDF_Path huge;
    huge.AddOperator(GRPH_OpMoveTo, GRPH_Point(0, 0));
    for (int i = 0; i < 64; ++i)
        huge.AddOperator(GRPH_OpCurveTo, GRPH_Point(0, 1e50), GRPH_Point(1e50, 1e50), GRPH_Point(1e50, 0));
    // The counter runs on through the whole process, so only the difference belongs to this box.
    // The limit allows 1024 operators for each of the 64 curves.
    const std::size_t before = GRPH_CountFlattenedOperators();
    GRPH_Rect hb = Path(CPDF_Op_f, -1, huge).BoundingBox(false);
    EXPECT_LE(GRPH_CountFlattenedOperators() - before, 64u * 1024);
    // Dividing by 1e50 makes the tolerance relative to the size; an absolute one would mean
    // nothing at this magnitude. The expected 0.75 is the same curve top as above, scaled.
    EXPECT_NEAR(hb.y1 / 1e50, 0.75, 1e-6);
    EXPECT_NEAR(hb.x1 / 1e50, 1.0, 1e-9);
}

TEST_F(CPDE_ElementTest, BlendCodes) {
    CPDE_Element p = Path(CPDF_Op_f, -1, Square());
    // The code is stored negated but BlendCode still returns 4. The negation shows in the dump,
    // which names the element a last blend path.
    p.AsPath()->SetBlendCodeNegated(4);
    EXPECT_EQ(p.AsPath()->BlendCode(), 4);
    std::ostringstream os;
    p.Dump(os);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves the rest of the dump open.
    EXPECT_EQ(os.str().rfind("\n****CPDE Path Element***\nPaint Operator     : f\nBlend Element Type : Last Blend Path\n"
                             "Path               : \nRect ( 0, 0 ) 1 1\n",
                             0),
              0u)
        << os.str();
    p.AsPath()->SetBlendCode(2);
    std::ostringstream os2;
    p.Dump(os2);
    EXPECT_NE(os2.str().find("Blend Path\n"), std::string::npos);
    p.AsPath()->ClearBlendCode();
    EXPECT_EQ(p.AsPath()->BlendCode(), 0);
}

TEST_F(CPDE_ElementTest, MarkPointsRawAndXObjects) {
    CPDF_GraphicsState gs;
    CPDF_MarksList none;
    CPDF_ResourcesDict res;
    EXPECT_EQ(Write(CPDE_Element::MakeMarkPoint(CPDF_Mark("Tag", GLOB_Object(), true), gs, none, res)), "/Tag MP\n");
    // The last argument of the mark decides where its property list goes. With true the dictionary
    // is written in the content itself; with false, below, it is put in the target resources and
    // the content refers to it as Prop1. Without a property list the operator is MP instead of DP.
    EXPECT_EQ(Write(CPDE_Element::MakeMarkPoint(CPDF_Mark("Tag", m_doc.ParseObject("<< /A 1 >>"), true), gs, none, res)),
              "/Tag << /A 1 >> DP\n");
    EXPECT_EQ(Write(CPDE_Element::MakeMarkPoint(CPDF_Mark("Tag", m_doc.ParseObject("<< /A 1 >>"), false), gs, none,
                                                res)),
              "/Tag /Prop1 DP\n");
    EXPECT_EQ(Write(CPDE_Element::MakeRaw(CPDE_RawOperator(CPDF_Op_EX, GLOB_OperandStack()), gs, none, res)), "EX\n");
    // The operands come from parsed content text, while the operator is given separately; both are
    // written back in content order, operands first.
    EXPECT_EQ(Write(CPDE_Element::MakeRaw(CPDE_RawOperator(CPDF_Op_d0, CPDF_OperandsOf("1 0 d0")), gs, none, res)),
              "1 0 d0\n");
    // The source name P is not kept: the object gets a new name in the target resources. XObj1
    // here and Fm2 below show that the number runs on across these prefixes, so the order of the
    // writes matters.
    EXPECT_EQ(Write(CPDE_Element::MakePSXObject("P", Stream("<< /Subtype /PS >>"), gs, none, res)), "/XObj1 Do\n");
    GLOB_Object form = Stream("<< /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 5] >>");
    CPDF_GraphicsState moved;
    moved.SetCTM(GRPH_Matrix(1, 0, 0, 1, 100, 0));
    CPDE_Element f = CPDE_Element::MakeFormXObject("F", form, moved, none, res);
    // The form's matrix is part of its box even without the CTM: 0 to 10 doubled and moved by 5
    // gives 5 to 25. With the CTM, x moves by another 100.
    EXPECT_TRUE(CPDF_RectIs(f.BoundingBox(false), 5, 5, 25, 25));
    EXPECT_TRUE(CPDF_RectIs(f.BoundingBox(true), 105, 5, 125, 25));
    // The CTM differs from the one on the stack, so a level is opened and the matrix written. The
    // second write finds that state already in place and needs the Do alone.
    EXPECT_EQ(Write(f), "q\n1 0 0 1 100 0 cm\n/Fm2 Do\n");
    // The same form again gets the same name.
    EXPECT_EQ(Write(f), "/Fm2 Do\n");
}

TEST_F(CPDE_ElementTest, Images) {
    GLOB_Object image = Stream("<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 >>",
                               "abcdefgh");
    CPDF_GraphicsState gs;
    // An image fills the unit square, so this matrix alone sets its place and size: 100 by 50 at
    // (10, 20).
    gs.SetCTM(GRPH_Matrix(100, 0, 0, 50, 10, 20));
    CPDE_Element e = CPDE_Element::MakeImageXObject("I", image, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_TRUE(CPDF_RectIs(e.BoundingBox(true), 10, 20, 110, 70));
    EXPECT_TRUE(CPDF_RectIs(e.BoundingBox(false), 0, 0, 1, 1));
    double rx = 0, ry = 0;
    // Resolution is in samples per unit of page space: 4 samples over 100 units and 2 over 50 both
    // give 0.04.
    e.AsImage()->Resolution(rx, ry);
    EXPECT_DOUBLE_EQ(rx, 0.04);
    EXPECT_DOUBLE_EQ(ry, 0.04);
    EXPECT_TRUE(e.IsFilled());
    EXPECT_FALSE(e.AsImage()->IsImageMask());

    // An image paints with the state but not the fill colour; a mask with it.
    CPDF_GraphicsState red;
    red.SetFillColorSpace(CPDF_ColorSpace::DeviceRGB());
    red.SetFillColor(CPDF_Color(std::vector<double>{1, 0, 0}));
    CPDE_Element plain = CPDE_Element::MakeImageXObject("I", image, red, CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_EQ(Write(plain), "/Im1 Do\n");
    GLOB_Object mask = Stream("<< /Subtype /Image /Width 8 /Height 1 /ImageMask true >>", "\xF0");
    CPDE_Element stencil = CPDE_Element::MakeImageXObject("M", mask, red, CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_TRUE(stencil.AsImage()->IsImageMask());
    // The plain image left its red fill unwritten, so the stack still holds the default colour and
    // the mask has to write rg before it is painted.
    EXPECT_EQ(Write(stencil), "1 0 0 rg\n/Im2 Do\n");

    GLOB_Doc target = GLOB_Memory_Impl::NewDoc();
    GLOB_Object soft = Stream("<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                              ">>",
                              "a");
    soft.PutKey("SMask", Stream("<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                                "b"));
    CPDE_ImageXObjectElement withSoft("S", soft, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_TRUE(withSoft.HasMask());
    // The shape image is made in the document passed in, not in the one that holds the source
    // image, hence the check on the document it belongs to.
    GLOB_Object shape = withSoft.GetShapeImage(target);
    EXPECT_EQ(shape.GetDoc().GetImpl(), target.GetImpl());
    EXPECT_EQ(shape.GetInteger("Width"), 1);
    // Here the mask is a colour range instead of a second image: the sample 5 lies within 0 to 10
    // and is masked out, the sample 200 is not. The shape must come out as an image mask.
    GLOB_Object keyed = Stream("<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                               "/Mask [0 10] >>",
                               std::string("\x05\xC8", 2));
    CPDE_ImageXObjectElement withKey("K", keyed, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    GLOB_Object keyMask = withKey.GetShapeImage(target);
    EXPECT_TRUE(keyMask.GetBoolean("ImageMask", false));
}

TEST_F(CPDE_ElementTest, InlineImagesFollowWhatWasWrittenBefore) {
    CPDF_InlineImage inl(m_doc.ParseObject("<< /W 2 /H 2 /BPC 8 /CS /G >>"), CPDF_ResourcesDict(),
                         GLOB_StreamData(std::string("abcd")));
    CPDE_Element e = CPDE_Element::MakeInlineImage(inl, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    // One writer takes all three elements, because the point is how they join: BI has to start
    // after the path's f, and the next path has to start on a new line after EI.
    CPDF_TestWriter w;
    Path(CPDF_Op_f, -1, Square()).Write(*w, m_target, m_stack, m_open);
    e.Write(*w, m_target, m_stack, m_open);
    Path(CPDF_Op_f, -1, Square()).Write(*w, m_target, m_stack, m_open);
    EXPECT_EQ(w.Text(),
              "0 0 1 1 re\nf\nBI\n/W 2\n/H 2\n/BPC 8\n/CS /G\nID abcd\nEI\n0 0 1 1 re\nf\n");
}

TEST_F(CPDE_ElementTest, TextObjects) {
    CPDF_GraphicsState gs;
    CPDE_Element empty = CPDE_Element::MakeTextObject({}, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    // Unlike an empty path, a text object without strings still writes its BT and ET. Its box is
    // all zeros.
    EXPECT_EQ(Write(empty), "BT\nET\n");
    EXPECT_TRUE(CPDF_RectIs(empty.BoundingBox(true), 0, 0, 0, 0));

    CPDF_GraphicsState invisible;
    // Render mode 3 shows nothing, so the string neither fills, strokes nor clips.
    invisible.TextState().SetRenderMode(3);
    CPDE_Element s = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(a) Tj"), invisible),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_FALSE(s.IsFilled());
    EXPECT_FALSE(s.IsStroked());
    EXPECT_FALSE(s.IsClipping());

    // Marks opened inside the text object close before ET.
    CPDF_MarksList inner;
    inner.Append(CPDF_Mark("Span", GLOB_Object(), true));
    CPDE_Element mp = CPDE_Element::MakeMarkPoint(CPDF_Mark("X", GLOB_Object(), true), gs, CPDF_MarksList(),
                                                  CPDF_ResourcesDict());
    CPDE_Element marked = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(a) Tj"), gs),
                                                       inner, CPDF_ResourcesDict());
    CPDF_MarksList outer;
    outer.Append(CPDF_Mark("P", GLOB_Object(), true));
    CPDE_Element t = CPDE_Element::MakeTextObject({mp, marked}, gs, outer, CPDF_ResourcesDict());
    // The mark point comes before Span is opened, and Span is closed before ET so that marks and
    // text object nest properly. P was opened outside BT and gets no EMC here: it stays in the
    // list of open marks, which then counts 1.
    EXPECT_EQ(Write(t), "/P BMC\nBT\n/X MP\n/Span BMC\n(a) Tj\nEMC\nET\n");
    EXPECT_EQ(m_open.Count(), 1u);
    std::ostringstream os;
    t.Dump(os);
    EXPECT_EQ(os.str().rfind("\n***** Text Object Element *****\nSubelements: \n\n****CPDE Mark Point Element***\n", 0),
              0u);
}

TEST_F(CPDE_ElementTest, TextStringsWriteTheirState) {
    CPDF_GraphicsState gs;
    gs.TextState().SetCharSpacing(1);
    gs.TextState().SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 72, 700));
    CPDE_Element s = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_TJ, CPDF_OperandsOf("[(a) -500 (b)] TJ"), gs),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element t = CPDE_Element::MakeTextObject({s}, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    // Only what differs from the default state is written, and inside BT. The text matrix is a
    // pure move, so it comes out as Td rather than a full Tm.
    EXPECT_EQ(Write(t), "BT\n1 Tc\n72 700 Td\n[ (a) -500 (b) ] TJ\nET\n");
    std::ostringstream os;
    s.Dump(os);
    // The dump formats arrays differently from the content writer: there is no space before the
    // closing bracket.
    EXPECT_NE(os.str().find("Text String Operands   : [ (a) -500 (b)]\n"), std::string::npos) << os.str();
}

TEST_F(CPDE_ElementTest, TextThatClipsAndStrokes) {
    GLOB_Object helvetica = m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    CPDF_GraphicsState gs;
    gs.TextState().SetFont(CPDF_Font(helvetica));
    gs.TextState().SetFontSize(20);
    // Mode 7 adds the glyphs to the clip without painting them, so the strings are clipping but
    // not filled.
    gs.TextState().SetRenderMode(7);
    CPDF_GraphicsState second = gs;
    second.TextState().SetTextMatrix(GRPH_Matrix(1, 0, 0, 1, 0, 30));
    CPDE_Element a = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(A) Tj"), gs),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element b = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(B) Tj"), second),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    EXPECT_TRUE(a.IsClipping());
    EXPECT_FALSE(a.IsFilled());
    CPDE_Element t = CPDE_Element::MakeTextObject({a, b}, CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
    std::string text = Write(t);
    // The level is opened before BT because q may not stand inside a text object, and the clip
    // takes effect at ET.
    EXPECT_EQ(text.substr(0, 5), "q\nBT\n") << text;
    // The second string writes only its move of 30 up from the first line; render mode and font
    // are still in force and are not repeated.
    EXPECT_NE(text.find("7 Tr\n/F1 20 Tf\n(A) Tj\n0 30 Td\n(B) Tj\nET\n"), std::string::npos) << text;
    ASSERT_EQ(m_stack.Depth(), 2u);
    const CPDF_PathList& clip = m_stack.Top().GetClipPathList();
    // Both strings go into one path, so the clip is their union. Two separate clip paths would
    // intersect, and as the lines do not overlap, nothing would be left visible.
    ASSERT_EQ(clip.Count(), 1u);
    EXPECT_EQ(clip.At(0).GetFillRule(), 1);
    GRPH_Rect box = clip.At(0).BoundingBox();
    EXPECT_GT(box.y1, 40);  // the B on the line above is in the same path
    EXPECT_LT(box.y0, 1);

    // A stroked string under a translation grows by half the line width.
    CPDF_GraphicsState stroked = gs;
    stroked.TextState().SetRenderMode(1);
    stroked.SetLineWidth(4);
    stroked.SetCTM(GRPH_Matrix(1, 0, 0, 1, 300, 400));
    CPDE_Element s = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(A) Tj"), stroked),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    // The same string, only filled, serves as the measure, so the test needs no glyph sizes of its
    // own. The line width of 4 adds 2 on each side.
    CPDF_GraphicsState filled = stroked;
    filled.TextState().SetRenderMode(0);
    CPDE_Element f = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(A) Tj"), filled),
                                                  CPDF_MarksList(), CPDF_ResourcesDict());
    GRPH_Rect bs = s.BoundingBox(true);
    GRPH_Rect bf = f.BoundingBox(true);
    EXPECT_NEAR(bs.x0, bf.x0 - 2, 1e-9);
    EXPECT_NEAR(bs.y1, bf.y1 + 2, 1e-9);
    EXPECT_GT(bf.x0, 299);
    EXPECT_LT(bf.x1, 320);

    // The glyph iterator of a text object skips what is not a string.
    CPDE_Element mp = CPDE_Element::MakeMarkPoint(CPDF_Mark("X", GLOB_Object(), true), gs, CPDF_MarksList(),
                                                  CPDF_ResourcesDict());
    CPDE_Element ab = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("(AB) Tj"), filled),
                                                   CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element none = CPDE_Element::MakeTextString(CPDF_TextString(CPDF_Op_Tj, CPDF_OperandsOf("() Tj"), filled),
                                                     CPDF_MarksList(), CPDF_ResourcesDict());
    // Puts a mark point first and empty strings before and between the others, so the iterator has
    // to pass them both at the start and midway. The glyphs left are A and B from one string and A
    // from the other, 3 in all.
    CPDE_Element obj =
        CPDE_Element::MakeTextObject({mp, none, ab, none, f}, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    int glyphs = 0;
    for (CPDE_TextObjectElement::GlyphIterator it(*obj.AsTextObject()); !it.AtEnd(); it.Next()) {
        EXPECT_TRUE(it.IsFilled());
        EXPECT_TRUE(it.HasGlyphOutlines());
        ++glyphs;
    }
    EXPECT_EQ(glyphs, 3);
    // The box is the union of the two strings that show glyphs. If the mark point or the empty
    // strings added a box at the origin, it would stretch from near (300, 400) down to (0, 0).
    EXPECT_TRUE(CPDF_RectIs(obj.BoundingBox(true), std::min(bf.x0, ab.BoundingBox(true).x0), std::min(bf.y0, ab.BoundingBox(true).y0),
                            std::max(bf.x1, ab.BoundingBox(true).x1), std::max(bf.y1, ab.BoundingBox(true).y1)));
}

TEST_F(CPDE_ElementTest, CountsAreNotLimitedToSixteenBits) {
    CPDE_Element e = Path(CPDF_Op_f, -1, Square());
    // With e itself this makes 70001 handles on one element. A 16-bit count would wrap to 70001 -
    // 65536 = 4465, and clearing the vector would then free the element while e still refers to
    // it.
    std::vector<CPDE_Element> copies(70000, e);
    CPDF_GraphicsState gs;
    std::vector<CPDF_GraphicsState> states(70000, gs);
    EXPECT_EQ(gs.GetRefCount(), 70001);
    copies.clear();
    EXPECT_EQ(e.Type(), CPDE_PathType);
    EXPECT_NE(e.AsPath(), nullptr);
}
