// Crossing detection: which pairs of segments of a spath set are tested, and
// the test of one pair with the adjacency rules.
//
// The segments go into the cells of a uniform grid, each into the cells that it
// passes through widened by half the working distance (with room for
// rounding); two segments are tested when they share a cell, their widened
// boxes meet, they do not lie in one known-simple range and, both straight,
// neither lies wholly to one side of the other beyond twice the working
// distance. Pairs that give records lie within the working distance of each
// other, and so share at least the cell of the middle of their nearest points. The pairs are tested in the order of their first segment, then of
// their second (table order), whatever the grid's cells.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Intersect.h"
#include "TENG/TENG_PathAna.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

bool BoxesMeet(const TENG_Box& a, const TENG_Box& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// A box with a NaN (or infinite both ways) meets no other: its segment goes into no cell.
bool BoxPlaced(const TENG_Box& b) { return !std::isnan(b.xmin + b.xmax + b.ymin + b.ymax); }

bool BoxFinite(const TENG_Box& b) {
    return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax);
}

[[noreturn]] void TooManyCrossings(long long count) {
    GLIB_THROW(TENG_Exception, 1227001,
               "The outline has too many crossings to analyse (more than " << count << " crossing records or pairs).");
}

// True when two straight segments lie so far apart that they give no record: both
// ends of one farther than r from the line of the other, on one side of it. A
// record needs points of each within the tolerance of the other's line, or a
// crossing of the two within rounding of their ends.
bool LinesApart(const TENG_LinePart& a, const TENG_LinePart& b, double r) {
    auto apart = [r](const TENG_LinePart& p, const TENG_LinePart& q) {
        const double dx = p.x1 - p.x0, dy = p.y1 - p.y0;
        const double l2 = dx * dx + dy * dy;
        if (!(l2 > 0)) return false;
        const double c0 = dx * (q.y0 - p.y0) - dy * (q.x0 - p.x0);
        const double c1 = dx * (q.y1 - p.y0) - dy * (q.x1 - p.x0);
        const double lim = r * r * l2;
        return ((c0 > 0 && c1 > 0) || (c0 < 0 && c1 < 0)) && c0 * c0 > lim && c1 * c1 > lim;
    };
    return apart(a, b) || apart(b, a);
}

double Angle(TENG_Point v) { return std::atan2(v.y, v.x); }

// True when angle a lies inside [s, e] (or inside after turning by 2π).
bool InSector(double a, double s, double e) {
    for (double t : {a, a + 2 * kPi, a - 2 * kPi})
        if (t >= s && t <= e) return true;
    return false;
}
}  // namespace

int direction_sector(const TENG_Point* v, int count, double D2, double& start, double& end) {
    if (count <= 0) return 0;
    // The angles, in place for the few directions of a cubic's control points.
    double onStack[8];
    std::vector<double> more;
    if (count > 8) more.resize(static_cast<std::size_t>(count));
    double* const a = count > 8 ? more.data() : onStack;
    const std::size_t n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        if (TENG_Len2(v[i]) < D2) return 0;
        if (std::fabs(v[i].x) < 1e-20 && std::fabs(v[i].y) < 1e-20) return 0;
        a[i] = Angle(v[i]);
    }
    // Sorted in place: a cubic's three directions (the finite coordinates give no NaN).
    if (n > 8) {
        std::sort(a, a + n);
    } else {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i; j > 0 && a[j] < a[j - 1]; --j) std::swap(a[j], a[j - 1]);
    }
    // The smallest sector holding all directions is the complement of the largest gap.
    double bestGap = a[0] + 2 * kPi - a[n - 1];
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double gap = a[i] - a[i - 1];
        if (gap > bestGap) {
            bestGap = gap;
            at = i;
        }
    }
    start = a[at];
    end = at == 0 ? a[n - 1] : a[at - 1];
    if (end < start) start -= 2 * kPi;
    return 1;
}

