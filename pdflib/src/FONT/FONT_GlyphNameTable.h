#pragma once
// Glyph-name identifiers shared by every face and font. Ids 0 to 390 are the
// standard names (the Compact Font Format's standard strings, so an id is a
// SID), 391 and up the names one font program brings with it, numbered in the
// order they were added, 65000 to 65420 the extra names, 0xFFFF no name.
// One table exists per loaded font program that names its glyphs and one per
// stub face.
#include <cstdint>
#include <map>
#include <string>

class FONT_GlyphNameTable {
public:
    static constexpr std::uint16_t kNoName = 0xFFFF;
    static constexpr std::uint16_t kFirstAddedID = 391;
    static constexpr std::uint16_t kFirstExtraID = 65000;
    static constexpr std::uint16_t kLastExtraID = 65420;

    FONT_GlyphNameTable() { Init(); }
    ~FONT_GlyphNameTable() { Destroy(); }
    FONT_GlyphNameTable(const FONT_GlyphNameTable&) = delete;
    FONT_GlyphNameTable& operator=(const FONT_GlyphNameTable&) = delete;

    // Next id 391, no added names, empty last name.
    void Init();
    // Releases the added names and the last name.
    void Destroy();

    // Gives the name the next id and returns it. A name already added takes
    // the new id (its old id then names nothing). Built-in names are not
    // consulted. Once the next id would reach the extra names' range nothing
    // is added any more and the result is kNoName.
    std::uint16_t Add(const std::string& name);
    // The standard names, then the added names, then the extra names;
    // kNoName when the name is nowhere.
    std::uint16_t Find(const std::string& name) const;
    // The name of an id, or null; an added name is returned through the last
    // name field and stays valid until the next call on this table.
    const char* GetName(std::uint16_t id);

    std::uint16_t GetNextID() const { return static_cast<std::uint16_t>(m_nextID); }

private:
    std::int32_t m_nextID = kFirstAddedID;
    std::map<std::string, std::uint16_t> m_added;
    std::string m_lastName;
};

// The four standard encodings as 256 name ids each (0 for an unused code):
// 1 StandardEncoding, 2 MacRomanEncoding, 3 WinAnsiEncoding,
// 4 MacExpertEncoding; null for any other number.
const std::uint16_t* FONT_GetStandardEncoding(int number);
// The id of position 0 to 257 of the Macintosh glyph order; 0 above.
std::uint16_t FONT_GetMacGlyphNameID(int index);
// The name id of a Unicode value, 0 when it has none; where several names
// share a value the lowest id answers.
std::uint16_t FONT_UnicodeToNameID(std::uint32_t unicode);
// The Unicode value of a name id (the first when it has two), 0 when none.
std::uint32_t FONT_NameIDToUnicode(std::uint16_t id);
// The text of a built-in id (standard or extra name), null for any other.
const char* FONT_GetBuiltinGlyphName(std::uint16_t id);
