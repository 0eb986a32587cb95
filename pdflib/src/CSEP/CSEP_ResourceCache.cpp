/*
 * Keeps resources in one name-ordered map per kind and numbers new names with a counter per kind.
 * CheckKind throws on a kind outside 0 ... 7 before it can index an array.
 */
#include "CSEP/CSEP_ResourceCache.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

CSEP_ResourceCacheEntry CSEP_ResourceCacheIterator::Next() {
    if (m_it == m_end) GLIB_FATAL("No more elements remaining");
    CSEP_ResourceCacheEntry entry = m_it->second;
    entry.name = m_it->first;
    ++m_it;
    return entry;
}

int CSEP_ResourceCache::CheckKind(int kind) {
    if (kind < 0 || kind >= kKindCount) GLIB_THROW(GLIB_Exception, 1129002, "No resource cache kind " << kind);
    return kind;
}

// Inline images share the image counter, so one image and then one inline image give Im1 and Im2
// without a clash.
std::string CSEP_ResourceCache::NewName(int kind) {
    // Inline images made XObjects are named like the images.
    int counterKind = kind == kInlineImage ? kImage : CheckKind(kind);
    const char* prefix = counterKind == kColorSpace ? "CS" : counterKind == kForm ? "Fm" : "Im";
    return prefix + std::to_string(++m_counters[counterKind]);
}

// The pointer leads into the map, so changes through it are kept; an unknown name gives null.
CSEP_ResourceCacheEntry* CSEP_ResourceCache::Find(int kind, const std::string& name) {
    auto& table = m_tables[CheckKind(kind)];
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// Replaces an existing entry of that name together with its uses.
void CSEP_ResourceCache::Put(int kind, const std::string& name, const CSEP_ResourceCacheEntry& entry) {
    CSEP_ResourceCacheEntry copy = entry;
    copy.name = name;
    m_tables[CheckKind(kind)][name] = copy;
}

CSEP_ResourceCacheIterator CSEP_ResourceCache::Begin(int kind) const {
    return CSEP_ResourceCacheIterator(m_tables[CheckKind(kind)]);
}
