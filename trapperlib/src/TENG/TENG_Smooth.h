#pragma once
// Chain smoothing: a chain of many short parts rewritten with far fewer
// parts within a tolerance. Mode 1 merges parts shorter than a minimum
// length; mode 2 replaces runs of vertices lying in a narrow sleeve around a
// straight line by one line part, keeping real curves.
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_SpathSet.h"

// One piece of a chain: n segments from first, modulo the ring length.
struct TENG_ChainPiece {
    int n;
    int first;
    int ring;
    const TENG_Geometry* src;
    int firstSeg;  // absolute index of the ring's first segment
};

void smooth_spaths(const TENG_Geometry& src, TENG_Geometry& dst, int first, int count, int mode,
                   const TENG_SmoothParams& p);
// Appends the smoothed chain of one spath to dst's segment tables; returns the segments added.
int smooth_spath(const TENG_Geometry& src, int spath, int mode, const TENG_SmoothParams& p, TENG_Geometry& dst);
int smoothpath(const TENG_ChainPiece* chain, int pieces, int mode, const TENG_SmoothParams& p, TENG_Geometry& dst);
