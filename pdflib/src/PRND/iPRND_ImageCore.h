#pragma once
// The pixel store behind a PRND_Image: size in use, bits per pixel, and the
// operations of a platform bitmap.
#include <cstddef>
#include <cstdint>

#include "WIN32/WIN32_Types.h"

class iPRND_ImageCore {
public:
    iPRND_ImageCore() = default;
    iPRND_ImageCore(const iPRND_ImageCore&) = delete;
    iPRND_ImageCore& operator=(const iPRND_ImageCore&) = delete;
    virtual ~iPRND_ImageCore();

    // Keeps the pixel store when it is large enough and force is false;
    // otherwise makes a new one of exactly width x height.
    virtual void Resize(std::uint32_t width, std::uint32_t height, bool forceNew);
    // Fills the size in use with white (every byte 0xFF); an image without a
    // pixel store is left alone.
    virtual void BeginDraw();
    // The platform bitmap handle of the pixel store (0 without one).
    virtual HBITMAP GetDC() const = 0;
    // Address of the first byte of the top row (null without a pixel store).
    virtual std::uint8_t* LockBits() = 0;
    virtual void UnlockBits() = 0;
    virtual std::uint32_t GetCapacityWidth() const = 0;
    virtual std::uint32_t GetCapacityHeight() const = 0;
    virtual std::size_t GetBufferSize() const = 0;
    virtual std::uint32_t GetStride() const = 0;
    virtual void Allocate() = 0;
    virtual void Free() = 0;

    void Create(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel);

    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    std::uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }

protected:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_bitsPerPixel = 32;
};
