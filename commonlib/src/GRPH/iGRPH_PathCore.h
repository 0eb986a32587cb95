#pragma once
// The shared record of a path: operator codes, their points in order and the
// fill rule (stored and compared, not interpreted here). A path of one
// rectangle (one operator, three points) lies wholly inside the record.
#include <cstdint>

#include "GRPH/GRPH_Point.h"
#include "TMPL/TMPL_SmallStack.h"

class iGRPH_PathCore {
public:
    iGRPH_PathCore() : m_operators(32), m_points(32) {}
    // The copy made for copy-on-write: each array gets exactly the source's
    // size as capacity.
    iGRPH_PathCore(const iGRPH_PathCore& other) = default;
    iGRPH_PathCore& operator=(const iGRPH_PathCore&) = delete;
    ~iGRPH_PathCore() = default;

    // Equal fill rules, identical codes, and points within the tolerance.
    bool IsEqual(const iGRPH_PathCore& other, double tolerance) const;

    TMPL_SmallStack<std::int32_t, 2> m_operators;
    TMPL_SmallStack<GRPH_Point, 3> m_points;
    std::int32_t m_fillRule = 0;
};
