/*
 * Takes one sample from each input in turn and packs them into a single output. Init sets up one
 * reader per input and one writer; Process attaches them to the current buffers, moves as many
 * samples as fit, and reports whole bytes back to the buffers. The bit positions and m_next
 * survive between calls, so a call may stop inside a byte or a cycle.
 */
#include "FILT/FILT_MergeBitStream.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_CyclicSteps.h"
#include "GLIB/GLIB_Exception.h"

FILT_MergeBitStream::FILT_MergeBitStream() = default;

FILT_MergeBitStream::~FILT_MergeBitStream() { delete[] m_readers; }

void FILT_MergeBitStream::Init(int inputs, int bits, long samplesToMove) {
    delete[] m_readers;
    m_readers = nullptr;
    m_count = std::max(inputs, 0);
    m_bits = bits;
    // Any negative count becomes -1, which means no limit.
    m_left = samplesToMove < 0 ? -1 : samplesToMove;
    m_next = 0;
    m_finished = false;
    m_readers = GLIB_NEW FILT_PackedBitsR[static_cast<std::size_t>(m_count)];
    for (int i = 0; i < m_count; ++i) m_readers[i].Setup(nullptr, bits, 0, -1);
    m_writer.Setup(nullptr, bits, 0, -1);
}

void FILT_MergeBitStream::Process(FILT_FilterBuffer* inputs, FILT_FilterBuffer& out) {
    if (m_finished || m_count == 0) {
        m_finished = true;
        out.SetEndOfData();
        return;
    }
    m_writer.Attach(out.GetWritePosition(), out.SpaceRemaining());
    for (int i = 0; i < m_count; ++i) m_readers[i].Attach(inputs[i].GetReadPosition(), inputs[i].DataAvailable());

    // The loop below reads and writes without checks, so n must first be cut to the input, the
    // output room and the samples left.
    unsigned long n = iFILT_CyclicSteps(m_readers, m_count, m_next);
    n = std::min<unsigned long>(n, m_writer.SamplesRemaining());
    if (m_left >= 0) n = std::min<unsigned long>(n, static_cast<unsigned long>(m_left));
    for (unsigned long s = 0; s < n; ++s) {
        m_writer.PutSample(m_readers[m_next].GetSample());
        if (++m_next == m_count) m_next = 0;
    }
    out.Produce(m_writer.TakeProduced());
    for (int i = 0; i < m_count; ++i) inputs[i].Consume(m_readers[i].TakeConsumed());
    if (m_left >= 0) m_left -= static_cast<long>(n);

    // The merge also ends when the input whose turn it is has ended without a whole sample left,
    // even if other inputs still hold data.
    if (m_left == 0 || (n == 0 && m_readers[m_next].SamplesRemaining() == 0 && inputs[m_next].IsEndOfData()))
        Finish(inputs, out);
}

void FILT_MergeBitStream::Finish(FILT_FilterBuffer* inputs, FILT_FilterBuffer& out) {
    // A partial output byte is written only if there is room for it.
    if (m_writer.BitOffset() != 0 && out.SpaceRemaining() > 0) {
        m_writer.FlushByte();
        out.Produce(m_writer.TakeProduced());
    }
    out.SetEndOfData();
    for (int i = 0; i < m_count; ++i) {
        // A partly read byte has not been counted yet; skipping its rest makes TakeConsumed
        // include it.
        m_readers[i].SkipToByte();
        const unsigned skipped = std::min(m_readers[i].TakeConsumed(), inputs[i].DataAvailable());
        inputs[i].Consume(skipped);
    }
    m_finished = true;
}
