#pragma once
// The engine context's table of borders that already carry a trap: sorted
// entries of a border identity and a value, with the previous content kept
// when the table is cleared without discarding it. The trap decisions build
// on it; the arrangement needs its look-ups.
#include <vector>

#include "TPDF/TPDF_BoundaryID.h"

class TENG_TrapIds {
public:
    struct Entry {
        TPDF_BoundaryID id;
        float value;
    };

    void Reserve(unsigned hint, unsigned step);
    // keepBackup 1: empties the table, the previous content stays as it was;
    // 0: the table's content becomes the previous content.
    void Clear(int keepBackup);
    bool Contains(const TPDF_BoundaryID& id) const;
    bool Lookup(const TPDF_BoundaryID& id, double& value) const;
    void AddList(const std::vector<TPDF_BoundaryID>& ids, int flag);
    void start_incr();
    void add1(const TPDF_BoundaryID& id, double value);
    int end_incr();
    // True when there is no previous content or it does not hold the border.
    bool IsNewBorder(const TPDF_BoundaryID& id) const;
    bool Empty() const { return m_table.empty(); }
    int Count() const { return static_cast<int>(m_table.size()); }

private:
    static bool Find(const std::vector<Entry>& t, const TPDF_BoundaryID& id, std::size_t& at);
    std::vector<Entry> m_table;
    std::vector<Entry> m_backup;
    std::vector<Entry> m_buffer;
    bool m_incr = false;
    unsigned m_hint = 0, m_step = 0;
};
