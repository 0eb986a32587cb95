// The merge as a user runs it: two versions of a real document (PostScript
// made into PDF by Ghostscript), merged through pdfhost with the merge
// plug-in (menu item, dialog, file chooser, save-as), for documents of 1, 10
// and 100 pages with pages of 100, 1 000 and 10 000 objects. Version B
// recolours 1% of each page's objects and moves 1% to another place in the
// paint order. Beside each figure the engine's own share: the merge-layers
// operation alone on the same pair, in a fresh process. Host runs and engine
// runs alternate; the best of the rounds is kept, peak memory is the largest
// seen; the machine's load is printed before and after.
//
//   mntf_plugin_merge_bench [rounds]          all sizes (a Release build)
//   mntf_plugin_merge_bench --engine A B      one merge-layers run of A into B
//
// pdfhost and Tarvik.api are taken from the build folder above this program;
// the inputs are made in $TMPDIR/vorn-merge-bench (kept for later runs).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs a program and waits for it; its time and peak memory (its own rusage).
Sample RunChild(const std::vector<std::string>& args, const std::string& out) {
    Sample s;
    std::fflush(stdout);  // the child must not write this program's pending lines again
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f) ::_exit(126);
        if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.peakKiB = usage.ru_maxrss;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

// One page of the job: n boxes in CMYK and a line of text every 50 objects.
// Version B recolours every 100th box and moves every 100th object to the
// end of the page's paint order.
void WritePage(std::ofstream& ps, int page, int n, bool versionB) {
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(i);
    if (versionB)
        for (int i = 50; i < n; i += 100) {
            order.erase(std::find(order.begin(), order.end(), i));
            order.push_back(i);
        }
    ps << "<< /PageSize [612 792] >> setpagedevice\n";
    for (int i : order) {
        const double x = 20 + (i % 100) * 5.7, y = 20 + ((i / 100) % 140) * 5.4;
        unsigned h = static_cast<unsigned>(i * 2654435761u + static_cast<unsigned>(page) * 40503u);
        double c = (h & 255) / 255.0, m = ((h >> 8) & 255) / 255.0, k = ((h >> 16) & 127) / 255.0;
        if (versionB && i % 100 == 0) c = 1 - c;
        if (i % 50 == 25) {
            ps << "0 0 0 1 setcmykcolor /Helvetica findfont 4 scalefont setfont " << x << ' ' << y << " moveto (p" << page
               << " o" << i << ") show\n";
        } else {
            ps << c << ' ' << m << " 0 " << k << " setcmykcolor " << x << ' ' << y << " 4.5 4.5 rectfill\n";
        }
    }
    ps << "showpage\n";
}

// The pair of a size, made once: A.pdf and B.pdf in the folder.
bool MakePair(const fs::path& folder, int pages, int objects) {
    fs::create_directories(folder);
    for (bool b : {false, true}) {
        fs::path pdf = folder / (b ? "B.pdf" : "A.pdf");
        if (fs::exists(pdf)) continue;
        fs::path ps = folder / (b ? "B.ps" : "A.ps");
        {
            std::ofstream out(ps);
            out << "%!PS\n";
            for (int p = 0; p < pages; ++p) WritePage(out, p, objects, b);
        }
        std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile='" + pdf.string() + "' '" +
                          ps.string() + "'";
        if (std::system(cmd.c_str()) != 0) return false;
        fs::remove(ps);
    }
    return true;
}

