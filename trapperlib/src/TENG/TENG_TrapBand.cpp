#include "TENG/TENG_TrapBand.h"

#include "TENG/TENG_Unavailable.h"

bool build_trap_band(TENG_Context&, int, int, int, int, int, int, int, double, double, const TENG_TrapParams&,
                     TENG_SpathSet&, TENG_SpathSet&) {
    TENG_TrapDecisionsUnavailable("build_trap_band");
}

bool trap_band_core(TENG_Context&, int, int, int, int, TENG_ShapingInfo&, double, double, const TENG_TrapParams&,
                    TENG_SpathSet&, double&, TENG_SpathSet&, int) {
    TENG_TrapDecisionsUnavailable("trap_band_core");
}

int clip_band(TENG_SpathSet&, TENG_Context&, int, int, TENG_SpathSet&, TENG_SpathSet&) {
    TENG_TrapDecisionsUnavailable("clip_band");
}

void copy_spath_rotated(const TENG_Geometry&, int, int, int, TENG_Geometry&) {
    TENG_TrapDecisionsUnavailable("copy_spath_rotated");
}

void make_ranges(int* buf, int count1, int length1, int count2, int length2) {
    int k = 0, next = 0;
    for (int i = 0; i < count1; ++i, next += length1) {
        buf[k++] = next;
        buf[k++] = next + length1 - 1;
    }
    for (int i = 0; i < count2; ++i, next += length2) {
        buf[k++] = next;
        buf[k++] = next + length2 - 1;
    }
    buf[k] = -1;
}

void spaths_area_length(const TENG_Geometry& set, int first, int last, double& area, double& perimeter) {
    spaths_area(set, first, last, 0, area, perimeter);
}
