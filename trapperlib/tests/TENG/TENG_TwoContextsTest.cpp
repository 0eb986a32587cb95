// Two engine contexts at work side by side give the traps each gives alone:
// two pages of overlapping objects made by Ghostscript (teng_trap_60.pdf,
// teng_trap_100.pdf) built into contexts of their own and trapped with trap
// shaping and boundary retrapping on, one at a time and one inside the
// other's progress report. (The object layer under the engine serves one
// thread, as the host does: both calls run on the test's thread.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Trap.h"
#include "TENG/TENG_TrapGen.h"
#include "TENG_TestMarker.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace TENG_TwoContextsTest_cases {

// One page with its own document to write into, built into a context of its own.
struct Page {
    CPDF_Doc pdf;
    CPDF_Page page;
    GLOB_Doc out = GLOB_Memory_Impl::NewDoc();
    std::unique_ptr<TENG_Context> context;
    TENG_TrapParams params;
    bool marked;

    // marked: the page's objects are given marks in paint order (a page whose
    // writer dropped them).
    Page(const std::string& file, bool marked) : marked(marked) {
        pdf = TPDF_OpenPDF(TPDF_TestData(file));
        page = pdf.GetPage(0);
        const TPDF_ColorantDetails details(page);
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        TPDF_TrappingParameters p(&scratch);
        p.SetTrapShaping(1);
        p.SetBoundaryRetrap(true);
        p.SetTrapWidth(0.5);
        p.SetTrapHeight(0.5);
        TPDF_FillEngineTrapParams(details, p, params);
    }
    ~Page() {
        context.reset();
        page = CPDF_Page();
        pdf.Close();
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // A fresh context of the page (on the calling thread).
    void Build() {
        context.reset();
        const GRPH_Rect r = page.GetMediaBox();
        const double box[4] = {r.x0, r.y0, r.x1, r.y1};
        TENG_InkSetup setup;
        TPDF_FillEngineInkSetup(TPDF_ColorantDetails(page), 1, 30.0, setup);
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        int next = 1;
        if (marked) parser.AddProcessor(TENG_TestMarker(&next));
        setup_context(box, setup, parser, context, nullptr);
    }

    // The content written by trapping every border, and the borders' count.
    std::string Trap(GNRC_CancelCallback* cancel, int* borders = nullptr) {
        GLOB_StreamData stream(GLOB_Object(), GLOB_Object(), 0);
        {
            CPDE_ElementWriter writer(stream, out.NewDict(1, true));
            const int n = TENG_TrapNewBorders(*context, params, writer, cancel);
            if (borders) *borders = n;
            writer.Close();
        }
        return stream.ReadDecoded();
    }
};

class TwoContexts : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        a = std::make_unique<Page>("teng_trap_60.pdf", false);
        b = std::make_unique<Page>("teng_trap_100.pdf", false);
        // Each alone, one after the other.
        int na = 0, nb = 0;
        a->Build();
        aloneA = a->Trap(nullptr, &na);
        a->context.reset();
        b->Build();
        aloneB = b->Trap(nullptr, &nb);
        b->context.reset();
        ASSERT_GT(na, 50);
        ASSERT_GT(nb, 100);
        ASSERT_NE(aloneA, aloneB);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        TENG_Engine().Reset();
    }
    std::unique_ptr<Page> a, b;
    std::string aloneA, aloneB;
};

// A's progress reports start a whole trapping of B on the same thread; A's
// cancel callback stays A's through it, and its reports go on arriving.
TEST_F(TwoContexts, CallOnOneContextInsideAnothersCallKeepsEach) {
    a->Build();
    b->Build();
    struct Nesting : GNRC_CancelCallback {
        Page* other = nullptr;
        std::string otherTraps;
        int reports = 0, reportsAfter = 0;
        bool OnProgress(double) override {
            ++reports;
            if (other) {
                Page* p = other;
                other = nullptr;
                otherTraps = p->Trap(nullptr);
            } else if (!otherTraps.empty()) {
                ++reportsAfter;
            }
            return false;
        }
    } nesting;
    nesting.other = b.get();
    const std::string onA = a->Trap(&nesting);
    EXPECT_EQ(onA, aloneA);
    EXPECT_EQ(nesting.otherTraps, aloneB);
    EXPECT_GT(nesting.reportsAfter, 0);
}

}  // namespace TENG_TwoContextsTest_cases
