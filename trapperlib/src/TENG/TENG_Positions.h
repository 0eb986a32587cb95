#pragma once
// Places on a spath ({segment, piece, chord parameter}) and what is done with
// them: points, moving along the spath by an arc length, arc lengths between
// two places, directions and the bounds of a stretch.
#include "TENG/TENG_SpathSet.h"

// (k - 1 + l) / n: the place within its segment, 0..1.
inline double TENG_InSegment(TENG_PieceIndex p, double l) { return (p.k - 1 + l) / (p.n ? p.n : 1); }
// The normalised place along the spath, in [0, 1).
double TENG_NormalisedPosition(const TENG_Geometry& g, int spath, const TENG_Position& p);

TENG_Point point_at_position(const TENG_Geometry& g, int spath, int seg, TENG_PieceIndex piece, double l);
TENG_Point point_at_segment(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l);
// Length of a segment (absolute index) after / before a place.
double TENG_SegmentLengthAfter(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l);
double TENG_SegmentLengthBefore(const TENG_Geometry& g, int absSeg, TENG_PieceIndex piece, double l);
double TENG_SegmentLength(const TENG_Geometry& g, int absSeg);

// Moves the place by |distance| (forward for distance >= 0); 0 with the excess
// in distance when that is longer than the way once around.
int advance_position(const TENG_Geometry& g, int spath, const TENG_Position& from, double& distance,
                     TENG_Position& out);
double arc_length_between(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b);
// Arc length along the spath from a forward to b, or a value above limit as soon
// as the walk passes it (far-apart places cost no more than the stretch up to limit).
double TENG_ArcForwardUpTo(const TENG_Geometry& g, int spath, const TENG_Position& a, const TENG_Position& b,
                           double limit);
int direction_over_distance(const TENG_Geometry& g, int spath, const TENG_Position& pos, double distance,
                            TENG_Point& point, TENG_Point& unit, int retry, double minStraightness);
int tangent_at_position(const TENG_Geometry& g, int spath, const TENG_Position& pos, TENG_Point& point,
                        TENG_Point& tangent);
void stretch_bounds(const TENG_Geometry& g, int spath, const TENG_Position& a, TENG_Point pa, const TENG_Position& b,
                    TENG_Point pb, int hull, TENG_Box& out);
class TENG_SpathSet;
void edge_bounds(int edge, TENG_SpathSet& set, TENG_Box& out, int hull);
