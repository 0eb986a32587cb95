/*
 * Geometry on whole paths: bounds, flattening, clipping, centroids, shape tests and editing of
 * single operators. Work on drawn segments runs a GRPH_PathEnumerator and sees just lines and
 * cubics; work on stored operators walks the codes itself, with an index to the first point of
 * each. Curves are halved until StopSubdividing accepts a piece as its chord. Inserting and
 * removing operators shifts the later ones, so operator and point indices obtained earlier are
 * stale afterwards.
 */
#include "GRPH/GRPH_Utils.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_PathEnumerator.h"

namespace {

bool Near(const GRPH_Point& a, const GRPH_Point& b, double tol) {
    return GRPH_Equal(a.x, b.x, tol) && GRPH_Equal(a.y, b.y, tol);
}

bool IsFinite(const GRPH_Bezier& c) {
    return std::isfinite(c.p0.x) && std::isfinite(c.p0.y) && std::isfinite(c.p1.x) && std::isfinite(c.p1.y) &&
           std::isfinite(c.p2.x) && std::isfinite(c.p2.y) && std::isfinite(c.p3.x) && std::isfinite(c.p3.y);
}

// A curve is subdivided no further when it is flat, when the depth limit is
// reached, or when a coordinate is not finite (halving NaN or infinite
// coordinates never makes a curve flat).
bool StopSubdividing(const GRPH_Bezier& c, double tol, int depth, double* length) {
    if (depth >= GRPH_MaxSubdivisionDepth || !IsFinite(c)) {
        // The verdict is already settled; the test runs for its length estimate, which
        // BezierCentroid uses as a weight.
        if (length) GRPH_TestFlatness(c, tol, length);
        return true;
    }
    return GRPH_TestFlatness(c, tol, length);
}

void FlattenBezier(const GRPH_Bezier& c, GRPH_Path& path, double tol, int depth) {
    if (StopSubdividing(c, tol, depth, nullptr)) {
        path.LineTo(GRPH_Line(c.p0, c.p3));
        return;
    }
    GRPH_Bezier l, r;
    c.Split(l, r);
    // The left half goes first so that each chord starts where the one before ended; LineTo then
    // finds the current point in place and adds no moveto.
    FlattenBezier(l, path, tol, depth + 1);
    FlattenBezier(r, path, tol, depth + 1);
}

bool ClipBezier(const GRPH_Bezier& c, const GRPH_Rect& rect, GRPH_Path& path, double tol, int depth) {
    int c0 = GRPH_RegionCode(c.p0, rect);
    int c1 = GRPH_RegionCode(c.p1, rect);
    int c2 = GRPH_RegionCode(c.p2, rect);
    int c3 = GRPH_RegionCode(c.p3, rect);
    // A cubic lies within the convex hull of its four points, so when all of them are beyond the
    // same side the curve is too. Codes 1, 5, 1 and 9 share bit 1 and are rejected.
    if (c0 & c1 & c2 & c3) return false;
    if ((c0 | c1 | c2 | c3) == 0) {
        path.CurveTo(c);
        return true;
    }
    // Flat, too deep or not finite: the chord stands in for the curve, so clipped output can mix
    // lines and curves.
    if (StopSubdividing(c, tol, depth, nullptr)) return GRPH_ClipLine(GRPH_Line(c.p0, c.p3), rect, path);
    GRPH_Bezier l, r;
    c.Split(l, r);
    // Both halves are clipped before the results are combined; putting the calls themselves around
    // || would skip the right half after a hit on the left.
    bool a = ClipBezier(l, rect, path, tol, depth + 1);
    bool b = ClipBezier(r, rect, path, tol, depth + 1);
    return a || b;
}

void BezierCentroid(const GRPH_Bezier& c, GRPH_Point& centroid, double& length, double tol, int depth) {
    double estimate = 0;
    if (StopSubdividing(c, tol, depth, &estimate)) {
        centroid = (c.p0 + c.p3) * 0.5;
        length = estimate;
        return;
    }
    GRPH_Bezier l, r;
    c.Split(l, r);
    GRPH_Point c1, c2;
    double l1 = 0, l2 = 0;
    BezierCentroid(l, c1, l1, tol, depth + 1);
    BezierCentroid(r, c2, l2, tol, depth + 1);
    length = l1 + l2;
    // Weighted by length: halves of length 1 and 3 give (c1 + c2 * 3) / 4. For finite curves
    // length stays above 0 even when all points coincide, because GRPH_TestFlatness adds
    // GRPH_Tolerance to each estimate.
    centroid = (c1 * l1 + c2 * l2) * (1.0 / length);
}

// Marked noreturn so that ReferencePoint can end its switch with it and return no value there.
[[noreturn]] void UnexpectedOperator(int code) { GLIB_FATAL("Unexpected path operator: " << code); }

// The reference point of operator i whose points start at index s: the end
// point of a curve, the point of a lineto or moveto, the centre of a
// rectangle. A closepath leaves point unchanged and returns false.
bool ReferencePoint(const GRPH_Path& path, int code, int s, GRPH_Point& point) {
    switch (code) {
        case GRPH_OpClosePath:
            return false;
        case GRPH_OpCurveTo:
            point = path.GetPoint(s + 2);
            return true;
        case GRPH_OpCurveToV:
        case GRPH_OpCurveToY:
            point = path.GetPoint(s + 1);
            return true;
        case GRPH_OpLineTo:
        case GRPH_OpMoveTo:
            point = path.GetPoint(s);
            return true;
        case GRPH_OpRect: {
            const GRPH_Point& a = path.GetPoint(s);
            const GRPH_Point& b = path.GetPoint(s + 1);
            const GRPH_Point& c = path.GetPoint(s + 2);
            // Width comes from b and height from c, which presumes sides parallel to the axes, the
            // layout GRPH_InsertOperator and GRPH_GetSubPath write.
            point = GRPH_Point(a.x + (b.x - a.x) / 2, a.y + (c.y - a.y) / 2);
            return true;
        }
        default:
            UnexpectedOperator(code);
    }
}

// Index of the first point of every operator, plus the total at the end.
std::vector<int> PointStarts(const GRPH_Path& path) {
    int n = path.GetOperatorCount();
    std::vector<int> starts(static_cast<std::size_t>(n) + 1);
    int s = 0;
    for (int i = 0; i < n; ++i) {
        starts[static_cast<std::size_t>(i)] = s;
        s += GRPH_OperatorPointCount(path.GetOperator(i));
    }
    starts[static_cast<std::size_t>(n)] = s;
    return starts;
}

}  // namespace

