// Whole pages with nested content separated into ink pages: forms, Type 3
// glyphs, tiling patterns, shadings of mesh and function kinds, spot and
// DeviceN colours, image masks, and what overprint leaves on each ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CSEP_TestSupport.h"

namespace {

// Each test builds a small PDF in memory, has CSEP_SeparatePage split its page into ink pages,
// then reads the ink contents and resources back. Ink pages are found by position: cyan 0, magenta
// 1, yellow 2, black 3, and a spot ink from 4 on. Gray is one minus the tint, so in the decoded
// text "0 g" stands for full ink and "1 g" for none. The checks look for text fragments or single
// dictionary entries, so the spacing and order of the remaining output are left open.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The one entry of a resource category of an ink page (the separation names
// its resources anew).
GLOB_Object OnlyResource(const CPDF_Page& page, const char* category) {
    // A category the page lacks is not a dictionary either, so it leaves through the same early
    // return as a malformed one.
    GLOB_Object dict = page.GetResources().GetObject().Get(category);
    if (dict.GetType() != GLOB_TypeDict) return GLOB_Object();
    GLOB_KeyValueList entries;
    dict.GetKeyValues(entries);
    // With no entry or several the result is a default object, so the caller's type assertion
    // fails instead of a check running on an arbitrary entry.
    return entries.size() == 1 ? entries.front().second : GLOB_Object();
}

double Evaluate(const GLOB_Object& function, double t) {
    // The output starts at -1, outside the gray range 0 to 1, so a function that writes nothing
    // cannot pass for a real level. There is room for one input and one output value only.
    double in = t, out = -1;
    CPDF_Function(function).Evaluate(&in, &out, 1);
    return out;
}

// The outer form paints in magenta and draws a second form that paints in yellow. Each level must
// therefore be separated on its own: the ink that is dark in the outer form is light in the inner
// one.
TEST(CSEP_PageContent, FormsAreSeparatedWithTheirOwnResources) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    GLOB_Object inner = doc.NewStream(GLOB_StreamData("0 0 1 0 k 0 0 5 5 re f"),
                                      doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 5 5] >>"));
    GLOB_Object form = doc.NewStream(GLOB_StreamData("0 1 0 0 k 0 0 10 10 re f /In Do"),
                                     doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] "
                                                     "/Matrix [2 0 0 2 5 5] >>"));
    // The inner form is registered in the outer form's resources and not in the page's, because
    // "/In Do" is looked up in the form that contains it.
    form.PutKey("Resources", doc.NewDict(1, false));
    CSEP_PutResource(form.Get("Resources"), "XObject", "In", inner);
    CPDF_Page page = CSEP_MakePage(doc, "/Fm0 Do");
    CSEP_PutResource(page.GetResources().GetObject(), "XObject", "Fm0", form);

    std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page);
    // Only CMYK colours are used and no spot ink is named, so four pages come out. The assertion
    // must stop the test here, since the loop indexes inks by number.
    ASSERT_EQ(inks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GLOB_Object f = OnlyResource(inks[i], "XObject");
        ASSERT_EQ(f.GetType(), GLOB_TypeStream);
        EXPECT_EQ(f.GetName("Subtype"), "Form");
        // Separation changes colours only; the form's placement has to survive, and the scale of 2
        // stands for the whole matrix.
        EXPECT_EQ(f.Get("Matrix").GetAt(0).GetReal(), 2.0);
        std::string content = f.GetStreamData().ReadDecoded();
        // Magenta paints the form's square, the others clear it.
        EXPECT_TRUE(Has(content, i == 1 ? "0 g" : "1 g")) << content;
        // The nested form has its ink's separation too.
        GLOB_Object in = CPDF_ResourcesDict(f.Get("Resources")).GetObject().Get("XObject");
        GLOB_KeyValueList entries;
        in.GetKeyValues(entries);
        // The nested form is taken as the sole entry, since its resource name after separation is
        // not fixed by this test.
        ASSERT_EQ(entries.size(), 1u);
        std::string innerContent = entries.front().second.GetStreamData().ReadDecoded();
        // Yellow is index 2, so that ink alone gets "0 g" in the inner form, while the outer form
        // is dark on index 1.
        EXPECT_TRUE(Has(innerContent, i == 2 ? "0 g" : "1 g")) << innerContent;
    }
}

