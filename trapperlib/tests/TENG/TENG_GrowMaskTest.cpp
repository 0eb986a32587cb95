// Growing and shrinking one-bit masks, checked pixel by pixel against a
// brute-force dilation and erosion with the same structuring element on
// random masks, in both ink values, with and without the band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_GrowMask.h"

namespace {

using GmOffsets = std::set<std::pair<int, int>>;

// The structuring element of a grow by (rx, ry): the Minkowski sum of d 3x3
// squares, c - d plus shapes and the extra horizontal or vertical lines.
GmOffsets GmElement(int rx, int ry) {
    // Octagon of radius c first, then stretched along the longer axis. With radii 5 and 3, c is 3:
    // one square and two plus steps, then two horizontal ones.
    const int c = std::min(rx, ry);
    // Rounds (sqrt(2) - 1) * c to the nearest integer: c = 3 gives 1.24 and so 1, c = 10 gives
    // 4.14 and so 4.
    int d = static_cast<int>(std::trunc((std::sqrt(2.0) - 1.0) * c + 0.5));
    // Only c = 1 needs this, as 0.41 rounds to 0; its element is then the full 3x3 square instead
    // of a plus. With c = 0 no square may be added, or a purely horizontal or vertical grow would
    // spread both ways.
    if (d == 0 && c > 0) d = 1;
    GmOffsets acc{{0, 0}};
    // The set drops duplicate sums: two squares give 81 pairs but 25 offsets. Each step holds {0,
    // 0}, so the origin stays in the element, which the band checks rely on.
    auto sum = [&](const GmOffsets& step) {
        GmOffsets out;
        for (const auto& a : acc)
            for (const auto& b : step) out.insert({a.first + b.first, a.second + b.second});
        acc = out;
    };
    const GmOffsets square{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const GmOffsets plus{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
    const GmOffsets horizontal{{-1, 0}, {0, 0}, {1, 0}}, vertical{{0, -1}, {0, 0}, {0, 1}};
    for (int i = 0; i < d; ++i) sum(square);
    for (int i = d; i < c; ++i) sum(plus);
    for (int i = c; i < rx; ++i) sum(horizontal);
    for (int i = c; i < ry; ++i) sum(vertical);
    return acc;
}

struct GmInk {
    int w = 0, h = 0;
    std::vector<char> px;  // 1 = ink
    // Everything outside the mask reads as no ink, so callers may pass negative or too large
    // coordinates. The range tests must come before the indexing.
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && px[static_cast<std::size_t>(y * w + x)];
    }
};

// One sequence shared by all tests here: a mask depends on how many numbers were drawn before it,
// so running one test alone gives other masks than the whole run.
std::uint32_t g_gmSeed = 12345;
int GmRand() {
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on each platform.
    g_gmSeed = g_gmSeed * 214013u + 2531011u;
    return static_cast<int>((g_gmSeed >> 16) & 0x7FFF);
}

GmInk GmRandomInk(int w, int h, int percent) {
    GmInk m{w, h, {}};
    for (int i = 0; i < w * h; ++i) m.px.push_back(GmRand() % 100 < percent ? 1 : 0);
    return m;
}

REND_OneBitBitmap GmToBitmap(const GmInk& m, int inkValue) {
    REND_OneBitBitmap b;
    b.Allocate(m.w, m.h, 1, inkValue, 0);
    const std::size_t rb = b.RowBytes();
    for (std::size_t i = 0; i < rb * static_cast<std::size_t>(m.h); ++i)
        b.Buffer()[i] = static_cast<unsigned char>(GmRand() & 0xFF);  // the pad bits hold garbage
    // Runs after the garbage fill, so each pixel inside the width gets its exact value and only
    // the bits past it stay random. At width 11 those include the low five bits of the second
    // byte.
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            unsigned char& byte = b.Buffer()[static_cast<std::size_t>(y) * rb + static_cast<std::size_t>(x / 8)];
            const unsigned char bit = static_cast<unsigned char>(0x80u >> (x % 8));
            // With ink value 0 the sense flips: an ink pixel clears its bit and an empty one sets
            // it.
            const bool set = m.At(x, y) == (inkValue == 1);
            byte = static_cast<unsigned char>(set ? (byte | bit) : (byte & ~bit));
        }
    return b;
}

bool GmInkAt(const REND_OneBitBitmap& b, int x, int y) { return b.GetPixel(x, y) == (b.Polarity() == 1); }

// Brute force: ink in the result frame at (x, y) (frame pixel coordinates,
// the mask at (ox, oy)).
bool GmGrown(const GmInk& m, const GmOffsets& e, int x, int y) {
    for (const auto& o : e)
        if (m.At(x - o.first, y - o.second)) return true;
    return false;
}
bool GmShrunk(const GmInk& m, const GmOffsets& e, int x, int y) {
    // One uncovered offset is enough to remove the pixel. As the outside holds no ink, ink at the
    // mask's border goes too.
    for (const auto& o : e)
        if (!m.At(x + o.first, y + o.second)) return false;
    return true;
}

}  // namespace