int GRPH_RegionCode(const GRPH_Point& p, const GRPH_Rect& r) {
    // Each bit stands for one side the point lies strictly beyond, so points on the border get 0
    // and count as inside. A point beyond both x0 and y1 gets 1 + 8 = 9. A bit shared by two codes
    // means both points are beyond that side.
    int code = 0;
    if (p.x < r.x0) code |= 1;
    if (p.x > r.x1) code |= 2;
    if (p.y < r.y0) code |= 4;
    if (p.y > r.y1) code |= 8;
    return code;
}

// ---------------------------------------------------------------- bounds

GRPH_Rect GRPH_GetBounds(const GRPH_Path& path) {
    GRPH_Rect box;
    // Lets the box start at the first point instead of at the default (0, 0), which would
    // otherwise be part of the result. A path with no points returns that default box.
    bool first = true;
    auto include = [&](const GRPH_Point& p) {
        if (first) {
            box = GRPH_Rect(p.x, p.y, p.x, p.y);
            first = false;
        } else {
            box.IncludePoint(p.x, p.y);
        }
    };
    int s = 0;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int code = path.GetOperator(i);
        int n = GRPH_OperatorPointCount(code);
        for (int k = 0; k < n; ++k) include(path.GetPoint(s + k));
        // The fourth corner is not stored, yet can be the extreme one: a turned rectangle with
        // corners (0, 0), (3, 1), (-1, 3) implies (2, 4), which has the largest y.
        if (code == GRPH_OpRect) include(path.GetPoint(s + 1) + path.GetPoint(s + 2) - path.GetPoint(s));
        s += n;
    }
    return box;
}

GRPH_Rect GRPH_GetBounds(const GRPH_Bezier& c) {
    GRPH_Rect box(c.p0.x, c.p0.y, c.p0.x, c.p0.y);
    box.IncludePoint(c.p1.x, c.p1.y);
    box.IncludePoint(c.p2.x, c.p2.y);
    box.IncludePoint(c.p3.x, c.p3.y);
    return box;
}

GRPH_Rect GRPH_GetBounds(const GRPH_Line& l) {
    GRPH_Rect box(l.p0.x, l.p0.y, l.p0.x, l.p0.y);
    box.IncludePoint(l.p1.x, l.p1.y);
    return box;
}