// Two colour sources are kept apart here: the text colour, which lives in the page content, and
// the colour a glyph sets inside its own procedure.
TEST(CSEP_PageContent, Type3GlyphsAreSeparatedPerInk) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    // Glyph a sets its own colour (d0), glyph b takes the text's (d1).
    GLOB_Object font = doc.ParseObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] /FirstChar 97 "
        "/LastChar 98 /Widths [10 10] /Encoding << /Type /Encoding /Differences [97 /a /b] >> >>");
    GLOB_Object procs = doc.NewDict(2, false);
    procs.PutKey("a", doc.NewStream(GLOB_StreamData("10 0 d0 0 0 1 0 k 0 0 10 10 re f"), GLOB_Object()));
    // After d1 a glyph procedure describes a shape only and is painted in the text's current
    // colour, so colour operators have no place in it.
    procs.PutKey("b", doc.NewStream(GLOB_StreamData("10 0 0 0 10 10 d1 0 0 10 10 re f"), GLOB_Object()));
    font.PutKey("CharProcs", procs);
    font.PutKey("Resources", doc.NewDict(0, false));
    // Codes 97 and 98 ("ab") reach the two glyph procedures through the Differences array. The
    // text colour is cyan, while glyph a sets yellow for itself.
    CPDF_Page page = CSEP_MakePage(doc, "BT /T3 20 Tf 1 0 0 0 k 10 10 Td (ab) Tj ET");
    CSEP_PutResource(page.GetResources().GetObject(), "Font", "T3", font);

    std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page);
    ASSERT_EQ(inks.size(), 4u);
    std::vector<std::string> contents = CSEP_InkContents(inks);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Has(contents[i], "Tj")) << contents[i];
        // The page content carries the text colour, so cyan (index 0) is the dark one here; in
        // glyph a below it is yellow (index 2).
        EXPECT_TRUE(Has(contents[i], i == 0 ? "0 g" : "1 g")) << contents[i];
        GLOB_Object f = OnlyResource(inks[i], "Font");
        ASSERT_EQ(f.GetType(), GLOB_TypeDict);
        EXPECT_EQ(f.GetName("Subtype"), "Type3");
        EXPECT_EQ(f.Get("Widths").Length(), 2);
        std::string a = f.Get("CharProcs").Get("a").GetStreamData().ReadDecoded();
        std::string b = f.Get("CharProcs").Get("b").GetStreamData().ReadDecoded();
        // d0 and d1 stay the first operators; only glyph a sets a colour.
        EXPECT_EQ(a.rfind("10 0 d0", 0), 0u) << a;
        EXPECT_TRUE(Has(a, i == 2 ? "0 g" : "1 g")) << a;
        EXPECT_EQ(b.rfind("10 0 0 0 10 10 d1", 0), 0u) << b;
        // The leading space makes the search hit a gray operator that follows an operand, for fill
        // (g) as well as stroke (G).
        EXPECT_FALSE(Has(b, " g") || Has(b, " G")) << b;
    }
}

