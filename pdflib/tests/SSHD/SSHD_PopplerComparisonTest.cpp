// Shadings of every type from a PDF that Ghostscript made (tests/data/
// shadings/compare.ps, one shading per 100 x 100 page) are rasterised at
// 72 dpi and compared pixel by pixel with poppler's rendering of the same
// pages (pdftoppm -r 72, kept as compare-NN.ppm.gz).
//
// The rasteriser has no anti-aliasing and paints every pixel the painted
// area touches, while poppler anti-aliases the edges, so the pixels near an
// edge are left out: a pixel counts as inside when every pixel within
// kMargin of it was painted (the carbon copy's mask), as outside when none
// was. Outside, poppler painted nothing (white). Inside, the colours are
// sampled at pixel corners here and at pixel centres there, so each
// component must lie within the range of poppler's values in the 3 x 3
// pixels around it, widened by kRangeTolerance levels of 255; how many
// pixels also agree with poppler's own pixel within kTolerance is counted
// and must be nearly all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../COSF/COSF_TestSupport.h"
#include "../../../commonlib/tests/GFIL/GFIL_PnmGz.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_FullColorBitmap.h"
#include "GRPH/GRPH_PathOperator.h"
#include "SSHD/SSHD_RenderShading.h"
#include "SSHD/SSHD_ShadingAsPath.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace SSHD_PopplerComparisonTest_cases {

namespace {

constexpr int kSize = 100;
constexpr int kRangeTolerance = 6;
constexpr int kTolerance = 10;
// The share of inside pixels that must agree within kTolerance, in percent.
constexpr double kWithinShare = 97.0;
// Pixels closer than this to the edge of the painted area are left out:
// the edges, and the circle outlines that the radial fill plots inside the
// painted area, cover every pixel they touch here and only the pixels whose
// centre they cover there.
constexpr int kMargin = 2;

std::string Data(const std::string& name) { return std::string(VORN_TEST_DATA) + "/shadings/" + name; }


struct Comparison {
    int inside = 0;           // pixels compared inside the painted area
    int maxDifference = 0;    // from poppler's pixel, over those pixels and their components
    int withinTolerance = 0;  // pixels whose components all differ by kTolerance or less
    int maxOutOfRange = 0;    // beyond the range of poppler's 3 x 3 pixels
    int overTolerance = 0;    // pixels beyond that range by more than kRangeTolerance
    int outside = 0;          // pixels well outside the painted area
    int paintedOutside = 0;   // of those, pixels poppler did paint
    int worstX = -1, worstY = -1;
};

class SSHD_PopplerComparisonTest : public COSF_Test {
protected:
    void SetUp() override {
        COSF_Test::SetUp();
        m_doc = COSF_PDFL_Impl::NewDoc();
        m_doc.Open(COSF_Spec(Data("compare.pdf")), 0, "");
    }
    void TearDown() override { m_doc.Close(); }

    // The shading of the page's shading pattern and the matrix from shading
    // space to the pixels of a 72 dpi rendering (y downward).
    CPDF_Shading PageShading(int index, GRPH_Matrix& matrix) {
        CPDF_Page page(m_doc.GetRoot().Get("Pages").Get("Kids").GetAt(index));
        GLOB_KeyValueList entries;
        page.GetResources().GetPatternDict().GetKeyValues(entries);
        for (auto& e : entries) {
            if (CPDF_Pattern(e.second).GetPatternType() != 2) continue;
            CPDF_ShadingPattern pattern(e.second);
            matrix = pattern.GetMatrix().Multiply(GRPH_Matrix(1, 0, 0, -1, 0, kSize));
            return pattern.GetShading();
        }
        ADD_FAILURE() << "page " << index + 1 << " has no shading pattern";
        return CPDF_Shading();
    }

