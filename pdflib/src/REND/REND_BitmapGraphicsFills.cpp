// The axial and radial fills of REND_BitmapGraphics and the circle outline.
#include <algorithm>
#include <cmath>

#include "GLIB/GLIB_Trace.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_ColorMap.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_PathBuilders.h"

namespace {

// Zero for parallel vectors. FillAxial divides two of these to find how far along the axis a point
// lies.
double Cross(const GRPH_Point& a, const GRPH_Point& b) { return a.x * b.y - a.y * b.x; }

bool Finite(const GRPH_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void REND_BitmapGraphics::FillAxial(const GRPH_Point& p0, const GRPH_Point& p1, const REND_ColorMap& map,
                                    bool extend0, bool extend1) {
    if (!m_bitmap) return;
    REND_CheckColorMap(map);
    GRPH_Point a = REND_Through(m_transform, p0);
    GRPH_Point b = REND_Through(m_transform, p1);
    // The axis turned by a right angle in user space, then transformed. Turning the device axis
    // instead would be wrong under skew or unequal scaling, which do not keep right angles.
    GRPH_Point q = REND_Through(m_transform, GRPH_Point(p0.x - (p1.y - p0.y), p0.y + (p1.x - p0.x)));
    GRPH_Point u = q - a;
    double m = std::max(std::fabs(u.x), std::fabs(u.y));
    // Equal end points, or a transform that flattens the perpendicular, give m = 0 and nothing is
    // painted. The negated test also catches a value that is not a number.
    if (!(m > 0) || !std::isfinite(m) || !Finite(a) || !Finite(b)) return;
    u = u * (1.0 / m);
    REND_Fixed t0 = 0, t1 = REND_FixedOne;
    // Puts a on the left for the band. The extend flags and end parameters go with their points,
    // so from here extend0 and t0 belong to a, whichever end that was. Negating u along with the
    // axis keeps the sign of their cross product.
    if (a.x > b.x) {
        std::swap(a, b);
        std::swap(extend0, extend1);
        std::swap(t0, t1);
        u = u * -1.0;
    }
    GRPH_Rect box(m_xmin - 1.0, m_ymin - 1.0, m_xmax + 1.0, m_ymax + 1.0);
    GRPH_Point band[4];
    REND_BandInBox(u, a, b, box, band);
    REND_DeviceVertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k].x = band[k].x;
        v[k].y = band[k].y;
        // The first two band corners lie on the line through a, the last two on the line through
        // b, so t varies only along the axis.
        v[k].value[0] = k < 2 ? t0 : t1;
    }
    PaintPolygonInterpolated(v, 4, map);
    if (!extend0 && !extend1) return;
    // The position along the axis of the line of equal t through each box
    // corner: 0 on a's line, 1 on b's.
    GRPH_Point axis = b - a;
    double denominator = Cross(axis, u);
    // The axis and the lines of equal t coincide on the device, so there is no direction to extend
    // in.
    if (denominator == 0) return;
    const GRPH_Point corners[4] = {GRPH_Point(box.x0, box.y0), GRPH_Point(box.x1, box.y0), GRPH_Point(box.x1, box.y1),
                                   GRPH_Point(box.x0, box.y1)};
    double smin = 0, smax = 0;
    for (int k = 0; k < 4; ++k) {
        // Writing the corner as a + s * axis + w * u, the cross product with u removes w and
        // leaves s. With a = (20, 0), b = (60, 0), u = (0, 1) and a corner at x = -1, s = -21 / 40
        // = -0.525. As s is linear, its extremes over the box are at the corners.
        double s = Cross(corners[k] - a, u) / denominator;
        smin = k == 0 ? s : std::min(smin, s);
        smax = k == 0 ? s : std::max(smax, s);
    }
    // The extension is needed only if the box reaches beyond a's line. It is a flat band from the
    // farthest corner's line to a, in the end colour.
    if (extend0 && smin < 0) {
        GRPH_Point e = a + axis * smin;
        REND_BandInBox(u, e, a, box, band);
        std::vector<REND_Fixed> colour = MapColour(map, t0);
        PaintPolygon(band, 4, colour.data());
    }
    if (extend1 && smax > 1) {
        GRPH_Point e = a + axis * smax;
        REND_BandInBox(u, b, e, box, band);
        std::vector<REND_Fixed> colour = MapColour(map, t1);
        PaintPolygon(band, 4, colour.data());
    }
}

