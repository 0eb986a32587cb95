/*
 * Checks that the name constants hold the exact PDF texts, letter case included, and that
 * constants of different groups with one text can stand in for each other as dictionary keys. The
 * first test looks constants up in a parsed dictionary; the second compares them with literal
 * texts.
 */
#include "CPDF_TestUtil.h"

namespace NC = CPDF_NameConstants;

TEST(CPDF_NameConstants, CaseMattersAndEqualTextsMeet) {
    GLOB_Doc doc = CPDF_NewTestDoc();
    GLOB_Object gs = CPDF_Parse(doc, "<< /op true /ca 0.5 /Type /ExtGState >>");
    EXPECT_TRUE(gs.Known(NC::ExtGState::op));
    EXPECT_FALSE(gs.Known(NC::ExtGState::OP));
    EXPECT_TRUE(gs.Known(NC::ExtGState::ca));
    EXPECT_FALSE(gs.Known(NC::ExtGState::CA));
    // Constants of different groups with one text find the same entry.
    EXPECT_TRUE(gs.Known(NC::Common::Type));
    EXPECT_TRUE(gs.Known(NC::ExtGState::Type_2));
    EXPECT_NE(NC::PageLabel::R, NC::PageLabel::r);
    EXPECT_NE(NC::PageLabel::A, NC::PageLabel::a);
    EXPECT_EQ(NC::PageLabel::S, NC::PageLabel::S_2);
}

TEST(CPDF_NameConstants, TextsThatAreNoIdentifiers) {
    // The space at the end is part of the text.
    EXPECT_EQ(NC::KeyAccess::ErrorReadingFromKey, "Error reading from key ");
    EXPECT_EQ(NC::KeyAccess::ErrorWritingToKey, "Error writing to key ");
    EXPECT_EQ(NC::OPI::V1_3, "1.3");
    EXPECT_EQ(NC::IdentityCMap::Identity_H, "Identity-H");
    EXPECT_EQ(NC::PDFXVersion::PDF_X_1a_2001, "PDF/X-1a:2001");
    // The suffix belongs to the constant alone, not to its text.
    EXPECT_EQ(NC::ColorSpace::Range_3, "Range");
    EXPECT_EQ(NC::ResourcePrefix::XObj, "XObj");
    EXPECT_EQ(NC::PrivateKey::MorvantaBypassProxyOPIFlag, "MorvantaBypassProxyOPIFlag");
}
