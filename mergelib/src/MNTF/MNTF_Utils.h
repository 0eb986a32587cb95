#pragma once
// Small document and page functions shared by the merge operations: a new
// page dictionary for a result page, the catalog entries that open a layered
// result with its layer panel, and the trapping settings of a page.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "GRPH/GRPH_Rect.h"

CPDF_Page MNTF_NewPageDict(const GRPH_Rect& box, CPDF_Doc& document);
void MNTF_ShowLayersOnOpen(CPDF_Doc& document, bool on);
void MNTF_GetPageTrapSettings(const CPDF_Page& page, bool& hasTraps, bool& patternFlattening,
                              std::int32_t& textGrouping);
