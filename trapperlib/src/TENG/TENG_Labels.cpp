// Winding labels: every edge of the crossing graph gets the winding words of
// the regions on its right and on its left, found by casting rays through
// groups of connected spaths and carried around single-crossing nodes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "TENG/TENG_BandCrossing.h"
#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_CallArena.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_TraceSources.h"

namespace {

// The lists of one labelling, in its arena (see label_edges).
template <class T>
using LabelVector = TENG_ArenaVector<T>;

struct Group {
    int nmembers = 0;
    int first_member = 0;
    double ymin = 1e20, ymax = -1e20, xmin = 1e20, xmax = -1e20;
    int kind = 0;
    int winding = 0;
    int known = 0;
};

// One segment listed in a bucket of the ray index.
struct RayEntry {
    int spath;
    int seg;  // index in the spath
    // Left as it is: every entry is written before it is read.
    RayEntry() {}  // NOLINT(modernize-use-equals-default)
    RayEntry(int s, int k) : spath(s), seg(k) {}
};

// Segments by the band of coordinates they cover, so that a ray looks only at the
// segments that can cross it. The buckets split the range of one coordinate (y for
// horizontal rays, x for vertical ones); a segment is listed in every bucket its
// extent (hull for cubics) touches, widened by a margin beyond the band's half-width.
// Each bucket lists its entries in the order in which a ray visits them: by group
// (in group order), the group's spaths in member order, each spath's segments in order.
struct RayIndex {
    bool built = false;
    bool used = false;
    long long total = -1;   // segments of the set, counted at the first ray
    long long scanned = 0;  // segments looked at by rays without the index
    double lo = 0, scale = 0;
    int nbuckets = 0;
    std::vector<int> start;      // nbuckets + 2 offsets: bucket b is [start[b], start[b + 1])
    std::vector<RayEntry> entries;  // at least start[nbuckets] long
    TENG_WorkVector<int> groupOf;        // the spaths' groups when the index was made
    // Per segment (absolute index) of a long spath (kExtentsSpathFrom segments on; not
    // set for the others): the extent of a line across the rays, in the terms
    // of the rays' own test of a line (y for horizontal rays, -x for vertical ones),
    // widened to the floats around it; a cubic's is NaN, which no test passes over.
    // Made when a ray's scan brings the rays' looks to as many segments as the set has:
    // a ray that scans whole spaths then passes over the lines its band misses without
    // looking them up, many segments at a time.
    TENG_WorkUnsetVector<float> extentLo, extentHi;
    bool extentsReady = false;
    // The lists BuildRayIndex makes the index from.
    std::vector<double> ranges;
    std::vector<RayEntry> segments;
    std::vector<int> firstLast;

    // Swaps the storage of the lists with o's.
    void SwapLists(RayIndex& o) {
        start.swap(o.start);
        entries.swap(o.entries);
        groupOf.swap(o.groupOf);
        extentLo.swap(o.extentLo);
        extentHi.swap(o.extentHi);
        ranges.swap(o.ranges);
        segments.swap(o.segments);
        firstLast.swap(o.firstLast);
    }
    // Empties the lists; gives back the storage of those that hold more than `most` bytes.
    void ClearLists(std::size_t most) {
        auto clear = [most](auto& v) { TENG_EmptyKept(v, most); };
        clear(start);
        clear(entries);
        clear(groupOf);
        clear(extentLo);
        clear(extentHi);
        clear(ranges);
        clear(segments);
        clear(firstLast);
    }

    // The bucket of floor((v - lo) * scale), held within the buckets (0 for NaN).
    int Bucket(double v) const {
        const double b = (v - lo) * scale;
        if (!(b >= 1)) return 0;
        if (b >= nbuckets - 1) return nbuckets - 1;
        return static_cast<int>(b);
    }
    void Forget() {
        built = used = false;
        total = -1;
        scanned = 0;
    }
};

// Lowest and highest value of one coordinate over a segment (control points for a cubic).
void SegmentRange(const TENG_SpathSet& set, const TENG_Segment& sg, bool horizontal, double& a, double& b) {
    if (sg.part > 0) {
        const TENG_LinePart& l = set.Line(sg.part);
        const double u = horizontal ? l.y0 : l.x0, v = horizontal ? l.y1 : l.x1;
        a = std::min(u, v);
        b = std::max(u, v);
    } else {
        const TENG_CubicPart& c = set.Cubic(-sg.part);
        const double v[4] = {horizontal ? c.y0 : c.x0, horizontal ? c.y1 : c.x1, horizontal ? c.y2 : c.x2,
                             horizontal ? c.y3 : c.x3};
        a = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
        b = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
    }
}

// From this many segments in the set on, rays that scan whole spaths may use extents.
constexpr long long kExtentsFrom = 256;
// Only spaths of this many segments on are scanned by their extents (and have them):
// the box of a shorter one, which the ray meets, leaves few of its segments to pass
// over, and a ray passes those over by the test of testSegment itself about as fast.
constexpr int kExtentsSpathFrom = 32;

// True when the line of segment sg lies wholly at or beyond one side of the band of
// half-width eps around c (y = c for a horizontal ray, x = c for a vertical one): it
// gives no hit. A cubic is not passed over here.
inline bool LineMissesBand(const TENG_SpathSet& set, const TENG_Segment& sg, int horizontal, double c,
                                              double eps) {
    if (sg.part <= 0) return false;
    const TENG_LinePart& ln = set.Line(sg.part);
    if (horizontal) return std::min(ln.y0, ln.y1) >= c + eps || std::max(ln.y0, ln.y1) <= c - eps;
    return std::min(-ln.x0, -ln.x1) >= -c + eps || std::max(-ln.x0, -ln.x1) <= -c - eps;
}

// Lists the segments of the groups by bucket, group by group in group order; a
// group's spaths are members[first_member .. first_member + nmembers).
template <class Groups>
void BuildRayIndex(const TENG_SpathSet& set, const Groups& groups, const LabelVector<int>& members,
                   const LabelVector<int>& groupOf, bool horizontal, double w, RayIndex& ix) {
    ix.built = true;
    ix.used = false;
    // Every segment's range and place, in the order of listing, found once for all the
    // bucket counts tried.
    std::vector<double>& ranges = ix.ranges;
    std::vector<RayEntry>& segments = ix.segments;
    ranges.clear();
    segments.clear();
    // Room for all of them at once rather than growing to it.
    std::size_t listing = 0;
    for (const auto& g : groups)
        for (int m = g.first_member; m < g.first_member + g.nmembers; ++m)
            listing += static_cast<std::size_t>(std::max(set.Head(members[static_cast<std::size_t>(m)]).nsegs, 0));
    ranges.reserve(2 * listing);
    segments.reserve(listing);
    double lo = 1e300, hi = -1e300;
    for (const auto& g : groups)
        for (int m = g.first_member; m < g.first_member + g.nmembers; ++m) {
            const int s = members[static_cast<std::size_t>(m)];
            const TENG_SpathHead& h = set.Head(s);
            for (int k = 0; k < h.nsegs; ++k) {
                double a = 0, b = 0;
                SegmentRange(set, set.Seg(h.first_seg + k), horizontal, a, b);
                lo = std::min(lo, a);
                hi = std::max(hi, b);
                ranges.push_back(a);
                ranges.push_back(b);
                segments.emplace_back(s, k);
            }
        }
    const long long total = static_cast<long long>(segments.size());
    // Small sets are scanned whole.
    if (total < 64 || !(hi > lo)) return;
    const double margin = 2 * w + 1e-9 * (hi - lo);
    lo -= margin;
    hi += margin;
    int nb = static_cast<int>(std::min<long long>(total / 2, 1 << 16));
    // Every segment's first and last bucket, in the order of listing.
    std::vector<int>& firstLast = ix.firstLast;
    firstLast.resize(2 * static_cast<std::size_t>(total));
    for (;;) {
        ix.lo = lo;
        ix.nbuckets = nb;
        ix.scale = nb / (hi - lo);
        long long listed = 0;
        for (std::size_t i = 0; i < firstLast.size(); i += 2) {
            const int f = ix.Bucket(ranges[i] - margin), l = ix.Bucket(ranges[i + 1] + margin);
            firstLast[i] = f;
            firstLast[i + 1] = l;
            listed += l - f + 1;
        }
        // Long segments are listed in many buckets: fewer buckets keep the lists near the segment count.
        if (listed <= 4 * total || nb <= 16) break;
        nb /= 4;
    }
    // Counted two places on, so that placing the entries moves each bucket's offset
    // to the start of the next.
    ix.entries.clear();
    ix.start.clear();
    ix.start.assign(static_cast<std::size_t>(nb) + 2, 0);
    int* start = ix.start.data();
    for (std::size_t i = 0; i < firstLast.size(); i += 2)
        for (int b = firstLast[i]; b <= firstLast[i + 1]; ++b) ++start[b + 2];
    for (int b = 2; b <= nb + 1; ++b) start[b] += start[b - 1];
    const std::size_t nentries = static_cast<std::size_t>(start[nb + 1]);
    if (ix.entries.size() < nentries) ix.entries.resize(nentries);
    RayEntry* entries = ix.entries.data();
    for (std::size_t j = 0; j < segments.size(); ++j)
        for (int b = firstLast[2 * j]; b <= firstLast[2 * j + 1]; ++b) entries[start[b + 1]++] = segments[j];
    ix.groupOf.assign(groupOf.begin(), groupOf.end());
    ix.used = true;
}

// A float at or below v: v rounded to a float, then one float further down (NaN stays
// NaN), without a branch, so that the extents of many lines are rounded at once.
inline float FloatAtOrBelow(double v) {
    const float f = static_cast<float>(v);
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    // A step in the bits down for a positive float, up for a negative one, and from +0
    // (bits 0) to the least negative float.
    const std::uint32_t negative = u >> 31;
    const std::uint32_t zero = u == 0;
    u = u + 2 * negative - 1 + zero * 0x80000002u;
    float out = 0;
    std::memcpy(&out, &u, sizeof out);
    return out;
}
inline float FloatAtOrAbove(double v) { return -FloatAtOrBelow(-v); }

// FloatAtOrBelow(a) and FloatAtOrAbove(b) at once.
inline void FloatsAround(double a, double b, float& below, float& above) {
#if defined(__SSE2__)
    // Both as FloatAtOrBelow does it, on a and -b side by side.
    const __m128i u = _mm_castps_si128(_mm_cvtpd_ps(_mm_set_pd(-b, a)));
    const __m128i negative = _mm_srli_epi32(u, 31);
    const __m128i zero = _mm_and_si128(_mm_cmpeq_epi32(u, _mm_setzero_si128()), _mm_set1_epi32(static_cast<int>(0x80000002u)));
    const __m128i stepped =
        _mm_add_epi32(_mm_sub_epi32(_mm_add_epi32(u, _mm_add_epi32(negative, negative)), _mm_set1_epi32(1)), zero);
    float out[4];
    _mm_storeu_ps(out, _mm_castsi128_ps(stepped));
    below = out[0];
    above = -out[1];
#else
    below = FloatAtOrBelow(a);
    above = FloatAtOrAbove(b);
#endif
}

void BuildExtents(const TENG_SpathSet& set, bool horizontal, RayIndex& ix) {
    ix.extentsReady = true;
    std::size_t n = 0;
    for (int s = 0; s < set.nspaths; ++s) {
        const TENG_SpathHead& h = set.Head(s);
        if (h.nsegs > 0) n = std::max(n, static_cast<std::size_t>(h.first_seg) + static_cast<std::size_t>(h.nsegs));
    }
    ix.extentLo.resize(n);
    ix.extentHi.resize(n);
    float* lo = ix.extentLo.data();
    float* hi = ix.extentHi.data();
    for (int s = 0; s < set.nspaths; ++s) {
        const TENG_SpathHead& h = set.Head(s);
        if (h.nsegs < kExtentsSpathFrom) continue;
        for (int k = h.first_seg; k < h.first_seg + h.nsegs; ++k) {
            const TENG_Segment& sg = set.Seg(k);
            if (sg.part > 0) {
                const TENG_LinePart& ln = set.Line(sg.part);
                const double a0 = horizontal ? ln.y0 : -ln.x0, a1 = horizontal ? ln.y1 : -ln.x1;
                FloatsAround(std::min(a0, a1), std::max(a0, a1), lo[k], hi[k]);
            } else {
                lo[k] = hi[k] = std::numeric_limits<float>::quiet_NaN();
            }
        }
    }
}

// The segments of a block of kn (at most 64) from `first` on whose extents do not put
// them wholly on one side of the band (bottomF, topF): a mask with bit j for segment
// first + j. A NaN extent (a cubic's) compares false and is kept.
inline std::uint64_t SegmentsInBand(const RayIndex& ix, int first, int kn, float topF, float bottomF) {
    const float* lo = ix.extentLo.data() + first;
    const float* hi = ix.extentHi.data() + first;
#if defined(__SSE2__)
    if (kn == 64) {
        // Four segments at a time, each test into one bit.
        const __m128 top = _mm_set1_ps(topF), bottom = _mm_set1_ps(bottomF);
        std::uint64_t mask = 0;
        for (int j = 0; j < 64; j += 4) {
            const __m128 keep =
                _mm_and_ps(_mm_cmpnge_ps(_mm_loadu_ps(lo + j), top), _mm_cmpnle_ps(_mm_loadu_ps(hi + j), bottom));
            mask |= static_cast<std::uint64_t>(_mm_movemask_ps(keep)) << j;
        }
        return mask;
    }
#endif
    std::uint64_t mask = 0;
    for (int j = 0; j < kn; ++j)
        mask |= static_cast<std::uint64_t>(!(lo[j] >= topF) & !(hi[j] <= bottomF)) << j;
    return mask;
}

struct EdgeStarts;
int EdgeAt(TENG_SpathSet& set, int spath, double p, const EdgeStarts& starts, int& hint);

// A normalised place p of a spath taken relative to the start p0 of its first edge, in [0, 1).
inline double PlaceFromFirstEdge(double p, double p0) {
    double target = p - p0;
    if (target < -1e-12) target += 1;
    if (target >= 1 - 1e-12) target -= 1;
    return target;
}

// Where each edge starts along its spath (normalised), found once per edge: a ray
// places every hit on its edge by a search over these. A spath's edge starts, taken
// relative to its first edge's start, normally rise edge by edge; for such a spath a
// table by place (one bucket per edge) gives the search a start close to its answer.
// Its per-edge lists come from the labelling's arena.
struct EdgeStarts {
    explicit EdgeStarts(std::pmr::memory_resource* arena) : at(Alloc(arena)), rel(Alloc(arena)), bucketFirst(Alloc(arena)), bucket(Alloc(arena)) {}
    static TENG_ArenaAllocator<char> Alloc(std::pmr::memory_resource* arena) { return TENG_ArenaAllocator<char>(arena); }
    // (The lists of one entry per edge or bucket are filled whole: they are sized without zeroing.
    // Entries of `rel` are set for the spaths with a table, and only those are read.)
    TENG_ArenaUnsetVector<double> at;   // per edge
    TENG_ArenaUnsetVector<double> rel;  // per edge: its start relative to the first edge's start of its spath
    LabelVector<int> bucketFirst;  // per spath: first entry in `bucket`, -1 without a table (empty: no tables)
    TENG_ArenaUnsetVector<int> bucket;  // per spath, per bucket b of nedges: the last edge whose rel is <= b / nedges
    // Per segment (absolute index) of a spath with a table and at least kSegmentEdgesFrom
    // segments: the edges at its start and at its end ({-1, -1} when the wrap at the
    // spath's first edge lies within it); not set for other spaths.
    static constexpr int kSegmentEdgesFrom = 4;
    std::unique_ptr<std::pair<int, int>[]> segEdges;
    bool segReady = false;  // segEdges made (for every spath that has them)
    long long placed = 0;   // hits placed (with the tables) before segEdges were made
    // The tables of a set of this many edges on are made as soon as the starts are
    // found; those of a smaller one once the rays have placed half as many hits as it
    // has edges (the rays of a small set mostly place a few hits, which a search finds
    // at less than the cost of the tables).
    static constexpr int kTablesAtOnceFrom = 128;
    bool tablesReady = false;
    long long placedBeforeTables = 0;

