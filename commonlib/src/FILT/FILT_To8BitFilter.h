#pragma once
#include "FILT/FILT_BitTupleBufferR.h"
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_To8BitConverter.h"

// Widens rows of 1, 2, 4 or 12-bit samples to one byte per sample; each
// input row starts on a byte boundary.
class FILT_To8BitFilter : public FILT_Filter {
public:
    FILT_To8BitFilter();
    ~FILT_To8BitFilter() override = default;

    // Samples per row below 1: the input has no row padding.
    void SetFormat(int samplesPerRow, int bitsPerSample, bool raw);

    const char* GetName() const override { return "FILT_To8BitFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    unsigned m_samplesPerRow = 0;
    unsigned m_samplesLeft = 0;
    FILT_BitTupleBufferR m_reader;
    FILT_To8BitConverter m_converter;
};
