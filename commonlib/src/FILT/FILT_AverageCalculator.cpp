/*
 * Copies data through while summing every byte into the total of its component. Bytes are first
 * added to 32-bit partial sums, which are emptied into the 64-bit m_sums after each batch.
 * m_cursor remembers which component the next byte belongs to, so a sample may be split between
 * calls.
 */
#include "FILT/FILT_AverageCalculator.h"

#include <algorithm>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

// At least one component is kept, so the divisions in GetAverage never have a zero divisor. The
// trailing () zeroes the arrays.
FILT_AverageCalculator::FILT_AverageCalculator(int components) : m_components(std::max(components, 1)) {
    m_sums = GLIB_NEW std::uint64_t[static_cast<std::size_t>(m_components)]();
    m_partial = GLIB_NEW std::uint32_t[static_cast<std::size_t>(m_components)]();
    m_partialEnd = m_partial + m_components;
}

FILT_AverageCalculator::~FILT_AverageCalculator() {
    delete[] m_sums;
    delete[] m_partial;
}

void FILT_AverageCalculator::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const unsigned char* p = in.GetReadPosition();
    const unsigned n = out.CopyFrom(in);
    m_total += n;
    // Computed in 64 bits because the product passes 2^32 from 256 components on. A batch is a
    // whole number of samples, so each component gets at most its share whatever the cursor
    // position.
    const std::uint64_t batch = static_cast<std::uint64_t>(m_components) * BATCH_PER_COMPONENT;
    unsigned left = n;
    while (left > 0) {
        const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(left, batch));
        std::uint32_t* sum = m_partial + m_cursor;
        for (unsigned i = 0; i < count; ++i) {
            *sum += p[i];
            if (++sum == m_partialEnd) sum = m_partial;
        }
        m_cursor = static_cast<int>(sum - m_partial);
        for (int k = 0; k < m_components; ++k) {
            m_sums[k] += m_partial[k];
            m_partial[k] = 0;
        }
        p += count;
        left -= count;
    }
    if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData();
}

double FILT_AverageCalculator::GetAverage(int component) const {
    if (component < 0 || component >= m_components) return 0.0;
    const std::uint64_t c = static_cast<std::uint64_t>(m_components);
    // An incomplete last sample counts only for the components it reached: 8 bytes of 3 components
    // give 3, 3 and 2 samples.
    const std::uint64_t samples = m_total / c + (static_cast<std::uint64_t>(component) < m_total % c ? 1 : 0);
    if (samples == 0) return 0.0;
    return static_cast<double>(m_sums[component]) / static_cast<double>(samples);
}
