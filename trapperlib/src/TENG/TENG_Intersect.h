#pragma once
// Where two parts meet: single crossings, and stretches where they run along
// each other within a tolerance (overlaps, always two records: start, end).
// Cubics meet only through the chords of their flat pieces.
#include "TENG/TENG_Parts.h"

// The entry points return 1, or 0 when the record table overflowed (at most
// capacity - 1 records are ever written); count starts at 0.
int intersect_lines(const TENG_LinePart& a, const TENG_LinePart& b, int& count, TENG_Crossing* records, int capacity,
                    const TENG_IsectTol& tol);
// The spaths and segments a record names (spath[0], seg[0] of the first part).
struct TENG_PartIds {
    std::int32_t spath[2] = {0, 0};
    std::int32_t seg[2] = {0, 0};
};
// intersect_lines with the records naming the parts' spaths and segments, as
// the crossing detection keeps them.
int intersect_lines_of(const TENG_LinePart& a, const TENG_LinePart& b, const TENG_PartIds& ids, int& count,
                       TENG_Crossing* records, int capacity, const TENG_IsectTol& tol);
// The values of a straight segment that its test against another works out for
// it as the first of the pair: made once for a segment tested against many, the
// records are those intersect_lines_of gives, bit for bit.
struct TENG_FirstLine {
    TENG_Point P, Q, A, uA;  // ends, Q - P, and its unit direction
    double lenA;
    bool usable;  // long enough to meet anything
    double D, xminD, xmaxD, yminD, ymaxD;  // reach, and the box widened by it
    double scale, tS, tO, m, e;  // tolerances, absolute
};
void first_line(const TENG_LinePart& a, const TENG_IsectTol& tol, TENG_FirstLine& out);
int intersect_first_line(const TENG_FirstLine& a, const TENG_LinePart& b, const TENG_PartIds& ids, int& count,
                         TENG_Crossing* records, int capacity);
int intersect_cubic_line(const TENG_CubicPart& c, const TENG_LinePart& line, int which, int& count,
                         TENG_Crossing* records, int capacity, const TENG_IsectTol& tol);
int intersect_cubics(const TENG_CubicPart& a, const TENG_CubicPart& b, int& count, TENG_Crossing* records,
                     int capacity, const TENG_IsectTol& tol);
// The tolerances of a test of two straight segments, absolute: the scale
// (the pieces' tolerance), the same-side and opposite-side distances, the
// shortest overlap, and the smallest length.
struct TENG_SegmentTol {
    double scale;
    double same_side;
    double opposite_side;
    double min_overlap;
    double eps;
};
// The core over two straight segments P->Q and R->S.
int intersect_segments(TENG_Point P, TENG_Point Q, TENG_Point R, TENG_Point S, int& count, TENG_Crossing* records,
                       int capacity, const TENG_SegmentTol& tol);
int cubic_line_may_meet(const TENG_CubicPart& c, const TENG_LinePart& line, double distance);
int cubics_may_meet(const TENG_CurvePiece& a, const TENG_CurvePiece& b, double distance);
void tidy_crossings(int& count, TENG_Crossing* records);
