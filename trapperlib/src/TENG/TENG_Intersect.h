#pragma once
// Where two parts meet: single crossings, and stretches where they run along
// each other within a tolerance (overlaps, always two records: start, end).
// Cubics meet only through the chords of their flat pieces.
#include "TENG/TENG_Parts.h"

// The entry points return 1, or 0 when the record table overflowed (at most
// capacity - 1 records are ever written); count starts at 0.
int intersect_lines(const TENG_LinePart& a, const TENG_LinePart& b, int& count, TENG_Crossing* records, int capacity,
                    const TENG_IsectTol& tol);
int intersect_cubic_line(const TENG_CubicPart& c, const TENG_LinePart& line, int which, int& count,
                         TENG_Crossing* records, int capacity, const TENG_IsectTol& tol);
int intersect_cubics(const TENG_CubicPart& a, const TENG_CubicPart& b, int& count, TENG_Crossing* records,
                     int capacity, const TENG_IsectTol& tol);
// The core over two straight segments P->Q and R->S (tolerances absolute).
int intersect_segments(TENG_Point P, TENG_Point Q, TENG_Point R, TENG_Point S, int& count, TENG_Crossing* records,
                       int capacity, double scale, double sameSide, double oppositeSide, double minOverlap, double eps);
int cubic_line_may_meet(const TENG_CubicPart& c, const TENG_LinePart& line, double distance);
int cubics_may_meet(const TENG_CurvePiece& a, const TENG_CurvePiece& b, double distance);
void tidy_crossings(int& count, TENG_Crossing* records);
