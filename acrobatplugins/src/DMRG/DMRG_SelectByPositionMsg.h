#pragma once
// The merge tool's message for a click or a dragged rectangle on a merged
// page, in page coordinates: the plug-in object selects the first object at
// the point, or the objects inside the rectangle. The selection type is the
// Shift bit of the click's modifier keys: set, the selection is extended.
#include <cstdint>
#include <string>

#include "GLIB/GLIB_Message.h"

class DMRG_SelectByPositionMsg : public GLIB_Message {
public:
    enum MouseAction : std::int32_t { kPoint = 0, kRegion = 1 };

    DMRG_SelectByPositionMsg() = default;
    // A click at the point.
    static DMRG_SelectByPositionMsg AtPoint(std::int32_t selectionType, double x, double y);
    // A rectangle dragged out.
    static DMRG_SelectByPositionMsg InRegion(std::int32_t selectionType, double left, double bottom, double right,
                                             double top);

    std::string Describe() const override;

    std::int32_t mouseAction = kPoint;
    std::int32_t selectionType = 0;
    double x = 0;
    double y = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};
