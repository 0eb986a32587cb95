#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FILT/FILT_AverageCalculator.h"
#include "FILT/FILT_ColorMask.h"
#include "FILT/FILT_FromPackedIntConverter.h"
#include "FILT/FILT_SubFileFilter.h"
#include "FILT/FILT_SubSampler.h"
#include "FILT/FILT_TableMapper.h"
#include "FILT/FILT_To8BitFilter.h"
#include "FILT/FILT_ToPackedIntConverter.h"
#include "FILT_TestHarness.h"
#include "GLIB/GLIB_Trace.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FILT_SampleFiltersTest_cases {

namespace {

std::string B(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s += static_cast<char>(c);
    return s;
}

std::vector<std::wstring> g_traces;
void Capture(int, const wchar_t* text, const char*, int) { g_traces.push_back(text); }

struct TraceCapture {
    GLIB_TraceHandler old;
    TraceCapture() : old(GLIB_SetTraceHandler(Capture)) { g_traces.clear(); }
    ~TraceCapture() { GLIB_SetTraceHandler(old); }
};

}  // namespace

TEST(FILT_ColorMask, MaskBitsPerPixel) {
    FILT_ExpectOutput([] { return new FILT_ColorMask(2, 3, 8, {10, 20}); }, B({5, 15, 25, 10, 20, 21}),
                      B({0x40, 0xC0}));
    // Rows 0: ends at once without output.
    FILT_ExpectOutput([] { return new FILT_ColorMask(0, 3, 8, {10, 20}); }, B({5, 15, 25}), "");
    // RGB, 2 bits per component, 5 pixels per row: every row starts on a
    // byte on both sides; bytes after the last row stay unread.
    // Row: pixels (1,1,1) (0,1,1) (1,1,1) (1,1,1) (3,3,3) -> 1 0 1 1 0
    const std::string row = B({0x54, 0x55, 0x55, 0xFC});
    FILT_ExpectOutput([] { return new FILT_ColorMask(2, 5, 2, {1, 1, 1, 1, 1, 1}); }, row + row + "xyz",
                      B({0xB0, 0xB0}));
}

TEST(FILT_ColorMask, EndsEarlyWhenInputEnds) {
    FILT_ExpectOutput([] { return new FILT_ColorMask(4, 9, 1, {1, 1}); }, B({0xFF, 0x80, 0x00}),
                      B({0xFF, 0x80, 0x00}));
}

TEST(FILT_TableMapper, IndexExpansionAndCurves) {
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    FILT_ExpectOutput([&] { return new FILT_TableMapper(rgb, 3, 3, 0, false); }, B({2, 0}),
                      B({7, 8, 9, 1, 2, 3}));
    // Mode 1, invert: NOT table[n * byte + k], the component carrying over.
    const unsigned char curves[] = {10, 20, 11, 21, 12, 22};
    FILT_ExpectOutput([&] { return new FILT_TableMapper(curves, 3, 2, 1, true); }, B({0, 0, 2, 1, 1}),
                      B({0xF5, 0xEB, 0xF3, 0xEA, 0xF4}));
}

TEST(FILT_TableMapper, EntrySplitAcrossCalls) {
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    FILT_TableMapper m(rgb, 2, 3, 0, false);
    FILT_FilterBuffer in(4), out(2);
    in.GetWritePosition()[0] = 1;
    in.Produce(1);
    m.ProcessBytes(in, out);
    EXPECT_EQ(out.DataAvailable(), 2u);
    EXPECT_EQ(in.DataAvailable(), 0u);
    out.Consume(2);
    out.Rewind();
    m.ProcessBytes(in, out);  // no new input byte: the entry is finished
    ASSERT_EQ(out.DataAvailable(), 1u);
    EXPECT_EQ(out.GetReadPosition()[0], 6);
}

TEST(FILT_TableMapper, BytesPastTheTableTakeTheLastEntry) {
    // A 4-colour palette indexed by bytes up to 255, as damaged indexed images have.
    const unsigned char pal[] = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 31, 32};
    FILT_ExpectOutput([&] { return new FILT_TableMapper(pal, 4, 3, 0, false); }, B({1, 4, 255}),
                      B({10, 10, 10, 30, 31, 32, 30, 31, 32}));
    const unsigned char curve[] = {5, 6};
    FILT_ExpectOutput([&] { return new FILT_TableMapper(curve, 2, 1, 1, false); }, B({0, 1, 2, 200}),
                      B({5, 6, 6, 6}));
}

