/*
 * Selects the pieces of a band that belong to a run of arcs and builds further closed shapes from
 * them, from Voronoi chains and from the outline of a region. Most tests flatten a spath to a
 * closed polyline and then use windings, distances and segment crossings on it. The spath marks
 * carry the state between the steps: trim_band_pieces writes touch and hole bits, and
 * shape_band_by_bisectors reads them, so the marks must be in place before shaping. Places where
 * pieces merely touch are patched with small squares and united by simplify_path. The Voronoi
 * builders and the outline set live in the context and are reused from band to band.
 */
#include "TENG/TENG_BandShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapBand.h"
#include "TENG/TENG_Voronoi.h"

namespace TENG_BandShape_impl {

// Bits of a spath's mark. kTouch covers two bits, 1 and 2, one for each side flag of
// trim_band_pieces, so a mark of 3 means touched from both sides. kKept and kRemove are working
// bits that trim_band_pieces strips again before it returns successfully from a band of several
// pieces.
constexpr int kTouch = 3, kHole = 4, kKept = 8, kRemove = 16;

// A scratch set of the band sizes.
struct LocalSet : TENG_SpathSet {
    LocalSet() : TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}) {}
};

// Falls back to 0.03 for a set without a positive tolerance, so that flattening and the sizes
// derived from it do not work with zero.
double SetTol(const TENG_Geometry& g) { return g.tol > 0 ? g.tol : 0.03; }

// The spath as a closed polyline: its start point and the end of every
// line and flat curve piece.
void Polyline(const TENG_Geometry& g, int s, double tol, std::vector<TENG_Point>& pts) {
    pts.clear();
    const TENG_SpathHead& h = g.Head(s);
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = g.Seg(h.first_seg + k);
        // The sign of part selects the table: positive is an index of a line, otherwise the
        // negated value is an index of a cubic. The start point is taken from the first segment
        // alone, since later segments begin where the previous one ended. The edge from the last
        // point back to the first is implied, which is why users of the list index modulo its
        // size.
        if (sg.part > 0) {
            const TENG_LinePart& l = g.Line(sg.part);
            if (pts.empty()) pts.push_back(TENG_LineStart(l));
            pts.push_back(TENG_LineEnd(l));
        } else {
            const TENG_CubicPart& c = g.Cubic(-sg.part);
            if (pts.empty()) pts.push_back(c.P(0));
            TENG_ForEachFlatPiece(c, tol, false, [&](const TENG_CurvePiece& p) {
                pts.push_back(p.c.P(3));
                return true;
            });
        }
    }
}

// Winding number of the point against spaths first..last.
int Winding(TENG_Point q, const TENG_Geometry& g, int first, int last, double tol) {
    int w = 0;
    std::vector<TENG_Point> pts;
    for (int s = first; s <= last; ++s) {
        Polyline(g, s, tol, pts);
        if (pts.size() < 2) continue;
        const std::size_t n = pts.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TENG_Point a = pts[i], b = pts[(i + 1) % n];
            // An edge counts over a half-open range of heights: upward when a.y <= q.y < b.y,
            // downward when b.y <= q.y < a.y. A vertex exactly at the height of q is therefore not
            // counted twice, and level edges drop out. One counter-clockwise turn round q gives
            // +1, a clockwise one -1.
            if (a.y <= q.y) {
                if (b.y > q.y && TENG_Cross(b - a, q - a) > 0) ++w;
            } else if (b.y <= q.y && TENG_Cross(b - a, q - a) < 0) {
                --w;
            }
        }
    }
    return w;
}

double PointSegDist2(TENG_Point p, TENG_Point a, TENG_Point b) {
    const TENG_Point d = b - a;
    const double l2 = TENG_Len2(d);
    // The foot of the perpendicular is clamped to the segment. For a = (0, 0), b = (10, 0) and p =
    // (12, 3), t is 1.2, clamped to 1, and the result is 4 + 9 = 13. A segment of no length takes
    // t = 0, which gives the distance to its point.
    double t = l2 > 0 ? TENG_Dot(p - a, d) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return TENG_Len2(p - (a + t * d));
}

bool SegmentsCross(TENG_Point a, TENG_Point b, TENG_Point c, TENG_Point d) {
    const double d1 = TENG_Cross(b - a, c - a), d2 = TENG_Cross(b - a, d - a);
    const double d3 = TENG_Cross(d - c, a - c), d4 = TENG_Cross(d - c, b - c);
    // The signs must differ strictly, so segments that just touch at an end or overlap on one line
    // do not count as crossing. SegSegDist2 and MeetingPoints catch those cases by point
    // distances.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double SegSegDist2(TENG_Point a, TENG_Point b, TENG_Point c, TENG_Point d) {
    if (SegmentsCross(a, b, c, d)) return 0.0;
    // Two segments that do not cross are nearest to each other at an end point of one of them, so
    // four point distances are enough.
    return std::min({PointSegDist2(a, c, d), PointSegDist2(b, c, d), PointSegDist2(c, a, b), PointSegDist2(d, a, b)});
}

// Whether the spath comes within dist of the segment a-b.
bool SpathMeetsSegment(const TENG_Geometry& g, int s, TENG_Point a, TENG_Point b, double dist) {
    std::vector<TENG_Point> pts;
    // Flattened ten times finer than the set's tolerance, because callers pass a dist as small as
    // a tenth of that tolerance. The points a and b may coincide; the test is then the distance to
    // a point.
    Polyline(g, s, SetTol(g) * 0.1, pts);
    const std::size_t n = pts.size();
    if (n == 0) return false;
    if (n == 1) return PointSegDist2(pts[0], a, b) <= dist * dist;
    for (std::size_t i = 0; i < n; ++i)
        if (SegSegDist2(pts[i], pts[(i + 1) % n], a, b) <= dist * dist) return true;
    return false;
}

TENG_Box Box(const TENG_Geometry& g, int s) {
    TENG_Box b;
    spath_bounds(s, g, b, 1);
    return b;
}

// Signed area < 0 for a counter-clockwise spath (the engine's area sign).
bool CounterClockwise(const TENG_Geometry& g, int s) {
    double a = 0, p = 0;
    spath_area(g, s, 0, 0, a, p);
    return a < 0;
}

void RemoveMarked(TENG_SpathSet& set, int bit) {
    // The survivors go through a scratch set and back, which renumbers them: a spath index taken
    // before this call is no longer valid after it. The tolerance and dot length are saved and set
    // again round the Clear.
    LocalSet keep;
    keep.tol = set.tol;
    keep.dot_len = set.dot_len;
    int n = 0;
    for (int s = 0; s < set.nspaths; ++s)
        if (!(set.Spath(s).mark & bit)) {
            copy_spaths(keep, set, s, 1);
            ++n;
        }
    const double t = set.tol, d = set.dot_len;
    set.Clear();
    set.tol = t;
    set.dot_len = d;
    copy_spaths(set, keep, 0, -1);
}

TENG_Point ArcPoint(const TENG_Context& c, int arc) { return {c.arcs[arc].x, c.arcs[arc].y}; }

