#pragma once
// How one ink of the page takes part in trapping.
#include <cstdint>

struct TENG_InkEntry {
    double densityFactor = 0.0;         // 1 - 10^(-0.6 x neutral density)
    std::int32_t colorantType = 1;      // 0 Transparent, 1 Normal, 2 Opaque, 3 OpaqueIgnore
    std::int32_t trapOrder = 0;         // 0-based position in the trapping order
};
