// Inserting the filled paths of a real page (a Ghostscript-made PDF,
// trapperlib/tests/data/teng_paths.pdf from teng_paths.ps) into the trap
// engine's arrangement, 1 000 / 10 000 / 50 000 of them, then 100 000 point
// queries at random places. Each size runs in a fresh process so that its
// peak memory is its own; times are the best of several runs.
//
//   teng_arrangement_bench [PDF [N...]]   the table (sizes default to 1000 10000 50000)
//   teng_arrangement_bench one PDF N      one run (used by the table)
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Queries.h"

namespace {
// Points are stored already mapped to page space. Moves and lines use p[0..1]; a curve uses all
// six values, two control points and then the end point. The starting point is not kept, so ToSet
// has to follow it from segment to segment.
struct Seg {
    int op;  // 5 move, 4 line, 1 curve, 0 close
    double p[6];
};
using Path = std::vector<Seg>;

// PDF operands come before their operator, so numbers gather in nums until an operator uses them.
// Path operators append to cur, and a painting operator decides whether cur is kept or dropped.
struct Collector : QPDFObjectHandle::ParserCallbacks {
    std::vector<Path> paths;
    Path cur;
    std::vector<double> nums;
    // Laid out as the six operands of cm: m[0..3] is the linear part, m[4] and m[5] the shift.
    double m[6] = {1, 0, 0, 1, 0, 0};
    std::vector<std::array<double, 6>> stack;
    void Map(double& x, double& y) const {
        // Both results are computed before either is stored, because x and y are references and
        // the new y still needs the old x.
        const double nx = m[0] * x + m[2] * y + m[4], ny = m[1] * x + m[3] * y + m[5];
        x = nx;
        y = ny;
    }
    void handleObject(QPDFObjectHandle obj) override {
        if (obj.isNumber()) {
            nums.push_back(obj.getNumericValue());
            return;
        }
        // A name, string or array between the numbers drops them, so an operator sees only the
        // numbers that directly precede it.
        if (!obj.isOperator()) {
            nums.clear();
            return;
        }
        const std::string op = obj.getOperatorValue();
        // Mapping happens here, as the segment is built, so a later cm or Q does not move points
        // already in cur. The caller must have checked that nums holds i + 1.
        auto pt = [&](std::size_t i, double& x, double& y) {
            x = nums[i];
            y = nums[i + 1];
            Map(x, y);
        };
        if (op == "q") {
            stack.push_back({m[0], m[1], m[2], m[3], m[4], m[5]});
        } else if (op == "Q") {
            // A Q without a matching q leaves the matrix as it is.
            if (!stack.empty()) {
                std::memcpy(m, stack.back().data(), sizeof m);
                stack.pop_back();
            }
        } else if (op == "cm" && nums.size() >= 6) {
            const double a = nums[0], b = nums[1], c = nums[2], d = nums[3], e = nums[4], f = nums[5];
            // The new matrix is applied first and the old one after it. With a current scale of 2,
            // "1 0 0 1 10 0 cm" gives n[4] = 10 * 2 = 20, so the origin lands at x = 20. The
            // product needs its own array because every term reads the old m.
            const double n[6] = {a * m[0] + b * m[2], a * m[1] + b * m[3], c * m[0] + d * m[2],
                                 c * m[1] + d * m[3], e * m[0] + f * m[2] + m[4], e * m[1] + f * m[3] + m[5]};
            std::memcpy(m, n, sizeof m);
        } else if ((op == "m" || op == "l") && nums.size() >= 2) {
            Seg s{op == "m" ? 5 : 4, {}};
            pt(nums.size() - 2, s.p[0], s.p[1]);
            cur.push_back(s);
        } else if (op == "c" && nums.size() >= 6) {
            Seg s{1, {}};
            const std::size_t b = nums.size() - 6;
            pt(b, s.p[0], s.p[1]);
            pt(b + 2, s.p[2], s.p[3]);
            pt(b + 4, s.p[4], s.p[5]);
            cur.push_back(s);
        } else if (op == "h") {
            cur.push_back({0, {}});
        } else if (op == "re" && nums.size() >= 4) {
            const std::size_t b = nums.size() - 4;
            const double x = nums[b], y = nums[b + 1], w = nums[b + 2], h = nums[b + 3];
            // Each corner is mapped on its own, so a rotated or skewed matrix still gives the
            // right shape. "10 20 30 40 re" yields (10,20), (40,20), (40,60), (10,60) and a close.
            const double q[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int i = 0; i < 4; ++i) {
                Seg s{i == 0 ? 5 : 4, {q[i][0], q[i][1]}};
                Map(s.p[0], s.p[1]);
                cur.push_back(s);
            }
            cur.push_back({0, {}});
        } else if (op == "f" || op == "F" || op == "f*" || op == "B" || op == "b" || op == "B*" || op == "b*") {
            // Both fill rules end up here and the rule is not recorded. Fill-and-stroke operators
            // keep the path for its fill; the stroke is ignored.
            if (!cur.empty()) paths.push_back(cur);
            cur.clear();
        } else if (op == "n" || op == "S" || op == "s") {
            // Paths that are only stroked, or ended without painting, are thrown away. That
            // includes a clipping path finished by n.
            cur.clear();
        }
        nums.clear();
    }
    void handleEOF() override {}
};

// One Collector serves all pages, so the paths come out in page order and then in painting order.
std::vector<Path> ReadPaths(const char* file) {
    QPDF pdf;
    pdf.processFile(file);
    Collector col;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) page.parseContents(&col);
    return col.paths;
}

