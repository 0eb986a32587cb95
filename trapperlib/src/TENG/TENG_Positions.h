#pragma once
// Places on a spath ({segment, piece, chord parameter}) and what is done with
// them: points, moving along the spath by an arc length, arc lengths between
// two places, directions and the bounds of a stretch.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "TENG/TENG_SpathSet.h"

// (k - 1 + l) / n: the place within its segment, 0..1. A whole piece (every straight segment)
// is not divided: a division by 1 gives its dividend back, and the division is the slow step
// of the places the sorts and joins compare by the hundred thousand.
inline double TENG_InSegment(TENG_PieceIndex p, double l) {
    const double x = p.k - 1 + l;
    return p.n > 1 ? x / p.n : x;
}
// The normalised place along the spath, in [0, 1). Inline: the graph and the labels
// place every edge and crossing by it.
inline double TENG_NormalisedPlace(int nsegs, const TENG_Position& p) {
    return nsegs > 0 ? (p.seg + TENG_InSegment(p.piece, p.l)) / nsegs : 0.0;
}
inline double TENG_NormalisedPosition(const TENG_Geometry& g, int spath, const TENG_Position& p) {
    return TENG_NormalisedPlace(g.Head(spath).nsegs, p);
}

// Inline as well: the output takes the point of every edge end it joins by them.
inline TENG_Point point_at_segment(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l) {
    const TENG_Segment& s = g.Seg(absSeg);
    if (s.part > 0) return line_point_at(g.Line(s.part), l);
    return piece_chord_point(g.Cubic(-s.part), piece, l);
}
inline TENG_Point point_at_position(const TENG_Geometry& g, int spath, int seg, TENG_PieceIndex piece, double l) {
    return point_at_segment(g, g.Head(spath).first_seg + seg, piece, l);
}
// Length of a segment (absolute index) after / before a place.
double TENG_SegmentLengthAfter(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l);
double TENG_SegmentLengthBefore(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l);
double TENG_SegmentLength(const TENG_Geometry& g, int absSeg);

// Moves the place by |distance| (forward for distance >= 0); 0 with the excess
// in distance when that is longer than the way once around.
int advance_position(const TENG_Geometry& g, int spath, const TENG_Position& from, double& distance,
                     TENG_Position& out);
double arc_length_between(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b);
// Arc length along the spath from a forward to b, or a value above limit as soon
// as the walk passes it (far-apart places cost no more than the stretch up to limit).
double TENG_ArcForwardUpTo(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b,
                           double limit);