TEST(CSEP_PageContent, TilingPatternsColouredAndUncoloured) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    // The cell holds two squares in different inks, so a single gray level for the whole cell
    // would not do; each colour operator inside has to be converted.
    GLOB_Object coloured = doc.NewStream(
        GLOB_StreamData("1 0 0 0 k 0 0 4 4 re f 0 0 0 1 k 4 4 4 4 re f"),
        doc.ParseObject("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] "
                        "/XStep 8 /YStep 8 /Resources << >> >>"));
    // Paint type 2 gives the cell no colour of its own; the operands before the pattern name in
    // scn supply it.
    GLOB_Object uncoloured = doc.NewStream(
        GLOB_StreamData("0 0 4 4 re f"),
        doc.ParseObject("<< /Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] "
                        "/XStep 8 /YStep 8 /Resources << >> >>"));
    CPDF_Page page = CSEP_MakePage(doc,
                                   "/Pattern cs /P1 scn 0 0 50 50 re f /CS0 cs 0 0.6 0 0 /P2 scn 50 50 50 50 re f",
                                   "<< /ColorSpace << /CS0 [/Pattern /DeviceCMYK] >> >>");
    GLOB_Object patterns = doc.NewDict(2, false);
    patterns.PutKey("P1", coloured);
    patterns.PutKey("P2", uncoloured);
    // The patterns are put in after the page is made because they are streams, which the resource
    // text of CSEP_MakePage cannot contain directly.
    page.GetResources().GetObject().PutKey("Pattern", patterns);

    std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page);
    ASSERT_EQ(inks.size(), 4u);
    std::vector<std::string> contents = CSEP_InkContents(inks);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Patterns are fetched by their old names, P1 and P2, which the ink pages are expected to
        // keep.
        GLOB_Object p1 = inks[i].GetResources().GetPattern("P1");
        ASSERT_EQ(p1.GetType(), GLOB_TypeStream);
        EXPECT_EQ(p1.GetInteger("PaintType"), 1);
        EXPECT_EQ(p1.GetReal("XStep"), 8.0);
        std::string cell = p1.GetStreamData().ReadDecoded();
        // Cyan paints the first square, black the second.
        EXPECT_TRUE(Has(cell, i == 0 ? "0 g" : "1 g")) << cell;
        // On cyan the cell must hold both "0 g" and "1 g", and likewise on black; on magenta and
        // yellow both checks look for "1 g".
        EXPECT_TRUE(Has(cell, i == 3 ? "0 g" : "1 g")) << cell;
        // The uncoloured pattern keeps its cell and gets its gray level in
        // the content: 0.4 on magenta, 1 elsewhere.
        EXPECT_EQ(inks[i].GetResources().GetPattern("P2").GetInteger("PaintType"), 2);
        // The operands 0 0.6 0 0 give magenta a tint of 0.6, hence gray 1 - 0.6 = 0.4; a tint of 0
        // gives gray 1.
        EXPECT_TRUE(Has(contents[i], i == 1 ? "0.4 /P2 scn" : "1 /P2 scn")) << contents[i];
    }
    // The underlying space of the uncoloured pattern becomes DeviceGray.
    GLOB_Object cs = OnlyResource(inks[0], "ColorSpace");
    // The array form must stay: with [/Pattern /DeviceGray] scn takes one gray operand ahead of
    // the pattern name, which matches the content checked above.
    ASSERT_EQ(cs.GetType(), GLOB_TypeArray);
    EXPECT_EQ(cs.GetAt(0).GetName(), "Pattern");
    EXPECT_EQ(cs.GetAt(1).GetName(), "DeviceGray");
}

