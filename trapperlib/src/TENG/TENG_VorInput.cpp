// Contour input of the Voronoi builder: spaths become contours of sites
// (segments in order, a point site at every reflex vertex, chamfers at sharp
// reflex corners), closed at their closing vertex, untangled where a short
// edge or a chamfer lets its neighbours cross, and cut into two open chains
// for the centre line between two boundary points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "TENG/TENG_Parts.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Smooth.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Voronoi.h"

namespace {

inline double VecLength(double x, double y) { return std::sqrt(x * x + y * y); }

// A site shorter than 1e-50 gets the direction (1, 0) instead of a division by its length. The
// pair therefore still has unit length, which the cross and dot products of site directions rely
// on when they are compared with fixed limits.
inline void SetSiteDirection(TENG_VorSite& s) {
    const double dx = s.ex - s.sx, dy = s.ey - s.sy;
    const double l = VecLength(dx, dy);
    if (l < 1e-50) {
        s.ux = 1;
        s.uy = 0;
    } else {
        s.ux = dx / l;
        s.uy = dy / l;
    }
}

inline double SiteLength(const TENG_VorSite& s) { return VecLength(s.ex - s.sx, s.ey - s.sy); }

// Head and tail are indices of boundary pieces, and 0 counts as an index, so the zero fill is not
// enough: -1 marks a site that has no pieces yet.
TENG_VorSite SegmentSite(double ax, double ay, double bx, double by) {
    TENG_VorSite s{};
    s.sx = ax;
    s.sy = ay;
    s.ex = bx;
    s.ey = by;
    s.flags = TENG_VorSegment;
    s.head = s.tail = -1;
    s.open = -2;
    SetSiteDirection(s);
    return s;
}

// Start and end coincide and flags stay zero, which is what tells a point site from a segment. The
// direction (1, 0) is the same one a segment without length gets.
TENG_VorSite PointSite(double x, double y) {
    TENG_VorSite s{};
    s.sx = s.ex = x;
    s.sy = s.ey = y;
    s.ux = 1;
    s.head = s.tail = -1;
    s.open = -2;
    return s;
}

}  // namespace

int TENG_Voronoi::AppendSite(const TENG_VorSite& s) {
    sites.Append(s);
    return sites.count - 1;
}

// Closes the gap by moving the tail down, so the order of the remaining sites is kept. Contour
// starts and site indices held elsewhere are not adjusted here.
void TENG_Voronoi::RemoveSites(int first, int count) {
    if (count <= 0) return;
    auto* d = sites.Data<TENG_VorSite>();
    std::move(d + first + count, d + sites.count, d + first);
    sites.count -= count;
}

// The site is appended first, so the table grows in the usual way, and is then rotated back to its
// place. Sites from that position on move up by one, and contour starts are left as they are.
void TENG_Voronoi::InsertSite(int at, const TENG_VorSite& s) {
    sites.Append(s);
    auto* d = sites.Data<TENG_VorSite>();
    std::rotate(d + at, d + sites.count - 1, d + sites.count);
}

// The site at first + k becomes the first of the range and the cyclic order is kept. Negative k
// turns the other way: with count 5, k = -1 becomes 4, which brings the last site to the front.
void TENG_Voronoi::vor_rotate_sites(int first, int count, int k) {
    if (count <= 1) return;
    k %= count;
    if (k < 0) k += count;
    if (k == 0) return;
    auto* d = sites.Data<TENG_VorSite>();
    std::rotate(d + first, d + first + k, d + first + count);
}