TEST(FILT_SubFileFilter, PassesLeadingBytes) {
    FILT_ExpectOutput([] { return new FILT_SubFileFilter(); }, "abc", "");
    FILT_ExpectOutput(
        [] {
            auto* f = new FILT_SubFileFilter();
            f->SetRange(3);
            return f;
        },
        "abcdef", "abc");
    TraceCapture capture;
    FILT_SubFileFilter f;
    f.SetRange(10);
    FILT_TestRun r = FILT_TestDrive(f, "abcd", 16, 16);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, "abcd");
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], L"Unexpected end of data.");
}

TEST(FILT_AverageCalculator, AveragesPerComponent) {
    FILT_AverageCalculator a(3);
    EXPECT_EQ(a.GetAverage(0), 0.0);
    FILT_TestRun r = FILT_TestDrive(a, B({10, 20, 30, 40, 50, 60, 70}), 2, 3);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, B({10, 20, 30, 40, 50, 60, 70}));
    EXPECT_DOUBLE_EQ(a.GetAverage(0), 40.0);  // 10, 40, 70
    EXPECT_DOUBLE_EQ(a.GetAverage(1), 35.0);  // 20, 50
    EXPECT_DOUBLE_EQ(a.GetAverage(2), 45.0);  // 30, 60
}

TEST(FILT_SubSampler, KeepsEveryStepSample) {
    std::string img;
    for (int i = 0; i < 15; ++i) img += static_cast<char>(i);
    FILT_ExpectOutput([] { return new FILT_SubSampler(5, 3, 1, 2, 2); }, img + "rest", B({0, 2, 4, 10, 12, 14}));
    // Samples of 3 bytes, width 4, height 4, steps 3 and 2: columns 0 and 3 of rows 0 and 2.
    std::string rgb;
    for (int i = 0; i < 48; ++i) rgb += static_cast<char>(i);
    FILT_ExpectOutput([] { return new FILT_SubSampler(4, 4, 3, 3, 2); }, rgb,
                      B({0, 1, 2, 9, 10, 11, 24, 25, 26, 33, 34, 35}));
    // 4-byte samples at odd addresses, steps of 1: everything passes.
    std::string cmyk = FILT_TestData(7 * 3 * 4, 3);
    FILT_ExpectOutput([] { return new FILT_SubSampler(7, 3, 4, 1, 1); }, cmyk, cmyk);
}

TEST(FILT_SubSampler, ImageEndingEarlyEndsOutput) {
    std::string img;
    for (int i = 0; i < 12; ++i) img += static_cast<char>(i);
    // 10 x 10 image, only 12 bytes arrive: rows 0 (columns 0, 3, 6, 9) and nothing more.
    FILT_ExpectOutput([] { return new FILT_SubSampler(10, 10, 1, 3, 2); }, img, B({0, 3, 6, 9}));
    // Zero steps and empty images do not divide by zero.
    FILT_ExpectOutput([] { return new FILT_SubSampler(3, 1, 1, 0, 0); }, "abc", "abc");
    FILT_ExpectOutput([] { return new FILT_SubSampler(0, 5, 1, 1, 1); }, "abc", "");
}

TEST(FILT_To8BitFilter, RowsOfPackedSamples) {
    auto make = [](int spr, int bits, bool raw) {
        return [=] {
            auto* f = new FILT_To8BitFilter();
            f->SetFormat(spr, bits, raw);
            return f;
        };
    };
    // 1-bit, 3 samples per row: the pad bits of each row byte are dropped.
    FILT_ExpectOutput(make(3, 1, false), B({0xA0, 0x5F}), B({255, 0, 255, 0, 255, 0}));
    // 4-bit raw (indices), 3 per row.
    FILT_ExpectOutput(make(3, 4, true), B({0x12, 0x3F, 0x45, 0x6F}), B({1, 2, 3, 4, 5, 6}));
    // 12-bit, 3 per row: 4.5 bytes a row, padded to 5.
    FILT_ExpectOutput(make(3, 12, false), B({0xAB, 0xCD, 0xEF, 0x12, 0x30, 0x11, 0x12, 0x21, 0x32, 0x20}),
                      B({0xAB, 0xDE, 0x12, 0x11, 0x22, 0x32}));
}

