/*
 * Checks the ASCIIHex and ASCII85 encoders and decoders against fixed strings, exact error
 * messages and round trips. Small factory functions build a fresh filter for the harness, which
 * feeds it input and reports the output or the error. Where a result depends on how much room or
 * input a single call gets, the test fills the filter buffers by hand and calls ProcessBytes
 * itself. The warning test collects its messages through a trace handler in a shared vector.
 */
#include <gtest/gtest.h>

#include <string>

#include "FILT/FILT_ASCII85Decode.h"
#include "FILT/FILT_ASCII85Encode.h"
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT/FILT_ASCIIHexEncode.h"
#include "FILT_TestHarness.h"
#include "GLIB/GLIB_Trace.h"

namespace {
FILT_Filter* HexEnc() { return new FILT_ASCIIHexEncode; }
FILT_Filter* HexDec() { return new FILT_ASCIIHexDecode; }
FILT_Filter* A85Enc() { return new FILT_ASCII85Encode; }
FILT_Filter* A85Dec() { return new FILT_ASCII85Decode; }
// As the PDF object layer configures the encoders.
FILT_Filter* HexEncPdf() {
    auto* f = new FILT_ASCIIHexEncode;
    // The length counts source bytes here: 32 bytes make 64 digits before the terminator.
    f->SetLineLength(32);
    f->SetLineTerminator("\r");
    return f;
}
FILT_Filter* A85EncPdf() {
    auto* f = new FILT_ASCII85Encode;
    // Here the length counts written characters, and the line ends after a whole group: 60 digits
    // are too few, 65 end it.
    f->SetLineLength(64);
    f->SetLineTerminator("\r");
    return f;
}
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    // Built from numbers, so a zero byte is kept instead of ending a literal.
    for (int c : b) s += static_cast<char>(c);
    return s;
}

std::vector<std::string> g_traces;
void CaptureTrace(int level, const wchar_t* text, const char*, int) {
    if (level == GLIB_TRACE_WARNING) g_traces.push_back(std::string(text, text + wcslen(text)));
}
}  // namespace

TEST(FILT_ASCIIHex, DecodeExamples) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"4a4B>", "\x4a\x4b"},
        {"4a4>", "\x4a\x40"},
        {"4a4", "\x4a\x40"},
        {" 4\n a\t4\r\fb\x0b\x08>", "\x4a\x4b"},
        {"", ""},
        {">", ""},
        {"00ff7F", Bytes({0, 0xff, 0x7f})},
    };
    // A missing '>' is accepted, and an odd last digit is the high half of a byte: "4a4" gives 4a
    // 40.
    for (const Case& c : cases) FILT_ExpectOutput(HexDec, c.in, c.out);
}

TEST(FILT_ASCIIHex, DecodeLeavesBytesAfterEndMarkerAndNeedsOneByteOfRoom) {
    FILT_ASCIIHexDecode d;
    FILT_FilterBuffer in(16), out(1);
    std::memcpy(in.GetWritePosition(), "4142>zz", 7);
    in.Produce(7);
    d.ProcessBytes(in, out);
    EXPECT_EQ(out.DataAvailable(), 1u);
    // With one byte of room a call can write one byte at most, so the two bytes and the end marker
    // need several calls, with the output emptied and rewound in between.
    for (int i = 0; i < 2; ++i) {
        out.Consume(out.DataAvailable());
        out.Rewind();
        d.ProcessBytes(in, out);
    }
    EXPECT_TRUE(out.IsEndOfData());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in.GetReadPosition()), in.DataAvailable()), "zz");
}

TEST(FILT_ASCIIHex, IllegalCharactersAndErrorState) {
    // The explicit length 3 keeps the zero byte in the string, where it is illegal and not white
    // space.
    for (const std::string& bad : {std::string("4g"), std::string("G"), std::string("12\0", 3), std::string("~")}) FILT_ExpectError(HexDec, bad, 1130002);
    FILT_ASCIIHexDecode d;
    FILT_TestRun r = FILT_TestDrive(d, "41 4g", 64, 64);
    ASSERT_EQ(r.end, FILT_TestEnd::Error);
    // The offset counts the bytes read including the bad one: 'g' is the fifth.
    EXPECT_EQ(r.errorMessage, "ASCIIHexDecode: Encountered an illegal character: 0x67, offset = 5");
    // The same filter object runs again: after an error even valid digits are refused, with
    // another code.
    r = FILT_TestDrive(d, "41", 64, 64);
    EXPECT_EQ(r.errorCode, 1130004);
    EXPECT_EQ(r.errorMessage, "ASCIIHExDecode: ProcessBytes called while in the Error state");
}

TEST(FILT_ASCIIHex, EncodeLinesAndRoundTrip) {
    FILT_ExpectOutput(HexEnc, Bytes({0x4a, 0xff, 0x00}), "4aff00", 2);
    FILT_ExpectOutput(HexEnc, "", "", 2);
    // A full line is terminated also when it ends the data.
    std::string line;
    for (int i = 0; i < 40; ++i) line += "41";
    FILT_ExpectOutput(HexEnc, std::string(40, 'A'), line + "\r\n", 2);
    FILT_ExpectOutput(HexEncPdf, std::string(33, '\x01'), [] {
        std::string s;
        for (int i = 0; i < 32; ++i) s += "01";
        return s + "\r01";
    }(), 2);
    // The encoder writes no '>' in the examples above, so the decoder has to finish at the end of
    // the data.
    for (std::size_t n : {0u, 1u, 39u, 40u, 41u, 1000u, 20000u})
        FILT_ExpectRoundTrip(HexEncPdf, HexDec, FILT_TestData(n, static_cast<unsigned>(n)), 2, 1);
}

