#pragma once
// The identity of a border: the identifiers of the painted objects on its two
// sides. Both lists are kept sorted ascending (duplicates stay); they are
// stored in a canonical order, the major list comparing greater than or equal
// to the minor one, so that the same border given in either order is equal.
// The orientation flag remembers whether the list given first is the major
// one. Up to two identifiers live inside the value; larger borders use one
// heap block for both lists.
#include <cstdint>
#include <vector>

// -1, 0 or 1: compares two sorted lists from their largest identifiers down;
// when no pair differs the longer list is greater.
int TPDF_CompareIdLists(const std::int32_t* x, int nx, const std::int32_t* y, int ny);

class TPDF_BoundaryID {
public:
    TPDF_BoundaryID() = default;
    // Set (first, second); a list whose pointer and count disagree (null with
    // a count, or a count that is not positive) is taken as empty.
    TPDF_BoundaryID(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond);
    TPDF_BoundaryID(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second);
    TPDF_BoundaryID(const TPDF_BoundaryID& other);
    TPDF_BoundaryID& operator=(const TPDF_BoundaryID& other);
    ~TPDF_BoundaryID();

    void Set(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond);
    void FromObjects(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second);

    bool IsEmpty() const { return m_majorCount == 0 && m_minorCount == 0; }
    // Counts of the lists in the given order.
    int GetFirstCount() const { return static_cast<int>(m_orientation ? m_majorCount : m_minorCount); }
    int GetSecondCount() const { return static_cast<int>(m_orientation ? m_minorCount : m_majorCount); }
    // Copies the lists, in the given order, into caller arrays large enough
    // for them (either may be null); returns the orientation.
    bool GetIds(std::int32_t* first, std::int32_t* second) const;
    // Replaces the contents of each non-null vector with its list, in the
    // given order.
    void ToObjects(std::vector<std::int32_t>* first, std::vector<std::int32_t>* second) const;
    bool GetOrientation() const { return m_orientation; }

    // The canonical lists.
    const std::int32_t* MajorIds() const { return m_major; }
    const std::int32_t* MinorIds() const { return m_minor; }
    int MajorCount() const { return static_cast<int>(m_majorCount); }
    int MinorCount() const { return static_cast<int>(m_minorCount); }
    // Whether the identifiers live in a heap block.
    bool UsesHeap() const { return m_heap != nullptr; }

    bool Contains(std::int32_t id) const;
    bool ContainsAny(const std::vector<std::int32_t>& ids) const;

    // Equal when the major lists are equal and the minor lists are equal; the
    // orientation takes no part.
    bool operator==(const TPDF_BoundaryID& o) const;
    bool operator!=(const TPDF_BoundaryID& o) const { return !(*this == o); }
    // The major lists decide; when they compare equal the minor lists do.
    bool operator<(const TPDF_BoundaryID& o) const { return Compare(o) < 0; }
    bool operator>(const TPDF_BoundaryID& o) const { return Compare(o) > 0; }
    bool operator<=(const TPDF_BoundaryID& o) const { return Compare(o) <= 0; }
    bool operator>=(const TPDF_BoundaryID& o) const { return Compare(o) >= 0; }
    int Compare(const TPDF_BoundaryID& o) const;

private:
    void Release();
    void CopyFrom(const TPDF_BoundaryID& other);

    std::int32_t* m_major = nullptr;
    std::int32_t* m_minor = nullptr;
    std::uint32_t m_majorCount = 0;
    std::uint32_t m_minorCount = 0;
    bool m_orientation = true;
    std::int32_t m_inline[2] = {0, 0};
    std::int32_t* m_heap = nullptr;
};
