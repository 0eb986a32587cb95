#pragma once
#include <cstdint>
#include <vector>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_PackedBitsR.h"
#include "FILT/FILT_PackedBitsW.h"

// Colour-key mask: one mask bit per pixel, 1 where every component of the
// pixel lies in its key range [minimum, maximum]. Input and mask rows start
// on whole bytes.
class FILT_ColorMask : public FILT_Filter {
public:
    FILT_ColorMask();
    FILT_ColorMask(int rows, int pixelsPerRow, int bitsPerComponent, const std::vector<std::int32_t>& ranges);
    ~FILT_ColorMask() override;

    void SetMask(int rows, int pixelsPerRow, int bitsPerComponent, const std::vector<std::int32_t>& ranges);

    const char* GetName() const override { return "FILT_ColorMask"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    void Account(FILT_FilterBuffer& in, FILT_FilterBuffer& out);
    void Finish(FILT_FilterBuffer& in, FILT_FilterBuffer& out);

    std::uint32_t* m_min = nullptr;
    std::uint32_t* m_max = nullptr;
    int m_components = 0;
    int m_component = 0;
    int m_pixelsPerRow = 0;
    int m_column = 0;
    int m_rows = 0;
    int m_bits = 8;
    FILT_PackedBitsR m_reader;
    FILT_PackedBitsW m_writer;
    bool m_match = true;
    // The mask byte being filled; kept here because a window's free space is
    // not the filter's between calls.
    unsigned char m_partial = 0;
    bool m_finished = false;
};
