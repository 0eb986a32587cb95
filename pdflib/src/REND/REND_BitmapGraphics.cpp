/*
 * Turns triangles, function domains, patches and lines into spans and pixels of the bound bitmap.
 * The shading operations move their corners to device space and hand them to PaintPolygon or
 * PaintPolygonInterpolated, which drop non-finite input, cut down far-reaching polygons and
 * convert to fixed point. These call the virtual FillPolygon and FillPolygonInterpolated, so an
 * override sees the polygons too, and the base versions run ScanConvert with a painter that writes
 * the spans. DrawLine sets its pixels directly. SetBitmap must come first, since it sets the clip
 * rectangle that the cutting, culling and row tests read; without a bitmap the fills return at
 * once.
 */
#include "REND/REND_BitmapGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GLIB/GLIB_Trace.h"
#include "REND/REND_BilinearColorMap.h"
#include "REND/REND_ColorMap.h"
#include "REND/REND_Geometry.h"
#include "REND/REND_Span.h"

namespace {

// How far beyond the bitmap a polygon may reach before it is cut down, and
// the margin it keeps around the bitmap when it is.
constexpr double kSafeReach = 8192.0;

// Flat points carry no values; their fill runs ScanConvert with n = 0, so only the position is
// needed.
REND_Vertex ToVertex(const REND_FixedPoint& p) {
    REND_Vertex v;
    v.x = p.x;
    v.y = p.y;
    return v;
}
REND_Vertex ToVertex(const REND_Vertex& p) { return p; }

// One side of the polygon walk: the vertex it stands at, its direction in
// the vertex list, its point at the previous scan line, its edge's position
// at the current scan line with the per-line increments, and the last row
// its current edge reaches.
struct Chain {
    // Once an edge is taken this is its end vertex, from which the next edge starts.
    int index = 0;
    int direction = 1;
    // A vertex that lies inside the current row replaces the crossing at the line above it, so the
    // row's spans start from that vertex.
    REND_Vertex previous;
    REND_Vertex current;
    REND_Vertex increment;
    // The floor of the edge's end y: the edge still reaches scan line i while bottom >= i.
    std::int32_t bottom = 0;
};

// The convex-polygon scan conversion shared by the flat and the interpolated
// fills. Painter supplies Span(row, a, b) for the vertex spans and Row(row,
// left, right) for the rows between.
template <class P, class Painter>
void ScanConvert(const P* points, int count, int n, std::int32_t ymin, std::int32_t ymax, Painter& painter) {
    // Walks two chains of edges from the topmost vertex down to where they meet. Scan line i is
    // the horizontal at y = i, and row i - 1 is the strip of pixels between lines i - 1 and i.
    // Whole crossings of a row go to painter.Row; the pieces of edge that begin or end inside a
    // row go to painter.Span, so corners and slivers thinner than a row are painted as well.
    if (count <= 0) return;
    bool negative = REND_IsNegativelyOriented(points, count);
    int top = 0;
    for (int k = 1; k < count; ++k)
        if (points[k].y < points[top].y) top = k;
    // One correction is enough, because the chains move by a single vertex at a time.
    auto wrap = [count](int i) { return i < 0 ? count - 1 : (i >= count ? 0 : i); };
    Chain left, right;
    // The orientation decides which neighbour of the top vertex lies on the left; the right chain
    // runs the opposite way round the list.
    left.direction = negative ? 1 : -1;
    right.direction = -left.direction;
    for (Chain* c : {&left, &right}) {
        c->index = top;
        c->previous = ToVertex(points[top]);
        c->current = c->previous;
        c->bottom = REND_FixedFloor(points[top].y);
    }
    // Each edge is taken once by one of the chains, so count edges in all bound the walk and end
    // it even for degenerate input.
    int budget = count;
    // The first line below the top vertex. A top at y = 3.25 gives i = 4, so painting starts in
    // row 3; a top at exactly 3.0 gives the same.
    std::int32_t i = REND_FixedFloor(points[top].y) + 1;
    auto takeEdges = [&](Chain& c) {
        while (c.bottom < i && budget > 0) {
            --budget;
            int next = wrap(c.index + c.direction);
            REND_Vertex start = ToVertex(points[c.index]);
            REND_Vertex end = ToVertex(points[next]);
            REND_SetupEdge(start, end, c.current, c.increment, REND_FixedFromInt(i), n);
            // Paints from the last known point to the vertex just reached, both in row i - 1. For
            // the first edge the two are the top vertex itself.
            painter.Span(i - 1, start, c.previous);
            c.previous = start;
            c.index = next;
            c.bottom = REND_FixedFloor(end.y);
        }
    };
    for (;;) {
        takeEdges(left);
        takeEdges(right);
        // Both chains cross line i here, so previous and current bound the row on each side. The
        // row test skips only the painting: the chains must still be stepped through rows outside
        // the clip.
        while (left.bottom >= i && right.bottom >= i) {
            std::int32_t row = i - 1;
            if (row >= ymin && row <= ymax) painter.Row(row, left, right);
            // The painter has to see the old previous point, so the chains move on only after Row.
            left.previous = left.current;
            right.previous = right.current;
            REND_SpanStepper(left.current, left.increment, true, n);
            REND_SpanStepper(right.current, right.increment, true, n);
            ++i;
        }
        // When the inner loop stops, a chain needs a new edge. With none left, both chains are in
        // the last row.
        if (budget == 0) break;
    }
    // The chains went opposite ways and took count edges together, so they stand at the same
    // vertex. Closing the last row needs a span from it to each chain's previous point.
    REND_Vertex last = ToVertex(points[left.index]);
    painter.Span(i - 1, last, left.previous);
    painter.Span(i - 1, last, right.previous);
}

// Only traces; the row is painted regardless. One pixel of overlap is tolerated, as rounding can
// make the chains cross slightly near a corner: floors 11 and 10 pass, 12 and 10 are reported.
void WarnIfNotConvex(REND_Fixed leftLo, REND_Fixed leftHi, REND_Fixed rightLo, REND_Fixed rightHi) {
    if (REND_FixedFloor(leftLo) > REND_FixedFloor(rightHi) + 1)
        GLIB_TRACE(GLIB_TRACE_WARNING, "Non convex polygon encountered: " << REND_FixedToDouble(leftHi) << " "
                                                                          << REND_FixedToDouble(rightLo));
}

struct FlatPainter {
    REND_Bitmap& bitmap;
    const REND_Fixed* colour;
    void Span(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b) { bitmap.FillSpan(row, a.x, b.x, colour); }
    void Row(std::int32_t row, const Chain& l, const Chain& r) {
        // The outermost x on each side, taken over the top and bottom of the row, covers every
        // pixel a slanted edge touches in it.
        REND_Fixed lo = std::min(l.previous.x, l.current.x);
        REND_Fixed hi = std::max(r.previous.x, r.current.x);
        WarnIfNotConvex(lo, std::max(l.previous.x, l.current.x), std::min(r.previous.x, r.current.x), hi);
        bitmap.FillSpan(row, lo, hi, colour);
    }
};

struct InterpolatedPainter {
    REND_Bitmap& bitmap;
    const REND_ColorMap& map;
    void Span(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b) {
        bitmap.FillSpanInterpolated(row, a, b, map);
    }
    void Row(std::int32_t row, const Chain& l, const Chain& r) {
        // On equal x the previous point (the row's top) counts as the inner
        // one of each chain, so that a row between two upright edges takes
        // the values of its top scan line throughout.
        bool lOrder = l.previous.x < l.current.x;
        // The row is painted in three spans: along the left edge, across the interior, along the
        // right edge. With the left edge going from x = 2 to 4 and the right from 9 to 7, they are
        // 2 to 4, 4 to 7 and 9 to 7.
        const REND_Vertex& lLo = lOrder ? l.previous : l.current;
        const REND_Vertex& lHi = lOrder ? l.current : l.previous;
        bool rOrder = r.previous.x <= r.current.x;
        const REND_Vertex& rLo = rOrder ? r.previous : r.current;
        const REND_Vertex& rHi = rOrder ? r.current : r.previous;
        WarnIfNotConvex(lLo.x, lHi.x, rLo.x, rHi.x);
        // A span whose ends share their x paints the values of its second
        // argument: the inner point here.
        bitmap.FillSpanInterpolated(row, lLo, lHi, map);
        bitmap.FillSpanInterpolated(row, lHi, rLo, map);
        bitmap.FillSpanInterpolated(row, rHi, rLo, map);
    }
};

}  // namespace

