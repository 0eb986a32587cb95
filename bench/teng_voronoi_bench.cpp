// Construction time of the Voronoi builder for closed contours of 1 000,
// 10 000 and 100 000 segment sites (random star-shaped polygons with reflex
// and convex corners), best of several runs, with the machine load. A
// sample of diagram vertices is checked against a brute-force nearest-site
// search so that a fast wrong answer does not pass.
//
//   teng_voronoi_bench            the whole table
//   teng_voronoi_bench N [RUNS]   one size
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

void MakeStar(TENG_Voronoi& v, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(0.55, 1.0);
    const double R = 10.0 * n;  // edges of a few units: every sharp reflex corner is chamfered
    std::vector<TENG_Point> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rad = R * r(rng);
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

int main(int argc, char** argv) {
    if (argc >= 2) return RunSize(std::atoi(argv[1]), argc >= 3 ? std::atoi(argv[2]) : 5);
    int rc = 0;
    for (int n : {1000, 10000, 100000}) rc |= RunSize(n, n >= 100000 ? 3 : 5);
    return rc;
}
