// Crossing detection: which pairs of segments of a spath set are tested, with
// box trees for small sets, an ordered sweep for large ones, known-simple
// ranges and the adjacency tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Intersect.h"
#include "TENG/TENG_PathAna.h"

namespace {
// The box-tree nodes a hint of the analysis size reserves room for, at most (bytes).
constexpr std::size_t kMostHintedNodeBytes = (std::size_t{1792} << 10) - 16;
constexpr double kPi = 3.14159265358979323846;

// A node of a box tree: a leaf (one segment, no children) or a group of
// consecutive nodes. 48 bytes, so that more of a tree stays in the caches.
struct BoxNode {
    int first_child;
    int nchildren;  // 0 for a leaf
    int spath;
    int seg;
    TENG_Box box;
    bool leaf() const { return nchildren == 0; }
};
static_assert(sizeof(BoxNode) == 48);

struct TreeWork {
    std::vector<BoxNode> nodes;
    TENG_Geometry* set = nullptr;
    TENG_IsectTol tol{};
    // Straight leaves farther apart than this give no record (twice the larger side
    // tolerance, with room for rounding).
    double lineReach = 0;
};

// Inline: the grid takes the boxes of all segments, straight ones as a rule, more
// than once.
inline TENG_Box SegmentBox(const TENG_Geometry& g, int abs, double margin) {
    const TENG_Segment& s = g.Seg(abs);
    TENG_Box b;
    if (s.part > 0) [[likely]]
        line_part_box(g.Line(s.part), b);
    else
        cubic_part_box(g.Cubic(-s.part), 1, b);
    b.xmin -= margin;
    b.xmax += margin;
    b.ymin -= margin;
    b.ymax += margin;
    return b;
}

// Without branches between the four sides: the walks test many boxes, and which
// side fails first is hard to foretell.
bool BoxesMeet(const TENG_Box& a, const TENG_Box& b) {
    return (a.xmin <= b.xmax) & (b.xmin <= a.xmax) & (a.ymin <= b.ymax) & (b.ymin <= a.ymax);
}

[[noreturn]] void TooManyCrossings(long long count) {
    GLIB_THROW(TENG_Exception, 1227001,
               "The outline has too many crossings to analyse (more than " << count << " crossing records or pairs).");
}

struct EnoughOverlaps {};

// Counts the overlap records of the set's crossing table from `before` on, and stops
// the detection once there are enough of them.
inline void WatchOverlaps(TENG_Geometry& set, int before) {
    TENG_OverlapWatch& watch = set.overlap_watch;
    if (watch.stopAt <= 0) return;
    const TENG_GVec& records = set.crossings;
    for (int i = before; i < records.count; ++i)
        if (records.At<TENG_Crossing>(i).dir > 1) ++watch.seen;
    if (watch.seen >= watch.stopAt && records.count > 1000) throw EnoughOverlaps{};
}

// Tests one pair of segments into the set's crossing table, growing the table
// as the records need, within the engine's limit.
void TestPair(TENG_Geometry& set, int sa, int ka, int sb, int kb, const TENG_IsectTol& tol) {
    const int before = set.crossings.count;
    while (!test_segment_pair(sa, ka, sb, kb, set, set.crossings, tol)) {
        // A pair gives a few records at most; the table doubles (from 500 entries at
        // least) up to the limit. Exactly so: the grow step of the table, which doubles
        // too, would have it grow fourfold, and leave the room unused.
        const int limit = TENG_Engine().crossingRecordLimit;
        const long long want = std::min<long long>(std::max(set.crossings.Allocated(), 500),
                                                   static_cast<long long>(limit) + 64 - set.crossings.count);
        if (want <= set.crossings.Allocated() - set.crossings.count) TooManyCrossings(limit);
        set.crossings.ReserveExact(static_cast<int>(want));
    }
    WatchOverlaps(set, before);
}

// The records of straight segments of two spaths (the earlier spath first) that
// meet(ids, count, records, room) writes into the table, where it has room; where it
// has not, or meet gives up, TestPair. Inline in the tree walk's leaves and in the
// grid's visits.
template <class Meet>
[[gnu::always_inline]] inline void TestLinesWith(TENG_Geometry& set, int sa, int ka, int sb, int kb,
                                                                    const TENG_IsectTol& tol, Meet&& meet) {
    TENG_GVec& records = set.crossings;
    const int before = records.count;
    const int room = records.Allocated() - before;
    int n = 0;
    if (room < 4 || !meet(TENG_PartIds{{sa, sb}, {ka, kb}}, n, records.Data<TENG_Crossing>() + before, room)) {
        TestPair(set, sa, ka, sb, kb, tol);
        return;
    }
    records.count = before + n;
    WatchOverlaps(set, before);
}

// TestPair of straight segments of two spaths: what test_segment_pair does for them
// (the earlier spath first), without the calls.
[[gnu::always_inline]] inline void TestLinePair(TENG_Geometry& set, int sa, int ka, int pa, int sb,
                                                                   int kb, int pb, const TENG_IsectTol& tol) {
    if (sb < sa) {
        std::swap(sa, sb);
        std::swap(ka, kb);
        std::swap(pa, pb);
    }
    TestLinesWith(set, sa, ka, sb, kb, tol, [&](const TENG_PartIds& ids, int& n, TENG_Crossing* out, int room) {
        return intersect_lines_of(set.Line(pa), set.Line(pb), ids, n, out, room, tol);
    });
}

// TestLinePair where the first segment of the pair (the earlier spath's, or the
// first given of one spath) has its values made already: the grid's visits test
// one segment against many.
[[gnu::always_inline]] inline void TestFirstLinePair(TENG_Geometry& set, const TENG_FirstLine& first,
                                                                        int sa, int ka, int sb, int kb, int pb,
                                                                        const TENG_IsectTol& tol) {
    TestLinesWith(set, sa, ka, sb, kb, tol, [&](const TENG_PartIds& ids, int& n, TENG_Crossing* out, int room) {
        return intersect_first_line(first, set.Line(pb), ids, n, out, room);
    });
}

// Groups the nodes [from, to) level by level, fan-out f, until one root; returns it.
int GroupLevels(std::vector<BoxNode>& nodes, int from, int to, int fanout) {
    while (to - from > 1) {
        const int levelStart = static_cast<int>(nodes.size());
        for (int i = from; i < to; i += fanout) {
            const int n = std::min(fanout, to - i);
            BoxNode p{i, n, -1, -1, TENG_EmptyBox};
            for (int j = i; j < i + n; ++j) box_union(nodes[static_cast<std::size_t>(j)].box, p.box);
            nodes.push_back(p);
        }
        from = levelStart;
        to = static_cast<int>(nodes.size());
    }
    return from;
}

int BuildTree(TreeWork& w, int first, int last, double margin) {
    // The tree of one spath: its root, or -1 for a spath without segments.
    auto spathTree = [&](int s) {
        const TENG_SpathHead& h = w.set->Head(s);
        if (h.nsegs <= 0) return -1;
        const int from = static_cast<int>(w.nodes.size());
        for (int k = 0; k < h.nsegs; ++k)
            w.nodes.push_back({-1, 0, s, k, SegmentBox(*w.set, h.first_seg + k, margin)});
        const int to = static_cast<int>(w.nodes.size());
        const int fanout = h.nsegs <= 24 ? std::max(h.nsegs, 2) : 2;
        return GroupLevels(w.nodes, from, to, fanout);
    };
    // A single spath's tree is the whole tree (the small sets have a tree per spath).
    if (first == last) return spathTree(first);
    std::vector<int> roots;
    for (int s = first; s <= last; ++s) {
        const int root = spathTree(s);
        if (root >= 0) roots.push_back(root);
    }
    if (roots.empty()) return -1;
    if (roots.size() == 1) return roots[0];
    const int from = static_cast<int>(w.nodes.size());
    for (int r : roots) w.nodes.push_back(w.nodes[static_cast<std::size_t>(r)]);
    return GroupLevels(w.nodes, from, static_cast<int>(w.nodes.size()), 2);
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

// One side of LinesApartFlat: both ends of a segment farther than r from the line
// of p, on one side of it. The sums of p are made once, for tests against many.
struct ApartFrom {
    double x0, y0, dx, dy, l2, lim;
    ApartFrom(const TENG_LinePart& p, double r)
        : x0(p.x0), y0(p.y0), dx(p.x1 - p.x0), dy(p.y1 - p.y0), l2(dx * dx + dy * dy), lim(r * r * l2) {}
    bool Apart(const TENG_LinePart& q) const {
        const double c0 = dx * (q.y0 - y0) - dy * (q.x0 - x0);
        const double c1 = dx * (q.y1 - y0) - dy * (q.x1 - x0);
        return (l2 > 0) & (((c0 > 0) & (c1 > 0)) | ((c0 < 0) & (c1 < 0))) & (c0 * c0 > lim) & (c1 * c1 > lim);
    }
};

// The test the grid makes of straight segment a's straight partners b: their boxes,
// each widened by near, meet, and neither lies apart from the other (LinesApartFlat
// at reach). The box of a widened, its line and its sums are made once; the
// partners come by the tens of thousands, about half of them turned away.
struct StraightPartners {
#if defined(__SSE2__)
    // Both sides of a test at once, a's line against b's ends in the lower half and
    // b's line against a's ends in the upper: the same operations as the plain
    // test, two at a time.
    __m128d a0, a1, aAcross, boxMin, boxMax, nearBy, l2a, rr;
    StraightPartners(const TENG_LinePart& a, const TENG_Box& box, double near, double reach)
        : a0(_mm_set_pd(a.y0, a.x0)),
          a1(_mm_set_pd(a.y1, a.x1)),
          aAcross(_mm_set_pd(a.x1 - a.x0, a.y1 - a.y0)),
          boxMin(_mm_set_pd(box.ymin, box.xmin)),
          boxMax(_mm_set_pd(box.ymax, box.xmax)),
          nearBy(_mm_set1_pd(near)),
          l2a(_mm_set_sd((a.x1 - a.x0) * (a.x1 - a.x0) + (a.y1 - a.y0) * (a.y1 - a.y0))),
          rr(_mm_set1_pd(reach * reach)) {}
    bool Keep(const TENG_LinePart& b) const {
        const __m128d b0 = _mm_loadu_pd(&b.x0), b1 = _mm_loadu_pd(&b.x1);
        const __m128d meet = _mm_and_pd(_mm_cmple_pd(_mm_sub_pd(_mm_min_pd(b0, b1), nearBy), boxMax),
                                        _mm_cmple_pd(boxMin, _mm_add_pd(_mm_max_pd(b0, b1), nearBy)));
        // (dx, dy) of b, and (dy, dx) to multiply the places by.
        const __m128d bd = _mm_sub_pd(b1, b0);
        const __m128d bAcross = _mm_shuffle_pd(bd, bd, 1);
        // For each end, (x dy, y dx) of its place from the other's first end; the
        // cross product is the upper less the lower.
        const __m128d a0b0 = _mm_mul_pd(_mm_sub_pd(b0, a0), aAcross), a0b1 = _mm_mul_pd(_mm_sub_pd(b1, a0), aAcross);
        const __m128d b0a0 = _mm_mul_pd(_mm_sub_pd(a0, b0), bAcross), b0a1 = _mm_mul_pd(_mm_sub_pd(a1, b0), bAcross);
        const __m128d c0 = _mm_sub_pd(_mm_unpackhi_pd(a0b0, b0a0), _mm_unpacklo_pd(a0b0, b0a0));
        const __m128d c1 = _mm_sub_pd(_mm_unpackhi_pd(a0b1, b0a1), _mm_unpacklo_pd(a0b1, b0a1));
        const __m128d bSq = _mm_mul_pd(bd, bd);
        const __m128d l2 = _mm_unpacklo_pd(l2a, _mm_add_sd(bSq, _mm_unpackhi_pd(bSq, bSq)));
        const __m128d lim = _mm_mul_pd(rr, l2);
        const __m128d zero = _mm_setzero_pd();
        const __m128d oneSide = _mm_or_pd(_mm_and_pd(_mm_cmpgt_pd(c0, zero), _mm_cmpgt_pd(c1, zero)),
                                          _mm_and_pd(_mm_cmplt_pd(c0, zero), _mm_cmplt_pd(c1, zero)));
        const __m128d far = _mm_and_pd(_mm_cmpgt_pd(_mm_mul_pd(c0, c0), lim), _mm_cmpgt_pd(_mm_mul_pd(c1, c1), lim));
        const __m128d apart = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(l2, zero), oneSide), far);
        return (_mm_movemask_pd(meet) == 3) & (_mm_movemask_pd(apart) == 0);
    }
#else
    const TENG_LinePart& a;
    TENG_Box box;
    double near, reach;
    ApartFrom fromA;
    StraightPartners(const TENG_LinePart& la, const TENG_Box& ba, double n, double r)
        : a(la), box(ba), near(n), reach(r), fromA(la, r) {}
    bool Keep(const TENG_LinePart& b) const {
        // Without branches that the many pairs lying apart would mispredict.
        const bool meet = (std::min(b.x0, b.x1) - near <= box.xmax) & (box.xmin <= std::max(b.x0, b.x1) + near) &
                          (std::min(b.y0, b.y1) - near <= box.ymax) & (box.ymin <= std::max(b.y0, b.y1) + near);
        return meet & !(fromA.Apart(b) | ApartFrom(b, reach).Apart(a));
    }
#endif
};

// LinesApart, the same answer computed without branches.
inline bool LinesApartFlat(const TENG_LinePart& a, const TENG_LinePart& b, double r) {
    return ApartFrom(a, r).Apart(b) | ApartFrom(b, r).Apart(a);
}

// How segments ka < kb of a spath of n segments meet: 1 where ka's end is kb's start
// (kb = ka + 1), 0 where kb's end is ka's start (its last and its first), -1 where
// they are no neighbours, or the two segments of a spath of two, which share both ends.
inline int NeighbourEnd(int n, int ka, int kb) {
    const bool consecutive = kb - ka == 1, wrap = ka == 0 && kb == n - 1 && n > 1;
    return consecutive == wrap ? -1 : consecutive ? 1 : 0;
}

// True when segments ka < kb (A and B) of a spath of n segments are neighbours
// along it (kb = ka + 1, or its last and its first), both straight, and run apart
// from their common end: test_segment_pair gives them no record, by this same first
// test. The two segments of a spath of two share both ends and are left to it.
inline bool NeighbourLinesDiverge(const TENG_Geometry& g, int n, int ka, int kb, const TENG_Segment& A,
                                                     const TENG_Segment& B, const TENG_IsectTol& tol) {
    const int end = NeighbourEnd(n, ka, kb);
    if (end < 0 || A.part <= 0 || B.part <= 0) return false;
    return adjacent_lines_diverge(g.Line(A.part), g.Line(B.part), end, tol.opposite_side * tol.scale) != 0;
}

void TestLeaves(TreeWork& w, const BoxNode& a, const BoxNode& b) {
    const TENG_Geometry& g = *w.set;
    const TENG_Segment& sa = g.Seg(g.Head(a.spath).first_seg + a.seg);
    const TENG_Segment& sb = g.Seg(g.Head(b.spath).first_seg + b.seg);
    if (sa.part > 0 && sb.part > 0) {
        // Neighbours along one spath, both straight, that run apart from their common end
        // give no record: the first test test_segment_pair makes, here without the calls
        // (every corner of every spath comes here).
        if (a.spath == b.spath) {
            const bool aFirst = a.seg < b.seg;
            if (NeighbourLinesDiverge(g, g.Head(a.spath).nsegs, aFirst ? a.seg : b.seg, aFirst ? b.seg : a.seg, aFirst ? sa : sb,
                                      aFirst ? sb : sa, w.tol))
                return;
        }
        // Long slanting lines have large boxes that meet many others; most such pairs lie apart.
        if (LinesApartFlat(g.Line(sa.part), g.Line(sb.part), w.lineReach)) return;
        if (a.spath != b.spath) {
            TestLinePair(*w.set, a.spath, a.seg, sa.part, b.spath, b.seg, sb.part, w.tol);
            return;
        }
    }
    TestPair(*w.set, a.spath, a.seg, b.spath, b.seg, w.tol);
}

