#pragma once
#include "FILT/FILT_PackedBitsR.h"
#include "FILT/FILT_PackedBitsW.h"

class FILT_FilterBuffer;

// Splits one stream of packed samples into several, sample by sample in
// cyclic order of the outputs.
class FILT_SplitBitStream {
public:
    FILT_SplitBitStream();
    ~FILT_SplitBitStream();
    FILT_SplitBitStream(const FILT_SplitBitStream&) = delete;
    FILT_SplitBitStream& operator=(const FILT_SplitBitStream&) = delete;

    void Init(int outputs, int bits, long samplesToMove);
    void Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs);
    bool IsFinished() const { return m_finished; }

private:
    void Finish(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs);

    FILT_PackedBitsR m_reader;
    FILT_PackedBitsW* m_writers = nullptr;
    int m_count = 0;
    int m_bits = 1;
    int m_next = 0;
    long m_left = -1;
    bool m_finished = false;
};
