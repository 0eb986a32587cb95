#pragma once
#include <cstdint>

#include "FILT/FILT_Filter.h"

// Keeps the samples at columns 0, h, 2h, ... of rows 0, v, 2v, ... of an
// image of width x height samples of a fixed size in bytes.
class FILT_SubSampler : public FILT_Filter {
public:
    FILT_SubSampler(int width, int height, int sampleSize, int hStep, int vStep);
    ~FILT_SubSampler() override = default;

    const char* GetName() const override { return "FILT_SubSampler"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    using Step = bool (FILT_SubSampler::*)(FILT_FilterBuffer&, FILT_FilterBuffer&);
    bool Pick(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    bool Skip(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    bool CopyFirst(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    bool Finish(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    void SampleDone();
    bool SkipPending(FILT_FilterBuffer& in);

    std::uint32_t m_samplesPerRow = 0;
    std::uint32_t m_rows = 0;
    std::uint64_t m_stride = 0;
    std::uint32_t m_sampleSize = 0;
    std::uint64_t m_skipBetween = 0;
    std::uint64_t m_skipAfterRow = 0;
    std::uint32_t m_samplesLeft = 0;
    std::uint32_t m_rowsLeft = 0;
    std::uint64_t m_skipLeft = 0;
    std::uint32_t m_copyLeft = 0;
    Step m_step = &FILT_SubSampler::Pick;
};