// Marks the spaths (among those with `among` set, all when null) that meet a
// probe of length len centred on p; horizontal or vertical. Returns how many.
int ProbeAt(TENG_SpathSet& band, TENG_Point p, double len, bool vertical, int value, const std::vector<char>* among,
            double dist) {
    const TENG_Point a = vertical ? TENG_Point{p.x, p.y - len / 2} : TENG_Point{p.x - len / 2, p.y};
    const TENG_Point b = vertical ? TENG_Point{p.x, p.y + len / 2} : TENG_Point{p.x + len / 2, p.y};
    int found = 0;
    for (int s = 0; s < band.nspaths; ++s) {
        if (among && !(*among)[static_cast<std::size_t>(s)]) continue;
        if (SpathMeetsSegment(band, s, a, b, dist)) {
            // The value is added to the mark, so a piece met by the start probe and again by the
            // end probe keeps one bit, and other bits stay. The returned count includes pieces
            // that already carried the value.
            band.Spath(s).mark = static_cast<std::int16_t>(band.Spath(s).mark | value);
            ++found;
        }
    }
    return found;
}

// The points where the outlines of two spaths meet (within eps).
// Drops from work the pieces that are small against the size of the set they
// were made from (5 % of its narrower side, kept between 2 and 20 tolerances).
void DropSmallPieces(const TENG_SpathSet& set, TENG_SpathSet& work, double t) {
    TENG_Box b;
    spaths_bounds(set, 0, -1, b, 1);
    // The measure comes from the original set and not from work. A set 10 by 2 with t = 0.03 gives
    // 0.05 * 2 = 0.1, which lies between the limits 0.06 and 0.6 and is used as it is.
    const double size = std::clamp(0.05 * std::min(b.xmax - b.xmin, b.ymax - b.ymin), 2 * t, 20 * t);
    work.nclip = 0;
    drop_small_spaths(work, 7, size, size);
}

void MeetingPoints(const TENG_Geometry& g, int s1, int s2, double eps, std::vector<TENG_Point>& out) {
    // Works in three passes: vertices of the first outline near an edge of the second, the
    // reverse, and then proper crossings between edges. The same place can be found by more than
    // one pass, so the list may be longer than the number of distinct places; out is added to and
    // not cleared.
    std::vector<TENG_Point> p1, p2;
    Polyline(g, s1, SetTol(g) * 0.1, p1);
    Polyline(g, s2, SetTol(g) * 0.1, p2);
    const std::size_t n1 = p1.size(), n2 = p2.size();
    for (std::size_t i = 0; i < n1 && n2 > 1; ++i)
        for (std::size_t j = 0; j < n2; ++j)
            if (PointSegDist2(p1[i], p2[j], p2[(j + 1) % n2]) <= eps * eps) {
                out.push_back(p1[i]);
                break;
            }
    for (std::size_t j = 0; j < n2 && n1 > 1; ++j)
        for (std::size_t i = 0; i < n1; ++i)
            if (PointSegDist2(p2[j], p1[i], p1[(i + 1) % n1]) <= eps * eps) {
                out.push_back(p2[j]);
                break;
            }
    for (std::size_t i = 0; i < n1 && n2 > 1; ++i)
        for (std::size_t j = 0; j < n2; ++j) {
            const TENG_Point a = p1[i], b = p1[(i + 1) % n1], c = p2[j], d = p2[(j + 1) % n2];
            if (!SegmentsCross(a, b, c, d)) continue;
            const double den = TENG_Cross(b - a, d - c);
            if (std::fabs(den) < 1e-300) continue;
            // Position along a-b where the lines meet. With a = (0, 0), b = (4, 0), c = (1, -1)
            // and d = (1, 1), den is 8 and the numerator 2, so t = 0.25 and the point is (1, 0).
            const double t = TENG_Cross(c - a, d - c) / den;
            out.push_back(a + t * (b - a));
        }
}

bool SpathContainsSpath(const TENG_SpathSet& set, int outer, int inner) {
    const TENG_Box bo = Box(set, outer), bi = Box(set, inner);
    if (!(bi.xmin >= bo.xmin && bi.xmax <= bo.xmax && bi.ymin >= bo.ymin && bi.ymax <= bo.ymax)) return false;
    std::vector<TENG_Point> pts;
    Polyline(set, inner, SetTol(set), pts);
    // Containment is judged from at most five vertices of the inner spath, spread over its
    // outline: 23 points give a step of 4 and test the vertices 0, 4, 8, 12 and 16. One vertex
    // with winding 0 is enough to answer false. The box test before it avoids flattening in the
    // plain cases.
    const std::size_t step = std::max<std::size_t>(1, pts.size() / 5);
    int tested = 0;
    for (std::size_t i = 0; i < pts.size() && tested < 5; i += step, ++tested)
        if (Winding(pts[i], set, outer, outer, SetTol(set)) == 0) return false;
    return true;
}

// Scales both sets' tolerances to a fixed value for the duration.
struct FixedTolerance {
    TENG_SpathSet& a;
    TENG_SpathSet& b;
    double ta, tb;
    FixedTolerance(TENG_SpathSet& x, TENG_SpathSet& y, double t) : a(x), b(y), ta(x.tol), tb(y.tol) {
        a.tol = t;
        b.tol = t;
    }
    // Restoring in the destructor covers the early returns of the callers too. The object holds
    // references, so both sets must outlive it.
    ~FixedTolerance() {
        a.tol = ta;
        b.tol = tb;
    }
};

// Joins pairs of touching pieces that meet at a point by a small square.
void JoinTouchingPieces(TENG_SpathSet& band, double reach, int& touching, TENG_SpathSet& work) {
    const double t = SetTol(band);
    // The square is at most three tolerances wide, and not wider than reach. Pieces whose meeting
    // points spread over more than this are left apart, because they share a longer contact and
    // not a point.
    const double side = std::min(3 * t, reach);
    // The bound is read again on each pass and joined pieces are appended to the band, so a joined
    // piece can itself be joined to a third one. Pieces are only marked for removal here; taking
    // them out would shift the indices i and j.
    for (int i = 0; i < band.nspaths && touching > 1; ++i) {
        const int mi = band.Spath(i).mark;
        if (!(mi & kTouch) || (mi & (kHole | kRemove))) continue;
        for (int j = i + 1; j < band.nspaths && touching > 1; ++j) {
            const int mj = band.Spath(j).mark;
            if (!(mj & kTouch) || (mj & (kHole | kRemove))) continue;
            // Only pieces with the same bits are joined, kKept aside, since the result carries a
            // single mark for both.
            if ((mi & ~kKept) != (mj & ~kKept)) continue;
            std::vector<TENG_Point> meet;
            MeetingPoints(band, i, j, 1e-4, meet);
            if (meet.empty()) continue;
            TENG_Box mb = TENG_EmptyBox;
            for (const TENG_Point& p : meet) extend_box(p.x, p.y, mb);
            if (mb.xmax - mb.xmin > side || mb.ymax - mb.ymin > side) continue;
            const TENG_Point centre{(mb.xmin + mb.xmax) / 2, (mb.ymin + mb.ymax) / 2};
            LocalSet in;
            in.tol = band.tol;
            in.dot_len = band.dot_len;
            copy_spaths(in, band, i, 1);
            copy_spaths(in, band, j, 1);
            // The square turns the way piece i does, so that its winding adds to the piece's
            // instead of cancelling it.
            add_square_spath(in, centre, side, CounterClockwise(band, i) ? 1 : -1);
            work.Clear();
            work.dot_len = band.dot_len;
            bool ok = false;
            {
                FixedTolerance fixed(in, work, 0.0001);
                const int ranges[] = {0, 0, 1, 1, 2, 2, -1};
                ok = simplify_path(in, work, 0, 1, 1, 1, ranges, 1) != 0;
                if (ok && work.nspaths > 1) drop_small_spaths(work, 7, side, side);
            }
            // The joint is accepted only when one spath results; otherwise the pair stays as it
            // was and the next partner is tried.
            if (!ok || work.nspaths != 1) continue;
            // The joined piece takes the pair's place.
            copy_spaths(band, work, 0, 1);
            band.Spath(band.nspaths - 1).mark = static_cast<std::int16_t>(mi & ~kKept);
            band.Spath(i).mark = static_cast<std::int16_t>(band.Spath(i).mark | kRemove);
            band.Spath(j).mark = static_cast<std::int16_t>(band.Spath(j).mark | kRemove);
            --touching;
            break;
        }
    }
}

