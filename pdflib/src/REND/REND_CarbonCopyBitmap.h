#pragma once
// Forwards every painting operation to a target bitmap and marks the same
// pixels in a one-bit mask of its own, so that afterwards it is known which
// pixels were painted. Buffer, BufferSize and Clear act on the target.
#include "REND/REND_Bitmap.h"
#include "REND/REND_OneBitBitmap.h"

class REND_CarbonCopyBitmap : public REND_Bitmap {
public:
    REND_CarbonCopyBitmap() = default;
    ~REND_CarbonCopyBitmap() override;
    REND_CarbonCopyBitmap(const REND_CarbonCopyBitmap&) = delete;
    REND_CarbonCopyBitmap& operator=(const REND_CarbonCopyBitmap&) = delete;

    // Takes the target (not owned) and its size, and allocates and clears
    // the mask. Must come before any other operation; until then painting
    // does nothing.
    void Attach(REND_Bitmap* target, int force);
    REND_Bitmap* Target() const { return m_target; }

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
    int ColourValues() const override;

    // The mask as a bitmap that shares its pixel store.
    REND_OneBitBitmap Mask() const { return m_mask; }

private:
    REND_Bitmap* m_target = nullptr;
    REND_OneBitBitmap m_mask;
};