REND_BitmapGraphics::REND_BitmapGraphics() = default;
REND_BitmapGraphics::~REND_BitmapGraphics() = default;

// A null bitmap leaves the rectangle 0 to -1 on both axes, which holds no pixel. The limits are
// inclusive, so a width of 100 gives m_xmax = 99.
void REND_BitmapGraphics::SetBitmap(REND_Bitmap* bitmap) {
    m_bitmap = bitmap;
    m_width = bitmap ? bitmap->Width() : 0;
    m_xmin = 0;
    m_ymin = 0;
    m_xmax = m_width - 1;
    m_ymax = (bitmap ? bitmap->Height() : 0) - 1;
}

void REND_BitmapGraphics::FillPolygon(const REND_FixedPoint* points, const REND_Fixed* color, int count) {
    if (!m_bitmap) return;
    FlatPainter painter{*m_bitmap, color};
    ScanConvert(points, count, 0, m_ymin, m_ymax, painter);
}

void REND_BitmapGraphics::FillPolygonInterpolated(const REND_Vertex* vertices, const REND_ColorMap& map, int count) {
    if (!m_bitmap) return;
    // NumParameters sets how many values per vertex are stepped, so the map is checked before it
    // is used.
    REND_CheckColorMap(map);
    InterpolatedPainter painter{*m_bitmap, map};
    ScanConvert(vertices, count, map.NumParameters(), m_ymin, m_ymax, painter);
}