// The same walk, with the length of each straight segment from lineLength(absSeg, part), which
// must give line_length of it (a caller that walks the same segments again may keep them):
// the same sums of the same lengths, in the same order.
template <class LineLength>
double TENG_ArcForwardUpToWith(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b,
                               double limit, LineLength&& lineLength) {
    const TENG_SpathHead& h = g.Head(spath);
    const int n = h.nsegs;
    if (n <= 0) return 0;
    const double pa = TENG_InSegment(a.piece, a.l), pb = TENG_InSegment(b.piece, b.l);
    const int sa = h.first_seg + a.seg;
    const TENG_Segment& segA = g.Seg(sa);
    if (a.seg == b.seg && pa <= pb) {
        if (segA.part > 0) {
            const double len = lineLength(sa, segA.part);
            return std::max(0.0, (1 - a.l) * len - (1 - b.l) * len);
        }
        return std::max(0.0, TENG_SegmentLengthAfter(g, sa, a.piece, a.l) - TENG_SegmentLengthAfter(g, sa, b.piece, b.l));
    }
    double total = segA.part > 0 ? (1 - a.l) * lineLength(sa, segA.part) : TENG_SegmentLengthAfter(g, sa, a.piece, a.l);
    for (int k = (a.seg + 1) % n; k != b.seg && total <= limit; k = (k + 1) % n) {
        const int sk = h.first_seg + k;
        const TENG_Segment& s = g.Seg(sk);
        total += s.part > 0 ? lineLength(sk, s.part) : TENG_SegmentLength(g, sk);
    }
    if (total > limit) return total;
    const int sb = h.first_seg + b.seg;
    const TENG_Segment& segB = g.Seg(sb);
    return total + (segB.part > 0 ? b.l * lineLength(sb, segB.part) : TENG_SegmentLengthBefore(g, sb, b.piece, b.l));
}
// arc_length_between, with the length of each straight segment from lineLength(absSeg, part), which
// must give line_length of it (a caller that measures the same segments again may keep them): the
// walk forward without a limit, after the places that coincide (within rounding) are told apart.
template <class LineLength>
double TENG_ArcLengthBetweenWith(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b,
                                 LineLength&& lineLength) {
    const int n = g.Head(spath).nsegs;
    if (n <= 0) return 0;
    const double pa = TENG_InSegment(a.piece, a.l), pb = TENG_InSegment(b.piece, b.l);
    if (a.seg == b.seg && std::fabs(pa - pb) < 6e-14) return 0;
    if ((b.seg + 1) % n == a.seg && std::fabs(pa + 1 - pb) < 6e-14) return 0;
    return TENG_ArcForwardUpToWith(g, spath, a, b, std::numeric_limits<double>::infinity(), lineLength);
}
// True when a and b lie within the arc length D of each other, the shorter way round (the walks
// forward from a to b and from b to a, each up to D, share the lengths of their end segments).
bool TENG_WithinArc(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b, double D);
int direction_over_distance(const TENG_Geometry& g, int spath, const TENG_Position& pos, double distance,
                            TENG_Point& point, TENG_Point& unit, int retry, double minStraightness);
int tangent_at_position(const TENG_Geometry& g, int spath, const TENG_Position& pos, TENG_Point& point,
                        TENG_Point& tangent);
void stretch_bounds(const TENG_Geometry& g, int spath, const TENG_Position& a, TENG_Point pa, const TENG_Position& b,
                    TENG_Point pb, int hull, TENG_Box& out);
class TENG_SpathSet;
void edge_bounds(int edge, TENG_SpathSet& set, TENG_Box& out, int hull);

// The allocator of work lists: plain allocation.
template <class T>
using TENG_WorkAllocator = std::allocator<T>;
template <class T>
using TENG_WorkVector = std::vector<T, TENG_WorkAllocator<T>>;

// The lengths of straight segments, kept by segment in a small table of `slots` entries (a power
// of two) for a caller that measures the same few segments again and again. A length is measured
// as everywhere else (line_length), once while it stays in the table.
class TENG_LineLengths {
public:
    explicit TENG_LineLengths(std::size_t slots) : m_mask(slots - 1), m_seg(slots, -1), m_len(slots) {}
    double Of(const TENG_Geometry& g, int absSeg, int part) {
        const std::size_t slot = static_cast<std::size_t>(absSeg) & m_mask;
        if (m_seg[slot] != absSeg) {
            m_seg[slot] = absSeg;
            m_len[slot] = line_length(g.Line(part));
        }
        return m_len[slot];
    }

private:
    std::size_t m_mask;
    TENG_WorkVector<int> m_seg;
    TENG_WorkVector<double> m_len;
};

