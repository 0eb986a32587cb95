/*
 * Fills, copies and updates tables of 16-bit words; the constructor and Set reach the core through
 * Write, so a change stays out of tables that shared it.
 */
#include "FONT/FONT_WordTable.h"

#include <cstring>

#include "GLIB/GLIB_Trace.h"

iFONT_WordTableCore& iFONT_WordTableCore::operator=(const iFONT_WordTableCore& other) {
    if (this != &other) {
        Resize(other.GetCount(), 0);
        m_words = other.m_words;
    }
    return *this;
}

void iFONT_WordTableCore::Resize(std::uint16_t count, std::uint16_t fill) {
    m_words.assign(count, 0);
    if (count) std::memset(m_words.data(), fill & 0xFF, count * sizeof(std::uint16_t));
}

FONT_WordTable::FONT_WordTable(std::uint16_t count, std::uint16_t fill) { Write().Resize(count, fill); }

void FONT_WordTable::Set(unsigned code, std::uint16_t value) {
    // Code 0x141 selects entry 0x41. The range check comes before Write, so a refused store does
    // not detach the table.
    unsigned index = code & 0xFF;
    if (index >= GetCount()) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "FONT_WordTable: index " << index << " lies outside a table of " << GetCount()
                                                                << " entries");
        return;
    }
    Write().m_words[index] = value;
}
