// Damaged and hostile pages: broken streams, forms and patterns that draw
// themselves, absurd image and function sizes. The separation ends with a
// coded error or leaves the object out with a warning; it never crashes,
// hangs or allocates without bound.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "CSEP_TestSupport.h"

namespace {

std::string Flate(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

struct Outcome {
    int code = 0;                       // the coded error thrown, 0 for none
    std::vector<std::string> warnings;  // objects left out
    int readCode = 0;                   // the coded error of reading the ink pages' streams
    double seconds = 0;
    bool Refused() const { return code > 0 || !warnings.empty() || readCode > 0; }
};

// Reads every stream reachable from the object (the separated streams are
// made as they are read); the first coded error, 0 for none.
int ReadAll(const GLOB_Object& object, int depth = 0) {
    if (depth > 12) return 0;
    int code = 0;
    if (object.GetType() == GLOB_TypeStream)
        code = CSEP_ThrownCode([&] { (void)object.GetStreamData().ReadDecoded(); });
    if (code) return code;
    if (object.GetType() == GLOB_TypeDict || object.GetType() == GLOB_TypeStream) {
        GLOB_KeyValueList entries;
        object.GetKeyValues(entries);
        for (const auto& kv : entries)
            if (kv.first != "Parent" && kv.first != "SeparationInfo" && (code = ReadAll(kv.second, depth + 1))) return code;
    } else if (object.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < object.Length(); ++i)
            if ((code = ReadAll(object.GetAt(i), depth + 1))) return code;
    }
    return 0;
}

// Separates the page made by build; a resource named in a case is put into
// the page's resources by build as well.
Outcome SeparateBuilt(const std::function<CPDF_Page(CPDF_Doc&)>& build) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CPDF_Page page = build(doc);
    Outcome out;
    CSEP_SepJob job;
    auto start = std::chrono::steady_clock::now();
    std::vector<CPDF_Page> inks;
    out.code = CSEP_ThrownCode([&] { inks = CSEP_SeparatePage(doc, page, &job); });
    for (const auto& ink : inks)
        if (!out.readCode) out.readCode = ReadAll(ink.GetObject());
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.warnings = job.Warnings();
    return out;
}

GLOB_Object Stream(CPDF_Doc& doc, const std::string& data, const std::string& dict) {
    return doc.NewStream(GLOB_StreamData(data), doc.ParseObject(dict));
}

void PutResource(CPDF_Page& page, const char* category, const char* name, const GLOB_Object& object) {
    GLOB_Object res = page.GetResources().GetObject();
    GLOB_Object dict = res.Get(category);
    if (dict.GetType() != GLOB_TypeDict) {
        dict = page.GetObject().GetDoc().NewDict(1, false);
        res.PutKey(category, dict);
    }
    dict.PutKey(name, object);
}

TEST(CSEP_BadInput, DamagedStreamsGiveCodedErrorsOrAreSeparatedAsFarAsTheyRead) {
    const std::string garbage = "\x78\x9c\xff\xfe\x00\x01garbage";
    // Refused: a coded error or a warning. Otherwise the object is separated
    // with what its data gives (as viewers draw it): rows that decode, the
    // vertices that are whole, the sampled function's data passed on.
    enum Expect { kRefused, kAsFarAsItReads };
    struct Case {
        const char* name;
        Expect expect;
        std::function<CPDF_Page(CPDF_Doc&)> build;
    } cases[] = {
        {"page content", kRefused, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "");
             page.SetContents(Stream(doc, garbage, "<< /Filter /FlateDecode >>"));
             return page;
         }},
        {"image samples", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Im Do");
             PutResource(page, "XObject", "Im",
                         Stream(doc, garbage, "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace "
                                              "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>"));
             return page;
         }},
        {"short image", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Im Do");
             PutResource(page, "XObject", "Im",
                         Stream(doc, "\x01\x02", "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace "
                                                 "/DeviceCMYK /BitsPerComponent 16 >>"));
             return page;
         }},
        {"form content", kRefused, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Fm Do");
             PutResource(page, "XObject", "Fm",
                         Stream(doc, garbage, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Filter /FlateDecode >>"));
             return page;
         }},
        {"truncated mesh", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
             PutResource(page, "Shading", "Sh",
                         Stream(doc, std::string("\x00\x10\x10\xFF", 4),
                                "<< /ShadingType 4 /ColorSpace /DeviceCMYK /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                "/BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1 0 1] >>"));
             return page;
         }},
        {"damaged sampled function", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
             GLOB_Object fn = Stream(doc, garbage, "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2] "
                                                   "/BitsPerSample 8 /Filter /FlateDecode >>");
             GLOB_Object sh = doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] >>");
             sh.PutKey("Function", fn);
             PutResource(page, "Shading", "Sh", sh);
             return page;
         }},
        {"damaged calculator", kRefused, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
             GLOB_Object fn = Stream(doc, "{ 1 2 add", "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>");
             GLOB_Object sh = doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] >>");
             sh.PutKey("Function", fn);
             PutResource(page, "Shading", "Sh", sh);
             return page;
         }},
        {"inline image cut short", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             return CSEP_MakePage(doc, "BI /W 40 /H 40 /CS /CMYK /BPC 8 ID \x01\x02\x03 EI");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = SeparateBuilt(c.build);
        if (c.expect == kRefused) {
            EXPECT_TRUE(o.Refused());
        }
        EXPECT_GE(o.code, 0);
        EXPECT_GE(o.readCode, 0);
        EXPECT_LT(o.seconds, 20.0);
    }
}

