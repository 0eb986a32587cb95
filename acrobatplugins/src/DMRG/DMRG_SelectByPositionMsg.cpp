/*
 * Builds the two kinds of selection message and describes them as text. Each factory sets the
 * mouse action and the fields that go with it; the others keep their default of 0, so a reader has
 * to look at mouseAction first.
 */
#include "DMRG/DMRG_SelectByPositionMsg.h"

#include <cstdio>

DMRG_SelectByPositionMsg DMRG_SelectByPositionMsg::AtPoint(std::int32_t selectionType, double x, double y) {
    DMRG_SelectByPositionMsg m;
    m.mouseAction = kPoint;
    m.selectionType = selectionType;
    m.x = x;
    m.y = y;
    return m;
}

DMRG_SelectByPositionMsg DMRG_SelectByPositionMsg::InRegion(std::int32_t selectionType, double left, double bottom,
                                                            double right, double top) {
    DMRG_SelectByPositionMsg m;
    m.mouseAction = kRegion;
    m.selectionType = selectionType;
    m.left = left;
    m.bottom = bottom;
    m.right = right;
    m.top = top;
    return m;
}

namespace {
// A coordinate as the description shows it: truncated, and kept in range.
int Whole(double v) {
    // The negated comparison also catches NaN, which becomes 0. Casting a double outside the range
    // of int is undefined, hence the limits: 12.9 gives 12, -12.9 gives -12 and 1e12 gives
    // 2147483647.
    if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
    if (!(v < 2147483647.0)) return 2147483647;
    return static_cast<int>(v);
}
}  // namespace

std::string DMRG_SelectByPositionMsg::Describe() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "DMRG_SelectByPositionMsg Type %d Point %g %g  region Top : %d Left : %d Bottom : %d Right : %d Mouse "
                  "action %d",
                  static_cast<int>(selectionType), x, y, Whole(top), Whole(left), Whole(bottom), Whole(right),
                  static_cast<int>(mouseAction));
    return text;
}