GRPH_Path GRPH_GetBoundsOutline(const GRPH_Path& path) {
    GRPH_Path out;
    if (path.IsEmpty()) return out;
    GRPH_Rect b = GRPH_GetBounds(path);
    double xm = b.x0 + (b.x1 - b.x0) / 2;
    double ym = b.y0 + (b.y1 - b.y0) / 2;
    // The centre is a moveto of its own, which draws nothing but makes it a point of the path. A
    // second moveto and seven linetos follow; the stretch from the last midpoint back to the first
    // corner is not drawn.
    out.AddOperator(GRPH_OpMoveTo, GRPH_Point(xm, ym));
    out.AddOperator(GRPH_OpMoveTo, GRPH_Point(b.x0, b.y0));
    const GRPH_Point ring[] = {{xm, b.y0}, {b.x1, b.y0}, {b.x1, ym}, {b.x1, b.y1},
                               {xm, b.y1}, {b.x0, b.y1}, {b.x0, ym}};
    for (const GRPH_Point& p : ring) out.AddOperator(GRPH_OpLineTo, p);
    return out;
}

int GRPH_HitTestBoundsHandle(const GRPH_Path& path, const GRPH_Point& point, double tol) {
    GRPH_Rect b = GRPH_GetBounds(path);
    double xm = b.x0 + (b.x1 - b.x0) / 2;
    double ym = b.y0 + (b.y1 - b.y0) / 2;
    const GRPH_Point handles[9] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {xm, b.y1},
                                   {xm, b.y0},   {b.x0, ym},   {b.x1, ym},   {xm, ym}};
    // When the box is small compared with tol, several handles match and this order decides:
    // corners before edge midpoints, the centre last. The returned value is the index into
    // handles, not the place in this list.
    static const int order[9] = {0, 2, 1, 3, 4, 5, 6, 7, 8};
    for (int code : order)
        if (Near(handles[code], point, tol)) return code;
    return -1;
}

// ------------------------------------------------------------ flattening

bool GRPH_TestFlatness(const GRPH_Bezier& c, double tol, double* length) {
    double chord = (c.p3 - c.p0).Length();
    double poly = (c.p1 - c.p0).Length() + (c.p2 - c.p1).Length() + (c.p3 - c.p2).Length();
    // The curve is at least as long as its chord and at most as long as its control polygon; the
    // mean of the two serves as its length. The added tolerance keeps the divisor above 0 when all
    // points coincide.
    double estimate = (poly + chord) / 2 + GRPH_Tolerance;
    // A chord of 10 with a polygon of 10.1 gives 30 * 0.01 / 10.05, about 0.03; a polygon of 12
    // gives about 10.9.
    double measure = 30 * (poly - chord) * (poly - chord) / estimate;
    if (length) *length = estimate;
    return measure <= tol;
}

void GRPH_FlattenBezier(const GRPH_Bezier& curve, GRPH_Path& path, double tol) { FlattenBezier(curve, path, tol, 0); }

namespace {
// A running total for each thread that no function here resets; the work of one call is the
// difference between two readings.
thread_local std::size_t t_flattenedOperators = 0;
}  // namespace

std::size_t GRPH_CountFlattenedOperators() { return t_flattenedOperators; }

void GRPH_FlattenPath(const GRPH_Path& input, bool closeSubpaths, GRPH_Path& output, double tol, bool connect) {
    // Built apart from output, so input and output may be the same path and a throw leaves output
    // as it was.
    GRPH_Path result;
    GRPH_PathEnumerator e(input, closeSubpaths);
    bool first = true;
    for (int kind = e.Next(); kind != GRPH_PathEnumerator::End; kind = e.Next()) {
        // With connect, later subpaths are joined to the one before by a line; the first keeps its
        // moveto so the result has a start.
        if (e.IsNewSubpath()) result.AddOperator(connect && !first ? GRPH_OpLineTo : GRPH_OpMoveTo, e.GetPoint(0));
        if (kind == GRPH_PathEnumerator::Line)
            result.AddOperator(GRPH_OpLineTo, e.GetPoint(1));
        else
            GRPH_FlattenBezier(GRPH_Bezier(e.GetPoint(0), e.GetPoint(1), e.GetPoint(2), e.GetPoint(3)), result, tol);
        first = false;
    }
    t_flattenedOperators += static_cast<std::size_t>(result.GetOperatorCount());
    output = result;
}

// -------------------------------------------------------------- clipping

