// The crossing graph: spaths cut at their crossings into edges between nodes;
// stretches where spaths coincide count once, on a representative edge that
// carries the combined winding weight of all coinciding edges.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <span>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"

namespace {
bool IsOverlapDir(int dir) { return dir == 2 || dir == -2 || dir >= 3; }

// Before: by spath, place, record and side (of record ends and of the graph's ends).
template <class End>
bool EndBefore(const End& a, const End& b) {
    return a.spath != b.spath ? a.spath < b.spath
                              : (a.pos != b.pos ? a.pos < b.pos : (a.rec != b.rec ? a.rec < b.rec : a.side < b.side));
}

// Merges more (by EndBefore) into ends, whose first `old` entries are by EndBefore and whose
// size is already old + more.size(). From the back: each end moves once, into room that has
// been read already. Equal ends keep the list's first.
// Where every place is a number (EndBefore then orders the ends strictly), the ends that go after
// each of the few more are found by steps doubling back and then by halving, and moved on as one
// block: a long list takes in a few ends without a test of each of its own. Otherwise one by one.
template <class Ends, class More>
[[gnu::noinline]] void MergeFromBack(Ends& ends, std::size_t old, const More& more) {
    std::size_t i = old, j = more.size(), w = ends.size();
    bool numbers = true;
    for (std::size_t q = 0; q < j; ++q) numbers = numbers && more[q].pos == more[q].pos;
    if (numbers && j > 0 && 8 * j < old) {
        for (std::size_t q = 0; q < old; ++q)
            if (!(ends[q].pos == ends[q].pos)) {
                numbers = false;
                break;
            }
    } else {
        numbers = false;
    }
    if (numbers) {
        while (j > 0) {
            const auto& m = more[j - 1];
            // ends[hi..i) go after m; the first end that does lies in [lo, hi].
            std::size_t hi = i, lo = 0, step = 1;
            while (hi > 0) {
                const std::size_t p = hi >= step ? hi - step : 0;
                if (!EndBefore(m, ends[p])) {
                    lo = p + 1;
                    break;
                }
                hi = p;
                step *= 2;
            }
            const std::size_t x = static_cast<std::size_t>(
                std::partition_point(ends.begin() + static_cast<std::ptrdiff_t>(lo), ends.begin() + static_cast<std::ptrdiff_t>(hi),
                                     [&m](const auto& e) { return !EndBefore(m, e); }) -
                ends.begin());
            std::move_backward(ends.begin() + static_cast<std::ptrdiff_t>(x), ends.begin() + static_cast<std::ptrdiff_t>(i),
                               ends.begin() + static_cast<std::ptrdiff_t>(w));
            w -= i - x;
            i = x;
            ends[--w] = more[--j];
        }
        return;
    }
    while (j > 0) {
        if (i > 0 && EndBefore(more[j - 1], ends[i - 1]))
            ends[--w] = ends[--i];
        else
            ends[--w] = more[--j];
    }
}

// Both ends of the records from..to-1, by place (EndBefore). The ends are dealt straight from the
// records into the list, by spath and then to as many stretches of places along each spath as it
// has ends (the place sort's dealing), and each stretch, mostly of one end or none, is sorted in
// place: no list of the ends in table order, of their order or of a copy of them. Each end has
// a place of its own in that order (its record and side differ from every other end's), so any
// sort gives the order the place sort gives. A place that is not a number has none: such a table
// is left to the place sort, which handles it as it always has.
void ListRecordEnds(const TENG_SpathSet& set, int from, int to, TENG_WorkVector<TENG_RecordEnd>& out) {
    out.clear();
    const std::size_t n = 2 * static_cast<std::size_t>(std::max(to - from, 0));
    const std::size_t ns = set.nspaths > 0 ? static_cast<std::size_t>(set.nspaths) : 0;
    auto endOf = [&](int i, int s) -> TENG_RecordEnd {
        const TENG_Crossing& c = set.Crossing(i);
        return {i, s, c.spath[s], TENG_NormalisedPosition(set, c.spath[s], {c.seg[s], c.bpart[s], c.l[s]})};
    };
    auto bySort = [&] {
        out.reserve(n);
        for (int i = from; i < to; ++i)
            for (int s = 0; s < 2; ++s) out.push_back(endOf(i, s));
        TENG_SortByPlace(
            out.data(), out.size(), set.nspaths, [](const TENG_RecordEnd& e) { return e.spath; },
            [](const TENG_RecordEnd& e) { return e.pos; }, EndBefore<TENG_RecordEnd>);
    };
    if (n <= 16 || ns == 0) {
        bySort();
        return;
    }
    // The starts of the spaths' ends, then of the stretches (n + 1), and per end its stretch.
    TENG_WorkVector<int> spathStart(ns + 1, 0), stretchStart(n + 1, 0), stretchOf(n);
    for (int i = from; i < to; ++i) {
        const TENG_Crossing& c = set.Crossing(i);
        ++spathStart[static_cast<std::size_t>(c.spath[0]) + 1];
        ++spathStart[static_cast<std::size_t>(c.spath[1]) + 1];
    }
    for (std::size_t sp = 0; sp < ns; ++sp) spathStart[sp + 1] += spathStart[sp];
    bool numbers = true;
    for (int i = from, k = 0; i < to; ++i)
        for (int s = 0; s < 2; ++s, ++k) {
            const TENG_RecordEnd e = endOf(i, s);
            numbers = numbers && e.pos == e.pos;
            const std::size_t sp = static_cast<std::size_t>(e.spath);
            const int count = spathStart[sp + 1] - spathStart[sp];
            const double x = e.pos * count;
            const int b = spathStart[sp] + (x > 0 ? (x < count ? static_cast<int>(x) : count - 1) : 0);
            stretchOf[static_cast<std::size_t>(k)] = b;
            ++stretchStart[static_cast<std::size_t>(b) + 1];
        }
    if (!numbers) {
        bySort();
        return;
    }
    for (std::size_t b = 0; b < n; ++b) stretchStart[b + 1] += stretchStart[b];
    out.resize(n);
    {
        // Dealt in table order; each stretch's start moves on to the next stretch's meanwhile.
        for (int i = from, k = 0; i < to; ++i)
            for (int s = 0; s < 2; ++s, ++k)
                out[static_cast<std::size_t>(stretchStart[static_cast<std::size_t>(stretchOf[static_cast<std::size_t>(k)])]++)] =
                    endOf(i, s);
    }
    std::size_t lo = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t hi = static_cast<std::size_t>(stretchStart[b]);
        if (hi - lo > 16) {
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(lo), out.begin() + static_cast<std::ptrdiff_t>(hi),
                      EndBefore<TENG_RecordEnd>);
        } else {
            for (std::size_t q = lo + 1; q < hi; ++q) {
                if (!EndBefore(out[q], out[q - 1])) continue;
                const TENG_RecordEnd v = out[q];
                std::size_t w = q;
                do {
                    out[w] = out[w - 1];
                    --w;
                } while (w > lo && EndBefore(v, out[w - 1]));
                out[w] = v;
            }
        }
        lo = hi;
    }
}

// Merges the ends of further records, by place, into a list by place; the list takes room for
// exactly as many more, not the vector's doubling. Equal ends keep the list's first.
void MergeRecordEnds(TENG_WorkVector<TENG_RecordEnd>& ends, const TENG_WorkVector<TENG_RecordEnd>& more) {
    const std::size_t old = ends.size();
    if (ends.capacity() < old + more.size()) ends.reserve(old + more.size());
    ends.resize(old + more.size());
    MergeFromBack(ends, old, more);
}

TENG_Position SidePos(const TENG_Crossing& c, int side) { return {c.seg[side], c.bpart[side], c.l[side]}; }

void SetSidePos(TENG_Crossing& c, int side, const TENG_Position& p, TENG_Point xy) {
    c.seg[side] = p.seg;
    c.bpart[side] = p.piece;
    c.l[side] = p.l;
    c.xy[side] = xy;
}

// The work lists of the graph are kept with the set from one graph to the next while each holds
// no more than a small block: a small graph, built call after call, then takes no storage afresh
// for them. Larger lists go back when the graph is built, as lists made for it would.
constexpr std::size_t kGraphKeptBytes = std::size_t{8} << 10;

// An end at a node: the edge, and -1 for its start, 1 for its end.
struct EndAt {
    int first, second;
};

struct GraphLists : TENG_WorkRecord {
    TENG_WorkVector<TENG_RecordEnd> byPlace;
    TENG_WorkVector<char> projectedRec, nodeOverlap, unitedFlag, spathHasEnds, isClass;
    TENG_WorkVector<int> nodeOfRec, nodeCrossDir, parent, edgeFirst, edgeCount, classOf, endStart, recOfFinal,
        atOneNode, fill, rootOfFinal;
    TENG_WorkUnsetVector<int> finalOf;  // filled whole
    TENG_WorkVector<TENG_Point> nodePoint;
    TENG_WorkUnsetVector<EndAt> nodeEnds;  // read only where written
    TENG_WorkVector<std::pair<double, std::pair<int, int>>> sorted;

    // Empties every list; gives back the storage of those that hold more than a small block.
    void Done() {
        auto done = [](auto& v) { TENG_EmptyKept(v, kGraphKeptBytes); };
        done(byPlace);
        for (auto* v : {&projectedRec, &nodeOverlap, &unitedFlag, &spathHasEnds, &isClass}) done(*v);
        for (auto* v : {&nodeOfRec, &nodeCrossDir, &parent, &edgeFirst, &edgeCount, &classOf, &endStart,
                        &recOfFinal, &atOneNode, &fill, &rootOfFinal})
            done(*v);
        done(finalOf);
        done(nodePoint);
        done(nodeEnds);
        done(sorted);
    }
};

// Storage for the nodes and buckets of one hash set, taken from a few blocks and given back all
// at once when the set is done with: a set of a few hundred roots otherwise takes and gives back
// a small block per root. The set's order depends on its hashes and its count of buckets alone,
// not on where its nodes lie.
class SetArena {
public:
    SetArena() = default;
    SetArena(const SetArena&) = delete;
    SetArena& operator=(const SetArena&) = delete;
    ~SetArena() {
        for (const Block& b : m_blocks) TENG_WorkAllocator<char>().deallocate(b.at, b.size);
    }
    void* Take(std::size_t bytes, std::size_t align) {
        std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(m_at) % align) % align;
        if (!m_at || pad + bytes > m_left) {
            const std::size_t size = std::max(bytes + align, m_blocks.empty() ? std::size_t{16} << 10 : 2 * m_blocks.back().size);
            m_blocks.push_back({TENG_WorkAllocator<char>().allocate(size), size});
            m_at = m_blocks.back().at;
            m_left = size;
            pad = (align - reinterpret_cast<std::uintptr_t>(m_at) % align) % align;
        }
        void* p = m_at + pad;
        m_at += pad + bytes;
        m_left -= pad + bytes;
        return p;
    }

