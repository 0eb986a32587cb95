// Trapping whole pages with TENG_TrapNewBorders: pages of K = 100, 1,000 and
// 10,000 overlapping objects (Ghostscript makes them: rectangles and discs in
// random CMYK tints, every tenth object a small CMYK image), or pages of real
// PDF files, trapped with trap shaping on and boundary retrapping on, so that
// every run does the same work. Per page: the display list's build time,
// then the best of several trapping runs (traps registered, trap elements
// written, seconds, traps per second) and the share of that time spent in
// the path simplifier and in the Voronoi solver, with the machine load
// before and after. One process, one core.
//
//   teng_trap_bench                     K = 100, 1000, 10000
//   teng_trap_bench K RUNS              one generated page
//   teng_trap_bench --page IN N RUNS [OUT [PDF]]
//                                       page N (from 0) of IN, a PDF file or
//                                       gen:K for a generated page; OUT
//                                       receives the trap content written
//                                       (an empty OUT: none), PDF the file
//                                       with the page trapped
//
// --page prints one line "RESULT ..." that bench/teng_trap_compare.sh reads:
// seconds of the best run (wall time, and the CPU time of the process, which
// a loaded machine disturbs less), peak memory of the process, the borders
// trapped and the elements written, and two hashes that say whether two builds
// trapped the page the same way: of the trap content written (the traps'
// outlines, inks, widths and marks as content operators) and of the trapped
// borders with their outlines in the arrangement. Pages of real files carry
// no object marks; they get them in paint order, with RGB colours turned
// into CMYK, as the workflow does before it traps such a page.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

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
#include "GLOB/GLOB_StreamData.h"
#include "CPDF/CPDF_Path.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestMarker.h"
#include "TPDF/TPDF_BoundaryID.h"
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

// Trap shaping and boundary retrapping on, half-point traps: every run does
// the same work.
void SetBenchParams(TPDF_TrappingParameters& params) {
    params.SetTrapShaping(1);
    params.SetBoundaryRetrap(true);
    params.SetTrapWidth(0.5);
    params.SetTrapHeight(0.5);
}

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
    SetBenchParams(params);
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

// FNV-1a over bytes, for the hashes of what a trapping run gave.
std::uint64_t Fnv(const std::string& bytes, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
    return h;
}

// One page: the best of `runs` trapping runs over one display list, with the
// RESULT line described above. `in` is a PDF file or gen:K.
int BenchPage(const std::string& in, int pageIndex, int runs, const char* dump, const char* trappedPdf) {
    const bool generated = in.rfind("gen:", 0) == 0;
    const std::string file = generated ? MakePage(std::atoi(in.c_str() + 4)) : in;
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(file), 0, "");
    CPDF_Page page = doc.GetPage(pageIndex);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    const GLOB_Object details = TPDF_ColorantDetails(page).GetObject();
    const auto b0 = std::chrono::steady_clock::now();
    TENG_DisplayList dl(box, details, 1, 30.0);
    {
        int next = 1;
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        if (!generated) parser.AddProcessor(TENG_TestMarker(&next));
        dl.Build(parser, nullptr);
    }
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters params(&scratch);
    SetBenchParams(params);
    double best = 1e30, bestCpu = 1e30;
    long simplifyCalls = 0;
    int traps = -1;
    std::string written;
    for (int run = 0; run < runs; ++run) {
        GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
        const GLOB_Object resources = scratch.NewDict(1, true);
        TENG_EngineState::Profile& profile = TENG_Engine().profile;
        profile = TENG_EngineState::Profile();
        profile.on = true;
        int n = 0;
        double s = 0, cpu = 0;
        {
            CPDE_ElementWriter writer(out, resources);
            const double c0 = BENCH_CpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            try {
                n = dl.TrapNewBorders(params, writer, nullptr);
            } catch (const GLIB_Exception& e) {
                std::printf("trapping failed: %d\n", e.GetCode());
                return 1;
            }
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu = BENCH_CpuSeconds() - c0;
            writer.Close();
        }
        profile.on = false;
        const std::string bytes = out.ReadDecoded();
        // Every run must give the same traps.
        if (run > 0 && (n != traps || bytes != written)) {
            std::printf("run %d trapped differently from run 0\n", run);
            return 1;
        }
        traps = n;
        written = bytes;
        best = std::min(best, s);
        if (cpu < bestCpu) {
            bestCpu = cpu;
            simplifyCalls = profile.simplifyCalls;
        }
    }
    if (dump) std::ofstream(dump, std::ios::binary) << written;
    std::vector<TPDF_BoundaryID> trapped, untrapped;
    const double all[4] = {r.x0 - 1, r.x1 + 1, r.y0 - 1, r.y1 + 1};
    dl.BordersInBox(all, trapped, &untrapped);
    std::ostringstream borders;
    for (const TPDF_BoundaryID& id : trapped) {
        std::vector<std::int32_t> a, b;
        id.ToObjects(&a, &b);
        for (std::int32_t x : a) borders << x << ' ';
        borders << "| ";
        for (std::int32_t x : b) borders << x << ' ';
        borders << '\n';
    }
    CPDF_Path outline;
    if (!trapped.empty()) dl.AppendBordersOutline(trapped, outline);
    borders << outline;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("RESULT %s#%d objects %d arcs %d build_ms %.1f seconds %.4f cpu_seconds %.4f peak_kb %ld borders %d trapped %zu "
                "elements_bytes %zu simplify_calls %ld traps_hash %016llx outline_hash %016llx load %s\n",
                in.c_str(), pageIndex, dl.GetCore()->Context()->objects.count - 1,
                dl.GetCore()->Context()->arcs.Count(), buildMs, best, bestCpu, u.ru_maxrss, traps, trapped.size(),
                written.size(), simplifyCalls, static_cast<unsigned long long>(Fnv(written)),
                static_cast<unsigned long long>(Fnv(borders.str())), BENCH_LoadAvg().c_str());
    if (trappedPdf) {
        // The page with its traps written into it, for comparing the
        // separations of two builds (bench/teng_trap_separations.sh).
        {
            CPDE_ElementWriter writer(page, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
            dl.TrapNewBorders(params, writer, nullptr);
            writer.Close();
        }
        doc.SaveAs(GFIL_CreateFileSpec(trappedPdf), 5);
    }
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
    doc.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 3;
    if (argc >= 5 && argc <= 7 && std::string(argv[1]) == "--page")
        return BenchPage(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc >= 6 && *argv[5] ? argv[5] : nullptr,
                         argc == 7 ? argv[6] : nullptr);
    if (argc == 3) return BenchOnce(std::atoi(argv[1]), std::atoi(argv[2]));
    int rc = 0;
    rc |= BenchOnce(100, 5);
    rc |= BenchOnce(1000, 5);
    rc |= BenchOnce(10000, 3);
    return rc;
}