// Paints the parts of the extensions that can be given as polygons, before FillRadial's pixel
// loop, which then paints over them inside the work box. If neither circle contains the other, the
// extensions run along the outer tangents; otherwise only the larger circle has one outside
// itself.
void REND_BitmapGraphics::RadialExtensions(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1,
                                           const REND_ColorMap& map, bool extend0, bool extend1,
                                           const GRPH_Rect& work, const std::vector<REND_Fixed>& k0,
                                           const std::vector<REND_Fixed>& k1) {
    GRPH_Point dc = c1 - c0;
    double dr = r1 - r0;
    double d2 = dc.LengthSquared();
    GRPH_Rect clip(m_xmin, m_ymin, m_xmax, m_ymax);
    if (d2 > dr * dr) {
        // The outer common tangents touch circle 0 at p[0], p[1] and circle 1
        // at q[0], q[1].
        GRPH_Point perp(-dc.y, dc.x);
        // The unit normals n of both tangents satisfy n . dc = -dr, which makes c + n * r the
        // touching point on either circle. For dc = (5, 0), r0 = 1 and r1 = 4, alpha is -0.12 and
        // beta 0.16, so n = (-0.6, 0.8) and (-0.6, -0.8).
        double alpha = -dr / d2;
        double beta = std::sqrt(d2 - dr * dr) / d2;
        GRPH_Point n[2] = {dc * alpha + perp * beta, dc * alpha - perp * beta};
        GRPH_Point p[2], q[2];
        for (int k = 0; k < 2; ++k) {
            p[k] = REND_Through(m_transform, c0 + n[k] * r0);
            q[k] = REND_Through(m_transform, c1 + n[k] * r1);
        }
        // The tangent segments, as quadrilaterals of no area, so that the
        // pixels along them are covered.
        for (int k = 0; k < 2; ++k) {
            REND_DeviceVertex v[4];
            const GRPH_Point* pts[4] = {&p[k], &q[k], &q[k], &p[k]};
            for (int j = 0; j < 4; ++j) {
                v[j].x = pts[j]->x;
                v[j].y = pts[j]->y;
                v[j].value[0] = (j == 1 || j == 2) ? REND_FixedOne : 0;
            }
            PaintPolygonInterpolated(v, 4, map);
        }
        int larger = r0 >= r1 ? 0 : 1;
        // The larger circle goes first, so the smaller one's extension lies on top where they
        // overlap.
        for (int circle : {larger, 1 - larger}) {
            if (!(circle == 0 ? extend0 : extend1)) continue;
            const std::vector<REND_Fixed>& colour = circle == 0 ? k0 : k1;
            const GRPH_Point* at = circle == 0 ? p : q;
            const GRPH_Point* other = circle == 0 ? q : p;
            // Directions along the tangents, pointing away from the other circle.
            GRPH_Point d0 = at[0] - other[0];
            GRPH_Point d1 = at[1] - other[1];
            GRPH_Point poly[10];
            int count;
            // Towards the smaller circle the tangents converge, and the extension ends where the
            // radius reaches 0. With equal radii they are parallel and there is no such point.
            if (circle != larger && dr != 0) {
                // The radius r0 + t * dr is 0 at t = -r0 / dr. In the example above t = -1/3, and
                // the tangent through (-0.6, 0.8) and (2.6, 3.2) meets the axis at (-1.67, 0). An
                // apex outside the clip rectangle leaves the shape to REND_ExtensionPolygon.
                GRPH_Point apexUser = (c0 + n[0] * r0) + ((c1 + n[0] * r1) - (c0 + n[0] * r0)) * (-r0 / dr);
                GRPH_Point apex = REND_Through(m_transform, apexUser);
                if (apex.x >= clip.x0 && apex.x <= clip.x1 && apex.y >= clip.y0 && apex.y <= clip.y1) {
                    const GRPH_Point triangle[3] = {at[0], at[1], apex};
                    PaintPolygon(triangle, 3, colour.data());
                    continue;
                }
            }
            count = REND_ExtensionPolygon(at[0], at[1], d0, d1, clip, poly);
            PaintPolygon(poly, count, colour.data());
        }
        return;
    }
    int larger = r0 >= r1 ? 0 : 1;
    // With one circle inside the other, equal radii mean equal circles, which have no outside to
    // extend into. The smaller circle's extension lies within the larger one and is left to the
    // pixel loop.
    if (r0 == r1 || !(larger == 0 ? extend0 : extend1)) return;
    const std::vector<REND_Fixed>& colour = larger == 0 ? k0 : k1;
    // The larger extension fills everything round the work box. The four strips overlap at the
    // corners, which is harmless because they share one colour.
    auto strip = [&](double x0, double y0, double x1, double y1) {
        const GRPH_Point rect[4] = {GRPH_Point(x0, y0), GRPH_Point(x1, y0), GRPH_Point(x1, y1), GRPH_Point(x0, y1)};
        PaintPolygon(rect, 4, colour.data());
    };
    if (clip.y1 >= work.y1) strip(clip.x0, work.y1, clip.x1, clip.y1);
    if (clip.y0 <= work.y0) strip(clip.x0, clip.y0, clip.x1, work.y0);
    if (clip.x0 <= work.x0) strip(clip.x0, clip.y0, work.x0, clip.y1);
    if (clip.x1 >= work.x1) strip(work.x1, clip.y0, clip.x1, clip.y1);
}

