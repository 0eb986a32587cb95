#pragma once
// The fonts already built during a parse or an operation, most found first:
// a handle on a shared record. A cache for one parse or operation holds at
// most 30 fonts; a cache for a whole document (shared by the parsers of its
// pages) holds every font it is given, so that none is built twice.
#include <cstdint>
#include <memory>
#include <vector>

#include "CPDF/CPDF_Font.h"

class CPDF_FontCache {
public:
    static constexpr std::size_t kCapacity = 30;

    CPDF_FontCache();
    // A cache without a bound, for the parsers of every page of a document.
    static CPDF_FontCache ForDocument();

    // The cached font of the dictionary (same object), or an empty handle.
    CPDF_Font Find(const GLOB_Object& fontDict) const;
    void Add(const CPDF_Font& font);
    void Remove(const GLOB_Object& fontDict);

    std::size_t Size() const { return m_record->entries.size(); }
    // The most fonts the cache holds before it drops one.
    std::size_t Capacity() const { return m_record->capacity; }
    // Entry i's font and hits (for tests and dumps).
    const CPDF_Font& GetFont(std::size_t i) const { return m_record->entries[i].font; }
    std::uint32_t GetHits(std::size_t i) const { return m_record->entries[i].hits; }

private:
    explicit CPDF_FontCache(std::size_t capacity);

    struct Entry {
        std::uint32_t hits = 0;
        CPDF_Font font;
    };
    struct Record {
        std::size_t capacity = kCapacity;
        std::vector<Entry> entries;
    };
    std::shared_ptr<Record> m_record;
};
