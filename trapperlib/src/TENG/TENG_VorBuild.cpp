// Construction of the Voronoi diagram: the piece and bisector store, the
// trivial diagram of a reflex chain, end caps of open chain ends, the divide
// and conquer over the chains of a contour, and the merge walk that traces
// the dividing chain of two adjacent diagrams and splices it into the region
// boundaries of the sites on both sides.
//
// A site's region boundary runs with the region on its right: for a segment
// from its start outwards, round the far side, and back in to its end. A
// piece of a bisector runs forwards (growing parameter) on site A's boundary
// and backwards on site B's. A boundary may leave the known diagram once
// (towards infinity): the gap lies after the site's open piece (-1 before the
// head, -2 no gap).
#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_Voronoi.h"

namespace {
// The codes share one field with piece indices, so they have to stay negative: 0 and above is a
// piece, with the parameter on it. kVbNone means the walk starts inside the site's region and has
// no place on its boundary yet.
constexpr int kVbHead = -1;
constexpr int kVbTail = -2;
constexpr int kVbNone = -3;
constexpr int kVbGap = -4;
}  // namespace

// ---------------------------------------------------------------- store

int TENG_Voronoi::vor_new_bisector() {
    int i;
    if (freeBisectors.count > 0) {
        i = freeBisectors.At<int>(--freeBisectors.count);
    } else {
        bisectors.AppendRaw();
        i = bisectors.count - 1;
    }
    // A slot from the free list still holds its former contents, the use count among them, so the
    // record is reset before it is handed out.
    TENG_VorBisector& b = Bis(i);
    b = TENG_VorBisector{};
    b.a = b.b = -1;
    return i;
}

void TENG_Voronoi::vor_free_bisector(int index) { freeBisectors.Append(index); }

// Makes both sides of one stretch: the first piece runs from t0 to t1, its twin on the same
// bisector from t1 to t0. The first is returned and the second reached through twin. Neither is
// linked into a boundary yet, but both already count as users of the bisector.
int TENG_Voronoi::vor_new_pieces(int bisector, double t0, double t1) {
    int idx[2];
    for (int k = 0; k < 2; ++k) {
        if (freePieces.count > 0) {
            idx[k] = freePieces.At<int>(--freePieces.count);
        } else {
            pieces.AppendRaw();
            idx[k] = pieces.count - 1;
        }
    }
    Piece(idx[0]) = TENG_VorPiece{bisector, idx[1], t0, t1, -1, -1};
    Piece(idx[1]) = TENG_VorPiece{bisector, idx[0], t1, t0, -1, -1};
    Bis(bisector).use += 2;
    return idx[0];
}

// The ray starts at parameter 0 and has no far end. Site a gets the returned piece, which runs
// outwards, and site b its twin, which runs back in from infinity.
int TENG_Voronoi::vor_new_ray(int a, int b, double ox, double oy, double dx, double dy, int kind) {
    const int bi = vor_new_bisector();
    TENG_VorBisector& B = Bis(bi);
    B.a = a;
    B.b = b;
    B.ox = ox;
    B.oy = oy;
    B.dx = dx;
    B.dy = dy;
    B.kind = kind;
    B.tmin = 0;
    B.tmax = TENG_VorInfinity;
    return vor_new_pieces(bi, 0, TENG_VorInfinity);
}

// The piece must be fresh, since its own prev link is not reset here. The site's open mark is left
// alone as well, so a caller that moves the gap has to set it.
void TENG_Voronoi::vor_push_front(int site, int piece) {
    TENG_VorSite& S = Site(site);
    Piece(piece).next = S.head;
    if (S.head >= 0)
        Piece(S.head).prev = piece;
    else
        S.tail = piece;
    S.head = piece;
    ++S.npieces;
}

void TENG_Voronoi::vor_push_back(int site, int piece) {
    TENG_VorSite& S = Site(site);
    Piece(piece).prev = S.tail;
    if (S.tail >= 0)
        Piece(S.tail).next = piece;
    else
        S.head = piece;
    S.tail = piece;
    ++S.npieces;
}

void TENG_Voronoi::vor_free_piece(int index) {
    TENG_VorPiece& p = Piece(index);
    // After vor_split_piece two pieces name the same twin, but the twin names only one of them.
    // Its link is cleared only if it points back to this piece, so that freeing the other half
    // does no harm.
    if (p.twin >= 0 && Piece(p.twin).twin == index) Piece(p.twin).twin = -1;
    const int b = p.bis;
    p.twin = -1;
    p.bis = -1;
    freePieces.Append(index);
    if (b >= 0) {
        TENG_VorBisector& bb = Bis(b);
        // The bisector goes back to the free list with its last piece. A count that is already 0
        // is left alone, which keeps one slot from being put on the list twice.
        if (bb.use == 1) {
            bb.use = 0;
            vor_free_bisector(b);
        } else if (bb.use > 0) {
            --bb.use;
        }
    }
}

// With withTwins set the neighbours lose their side of each shared piece too, and their boundaries
// are closed up round it. Without it the neighbours keep their pieces, which suits a caller that
// clears all the sites concerned.
void TENG_Voronoi::vor_clear_site(int site, int withTwins) {
    TENG_VorSite& s = Site(site);
    int p = s.head;
    int guard = pieces.count + 1;
    while (p >= 0 && guard-- > 0) {
        // Both links are read before anything is freed, because freeing resets the twin link and
        // makes the slot available again.
        const int nx = Piece(p).next;
        const int tw = Piece(p).twin;
        if (withTwins && tw >= 0) {
            // Unlink the twin from the other site's boundary.
            const TENG_VorBisector& b = Bis(Piece(p).bis);
            const int other = b.a == site ? b.b : b.a;
            if (other >= 0 && other != site) {
                TENG_VorSite& o = Site(other);
                TENG_VorPiece& t = Piece(tw);
                if (t.prev >= 0)
                    Piece(t.prev).next = t.next;
                else if (o.head == tw)
                    o.head = t.next;
                if (t.next >= 0)
                    Piece(t.next).prev = t.prev;
                else if (o.tail == tw)
                    o.tail = t.prev;
                // Taking out the twin opens the neighbour's boundary at that place, so its gap is
                // put there. A gap that the neighbour already has elsewhere keeps its place.
                if (o.open <= -2 || o.open == tw) o.open = t.prev >= 0 ? t.prev : -1;
                --o.npieces;
                vor_free_piece(tw);
            }
        }
        vor_free_piece(p);
        p = nx;
    }
    s.head = s.tail = -1;
    s.npieces = 0;
}

