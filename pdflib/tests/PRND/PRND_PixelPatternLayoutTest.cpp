/*
 * Pins the memory layout of the pattern record, the shape of the classifier interface and the
 * numbers of the pattern kinds, so that a moved field or changed value shows up here.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "PRND/PRND_PixelPattern.h"
#include "PRND/PRND_PixelToDrawTypeIndexBase.h"

// The pattern record is three 32-bit words in the order primary, secondary,
// type; the classifier is an interface without data.
TEST(PrndLayout, PixelPatternFieldsAndClassifierInterface) {
    EXPECT_EQ(offsetof(PRND_PixelPattern, primary), 0u);
    EXPECT_EQ(offsetof(PRND_PixelPattern, secondary), 4u);
    EXPECT_EQ(offsetof(PRND_PixelPattern, type), 8u);
    EXPECT_EQ(sizeof(PRND_PixelPattern), 12u);
    EXPECT_TRUE(std::is_standard_layout_v<PRND_PixelPattern>);
    EXPECT_TRUE(std::is_abstract_v<PRND_PixelToDrawTypeIndexBase>);
    EXPECT_TRUE(std::has_virtual_destructor_v<PRND_PixelToDrawTypeIndexBase>);
    // One pointer, for the virtual table; a data member would make it larger.
    EXPECT_EQ(sizeof(PRND_PixelToDrawTypeIndexBase), sizeof(void*));

    PRND_PixelPattern solid(PRND_PixelPattern::Solid);
    // Without a colour given, both words are white with a zero top byte.
    EXPECT_EQ(solid.primary, 0x00FFFFFFu);
    EXPECT_EQ(solid.secondary, 0x00FFFFFFu);
    EXPECT_EQ(solid.type, 0);
    PRND_PixelPattern p;
    p.SetType(PRND_PixelPattern::Pattern);
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(PRND_PixelPattern::Background, 2);
}