    Comparison Compare(int index, int& type) {
        GRPH_Matrix matrix;
        CPDF_Shading shading = PageShading(index, matrix);
        type = shading.GetShadingType();
        const int n = shading.GetColorSpace().NumComponents();
        REND_FullColorBitmap target;
        target.Allocate(kSize, kSize, n, 1, 0);
        std::memset(target.Buffer(), 255, target.BufferSize());
        REND_CarbonCopyBitmap carbon;
        carbon.Attach(&target, 1);
        REND_BitmapGraphics graphics;
        graphics.SetBitmap(&carbon);
        graphics.SetTransform(matrix);
        SSHD_RenderShading(graphics, shading, true);
        REND_OneBitBitmap mask = carbon.Mask();

        char name[32];
        std::snprintf(name, sizeof name, "compare-%02d.ppm.gz", index + 1);
        int w = 0, h = 0;
        std::vector<unsigned char> reference = GFIL_ReadPnmGz(Data(name), "P6", w, h);
        Comparison c;
        if (reference.empty() || w != kSize || h != kSize) {
            ADD_FAILURE() << "cannot read " << name;
            return c;
        }
        const int window = (2 * kMargin + 1) * (2 * kMargin + 1);
        for (int y = kMargin; y + kMargin < kSize; ++y)
            for (int x = kMargin; x + kMargin < kSize; ++x) {
                int painted = 0;
                for (int dy = -kMargin; dy <= kMargin; ++dy)
                    for (int dx = -kMargin; dx <= kMargin; ++dx) painted += mask.GetPixel(x + dx, y + dy) ? 1 : 0;
                const unsigned char* theirs =
                    &reference[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 3];
                if (painted == 0) {
                    ++c.outside;
                    if (theirs[0] != 255 || theirs[1] != 255 || theirs[2] != 255) ++c.paintedOutside;
                    continue;
                }
                if (painted != window) continue;
                ++c.inside;
                const unsigned char* ours = target.PixelAt(x, y);
                int worst = 0, outOfRange = 0;
                for (int k = 0; k < 3; ++k) {
                    // A gray shading is compared with poppler's red component.
                    int v = ours[n == 1 ? 0 : k];
                    worst = std::max(worst, std::abs(v - theirs[k]));
                    int lo = 255, hi = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int u = reference[(static_cast<std::size_t>(y + dy) * kSize + static_cast<std::size_t>(x + dx)) * 3 +
                                              static_cast<std::size_t>(k)];
                            lo = std::min(lo, u);
                            hi = std::max(hi, u);
                        }
                    outOfRange = std::max(outOfRange, std::max(lo - v, v - hi));
                }
                c.maxOutOfRange = std::max(c.maxOutOfRange, outOfRange);
                if (worst <= kTolerance) ++c.withinTolerance;
                if (outOfRange > kRangeTolerance) ++c.overTolerance;
                if (worst > c.maxDifference) {
                    c.maxDifference = worst;
                    c.worstX = x;
                    c.worstY = y;
                }
            }
        return c;
    }

    // poppler's rendering of the page.
    static std::vector<unsigned char> Reference(int index) {
        char name[32];
        std::snprintf(name, sizeof name, "compare-%02d.ppm.gz", index + 1);
        int w = 0, h = 0;
        std::vector<unsigned char> reference = GFIL_ReadPnmGz(Data(name), "P6", w, h);
        if (w != kSize || h != kSize) reference.clear();
        return reference;
    }

    GLOB_Doc m_doc;
};

// The closed polygons of a path, curves flattened into 16 lines each.
std::vector<std::vector<GRPH_Point>> Flatten(const GRPH_Path& path) {
    std::vector<std::vector<GRPH_Point>> out;
    int pi = 0;
    GRPH_Point current;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int op = path.GetOperator(i);
        if (op == GRPH_OpMoveTo) {
            current = path.GetPoint(pi);
            out.push_back({current});
        } else if (op == GRPH_OpLineTo) {
            current = path.GetPoint(pi);
            out.back().push_back(current);
        } else if (op == GRPH_OpCurveTo) {
            GRPH_Point a = current, b = path.GetPoint(pi), c = path.GetPoint(pi + 1), d = path.GetPoint(pi + 2);
            for (int k = 1; k <= 16; ++k) {
                double t = k / 16.0, u = 1 - t;
                out.back().push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
            }
            current = d;
        }
        pi += GRPH_OperatorPointCount(op);
    }
    return out;
}