// The given index keeps one part and the returned new piece gets the other: a piece from 0 to 10
// cut at 4 with after set stays 0 to 4, and the new one is 4 to 10. The twin is not cut, so both
// parts name it as their twin.
int TENG_Voronoi::vor_split_piece(int site, int piece, double t, int after) {
    // The copy keeps the old ends and links, which are overwritten below while they are still
    // needed.
    TENG_VorPiece old = Piece(piece);
    int np;
    if (freePieces.count > 0) {
        np = freePieces.At<int>(--freePieces.count);
    } else {
        pieces.AppendRaw();
        np = pieces.count - 1;
    }
    TENG_VorSite& s = Site(site);
    TENG_VorPiece& p = Piece(piece);
    TENG_VorPiece& n = Piece(np);
    n.bis = old.bis;
    n.twin = old.twin;
    Bis(old.bis).use += 1;
    if (after) {
        n.t0 = t;
        n.t1 = old.t1;
        p.t1 = t;
        n.prev = piece;
        n.next = old.next;
        if (old.next >= 0)
            Piece(old.next).prev = np;
        else
            s.tail = np;
        p.next = np;
        // The gap lies behind the end of the old piece, and that end now belongs to the new part.
        if (s.open == piece) s.open = np;
    } else {
        n.t0 = old.t0;
        n.t1 = t;
        p.t0 = t;
        n.next = piece;
        n.prev = old.prev;
        if (old.prev >= 0)
            Piece(old.prev).next = np;
        else
            s.head = np;
        p.prev = np;
    }
    ++s.npieces;
    return np;
}

void TENG_Voronoi::vor_link_front(int piece, int newPiece) {
    int p = piece;
    // The counter ends the loop even if the links should form a ring. Only the prev link of the
    // list's first piece is set; newPiece's own next link stays as it was.
    int guard = pieces.count + 1;
    while (Piece(p).prev >= 0 && guard-- > 0) p = Piece(p).prev;
    Piece(p).prev = newPiece;
}

int TENG_Voronoi::vor_cursor_piece(int site, TENG_VorCursor c, int* piece, double* t) {
    const TENG_VorSite& s = Site(site);
    if (c.code >= 0) {
        *piece = c.code;
        *t = c.t;
        return 1;
    }
    // A site without pieces has no place that a symbolic cursor could stand for.
    if (s.head < 0) return 0;
    if (c.code == kVbTail) {
        *piece = s.tail;
        *t = Piece(s.tail).t1;
        return 1;
    }
    if (c.code == kVbHead) {
        *piece = s.head;
        *t = Piece(s.head).t0;
        return 1;
    }
    // What remains is the place at the gap: none when the boundary is closed (-2), the start of
    // the first piece when the gap lies before it (-1), and otherwise the end of the open piece.
    if (s.open == -2) return 0;
    if (s.open == -1) {
        *piece = s.head;
        *t = Piece(s.head).t0;
        return 1;
    }
    *piece = s.open;
    *t = Piece(s.open).t1;
    return 1;
}

// ---------------------------------------------------------------- chains and caps

void TENG_Voronoi::vor_chain_diagram(int a, int b, int contourFirst, int contourLast) {
    const int len = contourLast - contourFirst + 1;
    // Adding len before the second remainder also brings an index below the contour back into it.
    // For a contour of sites 4 to 9, 10 becomes 4 and 3 becomes 9.
    auto wrap = [&](int s) { return contourFirst + ((s - contourFirst) % len + len) % len; };
    // A lone site has the whole plane as its region: no pieces, the gap at the front, and both
    // ends open.
    if (a == b) {
        TENG_VorSite& s = Site(a);
        s.head = s.tail = -1;
        s.npieces = 0;
        s.open = -1;
        s.flags |= TENG_VorOpenStart | TENG_VorOpenEnd;
        return;
    }
    // Sites of the chain, in order (indices may wrap).
    std::vector<int> seq;
    for (int s = a;; s = wrap(s + 1)) {
        seq.push_back(s);
        Site(s).head = Site(s).tail = -1;
        Site(s).npieces = 0;
        Site(s).open = -2;
        // The size test stops the loop after one round if b is never met.
        if (s == b || static_cast<int>(seq.size()) > len) break;
    }
    for (std::size_t k = 0; k < seq.size(); ++k) {
        const int f = seq[k];
        if (!IsSegment(f)) continue;
        const TENG_VorSite& F = Site(f);
        // The left normal: a segment's region lies on its left, so the rays that bound it at its
        // ends start off in this direction.
        const double nx = -F.uy, ny = F.ux;
        if (k > 0) {
            // Normal at f's start against the point before it.
            const int q = seq[k - 1];
            const int p0 = vor_new_ray(f, q, F.sx, F.sy, nx, ny, 5);
            const int p1 = Piece(p0).twin;
            TENG_VorSite& S = Site(f);
            S.head = S.tail = p0;
            S.npieces = 1;
            // The boundary runs out along this ray and reaches infinity at its end, so the gap
            // follows it. The ray at the segment's other end, added below, is where the boundary
            // comes back in.
            S.open = p0;
            // Behind the point's existing piece.
            vor_push_back(q, p1);
        }
        if (k + 1 < seq.size()) {
            const int q = seq[k + 1];
            const int p0 = vor_new_ray(q, f, F.ex, F.ey, nx, ny, 6);
            const int p1 = Piece(p0).twin;
            TENG_VorSite& Q = Site(q);
            // The point's boundary begins with this ray going out. If another segment follows, its
            // start normal is pushed behind it in the next round, which makes the point's region
            // the wedge between the two normals.
            Q.head = Q.tail = p0;
            Q.npieces = 1;
            Q.open = p0;
            vor_push_back(f, p1);
            TENG_VorSite& S = Site(f);
            // The first segment has no ray at its start, so its boundary comes in from infinity
            // straight onto its only piece.
            if (k == 0) S.open = -1;
        }
    }
    if (!IsSegment(b) && IsSegment(a)) {
        // The chain closes round the contour onto a point site: the normal at
        // a's start divides them.
        const TENG_VorSite& F = Site(a);
        const int p0 = vor_new_ray(a, b, F.sx, F.sy, -F.uy, F.ux, 5);
        const int p1 = Piece(p0).twin;
        vor_push_front(a, p0);
        // The ray now stands first in a's boundary, so the gap moves from before the head to
        // behind this piece. The chain has no free ends any more, and the open flags below are
        // skipped.
        Site(a).open = p0;
        vor_push_back(b, p1);
        return;
    }
    Site(a).flags |= TENG_VorOpenStart;
    Site(b).flags |= TENG_VorOpenEnd;
    // A point at the head of the chain has received only the piece that comes back in. Its region
    // is unbounded on the other side, so the gap is placed before that piece.
    if (Site(a).head >= 0 && Site(a).open == -2) Site(a).open = -1;
}

