#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "FILT/FILT_DCTDecode.h"
#include "FILT/FILT_DCTEncode.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT_TestHarness.h"
#include "GLIB/GLIB_Trace.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FILT_DCTTest_cases {

namespace {

// Smooth image with a little texture, so that JPEG keeps it close.
std::string MakeImage(int w, int h, int comps, unsigned seed = 1) {
    std::string s(static_cast<size_t>(w * h * comps), '\0');
    unsigned x = seed;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            for (int k = 0; k < comps; ++k) {
                x = x * 214013u + 2531011u;
                int gx = 80 * c / w, gy = 80 * r / h;
                int v = (k % 2 == 0) ? 40 + gx + gy - 10 * k : 200 - gx - gy / (k + 1);
                v += static_cast<int>((x >> 16) & 3);
                s[static_cast<size_t>((r * w + c) * comps + k)] = static_cast<char>(v);
            }
    return s;
}

struct EncodeParams {
    int width = 0, height = 0, comps = 0;
    int colorTransform = -1;
    bool resolution = false;
    int xres = 0, yres = 0;
};

FILT_DCTEncode* NewEncoder(const EncodeParams& p) {
    auto* e = new FILT_DCTEncode;
    e->SetComponentCount(p.comps);
    e->SetWidth(p.width);
    e->SetHeight(p.height);
    if (p.colorTransform >= 0) e->SetColorTransform(p.colorTransform);
    if (p.resolution) e->SetResolution(p.xres, p.yres);
    return e;
}

std::string Encode(const EncodeParams& p, const std::string& image, unsigned inWindow = 4096,
                   unsigned outWindow = 65536) {
    std::unique_ptr<FILT_DCTEncode> e(NewEncoder(p));
    FILT_TestRun r = FILT_TestDrive(*e, image, inWindow, outWindow);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    return r.output;
}

FILT_TestRun Decode(const std::string& jpeg, unsigned inWindow = 65536, unsigned outWindow = 65536,
                    int colorTransform = -1) {
    FILT_DCTDecode d;
    if (colorTransform >= 0) d.SetColorTransform(colorTransform);
    return FILT_TestDrive(d, jpeg, inWindow, outWindow);
}

double MeanAbsError(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i])));
    return sum / static_cast<double>(a.size());
}

// Marker segments of a JPEG stream up to the first SOS: (marker, offset of its data).
struct Segment {
    int marker;
    size_t data;
    size_t length;  // data bytes after the length field
};
std::vector<Segment> Segments(const std::string& j) {
    std::vector<Segment> out;
    size_t i = 2;
    while (i + 4 <= j.size() && static_cast<unsigned char>(j[i]) == 0xFF) {
        int m = static_cast<unsigned char>(j[i + 1]);
        size_t len = static_cast<size_t>(static_cast<unsigned char>(j[i + 2]) << 8 | static_cast<unsigned char>(j[i + 3]));
        out.push_back({m, i + 4, len - 2});
        if (m == 0xDA) break;
        i += 2 + len;
    }
    return out;
}
std::optional<Segment> FindSegment(const std::vector<Segment>& s, int marker) {
    for (const Segment& x : s)
        if (x.marker == marker) return x;
    return std::nullopt;
}

// Collects trace lines while alive.
struct TraceCapture {
    static std::vector<std::pair<int, std::wstring>>& Lines() {
        static std::vector<std::pair<int, std::wstring>> lines;
        return lines;
    }
    static void Handler(int level, const wchar_t* text, const char*, int) { Lines().emplace_back(level, text); }
    GLIB_TraceHandler previous;
    TraceCapture() : previous(GLIB_SetTraceHandler(&Handler)) { Lines().clear(); }
    ~TraceCapture() { GLIB_SetTraceHandler(previous); }
    int Count(int level) const {
        int n = 0;
        for (auto& l : Lines()) n += l.first == level;
        return n;
    }
};

// A JPEG made directly with the library (for streams the encoder filter does not make).
std::string LibraryEncode(int w, int h, int comps, bool progressive, const std::string& image) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = comps;
    c.in_color_space = comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(image.data())) + c.next_scanline * static_cast<JDIMENSION>(w * comps);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string s(reinterpret_cast<char*>(mem), size);
    free(mem);
    return s;
}