private:
    struct Block {
        char* at;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    char* m_at = nullptr;
    std::size_t m_left = 0;
};
template <class T>
struct SetArenaAllocator {
    using value_type = T;
    SetArena* arena;
    explicit SetArenaAllocator(SetArena* a) noexcept : arena(a) {}
    template <class U>
    SetArenaAllocator(const SetArenaAllocator<U>& o) noexcept : arena(o.arena) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(arena->Take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) noexcept {}
    template <class U>
    bool operator==(const SetArenaAllocator<U>& o) const noexcept {
        return arena == o.arena;
    }
    template <class U>
    bool operator!=(const SetArenaAllocator<U>& o) const noexcept {
        return arena != o.arena;
    }
};

// Over storage of the caller's (a work list of the graph).
struct UnionFind {
    TENG_WorkVector<int>& parent;
    UnionFind(TENG_WorkVector<int>& storage, std::size_t n) : parent(storage) {
        parent.resize(n);
        std::iota(parent.begin(), parent.end(), 0);
    }
    int Find(int x) {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    }
    void Unite(int a, int b) {
        a = Find(a);
        b = Find(b);
        if (a == b) return;
        if (a < b)
            parent[static_cast<std::size_t>(b)] = a;
        else
            parent[static_cast<std::size_t>(a)] = b;
    }
};

// True when two positions of one spath lie within the arc length D of each other, the shorter way.
bool WithinArc(const TENG_Geometry& g, int sp, const TENG_Position& a, const TENG_Position& b, double D) {
    return TENG_WithinArc(g, sp, a, b, D);
}

// Reconciles clusters of crossing ends that describe one meeting of two spaths: ends close
// along the spath whose other ends are close along the other spath as well. Two crossings
// that only lie near each other (three strands through one small place) are two meetings.
// `endList` holds both ends of every record by place (ListRecordEnds); a record is met here
// at its end on its first spath, and at both ends on a spath that crosses itself.
void ReconcileClusters(TENG_SpathSet& set, double D, const TENG_WorkVector<TENG_RecordEnd>& endList) {
    // The table and the list stay where they are meanwhile (records are changed, none added): held
    // as plain pointers, they are not looked up again after each change of a record.
    TENG_Crossing* const crossings = set.crossings.Data<TENG_Crossing>();
    const TENG_RecordEnd* const ends = endList.data();
    const std::size_t count = endList.size();
    auto crossing = [crossings](int rec) -> TENG_Crossing& { return crossings[rec]; };
    auto active = [&](const TENG_RecordEnd& e) {
        const TENG_Crossing& c = crossing(e.rec);
        return c.cldl != -2 && (e.side == 0 || c.spath[0] == c.spath[1]);
    };
    // At most six members, in place.
    struct Members {
        std::size_t at[6];
        std::size_t count = 0;
        std::size_t size() const { return count; }
        const std::size_t* begin() const { return at; }
        const std::size_t* end() const { return at + count; }
        std::size_t operator[](std::size_t k) const { return at[k]; }
        std::size_t front() const { return at[0]; }
        std::size_t back() const { return at[count - 1]; }
        void push_back(std::size_t v) { at[count++] = v; }
    } members;
    std::size_t i = 0;
    while (i < count) {
        if (!active(ends[i])) {
            ++i;
            continue;
        }
        const TENG_RecordEnd& e = ends[i];
        const TENG_Crossing& ce = crossing(e.rec);
        const int other = ce.spath[1 - e.side];
        members.count = 0;
        members.push_back(i);
        std::size_t j = i + 1;
        for (; j < count && members.size() < 6; ++j) {
            if (ends[j].spath != e.spath) break;
            if (!active(ends[j])) continue;
            const TENG_Crossing& cj = crossing(ends[j].rec);
            if (std::sqrt(TENG_Len2(cj.xy[ends[j].side] - ce.xy[e.side])) > D) break;
            if (cj.spath[1 - ends[j].side] != other) continue;
            bool sameRecord = false;
            for (std::size_t m : members)
                if (ends[m].rec == ends[j].rec) sameRecord = true;
            if (sameRecord) continue;
            if (!WithinArc(set, e.spath, SidePos(ce, e.side), SidePos(cj, ends[j].side), D) ||
                !WithinArc(set, other, SidePos(ce, 1 - e.side), SidePos(cj, 1 - ends[j].side), D))
                continue;
            members.push_back(j);
        }
        if (members.size() >= 2) {
            bool hasOverlap = false, hasTouch = false, plus = false, minus = false;
            for (std::size_t m : members) {
                int d = crossing(ends[m].rec).dir;
                // A direction is that of part 2 across part 1: on a spath that crosses itself the
                // members' ends on this spath may be either part, so their directions are turned
                // to one order before they are compared (a vertex touching a segment of its own
                // spath is met once from each side of the vertex).
                if ((d == 1 || d == -1) && ends[m].side != e.side) d = -d;
                if (IsOverlapDir(d)) hasOverlap = true;
                if (d == 0) hasTouch = true;
                if (d == 1) plus = true;
                if (d == -1) minus = true;
            }
            if (hasOverlap) {
                for (std::size_t m : members) {
                    TENG_Crossing& c = crossing(ends[m].rec);
                    if (IsOverlapDir(c.dir)) continue;
                    const double f = std::min({c.l[0], 1 - c.l[0], c.l[1], 1 - c.l[1]});
                    const bool nearEnd = (c.bpart[0].k == 1 && c.l[0] < 1e-6) ||
                                         (c.bpart[0].k == c.bpart[0].n && c.l[0] > 1 - 1e-6) ||
                                         (c.bpart[1].k == 1 && c.l[1] < 1e-6) ||
                                         (c.bpart[1].k == c.bpart[1].n && c.l[1] > 1 - 1e-6);
                    (void)f;
                    if (nearEnd)
                        c.cldl = -2;
                    else
                        c.dir = 0;
                }
            } else {
                std::size_t best = members[0];
                double bestF = -1;
                bool allSmall = true;
                for (std::size_t m : members) {
                    const TENG_Crossing& c = crossing(ends[m].rec);
                    const double f1 = std::min(c.l[0], 1 - c.l[0]), f2 = std::min(c.l[1], 1 - c.l[1]);
                    if (std::min(f1, f2) > bestF) {
                        bestF = std::min(f1, f2);
                        best = m;
                    }
                    if (std::max(f1, f2) >= 0.001) allSmall = false;
                }
                for (std::size_t m : members)
                    if (m != best) crossing(ends[m].rec).cldl = -2;
                TENG_Crossing& keep = crossing(ends[best].rec);
                if (hasTouch || (plus && minus) || (members.size() != 4 && allSmall)) keep.dir = 0;
            }
        }
        i = members.back() + 1;
        if (i <= members.front()) i = members.front() + 1;
    }
}

// Sorts the places of one spath (place, index) into order. Places listed in order, or in order
// from one entry on and then from the first (the middles of a spath's edges, the last edge running
// across the spath's start), are only checked, or turned round.
void SortPlaces(std::pair<double, int>* first, std::pair<double, int>* last) {
    // Strictly before: never for a place that is not a number, which leaves such lists to the sort.
    auto before = [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    };
    const std::size_t n = static_cast<std::size_t>(last - first);
    std::size_t d = 1;
    while (d < n && before(first[d - 1], first[d])) ++d;
    if (d >= n) return;
    std::size_t r = d + 1;
    while (r < n && before(first[r - 1], first[r])) ++r;
    if (r >= n && before(first[n - 1], first[0])) {
        std::rotate(first, first + d, last);
        return;
    }
    TENG_SortByPlace(
        first, static_cast<std::size_t>(last - first), 1, [](const std::pair<double, int>&) { return 0; },
        [](const std::pair<double, int>& e) { return e.first; },
        [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a < b; });
}

// An end of the graph's edges: a crossing's place on one of its spaths, or a place projected
// onto a coinciding spath. A crossing's own end finds its place and point in the crossing
// record (the separation of coincident ends below moves them there), a projected end in the
// list of projected places; its node is the crossing's. Small: the ends of a large graph are
// many, and a list of them that takes a block of fresh memory costs more than the lookups.
struct GraphEnd {
    int rec;
    int spath;
    int projected;      // -1 for a crossing's own end, else its entry in the projected places
    std::int16_t side;  // 0, 1, or 2 for an end projected onto a coinciding spath
    bool overlap;
    double pos;
};
static_assert(sizeof(GraphEnd) == 24);

struct ProjectedPlace {
    TENG_Position p;
    TENG_Point xy;
};

// The ends of a graph, kept with the set from one graph to the next: every
// simplification of a band builds a graph, and a list of a few hundred ends
// taken afresh each time is a block too large for the allocator's caches.
struct GraphEndList : TENG_WorkRecord {
    std::vector<GraphEnd> ends;
};

// The place and the point of an end.
TENG_Position PlaceOfEnd(const TENG_SpathSet& set, const TENG_WorkVector<ProjectedPlace>& projected, const GraphEnd& e) {
    if (e.projected < 0) return SidePos(set.Crossing(e.rec), e.side);
    return projected[static_cast<std::size_t>(e.projected)].p;
}
TENG_Point PointOfEnd(const TENG_SpathSet& set, const TENG_WorkVector<ProjectedPlace>& projected, const GraphEnd& e) {
    if (e.projected < 0) return set.Crossing(e.rec).xy[e.side];
    return projected[static_cast<std::size_t>(e.projected)].xy;
}

// The place on spath b, within the stretch [from, to] of its segments, nearest to the point q.
bool ProjectOnto(TENG_SpathSet& set, int b, int segFrom, int segTo, TENG_Point q, double maxDist, TENG_Position& out,
                 TENG_Point& at) {
    const TENG_SpathHead& h = set.Head(b);
    const int n = h.nsegs;
    if (n <= 0) return false;
    double best = maxDist;
    bool found = false;
    for (int k = segFrom, guard = 0; guard < n; k = (k + 1) % n, ++guard) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        auto tryChord = [&](TENG_Point a, TENG_Point c, TENG_PieceIndex piece) {
            const TENG_Point d = c - a;
            const double l2 = TENG_Len2(d);
            double t = l2 > 0 ? TENG_Dot(q - a, d) / l2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const TENG_Point x = a + t * d;
            const double dist = std::sqrt(TENG_Len2(x - q));
            if (dist < best) {
                best = dist;
                out = {k, piece, t};
                at = x;
                found = true;
            }
            return true;
        };
        if (sg.part > 0) {
            const TENG_LinePart& l = set.Line(sg.part);
            tryChord(TENG_LineStart(l), TENG_LineEnd(l), TENG_WholePiece);
        } else {
            TENG_ForEachFlatPiece(set.Cubic(-sg.part), set.tol, false, [&](const TENG_CurvePiece& pc) {
                return tryChord(pc.c.P(0), pc.c.P(3), {pc.n, pc.k});
            });
        }
        if (k == segTo) break;
    }
    return found;
}