// Adds a point site at the free start or end of a segment and divides the two by the segment's
// normal there, with the same layout and kinds as in vor_chain_diagram. Point sites are left
// alone.
void TENG_Voronoi::vor_add_end_cap(int s, int atEnd) {
    if (!IsSegment(s)) return;
    TENG_VorSite cap{};
    // Taken by value, so that the segment's data stays usable whatever the append below does to
    // the array.
    const TENG_VorSite S0 = Site(s);
    cap.sx = cap.ex = atEnd ? S0.ex : S0.sx;
    cap.sy = cap.ey = atEnd ? S0.ey : S0.sy;
    cap.ux = 1;
    cap.head = cap.tail = -1;
    cap.open = -2;
    if (siteCount >= sites.Allocated()) sites.Reserve(1);
    // The count is brought back to siteCount first, so that the cap lands at exactly the index
    // siteCount stands for.
    sites.count = siteCount;
    sites.Append(cap);
    const int c = siteCount++;
    const int bi = vor_new_bisector();
    TENG_VorBisector& B = Bis(bi);
    B.ox = cap.sx;
    B.oy = cap.sy;
    B.dx = -S0.uy;
    B.dy = S0.ux;
    B.tmin = 0;
    B.tmax = TENG_VorInfinity;
    const int p0 = vor_new_pieces(bi, 0, TENG_VorInfinity);
    const int p1 = Piece(p0).twin;
    TENG_VorSite& S = Site(s);
    TENG_VorSite& C = Site(c);
    if (!atEnd) {
        B.a = s;
        B.b = c;
        B.kind = 5;
        Piece(p0).next = S.head;
        Piece(p0).prev = -1;
        if (S.head >= 0)
            Piece(S.head).prev = p0;
        else
            S.tail = p0;
        // A gap that lay before the old first piece now lies between the new ray and that piece.
        if (S.open == -1) S.open = p0;
        S.head = p0;
        ++S.npieces;
        C.head = C.tail = p1;
        C.npieces = 1;
        // The cap's only piece runs in from infinity, so its gap comes before it. At the other end
        // of a segment the cap's piece runs outwards and the gap comes after it.
        C.open = -1;
        S.flags &= ~TENG_VorOpenStart;
    } else {
        B.a = c;
        B.b = s;
        B.kind = 6;
        Piece(p1).prev = S.tail;
        Piece(p1).next = -1;
        if (S.tail >= 0)
            Piece(S.tail).next = p1;
        else
            S.head = p1;
        // The segment had neither pieces nor a gap. Its only piece now comes in from infinity, so
        // the gap goes before it.
        if (S.head == p1 && S.open == -2) S.open = -1;
        S.tail = p1;
        ++S.npieces;
        C.head = C.tail = p0;
        C.npieces = 1;
        C.open = p0;
        S.flags &= ~TENG_VorOpenEnd;
    }
}

// ---------------------------------------------------------------- contours

int TENG_Voronoi::vor_contour_diagram(int ci, int retried) {
    const int first = Contour(ci).first;
    const int last = ContourEnd(ci) - 1;
    const bool closed = Contour(ci).closed != 0;
    // Caps are appended from this index on, so a failed attempt can be undone by clearing them and
    // setting the site count back to it.
    const int capBase = siteCount;
    // Runs at most twice. The second round, with retried set, merges in a different order, and a
    // failure there is final.
    for (;;) {
        runs.count = 0;
        // Reflex chains: a segment directly after a segment starts a new chain.
        int start = first;
        for (int s = first + 1; s <= last + 1; ++s) {
            // The end test comes first, so that no site beyond the contour is looked at. The sites
            // segment, segment, point, segment give two chains: the first site alone, and the
            // other three together.
            if (s == last + 1 || (IsSegment(s) && IsSegment(s - 1))) {
                vor_chain_diagram(start, s - 1, first, last);
                runs.Append(TENG_VorRun{start, s - start});
                start = s;
            }
        }
        bool ok = true;
        // A single chain only has to be joined to itself, its last segment to its first site.
        if (closed && runs.count == 1 && IsSegment(last)) {
            if (!vor_merge_runs(0, 0)) ok = false;
            if (ok) {
                Site(first).flags &= ~TENG_VorOpenStart;
                Site(last).flags &= ~TENG_VorOpenEnd;
                return 1;
            }
        }
        // With an odd number of runs the last one has no partner in the first pass, where the caps
        // are handed out, so both of its caps are added here.
        if (ok && (runs.count % 2) == 1 && runs.count > 1 && IsSegment(last)) {
            const TENG_VorRun r = runs.At<TENG_VorRun>(runs.count - 1);
            vor_add_end_cap(r.first, 0);
            vor_add_end_cap(r.first + r.count - 1, 1);
        }
        int pass = 0;
        while (ok && runs.count > 1) {
            // On the retry every second pass leaves the first run alone and pairs from the next
            // one: of four runs the middle two are merged, and other sites meet first than in the
            // failed attempt.
            const bool shifted = retried && pass > 0 && (pass % 2) == 1 && runs.count > 2;
            int w = 0;
            int j = 0;
            if (shifted) {
                runs.At<TENG_VorRun>(w++) = runs.At<TENG_VorRun>(0);
                j = 1;
            }
            // The merged runs are packed to the front of the same list. w never gets ahead of j,
            // and both runs of a pair are copied out first, so nothing unread is overwritten.
            const int nr = runs.count;
            for (; j < nr; j += 2) {
                TENG_VorRun r0 = runs.At<TENG_VorRun>(j);
                if (j + 1 >= nr) {
                    runs.At<TENG_VorRun>(w++) = r0;
                    break;
                }
                const TENG_VorRun r1 = runs.At<TENG_VorRun>(j + 1);
                // Only the outer ends of a pair are capped; the inner ones are about to be merged.
                // When two such pairs meet in a later pass, vor_merge_runs removes the caps at
                // their junction.
                if (pass == 0) {
                    vor_add_end_cap(r0.first, 0);
                    vor_add_end_cap(r1.first + r1.count - 1, 1);
                }
                runs.At<TENG_VorRun>(w) = r0;
                runs.At<TENG_VorRun>(w + 1) = r1;
                if (!vor_merge_runs(w, w + 1)) {
                    ok = false;
                    break;
                }
                r0.count += r1.count;
                runs.At<TENG_VorRun>(w++) = r0;
            }
            if (!ok) break;
            runs.count = w;
            ++pass;
        }
        if (ok) {
            if (!closed) return 1;
            if (IsSegment(last)) {
                const int h = Site(first).head;
                bool involved = false;
                // If the first site's boundary starts with a piece shared with the last site, the
                // contour has already been closed there. Otherwise the whole contour is merged
                // with itself.
                if (h >= 0) {
                    const TENG_VorBisector& b = Bis(Piece(h).bis);
                    involved = b.a == last || b.b == last;
                }
                if (!involved) {
                    runs.count = 1;
                    runs.At<TENG_VorRun>(0) = TENG_VorRun{first, last - first + 1};
                    if (!vor_merge_runs(0, 0)) ok = false;
                }
            }
            if (ok) {
                Site(first).flags &= ~TENG_VorOpenStart;
                Site(last).flags &= ~TENG_VorOpenEnd;
                // A closed contour's diagram is complete: its end caps go.
                for (int s = capBase; s < siteCount; ++s) vor_clear_site(s, 1);
                return 1;
            }
        }
        if (retried) return 0;
        // The twins need no unlinking, because the sites on both sides are cleared. Each piece is
        // freed through its own site, and the bisectors go with their last piece.
        for (int s = first; s <= last; ++s) vor_clear_site(s, 0);
        for (int s = capBase; s < siteCount; ++s) vor_clear_site(s, 0);
        siteCount = capBase;
        sites.count = siteCount;
        retried = 1;
    }
}

