// Damaged and hostile pages: broken streams, forms and patterns that draw
// themselves, absurd image and function sizes. The separation ends with a
// coded error or leaves the object out with a warning; it never crashes,
// hangs or allocates without bound.
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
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
    std::size_t contents = 0;           // content streams separated
    std::size_t inkBytes = 0;           // decoded bytes of the ink pages' streams
    bool Refused() const { return code > 0 || !warnings.empty() || readCode > 0; }
};

// Reads every stream reachable from the object (the separated streams are
// made as they are read), adding up their decoded bytes; the first coded
// error, 0 for none.
int ReadAll(const GLOB_Object& object, std::size_t& bytes, int depth = 0) {
    if (depth > 12) return 0;
    int code = 0;
    if (object.GetType() == GLOB_TypeStream)
        code = CSEP_ThrownCode([&] { bytes += object.GetStreamData().ReadDecoded().size(); });
    if (code) return code;
    if (object.GetType() == GLOB_TypeDict || object.GetType() == GLOB_TypeStream) {
        GLOB_KeyValueList entries;
        object.GetKeyValues(entries);
        for (const auto& kv : entries)
            if (kv.first != "Parent" && kv.first != "SeparationInfo" && (code = ReadAll(kv.second, bytes, depth + 1))) return code;
    } else if (object.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < object.Length(); ++i)
            if ((code = ReadAll(object.GetAt(i), bytes, depth + 1))) return code;
    }
    return 0;
}

// A page built with bad input, and whether its separation must be refused
// (a coded error or a warning) or may go as far as its data reads.
enum Expect { kRefused, kAsFarAsItReads };
struct BadPage {
    const char* name;
    Expect expect;
    std::function<CPDF_Page(CPDF_Doc&)> build;
};

// Separates the page made by build; a resource named in a case is put into
// the page's resources by build as well.
Outcome SeparateBuilt(const std::function<CPDF_Page(CPDF_Doc&)>& build) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CPDF_Page page = build(doc);
    Outcome out;
    CSEP_SepJob job;
    const std::size_t before = CSEP_PDFSeparator::CountContentsSeparated();
    std::vector<CPDF_Page> inks;
    out.code = CSEP_ThrownCode([&] { inks = CSEP_SeparatePage(doc, page, &job); });
    for (const auto& ink : inks)
        if (!out.readCode) out.readCode = ReadAll(ink.GetObject(), out.inkBytes);
    out.contents = CSEP_PDFSeparator::CountContentsSeparated() - before;
    out.warnings = job.Warnings();
    return out;
}

// Whatever a page claims, its separation stays small: a few content streams
// (a form that draws itself under eight names would take eight to the power
// of the nesting limit) and ink pages of a few kilobytes (an image is not
// made as large as it claims to be).
void ExpectBoundedWork(const Outcome& o) {
    EXPECT_LE(o.contents, 8u);
    EXPECT_LE(o.inkBytes, std::size_t{64} << 10);
}

GLOB_Object Stream(CPDF_Doc& doc, const std::string& data, const std::string& dict) {
    return doc.NewStream(GLOB_StreamData(data), doc.ParseObject(dict));
}

void PutResource(CPDF_Page& page, const char* category, const char* name, const GLOB_Object& object) {
    CSEP_PutResource(page.GetResources().GetObject(), category, name, object);
}

// Gives the form or pattern resources whose category holds the entries.
GLOB_Object GiveResources(CPDF_Doc& doc, GLOB_Object holder, const char* category,
                          const std::vector<std::pair<std::string, GLOB_Object>>& entries) {
    GLOB_Object res = doc.NewDict(1, false);
    for (const auto& e : entries) CSEP_PutResource(res, category, e.first, e.second);
    holder.PutKey("Resources", res);
    return res;
}

// A page drawing an image XObject of the data and dictionary.
CPDF_Page ImagePage(CPDF_Doc& doc, const std::string& data, const std::string& dict) {
    CPDF_Page page = CSEP_MakePage(doc, "/Im Do");
    PutResource(page, "XObject", "Im", Stream(doc, data, "<< /Type /XObject /Subtype /Image " + dict + " >>"));
    return page;
}

// A page painting a shading of the type whose function is a stream of the
// data and dictionary.
CPDF_Page ShadingPage(CPDF_Doc& doc, int type, const std::string& data, const std::string& function) {
    CPDF_Page page = CSEP_MakePage(doc, "/Sh sh");
    GLOB_Object sh = doc.ParseObject("<< /ShadingType " + std::to_string(type) +
                                     " /ColorSpace /DeviceCMYK /Coords [0 0 1 0] >>");
    sh.PutKey("Function", Stream(doc, data, function));
    PutResource(page, "Shading", "Sh", sh);
    return page;
}

