// Page rendering through the host (the draw entry over poppler, with page
// rendering's image and draw parameters on top) against poppler's own page
// renderer, each side in a fresh process, the processes alternated.
//
//   prnd_render [--dpi D] [--rounds R] [--first N] [--check K] [--first-only] [--core N] [--drop-image]
//               [--warm W.pdf [--warm-pages N] [--no-cold]] file.pdf...
//
// For each file: the first N pages (default 10) and all pages are rendered
// at D dpi (default 150) by each side, R times (default 3); the best wall
// time and CPU time (process user + system time) of each side, the ratio,
// the peak memory (maximum resident set) and the page faults of the timed
// part are printed, and page by page the
// ratio of the two sides' best CPU times of that page (its median, the
// largest, and how many pages are above 1.1; the first page's time includes
// opening the document). Each side keeps its
// output while it draws the next page: the host's side its bitmap, poppler's
// side its last image (with --drop-image poppler's side lets its last image
// go first). Each side's time includes opening the document. Annotations are
// left out on both sides: the host never draws them, and poppler's side reads
// a copy of the file whose pages have no /Annots (made before timing; its
// objects are all kept). Both sides run with the glibc allocator limits that
// the host's drawing sets. The first K pages (default 3) of both sides are
// compared pixel by pixel and the mean and largest channel difference
// printed. The machine's load (/proc/loadavg) is printed before and after.
// With --core N every run is pinned to processor N (a processor of its own
// gives steadier figures on a shared machine).
//
// Cold and warm: a cold run times the first document its process opens (it
// pays for running each piece of code the first time and for every heap page
// it touches). With --warm W each side, in its own fresh process, first
// opens W (poppler's side a copy without annotations, as for the files),
// draws its first page and closes it, untimed, and only then times the file
// as a cold run does: what a user waits for in a host that is already
// running. Nothing of W's document serves the timed part (the host's side
// checks that no document, page or drawing copy is left). Both ways are
// timed, alternated, and printed one above the other (--no-cold: the warm
// way alone); the warm pixels are compared with the cold ones too.
// --warm-pages N draws the first N pages of W instead of one (a host that
// has drawn more). A warm
// run's peak is the timed part's own (the resident set when it starts, with
// whatever the warm-up left resident, and its growth), the whole process's
// beside it.
//
// A side alone (used by the runs above):
//   prnd_render --side host|poppler --pages N --dpi D [--warm W.pdf [--warm-pages N]] [--dump out] file.pdf
//   (prints "wall cpu peak pages faults process-peak" and each page's CPU ms)
// The copy without annotations that poppler's side reads:
//   prnd_render --strip out.pdf file.pdf
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Draw.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "PDFL/PDFL_HostTables.h"
#include "PRND/PRND_Utils.h"

namespace {

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0);
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long Faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The process's peak resident set as its status tells (VmHWM), in KB.
long HighWaterKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Starts the peak resident set afresh from the present one, so that the
// peak read afterwards is the peak of what follows.
bool ResetHighWater() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Pixel size of a page shown upright at scale s.
void Size(double x0, double y0, double x1, double y1, int rotate, double s, int& w, int& h) {
    double fw = (x1 - x0) * s, fh = (y1 - y0) * s;
    if (rotate == 90 || rotate == 270) std::swap(fw, fh);
    w = std::max(1, static_cast<int>(std::ceil(fw - 0.01)));
    h = std::max(1, static_cast<int>(std::ceil(fh - 0.01)));
}

// The page-to-pixel matrix that shows the crop box upright as a viewer does.
GRPH_Matrix ViewMatrix(double x0, double y0, double x1, double y1, int rotate, double s) {
    switch (rotate) {
        case 90: return GRPH_Matrix(0, s, s, 0, -s * y0, -s * x0);
        case 180: return GRPH_Matrix(-s, 0, 0, s, s * x1, -s * y0);
        case 270: return GRPH_Matrix(0, -s, -s, 0, s * y1, s * x1);
        default: return GRPH_Matrix(s, 0, 0, -s, -s * x0, s * y1);
    }
}

// Dumped pages: "w h\n" and w * h RGB bytes each.
void Dump(std::FILE* f, int w, int h, const std::uint8_t* data, std::size_t stride) {
    if (!f) return;
    std::fprintf(f, "%d %d\n", w, h);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            row[static_cast<std::size_t>(x) * 3] = p[x * 4 + 2];  // BGRA in memory
            row[static_cast<std::size_t>(x) * 3 + 1] = p[x * 4 + 1];
            row[static_cast<std::size_t>(x) * 3 + 2] = p[x * 4];
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
}

