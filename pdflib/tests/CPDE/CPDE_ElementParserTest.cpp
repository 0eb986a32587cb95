// The element parser: operators to elements, marked content around text
// objects, processors that hold elements back, and the flattening of forms,
// tiling-pattern cells and Type 3 glyph procedures, with limits on nesting.
#include <gtest/gtest.h>

#include <algorithm>

#include "../CPDF/CPDF_ContentTestUtil.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_MarkPointElement.h"
#include "CPDE/CPDE_RawElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDE_ParseTestSupport.h"
#include "CPDF/CPDF_PathList.h"
#include "GLIB/GLIB_Trace.h"

#ifdef __SANITIZE_ADDRESS__
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

class ElementParserTest : public CPDE_ParseTest {};

// Holds every element back until Finish.
class HoldBack : public CPDE_ElementProcessorBase {
public:
    void ProcessElement(CPDE_Element& e) override { m_held.push_back(e); }
    void Finish() override {
        std::vector<CPDE_Element> held;
        held.swap(m_held);
        for (CPDE_Element& e : held) PassToNext(e);
        ++*m_finishes;
    }
    CPDE_ElementProcessorBase* Clone() const override { return new HoldBack(*this); }
    std::vector<CPDE_Element> m_held;
    int* m_finishes = nullptr;
};

const CPDE_PathElement& PathOf(const CPDE_Element& e) { return *e.AsPath(); }

// The bytes the program holds allocated now (the sanitizers' count when they
// run, else the C library's).
std::size_t AllocatedBytes() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

TEST_F(ElementParserTest, PaintingOperatorsAndClips) {
    EXPECT_TRUE(Parse("BT ET").empty());
    EXPECT_TRUE(Parse("f").empty());  // nothing painted over an empty path
    auto e = Parse("0 0 m 10 0 l n 0 0 5 5 re W n 1 1 2 2 re f");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(PathOf(e[0]).PaintOperator(), CPDF_Op_n);
    EXPECT_EQ(PathOf(e[0]).ClipOperator(), -1);
    EXPECT_EQ(PathOf(e[1]).ClipOperator(), CPDF_Op_W);
    EXPECT_EQ(PathOf(e[2]).ClipOperator(), -1);
    // The clip of W applies from the next element on.
    EXPECT_EQ(e[2].GraphicsState().GetClipPathList().Count(), 1u);
}

// Path elements hold a copy of their points sized to them: a caller that
// keeps a whole page of elements (matching does) holds no parser-sized
// buffers, and the elements never share the parser's path.
TEST_F(ElementParserTest, PathElementsHoldTheirOwnPointsOnly) {
    auto e = Parse("0 0 5 5 re f 1 1 m 2 2 l 3 1 l h S 0 0 m 1 0 l 1 1 l 0 1 l 2 2 l 3 3 l 4 4 l 5 5 l 6 6 l f");
    ASSERT_EQ(e.size(), 3u);
    for (const CPDE_Element& element : e) {
        const CPDF_Path& path = PathOf(element).GetPath();
        EXPECT_EQ(path.GetCore().m_points.Capacity(), static_cast<std::size_t>(path.GetPointCount()));
        EXPECT_EQ(path.GetCore().m_operators.Capacity(), static_cast<std::size_t>(path.GetOperatorCount()));
    }
    EXPECT_EQ(PathOf(e[0]).GetPath().GetPointCount(), 3);
    EXPECT_EQ(PathOf(e[1]).GetPath().GetOperatorCount(), 4);
    EXPECT_EQ(PathOf(e[2]).GetPath().GetPointCount(), 9);
    EXPECT_NE(&PathOf(e[0]).GetPath().GetCore(), &PathOf(e[1]).GetPath().GetCore());
}

