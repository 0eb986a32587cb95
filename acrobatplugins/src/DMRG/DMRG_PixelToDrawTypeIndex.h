#pragma once
// Sorts the pixels of a rendered highlight page into n classes by their gray
// level (the red byte of a 32-bit pixel): level v is class v * (n - 1) / 255
// (integer division) below 255, and white (255) is the last class, the
// background. With three classes 0 to 127 are class 0, 128 to 254 class 1.
#include <array>
#include <cstdint>

#include "PRND/PRND_PixelToDrawTypeIndexBase.h"

class DMRG_PixelToDrawTypeIndex : public PRND_PixelToDrawTypeIndexBase {
public:
    // n classes, at least 2.
    explicit DMRG_PixelToDrawTypeIndex(int classes);

    // The class of each 32-bit pixel (blue in bits 0-7, red in 16-23).
    void MapPixels(const std::uint32_t* pixels, int count, std::uint8_t* classes) const;
    std::uint8_t GetBackgroundClass() const { return m_last; }
    // The gray level that a class below the background is painted in, in the
    // middle of the class's levels: (class + 0.5) / (n - 1).
    double GetClassGray(int cls) const;

    void Classify(const std::uint8_t* row, int bitsPerPixel, int count, std::uint8_t* classes) override;
    std::uint8_t GetMaxIndex() const override { return m_last; }

private:
    std::uint8_t m_last;
    double m_factor;
    std::array<std::uint8_t, 256> m_table{};
};
