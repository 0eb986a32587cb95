/*
 * Stores a bicubic patch as a 4 x 4 grid of points, evaluates it, tests it and halves it. Two
 * index tables turn the stream order of the input into grid order, and from there on the rows and
 * columns of the grid are handled as cubic Bezier curves. IsFlat records in the flags which curves
 * are flat; Split reads them to choose its direction and passes them to both halves, so IsFlat has
 * to run before a split for them to have an effect.
 */
#include "REND/REND_Patch.h"

#include <algorithm>
#include <cmath>

#include "GRPH/GRPH_Bezier.h"

namespace {
// Stream order of the 12 boundary points and the 4 interior points.
const int kBoundaryIndex[12] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
const int kInteriorIndex[4] = {5, 6, 10, 9};
const double kPi = 3.14159265359;

GRPH_Bezier CurveAlongV(const GRPH_Point* p, int i) {
    return GRPH_Bezier(p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]);
}
GRPH_Bezier CurveAlongU(const GRPH_Point* p, int j) { return GRPH_Bezier(p[j], p[4 + j], p[8 + j], p[12 + j]); }

// The foot of the perpendicular from pt on the line through a and b, not limited to the segment; a
// itself when the two coincide.
GRPH_Point Project(const GRPH_Point& pt, const GRPH_Point& a, const GRPH_Point& b) {
    GRPH_Point ab = b - a;
    double l2 = ab.LengthSquared();
    double k = l2 == 0 ? 0.0 : (pt - a).Dot(ab) / l2;
    return a + ab * k;
}
}  // namespace

REND_Patch::REND_Patch() { ClearFlags(); }

void REND_Patch::ClearFlags() { std::fill(m_flags, m_flags + kFlagCount, false); }

void REND_Patch::ResetParameters() {
    umin = vmin = 0.0;
    umax = vmax = 1.0;
}

void REND_Patch::SetBoundary(const GRPH_Point* points) {
    for (int k = 0; k < 12; ++k) m_points[kBoundaryIndex[k]] = points[k];
}

void REND_Patch::SetInterior(const GRPH_Point* points) {
    for (int k = 0; k < 4; ++k) m_points[kInteriorIndex[k]] = points[k];
}

void REND_Patch::FromCoons(const GRPH_Point* points) {
    SetBoundary(points);
    const GRPH_Point* p = m_points;
    auto interior = [](const GRPH_Point& corner, const GRPH_Point& n1, const GRPH_Point& n2, const GRPH_Point& o1,
                       const GRPH_Point& o2, const GRPH_Point& f1, const GRPH_Point& f2, const GRPH_Point& opposite) {
        // The weights add up to -4 + 12 - 4 + 6 - 1 = 9, hence the factor 1/9, so shifting the
        // boundary shifts the interior alike. With x = i on the boundary, p11 gets (6 * 1 - 2 * 3
        // + 3 * (3 + 1) - 3) / 9 = 1.
        auto coord = [&](double GRPH_Point::*c) {
            return (-4 * (corner.*c) + 6 * ((n1.*c) + (n2.*c)) - 2 * ((o1.*c) + (o2.*c)) + 3 * ((f1.*c) + (f2.*c)) -
                    (opposite.*c)) *
                   0.1111111111111111;
        };
        return GRPH_Point(coord(&GRPH_Point::x), coord(&GRPH_Point::y));
    };
    // p11, p12, p21, p22 from the boundary (indices 4i + j).
    GRPH_Point p11 = interior(p[0], p[1], p[4], p[3], p[12], p[13], p[7], p[15]);
    GRPH_Point p12 = interior(p[3], p[2], p[7], p[0], p[15], p[14], p[4], p[12]);
    GRPH_Point p21 = interior(p[12], p[13], p[8], p[15], p[0], p[1], p[11], p[3]);
    GRPH_Point p22 = interior(p[15], p[14], p[11], p[12], p[3], p[2], p[8], p[0]);
    m_points[5] = p11;
    m_points[6] = p12;
    m_points[9] = p21;
    m_points[10] = p22;
    ClearFlags();
    ResetParameters();
}

