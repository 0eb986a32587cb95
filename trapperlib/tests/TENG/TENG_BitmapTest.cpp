// The 1-bit bitmap tracer: chains of small bitmaps, Decode arrays, budget,
// short data and cancel; traced outlines of random masks, of masks wider and
// taller than 16-bit coordinates and of the masks of a Ghostscript page
// rasterised back and compared pixel by pixel with the masks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_Bitmap.h"
#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_EngineState.h"

namespace {

// A bitmap as rows of 0/1 values, packed into PDF rows on demand.
struct Bits {
    int w = 0, h = 0;
    // Holds nothing but 0 and 1, which lets a test add up pixels to count the covered ones and
    // compare two masks by plain inequality.
    std::vector<unsigned char> px;  // row-major, row 0 at the top
    Bits(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0) {}
    // There is no range check: x must lie in 0..w-1 and y in 0..h-1. A column past the end would
    // land in the next row without notice.
    unsigned char& At(int x, int y) { return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
    unsigned char At(int x, int y) const { return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
    // Packed rows; pad bits (past the last column) set to `pad`.
    std::string Packed(bool setBitsCovered = true, int pad = 0) const {
        // Each row starts on a byte boundary, so the width is rounded up to whole bytes. For w =
        // 11 that gives 18 / 8 = 2 bytes, of which the last 5 bits are padding.
        const int rb = (w + 7) / 8;
        std::string out(static_cast<std::size_t>(rb) * static_cast<std::size_t>(h), '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < rb * 8; ++x) {
                int bit = x < w ? (At(x, y) ? 1 : 0) : pad;
                // Only real columns are inverted. Pad bits keep the value the caller asked for, so
                // a test can fill them with 1 under either polarity and see whether the tracer
                // looks at them.
                if (x < w && !setBitsCovered) bit ^= 1;
                // The leftmost pixel goes into the highest bit of its byte. Column 3 becomes 0x80
                // >> 3 = 0x10 in byte 0, and column 9 becomes 0x40 in byte 1.
                if (bit) out[static_cast<std::size_t>(y * rb + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        return out;
    }
};

// The sizes are where the storage starts, not a ceiling: the mask of 70,001 columns needs far more
// than 1000 segments in one of these sets and must still trace. No tolerances are assigned here,
// so a test that smooths has to set them first.
struct WorkSet : TENG_SpathSet {
    WorkSet() : TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}) {}
};

std::vector<int> Codes(const TENG_BitmapChain& c) { return std::vector<int>(c.codes.begin(), c.codes.end()); }

// Runs the chain tracer alone, without matrix, Decode array or spaths. The callback serves row y
// by copying its packed bytes out of a string that lives for the whole call. The result is checked
// with EXPECT, so a failed trace is reported but its chains are still returned to the caller.
std::vector<TENG_BitmapChain> Trace(const Bits& b, bool mirror = false) {
    const std::string data = b.Packed();
    const int rb = (b.w + 7) / 8;
    std::vector<TENG_BitmapChain> chains;
    const auto r = trace_bitmap_chains(
        b.w, b.h, false, mirror, 0,
        [&](int y, unsigned char* row) {
            std::memcpy(row, data.data() + static_cast<std::ptrdiff_t>(y) * rb, static_cast<std::size_t>(rb));
            return true;
        },
        chains);
    EXPECT_EQ(r, TENG_TraceResult::Done);
    return chains;
}

// An empty list leaves the Decode entry unset, which is a different case from an explicit [0 1].
// Otherwise the numbers are taken two at a time, one pair per component, so four numbers describe
// two components.
CPDF_ImageParams MaskParams(int w, int h, const std::vector<double>& decode) {
    CPDF_ImageParams p(w, h);
    if (!decode.empty()) {
        std::vector<CPDF_DecodeArray::Pair> pairs;
        for (std::size_t i = 0; i + 1 < decode.size(); i += 2) pairs.emplace_back(decode[i], decode[i + 1]);
        p.SetDecode(CPDF_DecodeArray(pairs.data(), static_cast<int>(pairs.size())));
    }
    return p;
}

// Winding number, at every pixel centre, of the spaths of a set whose image
// matrix is axis-parallel: the outline rasterised back. Each vertical
// segment adds its direction (+1 upwards in page space) to every pixel of
// the rows it spans left of it.
std::vector<int> Windings(const TENG_SpathSet& set, int first, int W, int H, const GRPH_Matrix& m) {
    // One column more than the mask has, because a vertical edge can lie on corner W, right of the
    // last pixel. Readers of the result must step by W + 1 per row.
    std::vector<int> wind(static_cast<std::size_t>(W + 1) * static_cast<std::size_t>(H), 0);
    // Maps a page point back to a pixel corner, counting rows downwards from the top. With the
    // matrix (10, 0, 0, 20, 5, 7) and a 1 x 1 mask, (5, 27) gives corner (0, 0) and (15, 7) gives
    // corner (1, 1). Rounding absorbs the floating-point error of the round trip.
    auto toCorner = [&](double px, double py, std::int64_t& cx, std::int64_t& cy) {
        const double u = (px - m.e) / m.a, v = (py - m.f) / m.d;
        cx = std::llround(u * W);
        cy = std::llround(H - v * H);
    };
    for (int s = first; s < set.nspaths; ++s) {
        const TENG_Spath& sp = set.Spath(s);
        for (int k = 0; k < sp.nsegs; ++k) {
            const TENG_Segment& sg = set.Seg(sp.first_seg + k);
            // The part number is used directly as an index of line parts below, so the outline has
            // to consist of straight segments.
            EXPECT_GT(sg.part, 0);
            const TENG_LinePart& l = set.Line(sg.part);
            std::int64_t x0, y0, x1, y1;
            toCorner(l.x0, l.y0, x0, y0);
            toCorner(l.x1, l.y1, x1, y1);
            // A horizontal edge crosses no row of pixel centres and adds nothing to the winding.
            if (y0 == y1) continue;
            EXPECT_EQ(x0, x1) << "segments run along pixel edges";
            // The direction is taken from the page coordinates, not from the rows, so the expected
            // sign is the same for upright and mirrored matrices.
            const int dir = (l.y1 > l.y0) ? 1 : -1;
            // The range is half open: an edge from corner row 0 to corner row 1 touches row 0
            // only, and two edges that meet at a corner never count the same row twice.
            for (std::int64_t r = std::min(y0, y1); r < std::max(y0, y1); ++r)
                wind[static_cast<std::size_t>(r) * static_cast<std::size_t>(W + 1) + static_cast<std::size_t>(x0)] +=
                    dir;
        }
    }
    // Pixel x lies left of crossings at corners x + 1 .. W.
    for (int y = 0; y < H; ++y) {
        // Running sum from the right. For a single pixel the right edge leaves -1 at corner 1 and
        // the left edge +1 at corner 0. Corner 1 is replaced by 0 and the sum becomes -1, which
        // pixel 0 receives before its own +1 is added. A sum of 0 at the end means the outline is
        // closed.
        int acc = 0;
        for (int x = W; x >= 0; --x) {
            int& cell = wind[static_cast<std::size_t>(y) * static_cast<std::size_t>(W + 1) + static_cast<std::size_t>(x)];
            const int here = cell;
            cell = acc;
            acc += here;
        }
    }
    return wind;
}

// Every covered pixel has winding -1 (covered regions on the right of
// their outlines), every other pixel 0.
void ExpectCoversExactly(const TENG_SpathSet& set, int first, const Bits& b, const GRPH_Matrix& m,
                         const std::string& what) {
    const std::vector<int> wind = Windings(set, first, b.w, b.h, m);
    int wrong = 0;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            const int w = wind[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w + 1) + static_cast<std::size_t>(x)];
            // The increment comes before the comparison with 5, so every wrong pixel is counted
            // while only the first five are printed. The total is then checked once after the
            // loops.
            if (w != (b.At(x, y) ? -1 : 0) && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " covered " << int(b.At(x, y)) << " winding " << w;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// Traces a mask through the full path from stream data to spaths. Pad bits are set to 1 and the
// Decode array is chosen to match the packing: [1 0] if set bits are covered, none if clear bits
// are. The record pointer stays in the set after the call, so the record must outlive any later
// use of the set that writes to it.
bool TraceStream(const Bits& b, const GRPH_Matrix& m, TENG_SpathSet& set, bool setBitsCovered = true,
                 TENG_BmpBailOut* record = nullptr) {
    const GLOB_StreamData stream(b.Packed(setBitsCovered, 1));
    set.bailout = record;
    return bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, setBitsCovered ? std::vector<double>{1, 0} : std::vector<double>{}), m, 0, set);
}

// Shoelace sum over the segments of one spath, negative for a clockwise outline with y upwards. It
// reads each segment as a line part, so it suits traced outlines; the smoothed result is measured
// with spaths_area instead.
double SignedArea(const TENG_SpathSet& set, int s) {
    double a = 0;
    const TENG_Spath& sp = set.Spath(s);
    for (int k = 0; k < sp.nsegs; ++k) {
        const TENG_LinePart& l = set.Line(set.Seg(sp.first_seg + k).part);
        a += l.x0 * l.y1 - l.x1 * l.y0;
    }
    return a / 2;
}

// The engine state is reached through a free function and shared by the tests of the process. It
// is reset on both sides, so a test neither inherits state nor leaves any behind, even when an
// ASSERT ends it early.
class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override { TENG_Engine().Reset(); }
};

}  // namespace

// Checks exact step codes, where 0 goes right, 2 up, 4 left and 6 down, one step per pixel edge
// with row 0 at the top. {0, 6, 4, 2} from (0, 0) visits (1, 0), (1, 1), (0, 1) and returns. The
// diagonal pair gives one chain that passes corner (1, 1) twice, so pixels touching at a corner
// are joined; under mirroring the same pair gives two chains.
TEST_F(BitmapTest, SmallBitmapsGiveTheirChains) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> pixels;  // x, y pairs of covered pixels
        bool mirror;
        // The order of the chains matters, since they are compared by index. In the ring the outer
        // outline comes first and the hole second, the hole running the opposite way so that the
        // covered pixels stay on its right.
        std::vector<std::vector<int>> chains;
        std::vector<std::pair<int, int>> starts;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, {0, 0}, false, {{0, 6, 4, 2}}, {{0, 0}}},
        {"one pixel inside", 3, 3, {1, 1}, false, {{0, 6, 4, 2}}, {{1, 1}}},
        {"diagonal pair", 2, 2, {0, 0, 1, 1}, false, {{0, 6, 0, 6, 4, 2, 4, 2}}, {{0, 0}}},
        {"other diagonal", 2, 2, {1, 0, 0, 1}, false, {{0, 6, 4, 6, 4, 2, 0, 2}}, {{1, 0}}},
        // Under a mirroring matrix the outside is inside: chains run the other way.
        {"diagonal pair mirrored", 2, 2, {0, 0, 1, 1}, true, {{4, 6, 0, 2}, {4, 6, 0, 2}}, {{1, 0}, {2, 1}}},
        {"empty", 9, 4, {}, false, {}, {}},
        {"full", 2, 2, {0, 0, 1, 0, 0, 1, 1, 1}, false, {{0, 0, 6, 6, 4, 4, 2, 2}}, {{0, 0}}},
        {"ring", 3, 3, {0, 0, 1, 0, 2, 0, 0, 1, 2, 1, 0, 2, 1, 2, 2, 2}, false,
         {{0, 0, 0, 6, 6, 6, 4, 4, 4, 2, 2, 2}, {4, 6, 0, 2}}, {{0, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        Bits b(c.w, c.h);
        for (std::size_t i = 0; i + 1 < c.pixels.size(); i += 2) b.At(c.pixels[i], c.pixels[i + 1]) = 1;
        const auto chains = Trace(b, c.mirror);
        // This has to stop the test on a mismatch, because the loop below uses the index of a
        // traced chain on the expected lists.
        ASSERT_EQ(chains.size(), c.chains.size()) << c.name;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            EXPECT_TRUE(chains[i].closed) << c.name;
            EXPECT_EQ(Codes(chains[i]), c.chains[i]) << c.name << " chain " << i;
            EXPECT_EQ(chains[i].x, c.starts[i].first) << c.name;
            EXPECT_EQ(chains[i].y, c.starts[i].second) << c.name;
        }
    }
}

