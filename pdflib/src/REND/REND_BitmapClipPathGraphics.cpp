/*
 * Records the outlines of filled polygons and radial shadings in m_path while the base class
 * paints them. Recording and polygon painting have separate switches, m_recording and
 * m_paintingOff, so an outline can be gathered without painting. Polygons are recorded as given,
 * but a radial shading is recorded from its two circles as arcs, tangent lines and holes. Outer
 * shapes and holes run in opposite directions in device space, so their windings cancel inside a
 * hole.
 */
#include "REND/REND_BitmapClipPathGraphics.h"

#include <cmath>
#include <vector>

#include "GRPH/GRPH_PathOperator.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_PathBuilders.h"

namespace {
const int kArcSegments = 20;

}  // namespace

REND_BitmapClipPathGraphics::REND_BitmapClipPathGraphics() = default;
REND_BitmapClipPathGraphics::~REND_BitmapClipPathGraphics() = default;

// Giving a bitmap here also turns polygon painting back on.
void REND_BitmapClipPathGraphics::SetBitmap(REND_Bitmap* bitmap) {
    REND_BitmapGraphics::SetBitmap(bitmap);
    m_paintingOff = false;
}

// Makes m_null the target, with the size given. The base class's SetBitmap is called directly
// because this class's own would clear m_paintingOff.
void REND_BitmapClipPathGraphics::SetSize(std::int32_t width, std::int32_t height) {
    m_null.SetSize(width, height);
    REND_BitmapGraphics::SetBitmap(&m_null);
}

void REND_BitmapClipPathGraphics::RecordPolygon(const GRPH_Point* points, int count) {
    if (!m_recording || count <= 0) return;
    // List order when negatively oriented, else reversed: one winding for all.
    REND_AppendPolygon(m_path, points, count, 0);
}

void REND_BitmapClipPathGraphics::FillPolygon(const REND_FixedPoint* points, const REND_Fixed* color, int count) {
    // The outline is recorded even when painting is off.
    if (m_recording && count > 0) REND_AppendPolygon(m_path, points, count, 0);
    if (!m_paintingOff) REND_BitmapGraphics::FillPolygon(points, color, count);
}

void REND_BitmapClipPathGraphics::FillPolygonInterpolated(const REND_Vertex* vertices, const REND_ColorMap& map,
                                                          int count) {
    if (m_recording && count > 0) {
        // The path takes bare points, so the positions are copied out of the vertices and their
        // other values left behind.
        std::vector<REND_FixedPoint> points(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            points[static_cast<std::size_t>(k)].x = vertices[k].x;
            points[static_cast<std::size_t>(k)].y = vertices[k].y;
        }
        REND_AppendPolygon(m_path, points.data(), count, 0);
    }
    if (!m_paintingOff) REND_BitmapGraphics::FillPolygonInterpolated(vertices, map, count);
}

void REND_BitmapClipPathGraphics::FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1,
                                             const REND_ColorMap& map, bool extend0, bool extend1) {
    // Recording comes before painting because RecordRadial may switch m_recording off for the time
    // of the painting; it is switched on again afterwards.
    RecordRadial(c0, r0, c1, r1, extend0, extend1);
    REND_BitmapGraphics::FillRadial(c0, r0, c1, r1, map, extend0, extend1);
    m_recording = true;
}

