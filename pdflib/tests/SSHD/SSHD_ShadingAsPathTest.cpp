/*
 * Checks the outlines that SSHD_ShadingAsPath makes for axial, radial and mesh shadings, and the
 * segment count of SSHD_RadialArcSegments. The fixture's helpers build a shading from text or
 * packed bytes and convert it. SubPaths then splits the resulting path into polygons, and Winding
 * tells whether a point is covered. Most expectations are thus stated as covered and uncovered
 * points or as corners, so they do not depend on where a polygon starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../CPDF/CPDF_MeshTestUtil.h"
#include "../CPDF/CPDF_TestObjects.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_PathOperator.h"
#include "SSHD/SSHD_ShadingAsPath.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace SSHD_ShadingAsPathTest_cases {

using cpdf_test::BitPacker;
using cpdf_test::Obj;

namespace {

// A sub-path as the end points of its segments, with its curve count.
struct SubPath {
    std::vector<GRPH_Point> points;
    int curves = 0;
    bool closed = false;
};

// The path keeps its points in one flat list, and pi is the index of the current operator's first
// point. An operator with n points ends at pi + n - 1, so of a curve only the end point is kept. A
// path has to begin with a moveto, as out.back() needs an entry.
std::vector<SubPath> SubPaths(const GRPH_Path& path) {
    std::vector<SubPath> out;
    int pi = 0;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int op = path.GetOperator(i);
        int n = GRPH_OperatorPointCount(op);
        if (op == GRPH_OpMoveTo) out.emplace_back();
        if (op == GRPH_OpCurveTo) ++out.back().curves;
        if (op == GRPH_OpClosePath) out.back().closed = true;
        if (n) out.back().points.push_back(path.GetPoint(pi + n - 1));
        pi += n;
    }
    return out;
}

// The winding number at a point of the path's sub-paths taken as polygons
// through their segment end points.
int Winding(const GRPH_Path& path, double x, double y) {
    int w = 0;
    for (const SubPath& s : SubPaths(path))
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const GRPH_Point& a = s.points[k];
            // The modulo joins the last point to the first, so an open sub-path counts as if it
            // were closed.
            const GRPH_Point& b = s.points[(k + 1) % s.points.size()];
            // A cross product: positive when the point lies to the left of the edge from a to b,
            // negative to the right.
            double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            // An edge includes its lower end and excludes its upper one. A vertex exactly at
            // height y is thus counted once and not for both edges that meet there, and horizontal
            // edges count for nothing. Upward edges add 1 and downward edges take 1 away, so a
            // hole drawn the other way round its surrounding shape sums to 0.
            if (a.y <= y) {
                if (b.y > y && side > 0) ++w;
            } else if (b.y <= y && side < 0) {
                --w;
            }
        }
    return w;
}

// Looks among all the points, so a test need not know the order or direction of the corners.
bool HasCorner(const SubPath& s, double x, double y) {
    return std::any_of(s.points.begin(), s.points.end(),
                       [&](const GRPH_Point& p) { return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9; });
}

class SSHD_ShadingAsPathTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The area to be covered by the axial tests; extensions run to its edges.
    const GRPH_Rect box{0, 0, 200, 50};

    CPDF_Path Axial(const std::string& coords, const std::string& extend) {
        return SSHD_ShadingAsPath(
            CPDF_Shading(Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [" + coords + "] /Extend [" +
                                      extend + "] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")),
            GRPH_Matrix(), box, 0);
    }
    CPDF_Path Radial(const std::string& coords, const std::string& extend, const GRPH_Matrix& m = GRPH_Matrix()) {
        return SSHD_ShadingAsPath(
            CPDF_Shading(Obj(doc, "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [" + coords + "] /Extend [" +
                                      extend + "] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")),
            m, GRPH_Rect(-20, -20, 20, 20), 0);
    }
    // The Decode array maps coordinate bytes 0 to 255 to themselves, so the data holds the
    // coordinates as they are.
    CPDF_Shading Mesh(int type, const std::string& data, const std::string& extra = "") {
        return CPDF_Shading(cpdf_test::Stream(
            doc,
            "<< /ShadingType " + std::to_string(type) +
                " /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                "/Decode [0 255 0 255 0 1] " + extra + ">>",
            data));
    }
    // One Coons patch on the straight-sided square (0, 0) .. (90, 90).
    std::string FlatCoons() {
        BitPacker b;
        b.Put(8, 0);
        // The inner control points sit at the thirds of each side, which makes every boundary
        // curve a straight line. Winding, which sees only curve ends, is then exact.
        const int p[12][2] = {{0, 0}, {0, 30}, {0, 60}, {0, 90}, {30, 90}, {60, 90}, {90, 90}, {90, 60},
                              {90, 30}, {90, 0}, {60, 0}, {30, 0}};
        for (const auto& xy : p) b.Put(8, xy[0]).Put(8, xy[1]);
        for (int c = 0; c < 4; ++c) b.Put(8, c * 80);
        return b.Bytes();
    }
};

}  // namespace

TEST_F(SSHD_ShadingAsPathTest, AxialBandsAndTheirExtensions) {
    // The axis runs from x = 50 to 150, and the band across it fills the box from y = 0 to 50.
    // Without extensions the columns on either side stay uncovered.
    std::vector<SubPath> s = SubPaths(Axial("50 0 150 0", "false false"));
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].points.size(), 4u);
    EXPECT_TRUE(s[0].closed);
    for (auto xy : {std::pair{50, 50}, {50, 0}, {150, 0}, {150, 50}})
        EXPECT_TRUE(HasCorner(s[0], xy.first, xy.second)) << xy.first << "," << xy.second;

    CPDF_Path both = Axial("50 0 150 0", "true true");
    s = SubPaths(both);
    // The band comes first, then the extension before the start, then the one past the end.
    ASSERT_EQ(s.size(), 3u);
    for (auto xy : {std::pair{0, 0}, {0, 50}, {50, 0}, {50, 50}}) EXPECT_TRUE(HasCorner(s[1], xy.first, xy.second));
    for (auto xy : {std::pair{150, 0}, {150, 50}, {200, 0}, {200, 50}})
        EXPECT_TRUE(HasCorner(s[2], xy.first, xy.second));
    // Every polygon runs the same way: no point is covered twice over.
    EXPECT_EQ(std::abs(Winding(both, 25, 25)), 1);
    // The signs are compared as well: x = 25, 100 and 175 lie in the first extension, the band and
    // the second extension.
    EXPECT_EQ(Winding(both, 25, 25), Winding(both, 100, 25));
    EXPECT_EQ(Winding(both, 25, 25), Winding(both, 175, 25));

    // Start and end in one point: nothing.
    EXPECT_TRUE(Axial("50 0 50 0", "true true").IsEmpty());
}

TEST_F(SSHD_ShadingAsPathTest, ConcentricCirclesMakeRingsDiscsOrTheBox) {
    struct Case {
        const char* extend;
        std::size_t subpaths;
        bool inner, ring, beyond;  // painted at radius 1, 3.5 and 10
    } cases[] = {
        {"false false", 2, false, true, false},  // the ring between radius 2 and 5
        {"true false", 1, true, true, false},    // the radius-2 circle extended: the disc of 5
        {"false true", 2, false, true, true},    // the box with the radius-2 hole
        {"true true", 1, true, true, true},      // the box alone
    };
    // The second matrix mirrors y, which reverses the direction of the circles. The hole must
    // remain a hole then too.
    for (const GRPH_Matrix& m : {GRPH_Matrix(), GRPH_Matrix(1, 0, 0, -1, 0, 0)})
        for (const Case& c : cases) {
            CPDF_Path path = Radial("0 0 2 0 0 5", c.extend, m);
            EXPECT_EQ(SubPaths(path).size(), c.subpaths) << c.extend;
            EXPECT_EQ(Winding(path, 1, 0.1) != 0, c.inner) << c.extend << " " << m.d;
            EXPECT_EQ(Winding(path, 3.5, 0.1) != 0, c.ring) << c.extend << " " << m.d;
            // (10, 10) is about 14.1 from the centre: outside the radius 5 but inside the box,
            // which ends at 20.
            EXPECT_EQ(Winding(path, 10, 10) != 0, c.beyond) << c.extend << " " << m.d;
        }
}

TEST_F(SSHD_ShadingAsPathTest, SeparateCirclesMakeTheHullWithTheLensAsAHole) {
    for (const GRPH_Matrix& m : {GRPH_Matrix(), GRPH_Matrix(1, 0, 0, -1, 0, 0)}) {
        // Two circles of radius 1 with centres (0, 0) and (1, 0). Their common tangents are y = 1
        // and y = -1, and the lens is the area inside both.
        CPDF_Path path = Radial("0 0 1 1 0 1", "false false", m);
        ASSERT_EQ(SubPaths(path).size(), 2u);
        double flip = m.d;
        EXPECT_NE(Winding(path, -0.5, 0), 0);
        EXPECT_NE(Winding(path, 1.5, 0), 0);
        // This point is about 1.07 from either centre, so it lies in neither circle, yet it is
        // still under the tangent at height 1.
        EXPECT_NE(Winding(path, 0.5, 0.95 * flip), 0);  // between the tangents, outside the lens
        EXPECT_EQ(Winding(path, 0.5, 0), 0);            // in the lens
        EXPECT_EQ(Winding(path, 0.5, 1.2 * flip), 0);
        EXPECT_EQ(Winding(path, -1.5, 0), 0);
    }
    // Two zero radii: nothing.
    EXPECT_TRUE(Radial("0 0 0 5 5 0", "true true").IsEmpty());
}

// Twelve is the least count, given also for a radius that is not a number, and 4096 is the most,
// even where scale times radius reaches 1e60.
TEST_F(SSHD_ShadingAsPathTest, ArcSegmentsGrowWithScaleAndRadius) {
    EXPECT_EQ(SSHD_RadialArcSegments(GRPH_Matrix(2, 0, 0, 2, 0, 0), 100, 0.5), 29);
    EXPECT_EQ(SSHD_RadialArcSegments(GRPH_Matrix(), 1, 0.5), 12);
    EXPECT_EQ(SSHD_RadialArcSegments(GRPH_Matrix(), 1, 0), 12);
    EXPECT_EQ(SSHD_RadialArcSegments(GRPH_Matrix(), std::numeric_limits<double>::quiet_NaN(), 0.5), 12);
    EXPECT_EQ(SSHD_RadialArcSegments(GRPH_Matrix(1e30, 0, 0, 1e30, 0, 0), 1e30, 0.5), 4096);
}

TEST_F(SSHD_ShadingAsPathTest, MeshesGiveTrianglesAndPatchBoundaries) {
    BitPacker b;
    const int v[4][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 1}};
    // The first three vertices have flag 0 and make a triangle. The fourth has flag 1 and makes
    // another with the last two of them, so four vertices give two triangles. Both reach y = 100
    // and keep three points each, so they are not cut at the box height of 50.
    for (int k = 0; k < 4; ++k) b.Put(8, k == 3 ? 1 : 0).Put(8, v[k][0]).Put(8, v[k][1]).Put(8, 0);
    std::vector<SubPath> s = SubPaths(SSHD_ShadingAsPath(Mesh(4, b.Bytes()), GRPH_Matrix(), box, 0));
    ASSERT_EQ(s.size(), 2u);
    for (const SubPath& t : s) {
        EXPECT_EQ(t.points.size(), 3u);
        EXPECT_TRUE(t.closed);
    }

    CPDF_Path patch = SSHD_ShadingAsPath(Mesh(6, FlatCoons()), GRPH_Matrix(), box, 0);
    s = SubPaths(patch);
    ASSERT_EQ(s.size(), 1u);
    // One curve for each side of the patch; with the moveto this is the whole boundary.
    EXPECT_EQ(s[0].curves, 4);
    EXPECT_TRUE(s[0].closed);
    EXPECT_NE(Winding(patch, 45, 45), 0);
    EXPECT_EQ(Winding(patch, 95, 45), 0);
}

TEST_F(SSHD_ShadingAsPathTest, ANullShadingIsFatal) {
    GLOB_TraceCapture capture;
    EXPECT_THROW(SSHD_ShadingAsPath(CPDF_Shading(), GRPH_Matrix(), box, 0), GLIB_FatalException);
    // The wording differs from that of SSHD_RenderShading for the same null shading.
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_FATAL, "Invalid type returned from CPDF_Shading::Type(): 0"));
}

TEST_F(SSHD_ShadingAsPathTest, NotANumberAndHugeMatricesEndWithoutRunningAway) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GRPH_Matrix bad(nan, 0, 0, nan, 0, 0);
    EXPECT_TRUE(SSHD_ShadingAsPath(Mesh(6, FlatCoons()), bad, box, 0).IsEmpty());
    EXPECT_TRUE(Axial("0 0 10 0", "true true").GetOperatorCount() > 0);
    // Only a normal return is required; the resulting path is left open.
    EXPECT_NO_THROW(Radial("0 0 1 3 0 2", "true true", bad));
    // A patch folded over itself at an enormous scale still ends: the
    // subdivision stops at its depth limit.
    BitPacker b;
    b.Put(8, 0);
    // The control points jump between the corners of the square. Scaled by 1e200, the pieces stay
    // huge however often they are halved, so a size test alone would not end the subdivision.
    const int p[12][2] = {{0, 0}, {255, 255}, {0, 255}, {255, 0}, {0, 0}, {255, 255}, {0, 255}, {255, 0},
                          {0, 0}, {255, 255}, {0, 255}, {255, 0}};
    for (const auto& xy : p) b.Put(8, xy[0]).Put(8, xy[1]);
    for (int c = 0; c < 4; ++c) b.Put(8, 0);
    CPDF_Path folded = SSHD_ShadingAsPath(Mesh(6, b.Bytes()), GRPH_Matrix(1e200, 0, 0, 1e200, 0, 0), box, 0);
    EXPECT_GT(folded.GetOperatorCount(), 0);
    // The bound is 393216 operators. The cast makes both sides unsigned.
    EXPECT_LE(static_cast<std::size_t>(folded.GetOperatorCount()), 6u * 65536u);
}

}  // namespace SSHD_ShadingAsPathTest_cases