// Walks the pairs of leaves under nodes a and b whose boxes meet, a's children
// before b's, both sides descending together.
void PairTest(TreeWork& w, int ai, int bi) {
    const BoxNode* nodes = w.nodes.data();
    const BoxNode& a = nodes[ai];
    const BoxNode& b = nodes[bi];
    if (a.leaf() && b.leaf()) {
        TestLeaves(w, a, b);
        return;
    }
    if (a.leaf()) {
        for (int j = b.first_child; j < b.first_child + b.nchildren; ++j) {
            const BoxNode& cj = nodes[j];
            if (!BoxesMeet(a.box, cj.box)) continue;
            if (cj.leaf())
                TestLeaves(w, a, cj);
            else
                PairTest(w, ai, j);
        }
        return;
    }
    for (int i = a.first_child; i < a.first_child + a.nchildren; ++i) {
        const BoxNode& ci = nodes[i];
        if (b.leaf()) {
            if (!BoxesMeet(ci.box, b.box)) continue;
            if (ci.leaf())
                TestLeaves(w, ci, b);
            else
                PairTest(w, i, bi);
            continue;
        }
        for (int j = b.first_child; j < b.first_child + b.nchildren; ++j) {
            const BoxNode& cj = nodes[j];
            if (!BoxesMeet(ci.box, cj.box)) continue;
            if (ci.leaf() && cj.leaf())
                TestLeaves(w, ci, cj);
            else
                PairTest(w, i, j);
        }
    }
}

void SelfTest(TreeWork& w, int ni) {
    const BoxNode* nodes = w.nodes.data();
    const BoxNode& n = nodes[ni];
    if (n.leaf()) return;
    for (int i = 0; i < n.nchildren; ++i) {
        const int c = n.first_child + i;
        if (!nodes[c].leaf()) SelfTest(w, c);
        for (int j = i + 1; j < n.nchildren; ++j) {
            const int d = n.first_child + j;
            if (BoxesMeet(nodes[c].box, nodes[d].box)) PairTest(w, c, d);
        }
    }
}

// The reach beyond which straight leaves lie apart, from the extent of the trees.
void SetLineReach(TreeWork& w, double extent) {
    const double D = w.tol.scale * std::max(w.tol.same_side, w.tol.opposite_side);
    w.lineReach = 2 * D + 1e3 * w.tol.eps + 1e-9 * extent;
    if (!std::isfinite(w.lineReach)) w.lineReach = std::numeric_limits<double>::infinity();
}
void SetLineReach(TreeWork& w, const int* roots, std::size_t n) {
    double extent = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int r = roots[i];
        if (r < 0) continue;
        const TENG_Box& b = w.nodes[static_cast<std::size_t>(r)].box;
        extent = std::max({extent, std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)});
    }
    SetLineReach(w, extent);
}

// Large sets of finite coordinates are swept; small ones go through the box
// trees, which cost less there (the engine context holds the size).
bool UseSweep(const TENG_Geometry& g) {
    const int from = std::max(2, TENG_Engine().crossingSweepFrom);
    if (g.segs.count < from) return false;
    int segs = 0;
    for (int s = 0; s < g.nspaths; ++s) {
        const TENG_SpathHead& h = g.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const TENG_Segment& sg = g.Seg(h.first_seg + k);
            ++segs;
            if (sg.part > 0) {
                const TENG_LinePart& l = g.Line(sg.part);
                for (double v : {l.x0, l.y0, l.x1, l.y1})
                    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
            } else {
                const TENG_CubicPart& c = g.Cubic(-sg.part);
                for (double v : {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3})
                    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
            }
        }
    }
    return segs >= from;
}

// The spath-level box trees, the same pairs met in the same order without walking
// the trees. A tree groups its spaths in their order, so that on outlines whose
// spaths lie about at random (the batches and merges of the batch driver) its
// upper boxes cover most of the set and the walk tests many boxes per pair of
// leaves that meet. Here the leaves whose boxes meet are found through a uniform
// grid, and each pair is given the place the walk would test it at: a leaf's
// path from its tree's root is the binary digits of its spath's rank among the
// tree's spaths, then the segment index as one digit (2 to 24 segments, one
// level of leaves) or as binary digits (more than 24), as BuildTree groups them.
// PairTest descends both sides a level at a time, children of the first before
// those of the second: its order is that of the two paths' digits interleaved
// level by level. SelfTest visits a child's own pairs before the pairs of that
// child with its later siblings.
namespace crossings_treeorder {

struct Leaf {
    TENG_Box box;
    int spath, seg, tree;
    int ownPairs;             // 1 when the tree's own pairs are tested (not a known-simple range)
    std::uint32_t rank;       // of the spath within its tree
    std::uint32_t segDigit;   // the segment index
    std::uint8_t topLevels;   // binary levels above the spath's root
    std::uint8_t segLevels;   // levels within the spath: 0, 1 (one digit of 5 bits) or binary ones
    std::uint8_t segWidth;    // bits of a digit within the spath: 5 or 1
};

// A pair found, with its place in the walk as one number: the walk's order is
// that of the keys.
struct Candidate {
    std::uint64_t key;
    int a, b;  // leaves, a first in the walk
};

double BoxArea(const TENG_Box& b) { return (b.xmax - b.xmin) * (b.ymax - b.ymin); }

// Levels of a binary grouping of n >= 1 nodes.
int BinaryLevels(int n) {
    int levels = 0;
    while ((1LL << levels) < n) ++levels;
    return levels;
}

int Depth(const Leaf& l) { return l.topLevels + l.segLevels; }

// The digit of a leaf's path at level t (1 is the level below the root), and its width.
std::uint32_t Digit(const Leaf& l, int t, int& width) {
    if (t <= l.topLevels) {
        width = 1;
        return (l.rank >> (l.topLevels - t)) & 1u;
    }
    const int u = t - l.topLevels;
    width = l.segWidth;
    if (l.segWidth == 5) return l.segDigit;
    return (l.segDigit >> (l.segLevels - u)) & 1u;
}

// Digits put one after the other from the top bit down. Digits of one width at
// one place in every key that agrees before them, so keys compare as the
// sequences of digits do.
struct KeyBits {
    std::uint64_t v = 0;
    int bits = 0;
    void Put(std::uint32_t digit, int width) {
        v = (v << width) | digit;
        bits += width;
    }
    std::uint64_t Aligned() const { return bits == 0 ? v : v << (64 - bits); }
};

// Both sides descend together from level `from` on.
void PutInterleaved(KeyBits& k, const Leaf& x, const Leaf& y, int from) {
    const int dx = Depth(x), dy = Depth(y);
    for (int t = from; t <= std::max(dx, dy); ++t) {
        int width = 0;
        if (t <= dx) {
            const std::uint32_t d = Digit(x, t, width);
            k.Put(d, width);
        }
        if (t <= dy) {
            const std::uint32_t d = Digit(y, t, width);
            k.Put(d, width);
        }
    }
}

// The place of the pair (x, y), x before y in the leaf order, in the walk: the
// trees in order, each with its own pairs (SelfTest) before its pairs with each
// later tree (PairTest), treeBits wide.
std::uint64_t PairKey(const Leaf& x, const Leaf& y, int treeBits) {
    KeyBits k;
    k.Put(static_cast<std::uint32_t>(x.tree), treeBits);
    if (x.tree != y.tree) {
        k.Put(1, 1);
        k.Put(static_cast<std::uint32_t>(y.tree), treeBits);
        PutInterleaved(k, x, y, 1);
        return k.Aligned();
    }
    k.Put(0, 1);
    for (int t = 1;; ++t) {
        int wx = 0, wy = 0;
        const std::uint32_t dx = Digit(x, t, wx), dy = Digit(y, t, wy);
        k.Put(dx, wx);
        if (dx == dy) {
            k.Put(0, 1);
            continue;
        }
        k.Put(1, 1);
        k.Put(dy, wy);
        PutInterleaved(k, x, y, t + 1);
        return k.Aligned();
    }
}

// Tests the pairs of segments that the walk of the spath-level trees (SelfTest of
// the trees outside the ranges, PairTest of every two trees) would test, in its
// order. Returns false, having tested nothing, where the grid does not suit the
// set (coordinates not finite, boxes over many cells, paths too deep for the key).
template <class Reach, class Test>
bool TestInWalkOrder(const TENG_Geometry& set, const std::vector<std::pair<int, int>>& treeSpaths,
                                        const std::vector<bool>& treeIsRange, double margin, Reach&& setReach,
                                        Test&& test) {
    // Spaths in an order that follows their places make trees whose walk meets few
    // boxes; there the walk is kept (0 from the engine: the grid whatever the order).
    // The order is judged by where the spaths start: the boxes of every eight starts
    // in a row, against the box of all starts, cover little of it when it follows
    // the places and much when the spaths lie about at random.
    if (TENG_Engine().crossingTreeGridFrom > 0) {
        double groupArea = 0;
        int groups = 0;
        TENG_Box all = TENG_EmptyBox;
        for (const auto& tree : treeSpaths) {
            TENG_Box group = TENG_EmptyBox;
            int inGroup = 0;
            for (int s = tree.first; s <= tree.second; ++s) {
                const TENG_SpathHead& h = set.Head(s);
                if (h.nsegs <= 0) continue;
                const TENG_Point p = segment_start_point(set.Seg(h.first_seg), set);
                extend_box(p.x, p.y, group);
                extend_box(p.x, p.y, all);
                if (++inGroup == 8) {
                    groupArea += BoxArea(group);
                    ++groups;
                    group = TENG_EmptyBox;
                    inGroup = 0;
                }
            }
            if (inGroup > 1) {
                groupArea += BoxArea(group);
                ++groups;
            }
        }
        if (!(groupArea > 0.25 * groups * BoxArea(all))) return false;
    }
    std::vector<Leaf> leaves;
    int maxBits = 0, maxDepth = 0;
    TENG_Box extent = TENG_EmptyBox;
    bool finite = true;
    for (std::size_t t = 0; t < treeSpaths.size(); ++t) {
        int spaths = 0;
        for (int s = treeSpaths[t].first; s <= treeSpaths[t].second; ++s)
            if (set.Head(s).nsegs > 0) ++spaths;
        const int top = spaths <= 1 ? 0 : BinaryLevels(spaths);
        std::uint32_t rank = 0;
        for (int s = treeSpaths[t].first; s <= treeSpaths[t].second; ++s) {
            const TENG_SpathHead& h = set.Head(s);
            if (h.nsegs <= 0) continue;
            const int segLevels = h.nsegs == 1 ? 0 : h.nsegs <= 24 ? 1 : BinaryLevels(h.nsegs);
            const int segWidth = h.nsegs <= 24 ? 5 : 1;
            maxBits = std::max(maxBits, top + segLevels * segWidth);
            maxDepth = std::max(maxDepth, top + segLevels);
            for (int k = 0; k < h.nsegs; ++k) {
                Leaf l{SegmentBox(set, h.first_seg + k, margin), s, k, static_cast<int>(t), treeIsRange[t] ? 0 : 1, rank,
                       static_cast<std::uint32_t>(k), static_cast<std::uint8_t>(top),
                       static_cast<std::uint8_t>(segLevels), static_cast<std::uint8_t>(segWidth)};
                finite = finite && std::isfinite(l.box.xmin) && std::isfinite(l.box.xmax) &&
                         std::isfinite(l.box.ymin) && std::isfinite(l.box.ymax);
                box_union(l.box, extent);
                leaves.push_back(l);
            }
            ++rank;
        }
    }
    // A key holds the trees, the digits of both paths and, for a tree's own pairs, a
    // flag per level the two paths share. Beyond 1e19 the trees' boxes, grown from
    // the empty box, are not the leaves' union.
    const double far = std::max({std::fabs(extent.xmin), std::fabs(extent.xmax), std::fabs(extent.ymin),
                                 std::fabs(extent.ymax)});
    const int treeBits = treeSpaths.size() <= 1 ? 0 : BinaryLevels(static_cast<int>(treeSpaths.size()));
    bool selfPairs = false;
    for (std::size_t t = 0; t < treeSpaths.size(); ++t) selfPairs = selfPairs || !treeIsRange[t];
    const int keyBits = 2 * treeBits + 1 + 2 * maxBits + (selfPairs ? maxDepth + 1 : 0);
    if (!finite || !(far < 1e19) || keyBits > 64) return false;
    const int nl = static_cast<int>(leaves.size());
    if (nl < 2) return false;
    setReach(far);

    // A grid of about one cell per two leaves over the extent, in the extent's proportions.
    const double w = extent.xmax - extent.xmin, h = extent.ymax - extent.ymin;
    const double cells = std::max(1.0, 0.5 * nl);
    int gx = 1, gy = 1;
    if (w > 0 && h > 0) {
        gx = static_cast<int>(std::clamp(std::sqrt(cells * w / h), 1.0, 1024.0));
        gy = static_cast<int>(std::clamp(std::sqrt(cells * h / w), 1.0, 1024.0));
    } else if (w > 0) {
        gx = static_cast<int>(std::clamp(cells, 1.0, 1024.0));
    } else if (h > 0) {
        gy = static_cast<int>(std::clamp(cells, 1.0, 1024.0));
    }
    const double fx = w > 0 ? gx / w : 0, fy = h > 0 ? gy / h : 0;
    // Cell index of a coordinate: monotone, so a point common to two boxes lies in a
    // cell that both boxes cover.
    auto cellX = [&](double x) { return static_cast<int>(std::clamp((x - extent.xmin) * fx, 0.0, gx - 1.0)); };
    auto cellY = [&](double y) { return static_cast<int>(std::clamp((y - extent.ymin) * fy, 0.0, gy - 1.0)); };
    std::vector<int> start;
    start.assign(static_cast<std::size_t>(gx) * static_cast<std::size_t>(gy) + 1, 0);
    long long entries = 0;
    for (const Leaf& l : leaves) {
        const int x0 = cellX(l.box.xmin), x1 = cellX(l.box.xmax), y0 = cellY(l.box.ymin), y1 = cellY(l.box.ymax);
        entries += static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
        if (entries > 16LL * nl + 4096) return false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++start[static_cast<std::size_t>(y * gx + x) + 1];
    }
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<int> cellLeaves;
    cellLeaves.resize(static_cast<std::size_t>(entries));
    {
        // Filled in leaf order, so every cell lists its leaves in the walk's leaf order.
        std::vector<int> fill;
        fill.assign(start.begin(), start.end() - 1);
        for (int i = 0; i < nl; ++i) {
            const Leaf& l = leaves[static_cast<std::size_t>(i)];
            const int x0 = cellX(l.box.xmin), x1 = cellX(l.box.xmax), y0 = cellY(l.box.ymin), y1 = cellY(l.box.ymax);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) cellLeaves[static_cast<std::size_t>(fill[static_cast<std::size_t>(y * gx + x)]++)] = i;
        }
    }
    std::vector<Candidate> found;
    for (int cy = 0; cy < gy; ++cy) {
        for (int cx = 0; cx < gx; ++cx) {
            const std::size_t c = static_cast<std::size_t>(cy * gx + cx);
            const int* list = cellLeaves.data() + start[c];
            const int m = start[c + 1] - start[c];
            for (int i = 0; i < m; ++i) {
                const Leaf& x = leaves[static_cast<std::size_t>(list[i])];
                for (int j = i + 1; j < m; ++j) {
                    const Leaf& y = leaves[static_cast<std::size_t>(list[j])];
                    if (x.tree == y.tree && !x.ownPairs) continue;
                    if (!BoxesMeet(x.box, y.box)) continue;
                    // Each meeting pair once: in the cell of the corner where both boxes begin.
                    if (cellX(std::max(x.box.xmin, y.box.xmin)) != cx || cellY(std::max(x.box.ymin, y.box.ymin)) != cy)
                        continue;
                    found.push_back({PairKey(x, y, treeBits), list[i], list[j]});
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Candidate& p, const Candidate& q) { return p.key < q.key; });
    for (const Candidate& p : found)
        test(leaves[static_cast<std::size_t>(p.a)], leaves[static_cast<std::size_t>(p.b)]);
    return true;
}
}  // namespace crossings_treeorder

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

// The ordered sweep. Box pairs grow with the square of the segment count where
// long segments lie side by side (a star of radial strands): every box meets a
// fixed share of all others. The sweep instead keeps the segments met by a
// moving line in their order along it, so that a pair is looked at only when
// the two become neighbours (they cross between two events) or when one ends
// within reach of the other (pairs closer than the tolerance without crossing
// have their least distance at an end of one of them).
//
// Every segment becomes one or more straight "pieces": a line is one piece; a
// cubic is halved until its control points lie within the tolerance of the
// chord, and each half is its chord widened by that distance. Pieces are put
// in three classes by direction (60 degrees each); every pair of classes is
// swept along the middle of their directions, so no piece of a sweep is
// steeper than 60 degrees against the sweep line, which bounds how far along
// the line a piece within reach of a point can be.
namespace crossings_sweep {

struct Piece {
    TENG_Point a, b;
    double r;  // the segment lies within r of the chord a-b
    int seg;   // absolute segment index
    int cls;   // direction class 0..2
};

double PointSegmentDistance(TENG_Point p, TENG_Point a, TENG_Point b) {
    const TENG_Point ab = b - a;
    const double L2 = TENG_Len2(ab);
    double t = L2 > 0 ? TENG_Dot(p - a, ab) / L2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::sqrt(TENG_Len2(p - (a + t * ab)));
}

int DirectionClass(TENG_Point a, TENG_Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return 0;
    double ang = std::atan2(dy, dx);  // (-pi, pi]
    if (ang < 0) ang += kPi;          // [0, pi]
    const int c = static_cast<int>(std::floor((ang + kPi / 6) / (kPi / 3)));
    return ((c % 3) + 3) % 3;
}

void HalveCubic(const TENG_CubicPart& c, TENG_CubicPart& l, TENG_CubicPart& r) {
    const TENG_Point p0 = c.P(0), p1 = c.P(1), p2 = c.P(2), p3 = c.P(3);
    const TENG_Point a = 0.5 * (p0 + p1), b = 0.5 * (p1 + p2), d = 0.5 * (p2 + p3);
    const TENG_Point e = 0.5 * (a + b), f = 0.5 * (b + d), m = 0.5 * (e + f);
    l.SetP(0, p0);
    l.SetP(1, a);
    l.SetP(2, e);
    l.SetP(3, m);
    r.SetP(0, m);
    r.SetP(1, f);
    r.SetP(2, d);
    r.SetP(3, p3);
}

void AddCubicPieces(std::vector<Piece>& out, const TENG_CubicPart& c, int seg, double flat, int depth) {
    const TENG_Point p0 = c.P(0), p3 = c.P(3);
    const double r = std::max(PointSegmentDistance(c.P(1), p0, p3), PointSegmentDistance(c.P(2), p0, p3));
    if (r <= flat || depth >= 8) {
        out.push_back({p0, p3, r, seg, DirectionClass(p0, p3)});
        return;
    }
    TENG_CubicPart l{}, rr{};
    HalveCubic(c, l, rr);
    AddCubicPieces(out, l, seg, flat, depth + 1);
    AddCubicPieces(out, rr, seg, flat, depth + 1);
}

// One piece in the frame of a sweep: u along the sweep, v across it, u0 <= u1.
struct Item {
    double u0, v0, u1, v1, s;
    int piece;
};

struct Event {
    double u;
    int type;  // 0 start, 1 crossing, 2 reach test at an end, 3 stop
    int a, b;  // items (b: the upper item of a crossing; for a reach test, 0 start end, 1 stop end)
};

// The events fixed before the sweep in 16 bytes: the type in the top bits of the
// code, then the item, then the end (0 start, 1 stop) of a reach test; sorted by
// place, then code.
struct FixedEvent {
    double u;
    std::uint64_t code;
};
constexpr std::uint64_t FixedCode(int type, int item, int end) {
    return (static_cast<std::uint64_t>(type) << 60) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(item)) << 1) |
           static_cast<std::uint64_t>(end);
}