int TENG_Voronoi::vor_merge_contours() {
    // Only the two cases with a start search of their own are handled: the second contour against
    // the first, and a third against the two before it.
    if (contours.count > 3) return 0;
    runs.count = 0;
    for (int c = 0; c < contours.count; ++c)
        runs.Append(TENG_VorRun{Contour(c).first, ContourEnd(c) - Contour(c).first});
    int bis = -1;
    double t = 0;
    // The start search fills in one of the cursors and leaves the other as kVbNone, since the
    // start lies on the boundary of one site and inside the region of the other. The walk then has
    // to come back to its start to succeed.
    TENG_VorCursor ca{kVbNone, 0}, cb{kVbNone, 0};
    const int ok = contours.count == 2 ? vor_second_contour_start(&bis, &t, &ca, &cb)
                                       : vor_third_contour_start(&bis, &t, &ca, &cb);
    if (!ok) return 0;
    int firstOut = -1;
    return vor_merge_walk(bis, t, ca, cb, 1, &firstOut);
}

// Direction from a vertex site into its region: between the normals of the
// segments beside it.
static TENG_Point VbVertexDirection(const TENG_Voronoi& v, int q) {
    const int pb = v.PrevSite(q), pa = v.NextSite(q);
    const TENG_VorSite& B = v.Site(pb);
    const TENG_VorSite& A = v.Site(pa);
    // The arriving direction minus the leaving one halves the angle between the two left normals.
    // For (1, 0) followed by (0, -1) it gives (1, 1), halfway between the normals (0, 1) and (1,
    // 0).
    double dx = B.ux - A.ux, dy = B.uy - A.uy;
    double l = std::hypot(dx, dy);
    // The contour runs almost straight on here and the difference vanishes, so the left normal of
    // the summed directions is taken instead.
    if (l < 0.0001) {
        dx = -(B.uy + A.uy);
        dy = B.ux + A.ux;
        l = std::hypot(dx, dy);
    }
    if (l < 1e-300) return {1, 0};
    return {dx / l, dy / l};
}

// Looks for a place where the two diagrams meet: from a point site of the second contour whose
// region is unbounded a ray is sent into that region, and the sites of the first contour round the
// nearest segment hit are tried as partners.
int TENG_Voronoi::vor_second_contour_start(int* bis, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb) {
    const int f1 = Contour(1).first, e1 = ContourEnd(1);
    const int f0 = Contour(0).first, e0 = ContourEnd(0);
    const int n0 = e0 - f0;
    for (int q = f1; q < e1; ++q) {
        if (IsSegment(q) || Site(q).open == -2) continue;
        const TENG_Point d = VbVertexDirection(*this, q);
        const TENG_Point P{Site(q).sx, Site(q).sy};
        int hit = -1;
        double bestR = 1e300;
        for (int s = f0; s < e0; ++s) {
            if (!vor_ray_hits_segment(P, d, Site(s), 20 * tol)) continue;
            // The nearest segment along the ray.
            const TENG_VorSite& S = Site(s);
            // den is not close to 0, because vor_ray_hits_segment has already turned down parallel
            // segments. d has unit length, so r is the distance along the ray.
            const double den = d.x * S.uy - d.y * S.ux;
            const double r = ((S.sx - P.x) * S.uy - (S.sy - P.y) * S.ux) / den;
            if (r < bestR) {
                bestR = r;
                hit = s;
            }
        }
        if (hit < 0) continue;
        const int b = vor_new_bisector();
        for (int k = 0; k < n0; ++k) {
            // Goes outwards from the segment hit, with offsets 0, -1, 1, -2, 2 and so on, wrapped
            // round the contour, so that each of its sites is tried once.
            const int off = (k + 1) / 2 * ((k % 2) ? -1 : 1);
            const int s = f0 + ((hit - f0 + off) % n0 + n0) % n0;
            if (vor_start_bisector(b, s, q, t, ca, cb)) {
                *bis = b;
                return 1;
            }
        }
        vor_free_bisector(b);
    }
    return 0;
}

int TENG_Voronoi::vor_third_contour_start(int* bis, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb) {
    const int f2 = Contour(2).first, e2 = ContourEnd(2);
    for (int q = f2; q < e2; ++q) {
        if (IsSegment(q) || Site(q).open == -2) continue;
        // One bisector record serves all candidates of this point and is filled anew for each. It
        // is given back only when none of them works.
        const int b = vor_new_bisector();
        // Every site of the two solved contours is a candidate, nearest first.
        std::vector<std::pair<double, int>> cand;
        const TENG_Point P{Site(q).sx, Site(q).sy};
        for (int s = 0; s < Contour(2).first; ++s) {
            const TENG_VorSite& S = Site(s);
            double dist;
            if (IsSegment(s)) {
                const double dx = S.ex - S.sx, dy = S.ey - S.sy, l2 = dx * dx + dy * dy;
                double u = l2 > 0 ? ((P.x - S.sx) * dx + (P.y - S.sy) * dy) / l2 : 0;
                // Beyond the ends of the segment the distance is taken to the nearer end point; a
                // segment of zero length is treated as its start point.
                u = std::clamp(u, 0.0, 1.0);
                dist = std::hypot(P.x - S.sx - u * dx, P.y - S.sy - u * dy);
            } else {
                dist = std::hypot(P.x - S.sx, P.y - S.sy);
            }
            cand.push_back({dist, s});
        }
        std::sort(cand.begin(), cand.end());
        for (const auto& c : cand) {
            if (vor_start_bisector(b, c.second, q, t, ca, cb)) {
                *bis = b;
                return 1;
            }
        }
        vor_free_bisector(b);
    }
    return 0;
}