namespace {
// adjacent_lines_diverge given l1's start a, its run ab = b - a and ab's squared
// length, and the far end of l2: the crossing detection has them at hand.
[[gnu::always_inline]] inline int LinesDivergeFrom(TENG_Point a, TENG_Point ab, double len2,
                                                                      TENG_Point far, double D) {
    const double cross = TENG_Cross(far - a, ab);
    // Clear cases, the squares apart by far more than rounding, are decided
    // without the root and the division (every pair of consecutive segments
    // of a set comes here); the rest, and sizes near the ends of the range,
    // as below.
    const double D2 = D * D, lim = D2 * len2, c2 = cross * cross;
    if (D2 > 1e-280 && D2 < 1e280 && lim > 1e-280 && lim < 1e280) {
        if (len2 < D2 * (1 - 1e-9) || c2 < lim * (1 - 1e-9)) return 0;
        if (len2 > D2 * (1 + 1e-9) && c2 > lim * (1 + 1e-9)) return 1;
    }
    const double len = std::sqrt(len2);
    if (len < D) return 0;
    const double dist = std::fabs(cross) / len;
    return dist >= D ? 1 : 0;
}
}  // namespace

int adjacent_lines_diverge(const TENG_LinePart& l1, const TENG_LinePart& l2, int whichEnd, double D) {
    // whichEnd 1: l1's end is l2's start; 0: l1's start is l2's end.
    const TENG_Point a = TENG_LineStart(l1), b = TENG_LineEnd(l1);
    const TENG_Point ab = b - a;
    const TENG_Point far = whichEnd ? TENG_LineEnd(l2) : TENG_LineStart(l2);
    return LinesDivergeFrom(a, ab, TENG_Len2(ab), far, D);
}

int adjacent_line_cubic_diverge(const TENG_LinePart& line, const TENG_CubicPart& c, int whichEnd, double D) {
    // whichEnd 1: the line's end is the cubic's start; 0: the cubic's end is the line's start.
    const TENG_Point shared = whichEnd ? TENG_LineEnd(line) : TENG_LineStart(line);
    const TENG_Point other = whichEnd ? TENG_LineStart(line) : TENG_LineEnd(line);
    const TENG_Point lv = other - shared;
    if (TENG_Len2(lv) < D * D) return 0;
    TENG_Point v[3];
    if (whichEnd) {
        v[0] = c.P(1) - shared;
        v[1] = c.P(2) - shared;
        v[2] = c.P(3) - shared;
    } else {
        v[0] = c.P(2) - shared;
        v[1] = c.P(1) - shared;
        v[2] = c.P(0) - shared;
    }
    double s = 0, e = 0;
    if (!direction_sector(v, 3, D * D, s, e)) return 0;
    return InSector(Angle(lv), s - D, e + D) ? 0 : 1;
}

int adjacent_cubics_diverge(const TENG_CubicPart& c1, const TENG_CubicPart& c2, int whichEnd, double D) {
    // whichEnd 1: c1's end is c2's start; 0: c2's end is c1's start.
    const TENG_Point shared = whichEnd ? c1.P(3) : c1.P(0);
    TENG_Point v1[3], v2[3];
    for (int i = 0; i < 3; ++i) {
        v1[i] = (whichEnd ? c1.P(2 - i) : c1.P(i + 1)) - shared;
        v2[i] = (whichEnd ? c2.P(i + 1) : c2.P(2 - i)) - shared;
    }
    double s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    if (!direction_sector(v1, 3, D * D, s1, e1) || !direction_sector(v2, 3, D * D, s2, e2)) return 0;
    s1 -= D;
    e1 += D;
    const bool firstWider = (e1 - s1) >= (e2 - s2);
    const double ws = firstWider ? s1 : s2, we = firstWider ? e1 : e2;
    const double ns = firstWider ? s2 : s1, ne = firstWider ? e2 : e1;
    return (!InSector(ns, ws, we) && !InSector(ne, ws, we)) ? 1 : 0;
}

