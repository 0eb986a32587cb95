// Crossing detection: which pairs of segments of a spath set are tested, with
// box trees, known-simple ranges and the adjacency tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Intersect.h"
#include "TENG/TENG_PathAna.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

struct BoxNode {
    int leaf;
    int first_child;
    int nchildren;
    int spath;
    int seg;
    TENG_Box box;
};

struct TreeWork {
    std::vector<BoxNode> nodes;
    TENG_Geometry* set = nullptr;
    TENG_IsectTol tol{};
};

TENG_Box SegmentBox(const TENG_Geometry& g, int abs, double margin) {
    const TENG_Segment& s = g.Seg(abs);
    TENG_Box b;
    if (s.part > 0)
        line_part_box(g.Line(s.part), b);
    else
        cubic_part_box(g.Cubic(-s.part), 1, b);
    b.xmin -= margin;
    b.xmax += margin;
    b.ymin -= margin;
    b.ymax += margin;
    return b;
}

bool BoxesMeet(const TENG_Box& a, const TENG_Box& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Groups the nodes [from, to) level by level, fan-out f, until one root; returns it.
int GroupLevels(std::vector<BoxNode>& nodes, int from, int to, int fanout) {
    while (to - from > 1) {
        const int levelStart = static_cast<int>(nodes.size());
        for (int i = from; i < to; i += fanout) {
            const int n = std::min(fanout, to - i);
            BoxNode p{0, i, n, -1, -1, TENG_EmptyBox};
            for (int j = i; j < i + n; ++j) box_union(nodes[static_cast<std::size_t>(j)].box, p.box);
            nodes.push_back(p);
        }
        from = levelStart;
        to = static_cast<int>(nodes.size());
    }
    return from;
}

int BuildTree(TreeWork& w, int first, int last, double margin) {
    std::vector<int> roots;
    for (int s = first; s <= last; ++s) {
        const TENG_SpathHead& h = w.set->Head(s);
        if (h.nsegs <= 0) continue;
        const int from = static_cast<int>(w.nodes.size());
        for (int k = 0; k < h.nsegs; ++k)
            w.nodes.push_back({1, -1, 0, s, k, SegmentBox(*w.set, h.first_seg + k, margin)});
        const int to = static_cast<int>(w.nodes.size());
        const int fanout = h.nsegs <= 24 ? std::max(h.nsegs, 2) : 2;
        roots.push_back(GroupLevels(w.nodes, from, to, fanout));
    }
    if (roots.empty()) return -1;
    if (roots.size() == 1) return roots[0];
    const int from = static_cast<int>(w.nodes.size());
    for (int r : roots) w.nodes.push_back(w.nodes[static_cast<std::size_t>(r)]);
    return GroupLevels(w.nodes, from, static_cast<int>(w.nodes.size()), 2);
}

void TestLeaves(TreeWork& w, const BoxNode& a, const BoxNode& b) {
    while (!test_segment_pair(a.spath, a.seg, b.spath, b.seg, *w.set, w.set->crossings, w.tol))
        w.set->crossings.Reserve(w.set->crossings.Allocated() + 500);
}

void PairTest(TreeWork& w, int ai, int bi) {
    const BoxNode a = w.nodes[static_cast<std::size_t>(ai)];
    const BoxNode b = w.nodes[static_cast<std::size_t>(bi)];
    if (a.leaf && b.leaf) {
        TestLeaves(w, a, b);
        return;
    }
    const int na = a.leaf ? 1 : a.nchildren, nb = b.leaf ? 1 : b.nchildren;
    for (int i = 0; i < na; ++i) {
        const int ci = a.leaf ? ai : a.first_child + i;
        for (int j = 0; j < nb; ++j) {
            const int cj = b.leaf ? bi : b.first_child + j;
            if (BoxesMeet(w.nodes[static_cast<std::size_t>(ci)].box, w.nodes[static_cast<std::size_t>(cj)].box))
                PairTest(w, ci, cj);
        }
    }
}

void SelfTest(TreeWork& w, int ni) {
    const BoxNode n = w.nodes[static_cast<std::size_t>(ni)];
    if (n.leaf) return;
    for (int i = 0; i < n.nchildren; ++i) {
        const int c = n.first_child + i;
        if (!w.nodes[static_cast<std::size_t>(c)].leaf) SelfTest(w, c);
        for (int j = i + 1; j < n.nchildren; ++j) {
            const int d = n.first_child + j;
            if (BoxesMeet(w.nodes[static_cast<std::size_t>(c)].box, w.nodes[static_cast<std::size_t>(d)].box))
                PairTest(w, c, d);
        }
    }
}

// Range of spath s: its index in the range list, or -1.
int RangeOf(const std::vector<int>& ranges, int s) {
    for (std::size_t r = 0; r + 1 < ranges.size(); r += 2)
        if (s >= ranges[r] && s <= ranges[r + 1]) return static_cast<int>(r / 2);
    return -1;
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
    std::vector<double> a;
    for (int i = 0; i < count; ++i) {
        if (TENG_Len2(v[i]) < D2) return 0;
        if (std::fabs(v[i].x) < 1e-20 && std::fabs(v[i].y) < 1e-20) return 0;
        a.push_back(Angle(v[i]));
    }
    if (a.empty()) return 0;
    std::sort(a.begin(), a.end());
    // The smallest sector holding all directions is the complement of the largest gap.
    double bestGap = a.front() + 2 * kPi - a.back();
    std::size_t at = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const double gap = a[i] - a[i - 1];
        if (gap > bestGap) {
            bestGap = gap;
            at = i;
        }
    }
    start = a[at];
    end = at == 0 ? a.back() : a[at - 1];
    if (end < start) start -= 2 * kPi;
    return 1;
}

