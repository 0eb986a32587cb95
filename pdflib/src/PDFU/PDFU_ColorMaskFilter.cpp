#include "PDFU/PDFU_ColorMaskFilter.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

PDFU_ColorMaskFilter::PDFU_ColorMaskFilter(const GLOB_Object& mask, int bitsPerComponent)
    : m_mask(mask), m_bitsPerComponent(bitsPerComponent) {}

PDFU_ColorMaskFilter::~PDFU_ColorMaskFilter() = default;

void PDFU_ColorMaskFilter::ReadMask() {
    if (m_maskRead) return;
    if (!m_mask.IsNullHandle() && m_mask.GetType() != GLOB_TypeArray)
        GLIB_THROW(GLIB_Exception, 1128009, "Colour-key mask is no array");
    int length = m_mask.IsNullHandle() ? 0 : m_mask.Length();
    unsigned k = static_cast<unsigned>(length / 2);
    // Images have at most 32 components; a longer mask array is refused
    // rather than read into tables too small for it.
    if (k > 32) GLIB_THROW(GLIB_Exception, 1128009, "Colour-key mask with " << k << " components");
    for (unsigned j = 0; j < k; ++j) {
        GLOB_Object lo = m_mask.GetAt(static_cast<int>(2 * j)), hi = m_mask.GetAt(static_cast<int>(2 * j + 1));
        // The bounds come from the file: anything but integers is an error.
        if (lo.GetType() != GLOB_TypeInteger || hi.GetType() != GLOB_TypeInteger)
            GLIB_THROW(GLIB_Exception, 1128009, "Colour-key mask bounds must be integers");
        m_min[j] = lo.GetInteger();
        m_max[j] = hi.GetInteger();
    }
    m_k = k;
    m_maskRead = true;
}

unsigned PDFU_ColorMaskFilter::FilterPixels(const unsigned char* src, unsigned count, unsigned char* dst) const {
    unsigned written = 0;
    for (unsigned p = 0; p < count; ++p, src += m_k) {
        bool masked = true;
        for (unsigned j = 0; j < m_k && masked; ++j) masked = m_min[j] <= src[j] && src[j] <= m_max[j];
        if (!masked) {
            std::memcpy(dst + written, src, m_k);
            written += m_k;
        }
    }
    return written;
}

void PDFU_ColorMaskFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    ReadMask();
    if (m_k == 0) {
        // A mask without components hides nothing: the bytes pass unchanged.
        unsigned n = std::min(in.DataAvailable(), out.SpaceRemaining());
        std::memcpy(out.GetWritePosition(), in.GetReadPosition(), n);
        in.Consume(n);
        out.Produce(n);
        if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData();
        return;
    }
    // 1. Complete a pixel split across calls.
    if (!m_partial.empty()) {
        while (m_partial.size() < m_k && in.DataAvailable() > 0) {
            m_partial += static_cast<char>(*in.GetReadPosition());
            in.Consume(1);
        }
        if (m_partial.size() == m_k) {
            if (out.SpaceRemaining() < m_k) return;
            unsigned n = FilterPixels(reinterpret_cast<const unsigned char*>(m_partial.data()), 1, out.GetWritePosition());
            out.Produce(n);
            m_partial.clear();
        } else if (in.IsEndOfData()) {
            m_partial.clear();
        } else {
            return;
        }
    }
    // 2. Whole pixels straight from the input window.
    unsigned inPixels = in.DataAvailable() / m_k;
    unsigned outPixels = out.SpaceRemaining() / m_k;
    unsigned count = std::min(inPixels, outPixels);
    if (count > 0) {
        unsigned n = FilterPixels(in.GetReadPosition(), count, out.GetWritePosition());
        in.Consume(count * m_k);
        out.Produce(n);
    }
    // 3. Keep a trailing partial pixel for the next call.
    if (count < inPixels) return;
    unsigned rest = in.DataAvailable();
    if (rest > 0) {
        m_partial.assign(reinterpret_cast<const char*>(in.GetReadPosition()), rest);
        in.Consume(rest);
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0) {
        // A partial pixel at the end of the data is dropped.
        m_partial.clear();
        out.SetEndOfData();
    }
}