    static double Rel(double x, double p0) {
        double r = x - p0;
        if (r < -1e-12) r += 1;
        return r;
    }
    // Every edge's start, found once at the start of a labelling.
    void Prepare(TENG_SpathSet& set) {
        at.resize(static_cast<std::size_t>(set.edges.count));
        for (int e = 0; e < set.edges.count; ++e) Place(set, e);
        PrepareTables(set);
    }
    // The start of edge e (in `at`, made as long as the edges).
    void Place(TENG_SpathSet& set, int e) {
        const TENG_Edge& ed = set.Edge(e);
        at[static_cast<std::size_t>(e)] = TENG_NormalisedPosition(set, ed.spath, {ed.start_seg, ed.start_piece, ed.start_l});
    }
    // After the starts are found: the tables now, or once they pay (CountPlaced).
    void StartsFound(TENG_SpathSet& set) {
        tablesReady = false;
        placedBeforeTables = 0;
        if (set.edges.count >= kTablesAtOnceFrom) PrepareTables(set);
    }
    // The tables by place, from the edges' starts.
    void PrepareTables(TENG_SpathSet& set) {
        tablesReady = true;
        // Spaths of few edges are searched directly.
        constexpr int kTableFrom = 16;
        bucketFirst.clear();
        bucket.clear();
        for (int s = 0; s < set.nspaths; ++s) {
            const TENG_Spath& sp = set.Spath(s);
            const int n = sp.nedges;
            if (n < kTableFrom || sp.first_edge < 0 || sp.first_edge + n > set.edges.count) continue;
            if (bucketFirst.empty()) {
                bucketFirst.assign(static_cast<std::size_t>(set.nspaths), -1);
                rel.resize(static_cast<std::size_t>(set.edges.count));
            }
            const double* a = at.data() + sp.first_edge;
            double* r = rel.data() + sp.first_edge;
            bool rising = true;
            for (int i = 0; i < n; ++i) {
                r[i] = Rel(a[i], a[0]);
                if (i > 0 && !(r[i] >= r[i - 1])) rising = false;
            }
            if (!rising) continue;
            const std::size_t first = bucket.size();
            bucketFirst[static_cast<std::size_t>(s)] = static_cast<int>(first);
            // Room for the spath's buckets in one step (and for twice the table so far).
            if (bucket.capacity() < first + static_cast<std::size_t>(n))
                bucket.reserve(std::max(first + static_cast<std::size_t>(n), 2 * bucket.capacity()));
            bucket.resize(first + static_cast<std::size_t>(n));
            int* out = bucket.data() + first;
            int i = 0;
            for (int b = 0; b < n; ++b) {
                const double low = static_cast<double>(b) / n;
                // As many buckets as edges: a bucket mostly passes no more than two edge
                // starts, taken without a branch on the comparison; the loop takes the rest.
                i += (i + 1 < n) & (r[std::min(i + 1, n - 1)] <= low);
                i += (i + 1 < n) & (r[std::min(i + 1, n - 1)] <= low);
                while (i + 1 < n && r[i + 1] <= low) ++i;
                out[b] = i;
            }
        }
        segEdges.reset();
        segReady = false;
        placed = 0;
    }
    // The segments' edges pay once the rays have placed about twice as many hits as
    // there are segments (each costs about two placements): until then hits are
    // placed by a search.
    void CountPlaced(TENG_SpathSet& set, std::size_t hits) {
        if (!tablesReady) {
            placedBeforeTables += static_cast<long long>(hits);
            if (2 * placedBeforeTables <= set.edges.count) return;
            PrepareTables(set);
        }
        if (segReady) return;
        placed += static_cast<long long>(hits);
        if (placed > 2LL * set.segs.count) PrepareSegmentEdges(set);
    }
    // Every segment of a spath with a table holds the stretch from its start to its end
    // (hits within the segment are placed between). Without the wrap at the spath's
    // first edge between them, the places rise from one end to the other, and so do
    // their edges: a hit of the segment lies on one of the edges from the one at its
    // start to the one at its end.
    void PrepareSegmentEdges(TENG_SpathSet& set) {
        segReady = true;
        segEdges.reset();
        if (bucketFirst.empty()) return;
        for (int s = 0; s < set.nspaths; ++s) {
            const TENG_SpathHead& h = set.Head(s);
            const int n = h.nsegs;
            if (!HasSegmentEdges(s, n)) continue;
            if (!segEdges)
                segEdges = std::make_unique_for_overwrite<std::pair<int, int>[]>(static_cast<std::size_t>(set.segs.count));
            const TENG_Spath& sp = set.Spath(s);
            const double p0 = at[static_cast<std::size_t>(sp.first_edge)];
            const double t0 = 0.0, t1 = 1.0;
            int hint = -1;
            for (int k = 0; k < n; ++k) {
                const double pa = (k + t0) / n, pb = (k + t1) / n;
                const int ea = EdgeAt(set, s, pa, *this, hint);
                const int eb = EdgeAt(set, s, pb, *this, hint);
                const bool rising = ea <= eb && PlaceFromFirstEdge(pa, p0) <= PlaceFromFirstEdge(pb, p0);
                segEdges[static_cast<std::size_t>(h.first_seg + k)] = rising ? std::make_pair(ea, eb) : std::make_pair(-1, -1);
            }
        }
    }
    // The table of spath s, -1 for none.
    int TableOf(int s) const { return bucketFirst.empty() ? -1 : bucketFirst[static_cast<std::size_t>(s)]; }
    bool HasSegmentEdges(int s, int nsegs) const { return nsegs >= kSegmentEdgesFrom && TableOf(s) >= 0; }
    bool SegmentEdgesReady(int s, int nsegs) const { return segReady && HasSegmentEdges(s, nsegs); }
    const std::pair<int, int>& SegmentEdges(int absSeg) const { return segEdges[static_cast<std::size_t>(absSeg)]; }
    // The first overlap record of the cluster of edge e, -1 when it is in none. Asked
    // for the hits of rays only, it is looked up for them rather than listed for every edge.
    static int ClusterOf(TENG_SpathSet& set, int e) {
        if (set.overlaps.count <= 0) return -1;
        const int o = set.Edge(e).overlap;
        return o < 0 ? -1 : o - (set.Overlap(o).position - 1);
    }
};

// A key for x whose unsigned order is the order of the values (both zeros alike).
inline std::uint64_t AlongRayKey(double x) {
    if (x == 0) x = 0.0;
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return (b >> 63) ? ~b : (b | (std::uint64_t{1} << 63));
}

struct RadixScratch {
    explicit RadixScratch(std::pmr::memory_resource* arena)
        : keys(TENG_ArenaAllocator<char>(arena)), keys2(TENG_ArenaAllocator<char>(arena)), idx2(TENG_ArenaAllocator<char>(arena)) {}
    // Sized to the hits and filled whole for each ray.
    TENG_ArenaUnsetVector<std::uint64_t> keys, keys2;
    TENG_ArenaUnsetVector<std::uint32_t> idx2;
};

// The order of the hits by x, hits of one x in their present order.
void SortAlongRay(const TENG_ArenaUnsetVector<TENG_BandCrossing>& hits, RadixScratch& rs,
                                     TENG_ArenaUnsetVector<std::uint32_t>& order) {
    const std::size_t n = hits.size();
    order.resize(n);
    rs.keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
        rs.keys[i] = AlongRayKey(hits[i].x);
    }
    // Least significant byte first; each pass keeps the order of equal bytes.
    std::size_t count[8][256] = {};
    for (std::size_t i = 0; i < n; ++i)
        for (int b = 0; b < 8; ++b) ++count[b][(rs.keys[i] >> (8 * b)) & 0xFF];
    rs.keys2.resize(n);
    rs.idx2.resize(n);
    for (int b = 0; b < 8; ++b) {
        std::size_t* c = count[b];
        if (c[(rs.keys[0] >> (8 * b)) & 0xFF] == n) continue;  // one value of this byte: nothing moves
        std::size_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            const std::size_t t = c[v];
            c[v] = sum;
            sum += t;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t to = c[(rs.keys[i] >> (8 * b)) & 0xFF]++;
            rs.keys2[to] = rs.keys[i];
            rs.idx2[to] = order[i];
        }
        rs.keys.swap(rs.keys2);
        order.swap(rs.idx2);
    }
}