// Which probe orientation found the touching pieces (to repeat it).
struct ProbeResult {
    int touching = 0;
    bool vertical = false;
};

// The two Voronoi builders of the band shaping (the band's and the one kept
// for the pieces), kept with the context from one band to the next.
struct ShapingBuilders : TENG_WorkRecord {
    ShapingBuilders() {
        for (TENG_Voronoi& v : builders) v.vor_init();
    }
    // The first builder does the work for the current contour. The second holds a copy of the
    // solved base diagram, from which the first is refilled before each further hole.
    TENG_Voronoi builders[2];
};

// Copies spath s into dst as a contour for the Voronoi builder: counter-
// clockwise when outer, clockwise when a hole.
void AddOriented(const TENG_SpathSet& src, int s, bool outer, TENG_SpathSet& dst) {
    const bool ccw = CounterClockwise(src, s);
    dst.spaths.count = std::max(dst.spaths.count, dst.nspaths);
    // The copy is reversed when the present turn is not the wanted one: a clockwise outer or a
    // counter-clockwise hole. The copy is appended after spaths.count and not after nspaths, so
    // the two are brought level first and nspaths is raised by hand afterwards.
    copy_spath_whole(src, s, ccw != outer ? 1 : 0, dst);
    dst.Head(dst.spaths.count - 1).open = 0;
    ++dst.nspaths;
}

// Appends a closed spath of lines through the points.
void AppendPolygon(TENG_SpathSet& set, const std::vector<TENG_Point>& pts) {
    // Fewer than three points add no spath at all, so a caller that goes on to use the last spath
    // must pass at least three.
    if (pts.size() < 3) return;
    set.NewSpath();
    const int s = set.nspaths - 1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        TENG_LinePart l;
        set.AppendLine(make_line_part(l, pts[i], pts[(i + 1) % pts.size()]), s, set.Spath(s).nsegs);
        ++set.Spath(s).nsegs;
    }
}

// Writes the solved chain as a closed spath into set (the chain of a
// two-contour diagram is closed).
bool WriteClosedChain(TENG_Voronoi& v, TENG_SpathSet& set) {
    const int before = set.nspaths;
    set.NewSpath();
    v.vor_write_chain(1, 0, set);
    // An empty chain is taken back by resetting both counters, so that a failed attempt leaves no
    // empty spath behind for the callers that go on with the set.
    if (set.Spath(set.nspaths - 1).nsegs == 0) {
        set.nspaths = before;
        set.spaths.count = before;
        return false;
    }
    return true;
}

// The index on a closed polyline nearest to p (the vertex after the
// nearest point is inserted there) and the inserted position.
std::size_t InsertNearest(std::vector<TENG_Point>& pts, TENG_Point p) {
    const std::size_t n = pts.size();
    std::size_t best = 0;
    double bestD = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = PointSegDist2(p, pts[i], pts[(i + 1) % n]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    // The point goes behind the start of its nearest edge: nearest to the edge from vertex 1 to
    // vertex 2, it becomes vertex 2. For the closing edge it is added at the end. Vertices from
    // there on move up by one, which CentreLinePiece has to allow for.
    pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(best + 1), p);
    return best + 1;
}

double DistanceToSet(TENG_Point p, const TENG_SpathSet& set, int first, int last) {
    // The start value also serves as the answer for an empty range: its root, 1e150, is farther
    // than real coordinates reach.
    double best = 1e300;
    std::vector<TENG_Point> pts;
    for (int s = first; s <= last; ++s) {
        Polyline(set, s, SetTol(set), pts);
        const std::size_t n = pts.size();
        for (std::size_t i = 0; i + 1 < n + 1 && n > 1; ++i) best = std::min(best, PointSegDist2(p, pts[i], pts[(i + 1) % n]));
    }
    return std::sqrt(best);
}

// The midline of a narrow band closed by the band's far side: the piece of
// the band that lies farther from the run than from the far side.
bool CentreLinePiece(TENG_Voronoi& v, const TENG_SpathSet& band, int T, TENG_Point p1, TENG_Point p2,
                     TENG_SpathSet& plainSet, int n0, TENG_SpathSet& scratch) {
    // Joins the solved chain, as the midline, with one of the two stretches of the contour between
    // the chain's ends, and appends the polygon to plainSet. False means that nothing was
    // appended. The chain must have been solved in v before the call.
    scratch.Clear();
    scratch.tol = band.tol;
    scratch.NewSpath();
    v.vor_write_chain(1, 0, scratch);
    if (scratch.Spath(0).nsegs == 0) return false;
    std::vector<TENG_Point> mid, contour;
    Polyline(scratch, 0, SetTol(band), mid);
    Polyline(band, T, SetTol(band) * 0.1, contour);
    if (mid.size() < 2 || contour.size() < 3) return false;
    // The chain runs from one end point to the other; cut the contour there.
    const TENG_Point ms = mid.front(), me = mid.back();
    std::size_t is = InsertNearest(contour, ms);
    std::size_t ie = InsertNearest(contour, me);
    // Inserting the second point at or before the first moved the first up by one: with is = 3 and
    // ie = 2, the first point now stands at 4.
    if (ie <= is) ++is;
    if (is == ie) return false;
    const std::size_t n = contour.size();
    auto part = [&](std::size_t from, std::size_t to) {
        std::vector<TENG_Point> r;
        for (std::size_t k = from;; k = (k + 1) % n) {
            r.push_back(contour[k]);
            if (k == to) break;
        }
        return r;
    };
    // Contour from the chain's end back to its start, either way round; the
    // far side is the one away from the plain band.
    std::vector<TENG_Point> f = part(ie, is), g = part(is, ie);
    // The second stretch is collected from the chain's start to its end and then reversed, so both
    // candidates run from the end back to the start and either can follow the midline directly.
    std::reverse(g.begin(), g.end());
    auto middle = [](const std::vector<TENG_Point>& pts) { return pts[pts.size() / 2]; };
    // The middle vertex of each stretch stands for the whole of it. Only the first n0 spaths of
    // plainSet are measured, which leaves out shapes appended by the shaping itself.
    const double df = DistanceToSet(middle(f), plainSet, 0, n0 - 1), dg = DistanceToSet(middle(g), plainSet, 0, n0 - 1);
    const std::vector<TENG_Point>& far = df > dg ? f : g;
    std::vector<TENG_Point> piece = mid;
    // The first and last point of the far side are the chain's own end points, already present in
    // mid, so they are left out to avoid edges of no length.
    piece.insert(piece.end(), far.begin() + 1, far.end() - 1);
    (void)p1;
    (void)p2;
    AppendPolygon(plainSet, piece);
    return true;
}
}  // namespace TENG_BandShape_impl

using namespace TENG_BandShape_impl;

