// Two inputs of the trap engine at full size: a 5000 x 5000 1-bit mask
// (discs, rings, bars and fine text-like strokes) traced into outlines and
// built into the engine as one object; and a page with a 300-stripe blend
// from process colours into several spot inks, built into the engine (the
// stripes collected, merged into one outline and rendered as an indexed
// image). Each run is a fresh process (its peak memory is its own); the
// table gives the best wall time of three runs, the peak resident memory,
// and what was built, with the machine load.
//
//   teng_bitmap_blend_bench                  the table
//   teng_bitmap_blend_bench one KIND         one run: "ms maxrss_kb result"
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
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Bitmap.h"
#include "TENG/TENG_BlendInput.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_PublicInterface.h"
#include "TPDF/TPDF_EngineRecords.h"

namespace {
// Measures two heavy inputs of the trap engine, each run in a child process of its own. Without
// arguments, main starts each kind three times through Child, which executes this program again
// with "one KIND" and collects its stdout through a pipe. There RunOne times RunMask or RunBlend
// as a whole and prints one line, which main parses back into best time, highest peak memory and
// result text. The result text must therefore stay on one line.
void Quiet(int, const wchar_t*, const char*, int) {}

// Entry i of colorantNames, inks and colorSpaces describes the same ink, and i is also its
// trapOrder.
TENG_InkSetup Inks(const std::vector<std::string>& names) {
    TENG_InkSetup s;
    s.colorantNames = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TENG_InkEntry e;
        e.colorantType = 1;
        e.trapOrder = static_cast<int>(i);
        s.inks.push_back(e);
        s.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
    }
    return s;
}

// The mask: packed rows, set bits covered.
std::string MakeMask(int n) {
    // Rounds up to whole bytes: n = 5000 gives 625 bytes a row, n = 9 would give 2.
    const int rb = (n + 7) / 8;
    std::string bits(static_cast<std::size_t>(rb) * static_cast<std::size_t>(n), '\0');
    auto set = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= n || y >= n) return;
        // The leftmost pixel is the high bit: x = 10 lands in byte 1 with the mask 0x20.
        bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(rb) + static_cast<std::size_t>(x / 8)] |=
            static_cast<char>(0x80 >> (x % 8));
    };
    std::mt19937 g(5000);
    std::uniform_int_distribution<int> P(0, n - 1), R(20, 300);
    for (int i = 0; i < 60; ++i) {  // discs and rings
        // Odd shapes get a hole of half the radius: r = 100 covers distances 50 to 100 from the
        // centre. Bits are only ever set, so a later shape can fill an earlier ring's hole.
        const int cx = P(g), cy = P(g), r = R(g), hole = i % 2 ? r / 2 : 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= r * r && d2 >= hole * hole) set(x, y);
            }
    }
    for (int i = 0; i < 200; ++i) {  // bars
        const int x = P(g), y = P(g), w = R(g), h = 3 + i % 9;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) set(xx, yy);
    }
    for (int line = 0; line < 30; ++line) {  // fine strokes like small text
        const int y0 = 100 + line * 160;
        for (int k = 0; k < 120; ++k) {
            const int x0 = 50 + k * 40;
            // Each stroke is two pixels wide and its offset wraps at 9, so k % 5 = 1 steps 0, 2,
            // 4, 6, 8, 1 and so on, which breaks the stroke into small separate pieces.
            for (int t = 0; t < 30; ++t) {
                set(x0 + (t * (k % 5 + 1)) % 9, y0 + t);
                set(x0 + (t * (k % 5 + 1)) % 9 + 1, y0 + t);
            }
        }
    }
    return bits;
}

