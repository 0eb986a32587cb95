// Strands that pass through a band.
//
// Two spaths that run along each other within the working distance form a band:
// an overlap pair of crossing records, whose two members the crossing graph
// joins into one edge with their combined weight. A third strand that passes
// through the band almost parallel to it crosses the two members at places far
// apart: the band is a sliver, so a shallow pass enters it through one member
// and comes out much later, through the other member, through the same one, or
// past the end of the band where a member turns away. In between, the strand
// runs inside the band, within the working distance of its members. Recorded as
// single crossings alone, each crossing inside the band is carried over to the
// other member, so that the strand crosses the whole band twice, or the band and
// then one member once more where the band has ended: no windings can agree
// around such a graph. Recorded the way the band's own members are, as a stretch
// where the strand runs along a member (from the place where it enters the band
// to the place where it comes out), the strand is one more member of the band
// there, and the graph is consistent.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"

namespace teng_bands {
// Small and met once per crossing end looked at: always inlined.
inline __attribute__((always_inline)) TENG_Position PlaceOf(const TENG_Crossing& c, int side) { return {c.seg[side], c.bpart[side], c.l[side]}; }

inline __attribute__((always_inline)) bool IsSingle(const TENG_Crossing& c) { return c.dir >= -1 && c.dir <= 1 && c.cldl != -2; }

// Segments from..to of a spath (cyclic, forward; with round, all of them from `from` on), at
// most `most` of them; false when the run is longer or holds a curve (only straight strands
// are looked at here).
bool StraightRun(const TENG_Geometry& g, int sp, int from, int to, int most, std::vector<int>& out,
                 bool round = false) {
    out.clear();
    const TENG_SpathHead& h = g.Head(sp);
    const int n = h.nsegs;
    if (n <= 0) return false;
    for (int k = (from % n + n) % n, guard = 0;; k = (k + 1) % n, ++guard) {
        if (guard >= most || guard >= n) return false;
        if (g.Seg(h.first_seg + k).part <= 0) return false;
        out.push_back(k);
        if (round ? guard == n - 1 : k == (to % n + n) % n) return true;
    }
}

// True when the stretch forward from a to b goes once round the path: both lie on one segment,
// a beyond b.
bool GoesRound(const TENG_Position& a, const TENG_Position& b) {
    return a.seg == b.seg && TENG_InSegment(a.piece, a.l) > TENG_InSegment(b.piece, b.l);
}

// The segments of the stretch forward from a to b (every segment of the path where it goes
// round), when all of them are straight and there are at most most of them.
bool StraightStretch(const TENG_Geometry& g, int sp, const TENG_Position& a, const TENG_Position& b, int most,
                     std::vector<int>& out) {
    return StraightRun(g, sp, a.seg, b.seg, most, out, GoesRound(a, b));
}

// The distance from p to the segment a..b and the parameter of the nearest point; inline in the
// walks of the band joins, which test thousands of segments.
inline __attribute__((always_inline)) double PointSegmentDistance(TENG_Point p, TENG_Point a, TENG_Point b, double& t) {
    const TENG_Point d = b - a;
    const double l2 = TENG_Len2(d);
    t = l2 > 0 ? std::clamp(TENG_Dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
    return std::sqrt(TENG_Len2(a + t * d - p));
}

// The place on the given straight segments nearest to p, when it lies within maxDist.
bool Nearest(const TENG_Geometry& g, int sp, const std::vector<int>& segs, TENG_Point p, double maxDist,
             TENG_Position& out, TENG_Point& at, double& dist) {
    dist = std::numeric_limits<double>::infinity();
    for (int k : segs) {
        const TENG_LinePart& l = g.Line(g.SegOf(sp, k).part);
        double t = 0;
        const double d = PointSegmentDistance(p, TENG_LineStart(l), TENG_LineEnd(l), t);
        if (d < dist) {
            dist = d;
            out = {k, TENG_WholePiece, t};
            at = TENG_LineStart(l) + t * (TENG_LineEnd(l) - TENG_LineStart(l));
        }
    }
    return dist <= maxDist;
}

// The points of the stretch of straight segments forward from a to b: its two ends and
// the vertices between.
void StretchPoints(const TENG_Geometry& g, int sp, const TENG_Position& a, const TENG_Position& b,
                   std::vector<TENG_Point>& out) {
    out.clear();
    out.push_back(point_at_position(g, sp, a.seg, a.piece, a.l));
    const TENG_SpathHead& h = g.Head(sp);
    const int n = h.nsegs;
    if (a.seg != b.seg || GoesRound(a, b))
        for (int k = (a.seg + 1) % n, guard = 0; guard < n; k = (k + 1) % n, ++guard) {
            out.push_back(TENG_LineStart(g.Line(g.SegOf(sp, k).part)));
            if (k == b.seg) break;
        }
    out.push_back(point_at_position(g, sp, b.seg, b.piece, b.l));
}

// True when the point p lies within D of the polyline b.
bool PointNear(TENG_Point p, const std::vector<TENG_Point>& b, double D) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < b.size() && best > D; ++k) {
        double t = 0;
        best = std::min(best, PointSegmentDistance(p, b[k], b[k + 1], t));
    }
    if (b.size() == 1) best = std::sqrt(TENG_Len2(p - b[0]));
    return best <= D;
}

