/*
 * Thins out an image by alternating between copying samples and skipping the bytes between them.
 * m_step points to the current step method, and ProcessBytes repeats it until it returns false,
 * meaning that it needs more input or room or is finished. Pick copies whole samples in bulk,
 * CopyFirst handles one split by a buffer boundary, Skip uses up gaps that outlast the buffer, and
 * SampleDone sets the next gap or selects Finish after the last picked row.
 */
#include "FILT/FILT_SubSampler.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"

FILT_SubSampler::FILT_SubSampler(int width, int height, int sampleSize, int hStep, int vStep) {
    // Steps below 1 keep every sample; an empty image passes nothing.
    const std::uint64_t h = static_cast<std::uint64_t>(std::max(hStep, 1));
    const std::uint64_t v = static_cast<std::uint64_t>(std::max(vStep, 1));
    if (width <= 0 || height <= 0 || sampleSize <= 0) {
        m_step = &FILT_SubSampler::Finish;
        return;
    }
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    m_sampleSize = static_cast<std::uint32_t>(sampleSize);
    // Rounded up because column 0 counts: width 10 with step 3 keeps 4 samples, at columns 0, 3, 6
    // and 9.
    m_samplesPerRow = static_cast<std::uint32_t>((w + h - 1) / h);
    m_rows = static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) + v - 1) / v);
    m_stride = m_sampleSize * h;
    m_skipBetween = m_stride - m_sampleSize;
    // Reaches from behind the last kept sample to the next kept row: width 10 with steps 3 and 2
    // gives 10 * 2 - 3 * 3 - 1 = 10 samples, here exactly the row between.
    m_skipAfterRow = m_sampleSize * (w * v - h * (m_samplesPerRow - 1) - 1);
    m_samplesLeft = m_samplesPerRow;
    m_rowsLeft = m_rows;
    m_step = &FILT_SubSampler::Pick;
}

void FILT_SubSampler::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    while ((this->*m_step)(in, out)) {
    }
    // An image that ends before its last picked row ends the output too.
    if (m_step != &FILT_SubSampler::Finish && in.IsEndOfData() && in.DataAvailable() == 0) {
        m_step = &FILT_SubSampler::Finish;
        Finish(in, out);
    }
}

// Counts a completed sample; sets the skip that follows it.
void FILT_SubSampler::SampleDone() {
    if (--m_samplesLeft == 0) {
        if (--m_rowsLeft == 0) {
            m_step = &FILT_SubSampler::Finish;
            m_skipLeft = 0;
            return;
        }
        m_samplesLeft = m_samplesPerRow;
        m_skipLeft = m_skipAfterRow;
    } else {
        m_skipLeft = m_skipBetween;
    }
}

bool FILT_SubSampler::SkipPending(FILT_FilterBuffer& in) {
    const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(m_skipLeft, in.DataAvailable()));
    in.Consume(n);
    m_skipLeft -= n;
    return m_skipLeft == 0;
}

bool FILT_SubSampler::Pick(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    for (;;) {
        const std::uint64_t n = std::min<std::uint64_t>(
            {out.SpaceRemaining() / m_sampleSize, m_samplesLeft, (in.DataAvailable() + m_skipBetween) / m_stride});
        // The last sample needs no gap behind it, hence the added m_skipBetween: 7 bytes of
        // one-byte samples at step 3 give (7 + 2) / 3 = 3 samples, at offsets 0, 3 and 6.
        if (n == 0) break;
        const unsigned char* src = in.GetReadPosition();
        unsigned char* dst = out.GetWritePosition();
        if (m_sampleSize == 1) {
            for (std::uint64_t i = 0; i < n; ++i) dst[i] = src[i * m_stride];
        } else {
            for (std::uint64_t i = 0; i < n; ++i) std::memcpy(dst + i * m_sampleSize, src + i * m_stride, m_sampleSize);
        }
        in.Consume(static_cast<unsigned>(m_stride * n - m_skipBetween));
        out.Produce(static_cast<unsigned>(n * m_sampleSize));
        // Only n - 1, as SampleDone counts the last one and picks the gap that follows it.
        m_samplesLeft -= static_cast<std::uint32_t>(n - 1);
        SampleDone();
        if (m_step == &FILT_SubSampler::Finish) return true;
        if (!SkipPending(in)) break;
    }
    if (m_skipLeft > 0) {
        m_step = &FILT_SubSampler::Skip;
        return false;
    }
    if (in.DataAvailable() == 0 || out.SpaceRemaining() == 0) return false;
    // Less than a whole sample in the input, or room for less than one in the output.
    m_copyLeft = m_sampleSize;
    m_step = &FILT_SubSampler::CopyFirst;
    return true;
}

bool FILT_SubSampler::Skip(FILT_FilterBuffer& in, FILT_FilterBuffer&) {
    if (!SkipPending(in)) return false;
    m_step = &FILT_SubSampler::Pick;
    return true;
}

bool FILT_SubSampler::CopyFirst(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const unsigned n = std::min({m_copyLeft, in.DataAvailable(), out.SpaceRemaining()});
    std::memcpy(out.GetWritePosition(), in.GetReadPosition(), n);
    in.Consume(n);
    out.Produce(n);
    m_copyLeft -= n;
    if (m_copyLeft > 0) return false;
    SampleDone();
    // SampleDone may have selected Finish, which the assignment below must not overwrite.
    if (m_step == &FILT_SubSampler::Finish) return true;
    m_step = &FILT_SubSampler::Skip;
    return true;
}

bool FILT_SubSampler::Finish(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    // Input behind the last picked sample is drained on each call, as nothing more is taken from
    // it.
    in.Consume(in.DataAvailable());
    out.SetEndOfData();
    return false;
}