// Tells whether a spath bounds a simple outside or a hole, by comparing the winding of the whole
// set just to either side of one of its edges. A negative spath asks about the set together, using
// an edge of spath 0. Returns 0 when neither case fits, and outer is then left unchanged.
int spath_winding_class(const TENG_SpathSet& set, int spath, int& outer) {
    if (set.nspaths <= 0 || spath >= set.nspaths) return 0;
    const int s = spath >= 0 ? spath : 0;
    std::vector<TENG_Point> pts;
    const double tol = SetTol(set);
    Polyline(set, s, tol, pts);
    const std::size_t n = pts.size();
    if (n < 3) return 0;
    std::size_t longest = 0;
    double l2 = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = TENG_Len2(pts[(i + 1) % n] - pts[i]);
        if (d > l2) {
            l2 = d;
            longest = i;
        }
    }
    if (!(l2 > 0)) return 0;
    const TENG_Box b = Box(set, s);
    const double ext = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    const double len = std::sqrt(l2);
    // The two test points stay close to the edge's middle. With an edge of 20 and an extent of
    // 100, eps is min(2, 0.01) = 0.01. The longest edge is used because its middle lies farthest
    // from its own corners.
    const double eps = std::min(0.1 * len, 1e-4 * std::max(ext, 1e-12));
    const TENG_Point a = pts[longest], e = pts[(longest + 1) % n];
    const TENG_Point m = 0.5 * (a + e), d = (1.0 / len) * (e - a), left{-d.y, d.x};
    // The spath's inner side: for one spath of a set its own inside (its
    // left when it turns counter-clockwise); for all spaths together, which
    // are region contours, the region's side, their left. The windings of
    // the whole set on both sides of it there.
    const bool ccw = spath < 0 || CounterClockwise(set, s);
    const TENG_Point innerSide = ccw ? m + eps * left : m - eps * left;
    const TENG_Point outerSide = ccw ? m - eps * left : m + eps * left;
    const int wi = Winding(innerSide, set, 0, set.nspaths - 1, tol);
    const int wo = Winding(outerSide, set, 0, set.nspaths - 1, tol);
    // Winding 1 inside against 0 outside is an outer contour, the reverse a hole. Anything else,
    // such as 2 against 1 where pieces overlap, is not classified.
    if ((wi == 1 || wi == -1) && wo == 0) {
        outer = 1;
        return 1;
    }
    if (wi == 0 && (wo == 1 || wo == -1)) {
        outer = 0;
        return 1;
    }
    return 0;
}

// Reduces a band to the pieces that belong to the run from startArc to endArc and leaves touch and
// hole bits in their marks. Marks that are not zero on entry mean that the piece was taken before.
// Returns 1 when done, 0 when the pieces cannot be sorted, and -1 when the deciding probe does not
// meet exactly one candidate. After 0 or -1 the marks may already have been changed.
int trim_band_pieces(TENG_SpathSet& band, TENG_Context& c, int spath, int startArc, int endArc, int sideFlag,
                     int joinFlag, TENG_SpathSet& work) {
    const int touchValue = sideFlag ? 2 : 1;
    if (band.nspaths <= 0) return 0;
    if (band.nspaths == 1) {
        if (band.Spath(0).mark == 0) {
            // A lone piece needs no probe. Unmarked, it takes this side's value; marked before, it
            // is dropped, so a result of 1 can come with an empty band.
            band.Spath(0).mark = static_cast<std::int16_t>(touchValue);
        } else {
            band.nspaths = 0;
            band.spaths.count = 0;
            band.nclip = 0;
        }
        return 1;
    }
    const double t = SetTol(band);
    bool hadMarks = false;
    for (int s = 0; s < band.nspaths; ++s)
        if (band.Spath(s).mark != 0) {
            hadMarks = true;
            // Older marks shrink to the single bit kKept, so that their touch values do not mix
            // with what the probes below find.
            band.Spath(s).mark = kKept;
        }
    const TENG_Point start = ArcPoint(c, startArc), end = ArcPoint(c, endArc);
    // Equal arcs mean a run that goes all the way round its spath and has one end point instead of
    // two.
    const bool twoEnds = endArc != startArc;
    const double dist = 0.1 * t;
    bool vertical = false;
    ProbeAt(band, start, t, false, touchValue, nullptr, dist);
    if (twoEnds) ProbeAt(band, end, t, false, touchValue, nullptr, dist);
    auto countTouching = [&]() {
        int k = 0;
        for (int s = 0; s < band.nspaths; ++s)
            if (band.Spath(s).mark & kTouch) ++k;
        return k;
    };
    int touching = countTouching();
    for (int s = 0; s < band.nspaths; ++s) {
        int outer = 0;
        // Every piece must be classified before the touching holes can be looked for; a single
        // piece that fits neither class ends the trimming.
        if (!spath_winding_class(band, s, outer)) return 0;
        if (!outer) band.Spath(s).mark = static_cast<std::int16_t>(band.Spath(s).mark | kHole);
    }
    if (touching == 0) {
        // The vertical probes run only when the horizontal ones met nothing. The direction is
        // remembered, because the deciding probe further down has to use the same one.
        vertical = true;
        ProbeAt(band, start, t, true, touchValue, nullptr, dist);
        if (twoEnds) ProbeAt(band, end, t, true, touchValue, nullptr, dist);
        touching = countTouching();
        if (touching == 0) return 0;
    }
    auto touchingHole = [&]() {
        int last = -1;
        for (int s = 0; s < band.nspaths; ++s)
            if ((band.Spath(s).mark & kTouch) && (band.Spath(s).mark & kHole) && !(band.Spath(s).mark & kRemove))
                last = s;
        return last;
    };
    if (touching > 1) {
        const double gap = std::sqrt(TENG_Len2(end - start));
        // Joining needs two or three touching pieces, no touching hole and ends that lie apart.
        // Half the distance between the ends limits the square, so that a patch at one end does
        // not reach the other.
        if (joinFlag && touchingHole() < 0 && gap > 1e-10 && touching < 4) {
            JoinTouchingPieces(band, gap / 2, touching, work);
            if (touching < countTouching()) {
                // Pieces marked for removal still carry their marks.
                int k = 0;
                for (int s = 0; s < band.nspaths; ++s)
                    if ((band.Spath(s).mark & kTouch) && !(band.Spath(s).mark & kRemove)) ++k;
                touching = k;
            }
        }
        if (touching > 1 && (joinFlag || touchingHole() >= 0)) {
            // Decide by a probe at 0.42 of the run's length.
            TENG_Position from = arc_position(c.arcs[startArc]);
            const TENG_Position to = arc_position(c.arcs[endArc]);
            const double eC = c.CoordTol();
            if (!twoEnds) {
                double d = 10 * eC;
                TENG_Position moved;
                // A run with one end starts a little way along, at ten coordinate tolerances, and
                // its length is that of the whole spath.
                advance_position(c, spath, from, d, moved);
                from = moved;
            }
            double runLen = twoEnds ? arc_length_between(c, spath, from, to) : 0.0;
            if (!twoEnds) {
                for (int k = 0; k < c.CSpath(spath).nsegs; ++k) runLen += TENG_SegmentLength(c, c.CSpath(spath).first_seg + k);
            }
            // For a run of length 50 the probe sits 21 along from its start.
            double d = 0.42 * runLen;
            TENG_Position at;
            advance_position(c, spath, from, d, at);
            const TENG_Point p = point_at_position(c, spath, at.seg, at.piece, at.l);
            // The touch bits are cleared and only the pieces that had them are probed again, so a
            // piece that did not touch the run's ends cannot win here. Exactly one must be met.
            std::vector<char> before(static_cast<std::size_t>(band.nspaths), 0);
            for (int s = 0; s < band.nspaths; ++s) {
                TENG_Spath& sp = band.Spath(s);
                if ((sp.mark & kTouch) && !(sp.mark & kRemove)) before[static_cast<std::size_t>(s)] = 1;
                sp.mark = static_cast<std::int16_t>(sp.mark & ~kTouch);
            }
            if (ProbeAt(band, p, t, vertical, touchValue, &before, dist) != 1) return -1;
            touching = 1;
        }
    }
    // Outer pieces that touch nothing go, except the innermost one that
    // holds a touching hole.
    int outers = 0;
    // Holes and pieces already marked for removal do not count. With a single outer piece left
    // there is nothing to choose between.
    for (int s = 0; s < band.nspaths; ++s)
        if (!(band.Spath(s).mark & (kHole | kRemove))) ++outers;
    if (outers > 1) {
        const int hole = touchingHole();
        int kept = -1;
        std::vector<int> removedOuters;
        for (int s = 0; s < band.nspaths; ++s) {
            TENG_Spath& sp = band.Spath(s);
            if ((sp.mark & (kHole | kRemove | kTouch))) continue;
            if (hole >= 0 && SpathContainsSpath(band, s, hole)) {
                // Finds the innermost outer round the touching hole in any order of the pieces. If
                // A holds B and B holds the hole, A first gives way to B when B comes up; with B
                // first, A fails this test and is marked below.
                if (kept < 0 || SpathContainsSpath(band, kept, s)) {
                    if (kept >= 0) removedOuters.push_back(kept), band.Spath(kept).mark |= kRemove;
                    kept = s;
                    continue;
                }
            }
            sp.mark = static_cast<std::int16_t>(sp.mark | kRemove);
            removedOuters.push_back(s);
        }
        // A touching hole must have an outer piece round it; without one the band cannot be
        // formed.
        if (hole >= 0 && kept < 0) return 0;
        for (int s = 0; s < band.nspaths; ++s) {
            TENG_Spath& sp = band.Spath(s);
            if (!(sp.mark & kHole) || (sp.mark & (kTouch | kRemove))) continue;
            bool drop = false;
            // Holes that do not touch follow the outers: one goes when it lies outside the kept
            // outer or inside a removed one.
            if (kept >= 0 && !SpathContainsSpath(band, kept, s)) drop = true;
            for (int r : removedOuters)
                if (!drop && r != kept && SpathContainsSpath(band, r, s)) drop = true;
            if (drop) sp.mark = static_cast<std::int16_t>(sp.mark | kRemove);
        }
    }
    if (hadMarks) {
        bool all = true;
        for (int s = 0; s < band.nspaths; ++s) {
            const int m = band.Spath(s).mark;
            // When each piece was either taken before or is going anyway, the band brings nothing
            // new and is emptied. Otherwise just the holes taken before that do not touch this run
            // are dropped.
            if (!(m & (kKept | kRemove))) all = false;
        }
        for (int s = 0; s < band.nspaths; ++s) {
            TENG_Spath& sp = band.Spath(s);
            if (all || ((sp.mark & kHole) && !(sp.mark & kTouch) && (sp.mark & kKept)))
                sp.mark = static_cast<std::int16_t>(sp.mark | kRemove);
        }
    }
    RemoveMarked(band, kRemove);
    // After the removal the marks hold nothing but touch and hole bits, the form that
    // shape_band_by_bisectors reads.
    for (int s = 0; s < band.nspaths; ++s)
        band.Spath(s).mark = static_cast<std::int16_t>(band.Spath(s).mark & ~(kKept | kRemove));
    return 1;
}

