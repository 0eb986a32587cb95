/*
 * Checks the 16.16 fixed-point arithmetic and, built on it, how bitmaps paint spans and single
 * pixels. Coordinates go in as fixed-point values, are floored to whole columns and clipped to the
 * bitmap, and the results are read back as raw bytes or as a text picture with # for a set pixel.
 * Interpolated spans also take a colour map, which turns the values stepped along the span into
 * components. Buffers are cleared or filled with a known value before painting, so that untouched
 * pixels can be told from painted ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../GLOB/GLOB_TestUtil.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_Fixed.h"
#include "REND/REND_NullBitmap.h"
#include "REND/REND_Span.h"
#include "REND/REND_TrivialColorMap.h"
#include "REND_TestUtil.h"

using rend_test::Fx;
using rend_test::Picture;

namespace {

// Colours for one-bit bitmaps: 1.0 sets the bits of a span and 0 clears them.
const REND_Fixed kSet[1] = {REND_FixedOne};
const REND_Fixed kClear[1] = {0};

// Assigns x and the first value only; the row is passed to the span calls separately, so y is not
// needed.
REND_Vertex V(double x, double value) {
    REND_Vertex v;
    v.x = Fx(x);
    v.value[0] = Fx(value);
    return v;
}

}  // namespace

TEST(REND_Fixed, ConversionsRoundAsTheRasteriserDoes) {
    // value * 65536 + 0.5 truncated toward zero: negative values land half a
    // unit toward zero (-1.0 becomes -65535).
    struct Case {
        double in;
        REND_Fixed out;
    } cases[] = {{0.001, 66}, {-0.001, -65}, {1.0, 65536}, {-1.0, -65535}, {0.5 / 65536, 1}, {-2.5, -163839}};
    // For 0.001 the sum is 65.536 + 0.5 = 66.036, so 66; for -0.001 it is -65.536 + 0.5 = -65.036,
    // so -65.
    for (const Case& c : cases) EXPECT_EQ(REND_FixedFromDouble(c.in), c.out) << c.in;
    // Floor goes down, not toward zero, so a coordinate just left of the bitmap falls in column -1
    // and not in column 0.
    EXPECT_EQ(REND_FixedFloor(Fx(-0.25)), -1);
    EXPECT_EQ(REND_FixedFloor(Fx(2.75)), 2);
    EXPECT_DOUBLE_EQ(REND_FixedToDouble(98304), 1.5);
    EXPECT_EQ(REND_FixedMultiply(Fx(1.5), Fx(-2.0)), Fx(-3.0));
    EXPECT_EQ(REND_FixedDivide(Fx(3.0), Fx(2.0)), Fx(1.5));
    EXPECT_EQ(REND_FixedDivide(Fx(-3.0), Fx(2.0)), Fx(-1.5));
}

TEST(REND_Fixed, OutOfRangeValuesSaturateInsteadOfOverflowing) {
    EXPECT_EQ(REND_FixedFromDouble(1e12), std::numeric_limits<REND_Fixed>::max());
    EXPECT_EQ(REND_FixedFromDouble(-1e12), std::numeric_limits<REND_Fixed>::min());
    // NaN is on neither side of the range, so it becomes 0 and not one of the limits.
    EXPECT_EQ(REND_FixedFromDouble(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(REND_FixedFromDouble(std::numeric_limits<double>::infinity()), std::numeric_limits<REND_Fixed>::max());
    // Division by zero takes the limit on the dividend's side, and 0 / 0 gives 0.
    EXPECT_EQ(REND_FixedDivide(Fx(1.0), 0), std::numeric_limits<REND_Fixed>::max());
    EXPECT_EQ(REND_FixedDivide(Fx(-1.0), 0), std::numeric_limits<REND_Fixed>::min());
    EXPECT_EQ(REND_FixedDivide(0, 0), 0);
    // The integer floor stops at 2^30 either way, which leaves room to add small offsets without
    // overflowing an int. NaN goes to the lower end here, not to 0.
    EXPECT_EQ(REND_FloorToInt(std::numeric_limits<double>::quiet_NaN()), -(1 << 30));
    EXPECT_EQ(REND_FloorToInt(1e300), 1 << 30);
}

TEST(REND_OneBitBitmap, SpansSetWholeBytesAndLeaveThePadBits) {
    REND_OneBitBitmap b;
    b.Allocate(10, 2, 1, 0, 0);
    // Ten columns need two bytes a row, so the low six bits (0x3F) of each row's second byte are
    // padding.
    ASSERT_EQ(b.BufferSize(), 4u);
    b.Clear();
    b.Buffer()[1] = 0x3F;  // pad bits of row 0 set beforehand
    // Floors to columns 1 to 9. The leftmost column is the top bit, so byte 0 lacks only 0x80, and
    // columns 8 and 9 add 0xC0 to the 0x3F already in byte 1.
    b.FillSpan(0, Fx(1.5), Fx(9.0), kSet);
    EXPECT_EQ(b.Buffer()[0], 0x7F);
    EXPECT_EQ(b.Buffer()[1], 0xFF);  // columns 8, 9 set, pad untouched
    b.FillSpan(0, Fx(9.0), Fx(8.0), kClear);
    EXPECT_EQ(b.Buffer()[1], 0x3F);
    // A span inside one byte, both ways round, and a span from x to x.
    b.FillSpan(1, Fx(5.9), Fx(3.0), kSet);
    // Columns 3 to 5 are 0x10, 0x08 and 0x04, together 0x1C.
    EXPECT_EQ(b.Buffer()[2], 0x1C);
    b.FillSpan(1, Fx(7.25), Fx(7.25), kSet);
    // A span of no length still paints its column: column 7 adds 0x01.
    EXPECT_EQ(b.Buffer()[2], 0x1D);
    // Wide spans over several bytes, clipped at both ends.
    REND_OneBitBitmap w;
    w.Allocate(30, 1, 1, 0, 0);
    w.Clear();
    w.FillSpan(0, Fx(-4.0), Fx(40.0), kSet);
    EXPECT_EQ(Picture(w), std::string(30, '#') + "\n");
    // Clears columns 6 to 21 inclusive: 6 stay set on the left and 8 on the right.
    w.FillSpan(0, Fx(6.0), Fx(21.0), kClear);
    EXPECT_EQ(Picture(w), "######................########\n");
}

TEST(REND_Bitmaps, SpansWhollyOutsideOrOnOtherRowsPaintNothing) {
    REND_OneBitBitmap one;
    one.Allocate(8, 2, 1, 0, 0);
    one.Clear();
    REND_FullColorBitmap full;
    rend_test::Prepare(full, 8, 2, 0);
    REND_TrivialColorMap map;
    // The casts give the list one element type, so the same calls run through the base class on
    // both bitmaps.
    for (REND_Bitmap* b : {static_cast<REND_Bitmap*>(&one), static_cast<REND_Bitmap*>(&full)}) {
        const REND_Fixed colour[1] = {Fx(200)};
        // The right end floors to column -1. Truncating toward zero would give column 0 and paint
        // it.
        b->FillSpan(0, Fx(-3.5), Fx(-0.5), colour);
        // Column 8 is the first one outside, as are rows -1 and 2 below.
        b->FillSpan(0, Fx(8.0), Fx(12.0), colour);
        b->FillSpan(-1, Fx(0), Fx(7), colour);
        b->FillSpan(2, Fx(0), Fx(7), colour);
        b->FillSpanInterpolated(0, V(-3.5, 200), V(-0.5, 200), map);
        b->FillSpanInterpolated(5, V(0, 200), V(5, 200), map);
        b->SetPixel(-1, 0, colour);
        b->SetPixel(8, 1, colour);
        for (std::size_t i = 0; i < b->BufferSize(); ++i) EXPECT_EQ(b->Buffer()[i], 0) << i;
    }
}

TEST(REND_Bitmaps, CursorWritesOutsideTheBufferAreDropped) {
    REND_FullColorBitmap full;
    rend_test::Prepare(full, 3, 2, 7, 2);
    const REND_Fixed colour[2] = {Fx(1), Fx(2)};
    full.MoveTo(2, 1);
    full.WritePixel(colour);  // the last pixel
    full.WritePixel(colour);  // beyond the end: dropped
    // A cursor before the start must drop its write too; the 7 checked at (1, 1) shows that the
    // neighbouring pixel kept its fill.
    full.MoveTo(-5, -5);
    full.WritePixel(colour);
    EXPECT_EQ(full.PixelAt(2, 1)[0], 1);
    EXPECT_EQ(full.PixelAt(1, 1)[0], 7);
    REND_OneBitBitmap one;
    one.Allocate(8, 1, 1, 0, 0);
    one.Clear();
    one.MoveTo(7, 0);
    one.WritePixel(kSet);
    // The first write moved the cursor on to bit 8, past the single byte of this bitmap.
    one.WritePixel(kSet);
    one.MoveTo(-3, 0);
    one.WritePixel(kSet);
    EXPECT_EQ(Picture(one), ".......#\n");
    // The cursor runs on into the next row.
    REND_OneBitBitmap two;
    two.Allocate(3, 2, 1, 0, 0);
    two.Clear();
    two.MoveTo(2, 0);
    two.WritePixel(kSet);
    two.Advance();
    // The first write left the cursor at bit 3 and Advance moved it to bit 4, so this write lands
    // in the padding of row 0 and row 1 stays empty.
    two.WritePixel(kSet);
    EXPECT_EQ(Picture(two), "..#\n...\n");  // rows are 1 byte: the cursor runs through the pad bits
}

TEST(REND_FullColorBitmap, BytesRoundAndClamp) {
    struct Case {
        double value;
        int byte;
    } cases[] = {{-0.6, 0}, {0.49, 0}, {0.5, 1}, {254.49, 254}, {254.5, 255}, {300.0, 255}, {-1e6, 0}};
    // Halves round up and the result is held to 0..255: 254.49 gives 254, 254.5 gives 255, and
    // -0.6 ends at 0.
    for (const Case& c : cases) EXPECT_EQ(REND_FullColorBitmap::ToByte(Fx(c.value)), c.byte) << c.value;
}

TEST(REND_FullColorBitmap, InterpolatedSpansSampleWholeColumns) {
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 6, 1, 99);
    REND_TrivialColorMap map;
    // -2.0 (value 0) to 2.0 (value 4): columns 0..2 get 2, 3, 4.
    b.FillSpanInterpolated(0, V(-2.0, 0), V(2.0, 4), map);
    // The value grows by 1 a column from column -2, so the cut left end must be stepped over twice
    // before column 0 gets 2.
    EXPECT_EQ(rend_test::Row(b, 0), (std::vector<int>{2, 3, 4, 99, 99, 99}));
    // Ends in one column: painted once with the values of the end of smaller x.
    rend_test::Prepare(b, 6, 1, 99);
    b.FillSpanInterpolated(0, V(3.9, 50), V(3.2, 10), map);
    EXPECT_EQ(rend_test::Row(b, 0), (std::vector<int>{99, 99, 99, 10, 99, 99}));
    // Equal x: b is the left end.
    b.FillSpanInterpolated(0, V(4.5, 70), V(4.5, 20), map);
    EXPECT_EQ(rend_test::Row(b, 0)[4], 20);
    // Right end cut at the last column.
    rend_test::Prepare(b, 6, 1, 99);
    b.FillSpanInterpolated(0, V(2.0, 0), V(12.0, 100), map);
    // The step comes from the uncut span, 100 / (12 - 2) = 10 a column; clipping must not change
    // the slope.
    EXPECT_EQ(rend_test::Row(b, 0), (std::vector<int>{99, 99, 0, 10, 20, 30}));
}

TEST(REND_Span, SetupUsesWholeColumnsAndAtLeastOne) {
    REND_Fixed cur[1], inc[1];
    REND_SetupSpan(V(0.9, 0), V(4.1, 8), cur, inc, 1);  // whole columns 0 and 4
    // Column 0 to column 4 is four steps, 8 / 4 = 2; the fractions .9 and .1 play no part.
    EXPECT_EQ(inc[0], Fx(2.0));
    EXPECT_EQ(cur[0], 0);
    REND_SetupSpan(V(3.1, 0), V(3.9, 8), cur, inc, 1);
    // Both ends lie in column 3, so the distance of 0 counts as 1 and the increment is the full 8.
    EXPECT_EQ(inc[0], Fx(8.0));
    REND_Vertex r = V(1.0, 1.0), d = V(0.5, 0.25);
    REND_SpanStepper(r, d, true, 1);
    EXPECT_EQ(r.x, Fx(1.5));
    EXPECT_EQ(r.value[0], Fx(1.25));
    // The flag decides whether x moves along; without it x stays at 1.5.
    REND_SpanStepper(r, d, false, 1);
    EXPECT_EQ(r.x, Fx(1.5));
}

TEST(REND_CarbonCopyBitmap, MarksWhatItPaintsAndClearsOnlyTheTarget) {
    REND_FullColorBitmap target;
    rend_test::Prepare(target, 6, 4, 0, 3);
    REND_CarbonCopyBitmap cc;
    cc.Attach(&target, 1);
    EXPECT_EQ(cc.Width(), 6);
    // The copy paints straight into the target's pixels and keeps only the mask for itself.
    EXPECT_EQ(cc.Buffer(), target.Buffer());
    const REND_Fixed c[3] = {Fx(10), Fx(20), Fx(30)};
    cc.FillSpan(2, Fx(1.0), Fx(4.0), c);
    cc.SetPixel(5, 0, c);
    cc.MoveTo(0, 3);
    cc.Advance();
    cc.WritePixel(c);
    REND_TrivialColorMap map;
    map.SetNumComponents(3);
    cc.FillSpanInterpolated(1, V(4.0, 0), V(2.0, 0), map);
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(target.PixelAt(x, 2)[2], 30);
    // Each way of painting leaves its marks: SetPixel in row 0, the interpolated span in row 1,
    // FillSpan in row 2 and the cursor, advanced to column 1, in row 3.
    EXPECT_EQ(Picture(cc.Mask()), ".....#\n..###.\n.####.\n.#....\n");
    // Clear empties the target, but the record of what was painted must outlast it.
    cc.Clear();
    for (std::size_t i = 0; i < target.BufferSize(); ++i) EXPECT_EQ(target.Buffer()[i], 0);
    EXPECT_EQ(Picture(cc.Mask()), ".....#\n..###.\n.####.\n.#....\n");
    // The mask hands out a bitmap sharing its store.
    REND_OneBitBitmap m1 = cc.Mask(), m2 = cc.Mask();
    EXPECT_TRUE(m1.SharesBufferWith(m2));
}

TEST(REND_OneBitBitmap, AllocateKeepsLargeEnoughBuffersUnlessForced) {
    REND_OneBitBitmap b;
    b.Allocate(16, 4, 0, 1, 0);
    ASSERT_NE(b.Buffer(), nullptr);
    b.Clear();
    b.FillSpan(0, Fx(0), Fx(15), kSet);
    unsigned char* first = b.Buffer();
    // The third argument 0 means not forced: 2 bytes fit in the 8 already held, so pointer and
    // contents stay. Callers that need an empty bitmap must clear it.
    b.Allocate(8, 2, 0, 1, 0);  // smaller: kept with its contents
    EXPECT_EQ(b.Buffer(), first);
    EXPECT_EQ(b.Buffer()[0], 0xFF);
    EXPECT_EQ(b.Polarity(), 1);
    REND_OneBitBitmap copy = b;
    EXPECT_TRUE(copy.SharesBufferWith(b));
    EXPECT_EQ(copy.Polarity(), 1);
    b.Allocate(8, 2, 1, 0, 0);  // forced: a fresh store
    EXPECT_EQ(b.BufferSize(), 2u);
    b.Allocate(0, 0, 1, 0, 0);
    EXPECT_EQ(b.Buffer(), nullptr);
    REND_FullColorBitmap f;
    // Here the third argument is the number of components: 4 * 4 * 3 = 48 bytes.
    f.Allocate(4, 4, 3, 0, 8);
    EXPECT_EQ(f.BufferSize(), 48u);
}

TEST(REND_NullBitmap, HasASizeAndNoPixels) {
    REND_NullBitmap b;
    b.SetSize(100, 50);
    EXPECT_EQ(b.Width(), 100);
    EXPECT_EQ(b.BufferSize(), 0u);
    EXPECT_EQ(b.Buffer(), nullptr);
    REND_TrivialColorMap map;
    // There is no buffer behind these calls, so each must return without writing.
    b.FillSpan(3, Fx(0), Fx(50), kSet);
    b.FillSpanInterpolated(3, V(0, 0), V(50, 1), map);
    b.SetPixel(1, 1, kSet);
    b.Clear();
}

TEST(REND_ColorMap, MoreThan32ComponentsIsAnError) {
    REND_TrivialColorMap map;
    map.SetNumComponents(33);
    REND_FullColorBitmap b;
    rend_test::Prepare(b, 4, 1, 0);
    // The limit is checked when painting, not in SetNumComponents, which took 33 without an error.
    int code = ThrownCode([&] { b.FillSpanInterpolated(0, V(0, 0), V(3, 0), map); });
    EXPECT_EQ(code, 1128012);
    // 32 is the largest count accepted; ThrownCode gives 0 when nothing is thrown.
    map.SetNumComponents(32);
    EXPECT_EQ(ThrownCode([&] { REND_CheckColorMap(map); }), 0);
}
