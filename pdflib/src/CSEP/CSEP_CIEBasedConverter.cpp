/*
 * Turns colours of a CIE-based space into process tints by way of their conversion to the
 * alternate space with black generation and undercolour removal. SetColorSpace has to run first,
 * because it creates the two functions that both conversion paths pass on. ConvertColor handles a
 * single colour in the converter's own space, while Conversion hands out a callback into ToCMYK
 * for a space the caller names.
 */
#include "CSEP/CSEP_CIEBasedConverter.h"

#include "CPDF/CPDF_ColorUtils.h"
#include "CSEP/CSEP_ProcessColorConversion.h"

std::string CSEP_CIEBasedConverter::Name() const {
    switch (m_space.GetType()) {
        case CPDF_CST_ICCBased:
            return "CSEP_CIEBasedConverter - ICCBased";
        case CPDF_CST_CalGray:
            return "CSEP_CIEBasedConverter - CalGray";
        case CPDF_CST_CalRGB:
            return "CSEP_CIEBasedConverter - CalRGB";
        case CPDF_CST_Lab:
            return "CSEP_CIEBasedConverter - Lab";
        case CPDF_CST_Null:
            return "CSEP_CIEBasedConverter - colorspace not initialized";
        default:
            return "Illegal colorspace for CSEP_CIEBasedConverter -- can't get here";
    }
}

void CSEP_CIEBasedConverter::SetColorSpace(const CPDF_ColorSpace& space) {
    m_space = space;
    // The two functions do not depend on the space, so they are made once and kept through later
    // changes of space.
    if (m_ucr.GetFunctionCore() == nullptr) {
        m_ucr = CPDF_Function(CPDF_GraphicsState::NewUndercolorRemoval());
        m_bg = CPDF_Function(CPDF_GraphicsState::NewBlackGeneration());
    }
}

void CSEP_CIEBasedConverter::ToCMYK(const CPDF_ColorSpace& space, const double* components, double cmyk[4]) const {
    int n = space.NumComponents();
    CPDF_Color color(components, n > 0 ? n : 1);
    CPDF_Color out = CPDF_ColorUtils::ConvertToAlternate(color, space, m_ucr, m_bg);
    // Components the conversion did not deliver become 0.0, so all four entries are set.
    for (int i = 0; i < 4; ++i) cmyk[i] = i < out.NumComponents() ? out.GetComponent(i) : 0.0;
}

CSEP_ProcessColorConversion CSEP_CIEBasedConverter::Conversion(const CPDF_ColorSpace& space) const {
    // The callback copies the space but holds a plain pointer to this converter, which must
    // outlive it.
    return CSEP_ProcessColorConversion(
        space, [this, space](const double* c, double cmyk[4]) { ToCMYK(space, c, cmyk); }, JobRef().Document());
}

void CSEP_CIEBasedConverter::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    CPDF_Color out = CPDF_ColorUtils::ConvertToAlternate(color, m_space, m_ucr, m_bg);
    for (int i = 0; i < 4 && i < out.NumComponents() && i < tints.NumComponents(); ++i)
        tints.SetComponent(i, out.GetComponent(i));
}
