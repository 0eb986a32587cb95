/*
 * Writes the low bits of each integer sample to a byte stream, high bits first. SetBitsPerSample
 * picks the routine that Convert calls: PackBits for sizes that can start or end inside a byte,
 * PackBytes for whole-byte sizes. Both take the samples as unsigned, so negative values are cut to
 * their low bits.
 */
#include "FILT/FILT_ToPackedIntConverter.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_ToPackedIntConverter::FILT_ToPackedIntConverter(int bitsPerSample) { SetBitsPerSample(bitsPerSample); }

void FILT_ToPackedIntConverter::SetBitsPerSample(int bits) {
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 12:
            m_routine = &FILT_ToPackedIntConverter::PackBits;
            break;
        case 8:
        case 16:
        case 24:
        case 32:
            m_routine = &FILT_ToPackedIntConverter::PackBytes;
            break;
        default:
            GLIB_FATAL("FILT_ToPackedIntConverter object cannot be created with " << bits << " bits per Sample.");
    }
    m_bits = bits;
    // Only PackBytes uses the byte count, so the 1 that 12 bits yields here has no effect.
    m_bytes = bits >= 8 ? bits / 8 : 1;
    std::memset(m_masks, 0, sizeof m_masks);
    if (bits < 8)
        for (int p = 0; p < 8; p += bits) m_masks[p] = static_cast<unsigned char>(((1u << bits) - 1) << (8 - bits - p));
}

void FILT_ToPackedIntConverter::Convert(unsigned count, const std::int32_t* src, unsigned char* dest,
                                        int bitOffset) const {
    (this->*m_routine)(count, src, dest, bitOffset);
}

// 1, 2, 4 and 12 bits: each sample's low bits go into the bits under the
// position, the other bits of the bytes touched are kept.
void FILT_ToPackedIntConverter::PackBits(unsigned count, const std::int32_t* src, unsigned char* dest,
                                         int bitOffset) const {
    // Only the offset within a byte counts, so dest must already point at the byte that holds the
    // first bit.
    unsigned long long bit = static_cast<unsigned>(bitOffset & 7);
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(src[i]);
        // A 12-bit ABC at offset 4 puts A in the low half of dest[0] and BC in dest[1]; the high
        // half of dest[0] keeps its value.
        for (int b = m_bits - 1; b >= 0; --b, ++bit) {
            const unsigned char m = static_cast<unsigned char>(0x80 >> (bit & 7));
            if ((v >> b) & 1)
                dest[bit >> 3] |= m;
            else
                dest[bit >> 3] &= static_cast<unsigned char>(~m);
        }
    }
}

void FILT_ToPackedIntConverter::PackBytes(unsigned count, const std::int32_t* src, unsigned char* dest, int) const {
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(src[i]);
        // Most significant byte first: a 24-bit 0x123456 is stored as 12 34 56. The bit offset is
        // ignored, so samples start at dest itself.
        for (int b = m_bytes - 1; b >= 0; --b) *dest++ = static_cast<unsigned char>(v >> (8 * b));
    }
}
