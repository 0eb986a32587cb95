#pragma once
// Geometric routines of the rasteriser: the orientation test of polygons,
// the set-up of polygon edges, the band between two parallel lines cut by a
// box, the extension region of a radial shading's circle, and the real roots
// of a quadratic.
#include <cstdint>

#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "REND/REND_FixedPoint.h"
#include "REND/REND_Vertex.h"

// True when the polygon turns negatively: for the vertex triples (0, 1, 2),
// (1, 2, 3) ... without wrapping, the first non-zero cross product of the
// two edges (the first one scaled down by its larger component) decides.
// True for fewer than three points and when every cross product is zero.
bool REND_IsNegativelyOriented(const REND_FixedPoint* points, int count);
bool REND_IsNegativelyOriented(const REND_Vertex* points, int count);
// The double-precision twin.
bool REND_IsNegativelyOriented(const GRPH_Point* points, int count);

// The position of the edge from -> to at scan line y and its increments per
// scan line, for x and the first n values.
void REND_SetupEdge(const REND_Vertex& from, const REND_Vertex& to, REND_Vertex& current, REND_Vertex& increment,
                    REND_Fixed y, int n);

// The four corners of the band between the lines of direction u through p
// and through q, cut by the box: by its vertical sides when |u.x| >= |u.y|,
// else by its horizontal sides. Order: p's line at the first cut, p's line
// at the second cut, q's line at the second cut, q's line at the first cut;
// the first vertical cut is box.x0 (box.x1 when q lies above p, smaller y),
// the first horizontal cut box.y1. u must not be zero.
void REND_BandInBox(const GRPH_Point& u, const GRPH_Point& p, const GRPH_Point& q, const GRPH_Rect& box,
                    GRPH_Point corners[4]);

// The real roots of a t^2 + b t + c = 0, smaller first; false when there are
// none. A linear equation gives its root twice.
bool REND_SolveQuadratic(double a, double b, double c, double& lo, double& hi);

// The part of the rectangle beyond the chord pq of a circle between the two
// tangent rays that leave p (direction dp) and q (direction dq): for
// diverging or parallel rays up to the rectangle's sides, for converging
// rays at most up to the point where they meet. The points go to out (room
// for 10), in the order p, q, q's exit, the corners between the rays, p's
// exit, where p and q lie inside the rectangle; the count is returned.
int REND_ExtensionPolygon(const GRPH_Point& p, const GRPH_Point& q, const GRPH_Point& dp, const GRPH_Point& dq,
                          const GRPH_Rect& rect, GRPH_Point out[10]);

// The axis-aligned clip of a convex polygon (Sutherland-Hodgman) with
// values carried along: each point has `stride` doubles, x and y first.
// Returns the number of points written to out (room for count + 4 points).
int REND_ClipPolygonToRect(const double* in, int count, int stride, const GRPH_Rect& rect, double* out);