// The overlap pairs of the crossing table: a record that starts a stretch where two
// spaths run together (direction +-2) followed by the record that ends it, both kept.
// Fills the starts of the pairs and marks the spaths that take part in them.
void OverlapPairs(TENG_SpathSet& set, TENG_WorkVector<int>& pairs, TENG_WorkVector<char>& inPair) {
    pairs.clear();
    inPair.assign(static_cast<std::size_t>(set.nspaths), 0);
    const int nc = set.crossings.count;
    // Over the table held as a plain pointer.
    const TENG_Crossing* const crossings = set.crossings.Data<TENG_Crossing>();
    for (int i = 0; i + 1 < nc; ++i) {
        const TENG_Crossing& f = crossings[i];
        if (!TENG_StartsOverlapPair(f, crossings[i + 1])) continue;
        pairs.push_back(i);
        inPair[static_cast<std::size_t>(f.spath[0])] = 1;
        inPair[static_cast<std::size_t>(f.spath[1])] = 1;
    }
}

// The stretch of an overlap pair on both of its spaths, forward along each (the same in every
// round of ProjectOverlapEnds), and where its ends lie among the records' own ends there.
struct PairStretch {
    double ps[2], pe[2];
    int segFrom[2], segTo[2];
    int ownFrom[2], ownTo[2];
};

// The stretches of the overlap pairs (the records that start them).
void PairStretches(const TENG_SpathSet& set, const TENG_WorkVector<int>& pairs, TENG_WorkVector<PairStretch>& stretches) {
    stretches.resize(pairs.size());
    for (std::size_t pi = 0; pi < pairs.size(); ++pi) {
        const TENG_Crossing& f = set.Crossing(pairs[pi]);
        const TENG_Crossing& g = set.Crossing(pairs[pi] + 1);
        PairStretch& st = stretches[pi];
        for (int s = 0; s < 2; ++s) {
            st.ps[s] = TENG_NormalisedPosition(set, f.spath[s], SidePos(f, s));
            st.pe[s] = TENG_NormalisedPosition(set, f.spath[s], SidePos(g, s));
            st.segFrom[s] = f.seg[s];
            st.segTo[s] = g.seg[s];
            if (s == 1 && f.dir == -2) {
                std::swap(st.ps[s], st.pe[s]);
                std::swap(st.segFrom[s], st.segTo[s]);
            }
        }
    }
}

// The ends from `listed` on that lie on spaths in overlaps (inPair), by spath (those of spath s
// are fresh[freshStart[s]] up to fresh[freshStart[s + 1]]), each spath's by place: the records'
// own ends (listed 0) come by place, those added since are sorted here. With listed 0, ownInPlace
// tells whether they all lie on such spaths; the list is then left unmade, as it would be the ends
// themselves.
void ListFreshEnds(const std::vector<GraphEnd>& ends, std::size_t listed, const TENG_WorkVector<char>& inPair,
                   TENG_WorkVector<int>& freshStart, TENG_WorkVector<std::pair<double, int>>& fresh, bool& ownInPlace) {
    const std::size_t nsp = freshStart.size() - 1;
    std::fill(freshStart.begin(), freshStart.end(), 0);
    for (std::size_t k = listed; k < ends.size(); ++k)
        if (inPair[static_cast<std::size_t>(ends[k].spath)]) ++freshStart[static_cast<std::size_t>(ends[k].spath) + 1];
    for (std::size_t s = 0; s < nsp; ++s) freshStart[s + 1] += freshStart[s];
    // The records' own ends all on spaths in overlaps (a spath that runs along itself, say):
    // their list would be the ends themselves, which are searched in place instead.
    if (listed == 0) ownInPlace = static_cast<std::size_t>(freshStart[nsp]) == ends.size();
    if (!(listed == 0 && ownInPlace)) {
        fresh.resize(static_cast<std::size_t>(freshStart[nsp]));
        TENG_WorkVector<int> fill(freshStart.begin(), freshStart.end() - 1);
        for (std::size_t k = listed; k < ends.size(); ++k) {
            const GraphEnd& e = ends[k];
            if (inPair[static_cast<std::size_t>(e.spath)])
                fresh[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.spath)]++)] = {e.pos, static_cast<int>(k)};
        }
    }
    if (listed > 0)
        for (std::size_t s = 0; s < nsp; ++s)
            if (inPair[s]) SortPlaces(fresh.data() + freshStart[s], fresh.data() + freshStart[s + 1]);
}

// Whether the set holds a kept record that starts an overlap.
bool HasOverlapStart(const TENG_SpathSet& set) {
    const int nc = set.crossings.count;
    const TENG_Crossing* const crossings = set.crossings.Data<TENG_Crossing>();
    for (int i = 0; i < nc; ++i) {
        const int d = crossings[i].dir;
        if ((d == 2 || d == -2) && crossings[i].cldl != -2) return true;
    }
    return false;
}

// A directory of the places of a list by spath (ListFreshEnds), where its places are all numbers
// (there it finds what a search by halving finds); false, and none made, where they are not.
bool BuildPlaceDirectory(const TENG_WorkVector<int>& start, const TENG_WorkVector<std::pair<double, int>>& list,
                         TENG_PlaceDirectory& dir) {
    for (const std::pair<double, int>& f : list)
        if (!(f.first == f.first)) return false;
    dir.Build(start.data(), static_cast<int>(start.size()) - 1,
              [&](int q) { return list[static_cast<std::size_t>(q)].first; });
    return true;
}

// Every crossing end lying inside an overlap stretch gets a corresponding end on the other
// member of the stretch, at the same node, so that both members are cut at the same places.
// False when the overlaps hold so many ends that projecting them would take more than a bounded
// amount of work (outlines laid many times over one another): the graph is not built then.
// Only the spaths that run along another one are looked at: the ends are listed by place on
// those spaths alone, and the places of a crossing on a spath are found from the crossing's
// own two ends (the first ends of the list, two per kept record) and the ends added here.
bool ProjectOverlapEnds(TENG_SpathSet& set, std::vector<GraphEnd>& ends,
                                           TENG_WorkVector<ProjectedPlace>& places, double D) {
    const int nc = set.crossings.count;
    if (!HasOverlapStart(set)) return true;
    const double budget = 1e6 + 8.0 * static_cast<double>(ends.size() + static_cast<std::size_t>(set.segs.count));
    const std::size_t maxAdded = 2 * ends.size() + 100000;
    double work = 0;
    auto inside = [](double x, double a, double b) {
        const double m = 1e-9;
        if (a <= b) return x > a + m && x < b - m;
        return x > a + m || x < b - m;
    };
    TENG_WorkVector<int> pairs;
    TENG_WorkVector<char> inPair;
    OverlapPairs(set, pairs, inPair);
    // The crossing's own ends: the two ends of each kept record, side 0 first.
    TENG_WorkVector<int> ownEnd(2 * static_cast<std::size_t>(nc), -1);
    for (std::size_t k = 0; k < ends.size(); ++k)
        ownEnd[2 * static_cast<std::size_t>(ends[k].rec) + static_cast<std::size_t>(ends[k].side)] = static_cast<int>(k);
    // Places added on spaths, per record: a list through `next`.
    struct AddedPlace {
        int spath;
        double pos;
        int next;
    };
    TENG_WorkVector<AddedPlace> addedPlaces;
    TENG_WorkVector<int> addedHead(static_cast<std::size_t>(nc), -1);
    auto addPlace = [&](int rec, int spath, double pos) {
        addedPlaces.push_back({spath, pos, addedHead[static_cast<std::size_t>(rec)]});
        addedHead[static_cast<std::size_t>(rec)] = static_cast<int>(addedPlaces.size()) - 1;
    };
    // True when crossing rec has a place on spath b inside (from, to).
    auto hasPlaceInside = [&](int rec, int b, double from, double to) {
        for (std::size_t s = 0; s < 2; ++s) {
            const int k = ownEnd[2 * static_cast<std::size_t>(rec) + s];
            if (k < 0) continue;
            const GraphEnd& o = ends[static_cast<std::size_t>(k)];
            if (o.spath == b && inside(o.pos, from, to)) return true;
        }
        for (int a = addedHead[static_cast<std::size_t>(rec)]; a >= 0; a = addedPlaces[static_cast<std::size_t>(a)].next)
            if (addedPlaces[static_cast<std::size_t>(a)].spath == b && inside(addedPlaces[static_cast<std::size_t>(a)].pos, from, to))
                return true;
        return false;
    };
    const std::size_t nsp = static_cast<std::size_t>(set.nspaths);
    TENG_WorkVector<int> spanStart(nsp + 1, 0), freshStart(nsp + 1, 0);
    TENG_WorkVector<std::pair<double, int>> byPlace, fresh;
    std::size_t listed = 0;  // the ends before this one are in byPlace
    TENG_PlaceDirectory byPlaceDir, freshDir;
    bool ownInPlace = false, ownNumbers = false, byPlaceDirBuilt = false;
    // The first own end of spath a at or after place x, which own end k (-1 for none) has: from k
    // back past the ends at x; -1 where k has not that place.
    auto ownAt = [&](int a, double x, int k) {
        if (k < 0 || ends[static_cast<std::size_t>(k)].spath != a || !(ends[static_cast<std::size_t>(k)].pos == x)) return -1;
        const int first = spanStart[static_cast<std::size_t>(a)];
        while (k > first && ends[static_cast<std::size_t>(k) - 1].pos >= x) --k;
        return k;
    };
    auto placeBefore = [&](int q, double x) {
        return (ownInPlace ? ends[static_cast<std::size_t>(q)].pos : byPlace[static_cast<std::size_t>(q)].first) < x;
    };
    auto freshBefore = [&](int q, double x) { return fresh[static_cast<std::size_t>(q)].first < x; };
    TENG_WorkVector<PairStretch> stretches;
    PairStretches(set, pairs, stretches);
    // Round by round until no end is added: an end projected onto a member in one round lies
    // inside that member's other overlaps, and is carried on to their members in the next. Where
    // the spikes of several strands lie along one another, a stack of overlaps of three or more
    // members, an end reaches every member only after several rounds (each round adds only ends
    // a crossing does not have yet, and the work stays within the budget).
    for (int round = 0;; ++round) {
        // Ends of the spaths in overlaps, by spath, each spath's by position: the records' own
        // ends come by place, the ends added since the last round are sorted on their own.
        ListFreshEnds(ends, listed, inPair, freshStart, fresh, ownInPlace);
        // The fresh list is searched from every pair's stretches: through a directory of its own
        // where those searches outnumber the spaths and ends a directory takes (its places all
        // numbers, where it finds what the search finds), else by halving each spath's list.
        const bool freshDirUsed =
            listed > 0 && 4 * pairs.size() > nsp + fresh.size() && BuildPlaceDirectory(freshStart, fresh, freshDir);
        // From the second round on, only the ends the last round added are looked at: the others
        // were looked at with the same overlaps before and stay as they were then (an end either
        // has its place on the other member by then or finds none). Those rounds search the fresh
        // list alone; the second one counts the records' own ends in its stretches as work too.
        const bool onlyFresh = round >= 1;
        if (listed == 0) {
            byPlace.swap(fresh);
            spanStart.swap(freshStart);
            if (ownInPlace) {
                // The stretches start and end at own ends (of the pair's two records): the first
                // end at such a place is found from that end, back past those at the same place,
                // where the places are numbers (in order, without a gap to search), rather than
                // through a directory.
                ownNumbers = true;
                for (const GraphEnd& e : ends)
                    if (!(e.pos == e.pos)) {
                        ownNumbers = false;
                        break;
                    }
                if (!ownNumbers)
                    byPlaceDir.Build(spanStart.data(), set.nspaths, [&](int q) { return ends[static_cast<std::size_t>(q)].pos; });
            } else {
                byPlaceDir.Build(spanStart.data(), set.nspaths, [&](int q) { return byPlace[static_cast<std::size_t>(q)].first; });
            }
        }
        listed = ends.size();
        TENG_WorkVector<GraphEnd> added;
        for (std::size_t pi = 0; pi < pairs.size(); ++pi) {
            const int i = pairs[pi];
            const TENG_Crossing& f = set.Crossing(i);
            PairStretch& st = stretches[pi];
            const double* ps = st.ps;
            const double* pe = st.pe;
            const int* segFrom = st.segFrom;
            const int* segTo = st.segTo;
            for (int s = 0; s < 2; ++s) {
                const int a = f.spath[s], b = f.spath[1 - s];
                const TENG_WorkVector<int>& starts = onlyFresh ? freshStart : spanStart;
                // The first round over the own ends in place: entry q of the spath's list is that end.
                const bool inPlace = !onlyFresh && ownInPlace;
                const std::size_t inPlaceFrom = inPlace ? static_cast<std::size_t>(starts[static_cast<std::size_t>(a)]) : 0;
                const std::pair<double, int>* list =
                    inPlace ? nullptr : (onlyFresh ? fresh.data() : byPlace.data()) + starts[static_cast<std::size_t>(a)];
                const std::size_t listSize =
                    static_cast<std::size_t>(starts[static_cast<std::size_t>(a) + 1] - starts[static_cast<std::size_t>(a)]);
                auto visit = [&](std::size_t from, std::size_t to) {
                    if (from == to) return;  // most stretches of the later rounds: no work, no end
                    work += static_cast<double>(to - from);
                    if (work > budget) return;
                    for (std::size_t q = from; q < to && work <= budget; ++q) {
                        const GraphEnd e = ends[inPlace ? inPlaceFrom + q : static_cast<std::size_t>(list[q].second)];
                        if (e.rec == i || e.rec == i + 1 || !inside(e.pos, ps[s], pe[s])) continue;
                        if (hasPlaceInside(e.rec, b, ps[1 - s], pe[1 - s])) continue;
                        TENG_Position pos;
                        TENG_Point at;
                        if (!ProjectOnto(set, b, segFrom[1 - s], segTo[1 - s], PointOfEnd(set, places, e), 2 * D, pos, at))
                            continue;
                        const double np = TENG_NormalisedPosition(set, b, pos);
                        if (!inside(np, ps[1 - s], pe[1 - s])) continue;
                        added.push_back({e.rec, b, static_cast<int>(places.size()), 2, true, np});
                        places.push_back({pos, at});
                        if (added.size() > maxAdded) work = budget + 1;
                        addPlace(e.rec, b, np);
                    }
                };
                // The stretch's first and last place in the records' own ends, found in the first round.
                if (!onlyFresh) {
                    int from = -1, to = -1;
                    if (ownInPlace && ownNumbers) {
                        // The records whose ends on spath a are the stretch's start and end there.
                        const bool turned = s == 1 && f.dir == -2;
                        const int recFrom = turned ? i + 1 : i, recTo = turned ? i : i + 1;
                        from = ownAt(a, ps[s], ownEnd[2 * static_cast<std::size_t>(recFrom) + static_cast<std::size_t>(s)]);
                        to = ownAt(a, pe[s], ownEnd[2 * static_cast<std::size_t>(recTo) + static_cast<std::size_t>(s)]);
                        if (from < 0 || to < 0) {
                            if (!byPlaceDirBuilt)
                                byPlaceDir.Build(spanStart.data(), set.nspaths,
                                                 [&](int q) { return ends[static_cast<std::size_t>(q)].pos; });
                            byPlaceDirBuilt = true;
                        }
                    }
                    if (from < 0) from = byPlaceDir.LowerBound(a, ps[s], placeBefore);
                    if (to < 0) to = byPlaceDir.LowerBound(a, pe[s], placeBefore);
                    st.ownFrom[s] = from - spanStart[static_cast<std::size_t>(a)];
                    st.ownTo[s] = to - spanStart[static_cast<std::size_t>(a)];
                }
                auto lb = [&](double x, int own) {
                    if (onlyFresh && freshDirUsed)
                        return static_cast<std::size_t>(freshDir.LowerBound(a, x, freshBefore) - freshStart[static_cast<std::size_t>(a)]);
                    if (onlyFresh)
                        return static_cast<std::size_t>(
                            std::lower_bound(list, list + listSize, x,
                                             [](const std::pair<double, int>& p, double v) { return p.first < v; }) -
                            list);
                    return static_cast<std::size_t>(own);
                };
                // The second round counts the records' own ends in its stretch as work as well.
                const bool countOwn = round == 1;
                const double ownFrom = st.ownFrom[s], ownTo = st.ownTo[s];
                if (ps[s] <= pe[s]) {
                    if (countOwn) work += ownTo - ownFrom;
                    visit(lb(ps[s], st.ownFrom[s]), lb(pe[s], st.ownTo[s]));
                } else {
                    if (countOwn)
                        work += static_cast<double>(spanStart[static_cast<std::size_t>(a) + 1] - spanStart[static_cast<std::size_t>(a)]) -
                                ownFrom;
                    visit(lb(ps[s], st.ownFrom[s]), listSize);
                    if (countOwn) work += ownTo;
                    visit(0, lb(pe[s], st.ownTo[s]));
                }
                if (work > budget) {
                    set.overworked = 1;
                    return false;
                }
            }
        }
        if (added.empty()) return true;
        // Beyond the room made for them: exactly as much more, not the vector's doubling.
        if (ends.capacity() - ends.size() < added.size()) ends.reserve(ends.size() + added.size());
        ends.insert(ends.end(), added.begin(), added.end());
    }
}