void SetSofSize(std::string& j, unsigned w, unsigned h) {
    for (const Segment& s : Segments(j))
        if (s.marker == 0xC0 || s.marker == 0xC1 || s.marker == 0xC2) {
            j[s.data + 1] = static_cast<char>(h >> 8);
            j[s.data + 2] = static_cast<char>(h);
            j[s.data + 3] = static_cast<char>(w >> 8);
            j[s.data + 4] = static_cast<char>(w);
        }
}

}  // namespace

// Gray, RGB (YCbCr and plain RGB) and CMYK (plain and YCCK) round trips with
// every window pair: the decoded bytes are the same whatever the windows, and
// close to the original.
TEST(FILT_DCT, RoundTripAllWindows) {
    struct Case {
        int comps, colorTransform;
        double tolerance;
    };
    const Case cases[] = {{1, -1, 3.0}, {3, -1, 4.0}, {3, 0, 3.0}, {4, -1, 3.0}, {4, 1, 4.0}};
    const int w = 37, h = 21;  // not multiples of the MCU size
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "components " << c.comps << " transform " << c.colorTransform);
        EncodeParams p{w, h, c.comps, c.colorTransform};
        const std::string image = MakeImage(w, h, c.comps);
        const std::string reference = Encode(p, image);
        FILT_TestRun ref = Decode(reference);
        ASSERT_EQ(ref.end, FILT_TestEnd::Finished) << ref.errorMessage;
        ASSERT_EQ(ref.output.size(), image.size());
        EXPECT_LT(MeanAbsError(ref.output, image), c.tolerance);
        for (const FILT_TestWindow& win : FILT_TestWindows()) {
            SCOPED_TRACE(testing::Message() << "windows in=" << win.in << " out=" << win.out);
            // The encoder needs 1024 free output bytes for its headers.
            std::string jpeg = Encode(p, image, win.in, std::max(win.out, 1024u));
            EXPECT_EQ(jpeg, reference);
            FILT_TestRun d = Decode(jpeg, win.in, win.out, c.colorTransform);
            ASSERT_EQ(d.end, FILT_TestEnd::Finished) << d.errorMessage;
            EXPECT_EQ(d.consumed, jpeg.size());
            EXPECT_TRUE(d.output == ref.output);
        }
    }
}

// Encoder and decoder as one pipe, with the default and a small intermediate buffer.
TEST(FILT_DCT, RoundTripThroughPipe) {
    const int w = 64, h = 48;
    const std::string image = MakeImage(w, h, 3, 7);
    for (int bufferSize : {FILT_FilterPipe::DEFAULT_BUFFER_SIZE, 1500}) {
        FILT_FilterPipe pipe(bufferSize);
        pipe.AddLast(NewEncoder({w, h, 3}));
        pipe.AddLast(new FILT_DCTDecode);
        for (unsigned win : {1u, 333u, 65536u}) {
            FILT_FilterPipe p2(bufferSize);
            p2.AddLast(NewEncoder({w, h, 3}));
            p2.AddLast(new FILT_DCTDecode);
            FILT_TestRun r = FILT_TestDrive(p2, image, win, win);
            ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
            EXPECT_LT(MeanAbsError(r.output, image), 4.0);
        }
    }
}

// The decoder gives the same bytes as the library driven directly (no fancy upsampling).
TEST(FILT_DCT, DecodeMatchesLibrary) {
    const int w = 50, h = 30;
    const std::string image = MakeImage(w, h, 3, 3);
    for (bool progressive : {false, true}) {
        const std::string jpeg = LibraryEncode(w, h, 3, progressive, image);
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&d, TRUE);
        d.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&d);
        std::string expected(static_cast<size_t>(w) * h * 3, '\0');
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(&expected[d.output_scanline * w * 3]);
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        for (unsigned win : {1u, 100u, 65536u}) {
            FILT_TestRun r = Decode(jpeg, win, win);
            ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
            EXPECT_TRUE(r.output == expected) << "progressive " << progressive << " window " << win;
        }
    }
}

