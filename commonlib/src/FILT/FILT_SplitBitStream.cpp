/*
 * Deals packed samples from one reader out to several bit writers in turn. Init sets up the
 * writers and the optional sample limit before Process can move anything; each Process call
 * attaches the current buffers, moves as many samples as input, outputs and limit allow, and
 * reports the progress to the buffers. Finish closes the outputs once the limit or the input is
 * used up.
 */
#include "FILT/FILT_SplitBitStream.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_CyclicSteps.h"
#include "GLIB/GLIB_Exception.h"

FILT_SplitBitStream::FILT_SplitBitStream() = default;

FILT_SplitBitStream::~FILT_SplitBitStream() { delete[] m_writers; }

void FILT_SplitBitStream::Init(int outputs, int bits, long samplesToMove) {
    delete[] m_writers;
    // Nulled before the allocation, so that if it throws the destructor does not delete the old
    // array twice.
    m_writers = nullptr;
    m_count = std::max(outputs, 0);
    m_bits = bits;
    // Any negative count means no limit; 0 ends the split on the first Process call.
    m_left = samplesToMove < 0 ? -1 : samplesToMove;
    m_next = 0;
    m_finished = false;
    m_writers = GLIB_NEW FILT_PackedBitsW[static_cast<std::size_t>(m_count)];
    for (int i = 0; i < m_count; ++i) m_writers[i].Setup(nullptr, bits, 0, -1);
    m_reader.Setup(nullptr, bits, 0, -1);
}

void FILT_SplitBitStream::Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) {
    if (m_finished || m_count == 0) {
        m_finished = true;
        for (int i = 0; i < m_count; ++i) outputs[i].SetEndOfData();
        return;
    }
    m_reader.Attach(in.GetReadPosition(), in.DataAvailable());
    for (int i = 0; i < m_count; ++i) m_writers[i].Attach(outputs[i].GetWritePosition(), outputs[i].SpaceRemaining());

    unsigned long n = iFILT_CyclicSteps(m_writers, m_count, m_next);
    n = std::min<unsigned long>(n, m_reader.SamplesRemaining());
    if (m_left >= 0) n = std::min<unsigned long>(n, static_cast<unsigned long>(m_left));
    for (unsigned long s = 0; s < n; ++s) {
        m_writers[m_next].PutSample(m_reader.GetSample());
        // m_next outlives the call: with 3 outputs and 4 samples moved from output 0, the next
        // call starts at output 1.
        if (++m_next == m_count) m_next = 0;
    }
    in.Consume(m_reader.TakeConsumed());
    for (int i = 0; i < m_count; ++i) outputs[i].Produce(m_writers[i].TakeProduced());
    if (m_left >= 0) m_left -= static_cast<long>(n);

    if (m_left == 0 || (in.IsEndOfData() && m_reader.SamplesRemaining() == 0)) Finish(in, outputs);
}

void FILT_SplitBitStream::Finish(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) {
    for (int i = 0; i < m_count; ++i) {
        if (m_writers[i].BitOffset() != 0 && outputs[i].SpaceRemaining() > 0) {
            m_writers[i].FlushByte();
            outputs[i].Produce(m_writers[i].TakeProduced());
        }
        outputs[i].SetEndOfData();
    }
    m_reader.SkipToByte();
    in.Consume(std::min(m_reader.TakeConsumed(), in.DataAvailable()));
    m_finished = true;
}