std::vector<REND_Fixed> REND_BitmapGraphics::ColourBuffer() const {
    // Never shorter than kMaxValues, even with no bitmap bound, and a negative count from the
    // bitmap is treated as 0.
    std::size_t n = m_bitmap ? static_cast<std::size_t>(std::max(m_bitmap->ColourValues(), 0)) : 0;
    return std::vector<REND_Fixed>(std::max<std::size_t>(n, REND_Vertex::kMaxValues), 0);
}

std::vector<REND_Fixed> REND_BitmapGraphics::MapColour(const REND_ColorMap& map, REND_Fixed t) const {
    std::vector<REND_Fixed> colour = ColourBuffer();
    REND_Fixed params[REND_Vertex::kMaxValues] = {};
    // The other parameters stay 0, so this suits maps driven by a single parameter, such as those
    // of the axial and radial fills.
    params[0] = t;
    map.Map(params, colour.data());
    return colour;
}

namespace {
bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }
}  // namespace

// Works on device coordinates. It goes through the virtual FillPolygon, so a derived class
// receives the polygon after cutting and conversion.
void REND_BitmapGraphics::PaintPolygon(const GRPH_Point* points, int count, const REND_Fixed* colour) {
    if (count <= 0) return;
    bool far = false;
    for (int k = 0; k < count; ++k) {
        // A single bad coordinate drops the whole polygon, before any conversion to fixed point.
        if (!Finite(points[k].x, points[k].y)) return;
        // For a bitmap 100 pixels wide the right limit is 99 + 8192 = 8291: a point at x = 8300
        // has the polygon cut, one at 8000 does not.
        if (points[k].x < m_xmin - kSafeReach || points[k].x > m_xmax + kSafeReach ||
            points[k].y < m_ymin - kSafeReach || points[k].y > m_ymax + kSafeReach)
            far = true;
    }
    std::vector<double> coords;
    const double* src;
    int n = count;
    std::vector<double> in(2 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        in[2 * static_cast<std::size_t>(k)] = points[k].x;
        in[2 * static_cast<std::size_t>(k) + 1] = points[k].y;
    }
    if (far) {
        // Cutting a convex polygon by the four sides of a rectangle adds at most one vertex per
        // side, hence the 4 extra places.
        coords.resize(2 * (static_cast<std::size_t>(count) + 4));
        // Two pixels wider than the pixel area on each side: for columns 0 to 99, which end at x =
        // 100, it runs from -2 to 102. The edges made by the cut thus lie outside the bitmap and
        // paint nothing in it.
        GRPH_Rect guard(m_xmin - 2.0, m_ymin - 2.0, m_xmax + 3.0, m_ymax + 3.0);
        n = REND_ClipPolygonToRect(in.data(), count, 2, guard, coords.data());
        src = coords.data();
    } else {
        src = in.data();
    }
    if (n <= 0) return;
    std::vector<REND_FixedPoint> fixed(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        fixed[static_cast<std::size_t>(k)].x = REND_FixedFromDouble(src[2 * k]);
        fixed[static_cast<std::size_t>(k)].y = REND_FixedFromDouble(src[2 * k + 1]);
    }
    FillPolygon(fixed.data(), colour, n);
}

