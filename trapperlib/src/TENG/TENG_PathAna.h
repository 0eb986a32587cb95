#pragma once
// The path analysis: simple closed outlines from spaths that may cross
// themselves and each other, run along each other or be combined with a clip
// operand. Four stages: crossing detection, the crossing graph of edges and
// nodes, winding labels by ray casting, and the output of the boundary edges.
#include <cstddef>
#include <cstdint>

#include "TENG/TENG_SpathSet.h"

// Crossing detection. An outline whose parts cross one another far more often
// than it has segments is too deep to analyse: the detection stops, marking
// the set overworked.
void find_crossings(TENG_SpathSet& set, double tol, double eps, double sameSideTol, double oppositeSideTol,
                    int clipFlag, int ownFlag, const int* ranges);
int test_segment_pair(int spathA, int segA, int spathB, int segB, TENG_Geometry& set, TENG_GVec& records,
                      const TENG_IsectTol& tol);
int adjacent_lines_diverge(const TENG_LinePart& l1, const TENG_LinePart& l2, int whichEnd, double D);
int adjacent_line_cubic_diverge(const TENG_LinePart& line, const TENG_CubicPart& c, int whichEnd, double D);
int adjacent_cubics_diverge(const TENG_CubicPart& c1, const TENG_CubicPart& c2, int whichEnd, double D);
int direction_sector(const TENG_Point* v, int count, double D2, double& start, double& end);

// Crossing graph.
// Whether crossing record i starts an overlap pair: a record of two spaths running together
// (direction +-2), not dropped, followed by the record that ends it.
// f and g are records i and i + 1 (for callers that hold the table itself).
inline bool TENG_StartsOverlapPair(const TENG_Crossing& f, const TENG_Crossing& g) {
    return (f.dir == 2 || f.dir == -2) && f.cldl != -2 && g.cldl != -2 && g.dir >= 3;
}
inline bool TENG_StartsOverlapPair(const TENG_SpathSet& set, int i) {
    return i + 1 < set.crossings.count && TENG_StartsOverlapPair(set.Crossing(i), set.Crossing(i + 1));
}
int build_crossing_graph(TENG_SpathSet& set, double tol, double eps, double shortLen, double D);
// One end of a crossing record: the record, its side (0 or 1), the spath of that side and the
// normalised place along it.
struct TENG_RecordEnd {
    std::int32_t rec, side, spath;
    double pos;
};
// A strand that passes through a band (two spaths running together within D), entering and leaving
// it at places farther apart than D, is recorded as running along a member of the band from where
// it enters to where it leaves, like the band's own members; returns the number of such stretches.
// `byPlace` holds both ends of every record of the table, by spath, place, record and side.
int join_band_crossings(TENG_SpathSet& set, double tol, double D, const TENG_RecordEnd* byPlace, std::size_t count);
// The `extra` field of the two records of such a stretch.
constexpr int TENG_kJoinedStrand = 1;

// Winding labels.
int label_edges(TENG_SpathSet& set, double tol, int operandsInOrder);
int cast_ray(int horizontal, double coord, int group, int singleGroup, TENG_SpathSet& set, double tol, double minXTol);

// Output.
int output_outlines(TENG_SpathSet& src, int clipRule, int ownRule, TENG_Geometry& dst, int dropOpen);
void append_edge_parts(const TENG_Geometry& src, int spath, const TENG_Position& a, const TENG_Position& b,
                       int direction, TENG_Geometry& dst, int& counter);
void copy_spath_whole(const TENG_Geometry& src, int spath, int reversed, TENG_Geometry& dst);
// Inside test of a winding word under two rule codes (1 nonzero, 2 even-odd, 3 and 4 their complements).
bool TENG_WindingInside(int word, int hasClip, int clipRule, int ownRule);

// Simplification and its drivers.
int simplify_path(TENG_SpathSet& src, TENG_Geometry& dst, int clipFlag, int ownFlag, int clipRule, int ownRule,
                  const int* ranges, int dropOpen);
int batch_simplify(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, int batchSize);
struct TENG_SmoothParams {
    double p0, p1, p2;
};
// The chain smoothing that group_simplify and simplify_incr2 run between
// batches, as the caller supplies it: `smooth` rewrites spaths first ..
// first + count - 1 of src (count -1: to the last) into dst in the given mode
// with `params`. The input passes the engine's chain smoothing (smooth_spaths).
struct TENG_Smoothing {
    TENG_SmoothParams params;
    void (*smooth)(const TENG_Geometry& src, TENG_Geometry& dst, int first, int count, int mode,
                   const TENG_SmoothParams& p);
};
int group_simplify(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, int groupsPerBatch, int useGroupLabels,
                   int growthLimit, const TENG_Smoothing* smoothing);
int simplify_incr2(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, TENG_SpathSet& s3, int groupsPerBatch,
                   int useGroupLabels, int smoothingPeriod, const TENG_Smoothing* smoothing);
void split_long_spaths(TENG_SpathSet& src, TENG_SpathSet& scratch, int minLength, int pieceLength);