TEST_F(BitmapTest, OnePixelBecomesAClockwiseSquareInPageSpace) {
    Bits b(1, 1);
    b.At(0, 0) = 1;
    WorkSet set;
    TENG_BmpBailOut record;
    // The pixel covers x 5..15 and y 7..27 on the page. Its top left corner maps to (5, 27), where
    // the first step to the right begins, and the area is 10 * 20 = 200, negative because the
    // outline is clockwise.
    const GRPH_Matrix m(10, 0, 0, 20, 5, 7);
    ASSERT_TRUE(TraceStream(b, m, set, true, &record));
    ASSERT_EQ(set.nspaths, 1);
    ASSERT_EQ(set.Spath(0).nsegs, 4);
    const TENG_LinePart& first = set.Line(set.Seg(0).part);
    EXPECT_DOUBLE_EQ(first.x0, 5);
    EXPECT_DOUBLE_EQ(first.y0, 27);
    EXPECT_DOUBLE_EQ(first.x1, 15);
    EXPECT_DOUBLE_EQ(first.y1, 27);
    EXPECT_DOUBLE_EQ(SignedArea(set, 0), -200.0);
    // The statistics of the bitmap.
    EXPECT_DOUBLE_EQ(record.pixel_a, 10);
    EXPECT_DOUBLE_EQ(record.pixel_b, 20);
    EXPECT_EQ(record.width, 1);
    EXPECT_EQ(record.segments, 4);
    EXPECT_EQ(record.spaths, 1);
    EXPECT_DOUBLE_EQ(record.image_matrix[5], 7);

    // A mirroring matrix: still clockwise in page space.
    WorkSet mirrored;
    // Row 0 now lies at the bottom, yet the pixel covers the same page rectangle. Without reversed
    // chains the flip would turn the outline anticlockwise and the area would come out as +200.
    ASSERT_TRUE(TraceStream(b, GRPH_Matrix(10, 0, 0, -20, 5, 27), mirrored));
    ASSERT_EQ(mirrored.nspaths, 1);
    EXPECT_DOUBLE_EQ(SignedArea(mirrored, 0), -200.0);
}

