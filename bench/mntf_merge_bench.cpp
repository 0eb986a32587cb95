// Merge of one page pair of n elements each: page B is page A with 1% of its
// elements recoloured and 1% moved to another place in the paint order.
// Each size runs in fresh processes (best of several runs); the program
// prints time, peak memory and time per element against the smallest size,
// with the machine load. The merged counts must be the same in every run.
//   mntf_merge_bench [runs]        all sizes
//   mntf_merge_bench --one n       one merge in this process
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

// RunOne calls this only after the host is started and its tables imported, which is the order the
// PDF calls depend on.
CPDF_Doc NewDoc() {
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.NewDocument();
    return doc;
}

// Lays the elements out 200 to a row at a pitch of 3 points, so the 2-point squares never overlap;
// i = 401 gives x 3.00, y 6.00. With 50000 elements the last row starts at y 747, still inside the
// 792-point page. Recolouring changes only the black component, from 1 to 0.5.
std::string Box(int i, bool recolour) {
    char buf[160];
    double x = (i % 200) * 3.0, y = (i / 200) * 3.0;
    std::snprintf(buf, sizeof buf, "%d 0 0 %s k %.2f %.2f 2 2 re f\n", i % 2, recolour ? "0.5" : "1", x, y);
    return buf;
}

int RunOne(int n) {
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 2;
    // The fixed seed gives every process the same edits for a given n, so the counts of separate
    // runs can be compared.
    std::mt19937 rng(1566);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::vector<int> orderB = order;
    // At least one change even below 100 elements. Draws may repeat, so fewer elements than this
    // can end up recoloured.
    int changes = std::max(1, n / 100);
    std::vector<bool> recolour(static_cast<std::size_t>(n), false);
    for (int c = 0; c < changes; ++c) {
        recolour[rng() % static_cast<unsigned>(n)] = true;
        // Move one element to another place in the paint order.
        std::size_t from = rng() % static_cast<unsigned>(n), to = rng() % static_cast<unsigned>(n);
        int moved = orderB[from];
        orderB.erase(orderB.begin() + static_cast<std::ptrdiff_t>(from));
        // After the erase one place fewer is left, so the largest value of to, n - 1, inserts at
        // the end. Moving from 1 to 3 in 0 1 2 3 4 gives 0 2 3 1 4.
        orderB.insert(orderB.begin() + static_cast<std::ptrdiff_t>(to), moved);
    }
    std::string contentA, contentB;
    for (int i : order) contentA += Box(i, false);
    // The flag is looked up by element number, not by position, so a colour change follows its
    // element when it moves.
    for (int i : orderB) contentB += Box(i, recolour[static_cast<std::size_t>(i)]);
    CPDF_Doc a = NewDoc(), b = NewDoc(), out = NewDoc();
    for (auto [doc, content] : {std::pair{&a, &contentA}, std::pair{&b, &contentB}}) {
        CPDF_Page page = doc->CreatePage(0, GRPH_Rect(0, 0, 612, 792));
        page.GetObject().PutKey("Contents", doc->NewStream(GLOB_StreamData(*content), doc->NewDict(0, false)));
    }
    MNTF_LayerNameSet names;
    names.SetKeepUniqueA(1);
    // Not passed to the operation, yet read after the run, so it must exist before Run is called.
    MNTF_UserMessages messages;
    MNTF_CreateMergeLayersOp op(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), a, b, {{0, 0}}, names, out);
    auto t0 = std::chrono::steady_clock::now();
    bool ok = op.Run(nullptr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Stays -1 when no message brings a common count, while the unique counts are summed over
    // their messages.
    long common = -1, uniques = 0;
    for (const MNTF_UserMessage& m : messages.Messages()) {
        if (m.code == 1566017) common = std::stol(GLIB_ToNarrow(m.parameters[1]));
        if (m.code == 1566015) uniques += std::stol(GLIB_ToNarrow(m.parameters[1]));
    }
    // The peak covers the whole life of the process, including building the pages, so each
    // measurement needs its own process.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // main reads these five fields in this order; a failed merge is reported by the leading 0, not
    // by the exit code.
    std::printf("%d %.6f %ld %ld %ld\n", ok ? 1 : 0, seconds, usage.ru_maxrss, common, uniques);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one") return RunOne(std::atoi(argv[2]));
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("%8s %10s %12s %14s %8s %8s\n", "elements", "best s", "peak MiB", "us/element", "common", "unique");
    double base = 0;
    for (int n : {1000, 10000, 50000}) {
        double best = 1e30;
        // -2 marks that no run has been read yet; it differs from the -1 a run can report.
        long peak = 0, common = -2, uniques = -2;
        bool same = true;
        for (int r = 0; r < runs; ++r) {
            std::string cmd = std::string(argv[0]) + " --one " + std::to_string(n);
            FILE* p = popen(cmd.c_str(), "r");
            int ok = 0;
            double s = 0;
            long rss = 0, c = 0, u = 0;
            if (!p || std::fscanf(p, "%d %lf %ld %ld %ld", &ok, &s, &rss, &c, &u) != 5 || !ok) {
                std::printf("run of %d failed\n", n);
                if (p) pclose(p);
                return 1;
            }
            pclose(p);
            // Compares with the run just before; one mismatch marks the size for good.
            if (common != -2 && (c != common || u != uniques)) same = false;
            common = c;
            uniques = u;
            best = std::min(best, s);
            peak = std::max(peak, rss);
        }
        double perElement = best / n * 1e6;
        // The smallest size comes first and sets the base, so its growth is x1.00. Time linear in
        // n stays near that, while quadratic time would show about x10 at 10000 elements.
        if (base == 0) base = perElement;
        std::printf("%8d %10.3f %12.1f %14.2f %8ld %8ld  growth x%.2f%s\n", n, best, peak / 1024.0, perElement, common,
                    uniques, perElement / base, same ? "" : "  RESULTS DIFFER");
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
