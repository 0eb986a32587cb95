/*
 * Sorts page elements into numbered trapping classes, maps those codes to engine kinds and coarse
 * groups, and reads or writes the screen of an element. Form XObjects are told apart by predicates
 * on the form itself, which the yes/no tests reach through one shared helper. A screen lives in
 * two places, the halftone of the graphics state and a mark on the element; the setter updates
 * both in one call, and the identity reader combines them.
 */
#include "TPDF/TPDF_ElementTypes.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_ScreenDescription.h"

namespace {

// On false the form is left untouched, so callers must test the result before they look at it; the
// && chains below do that by short-circuiting.
bool FormOf(const CPDE_Element& element, CPDF_Form& form) {
    if (element.IsEmpty() || element.Type() != CPDE_FormXObjectType) return false;
    form = element.AsFormXObject()->XObject();
    return true;
}

// The halftone of a state: a halftone dictionary or stream, else none.
CPDF_Halftone HalftoneOf(const CPDF_GraphicsState& state) {
    // In PDF a halftone may also be a name such as Default; that case counts as no halftone here.
    const GLOB_Object& ht = state.GetHalftone();
    const int type = ht.GetType();
    if (type != GLOB_TypeDict && type != GLOB_TypeStream) return CPDF_Halftone();
    return CPDF_Halftone(ht);
}

}  // namespace

std::int32_t TPDF_ElementClassOf(const CPDE_Element& element) {
    if (element.IsEmpty()) return -1;
    switch (element.Type()) {
        case CPDE_FormXObjectType: {
            const CPDF_Form form = element.AsFormXObject()->XObject();
            // The first match wins, so the order matters: an OPI bypass proxy can also pass the
            // general bypass test and has to be caught before it, or it would get 9 instead of 10.
            if (CPDF_IsCepsDataForm(form)) return 7;
            if (CPDF_IsOPIBypassProxy(form)) return 10;
            if (CPDF_IsBypassProxy(form)) return 9;
            if (CPDF_IsRasterImageForm(form)) return 6;
            return -1;
        }
        case CPDE_ImageXObjectType:
        case CPDE_InlineImageType: return element.AsImage()->IsImageMask() ? 4 : 3;
        case CPDE_PathType: {
            const CPDE_PathElement* path = element.AsPath();
            // Fill is tested first, so a path that is both filled and stroked is class 0. A path
            // with neither has no class.
            if (path->IsFilled()) return 0;
            if (path->IsStroked()) return 1;
            return -1;
        }
        case CPDE_ShadingType: return 5;
        case CPDE_TextStringType: return 2;
        default: return -1;
    }
}

std::int32_t TPDF_ElementKindOf(std::int32_t elementClass) {
    // Indexed by class code. Both path classes share kind 0, and image, image mask and class 8
    // share kind 2; for example, class 6 gives 4 and class 10 gives 7.
    static const std::int32_t kinds[] = {0, 0, 1, 2, 2, 3, 4, 5, 2, 6, 7};
    if (elementClass < 0 || elementClass > 10) return -1;
    return kinds[elementClass];
}

std::int32_t TPDF_ElementGroupOf(std::int32_t elementClass) {
    switch (elementClass) {
        case 2:
        case 3:
        case 6:
        case 7: return 2;
        case 5: return 0;
        case 8: return 3;
        case 9:
        case 10: return 1;
        default: break;
    }
    // Classes 0, 1 and 4 have no group, so they arrive here as well as -1 and codes above 10.
    GLIB_TRACE(GLIB_TRACE_FATAL, "Element type " << elementClass << " unrecognized.");
    return -1;
}

bool TPDF_IsCepsDataFormElement(const CPDE_Element& element) {
    CPDF_Form form;
    return FormOf(element, form) && CPDF_IsCepsDataForm(form);
}

bool TPDF_IsRasterImageFormElement(const CPDE_Element& element) {
    CPDF_Form form;
    return FormOf(element, form) && CPDF_IsRasterImageForm(form);
}

bool TPDF_IsOPIBypassProxyElement(const CPDE_Element& element) {
    CPDF_Form form;
    return FormOf(element, form) && CPDF_IsOPIBypassProxy(form);
}

bool TPDF_IsPlainBypassProxyElement(const CPDE_Element& element) {
    CPDF_Form form;
    // The second test keeps this apart from class 10, so it agrees with class 9 for forms that no
    // earlier test claims.
    return FormOf(element, form) && CPDF_IsBypassProxy(form) && !CPDF_IsOPIBypassProxy(form);
}

bool TPDF_IsOPIFormElement(const CPDE_Element& element) {
    CPDF_Form form;
    if (!FormOf(element, form) || !form.HasOPI()) return false;
    return GLOB_IsEmptyStream(form.GetStream());
}

bool TPDF_HasElementScreenMark(const CPDE_Element& element) {
    const CPDF_MarksList& marks = element.Marks();
    for (unsigned i = 0; i < marks.Count(); ++i)
        if (marks.At(i).Tag() == TPDF_Keys::VORN_ElementScreened) return true;
    return false;
}

void TPDF_SetElementScreen(CPDE_Element& element, const TPDF_Halftone& screen, bool markIt) {
    // The change is made on a local state and then set back on the element. A null screen resets
    // the halftone to the default.
    CPDF_GraphicsState state = element.GraphicsState();
    state.SetHalftone(screen.IsNull() ? CPDF_GraphicsState::DefaultHalftone() : screen.GetObject());
    element.SetGraphicsState(state);
    if (markIt) {
        // The property dictionary is created in the document that holds the element's resources.
        GLOB_Doc doc = element.Resources().GetObject().GetDoc();
        GLOB_Object properties = doc.NewDict(1, false);
        properties.PutString(TPDF_Keys::VORN_GrainExScreenName, screen.GetScreenName());
        TPDF_SetElementScreenMark(element, properties);
    } else {
        TPDF_RemoveElementScreenMarks(element);
    }
}

TPDF_ScreenIdentity TPDF_GetElementScreenIdentity(const CPDE_Element& element,
                                                  const std::vector<std::string>& colorants, bool markedOnly) {
    std::string name;
    const bool marked = TPDF_GetElementScreenName(element, &name);
    const CPDF_Halftone halftone = HalftoneOf(element.GraphicsState());
    // Without markedOnly the mark is not required; its name, if there is one, still goes into the
    // screen. Only type 5 halftones, which hold one halftone per colorant, are matched against the
    // colorants.
    if (!markedOnly || marked) {
        const TPDF_Halftone screen(halftone, name);
        if (screen.IsNull()) return TPDF_ScreenIdentity();
        if (screen.GetHalftoneType() == 5) return TPDF_IdentifyHalftoneScreen(screen, colorants);
        return TPDF_ScreenIdentity(-1, -1, {});
    }
    if (halftone.IsNull()) return TPDF_ScreenIdentity();
    // Reached only for an unmarked element when marks are required. A halftone whose name is a
    // screen description then counts as no screen, while other halftones give the -1, -1 identity.
    if (halftone.GetHalftoneType() == 5 && TPDF_IsScreenDescription(TPDF_HalftoneNameOf(halftone)))
        return TPDF_ScreenIdentity();
    return TPDF_ScreenIdentity(-1, -1, {});
}
