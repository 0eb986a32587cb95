#pragma once
// Closed outlines that follow the arrangement's arcs around a region: the
// region where one engine reference shows (for the trap bands), and the
// region of a selection. The walks stamp the arcs they use so that each
// contour is traced once, and append each contour as one spath.
#include "TENG/TENG_Context.h"

class TENG_SpathSet;

// Where a contour walk around the region where `object` (an engine
// reference) shows starts: start_arc, an arc of spath with the region on one
// side; stamp marks the arcs walked.
struct TENG_RegionStart {
    int object;
    int spath;
    int start_arc;
    int stamp;
};
// A list of arc or object numbers (none: count 0 or no ids).
struct TENG_IdList {
    const int* ids;
    int count;
};

// One contour of the region from its start. The contour
// keeps the region on its left: outer contours run counter-clockwise
// (negative area as spath_area counts it), holes clockwise. arcCount receives the number of arcs walked. While a
// list of objects is given, the objects met across the contour are ticked
// off; the spath is marked 1 when not all were met. 1 and one spath more in
// the set, or 0 (the set as it was).
int trace_region_contour(const TENG_RegionStart& start, TENG_Context& c, TENG_SpathSet& set, int& arcCount,
                         const TENG_IdList& objects);

// All contours of the region: from the start's arc first, then from every
// bounding arc of the arc table from firstArc on and of the extra arcs not
// yet stamped. 1 when every arc that bounds the region was traced.
int region_contours(const TENG_RegionStart& start, TENG_Context& c, TENG_SpathSet& set, int firstArc,
                    const TENG_IdList& extraArcs, const TENG_IdList& objects);

// The set is emptied and receives the contours of the region of `object`
// near the band in `result`: the one through startArc and every other one
// whose box meets the band's box. 1 on success.
int band_region_contours(int object, TENG_Context& c, TENG_SpathSet& set, int spath, int startArc, int stamp,
                         const TENG_SpathSet& result);

// One contour around what the objects stamped with `stamp` show, from
// startArc (an arc with the selection on exactly one side), with the
// selection on its left; the spath is closed when the walk came back to its
// start. 1, or 0 on failure.
int trace_selection_contour(int startArc, int stamp, TENG_Context& c, TENG_SpathSet& set);

// Appends the stretch of the spath from arcA up to arcB (arcB == arcA: the
// whole ring) as one open spath; direction -1 walks it backwards.
void arcs_to_spaths(const TENG_Context& c, int spath, int arcA, int arcB, int direction, TENG_SpathSet& set);
