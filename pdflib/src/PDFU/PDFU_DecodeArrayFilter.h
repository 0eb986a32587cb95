#pragma once
// Base of the filters that apply a Decode array to whole pixels of image
// samples. Pixels are converted in runs of as many whole pixels as the input
// and the output allow; a pixel split across calls goes through the tuple
// buffers' stores.
#include "CPDF/CPDF_DecodeArray.h"
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_TupleBufferR.h"
#include "FILT/FILT_TupleBufferW.h"

class PDFU_DecodeArrayFilter : public FILT_Filter {
public:
    PDFU_DecodeArrayFilter(const CPDF_DecodeArray& decode, int bitsPerComponent);
    ~PDFU_DecodeArrayFilter() override;

    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    virtual unsigned InputPixelSize(const CPDF_DecodeArray& decode) const = 0;
    virtual unsigned OutputPixelSize(const CPDF_DecodeArray& decode) const = 0;
    virtual void ConvertPixels(const unsigned char* in, unsigned char* out, const CPDF_DecodeArray& decode,
                               int bitsPerComponent, unsigned count) = 0;

protected:
    CPDF_DecodeArray m_decode;
    int m_bitsPerComponent;
    FILT_TupleBufferR m_reader;
    FILT_TupleBufferW m_writer;
};
