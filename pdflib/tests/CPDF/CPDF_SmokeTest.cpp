/*
 * Builds an empty test document, adds three pages and checks the counts and the last page's media
 * box.
 */
#include "CPDF_TestUtil.h"

TEST(CPDF_Smoke, NewDocumentAndPages) {
    CPDF_Doc doc = CPDF_NewTestDoc();
    EXPECT_EQ(doc.GetPageCount(), 0u);
    CPDF_AddPages(doc, 3);
    EXPECT_EQ(doc.GetPageCount(), 3u);
    EXPECT_EQ(doc.GetPage(2).GetMediaBox().x1, 612);
}
