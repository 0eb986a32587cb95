#pragma once
// A shared handle on a 32-bit image in a device-independent bitmap section.
// Copies share the pixels; the handle always holds an image.
#include "PRND/iPRND_ImageCore.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class PRND_Image {
public:
    PRND_Image();  // a new image without pixels, 32 bits per pixel

    void Create(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) {
        m_core->Create(width, height, bitsPerPixel);
    }
    void Resize(std::uint32_t width, std::uint32_t height, bool forceNew) { m_core->Resize(width, height, forceNew); }
    void BeginDraw() { m_core->BeginDraw(); }
    HBITMAP GetDC() const { return m_core->GetDC(); }
    std::uint8_t* LockBits() { return m_core->LockBits(); }
    void UnlockBits() { m_core->UnlockBits(); }
    std::uint32_t GetCapacityWidth() const { return m_core->GetCapacityWidth(); }
    std::uint32_t GetCapacityHeight() const { return m_core->GetCapacityHeight(); }
    std::size_t GetBufferSize() const { return m_core->GetBufferSize(); }
    std::uint32_t GetStride() const { return m_core->GetStride(); }
    std::uint32_t GetWidth() const { return m_core->GetWidth(); }
    std::uint32_t GetHeight() const { return m_core->GetHeight(); }
    std::uint32_t GetBitsPerPixel() const { return m_core->GetBitsPerPixel(); }

    // True when both handles share one image.
    bool IsSameImage(const PRND_Image& other) const { return m_core == other.m_core; }

private:
    TMPL_ReferenceCountPointer<iPRND_ImageCore> m_core;
};
