/*
 * Looks bytes up in a private copy of the table, optionally complementing the results. m_byte and
 * m_index keep the place inside an entry between calls, so an entry may be split over two output
 * buffers. Local pointers run ahead, and the buffers learn of the progress only at the end of
 * ProcessBytes.
 */
#include "FILT/FILT_TableMapper.h"

#include <algorithm>
#include <cstring>

FILT_TableMapper::FILT_TableMapper(const unsigned char* table, int entryCount, int bytesPerEntry, int mode,
                                   bool invert)
    : m_entryCount(std::max(entryCount, 1)),
      m_bytesPerEntry(std::max(bytesPerEntry, 1)),
      m_mode(mode),
      m_invert(invert) {
    const int size = m_entryCount * m_bytesPerEntry;
    m_table = std::make_shared<FILT_FilterBuffer>(size);
    unsigned char* dst = m_table->GetWritePosition();
    std::memset(dst, 0, static_cast<std::size_t>(size));
    // A table given with no entries maps everything to zero bytes.
    if (table && entryCount > 0 && bytesPerEntry > 0)
        std::memcpy(dst, table, static_cast<std::size_t>(entryCount) * static_cast<std::size_t>(bytesPerEntry));
    m_table->Produce(static_cast<unsigned>(size));
}

FILT_TableMapper::~FILT_TableMapper() = default;

void FILT_TableMapper::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const unsigned char* table = m_table->GetReadPosition();
    const unsigned char* src = in.GetReadPosition();
    const unsigned char* srcEnd = in.GetWritePosition();
    unsigned char* dst = out.GetWritePosition();
    unsigned char* dstEnd = out.GetCapacityEnd();
    const unsigned last = static_cast<unsigned>(m_entryCount - 1);
    const unsigned char flip = m_invert ? 0xFF : 0x00;
    while (dst < dstEnd) {
        // With 3 bytes per entry and enough entries, mode 1 turns 10 20 30 into the bytes at table
        // offsets 30, 61 and 92; other modes turn 10 alone into offsets 30 to 32.
        if (m_mode == 1 || m_index == 0) {
            if (src == srcEnd) break;
            // Indexed images hold bytes past the end of their palette: they
            // take the last entry.
            m_byte = std::min<unsigned>(*src++, last);
        }
        *dst++ = table[static_cast<unsigned>(m_bytesPerEntry) * m_byte + static_cast<unsigned>(m_index)] ^ flip;
        if (++m_index == m_bytesPerEntry) m_index = 0;
    }
    in.Consume(static_cast<unsigned>(src - in.GetReadPosition()));
    out.Produce(static_cast<unsigned>(dst - out.GetWritePosition()));
    // In expanding modes a half-written entry holds back the end mark, since its other bytes still
    // need output room.
    if (in.IsEndOfData() && in.DataAvailable() == 0 && (m_mode == 1 || m_index == 0)) out.SetEndOfData();
}