void add_square_spath(TENG_SpathSet& set, TENG_Point centre, double side, int orientation) {
    const double h = side / 2;
    std::vector<TENG_Point> pts = {{centre.x - h, centre.y - h},
                                   {centre.x + h, centre.y - h},
                                   {centre.x + h, centre.y + h},
                                   {centre.x - h, centre.y + h}};
    // The corners are listed counter-clockwise, so a negative orientation turns the square
    // clockwise. A centre of (1, 1) with side 0.06 gives corners at 0.97 and 1.03.
    if (orientation < 0) std::reverse(pts.begin(), pts.end());
    AppendPolygon(set, pts);
    // 4 is the value of the hole bit kHole.
    set.Spath(set.nspaths - 1).mark = 4;
}

// Adds a rectangle along the segment, longer than it by lengthExtra in all, half of that at each
// end. Points 1 apart with 0.06 for both extra length and width give a box 1.06 by 0.06.
void add_segment_box(TENG_SpathSet& set, TENG_Point a, TENG_Point b, double lengthExtra, double width) {
    const TENG_Point d = a - b;
    const double len = std::sqrt(TENG_Len2(d));
    // Points that coincide give no direction for the box, and dividing by len would fail, so a
    // square takes its place.
    if (len < 1e-10) {
        add_square_spath(set, 0.5 * (a + b), std::max(len + lengthExtra, width), 1);
        return;
    }
    const TENG_Point u = (1.0 / len) * d, n{-u.y, u.x};
    const double hl = (len + lengthExtra) / 2, hw = width / 2;
    const TENG_Point m = 0.5 * (a + b);
    AppendPolygon(set, {m - hl * u - hw * n, m + hl * u - hw * n, m + hl * u + hw * n, m - hl * u + hw * n});
}

// Unites pieces that meet at points into one spath by laying squares over the weak places. Returns
// 1 when set was replaced by the result, -1 when there is nothing to patch and 0 when it gives up;
// set is changed only in the first case. A flag other than zero reverses the resulting spath.
int close_touching_pieces(TENG_SpathSet& set, int flag, int countLimit, TENG_SpathSet& work) {
    // The points where the pieces cross or touch.
    std::vector<TENG_Point> meet;
    for (int i = 0; i < set.nspaths; ++i)
        for (int j = i + 1; j < set.nspaths; ++j) MeetingPoints(set, i, j, 0.0001, meet);
    if (meet.empty()) return -1;
    // Twice the limit is allowed because one place can be listed more than once. With a limit of
    // 10, more than 20 points end the attempt before any uniting is done.
    if (static_cast<int>(meet.size()) > 2 * countLimit) return 0;
    const double t = SetTol(set);
    LocalSet in;
    in.dot_len = set.dot_len;
    copy_spaths(in, set, 0, -1);
    work.Clear();
    work.dot_len = set.dot_len;
    {
        FixedTolerance fixed(in, work, 0.0001);
        if (!simplify_path(in, work, 0, 1, 1, 1, nullptr, 1) || work.nspaths == 0) return 0;
        // Patches turn the way the united pieces do, so that they add to them.
        const int orientation = CounterClockwise(work, 0) ? 1 : -1;
        int squares = 0;
        for (const TENG_Point& p : meet) {
            // Only places where at most one piece covers the point are patched.
            const int w = Winding(p, work, 0, work.nspaths - 1, 0.0001);
            if (w >= 2 || w <= -2) continue;
            if (++squares > countLimit) return 0;
            in.Clear();
            copy_spaths(in, work, 0, -1);
            // Each square is united with the result of the one before, so the winding test for the
            // next point sees the patches already laid and can skip a place listed twice.
            add_square_spath(in, p, 2 * t, orientation);
            work.Clear();
            if (!simplify_path(in, work, 0, 1, 1, 1, nullptr, 1) || work.nspaths == 0) return 0;
        }
        if (squares == 0) return -1;
        if (work.nspaths > 1) DropSmallPieces(set, work, t);
    }
    if (work.nspaths != 1) return 0;
    const double tol = set.tol, dot = set.dot_len;
    set.Clear();
    set.tol = tol;
    set.dot_len = dot;
    // copy_spath_whole appends after spaths.count, so this counter must be zero for the copy to
    // become spath 0; nspaths is then raised by hand.
    set.spaths.count = 0;
    copy_spath_whole(work, 0, flag ? 1 : 0, set);
    ++set.nspaths;
    return 1;
}

