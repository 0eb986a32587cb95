#pragma once
#include <cstdint>

// A cursor that reads or writes samples of 1, 2, 4 or 8 bits in a row of
// packed bytes, the first sample in the most significant bits.
class FILT_BitComponent {
public:
    FILT_BitComponent() = default;
    void Init(unsigned char* data, int bits);
    unsigned Get();
    void Put(unsigned value);
    unsigned char* GetPointer() const { return m_ptr; }

private:
    unsigned char* m_ptr = nullptr;
    int m_slot = 0;
    int m_samplesPerByte = 1;
    unsigned char m_masks[8] = {0xFF};
    int m_shifts[8] = {0};
};