// Finds the stretch of the bisector that runs inside both regions and returns its lower end as the
// start of the walk. Site s becomes side A and q side B. If s holds from 1 to 5 and q from 3 to 9,
// the start is 3, on q's boundary, and only cb gets a place.
int TENG_Voronoi::vor_start_bisector(int bis, int s, int q, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb) {
    TENG_VorBisector& B = Bis(bis);
    if (!vor_bisector_of_sites(B, s, q, tol)) return 0;
    const double keep[2] = {B.tmin, B.tmax};
    const bool bounded = keep[0] > -TENG_VorInfinity || keep[1] < TENG_VorInfinity;
    // The bisector's own interval would narrow the searches below, so it is lifted for them and
    // put back before the start is checked against it.
    vor_full_range(B.tmin, B.tmax);
    const double fwin[2] = {-TENG_VorInfinity, TENG_VorInfinity};
    TENG_VorHit fs{}, fq{};
    // Clears the flag on every way out of the method, so that the searches of a walk go back to
    // stopping at the first piece hit.
    struct SearchAllScope {
        int& flag;
        explicit SearchAllScope(int& f) : flag(f) { flag = 1; }
        ~SearchAllScope() { flag = 0; }
    } searchAll(m_searchAll);
    SearchSide(s, bis, fwin, {kVbHead, 0}, 1, 1, &fs);
    SearchSide(q, bis, fwin, {kVbTail, 0}, 1, 0, &fq);
    if (fs.site < 0 && fq.site < 0) return 0;
    double fS = fs.site >= 0 ? fs.t : TENG_VorInfinity, fQ = fq.site >= 0 ? fq.t : TENG_VorInfinity;
    if (fs.site < 0 && Site(s).open == -2) return 0;
    if (fq.site < 0 && Site(q).open == -2) return 0;
    const double top = std::max(fs.site >= 0 ? fS : -TENG_VorInfinity, fq.site >= 0 ? fQ : -TENG_VorInfinity);
    // The backward searches begin at the farthest exit found forwards, with a little slack;
    // crossings beyond it have no bearing on the stretch.
    const double bwin[2] = {-TENG_VorInfinity, top + tol * std::max(1.0, std::fabs(top))};
    TENG_VorHit bs{}, bq{};
    SearchSide(s, bis, bwin, {kVbHead, 0}, -1, 1, &bs);
    SearchSide(q, bis, bwin, {kVbTail, 0}, -1, 0, &bq);
    if (bs.site < 0 && bq.site < 0) return 0;
    const bool unS = fs.site < 0, unQ = fq.site < 0;
    double bS, bQ;
    if (bs.site >= 0)
        bS = bs.t;
    else if (Site(s).open != -2 && !unS)
        bS = -TENG_VorInfinity;
    else
        return 0;
    if (bq.site >= 0)
        bQ = bq.t;
    else if (Site(q).open != -2 && !unQ)
        bQ = -TENG_VorInfinity;
    else
        return 0;
    // The two stretches must overlap by more than the tolerance; merely touching ones would give
    // no usable start.
    if (!(bS < fQ - tol && bQ < fS - tol)) return 0;
    const double t0 = std::max(bS, bQ);
    if (!(t0 > -TENG_VorInfinity)) return 0;
    if (bS >= bQ) {
        *ca = bs.at;
        *cb = {kVbNone, 0};
    } else {
        *ca = {kVbNone, 0};
        *cb = bq.at;
    }
    B.tmin = keep[0];
    B.tmax = keep[1];
    // A start outside the bisector's own interval is refused. An inverted interval, the mark for
    // segments that do not face each other, fails this test for any start.
    if (bounded && (t0 < keep[0] - tol || t0 > keep[1] + tol)) {
        vor_full_range(B.tmin, B.tmax);
        return 0;
    }
    *t = t0;
    return 1;
}

// ---------------------------------------------------------------- merge walk

int TENG_Voronoi::vor_merge_runs(int i, int j) {
    // Joins the end of run i to the start of run j; the same index for both closes a contour onto
    // itself. Side A is the first site of j and side B the last site of i, so the walk starts
    // before A's first piece and behind B's last one.
    const TENG_VorRun ri = runs.At<TENG_VorRun>(i);
    const TENG_VorRun rj = runs.At<TENG_VorRun>(j);
    const int A = rj.first;
    const int B = ri.first + ri.count - 1;
    if (A == B) return 0;
    const int bi = vor_new_bisector();
    if (!vor_bisector_of_sites(Bis(bi), A, B, tol)) {
        vor_free_bisector(bi);
        return 0;
    }
    // These two ends are joined now. If the flags stayed, the walk would take the sites for open
    // chain ends and could stop early.
    Site(A).flags &= ~TENG_VorOpenStart;
    Site(B).flags &= ~TENG_VorOpenEnd;
    // An end cap counts only where it closes the junction of the two runs.
    const TENG_Point V{Site(A).sx, Site(A).sy};
    auto capAt = [&](int piece) {
        if (piece < 0) return -1;
        const TENG_VorBisector& b = Bis(Piece(piece).bis);
        const int o = b.a == A || b.a == B ? b.b : b.a;
        // Sites from inputSites on are caps. Any other neighbour is part of the contour and must
        // stay.
        if (o < inputSites) return -1;
        return std::hypot(Site(o).sx - V.x, Site(o).sy - V.y) <= tol ? o : -1;
    };
    const int ca = capAt(Site(A).head), cb = capAt(Site(B).tail);
    // The caps are removed only as a pair. Clearing them with their twins opens both boundaries at
    // the junction, where the dividing chain is spliced in.
    if (ca >= 0 && cb >= 0) {
        vor_clear_site(ca, 1);
        vor_clear_site(cb, 1);
    }
    double t0 = Bis(bi).tmin;
    // A bisector that is unbounded downwards has no lower end to start from, so the walk starts at
    // its origin.
    if (!(t0 > -TENG_VorInfinity)) t0 = 0;
    int firstOut = -1;
    return vor_merge_walk(bi, t0, {kVbHead, 0}, {kVbTail, 0}, 1, &firstOut);
}

// Scans a site's boundary from the cursor, with next links when forward is set and prev links
// otherwise, for a crossing with the bisector inside win. A symbolic cursor means the whole
// boundary from its head or tail. hit->site is -1 when there is none.
int TENG_Voronoi::SearchSide(int site, int bis, const double win[2], TENG_VorCursor from, int direction,
                             int forward, TENG_VorHit* hit) {
    hit->site = -1;
    const TENG_VorSite& S = Site(site);
    int p;
    double u;
    bool partial = true;
    if (from.code >= 0) {
        p = from.code;
        u = from.t;
    } else {
        p = forward ? S.head : S.tail;
        if (p < 0) return 0;
        partial = false;
        u = 0;
    }
    const TENG_VorBisector& b = Bis(bis);
    double bestT = TENG_VorInfinity * 10;
    int guard = pieces.count + 2;
    while (p >= 0 && guard-- > 0) {
        const TENG_VorPiece& pc = Piece(p);
        double lo, hi;
        if (partial) {
            // Forwards: from the cursor to the piece's end; backwards: from its start to the cursor.
            const double a = forward ? u : pc.t0, c = forward ? pc.t1 : u;
            lo = std::min(a, c);
            hi = std::max(a, c);
            const double m = 2 * tol + 4e-13 * std::fabs(u);
            // The slack goes only to the end where the cursor stands, so that a crossing right at
            // the cursor is not lost. Which end that is depends on the scan's direction and on
            // whether the piece's parameters grow or fall.
            if (forward == (pc.t1 >= pc.t0))
                lo -= m;
            else
                hi += m;
        } else {
            lo = std::min(pc.t0, pc.t1);
            hi = std::max(pc.t0, pc.t1);
        }
        partial = false;
        if (pc.bis >= 0) {
            const TENG_VorBisector& pb = Bis(pc.bis);
            const double w[2] = {lo, hi};
            double t1[2], t2[2];
            const int n = vor_intersect_bisectors(pb, w, b, win, 0, tol, {&t1[0], &t2[0], &t1[1], &t2[1]});
            for (int k = 0; k < n; ++k) {
                // Only a crossing that leaves the site's region counts.
                const TENG_Point Tp = vor_bisector_direction(pb, t1[k]);
                const TENG_Point Tb = vor_bisector_direction(b, t2[k]);
                const double sgn = (pc.t1 >= pc.t0 ? 1.0 : -1.0) * direction;
                // The region lies on the right of its boundary, so a line leaving it passes from
                // right to left, which makes the cross product positive. Entering crossings are
                // skipped; the small negative limit lets near-tangential ones count.
                const double cr = sgn * (Tp.x * Tb.y - Tp.y * Tb.x);
                if (cr < -1e-12) continue;
                if (t2[k] * direction < bestT) {
                    bestT = t2[k] * direction;
                    hit->site = site;
                    hit->at = {p, t1[k]};
                    hit->t = t2[k];
                }
            }
            // The pieces come in boundary order from the cursor, so the first piece with a
            // crossing ends the scan. vor_start_bisector has no cursor and needs the smallest
            // parameter over the whole boundary.
            if (hit->site >= 0 && !m_searchAll) return 1;
        }
        p = forward ? pc.next : pc.prev;
    }
    return hit->site >= 0;
}