TEST(FILT_PackedIntConverters, PackAndUnpack) {
    struct Case {
        int bits;
        std::vector<std::int32_t> values;
        std::string bytes;
    } cases[] = {
        {1, {1, 0, 1, 1}, B({0xB0})},
        {2, {3, 0, 2, 1}, B({0xC9})},
        {4, {0xA, 0x5}, B({0xA5})},
        {8, {1, 255}, B({1, 255})},
        {12, {0xABC, 0xDEF}, B({0xAB, 0xCD, 0xEF})},
        {16, {0x1234}, B({0x12, 0x34})},
        {24, {0x123456}, B({0x12, 0x34, 0x56})},
        {32, {static_cast<std::int32_t>(0x89ABCDEF)}, B({0x89, 0xAB, 0xCD, 0xEF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::string packed(c.bytes.size(), '\0');
        FILT_ToPackedIntConverter to(c.bits);
        to.Convert(static_cast<unsigned>(c.values.size()), c.values.data(),
                   reinterpret_cast<unsigned char*>(packed.data()), 0);
        EXPECT_EQ(FILT_TestHex(packed), FILT_TestHex(c.bytes));
        std::vector<std::int32_t> back(c.values.size());
        FILT_FromPackedIntConverter from(c.bits);
        from.Convert(static_cast<unsigned>(back.size()), reinterpret_cast<const unsigned char*>(c.bytes.data()), 0,
                     back.data());
        EXPECT_EQ(back, c.values);
    }
    // 12 bits starting at bit 4 keep the high half of the first byte.
    std::string packed = B({0xF0, 0x00});
    FILT_ToPackedIntConverter to(12);
    const std::int32_t v = 0xABC;
    to.Convert(1, &v, reinterpret_cast<unsigned char*>(packed.data()), 4);
    EXPECT_EQ(FILT_TestHex(packed), "fabc");
    std::int32_t back = 0;
    FILT_FromPackedIntConverter(12).Convert(1, reinterpret_cast<const unsigned char*>(packed.data()), 4, &back);
    EXPECT_EQ(back, 0xABC);
}

TEST(FILT_PackedIntConverters, UnsupportedSizes) {
    EXPECT_THROW(FILT_ToPackedIntConverter(7), GLIB_FatalException);
    TraceCapture capture;
    FILT_FromPackedIntConverter from(7);
    ASSERT_EQ(g_traces.size(), 1u);
    EXPECT_EQ(g_traces[0], L"FILT_FromPackedIntConverter object cannot be created with 7 bits per Sample.");
    // The rejected converter converts nothing: it must not call a routine it never chose.
    std::int32_t out[2] = {-1, -1};
    from.Convert(2, reinterpret_cast<const unsigned char*>("\xFF\xFF"), 0, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(FILT_SampleFilters, ChainsInPipesWithSmallBuffers) {
    // Indexed 4-bit image, 3 samples per row, through a palette: the chain the
    // colour code builds, with intermediate buffers of 1 to 3 bytes.
    const unsigned char pal[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    for (int size : {1, 2, 3, 16384}) {
        SCOPED_TRACE(size);
        FILT_ExpectOutput(
            [&] {
                auto* pipe = new FILT_FilterPipe(size);
                auto* to8 = new FILT_To8BitFilter();
                to8->SetFormat(3, 4, true);
                pipe->AddLast(to8);
                pipe->AddLast(new FILT_TableMapper(pal, 7, 3, 0, false));
                return pipe;
            },
            B({0x12, 0x3F, 0x45, 0x6F}), B({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}));
        // The mask byte being filled survives the rewinding of a pipe buffer.
        FILT_ExpectOutput(
            [&] {
                auto* pipe = new FILT_FilterPipe(size);
                pipe->AddLast(new FILT_SubFileFilter());
                static_cast<FILT_SubFileFilter*>(pipe->GetFilter(0))->SetRange(100);
                pipe->AddLast(new FILT_ColorMask(2, 11, 8, {10, 20}));
                return pipe;
            },
            B({10, 0, 11, 12, 13, 0, 0, 20, 20, 0, 15, 5, 15, 15, 15, 15, 15, 15, 15, 15, 0, 15}),
            B({0xB9, 0xA0, 0x7F, 0xA0}));
    }
}

}  // namespace FILT_SampleFiltersTest_cases
