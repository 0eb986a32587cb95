/*
 * Copies the bytes whose pattern entry is non-zero and drops the rest, repeating the pattern over
 * the input. m_position survives between calls, so a pixel may be split over two buffers.
 */
#include "FILT/FILT_ComponentFilter.h"

#include "FILT/FILT_FilterBuffer.h"

FILT_ComponentFilter::FILT_ComponentFilter() : m_pattern(std::make_shared<const std::vector<unsigned char>>()) {}

FILT_ComponentFilter::FILT_ComponentFilter(const std::vector<unsigned char>& selection)
    : m_pattern(std::make_shared<const std::vector<unsigned char>>(selection)),
      m_length(selection.size()),
      m_end(selection.size()) {}

FILT_ComponentFilter::~FILT_ComponentFilter() = default;

void FILT_ComponentFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    if (m_length == 0) {
        // No pattern: no component is selected.
        in.Consume(in.DataAvailable());
    } else if (out.SpaceRemaining() > 0) {
        const unsigned char* pattern = m_pattern->data();
        const unsigned char* src = in.GetReadPosition();
        const unsigned char* srcEnd = in.GetWritePosition();
        unsigned char* dst = out.GetWritePosition();
        unsigned char* dstEnd = out.GetCapacityEnd();
        // With the pattern 1, 0, 1 the bytes 10 20 30 40 become 10 30 40. A full output stops the
        // loop even before a byte that would be dropped, and the unread input stays for the next
        // call.
        while (src < srcEnd && dst < dstEnd) {
            const bool keep = pattern[m_position] != 0;
            if (++m_position == m_end) m_position = 0;
            if (keep) *dst++ = *src;
            ++src;
        }
        in.Consume(static_cast<unsigned>(src - in.GetReadPosition()));
        out.Produce(static_cast<unsigned>(dst - out.GetWritePosition()));
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData();
}
