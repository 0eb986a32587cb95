/*
 * Precomputes a table from gray level to class, so classifying a pixel is one lookup of its red
 * byte.
 */
#include "DMRG/DMRG_PixelToDrawTypeIndex.h"

#include <algorithm>
#include <cstring>

// m_factor is computed from m_last, so m_last must stay declared before it in the class.
DMRG_PixelToDrawTypeIndex::DMRG_PixelToDrawTypeIndex(int classes)
    : m_last(static_cast<std::uint8_t>(std::clamp(classes, 2, 256) - 1)), m_factor(1.0 / m_last) {
    for (int v = 0; v < 255; ++v) m_table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v * m_last / 255);
    m_table[255] = m_last;
}

void DMRG_PixelToDrawTypeIndex::MapPixels(const std::uint32_t* pixels, int count, std::uint8_t* classes) const {
    for (int i = 0; i < count; ++i) classes[i] = m_table[(pixels[i] >> 16) & 0xFFu];
}

// With three classes, class 0 gives 0.25 and class 1 gives 0.75.
double DMRG_PixelToDrawTypeIndex::GetClassGray(int cls) const { return (cls + 0.5) * m_factor; }

void DMRG_PixelToDrawTypeIndex::Classify(const std::uint8_t* row, int bitsPerPixel, int count, std::uint8_t* classes) {
    // Other depths cannot be read as 32-bit pixels, so the whole row becomes background.
    if (bitsPerPixel != 32) {
        std::memset(classes, m_last, static_cast<std::size_t>(std::max(count, 0)));
        return;
    }
    // Rows of an image need not be aligned for 32-bit reads.
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(i) * 4, 4);
        MapPixels(&pixel, 1, classes + i);
    }
}
