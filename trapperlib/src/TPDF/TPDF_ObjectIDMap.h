#pragma once
// The map from the old object identifiers of a renumbered page to the new
// ones: ranges of consecutive old identifiers, sorted by old identifier,
// each mapped onto consecutive new identifiers.
#include <cstdint>
#include <vector>

#include "TPDF/TPDF_BoundaryID.h"

struct TPDF_ObjectIDRange {
    std::int32_t firstOld = 0;
    std::int32_t lastOld = 0;
    std::int32_t firstNew = 0;
};

class TPDF_ObjectIDMap {
public:
    // Extends the last range added when (old, new) continues it, else
    // inserts a new range in order.
    void Add(std::int32_t oldId, std::int32_t newId);
    // The new identifier, or 0.
    std::int32_t Lookup(std::int32_t oldId) const;
    bool IsIdentity() const;
    std::int32_t LastMappedId() const;
    // 0 unchanged, 1 changed, 2 an identifier has no new value (the walk
    // stops there).
    int RemapList(std::vector<std::int32_t>& ids) const;
    // 0 unchanged, 1 changed (the boundary is rebuilt), 2 an identifier has
    // no new value (the boundary is left as it was).
    int RemapBoundary(TPDF_BoundaryID& boundary) const;

    const std::vector<TPDF_ObjectIDRange>& Ranges() const { return m_ranges; }

private:
    // The first range whose last old identifier is not smaller than oldId.
    std::size_t LowerBound(std::int32_t oldId) const;

    std::int32_t m_nextOld = 0;
    std::int32_t m_nextNew = 0;
    std::vector<TPDF_ObjectIDRange> m_ranges;
    std::int32_t m_lastAdded = -1;
};