void REND_BitmapClipPathGraphics::RecordRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1,
                                               bool extend0, bool extend1) {
    if (!m_recording || (r0 == 0 && r1 == 0)) return;
    // A is the circle of the larger radius (circle 0 on a tie).
    bool zeroLarger = r0 >= r1;
    // After the swap ra >= rb, so o below is never positive, and the extend flags travel with
    // their circles.
    GRPH_Point ca = zeroLarger ? c0 : c1, cb = zeroLarger ? c1 : c0;
    double ra = zeroLarger ? r0 : r1, rb = zeroLarger ? r1 : r0;
    bool ea = zeroLarger ? extend0 : extend1, eb = zeroLarger ? extend1 : extend0;
    const GRPH_Matrix& m = m_transform;
    // Outer shapes must run like the recorded polygons (negatively oriented
    // in device space), holes the other way: a circle whose angle grows runs
    // that way in device space when the transform turns the orientation over.
    double det = m.a * m.d - m.b * m.c;
    // An identity transform has determinant 1, so outer shapes take falling angles there and holes
    // growing ones.
    bool growingIsOuter = !(det > 0);
    GRPH_Point D = cb - ca;
    double d2 = D.LengthSquared();
    double o = rb - ra;
    // True when neither circle lies inside the other, so that two outer tangents exist. Radii 5
    // and 3 at distance 4 give 16 > 4 and take this branch.
    if (d2 > o * o) {
        GRPH_Point perp(-D.y, D.x);
        // np and nm are the unit normals of the two outer tangents, and each tangent touches both
        // circles along the same normal. For A at (0, 0) with radius 5 and B at (4, 0) with radius
        // 3, np is about (0.5, 0.866), touching A at (2.5, 4.33) and B at (5.5, 2.6).
        double beta = std::sqrt(d2 - o * o) / d2;
        GRPH_Point np = D * (-o / d2) + perp * beta;
        GRPH_Point nm = D * (-o / d2) - perp * beta;
        GRPH_Point pa = ca + np * ra, qa = ca + nm * ra;
        GRPH_Point pb = cb + nm * rb, qb = cb + np * rb;
        // With growing angles the arcs from np to nm run round the far
        // sides of both circles; with falling angles the hull is traversed
        // the other way round.
        if (growingIsOuter) {
            m_path.AddOperator(GRPH_OpMoveTo, REND_Through(m, pa));
            REND_AppendArcBetween(m_path, m, ca, ra, pa, qa, true, kArcSegments);
            m_path.AddOperator(GRPH_OpLineTo, REND_Through(m, pb));
            REND_AppendArcBetween(m_path, m, cb, rb, pb, qb, true, kArcSegments);
        } else {
            m_path.AddOperator(GRPH_OpMoveTo, REND_Through(m, qb));
            REND_AppendArcBetween(m_path, m, cb, rb, qb, pb, false, kArcSegments);
            m_path.AddOperator(GRPH_OpLineTo, REND_Through(m, qa));
            REND_AppendArcBetween(m_path, m, ca, ra, qa, pa, false, kArcSegments);
        }
        m_path.AddOperator(GRPH_OpClosePath);
        double d = std::sqrt(d2);
        if (!extend0 && !extend1 && ra + rb > d) {
            // The lens where both discs overlap is left unpainted: a hole.
            double k = (d2 - rb * rb + ra * ra) / (2 * d2);
            GRPH_Point mid = ca + D * k;
            double h2 = ra * ra - (mid - ca).LengthSquared();
            double h = h2 > 0 ? std::sqrt(h2) : 0.0;
            GRPH_Point x1 = mid + perp * (h / d), x2 = mid - perp * (h / d);
            bool positive = !growingIsOuter;
            // Start where the arc round A runs inside B.
            auto innerArc = [&](const GRPH_Point& from, const GRPH_Point& to) {
                double a0 = std::atan2(from.y - ca.y, from.x - ca.x);
                double a1 = std::atan2(to.y - ca.y, to.x - ca.x);
                // A full turn is added or taken away so that the angles run in the hole's
                // direction; the middle of that arc then tells whether it lies inside B.
                if (positive && a1 < a0) a1 += REND_TwoPi;
                if (!positive && a1 > a0) a1 -= REND_TwoPi;
                double am = (a0 + a1) / 2;
                GRPH_Point mp(ca.x + ra * std::cos(am), ca.y + ra * std::sin(am));
                return (mp - cb).LengthSquared() <= rb * rb;
            };
            // In the example above, the arc growing from (4, 3) passes (-5, 0), outside B, so the
            // hole starts at (4, -3) instead.
            GRPH_Point s = innerArc(x1, x2) ? x1 : x2, e = innerArc(x1, x2) ? x2 : x1;
            m_path.AddOperator(GRPH_OpMoveTo, REND_Through(m, s));
            REND_AppendArcBetween(m_path, m, ca, ra, s, e, positive, kArcSegments);
            REND_AppendArcBetween(m_path, m, cb, rb, e, s, positive, kArcSegments);
            m_path.AddOperator(GRPH_OpClosePath);
        }
        return;
    }
    // Here one circle lies inside the other or touches it from within. Extending the larger one
    // outwards covers everything around it, so a rectangle in device space stands for the outer
    // shape, reaching one past the last column and row to take in those pixels whole.
    if (ea && ra != rb) {
        const GRPH_Point rect[4] = {GRPH_Point(0, 0), GRPH_Point(ClipXMax() + 1.0, 0),
                                    GRPH_Point(ClipXMax() + 1.0, ClipYMax() + 1.0), GRPH_Point(0, ClipYMax() + 1.0)};
        RecordPolygon(rect, 4);
        // This must follow RecordPolygon, which does nothing while recording is off. Until
        // FillRadial switches it on again, polygons filled through this object add nothing to the
        // path.
        m_recording = false;
    } else {
        m_path.AddOperator(GRPH_OpMoveTo, REND_Through(m, GRPH_Point(ca.x + ra, ca.y)));
        if (growingIsOuter)
            REND_AppendArc(m_path, m, ca, ra, 0, REND_TwoPi, kArcSegments);
        else
            REND_AppendArc(m_path, m, ca, ra, REND_TwoPi, 0, kArcSegments);
        m_path.AddOperator(GRPH_OpClosePath);
    }
    // The inside of the smaller circle is unpainted unless it is extended, so it is cut out by a
    // circle running against the outer shape. A radius of 0 leaves nothing to cut.
    if (rb != 0 && !eb) {
        m_path.AddOperator(GRPH_OpMoveTo, REND_Through(m, GRPH_Point(cb.x + rb, cb.y)));
        if (growingIsOuter)
            REND_AppendArc(m_path, m, cb, rb, REND_TwoPi, 0, kArcSegments);
        else
            REND_AppendArc(m_path, m, cb, rb, 0, REND_TwoPi, kArcSegments);
        m_path.AddOperator(GRPH_OpClosePath);
    }
}
