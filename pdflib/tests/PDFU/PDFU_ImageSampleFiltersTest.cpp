#include <gtest/gtest.h>

#include <cstring>

#include "../../../commonlib/tests/FILT/FILT_TestHarness.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "PDFU/PDFU_ColorMaskFilter.h"
#include "PDFU/PDFU_DecodeArrayDecodeFilt.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_To8BitFilter.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace PDFU_ImageSampleFiltersTest_cases {

namespace {
std::string Doubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

CPDF_DecodeArray Decode(std::initializer_list<CPDF_DecodeArray::Pair> pairs) {
    return CPDF_DecodeArray(pairs.begin(), static_cast<int>(pairs.size()));
}
}  // namespace

TEST(PDFU_DecodeArrayDecodeFilt, AppliesDecodeArraysToSampleRows) {
    struct Case {
        CPDF_DecodeArray decode;
        int bits;
        std::string input;
        std::string expected;
    } cases[] = {
        {Decode({{0, 1}}), 8, Bytes({255, 0, 51}), Doubles({1.0, 0.0, 0.2})},
        {Decode({{1, 0}}), 8, Bytes({255, 0, 51}), Doubles({0.0, 1.0, 0.8})},
        {Decode({{0, 1}}), 1, Bytes({1, 0}), Doubles({1.0, 0.0})},
        {Decode({{0, 1}}), 4, Bytes({15, 5}), Doubles({1.0, 1.0 / 3.0})},
        // An RGB row with an inverted green and a Lab-like range; the last
        // partial pixel (two bytes) is dropped.
        {Decode({{0, 1}, {1, 0}, {-128, 127}}), 8, Bytes({255, 255, 0, 0, 0, 255, 51, 51}),
         Doubles({1.0, 0.0, -128.0, 0.0, 1.0, 127.0})},
        {Decode({{0, 1}}), 8, "", ""},
    };
    for (const Case& c : cases) {
        FILT_ExpectOutput([&] { return new PDFU_DecodeArrayDecodeFilt(c.decode, c.bits); }, c.input, c.expected);
    }
    PDFU_DecodeArrayDecodeFilt f(Decode({{0, 1}, {0, 1}}), 8);
    EXPECT_STREQ(f.GetName(), "PDFU_DecodeArrayDecodeFilter");
    EXPECT_EQ(f.InputPixelSize(Decode({{0, 1}, {0, 1}})), 2u);
    EXPECT_EQ(f.OutputPixelSize(Decode({{0, 1}, {0, 1}})), 16u);
}

TEST(PDFU_ColorMaskFilter, DropsMaskedPixels) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    struct Case {
        const char* mask;
        std::string input;
        std::string expected;
    } cases[] = {
        {"[0 10 0 10 0 10]", Bytes({5, 5, 5, 5, 20, 5}), Bytes({5, 20, 5})},
        {"[0 10 0 10 0 10]", Bytes({0, 0, 0, 10, 10, 10, 11, 0, 0, 9, 9}), Bytes({11, 0, 0})},
        {"[200 255]", Bytes({1, 200, 255, 199, 7}), Bytes({1, 199, 7})},
        // An odd-length array uses its whole pairs only.
        {"[0 0 0 0 7]", Bytes({0, 0, 0, 1}), Bytes({0, 1})},
        {"[0 10 0 10 0 10]", "", ""},
    };
    for (const Case& c : cases) {
        GLOB_Object mask = doc.ParseObject(c.mask);
        unsigned k = static_cast<unsigned>(mask.Length() / 2);
        // Every window pair, including pixels split across calls.
        FILT_ExpectOutput([&] { return new PDFU_ColorMaskFilter(mask, 8); }, c.input, c.expected, k);
    }
    EXPECT_STREQ(PDFU_ColorMaskFilter(doc.ParseObject("[0 1]"), 8).GetName(), "PDFU_ColorMaskFilter");
}

TEST(PDFU_ColorMaskFilter, MaskThenDecodeInOnePipe) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object mask = doc.ParseObject("[0 0 255 255]");
    const std::string row = Bytes({0, 255, 51, 0, 0, 255, 255, 102});
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        auto pipe = FILT_MakeTestPipe([&] { return new PDFU_ColorMaskFilter(mask, 8); },
                                      [&] { return new PDFU_DecodeArrayDecodeFilt(Decode({{0, 1}, {0, 1}}), 8); });
        FILT_TestRun r = FILT_TestDrive(*pipe, row, w.in, std::max(w.out, 1u));
        ASSERT_EQ(r.end, FILT_TestEnd::Finished);
        EXPECT_EQ(r.output, Doubles({0.2, 0.0, 1.0, 0.4}));
    }
}

TEST(PDFU_ColorMaskFilter, PackedFourBitImageRowsThroughTheColourAnalysisPipe) {
    // Two rows of three 4-bit RGB pixels, each row padded to a byte: widened
    // to one byte per sample, near-black pixels masked out, then decoded.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object mask = doc.ParseObject("[0 1 0 1 0 1]");
    const std::string rows = Bytes({0xF0, 0x00, 0x00, 0x5A, 0xF0, 0x11, 0x1F, 0xFF, 0x0F, 0x00});
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        FILT_FilterPipe pipe;
        auto* widen = new FILT_To8BitFilter;
        widen->SetFormat(9, 4, true);
        pipe.AddLast(widen);
        pipe.AddLast(new PDFU_ColorMaskFilter(mask, 4));
        pipe.AddLast(new PDFU_DecodeArrayDecodeFilt(Decode({{0, 1}, {0, 1}, {0, 1}}), 4));
        FILT_TestRun r = FILT_TestDrive(pipe, rows, w.in, w.out);
        SCOPED_TRACE(testing::Message() << "windows " << w.in << " " << w.out);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished);
        EXPECT_EQ(r.output, Doubles({1, 0, 0, 5 / 15.0, 10 / 15.0, 1, 1, 1, 1, 0, 1, 0}));
    }
}

}  // namespace PDFU_ImageSampleFiltersTest_cases
