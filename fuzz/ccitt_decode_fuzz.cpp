// Fuzz target: the facsimile decoder over arbitrary bytes, with parameters
// and window sizes taken from the first input bytes. Every run must end with
// end of data or a 1130xxx error; a finished decode of whole rows must
// survive encoding and decoding again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#define FILT_TEST_HARNESS_NO_GTEST
#include "../commonlib/tests/FILT/FILT_TestHarness.h"
#include "FILT/FILT_CCITTFaxDecode.h"
#include "FILT/FILT_CCITTFaxEncode.h"
#include "FILT/FILT_ComponentFilter.h"
#include "FILT/FILT_FilterPipe.h"
#include "GLIB/GLIB_Trace.h"
#include "FUZZ_Support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    FUZZ_SilenceTraces();
    const int kSel = data[0] % 7;
    const int k = kSel == 0 ? -1 : kSel == 1 ? 0 : kSel - 1;  // -1, 0, 1 ... 5
    const bool endOfLine = data[1] & 1;
    const bool byteAlign = data[1] & 2;
    const bool endOfBlock = !(data[1] & 4);
    const bool blackIs1 = data[1] & 8;
    const int rows = data[2] % 64;
    const int columns = 1 + ((data[3] | (data[4] << 8)) % 2500);
    const unsigned inWin = 1u + (data[5] & 0x0Fu) * ((data[5] & 0x10) ? 97u : 1u);
    const unsigned outWin = 1u + (data[5] >> 5u) * 37u;
    const std::string input(reinterpret_cast<const char*>(data + 6), size - 6);

    auto* dec = new FILT_CCITTFaxDecode();
    const bool ok = dec->SetParameters(k, endOfLine, byteAlign, endOfBlock, blackIs1, rows, columns);
    std::unique_ptr<FILT_Filter> driven(dec);
    if (data[1] & 0x10) {
        // Inside a pipe with a small intermediate buffer, ahead of a filter
        // that passes every byte, so end of data has to travel a stage.
        auto* pipe = new FILT_FilterPipe(1 + (data[1] >> 5) * 5);
        driven.release();
        pipe->AddLast(dec);
        pipe->AddLast(new FILT_ComponentFilter(std::vector<unsigned char>{1}));
        driven.reset(pipe);
    }
    FILT_TestRun r = FILT_TestDrive(*driven, input, inWin, outWin, std::size_t(1) << 24);
    if (r.end == FILT_TestEnd::Stalled) abort();
    if (r.end == FILT_TestEnd::Error && (r.errorCode < 1130000 || r.errorCode > 1130999)) abort();
    if (!ok && r.end != FILT_TestEnd::Error) abort();

    const std::size_t rowBytes = static_cast<std::size_t>((columns + 7) / 8);
    if (r.end == FILT_TestEnd::Finished && !r.output.empty() && r.output.size() % rowBytes == 0 &&
        r.output.size() <= (std::size_t(1) << 20)) {
        const int outRows = static_cast<int>(r.output.size() / rowBytes);
        FILT_CCITTFaxEncode enc;
        if (!enc.SetParameters(k, endOfLine, byteAlign, true, blackIs1, outRows, columns)) abort();
        FILT_TestRun e = FILT_TestDrive(enc, r.output, outWin, inWin);
        if (e.end != FILT_TestEnd::Finished) abort();
        FILT_CCITTFaxDecode again;
        again.SetParameters(k, endOfLine, byteAlign, true, blackIs1, 0, columns);
        FILT_TestRun d = FILT_TestDrive(again, e.output, inWin, outWin);
        if (d.end != FILT_TestEnd::Finished || d.output != r.output) abort();
    }
    return 0;
}