// The point at arc length `dist` along the edge from one of its ends; the length of the end's
// straight segment from lines.
TENG_Point EdgePointAt(TENG_SpathSet& set, const TENG_Edge& e, bool atStart, double dist, TENG_LineLengths& lines) {
    if (!(dist > 0)) dist = 1e-9;
    const TENG_Position from = atStart ? TENG_Position{e.start_seg, e.start_piece, e.start_l}
                                       : TENG_Position{e.end_seg, e.end_piece, e.end_l};
    // Most such places lie on the end's own straight segment: they are found here by the steps
    // advance_position takes there (the line measured, the length left on it taken from that),
    // without the call; places farther on are left to it.
    const TENG_SpathHead& h = set.Head(e.spath);
    if (h.nsegs > 0) {
        const TENG_Segment& s = set.Seg(h.first_seg + from.seg);
        if (s.part > 0) {
            const TENG_LinePart& line = set.Line(s.part);
            const double len = lines.Of(set, h.first_seg + from.seg, s.part);
            const double A = atStart ? (1 - from.l) * len : from.l * len;
            if (A >= dist) {
                const double r = A - dist;
                double l = from.l;
                if (len >= r) {
                    const double q = len > 0 ? r / len : 0.0;
                    l = atStart ? 1 - q : q;
                }
                return line_point_at(line, l);
            }
        }
    }
    double d = atStart ? dist : -dist;
    TENG_Position to;
    if (advance_position(set, e.spath, from, d, to)) return point_at_position(set, e.spath, to.seg, to.piece, to.l);
    return atStart ? e.end_xy : e.start_xy;
}

// A loop that stays within dist of the ends gathered at its node bounds nothing the graph can
// show: the node stands for all of that place (the tip of a spike that turns inside a band, say).
bool LoopHugsNode(const TENG_SpathSet& set, const TENG_Edge& ed, const TENG_Box& node, double dist) {
    if (!(node.xmin <= node.xmax && node.ymin <= node.ymax)) return false;
    TENG_Box b;
    stretch_bounds(set, ed.spath, {ed.start_seg, ed.start_piece, ed.start_l}, ed.start_xy,
                   {ed.end_seg, ed.end_piece, ed.end_l}, ed.end_xy, 1, b);
    return b.xmin >= node.xmin - dist && b.xmax <= node.xmax + dist && b.ymin >= node.ymin - dist &&
           b.ymax <= node.ymax + dist;
}

// The representative of a cluster of coinciding edges: the first in order, passing over the edges
// of strands joined to a band while a band member of its own is there.
int RepresentativeOf(const TENG_WorkVector<int>& members, const TENG_WorkVector<char>& strandEdge) {
    for (int m : members)
        if (!strandEdge[static_cast<std::size_t>(m)]) return m;
    return members[0];
}

// The middle place of an edge of a spath of nsegs segments: TENG_NormalisedPosition of both
// ends, with the spath's count of segments read once for all its edges.
double EdgeMiddle(const TENG_Edge& e, int nsegs) {
    auto normalised = [nsegs](const TENG_Position& p) { return TENG_NormalisedPlace(nsegs, p); };
    const double a = normalised({e.start_seg, e.start_piece, e.start_l});
    double b = normalised({e.end_seg, e.end_piece, e.end_l});
    if (b < a) b += 1;
    double m = 0.5 * (a + b);
    if (m >= 1) m -= 1;
    return m;
}

// Whether place p lies strictly inside the stretch from s to e (across the spath's start when
// e < s).
bool InsideStretch(double p, double s, double e) {
    if (s <= e) return p > s && p < e;
    return p > s || p < e;
}

// The class of node n (nodeOf), or n itself when it is none (negative).
int NodeRoot(const TENG_WorkVector<int>& nodeOf, int n) { return n < 0 ? n : nodeOf[static_cast<std::size_t>(n)]; }

// The edges of the spaths in overlap pairs (inPair) by their middle places, spath by spath:
// those of spath sp are mids[midStart[sp]] up to mids[midStart[sp + 1]].
void ListEdgeMiddles(const TENG_SpathSet& set, const TENG_WorkVector<int>& edgeFirst,
                     const TENG_WorkVector<int>& edgeCount, const TENG_WorkVector<char>& inPair,
                     TENG_WorkVector<int>& midStart, TENG_WorkVector<std::pair<double, int>>& mids) {
    const int ne = set.edges.count;
    // Over the edge table held as a plain pointer.
    const TENG_Edge* const edgeTable = set.edges.Data<TENG_Edge>();
    auto edge = [edgeTable](int e) -> const TENG_Edge& { return edgeTable[e]; };
    // The edges of the spaths in overlaps by their middle places, spath by spath.
    const std::size_t nsp = edgeFirst.size();
    midStart.assign(nsp + 1, 0);
    mids.reserve(static_cast<std::size_t>(ne));
    for (std::size_t sp = 0; sp < nsp; ++sp) {
        midStart[sp] = static_cast<int>(mids.size());
        if (!inPair[sp]) continue;
        // The edges follow one another along the spath, the last one across its start: where its
        // middle lies before the first edge's, it is listed first rather than turned round to there
        // by the sort (the same order, as the middles are numbers: each has its own place in it).
        const int e0 = edgeFirst[sp], e1 = edgeFirst[sp] + edgeCount[sp];
        const int nsegs = set.Head(static_cast<int>(sp)).nsegs;
        bool lastFirst = false;
        if (e1 - e0 >= 2 && edge(e1 - 1).skip != 1) {
            int k = e0;
            while (k < e1 - 1 && edge(k).skip == 1) ++k;
            if (k < e1 - 1) {
                const double y = EdgeMiddle(edge(e1 - 1), nsegs);
                lastFirst = y < EdgeMiddle(edge(k), nsegs);
                if (lastFirst) mids.push_back({y, e1 - 1});
            }
        }
        bool numbers = true;
        for (int ei = e0; ei < (lastFirst ? e1 - 1 : e1); ++ei)
            if (edge(ei).skip != 1) {
                const double m = EdgeMiddle(edge(ei), nsegs);
                numbers = numbers && m == m;
                mids.push_back({m, ei});
            }
        // Not numbers: the list as it comes, for the sort.
        if (lastFirst && !numbers) std::rotate(mids.begin() + midStart[sp], mids.begin() + midStart[sp] + 1, mids.end());
        SortPlaces(mids.data() + midStart[sp], mids.data() + mids.size());
    }
    midStart[nsp] = static_cast<int>(mids.size());
}

