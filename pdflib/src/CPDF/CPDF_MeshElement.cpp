/*
 * Sizes and clears one mesh element for reuse by a reader.
 */
#include "CPDF/CPDF_MeshElement.h"

void CPDF_MeshElement::Resize(int rotation, int points, int colors, int components) {
    m_rotation = rotation;
    // Negative counts are taken as 0, for points as well.
    m_colors.resize(static_cast<size_t>(colors < 0 ? 0 : colors), CPDF_Color(8));
    m_componentCount = components;
    for (CPDF_Color& c : m_colors) {
        c.Resize(components);
        c.SetZero();
    }
    m_points.resize(static_cast<size_t>(points < 0 ? 0 : points));
    for (GRPH_Point& p : m_points) p = GRPH_Point(0, 0);
}