// A crossing of two neighbours, lower a and upper b.
struct CrossEvent {
    double u;
    int a, b;
};

// Heap order of the crossings: the earliest on top.
struct CrossAfter {
    bool operator()(const CrossEvent& x, const CrossEvent& y) const { return x.u > y.u; }
};

struct Sweep {
    std::vector<Item>& items;
    double cur = 0;
    double V(int i) const {
        const Item& it = items[static_cast<std::size_t>(i)];
        return it.v0 + it.s * (cur - it.u0);
    }
};

// Orders the slots of the status by the place of their items along the sweep line.
struct SlotLess {
    const Sweep* sw;
    const std::vector<int>* slotItem;
    bool operator()(int x, int y) const {
        const int a = (*slotItem)[static_cast<std::size_t>(x)], b = (*slotItem)[static_cast<std::size_t>(y)];
        const double va = sw->V(a), vb = sw->V(b);
        if (va != vb) return va < vb;
        const double sa = sw->items[static_cast<std::size_t>(a)].s, sb = sw->items[static_cast<std::size_t>(b)].s;
        if (sa != sb) return sa < sb;
        return a < b;
    }
};

using Status = std::pmr::multiset<int, SlotLess>;

// Work storage of the three sweeps of one call, shared by them. It is given back
// at the end of the call, so that the crossing records tested next can take its
// pages rather than fresh ones.
struct SweepStore {
    std::vector<Item> items;
    std::vector<int> byStartReach, byStart, byStop, byStopReach;
    std::vector<int> slotItem, itemSlot;
    std::vector<Status::iterator> at;
    std::vector<CrossEvent> crossings;
    std::vector<std::max_align_t> arena;
};

// Runs one sweep over the pieces listed; report(i, j) is called with piece indexes
// for every pair that may lie within reach (and for a few more).
// The sweep's items: the pieces of `list` turned by -angle (along the sweep line u, across it
// v), each from its end of lower u.
void SweepItems(const std::vector<Piece>& pieces, const std::vector<int>& list, double angle, std::vector<Item>& items) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    items.reserve(list.size());
    for (int p : list) {
        const Piece& pc = pieces[static_cast<std::size_t>(p)];
        double u0 = pc.a.x * cs + pc.a.y * sn, v0 = -pc.a.x * sn + pc.a.y * cs;
        double u1 = pc.b.x * cs + pc.b.y * sn, v1 = -pc.b.x * sn + pc.b.y * cs;
        if (u1 < u0) {
            std::swap(u0, u1);
            std::swap(v0, v1);
        }
        const double du = u1 - u0;
        const double slope = du > 0 ? (v1 - v0) / du : 0.0;
        items.push_back({u0, v0, u1, v1, slope, p});
    }
}

// Event k of fixed-event list s (0 starts of reach, 1 reach tests at the starts, 2 at the
// stops, 3 stops of reach) of a sweep whose pieces take part ext before and after their ends.
FixedEvent StreamEvent(const std::vector<int>* const lists[4], const std::vector<Item>& items, double ext, int s,
                       std::size_t k) {
    const int i = (*lists[s])[k];
    const Item& it = items[static_cast<std::size_t>(i)];
    switch (s) {
        case 0:
            return {it.u0 - ext, FixedCode(0, i, 0)};
        case 1:
            return {it.u0, FixedCode(2, i, 0)};
        case 2:
            return {it.u1, FixedCode(2, i, 1)};
        default:
            return {it.u1 + ext, FixedCode(3, i, 0)};
    }
}

// Orders the four fixed-event lists, each by place and item. Two sorts of the items serve all
// four: moving by ext keeps the order of places but may make neighbours equal, and those go by
// item.
void OrderFixedEvents(std::vector<int>* const lists[4], const std::vector<Item>& items, double ext) {
    const int n = static_cast<int>(items.size());
    for (int k : {1, 2}) {
        std::vector<int>& l = *lists[k];
        l.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) l[static_cast<std::size_t>(i)] = i;
        const bool starts = k == 1;
        std::sort(l.begin(), l.end(), [&](int a, int b) {
            const Item& A = items[static_cast<std::size_t>(a)];
            const Item& B = items[static_cast<std::size_t>(b)];
            const double ua = starts ? A.u0 : A.u1, ub = starts ? B.u0 : B.u1;
            if (ua != ub) return ua < ub;
            return a < b;
        });
    }
    for (int k : {0, 3}) {
        std::vector<int>& l = *lists[k];
        l = *lists[k == 0 ? 1 : 2];
        std::size_t from = 0;
        while (from < l.size()) {
            std::size_t to = from + 1;
            const double u = StreamEvent(lists, items, ext, k, from).u;
            while (to < l.size() && StreamEvent(lists, items, ext, k, to).u == u) ++to;
            if (to - from > 1)
                std::sort(l.begin() + static_cast<std::ptrdiff_t>(from), l.begin() + static_cast<std::ptrdiff_t>(to));
            from = to;
        }
    }
}

