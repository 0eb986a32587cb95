/*
 * Packs byte samples into narrower ones: SetBits builds one mask per sample position in a byte,
 * and Convert shifts each sample under its mask and merges it, leaving the neighbouring bits of
 * dest as they were.
 */
#include "FILT/FILT_From8BitConverter.h"

#include "GLIB/GLIB_Trace.h"

void FILT_From8BitConverter::SetBits(int bits) {
    m_bits = bits;
    for (auto& m : m_masks) m = 0;
    m_set = false;
    if (bits != 1 && bits != 2 && bits != 4) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "FILT_From8BitConverter object cannot be created with " << bits << " bits per pixel.");
        return;
    }
    // For 2 bits, top is 0xC0 and the masks at offsets 0, 2, 4 and 6 are 0xC0, 0x30, 0x0C and
    // 0x03.
    unsigned top = (0xFFu << (8 - bits)) & 0xFFu;
    for (int offset = 0; offset < 8; offset += bits) m_masks[offset] = static_cast<unsigned char>(top >> offset);
    m_set = true;
}

void FILT_From8BitConverter::Convert(unsigned count, const unsigned char* src, int bitOffset,
                                     unsigned char* dest) const {
    if (!m_set) return;
    int offset = bitOffset & 7;
    for (unsigned i = 0; i < count; ++i) {
        unsigned m = m_masks[offset];
        unsigned s = src[i];
        *dest = static_cast<unsigned char>((m & (s >> offset)) | (*dest & ~m));
        offset += m_bits;
        if (offset >= 8) {
            ++dest;
            offset -= 8;
        }
    }
}
