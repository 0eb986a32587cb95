/*
 * Gives image elements their geometry: an image fills the unit square of its own space, so the CTM
 * alone decides its place, size and resolution.
 */
#include "CPDE/CPDE_ImageElementBase.h"

#include <cmath>

GRPH_Rect CPDE_ImageElementBase::BoundingBox(bool inPageSpace) const {
    GRPH_Rect box(0, 0, 1, 1);
    if (inPageSpace) box.Transform(GraphicsState().GetCTM());
    return box;
}

void CPDE_ImageElementBase::Resolution(double& x, double& y) const {
    CPDF_ImageParams params = GetParams();
    const GRPH_Matrix& m = GraphicsState().GetCTM();
    // An image 300 samples wide whose x axis maps to a length of 72 gives 300 / 72, about 4.17.
    double ax = 1, ay = 0, bx = 0, by = 1;
    m.TransformVector(ax, ay);
    m.TransformVector(bx, by);
    double lx = std::sqrt(ax * ax + ay * ay);
    double ly = std::sqrt(bx * bx + by * by);
    x = params.GetWidth() / lx;
    y = params.GetHeight() / ly;
}

int CPDE_ImageElementBase::StateFlags() const { return IsImageMask() ? 2 : 0; }
