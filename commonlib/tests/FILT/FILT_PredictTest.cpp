#include <gtest/gtest.h>

#include <string>

#include "FILT/FILT_PredictDecode.h"
#include "FILT/FILT_PredictEncode.h"
#include "FILT_TestHarness.h"
#include "GLIB/GLIB_Trace.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FILT_PredictTest_cases {

namespace {
struct Params {
    int predictor, columns, colors, bits;
};
FILT_FilterFactory Decoder(Params p) {
    return [p] {
        auto* f = new FILT_PredictDecode;
        f->predictor = p.predictor;
        f->columns = p.columns;
        f->colors = p.colors;
        f->bitsPerComponent = p.bits;
        return static_cast<FILT_Filter*>(f);
    };
}
FILT_FilterFactory Encoder(Params p) {
    return [p] {
        auto* f = new FILT_PredictEncode;
        f->predictor = p.predictor;
        f->columns = p.columns;
        f->colors = p.colors;
        f->bitsPerComponent = p.bits;
        return static_cast<FILT_Filter*>(f);
    };
}
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
int g_errors = 0;
void CountErrors(int level, const wchar_t*, const char*, int) {
    if (level == GLIB_TRACE_ERROR) ++g_errors;
}
}  // namespace

TEST(FILT_Predict, EmptyInputForEveryPredictor) {
    for (int p : {1, 2, 10, 11, 12, 13, 14, 15}) {
        FILT_ExpectOutput(Decoder({p, 5, 3, 8}), "", "");
        FILT_ExpectOutput(Encoder({p, 5, 3, 8}), "", "");
    }
}

TEST(FILT_Predict, PngDecodeRows) {
    // Two pixels of 1 byte per row. First row: Up copies, Average adds half
    // the left neighbour, Paeth equals Sub.
    struct Case {
        std::string in, out;
    } cases[] = {
        {Bytes({0, 5, 7}), Bytes({5, 7})},
        {Bytes({1, 5, 7}), Bytes({5, 12})},
        {Bytes({2, 5, 7}), Bytes({5, 7})},
        {Bytes({3, 10, 7}), Bytes({10, 12})},
        {Bytes({4, 5, 7}), Bytes({5, 12})},
        // Mixed tags over three rows; rows see the previous decoded row.
        {Bytes({1, 1, 1, 2, 1, 1, 3, 2, 2, 4, 1, 0}),
         Bytes({1, 2, 2, 3, 3, 5, 4, 5})},
        // Wrap-around modulo 256.
        {Bytes({1, 200, 100}), Bytes({200, 44})},
    };
    for (const Case& c : cases) {
        FILT_ExpectOutput(Decoder({10, 2, 1, 8}), c.in, c.out);
        FILT_ExpectOutput(Decoder({15, 2, 1, 8}), c.in, c.out);
    }
    // Paeth on a later row: first byte a = 0, b = 3, c = 0 picks b; second
    // byte a = 3, b = 9, c = 3 gives p = 9 and picks b.
    FILT_ExpectOutput(Decoder({10, 2, 1, 8}), Bytes({0, 1, 2, 0, 3, 9, 4, 1, 1}), Bytes({1, 2, 3, 9, 4, 10}));
}

TEST(FILT_Predict, PngBadTagNamesTagAndOffset) {
    FILT_ExpectError(Decoder({10, 2, 1, 8}), Bytes({0, 1, 2, 5, 1, 1}), 1130016);
    FILT_PredictDecode d;
    d.predictor = 10;
    d.columns = 2;
    FILT_TestRun r = FILT_TestDrive(d, Bytes({0, 1, 2, 5, 1, 1}), 64, 64);
    EXPECT_EQ(r.errorMessage, "Unrecognized PNG Prediction Code detected: 5 Offset: 4");
    EXPECT_EQ(r.output, Bytes({1, 2}));
}

TEST(FILT_Predict, TiffDecode) {
    // 1 bit, 1 colour: each bit is the raw bit xor the previous decoded bit.
    // Row of 10 pixels: raw 1000000001 -> 1111111110; 6 fill bits follow.
    FILT_ExpectOutput(Decoder({2, 10, 1, 1}), Bytes({0x80, 0x40 | 0x2A}), Bytes({0xFF, 0x80 | 0x2A}));
    // 8 bits, 3 colours: components add to the same component of the pixel before.
    FILT_ExpectOutput(Decoder({2, 3, 3, 8}), Bytes({10, 20, 30, 1, 2, 3, 255, 1, 1}),
                      Bytes({10, 20, 30, 11, 22, 33, 10, 23, 34}));
    // 4 bits, 2 colours, 3 pixels = 3 bytes.
    FILT_ExpectOutput(Decoder({2, 3, 2, 4}), Bytes({0x12, 0x11, 0xF1}), Bytes({0x12, 0x23, 0x14}));
}

