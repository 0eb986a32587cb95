/*
 * Keeps a packed one-bit raster and paints pixels and spans into it. Single pixels and
 * interpolated spans go through a cursor of byte offset and bit number, which MoveTo sets and
 * PutBit advances; flat spans work on whole bytes by masks and leave the cursor alone. The pixel
 * store sits in a holder that copies share while each copy has its own size, so drawing and
 * reading pixels is bounded by Usable, not by the size alone.
 */
#include "REND/REND_OneBitBitmap.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_Trace.h"
#include "REND/REND_ColorMap.h"
#include "REND/REND_Span.h"

namespace {
// L[k]: the byte whose top k bits are set.
const unsigned char kLeftBits[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
}  // namespace

REND_OneBitBitmap::REND_OneBitBitmap() : m_holder(new (__LINE__, "REND_OneBitBitmap") REND_BufferHolder) {}

REND_OneBitBitmap::REND_OneBitBitmap(const REND_OneBitBitmap& other)
    : REND_Bitmap(other),
      m_holder(other.m_holder),
      m_cursorByte(other.m_cursorByte),
      m_cursorBit(other.m_cursorBit),
      m_polarity(other.m_polarity) {}

REND_OneBitBitmap& REND_OneBitBitmap::operator=(const REND_OneBitBitmap& other) {
    REND_Bitmap::operator=(other);
    m_holder = other.m_holder;
    m_cursorByte = other.m_cursorByte;
    m_cursorBit = other.m_cursorBit;
    m_polarity = other.m_polarity;
    return *this;
}

REND_OneBitBitmap::~REND_OneBitBitmap() = default;

void REND_OneBitBitmap::Allocate(std::int32_t width, std::int32_t height, int force, std::int32_t polarity,
                                 std::uint32_t extra) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The row size is written out because RowBytes would still use the old width here. Width 10,
    // height 3 and extra 4 need 2 * 3 + 4 = 10 bytes.
    std::size_t needed = ((static_cast<std::size_t>(width) + 7) >> 3) * static_cast<std::size_t>(height) + extra;
    // The new store is made inside the shared holder, so copies see it too but keep their own
    // size.
    if (force == 1 || m_holder->Capacity() < needed) m_holder->Allocate(needed);
    m_width = width;
    m_height = height;
    m_polarity = polarity;
}

unsigned char* REND_OneBitBitmap::Buffer() { return m_holder->Data(); }
const unsigned char* REND_OneBitBitmap::Buffer() const { return m_holder->Data(); }

std::size_t REND_OneBitBitmap::BufferSize() const { return RowBytes() * static_cast<std::size_t>(m_height); }

std::size_t REND_OneBitBitmap::Usable() const { return std::min(BufferSize(), m_holder->Capacity()); }

void REND_OneBitBitmap::Clear() {
    std::size_t n = Usable();
    if (n) std::memset(m_holder->Data(), 0, n);
}

// Writes at the cursor if its byte exists and advances in either case, so a run partly outside the
// store keeps its position.
void REND_OneBitBitmap::PutBit(bool set) {
    if (m_cursorByte >= 0 && static_cast<std::size_t>(m_cursorByte) < Usable()) {
        unsigned char& byte = m_holder->Data()[m_cursorByte];
        unsigned char bit = static_cast<unsigned char>(0x80u >> m_cursorBit);
        byte = static_cast<unsigned char>(set ? (byte | bit) : (byte & ~bit));
    }
    Advance();
}

void REND_OneBitBitmap::WritePixel(const REND_Fixed* colour) { PutBit(colour[0] != 0); }

// The cursor knows no row end: with width 10 it goes on into the 6 padding bits, so a new row
// needs MoveTo.
void REND_OneBitBitmap::Advance() {
    if (++m_cursorBit > 7) {
        m_cursorBit = 0;
        ++m_cursorByte;
    }
}

