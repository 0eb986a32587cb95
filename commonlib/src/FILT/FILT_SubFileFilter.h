#pragma once
#include <cstdint>

#include "FILT/FILT_Filter.h"

// Passes the first n bytes of its input, then ends.
class FILT_SubFileFilter : public FILT_Filter {
public:
    FILT_SubFileFilter() = default;
    ~FILT_SubFileFilter() override = default;

    void SetRange(std::uint32_t count) { m_left = count; }

    const char* GetName() const override { return "FILT_SubFileFilter"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

private:
    std::uint32_t m_left = 0;
    bool m_ended = false;
};
