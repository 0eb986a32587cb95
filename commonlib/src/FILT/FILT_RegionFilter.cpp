#include "FILT/FILT_RegionFilter.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"

FILT_RegionFilter::FILT_RegionFilter(int rowWidth, int /*imageHeight*/, int pixelBytes, int x, int y,
                                     int regionWidth, int regionHeight) {
    // The region is kept inside the row: negative sizes count as 0 and a
    // region reaching past the row's end is cut there.
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(rowWidth, 0));
    const std::uint64_t pb = static_cast<std::uint64_t>(std::max(pixelBytes, 0));
    const std::uint64_t x0 = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(x, 0)), w);
    const std::uint64_t y0 = static_cast<std::uint64_t>(std::max(y, 0));
    const std::uint64_t rw = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(regionWidth, 0)), w - x0);
    m_skipLeft = pb * (x0 + w * y0);
    m_rowBytes = pb * rw;
    m_rowLeft = m_rowBytes;
    m_skipBetween = pb * (w - rw);
    m_rowsLeft = static_cast<std::uint32_t>(std::max(regionHeight, 0));
}

void FILT_RegionFilter::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    while (m_rowsLeft > 0 && in.DataAvailable() > 0 && out.SpaceRemaining() > 0) {
        if (m_skipLeft > 0) {
            const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(m_skipLeft, in.DataAvailable()));
            in.Consume(n);
            m_skipLeft -= n;
        }
        if (m_skipLeft == 0 && m_rowLeft > 0) {
            const unsigned n = static_cast<unsigned>(
                std::min<std::uint64_t>({m_rowLeft, in.DataAvailable(), out.SpaceRemaining()}));
            std::memcpy(out.GetWritePosition(), in.GetReadPosition(), n);
            in.Consume(n);
            out.Produce(n);
            m_rowLeft -= n;
        }
        if (m_skipLeft == 0 && m_rowLeft == 0) {
            --m_rowsLeft;
            m_skipLeft = m_skipBetween;
            m_rowLeft = m_rowBytes;
        }
    }
    if (m_rowsLeft == 0) {
        in.Consume(in.DataAvailable());  // the rest of the image is not needed
        if (in.IsEndOfData()) out.SetEndOfData();
    } else if (in.IsEndOfData() && in.DataAvailable() == 0) {
        // The image ended before the region's last row: the region ends there.
        out.SetEndOfData();
    }
}
