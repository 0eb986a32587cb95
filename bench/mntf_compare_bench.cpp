// Compare by objects of real documents made by Ghostscript, beside Debian's
// comparepdf in appearance mode and a raster diff (both documents drawn by
// pdftoppm at 150 dpi, then compared pixel by pixel), on the same pairs:
//   - text documents of 10, 100 and 1000 pages (a heading, 50 lines of text
//     and four boxes a page; version B changes a word on every tenth page);
//   - pages of 10000 and 100000 boxes with few edits (0.1% recoloured) and
//     with many (10% recoloured and 0.1% moved in the paint order).
// Every measurement is a fresh process (best CPU time and its peak memory of
// several rounds, the three ways taking turns); the machine load is printed
// with every line. Inputs are made once into the folder and kept.
//   mntf_compare_bench [--quick] [--rounds N] [--folder DIR] [--only NAME,...]
//                      (--only: just the named pairs, e.g. boxes-100000-few)
//   mntf_compare_bench --one A.pdf B.pdf OUT.pdf      one object compare
//   mntf_compare_bench --pixels A-prefix B-prefix FIRST LAST PAGES
//                                                    one pixel compare of pages
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// ---- the inputs -------------------------------------------------------------------

std::string TextPs(int pages, bool versionB) {
    std::ostringstream ps;
    ps << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
          "/Times-Roman findfont 10 scalefont /F1 exch def\n"
          "/Helvetica-Bold findfont 14 scalefont /F2 exch def\n"
          "/words [(prepress) (separation) (trapping) (overprint) (colorant) (halftone) (screen) (plate)\n"
          "        (registration) (bleed) (imposition) (proof) (spot) (process) (knockout) (choke)] def\n"
          "/seed 1 def /rnd { /seed seed 1103515245 mul 12345 add 2147483647 and def seed -16 bitshift } def\n"
       << "1 1 " << pages
       << " {\n"
          "  /pg exch def 0 0 0 1 setcmykcolor\n"
          "  F2 setfont 72 740 moveto (Chapter ) show pg 10 string cvs show\n"
          "  F1 setfont\n"
          "  0 1 49 { /ln exch def 72 720 ln 12 mul sub moveto\n"
          "    0 1 9 { /w exch def words rnd words length mod get\n"
       << (versionB ? "      pg 10 mod 0 eq ln 7 eq and w 3 eq and { pop (changed) } if\n" : "")
       << "      show ( ) show } for } for\n"
          "  1 0 0 0 setcmykcolor 72 60 80 40 rectfill 0 1 0 0 setcmykcolor 172 60 80 40 rectfill\n"
          "  0 0 1 0 setcmykcolor 272 60 80 40 rectfill 0 0 0 0.5 setcmykcolor 372 60 80 40 rectfill\n"
          "  showpage\n} for\n";
    return ps.str();
}

// Boxes on a grid, one fill each; version B recolours and moves some.
std::string BoxesPs(int boxes, double recolour, double moved, bool versionB) {
    std::mt19937 rng(1566);
    std::vector<int> order(static_cast<std::size_t>(boxes));
    for (int i = 0; i < boxes; ++i) order[static_cast<std::size_t>(i)] = i;
    std::vector<char> changed(static_cast<std::size_t>(boxes), 0);
    if (versionB) {
        const int recoloured = std::max(1, static_cast<int>(boxes * recolour));
        for (int c = 0; c < recoloured; ++c) changed[rng() % static_cast<unsigned>(boxes)] = 1;
        const int moves = static_cast<int>(boxes * moved);
        for (int c = 0; c < moves; ++c) {
            const std::size_t from = rng() % static_cast<unsigned>(boxes), to = rng() % static_cast<unsigned>(boxes);
            const int box = order[from];
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), box);
        }
    }
    const int columns = boxes > 20000 ? 400 : 125;
    const double cell = 600.0 / columns;
    std::ostringstream ps;
    ps << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/b { setcmykcolor rectfill } bind def\n";
    char line[128];
    for (int i : order) {
        const double x = 6 + (i % columns) * cell, y = 6 + (i / columns) * cell;
        const int k = i % 4;
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f %d %d %d %s b\n", x, y, cell * 0.8, cell * 0.8,
                      k == 0, k == 1, k == 2, changed[static_cast<std::size_t>(i)] ? "0.5" : "0");
        ps << line;
    }
    ps << "showpage\n";
    return ps.str();
}

struct Pair {
    std::string name;
    std::string a, b;
    int pages = 1;
    int elements = 0;  // per page, about
    std::string rewritten = {};  // a written again by qpdf: the same pages
};

std::string MakePdf(const std::string& folder, const std::string& name, const std::string& ps) {
    const std::string pdf = folder + "/" + name + ".pdf";
    if (std::filesystem::exists(pdf)) return pdf;
    BENCH_PsToPdf(folder + "/" + name, ps);
    std::filesystem::remove(folder + "/" + name + ".ps");
    return pdf;
}