// Joins (uf), per overlap pair, the edges inside its stretch on its first spath with those on
// its second that have the same two nodes; marks the edges of strands joined to a band in
// strandEdge. True when any two were joined.
bool JoinCoincidingEdges(TENG_SpathSet& set, const TENG_WorkVector<int>& pairs, const TENG_WorkVector<int>& nodeOf,
                         const TENG_WorkVector<int>& midStart, const TENG_WorkVector<std::pair<double, int>>& mids,
                         UnionFind& uf, TENG_WorkVector<char>& strandEdge) {
    TENG_PlaceDirectory midDir;
    midDir.Build(midStart.data(), static_cast<int>(midStart.size()) - 1,
                 [&](int q) { return mids[static_cast<std::size_t>(q)].first; });
    auto midBefore = [&](int q, double x) { return mids[static_cast<std::size_t>(q)].first < x; };
    // The edge and crossing tables stay where they are meanwhile: held as plain pointers, they are
    // not looked up again after each change of an edge.
    TENG_Edge* const edgeTable = set.edges.Data<TENG_Edge>();
    const TENG_Crossing* const crossings = set.crossings.Data<TENG_Crossing>();
    auto edge = [edgeTable](int e) -> TENG_Edge& { return edgeTable[e]; };
    auto crossing = [crossings](int i) -> const TENG_Crossing& { return crossings[i]; };
    auto root = [&](int n) { return NodeRoot(nodeOf, n); };
    bool any = false;
    TENG_WorkVector<int> side[2];
    TENG_WorkVector<char> used;
    for (int i : pairs) {
        const TENG_Crossing& f = crossing(i);
        const TENG_Crossing& g = crossing(i + 1);
        for (int s = 0; s < 2; ++s) {
            side[s].clear();
            const int sp = f.spath[s];
            double ps = TENG_NormalisedPosition(set, sp, SidePos(f, s));
            double pe = TENG_NormalisedPosition(set, sp, SidePos(g, s));
            if (s == 1 && f.dir == -2) std::swap(ps, pe);
            const std::pair<double, int>* list = mids.data() + midStart[static_cast<std::size_t>(sp)];
            const std::size_t listSize =
                static_cast<std::size_t>(midStart[static_cast<std::size_t>(sp) + 1] - midStart[static_cast<std::size_t>(sp)]);
            auto lb = [&](double x) {
                return static_cast<std::size_t>(midDir.LowerBound(sp, x, midBefore) - midStart[static_cast<std::size_t>(sp)]);
            };
            auto take = [&](std::size_t from, std::size_t to) {
                for (std::size_t q = from; q < to; ++q)
                    if (InsideStretch(list[q].first, ps, pe)) side[s].push_back(list[q].second);
            };
            if (ps <= pe) {
                take(lb(ps), lb(pe));
            } else {
                take(lb(ps), listSize);
                take(0, lb(pe));
            }
        }
        if (f.extra == TENG_kJoinedStrand)
            for (int e : side[1]) strandEdge[static_cast<std::size_t>(e)] = 1;
        used.assign(side[1].size(), 0);
        for (int a : side[0]) {
            const TENG_Edge& ea = edge(a);
            const int na0 = root(ea.start_node), na1 = root(ea.end_node);
            bool found = false;
            for (std::size_t k = 0; k < side[1].size(); ++k) {
                if (used[k]) continue;
                const TENG_Edge& eb = edge(side[1][k]);
                const int nb0 = root(eb.start_node), nb1 = root(eb.end_node);
                if ((na0 == nb0 && na1 == nb1) || (na0 == nb1 && na1 == nb0)) {
                    used[k] = 1;
                    found = true;
                    uf.Unite(a, side[1][k]);
                    any = true;
                    break;
                }
            }
            (void)found;
        }
    }
    return any;
}

// One overlap record per member of every cluster of joined edges (uf): the representative
// (RepresentativeOf) takes the cluster's combined weight and kinds, the other members are
// skipped as duplicates.
void resolve_overlaps(TENG_SpathSet& set, const TENG_WorkVector<int>& nodeOf, const TENG_WorkVector<char>& strandEdge,
                      UnionFind& uf) {
    const int ne = set.edges.count;
    // The edge table stays where it is meanwhile (only overlap records are added): held as a
    // plain pointer, it is not looked up again after each change of an edge.
    TENG_Edge* const edgeTable = set.edges.Data<TENG_Edge>();
    auto edge = [edgeTable](int e) -> TENG_Edge& { return edgeTable[e]; };
    auto root = [&](int n) { return NodeRoot(nodeOf, n); };
    // The clusters: each root (the first edge of its cluster) with the other members. The clusters
    // are taken in the order of a hash set of their roots, filled as the edges meet them in order,
    // which orders the overlap records. The members are listed apart, by root.
    SetArena rootStorage;
    std::unordered_set<int, std::hash<int>, std::equal_to<int>, SetArenaAllocator<int>> roots(
        0, std::hash<int>(), std::equal_to<int>(), SetArenaAllocator<int>(&rootStorage));
    TENG_WorkVector<std::pair<int, int>> joined;  // (root, member)
    for (int e = 0; e < ne; ++e) {
        const int r = uf.Find(e);
        if (r == e) continue;
        roots.insert(r);
        joined.push_back({r, e});
    }
    std::sort(joined.begin(), joined.end());
    // Room for all the records at once, one per member.
    set.overlaps.ReserveExact(static_cast<int>(joined.size() + roots.size()));
    TENG_WorkVector<int> mem;
    for (const int r : roots) {
        mem.clear();
        for (auto it = std::lower_bound(joined.begin(), joined.end(), std::pair<int, int>{r, -1});
             it != joined.end() && it->first == r; ++it)
            mem.push_back(it->second);
        mem.push_back(r);
        std::sort(mem.begin(), mem.end(), [&](int a, int b) {
            const int sa = edge(a).spath, sb = edge(b).spath;
            return sa != sb ? sa < sb : a < b;
        });
        const int rep = RepresentativeOf(mem, strandEdge);
        const TENG_Edge& er = edge(rep);
        const int r0 = root(er.start_node), r1 = root(er.end_node);
        const TENG_Point repDir = er.end_xy - er.start_xy;
        int combined = 0, kinds = 0;
        int pos = 0;
        for (int m : mem) {
            TENG_Edge& e = edge(m);
            int rel = 1;
            const int s0 = root(e.start_node), s1 = root(e.end_node);
            if (s0 == r1 && s1 == r0 && r0 != r1)
                rel = -1;
            else if (!(s0 == r0 && s1 == r1) || r0 == r1)
                rel = TENG_Dot(e.end_xy - e.start_xy, repDir) >= 0 ? 1 : -1;
            combined += rel * e.weight;
            kinds |= e.weight >= 65536 ? 1 : 2;
            TENG_Overlap o{};
            o.spath = e.spath;
            o.start_seg = e.start_seg;
            o.end_seg = e.end_seg;
            o.start_piece = e.start_piece;
            o.end_piece = e.end_piece;
            o.start_l = e.start_l;
            o.end_l = e.end_l;
            o.start_xy = e.start_xy;
            o.end_xy = e.end_xy;
            o.start_node = e.start_node;
            o.end_node = e.end_node;
            o.weight = rel;
            o.size = static_cast<int>(mem.size());
            o.position = ++pos;
            o.duplicate = m == rep ? 0 : 1;
            set.overlaps.Append(o);
            e.overlap = set.overlaps.count - 1;
        }
        for (int m : mem) {
            TENG_Edge& e = edge(m);
            e.overlap_kinds = kinds;
            if (m == rep) {
                e.weight = combined;
            } else {
                e.skip = -1;
            }
        }
        // The representative's record holds the combined weight.
        set.Overlap(edge(rep).overlap).weight = combined;
        set.Overlap(edge(rep).overlap).overlap_kinds = kinds;
    }
}

// The lists of the grouping of overlap edges, kept with the set from one graph to the next (the
// graphs of a band's simplifications mostly have overlap pairs, and lists taken afresh for each
// are blocks too large for the allocator's caches); emptied when a grouping is done.
struct OverlapLists : TENG_WorkRecord {
    TENG_WorkVector<int> pairs, ufStorage, midStart;
    TENG_WorkVector<char> inPair, strandEdge;
    TENG_WorkVector<std::pair<double, int>> mids;

    void Done() {
        auto done = [](auto& v) { TENG_EmptyKept(v, kGraphKeptBytes); };
        for (auto* v : {&pairs, &ufStorage, &midStart}) done(*v);
        for (auto* v : {&inPair, &strandEdge}) done(*v);
        done(mids);
    }
};

