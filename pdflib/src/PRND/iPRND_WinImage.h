#pragma once
// An image held in a top-down device-independent bitmap section.
#include "PRND/iPRND_ImageCore.h"

class iPRND_WinImage : public iPRND_ImageCore {
public:
    iPRND_WinImage() = default;
    ~iPRND_WinImage() override;

    HBITMAP GetDC() const override { return m_bitmap; }
    // The bits, with a white fill still deferred written first.
    std::uint8_t* LockBits() override;
    // A 32-bit image whose whole store is in use defers its white fill to the
    // bitmap, so that a drawing over the whole of it writes each pixel once
    // (see WIN32_DeferBitmapFill); otherwise the pixels are filled now.
    void BeginDraw() override;
    void UnlockBits() override {}
    std::uint32_t GetCapacityWidth() const override { return m_capacityWidth; }
    std::uint32_t GetCapacityHeight() const override { return m_capacityHeight; }
    std::size_t GetBufferSize() const override { return m_bufferSize; }
    std::uint32_t GetStride() const override;
    // Throws PRND 1603001 when the section cannot be made; the image then has
    // no pixel store and a capacity of 0 x 0, so nothing draws into it.
    void Allocate() override;
    void Free() override;

private:
    std::uint8_t* m_bits = nullptr;
    HBITMAP m_bitmap = 0;
    std::size_t m_bufferSize = 0;
    std::uint32_t m_capacityWidth = 0;
    std::uint32_t m_capacityHeight = 0;
    std::uint32_t m_stride = 0;
};
