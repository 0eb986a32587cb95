/*
 * Stores pixels as consecutive bytes in a counted buffer and paints them through a byte cursor.
 * MoveTo places the cursor and PutPixel converts one colour to bytes there and steps on; SetPixel
 * and the two span fills clip to the bitmap first and then use these steps. Allocate must come
 * before painting has any effect, because a write that does not fit the buffer is dropped.
 */
#include "REND/REND_FullColorBitmap.h"

#include <algorithm>

#include "REND/REND_ColorMap.h"
#include "REND/REND_Span.h"

REND_FullColorBitmap::REND_FullColorBitmap()
    : m_holder(new (__LINE__, "REND_FullColorBitmap") REND_BufferHolder) {}

REND_FullColorBitmap::~REND_FullColorBitmap() = default;

void REND_FullColorBitmap::Allocate(std::int32_t width, std::int32_t height, std::int32_t components, int force,
                                    std::uint32_t extra) {
    // Negative sizes become 0 here, as the casts to size_t below would turn them into huge ones.
    width = std::max(width, 0);
    height = std::max(height, 0);
    components = std::max(components, 0);
    std::size_t needed = static_cast<std::size_t>(components) * static_cast<std::size_t>(width) *
                             static_cast<std::size_t>(height) +
                         extra;
    // A block that is large enough is kept together with its old bytes, unless force is 1. The
    // extra bytes count in the request but not in BufferSize.
    if (force == 1 || m_holder->Capacity() < needed) m_holder->Allocate(needed);
    m_width = width;
    m_height = height;
    m_components = components;
    m_cursor = 0;
}

unsigned char* REND_FullColorBitmap::Buffer() { return m_holder->Data(); }
const unsigned char* REND_FullColorBitmap::Buffer() const { return m_holder->Data(); }

std::size_t REND_FullColorBitmap::BufferSize() const {
    return static_cast<std::size_t>(m_components) * static_cast<std::size_t>(m_width) *
           static_cast<std::size_t>(m_height);
}

// A reused block can be larger than the pixels need, so accesses are bounded by the smaller of the
// two sizes.
std::size_t REND_FullColorBitmap::Usable() const { return std::min(BufferSize(), m_holder->Capacity()); }

unsigned char REND_FullColorBitmap::ToByte(REND_Fixed value) {
    // Adding a half rounds to nearest: 127.5 is 0x7F8000, the sum 0x800000, the byte 128. The sum
    // is taken in 64 bits so that a value near the 32-bit limit cannot overflow before the clamp.
    std::int64_t v = (static_cast<std::int64_t>(value) + 0x8000) >> 16;
    return static_cast<unsigned char>(std::clamp<std::int64_t>(v, 0, 255));
}

void REND_FullColorBitmap::PutPixel(const REND_Fixed* colour, int available) {
    std::size_t n = static_cast<std::size_t>(m_components);
    if (m_cursor >= 0 && static_cast<std::size_t>(m_cursor) + n <= Usable()) {
        unsigned char* p = m_holder->Data() + m_cursor;
        for (int i = 0; i < m_components; ++i) p[i] = i < available ? ToByte(colour[i]) : 0;
    }
    // The cursor moves on even when nothing was stored, so later pixels of a run keep their
    // places.
    Advance();
}

void REND_FullColorBitmap::WritePixel(const REND_Fixed* colour) { PutPixel(colour, m_components); }

void REND_FullColorBitmap::Advance() { m_cursor += m_components; }

void REND_FullColorBitmap::MoveTo(std::int32_t x, std::int32_t y) {
    // There is no bounds test here; PutPixel makes it. With width 10 and 3 components, pixel (2,
    // 1) starts at byte (2 + 10) * 3 = 36.
    m_cursor = (static_cast<std::int64_t>(x) + static_cast<std::int64_t>(y) * m_width) * m_components;
}

void REND_FullColorBitmap::SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    MoveTo(x, y);
    WritePixel(colour);
}

const unsigned char* REND_FullColorBitmap::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return nullptr;
    std::size_t i = (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width)) *
                    static_cast<std::size_t>(m_components);
    if (i + static_cast<std::size_t>(m_components) > Usable()) return nullptr;
    return m_holder->Data() + i;
}

void REND_FullColorBitmap::FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) {
    if (row < 0 || row >= m_height) return;
    // The ends may come in either order and both end pixels are painted: 2.5 to 5.0 fills columns
    // 2 to 5. A span wholly outside the bitmap ends up with lo > hi after the clipping.
    std::int32_t lo = REND_FixedFloor(std::min(x0, x1));
    std::int32_t hi = REND_FixedFloor(std::max(x0, x1));
    if (lo < 0) lo = 0;
    if (hi >= m_width) hi = m_width - 1;
    if (lo > hi) return;
    MoveTo(lo, row);
    for (std::int32_t c = lo; c <= hi; ++c) WritePixel(colour);
}

void REND_FullColorBitmap::FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                                                const REND_ColorMap& map) {
    if (row < 0 || row >= m_height) return;
    // Must precede the Map calls, which write NumComponents values into an array of kMaxValues.
    REND_CheckColorMap(map);
    REND_SpanPlan plan;
    if (!REND_PlanSpan(m_width, a, b, map.NumParameters(), plan)) return;
    REND_Fixed components[REND_Vertex::kMaxValues] = {};
    // When the map yields fewer components than the bitmap has, PutPixel writes 0 for the rest;
    // surplus ones are ignored.
    int available = map.NumComponents();
    MoveTo(plan.first, row);
    for (std::int32_t c = plan.first; c <= plan.last; ++c) {
        map.Map(plan.current, components);
        PutPixel(components, available);
        plan.Step();
    }
}
