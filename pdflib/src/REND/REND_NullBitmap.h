#pragma once
// A bitmap with a size and no pixels: painting into it does nothing. The
// clip-path graphics paints into one when only the outline of the painted
// area is wanted.
#include "REND/REND_Bitmap.h"

class REND_NullBitmap : public REND_Bitmap {
public:
    REND_NullBitmap() = default;
    ~REND_NullBitmap() override;

    void SetSize(std::int32_t width, std::int32_t height);

    unsigned char* Buffer() override { return nullptr; }
    const unsigned char* Buffer() const override { return nullptr; }
    void Clear() override {}
    void WritePixel(const REND_Fixed*) override {}
    void FillSpan(std::int32_t, REND_Fixed, REND_Fixed, const REND_Fixed*) override {}
    void FillSpanInterpolated(std::int32_t, const REND_Vertex&, const REND_Vertex&, const REND_ColorMap&) override {}
    void MoveTo(std::int32_t, std::int32_t) override {}
    void SetPixel(std::int32_t, std::int32_t, const REND_Fixed*) override {}
    void Advance() override {}
    std::size_t BufferSize() const override { return 0; }
    int ColourValues() const override { return 0; }
};