// True when every point of a lies within D of the polyline b.
bool PolylinesNear(const std::vector<TENG_Point>& a, const std::vector<TENG_Point>& b, double D) {
    for (const TENG_Point& p : a)
        if (!PointNear(p, b, D)) return false;
    return true;
}

inline __attribute__((always_inline)) bool InsideStretch(double x, double a, double b) {
    const double m = 1e-9;
    if (a <= b) return x > a + m && x < b - m;
    return x > a + m || x < b - m;
}

struct BandSide {
    int spath;
    double from, to;  // normalised, forward along the spath
    int segFrom, segTo;
    TENG_Position a, b;
};

// The place on the straight strand nearest to p, walking from `from` forward or backward by at most
// `reach`: its place, the arc length to it and its distance from p.
bool NearestAlong(const TENG_Geometry& g, int sp, const TENG_Position& from, bool forward, double reach, TENG_Point p,
                  TENG_Position& out, double& arcOut, double& distOut) {
    const TENG_SpathHead& h = g.Head(sp);
    const int n = h.nsegs;
    distOut = std::numeric_limits<double>::infinity();
    double walked = 0;
    int k = from.seg;
    for (int guard = 0; guard <= n && walked <= reach; ++guard) {
        const TENG_Segment& sg = g.SegOf(sp, k);
        if (sg.part <= 0) break;
        const TENG_LinePart& l = g.Line(sg.part);
        const TENG_Point a = TENG_LineStart(l), b = TENG_LineEnd(l);
        const double len = std::sqrt(TENG_Len2(b - a));
        // The piece of this segment walked over, as parameters lo..hi, and where the walk entered it.
        double lo = 0, hi = 1;
        if (guard == 0) {
            if (forward)
                lo = from.l;
            else
                hi = from.l;
        }
        double t = 0;
        PointSegmentDistance(p, a + lo * (b - a), a + hi * (b - a), t);
        const double tt = lo + t * (hi - lo);
        const double at = walked + (forward ? (tt - lo) : (hi - tt)) * len;
        const double d = std::sqrt(TENG_Len2(a + tt * (b - a) - p));
        if (at <= reach && d < distOut) {
            distOut = d;
            arcOut = at;
            out = {k, TENG_WholePiece, tt};
        }
        walked += (hi - lo) * len;
        k = forward ? (k + 1) % n : (k - 1 + n) % n;
    }
    return distOut < std::numeric_limits<double>::infinity();
}

// The places where bands end, to tell where a band goes on as another one (a member that bends
// inside the band ends one overlap pair and starts the next at the bend). Each place is a start
// or an end of its band's stretch, forward along its spath: a band goes on at a place of its
// own where another band's stretch on the same spath begins or ends the other way round. Two
// bands whose stretches start (or end) at one place run side by side there instead (two
// strands that both run along one member from the same place): neither goes on the other.
struct BandEnd {
    int spath;
    double x, y;
    int start;  // 1 where the band's stretch on the spath starts, 0 where it ends
};

