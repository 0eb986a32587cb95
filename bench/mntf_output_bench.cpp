// Merge output with traps of real merged pages: generated pages of n
// objects (a grid of abutting cyan and magenta boxes, every neighbour a
// border between touching inks, version B with 1% of the boxes turned
// yellow; both versions with trap information, version A marked as trapped,
// the inks with their usual neutral densities) and the shipped sample job (samples/pdf, Ghostscript
// pages that went to press trapped). Each input runs in fresh processes
// (best CPU time of several runs) and prints, per page, the CPU seconds of
// the display list of the merged page, of the output as shown (writing the
// Output layers), of the re-trapped output (display list, trap engine and
// writing; trapping alone is that less the other two) and of saving it,
// with the peak memory and the growth per object against the smallest size.
// The trap counts must agree between runs.
//   mntf_output_bench [--core N] [runs]    all inputs
//   mntf_output_bench --one n              one generated page in this process
//   mntf_output_bench --pair A.pdf B.pdf   B merged into A in this process
//   mntf_output_bench --write n A.pdf B.pdf
//                                          saves the two versions of the
//                                          generated page of n objects (for
//                                          runs through pdfhost)
//   mntf_output_bench --mark IN.pdf OUT.pdf
//                                          IN with trap information on every
//                                          page, marked as trapped
#include <sys/resource.h>

#include <algorithm>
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
#include "MNTF/MNTF_PagePair.h"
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

// Trap information on the page; a page that went to press trapped says so.
void SetTrapping(CPDF_Doc& doc, CPDF_Page& page, bool trapped) {
    std::vector<TPDF_DeviceColorant> colorants;
    const char* names[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    // The process inks' usual neutral densities: the lighter ink of a border
    // spreads into the darker one.
    const double densities[4] = {0.61, 0.76, 0.16, 1.7};
    for (int k = 0; k < 4; ++k) {
        CPDF_Color cmyk(4);
        for (int c = 0; c < 4; ++c) cmyk.SetComponent(c, c == k ? 1.0 : 0.0);
        colorants.emplace_back(names[k], densities[k], 1, CPDF_ColorSpace::DeviceCMYK(), cmyk, &doc);
    }
    TPDF_ColorantDetails details(colorants, {"Cyan", "Magenta", "Yellow", "Black"}, &doc);
    TPDF_TrappingInfo info("TRAPPARAMS", TPDF_TrappingParameters(&doc), details, &doc);
    TPDF_PageTrapInfo view(page);
    view.SetTrapInfo(info);
    view.GetOrCreateToolsDict().PutBoolean("HasTraps", trapped);
}

// Times the output of a merged document: the display list of each merged
// page, the output as shown, the re-trapped output and its save; prints
// the CPU seconds per page, the peak memory, the new traps and the pages.
int TimeOutput(const CPDF_Doc& merged) {
    MNTF_UserMessages messages;
    const unsigned pages = merged.GetPageCount();
    double t0 = BENCH_CpuSeconds();
    for (unsigned i = 0; i < pages; ++i) {
        MNTF_DisplayList list;
        MNTF_CreateDisplayListOp display(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged.GetPage(i), merged,
                                         &list);
        if (!display.Run(nullptr)) return 4;
    }
    const double listSeconds = BENCH_CpuSeconds() - t0;

    CPDF_Doc shown = NewDoc();
    t0 = BENCH_CpuSeconds();
    MNTF_CreateMergeOutputOp asShown(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged, false, false, shown);
    if (!asShown.Run(nullptr)) return 5;
    const double shownSeconds = BENCH_CpuSeconds() - t0;

    messages.Clear();
    CPDF_Doc trapped = NewDoc();
    t0 = BENCH_CpuSeconds();
    MNTF_CreateMergeOutputOp retrap(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), merged, true, true, trapped);
    if (!retrap.Run(nullptr)) return 6;
    const double trapSeconds = BENCH_CpuSeconds() - t0;
    long created = 0;
    for (const MNTF_UserMessage& m : messages.Messages())
        if (m.code == 1566034 && m.parameters.size() > 1) created += std::stol(GLIB_ToNarrow(m.parameters[1]));

    char path[] = "/tmp/mntf_output_benchXXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 7;
    ::close(fd);
    t0 = BENCH_CpuSeconds();
    trapped.SaveAs(GFIL_CreateFileSpec(path), 4);
    const double saveSeconds = BENCH_CpuSeconds() - t0;
    ::unlink(path);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double n = pages ? pages : 1;
    std::printf("%.6f %.6f %.6f %.6f %ld %ld %u\n", listSeconds / n, shownSeconds / n, trapSeconds / n,
                saveSeconds / n, usage.ru_maxrss, created, pages);
    return 0;
}

bool StartHost() {
    HOST_Kernel::Initialize();
    return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
}

// The two versions of the generated page of n objects. Version A went to
// press trapped (without traps of its own: every border of the merged page
// is a new one).
void MakeVersions(int n, CPDF_Doc& a, CPDF_Doc& b) {
    int columns = 1;
    while (columns * columns < n) ++columns;
    const double side = 560.0 / columns;
    std::string contentA, contentB;
    for (int i = 0; i < n; ++i) {
        contentA += Box(i, columns, side, false);
        contentB += Box(i, columns, side, i % 100 == 50);
    }
    for (auto [doc, content] : {std::pair{&a, &contentA}, std::pair{&b, &contentB}}) {
        CPDF_Page page = doc->CreatePage(0, GRPH_Rect(0, 0, 600, 600));
        page.GetObject().PutKey("Contents", doc->NewStream(GLOB_StreamData(*content), doc->NewDict(0, false)));
        SetTrapping(*doc, page, doc == &a);
    }
}

