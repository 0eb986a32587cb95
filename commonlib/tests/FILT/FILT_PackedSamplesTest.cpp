/*
 * Checks the packing of samples narrower or wider than a byte against exact byte values. Samples
 * fill a byte from its high bits down, and the readers, writers, merger, splitter and converter
 * all rely on that order. The cases also cover samples that straddle calls: a partial byte or
 * tuple is held inside the object until more input or the end of data arrives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FILT/FILT_BitComponent.h"
#include "FILT/FILT_BitTupleBufferR.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_MergeBitStream.h"
#include "FILT/FILT_PackedBitsR.h"
#include "FILT/FILT_PackedBitsW.h"
#include "FILT/FILT_SplitBitStream.h"
#include "FILT/FILT_To8BitConverter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FILT_PackedSamplesTest_cases {

namespace {

// The end flag is set after the bytes are in, so the buffer shows its last data and the end
// together.
void Put(FILT_FilterBuffer& b, const std::string& bytes, bool eod = false) {
    std::memcpy(b.GetWritePosition(), bytes.data(), bytes.size());
    b.Produce(static_cast<unsigned>(bytes.size()));
    if (eod) b.SetEndOfData();
}

std::string Take(FILT_FilterBuffer& b) {
    std::string s(reinterpret_cast<const char*>(b.GetReadPosition()), b.DataAvailable());
    b.Consume(b.DataAvailable());
    return s;
}

// The handler has no parameter for a destination, so the texts go into a global; a test must clear
// it before counting.
std::vector<std::wstring> g_traces;
void Capture(int, const wchar_t* text, const char*, int) { g_traces.push_back(text); }

}  // namespace

TEST(FILT_PackedBits, WriteAndReadTwoBitSamples) {
    unsigned char byte = 0x00;
    FILT_PackedBitsW w(&byte, 2, 0, 1);
    for (unsigned v : {3u, 0u, 2u, 1u}) w.PutSample(v);
    // 3, 0, 2, 1 are the bit pairs 11 00 10 01, which is 0xC9.
    EXPECT_EQ(byte, 0xC9);
    EXPECT_EQ(w.TakeProduced(), 1u);
    FILT_PackedBitsR r(&byte, 2, 0, 1);
    EXPECT_EQ(r.SamplesRemaining(), 4u);
    std::vector<unsigned> got;
    for (int i = 0; i < 4; ++i) got.push_back(r.GetSample());
    EXPECT_EQ(got, (std::vector<unsigned>{3, 0, 2, 1}));
    EXPECT_EQ(r.SamplesRemaining(), 0u);

    FILT_BitComponent c;
    // Starting from all ones shows which bits a write touches: the third 4-bit value changes only
    // the high half of the second byte.
    unsigned char out[2] = {0xFF, 0xFF};
    c.Init(out, 4);
    c.Put(0x1);
    c.Put(0x2);
    c.Put(0x3);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x3F);  // the other slot keeps its bits
    c.Init(out, 4);
    EXPECT_EQ(c.Get(), 1u);
    EXPECT_EQ(c.Get(), 2u);
    EXPECT_EQ(c.Get(), 3u);
}

TEST(FILT_PackedBits, FlushAndOffsets) {
    unsigned char bytes[2] = {0xFF, 0xFF};
    FILT_PackedBitsW w(bytes, 1, 0, 2);
    for (int i = 0; i < 3; ++i) w.PutSample(1);
    EXPECT_EQ(w.BitOffset(), 3);
    w.FlushByte();
    // Three one bits followed by five zero bits give 0xE0. The byte began as 0xFF, so the flush
    // clears the unused bits rather than keeping them.
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(w.BitOffset(), 0);
    EXPECT_EQ(w.TakeProduced(), 1u);

    FILT_PackedBitsR r(bytes, 4, 0, 2);
    r.SetBitOffset(12);
    // Bit 12 is bit 4 of the second byte; BitOffset reports only the part within the byte.
    EXPECT_EQ(r.BitOffset(), 4);
    FILT_PackedBitsR r2(bytes, 2, 0, 2);
    // An offset has to fall on a sample boundary, and 3 is not a multiple of 2 bits.
    EXPECT_THROW(r2.SetBitOffset(3), GLIB_FatalException);
    EXPECT_THROW(r2.SetBits(3, 0), GLIB_FatalException);
    FILT_BitComponent c;
    EXPECT_THROW(c.Init(bytes, 16), GLIB_FatalException);
}

TEST(FILT_MergeSplit, InterleaveAndSeparate) {
    FILT_FilterBuffer ins[2] = {FILT_FilterBuffer(4), FILT_FilterBuffer(4)};
    Put(ins[0], "\xFF", true);
    // The explicit length is needed, because a "\0" literal would convert to an empty string.
    Put(ins[1], std::string(1, '\0'), true);
    FILT_FilterBuffer out(8);
    FILT_MergeBitStream m;
    m.Init(2, 1, -1);
    m.Process(ins, out);
    // One bit from each input in turn gives 1, 0, 1, 0 and so on, so 0xFF and 0x00 become two
    // bytes of 0xAA.
    EXPECT_EQ(Take(out), "\xAA\xAA");
    m.Process(ins, out);
    EXPECT_TRUE(out.IsEndOfData());

    FILT_FilterBuffer in(4);
    Put(in, "\xAA\xAA", true);
    FILT_FilterBuffer outs[2] = {FILT_FilterBuffer(4), FILT_FilterBuffer(4)};
    FILT_SplitBitStream s;
    s.Init(2, 1, -1);
    s.Process(in, outs);
    EXPECT_EQ(Take(outs[0]), "\xFF");
    EXPECT_EQ(Take(outs[1]), std::string(1, '\0'));
    EXPECT_TRUE(outs[0].IsEndOfData() && outs[1].IsEndOfData());
}

TEST(FILT_MergeSplit, WaitsForInputThenFlushesAtEnd) {
    FILT_FilterBuffer ins[2] = {FILT_FilterBuffer(4), FILT_FilterBuffer(4)};
    Put(ins[0], "\xF0");  // second input still empty, no end of data
    FILT_FilterBuffer out(8);
    FILT_MergeBitStream m;
    m.Init(2, 1, -1);
    m.Process(ins, out);
    // One sample of input 0 is taken before input 1 runs dry.
    EXPECT_EQ(out.DataAvailable(), 0u);
    EXPECT_FALSE(out.IsEndOfData());
    // Input 1 ends without giving a sample, which ends the merge although input 0 still holds
    // seven bits. The single 1 bit already taken is padded with zeros to 0x80.
    ins[1].SetEndOfData();
    m.Process(ins, out);
    EXPECT_TRUE(out.IsEndOfData());
    EXPECT_EQ(Take(out), "\x80");  // the partial byte, flushed
}

TEST(FILT_BitTupleBufferR, TwelveBitTuplesAcrossCalls) {
    FILT_BitTupleBufferR r(12);
    FILT_FilterBuffer a(4);
    Put(a, "\xAB");
    r.Attach(a);
    // Eight bits are less than one tuple, so the byte is kept in the store and joined with the
    // next input.
    EXPECT_EQ(r.GetStoreCount(), 1u);
    EXPECT_EQ(r.TuplesAvailable(), 0u);
    FILT_FilterBuffer b(4);
    Put(b, "\xCD");
    r.Attach(b);
    ASSERT_EQ(r.TuplesAvailable(), 1u);
    FILT_To8BitConverter c(12);
    unsigned char v = 0;
    c.Convert(1, r.GetTuple(), static_cast<int>(r.GetBitOffset()), &v);
    // The tuple is 0xABC, and its top eight bits are 0xAB.
    EXPECT_EQ(v, 0xAB);
    r.Advance(1);
    // The next tuple starts at bit 12, which is bit 4 of the byte now first in the store.
    EXPECT_EQ(r.GetBitOffset(), 4u);
    // The second byte's low nibble starts the next tuple; it was kept.
    EXPECT_EQ(r.GetStoreCount(), 1u);
    EXPECT_EQ(b.DataAvailable(), 0u);
}

TEST(FILT_To8BitConverter, Conversions) {
    unsigned char out[4];
    FILT_To8BitConverter c2(2);
    c2.Convert(4, reinterpret_cast<const unsigned char*>("\x1B"), 0, out);
    // 0x1B holds 0, 1, 2, 3; the range 0 to 3 is stretched to 0 to 255 in steps of 85.
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 85, 170, 255}));
    // With the flag set, the samples are widened to bytes without scaling.
    c2.Set(2, true);
    c2.Convert(4, reinterpret_cast<const unsigned char*>("\x1B"), 0, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 1, 2, 3}));
    FILT_To8BitConverter c12(12);
    c12.Convert(2, reinterpret_cast<const unsigned char*>("\xAB\xCD\xEF"), 0, out);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xDE);
    // 8 and 16 bits are not conversions of this class: traced, and the
    // samples keep their most significant byte rather than going through the
    // routine of another size.
    GLIB_TraceHandler old = GLIB_SetTraceHandler(Capture);
    g_traces.clear();
    FILT_To8BitConverter c16(1);
    c16.Set(16, false);
    // The old handler goes back before the assertions, since a failing ASSERT leaves the test at
    // once and would keep Capture installed.
    GLIB_SetTraceHandler(old);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], L"FILT_To8BitConverter object cannot be created with 16 bits per pixel.");
    // Each sample takes two bytes and yields its first: 0x1234 gives 0x12 and 0x5678 gives 0x56.
    c16.Convert(2, reinterpret_cast<const unsigned char*>("\x12\x34\x56\x78"), 0, out);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x56);
}

}  // namespace FILT_PackedSamplesTest_cases
