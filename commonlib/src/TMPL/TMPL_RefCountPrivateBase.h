#pragma once
// Base of copy-on-write value classes. The handle points to a record (a
// TMPL_RefCountCore over T) that copies of the handle share; every modifying
// operation of the owning class calls MakeUnique (or uses Write) before it
// writes, reading operations never do. The record pointer is never null.
#include <cstdint>

#include "GLIB/GLIB_Exception.h"
#include "TMPL/TMPL_RefCountCore.h"

template <class T>
class TMPL_RefCountPrivateBase {
public:
    using Record = TMPL_RefCountCore<T>;

    TMPL_RefCountPrivateBase() : m_record(NewRecord()) {}
    explicit TMPL_RefCountPrivateBase(const T& value)
        : m_record(new (__LINE__, "TMPL_RefCountPrivateBase") Record(value)) {
        m_record->AddRef();
    }
    TMPL_RefCountPrivateBase(const TMPL_RefCountPrivateBase& other) : m_record(other.m_record) {
        m_record->AddRef();
    }
    TMPL_RefCountPrivateBase& operator=(const TMPL_RefCountPrivateBase& other) {
        if (m_record == other.m_record) return *this;
        Record* keep = other.m_record;
        keep->AddRef();
        ReleaseRecord(m_record);
        m_record = keep;
        return *this;
    }
    ~TMPL_RefCountPrivateBase() { ReleaseRecord(m_record); }

    // Number of handles sharing this handle's record.
    std::int32_t GetRefCount() const { return m_record->GetRefCount(); }
    bool SharesRecordWith(const TMPL_RefCountPrivateBase& other) const { return m_record == other.m_record; }

protected:
    // Copy-on-write: gives this handle a record of its own when it is shared.
    // On failure (allocation, copy) nothing changes.
    void MakeUnique() {
        if (m_record->GetRefCount() == 1) return;
        Record* copy = new (__LINE__, "TMPL_RefCountPrivateBase") Record(*m_record);
        copy->AddRef();
        ReleaseRecord(m_record);
        m_record = copy;
    }
    // Replaces the record by a new default one (for clearing a shared value
    // without copying it); the old record stays with its other handles.
    void TakeNewRecord() {
        Record* fresh = NewRecord();
        ReleaseRecord(m_record);
        m_record = fresh;
    }

    const T& Read() const { return *m_record; }
    const T* Get() const { return m_record; }
    // The record for writing, made unique first.
    T& Write() {
        MakeUnique();
        return *m_record;
    }
    Record* GetRecord() const { return m_record; }

private:
    static Record* NewRecord() {
        Record* r = new (__LINE__, "TMPL_RefCountPrivateBase") Record();
        r->AddRef();
        return r;
    }
    static void ReleaseRecord(Record* r) {
        if (r->ReleaseRef() == 0) Destroy(r);
    }
    // Out of line for the same reason as TMPL_ReferenceCountPointer's.
    [[gnu::noinline]] static void Destroy(Record* r) { delete r; }

    Record* m_record;
};