int WriteVersions(int n, const std::string& pathA, const std::string& pathB) {
    if (!StartHost()) return 2;
    CPDF_Doc a = NewDoc(), b = NewDoc();
    MakeVersions(n, a, b);
    a.SaveAs(GFIL_CreateFileSpec(pathA), 4);
    b.SaveAs(GFIL_CreateFileSpec(pathB), 4);
    return 0;
}

int MarkTrapped(const std::string& in, const std::string& out) {
    if (!StartHost()) return 2;
    try {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(GFIL_CreateFileSpec(in), 0, "");
        for (unsigned i = 0; i < doc.GetPageCount(); ++i) {
            CPDF_Page page = doc.GetPage(i);
            SetTrapping(doc, page, true);
        }
        doc.SaveAs(GFIL_CreateFileSpec(out), 4);
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "%s\n", e.GetDeveloperMessageNarrow().c_str());
        return 8;
    }
    return 0;
}

int RunOne(int n) {
    if (!StartHost()) return 2;
    CPDF_Doc a = NewDoc(), b = NewDoc(), merged = NewDoc();
    MakeVersions(n, a, b);
    MNTF_UserMessages quiet;  // the merge's messages are not printed
    MNTF_LayerNameSet names;
    MNTF_CreateMergeLayersOp merge(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), a, b, {{0, 0}}, names, merged);
    if (!merge.Run(nullptr)) return 3;
    return TimeOutput(merged);
}

// The older version (old) merged into the newer one (now), page by page.
int RunPair(const std::string& now, const std::string& old) {
    if (!StartHost()) return 2;
    try {
        CPDF_Doc a, b;
        CPDF_PDFL_NewDoc(a);
        a.Open(GFIL_CreateFileSpec(now), 0, "");
        CPDF_PDFL_NewDoc(b);
        b.Open(GFIL_CreateFileSpec(old), 0, "");
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(a, b, pairs);
        CPDF_Doc merged = NewDoc();
        MNTF_UserMessages quiet;  // the merge's messages are not printed
        MNTF_LayerNameSet names;
        MNTF_CreateMergeLayersOp merge(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), a, b, pairs, names, merged);
        if (!merge.Run(nullptr)) return 3;
        return TimeOutput(merged);
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "%s\n", e.GetDeveloperMessageNarrow().c_str());
        return 8;
    }
}

struct Best {
    double seconds[4] = {1e30, 1e30, 1e30, 1e30};
    long peak = 0, traps = -2;
    unsigned pages = 0;
    bool same = true;
};

// Runs the command in fresh processes and keeps the best time of each part.
bool Measure(const std::string& command, int runs, Best& best) {
    for (int r = 0; r < runs; ++r) {
        FILE* p = popen(command.c_str(), "r");
        double s[4] = {0, 0, 0, 0};
        long rss = 0, t = 0;
        unsigned pages = 0;
        if (!p || std::fscanf(p, "%lf %lf %lf %lf %ld %ld %u", &s[0], &s[1], &s[2], &s[3], &rss, &t, &pages) != 7) {
            if (p) pclose(p);
            return false;
        }
        pclose(p);
        if (best.traps != -2 && t != best.traps) best.same = false;
        best.traps = t;
        best.pages = pages;
        for (int k = 0; k < 4; ++k) best.seconds[k] = std::min(best.seconds[k], s[k]);
        best.peak = std::max(best.peak, rss);
    }
    return true;
}

void Print(const std::string& name, const Best& b, const std::string& growth) {
    const double trapping = std::max(0.0, b.seconds[2] - b.seconds[0] - b.seconds[1]);
    std::printf("%-14s %5u %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.1f %7ld%s%s  load %s\n", name.c_str(), b.pages,
                b.seconds[0], b.seconds[1], trapping, b.seconds[2], b.seconds[3], b.seconds[2] + b.seconds[3],
                b.peak / 1024.0, b.traps, growth.c_str(), b.same ? "" : "  RESULTS DIFFER", BENCH_LoadAvg().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one") return RunOne(std::atoi(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--pair") return RunPair(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--mark") return MarkTrapped(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--write") return WriteVersions(std::atoi(argv[2]), argv[3], argv[4]);
    int arg = 1, core = -1;
    if (argc > 2 && std::string(argv[1]) == "--core") {
        core = std::atoi(argv[2]);
        arg = 3;
    }
    BENCH_PinToProcessor(core);
    const int runs = argc > arg ? std::atoi(argv[arg]) : 3;
    const std::string self = BENCH_SelfPath();
    std::printf("CPU seconds per page; trap = retrap - list - shown; total = retrap + save\n");
    std::printf("%-14s %5s %8s %8s %8s %8s %8s %8s %8s %7s\n", "input", "pages", "list", "shown", "trap", "retrap",
                "save", "total", "peak MiB", "traps");
    double base = 0;
    for (int n : {100, 1000, 10000}) {
        Best b;
        if (!Measure(self + " --one " + std::to_string(n), runs, b)) {
            std::printf("run of %d failed\n", n);
            return 1;
        }
        const double perObject = (b.seconds[2] + b.seconds[3]) / n;
        if (base == 0) base = perObject;
        char growth[64];
        std::snprintf(growth, sizeof growth, "  %.1f us/object, x%.2f", perObject * 1e6, perObject / base);
        Print("boxes-" + std::to_string(n), b, growth);
    }
    const std::string samples = VORN_SAMPLES "/pdf/";
    Best job;
    if (!Measure(self + " --pair '" + samples + "job-v2.pdf' '" + samples + "job-v1.pdf'", runs, job)) {
        std::printf("run of the sample job failed\n");
        return 1;
    }
    Print("sample job", job, "");
    return 0;
}