int separate_touching_spaths(TENG_SpathSet& set, int countLimit, TENG_SpathSet& work, TENG_SpathSet& other) {
    if (set.nspaths < 2) return set.nspaths == 1 ? 1 : 0;
    std::vector<TENG_Point> meet;
    // Only the first two spaths are compared for meeting points, although all of them go into the
    // operation below.
    MeetingPoints(set, 0, 1, 0.0001, meet);
    if (meet.empty()) return set.nspaths == 1 ? 1 : 0;
    if (static_cast<int>(meet.size()) > 2 * countLimit) return 0;
    const double t = SetTol(set);
    other.Clear();
    other.dot_len = set.dot_len;
    copy_spaths(other, set, 0, -1);
    // nclip records where the original spaths end. It must be set before the first square is
    // added, so that the patches form the second group.
    other.nclip = other.nspaths;
    for (std::size_t i = 0; i < meet.size(); ++i) {
        add_square_spath(other, meet[i], 2 * t, 1);
        // Successive meeting points nearer than ten tolerances, 0.3 for t = 0.03, are also bridged
        // by a box, so that no sliver is left between their squares.
        if (i + 1 < meet.size() && TENG_Len2(meet[i + 1] - meet[i]) < 100 * t * t)
            add_segment_box(other, meet[i + 1], meet[i], 2 * t, 2 * t);
    }
    work.Clear();
    work.dot_len = set.dot_len;
    {
        FixedTolerance fixed(other, work, 0.0001);
        if (!simplify_path(other, work, 1, 1, 1, 3, nullptr, 1) || work.nspaths == 0) return 0;
        DropSmallPieces(set, work, t);
    }
    // The set is replaced only when a single spath comes out; until then it has not been touched.
    if (work.nspaths != 1) return 0;
    const double tol = set.tol, dot = set.dot_len;
    set.Clear();
    set.tol = tol;
    set.dot_len = dot;
    copy_spaths(set, work, 0, -1);
    return 1;
}

int probe_crossings(const TENG_SpathSet& contour, int spath, TENG_Point a1, TENG_Point b1, TENG_Point a2,
                    TENG_Point b2, int expected) {
    std::vector<TENG_Point> pts;
    Polyline(contour, spath, SetTol(contour), pts);
    const std::size_t n = pts.size();
    int c1 = 0, c2 = 0;
    for (std::size_t i = 0; i < n && n > 1; ++i) {
        const TENG_Point p = pts[i], q = pts[(i + 1) % n];
        // Each probe's count stops at 4, and the loop ends once the sum reaches expected. One edge
        // can cross both probes, so with expected = 1 the result may be 2; compare it as a lower
        // bound and not for equality.
        if (c1 < 4 && SegmentsCross(p, q, a1, b1)) ++c1;
        if (c2 < 4 && SegmentsCross(p, q, a2, b2)) ++c2;
        if (c1 + c2 >= expected) break;
    }
    return c1 + c2;
}

int chain_in_contour(const TENG_SpathSet& contour, int spath, TENG_Point p, TENG_Point q) {
    const double t = SetTol(contour);
    // A point counts as on the contour when it lies within the tolerance of it, or when a small
    // cross of that reach round the point is crossed by it. Both end points must pass.
    auto onContour = [&](TENG_Point x) {
        return SpathMeetsSegment(contour, spath, x, x, t) ||
               probe_crossings(contour, spath, {x.x - t, x.y}, {x.x + t, x.y}, {x.x, x.y - t}, {x.x, x.y + t}, 1) > 0;
    };
    return onContour(p) && onContour(q) ? 1 : 0;
}

// Appends to plainSet the shapes that split the band midway between its contours, and reports how
// many are to be intersected, how many cut out and how many holes got no curve. Returns 0 on
// failure; an empty band is a success with all counts zero.
int shape_band_by_bisectors(TENG_Context& c, TENG_Point p1, TENG_Point p2, TENG_SpathSet& band, TENG_SpathSet& plainSet,
                            const TENG_ShapingPieces& counts, const TENG_ShapingWork& work) {
    int& P = counts.intersect;
    int& Q = counts.cut_out;
    int& q = counts.unchained_holes;
    TENG_SpathSet& w1 = work.contours;
    TENG_SpathSet& w2 = work.patched;
    TENG_SpathSet& w3 = work.patching;
    P = Q = q = 0;
    if (band.nspaths == 0) return 1;
    // Number of spaths that were in plainSet's first group before anything is appended;
    // CentreLinePiece measures against these.
    const int n0 = plainSet.nclip > 0 ? plainSet.nclip : plainSet.nspaths;
    // T is the last piece that touches the run and O the last that is not a hole; they can be the
    // same piece. Both are needed to choose between the three cases below.
    int T = -1, O = -1;
    for (int s = 0; s < band.nspaths; ++s) {
        const int m = band.Spath(s).mark;
        if (m & kTouch) T = s;
        if (!(m & kHole)) O = s;
    }
    if (T < 0 || O < 0) return 0;
    ShapingBuilders& builders = work_record<ShapingBuilders>(c);
    TENG_Voronoi& v = builders.builders[0];
    TENG_Voronoi& kept = builders.builders[1];
    const double tol = SetTol(band);
    // Contours in the builder's orientation.
    auto input = [&](std::initializer_list<std::pair<int, bool>> list) {
        w1.Clear();
        w1.tol = band.tol;
        w1.dot_len = band.dot_len;
        for (const auto& e : list) AddOriented(band, e.first, e.second, w1);
    };
    std::vector<char> handled(static_cast<std::size_t>(band.nspaths), 0);
    handled[static_cast<std::size_t>(T)] = handled[static_cast<std::size_t>(O)] = 1;
    // The piece touches from one side only and is no hole: its own contour is cut at p1 and p2,
    // and the chain between them halves the band. Further holes are not looked at in this case.
    if ((band.Spath(T).mark & kTouch) != kTouch && !(band.Spath(T).mark & kHole)) {
        // The centre line of the band between the run's ends.
        input({{T, true}});
        if (!chain_in_contour(w1, 0, p1, p2)) return 0;
        v.vor_reset();
        if (!v.vor_add_spaths(w1, 0, 0, 0.03) || v.vor_cut_contour(p1, p2, tol, nullptr, nullptr) != 1 ||
            !v.vor_solve(1, 0))
            return 0;
        // input placed the touching piece alone in w1, so it is spath 0 there and no longer T.
        if (!CentreLinePiece(v, w1, 0, p1, p2, plainSet, n0, w2)) return 0;
        Q = 1;
        return 1;
    }
    bool solved = false;
    if (T != O) {
        // The closed curve midway between the two contours.
        input({{O, true}, {T, false}});
        v.vor_reset();
        solved = v.vor_add_spaths(w1, 0, 0, 0.03) && v.vor_add_spaths(w1, 1, 1, 0.03) && v.vor_solve(2, 0);
        if (!solved) return 0;
        if (!WriteClosedChain(v, plainSet)) return 0;
        P = 1;
        // Keeps the solved diagram of the two contours, because each hole below is added to it
        // afresh.
        v.vor_copy(kept);
    } else {
        // A single piece touched from both sides needs no dividing, so the counts stay zero and
        // the band is used as it is.
        if (band.nspaths == 1) return 1;
        input({{T, true}});
        v.vor_reset();
        solved = v.vor_add_spaths(w1, 0, 0, 0.1) && v.vor_solve(0, 0);
        if (!solved) {
            w2.Clear();
            w2.tol = band.tol;
            copy_spaths(w2, w1, 0, -1);
            if (close_touching_pieces(w2, 0, 10, w3) == 1) {
                v.vor_reset();
                solved = v.vor_add_spaths(w2, 0, 0, 0.1) && v.vor_solve(0, 0);
            }
        }
        if (!solved) return 0;
        v.vor_copy(kept);
    }
    // Every further hole: the curve that separates it from the others is cut
    // out around it.
    TENG_Box all;
    spaths_bounds(band, 0, -1, all, 1);
    int pieces = 0;
    for (int s = 0; s < band.nspaths; ++s) {
        if (handled[static_cast<std::size_t>(s)] || (band.Spath(s).mark & kHole) == 0) continue;
        bool ok = false;
        for (int tryNo = 0; tryNo < 2 && !ok; ++tryNo) {
            w1.Clear();
            w1.tol = band.tol;
            AddOriented(band, s, false, w1);
            if (tryNo == 1 && close_touching_pieces(w1, 1, 10, w3) != 1) break;
            // Adding a hole changes v, so the base diagram is copied back first. Each hole is thus
            // solved against the base contours alone and not against the holes before it.
            kept.vor_copy(v);
            ok = v.vor_add_spaths(w1, 0, 0, 0.03) && v.vor_solve(3, 0) && WriteClosedChain(v, plainSet);
        }
        if (ok) {
            ++pieces;
            continue;
        }
        if (band.nspaths < 21) {
            const TENG_Box hb = Box(band, s);
            // A hole without a curve is reported only when it matters for the size of the band. In
            // a band 100 by 20, a hole 8 by 3 counts, since 3 exceeds a tenth of the height though
            // 8 does not exceed a tenth of the width.
            if (hb.xmax - hb.xmin > 0.1 * (all.xmax - all.xmin) || hb.ymax - hb.ymin > 0.1 * (all.ymax - all.ymin)) ++q;
        }
    }
    Q += pieces;
    return 1;
}