// Adds the edge from a to b to the contour that starts at contourFirst and decides by the turn
// from the last segment what goes between them. Point sites are added only together with a segment
// after them, so the last site of a contour being built is a segment, and p can be read as one.
// The interior lies on the left for y pointing up: a left turn is convex and gives a negative
// cross.
void TENG_Voronoi::vor_add_segment(TENG_Point a, TENG_Point b, int contourFirst) {
    TENG_VorSite seg = SegmentSite(a.x, a.y, b.x, b.y);
    if (SiteLength(seg) < 1e-20) return;
    if (sites.count <= contourFirst) {
        AppendSite(seg);
        return;
    }
    TENG_VorSite& p = Site(sites.count - 1);
    const double cross = seg.ux * p.uy - seg.uy * p.ux;
    const double dot = seg.ux * p.ux + seg.uy * p.uy;
    // The edge goes straight on, so p is stretched to b instead of being followed by a second
    // segment. The direction is taken anew because up to 1e-6 of deviation is accepted and would
    // otherwise add up.
    if (std::fabs(cross) <= 1e-6 && dot > 0) {
        p.ex = b.x;
        p.ey = b.y;
        SetSiteDirection(p);
        return;
    }
    if (std::fabs(cross) <= 1e-6) {
        // Runs back over p: both become their difference.
        const TENG_Point ws{p.sx, p.sy};
        // The point site before p belongs to the corner at the start of p. It goes as well,
        // because the turn there is judged again when the shortened edge is added.
        --sites.count;
        if (sites.count > contourFirst && !IsSegment(sites.count - 1)) --sites.count;
        // With p from (0, 0) to (10, 0) and b at (4, 0), what remains is (0, 0) to (4, 0). It is
        // added by recursion, since it may now point the other way and meet the segment before it
        // at a different angle.
        if (VecLength(b.x - ws.x, b.y - ws.y) > 1e-10) {
            vor_add_segment(ws, b, contourFirst);
        } else if (sites.count > contourFirst && IsSegment(sites.count - 1)) {
            // The edge cancels p completely. The segment before p is taken off and added again
            // with its end at b, so that the contour ends exactly where the next edge begins.
            const TENG_Point ls{Site(sites.count - 1).sx, Site(sites.count - 1).sy};
            --sites.count;
            if (sites.count > contourFirst && !IsSegment(sites.count - 1)) --sites.count;
            vor_add_segment(ls, b, contourFirst);
        }
        return;
    }
    // A convex corner gets no point site: two segments following each other directly are how the
    // rest of the code recognises one.
    if (cross < -1e-6) {
        AppendSite(seg);
        return;
    }
    // Reflex turn.
    const double lp2 = (p.ex - p.sx) * (p.ex - p.sx) + (p.ey - p.sy) * (p.ey - p.sy);
    const double ln2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    // A dot below 0.8 is a turn of more than about 37 degrees. Both edges must be longer than
    // 0.03, whose square is 0.0009, so that cutting 0.015 off each leaves more than half of it.
    if (dot < 0.8 && lp2 > 0.0009 && ln2 > 0.0009) {
        p.ex -= 0.015 * p.ux;
        p.ey -= 0.015 * p.uy;
        // The corner points are copied before the first append, because growing the table can move
        // the storage p refers to. For p ending at (10, 0) and an edge going down from there, pe
        // is (9.985, 0) and S is (10, -0.015); the chamfer joins them with a point site at either
        // end.
        const TENG_Point pe{p.ex, p.ey};
        const TENG_Point S{a.x + 0.015 * seg.ux, a.y + 0.015 * seg.uy};
        AppendSite(PointSite(pe.x, pe.y));
        AppendSite(SegmentSite(pe.x, pe.y, S.x, S.y));
        AppendSite(PointSite(S.x, S.y));
        AppendSite(SegmentSite(S.x, S.y, b.x, b.y));
        return;
    }
    AppendSite(PointSite(a.x, a.y));
    AppendSite(seg);
}