// The counterpart of PaintPolygon for vertices with values. The first NumParameters values of each
// vertex must be set; the rest are not read.
void REND_BitmapGraphics::PaintPolygonInterpolated(const REND_DeviceVertex* vertices, int count,
                                                   const REND_ColorMap& map) {
    if (count <= 0) return;
    REND_CheckColorMap(map);
    int values = map.NumParameters();
    bool far = false;
    for (int k = 0; k < count; ++k) {
        if (!Finite(vertices[k].x, vertices[k].y)) return;
        if (vertices[k].x < m_xmin - kSafeReach || vertices[k].x > m_xmax + kSafeReach ||
            vertices[k].y < m_ymin - kSafeReach || vertices[k].y > m_ymax + kSafeReach)
            far = true;
    }
    std::vector<REND_Vertex> fixed;
    if (!far) {
        fixed.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            REND_Vertex& v = fixed[static_cast<std::size_t>(k)];
            v.x = REND_FixedFromDouble(vertices[k].x);
            v.y = REND_FixedFromDouble(vertices[k].y);
            std::copy(vertices[k].value, vertices[k].value + values, v.value);
        }
    } else {
        // Each vertex becomes a run of x, y and its values, so that the clipper can interpolate
        // the values at the new corners together with the position.
        std::size_t stride = 2 + static_cast<std::size_t>(values);
        std::vector<double> in(stride * static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            double* p = &in[stride * static_cast<std::size_t>(k)];
            p[0] = vertices[k].x;
            p[1] = vertices[k].y;
            for (int j = 0; j < values; ++j) p[2 + j] = vertices[k].value[j];
        }
        std::vector<double> out(stride * (static_cast<std::size_t>(count) + 4));
        GRPH_Rect guard(m_xmin - 2.0, m_ymin - 2.0, m_xmax + 3.0, m_ymax + 3.0);
        int n = REND_ClipPolygonToRect(in.data(), count, static_cast<int>(stride), guard, out.data());
        fixed.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const double* p = &out[stride * static_cast<std::size_t>(k)];
            REND_Vertex& v = fixed[static_cast<std::size_t>(k)];
            v.x = REND_FixedFromDouble(p[0]);
            v.y = REND_FixedFromDouble(p[1]);
            // The values are still raw fixed-point integers, held as doubles. They are rounded and
            // then held within 32 bits, because converting an out-of-range double to an integer is
            // undefined.
            for (int j = 0; j < values; ++j)
                v.value[j] = static_cast<REND_Fixed>(std::clamp(std::round(p[2 + j]), -2147483648.0, 2147483647.0));
        }
    }
    if (fixed.empty()) return;
    FillPolygonInterpolated(fixed.data(), map, static_cast<int>(fixed.size()));
}

