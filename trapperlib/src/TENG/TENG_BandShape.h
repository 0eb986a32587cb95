#pragma once
// Shaping and trimming of trap bands: the chain that is stroked into a band
// (the spreading object's outline along the run, extended beyond its ends),
// the trimming of a band to the pieces that belong to its run, and trap
// shaping, which keeps a band that is too wide for its region away from the
// region's far boundaries by chains midway between them (Voronoi chains).
//
// Spath marks of a band set: bits 0 and 1 the piece touches the run (1 or 2
// by the side being processed), 4 the piece is a hole, 8 kept from an
// earlier pass, 16 to be removed.
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_SpathSet.h"

struct TENG_ShapingInfo;

// 1 when the windings of the set beside the spath are classified: outer 1
// when the winding number is +-1 on the spath's inner side and 0 on its
// other side (an outer contour), outer 0 when it is 0 on the inner side and
// +-1 on the other (a hole); otherwise 0. The inner side of one spath
// (spath >= 0) is its own inside, whichever way it turns; with spath -1 the
// spaths are region contours (the region on their left, as the region
// tracer writes them) judged together on the first.
int spath_winding_class(const TENG_SpathSet& set, int spath, int& outer);

// Keeps the pieces of a band that belong to the run from startArc to endArc
// of spath: 1 trimmed (or one piece), 0 no piece touches the run, -1 the band
// must be given up.
int trim_band_pieces(TENG_SpathSet& band, TENG_Context& c, int spath, int startArc, int endArc, int sideFlag,
                     int joinFlag, TENG_SpathSet& work);

// What trap shaping appended behind the plain band: the pieces to intersect
// the band with, the pieces to cut out of it, and the large holes for which
// no chain could be built.
struct TENG_ShapingPieces {
    int& intersect;
    int& cut_out;
    int& unchained_holes;
};
// The work sets of trap shaping: the contours given to the bisector builder,
// a copy of them whose touching pieces are patched, and the patching's own.
struct TENG_ShapingWork {
    TENG_SpathSet& contours;
    TENG_SpathSet& patched;
    TENG_SpathSet& patching;
};

// Trap shaping from p1 to p2 (the run's ends): the pieces are appended behind
// the plain band in plainSet and counted. 1 success, 0 failure.
int shape_band_by_bisectors(TENG_Context& c, TENG_Point p1, TENG_Point p2, TENG_SpathSet& band, TENG_SpathSet& plainSet,
                            const TENG_ShapingPieces& counts, const TENG_ShapingWork& work);

// The spreading object's outline through a run as a closed polyline, traced
// once for the constructions of one band (the plain band and its shaping
// attempts take the same outline at different widths; the arrangement is the
// same for all of them, a probe giving back what it changed). Kept by the
// band's construction; empty until the first chain is made.
struct TENG_RunOutline {
    int spreading = -1, spath = -1, firstArc = -1;
    double tol = 0.0, dot = 0.0;  // the tolerances it was traced at
    int traced = 0;         // 1 traced, -1 no outline, 0 not yet
    std::vector<TENG_Point> pts;
};

// The chain that is stroked: the outline along the run, extended by reach
// beyond both ends, into chain as one spath. closed is set when the
// extensions meet (the whole outline). 1 done, 0 failed (the caller then
// strokes the run's own arcs). `outline`, when given, keeps the outline for
// the band's next chains of the same run.
int run_outline_chain(int spreading, TENG_Context& c, TENG_SpathSet& chain, const TENG_ArcRun& arcs, double reach,
                      int& closed, int stamp, TENG_RunOutline* outline = nullptr);

// The run's start and end points as far as the run extends along the
// spreading object's outline against the shaping info's receiving objects.
void run_end_points(int spreading, TENG_Context& c, int spath, int firstArc, int endArc, double reach,
                    TENG_ShapingInfo& info, int stamp);

// A closed square of the given side around the centre, marked 4, turning
// counter-clockwise (orientation > 0) or clockwise.
void add_square_spath(TENG_SpathSet& set, TENG_Point centre, double side, int orientation);
// A rectangle covering the segment from b to a, (|ab| + lengthExtra) x width;
// for a segment shorter than 1e-10 a square of the larger size.
void add_segment_box(TENG_SpathSet& set, TENG_Point a, TENG_Point b, double lengthExtra, double width);

// Patches pieces of a set that touch only at single points into one spath:
// 1 one spath remains (reversed when flag is set), 0 given up, -1 no
// crossing to patch.
int close_touching_pieces(TENG_SpathSet& set, int flag, int countLimit, TENG_SpathSet& work);
// Separates two spaths that touch at points (squares at the crossings and
// boxes between neighbouring crossings are cut out); 1 when a single spath
// results, into set.
int separate_touching_spaths(TENG_SpathSet& set, int countLimit, TENG_SpathSet& work, TENG_SpathSet& other);

// The crossings of two probe segments with the contour's parts, at most 4
// each, stopping when `expected` are found; returns the number found.
int probe_crossings(const TENG_SpathSet& contour, int spath, TENG_Point a1, TENG_Point b1, TENG_Point a2,
                    TENG_Point b2, int expected);
// Whether both points lie on the contour (within its tolerance), located by
// short probes across it.
int chain_in_contour(const TENG_SpathSet& contour, int spath, TENG_Point p, TENG_Point q);