// The ends of the bands' stretches on both of their spaths, by spath and x.
void ListBandEnds(const TENG_Crossing* crossings, const TENG_WorkVector<int>& bands, TENG_WorkVector<BandEnd>& bandEnds) {
    auto crossing = [crossings](int i) -> const TENG_Crossing& { return crossings[i]; };
    bandEnds.reserve(4 * bands.size());
    for (int bi : bands)
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s) {
                const TENG_Crossing& c = crossing(bi + r);
                const bool reversed = s == 1 && crossing(bi).dir == -2;
                bandEnds.push_back({c.spath[s], c.xy[s].x, c.xy[s].y, (r == 0) != reversed ? 1 : 0});
            }
    std::sort(bandEnds.begin(), bandEnds.end(),
              [](const BandEnd& a, const BandEnd& b) { return a.spath != b.spath ? a.spath < b.spath : a.x < b.x; });
}

// True when a band goes on at p, the start (or end) of a band's stretch on spath sp: another
// band's stretch on sp ends (or starts) within `same` of it.
bool BandGoesOn(const TENG_WorkVector<BandEnd>& bandEnds, double same, int sp, TENG_Point p, bool atStart) {
    auto it = std::lower_bound(bandEnds.begin(), bandEnds.end(), BandEnd{sp, p.x - same, 0, 0},
                               [](const BandEnd& a, const BandEnd& b) {
                                   return a.spath != b.spath ? a.spath < b.spath : a.x < b.x;
                               });
    for (; it != bandEnds.end() && it->spath == sp && it->x <= p.x + same; ++it)
        if (std::fabs(it->y - p.y) <= same && (it->start != 0) != atStart) return true;
    return false;
}

// The single crossings on band members (the strands met inside a band and their further
// crossings with the members), as places in byPlace, the list of all ends by place: those of
// spath s are ends[spanStart[s]] up to ends[spanStart[s + 1]]. False when there are none.
bool ListStrandEnds(const TENG_SpathSet& set, const TENG_Crossing* crossings, const TENG_WorkVector<int>& bands,
                    const TENG_RecordEnd* byPlace, std::size_t count, TENG_WorkVector<int>& ends,
                    std::vector<int>& spanStart) {
    const int nc = set.crossings.count;
    auto crossing = [crossings](int i) -> const TENG_Crossing& { return crossings[i]; };
    // A strand's crossings with other spaths are left out: walking
    // along it by place, the first crossing beyond the reach of a way comes no earlier than the
    // next one with a member would.
    TENG_WorkVector<char> member(static_cast<std::size_t>(set.nspaths), 0);
    for (int bi : bands) member[static_cast<std::size_t>(crossing(bi).spath[0])] = member[static_cast<std::size_t>(crossing(bi).spath[1])] = 1;
    // Taken from the ends of all records by place: in order already. Which records they are is
    // told once per record, in table order, rather than once per end, in the order of places.
    TENG_WorkVector<char> taken(static_cast<std::size_t>(nc));
    for (int i = 0; i < nc; ++i) {
        const TENG_Crossing& c = crossing(i);
        taken[static_cast<std::size_t>(i)] =
            IsSingle(c) && (member[static_cast<std::size_t>(c.spath[0])] || member[static_cast<std::size_t>(c.spath[1])]);
    }
    // Their places in the list of all ends (an index per end rather than a copy of it).
    // Every end is written and the next one goes over it unless it is taken: no branch per end.
    ends.resize(count);
    spanStart.assign(static_cast<std::size_t>(set.nspaths) + 1, 0);
    {
        std::size_t w = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const TENG_RecordEnd& r = byPlace[k];
            const int t = taken[static_cast<std::size_t>(r.rec)];
            ends[w] = static_cast<int>(k);
            w += static_cast<std::size_t>(t);
            spanStart[static_cast<std::size_t>(r.spath) + 1] += t;
        }
        ends.resize(w);
    }
    if (ends.empty()) return false;
    for (int s = 0; s < set.nspaths; ++s) spanStart[static_cast<std::size_t>(s) + 1] += spanStart[static_cast<std::size_t>(s)];
    return true;
}

// Per joined pair of `made`: the stretch of the strand it covers, forward along the strand,
// and the crossings it replaced with what they were before.
struct Join {
    int X;
    double from, to, arc;
    int rec, rec2, cldl, cldl2;
    int keep;
};

