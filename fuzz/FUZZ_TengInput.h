#pragma once
// Inputs of the trap-engine fuzz targets: spath sets of a fixed small
// capacity, and paths read from the data five bytes per operator (the code
// in the low three bits of the first byte, then a point of two signed
// 16-bit coordinates in 1/64 units). The codes are the path operator codes
// of GRPH_PathOperator.h, and FUZZ_kPathEndMarker ends a clip path;
// fuzz/seeds/make_seeds.py reads both from these headers to write the seeds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathOperator.h"
#include "TENG/TENG_PathAna.h"

inline void FUZZ_InitSpathSet(TENG_SpathSet& s) {
    s.Init({50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50});
    s.tol = 0.03;
    s.dot_len = 6e-11;
    s.same_side_tol = s.opposite_side_tol = 1.0;
}

// The code that ends the clip path of the simplification target.
constexpr int FUZZ_kPathEndMarker = 7;

// Reads operators from at on into path: GRPH_OpClosePath closes,
// GRPH_OpMoveTo moves, GRPH_OpCurveTo and GRPH_OpRect take three points each,
// anything else draws a line. With stopAtMarker, FUZZ_kPathEndMarker ends the
// path; returns where reading stopped.
inline std::size_t FUZZ_ReadPath(const std::uint8_t* data, std::size_t size, std::size_t at, GRPH_Path& path,
                                 bool stopAtMarker) {
    GRPH_Point pts[3];
    int have = 0;
    while (at + 5 <= size) {
        const int code = data[at] & 7;
        if (stopAtMarker && code == FUZZ_kPathEndMarker) return at + 5;
        std::int16_t x, y;
        std::memcpy(&x, data + at + 1, 2);
        std::memcpy(&y, data + at + 3, 2);
        at += 5;
        const GRPH_Point p(x / 64.0, y / 64.0);
        switch (code) {
            case GRPH_OpClosePath: path.AddOperator(GRPH_OpClosePath); break;
            case GRPH_OpMoveTo: path.AddOperator(GRPH_OpMoveTo, p); break;
            case GRPH_OpCurveTo:
            case GRPH_OpRect:
                pts[have++] = p;
                if (have == 3) {
                    path.AddOperator(code, pts[0], pts[1], pts[2]);
                    have = 0;
                }
                break;
            default: path.AddOperator(GRPH_OpLineTo, p); break;
        }
    }
    return at;
}
