#pragma once
// The records that the trap generator, the colour decision, the trap shapes
// and the trap writer pass among themselves: one piece of border (or one
// object) waiting in a trap pass, and one trap's colour decision. The trap
// parameter record they read is TENG_TrapParams (TENG_TrapParams.h).
#include <cstdint>
#include <vector>

#include "TENG/TENG_TrapParams.h"

// One piece of border, or one object, that is to be trapped (72 bytes).
struct TENG_BorderCandidate {
    std::int32_t saved_a;    // used only while the candidates are ordered
    std::int32_t saved_b;
    std::int32_t a;          // side A: an engine reference, or the object of an object trap
    std::int32_t b;          // side B; 0 for an object trap
    double direction;        // +1 the trap lies on A's side, -1 on B's; |d| <= 0.1 centred
    double width;            // the larger of the two widths
    std::int32_t record;     // trap record index, -1 for a new border
    std::int32_t kind;       // 1 a run of arcs between two objects, 0 an object trap
    std::int32_t spath;
    std::int32_t first_arc;
    std::int32_t side_word;  // 0 for kind 1
    std::int32_t spath2;
    std::int32_t end_arc;    // the arc that follows the run
    std::int32_t end_side_word;
    std::int32_t level;      // paint level; negative: not trapped
    std::int32_t anchor;     // external id of the object whose paint level the trap takes
};
static_assert(sizeof(TENG_BorderCandidate) == 72, "the border candidate is a 72-byte record");

// Border classes of a trap colour.
enum TENG_BorderClass : std::int32_t {
    TENG_BC_Untrappable = 0,
    TENG_BC_None = 1,
    TENG_BC_Colour = 2,
    TENG_BC_OverImage = 3,
    TENG_BC_NoInk = 4,
    TENG_BC_ImageSpread = 5,
    TENG_BC_ImageChoke = 6,
};

// The colour decision of one trap.
struct TENG_TrapColor {
    std::int32_t border_class = 1;
    std::int32_t n = 0;
    std::vector<unsigned char> used;
    std::int32_t flag = 0;
    std::vector<float> tints;
    std::vector<std::int32_t> image;     // per ink: the image object supplying the ink, 0 plain
    std::int32_t image_inks = 0;
    std::int32_t extra[20] = {};         // image objects painted on top of the trap
    std::int32_t extra_count = 0;
    std::vector<float> extra_tints;      // 20 rows of n: < -0.5 unused; >= 1.5 used with tint value - 2
    std::int16_t margin_x = 0;           // image pixels
    std::int16_t margin_y = 0;
    std::int32_t image_object = 0;       // for border classes 5 and 6
    float* ExtraRow(int i) { return extra_tints.data() + static_cast<std::ptrdiff_t>(i) * n; }
};

void trap_color_init(TENG_TrapColor& c, int n);
// Clears the image numbers and the image-ink count; used flags and tints stay.
void trap_color_reset(TENG_TrapColor& c);
void trap_color_free(TENG_TrapColor& c);