namespace TENG_BandShape_impl {
// The place on a closed polyline nearest to p: segment index and parameter.
void NearestOnPolyline(const std::vector<TENG_Point>& pts, TENG_Point p, std::size_t& seg, double& t, double& d2) {
    const std::size_t n = pts.size();
    d2 = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        const TENG_Point a = pts[i], b = pts[(i + 1) % n], d = b - a;
        const double l2 = TENG_Len2(d);
        const double u = l2 > 0 ? std::clamp(TENG_Dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
        const double e = TENG_Len2(p - (a + u * d));
        // The strict comparison lets the first of equally near places win, so a vertex is usually
        // given as the end of one edge (t = 1) and not as the start of the next. Callers must
        // accept both forms.
        if (e < d2) {
            d2 = e;
            seg = i;
            t = u;
        }
    }
}

// The stretch of a closed polyline from place (sa, ta) forward to (sb, tb),
// both ends included.
void Stretch(const std::vector<TENG_Point>& pts, std::size_t sa, double ta, std::size_t sb, double tb,
             std::vector<TENG_Point>& out) {
    const std::size_t n = pts.size();
    auto at = [&](std::size_t s, double t) { return pts[s] + t * (pts[(s + 1) % n] - pts[s]); };
    out.clear();
    out.push_back(at(sa, ta));
    // Places on the same edge in forward order need no vertices between them. With tb before ta on
    // that edge, the path goes the whole way round instead. On a square, from the middle of edge 0
    // to the middle of edge 2, the result is that point, vertices 1 and 2, and the end.
    if (sa == sb && tb >= ta) {
        out.push_back(at(sb, tb));
        return;
    }
    for (std::size_t k = (sa + 1) % n, steps = 0; steps < n; k = (k + 1) % n, ++steps) {
        out.push_back(pts[k]);
        if (k == sb) break;
    }
    out.push_back(at(sb, tb));
}

// Moves a place along a closed polyline by a length (backwards when
// negative); the length actually moved is returned.
double MoveAlong(const std::vector<TENG_Point>& pts, std::size_t& seg, double& t, double length) {
    const std::size_t n = pts.size();
    auto len = [&](std::size_t s) { return std::sqrt(TENG_Len2(pts[(s + 1) % n] - pts[s])); };
    double moved = 0;
    if (length >= 0) {
        // The step count is bounded, so a length greater than the outline does not loop for ever.
        // With edges of 10, starting at t = 0.7 and moving 5, the first edge gives 3 and the place
        // ends at t = 0.2 on the next.
        for (std::size_t steps = 0; steps <= n; ++steps) {
            const double L = len(seg), room = (1 - t) * L;
            if (moved + room >= length) {
                t += L > 0 ? (length - moved) / L : 0;
                return length;
            }
            moved += room;
            seg = (seg + 1) % n;
            t = 0;
        }
    } else {
        length = -length;
        for (std::size_t steps = 0; steps <= n; ++steps) {
            const double L = len(seg), room = t * L;
            if (moved + room >= length) {
                t -= L > 0 ? (length - moved) / L : 0;
                return -length;
            }
            moved += room;
            seg = (seg + n - 1) % n;
            t = 1;
        }
    }
    return moved;
}

void AppendOpenPolyline(TENG_SpathSet& set, const std::vector<TENG_Point>& pts, bool closed) {
    set.NewSpath();
    const int s = set.nspaths - 1;
    // An open polyline has one edge fewer than points. The list must not be empty, since size() -
    // 1 would wrap round.
    const std::size_t last = closed ? pts.size() : pts.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const TENG_Point a = pts[i], b = pts[(i + 1) % pts.size()];
        // Edges of no length are skipped, so the new spath may end up without segments;
        // run_outline_chain checks for this.
        if (TENG_Len2(b - a) <= 0) continue;
        TENG_LinePart l;
        set.AppendLine(make_line_part(l, a, b), s, set.Spath(s).nsegs);
        ++set.Spath(s).nsegs;
    }
    set.Spath(s).open = closed ? 0 : 1;
}

// The set a run's outline is traced into, kept with the context from one band
// to the next: a set of the band sizes made anew for every band cost more
// than the tracing (its tables taken from and given back to the heap).
struct OutlineSet : TENG_WorkRecord {
    LocalSet set;
};

// The kept outline set, empty and with the settings of a new set but for the
// chain's tolerances.
TENG_SpathSet& KeptOutlineSet(TENG_Context& c, const TENG_SpathSet& chain) {
    TENG_SpathSet& s = work_record<OutlineSet>(c).set;
    // The record outlives the band, so a field that the tracing changes would carry over into the
    // next run unless it is reset here. A field added to the set that tracing writes needs a line
    // here as well.
    s.Clear();
    s.tol = chain.tol;
    s.dot_len = chain.dot_len;
    s.labelling_fallback = 0;
    s.same_side_tol = -1.0;
    s.opposite_side_tol = -1.0;
    for (double& e : s.extent) e = 0;
    s.second_attempt = 0;
    s.overworked = 0;
    return s;
}

