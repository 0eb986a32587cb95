// The Voronoi builder's tables, its solve driver with the result checks of
// each mode, and the output of the result chain as line and cubic parts.
#include "TENG/TENG_Voronoi.h"

#include <algorithm>
#include <cmath>

#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_SpathSet.h"

TENG_Voronoi::TENG_Voronoi() { vor_init(); }

void TENG_Voronoi::vor_init() {
    sites.Reinit(static_cast<int>(sizeof(TENG_VorSite)), 200, 1, 0);
    contours.Reinit(static_cast<int>(sizeof(TENG_VorContour)), 50, 1, 0);
    bisectors.Reinit(static_cast<int>(sizeof(TENG_VorBisector)), 200, 1, 0);
    pieces.Reinit(static_cast<int>(sizeof(TENG_VorPiece)), 400, 1, 0);
    freePieces.Reinit(static_cast<int>(sizeof(int)), 400, 1, 0);
    freeBisectors.Reinit(static_cast<int>(sizeof(int)), 200, 1, 0);
    runs.Reinit(static_cast<int>(sizeof(TENG_VorRun)), 200, 1, 0);
    chain.Reinit(static_cast<int>(sizeof(TENG_VorStep)), 200, 1, 0);
    inputSites = siteCount = contourCount = 0;
}

void TENG_Voronoi::vor_reset() {
    for (TENG_GVec* t : {&sites, &contours, &bisectors, &pieces, &freePieces, &freeBisectors, &runs, &chain})
        t->Reset();
    inputSites = siteCount = contourCount = 0;
}

// Copies the input and the diagram but leaves the target without runs and chain, which a solve
// fills afresh. Centre and tol have to come along, because the site coordinates may already be
// relative to the centre and mode 3 goes on with both values. The mode is not copied.
void TENG_Voronoi::vor_copy(TENG_Voronoi& target) const {
    sites.CopyTo(target.sites);
    contours.CopyTo(target.contours);
    bisectors.CopyTo(target.bisectors);
    pieces.CopyTo(target.pieces);
    freePieces.CopyTo(target.freePieces);
    freeBisectors.CopyTo(target.freeBisectors);
    target.runs.count = 0;
    target.chain.count = 0;
    target.inputSites = inputSites;
    target.siteCount = siteCount;
    target.contourCount = contourCount;
    target.centre = centre;
    target.tol = tol;
}

// Contours lie one after another in the site table, so the last one that starts at or before the
// site owns it. End caps lie from inputSites on and belong to no contour.
int TENG_Voronoi::ContourOf(int site) const {
    if (site < 0 || site >= inputSites) return -1;
    for (int c = contours.count - 1; c >= 0; --c)
        if (Contour(c).first <= site) return c;
    return -1;
}

// In mode 1 the two open chains of a cut contour follow each other round.
int TENG_Voronoi::NextInContour(int s) const {
    const int c = ContourOf(s);
    if (c < 0) return -1;
    if (s + 1 < ContourEnd(c)) return s + 1;
    // The end of either chain leads to the start of the other, so the two open chains act as one
    // ring. Outside this case an open contour ends with -1.
    if (m_mode == 1 && contours.count == 2) return Contour(1 - c).first;
    return Contour(c).closed ? Contour(c).first : -1;
}

int TENG_Voronoi::PrevInContour(int s) const {
    const int c = ContourOf(s);
    if (c < 0) return -1;
    if (s > Contour(c).first) return s - 1;
    if (m_mode == 1 && contours.count == 2) return ContourEnd(1 - c) - 1;
    return Contour(c).closed ? ContourEnd(c) - 1 : -1;
}

