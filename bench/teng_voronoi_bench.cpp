// Construction time of the Voronoi builder for closed contours of about
// 1 000, 10 000 and 100 000 segment sites (wavy rings with random reflex and
// convex corners), best of several runs, with the machine load. A
// sample of diagram vertices is checked against a brute-force nearest-site
// search so that a fast wrong answer does not pass.
//
//   teng_voronoi_bench            the whole table
//   teng_voronoi_bench N [RUNS]   one size
//   teng_voronoi_bench sweep N COUNT   COUNT differently seeded stars, checked
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TENG/TENG_Voronoi.h"

namespace {

std::string Load() {
    std::ifstream f("/proc/loadavg");
    std::string s;
    std::getline(f, s);
    return s;
}

// A closed outline of n corners: a wavy ring whose corners are shifted at
// random by up to half an edge length, so that about half of them are reflex
// (a point site each, or a chamfer) and half convex, with no needles. With
// VORONOI_BENCH_RMIN set, the corners are at independent random radii
// between RMIN and 1 instead: a star of needles, the hard case.
void MakeStar(TENG_Voronoi& v, int n, unsigned seed) {
    std::mt19937 rng(seed);
    const char* env = std::getenv("VORONOI_BENCH_RMIN");
    const double R = 10.0 * n;
    const double edge = 2 * M_PI * R / n;
    std::uniform_real_distribution<double> needle(env ? std::atof(env) : 0.55, 1.0);
    std::uniform_real_distribution<double> jitter(-0.5 * edge, 0.5 * edge);
    std::vector<TENG_Point> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rad = env ? R * needle(rng) : R * (1 + 0.1 * std::sin(7 * a)) + jitter(rng);
        p.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    v.vor_reset();
    const int n0 = v.sites.count;
    for (int i = 0; i < n; ++i)
        v.vor_add_segment(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % n)], n0);
    v.vor_close_contour(n0, v.sites.count - 1, 0.3);
    v.contours.Append(TENG_VorContour{n0, 1});
    v.inputSites = v.siteCount = v.sites.count;
    v.contourCount = 1;
}

double SiteDistance(const TENG_VorSite& s, TENG_Point p) {
    if (!(s.flags & TENG_VorSegment)) return std::hypot(p.x - s.sx, p.y - s.sy);
    const double dx = s.ex - s.sx, dy = s.ey - s.sy, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - s.sx) * dx + (p.y - s.sy) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - s.sx - t * dx, p.y - s.sy - t * dy);
}

// Checks up to 200 vertices spread over the sites; returns the worst error
// relative to the clearance, or -1 when nothing could be checked.
double Check(const TENG_Voronoi& v) {
    double worst = 0;
    int checked = 0;
    const int step = std::max(1, v.inputSites / 200);
    for (int s = 0; s < v.inputSites; s += step) {
        const int p = v.Site(s).head;
        if (p < 0) continue;
        const TENG_VorPiece& pc = v.Piece(p);
        const TENG_VorBisector& b = v.Bis(pc.bis);
        if (std::fabs(pc.t1) >= 1e49) continue;
        const TENG_Point X = TENG_Voronoi::vor_bisector_point(b, pc.t1);
        const double da = SiteDistance(v.Site(b.a), X), db = SiteDistance(v.Site(b.b), X);
        double best = 1e300;
        for (int k = 0; k < v.inputSites; ++k) best = std::min(best, SiteDistance(v.Site(k), X));
        const double scale = std::max(1.0, da);
        worst = std::max({worst, std::fabs(da - db) / scale, std::max(0.0, std::min(da, db) - best) / scale});
        ++checked;
    }
    return checked ? worst : -1;
}

int RunSize(int n, int runs) {
    TENG_Voronoi v;
    double best = 1e300;
    int segs = 0, pts = 0, ok = 1;
    for (int r = 0; r < runs; ++r) {
        MakeStar(v, n, 1234u + static_cast<unsigned>(n));
        segs = pts = 0;
        for (int s = 0; s < v.inputSites; ++s) (v.IsSegment(s) ? segs : pts)++;
        const auto t0 = std::chrono::steady_clock::now();
        const int res = v.vor_solve(0, 1);
        const auto t1 = std::chrono::steady_clock::now();
        ok = ok && res == 1;
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    const double err = ok ? Check(v) : -1;
    std::printf("%8d polygon corners: %7d segment + %7d point sites  solve %s  best of %d: %9.4f s  "
                "(%6.2f us/site)  worst relative error %.2e  load %s\n",
                n, segs, pts, ok ? "ok    " : "FAILED", runs, best, 1e6 * best / (segs + pts), err, Load().c_str());
    return ok ? 0 : 1;
}

}  // namespace

// Solves COUNT stars of N corners with different seeds; prints the failures.
int Sweep(int n, int count) {
    TENG_Voronoi v;
    int failed = 0;
    for (int k = 0; k < count; ++k) {
        MakeStar(v, n, static_cast<unsigned>(k));
        if (v.vor_solve(0, 1) != 1) {
            std::printf("seed %d: solve failed\n", k);
            ++failed;
            continue;
        }
        const double err = Check(v);
        if (err > 1e-9) {
            std::printf("seed %d: relative error %.3g\n", k, err);
            ++failed;
        }
    }
    std::printf("%d corners: %d of %d failed\n", n, failed, count);
    return failed ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "sweep") return Sweep(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 2) return RunSize(std::atoi(argv[1]), argc >= 3 ? std::atoi(argv[2]) : 5);
    int rc = 0;
    for (int n : {1000, 10000, 100000}) rc |= RunSize(n, n >= 100000 ? 3 : 5);
    return rc;
}
