/*
 * Unpacks big-endian samples into 32-bit integers. SetBitsPerSample picks a member routine once,
 * bit by bit for 1, 2, 4 and 12 bits or byte by byte for whole-byte sizes, and Convert calls it
 * through the pointer.
 */
#include "FILT/FILT_FromPackedIntConverter.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_FromPackedIntConverter::FILT_FromPackedIntConverter(int bitsPerSample) { SetBitsPerSample(bitsPerSample); }

void FILT_FromPackedIntConverter::SetBitsPerSample(int bits) {
    switch (bits) {
        case 1:
        case 2:
        case 4:
        case 12:
            m_routine = &FILT_FromPackedIntConverter::UnpackBits;
            break;
        case 8:
        case 16:
        case 24:
        case 32:
            m_routine = &FILT_FromPackedIntConverter::UnpackBytes;
            break;
        default:
            GLIB_TRACE(GLIB_TRACE_ERROR,
                       "FILT_FromPackedIntConverter object cannot be created with " << bits << " bits per Sample.");
            m_routine = nullptr;
            // Returning here keeps the earlier m_bits, so a rejected size shows in IsValid and not
            // in GetBitsPerSample.
            return;
    }
    m_bits = bits;
    m_bytes = bits >= 8 ? bits / 8 : 1;
    std::memset(m_masks, 0, sizeof m_masks);
    if (bits < 8)
        for (int p = 0; p < 8; p += bits) m_masks[p] = static_cast<unsigned char>(((1u << bits) - 1) << (8 - bits - p));
}

void FILT_FromPackedIntConverter::Convert(unsigned count, const unsigned char* src, int bitOffset,
                                          std::int32_t* dest) const {
    if (!m_routine) {
        std::memset(dest, 0, count * sizeof(std::int32_t));
        return;
    }
    (this->*m_routine)(count, src, bitOffset, dest);
}

void FILT_FromPackedIntConverter::UnpackBits(unsigned count, const unsigned char* src, int bitOffset,
                                             std::int32_t* dest) const {
    // Only the offset within a byte counts, so src must already point at the byte holding the
    // first bit.
    unsigned long long bit = static_cast<unsigned>(bitOffset & 7);
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        // At 12 bits, bytes AB CD EF from offset 0 give 0xABC, then 0xDEF starting at bit 12, the
        // middle of the second byte.
        for (int b = 0; b < m_bits; ++b, ++bit) v = (v << 1) | ((static_cast<unsigned>(src[bit >> 3]) >> (7 - (bit & 7))) & 1u);
        dest[i] = static_cast<std::int32_t>(v);
    }
}

// The bit offset is ignored: these samples start on a byte boundary.
void FILT_FromPackedIntConverter::UnpackBytes(unsigned count, const unsigned char* src, int,
                                              std::int32_t* dest) const {
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < m_bytes; ++b) v = (v << 8) | *src++;
        // A 32-bit sample with its top bit set comes out negative, so FF FF FF FF gives -1;
        // narrower samples stay non-negative.
        dest[i] = static_cast<std::int32_t>(v);
    }
}
