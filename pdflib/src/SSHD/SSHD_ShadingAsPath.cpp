/*
 * Builds the painted area of a shading geometrically, choosing one outline function by shading
 * type and letting each append closed figures to a shared path. Input is taken through the matrix
 * to target space, and figures with infinite or NaN points are mostly dropped before they reach
 * the path. Figures may overlap, since under the nonzero rule equal windings add up and never
 * cancel. Holes depend on the opposite winding, so the direction of each arc and polygon matters
 * as much as its points.
 */
#include "SSHD/SSHD_ShadingAsPath.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshReader.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_PathOperator.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_PathBuilders.h"
#include "REND/REND_PatchSubdivision.h"
#include "SSHD/iSSHD_MeshColors.h"

namespace {

bool FinitePoint(const GRPH_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool AllFinite(const GRPH_Point* p, int n) {
    for (int k = 0; k < n; ++k)
        if (!FinitePoint(p[k])) return false;
    return true;
}

// A negative or NaN tolerance fails the comparison too and becomes 0.5.
double Tolerance(double t) { return t > 0 ? t : 0.5; }

GRPH_Rect Normalized(GRPH_Rect r) {
    r.Normalize();
    return r;
}

}  // namespace

// Estimates how strongly the matrix scales and makes the count grow with the scaled radius and
// shrink with the tolerance, where a tolerance above 1 counts as 1. For the identity matrix s is
// 2, q is 3 and k about 3.73; radius 1000 at tolerance 0.5 then gives 149 segments, while radius
// 50 gives 7.46 and is raised to 12.
int SSHD_RadialArcSegments(const GRPH_Matrix& m, double radius, double tolerance) {
    double t = Tolerance(tolerance);
    double s = m.a + m.d;
    double q = s * s - (m.a * m.d - m.c * m.b);
    double k = q >= 0 ? std::fabs(s) + std::sqrt(q) : std::sqrt(q * q + s * s);
    double n = k * radius / std::min(t, 1.0) * 0.02;
    // Written as a negation so that a NaN also ends here; the cast at the end then sees only
    // values from 12 up to 4096.
    if (!(n >= 12)) return 12;
    if (n > 4096) return 4096;
    return static_cast<int>(n);
}

CPDF_Path SSHD_ShadingAsPath(const CPDF_Shading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& box,
                             double tolerance) {
    CPDF_Path path;
    int type = shading.GetShadingType();
    switch (type) {
        case 1: SSHD_FunctionBasedOutline(shading.GetFunctionBasedShading(), matrix, path); break;
        case 2: SSHD_AxialOutline(shading.GetAxialShading(), matrix, box, path); break;
        case 3: SSHD_RadialOutline(shading.GetRadialShading(), matrix, box, tolerance, path); break;
        case 4:
        case 5: SSHD_TriangleMeshOutline(shading.GetMeshShading(), matrix, path); break;
        case 6:
        case 7: SSHD_PatchMeshOutline(shading.GetMeshShading(), matrix, tolerance, path); break;
        default: GLIB_FATAL("Invalid type returned from CPDF_Shading::Type(): " << type);
    }
    return path;
}

void SSHD_FunctionBasedOutline(const CPDF_FunctionBasedShading& shading, const GRPH_Matrix& matrix, CPDF_Path& path) {
    GRPH_Rect d = shading.GetDomain();
    // A domain without width or height covers no area and adds nothing.
    if (d.x1 - d.x0 == 0 || d.y1 - d.y0 == 0) return;
    // The domain has a matrix of its own into shading space, which must be applied before the
    // caller's matrix. The corners below go round the rectangle in ring order, so the polygon does
    // not cross itself.
    GRPH_Matrix m = shading.GetMatrix().Multiply(matrix);
    GRPH_Point corners[4] = {REND_Through(m, GRPH_Point(d.x0, d.y0)), REND_Through(m, GRPH_Point(d.x0, d.y1)),
                             REND_Through(m, GRPH_Point(d.x1, d.y1)), REND_Through(m, GRPH_Point(d.x1, d.y0))};
    if (!AllFinite(corners, 4)) return;
    REND_AppendPolygon(path, corners, 4, 0);
}

void SSHD_AxialOutline(const CPDF_AxialShading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& boxIn,
                       CPDF_Path& path) {
    GRPH_Rect box = Normalized(boxIn);
    GRPH_Point s = shading.GetStartPoint();
    GRPH_Point e = shading.GetEndPoint();
    CPDF_ShadingExtend extend = shading.GetExtend();
    bool es = extend.start, ee = extend.end;
    // The normal of the axis is the direction of the lines of equal colour. It is turned in
    // shading space and then transformed as a vector, because a skewing matrix does not keep right
    // angles. A zero-length axis gives a zero normal and no outline.
    GRPH_Point n(-(e.y - s.y), e.x - s.x);
    matrix.TransformVector(n.x, n.y);
    double length = n.Length();
    if (!(length > 0) || !std::isfinite(length)) return;
    n = n * (1.0 / length);
    s = REND_Through(matrix, s);
    e = REND_Through(matrix, e);
    // Slides the end point along its own line of equal colour until the axis is square to the
    // stripes in target space; the band stays the same. With s at (0,0), e at (10,4) and n = (0,1)
    // the end becomes (10,0).
    e = e - n * (e - s).Dot(n);
    if (!FinitePoint(s) || !FinitePoint(e)) return;
    // From here s is the left end, which the choice of box corners below relies on. The extend
    // flags must change places together with their points.
    if (s.x > e.x) {
        std::swap(s, e);
        std::swap(es, ee);
    }
    GRPH_Point band[4];
    REND_BandInBox(n, s, e, box, band);
    REND_AppendPolygon(path, band, 4, 0);
    bool downward = e.y < s.y;
    // The extension reaches from the box corner that lies farthest out beyond s. With s on the
    // left that is a corner on the x0 side, and the slope of the axis tells which of the two.
    if (es) {
        GRPH_Point corner(box.x0, downward ? box.y1 : box.y0);
        REND_BandInBox(n, corner, s, box, band);
        REND_AppendPolygon(path, band, 4, 0);
    }
    // The same beyond e, with the opposite corner of the box.
    if (ee) {
        GRPH_Point corner(box.x1, downward ? box.y0 : box.y1);
        REND_BandInBox(n, e, corner, box, band);
        REND_AppendPolygon(path, band, 4, 0);
    }
}

void SSHD_RadialOutline(const CPDF_RadialShading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& boxIn,
                        double tolerance, CPDF_Path& path) {
    GRPH_Rect box = Normalized(boxIn);
    GRPH_Point c0 = shading.GetStartCenter(), c1 = shading.GetEndCenter();
    double r0 = shading.GetStartRadius(), r1 = shading.GetEndRadius();
    CPDF_ShadingExtend extend = shading.GetExtend();
    bool e0 = extend.start, e1 = extend.end;
    int n = SSHD_RadialArcSegments(matrix, std::max(r0, r1), tolerance);
    if (r0 == 0 && r1 == 0) return;
    if (!FinitePoint(c0) || !FinitePoint(c1) || !std::isfinite(r0) || !std::isfinite(r1)) return;
    // Circle 0 is the larger one from here on, so dr is never positive; the extend flags follow
    // their circles.
    if (r0 < r1) {
        std::swap(c0, c1);
        std::swap(r0, r1);
        std::swap(e0, e1);
    }
    GRPH_Point d = c1 - c0;
    double d2 = d.LengthSquared();
    double dr = r1 - r0;
    // Outer shapes run like the polygons (negatively oriented in target
    // space), holes the other way: a circle of growing angle runs that way
    // when the matrix turns the orientation over.
    double det = matrix.a * matrix.d - matrix.b * matrix.c;
    bool growingIsOuter = !(det > 0);
    // The centres are no farther apart than the radii differ, so one circle lies inside the other
    // and they have no pair of common tangents to build a hull from.
    if (d2 - dr * dr <= 0) {
        // Extending the larger circle outward covers everything around it, so the whole box stands
        // in for the disc. Equal radii do not grow, and the disc itself is used.
        if (e0 && r1 != r0) {
            const GRPH_Point rect[4] = {GRPH_Point(box.x0, box.y0), GRPH_Point(box.x1, box.y0),
                                        GRPH_Point(box.x1, box.y1), GRPH_Point(box.x0, box.y1)};
            REND_AppendPolygon(path, rect, 4, 0);
        } else {
            path.AddOperator(GRPH_OpMoveTo, REND_Through(matrix, GRPH_Point(c0.x + r0, c0.y)));
            REND_AppendArc(path, matrix, c0, r0, growingIsOuter ? 0 : REND_TwoPi, growingIsOuter ? REND_TwoPi : 0, n);
            path.AddOperator(GRPH_OpClosePath);
        }
        // Without an extension inward the smaller disc stays unpainted and is cut out as a hole; a
        // radius of 0 leaves nothing to cut.
        if (r1 != 0 && !e1) {
            path.AddOperator(GRPH_OpMoveTo, REND_Through(matrix, GRPH_Point(c1.x + r1, c1.y)));
            REND_AppendArc(path, matrix, c1, r1, growingIsOuter ? REND_TwoPi : 0, growingIsOuter ? 0 : REND_TwoPi, n);
            path.AddOperator(GRPH_OpClosePath);
        }
        return;
    }
    // np and nm are the unit normals of the two outer tangents, and each touches a circle at
    // centre plus normal times radius. For radii 8 and 2 with centres (0,0) and (10,0), alpha is
    // 0.06, beta 0.08 and np (0.6, 0.8), so one tangent runs from (4.8, 6.4) to (11.2, 1.6).
    double alpha = -dr / d2;
    double beta = std::sqrt(d2 - dr * dr) / d2;
    GRPH_Point perp(-d.y, d.x);
    GRPH_Point np = d * alpha + perp * beta, nm = d * alpha - perp * beta;
    GRPH_Point pp = c0 + np * r0, pm = c0 + nm * r0;
    GRPH_Point qp = c1 + np * r1, qm = c1 + nm * r1;
    GRPH_Matrix inverse = matrix.Invert();
    double invDet = inverse.a * inverse.d - inverse.b * inverse.c;
    // A determinant that is NaN or practically zero gives no orientation to choose the winding by,
    // so nothing is added.
    if (!(std::fabs(invDet) >= 1e-50)) return;
    bool positive = !(invDet > 0);
    // The hull goes round the far side of circle 0, along one tangent, round the far side of
    // circle 1, and the closing line is the other tangent. A mirroring matrix reverses directions,
    // so the arcs then run with growing angles to keep the same winding in target space.
    if (positive) {
        path.AddOperator(GRPH_OpMoveTo, REND_Through(matrix, pp));
        REND_AppendArcBetween(path, matrix, c0, r0, pp, pm, true, n);
        path.AddOperator(GRPH_OpLineTo, REND_Through(matrix, qm));
        REND_AppendArcBetween(path, matrix, c1, r1, qm, qp, true, n);
    } else {
        path.AddOperator(GRPH_OpMoveTo, REND_Through(matrix, pm));
        REND_AppendArcBetween(path, matrix, c0, r0, pm, pp, false, n);
        path.AddOperator(GRPH_OpLineTo, REND_Through(matrix, qp));
        REND_AppendArcBetween(path, matrix, c1, r1, qp, qm, false, n);
    }
    path.AddOperator(GRPH_OpClosePath);
    double dist = std::sqrt(d2);
    if (!e0 && !e1 && dist < r0 + r1) {
        // The lens where both discs overlap is never painted: a hole, with
        // arcs that run the other way than the hull's.
        double a = (d2 - (r1 * r1 - r0 * r0)) / (2 * d2);
        // The circles cross at the fraction a along d and the fraction h to either side of it.
        // Centres 8 apart with both radii 5 give a = 0.5 and h = 0.375, so the crossings lie 4
        // along and 3 to each side. A value rounded below zero counts as circles that just touch.
        double h2 = (r1 * r1 - (d2 + r1 * r1 - r0 * r0) * (d2 + r1 * r1 - r0 * r0) / (4 * d2)) / d2;
        double h = h2 > 0 ? std::sqrt(h2) : 0.0;
        GRPH_Point x1 = c0 + d * a + perp * h, x2 = c0 + d * a - perp * h;
        bool lensPositive = !positive;
        // Start where the arc round circle 0 runs inside circle 1.
        double a0 = std::atan2(x1.y - c0.y, x1.x - c0.x), a1 = std::atan2(x2.y - c0.y, x2.x - c0.x);
        // A full turn is added or taken away so that the mean of the angles lies on the arc that
        // is really run. In the example above, run positively, 0.64 and -0.64 become 0.64 and
        // 5.64; the mean is pi, a point outside circle 1, so the arc starts at x2 instead.
        if (lensPositive && a1 < a0) a1 += REND_TwoPi;
        if (!lensPositive && a1 > a0) a1 -= REND_TwoPi;
        GRPH_Point mid(c0.x + r0 * std::cos((a0 + a1) / 2), c0.y + r0 * std::sin((a0 + a1) / 2));
        bool fromFirst = (mid - c1).LengthSquared() <= r1 * r1;
        const GRPH_Point& from = fromFirst ? x1 : x2;
        const GRPH_Point& to = fromFirst ? x2 : x1;
        path.AddOperator(GRPH_OpMoveTo, REND_Through(matrix, from));
        REND_AppendArcBetween(path, matrix, c0, r0, from, to, lensPositive, n);
        REND_AppendArcBetween(path, matrix, c1, r1, to, from, lensPositive, n);
        path.AddOperator(GRPH_OpClosePath);
    }
    GRPH_Point tp = REND_Through(matrix, pp), tm = REND_Through(matrix, pm);
    GRPH_Point tqp = REND_Through(matrix, qp), tqm = REND_Through(matrix, qm);
    GRPH_Point poly[10];
    // The larger end continues away from circle 1 along both tangents until the box stops it.
    if (e0) {
        int count = REND_ExtensionPolygon(tp, tm, tp - tqp, tm - tqm, box, poly);
        REND_AppendPolygon(path, poly, count, 0);
    }
    if (e1) {
        if (dr != 0) {
            // The tangents meet where the radius has shrunk to zero. For radii 8 and 2 that is 8/6
            // of the way from circle 0 to circle 1, here (13.33, 0). An apex inside the box ends
            // the extension in a triangle; equal radii have parallel tangents and no apex.
            GRPH_Point apex = tp + (tqp - tp) * (-r0 / dr);
            if (apex.x >= box.x0 && apex.x <= box.x1 && apex.y >= box.y0 && apex.y <= box.y1) {
                const GRPH_Point triangle[3] = {tqp, tqm, apex};
                REND_AppendPolygon(path, triangle, 3, 0);
                return;
            }
        }
        int count = REND_ExtensionPolygon(tqp, tqm, tqp - tp, tqm - tm, box, poly);
        REND_AppendPolygon(path, poly, count, 0);
    }
}

void SSHD_TriangleMeshOutline(const CPDF_MeshShading& shading, const GRPH_Matrix& matrix, CPDF_Path& path) {
    CPDF_MeshReader reader(shading.GetStream(), shading.GetShadingType(), shading.GetMeshEncoding());
    CPDF_MeshElement triangle;
    while (reader.ReadMesh(triangle)) {
        GRPH_Point points[3];
        for (int k = 0; k < 3; ++k) points[k] = REND_Through(matrix, triangle.GetPoint(k));
        // A triangle with a broken point is skipped alone and reading goes on with the next.
        if (AllFinite(points, 3)) REND_AppendPolygon(path, points, 3, 0);
    }
}

void SSHD_PatchMeshOutline(const CPDF_MeshShading& shading, const GRPH_Matrix& matrix, double tolerance,
                           CPDF_Path& path) {
    double t = Tolerance(tolerance);
    int type = shading.GetShadingType();
    CPDF_MeshReader reader(shading.GetStream(), type, shading.GetMeshEncoding());
    CPDF_MeshElement element;
    while (reader.ReadMesh(element)) {
        GRPH_Point points[16];
        CPDF_Color colors[4] = {CPDF_Color(0), CPDF_Color(0), CPDF_Color(0), CPDF_Color(0)};
        // The outline needs just the points; the colours are filled because the call delivers
        // both.
        iSSHD_PatchInStreamOrder(element, points, colors);
        REND_Patch patch;
        if (type == 6)
            patch.FromCoons(points);
        else
            patch.FromTensor(points);
        // Transformed before it is subdivided, so that the tolerance is measured in target units.
        patch.Transform(matrix);
        if (!patch.IsFinite()) continue;
        REND_PatchList leaves;
        REND_SubdivideForOutline(patch, leaves, t);
        for (const REND_Patch& leaf : leaves) SSHD_AppendPatchBoundary(leaf, path, 0);
    }
}

void SSHD_AppendPatchBoundary(const REND_Patch& leaf, CPDF_Path& path, int flag) {
    auto p = [&](int i, int j) { return leaf.ControlPoint(i, j); };
    const GRPH_Point corners[4] = {p(0, 0), p(0, 3), p(3, 3), p(3, 0)};
    // The corners are tested in the order p00, p03, p33, p30. With flag 0 a negative ring is
    // followed as it is and a positive one backwards, so both come out negative; flag 1 gives the
    // opposite winding. Only the corners decide, not the bulge of the curves.
    bool test = REND_IsNegativelyOriented(corners, 4);
    path.AddOperator(GRPH_OpMoveTo, p(0, 0));
    if (flag == (test ? 0 : 1)) {
        path.AddOperator(GRPH_OpCurveTo, p(0, 1), p(0, 2), p(0, 3));
        path.AddOperator(GRPH_OpCurveTo, p(1, 3), p(2, 3), p(3, 3));
        path.AddOperator(GRPH_OpCurveTo, p(3, 2), p(3, 1), p(3, 0));
        path.AddOperator(GRPH_OpCurveTo, p(2, 0), p(1, 0), p(0, 0));
    } else {
        path.AddOperator(GRPH_OpCurveTo, p(1, 0), p(2, 0), p(3, 0));
        path.AddOperator(GRPH_OpCurveTo, p(3, 1), p(3, 2), p(3, 3));
        path.AddOperator(GRPH_OpCurveTo, p(2, 3), p(1, 3), p(0, 3));
        path.AddOperator(GRPH_OpCurveTo, p(0, 2), p(0, 1), p(0, 0));
    }
    path.AddOperator(GRPH_OpClosePath);
}