// Elements found under the same resources share one record of them; a form
// with resources of its own gives its elements another, and changing one
// element's resources leaves the others' as they were.
TEST_F(ElementParserTest, ElementsShareTheirResourcesRecord) {
    GLOB_Object own = m_doc.NewDict(1, true);
    Put("XObject", "Fm", Form("0 0 4 4 re f", "", own));
    auto e = Parse("0 0 5 5 re f BT ET 1 1 2 2 re S /Fm Do 3 3 1 1 re f",
                   [](CPDE_ElementParser& p) { p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll()); });
    ASSERT_EQ(e.size(), 4u);
    auto shared = [&](std::size_t a, std::size_t b) {
        return e[a].Object()->SharedResources().SharesRecordWith(e[b].Object()->SharedResources());
    };
    EXPECT_TRUE(shared(0, 1));
    EXPECT_TRUE(shared(0, 3));
    EXPECT_FALSE(shared(0, 2));  // the form's own resources
    EXPECT_TRUE(e[0].Resources().GetObject().IsSameHandle(m_resources));
    EXPECT_TRUE(e[2].Resources().GetObject().IsSameHandle(own));

    e[1].WritableResources().Reset(own);
    EXPECT_FALSE(shared(0, 1));
    EXPECT_TRUE(e[1].Resources().GetObject().IsSameHandle(own));
    EXPECT_TRUE(e[0].Resources().GetObject().IsSameHandle(m_resources));
    EXPECT_TRUE(e[3].Resources().GetObject().IsSameHandle(m_resources));
    // A clone shares the record until either side changes it.
    CPDE_Element clone = e[0].Clone();
    EXPECT_TRUE(clone.Object()->SharedResources().SharesRecordWith(e[0].Object()->SharedResources()));
    clone.WritableResources().Reset(own);
    EXPECT_TRUE(e[0].Resources().GetObject().IsSameHandle(m_resources));
}

// Elements painted in the same state share its core, whichever state came
// between; a state that differs in one value has a core of its own, and
// every element reads the values it was painted with.
TEST_F(ElementParserTest, ElementsOfOneStateShareItsCore) {
    auto e = Parse("1 0 0 0 k 0 0 1 1 re f 0 1 0 0 k 2 0 1 1 re f 1 0 0 0 k 4 0 1 1 re f "
                   "0 1 0 0 k 6 0 1 1 re f 2 w 8 0 1 1 re f 1 w 0 1 0 0 k 10 0 1 1 re f");
    ASSERT_EQ(e.size(), 6u);
    const int state[6] = {0, 1, 0, 1, 2, 1};
    for (std::size_t i = 0; i < e.size(); ++i)
        for (std::size_t j = 0; j < e.size(); ++j)
            EXPECT_EQ(e[i].GraphicsState().SharesCoreWith(e[j].GraphicsState()), state[i] == state[j]) << i << j;
    EXPECT_EQ(e[2].GraphicsState().GetFillColor().GetComponent(0), 1.0);
    EXPECT_EQ(e[3].GraphicsState().GetFillColor().GetComponent(1), 1.0);
    EXPECT_EQ(e[4].GraphicsState().GetLineWidth(), 2.0);
    EXPECT_EQ(e[5].GraphicsState().GetLineWidth(), 1.0);
}

TEST_F(ElementParserTest, MarksAroundTextObjects) {
    GLOB_TraceCapture capture;
    // EMC inside a text object with no mark open anywhere.
    auto a = Parse("BT (x) Tj EMC ET");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].AsTextObject()->Count(), 1u);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "ignoring premature termination of mark."));
    Parse("EMC");
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Ignoring mismatched BDC/BMC and EMC operator."));

    // P opened before BT survives an EMC inside the text object.
    auto b = Parse("/P BMC BT (x) Tj EMC ET 0 0 1 1 re f EMC");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].Marks().Count(), 1u);

    // P opened inside and never closed: ET removes it; only the string carries it.
    capture.Lines().clear();
    auto c = Parse("BT (x) Tj /P BMC (y) Tj ET 0 0 1 1 re f");
    ASSERT_EQ(c.size(), 2u);
    const CPDE_TextObjectElement* t = c[0].AsTextObject();
    EXPECT_EQ(c[0].Marks().Count(), 0u);
    EXPECT_EQ(t->SubElements()[0].Marks().Count(), 0u);
    EXPECT_EQ(t->SubElements()[1].Marks().Count(), 1u);
    EXPECT_EQ(c[1].Marks().Count(), 0u);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "terminating nested marks."));

    // P outside, Q inside: the object carries P, the string only Q.
    auto d = Parse("/P BMC BT /Q BMC (x) Tj EMC ET EMC");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].Marks().Count(), 1u);
    EXPECT_EQ(d[0].Marks().At(0).Tag(), "P");
    const CPDE_Element& s = d[0].AsTextObject()->SubElements()[0];
    ASSERT_EQ(s.Marks().Count(), 1u);
    EXPECT_EQ(s.Marks().At(0).Tag(), "Q");

    capture.Lines().clear();
    auto m = Parse("5 MP /T MP");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].AsMarkPoint()->GetTag(), "T");
}