// Settles the vertex where the last site meets the first one. Returns 1 when the contour is closed
// and 0 when nothing usable is left, when an end is not a segment, or when the contour doubles
// back too far. The value passed for b is replaced at once by the index of the last site.
int TENG_Voronoi::vor_close_contour(int a, int b, double tolerance) {
    // Rotates the contour [a, end) to begin at the first segment preceded by a segment.
    auto rotateToConvex = [&]() {
        // If no two segments follow each other, there is no convex vertex to begin at and the
        // order stays as it is.
        const int n = sites.count - a;
        for (int k = 1; k < n; ++k)
            if (IsSegment(a + k) && IsSegment(a + k - 1)) {
                vor_rotate_sites(a, n, k);
                return;
            }
    };
    for (int guard = 0; guard < 1000000; ++guard) {
        b = sites.count - 1;
        if (b < a) return 0;
        if (b == a) return 1;
        if (!IsSegment(a) || !IsSegment(b)) return 0;
        TENG_VorSite& A = Site(a);
        TENG_VorSite& B = Site(b);
        const double cross = A.ux * B.uy - A.uy * B.ux;
        const double dot = A.ux * B.ux + A.uy * B.uy;
        if (std::fabs(cross) > 1e-6) {
            // Here the first segment is the later one of the pair, so a negative cross is again a
            // convex corner, and it needs no site of its own.
            if (cross < 0) return 1;
            // A reflex closing vertex gets a plain point site, without a chamfer at any angle. It
            // lands at the end of the contour, and the rotation then moves it inside, between its
            // two segments.
            AppendSite(PointSite(Site(a).sx, Site(a).sy));
            rotateToConvex();
            return 1;
        }
        if (dot > 0) {
            // Last and first segment are one straight edge split by the start of the contour. The
            // first takes over the start of the last, which is dropped; if that leaves a point
            // site at the end, the contour is turned so that it lies inside again.
            A.sx = B.sx;
            A.sy = B.sy;
            SetSiteDirection(A);
            --sites.count;
            if (sites.count - 1 > a && !IsSegment(sites.count - 1)) rotateToConvex();
            return 1;
        }
        // The contour doubles back at its closing vertex.
        const double la = SiteLength(A), lb = SiteLength(B);
        // Only a short spur may be cut off. If both segments are longer than the tolerance, the
        // doubling back is part of the shape and the contour is refused.
        if (la > tolerance && lb > tolerance) return 0;
        auto dropFirst = [&](int k) {  // drops k sites at the start by rotating them to the end
            const int n = sites.count - a;
            vor_rotate_sites(a, n, k);
            sites.count -= k;
        };
        auto dropLast = [&]() {  // b with a point site before it
            --sites.count;
            if (sites.count - 1 > a && !IsSegment(sites.count - 1)) --sites.count;
        };
        // Spurs of equal length cancel: both segments go, together with the point sites that
        // belonged to them, and the new last segment is pulled onto the start of the new first one
        // so that no gap remains.
        if (std::fabs(la - lb) <= 0.001 * tolerance) {
            dropLast();
            const int k = (sites.count - a > 1 && !IsSegment(a + 1)) ? 2 : 1;
            dropFirst(k);
            if (sites.count - a < 1) return 0;
            TENG_VorSite& L = Site(sites.count - 1);
            const TENG_VorSite& F = Site(a);
            if (IsSegment(sites.count - 1)) {
                L.ex = F.sx;
                L.ey = F.sy;
                SetSiteDirection(L);
            }
        } else if (lb <= la) {
            // The shorter last segment lies along the first. With the last from (3, 0) to (0, 0)
            // and the first from (0, 0) to (10, 0), the first becomes (3, 0) to (10, 0).
            A.sx = B.sx;
            A.sy = B.sy;
            SetSiteDirection(A);
            dropLast();
        } else {
            // The mirrored case: the last segment is cut back to the end of the first, which is
            // then dropped along with a point site that follows it.
            B.ex = A.ex;
            B.ey = A.ey;
            SetSiteDirection(B);
            const int k = (sites.count - a > 1 && !IsSegment(a + 1)) ? 2 : 1;
            dropFirst(k);
        }
        if (sites.count - a < 1) return 0;
        // The new closing vertex is judged on the next pass. With a tolerance of 0, a second
        // doubling back between segments of any length is refused, so spurs are not eaten away one
        // after another.
        tolerance = 0;
    }
    return 0;
}

