// simplify_path against the union of the same outlines by the polygon library
// (Clipper), on random self-crossing stars, overlapping rectangles and glyph
// outlines of a real font, at growing sizes. Each side runs in a fresh
// process of this program, the two alternating, best of several runs; the
// areas of both results are compared.
//
//   teng_simplify_bench                 the whole table
//   teng_simplify_bench one SIDE INPUT N   one process of the table: the first call timed, the
//                                        same call repeated (warm), the peak memory it added
//
// The table gives both the first call of a fresh process (program and heap cold)
// and the best of the repeated calls; growth compares the first-call time with
// n log n from the size before (1.0 = exactly n log n).
//   teng_simplify_bench phases INPUT N     the stages of one call, timed, with their counts
#include <clipper.hpp>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_SpathSet.h"

namespace {
// One outline segment with absolute points stored as x, y pairs. A line uses p[0] to p[3] and
// leaves the rest zero; a cubic uses all eight as start, two controls and end. Each segment
// carries its own start, so readers need no previous segment.
struct Seg {
    bool cubic;
    double p[8];
};
using Contour = std::vector<Seg>;

// The seed is fixed, so the two sides, which build the input in separate processes, get the same
// outline and their areas can be compared. The result is one contour of n lines.
std::vector<Contour> Star(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> r(0.6, 1.0);
    std::vector<std::pair<double, double>> pts;
    const int m = 3;  // every vertex steps three vertices on: a star that crosses itself
    for (int i = 0; i < n; ++i) {
        // The product is widened to long long before the multiplication so that it cannot overflow
        // int at large n. With n = 10, vertex 4 gives 12 % 10 = 2, or 72 degrees. The angles are
        // all distinct only when n is not a multiple of 3, which holds for the sizes in the table.
        const double a = 2 * M_PI * static_cast<double>((static_cast<long long>(i) * m) % n) / n;
        const double rad = 100 * r(rng);
        pts.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    Contour c;
    for (int i = 0; i < n; ++i) {
        const auto& a = pts[static_cast<std::size_t>(i)];
        // The index wraps at n, so the last line ends on the first vertex and the contour is
        // closed.
        const auto& b = pts[static_cast<std::size_t>((i + 1) % n)];
        c.push_back({false, {a.first, a.second, b.first, b.second}});
    }
    return {c};
}

// Makes n / 4 rectangles but at least one, so n = 10 gives 2 rectangles and 8 segments. The field
// grows with the square root of the count (25 rectangles give a side of 50), which keeps about 100
// square units per rectangle and so the same density of overlaps at every size.
std::vector<Contour> Rects(int n) {
    std::mt19937 rng(7);
    const int count = std::max(1, n / 4);
    const double side = std::sqrt(static_cast<double>(count)) * 10;
    std::uniform_real_distribution<double> u(0, side);
    std::vector<Contour> out;
    for (int i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng), w = 5 + u(rng) / side * 20, h = 5 + u(rng) / side * 20;
        // The first corner is repeated as the fifth point, so the loop below can read q[k + 1] for
        // the fourth side too.
        const double q[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        Contour c;
        for (int k = 0; k < 4; ++k) c.push_back({false, {q[k][0], q[k][1], q[k + 1][0], q[k + 1][1]}});
        out.push_back(c);
    }
    return out;
}

// State handed to the FreeType callbacks through their user pointer. The callbacks receive only
// the points ahead, so cx and cy keep the current point, already scaled and moved, as the start of
// the next segment.
struct GlyphSink {
    std::vector<Contour>* out;
    double dx, dy, s;
    double cx = 0, cy = 0;
};

// Sets the text glyph by glyph until at least n segments exist. Glyphs are added whole, so the
// total usually ends somewhat above n.
std::vector<Contour> Glyphs(int n) {
    std::vector<Contour> out;
    FT_Library lib;
    FT_Face face;
    // The face is opened only if the library started, because || stops at the first failure. In a
    // child process the exit leaves the pipe empty, which RunChild reports as a failed run.
    if (FT_Init_FreeType(&lib) ||
        FT_New_Face(lib, "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1", 0, &face)) {
        std::fprintf(stderr, "font not found\n");
        std::exit(2);
    }
    FT_Set_Char_Size(face, 0, 12 * 64, 72, 72);
    const char* text = "The quick brown fox jumps over the lazy dog, 0123456789 ";
    int segs = 0;
    double x = 0, y = 0;
    GlyphSink sink{&out, 0, 0, 1.0 / 64};
    FT_Outline_Funcs funcs{};
    // Starts a new contour. These lambdas capture nothing, so they convert to the plain function
    // pointers FreeType takes; returning 0 lets the decomposition go on.
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* k = static_cast<GlyphSink*>(u);
        k->out->emplace_back();
        k->cx = to->x * k->s + k->dx;
        k->cy = to->y * k->s + k->dy;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        auto* k = static_cast<GlyphSink*>(u);
        const double nx = to->x * k->s + k->dx, ny = to->y * k->s + k->dy;
        // A contour is there to append to, because FreeType begins each one with move_to.
        k->out->back().push_back({false, {k->cx, k->cy, nx, ny}});
        k->cx = nx;
        k->cy = ny;
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* k = static_cast<GlyphSink*>(u);
        const double qx = c->x * k->s + k->dx, qy = c->y * k->s + k->dy;
        const double nx = to->x * k->s + k->dx, ny = to->y * k->s + k->dy;
        // Raises the quadratic curve to the same curve as a cubic: each control lies two thirds of
        // the way from an end to the quadratic control. On one axis, a start of 0, control of 3
        // and end of 6 give controls 2 and 4.
        k->out->back().push_back({true, {k->cx, k->cy, k->cx + 2.0 / 3 * (qx - k->cx), k->cy + 2.0 / 3 * (qy - k->cy),
                                         nx + 2.0 / 3 * (qx - nx), ny + 2.0 / 3 * (qy - ny), nx, ny}});
        k->cx = nx;
        k->cy = ny;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* u) {
        auto* k = static_cast<GlyphSink*>(u);
        const double nx = to->x * k->s + k->dx, ny = to->y * k->s + k->dy;
        k->out->back().push_back({true, {k->cx, k->cy, a->x * k->s + k->dx, a->y * k->s + k->dy, b->x * k->s + k->dx,
                                         b->y * k->s + k->dy, nx, ny}});
        k->cx = nx;
        k->cy = ny;
        return 0;
    };
    // The loop runs on the segment count, not on i; the index into the text wraps, so the sentence
    // repeats as often as needed.
    for (int i = 0; segs < n; ++i) {
        const char ch = text[i % static_cast<int>(std::strlen(text))];
        if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
        sink.dx = x;
        sink.dy = y;
        // FT_LOAD_NO_SCALE leaves outlines and advances in font units, and this factor brings the
        // em to 12 units. With an em of 1000, an advance of 500 becomes 6, and the 0.7 below makes
        // the step 4.2.
        sink.s = 12.0 / face->units_per_EM;
        // A glyph can add several contours, or none for a space, so only those from this index on
        // are closed and counted.
        const std::size_t before = out.size();
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
        for (std::size_t c = before; c < out.size(); ++c) {
            // Close every contour back to its start.
            Contour& ct = out[c];
            // A contour with no segments has no front or back to read.
            if (ct.empty()) continue;
            const double* f = ct.front().p;
            const double* l = ct.back().p;
            const double ex = ct.back().cubic ? l[6] : l[2], ey = ct.back().cubic ? l[7] : l[3];
            // An end within 1e-9 of the start counts as closed, which avoids a closing line of
            // almost no length. The end point was copied to ex and ey, and f is read before
            // push_back can move the segments.
            if (std::hypot(ex - f[0], ey - f[1]) > 1e-9) ct.push_back({false, {ex, ey, f[0], f[1]}});
            segs += static_cast<int>(ct.size());
        }
        // Glyphs step by less than their width, so neighbours overlap.
        x += face->glyph->advance.x * sink.s * 0.7;
        // Rows are 8 units apart, less than the 12-unit em, so glyphs can also overlap those of
        // the next row.
        if (x > 600) {
            x = 0;
            y -= 8;
        }
    }
    // The face goes first, since closing the library would destroy it as well.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// A name other than star or rects gives glyphs.
std::vector<Contour> Make(const std::string& input, int n) {
    if (input == "star") return Star(n);
    if (input == "rects") return Rects(n);
    return Glyphs(n);
}

// Gives each set the same sizes and tolerances, so that Ours and Phases measure under equal
// settings. It runs before Fill.
void InitSet(TENG_SpathSet& s) {
    s.Init({100, 1000, 1000, 100, 1000, 1000, 500, 100, 1000, 1000, 100, 100});
    s.tol = 0.03;
    s.same_side_tol = s.opposite_side_tol = 1.0;
}

// Turns each contour into one spath of an initialised set, numbering its segments from 0 in
// drawing order.
void Fill(TENG_SpathSet& src, const std::vector<Contour>& cs) {
    for (const Contour& c : cs) {
        src.NewSpath();
        const int idx = src.nspaths - 1;
        int k = 0;
        for (const Seg& s : c) {
            if (s.cubic)
                src.AppendCubic({s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5], s.p[6], s.p[7]}, idx, k++);
            else
                src.AppendLine({s.p[0], s.p[1], s.p[2], s.p[3]}, idx, k++);
        }
        // k has counted the appended segments, so it is the length of this spath.
        src.Spath(idx).nsegs = k;
    }
}

// Counts calls of the engine's analysis probe, which Phases installs.
int g_attempts = 0;

// One call of simplify_path (the batch driver for many spaths); the engine and
// the sets are made before the clock starts.
double Ours(const std::vector<Contour>& cs, double& seconds) {
    // This tolerance belongs to the engine shared by the whole process, not to the sets.
    TENG_Engine().coordinateTolerance = 1e-10;
    TENG_SpathSet src, dst, s1, s2;
    for (TENG_SpathSet* s : {&src, &dst, &s1, &s2}) InitSet(*s);
    Fill(src, cs);
    const auto t0 = std::chrono::steady_clock::now();
    int ok;
    TENG_Geometry* out = &dst;
    // The batch driver leaves its result in src, while simplify_path writes to dst, so out follows
    // the choice. For rects, n = 10 makes 2 spaths and takes the single call; n = 1000 makes 250
    // and takes the batch.
    if (src.nspaths > 50) {
        ok = batch_simplify(src, s1, s2, 100);
        out = &src;
    } else {
        ok = simplify_path(src, dst, 1, 1, 1, 1, nullptr, 1);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A failure is reported as an area of -1, which Peer cannot return because it gives an
    // absolute value.
    if (!ok) return -1;
    double area = 0, per = 0;
    spaths_area(*out, 0, -1, 0, area, per);
    return area;
}

double Peer(const std::vector<Contour>& cs, double& seconds) {
    // Clipper works on integer coordinates, so six decimals are kept: 12.3456789 becomes 12345679.
    // Areas grow by the square of the scale, hence the division at the end.
    const double scale = 1e6;
    ClipperLib::Paths paths;
    for (const Contour& c : cs) {
        ClipperLib::Path p;
        for (const Seg& s : c) {
            if (!s.cubic) {
                // Only the start of each segment is added; its end is the start of the next one,
                // and Clipper closes the path itself.
                p.push_back(ClipperLib::IntPoint(std::llround(s.p[0] * scale), std::llround(s.p[1] * scale)));
            } else {
                // The polygon library takes polylines: curves flattened at the same tolerance.
                for (int i = 0; i < 16; ++i) {
                    // Sixteen equal steps of t from 0 to 15/16, whatever the size of the curve.
                    // The end at t = 1 is left to the next segment.
                    const double t = i / 16.0, u = 1 - t;
                    const double x = u * u * u * s.p[0] + 3 * t * u * u * s.p[2] + 3 * t * t * u * s.p[4] + t * t * t * s.p[6];
                    const double y = u * u * u * s.p[1] + 3 * t * u * u * s.p[3] + 3 * t * t * u * s.p[5] + t * t * t * s.p[7];
                    p.push_back(ClipperLib::IntPoint(std::llround(x * scale), std::llround(y * scale)));
                }
            }
        }
        paths.push_back(p);
    }
    const auto t0 = std::chrono::steady_clock::now();
    ClipperLib::Clipper cl;
    cl.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths sol;
    // With the nonzero rule, parts covered twice in the same direction stay filled, so overlaps
    // merge instead of cancelling.
    cl.Execute(ClipperLib::ctUnion, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double area = 0;
    // Clipper orients holes opposite to outer contours, so their areas are negative and the sum
    // subtracts them.
    for (const auto& p : sol) area += ClipperLib::Area(p);
    return std::fabs(area) / (scale * scale);
}

// The four numbers a child prints. Times are in seconds; warm is -1 when a repeated call gave
// another area than the first.
struct ChildResult {
    double first = 0, area = 0, warm = 0;
    long peakKb = 0;
};

// Runs one side in a fresh process.
bool RunChild(const char* self, const char* side, const std::string& input, int n, ChildResult& r) {
    int fd[2];
    if (pipe(fd)) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe, and it survives execl, so the new
        // program's printf reaches the parent.
        dup2(fd[1], 1);
        close(fd[0]);
        const std::string ns = std::to_string(n);
        execl(self, self, "one", side, input.c_str(), ns.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the flush of stdio buffers copied by fork,
        // which would otherwise send the parent's pending table text into the pipe.
        _exit(127);
    }
    // The parent must drop its write end, or read would wait forever on a child that ends without
    // printing.
    close(fd[1]);
    char buf[256] = {0};
    const ssize_t got = read(fd[0], buf, sizeof buf - 1);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0) return false;
    // Success is judged by the text alone: all four fields must parse, in the order main prints
    // them.
    return std::sscanf(buf, "%lf %lf %lf %ld", &r.first, &r.area, &r.warm, &r.peakKb) == 4;
}

// The high-water mark of the process, in kilobytes on Linux. It never falls, so a difference of
// two readings shows only growth beyond the earlier peak.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// The stages of one simplify_path of a single set, timed one by one, with the counts
// that set the work: segments, crossing records (single crossings apart), edges, nodes.
void Phases(const std::string& input, int n) {
    const std::vector<Contour> cs = Make(input, n);
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 1e-10;
    TENG_Engine().analysisProbe = [](int) { ++g_attempts; };
    TENG_SpathSet src, dst;
    InitSet(src);
    InitSet(dst);
    Fill(src, cs);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count() * 1e3; };
    const double eps = TENG_Engine().coordinateTolerance;
    const auto t0 = Clock::now();
    find_crossings(src, src.tol, eps, src.same_side_tol, src.opposite_side_tol, 1, 1, nullptr);
    const auto t1 = Clock::now();
    int single = 0;
    for (int i = 0; i < src.crossings.count; ++i)
        if (src.Crossing(i).dir >= -1 && src.Crossing(i).dir <= 1) ++single;
    // Read before the later stages work on the set, so the closing line reports what
    // find_crossings left.
    const int records = src.crossings.count;
    // Large inputs take long: the crossing count is shown as soon as it is known.
    std::printf("%-6s %7d crossings found in %.2f ms: %d records, %d single\n", input.c_str(), n, ms(t0, t1), records,
                single);
    std::fflush(stdout);
    // Each stage works on what the one before left in src, and a zero result skips the rest, which
    // then show 0 and almost no time. The fourth argument is a tenth of tol, here 0.003.
    const int graph = build_crossing_graph(src, src.tol, eps, 0.1 * src.tol, src.tol);
    const auto t2 = Clock::now();
    const int labels = graph ? label_edges(src, src.tol, 0) : 0;
    const auto t3 = Clock::now();
    const int out = labels ? output_outlines(src, 1, 1, dst, 1) : 0;
    const auto t4 = Clock::now();
    std::printf("%-6s %7d segs %7d records %7d single %7d edges %7d nodes %7d | crossings %9.2f ms graph %9.2f ms "
                "labels %9.2f ms output %9.2f ms | graph %d labels %d output %d\n",
                input.c_str(), n, src.segs.count, records, single, src.edges.count, src.nodes.count, ms(t0, t1),
                ms(t1, t2), ms(t2, t3), ms(t3, t4), graph, labels, out);
    // The stages above have already worked on src, so the whole call gets newly filled sets.
    TENG_SpathSet again, dst2;
    InitSet(again);
    InitSet(dst2);
    Fill(again, cs);
    // Drops the probe calls made during the separate stages, so the printed count belongs to
    // simplify_path alone.
    g_attempts = 0;
    const auto t5 = Clock::now();
    const int ok = simplify_path(again, dst2, 1, 1, 1, 1, nullptr, 1);
    std::printf("       simplify_path %d in %.2f ms, %d attempt(s)\n", ok, ms(t5, Clock::now()), g_attempts);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "phases") == 0) {
        Phases(argv[2], std::atoi(argv[3]));
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "one") == 0) {
        // The input is built before the memory baseline is read, so it is not charged to the
        // measured call.
        const std::vector<Contour> cs = Make(argv[3], std::atoi(argv[4]));
        const bool ours = std::strcmp(argv[2], "ours") == 0;
        if (ours) TENG_Engine().Reset();
        const long rssBefore = MaxRssKb();
        double first = 0;
        const double area = ours ? Ours(cs, first) : Peer(cs, first);
        // Taken before the repeats, so it covers the first call only.
        const long peak = MaxRssKb() - rssBefore;
        // The same call again in the same process: the time per call once the
        // program and its heap are warm.
        double warm = 1e30;
        for (int r = 0; r < 4; ++r) {
            double sec = 0;
            const double again = ours ? Ours(cs, sec) : Peer(cs, sec);
            // The comparison is exact because the same input in the same process should give the
            // same number. Once warm is -1 the next line leaves it alone, so later repeats cannot
            // hide the mismatch.
            if (again != area) warm = -1;
            if (warm >= 0) warm = std::min(warm, sec);
        }
        std::printf("%.6f %.9g %.6f %ld\n", first, area, warm, peak);
        return 0;
    }
    const int runs = 5;
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("first call and warm call (best of the repeats), the peak memory the first call added, the areas\n");
    std::printf("%-6s %7s %10s %10s %7s %10s %10s %7s %9s %9s %7s %14s %14s %s\n", "input", "n", "ours ms", "peer ms",
                "ratio", "warm ms", "peer warm", "ratio", "ours KB", "peer KB", "growth", "our area", "peer area",
                "areas");
    for (const char* input : {"star", "rects", "glyphs"}) {
        double prevMs = 0;
        int prevN = 0;
        for (int n : {10, 1000, 10000, 100000}) {
            double best[2] = {1e30, 1e30}, warm[2] = {1e30, 1e30}, area[2] = {0, 0};
            long peak[2] = {0, 0};
            bool ok = true;
            for (int r = 0; r < runs; ++r) {
                for (int side = 0; side < 2; ++side) {
                    // Odd runs swap the order: run 0 starts with ours, run 1 with the peer, so a
                    // drift in machine load does not always fall on the same side.
                    const int s = (r % 2 == 0) ? side : 1 - side;
                    ChildResult c;
                    if (!RunChild(argv[0], s == 0 ? "ours" : "peer", input, n, c)) ok = false;
                    best[s] = std::min(best[s], c.first);
                    // A mismatch marked -1 must not win as the smallest time, so it is replaced by
                    // the starting value.
                    warm[s] = std::min(warm[s], c.warm < 0 ? 1e30 : c.warm);
                    peak[s] = std::max(peak[s], c.peakKb);
                    area[s] = c.area;
                }
            }
            // The allowance is a thousandth of the peer's area, but never below 0.001: an area of
            // 50000 allows a difference of 50. It leaves room for Clipper's flattened curves and
            // rounded coordinates.
            const bool same = std::fabs(area[0] - area[1]) <= 1e-3 * std::max(1.0, std::fabs(area[1]));
            // Growth: how the time grows against n log n from the size before.
            double growth = 0;
            // The first size has nothing before it and shows 0. From 1000 to 10000, n log n grows
            // 13.33 times, so a time that grows 20 times gives 1.5.
            if (prevN > 0 && prevMs > 0)
                growth = (best[0] / prevMs) / ((n * std::log(static_cast<double>(n))) /
                                               (prevN * std::log(static_cast<double>(prevN))));
            std::printf("%-6s %7d %10.3f %10.3f %7.2f %10.3f %10.3f %7.2f %9ld %9ld %7.2f %14.4f %14.4f %s\n", input,
                        n, best[0] * 1e3, best[1] * 1e3, best[0] / best[1], warm[0] * 1e3, warm[1] * 1e3,
                        warm[0] / warm[1], peak[0], peak[1], growth, area[0], area[1],
                        ok ? (same ? "equal" : "DIFFER") : "FAILED");
            std::fflush(stdout);
            // Kept in seconds; only its ratio to the next time is used, so the unit cancels out.
            prevMs = best[0];
            prevN = n;
        }
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
