/*
 * Keeps the position of a sample within a byte and the tables to reach it. SetBits must come
 * before SetBitOffset, which checks against the current sample size.
 */
#include "FILT/FILT_PackedBitsBase.h"

#include <climits>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_PackedBitsBase::FILT_PackedBitsBase() { SetBits(8, 0); }

void FILT_PackedBitsBase::SetBits(int bits, int firstSample) {
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        GLIB_FATAL("FILT_PackedBits classes only support 1, 2, 4, and 8 bits per component, not " << bits);
    m_bits = bits;
    const int n = 8 / bits;
    // The tables depend on the sample size alone. For 2 bits the shifts are 6, 4, 2, 0 and the
    // masks 0xC0, 0x30, 0x0C, 0x03.
    if (n != m_samplesPerByte) {
        m_samplesPerByte = n;
        for (int i = 0; i < n; ++i) {
            m_shifts[i] = bits * (n - i - 1);
            m_masks[i] = static_cast<unsigned char>(((1u << bits) - 1) << m_shifts[i]);
        }
    }
    // The second modulo wraps negative positions: -1 with 4 samples per byte gives slot 3.
    m_slot = ((firstSample % n) + n) % n;
}

void FILT_PackedBitsBase::SetBitOffset(int offset) {
    const int inByte = ((offset % 8) + 8) % 8;
    if (inByte % m_bits != 0)
        GLIB_FATAL("Must specify an alignment that is a multiple of the number of bits per int (" << m_bits
                                                                                                << "), not " << inByte);
    m_slot = inByte / m_bits;
}

unsigned FILT_PackedBitsBase::SamplesBetween(const unsigned char* cur, const unsigned char* end, bool unlimited) const {
    if (unlimited) return UINT_MAX / 8;
    if (end <= cur) return 0;
    // Three bytes of 2-bit samples from slot 1 give (24 - 2) / 2 = 11.
    return static_cast<unsigned>(((end - cur) * 8 - BitOffset()) / m_bits);
}