// Appends to set, which the caller must have cleared. idx is the current spath (-1 before the
// first move, when lines and curves are skipped), k the number of its segments, (cx, cy) the
// current point and (sx, sy) the start of the subpath.
void ToSet(const Path& p, TENG_SpathSet& set) {
    int idx = -1, k = 0;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    // Adds the closing line only if the current point is not exactly the start, so a second call
    // adds nothing. A 10 by 10 rectangle arrives as a move and three lines; the close adds the
    // fourth and nsegs becomes 4. nsegs is written nowhere else here, so each spath must pass
    // through this.
    auto closeIt = [&]() {
        if (idx >= 0 && (cx != sx || cy != sy)) {
            set.AppendLine({cx, cy, sx, sy}, idx, k++);
            cx = sx;
            cy = sy;
        }
        if (idx >= 0) set.Spath(idx).nsegs = k;
    };
    for (const Seg& s : p) {
        if (s.op == 5) {
            // Filling treats an open subpath as closed, so the previous one is finished before idx
            // and k move on to the new one.
            closeIt();
            set.NewSpath();
            idx = set.nspaths - 1;
            k = 0;
            cx = sx = s.p[0];
            cy = sy = s.p[1];
        } else if (s.op == 4 && idx >= 0) {
            set.AppendLine({cx, cy, s.p[0], s.p[1]}, idx, k++);
            cx = s.p[0];
            cy = s.p[1];
        } else if (s.op == 1 && idx >= 0) {
            set.AppendCubic({cx, cy, s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]}, idx, k++);
            cx = s.p[4];
            cy = s.p[5];
        } else if (s.op == 0) {
            closeIt();
        }
    }
    closeIt();
    // A trailing move with nothing after it would leave an empty spath at the end; it is taken off
    // again.
    if (set.nspaths > 0 && set.Spath(set.nspaths - 1).nsegs == 0) --set.nspaths;
}

// Processor time of this process: the machine is shared, so wall time alone says little.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The peak covers the whole life of the process, including the reading of the PDF, and not
    // just the arrangement.
    return u.ru_maxrss;
}

// Failures of single paths are counted, not printed.
int g_traces = 0;
void CountTrace(int level, const wchar_t*, const char*, int) {
    if (level <= 2) ++g_traces;
}

