#pragma once
// Trap bands: the area a trap paints along a run of arcs. The run (part of
// one object's outline) is stroked at the trap width on the receiving side,
// cut down to what the receiving object shows there and trimmed to the
// pieces that belong to the run; with trap shaping the band is also kept
// away from the far boundaries of narrow regions by chains equidistant from
// them.
#include "TENG/TENG_Context.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_TrapParams.h"

struct TENG_RunOutline;

// What the band construction hands down to its core and the shaping
// routines.
struct TENG_ShapingInfo {
    int shaping = 0;         // the request asks for trap shaping
    int attempt = 0;         // 0 the plain band, 1 a shaping attempt
    double limit = 1.0;      // 1.5 / the attempt's width factor
    int receivers[2] = {0, 0};  // up to two further receiving objects (0: none)
    int nreceivers = 0;
    TENG_Point start{0, 0};  // the run's end points
    TENG_Point end{0, 0};
    int closed = 0;          // the run is a whole spath
    double width = -1.0;     // the chain's bounding width and height
    double height = 0.0;
    double ratio = -1.0;     // the chain's area / (2 x its perimeter)
    // The spreading object's outline through the run, kept by the band's
    // construction for its plain band and shaping attempts (none: traced
    // for each).
    TENG_RunOutline* outline = nullptr;
};

// A band to build: the run it follows, its side (0 or 1: the side of a
// one-sided or centred trap; -1: an object trap, the whole stroke outline),
// its horizontal and vertical widths and the trap parameters.
struct TENG_BandRequest {
    TENG_ArcRun run;
    int side;
    double width_x;
    double width_y;
    const TENG_TrapParams& params;
};

// Builds the band into out. True when out holds the band.
bool build_trap_band(TENG_Context& c, const TENG_BandRequest& request, TENG_SpathSet& out, TENG_SpathSet& work);

// One construction of the band at the request's widths; area receives the
// band's signed area. retry: the second run with finer tolerances.
bool trap_band_core(TENG_Context& c, const TENG_BandRequest& request, TENG_ShapingInfo& info, TENG_SpathSet& out,
                    double& area, TENG_SpathSet& work, int retry);

// The smallest cosine between two tangents that still gets a miter join, for
// a miter limit: cos(pi - 2 asin(1 / limit)), held at -0.999999 at least.
double trap_band_miter_threshold(double miterLimit);

// The join style of a band's stroke (0 miter, 1 round, 2 bevel) and its
// miter threshold; shaping attempts join round in place of bevels and of
// miters with a limit of at most 2.5.
int trap_band_join(const TENG_TrapParams& params, int shapingAttempt, double& miterCos);

// Cuts the band in set down to what object a shows against object b: each
// member of a (through its clip region when clipped), and the objects
// between the two sides when the topmost unshared object lies on b's side.
// 1 clipped, 0 a step failed (the band is as before that step), -1 given up
// (no unshared object, or a region or object of more than 1000 spaths).
int clip_band(TENG_SpathSet& set, TENG_Context& c, int a, int b, TENG_SpathSet& work1, TENG_SpathSet& work2);

// Appends spath `spath` of src to dst as a new spath that starts at part
// firstPart and wraps round to the parts before it (fromStart 0: the spath
// reversed, starting at that part's end).
void copy_spath_rotated(const TENG_Geometry& src, int spath, int fromStart, int firstPart, TENG_Geometry& dst);

// Writes count1 consecutive index ranges of length1 and then count2 of
// length2, each as (first, last), ended by -1: the range lists the
// simplifier takes. buf must hold 2 x (count1 + count2) + 1 ints.
void make_ranges(int* buf, int count1, int length1, int count2, int length2);

// The signed area and the perimeter summed over spaths first..last (last
// below first: to the last spath).
void spaths_area_length(const TENG_Geometry& set, int first, int last, double& area, double& perimeter);
