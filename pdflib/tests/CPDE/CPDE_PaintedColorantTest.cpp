// Painted colorants of paths, text, shadings and image samples.
#include <gtest/gtest.h>

#include "CPDE/CPDE_ImageSampleColorants.h"
#include "CPDE/CPDE_PaintedColorantProc.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "CPDE_ParseTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Runs short contents through a parser with a colorant-collecting processor and compares the names
// it gathers, in order, with the expected list. The constructor sets up the colour spaces and the
// font that the contents name, each test adds its own patterns, shadings or images, and Colorants
// or Checked does the parsing. Names are compared as vectors, so a wrong order fails just as a
// missing name does.
class PaintedColorantTest : public CPDE_ParseTest {
protected:
    PaintedColorantTest() {
        Put("ColorSpace", "Spot", m_doc.ParseObject("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1]"
                                                    " /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>]"));
        Put("ColorSpace", "All", m_doc.ParseObject("[/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1]"
                                                   " /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>]"));
        Put("ColorSpace", "PC", m_doc.ParseObject("[/Pattern /DeviceCMYK]"));
        Put("Font", "F", m_doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    }
    // The processor writes through a pointer to the by-value parameter, so names passed in act as
    // already known and new ones are appended after them. The caller's list is left alone.
    Names Colorants(const std::string& content, Names start = {}) {
        CPDE_ElementParser parser(GLOB_StreamData(content), m_resources, CPDF_ContentParser::kAll);
        parser.AddProcessor(CPDE_PaintedColorantProc(&start));
        parser.ParseAll();
        return start;
    }
    // Colorants, with the code of a failure in the trace.
    Names Checked(const std::string& content) {
        // The placeholder survives if parsing throws, so the result matches no expected list and
        // the caller's comparison fails too.
        Names names{"failed"};
        std::string message;
        int code = ThrownCode([&] { names = Colorants(content); }, &message);
        EXPECT_EQ(code, 0) << content << ": " << message;
        return names;
    }
    // Both arguments are spliced in as PDF source; rest has to bring the /Coords and /Function of
    // the axial shading.
    GLOB_Object Shading(const std::string& space, const std::string& rest) {
        return m_doc.ParseObject("<< /ShadingType 2 /ColorSpace " + space + " " + rest + " >>");
    }
};

}  // namespace

TEST_F(PaintedColorantTest, FillsStrokesAndText) {
    // The two Spot rows bracket the smallest tint that counts: 0.0000005 is ignored and 0.000002
    // is recorded. White in RGB still gives all four process names, whereas gray 1 gives none. In
    // the text row with mode 2 the stroke's Magenta comes before the fill's Cyan, though the fill
    // colour was set first.
    struct Case {
        const char* content;
        Names names;
    } cases[] = {
        {"0 0 0 1 k 0 0 1 1 re f", {"Black"}},
        {"0 0 0 0 k 0 0 1 1 re f", {}},
        {"1 g 0 0 1 1 re f", {}},
        {"0.5 g 0 0 1 1 re f", {"Black"}},
        {"0 0 1 1 re f", {"Black"}},  // the default black of a fresh state
        {"/Spot cs 0.0000005 scn 0 0 1 1 re f", {}},
        {"/Spot cs 0.000002 scn 0 0 1 1 re f", {"Gold"}},
        {"/All cs 1 scn 0 0 1 1 re f", {}},
        {"1 1 1 rg 0 0 1 1 re f", {"Cyan", "Magenta", "Yellow", "Black"}},
        {"0 1 0 0 K 0 0 1 1 re S 0 0 1 0 k 0 0 1 1 re B", {"Magenta", "Yellow"}},
        {"/PC cs 0 1 0 0 /U scn 0 0 1 1 re f", {"Magenta"}},
        {"/PC CS 0 0 1 0 /U SCN 0 0 1 1 re S", {"Yellow"}},  // an uncoloured stroke records its colour
        {"/Pattern cs /T scn 0 0 1 1 re f", {}},
        {"BT /F 10 Tf 3 Tr 1 0 0 0 k (a) Tj ET", {}},
        {"BT /F 10 Tf 2 Tr 1 0 0 0 k 0 1 0 0 K (a) Tj ET", {"Magenta", "Cyan"}},
        {"0 0 0 1 k 0 0 1 1 re f 1 0 0 1 k 0 0 1 1 re f", {"Black", "Cyan"}},
    };
    // U gets its colour from the operands of scn, through the DeviceCMYK space under PC. T sets
    // magenta inside its own cell, and that cell colour is not expected in the result.
    Put("Pattern", "U", Tiling("0 0 5 5 re f", 2, 10, 10));
    Put("Pattern", "T", Tiling("0 1 0 0 k 0 0 5 5 re f", 1, 10, 10));
    for (const Case& c : cases) EXPECT_EQ(Colorants(c.content), c.names) << c.content;
    // A name already known stays where it is.
    EXPECT_EQ(Colorants("1 0 0 1 k 0 0 1 1 re f", {"Black"}), (Names{"Black", "Cyan"}));
}

