#include "CPDF/CPDF_FontCache.h"

#include <algorithm>

CPDF_FontCache::CPDF_FontCache() : m_record(std::make_shared<Record>()) { m_record->entries.reserve(kCapacity); }

CPDF_Font CPDF_FontCache::Find(const GLOB_Object& fontDict) const {
    auto& entries = m_record->entries;
    for (Entry& e : entries) {
        if (!e.font.GetCore()->IsSameDictionary(fontDict)) continue;
        ++e.hits;
        CPDF_Font result = e.font;
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.hits > b.hits; });
        return result;
    }
    return CPDF_Font();
}

void CPDF_FontCache::Add(const CPDF_Font& font) {
    auto& entries = m_record->entries;
    if (entries.size() < kCapacity) {
        entries.push_back(Entry{0, font});
        return;
    }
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
