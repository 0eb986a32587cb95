/*
 * Checks how GLOB_FileSpecification turns PDF file specification strings and dictionaries into
 * platform paths and back. Each document is a memory document that merely claims a path, so the
 * results depend on path arithmetic and no file is created. The tests go from reading paths, with
 * and without confinement to the document's folder, to writing them, then to dictionary entries
 * and validation, and end with external streams, which store such a specification under F.
 */
#include <gtest/gtest.h>

#include <string>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_FileSpecification.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GLOB_FileSpecificationTest_cases {

namespace {

// A memory document that says it lives at `path`.
GLOB_Doc DocAt(const std::wstring& path) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // Only the recorded path changes. Its folder becomes the base for relative specifications, so
    // /D/Jobs/Book/main.pdf gives /D/Jobs/Book.
    doc.GetImpl()->SetFileSpec(GFIL_CreateFileSpec(path));
    return doc;
}

// The string is created in `doc` because the specification finds its base folder through the
// document that owns its object. The bytes are passed as stored, with escapes still in them.
GLOB_FileSpecification SpecIn(GLOB_Doc& doc, const std::string& bytes) {
    return GLOB_FileSpecification(doc.NewString(bytes, false));
}

std::wstring PathOf(const GFIL_FileSpec& spec) { return GFIL_GetPath(spec); }

TEST(GLOB_FileSpecification, ResolvesAgainstTheDocumentFolder) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = DocAt(L"/D/Jobs/Book/main.pdf");
    struct Case {
        const char* text;
        const wchar_t* dos;     // the DOS form, resolved without confinement
        const wchar_t* inside;  // the file when it stays in the document's folder, else null
    } cases[] = {
        {"a.pdf", L"D:\\Jobs\\Book\\a.pdf", L"/D/Jobs/Book/a.pdf"},
        {"sub/./x/../b.pdf", L"D:\\Jobs\\Book\\sub\\b.pdf", L"/D/Jobs/Book/sub/b.pdf"},
        {"../a.pdf", L"D:\\Jobs\\a.pdf", nullptr},
        {"/D/Jobs/a.pdf", L"D:\\Jobs\\a.pdf", nullptr},
        {"/D/Jobs/Book/c.pdf", L"D:\\Jobs\\Book\\c.pdf", L"/D/Jobs/Book/c.pdf"},
        {"/server/share/a.pdf", L"\\\\server\\share\\a.pdf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GLOB_FileSpecification spec = SpecIn(doc, c.text);
        // A first component of one letter becomes a drive, so /D/Jobs/a.pdf gives D:\Jobs\a.pdf,
        // while /server/share/a.pdf becomes a network path. In sub/./x/../b.pdf the dot vanishes
        // and the double dot takes x away, leaving sub\b.pdf.
        EXPECT_EQ(spec.ToDOSPath(), c.dos);
        if (c.inside) {
            // Confinement is judged on the resolved path, not on how it is written: the absolute
            // /D/Jobs/Book/c.pdf is accepted, while the relative ../a.pdf is refused.
            EXPECT_EQ(PathOf(spec.ToFileSpec()), c.inside);
        } else {
            GLOB_EXPECT_THROW_MSG(spec.ToFileSpec(), 1151044,
                                  std::string("File specification outside the document's folder: ") + c.text);
            // Passing true lifts the confinement, so the same text now resolves.
            EXPECT_NO_THROW(spec.ToFileSpec(true));
        }
    }
    // Specifications that are invalid wherever they may point. The folder /D/Jobs/Book has three
    // components, so three double dots use up all of them and the path is refused.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"../../../a.pdf", "Invalid relative file specification ../../../a.pdf"},
        {"a/..", "Invalid relative file specification a/.."},
        {"/../a", "Invalid relative file specification /../a"},
        {"", "Invalid file specification "},
        // An escaped "/" would make one component two on the way out.
        {"..\\/../a.pdf", "Invalid file specification ..\\/../a.pdf"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        // Confinement is switched off here, so that the error can only come from the text itself.
        GLOB_EXPECT_THROW_MSG(SpecIn(doc, b.text).ToFileSpec(true), 1151044, b.message);
    }
    try {
        SpecIn(doc, "a/..").ToFileSpec(true);
    } catch (const GLIB_Exception& e) {
        // The loop above has already shown that this text throws; here the exception must also
        // carry the offending specification as its first parameter.
        EXPECT_EQ(e.GetParameter(0), L"a/..");
    }
    // Without a document file a relative path has nothing to stay inside.
    GLOB_Doc noFile = GLOB_Memory_Impl::NewDoc();
    noFile.GetImpl()->SetFileSpec(GFIL_FileSpec());
    EXPECT_THROW(SpecIn(noFile, "a.pdf").ToFileSpec(), GLIB_Exception);
    // An absolute path needs no base folder, so it resolves even without a document file once
    // confinement is lifted.
    EXPECT_EQ(PathOf(SpecIn(noFile, "/x/a.pdf").ToFileSpec(true)), L"/x/a.pdf");
}

