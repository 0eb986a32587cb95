#include "TENG/TENG_TrapShape.h"

#include "CPDF/CPDF_Path.h"
#include "TENG/TENG_Unavailable.h"

bool trap_border_run(TENG_Context&, int, int, int, const TENG_TrapParams*, const TPDF_TrapRecord*, TENG_SpathSet&,
                     TENG_SpathSet&, TENG_SpathSet&, CPDF_Path&, TENG_TrapColor&, TPDF_TrapRecord&) {
    TENG_TrapDecisionsUnavailable("trap_border_run");
}

bool trap_object_outline(TENG_Context&, const TPDF_TrapRecord&, int, double, TENG_SpathSet&, TENG_SpathSet&,
                         CPDF_Path&, TENG_TrapColor&, TPDF_TrapRecord&) {
    TENG_TrapDecisionsUnavailable("trap_object_outline");
}

void fill_new_trap_record(TENG_Context&, int, int, const TENG_TrapParams&, const TENG_TrapColor&, double, double,
                          double, TPDF_TrapRecord&) {
    TENG_TrapDecisionsUnavailable("fill_new_trap_record");
}

void set_trap_record_inks(const TENG_TrapColor&, int, bool, TPDF_TrapRecord&) {
    TENG_TrapDecisionsUnavailable("set_trap_record_inks");
}
