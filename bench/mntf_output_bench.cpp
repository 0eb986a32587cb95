// Merge output with traps of a merged page of n objects: a grid of abutting
// cyan and magenta boxes (every neighbour a border to trap), version B with
// 1% of the boxes recoloured, both pages with trap information. Each size
// runs in fresh processes (best of several runs) and prints the seconds of
// the display list of the merged page, of the output as shown (writing the
// Output layers), of the re-trapped output (trap engine and writing) and of
// saving it, with the peak memory and the growth per object against the
// smallest size. The trap counts must agree between runs.
//   mntf_output_bench [runs]      all sizes
//   mntf_output_bench --one n     one page in this process
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "BENCH_Support.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_String.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_CreateDisplayListOp.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

CPDF_Doc NewDoc() {
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.NewDocument();
    return doc;
}

// Box i of a square grid that fills the page: side s, abutting its neighbours.
std::string Box(int i, int columns, double side, bool recolour) {
    char buf[160];
    const int col = i % columns, row = i / columns;
    const bool cyan = (col + row) % 2 == 0;
    std::snprintf(buf, sizeof buf, "%s k %.3f %.3f %.3f %.3f re f\n",
                  recolour ? "0 0 1 0" : cyan ? "1 0 0 0" : "0 1 0 0", 20 + col * side, 20 + row * side, side, side);
    return buf;
}

void SetTrapping(CPDF_Doc& doc, CPDF_Page& page) {
    std::vector<TPDF_DeviceColorant> colorants;
    const char* names[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int k = 0; k < 4; ++k) {
        CPDF_Color cmyk(4);
        for (int c = 0; c < 4; ++c) cmyk.SetComponent(c, c == k ? 1.0 : 0.0);
        colorants.emplace_back(names[k], 0.5, 1, CPDF_ColorSpace::DeviceCMYK(), cmyk, &doc);
    }
    TPDF_ColorantDetails details(colorants, {"Cyan", "Magenta", "Yellow", "Black"}, &doc);
    TPDF_TrappingInfo info("TRAPPARAMS", TPDF_TrappingParameters(&doc), details, &doc);
    TPDF_PageTrapInfo view(page);
    view.SetTrapInfo(info);
    view.GetOrCreateToolsDict().PutBoolean("HasTraps", false);
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int RunOne(int n) {
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 2;
    int columns = 1;
    while (columns * columns < n) ++columns;
    const double side = 560.0 / columns;
    std::string contentA, contentB;
    for (int i = 0; i < n; ++i) {
        contentA += Box(i, columns, side, false);
        contentB += Box(i, columns, side, i % 100 == 50);
    }
    CPDF_Doc a = NewDoc(), b = NewDoc(), merged = NewDoc();
    for (auto [doc, content] : {std::pair{&a, &contentA}, std::pair{&b, &contentB}}) {
        CPDF_Page page = doc->CreatePage(0, GRPH_Rect(0, 0, 600, 600));
        page.GetObject().PutKey("Contents", doc->NewStream(GLOB_StreamData(*content), doc->NewDict(0, false)));
        SetTrapping(*doc, page);
    }
    MNTF_LayerNameSet names;
    MNTF_UserMessages messages;
    MNTF_CreateMergeLayersOp merge(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), a, b, {{0, 0}}, names, merged);
    if (!merge.Run(nullptr)) return 3;

    auto t0 = std::chrono::steady_clock::now();
    MNTF_DisplayList list;
    MNTF_CreateDisplayListOp display(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged.GetPage(0), merged, &list);
    if (!display.Run(nullptr)) return 4;
    const double listSeconds = Since(t0);

    CPDF_Doc shown = NewDoc();
    t0 = std::chrono::steady_clock::now();
    MNTF_CreateMergeOutputOp asShown(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged, false, false, shown);
    if (!asShown.Run(nullptr)) return 5;
    const double shownSeconds = Since(t0);

    messages.Clear();
    CPDF_Doc trapped = NewDoc();
    t0 = std::chrono::steady_clock::now();
    MNTF_CreateMergeOutputOp retrap(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged, true, true, trapped);
    if (!retrap.Run(nullptr)) return 6;
    const double trapSeconds = Since(t0);
    long created = 0;
    for (const MNTF_UserMessage& m : messages.Messages())
        if (m.code == 1566034 && m.parameters.size() > 1) created += std::stol(GLIB_ToNarrow(m.parameters[1]));

    char path[] = "/tmp/mntf_output_benchXXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 7;
    ::close(fd);
    t0 = std::chrono::steady_clock::now();
    trapped.SaveAs(GFIL_CreateFileSpec(path), 4);
    const double saveSeconds = Since(t0);
    ::unlink(path);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.6f %.6f %.6f %.6f %ld %ld\n", listSeconds, shownSeconds, trapSeconds, saveSeconds, usage.ru_maxrss,
                created);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one") return RunOne(std::atoi(argv[2]));
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("%8s %9s %9s %9s %9s %9s %10s %8s\n", "objects", "list s", "shown s", "retrap s", "save s",
                "peak MiB", "us/object", "traps");
    double base = 0;
    for (int n : {100, 1000, 10000}) {
        double best[4] = {1e30, 1e30, 1e30, 1e30};
        long peak = 0, traps = -2;
        bool same = true;
        for (int r = 0; r < runs; ++r) {
            const std::string cmd = std::string(argv[0]) + " --one " + std::to_string(n);
            FILE* p = popen(cmd.c_str(), "r");
            double s[4] = {0, 0, 0, 0};
            long rss = 0, t = 0;
            if (!p || std::fscanf(p, "%lf %lf %lf %lf %ld %ld", &s[0], &s[1], &s[2], &s[3], &rss, &t) != 6) {
                std::printf("run of %d failed\n", n);
                if (p) pclose(p);
                return 1;
            }
            pclose(p);
            if (traps != -2 && t != traps) same = false;
            traps = t;
            for (int k = 0; k < 4; ++k) best[k] = std::min(best[k], s[k]);
            peak = std::max(peak, rss);
        }
        const double perObject = (best[0] + best[2] + best[3]) / n * 1e6;
        if (base == 0) base = perObject;
        std::printf("%8d %9.3f %9.3f %9.3f %9.3f %9.1f %10.1f %8ld  growth x%.2f%s\n", n, best[0], best[1], best[2],
                    best[3], peak / 1024.0, perObject, traps, perObject / base, same ? "" : "  RESULTS DIFFER");
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