int TENG_Voronoi::vor_next_hit(int bis, double t, int direction, TENG_VorCursor ca, TENG_VorCursor cb,
                               TENG_VorHit* first, TENG_VorHit* second) {
    const TENG_VorBisector& b = Bis(bis);
    // The window starts slightly before t, since rounding can put a crossing at the current place
    // just behind it. The walk makes up for this by never ending a piece before its start.
    const double m = tol + 2e-13 * std::fabs(t);
    const double win[2] = {t - m, TENG_VorInfinity};
    TENG_VorHit ha{}, hb{};
    SearchSide(b.a, bis, win, ca, direction, 1, &ha);
    SearchSide(b.b, bis, win, cb, direction, 0, &hb);
    first->site = second->site = -1;
    if (ha.site >= 0 && hb.site >= 0) {
        // On equal parameters side A comes first. The other side's hit is kept as well, because
        // the walk may have to take it instead.
        if (ha.t <= hb.t) {
            *first = ha;
            *second = hb;
        } else {
            *first = hb;
            *second = ha;
        }
    } else if (ha.site >= 0) {
        *first = ha;
    } else if (hb.site >= 0) {
        *first = hb;
    }
    return first->site >= 0;
}

// Replaces the part of a site's boundary between two cursors by a list of
// new pieces (already linked by next, in boundary order).
int TENG_Voronoi::vor_splice_chain(int site, int firstNew, TENG_VorCursor entry, TENG_VorCursor exit, int) {
    TENG_VorSite& S = Site(site);
    int lastNew = firstNew, nNew = 1;
    {
        int guard = pieces.count + 1;
        // The list arrives with its next links only; the prev links are set here, while the last
        // piece is found and the pieces are counted.
        Piece(firstNew).prev = -1;
        while (Piece(lastNew).next >= 0 && guard-- > 0) {
            Piece(Piece(lastNew).next).prev = lastNew;
            lastNew = Piece(lastNew).next;
            ++nNew;
        }
    }
    if (S.head < 0) {
        S.head = firstNew;
        S.tail = lastNew;
        S.npieces = nNew;
        // The list is the site's whole boundary now. The gap follows its last piece if the chain
        // left to infinity, stands before the first if it came from there, and is absent
        // otherwise.
        S.open = exit.code == kVbGap ? lastNew : (entry.code == kVbGap ? -1 : -2);
        return 1;
    }
    int prevP = -1, nextP = -1;
    // Entry: the list begins after prevP.
    if (entry.code == kVbHead) {
        prevP = -1;
    } else if (entry.code == kVbGap) {
        // A chain cannot enter through a gap that the boundary does not have.
        if (S.open == -2) return 0;
        prevP = S.open;
    } else if (entry.code >= 0) {
        prevP = entry.code;
    } else {
        return 0;
    }
    if (exit.code == kVbTail) {
        nextP = -1;
    } else if (exit.code == kVbGap) {
        if (S.open == -2) return 0;
        // The first piece behind the gap: the head when the gap lies before it, otherwise the
        // successor of the open piece.
        nextP = S.open == -1 ? S.head : Piece(S.open).next;
    } else if (exit.code >= 0) {
        nextP = exit.code;
    } else {
        return 0;
    }
    const int oldOpen = S.open;
    if (entry.code >= 0 && exit.code >= 0 && entry.code == exit.code) {
        // Entered and left through one piece: cut it in two around the new list.
        const int np = vor_split_piece(site, prevP, entry.t, 1);
        nextP = np;
        Piece(prevP).t1 = entry.t;
        Piece(np).t0 = exit.t;
    } else {
        if (entry.code >= 0) Piece(prevP).t1 = entry.t;
        if (exit.code >= 0) Piece(nextP).t0 = exit.t;
    }
    // Free the pieces strictly between prevP and nextP.
    bool gapCut = (oldOpen == -1 && prevP == -1) || (oldOpen >= 0 && oldOpen == prevP);
    int p = prevP >= 0 ? Piece(prevP).next : S.head;
    int guard = pieces.count + 1;
    int freed = 0;
    while (p >= 0 && p != nextP && guard-- > 0) {
        const int nx = Piece(p).next;
        if (p == oldOpen) gapCut = true;
        vor_free_piece(p);
        ++freed;
        p = nx;
    }
    // Pieces have been freed by now and the links are not mended, so after a 0 the boundary is
    // unusable and the merge as a whole has to be given up.
    if (p != nextP) return 0;  // nextP lies before prevP: the cursors are out of order
    if (prevP >= 0)
        Piece(prevP).next = firstNew;
    else
        S.head = firstNew;
    Piece(firstNew).prev = prevP;
    Piece(lastNew).next = nextP;
    if (nextP >= 0)
        Piece(nextP).prev = lastNew;
    else
        S.tail = lastNew;
    S.npieces += nNew - freed;
    // A chain end at infinity places the gap anew: behind the last new piece, or behind the piece
    // before the list.
    if (exit.code == kVbGap)
        S.open = lastNew;
    else if (entry.code == kVbGap)
        S.open = prevP;
    else if (gapCut)
        S.open = -2;
    return 1;
}