TEST(CSEP_BadInput, CyclesAreRefused) {
    struct Case {
        const char* name;
        std::function<CPDF_Page(CPDF_Doc&)> build;
    } cases[] = {
        {"form that draws itself", [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Fm Do");
             GLOB_Object form = Stream(doc, "0 1 0 0 k 0 0 1 1 re f /Fm Do",
                                       "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             GLOB_Object res = doc.NewDict(1, false), xo = doc.NewDict(1, false);
             xo.PutKey("Fm", form);
             res.PutKey("XObject", xo);
             form.PutKey("Resources", res);
             PutResource(page, "XObject", "Fm", form);
             return page;
         }},
        {"form that draws itself under many names", [](CPDF_Doc& doc) {
             // Eight names for one form, each drawn: without the cycle check
             // the work grows as 8 to the power of the nesting depth.
             std::string content;
             for (int i = 0; i < 8; ++i) content += "/F" + std::to_string(i) + " Do ";
             CPDF_Page page = CSEP_MakePage(doc, "/F0 Do");
             GLOB_Object form = Stream(doc, content, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             GLOB_Object res = doc.NewDict(1, false), xo = doc.NewDict(8, false);
             for (int i = 0; i < 8; ++i) xo.PutKey("F" + std::to_string(i), form);
             res.PutKey("XObject", xo);
             form.PutKey("Resources", res);
             PutResource(page, "XObject", "F0", form);
             return page;
         }},
        {"pattern in its own resources", [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Pattern cs /P scn 0 0 10 10 re f");
             GLOB_Object pattern = Stream(doc, "/Pattern cs /P scn 0 0 4 4 re f",
                                          "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                          "/BBox [0 0 8 8] /XStep 8 /YStep 8 >>");
             GLOB_Object res = doc.NewDict(1, false), pats = doc.NewDict(1, false);
             pats.PutKey("P", pattern);
             res.PutKey("Pattern", pats);
             pattern.PutKey("Resources", res);
             PutResource(page, "Pattern", "P", pattern);
             return page;
         }},
        {"two forms drawing each other", [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/A Do");
             GLOB_Object a = Stream(doc, "/B Do", "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             GLOB_Object b = Stream(doc, "/A Do", "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             GLOB_Object res = doc.NewDict(1, false), xo = doc.NewDict(2, false);
             xo.PutKey("A", a);
             xo.PutKey("B", b);
             res.PutKey("XObject", xo);
             a.PutKey("Resources", res);
             b.PutKey("Resources", res);
             PutResource(page, "XObject", "A", a);
             return page;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = SeparateBuilt(c.build);
        // The separation stops with the cycle's error, or leaves the object
        // out with a warning that names the cycle.
        bool warned = !o.warnings.empty() && o.warnings.front().find("drawn inside itself") != std::string::npos;
        EXPECT_TRUE(o.code == 1129002 || (o.code == 0 && warned)) << o.code;
        EXPECT_LT(o.seconds, 20.0);
    }
}

TEST(CSEP_BadInput, AbsurdSizesAreRefusedBeforeAllocating) {
    // An inline image keeps its few bytes of data: its ink images are made
    // of them, whatever size it claims.
    enum Expect { kRefused, kAsFarAsItReads };
    struct Case {
        const char* name;
        Expect expect;
        std::function<CPDF_Page(CPDF_Doc&)> build;
    } cases[] = {
        {"huge RGB image", kRefused, [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Im Do");
             PutResource(page, "XObject", "Im",
                         Stream(doc, Flate(std::string(1000, '\0')),
                                "<< /Type /XObject /Subtype /Image /Width 2000000 /Height 2000000 /ColorSpace "
                                "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode >>"));
             return page;
         }},
        {"huge CMYK image", kRefused, [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Im Do");
             PutResource(page, "XObject", "Im",
                         Stream(doc, Flate(std::string(1000, '\0')),
                                "<< /Type /XObject /Subtype /Image /Width 2147483647 /Height 2147483647 /ColorSpace "
                                "/DeviceCMYK /BitsPerComponent 16 /Filter /FlateDecode >>"));
             return page;
         }},
        {"huge inline image", kAsFarAsItReads, [](CPDF_Doc& doc) {
             return CSEP_MakePage(doc, "BI /W 1000000 /H 1000000 /CS /RGB /BPC 8 ID \x01\x02\x03 EI");
         }},
        {"huge sampled function", kRefused, [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
             GLOB_Object fn = Stream(doc, Flate(std::string(100, '\0')),
                                     "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2000000000] "
                                     "/BitsPerSample 32 /Filter /FlateDecode >>");
             GLOB_Object sh = doc.ParseObject("<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] >>");
             sh.PutKey("Function", fn);
             PutResource(page, "Shading", "Sh", sh);
             return page;
         }},
        {"huge sampled function of two inputs", kRefused, [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
             GLOB_Object fn = Stream(doc, Flate(std::string(100, '\0')),
                                     "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] "
                                     "/Size [100000 100000] /BitsPerSample 8 /Filter /FlateDecode >>");
             GLOB_Object sh = doc.ParseObject("<< /ShadingType 1 /ColorSpace /DeviceCMYK >>");
             sh.PutKey("Function", fn);
             PutResource(page, "Shading", "Sh", sh);
             return page;
         }},
        {"huge indexed table", kRefused, [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/CS0 cs 0 sc 0 0 1 1 re f");
             page.GetResources().GetObject().PutKey(
                 "ColorSpace", doc.ParseObject("<< /CS0 [/Indexed /DeviceCMYK 100000000 <00000000>] >>"));
             return page;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = SeparateBuilt(c.build);
        EXPECT_TRUE(o.Refused() || c.expect == kAsFarAsItReads) << "code " << o.code;
        EXPECT_LT(o.seconds, 20.0);
    }
}

}  // namespace
