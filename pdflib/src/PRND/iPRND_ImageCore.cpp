/*
 * Keeps the size in use apart from the capacity of the pixel store, so that an image can shrink
 * and grow again without a new allocation; derived classes supply the store itself.
 */
#include "PRND/iPRND_ImageCore.h"

#include <cstring>

iPRND_ImageCore::~iPRND_ImageCore() = default;

void iPRND_ImageCore::Create(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) {
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    Allocate();
}

void iPRND_ImageCore::Resize(std::uint32_t width, std::uint32_t height, bool forceNew) {
    // With a 200 x 100 store, a request for 150 x 80 changes only the size in use; 201 x 10 needs
    // a new store.
    if (!forceNew && width <= GetCapacityWidth() && height <= GetCapacityHeight()) {
        m_width = width;
        m_height = height;
        return;
    }
    Free();
    m_width = width;
    m_height = height;
    Allocate();
}

void iPRND_ImageCore::BeginDraw() {
    std::uint8_t* bits = LockBits();
    if (!bits) return;
    if (m_width == GetCapacityWidth() && m_height == GetCapacityHeight()) {
        std::memset(bits, 0xFF, GetBufferSize());
    } else {
        const std::size_t stride = GetStride();
        const std::size_t rowBytes = static_cast<std::size_t>(m_bitsPerPixel / 8) * m_width;
        // Rows are stride bytes apart, as the store may be wider than the image; bytes beyond the
        // size in use stay untouched.
        for (std::uint32_t y = 0; y < m_height; ++y) std::memset(bits + y * stride, 0xFF, rowBytes);
    }
    UnlockBits();
}
