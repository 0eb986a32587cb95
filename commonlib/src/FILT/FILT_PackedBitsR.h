/*
 * Unpacks samples at a current byte and slot, with a mark that separates bytes already reported
 * from new ones.
 */
#pragma once
#include "FILT/FILT_PackedBitsBase.h"

// Reads packed samples from a byte range. A length of -1 means no limit.
class FILT_PackedBitsR : public FILT_PackedBitsBase {
public:
    FILT_PackedBitsR();
    FILT_PackedBitsR(const unsigned char* data, int bits, int firstSample, long length);
    virtual ~FILT_PackedBitsR();

    void Setup(const unsigned char* data, int bits, int firstSample, long length);
    void Attach(const unsigned char* data, long length);

    // Does not check the end. With 4-bit samples, the byte 0xA7 gives 10, then 7, and the pointer
    // moves after the second.
    unsigned GetSample() {
        if (m_samplesPerByte == 1) return *m_cur++;
        const unsigned v = Read(m_cur);
        if (++m_slot == m_samplesPerByte) {
            m_slot = 0;
            ++m_cur;
        }
        return v;
    }
    void GetSamples(unsigned char* dest, unsigned count);
    unsigned SamplesRemaining() const;
    unsigned TakeConsumed();
    void SkipToByte();
    const unsigned char* GetPointer() const { return m_cur; }

private:
    const unsigned char* m_cur = nullptr;
    // Start of the bytes not yet reported by TakeConsumed; never beyond m_cur.
    const unsigned char* m_mark = nullptr;
    const unsigned char* m_end = nullptr;
    bool m_unlimited = true;
};
