#pragma once
// The colour decision for one border between two sides of the page: whether
// a trap is made, on which side it lies, its colour per ink and its two
// widths, from the inks both sides show along the border, the page's inks
// and the trap parameters. It draws nothing.
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_TrapColor.h"
#include "TENG/TENG_TrapParams.h"

// Decision kinds.
enum TENG_DecisionKind { TENG_DK_Density = 1, TENG_DK_KeyInk = 2, TENG_DK_KeepAway = 3 };

// The outputs of a decision, in the order the callers receive them.
struct TENG_TrapDecision {
    double width_h = 0;               // points
    double width_v = 0;               // points
    std::vector<float> tints;         // per ink
    std::vector<unsigned char> used;  // per ink; an unused ink is not painted by the trap
    double direction = 0;             // +1 on side A (B spreads into A), -1 on side B, 0 centred
    int kind = 0;                     // TENG_DecisionKind
    int border_class = 1;             // TENG_BorderClass
    int split = 0;                    // 1 when decided through a stack
    void Size(int n);
};

// Ink density of a colour over the inks that are not Transparent:
// sum of -1.7 log10(1 - t_i k_i).
double ink_density(const TENG_InkSetup& inks, const float* t, bool participatingOnly);
// +1 when D(p) < D(q), -1 when D(p) > D(q), 0 when equal (all inks count).
int compare_densities(const TENG_InkSetup& inks, const float* p, const float* q);
// Among the inks at or above the limit whose colorant type is Opaque or
// OpaqueIgnore, the one latest in trapping order (later ink on ties); -1 none.
int find_opaque_ink(const TENG_InkSetup& inks, double opacityLimit, const float* t);
// The first participating black ink at or above the black limit on either
// side whose two tints differ in steps of 0.005; -1 none.
int black_key_ink(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB);

// The decision steps on two tint arrays. Image flags: 0 none, 1 an image
// member, 2 a different image than the other side's. f scales the widths.
int decide_by_density(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB,
                      int imageA, int imageB, double f, TENG_TrapDecision& out);
int decide_by_key_ink(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB, int key,
                      double f, TENG_TrapDecision& out);
int decide_keep_away(const TENG_InkSetup& inks, const TENG_TrapParams& p, const float* tA, const float* tB,
                     TENG_TrapDecision& out);
// -1 refuses the trap, 0 leaves the direction to the densities, 1 fixed it.
int image_trap_placement(const TENG_TrapParams& p, int imageA, int imageB, double& direction);

// The full decision for the border between side values a and b (border: the
// object whose outline forms it, 0 unknown). 1 for a trap, 0 for none.
int decide_trap(TENG_Context& c, int border, int a, int b, const TENG_TrapParams& p, TENG_TrapDecision& out,
                int noSplit);

// The colours both sides show along the border, averaged (mode 0 no stack
// mixing, 1 by maximum, 2 by paint order). The colour of a side that varies
// (an image, a shading) is sampled through its objects' processor cores
// along the runs where the two sides meet on the border object (border 0:
// the topmost object of the two sides that they do not share), weighted by
// length, and kept in the border colour cache. 0 when the colours cannot be
// had (an object of type 5, no border object, no run).
int average_border_colours(TENG_Context& c, int border, int a, int b, float* tA, float* tB, int mode);
void mix_group_stacks(TENG_Context& c, int a, int b, float* tA, float* tB, int byPaintOrder);
// The stacked objects of two side values (at most 10 each), the objects
// both stacks hold removed when both have a stack.
void shared_group_entries(TENG_Context& c, int a, int b, std::vector<int>& stackA, std::vector<int>& stackB);
// The side value a stacked entry stands for; others unchanged.
int resolve_side(const TENG_Context& c, int v);
