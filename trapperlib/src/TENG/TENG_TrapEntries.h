#pragma once
// Further trapping requests of a page's engine context beside those of
// TENG_TrapGen.h, each a pass of trap_new_borders_in over part of the page
// or with a given parameter record: trap the new borders except some, trap
// the borders that run along a given path within a box, and trap the new
// borders with a parameter record made for the page's inks.
#include <functional>
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapColor.h"
#include "TENG/TENG_TrapParams.h"
#include "TPDF/TPDF_BoundaryID.h"

class CPDE_ElementWriter;
class GNRC_CancelCallback;
class GRPH_Path;

// As TENG_TrapNewBorders, leaving the listed borders alone: they get no trap
// and keep their registration in the trap-id table (also when the
// parameters ask to retrap). The number of distinct borders the pass
// registered.
int TENG_TrapNewBordersExcept(TENG_Context& c, const TENG_TrapParams& p, const std::vector<TPDF_BoundaryID>& except,
                              CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);

// Traps the borders that run along the path within the box {xmin, xmax,
// ymin, ymax}: the arcs of a border whose every point lies within
// maxDistance of the path (at least the context's part-distance limit) and
// that meet the box; a border along which only some arcs qualify is trapped
// on the runs of those arcs. Only these borders are in the pass's scope, so
// corners treat the other borders as untrapped. True when a trap was
// written; false for an empty path or box and when no border qualifies.
bool TENG_TrapFromPath(TENG_Context& c, double maxDistance, const GRPH_Path& path, const double box[4],
                       const TENG_TrapParams& p, CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);

// As TENG_TrapNewBorders with a record made for the context's inks
// (TPDF_ConvertEngineTrapRecord); a record whose colorant names are not the
// context's is refused with TENG error 1227001.
int TENG_TrapWithRecord(TENG_Context& c, const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                        GNRC_CancelCallback* cancel);

// The runs of the candidates cut down to their arcs for which keep(spath,
// arc, next arc) holds; a run closed on itself is cut so that no piece
// breaks at the ring's start.
void keep_candidate_arcs(TENG_Context& c, std::vector<TENG_BorderCandidate>& candidates,
                         const std::function<bool(int, int, int)>& keep);