TEST_F(ElementParserTest, FormsWholeOrFlattened) {
    Put("XObject", "Fm", Form("0 0 4 4 re f 1 1 2 2 re S", "/Matrix [2 0 0 2 100 0]"));
    auto whole = Parse("q 1 0 0 1 5 5 cm /Fm Do Q");
    ASSERT_EQ(Types(whole), std::vector<int>{CPDE_FormXObjectType});

    auto flat = Parse("/Fm Do 1 0 0 1 50 0 cm /Fm Do",
                      [](CPDE_ElementParser& p) { p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll()); });
    ASSERT_EQ(Types(flat), (std::vector<int>{CPDE_PathType, CPDE_PathType, CPDE_PathType, CPDE_PathType}));
    EXPECT_TRUE(CPDF_MatrixIs(flat[0].GraphicsState().GetCTM(), 2, 0, 0, 2, 100, 0));
    EXPECT_TRUE(CPDF_MatrixIs(flat[2].GraphicsState().GetCTM(), 2, 0, 0, 2, 150, 0));
    // The form's box, mapped to the page, clips its content.
    ASSERT_EQ(flat[0].GraphicsState().GetClipPathList().Count(), 1u);
    EXPECT_TRUE(CPDF_RectIs(flat[0].GraphicsState().GetClipPathList().BoundingBox(), 100, 0, 120, 20, 1e-6));

    Put("XObject", "Odd", Stream("<< /Type /XObject /Subtype /Foo >>", ""));
    GLOB_TraceCapture capture;
    auto odd = Parse("/Odd Do /Missing Do");
    ASSERT_EQ(Types(odd), (std::vector<int>{CPDE_RawType, CPDE_RawType}));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_INFO,
                                            "XObject Odd is not image and not form - processed as raw element."));
}

TEST_F(ElementParserTest, SelfReferencingContentEndsWithAnError) {
    GLOB_Object res = m_doc.NewDict(1);
    GLOB_Object self = Form("0 0 1 1 re f /Me Do", "", res);
    GLOB_Object xo = m_doc.NewDict(1);
    xo.PutKey("Me", self);
    res.PutKey("XObject", xo);
    Put("XObject", "Me", self);
    EXPECT_EQ(ThrownCode([&] {
                  Parse("/Me Do", [](CPDE_ElementParser& p) {
                      p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
                  });
              }),
              1128037);
    // With read problems collected, the parse ends at the bound all the
    // same, and says so.
    CPDE_ElementParser deep(GLOB_StreamData(std::string("/Me Do")), m_resources, CPDF_ContentParser::kAll);
    deep.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
    deep.CollectReadProblems();
    deep.ParseAll();
    ASSERT_EQ(deep.ReadProblems().size(), 1u);
    EXPECT_NE(deep.ReadProblems()[0].find("content nested more than 48 levels deep"), std::string::npos)
        << deep.ReadProblems()[0];

    // A pattern whose cell fills with itself.
    GLOB_Object cell = Tiling("/Pattern cs /Me scn 0 0 10 10 re f", 1, 10, 10);
    GLOB_Object cellRes = m_doc.NewDict(1);
    GLOB_Object pats = m_doc.NewDict(1);
    pats.PutKey("Me", cell);
    cellRes.PutKey("Pattern", pats);
    cell.PutKey("Resources", cellRes);
    Put("Pattern", "Me", cell);
    EXPECT_EQ(ThrownCode([&] {
                  Parse("/Pattern cs /Me scn 0 0 5 5 re f",
                        [](CPDE_ElementParser& p) { p.SetPredicate3(CPDE_ElementParser::FlattenAll()); });
              }),
              1128037);
}

