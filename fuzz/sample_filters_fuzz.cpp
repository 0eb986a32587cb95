// Fuzz target: the sample, region, component and margin filters alone and
// in two-stage pipes, with parameters and windows from the first input
// bytes. Each must end with end of data in finite time.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define FILT_TEST_HARNESS_NO_GTEST
#include "../commonlib/tests/FILT/FILT_TestHarness.h"
#include "FILT/FILT_AverageCalculator.h"
#include "FILT/FILT_ColorMask.h"
#include "FILT/FILT_ComponentFilter.h"
#include "FILT/FILT_MarginAdjuster.h"
#include "FILT/FILT_RegionFilter.h"
#include "FILT/FILT_SubFileFilter.h"
#include "FILT/FILT_SubSampler.h"
#include "FILT/FILT_TableMapper.h"
#include "FILT/FILT_To8BitFilter.h"
#include "GLIB/GLIB_Trace.h"
#include "FUZZ_Support.h"

namespace {

// Turns at most 24 leading input bytes into one filter or a pipe of two and a pair of window
// sizes, then drives the result over the remaining bytes and aborts unless the run finishes. All
// draws share one cursor, so the data starts wherever the last draw stopped. Once the cursor's
// bytes run out, draws continue as if the bytes were 0, so short inputs still build a filter.
struct Params {
    const std::uint8_t* p;
    std::size_t n;
    std::size_t i = 0;
    int Next(int mod) { return mod <= 0 ? 0 : (i < n ? p[i++] : 0) % mod; }
    // Covers -range to range: with range 5, byte 7 gives 7 % 11 - 5 = 2, while exhausted input
    // gives -5, not 0.
    int Signed(int range) { return Next(2 * range + 1) - range; }
};

FILT_Filter* Make(Params& q) {
    static const int kBits[] = {1, 2, 4, 8, 12};
    switch (q.Next(9)) {
        case 0: {
            static const int b[] = {1, 2, 4, 8};
            const int comps = 1 + q.Next(4);
            std::vector<std::int32_t> ranges;
            for (int c = 0; c < comps; ++c) {
                ranges.push_back(q.Next(256));
                ranges.push_back(q.Next(256));
            }
            return new FILT_ColorMask(q.Next(40), q.Next(40), b[q.Next(4)], ranges);
        }
        case 1: {
            const int entries = q.Next(20);
            const int bpe = q.Next(5);
            // The extra byte keeps the vector non-empty, so data() points at real storage even
            // when entries or bpe is 0.
            std::vector<unsigned char> table(static_cast<std::size_t>(entries * bpe) + 1);
            for (auto& t : table) t = static_cast<unsigned char>(q.Next(256));
            return new FILT_TableMapper(table.data(), entries, bpe, q.Next(3), q.Next(2));
        }
        case 2: {
            auto* f = new FILT_SubFileFilter();
            f->SetRange(static_cast<std::uint32_t>(q.Next(256) * 3));
            return f;
        }
        case 3:
            return new FILT_AverageCalculator(q.Signed(5));
        case 4:
            return new FILT_SubSampler(q.Signed(30), q.Signed(30), q.Signed(6), q.Signed(6), q.Signed(6));
        case 5: {
            auto* f = new FILT_To8BitFilter();
            f->SetFormat(q.Signed(40), kBits[q.Next(5)], q.Next(2));
            return f;
        }
        case 6:
            return new FILT_RegionFilter(q.Signed(30), q.Signed(30), q.Signed(5), q.Signed(30), q.Signed(30),
                                         q.Signed(30), q.Signed(30));
        case 7: {
            // May be empty; otherwise it holds up to five entries, each 0 or 1.
            std::vector<unsigned char> pattern(static_cast<std::size_t>(q.Next(6)));
            for (auto& b : pattern) b = static_cast<unsigned char>(q.Next(2));
            return new FILT_ComponentFilter(pattern);
        }
        default:
            return new FILT_MarginAdjuster(q.Signed(20), q.Signed(20), q.Signed(4), q.Signed(10), q.Signed(10),
                                           q.Signed(10), q.Signed(10));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SilenceTraces();
    // The cap leaves everything from byte 24 on as filter data, even when a 19 by 4 table asks for
    // 76 draws.
    Params q{data, std::min<std::size_t>(size, 24)};
    const bool pipe = q.Next(2);
    std::unique_ptr<FILT_Filter> f;
    if (pipe) {
        auto* p = new FILT_FilterPipe(1 + q.Next(64));
        p->AddLast(Make(q));
        p->AddLast(Make(q));
        f.reset(p);
    } else {
        f.reset(Make(q));
    }
    // Adding 1 keeps both windows between 1 and 40, never 0.
    const unsigned inWin = 1 + static_cast<unsigned>(q.Next(40));
    const unsigned outWin = 1 + static_cast<unsigned>(q.Next(40));
    // Must follow the last draw; q.i never passes size, so the subtraction cannot wrap.
    const std::string input(reinterpret_cast<const char*>(data + q.i), size - q.i);
    FILT_TestRun r = FILT_TestDrive(*f, input, inWin, outWin, std::size_t(1) << 22);
    // Aborting makes any other ending count as a crash, which the fuzzer records.
    if (r.end != FILT_TestEnd::Finished) abort();
    return 0;
}
