/*
 * Translates between glyph names, 16-bit name ids and Unicode values. The sorted index, the
 * encoding tables and the Unicode tables are function-local statics, built on first use and then
 * shared read-only. Names added by a font program live in one table object, whose lookups combine
 * them with the built-in lists. The free functions at the end work from the built-in lists alone,
 * so they don't know added names.
 */
#include "FONT/FONT_GlyphNameTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "FONT/iFONT_GlyphNameData.h"

namespace {

bool ByteLess(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// The standard ids sorted by their names, for binary search.
const std::array<std::uint16_t, kFONT_StandardNameCount>& SortedStandardIDs() {
    static const std::array<std::uint16_t, kFONT_StandardNameCount> ids = [] {
        std::array<std::uint16_t, kFONT_StandardNameCount> a{};
        for (int i = 0; i < kFONT_StandardNameCount; ++i) a[static_cast<size_t>(i)] = static_cast<std::uint16_t>(i);
        std::sort(a.begin(), a.end(),
                  [](std::uint16_t x, std::uint16_t y) { return ByteLess(kFONT_StandardNames[x], kFONT_StandardNames[y]); });
        return a;
    }();
    return ids;
}

std::uint16_t FindStandard(const char* name) {
    const auto& ids = SortedStandardIDs();
    auto it = std::lower_bound(ids.begin(), ids.end(), name,
                               [](std::uint16_t id, const char* n) { return ByteLess(kFONT_StandardNames[id], n); });
    if (it != ids.end() && std::strcmp(kFONT_StandardNames[*it], name) == 0) return *it;
    return kFONT_NoName;
}

// The extra names are searched in place, so their array must already be in ByteLess order. A
// name's position gives its id: the one at index 3 gets kFONT_FirstExtraID + 3, so inserting or
// moving a name renumbers others.
std::uint16_t FindExtra(const char* name) {
    const char* const* begin = kFONT_ExtraNames;
    const char* const* end = kFONT_ExtraNames + kFONT_ExtraNameCount;
    const char* const* it = std::lower_bound(begin, end, name, ByteLess);
    if (it != end && std::strcmp(*it, name) == 0)
        return static_cast<std::uint16_t>(kFONT_FirstExtraID + (it - begin));
    return kFONT_NoName;
}

// A name present in both lists gets its standard id.
std::uint16_t BuiltinID(const char* name) {
    std::uint16_t id = FindStandard(name);
    return id != kFONT_NoName ? id : FindExtra(name);
}

struct EncodingTables {
    std::uint16_t ids[4][256];
    std::uint16_t mac[258];
};

const EncodingTables& Tables() {
    static const EncodingTables tables = [] {
        EncodingTables t{};
        for (int e = 0; e < 4; ++e)
            for (int c = 0; c < 256; ++c) {
                const char* n = kFONT_EncodingNames[e][c];
                // Only an empty position becomes 0; a name found in neither list would be stored
                // as kFONT_NoName.
                t.ids[e][c] = n ? BuiltinID(n) : 0;
            }
        for (int i = 0; i < 258; ++i) t.mac[i] = BuiltinID(kFONT_MacGlyphNames[i]);
        return t;
    }();
    return tables;
}

// The Unicode correspondence as (unicode, id) sorted both ways.
struct UnicodeTables {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> byUnicode;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> byID;
};

const UnicodeTables& Unicodes() {
    static const UnicodeTables tables = [] {
        UnicodeTables t;
        for (int i = 0; i < kFONT_UnicodeNameCount; ++i) {
            std::uint16_t id = BuiltinID(kFONT_UnicodeNames[i].name);
            t.byUnicode.emplace_back(kFONT_UnicodeNames[i].unicode, id);
            t.byID.emplace_back(id, kFONT_UnicodeNames[i].unicode);
        }
        // Pairs compare by value, then by id, which puts the lowest id first among the names
        // sharing a value.
        std::sort(t.byUnicode.begin(), t.byUnicode.end());
        // A name with two values answers with the one outside the private use
        // area (fi is U+FB01 rather than U+F001), else the smaller.
        auto rank = [](const std::pair<std::uint16_t, std::uint32_t>& p) {
            bool privateUse = p.second >= 0xE000 && p.second <= 0xF8FF;
            // False sorts before true, so for fi the key (id, false, 0xFB01) precedes (id, true,
            // 0xF001) although its value is larger.
            return std::make_tuple(p.first, privateUse, p.second);
        };
        std::sort(t.byID.begin(), t.byID.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
        return t;
    }();
    return tables;
}

}  // namespace

void FONT_GlyphNameTable::Init() {
    m_nextID = kFirstAddedID;
    m_added.clear();
    m_lastName.clear();
}

// The next id is left alone; only Init starts the numbering at 391 again.
void FONT_GlyphNameTable::Destroy() {
    m_added.clear();
    m_lastName.clear();
}

std::uint16_t FONT_GlyphNameTable::Add(const std::string& name) {
    // The counter is wider than an id and stops at 65000, so 64999 is the last id given and the
    // cast below loses nothing.
    if (m_nextID >= kFirstExtraID) return kNoName;
    std::uint16_t id = static_cast<std::uint16_t>(m_nextID++);
    m_added[name] = id;
    return id;
}

std::uint16_t FONT_GlyphNameTable::Find(const std::string& name) const {
    std::uint16_t id = FindStandard(name.c_str());
    if (id != kNoName) return id;
    // Coming before the extra names, an added name hides an extra name of the same text, but can't
    // hide a standard one.
    auto it = m_added.find(name);
    if (it != m_added.end()) return it->second;
    return FindExtra(name.c_str());
}

const char* FONT_GlyphNameTable::GetName(std::uint16_t id) {
    if (id < kFirstAddedID) return kFONT_StandardNames[id];
    if (id >= kFirstExtraID && id <= kLastExtraID) return kFONT_ExtraNames[id - kFirstExtraID];
    // Must follow the extra range test, since the counter never passes 65000 and those ids would
    // all be turned away here.
    if (id >= m_nextID) return nullptr;
    // The map is keyed by name, so finding an id takes a linear scan. An id replaced by a later
    // Add of the same name matches no entry and ends in null.
    for (const auto& entry : m_added) {
        if (entry.second == id) {
            m_lastName = entry.first;
            return m_lastName.c_str();
        }
    }
    return nullptr;
}

const std::uint16_t* FONT_GetStandardEncoding(int number) {
    if (number < 1 || number > 4) return nullptr;
    return Tables().ids[number - 1];
}

std::uint16_t FONT_GetMacGlyphNameID(int index) {
    if (index < 0 || index > 257) return 0;
    return Tables().mac[index];
}

std::uint16_t FONT_UnicodeToNameID(std::uint32_t unicode) {
    const auto& v = Unicodes().byUnicode;
    // Id 0 makes the smallest possible pair for this value, so the search lands on its first
    // entry: with (0x41, 34) and (0x41, 500) it would return 34.
    auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(unicode, std::uint16_t{0}));
    return (it != v.end() && it->first == unicode) ? it->second : 0;
}

std::uint32_t FONT_NameIDToUnicode(std::uint16_t id) {
    const auto& v = Unicodes().byID;
    // Comparing ids alone stops at the first entry of the id, the one the rank order prefers.
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const auto& e, std::uint16_t k) { return e.first < k; });
    return (it != v.end() && it->first == id) ? it->second : 0;
}

const char* FONT_GetBuiltinGlyphName(std::uint16_t id) {
    if (id < FONT_GlyphNameTable::kFirstAddedID) return kFONT_StandardNames[id];
    if (id >= FONT_GlyphNameTable::kFirstExtraID && id <= FONT_GlyphNameTable::kLastExtraID)
        return kFONT_ExtraNames[id - FONT_GlyphNameTable::kFirstExtraID];
    return nullptr;
}