// The private resolution marker follows the JFIF marker; the decoder ignores it.
TEST(FILT_DCT, ResolutionMarkerWrittenAndRead) {
    const std::string image = MakeImage(16, 16, 1);
    EncodeParams p{16, 16, 1};
    p.resolution = true;
    p.xres = 2400;
    p.yres = -300;
    const std::string jpeg = Encode(p, image);
    auto segs = Segments(jpeg);
    ASSERT_GE(segs.size(), 2u);
    EXPECT_EQ(segs[0].marker, 0xE0);  // JFIF
    ASSERT_EQ(segs[1].marker, 0xE1);
    EXPECT_EQ(segs[1].length + 2, 34u);
    const char* d = jpeg.data() + segs[1].data;
    EXPECT_EQ(std::memcmp(d, "VornHalden:resolution\0", 22), 0);
    auto le32 = [](const char* b) {
        return static_cast<int>(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8) |
                                (static_cast<unsigned char>(b[2]) << 16) |
                                (static_cast<unsigned>(static_cast<unsigned char>(b[3])) << 24));
    };
    EXPECT_EQ(le32(d + 24), 2400);
    EXPECT_EQ(le32(d + 28), -300);
    FILT_TestRun r = Decode(jpeg, 7, 5);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    EXPECT_LT(MeanAbsError(r.output, image), 3.0);

    // Without a resolution there is no APP1 marker.
    EXPECT_FALSE(FindSegment(Segments(Encode({16, 16, 1}, image)), 0xE1).has_value());

    FILT_DCTEncode e;
    int x = 1, y = 2;
    EXPECT_FALSE(e.GetResolution(&x, &y));
    EXPECT_EQ(x, 1);
    e.SetResolution(72, 96);
    EXPECT_TRUE(e.GetResolution(nullptr, &y));
    EXPECT_EQ(y, 96);
    EXPECT_TRUE(e.GetResolution(&x, nullptr));
    EXPECT_EQ(x, 72);
}

// Data after the JPEG stream stays in the caller's input; the end-of-image marker is consumed.
TEST(FILT_DCT, TrailingBytesStayUnread) {
    const std::string image = MakeImage(24, 24, 3);
    const std::string jpeg = Encode({24, 24, 3}, image);
    for (unsigned win : {1u, 3u, 17u, 4096u, 65536u}) {
        FILT_TestRun r = Decode(jpeg + "TRAILER", win, win);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
        EXPECT_EQ(r.consumed, jpeg.size()) << "window " << win;
        EXPECT_EQ(r.output.size(), image.size());
    }
}

// A stream cut after its first rows decodes to the full height and traces one warning.
TEST(FILT_DCT, TruncatedStreamGivesFullHeight) {
    const int w = 64, h = 64;
    const std::string image = MakeImage(w, h, 1);
    const std::string jpeg = Encode({w, h, 1}, image);
    for (unsigned win : {1u, 64u, 65536u}) {
        TraceCapture trace;
        auto sos = FindSegment(Segments(jpeg), 0xDA);
        ASSERT_TRUE(sos.has_value());
        const size_t scanStart = sos->data + sos->length;
        FILT_TestRun r = Decode(jpeg.substr(0, scanStart + (jpeg.size() - scanStart) / 3), win, win);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
        EXPECT_EQ(r.output.size(), image.size());
        EXPECT_EQ(trace.Count(GLIB_TRACE_WARNING), 1);
        EXPECT_LT(MeanAbsError(r.output.substr(0, w * 8), image.substr(0, w * 8)), 3.0);
    }
}

// Bad data of every kind ends in 1130009, with any windows, never in a hang.
TEST(FILT_DCT, BadDataIsAnError) {
    const std::string jpeg = Encode({16, 16, 3}, MakeImage(16, 16, 3));
    std::string sofOnly = jpeg.substr(0, FindSegment(Segments(jpeg), 0xC0)->data + 8);  // cut inside SOF
    std::string badSof = jpeg;
    SetSofSize(badSof, 0, 16);
    const std::string inputs[] = {
        "",                                   // nothing
        "not a jpeg at all",                  // no SOI
        std::string("\xFF\xD8\xFF\xD9", 4),  // no image
        jpeg.substr(0, 20),                   // cut in the header
        sofOnly,
        badSof,  // zero width
    };
    for (const std::string& input : inputs) {
        TraceCapture trace;
        SCOPED_TRACE(FILT_TestHex(input));
        FILT_ExpectError([] { return new FILT_DCTDecode; }, input, 1130009);
        EXPECT_GE(trace.Count(GLIB_TRACE_ERROR), 1);
    }
}

