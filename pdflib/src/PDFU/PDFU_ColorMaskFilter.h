#pragma once
// Drops the pixels that a colour-key mask hides: a pixel of one byte per
// component is dropped when every component lies inside its [min max] pair
// of the mask array; every other pixel is copied unchanged.
#include <string>

#include "FILT/FILT_Filter.h"
#include "GLOB/GLOB_Object.h"

class PDFU_ColorMaskFilter : public FILT_Filter {
public:
    PDFU_ColorMaskFilter(const GLOB_Object& mask, int bitsPerComponent);
    ~PDFU_ColorMaskFilter() override;

    const char* GetName() const override { return "PDFU_ColorMaskFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    // Filters count whole pixels from src into dst; returns the bytes written.
    unsigned FilterPixels(const unsigned char* src, unsigned count, unsigned char* dst) const;
    void ReadMask();

    GLOB_Object m_mask;
    int m_bitsPerComponent;
    std::string m_partial;
    unsigned m_k = 0;
    int m_min[32] = {};
    int m_max[32] = {};
    bool m_maskRead = false;
};