void REND_OneBitBitmap::MoveTo(std::int32_t x, std::int32_t y) {
    // Floor division keeps the cursor consistent for negative x; the writes
    // check the byte against the buffer.
    std::int64_t xb = x >= 0 ? x / 8 : -((-static_cast<std::int64_t>(x) + 7) / 8);
    m_cursorByte = static_cast<std::int64_t>(y) * static_cast<std::int64_t>(RowBytes()) + xb;
    // x = -1 gives byte -1 and bit 7, x = -8 gives byte -1 and bit 0, so the bit stays in 0..7.
    m_cursorBit = static_cast<std::int32_t>(x - xb * 8);
}

void REND_OneBitBitmap::SetPixel(std::int32_t x, std::int32_t y, const REND_Fixed* colour) {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
    MoveTo(x, y);
    WritePixel(colour);
}

bool REND_OneBitBitmap::GetPixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) return false;
    std::size_t i = static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) / 8;
    if (i >= Usable()) return false;
    return (m_holder->Data()[i] & (0x80u >> (x % 8))) != 0;
}

void REND_OneBitBitmap::FillSpan(std::int32_t row, REND_Fixed x0, REND_Fixed x1, const REND_Fixed* colour) {
    if (row < 0 || row >= m_height) return;
    // Both end pixels are painted: 2.0 to 5.0 covers pixels 2 to 5, and equal ends still cover one
    // pixel.
    std::int32_t lo = REND_FixedFloor(std::min(x0, x1));
    std::int32_t hi = REND_FixedFloor(std::max(x0, x1));
    if (lo < 0) lo = 0;
    if (hi < 0 || lo >= m_width) return;
    if (hi >= m_width) hi = m_width - 1;
    std::size_t rowStart = static_cast<std::size_t>(row) * RowBytes();
    std::size_t first = rowStart + static_cast<std::size_t>(lo) / 8;
    std::size_t last = rowStart + static_cast<std::size_t>(hi) / 8;
    int a = lo % 8;
    int b = hi % 8;
    std::size_t end = Usable();
    unsigned char* data = m_holder->Data();
    // The last byte is the highest one touched, so this one test covers the whole span, which is
    // dropped entirely.
    if (last >= end) {
        GLIB_Trace(GLIB_TRACE_ERROR, "Bitmap overwrite", "REND_OneBitBitmap", __LINE__);
        return;
    }
    bool set = colour[0] != 0;
    if (first == last) {
        // Bits a to b of one byte: a = 2, b = 5 gives 0xFC & ~0xC0 = 0x3C.
        unsigned char m = static_cast<unsigned char>(kLeftBits[b + 1] & ~kLeftBits[a]);
        data[first] = static_cast<unsigned char>(set ? (data[first] | m) : (data[first] & ~m));
        return;
    }
    if (set) {
        // From pixel 5 to 18 the first byte takes mask 0x07, the next is filled whole and the last
        // takes 0xE0.
        data[first] = static_cast<unsigned char>(data[first] | ~kLeftBits[a]);
        if (last > first + 1) std::memset(data + first + 1, 0xFF, last - first - 1);
        data[last] = static_cast<unsigned char>(data[last] | kLeftBits[b + 1]);
    } else {
        data[first] = static_cast<unsigned char>(data[first] & kLeftBits[a]);
        if (last > first + 1) std::memset(data + first + 1, 0x00, last - first - 1);
        data[last] = static_cast<unsigned char>(data[last] & ~kLeftBits[b + 1]);
    }
}

void REND_OneBitBitmap::FillSpanInterpolated(std::int32_t row, const REND_Vertex& a, const REND_Vertex& b,
                                             const REND_ColorMap& map) {
    if (row < 0 || row >= m_height) return;
    REND_CheckColorMap(map);
    REND_SpanPlan plan;
    if (!REND_PlanSpan(m_width, a, b, map.NumParameters(), plan)) return;
    REND_Fixed components[REND_Vertex::kMaxValues] = {};
    // One MoveTo is enough, as PutBit advances one pixel per turn, in step with plan.Step; only
    // the first mapped component decides the bit.
    MoveTo(plan.first, row);
    for (std::int32_t c = plan.first; c <= plan.last; ++c) {
        map.Map(plan.current, components);
        PutBit(components[0] != 0);
        plan.Step();
    }
}
