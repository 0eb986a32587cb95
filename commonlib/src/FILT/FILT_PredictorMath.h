#pragma once
// Row arithmetic shared by the predictor encoder and decoder.
#include <cstdint>
#include <cstdlib>

// Largest row the predictors accept; rows come from /Columns, /Colors and
// /BitsPerComponent of a file, and a row above this is refused as malformed.
constexpr std::int64_t FILT_kMaxPredictorRowBytes = std::int64_t(1) << 24;

// The PNG Paeth predictor.
inline int FILT_Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// Component k of a row of `bits`-bit components (1, 2, 4 or 8), most
// significant bits first.
inline unsigned FILT_GetComponent(const unsigned char* row, std::size_t k, int bits) {
    if (bits == 8) return row[k];
    const std::size_t bit = k * static_cast<std::size_t>(bits);
    const int shift = 8 - bits - static_cast<int>(bit & 7);
    return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
}

inline void FILT_SetComponent(unsigned char* row, std::size_t k, int bits, unsigned value) {
    if (bits == 8) {
        row[k] = static_cast<unsigned char>(value);
        return;
    }
    const std::size_t bit = k * static_cast<std::size_t>(bits);
    const int shift = 8 - bits - static_cast<int>(bit & 7);
    const unsigned mask = ((1u << bits) - 1) << shift;
    unsigned char& b = row[bit >> 3];
    b = static_cast<unsigned char>((b & ~mask) | ((value << shift) & mask));
}

// TIFF predictor 2 over one row. `out` starts as a copy of `raw`, so the
// fill bits after the last component are the raw row's own, never stale
// memory. Decoding adds the previous pixel's decoded component, encoding
// subtracts the previous pixel's raw component, modulo 2^bits.
inline void FILT_TiffRow(const unsigned char* raw, unsigned char* out, std::size_t rowBytes, int colors,
                         int columns, int bits, bool decode) {
    for (std::size_t i = 0; i < rowBytes; ++i) out[i] = raw[i];
    const std::size_t total = static_cast<std::size_t>(colors) * static_cast<std::size_t>(columns);
    const std::size_t step = static_cast<std::size_t>(colors);
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t k = step; k < total; ++k) {
        unsigned v = FILT_GetComponent(raw, k, bits);
        if (decode)
            v += FILT_GetComponent(out, k - step, bits);
        else
            v -= FILT_GetComponent(raw, k - step, bits);
        FILT_SetComponent(out, k, bits, v & mask);
    }
}