bool GRPH_ClipLine(const GRPH_Line& line, const GRPH_Rect& rect, GRPH_Path& path) {
    const GRPH_Point& p0 = line.p0;
    const GRPH_Point& p1 = line.p1;
    int c0 = GRPH_RegionCode(p0, rect);
    int c1 = GRPH_RegionCode(p1, rect);
    if (c0 & c1) return false;
    if ((c0 | c1) == 0) {
        path.LineTo(line);
        return true;
    }
    // The part kept is p0 + d * s for s from s0 to s1, narrowed by one side at a time. For (-10,
    // 5) to (10, 5) against (0, 0)-(5, 10), the left side raises s0 to 0.5 and the right side
    // lowers s1 to 0.75, leaving (0, 5) to (5, 5).
    GRPH_Point d = p1 - p0;
    double s0 = 0, s1 = 1;
    const double tests[4][2] = {{d.x, rect.x0 - p0.x},
                                {-d.x, p0.x - rect.x1},
                                {d.y, rect.y0 - p0.y},
                                {-d.y, p0.y - rect.y1}};
    for (const auto& t : tests) {
        double p = t[0];
        double q = t[1];
        // A positive p means the line enters across this side, so r is a lower bound; a negative p
        // means it leaves and r is an upper bound.
        if (p > GRPH_ClipEpsilon) {
            double r = q / p;
            if (r > s1) return false;
            if (r > s0) s0 = r;
        } else if (p < -GRPH_ClipEpsilon) {
            double r = q / p;
            if (r < s0) return false;
            if (r < s1) s1 = r;
        } else if (q > std::fabs(p)) {
            // Practically parallel to this side and outside it.
            return false;
        }
    }
    GRPH_Line clipped(p0 + d * s0, p0 + d * s1);
    if (clipped.IsPoint(GRPH_ClipEpsilon)) return false;
    path.LineTo(clipped);
    return true;
}

bool GRPH_ClipBezier(const GRPH_Bezier& curve, const GRPH_Rect& rect, GRPH_Path& path, double tol) {
    return ClipBezier(curve, rect, path, tol, 0);
}

bool GRPH_ClipPath(const GRPH_Path& input, bool closeSubpaths, const GRPH_Rect& rect, GRPH_Path& output,
                   double tol) {
    // Results are appended to what output already holds, so the count tells whether this call
    // added something. Movetos come from LineTo and CurveTo wherever a piece does not start at the
    // current point; no lines are added along the border of rect.
    int before = output.GetOperatorCount();
    GRPH_PathEnumerator e(input, closeSubpaths);
    for (int kind = e.Next(); kind != GRPH_PathEnumerator::End; kind = e.Next()) {
        if (kind == GRPH_PathEnumerator::Line)
            GRPH_ClipLine(GRPH_Line(e.GetPoint(0), e.GetPoint(1)), rect, output);
        else
            GRPH_ClipBezier(GRPH_Bezier(e.GetPoint(0), e.GetPoint(1), e.GetPoint(2), e.GetPoint(3)), rect, output,
                            tol);
    }
    return output.GetOperatorCount() > before;
}

// -------------------------------------------------------------- centroid

void GRPH_GetBezierCentroid(const GRPH_Bezier& curve, GRPH_Point& centroid, double& length, double tol) {
    BezierCentroid(curve, centroid, length, tol, 0);
}

void GRPH_GetCentroid(const GRPH_Path& path, bool closeSubpaths, GRPH_Point& centroid, double& length, double tol) {
    centroid = GRPH_Point();
    length = 0;
    GRPH_Point sum;
    double total = 0;
    GRPH_PathEnumerator e(path, closeSubpaths);
    for (int kind = e.Next(); kind != GRPH_PathEnumerator::End; kind = e.Next()) {
        GRPH_Point c;
        double l = 0;
        if (kind == GRPH_PathEnumerator::Line) {
            c = (e.GetPoint(0) + e.GetPoint(1)) * 0.5;
            l = (e.GetPoint(1) - e.GetPoint(0)).Length();
        } else {
            GRPH_GetBezierCentroid(GRPH_Bezier(e.GetPoint(0), e.GetPoint(1), e.GetPoint(2), e.GetPoint(3)), c, l, tol);
        }
        // Each segment pulls in proportion to its length. Lines (0, 0)-(4, 0) and (4, 0)-(4, 2)
        // sum to (16, 2) over 6, about (2.67, 0.33). This is the centre of the outline, not of the
        // enclosed area.
        sum = sum + c * l;
        total += l;
    }
    length = total;
    if (total > 0) centroid = sum * (1.0 / total);
}

// ----------------------------------------------------------- shape tests