int TENG_Voronoi::vor_untangle_contour() {
    untanglePassed = 0;
    if (contours.count == 0) return 1;
    const int c = contours.count - 1;
    const int first = Contour(c).first;
    const bool closed = Contour(c).closed != 0;
    const int n = sites.count - first;
    // A candidate needs two sites on either side, so an open contour of fewer than 5 sites has
    // none to look at.
    if (n < 5 || (closed && n < 8)) return 1;
    // Repeating the first two sites after the last lets the walk see across the closing vertex:
    // with 8 sites, number 7 finds its followers at 8 and 9. They are taken as values, since
    // appending may move the table.
    TENG_VorSite copies[2] = {Site(first), Site(first + 1)};
    if (closed) {
        AppendSite(copies[0]);
        AppendSite(copies[1]);
    }
    const int end = sites.count;
    // Marks: 1 remove. A site marked twice fails the untangling.
    std::vector<unsigned char> mark(static_cast<std::size_t>(end - first), 0);
    auto markSite = [&](int s) {
        unsigned char& m = mark[static_cast<std::size_t>(s - first)];
        if (m) return false;
        m = 1;
        return true;
    };
    auto marked = [&](int s) { return mark[static_cast<std::size_t>(s - first)] != 0; };
    bool changed = false;
    bool ok = true;
    int I = first + 2;
    // The same candidate is looked at again at most once after K was
    // lengthened; a second look that would change nothing passes it over.
    int relookAt = -1;
    while (ok && I <= end - 3) {
        if (!IsSegment(I) || marked(I)) {
            ++I;
            continue;
        }
        int K, J, m0, m1;
        if (!IsSegment(I - 1) && !IsSegment(I + 1)) {
            if (I - 2 < first || I + 2 >= end) {
                ++I;
                continue;
            }
            K = I - 2;
            J = I + 2;
            m0 = I - 1;
            m1 = I + 1;
        } else if (IsSegment(I - 1) && IsSegment(I + 1)) {
            K = I - 1;
            J = I + 1;
            m0 = m1 = I;
        } else {
            ++I;
            continue;
        }
        if (marked(K) || marked(J)) {
            ++I;
            continue;
        }
        TENG_VorSite& SK = Site(K);
        TENG_VorSite& SI = Site(I);
        TENG_VorSite& SJ = Site(J);
        // This is the sum of the cosines of the two turns, which is zero or less once they add up
        // to 180 degrees or more. Two turns of 100 degrees give about -0.35, and only then can K
        // and J run towards each other.
        const double s = (SK.ux + SJ.ux) * SI.ux + (SK.uy + SJ.uy) * SI.uy;
        const double kj = SK.ux * SJ.uy - SK.uy * SJ.ux;
        if (s <= 1e-10 && std::fabs(kj) >= 1e-10) {
            const double dx = SJ.sx - SK.sx, dy = SJ.sy - SK.sy;
            // tK and tJ are the distances along K and J from their starts to the point where their
            // lines meet. Both must fall within the segment lengths, or the edges themselves do
            // not cross.
            const double tK = (dx * SJ.uy - dy * SJ.ux) / kj;
            const double tJ = (dx * SK.uy - dy * SK.ux) / kj;
            const double LK = SiteLength(SK), LJ = SiteLength(SJ);
            if (tK >= 0 && tK <= LK && tJ >= 0 && tJ <= LJ) {
                // The crossing is measured along the longer segment and from its nearer end, which
                // keeps the rounding error small.
                TENG_Point X;
                if (LK >= LJ)
                    X = tK >= LK / 2 ? TENG_Point{SK.ex - (LK - tK) * SK.ux, SK.ey - (LK - tK) * SK.uy}
                                     : TENG_Point{SK.sx + tK * SK.ux, SK.sy + tK * SK.uy};
                else
                    X = tJ >= LJ / 2 ? TENG_Point{SJ.ex - (LJ - tJ) * SJ.ux, SJ.ey - (LJ - tJ) * SJ.uy}
                                     : TENG_Point{SJ.sx + tJ * SJ.ux, SJ.sy + tJ * SJ.uy};
                SK.ex = X.x;
                SK.ey = X.y;
                SJ.sx = X.x;
                SJ.sy = X.y;
                if (m0 == m1) {
                    SI = PointSite(X.x, X.y);
                } else {
                    for (int k = m0; k <= m1; ++k) ok = ok && markSite(k);
                }
                changed = true;
                // A crossing at the far end of K or J leaves a segment of no length. It is removed
                // too, and the nearest unmarked segments P and N on either side have to be joined
                // instead.
                const bool shortK = SiteLength(SK) < 1e-12, shortJ = SiteLength(SJ) < 1e-12;
                if (shortK || shortJ) {
                    if (shortK) ok = ok && markSite(K);
                    if (shortJ) ok = ok && markSite(J);
                    if (!ok) break;
                    // Join the nearest remaining segments on either side.
                    int P = shortK ? K - 1 : K;
                    while (P >= first && (!IsSegment(P) || marked(P))) --P;
                    int N = shortJ ? J + 1 : J;
                    while (N < end && (!IsSegment(N) || marked(N))) ++N;
                    if (P < first || N >= end) {
                        ok = false;
                        break;
                    }
                    TENG_VorSite& SP = Site(P);
                    TENG_VorSite& SN = Site(N);
                    const double cr = SP.ux * SN.uy - SP.uy * SN.ux;
                    const double dt = SP.ux * SN.ux + SP.uy * SN.uy;
                    for (int k = P + 1; k < N; ++k)
                        if (!marked(k) && !IsSegment(k)) ok = ok && markSite(k);
                    if (std::fabs(cr) <= 1e-6) {
                        // P and N are parallel here. If they run against each other, no corner can
                        // join them and the untangling fails; otherwise P takes over the whole of
                        // N.
                        if (dt <= 0) {
                            ok = false;
                            break;
                        }
                        SP.ex = SN.ex;
                        SP.ey = SN.ey;
                        SetSiteDirection(SP);
                        ok = ok && markSite(N);
                    } else {
                        SP.ex = SN.sx;
                        SP.ey = SN.sy;
                        if (SiteLength(SP) < 1e-12) {
                            ok = false;
                            break;
                        }
                        SetSiteDirection(SP);
                        if (cr > 1e-6 && N - 1 > P) {
                            // A reflex join keeps one point site, at the join.
                            const int k = N - 1;
                            mark[static_cast<std::size_t>(k - first)] = 0;
                            Site(k) = PointSite(SN.sx, SN.sy);
                        }
                    }
                }
                // The walk goes on at J, whose start has just moved, so that it is examined with
                // its new length.
                I = J;
                continue;
            }
        } else if (std::fabs(kj) < 1e-10 && s < -1.99999999) {
            const double ahead = (SJ.ex - SK.sx) * SI.ux + (SJ.ey - SK.sy) * SI.uy;
            const bool same = SK.ex == SJ.ex && SK.ey == SJ.ey;
            if (ahead > 0 || (relookAt == I && same)) {
                if (relookAt == I) untanglePassed = 1;
                relookAt = -1;
                ++I;
                continue;
            }
            const double nl = VecLength(SJ.ex - SK.sx, SJ.ey - SK.sy);
            if (nl < 1e-30) {
                ok = false;
                break;
            }
            SK.ex = SJ.ex;
            SK.ey = SJ.ey;
            SetSiteDirection(SK);
            changed = true;
            if (relookAt == I) {
                // Looked at twice already: never a third time.
                untanglePassed = 1;
                relookAt = -1;
                ++I;
            } else {
                relookAt = I;
            }
            continue;
        }
        ++I;
    }
    if (closed) {
        // Changes made to the copies of the first two sites go back to them.
        for (int k = 0; k < 2; ++k) {
            const TENG_VorSite& cp = Site(end - 2 + k);
            if (std::memcmp(&cp, &copies[k], sizeof(TENG_VorSite)) != 0 && !marked(end - 2 + k)) Site(first + k) = cp;
            if (marked(end - 2 + k)) mark[static_cast<std::size_t>(k)] = 1;
        }
        sites.count -= 2;
    }
    if (!ok) return 0;
    if (!changed) return 1;
    if (closed && n == 8) return 0;
    int w = first;
    // The remaining sites move down in their old order; w does not pass r, so no site is
    // overwritten before it has been read.
    for (int r = first; r < sites.count; ++r) {
        if (marked(r)) continue;
        if (w != r) Site(w) = Site(r);
        ++w;
    }
    sites.count = w;
    if (closed) {
        // vor_close_contour needs a segment at both ends, so a point site at the start is rotated
        // to the end and dropped, and one at the end is dropped. If the closing vertex is reflex,
        // the call makes its point site anew.
        if (sites.count > first && !IsSegment(first)) vor_rotate_sites(first, sites.count - first, 1), --sites.count;
        if (sites.count > first && !IsSegment(sites.count - 1)) --sites.count;
        if (sites.count - first < 1) return 0;
        if (!vor_close_contour(first, sites.count - 1, 0)) return 0;
    }
    return 1;
}

