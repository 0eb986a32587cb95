#pragma once
// Test driver for filters: feeds a byte string through a filter in input
// windows of a chosen size, drains the output through windows of another
// size, and reports how the run ended. The core (FILT_TestDrive) needs no
// test framework, so fuzz targets use it too (define
// FILT_TEST_HARNESS_NO_GTEST before including); the GoogleTest helpers below
// it round-trip codecs over a table of window sizes and through pipes.
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "GLIB/GLIB_Exception.h"

enum class FILT_TestEnd {
    Finished,     // the output got end of data
    Error,        // a GLIB_Exception came out of ProcessBytes
    Stalled,      // calls stopped making progress without finishing
    OutputLimit,  // more output than the caller allowed
};

struct FILT_TestRun {
    FILT_TestEnd end = FILT_TestEnd::Stalled;
    std::string output;
    int errorCode = 0;
    std::string errorMessage;
    std::size_t consumed = 0;  // input bytes the filter read
    std::size_t calls = 0;
};

inline const char* FILT_TestEndName(FILT_TestEnd e) {
    switch (e) {
        case FILT_TestEnd::Finished: return "Finished";
        case FILT_TestEnd::Error: return "Error";
        case FILT_TestEnd::Stalled: return "Stalled";
        case FILT_TestEnd::OutputLimit: return "OutputLimit";
    }
    return "?";
}

// Drives `filter` over `input`. Before each call the unread input is moved to
// the front of the input window and the window is topped up; end of data is
// set once the last byte is in the window. After each call every output byte
// is taken out, so each call sees an output window of `outWindow` bytes.
// Unless `endOfData` is false, the run ends only when the output gets end of
// data, an exception comes out, progress stops, or `maxOutput` is passed.
inline FILT_TestRun FILT_TestDrive(FILT_Filter& filter, const std::string& input, unsigned inWindow,
                                   unsigned outWindow, std::size_t maxOutput = std::size_t(1) << 26,
                                   bool endOfData = true) {
    FILT_TestRun run;
    if (inWindow == 0) inWindow = 1;
    if (outWindow == 0) outWindow = 1;
    FILT_FilterBuffer in(static_cast<int>(inWindow));
    FILT_FilterBuffer out(static_cast<int>(outWindow));
    std::size_t given = 0;
    int idle = 0;
    for (;;) {
        // Top up the input window, keeping the unread bytes and their offsets.
        if (in.GetReadPosition() != in.GetBlockStart()) in.ShiftData(in.GetBlockStart() - in.GetReadPosition());
        std::size_t n = std::min<std::size_t>(in.SpaceRemaining(), input.size() - given);
        if (n) {
            std::memcpy(in.GetWritePosition(), input.data() + given, n);
            in.Produce(static_cast<unsigned>(n));
            given += n;
        }
        if (given == input.size() && endOfData) in.SetEndOfData();

        const unsigned before = in.DataAvailable();
        const bool eodBefore = out.IsEndOfData();
        ++run.calls;
        try {
            filter.ProcessBytes(in, out);
        } catch (const GLIB_Exception& e) {
            // What the call wrote before it threw still counts.
            run.output.append(reinterpret_cast<const char*>(out.GetReadPosition()), out.DataAvailable());
            run.end = FILT_TestEnd::Error;
            run.errorCode = e.GetCode();
            run.errorMessage = e.GetDeveloperMessageNarrow();
            run.consumed = given - in.DataAvailable();
            return run;
        }
        const unsigned produced = out.DataAvailable();
        const bool progress = in.DataAvailable() != before || produced > 0 || out.IsEndOfData() != eodBefore;
        run.output.append(reinterpret_cast<const char*>(out.GetReadPosition()), produced);
        out.Consume(produced);
        const bool finished = out.IsEndOfData();
        out.Rewind();  // clears end of data; the filter sets it again on later calls
        run.consumed = given - in.DataAvailable();
        if (finished) {
            run.end = FILT_TestEnd::Finished;
            return run;
        }
        if (run.output.size() > maxOutput) {
            run.end = FILT_TestEnd::OutputLimit;
            return run;
        }
        if (!endOfData && given == input.size() && in.DataAvailable() == 0) {
            run.end = FILT_TestEnd::Stalled;  // all given, caller keeps the stream open
            return run;
        }
        idle = progress ? 0 : idle + 1;
        if (idle > 64) {
            run.end = FILT_TestEnd::Stalled;
            return run;
        }
    }
}

// Windows every codec is run with: (input window, output window). The
// output window is raised to the codec's smallest unit of output.
struct FILT_TestWindow {
    unsigned in;
    unsigned out;
};
inline const std::vector<FILT_TestWindow>& FILT_TestWindows() {
    static const std::vector<FILT_TestWindow> w = {
        {1, 1}, {1, 7}, {2, 3}, {3, 1}, {5, 11}, {7, 13}, {13, 5}, {64, 1}, {1, 4096}, {65536, 65536},
    };
    return w;
}

using FILT_FilterFactory = std::function<FILT_Filter*()>;

