#pragma once
// Fitting one cubic through sample points with given end tangents, and
// splitting a cubic into pieces whose control polygon does not double back.
#include "TENG/TENG_Parts.h"

// 1 fitted, 2 fitted with a control point behind its end point, 0 failed.
int fit_cubic(TENG_Point t0, TENG_Point t3, const TENG_Point* q, int n, double* u, double tol, TENG_CubicPart& out);
int cubic_is_regular(TENG_CubicPart& c, double a, double b);
// 1 when regular without a split; else 0 with c the head and tail the rest.
int split_cubic_regular(TENG_CubicPart& c, double a, double b, TENG_CubicPart& tail, int& bothRegular);
