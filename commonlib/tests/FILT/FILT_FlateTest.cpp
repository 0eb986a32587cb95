#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "FILT/FILT_FlateDecode.h"
#include "FILT/FILT_FlateEncode.h"
#include "FILT/FILT_PredictDecode.h"
#include "FILT/FILT_PredictEncode.h"
#include "FILT_TestHarness.h"

namespace {
FILT_Filter* Enc() { return new FILT_FlateEncode; }
FILT_Filter* Dec() { return new FILT_FlateDecode; }

std::string Compress(const std::string& s, int level = 6) {
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
              static_cast<uLong>(s.size()), level);
    out.resize(n);
    return out;
}
std::string Message(int code) {
    return std::string("compressed (FlateDecode) data is damaged: zlib error ") + std::to_string(code) + " (" +
           zError(code) + ")";
}
}  // namespace

TEST(FILT_Flate, EmptyStreams) {
    FILT_FlateDecode d;
    FILT_TestRun r = FILT_TestDrive(d, "", 1, 1);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(d.IsStreamOpen());  // zlib never set up
    EXPECT_EQ(d.GetState(), FILT_FlateDecode::Finished);

    FILT_ExpectOutput(Enc, "", std::string("\x78\x01\x03\x00\x00\x00\x00\x01", 8));
}

TEST(FILT_Flate, DecodeLeavesTrailingBytes) {
    std::string z = Compress("hello, hello, hello");
    FILT_FlateDecode d;
    FILT_TestRun r = FILT_TestDrive(d, z + "endstream", 4096, 4096);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, "hello, hello, hello");
    EXPECT_EQ(r.consumed, z.size());
}

TEST(FILT_Flate, CutStreamsAndBadHeadersAreErrors) {
    const std::string z = Compress(FILT_TestData(3000));
    for (std::size_t cut : {std::size_t(1), std::size_t(2), std::size_t(10), z.size() / 2, z.size() - 4, z.size() - 1}) {
        SCOPED_TRACE(cut);
        FILT_ExpectError(Dec, z.substr(0, cut), 1130012);
        FILT_FlateDecode d;
        FILT_TestRun r = FILT_TestDrive(d, z.substr(0, cut), 7, 64);
        EXPECT_EQ(r.errorMessage, Message(Z_BUF_ERROR));
        r = FILT_TestDrive(d, "", 7, 64);
        EXPECT_EQ(r.errorCode, 1130012);
        EXPECT_EQ(r.errorMessage, "FILT_FlateDecode: ProcessBytes called while in the Error state");
    }
    FILT_FlateDecode d;
    FILT_TestRun r = FILT_TestDrive(d, "not zlib at all", 64, 64);
    EXPECT_EQ(r.errorCode, 1130012);
    EXPECT_EQ(r.errorMessage, Message(Z_DATA_ERROR));
    std::string corrupt = z;
    corrupt[corrupt.size() - 1] ^= 0x55;  // checksum
    FILT_ExpectError(Dec, corrupt, 1130012);
}

// zlib answers a Z_FINISH call that cannot finish for lack of output room
// with Z_BUF_ERROR; the decoder must keep going window by window instead of
// calling that an error, or every stream whose tail does not fit at once
// (one-byte windows, a large tail) would fail.
TEST(FILT_Flate, TailLargerThanOutputWindowIsNotAnError) {
    const std::string data(100000, 'q');
    const std::string z = Compress(data, 9);
    for (unsigned outWindow : {1u, 3u, 1000u}) {
        FILT_FlateDecode d;
        FILT_TestRun r = FILT_TestDrive(d, z, 1 << 20, outWindow);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << outWindow << " " << r.errorMessage;
        EXPECT_EQ(r.output, data);
    }
}

