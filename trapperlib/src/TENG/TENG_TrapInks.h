#pragma once
// Completing a trap's colour record after the colour decision: which image
// supplies each trap ink, which objects stacked on either side add inks on
// top of the trap, and a last check that drops inks that would change
// nothing. Also the colour decision taken from an explicit trap record.
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapColor.h"
#include "TENG/TENG_TrapDecision.h"

class TPDF_TrapRecord;

// True when the vector holds exactly count ids, each among the given ids.
bool same_id_set(const std::vector<int>& v, const int* ids, int count);
// The object that supplies an ink on a side: the side itself for an object
// or the paper, the composite's member for the ink (0 none).
int ink_supplier(TENG_Context& c, int ink, int id);
// Its paint position, -1 for none.
int ink_supplier_position(TENG_Context& c, int ink, int id);
// Kind 2 for every ink that an object stacked on either side paints, else 0;
// every flag 1.
void group_stack_ink_kinds(TENG_Context& c, int a, int b, std::vector<int>& kinds, std::vector<int>& flags);
// The image supplying each used ink (image numbers, one per ink) and their
// count.
struct TENG_ImageInkSources {
    std::vector<int>& image;
    int& image_inks;
};
// The images supplying the used inks; returns n.
int image_ink_sources(TENG_Context& c, int a, int b, const float* tints, const unsigned char* used,
                      const TENG_ImageInkSources& sources, const int* sideChoice, const int* kinds);
void stacked_trap_inks(TENG_Context& c, int a, int b, const std::vector<int>& kinds, TENG_TrapColor& col, int update);
void sort_extra_images(TENG_Context& c, TENG_TrapColor& col);
float* extra_image_tints(int object, TENG_TrapColor& col);
// 1 when a trap remains after dropping the inks that change nothing.
int prune_trap_inks(TENG_Context& c, double direction, int a, int b, TENG_TrapColor& col);
// The decision given by an explicit trap record: widths, direction, colour,
// and the record's shape settings copied into the parameters (TW := -1 marks
// widths given by a record). secondFlag is set when an ink of kind 2 is used.
void trap_record_to_params(const TPDF_TrapRecord& r, int n, TENG_TrapParams& p, TENG_TrapDecision& d,
                           TENG_TrapColor& col, std::vector<int>& kinds, int& notAllUsed, int& secondFlag);