// Groups by the band of coordinates their boxes cover (widened by the band's
// half-width), for rays that scan whole groups: a ray looks only at the groups listed
// in its bucket, in group order.
struct GroupIndex {
    explicit GroupIndex(std::pmr::memory_resource* arena) : start(TENG_ArenaAllocator<char>(arena)), groups(TENG_ArenaAllocator<char>(arena)) {}
    bool built = false;
    bool used = false;
    double lo = 0, scale = 0;
    int nbuckets = 0;
    LabelVector<int> start;   // nbuckets + 2 offsets: bucket b is [start[b], start[b + 1])
    LabelVector<int> groups;

    // As RayIndex::Bucket.
    int Bucket(double v) const {
        const double b = (v - lo) * scale;
        if (!(b >= 1)) return 0;
        if (b >= nbuckets - 1) return nbuckets - 1;
        return static_cast<int>(b);
    }
};

// From this many groups on, rays that scan whole groups find them by a GroupIndex.
constexpr int kGroupIndexFrom = 32;

template <class Groups>
void BuildGroupIndex(const Groups& groups, bool horizontal, double eps, GroupIndex& gx) {
    gx.built = true;
    gx.used = false;
    const int ng = static_cast<int>(groups.size());
    double lo = 1e300, hi = -1e300;
    for (const auto& g : groups) {
        const double a = horizontal ? g.ymin - eps : g.xmin - eps, b = horizontal ? g.ymax + eps : g.xmax + eps;
        // A box without a proper extent (NaN) meets every ray: such sets are scanned whole.
        if (std::isnan(a) || std::isnan(b)) return;
        if (!(a <= b)) continue;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    if (!(hi > lo)) return;
    const int nb = std::max(1, std::min(ng / 2, 1 << 14));
    gx.lo = lo;
    gx.nbuckets = nb;
    gx.scale = nb / (hi - lo);
    // The buckets of each group's widened extent: a ray within that extent falls into
    // one of them, since the bucket rises with the coordinate.
    gx.start.assign(static_cast<std::size_t>(nb) + 2, 0);
    auto range = [&](const auto& g, int& f, int& l) {
        const double a = horizontal ? g.ymin - eps : g.xmin - eps, b = horizontal ? g.ymax + eps : g.xmax + eps;
        if (!(a <= b)) return false;
        f = gx.Bucket(a);
        l = gx.Bucket(b);
        return true;
    };
    for (const auto& g : groups) {
        int f = 0, l = 0;
        if (range(g, f, l))
            for (int b = f; b <= l; ++b) ++gx.start[static_cast<std::size_t>(b) + 2];
    }
    for (int b = 2; b <= nb + 1; ++b) gx.start[static_cast<std::size_t>(b)] += gx.start[static_cast<std::size_t>(b) - 1];
    gx.groups.resize(static_cast<std::size_t>(gx.start[static_cast<std::size_t>(nb) + 1]));
    for (int gi = 0; gi < ng; ++gi) {
        int f = 0, l = 0;
        if (range(groups[static_cast<std::size_t>(gi)], f, l))
            for (int b = f; b <= l; ++b) gx.groups[static_cast<std::size_t>(gx.start[static_cast<std::size_t>(b) + 1]++)] = gi;
    }
    gx.used = true;
}

struct LabelWork {
    // The lists in `arena` (none: each of its own). Both made out of line, in the
    // simplifier's code section, as the rest of the labelling.
    [[gnu::noinline]] explicit LabelWork(std::pmr::memory_resource* arena) : alloc(arena) {}
    [[gnu::noinline]] ~LabelWork() {}  // NOLINT(modernize-use-equals-default)
    LabelWork(const LabelWork&) = delete;
    LabelWork& operator=(const LabelWork&) = delete;

    TENG_ArenaAllocator<char> alloc;
    TENG_SpathSet* set = nullptr;
    LabelVector<Group> groups{alloc};
    LabelVector<int> members{alloc};
    LabelVector<int> groupOf{alloc};  // per spath: its group index
    // Per spath: a box that holds all its segments (control points of cubics, both ends
    // of lines), so that a ray that passes it by meets none of them.
    LabelVector<TENG_Box> spathBox{alloc};
    int inOrder = 0;
    int n1 = 0, n2 = 0;  // clip-only and own-only groups in order mode
    double tol = 0;
    // The band crossings of one part (one record per flat piece).
    TENG_BandCrossing* scratch = nullptr;  // the set's BandScratch
    // Segment indexes for horizontal [1] and vertical [0] rays, made when the rays have
    // looked at enough segments without them (RayIndexes, kept by the caller).
    RayIndex* index = nullptr;
    // Group indexes for horizontal [1] and vertical [0] rays, made at the first ray of
    // each kind that scans whole groups, when there are many groups.
    GroupIndex groupIndex[2]{GroupIndex(alloc.resource), GroupIndex(alloc.resource)};
    // Lists reused from ray to ray.
    // The hits grow by appending alone; the sorted copy is sized to them and filled whole.
    TENG_ArenaUnsetVector<TENG_BandCrossing> hits{alloc};
    LabelVector<char> drop{alloc};
    LabelVector<std::size_t> found{alloc};
    LabelVector<std::pair<int, std::size_t>> byCluster{alloc};
    TENG_ArenaUnsetVector<std::uint32_t> order{alloc};  // sized to the hits and filled whole
    TENG_ArenaUnsetVector<TENG_BandCrossing> sortedHits{alloc};
    RadixScratch radix{alloc.resource};
    EdgeStarts edgeStarts{alloc.resource};
    // Carrying windings across every node (merged ones too), with the nodes visited
    // kept here instead of in the nodes' walk fields; `doubt` is set as soon as
    // anything disagrees or a ray alone had to decide for an edge that the rays
    // could not label.
    bool wide = false;
    bool doubt = false;
    LabelVector<char> visited{alloc};
    LabelVector<int> stack{alloc};
};

// The two ray indexes of a labelling: for vertical [0] and horizontal [1] rays.
struct RayIndexes {
    RayIndex index[2];
};

// The storage of the ray indexes' lists, kept with the set from one labelling to the next: a
// labelling that builds an index on a set labelled before takes no fresh memory for it.
struct RayIndexStore : TENG_WorkRecord {
    RayIndexes lists;
};

// Lends the kept storage to a labelling's indexes, and takes it back, emptied, at its end.
class KeptRayLists {
public:
    KeptRayLists(TENG_SpathSet& set, RayIndexes& indexes)
        : m_kept(work_record<RayIndexStore>(set).lists), m_indexes(indexes) {
        Swap();
    }
    ~KeptRayLists() {
        Swap();
        for (RayIndex& ix : m_kept.index) ix.ClearLists(TENG_kKeptAnalysisBytes);
    }
    KeptRayLists(const KeptRayLists&) = delete;
    KeptRayLists& operator=(const KeptRayLists&) = delete;

private:
    void Swap() {
        for (int k = 0; k < 2; ++k) m_indexes.index[k].SwapLists(m_kept.index[k]);
    }
    RayIndexes& m_kept;
    RayIndexes& m_indexes;
};

int RoundDiv65536(int w) { return static_cast<int>(std::lround(static_cast<double>(w) / 65536.0)); }

int ClipPart(int w) { return RoundDiv65536(w) * 65536; }

// The bounds b of spath s as spath_bounds gives them (the group's box and with it where
// its rays go), and its ray box: b with the line ends b may leave out.
inline void SpathBoxes(const TENG_SpathSet& set, int s, TENG_Box& b, TENG_Box& rayBox) {
    const TENG_SpathHead& h = set.Head(s);
#if defined(__SSE2__)
    // The x and the y of a point at once, lowest and highest in pairs: _mm_min_pd(v, m)
    // is v < m ? v : m, what extend_box and box_union take as std::min(m, v) (and as
    // for _mm_max_pd), so that the boxes are the same to the bit, NaN as well.
    __m128d bLo = _mm_set1_pd(TENG_EmptyBox.xmin), bHi = _mm_set1_pd(TENG_EmptyBox.xmax);
    __m128d eLo = bLo, eHi = bHi;
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        if (sg.part <= 0) {
            TENG_Box cb;
            cubic_part_box(set.Cubic(-sg.part), 1, cb);
            bLo = _mm_min_pd(_mm_set_pd(cb.ymin, cb.xmin), bLo);
            bHi = _mm_max_pd(_mm_set_pd(cb.ymax, cb.xmax), bHi);
        } else {
            const TENG_LinePart& l = set.Line(sg.part);
            const __m128d p0 = _mm_loadu_pd(&l.x0), p1 = _mm_loadu_pd(&l.x1);
            bLo = _mm_min_pd(p0, bLo);
            bHi = _mm_max_pd(p0, bHi);
            if (k == h.nsegs - 1) {
                bLo = _mm_min_pd(p1, bLo);
                bHi = _mm_max_pd(p1, bHi);
            } else {
                eLo = _mm_min_pd(p1, eLo);
                eHi = _mm_max_pd(p1, eHi);
            }
        }
    }
    const __m128d rLo = _mm_min_pd(bLo, eLo), rHi = _mm_max_pd(bHi, eHi);
    double lo[2], hi[2];
    _mm_storeu_pd(lo, bLo);
    _mm_storeu_pd(hi, bHi);
    b = {lo[0], hi[0], lo[1], hi[1]};
    _mm_storeu_pd(lo, rLo);
    _mm_storeu_pd(hi, rHi);
    rayBox = {lo[0], hi[0], lo[1], hi[1]};
#else
    TENG_Box ends = TENG_EmptyBox;
    b = TENG_EmptyBox;
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        if (sg.part <= 0) {
            TENG_Box cb;
            cubic_part_box(set.Cubic(-sg.part), 1, cb);
            box_union(cb, b);
        } else {
            const TENG_LinePart& l = set.Line(sg.part);
            extend_box(l.x0, l.y0, b);
            extend_box(l.x1, l.y1, k == h.nsegs - 1 ? b : ends);
        }
    }
    rayBox = ends;
    box_union(b, rayBox);
