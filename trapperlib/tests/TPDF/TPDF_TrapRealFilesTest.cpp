/*
 * Runs the trap processors over three pages of one real PDF and checks the page content they leave
 * behind. In the first two tests a parser drives a chain of processors through ParseAll and
 * FinishAll, and a query object then collects a processor's findings by the index AddProcessor
 * returned. Some findings feed a later step: verification results steer the repair, and the
 * identifiers written by the marker are the ones the overprint query reports. The first and last
 * tests also save and reopen the document, so they check what reached the file and not just the
 * state in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDE/CPDE_PathElement.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_FlattenProcessor.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_ObjectIDMarker.h"
#include "TPDF/TPDF_OverprintProcessor.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_RepairTrapsProcessor.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"
#include "TPDF_PageFixture.h"

// Pages made by Ghostscript from trap_pages.ps.
class TrapRealFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test opens its own copy and page
    // edits made by one are not seen by the next.
    CPDF_Doc m_doc = TPDF_OpenPDF(TPDF_TestData("trap_pages.pdf"));
    ~TrapRealFiles() override { m_doc.Close(); }
};

TEST_F(TrapRealFiles, VerifyAndRepairRenumberAGhostscriptPage) {
    CPDF_Page page = m_doc.GetPage(0);
    const std::vector<TPDF_PageItem> before = TPDF_PageItems(page);
    ASSERT_EQ(before.size(), 4u);
    // The trap refers to its two neighbours by object identifier, here 3 and 4. Renumbering the
    // objects therefore has to rewrite this boundary too, which the check for 1 and 2 after the
    // repair confirms.
    EXPECT_EQ(TPDF_GetTrapRecord(before[2].element).boundary, TPDF_BoundaryID({3}, {4}));

    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    const int index = parser.AddProcessor(TPDF_VerifyObjectsProcessor(GLOB_Object(), GLOB_Object(), GLOB_Object(), page));
    parser.ParseAll();
    parser.Chain().FinishAll();
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    // The repair processor doubles as the query object: it takes over the findings of the verify
    // processor at this index, and only then can NeedsRepair and the second pass over the page
    // rely on them.
    parser.Chain().GetResult(&repair, index);
    ASSERT_TRUE(repair.NeedsRepair());
    TPDF_RunProcessor(page, repair);

    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    const std::vector<TPDF_PageItem> after = TPDF_PageItems(back.GetPage(0));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(TPDF_GetObjectID(after[0].element), 1);
    EXPECT_EQ(TPDF_GetObjectID(after[1].element), 2);
    EXPECT_EQ(TPDF_GetTrapRecord(after[2].element).boundary, TPDF_BoundaryID({1}, {2}));
    EXPECT_TRUE(TPDF_PageTrapInfo(back.GetPage(0)).HasTraps());
    back.Close();
}

TEST_F(TrapRealFiles, FlattenMarkAndOverprintAnUnmarkedPage) {
    CPDF_Page page = m_doc.GetPage(1);
    // Flatten, then label: every painted element gets an identifier.
    const auto thrown = TPDF_Thrown([&] {
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    parser.AddProcessor(TPDF_FlattenProcessor(0));
    // The marker follows the flattener in the chain so that it labels the flattened elements; the
    // loop below expects their identifiers to run 1, 2, 3 and so on without gaps.
    parser.AddProcessor(TPDF_ObjectIDMarker(page));
    parser.ParseAll();
    parser.Chain().FinishAll();
    });
    ASSERT_EQ(thrown.first, 0) << thrown.second;
    std::vector<std::int32_t> ids;
    for (const TPDF_PageItem& item : TPDF_PageItems(page)) ids.push_back(TPDF_GetObjectID(item.element));
    ASSERT_GE(ids.size(), 4u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<std::int32_t>(i + 1));

    // Black overprint: the thin black stroke and the small black text.
    TENG_TrapParams params;
    params.colorantNames = {"Cyan", "Magenta", "Yellow", "Black"};
    params.colorantSettings.resize(4);
    // Index 3 is "Black" in colorantNames; the two vectors are matched by position, so they must
    // keep the same order and length.
    params.colorantSettings[3].treatAsBlack = true;
    CPDE_ElementParser overprint(page, CPDF_ContentParser::kAll);
    const int index = overprint.AddProcessor(TPDF_OverprintProcessor(params, true));
    overprint.ParseAll();
    overprint.Chain().FinishAll();
    TPDF_OverprintProcessor::QueryOverprinted result;
    overprint.Chain().GetResult(&result, index);
    EXPECT_EQ(result.count, 2);
    ASSERT_TRUE(result.ids);
    // These are identifiers given by the marker in the first pass, so the expectation depends on
    // that pass having run on the same page.
    EXPECT_EQ(*result.ids, (std::vector<std::int32_t>{3, 4}));
}

TEST_F(TrapRealFiles, HeidelbergPageIsDetectedConvertedAndRestored) {
    CPDF_Page page = m_doc.GetPage(2);
    TPDF_HdagTools view(page);
    ASSERT_TRUE(view.HasTraps());

    TPDF_TrappingInfo info;
    view.GetTrappingInfo(info, nullptr);
    const std::vector<std::string> order = info.GetColorantDetails().ReadColorants();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "Cyan");
    EXPECT_EQ(order[1], "Yellow");
    EXPECT_EQ(info.GetColorantDetails().GetColorant("Yellow").GetType(), TPDF_ColorantType::Transparent);
    const TPDF_TrappingParameters set = info.GetTrapParams();
    // Width and height differ (0.3 and 0.2), so mixing up the two would fail here.
    EXPECT_NEAR(set.GetTrapWidth(), 0.3, 1e-4);
    EXPECT_NEAR(set.GetTrapHeight(), 0.2, 1e-4);
    EXPECT_EQ(set.GetLineJoin(), TPDF_LineJoin::Miter);
    EXPECT_NEAR(set.GetMiterLimit(), 3.0, 1e-4);
    EXPECT_TRUE(set.GetBlackFillOverprint());
    EXPECT_TRUE(set.GetImageToObjectTrapping());
    EXPECT_TRUE(set.GetImageToImageTrapping());
    EXPECT_EQ(set.GetImageTrapPlacement(), 1);
    EXPECT_NEAR(set.GetColorantZoneDetail("Cyan").GetStepLimit(), 0.5, 1e-4);

    EXPECT_TRUE(view.RestoreContents());
    // The same view is asked again, so its answer must follow the restored contents and not an
    // earlier result.
    EXPECT_FALSE(view.HasTraps());
    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    const CPDF_Page reread = back.GetPage(2);
    EXPECT_FALSE(TPDF_HdagTools(reread).HasTraps());
    EXPECT_EQ(TPDF_PageItems(reread).size(), 2u);
    EXPECT_EQ(back.GetInfoDict().GetName("Trapped", ""), "False");
    back.Close();
}