bool GRPH_IsRectangle(const GRPH_Path& path, double tol) {
    int n = path.GetOperatorCount();
    if (n == 0) return false;
    if (path.GetOperator(0) == GRPH_OpRect) {
        for (int i = 1; i < n; ++i)
            if (path.GetOperator(i) != GRPH_OpClosePath) return false;
        return true;
    }
    // The shortest drawn form is a moveto, three linetos and either a closepath or a fourth lineto
    // back to the start.
    if (n < 5) return false;
    if (path.GetOperator(0) != GRPH_OpMoveTo || path.GetOperator(1) != GRPH_OpLineTo ||
        path.GetOperator(2) != GRPH_OpLineTo || path.GetOperator(3) != GRPH_OpLineTo)
        return false;
    int fifth = path.GetOperator(4);
    if (fifth == GRPH_OpLineTo) {
        if (!Near(path.GetPoint(4), path.GetPoint(0), tol)) return false;
    } else if (fifth != GRPH_OpClosePath) {
        return false;
    }
    for (int i = 5; i < n; ++i)
        if (path.GetOperator(i) != GRPH_OpClosePath) return false;

    GRPH_Point P[5] = {path.GetPoint(0), path.GetPoint(1), path.GetPoint(2), path.GetPoint(3), path.GetPoint(0)};
    for (int i = 0; i < 4; ++i)
        if (Near(P[i], P[i + 1], tol)) return false;
    // Starts at a corner that begins a horizontal side, so one set of tests covers both drawing
    // orders. For (0, 0), (0, 1), (2, 1), (2, 0) the first side is vertical and k is 1.
    int k = GRPH_Equal(P[0].y, P[1].y, tol) ? 0 : 1;
    const GRPH_Point& Q0 = P[k % 4];
    const GRPH_Point& Q1 = P[(k + 1) % 4];
    const GRPH_Point& Q2 = P[(k + 2) % 4];
    const GRPH_Point& Q3 = P[(k + 3) % 4];
    // The last two tests compare opposite sides, because two corners each off by nearly tol could
    // add up to a difference of almost 2 * tol.
    return GRPH_Equal(Q0.y, Q1.y, tol) && GRPH_Equal(Q1.x, Q2.x, tol) && GRPH_Equal(Q2.y, Q3.y, tol) &&
           GRPH_Equal(Q3.x, Q0.x, tol) && GRPH_Equal((Q1.x - Q0.x) - (Q2.x - Q3.x), 0.0, tol) &&
           GRPH_Equal((Q1.y - Q2.y) - (Q0.y - Q3.y), 0.0, tol);
}

bool GRPH_IsSingleLine(const GRPH_Path& path, double tol) {
    if (path.IsEmpty()) return false;
    // A closed path has its closing line enumerated too, so a line drawn out and back arrives
    // twice; the comparison with last, in both directions, counts it once.
    GRPH_PathEnumerator e(path, path.IsClosed());
    int count = 0;
    GRPH_Line last;
    for (int kind = e.Next(); kind != GRPH_PathEnumerator::End; kind = e.Next()) {
        if (kind == GRPH_PathEnumerator::Curve) return false;
        GRPH_Line l(e.GetPoint(0), e.GetPoint(1));
        if (Near(l.p0, l.p1, tol)) continue;
        if (count > 0 && ((Near(l.p0, last.p0, tol) && Near(l.p1, last.p1, tol)) ||
                          (Near(l.p0, last.p1, tol) && Near(l.p1, last.p0, tol))))
            continue;
        last = l;
        if (++count > 1) return false;
    }
    return count == 1;
}

// --------------------------------------------------------------- editing

GRPH_Path GRPH_GetSubPath(const GRPH_Path& path, int first, int last) {
    GRPH_Path out;
    if (path.IsEmpty()) return out;
    GLIB_ASSERT(first >= 0 && last < path.GetOperatorCount());
    int s = 0;
    for (int j = 0; j < first; ++j) s += GRPH_OperatorPointCount(path.GetOperator(j));
    for (int i = first; i <= last; ++i) {
        int code = path.GetOperator(i);
        switch (code) {
            case GRPH_OpClosePath:
                out.AddOperator(code);
                break;
            case GRPH_OpCurveTo:
                out.AddOperator(code, path.GetPoint(s), path.GetPoint(s + 1), path.GetPoint(s + 2));
                break;
            case GRPH_OpCurveToV:
            case GRPH_OpCurveToY:
                out.AddOperator(code, path.GetPoint(s), path.GetPoint(s + 1));
                break;
            case GRPH_OpLineTo:
            case GRPH_OpMoveTo:
                out.AddOperator(code, path.GetPoint(s));
                break;
            case GRPH_OpRect: {
                const GRPH_Point& a = path.GetPoint(s);
                const GRPH_Point& b = path.GetPoint(s + 1);
                const GRPH_Point& c = path.GetPoint(s + 2);
                // Rebuilt with sides parallel to the axes: b takes the y of a, and c the x of a.
                out.AddOperator(code, a, GRPH_Point(b.x, a.y), GRPH_Point(a.x, c.y));
                break;
            }
            default:
                UnexpectedOperator(code);
        }
        s += GRPH_OperatorPointCount(code);
    }
    return out;
}

