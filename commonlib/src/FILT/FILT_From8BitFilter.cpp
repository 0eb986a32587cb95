/*
 * Packs rows of byte samples into the output, with m_tuples supplying the write pointer and bit
 * offset that the converter needs. The count of samples left in the row is kept between calls, so
 * a row may span several windows.
 */
#include "FILT/FILT_From8BitFilter.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"

FILT_From8BitFilter::FILT_From8BitFilter() : m_converter(1) { m_tuples.SetTupleBits(1); }

void FILT_From8BitFilter::SetFormat(int samplesPerRow, int bits) {
    // A row length of 0 would keep count at 0 below, and no input would ever be taken.
    m_samplesPerRow = samplesPerRow > 0 ? samplesPerRow : 1;
    m_samplesLeft = m_samplesPerRow;
    m_converter.SetBits(bits);
    m_tuples.SetTupleBits(static_cast<unsigned>(bits > 0 ? bits : 1));
}

void FILT_From8BitFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    m_tuples.Attach(out);
    for (;;) {
        unsigned count = std::min(in.DataAvailable(), m_tuples.AvailableTuples());
        // Stopping at the row's end lets the flush come before the next row's first sample.
        count = std::min(count, static_cast<unsigned>(m_samplesLeft));
        if (count == 0) break;
        m_converter.Convert(count, in.GetReadPosition(), m_tuples.BitOffset(), m_tuples.WritePointer());
        in.Consume(count);
        m_samplesLeft -= static_cast<int>(count);
        m_tuples.Advance(count);
        if (m_samplesLeft == 0) {
            m_tuples.Flush();
            m_samplesLeft = m_samplesPerRow;
        }
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0 && !m_tuples.IsEndPending()) {
        // A last row cut short still keeps its partly filled byte.
        m_tuples.Flush();
        m_tuples.SetEndPending();
    }
}