// Takes each spath from first to last through flattening, smoothing and flattening again, and adds
// the resulting lines as one contour. A last below first means up to the end of the set, and an
// empty range succeeds without adding anything. Contours added before a failure stay in the
// tables.
int TENG_Voronoi::vor_add_spaths(const TENG_SpathSet& set, int first, int last, double tolerance) {
    TENG_SpathSet& s0 = m_inputSets[0];
    TENG_SpathSet& s1 = m_inputSets[1];
    if (last < first) last = set.nspaths - 1;
    if (last < first) return 1;
    // End caps of a solved diagram lie behind the input sites; the caps of
    // closed contours hold no pieces any more, so new contours take their place.
    sites.count = inputSites;
    siteCount = inputSites;
    const TENG_SmoothParams sp{0.001 * tolerance, 0.5 * tolerance, tolerance};
    for (int s = first; s <= last; ++s) {
        s0.Reset();
        s1.Reset();
        s0.tol = s1.tol = set.tol;
        s0.NewSpath();
        const TENG_SpathHead& h = set.Head(s);
        int nseg = 0;
        for (int k = 0; k < h.nsegs; ++k) {
            // A positive part is the index of a line; otherwise its negative is the index of a
            // cubic.
            const TENG_Segment& sg = set.SegOf(s, k);
            if (sg.part > 0) {
                append_line_segment(s0.segs, s0.lines, 0, nseg++) = set.Line(sg.part);
            } else {
                const int before = s0.lines.count;
                flatten_cubic(set.Cubic(-sg.part), set.tol > 0 ? set.tol : tolerance, s0.lines);
                for (int li = before; li < s0.lines.count; ++li) s0.segs.Append(TENG_Segment{0, nseg++, li});
            }
        }
        s0.Spath(0).nsegs = nseg;
        s0.nspaths = 1;
        const bool closed = h.open == 0;
        const int added = nseg > 0 ? smooth_spath(s0, 0, 2, sp, s1) : 0;
        std::vector<TENG_LinePart> chain;
        for (int k = 0; k < added; ++k) {
            // The smoothed segments are read from the end of s1, where the last added entries are
            // the ones this call produced.
            const TENG_Segment& sg = s1.Seg(s1.segs.count - added + k);
            if (sg.part > 0) {
                chain.push_back(s1.Line(sg.part));
            } else {
                TENG_GVec tmp;
                tmp.Init(static_cast<int>(sizeof(TENG_LinePart)), 16, 1, 0);
                flatten_cubic(s1.Cubic(-sg.part), tolerance, tmp);
                for (int li = 0; li < tmp.count; ++li) chain.push_back(tmp.At<TENG_LinePart>(li));
            }
        }
        if (closed && !chain.empty()) {
            // Smoothing and flattening may leave a tiny gap, so the last line is made to end
            // exactly at the start of the first before the closing vertex is judged.
            chain.back().x1 = chain.front().x0;
            chain.back().y1 = chain.front().y0;
        }
        const int n0 = sites.count;
        for (const TENG_LinePart& l : chain) vor_add_segment({l.x0, l.y0}, {l.x1, l.y1}, n0);
        if (sites.count == n0) return 0;
        if (closed && !vor_close_contour(n0, sites.count - 1, 3 * tolerance)) {
            sites.count = n0;
            return 0;
        }
        // The contour is entered before it is untangled, because vor_untangle_contour works on the
        // newest entry. If that fails, the entry stays and the caller gets 0.
        contours.Append(TENG_VorContour{n0, closed ? 1 : 0});
        inputSites = sites.count;
        contourCount = contours.count;
        if (!vor_untangle_contour()) return 0;
    }
    inputSites = sites.count;
    siteCount = sites.count;
    contourCount = contours.count;
    return 1;
}

