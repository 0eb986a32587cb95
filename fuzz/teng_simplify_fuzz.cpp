// Fuzz target: arbitrary point lists and fill rules through path_to_spaths and
// simplify_path. Byte 0 picks the fill rule and whether a clip path comes
// first; then each group of five bytes is one path operator as FUZZ_ReadPath
// reads it, the clip path ended by FUZZ_kPathEndMarker. The run ends with an
// outline or a failure, never a crash or a hang. An input with an outline of
// its own to simplify counts as reaching the simplification.
#include <cstdint>
#include <cstring>

#include "FUZZ_Support.h"
#include "FUZZ_TengInput.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SilenceTraces();
    if (size < 1) return 0;
    TENG_Engine().Reset();
    TENG_Engine().coordinateTolerance = 1e-10;
    const int rule = (data[0] & 1) + 1;
    const bool withClip = (data[0] & 2) != 0;
    const int clipRule = (data[0] & 4) ? 3 : 1;
    TENG_SpathSet src, dst;
    FUZZ_InitSpathSet(src);
    FUZZ_InitSpathSet(dst);
    std::size_t at = 1;
    int r = 0;
    if (withClip) {
        GRPH_Path clip;
        at = FUZZ_ReadPath(data, size, at, clip, true);
        if (path_to_spaths(clip, GRPH_Matrix(), 1.0, src.tol, src, r) == 0) return 0;
        src.nclip = src.nspaths;
    }
    GRPH_Path own;
    FUZZ_ReadPath(data, size, at, own, false);
    if (path_to_spaths(own, GRPH_Matrix(), 1.0, src.tol, src, r) == 0) return 0;
    if (src.nspaths > src.nclip) FUZZ_Reached();
    FUZZ_Ask([&] { simplify_path(src, dst, 1, 1, clipRule, rule, nullptr, 1); });
    return 0;
}