// With read problems collected, a stream that cannot be read on ends where
// it breaks off and one operator whose resource cannot be made is left out;
// the parse goes on after either, and each problem is told once with the
// stream (or object) and why. Without them collected such errors end the
// parse as before.
TEST_F(ElementParserTest, ReadProblemsEndTheirStreamOrObjectAndAreTold) {
    Put("XObject", "Bad", m_doc.NewStream(GLOB_StreamData(std::string("not deflated"), m_doc.NewName("FlateDecode")),
                                          m_doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>")));
    Put("Font", "F9", m_doc.ParseObject("7"));
    const std::string a = "0 0 1 1 re f ", b = " 2 2 1 1 re f";
    struct Case {
        const char* what;
        std::string content;
        std::size_t paths;    // painted paths read
        const char* problem;  // the one problem told, from its start
    } cases[] = {
        {"a form whose data does not decode", a + "/Bad Do /Bad Do" + b, 2, "form Bad (object "},
        {"an unknown operator ends the stream", a + "foo" + b, 1,
         "content stream: Error parsing page contents in state Page Description: Unknown operator encountered, "
         "operator foo"},
        {"an array never closed", "[ " + a + b, 2,
         "content stream: an array or dictionary opened before the operator re at offset "},
        {"a font that cannot be made", a + "BT /F9 12 Tf (x) Tj ET" + b, 2, "content stream: font F9: "},
        {"sound content", a + b, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDE_ElementParser parser(GLOB_StreamData(c.content), m_resources, CPDF_ContentParser::kAll);
        parser.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
        parser.CollectReadProblems();
        std::size_t paths = 0;
        while (parser.ParseNext()) paths += parser.Current().Type() == CPDE_PathType;
        EXPECT_EQ(paths, c.paths);
        if (!c.problem) {
            EXPECT_TRUE(parser.ReadProblems().empty());
            continue;
        }
        ASSERT_EQ(parser.ReadProblems().size(), 1u);
        EXPECT_EQ(parser.ReadProblems()[0].rfind(c.problem, 0), 0u) << parser.ReadProblems()[0];
    }
    EXPECT_EQ(ThrownCode([&] {
                  Parse(a + "/Bad Do" + b, [](CPDE_ElementParser& p) {
                      p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
                  });
              }),
              1130012);
}

TEST_F(ElementParserTest, TilingCellsReplaceAPatternFill) {
    Put("Pattern", "P", Tiling("0 0 5 5 re f", 1, 10, 10));
    // A rectangle meeting 2 x 3 cells: six copies of the cell, bottom row
    // first, left to right; the stroke of B follows as S.
    auto e = Parse("/Pattern cs /P scn 2 2 15 25 re B",
                   [](CPDE_ElementParser& p) { p.SetPredicate3(CPDE_ElementParser::FlattenAll()); });
    ASSERT_EQ(e.size(), 7u);
    double lastX = -1, lastY = -1;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(e[static_cast<size_t>(i)].Type(), CPDE_PathType);
        const GRPH_Matrix& m = e[static_cast<size_t>(i)].GraphicsState().GetCTM();
        EXPECT_TRUE(m.f > lastY || (m.f == lastY && m.e > lastX)) << i;
        lastX = m.e;
        lastY = m.f;
        // Each cell is clipped to the painted area and to its own box.
        EXPECT_EQ(e[static_cast<size_t>(i)].GraphicsState().GetClipPathList().Count(), 2u);
    }
    EXPECT_EQ(PathOf(e[6]).PaintOperator(), CPDF_Op_S);

    // Without the predicate: one path element.
    EXPECT_EQ(Parse("/Pattern cs /P scn 2 2 15 25 re f").size(), 1u);
}

TEST_F(ElementParserTest, TilingStepsThatCannotBeFlattenedAreRefused) {
    GLOB_TraceCapture capture;
    Put("Pattern", "Zero", Tiling("0 0 5 5 re f", 1, 0, 10));
    Put("Pattern", "Tiny", Tiling("0 0 5 5 re f", 1, 0.001, 0.001));
    auto setup = [](CPDE_ElementParser& p) { p.SetPredicate3(CPDE_ElementParser::FlattenAll()); };
    for (const char* name : {"Zero", "Tiny"}) {
        auto e = Parse(std::string("/Pattern cs /") + name + " scn 0 0 500 500 re f", setup);
        ASSERT_EQ(e.size(), 1u) << name;
        EXPECT_EQ(PathOf(e[0]).PaintOperator(), CPDF_Op_f);
    }
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "is not flattened"));
}

