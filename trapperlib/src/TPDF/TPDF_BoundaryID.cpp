/*
 * Stores the two identifier lists of a border in one block, sorted and arranged so that the order
 * in which they were given does not affect comparison. Set does the sorting and picks the major
 * list, while CopyFrom repeats an arrangement already made. The block always keeps the first-given
 * list in front; m_major and m_minor point into it, and the orientation flag says which of them is
 * the front one. The accessors use that flag to return the lists in the given order, whereas
 * searches and comparisons work on the canonical pair.
 */
#include "TPDF/TPDF_BoundaryID.h"

#include <algorithm>
#include <cstddef>

// Both lists must be sorted ascending, as the walk starts from the ends. {1, 5} against {2, 5}
// ties on 5 and then gives -1 for 1 against 2; {5} against {1, 5} runs out of pairs and gives -1
// for being shorter.
int TPDF_CompareIdLists(const std::int32_t* x, int nx, const std::int32_t* y, int ny) {
    if (nx > 0 && ny > 0) {
        for (int i = nx - 1, j = ny - 1; i >= 0 && j >= 0; --i, --j) {
            if (x[i] != y[j]) return x[i] > y[j] ? 1 : -1;
        }
    }
    if (nx == ny) return 0;
    return nx > ny ? 1 : -1;
}

TPDF_BoundaryID::TPDF_BoundaryID(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond) {
    Set(first, nFirst, second, nSecond);
}

TPDF_BoundaryID::TPDF_BoundaryID(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second) {
    FromObjects(first, second);
}

TPDF_BoundaryID::TPDF_BoundaryID(const TPDF_BoundaryID& other) { CopyFrom(other); }

