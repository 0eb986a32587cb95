// The header of JPEG 2000 data, and the image parameters of a JPXDecode image
// that leaves its depth and colour space to its data.
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_JPXHeader.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {

std::string U16(unsigned v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v >> 16) + U16(v & 0xFFFF); }
std::string Box(const std::string& type, const std::string& content) {
    return U32(static_cast<std::uint32_t>(8 + content.size())) + type + content;
}
const std::string kSignature = U32(12) + "jP  " + "\r\n\x87\n";
const std::string kFileType = Box("ftyp", "jp2 " + U32(0) + "jp2 ");

// An image header box: height, width, channels, depth byte.
std::string ImageHeader(std::uint32_t h, std::uint32_t w, unsigned channels, unsigned depth) {
    return Box("ihdr", U32(h) + U32(w) + U16(channels) + static_cast<char>(depth) + std::string("\x07\x00\x00", 3));
}
std::string Enumerated(std::uint32_t space) { return Box("colr", std::string("\x01\x00\x00", 3) + U32(space)); }
// The start of a codestream: SOC, then SIZ of the size and channel depths.
std::string Codestream(std::uint32_t w, std::uint32_t h, const std::string& depths) {
    std::string siz = U16(0) + U32(w) + U32(h) + U32(0) + U32(0) + U32(w) + U32(h) + U32(0) + U32(0) +
                      U16(static_cast<unsigned>(depths.size()));
    for (char d : depths) siz += std::string(1, d) + "\x01\x01";
    return U16(0xFF4F) + U16(0xFF51) + U16(static_cast<unsigned>(siz.size() + 2)) + siz + U16(0xFF90);
}
std::string File(const std::string& header, const std::string& before = "") {
    return kSignature + kFileType + before + Box("jp2h", header) + Box("jp2c", Codestream(24, 24, "\x07"));
}

TEST(CPDF_JPXHeaderTest, SizeChannelsDepthAndSpaceOfJP2FilesAndCodestreams) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::uint32_t width, height;
        int channels, depth;
        CPDF_JPXHeader::Space space;
    } cases[] = {
        {"grey, 8 bits", File(ImageHeader(24, 32, 1, 7) + Enumerated(17)), true, 32, 24, 1, 8, CPDF_JPXHeader::kGray},
        {"sRGB, 16 bits", File(ImageHeader(5, 6, 3, 15) + Enumerated(16)), true, 6, 5, 3, 16, CPDF_JPXHeader::kRGB},
        {"CMYK", File(ImageHeader(5, 6, 4, 7) + Enumerated(12)), true, 6, 5, 4, 8, CPDF_JPXHeader::kCMYK},
        // An opacity channel is no colour channel.
        {"RGB and alpha",
         File(ImageHeader(5, 6, 4, 7) + Enumerated(16) +
              Box("cdef", U16(4) + U16(0) + U16(0) + U16(1) + U16(1) + U16(0) + U16(2) + U16(2) + U16(0) + U16(3) +
                              U16(3) + U16(1) + U16(0))),
         true, 6, 5, 3, 8, CPDF_JPXHeader::kRGB},
        // Indices into a palette of three 8-bit columns.
        {"palette", File(ImageHeader(5, 6, 1, 7) + Box("pclr", U16(2) + "\x03\x07\x07\x07" + std::string(6, '\0'))),
         true, 6, 5, 3, 8, CPDF_JPXHeader::kRGB},
        // Depths that vary by channel come from the bit-depth box.
        {"varying depths", File(ImageHeader(5, 6, 1, 0xFF) + Box("bpcc", "\x03")), true, 6, 5, 1, 4,
         CPDF_JPXHeader::kGray},
        {"boxes before the header", File(ImageHeader(5, 6, 1, 7), Box("xml ", std::string(5000, 'x'))), true, 6, 5, 1,
         8, CPDF_JPXHeader::kGray},
        {"a bare codestream", Codestream(40, 30, std::string("\x07\x07\x07", 3)), true, 40, 30, 3, 8,
         CPDF_JPXHeader::kRGB},
        {"two channels", Codestream(40, 30, std::string("\x07\x07", 2)), true, 40, 30, 2, 8, CPDF_JPXHeader::kUnknown},
        {"no image header", File(Enumerated(17)), false, 0, 0, 0, 0, CPDF_JPXHeader::kUnknown},
        {"cut short", File(ImageHeader(5, 6, 1, 7)).substr(0, 50), false, 0, 0, 0, 0, CPDF_JPXHeader::kUnknown},
        {"a box longer than its parent", kSignature + Box("jp2h", U32(4000) + "ihdr" + std::string(14, '\0')), false, 0,
         0, 0, 0, CPDF_JPXHeader::kUnknown},
        {"a box of length 3", kSignature + U32(3) + "jp2h", false, 0, 0, 0, 0, CPDF_JPXHeader::kUnknown},
        {"no signature", "%PDF-1.7", false, 0, 0, 0, 0, CPDF_JPXHeader::kUnknown},
        {"nothing", "", false, 0, 0, 0, 0, CPDF_JPXHeader::kUnknown},
    };
    for (const Case& c : cases) {
        CPDF_JPXHeader h;
        ASSERT_EQ(CPDF_JPXHeader::Parse(c.bytes, h), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(h.width, c.width) << c.what;
        EXPECT_EQ(h.height, c.height) << c.what;
        EXPECT_EQ(h.colorChannels, c.channels) << c.what;
        EXPECT_EQ(h.bitsPerComponent, c.depth) << c.what;
        EXPECT_EQ(h.space, c.space) << c.what;
    }
}

