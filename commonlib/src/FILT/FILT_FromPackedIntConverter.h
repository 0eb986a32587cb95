#pragma once
#include <cstdint>

// Unpacks samples of 1, 2, 4, 8, 12, 16, 24 or 32 bits, most significant
// bits first, into 32-bit integers.
class FILT_FromPackedIntConverter {
public:
    explicit FILT_FromPackedIntConverter(int bitsPerSample);
    void SetBitsPerSample(int bits);
    int GetBitsPerSample() const { return m_bits; }
    bool IsValid() const { return m_routine != nullptr; }
    // A converter whose size was rejected writes zeros.
    void Convert(unsigned count, const unsigned char* src, int bitOffset, std::int32_t* dest) const;

private:
    using Routine = void (FILT_FromPackedIntConverter::*)(unsigned, const unsigned char*, int, std::int32_t*) const;
    void UnpackBits(unsigned count, const unsigned char* src, int bitOffset, std::int32_t* dest) const;
    void UnpackBytes(unsigned count, const unsigned char* src, int bitOffset, std::int32_t* dest) const;

    int m_bits = 8;
    int m_bytes = 1;
    unsigned char m_masks[8] = {};
    Routine m_routine = nullptr;
};