int test_segment_pair(int sa, int ka, int sb, int kb, TENG_Geometry& set, TENG_GVec& records,
                      const TENG_IsectTol& tol) {
    if (sa == sb && ka == kb) return 1;
    if (sb < sa || (sa == sb && kb < ka)) {
        std::swap(sa, sb);
        std::swap(ka, kb);
    }
    const TENG_SpathHead& ha = set.Head(sa);
    const TENG_Segment& A = set.Seg(ha.first_seg + ka);
    const TENG_Segment& B = set.Seg(set.Head(sb).first_seg + kb);
    bool consecutive = false, wrap = false;
    if (sa == sb) {
        consecutive = kb - ka == 1;
        wrap = ka == 0 && kb == ha.nsegs - 1 && ha.nsegs > 1;
        if (consecutive != wrap) {
            const double Dp = tol.opposite_side * tol.scale;
            int diverge = 0;
            // In the consecutive case A's end is B's start; wrapped, B's end is A's start.
            if (A.part > 0 && B.part > 0) {
                diverge = consecutive ? adjacent_lines_diverge(set.Line(A.part), set.Line(B.part), 1, Dp)
                                      : adjacent_lines_diverge(set.Line(A.part), set.Line(B.part), 0, Dp);
            } else if (A.part > 0 && B.part <= 0) {
                diverge = consecutive ? adjacent_line_cubic_diverge(set.Line(A.part), set.Cubic(-B.part), 1, Dp)
                                      : adjacent_line_cubic_diverge(set.Line(A.part), set.Cubic(-B.part), 0, Dp);
            } else if (A.part <= 0 && B.part > 0) {
                // The line is B: in the consecutive case B's start is A's end (the line's start is the
                // cubic's end); wrapped, B's end is A's start.
                diverge = consecutive ? adjacent_line_cubic_diverge(set.Line(B.part), set.Cubic(-A.part), 0, Dp)
                                      : adjacent_line_cubic_diverge(set.Line(B.part), set.Cubic(-A.part), 1, Dp);
            } else {
                diverge = consecutive ? adjacent_cubics_diverge(set.Cubic(-A.part), set.Cubic(-B.part), 1, Dp)
                                      : adjacent_cubics_diverge(set.Cubic(-B.part), set.Cubic(-A.part), 1, Dp);
            }
            if (diverge) return 1;
        }
    }
    const int room = records.Allocated() - records.count;
    if (room < 4) return 0;
    TENG_Crossing* out = records.Data<TENG_Crossing>() + records.count;
    int n = 0;
    int ok;
    // The records of straight pairs come named; the others are named below.
    const bool lines = A.part > 0 && B.part > 0;
    if (lines)
        ok = intersect_lines_of(set.Line(A.part), set.Line(B.part), TENG_PartIds{{sa, sb}, {ka, kb}}, n, out, room, tol);
    else if (A.part <= 0 && B.part > 0)
        ok = intersect_cubic_line(set.Cubic(-A.part), set.Line(B.part), 1, n, out, room, tol);
    else if (A.part > 0 && B.part <= 0)
        ok = intersect_cubic_line(set.Cubic(-B.part), set.Line(A.part), 2, n, out, room, tol);
    else
        ok = intersect_cubics(set.Cubic(-A.part), set.Cubic(-B.part), n, out, room, tol);
    if (!ok) return 0;
    auto removeAt = [&](int i, int m) {
        for (int j = i; j + m < n; ++j) out[j] = out[j + m];
        n -= m;
    };
    if (consecutive) {
        for (int i = n - 1; i >= 0; --i) {
            const TENG_Crossing& r = out[i];
            if (r.dir == 2 && r.bpart[1].k == 1 && r.l[1] < 1e-9 && i + 1 < n) {
                removeAt(i, 2);
                continue;
            }
            if (r.dir == 1 || r.dir == -1) {
                if (r.bpart[0].k == r.bpart[0].n && r.bpart[1].k == 1) removeAt(i, 1);
                break;
            }
        }
    }
    // A spath of two segments shares both of their ends: both trivial meetings go.
    if (wrap && n > 0) {
        const TENG_Crossing& r = out[0];
        if ((r.dir >= -1 && r.dir <= 1) && r.bpart[0].k == 1 && r.bpart[1].k == r.bpart[1].n) removeAt(0, 1);
        for (int i = 0; i < n; ++i) {
            if (out[i].dir == 2) {
                if (out[i].bpart[0].k == 1 && out[i].l[0] < 1e-9 && i + 1 < n) removeAt(i, 2);
                break;
            }
        }
    }
    for (int i = 0; i < n && !lines; ++i) {
        out[i].spath[0] = sa;
        out[i].seg[0] = ka;
        out[i].spath[1] = sb;
        out[i].seg[1] = kb;
        out[i].cldl = -1;
        out[i].partner = -1;
    }
    records.count += n;
    return 1;
}