// A written again by qpdf (object streams): every page the same.
std::string Rewrite(const std::string& pdf) {
    const std::string out = pdf.substr(0, pdf.size() - 4) + "-qpdf.pdf";
    if (!std::filesystem::exists(out)) {
        const std::string command = "qpdf --object-streams=generate '" + pdf + "' '" + out + "'";
        if (std::system(command.c_str()) != 0) std::exit(2);
    }
    return out;
}

// Whether the pair is among the comma-separated names (all when empty).
bool Wanted(const std::string& only, const std::string& name) {
    if (only.empty()) return true;
    return ("," + only + ",").find("," + name + ",") != std::string::npos;
}

std::vector<Pair> MakeInputs(const std::string& folder, bool quick, const std::string& only) {
    std::filesystem::create_directories(folder);
    std::vector<Pair> pairs;
    for (int pages : quick ? std::vector<int>{10, 100} : std::vector<int>{10, 100, 1000}) {
        const std::string name = "text-" + std::to_string(pages);
        if (!Wanted(only, name)) continue;
        pairs.push_back({name, MakePdf(folder, name + "-a", TextPs(pages, false)),
                         MakePdf(folder, name + "-b", TextPs(pages, true)), pages, 0});
    }
    for (int boxes : quick ? std::vector<int>{10000} : std::vector<int>{10000, 100000}) {
        for (bool many : {false, true}) {
            const std::string name = "boxes-" + std::to_string(boxes) + (many ? "-many" : "-few");
            if (!Wanted(only, name)) continue;
            const double recolour = many ? 0.10 : 0.001, moved = many ? 0.001 : 0.0;
            pairs.push_back({name, MakePdf(folder, "boxes-" + std::to_string(boxes) + "-a", BoxesPs(boxes, 0, 0, false)),
                             MakePdf(folder, name + "-b", BoxesPs(boxes, recolour, moved, true)), 1, boxes});
        }
    }
    for (Pair& p : pairs) p.rewritten = Rewrite(p.a);
    return pairs;
}

// ---- the three ways ---------------------------------------------------------------

struct Measure {
    double seconds = 1e30;
    long peakKb = 0;
    std::string note;
};

// Runs the command in a child process; its time and peak memory.
Measure Child(const std::vector<std::string>& args, const std::string& outFile = "") {
    Measure m;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (!outFile.empty()) {
            FILE* out = std::freopen(outFile.c_str(), "w", stdout);
            (void)out;
        } else {
            FILE* out = std::freopen("/dev/null", "w", stdout);
            (void)out;
        }
        FILE* err = std::freopen("/dev/null", "w", stderr);
        (void)err;
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    // CPU time (user and system): on a shared machine the wall time mostly
    // measures the wait for a processor.
    m.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status)) m.note = "killed";
    return m;
}

Measure ObjectCompare(const Pair& p, const std::string& folder) {
    const std::string report = folder + "/one.txt";
    Measure m = Child({BENCH_SelfPath(), "--one", p.a, p.b, folder + "/result.pdf"}, report);
    std::ifstream in(report);
    std::getline(in, m.note);
    return m;
}

// comparepdf stops at the first page that differs; it is timed on A against
// its qpdf rewrite, which it reads to the end.
Measure AppearanceCompare(const Pair& p) { return Child({"comparepdf", "--compare=a", "-v", "0", p.a, p.rewritten}); }

// Both documents drawn at 150 dpi and compared, 25 pages at a time (so that
// the page images of a long document never fill the disk).
Measure RasterDiff(const Pair& p, const std::string& folder) {
    Measure m;
    m.seconds = 0;
    long differing = 0;
    for (int first = 1; first <= p.pages; first += 25) {
        const int last = std::min(p.pages, first + 24);
        const std::string from = std::to_string(first), to = std::to_string(last);
        Measure ra = Child({"pdftoppm", "-r", "150", "-f", from, "-l", to, p.a, folder + "/ra"});
        Measure rb = Child({"pdftoppm", "-r", "150", "-f", from, "-l", to, p.b, folder + "/rb"});
        const std::string report = folder + "/pixels.txt";
        Measure cmp = Child({BENCH_SelfPath(), "--pixels", folder + "/ra", folder + "/rb", from, to,
                             std::to_string(p.pages)},
                            report);
        m.seconds += ra.seconds + rb.seconds + cmp.seconds;
        m.peakKb = std::max({m.peakKb, ra.peakKb, rb.peakKb, cmp.peakKb});
        std::ifstream in(report);
        long n = 0;
        if (in >> n) differing += n;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".ppm") std::filesystem::remove(e.path());
    }
    m.note = std::to_string(differing) + " pixels differ";
    return m;
}

// ---- the children -----------------------------------------------------------------

