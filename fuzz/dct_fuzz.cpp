// Fuzz target for the DCT filters. The first bytes choose the windows and the
// mode; the rest is either a JPEG stream for the decoder or samples and
// parameters for the encoder (whose output is then decoded). Every run must end
// with decoded bytes or a FILT (1130xxx) error: a stall, another exception or a
// sanitizer report is a finding.
#define FILT_TEST_HARNESS_NO_GTEST
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "../commonlib/tests/FILT/FILT_TestHarness.h"
#include "FILT/FILT_DCTDecode.h"
#include "FILT/FILT_DCTEncode.h"
#include "GLIB/GLIB_Trace.h"
#include "FUZZ_Support.h"

namespace {

const unsigned kWindows[] = {1, 2, 3, 7, 64, 1000, 4096, 32768, 65536, 100000};

void Check(const FILT_TestRun& r, const char* what) {
    if (r.end == FILT_TestEnd::Stalled) {
        std::fprintf(stderr, "%s stalled after %zu calls\n", what, r.calls);
        std::abort();
    }
    if (r.end == FILT_TestEnd::Error && (r.errorCode < 1130000 || r.errorCode > 1130999)) {
        std::fprintf(stderr, "%s: unexpected error code %d: %s\n", what, r.errorCode, r.errorMessage.c_str());
        std::abort();
    }
}

FILT_TestRun Decode(const std::string& jpeg, unsigned inWindow, unsigned outWindow, int colorTransform) {
    FILT_DCTDecode d;
    d.SetMaxImageBytes(std::uint64_t(1) << 20);  // keeps single runs fast
    if (colorTransform >= 0) d.SetColorTransform(colorTransform);
    return FILT_TestDrive(d, jpeg, inWindow, outWindow, std::size_t(8) << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SilenceTraces();
    if (size < 3) return 0;
    const unsigned inWindow = kWindows[data[0] % 10];
    const unsigned outWindow = kWindows[data[1] % 10];
    const int colorTransform = (data[2] & 3) == 3 ? -1 : (data[2] & 3);
    const bool encodeMode = (data[2] & 0x80) != 0;
    try {
        if (!encodeMode) {
            std::string jpeg(reinterpret_cast<const char*>(data) + 3, size - 3);
            Check(Decode(jpeg, inWindow, outWindow, colorTransform), "decoder");
            return 0;
        }
        // Encoder: width, height, components and per-component parameters from the next bytes.
        if (size < 3 + 12) return 0;
        const std::uint8_t* p = data + 3;
        FILT_DCTEncode e;
        const int comps = 1 + p[0] % 5;
        const int width = 1 + p[1] % 64, height = 1 + p[2] % 64;
        e.SetComponentCount(comps);
        e.SetWidth(width);
        e.SetHeight(height);
        if (colorTransform >= 0) e.SetColorTransform(colorTransform);
        int h[4], v[4], q[4];
        for (int i = 0; i < 4; ++i) {
            h[i] = p[3 + i] % 6 - 1;  // -1 .. 4: some out of range
            v[i] = p[7 + i] % 6 - 1;
            q[i] = (p[11] >> (2 * i)) & 3;
        }
        e.SetHorizontalSampling(h);
        e.SetVerticalSampling(v);
        e.SetQuantTableNumbers(q);
        if (p[0] & 0x80) e.SetQuality(p[0] >> 4 & 7);
        if (p[1] & 0x80) {
            float table[64];
            for (int k = 0; k < 64; ++k) table[k] = float((p[k % 12] + k) % 300);
            e.SetQuantTable(p[2] & 3, table);
            e.SetQFactor(float(p[3] % 8) / 2.0f);
        }
        if (p[2] & 0x80) e.SetResolution(p[4], -p[5]);
        const bool customHuffman = (p[3] & 0x80) && size >= 15 + 16;
        if (customHuffman) {
            // Counts from the input (often invalid), symbols from the samples.
            unsigned char table[FILT_DCTBase::HUFFMAN_TABLE_SIZE];
            for (int i = 0; i < FILT_DCTBase::HUFFMAN_TABLE_SIZE; ++i) table[i] = p[12 + (static_cast<std::size_t>(i) % (size - 15))];
            for (int i = 0; i < 16; ++i) table[i] &= 0x0F;
            if (p[3] & 0x40) e.SetDCHuffmanTable(p[4] & 3, table);
            else e.SetACHuffmanTable(p[4] & 3, table);
        }
        std::string samples(reinterpret_cast<const char*>(p) + 12, size - 15);
        samples.resize(static_cast<std::size_t>(width * height * comps), '\x80');
        FILT_TestRun enc = FILT_TestDrive(e, samples, inWindow, outWindow < 1024 ? 1024 : outWindow);
        Check(enc, "encoder");
        if (enc.end == FILT_TestEnd::Finished) {
            FILT_TestRun dec = Decode(enc.output, inWindow, outWindow, colorTransform);
            Check(dec, "decoder of encoder output");
            if (dec.end != FILT_TestEnd::Finished && !customHuffman) {
                std::fprintf(stderr, "own output not decodable: %s\n", dec.errorMessage.c_str());
                std::abort();
            }
        }
    } catch (...) {
        std::fprintf(stderr, "exception other than GLIB_Exception\n");
        std::abort();
    }
    return 0;
}
