/*
 * Checks how pixels are replaced by class: a classifier turns a source row into class numbers, and
 * a table of patterns says which colour each class receives. A test classifier reads the class
 * straight from the pixel value, so filling an image with 1 makes it class 1 throughout. The
 * remaining test covers the colour conversions that supply such table entries with pixel values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "PRND/PRND_ImageLock.h"
#include "PRND/PRND_PixelToDrawTypeIndexBase.h"
#include "PRND/PRND_Utils.h"
#include "PRND_TestSupport.h"
#include "WIN32/WIN32_Model.h"

namespace {

// Class = the low byte of the pixel (the blue channel).
class BlueClassifier : public PRND_PixelToDrawTypeIndexBase {
public:
    explicit BlueClassifier(std::uint8_t max = 2) : m_max(max) {}
    void Classify(const std::uint8_t* row, int bpp, int count, std::uint8_t* classes) override {
        EXPECT_EQ(bpp, 32);
        for (int i = 0; i < count; ++i) classes[i] = row[4 * i];
    }
    // This limit is reported independently of what Classify writes, so a test can declare 2 and
    // still deliver a class of 7.
    std::uint8_t GetMaxIndex() const override { return m_max; }
    std::uint8_t m_max;
};

constexpr std::uint32_t P = 0xFF112233, S = 0xFF445566, B = 0xFFABCDEF;

// One entry per class: 0 solid, 1 patterned, 2 background. The secondary of entry 2 appears in no
// expected result, so it would stand out if it were used.
std::vector<PRND_PixelPattern> Table() {
    std::vector<PRND_PixelPattern> t(3);
    t[0].primary = 0xFF000001;
    t[0].type = PRND_PixelPattern::Solid;
    t[1].primary = P;
    t[1].secondary = S;
    t[1].type = PRND_PixelPattern::Pattern;
    t[2].primary = B;
    t[2].secondary = 0xFF999999;
    t[2].type = PRND_PixelPattern::Solid;  // entry 2 gives the background whatever its type
    return t;
}

PRND_Image Filled(int w, int h, std::uint32_t value) {
    PRND_Image img;
    img.Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 32);
    std::uint8_t* bits = img.LockBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(bits + static_cast<std::size_t>(y) * img.GetStride() + 4 * static_cast<std::size_t>(x), &value, 4);
    return img;
}

std::uint32_t At(PRND_Image& img, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, img.LockBits() + static_cast<std::size_t>(y) * img.GetStride() + 4 * static_cast<std::size_t>(x), 4);
    return v;
}

class PrndRecolour : public ::testing::Test {
protected:
    void SetUp() override { WIN32_ResetModel(); }
};

TEST_F(PrndRecolour, PatternTileAtOriginZero) {
    PRND_Image img = Filled(8, 8, 1);  // every pixel class 1
    BlueClassifier c;
    // Source and destination are the same image, so a row has to be classified before its pixels
    // are overwritten.
    PRND_Utils::RecolourPixels(img, img, c, Table(), 0, 0);
    // The tile repeats every 8 pixels and holds 2 by 2 dots, 4 apart, on background. Dots
    // alternate between primary and secondary: (0, 0) and (4, 4) are P, (4, 0) and (0, 4) are S.
    const std::uint32_t want[8][8] = {{P, P, B, B, S, S, B, B}, {P, P, B, B, S, S, B, B}, {B, B, B, B, B, B, B, B},
                                      {B, B, B, B, B, B, B, B}, {S, S, B, B, P, P, B, B}, {S, S, B, B, P, P, B, B},
                                      {B, B, B, B, B, B, B, B}, {B, B, B, B, B, B, B, B}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(img, x, y), want[y][x]) << x << "," << y;
}

TEST_F(PrndRecolour, NegativeOriginsWrapIntoTheTile) {
    PRND_Image img = Filled(4, 4, 1);
    BlueClassifier c;
    // The phase is pixel plus origin, wrapped into 0 to 7. Pixel 0 gives -1 and must become 7,
    // which the % operator alone would leave negative. Pixel 3 has phase 2, a gap between dots.
    PRND_Utils::RecolourPixels(img, img, c, Table(), -1, -1);
    EXPECT_EQ(At(img, 0, 0), B);  // phases 7, 7
    EXPECT_EQ(At(img, 1, 1), P);  // phases 0, 0
    EXPECT_EQ(At(img, 2, 1), P);
    EXPECT_EQ(At(img, 3, 1), B);
}

TEST_F(PrndRecolour, SolidAndBackgroundClassesIntoSeparateDestination) {
    PRND_Image src = Filled(3, 2, 0);
    std::uint32_t two = 2;
    std::memcpy(src.LockBits() + 4, &two, 4);  // pixel (1, 0) is class 2
    PRND_Image dst = Filled(3, 2, 0x12345678);
    std::vector<PRND_PixelPattern> t = Table();
    t[0].type = PRND_PixelPattern::Background;  // class 0 gets entry 2's primary
    t[0].primary = 0xFF000777;
    BlueClassifier c;
    PRND_Utils::RecolourPixels(src, dst, c, t, 0, 0);
    EXPECT_EQ(At(dst, 0, 0), B);
    EXPECT_EQ(At(dst, 1, 0), B);
    EXPECT_EQ(At(src, 0, 0), 0u);  // the source is only read
    // With its type back to Solid, the same entry supplies its own primary instead of the
    // background.
    t[0].type = PRND_PixelPattern::Solid;
    PRND_Utils::RecolourPixels(src, dst, c, t, 0, 0);
    EXPECT_EQ(At(dst, 0, 1), 0xFF000777u);
}

TEST_F(PrndRecolour, WiderSourceThanDestinationStaysInBounds) {
    // The class buffer holds a whole source row; only pixels both images have are written.
    PRND_Image src = Filled(64, 3, 1);
    PRND_Image dst = Filled(5, 2, 0);
    BlueClassifier c;
    PRND_Utils::RecolourPixels(src, dst, c, Table(), 0, 0);
    EXPECT_EQ(At(dst, 0, 0), P);
    // Column 4 begins the second dot, hence the secondary colour, and is also the last column of
    // the destination.
    EXPECT_EQ(At(dst, 4, 1), S);
}

TEST_F(PrndRecolour, BadTablesAndClassesEndInFatalTraces) {
    PRND_TraceCapture traces;
    PRND_Image img = Filled(2, 2, 7);  // class 7: outside the table
    BlueClassifier c;
    EXPECT_THROW(PRND_Utils::RecolourPixels(img, img, c, Table(), 0, 0), GLIB_FatalException);
    // Three entries serve classes 0 to 2, so a declared maximum of 3 asks for one the table lacks.
    BlueClassifier tooMany(3);
    EXPECT_THROW(PRND_Utils::RecolourPixels(img, img, tooMany, Table(), 0, 0), GLIB_FatalException);
    // Two entries are too few because index 2 must exist to supply the background.
    std::vector<PRND_PixelPattern> small(2);
    EXPECT_THROW(PRND_Utils::RecolourPixels(img, img, c, small, 0, 0), GLIB_FatalException);

    PRND_Image ones = Filled(2, 2, 1);
    std::vector<PRND_PixelPattern> t = Table();
    // The type is neither Solid, Pattern nor Background; the image is filled with class 1 so that
    // this entry is reached.
    t[1].type = 5;
    traces.Lines().clear();
    EXPECT_THROW(PRND_Utils::RecolourPixels(ones, ones, c, t, 0, 0), GLIB_FatalException);
    ASSERT_FALSE(traces.Lines().empty());
    EXPECT_EQ(traces.Lines()[0].level, GLIB_TRACE_FATAL);
    EXPECT_EQ(traces.Lines()[0].text, L"Unexpected Pixel Pattern Type5");
}

CPDF_Color Rgb(double r, double g, double b) {
    CPDF_Color c(3);
    c.SetComponent(0, r);
    c.SetComponent(1, g);
    c.SetComponent(2, b);
    return c;
}

TEST(PrndColour, PixelsContrastsAndSixteenBitColours) {
    // Components are clamped to 0 to 1, scaled by 255 and rounded: 0.5 gives 127.5 and then 0x80,
    // 0.25 gives 63.75 and then 0x40. The top byte is set to 0xFF.
    EXPECT_EQ(PRND_Utils::ColorToPixel(Rgb(1, 0.5, 0)), 0xFFFF8000u);
    EXPECT_EQ(PRND_Utils::ColorToPixel(Rgb(-0.2, 2, 0.25)), 0xFF00FF40u);
    EXPECT_EQ(PRND_Utils::ColorToPixel(Rgb(0.999, 0, 0)), 0xFFFF0000u);

    // The expected contrast moves the largest component by one half and scales the others with it:
    // 1 falls to 0.5, and 0.6 falls to 0.1, so 0.2 and 0.4 shrink to a sixth as well. Black has
    // nothing to scale and becomes mid grey.
    struct Case {
        double in[3], out[3];
    } cases[] = {{{0, 0, 0}, {0.5, 0.5, 0.5}},
                 {{1, 1, 1}, {0.5, 0.5, 0.5}},
                 {{1, 0, 0}, {0.5, 0, 0}},
                 {{0.2, 0.4, 0.6}, {0.1 / 3, 0.2 / 3, 0.1}}};
    for (const Case& k : cases) {
        CPDF_Color c = PRND_Utils::ContrastColor(Rgb(k.in[0], k.in[1], k.in[2]));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.GetComponent(i), k.out[i], 1e-4) << k.in[0] << " " << i;
    }
    CPDF_Color c = PRND_Utils::ColorFromRGB16(65535, 32768, 0);
    EXPECT_DOUBLE_EQ(c.GetComponent(0), 1.0);
    // The divisor is 65535, so 32768 lands slightly above one half.
    EXPECT_NEAR(c.GetComponent(1), 0.500007, 1e-6);
    EXPECT_DOUBLE_EQ(c.GetComponent(2), 0.0);

    PRND_PixelPattern def;
    EXPECT_EQ(def.primary, 0x00FFFFFFu);
    EXPECT_EQ(def.type, PRND_PixelPattern::Background);
    PRND_PixelPattern red(Rgb(1, 0, 0), PRND_PixelPattern::Pattern);
    EXPECT_EQ(red.primary, 0xFFFF0000u);
    // The secondary is derived as the contrast of the primary: red 1 becomes 0.5, which is 0x80.
    EXPECT_EQ(red.secondary, 0xFF800000u);
}

}  // namespace