TEST(GLOB_FileSpecification, WritesRelativeAndAbsolutePaths) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = DocAt(L"/D/Jobs/Book/main.pdf");
    GFIL_FileSpec file = GFIL_CreateFileSpec(L"/D/Jobs/a.pdf");
    // With false the path is written relative to the folder of `doc`: from /D/Jobs/Book one step
    // up reaches /D/Jobs, hence ../a.pdf. With true the full path is written.
    EXPECT_EQ(GLOB_FileSpecification(file, false, &doc).GetString(), "../a.pdf");
    EXPECT_EQ(GLOB_FileSpecification(file, true, &doc).GetString(), "/D/Jobs/a.pdf");
    // Another root: as many ".." as the folder depth; reading back climbs above the root.
    GLOB_FileSpecification other(GFIL_CreateFileSpec(L"/E/x.pdf"), false, &doc);
    EXPECT_EQ(other.GetString(), "../../../E/x.pdf");
    EXPECT_THROW(other.ToFileSpec(true), GLIB_Exception);

    // Characters above 127 make the whole string UTF-16 with a mark; a 0x2F
    // byte inside a character survives the round trip.
    std::wstring name = L"\u00e9t\u00e9\u2f2f\U0001F600.pdf";
    GLOB_FileSpecification wide(GFIL_CreateFileSpec(L"/D/Jobs/Book/" + name), false, &doc);
    std::string bytes = wide.GetString();
    EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF");
    // U+2F2F is stored as the bytes 2F 2F, which would read as two separators if they were not
    // escaped with a backslash.
    EXPECT_NE(bytes.find("\\/"), std::string::npos);
    EXPECT_EQ(wide.GetFileName(), name);
    EXPECT_EQ(PathOf(wide.ToFileSpec()), L"/D/Jobs/Book/" + name);
    EXPECT_FALSE(wide.IsAbsolute());
    GLOB_FileSpecification wideAbs(GFIL_CreateFileSpec(L"/D/" + name), true, &doc);
    // A marked string begins with FE FF rather than a slash, so the check for an absolute path has
    // to look past the mark.
    EXPECT_TRUE(wideAbs.IsAbsolute());
    // Little-endian strings read too.
    std::string le("\xFF\xFE" "a\0b\0", 6);
    // After the mark FF FE come the byte pairs 61 00 and 62 00, low byte first, which read as a
    // and b.
    EXPECT_EQ(SpecIn(doc, le).GetFileName(), L"ab");
}

