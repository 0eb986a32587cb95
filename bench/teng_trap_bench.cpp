// Trapping whole pages with TENG_TrapNewBorders: pages of K = 100, 1,000 and
// 10,000 overlapping objects (Ghostscript makes them: rectangles and discs in
// random CMYK tints, every tenth object a small CMYK image), trapped with
// trap shaping on and boundary retrapping on, so that every run does the
// same work. Per page: the display list's build time, then the best of
// several trapping runs (traps registered, trap elements written, seconds,
// traps per second) and the share of that time spent in the path
// simplifier and in the Voronoi solver, with the machine load before and
// after. One process, one core.
//
//   teng_trap_bench            K = 100, 1000, 10000
//   teng_trap_bench K RUNS     one page size
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

// A page of k overlapping objects, each inside its object mark.
std::string MakePage(int k) {
    const char* t = std::getenv("TMPDIR");
    const std::string base = std::string(t && *t ? t : "/tmp") + "/teng_trap_" + std::to_string(k);
    const std::string pdf = base + ".pdf";
    if (std::ifstream(pdf).good()) return pdf;
    const double side = 40 + 6 * std::sqrt(static_cast<double>(k));  // room for the objects
    std::string ps = "%!PS\n<< /PageSize [" + std::to_string(side) + " " + std::to_string(side) +
                     "] >> setpagedevice\n";
    std::mt19937 g(42);
    std::uniform_real_distribution<double> U(0, 1);
    char b[512];
    for (int i = 1; i <= k; ++i) {
        const double x = 10 + U(g) * (side - 40), y = 10 + U(g) * (side - 40);
        const double w = 4 + U(g) * 16, h = 4 + U(g) * 16;
        std::snprintf(b, sizeof b, "[/VORN_o%d /BMC pdfmark\n", i);
        ps += b;
        if (i % 10 == 0) {
            // A 4 x 4 CMYK image of random samples.
            std::string hex;
            for (int s = 0; s < 64; ++s) {
                std::snprintf(b, sizeof b, "%02X", static_cast<int>(U(g) * 200));
                hex += b;
            }
            std::snprintf(b, sizeof b,
                          "gsave %.2f %.2f translate %.2f %.2f scale /DeviceCMYK setcolorspace\n"
                          "<< /ImageType 1 /Width 4 /Height 4 /BitsPerComponent 8 /Decode [0 1 0 1 0 1 0 1]\n"
                          "/ImageMatrix [4 0 0 -4 0 4] /DataSource <",
                          x, y, w, h);
            ps += b;
            ps += hex + "> >> image grestore\n";
        } else {
            std::snprintf(b, sizeof b, "%.2f %.2f %.2f %.2f setcmykcolor\n", U(g), U(g) * 0.8, U(g) * 0.5,
                          U(g) < 0.2 ? 1.0 : 0.0);
            ps += b;
            if (i % 3 == 0)
                std::snprintf(b, sizeof b, "newpath %.2f %.2f %.2f 0 360 arc closepath fill\n", x + w / 2,
                              y + h / 2, std::min(w, h) / 2);
            else
                std::snprintf(b, sizeof b, "%.2f %.2f %.2f %.2f rectfill\n", x, y, w, h);
            ps += b;
        }
        ps += "[/EMC pdfmark\n";
    }
    ps += "showpage\n";
    return BENCH_PsToPdf(base, ps);
}

// Counts the elements that reach the writer.
class CountElements : public CPDE_ElementProcessorBase {
public:
    explicit CountElements(std::shared_ptr<long> n) : m_n(std::move(n)) {}
    void ProcessElement(CPDE_Element& e) override {
        ++*m_n;
        PassToNext(e);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new CountElements(m_n); }

private:
    std::shared_ptr<long> m_n;
};

int Bench(int k, int runs) {
    const std::string file = MakePage(k);
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(file), 0, "");
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    const GLOB_Object details = TPDF_ColorantDetails(page).GetObject();
    std::printf("K = %d; load at start: %s\n", k, BENCH_LoadAvg().c_str());
    const auto b0 = std::chrono::steady_clock::now();
    TENG_DisplayList dl(box, details, 1, 30.0);
    {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
    }
    const auto b1 = std::chrono::steady_clock::now();
    std::printf("  %d objects, %d arcs; display list built in %.0f ms\n", dl.GetCore()->Context()->objects.count - 1,
                dl.GetCore()->Context()->arcs.Count(), std::chrono::duration<double, std::milli>(b1 - b0).count());
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters params(&scratch);
    params.SetTrapShaping(1);
    params.SetBoundaryRetrap(true);
    params.SetTrapWidth(0.5);
    params.SetTrapHeight(0.5);
    double best = 1e30, bestSimplify = 0, bestVoronoi = 0;
    long bestSimplifyCalls = 0, bestVoronoiCalls = 0;
    int traps = 0;
    long elements = 0;
    for (int run = 0; run < runs; ++run) {
        auto count = std::make_shared<long>(0);
        CPDE_ElementWriter writer(page, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
        CPDE_InsertWriterProcessor(writer, CountElements(count));
        TENG_EngineState::Profile& profile = TENG_Engine().profile;
        profile = TENG_EngineState::Profile();
        profile.on = true;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            traps = dl.TrapNewBorders(params, writer, nullptr);
        } catch (const GLIB_Exception& e) {
            std::printf("  trapping unavailable: %d\n", e.GetCode());
            return 1;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        profile.on = false;
        if (s < best) {
            best = s;
            bestSimplify = profile.simplifySeconds;
            bestVoronoi = profile.voronoiSeconds;
            bestSimplifyCalls = profile.simplifyCalls;
            bestVoronoiCalls = profile.voronoiCalls;
            elements = *count;
        }
    }
    std::printf("  best of %d: %d borders trapped, %ld trap elements in %.3f s = %.0f traps/s\n", runs, traps,
                elements, best, traps / best);
    std::printf("  simplifier %.1f %% (%ld calls), Voronoi solver %.1f %% (%ld calls)\n", 100 * bestSimplify / best,
                bestSimplifyCalls, 100 * bestVoronoi / best, bestVoronoiCalls);
    std::printf("  load at end: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}

int BenchOnce(int k, int runs) {
    const int rc = Bench(k, runs);
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 3;
    if (argc == 3) return BenchOnce(std::atoi(argv[1]), std::atoi(argv[2]));
    int rc = 0;
    rc |= BenchOnce(100, 5);
    rc |= BenchOnce(1000, 5);
    rc |= BenchOnce(10000, 3);
    return rc;
}
