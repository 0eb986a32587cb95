#pragma once
#include "FILT/FILT_Filter.h"

// Run-length decoding (see FILT_RunLengthEncode for the format). Data that
// ends inside a run or a literal is an error (code 1130005).
class FILT_RunLengthDecode : public FILT_Filter {
public:
    FILT_RunLengthDecode();
    ~FILT_RunLengthDecode() override;
    const char* GetName() const override { return "FILT_RunLengthDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    enum State { NotStarted, ExpectLength, ExpectRunByte, WritingRun, CopyingLiteral, Finished, Error };
    [[noreturn]] void ThrowTruncated(FILT_FilterBuffer& in);

    State m_state = NotStarted;
    unsigned char m_count = 0;
    unsigned char m_byte = 0;
};
