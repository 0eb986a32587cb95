#pragma once
// Shared driver of the filter fuzz targets: the first bytes choose the input
// and output windows and whether the filter runs inside a pipe; the rest is
// the data. Every run must end with the decoded bytes or a 1130xxx error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#define FILT_TEST_HARNESS_NO_GTEST
#include "../commonlib/tests/FILT/FILT_TestHarness.h"
#include "FILT/FILT_ASCIIHexEncode.h"
#include "FILT/FILT_FilterPipe.h"

inline unsigned FILT_FuzzWindow(std::uint8_t b, unsigned minimum) {
    if (b >= 250) return 65536;
    return minimum + b % 61;
}

// The first three bytes choose the input window, the output window and the
// pipe; the rest is the data. Takes ownership of decoder.
inline void FILT_FuzzRun(FILT_Filter* decoder, const std::uint8_t* data, std::size_t size, unsigned minOut) {
    std::unique_ptr<FILT_Filter> owned(decoder);
    if (size < 3) return;
    const unsigned inWindow = FILT_FuzzWindow(data[0], 1);
    const unsigned outWindow = FILT_FuzzWindow(data[1], minOut);
    const std::uint8_t mode = data[2];
    const std::string input(reinterpret_cast<const char*>(data + 3), size - 3);

    FILT_Filter* driven = owned.get();
    std::unique_ptr<FILT_FilterPipe> pipe;
    if (mode & 1) {
        // Inside a pipe with small intermediate buffers, followed by an
        // encoder, so end of data has to travel through two stages.
        pipe = std::make_unique<FILT_FilterPipe>(static_cast<int>(minOut + (mode >> 1) % 29));
        pipe->AddLast(owned.release());
        if (mode & 2) pipe->AddLast(new FILT_ASCIIHexEncode);
        driven = pipe.get();
    }
    FILT_TestRun r = FILT_TestDrive(*driven, input, inWindow, (mode & 2) && (mode & 1) ? outWindow + 2 : outWindow,
                                    std::size_t(1) << 26);
    switch (r.end) {
        case FILT_TestEnd::Finished:
            return;
        case FILT_TestEnd::Error:
            if (r.errorCode / 1000 != 1130) {
                std::fprintf(stderr, "unexpected error code %d: %s\n", r.errorCode, r.errorMessage.c_str());
                std::abort();
            }
            return;
        default:
            std::fprintf(stderr, "run ended %s after %zu calls\n", FILT_TestEndName(r.end), r.calls);
            std::abort();
    }
}