TEST(FILT_ASCII85, EncodeExamples) {
    // Four zero bytes shrink to "z", but a short last group of n bytes is written as n + 1 digits,
    // so one zero byte gives "!!".
    FILT_ExpectOutput(A85Enc, std::string(4, '\0'), "z~>", 5);
    FILT_ExpectOutput(A85Enc, std::string(1, '\0'), "!!~>", 5);
    FILT_ExpectOutput(A85Enc, "", "~>", 5);
    FILT_ExpectOutput(A85Enc, "\xff\xff\xff\xff", "s8W-!~>", 5);
    FILT_ExpectOutput(A85Enc, "Man ", "9jqo^~>", 5);
    // Line length 64: twelve groups, then a thirteenth before the terminator.
    std::string in(13 * 4 + 4, 'x');
    FILT_TestRun r = FILT_TestDrive(*std::unique_ptr<FILT_Filter>(A85EncPdf()), in, 1000, 1000);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output.find('\r'), 65u);
    // 56 bytes are 14 groups: 65 digits, the terminator, the last 5 digits and "~>", 73 in all.
    EXPECT_EQ(r.output.size(), 65u + 1 + 5 + 2);
}

TEST(FILT_ASCII85, DecodeExamples) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"!!~>", std::string(1, '\0')},
        {"z~>", std::string(4, '\0')},
        {"9jqo^~>", "Man "},
        {"9jqo^", "Man "},                   // no end marker, end of data
        {"9j qo\r\n^ z ~>", std::string("Man ") + std::string(4, '\0')},
        {"s8W-!~>", "\xff\xff\xff\xff"},
        {"9jqo~>", "Man"},
        {"9jq~>", "Ma"},
        {"", ""},
        {"~>", ""},
    };
    for (const Case& c : cases) FILT_ExpectOutput(A85Dec, c.in, c.out, 4);
}

TEST(FILT_ASCII85, SingleFinalDigitIsDroppedWithWarning) {
    g_traces.clear();
    GLIB_TraceHandler old = GLIB_SetTraceHandler(CaptureTrace);
    FILT_ASCII85Decode d;
    FILT_TestRun r = FILT_TestDrive(d, "9jqo^9~>", 64, 64);
    // Put back before the checks: a failing ASSERT leaves the function at once and would keep the
    // capture handler installed.
    GLIB_SetTraceHandler(old);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, "Man ");
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], "ASCII85Decode: Last tuple can't have a single byte, ignoring");
}

TEST(FILT_ASCII85, DecodeErrors) {
    struct Case {
        std::string in;
        std::string message;
    } cases[] = {
        {"9j~x", "ASCII85Decode: Encountered a '~' not followed by '>', offset = 4"},
        {"9jz", "ASCII85Decode: Encountered a 'z' in the middle of a tuple, offset = 3"},
        {"9jv", "ASCII85Decode: Encountered an illegal character: 0x76, offset = 3"},
        {std::string("\0", 1), "ASCII85Decode: Encountered an illegal character: 0x0, offset = 1"},
        // Group values above 2^32 - 1 are errors, not wrapped values.
        {"s8W-\"", "ASCII85Decode: Encountered a tuple greater than 2^32 - 1, offset = 5"},
        {"uuuuu~>", "ASCII85Decode: Encountered a tuple greater than 2^32 - 1, offset = 5"},
        {"uuuu~>", "ASCII85Decode: Encountered a tuple greater than 2^32 - 1, offset = 5"},
        // A "~" that ends the data can never become "~>".
        {"9jqo^~", "ASCII85Decode: Encountered a '~' not followed by '>', offset = 6"},
    };
    // "s8W-!" is exactly 2^32 - 1, so raising its last digit by one to '"' gives the smallest
    // overflow.
    for (const Case& c : cases) {
        FILT_ExpectError(A85Dec, c.in, 1130004, 4);
        FILT_ASCII85Decode d;
        FILT_TestRun r = FILT_TestDrive(d, c.in, 3, 8);
        EXPECT_EQ(r.errorMessage, c.message);
        r = FILT_TestDrive(d, "z", 3, 8);
        EXPECT_EQ(r.errorMessage, "ASCII85Decode: ProcessBytes called while in the Error state");
    }
}

TEST(FILT_ASCII85, DecodeWaitsForFourBytesOfRoomAndForTheByteAfterTilde) {
    FILT_ASCII85Decode d;
    FILT_FilterBuffer in(16), out(3);
    std::memcpy(in.GetWritePosition(), "9jqo^~", 6);
    in.Produce(6);
    d.ProcessBytes(in, out);
    // A group decodes to four bytes, so with room for three nothing is written and no input is
    // taken.
    EXPECT_EQ(out.DataAvailable(), 0u);
    EXPECT_EQ(in.DataAvailable(), 6u);
    FILT_FilterBuffer big(8);
    d.ProcessBytes(in, big);
    EXPECT_EQ(big.DataAvailable(), 4u);
    EXPECT_FALSE(big.IsEndOfData());  // waits for the byte after "~"
    // The input was never marked as ended, so the lone '~' is pending and not an error as in
    // DecodeErrors.
    in.Rewind();
    *in.GetWritePosition() = '>';
    in.Produce(1);
    d.ProcessBytes(in, big);
    EXPECT_TRUE(big.IsEndOfData());
}

TEST(FILT_ASCII85, RoundTrip) {
    // Lengths 0 to 5 cover each remainder of a group of four; 5 zero bytes combine a "z" with a
    // short zero tail.
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 63u, 1001u, 20001u}) {
        FILT_ExpectRoundTrip(A85EncPdf, A85Dec, FILT_TestData(n, static_cast<unsigned>(n) + 7), 5, 4);
        FILT_ExpectRoundTrip(A85Enc, A85Dec, std::string(n, '\0'), 5, 4);
    }
}
