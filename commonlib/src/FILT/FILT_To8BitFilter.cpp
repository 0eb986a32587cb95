/*
 * Feeds the converter with runs of samples that are limited by the input, the output room and the
 * end of the current row. The count of samples left in the row lives across calls, so a row may be
 * split over several buffers.
 */
#include "FILT/FILT_To8BitFilter.h"

#include <algorithm>
#include <climits>

#include "FILT/FILT_FilterBuffer.h"

FILT_To8BitFilter::FILT_To8BitFilter() : m_reader(1), m_converter(1) {}

void FILT_To8BitFilter::SetFormat(int samplesPerRow, int bitsPerSample, bool raw) {
    m_samplesPerRow = samplesPerRow > 0 ? static_cast<unsigned>(samplesPerRow) : 0;
    m_samplesLeft = m_samplesPerRow;
    m_converter.Set(bitsPerSample, raw);
    m_reader.SetTupleBits(static_cast<unsigned>(bitsPerSample));
}

void FILT_To8BitFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    m_reader.Attach(in);
    for (;;) {
        // Without a row length there is no row limit, so only input and output bound the run.
        const unsigned rowLeft = m_samplesPerRow ? m_samplesLeft : UINT_MAX;
        const unsigned n = std::min({m_reader.TuplesAvailable(), out.SpaceRemaining(), rowLeft});
        if (n == 0) break;
        m_converter.Convert(n, m_reader.GetTuple(), static_cast<int>(m_reader.GetBitOffset()), out.GetWritePosition());
        m_reader.Advance(n);
        out.Produce(n);
        if (m_samplesPerRow && (m_samplesLeft -= n) == 0) {
            // The next row starts on a byte boundary, so the unused bits of the last byte are
            // skipped.
            m_reader.RemovePad();
            m_samplesLeft = m_samplesPerRow;
        }
    }
    // Samples still waiting for output room hold back the end mark until a later call.
    if (m_reader.IsEndOfDataSeen() && !m_reader.HoldsWholeTuple() && m_reader.TuplesAvailable() == 0)
        out.SetEndOfData();
}
