// Compares the inks of two documents as the compare plug-in does: the fuzz
// input holds both (see FUZZ_DocInput.h: an options byte, document A, the
// pair separator line, document B; without the separator the document is
// compared with itself). Their pages are paired (MNTF_MatchPages; two
// documents it refuses are compared first page against first page) and the
// first pair go through the real ink-difference operation into a new
// document: each page separated into its inks (or taken as a separation),
// the inks paired, every pair rendered at a low resolution and compared
// pixel by pixel, the difference masks and ink layers written. Every run
// ends with answers or an error exception, never a crash, a hang or a fatal
// trace.
//
// The options byte: bit 0 drops traps, bits 1-2 pick the resolution (6, 12,
// 18 or 36 dpi: the raster, not the page, is kept small), bits 3-4 the tint
// tolerance (3/256, none, half, all), bits 5-7 cancel the run at a progress
// report (never, or the 1st to the 300th).
//
// Seeds: fuzz/seeds/ink_diff_fuzz/ (written by
// fuzz/seeds/make_doc_pair_seeds.sh).
#include <cstdint>
#include <string>
#include <vector>

#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_UserMessages.h"
#include "FUZZ_DocPair.h"

namespace ink_diff_fuzz {

MNTF_InkDiffSettings Settings(const FUZZ_DocInput& in) {
    static const double kResolution[] = {6, 12, 18, 36};
    static const double kTolerance[] = {3.0 / 256, 0, 0.5, 1};
    MNTF_InkDiffSettings settings;
    settings.SetIgnoreTraps(in.Bits(0, 1));
    settings.SetResolution(kResolution[in.Bits(1, 3)]);
    settings.SetTolerance(kTolerance[in.Bits(3, 3)]);
    return settings;
}

void Compare(const FUZZ_DocInput& in, const CPDF_Doc& a, const CPDF_Doc& b) {
    const std::vector<MNTF_PagePair> pairs = FUZZ_FirstPagePair(a, b);
    CPDF_Doc out = FUZZ_HostDoc::NewDoc();
    FUZZ_Ask([&] {
        MNTF_UserMessages messages;
        static const long kCancelAt[] = {0, 1, 2, 3, 10, 30, 100, 300};
        FUZZ_Budget budget(kCancelAt[in.Bits(5, 7)]);
        std::vector<GNRC_Operation> ops = FUZZ_CompareFactory().MakeInkDiffOps(a, b, pairs, Settings(in), out);
        FUZZ_Reached();
        for (GNRC_Operation& op : ops) {
            op.Prepare(&budget, 0);
            if (!op.Run()) break;
        }
    });
    FUZZ_HostDoc::Close(out);
}

int Run(const uint8_t* data, size_t size) { return FUZZ_RunOnPair(data, size, Compare); }

}  // namespace ink_diff_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ink_diff_fuzz::Run(data, size); }
