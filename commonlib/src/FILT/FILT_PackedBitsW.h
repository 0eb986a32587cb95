/*
 * Packs samples at a current byte and slot; the caller checks the room with SamplesRemaining, as
 * the put methods do not.
 */
#pragma once
#include "FILT/FILT_PackedBitsBase.h"

// Writes packed samples into a byte range. A length of -1 means no limit.
class FILT_PackedBitsW : public FILT_PackedBitsBase {
public:
    FILT_PackedBitsW();
    FILT_PackedBitsW(unsigned char* data, int bits, int firstSample, long length);
    virtual ~FILT_PackedBitsW();

    void Setup(unsigned char* data, int bits, int firstSample, long length);
    void Attach(unsigned char* data, long length);

    void PutSample(unsigned value) {
        if (m_samplesPerByte == 1) {
            *m_cur++ = static_cast<unsigned char>(value);
            return;
        }
        // Bits of the value above the sample size are dropped, and the other slots of the byte
        // keep their content, so earlier samples survive.
        Write(m_cur, value);
        if (++m_slot == m_samplesPerByte) {
            m_slot = 0;
            ++m_cur;
        }
    }
    void PutSamples(const unsigned char* src, unsigned count);
    unsigned SamplesRemaining() const;
    unsigned TakeProduced();
    void FlushByte();
    unsigned char* GetPointer() const { return m_cur; }

private:
    unsigned char* m_cur = nullptr;
    // Start of the bytes not yet reported by TakeProduced.
    unsigned char* m_mark = nullptr;
    unsigned char* m_end = nullptr;
    bool m_unlimited = true;
    int m_bitsCopy = 8;
};
