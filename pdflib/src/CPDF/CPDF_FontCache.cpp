/*
 * Keeps built fonts in a shared record and finds them again by their dictionary. Find counts each
 * hit and moves the entry forward, which leaves the least used fonts at the end, where Add drops
 * one when the record is full.
 */
#include "CPDF/CPDF_FontCache.h"

#include <algorithm>
#include <limits>

CPDF_FontCache::CPDF_FontCache() : CPDF_FontCache(kCapacity) {}

CPDF_FontCache::CPDF_FontCache(std::size_t capacity) : m_record(std::make_shared<Record>()) {
    m_record->capacity = capacity;
    // The reservation is limited because ForDocument passes the largest size_t, which reserve
    // could not satisfy.
    m_record->entries.reserve(std::min(capacity, kCapacity));
}

CPDF_FontCache CPDF_FontCache::ForDocument() { return CPDF_FontCache(std::numeric_limits<std::size_t>::max()); }

CPDF_Font CPDF_FontCache::Find(const GLOB_Object& fontDict) const {
    auto& entries = m_record->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it->font.GetCore()->IsSameDictionary(fontDict)) continue;
        // Copied before the rotation, after which the iterator refers to a different entry.
        CPDF_Font result = it->font;
        // The entries stay ordered by hits, highest first, equal hits in the
        // order they had: the one found moves ahead of those it now passes.
        const std::uint32_t hits = ++it->hits;
        // With hits 5, 3, 3, finding the third makes it 4 and moves it to second place.
        auto to = std::find_if(entries.begin(), it, [hits](const Entry& e) { return e.hits < hits; });
        std::rotate(to, it, it + 1);
        return result;
    }
    return CPDF_Font();
}

void CPDF_FontCache::Add(const CPDF_Font& font) {
    auto& entries = m_record->entries;
    if (entries.size() < m_record->capacity) {
        entries.push_back(Entry{0, font});
        return;
    }
    // The last entry has the fewest hits. With hits 3, 1, 0, 0 the last is dropped and the new
    // font goes in ahead of the remaining 0.
    entries.pop_back();
    auto at = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.hits == 0; });
    entries.insert(at, Entry{0, font});
}

void CPDF_FontCache::Remove(const GLOB_Object& fontDict) {
    auto& entries = m_record->entries;
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.font.GetCore()->IsSameDictionary(fontDict); });
    if (at != entries.end()) entries.erase(at);
}
