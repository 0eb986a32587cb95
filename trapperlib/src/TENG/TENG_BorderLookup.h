#pragma once
// Turning a border identifier (TPDF_BoundaryID) into the engine's terms: its
// two id lists, one side value per side and the topmost object that carries
// the border; the runs of arcs along which two sides meet on that object;
// and the objects of a side value in paint order.
#include <functional>
#include <vector>

#include "TENG/TENG_Colours.h"
#include "TENG/TENG_Context.h"
#include "TPDF/TPDF_BoundaryID.h"

struct TENG_Run {
    int spath;
    int first_arc;
    int end_arc;  // the arc that follows the run
};

// The id lists of both sides in the identifier's order; returns that order flag.
bool split_boundary_id(const TPDF_BoundaryID& id, int& count1, int& count2, std::vector<int>& ids1,
                       std::vector<int>& ids2);
// The topmost object (highest paint position) among both lists that the
// lists do not share, and its side (1 list A, 2 list B); 0 when none.
int topmost_unshared_object(const TENG_Context& c, const int* a, int na, const int* b, int nb, int& object,
                            int& side);
// The side values of both sides (object1 the topmost object's side) and the
// topmost object; sideFlag 1 when it lies on the identifier's first side.
// New side values made here are the caller's to release.
bool resolve_boundary_id(const TPDF_BoundaryID& id, TENG_Context& c, int& topmost, int& object1, int& object2,
                         int& sideFlag);
// Appends every run of arcs of object a that separates side values b and cc.
void collect_record_borders(TENG_Context& c, int a, int b, int cc, std::vector<TENG_Run>& runs);
// The objects of a side value in ascending paint position, into the caller's
// list (each call has its own result).
void members_in_paint_order(TENG_Context& c, int v, std::vector<int>& out);
// The two side values of a border (first: the identifier's first side) and
// one arc of it; false when the border is not found. The side values made
// here are the caller's to release.
bool border_sides(const TPDF_BoundaryID& id, TENG_Context& c, int& arc, int& first, int& second, int& orientation);
// The per-ink tints of both sides as the trap decision sees them (averaged
// along the border, stacked objects mixed by paint order); 0 when the
// colours cannot be had.
int border_tints(TENG_Context& c, int arc, int first, int second, float* tA, float* tB, int mode);

// Walks the runs in turn and hands each sample point with its weight to the
// sampler: a run of length L is sampled every max(0.05 L, 0.72, the largest
// step of an earlier run) from its start; S = trunc(L / step + 1) samples
// each weigh the step, or L when S is 1. A run that starts and ends at the
// same arc goes once around. Returns the total weight.
using TENG_BorderSampler = std::function<void(const TENG_Point& point, double weight)>;
double sample_border_runs(TENG_Context& c, const std::vector<TENG_Run>& runs, const TENG_BorderSampler& sample);

// Display-list slot 18: the colours on the two sides of a border. With
// decide, the colours the trap decision sees along the border replace the
// stacked colours.
void border_colours(TENG_Context& c, const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                    bool decide);
// Display-list slot 26: the borders that look like the given one.
void find_like_borders(TENG_Context& c, const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                       std::vector<TPDF_BoundaryID>* untrapped);