#endif
}

// Groups the spaths connected through nodes. The same pass over the edges finds the
// edges' starts when `starts`, and marks in `open` (when given) the edges unlabelled
// and not left out (state and skip 0).
void GroupSpaths(LabelWork& w, bool starts = false, std::uint8_t* open = nullptr) {
    TENG_SpathSet& set = *w.set;
    const int n = set.nspaths;
    // The labelling's lists first: the one made here for the walk alone, given back at
    // the end, then leaves its room in the arena to the lists made after.
    w.groupOf.resize(static_cast<std::size_t>(n));
    w.members.resize(static_cast<std::size_t>(n));
    w.spathBox.resize(static_cast<std::size_t>(n));
    if (starts) w.edgeStarts.at.resize(static_cast<std::size_t>(set.edges.count));
    // Each spath's parent in the union of spaths, in `members` until the members are listed.
    int* parent = w.members.data();
    std::iota(parent, parent + n, 0);
    auto find = [&](int x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    };
    auto unite = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (a < b)
            parent[static_cast<std::size_t>(b)] = a;
        else
            parent[static_cast<std::size_t>(a)] = b;
    };
    {
        LabelVector<int> nodeSpath(static_cast<std::size_t>(set.nodes.count), -1, w.alloc);
        for (int e = 0; e < set.edges.count; ++e) {
            // The edge's fields read first: the stores below may alias them.
            const TENG_Edge& ed = set.Edge(e);
            const int sp = ed.spath, startNode = ed.start_node, endNode = ed.end_node;
            const bool unlabelled = ed.state == 0 && ed.skip == 0;
            if (starts) w.edgeStarts.Place(set, e);
            if (open) open[e] = unlabelled;
            for (int nd : {startNode, endNode}) {
                if (nd < 0) continue;
                int& s = nodeSpath[static_cast<std::size_t>(nd)];
                if (s < 0)
                    s = sp;
                else if (s != sp)
                    unite(s, sp);
            }
        }
    }
    // A group's root is its lowest spath (a union keeps the lower root): going up the
    // spaths, each root comes before the rest of its group, and the groups are numbered
    // in the order of their roots.
    int ngroups = 0;
    for (int s = 0; s < n; ++s) ngroups += parent[s] == s;
    w.groups.assign(static_cast<std::size_t>(ngroups), Group());
    for (int s = 0, next = 0; s < n; ++s) {
        const int r = find(s);
        const int g = r == s ? next++ : w.groupOf[static_cast<std::size_t>(r)];
        w.groupOf[static_cast<std::size_t>(s)] = g;
        ++w.groups[static_cast<std::size_t>(g)].nmembers;
    }
    int at = 0;
    for (Group& g : w.groups) {
        g.first_member = at;
        at += g.nmembers;
        g.nmembers = 0;
    }
    for (int s = 0; s < n; ++s) {
        Group& g = w.groups[static_cast<std::size_t>(w.groupOf[static_cast<std::size_t>(s)])];
        w.members[static_cast<std::size_t>(g.first_member + g.nmembers++)] = s;
        set.Spath(s).group = w.groupOf[static_cast<std::size_t>(s)];
    }
    for (Group& g : w.groups) {
        for (int m = g.first_member; m < g.first_member + g.nmembers; ++m) {
            const int s = w.members[static_cast<std::size_t>(m)];
            TENG_Box b;
            SpathBoxes(set, s, b, w.spathBox[static_cast<std::size_t>(s)]);
            g.xmin = std::min(g.xmin, b.xmin);
            g.xmax = std::max(g.xmax, b.xmax);
            g.ymin = std::min(g.ymin, b.ymin);
            g.ymax = std::max(g.ymax, b.ymax);
        }
    }
}

// Moves the groups of one kind into the slots [from, to), renumbering the spaths' group fields.
void ReorderGroups(LabelWork& w, int kind, int from, int to) {
    int slot = from;
    for (int g = from; g < static_cast<int>(w.groups.size()) && slot < to; ++g) {
        if (w.groups[static_cast<std::size_t>(g)].kind != kind) continue;
        while (slot < to && w.groups[static_cast<std::size_t>(slot)].kind == kind && slot < g) ++slot;
        if (slot >= to) break;
        if (slot != g) std::swap(w.groups[static_cast<std::size_t>(slot)], w.groups[static_cast<std::size_t>(g)]);
        ++slot;
    }
    for (int g = 0; g < static_cast<int>(w.groups.size()); ++g) {
        const Group& gr = w.groups[static_cast<std::size_t>(g)];
        for (int m = gr.first_member; m < gr.first_member + gr.nmembers; ++m) {
            const int s = w.members[static_cast<std::size_t>(m)];
            w.groupOf[static_cast<std::size_t>(s)] = g;
            w.set->Spath(s).group = g;
        }
    }
}

int SpathWeightAlone(const TENG_SpathSet& set, int spath) { return spath < set.nclip ? 65536 : 1; }

int Contribution(const TENG_SpathSet& set, const TENG_BandCrossing& h) {
    if (h.counts_alone) return h.dir * SpathWeightAlone(set, h.spath);
    return h.dir * const_cast<TENG_SpathSet&>(set).Edge(h.edge).weight;
}

