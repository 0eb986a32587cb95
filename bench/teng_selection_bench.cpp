// Two measurements of the trap engine's selection side.
//
// 1. Growing a one-bit mask of 10 megapixels (3200 x 3125, random discs and
//    rectangles covering about a third of it) by radii 1 to 10 with
//    grow_mask_bitmap (whole bytes, eight pixels per operation) against the
//    same octagon dilation done by a plain per-pixel loop (one byte per
//    pixel, the same square and plus steps). Each side runs in its own fresh
//    process, the two alternated, best of three; both print a hash of the
//    grown mask and the hashes must agree.
// 2. Hit-test latency per click on a page of 10,000 objects (Ghostscript
//    makes the page: a 100 x 100 grid of small discs and squares, every
//    seventh object a larger overlapping rectangle): hit_test_objects and
//    select_object at 20,000 random points, mean and 99th percentile.
//
//   teng_selection_bench                 everything
//   teng_selection_bench grow SIDE R     one run: "ms hash" (SIDE bytes|pixels)
//   teng_selection_bench hits            the hit-test figures
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "GRPH/GRPH_Point.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_GrowMask.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace {
// Times grow_mask_bitmap against a per-pixel reference and measures hit-test latency on a
// generated page. For growing, GrowTable runs this program again through Child for each radius and
// side; the child enters BytesRun or PixelsRun, which both take their input from MakeInk, and
// prints a time and a hash. Both must hash the same frame in the same order from the same start
// value, or equal masks would look different. Hits stays in the current process: HitPage supplies
// the PDF, the engine builds it, and one set of points goes through both calls.
constexpr int kW = 3200, kH = 3125;

// One byte per pixel, 1 = ink.
std::vector<std::uint8_t> MakeInk() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH, 0);
    std::mt19937 g(4711);
    std::uniform_int_distribution<int> X(0, kW - 1), Y(0, kH - 1), R(3, 60);
    for (int i = 0; i < 2500; ++i) {
        // Even shapes are discs, odd ones squares. The far edges are exclusive, so r = 3 gives a 6
        // x 6 square, and the loop bounds clip it to the mask.
        const int cx = X(g), cy = Y(g), r = R(g);
        const bool disc = i % 2 == 0;
        for (int y = std::max(0, cy - r); y < std::min(kH, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(kW, cx + r); ++x)
                if (!disc || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    px[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = 1;
    }
    return px;
}

std::uint64_t Fnv(std::uint64_t h, std::uint8_t v) { return (h ^ v) * 1099511628211ull; }

// The plain per-pixel reference: the mask in a frame of r pixels, then the
// same steps as the byte version (square steps, plus steps, extra lines).
double PixelsRun(int r, std::uint64_t& hash) {
    const std::vector<std::uint8_t> ink = MakeInk();
    const auto t0 = std::chrono::steady_clock::now();
    // Each of the r steps grows the ink by one pixel at most, so a margin of r on each side holds
    // the whole result.
    const int W = kW + 2 * r, H = kH + 2 * r;
    std::vector<std::uint8_t> a(static_cast<std::size_t>(W) * H, 0), b(a.size(), 0);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&a[static_cast<std::size_t>(y + r) * W + static_cast<std::size_t>(r)],
                    &ink[static_cast<std::size_t>(y) * kW], kW);
    // d of the r steps use the full 3 x 3 square and the rest the plus shape, which cuts the
    // corners to an octagon. For r = 10, 4.14 + 0.5 truncates to 4, giving 4 square and 6 plus
    // steps; r = 1 would truncate to 0 and is raised to 1.
    int d = static_cast<int>(std::trunc((std::sqrt(2.0) - 1.0) * r + 0.5));
    if (d == 0 && r > 0) d = 1;
    for (int s = 0; s < r; ++s) {
        const bool square = s < d;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // A pixel becomes ink when any pixel under this step's shape is ink in a;
                // positions outside the frame count as clear. Results go to b, so a step sees only
                // the state before it.
                std::uint8_t v = 0;
                for (int dy = -1; dy <= 1 && !v; ++dy)
                    for (int dx = -1; dx <= 1 && !v; ++dx) {
                        if (!square && dx != 0 && dy != 0) continue;
                        const int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < W && yy < H)
                            v = a[static_cast<std::size_t>(yy) * W + static_cast<std::size_t>(xx)];
                    }
                b[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] = v;
            }
        // The old buffer needs no clearing, as the next step overwrites every pixel of it.
        a.swap(b);
    }
    const auto t1 = std::chrono::steady_clock::now();
    hash = 1469598103934665603ull;
    // Hash in the byte version's frame: left margin rounded up to 8.
    const int mx = (r + 7) / 8 * 8;
    // For r = 3 the left margin mx is 8, so x starts at -8 and the first five columns, where xx is
    // negative, hash as 0.
    for (int y = 0; y < H; ++y)
        for (int x = -mx; x < kW + r; ++x) {
            const int xx = x + r;
            hash = Fnv(hash, xx >= 0 && xx < W ? a[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(xx)] : 0);
        }
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Packing the ink into bits and hashing lie outside the timed span, which covers the
// grow_mask_bitmap call alone. PixelsRun also leaves out MakeInk and hashing, but its time
// includes allocating and filling its frame.
double BytesRun(int r, std::uint64_t& hash) {
    const std::vector<std::uint8_t> ink = MakeInk();
    REND_OneBitBitmap mask;
    mask.Allocate(kW, kH, 1, 1, 0);
    const std::size_t rb = mask.RowBytes();
    std::memset(mask.Buffer(), 0, rb * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (ink[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)])
                mask.Buffer()[static_cast<std::size_t>(y) * rb + static_cast<std::size_t>(x / 8)] |=
                    static_cast<unsigned char>(0x80u >> (x % 8));
    REND_OneBitBitmap out;
    int mx = 0, my = 0;
    const auto t0 = std::chrono::steady_clock::now();
    grow_mask_bitmap(out, mask, r, r, mx, my, 0);
    const auto t1 = std::chrono::steady_clock::now();
    hash = 1469598103934665603ull;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) hash = Fnv(hash, out.GetPixel(x, y) ? 1 : 0);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

