// The outlines drawn around the unique elements of a compare: which elements
// get one, of which shape, width and dash, blends as one rectangle, stencil
// masks painted again, everything cut to the page, and every element passed
// on exactly once.
#include <iterator>

#include "../../../pdflib/tests/CPDE/CPDE_ParseTestSupport.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_DeviceRGBColorSpace.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "FONT/FONT_ResourceContext.h"
#include "MERG/MERG_ElementHasMarkPredicate.h"
#include "MERG/MERG_OutlineElementProcessor.h"

namespace {

// Counts what reaches it, by type.
class Collector : public CPDE_ElementProcessorBase {
public:
    explicit Collector(int* count) : m_count(count) {}
    void ProcessElement(CPDE_Element&) override { ++*m_count; }
    CPDE_ElementProcessorBase* Clone() const override { return new Collector(*this); }

private:
    int* m_count;
};

class MERG_OutlineTest : public CPDE_ParseTest {
protected:
    MERG_OutlineTest() {
        m_unique.Append(CPDF_Mark("OC", m_doc.ParseObject("<< /Type /OCG /Name (unique) >>"), false));
        m_common.Append(CPDF_Mark("OC", m_doc.ParseObject("<< /Type /OCG /Name (common) >>"), false));
        const double green[3] = {0, 1, 0};
        m_space = CPDF_ColorSpace(
            CPDF_SeparationColorSpace(m_doc, "Differences", CPDF_ColorSpace::DeviceRGB(), CPDF_Color(green), true));
        m_color = CPDF_Color(1);
        m_color.SetComponent(0, 1.0);
    }
    // Runs the elements of the content through an outline processor, the
    // ones of `common` (by index) in the common layer and the others in the
    // unique layer; answers the elements of the outline stream.
    std::vector<CPDE_Element> Outline(const std::string& content, const std::vector<std::size_t>& common = {},
                                      const std::function<void(std::vector<CPDE_Element>&)>& change = nullptr) {
        // Read with a font context, so that fonts give their glyph outlines.
        std::vector<CPDE_Element> in;
        FONT_ResourceContext context;
        CPDE_ElementParser reader(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll, &context);
        while (reader.ParseNext()) in.push_back(reader.Current());
        if (change) change(in);
        GLOB_StreamData stream(GLOB_Object(), GLOB_Object(), 0);
        m_outlineResources = m_doc.NewDict(2, true);
        MERG_OutlineElementProcessor processor(MERG_ElementHasMarkPredicate(m_unique), m_space, m_color,
                                               GRPH_Rect(0, 0, 100, 100), stream, m_outlineResources);
        m_passed = 0;
        processor.SetNext(new Collector(&m_passed));
        for (std::size_t i = 0; i < in.size(); ++i) {
            const bool isCommon = std::find(common.begin(), common.end(), i) != common.end();
            in[i].SetMarks(isCommon ? m_common : m_unique);
            // The strings of a text object carry the layer of their own, as
            // the compare's page writer gives them.
            if (const CPDE_TextObjectElement* text = in[i].AsTextObject())
                for (CPDE_TextObjectElement::Iterator it(*text); !it.AtEnd(); it.Next())
                    it.Current().SetMarks(isCommon ? m_common : m_unique);
            in[i].Dispatch(processor);
        }
        processor.Finish();
        m_given = static_cast<int>(in.size());
        CPDE_ElementParser parser(stream, m_outlineResources, CPDF_ContentParser::kAll);
        std::vector<CPDE_Element> out;
        while (parser.ParseNext()) out.push_back(parser.Current());
        return out;
    }
    static void ExpectBox(const CPDE_Element& e, double x0, double y0, double x1, double y1) {
        GRPH_Rect box = e.BoundingBox(true);
        EXPECT_NEAR(box.x0, x0, 0.01);
        EXPECT_NEAR(box.y0, y0, 0.01);
        EXPECT_NEAR(box.x1, x1, 0.01);
        EXPECT_NEAR(box.y1, y1, 0.01);
    }
    void ExpectStroke(const CPDE_Element& e, double width) {
        ASSERT_EQ(e.Type(), CPDE_PathType);
        EXPECT_EQ(e.AsPath()->PaintOperator(), CPDF_Op_S);
        EXPECT_NEAR(e.GraphicsState().GetLineWidth(), width, 1e-9);
        EXPECT_EQ(e.GraphicsState().GetStrokeColorSpace().GetColorants(), std::vector<std::string>{"Differences"});
        EXPECT_FALSE(e.GraphicsState().GetStrokeOverprint());
    }
    CPDF_MarksList m_unique, m_common;
    CPDF_ColorSpace m_space;
    CPDF_Color m_color;
    GLOB_Object m_outlineResources;
    int m_passed = 0;
    int m_given = 0;
};

TEST_F(MERG_OutlineTest, PathsAreOutlinedAlongThemselves) {
    std::vector<CPDE_Element> out =
        Outline("10 10 20 20 re f 4 w [3 2] 0 d 50 50 m 80 50 l S 1 0 0 1 5 5 cm 0 0 10 10 re B");
    ASSERT_EQ(out.size(), 3u);
    ExpectStroke(out[0], 0);  // only filled: width 0 along the same path
    ExpectBox(out[0], 10, 10, 30, 30);
    ExpectStroke(out[1], 4);  // stroked: the element's width and dash
    EXPECT_EQ(out[1].GraphicsState().GetDashPattern().Count(), 2u);
    ExpectStroke(out[2], 4);  // filled and stroked, under the element's transformation
    ExpectBox(out[2], 3, 3, 17, 17);
    EXPECT_EQ(out[2].GraphicsState().GetCTM(), GRPH_Matrix(1, 0, 0, 1, 5, 5));
    EXPECT_EQ(m_passed, m_given);
}

// Outlines of fills under alternating transformations, and a stroke (its
// own width) between fills: each outline has its element's transformation
// and width, whatever the outline before it had.
TEST_F(MERG_OutlineTest, EachOutlineKeepsItsElementsTransformationAndWidth) {
    std::vector<CPDE_Element> out = Outline(
        "q 2 0 0 2 0 0 cm 0 0 5 5 re f Q 0 0 5 5 re f q 2 0 0 2 0 0 cm 0 0 5 5 re f Q 0 0 5 5 re f "
        "3 w 0 0 5 5 re S 0 0 5 5 re f q 2 0 0 2 0 0 cm 0 0 5 5 re S Q 0 0 5 5 re f");
    // A stroke's box grows by half its width, under its transformation.
    struct Expected {
        double scale, width, lo, hi;
    };
    const Expected expected[] = {{2, 0, 0, 10},     {1, 0, 0, 5}, {2, 0, 0, 10},  {1, 0, 0, 5},
                                 {1, 3, -1.5, 6.5}, {1, 0, 0, 5}, {2, 3, -3, 13}, {1, 0, 0, 5}};
    ASSERT_EQ(out.size(), std::size(expected));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectStroke(out[i], expected[i].width);
        EXPECT_EQ(out[i].GraphicsState().GetCTM(), GRPH_Matrix(expected[i].scale, 0, 0, expected[i].scale, 0, 0));
        ExpectBox(out[i], expected[i].lo, expected[i].lo, expected[i].hi, expected[i].hi);
    }
    EXPECT_EQ(m_passed, m_given);
}

