#pragma once
#include "FILT/FILT_Filter.h"

// Decodes hexadecimal digit pairs; white space is skipped, ">" ends the data
// (a lone final digit counts as its high nibble).
class FILT_ASCIIHexDecode : public FILT_Filter {
public:
    FILT_ASCIIHexDecode();
    ~FILT_ASCIIHexDecode() override;
    const char* GetName() const override { return "FILT_ASCIIHexDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    int m_state = 0;  // 0 decoding, 1 finished, 2 error
    unsigned char m_byte = 0;
    int m_digits = 0;
};
