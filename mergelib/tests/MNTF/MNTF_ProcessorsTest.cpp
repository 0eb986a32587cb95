// The merge element processors and the blend grouping of the object-id
// parser.
#include "../../../pdflib/tests/CPDE/CPDE_ParseTestSupport.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "MERG/MERG_BlendIDProcessor.h"
#include "MERG/MERG_MergeOutputProcessor.h"
#include "MERG/MERG_ObjectIDProcessor.h"
#include "MERG/MERG_RemoveMarksProcessor.h"
#include "MERG/MERG_UpdateTrapsProcessor.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "MNTF/MNTF_Utils.h"
#include "MNTF_TestUtil.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

// Lists the marks in nesting order, outermost first, so the expectations check the order of the
// marks that are left as well as their names.
std::vector<std::string> Tags(const CPDE_Element& e) {
    std::vector<std::string> tags;
    for (unsigned i = 0; i < e.Marks().Count(); ++i) tags.push_back(e.Marks().At(i).Tag());
    return tags;
}

class MNTF_ProcessorsTest : public CPDE_ParseTest {};

// Three inputs leave one element. The first path loses HDAG_x, which starts with the prefix, but
// keeps HDA, which is shorter than it, and its object mark. The second path has no object mark and
// is dropped. The text object shows nothing and yields no element, although an object mark opens
// inside it.
TEST_F(MNTF_ProcessorsTest, RemoveMarksByPrefixAndKeepObjectsWithIds) {
    std::vector<CPDE_Element> out = Parse(
        "/HDAG_x BMC /HDA BMC /VORN_o1 BMC 0 0 1 1 re f EMC EMC EMC /hdag BMC 2 2 1 1 re f EMC "
        "BT /VORN_o2 BMC ET",
        [](CPDE_ElementParser& p) {
            p.AddProcessor(MERG_RemoveMarksProcessor("HDAG"));
            p.AddProcessor(MERG_ObjectIDProcessor());
        });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Tags(out[0]), (std::vector<std::string>{"HDA", "VORN_o1"}));
}

TEST_F(MNTF_ProcessorsTest, BlendCodesFromObjectMarks) {
    // The letters after "ob" decide the sign: obe4 gives 1, obl4 gives -1, and a plain object mark
    // such as o5 gives 0.
    std::vector<CPDE_Element> out =
        Parse("/VORN_obe4 BMC 0 0 1 1 re f EMC /VORN_obl4 BMC 0 0 1 1 re f EMC /VORN_o5 BMC 0 0 1 1 re f EMC",
              [](CPDE_ElementParser& p) { p.AddProcessor(MERG_BlendIDProcessor()); });
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].AsPath()->RawBlendCode(), 1);
    EXPECT_EQ(out[1].AsPath()->RawBlendCode(), -1);
    EXPECT_EQ(out[2].AsPath()->RawBlendCode(), 0);
}

TEST_F(MNTF_ProcessorsTest, MergeOutputKeepsTheOutputLayersOnly) {
    GLOB_Object outF = m_doc.ParseObject("<< /Type /OCG /Name (Output) >>");
    GLOB_Object disc = m_doc.ParseObject("<< /Type /OCG /Name (Discarded) >>");
    // BDC names a group by its key in the Properties resources, so both groups have to be entered
    // before the content is parsed. The marks lists below are built from the same two objects.
    Put("Properties", "out", outF);
    Put("Properties", "disc", disc);
    CPDF_MarksList outputMarks, mergeMarks;
    outputMarks.Append(CPDF_Mark("OC", outF, false));
    mergeMarks.Append(CPDF_Mark("OC", outF, false));
    mergeMarks.Append(CPDF_Mark("OC", disc, false));
    std::string content =
        "/OC /out BDC /VORN_o1 BMC 0 0 1 1 re f EMC EMC /OC /disc BDC 2 2 1 1 re f EMC "
        "/VORN_PageScreened MP BT /OC /out BDC ET";
    std::vector<CPDE_Element> kept = Parse(content, [&](CPDE_ElementParser& p) {
        p.AddProcessor(MERG_MergeOutputProcessor(outputMarks, mergeMarks));
    });
    ASSERT_EQ(kept.size(), 2u);
    // The path on the output layer comes out without its OC mark; only the object mark inside it
    // is left.
    EXPECT_EQ(Tags(kept[0]), (std::vector<std::string>{"VORN_o1"}));
    EXPECT_EQ(kept[1].Type(), CPDE_MarkPointType);
    // With no output marks, the path on /out is dropped as well, since its layer is now just one
    // of the merge's.
    std::vector<CPDE_Element> none = Parse(content, [&](CPDE_ElementParser& p) {
        p.AddProcessor(MERG_MergeOutputProcessor(CPDF_MarksList(), mergeMarks));
    });
    EXPECT_EQ(none.size(), 1u);  // only the page-screen mark point
}

