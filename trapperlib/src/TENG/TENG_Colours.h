#pragma once
// Colours per ink: the conversions between colour entries (one TENG_InkValue
// per ink) and the engine's per-ink arrays, the mapping of a graphics state's
// colour onto the page's inks, the colour that a stack of objects shows, and
// the two border questions of the display list (the colours on the two sides
// of a border, and the borders that look like a given one).
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_InkValue.h"
#include "TPDF/TPDF_BoundaryID.h"

class CPDF_GraphicsState;

void colour_entries_to_inks(const TENG_ColourEntries& entries, int n, float* tints, unsigned char* painted,
                            int& notAllPainted, int* sources, int* flagBit1);
void inks_to_colour_entries(int n, const float* tints, const unsigned char* painted, TENG_ColourEntries& out,
                            const int* sources);
// The fill (or stroke) colour of the state mapped onto the inks; false when
// the colour cannot be mapped.
void ink_tints_of_colour(bool fill, const CPDF_GraphicsState& gs, const std::vector<std::string>& inks, int n,
                         float* tints, unsigned char* painted, int& notAllPainted);
// 2 when the object has flag 0x40; otherwise by type: 0 -> 0; 1, 2, 3 -> 3; 4, 5 -> 1; others 0.
int source_code_of(const TENG_Object& o);
void stack_colour(TENG_Context& c, std::vector<int> list, float* tints, unsigned char* painted, int* sources);
