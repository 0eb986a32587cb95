#pragma once
// The engine context's table of borders that already carry a trap: sorted
// entries of a border identity and a value, with the previous content kept
// when the table is cleared without discarding it. The trap decisions build
// on it; the arrangement needs its look-ups.
#include <vector>

#include "TPDF/TPDF_BoundaryID.h"

class TPDF_TrapRecord;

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
    // Leaves increment mode without registering anything.
    void AbortIncrement();
    // Puts the entries last taken out back into the table.
    void RestoreBackup();
    // Takes the borders of a sorted list out of the table; unless noBackup is
    // set they wait in the backup (which is emptied first).
    void RemoveList(const std::vector<TPDF_BoundaryID>& sorted, int noBackup);
    void RemoveRecordList(const std::vector<TPDF_TrapRecord>& sorted, int noBackup);
    // Lends a sorted trap-record array that Lookup consults first; the
    // caller keeps it alive until ClearTrapRecords.
    void SetTrapRecords(const TPDF_TrapRecord* records, int count);
    void ClearTrapRecords();
    // Lends a sorted list of borders that limits InScope; count 0: no scope.
    void SetScope(const TPDF_BoundaryID* ids, int count);
    void ClearScope();
    bool InScope(const TPDF_BoundaryID& id) const;
    bool InIncrement() const { return m_incr; }
    int BackupCount() const { return static_cast<int>(m_backup.size()); }
    const std::vector<Entry>& Entries() const { return m_table; }
    // True when the border is stored in the other orientation than the one
    // it is asked in.
    static bool reversed_orientation(const TPDF_BoundaryID& stored, const TPDF_BoundaryID& asked);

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
    const TPDF_TrapRecord* m_records = nullptr;
    int m_recordCount = 0;
    const TPDF_BoundaryID* m_scope = nullptr;
    int m_scopeCount = 0;
};
