#pragma once
// One triangle, one patch or one vertex record of a mesh shading, as the mesh
// reader fills it: a rotation (patches: the ring rotation; vertex records:
// the flag), the colour values per colour, the points and the colours.
#include <cstdint>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "GRPH/GRPH_Point.h"

class CPDF_MeshElement {
public:
    CPDF_MeshElement() = default;

    // Sets the rotation, cuts or grows the colours and points, and clears
    // every colour (to `components` zeros) and every point.
    void Resize(int rotation, int points, int colors, int components);
    bool HasSizes(int points, int colors, int components) const {
        return static_cast<int>(m_points.size()) == points && static_cast<int>(m_colors.size()) == colors &&
               m_componentCount == components;
    }

    int GetRotation() const { return m_rotation; }
    void SetRotation(int rotation) { m_rotation = rotation; }
    int GetComponentCount() const { return m_componentCount; }
    int NumPoints() const { return static_cast<int>(m_points.size()); }
    int NumColors() const { return static_cast<int>(m_colors.size()); }
    const GRPH_Point& GetPoint(int i) const { return m_points[static_cast<size_t>(i)]; }
    GRPH_Point& Point(int i) { return m_points[static_cast<size_t>(i)]; }
    CPDF_Color GetColor(int i) const { return m_colors[static_cast<size_t>(i)]; }
    CPDF_Color& Color(int i) { return m_colors[static_cast<size_t>(i)]; }

private:
    int32_t m_rotation = 0;
    int32_t m_componentCount = 0;
    std::vector<GRPH_Point> m_points;
    std::vector<CPDF_Color> m_colors;
};