TEST(CSEP_BadInput, DamagedStreamsGiveCodedErrorsOrAreSeparatedAsFarAsTheyRead) {
    const std::string garbage = "\x78\x9c\xff\xfe\x00\x01garbage";
    // Refused: a coded error or a warning. Otherwise the object is separated
    // with what its data gives (as viewers draw it): rows that decode, the
    // vertices that are whole, the sampled function's data passed on.
    const BadPage cases[] = {
        {"page content", kRefused, [&](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "");
             page.SetContents(Stream(doc, garbage, "<< /Filter /FlateDecode >>"));
             return page;
         }},
        {"image samples", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             return ImagePage(doc, garbage, "/Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode");
         }},
        {"short image", kAsFarAsItReads, [&](CPDF_Doc& doc) {
             return ImagePage(doc, "\x01\x02", "/Width 64 /Height 64 /ColorSpace /DeviceCMYK /BitsPerComponent 16");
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
             return ShadingPage(doc, 2, garbage,
                                "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2] "
                                "/BitsPerSample 8 /Filter /FlateDecode >>");
         }},
        {"damaged calculator", kRefused, [&](CPDF_Doc& doc) {
             return ShadingPage(doc, 2, "{ 1 2 add",
                                "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>");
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
        ExpectBoundedWork(o);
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
             GiveResources(doc, form, "XObject", {{"Fm", form}});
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
             std::vector<std::pair<std::string, GLOB_Object>> names;
             for (int i = 0; i < 8; ++i) names.emplace_back("F" + std::to_string(i), form);
             GiveResources(doc, form, "XObject", names);
             PutResource(page, "XObject", "F0", form);
             return page;
         }},
        {"pattern in its own resources", [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/Pattern cs /P scn 0 0 10 10 re f");
             GLOB_Object pattern = Stream(doc, "/Pattern cs /P scn 0 0 4 4 re f",
                                          "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                          "/BBox [0 0 8 8] /XStep 8 /YStep 8 >>");
             GiveResources(doc, pattern, "Pattern", {{"P", pattern}});
             PutResource(page, "Pattern", "P", pattern);
             return page;
         }},
        {"two forms drawing each other", [](CPDF_Doc& doc) {
             CPDF_Page page = CSEP_MakePage(doc, "/A Do");
             GLOB_Object a = Stream(doc, "/B Do", "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             GLOB_Object b = Stream(doc, "/A Do", "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
             b.PutKey("Resources", GiveResources(doc, a, "XObject", {{"A", a}, {"B", b}}));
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
        ExpectBoundedWork(o);
    }
}

TEST(CSEP_BadInput, AbsurdSizesAreRefusedBeforeAllocating) {
    // An inline image keeps its few bytes of data: its ink images are made
    // of them, whatever size it claims.
    const BadPage cases[] = {
        {"huge RGB image", kRefused, [](CPDF_Doc& doc) {
             return ImagePage(doc, Flate(std::string(1000, '\0')),
                              "/Width 2000000 /Height 2000000 /ColorSpace "
                              "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode");
         }},
        {"huge CMYK image", kRefused, [](CPDF_Doc& doc) {
             return ImagePage(doc, Flate(std::string(1000, '\0')),
                              "/Width 2147483647 /Height 2147483647 /ColorSpace "
                              "/DeviceCMYK /BitsPerComponent 16 /Filter /FlateDecode");
         }},
        {"huge inline image", kAsFarAsItReads, [](CPDF_Doc& doc) {
             return CSEP_MakePage(doc, "BI /W 1000000 /H 1000000 /CS /RGB /BPC 8 ID \x01\x02\x03 EI");
         }},
        {"huge sampled function", kRefused, [](CPDF_Doc& doc) {
             return ShadingPage(doc, 2, Flate(std::string(100, '\0')),
                                "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2000000000] "
                                "/BitsPerSample 32 /Filter /FlateDecode >>");
         }},
        {"huge sampled function of two inputs", kRefused, [](CPDF_Doc& doc) {
             return ShadingPage(doc, 1, Flate(std::string(100, '\0')),
                                "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] "
                                "/Size [100000 100000] /BitsPerSample 8 /Filter /FlateDecode >>");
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
        ExpectBoundedWork(o);
    }
}

TEST(CSEP_BadInput, TemporaryFilesGoAfterAFailedRunToo) {
    // Separated data spilled to temporary files: a run that fails on a form
    // drawing itself and one that succeeds leave none behind once the job
    // and the documents are gone.
    std::string folder = std::filesystem::temp_directory_path().string() + "/csepjob.XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", folder.c_str(), 1);
    for (bool cycle : {true, false}) {
        SCOPED_TRACE(cycle ? "failed run" : "good run");
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        CPDF_Page page = CSEP_MakePage(doc, "0 1 0 0 k 0 0 5 5 re f /Fm Do");
        GLOB_Object form = Stream(doc, cycle ? "/Fm Do" : "0 0 5 5 re f", "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] >>");
        GiveResources(doc, form, "XObject", {{"Fm", form}});
        PutResource(page, "XObject", "Fm", form);
        CPDF_Doc out = CPDF_Memory_Impl::NewDocument();
        {
            CSEP_SepJob job = CSEP_MakeJob(out);
            job.SetUseTempFiles(1);
            CSEP_PDFSeparator separator;
            separator.SetJob(job);
            std::vector<CPDF_Page> inks;
            int code = CSEP_ThrownCode([&] { separator.Separate(page, 0, inks); });
            EXPECT_EQ(code, cycle ? 1129002 : 0);
            EXPECT_GT(job.TempFileCount(), 0u);
        }
        out = CPDF_Doc();
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}

}  // namespace
