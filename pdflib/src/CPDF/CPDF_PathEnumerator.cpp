/*
 * Walks a path one operator at a time, keeping an axis-aligned rectangle whole and splitting any
 * other into a move, three lines and a close. NextOperator advances the position and the
 * sub-state; Points then reads the coordinates of that step without moving on, so it can be called
 * repeatedly.
 */
#include "CPDF/CPDF_PathEnumerator.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_PathOperator.h"

namespace {
// Sub-states: 0 an ordinary segment, 1 an axis-aligned rectangle given as one
// re, 2 to 6 the steps m, l, l, l, h of any other rectangle.
enum : int { kPlain = 0, kRect = 1, kRectMove = 2, kRectLine1 = 3, kRectLine2 = 4, kRectLine3 = 5, kRectClose = 6 };
}  // namespace

CPDF_PathEnumerator::CPDF_PathEnumerator(const CPDF_Path& path) : m_path(path) {}

// While a slanted rectangle is being split, m_next is already past it, so its remaining steps must
// be recognised by the sub-state.
bool CPDF_PathEnumerator::More() const {
    if (m_next < m_path.GetOperatorCount()) return true;
    return m_subState >= kRectMove && m_subState <= kRectLine3;
}

const GRPH_Point& CPDF_PathEnumerator::Stored(int k) const { return m_path.GetPoint(m_firstPoint + k); }

int CPDF_PathEnumerator::NextOperator() {
    switch (m_subState) {
        case kRectMove:
            m_subState = kRectLine1;
            return GRPH_OpLineTo;
        case kRectLine1:
            m_subState = kRectLine2;
            return GRPH_OpLineTo;
        case kRectLine2:
            m_subState = kRectLine3;
            return GRPH_OpLineTo;
        case kRectLine3:
            m_subState = kRectClose;
            return GRPH_OpClosePath;
        case kPlain:
        case kRect:
        case kRectClose:
            break;
        default:
            GLIB_FATAL("Invalid state in path enumeration: " << m_subState);
    }
    // The previous segment's points are skipped only now, because Points and the rectangle steps
    // still needed them. A negative m_code means there is no previous segment.
    if (m_code >= 0) m_firstPoint += GRPH_OperatorPointCount(m_code);
    m_code = m_path.GetOperator(m_next++);
    if (m_code == GRPH_OpRect) {
        const GRPH_Point& p0 = Stored(0);
        const GRPH_Point& p1 = Stored(1);
        const GRPH_Point& p2 = Stored(2);
        // The comparison is exact. Corners (0,0), (10,0), (0,5) stay one re; (0,0), (3,4), (-4,3)
        // are split.
        if (p1.y == p0.y && p2.x == p0.x) {
            m_subState = kRect;
            return GRPH_OpRect;
        }
        m_subState = kRectMove;
        return GRPH_OpMoveTo;
    }
    m_subState = kPlain;
    return m_code;
}

int CPDF_PathEnumerator::Points(GRPH_Point* p1, GRPH_Point* p2, GRPH_Point* p3) const {
    GRPH_Point* out[3] = {p1, p2, p3};
    auto put = [&](int i, const GRPH_Point& p) {
        if (out[i]) *out[i] = p;
    };
    switch (m_subState) {
        case kPlain: {
            int n = m_code < 0 ? 0 : GRPH_OperatorPointCount(m_code);
            for (int k = 0; k < n; ++k) put(k, Stored(k));
            return n;
        }
        case kRect:
            put(0, Stored(0));
            put(1, GRPH_Point(Stored(1).x - Stored(0).x, Stored(2).y - Stored(0).y));
            return 2;
        case kRectMove:
            put(0, Stored(0));
            return 1;
        case kRectLine1:
            put(0, Stored(1));
            return 1;
        case kRectLine2:
            // The fourth corner is not stored; for (0,0), (3,4), (-4,3) it comes out as (-1,7).
            put(0, Stored(1) + Stored(2) - Stored(0));
            return 1;
        case kRectLine3:
            put(0, Stored(2));
            return 1;
        case kRectClose:
            return 0;
        default:
            GLIB_FATAL("Invalid path enumeration state: " << m_subState);
    }
}
