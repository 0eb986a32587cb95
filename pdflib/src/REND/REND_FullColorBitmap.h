#pragma once
// n components of 8 bits per pixel, the sample layout of an 8-bit image:
// rows top to bottom of width * n bytes, pixel (x, y) at (x + y * width) * n
// with its components in order. A colour value c becomes the byte
// clamp((c + 0x8000) >> 16, 0, 255).
#include <cstdint>

#include "REND/REND_Bitmap.h"
#include "REND/REND_BufferHolder.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class REND_FullColorBitmap : public REND_Bitmap {
public:
    REND_FullColorBitmap();
    ~REND_FullColorBitmap() override;
    REND_FullColorBitmap(const REND_FullColorBitmap&) = delete;
    REND_FullColorBitmap& operator=(const REND_FullColorBitmap&) = delete;

    // As REND_OneBitBitmap::Allocate with the component count in place of
    // the polarity; the cursor goes to the buffer start.
    void Allocate(std::int32_t width, std::int32_t height, std::int32_t components, int force, std::uint32_t extra);

    unsigned char* Buffer() override;
    const unsigned char* Buffer() const override;
    void WritePixel(const REND_Fixed* colour) override;
    void FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) override;
    void FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                              const REND_ColorMap& map) override;
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) override;
    void Advance() override;
    std::size_t BufferSize() const override;
    int ColourValues() const override { return m_components; }

    std::int32_t NumComponents() const { return m_components; }
    // The byte of a colour value.
    static unsigned char ToByte(REND_Fixed value);
    // The first byte of pixel (x, y); null outside the bitmap.
    const unsigned char* PixelAt(std::int32_t x, std::int32_t y) const;

private:
    std::size_t Usable() const;
    // Writes `available` values of colour (0 beyond them) into the pixel at
    // the cursor when it lies inside the buffer, then advances.
    void PutPixel(const REND_Fixed* colour, int available);

    TMPL_ReferenceCountPointer<REND_BufferHolder> m_holder;
    std::int64_t m_cursor = -1;
    std::int32_t m_components = 0;
};
