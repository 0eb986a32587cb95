/*
 * Blends four corner colours by two fixed-point parameters, working in doubles and converting each
 * component back to fixed point. SetCorners must come first, as the default corners have no
 * components.
 */
#include "REND/REND_BilinearColorMap.h"

REND_BilinearColorMap::~REND_BilinearColorMap() = default;

void REND_BilinearColorMap::SetCorners(const CPDF_Color& c0, const CPDF_Color& c1, const CPDF_Color& c2,
                                       const CPDF_Color& c3) {
    m_corner[0] = c0;
    m_corner[1] = c1;
    m_corner[2] = c2;
    m_corner[3] = c3;
}

void REND_BilinearColorMap::Map(const REND_Fixed* params, REND_Fixed* components) const {
    double u = REND_FixedToDouble(params[0]);
    double v = REND_FixedToDouble(params[1]);
    // The weights add up to 1: u = 0.25 and v = 0.5 give w0 = w1 = 0.375 and w2 = w3 = 0.125.
    double w0 = (1 - u) * (1 - v);
    double w1 = (1 - u) * v;
    double w2 = u * v;
    double w3 = u * (1 - v);
    auto at = [this](int corner, int k) {
        const CPDF_Color& c = m_corner[corner];
        return k < c.NumComponents() ? c.GetComponent(k) : 0.0;
    };
    for (int k = 0, n = NumComponents(); k < n; ++k) {
        double value = at(0, k) * w0 + at(3, k) * w3 + at(2, k) * w2 + at(1, k) * w1;
        components[k] = REND_FixedFromDouble(value);
    }
}
