#pragma once
// One bit per pixel: a coverage mask or a one-bit image. Rows top to bottom
// of (width + 7) >> 3 bytes, most significant bit first; a set bit is a
// painted pixel. Copies share the pixel store (its holder is counted); the
// polarity is kept for the bitmap's users and not read here.
#include <cstdint>

#include "REND/REND_Bitmap.h"
#include "REND/REND_BufferHolder.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class REND_OneBitBitmap : public REND_Bitmap {
public:
    REND_OneBitBitmap();
    // Shares the other's pixel store; copies size, cursor and polarity.
    REND_OneBitBitmap(const REND_OneBitBitmap& other);
    REND_OneBitBitmap& operator=(const REND_OneBitBitmap& other);
    ~REND_OneBitBitmap() override;

    // Sets the size and polarity. The store is kept (contents too) when
    // force is not 1 and it holds BufferSize + extra bytes; otherwise a
    // fresh, uninitialised store of that size replaces it. Negative sizes
    // count as 0.
    void Allocate(std::int32_t width, std::int32_t height, int force, std::int32_t polarity, std::uint32_t extra);

    unsigned char* Buffer() override;
    const unsigned char* Buffer() const override;
    void Clear() override;
    void WritePixel(const REND_Fixed* colour) override;
    void FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) override;
    void FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                              const REND_ColorMap& map) override;
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) override;
    void Advance() override;
    std::size_t BufferSize() const override;
    int ColourValues() const override { return 1; }

    std::int32_t Polarity() const { return m_polarity; }
    void SetPolarity(std::int32_t polarity) { m_polarity = polarity; }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(m_width) + 7) >> 3; }
    // Whether pixel (x, y) is set; false outside the bitmap.
    bool GetPixel(std::int32_t x, std::int32_t y) const;
    // Whether two bitmaps share one pixel store.
    bool SharesBufferWith(const REND_OneBitBitmap& other) const { return m_holder == other.m_holder; }

private:
    // The bytes that really exist: BufferSize bounded by the store.
    std::size_t Usable() const;
    void PutBit(bool set);

    TMPL_ReferenceCountPointer<REND_BufferHolder> m_holder;
    std::int64_t m_cursorByte = 0;
    std::int32_t m_cursorBit = 0;
    std::int32_t m_polarity = 0;
};