bool Child(const char* self, const char* side, int r, double& ms, unsigned long long& hash) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        const std::string rs = std::to_string(r);
        execl(self, self, "grow", side, rs.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fd[1]);
    char buf[256] = {};
    // One read is enough: the child prints a single short line, which stdio buffers for a pipe and
    // writes at exit. The last byte of buf stays zero to end the string for sscanf.
    const ssize_t got = read(fd[0], buf, sizeof buf - 1);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed exec leaves 127 as exit status and is rejected here along with empty or malformed
    // output, so ms and hash count only when this returns true.
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(buf, "%lf %llu", &ms, &hash) == 2;
}

int GrowTable(const char* self) {
    std::printf("grow_mask_bitmap, %d x %d mask (%.1f megapixels); load at start: %s\n", kW, kH, kW * 1e-6 * kH,
                BENCH_LoadAvg().c_str());
    std::printf("%6s %14s %14s %8s %s\n", "radius", "bytes best ms", "pixels best ms", "ratio", "outputs");
    for (int r = 1; r <= 10; ++r) {
        double best[2] = {1e300, 1e300};
        unsigned long long hashes[2] = {0, 0};
        bool ok = true;
        // The sides alternate within each run, bytes then pixels, so a slow change in machine load
        // falls on both instead of on one.
        for (int run = 0; run < 3 && ok; ++run)
            for (int side = 0; side < 2 && ok; ++side) {
                double ms = 0;
                unsigned long long h = 0;
                ok = Child(self, side == 0 ? "bytes" : "pixels", r, ms, h);
                best[side] = std::min(best[side], ms);
                // The first run has nothing to compare with; later runs of a side must repeat its
                // hash, or the radius counts as failed.
                if (run > 0 && h != hashes[side]) ok = false;
                hashes[side] = h;
            }
        if (!ok) {
            std::printf("%6d run failed\n", r);
            return 1;
        }
        std::printf("%6d %14.1f %14.1f %8.1f %s\n", r, best[0], best[1], best[1] / best[0],
                    hashes[0] == hashes[1] ? "equal" : "DIFFERENT");
        std::fflush(stdout);
        if (hashes[0] != hashes[1]) return 1;
    }
    std::printf("load at end: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}

// Reuses a PDF left by an earlier run, judged by its name alone. After changing the page below,
// delete that file from the temporary directory, or the old page is measured.
std::string HitPage() {
    const char* t = std::getenv("TMPDIR");
    const std::string base = std::string(t && *t ? t : "/tmp") + "/teng_sel_10000";
    const std::string pdf = base + ".pdf";
    if (std::ifstream(pdf).good()) return pdf;
    std::string ps = "%!PS\n<< /PageSize [620 620] >> setpagedevice\n";
    std::mt19937 g(99);
    std::uniform_real_distribution<double> T(0, 1);
    char b[256];
    for (int i = 1; i <= 10000; ++i) {
        // Objects fill the grid row by row in cells of 6 units: i = 250 is row 2, column 49, at x
        // = 304, y = 22.
        const int row = (i - 1) / 100, col = (i - 1) % 100;
        const double x = 10 + 6 * col, y = 10 + 6 * row;
        std::snprintf(b, sizeof b, "[/VORN_o%d /BMC pdfmark\n%.2f %.2f %.2f 0 setcmykcolor\n", i, T(g), T(g), T(g));
        ps += b;
        // Tested first, so i = 14 is a rectangle although it is even. At 14 x 9 from x - 4, y - 3
        // it reaches into neighbouring cells, so a click there can have several objects under it.
        if (i % 7 == 0)
            std::snprintf(b, sizeof b, "%.1f %.1f 14 9 rectfill\n", x - 4, y - 3);
        else if (i % 2)
            std::snprintf(b, sizeof b, "newpath %.1f %.1f 2.5 0 360 arc closepath fill\n", x + 3, y + 3);
        else
            std::snprintf(b, sizeof b, "%.1f %.1f 4.5 4.5 rectfill\n", x + 0.5, y + 0.5);
        ps += b;
        ps += "[/EMC pdfmark\n";
    }
    ps += "showpage\n";
    return BENCH_PsToPdf(base, ps);
}

int Hits() {
    GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    const std::string file = HitPage();
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 3;
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(file), 0, "");
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect r = page.GetMediaBox();
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    const GLOB_Object details = TPDF_ColorantDetails(page).GetObject();
    const auto b0 = std::chrono::steady_clock::now();
    TENG_DisplayList dl(box, details, 1, 30.0);
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    dl.Build(parser, nullptr);
    const auto b1 = std::chrono::steady_clock::now();
    std::printf("hit tests; load at start: %s\npage of %d objects built in %.0f ms\n", BENCH_LoadAvg().c_str(),
                dl.GetCore()->Context()->objects.count - 1,
                std::chrono::duration<double, std::milli>(b1 - b0).count());
    std::mt19937 g(7);
    std::uniform_real_distribution<double> P(5, 615);
    std::vector<GRPH_Point> points;
    // Drawn once before timing, so both calls get the same clicks. The range 5 to 615 reaches past
    // the grid cells, which span 10 to 610.
    for (int i = 0; i < 20000; ++i) points.emplace_back(P(g), P(g));
    std::vector<int> ids;
    for (int which = 0; which < 2; ++which) {
        std::vector<double> us;
        long found = 0;
        for (const GRPH_Point& p : points) {
            const auto t0 = std::chrono::steady_clock::now();
            if (which == 0)
                dl.HitTestObjects(p, ids);
            else
                dl.SelectObject(p, 0, ids);
            const auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            found += static_cast<long>(ids.size());
        }
        // Once sorted, percentiles are read by index: of 20000 values the median is at 10000 and
        // p99 at 19800.
        std::sort(us.begin(), us.end());
        double sum = 0;
        for (double v : us) sum += v;
        std::printf("%-16s clicks %zu  mean %.1f us  median %.1f us  p99 %.1f us  ids found %ld\n",
                    which == 0 ? "hit_test_objects" : "select_object", us.size(), sum / static_cast<double>(us.size()),
                    us[us.size() / 2], us[us.size() * 99 / 100], found);
    }
    std::printf("load at end: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // The argument count tells the child form from the plain "grow" below, which prints the table.
    if (argc == 4 && std::string(argv[1]) == "grow") {
        const int r = std::atoi(argv[3]);
        std::uint64_t h = 0;
        const double ms = std::string(argv[2]) == "bytes" ? BytesRun(r, h) : PixelsRun(r, h);
        std::printf("%.3f %llu\n", ms, static_cast<unsigned long long>(h));
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "hits") return Hits();
    if (argc == 2 && std::string(argv[1]) == "grow") return GrowTable(argv[0]);
    // The hit tests run even after a failed table, and the first nonzero code becomes the exit
    // status.
    const int a = GrowTable(argv[0]);
    const int b = Hits();
    return a ? a : b;
}