// Marks, per overlap pair, the edges inside its stretch on both spaths and
// joins the coinciding edges into clusters with a representative.
void GroupOverlapEdges(TENG_SpathSet& set, const TENG_WorkVector<int>& edgeFirst, const TENG_WorkVector<int>& edgeCount,
                       const TENG_WorkVector<int>& nodeOf) {
    const int ne = set.edges.count;
    // Nothing to do without overlap pairs (most graphs have none): no list is made then.
    bool anyPair = false;
    for (int i = 0; i + 1 < set.crossings.count && !anyPair; ++i)
        anyPair = TENG_StartsOverlapPair(set.Crossing(i), set.Crossing(i + 1));
    if (!anyPair) return;
    OverlapLists& lists = work_record<OverlapLists>(set);
    struct ListsDone {
        OverlapLists& lists;
        ~ListsDone() { lists.Done(); }
    } listsDone{lists};
    TENG_WorkVector<int>& pairs = lists.pairs;
    TENG_WorkVector<char>& inPair = lists.inPair;
    OverlapPairs(set, pairs, inPair);
    if (pairs.empty()) return;
    UnionFind uf(lists.ufStorage, static_cast<std::size_t>(ne));
    TENG_WorkVector<int>& midStart = lists.midStart;
    TENG_WorkVector<std::pair<double, int>>& mids = lists.mids;
    mids.clear();
    ListEdgeMiddles(set, edgeFirst, edgeCount, inPair, midStart, mids);
    // Edges of strands joined to a band where they pass through it: a strand may turn inside the
    // band, so it does not stand for the band's place where it meets other edges.
    TENG_WorkVector<char>& strandEdge = lists.strandEdge;
    strandEdge.assign(static_cast<std::size_t>(ne), 0);
    if (!JoinCoincidingEdges(set, pairs, nodeOf, midStart, mids, uf, strandEdge)) return;
    resolve_overlaps(set, nodeOf, strandEdge, uf);
}
// The arc length of each edge of the graph, measured once for both of its ends and the tests
// that take it: negative until it is (a short edge has it from the test whether it is
// degenerate). A small graph measures its few edges again rather than take fresh memory for
// the list. The edges of a spath meet end to end, and each end at a node is measured for its
// edge's length and again for the point a little along the edge: the lengths of its lines are
// kept as well.
struct EdgeLengths {
    EdgeLengths(TENG_SpathSet& s, int edgeRoom) : set(s) {
        if (edgeRoom >= 512) edgeLen.assign(static_cast<std::size_t>(edgeRoom), -1.0);
    }
    // The arc length along spath sp from a to b.
    double Between(int sp, const TENG_Position& a, const TENG_Position& b) {
        return TENG_ArcLengthBetweenWith(set, sp, a, b,
                                         [this](int absSeg, int part) { return lines.Of(set, absSeg, part); });
    }
    // Keeps len as the arc length of edge e.
    void Keep(int e, double len) {
        if (!edgeLen.empty()) edgeLen[static_cast<std::size_t>(e)] = len;
    }
    double Of(int e) {
        const TENG_Edge& ed = set.Edge(e);
        auto measure = [&] {
            return Between(ed.spath, {ed.start_seg, ed.start_piece, ed.start_l}, {ed.end_seg, ed.end_piece, ed.end_l});
        };
        if (edgeLen.empty()) return measure();
        double& len = edgeLen[static_cast<std::size_t>(e)];
        if (len < 0) len = measure();
        return len;
    }

    TENG_SpathSet& set;
    TENG_WorkVector<double> edgeLen;
    TENG_LineLengths lines{64};
};

// Resolves the clusters of crossing ends that lie close together along each spath, then those
// that the joins of band crossings add. byPlace then holds both ends of every record by place,
// for all the steps that go along the spaths: the places of the records stay as they are until
// the graph's own ends are separated.
void cluster_spath_crossings(TENG_SpathSet& set, double tol, double D, TENG_WorkVector<TENG_RecordEnd>& byPlace) {
    const int found = set.crossings.count;
    ListRecordEnds(set, 0, found, byPlace);
    if (found > 0) ReconcileClusters(set, D, byPlace);
    if (join_band_crossings(set, tol, D, byPlace.data(), byPlace.size()) > 0) {
        TENG_WorkVector<TENG_RecordEnd> joined;
        ListRecordEnds(set, found, set.crossings.count, joined);
        MergeRecordEnds(byPlace, joined);
        ReconcileClusters(set, D, byPlace);
    }
}

// The ends of the graph's edges: both ends of every crossing among the first nc that stays, on
// both of its spaths, and the ends projected onto coinciding spaths (ProjectOverlapEnds), all by
// place; lists.projectedRec marks the records that were projected. False when the overlaps hold
// too many ends.
bool ListGraphEnds(TENG_SpathSet& set, int nc, double D, GraphLists& lists, std::vector<GraphEnd>& ends,
                   TENG_WorkVector<ProjectedPlace>& places) {
    TENG_WorkVector<TENG_RecordEnd>& byPlace = lists.byPlace;
    // Room for the ends projected onto coinciding spaths too, so that adding them
    // seldom copies the list: a sixteenth more than the records' own ends (few ends lie
    // inside overlaps; a star of 10,000 strokes projects 3 %).
    std::size_t ownEnds = 0;
    for (int i = 0; i < nc; ++i)
        if (set.Crossing(i).cldl != -2) ownEnds += 2;
    ends.reserve(ownEnds + ownEnds / 16 + 64);
    // By place, as the records' ends are.
    for (const TENG_RecordEnd& r : byPlace) {
        const TENG_Crossing& c = set.Crossing(r.rec);
        if (c.cldl == -2) continue;
        ends.push_back({r.rec, r.spath, -1, static_cast<std::int16_t>(r.side), IsOverlapDir(c.dir), r.pos});
    }
    // Given back now unless kept: it is not needed any more.
    if (byPlace.capacity() * sizeof(TENG_RecordEnd) > kGraphKeptBytes) TENG_WorkVector<TENG_RecordEnd>().swap(byPlace);
    const std::size_t ownCount = ends.size();
    if (!ProjectOverlapEnds(set, ends, places, D)) return false;
    TENG_WorkVector<char>& projectedRec = lists.projectedRec;
    projectedRec.assign(static_cast<std::size_t>(nc), 0);
    // The projected ends (side 2) are those ProjectOverlapEnds appended after the records' own.
    for (std::size_t k = ownCount; k < ends.size(); ++k)
        if (ends[k].side == 2) projectedRec[static_cast<std::size_t>(ends[k].rec)] = 1;
    // The projected ends by place, merged into the records' own ends.
    if (ends.size() > ownCount) {
        TENG_SortByPlace(
            ends.data() + ownCount, ends.size() - ownCount, set.nspaths, [](const GraphEnd& e) { return e.spath; },
            [](const GraphEnd& e) { return e.pos; }, EndBefore<GraphEnd>);
        TENG_WorkVector<GraphEnd> projected(ends.begin() + static_cast<std::ptrdiff_t>(ownCount), ends.end());
        MergeFromBack(ends, ownCount, projected);
    }
    return true;
}

// Ends of one spath that lie on top of each other are moved apart, each 2 eps along the spath
// from the one before.
void SeparateCoincidentEnds(TENG_SpathSet& set, double eps, std::vector<GraphEnd>& ends,
                            TENG_WorkVector<ProjectedPlace>& places) {
    for (std::size_t k = 1; k < ends.size(); ++k) {
        GraphEnd& e = ends[k];
        const GraphEnd& p = ends[k - 1];
        if (e.spath != p.spath || e.pos - p.pos >= 1e-10) continue;
        double d = 2 * eps;
        TENG_Position to;
        if (advance_position(set, e.spath, PlaceOfEnd(set, places, p), d, to)) {
            const double np = TENG_NormalisedPosition(set, e.spath, to);
            if (np > p.pos) {
                const TENG_Point xy = point_at_position(set, e.spath, to.seg, to.piece, to.l);
                e.pos = np;
                if (e.projected < 0)
                    SetSidePos(set.Crossing(e.rec), e.side, to, xy);
                else
                    places[static_cast<std::size_t>(e.projected)] = {to, xy};
            }
        }
    }
}

// One node per crossing that has ends in the graph (lists.nodeOfRec), with its crossing's
// direction, whether it lies in an overlap and its point. Returns the count of nodes.
int MakeNodes(const TENG_SpathSet& set, int nc, GraphLists& lists, const std::vector<GraphEnd>& ends) {
    const TENG_WorkVector<char>& projectedRec = lists.projectedRec;
    TENG_WorkVector<int>& nodeOfRec = lists.nodeOfRec;
    nodeOfRec.assign(static_cast<std::size_t>(nc), -1);
    int nnodes = 0;
    TENG_WorkVector<int>& nodeCrossDir = lists.nodeCrossDir;
    TENG_WorkVector<char>& nodeOverlap = lists.nodeOverlap;
    TENG_WorkVector<TENG_Point>& nodePoint = lists.nodePoint;
    // At most one node per record: room for them at once rather than growing to it.
    nodeCrossDir.reserve(static_cast<std::size_t>(nc));
    nodeOverlap.reserve(static_cast<std::size_t>(nc));
    nodePoint.reserve(static_cast<std::size_t>(nc));
    for (const GraphEnd& e : ends) {
        int& n = nodeOfRec[static_cast<std::size_t>(e.rec)];
        if (n < 0) {
            n = nnodes++;
            const TENG_Crossing& c = set.Crossing(e.rec);
            nodeCrossDir.push_back((c.dir == 1 || c.dir == -1) ? c.dir : 0);
            nodeOverlap.push_back((IsOverlapDir(c.dir) || projectedRec[static_cast<std::size_t>(e.rec)]) ? 1 : 0);
            nodePoint.push_back(c.xy[0]);
        }
    }
    return nnodes;
}

// The edges between consecutive ends of every spath that has ends, in spath order, each spath's
// last end paired with its first. Edges too short to keep are degenerate (skip 1) and unite
// their nodes; a spath with a single end becomes a loop from it back to it. The ends at each
// node are counted in lists.endStart.
void MakeCrossedSpathEdges(TENG_SpathSet& set, const std::vector<GraphEnd>& ends,
                           const TENG_WorkVector<ProjectedPlace>& places, int nnodes, double eps, double shortLen,
                           double longLen, GraphLists& lists, UnionFind& uf, EdgeLengths& lengths) {
    const TENG_WorkVector<int>& nodeOfRec = lists.nodeOfRec;
    TENG_WorkVector<char>& unitedFlag = lists.unitedFlag;
    TENG_WorkVector<int>& edgeFirst = lists.edgeFirst;
    TENG_WorkVector<int>& edgeCount = lists.edgeCount;
    TENG_WorkVector<char>& spathHasEnds = lists.spathHasEnds;
    edgeFirst.assign(static_cast<std::size_t>(set.nspaths), 0);
    edgeCount.assign(static_cast<std::size_t>(set.nspaths), 0);
    // The ends at each node, counted as the edges are made: endStart[n + 1] for node n (the ends
    // of the edges that are skipped later too), gathered to the final nodes below.
    TENG_WorkVector<int>& endStart = lists.endStart;
    endStart.assign(static_cast<std::size_t>(nnodes) + 1, 0);
    spathHasEnds.assign(static_cast<std::size_t>(set.nspaths), 0);
    std::size_t k = 0;
    while (k < ends.size()) {
        std::size_t j = k;
        while (j < ends.size() && ends[j].spath == ends[k].spath) ++j;
        const int sp = ends[k].spath;
        spathHasEnds[static_cast<std::size_t>(sp)] = 1;
        const int weight = sp < set.nclip ? 65536 : 1;
        const std::size_t m = j - k;
        edgeFirst[static_cast<std::size_t>(sp)] = set.edges.count;
        edgeCount[static_cast<std::size_t>(sp)] = static_cast<int>(m);
        // Each end closes one edge and opens the next: its place and point are looked up once.
        TENG_Position nextPlace = PlaceOfEnd(set, places, ends[k]);
        TENG_Point nextPoint = PointOfEnd(set, places, ends[k]);
        for (std::size_t a = 0; a < m; ++a) {
            const GraphEnd& e0 = ends[k + a];
            const GraphEnd& e1 = ends[a + 1 < m ? k + a + 1 : k];
            const int n0 = nodeOfRec[static_cast<std::size_t>(e0.rec)], n1 = nodeOfRec[static_cast<std::size_t>(e1.rec)];
            const TENG_Position p0 = nextPlace;
            const TENG_Point x0 = nextPoint;
            TENG_Position p1 = PlaceOfEnd(set, places, e1);
            TENG_Point x1 = PointOfEnd(set, places, e1);
            nextPlace = p1;
            nextPoint = x1;
            bool degenerate = false;
            if (m == 1) {
                const double lim = e0.overlap ? longLen : shortLen;
                double d = lim;
                TENG_Position to;
                double back = -eps;
                TENG_Position bp;
                if (advance_position(set, sp, p0, d, to) && advance_position(set, sp, p0, back, bp)) {
                    p1 = bp;
                    x1 = point_at_position(set, sp, bp.seg, bp.piece, bp.l);
                } else {
                    degenerate = true;
                }
                unitedFlag[static_cast<std::size_t>(n0)] = 1;
            } else {
                const double dd = std::sqrt(TENG_Len2(x1 - x0));
                const bool ov = e0.overlap || e1.overlap;
                const double lim = ov ? longLen : shortLen;
                if (dd < lim) {
                    const double arc = lengths.Between(sp, p0, p1);
                    lengths.Keep(set.edges.count, arc);
                    if (arc < lim) {
                        degenerate = true;
                        uf.Unite(n0, n1);
                        unitedFlag[static_cast<std::size_t>(n0)] = 1;
                        unitedFlag[static_cast<std::size_t>(n1)] = 1;
                    }
                }
            }
            // Made in the table itself (room for every edge is taken above), every field set:
            // the record has no gaps, so a graph's tables are the same to the byte whatever
            // the storage held before.
            TENG_Edge& ed = *static_cast<TENG_Edge*>(set.edges.AppendRaw());
            ed.spath = sp;
            ed.start_seg = p0.seg;
            ed.end_seg = p1.seg;
            ed.start_piece = p0.piece;
            ed.end_piece = p1.piece;
            ed.start_l = p0.l;
            ed.end_l = p1.l;
            ed.start_xy = x0;
            ed.end_xy = x1;
            ed.start_node = n0;
            ++endStart[static_cast<std::size_t>(n0) + 1];
            ++endStart[static_cast<std::size_t>(n1) + 1];
            ed.end_node = n1;
            ed.overlap_kinds = 0;
            ed.overlap = -1;
            ed.weight = weight;
            ed.wind_right = 0;
            ed.wind_left = 0;
            ed.skip = degenerate ? 1 : 0;
            ed.state = 0;
        }
        k = j;
    }
    for (int s = 0; s < set.nspaths; ++s) {
        TENG_Spath& sp = set.Spath(s);
        sp.nedges = edgeCount[static_cast<std::size_t>(s)];
        sp.first_edge = sp.nedges ? edgeFirst[static_cast<std::size_t>(s)] : set.edges.count;
    }
}

