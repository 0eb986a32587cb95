/*
 * Packs samples into a byte range and reports progress in whole bytes. After the last sample,
 * FlushByte must close a partly filled byte before TakeProduced can count it.
 */
#include "FILT/FILT_PackedBitsW.h"

#include <cstring>

FILT_PackedBitsW::FILT_PackedBitsW() { Attach(nullptr, -1); }

FILT_PackedBitsW::FILT_PackedBitsW(unsigned char* data, int bits, int firstSample, long length) {
    Setup(data, bits, firstSample, length);
}

FILT_PackedBitsW::~FILT_PackedBitsW() = default;

void FILT_PackedBitsW::Setup(unsigned char* data, int bits, int firstSample, long length) {
    SetBits(bits, firstSample);
    m_bitsCopy = bits;
    Attach(data, length);
}

// The slot is kept, so the new range must begin with the byte that was left unfinished, its
// earlier samples still in place.
void FILT_PackedBitsW::Attach(unsigned char* data, long length) {
    m_cur = m_mark = data;
    m_unlimited = length < 0;
    m_end = m_unlimited ? data : data + length;
}

void FILT_PackedBitsW::PutSamples(const unsigned char* src, unsigned count) {
    if (m_samplesPerByte == 1) {
        std::memcpy(m_cur, src, count);
        m_cur += count;
        return;
    }
    for (unsigned i = 0; i < count; ++i) PutSample(src[i]);
}

unsigned FILT_PackedBitsW::SamplesRemaining() const { return SamplesBetween(m_cur, m_end, m_unlimited); }

unsigned FILT_PackedBitsW::TakeProduced() {
    const unsigned n = static_cast<unsigned>(m_cur - m_mark);
    m_mark = m_cur;
    return n;
}

// Keeps the k bits already written and clears the rest: with k = 6 the mask keeps the upper six
// bits. At a byte boundary nothing is added.
void FILT_PackedBitsW::FlushByte() {
    const int k = BitOffset();
    if (k != 0) {
        *m_cur = static_cast<unsigned char>(*m_cur & (0xFF << (8 - k)));
        ++m_cur;
        m_slot = 0;
    }
}