// The edge of spath `spath` whose stretch holds the normalised position p.
// `hint` is the answer for the place before (-1 for none): the hits of a spath come in
// the order of its segments, so the search for the next one may start there.
int EdgeAt(TENG_SpathSet& set, int spath, double p, const EdgeStarts& starts, int& hint) {
    const TENG_Spath& sp = set.Spath(spath);
    const double* at = starts.at.data() + sp.first_edge;
    const double p0 = at[0];
    auto rel = [p0](double x) {
        double r = x - p0;
        if (r < -1e-12) r += 1;
        return r;
    };
    const double bound = PlaceFromFirstEdge(p, p0) + 1e-10;
    const int table = starts.TableOf(spath);
    int lo = 0, hi = sp.nedges - 1;
    if (table >= 0) {
        // The starts rise: the answer is the last edge whose start is within the bound.
        // The bucket of the bound gives an edge at or before it, and so does the hint
        // when its start is within the bound: from the further of the two, a few steps
        // forward usually reach the answer, else a search over the rest finds it. (The
        // hits of a ray come in the order of the spath, often many edges apart: their
        // buckets, in the order of the table, are close to the answer.)
        const double* r = starts.rel.data() + sp.first_edge;
        const double scaled = bound * sp.nedges;
        int b = 0;
        if (scaled >= sp.nedges - 1)
            b = sp.nedges - 1;
        else if (scaled > 0)
            b = static_cast<int>(scaled);
        int i = starts.bucket[static_cast<std::size_t>(table + b)];
        const int h = hint - sp.first_edge;
        if (h > i && h < sp.nedges && r[h] <= bound) i = h;
        if (r[i] <= bound) {
            // Mostly the answer is at most two edges on: those two steps are taken
            // without a branch on the comparison.
            const int last = sp.nedges - 1;
            i += (i < last) & (r[std::min(i + 1, last)] <= bound);
            i += (i < last) & (r[std::min(i + 1, last)] <= bound);
            for (int step = 0; step < 8; ++step) {
                if (i + 1 >= sp.nedges || !(r[i + 1] <= bound)) return hint = sp.first_edge + i;
                ++i;
            }
            // Further on (the hint of a hit far along from the one before): strides
            // that double from i bracket the answer for the search, near i.
            lo = i;
            for (int stride = 16;; stride *= 2) {
                if (stride >= hi - lo) break;
                if (!(r[lo + stride] <= bound)) {
                    hi = lo + stride - 1;
                    break;
                }
                lo += stride;
            }
        }
    }
    // Without branches on the comparison: the hits of a ray land on edges in no
    // predictable order.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const bool below = rel(at[mid]) <= bound;
        lo = below ? mid : lo;
        hi = below ? hi : mid - 1;
    }
    return hint = sp.first_edge + lo;
}

// Places a hit on its edge: the edge of the spath whose stretch holds the hit's position.
int EdgeOfHit(TENG_SpathSet& set, const TENG_BandCrossing& h, const EdgeStarts& starts, int& hint) {
    const TENG_Spath& sp = set.Spath(h.spath);
    if (sp.nedges <= 0) return -1;
    if (sp.nedges == 1) return sp.first_edge;
    const TENG_SpathHead& head = set.Head(h.spath);
    const int nsegs = head.nsegs;
    const double t = TENG_InSegment(h.bpart, h.l);
    const double p = nsegs > 0 ? (h.seg + t) / nsegs : 0.0;
    if (t >= 0 && t <= 1 && starts.SegmentEdgesReady(h.spath, nsegs)) {
        const auto [ea, eb] = starts.SegmentEdges(head.first_seg + h.seg);
        if (ea >= 0) {
            // The last edge from ea to eb whose start is within the bound (as EdgeAt).
            const double bound = PlaceFromFirstEdge(p, starts.at[static_cast<std::size_t>(sp.first_edge)]) + 1e-10;
            const double* r = starts.rel.data();
            int e = ea;
            while (e < eb && r[e + 1] <= bound) ++e;
            return e;
        }
    }
    return EdgeAt(set, h.spath, p, starts, hint);
}

bool ScanSpath(LabelWork& w, int given, int spath) {
    if (!w.inOrder) return true;
    const Group& g = w.groups[static_cast<std::size_t>(given)];
    if (g.kind != 1 && g.kind != 2) return true;
    const bool clip = spath < w.set->nclip;
    if (w.groupOf[static_cast<std::size_t>(spath)] == given) return true;
    // Spaths of the given group's own operand do not count for its outside winding.
    return (g.kind == 1) ? !clip : clip;
}

// The hits of spath s from firstHit on: crossings at the joints of its segments merged or
// dropped.
void FinishSpathHits(const TENG_SpathSet& set, TENG_ArenaUnsetVector<TENG_BandCrossing>& hits, int s,
                     std::size_t firstHit) {
    const TENG_SpathHead& h = set.Head(s);
    const std::size_t nh = hits.size() - firstHit;
    if (nh == 0) return;
    TENG_BandCrossing* hs = hits.data() + firstHit;
    if (nh == 1) {
        if (hs[0].end_in_band != 0) hits.pop_back();
        return;
    }
    // Joints between consecutive segments, cyclically.
    for (std::size_t i = 0; i < nh; ++i) {
        TENG_BandCrossing& L = hs[i];
        if (L.end_in_band != 2) continue;
        TENG_BandCrossing& R = hs[(i + 1) % nh];
        const int nextSeg = (L.seg + 1) % h.nsegs;
        const bool rAt = R.seg == nextSeg && (R.end_in_band == 1 || R.bpart.k == 1);
        merge_band_joint(&L, true, rAt ? &R : nullptr, rAt);
    }
    for (std::size_t i = 0; i < nh; ++i) {
        TENG_BandCrossing& R = hs[i];
        if (R.end_in_band != 1) continue;
        TENG_BandCrossing& L = hs[(i + nh - 1) % nh];
        const int prevSeg = (R.seg + h.nsegs - 1) % h.nsegs;
        const bool lAt = L.seg == prevSeg && (L.end_in_band == 2 || L.bpart.k == L.bpart.n);
        merge_band_joint(lAt ? &L : nullptr, lAt, &R, true);
    }
    std::size_t wpos = firstHit;
    for (std::size_t i = firstHit; i < hits.size(); ++i) {
        if (hits[i].end_in_band == -1) continue;
        hits[i].end_in_band = 0;
        if (wpos != i) hits[wpos] = hits[i];
        ++wpos;
    }
    hits.resize(wpos);
}

// Gives every hit of the ray its edge and at least the x tolerance minXTol, and puts the hits
// in order along the ray (hits at one x keep their order). False when a hit has no edge.
bool OrderRayHits(LabelWork& w, double minXTol) {
    TENG_SpathSet& set = *w.set;
    TENG_ArenaUnsetVector<TENG_BandCrossing>& hits = w.hits;
    int hint = -1;
    w.edgeStarts.CountPlaced(set, hits.size());
    for (TENG_BandCrossing& h : hits) {
        h.edge = EdgeOfHit(set, h, w.edgeStarts, hint);
        if (h.edge < 0) return false;
        // The hits' edges are read after the sort, in the order of the ray: asked for
        // here, in the order of their spaths, they come meanwhile.
        __builtin_prefetch(&set.Edge(h.edge));
        if (h.x_tol < minXTol) h.x_tol = minXTol;
    }
    // Along the ray; hits at one x keep their order. Many hits are put in order by a
    // stable radix sort of their x, then moved once into their places.
    if (hits.size() < 48) {
        // Few hits: insertion in place.
        for (std::size_t i = 1; i < hits.size(); ++i) {
            const TENG_BandCrossing h = hits[i];
            std::size_t j = i;
            for (; j > 0 && h.x < hits[j - 1].x; --j) hits[j] = hits[j - 1];
            hits[j] = h;
        }
    } else {
        TENG_ArenaUnsetVector<std::uint32_t>& order = w.order;
        SortAlongRay(hits, w.radix, order);
        TENG_ArenaUnsetVector<TENG_BandCrossing>& sortedHits = w.sortedHits;
        sortedHits.resize(hits.size());
        for (std::size_t i = 0; i < order.size(); ++i) sortedHits[i] = hits[order[i]];
        hits.swap(sortedHits);
    }
    return true;
}

// Coinciding edges of one overlap cluster count once, on the representative: the hits on the
// other members are dropped, or where the ray meets the cluster's members unevenly, each counts
// its own direction. False when the labelling may not do so (its fallback).
bool CountClustersOnce(LabelWork& w) {
    TENG_SpathSet& set = *w.set;
    TENG_ArenaUnsetVector<TENG_BandCrossing>& hits = w.hits;
    // The hits are gathered by cluster (its first overlap record) so that each cluster
    // is matched once, from the list of its own hits in ray order.
    LabelVector<char>& drop = w.drop;
    drop.assign(hits.size(), 0);
    LabelVector<std::pair<int, std::size_t>>& byCluster = w.byCluster;
    byCluster.clear();
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const int cluster = EdgeStarts::ClusterOf(set, hits[i].edge);
        if (cluster >= 0) byCluster.push_back({cluster, i});
    }
    std::sort(byCluster.begin(), byCluster.end());
    for (std::size_t a = 0; a < byCluster.size();) {
        std::size_t b = a;
        while (b < byCluster.size() && byCluster[b].first == byCluster[a].first) ++b;
        const int size = set.Overlap(byCluster[a].first).size;
        LabelVector<std::size_t>& found = w.found;
        found.clear();
        for (std::size_t q = a; q < b; ++q) found.push_back(byCluster[q].second);
        a = b;
        bool complete = static_cast<int>(found.size()) == size;
        if (complete) {
            // The representative's record holds the combined weight; its own direction is +1.
            auto rel = [&](std::size_t j) {
                const TENG_Overlap& o = set.Overlap(set.Edge(hits[j].edge).overlap);
                return o.duplicate ? o.weight : 1;
            };
            const int ref = hits[found[0]].dir * rel(found[0]);
            for (std::size_t j : found)
                if (hits[j].dir * rel(j) != ref) complete = false;
        }
        if (complete) {
            for (std::size_t j : found)
                if (set.Edge(hits[j].edge).skip == -1) drop[j] = 1;
        } else {
            if (set.labelling_fallback) return false;
            for (std::size_t j : found) hits[j].counts_alone = 1;
        }
    }
    std::size_t wpos = 0;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!drop[i]) {
            if (wpos != i) hits[wpos] = hits[i];
            ++wpos;
        }
    hits.resize(wpos);
    return true;
}

