#pragma once
// Two parameters (u, v) turned into the bilinear blend of four corner
// colours: C0 at (0, 0), C1 at (0, 1), C2 at (1, 1) and C3 at (1, 0). The
// parameters are not clamped, so positions outside the square extrapolate.
#include "CPDF/CPDF_Color.h"
#include "REND/REND_ColorMap.h"

class REND_BilinearColorMap : public REND_ColorMap {
public:
    REND_BilinearColorMap() = default;
    ~REND_BilinearColorMap() override;

    void SetCorners(const CPDF_Color& c0, const CPDF_Color& c1, const CPDF_Color& c2, const CPDF_Color& c3);
    void Map(const REND_Fixed* params, REND_Fixed* components) const override;
    int NumParameters() const override { return 2; }
    // The component count of C0; components missing from another corner
    // count as 0.
    int NumComponents() const override { return m_corner[0].NumComponents(); }

private:
    CPDF_Color m_corner[4] = {CPDF_Color(0), CPDF_Color(0), CPDF_Color(0), CPDF_Color(0)};
};
