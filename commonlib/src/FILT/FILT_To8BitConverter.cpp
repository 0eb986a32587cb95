/*
 * Expands packed samples, most significant bit first, into one output byte each. Set chooses a
 * member routine for the sample size and prepares the masks and scale that Scale and Plain read,
 * so Convert only has to call through the stored pointer. Scale and Plain rely on a sample never
 * crossing a byte boundary; Twelve moves in half bytes, and HighByte goes bit by bit for the
 * remaining sizes.
 */
#include "FILT/FILT_To8BitConverter.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_To8BitConverter::FILT_To8BitConverter(int bits) { Set(bits, false); }

FILT_To8BitConverter::~FILT_To8BitConverter() = default;

void FILT_To8BitConverter::Set(int bits, bool raw) {
    if (bits == 1 || bits == 2 || bits == 4) {
        m_bits = bits;
        // For 2 bits the scale is 255 / 3 = 85, so 0, 1, 2, 3 become 0, 85, 170, 255. The division
        // is exact for 1, 2 and 4 bits, so the cast in Scale cuts nothing off.
        m_scale = 255.0 / ((1 << bits) - 1);
        std::memset(m_masks, 0, sizeof m_masks);
        // Indexed by the bit position of the sample: 2 bits give 0xC0, 0x30, 0x0C and 0x03 at 0,
        // 2, 4 and 6. The other entries stay 0, so a start position must be a multiple of the
        // sample size.
        for (int p = 0; p < 8; p += bits) m_masks[p] = static_cast<unsigned char>(((1u << bits) - 1) << (8 - bits - p));
        m_routine = raw ? &FILT_To8BitConverter::Plain : &FILT_To8BitConverter::Scale;
        return;
    }
    if (bits == 12) {
        m_bits = bits;
        m_routine = &FILT_To8BitConverter::Twelve;
        return;
    }
    GLIB_TRACE(GLIB_TRACE_ERROR, "FILT_To8BitConverter object cannot be created with " << bits << " bits per pixel.");
    // Other sizes keep the most significant 8 bits of each sample (8 bits pass
    // unchanged), so the output never depends on a routine set for another size.
    if (bits >= 1 && bits <= 32) {
        m_bits = bits;
        m_routine = &FILT_To8BitConverter::HighByte;
    }
}

void FILT_To8BitConverter::Convert(unsigned count, const unsigned char* src, int bitPosition, unsigned char* dest) const {
    if (m_routine)
        (this->*m_routine)(count, src, bitPosition, dest);
    else
        std::memset(dest, 0, count);
}

void FILT_To8BitConverter::Scale(unsigned count, const unsigned char* src, int p, unsigned char* dest) const {
    for (unsigned i = 0; i < count; ++i) {
        const unsigned v = (*src & m_masks[p]) >> (8 - m_bits - p);
        dest[i] = static_cast<unsigned char>(v * m_scale);
        p += m_bits;
        if (p == 8) {
            p = 0;
            ++src;
        }
    }
}

void FILT_To8BitConverter::Plain(unsigned count, const unsigned char* src, int p, unsigned char* dest) const {
    for (unsigned i = 0; i < count; ++i) {
        dest[i] = static_cast<unsigned char>((*src & m_masks[p]) >> (8 - m_bits - p));
        p += m_bits;
        if (p == 8) {
            p = 0;
            ++src;
        }
    }
}

void FILT_To8BitConverter::Twelve(unsigned count, const unsigned char* src, int p, unsigned char* dest) const {
    for (unsigned i = 0; i < count; ++i) {
        if (p == 0) {
            dest[i] = src[0];
            src += 1;
        } else {
            // The sample starts in the low half of src[0]. Bytes AB CD EF hold ABC and DEF: the
            // first gives AB, the second D from CD and E from EF, so DE.
            dest[i] = static_cast<unsigned char>(((src[0] & 0x0F) << 4) | (src[1] >> 4));
            src += 2;
        }
        p = (p + 12) % 8;
    }
}

void FILT_To8BitConverter::HighByte(unsigned count, const unsigned char* src, int p, unsigned char* dest) const {
    // Counts bits from src in 64 bits, as count times 32 bits can exceed an unsigned.
    unsigned long long bit = static_cast<unsigned>(p);
    for (unsigned i = 0; i < count; ++i) {
        unsigned long long v = 0;
        for (int b = 0; b < m_bits; ++b, ++bit) v = (v << 1) | ((src[bit >> 3] >> (7 - (bit & 7))) & 1);
        // Short samples are stretched to the full range: a 3-bit 5 gives 5 * 255 / 7 = 182.
        dest[i] = static_cast<unsigned char>(m_bits >= 8 ? v >> (m_bits - 8) : v * 255 / ((1ull << m_bits) - 1));
    }
}
