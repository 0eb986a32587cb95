#pragma once
// The Voronoi diagram of polygon contours on their inner (left) side: the
// medial axis of up to three contours, built by divide and conquer over the
// reflex chains of each contour and joined by a merge walk along the
// dividing chain of two diagrams. One chain of the diagram (the curve midway
// between two parts of the boundary) is handed back as line and cubic parts.
//
// Every record lives in a growable table and refers to others by index.
// Coordinates are translated by the centre of the contours' box while a
// diagram is solved; tolerances are relative to the box size.
#include <cstdint>

#include "TENG/TENG_GVec.h"
#include "TENG/TENG_Parts.h"
#include "TENG/TENG_SpathSet.h"

class TENG_SpathSet;

// Site flags.
constexpr int TENG_VorSegment = 0x01;
constexpr int TENG_VorOpenStart = 0x02;
constexpr int TENG_VorOpenEnd = 0x04;
constexpr int TENG_VorVisited = 0x80;

// Parameters at or beyond this size stand for an unbounded end.
constexpr double TENG_VorInfinity = 1e50;

// One contour segment or reflex vertex (a point site has only its start).
struct TENG_VorSite {
    double sx, sy;
    double ex, ey;
    double ux, uy;
    std::int32_t head;
    std::int32_t tail;
    std::int32_t npieces;
    std::int32_t flags;
    std::int32_t open;  // -2 none, -1 the head, else the piece where the boundary leaves the known diagram
};

struct TENG_VorContour {
    std::int32_t first;
    std::int32_t closed;
};

struct TENG_VorRun {
    std::int32_t first;
    std::int32_t count;
};

struct TENG_VorStep {
    std::int32_t forward;
    std::int32_t backward;
};

// Kinds: 0 point/point line, 1 segment A/point B parabola, 2 point A/segment B
// parabola, 3 segment/segment line, 5 normal at a segment's start, 6 normal
// at a segment's end. Site A lies on the right of the direction of walk.
struct TENG_VorBisector {
    std::int32_t a, b;
    double ox, oy;
    double dx, dy;
    double fx, fy;
    double p;
    double tmin, tmax;
    std::int32_t kind;
    std::int32_t use;
};

struct TENG_VorPiece {
    std::int32_t bis;
    std::int32_t twin;
    double t0, t1;
    std::int32_t next;
    std::int32_t prev;
};

// A place on a site's boundary: a piece (code >= 0) with a parameter on its
// bisector, or -1 the head, -2 the tail, -3 none, below -3 the open piece.
struct TENG_VorCursor {
    int code;
    double t;
};

// One crossing of a walked bisector with a site's region boundary.
struct TENG_VorHit {
    int site;           // -1 when there is none
    TENG_VorCursor at;  // crossed piece and the parameter on its bisector
    double t;           // parameter on the walked bisector
};

inline bool vor_is_parabola(const TENG_VorBisector& b) { return b.kind == 1 || b.kind == 2; }

// Where the parameters of up to two crossings of two bisectors go: on the
// first bisector t1 (the second crossing's t1b), on the second t2 (t2b); a
// null pointer: not wanted.
struct TENG_VorCrossings {
    double* t1;
    double* t2;
    double* t1b;
    double* t2b;
};

class TENG_Voronoi {
public:
    TENG_Voronoi();
    ~TENG_Voronoi() = default;
    TENG_Voronoi(const TENG_Voronoi&) = delete;
    TENG_Voronoi& operator=(const TENG_Voronoi&) = delete;

    // --- Builder (modes, solving, the result chain) ---
    void vor_init();
    void vor_reset();
    int vor_add_spaths(const TENG_SpathSet& set, int first, int last, double tol);
    int vor_cut_contour(TENG_Point P, TENG_Point Q, double tol, TENG_Point* startOut, TENG_Point* endOut);
    int vor_solve(int mode, int retried);
    void vor_write_chain(const TENG_GVec& chain, int direction, int reverse, TENG_SpathSet& set);
    void vor_write_chain(int direction, int reverse, TENG_SpathSet& set) { vor_write_chain(chain, direction, reverse, set); }
    void vor_copy(TENG_Voronoi& target) const;
    int vor_check_chain(int mode, int retried);

    // --- Bisectors ---
    static void vor_full_range(double& tmin, double& tmax);
    static TENG_Point vor_bisector_point(const TENG_VorBisector& b, double t);
    static TENG_Point vor_bisector_direction(const TENG_VorBisector& b, double t);
    int vor_bisector_of_sites(TENG_VorBisector& b, int A, int B, double tolerance) const;
    int vor_angle_bisector(TENG_VorBisector& b, int A, int B) const;
    int vor_point_bisector(TENG_VorBisector& b, int A, int B, double tolerance) const;
    int vor_parabola_bisector(TENG_VorBisector& b, int A, int B, double tolerance) const;
    int vor_segment_bisector(TENG_VorBisector& b, int A, int B, double tolerance) const;
    void vor_parallel_midline(TENG_VorBisector& b, const TENG_VorSite& A, const TENG_VorSite& B) const;
    int vor_intersect_bisectors(const TENG_VorBisector& b1, const double w1[2], const TENG_VorBisector& b2,
                                const double w2[2], int orientation, double tolerance,
                                const TENG_VorCrossings& out) const;
    static void vor_reaim_line(TENG_VorBisector& b, double iv[2], int keptEnd, TENG_Point X, double tolerance);
    static void vor_parabola_to_cubic(TENG_CubicPart& part, const TENG_VorBisector& b, double t0, double t1,
                                      TENG_Point centre);
    static bool vor_ray_hits_segment(TENG_Point P, TENG_Point d, const TENG_VorSite& S, double tolerance);