// After an error every later call fails again.
TEST(FILT_DCT, CallAfterErrorFailsAgain) {
    TraceCapture trace;
    FILT_DCTDecode d;
    const std::string bad = "garbage";
    FILT_FilterBuffer in(const_cast<char*>(bad.data()), static_cast<int>(bad.size()), false);
    in.Produce(static_cast<unsigned>(bad.size()));
    in.SetEndOfData();
    FILT_FilterBuffer out(1024);
    for (int i = 0; i < 2; ++i) {
        try {
            d.ProcessBytes(in, out);
            ADD_FAILURE() << "no exception";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1130009);
            EXPECT_NE(e.GetDeveloperMessageNarrow().find("Not a JPEG file"), std::string::npos);
        }
    }
}

// A marker segment larger than the decoder's input buffer: small windows fail
// with 1130009 (no out-of-bounds read, no endless loop); a window large enough
// for the segment decodes. A segment cut by the end of the data fails too.
TEST(FILT_DCT, MarkerLargerThanBuffer) {
    const std::string image = MakeImage(16, 16, 1);
    const std::string jpeg = Encode({16, 16, 1}, image);
    auto dht = FindSegment(Segments(jpeg), 0xC4);
    ASSERT_TRUE(dht.has_value());
    const std::string table = jpeg.substr(dht->data, dht->length);  // one or more complete tables
    std::string body;
    while (body.size() + table.size() < 40000) body += table;
    std::string big = "\xFF\xC4";
    big += static_cast<char>((body.size() + 2) >> 8);
    big += static_cast<char>(body.size() + 2);
    big += body;
    std::string input = jpeg.substr(0, dht->data - 4) + big + jpeg.substr(dht->data - 4);
    for (unsigned win : {1u, 1000u, 32768u}) {
        TraceCapture trace;
        FILT_TestRun r = Decode(input, win, 4096);
        ASSERT_EQ(r.end, FILT_TestEnd::Error) << FILT_TestEndName(r.end);
        EXPECT_EQ(r.errorCode, 1130009);
        EXPECT_NE(r.errorMessage.find("larger than the decoder's input buffer of 32768 bytes"), std::string::npos)
            << r.errorMessage;
    }
    FILT_TestRun ok = Decode(input, 65536, 4096);
    ASSERT_EQ(ok.end, FILT_TestEnd::Finished) << ok.errorMessage;
    EXPECT_EQ(ok.output, Decode(jpeg).output);

    // The same segment cut by the end of the data, also where the data fills
    // the buffer exactly (no room for end-of-image markers after it).
    struct Cut {
        size_t length;
        unsigned window;
    };
    for (const Cut& c : {Cut{20000, 1}, Cut{20000, 65536}, Cut{32768, 32768}, Cut{32767, 32768}, Cut{32766, 1}}) {
        TraceCapture trace;
        FILT_TestRun r = Decode(input.substr(0, c.length), c.window, 4096);
        ASSERT_EQ(r.end, FILT_TestEnd::Error) << FILT_TestEndName(r.end) << " " << c.length;
        EXPECT_EQ(r.errorCode, 1130009);
    }
}

// Huge declared sizes are refused before any large allocation: by the image
// limit, and for whole-image (progressive) buffers by the library's memory limit.
TEST(FILT_DCT, HugeDeclaredImagesAreRefused) {
    const std::string image = MakeImage(16, 16, 3);
    struct Case {
        bool progressive;
        unsigned w, h;
    };
    for (const Case& c : {Case{false, 65500, 65500}, Case{true, 65500, 65500}, Case{true, 30000, 30000}}) {
        TraceCapture trace;
        std::string jpeg = LibraryEncode(16, 16, 3, c.progressive, image);
        SetSofSize(jpeg, c.w, c.h);
        FILT_TestRun r = Decode(jpeg, 4096, 4096);
        EXPECT_EQ(r.end, FILT_TestEnd::Error) << FILT_TestEndName(r.end) << " " << c.w;
        EXPECT_EQ(r.errorCode, 1130009) << r.errorMessage;
    }
    // A lowered limit refuses what the default allows.
    FILT_DCTDecode d;
    d.SetMaxImageBytes(100);
    TraceCapture trace;
    FILT_TestRun r = FILT_TestDrive(d, LibraryEncode(16, 16, 3, false, image), 4096, 4096);
    EXPECT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_NE(r.errorMessage.find("exceeds the limit of 100 bytes"), std::string::npos) << r.errorMessage;
}

