// Stroke outlines of a page made by another program, against that page as
// poppler renders it: the paths and their graphics states come from the
// page content parser, the stroke outlines are simplified and measured, and
// the area of each quarter of the page must agree with the coverage of the
// rendered pixels (grey levels summed, so that anti-aliased edges count
// with their share).
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "../../../commonlib/tests/GFIL/GFIL_PnmGz.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_Stroke.h"
#include "TENG_TestShapes.h"

namespace {

// Quarter of the 400 x 400 page: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
int Quarter(double x, double y) { return (y < 200 ? 2 : 0) + (x < 200 ? 0 : 1); }
}  // namespace

TEST(TENG_StrokeRender, StrokesOfARealPageAgreeWithTheRenderer) {
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 1e-9;
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_strokes.pdf"));
    CPDE_ElementParser parser(doc.GetPage(0), CPDF_ContentParser::kAll);
    std::array<double, 4> ours{};
    std::array<int, 4> strokes{};
    while (parser.ParseNext()) {
        CPDE_Element e = parser.Current();
        if (e.Type() != CPDE_PathType || !e.Object()->IsStroked()) continue;
        const CPDE_PathElement* pe = e.AsPath();
        CPDF_Path path = pe->GetPath();
        const CPDF_GraphicsState& gs = e.GraphicsState();
        const GRPH_Matrix ctm = gs.GetCTM();
        TENG_SpathSet src, dst, res;
        TENG_InitSet(src, 0.02);
        TENG_InitSet(dst, 0.02);
        TENG_InitSet(res, 0.02);
        int rule = 0;
        ASSERT_GE(path_to_spaths(path, ctm, 1.0, -1.0, src, rule), 1);
        // The graphics state's width and dashes are in user units: the CTM's scale makes them page units.
        std::int32_t mode = 2;
        stroke_path({&src, 0, -1, matrix_max_scale(ctm), 1.0, pe->ClosesBeforeStroke() ? 1 : 0}, dst, gs, mode);
        ASSERT_GT(dst.nspaths, 0);
        ASSERT_EQ(simplify_path(dst, res, 0, 1, 1, 1, nullptr, 1), 1);
        TENG_Box box;
        spaths_bounds(res, 0, res.nspaths - 1, box, 1);
        const int q = Quarter((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
        ours[static_cast<std::size_t>(q)] += TENG_Measure(res).area;
        ++strokes[static_cast<std::size_t>(q)];
    }
    doc.Close();
    int w = 0, h = 0;
    const std::vector<unsigned char> grey = GFIL_ReadPnmGz(TPDF_TestData("teng_strokes.pgm.gz"), "P5", w, h);
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 1600);
    std::array<double, 4> theirs{};
    const double pixel = 1.0 / 16;  // 288 dpi: 4 x 4 pixels per unit
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            const int q = Quarter(x / 4.0, 400 - y / 4.0);
            theirs[static_cast<std::size_t>(q)] += (255 - v) / 255.0 * pixel;
        }
    for (std::size_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(strokes[q], 1);
        EXPECT_GT(theirs[q], 100);
        EXPECT_NEAR(ours[q], theirs[q], 0.015 * theirs[q]);
    }
}
