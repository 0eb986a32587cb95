#pragma once
#include <memory>
#include <vector>

#include "FILT/FILT_Filter.h"

// Keeps the selected components of pixel-interleaved samples: the pattern
// has one byte per component of a pixel, non-zero to keep it.
class FILT_ComponentFilter : public FILT_Filter {
public:
    FILT_ComponentFilter();
    explicit FILT_ComponentFilter(const std::vector<unsigned char>& selection);
    ~FILT_ComponentFilter() override;

    const char* GetName() const override { return "FILT_ComponentFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    std::shared_ptr<const std::vector<unsigned char>> m_pattern;
    std::size_t m_length = 0;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
};