template <class Report>
void RunSweep(SweepStore& store, const std::vector<Piece>& pieces, const std::vector<int>& list, double angle,
              double reach, Report&& report) {
    store.items.clear();
    Sweep sw{store.items};
    SweepItems(pieces, list, angle, sw.items);
    const int n = static_cast<int>(sw.items.size());
    // The largest piece widening of this sweep widens the reach of all.
    double widest = 0;
    for (int p : list) widest = std::max(widest, pieces[static_cast<std::size_t>(p)].r);
    const double d = reach + 2 * widest;
    const double ext = d;        // pieces take part this far before and after their ends
    const double window = 3 * d;  // a piece within d of a point lies within this much across
    // The fixed events come from four lists, each in order of place and item: starts of
    // reach (u0 - ext), reach tests at the starts (u0) and at the stops (u1), stops of
    // reach (u1 + ext). They are merged as the sweep takes them, in the order of place,
    // then type, item and end.
    std::vector<int>* const lists[4] = {&store.byStartReach, &store.byStart, &store.byStop, &store.byStopReach};
    OrderFixedEvents(lists, sw.items, ext);
    auto streamEvent = [&](int s, std::size_t k) { return StreamEvent(lists, sw.items, ext, s, k); };
    std::size_t streamAt[4] = {0, 0, 0, 0};
    FixedEvent heads[4];
    for (int k = 0; k < 4; ++k)
        if (n > 0) heads[k] = streamEvent(k, 0);
    int head = -1;  // the stream whose next event comes first, or -1 when all are done
    auto findHead = [&]() {
        head = -1;
        for (int k = 0; k < 4; ++k) {
            if (streamAt[k] >= static_cast<std::size_t>(n)) continue;
            if (head < 0 || heads[k].u < heads[head].u ||
                (heads[k].u == heads[head].u && heads[k].code < heads[head].code))
                head = k;
        }
    };
    findHead();
    auto takeHead = [&]() {
        const FixedEvent f = heads[head];
        if (++streamAt[head] < static_cast<std::size_t>(n)) heads[head] = streamEvent(head, streamAt[head]);
        findHead();
        return Event{f.u, static_cast<int>(f.code >> 60), static_cast<int>((f.code >> 1) & 0xffffffffu),
                     static_cast<int>(f.code & 1)};
    };
    std::vector<int>& slotItem = store.slotItem;
    std::vector<int>& itemSlot = store.itemSlot;
    slotItem.assign(static_cast<std::size_t>(n), 0);
    itemSlot.assign(static_cast<std::size_t>(n), 0);
    // Tree nodes come from one arena for the whole sweep.
    const std::size_t arenaBytes = static_cast<std::size_t>(n) * 48 + 1024;
    std::vector<std::max_align_t>& arenaStore = store.arena;
    arenaStore.resize((arenaBytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    std::pmr::monotonic_buffer_resource arena(arenaStore.data(), arenaStore.size() * sizeof(std::max_align_t));
    Status status(SlotLess{&sw, &slotItem}, &arena);
    std::vector<Status::iterator>& at = store.at;
    at.assign(static_cast<std::size_t>(n), status.end());
    std::vector<CrossEvent>& crossings = store.crossings;
    crossings.clear();
    const CrossAfter after;

    // Schedules the crossing of two neighbours, lower a and upper b, if a rises above b ahead.
    auto schedule = [&](int a, int b) {
        const Item& A = sw.items[static_cast<std::size_t>(a)];
        const Item& B = sw.items[static_cast<std::size_t>(b)];
        if (!(A.s > B.s)) return;
        const double gap = sw.V(b) - sw.V(a);
        double u = sw.cur + std::max(gap, 0.0) / (A.s - B.s);
        if (!(u >= sw.cur)) u = sw.cur;
        if (u > std::min(A.u1, B.u1) + ext) return;
        crossings.push_back({u, a, b});
        std::push_heap(crossings.begin(), crossings.end(), after);
    };
    auto itemAt = [&](Status::iterator it) { return slotItem[static_cast<std::size_t>(*it)]; };
    auto lowerOf = [&](int i, int& out) {
        auto it = at[static_cast<std::size_t>(i)];
        if (it == status.begin()) return false;
        out = itemAt(std::prev(it));
        return true;
    };
    auto upperOf = [&](int i, int& out) {
        auto it = std::next(at[static_cast<std::size_t>(i)]);
        if (it == status.end()) return false;
        out = itemAt(it);
        return true;
    };
    long long steps = 0;
    if (head >= 0) sw.cur = heads[head].u;
    while (head >= 0 || !crossings.empty()) {
        Event ev;
        if (!crossings.empty() &&
            (head < 0 || crossings.front().u < heads[head].u ||
             (crossings.front().u == heads[head].u && (heads[head].code >> 60) != 0))) {
            std::pop_heap(crossings.begin(), crossings.end(), after);
            const CrossEvent& c = crossings.back();
            ev = {c.u, 1, c.a, c.b};
            crossings.pop_back();
        } else {
            ev = takeHead();
        }
        if (ev.u > sw.cur) sw.cur = ev.u;
        if (++steps % 4096 == 0) TENG_PollCancel();
        switch (ev.type) {
            case 0: {
                const int i = ev.a;
                slotItem[static_cast<std::size_t>(i)] = i;
                itemSlot[static_cast<std::size_t>(i)] = i;
                at[static_cast<std::size_t>(i)] = status.insert(i);
                int lo = 0, up = 0;
                if (lowerOf(i, lo)) schedule(lo, i);
                if (upperOf(i, up)) schedule(i, up);
                break;
            }
            case 1: {
                const int a = ev.a, b = ev.b;
                if (at[static_cast<std::size_t>(a)] == status.end() || at[static_cast<std::size_t>(b)] == status.end())
                    break;
                if (std::next(at[static_cast<std::size_t>(a)]) != at[static_cast<std::size_t>(b)]) break;
                // Neighbours trade places: their slots swap items.
                const int sa = itemSlot[static_cast<std::size_t>(a)], sb = itemSlot[static_cast<std::size_t>(b)];
                std::swap(slotItem[static_cast<std::size_t>(sa)], slotItem[static_cast<std::size_t>(sb)]);
                std::swap(itemSlot[static_cast<std::size_t>(a)], itemSlot[static_cast<std::size_t>(b)]);
                std::swap(at[static_cast<std::size_t>(a)], at[static_cast<std::size_t>(b)]);
                report(sw.items[static_cast<std::size_t>(a)].piece, sw.items[static_cast<std::size_t>(b)].piece);
                int lo = 0, up = 0;
                if (lowerOf(b, lo)) schedule(lo, b);
                if (upperOf(a, up)) schedule(a, up);
                break;
            }
            case 2: {
                const int i = ev.a;
                const double pv = ev.b ? sw.items[static_cast<std::size_t>(i)].v1 : sw.items[static_cast<std::size_t>(i)].v0;
                const int pi = sw.items[static_cast<std::size_t>(i)].piece;
                for (auto it = at[static_cast<std::size_t>(i)]; it != status.begin();) {
                    --it;
                    const int j = itemAt(it);
                    if (pv - sw.V(j) > window) break;
                    report(pi, sw.items[static_cast<std::size_t>(j)].piece);
                }
                for (auto it = std::next(at[static_cast<std::size_t>(i)]); it != status.end(); ++it) {
                    const int j = itemAt(it);
                    if (sw.V(j) - pv > window) break;
                    report(pi, sw.items[static_cast<std::size_t>(j)].piece);
                }
                break;
            }
            default: {
                const int i = ev.a;
                int lo = 0, up = 0;
                const bool hasLo = lowerOf(i, lo), hasUp = upperOf(i, up);
                status.erase(at[static_cast<std::size_t>(i)]);
                at[static_cast<std::size_t>(i)] = status.end();
                if (hasLo && hasUp) schedule(lo, up);
                break;
            }
        }
    }
}

// Sorts pairs (lower segment in the high half) and drops repeats: the pairs are
// spread by their lower segment, then each segment's few partners are sorted.
void SortUniquePairs(std::vector<std::uint64_t>& pairs, int nsegs) {
    if (pairs.size() < 2 || nsegs <= 0) {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        return;
    }
    std::vector<std::uint32_t> at;
    std::vector<std::uint64_t> spread;
    const std::size_t buckets = static_cast<std::size_t>(nsegs);
    at.assign(buckets + 1, 0);
    for (std::uint64_t pr : pairs) {
        const std::size_t lo = static_cast<std::size_t>(pr >> 32);
        if (lo >= buckets) {
            // Not a segment of the set: the plain sort serves.
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            return;
        }
        ++at[lo + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) at[b + 1] += at[b];
    spread.resize(pairs.size());
    for (std::uint64_t pr : pairs) spread[at[static_cast<std::size_t>(pr >> 32)]++] = pr;
    // at[b] is now the end of bucket b.
    std::size_t out = 0, from = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t to = at[b];
        if (to - from > 1) std::sort(spread.begin() + static_cast<std::ptrdiff_t>(from), spread.begin() + static_cast<std::ptrdiff_t>(to));
        for (std::size_t k = from; k < to; ++k)
            if (out == 0 || pairs[out - 1] != spread[k]) pairs[out++] = spread[k];
        from = to;
    }
    pairs.resize(out);
}

// Every pair of segments of the set that may come within reach of each other,
// as absolute segment indexes (lower first), sorted and without repeats.
// allowed(a, b) says whether a pair of absolute segments is to be tested at all.
template <class Allowed>
void CandidatePairs(const TENG_Geometry& g, double reach, double flat, Allowed&& allowed,
                    std::vector<std::uint64_t>& pairs) {
    SweepStore store;
    std::vector<Piece> pieces;
    pieces.reserve(static_cast<std::size_t>(g.segs.count) + 16);
    for (int s = 0; s < g.nspaths; ++s) {
        const TENG_SpathHead& h = g.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const int abs = h.first_seg + k;
            const TENG_Segment& sg = g.Seg(abs);
            if (sg.part > 0) {
                const TENG_LinePart& l = g.Line(sg.part);
                const TENG_Point a{l.x0, l.y0}, b{l.x1, l.y1};
                pieces.push_back({a, b, 0.0, abs, DirectionClass(a, b)});
            } else {
                AddCubicPieces(pieces, g.Cubic(-sg.part), abs, flat, 0);
            }
        }
    }
    pairs.clear();
    const std::size_t limit = static_cast<std::size_t>(std::max(TENG_Engine().crossingPairLimit, 2));
    std::size_t compactAt = std::min<std::size_t>(limit, std::size_t{1} << 20);
    std::vector<int> list;
    for (int c = 0; c < 3; ++c) {
        const int c2 = (c + 1) % 3;
        list.clear();
        for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
            const int pc = pieces[static_cast<std::size_t>(p)].cls;
            if (pc == c || pc == c2) list.push_back(p);
        }
        if (list.size() < 2) continue;
        // Classes c and c + 1 span directions from 60c - 30 to 60c + 90 degrees.
        const double angle = (60.0 * c + 30.0) * kPi / 180.0;
        RunSweep(store, pieces, list, angle, reach, [&](int pa, int pb) {
            const Piece& A = pieces[static_cast<std::size_t>(pa)];
            const Piece& B = pieces[static_cast<std::size_t>(pb)];
            // Pairs of one class belong to the sweep named after that class.
            if (A.cls == B.cls && A.cls != c) return;
            if (A.seg == B.seg) return;
            const int lo = std::min(A.seg, B.seg), hi = std::max(A.seg, B.seg);
            if (!allowed(lo, hi)) return;
            if (pairs.size() >= compactAt) {
                // The same pair comes from several events and pieces: repeats go first;
                // what is left counts against the limit.
                SortUniquePairs(pairs, g.segs.count);
                if (pairs.size() >= limit / 2) TooManyCrossings(static_cast<long long>(limit));
                compactAt = std::min(limit, std::max(compactAt, 2 * pairs.size()));
            }
            pairs.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) << 32) |
                            static_cast<std::uint32_t>(hi));
        });
    }
    SortUniquePairs(pairs, g.segs.count);
}
}  // namespace crossings_sweep

// Candidate pairs from a uniform grid. Every segment is entered in the cells that
// the segment widened by half the reach meets: a straight segment in the cells
// along its stroke (its box would take in many cells it never comes near when it
// slants), a curve in the cells of its control points' box. Two segments within
// reach of each other both meet the cell holding the middle of their nearest
// points, so every such pair shares a cell. Long near-parallel strokes share many
// cells; each pair is taken once, from the lower segment, whose walk marks the
// partners it has met.
namespace crossings_grid {

struct Grid {
    double x0 = 0, y0 = 0, inv = 1, c = 1;
    int nx = 1, ny = 1;
    // The cell's column (row) of a place, within the grid; truncation is the floor
    // above zero.
    int Col(double x) const {
        const double f = (x - x0) * inv;
        return !(f > 0) ? 0 : (f >= nx - 1 ? nx - 1 : static_cast<int>(f));
    }
    int Row(double y) const {
        const double f = (y - y0) * inv;
        return !(f > 0) ? 0 : (f >= ny - 1 ? ny - 1 : static_cast<int>(f));
    }
};

// Calls cell(index) for every cell that segment abs, widened by h on every side
// (a square of half-side h moved along it), meets. Inline in the one walk of all
// segments, whose step then keeps its lists in registers.
template <class Cell>
[[gnu::always_inline]] inline void WalkSegment(const TENG_Geometry& g, int abs, const Grid& grid, double h,
                                               Cell&& cell) {
    const TENG_Segment& sg = g.Seg(abs);
    if (sg.part <= 0) {
        TENG_Box b;
        cubic_part_box(g.Cubic(-sg.part), 1, b);
        const int c0 = grid.Col(b.xmin - h), c1 = grid.Col(b.xmax + h);
        const int r0 = grid.Row(b.ymin - h), r1 = grid.Row(b.ymax + h);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cell(r * grid.nx + c);
        return;
    }
    const TENG_LinePart& l = g.Line(sg.part);
    // Along the longer axis (p), column by column (or row by row); across it (q), the
    // stroke's extent within the column widened by h.
    const bool steep = std::fabs(l.y1 - l.y0) > std::fabs(l.x1 - l.x0);
    double pa = steep ? l.y0 : l.x0, qa = steep ? l.x0 : l.y0;
    double pb = steep ? l.y1 : l.x1, qb = steep ? l.x1 : l.y1;
    if (pb < pa) {
        std::swap(pa, pb);
        std::swap(qa, qb);
    }
    const double slope = pb > pa ? (qb - qa) / (pb - pa) : 0.0;
    const double p0 = steep ? grid.y0 : grid.x0;
    const int k0 = steep ? grid.Row(pa - h) : grid.Col(pa - h);
    const int k1 = steep ? grid.Row(pb + h) : grid.Col(pb + h);
    for (int k = k0; k <= k1; ++k) {
        double lo = std::max(pa, p0 + k * grid.c - h), hi = std::min(pb, p0 + (k + 1) * grid.c + h);
        if (lo > hi) lo = hi = (hi < pa + 0.5 * (pb - pa)) ? pa : pb;
        const double qlo = qa + (lo - pa) * slope, qhi = qa + (hi - pa) * slope;
        const double q0 = std::min(qlo, qhi) - h, q1 = std::max(qlo, qhi) + h;
        if (steep) {
            const int c0 = grid.Col(q0), c1 = grid.Col(q1);
            for (int c = c0; c <= c1; ++c) cell(k * grid.nx + c);
        } else {
            const int r0 = grid.Row(q0), r1 = grid.Row(q1);
            for (int r = r0; r <= r1; ++r) cell(r * grid.nx + k);
        }
    }
}

// A cell's entry: the segment, in cells that pair every two entries with lo NaN
// and reach the largest float, so that every later entry of the cell is met; one
// separator between cells (lo infinite, reach minus infinite) ends every walk
// through a cell's entries. Entries of the cells that pair their entries through
// stretches across their strokes (windowed cells) hold their cell and the list of
// their partners instead (see GridPairs).
struct Entry {
    // Left as it is when the list grows: every entry is written before it is read.
    Entry() {}
    Entry(float l, float r, std::int32_t s) : lo(l), reach(r), seg(s) {}
    float lo;
    float reach;
    std::int32_t seg;
};

// The sum of the doubled-angle direction vectors of a cell's straight pieces (NaN
// once a curve is among them).
struct CellWay {
    float u = 0, v = 0;
};

// The interval, across the unit direction (nx, ny), of the stretch of straight
// segment l lying in the box (bx0, by0)-(bx1, by1), widened by h; relative to the
// place (cx, cy). Empty (lo above hi) when no stretch lies in the box. The stretch
// runs from parameter from to parameter to along l.
inline void StretchAcross(const TENG_LinePart& l, double cx, double cy, double bx0, double by0, double bx1, double by1,
                          double nx, double ny, double h, double& lo, double& hi, double& from, double& to) {
    const double px = l.x0 - cx, py = l.y0 - cy, dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    double t0 = 0, t1 = 1;
    // One division a side: the interval is widened by h, far more than the
    // rounding of the multiplications (tiny steps divide).
    auto clip = [&](double p, double d, double b0, double b1) {
        if (d != 0) {
            double ta, tb;
            if (std::fabs(d) > 1e-150) {
                const double inv = 1 / d;
                ta = (b0 - p) * inv;
                tb = (b1 - p) * inv;
            } else {
                ta = (b0 - p) / d;
                tb = (b1 - p) / d;
            }
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        } else if (p < b0 || p > b1) {
            t0 = 1;
            t1 = 0;
        }
    };
    clip(px, dx, bx0, bx1);
    clip(py, dy, by0, by1);
    from = t0;
    to = t1;
    if (!(t0 <= t1)) {
        lo = std::numeric_limits<float>::max();
        hi = -lo;
        return;
    }
    const double s0 = nx * px + ny * py, sd = nx * dx + ny * dy;
    const double sa = s0 + t0 * sd, sb = s0 + t1 * sd;
    lo = std::min(sa, sb) - h;
    hi = std::max(sa, sb) + h;
}

// StretchAcross's interval (lo, hi) for the cells that sort their entries, which
// need no parameters along the segment: the cell's middle (cx, cy), its box
// corners and the unit direction come packed, x below y. Both sides are clipped at
// once, by the same operations in the same order, so that the interval is the same
// to the bit. A segment that runs along an axis or nearly so (a step of 1e-150 or
// less) takes StretchAcross.
struct StretchAcrossCell {
    double cx, cy, bx0, by0, bx1, by1, nx, ny, h;
#if defined(__SSE2__)
    __m128d c, b0, b1, n;
#endif
    StretchAcrossCell(double cx_, double cy_, double bx0_, double by0_, double bx1_, double by1_, double nx_, double ny_,
                      double h_)
        : cx(cx_), cy(cy_), bx0(bx0_), by0(by0_), bx1(bx1_), by1(by1_), nx(nx_), ny(ny_), h(h_)
#if defined(__SSE2__)
          ,
          c(_mm_set_pd(cy_, cx_)), b0(_mm_set_pd(by0_, bx0_)), b1(_mm_set_pd(by1_, bx1_)), n(_mm_set_pd(ny_, nx_))
#endif
    {
    }
#if defined(__SSE2__)
    void operator()(const TENG_LinePart& l, double& lo, double& hi) const {
        const __m128d a = _mm_loadu_pd(&l.x0);
        const __m128d p = _mm_sub_pd(a, c), d = _mm_sub_pd(_mm_loadu_pd(&l.x1), a);
        const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), d);
        if (_mm_movemask_pd(_mm_cmpgt_pd(size, _mm_set1_pd(1e-150))) != 3) [[unlikely]] {
            double t0, t1;
            StretchAcross(l, cx, cy, bx0, by0, bx1, by1, nx, ny, h, lo, hi, t0, t1);
            return;
        }
        const __m128d inv = _mm_div_pd(_mm_set1_pd(1.0), d);
        const __m128d ta = _mm_mul_pd(_mm_sub_pd(b0, p), inv), tb = _mm_mul_pd(_mm_sub_pd(b1, p), inv);
        // Ordered as the swap orders them: (ta > tb) ? (tb, ta) : (ta, tb).
        const __m128d tlo = _mm_min_pd(tb, ta), thi = _mm_max_pd(ta, tb);
        double t0 = 0, t1 = 1;
        t0 = std::max(t0, _mm_cvtsd_f64(tlo));
        t1 = std::min(t1, _mm_cvtsd_f64(thi));
        t0 = std::max(t0, _mm_cvtsd_f64(_mm_unpackhi_pd(tlo, tlo)));
        t1 = std::min(t1, _mm_cvtsd_f64(_mm_unpackhi_pd(thi, thi)));
        if (!(t0 <= t1)) {
            lo = std::numeric_limits<float>::max();
            hi = -lo;
            return;
        }
        // (nx px + ny py, nx dx + ny dy).
        const __m128d np = _mm_mul_pd(n, p), nd = _mm_mul_pd(n, d);
        const __m128d s = _mm_add_pd(_mm_unpacklo_pd(np, nd), _mm_unpackhi_pd(np, nd));
        const __m128d s0 = _mm_unpacklo_pd(s, s), sd = _mm_unpackhi_pd(s, s);
        const __m128d sab = _mm_add_pd(s0, _mm_mul_pd(_mm_set_pd(t1, t0), sd));
        const double sa = _mm_cvtsd_f64(sab), sb = _mm_cvtsd_f64(_mm_unpackhi_pd(sab, sab));
        lo = std::min(sa, sb) - h;
        hi = std::max(sa, sb) + h;
    }