    // --- Piece store and construction ---
    int vor_new_bisector();
    void vor_free_bisector(int index);
    int vor_new_pieces(int bisector, double t0, double t1);  // first of the pair; the twin follows it
    // A straight bisector of sites a and b from (ox, oy) along (dx, dy) to
    // infinity, with its pair of pieces; returns the first piece.
    int vor_new_ray(int a, int b, double ox, double oy, double dx, double dy, int kind);
    // Links a piece in at the front or at the back of a site's boundary.
    void vor_push_front(int site, int piece);
    void vor_push_back(int site, int piece);
    void vor_free_piece(int index);
    void vor_clear_site(int site, int withTwins);
    int vor_split_piece(int site, int piece, double t, int after);
    void vor_link_front(int piece, int newPiece);
    int vor_cursor_piece(int site, TENG_VorCursor cursor, int* piece, double* t);
    void vor_chain_diagram(int first, int last, int contourFirst, int contourLast);
    void vor_add_end_cap(int site, int atEnd);
    int vor_contour_diagram(int contour, int retried);
    int vor_merge_contours();
    int vor_second_contour_start(int* bis, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb);
    int vor_third_contour_start(int* bis, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb);
    int vor_start_bisector(int bis, int s, int q, double* t, TENG_VorCursor* ca, TENG_VorCursor* cb);

    // --- Merge walk ---
    int vor_merge_runs(int i, int j);
    int vor_merge_walk(int bis, double t0, TENG_VorCursor ca, TENG_VorCursor cb, int direction, int* firstOut);
    int vor_next_hit(int bis, double t, int direction, TENG_VorCursor ca, TENG_VorCursor cb, TENG_VorHit* first,
                     TENG_VorHit* second);
    int vor_splice_chain(int site, int firstNew, TENG_VorCursor entry, TENG_VorCursor exit, int direction);
    int vor_close_gaps(int direction);

    // --- Contour input ---
    void vor_add_segment(TENG_Point a, TENG_Point b, int contourFirst);
    int vor_close_contour(int a, int b, double tolerance);
    int vor_untangle_contour();
    void vor_rotate_sites(int first, int count, int k);

    // Record access.
    TENG_VorSite& Site(int i) { return sites.At<TENG_VorSite>(i); }
    const TENG_VorSite& Site(int i) const { return sites.At<TENG_VorSite>(i); }
    TENG_VorContour& Contour(int i) { return contours.At<TENG_VorContour>(i); }
    const TENG_VorContour& Contour(int i) const { return contours.At<TENG_VorContour>(i); }
    TENG_VorBisector& Bis(int i) { return bisectors.At<TENG_VorBisector>(i); }
    const TENG_VorBisector& Bis(int i) const { return bisectors.At<TENG_VorBisector>(i); }
    TENG_VorPiece& Piece(int i) { return pieces.At<TENG_VorPiece>(i); }
    const TENG_VorPiece& Piece(int i) const { return pieces.At<TENG_VorPiece>(i); }
    int ContourEnd(int c) const { return c + 1 < contours.count ? Contour(c + 1).first : inputSites; }
    bool IsSegment(int s) const { return (Site(s).flags & TENG_VorSegment) != 0; }
    int NextSite(int s) const { return NextInContour(s); }
    int PrevSite(int s) const { return PrevInContour(s); }

    TENG_GVec sites;
    TENG_GVec contours;
    TENG_GVec bisectors;
    TENG_GVec pieces;
    TENG_GVec freePieces;
    TENG_GVec freeBisectors;
    TENG_GVec runs;
    TENG_GVec chain;
    int inputSites = 0;
    int siteCount = 0;
    int contourCount = 0;
    TENG_Point centre{0, 0};
    double tol = 0.0;
    // Set when the last untangling found a candidate it could not change
    // and passed over it (observable for tests).
    int untanglePassed = 0;
    // Counts, since construction, of merge walks that took the other side's
    // crossing on coming back into a start site, that ended at an open chain
    // end, and of chain ends re-aimed to close a gap (observable for tests).
    int walkSecondHits = 0;
    int walkOpenEnds = 0;
    int gapsClosed = 0;

private:
    int Mode() const { return m_mode; }
    void PrepareContours(int firstContour);
    void RemoveSites(int first, int count);
    void InsertSite(int at, const TENG_VorSite& s);
    int AppendSite(const TENG_VorSite& s);
    int ContourOf(int site) const;
    int CapFacing(int site, int piece) const;
    int NextInContour(int s) const;
    int PrevInContour(int s) const;
    int SearchSide(int site, int bis, const double win[2], TENG_VorCursor from, int direction, int forward,
                   TENG_VorHit* hit);
    int m_mode = 0;
    int m_walkFirstSpliced = 0;
    // The new pieces of a merge walk's current sites, kept from one walk to
    // the next.
    std::vector<int> m_walkPiecesA, m_walkPiecesB;
    // Work sets of the spath input (vor_add_spaths).
    TENG_SpathSet m_inputSets[2] = {TENG_SpathSet(TENG_SpathSetSizes{4, 200, 200, 20, 1, 1, 1, 1, 1, 1, 1, 1}),
                                    TENG_SpathSet(TENG_SpathSetSizes{4, 200, 200, 20, 1, 1, 1, 1, 1, 1, 1, 1})};
    int m_searchAll = 0;
};
