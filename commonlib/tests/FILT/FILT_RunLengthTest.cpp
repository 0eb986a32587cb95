#include <gtest/gtest.h>

#include <string>

#include "FILT/FILT_RunLengthDecode.h"
#include "FILT/FILT_RunLengthEncode.h"
#include "FILT_TestHarness.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FILT_RunLengthTest_cases {

namespace {
FILT_Filter* Enc() { return new FILT_RunLengthEncode; }
FILT_Filter* Dec() { return new FILT_RunLengthDecode; }
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
// The encoder's largest unit: a literal of 128 bytes and its length byte.
constexpr unsigned kEncRoom = 129;
}  // namespace

TEST(FILT_RunLength, EncodeExamples) {
    std::string distinct;
    for (int i = 0; i < 129; ++i) distinct += static_cast<char>(i);
    struct Case {
        std::string in, out;
    } cases[] = {
        {"AAAB", Bytes({0xFE, 0x41, 0x00, 0x42, 0x80})},
        {"ABCCCD", Bytes({0x01, 0x41, 0x42, 0xFE, 0x43, 0x00, 0x44, 0x80})},
        {std::string(130, 'A'), Bytes({0x81, 0x41, 0x01, 0x41, 0x41, 0x80})},
        {distinct, std::string(1, '\x7f') + distinct.substr(0, 128) + std::string(1, '\0') + distinct.substr(128) +
                       "\x80"},
        {"", Bytes({0x80})},
        {"AAB", Bytes({0x02, 0x41, 0x41, 0x42, 0x80})},
        {std::string(128, 'x'), Bytes({0x81, 'x', 0x80})},
    };
    for (const Case& c : cases) FILT_ExpectOutput(Enc, c.in, c.out, kEncRoom);
}

TEST(FILT_RunLength, DecodeExamples) {
    FILT_ExpectOutput(Dec, Bytes({0xFE, 0x41, 0x80}), "AAA");
    FILT_ExpectOutput(Dec, Bytes({0x02, 'a', 'b', 'c', 0x81, 'z'}), "abc" + std::string(128, 'z'));
    FILT_ExpectOutput(Dec, "", "");
    // Bytes after the end byte stay in the input.
    FILT_RunLengthDecode d;
    FILT_TestRun r = FILT_TestDrive(d, Bytes({0xFF, 'q', 0x80, 'x', 'y'}), 64, 64);
    EXPECT_EQ(r.output, "qq");
    EXPECT_EQ(r.consumed, 3u);
}

TEST(FILT_RunLength, DecoderResumesRunWithOneByteOfRoom) {
    FILT_RunLengthDecode d;
    FILT_FilterBuffer in(8), out(1);
    in.GetWritePosition()[0] = 0xFD;
    in.GetWritePosition()[1] = 'k';
    in.Produce(2);
    std::string got;
    for (int i = 0; i < 4; ++i) {
        d.ProcessBytes(in, out);
        got.append(reinterpret_cast<char*>(out.GetReadPosition()), out.DataAvailable());
        out.Consume(out.DataAvailable());
        out.Rewind();
    }
    EXPECT_EQ(got, "kkkk");
}

// Data that ends after a length byte, before its run or literal is complete,
// is an error instead of a decoder that never finishes.
TEST(FILT_RunLength, DataEndingInsideARunIsAnError) {
    for (const std::string& cut : {Bytes({0xFE}), Bytes({0x05, 'a', 'b'}), Bytes({0x00}), Bytes({'\x01', 'a'})}) {
        FILT_ExpectError(Dec, cut, 1130005);
        FILT_RunLengthDecode d;
        FILT_TestRun r = FILT_TestDrive(d, cut, 1, 1);
        EXPECT_EQ(r.output, cut.size() > 1 ? cut.substr(1) : "");  // what was complete came out
        r = FILT_TestDrive(d, "", 1, 1);
        EXPECT_EQ(r.errorCode, 1130005);
    }
    FILT_RunLengthDecode d;
    FILT_TestRun r = FILT_TestDrive(d, Bytes({0xFE}), 1, 1);
    EXPECT_EQ(r.errorMessage, "RunLengthDecode: data ends inside a run, offset = 1");
}

// 129 distinct-ish bytes with a pair in them make the encoder hold a literal
// of 130 bytes; with an output window of 129 or 130 it must still go on.
TEST(FILT_RunLength, LongLiteralFitsTheLargestUnit) {
    std::string in;
    for (int i = 0; i < 127; ++i) in += static_cast<char>(i);
    in += "\xc8\xc8\xc9\xca";  // the pair takes the literal to 129, the next byte to 130
    for (unsigned room : {129u, 130u}) {
        FILT_RunLengthEncode e;
        FILT_TestRun r = FILT_TestDrive(e, in, 1, room);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << room;
        FILT_RunLengthDecode d;
        EXPECT_EQ(FILT_TestDrive(d, r.output, 1, 1).output, in);
    }
}

TEST(FILT_RunLength, RoundTrip) {
    std::string mixed = "ABBCCCDDDD" + std::string(300, 'e') + "fgfgfg" + std::string(127, 'h') + "hh";
    for (const std::string& s : {std::string(), std::string("a"), mixed, FILT_TestData(5000, 3), std::string(1000, 'z')})
        FILT_ExpectRoundTrip(Enc, Dec, s, kEncRoom, 1);
}

}  // namespace FILT_RunLengthTest_cases
