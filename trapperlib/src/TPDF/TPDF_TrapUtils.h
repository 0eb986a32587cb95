#pragma once
// Independent helpers over graphics states, trap inks, image masks and
// pages: switching overprint on or off on one side of a graphics state, tests
// over the ink lists of trap records, the outline and the union of 1-bit
// image masks, and the embedding of a page's fonts.
#include <vector>

#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_StreamData.h"
#include "TPDF/TPDF_TrapInk.h"

class CPDF_FontCache;
class CPDF_GraphicsState;
class CPDF_Page;
class FONT_ResourceContext;

// Overprint on: a DeviceGray colour becomes the DeviceCMYK (0, 0, 0, 1 - g);
// "OP" (or "op") becomes true and "OPM" 1. A shading pattern's own
// graphics state is first moved into the state.
void TPDF_ApplyStrokeOverprint(CPDF_GraphicsState& gs);
void TPDF_ApplyFillOverprint(CPDF_GraphicsState& gs);
// Overprint off on that side; "OPM" stays.
void TPDF_ClearStrokeOverprint(CPDF_GraphicsState& gs);
void TPDF_ClearFillOverprint(CPDF_GraphicsState& gs);
// When the side's pattern is a shading pattern with an "ExtGState": applies
// that graphics state to gs and replaces the pattern by a copy (in the
// scratch document) without it.
void TPDF_DetachStrokePatternExtGState(CPDF_GraphicsState& gs);
void TPDF_DetachFillPatternExtGState(CPDF_GraphicsState& gs);

// Ink list tests; flag bit 0 marks an ink in use.
bool TPDF_AnyInkRoleIOrG(const std::vector<TPDF_TrapInk>& inks);
bool TPDF_AllUsedInksRoleC(const std::vector<TPDF_TrapInk>& inks);
bool TPDF_AnyUsedInkRoleC(const std::vector<TPDF_TrapInk>& inks);

// Whether the page's content has already been marked: the first painted
// element (for a text object, its first text string; mark points and
// operators that paint nothing are passed over) decides, true when it lies
// inside an object mark naming a non-zero identifier or inside a trap mark.
// A page without painted elements is not marked.
bool TPDF_IsPageMarked(const CPDF_Page& page);

// The boundary of the painted areas of a 1-bit mask: a painted pixel whose
// four neighbours are all painted becomes unpainted; the first and last rows
// and columns stay as they are. The result is unfiltered. A mask whose data
// is shorter than its geometry, or whose geometry is not positive, throws
// TPDF_Exception 1200030.
GLOB_StreamData TPDF_OutlineImageMask(const CPDF_ImageParams& params, const GLOB_StreamData& mask);
// The union of two 1-bit masks of the same geometry (painted where either is
// painted), Flate-encoded; it ends where the shorter mask ends.
GLOB_StreamData TPDF_UnionImageMasks(const CPDF_ImageParams& params, const GLOB_StreamData& a,
                                     const GLOB_StreamData& b);

// Embeds every font of the page's resources that can be embedded; a font
// that cannot is traced as a warning "Failed to embed font " and its name.
void TPDF_EmbedPageFonts(const CPDF_Page& page, FONT_ResourceContext* context, CPDF_FontCache* cache);
