/*
 * Paints twice: a painting call goes to the attached target in the caller's colours and then, at
 * the same position, to a one-bit mask with the value one. Target and mask each have their own
 * position, so MoveTo, WritePixel and Advance must drive both in step or the mask would mark the
 * wrong pixels. Attach comes first; without a target the painting calls return early and the
 * buffer queries give null or 0.
 */
#include "REND/REND_CarbonCopyBitmap.h"

namespace {
const REND_Fixed kOne[1] = {REND_FixedOne};
}

REND_CarbonCopyBitmap::~REND_CarbonCopyBitmap() = default;

void REND_CarbonCopyBitmap::Attach(REND_Bitmap* target, int force) {
    m_target = target;
    m_width = target ? target->Width() : 0;
    m_height = target ? target->Height() : 0;
    m_mask.Allocate(m_width, m_height, force, 0, 0);
    // Cleared on each Attach, so that marks made for an earlier target do not count for the new
    // one.
    m_mask.Clear();
}

unsigned char* REND_CarbonCopyBitmap::Buffer() { return m_target ? m_target->Buffer() : nullptr; }
const unsigned char* REND_CarbonCopyBitmap::Buffer() const { return m_target ? m_target->Buffer() : nullptr; }
std::size_t REND_CarbonCopyBitmap::BufferSize() const { return m_target ? m_target->BufferSize() : 0; }
int REND_CarbonCopyBitmap::ColourValues() const { return m_target ? m_target->ColourValues() : 0; }

void REND_CarbonCopyBitmap::WritePixel(const REND_Fixed* colour) {
    if (!m_target) return;
    m_target->WritePixel(colour);
    m_mask.WritePixel(kOne);
}

void REND_CarbonCopyBitmap::FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) {
    if (!m_target) return;
    m_target->FillSpan(row, x0, x1, colour);
    m_mask.FillSpan(row, x0, x1, kOne);
}

void REND_CarbonCopyBitmap::FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                                                 const REND_ColorMap& map) {
    if (!m_target) return;
    m_target->FillSpanInterpolated(row, a, b, map);
    // The mask has no use for colours, so the parameters and the map are dropped and just the x
    // range between the two vertices is marked.
    m_mask.FillSpan(row, a.x, b.x, kOne);
}

void REND_CarbonCopyBitmap::MoveTo(std::int32_t x, std::int32_t y) {
    if (!m_target) return;
    m_target->MoveTo(x, y);
    m_mask.MoveTo(x, y);
}

void REND_CarbonCopyBitmap::SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) {
    if (!m_target) return;
    m_target->SetPixel(x, y, colour);
    m_mask.SetPixel(x, y, kOne);
}

void REND_CarbonCopyBitmap::Advance() {
    if (!m_target) return;
    m_target->Advance();
    m_mask.Advance();
}
