/*
 * Walks a byte range sample by sample and reports progress in whole bytes, so the owner of a
 * buffer can attach a range, read, and then consume what TakeConsumed returns.
 */
#include "FILT/FILT_PackedBitsR.h"

#include <cstring>

FILT_PackedBitsR::FILT_PackedBitsR() { Attach(nullptr, -1); }

FILT_PackedBitsR::FILT_PackedBitsR(const unsigned char* data, int bits, int firstSample, long length) {
    Setup(data, bits, firstSample, length);
}

FILT_PackedBitsR::~FILT_PackedBitsR() = default;

void FILT_PackedBitsR::Setup(const unsigned char* data, int bits, int firstSample, long length) {
    SetBits(bits, firstSample);
    Attach(data, length);
}

// The slot is left alone, so reading goes on inside a byte that is attached again.
void FILT_PackedBitsR::Attach(const unsigned char* data, long length) {
    m_cur = m_mark = data;
    m_unlimited = length < 0;
    m_end = m_unlimited ? data : data + length;
}

// The caller must keep count within SamplesRemaining.
void FILT_PackedBitsR::GetSamples(unsigned char* dest, unsigned count) {
    if (m_samplesPerByte == 1) {
        std::memcpy(dest, m_cur, count);
        m_cur += count;
        return;
    }
    for (unsigned i = 0; i < count; ++i) dest[i] = static_cast<unsigned char>(GetSample());
}

unsigned FILT_PackedBitsR::SamplesRemaining() const { return SamplesBetween(m_cur, m_end, m_unlimited); }

// A byte still being read is not counted until its last sample is taken or SkipToByte passes it.
unsigned FILT_PackedBitsR::TakeConsumed() {
    const unsigned n = static_cast<unsigned>(m_cur - m_mark);
    m_mark = m_cur;
    return n;
}

void FILT_PackedBitsR::SkipToByte() {
    if (BitOffset() != 0) {
        ++m_cur;
        m_slot = 0;
    }
}
