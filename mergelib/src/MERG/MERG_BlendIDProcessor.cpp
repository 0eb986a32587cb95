/*
 * Sets a path's blend code from the kind reported with its object ID, then hands it on; a path
 * without an ID goes on unchanged.
 */
#include "MERG/MERG_BlendIDProcessor.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PathElement.h"
#include "TPDF/TPDF_MarkUtils.h"

void MERG_BlendIDProcessor::Path(CPDE_Element& element) {
    int kind = 0;
    if (TPDF_GetObjectID(element, &kind) != 0) {
        CPDE_PathElement* path = element.AsPath();
        if (kind == 1)
            path->SetBlendCode(1);
        else if (kind == 2)
            path->SetBlendCodeNegated(1);
        else
            path->ClearBlendCode();
    }
    PassToNext(element);
}
