#pragma once
// The constant glyph-name data shared by every face: the standard names (the
// Compact Font Format's standard strings, id = SID), the extra names (ids
// from 65000), the four standard Latin encodings, the Macintosh glyph order
// and the Unicode correspondence of the names.
#include <cstdint>

constexpr int kFONT_StandardNameCount = 391;
constexpr int kFONT_ExtraNameCount = 421;
constexpr std::uint16_t kFONT_FirstExtraID = 65000;
constexpr std::uint16_t kFONT_NoName = 0xFFFF;

extern const char* const kFONT_StandardNames[kFONT_StandardNameCount];
extern const char* const kFONT_ExtraNames[kFONT_ExtraNameCount];

// Encodings by name, 256 entries each (null for an unused code); numbered
// 1 Standard, 2 MacRoman, 3 WinAnsi, 4 MacExpert.
extern const char* const* const kFONT_EncodingNames[4];

// The 258 names of the Macintosh glyph order.
extern const char* const kFONT_MacGlyphNames[258];

struct iFONT_UnicodeName {
    std::uint32_t unicode;
    const char* name;
};
extern const iFONT_UnicodeName kFONT_UnicodeNames[];
extern const int kFONT_UnicodeNameCount;
