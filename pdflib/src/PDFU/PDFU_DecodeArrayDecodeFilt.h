#pragma once
// Turns pixels of one byte per component (the sample's integer value) into
// pixels of one 64-bit float per component, in the machine's byte order,
// through a Decode array.
#include "PDFU/PDFU_DecodeArrayFilter.h"

class PDFU_DecodeArrayDecodeFilt : public PDFU_DecodeArrayFilter {
public:
    PDFU_DecodeArrayDecodeFilt(const CPDF_DecodeArray& decode, int bitsPerComponent);
    ~PDFU_DecodeArrayDecodeFilt() override = default;

    const char* GetName() const override { return "PDFU_DecodeArrayDecodeFilter"; }
    unsigned InputPixelSize(const CPDF_DecodeArray& decode) const override;
    unsigned OutputPixelSize(const CPDF_DecodeArray& decode) const override;
    void ConvertPixels(const unsigned char* in, unsigned char* out, const CPDF_DecodeArray& decode,
                       int bitsPerComponent, unsigned count) override;
};