// Moves the sites to coordinates relative to centre and clears what an earlier solve left in them.
// The start of a site is copied from the end of the one before, so neighbours meet in exactly
// equal coordinates. The shift is done in place, which is why mode 3 begins at the newest contour:
// the earlier ones have been moved already.
void TENG_Voronoi::PrepareContours(int firstContour) {
    for (int c = firstContour; c < contours.count; ++c) {
        const int first = Contour(c).first, end = ContourEnd(c);
        for (int s = first; s < end; ++s) {
            TENG_VorSite& S = Site(s);
            if (s == first) {
                // The second chain begins where the first ends. That point is already relative to
                // centre, so it is copied and not shifted again.
                if (m_mode == 1 && c == 1 && first > 0) {
                    const TENG_VorSite& L = Site(ContourEnd(0) - 1);
                    S.sx = L.ex;
                    S.sy = L.ey;
                } else {
                    S.sx -= centre.x;
                    S.sy -= centre.y;
                }
            } else {
                const TENG_VorSite& P = Site(s - 1);
                S.sx = P.ex;
                S.sy = P.ey;
            }
            if (IsSegment(s)) {
                S.ex -= centre.x;
                S.ey -= centre.y;
            } else {
                S.ex = S.sx;
                S.ey = S.sy;
            }
            const double dx = S.ex - S.sx, dy = S.ey - S.sy, l = std::sqrt(dx * dx + dy * dy);
            if (IsSegment(s)) {
                if (l < 1e-50) {
                    S.ux = 1;
                    S.uy = 0;
                } else {
                    S.ux = dx / l;
                    S.uy = dy / l;
                }
            }
            S.head = S.tail = -1;
            S.npieces = 0;
            S.open = -2;
            // Only the segment flag belongs to the input; the other bits are cleared.
            S.flags &= TENG_VorSegment;
        }
        const bool closeIt = Contour(c).closed || (m_mode == 1 && c == 1);
        if (closeIt) {
            // In mode 1 the ring closes from the end of the second chain to the start of the
            // first, so the site to adjust belongs to contour 0. Its direction is taken anew
            // because its start may have moved slightly.
            const int f = (m_mode == 1 && c == 1) ? Contour(0).first : first;
            TENG_VorSite& F = Site(f);
            const TENG_VorSite& L = Site(end - 1);
            if ((F.flags & TENG_VorSegment) != 0) {
                F.sx = L.ex;
                F.sy = L.ey;
                const double dx = F.ex - F.sx, dy = F.ey - F.sy, l = std::sqrt(dx * dx + dy * dy);
                if (l >= 1e-50) {
                    F.ux = dx / l;
                    F.uy = dy / l;
                }
            }
        }
    }
}