// A stretch where the strand X runs along band member `y` from (xa on X, ya on y) to (xb, yb).
struct Way {
    int y = -1;      // 0 or 1: the member
    int rec2 = -1;   // the strand's second crossing, when the way ends at one
    double arc = std::numeric_limits<double>::infinity();
    bool xForward = true, yForward = true;
    double arcY = 0;
    TENG_Position xa{}, xb{}, ya{}, yb{};
};

// A strand that crosses several members of a stack of bands (spikes whose arms all run along
// one another) is joined from each of those crossings: the joins cover one stretch of it more
// than once. It runs along the stack once: of joins whose stretches overlap, the longest
// stands, and a crossing another one replaced stays replaced where a join that stands covers
// it (the strand is a member of the stack there). Joins are taken by their stretches along the
// strand: the ones that overlap one another follow each other there. made keeps the records of
// the joins that stand.
void KeepLongestJoins(const TENG_SpathSet& set, TENG_Crossing* crossings, TENG_WorkVector<Join>& joins,
                      TENG_WorkVector<TENG_Crossing>& made) {
    auto crossing = [crossings](int i) -> TENG_Crossing& { return crossings[i]; };
    TENG_WorkVector<int> order(joins.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    auto J = [&](int k) -> Join& { return joins[static_cast<std::size_t>(k)]; };
    auto end = [&](const Join& j) { return j.to >= j.from ? j.to : j.to + 1; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return J(a).X != J(b).X ? J(a).X < J(b).X : (J(a).from != J(b).from ? J(a).from < J(b).from : a < b);
    });
    auto covers = [&](const Join& j, double x) {
        const double m = 1e-9;
        if (x < j.from - m) x += 1;
        return x >= j.from - m && x <= end(j) + m;
    };
    // Groups of joins that overlap one after another; a group larger than this is left as it is.
    const std::size_t mostInGroup = 64;
    TENG_WorkVector<int> group;
    for (std::size_t k = 0; k < order.size();) {
        std::size_t q = k + 1;
        double reachTo = end(J(order[k]));
        while (q < order.size() && J(order[q]).X == J(order[k]).X && J(order[q]).from < reachTo - 1e-9) {
            reachTo = std::max(reachTo, end(J(order[q])));
            ++q;
        }
        if (q - k > 1 && q - k <= mostInGroup) {
            group.assign(order.begin() + static_cast<std::ptrdiff_t>(k), order.begin() + static_cast<std::ptrdiff_t>(q));
            std::sort(group.begin(), group.end(),
                      [&](int a, int b) { return J(a).arc != J(b).arc ? J(a).arc > J(b).arc : a < b; });
            for (std::size_t g = 1; g < group.size(); ++g) {
                Join& j = J(group[g]);
                for (std::size_t h = 0; h < g && j.keep; ++h) {
                    const Join& kept = J(group[h]);
                    if (!kept.keep) continue;
                    // Overlapping more than at an end: either one's stretch holds a place inside the other's.
                    const double lo = std::max(j.from, kept.from), hi = std::min(end(j), end(kept));
                    if (hi > lo + 1e-9) j.keep = 0;
                }
            }
            for (int g : group) {
                const Join& j = J(g);
                if (j.keep) continue;
                // The crossings of a dropped join that no join standing in the group covers.
                for (int r = 0; r < 2; ++r) {
                    const int rec = r == 0 ? j.rec : j.rec2;
                    if (rec < 0) continue;
                    const TENG_Crossing& c = crossing(rec);
                    const double at = TENG_NormalisedPosition(set, j.X, PlaceOf(c, c.spath[0] == j.X ? 0 : 1));
                    bool covered = false;
                    for (int h : group)
                        if (J(h).keep && covers(J(h), at)) covered = true;
                    if (!covered) crossing(rec).cldl = r == 0 ? j.cldl : j.cldl2;
                }
            }
        }
        k = q;
    }
    std::size_t w = 0;
    for (std::size_t k = 0; k < joins.size(); ++k)
        if (joins[k].keep) {
            made[w++] = made[2 * k];
            made[w++] = made[2 * k + 1];
        }
    made.resize(w);
}

