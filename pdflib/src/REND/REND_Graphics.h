#pragma once
// The painting interface of the shading renderers: one operation per kind of
// smooth-shading geometry and a line. The transform maps user (shading)
// space to device space; callers may replace it whole.
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "REND/REND_PatchSubdivision.h"

class REND_ColorMap;

class REND_Graphics {
public:
    REND_Graphics() = default;
    virtual ~REND_Graphics();

    // The band between the lines through p0 and p1 perpendicular to the
    // axis, t running from 0 to 1, with the flat extensions beyond.
    virtual void FillAxial(const GRPH_Point& p0, const GRPH_Point& p1, const REND_ColorMap& map, bool extend0,
                           bool extend1) = 0;
    // The domain rectangle through matrix and then the transform, the map
    // receiving the normalised domain position (u, v).
    virtual void FillFunctionDomain(const REND_ColorMap& map, const GRPH_Rect& domain, const GRPH_Matrix& matrix) = 0;
    // Patches in user space, four corner colours per patch in list order.
    virtual void FillPatches(const REND_PatchList& patches, const std::vector<CPDF_Color>& cornerColors,
                             const REND_ColorMap& map) = 0;
    // The circles (c0, r0) at t = 0 and (c1, r1) at t = 1 and the area
    // between them, with the extensions beyond.
    virtual void FillRadial(const GRPH_Point& c0, double r0, const GRPH_Point& c1, double r1, const REND_ColorMap& map,
                            bool extend0, bool extend1) = 0;
    // A triangle whose vertex i carries the first n components of colors[i]
    // as parameters, n being the map's parameter count.
    virtual void FillTriangle(const GRPH_Point* points, const CPDF_Color* colors, const REND_ColorMap& map) = 0;
    // A one-pixel line in device coordinates (no transform).
    virtual void DrawLine(double x0, double y0, double x1, double y1, const CPDF_Color& color) = 0;

    const GRPH_Matrix& GetTransform() const { return m_transform; }
    void SetTransform(const GRPH_Matrix& m) { m_transform = m; }

protected:
    REND_Graphics(const REND_Graphics&) = default;
    REND_Graphics& operator=(const REND_Graphics&) = default;

    GRPH_Matrix m_transform;
};
