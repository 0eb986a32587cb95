#include "TPDF/TPDF_BoundaryID.h"

#include <algorithm>

int TPDF_CompareIdLists(const std::int32_t* x, int nx, const std::int32_t* y, int ny) {
    if (nx > 0 && ny > 0) {
        for (int i = nx - 1, j = ny - 1; i >= 0 && j >= 0; --i, --j) {
            if (x[i] != y[j]) return x[i] > y[j] ? 1 : -1;
        }
    }
    return nx == ny ? 0 : (nx > ny ? 1 : -1);
}

void TPDF_BoundaryID::Set(const std::int32_t* first, int nFirst, const std::int32_t* second, int nSecond) {
    std::vector<std::int32_t> a, b;
    if (first && nFirst > 0) a.assign(first, first + nFirst);
    if (second && nSecond > 0) b.assign(second, second + nSecond);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (!a.empty() && !b.empty()) {
        const int c = TPDF_CompareIdLists(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
        m_orientation = c >= 0;
    } else if (!a.empty()) {
        m_orientation = true;
    } else if (!b.empty()) {
        m_orientation = false;
    }
    if (m_orientation || (a.empty() && b.empty())) {
        m_major = std::move(a);
        m_minor = std::move(b);
    } else {
        m_major = std::move(b);
        m_minor = std::move(a);
    }
}

bool TPDF_BoundaryID::GetIds(std::int32_t* first, std::int32_t* second) const {
    const std::vector<std::int32_t>& f = m_orientation ? m_major : m_minor;
    const std::vector<std::int32_t>& s = m_orientation ? m_minor : m_major;
    if (first) std::copy(f.begin(), f.end(), first);
    if (second) std::copy(s.begin(), s.end(), second);
    return m_orientation;
}

bool TPDF_BoundaryID::operator<(const TPDF_BoundaryID& o) const {
    const int c = TPDF_CompareIdLists(m_major.data(), static_cast<int>(m_major.size()), o.m_major.data(),
                                      static_cast<int>(o.m_major.size()));
    if (c != 0) return c < 0;
    return TPDF_CompareIdLists(m_minor.data(), static_cast<int>(m_minor.size()), o.m_minor.data(),
                               static_cast<int>(o.m_minor.size())) < 0;
}