// Decoder ColorTransform: a 3-component stream without an Adobe marker is
// decoded as YCbCr when ColorTransform is 1; with 0 the library's guess stands.
TEST(FILT_DCT, DecoderColorTransform) {
    const int w = 16, h = 16;
    const std::string image = MakeImage(w, h, 3);
    std::string jpeg = Encode({w, h, 3, 0}, image);  // RGB with an Adobe marker
    auto adobe = FindSegment(Segments(jpeg), 0xEE);
    ASSERT_TRUE(adobe.has_value());
    std::string stripped = jpeg.substr(0, adobe->data - 4) + jpeg.substr(adobe->data + adobe->length);
    FILT_TestRun asRgb = Decode(stripped, 4096, 4096, 0);
    FILT_TestRun asYcc = Decode(stripped, 4096, 4096, 1);
    ASSERT_EQ(asRgb.end, FILT_TestEnd::Finished);
    ASSERT_EQ(asYcc.end, FILT_TestEnd::Finished);
    EXPECT_LT(MeanAbsError(asRgb.output, image), 3.0);
    EXPECT_GT(MeanAbsError(asYcc.output, image), 10.0);
    // With the Adobe marker present ColorTransform 1 changes nothing.
    EXPECT_TRUE(Decode(jpeg, 4096, 4096, 1).output == asRgb.output);
}

// Encoder colour spaces: RGB without ColorTransform is YCbCr (JFIF);
// ColorTransform 0 writes RGB with an Adobe marker, 1 on CMYK writes YCCK.
TEST(FILT_DCT, EncoderColorSpaces) {
    const std::string image = MakeImage(16, 16, 3);
    auto sof = [](const std::string& j, int comp) {
        auto s = FindSegment(Segments(j), 0xC0);
        return static_cast<unsigned char>(j[s->data + 6 + 3 * static_cast<size_t>(comp) + 1]);
    };
    // The default sampling factors are 1; factors of 0 take the library's (2x2 luma).
    EXPECT_EQ(sof(Encode({16, 16, 3}, image), 0), 0x11);
    std::unique_ptr<FILT_DCTEncode> e(NewEncoder({16, 16, 3}));
    const int none[3] = {0, 0, 0};
    e->SetHorizontalSampling(none);
    e->SetVerticalSampling(none);
    const std::string ycc = FILT_TestDrive(*e, image, 4096, 4096).output;
    EXPECT_EQ(e->GetComponentParam(0, FILT_DCTBase::HSAMP), 2);
    EXPECT_EQ(e->GetComponentParam(1, FILT_DCTBase::VSAMP), 1);
    EXPECT_EQ(sof(ycc, 0), 0x22);
    EXPECT_EQ(sof(ycc, 1), 0x11);
    EXPECT_TRUE(FindSegment(Segments(ycc), 0xE0).has_value());
    EXPECT_FALSE(FindSegment(Segments(ycc), 0xEE).has_value());
    std::string rgb = Encode({16, 16, 3, 0}, image);
    EXPECT_EQ(sof(rgb, 0), 0x11);
    auto adobe = FindSegment(Segments(rgb), 0xEE);
    ASSERT_TRUE(adobe.has_value());
    EXPECT_EQ(rgb[adobe->data + 11], 0);  // transform flag: none
    std::string ycck = Encode({16, 16, 4, 1}, MakeImage(16, 16, 4));
    adobe = FindSegment(Segments(ycck), 0xEE);
    ASSERT_TRUE(adobe.has_value());
    EXPECT_EQ(ycck[adobe->data + 11], 2);  // YCCK
}

// Fewer rows than the height, then end of data.
TEST(FILT_DCT, EncoderInsufficientRows) {
    const std::string image = MakeImage(10, 3, 1);
    std::unique_ptr<FILT_DCTEncode> e(NewEncoder({10, 8, 1}));
    FILT_TestRun r = FILT_TestDrive(*e, image + "12345", 7, 4096);
    ASSERT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_EQ(r.errorCode, 1130010);
    EXPECT_EQ(r.errorMessage, "Insufficient data passed to JPEG encoder. Expecting 8 lines, received 3");
}