TEST_F(BitmapTest, DecodeArraysPaddingBudgetAndShortData) {
    TPDF_TraceCapture traces;
    Bits b(11, 2);  // 11 columns: five pad bits per row
    b.At(3, 0) = 1;
    // The matrix has the size of the mask, so one pixel is one point.
    const GRPH_Matrix m(11, 0, 0, 2, 0, 0);
    // Set bits covered with [1 0]; pad bits set to 1 are ignored.
    {
        WorkSet set;
        ASSERT_TRUE(TraceStream(b, m, set, true));
        EXPECT_EQ(set.nspaths, 1);
        ExpectCoversExactly(set, 0, b, m, "Decode [1 0]");
    }
    // Clear bits covered with no Decode array or [0 1].
    for (const auto& decode : {std::vector<double>{}, std::vector<double>{0, 1}}) {
        WorkSet set;
        // The covered pixel is now the one clear bit: row 0 is packed as 0xEF 0xFF, where the last
        // five 1 bits are padding.
        const GLOB_StreamData stream(b.Packed(false, 1));
        ASSERT_TRUE(bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, decode), m, 0, set));
        ExpectCoversExactly(set, 0, b, m, "clear bits covered");
    }
    // Two components: illegal, nothing read.
    {
        WorkSet set;
        const GLOB_StreamData stream(b.Packed());
        EXPECT_FALSE(bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, {0, 1, 0, 1}), m, 0, set));
        EXPECT_TRUE(traces.Has(GLIB_TRACE_ERROR, "ILLEGAL DECODE ARRAY"));
        EXPECT_EQ(set.nspaths, 0);
    }
    // A budget of one edge.
    {
        WorkSet set;
        const GLOB_StreamData stream(b.Packed());
        // The single pixel has four edges, so a limit of one is exceeded at once. In the other
        // calls the same argument is 0 and the trace runs to its end.
        EXPECT_FALSE(bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, {1, 0}), m, 1, set));
    }
    // One row of two.
    {
        WorkSet set;
        // The mask needs 2 rows of 2 bytes and gets the first row only. The covered pixel is in
        // that row, so the call must fail although the absent row would have added nothing to the
        // outline.
        const GLOB_StreamData stream(b.Packed().substr(0, 2));
        EXPECT_FALSE(bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, {1, 0}), m, 0, set));
        EXPECT_TRUE(traces.Has(GLIB_TRACE_ERROR, "READING BITMAP ENDED PREMATURELY"));
    }
}