// A call with no new input and no end of data is a no-op, whatever the
// output window holds; it must not turn into an error that loses the stream.
TEST(FILT_Flate, IdleCallsAreNoOps) {
    const std::string text = "idle calls do not break the stream";
    const std::string z = Compress(text);
    FILT_FlateDecode d;
    FILT_FilterBuffer in(256), out(256);
    d.ProcessBytes(in, out);  // nothing offered, produced count 0
    std::memcpy(out.GetWritePosition(), "xy", 2);
    out.Produce(2);  // the output now holds a produced count
    d.ProcessBytes(in, out);
    EXPECT_EQ(d.GetState(), FILT_FlateDecode::Running);
    std::memcpy(in.GetWritePosition(), z.data(), z.size());
    in.Produce(static_cast<unsigned>(z.size()));
    in.SetEndOfData();
    d.ProcessBytes(in, out);
    EXPECT_TRUE(out.IsEndOfData());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetReadPosition()), out.DataAvailable()), "xy" + text);

    FILT_FlateEncode e;
    FILT_FilterBuffer ein(16), eout(64);
    e.ProcessBytes(ein, eout);
    e.ProcessBytes(ein, eout);  // no input again: still fine
    FILT_FilterBuffer full(4);
    full.Produce(4);
    std::memcpy(ein.GetWritePosition(), "abc", 3);
    ein.Produce(3);
    e.ProcessBytes(ein, full);  // no output room: nothing to do
    ein.SetEndOfData();
    e.ProcessBytes(ein, full);
    for (int i = 0; i < 10 && !eout.IsEndOfData(); ++i) e.ProcessBytes(ein, eout);
    FILT_FlateDecode check;
    FILT_TestRun r = FILT_TestDrive(
        check, std::string(reinterpret_cast<char*>(eout.GetReadPosition()), eout.DataAvailable()), 64, 64);
    EXPECT_EQ(r.output, "abc");
}

// A small stream that inflates to far more than any window: the output
// arrives window by window, each call bounded by the window.
TEST(FILT_Flate, BombIsDeliveredWindowByWindow) {
    const std::string z = Compress(std::string(8 << 20, '\0'), 9);
    ASSERT_LT(z.size(), 10000u);
    FILT_FlateDecode d;
    FILT_FilterBuffer in(static_cast<int>(z.size())), out(65536);
    std::memcpy(in.GetWritePosition(), z.data(), z.size());
    in.Produce(static_cast<unsigned>(z.size()));
    in.SetEndOfData();
    std::size_t total = 0, calls = 0;
    while (!out.IsEndOfData() && calls < 1000) {
        out.Rewind();
        d.ProcessBytes(in, out);
        EXPECT_LE(out.DataAvailable(), 65536u);
        total += out.DataAvailable();
        out.Consume(out.DataAvailable());
        ++calls;
    }
    EXPECT_EQ(total, std::size_t(8) << 20);
}

TEST(FILT_Flate, RoundTrip) {
    for (std::size_t n : {0u, 1u, 100u, 20000u})
        FILT_ExpectRoundTrip(Enc, Dec, FILT_TestData(n, static_cast<unsigned>(n) + 3));
    // Level 1 output is what zlib's level 1 gives.
    const std::string data = FILT_TestData(5000);
    FILT_FlateEncode e;
    FILT_TestRun r = FILT_TestDrive(e, data, 1 << 16, 1 << 16);
    EXPECT_EQ(r.output, Compress(data, 1));
}

// The chain the object layer builds for predicted Flate streams.
TEST(FILT_Flate, PredictedFlateChainRoundTrip) {
    auto enc = [] {
        auto* p = new FILT_FilterPipe;
        auto* pred = new FILT_PredictEncode;
        pred->predictor = 15;
        pred->columns = 17;
        pred->colors = 3;
        p->AddLast(pred);
        p->AddLast(new FILT_FlateEncode);
        return static_cast<FILT_Filter*>(p);
    };
    auto dec = [] {
        auto* p = new FILT_FilterPipe;
        auto* pred = new FILT_PredictDecode;
        pred->predictor = 15;
        pred->columns = 17;
        pred->colors = 3;
        p->AddLast(new FILT_FlateDecode);
        p->AddLast(pred);
        return static_cast<FILT_Filter*>(p);
    };
    FILT_ExpectRoundTrip(enc, dec, FILT_TestData(17 * 3 * 40 + 5));
}
