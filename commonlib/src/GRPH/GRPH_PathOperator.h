#pragma once
// Path operator codes, one 32-bit integer per operator, and the number of
// points each stores.
#include <cstdint>

enum GRPH_PathOperator : std::int32_t {
    GRPH_OpClosePath = 0,  // h: no points
    GRPH_OpCurveTo = 1,    // c: control point 1, control point 2, end point
    GRPH_OpCurveToV = 2,   // v: control point 2, end point (control point 1 is the current point)
    GRPH_OpCurveToY = 3,   // y: control point 1, end point (control point 2 is the end point)
    GRPH_OpLineTo = 4,     // l: one point
    GRPH_OpMoveTo = 5,     // m: one point
    GRPH_OpRect = 6,       // re: corners a, b, c; the fourth corner is b + c - a
};

inline bool GRPH_IsValidOperator(int code) { return code >= GRPH_OpClosePath && code <= GRPH_OpRect; }

// Points stored by an operator; an invalid code stores none.
inline int GRPH_OperatorPointCount(int code) {
    static const int counts[7] = {0, 3, 2, 2, 1, 1, 3};
    return GRPH_IsValidOperator(code) ? counts[code] : 0;
}
