#pragma once
// Trap bands at the vertices where a run of border ends: whether the trap
// goes on around the corner into the next border, or the band end is cut
// along a straight line so that it does not spill into a third colour.
#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapParams.h"

class TENG_SpathSet;

// The end of a run where its band may go on around a corner: end +1 the
// run's last arc, -1 its first; orientation +1 when the band lies on the
// run's right (the side of the arcs' rr objects, which receives the trap),
// -1 on its left.
struct TENG_RunEnd {
    TENG_ArcRun run;
    int orientation;
    int end;
};
// At the vertex where the run ends. width is the trap width; band holds the
// band, scratch is emptied and used. continuing is set to the object whose
// region the trap continues into (0 when none). Returns 1 when the band end
// was cut (or needed no cut), 2 when the trap continues around the corner, 0
// when nothing was done (no third region, no cut wanted, or the cut failed:
// the band keeps its end).
int trap_corner(TENG_Context& c, const TENG_RunEnd& runEnd, double width, const TENG_TrapParams& p, TENG_SpathSet& band,
                TENG_SpathSet& scratch, int& continuing);

// At a vertex where four regions meet: 1 when the trap of d continues
// around the corner into the border o/x (the border d/x gets no trap of its
// own, the border o/x is trapped with direction at least -0.1). work holds
// the decisions made here.
int corner_continues(int o, int x, int d, TENG_Context& c, const TENG_TrapParams& p, TENG_TrapDecision& work);

// Cuts the band at the straight segment cut[0]-cut[1] that starts near the
// vertex; the band then ends on the cut line. side 0 keeps the part of the
// band on the segment's left, 1 on its right. scratch holds the run's own
// geometry. 1 when cut or when no cut was needed, 0 when the cut failed
// (the band is left as it was).
int cut_band_at_line(TENG_SpathSet& band, const TENG_Point cut[2], int side, TENG_Point vertex,
                     const TENG_SpathSet& scratch);