// Whether the ray's hits can label the given group: their windings add up to what lies outside
// the set, and the ray meets the group where its crossings are told apart.
bool RayHitsUsable(LabelWork& w, const Group& gg, int given, int single) {
    TENG_SpathSet& set = *w.set;
    TENG_ArenaUnsetVector<TENG_BandCrossing>& hits = w.hits;
    for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
        if (hits[i].x + hits[i].x_tol >= hits[i + 1].x - hits[i + 1].x_tol) {
            hits[i].end_in_band = 2;
            hits[i + 1].end_in_band = 2;
        }
    }
    if (hits.empty()) return false;
    if (hits.size() == 1) {
        const TENG_BandCrossing& h = hits[0];
        if (!(set.Edge(h.edge).weight == 0 && w.groupOf[static_cast<std::size_t>(h.spath)] == given)) return false;
    } else {
        long long sum = 0;
        for (const TENG_BandCrossing& h : hits) sum += Contribution(set, h);
        if (w.inOrder && (gg.kind == 1 || gg.kind == 2) && !single) {
            if (gg.kind == 2 && std::llabs(sum) > 32768) return false;
            if (gg.kind == 1 && (sum & 0xFFFF) != 0) return false;
        } else if (sum != 0) {
            return false;
        }
    }
    bool hitGiven = false;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (w.groupOf[static_cast<std::size_t>(hits[i].spath)] != given) continue;
        hitGiven = true;
        if (!single && hits[i].end_in_band == 2 && i > 0) {
            const bool prevAmb = hits[i - 1].end_in_band == 2;
            const bool nextSame = i + 1 < hits.size() && w.groupOf[static_cast<std::size_t>(hits[i + 1].spath)] == given;
            if (prevAmb || !nextSame) return false;
        }
        break;
    }
    if (!hitGiven) return false;
    return true;
}

int CastRay(LabelWork& w, int horizontal, double c, int given, int single, double minXTol) {
    TENG_SpathSet& set = *w.set;

    set.ray_hits.count = 0;
    const Group& gg = w.groups[static_cast<std::size_t>(given)];
    // Which groups the ray looks at: the given one alone, or in operand order the
    // given one and those of the other operand, or all.
    const bool byOperand = !single && w.inOrder && (gg.kind == 1 || gg.kind == 2);
    if (byOperand && (gg.kind == 1 ? w.n1 : w.n2) == static_cast<int>(w.groups.size()))
        return 2;  // nothing of the other operand: winding 0
    auto scans = [&](int g) {
        if (single) return g == given;
        return !byOperand || g == given || w.groups[static_cast<std::size_t>(g)].kind != gg.kind;
    };
    const double eps = TENG_Engine().coordinateTolerance;
    auto groupMeets = [&](const Group& gr) {
        return !(horizontal ? (c < gr.ymin - eps || c > gr.ymax + eps) : (c < gr.xmin - eps || c > gr.xmax + eps));
    };
    // As for groups: a spath whose bounds the ray passes by gives no hit.
    auto spathMeets = [&](int s) {
        const TENG_Box& b = w.spathBox[static_cast<std::size_t>(s)];
        return !(horizontal ? (c < b.ymin - eps || c > b.ymax + eps) : (c < b.xmin - eps || c > b.xmax + eps));
    };
    // The band in the terms of testSegment's test of a line (a line whose extent lies
    // at or beyond its top or bottom gives no hit), widened to floats.
    const float topF = FloatAtOrAbove(horizontal ? c + eps : -c + eps);
    const float bottomF = FloatAtOrBelow(horizontal ? c - eps : -c - eps);
    TENG_ArenaUnsetVector<TENG_BandCrossing>& hits = w.hits;
    hits.clear();
    RayIndex& ix = w.index[horizontal ? 1 : 0];
    // The index pays once the rays have looked at about four times the set's segments
    // without it (making it costs a few looks per segment); until then (few rays, or
    // small groups) the rays scan the whole spaths that they meet.
    if (!ix.built) {
        if (ix.total < 0) {
            ix.total = 0;
            for (int s = 0; s < set.nspaths; ++s) ix.total += set.Head(s).nsegs;
        }
        if (ix.scanned > 4 * ix.total) BuildRayIndex(set, w.groups, w.members, w.groupOf, horizontal != 0, eps, ix);
    }
    // Keeps one crossing of segment k of spath s as a hit; a crossing without a
    // direction (tangent to the band) makes the ray unusable.
    auto keepHit = [&](TENG_BandCrossing b, int s, int k) {
        if (b.dir == 0) return false;
        b.spath = s;
        b.seg = k;
        b.counts_alone = 0;
        b.edge = -1;
        b.arc_mark = 0;
        hits.push_back(b);
        return true;
    };
    auto testSegment = [&](int s, int k) {
        const TENG_Segment& sg = set.Seg(set.Head(s).first_seg + k);
        if (sg.part > 0) {
            // A line crosses the band at most once; one wholly above or below the band
            // (as the crossing itself tells) is passed over here.
            if (LineMissesBand(set, sg, horizontal, c, eps)) return true;
            TENG_BandCrossing b;
            const int n = horizontal ? line_band_crossing(c, set.Line(sg.part), b, eps)
                                     : line_band_crossing_vertical(c, set.Line(sg.part), b, eps);
            return n == 0 || keepHit(b, s, k);
        }
        const int n = horizontal ? cubic_band_crossings(c, set.Cubic(-sg.part), w.scratch, w.tol, eps)
                                 : cubic_band_crossings_vertical(c, set.Cubic(-sg.part), w.scratch, w.tol, eps);
        for (int i = 0; i < n; ++i)
            if (!keepHit(w.scratch[i], s, k)) return false;
        return true;
    };
    if (ix.used) {
        // Only the segments listed in the ray's bucket, in the order of the groups,
        // their members and their segments.
        const int b = ix.Bucket(c);
        const RayEntry* it = ix.entries.data() + ix.start[static_cast<std::size_t>(b)];
        const RayEntry* end = ix.entries.data() + ix.start[static_cast<std::size_t>(b) + 1];
        const int* groupOf = w.groupOf.data();
        if (single)
            it = std::lower_bound(it, end, given, [groupOf](const RayEntry& e, int g) { return groupOf[e.spath] < g; });
        while (it != end) {
            const int g = groupOf[it->spath];
            if (single && g != given) break;
            const RayEntry* groupEnd = it + 1;
            while (groupEnd != end && groupOf[groupEnd->spath] == g) ++groupEnd;
            if (!scans(g) || !groupMeets(w.groups[static_cast<std::size_t>(g)])) {
                it = groupEnd;
                continue;
            }
            while (it != groupEnd) {
                const int s = it->spath;
                const bool look = ScanSpath(w, given, s);
                const std::size_t firstHit = hits.size();
                for (; it != groupEnd && it->spath == s; ++it)
                    if (look && !testSegment(s, it->seg)) return 0;
                if (look) FinishSpathHits(set, hits, s, firstHit);
            }
        }
    } else {
        GroupIndex& gx = w.groupIndex[horizontal ? 1 : 0];
        if (!gx.built && !single && static_cast<int>(w.groups.size()) >= kGroupIndexFrom)
            BuildGroupIndex(w.groups, horizontal != 0, eps, gx);
        // The given group alone, the groups of the ray's bucket, or all of them.
        const int* listed = nullptr;
        int nlisted = static_cast<int>(w.groups.size());
        if (single) {
            listed = &given;
            nlisted = 1;
        } else if (gx.used && !std::isnan(c)) {
            const int b = gx.Bucket(c);
            listed = gx.groups.data() + gx.start[static_cast<std::size_t>(b)];
            nlisted = gx.start[static_cast<std::size_t>(b) + 1] - gx.start[static_cast<std::size_t>(b)];
        }
        for (int q = 0; q < nlisted; ++q) {
            const int g = listed ? listed[q] : q;
            if (!scans(g)) continue;
            const Group& gr = w.groups[static_cast<std::size_t>(g)];
            if (!groupMeets(gr)) continue;
            for (int m = gr.first_member; m < gr.first_member + gr.nmembers; ++m) {
                const int s = w.members[static_cast<std::size_t>(m)];
                if (!ScanSpath(w, given, s) || !spathMeets(s)) continue;
                const int nsegs = set.Head(s).nsegs;
                const std::size_t firstHit = hits.size();
                // The extents pay once the rays, this spath's scan with them, look at as
                // many segments as the set has: making them costs less than a scan.
                const bool extents = nsegs >= kExtentsSpathFrom;
                if (extents && !ix.extentsReady && ix.total >= kExtentsFrom && ix.scanned + nsegs >= ix.total)
                    BuildExtents(set, horizontal != 0, ix);
                if (extents && ix.extentsReady) {
                    // The lines wholly on one side of the band, as testSegment tells
                    // them, give no hit: only the others are looked up, in order. The
                    // extents of 64 segments are compared at once, into a mask of those
                    // to look up. A pass over the extents counts as an eighth of a look
                    // per segment towards the index.
                    const int first = set.Head(s).first_seg;
                    long long tested = 0;
                    for (int k0 = 0; k0 < nsegs; k0 += 64) {
                        const int kn = std::min(64, nsegs - k0);
                        for (std::uint64_t mask = SegmentsInBand(ix, first + k0, kn, topF, bottomF); mask != 0;
                             mask &= mask - 1) {
                            ++tested;
                            if (!testSegment(s, k0 + std::countr_zero(mask))) return 0;
                        }
                    }
                    ix.scanned += nsegs / 8 + tested;
                } else {
                    // The lines wholly on one side of the band passed over here, as
                    // testSegment would.
                    ix.scanned += nsegs;
                    const int first = set.Head(s).first_seg;
                    for (int k = 0; k < nsegs; ++k)
                        if (!LineMissesBand(set, set.Seg(first + k), horizontal, c, eps) && !testSegment(s, k)) return 0;
                }
                FinishSpathHits(set, hits, s, firstHit);
            }
        }
    }
    if (!OrderRayHits(w, minXTol)) return 0;
    if (!CountClustersOnce(w)) return 0;
    if (!RayHitsUsable(w, gg, given, single)) return 0;
    for (const TENG_BandCrossing& h : hits) set.ray_hits.Append(h);
    return 1;
}