TEST(CSEP_PageContent, ShadingsOfFunctionAndMeshTypes) {
    // Mesh data of 8-bit flags, coordinates and components.
    auto bytes = [](std::initializer_list<int> v) {
        // Bytes are appended one by one because the data contains zeros, at which a plain string
        // literal would be cut off.
        std::string s;
        for (int b : v) s.push_back(static_cast<char>(b));
        return s;
    };
    // With 8 bits per field each flag, coordinate and component is one whole byte, so the expected
    // result can be cut out by byte offsets.
    const std::string mesh = " /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8";
    struct Case {
        const char* name;
        std::string dict;
        std::string data;  // empty: not a stream
        // Length of one vertex record: flag, x, y and four components make 7 bytes, so 21 bytes
        // are three vertices. For the patch it is 0 and the whole data counts as one record.
        size_t vertexBytes;
    } cases[] = {
        {"axial", "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 100 0] /Function << /FunctionType 2 "
                  "/Domain [0 1] /C0 [0 0.2 0 0] /C1 [1 0.2 0 0.5] /N 1 >> >>", "", 0},
        {"triangles", "<< /ShadingType 4 /ColorSpace /DeviceCMYK" + mesh +
                          " /Decode [0 100 0 100 0 1 0 1 0 1 0 1] >>",
         bytes({0, 0, 0, 255, 0, 0, 0, 0, 100, 0, 0, 255, 0, 0, 0, 50, 100, 0, 0, 255, 128}), 7},
        {"Coons patch", "<< /ShadingType 6 /ColorSpace /DeviceCMYK" + mesh +
                            " /Decode [0 100 0 100 0 1 0 1 0 1 0 1] >>",
         bytes({0, 0, 0, 0, 33, 0, 66, 0, 100, 33, 100, 66, 100, 100, 100, 100, 66, 100, 33, 100, 0, 66, 0, 33, 0,
                255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255}),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        GLOB_Object shading = doc.ParseObject(c.dict);
        if (!c.data.empty()) {
            // ParseObject yields only a dictionary, while a mesh needs its data in a stream, so
            // the entries are copied onto a new stream that then takes the dictionary's place.
            GLOB_Object stream = doc.NewStream(GLOB_StreamData(c.data), GLOB_Object());
            GLOB_KeyValueList entries;
            shading.GetKeyValues(entries);
            for (const auto& kv : entries) stream.PutKey(kv.first, kv.second);
            shading = stream;
        }
        CPDF_Page page = CSEP_MakePage(doc, "/Sh0 sh");
        CSEP_PutResource(page.GetResources().GetObject(), "Shading", "Sh0", shading);
        std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page);
        ASSERT_EQ(inks.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(Has(CSEP_InkContents(inks)[i], "/Sh0 sh"));
            GLOB_Object out = inks[i].GetResources().GetShading("Sh0");
            ASSERT_TRUE(out.GetType() == GLOB_TypeDict || out.GetType() == GLOB_TypeStream);
            EXPECT_EQ(out.GetName("ColorSpace"), "DeviceGray");
            // The shading keeps its kind: a mesh stays a mesh and an axial shading stays axial,
            // with just the colours reduced to one component.
            EXPECT_EQ(out.GetInteger("ShadingType"), shading.GetInteger("ShadingType"));
            if (c.data.empty()) {
                // gray = 1 - tint along the axis: cyan 0 -> 1, magenta 0.2, yellow 0, black 0 -> 0.5.
                const double start[4] = {0, 0.2, 0, 0}, end[4] = {1, 0.2, 0, 0.5};
                // Black runs from gray 1 to 0.5 and magenta stays at 0.8 at both ends.
                EXPECT_NEAR(Evaluate(out.Get("Function"), 0), 1 - start[i], 1e-6);
                EXPECT_NEAR(Evaluate(out.Get("Function"), 1), 1 - end[i], 1e-6);
                continue;
            }
            // The mesh keeps its geometry and this ink's component; the
            // component's decode range is reversed (gray = 1 - tint).
            std::string data = out.GetStreamData().ReadDecoded();
            std::string expect;
            size_t record = c.vertexBytes ? c.vertexBytes : c.data.size();
            // For a triangle vertex 7 - 4 = 3 bytes of flag and position precede the components.
            // The patch branch uses its own offset of 25 instead.
            size_t geometry = record - 4;
            for (size_t r = 0; r + record <= c.data.size(); r += record) {
                if (c.vertexBytes) {
                    expect += c.data.substr(r, geometry);
                    // Component i of the vertex belongs to ink i. The first vertex, 0 0 0 255 0 0
                    // 0, becomes 0 0 0 255 on cyan and 0 0 0 0 on the others.
                    expect += c.data[r + geometry + i];
                } else {
                    // A patch: flag and 12 points, then four colours.
                    expect += c.data.substr(r, 25);
                    // Corner colour k starts at 25 + 4k, and i picks this ink's byte from it. The
                    // 41 bytes of the patch shrink to 25 + 4 = 29.
                    for (size_t k = 0; k < 4; ++k) expect += c.data[r + 25 + 4 * k + i];
                }
            }
            EXPECT_EQ(data, expect);
            GLOB_Object decode = out.Get("Decode");
            // Two coordinate ranges and one component range remain of the original six. The
            // component bytes are unchanged, so the reversed range alone turns tint 255 into gray
            // 0.
            ASSERT_EQ(decode.Length(), 6);
            EXPECT_EQ(decode.GetAt(4).GetReal(), 1.0);
            EXPECT_EQ(decode.GetAt(5).GetReal(), 0.0);
        }
    }
}