// The merge-layers operation alone; prints its seconds.
int RunEngine(const std::string& a, const std::string& b) {
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 2;
    try {
        CPDF_Doc source, target, out;
        CPDF_PDFL_NewDoc(source);
        CPDF_PDFL_NewDoc(target);
        CPDF_PDFL_NewDoc(out);
        source.Open(GFIL_CopyFileSpec(std::wstring(a.begin(), a.end())), 1, "");
        target.Open(GFIL_CopyFileSpec(std::wstring(b.begin(), b.end())), 1, "");
        out.NewDocument();
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(source, target, pairs);
        MNTF_LayerNameSet names;
        MNTF_UserMessages messages;
        MNTF_CreateMergeLayersOp op(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), source, target, pairs, names,
                                    out);
        auto t0 = std::chrono::steady_clock::now();
        bool ok = op.Run(nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%d %.6f\n", ok ? 1 : 0, seconds);
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "engine: %s\n", e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--engine") return RunEngine(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path build = fs::path(BENCH_SelfPath()).parent_path().parent_path();
    const std::string host = (build / "pdfhost").string();
    const std::string plugin = (build / "plug_ins" / "Tarvik.api").string();
    const char* tmp = std::getenv("TMPDIR");
    const fs::path work = fs::path(tmp && *tmp ? tmp : "/tmp") / "vorn-merge-bench";
    if (!fs::exists(host) || !fs::exists(plugin)) {
        std::fprintf(stderr, "pdfhost or Tarvik.api missing in %s\n", build.c_str());
        return 2;
    }
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    // What every run through the host costs besides the merge: start-up with
    // the plug-in, opening the two smallest inputs, quitting.
    {
        const fs::path folder = work / "1x100";
        if (!MakePair(folder, 1, 100)) return 1;
        double best = 1e30;
        for (int r = 0; r < rounds; ++r)
            best = std::min(best, RunChild({host, "-q", "--plugin", plugin, "--open", (folder / "B.pdf").string(), "--open",
                                            (folder / "A.pdf").string()},
                                           (folder / "host.out").string())
                                      .seconds);
        std::printf("host start-up, two opens and quit without a merge: %.3f s\n", best);
    }
    std::printf("%6s %8s | %8s %9s %9s %8s | %8s %9s %9s %8s %6s\n", "pages", "objects", "host s", "ms/page",
                "us/object", "peak MiB", "engine s", "ms/page", "us/object", "peak MiB", "share");
    const int sizes[][2] = {{1, 100}, {10, 100}, {100, 100}, {1, 1000}, {10, 1000}, {100, 1000}, {1, 10000}, {10, 10000}};
    for (const auto& size : sizes) {
        const int pages = size[0], objects = size[1];
        const fs::path folder = work / (std::to_string(pages) + "x" + std::to_string(objects));
        if (!MakePair(folder, pages, objects)) {
            std::printf("the inputs of %d x %d could not be made (Ghostscript)\n", pages, objects);
            return 1;
        }
        const std::string a = (folder / "A.pdf").string(), b = (folder / "B.pdf").string();
        const std::string merged = (folder / "merged.pdf").string();
        Sample bestHost{1e30, 0, true}, bestEngine{1e30, 0, true};
        bool ok = true;
        for (int r = 0; r < rounds && ok; ++r) {
            fs::remove(merged);
            Sample h = RunChild({host, "-q", "--plugin", plugin, "--open", b, "--open", a, "--answer", "file=" + b,
                                 "--answer", "dialog=VORN:MergeDialog press Browse...", "--answer",
                                 "dialog=VORN:MergeDialog press Merge", "--menu",
                                 "VORN_Merge:VORN:DMRG_MergeToolMenu", "--save-as", merged},
                                (folder / "host.out").string());
            Sample e = RunChild({BENCH_SelfPath(), "--engine", b, a}, (folder / "engine.out").string());
            std::ifstream in(folder / "engine.out");
            int engineOk = 0;
            in >> engineOk >> e.seconds;
            ok = h.ok && e.ok && engineOk == 1 && fs::exists(merged);
            bestHost.seconds = std::min(bestHost.seconds, h.seconds);
            bestHost.peakKiB = std::max(bestHost.peakKiB, h.peakKiB);
            bestEngine.seconds = std::min(bestEngine.seconds, e.seconds);
            bestEngine.peakKiB = std::max(bestEngine.peakKiB, e.peakKiB);
        }
        if (!ok) {
            std::printf("%6d %8d | the merge failed\n", pages, objects);
            continue;
        }
        const double objectsAll = static_cast<double>(pages) * objects;
        std::printf("%6d %8d | %8.3f %9.2f %9.2f %8.1f | %8.3f %9.2f %9.2f %8.1f %5.1f%%\n", pages, objects,
                    bestHost.seconds, 1e3 * bestHost.seconds / pages, 1e6 * bestHost.seconds / objectsAll,
                    bestHost.peakKiB / 1024.0, bestEngine.seconds, 1e3 * bestEngine.seconds / pages,
                    1e6 * bestEngine.seconds / objectsAll, bestEngine.peakKiB / 1024.0,
                    100.0 * bestEngine.seconds / bestHost.seconds);
        std::fflush(stdout);
    }
    std::printf("growth: read us/object down the columns (constant = linear in the objects)\n");
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
