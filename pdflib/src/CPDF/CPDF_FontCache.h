#pragma once
// The fonts already built during a parse or an operation, at most 30, most
// found first: a handle on a shared record.
#include <cstdint>
#include <memory>
#include <vector>

#include "CPDF/CPDF_Font.h"

class CPDF_FontCache {
public:
    static constexpr std::size_t kCapacity = 30;

    CPDF_FontCache();

    // The cached font of the dictionary (same object), or an empty handle.
    CPDF_Font Find(const GLOB_Object& fontDict) const;
    void Add(const CPDF_Font& font);
    void Remove(const GLOB_Object& fontDict);

    std::size_t Size() const { return m_record->entries.size(); }
    // Entry i's font and hits (for tests and dumps).
    const CPDF_Font& GetFont(std::size_t i) const { return m_record->entries[i].font; }
    std::uint32_t GetHits(std::size_t i) const { return m_record->entries[i].hits; }

private:
    struct Entry {
        std::uint32_t hits = 0;
        CPDF_Font font;
    };
    struct Record {
        std::vector<Entry> entries;
    };
    std::shared_ptr<Record> m_record;
};