int Winding(const std::vector<std::vector<GRPH_Point>>& polygons, double x, double y) {
    int w = 0;
    for (const auto& poly : polygons)
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const GRPH_Point& a = poly[k];
            const GRPH_Point& b = poly[(k + 1) % poly.size()];
            double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y) {
                if (b.y > y && side > 0) ++w;
            } else if (b.y <= y && side < 0) {
                --w;
            }
        }
    return w;
}

}  // namespace

// The outline of every shading, filled with the nonzero rule, covers what
// poppler paints and leaves out what it leaves white (pixels within
// kMargin of a change between the two left out).
TEST_F(SSHD_PopplerComparisonTest, OutlinesCoverWhatPopplerPaints) {
    const int pages = m_doc.GetRoot().Get("Pages").Get("Kids").Length();
    for (int i = 0; i < pages; ++i) {
        GRPH_Matrix matrix;
        CPDF_Shading shading = PageShading(i, matrix);
        auto polygons = Flatten(SSHD_ShadingAsPath(shading, matrix, GRPH_Rect(0, 0, kSize, kSize), 0));
        std::vector<unsigned char> reference = Reference(i);
        ASSERT_FALSE(reference.empty());
        auto white = [&](int x, int y) {
            const unsigned char* p = &reference[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 3];
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        };
        int inside = 0, outside = 0, unfilled = 0, filledWhite = 0;
        for (int y = kMargin; y + kMargin < kSize; ++y)
            for (int x = kMargin; x + kMargin < kSize; ++x) {
                int whites = 0;
                for (int dy = -kMargin; dy <= kMargin; ++dy)
                    for (int dx = -kMargin; dx <= kMargin; ++dx) whites += white(x + dx, y + dy) ? 1 : 0;
                bool filled = Winding(polygons, x + 0.5, y + 0.5) != 0;
                if (whites == 0) {
                    ++inside;
                    if (!filled) ++unfilled;
                } else if (whites == (2 * kMargin + 1) * (2 * kMargin + 1)) {
                    ++outside;
                    if (filled) ++filledWhite;
                }
            }
        std::printf("page %2d type %d: outline filled at %d of %d painted, empty at %d of %d white\n", i + 1,
                    shading.GetShadingType(), inside - unfilled, inside, outside - filledWhite, outside);
        EXPECT_EQ(unfilled, 0) << "page " << i + 1;
        EXPECT_EQ(filledWhite, 0) << "page " << i + 1;
        EXPECT_GT(inside, 1000) << "page " << i + 1;
    }
}

TEST_F(SSHD_PopplerComparisonTest, EveryShadingTypeAgreesWithPoppler) {
    const int pages = m_doc.GetRoot().Get("Pages").Get("Kids").Length();
    ASSERT_EQ(pages, 13);
    std::vector<bool> typesSeen(8, false);
    for (int i = 0; i < pages; ++i) {
        int type = 0;
        Comparison c = Compare(i, type);
        typesSeen[static_cast<std::size_t>(type)] = true;
        double share = c.inside ? 100.0 * c.withinTolerance / c.inside : 0.0;
        std::printf("page %2d type %d: %4d inside, %5.1f%% within %d, largest difference %3d at (%2d, %2d), "
                    "%d beyond the neighbours' range (at most %d); %4d outside, %d painted by poppler\n",
                    i + 1, type, c.inside, share, kTolerance, c.maxDifference, c.worstX, c.worstY, c.maxOutOfRange,
                    kRangeTolerance, c.outside, c.paintedOutside);
        EXPECT_GT(c.inside, 1000) << "page " << i + 1;
        EXPECT_EQ(c.overTolerance, 0) << "page " << i + 1;
        EXPECT_GE(share, kWithinShare) << "page " << i + 1;
        EXPECT_EQ(c.paintedOutside, 0) << "page " << i + 1;
    }
    for (int type = 1; type <= 7; ++type) EXPECT_TRUE(typesSeen[static_cast<std::size_t>(type)]) << type;
}

}  // namespace SSHD_PopplerComparisonTest_cases
