#pragma once
// The record behind FONT_WordTable: a count and that many 16-bit words.
#include <cstdint>
#include <vector>

class iFONT_WordTableCore {
public:
    iFONT_WordTableCore() = default;
    iFONT_WordTableCore(const iFONT_WordTableCore& other) = default;
    iFONT_WordTableCore& operator=(const iFONT_WordTableCore& other);

    // Allocates count entries and sets every byte of them to the low byte of
    // fill, so a fill of 0xFFFF gives 0xFFFF entries and 0x1234 gives 0x3434.
    void Resize(std::uint16_t count, std::uint16_t fill);
    bool operator==(const iFONT_WordTableCore& other) const { return m_words == other.m_words; }

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_words.size()); }
    std::vector<std::uint16_t> m_words;
};