namespace {
// The uniform grid: square cells of side c from (x0, y0), nx by ny of them.
// Places beyond it fall into its outer cells, which reach on without end: the
// grid covers the bulk of the segments, and a few far away do not spread the
// rest over a few cells.
struct CrossingGrid {
    double x0 = 0, y0 = 0, c = 1, inv = 1;
    int nx = 1, ny = 1;

    static int Index(double v, double origin, double inv, int n) {
        const double f = std::floor((v - origin) * inv);
        if (!(f > 0)) return 0;
        return f >= n - 1 ? n - 1 : static_cast<int>(f);
    }
    int Col(double x) const { return Index(x, x0, inv, nx); }
    int Row(double y) const { return Index(y, y0, inv, ny); }
    double ColLo(int k) const { return k == 0 ? -std::numeric_limits<double>::infinity() : x0 + k * c; }
    double ColHi(int k) const { return k == nx - 1 ? std::numeric_limits<double>::infinity() : x0 + (k + 1) * c; }
    double RowLo(int k) const { return k == 0 ? -std::numeric_limits<double>::infinity() : y0 + k * c; }
    double RowHi(int k) const { return k == ny - 1 ? std::numeric_limits<double>::infinity() : y0 + (k + 1) * c; }
};

// The lists of the detection, kept with the set from one detection to the next so
// that the analyses of a driver take no fresh memory for them; storage beyond
// kKeptDetectionBytes goes back when a detection is done.
struct DetectionLists : TENG_WorkRecord {
    std::vector<int> ranges;
    std::vector<int> spathRange;               // per spath: its range, -1 outside every range
    std::vector<int> segSpath, segIndex;       // per absolute segment: spath (-1: not in the set) and index
    std::vector<TENG_Box> boxes;               // per absolute segment, widened by h
    std::vector<std::uint32_t> cellStart;      // per cell: its first entry (one more at the end)
    std::vector<std::int32_t> entries;         // segments of the cells, cell by cell, ascending
    std::vector<std::int32_t> seen;            // per absolute segment: the last segment that met it
    std::vector<std::int32_t> partners;        // the partners of the segment under test
    std::vector<int> inSet;                    // the set's segments, ascending
    std::vector<double> xs, ys;                // the middles of their boxes
    std::vector<std::uint32_t> fillAt;         // per cell: the next entry to fill, then to walk
    std::vector<std::uint32_t> cellsOf;        // the cells of the set's segments, segment by segment
    std::vector<std::uint32_t> cellsOfStart;   // per segment of the set: its first cell there