// Prepares the sites, builds the diagram of each contour, merges them and checks the resulting
// chain. Returns 0 if there is no input, if there are more than three contours, or if a step
// fails. A nonzero retried relaxes the checks of modes 0 and 1.
int TENG_Voronoi::vor_solve(int mode, int retried) {
    TENG_EngineState::Profile& profile = TENG_Engine().profile;
    const TENG_ProfileScope timed(profile.voronoiSeconds, profile.voronoiCalls, profile.voronoiDepth);
    m_mode = mode;
    if (contours.count == 0 || inputSites == 0) return 0;
    if (contours.count > 3) return 0;
    // Mode 3 builds on the solved diagram of the first two contours.
    if (mode != 3)
        for (TENG_GVec* t : {&bisectors, &pieces, &freePieces, &freeBisectors}) t->count = 0;
    runs.count = 0;
    chain.count = 0;
    const int firstPrepared = mode == 3 ? contours.count - 1 : 0;
    if (mode != 3) {
        TENG_Box box{1e300, -1e300, 1e300, -1e300};
        auto ext = [&](double x, double y) {
            box.xmin = std::min(box.xmin, x);
            box.xmax = std::max(box.xmax, x);
            box.ymin = std::min(box.ymin, y);
            box.ymax = std::max(box.ymax, y);
        };
        ext(Site(0).sx, Site(0).sy);
        for (int s = 0; s < inputSites; ++s)
            if (IsSegment(s)) ext(Site(s).ex, Site(s).ey);
        // Coordinates around the middle of the input keep rounding errors small. The tolerance
        // follows the larger side of the box: an input 200 wide gives 2e-11.
        centre = {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
        tol = 1e-13 * std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    }
    sites.count = inputSites;
    PrepareContours(firstPrepared);
    // Room for every end cap, so that site storage does not move while solving.
    int convex = 0;
    for (int s = Contour(firstPrepared).first + 1; s < inputSites; ++s)
        if (IsSegment(s) && IsSegment(s - 1)) ++convex;
    // Counts one cap for each convex vertex inside a contour, plus two for each contour and two
    // spare. A single closed square has 4 sites and 3 such vertices, which makes 4 + 3 + 2 + 2 =
    // 11.
    const int need = inputSites + convex + 2 * contours.count + 2;
    if (sites.Allocated() < need) sites.Reserve(need - sites.count);
    siteCount = inputSites;
    for (int c = firstPrepared; c < contours.count; ++c) {
        if (!vor_contour_diagram(c, 0)) return 0;
        if (c == 1 && mode == 1) {
            // Each chain enters the merge as one run over all of its sites.
            runs.count = 0;
            runs.Append(TENG_VorRun{Contour(0).first, ContourEnd(0) - Contour(0).first});
            runs.Append(TENG_VorRun{Contour(1).first, ContourEnd(1) - Contour(1).first});
            if (!vor_merge_runs(0, 1)) return 0;
            // Where the two chains begin and end (at the second cut point)
            // they face each other now: end caps there are no longer needed.
            const int f = Contour(0).first, l = ContourEnd(1) - 1;
            const int capF = CapFacing(f, Site(f).head), capL = CapFacing(l, Site(l).tail);
            // The caps are cleared only as a pair, when both ends of the ring still face one.
            if (capF >= 0 && capL >= 0) {
                vor_clear_site(capF, 1);
                vor_clear_site(capL, 1);
            }
            // A cap whose pieces all lost their partners on the contour was
            // cut away by the walk: what is left of it is no part of the
            // diagram any more.
            for (int cap = inputSites; cap < siteCount; ++cap) {
                bool live = false;
                for (int p = Site(cap).head; p >= 0 && !live; p = Piece(p).next) {
                    const int tw = Piece(p).twin;
                    if (tw < 0 || Piece(p).bis < 0) continue;
                    const TENG_VorBisector& b = Bis(Piece(p).bis);
                    // The other site of the bisector decides: one piece shared with an input site
                    // is enough to keep the cap.
                    live = (b.a == cap ? b.b : b.a) < inputSites;
                }
                if (!live) vor_clear_site(cap, 1);
            }
            // The check runs while the two chains are still separate entries, since it needs the
            // start of the second to recognise the cut point. Only then are they turned into one
            // closed contour.
            if (!vor_check_chain(1, retried) || contours.count != 2) return 0;
            contours.count = 1;
            contourCount = 1;
            Contour(0).closed = 1;
            return 1;
        }
        // Merging waits until the last contour has its own diagram; a single contour needs none.
        if (c == contours.count - 1 && c != 0) {
            if (!vor_merge_contours()) return 0;
        }
    }
    return vor_check_chain(mode, retried) ? 1 : 0;
}

// The end-cap site across a piece of a site's boundary, or -1.
int TENG_Voronoi::CapFacing(int site, int piece) const {
    if (piece < 0 || Piece(piece).bis < 0) return -1;
    const TENG_VorBisector& b = Bis(Piece(piece).bis);
    const int o = b.a == site ? b.b : b.a;
    return o >= inputSites && o < siteCount ? o : -1;
}

// Judges the chain by its last step, whose bisector names the two sites between which the walk
// ended. Modes 0 and 1 look at the positions of these sites, other modes at whether the chain
// returns to its start.
int TENG_Voronoi::vor_check_chain(int mode, int retried) {
    if (chain.count == 0) return 0;
    const TENG_VorStep& last = chain.At<TENG_VorStep>(chain.count - 1);
    if (last.forward < 0) return 0;
    const TENG_VorBisector& b = Bis(Piece(last.forward).bis);
    const int A = b.a, B = b.b;
    if (mode == 0) {
        if (Contour(0).closed && !retried) {
            const int n = ContourEnd(0) - Contour(0).first;
            // The walk has to end in a corner, between neighbouring sites. Across the start of the
            // contour the numbers differ by n - 1: with 8 sites, 0 and 7 give d = 7, and 7 + 1 is
            // 8.
            const int d = std::abs(A - B);
            return d == 1 || d + 1 == n;
        }
        return 1;
    }
    if (mode == 1) {
        if (retried) return 1;
        const int n = (contours.count > 1 ? ContourEnd(1) : ContourEnd(0)) - Contour(0).first;
        const int d = std::abs(A - B);
        // The chain has to end at a cut point: either between the first and the last site of the
        // ring, or between the start of the second chain and the site just before it.
        if (d + 1 == n) return 1;
        return contours.count > 1 && d == 1 && A == Contour(1).first && B == A - 1;
    }
    const TENG_VorStep& first = chain.At<TENG_VorStep>(0);
    const TENG_VorPiece& pf = Piece(first.forward);
    const TENG_VorPiece& pl = Piece(last.forward);
    auto finite = [](double t) { return t > -TENG_VorInfinity && t < TENG_VorInfinity; };
    // A piece that runs to infinity has no end point to compare, so such a chain cannot be a
    // closed one.
    if (!finite(pf.t0) || !finite(pl.t1)) return 0;
    const TENG_Point a = vor_bisector_point(Bis(pf.bis), pf.t0);
    const TENG_Point e = vor_bisector_point(b, pl.t1);
    const double dx = a.x - e.x, dy = a.y - e.y;
    // The distance is compared squared, so the limit of 100 * tol * tol allows a gap of 10 * tol.
    return dx * dx + dy * dy <= 100 * tol * tol;
}

// Appends the chain to the last spath of the set, creating one if the set is empty, and adds the
// centre back to return to the input's coordinates. Parabolic pieces become cubics and the others
// lines.
void TENG_Voronoi::vor_write_chain(const TENG_GVec& ch, int, int reverse, TENG_SpathSet& set) {
    if (set.nspaths == 0) set.NewSpath();
    const int sp = set.nspaths - 1;
    TENG_Spath& S = set.Spath(sp);
    for (int k = 0; k < ch.count; ++k) {
        // In reverse, the steps are taken from the last to the first and each supplies its
        // backward piece, so the parts still join end to start. With 5 steps, k = 0 reads step 4.
        const TENG_VorStep& st = ch.At<TENG_VorStep>(reverse ? ch.count - 1 - k : k);
        const int pi = reverse ? st.backward : st.forward;
        // A step without a piece on the chosen side adds nothing, and the segment numbering goes
        // on without a gap because nsegs grows only after a part is written.
        if (pi < 0) continue;
        const TENG_VorPiece& p = Piece(pi);
        const TENG_VorBisector& b = Bis(p.bis);
        const int index = S.nsegs;
        if (vor_is_parabola(b)) {
            TENG_CubicPart& c = append_cubic_segment(set.segs, set.cubics, sp, index);
            vor_parabola_to_cubic(c, b, p.t0, p.t1, centre);
        } else {
            const TENG_Point a = vor_bisector_point(b, p.t0), e = vor_bisector_point(b, p.t1);
            TENG_LinePart& l = append_line_segment(set.segs, set.lines, sp, index);
            make_line_part(l, {a.x + centre.x, a.y + centre.y}, {e.x + centre.x, e.y + centre.y});
        }
        ++set.Spath(sp).nsegs;
    }
}
