// The delete-invisible processor: what cannot paint inside the box is
// dropped and counted; options drop mark points, raw operators and
// PostScript XObjects, and strip marks.
#include <gtest/gtest.h>

#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE_ParseTestSupport.h"

namespace {

class DeleteInvisibleTest : public CPDE_ParseTest {
protected:
    // Survivors of the content in the box [0 0 100 100]; `deleted` gets the count.
    std::vector<CPDE_Element> Survivors(const std::string& content, int options, int& deleted) {
        CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
        int index = parser.AddProcessor(CPDE_DeleteInvisibleProcessor(GRPH_Rect(0, 0, 100, 100), options));
        std::vector<CPDE_Element> out;
        while (parser.ParseNext()) out.push_back(parser.Current());
        CPDE_DeleteInvisibleProcessor::Result result;
        parser.Chain().GetResultAt(&result, index);
        deleted = result.deleted;
        return out;
    }
};

}  // namespace

TEST_F(DeleteInvisibleTest, PathsShadingsAndImages) {
    Put("Shading", "Sh", m_doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0]"
                                           " /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>"));
    Put("XObject", "Im", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"));
    struct Case {
        const char* content;
        size_t survivors;
        int deleted;
    } cases[] = {
        {"10 10 5 5 re f", 1, 0},
        {"200 200 5 5 re f", 0, 1},
        {"0 0 5 5 re W n", 0, 1},                     // only a clip
        {"-50 -50 200 200 re f", 1, 0},               // covers the box
        {"-50 -50 200 200 re S", 0, 1},               // its outline lies outside
        {"-10 -10 m 110 -10 l S", 0, 1},              // a thin line below the box
        {"20 w -5 -5 m 105 -5 l S", 1, 0},            // a wide line reaches into it
        {"20 w 0 J 2 j -30 50 m -30 60 l S", 0, 1},   // wide but too far away
        {"-20 -20 10 10 re W n /Sh sh", 0, 2},        // the clip path and the shading it clips away
        {"/Sh sh", 1, 0},
        {"q 1 0 0 1 99.99 0 cm 10 0 0 10 0 0 cm /Im Do Q", 0, 1},  // overlaps by a sliver
        {"q 10 0 0 10 95 0 cm /Im Do Q", 1, 0},
    };
    for (const Case& c : cases) {
        int deleted = -1;
        EXPECT_EQ(Survivors(c.content, 0, deleted).size(), c.survivors) << c.content;
        EXPECT_EQ(deleted, c.deleted) << c.content;
    }
}

TEST_F(DeleteInvisibleTest, TextStringsAreDroppedOneByOne) {
    Put("Font", "F", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    int deleted = 0;
    auto all = Survivors("BT /F 10 Tf 3 Tr 10 10 Td (a) Tj (b) Tj ET", 0, deleted);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(deleted, 2);
    auto mixed = Survivors("BT /F 10 Tf 10 10 Td (a) Tj 500 500 Td (b) Tj ET", 0, deleted);
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].AsTextObject()->Count(), 1u);
    EXPECT_EQ(deleted, 1);
}

TEST_F(DeleteInvisibleTest, OptionsDropKindsAndStripMarks) {
    Put("XObject", "PS", Stream("<< /Type /XObject /Subtype /PS >>", "% nothing"));
    const std::string content = "/P BMC 1 1 5 5 re f /M MP BX EX /PS Do EMC";
    int deleted = 0;
    auto kept = Survivors(content, 0, deleted);
    EXPECT_EQ(Types(kept), (std::vector<int>{CPDE_PathType, CPDE_MarkPointType, CPDE_RawType, CPDE_RawType,
                                             CPDE_PSXObjectType}));
    EXPECT_EQ(kept[0].Marks().Count(), 1u);
    auto stripped = Survivors(content, 15, deleted);
    EXPECT_EQ(Types(stripped), std::vector<int>{CPDE_PathType});
    EXPECT_EQ(stripped[0].Marks().Count(), 0u);
    EXPECT_EQ(deleted, 4);
}