// Points are in user space. A colour with fewer components than the map has parameters is filled
// up with zeros.
void REND_BitmapGraphics::FillTriangle(const GRPH_Point* points, const CPDF_Color* colors, const REND_ColorMap& map) {
    if (!m_bitmap) return;
    REND_CheckColorMap(map);
    int n = map.NumParameters();
    REND_DeviceVertex v[3];
    for (int k = 0; k < 3; ++k) {
        v[k].x = points[k].x;
        v[k].y = points[k].y;
        m_transform.TransformPoint(v[k].x, v[k].y);
        for (int j = 0; j < n; ++j)
            v[k].value[j] = j < colors[k].NumComponents() ? REND_FixedFromDouble(colors[k].GetComponent(j)) : 0;
    }
    PaintPolygonInterpolated(v, 3, map);
}

void REND_BitmapGraphics::FillFunctionDomain(const REND_ColorMap& map, const GRPH_Rect& domain,
                                             const GRPH_Matrix& matrix) {
    if (!m_bitmap) return;
    const double corners[4][2] = {{domain.x0, domain.y0}, {domain.x0, domain.y1}, {domain.x1, domain.y1},
                                  {domain.x1, domain.y0}};
    // The map is given the position inside the domain as fractions from 0 to 1, not the domain's
    // own coordinates. The order must match corners, which goes round the rectangle so that the
    // quadrilateral does not cross itself.
    const REND_Fixed params[4][2] = {{0, 0}, {0, REND_FixedOne}, {REND_FixedOne, REND_FixedOne}, {REND_FixedOne, 0}};
    REND_DeviceVertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k].x = corners[k][0];
        v[k].y = corners[k][1];
        // The order matters: matrix takes domain coordinates to user space, and m_transform takes
        // those to the device.
        matrix.TransformPoint(v[k].x, v[k].y);
        m_transform.TransformPoint(v[k].x, v[k].y);
        v[k].value[0] = params[k][0];
        v[k].value[1] = params[k][1];
    }
    PaintPolygonInterpolated(v, 4, map);
}

// Splits each patch into pieces flat enough to be painted as quadrilaterals. The corner colours
// are spread over the patch by a bilinear map, evaluated at the piece corners only; within a piece
// the values are interpolated and then put through the caller's map.
void REND_BitmapGraphics::FillPatches(const REND_PatchList& patches, const std::vector<CPDF_Color>& cornerColors,
                                      const REND_ColorMap& map) {
    if (!m_bitmap) return;
    REND_CheckColorMap(map);
    // Pieces whose control points all lie beyond a side of the bitmap touch
    // none of its pixels.
    GRPH_Rect cull(m_xmin, m_ymin, m_xmax + 1.0, m_ymax + 1.0);
    std::size_t k = 0;
    for (const REND_Patch& patch : patches) {
        // Patch k owns colours 4k to 4k + 3. The counter moves before the skip below, so a skipped
        // patch still uses up its four.
        std::size_t first = 4 * k++;
        REND_Patch device = patch;
        device.Transform(m_transform);
        if (!device.IsFinite()) continue;
        // A list that is too short gives CPDF_Color(0) instead of a read past its end.
        auto corner = [&](std::size_t i) {
            return first + i < cornerColors.size() ? cornerColors[first + i] : CPDF_Color(0);
        };
        REND_BilinearColorMap bilinear;
        bilinear.SetCorners(corner(0), corner(1), corner(2), corner(3));
        REND_CheckColorMap(bilinear);
        REND_PatchList leaves;
        // Subdivision runs on the transformed patch, so both the tolerance and the cull rectangle
        // are in device pixels.
        REND_SubdivideForFill(device, leaves, m_patchTolerance, &cull);
        for (const REND_Patch& leaf : leaves) {
            const GRPH_Point corners[4] = {leaf.ControlPoint(0, 0), leaf.ControlPoint(0, 3), leaf.ControlPoint(3, 3),
                                           leaf.ControlPoint(3, 0)};
            // The same order round the piece as corners, so that each point gets the colour of its
            // own u and v.
            const double uv[4][2] = {{leaf.umin, leaf.vmin}, {leaf.umin, leaf.vmax}, {leaf.umax, leaf.vmax},
                                     {leaf.umax, leaf.vmin}};
            REND_DeviceVertex v[4];
            for (int c = 0; c < 4; ++c) {
                v[c].x = corners[c].x;
                v[c].y = corners[c].y;
                const REND_Fixed params[2] = {REND_FixedFromDouble(uv[c][0]), REND_FixedFromDouble(uv[c][1])};
                bilinear.Map(params, v[c].value);
            }
            PaintPolygonInterpolated(v, 4, map);
        }
    }
}

