#include "TENG/TENG_Stroke.h"

#include "CPDF/CPDF_GraphicsState.h"
#include "GLIB/GLIB_Exception.h"

namespace {
[[noreturn]] void NotBuilt(const char* what) {
    GLIB_THROW(TENG_Exception, 1227001, "The stroker is not available yet (" << what << ").");
}
}  // namespace

std::int32_t stroke_path(TENG_SpathSet&, int, int, TENG_SpathSet&, const CPDF_GraphicsState&, double, double, int,
                         std::int32_t&) {
    NotBuilt("stroke_path");
}

std::int32_t stroke_path(TENG_SpathSet&, int, int, TENG_SpathSet&, double, int, int, double, const double*, int,
                         double, double, double, int, std::int32_t&) {
    NotBuilt("stroke_path");
}

void stroke_to_outline(TENG_StrokeRequest&) { NotBuilt("stroke_to_outline"); }

void compact_spaths(TENG_SpathSet& set) {
    int kept = 0;
    for (int i = 0; i < set.spaths.count; ++i) {
        if (set.Spath(i).nsegs <= 0) continue;
        if (kept != i) set.Spath(kept) = set.Spath(i);
        ++kept;
    }
    set.spaths.count = kept;
    set.nspaths = kept;
}

void drop_tiny_segments(TENG_Spath&, TENG_GVec&, TENG_GVec&, TENG_GVec&, double) { NotBuilt("drop_tiny_segments"); }

int widen_thinloops(TENG_SpathSet&, int, double, TENG_SpathSet&) { NotBuilt("widen_thinloops"); }
int offset_outline(TENG_SpathSet&, int, double, const TENG_WorkSets&) { NotBuilt("offset_outline"); }
int close_gaps(TENG_SpathSet&, int, double, const TENG_WorkSets&) { NotBuilt("close_gaps"); }
void set_side_tolerances(const TENG_WorkSets&, double, double) { NotBuilt("set_side_tolerances"); }