// Appends the joined records (start and end of each join, partners of each other) to the table.
void AppendJoinedRecords(TENG_SpathSet& set, TENG_WorkVector<TENG_Crossing>& made) {
    // Room for the joined records at once: the table grows to the size its steps would reach.
    set.crossings.Reserve(static_cast<int>(made.size()));
    for (std::size_t k = 0; k + 1 < made.size(); k += 2) {
        const int at = set.crossings.count;
        made[k].partner = at + 1;
        made[k + 1].partner = at;
        set.crossings.Append(made[k]);
        set.crossings.Append(made[k + 1]);
    }
}

// The join of strand X along band member Y that `best` found from crossing rec: its two
// records into made, its stretch into joins; the crossings it replaces are discarded, and the
// ways along the strand that it covers are noted in ways.
void MakeJoin(TENG_SpathSet& set, TENG_Crossing* crossings, double tol, int X, int Y, int rec, const Way& best,
              TENG_WorkVector<TENG_Crossing>& made, TENG_WorkVector<Join>& joins, TENG_WorkVector<char>& ways) {
    auto crossing = [crossings](int i) -> TENG_Crossing& { return crossings[i]; };
    // Member first: its places go forward from the start record to the end record.
    TENG_Crossing s{}, t{};
    for (TENG_Crossing* r : {&s, &t}) {
        r->spath[0] = Y;
        r->spath[1] = X;
        r->cldl = -1;
        r->extra = TENG_kJoinedStrand;
    }
    auto put = [&](TENG_Crossing& r, int side, const TENG_Position& p, int sp) {
        r.seg[side] = p.seg;
        r.bpart[side] = p.piece;
        r.l[side] = p.l;
        r.xy[side] = point_at_position(set, sp, p.seg, p.piece, p.l);
    };
    put(s, 0, best.yForward ? best.ya : best.yb, Y);
    put(t, 0, best.yForward ? best.yb : best.ya, Y);
    put(s, 1, best.yForward ? best.xa : best.xb, X);
    put(t, 1, best.yForward ? best.xb : best.xa, X);
    const bool sameWay = best.yForward == best.xForward;
    const double L = 0.5 * (best.arcY + best.arc);
    s.dir = sameWay ? 2 : -2;
    t.dir = 3 + static_cast<int>(10 * L / tol + 0.5);
    made.push_back(s);
    made.push_back(t);
    {
        const double pa = TENG_NormalisedPosition(set, X, best.xa);
        const double pb = TENG_NormalisedPosition(set, X, best.xb);
        joins.push_back({X, best.xForward ? pa : pb, best.xForward ? pb : pa, best.arc, rec, best.rec2,
                         crossing(rec).cldl, best.rec2 >= 0 ? crossing(best.rec2).cldl : 0, 1});
    }
    crossing(rec).cldl = -2;
    ways[static_cast<std::size_t>(rec)] |= static_cast<char>(best.xForward ? 1 : 2);
    if (best.rec2 >= 0) {
        crossing(best.rec2).cldl = -2;
        ways[static_cast<std::size_t>(best.rec2)] |= static_cast<char>(best.xForward ? 2 : 1);
    }
}

// Whether the way into a band along strand X (its place px, at P1 on member M at onM) goes
// forward along X (inward): towards the other member's side of M (the other member O at onO).
// False where O lies on M's line itself: neither way is known to lead in.
bool WayIntoBand(const TENG_SpathSet& set, int mSpath, const TENG_Position& onM, int oSpath, const TENG_Position& onO,
                 int X, const TENG_Position& px, TENG_Point P1, bool& inward) {
    const TENG_LinePart& ml = set.Line(set.SegOf(mSpath, onM.seg).part);
    const TENG_LinePart& xl = set.Line(set.SegOf(X, px.seg).part);
    const TENG_Point md = TENG_LineEnd(ml) - TENG_LineStart(ml);
    const TENG_Point xd = TENG_LineEnd(xl) - TENG_LineStart(xl);
    const TENG_Point toO = point_at_position(set, oSpath, onO.seg, onO.piece, onO.l) - P1;
    const double sideO = TENG_Cross(md, toO), sideX = TENG_Cross(md, xd);
    if (!(std::fabs(sideO) > 1e-12 * std::sqrt(TENG_Len2(md)))) return false;
    inward = (sideO > 0) == (sideX > 0);
    return true;
}