TEST_F(BitmapTest, ACancelRequestPassesThroughTheTracer) {
    class Cancelling : public GNRC_CancelCallback {
    public:
        // Returning true asks for the work to stop.
        bool OnProgress(double) override { return true; }
    } cancel;
    Bits b(40, 40);
    b.At(5, 5) = 1;
    WorkSet set;
    const GLOB_StreamData stream(b.Packed());
    // The callback is in force for as long as this object lives, so it has to be created before
    // the call. The tracer must let the resulting exception through to the caller, which sees its
    // number as the first half of the pair, instead of returning false.
    TENG_CancelScope scope(&cancel);
    const auto thrown = TPDF_Thrown([&] {
        bitmap_to_spaths(stream, b.w, b.h, MaskParams(b.w, b.h, {1, 0}), GRPH_Matrix(40, 0, 0, 40, 0, 0), 0, set);
    });
    EXPECT_EQ(thrown.first, 1206003);
}

TEST_F(BitmapTest, RandomMasksAreCoveredExactly) {
    // A fixed seed makes a run repeatable, so the size and round named in a failure lead back to
    // the same mask.
    std::mt19937 rng(20261214);
    struct Size {
        int w, h;
        double density;
    };
    // The widths lie below, on and above multiples of 8 (7, 8, 9, 33, 131), which exercises rows
    // with and without pad bits. The densities run from isolated pixels to nearly full masks with
    // small holes.
    const Size sizes[] = {{1, 1, 0.5}, {7, 3, 0.5}, {8, 8, 0.3}, {9, 17, 0.5}, {33, 20, 0.7}, {64, 64, 0.5},
                          {131, 77, 0.45}, {200, 150, 0.1}, {250, 250, 0.9}};
    for (const Size& sz : sizes)
        for (int round = 0; round < 3; ++round) {
            Bits b(sz.w, sz.h);
            std::bernoulli_distribution coin(sz.density);
            for (auto& p : b.px) p = coin(rng) ? 1 : 0;
            const std::string what = std::to_string(sz.w) + "x" + std::to_string(sz.h) + " #" + std::to_string(round);
            const GRPH_Matrix up(sz.w * 2.0, 0, 0, sz.h * 3.0, 100, 50);
            // Covers the same page rectangle as the upright matrix, with row 0 at the bottom: y
            // runs from 50 + 3h down to 50.
            const GRPH_Matrix down(sz.w * 2.0, 0, 0, -sz.h * 3.0, 100, 50 + sz.h * 3.0);
            for (const GRPH_Matrix* m : {&up, &down}) {
                WorkSet set;
                ASSERT_TRUE(TraceStream(b, *m, set)) << what;
                ExpectCoversExactly(set, 0, b, *m, what + (m == &up ? " upright" : " mirrored"));
            }
        }
}

