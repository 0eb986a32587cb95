#pragma once
// The resources a separated content uses, by kind, with the names under
// which the ink streams refer to them and the graphics states of their uses:
// filled by the content separator, walked by the resource separator.
#include <cstdint>
#include <map>
#include <string>

#include "CSEP/CSEP_ResourceCacheEntry.h"
#include "CSEP/CSEP_ResourceCacheIterator.h"

class CSEP_ResourceCache {
public:
    enum Kind {
        kColorSpace = 0,
        kExtGState = 1,
        kFont = 2,
        kForm = 3,
        kImage = 4,
        kInlineImage = 5,
        kPattern = 6,
        kShading = 7,
        kKindCount = 8
    };

    // The kind's prefix and its counter, one up: "Fm1", "Fm2", ...
    std::string NewName(int kind);
    CSEP_ResourceCacheEntry* Find(int kind, const std::string& name);
    void Put(int kind, const std::string& name, const CSEP_ResourceCacheEntry& entry);
    CSEP_ResourceCacheIterator Begin(int kind) const;
    size_t Size(int kind) const { return m_tables[CheckKind(kind)].size(); }

private:
    static int CheckKind(int kind);

    std::map<std::string, CSEP_ResourceCacheEntry> m_tables[kKindCount];
    int32_t m_counters[kKindCount] = {};
};