#else
    void operator()(const TENG_LinePart& l, double& lo, double& hi) const {
        double t0, t1;
        StretchAcross(l, cx, cy, bx0, by0, bx1, by1, nx, ny, h, lo, hi, t0, t1);
    }
#endif
};

// The doubled-angle direction vector of segment a: NaN for a curve, zero for a
// straight segment of no length.
inline CellWay DoubledWay(const TENG_Geometry& g, int a) {
    const TENG_Segment& sg = g.Seg(a);
    if (sg.part <= 0) return {std::numeric_limits<float>::quiet_NaN(), 0};
    const TENG_LinePart& l = g.Line(sg.part);
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0, l2 = dx * dx + dy * dy;
    if (!(l2 > 0)) return {};
    return {static_cast<float>((dx * dx - dy * dy) / l2), static_cast<float>(2 * dx * dy / l2)};
}

// True when a cell of m entries whose doubled-angle vectors add up to w pairs them
// through their stretches: straight pieces, at least windowFrom of them, that mostly
// run one way (their vectors add up to at least half their number).
inline bool Windowed(std::uint32_t m, CellWay w, std::uint32_t windowFrom) {
    const float half = 0.5f * static_cast<float>(m);
    return m >= windowFrom && w.u * w.u + w.v * w.v >= half * half;
}

// The grid of cells of side c over box all, with at most target + 1 cells a side.
inline Grid MakeGrid(const TENG_Box& all, double c, double target) {
    Grid grid;
    grid.x0 = all.xmin;
    grid.y0 = all.ymin;
    grid.c = c;
    grid.inv = 1 / c;
    grid.nx = static_cast<int>(std::min((all.xmax - all.xmin) / c, target)) + 1;
    grid.ny = static_cast<int>(std::min((all.ymax - all.ymin) / c, target)) + 1;
    return grid;
}

// A float no larger (FloatBelow) or no smaller (FloatAbove) than x: the conversion
// rounds by at most 2^-24 of x's size.
inline float FloatBelow(double x) { return static_cast<float>(x - 1e-6 * std::fabs(x)); }
inline float FloatAbove(double x) { return static_cast<float>(x + 1e-6 * std::fabs(x)); }

// FloatBelow(lo) and FloatAbove(hi) at once: lo less 1e-6 |lo| is lo plus -1e-6 |lo|,
// to the bit.
inline void FloatsAround(double lo, double hi, float& below, float& above) {
#if defined(__SSE2__)
    const __m128d v = _mm_set_pd(hi, lo);
    const __m128d moved = _mm_add_pd(v, _mm_mul_pd(_mm_set_pd(1e-6, -1e-6), _mm_andnot_pd(_mm_set1_pd(-0.0), v)));
    const __m128 f = _mm_cvtpd_ps(moved);
    below = _mm_cvtss_f32(f);
    above = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
#else
    below = FloatBelow(lo);
    above = FloatAbove(hi);
#endif
}

// The bits of a float made to order as an unsigned integer as the float does:
// negative floats order backwards as integers, so all their bits flip.
inline std::uint32_t OrderedBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits ^ ((bits >> 31) != 0 ? 0xffffffffu : 0x80000000u);
}

// A stretch of a windowed cell: its interval across the cell's way, its segment and
// the place of its entry in the segment's walk (cells sorted by the intervals) or
// in the cell (cells paired through their pieces).
struct Stretch {
    float lo, hi;
    std::int32_t seg;
    std::uint32_t at;
};

// Sorts the keys of a windowed cell's m stretches: the start's bits above the
// stretch's place, so no two alike; lmin and lmax are the least and the largest
// start. The keys are spread into as many buckets as there are keys, by where
// their stretches start, a bucket's keys kept in their order; the few keys a
// bucket holds as a rule are then put in order by insertion. Where the starts
// crowd into a few buckets the plain sort serves. Returns the sorted keys (in keys
// or in spread), the lists grown as they need.
inline const std::uint64_t* SortKeys(const Stretch* stretches, std::size_t m, float lmin, float lmax,
                                     std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spread,
                                     std::vector<std::uint32_t>& count) {
    auto key = [&](std::size_t i) { return (static_cast<std::uint64_t>(OrderedBits(stretches[i].lo)) << 32) | i; };
    if (keys.size() < m) keys.resize(m);
    std::uint64_t* const k = keys.data();
    auto plainSort = [&]() {
        for (std::size_t i = 0; i < m; ++i) k[i] = key(i);
        std::sort(k, k + m);
        return k;
    };
    const double span = static_cast<double>(lmax) - static_cast<double>(lmin);
    if (m < 8 || !(span > 0) || !std::isfinite(span)) return plainSort();
    // Monotone in the start, so that keys in an earlier bucket are smaller. The
    // buckets of the stretches are kept after the counts, taken once.
    const double scale = static_cast<double>(m - 1) / span;
    if (count.size() < 2 * m + 1) count.resize(2 * m + 1);
    std::uint32_t* const c = count.data();
    std::fill(c, c + m + 1, 0u);
    std::uint32_t* const bucketOf = c + m + 1;
    for (std::size_t i = 0; i < m; ++i) {
        // f is at least zero (lmin is the least start), so the signed conversion serves.
        const double f = (static_cast<double>(stretches[i].lo) - lmin) * scale;
        const std::uint32_t b =
            static_cast<std::uint32_t>(std::min(static_cast<std::size_t>(static_cast<std::int64_t>(f)), m - 1));
        bucketOf[i] = b;
        ++c[b + 1];
    }
    std::uint32_t crowd = 0;
    for (std::size_t b = 0; b < m; ++b) {
        crowd = std::max(crowd, c[b + 1]);
        c[b + 1] += c[b];
    }
    if (crowd > 16) return plainSort();
    if (spread.size() < m) spread.resize(m);
    std::uint64_t* const p = spread.data();
    for (std::size_t i = 0; i < m; ++i) p[c[bucketOf[i]]++] = key(i);
    for (std::size_t i = 1; i < m; ++i) {
        const std::uint64_t v = p[i];
        std::size_t j = i;
        for (; j > 0 && p[j - 1] > v; --j) p[j] = p[j - 1];
        p[j] = v;
    }
    return p;
}

// The places of pieces sorted by where they are at the first end of their span
// (p0): spread into as many buckets as there are pieces, then put in order by
// insertion (few to a bucket as a rule). Where they crowd into a few buckets the
// plain sort serves.
template <class P>
void SortPlaces(const std::vector<P>& pieces, std::vector<std::uint32_t>& order,
                std::vector<std::uint32_t>& count) {
    const std::size_t k = pieces.size();
    order.resize(k);
    double lmin = std::numeric_limits<double>::infinity(), lmax = -lmin;
    for (const P& p : pieces) {
        lmin = std::min(lmin, p.p0);
        lmax = std::max(lmax, p.p0);
    }
    const double span = lmax - lmin;
    auto byPlace = [&](std::uint32_t x, std::uint32_t y) { return pieces[x].p0 < pieces[y].p0; };
    if (k < 8 || !(span > 0) || !std::isfinite(span)) {
        for (std::size_t i = 0; i < k; ++i) order[i] = static_cast<std::uint32_t>(i);
        std::sort(order.begin(), order.end(), byPlace);
        return;
    }
    const double scale = static_cast<double>(k - 1) / span;
    count.assign(2 * k + 1, 0);
    std::uint32_t* const bucketOf = count.data() + k + 1;
    for (std::size_t i = 0; i < k; ++i) {
        const double f = (pieces[i].p0 - lmin) * scale;
        bucketOf[i] = static_cast<std::uint32_t>(std::min(static_cast<std::size_t>(f), k - 1));
        ++count[bucketOf[i] + 1];
    }
    std::uint32_t crowd = 0;
    for (std::size_t b = 0; b < k; ++b) {
        crowd = std::max(crowd, count[b + 1]);
        count[b + 1] += count[b];
    }
    if (crowd > 16) {
        for (std::size_t i = 0; i < k; ++i) order[i] = static_cast<std::uint32_t>(i);
        std::sort(order.begin(), order.end(), byPlace);
        return;
    }
    for (std::size_t i = 0; i < k; ++i) order[count[bucketOf[i]]++] = static_cast<std::uint32_t>(i);
    std::uint32_t* o = order.data();
    for (std::size_t i = 1; i < k; ++i) {
        const std::uint32_t v = o[i];
        std::size_t j = i;
        for (; j > 0 && pieces[o[j - 1]].p0 > pieces[v].p0; --j) o[j] = o[j - 1];
        o[j] = v;
    }
}

// A grid with its entries, as a detection that stopped early (enough overlaps
// seen) left it. The analysis then detects again on the same segments with
// smaller side tolerances: segments within the smaller reach share a cell of this
// grid as well (each walk took in every cell within the larger reach), so the
// later detection pairs from here on without walking the segments again. The
// intervals of the cells sorted so far are narrowed to the smaller reach first.
// The caller tells the segments by their hashes.
struct Built {
    bool filled = false;
    Grid grid;
    double reach = 0;
    int n = 0;
    std::uint32_t largest = 0, windowFrom = 0;
    bool windowed = false;
    std::vector<std::uint32_t> start, walkAt;
    std::vector<std::int32_t> walk;
    std::vector<Entry> entries;
    std::vector<CellWay> way;
    // The segments and the engine's settings the grid was built for.
    std::uint64_t h1 = 0, h2 = 0;
    int nsegs = 0, nspaths = 0;
    double meetings = 0;
};

// The grid of GridPairs for the segments inSet takes, its walks and its entries
// (windowed cells not yet sorted). False when the sweep serves better. n is the
// number of segments taken; with fewer than two nothing is built.
template <class InSet>
bool BuildGrid(const TENG_Geometry& g, double reach, InSet&& inSet, std::uint32_t windowFrom,
               std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& walkAt,
               std::vector<std::int32_t>& walk, std::vector<Entry>& entries, std::vector<CellWay>& way,
               Grid& grid, int& n, std::uint32_t& largest, bool& windowed) {
    const int nsegs = g.segs.count;
    const double h = reach / 2;
    TENG_Box all = TENG_EmptyBox;
    n = 0;
    largest = 0;
    windowed = false;
    int curves = 0;
    double length = 0;
    for (int a = 0; a < nsegs; ++a) {
        if (!inSet(a)) continue;
        ++n;
        const int part = g.Seg(a).part;
        curves += part > 0 ? 0 : 1;
        if (part > 0) {
            const TENG_LinePart& l = g.Line(part);
            // Coordinates are bounded, so the plain root serves (hypot's care costs here).
            const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
            length += std::sqrt(dx * dx + dy * dy);
        }
        box_union(SegmentBox(g, a, h), all);
    }
    if (n < 2) return true;
    const double W = all.xmax - all.xmin, H = all.ymax - all.ymin;
    // About one cell a segment, none narrower than the reach.
    const double target = n;
    double c = std::sqrt(W * H / target);
    c = std::max({c, W / target, H / target, reach, 1e-300});
    if (!std::isfinite(c)) return false;
    walkAt.resize(static_cast<std::size_t>(nsegs) + 1);
    // Segments entered in very many cells (large curves) make the grid the wrong tool.
    const std::size_t most = 64 * static_cast<std::size_t>(n) + 65536;
    auto walkAll = [&](const Grid& on) {
        const std::size_t cells = static_cast<std::size_t>(on.nx) * static_cast<std::size_t>(on.ny);
        walk.clear();
        start.assign(cells + 2, 0);
        way.assign(cells, CellWay{});
        // Held by the walk's step itself: the lists of counts and ways keep their
        // places while the cells are walked.
        std::uint32_t* const counts = start.data() + 1;
        CellWay* const ways = way.data();
        // So are the walks' starts, and the values the loop reads, in locals of its own
        // (the growing walk would make it load them again through the captures).
        std::uint32_t* const walkStart = walkAt.data();
        const double half = h;
        const std::size_t mostEntries = most;
        for (int a = 0; a < nsegs; ++a) {
            walkStart[static_cast<std::size_t>(a)] = static_cast<std::uint32_t>(walk.size());
            if (!inSet(a)) continue;
            const CellWay wa = DoubledWay(g, a);
            WalkSegment(g, a, on, half, [&walk, counts, ways, wa](int cell) {
                ++counts[cell];
                walk.push_back(cell);
                CellWay& w = ways[cell];
                w.u += wa.u;
                w.v += wa.v;
            });
            if (walk.size() > mostEntries) return false;
        }
        return true;
    };
    // Where nearly all entries of a grid of four times wider cells lie in windowed
    // cells, that grid serves: its cells cost little more to window than small
    // ones, and each stroke has a quarter of the entries. Straight segments that
    // are long against such a cell (four of them or more on average) take a grid
    // of cells twice as wide again: the segments keep their length as their number
    // grows while the cells shrink, so that their entries would grow faster than
    // their number. Where the wider cells do not serve, the four times wider ones
    // are tried.
    grid = MakeGrid(all, c, target);
    bool walked = false;
    for (double coarseness = length >= 16 * c * n ? 8 : 4; !walked && coarseness >= 4; coarseness /= 2) {
        if (10 * curves > n || !std::isfinite(coarseness * c)) break;
        const Grid coarse = MakeGrid(all, coarseness * c, target);
        if (walkAll(coarse)) {
            double inWindowed = 0;
            for (std::size_t k = 0; k < way.size(); ++k)
                inWindowed += Windowed(start[k + 1], way[k], windowFrom) ? start[k + 1] : 0;
            if (inWindowed >= 0.9 * static_cast<double>(walk.size())) {
                grid = coarse;
                walked = true;
            }
        }
    }
    if (!walked && !walkAll(grid)) return false;
    const std::size_t cells = static_cast<std::size_t>(grid.nx) * static_cast<std::size_t>(grid.ny);
    const std::size_t total = walk.size();
    walkAt[static_cast<std::size_t>(nsegs)] = static_cast<std::uint32_t>(total);
    // Cells whose straight pieces mostly run one way (their doubled-angle vectors
    // add up to at least half their number) are windowed; their way is kept as the
    // unit vector across it. The entries meet in the cells not windowed, repeats
    // counted: beyond a budget the sweep, which looks at long side-by-side strokes
    // only at their ends, costs less. Meetings in windowed cells are counted as
    // they happen, against the same budget.
    double shared = 0;
    for (std::size_t k = 0; k < cells; ++k) {
        const std::uint32_t m = start[k + 1];
        largest = std::max(largest, m);
        CellWay& w = way[k];
        if (Windowed(m, w, windowFrom)) {
            const float r = std::sqrt(w.u * w.u + w.v * w.v);
            // Half the doubled angle: the cell's way (cos, sin); across it (-sin, cos).
            const float cs = std::sqrt(std::max(0.0f, 0.5f * (1 + w.u / r)));
            const float sn = std::copysign(std::sqrt(std::max(0.0f, 0.5f * (1 - w.u / r))), w.v);
            w = {-sn, cs};
            windowed = true;
        } else {
            w = {std::numeric_limits<float>::quiet_NaN(), 0};
            shared += 0.5 * m * (m - 1.0);
        }
        start[k + 1] += start[k];
    }
    // A meeting costs a few nanoseconds; the sweep some microseconds a segment.
    const double meetings = TENG_Engine().crossingGridMeetings;
    const double budget = meetings * n + 65536.0;
    if (!(meetings > 0) || shared > budget) return false;
    // The entries, each cell's in increasing segment order, filled from the cells'
    // ends down: cell c's come to lie in [start[c + 1] + c + 1, start[c + 2] + c + 1),
    // after the separator before them. The walks now hold the places of their entries.
    start[cells + 1] = static_cast<std::uint32_t>(total);
    entries.resize(total + cells + 1);
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k <= cells; ++k) entries[start[k] + k] = {inf, -inf, -1};
    Entry* const entry = entries.data();
    for (int a = nsegs - 1; a >= 0; --a)
        for (std::uint32_t k = walkAt[static_cast<std::size_t>(a)]; k < walkAt[static_cast<std::size_t>(a) + 1]; ++k) {
            const std::size_t cell = static_cast<std::size_t>(walk[k]);
            const std::uint32_t at = --start[cell + 1] + static_cast<std::uint32_t>(cell) + 1;
            // In windowed cells, until the cell is paired, the entry holds its cell
            // in place of lo, the walk's place in place of reach, and the segment
            // complemented (negative).
            if (!std::isnan(way[cell].u)) {
                const std::uint32_t c32 = static_cast<std::uint32_t>(cell);
                float lo, place;
                std::memcpy(&lo, &c32, sizeof c32);
                std::memcpy(&place, &k, sizeof k);
                entry[at] = {lo, place, ~a};
            } else {
                entry[at] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(), a};
            }
            walk[k] = static_cast<std::int32_t>(at);
        }
    return true;
}