TEST_F(BitmapTest, BitmapsBeyondSixteenBitCoordinatesTraceExactly) {
    // A row wider than 65,535 pixels with many transitions between the two
    // ends of one outline, and a column taller than 65,535 pixels.
    Bits wide(70001, 3);
    for (int x = 0; x < wide.w; ++x) wide.At(x, 0) = 1;
    // Every second pixel hangs below the full first row like the teeth of a comb, 35,001 of them.
    // As the width is odd, the last column has a tooth, and the pixel below it in row 2 joins the
    // same outline.
    for (int x = 0; x < wide.w; x += 2) wide.At(x, 1) = 1;
    wide.At(wide.w - 1, 2) = 1;
    const GRPH_Matrix mw(70001, 0, 0, 3, 0, 0);
    WorkSet a;
    ASSERT_TRUE(TraceStream(wide, mw, a));
    ExpectCoversExactly(a, 0, wide, mw, "wide");
    EXPECT_EQ(a.nspaths, 1);

    Bits tall(3, 70001);
    for (int y = 0; y < tall.h; ++y) tall.At(1, y) = 1;
    // Both extra pixels touch the full column, so a single spath is still expected. They put
    // corners on each side of it near the far end, at rows 69,999 to 70,001.
    tall.At(0, 69999) = 1;
    tall.At(2, 70000) = 1;
    const GRPH_Matrix mt(3, 0, 0, 70001, 0, 0);
    WorkSet t;
    ASSERT_TRUE(TraceStream(tall, mt, t));
    ExpectCoversExactly(t, 0, tall, mt, "tall");
    ASSERT_EQ(t.nspaths, 1);
    // The last corner of the outline lies at row 70,001.
    double ymin = 1e9;
    // Looking at the end points alone is enough, because in a closed outline each start is the end
    // of another segment. Cut to 16 bits, row 70,001 would become 4,465 and the lowest corner
    // would lie far above y = 0.
    for (int k = 0; k < t.Spath(0).nsegs; ++k) ymin = std::min(ymin, t.Line(t.Seg(t.Spath(0).first_seg + k).part).y1);
    EXPECT_DOUBLE_EQ(ymin, 0.0);
}

