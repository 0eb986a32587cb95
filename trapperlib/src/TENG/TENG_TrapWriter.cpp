#include "TENG/TENG_TrapWriter.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "TENG/TENG_Unavailable.h"

void writrap(TENG_Context&, const TPDF_TrapRecord&, const TENG_TrapColor&, double, CPDF_Path&, CPDE_Element&,
             CPDE_ElementWriter&, CPDF_GraphicsState&, bool) {
    TENG_TrapDecisionsUnavailable("writrap");
}
