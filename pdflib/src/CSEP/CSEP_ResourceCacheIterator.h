#pragma once
// Walks one kind of a resource cache in the byte order of the names.
#include <map>
#include <string>

#include "CSEP/CSEP_ResourceCacheEntry.h"

class CSEP_ResourceCacheIterator {
public:
    using Table = std::map<std::string, CSEP_ResourceCacheEntry>;
    explicit CSEP_ResourceCacheIterator(const Table& table) : m_it(table.begin()), m_end(table.end()) {}
    bool HasMore() const { return m_it != m_end; }
    // A copy of the next entry (with its name); past the end a fatal trace.
    CSEP_ResourceCacheEntry Next();

private:
    Table::const_iterator m_it;
    Table::const_iterator m_end;
};