    void Release() {
        for (std::vector<int>* v : {&ranges, &spathRange, &segSpath, &segIndex, &inSet}) std::vector<int>().swap(*v);
        for (std::vector<std::int32_t>* v : {&entries, &seen, &partners}) std::vector<std::int32_t>().swap(*v);
        for (std::vector<double>* v : {&xs, &ys}) std::vector<double>().swap(*v);
        for (std::vector<std::uint32_t>* v : {&cellStart, &fillAt, &cellsOf, &cellsOfStart})
            std::vector<std::uint32_t>().swap(*v);
        std::vector<TENG_Box>().swap(boxes);
    }
    std::size_t Bytes() const {
        return (ranges.capacity() + spathRange.capacity() + segSpath.capacity() + segIndex.capacity() +
                inSet.capacity()) * sizeof(int) +
               boxes.capacity() * sizeof(TENG_Box) +
               (cellStart.capacity() + fillAt.capacity() + cellsOf.capacity() + cellsOfStart.capacity()) *
                   sizeof(std::uint32_t) +
               (entries.capacity() + seen.capacity() + partners.capacity()) * sizeof(std::int32_t) +
               (xs.capacity() + ys.capacity()) * sizeof(double);
    }
};
constexpr std::size_t kKeptDetectionBytes = std::size_t{1} << 20;

// The merge ranges of a detection: those given (pairs of first and last spath, ended by a
// negative value), else the operands that are known to be simple (flag 0).
void MergeRanges(const TENG_SpathSet& set, int clipFlag, int ownFlag, const int* rangesIn, std::vector<int>& ranges) {
    if (rangesIn) {
        for (int i = 0; rangesIn[i] >= 0 && rangesIn[i + 1] >= 0; i += 2) {
            ranges.push_back(rangesIn[i]);
            ranges.push_back(rangesIn[i + 1]);
        }
    } else {
        if (clipFlag == 0 && set.nclip >= 1) {
            ranges.push_back(0);
            ranges.push_back(set.nclip - 1);
        }
        if (ownFlag == 0 && set.nclip < set.nspaths) {
            ranges.push_back(set.nclip);
            ranges.push_back(set.nspaths - 1);
        }
    }
}

// Value at quantile q (0..1) of v, which is reordered.
double Quantile(std::vector<double>& v, double q) {
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Segments a cell holds, about: the cost of registering a segment in its cells
// against that of looking at every pair in a cell.
constexpr double kSegmentsPerCell = 4;

// A grid of about one cell per kSegmentsPerCell segments over the bulk of the
// boxes (the middle 98 % of their centres, each way), with cells no smaller than
// the widening h.
CrossingGrid MakeGrid(DetectionLists& L, double h) {
    std::vector<double>& xs = L.xs;
    std::vector<double>& ys = L.ys;
    const std::vector<TENG_Box>& boxes = L.boxes;
    xs.clear();
    ys.clear();
    for (int a : L.inSet) {
        const TENG_Box& b = boxes[static_cast<std::size_t>(a)];
        if (!BoxFinite(b)) continue;
        xs.push_back(0.5 * (b.xmin + b.xmax));
        ys.push_back(0.5 * (b.ymin + b.ymax));
    }
    CrossingGrid g;
    if (xs.size() < 8) return g;
    const double n = static_cast<double>(xs.size());
    const double xlo = Quantile(xs, 0.01), xhi = Quantile(xs, 0.99);
    const double ylo = Quantile(ys, 0.01), yhi = Quantile(ys, 0.99);
    const double w = xhi - xlo, hgt = yhi - ylo;
    const double cells = std::max(1.0, n / kSegmentsPerCell);
    double c = w > 0 && hgt > 0 ? std::sqrt(w * hgt / cells) : std::max(w, hgt) / cells;
    c = std::max(c, h);
    if (!(c > 0) || !std::isfinite(c) || !std::isfinite(w) || !std::isfinite(hgt)) return g;
    // Twice as many cells at most (and a few more for rounding).
    const double most = 2 * cells + 16;
    double nx = std::floor(w / c) + 1, ny = std::floor(hgt / c) + 1;
    if (nx * ny > most) {
        const double grow = std::sqrt(nx * ny / most);
        c *= grow;
        nx = std::floor(w / c) + 1;
        ny = std::floor(hgt / c) + 1;
    }
    g.x0 = xlo;
    g.y0 = ylo;
    g.c = c;
    g.inv = 1 / c;
    g.nx = static_cast<int>(std::min(nx, most));
    g.ny = static_cast<int>(std::min(ny, most / g.nx));
    g.ny = std::max(g.ny, 1);
    return g;
}

// Calls cell(index) for every cell that segment a, widened by h, passes through
// (its box's cells for a curve or an infinite box; a straight segment column by
// column, or row by row when steep, each with the stretch of the widened segment
// over that column or row). A cell comes once.
template <class Cell>
void ForCells(const TENG_Geometry& set, int a, const TENG_Box& box, double h, const CrossingGrid& g, Cell&& cell) {
    if (g.nx == 1 && g.ny == 1) {
        cell(0);
        return;
    }
    const int c0 = g.Col(box.xmin), c1 = g.Col(box.xmax), r0 = g.Row(box.ymin), r1 = g.Row(box.ymax);
    const TENG_Segment& s = set.Seg(a);
    if (s.part <= 0 || c0 == c1 || r0 == r1 || !BoxFinite(box)) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cell(r * g.nx + c);
        return;
    }
    const TENG_LinePart& l = set.Line(s.part);
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    const bool steep = std::fabs(dy) > std::fabs(dx);
    // Along u (x, or y when steep) the segment runs from u0 to u1; v is the other way.
    const double ua = steep ? l.y0 : l.x0, va = steep ? l.x0 : l.y0;
    const double du = steep ? dy : dx, dv = steep ? dx : dy;
    const double umin = std::min(ua, ua + du), umax = std::max(ua, ua + du);
    const double slope = dv / du;
    const int k0 = steep ? r0 : c0, k1 = steep ? r1 : c1;
    for (int k = k0; k <= k1; ++k) {
        // The strip's stretch of the widened box, and the segment's places within h of it.
        const double lo = std::max(steep ? g.RowLo(k) : g.ColLo(k), umin - h) - h;
        const double hi = std::min(steep ? g.RowHi(k) : g.ColHi(k), umax + h) + h;
        const double p = std::max(lo, umin), q = std::min(hi, umax);
        if (!(p <= q)) continue;
        const double vp = va + (p - ua) * slope, vq = va + (q - ua) * slope;
        const double v0 = std::min(vp, vq) - h, v1 = std::max(vp, vq) + h;
        if (steep) {
            for (int c = g.Col(v0), ce = g.Col(v1); c <= ce; ++c) cell(k * g.nx + c);
        } else {
            for (int r = g.Row(v0), re = g.Row(v1); r <= re; ++r) cell(r * g.nx + k);
        }
    }
}

// What a detection works with.
struct Detection {
    TENG_SpathSet& set;
    DetectionLists& lists;
    TENG_IsectTol tol;
    double reach = 0;
    double h = 0;
    int stopAt = 0;     // overlap records at which the detection may stop (0: never)
    int overlaps = 0;   // overlap records made so far
    long long tested = 0;
    long long recordCap = 0;  // records beyond which the outline is too deep to analyse
};

// The crossing records an outline of `segs` segments may have before its
// analysis is given up: outlines of many parts laid over one another (an
// outline grown far beyond the gaps between its hundreds of parts) cross each
// other at every layer, and every stage after the detection pays for each
// record again, the deeper the layers the more. Real outlines stay far below
// kCrossingsPerSegment records a segment; the floor leaves small outlines of
// any shape (a star of 700 points) to the analysis.
constexpr long long kCrossingsPerSegment = 16;
constexpr long long kCrossingCapFloor = 1LL << 18;

// Tests one pair of segments into the set's crossing table, growing the table
// as the records need, within the engine's limit. True when the detection may
// stop: it holds enough overlap records (and more than 1000 in all), since the
// analysis then drops them and detects again with smaller side tolerances.
bool TestPair(Detection& d, int sa, int ka, int sb, int kb) {
    TENG_SpathSet& set = d.set;
    const int before = set.crossings.count;
    while (!test_segment_pair(sa, ka, sb, kb, set, set.crossings, d.tol)) {
        // A pair gives a few records at most; the table doubles (from 500 entries at
        // least) up to the limit.
        const int limit = TENG_Engine().crossingRecordLimit;
        const long long want = std::min<long long>(std::max(set.crossings.Allocated(), 500),
                                                   static_cast<long long>(limit) + 64 - set.crossings.count);
        if (want <= set.crossings.Allocated() - set.crossings.count) TooManyCrossings(limit);
        set.crossings.ReserveExact(static_cast<int>(want));
    }
    if (++d.tested % 4096 == 0) TENG_PollCancel();
    if (set.crossings.count > d.recordCap) {
        set.overworked = 1;
        return true;
    }
    if (d.stopAt <= 0) return false;
    for (int i = before; i < set.crossings.count; ++i)
        if (set.crossings.At<TENG_Crossing>(i).dir > 1) ++d.overlaps;
    return d.overlaps >= d.stopAt && set.crossings.count > 1000;
}

// The set's segments (absolute indices, ascending) with their spaths, indices and
// widened boxes; the reach from the working distance and the extent of the set.
void TakeSegments(Detection& d, double D, double eps) {
    TENG_SpathSet& set = d.set;
    DetectionLists& L = d.lists;
    const std::size_t nsegs = static_cast<std::size_t>(std::max(set.segs.count, 0));
    L.segSpath.assign(nsegs, -1);
    L.segIndex.assign(nsegs, 0);
    L.boxes.resize(nsegs);
    std::vector<int>& inSet = L.inSet;
    inSet.clear();
    double extent = 0;
    for (int s = 0; s < set.nspaths; ++s) {
        const TENG_SpathHead& head = set.Head(s);
        for (int k = 0; k < head.nsegs; ++k) {
            const int a = head.first_seg + k;
            if (a < 0 || a >= set.segs.count) continue;
            L.segSpath[static_cast<std::size_t>(a)] = s;
            L.segIndex[static_cast<std::size_t>(a)] = k;
            const TENG_Segment& sg = set.Seg(a);
            TENG_Box& b = L.boxes[static_cast<std::size_t>(a)];
            if (sg.part > 0)
                line_part_box(set.Line(sg.part), b);
            else
                cubic_part_box(set.Cubic(-sg.part), 1, b);
            for (double v : {b.xmin, b.xmax, b.ymin, b.ymax})
                if (std::isfinite(v)) extent = std::max(extent, std::fabs(v));
            inSet.push_back(a);
        }
    }
    std::sort(inSet.begin(), inSet.end());
    inSet.erase(std::unique(inSet.begin(), inSet.end()), inSet.end());
    // Pairs that give records lie within D of each other: their boxes widened by
    // half of it meet. Straight pairs farther apart than twice D lie apart. The
    // rest covers rounding.
    const double rounding = 1e3 * eps + 1e-9 * extent;
    d.reach = 2 * D + rounding;
    d.h = D / 2 + rounding;
    for (int a : inSet) {
        TENG_Box& b = L.boxes[static_cast<std::size_t>(a)];
        b.xmin -= d.h;
        b.xmax += d.h;
        b.ymin -= d.h;
        b.ymax += d.h;
    }
}

// Fills the grid's cells with the segments, ascending in every cell, and keeps
// the cells of each segment (by its place in the set's list).
void FillCells(Detection& d, const CrossingGrid& g) {
    DetectionLists& L = d.lists;
    const std::vector<int>& inSet = L.inSet;
    const std::size_t ncells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    L.cellsOf.clear();
    L.cellsOfStart.resize(inSet.size() + 1);
    for (std::size_t i = 0; i < inSet.size(); ++i) {
        L.cellsOfStart[i] = static_cast<std::uint32_t>(L.cellsOf.size());
        const TENG_Box& box = L.boxes[static_cast<std::size_t>(inSet[i])];
        if (BoxPlaced(box))
            ForCells(d.set, inSet[i], box, d.h, g, [&](int cell) { L.cellsOf.push_back(static_cast<std::uint32_t>(cell)); });
    }
    L.cellsOfStart[inSet.size()] = static_cast<std::uint32_t>(L.cellsOf.size());
    L.cellStart.assign(ncells + 1, 0);
    for (std::uint32_t cell : L.cellsOf) ++L.cellStart[cell + 1];
    for (std::size_t c = 0; c < ncells; ++c) L.cellStart[c + 1] += L.cellStart[c];
    L.entries.resize(L.cellStart[ncells]);
    std::vector<std::uint32_t>& at = L.fillAt;
    at.assign(L.cellStart.begin(), L.cellStart.end() - 1);
    for (std::size_t i = 0; i < inSet.size(); ++i)
        for (std::uint32_t k = L.cellsOfStart[i]; k < L.cellsOfStart[i + 1]; ++k) L.entries[at[L.cellsOf[k]]++] = inSet[i];
}

// The detection: every segment with each later segment it shares a cell with
// that may give records, in table order. True when it stopped early (enough
// overlaps).
bool Detect(Detection& d, double D, double eps) {
    TENG_SpathSet& set = d.set;
    DetectionLists& L = d.lists;
    TakeSegments(d, D, eps);
    const std::vector<int>& inSet = L.inSet;
    if (inSet.size() < 2) return false;
    const CrossingGrid g = MakeGrid(L, d.h);
    FillCells(d, g);
    L.seen.assign(L.segSpath.size(), -1);
    // Per cell, the place of the next segment to walk: segments are walked in
    // the order the cells hold them, so a segment finds its own entry there and
    // the later segments after it.
    std::vector<std::uint32_t>& next = L.fillAt;
    next.assign(L.cellStart.begin(), L.cellStart.end() - 1);
    for (std::size_t i = 0; i < inSet.size(); ++i) {
        const int a = inSet[i];
        const std::size_t ai = static_cast<std::size_t>(a);
        const TENG_Box& ba = L.boxes[ai];
        const int sa = L.segSpath[ai];
        const int ra = L.spathRange[static_cast<std::size_t>(sa)];
        const TENG_Segment& A = set.Seg(a);
        L.partners.clear();
        for (std::uint32_t k = L.cellsOfStart[i]; k < L.cellsOfStart[i + 1]; ++k) {
            const std::uint32_t cell = L.cellsOf[k];
            const std::uint32_t last = L.cellStart[cell + 1];
            for (std::uint32_t e = ++next[cell]; e < last; ++e) {
                const int b = L.entries[e];
                const std::size_t bi = static_cast<std::size_t>(b);
                if (L.seen[bi] == a) continue;
                L.seen[bi] = a;
                const int sb = L.segSpath[bi];
                if (ra >= 0 && L.spathRange[static_cast<std::size_t>(sb)] == ra) continue;
                if (!BoxesMeet(ba, L.boxes[bi])) continue;
                const TENG_Segment& B = set.Seg(b);
                if (A.part > 0 && B.part > 0 && LinesApart(set.Line(A.part), set.Line(B.part), d.reach)) continue;
                L.partners.push_back(b);
            }
        }
        if ((i + 1) % 4096 == 0) TENG_PollCancel();
        std::sort(L.partners.begin(), L.partners.end());
        for (int b : L.partners) {
            const std::size_t bi = static_cast<std::size_t>(b);
            if (TestPair(d, sa, L.segIndex[ai], L.segSpath[bi], L.segIndex[bi])) return true;
        }
    }
    return false;
}
}  // namespace