// With less than 1024 free output bytes the encoder waits at the start and at the end.
TEST(FILT_DCT, EncoderWaitsForOutputRoom) {
    const std::string image = MakeImage(8, 8, 1);
    FILT_DCTEncode e;
    e.SetComponentCount(1);
    e.SetWidth(8);
    e.SetHeight(8);
    FILT_FilterBuffer in(const_cast<char*>(image.data()), static_cast<int>(image.size()), false);
    in.Produce(static_cast<unsigned>(image.size()));
    in.SetEndOfData();
    FILT_FilterBuffer small(1023);
    e.ProcessBytes(in, small);
    EXPECT_EQ(small.DataAvailable(), 0u);
    EXPECT_EQ(e.GetState(), 0);
    FILT_FilterBuffer out(4096);
    FILT_FilterBuffer partial(out);  // a window with only 1000 bytes of room
    partial.SetMemory(out.GetBlockStart(), 1024, false);
    e.ProcessBytes(in, partial);
    ASSERT_EQ(e.GetState(), 3);  // all rows written, the end needs room
    const unsigned written = partial.DataAvailable();
    EXPECT_GT(written, 0u);
    EXPECT_LT(partial.SpaceRemaining(), 1024u);
    e.ProcessBytes(in, partial);
    EXPECT_EQ(partial.DataAvailable(), written);
    EXPECT_FALSE(partial.IsEndOfData());
    FILT_FilterBuffer rest(4096);
    e.ProcessBytes(in, rest);
    EXPECT_TRUE(rest.IsEndOfData());
    EXPECT_EQ(e.GetState(), 4);
}

// Given quantisation tables are multiplied by QFactor and rounded.
TEST(FILT_DCT, QFactorScalesGivenTables) {
    struct Case {
        float qfactor, value;
        int expected;
    };
    for (const Case& c : {Case{2.0f, 10.0f, 20}, Case{0.5f, 3.0f, 2}, Case{1.0f, 400.0f, 255}}) {
        FILT_DCTEncode* e = NewEncoder({8, 8, 1});
        float table[64];
        for (int k = 0; k < 64; ++k) table[k] = 16.0f;
        table[5] = c.value;
        e->SetQuantTable(0, table);
        e->SetQFactor(c.qfactor);
        std::unique_ptr<FILT_DCTEncode> owner(e);
        FILT_TestRun r = FILT_TestDrive(*e, MakeImage(8, 8, 1), 64, 4096);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
        auto dqt = FindSegment(Segments(r.output), 0xDB);
        ASSERT_TRUE(dqt.has_value());
        // Precision/table byte, then 64 values in zigzag order.
        EXPECT_EQ(static_cast<unsigned char>(r.output[dqt->data + 1 + 5]), c.expected);
        EXPECT_EQ(static_cast<unsigned char>(r.output[dqt->data + 1 + 4]), static_cast<int>(16 * c.qfactor + 0.5f));
    }
}

// A QFactor that is no positive finite number (it comes from a file's
// /DecodeParms unchecked) is refused before the library sees it, with
// quantisation tables given or not.
TEST(FILT_DCT, QFactorThatIsNoPositiveNumberIsRefused) {
    for (float q : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (bool tables : {true, false}) {
            FILT_DCTEncode* e = NewEncoder({8, 8, 1});
            std::unique_ptr<FILT_DCTEncode> owner(e);
            if (tables) {
                float table[64];
                for (float& v : table) v = 16.0f;
                e->SetQuantTable(0, table);
            }
            e->SetQFactor(q);
            FILT_TestRun r = FILT_TestDrive(*e, MakeImage(8, 8, 1), 64, 4096);
            ASSERT_EQ(r.end, FILT_TestEnd::Error) << q << " " << tables;
            EXPECT_EQ(r.errorCode, 1130010);
            EXPECT_NE(r.errorMessage.find("QFactor"), std::string::npos) << r.errorMessage;
        }
    }
}

// Sampling factors out of range are a library error while encoding.
TEST(FILT_DCT, EncoderLibraryErrors) {
    TraceCapture trace;
    FILT_DCTEncode* e = NewEncoder({8, 8, 3});
    const int bad[3] = {5, 1, 1};
    e->SetHorizontalSampling(bad);
    std::unique_ptr<FILT_DCTEncode> owner(e);
    FILT_TestRun r = FILT_TestDrive(*e, MakeImage(8, 8, 3), 64, 4096);
    ASSERT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_EQ(r.errorCode, 1130010);
    EXPECT_EQ(trace.Count(GLIB_TRACE_ERROR), 1);

    std::unique_ptr<FILT_DCTEncode> empty(NewEncoder({0, 8, 1}));
    r = FILT_TestDrive(*empty, "", 64, 4096);
    EXPECT_EQ(r.errorCode, 1130010);
}