namespace {
// Gathers copies of the image elements in a vector owned by the test. The parser is given a
// temporary, and a clone copies the pointer, so clones append to the same vector. That vector must
// outlive the parsing.
class CollectImages : public CPDE_ElementProcessorBase {
public:
    explicit CollectImages(std::vector<CPDE_Element>* out) : m_out(out) {}
    void ImageXObject(CPDE_Element& e) override { m_out->push_back(e); }
    void InlineImage(CPDE_Element& e) override { m_out->push_back(e); }
    CPDE_ElementProcessorBase* Clone() const override { return new CollectImages(*this); }
    std::vector<CPDE_Element>* m_out;
};
}  // namespace

TEST_F(BitmapTest, GhostscriptMasksAreCoveredExactly) {
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("bitmap_masks.pdf"));
    CPDF_Page page = doc.GetPage(0);
    std::vector<CPDE_Element> images;
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    parser.AddProcessor(CollectImages(&images));
    parser.ParseAll();
    ASSERT_EQ(images.size(), 2u);
    std::vector<Bits> masks;
    for (const CPDE_Element& e : images) {
        const CPDE_ImageElementBase* img = e.AsImage();
        ASSERT_NE(img, nullptr);
        const CPDF_ImageParams params = img->GetParams();
        ASSERT_TRUE(params.IsImageMask());
        const int w = params.GetWidth(), h = params.GetHeight();
        const GLOB_StreamData stream = img->GetStream();
        const std::string data = stream.ReadDecoded();
        const int rb = (w + 7) / 8;
        ASSERT_GE(data.size(), static_cast<std::size_t>(rb) * static_cast<std::size_t>(h));
        // The covered pixels as the Decode array says.
        bool setCovered = false;
        GLOB_Object d;
        // Without a Decode entry, or with [0 1], clear bits are the covered ones. [1 0] has a
        // first value of 1 and turns this round.
        if (params.Lookup("Decode", &d)) setCovered = CPDF_DecodeArray(d).GetMin(0) >= 0.001;
        Bits b(w, h);
        int covered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Undoes the packing with the leftmost pixel in the highest bit: column 3 is found
                // by shifting byte 0 right by 4.
                const int bit = (static_cast<unsigned char>(data[static_cast<std::size_t>(y * rb + x / 8)]) >> (7 - x % 8)) & 1;
                b.At(x, y) = static_cast<unsigned char>(setCovered ? bit : !bit);
                covered += b.At(x, y);
            }
        // These two bounds rule out a mask that is nearly empty or nearly full, for which an exact
        // match would prove little.
        EXPECT_GT(covered, 10000);
        EXPECT_LT(covered, w * h - 10000);
        // The matrix in force at the image maps the unit square to the page. It has to be
        // axis-parallel here, since the rasteriser uses only its scale and offset.
        const GRPH_Matrix ctm = e.GraphicsState().GetCTM();
        WorkSet set;
        TENG_BmpBailOut record;
        set.bailout = &record;
        ASSERT_TRUE(bitmap_to_spaths(stream, w, h, params, ctm, 0, set));
        EXPECT_GT(set.nspaths, 10);
        EXPECT_EQ(record.spaths, set.nspaths);
        ExpectCoversExactly(set, 0, b, ctm, "Ghostscript mask");
        masks.push_back(b);
    }
    // The two masks hold the same samples read with opposite Decode arrays.
    ASSERT_EQ(masks.size(), 2u);
    ASSERT_EQ(masks[0].w, masks[1].w);
    // Opposite Decode arrays over equal samples must disagree at each pixel, so the count of
    // differences has to reach the full number of pixels.
    int complement = 0;
    for (int y = 0; y < masks[0].h; ++y)
        for (int x = 0; x < masks[0].w; ++x) complement += masks[0].At(x, y) != masks[1].At(x, y);
    EXPECT_EQ(complement, masks[0].w * masks[0].h);
}