std::string RunMask() {
    const int n = 5000;
    const std::string bits = MakeMask(n);
    const double box[4] = {0, 0, 600, 600};
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The parser gets an empty content stream, so the traced mask put in by insert_object below is
    // the content being measured.
    CPDE_ElementParser parser(GLOB_StreamData(std::string()), doc.NewDict(4, true), CPDF_ContentParser::kAll);
    TENG_Context& c = *TENG_CreateDisplayList(box, Inks({"Cyan", "Magenta", "Yellow", "Black"}), parser, nullptr);
    TENG_SpathSet set(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
    TENG_SpathSet out(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
    for (TENG_SpathSet* s : {&set, &out}) {
        s->tol = c.tol;
        s->dot_len = c.CoordTol();
        s->same_side_tol = c.same_side_tol;
        s->opposite_side_tol = c.opposite_side_tol;
    }
    TENG_BmpBailOut record;
    set.bailout = &record;
    CPDF_ImageParams params(n, n);
    CPDF_DecodeArray::Pair one{1, 0};
    params.SetDecode(CPDF_DecodeArray(&one, 1));
    // Maps the unit square to 50..550 in both directions, inside the 600 unit box, so one mask
    // pixel is 0.1 unit.
    const GRPH_Matrix m(500, 0, 0, 500, 50, 50);
    // The clock starts after the mask and context exist, so trace_ms and trace+build_ms leave out
    // making the input, which the time printed by RunOne includes.
    const auto t0 = std::chrono::steady_clock::now();
    if (!bitmap_to_spaths(GLOB_StreamData(bits), n, n, params, m, 0, set)) return "trace-failed";
    const double traceMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Counted in set, before simplify_path writes to out, so the figures describe the raw trace.
    const int spaths = set.nspaths, segs = set.segs.count;
    if (!simplify_path(set, out, 0, 1, 1, 1, nullptr, 1)) return "simplify-failed";
    TENG_Descriptor desc{};
    desc.words[5] = -10;
    desc.words[1] = 0x10;
    const float tints[4] = {0, 0, 0, 1};
    const int before = c.objects.count;
    insert_object(out, c, {-1, -1, 1, 1}, {1, desc, 0, tints, nullptr});
    char b[200];
    const double allMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::snprintf(b, sizeof b, "trace_ms=%.0f trace+build_ms=%.0f spaths=%d segments=%d objects=%d", traceMs, allMs,
                  spaths, segs, c.objects.count - before);
    TENG_DestroyDisplayList(&c);
    return b;
}

std::string RunBlend() {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object resources = doc.NewDict(4, true);
    GLOB_Object spaces = doc.NewDict(4, true);
    const char* spots[3] = {"Orange", "Green", "Violet"};
    const double alt[3][4] = {{0, 0.5, 1, 0}, {1, 0, 1, 0}, {0.6, 1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const CPDF_ColorSpace cs(CPDF_SeparationColorSpace(doc, spots[i], CPDF_ColorSpace::DeviceCMYK(),
                                                           CPDF_Color(alt[i], 4), false));
        spaces.PutKey("CS" + std::to_string(i), cs.GetObject(&doc));
    }
    resources.PutKey("ColorSpace", spaces);
    std::string content;
    const int n = 300;
    char b[256];
    // Three blends: cyan into each spot ink, 300 stripes each... and one of 300 stripes
    // across the page from process black into Orange.
    for (int i = 0; i < n; ++i) {
        // t runs from 0 to 1 inclusive. Black fades from 1 to about 0.50 at i = 149, then Orange
        // rises from about 0.50 at i = 150 to 1, so the colour space changes in mid-blend.
        const double t = static_cast<double>(i) / (n - 1);
        const std::string tag = std::string(i + 1 < n ? "/VORN_obe" : "/VORN_obl") + "1";
        // Stripes are 1.3 wide at a pitch of 1.6, which leaves gaps of 0.3; the last ends at
        // 499.7, inside the 520 wide box.
        if (i < n / 2)
            std::snprintf(b, sizeof b, "%s BMC 0 0 0 %.4f k %.2f 100 1.3 400 re f EMC\n", tag.c_str(), 1 - t,
                          20.0 + 1.6 * i);
        else
            std::snprintf(b, sizeof b, "%s BMC /CS0 cs %.4f scn %.2f 100 1.3 400 re f EMC\n", tag.c_str(), t,
                          20.0 + 1.6 * i);
        content += b;
    }
    for (int s = 1; s < 3; ++s) {
        std::snprintf(b, sizeof b, "/VORN_o%d BMC /CS%d cs 1 scn %d 550 60 60 re f EMC\n", 1 + s, s, 100 * s);
        content += b;
    }
    CPDE_ElementParser parser(GLOB_StreamData(content), resources, CPDF_ContentParser::kAll);
    const double box[4] = {0, 0, 520, 700};
    TENG_Context& c = *TENG_CreateDisplayList(
        box, Inks({"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green", "Violet"}), parser, nullptr);
    const TENG_LastBlend& last = TENG_LastRenderedBlend(c);
    std::snprintf(b, sizeof b, "objects=%d blend_stripes=%d space=%s covered=%.3f", c.objects.count - 1,
                  last.stripes, last.space.IsNull() ? "none" : last.space.GetFamilyName().c_str(), last.covered);
    TENG_DestroyDisplayList(&c);
    return b;
}

// The time spans the whole run with its setup, and ru_maxrss is the peak over the life of the
// process, so both include making the input.
int RunOne(const std::string& kind) {
    GLIB_SetTraceHandler(&Quiet);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string result = kind == "mask" ? RunMask() : RunBlend();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.1f %ld %s\n", ms, ru.ru_maxrss, result.c_str());
    return 0;
}

// Returns what the child wrote to stdout, empty if the pipe cannot be made. The exit status is not
// passed on, so main recognises a failed run by a line it cannot parse.
std::string Child(const char* self, const std::string& kind) {
    int fd[2];
    if (pipe(fd) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        execl(self, self, "one", kind.c_str(), static_cast<char*>(nullptr));
        // _exit skips the stdio flush, so a failed exec does not print the parent's buffered
        // output a second time.
        _exit(127);
    }
    // The parent has to drop its own write end, or read would never report the end of the data and
    // the loop would hang.
    close(fd[1]);
    std::string out;
    char buf[512];
    ssize_t k;
    while ((k = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(k));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "one") return RunOne(argv[2]);
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("%-6s %10s %12s  %s\n", "input", "best ms", "peak RSS kB", "built");
    for (const std::string kind : {"mask", "blend"}) {
        double best = 1e300;
        long rss = 0;
        std::string what;
        for (int run = 0; run < 3; ++run) {
            const std::string line = Child(argv[0], kind);
            double ms = 0;
            long kb = 0;
            char rest[400] = {0};
            // Two fields suffice, as the result text is optional. Empty output makes sscanf return
            // EOF, which is below 2 and counts as a failed run.
            if (std::sscanf(line.c_str(), "%lf %ld %399[^\n]", &ms, &kb, rest) < 2) {
                std::printf("%s: run failed: %s\n", kind.c_str(), line.c_str());
                continue;
            }
            if (ms < best) best = ms;
            rss = std::max(rss, kb);
            what = rest;
        }
        std::printf("%-6s %10.1f %12ld  %s\n", kind.c_str(), best, rss, what.c_str());
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