// The cells of a large pattern fill are read one after another: a cell's
// content is opened when the parse reaches the cell, not when the fill is
// met (every cell open at once took memory and time per cell before the
// first element came out).
TEST_F(ElementParserTest, PatternCellsAreOpenedWhenReached) {
    Put("Pattern", "P", Tiling("0 0 0.5 0.5 re f", 1, 1, 1));
    CPDE_ElementParser parser(GLOB_StreamData(std::string("/Pattern cs /P scn 0 0 50 50 re f")), m_resources,
                              CPDF_ContentParser::kAll);
    parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
    const std::size_t before = AllocatedBytes();
    ASSERT_TRUE(parser.ParseNext());
    const std::size_t after = AllocatedBytes();
    // A waiting cell keeps its place and state (under 2 KB); an open one
    // held its whole parser (over 10 KB, far more over a host document).
    EXPECT_LT(after - std::min(after, before), std::size_t{10} << 20);
    // Every cell meeting the area inside still comes out: 50 x 50 cells.
    int cells = 1;
    while (parser.ParseNext()) ++cells;
    EXPECT_EQ(cells, 50 * 50);
}

TEST_F(ElementParserTest, UncolouredCellsTakeTheGivenColour) {
    Put("Pattern", "U", Tiling("0 0 5 5 re f", 2, 10, 10));
    Put("ColorSpace", "PC", m_doc.ParseObject("[/Pattern /DeviceCMYK]"));
    auto e = Parse("/PC cs 0 1 0 0 /U scn 0 0 8 8 re f",
                   [](CPDE_ElementParser& p) { p.SetPredicate3(CPDE_ElementParser::FlattenAll()); });
    ASSERT_EQ(e.size(), 1u);
    const CPDF_GraphicsState& gs = e[0].GraphicsState();
    EXPECT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    ASSERT_EQ(gs.GetFillColor().NumComponents(), 4);
    EXPECT_EQ(gs.GetFillColor().GetComponent(1), 1.0);
}