// With PRND_STAGES set in the environment, each side prints to stderr its
// resident set (whole, file pages, anonymous pages, of which on large pages),
// its peak, its heap, its page faults and CPU time at the stages of its first page: where its memory and
// time go.
void Stage(const char* what) {
    static const bool on = std::getenv("PRND_STAGES") != nullptr;
    if (!on) return;
    std::ifstream in("/proc/self/status");
    std::string line, out;
    for (const char* key : {"VmHWM:", "VmRSS:", "RssAnon:", "RssFile:"}) {
        in.clear();
        in.seekg(0);
        while (std::getline(in, line))
            if (line.compare(0, std::strlen(key), key) == 0) {
                long kb = std::atol(line.c_str() + std::strlen(key));
                char buf[64];
                std::snprintf(buf, sizeof buf, " %s %.1f MB", key, kb / 1024.0);
                out += buf;
            }
    }
    // Anonymous memory on large pages (the page bitmaps ask for them).
    std::ifstream rollup("/proc/self/smaps_rollup");
    while (std::getline(rollup, line))
        if (line.compare(0, 14, "AnonHugePages:") == 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " large %.1f MB", std::atol(line.c_str() + 14) / 1024.0);
            out += buf;
        }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The heap: what it took from the system, what of it is free, and the
    // blocks mapped apart from it.
    const struct mallinfo2 heap = ::mallinfo2();
    std::fprintf(stderr, "%-22s%s heap %.1f MB (free %.1f) mapped %.1f MB faults %ld cpu %.1f ms\n", what, out.c_str(),
                 heap.arena / 1048576.0, heap.fordblks / 1048576.0, heap.hblkhd / 1048576.0,
                 u.ru_minflt + u.ru_majflt, CpuMs());
}

// CPU milliseconds of each page drawn by this process (the first page's
// includes opening the document), printed after the totals.
std::vector<double> g_pageCpu;

int SideHost(const std::string& path, int pages, double dpi, std::FILE* dump, int dumpPages) {
    const double s = dpi / 72.0;
    // Page rendering reaches the host through the binding's tables: import
    // them as the plug-in handshake does.
    static const bool started = [] {
        HOST_Kernel::Initialize();
        PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
        HOST_Draw::InstallDrawEntry();
        return true;
    }();
    (void)started;
    Stage("host started");
    ASPathName pathName = HOST_FileTables::NewPath(path);
    PDDoc doc = HOST_PDModel::PDDocOpenEx(pathName, 0, nullptr, nullptr, 1);
    HOST_AcroSupport::ASFileSysReleasePath(0, pathName);
    Stage("opened");
    int n = HOST_PDModel::PDDocGetNumPages(doc);
    Stage("pages counted");
    if (pages < 0 || pages > n) pages = n;
    PRND_Image image;
    image.Create(1, 1, 32);
    for (int i = 0; i < pages; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(doc, i);
        ASFixedRect crop{};
        HOST_PDModel::PDPageGetCropBox(page, &crop);
        int rotate = ((HOST_PDModel::PDPageGetRotate(page) % 360) + 360) % 360;
        HOST_PDModel::PDPageRelease(page);
        double x0 = std::min(crop.left, crop.right) / 65536.0, x1 = std::max(crop.left, crop.right) / 65536.0;
        double y0 = std::min(crop.bottom, crop.top) / 65536.0, y1 = std::max(crop.bottom, crop.top) / 65536.0;
        int w, h;
        Size(x0, y0, x1, y1, rotate, s, w, h);
        image.Resize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), false);
        if (i == 0) Stage("bitmap made");
        PRND_PDDrawParams params;
        params.SetMatrix(ViewMatrix(x0, y0, x1, y1, rotate, s));
        params.SetUpdateRect(GRPH_Rect(x0, y0, x1, y1));
        PRND_Utils::RenderPage(doc, i, params, image, false);
        if (i == 0) Stage("first page drawn");
        g_pageCpu.push_back(CpuMs());
        if (i < dumpPages) {
            Dump(dump, w, h, image.LockBits(), image.GetStride());
            image.UnlockBits();
        }
    }
    HOST_PDModel::PDDocClose(doc);
    return pages;
}

void Quiet(const std::string&, void*) {}

// The pages of the warm-up document drawn before the timed part (--warm-pages).
int g_warmPages = 1;

// With --drop-image poppler's side lets its last image go before it draws
// the next page (the host's side still keeps its bitmap).
bool g_dropImage = false;

