#pragma once
// The identity of a border: the external ids of the objects on its two
// sides. Both lists are kept sorted; they are stored in a canonical order
// (the major list compares greater or equal) so that the same border given in
// either order is equal, and the orientation flag remembers the given order.
#include <cstdint>
#include <vector>

// -1, 0, 1: compares two sorted lists from their largest ids down.
int TPDF_CompareIdLists(const std::int32_t* x, int nx, const std::int32_t* y, int ny);

class TPDF_BoundaryID {
public:
    TPDF_BoundaryID() = default;

    void Set(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond);
    // Counts and lists in the given order.
    int GetFirstCount() const { return static_cast<int>(m_orientation ? m_major.size() : m_minor.size()); }
    int GetSecondCount() const { return static_cast<int>(m_orientation ? m_minor.size() : m_major.size()); }
    bool GetIds(std::int32_t* first, std::int32_t* second) const;
    const std::vector<std::int32_t>& Major() const { return m_major; }
    const std::vector<std::int32_t>& Minor() const { return m_minor; }
    bool IsEmpty() const { return m_major.empty() && m_minor.empty(); }
    bool GetOrientation() const { return m_orientation; }

    bool operator==(const TPDF_BoundaryID& o) const { return m_major == o.m_major && m_minor == o.m_minor; }
    bool operator!=(const TPDF_BoundaryID& o) const { return !(*this == o); }
    bool operator<(const TPDF_BoundaryID& o) const;

private:
    std::vector<std::int32_t> m_major, m_minor;
    bool m_orientation = true;
};