void GRPH_InsertOperator(GRPH_Path& path, int i, int code, const GRPH_Point& p1, const GRPH_Point& p2,
                         const GRPH_Point& p3) {
    if (!GRPH_IsValidOperator(code)) UnexpectedOperator(code);
    // The new operator goes after operator i: -1 puts it first, n - 1 or more puts it last.
    // Working on a copy keeps path intact if something throws, and keeps p1 to p3 readable even
    // when they refer to points of path.
    GRPH_Path result(path);
    GRPH_Path tail;
    int n = result.GetOperatorCount();
    if (i < -1) i = -1;
    if (n > 0 && i < n - 1) {
        tail = GRPH_GetSubPath(result, i + 1, n - 1);
        result.Truncate(i + 1);
    }
    switch (code) {
        case GRPH_OpClosePath:
            result.AddOperator(code);
            break;
        case GRPH_OpCurveTo:
            result.AddOperator(code, p1, p2, p3);
            break;
        case GRPH_OpCurveToV:
        case GRPH_OpCurveToY:
            result.AddOperator(code, p1, p2);
            break;
        case GRPH_OpLineTo:
        case GRPH_OpMoveTo:
            result.AddOperator(code, p1);
            break;
        case GRPH_OpRect:
            result.AddOperator(code, p1, GRPH_Point(p2.x, p1.y), GRPH_Point(p1.x, p3.y));
            break;
    }
    result.Append(tail);
    path = result;
}

int GRPH_RemoveOperator(GRPH_Path& path, int index) {
    int n = path.GetOperatorCount();
    if (n == 0) return -1;
    // A negative index empties the whole path. The value returned is the operator before the
    // removed one, 0 when a new start was made, or -1 when the path is now empty.
    if (index < 0 || n == 1) {
        path.Truncate(0);
        return -1;
    }
    GLIB_ASSERT(index < n);
    if (index == n - 1) {
        path.Truncate(index);
        return index - 1;
    }
    if (index >= 1) {
        GRPH_Path result(path);
        GRPH_Path tail = GRPH_GetSubPath(path, index + 1, n - 1);
        result.Truncate(index);
        result.Append(tail);
        path = result;
        return index - 1;
    }
    // The first operator goes: the last vertex of the tail becomes the start.
    std::vector<int> starts = PointStarts(path);
    bool passedClose = false;
    for (int j = n - 1; j >= 1; --j) {
        int code = path.GetOperator(j);
        if (code == GRPH_OpClosePath) {
            // Closepaths hold no vertex, so the search moves on to the operator before, but the
            // new path has to be closed again.
            passedClose = true;
            continue;
        }
        GRPH_Point start;
        if (!ReferencePoint(path, code, starts[static_cast<std::size_t>(j)], start)) continue;
        GRPH_Path result;
        result.SetFillRule(path.GetFillRule());
        result.AddOperator(GRPH_OpMoveTo, start);
        // From moveto A, lineto B, lineto C, closepath, C becomes the start and just B is copied:
        // the result is moveto C, lineto B, closepath.
        if (j > 1) result.Append(GRPH_GetSubPath(path, 1, j - 1));
        if (passedClose) result.AddOperator(GRPH_OpClosePath);
        path = result;
        return 0;
    }
    path.Truncate(0);
    return -1;
}

void GRPH_SetOperatorPoint(GRPH_Path& path, int operatorIndex, int k, const GRPH_Point& point) {
    // A negative k is refused here because GetPointIndex would take it as the operator's first
    // point.
    if (operatorIndex < 0 || operatorIndex >= path.GetOperatorCount() || k < 0) return;
    int n = GRPH_OperatorPointCount(path.GetOperator(operatorIndex));
    if (k >= n) return;
    path.SetPoint(path.GetPointIndex(operatorIndex, k), point);
}

int GRPH_FindPoint(const GRPH_Path& path, const GRPH_Point& point, int& position, double tol) {
    int s = 0;
    for (int i = 0; i < path.GetOperatorCount(); ++i) {
        int n = GRPH_OperatorPointCount(path.GetOperator(i));
        for (int k = 0; k < n; ++k) {
            if (Near(path.GetPoint(s + k), point, tol)) {
                // Counted back from the operator's end: for a curveto the end point is 0 and the
                // first control point 2.
                position = n - 1 - k;
                return i;
            }
        }
        s += n;
    }
    position = -1;
    return -1;
}