// Presets load complete parameter sets; an unknown level only traces.
TEST(FILT_DCT, QualityPresets) {
    {
        TraceCapture trace;
        FILT_DCTEncode e;
        e.SetQuality(6);
        EXPECT_EQ(trace.Count(GLIB_TRACE_ERROR), 1);
        EXPECT_EQ(e.GetColorTransform(), -1);
        EXPECT_EQ(e.GetComponentParam(0, FILT_DCTBase::QUANT_TABLE), -1);
    }
    const std::string image = MakeImage(40, 24, 3);
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        FILT_DCTEncode* e = NewEncoder({40, 24, 3});
        e->SetQuality(level);
        const float* q0 = e->GetQuantTable(0);
        float largest = 0;
        for (int k = 0; k < 64; ++k) largest = std::max(largest, q0[k]);
        const float expectedLargest[] = {83, 68, 59, 43, 12, 17};
        EXPECT_EQ(largest, expectedLargest[level]);
        int dcSymbols = 0;
        for (int i = 0; i < 16; ++i) dcSymbols += e->GetDCHuffmanTable(0)[i];
        EXPECT_EQ(dcSymbols, 12);
        std::unique_ptr<FILT_DCTEncode> owner(e);
        FILT_TestRun enc = FILT_TestDrive(*e, image, 4096, 65536);
        ASSERT_EQ(enc.end, FILT_TestEnd::Finished) << enc.errorMessage;
        FILT_TestRun dec = Decode(enc.output);
        ASSERT_EQ(dec.end, FILT_TestEnd::Finished) << dec.errorMessage;
        EXPECT_LT(MeanAbsError(dec.output, image), 12.0);
    }
}

// With tiny output windows a call copies from the input only when the library
// has a row to decode, and then about what it needs (the rest of a call's
// intake is given back): copying a whole input window on every call made
// decoding with small output windows take time in proportion to output bytes
// times window size.
TEST(FILT_DCT, SmallOutputWindowsTakeLittleInput) {
    const int w = 64, h = 64;
    const std::string jpeg = LibraryEncode(w, h, 3, false, MakeImage(w, h, 3));
    const std::string padded = jpeg + std::string(200000, '\0');  // a large input window
    for (unsigned outWindow : {1u, 100u}) {
        FILT_DCTDecode d;
        FILT_FilterBuffer in(const_cast<char*>(padded.data()), static_cast<int>(padded.size()), false);
        in.Produce(static_cast<unsigned>(padded.size()));
        in.SetEndOfData();
        FILT_FilterBuffer out(static_cast<int>(outWindow));
        std::size_t produced = 0;
        for (int calls = 0; calls < 100000 && !out.IsEndOfData(); ++calls) {
            out.Rewind();
            d.ProcessBytes(in, out);
            produced += out.DataAvailable();
        }
        ASSERT_TRUE(out.IsEndOfData());
        EXPECT_EQ(produced, static_cast<std::size_t>(w) * h * 3);
        EXPECT_EQ(in.GetReadOffset(), static_cast<std::int64_t>(jpeg.size()));
        // Every byte moved out of the input counts, also those given back:
        // at most about one feed per row, not one per call.
        EXPECT_LT(in.GetConsumedCount(), static_cast<std::int64_t>((h + 8) * FILT_DCTDecode::FEED_LEVEL));
    }
}

// Data cut inside a skipped segment (a comment between progressive scans):
// the end-of-image markers put after the data are never skipped, so the
// image ends there and is delivered in full size.
TEST(FILT_DCT, CutInsideSkippedSegment) {
    const int w = 32, h = 32;
    const std::string image = MakeImage(w, h, 3);
    const std::string jpeg = LibraryEncode(w, h, 3, true, image);
    // Find the second SOS (start of the second scan).
    size_t second = jpeg.find("\xFF\xDA", jpeg.find("\xFF\xDA") + 2);
    ASSERT_NE(second, std::string::npos);
    std::string comment = "\xFF\xFE\x03\xE8";  // length 1000
    comment += std::string(100, 'c');          // but only 100 bytes of it
    const std::string cut = jpeg.substr(0, second) + comment;
    for (unsigned win : {1u, 13u, 65536u}) {
        TraceCapture trace;
        FILT_TestRun r = Decode(cut, win, win);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
        EXPECT_EQ(r.output.size(), image.size());
    }
}

}  // namespace FILT_DCTTest_cases