int SidePoppler(const std::string& path, int pages, double dpi, std::FILE* dump, int dumpPages) {
    poppler::set_debug_error_function(&Quiet, nullptr);
    Stage("poppler started");
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    Stage("opened");
    if (!doc) {
        std::fprintf(stderr, "poppler cannot open %s\n", path.c_str());
        std::exit(1);
    }
    int n = doc->pages();
    if (pages < 0 || pages > n) pages = n;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    // The last page drawn stays until the next one is, as the host's side
    // keeps its bitmap: each side holds its own output while drawing.
    poppler::image img;
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        if (i == 0) Stage("page made");
        poppler::rectf r = p->page_rect(poppler::crop_box);
        int rotate = 0;
        switch (p->orientation()) {
            case poppler::page::landscape: rotate = 90; break;
            case poppler::page::upside_down: rotate = 180; break;
            case poppler::page::seascape: rotate = 270; break;
            default: break;
        }
        int w, h;
        Size(r.left(), r.top(), r.right(), r.bottom(), rotate, dpi / 72.0, w, h);
        if (g_dropImage) img = poppler::image();
        img = renderer.render_page(p.get(), dpi, dpi, 0, 0, w, h);
        if (i == 0) Stage("first page drawn");
        g_pageCpu.push_back(CpuMs());
        if (!img.is_valid()) std::fprintf(stderr, "page %d not rendered\n", i + 1);
        if (i < dumpPages && img.is_valid())
            Dump(dump, img.width(), img.height(), reinterpret_cast<const std::uint8_t*>(img.const_data()),
                 static_cast<std::size_t>(img.bytes_per_row()));
    }
    return pages;
}

struct Result {
    double wall = 0, cpu = 0;
    long peakKb = 0;         // of the timed part
    long processPeakKb = 0;  // of the whole process (the warm-up's included)
    long faults = 0;         // page faults of the timed part
    int pages = 0;
    std::vector<double> pageCpu;  // per page, ms
    bool ok = false;
};

// Runs one side in a fresh process (after drawing the first page of warm,
// when given); it prints "wall cpu peak pages faults process-peak" and each
// page's CPU ms.
Result Run(const char* self, const std::string& side, const std::string& file, int pages, double dpi,
           const std::string& dump, int dumpPages, const std::string& warm) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::string p = std::to_string(pages), d = std::to_string(dpi), k = std::to_string(dumpPages);
        std::vector<const char*> args = {self, "--side", side.c_str(), "--pages", p.c_str(), "--dpi", d.c_str()};
        if (g_dropImage) args.push_back("--drop-image");
        const std::string wp = std::to_string(g_warmPages);
        if (!warm.empty()) args.insert(args.end(), {"--warm", warm.c_str(), "--warm-pages", wp.c_str()});
        if (!dump.empty()) {
            args.insert(args.end(), {"--dump", dump.c_str(), "--check", k.c_str()});
        }
        args.push_back(file.c_str());
        args.push_back(nullptr);
        execv(self, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    int used = 0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(out.c_str(), "%lf %lf %ld %d %ld %ld%n", &r.wall, &r.cpu, &r.peakKb, &r.pages, &r.faults,
                       &r.processPeakKb, &used) == 6;
    if (r.ok) {
        const char* p = out.c_str() + used;
        char* end = nullptr;
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            r.pageCpu.push_back(v);
            p = end;
        }
    }
    return r;
}

