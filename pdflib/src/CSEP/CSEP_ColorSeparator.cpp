/*
 * Keeps one converter per family of colour spaces and sends each conversion to the one chosen for
 * the current space. SetColorSpace does the choosing through Pick and stores the result in
 * m_current, which the conversion and separation methods then use without checking the type again.
 * The constructor selects DeviceGray, so m_current is set from the start.
 */
#include "CSEP/CSEP_ColorSeparator.h"

#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLIB/GLIB_Exception.h"

CSEP_ColorSeparator::CSEP_ColorSeparator() { SetColorSpace(CPDF_ColorSpace::DeviceGray()); }

void CSEP_ColorSeparator::SetJob(const CSEP_SepJob& job) {
    m_job = job;
    // Each converter gets the job now, since a later change of space can switch to another one
    // without passing the job again.
    CSEP_ToPressSpaceConverter* all[] = {&m_cmyk, &m_gray, &m_deviceN, &m_rgb,   &m_null,
                                         &m_separation, &m_all, &m_none, &m_tiling, &m_cie};
    for (auto* c : all) c->SetJob(job);
}

// Besides choosing, this changes state: the chosen converter is given the space before it is
// returned.
CSEP_ToPressSpaceConverter* CSEP_ColorSeparator::Pick(const CPDF_ColorSpace& space, int depth) {
    CSEP_ToPressSpaceConverter* converter = nullptr;
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK:
            converter = &m_cmyk;
            break;
        case CPDF_CST_DeviceGray:
            converter = &m_gray;
            break;
        case CPDF_CST_DeviceRGB:
            converter = &m_rgb;
            break;
        case CPDF_CST_Separation: {
            std::string name = space.GetSeparation().GetColorantName();
            // The colorant names All and None have converters of their own; other names share the
            // ordinary Separation converter.
            converter = name == "All" ? static_cast<CSEP_ToPressSpaceConverter*>(&m_all)
                        : name == "None" ? static_cast<CSEP_ToPressSpaceConverter*>(&m_none)
                                         : &m_separation;
            break;
        }
        case CPDF_CST_DeviceN:
            converter = &m_deviceN;
            break;
        case CPDF_CST_Indexed:
            converter = &m_null;
            break;
        case CPDF_CST_Pattern: {
            CPDF_ColorSpace base = space.GetBaseSpace();
            // A Pattern space is handled by the converter of its base, which receives the base and
            // not the Pattern space. The depth limit ends the recursion for nested Pattern spaces:
            // at depth 2 the tiling converter is taken.
            if (!base.IsNull() && depth < 2) return Pick(base, depth + 1);
            converter = &m_tiling;
            break;
        }
        case CPDF_CST_ICCBased:
        case CPDF_CST_CalGray:
        case CPDF_CST_CalRGB:
        case CPDF_CST_Lab:
            converter = &m_cie;
            break;
        default: {
            GLIB_OStringStream os;
            space.Dump(os);
            GLIB_THROW(GLIB_Exception, 1129002, "Encountered illegal colorspace: " << os.str());
        }
    }
    converter->SetColorSpace(space);
    return converter;
}

void CSEP_ColorSeparator::SetColorSpace(const CPDF_ColorSpace& space) {
    // Pick throws for an illegal type, so it runs before the assignments and the old converter and
    // space stay in force.
    CSEP_ToPressSpaceConverter* converter = Pick(space, 0);
    m_current = converter;
    m_space = space;
}

void CSEP_ColorSeparator::ConvertColor(const CPDF_Color& color, CPDF_Color& tints) {
    // A converter may set fewer tints than there are inks. The CIE-based one writes four at most,
    // so clearing first keeps values of an earlier colour out of the rest.
    tints.SetZero();
    m_current->ConvertColor(color, tints);
}

void CSEP_ColorSeparator::SeparateImage(const GLOB_Object& image, const CPDF_GraphicsState& state,
                                        std::vector<GLOB_Object>& result) {
    m_current->SeparateImage(image, state, result);
}

void CSEP_ColorSeparator::SeparateInlineImage(const CPDF_InlineImage& image, const CPDF_GraphicsState& state,
                                              std::vector<CPDF_InlineImage>& result) {
    m_current->SeparateInlineImage(image, state, result);
}

void CSEP_ColorSeparator::SeparateIndexedSpace(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& state,
                                               std::vector<GLOB_Object>& result) {
    m_current->SeparateIndexedSpace(indexed, state, result);
}

void CSEP_ColorSeparator::SeparateShading(const GLOB_Object& shading, const CPDF_GraphicsState& state,
                                          std::vector<GLOB_Object>& result) {
    m_current->SeparateShading(shading, state, result);
}