// A two-stage pipe of fresh filters.
inline std::unique_ptr<FILT_FilterPipe> FILT_MakeTestPipe(const FILT_FilterFactory& first,
                                                          const FILT_FilterFactory& second,
                                                          int bufferSize = FILT_FilterPipe::DEFAULT_BUFFER_SIZE) {
    auto pipe = std::make_unique<FILT_FilterPipe>(bufferSize);
    pipe->AddLast(first());
    pipe->AddLast(second());
    return pipe;
}

#ifndef FILT_TEST_HARNESS_NO_GTEST
#include <gtest/gtest.h>

inline std::string FILT_TestHex(const std::string& s, std::size_t limit = 64) {
    static const char* d = "0123456789abcdef";
    std::string h;
    for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        h += d[c >> 4];
        h += d[c & 15];
    }
    if (s.size() > limit) h += "...";
    return h;
}

// Runs a fresh filter over input with every window of the table and expects
// it to finish with `expected`.
inline void FILT_ExpectOutput(const FILT_FilterFactory& make, const std::string& input, const std::string& expected,
                              unsigned minOut = 1) {
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        std::unique_ptr<FILT_Filter> f(make());
        FILT_TestRun r = FILT_TestDrive(*f, input, w.in, std::max(w.out, minOut));
        SCOPED_TRACE(testing::Message() << f->GetName() << " windows in=" << w.in << " out=" << std::max(w.out, minOut));
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << FILT_TestEndName(r.end) << ": " << r.errorMessage;
        EXPECT_EQ(FILT_TestHex(r.output), FILT_TestHex(expected));
        EXPECT_EQ(r.output, expected);
    }
}

// Runs a fresh filter over input with every window of the table and expects
// the error code (the output must never be declared finished).
inline void FILT_ExpectError(const FILT_FilterFactory& make, const std::string& input, int code, unsigned minOut = 1) {
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        std::unique_ptr<FILT_Filter> f(make());
        FILT_TestRun r = FILT_TestDrive(*f, input, w.in, std::max(w.out, minOut));
        SCOPED_TRACE(testing::Message() << f->GetName() << " windows in=" << w.in << " out=" << w.out);
        ASSERT_EQ(r.end, FILT_TestEnd::Error) << FILT_TestEndName(r.end);
        EXPECT_EQ(r.errorCode, code) << r.errorMessage;
    }
}

// Round trip: encode then decode with every window pair, each filter alone
// and both as a two-stage pipe (with the default and with small intermediate
// buffers), so end of data must travel through the pipe window by window.
inline void FILT_ExpectRoundTrip(const FILT_FilterFactory& encoder, const FILT_FilterFactory& decoder,
                                 const std::string& input, unsigned minEncOut = 1, unsigned minDecOut = 1) {
    const unsigned minOut = std::max(minEncOut, minDecOut);
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        SCOPED_TRACE(testing::Message() << "windows in=" << w.in << " out=" << w.out << " size=" << input.size());
        std::unique_ptr<FILT_Filter> enc(encoder());
        FILT_TestRun e = FILT_TestDrive(*enc, input, w.in, std::max(w.out, minEncOut));
        ASSERT_EQ(e.end, FILT_TestEnd::Finished) << enc->GetName() << " " << FILT_TestEndName(e.end) << ": "
                                                 << e.errorMessage;
        std::unique_ptr<FILT_Filter> dec(decoder());
        FILT_TestRun d = FILT_TestDrive(*dec, e.output, w.in, std::max(w.out, minDecOut));
        ASSERT_EQ(d.end, FILT_TestEnd::Finished) << dec->GetName() << " " << FILT_TestEndName(d.end) << ": "
                                                 << d.errorMessage;
        ASSERT_EQ(d.output.size(), input.size());
        EXPECT_TRUE(d.output == input) << FILT_TestHex(d.output) << " vs " << FILT_TestHex(input);

        for (int bufferSize : {FILT_FilterPipe::DEFAULT_BUFFER_SIZE, static_cast<int>(std::max(minOut, 5u)) + 2}) {
            auto pipe = FILT_MakeTestPipe(encoder, decoder, bufferSize);
            FILT_TestRun p = FILT_TestDrive(*pipe, input, w.in, std::max(w.out, minDecOut));
            ASSERT_EQ(p.end, FILT_TestEnd::Finished) << "pipe(" << bufferSize << ") " << FILT_TestEndName(p.end)
                                                     << ": " << p.errorMessage;
            EXPECT_TRUE(p.output == input) << "pipe(" << bufferSize << ")";
        }
    }
}

// Test data: bytes of several shapes (runs, noise, text) of a given length.
inline std::string FILT_TestData(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 214013u + 2531011u;
        unsigned r = (x >> 16) & 0x7FFF;
        switch ((i / 97) % 4) {
            case 0: s[i] = static_cast<char>(r & 0xFF); break;               // noise
            case 1: s[i] = static_cast<char>('A' + (i / 11) % 3); break;     // runs
            case 2: s[i] = "stream text 0 0 m 10 10 l S\n"[i % 28]; break;  // text
            default: s[i] = static_cast<char>((i * 7) & 0xFF); break;       // ramp
        }
    }
    return s;
}
#endif
