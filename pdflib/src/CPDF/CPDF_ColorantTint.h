#pragma once
// The tint that one paint leaves on one colorant, as colour mapping gives it
// for every colorant of a list.
#include <cstdint>

// The most colorants that a DeviceN space built by the system may name; the
// trap engine uses the same limit for its own colorant lists.
constexpr int kMaxDeviceNColorants = 8;

struct CPDF_ColorantTint {
    // Bit 0 of flags: the paint sets this colorant (inks it or knocks it
    // out); clear, the colorant is left as it is (overprinted). The other
    // bits belong to the caller.
    static constexpr uint32_t kSets = 1;

    double tint = 0.0;     // 0 no ink, 1 full ink
    uint32_t flags = 0;
    int32_t tag = 0;       // the caller's tag, in every record the paint sets
};