// The end points are device coordinates; m_transform is not applied.
void REND_BitmapGraphics::DrawLine(double x0d, double y0d, double x1d, double y1d, const CPDF_Color& color) {
    if (!m_bitmap) return;
    std::vector<REND_Fixed> colour = ColourBuffer();
    for (int i = 0, n = std::min(color.NumComponents(), static_cast<int>(colour.size())); i < n; ++i)
        colour[static_cast<std::size_t>(i)] = REND_FixedFromDouble(color.GetComponent(i));
    // 64-bit values keep the differences of far-apart end points from overflowing.
    std::int64_t x0 = REND_TruncToInt(x0d), y0 = REND_TruncToInt(y0d);
    std::int64_t x1 = REND_TruncToInt(x1d), y1 = REND_TruncToInt(y1d);
    std::int64_t dx = x1 - x0, dy = y1 - y0;
    std::int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    std::int64_t adx = std::llabs(static_cast<long long>(dx)), ady = std::llabs(static_cast<long long>(dy));
    bool xMajor = ady <= adx;
    // The walk along the major axis: a from a0 to a1 (inclusive) in steps of
    // sa, b following with an error term. Steps whose major coordinate lies
    // outside the bitmap paint nothing, so the walk starts at the first step
    // inside and the minor coordinate is computed for it directly.
    std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    std::int64_t sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
    std::int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    std::int64_t lo = xMajor ? m_xmin : m_ymin, hi = xMajor ? m_xmax : m_ymax;
    // Half a major step, so the minor coordinate moves when the line is past the middle between
    // two pixels.
    std::int64_t threshold = major / 2;
    // Steps k = 0..major; a = a0 + k sa.
    std::int64_t kFirst = 0, kLast = major;
    // Going right from a0 = -50 over columns 0 to 99, the walk starts at step 50. Going left from
    // 120 it starts at step 21, the first to land on column 99.
    if (sa > 0) {
        kFirst = std::max<std::int64_t>(kFirst, lo - a0);
        kLast = std::min<std::int64_t>(kLast, hi - a0);
    } else {
        kFirst = std::max<std::int64_t>(kFirst, a0 - hi);
        kLast = std::min<std::int64_t>(kLast, a0 - lo);
    }
    if (kFirst > kLast) return;
    // After k steps the minor coordinate has moved m times, m the smallest
    // count with k * minor - m * major <= threshold.
    auto moved = [&](std::int64_t k) -> std::int64_t {
        // This is (total - threshold) / major rounded up. With major 10 and minor 4 the threshold
        // is 5: step 1 gives total 4 and no move, step 2 gives 8 and one move. A single-point line
        // has major 0 and must not reach the division.
        std::int64_t total = k * minor;
        if (total <= threshold || major == 0) return 0;
        return (total - threshold + major - 1) / major;
    };
    std::int64_t m = moved(kFirst);
    // The error the loop would have reached by stepping from k = 0, so a cut line sets the same
    // pixels as an uncut one. In the example above, step 2 gives 8 - 10 = -2.
    std::int64_t err = kFirst * minor - m * major;
    std::int64_t a = a0 + kFirst * sa, b = b0 + m * sb;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        std::int32_t px = static_cast<std::int32_t>(xMajor ? a : b);
        std::int32_t py = static_cast<std::int32_t>(xMajor ? b : a);
        // Only the major coordinate was limited beforehand, so the minor one is tested at each
        // step.
        if (xMajor ? (b >= m_ymin && b <= m_ymax) : (b >= m_xmin && b <= m_xmax))
            m_bitmap->SetPixel(px, py, colour.data());
        err += minor;
        a += sa;
        if (err > threshold) {
            err -= major;
            b += sb;
        }
    }
}