// Cuts the newest contour into a chain that runs from P to Q and the chain of the remaining sites.
// Segments are not split: the chain starts at the beginning of the segment holding P and ends at
// the end of the one holding Q, and startOut and endOut report these points. Returns 0 if there is
// no contour or a point is not on it, and -1 if the contour is open or cannot be divided this way.
int TENG_Voronoi::vor_cut_contour(TENG_Point P, TENG_Point Q, double tolerance, TENG_Point* startOut,
                                  TENG_Point* endOut) {
    if (contours.count == 0) return 0;
    const int c = contours.count - 1;
    if (!Contour(c).closed) return -1;
    const int first = Contour(c).first, end = sites.count, n = end - first;
    auto passes = [&](int s, TENG_Point X) {
        const TENG_VorSite& S = Site(s);
        if (X.x < std::min(S.sx, S.ex) - tolerance || X.x > std::max(S.sx, S.ex) + tolerance) return false;
        if (X.y < std::min(S.sy, S.ey) - tolerance || X.y > std::max(S.sy, S.ey) + tolerance) return false;
        // The direction has unit length, so this product is the distance of X from the line of the
        // segment.
        return std::fabs(S.ux * (X.y - S.sy) - S.uy * (X.x - S.sx)) <= tolerance;
    };
    auto wrap = [&](int s) { return first + ((s - first) % n + n) % n; };
    int A = -1, B = -1;
    for (int s = first; s < end && (A < 0 || B < 0); ++s) {
        if (!IsSegment(s)) continue;
        if (A < 0 && passes(s, P)) {
            A = s;
            // If P is the end of this segment, the chain begins with the next one, so that a whole
            // edge before P is not included. At a reflex vertex the next site is a point, and the
            // segment is kept.
            if (VecLength(P.x - Site(s).ex, P.y - Site(s).ey) <= tolerance && IsSegment(wrap(s + 1))) A = wrap(s + 1);
        }
        if (B < 0 && passes(s, Q)) {
            B = s;
            if (VecLength(Q.x - Site(s).sx, Q.y - Site(s).sy) <= tolerance && IsSegment(wrap(s - 1))) B = wrap(s - 1);
        }
    }
    if (A < 0 || B < 0) return 0;
    if (A == B) {
        // With both points on one segment, Q behind P would mean a chain round nearly the whole
        // contour that starts and ends on the same edge, so it is refused.
        const TENG_VorSite& S = Site(A);
        if ((Q.x - P.x) * S.ux + (Q.y - P.y) * S.uy < 0) return -1;
    }
    // The other chain: the sites after B up to (not including) A.
    const int len1 = ((B - A) % n + n) % n + 1;  // sites of the first chain, A..B
    const int len2 = n - len1;
    if (len2 <= 0) return -1;
    {
        const int o0 = wrap(B + 1), o1 = wrap(A - 1);
        bool segFwd = false, segBack = false;
        for (int k = 0; k < len2; ++k) {
            if (IsSegment(wrap(o0 + k))) {
                segFwd = true;
                break;
            }
        }
        for (int k = 0; k < len2; ++k) {
            if (IsSegment(wrap(o1 - k))) {
                segBack = true;
                break;
            }
        }
        if (!segFwd || !segBack) return -1;
        if (!IsSegment(o0) && len2 < 2) return -1;
    }
    // The end points are copied now because the rotation below changes which site A and B refer
    // to.
    const TENG_Point so{Site(A).sx, Site(A).sy}, eo{Site(B).ex, Site(B).ey};
    if (VecLength(so.x - eo.x, so.y - eo.y) < tolerance) return -1;
    // After this the first chain fills the sites from first on and the second begins at first +
    // len1, so one new contour entry is enough to describe the cut.
    vor_rotate_sites(first, n, A - first);
    Contour(c).closed = 0;
    contours.Append(TENG_VorContour{first + len1, 0});
    // A point site at the ends of either chain has no segment beside it: drop it.
    contourCount = contours.count;
    inputSites = siteCount = sites.count;
    if (startOut) *startOut = so;
    if (endOut) *endOut = eo;
    return 1;
}