TEST(CSEP_PageContent, SpotAndDeviceNColoursGoToTheirInks) {
    // The alternate colour has magenta and yellow in it. The cases still expect "1 g" on those
    // inks, so a spot tint must go to its own ink and not through this function.
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>";
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> inks;
        std::vector<std::string> grays;  // the gray level each ink's content sets
    } cases[] = {
        {"one spot", "/O cs 0.25 sc 0 0 10 10 re f", {"Cyan", "Magenta", "Yellow", "Black", "Orange"},
         {"1 g", "1 g", "1 g", "1 g", "0.75 g"}},
        {"two spots", "/O cs 1 sc 0 0 10 10 re f /G CS 0.5 SC 0 0 10 10 re S",
         {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"},
         {"1 g", "1 g", "1 g", "1 g", "0 g", "0.5 G"}},
        {"DeviceN of a spot and a process ink", "/N cs 0.3 0.8 scn 0 0 10 10 re f",
         {"Cyan", "Magenta", "Yellow", "Black", "Orange"}, {"0.2 g", "1 g", "1 g", "1 g", "0.7 g"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        CPDF_Page page = CSEP_MakePage(
            doc, c.content,
            "<< /ColorSpace << /O [/Separation /Orange /DeviceCMYK " + tint + "] /G [/Separation /Green /DeviceCMYK " +
                tint + "] >> >>");
        GLOB_Object n = doc.ParseObject("[/DeviceN [/Orange /Cyan] /DeviceCMYK 0]");
        // This transform gives no ink at all. Had the DeviceN colour passed through DeviceCMYK,
        // cyan would show "1 g" instead of the 0.2 that follows from its own tint of 0.8.
        n.PutAt(3, doc.NewStream(GLOB_StreamData("{ pop pop 0 0 0 0 }"),
                                 doc.ParseObject("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>")));
        // The DeviceN names stand in the order Orange, Cyan, so 0.3 belongs to Orange (gray 0.7)
        // and 0.8 to Cyan (gray 0.2).
        page.GetResources().GetObject().Get("ColorSpace").PutKey("N", n);
        // The resources name both spot inks; the job takes the inks of the case.
        CSEP_SepJob job;
        std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page, &job, &c.inks);
        // The names must match in order before the loop, because contents, inks and grays are read
        // by the same index.
        ASSERT_EQ(job.InkNames(), c.inks);
        std::vector<std::string> contents = CSEP_InkContents(inks);
        for (size_t i = 0; i < c.inks.size(); ++i)
            EXPECT_TRUE(Has(contents[i], c.grays[i])) << c.inks[i] << ":\n" << contents[i];
    }
}

TEST(CSEP_PageContent, ImageMasksAndImagesPaintTheInksTheirColourTouches) {
    // Overprint on: an image mask in a spot colour paints the spot ink only,
    // in CMYK with overprint mode 1 the inks of its non-zero components; a
    // knocking-out mask paints on every ink.
    const std::string resources =
        "<< /ExtGState << /OP << /OP true /op true /OPM 1 >> >> /ColorSpace << /O [/Separation /Orange /DeviceCMYK "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>] >> >>";
    // The space after \xAA ends the hex escape; without it the E of EI would be read as a further
    // hex digit.
    const std::string inlineMask = "BI /IM true /W 8 /H 1 ID \xAA EI";
    struct Case {
        std::string content;
        std::vector<bool> paints;  // per ink: the mask is drawn there
    } cases[] = {
        {"/OP gs /O cs 1 sc /M Do", {false, false, false, false, true}},
        {"/OP gs 0 0.5 0 1 k /M Do", {false, true, false, true, false}},
        {"/O cs 1 sc /M Do", {true, true, true, true, true}},
        {"/OP gs /O cs 1 sc " + inlineMask, {false, false, false, false, true}},
        {"/OP gs 1 0 0 0 k " + inlineMask, {true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        CPDF_Page page = CSEP_MakePage(doc, c.content, resources);
        // Eight pixels of one bit make a single byte, so the mask can be compared whole after
        // separation.
        GLOB_Object mask = doc.NewStream(GLOB_StreamData(std::string(1, '\x0F')),
                                         doc.ParseObject("<< /Type /XObject /Subtype /Image /ImageMask true /Width 8 "
                                                         "/Height 1 /Decode [1 0] >>"));
        CSEP_PutResource(page.GetResources().GetObject(), "XObject", "M", mask);
        // Only the spot ink is named; the four process inks come before it, which puts Orange at
        // index 4.
        std::vector<std::string> inks = {"Orange"};
        std::vector<CPDF_Page> pages = CSEP_SeparatePage(doc, page, nullptr, &inks);
        std::vector<std::string> contents = CSEP_InkContents(pages);
        ASSERT_EQ(contents.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            // A mask may appear as an XObject or inline, so both operators are looked for. An ink
            // that is not painted must have neither, since drawing in white would still erase what
            // lies beneath.
            bool drawn = Has(contents[i], " Do") || Has(contents[i], "BI");
            EXPECT_EQ(drawn, c.paints[i]) << "ink " << i << ":\n" << contents[i];
            if (!drawn) continue;
            if (Has(contents[i], " Do")) {
                // The mask is kept as it is, its colour set by the content.
                GLOB_Object m = OnlyResource(pages[i], "XObject");
                ASSERT_EQ(m.GetType(), GLOB_TypeStream);
                EXPECT_TRUE(m.GetBoolean("ImageMask"));
                EXPECT_EQ(m.GetStreamData().ReadDecoded(), std::string(1, '\x0F'));
            }
        }
    }
}

TEST(CSEP_PageContent, OverprintedShadingsAndImagesLeaveOtherInksAlone) {
    const std::string orange = "[/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                               "/C1 [0 0.6 1 0] /N 1 >>]";
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CPDF_Page page = CSEP_MakePage(doc, "/OP gs /Sh sh /Im Do",
                                   "<< /ExtGState << /OP << /OP true /op true >> >> /Shading << /Sh << /ShadingType 2 "
                                   "/ColorSpace " + orange + " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain "
                                   "[0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>");
    // The length is given explicitly because the first sample is a zero byte, which would
    // otherwise end the string.
    GLOB_Object image = doc.NewStream(GLOB_StreamData(std::string("\x00\xFF", 2)),
                                      doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                                      "/ColorSpace " + orange + " /BitsPerComponent 8 >>"));
    CSEP_PutResource(page.GetResources().GetObject(), "XObject", "Im", image);
    // No ink list is passed, yet a fifth page is expected: Orange comes from the colour spaces the
    // page itself uses.
    std::vector<CPDF_Page> inks = CSEP_SeparatePage(doc, page);
    ASSERT_EQ(inks.size(), 5u);
    std::vector<std::string> contents = CSEP_InkContents(inks);
    for (size_t i = 0; i < 4; ++i) {
        // With overprint on, objects coloured only in Orange must be absent from the process inks,
        // not drawn there in white.
        EXPECT_FALSE(Has(contents[i], " sh")) << contents[i];
        EXPECT_FALSE(Has(contents[i], " Do")) << contents[i];
    }
    EXPECT_TRUE(Has(contents[4], "/Sh sh")) << contents[4];
    EXPECT_TRUE(Has(contents[4], " Do")) << contents[4];
    GLOB_Object im = OnlyResource(inks[4], "XObject");
    ASSERT_EQ(im.GetType(), GLOB_TypeStream);
    EXPECT_EQ(im.GetName("ColorSpace"), "DeviceGray");
    // The Orange image keeps its samples; its decode array turns tints
    // into gray levels.
    EXPECT_EQ(im.GetStreamData().ReadDecoded(), std::string("\x00\xFF", 2));
    GLOB_Object decode = im.Get("Decode");
    ASSERT_EQ(decode.Length(), 2);
    // With the range [1 0] sample 0 (no tint) decodes to gray 1 and sample 255 (full tint) to gray
    // 0.
    EXPECT_EQ(decode.GetAt(0).GetReal(), 1.0);
    EXPECT_EQ(decode.GetAt(1).GetReal(), 0.0);
}

}  // namespace