TEST(GLOB_FileSpecification, DictionaryEntriesAndValidation) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = DocAt(L"/D/Jobs/main.pdf");
    GLOB_FileSpecification spec = SpecIn(doc, "a.pdf");
    // Clearing a flag that is not set must not turn the plain string into a dictionary. In string
    // form, F stands for the string itself and other keys read as null.
    spec.SetVolatile(false);
    EXPECT_EQ(spec.GetType(), GLOB_TypeString);
    EXPECT_EQ(spec.Get("F").GetString(), "a.pdf");
    EXPECT_TRUE(spec.Get("DOS").IsNullHandle());
    // A file system name needs a dictionary to live in, so the string form is converted: the old
    // string moves to F and Type is added.
    spec.SetFileSystem("URL");
    ASSERT_EQ(spec.GetType(), GLOB_TypeDict);
    EXPECT_EQ(spec.Get("Type").GetName(), "Filespec");
    EXPECT_EQ(spec.Get("F").GetString(), "a.pdf");
    std::string fs;
    EXPECT_TRUE(spec.GetFileSystem(&fs));
    EXPECT_EQ(fs, "URL");
    spec.SetVolatile(true);
    EXPECT_TRUE(spec.IsVolatile());
    spec.SetVolatile(false);
    // False is stored by removing V, not by writing a false value.
    EXPECT_FALSE(spec.Known("V"));
    spec.SetFileID("one", "two");
    std::string a, b;
    EXPECT_TRUE(spec.GetFileID(&a, &b));
    EXPECT_EQ(a + b, "onetwo");
    // An identifier needs both halves; with an empty first half, GetFileID reports that there is
    // none. Its output pointers may be null.
    spec.SetFileID("", "two");
    EXPECT_FALSE(spec.GetFileID(nullptr, nullptr));
    // The second argument supplies the base, so the path is stored relative to /D/Jobs as dos.pdf.
    spec.SetDOS(GFIL_CreateFileSpec(L"/D/Jobs/dos.pdf"), doc.GetFileSpec());
    EXPECT_EQ(spec.GetString(), "dos.pdf");  // DOS before F
    spec.SetFileSystem("");
    EXPECT_FALSE(spec.GetFileSystem(nullptr));
    std::string report;
    EXPECT_TRUE(GLOB_FileSpecification::Validate(spec, &report));
    EXPECT_EQ(report, "");

    // Problems are collected rather than ending at the first one: a bad ID together with a bad V
    // gives two lines, and an empty F is reported both as empty and as leaving no usable string.
    struct Case {
        const char* object;
        const char* report;
    } cases[] = {
        {"<< /FS 3 /F (a) >>", "Invalid file system name of type Integer\n"},
        {"<< /Type /X /F (a) >>", "Type must be the name Filespec\n"},
        {"<< /ID [(a)] /V 1 /F (a) >>", "Invalid file identifier\nInvalid volatile flag of type: Integer\n"},
        {"<< /F () >>", "Empty F string.\nFile specification string is not defined.\n"},
        {"<< /Mac 5 /Unix (u) >>", "Invalid Mac object of type: Integer.\n"},
        {"<< >>", "File specification string is not defined.\n"},
        {"()", "Empty F string.\n"},
        {"7", "Invalid F object of type: Integer.\n"},
    };
    for (const Case& c : cases) {
        // Starting with "x" shows that Validate appends to the report and keeps what the caller
        // already had there.
        std::string r = "x";
        EXPECT_FALSE(GLOB_FileSpecification::Validate(doc.ParseObject(c.object), &r)) << c.object;
        EXPECT_EQ(r, std::string("x") + c.report) << c.object;
    }
    // Putting F on a string replaces it; a null F empties it.
    GLOB_FileSpecification s2 = SpecIn(doc, "x");
    s2.Put("F", doc.NewString("y", false));
    EXPECT_EQ(s2.GetString(), "y");
    s2.Put("F", GLOB_Object());
    EXPECT_EQ(s2.GetString(), "");
}

TEST(GLOB_FileSpecification, ExternalStreams) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = DocAt(L"/D/Jobs/main.pdf");
    // The data lives outside the document, so the filter and its parameters go under FFilter and
    // FDecodeParms. From the dictionary passed in, W is kept, while its Filter is dropped and its
    // F gives way to the new path.
    GLOB_Object s = doc.NewExternalStream(GFIL_CreateFileSpec(L"/D/Jobs/data/img.bin"), false,
                                          doc.ParseObject("/FlateDecode"), doc.ParseObject("<< /Predictor 12 >>"),
                                          doc.ParseObject("<< /Filter /X /F (old) /W 4 >>"));
    EXPECT_EQ(s.Get("F").GetString(), "data/img.bin");
    EXPECT_EQ(s.Get("FFilter").GetName(), "FlateDecode");
    EXPECT_EQ(s.Get("FDecodeParms").Get("Predictor").GetInteger(), 12);
    // The stream itself holds no bytes, so both Length and the raw length are 0.
    EXPECT_EQ(s.Get("Length").GetInteger(), 0);
    EXPECT_EQ(s.Get("W").GetInteger(), 4);
    EXPECT_FALSE(s.Known("Filter"));
    EXPECT_EQ(s.GetStreamData().GetRawLength(), 0);
    EXPECT_EQ(PathOf(GLOB_FileSpecification(s.Get("F")).ToFileSpec()), L"/D/Jobs/data/img.bin");
}

}  // namespace

}  // namespace GLOB_FileSpecificationTest_cases