void find_crossings(TENG_SpathSet& set, double tol, double eps, double sst, double ost, int clipFlag, int ownFlag,
                    const int* rangesIn) {
    DetectionLists& lists = work_record<DetectionLists>(set);
    struct GiveBack {
        DetectionLists& lists;
        ~GiveBack() {
            if (lists.Bytes() > kKeptDetectionBytes) lists.Release();
        }
    } giveBack{lists};
    lists.ranges.clear();
    MergeRanges(set, clipFlag, ownFlag, rangesIn, lists.ranges);
    lists.spathRange.assign(static_cast<std::size_t>(std::max(set.nspaths, 0)), -1);
    // A spath in two ranges counts in the first.
    for (std::size_t r = lists.ranges.size(); r >= 2; r -= 2)
        for (int s = std::max(lists.ranges[r - 2], 0); s <= std::min(lists.ranges[r - 1], set.nspaths - 1); ++s)
            lists.spathRange[static_cast<std::size_t>(s)] = static_cast<int>(r / 2 - 1);
    // A second attempt (the detection again at reduced side tolerances after an early
    // stop) fills the storage the first one grew, which it seldom outgrows. The
    // storage it leaves unused goes back when it is done.
    set.crossings.Empty(set.second_attempt ? static_cast<std::size_t>(-1) : TENG_kKeptAnalysisBytes);
    if (set.crossings.Allocated() < 600) set.crossings.Reserve(600);
    Detection d{set, lists, {tol, eps, sst, ost, 0.01}};
    d.stopAt = std::max(TENG_Engine().crossingOverlapStop, 0);
    d.recordCap = std::max(kCrossingCapFloor, kCrossingsPerSegment * std::max(set.segs.count, 0));
    // Stopped early: the caller drops these records and detects again, or, when
    // the set is marked overworked, gives the analysis up.
    if (Detect(d, tol * std::max(sst, ost), eps)) return;
    // Storage of more than twice the records (grown by an earlier detection) goes
    // back, so that the stages after this one find it free.
    TENG_GVec& t = set.crossings;
    const std::size_t held = static_cast<std::size_t>(t.Allocated()) * static_cast<std::size_t>(t.ElementSize());
    if (held > TENG_kKeptAnalysisBytes && t.count < t.Allocated() / 2) t.Trim();
}
