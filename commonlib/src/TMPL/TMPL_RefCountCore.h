#pragma once
// The record of a copy-on-write value: T's fields followed by a 32-bit count
// of the handles sharing it. Derives from T, so a polymorphic T keeps its
// virtual operations (the destructor becomes the record's).
#include <cstdint>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

template <class T>
class TMPL_RefCountCore : public T {
public:
    TMPL_RefCountCore() : T() {}
    explicit TMPL_RefCountCore(const T& value) : T(value) {}
    // A copy is a new record: it starts unshared.
    TMPL_RefCountCore(const TMPL_RefCountCore& other) : T(static_cast<const T&>(other)) {}
    TMPL_RefCountCore& operator=(const TMPL_RefCountCore& other) {
        T::operator=(static_cast<const T&>(other));
        return *this;  // the count belongs to the record, not to the value
    }

    std::int32_t GetRefCount() const { return m_refCount; }
    std::int32_t AddRef() {
        if (m_refCount == INT32_MAX) GLIB_FATAL("TMPL_RefCountCore: reference count overflow");
        return ++m_refCount;
    }
    // Lowers the count and returns the new value; the holder deletes the
    // record when it reaches 0.
    std::int32_t ReleaseRef() { return --m_refCount; }

private:
    std::int32_t m_refCount = 0;
};
