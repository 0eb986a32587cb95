#pragma once
#include <cstdint>

#include "FILT/FILT_Filter.h"

// Decodes base-85 groups ("z" for four zero bytes) until the end marker "~>";
// white space is skipped. A final partial group of k digits gives k - 1
// bytes. A group whose value does not fit in 32 bits is an error.
class FILT_ASCII85Decode : public FILT_Filter {
public:
    FILT_ASCII85Decode();
    ~FILT_ASCII85Decode() override;
    const char* GetName() const override { return "FILT_ASCII85Decode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    void FinishPartialGroup(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    [[noreturn]] void ThrowTooLarge(FILT_FilterBuffer& in);
    void WriteValue(FILT_FilterBuffer& out, unsigned count);

    int m_digits = 0;
    std::uint64_t m_value = 0;  // wide enough to see a group above 2^32 - 1
    int m_state = 0;            // 0 decoding, 1 after "~", 2 finished, 3 error
};