// The bits after a row's last component are the raw row's, never leftovers
// of earlier rows or uninitialised memory, so a round trip is exact.
TEST(FILT_Predict, TiffFillBitsComeFromTheRawRow) {
    const std::string rows = Bytes({0xA5, 0x5A, 0xFF, 0x00, 0x3C});
    for (int bits : {1, 2}) {
        Params p{2, 3, 1, bits};  // 3 components of 1 or 2 bits: fill bits in every row
        FILT_PredictDecode d;
        d.predictor = 2;
        d.columns = 3;
        d.bitsPerComponent = bits;
        FILT_TestRun r = FILT_TestDrive(d, rows, 1, 1);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished);
        const unsigned fillMask = (1u << (8 - 3 * bits)) - 1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(r.output[i]) & fillMask,
                      static_cast<unsigned char>(rows[i]) & fillMask);
        FILT_ExpectRoundTrip(Encoder(p), Decoder(p), rows);
    }
}

TEST(FILT_Predict, ShortLastRow) {
    FILT_ExpectOutput(Decoder({10, 4, 1, 8}), Bytes({1, 1, 1, 1, 1, 1, 5, 5}), Bytes({1, 2, 3, 4, 5, 10}));
    FILT_ExpectOutput(Encoder({11, 4, 1, 8}), Bytes({1, 2, 3, 4, 5, 10}), Bytes({1, 1, 1, 1, 1, 1, 5, 5}));
    FILT_ExpectOutput(Encoder({2, 4, 1, 8}), Bytes({1, 2, 3, 4, 5, 10}), Bytes({1, 1, 1, 1, 5, 5}));
}

TEST(FILT_Predict, OptimumChoice) {
    // Row 2 equals row 1: Up is all zeros, Sub is not -> tag 2.
    const std::string rows = Bytes({9, 50, 20, 70, 9, 50, 20, 70});
    FILT_PredictEncode e;
    e.predictor = 15;
    e.columns = 4;
    FILT_TestRun r = FILT_TestDrive(e, rows, 64, 64);
    ASSERT_EQ(r.output.size(), 10u);
    EXPECT_EQ(r.output[5], 2);
    EXPECT_EQ(r.output.substr(6), std::string(4, '\0'));
    // A constant first row: Sub, Average and Paeth differ, Sub is smallest
    // and wins ties.
    FILT_ExpectOutput(Encoder({15, 3, 1, 8}), Bytes({7, 7, 7}), Bytes({1, 7, 0, 0}));
    // All-zero row: every candidate scores 0, Sub wins the tie.
    FILT_ExpectOutput(Encoder({15, 3, 1, 8}), Bytes({0, 0, 0}), Bytes({1, 0, 0, 0}));
}

TEST(FILT_Predict, BadParameters) {
    FILT_ExpectError(Decoder({7, 1, 1, 8}), "abc", 1130016);
    FILT_PredictDecode d;
    d.predictor = 3;
    EXPECT_EQ(FILT_TestDrive(d, "x", 1, 1).errorMessage, "Unrecognized Prediction: 3");

    g_errors = 0;
    GLIB_TraceHandler old = GLIB_SetTraceHandler(CountErrors);
    FILT_PredictEncode e;
    e.predictor = 16;
    FILT_TestRun r = FILT_TestDrive(e, "x", 1, 1);
    GLIB_SetTraceHandler(old);
    EXPECT_EQ(r.errorCode, 1130017);
    EXPECT_EQ(r.errorMessage, "Unrecognized Prediction: 16");
    EXPECT_EQ(g_errors, 1);

    // Columns or Colors 0, non-positive bits, and rows whose size overflows
    // 32 bits (or is absurdly large) are refused before any row is touched.
    const Params bad[] = {
        {10, 0, 1, 8}, {10, 4, 0, 8}, {2, 4, 1, 0}, {12, -1, 1, 8}, {11, 4, -3, 8},
        {10, 1 << 30, 8, 8}, {2, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, {14, 1 << 20, 1 << 20, 16},
    };
    for (const Params& p : bad) {
        FILT_ExpectError(Decoder(p), "abc", 1130016);
        FILT_ExpectError(Encoder(p), "abc", 1130017);
    }
    // TIFF supports 1, 2, 4 and 8 bits per component only.
    FILT_PredictDecode t;
    t.predictor = 2;
    t.bitsPerComponent = 16;
    r = FILT_TestDrive(t, "abcd", 4, 4);
    EXPECT_EQ(r.errorCode, 1130016);
    EXPECT_EQ(r.errorMessage, "FILT_BitComponent only supports 1, 2, 4, and 8 bits per component, not 16");
    FILT_ExpectError(Encoder({2, 1, 1, 3}), "abc", 1130017);
}

TEST(FILT_Predict, RoundTrip) {
    const Params params[] = {
        {1, 5, 1, 8},  {2, 7, 3, 8},  {2, 9, 1, 1},  {2, 5, 3, 2},  {2, 6, 2, 4},  {10, 5, 3, 8},
        {11, 5, 3, 8}, {12, 5, 3, 8}, {13, 5, 3, 8}, {14, 5, 3, 8}, {15, 5, 3, 8}, {15, 33, 4, 16},
        {15, 7, 1, 1}, {14, 3, 5, 2}, {13, 1, 1, 8},
    };
    for (const Params& p : params) {
        SCOPED_TRACE(testing::Message() << p.predictor << " " << p.columns << " " << p.colors << " " << p.bits);
        for (std::size_t n : {0u, 1u, 17u, 1000u}) FILT_ExpectRoundTrip(Encoder(p), Decoder(p), FILT_TestData(n, 5));
    }
}

}  // namespace FILT_PredictTest_cases