TPDF_BoundaryID& TPDF_BoundaryID::operator=(const TPDF_BoundaryID& other) {
    // On self-assignment, Release would destroy the very lists about to be copied.
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

TPDF_BoundaryID::~TPDF_BoundaryID() { Release(); }

// Leaves an empty value that can be filled again. The orientation is not touched, and Set relies
// on reading it beforehand.
void TPDF_BoundaryID::Release() {
    delete[] m_heap;
    m_heap = nullptr;
    m_major = m_minor = nullptr;
    m_majorCount = m_minorCount = 0;
}

// Expects a value that owns no heap block, either newly constructed or just released, because
// m_heap is overwritten without being freed.
void TPDF_BoundaryID::CopyFrom(const TPDF_BoundaryID& other) {
    m_orientation = other.m_orientation;
    m_majorCount = other.m_majorCount;
    m_minorCount = other.m_minorCount;
    const std::size_t total = std::size_t{m_majorCount} + m_minorCount;
    std::int32_t* store = m_inline;
    if (total > 2) {
        m_heap = new std::int32_t[total];
        store = m_heap;
    }
    // The storage holds the list given first at the front.
    const std::int32_t* front = other.m_orientation ? other.m_major : other.m_minor;
    const std::int32_t* back = other.m_orientation ? other.m_minor : other.m_major;
    const std::uint32_t nFront = other.m_orientation ? other.m_majorCount : other.m_minorCount;
    const std::uint32_t nBack = other.m_orientation ? other.m_minorCount : other.m_majorCount;
    if (nFront) std::copy(front, front + nFront, store);
    if (nBack) std::copy(back, back + nBack, store + nFront);
    // The pointers are worked out afresh against this value's storage; copied ones would refer to
    // the other value's inline array or heap block. An empty list is represented by null.
    std::int32_t* f = nFront ? store : nullptr;
    std::int32_t* s = nBack ? store + nFront : nullptr;
    m_major = m_orientation ? f : s;
    m_minor = m_orientation ? s : f;
}

// With first {7, 3} and second {9}, the three identifiers go to the heap as 3, 7, 9. Comparing 7
// with 9 makes the second list major, so the orientation becomes false.
void TPDF_BoundaryID::Set(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond) {
    const std::uint32_t n1 = (first && nFirst > 0) ? static_cast<std::uint32_t>(nFirst) : 0;
    const std::uint32_t n2 = (second && nSecond > 0) ? static_cast<std::uint32_t>(nSecond) : 0;
    const std::size_t total = std::size_t{n1} + n2;

    // The new lists are built before the old storage goes, so that the
    // arguments may point into this value.
    std::int32_t small[2] = {0, 0};
    std::int32_t* block = total > 2 ? new std::int32_t[total] : nullptr;
    std::int32_t* store = block ? block : small;
    if (n1) std::copy(first, first + n1, store);
    if (n2) std::copy(second, second + n2, store + n1);
    // Each part is sorted separately, since the boundary at n1 is what tells the two lists apart.
    std::sort(store, store + n1);
    std::sort(store + n1, store + total);

    const bool keepOrientation = m_orientation;
    // The allocation is already done, so if it throws, the old contents are still intact.
    Release();
    if (block) {
        m_heap = block;
    } else {
        m_inline[0] = small[0];
        m_inline[1] = small[1];
        // The local array ends with this call, so the pointers set below must refer to the member
        // array.
        store = m_inline;
    }
    std::int32_t* f = n1 ? store : nullptr;
    std::int32_t* s = n2 ? store + n1 : nullptr;
    // Equal lists count as first being major. If just one list has entries it becomes the major
    // one, and if both are empty the earlier orientation stays.
    if (n1 && n2)
        m_orientation = TPDF_CompareIdLists(f, static_cast<int>(n1), s, static_cast<int>(n2)) >= 0;
    else if (n1)
        m_orientation = true;
    else if (n2)
        m_orientation = false;
    else
        m_orientation = keepOrientation;
    if (m_orientation) {
        m_major = f;
        m_majorCount = n1;
        m_minor = s;
        m_minorCount = n2;
    } else {
        m_major = s;
        m_majorCount = n2;
        m_minor = f;
        m_minorCount = n1;
    }
}

void TPDF_BoundaryID::FromObjects(const std::vector<std::int32_t>& first, const std::vector<std::int32_t>& second) {
    // Copies first, so that the vectors may be this value's own output.
    const std::vector<std::int32_t> a = first, b = second;
    Set(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
}

// The identifiers come back sorted, not in the sequence in which they were passed in. An empty
// list leaves the caller's array untouched.
bool TPDF_BoundaryID::GetIds(std::int32_t* first, std::int32_t* second) const {
    const std::int32_t* f = m_orientation ? m_major : m_minor;
    const std::int32_t* s = m_orientation ? m_minor : m_major;
    const std::uint32_t nf = m_orientation ? m_majorCount : m_minorCount;
    const std::uint32_t ns = m_orientation ? m_minorCount : m_majorCount;
    if (first && nf) std::copy(f, f + nf, first);
    if (second && ns) std::copy(s, s + ns, second);
    return m_orientation;
}

void TPDF_BoundaryID::ToObjects(std::vector<std::int32_t>* first, std::vector<std::int32_t>* second) const {
    const std::int32_t* f = m_orientation ? m_major : m_minor;
    const std::int32_t* s = m_orientation ? m_minor : m_major;
    const std::uint32_t nf = m_orientation ? m_majorCount : m_minorCount;
    const std::uint32_t ns = m_orientation ? m_minorCount : m_majorCount;
    if (first) {
        if (nf)
            first->assign(f, f + nf);
        else
            first->clear();
    }
    if (second) {
        if (ns)
            second->assign(s, s + ns);
        else
            second->clear();
    }
}

// Binary search depends on the sorting done in Set. An empty list is a null range of length zero
// and finds nothing.
bool TPDF_BoundaryID::Contains(std::int32_t id) const {
    return std::binary_search(m_major, m_major + m_majorCount, id) ||
           std::binary_search(m_minor, m_minor + m_minorCount, id);
}

bool TPDF_BoundaryID::ContainsAny(const std::vector<std::int32_t>& ids) const {
    for (std::int32_t id : ids)
        if (Contains(id)) return true;
    return false;
}

bool TPDF_BoundaryID::operator==(const TPDF_BoundaryID& o) const {
    // The counts are compared first because std::equal takes the length from this value's lists
    // and would otherwise read past a shorter one in o.
    return m_majorCount == o.m_majorCount && m_minorCount == o.m_minorCount &&
           std::equal(m_major, m_major + m_majorCount, o.m_major) &&
           std::equal(m_minor, m_minor + m_minorCount, o.m_minor);
}

// Gives 0 exactly when operator== holds, so ordering and equality agree, and the orientation has
// no influence on either.
int TPDF_BoundaryID::Compare(const TPDF_BoundaryID& o) const {
    const int c = TPDF_CompareIdLists(m_major, MajorCount(), o.m_major, o.MajorCount());
    if (c != 0) return c;
    return TPDF_CompareIdLists(m_minor, MinorCount(), o.m_minor, o.MinorCount());
}