double GRPH_DistanceToSegment(const GRPH_Point& p, const GRPH_Point& a, const GRPH_Point& b, double& angle) {
    GRPH_Point d = b - a;
    GRPH_Point w = p - a;
    double g = w.Dot(d);
    double l = d.LengthSquared();
    bool degenerate = l <= 1e-40;
    angle = -1;
    // g / l is where p projects onto the segment, 0 at a and 1 at b. Strictly between them the
    // perpendicular distance applies and angle stays -1. For a (0, 0), b (4, 0), p (2, 3): g = 8,
    // l = 16, distance 12 / 4 = 3.
    if (g > 0 && g < l) {
        if (degenerate) return w.Length();
        return std::fabs(w.x * d.y - w.y * d.x) / std::sqrt(l);
    }
    if (g > 0) {
        GRPH_Point m = p - b;
        double m2 = m.LengthSquared();
        // The angle at b between the segment and the direction to p, at least 90 degrees in this
        // branch. Rounding can push the quotient just past -1 or 1, where std::acos gives NaN,
        // hence the clamp.
        if (m2 > 1e-40 && !degenerate) angle = std::acos(std::clamp(-d.Dot(m) / std::sqrt(l * m2), -1.0, 1.0));
        return m.Length();
    }
    double w2 = w.LengthSquared();
    if (w2 > 1e-40 && !degenerate) angle = std::acos(std::clamp(g / std::sqrt(l * w2), -1.0, 1.0));
    return w.Length();
}

int GRPH_FindFirstNonOriginOperator(const GRPH_Path& path, int start, GRPH_Point& point) {
    point = GRPH_Point();
    int n = path.GetOperatorCount();
    if (n == 0) return -1;
    if (start < 0) start = 0;
    std::vector<int> starts = PointStarts(path);
    for (int i = start; i < n; ++i) {
        // The false result for a closepath can be ignored: point then still holds the previous
        // value, which was at the origin or the loop would have ended.
        ReferencePoint(path, path.GetOperator(i), starts[static_cast<std::size_t>(i)], point);
        if (!GRPH_Equal(point.x, 0.0) || !GRPH_Equal(point.y, 0.0)) return i;
    }
    return -1;
}

int GRPH_FindInsertionOperator(const GRPH_Path& path, const GRPH_Point& p) {
    int n = path.GetOperatorCount();
    if (n == 0) return -1;
    GRPH_Point r;
    int f = GRPH_FindFirstNonOriginOperator(path, 0, r);
    if (f < 0) return -1;
    std::vector<int> starts = PointStarts(path);

    // Candidate i is the segment from the previous reference point to that of operator i. The
    // closing segment, between r and the last vertex, is compared after the loop.
    GRPH_Point previous = r;
    // The end of the closing segment: the last vertex (a closepath does not
    // move it back to the origin).
    GRPH_Point current = r;
    int best = -1, second = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    double bestAngle = -1, secondAngle = -1;
    for (int i = f + 1; i < n; ++i) {
        int code = path.GetOperator(i);
        int s = starts[static_cast<std::size_t>(i)];
        double distance;
        double angle = -1;
        switch (code) {
            case GRPH_OpClosePath:
                continue;  // no candidate
            case GRPH_OpLineTo:
            case GRPH_OpMoveTo: {
                const GRPH_Point& q = path.GetPoint(s);
                distance = GRPH_DistanceToSegment(p, previous, q, angle);
                previous = current = q;
                break;
            }
            case GRPH_OpRect: {
                GRPH_Point centre;
                ReferencePoint(path, code, s, centre);
                distance = (p - centre).Length();
                previous = current = centre;
                break;
            }
            case GRPH_OpCurveTo:
            case GRPH_OpCurveToV:
            case GRPH_OpCurveToY:
                GLIB_FATAL("Unsupported path operators: " << code);
            default:
                UnexpectedOperator(code);
        }
        // On a tie the later segment wins and the earlier becomes second. This happens when p lies
        // beyond a corner, where both neighbours are equally far, so the angles have to decide.
        if (distance <= bestDistance) {
            second = best;
            secondAngle = bestAngle;
            best = i;
            bestDistance = distance;
            bestAngle = angle;
        }
    }
    if (best < 0) return f;

    double closingAngle = -1;
    double closing = GRPH_DistanceToSegment(p, r, current, closingAngle);
    int choice, alternative;
    double choiceAngle, alternativeAngle;
    // A tie with the closing segment goes to the closing one, identified by f. Unless p projects
    // inside the chosen segment (angle -1), the alternative takes over if p projects inside it or
    // if its angle is smaller.
    if (closing > bestDistance) {
        choice = best;
        choiceAngle = bestAngle;
        alternative = second;
        alternativeAngle = secondAngle;
    } else {
        choice = f;
        choiceAngle = closingAngle;
        alternative = best;
        alternativeAngle = bestAngle;
    }
    // Only an alternative that exists can be taken.
    if (alternative >= 0 && choiceAngle != -1 && (alternativeAngle == -1 || alternativeAngle < choiceAngle))
        choice = alternative;

    // The new vertex belongs after the returned operator, so this is one before the chosen
    // segment's end; operator 0 stands for the closing segment and maps to the end of the path.
    // Stepping back over closepaths puts the vertex before them. For (1, 1), (5, 1), (5, 5) closed
    // and p (3, 0), segment 1 is nearest and the result is 0.
    int result = choice == 0 ? n - 1 : choice - 1;
    while (result >= 0 && path.GetOperator(result) == GRPH_OpClosePath) --result;
    return result;
}

