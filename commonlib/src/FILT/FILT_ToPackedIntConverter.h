/*
 * Declares a packer that is set to one sample size and then serves repeated Convert calls, which
 * change nothing in the object.
 */
#pragma once
#include <cstdint>

// Packs 32-bit integer samples of 1, 2, 4, 8, 12, 16, 24 or 32 bits into
// bytes, most significant bits first.
class FILT_ToPackedIntConverter {
public:
    explicit FILT_ToPackedIntConverter(int bitsPerSample);
    void SetBitsPerSample(int bits);
    int GetBitsPerSample() const { return m_bits; }
    // bitOffset matters for 1, 2, 4 and 12 bits only.
    void Convert(unsigned count, const std::int32_t* src, unsigned char* dest, int bitOffset) const;

private:
    using Routine = void (FILT_ToPackedIntConverter::*)(unsigned, const std::int32_t*, unsigned char*, int) const;
    void PackBits(unsigned count, const std::int32_t* src, unsigned char* dest, int bitOffset) const;
    void PackBytes(unsigned count, const std::int32_t* src, unsigned char* dest, int bitOffset) const;

    int m_bits = 8;
    int m_bytes = 1;
    unsigned char m_masks[8] = {};
    // Set through the constructor by SetBitsPerSample; Convert calls it without a null test.
    Routine m_routine = nullptr;
};
