// Whole trap passes over pages whose objects carry no marks of their own
// (the marks are put on as the workflow does): borders where neighbours
// overlap by a hair are found and trapped as where they touch exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestMarker.h"
#include "TPDF/TPDF_BoundaryID.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace TENG_TrapPassTest_cases {

// What the arrangement says of one arc: its sides and marks.
struct ArcState {
    int rr, ll, spec, incl, covered, ref, par, next;
    bool operator==(const ArcState&) const = default;
};

std::vector<ArcState> Arcs(const TENG_Context& c) {
    std::vector<ArcState> out;
    for (int a = 0; a < c.arcs.Count(); ++a) {
        const TENG_Arc& r = c.arcs[a];
        out.push_back({r.rr, r.ll, r.spec, r.incl, r.covered, r.ref, r.par, r.next});
    }
    return out;
}

// What one pass over a page gave: its result (the borders registered), the
// borders of the page afterwards, between two objects and with the paper,
// and whether the pass left the arrangement's arcs as it found them.
struct PassResult {
    int registered = -1;
    int trappedBorders = 0;
    int untrappedBorders = 0;
    int paperBorders = 0;
    bool arcsKept = false;
    bool operator==(const PassResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PassResult& r) {
    return os << "{registered " << r.registered << ", trapped " << r.trappedBorders << ", untrapped "
              << r.untrappedBorders << ", paper " << r.paperBorders << (r.arcsKept ? "" : ", arcs changed") << "}";
}

bool WithPaper(const TPDF_BoundaryID& id) {
    std::vector<std::int32_t> a, b;
    id.ToObjects(&a, &b);
    return a.empty() || b.empty();
}

// Builds the display list of a page (marks put on in paint order) and traps
// every border of it `passes` times with the default parameters, the page's
// content written to a writer that is never saved.
std::vector<PassResult> TrapPage(const std::string& file, unsigned pageIndex, int passes) {
    std::vector<PassResult> out;
    CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData(file));
    {
        CPDF_Page page = doc.GetPage(pageIndex);
        const GRPH_Rect r = page.GetMediaBox();
        const double box[4] = {r.x0, r.y0, r.x1, r.y1};
        TENG_DisplayList dl(box, TPDF_ColorantDetails(page).GetObject(), 1, 30.0);
        int next = 1;
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        parser.AddProcessor(TENG_TestMarker(&next));
        dl.Build(parser, nullptr);
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        const TPDF_TrappingParameters params(&scratch);
        for (int i = 0; i < passes; ++i) {
            CPDE_ElementWriter writer(page, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
            PassResult p;
            const std::vector<ArcState> before = Arcs(*dl.GetCore()->Context());
            p.registered = dl.TrapNewBorders(params, writer, nullptr);
            p.arcsKept = Arcs(*dl.GetCore()->Context()) == before;
            std::vector<TPDF_BoundaryID> trapped, untrapped;
            const double all[4] = {r.x0 - 1, r.x1 + 1, r.y0 - 1, r.y1 + 1};
            dl.BordersInBox(all, trapped, &untrapped);
            p.trappedBorders = static_cast<int>(trapped.size());
            for (const TPDF_BoundaryID& id : untrapped) ++(WithPaper(id) ? p.paperBorders : p.untrappedBorders);
            out.push_back(p);
        }
    }
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
    doc.Close();
    return out;
}

}  // namespace TENG_TrapPassTest_cases

using namespace TENG_TrapPassTest_cases;

// Four cells of a 2 x 2 grid, the left column overlapping the right one by
// 0, 0.0008 and 0.01 points: all four borders between them are trapped.
TEST(TENG_TrapPass, CellsOverlappingByAHairHaveEveryBorderTrapped) {
    for (const char* file : {"hairline_YSKC_0.pdf", "hairline_YSKC_0.0008.pdf", "hairline_CMYK_0.01.pdf"}) {
        SCOPED_TRACE(file);
        const std::vector<PassResult> r = TrapPage(file, 0, 1);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].registered, 4);
        EXPECT_EQ(r[0].trappedBorders, 4);
        EXPECT_EQ(r[0].untrappedBorders, 0);
    }
}

// A Ghostscript page of 12 x 12 cells on whole points and the same grid on
// ordinary coordinates, where neighbours overlap or part by a rounding:
// both get every one of the 264 borders between cells trapped.
TEST(TENG_TrapPass, CellsOnOrdinaryCoordinatesAreTrappedLikeCellsOnWholePoints) {
    for (unsigned page : {0u, 1u}) {
        SCOPED_TRACE(page == 0 ? "whole points" : "ordinary coordinates");
        const std::vector<PassResult> r = TrapPage("teng_cells.pdf", page, 1);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].registered, 264);
        EXPECT_EQ(r[0].trappedBorders, 264);
        EXPECT_EQ(r[0].untrappedBorders, 0);
        EXPECT_EQ(r[0].paperBorders, 44);
    }
}

// The same page trapped three times over one display list, then again over a
// list built anew after another page was trapped: every pass gives the same
// result, and each leaves the arcs of the arrangement as it found them (the
// short arcs the trap bands' probes could not tell the sides of included).
TEST(TENG_TrapPass, RepeatedPassesGiveTheSameResult) {
    const std::vector<PassResult> first = TrapPage("teng_cells.pdf", 1, 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0].arcsKept) << first[0];
    EXPECT_EQ(first[1], first[0]);
    EXPECT_EQ(first[2], first[0]);
    TrapPage("hairline_CMYK_0.01.pdf", 0, 1);
    const std::vector<PassResult> again = TrapPage("teng_cells.pdf", 1, 1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first[0]);
}