// An allocator as Base<T> is, but the entries a list makes room for (by resize, or by the
// count given to its constructor) are left unset instead of zeroed: for lists that are
// sized and then filled whole before they are read.
template <class T, template <class> class Base>
struct TENG_UnsetAllocator : Base<T> {
    using Base<T>::Base;
    TENG_UnsetAllocator() noexcept = default;
    template <class U>
    TENG_UnsetAllocator(const Base<U>& o) noexcept : Base<T>(o) {}
    template <class U>
    struct rebind {
        using other = TENG_UnsetAllocator<U, Base>;
    };
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using TENG_WorkUnsetAllocator = TENG_UnsetAllocator<T, TENG_WorkAllocator>;
template <class T>
using TENG_WorkUnsetVector = std::vector<T, TENG_WorkUnsetAllocator<T>>;

// Sorts n items by place: by spath, then by normalised place, then as `less` says for the
// rest, where `less` orders by spath and place first (positions outside [0, 1) count as
// its nearest end for the dealing below, not for `less`). The items' indices are dealt, in
// order, to as many buckets as there are items, each bucket a stretch of places on one
// spath, each bucket is sorted, and the items are then moved to their places by the order:
// the result is that of a stable sort by `less`, in time linear in the items where the
// places spread along the spaths (ends of crossings listed in table order are in no order of
// place at all).
// Lists of this many bytes or more are moved through a copy (see the end of the sort).
inline constexpr std::size_t TENG_kSortGatherBytes = std::size_t{256} << 10;
template <class T, class SpathOf, class PlaceOf, class Less>
void TENG_SortByPlace(T* items, std::size_t n, int nspaths, SpathOf spathOf, PlaceOf placeOf, Less less) {
    if (n < 2) return;
    auto before = [&](int a, int b) { return less(items[a], items[b]); };
    // Stable: an index goes before the ones it follows in `less` only.
    auto insertionSort = [](int* lo, int* hi, auto& goesBefore) {
        for (int* p = lo + 1; p < hi; ++p) {
            if (!goesBefore(*p, p[-1])) continue;
            const int v = *p;
            int* q = p;
            do {
                *q = q[-1];
                --q;
            } while (q > lo && goesBefore(v, q[-1]));
            *q = v;
        }
    };
    // Work storage: three lists of n indices and the spaths' starts in one block.
    const std::size_t ns = nspaths > 0 ? static_cast<std::size_t>(nspaths) : 0;
    TENG_WorkVector<int> scratch(3 * n + 1 + ns + 1);
    int* const order = scratch.data();
    if (n <= 16 || nspaths <= 0) {
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
        insertionSort(order, order + n, before);
    } else {
        int* const bucketOf = order + n;
        int* const bucketStart = bucketOf + n;  // n + 1 entries
        int* const spathStart = bucketStart + n + 1;  // nspaths + 1 entries
        std::fill(spathStart, spathStart + ns + 1, 0);
        std::fill(bucketStart, bucketStart + n + 1, 0);
        // The places as floats, for the sorts of the buckets: each bucket holds places of one
        // spath, which `less` orders by place first, and a float that is smaller belongs to a
        // smaller place (rounding keeps the order), so that two items need `less` only where
        // their floats are equal. A compact list of them is at hand where the items are not.
        TENG_WorkVector<float> key;
        key.reserve(n);
        for (std::size_t i = 0; i < n; ++i) ++spathStart[static_cast<std::size_t>(spathOf(items[i])) + 1];
        for (std::size_t s = 0; s < ns; ++s) spathStart[s + 1] += spathStart[s];
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t sp = static_cast<std::size_t>(spathOf(items[i]));
            const int count = spathStart[sp + 1] - spathStart[sp];
            const double place = placeOf(items[i]);
            key.push_back(static_cast<float>(place));
            const double x = place * count;
            int b = x > 0 ? (x < count ? static_cast<int>(x) : count - 1) : 0;
            b += spathStart[sp];
            bucketOf[i] = b;
            ++bucketStart[static_cast<std::size_t>(b) + 1];
        }
        for (std::size_t b = 0; b < n; ++b) bucketStart[b + 1] += bucketStart[b];
        // Dealt in order; the bucket starts end up as the starts of the next buckets.
        for (std::size_t i = 0; i < n; ++i)
            order[static_cast<std::size_t>(bucketStart[static_cast<std::size_t>(bucketOf[i])]++)] = static_cast<int>(i);
        auto inBucketBefore = [&](int a, int b) {
            const float ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
            if (ka < kb) return true;
            if (kb < ka) return false;
            return less(items[a], items[b]);
        };
        int lo = 0;
        for (std::size_t b = 0; b < n; ++b) {
            const int hi = bucketStart[b];
            if (hi - lo > 16)
                std::stable_sort(order + lo, order + hi, inBucketBefore);
            else if (hi - lo > 1)
                insertionSort(order + lo, order + hi, inBucketBefore);
            lo = hi;
        }
    }
    // items[k] takes the item at order[k]. A list larger than the cache is gathered into a copy
    // by the order and copied back: the loads of the gather do not wait for one another, where
    // each step along a cycle of the order waits for the one before (its item and its index
    // lie anywhere in the list).
    if (n * sizeof(T) >= TENG_kSortGatherBytes) {
        TENG_WorkVector<T> moved;
        moved.reserve(n);
        for (std::size_t k = 0; k < n; ++k) moved.push_back(items[static_cast<std::size_t>(order[k])]);
        std::copy(moved.begin(), moved.end(), items);
        return;
    }
    // Smaller ones go along each cycle of the order with one item held aside.
    for (std::size_t k = 0; k < n; ++k) {
        if (order[k] < 0 || order[k] == static_cast<int>(k)) continue;
        T held = items[k];
        std::size_t j = k;
        for (;;) {
            const std::size_t from = static_cast<std::size_t>(order[j]);
            order[j] = -1;
            if (from == k) {
                items[j] = held;
                break;
            }
            items[j] = items[from];
            j = from;
        }
    }
}

