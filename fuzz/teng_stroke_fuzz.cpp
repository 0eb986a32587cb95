// Fuzz target: arbitrary paths and stroke styles through path_to_spaths,
// stroke_path and simplify_path, and the outline widening on the result.
// Byte 0: cap (bits 0-1, modulo 3), join (bits 2-3, modulo 3), close-last
// (bit 4), mode word (bits 5-6, modulo 3), widening (bit 7). Bytes 1-2: the
// line width in 1/64 units; byte 3: the miter limit in 1/8 units; byte 4:
// the number of dash entries (low three bits), then that many 16-bit signed
// entries and a 16-bit signed phase, in 1/64 units. The rest is the path,
// five bytes per operator as in the simplification target. The run ends
// with outlines or a failure, never a crash or a hang.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FUZZ_Support.h"
#include "FUZZ_TengInput.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Stroke.h"

namespace {
double Read16(const std::uint8_t* data, std::size_t size, std::size_t& at) {
    if (at + 2 > size) return 0;
    std::int16_t v;
    std::memcpy(&v, data + at, 2);
    at += 2;
    return v / 64.0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SilenceTraces();
    if (size < 5) return 0;
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 1e-10;
    const int cap = (data[0] & 3) % 3;
    const int join = ((data[0] >> 2) & 3) % 3;
    const int closeLast = (data[0] >> 4) & 1;
    std::int32_t mode = ((data[0] >> 5) & 3) % 3;
    const bool widen = (data[0] & 0x80) != 0;
    std::size_t at = 1;
    const double width = static_cast<std::uint16_t>(data[1] | (data[2] << 8)) / 64.0;
    const double miter = data[3] / 8.0;
    const int ndashes = data[4] & 7;
    at = 5;
    std::vector<double> dashes;
    for (int i = 0; i < ndashes; ++i) dashes.push_back(Read16(data, size, at));
    const double phase = ndashes ? Read16(data, size, at) : 0.0;
    TENG_SpathSet src, dst, res;
    FUZZ_InitSpathSet(src);
    FUZZ_InitSpathSet(dst);
    FUZZ_InitSpathSet(res);
    GRPH_Path path;
    FUZZ_ReadPath(data, size, at, path, false);
    int rule = 0;
    if (path_to_spaths(path, GRPH_Matrix(), 1.0, src.tol, src, rule) == 0) return 0;
    FUZZ_Ask([&] {
        stroke_path({&src, 0, -1, 1.0, 1.0, closeLast}, dst, {width, cap, join, miter, dashes.data(), ndashes, phase},
                    mode);
        if (dst.nspaths == 0 || !simplify_path(dst, res, 0, 1, 1, 1, nullptr, 1)) return;
        if (!widen) return;
        TENG_SpathSet w[5];
        TENG_WorkSets ws{};
        for (int i = 0; i < 5; ++i) {
            FUZZ_InitSpathSet(w[i]);
            ws.w[i] = &w[i];
        }
        close_gaps(res, 0, 0.5 + width / 4, ws);
        offset_outline(res, 0, -width / 4, ws);
    });
    return 0;
}