TEST_F(PaintedColorantTest, Shadings) {
    // Start and end of the axis coincide, so the shading paints nothing although its function runs
    // from 0 to 1.
    Put("Shading", "Flat", Shading("/DeviceGray", "/Coords [0 0 0 0] /Function << /FunctionType 2 /Domain [0 1] "
                                                  "/C0 [0] /C1 [1] /N 1 >>"));
    // Both ends of the function give tint 0, so Gold is named by the space but never laid down.
    GLOB_Object spotZero = Shading("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
                                   " /C1 [0 0.2 1 0] /N 1 >>]",
                                   "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] "
                                   "/N 1 >>");
    Put("Shading", "SpotZero", spotZero);
    GLOB_Object spotRamp = Shading("[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
                                   " /C1 [0 0.2 1 0] /N 1 >>]",
                                   "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] "
                                   "/N 1 >>");
    Put("Shading", "SpotRamp", spotRamp);
    GLOB_Object rgb = Shading("/DeviceRGB", "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] "
                                            "/C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    Put("Shading", "RGB", rgb);
    // Each vertex takes five bytes: a flag, x, y and two tints. The 15 bytes thus make three
    // vertices, one triangle. All tints are zero and Gold is expected all the same, so a mesh is
    // not judged by its vertex values; /None is left out.
    GLOB_Object mesh = m_doc.NewStream(
        GLOB_StreamData(std::string(15, '\0')),
        m_doc.ParseObject("<< /ShadingType 4 /ColorSpace [/DeviceN [/Gold /None] /DeviceCMYK << /FunctionType 2 "
                          "/Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>] /BitsPerCoordinate 8 "
                          "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1] >>"));
    Put("Shading", "Mesh", mesh);
    // This transfer function returns 1 for every input; under it the ramp that otherwise records
    // Gold must record nothing.
    Put("ExtGState", "One", m_doc.ParseObject("<< /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> >>"));
    EXPECT_EQ(Checked("/Flat sh"), Names{});
    EXPECT_EQ(Checked("/SpotZero sh"), Names{});
    EXPECT_EQ(Checked("/SpotRamp sh"), Names{"Gold"});
    EXPECT_EQ(Checked("/One gs /SpotRamp sh"), Names{});
    EXPECT_EQ(Checked("/Mesh sh"), Names{"Gold"});
    // Three components, four fallback colorants: none is read past the values.
    EXPECT_EQ(Checked("/RGB sh"), (Names{"Cyan", "Magenta", "Yellow", "Black"}));
}

TEST_F(PaintedColorantTest, ImageSamples) {
    auto image = [&](const std::string& name, const std::string& dict, const std::string& samples) {
        Put("XObject", name, Image(dict, samples));
    };
    image("White", "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\xff\xff\xff");
    // The length is passed explicitly because a zero byte would otherwise end the literal and drop
    // the black sample.
    image("OneBlack", "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string("\xff\xff\x00", 3));
    // Two CMYK pixels: the first is blank, the second has 0x40 of 255, about a quarter, in the
    // third component only.
    image("Yellow", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
          std::string("\0\0\0\0\0\0\x40\0", 8));
    image("RGB", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "\xff\xff\xff");
    // The colour key range 0 to 255 covers every 8-bit value, so the one black sample is masked
    // out.
    image("Masked", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [0 255]",
          std::string(1, '\0'));
    // Only the value 255 is keyed out here, so the black second sample still paints.
    image("Keyed", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [255 255]",
          std::string("\xff\x00", 2));
    // Index 0 looks up four zero bytes, and index 1 looks up FF 00 00 FF, which is full cyan and
    // black.
    image("Palette", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceCMYK 1 <00000000FF0000FF>]",
          std::string("\0\1", 2));
    // Nine one-bit pixels need two bytes per row, the last seven bits being padding. Row one is FF
    // 80, all white; row two is FF 00, so its ninth pixel is the only black one.
    image("Bits", "/Width 9 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray",
          std::string("\xff\x80\xff\x00", 4));
    image("AllSep",
          "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /All /DeviceGray << /FunctionType 2 "
          "/Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]",
          "\xff");
    // A zero bit in an image mask paints with the current fill colour, so the names come from the
    // k operator before the Do and not from the samples.
    image("Mask", "/Width 1 /Height 1 /ImageMask true", std::string(1, '\0'));
    Put("ExtGState", "Zero", m_doc.ParseObject("<< /TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> >>"));
    // The clipping row places its rectangle from -10 to -5, clear of the unit square the image
    // fills, so a black sample that cannot show is not recorded.
    struct Case {
        const char* content;
        Names names;
    } cases[] = {
        {"/White Do", {}},
        {"/OneBlack Do", {"Black"}},
        {"/Yellow Do", {"Yellow"}},
        {"/RGB Do", {"Cyan", "Magenta", "Yellow", "Black"}},
        {"/Masked Do", {}},
        {"/Keyed Do", {"Black"}},
        {"/Palette Do", {"Cyan", "Black"}},
        {"/Bits Do", {"Black"}},
        {"/AllSep Do", {}},
        {"0 1 0 0 k /Mask Do", {"Magenta"}},
        {"/Zero gs /Yellow Do", {}},
        {"-10 -10 5 5 re W n /OneBlack Do", {}},
        {"BI /W 1 /H 1 /BPC 8 /CS /G ID \x10 EI", {"Black"}},
    };
    // The matrix scales the unit square of the image to 10 by 10 and also applies to any path in
    // the row.
    for (const Case& c : cases) EXPECT_EQ(Colorants(std::string("q 10 0 0 10 0 0 cm ") + c.content + " Q"), c.names)
        << c.content;
}

TEST_F(PaintedColorantTest, KnownColorantsReadNoSample) {
    // Samples that cannot be decoded are never read when every colorant is known.
    Put("XObject", "Broken", Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode",
                                   "not a jpeg"));
    // A DeviceCMYK image can add no names beyond these four, so there is nothing left to learn
    // from its samples. The list must come back unchanged and in the same order.
    Names all{"Cyan", "Magenta", "Yellow", "Black"};
    EXPECT_EQ(Colorants("q 10 0 0 10 0 0 cm /Broken Do Q", all), all);
}
