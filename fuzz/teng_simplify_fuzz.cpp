// Fuzz target: arbitrary point lists and fill rules through path_to_spaths and
// simplify_path. Byte 0 picks the fill rule and whether a clip path comes
// first; then each group of five bytes is one path operator (its code in the
// low three bits of the first byte) with a point of two 16-bit coordinates.
// The run ends with an outline or a failure, never a crash or a hang.
#include <cstdint>
#include <cstring>

#include "FUZZ_Support.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"

namespace {
void InitSet(TENG_SpathSet& s) {
    s.Init(50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50);
    s.tol = 0.03;
    s.dot_len = 6e-11;
    s.same_side_tol = s.opposite_side_tol = 1.0;
}

std::size_t ReadPath(const std::uint8_t* data, std::size_t size, std::size_t at, GRPH_Path& path, bool stopAtMarker) {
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
            case 4: path.AddOperator(4, p); break;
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SilenceTraces();
    if (size < 1) return 0;
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 1e-10;
    const int rule = (data[0] & 1) + 1;
    const bool withClip = (data[0] & 2) != 0;
    const int clipRule = (data[0] & 4) ? 3 : 1;
    TENG_SpathSet src, dst;
    InitSet(src);
    InitSet(dst);
    std::size_t at = 1;
    int r = 0;
    if (withClip) {
        GRPH_Path clip;
        at = ReadPath(data, size, at, clip, true);
        if (path_to_spaths(clip, GRPH_Matrix(), 1.0, src.tol, src, r) == 0) return 0;
        src.nclip = src.nspaths;
    }
    GRPH_Path own;
    ReadPath(data, size, at, own, false);
    if (path_to_spaths(own, GRPH_Matrix(), 1.0, src.tol, src, r) == 0) return 0;
    FUZZ_Ask([&] { simplify_path(src, dst, 1, 1, clipRule, rule, nullptr, 1); });
    return 0;
}