// Spaths without crossings: one edge each, appended after the others.
void MakeLoneSpathEdges(TENG_SpathSet& set, const GraphLists& lists) {
    const TENG_WorkVector<char>& spathHasEnds = lists.spathHasEnds;
    for (int s = 0; s < set.nspaths; ++s) {
        if (spathHasEnds[static_cast<std::size_t>(s)]) continue;
        TENG_Spath& sp = set.Spath(s);
        if (sp.nsegs <= 0) {
            sp.nedges = 0;
            sp.first_edge = set.edges.count;
            continue;
        }
        TENG_Edge ed{};
        ed.spath = s;
        ed.start_seg = 0;
        ed.start_piece = TENG_WholePiece;
        ed.start_l = 0;
        const TENG_Segment& last = set.SegOf(s, sp.nsegs - 1);
        ed.end_seg = sp.nsegs - 1;
        if (last.part > 0) {
            ed.end_piece = TENG_WholePiece;
        } else {
            TENG_PieceIndex pi;
            TENG_Point pt;
            end_flat_piece(set.Cubic(-last.part), set.tol, 1, pi, pt);
            ed.end_piece = pi;
        }
        ed.end_l = 1.0;
        ed.start_xy = segment_start_point(set.SegOf(s, 0), set);
        ed.end_xy = segment_end_point(last, set);
        ed.start_node = ed.end_node = -1;
        ed.overlap = -1;
        ed.weight = sp.open ? 0 : (s < set.nclip ? 65536 : 1);
        set.edges.Append(ed);
        sp.first_edge = set.edges.count - 1;
        sp.nedges = 1;
    }

}

// The class of every node (lists.classOf: its root among the united nodes); lists.isClass marks
// the roots of classes that are merged into one node.
void NodeClasses(int nnodes, GraphLists& lists, UnionFind& uf) {
    const TENG_WorkVector<char>& unitedFlag = lists.unitedFlag;
    const TENG_WorkVector<char>& nodeOverlap = lists.nodeOverlap;
    TENG_WorkVector<int>& classOf = lists.classOf;
    TENG_WorkVector<char>& isClass = lists.isClass;
    classOf.resize(static_cast<std::size_t>(nnodes));
    isClass.assign(static_cast<std::size_t>(nnodes), 0);
    // A class of more than one node, or of one that was united or lies in an overlap, is merged.
    for (int n = 0; n < nnodes; ++n) {
        const int c = uf.Find(n);
        classOf[static_cast<std::size_t>(n)] = c;
        if (c != n || unitedFlag[static_cast<std::size_t>(n)] || nodeOverlap[static_cast<std::size_t>(n)])
            isClass[static_cast<std::size_t>(c)] = 1;
    }
}

// The final numbers of the nodes (lists.finalOf), a class taking its root's: roots in index
// order. The crossings take their final nodes. Returns the count of final nodes.
int NumberFinalNodes(TENG_SpathSet& set, int nc, int nnodes, GraphLists& lists) {
    const TENG_WorkVector<int>& classOf = lists.classOf;
    const TENG_WorkVector<int>& nodeOfRec = lists.nodeOfRec;
    TENG_WorkVector<int>& endStart = lists.endStart;
    // A class's root is its lowest node (a union keeps the lower root): going up the nodes, each
    // root is numbered before the rest of its class. The roots are listed by their number.
    TENG_WorkUnsetVector<int>& finalOf = lists.finalOf;
    TENG_WorkVector<int>& rootOfFinal = lists.rootOfFinal;
    finalOf.resize(static_cast<std::size_t>(nnodes));
    rootOfFinal.clear();
    rootOfFinal.reserve(static_cast<std::size_t>(nnodes));
    int nfinal = 0;
    for (int n = 0; n < nnodes; ++n) {
        const int c = classOf[static_cast<std::size_t>(n)];
        if (c == n) {
            finalOf[static_cast<std::size_t>(n)] = nfinal++;
            rootOfFinal.push_back(n);
        } else {
            finalOf[static_cast<std::size_t>(n)] = finalOf[static_cast<std::size_t>(c)];
        }
    }
    // The counts of the nodes gathered to their final nodes, in place: a node's final number is not
    // above its own, and the nodes before it have given theirs already.
    for (int n = 0; n < nnodes; ++n) {
        const int count = endStart[static_cast<std::size_t>(n) + 1];
        endStart[static_cast<std::size_t>(n) + 1] = 0;
        endStart[static_cast<std::size_t>(finalOf[static_cast<std::size_t>(n)]) + 1] += count;
    }
    endStart.resize(static_cast<std::size_t>(nfinal) + 1);
    TENG_WorkVector<int>& recOfFinal = lists.recOfFinal;
    recOfFinal.assign(static_cast<std::size_t>(nfinal), -1);
    for (int i = 0; i < nc; ++i) {
        TENG_Crossing& c = set.Crossing(i);
        if (c.cldl != -2 && nodeOfRec[static_cast<std::size_t>(i)] >= 0) {
            c.cldl = finalOf[static_cast<std::size_t>(nodeOfRec[static_cast<std::size_t>(i)])];
            if (recOfFinal[static_cast<std::size_t>(c.cldl)] < 0) recOfFinal[static_cast<std::size_t>(c.cldl)] = i;
        }
    }
    return nfinal;
}