// Keeps, in place and in their order, the partners of straight segment a (line la,
// box ba widened by near) that may come within reach of it; returns their number.
// Apart from the grid's walk, whose many values leave few registers for the tests.
[[gnu::noinline]] std::size_t KeepStraightPartners(const TENG_Geometry& g, const TENG_LinePart& la,
                                                                    const TENG_Box& ba, double near, double reach,
                                                                    int* partners, std::size_t met) {
    const StraightPartners straight(la, ba, near, reach);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < met; ++i) {
        const int b = partners[i];
        const TENG_Segment& B = g.Seg(b);
        const bool keep = B.part > 0 ? straight.Keep(g.Line(B.part)) : BoxesMeet(ba, SegmentBox(g, b, near));
        partners[kept] = b;
        kept += keep ? 1 : 0;
    }
    return kept;
}

// Every pair of segments of the set (those inSet says belong to a spath) that may
// come within reach of each other, as absolute segment indexes (lower first),
// sorted and without repeats, with straight pairs lying apart left out. Each
// segment's pairs are handed to visit(a, partners, count) (its partners in
// increasing order) as soon as they are known, so that a detection that stops
// early also stops the pairing. False when the segments share cells so much that
// the sweep serves better; pairs is then empty and stoppedAt the first segment
// whose pairs were not handed out (those of every segment below it were).
//
// Long strokes side by side share every cell along their length, so that pairing
// every two entries of a cell costs the square of the strokes in it. A cell whose
// entries are straight and mostly run one way pairs them through their stretches
// instead: two segments within reach of each other whose nearest points have their
// middle in the cell have points within h of that middle, so in the cell widened
// by h; the stretches of both lying there, seen across the cell's way and widened
// by h, overlap. The cell's entries are sorted by where their intervals start and
// each meets only those whose intervals may overlap its own; or, where they lie
// far apart against the reach, the pieces along the cell's way are paired by
// where they lie at the two ends of the cell's span (see windowCell), so that long
// pieces at small angles to each other, whose intervals are wide, meet only those
// near them at an end or crossing them.
//
// A filled built (of these segments, for a reach no smaller) is paired from
// instead of a grid of its own; it is left empty. When visit stops the detection
// (EnoughOverlaps), the grid is left in built, filled, for a later detection.
// A piece along the way: its line (t = c + s b), later its places at the two
// ends of the span (p0, p1); the factor of its slope and its place in the cell.
struct CellPiece {
    double p0, p1;
    double q;
    std::uint32_t i;
};

// A cell's entries (from, to), its middle (cx, cy) and its box widened by h,
// relative to the middle.
struct CellBox {
    std::size_t from, to;
    double cx, cy, bx0, by0, bx1, by1;
};

// The span along a cell's way of the stretches of its pieces, the largest size of a place (for
// the room for rounding), the bound of sqrt(1 + slope^2) of the steepest piece, and the count of
// the other entries that lie in the cell's box.
struct PieceSpan {
    double sFrom = 0, sTo = 0, size = 0, steepest = 1;
    std::size_t others = 0;
};

// The pairing of the cells of GridPairs: the grid's lists (lent), the lists of pairs of the
// cells paired through their pieces, and the scratch lists of one cell.
//
// A windowed cell is paired once, when the first segment in it is paired, so
// that a detection stopping early pairs only the cells it came to. Cells whose
// entries lie close together across their way are sorted by where their
// intervals start, each entry meeting those whose intervals may overlap its own
// (SortCell). The others (WindowCell) give each entry the list of its partners
// of higher segment in the cell, in lists; the entry keeps where its list
// begins (in place of reach) and listEnd[c] is where the last list of cell c
// ends (kUnpaired until the cell is paired).
//
// There a straight stretch within 45 degrees of the cell's way lies on a line
// t = c + s m (s along the way, t across it); the stretches of the cell span s
// from s0 to s1. Two such stretches with points within reach of each other lie
// on lines that cross between s0 and s1, so that their order in t at s0 is the
// reverse of that at s1, or whose places at s0 or at s1 lie within the reach
// times sqrt(1 + m^2) of each other (m the larger slope): the nearest points of
// two lines over a span that do not cross there include an end of the span.
// So these pieces are paired by their places at the two ends of the span:
// those near each other at an end (a window over each end's order) and those
// in other orders at the two ends (the steps of an insertion sort from the one
// order to the other), however long and wide across the way their stretches
// are. The other stretches (steep to the way) meet those whose intervals
// overlap theirs. A pair is taken only when the intervals overlap as well, so
// that no pair is met that sorting the cell would not meet. A stretch other
// than a piece that is wider than a quarter of the cell (besides the 2h)
// across the cell's way would overlap nearly every entry: such a cell pairs
// every two of its entries instead.
struct CellPairing {
    static constexpr float inf = std::numeric_limits<float>::infinity();
    static constexpr double dinf = std::numeric_limits<double>::infinity();
    static constexpr std::uint32_t kUnpaired = std::numeric_limits<std::uint32_t>::max();

    CellPairing(const TENG_Geometry& geometry, const Grid& cells, double half, double wide,
                const std::vector<std::uint32_t>& cellStart, std::vector<Entry>& cellEntries,
                const std::vector<CellWay>& cellWay, std::vector<std::int32_t>& walks, std::size_t room)
        : g(geometry), grid(cells), h(half), wideFrom(wide), start(cellStart), entries(cellEntries), way(cellWay),
          walk(walks), listRoom(room) {}

    const TENG_Geometry& g;
    const Grid& grid;
    double h;
    // A stretch other than a piece that is wider than this across the cell's way would overlap
    // nearly every entry: such a cell pairs every two of its entries instead.
    double wideFrom;
    const std::vector<std::uint32_t>& start;
    std::vector<Entry>& entries;
    const std::vector<CellWay>& way;
    std::vector<std::int32_t>& walk;
    // The lists of all cells paired through their pieces hold no more pairs than a
    // detection may hand out: beyond that (overflow) the sweep takes over.
    std::size_t listRoom;
    bool overflow = false;
    // Counted with the meetings against the budget.
    std::size_t scanned = 0;
    std::vector<std::int32_t> lists;
    std::vector<std::uint32_t> listEnd;
    std::vector<Stretch> stretches;
    std::vector<std::uint64_t> keys, spread, found;
    std::vector<std::uint32_t> bucketCount, order, merged;
    std::vector<CellPiece> pieces, inOrder;
    std::vector<std::uint8_t> isPiece;

    // A cell's entries, middle and box.
    CellBox BoxOf(std::size_t cell) const {
            const int col = static_cast<int>(cell % static_cast<std::size_t>(grid.nx));
            const int row = static_cast<int>(cell / static_cast<std::size_t>(grid.nx));
            const double half = 0.5 * grid.c + h;
            // The cells at the grid's edges also hold what lies beyond it.
            return CellBox{start[cell + 1] + cell + 1,
                           start[cell + 2] + cell + 1,
                           grid.x0 + (col + 0.5) * grid.c,
                           grid.y0 + (row + 0.5) * grid.c,
                           col == 0 ? -dinf : -half,
                           row == 0 ? -dinf : -half,
                           col == grid.nx - 1 ? dinf : half,
                           row == grid.ny - 1 ? dinf : half};
    }

    // A cell whose stretches are too wide to sort pairs every two of its entries.
    void PairEveryTwo(std::size_t cell, std::size_t from, std::size_t to) {
            for (std::size_t e = from; e < to; ++e)
                entries[e] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(), ~entries[e].seg};
            listEnd[cell] = 0;
    }

    // Sorts a cell's entries by where their intervals start, each meeting those whose intervals
    // may overlap its own.
    void SortCell(std::size_t cell) {
        const CellWay dir = way[cell];
        const auto [from, to, cx, cy, bx0, by0, bx1, by1] = BoxOf(cell);
        const std::size_t m = to - from;
        if (stretches.size() < m) stretches.resize(m);
        Stretch* const st = stretches.data();
        const Entry* const in = entries.data() + from;
        float lmin = inf, lmax = -inf;
        const StretchAcrossCell across(cx, cy, bx0, by0, bx1, by1, dir.u, dir.v, h);
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t seg = ~in[i].seg;
            std::uint32_t k;
            std::memcpy(&k, &in[i].reach, sizeof k);
            double lo, hi;
            across(g.Line(g.Seg(seg).part), lo, hi);
            if (hi - lo > wideFrom) {
                PairEveryTwo(cell, from, to);
                return;
            }
            float flo, fhi;
            FloatsAround(lo, hi, flo, fhi);
            lmin = std::min(lmin, flo);
            lmax = std::max(lmax, flo);
            st[i] = {flo, fhi, seg, k};
        }
        listEnd[cell] = 0;
        const std::uint64_t* const sorted = SortKeys(st, m, lmin, lmax, keys, spread, bucketCount);
        Entry* const out = entries.data() + from;
        std::int32_t* const places = walk.data();
        float most_hi = -inf;
        for (std::size_t i = 0; i < m; ++i) {
            const Stretch& s = st[static_cast<std::size_t>(sorted[i] & 0xffffffffu)];
            most_hi = std::max(most_hi, s.hi);
            out[i] = {s.lo, most_hi, s.seg};
            places[s.at] = static_cast<std::int32_t>(from + i);
        }
    }

    // The stretches of the cell's entries across its way (stretches), and its pieces along the way
    // (pieces, isPiece) with their span. False when a stretch other than a piece is too wide to
    // sort (the cell then pairs every two of its entries).
    bool CellStretches(std::size_t cell, PieceSpan& span) {
        const CellWay dir = way[cell];
        const auto [from, to, cx, cy, bx0, by0, bx1, by1] = BoxOf(cell);
        const std::size_t m = to - from;
        (void)m;
        // Along the way (s) and across it (t), relative to the middle of the cell.
        const double dn = std::sqrt(static_cast<double>(dir.u) * dir.u + static_cast<double>(dir.v) * dir.v);
        const double tu = dir.u / dn, tv = dir.v / dn, su = tv, sv = -tu;
        const bool along = dn > 0;
        stretches.clear();
        pieces.clear();
        isPiece.assign(m, 0);
        // The span of the pieces' stretches along the way, and the largest size of a
        // place, for the room for rounding.
        double& sFrom = span.sFrom;
        double& sTo = span.sTo;
        double& size = span.size;
        double& steepest = span.steepest;
        std::size_t& others = span.others;
        sFrom = dinf;
        sTo = -dinf;
        size = 0;
        steepest = 1;
        others = 0;
        bool narrow = true;
        for (std::size_t e = from; e < to; ++e) {
            const std::int32_t seg = ~entries[e].seg;
            const TENG_LinePart& l = g.Line(g.Seg(seg).part);
            double lo, hi, t0, t1;
            StretchAcross(l, cx, cy, bx0, by0, bx1, by1, dir.u, dir.v, h, lo, hi, t0, t1);
            const std::uint32_t i = static_cast<std::uint32_t>(e - from);
            if (along && lo <= hi) {
                const double x0 = l.x0 - cx, y0 = l.y0 - cy, dx = l.x1 - l.x0, dy = l.y1 - l.y0;
                const double sa = su * x0 + sv * y0, ta = tu * x0 + tv * y0;
                const double ds = su * dx + sv * dy, dt = tu * dx + tv * dy;
                // Within 45 degrees of the way: a piece along it.
                if (std::fabs(dt) <= std::fabs(ds) && ds != 0) {
                    // q bounds sqrt(1 + slope^2) from above.
                    const double slope = dt / ds, q = 1 + 0.5 * slope * slope;
                    steepest = std::max(steepest, q);
                    const double e0 = sa + t0 * ds, e1 = sa + t1 * ds;
                    sFrom = std::min(sFrom, std::min(e0, e1));
                    sTo = std::max(sTo, std::max(e0, e1));
                    size = std::max({size, std::fabs(sa), std::fabs(ta)});
                    pieces.push_back({ta - sa * slope, slope, q, i});
                    isPiece[i] = 1;
                }
            }
            // Those lying outside the box (the walks took in the cells within a larger
            // reach) meet nothing.
            others += isPiece[i] == 0 && lo <= hi ? 1u : 0u;
            narrow = narrow && (isPiece[i] != 0 || !(hi - lo > wideFrom));
            stretches.push_back({FloatBelow(lo), FloatAbove(hi), seg, i});
        }
        return narrow;
    }

    // Takes the pair of the cell's entries i and j when their intervals overlap, unless the lists
    // are full (overflow).
    void Take(std::uint32_t i, std::uint32_t j) {
            const Stretch& A = stretches[i];
            const Stretch& B = stretches[j];
            if (A.lo <= B.hi && B.lo <= A.hi && !overflow) {
                overflow = lists.size() + found.size() >= listRoom;
                const bool lower = A.seg < B.seg;
                found.push_back((static_cast<std::uint64_t>(lower ? i : j) << 32) |
                                static_cast<std::uint32_t>(lower ? B.seg : A.seg));
            }
    }

        // The other stretches by their intervals: each meets the later ones whose
        // intervals start within its own, and the earlier pieces whose
        // intervals reach its start (the pieces among themselves below).
    void TakeOthers(std::size_t m) {
        // By keys of the start's bits made to order as integers, above the place.
        float lmin = inf, lmax = -inf;
        for (std::size_t i = 0; i < m; ++i) {
            lmin = std::min(lmin, stretches[i].lo);
            lmax = std::max(lmax, stretches[i].lo);
        }
        const std::uint64_t* const sorted = SortKeys(stretches.data(), m, lmin, lmax, keys, spread, bucketCount);
        order.resize(m);
        for (std::size_t s = 0; s < m; ++s) order[s] = static_cast<std::uint32_t>(sorted[s] & 0xffffffffu);
        // The largest end up to each place of the order, so that the walk back stops.
        merged.resize(m);
        float most = -inf;
        for (std::size_t s = 0; s < m; ++s) {
            most = std::max(most, stretches[order[s]].hi);
            std::memcpy(&merged[s], &most, sizeof most);
        }
        for (std::size_t s = 0; s < m; ++s) {
            const std::uint32_t i = order[s];
            if (isPiece[i]) continue;
            const float lo = stretches[i].lo, hi = stretches[i].hi;
            std::size_t t = s + 1;
            for (; t < m && !(stretches[order[t]].lo > hi); ++t) Take(i, order[t]);
            std::size_t r = s;
            for (; r > 0; --r) {
                float upTo;
                std::memcpy(&upTo, &merged[r - 1], sizeof upTo);
                if (!(upTo >= lo)) break;
                if (isPiece[order[r - 1]]) Take(i, order[r - 1]);
            }
            scanned += (t - s - 1) + (s - r);
        }
    }

        // The pieces along the way: near at an end of the span, or in other orders
        // at its two ends.
    void TakePieces(const PieceSpan& span) {
        const std::size_t k = pieces.size();
        if (k < 2) return;
        {
            const double sFrom = span.sFrom, sTo = span.sTo, steepest = span.steepest;
            const double size = span.size + std::max(std::fabs(sFrom), std::fabs(sTo));
            for (CellPiece& P : pieces) {
                const double c = P.p0, slope = P.p1;
                P.p0 = c + sFrom * slope;
                P.p1 = c + sTo * slope;
            }
            const double room = 1e-9 * size, twoH = 2 * h * (1 + 1e-9);
            const double most = twoH * steepest + room;
            auto within = [&](const CellPiece& X, const CellPiece& Y, double d) { return d <= twoH * std::max(X.q, Y.q) + room; };
            SortPlaces(pieces, order, bucketCount);
            // In that order, next to each other.
            inOrder.resize(k);
            for (std::size_t s = 0; s < k; ++s) inOrder[s] = pieces[order[s]];
            CellPiece* const o = inOrder.data();
            for (std::size_t s = 0; s < k; ++s) {
                const CellPiece& X = o[s];
                for (std::size_t t = s + 1; t < k; ++t) {
                    const CellPiece& Y = o[t];
                    const double d = Y.p0 - X.p0;
                    if (d > most) break;
                    if (within(X, Y, d)) Take(X.i, Y.i);
                }
            }
            // Sorted by the places at the other end, by insertion: each step past a
            // piece is a pair in other orders at the two ends.
            std::size_t steps = 0;
            for (std::size_t s = 1; s < k; ++s) {
                const CellPiece Y = o[s];
                std::size_t t = s;
                for (; t > 0 && o[t - 1].p1 > Y.p1; --t) {
                    const CellPiece& X = o[t - 1];
                    if (!within(X, Y, Y.p0 - X.p0) && !within(X, Y, X.p1 - Y.p1)) Take(X.i, Y.i);
                    o[t] = o[t - 1];
                }
                o[t] = Y;
                steps += s - t;
            }
            scanned += steps;
            for (std::size_t s = 0; s < k; ++s) {
                const CellPiece& X = o[s];
                for (std::size_t t = s + 1; t < k; ++t) {
                    const CellPiece& Y = o[t];
                    const double d = Y.p1 - X.p1;
                    if (d > most) break;
                    if (within(X, Y, d) && !within(X, Y, std::fabs(Y.p0 - X.p0))) Take(X.i, Y.i);
                }
            }
        }
    }

    // The cell's pairs found, as lists by place in the cell: each entry keeps where its list begins
    // (in place of its reach), listEnd[cell] where the cell's last list ends.
    void WriteLists(std::size_t cell, std::size_t from, std::size_t m) {
        bucketCount.assign(m + 1, 0);
        for (std::uint64_t f : found) ++bucketCount[(f >> 32) + 1];
        for (std::size_t i = 0; i < m; ++i) bucketCount[i + 1] += bucketCount[i];
        const std::size_t base = lists.size();
        lists.resize(base + found.size());
        for (std::size_t i = 0; i < m; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(base + bucketCount[i]);
            std::memcpy(&entries[from + i].reach, &at, sizeof at);
        }
        for (std::uint64_t f : found)
            lists[base + bucketCount[f >> 32]++] = static_cast<std::int32_t>(f & 0xffffffffu);
        listEnd[cell] = static_cast<std::uint32_t>(lists.size());
    }

    // Pairs the entries of a cell through their pieces along its way and the intervals of the
    // others (see GridPairs).
    void WindowCell(std::size_t cell) {
        const auto box = BoxOf(cell);
        const std::size_t from = box.from, to = box.to, m = to - from;
        PieceSpan span;
        if (!CellStretches(cell, span)) {
            PairEveryTwo(cell, from, to);
            return;
        }
        // The pairs found, each once: the lower segment's place in the cell above
        // the higher segment.
        found.clear();
        if (span.others > 0) TakeOthers(m);
        TakePieces(span);
        WriteLists(cell, from, m);
    }

        // A piece's window at an end of the span is some 3h wide: where a cell's
        // entries lie so close together across their way that the windows would hold
        // more than a few, each meets those whose intervals may overlap its own (the
        // cell sorts them by where they start). Fewer entries and a smaller reach
        // never turn a cell paired through its pieces into a sorted one, so that a
        // later detection on a kept grid pairs such cells again through their pieces.
    bool ThroughPieces(std::size_t cell) const {
            return 8 * h * static_cast<double>(start[cell + 2] - start[cell + 1]) <= grid.c;
    }
};