// Reads the paths before the clocks start, times the insertion and then the queries, and prints
// one line of results for main to parse. Diagnostics go to stderr because stdout is the pipe to
// the parent.
int RunOne(const char* file, int n) {
    GLIB_SetTraceHandler(CountTrace);
    const std::vector<Path> paths = ReadPaths(file);
    TENG_Engine().Reset();
    TENG_Context c;
    init_context(c);
    set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
    set_page_box(c, 4, {0.03, 1.0, 1.0}, {-1, -1, 601, 601, 2.0, 2.0});
    TENG_SpathSet set;
    set.Init({50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50});
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    int inserted = 0;
    for (int i = 0; i < n && i < static_cast<int>(paths.size()); ++i) {
        // One set is reused for all paths. ToSet only appends, so without the Clear each object
        // would also carry the segments of those before it.
        set.Clear();
        set.tol = c.tol;
        set.dot_len = c.CoordTol();
        set.same_side_tol = set.opposite_side_tol = 1.0;
        ToSet(paths[static_cast<std::size_t>(i)], set);
        insert_object(set, c, {1, 1, 1, 1}, {i + 1, TENG_Descriptor{}, i + 1, nullptr, nullptr});
        // Counts the paths handed over, whether or not the engine managed them. It is less than n
        // when the PDF has fewer paths, and main uses this number as the real size.
        ++inserted;
    }
    const double insertSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double insertCpu = CpuSeconds() - cpu0;
    // Runs after the insertion clocks are read and before the query clocks start, so it adds to
    // neither time.
    if (std::getenv("TENG_BENCH_STATS")) {
        int full = 0, open = 0, dropped = 0, covered = 0, stuck = 0;
        for (int s = 0; s < c.nspaths; ++s) {
            const TENG_CtxSpath& sp = c.CSpath(s);
            if (sp.arc_count > 0 && sp.covered_count >= sp.arc_count) { ++full; continue; }
            ++open;
            int d = 0, cv = 0;
            for (int a = sp.first_arc; a >= 0; a = c.arcs[a].next) {
                if (c.arcs[a].spec < 0) ++d;
                if (c.arcs[a].covered) ++cv;
            }
            dropped += d;
            covered += cv;
            // Open rings in which dropped and covered arcs together account for the whole ring,
            // with at least one dropped. With 4 arcs, 1 dropped and 3 covered counts. An arc that
            // is both is counted twice.
            if (d > 0 && d + cv >= sp.arc_count) ++stuck;
        }
        std::fprintf(stderr, "rings full %d open %d; open rings: dropped arcs %d covered arcs %d, rings only dropped+covered %d\n",
                     full, open, dropped, covered, stuck);
    }
    // The fixed seed gives every run the same points, without which the checksums could not be
    // compared.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 600);
    int answered = 0;
    unsigned checksum = 0;  // of the answers, to see that two builds agree
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = CpuSeconds();
    std::vector<std::array<double, 3>> asked;  // x, y, answer (-1 failed)
    for (int q = 0; q < 100000; ++q) {
        int v = 0;
        const double x = u(rng), y = u(rng);
        if (find_background_at(x, y, c, -c.nspaths - 1, 0, nullptr, 1, v)) {
            ++answered;
            // Depends on order: answers 2, 3 give 2 * 31 + 3 = 65, while 3, 2 give 95. Unsigned
            // arithmetic wraps on overflow, which is well defined. Unanswered queries are left
            // out.
            checksum = checksum * 31u + static_cast<unsigned>(v);
        }
        asked.push_back({x, y, static_cast<double>(v)});
    }
    const double querySec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    const double queryCpu = CpuSeconds() - cpu1;
    // Comes after the query clocks are read, so the painter's time is not counted; its memory can
    // still raise the peak, which is read later.
    if (std::getenv("TENG_BENCH_VERIFY")) {
        // The answers against the object-by-object painter (ink_probe), which reads no arcs.
        int agree = 0, differ = 0, noProbe = 0;
        for (const auto& a : asked) {
            int pv = 0;
            if (!ink_probe(a[0], a[1], c, 1, c.objects.count - 1, pv)) {
                ++noProbe;
                continue;
            }
            if (pv == static_cast<int>(a[2])) {
                ++agree;
            } else {
                ++differ;
                // A value starting with 2 also lists each differing point; other values print the
                // totals only.
                if (std::getenv("TENG_BENCH_VERIFY")[0] == '2')
                    std::fprintf(stderr, "  at %.4f %.4f: arcs %d, painter %d\n", a[0], a[1], static_cast<int>(a[2]), pv);
            }
        }
        std::fprintf(stderr, "verify: %d agree with the painter, %d differ, %d painter undecided\n", agree, differ,
                     noProbe);
    }
    // Ten fields, whose order and types must match the sscanf in main.
    std::printf("%d %.6f %.6f %ld %d %d %d %.6f %.6f %u\n", inserted, insertSec, querySec, PeakKilobytes(), answered,
                c.objects.count - 1, c.arcs.Count(), insertCpu, queryCpu, checksum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "one") == 0) return RunOne(argv[2], std::atoi(argv[3]));
    const char* file = argc > 1 ? argv[1] : "trapperlib/tests/data/teng_paths.pdf";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 50000};
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("%7s %10s %10s %12s %10s %10s %9s %9s %9s %10s\n", "paths", "insert s", "cpu s", "us cpu/path",
                "100k q s", "q cpu s", "peak MiB", "answered", "arcs", "checksum");
    double prevCpu = 0;
    int prevN = 0;
    for (int n : sizes) {
        double bestIns = 1e30, bestQ = 1e30, bestInsCpu = 1e30, bestQCpu = 1e30;
        long peak = 0;
        int answered = 0, objects = 0, arcs = 0, got = 0;
        unsigned sum = 0, firstSum = 0;
        bool agree = true;
        // The large sizes run once; smaller ones take the best of three.
        const int runs = n >= 50000 ? 1 : 3;
        for (int r = 0; r < runs; ++r) {
            int fd[2];
            if (pipe(fd)) return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                // The child's stdout becomes the pipe, and this survives the exec, so RunOne can
                // simply print.
                dup2(fd[1], 1);
                close(fd[0]);
                const std::string ns = std::to_string(n);
                execl(argv[0], argv[0], "one", file, ns.c_str(), static_cast<char*>(nullptr));
                // Reached only if the exec fails. _exit skips the flushing of stdio, which would
                // otherwise send a copy of the parent's buffered table text into the pipe.
                _exit(127);
            }
            // The parent must give up its own write end before reading, or a child that dies
            // silently would leave the read waiting for ever.
            close(fd[1]);
            char buf[512] = {0};
            const ssize_t len = read(fd[0], buf, sizeof buf - 1);
            close(fd[0]);
            int status = 0;
            waitpid(pid, &status, 0);
            double ins = 0, q = 0, insCpu = 0, qCpu = 0;
            long kb = 0;
            // Only a complete line of ten fields counts; a run that failed leaves the best values
            // untouched.
            if (len > 0 && std::sscanf(buf, "%d %lf %lf %ld %d %d %d %lf %lf %u", &got, &ins, &q, &kb, &answered,
                                       &objects, &arcs, &insCpu, &qCpu, &sum) == 10) {
                // Each column takes its own minimum, so the times in one row may come from
                // different runs. Memory takes the maximum instead.
                bestIns = std::min(bestIns, ins);
                bestQ = std::min(bestQ, q);
                bestInsCpu = std::min(bestInsCpu, insCpu);
                bestQCpu = std::min(bestQCpu, qCpu);
                peak = std::max(peak, kb);
                if (r == 0) firstSum = sum;
                agree = agree && sum == firstSum;
            }
        }
        std::printf("%7d %10.3f %10.3f %12.1f %10.3f %10.3f %9.1f %9d %9d %10u%s\n", got, bestIns, bestInsCpu,
                    bestInsCpu / got * 1e6, bestQ, bestQCpu, static_cast<double>(peak) / 1024.0, answered, arcs, sum,
                    agree ? "" : " (runs disagree)");
        // Compares with the previous row. Cost that is linear in the paths gives two equal
        // factors; x25 for x10 paths would mean that the cost per path grew 2.5 times.
        if (prevN > 0)
            std::printf("        growth of insert cpu x%.2f for x%.2f paths\n", bestInsCpu / prevCpu,
                        static_cast<double>(got) / prevN);
        prevCpu = bestInsCpu;
        prevN = got;
        std::fflush(stdout);
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
