/*
 * Looks up identifiers by binary search over the sorted ranges and an offset within the range
 * found. Adding (1,1), (2,2) and (5,3) gives the ranges 1-2 to 1 and 5-5 to 3; Lookup(5) then
 * returns 3, and Lookup(3) returns 0 because it falls in the gap.
 */
#include "TPDF/TPDF_ObjectIDMap.h"

#include <algorithm>

std::size_t TPDF_ObjectIDMap::LowerBound(std::int32_t oldId) const {
    const auto at = std::lower_bound(m_ranges.begin(), m_ranges.end(), oldId,
                                     [](const TPDF_ObjectIDRange& r, std::int32_t id) { return r.lastOld < id; });
    return static_cast<std::size_t>(at - m_ranges.begin());
}

void TPDF_ObjectIDMap::Add(std::int32_t oldId, std::int32_t newId) {
    if (m_lastAdded >= 0 && oldId == m_nextOld && newId == m_nextNew) {
        ++m_ranges[static_cast<std::size_t>(m_lastAdded)].lastOld;
    } else {
        const std::size_t at = LowerBound(oldId);
        m_ranges.insert(m_ranges.begin() + static_cast<std::ptrdiff_t>(at), TPDF_ObjectIDRange{oldId, oldId, newId});
        // The index is renewed with each insertion, as an insertion in the middle shifts the
        // ranges behind it.
        m_lastAdded = static_cast<std::int32_t>(at);
    }
    m_nextOld = oldId + 1;
    m_nextNew = newId + 1;
}

std::int32_t TPDF_ObjectIDMap::Lookup(std::int32_t oldId) const {
    const std::size_t at = LowerBound(oldId);
    if (at >= m_ranges.size() || oldId < m_ranges[at].firstOld) return 0;
    return oldId - m_ranges[at].firstOld + m_ranges[at].firstNew;
}

bool TPDF_ObjectIDMap::IsIdentity() const {
    // An empty map counts as identity although Lookup returns 0 for every identifier.
    if (m_ranges.empty()) return true;
    if (m_ranges.size() != 1) return false;
    const TPDF_ObjectIDRange& r = m_ranges.front();
    return r.firstOld <= 1 && 1 <= r.lastOld && r.firstNew == r.firstOld;
}

std::int32_t TPDF_ObjectIDMap::LastMappedId() const { return m_ranges.empty() ? 0 : m_ranges.back().lastOld; }

int TPDF_ObjectIDMap::RemapList(std::vector<std::int32_t>& ids) const {
    int result = 0;
    for (std::int32_t& id : ids) {
        const std::int32_t mapped = Lookup(id);
        // Entries before this one may already be rewritten, so a caller that gets 2 must not use
        // the list.
        if (mapped == 0) return 2;
        if (mapped != id) {
            id = mapped;
            result = 1;
        }
    }
    return result;
}

int TPDF_ObjectIDMap::RemapBoundary(TPDF_BoundaryID& boundary) const {
    std::vector<std::int32_t> first, second;
    boundary.ToObjects(&first, &second);
    int result = RemapList(first);
    if (result != 2) {
        const int r2 = RemapList(second);
        // A result of 0 for the second list must not hide a change in the first.
        if (r2 != 0) result = r2;
    }
    if (result == 1) boundary = TPDF_BoundaryID(first, second);
    return result;
}
