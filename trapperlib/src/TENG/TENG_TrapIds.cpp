/*
 * Keeps a table of borders sorted by identity, so that look-ups are binary searches and bulk
 * changes are single linear passes. New entries go through an increment: start_incr opens a
 * buffer, add1 appends to it, and end_incr sorts it and merges it into the table, unless
 * AbortIncrement drops it. Entries taken out by Clear or RemoveList can wait in a backup, which
 * RestoreBackup merges back and end_incr discards. Lent records and the lent scope are held as
 * bare pointers and must follow the same identity order.
 */
#include "TENG/TENG_TrapIds.h"

#include <algorithm>

#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_Context.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {
constexpr char kSource[] = "TENG_TrapIds";

bool EntryLess(const TENG_TrapIds::Entry& a, const TENG_TrapIds::Entry& b) { return a.id < b.id; }

// The stable sort matters: among entries of one border the first added stays first, and that one
// survives with its value.
void SortUnique(std::vector<TENG_TrapIds::Entry>& v) {
    std::stable_sort(v.begin(), v.end(), EntryLess);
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

// Needs t sorted by id. On a miss, at is the insertion position and may equal t.size(), so it is
// an index only after true.
bool TENG_TrapIds::Find(const std::vector<Entry>& t, const TPDF_BoundaryID& id, std::size_t& at) {
    auto it = std::lower_bound(t.begin(), t.end(), id, [](const Entry& e, const TPDF_BoundaryID& x) { return e.id < x; });
    at = static_cast<std::size_t>(it - t.begin());
    return it != t.end() && !(id < it->id);
}

bool TENG_TrapIds::Contains(const TPDF_BoundaryID& id) const {
    std::size_t at = 0;
    return Find(m_table, id, at);
}

bool TENG_TrapIds::reversed_orientation(const TPDF_BoundaryID& x, const TPDF_BoundaryID& y) {
    const int x1 = x.GetFirstCount(), x2 = x.GetSecondCount();
    // Differing side sizes settle it without reading ids: stored 1 and 2, asked 2 and 1 gives 1 ==
    // 1, reversed. This presumes that x and y are already known to be the same border.
    if (x1 != x2) return x1 == y.GetSecondCount();
    std::vector<std::int32_t> xf(static_cast<std::size_t>(x1 > 0 ? x1 : 0)),
        yf(static_cast<std::size_t>(y.GetFirstCount() > 0 ? y.GetFirstCount() : 0));
    x.GetIds(xf.data(), nullptr);
    y.GetIds(yf.data(), nullptr);
    for (std::size_t i = 0; i < xf.size(); ++i)
        if (i >= yf.size() || xf[i] != yf[i]) return true;
    return false;
}

bool TENG_TrapIds::Lookup(const TPDF_BoundaryID& id, double& value) const {
    // Lent records take precedence over the table; when neither holds the border, value is left
    // untouched.
    if (m_recordCount > 0) {
        const TPDF_TrapRecord* end = m_records + m_recordCount;
        const TPDF_TrapRecord* r = std::lower_bound(
            m_records, end, id, [](const TPDF_TrapRecord& rec, const TPDF_BoundaryID& x) { return rec.boundary < x; });
        if (r != end && r->boundary == id) {
            value = side_sign(r->direction);
            if (reversed_orientation(r->boundary, id)) value = -value;
            return true;
        }
    }
    std::size_t at = 0;
    if (!Find(m_table, id, at)) return false;
    value = m_table[at].value;
    // The sign is relative to the order of the two sides, so a stored 1 is returned as -1 when the
    // border is asked the other way round.
    if (reversed_orientation(m_table[at].id, id)) value = -value;
    return true;
}

// Unlike end_incr this leaves the backup alone, so RestoreBackup can still bring back what was
// taken out.
void TENG_TrapIds::AbortIncrement() {
    if (!m_incr) return;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_incr = false;
}

void TENG_TrapIds::RestoreBackup() {
    if (m_backup.empty()) return;
    if (m_table.empty()) {
        m_table.swap(m_backup);
    } else {
        const auto mid = static_cast<std::ptrdiff_t>(m_table.size());
        m_table.insert(m_table.end(), m_backup.begin(), m_backup.end());
        // Both halves are already sorted, so one merge restores the order that Find depends on.
        std::inplace_merge(m_table.begin(), m_table.begin() + mid, m_table.end(), EntryLess);
    }
    m_backup.clear();
}

void TENG_TrapIds::RemoveList(const std::vector<TPDF_BoundaryID>& sorted, int noBackup) {
    // Returning here leaves the backup as it was.
    if (sorted.empty() || m_table.empty()) return;
    if (!noBackup) {
        m_backup.clear();
        m_backup.reserve(sorted.size());
    }
    // Compacts in place: with table A, B, C and list B, B goes to the backup, C moves to slot 1
    // and w ends at 2.
    std::size_t w = 0, j = 0;
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        while (j < sorted.size() && sorted[j] < m_table[i].id) ++j;
        if (j < sorted.size() && sorted[j] == m_table[i].id) {
            if (!noBackup) m_backup.push_back(m_table[i]);
            continue;
        }
        if (w != i) m_table[w] = m_table[i];
        ++w;
    }
    m_table.resize(w);
}

// The records must be sorted by boundary, since their order is handed on unchanged.
void TENG_TrapIds::RemoveRecordList(const std::vector<TPDF_TrapRecord>& sorted, int noBackup) {
    std::vector<TPDF_BoundaryID> ids;
    ids.reserve(sorted.size());
    for (const TPDF_TrapRecord& r : sorted) ids.push_back(r.boundary);
    RemoveList(ids, noBackup);
}

void TENG_TrapIds::SetTrapRecords(const TPDF_TrapRecord* records, int count) {
    m_records = count > 0 ? records : nullptr;
    m_recordCount = count > 0 && records ? count : 0;
}

void TENG_TrapIds::ClearTrapRecords() { SetTrapRecords(nullptr, 0); }

void TENG_TrapIds::SetScope(const TPDF_BoundaryID* ids, int count) {
    m_scope = count > 0 ? ids : nullptr;
    m_scopeCount = count > 0 && ids ? count : 0;
}

void TENG_TrapIds::ClearScope() { SetScope(nullptr, 0); }

bool TENG_TrapIds::InScope(const TPDF_BoundaryID& id) const {
    // An empty scope admits every border, not none.
    if (m_scopeCount == 0) return true;
    const TPDF_BoundaryID* end = m_scope + m_scopeCount;
    const TPDF_BoundaryID* it = std::lower_bound(m_scope, end, id);
    return it != end && *it == id;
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

// Contains and Lookup do not see the entry until end_incr merges it.
void TENG_TrapIds::add1(const TPDF_BoundaryID& id, double value) {
    if (!m_incr) GLIB_Trace(GLIB_TRACE_FATAL, "add1 NOT IN INCREMENT MODE", kSource, __LINE__);
    m_buffer.push_back({id, static_cast<float>(value)});
}

// Returns the distinct borders buffered, including those the table already had: table A, B with
// buffer B, B, C returns 2 and leaves A, B, C.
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

// Consults the backup, not the table, so the answer is only meaningful before end_incr empties it.
bool TENG_TrapIds::IsNewBorder(const TPDF_BoundaryID& id) const {
    if (m_backup.empty()) return true;
    std::size_t at = 0;
    return !Find(m_backup, id, at);
}
