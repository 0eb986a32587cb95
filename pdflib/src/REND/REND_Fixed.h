#pragma once
// Signed 16.16 fixed-point numbers: the scan converter and the colour maps
// compute in them. Conversion from a double rounds as value * 65536 + 0.5
// truncated toward zero; a value beyond the 32-bit range saturates and a NaN
// becomes 0, so that no conversion is undefined. Sums and products keep the
// low 32 bits (they wrap instead of overflowing).
#include <cstdint>

typedef std::int32_t REND_Fixed;

inline constexpr REND_Fixed REND_FixedZero = 0;
inline constexpr REND_Fixed REND_FixedOne = 0x10000;
inline constexpr REND_Fixed REND_FixedHalf = 0x8000;
inline constexpr REND_Fixed REND_FixedPi = 205887;

REND_Fixed REND_FixedFromDouble(double v);

inline double REND_FixedToDouble(REND_Fixed f) { return static_cast<double>(f) * (1.0 / 65536.0); }

// The integer part, rounded toward minus infinity (the pixel of a coordinate).
inline std::int32_t REND_FixedFloor(REND_Fixed f) { return f >> 16; }

// The value with its fraction cleared.
inline REND_Fixed REND_FixedTrunc(REND_Fixed f) {
    return static_cast<REND_Fixed>(static_cast<std::uint32_t>(f) & 0xFFFF0000u);
}

inline constexpr REND_Fixed REND_FixedFromInt(std::int32_t i) {
    return static_cast<REND_Fixed>(static_cast<std::uint32_t>(i) << 16);
}

// a + b and a - b with the low 32 bits kept.
inline REND_Fixed REND_FixedAdd(REND_Fixed a, REND_Fixed b) {
    return static_cast<REND_Fixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline REND_Fixed REND_FixedSub(REND_Fixed a, REND_Fixed b) {
    return static_cast<REND_Fixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The 64-bit product shifted right by 16 (rounding toward minus infinity),
// low 32 bits kept.
inline REND_Fixed REND_FixedMultiply(REND_Fixed a, REND_Fixed b) {
    std::int64_t p = static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b);
    return static_cast<REND_Fixed>(p >> 16);
}

// a shifted left by 16 and divided by b, truncating toward zero, low 32 bits
// kept. A zero divisor gives the largest magnitude of a's sign (0 for 0).
REND_Fixed REND_FixedDivide(REND_Fixed a, REND_Fixed b);

// A double rounded down to an integer and clamped to ±2^30; NaN gives
// -2^30. For pixel indices of doubles that may lie far outside a bitmap.
std::int32_t REND_FloorToInt(double v);
// The same, truncating toward zero.
std::int32_t REND_TruncToInt(double v);
