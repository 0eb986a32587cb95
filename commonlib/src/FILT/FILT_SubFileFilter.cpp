/*
 * Copies blocks while m_left counts down, and ends the output at zero or when the input runs dry;
 * later calls only repeat the end mark.
 */
#include "FILT/FILT_SubFileFilter.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

void FILT_SubFileFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_ended) {
        out.SetEndOfData();
        return;
    }
    const std::uint32_t n = std::min({m_left, in.DataAvailable(), out.SpaceRemaining()});
    if (n > 0) {
        std::memcpy(out.GetWritePosition(), in.GetReadPosition(), n);
        in.Consume(n);
        out.Produce(n);
        m_left -= n;
    }
    // Tested even when nothing was copied, so a count of 0 ends at once without input.
    if (m_left == 0) {
        m_ended = true;
        out.SetEndOfData();
    } else if (in.IsEndOfData() && in.DataAvailable() == 0) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Unexpected end of data.");
        m_ended = true;
        out.SetEndOfData();
    }
}
