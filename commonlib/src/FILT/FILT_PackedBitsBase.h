#pragma once

// Position inside a byte of packed samples of 1, 2, 4 or 8 bits, the first
// sample in the most significant bits, with the masks and shifts of the slots.
class FILT_PackedBitsBase {
public:
    FILT_PackedBitsBase();

    void SetBits(int bits, int firstSample);
    int GetBits() const { return m_bits; }
    int BitOffset() const { return m_slot * m_bits; }
    void SetBitOffset(int offset);

protected:
    unsigned Read(const unsigned char* p) const { return (*p & m_masks[m_slot]) >> m_shifts[m_slot]; }
    void Write(unsigned char* p, unsigned v) const {
        *p = static_cast<unsigned char>((m_masks[m_slot] & (v << m_shifts[m_slot])) | (*p & ~m_masks[m_slot]));
    }
    // Whole samples from the current slot of `cur` up to `end`; a range
    // without limit reports a large count that cannot overflow in bits.
    unsigned SamplesBetween(const unsigned char* cur, const unsigned char* end, bool unlimited) const;

    int m_slot = 0;
    int m_samplesPerByte = 0;
    unsigned char m_masks[8] = {};
    int m_shifts[8] = {};
    int m_bits = 0;
};
