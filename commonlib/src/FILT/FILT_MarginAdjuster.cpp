/*
 * Builds one padded output row at a time and sends it as often as the margins ask. ProcessBytes
 * drives the loop: Fill collects an input row in m_row together with its side margins, Emit copies
 * that row out until a target row count is reached, and m_row is then reset for the next one.
 * Input or output may run out in the middle of a pixel, so the fill level of m_row and the
 * counters m_rowsWritten, m_pixelsWritten and m_phase carry the position over to the next call.
 */
#include "FILT/FILT_MarginAdjuster.h"

#include <algorithm>
#include <cstring>

FILT_MarginAdjuster::FILT_MarginAdjuster() = default;

FILT_MarginAdjuster::FILT_MarginAdjuster(int width, int height, int pixelBytes, int left, int right, int top,
                                         int bottom)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixelBytes(std::max(pixelBytes, 0)),
      m_left(std::max(left, 0)),
      m_right(std::max(right, 0)),
      m_top(std::max(top, 0)),
      m_bottom(std::max(bottom, 0)) {
    // An image without pixels has no edge to repeat: the output is empty.
    if (m_width == 0 || m_height == 0 || m_pixelBytes == 0) {
        m_outWidth = m_outRows = 0;
        return;
    }
    m_outWidth = m_left + m_width + m_right;
    m_outRows = m_top + m_height + m_bottom;
    m_row.SetMemory(nullptr, m_pixelBytes * m_outWidth, true);
}

FILT_MarginAdjuster::~FILT_MarginAdjuster() = default;

void FILT_MarginAdjuster::AppendCopies(const unsigned char* pixel, int count) {
    unsigned char* dst = m_row.GetWritePosition();
    for (int i = 0; i < count; ++i) std::memmove(dst + i * m_pixelBytes, pixel, static_cast<std::size_t>(m_pixelBytes));
    m_row.Produce(static_cast<unsigned>(count * m_pixelBytes));
}

// Returns true once the row is complete. The amount held tells which part comes next, so a call
// after a shortage of input resumes there. With 3-byte pixels, left 2, width 4 and right 1, the
// parts end at 3, 9, 18 and 21 bytes.
bool FILT_MarginAdjuster::Fill(FILT_FilterBuffer& in) {
    const unsigned pb = static_cast<unsigned>(m_pixelBytes);
    const unsigned whole = pb * static_cast<unsigned>(m_outWidth);
    const unsigned char* start = m_row.GetBlockStart();
    auto take = [&](unsigned upTo) {
        const unsigned n = std::min(upTo - Held(), in.DataAvailable());
        std::memcpy(m_row.GetWritePosition(), in.GetReadPosition(), n);
        in.Consume(n);
        m_row.Produce(n);
        // An image row is a whole number of pixels, so the phase is back at 0 when Emit starts to
        // use it.
        m_phase = static_cast<int>((static_cast<unsigned>(m_phase) + n) % pb);
    };
    const unsigned leftEnd = pb * static_cast<unsigned>(m_left + 1);
    if (Held() < leftEnd) {
        // The row's first pixel, repeated over the left margin, then itself.
        if (Held() < pb) take(pb);
        if (Held() == pb && m_left > 0) AppendCopies(start, m_left);
        if (Held() < leftEnd) return false;
    }
    const unsigned imageEnd = pb * static_cast<unsigned>(m_left + m_width);
    if (Held() < imageEnd) {
        take(imageEnd);
        if (Held() < imageEnd) return false;
    }
    if (Held() < whole) AppendCopies(start + Held() - pb, m_right);  // the last pixel over the right margin
    return Held() == whole;
}

// The target is a running total of output rows, not a number of rows to add. m_row is read by
// offset and not consumed, so the same row can be sent again. With 3-byte pixels, stopping at
// offset 7 stores pixel 2 and phase 1, and the next call resumes at 2 * 3 + 1 = 7.
bool FILT_MarginAdjuster::Emit(FILT_FilterBuffer& out, int target) {
    const unsigned pb = static_cast<unsigned>(m_pixelBytes);
    const unsigned whole = pb * static_cast<unsigned>(m_outWidth);
    while (m_rowsWritten < target && out.SpaceRemaining() > 0) {
        unsigned offset = static_cast<unsigned>(m_pixelsWritten) * pb + static_cast<unsigned>(m_phase);
        const unsigned n = std::min(whole - offset, out.SpaceRemaining());
        std::memcpy(out.GetWritePosition(), m_row.GetBlockStart() + offset, n);
        out.Produce(n);
        offset += n;
        m_pixelsWritten = static_cast<int>(offset / pb);
        m_phase = static_cast<int>(offset % pb);
        if (offset == whole) {
            m_pixelsWritten = 0;
            m_phase = 0;
            ++m_rowsWritten;
        }
    }
    return m_rowsWritten == target;
}

void FILT_MarginAdjuster::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const unsigned whole = static_cast<unsigned>(m_pixelBytes) * static_cast<unsigned>(m_outWidth);
    while (m_rowsWritten < m_outRows) {
        if (Held() < whole && !Fill(in)) break;
        int target;
        // The first input row also fills the top margin: with top 2, height 3 and bottom 1 the
        // targets are 3, 4 and 6. A one-row image must take the other branch, or the loop would
        // wait for a second input row.
        if (m_rowsWritten < m_outRows - m_bottom - 1 && m_height != 1)
            target = m_rowsWritten < m_top + 1 ? m_top + 1 : m_rowsWritten + 1;
        else
            target = m_outRows;  // the last input row also fills the bottom margin
        if (!Emit(out, target)) break;
        m_row.Reset();
    }
    if (m_rowsWritten >= m_outRows) {
        in.Consume(in.DataAvailable());  // anything after the image is not needed
        out.SetEndOfData();
    } else if (in.IsEndOfData() && in.DataAvailable() == 0 && Held() < whole) {
        out.SetEndOfData();  // the image ended early: so does the output
    }
}