int RunOne(const std::string& a, const std::string& b, const std::string& out) {
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 2;
    try {
        const double t0 = Now();
        CPDF_Doc docA, docB, result;
        CPDF_PDFL_NewDoc(docA);
        docA.Open(GFIL_CreateFileSpec(a), 0, "");
        CPDF_PDFL_NewDoc(docB);
        docB.Open(GFIL_CreateFileSpec(b), 0, "");
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(docA, docB, pairs);
        std::filesystem::remove(out);
        CPDF_PDFL_NewDoc(result);
        result.NewDocumentFrom(GFIL_CreateFileSpec(out));
        MNTF_CompareSettings settings;
        settings.SetObjectsOnly(true);
        const GLOB_Object none;
        MNTF_CompareOpFactory factory(none, none, none, FONT_ResourceContext{});
        MNTF_UserMessages messages;
        std::vector<GNRC_Operation> ops = factory.MakeCompareOps(docA, docB, pairs, settings, result);
        const double t1 = Now();
        if (!ops[0].Run(nullptr)) return 3;
        const double t2 = Now();
        result.Save(5, true);
        result.Close();
        const double t3 = Now();
        long unique = 0, common = 0;
        for (const MNTF_UserMessage& m : messages.Messages()) {
            if (m.code == 1566006) unique += std::wcstol(m.parameters[1].c_str(), nullptr, 10);
            if (m.code == 1566007) common += std::wcstol(m.parameters[1].c_str(), nullptr, 10);
            if (m.code == 1566004 || m.code == 1566005) ++common;  // pages without counts
        }
        std::printf("open %.3f s, compare %.3f s, save %.3f s; %ld unique, %ld common\n", t1 - t0, t2 - t1, t3 - t2,
                    unique, common);
        docA.Close();
        docB.Close();
    } catch (const GLIB_Exception& e) {
        std::printf("error %d %s\n", e.GetCode(), e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    return 0;
}

bool ReadPpm(const std::string& path, int& width, int& height, std::vector<unsigned char>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6") return false;
    in.get();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(in);
}

// pdftoppm names page files with as many digits as the last page number has.
std::string PageFile(const std::string& prefix, int page, int pages) {
    const int digits = static_cast<int>(std::to_string(pages).size());
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", digits, page);
    return prefix + "-" + number + ".ppm";
}

int RunPixels(const std::string& prefixA, const std::string& prefixB, int first, int last, int pages) {
    long differing = 0;
    std::vector<unsigned char> a, b;
    for (int page = first; page <= last; ++page) {
        int wa = 0, ha = 0, wb = 0, hb = 0;
        if (!ReadPpm(PageFile(prefixA, page, pages), wa, ha, a) || !ReadPpm(PageFile(prefixB, page, pages), wb, hb, b) ||
            wa != wb || ha != hb)
            return 1;
        for (std::size_t i = 0; i < a.size(); i += 3)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    }
    std::printf("%ld\n", differing);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--one") return RunOne(args[1], args[2], args[3]);
    if (args.size() == 6 && args[0] == "--pixels")
        return RunPixels(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                         std::atoi(args[5].c_str()));
    bool quick = false;
    int rounds = 3;
    std::string only;
    std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vorn-compare-bench";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--quick") quick = true;
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = std::max(1, std::atoi(args[++i].c_str()));
        if (args[i] == "--folder" && i + 1 < args.size()) folder = args[++i];
        if (args[i] == "--only" && i + 1 < args.size()) only = args[++i];
    }
    std::printf("making the inputs in %s ...\n", folder.c_str());
    std::fflush(stdout);
    const std::vector<Pair> pairs = MakeInputs(folder, quick, only);
    const std::string scratch = folder + "/scratch";
    std::filesystem::create_directories(scratch);
    std::printf("%-18s %6s %8s | %-28s | %-24s | %-24s\n", "pair", "pages", "elements", "objects s/page (peak MB)",
                "comparepdf* s/page (MB)", "raster 150 dpi s/page (MB)");
    for (const Pair& p : pairs) {
        Measure best[3];
        for (int r = 0; r < rounds; ++r) {
            // The three ways take turns, so that a change of load hits all of them.
            Measure m[3] = {ObjectCompare(p, scratch), AppearanceCompare(p), RasterDiff(p, scratch)};
            for (int w = 0; w < 3; ++w)
                if (m[w].seconds < best[w].seconds) best[w] = m[w];
        }
        auto cell = [&](const Measure& m) {
            char text[64];
            std::snprintf(text, sizeof text, "%.4f (%.0f)", m.seconds / p.pages, m.peakKb / 1024.0);
            return std::string(text);
        };
        std::printf("%-18s %6d %8d | %-28s | %-24s | %-24s | load %s\n", p.name.c_str(), p.pages, p.elements,
                    cell(best[0]).c_str(), cell(best[1]).c_str(), cell(best[2]).c_str(), BENCH_LoadAvg().c_str());
        std::printf("    objects: %s; raster: %s\n", best[0].note.c_str(), best[2].note.c_str());
        std::fflush(stdout);
    }
    std::printf("* comparepdf stops at the first page that differs: it is timed on A and its qpdf rewrite.\n");
    return 0;
}