TEST_F(ElementParserTest, ImagesInsideTextObjectsKeepPaintOrder) {
    Put("XObject", "Im", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    auto e = Parse("BT (a) Tj /Im Do (b) Tj ET");
    ASSERT_EQ(Types(e), (std::vector<int>{CPDE_TextObjectType, CPDE_ImageXObjectType, CPDE_TextObjectType}));
    EXPECT_EQ(e[0].AsTextObject()->Count(), 1u);
    EXPECT_EQ(e[2].AsTextObject()->Count(), 1u);
}

TEST_F(ElementParserTest, HeldBackElementsComeAfterTheLastAndFinishRunsAgain) {
    int finishes = 0;
    HoldBack hold;
    hold.m_finishes = &finishes;
    auto e = Parse("0 0 1 1 re f 0 0 2 2 re f", [&](CPDE_ElementParser& p) { EXPECT_EQ(p.AddProcessor(hold), 0); });
    EXPECT_EQ(e.size(), 2u);
    EXPECT_EQ(finishes, 2);  // the second call releases nothing
}

TEST_F(ElementParserTest, FlatteningReplacesType3Text) {
    // A Type 3 font with one glyph procedure that fills a square.
    GLOB_Object proc = Stream("<< >>", "0 0 d0 0 0 1000 1000 re f");
    GLOB_Object procs = m_doc.NewDict(1);
    procs.PutKey("sq", proc);
    GLOB_Object font = m_doc.ParseObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /FirstChar 97 /LastChar 97 /Widths [1000] /Encoding << /Differences [97 /sq] >> >>");
    font.PutKey("CharProcs", procs);
    Put("Font", "T3", font);
    auto plain = Parse("BT /T3 12 Tf (aaa) Tj ET");
    ASSERT_EQ(Types(plain), std::vector<int>{CPDE_TextObjectType});

    auto flat = Parse("BT /T3 12 Tf (aaa) Tj ET",
                      [](CPDE_ElementParser& p) { p.SetPredicate1(CPDE_ElementParser::FlattenAll()); });
    ASSERT_EQ(Types(flat), (std::vector<int>{CPDE_PathType, CPDE_PathType, CPDE_PathType}));
    // In string order, 12 units apart.
    EXPECT_NEAR(flat[1].BoundingBox(true).x0 - flat[0].BoundingBox(true).x0, 12, 1e-6);
    EXPECT_NEAR(flat[2].BoundingBox(true).x0 - flat[1].BoundingBox(true).x0, 12, 1e-6);
}

// A text object left open where a stream ends is painted there: at the end
// of the page, and at the end of a flattened form, before what follows the
// form.
TEST_F(ElementParserTest, TextLeftOpenAtTheEndIsPainted) {
    GLOB_TraceCapture capture;
    Put("Font", "F1", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    Put("XObject", "Fm", Form("BT /F1 10 Tf (inner) Tj", "/Resources << /Font << /F1 << /Type /Font "
                                                          "/Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
    const int text = CPDE_TextObjectType, path = CPDE_PathType, form = CPDE_FormXObjectType;
    struct Case {
        const char* content;
        bool flatten;
        std::vector<int> types;
        std::vector<std::string> shown;  // the strings of the text objects, in order
    };
    const Case cases[] = {
        {"BT /F1 10 Tf 10 10 Td (x) Tj", false, {text}, {"x"}},
        {"0 0 m 5 5 l S BT /F1 10 Tf (x) Tj (y) '", false, {path, text}, {"x", "y"}},
        {"q BT /F1 10 Tf (x) Tj", false, {text}, {"x"}},
        {"/P BMC BT /F1 10 Tf /T BMC (x) Tj", false, {text}, {"x"}},
        {"BT /F1 10 Tf", false, {}, {}},
        {"/Fm Do 0 0 m 5 5 l S", true, {text, path}, {"inner"}},
        {"/Fm Do 0 0 m 5 5 l S", false, {form, path}, {}},
        {"BT /F1 10 Tf (x) Tj /Fm Do", true, {text, text}, {"x", "inner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        auto e = Parse(c.content, [&](CPDE_ElementParser& p) {
            if (c.flatten) p.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
        });
        EXPECT_EQ(Types(e), c.types);
        std::vector<std::string> shown;
        for (const CPDE_Element& element : e) {
            if (const CPDE_TextObjectElement* t = element.AsTextObject()) {
                for (const CPDE_Element& s : t->SubElements())
                    if (const CPDE_TextStringElement* ts = s.AsTextString()) shown.push_back(ts->TextString().ShownText());
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
    // The marks opened inside the open text object are closed with it.
    auto e = Parse("/P BMC BT /F1 10 Tf /T BMC (x) Tj");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Marks().Count(), 1u);
    EXPECT_EQ(e[0].AsTextObject()->SubElements()[0].Marks().Count(), 1u);
}
