/*
 * Checks how shadings are rendered, turned into images and turned into outlines. Most tests build
 * a shading from PDF dictionary text or bit-packed mesh data, pass it to SSHD_RenderShading with a
 * RecordingGraphics, then compare the recorded calls, points, colours and map samples, along with
 * the returned Decode array. The image tests paint into small real bitmaps and read the decoded
 * samples back. The full-range flag matters throughout: with it, function values map straight to
 * bytes and Decode stays [0 1]; without it, the bytes are stretched and Decode carries the real
 * extremes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../CPDF/CPDF_MeshTestUtil.h"
#include "../CPDF/CPDF_TestObjects.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_PathOperator.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_FullColorBitmap.h"
#include "SSHD/SSHD_RenderShading.h"
#include "SSHD/SSHD_ShadingAsImage.h"

using cpdf_test::BitPacker;
using cpdf_test::Obj;

namespace {

// Records what a renderer hands to the graphics.
class RecordingGraphics : public REND_Graphics {
public:
    // Points and flags are assigned, not appended, so they describe the latest fill, while the
    // list of calls keeps growing.
    void FillAxial(const GRPH_Point& p0, const GRPH_Point& p1, const REND_ColorMap& map, bool e0, bool e1) override {
        calls.push_back("axial");
        points = {p0, p1};
        extend = {e0, e1};
        Sample(map);
    }
    void FillFunctionDomain(const REND_ColorMap& map, const GRPH_Rect&, const GRPH_Matrix&) override {
        calls.push_back("domain");
        Sample(map);
    }
    // The text records the number of patches and of corner colours, so one patch with its four
    // corners reads "patches 1 4". The map is not sampled here, and of each colour only the first
    // component is kept, which is enough for DeviceGray.
    void FillPatches(const REND_PatchList& patches, const std::vector<CPDF_Color>& corners,
                     const REND_ColorMap&) override {
        calls.push_back("patches " + std::to_string(patches.size()) + " " + std::to_string(corners.size()));
        for (const CPDF_Color& c : corners) colors.push_back(c.GetComponent(0));
    }
    void FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, const REND_ColorMap& map,
                    bool e0, bool e1) override {
        calls.push_back("radial");
        points = {c0, c1};
        radii = {r0, r1};
        extend = {e0, e1};
        Sample(map);
    }
    // Points and colour components are appended in vertex order: one RGB triangle leaves nine
    // numbers in colors, r, g, b of the first vertex first. A test that renders twice therefore
    // needs a fresh recorder each time.
    void FillTriangle(const GRPH_Point* p, const CPDF_Color* c, const REND_ColorMap& map) override {
        calls.push_back("triangle");
        for (int k = 0; k < 3; ++k) {
            points.push_back(p[k]);
            for (int i = 0; i < c[k].NumComponents(); ++i) colors.push_back(c[k].GetComponent(i));
        }
        Sample(map);
    }
    void DrawLine(double, double, double, double, const CPDF_Color&) override { calls.push_back("line"); }

    // The map's first component at parameters 0, 0.5 and 1 (all parameters
    // alike), in bytes.
    void Sample(const REND_ColorMap& map) {
        // Cleared first, so mapped has three entries, those of the last map seen.
        mapped.clear();
        for (REND_Fixed p : {0, REND_FixedHalf, REND_FixedOne}) {
            // Both arrays have 32 entries, as many as the outputs a shading's function may have,
            // so that the map can write all its components although only the first is read.
            REND_Fixed in[32] = {}, out[32] = {};
            for (REND_Fixed& v : in) v = p;
            map.Map(in, out);
            mapped.push_back(REND_FixedToDouble(out[0]));
        }
    }

    std::vector<std::string> calls;
    std::vector<GRPH_Point> points;
    std::vector<double> radii, colors, mapped;
    std::vector<bool> extend;
};

class SSHD_RenderShadingTest : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the shadings that a test body builds from it.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_Shading Shading(const std::string& dict) { return CPDF_Shading(Obj(doc, dict)); }
    CPDF_Shading Mesh(const std::string& dict, const std::string& data) {
        return CPDF_Shading(cpdf_test::Stream(doc, dict, data));
    }
    // A free-form triangle mesh in DeviceRGB, 8-bit coordinates over
    // [0 10] and colours, no function.
    CPDF_Shading RgbTriangles() {
        BitPacker b;
        // Each row is x, y, r, g, b as bytes. Through the Decode array 255 becomes 10 for a
        // coordinate and 1 for a colour, which gives red at (0, 0), green at (10, 0) and blue at
        // (0, 10).
        const int v[3][5] = {{0, 0, 255, 0, 0}, {255, 0, 0, 255, 0}, {0, 255, 0, 0, 255}};
        for (const auto& r : v) {
            // Flag 0 on all three vertices starts a new triangle that shares no edge.
            b.Put(8, 0);
            for (int k = 0; k < 5; ++k) b.Put(8, r[k]);
        }
        return Mesh("<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                    "/BitsPerFlag 8 /Decode [0 10 0 10 0 1 0 1 0 1] >>",
                    b.Bytes());
    }
};

// Grey 0.2 at x = 0 rising to 0.6 at x = 10, extended before the start but not past the end. The
// tests rely on both the unequal flags and the partial range of values.
const char* kAxialRamp =
    "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 0] /Extend [true false] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [0.6] /N 1 >> >>";

}  // namespace

// A default-made shading has type 0, which is the number at the end of the expected message. The
// empty call list shows that the exception comes before any fill.
TEST_F(SSHD_RenderShadingTest, ANullShadingIsFatal) {
    GLOB_TraceCapture capture;
    RecordingGraphics g;
    EXPECT_THROW(SSHD_RenderShading(g, CPDF_Shading(), true), GLIB_FatalException);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_FATAL, "Unknown shading type encountered: 0"));
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(SSHD_RenderShadingTest, AxialAndRadialMapsAndTheirDecodeArrays) {
    // Full range: the function's values 0.2 .. 0.6 become 51 .. 153, Decode
    // [0 1]; the points and flags reach the graphics in order.
    RecordingGraphics full;
    CPDF_DecodeArray d = SSHD_RenderShading(full, Shading(kAxialRamp), true);
    ASSERT_EQ(full.calls, std::vector<std::string>{"axial"});
    ASSERT_EQ(d.NumPairs(), 1);
    EXPECT_EQ(d.GetMin(0), 0);
    EXPECT_EQ(d.GetMax(0), 1);
    EXPECT_NEAR(full.mapped[0], 51, 0.01);
    EXPECT_NEAR(full.mapped[2], 153, 0.01);
    // The expected value is that of entry 256 in a table numbered 0 to 511, about 102.1, not the
    // exact middle 102. The tolerance of 0.01 tells the two apart.
    EXPECT_NEAR(full.mapped[1], 51 + 102 * 256 / 511.0, 0.01);  // sample 256
    EXPECT_EQ(full.points[1].x, 10);
    EXPECT_EQ(full.extend, (std::vector<bool>{true, false}));
    // Otherwise the bytes span 0 .. 255 and the Decode array holds the
    // extremes.
    RecordingGraphics stretched;
    d = SSHD_RenderShading(stretched, Shading(kAxialRamp), false);
    // Decode now carries what the bytes lost: byte 0 stands for 0.2 and byte 255 for 0.6.
    EXPECT_NEAR(d.GetMin(0), 0.2, 1.0 / 65536);
    EXPECT_NEAR(d.GetMax(0), 0.6, 1.0 / 65536);
    EXPECT_NEAR(stretched.mapped[0], 0, 0.01);
    EXPECT_NEAR(stretched.mapped[2], 255, 0.01);
    // A radial shading over a Domain of its own: circles, radii and flags in
    // order, the map over [2 4] of a function of three outputs.
    RecordingGraphics radial;
    // The function is 0.25 * t in red, so the Domain [2 4] gives 0.5 to 1. Coords lists each
    // circle as x, y, r: radius 3 at (1, 2) and radius 6 at (4, 5).
    d = SSHD_RenderShading(
        radial,
        Shading("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [1 2 3 4 5 6] /Domain [2 4] /Extend [false true] "
                "/Function << /FunctionType 2 /Domain [0 4] /C0 [0 0 0] /C1 [0.25 0 0] /N 1 >> >>"),
        true);
    ASSERT_EQ(radial.calls, std::vector<std::string>{"radial"});
    EXPECT_EQ(d.NumPairs(), 3);
    EXPECT_EQ(radial.radii, (std::vector<double>{3, 6}));
    EXPECT_EQ(radial.points[1].y, 5);
    EXPECT_EQ(radial.extend, (std::vector<bool>{false, true}));
    EXPECT_NEAR(radial.mapped[0], 0.5 * 255, 0.01);  // f(2)
    EXPECT_NEAR(radial.mapped[2], 255, 0.01);        // f(4)
}

TEST_F(SSHD_RenderShadingTest, FunctionBasedShadingsFillTheirDomain) {
    RecordingGraphics g;
    CPDF_DecodeArray d = SSHD_RenderShading(
        g,
        Shading("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 2 0 1] "
                "/Function << /FunctionType 2 /Domain [0 2 0 1] /C0 [0] /C1 [1] /N 1 >> >>"),
        true);
    EXPECT_EQ(g.calls, std::vector<std::string>{"domain"});
    // One pair, for the single component of DeviceGray, although the domain has two dimensions.
    EXPECT_EQ(d.NumPairs(), 1);
}

TEST_F(SSHD_RenderShadingTest, MeshColoursReachTheGraphicsInTheMapsScale) {
    // Without a function, each vertex colour (r, g, b) arrives as 255 times
    // itself, whatever the full-range flag; the Decode array has one [0 1]
    // pair per component.
    for (bool fullRange : {true, false}) {
        RecordingGraphics g;
        CPDF_DecodeArray d = SSHD_RenderShading(g, RgbTriangles(), fullRange);
        ASSERT_EQ(g.calls, std::vector<std::string>{"triangle"});
        EXPECT_EQ(g.colors, (std::vector<double>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
        // The second vertex has the x byte 255, which decodes to the upper end of [0 10].
        EXPECT_NEAR(g.points[1].x, 10, 1e-9);
        ASSERT_EQ(d.NumPairs(), 3);
        EXPECT_EQ(d.GetMax(2), 1);
    }
    // With a function of t, the vertices carry t and the sampled map turns
    // it into the function's outputs scaled to bytes.
    BitPacker b;
    // Each vertex is a flag, x, y and then one parameter in place of a colour. All three points
    // lie on the diagonal, which does no harm as the recorder paints nothing.
    for (int t : {0, 128, 255}) b.Put(8, 0).Put(8, t).Put(8, t).Put(8, t);
    RecordingGraphics g;
    SSHD_RenderShading(g,
                       Mesh("<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                            "/BitsPerFlag 8 /Decode [0 1 0 1 0 1] "
                            "/Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>",
                            b.Bytes()),
                       true);
    ASSERT_EQ(g.colors.size(), 3u);
    // The parameter arrives as decoded, about 0.502, without the factor 255 that direct colours
    // get. The map does the scaling in this case.
    EXPECT_NEAR(g.colors[1], 128 / 255.0, 1e-9);
    // The function falls from 1 to 0, so parameter 0 gives the highest byte.
    EXPECT_NEAR(g.mapped[0], 255, 0.01);
    EXPECT_NEAR(g.mapped[2], 0, 0.01);
}

TEST_F(SSHD_RenderShadingTest, EveryPatchIsHandedOverOnItsOwn) {
    // Two Coons patches, the second sharing an edge (flag 2): two calls,
    // each with one patch and four corner colours.
    BitPacker b;
    auto point = [&](int x, int y) { b.Put(8, x).Put(8, y); };
    b.Put(8, 0);
    // Twelve control points around the boundary, three units apart, corners included.
    const int first[12][2] = {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {3, 9}, {6, 9}, {9, 9}, {9, 6},
                              {9, 3}, {9, 0}, {6, 0}, {3, 0}};
    for (const auto& p : first) point(p[0], p[1]);
    for (int c : {10, 20, 30, 40}) b.Put(8, c);
    b.Put(8, 2);
    // A patch with a non-zero flag takes four points and two colours from the patch before it, so
    // the data holds just eight points and two colours.
    const int second[8][2] = {{12, 9}, {15, 9}, {18, 9}, {18, 6}, {18, 3}, {18, 0}, {15, 0}, {12, 0}};
    for (const auto& p : second) point(p[0], p[1]);
    for (int c : {50, 60}) b.Put(8, c);
    RecordingGraphics g;
    CPDF_DecodeArray d = SSHD_RenderShading(
        g,
        Mesh("<< /ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
             "/Decode [0 255 0 255 0 255] >>",
             b.Bytes()),
        false);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"patches 1 4", "patches 1 4"}));
    // Two patches of four corners each, although the data holds only six colours.
    ASSERT_EQ(g.colors.size(), 8u);
    // The colour's Decode pair is [0 255], so byte 10 decodes to 10 and is then scaled by 255 to
    // 2550, even though the full-range flag is off.
    EXPECT_EQ(g.colors[0], 10 * 255.0);
    EXPECT_EQ(d.NumPairs(), 1);
}

TEST_F(SSHD_RenderShadingTest, MoreThan32FunctionOutputsIsAnError) {
    std::string zeros, ones;
    // 33 outputs, one more than allowed.
    for (int i = 0; i < 33; ++i) zeros += "0 ", ones += "1 ";
    REND_FullColorBitmap bitmap;
    // A real bitmap takes the place of the recorder, whose Sample has room for no more than 32
    // outputs.
    bitmap.Allocate(4, 1, 1, 1, 0);
    REND_BitmapGraphics g;
    g.SetBitmap(&bitmap);
    const std::string wide = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 4 0] /Function "
                             "<< /FunctionType 2 /Domain [0 1] /C0 [" + zeros + "] /C1 [" + ones + "] /N 1 >> >>";
    EXPECT_EQ(ThrownCode([&] { SSHD_RenderShading(g, Shading(wide), true); }), 1128012);
}

TEST_F(SSHD_RenderShadingTest, ShadingAsImageKeepsUnpaintedPixelsOrBleedsIntoThem) {
    // The axial ramp over columns 0 .. 10 of a 16 x 2 bitmap: columns 11 to
    // 15 are not painted (no Extend at the end).
    const GRPH_Matrix identity;
    REND_FullColorBitmap plain;
    plain.Allocate(16, 2, 1, 1, 0);
    CPDF_Image image = SSHD_ShadingAsImage(doc, plain, Shading(kAxialRamp), identity, nullptr, true);
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetParams().GetHeight(), 2);
    EXPECT_EQ(image.GetParams().GetBitsPerComponent(), 8);
    std::string samples = image.GetObject().GetStreamData().ReadDecoded();
    // 16 columns by 2 rows, one byte for each pixel.
    ASSERT_EQ(samples.size(), 32u);
    // The cast is needed because char may be signed: 153 would then read as -103.
    EXPECT_EQ(static_cast<unsigned char>(samples[0]), 51);
    EXPECT_EQ(static_cast<unsigned char>(samples[10]), 153);
    EXPECT_EQ(static_cast<unsigned char>(samples[11]), 255);
    EXPECT_EQ(static_cast<unsigned char>(samples[15]), 255);
    // Full range: no Decode of its own (the default [0 1]).
    EXPECT_FALSE(image.GetObject().Known("Decode"));

    // Through a carbon copy the painted column 10 bleeds into 11 .. 15.
    REND_FullColorBitmap target;
    // Declared before the carbon copy that is attached to it, so it is destroyed after it.
    target.Allocate(16, 2, 1, 1, 0);
    REND_CarbonCopyBitmap carbon;
    carbon.Attach(&target, 1);
    CPDF_Path outline;
    image = SSHD_ShadingAsImage(doc, carbon, Shading(kAxialRamp), identity, &outline, false);
    samples = image.GetObject().GetStreamData().ReadDecoded();
    ASSERT_EQ(samples.size(), 32u);
    // Without full range the ramp is stretched, so column 0 holds 0 where the first image held 51,
    // and column 10 holds 255 instead of 153.
    EXPECT_EQ(static_cast<unsigned char>(samples[0]), 0);
    EXPECT_EQ(static_cast<unsigned char>(samples[10]), 255);
    // Indexes 11 to 15 are in the first row.
    for (int x = 11; x < 16; ++x) EXPECT_EQ(samples[static_cast<std::size_t>(x)], samples[10]) << x;
    CPDF_DecodeArray decode = image.GetParams().GetDecodeArray();
    EXPECT_NEAR(decode.GetMin(0), 0.2, 1.0 / 65536);
    EXPECT_NEAR(decode.GetMax(0), 0.6, 1.0 / 65536);
    // The outline: the band and the extension before it, in pixels.
    EXPECT_FALSE(outline.IsEmpty());
    int subpaths = 0;
    // The comparison adds 1 for each moveto, and each sub-path begins with one. A third would mean
    // that the end was extended as well.
    for (int i = 0; i < outline.GetOperatorCount(); ++i) subpaths += outline.GetOperator(i) == GRPH_OpMoveTo;
    EXPECT_EQ(subpaths, 2);
}

TEST_F(SSHD_RenderShadingTest, CoveragePathRecordsWithoutPainting) {
    // The triangle reaches y = 10 although the height given is 2. Cut at that height it would have
    // four corners and so five operators, so the count of four also shows that the path is not
    // clipped.
    CPDF_Path path = SSHD_ShadingCoveragePath(16, 2, RgbTriangles(), GRPH_Matrix());
    ASSERT_EQ(path.GetOperatorCount(), 4);  // moveto, two linetos, closepath
    EXPECT_EQ(path.GetOperator(0), GRPH_OpMoveTo);
    EXPECT_EQ(path.GetOperator(3), GRPH_OpClosePath);
}
