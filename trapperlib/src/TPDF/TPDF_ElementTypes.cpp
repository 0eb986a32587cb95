#include "TPDF/TPDF_ElementTypes.h"

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDF/CPDF_PagePredicates.h"

namespace {
const CPDE_FormXObjectElement* FormOf(const CPDE_Element& e) {
    if (e.IsEmpty() || e.Type() != CPDE_FormXObjectType) return nullptr;
    return e.AsFormXObject();
}
}  // namespace

std::int32_t TPDF_ElementClassOf(const CPDE_Element& element) {
    if (element.IsEmpty()) return -1;
    switch (element.Type()) {
        case CPDE_FormXObjectType: {
            const CPDE_FormXObjectElement* f = FormOf(element);
            if (!f) return -1;
            const CPDF_Form form = f->XObject();
            if (CPDF_IsCepsDataForm(form)) return 7;
            if (CPDF_IsOPIBypassProxy(form)) return 10;
            if (CPDF_IsBypassProxy(form)) return 9;
            if (CPDF_IsRasterImageForm(form)) return 6;
            return -1;
        }
        case CPDE_ImageXObjectType:
        case CPDE_InlineImageType: {
            const CPDE_ImageElementBase* img = element.AsImage();
            return img && img->GetParams().IsImageMask() ? 4 : 3;
        }
        case CPDE_PathType:
            if (element.IsFilled()) return 0;
            return element.IsStroked() ? 1 : -1;
        case CPDE_ShadingType:
            return 5;
        case CPDE_TextStringType:
            return 2;
        default:
            return -1;
    }
}

std::int32_t TPDF_ElementKindOf(std::int32_t classCode) {
    switch (classCode) {
        case 0:
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
        case 4:
        case 8:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        case 7:
            return 5;
        case 9:
            return 6;
        case 10:
            return 7;
        default:
            return -1;
    }
}

bool TPDF_IsCepsDataFormElement(const CPDE_Element& element) {
    const CPDE_FormXObjectElement* f = FormOf(element);
    return f && CPDF_IsCepsDataForm(f->XObject());
}

bool TPDF_IsRasterImageFormElement(const CPDE_Element& element) {
    const CPDE_FormXObjectElement* f = FormOf(element);
    return f && CPDF_IsRasterImageForm(f->XObject());
}

bool TPDF_IsPlainBypassProxyElement(const CPDE_Element& element) {
    const CPDE_FormXObjectElement* f = FormOf(element);
    if (!f) return false;
    const CPDF_Form form = f->XObject();
    return CPDF_IsBypassProxy(form) && !CPDF_IsOPIBypassProxy(form);
}

bool TPDF_IsBypassProxyElement(const CPDE_Element& element) { return TPDF_IsPlainBypassProxyElement(element); }

bool TPDF_IsOPIBypassProxyElement(const CPDE_Element& element) {
    const CPDE_FormXObjectElement* f = FormOf(element);
    return f && CPDF_IsOPIBypassProxy(f->XObject());
}

bool TPDF_IsEmbeddingFormElement(const CPDE_Element& element) {
    if (!FormOf(element)) return false;
    // The predicate answers true for the forms a parser may flatten.
    return !CPDE_DontFlattenEmbeddingForms(false, 0.0).Test(element);
}