TEST(MNTF_UpdateTrapsTest, InkMaps) {
    std::vector<std::int32_t> map;
    MERG_UpdateTrapsProcessor::MakeInkMap({"Cyan", "Magenta"}, {"Cyan", "Magenta"}, map);
    EXPECT_TRUE(map.empty());
    // The map has one entry per ink of the second list, holding that ink's index in the first, or
    // -1 if it is not there: Magenta is 1, Cyan is 0, Spot is -1. Identical lists, as above, leave
    // the map empty.
    MERG_UpdateTrapsProcessor::MakeInkMap({"Cyan", "Magenta"}, {"Magenta", "Cyan", "Spot"}, map);
    EXPECT_EQ(map, (std::vector<std::int32_t>{1, 0, -1}));
    EXPECT_EQ(MERG_DefaultInkEntry.flags, 2u);
    EXPECT_DOUBLE_EQ(MERG_DefaultInkEntry.tint, 0.0);
}

// Paths of a blend the page ends inside are not lost: they come out as the
// one object they were numbered as.
class BlendParser : public MNTF_ObjectIDElementParser {
public:
    using MNTF_ObjectIDElementParser::MNTF_ObjectIDElementParser;
    using MNTF_ObjectIDElementParser::Drain;
    using MNTF_ObjectIDElementParser::Filter;
};

TEST(MNTF_BlendTest, AnUnterminatedBlendKeepsItsPaths) {
    MNTF_StartHost();
    CPDF_Doc doc = MNTF_NewPDF();
    CPDF_Page page = doc.CreatePage(0, GRPH_Rect(0, 0, 100, 100));
    CPDF_Page target = MNTF_NewPageDict(GRPH_Rect(0, 0, 100, 100), doc);
    BlendParser parser(page, "0", FONT_ResourceContext(), CPDF_Page(), GLOB_Object(), GLOB_Object(), GLOB_Object(),
                       target);
    // Makes a filled unit square with its left edge at x. Each square gets the same object number,
    // 7, which makes them parts of one object.
    auto path = [](double x, int code) {
        CPDF_Path p;
        p.AddOperator(GRPH_OpRect, GRPH_Point(x, 0), GRPH_Point(x + 1, 0), GRPH_Point(x, 1));
        CPDE_Element e = CPDE_Element::MakePath(CPDF_Op_f, -1, p, CPDF_GraphicsState(), CPDF_MarksList(),
                                                CPDF_ResourcesDict());
        e.AsPath()->SetBlendCode(code);
        TPDF_SetObjectMark(TPDF_MakeObjectMarkName(7, 1), e);
        return e;
    };
    CPDE_Element first = path(0, 1), second = path(1, 1);
    // False means that the parser holds the path back, so nothing comes out until Drain.
    EXPECT_FALSE(parser.Filter(first));
    EXPECT_FALSE(parser.Filter(second));
    std::deque<CPDE_Element> held;
    parser.Drain(held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].Type(), CPDE_FormXObjectType);
    // Starts at -1 so that the 0 expected below can only have been set by the call.
    int kind = -1;
    EXPECT_EQ(TPDF_GetObjectID(held[0], &kind), 7);
    EXPECT_EQ(kind, 0);
    GRPH_Rect box = held[0].AsFormXObject()->XObject().GetBBox();
    // The squares span 0 to 1 and 1 to 2, so a right edge of 2 shows that the form covers both
    // paths.
    EXPECT_DOUBLE_EQ(box.x1, 2);
    // Draining empties what the parser holds, so a second call must not hand out the blend again.
    std::deque<CPDE_Element> again;
    parser.Drain(again);
    EXPECT_TRUE(again.empty());
}

}  // namespace
