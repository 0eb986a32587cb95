#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "SSHD/SSHD_BleedImage.h"

namespace {

// A one-component image with its one-bit mask; unpainted pixels hold 0,
// painted ones their own value.
struct Image {
    int w, h;
    std::vector<unsigned char> samples, mask;
    Image(int w_, int h_) : w(w_), h(h_), samples(static_cast<size_t>(w_ * h_), 0), mask(Rows() * static_cast<size_t>(h_), 0) {}
    size_t Rows() const { return static_cast<size_t>((w + 7) / 8); }
    void Paint(int x, int y, unsigned char v) {
        samples[static_cast<size_t>(y * w + x)] = v;
        mask[static_cast<size_t>(y) * Rows() + static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    int At(int x, int y) const { return samples[static_cast<size_t>(y * w + x)]; }
    void Bleed(int window) { SSHD_BleedImage(samples.data(), mask.data(), 1, w, h, window); }
};

}  // namespace

TEST(SSHD_BleedImage, NearestPaintedOffsets) {
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0, 0), 9);
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0, 0x80), 0);    // the column itself
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0x01, 0), -1);   // just left
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0x80, 0), -8);
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0x10, 0x04), 5);  // x - 5 and x + 5: the right one
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0x04, 0x08), -3);
    EXPECT_EQ(SSHD_NearestPaintedDistance16(0x04, 0x08), 3);
    EXPECT_EQ(SSHD_NearestPaintedOffset32(0, 0, 0, 0), 17);
    EXPECT_EQ(SSHD_NearestPaintedOffset32(0x08, 0, 0, 0), -12);  // 12 columns to the left
    EXPECT_EQ(SSHD_NearestPaintedDistance32(0x08, 0, 0, 0), 12);
    EXPECT_EQ(SSHD_NearestPaintedOffset16(0x08, 0x04), -4);
    EXPECT_EQ(SSHD_NearestPaintedOffset32(0, 0, 0, 0x01), 15);
    EXPECT_EQ(SSHD_NearestPaintedOffset32(0xFF, 0x01, 0, 0xFF), -1);
}

TEST(SSHD_BleedImage, FullAndEmptyMasksChangeNothing) {
    Image full(13, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) full.Paint(x, y, static_cast<unsigned char>(x + 10 * y));
    std::vector<unsigned char> before = full.samples;
    full.Bleed(16);
    EXPECT_EQ(full.samples, before);
    Image empty(13, 5);
    for (size_t i = 0; i < empty.samples.size(); ++i) empty.samples[i] = static_cast<unsigned char>(i);
    before = empty.samples;
    empty.Bleed(16);
    empty.Bleed(32);
    EXPECT_EQ(empty.samples, before);
}

TEST(SSHD_BleedImage, OnePixelBleedsIntoItsDiamondWithinTheWindow) {
    Image img(40, 40);
    img.Paint(10, 10, 77);
    img.Bleed(16);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            int d = std::abs(x - 10) + std::abs(y - 10);
            // The window covers rows y - 8 .. y + 7 and, per row, columns
            // x - 8 .. x + 7: the pixel 8 rows above (10, 2) and the pixel 8
            // columns to the left (2, 10) do not see it.
            bool reached = d <= 8 && !(x == 10 && y == 2) && !(x == 2 && y == 10);
            EXPECT_EQ(img.At(x, y), reached ? 77 : 0) << x << "," << y;
        }
}

TEST(SSHD_BleedImage, TiesGoRightThenUp) {
    Image row(40, 20);
    row.Paint(5, 10, 1);
    row.Paint(15, 10, 2);
    row.Bleed(16);
    EXPECT_EQ(row.At(10, 10), 2);
    Image col(40, 20);
    col.Paint(10, 7, 1);
    col.Paint(10, 13, 2);
    col.Bleed(16);
    EXPECT_EQ(col.At(10, 10), 1);
    // A painted pixel 8 rows below is outside the window, 8 rows above is in.
    Image below(20, 30);
    below.Paint(10, 18, 5);
    below.Bleed(16);
    EXPECT_EQ(below.At(10, 10), 0);
    Image above(20, 30);
    above.Paint(10, 2, 5);
    above.Bleed(16);
    EXPECT_EQ(above.At(10, 10), 5);
}

TEST(SSHD_BleedImage, PadBitsAreNeitherReadNorBled) {
    Image img(13, 3);
    img.Paint(12, 1, 9);
    // Garbage in the pad bits of every row.
    for (int y = 0; y < 3; ++y) img.mask[static_cast<size_t>(y) * 2 + 1] |= 0x07;
    img.Bleed(16);
    EXPECT_EQ(img.At(11, 1), 9);
    EXPECT_EQ(img.At(12, 0), 9);
    EXPECT_EQ(img.At(0, 0), 0);  // 13 away
    EXPECT_EQ(img.At(5, 1), 9);  // 7 away
}

TEST(SSHD_BleedImage, WideWindowReachesSixteen) {
    Image img(60, 40);
    img.Paint(30, 20, 3);
    img.Bleed(32);
    EXPECT_EQ(img.At(18, 20), 3);   // 12 to the left
    EXPECT_EQ(img.At(30, 36), 3);   // the painted pixel 16 rows above
    EXPECT_EQ(img.At(30, 4), 0);    // 16 rows below: outside the window
    EXPECT_EQ(img.At(22, 12), 3);   // 8 + 8
    EXPECT_EQ(img.At(21, 12), 0);   // 17 away
    // Three components are copied together; other windows do nothing.
    std::vector<unsigned char> s(3 * 4, 0), m(1, 0x80);
    s[0] = 1, s[1] = 2, s[2] = 3;
    SSHD_BleedImage(s.data(), m.data(), 3, 4, 1, 16);
    EXPECT_EQ(s, (std::vector<unsigned char>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    std::vector<unsigned char> t(4, 0);
    t[0] = 9;
    SSHD_BleedImage(t.data(), m.data(), 1, 4, 1, 8);
    EXPECT_EQ(t, (std::vector<unsigned char>{9, 0, 0, 0}));
}