GRPH_Path GRPH_GetHandles(const GRPH_Path& path, int operatorIndex, double size) {
    GRPH_Path out;
    int n = path.GetOperatorCount();
    if (n == 0) return out;
    GLIB_ASSERT(operatorIndex < n);
    std::vector<int> starts = PointStarts(path);
    int first = operatorIndex >= 0 ? operatorIndex : 0;
    int last = operatorIndex >= 0 ? operatorIndex : n - 1;
    for (int i = first; i <= last; ++i) {
        int code = path.GetOperator(i);
        int s = starts[static_cast<std::size_t>(i)];
        switch (code) {
            case GRPH_OpClosePath:
                break;
            case GRPH_OpCurveTo: {
                const GRPH_Point& a = path.GetPoint(s);
                const GRPH_Point& b = path.GetPoint(s + 1);
                const GRPH_Point& c = path.GetPoint(s + 2);
                out.AddOperator(GRPH_OpLineTo, a);
                out.AddOperator(GRPH_OpMoveTo, b);
                out.AddOperator(GRPH_OpLineTo, c);
                GRPH_AddHandleSquare(out, a, size);
                GRPH_AddHandleSquare(out, b, size);
                GRPH_AddHandleSquare(out, c, size);
                break;
            }
            case GRPH_OpCurveToV: {
                const GRPH_Point& control = path.GetPoint(s);
                const GRPH_Point& end = path.GetPoint(s + 1);
                out.AddOperator(GRPH_OpMoveTo, control);
                out.AddOperator(GRPH_OpLineTo, end);
                GRPH_AddHandleSquare(out, control, size);
                GRPH_AddHandleSquare(out, end, size);
                break;
            }
            case GRPH_OpCurveToY: {
                const GRPH_Point& control = path.GetPoint(s);
                const GRPH_Point& end = path.GetPoint(s + 1);
                out.AddOperator(GRPH_OpLineTo, control);
                GRPH_AddHandleSquare(out, control, size);
                GRPH_AddHandleSquare(out, end, size);
                break;
            }
            case GRPH_OpLineTo:
            case GRPH_OpMoveTo:
                GRPH_AddHandleSquare(out, path.GetPoint(s), size);
                break;
            case GRPH_OpRect: {
                const GRPH_Point& a = path.GetPoint(s);
                const GRPH_Point& b = path.GetPoint(s + 1);
                const GRPH_Point& c = path.GetPoint(s + 2);
                GRPH_AddHandleSquare(out, a, size);
                GRPH_AddHandleSquare(out, b, size);
                GRPH_AddHandleSquare(out, c, size);
                // The implied corner, taken from b.x and c.y for sides parallel to the axes.
                GRPH_AddHandleSquare(out, GRPH_Point(b.x, c.y), size);
                break;
            }
            default:
                UnexpectedOperator(code);
        }
    }
    return out;
}

void GRPH_AddHandleSquare(GRPH_Path& path, const GRPH_Point& point, double size) {
    // Three corners suffice for the rectangle operator: size 6 around (10, 10) stores (7, 7), (13,
    // 7) and (7, 13).
    double h = size / 2;
    path.AddOperator(GRPH_OpRect, GRPH_Point(point.x - h, point.y - h), GRPH_Point(point.x + h, point.y - h),
                     GRPH_Point(point.x - h, point.y + h));
}
