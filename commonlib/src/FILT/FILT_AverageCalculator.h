#pragma once
#include <cstdint>

#include "FILT/FILT_Filter.h"

// Passes bytes through unchanged and sums them per component of
// interleaved samples, for the average of each component.
class FILT_AverageCalculator : public FILT_Filter {
public:
    explicit FILT_AverageCalculator(int components);
    ~FILT_AverageCalculator() override;

    double GetAverage(int component) const;
    std::uint64_t GetByteTotal() const { return m_total; }

    const char* GetName() const override { return "FILT_AverageCalculator"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    // Bytes per component in one batch: 16843009 * 255 = 2^32 - 1, so a
    // 32-bit partial sum never overflows.
    static constexpr std::uint32_t BATCH_PER_COMPONENT = 16843009;

private:
    int m_components;
    std::uint64_t* m_sums;
    std::uint32_t* m_partial;
    int m_cursor = 0;
    std::uint32_t* m_partialEnd;
    std::uint64_t m_total = 0;
};