// Finds t for each pixel by mapping it back to user space. The painting order matters: extensions,
// the outline of the first circle, the pixels, and last the outline of the second circle, so that
// later parameters cover earlier ones.
void REND_BitmapGraphics::FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1,
                                     const REND_ColorMap& map, bool extend0, bool extend1) {
    if (!m_bitmap) return;
    REND_CheckColorMap(map);
    GRPH_Matrix inverse = m_transform.Invert();
    if (m_transform.IsSingular())
        GLIB_Trace(GLIB_TRACE_INFO, "near-null inverse CTM when rendering shading", __FILE__, __LINE__);
    if (r0 == 0 && r1 == 0) return;
    if (!Finite(c0) || !Finite(c1) || !std::isfinite(r0) || !std::isfinite(r1)) return;
    // The work box: the device bounds of the squares round both circles,
    // clamped into the clip rectangle.
    GRPH_Rect work;
    bool firstCorner = true;
    for (int circle = 0; circle < 2; ++circle) {
        const GRPH_Point& c = circle == 0 ? c0 : c1;
        double r = circle == 0 ? r0 : r1;
        for (int k = 0; k < 4; ++k) {
            // The two low bits of k choose the signs, giving the corners of the square round the
            // circle. The transform is affine, so the bounds of the transformed squares contain
            // both transformed circles.
            GRPH_Point corner = REND_Through(m_transform, GRPH_Point(c.x + (k & 1 ? r : -r), c.y + (k & 2 ? r : -r)));
            if (firstCorner) {
                work = GRPH_Rect(corner.x, corner.y, corner.x, corner.y);
                firstCorner = false;
            } else {
                work.IncludePoint(corner.x, corner.y);
            }
        }
    }
    // Must come before the clamping and the conversion to integers, which need real numbers.
    if (!Finite(GRPH_Point(work.x0, work.y0)) || !Finite(GRPH_Point(work.x1, work.y1))) return;
    work.x0 = std::clamp<double>(work.x0, m_xmin, m_xmax);
    work.x1 = std::clamp<double>(work.x1, m_xmin, m_xmax);
    work.y0 = std::clamp<double>(work.y0, m_ymin, m_ymax);
    work.y1 = std::clamp<double>(work.y1, m_ymin, m_ymax);
    std::vector<REND_Fixed> k0 = MapColour(map, 0);
    std::vector<REND_Fixed> k1 = MapColour(map, REND_FixedOne);
    RadialExtensions(c0, r0, c1, r1, map, extend0, extend1, work, k0, k1);
    OutlineCircle(inverse, c0, r0, k0.data());

    GRPH_Point dc = c1 - c0;
    double dr = r1 - r0;
    // A pixel at distance vector d from c0 lies on circle t when |d - t * dc| = r0 + t * dr.
    // Squaring gives a * t * t + b * t + c = 0; a does not depend on the pixel, so it is computed
    // once, while b and c are computed in the loop.
    double a = dc.LengthSquared() - dr * dr;
    // The parameter at which the radius is 0. Beyond it the equation still has solutions, but with
    // a negative radius, and those must not be painted: with r0 = 1 and r1 = 4, tz is -1/3, and t
    // = -0.5 would mean a radius of -0.5.
    double tz = dr != 0 ? -r0 / dr : 0.0;
    std::vector<REND_Fixed> colour = ColourBuffer();
    if (m_xmax >= m_xmin && m_ymax >= m_ymin) {
        std::int32_t xs = REND_TruncToInt(work.x0);
        for (std::int32_t y = REND_TruncToInt(work.y0); y <= work.y1; ++y) {
            m_bitmap->MoveTo(xs, y);
            for (std::int32_t x = xs; x <= work.x1; ++x) {
                double px = x, py = y;
                inverse.TransformPoint(px, py);
                GRPH_Point d(px - c0.x, py - c0.y);
                double b = -2 * (d.Dot(dc) + r0 * dr);
                double c = d.LengthSquared() - r0 * r0;
                double lo, hi;
                const std::vector<REND_Fixed>* paint = nullptr;
                double t = 0;
                // Larger parameters win, as later circles lie over earlier ones, so hi is tried
                // before lo. Values above 1 or below 0 count only with the matching extend flag
                // and a radius that is not negative. The two extend0 cases share a colour, so
                // their order does not matter.
                if (REND_SolveQuadratic(a, b, c, lo, hi)) {
                    if (extend1 && hi > 1 && !(dr < 0 && hi > tz))
                        paint = &k1;
                    else if (extend1 && lo > 1 && !(dr < 0 && lo > tz))
                        paint = &k1;
                    else if (hi >= 0 && hi <= 1)
                        t = hi, paint = &colour;
                    else if (lo >= 0 && lo <= 1)
                        t = lo, paint = &colour;
                    else if (extend0 && lo < 0 && !(dr > 0 && lo < tz))
                        paint = &k0;
                    else if (extend0 && hi < 0 && !(dr > 0 && hi < tz))
                        paint = &k0;
                }
                // Each pixel takes exactly one of Advance and WritePixel, which keeps the bitmap's
                // position in step with x.
                if (!paint) {
                    m_bitmap->Advance();
                    continue;
                }
                if (paint == &colour) {
                    REND_Fixed params[REND_Vertex::kMaxValues] = {};
                    params[0] = REND_FixedFromDouble(t);
                    map.Map(params, colour.data());
                }
                m_bitmap->WritePixel(paint->data());
            }
        }
    }
    // The pixel loop tests one point per pixel; the outline adds the pixels that the circle only
    // passes through.
    OutlineCircle(inverse, c1, r1, k1.data());
}

