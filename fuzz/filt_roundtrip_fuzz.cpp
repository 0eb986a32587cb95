// Fuzz target: every encoder followed by its decoder, alone and as a pipe, in
// arbitrary windows, must give back the input exactly.
#include "FILT/FILT_ASCII85Decode.h"
#include "FILT/FILT_ASCII85Encode.h"
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT/FILT_FlateDecode.h"
#include "FILT/FILT_FlateEncode.h"
#include "FILT/FILT_PredictDecode.h"
#include "FILT/FILT_PredictEncode.h"
#include "FILT/FILT_RunLengthDecode.h"
#include "FILT/FILT_RunLengthEncode.h"
#include "FILT_FuzzDrive.h"

namespace {
// Predictor settings travel through these globals because a filter factory is called without
// arguments. They must be set before a factory runs, and they hold for encoder and decoder alike,
// so both sides agree on the row layout.
int g_predictor, g_columns, g_colors, g_bits;

template <class P>
FILT_Filter* Predictor() {
    auto* f = new P;
    f->predictor = g_predictor;
    f->columns = g_columns;
    f->colors = g_colors;
    f->bitsPerComponent = g_bits;
    return f;
}

// Aborts instead of returning an error, since libFuzzer keeps an input as a finding only when the
// process dies. The text names the stage that failed.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Five bytes are settings. An input of exactly five still runs, as a round trip of empty data.
    if (size < 5) return 0;
    static const int predictors[] = {1, 2, 10, 11, 12, 13, 14, 15};
    static const int bits[] = {1, 2, 4, 8};
    const unsigned codec = data[0] % 5;
    // The low three bits pick the predictor and the next two the sample width: 26 gives index 2,
    // predictor 10, and index 3, 8 bits.
    g_predictor = predictors[data[1] % 8];
    g_bits = bits[(data[1] >> 3) % 4];
    // One byte gives 1 to 40 columns and 1 to 4 colors: 200 yields 1 column and 4 colors.
    g_columns = 1 + data[2] % 40;
    g_colors = 1 + (data[2] >> 6);
    const unsigned inWindow = FILT_FuzzWindow(data[3], 1);
    const unsigned outWindow = FILT_FuzzWindow(data[4], 129);
    const std::string input(reinterpret_cast<const char*>(data + 5), size - 5);

    FILT_FilterFactory enc, dec;
    switch (codec) {
        case 0: enc = [] { return static_cast<FILT_Filter*>(new FILT_ASCIIHexEncode); };
                dec = [] { return static_cast<FILT_Filter*>(new FILT_ASCIIHexDecode); }; break;
        case 1: enc = [] { return static_cast<FILT_Filter*>(new FILT_ASCII85Encode); };
                dec = [] { return static_cast<FILT_Filter*>(new FILT_ASCII85Decode); }; break;
        case 2: enc = [] { return static_cast<FILT_Filter*>(new FILT_RunLengthEncode); };
                dec = [] { return static_cast<FILT_Filter*>(new FILT_RunLengthDecode); }; break;
        case 3: enc = [] { return static_cast<FILT_Filter*>(new FILT_FlateEncode); };
                dec = [] { return static_cast<FILT_Filter*>(new FILT_FlateDecode); }; break;
        // Only codec 4 lands here. The globals are read when the factory is called, not at this
        // assignment.
        default: enc = Predictor<FILT_PredictEncode>; dec = Predictor<FILT_PredictDecode>; break;
    }
    std::unique_ptr<FILT_Filter> e(enc()), d(dec());
    FILT_TestRun er = FILT_TestDrive(*e, input, inWindow, outWindow);
    // Checked before decoding, so an encoder failure is not reported as the decoder's.
    Check(er.end == FILT_TestEnd::Finished, "encoder");
    FILT_TestRun dr = FILT_TestDrive(*d, er.output, inWindow, outWindow);
    Check(dr.end == FILT_TestEnd::Finished, "decoder");
    // TIFF rows keep their fill bits, so even partial bytes come back.
    Check(dr.output == input, "decoded bytes");
    // The pipe gets the factories, not the two filters already run to their end. The last argument
    // ranges from 129 to 145.
    auto pipe = FILT_MakeTestPipe(enc, dec, static_cast<int>(129 + data[3] % 17));
    FILT_TestRun pr = FILT_TestDrive(*pipe, input, inWindow, outWindow);
    Check(pr.end == FILT_TestEnd::Finished && pr.output == input, "pipe");
    return 0;
}