// Of the first `met` partners of a segment (its line la, or none for a curve; its box ba widened
// by near), keeps in front, sorted, those that may come within reach of it; returns their count.
std::size_t KeepPartners(const TENG_Geometry& g, const TENG_LinePart* la, const TENG_Box& ba, double near, double reach,
                         std::vector<int>& partners, std::size_t met) {
    std::size_t kept = 0;
    if (la) {
        kept = KeepStraightPartners(g, *la, ba, near, reach, partners.data(), met);
    } else {
        for (std::size_t i = 0; i < met; ++i) {
            const int b = partners[i];
            partners[kept] = b;
            kept += static_cast<std::size_t>(BoxesMeet(ba, SegmentBox(g, b, near)));
        }
    }
    // Few partners as a rule: sorted in place by insertion.
    if (kept <= 16) {
        int* p = partners.data();
        for (std::size_t i = 1; i < kept; ++i) {
            const int v = p[i];
            std::size_t j = i;
            for (; j > 0 && p[j - 1] > v; --j) p[j] = p[j - 1];
            p[j] = v;
        }
    } else {
        std::sort(partners.begin(), partners.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    return kept;
}

template <class InSet, class Visit>
bool GridPairs(const TENG_Geometry& g, double reach, double D, InSet&& inSet, std::vector<std::uint64_t>& pairs,
               Visit&& visit, int& stoppedAt, Built& built) {
    pairs.clear();
    stoppedAt = 0;
    const int nsegs = g.segs.count;
    const double h = reach / 2;
    // Pairs are tested when their boxes widened by this meet (boxes of segments
    // within D of each other, widened by D / 2 and the room for rounding).
    const double near = (reach - D) / 2;
    const std::uint32_t windowFrom = static_cast<std::uint32_t>(std::max(TENG_Engine().crossingGridWindowFrom, 2));

    std::vector<std::uint32_t> start;
    std::vector<Entry> entries;
    std::vector<std::int32_t> mark;
    std::vector<CellWay> way;
    // The cells of every segment's walk, walked once: segment a's are
    // walk[walkAt[a]] to walk[walkAt[a + 1] - 1], later replaced by the places of
    // its entries. start[c + 1] counts cell c's entries, way[c] adds up their ways.
    std::vector<std::int32_t> walk;
    std::vector<std::uint32_t> walkAt;
    Grid grid;
    int n = 0;
    std::uint32_t largest = 0;
    bool windowed = false;
    if (built.filled) {
        // The lists lent are empty (a grid kept took them along).
        start.swap(built.start);
        walkAt.swap(built.walkAt);
        walk.swap(built.walk);
        entries.swap(built.entries);
        way.swap(built.way);
        grid = built.grid;
        n = built.n;
        largest = built.largest;
        windowed = built.windowed;
        // Cells it paired through their pieces are paired again (their lists are
        // given up). The stretches of the sorted cells lie in their cells widened
        // by the larger h; there they come within the smaller h of each other where
        // their intervals, widened by it, overlap. Sorted cells are those whose first
        // entry is a segment (not complemented) with an interval (not NaN).
        const double narrower = built.reach / 2 - h;
        if (windowed && narrower > 0) {
            const std::size_t cells = way.size();
            for (std::size_t cell = 0; cell < cells; ++cell) {
                const std::size_t from = start[cell + 1] + cell + 1, to = start[cell + 2] + cell + 1;
                if (from >= to || std::isnan(way[cell].u) || entries[from].seg < 0 || std::isnan(entries[from].lo)) continue;
                for (std::size_t e = from; e < to; ++e) {
                    entries[e].lo = FloatBelow(static_cast<double>(entries[e].lo) + narrower);
                    entries[e].reach = FloatAbove(static_cast<double>(entries[e].reach) - narrower);
                }
            }
        }
        built = Built{};
    } else if (!BuildGrid(g, reach, inSet, windowFrom, start, walkAt, walk, entries, way, grid, n, largest, windowed)) {
        return false;
    }
    if (n < 2) return true;
    const double budget = TENG_Engine().crossingGridMeetings * n + 65536.0;

    CellPairing pairing(g, grid, h, 0.25 * grid.c + 2 * h, start, entries, way, walk,
                        static_cast<std::size_t>(std::max(TENG_Engine().crossingPairLimit, 2)));
    constexpr std::uint32_t kUnpaired = CellPairing::kUnpaired;
    std::vector<std::int32_t>& lists = pairing.lists;
    std::vector<std::uint32_t>& listEnd = pairing.listEnd;
    if (windowed) listEnd.assign(way.size(), kUnpaired);
    if (windowed) {
        pairing.stretches.reserve(largest);
        pairing.keys.reserve(largest);
        pairing.spread.reserve(largest);
        pairing.bucketCount.reserve(2 * static_cast<std::size_t>(largest) + 1);
        pairing.isPiece.reserve(largest);
    }
    std::size_t& scanned = pairing.scanned;
    // A segment's mark: the last segment whose walk met it (-1 before any), or
    // kWalked from its own walk on, so that the walks of the later segments that
    // meet it leave it out by the mark alone.
    constexpr std::int32_t kWalked = std::numeric_limits<std::int32_t>::max();
    mark.assign(static_cast<std::size_t>(nsegs), -1);
    const std::size_t limit = static_cast<std::size_t>(std::max(TENG_Engine().crossingPairLimit, 2));
    std::vector<int> partners;
    // Its size, kept apart from it, so that the walk of a segment need not look.
    std::size_t partnerRoom = 0;
    try {
        for (int a = 0; a < nsegs; ++a) {
            if (!inSet(a)) continue;
            if ((a & 4095) == 4095) TENG_PollCancel();
            const TENG_Segment& A = g.Seg(a);
            const TENG_Box ba = SegmentBox(g, a, near);
            const TENG_LinePart* la = A.part > 0 ? &g.Line(A.part) : nullptr;
            // The segments met, each once, then those that may come within reach.
            // Without a branch on the mark, which the many repeats would mispredict.
            // Earlier segments met (walked already) are left out by the count and
            // keep their marks.
            mark[static_cast<std::size_t>(a)] = kWalked;
            std::size_t met = 0;
            const std::uint32_t walkEnd = walkAt[static_cast<std::size_t>(a) + 1];
            for (std::uint32_t k = walkAt[static_cast<std::size_t>(a)]; k < walkEnd; ++k) {
                if (met + largest > partnerRoom) {
                    partners.resize(std::max<std::size_t>(met + largest, 2 * partners.size()));
                    partnerRoom = partners.size();
                }
                int* out = partners.data();
                const std::size_t place = static_cast<std::size_t>(walk[k]);
                const Entry* self = entries.data() + place;
                if (self->seg < 0) {
                    std::uint32_t cell;
                    std::memcpy(&cell, &self->lo, sizeof cell);
                    if (listEnd[cell] == kUnpaired) {
                        if (pairing.ThroughPieces(cell)) {
                            pairing.WindowCell(cell);
                            if (pairing.overflow) {
                                pairs.clear();
                                stoppedAt = a;
                                return false;
                            }
                        } else {
                            pairing.SortCell(cell);
                            self = entries.data() + walk[k];
                        }
                    }
                    if (self->seg < 0) {
                        std::uint32_t b0, b1;
                        std::memcpy(&b0, &self->reach, sizeof b0);
                        if (place + 1 < start[cell + 2] + cell + 1)
                            std::memcpy(&b1, &self[1].reach, sizeof b1);
                        else
                            b1 = listEnd[cell];
                        for (std::uint32_t i = b0; i < b1; ++i) {
                            const int b = lists[i];
                            out[met] = b;
                            const std::int32_t m = mark[static_cast<std::size_t>(b)];
                            met += static_cast<std::size_t>(m < a);
                            mark[static_cast<std::size_t>(b)] = std::max(m, a);
                        }
                        scanned += b1 - b0;
                        continue;
                    }
                }
                const float lo = self->lo, hi = self->reach;
                const Entry* q = self + 1;
                for (; !(q->lo > hi); ++q) {
                    const int b = q->seg;
                    out[met] = b;
                    const std::int32_t m = mark[static_cast<std::size_t>(b)];
                    met += static_cast<std::size_t>(m < a);
                    mark[static_cast<std::size_t>(b)] = std::max(m, a);
                }
                const Entry* r = self - 1;
                for (; r->reach >= lo; --r) {
                    const int b = r->seg;
                    out[met] = b;
                    const std::int32_t m = mark[static_cast<std::size_t>(b)];
                    met += static_cast<std::size_t>(m < a);
                    mark[static_cast<std::size_t>(b)] = std::max(m, a);
                }
                scanned += static_cast<std::size_t>((q - r) - 2);
            }
            // All meetings counted, in windowed cells too: beyond the budget the sweep
            // takes over.
            if (static_cast<double>(scanned) > budget) {
                pairs.clear();
                stoppedAt = a;
                return false;
            }
            // The room of partners stays for the next segment (growing it again would
            // clear it again).
            const std::size_t kept = KeepPartners(g, la, ba, near, reach, partners, met);
            for (std::size_t i = 0; i < kept; ++i)
                pairs.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(partners[i]));
            if (pairs.size() >= limit / 2) TooManyCrossings(static_cast<long long>(limit));
            visit(a, static_cast<const int*>(partners.data()), kept);
        }
    } catch (const EnoughOverlaps&) {
        built.start.swap(start);
        built.walkAt.swap(walkAt);
        built.walk.swap(walk);
        built.entries.swap(entries);
        built.way.swap(way);
        built.grid = grid;
        built.reach = reach;
        built.n = n;
        built.largest = largest;
        built.windowFrom = windowFrom;
        built.windowed = windowed;
        built.filled = true;
        throw;
    }
    return true;
}
}  // namespace crossings_grid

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
// True when absolute segments a and a + 1 are consecutive straight segments of one
// spath (not its two segments only, which share both ends) that run apart from
// their common end: test_segment_pair gives them no record. What NeighbourLinesDiverge
// finds, with the sums of a's line that fromA made (the same values
// adjacent_lines_diverge works out from it), without the call.
[[gnu::always_inline]] inline bool ConsecutiveLinesDiverge(
    const TENG_Geometry& set, const std::vector<int>& segSpath, const std::vector<int>& segIndex, int a,
    const ApartFrom& fromA, const TENG_IsectTol& tol) {
    const std::size_t i = static_cast<std::size_t>(a);
    const int s = segSpath[i];
    if (s < 0 || segSpath[i + 1] != s || segIndex[i + 1] != segIndex[i] + 1) return false;
    // a + 1 follows a, unless they are the two segments of a spath of two (the
    // spath's length is looked up only for its first segment).
    if (segIndex[i] == 0 && NeighbourEnd(set.Head(s).nsegs, 0, 1) != 1) return false;
    const TENG_Segment& A = set.Seg(a);
    const TENG_Segment& B = set.Seg(a + 1);
    if (A.part <= 0 || B.part <= 0) return false;
    return LinesDivergeFrom({fromA.x0, fromA.y0}, {fromA.dx, fromA.dy}, fromA.l2, TENG_LineEnd(set.Line(B.part)),
                            tol.opposite_side * tol.scale) != 0;
}

