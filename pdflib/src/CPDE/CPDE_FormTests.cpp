/*
 * Answers yes-or-no questions about forms and page elements: whether a form holds only
 * low-resolution content, whether it is an OPI form of that sort, whether it names fonts, and
 * whether an element uses the Separation colorant "All". The resolution test parses the form's
 * content and stops at the first element that settles the answer. The two Test methods treat other
 * elements in opposite ways: CPDE_DontFlattenEmbeddingForms accepts an element that is no form,
 * CPDE_FlattenFormsWithFonts rejects it.
 */
#include "CPDE/CPDE_FormTests.h"

#include <cmath>

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_FlattenFormsWithFonts.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "CPDF/CPDF_SeparationColorSpace.h"

namespace {

constexpr double kResolutionSlack = 1.0 / 720.0;
constexpr int kMaxFormDepth = 32;

// Searches for content that rules low resolution out. Reaching the end means none was found, so a
// form with nothing but raw operators or unpainted paths gives true, as an empty stream does.
bool LowResolution(const CPDF_Form& form, const GRPH_Matrix& ctm, double t, int depth) {
    if (form.GetObject().GetType() != GLOB_TypeStream) return false;
    if (GLOB_IsStreamEmpty(form.GetStream())) return true;
    // A threshold this close to zero turns the test off: a form with content is then not called
    // low-resolution.
    if (-kResolutionSlack <= t && t <= kResolutionSlack) return false;
    // A form that shows itself is not looked into forever.
    if (depth > kMaxFormDepth) return false;
    CPDE_ElementParser parser(form.GetStream(), form.GetObject().Get("Resources"), CPDF_ContentParser::kAll);
    const double limit = t + kResolutionSlack;
    while (parser.ParseNext()) {
        CPDE_Element e = parser.Current();
        switch (e.Type()) {
            case CPDE_ImageXObjectType:
            case CPDE_InlineImageType: {
                CPDF_ImageParams params = e.AsImage()->GetParams();
                GRPH_Matrix m = e.GraphicsState().GetCTM().Multiply(ctm);
                // A PDF image fills the unit square, so the transformed unit vectors have the
                // lengths of its sides. An image 300 samples wide on a side of 72 units gives 300
                // / 72, about 4.17 samples per unit.
                double x1 = 1, y1 = 0, x2 = 0, y2 = 1;
                m.TransformVector(x1, y1);
                m.TransformVector(x2, y2);
                double rx = params.GetWidth() / std::hypot(x1, y1);
                double ry = params.GetHeight() / std::hypot(x2, y2);
                // Both directions must exceed the limit: with a limit of 4, ratios of 4.17 and 3
                // let the scan go on. A side of length zero gives an infinite ratio, which counts
                // as above it.
                if (std::fabs(rx) > limit && std::fabs(ry) > limit) return false;
                break;
            }
            case CPDE_RawType:
                break;
            case CPDE_PathType:
                // A painted path is vector content without a resolution; one neither filled nor
                // stroked leaves no paint and is passed over.
                if (e.IsFilled() || e.IsStroked()) return false;
                break;
            case CPDE_FormXObjectType:
                return LowResolution(e.AsFormXObject()->XObject(), ctm, t, depth + 1);
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool CPDE_HasLowResolutionContent(const CPDF_Form& form, const GRPH_Matrix& ctm, double threshold) {
    return LowResolution(form, ctm, threshold, 0);
}

bool CPDE_IsLowResolutionOPIForm(const CPDF_Form& form, const GRPH_Matrix& ctm, bool allOPIForms, double threshold) {
    // The form's content is parsed only if it has OPI data and allOPIForms is not set.
    return form.HasOPI() && (allOPIForms || CPDE_HasLowResolutionContent(form, ctm, threshold));
}

bool CPDE_IsSeparationAll(const CPDF_ColorSpace& space) {
    // The type is tested first, because only a Separation space has a colorant name to ask for.
    return space.GetType() == CPDF_CST_Separation && space.GetSeparation().GetColorantName() == "All";
}

bool CPDE_PaintsSeparationAll(const CPDE_Element& element) {
    switch (element.Type()) {
        case CPDE_ImageXObjectType: {
            const CPDE_ImageXObjectElement* image = element.AsImageXObject();
            CPDF_ImageParams params = image->GetParams();
            return !params.IsImageMask() && CPDE_IsSeparationAll(params.GetColorSpace());
        }
        case CPDE_PathType:
        case CPDE_TextStringType: {
            const CPDF_GraphicsState& gs = element.GraphicsState();
            // Either space is enough, whether the element fills, strokes or does both.
            return CPDE_IsSeparationAll(gs.GetFillColorSpace()) || CPDE_IsSeparationAll(gs.GetStrokeColorSpace());
        }
        case CPDE_ShadingType:
            return CPDE_IsSeparationAll(element.AsShading()->GetShading().GetColorSpace());
        case CPDE_TextObjectType:
            for (const CPDE_Element& sub : element.AsTextObject()->SubElements())
                if (sub.Type() == CPDE_TextStringType) return CPDE_PaintsSeparationAll(sub);
            return false;
        default:
            return false;
    }
}

bool CPDE_DontFlattenEmbeddingForms::Test(const CPDE_Element& element) const {
    const CPDE_FormXObjectElement* f = element.AsFormXObject();
    if (!f) return true;
    CPDF_Form form = f->XObject();
    if (CPDF_IsRasterImageForm(form) || CPDF_IsCepsDataForm(form) || CPDF_IsBypassProxy(form) || form.HasGroup())
        return false;
    // Reached only when the tests above found nothing, which spares those forms the parsing of
    // their content.
    return !CPDE_IsLowResolutionOPIForm(form, element.GraphicsState().GetCTM(), m_allOPIForms, m_threshold);
}

bool CPDE_FlattenFormsWithFonts::Test(const CPDE_Element& element) const {
    const CPDE_FormXObjectElement* f = element.AsFormXObject();
    if (!f) return false;
    CPDF_Form form = f->XObject();
    if (!form.HasResources()) return false;
    GLOB_Object fonts = form.GetResources().GetFontDict();
    // A null handle and a PDF null object both count as no fonts, while an empty font dictionary
    // still matches.
    return !fonts.IsNullHandle() && fonts.GetType() != GLOB_TypeNull;
}
