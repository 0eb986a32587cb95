/*
 * Pins down the exact message texts and number mappings of the validation and utility helpers.
 * Message tests reuse one string across calls, so they also show that each call replaces the old
 * text.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Obj;

TEST(CPDF_ValidationStream, JoinsMessagesWithOneNewlineAndReplacesTarget) {
    std::string target = "old text";
    {
        CPDF_ValidationStream vs(&target);
        // An empty message adds no text and no newline; otherwise the result would begin with a
        // blank line.
        vs << "";
        // Pieces chained in one statement form a single message; the next statement starts a new
        // one.
        vs << "Color array entries should be numeric. At index " << 3 << " found " << "Name";
        vs << "second";
        EXPECT_FALSE(vs.IsEmpty());
        // The target changes only when the stream is destroyed, hence the inner scope.
        EXPECT_EQ(target, "old text");
    }
    EXPECT_EQ(target, "Color array entries should be numeric. At index 3 found Name\nsecond");

    // A stream that received nothing still clears its target.
    std::string untouched = "previous";
    { CPDF_ValidationStream vs(&untouched); }
    EXPECT_EQ(untouched, "");

    CPDF_ValidationStream unbound(nullptr);
    unbound << "a";
    EXPECT_EQ(unbound.GetText(), "a");
}

TEST(CPDF_Utils, ReadNumberArray) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    std::string msg;
    // A length of -1 accepts any length. Entries are counted from 0, so /x is entry 2.
    EXPECT_FALSE(CPDF_ReadNumberArray(Obj(doc, "[1 2.5 /x]"), -1, msg));
    EXPECT_EQ(msg, "Expected array entry 2 to be a number, found Name");
    EXPECT_TRUE(CPDF_ReadNumberArray(Obj(doc, "[0 0 612 792]"), 4, msg));
    EXPECT_EQ(msg, "");
    // The length is checked first, so the bad entry /a goes unreported.
    EXPECT_FALSE(CPDF_ReadNumberArray(Obj(doc, "[0 /a 1]"), 4, msg));
    EXPECT_EQ(msg, "Expected Array of length 4, found 3");
    EXPECT_FALSE(CPDF_ReadNumberArray(Obj(doc, "/a"), -1, msg));
    EXPECT_EQ(msg, "Expected type Array, found Name");
    EXPECT_FALSE(CPDF_ReadNumberArray(GLOB_Object(), -1, msg));
    EXPECT_EQ(msg, "Expected type Array, found Null");
    // Checking goes on past the first bad entry and gives one line for each.
    EXPECT_FALSE(CPDF_ReadNumberArray(Obj(doc, "[(s) true]"), -1, msg));
    EXPECT_EQ(msg, "Expected array entry 0 to be a number, found String\nExpected array entry 1 to be a number, found Boolean");
}

TEST(CPDF_Utils, MapRangeAndClamp) {
    double v[6] = {0, 1, 2, 3, 4, 5};
    CPDF_MapRange(v, 0, 10, 0, 1, 0, 1);
    EXPECT_EQ(v[0], 0);
    // The last two arguments act as a count and a stride: 2 values, 3 apart, are v[0] and v[3]. 3
    // of 10 becomes 30 of 100, and the values between stay as they were. The count of 0 above
    // changes nothing.
    CPDF_MapRange(v, 0, 10, 0, 100, 2, 3);
    EXPECT_DOUBLE_EQ(v[0], 0);
    EXPECT_DOUBLE_EQ(v[3], 30);
    EXPECT_DOUBLE_EQ(v[1], 1);
    EXPECT_DOUBLE_EQ(v[4], 4);
    GRPH_Point p = CPDF_ClampExtend(3, 4, 0, 0);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    // The sign picks the limit for each axis; 0 keeps the coordinate.
    p = CPDF_ClampExtend(3, 4, 1, -1);
    EXPECT_EQ(p.x, 32767.0);
    EXPECT_EQ(p.y, -32768.0);
}

TEST(CPDF_Utils, OperatorAndRenderModeMappings) {
    for (int op : {0, 1, 2, 3, 22, 23, 24}) EXPECT_TRUE(CPDF_IsFillOperator(op)) << op;
    for (int op : {4, 21, 25, 47, 48}) EXPECT_FALSE(CPDF_IsFillOperator(op)) << op;
    for (int op : {0, 1, 2, 3, 47, 48}) EXPECT_TRUE(CPDF_IsStrokeOperator(op)) << op;
    EXPECT_FALSE(CPDF_IsStrokeOperator(22));
    // Codes 0 to 3 both fill and stroke. The fill half depends on the pair (0 and 1, 2 and 3), the
    // stroke half on odd or even, and an operator that already does one thing maps to itself.
    EXPECT_EQ(CPDF_FillOnlyOperator(0), 22);
    EXPECT_EQ(CPDF_FillOnlyOperator(1), 22);
    EXPECT_EQ(CPDF_FillOnlyOperator(2), 24);
    EXPECT_EQ(CPDF_FillOnlyOperator(3), 24);
    EXPECT_EQ(CPDF_FillOnlyOperator(22), 22);
    EXPECT_EQ(CPDF_StrokeOnlyOperator(0), 47);
    EXPECT_EQ(CPDF_StrokeOnlyOperator(2), 47);
    EXPECT_EQ(CPDF_StrokeOnlyOperator(1), 48);
    EXPECT_EQ(CPDF_StrokeOnlyOperator(3), 48);
    EXPECT_EQ(CPDF_StrokeOnlyOperator(48), 48);
    // Indexed by render mode. Removing a part keeps the clipping: mode 6 without fill is 5, and
    // mode 4 without fill is 7, which only clips. Removing the clip subtracts 4 from modes 4 to 7.
    const int withoutFill[8] = {3, 1, 1, 3, 7, 5, 5, 7};
    const int withoutStroke[8] = {0, 3, 0, 3, 4, 7, 4, 7};
    const int withoutClip[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    for (int m = 0; m < 8; ++m) {
        EXPECT_EQ(CPDF_RenderModeFills(m), m == 0 || m == 2 || m == 4 || m == 6);
        EXPECT_EQ(CPDF_RenderModeStrokes(m), m == 1 || m == 2 || m == 5 || m == 6);
        EXPECT_EQ(CPDF_RenderModeClips(m), m >= 4);
        EXPECT_EQ(CPDF_RenderModeWithoutFill(m), withoutFill[m]);
        EXPECT_EQ(CPDF_RenderModeWithoutStroke(m), withoutStroke[m]);
        EXPECT_EQ(CPDF_RenderModeWithoutClip(m), withoutClip[m]);
    }
}
