#pragma once
// Free functions over paths: bounds, flattening, clipping to a rectangle,
// the centroid of an outline, shape tests and editing of polygon paths.
// Input paths stay unchanged unless a function is named as changing them.
#include <cstddef>

#include "GRPH/GRPH_Bezier.h"
#include "GRPH/GRPH_Line.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

// Clipping tolerance: the parallel-line threshold and the shortest clipped
// piece kept.
inline constexpr double GRPH_ClipEpsilon = (1.0 / 65535.0) * 0.1;

// Curve subdivision (flattening, clipping, centroids) stops at this depth:
// at most 2^18 pieces per curve, whatever the tolerance or coordinates.
inline constexpr int GRPH_MaxSubdivisionDepth = 18;

// Region code of a point against a rectangle: 1 left, 2 right, 4 below, 8 above.
int GRPH_RegionCode(const GRPH_Point& p, const GRPH_Rect& r);

// Bounds.
GRPH_Rect GRPH_GetBounds(const GRPH_Path& path);
GRPH_Rect GRPH_GetBounds(const GRPH_Bezier& curve);
GRPH_Rect GRPH_GetBounds(const GRPH_Line& line);
GRPH_Path GRPH_GetBoundsOutline(const GRPH_Path& path);
// Handle code 0..8 of the path's bounds within tol of the point, -1 for none.
int GRPH_HitTestBoundsHandle(const GRPH_Path& path, const GRPH_Point& point, double tol);

// Flattening.
bool GRPH_TestFlatness(const GRPH_Bezier& curve, double tol, double* length = nullptr);
void GRPH_FlattenBezier(const GRPH_Bezier& curve, GRPH_Path& path, double tol);
// Replaces output (which may be input) by movetos and linetos only.
void GRPH_FlattenPath(const GRPH_Path& input, bool closeSubpaths, GRPH_Path& output, double tol,
                      bool connect = false);
// The operators GRPH_FlattenPath made on this thread since the start; tests
// read it to bound the work of a flattening.
std::size_t GRPH_CountFlattenedOperators();

// Clipping: append the parts inside the rectangle; true when something was appended.
bool GRPH_ClipLine(const GRPH_Line& line, const GRPH_Rect& rect, GRPH_Path& path);
bool GRPH_ClipBezier(const GRPH_Bezier& curve, const GRPH_Rect& rect, GRPH_Path& path, double tol);
bool GRPH_ClipPath(const GRPH_Path& input, bool closeSubpaths, const GRPH_Rect& rect, GRPH_Path& output,
                   double tol);
inline bool GRPH_PathCrossesRect(const GRPH_Path& input, bool closeSubpaths, const GRPH_Rect& rect,
                                 GRPH_Path& output, double tol) {
    return GRPH_ClipPath(input, closeSubpaths, rect, output, tol);
}

// Length-weighted centroid of an outline and its length.
void GRPH_GetBezierCentroid(const GRPH_Bezier& curve, GRPH_Point& centroid, double& length, double tol);
void GRPH_GetCentroid(const GRPH_Path& path, bool closeSubpaths, GRPH_Point& centroid, double& length,
                      double tol);
inline void GRPH_PathCentroid(const GRPH_Path& path, bool closeSubpaths, GRPH_Point& centroid, double& length,
                              double tol) {
    GRPH_GetCentroid(path, closeSubpaths, centroid, length, tol);
}

// Shape tests.
bool GRPH_IsRectangle(const GRPH_Path& path, double tol);
bool GRPH_IsSingleLine(const GRPH_Path& path, double tol);

// Editing of polygon paths.
GRPH_Path GRPH_GetSubPath(const GRPH_Path& path, int first, int last);
void GRPH_InsertOperator(GRPH_Path& path, int i, int code, const GRPH_Point& p1 = GRPH_Point(),
                         const GRPH_Point& p2 = GRPH_Point(), const GRPH_Point& p3 = GRPH_Point());
int GRPH_RemoveOperator(GRPH_Path& path, int index);
void GRPH_SetOperatorPoint(GRPH_Path& path, int operatorIndex, int k, const GRPH_Point& point);
int GRPH_FindPoint(const GRPH_Path& path, const GRPH_Point& point, int& position, double tol);
// Distance from P to the segment AB; angle (radians) at the nearer end point
// when P lies beyond it, else -1.
double GRPH_DistanceToSegment(const GRPH_Point& p, const GRPH_Point& a, const GRPH_Point& b, double& angle);
int GRPH_FindFirstNonOriginOperator(const GRPH_Path& path, int start, GRPH_Point& point);
int GRPH_FindInsertionOperator(const GRPH_Path& path, const GRPH_Point& point);
GRPH_Path GRPH_GetHandles(const GRPH_Path& path, int operatorIndex, double size);
void GRPH_AddHandleSquare(GRPH_Path& path, const GRPH_Point& point, double size);
