/*
 * Compares packed samples with per-component ranges and writes one mask bit per pixel. Each
 * ProcessBytes call attaches the reader and writer to the current buffer windows, works in
 * stretches that end at a row end or when a window runs out, and reports the bytes used through
 * Account. m_column, m_component and m_match keep the position inside a row and pixel, so a call
 * may stop between two components. Finish closes the mask after the last row or at the end of the
 * input.
 */
#include "FILT/FILT_ColorMask.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

FILT_ColorMask::FILT_ColorMask() = default;

FILT_ColorMask::FILT_ColorMask(int rows, int pixelsPerRow, int bitsPerComponent,
                               const std::vector<std::int32_t>& ranges) {
    SetMask(rows, pixelsPerRow, bitsPerComponent, ranges);
}

FILT_ColorMask::~FILT_ColorMask() {
    delete[] m_min;
    delete[] m_max;
}

void FILT_ColorMask::SetMask(int rows, int pixelsPerRow, int bitsPerComponent,
                             const std::vector<std::int32_t>& ranges) {
    delete[] m_min;
    delete[] m_max;
    m_min = m_max = nullptr;
    // ranges holds minimum and maximum pairs; an odd last entry is ignored. Bounds are compared as
    // unsigned values, so a negative one becomes very large.
    m_components = static_cast<int>(ranges.size() / 2);
    m_min = GLIB_NEW std::uint32_t[static_cast<std::size_t>(std::max(m_components, 1))];
    m_max = GLIB_NEW std::uint32_t[static_cast<std::size_t>(std::max(m_components, 1))];
    for (int k = 0; k < m_components; ++k) {
        m_min[k] = static_cast<std::uint32_t>(ranges[2 * static_cast<std::size_t>(k)]);
        m_max[k] = static_cast<std::uint32_t>(ranges[2 * static_cast<std::size_t>(k) + 1]);
    }
    m_rows = std::max(rows, 0);
    m_pixelsPerRow = std::max(pixelsPerRow, 0);
    m_bits = bitsPerComponent;
    m_column = 0;
    m_component = 0;
    m_reader.Setup(nullptr, bitsPerComponent, 0, 0);
    m_writer.Setup(nullptr, 1, 0, 0);
    m_match = true;
    m_partial = 0;
    m_finished = false;
}

void FILT_ColorMask::Account(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    in.Consume(m_reader.TakeConsumed());
    out.Produce(m_writer.TakeProduced());
}

void FILT_ColorMask::Finish(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    m_writer.FlushByte();
    m_reader.SkipToByte();
    const unsigned skipped = m_reader.TakeConsumed();
    // Skipping to a byte boundary may count past the data present, so the amount is limited to
    // what the buffer holds.
    in.Consume(std::min(skipped, in.DataAvailable()));
    out.Produce(m_writer.TakeProduced());
    out.SetEndOfData();
    m_finished = true;
}

void FILT_ColorMask::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_finished) {
        out.SetEndOfData();
        return;
    }
    // A mask without components or pixels has nothing to write.
    if (m_components == 0 || m_pixelsPerRow == 0) m_rows = 0;
    m_reader.Attach(in.GetReadPosition(), in.DataAvailable());
    m_writer.Attach(out.GetWritePosition(), out.SpaceRemaining());
    // The writer goes on in the middle of a byte, so the bits already set must be put into the new
    // window first.
    if (m_writer.BitOffset() != 0 && out.SpaceRemaining() > 0) *out.GetWritePosition() = m_partial;

    while (m_rows > 0) {
        const unsigned avail = m_reader.SamplesRemaining();
        const unsigned room = m_writer.SamplesRemaining();
        if (avail == 0 || room == 0) break;
        // Counts samples, not pixels: with 3 components, 4 pixels per row, column 1 and component
        // 2, 3 * 3 - 2 = 7 samples are left. Taking all 7 makes pos 12 and the column 4, which
        // ends the row.
        const long long rowLeft =
            static_cast<long long>(m_pixelsPerRow - m_column) * m_components - m_component;
        const unsigned n = static_cast<unsigned>(std::min<long long>({room, rowLeft, avail}));
        const long long pos = static_cast<long long>(m_column) * m_components + m_component + n;
        for (unsigned s = 0; s < n; ++s) {
            // The sample is read before the test so that the reader advances even when the pixel
            // has already failed.
            const std::uint32_t v = m_reader.GetSample();
            m_match = m_match && m_min[m_component] <= v && v <= m_max[m_component];
            if (++m_component == m_components) {
                m_writer.PutSample(m_match ? 1 : 0);
                m_component = 0;
                m_match = true;
            }
        }
        m_column = static_cast<int>(pos / m_components);
        if (m_column >= m_pixelsPerRow) {
            m_column = 0;
            --m_rows;
            m_reader.SkipToByte();
            m_writer.FlushByte();
        }
        Account(in, out);
    }
    if (m_rows == 0 || (in.IsEndOfData() && m_reader.SamplesRemaining() == 0)) {
        Finish(in, out);
        return;
    }
    if (m_writer.BitOffset() != 0) m_partial = *m_writer.GetPointer();
}
