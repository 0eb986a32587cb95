#pragma once
// A tensor-product patch of 16 control points with the part of the whole
// patch's parameter square that it covers, and flags that remember which of
// its curves are known to be flat. Point p_ij is at index 4i + j, i running
// along u and j along v; the corners are p00 (umin, vmin), p03 (umin, vmax),
// p33 (umax, vmax) and p30 (umax, vmin). A plain record, copied by value.
#include <ostream>

#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

class REND_Patch {
public:
    // Flags: the four edges, then the interior curves along v (rows, with
    // the edges i = 0 and i = 3) and along u (columns, with the edges j = 0
    // and j = 3).
    enum Flag { kEdgeI0 = 0, kEdgeJ3 = 1, kEdgeI3 = 2, kEdgeJ0 = 3, kRows = 4, kColumns = 5, kFlagCount = 6 };

    REND_Patch();

    // From the 12 boundary points of a Coons patch or the 16 points of a
    // tensor patch in the order of a shading stream; flags clear, parameter
    // rectangle [0 1] x [0 1].
    void FromCoons(const GRPH_Point* points);
    void FromTensor(const GRPH_Point* points);
    // The 12 boundary points in stream order; the 4 interior points in stream
    // order (p11 p12 p22 p21).
    void SetBoundary(const GRPH_Point* points);
    void SetInterior(const GRPH_Point* points);
    void Set(const GRPH_Point* points, double umin, double vmin, double umax, double vmax);
    void ClearFlags();
    void ResetParameters();

    void Transform(const GRPH_Matrix& m);
    const GRPH_Point& ControlPoint(int i, int j) const { return m_points[4 * i + j]; }
    GRPH_Point& ControlPoint(int i, int j) { return m_points[4 * i + j]; }
    GRPH_Point PointAt(double u, double v) const;
    GRPH_Rect BoundingBox() const;
    // Whether every control point is finite.
    bool IsFinite() const;

    // Flat within the tolerance and convex: the leaf test of the fill. Sets
    // the flags it computes.
    bool IsFlat(double tolerance);
    // The directions of the u and of the v control vectors do not overlap:
    // the patch does not fold over itself.
    bool IsFoldFree() const;

    // Splits in the middle of u (direction 1) or v (0), the direction first
    // overridden by the edge flags; this patch keeps the first half, other
    // gets the second. Returns the direction used.
    int Split(REND_Patch& other, int direction);
    // Split, then the corners that a split puts on a flat outer edge are
    // moved onto the edge's chord, so that neighbouring pieces meet.
    int SplitForFill(REND_Patch& other, int direction);

    bool GetFlag(Flag f) const { return m_flags[f]; }
    void SetFlag(Flag f, bool value) { m_flags[f] = value; }

    void Dump(std::ostream& os) const;

    double umin = 0.0;
    double vmin = 0.0;
    double umax = 1.0;
    double vmax = 1.0;

private:
    GRPH_Point m_points[16];
    bool m_flags[kFlagCount];
};

// The corner test of a leaf: true when some edge of the quadrilateral is
// shorter than 10 x tolerance, or when all four turns lie below 10 x
// tolerance or all above its negation.
bool REND_QuadIsConvex(const GRPH_Point& q0, const GRPH_Point& q1, const GRPH_Point& q2, const GRPH_Point& q3,
                       double tolerance);

// The range of directions of a set of vectors: none (they point all round),
// degenerate (no vector of measurable length) or an angle range lo..hi.
enum REND_DirectionRangeKind { REND_DirRange = 0, REND_DirNoRange = 1, REND_DirDegenerate = 2 };
REND_DirectionRangeKind REND_DirectionRange(const GRPH_Point* vectors, int count, double& lo, double& hi);