TEST_F(BitmapTest, SmoothingReplacesFineStaircasesOnly) {
    auto prepare = [](TENG_SpathSet& s) {
        // The tolerance is two pixels of the disc below, whose pixels measure 0.05 points. Its
        // staircase steps are therefore small enough to be replaced.
        s.tol = 0.1;
        s.dot_len = 1e-7;
        s.same_side_tol = 1.0;
        s.opposite_side_tol = 1.0;
    };
    // A disc of radius 150 pixels on 20 x 20 points: pixels of 0.05 points.
    Bits disc(400, 400);
    // The centre lies between pixels, so the disc spans columns 50 to 349. Its outline has at most
    // 2 * (300 + 300) = 1200 pixel edges, less than 1 % of the 160,000 pixels, and forms one
    // spath. It thus stays under both limits that would keep it as traced.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) disc.At(x, y) = (x - 199.5) * (x - 199.5) + (y - 199.5) * (y - 199.5) < 150.0 * 150.0;
    WorkSet set, A, B;
    for (TENG_SpathSet* s : {static_cast<TENG_SpathSet*>(&set), static_cast<TENG_SpathSet*>(&A), static_cast<TENG_SpathSet*>(&B)})
        prepare(*s);
    TENG_BmpBailOut record;
    ASSERT_TRUE(TraceStream(disc, GRPH_Matrix(20, 0, 0, 20, 0, 0), set, true, &record));
    ASSERT_EQ(set.nspaths, 1);
    const int staircase = set.Spath(0).nsegs;
    const double before = SignedArea(set, 0);
    smooth_bitmap_spaths(set, set.tol, A, B);
    ASSERT_GE(set.nspaths, 1);
    // A and B are work sets for the smoothing. Whatever passes between the three, the caller's
    // record must still be attached to the set afterwards.
    EXPECT_EQ(set.bailout, &record);
    int after = 0;
    for (int s = 0; s < set.nspaths; ++s) after += set.Spath(s).nsegs;
    EXPECT_LT(after, staircase / 4);
    double area = 0, perimeter = 0;
    spaths_area(set, 0, set.nspaths - 1, 1, area, perimeter);
    // Sizes are compared without sign. One per cent leaves room for the new outline to move within
    // the tolerance, while a lost or doubled part would fail.
    EXPECT_NEAR(std::fabs(area), std::fabs(before), 0.01 * std::fabs(before));

    // 225 separate pixels (more than 200 spaths), and a staircase triangle
    // of more segments than 1 % of its pixels: both kept as traced.
    Bits dots(300, 300);
    for (int y = 5; y < 300; y += 20)
        for (int x = 5; x < 300; x += 20) dots.At(x, y) = 1;
    Bits stairs(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x <= y; ++x) stairs.At(x, y) = 1;
    for (const Bits* b : {&dots, &stairs}) {
        WorkSet fine;
        prepare(fine);
        // Pixels measure 1/30 point, finer than the tolerance of 0.1, so it is not coarse pixels
        // that keep these outlines unchanged.
        ASSERT_TRUE(TraceStream(*b, GRPH_Matrix(b->w / 30.0, 0, 0, b->h / 30.0, 0, 0), fine, true, &record));
        const int spaths = fine.nspaths, segs = fine.segs.count;
        // Confirms that the mask really exceeds one of the two limits; otherwise the unchanged
        // counts below would prove nothing. The triangle has 100 steps of two segments or more
        // against a limit of 10,000 / 100 = 100.
        EXPECT_TRUE(spaths > 200 || segs > b->w * b->h / 100);
        smooth_bitmap_spaths(fine, fine.tol, A, B);
        EXPECT_EQ(fine.nspaths, spaths);
        EXPECT_EQ(fine.segs.count, segs);
    }
}
