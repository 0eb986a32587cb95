#pragma once
#include "FILT/FILT_PackedBitsR.h"
#include "FILT/FILT_PackedBitsW.h"

class FILT_FilterBuffer;

// Interleaves several streams of packed samples into one, sample by sample
// in cyclic order of the inputs.
class FILT_MergeBitStream {
public:
    FILT_MergeBitStream();
    ~FILT_MergeBitStream();
    FILT_MergeBitStream(const FILT_MergeBitStream&) = delete;
    FILT_MergeBitStream& operator=(const FILT_MergeBitStream&) = delete;

    void Init(int inputs, int bits, long samplesToMove);
    void Process(FILT_FilterBuffer* inputs, FILT_FilterBuffer& out);
    bool IsFinished() const { return m_finished; }

private:
    void Finish(FILT_FilterBuffer* inputs, FILT_FilterBuffer& out);

    FILT_PackedBitsR* m_readers = nullptr;
    FILT_PackedBitsW m_writer;
    int m_count = 0;
    int m_bits = 1;
    int m_next = 0;
    long m_left = -1;
    bool m_finished = false;
};
