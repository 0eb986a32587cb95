#pragma once
// Inputs of the trap-engine fuzz targets: spath sets of a fixed small
// capacity, and paths read from the data five bytes per operator (the code
// in the low three bits of the first byte, then a point of two signed
// 16-bit coordinates in 1/64 units).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_PathAna.h"

inline void FUZZ_InitSpathSet(TENG_SpathSet& s) {
    s.Init(50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50);
    s.tol = 0.03;
    s.dot_len = 6e-11;
    s.same_side_tol = s.opposite_side_tol = 1.0;
}

// Reads operators from at on into path: code 0 closes, 5 moves, 1 and 6 take
// three points for a curve, anything else draws a line. With stopAtMarker,
// code 7 ends the path; returns where reading stopped.
inline std::size_t FUZZ_ReadPath(const std::uint8_t* data, std::size_t size, std::size_t at, GRPH_Path& path,
                                 bool stopAtMarker) {
    GRPH_Point pts[3];
    int have = 0;
    while (at + 5 <= size) {
        const int code = data[at] & 7;
        if (stopAtMarker && code == 7) return at + 5;
        std::int16_t x, y;
        std::memcpy(&x, data + at + 1, 2);
        std::memcpy(&y, data + at + 3, 2);
        at += 5;
        const GRPH_Point p(x / 64.0, y / 64.0);
        switch (code) {
            case 0: path.AddOperator(0); break;
            case 5: path.AddOperator(5, p); break;
            case 1:
            case 6:
                pts[have++] = p;
                if (have == 3) {
                    path.AddOperator(code == 1 ? 1 : 6, pts[0], pts[1], pts[2]);
                    have = 0;
                }
                break;
            default: path.AddOperator(4, p); break;
        }
    }
    return at;
}