// Carries windings from a labelled edge around the nodes it reaches: going round a
// node from a labelled end, each end's winding steps by the crossing spath's
// direction and weight. `done(n)` tells a node already walked (or never to be
// walked), `markDone(n)` marks one; loop edges at one node are labelled only when
// `labelLoops`. Returns the number of edges labelled.
template <class Done, class MarkDone>
int CarryWindings(TENG_SpathSet& set, int edge, LabelVector<int>& stack, bool labelLoops, Done done,
                  MarkDone markDone) {
    int labelled = 0;
    stack.clear();
    const TENG_Edge& e = set.Edge(edge);
    for (int nd : {e.start_node, e.end_node})
        if (nd >= 0) stack.push_back(nd);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (done(n)) continue;
        // The node's ends, read once: the windings written below do not move them.
        const TENG_Node& node = set.Node(n);
        const int nends = node.nends;
        const TENG_NodeEnd* const ends = set.node_ends.Data<TENG_NodeEnd>() + node.first_end;
        // The ends' edges lie anywhere in the table: all are asked for at once, so that
        // they come together rather than one after another.
        for (int i = 0; i < nends; ++i) __builtin_prefetch(&set.Edge(ends[i].edge));
        int k = -1;
        for (int i = 0; i < nends; ++i) {
            const TENG_Edge& ed = set.Edge(ends[i].edge);
            if (ed.state >= 1 && ed.skip == 0) {
                k = i;
                break;
            }
        }
        if (k < 0) continue;
        markDone(n);
        const TENG_NodeEnd ke = ends[k];
        const TENG_Edge& kedge = set.Edge(ke.edge);
        long long running = ke.dir == 1 ? kedge.wind_right : kedge.wind_left;
        // The other ends round the node from k on.
        int at = k;
        for (int i = 1; i < nends; ++i) {
            if (++at == nends) at = 0;
            const TENG_NodeEnd ne = ends[at];
            TENG_Edge& ed = set.Edge(ne.edge);
            const long long next = running + static_cast<long long>(ne.dir) * ne.weight;
            if (ed.state == 0 && ed.skip == 0 && (labelLoops || ed.start_node != ed.end_node)) {
                if (ne.dir == 1) {
                    ed.wind_left = static_cast<int>(running);
                    ed.wind_right = static_cast<int>(next);
                } else {
                    ed.wind_right = static_cast<int>(running);
                    ed.wind_left = static_cast<int>(next);
                }
                ed.state = 1;
                ++labelled;
            }
            running = next;
            // The edge's node at its other end (this node is at the end the node lists).
            if (ed.start_node != ed.end_node) {
                const int nd = ne.dir == 1 ? ed.start_node : ed.end_node;
                if (nd >= 0 && !done(nd)) {
                    stack.push_back(nd);
                    __builtin_prefetch(&set.Node(nd));
                }
            }
        }
    }
    return labelled;
}

// Carries windings around the nodes where single crossings meet (the graph leaves
// merged nodes walked already).
int PropagateLabels(TENG_SpathSet& set, int edge, LabelVector<int>& stack) {
    return CarryWindings(
        set, edge, stack, true, [&](int n) { return set.Node(n).walk_state != 0; },
        [&](int n) { set.Node(n).walk_state = 2; });
}

// Carries windings from a labelled edge around every node that it reaches, merged
// nodes included (their ends are in angular order as well). Loops at one node are
// left to their own rays.
void PropagateWide(LabelWork& w, int edge) {
    CarryWindings(
        *w.set, edge, w.stack, false, [&](int n) { return w.visited[static_cast<std::size_t>(n)] != 0; },
        [&](int n) { w.visited[static_cast<std::size_t>(n)] = 1; });
}

// True when the windings agree around every node: going round a node, the winding
// after each end is the winding before the next. Nodes of single-operand groups
// (labelled from their group's outside winding alone) are not looked at. With
// `passSkipped`, ends of edges left out of the graph by the labelling (loops no ray
// could label) are passed over instead of failing the node.
bool NodesAgree(LabelWork& w, bool passSkipped = false) {
    TENG_SpathSet& set = *w.set;
    auto before = [&](const TENG_NodeEnd& ne) {
        const TENG_Edge& ed = set.Edge(ne.edge);
        return ne.dir == 1 ? ed.wind_left : ed.wind_right;
    };
    auto after = [&](const TENG_NodeEnd& ne) {
        const TENG_Edge& ed = set.Edge(ne.edge);
        return ne.dir == 1 ? ed.wind_right : ed.wind_left;
    };
    // The edges of the nodes a few on are asked for ahead of their turn.
    constexpr int kAhead = 4;
    for (int n = 0; n < set.nodes.count; ++n) {
        if (n + kAhead < set.nodes.count) {
            const TENG_Node& ahead = set.Node(n + kAhead);
            for (int i = 0; i < ahead.nends && i < 8; ++i)
                __builtin_prefetch(&set.Edge(set.NodeEnd(ahead.first_end + i).edge));
        }
        const TENG_Node& node = set.Node(n);
        if (node.nends <= 0) continue;
        if (w.inOrder) {
            const Group& gr = w.groups[static_cast<std::size_t>(
                w.groupOf[static_cast<std::size_t>(set.Edge(set.NodeEnd(node.first_end).edge).spath)])];
            if (gr.kind == 1 || gr.kind == 2) continue;
        }
        if (passSkipped) {
            // The ends that stay, in their order round the node.
            int first = -1, prev = -1;
            for (int i = 0; i < node.nends; ++i) {
                const TENG_NodeEnd a = set.NodeEnd(node.first_end + i);
                const TENG_Edge& ea = set.Edge(a.edge);
                if (ea.skip != 0) continue;
                if (ea.state < 1) return false;
                if (prev >= 0 && after(set.NodeEnd(node.first_end + prev)) != before(a)) return false;
                if (first < 0) first = i;
                prev = i;
            }
            if (first >= 0 && after(set.NodeEnd(node.first_end + prev)) != before(set.NodeEnd(node.first_end + first)))
                return false;
            continue;
        }
        // Each end with the next one round the node, the last with the first: every end
        // labelled and in the graph, and the winding after each the one before the next.
        // Each end's edge is read once.
        const TENG_NodeEnd* ends = &set.NodeEnd(node.first_end);
        int firstBefore = 0, prevAfter = 0;
        for (int i = 0; i < node.nends; ++i) {
            const TENG_NodeEnd& a = ends[i];
            const TENG_Edge& ea = set.Edge(a.edge);
            if (ea.skip != 0 || ea.state < 1) return false;
            const int windBefore = a.dir == 1 ? ea.wind_left : ea.wind_right;
            if (i == 0)
                firstBefore = windBefore;
            else if (prevAfter != windBefore)
                return false;
            prevAfter = a.dir == 1 ? ea.wind_right : ea.wind_left;
        }
        if (prevAfter != firstBefore) return false;
    }
    return true;
}

// Walks the accepted ray's hits; sets outside windings of groups met first and
// labels the crossed edges when asked.
void WalkHits(LabelWork& w, int given, bool singleOperand, int startA, bool labelAll, int onlyEdge) {
    TENG_SpathSet& set = *w.set;
    long long A = startA;
    const int n = set.ray_hits.count;
    for (int i = 0; i < n; ++i) {
        const TENG_BandCrossing h = set.ray_hits.At<TENG_BandCrossing>(i);
        const int g = w.groupOf[static_cast<std::size_t>(h.spath)];
        Group& gr = w.groups[static_cast<std::size_t>(g)];
        if (!gr.known && (!singleOperand || g == given)) {
            const bool prevAmb = i > 0 && set.ray_hits.At<TENG_BandCrossing>(i - 1).end_in_band == 2;
            if (!(h.end_in_band == 2 && prevAmb)) {
                gr.winding = static_cast<int>(A);
                gr.known = 1;
            }
        }
        const int contrib = Contribution(set, h);
        TENG_Edge& ed = set.Edge(h.edge);
        if ((labelAll || h.edge == onlyEdge) && ed.skip == 0 && !h.counts_alone && h.end_in_band != 2) {
            const int left = static_cast<int>(h.dir == 1 ? A : A + contrib);
            const int right = static_cast<int>(h.dir == 1 ? A + contrib : A);
            if (ed.state == 0) {
                ed.wind_left = left;
                ed.wind_right = right;
                ed.state = 1;
                if (w.wide)
                    PropagateWide(w, h.edge);
                else
                    PropagateLabels(set, h.edge, w.stack);
            } else if (w.wide && (ed.wind_left != left || ed.wind_right != right)) {
                // A ray that disagrees with the windings carried to this edge.
                w.doubt = true;
            }
        }
        A += contrib;
    }
}

int LabelGroup(LabelWork& w, int g) {
    Group& gr = w.groups[static_cast<std::size_t>(g)];
    const bool single = w.inOrder && (gr.kind == 1 || gr.kind == 2);
    const double H = gr.ymax - gr.ymin, W = gr.xmax - gr.xmin;
    const bool horizontal = H > W;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) TENG_Engine().Seed(static_cast<unsigned>(g));
        for (int j = 0; j < 20; ++j) {
            double c;
            if (attempt == 0)
                c = horizontal ? gr.ymin + (j + 1) * H / 21 : gr.xmin + (j + 1) * W / 21;
            else
                c = horizontal ? gr.ymin + TENG_Engine().Rand15() * H / 32767 : gr.xmin + TENG_Engine().Rand15() * W / 32767;
            const int r = CastRay(w, horizontal, c, g, 0, attempt == 0 ? 1e-4 * w.tol : 0.0);
            if (r == 2) {
                gr.winding = 0;
                gr.known = 1;
                return 1;
            }
            if (!r) continue;
            WalkHits(w, g, single, 0, attempt == 0 && !single, -1);
            if (gr.known) {
                if (single) gr.winding = gr.kind == 2 ? ClipPart(gr.winding) : gr.winding - ClipPart(gr.winding);
                return 1;
            }
        }
    }
    return 0;
}

