#pragma once
// The bitmap interface of the rasteriser: a size, a pixel buffer and a
// cursor, painted pixel by pixel and span by span. Colours come as arrays of
// 16.16 component values in the scale of bytes (255.0 is byte 255); a bitmap
// reads as many values as it has components. Rows outside the bitmap are
// ignored and spans are clipped to its columns; pixel writes at the cursor
// never touch memory outside the buffer.
#include <cstddef>
#include <cstdint>

#include "REND/REND_Fixed.h"
#include "REND/REND_Vertex.h"

class REND_ColorMap;

class REND_Bitmap {
public:
    REND_Bitmap() = default;
    virtual ~REND_Bitmap();

    virtual unsigned char* Buffer() = 0;
    virtual const unsigned char* Buffer() const = 0;
    // Zeroes BufferSize bytes from Buffer.
    virtual void Clear();
    // Writes the colour at the cursor and moves the cursor one pixel right;
    // the cursor runs on into the next row at a row's end.
    virtual void WritePixel(const REND_Fixed* colour) = 0;
    // Paints the columns floor(min(x0, x1)) to floor(max(x0, x1)) of a row.
    virtual void FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) = 0;
    // Paints a row from a to b with their values interpolated per column
    // and turned into colour by the map.
    virtual void FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                                      const REND_ColorMap& map) = 0;
    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // Nothing outside the bitmap; else MoveTo and WritePixel.
    virtual void SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) = 0;
    // Moves the cursor one pixel right without writing.
    virtual void Advance() = 0;
    // The number of pixel bytes.
    virtual std::size_t BufferSize() const = 0;
    // How many values of a colour array a painting call reads.
    virtual int ColourValues() const = 0;

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

protected:
    REND_Bitmap(const REND_Bitmap&) = default;
    REND_Bitmap& operator=(const REND_Bitmap&) = default;

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
