#pragma once
#include "FILT/FILT_Filter.h"

// Run-length encoding: a length byte L then data; L 0..127 copies L + 1
// literal bytes, L 129..255 repeats the next byte 257 - L times, 128 ends the
// data. Three or more equal bytes become a repeat run.
class FILT_RunLengthEncode : public FILT_Filter {
public:
    FILT_RunLengthEncode();
    ~FILT_RunLengthEncode() override;
    const char* GetName() const override { return "FILT_RunLengthEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    enum State {
        NotStarted,
        BetweenRuns,
        CollectingLiteral,
        CountingRun,
        LiteralPending,
        RunPending,
        EndPending,
        Finished,
    };
    void AfterWrite();

    State m_state = NotStarted;
    unsigned char m_repeat = 0;
    unsigned char m_last = 0;
    unsigned m_literalCount = 0;
    unsigned char m_literal[132] = {};
};
