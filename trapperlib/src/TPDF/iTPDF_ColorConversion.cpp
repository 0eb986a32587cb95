#include "TPDF/iTPDF_ColorConversion.h"

#if __has_include("CPDF/CPDF_ColorUtils.h")
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Function.h"

CPDF_Color iTPDF_ToCMYK(const CPDF_Color& color, const CPDF_ColorSpace& space) {
    // Empty function handles stand for the identity functions that a new
    // graphics state holds as its black generation and undercolour removal.
    return CPDF_ColorUtils::ConvertToAlternate(color, space, CPDF_Function(), CPDF_Function());
}

double iTPDF_NeutralDensity(const CPDF_Color& densities, const CPDF_Color& tints) {
    return CPDF_ColorUtils::NeutralDensity(densities, tints);
}

#else
// Until the document model offers its colour utilities, the three device
// families are converted here (identity black generation and undercolour
// removal); any other family is a coded error.
#include <algorithm>
#include <cmath>
#include <vector>

#include "GLIB/GLIB_Exception.h"

namespace {

double ComponentOr0(const CPDF_Color& c, int i) { return i < c.NumComponents() ? c.GetComponent(i) : 0.0; }

}  // namespace

CPDF_Color iTPDF_ToCMYK(const CPDF_Color& color, const CPDF_ColorSpace& space) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK: return color;
        case CPDF_CST_DeviceGray:
            return CPDF_Color(std::vector<double>{0.0, 0.0, 0.0, 1.0 - ComponentOr0(color, 0)});
        case CPDF_CST_DeviceRGB: {
            const double c = 1.0 - ComponentOr0(color, 0), m = 1.0 - ComponentOr0(color, 1),
                         y = 1.0 - ComponentOr0(color, 2);
            const double k = std::min(c, std::min(m, y));
            return CPDF_Color(std::vector<double>{c - k, m - k, y - k, k});
        }
        default:
            GLIB_THROW(TPDF_Exception, 1200031,
                       "Colours of the " << space.GetFamilyName() << " family cannot be converted to DeviceCMYK");
    }
}

double iTPDF_NeutralDensity(const CPDF_Color& densities, const CPDF_Color& tints) {
    double sum = 0.0;
    for (int i = 0; i < densities.NumComponents(); ++i)
        sum += std::log10(1.0 - ComponentOr0(tints, i) * (1.0 - std::pow(10.0, -0.6 * densities.GetComponent(i))));
    return -1.7 * sum;
}
#endif
