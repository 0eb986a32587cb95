/*
 * Appends circular arcs and closed polygons to a GRPH_Path. An arc given by two points is first
 * turned into a pair of angles, then cut into equal cubic segments. A polygon is tested for
 * orientation, then walked forwards or backwards to get the wanted winding.
 */
#include "REND/REND_PathBuilders.h"

#include <cmath>
#include <vector>

#include "GRPH/GRPH_PathOperator.h"
#include "REND/REND_Geometry.h"

namespace {
void AppendInOrder(GRPH_Path& path, const GRPH_Point* points, int count, bool listOrder) {
    for (int k = 0; k < count; ++k) {
        const GRPH_Point& p = points[listOrder ? k : count - 1 - k];
        path.AddOperator(k == 0 ? GRPH_OpMoveTo : GRPH_OpLineTo, p);
    }
    path.AddOperator(GRPH_OpClosePath);
}
}  // namespace

void REND_AppendArc(GRPH_Path& path, const GRPH_Matrix& matrix, const GRPH_Point& centre, double r, double from,
                    double to, int n) {
    if (n <= 0) return;
    double step = (to - from) / n;
    // A third of the segment's angle: r * k along the tangent places each control point. With a
    // quarter circle per segment k is 0.5236 and the middle of the curve lies about 1.5% inside
    // the circle; more segments bring it closer.
    double k = step / 3;
    for (int i = 0; i < n; ++i) {
        double a = from + i * step;
        double b = a + step;
        GRPH_Point h1(centre.x + r * (std::cos(a) - k * std::sin(a)), centre.y + r * (std::sin(a) + k * std::cos(a)));
        GRPH_Point end(centre.x + r * std::cos(b), centre.y + r * std::sin(b));
        GRPH_Point h2(end.x + r * k * std::sin(b), end.y - r * k * std::cos(b));
        path.AddOperator(GRPH_OpCurveTo, REND_Through(matrix, h1), REND_Through(matrix, h2), REND_Through(matrix, end));
    }
}

void REND_AppendArcBetween(GRPH_Path& path, const GRPH_Matrix& matrix, const GRPH_Point& centre, double r,
                           const GRPH_Point& from, const GRPH_Point& to, bool positive, int n) {
    double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    // atan2 gives -pi..pi, so one turn is enough: from 170 to -170 degrees with positive set, the
    // end becomes 190 and the arc spans 20. Equal angles give an empty arc, not a full circle.
    if (positive && a1 < a0) a1 += REND_TwoPi;
    if (!positive && a1 > a0) a1 -= REND_TwoPi;
    REND_AppendArc(path, matrix, centre, r, a0, a1, n);
}

void REND_AppendPolygon(GRPH_Path& path, const GRPH_Point* points, int count, int direction) {
    // Without points the path would get a lone closepath.
    if (count <= 0) return;
    bool negative = REND_IsNegativelyOriented(points, count);
    AppendInOrder(path, points, count, direction == (negative ? 0 : 1));
}

void REND_AppendPolygon(GRPH_Path& path, const REND_FixedPoint* points, int count, int direction) {
    if (count <= 0) return;
    bool negative = REND_IsNegativelyOriented(points, count);
    std::vector<GRPH_Point> p(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        p[static_cast<std::size_t>(k)] = GRPH_Point(REND_FixedToDouble(points[k].x), REND_FixedToDouble(points[k].y));
    AppendInOrder(path, p.data(), count, direction == (negative ? 0 : 1));
}