// The lists of the detections on one set, kept with the set from one detection to the
// next (the box-tree nodes, the merge ranges): a detection on a set that was analysed
// before takes no fresh memory for them. Storage beyond kKeptTreeBytes goes back when
// the detection is done.
struct DetectionLists : TENG_WorkRecord {
    std::vector<BoxNode> nodes;
    std::vector<int> ranges;
};
constexpr std::size_t kKeptTreeBytes = std::size_t{64} << 10;

// Lends the kept box-tree nodes to a detection's trees, and takes them back at its end.
class KeptTreeNodes {
public:
    KeptTreeNodes(DetectionLists& kept, TreeWork& w) : m_kept(kept), m_w(w) {
        m_w.nodes.swap(m_kept.nodes);
        m_w.nodes.clear();
    }
    ~KeptTreeNodes() {
        if (m_w.nodes.capacity() * sizeof(BoxNode) > kKeptTreeBytes) return;
        m_w.nodes.clear();
        m_kept.nodes.swap(m_w.nodes);
    }
    KeptTreeNodes(const KeptTreeNodes&) = delete;
    KeptTreeNodes& operator=(const KeptTreeNodes&) = delete;

private:
    DetectionLists& m_kept;
    TreeWork& m_w;
};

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

// Room for the box trees of the set's spaths at once. A tree of m leaves with fan-out 2 or
// more has fewer than 2m nodes; roots are copied once more.
void RoomForTrees(TreeWork& w, const TENG_SpathSet& set) {
    const std::size_t need = static_cast<std::size_t>(2 * set.segs.count + 4 * set.nspaths + 4);
    const TENG_EngineState& st = TENG_Engine();
    const std::size_t hinted = 2 * static_cast<std::size_t>(std::max(st.analysisSegmentsHint, 0)) +
                               4 * static_cast<std::size_t>(std::max(st.analysisSpathsHint, 0)) + 4;
    // The hint reserves room for at most this many nodes.
    const std::size_t keepable = kMostHintedNodeBytes / sizeof(BoxNode);
    w.nodes.reserve(std::max(need, std::min(hinted, keepable)));
}

// The detection of a set without merge ranges that is large enough for it: the pairs a grid
// of the segments gives, or where the grid serves worse, those of the sweep.
void DetectInGrid(TENG_SpathSet& set, TreeWork& w, double tol, double eps, double D) {
    const int n = set.nspaths;
    crossings_grid::Built grid;
    // Absolute segment -> spath and index.
    std::vector<int> segSpath, segIndex;
    segSpath.assign(static_cast<std::size_t>(set.segs.count), -1);
    segIndex.assign(segSpath.size(), 0);
    double extent = 0;
    for (int s = 0; s < n; ++s) {
        const TENG_SpathHead& h = set.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const int abs = h.first_seg + k;
            if (abs < 0 || abs >= set.segs.count) continue;
            segSpath[static_cast<std::size_t>(abs)] = s;
            segIndex[static_cast<std::size_t>(abs)] = k;
            // A straight segment's box here without the call (SegmentBox with no
            // margin gives the same values).
            const TENG_Segment& sg = set.Seg(abs);
            TENG_Box b;
            if (sg.part > 0) [[likely]]
                line_part_box(set.Line(sg.part), b);
            else
                b = SegmentBox(set, abs, 0);
            // The segment's largest first, then the largest so far: one step a
            // segment waits on the one before, not four. Either way it is the
            // largest of the values that are no NaN (all at least 0), in any order.
            const double largest =
                std::max({0.0, std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)});
            extent = std::max(extent, largest);
        }
    }
    // Pairs that give records lie within D of each other; the rest of the reach covers rounding.
    const double reach = 2 * D + 1e3 * eps + 1e-9 * extent;
    long long tested = 0;
    auto testPair = [&](int a, int b) {
        const int sa = segSpath[static_cast<std::size_t>(a)], sb = segSpath[static_cast<std::size_t>(b)];
        TestPair(set, sa, segIndex[static_cast<std::size_t>(a)], sb, segIndex[static_cast<std::size_t>(b)], w.tol);
        if (++tested % 4096 == 0) TENG_PollCancel();
    };
    // Straight segments lying apart give no record (as in the box trees).
    auto test = [&](int a, int b) {
        const TENG_Segment& A = set.Seg(a);
        const TENG_Segment& B = set.Seg(b);
        if (A.part > 0 && B.part > 0 && LinesApart(set.Line(A.part), set.Line(B.part), reach)) return;
        testPair(a, b);
    };
    std::vector<std::uint64_t> pairs;
    // The grid's pairs are tested segment by segment as they come (it left out
    // the straight pairs lying apart already).
    int stoppedAt = 0;
    // Farther than this from a line, a point lies beyond both side tolerances
    // however the pair test rounds.
    const double apartFrom = std::max(w.tol.same_side * w.tol.scale, w.tol.opposite_side * w.tol.scale) +
                             1e3 * eps + 1e-9 * extent;
    const bool gridded = crossings_grid::GridPairs(
        set, reach, D, [&](int a) { return segSpath[static_cast<std::size_t>(a)] >= 0; }, pairs,
        [&](int a, const int* partners, std::size_t count) {
            const TENG_Segment& A = set.Seg(a);
            const int sa = segSpath[static_cast<std::size_t>(a)], ka = segIndex[static_cast<std::size_t>(a)];
            const ApartFrom fromA(A.part > 0 ? set.Line(A.part) : TENG_LinePart{}, apartFrom);
            // A's values as the first of its straight pairs, made at the first of them.
            TENG_FirstLine firstA;
            bool firstMade = false;
            for (std::size_t i = 0; i < count; ++i) {
                // A segment and the next of its spath, both straight, that run
                // apart from their common end give no record: the first test
                // test_segment_pair makes, here without the call.
                const int b = partners[i];
                if (b == a + 1 && ConsecutiveLinesDiverge(set, segSpath, segIndex, a, fromA, w.tol)) {
                    if (++tested % 4096 == 0) TENG_PollCancel();
                    continue;
                }
                // Nor do straight segments where both ends of the later lie on one
                // side of the line of the earlier, farther than the side tolerance
                // (the test that intersect_segments makes first, here with room
                // for its rounding).
                const TENG_Segment& B = set.Seg(b);
                const int sb = segSpath[static_cast<std::size_t>(b)], kb = segIndex[static_cast<std::size_t>(b)];
                const bool lines = A.part > 0 && B.part > 0;
                if (lines && (sa < sb || (sa == sb && ka < kb)) && fromA.Apart(set.Line(B.part))) {
                    if (++tested % 4096 == 0) TENG_PollCancel();
                    continue;
                }
                // Straight segments other than neighbours along one spath (a pair of
                // one spath comes in its order along it): test_segment_pair goes
                // straight to the lines' test, here without the calls.
                if (lines && (sa != sb || !(kb - ka == 1 || (ka == 0 && kb == set.Head(sa).nsegs - 1)))) {
                    // A comes first unless its spath is the later (as TestLinePair orders them).
                    if (sa <= sb) {
                        if (!firstMade) {
                            first_line(set.Line(A.part), w.tol, firstA);
                            firstMade = true;
                        }
                        TestFirstLinePair(set, firstA, sa, ka, sb, kb, B.part, w.tol);
                    } else {
                        TestLinePair(set, sa, ka, A.part, sb, kb, B.part, w.tol);
                    }
                    if (++tested % 4096 == 0) TENG_PollCancel();
                    continue;
                }
                testPair(a, b);
            }
        },
        stoppedAt, grid);
    if (gridded) return;
    // The sweep's pairs, those of segments the grid handed out before it gave
    // up left out: they were tested already. Both ways test every pair that
    // gives records, in the same order; the rest give none.
    crossings_sweep::CandidatePairs(
        set, reach, std::max(D, tol),
        [&](int a, int b) {
            return segSpath[static_cast<std::size_t>(a)] >= 0 && segSpath[static_cast<std::size_t>(b)] >= 0;
        },
        pairs);
    for (std::uint64_t pr : pairs) {
        const int a = static_cast<int>(pr >> 32);
        if (a >= stoppedAt) test(a, static_cast<int>(pr & 0xffffffffu));
    }
}

// Whether the spaths are paired through box trees of whole stretches of spaths (many pairs of
// spaths) rather than spath by spath.
bool PairsOfSpathsMany(int n, const std::vector<int>& ranges) {
    if (static_cast<long long>(n) * n < 400) return false;
    long long outside = 0;
    for (int s = 0; s < n; ++s)
        if (RangeOf(ranges, s) < 0) ++outside;
    long long pairs = n * outside, earlier = 0;
    for (std::size_t r = 0; r + 1 < ranges.size(); r += 2) {
        const long long size = ranges[r + 1] - ranges[r] + 1;
        pairs += earlier * size;
        earlier += size;
    }
    return pairs >= 400;
}

// The detection through one box tree for each merge range and for each stretch of spaths
// between them, or in the trees' walk order through a grid where the set is large.
void DetectByStretchTrees(TENG_SpathSet& set, TreeWork& w, const std::vector<int>& ranges, double margin) {
    const int n = set.nspaths;
    int polled = 0;
    struct Tree {
        int root;
        bool range;
    };
    // One tree for each merge range and for each stretch of spaths between them.
    std::vector<std::pair<int, int>> stretches;
    std::vector<bool> isRange;
    for (int s = 0; s < n;) {
        const int r = RangeOf(ranges, s);
        int e = s;
        if (r >= 0) {
            e = std::min(ranges[static_cast<std::size_t>(2 * r + 1)], n - 1);
        } else {
            while (e + 1 < n && RangeOf(ranges, e + 1) < 0) ++e;
        }
        stretches.push_back({s, e});
        isRange.push_back(r >= 0);
        s = e + 1;
    }
    if (set.segs.count >= TENG_Engine().crossingTreeGridFrom) {
        long long tested = 0;
        const bool done = crossings_treeorder::TestInWalkOrder(
            set, stretches, isRange, margin, [&](double extent) { SetLineReach(w, extent); },
            [&](const crossings_treeorder::Leaf& a, const crossings_treeorder::Leaf& b) {
                const TENG_Segment& sa = set.Seg(set.Head(a.spath).first_seg + a.seg);
                const TENG_Segment& sb = set.Seg(set.Head(b.spath).first_seg + b.seg);
                if (sa.part > 0 && sb.part > 0 && LinesApartFlat(set.Line(sa.part), set.Line(sb.part), w.lineReach))
                    return;
                TestPair(set, a.spath, a.seg, b.spath, b.seg, w.tol);
                if (++tested % 4096 == 0) TENG_PollCancel();
            });
        if (done) return;
    }
    std::vector<Tree> trees;
    RoomForTrees(w, set);
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const int root = BuildTree(w, stretches[k].first, stretches[k].second, margin);
        if (root >= 0) trees.push_back({root, isRange[k]});
    }
    {
        std::vector<int> treeRoots;
        for (const Tree& t : trees) treeRoots.push_back(t.root);
        SetLineReach(w, treeRoots.data(), treeRoots.size());
    }
    for (std::size_t t = 0; t < trees.size(); ++t) {
        if (!trees[t].range) SelfTest(w, trees[t].root);
        for (std::size_t u = t + 1; u < trees.size(); ++u)
            if (BoxesMeet(w.nodes[static_cast<std::size_t>(trees[t].root)].box,
                          w.nodes[static_cast<std::size_t>(trees[u].root)].box))
                PairTest(w, trees[t].root, trees[u].root);
        if (++polled % 100 == 0) TENG_PollCancel();
    }
}

// The detection through one box tree per spath (or every pair of segments where trees do not
// pay), each spath with itself outside the merge ranges and with the spaths after it.
void DetectBySpathTrees(TENG_SpathSet& set, TreeWork& w, const std::vector<int>& ranges, double margin) {
    const int n = set.nspaths;
    const bool useTrees = n >= 2 || (n == 1 && set.Head(0).nsegs >= 8);
    // On the stack for a few spaths (a list of its own would be an allocation per call).
    int rootsOnStack[32] = {};
    std::vector<int> rootsMore;
    if (n > 32) rootsMore.resize(static_cast<std::size_t>(n));
    int* const roots = n > 32 ? rootsMore.data() : rootsOnStack;
    for (int s = 0; s < n; ++s) roots[s] = -1;
    if (useTrees) {
        RoomForTrees(w, set);
        for (int s = 0; s < n; ++s) roots[static_cast<std::size_t>(s)] = BuildTree(w, s, s, margin);
    }
    SetLineReach(w, roots, static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const int rj = RangeOf(ranges, j);
        const TENG_SpathHead& hj = set.Head(j);
        if (rj < 0) {
            if (useTrees) {
                if (roots[static_cast<std::size_t>(j)] >= 0) SelfTest(w, roots[static_cast<std::size_t>(j)]);
            } else {
                for (int k = 0; k < hj.nsegs; ++k)
                    for (int l = k + 1; l < hj.nsegs; ++l)
                        TestPair(set, j, k, j, l, w.tol);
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
                        TestPair(set, j, k, i, l, w.tol);
            }
        }
    }}

void DetectCrossings(TENG_SpathSet& set, double tol, double eps, double sst, double ost, int clipFlag,
                                        int ownFlag, const int* rangesIn) {
    DetectionLists& kept = work_record<DetectionLists>(set);
    std::vector<int>& ranges = kept.ranges;
    ranges.clear();
    MergeRanges(set, clipFlag, ownFlag, rangesIn, ranges);
    // A second attempt (the detection again at reduced side tolerances after an early
    // stop) fills the storage the first one grew, which it seldom outgrows: it grows
    // through no copies and takes no fresh memory. The storage it leaves unused goes
    // back when it is done. (A retry of the analysis finds the table reset.)
    set.crossings.Empty(set.second_attempt ? static_cast<std::size_t>(-1) : TENG_kKeptAnalysisBytes);
    if (set.crossings.Allocated() < 600) set.crossings.Reserve(600);
    TreeWork w;
    const KeptTreeNodes keptNodes(kept, w);
    w.set = &set;
    w.tol = {tol, eps, sst, ost, 0.01};
    const double D = tol * std::max(sst, ost);
    const double margin = D / 2;

    // Sets with known-simple ranges (the merges of the batch driver) pair their
    // ranges' box trees, which serves them better: most pairs lie inside a range.
    if (ranges.empty() && UseSweep(set)) {
        DetectInGrid(set, w, tol, eps, D);
        return;
    }
    if (PairsOfSpathsMany(set.nspaths, ranges)) {
        DetectByStretchTrees(set, w, ranges, margin);
        return;
    }
    DetectBySpathTrees(set, w, ranges, margin);
}
}  // namespace

void find_crossings(TENG_SpathSet& set, double tol, double eps, double sst, double ost, int clipFlag, int ownFlag,
                    const int* rangesIn) {
    struct WatchOff {
        TENG_Geometry& set;
        ~WatchOff() { set.overlap_watch = TENG_OverlapWatch{}; }
    } watchOff{set};
    set.overlap_watch = TENG_OverlapWatch{std::max(TENG_Engine().crossingOverlapStop, 0), 0};
    try {
        DetectCrossings(set, tol, eps, sst, ost, clipFlag, ownFlag, rangesIn);
    } catch (const EnoughOverlaps&) {
        // Enough overlaps seen: the caller drops these records and detects again.
        return;
    }
    // Storage of more than twice the records (grown by an earlier detection) goes
    // back, so that the stages after this one find it free.
    TENG_GVec& t = set.crossings;
    const std::size_t held = static_cast<std::size_t>(t.Allocated()) * static_cast<std::size_t>(t.ElementSize());
    if (held > TENG_kKeptAnalysisBytes && t.count < t.Allocated() / 2) t.Trim();
}