// Each step makes a piece of the bisector of the two current sites, up to the first boundary it
// crosses. The side crossed changes to the site beyond, and its collected pieces replace the
// cut-off part of the old site's boundary. The walk ends at a vertex, at infinity, at an open
// chain end or back at its start; firstOut is set only in the last case.
int TENG_Voronoi::vor_merge_walk(int b0, double t0, TENG_VorCursor ca, TENG_VorCursor cb, int direction,
                                 int* firstOut) {
    chain.count = 0;
    *firstOut = -1;
    int sA = Bis(b0).a, sB = Bis(b0).b;
    const int startA = sA, startB = sB;
    TENG_VorCursor eA = ca, eB = cb;
    // New pieces of the current sites, in walk order.
    std::vector<int>& listA = m_walkPiecesA;
    std::vector<int>& listB = m_walkPiecesB;
    listA.clear();
    listB.clear();
    // A side that starts inside its site's region keeps its first pieces
    // until the chain comes back round to them.
    std::vector<int> pendA, pendB;
    TENG_VorCursor pendExitA{kVbNone, 0}, pendExitB{kVbNone, 0};
    bool pendingA = ca.code == kVbNone, pendingB = cb.code == kVbNone;
    int fp0 = -1, bp0 = -1;
    bool splicedStartA = false, splicedStartB = false;
    int startRecrossed = 0;
    int b = b0;
    double t = t0;
    // Sets the next links in boundary order and returns the first piece. Side B's boundary runs
    // against the walk, so its list is linked in reverse. The list must not be empty.
    auto linkList = [&](const std::vector<int>& l, bool reverse) {
        const int n = static_cast<int>(l.size());
        for (int k = 0; k < n; ++k) {
            const std::size_t i = static_cast<std::size_t>(reverse ? n - 1 - k : k);
            const int cur = l[i];
            int nx = -1;
            if (k + 1 < n) nx = l[static_cast<std::size_t>(reverse ? n - 2 - k : k + 1)];
            Piece(cur).next = nx;
        }
        return reverse ? l.back() : l.front();
    };
    // The limit ends a walk that neither finishes nor returns to its start; this counts as a
    // failure.
    const int maxSteps = 4 * (siteCount + 8) + 4 * pieces.count;
    for (int step = 0; step < maxSteps; ++step) {
        TENG_VorBisector& B = Bis(b);
        // A bisector of two segments meeting at a vertex ahead ends the chain there.
        bool vertexEnd = false;
        // The first step is left out, because a merge of two runs begins at just such a vertex and
        // would stop at once.
        if (step > 0 && B.kind == 3 && IsSegment(sA) && IsSegment(sB)) {
            const TENG_VorSite& SA = Site(sA);
            const TENG_VorSite& SB = Site(sB);
            if (std::hypot(SA.ex - SB.sx, SA.ey - SB.sy) <= tol && NextInContour(sA) == sB) vertexEnd = true;
        }
        TENG_VorHit h1{}, h2{};
        int found = 0;
        if (!vertexEnd) found = vor_next_hit(b, t, direction, eA, eB, &h1, &h2);
        if (found) {
            // The walk has come back into a start site it already spliced
            // into: a crossing right at the current place is the old splice
            // seen again, so the other side's crossing is taken; any other
            // such crossing is accepted once, a second one means the walk
            // is going round in circles.
            const bool again = (h1.site == sA && sA == startA && splicedStartA) ||
                               (h1.site == sB && sB == startB && splicedStartB);
            if (again) {
                if (h2.site >= 0 && std::fabs(h1.t - t) <= tol) {
                    h1 = h2;
                    h2.site = -1;
                    ++walkSecondHits;
                } else if (startRecrossed++ > 0) {
                    return 0;
                }
            }
        }
        double tEnd;
        if (vertexEnd)
            tEnd = std::max(t, B.tmax);
        else if (found)
            tEnd = std::max(t, h1.t);
        else
            tEnd = TENG_VorInfinity;
        const int fp = vor_new_pieces(b, t, tEnd);
        const int bp = Piece(fp).twin;
        // The first two pieces are remembered, as a chain that comes back round has to be joined
        // in front of them.
        if (step == 0) {
            fp0 = fp;
            bp0 = bp;
        }
        chain.Append(TENG_VorStep{fp, bp});
        listA.push_back(fp);
        listB.push_back(bp);
        if (vertexEnd || !found) {
            // A side that started inside its region is completed only when the chain returns to
            // the start. An end anywhere else leaves that boundary without an entry.
            if (pendingA || pendingB) return 0;
            // At a vertex side A stops at its end and side B begins at its start, so the lists
            // reach A's tail and B's head. At infinity both reach the gap. For side B the cursors
            // change places, since its boundary runs the other way.
            const TENG_VorCursor endA = vertexEnd ? TENG_VorCursor{kVbTail, 0} : TENG_VorCursor{kVbGap, 0};
            const TENG_VorCursor endB = vertexEnd ? TENG_VorCursor{kVbHead, 0} : TENG_VorCursor{kVbGap, 0};
            if (!vor_splice_chain(sA, linkList(listA, false), eA, endA, 1)) return 0;
            if (!vor_splice_chain(sB, linkList(listB, true), endB, eB, -1)) return 0;
            return vor_close_gaps(direction);
        }
        // Crossed the boundary of site S at piece pc: W lies beyond.
        const int pc = h1.at.code;
        const TENG_VorBisector& PB = Bis(Piece(pc).bis);
        const int S = h1.site;
        // The boundary piece divides S from W, so once across it the chain runs along W's region.
        const int W = PB.a == S ? PB.b : PB.a;
        const bool onA = S == sA;
        const int tw = Piece(pc).twin;
        if (onA && sA == startA) splicedStartA = true;
        if (!onA && sB == startB) splicedStartB = true;
        // The other side's site O: a segment whose chain still ends openly
        // has no known diagram past its ends, so a crossing that projects
        // outside it ends O's side here too, and with it the walk.
        const int O = onA ? sB : sA;
        bool openEnd = false;
        if (IsSegment(O) && (Site(O).flags & (TENG_VorOpenStart | TENG_VorOpenEnd)) != 0) {
            const TENG_VorSite& OS = Site(O);
            const TENG_Point X = vor_bisector_point(Bis(b), h1.t);
            // The position of the crossing's foot along O: for a segment of length 10 anything
            // below 0 or above 10, beyond the tolerance, counts as past its ends.
            const double along = (X.x - OS.sx) * OS.ux + (X.y - OS.sy) * OS.uy;
            const double len = std::hypot(OS.ex - OS.sx, OS.ey - OS.sy);
            openEnd = along < -tol || along > len + tol;
        }
        if (openEnd && (pendingA || pendingB)) return 0;
        if (onA) {
            if (pendingA && pendExitA.code == kVbNone && sA == startA) {
                // The start site cannot be spliced yet, because the place where the chain enters
                // it is not known. Its pieces and exit are set aside until the chain closes.
                pendA = listA;
                pendExitA = {pc, h1.at.t};
            } else if (!vor_splice_chain(sA, linkList(listA, false), eA, {pc, h1.at.t}, 1)) {
                return 0;
            }
            listA.clear();
            sA = W;
        } else {
            if (pendingB && pendExitB.code == kVbNone && sB == startB) {
                pendB = listB;
                pendExitB = {pc, h1.at.t};
            } else if (!vor_splice_chain(sB, linkList(listB, true), {pc, h1.at.t}, eB, -1)) {
                return 0;
            }
            listB.clear();
            sB = W;
        }
        if (openEnd) {
            ++walkOpenEnds;
            if (onA) {
                if (!vor_splice_chain(sB, linkList(listB, true), {kVbGap, 0}, eB, -1)) return 0;
            } else if (!vor_splice_chain(sA, linkList(listA, false), eA, {kVbGap, 0}, 1)) {
                return 0;
            }
            return vor_close_gaps(direction);
        }
        // With the same site on both sides there is nothing left to divide, so the cursors must
        // have gone wrong.
        if (sA == sB) return 0;
        // Entry into W's boundary: the twin piece, or the piece of W on the same bisector holding the parameter.
        const double u = h1.at.t;
        int entry = -1;
        {
            int p = Site(W).head;
            int guard = pieces.count + 1;
            while (p >= 0 && guard-- > 0) {
                const TENG_VorPiece& q = Piece(p);
                if (q.bis == Piece(pc).bis || (tw >= 0 && p == tw)) {
                    const double lo = std::min(q.t0, q.t1), hi = std::max(q.t0, q.t1);
                    const double m = 1.2 * tol + 1e-12 * std::fabs(u);
                    // W may have several pieces on this bisector after earlier cuts. The one
                    // holding the parameter is wanted; the first one found serves only if none
                    // does.
                    if (u >= lo - m && u <= hi + m) {
                        entry = p;
                        break;
                    }
                    if (entry < 0) entry = p;
                }
                p = q.next;
            }
            if (entry < 0) return 0;
        }
        if (onA)
            eA = {entry, u};
        else
            eB = {entry, u};
        const TENG_Point X = vor_bisector_point(Bis(b), h1.t);
        const int nb = vor_new_bisector();
        if (!vor_bisector_of_sites(Bis(nb), sA, sB, tol)) {
            vor_free_bisector(nb);
            return 0;
        }
        const TENG_VorBisector& N = Bis(nb);
        b = nb;
        // The parameter on the new bisector is the projection of the crossing onto its direction.
        // This holds for a parabola as well, whose parameter runs along the directrix from the
        // origin.
        t = (X.x - N.ox) * N.dx + (X.y - N.oy) * N.dy;
        if (sA == startA && sB == startB) {
            // The same pair of sites can meet along more than one stretch, so the walk goes on
            // unless the place also agrees with the start.
            if (std::fabs(t - t0) > 20 * tol * std::max(1.0, std::fabs(t0))) continue;
            // Back at the start: the chain closes on itself.
            vor_free_bisector(nb);
            if (pendingA) {
                if (pendExitA.code == kVbNone) return 0;
                // The pieces collected last lead up to the start and the ones set aside lead away
                // from it, so in walk order the late ones come first.
                std::vector<int> all = listA;
                all.insert(all.end(), pendA.begin(), pendA.end());
                if (!vor_splice_chain(sA, linkList(all, false), eA, pendExitA, 1)) return 0;
            } else if (!listA.empty()) {
                // This site was spliced when the chain first left it, and fp0 is already in its
                // boundary. The rest of the chain is put directly before that piece; on side B the
                // same is done behind bp0.
                if (!vor_splice_chain(sA, linkList(listA, false), eA, {fp0, Piece(fp0).t0}, 1)) return 0;
            }
            if (pendingB) {
                if (pendExitB.code == kVbNone) return 0;
                std::vector<int> all = listB;
                all.insert(all.end(), pendB.begin(), pendB.end());
                if (!vor_splice_chain(sB, linkList(all, true), pendExitB, eB, -1)) return 0;
            } else if (!listB.empty()) {
                if (!vor_splice_chain(sB, linkList(listB, true), {bp0, Piece(bp0).t1}, eB, -1)) return 0;
            }
            *firstOut = fp0;
            return vor_close_gaps(direction);
        }
    }
    return 0;
}

