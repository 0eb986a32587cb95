#pragma once
// Writing one decided trap into page content: a fill of the trap outline in
// the trap colour (at most eight inks per fill colour), the inks that images
// supply painted from the images themselves, or an image spread or choked
// through a grown mask; every element carries the trap's mark, and the
// trap's border is registered in the context's trap-id table.
#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapColor.h"
#include "TPDF/TPDF_TrapRecord.h"

class CPDE_Element;
class CPDE_ElementWriter;
class CPDF_GraphicsState;
class CPDF_Path;

// resolution: the image trap resolution, -1.0 for traps from records.
// templ: a path element with no painting operator, no clip and a fresh
// graphics state; its marks get the trap mark. gs is kept equal to the
// writer's current graphics state. first resets the colour reuse.
// The table must be in incremental mode.
// Where traps are written: the template element, the writer, and the
// graphics state kept equal to the writer's.
struct TENG_TrapOutput {
    CPDE_Element& templ;
    CPDE_ElementWriter& writer;
    CPDF_GraphicsState& gs;
};
void writrap(TENG_Context& c, const TPDF_TrapRecord& record, const TENG_TrapColor& col, double resolution,
             CPDF_Path& outline, const TENG_TrapOutput& output, bool first);