// A directory over lists sorted by place, one list per spath laid out one after another
// (list s from start[s] to start[s + 1]): finds the first entry at or after a place from a
// slot per entry instead of a binary search over the whole list. Slot b of a list of m
// entries holds the first entry whose place falls in slot b or later, by the same
// monotone dealing of places to slots as the place sort's buckets, so that the entry
// looked for lies between slot b's first and slot b + 1's first.
class TENG_PlaceDirectory {
public:
    template <class PlaceOf>
    void Build(const int* start, int nlists, PlaceOf placeOf) {
        m_start = start;
        m_first.assign(static_cast<std::size_t>(start[nlists] + nlists), 0);
        for (int s = 0; s < nlists; ++s) {
            const int a = start[s], m = start[s + 1] - a;
            int* first = m_first.data() + a + s;
            // Slot b's first entry is the count of entries in the slots before it, where the slots
            // of the entries never fall back (places in order): the entries are counted per slot
            // and the counts summed up, without a branch per slot.
            bool inOrder = true;
            for (int i = 0, last = 0; i < m; ++i) {
                const int b = Slot(placeOf(a + i), m);
                inOrder = inOrder && b >= last;
                last = b;
                ++first[b + 1];
            }
            if (inOrder) {
                first[0] = a;
                for (int b = 1; b <= m; ++b) first[b] += first[b - 1];
                continue;
            }
            int slot = 0;
            for (int i = 0; i < m; ++i) {
                const int b = Slot(placeOf(a + i), m);
                while (slot <= b) first[slot++] = a + i;
            }
            while (slot <= m) first[slot++] = a + m;
        }
    }
    // The first entry of list s not before place x: before(i, x) tells whether entry i is.
    template <class Before>
    int LowerBound(int s, double x, Before before) const {
        const int a = m_start[s], m = m_start[s + 1] - a;
        if (m <= 0) return a;
        const int* first = m_first.data() + a + s;
        const int b = Slot(x, m);
        int lo = first[b], hi = first[b + 1];
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(mid, x))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    static int Slot(double x, int m) {
        const double v = x * m;
        return v > 0 ? (v < m ? static_cast<int>(v) : m - 1) : 0;
    }
    const int* m_start = nullptr;
    TENG_WorkVector<int> m_first;
};