int LabelEdge(LabelWork& w, int e) {
    TENG_SpathSet& set = *w.set;
    TENG_Edge& ed = set.Edge(e);
    if (ed.state) return 1;
    const int g = w.groupOf[static_cast<std::size_t>(ed.spath)];
    const Group& gr = w.groups[static_cast<std::size_t>(g)];
    if (!gr.known) return 0;
    TENG_Box box{std::min(ed.start_xy.x, ed.end_xy.x), std::max(ed.start_xy.x, ed.end_xy.x),
                 std::min(ed.start_xy.y, ed.end_xy.y), std::max(ed.start_xy.y, ed.end_xy.y)};
    if (box.xmax - box.xmin < 5 * w.tol && box.ymax - box.ymin < 5 * w.tol) edge_bounds(e, set, box, 0);
    const double H = box.ymax - box.ymin, W = box.xmax - box.xmin;
    const bool horizontal = H > W;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) TENG_Engine().Seed(static_cast<unsigned>(e));
        for (int j = 0; j < 5; ++j) {
            double c;
            if (attempt == 0)
                c = horizontal ? box.ymin + (j + 1) * H / 6 : box.xmin + (j + 1) * W / 6;
            else
                c = horizontal ? box.ymin + TENG_Engine().Rand15() * H / 32767 : box.xmin + TENG_Engine().Rand15() * W / 32767;
            if (!CastRay(w, horizontal, c, g, 1, attempt == 0 ? 1e-4 * w.tol : 0.0)) continue;
            WalkHits(w, g, false, gr.winding, attempt == 0, e);
            if (set.Edge(e).state) return 1;
        }
    }
    if (ed.start_node >= 0 && ed.start_node == ed.end_node) {
        ed.skip = 1;
        ed.state = 1;
        if (w.wide) w.doubt = true;
        return 1;
    }
    return 0;
}

bool CheckTime(TENG_SpathSet& set, bool active) {
    TENG_PollCancel();
    if (active && set.bailout && bailout_check_clock(*set.bailout, TENG_kTraceSourcePathAna)) return true;
    return false;
}
}  // namespace

int cast_ray(int horizontal, double coord, int group, int singleGroup, TENG_SpathSet& set, double tol, double minXTol) {
    RayIndexes indexes;
    LabelWork w(nullptr);
    w.set = &set;
    w.scratch = set.BandScratch();
    w.tol = tol;
    w.index = indexes.index;
    GroupSpaths(w);
    w.edgeStarts.Prepare(set);
    // One ray alone: its hits are placed through the segments' edges from the start.
    w.edgeStarts.PrepareSegmentEdges(set);
    if (group < 0 || group >= static_cast<int>(w.groups.size())) return 0;
    return CastRay(w, horizontal, coord, group, singleGroup, minXTol) == 1 ? 1 : 0;
}

namespace {
// One labelling: groups, their outside windings (phase 1), then every edge (phase 2).
// 1 done, 0 failed, -1 expired.
int LabelAll(LabelWork& w, int operandsInOrder, std::uint8_t* open = nullptr) {
    TENG_SpathSet& set = *w.set;
    w.inOrder = operandsInOrder;
    // The walks over the nodes start with room for a few dozen nodes, and the rays with
    // room for a few hits, instead of growing to it.
    w.stack.reserve(64);
    w.hits.reserve(16);
    // The edges' starts are found in the pass over the edges that groups the spaths.
    const bool starts = w.edgeStarts.at.size() != static_cast<std::size_t>(set.edges.count);
    GroupSpaths(w, starts, open);
    if (starts) w.edgeStarts.StartsFound(set);
    if (w.inOrder) {
        for (Group& g : w.groups) {
            g.kind = 0;
            for (int m = g.first_member; m < g.first_member + g.nmembers && g.kind != 3; ++m)
                g.kind |= w.members[static_cast<std::size_t>(m)] < set.nclip ? 1 : 2;
        }
        const int ng = static_cast<int>(w.groups.size());
        int n1 = 0, n2 = 0;
        for (const Group& g : w.groups) {
            if (g.kind == 1) ++n1;
            if (g.kind == 2) ++n2;
        }
        if (n1 > 0 && n1 < ng) ReorderGroups(w, 1, 0, n1);
        if (n2 > 0 && n1 + n2 < ng) ReorderGroups(w, 2, n1, n1 + n2);
        w.n1 = n1;
        w.n2 = n2;
    }
    // An index made by an earlier labelling of this set lists the groups as they were then.
    for (int i = 0; i < 2; ++i)
        if (w.index[i].built &&
            !std::equal(w.index[i].groupOf.begin(), w.index[i].groupOf.end(), w.groupOf.begin(), w.groupOf.end()))
            w.index[i].Forget();
    const bool active = set.bailout && set.bailout->LimitActive();
    for (int g = 0; g < static_cast<int>(w.groups.size()); ++g) {
        if (!w.groups[static_cast<std::size_t>(g)].known) LabelGroup(w, g);
        if ((g + 1) % 100 == 0 && CheckTime(set, active)) return -1;
    }
    int done = 0;
    for (int e = 0; e < set.edges.count; ++e) {
        TENG_Edge& ed = set.Edge(e);
        if (ed.skip != 0 || ed.state != 0) continue;
        const Group& gr = w.groups[static_cast<std::size_t>(w.groupOf[static_cast<std::size_t>(ed.spath)])];
        if (w.inOrder && (gr.kind == 1 || gr.kind == 2)) {
            if (!gr.known) return 0;
            ed.wind_left = gr.winding;
            ed.wind_right = gr.winding + ed.weight;
            ed.state = 1;
        } else if (!LabelEdge(w, e)) {
            return 0;
        }
        if (++done % 100 == 0 && CheckTime(set, active)) return -1;
    }
    return 1;
}
}  // namespace

namespace {
// The bytes of the lists a labelling of set makes in most cases: those per spath, per
// edge and per node, the first room for the hits and the walks over the nodes, and
// the rounding of each list to the arena's alignment. (A large labelling, beyond the
// arena's most, makes each list of its own: they are large blocks, and a labelling
// that carries windings across nodes and then labels again would not fit the arena
// twice over anyway.)
std::size_t LabelArenaBytes(const TENG_SpathSet& set) {
    const std::size_t spaths = static_cast<std::size_t>(std::max(set.nspaths, 0));
    const std::size_t edges = static_cast<std::size_t>(std::max(set.edges.count, 0));
    const std::size_t nodes = static_cast<std::size_t>(std::max(set.nodes.count, 0));
    const std::size_t perSpath = sizeof(Group) + 2 * sizeof(int) + sizeof(TENG_Box);
    const std::size_t perEdge = sizeof(double) + sizeof(std::uint8_t);
    const std::size_t perNode = 2 * sizeof(int) + sizeof(char);
    return spaths * perSpath + edges * perEdge + nodes * perNode + 64 * sizeof(int) + 16 * sizeof(TENG_BandCrossing) +
           16 * TENG_CallArena::kAlign;
}

// The first block of the labelling's arena, kept with the set from one labelling to the
// next: a labelling of a set that was labelled before takes no fresh memory for it.
struct LabelBlock : TENG_WorkRecord {
    std::unique_ptr<std::max_align_t[]> block;
    std::size_t bytes = 0;

    // The block, with room for at least `need` bytes (at most the arena's most).
    void* Room(std::size_t need) {
        need = std::clamp(need, TENG_CallArena::kAlign, TENG_CallArena::kMostBytes);
        if (need > bytes) {
            const std::size_t units = (need + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
            block.reset(new std::max_align_t[units]);
            bytes = units * sizeof(std::max_align_t);
        }
        return block.get();
    }
};
}  // namespace

int label_edges(TENG_SpathSet& set, double tol, int operandsInOrder) {
    // The lists of the labelling in one block, for a small set.
    LabelBlock& kept = work_record<LabelBlock>(set);
    void* const block = kept.Room(LabelArenaBytes(set));
    TENG_CallArena arena(block, kept.bytes);
    RayIndexes indexes;
    const KeptRayLists keptRays(set, indexes);
    LabelWork w(&arena);
    w.set = &set;
    w.scratch = set.BandScratch();
    w.tol = tol;
    w.index = indexes.index;
    if (!set.labelling_fallback && set.nodes.count > 0 && TENG_Engine().labelsAcrossNodes) {
        // First carry the windings of the group rays across every node; rays then
        // only go where that cannot reach. The result stands when the windings agree
        // around every node and with every ray that crossed an edge already labelled;
        // otherwise everything is labelled again the usual way, by rays with windings
        // carried around single crossings only.
        // A labelling writes only edges that it finds unlabelled and not left out
        // (state and skip 0), and only their state and skip among the two: those edges
        // alone are put back for the second labelling.
        // (They are marked in the labelling's first pass over the edges.)
        // (Set for every edge by that pass: not zeroed first.)
        TENG_ArenaUnsetVector<std::uint8_t> open(static_cast<std::size_t>(set.edges.count), w.alloc);
        w.wide = true;
        w.visited.assign(static_cast<std::size_t>(set.nodes.count), 0);
        // A walk across every node of a large group holds up to most of the nodes on its
        // stack at once: room for them is taken at once rather than by growing to it.
        w.stack.reserve(static_cast<std::size_t>(set.nodes.count));
        const int r = LabelAll(w, operandsInOrder, open.data());
        if (r < 0) return 0;
        if (r == 1 && !w.doubt && NodesAgree(w)) return 1;
        for (int e = 0; e < set.edges.count; ++e)
            if (open[static_cast<std::size_t>(e)]) {
                set.Edge(e).state = 0;
                set.Edge(e).skip = 0;
            }
        LabelWork again(&arena);
        again.set = &set;
        again.scratch = set.BandScratch();
        again.tol = tol;
        again.index = indexes.index;
        again.edgeStarts = std::move(w.edgeStarts);
        // Windings that do not agree around a node cannot be traced into outlines that
        // hold: the graph does not stand for the geometry there.
        return LabelAll(again, operandsInOrder) == 1 && NodesAgree(again, true) ? 1 : 0;
    }
    return LabelAll(w, operandsInOrder) == 1 && NodesAgree(w, true) ? 1 : 0;
}