TEST_F(MERG_OutlineTest, CommonAndUnpaintedElementsGetNoOutline) {
    std::vector<CPDE_Element> out = Outline("10 10 20 20 re f 40 40 10 10 re f", {0}, [](std::vector<CPDE_Element>& in) {
        in.push_back(CPDE_Element::MakePath(CPDF_Op_n, -1, in[1].AsPath()->GetPath(), in[1].GraphicsState(),
                                            CPDF_MarksList(), in[1].Resources()));
    });
    ASSERT_EQ(out.size(), 1u);  // the unique filled box only
    ExpectBox(out[0], 40, 40, 50, 50);
    EXPECT_EQ(m_passed, 3);
}

TEST_F(MERG_OutlineTest, ABlendIsOneRectangleCutToThePageAndTheLastClip) {
    std::string content;
    for (int i = 0; i < 19; ++i) content += std::to_string(10 + 5 * i) + " 10 5 20 re f\n";
    content += "0 0 98 98 re W n 105 10 5 20 re f\n";  // the last member, partly outside the page and its clip
    std::vector<CPDE_Element> out = Outline(content, {}, [](std::vector<CPDE_Element>& in) {
        for (std::size_t i = 0; i + 1 < in.size(); ++i) in[i].AsPath()->SetBlendCode(7);
        in.back().AsPath()->SetBlendCodeNegated(7);
    });
    ASSERT_EQ(out.size(), 1u);
    ExpectStroke(out[0], 0);
    ExpectBox(out[0], 10, 10, 98, 30);
    EXPECT_EQ(m_passed, m_given);
}

