#pragma once
// Builders of outline paths: circular arcs as cubic Bezier segments and
// polygons as closed sub-paths in one winding.
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_Point.h"
#include "REND/REND_FixedPoint.h"

constexpr double REND_TwoPi = 6.28318530718;

// A point through a matrix.
inline GRPH_Point REND_Through(const GRPH_Matrix& m, GRPH_Point p) {
    m.TransformPoint(p.x, p.y);
    return p;
}

// n curveto segments of the circle round centre with radius r from angle
// `from` to angle `to` (radians), each point through the matrix. The
// sub-path must already stand at the arc's first point.
void REND_AppendArc(GRPH_Path& path, const GRPH_Matrix& matrix, const GRPH_Point& centre, double r, double from,
                    double to, int n);

// The arc from the angle of one point to the angle of another round the
// centre: with `positive` the angle grows (2 pi added to an end below the
// start), else it falls (2 pi taken from an end above the start).
void REND_AppendArcBetween(GRPH_Path& path, const GRPH_Matrix& matrix, const GRPH_Point& centre, double r,
                           const GRPH_Point& from, const GRPH_Point& to, bool positive, int n);

// A closed sub-path through the points: in list order when direction equals
// the negation of the orientation test, else in reverse. With direction 0
// every polygon gets the winding of a negatively oriented one.
void REND_AppendPolygon(GRPH_Path& path, const GRPH_Point* points, int count, int direction);
void REND_AppendPolygon(GRPH_Path& path, const REND_FixedPoint* points, int count, int direction);
