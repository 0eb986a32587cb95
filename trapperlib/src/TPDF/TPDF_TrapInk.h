#pragma once
// One ink of a trap's colour: the ink's share of the trap colour, its flags
// and its role. The entries of a trap record follow the trap engine's ink
// list in order.
#include <cstdint>

struct TPDF_TrapInk {
    // Bit 0 of flags: the ink takes part in the trap colour. Bit 1 is a
    // second engine flag that trap marks do not keep.
    static constexpr std::uint32_t kInUse = 1;

    double tint = 0.0;
    std::uint32_t flags = 0;
    // 0 to 3, written N, I, C and G; the engine also uses -2 to -4.
    std::int32_t role = 0;

    bool InUse() const { return (flags & kInUse) != 0; }
};