// The stretches of the band that records f and g start and end on its two members, forward
// along each, with the segments of each (bandSegs). False when a stretch is not a straight run
// of at most `most` segments.
bool BandSides(const TENG_SpathSet& set, const TENG_Crossing& f, const TENG_Crossing& g, int most, BandSide st[2],
               std::vector<int> bandSegs[2]) {
    bool straight = true;
    for (int s = 0; s < 2; ++s) {
        BandSide& t = st[s];
        t.spath = f.spath[s];
        t.a = PlaceOf(f, s);
        t.b = PlaceOf(g, s);
        if (s == 1 && f.dir == -2) std::swap(t.a, t.b);
        t.from = TENG_NormalisedPosition(set, t.spath, t.a);
        t.to = TENG_NormalisedPosition(set, t.spath, t.b);
        t.segFrom = t.a.seg;
        t.segTo = t.b.seg;
        if (!StraightRun(set, t.spath, t.segFrom, t.segTo, most, bandSegs[s])) straight = false;
    }
    return straight;
}

}  // namespace teng_bands

int join_band_crossings(TENG_SpathSet& set, double tol, double D, const TENG_RecordEnd* byPlace,
                                           std::size_t count) {
    using namespace teng_bands;
    const int nc = set.crossings.count;
    if (nc < 3 || !(D > 0)) return 0;
    // The table stays where it is until the joined records are appended at the end: held as a plain
    // pointer, it is not looked up again after each change of a record.
    TENG_Crossing* const crossings = set.crossings.Data<TENG_Crossing>();
    auto crossing = [crossings](int i) -> TENG_Crossing& { return crossings[i]; };
    TENG_WorkVector<int> bands;
    for (int i = 0; i + 1 < nc; ++i)
        if (TENG_StartsOverlapPair(crossing(i), crossing(i + 1))) bands.push_back(i);
    if (bands.empty()) return 0;
    TENG_WorkVector<BandEnd> bandEnds;
    ListBandEnds(crossings, bands, bandEnds);
    const double same = 1e-3 * D;
    // True when a band goes on at p, the start (or end) of a band's stretch on spath sp.
    auto continued = [&](int sp, TENG_Point p, bool atStart) { return BandGoesOn(bandEnds, same, sp, p, atStart); };
    // The single crossings on band members, by place.
    TENG_WorkVector<int> ends;
    std::vector<int> spanStart;
    if (!ListStrandEnds(set, crossings, bands, byPlace, count, ends, spanStart)) return 0;
    TENG_PlaceDirectory endsDir;
    auto endAt = [&](int q) -> const TENG_RecordEnd& { return byPlace[ends[static_cast<std::size_t>(q)]]; };
    endsDir.Build(spanStart.data(), set.nspaths, [&](int q) { return endAt(q).pos; });
    auto endBefore = [&](int q, double x) { return endAt(q).pos < x; };
    // How far along the strand the place where it leaves the band is looked for.
    const double reach = 1000 * D;
    const int mostSegs = 64;
    TENG_WorkVector<TENG_Crossing> made;
    TENG_WorkVector<Join> joins;
    // Per crossing record, the ways along its strand (1 forward, 2 backward) that a join covers.
    TENG_WorkVector<char> ways(static_cast<std::size_t>(nc), 0);
    std::vector<int> runX, runY, bandSegs[2];
    // The walks of one band go over the same few segments of its members again and again.
    TENG_LineLengths lines(1024);
    auto lineLength = [&](int absSeg, int part) { return lines.Of(set, absSeg, part); };
    std::vector<TENG_Point> vx, vy;
    // The search has a bounded amount of work: outlines laid over one another hundreds of times
    // (a very wide dashed stroke on short segments) give bands that each hold thousands of
    // crossings, every one of which would walk its strand past thousands more. Past the budget no
    // more joins are looked for; the ones made stay, the other crossings stay as they are.
    const long long budget = 1'000'000 + 8LL * (static_cast<long long>(nc) + static_cast<long long>(count));
    long long work = 0;
    auto spent = [&] { return ++work > budget; };

    for (int bi : bands) {
        if (work > budget) break;
        const TENG_Crossing f = crossing(bi);
        const TENG_Crossing g = crossing(bi + 1);
        if (f.cldl == -2 || g.cldl == -2) continue;
        BandSide st[2];
        if (!BandSides(set, f, g, mostSegs, st, bandSegs)) continue;
        // The ends of the band's stretches and whether the band goes on there: the same for every
        // strand met inside the band, found for the first one.
        bool bandEndsKnown = false;
        TENG_Point bandEnd[2][2];
        bool goesOn[2][2];
        auto findBandEnds = [&] {
            if (bandEndsKnown) return;
            bandEndsKnown = true;
            for (int y = 0; y < 2; ++y)
                for (int which = 0; which < 2; ++which) {
                    const TENG_Position& bend = which == 0 ? st[y].a : st[y].b;
                    bandEnd[y][which] = point_at_position(set, st[y].spath, bend.seg, bend.piece, bend.l);
                    goesOn[y][which] = continued(st[y].spath, bandEnd[y][which], which == 0);
                }
        };
        for (int m = 0; m < 2; ++m) {
            const BandSide& M = st[m];
            const BandSide& O = st[1 - m];
            // The crossings on M inside the band: one run of its ends by place, or two when the
            // band runs across the spath's start.
            auto firstAt = [&](double v) { return endsDir.LowerBound(M.spath, v, endBefore); };
            const int lo = firstAt(M.from), hi = firstAt(M.to);
            const int stop = spanStart[static_cast<std::size_t>(M.spath) + 1];
            const int first = spanStart[static_cast<std::size_t>(M.spath)];
            const int runs[2][2] = {{lo, M.from <= M.to ? hi : stop}, {first, M.from <= M.to ? first : hi}};
            for (int run = 0; run < 2; ++run)
            for (int q = runs[run][0]; q < runs[run][1] && !spent(); ++q) {
                const TENG_RecordEnd e = endAt(q);
                if (!InsideStretch(e.pos, M.from, M.to)) continue;
                const TENG_Crossing c = crossing(e.rec);
                // A crossing already joined one way along the strand may still be joined the other
                // way (below): in the middle of a stack of bands the strand runs inside on both sides.
                if (!(c.dir >= -1 && c.dir <= 1) || (c.cldl == -2 && ways[static_cast<std::size_t>(e.rec)] == 0)) continue;
                const int X = c.spath[1 - e.side];
                const TENG_Position px = PlaceOf(c, 1 - e.side);
                const double pxn = TENG_NormalisedPosition(set, X, px);
                // A crossing of the band's two members with each other.
                if (X == O.spath && InsideStretch(pxn, O.from, O.to)) continue;
                if (set.SegOf(X, px.seg).part <= 0) continue;
                const TENG_Point P1 = c.xy[e.side];
                // Where the strand meets the members: on M at the crossing, on O at the nearest place.
                TENG_Position enter[2];
                bool canEnter[2];
                enter[m] = PlaceOf(c, e.side);
                canEnter[m] = true;
                {
                    TENG_Point at;
                    double dist = 0;
                    canEnter[1 - m] = Nearest(set, O.spath, bandSegs[1 - m], P1, D, enter[1 - m], at, dist);
                }
                Way best;
                // The strand runs along member y from the crossing to (xb on X, yb on y).
                auto consider = [&](int y, const TENG_Position& xb, const TENG_Position& yb, bool forward, double arc,
                                    int rec2) {
                    if (!canEnter[y] || arc >= best.arc) return;
                    const int Y = st[y].spath;
                    const TENG_Position& ya = enter[y];
                    const double fwd = TENG_ArcForwardUpToWith(set, Y, ya, yb, reach, lineLength);
                    // The way back only counts where it is shorter: its walk stops beyond the way
                    // forward (a walk that stops gives more than its limit, and the sums along a
                    // walk only grow, so the shorter way and its length come out as they would).
                    const double bwd = TENG_ArcForwardUpToWith(set, Y, yb, ya, std::min(reach, fwd), lineLength);
                    const double arcY = std::min(fwd, bwd);
                    if (arcY > reach) return;
                    const bool yForward = fwd <= bwd;
                    const TENG_Position xs = forward ? px : xb, xe = forward ? xb : px;
                    const TENG_Position ys = yForward ? ya : yb, ye = yForward ? yb : ya;
                    if (!StraightStretch(set, X, xs, xe, mostSegs, runX) ||
                        !StraightStretch(set, Y, ys, ye, mostSegs, runY))
                        return;
                    // Within the working distance of each other all the way: the member's stretch
                    // near the strand, and the strand near the member (the strand may turn inside
                    // the band, beyond the place where it leaves it).
                    StretchPoints(set, X, xs, xe, vx);
                    StretchPoints(set, Y, ys, ye, vy);
                    if (!PolylinesNear(vy, vx, D)) return;
                    for (const TENG_Point& p : vx) {
                        TENG_Position np;
                        TENG_Point nat;
                        double nd = 0;
                        if (!PointNear(p, vy, D) && !Nearest(set, Y, bandSegs[y], p, D, np, nat, nd)) return;
                    }
                    best.y = y;
                    best.rec2 = rec2;
                    best.arc = arc;
                    best.arcY = arcY;
                    best.xForward = forward;
                    best.yForward = yForward;
                    best.xa = px;
                    best.xb = xb;
                    best.ya = ya;
                    best.yb = yb;
                };
                const int x0 = spanStart[static_cast<std::size_t>(X)], x1 = spanStart[static_cast<std::size_t>(X) + 1];
                const int nx = x1 - x0;
                const int at = endsDir.LowerBound(X, pxn, endBefore) - x0;
                // The way into the band: towards the other member's side of M. Where the other
                // member lies on M's line itself, neither way is known to lead in.
                if (!canEnter[1 - m]) continue;
                bool inward = true;
                if (!WayIntoBand(set, M.spath, enter[m], O.spath, enter[1 - m], X, px, P1, inward)) continue;
                // The way in along the strand from this crossing is covered already by a join.
                if (ways[static_cast<std::size_t>(e.rec)] & (inward ? 1 : 2)) continue;
                for (int dirn = 0; dirn < 2; ++dirn) {
                    const bool forward = dirn == 0;
                    if (forward != inward) continue;
                    // The strand crosses a member again.
                    for (int step = 0; step < nx && !spent(); ++step) {
                        const int idx = forward ? (at + step) % nx : ((at - 1 - step) % nx + nx) % nx;
                        const TENG_RecordEnd e2 = endAt(x0 + idx);
                        if (e2.rec == e.rec) continue;
                        const TENG_Crossing c2 = crossing(e2.rec);
                        const TENG_Position px2 = PlaceOf(c2, e2.side);
                        const double arc = forward ? TENG_ArcForwardUpToWith(set, X, px, px2, reach, lineLength)
                                                   : TENG_ArcForwardUpToWith(set, X, px2, px, reach, lineLength);
                        if (arc > reach || arc >= best.arc) break;
                        if (!IsSingle(c2)) continue;
                        // Close crossings are one meeting already: the graph unites their nodes.
                        if (std::sqrt(TENG_Len2(c2.xy[e2.side] - P1)) <= D) continue;
                        for (int y = 0; y < 2; ++y)
                            if (c2.spath[1 - e2.side] == st[y].spath)
                                consider(y, px2, PlaceOf(c2, 1 - e2.side), forward, arc, e2.rec);
                        if (best.rec2 == e2.rec) break;
                    }
                    // The strand passes an end of the band.
                    findBandEnds();
                    for (int y = 0; y < 2; ++y)
                        for (int which = 0; which < 2; ++which) {
                            const TENG_Position& bend = which == 0 ? st[y].a : st[y].b;
                            const TENG_Point E = bandEnd[y][which];
                            if (goesOn[y][which]) continue;
                            TENG_Position xb;
                            double arc = 0, dist = 0;
                            if (!NearestAlong(set, X, px, forward, std::min(reach, best.arc), E, xb, arc, dist)) continue;
                            if (!(dist <= D)) continue;
                            if (std::sqrt(TENG_Len2(point_at_position(set, X, xb.seg, xb.piece, xb.l) - P1)) <= D) continue;
                            consider(y, xb, bend, forward, arc, -1);
                        }
                }
                if (best.y < 0) continue;
                MakeJoin(set, crossings, tol, X, st[best.y].spath, e.rec, best, made, joins, ways);
            }
        }
    }
    if (joins.size() > 1) KeepLongestJoins(set, crossings, joins, made);
    AppendJoinedRecords(set, made);
    return static_cast<int>(made.size() / 2);
}
