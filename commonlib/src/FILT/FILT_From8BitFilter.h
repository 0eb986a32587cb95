#pragma once
// Packs rows of one-byte samples into 1-, 2- or 4-bit samples, each row
// padded to a whole byte: the inverse of FILT_To8BitFilter.
#include "FILT/FILT_BitTupleBufferW.h"
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_From8BitConverter.h"

class FILT_From8BitFilter : public FILT_Filter {
public:
    FILT_From8BitFilter();
    ~FILT_From8BitFilter() override = default;
    const char* GetName() const override { return "FILT_From8BitFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    void SetFormat(int samplesPerRow, int bits);
    void SetFormat(int width, int components, int bits) { SetFormat(width * components, bits); }

private:
    int m_samplesPerRow = 1;
    int m_samplesLeft = 1;
    FILT_BitTupleBufferW m_tuples;
    FILT_From8BitConverter m_converter;
};