// Puts the inverse transform into the circle's equation, which gives a conic in device x and y,
// and follows its left and right crossings from one scan line to the next. Each row gets the run
// of columns that each side covers in it.
void REND_BitmapGraphics::OutlineCircle(const GRPH_Matrix& inverse, const GRPH_Point& centre, double r,
                                        const REND_Fixed* colour) {
    if (!m_bitmap) return;
    double a = inverse.a, b = inverse.b, c = inverse.c, d = inverse.d;
    double ex = inverse.e - centre.x, fy = inverse.f - centre.y;
    // The conic is A x x + B x y + D y y + Cx x + Cy y + E = 0.
    double A = a * a + b * b;
    double B = 2 * (a * c + b * d);
    double Cx = 2 * (a * ex + b * fy);
    double D = c * c + d * d;
    double Cy = 2 * (c * ex + d * fy);
    double E = ex * ex + fy * fy - r * r;
    double top, bottom;
    // Solved for x, the conic has real roots only between the top and bottom of the ellipse, where
    // this discriminant, a quadratic in y, is 0. For the identity, centre (10, 10) and r = 5 the
    // roots are y = 5 and 15.
    if (!REND_SolveQuadratic(B * B - 4 * A * D, 2 * B * Cx - 4 * A * Cy, Cx * Cx - 4 * A * E, top, bottom)) return;
    // Outlines less than two pixels high are not plotted; the negated form also rejects values
    // that are not numbers.
    if (!(bottom - top >= 2)) return;
    auto row = [&](std::int32_t y, double& xl, double& xr) {
        return REND_SolveQuadratic(A, B * y + Cx, D * y * static_cast<double>(y) + Cy * y + E, xl, xr);
    };
    // Runs are cut to the bitmap's columns (the pixels beyond would be
    // dropped anyway), rows beyond the bitmap are passed over.
    auto run = [&](std::int32_t y, double from, double to) {
        if (y < m_ymin || y > m_ymax) return;
        std::int32_t x0 = REND_FloorToInt(from), x1 = REND_FloorToInt(to);
        if (x0 > x1) std::swap(x0, x1);
        // A run wholly beside the bitmap ends up with x0 > x1 and sets nothing.
        x0 = std::max(x0, m_xmin);
        x1 = std::min(x1, m_xmax);
        for (std::int32_t x = x0; x <= x1; ++x) m_bitmap->SetPixel(x, y, colour);
    };
    std::int32_t last = REND_FloorToInt(bottom);
    // The first scan line strictly below the top: 6 for a top at 5.
    std::int32_t f = REND_FloorToInt(top) + 1;
    double xl = 0, xr = 0;
    // Rounding can leave a line close to the top without crossings, so the search moves down to
    // one that has them.
    while (f <= last && !row(f, xl, xr)) {
        if (f - 1 > m_ymax) return;
        ++f;
    }
    if (f > last) return;
    run(f - 1, xl, xr);
    double pl = xl, pr = xr;
    std::int32_t handled = f;
    for (std::int32_t y = f + 1; y <= last; ++y) {
        if (y - 1 > m_ymax + 1) return;  // the rest, bottom run included, lies below the bitmap
        if (y - 1 < m_ymin - 1 && y < last) {
            // Skip the rows above the bitmap: rows strictly between the top
            // and the bottom of the ellipse have crossings.
            std::int32_t to = std::min(m_ymin, last);
            if (to > y) {
                // The crossings at the line before the new y must be recomputed, because the next
                // runs start from them.
                if (!row(to - 1, pl, pr)) break;
                handled = to - 1;
                y = to;
            }
        }
        double nl, nr;
        // Rounding near the bottom can leave no crossings. The walk then stops, and the closing
        // run uses the last line that had them.
        if (!row(y, nl, nr)) break;
        run(y - 1, pl, nl);
        run(y - 1, pr, nr);
        pl = nl;
        pr = nr;
        handled = y;
    }
    // Closes the bottom by joining the last two crossings, in the row below the last line handled.
    run(handled, pl, pr);
}
