#pragma once
// The table of 16-bit words by one-byte character code in which a simple
// font keeps the glyph of each code: a copy-on-write handle on a shared core.
#include <cstdint>

#include "FONT/iFONT_WordTableCore.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class FONT_WordTable : public TMPL_RefCountPrivateBase<iFONT_WordTableCore> {
public:
    FONT_WordTable(std::uint16_t count = 256, std::uint16_t fill = 0xFFFF);

    std::uint16_t GetCount() const { return Read().GetCount(); }
    // The entry at an index below the count.
    std::uint16_t operator[](int index) const { return Read().m_words[static_cast<std::size_t>(index)]; }
    std::uint16_t Get(int index) const { return (*this)[index]; }
    // Stores at the index given by the code's low byte, detaching first. An
    // index the table does not hold is refused (nothing changes).
    void Set(unsigned code, std::uint16_t value);
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }
    bool operator==(const FONT_WordTable& other) const { return Read() == other.Read(); }
};