int TENG_Voronoi::vor_close_gaps(int) {
    // Turning a bisector moves all pieces on it, so each one must belong to a single pair of this
    // chain. A freed or further divided piece breaks this, and the merge fails before anything is
    // moved.
    for (int k = 0; k < chain.count; ++k) {
        const TENG_VorStep& s = chain.At<TENG_VorStep>(k);
        const int bi = Piece(s.forward).bis;
        if (bi < 0 || Bis(bi).use != 2) return 0;
    }
    for (int k = 1; k < chain.count; ++k) {
        const TENG_VorStep e = chain.At<TENG_VorStep>(k - 1);
        const TENG_VorStep l = chain.At<TENG_VorStep>(k);
        TENG_VorPiece& pe = Piece(e.forward);
        TENG_VorPiece& pl = Piece(l.forward);
        TENG_VorBisector& be = Bis(pe.bis);
        TENG_VorBisector& bl = Bis(pl.bis);
        const TENG_Point E = vor_bisector_point(be, pe.t1);
        const TENG_Point L = vor_bisector_point(bl, pl.t0);
        // Steps that meet within the tolerance are left as they are.
        if (!(std::hypot(E.x - L.x, E.y - L.y) >= tol)) continue;
        const bool sharedA = be.a == bl.a, sharedB = be.b == bl.b;
        if (!sharedA && !sharedB) continue;
        // The sites that changed meet across one bisector: the piece after
        // the earlier step on the changed side and the piece before the
        // later one must both lie on it, else the gap is no rounding gap.
        int ne, nl;
        if (sharedA) {
            ne = Piece(e.backward).prev;
            nl = Piece(l.backward).next;
        } else {
            ne = Piece(e.forward).next;
            nl = Piece(l.forward).prev;
        }
        if (ne < 0 || nl < 0 || Piece(ne).bis < 0 || Piece(ne).bis != Piece(nl).bis) return 0;
        // Only straight pieces can be turned, so a gap between two parabolas stays.
        if (vor_is_parabola(be) && vor_is_parabola(bl)) continue;
        if (!vor_is_parabola(bl)) {
            // The later piece turns about its end to start where the earlier ends.
            double iv[2] = {pl.t0, pl.t1};
            // End 1 is kept, so the place where the following step begins does not move and the
            // gaps can be closed one after the other along the chain.
            vor_reaim_line(bl, iv, 1, E, tol);
            pl.t0 = iv[0];
            pl.t1 = iv[1];
            // The twin runs the other way and gets the same ends swapped, so both sides of the
            // stretch stay equal.
            Piece(l.backward).t1 = iv[0];
            Piece(l.backward).t0 = iv[1];
        } else {
            // The earlier piece turns about its start to end where the parabola starts.
            double iv[2] = {pe.t0, pe.t1};
            vor_reaim_line(be, iv, 0, L, tol);
            pe.t0 = iv[0];
            pe.t1 = iv[1];
            Piece(e.backward).t1 = iv[0];
            Piece(e.backward).t0 = iv[1];
        }
        ++gapsClosed;
    }
    return 1;
}
