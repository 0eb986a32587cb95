/*
 * Compares two path records, testing the fill rule and the operator codes before the points.
 */
#include "GRPH/iGRPH_PathCore.h"

#include "GRPH/GRPH_Matrix.h"

bool iGRPH_PathCore::IsEqual(const iGRPH_PathCore& other, double tolerance) const {
    if (m_fillRule != other.m_fillRule) return false;
    if (m_operators.Size() != other.m_operators.Size()) return false;
    for (std::size_t i = 0; i < m_operators.Size(); ++i)
        if (m_operators[i] != other.m_operators[i]) return false;
    // Equal sizes keep the index valid for both arrays in the loop below.
    if (m_points.Size() != other.m_points.Size()) return false;
    for (std::size_t i = 0; i < m_points.Size(); ++i) {
        const GRPH_Point& a = m_points[i];
        const GRPH_Point& b = other.m_points[i];
        // Each axis is tested by itself, so equality within a tolerance need not be transitive.
        if (!GRPH_Equal(a.x, b.x, tolerance) || !GRPH_Equal(a.y, b.y, tolerance)) return false;
    }
    return true;
}