// Mean and largest channel difference of two dumps; false when the pages differ in size.
bool Compare(const std::string& a, const std::string& b, double& mean, int& largest, int& pagesCompared) {
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool ok = fa && fb;
    double sum = 0, count = 0;
    largest = 0;
    pagesCompared = 0;
    while (ok) {
        int wa, ha, wb, hb;
        int ra = std::fscanf(fa, "%d %d", &wa, &ha), rb = std::fscanf(fb, "%d %d", &wb, &hb);
        if (ra != 2 || rb != 2) {
            ok = ra != 2 && rb != 2;
            break;
        }
        std::fgetc(fa);
        std::fgetc(fb);
        if (wa != wb || ha != hb) {
            std::printf("  page %d: %dx%d against %dx%d\n", pagesCompared + 1, wa, ha, wb, hb);
            ok = false;
            break;
        }
        std::vector<std::uint8_t> pa(static_cast<std::size_t>(wa) * static_cast<std::size_t>(ha) * 3), pb(pa.size());
        ok = std::fread(pa.data(), 1, pa.size(), fa) == pa.size() && std::fread(pb.data(), 1, pb.size(), fb) == pb.size();
        for (std::size_t i = 0; ok && i < pa.size(); ++i) {
            int d = std::abs(int(pa[i]) - int(pb[i]));
            sum += d;
            largest = std::max(largest, d);
        }
        count += static_cast<double>(pa.size());
        ++pagesCompared;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    mean = count > 0 ? sum / count : 0;
    return ok && pagesCompared > 0;
}

void WriteWithoutAnnotations(const std::string& file, const std::string& out);

// A copy of the file whose pages have no annotations, for poppler's side.
// It is written by a child process: the peak memory a process reports
// includes what its parent held when it was started, so the runner itself
// must stay small.
std::string WithoutAnnotations(const std::string& file, const std::string& dir) {
    std::string base = file.substr(file.find_last_of('/') + 1);
    std::string out = dir + "/prnd_render_" + std::to_string(getpid()) + "_" + base;
    pid_t pid = fork();
    if (pid == 0) {
        try {
            WriteWithoutAnnotations(file, out);
        } catch (std::exception&) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

void WriteWithoutAnnotations(const std::string& file, const std::string& out) {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(file.c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages())
        page.getObjectHandle().removeKey("/Annots");
    QPDFWriter w(q, out.c_str());
    w.setObjectStreamMode(qpdf_o_preserve);
    w.setStreamDataMode(qpdf_s_preserve);
    // The annotations stay in the file, only unlisted: poppler's side reads
    // as many objects and as long a cross-reference as the host's side.
    w.setPreserveUnreferencedObjects(true);
    w.write();
}

}  // namespace

int main(int argc, char** argv) {
    double dpi = 150;
    int rounds = 3, first = 10, check = 3, pages = -1;
    bool firstOnly = false;  // time the first pages only, not all pages
    bool cold = true;        // time the cold way too (with --warm)
    int core = -1;
    std::string side, dump, strip, warm;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--dpi") dpi = std::atof(next().c_str());
        else if (a == "--rounds") rounds = std::atoi(next().c_str());
        else if (a == "--first") first = std::atoi(next().c_str());
        else if (a == "--check") check = std::atoi(next().c_str());
        else if (a == "--first-only") firstOnly = true;
        else if (a == "--core") core = std::atoi(next().c_str());
        else if (a == "--side") side = next();
        else if (a == "--drop-image") g_dropImage = true;
        else if (a == "--pages") pages = std::atoi(next().c_str());
        else if (a == "--dump") dump = next();
        else if (a == "--strip") strip = next();
        else if (a == "--warm") warm = next();
        else if (a == "--warm-pages") g_warmPages = std::max(1, std::atoi(next().c_str()));
        else if (a == "--no-cold") cold = false;
        else files.push_back(a);
    }
    if (files.empty() || (!cold && warm.empty())) {
        std::fprintf(stderr, "usage: prnd_render [--dpi D] [--rounds R] [--first N] [--check K] [--first-only] "
                             "[--core N] [--drop-image] [--warm W.pdf [--no-cold]] file.pdf...\n");
        return 2;
    }

    if (!strip.empty()) {
        // The copy without annotations that poppler's side reads, kept.
        WriteWithoutAnnotations(files[0], strip);
        return 0;
    }
    if (!side.empty()) {
        Stage("side started");
        auto draw = [&](const std::string& path, int count, std::FILE* out, int dumpCount) {
            return side == "host" ? SideHost(path, count, dpi, out, dumpCount)
                                  : SidePoppler(path, count, dpi, out, dumpCount);
        };
        long warmPeakKb = 0;
        if (!warm.empty()) {
            // The warm-up: the first page (or pages) of another document, untimed.
            draw(warm, g_warmPages, nullptr, 0);
            // Its document is gone: nothing of it may serve the timed part.
            if (HOST_PDModel::CountOpenDocs() != 0 || HOST_DocStore::CountCosDocs() != 0 ||
                HOST_PDModel::CountAcquiredPages() != 0 || HOST_Draw::CountCopiesHeld() != 0) {
                std::fprintf(stderr, "the warm-up's document is still held\n");
                return 1;
            }
            g_pageCpu.clear();
            warmPeakKb = HighWaterKb();
            if (!ResetHighWater()) {
                std::fprintf(stderr, "cannot reset the peak resident set\n");
                return 1;
            }
            Stage("warmed up");
        }
        std::FILE* f = dump.empty() ? nullptr : std::fopen(dump.c_str(), "wb");
        const long f0 = Faults();
        BENCH_TimedPartStarts();
        double t0 = Now(), c0 = CpuMs();
        g_pageCpu.push_back(c0);
        int done = draw(files[0], pages, f, check);
        double wall = Now() - t0, cpu = CpuMs() - c0;
        const long faults = Faults() - f0;
        BENCH_TimedPartEnds();
        if (f) std::fclose(f);
        // Cold: the process's peak, as before. Warm: the timed part's own
        // (the peak since the reset); the process's is the larger of it and
        // the warm-up's.
        const long peak = warm.empty() ? PeakKb() : HighWaterKb();
        std::printf("%.3f %.3f %ld %d %ld %ld", wall, cpu, peak, done, faults, std::max(peak, warmPeakKb));
        for (std::size_t i = 1; i < g_pageCpu.size(); ++i) std::printf(" %.3f", g_pageCpu[i] - g_pageCpu[i - 1]);
        std::printf("\n");
        return 0;
    }

    // The warm-up must be another document than every file timed.
    if (!warm.empty())
        for (const std::string& file : files)
            if (BENCH_SameFile(file, warm)) {
                std::fprintf(stderr, "%s is the warm-up document itself\n", file.c_str());
                return 2;
            }
    const char* t = std::getenv("TMPDIR");
    std::string dir = t && *t ? t : "/tmp";
    const std::string self = BENCH_SelfPath();
    BENCH_PinToProcessor(core);  // the sides started from here inherit it
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("poppler's side %s its last image while it draws the next page\n", g_dropImage ? "drops" : "keeps");
    // The ways a file is timed: cold (the first document of a fresh process)
    // and warm (after the first page of the warm-up document); each side
    // warms up on the document it would read (poppler's side: a copy without
    // annotations).
    struct Way {
        const char* name;
        std::string host, poppler;  // the warm-up document of each side; empty: cold
    };
    std::vector<Way> ways;
    if (cold) ways.push_back({"cold", "", ""});
    std::string warmPlain;
    if (!warm.empty()) {
        warmPlain = WithoutAnnotations(warm, dir);
        ways.push_back({"warm", warm, warmPlain});
        std::printf("warm: each process first draws the first %d page(s) of %s untimed and closes it\n", g_warmPages,
                    warm.c_str());
    }
    int failures = 0;
    for (const std::string& file : files) {
        std::string plain = WithoutAnnotations(file, dir);
        std::printf("%s at %.0f dpi, best of %d runs each side (fresh processes, alternated)\n", file.c_str(), dpi, rounds);

        // Pixels: host against poppler each way, and the warm pages against the cold ones on each side.
        std::vector<std::array<std::string, 2>> dumps;
        for (const Way& way : ways) {
            std::string da = dir + "/prnd_render_" + std::to_string(getpid()) + "_host_" + way.name + ".dump";
            std::string db = dir + "/prnd_render_" + std::to_string(getpid()) + "_poppler_" + way.name + ".dump";
            Result ca = Run(self.c_str(), "host", file, check, dpi, da, check, way.host);
            Result cb = Run(self.c_str(), "poppler", plain, check, dpi, db, check, way.poppler);
            double mean = 0;
            int largest = 0, compared = 0;
            if (!ca.ok || !cb.ok || !Compare(da, db, mean, largest, compared)) {
                std::printf("  pixels (%s): cannot compare\n", way.name);
                ++failures;
            } else {
                std::printf("  pixels of the first %d pages (%s): mean difference %.4f, largest %d (of 255)\n",
                            compared, way.name, mean, largest);
            }
            dumps.push_back({da, db});
        }
        for (std::size_t w = 1; w < dumps.size(); ++w)
            for (int s = 0; s < 2; ++s) {
                double mean = 0;
                int largest = 0, compared = 0;
                if (!Compare(dumps[0][s], dumps[w][s], mean, largest, compared) || largest != 0) {
                    std::printf("  %s's pixels differ %s and %s\n", s ? "poppler" : "the host", ways[0].name,
                                ways[w].name);
                    ++failures;
                } else {
                    std::printf("  %s's pixels of the first %d pages: the same %s and %s\n",
                                s ? "poppler" : "the host", compared, ways[0].name, ways[w].name);
                }
            }
        for (auto& d : dumps) {
            std::remove(d[0].c_str());
            std::remove(d[1].c_str());
        }

        for (int count : {first, -1}) {
            if (count < 0 && firstOnly) break;
            std::vector<std::array<Result, 2>> bests(ways.size());
            std::vector<std::array<long, 2>> fewestFaults(ways.size());
            for (int r = 0; r < rounds; ++r) {
                for (std::size_t w = 0; w < ways.size(); ++w)
                    for (int s = 0; s < 2; ++s) {
                        Result x = Run(self.c_str(), s ? "poppler" : "host", s ? plain : file, count, dpi, "", 0,
                                       s ? ways[w].poppler : ways[w].host);
                        if (!x.ok) {
                            ++failures;
                            continue;
                        }
                        Result& b = bests[w][s];
                        fewestFaults[w][s] = b.ok ? std::min(fewestFaults[w][s], x.faults) : x.faults;
                        if (!b.ok) b = x;
                        b.wall = std::min(b.wall, x.wall);
                        b.cpu = std::min(b.cpu, x.cpu);
                        b.peakKb = std::min(b.peakKb, x.peakKb);
                        b.processPeakKb = std::min(b.processPeakKb, x.processPeakKb);
                        for (std::size_t k = 0; k < b.pageCpu.size() && k < x.pageCpu.size(); ++k)
                            b.pageCpu[k] = std::min(b.pageCpu[k], x.pageCpu[k]);
                    }
            }
            for (std::size_t w = 0; w < ways.size(); ++w) {
                std::array<Result, 2>& best = bests[w];
                if (!best[0].ok || !best[1].ok) {
                    std::printf("  a side failed (%s)\n", ways[w].name);
                    continue;
                }
                int p = best[0].pages;
                std::printf("  %s, %s (%d pages): host %.1f ms wall, %.1f ms cpu, %.2f ms/page, peak %ld KB, %ld faults | "
                            "poppler %.1f ms wall, %.1f ms cpu, %.2f ms/page, peak %ld KB, %ld faults | ratio wall %.3f "
                            "cpu %.3f memory %.3f\n",
                            ways[w].name, count < 0 ? "all pages" : "first pages", p, best[0].wall, best[0].cpu,
                            best[0].wall / p, best[0].peakKb, fewestFaults[w][0], best[1].wall, best[1].cpu,
                            best[1].wall / best[1].pages, best[1].peakKb, fewestFaults[w][1],
                            best[0].wall / best[1].wall, best[0].cpu / best[1].cpu,
                            static_cast<double>(best[0].peakKb) / static_cast<double>(best[1].peakKb));
                if (ways[w].host.size())
                    std::printf("  warm peaks: the timed part's above (what it found resident included); the whole "
                                "process's host %ld KB, poppler %ld KB\n",
                                best[0].processPeakKb, best[1].processPeakKb);
                if (best[0].pages != best[1].pages) std::printf("  the sides rendered different page counts\n");
                // Page by page: each page's best CPU time of each side.
                std::vector<double> ratios;
                std::size_t worst = 0;
                for (std::size_t k = 0; k < best[0].pageCpu.size() && k < best[1].pageCpu.size(); ++k) {
                    ratios.push_back(best[0].pageCpu[k] / std::max(best[1].pageCpu[k], 1e-3));
                    if (ratios.back() > ratios[worst]) worst = k;
                }
                if (!ratios.empty()) {
                    std::vector<double> sorted = ratios;
                    std::sort(sorted.begin(), sorted.end());
                    long over = std::count_if(sorted.begin(), sorted.end(), [](double v) { return v > 1.1; });
                    std::printf("  per page (%s, cpu, best of %d): median ratio %.3f, largest %.3f (page %zu: host "
                                "%.1f ms, poppler %.1f ms), %ld of %zu pages above 1.1\n",
                                ways[w].name, rounds, sorted[sorted.size() / 2], sorted.back(), worst + 1,
                                best[0].pageCpu[worst], best[1].pageCpu[worst], over, sorted.size());
                }
            }
            if (ways.size() == 2 && bests[0][0].ok && bests[0][1].ok && bests[1][0].ok && bests[1][1].ok)
                std::printf("  warm against cold: cpu host %.3f, poppler %.3f; peak host %+ld KB, poppler %+ld KB\n",
                            bests[1][0].cpu / bests[0][0].cpu, bests[1][1].cpu / bests[0][1].cpu,
                            bests[1][0].peakKb - bests[0][0].peakKb, bests[1][1].peakKb - bests[0][1].peakKb);
        }
        std::remove(plain.c_str());
        std::fflush(stdout);
    }
    if (!warmPlain.empty()) std::remove(warmPlain.c_str());
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return failures ? 1 : 0;
}
