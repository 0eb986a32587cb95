#include "TENG/TENG_TrapIds.h"

#include <algorithm>

#include "GLIB/GLIB_Trace.h"

namespace {
constexpr char kSource[] = "TENG_TrapIds";

// The identity in the other orientation than the stored one gives the value negated.
bool Reversed(const TPDF_BoundaryID& stored, const TPDF_BoundaryID& asked) {
    return stored.GetOrientation() != asked.GetOrientation();
}

void SortUnique(std::vector<TENG_TrapIds::Entry>& v) {
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    v.erase(std::unique(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.id == b.id; }), v.end());
}
}  // namespace

void TENG_TrapIds::Reserve(unsigned hint, unsigned step) {
    m_hint = hint;
    m_step = step;
    m_table.reserve(hint);
}

void TENG_TrapIds::Clear(int keepBackup) {
    if (!keepBackup) m_backup = m_table;
    m_table.clear();
    m_table.reserve(m_hint);
}

bool TENG_TrapIds::Find(const std::vector<Entry>& t, const TPDF_BoundaryID& id, std::size_t& at) {
    auto it = std::lower_bound(t.begin(), t.end(), id, [](const Entry& e, const TPDF_BoundaryID& x) { return e.id < x; });
    at = static_cast<std::size_t>(it - t.begin());
    return it != t.end() && !(id < it->id);
}

bool TENG_TrapIds::Contains(const TPDF_BoundaryID& id) const {
    std::size_t at = 0;
    return Find(m_table, id, at);
}

bool TENG_TrapIds::Lookup(const TPDF_BoundaryID& id, double& value) const {
    std::size_t at = 0;
    if (!Find(m_table, id, at)) return false;
    value = m_table[at].value;
    if (Reversed(m_table[at].id, id)) value = -value;
    return true;
}

void TENG_TrapIds::AddList(const std::vector<TPDF_BoundaryID>& ids, int flag) {
    start_incr();
    for (const TPDF_BoundaryID& id : ids) add1(id, flag);
    end_incr();
}

void TENG_TrapIds::start_incr() {
    if (m_incr) GLIB_Trace(GLIB_TRACE_FATAL, "start_incr CALLED WHEN ALREADY IN INCREMENT MODE", kSource, __LINE__);
    m_incr = true;
    m_buffer.clear();
    m_buffer.reserve(m_hint);
}

void TENG_TrapIds::add1(const TPDF_BoundaryID& id, double value) {
    if (!m_incr) GLIB_Trace(GLIB_TRACE_FATAL, "add1 NOT IN INCREMENT MODE", kSource, __LINE__);
    m_buffer.push_back({id, static_cast<float>(value)});
}

int TENG_TrapIds::end_incr() {
    if (!m_incr) GLIB_Trace(GLIB_TRACE_FATAL, "end_incr NOT IN INCREMENT MODE", kSource, __LINE__);
    m_incr = false;
    m_backup.clear();
    SortUnique(m_buffer);
    const int n = static_cast<int>(m_buffer.size());
    // A border already in the table keeps the table's entry.
    std::vector<Entry> merged;
    merged.reserve(m_table.size() + m_buffer.size());
    std::size_t i = 0, j = 0;
    while (i < m_table.size() || j < m_buffer.size()) {
        if (j == m_buffer.size() || (i < m_table.size() && m_table[i].id < m_buffer[j].id)) {
            merged.push_back(m_table[i++]);
        } else if (i == m_table.size() || m_buffer[j].id < m_table[i].id) {
            merged.push_back(m_buffer[j++]);
        } else {
            merged.push_back(m_table[i++]);
            ++j;
        }
    }
    m_table.swap(merged);
    m_buffer.clear();
    return n;
}

bool TENG_TrapIds::IsNewBorder(const TPDF_BoundaryID& id) const {
    if (m_backup.empty()) return true;
    std::size_t at = 0;
    return !Find(m_backup, id, at);
}