void REND_Patch::FromTensor(const GRPH_Point* points) {
    SetBoundary(points);
    SetInterior(points + 12);
    ClearFlags();
    ResetParameters();
}

// The flags stay as they were; IsFlat does not retest a set flag, so a patch reused for another
// shape needs ClearFlags first.
void REND_Patch::Set(const GRPH_Point* points, double u0, double v0, double u1, double v1) {
    std::copy(points, points + 16, m_points);
    umin = u0;
    vmin = v0;
    umax = u1;
    vmax = v1;
}

void REND_Patch::Transform(const GRPH_Matrix& m) {
    for (GRPH_Point& p : m_points) m.TransformPoint(p.x, p.y);
}

// The four curves along u, taken at u, give the control points of one curve along v.
GRPH_Point REND_Patch::PointAt(double u, double v) const {
    GRPH_Point q[4];
    for (int j = 0; j < 4; ++j) q[j] = CurveAlongU(m_points, j).PointAt(u);
    return GRPH_Bezier(q[0], q[1], q[2], q[3]).PointAt(v);
}

GRPH_Rect REND_Patch::BoundingBox() const {
    GRPH_Rect r(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
    for (const GRPH_Point& p : m_points) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

bool REND_Patch::IsFinite() const {
    for (const GRPH_Point& p : m_points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Set flags are trusted and only unset ones are tested again. Edges come first because the row and
// column flags build on them, and both of these are settled before the first return, so that a
// following split finds them current.
bool REND_Patch::IsFlat(double tolerance) {
    const GRPH_Point* p = m_points;
    if (!m_flags[kEdgeI0]) m_flags[kEdgeI0] = CurveAlongV(p, 0).IsFlat(tolerance);
    if (!m_flags[kEdgeJ3]) m_flags[kEdgeJ3] = CurveAlongU(p, 3).IsFlat(tolerance);
    if (!m_flags[kEdgeI3]) m_flags[kEdgeI3] = CurveAlongV(p, 3).IsFlat(tolerance);
    if (!m_flags[kEdgeJ0]) m_flags[kEdgeJ0] = CurveAlongU(p, 0).IsFlat(tolerance);
    if (!m_flags[kRows]) {
        bool flat = CurveAlongV(p, 1).IsFlat(tolerance) && CurveAlongV(p, 2).IsFlat(tolerance);
        m_flags[kRows] = flat && m_flags[kEdgeI0] && m_flags[kEdgeI3];
    }
    if (!m_flags[kColumns]) {
        bool flat = CurveAlongU(p, 1).IsFlat(tolerance) && CurveAlongU(p, 2).IsFlat(tolerance);
        m_flags[kColumns] = flat && m_flags[kEdgeJ3] && m_flags[kEdgeJ0];
        if (!m_flags[kColumns]) return false;
    }
    if (!m_flags[kRows]) return false;
    // Flat curves can still bound a crossed or dented quadrilateral, so the corners are tested in
    // order around the patch.
    return REND_QuadIsConvex(p[0], p[3], p[15], p[12], tolerance);
}

bool REND_QuadIsConvex(const GRPH_Point& q0, const GRPH_Point& q1, const GRPH_Point& q2, const GRPH_Point& q3,
                       double tolerance) {
    const GRPH_Point q[4] = {q0, q1, q2, q3};
    GRPH_Point e[4];
    for (int k = 0; k < 4; ++k) e[k] = q[(k + 1) % 4] - q[k];
    double d = 10 * tolerance;
    for (const GRPH_Point& v : e)
        if (v.x * v.x + v.y * v.y < d * d) return true;
    bool allBelow = true, allAbove = true;
    for (int k = 0; k < 4; ++k) {
        const GRPH_Point& a = e[k];
        const GRPH_Point& b = e[(k + 1) % 4];
        double c = a.x * b.y - a.y * b.x;
        // The negated comparisons make a NaN product clear both results. With tolerance 0.1 the
        // limit is 1, so a square of side 10 has four turns of 100, or four of -100, and passes.
        if (!(c < d)) allBelow = false;
        if (!(c > -d)) allAbove = false;
    }
    return allBelow || allAbove;
}

REND_DirectionRangeKind REND_DirectionRange(const GRPH_Point* vectors, int count, double& lo, double& hi) {
    // Each vector is reduced to x / |y|, which orders directions within the upper or the lower
    // half plane; horizontal ones get -1e30 or 1e30. The start values of 1e40 lie beyond these, so
    // a minimum above 1e39 marks a half plane without vectors.
    double upperMin = 1e40, lowerMin = 1e40, upperMax = -1e40, lowerMax = -1e40;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        double x = vectors[k].x, y = vectors[k].y;
        double s;
        if (std::fabs(y) >= 1e-20)
            s = x / std::fabs(y);
        else if (std::fabs(x) >= 1e-20)
            s = x < 0 ? -1e30 : 1e30;
        else
            continue;
        any = true;
        if (y < 0) {
            lowerMin = std::min(lowerMin, s);
            lowerMax = std::max(lowerMax, s);
        } else {
            upperMin = std::min(upperMin, s);
            upperMax = std::max(upperMax, s);
        }
    }
    if (!any) return REND_DirDegenerate;
    if (upperMin > 1e39) {
        lo = std::atan2(-1.0, lowerMin);
        hi = std::atan2(-1.0, lowerMax);
    } else if (lowerMin >= 1e39) {
        lo = std::atan2(1.0, upperMax);
        hi = std::atan2(1.0, upperMin);
    } else if (lowerMax < -upperMax) {
        // The vectors lie around the negative x axis, where angles jump, so the range is returned
        // turned by half a turn to keep lo below hi: (-1, 1) and (-1, -1) give -pi/4 to pi/4.
        // IsFoldFree is not affected, as it compares directions as lines.
        lo = std::atan2(-1.0, -upperMax);
        hi = std::atan2(1.0, -lowerMax);
    } else if (lowerMin <= -upperMin) {
        // Opposite vectors such as (1, 1) and (-1, -1) end here: no range below half a turn holds
        // them.
        return REND_DirNoRange;
    } else {
        lo = std::atan2(-1.0, lowerMin);
        hi = std::atan2(1.0, upperMin);
    }
    return REND_DirRange;
}

// The partial derivatives are sums of these control differences with non-negative weights, so
// their directions stay inside the two ranges, and it is enough to compare the ranges.
bool REND_Patch::IsFoldFree() const {
    GRPH_Point uv[12], vv[12];
    int n = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) uv[n++] = m_points[4 * (i + 1) + j] - m_points[4 * i + j];
    n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) vv[n++] = m_points[4 * i + j + 1] - m_points[4 * i + j];
    double alo = 0, ahi = 0, blo = 0, bhi = 0;
    REND_DirectionRangeKind a = REND_DirectionRange(uv, 12, alo, ahi);
    if (a == REND_DirNoRange) return false;
    if (a == REND_DirDegenerate) return true;
    REND_DirectionRangeKind b = REND_DirectionRange(vv, 12, blo, bhi);
    if (b == REND_DirNoRange) return false;
    if (b == REND_DirDegenerate) return true;
    const double twoPi = kPi + kPi;
    // True if no direction in y equals or opposes one in x, y being the later range. With x =
    // -0.1..0.1, y = 1.4..1.7 passes as 1.7 < 3.04, while y = 1.4..3.1 fails.
    auto apart = [&](double xlo, double xhi, double ylo, double yhi) {
        if (yhi < xlo + kPi) return true;
        if (ylo <= xhi + kPi) return false;
        return yhi < xlo + twoPi;
    };
    if (ahi < blo) return apart(alo, ahi, blo, bhi);
    if (bhi < alo) return apart(blo, bhi, alo, ahi);
    return false;
}

int REND_Patch::Split(REND_Patch& other, int direction) {
    // If just one pair of opposite edges is flat, the cut goes across the curved pair, whatever
    // the caller asked for; otherwise the request stands.
    if (m_flags[kEdgeI0] && m_flags[kEdgeI3]) {
        if (!(m_flags[kEdgeJ0] && m_flags[kEdgeJ3])) direction = 1;
    } else if (m_flags[kEdgeJ0] && m_flags[kEdgeJ3]) {
        direction = 0;
    }
    std::copy(m_flags, m_flags + kFlagCount, other.m_flags);
    other.umin = umin;
    other.vmin = vmin;
    other.umax = umax;
    other.vmax = vmax;
    if (direction == 1) {
        for (int j = 0; j < 4; ++j) {
            GRPH_Bezier first, second;
            CurveAlongU(m_points, j).Split(first, second);
            const GRPH_Point a[4] = {first.p0, first.p1, first.p2, first.p3};
            const GRPH_Point b[4] = {second.p0, second.p1, second.p2, second.p3};
            for (int i = 0; i < 4; ++i) {
                m_points[4 * i + j] = a[i];
                other.m_points[4 * i + j] = b[i];
            }
        }
        // The cut is a new edge along v, taken as flat only if all curves along v were; the other
        // flags carry over, since half of a flat curve counts as flat.
        if (!m_flags[kRows]) {
            m_flags[kEdgeI3] = false;
            other.m_flags[kEdgeI0] = false;
        }
        double um = (umin + umax) * 0.5;
        umax = um;
        other.umin = um;
    } else {
        for (int i = 0; i < 4; ++i) {
            GRPH_Bezier first, second;
            CurveAlongV(m_points, i).Split(first, second);
            const GRPH_Point a[4] = {first.p0, first.p1, first.p2, first.p3};
            const GRPH_Point b[4] = {second.p0, second.p1, second.p2, second.p3};
            for (int j = 0; j < 4; ++j) {
                m_points[4 * i + j] = a[j];
                other.m_points[4 * i + j] = b[j];
            }
        }
        if (!m_flags[kColumns]) {
            m_flags[kEdgeJ3] = false;
            other.m_flags[kEdgeJ0] = false;
        }
        double vm = (vmin + vmax) * 0.5;
        vmax = vm;
        other.vmin = vm;
    }
    return direction;
}

int REND_Patch::SplitForFill(REND_Patch& other, int direction) {
    // Split may override the request, so the corners to move follow from the returned direction.
    int used = Split(other, direction);
    GRPH_Point* p = m_points;
    GRPH_Point* o = other.m_points;
    if (used == 1) {
        // The cut puts these corners on the edge from p[3] to o[15], and both pieces get the same
        // projected point: with a chord from (0, 0) to (10, 0), (5, 0.1) becomes (5, 0).
        if (m_flags[kEdgeJ3]) p[15] = o[3] = Project(p[15], p[3], o[15]);
        if (m_flags[kEdgeJ0]) p[12] = o[0] = Project(p[12], p[0], o[12]);
    } else {
        if (m_flags[kEdgeI0]) p[3] = o[0] = Project(p[3], p[0], o[3]);
        if (m_flags[kEdgeI3]) p[15] = o[12] = Project(p[15], p[12], o[15]);
    }
    return used;
}

void REND_Patch::Dump(std::ostream& os) const {
    os << "Patch: " << '\n';
    for (int j = 3; j >= 0; --j) {
        os << "[ ";
        for (int i = 0; i < 4; ++i) {
            if (i) os << " ";
            os << ControlPoint(i, j);
        }
        os << " ]" << '\n';
    }
}
