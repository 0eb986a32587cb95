/*
 * Sorts interleaved pixel bytes into one buffer per component. RunFast moves whole pixels in bulk;
 * when only part of a pixel is in the input, RunByteWise moves that one pixel as its bytes arrive
 * and hands back to RunFast. Both return true when Process should run the new state at once, and
 * false when they need more input or room. Setup also resets the position inside a pixel, so it
 * starts a new stream.
 */
#include "FILT/FILT_SplitByteStream.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

void FILT_SplitByteStream::Setup(int components, int bytesPerSample, bool complement) {
    // The sizes become divisors in RunFast, so zero has to be refused here.
    if (components < 1 || bytesPerSample < 1)
        GLIB_THROW(GLIB_Exception, 1125003,
                   "FILT_SplitByteStream: " << components << " components of " << bytesPerSample << " bytes");
    m_components = components;
    m_bytesPerSample = bytesPerSample;
    m_bytesPerPixel = components * bytesPerSample;
    int copied;
    if (bytesPerSample == 1)
        copied = components == 1 ? 1 : components == 4 ? 3 : 5;
    else
        copied = 7;
    // Copying modes are odd and complementing modes even, which is what Complements tests: four
    // one-byte components give 3 for copying and 2 for complementing.
    m_mode = complement ? copied - 1 : copied;
    m_state = kFast;
    m_component = 0;
    m_missing = 0;
}

// Returns true when another state is to run now.
bool FILT_SplitByteStream::RunFast(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) {
    // Whole pixels only, limited by the fullest output: 20 input bytes at 6 per pixel give 3
    // pixels and leave 2 bytes for RunByteWise.
    unsigned pixels = in.DataAvailable() / static_cast<unsigned>(m_bytesPerPixel);
    for (int k = 0; k < m_components; ++k)
        pixels = std::min(pixels, outputs[k].SpaceRemaining() / static_cast<unsigned>(m_bytesPerSample));
    if (pixels) {
        const unsigned char* src = in.GetReadPosition();
        const unsigned char x = Complements() ? 0xFF : 0x00;
        const unsigned bps = static_cast<unsigned>(m_bytesPerSample);
        for (int k = 0; k < m_components; ++k) {
            unsigned char* dst = outputs[k].GetWritePosition();
            const unsigned char* s = src + static_cast<unsigned>(k) * bps;
            for (unsigned p = 0; p < pixels; ++p, s += m_bytesPerPixel)
                for (unsigned b = 0; b < bps; ++b) *dst++ = static_cast<unsigned char>(s[b] ^ x);
            outputs[k].Produce(pixels * bps);
        }
        in.Consume(pixels * static_cast<unsigned>(m_bytesPerPixel));
    }
    unsigned left = in.DataAvailable();
    // A remainder of a whole pixel or more means an output is full, and the method waits for room
    // instead.
    if (left > 0 && left < static_cast<unsigned>(m_bytesPerPixel) && outputs[0].SpaceRemaining() > 0) {
        m_state = kByteWise;
        m_component = 0;
        m_missing = m_bytesPerSample;
        return true;
    }
    if (left == 0 && in.IsEndOfData()) {
        m_state = kEnd;
        return true;
    }
    return false;
}

bool FILT_SplitByteStream::RunByteWise(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) {
    for (;;) {
        FILT_FilterBuffer& out = outputs[m_component];
        unsigned n = std::min({in.DataAvailable(), out.SpaceRemaining(), static_cast<unsigned>(m_missing)});
        const unsigned char x = Complements() ? 0xFF : 0x00;
        const unsigned char* s = in.GetReadPosition();
        unsigned char* d = out.GetWritePosition();
        for (unsigned i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(s[i] ^ x);
        if (n) {
            out.Produce(n);
            in.Consume(n);
            m_missing -= static_cast<int>(n);
        }
        // m_component and m_missing mark the place inside the pixel, so a later call goes on with
        // the same sample.
        if (m_missing == 0) {
            ++m_component;
            m_missing = m_bytesPerSample;
            if (m_component == m_components) {
                m_component = 0;
                m_state = kFast;
                return true;
            }
            continue;
        }
        // Input ending inside a pixel is accepted: the bytes already moved stay, and some outputs
        // may end up shorter than others.
        if (in.DataAvailable() == 0 && in.IsEndOfData()) {
            m_state = kEnd;
            return true;
        }
        return false;
    }
}

void FILT_SplitByteStream::Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) {
    for (;;) {
        bool again = false;
        switch (m_state) {
            case kFast:
                again = RunFast(in, outputs);
                break;
            case kByteWise:
                again = RunByteWise(in, outputs);
                break;
            case kEnd:
                for (int k = 0; k < m_components; ++k) outputs[k].SetEndOfData();
                return;
        }
        if (!again) return;
    }
}