// The node records and their ends: a single crossing's four ends in their fixed slots, the ends
// of other nodes by angle. The edges' nodes take their final numbers on the way.
void WriteNodeRecords(TENG_SpathSet& set, int nfinal, double shortLen, double longLen, GraphLists& lists,
                      EdgeLengths& lengths) {
    TENG_WorkVector<int>& endStart = lists.endStart;
    const TENG_WorkUnsetVector<int>& finalOf = lists.finalOf;
    const TENG_WorkVector<int>& rootOfFinal = lists.rootOfFinal;
    const TENG_WorkVector<char>& isClass = lists.isClass;
    const TENG_WorkVector<TENG_Point>& nodePoint = lists.nodePoint;
    const TENG_WorkVector<int>& nodeCrossDir = lists.nodeCrossDir;
    const TENG_WorkVector<int>& recOfFinal = lists.recOfFinal;
    // The ends at each node that stay in the graph (edge, -1 for its start, 1 for its end), by
    // edge: those of node f from endStart[f] up to fill[f]. The edges that start and end at one
    // node are listed on the way, in order, for the loops below.
    for (int f = 0; f < nfinal; ++f) endStart[static_cast<std::size_t>(f) + 1] += endStart[static_cast<std::size_t>(f)];
    TENG_WorkUnsetVector<EndAt>& nodeEnds = lists.nodeEnds;
    nodeEnds.resize(static_cast<std::size_t>(endStart[static_cast<std::size_t>(nfinal)]));
    TENG_WorkVector<int>& atOneNode = lists.atOneNode;
    TENG_WorkVector<int>& fill = lists.fill;
    fill.assign(endStart.begin(), endStart.end() - 1);
    // The edges' nodes renumbered on the way; a node that keeps its number is not written again.
    for (int e = 0; e < set.edges.count; ++e) {
        TENG_Edge& ed = set.Edge(e);
        if (ed.start_node >= 0) {
            const int f = finalOf[static_cast<std::size_t>(ed.start_node)];
            if (f != ed.start_node) ed.start_node = f;
        }
        if (ed.end_node >= 0) {
            const int f = finalOf[static_cast<std::size_t>(ed.end_node)];
            if (f != ed.end_node) ed.end_node = f;
        }
        if (ed.start_node >= 0 && ed.start_node == ed.end_node) atOneNode.push_back(e);
        if (ed.skip != 0) continue;
        if (ed.start_node >= 0) nodeEnds[static_cast<std::size_t>(fill[static_cast<std::size_t>(ed.start_node)]++)] = {e, -1};
        if (ed.end_node >= 0) nodeEnds[static_cast<std::size_t>(fill[static_cast<std::size_t>(ed.end_node)]++)] = {e, 1};
    }
    TENG_WorkVector<std::pair<double, std::pair<int, int>>>& sorted = lists.sorted;
    for (int f = 0; f < nfinal; ++f) {
        const int r = rootOfFinal[static_cast<std::size_t>(f)];
        const bool merged = isClass[static_cast<std::size_t>(r)] != 0;
        TENG_Node nd{};
        nd.xy = nodePoint[static_cast<std::size_t>(r)];
        nd.box = TENG_EmptyBox;
        nd.cross_dir = merged ? 0 : nodeCrossDir[static_cast<std::size_t>(r)];
        nd.merged = merged ? 1 : 0;
        nd.walk_state = nd.cross_dir == 0 ? 2 : 0;
        nd.came_from = -1;
        nd.leave_by = -1;
        const std::span<const EndAt> kept(nodeEnds.data() + endStart[static_cast<std::size_t>(f)],
                                          nodeEnds.data() + fill[static_cast<std::size_t>(f)]);
        if (!merged && nd.cross_dir != 0 && kept.size() == 4) {
            // Fixed slots: the angular order around a single crossing.
            const int rec = recOfFinal[static_cast<std::size_t>(f)];
            const TENG_Crossing& c = set.Crossing(rec);
            // The first kept end of each side of the record, leaving (-1) and arriving (1), in
            // one pass over the few kept ends.
            EndAt slot[2][2] = {{{-1, 0}, {-1, 0}}, {{-1, 0}, {-1, 0}}};
            const bool oneSpath = c.spath[0] == c.spath[1];
            for (const auto& pe : kept) {
                const TENG_Edge& ed = set.Edge(pe.first);
                const int arrives = pe.second == 1 ? 1 : 0;
                if (!oneSpath) {
                    for (int side = 0; side < 2; ++side)
                        if (slot[side][arrives].first < 0 && ed.spath == c.spath[side]) slot[side][arrives] = pe;
                    continue;
                }
                // Both sides on the edge's spath: the side is told by the place of the end.
                if (ed.spath != c.spath[0]) continue;
                const TENG_Position ep = arrives ? TENG_Position{ed.end_seg, ed.end_piece, ed.end_l}
                                                 : TENG_Position{ed.start_seg, ed.start_piece, ed.start_l};
                for (int side = 0; side < 2; ++side) {
                    if (slot[side][arrives].first >= 0) continue;
                    if (ep.seg == c.seg[side] && ep.piece == c.bpart[side] && std::fabs(ep.l - c.l[side]) < 1e-12)
                        slot[side][arrives] = pe;
                }
            }
            EndAt order[4];
            if (nd.cross_dir == 1) {
                order[0] = slot[0][1];
                order[1] = slot[1][0];
                order[2] = slot[0][0];
                order[3] = slot[1][1];
            } else {
                order[0] = slot[0][1];
                order[1] = slot[1][1];
                order[2] = slot[0][0];
                order[3] = slot[1][0];
            }
            bool ok = true;
            for (const auto& o : order)
                if (o.first < 0) ok = false;
            if (ok) {
                nd.first_end = set.node_ends.count;
                nd.nends = 4;
                // Room for every node end is taken above.
                TENG_NodeEnd* out = set.node_ends.Data<TENG_NodeEnd>() + set.node_ends.count;
                set.node_ends.count += 4;
                for (const auto& o : order) {
                    const TENG_Edge& ed = set.Edge(o.first);
                    *out++ = TENG_NodeEnd{o.first, o.second, ed.weight};
                    const TENG_Point p = o.second == 1 ? ed.end_xy : ed.start_xy;
                    extend_box(p.x, p.y, nd.box);
                }
                set.nodes.Append(nd);
                continue;
            }
            nd.merged = 1;
            nd.cross_dir = 0;
            nd.walk_state = 2;
        }
        // Other nodes: ends in counter-clockwise order of their directions. The ends
        // of a merged node lie at different points: seen from each end's own point,
        // two edges that leave the node from different points and converge further
        // on can appear in the wrong order, and far along an edge its direction may
        // have turned. A merged node that has a size therefore orders its ends by
        // the directions from its centre to the points where they are a little
        // outside it (twice its size, at least the short length, along each edge).
        // Other nodes look a quarter along each edge, but no farther than the working
        // distance: an edge that turns soon after the node (the side of a rectangle
        // that goes on along its top) would show the direction of its far part.
        for (const auto& pe : kept) {
            const TENG_Edge& ed = set.Edge(pe.first);
            const TENG_Point p = pe.second == 1 ? ed.end_xy : ed.start_xy;
            extend_box(p.x, p.y, nd.box);
        }
        const bool spread = nd.merged && !kept.empty() && (nd.box.xmax > nd.box.xmin || nd.box.ymax > nd.box.ymin);
        const TENG_Point centre{0.5 * (nd.box.xmin + nd.box.xmax), 0.5 * (nd.box.ymin + nd.box.ymax)};
        const double outside =
            spread ? std::max(2 * std::hypot(nd.box.xmax - nd.box.xmin, nd.box.ymax - nd.box.ymin), shortLen) : 0.0;
        sorted.clear();
        for (const auto& pe : kept) {
            const TENG_Edge& ed = set.Edge(pe.first);
            const TENG_Point base = pe.second == 1 ? ed.end_xy : ed.start_xy;
            const double len = lengths.Of(pe.first);
            double dist = spread ? std::min(len * 0.5, outside) : std::min(len * 0.25, std::max(longLen, 1e-9));
            const TENG_Point from = spread ? centre : base;
            TENG_Point at = EdgePointAt(set, ed, pe.second == -1, dist, lengths.lines);
            // An edge that turns back soon after the node (round the tip of a thin spike that ends
            // beside it) is back near the node there, on the far side of the tip: its direction is
            // read farther on instead, where it has run away from the node (at least half as far as
            // it went along the edge), up to the middle of the edge.
            while (dist < 0.5 * len && TENG_Len2(at - from) < 0.25 * dist * dist) {
                dist = std::min(2 * dist, 0.5 * len);
                at = EdgePointAt(set, ed, pe.second == -1, dist, lengths.lines);
            }
            const TENG_Point v = at - from;
            sorted.push_back({std::atan2(v.y, v.x), {pe.first, pe.second}});
        }
        // By angle, ends at one angle in their order: a node has few ends, sorted in place.
        auto byAngle = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (sorted.size() > 16)
            std::stable_sort(sorted.begin(), sorted.end(), byAngle);
        else
            for (std::size_t q = 1; q < sorted.size(); ++q)
                for (std::size_t w = q; w > 0 && byAngle(sorted[w], sorted[w - 1]); --w) std::swap(sorted[w], sorted[w - 1]);
        if (nd.merged && !kept.empty()) nd.xy = {0.5 * (nd.box.xmin + nd.box.xmax), 0.5 * (nd.box.ymin + nd.box.ymax)};
        if (kept.empty()) nd.box = {nd.xy.x, nd.xy.x, nd.xy.y, nd.xy.y};
        nd.first_end = set.node_ends.count;
        nd.nends = static_cast<int>(sorted.size());
        for (const auto& s : sorted)
            set.node_ends.Append(TENG_NodeEnd{s.second.first, s.second.second, set.Edge(s.second.first).weight});
        set.nodes.Append(nd);
    }
}

// Loops at one node too short to bound anything are skipped and leave their node's ends.
void SkipShortLoops(TENG_SpathSet& set, double longLen, const GraphLists& lists, EdgeLengths& lengths) {
    const TENG_WorkVector<int>& atOneNode = lists.atOneNode;
    for (const int e : atOneNode) {
        TENG_Edge& ed = set.Edge(e);
        if (ed.skip != 0) continue;
        const double len = lengths.Of(e);
        if (len > 1.5 * longLen && !LoopHugsNode(set, ed, set.Node(ed.start_node).box, longLen)) continue;
        ed.skip = 1;
        TENG_Node& nd = set.Node(ed.start_node);
        int w = nd.first_end;
        for (int i = nd.first_end; i < nd.first_end + nd.nends; ++i) {
            const TENG_NodeEnd ne = set.NodeEnd(i);
            if (ne.edge == e) continue;
            set.NodeEnd(w++) = ne;
        }
        nd.nends = w - nd.first_end;
        if (!nd.merged) {
            nd.merged = 1;
            nd.cross_dir = 0;
            nd.walk_state = 2;
        }
    }
}

// Separates the graph's ends that lie on top of each other, cuts the spaths into edges at them,
// makes a node per crossing, unites the nodes of degenerate edges and gathers every class of
// united nodes into one node record; the coinciding edges of overlap stretches are grouped on the
// way (GroupOverlapEdges).
void build_edges(TENG_SpathSet& set, int nc, double shortLen, double longLen, double eps, std::vector<GraphEnd>& ends,
                 TENG_WorkVector<ProjectedPlace>& places, GraphLists& lists) {
    SeparateCoincidentEnds(set, eps, ends, places);
    const int nnodes = MakeNodes(set, nc, lists, ends);
    UnionFind uf(lists.parent, static_cast<std::size_t>(nnodes));
    lists.unitedFlag.assign(static_cast<std::size_t>(nnodes), 0);
    // Room for the whole graph at once: tables that grow entry by entry copy
    // themselves to fresh storage each time they fill.
    const int edgeRoom = static_cast<int>(ends.size()) + set.nspaths;
    set.edges.ReserveExact(edgeRoom);
    set.node_ends.ReserveExact(2 * edgeRoom);
    set.nodes.ReserveExact(nnodes);
    EdgeLengths lengths(set, edgeRoom);
    MakeCrossedSpathEdges(set, ends, places, nnodes, eps, shortLen, longLen, lists, uf, lengths);
    MakeLoneSpathEdges(set, lists);
    NodeClasses(nnodes, lists, uf);
    // Coinciding edges of overlap stretches.
    GroupOverlapEdges(set, lists.edgeFirst, lists.edgeCount, lists.classOf);
    const int nfinal = NumberFinalNodes(set, nc, nnodes, lists);
    WriteNodeRecords(set, nfinal, shortLen, longLen, lists, lengths);
    SkipShortLoops(set, longLen, lists, lengths);
}

}  // namespace

int build_crossing_graph(TENG_SpathSet& set, double tol, double eps, double shortLen, double D) {
    for (TENG_GVec* t : {&set.ends, &set.edges, &set.node_ends, &set.nodes, &set.overlap_links, &set.overlaps})
        t->Empty(TENG_kKeptAnalysisBytes);
    const int found = set.crossings.count;
    for (int i = 0; i < found; ++i) {
        TENG_Crossing& c = set.Crossing(i);
        if ((c.dir == 2 || c.dir == -2) && i + 1 < found) {
            c.partner = i + 1;
            set.Crossing(i + 1).partner = i;
        }
    }
    GraphLists& lists = work_record<GraphLists>(set);
    std::vector<GraphEnd>& ends = work_record<GraphEndList>(set).ends;
    ends.clear();
    struct ListsDone {
        GraphLists& lists;
        std::vector<GraphEnd>& ends;
        ~ListsDone() {
            lists.Done();
            TENG_EmptyKept(ends, kGraphKeptBytes);
        }
    } listsDone{lists, ends};
    cluster_spath_crossings(set, tol, D, lists.byPlace);
    const int nc = set.crossings.count;
    TENG_WorkVector<ProjectedPlace> places;
    if (!ListGraphEnds(set, nc, D, lists, ends, places)) {
        GLIB_Trace(GLIB_TRACE_ERROR, "TOO MANY ENDS IN OVERLAPS", "TENG_Graph", __LINE__);
        return 0;
    }
    build_edges(set, nc, shortLen, std::max(D, shortLen), eps, ends, places, lists);
    return 1;
}