// The outline of the spreading object's region through the run as a closed
// polyline (no point repeated at its end), or false.
bool TraceRunOutline(int spreading, TENG_Context& c, const TENG_SpathSet& chain, int spath, int firstArc, int stamp,
                     std::vector<TENG_Point>& pts) {
    pts.clear();
    TENG_SpathSet& contour = KeptOutlineSet(c, chain);
    int walked = 0;
    if (!trace_region_contour({spreading, spath, firstArc, stamp}, c, contour, walked, {nullptr, 0}) ||
        contour.nspaths == 0)
        return false;
    // Curves are flattened to the chain's own tolerance: finer steps only add
    // short segments, whose inner joins a band as wide as a trap cannot
    // clean, and so stroke pieces to unite.
    Polyline(contour, contour.nspaths - 1, SetTol(chain), pts);
    // The list is used as a cycle, and a repeated start point would add an edge of no length.
    if (pts.size() > 1 && TENG_Len2(pts.back() - pts.front()) <= 0) pts.pop_back();
    return true;
}
}  // namespace TENG_BandShape_impl

// Appends to chain the part of the region's outline that follows the run, lengthened by reach at
// both ends, or the outline as a closed spath when the extensions meet. Returns 0 when the outline
// cannot be traced or the run's ends do not lie on it.
int run_outline_chain(int spreading, TENG_Context& c, TENG_SpathSet& chain, const TENG_ArcRun& arcs, double reach,
                      int& closed, int stamp, TENG_RunOutline* outline) {
    const int spath = arcs.spath, firstArc = arcs.first_arc, endArc = arcs.end_arc;
    closed = 0;
    std::vector<TENG_Point> pts;
    // A remembered outline is reused only for the same object, spath, first arc and tolerances.
    // The end arc is not compared, because the outline is that of the whole region and does not
    // depend on it. A failed trace is remembered as -1, so it is not repeated.
    if (outline && outline->traced != 0 && outline->spreading == spreading && outline->spath == spath &&
        outline->firstArc == firstArc && outline->tol == chain.tol && outline->dot == chain.dot_len) {
        if (outline->traced < 0) return 0;
        pts = outline->pts;
    } else {
        const bool traced = TraceRunOutline(spreading, c, chain, spath, firstArc, stamp, pts);
        if (outline) *outline = {spreading, spath, firstArc, chain.tol, chain.dot_len, traced ? 1 : -1, pts};
        if (!traced) return 0;
    }
    if (pts.size() < 3) return 0;
    double total = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) total += std::sqrt(TENG_Len2(pts[(i + 1) % pts.size()] - pts[i]));
    const TENG_Point S = ArcPoint(c, firstArc), E = ArcPoint(c, endArc);
    // The ends must lie within ten tolerances of the outline, and at least 1e-6 is allowed; with
    // c.tol = 0.001 the limit is 0.01. The value is squared to match the distances it is compared
    // with.
    const double near2 = std::max(100 * c.tol * c.tol, 1e-12);
    std::size_t ss = 0, se = 0;
    double ts = 0, te = 0, ds = 0, de = 0;
    NearestOnPolyline(pts, S, ss, ts, ds);
    if (ds > near2) return 0;
    // The chain runs the way the run does.
    TENG_Point at{}, tangent{};
    if (!tangent_at_position(c, spath, arc_position(c.arcs[firstArc]), at, tangent)) return 0;
    if (TENG_Dot(tangent, pts[(ss + 1) % pts.size()] - pts[ss]) < 0) {
        // Reversing renumbers the edges, so the start must be located again; the end is located
        // only after this for the same reason.
        std::reverse(pts.begin(), pts.end());
        NearestOnPolyline(pts, S, ss, ts, ds);
    }
    NearestOnPolyline(pts, E, se, te, de);
    if (de > near2) return 0;
    double run = total;
    if (firstArc != endArc) {
        std::vector<TENG_Point> stretch;
        Stretch(pts, ss, ts, se, te, stretch);
        run = 0;
        for (std::size_t i = 1; i < stretch.size(); ++i) run += std::sqrt(TENG_Len2(stretch[i] - stretch[i - 1]));
    }
    std::vector<TENG_Point> out;
    // With an outline of 100, a run of 70 and a reach of 15, the extensions use up the remaining
    // 30 and the chain closes. Below this limit they cannot pass each other, so the open case
    // always has a gap.
    if (firstArc == endArc || run + 2 * reach >= total - c.CoordTol()) {
        // The extensions meet: the whole outline from the run's start.
        closed = 1;
        Stretch(pts, ss, ts, ss, ts, out);
        if (ts > 0 || out.size() < 3) {
            out.clear();
            out.push_back(pts[ss] + ts * (pts[(ss + 1) % pts.size()] - pts[ss]));
            for (std::size_t k = 1; k <= pts.size(); ++k) out.push_back(pts[(ss + k) % pts.size()]);
        }
        out.pop_back();
        AppendOpenPolyline(chain, out, true);
        return chain.Spath(chain.nspaths - 1).nsegs > 0 ? 1 : 0;
    }
    // The start moves backwards and the end forwards, against and along the direction fixed above.
    MoveAlong(pts, ss, ts, -reach);
    MoveAlong(pts, se, te, reach);
    Stretch(pts, ss, ts, se, te, out);
    AppendOpenPolyline(chain, out, false);
    return chain.Spath(chain.nspaths - 1).nsegs > 0 ? 1 : 0;
}

// Sets the run's start and end points, moving them outwards over neighbouring arcs that still
// separate the spreading object from the one opposite the first arc or from a listed receiver. It
// reads closed and the receivers from info, so these must be set before the call.
void run_end_points(int spreading, TENG_Context& c, int spath, int firstArc, int endArc, double reach,
                    TENG_ShapingInfo& info, int stamp) {
    (void)reach;
    (void)stamp;
    const TENG_Arc& fa = c.arcs[firstArc];
    const int r = arc_side_object(c, fa, 'r'), l = arc_side_object(c, fa, 'l');
    const int other = r == spreading ? l : r;
    auto receiving = [&](int v) {
        if (v == other) return true;
        for (int i = 0; i < info.nreceivers && i < 2; ++i)
            if (info.receivers[i] != 0 && v == info.receivers[i]) return true;
        return false;
    };
    auto along = [&](int arc) {
        const TENG_Arc& x = c.arcs[arc];
        const int xr = arc_side_object(c, x, 'r'), xl = arc_side_object(c, x, 'l');
        // The spreading object may lie on either side of an arc, so both arrangements are tested.
        return (xr == spreading && receiving(xl)) || (xl == spreading && receiving(xr));
    };
    const int count = c.CSpath(spath).arc_count;
    info.start = {fa.x, fa.y};
    if (info.nreceivers > 0 && info.receivers[0] != 0) {
        int a = firstArc;
        for (int k = 0; k < count; ++k) {
            const int p = prev_arc(c, spath, a);
            // Stops at the run's other end, so a walk on a closed spath does not run through the
            // run itself; the arc count bounds it as well.
            if (p < 0 || p == endArc || !along(p)) break;
            a = p;
        }
        info.start = {c.arcs[a].x, c.arcs[a].y};
    }
    info.end = {c.arcs[endArc].x, c.arcs[endArc].y};
    if (!info.closed && info.nreceivers > 1 && info.receivers[1] != 0) {
        int e = endArc;
        for (int k = 0; k < count; ++k) {
            // An arc carries its starting point, so the end is the point of the first arc that no
            // longer qualifies: if arc 6 does and arc 7 does not, the point of arc 7 is taken.
            if (e == firstArc || !along(e)) break;
            const int n = next_arc(c, spath, e);
            if (n < 0) break;
            e = n;
        }
        info.end = {c.arcs[e].x, c.arcs[e].y};
    }
}