int adjacent_lines_diverge(const TENG_LinePart& l1, const TENG_LinePart& l2, int whichEnd, double D) {
    // whichEnd 1: l1's end is l2's start; 0: l1's start is l2's end.
    const TENG_Point a = TENG_LineStart(l1), b = TENG_LineEnd(l1);
    const double len = std::sqrt(TENG_Len2(b - a));
    if (len < D) return 0;
    const TENG_Point far = whichEnd ? TENG_LineEnd(l2) : TENG_LineStart(l2);
    const double dist = std::fabs(TENG_Cross(far - a, b - a)) / len;
    return dist >= D ? 1 : 0;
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
    if (A.part > 0 && B.part > 0)
        ok = intersect_lines(set.Line(A.part), set.Line(B.part), n, out, room, tol);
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
    for (int i = 0; i < n; ++i) {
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

void find_crossings(TENG_SpathSet& set, double tol, double eps, double sst, double ost, int clipFlag, int ownFlag,
                    const int* rangesIn) {
    std::vector<int> ranges;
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
    set.crossings.Reset();
    if (set.crossings.Allocated() < 600) set.crossings.Reserve(600);
    const int n = set.nspaths;
    TreeWork w;
    // A tree of m leaves with fan-out 2 or more has fewer than 2m nodes; roots are copied once more.
    w.nodes.reserve(static_cast<std::size_t>(2 * set.segs.count + 4 * n + 4));
    w.set = &set;
    w.tol = {tol, eps, sst, ost, 0.01};
    const double D = tol * std::max(sst, ost);
    const double margin = D / 2;

    // Spath-level mode for many spath pairs.
    bool spathLevel = false;
    if (static_cast<long long>(n) * n >= 400) {
        long long outside = 0;
        for (int s = 0; s < n; ++s)
            if (RangeOf(ranges, s) < 0) ++outside;
        long long pairs = n * outside, earlier = 0;
        for (std::size_t r = 0; r + 1 < ranges.size(); r += 2) {
            const long long size = ranges[r + 1] - ranges[r] + 1;
            pairs += earlier * size;
            earlier += size;
        }
        spathLevel = pairs >= 400;
    }
    int polled = 0;
    if (spathLevel) {
        struct Tree {
            int root;
            bool range;
        };
        std::vector<Tree> trees;
        int s = 0;
        while (s < n) {
            const int r = RangeOf(ranges, s);
            int e = s;
            if (r >= 0) {
                e = std::min(ranges[static_cast<std::size_t>(2 * r + 1)], n - 1);
            } else {
                while (e + 1 < n && RangeOf(ranges, e + 1) < 0) ++e;
            }
            const int root = BuildTree(w, s, e, margin);
            if (root >= 0) trees.push_back({root, r >= 0});
            s = e + 1;
        }
        for (std::size_t t = 0; t < trees.size(); ++t) {
            if (!trees[t].range) SelfTest(w, trees[t].root);
            for (std::size_t u = t + 1; u < trees.size(); ++u)
                if (BoxesMeet(w.nodes[static_cast<std::size_t>(trees[t].root)].box,
                              w.nodes[static_cast<std::size_t>(trees[u].root)].box))
                    PairTest(w, trees[t].root, trees[u].root);
            if (++polled % 100 == 0) TENG_PollCancel();
        }
        return;
    }
    const bool useTrees = n >= 2 || (n == 1 && set.Head(0).nsegs >= 8);
    std::vector<int> roots(static_cast<std::size_t>(n), -1);
    if (useTrees)
        for (int s = 0; s < n; ++s) roots[static_cast<std::size_t>(s)] = BuildTree(w, s, s, margin);
    for (int j = 0; j < n; ++j) {
        const int rj = RangeOf(ranges, j);
        const TENG_SpathHead& hj = set.Head(j);
        if (rj < 0) {
            if (useTrees) {
                if (roots[static_cast<std::size_t>(j)] >= 0) SelfTest(w, roots[static_cast<std::size_t>(j)]);
            } else {
                for (int k = 0; k < hj.nsegs; ++k)
                    for (int l = k + 1; l < hj.nsegs; ++l)
                        while (!test_segment_pair(j, k, j, l, set, set.crossings, w.tol))
                            set.crossings.Reserve(set.crossings.Allocated() + 500);
            }
        }
        int i = j + 1;
        if (rj >= 0) i = ranges[static_cast<std::size_t>(2 * rj + 1)] + 1;
        for (; i < n; ++i) {
            if (useTrees) {
                const int a = roots[static_cast<std::size_t>(j)], b = roots[static_cast<std::size_t>(i)];
                if (a >= 0 && b >= 0 &&
                    BoxesMeet(w.nodes[static_cast<std::size_t>(a)].box, w.nodes[static_cast<std::size_t>(b)].box))
                    PairTest(w, a, b);
            } else {
                const TENG_SpathHead& hi = set.Head(i);
                for (int k = 0; k < hj.nsegs; ++k)
                    for (int l = 0; l < hi.nsegs; ++l)
                        while (!test_segment_pair(j, k, i, l, set, set.crossings, w.tol))
                            set.crossings.Reserve(set.crossings.Allocated() + 500);
            }
        }
    }
}
