/*
 * Works by countdown: the constructor turns the rectangle into byte counts, which ProcessBytes
 * uses up across calls, so a buffer may end anywhere inside a row.
 */
#pragma once
#include <cstdint>

#include "FILT/FILT_Filter.h"

// Cuts a rectangle out of an image of pixel-interleaved rows.
class FILT_RegionFilter : public FILT_Filter {
public:
    FILT_RegionFilter() = default;
    FILT_RegionFilter(int rowWidth, int imageHeight, int pixelBytes, int x, int y, int regionWidth,
                      int regionHeight);
    ~FILT_RegionFilter() override = default;

    const char* GetName() const override { return "FILT_RegionFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    std::uint64_t m_skipBetween = 0;
    std::uint64_t m_rowBytes = 0;
    // Zero means the region is complete and further input is discarded.
    std::uint32_t m_rowsLeft = 0;
    std::uint64_t m_skipLeft = 0;
    std::uint64_t m_rowLeft = 0;
};