TEST_F(MERG_OutlineTest, ImagesFormsAndShadingsGetTheirArea) {
    Put("XObject", "Im1", Image("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x10\x20\x30\x40"));
    Put("XObject", "Mk1", Image("/Width 8 /Height 1 /BitsPerComponent 1 /ImageMask true /Interpolate true", "\xAA"));
    Put("Shading", "Sh1",
        m_doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [10 0 40 0] /Extend [true true] "
                          "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"));
    std::vector<CPDE_Element> out =
        Outline("q 20 0 0 20 90 90 cm /Im1 Do Q q 30 0 0 10 10 60 cm /Mk1 Do Q q 0 0 50 50 re W n /Sh1 sh Q",
                {}, nullptr);
    ASSERT_EQ(out.size(), 3u);
    ExpectStroke(out[0], 0);  // the image's box, cut to the page
    ExpectBox(out[0], 90, 90, 100, 100);
    ASSERT_EQ(out[1].Type(), CPDE_ImageXObjectType);  // the mask painted again
    EXPECT_TRUE(out[1].AsImage()->IsImageMask());
    EXPECT_FALSE(out[1].AsImage()->GetParams().GetInterpolate());
    EXPECT_EQ(out[1].GraphicsState().GetFillColorSpace().GetColorants(), std::vector<std::string>{"Differences"});
    ExpectBox(out[1], 10, 60, 40, 70);
    ExpectStroke(out[2], 0);  // what the shading paints, its extensions cut to its clip
    ExpectBox(out[2], 0, 0, 50, 50);
    EXPECT_EQ(m_passed, m_given);
}

TEST_F(MERG_OutlineTest, TextIsOutlinedAlongItsGlyphsWhenTheFontHasOutlines) {
    Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    GLOB_Object type3 =
        m_doc.ParseObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                          "/Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>");
    GLOB_Object procs = m_doc.NewDict(1, false);
    procs.PutKey("a", Stream("<< >>", "1000 0 d0 0 0 1000 1000 re f"));
    type3.PutKey("CharProcs", procs);
    Put("Font", "T3", type3);
    std::vector<CPDE_Element> out = Outline("BT /F1 20 Tf 10 10 Td (Hi) Tj ET BT /T3 10 Tf 50 50 Td (a) Tj ET");
    ASSERT_EQ(out.size(), 1u);  // the Type 3 string has no glyph outlines
    ExpectStroke(out[0], 0);
    GRPH_Rect box = out[0].BoundingBox(true);
    EXPECT_GT(box.x0, 9);
    EXPECT_LT(box.x1, 40);
    EXPECT_EQ(m_passed, 2);
}

// The predicate answers for the list an element carries now: lists shared
// by many elements, a list changed after it was tested, and one built anew
// with equal marks.
TEST_F(MERG_OutlineTest, ThePredicateFollowsTheElementsLists) {
    MERG_ElementHasMarkPredicate unique(m_unique);
    CPDE_Element a = Parse("0 0 10 10 re f").front(), b = Parse("5 5 10 10 re f").front();
    CPDF_MarksList grown = m_common;
    CPDF_MarksList rebuilt;
    rebuilt.Append(m_unique.At(0));
    const CPDF_MarksList none;
    struct Step {
        CPDE_Element* element;
        const CPDF_MarksList* marks;
        bool expected;
    } steps[] = {
        {&a, &m_unique, true},  {&b, &m_unique, true}, {&b, &m_common, false}, {&a, &m_unique, true},
        {&a, &grown, false},    {&a, &m_common, false}, {&a, &rebuilt, true},  {&b, &none, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].element->SetMarks(*steps[i].marks);
        EXPECT_EQ(unique.Test(*steps[i].element), steps[i].expected) << i;
        // The list that was common gains the unique mark once tested.
        if (steps[i].marks == &grown) {
            grown.Append(m_unique.At(0));
            EXPECT_FALSE(unique.Test(a)) << "the element keeps the list it was given";
            a.SetMarks(grown);
            EXPECT_TRUE(unique.Test(a));
        }
    }
}

}  // namespace