TEST(TENG_GrowMask, GrowingMatchesBruteForceDilationForRadiiOneToTen) {
    for (int r = 1; r <= 10; ++r)
        for (const auto& radii : {std::pair<int, int>{r, r}, std::pair<int, int>{r, (r * 3) / 5},
                                  std::pair<int, int>{r / 2, r}}) {
            const int rx = radii.first, ry = radii.second;
            const GmOffsets e = GmElement(rx, ry);
            // Sparse ink, because grown dots would otherwise merge and fill the frame. The width
            // runs from 38 to 47, so rows end at varying bit positions, including the whole-byte
            // width 40.
            const GmInk m = GmRandomInk(37 + r, 23 + r, r < 4 ? 3 : 1);
            for (int ink : {1, 0})
                for (int band : {0, 1}) {
                    REND_OneBitBitmap result;
                    int mx = -1, my = -1;
                    grow_mask_bitmap(result, GmToBitmap(m, ink), rx, ry, mx, my, band);
                    // The left margin is rx rounded up to whole bytes (3 gives 8, 9 gives 16),
                    // while the right margin stays rx.
                    ASSERT_EQ(mx, (rx + 7) / 8 * 8);
                    ASSERT_EQ(my, ry);
                    ASSERT_EQ(result.Width(), mx + m.w + rx);
                    ASSERT_EQ(result.Height(), m.h + 2 * ry);
                    ASSERT_EQ(result.Polarity(), ink);
                    for (int y = 0; y < result.Height(); ++y)
                        for (int x = 0; x < result.Width(); ++x) {
                            const bool g = GmGrown(m, e, x - mx, y - my);
                            // The mask lies inside its own growth, so "differs" means grown ink
                            // that was not there before.
                            const bool want = band ? g != m.At(x - mx, y - my) : g;
                            ASSERT_EQ(GmInkAt(result, x, y), want)
                                << "r " << rx << "x" << ry << " ink " << ink << " band " << band << " at " << x << ","
                                << y;
                        }
                }
        }
}

TEST(TENG_GrowMask, ShrinkingMatchesBruteForceErosion) {
    for (int r = 1; r <= 6; ++r) {
        const GmOffsets e = GmElement(r, r);
        // Dense ink, so that something survives: at radius 1 all nine pixels must be set, which
        // holds for about half of them (0.93 to the 9th).
        const GmInk m = GmRandomInk(45, 31, 93);
        for (int ink : {1, 0})
            for (int band : {0, 1}) {
                REND_OneBitBitmap result;
                int mx = -1, my = -1;
                // Negative radii shrink; the result then keeps the size of the mask and has no
                // margins.
                grow_mask_bitmap(result, GmToBitmap(m, ink), -r, -r, mx, my, band);
                ASSERT_EQ(mx, 0);
                ASSERT_EQ(my, 0);
                ASSERT_EQ(result.Width(), m.w);
                ASSERT_EQ(result.Height(), m.h);
                for (int y = 0; y < m.h; ++y)
                    for (int x = 0; x < m.w; ++x) {
                        const bool s = GmShrunk(m, e, x, y);
                        // Here the shrunken ink lies inside the mask, so the band is the ink that
                        // was removed.
                        ASSERT_EQ(GmInkAt(result, x, y), band ? s != m.At(x, y) : s)
                            << "r " << r << " ink " << ink << " band " << band << " at " << x << "," << y;
                    }
            }
    }
}

TEST(TENG_GrowMask, SmallCases) {
    // Radius 0: the mask itself, same size, no margins.
    GmInk m{11, 5, std::vector<char>(55, 0)};
    m.px[2 * 11 + 5] = 1;
    REND_OneBitBitmap result;
    int mx = -1, my = -1;
    grow_mask_bitmap(result, GmToBitmap(m, 1), 0, 0, mx, my, 0);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(my, 0);
    EXPECT_EQ(result.Width(), 11);
    EXPECT_EQ(result.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(GmInkAt(result, x, y), m.At(x, y));
    // Radius 3 with band: an isolated pixel becomes a 7x7 octagon without it.
    grow_mask_bitmap(result, GmToBitmap(m, 1), 3, 3, mx, my, 1);
    EXPECT_EQ(mx, 8);
    EXPECT_EQ(my, 3);
    EXPECT_EQ(result.Width(), 11 + 11);
    EXPECT_EQ(result.Height(), 5 + 6);
    int count = 0;
    for (int y = 0; y < result.Height(); ++y)
        for (int x = 0; x < result.Width(); ++x) count += GmInkAt(result, x, y) ? 1 : 0;
    // The rows are 3, 5, 7, 7, 7, 5 and 3 pixels wide, 37 in all, less the centre: 36.
    EXPECT_EQ(count, 49 - 12 - 1);  // 7x7 without three pixels at each corner, and the pixel itself
    EXPECT_FALSE(GmInkAt(result, 8 + 5, 3 + 2));
    // Offset (-3, -3) from the centre, a cut corner; the next check, at (-2, -2), lies just
    // inside.
    EXPECT_FALSE(GmInkAt(result, 8 + 2, 3 - 1));
    EXPECT_TRUE(GmInkAt(result, 8 + 3, 3 - 1 + 1));
}

TEST(TENG_GrowMask, RowPrimitivesKeepToTheRow) {
    const unsigned char in[2] = {0x01, 0x80};
    unsigned char out[2];
    dilate_row(in, out, 2);
    // Pixels 7 and 8 touch across the byte boundary, so each must spread into the other's byte: 6
    // to 9 are set.
    EXPECT_EQ(out[0], 0x03);
    EXPECT_EQ(out[1], 0xC0);
    const unsigned char edge[1] = {0x81};
    dilate_row(edge, out, 1);
    EXPECT_EQ(out[0], 0xC3);  // nothing enters from beyond the ends
    const unsigned char full[2] = {0xFF, 0xFE};
    erode_row(full, out, 2);
    EXPECT_EQ(out[0], 0xFF);  // a missing neighbour beyond the start keeps the pixel
    // Pixel 15 is clear, so its left neighbour 14 goes as well.
    EXPECT_EQ(out[1], 0xFC);
}