// A JPXDecode image without /BitsPerComponent and /ColorSpace is valid and
// takes both from its data; the entries, when present, still win; any other
// image still needs them.
TEST(CPDF_JPXHeaderTest, ImageParametersComeFromTheDataWhenTheDictionaryLeavesThemOut) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // An image stream whose raw data is encoded with the filter.
    auto image = [&doc](const std::string& dict, const std::string& filter, const std::string& raw) {
        return doc.NewStream(GLOB_StreamData(raw, cpdf_test::Obj(doc, filter)),
                             cpdf_test::Obj(doc, "<< /Subtype /Image /Width 3 /Height 2 " + dict + " >>"));
    };
    const std::string rgb = File(ImageHeader(2, 3, 3, 7) + Enumerated(16));
    GLOB_Object jpx = image("", "/JPXDecode", rgb);
    CPDF_ImageParams p(jpx);
    EXPECT_EQ(p.GetBitsPerComponent(), 8);
    EXPECT_EQ(p.GetColorSpace().GetType(), CPDF_CST_DeviceRGB);
    EXPECT_EQ(p.GetDecodeArray().NumPairs(), 3);
    std::string why;
    EXPECT_TRUE(CPDF_ImageParams::Validate(jpx, why)) << why;

    GLOB_Object named = image("/ColorSpace /DeviceGray /BitsPerComponent 4", "[/JPXDecode]", rgb);
    EXPECT_EQ(CPDF_ImageParams(named).GetBitsPerComponent(), 4);
    EXPECT_EQ(CPDF_ImageParams(named).GetColorSpace().GetType(), CPDF_CST_DeviceGray);

    // Data that is no JPEG 2000, or another filter: the entries are missing.
    GLOB_Object garbage = image("", "/JPXDecode", "xyz");
    GLOB_EXPECT_THROW_MSG(CPDF_ImageParams(garbage).GetBitsPerComponent(), 1128009, "missing BitsPerComponent");
    GLOB_Object flate = image("", "/FlateDecode", rgb);
    GLOB_EXPECT_THROW_MSG(CPDF_ImageParams(flate).GetBitsPerComponent(), 1128009, "missing BitsPerComponent");
    why.clear();
    EXPECT_FALSE(CPDF_ImageParams::Validate(flate, why));
    EXPECT_EQ(why, "Image parameters is missing the BitsPerComponent entry.");
}

}  // namespace
