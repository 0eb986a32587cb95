#pragma once

// Converts packed samples of 1, 2, 4 or 12 bits to one byte per sample:
// 1, 2 and 4-bit values scaled to 0 ... 255 (or kept raw), 12-bit samples
// reduced to their 8 most significant bits.
class FILT_To8BitConverter {
public:
    explicit FILT_To8BitConverter(int bits = 1);
    ~FILT_To8BitConverter();

    void Set(int bits, bool raw);
    int GetBits() const { return m_bits; }
    void Convert(unsigned count, const unsigned char* src, int bitPosition, unsigned char* dest) const;

private:
    using Routine = void (FILT_To8BitConverter::*)(unsigned, const unsigned char*, int, unsigned char*) const;
    void Scale(unsigned count, const unsigned char* src, int p, unsigned char* dest) const;
    void Plain(unsigned count, const unsigned char* src, int p, unsigned char* dest) const;
    void Twelve(unsigned count, const unsigned char* src, int p, unsigned char* dest) const;
    void HighByte(unsigned count, const unsigned char* src, int p, unsigned char* dest) const;

    int m_bits = 1;
    double m_scale = 255.0;
    unsigned char m_masks[8] = {};
    Routine m_routine = nullptr;
};
