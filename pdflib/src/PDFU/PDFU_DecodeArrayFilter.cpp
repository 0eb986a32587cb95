/*
 * Drives the conversion of whole pixels for the derived filters, which supply ConvertPixels and
 * must set the tuple sizes of m_reader and m_writer before the first ProcessBytes.
 */
#include "PDFU/PDFU_DecodeArrayFilter.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

PDFU_DecodeArrayFilter::PDFU_DecodeArrayFilter(const CPDF_DecodeArray& decode, int bitsPerComponent)
    : m_decode(decode), m_bitsPerComponent(bitsPerComponent), m_reader(1), m_writer(1) {
    // The width comes from the image's BitsPerComponent: one the sample
    // arithmetic cannot take is an error of the image, not of the program.
    if (bitsPerComponent < 0 || bitsPerComponent > 32)
        GLIB_THROW(GLIB_Exception, 1128009, "Unsupported bits per component: " << bitsPerComponent);
}

PDFU_DecodeArrayFilter::~PDFU_DecodeArrayFilter() = default;

void PDFU_DecodeArrayFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    m_reader.Attach(in);
    m_writer.Attach(out);
    for (;;) {
        // The scarcer side sets the run, so n is 0 when either the input or the output lacks room
        // for one whole pixel.
        unsigned n = std::min(m_writer.TuplesAvailable(), m_reader.TuplesAvailable());
        if (n == 0) break;
        ConvertPixels(m_reader.GetTuple(), m_writer.GetTuple(), m_decode, m_bitsPerComponent, n);
        m_reader.Advance(n);
        m_writer.Advance(n);
    }
    // The input counts as finished even if part of a pixel remains: with 3-byte pixels, 2
    // left-over bytes are dropped. The end is passed on only once the writer has no pending bytes,
    // or the tail of the last pixel would be lost.
    if (m_reader.IsEndOfDataSeen() && m_reader.GetStoreCount() < m_reader.GetTupleSize() &&
        m_reader.TuplesAvailable() == 0 && in.DataAvailable() < m_reader.GetTupleSize()) {
        m_writer.SetEndOfDataPending();
        if (m_writer.GetPendingCount() == 0) out.SetEndOfData();
    }
}
