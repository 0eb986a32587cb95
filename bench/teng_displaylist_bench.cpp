// Building the trap engine's display list of real pages: Ghostscript makes
// each page from PostScript written here (every painted object inside its
// object mark), the page is parsed by the element parser and built into the
// engine. Three kinds of page, each at three sizes: overlapping filled paths
// (polygons and curves), glyphs of text (Times-Roman, one object per line),
// and curved dashed strokes with joins and caps. Each run is a fresh process
// (its peak memory is its own); the table gives the best wall time of three
// runs, the peak resident memory and the objects built, and the growth of
// the time from one size to the next against the growth of the objects.
//
//   teng_displaylist_bench                  the table
//   teng_displaylist_bench one KIND N       one run: "ms maxrss_kb objects"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace {
std::string TempDir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

std::string Mark(int id) { return "[/VORN_o" + std::to_string(id) + " /BMC pdfmark\n"; }
const char* kEnd = "[/EMC pdfmark\n";

std::string Colour(std::mt19937& g) {
    std::uniform_real_distribution<double> t(0, 1);
    char b[64];
    std::snprintf(b, sizeof b, "%.2f %.2f %.2f %.2f setcmykcolor\n", t(g), t(g), t(g), 0.2 * t(g));
    return b;
}

// The PostScript of one page of a kind with n objects (600 x 800 points).
std::string PageSource(const std::string& kind, int n) {
    std::mt19937 g(12345);
    std::uniform_real_distribution<double> X(20, 580), Y(20, 780), R(5, 40);
    std::string ps = "%!PS\n<< /PageSize [600 800] >> setpagedevice\n";
    char b[512];
    if (kind == "paths") {
        for (int i = 1; i <= n; ++i) {
            ps += Mark(i) + Colour(g);
            const double x = X(g), y = Y(g), r = R(g);
            if (i % 3 == 0) {
                std::snprintf(b, sizeof b, "newpath %.2f %.2f %.2f 0 360 arc closepath fill\n", x, y, r);
            } else {
                std::snprintf(b, sizeof b,
                              "newpath %.2f %.2f moveto %.2f %.2f lineto %.2f %.2f lineto %.2f %.2f %.2f %.2f %.2f "
                              "%.2f curveto closepath fill\n",
                              x, y, x + r, y + 0.3 * r, x + 0.6 * r, y + r, x, y + 1.2 * r, x - 0.5 * r, y + 0.4 * r,
                              x, y);
            }
            ps += b;
            ps += kEnd;
        }
    } else if (kind == "glyphs") {
        // Lines of 50 glyphs, 9 points high.
        ps += "/Times-Roman findfont 9 scalefont setfont\n";
        const char* text = "Sphinx of black quartz, judge my vow. Pack my box ";
        int lines = (n + 49) / 50;
        for (int i = 1; i <= lines; ++i) {
            const double y = 790 - 9.5 * ((i - 1) % 82), x = 10 + 200 * ((i - 1) / 82 % 3);
            ps += Mark(i) + Colour(g);
            std::snprintf(b, sizeof b, "%.2f %.2f moveto (%s) show\n", x, y, text);
            ps += b;
            ps += kEnd;
        }
    } else {
        for (int i = 1; i <= n; ++i) {
            ps += Mark(i) + Colour(g);
            const double x = X(g), y = Y(g), r = R(g);
            std::snprintf(b, sizeof b,
                          "%.2f setlinewidth %d setlinejoin %d setlinecap [%.1f %.1f] 0 setdash\n"
                          "newpath %.2f %.2f moveto %.2f %.2f %.2f %.2f %.2f %.2f curveto %.2f %.2f lineto stroke\n",
                          0.5 + (i % 5), i % 3, i % 3, 2.0 + i % 7, 1.0 + i % 4, x, y, x + r, y + 2 * r, x + 2 * r,
                          y - r, x + 3 * r, y, x + 3 * r, y + r);
            ps += b;
            ps += kEnd;
        }
    }
    ps += "showpage\n";
    return ps;
}

std::string MakePage(const std::string& kind, int n) {
    const std::string base = TempDir() + "/teng_dl_" + kind + "_" + std::to_string(n);
    const std::string pdf = base + ".pdf";
    if (std::ifstream(pdf).good()) return pdf;
    return BENCH_PsToPdf(base, PageSource(kind, n));
}

int One(const std::string& kind, int n) {
    GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    const std::string file = MakePage(kind, n);
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 3;
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(file), 0, "");
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    const GLOB_Object details = TPDF_ColorantDetails(page).GetObject();
    const auto t0 = std::chrono::steady_clock::now();
    TENG_DisplayList dl(box, details, 1, 30.0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.1f %ld %d\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), ru.ru_maxrss,
                dl.GetCore()->Context()->objects.count - 1);
    return 0;
}

bool RunChild(const char* self, const std::string& kind, int n, double& ms, long& kb, int& objects) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        const std::string ns = std::to_string(n);
        execl(self, self, "one", kind.c_str(), ns.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd[1]);
    char buf[256] = {};
    const ssize_t got = read(fd[0], buf, sizeof buf - 1);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(buf, "%lf %ld %d", &ms, &kb, &objects) == 3;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "one") return One(argv[2], std::atoi(argv[3]));
    struct Kind {
        const char* name;
        std::vector<int> sizes;
    };
    const std::vector<Kind> kinds = {{"paths", {1000, 3000, 10000}}, {"glyphs", {500, 1500, 5000}},
                                     {"strokes", {100, 300, 1000}}};
    std::ifstream load("/proc/loadavg");
    std::string loadavg;
    std::getline(load, loadavg);
    std::printf("load average at start: %s\n", loadavg.c_str());
    std::printf("%-8s %8s %8s %12s %12s %14s\n", "page", "n", "objects", "best ms", "peak MiB", "time/obj growth");
    for (const Kind& k : kinds) {
        double prevMs = 0;
        int prevObjects = 0;
        for (int n : k.sizes) {
            MakePage(k.name, n);
            double best = 1e300;
            long kb = 0;
            int objects = 0;
            for (int run = 0; run < 3; ++run) {
                double ms = 0;
                long peak = 0;
                if (!RunChild(argv[0], k.name, n, ms, peak, objects)) {
                    std::printf("%-8s %8d run failed\n", k.name, n);
                    break;
                }
                if (ms < best) best = ms;
                kb = std::max(kb, peak);
            }
            char growth[64] = "";
            if (prevObjects > 0 && objects > 0)
                std::snprintf(growth, sizeof growth, "x%.2f / x%.2f", best / prevMs,
                              static_cast<double>(objects) / prevObjects);
            std::printf("%-8s %8d %8d %12.1f %12.1f %14s\n", k.name, n, objects, best, kb / 1024.0, growth);
            std::fflush(stdout);
            prevMs = best;
            prevObjects = objects;
        }
    }
    std::getline(std::ifstream("/proc/loadavg"), loadavg);
    std::printf("load average at end: %s\n", loadavg.c_str());
    return 0;
}
