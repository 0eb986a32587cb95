/*
 * Checks how font and CMap files are found on disk: by parsing a list file, by deriving folders
 * from the installations named in the registry, and by searching those folders by name. The tests
 * build their input in a temporary folder and compare the paths that come back, along with the
 * trace messages. Where installed folders would disturb the result, a guard points the registry at
 * a file that does not exist, so only folders added by the test take part. The last test instead
 * runs on the machine's default configuration and skips itself when the packages it needs are
 * absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "FONT/FONT_AcrobatContextWin32.h"
#include "FONT/FONT_AdobeFntLstParser.h"
#include "FONT/FONT_ResourceContext.h"
#include "FONT_TestUtil.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/WIN32_Registry.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace FONT_ResourceContextTest_cases {

namespace {

// Points the registry at a configuration file for the life of the object.
class RegistryFile {
public:
    // The path is set through a free function and not kept in the object, so the guard must be
    // declared before the lookups it should affect. Guards do not nest: the destructor sets an
    // empty path, not the one that was set before.
    explicit RegistryFile(const std::string& path) { WIN32_SetRegistryFile(path); }
    ~RegistryFile() { WIN32_SetRegistryFile(""); }
};

// A null spec becomes an empty string, so a failed lookup shows up as a mismatch against the
// expected path.
std::string PathOf(const GFIL_FileSpec& spec) { return spec.IsNull() ? "" : GLIB_ToNarrow(GFIL_GetPath(spec)); }

// Drains the parser until it returns a null handle and flattens each record into key and value
// pairs, which can be compared with a literal.
std::vector<std::vector<std::pair<std::string, std::string>>> Records(const std::string& path) {
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    FONT_AdobeFntLstParser parser(GFIL_CreateFileSpec(path));
    for (GLOB_Object r = parser.NextRecord(); !r.IsNullHandle(); r = parser.NextRecord()) {
        GLOB_KeyValueList kv;
        r.GetKeyValues(kv);
        std::vector<std::pair<std::string, std::string>> rec;
        for (const auto& e : kv) rec.emplace_back(e.first, e.second.GetString());
        out.push_back(rec);
    }
    return out;
}

}  // namespace

TEST(FONT_AdobeFntLstParser, ReadsRecords) {
    GLOB_TraceCapture capture;
    FONT_TempDir dir;
    const std::string path = dir.File("AdobeFnt.lst");
    // The header line before the first %BeginFont yields no record, and the leading backslash of
    // the file name stays in the value; dropping it is left to the lookup.
    FONT_WriteFile(path, "%!Adobe-FontList 1.13\n%BeginFont\nFontName:Foo-Bold\nOutlineFileName:\\foo.pfb\n%EndFont\n");
    auto r = Records(path);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (std::vector<std::pair<std::string, std::string>>{{"FontName", "Foo-Bold"},
                                                                         {"OutlineFileName", "\\foo.pfb"}}));
    // With CRLF line ends the values carry no '\r'. The blank after the colon is kept, a key
    // without a value gives an empty string, and an unknown % line inside a record is skipped.
    // Empty is listed before FontName, so the pairs do not follow the order of the file.
    FONT_WriteFile(path, "%BeginFont\r\nFontName: Foo\r\nEmpty:\r\n%Other\r\n%EndFont\r\n");
    r = Records(path);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (std::vector<std::pair<std::string, std::string>>{{"Empty", ""}, {"FontName", " Foo"}}));
    // A blank inside a key discards that record only. The message names the part of the key read
    // so far, 'Font', and parsing goes on with the next record, so Bar is the only result.
    FONT_WriteFile(path, "%BeginFont\nFont Name:Foo\n%EndFont\n%BeginFont\nFontName:Bar\n%EndFont\n");
    r = Records(path);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].second, "Bar");
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR, "Illegally character encountered in key 'Font'"));
    // A record still open at the end of the file is dropped, not returned half filled.
    FONT_WriteFile(path, "%BeginFont\nFontName:Foo\n");
    EXPECT_TRUE(Records(path).empty());
    FONT_WriteFile(path, "");
    EXPECT_TRUE(Records(path).empty());
}

TEST(FONT_AcrobatContext, VersionsAreSortedAsVersions) {
    // Sorted as text, "9.0" would come ahead of "10.1", because '9' is greater than '1'.
    std::vector<std::string> v{"9.0", "10.0", "5.0", "7.0", "10.1", "6.0"};
    FONT_SortVersionsNewestFirst(v);
    EXPECT_EQ(v, (std::vector<std::string>{"10.1", "10.0", "9.0", "7.0", "6.0", "5.0"}));
}

TEST(FONT_AcrobatContext, FoldersComeFromTheRegistry) {
    GLOB_TraceCapture capture;
    FONT_TempDir dir;
    namespace fs = std::filesystem;
    // Version 6 gets a CMap folder but no Font folder, which is why the two lists differ in length
    // below.
    for (const char* v : {"5", "6", "7", "10"}) {
        fs::create_directories(dir.File(std::string("v") + v + "/Install"));
        if (std::string(v) != "6") fs::create_directories(dir.File(std::string("v") + v + "/Resource/Font"));
        fs::create_directories(dir.File(std::string("v") + v + "/Resource/CMap"));
    }
    // The versions are written out of order, so the order of the result must come from sorting.
    // ${ConfigDir} stands for the folder of host.ini, while 7.0 uses an absolute path.
    std::string ini = "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\5.0\\InstallPath]\n@=\"${ConfigDir}/v5/Install\"\n";
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\10.0\\InstallPath]\n@=\"${ConfigDir}/v10/Install\"\n";
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\7.0\\InstallPath]\n@=\"" + dir.File("v7/Install") + "\"\n";
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\6.0\\InstallPath]\n@=\"${ConfigDir}/v6/Install\"\n";
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\8.0]\n";  // no InstallPath
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\9.0\\InstallPath]\n@=\"/no/such/folder\"\n";
    ini += "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\4.0\\InstallPath]\n@=\"/\"\n";  // a root
    FONT_WriteFile(dir.File("host.ini"), ini);
    RegistryFile registry(dir.File("host.ini"));
    std::vector<std::string> fonts;
    for (const auto& f : FONT_GetAcrobatFontFolders()) fonts.push_back(PathOf(f));
    // Each InstallPath leads to the Resource folder beside it: v10/Install gives
    // v10/Resource/Font. The newest version comes first, and 6.0 is left out because its Font
    // folder does not exist.
    EXPECT_EQ(fonts, (std::vector<std::string>{dir.File("v10/Resource/Font"), dir.File("v7/Resource/Font"),
                                                dir.File("v5/Resource/Font")}));
    // Versions 10, 7, 6 and 5; the entries for 8.0, 9.0 and 4.0 add nothing.
    EXPECT_EQ(FONT_GetAcrobatCMapFolders().size(), 4u);
    EXPECT_FALSE(GLOB_TraceCapture::Contains(GLIB_TRACE_INFO, "No host installation"));
}

TEST(FONT_AcrobatContext, NoConfigurationMeansNoFolders) {
    GLOB_TraceCapture capture;
    RegistryFile registry("/no/such/host-config.ini");
    EXPECT_TRUE(FONT_GetAcrobatFontFolders().empty());
    EXPECT_TRUE(GLOB_TraceCapture::Contains(
        GLIB_TRACE_INFO, "No host installation was found on the current machine - the user-defined resource "
                         "paths will be use to locate non-embedded fonts"));
    FONT_ResourceContext context;
    std::ostringstream os;
    context.Dump(os);
    // Both headings are printed even when their lists are empty.
    EXPECT_EQ(os.str(), "Font Search Path: \nCMap Search Path: \n");
    EXPECT_TRUE(context.FindFontFile("Helvetica").IsNull());
}

TEST(FONT_ResourceContext, FindsByFileThenByList) {
    GLOB_TraceCapture capture;
    RegistryFile registry("/no/such/host-config.ini");
    FONT_TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    FONT_WriteFile(dir.File("a/Foo"), "direct");
    FONT_WriteFile(dir.File("a/other.pfb"), "other");
    // Foo is listed although a file of that name exists, Bar is listed first with a missing file
    // and then with a present one, and Escape points outside the folder. The last entry is keyed
    // by CMapName, so it must not answer a search for a font.
    FONT_WriteFile(dir.File("a/AdobeFnt.lst"),
                   "%BeginFont\nFontName:Foo\nOutlineFileName:\\other.pfb\n%EndFont\n"
                   "%BeginFont\nFontName:Bar\nOutlineFileName:missing.pfb\n%EndFont\n"
                   "%BeginFont\nFontName:Bar\nOutlineFileName:\\other.pfb\n%EndFont\n"
                   "%BeginFont\nFontName:../x\nOutlineFileName:other.pfb\n%EndFont\n"
                   "%BeginFont\nFontName:Escape\nOutlineFileName:../../etc/passwd\n%EndFont\n"
                   "%BeginFont\nCMapName:Bar\nOutlineFileName:Foo\n%EndFont\n");
    FONT_WriteFile(dir.File("b/Foo"), "second folder");
    FONT_ResourceContext context;
    context.AddFontFolder(GFIL_CreateFileSpec(dir.File("b")));
    context.AddFontFolder(GFIL_CreateFileSpec(dir.File("a")));  // searched first
    context.AddCMapFolder(GFIL_CreateFileSpec(dir.File("a")));
    // Three candidates exist for Foo. The file in folder a wins over the list entry in the same
    // folder and over the file in b.
    EXPECT_EQ(PathOf(context.FindFontFile("Foo")), dir.File("a/Foo"));
    // No folder holds a file called Bar, so the list decides. Its first entry only causes the
    // warning checked next, and the search goes on to the second.
    EXPECT_EQ(PathOf(context.FindFontFile("Bar")), dir.File("a/other.pfb"));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING,
                                            "Unable to locate resource file '" + dir.File("a/missing.pfb") + "'"));
    EXPECT_TRUE(context.FindFontFile("bar").IsNull());  // case matters
    // Names from a document never reach outside the folders.
    EXPECT_EQ(PathOf(context.FindFontFile("../x")), dir.File("a/other.pfb"));  // only through the list
    EXPECT_TRUE(context.FindFontFile("Escape").IsNull());
    // Names that are empty, consist of dots, or contain a slash or backslash give null, even where
    // such a file exists, as with /etc/passwd.
    for (const char* bad : {"..", ".", "/etc/passwd", "a/Foo", "", "..\\a"}) EXPECT_TRUE(context.FindFontFile(bad).IsNull()) << bad;
    EXPECT_EQ(PathOf(context.FindCMapFile("Bar")), dir.File("a/Foo"));
    std::ostringstream os;
    context.Dump(os);
    // The folder added last is printed first, which is also the search order.
    EXPECT_EQ(os.str(), "Font Search Path: " + dir.File("a") + "," + dir.File("b") + "\nCMap Search Path: " +
                            dir.File("a") + "\n");
}

TEST(FONT_ResourceContext, CopiesShareTheRecordUntilChanged) {
    RegistryFile registry("/no/such/host-config.ini");
    GLOB_TraceCapture capture;
    FONT_ResourceContext a;
    FONT_ResourceContext b = a;
    EXPECT_TRUE(a.SharesRecord(b));
    // Filling happens in the shared record and does not split it, so the other copy is filled as
    // well.
    b.EnsureFilled();
    EXPECT_TRUE(a.IsFilled());
    // The first real change gives b a record of its own; the folder must not appear in a.
    b.AddFontFolder(GFIL_CreateFileSpec("/tmp"));
    EXPECT_FALSE(a.SharesRecord(b));
    EXPECT_TRUE(a.GetFontFolders().empty());
}

// The default configuration finds Debian's fonts and CMaps.
TEST(FONT_ResourceContext, DefaultConfigurationFindsInstalledResources) {
    if (FONT_ReadFile(kURW + "NimbusSans-Regular.t1").empty() ||
        FONT_ReadFile("/usr/share/poppler/cMap/Adobe-Japan1/UniJIS-UCS2-H").empty())
        GTEST_SKIP() << "fonts-urw-base35 or poppler-data is not installed";
    if (std::getenv("VORN_HOST_CONFIG")) GTEST_SKIP() << "another host configuration is in use";
    FONT_ResourceContext context;
    for (const char* name : {"NimbusSans-Regular", "Helvetica", "Times-Roman", "ZapfDingbats", "DejaVuSans"})
        EXPECT_FALSE(context.FindFontFile(name).IsNull()) << name;
    // The search gives null here and offers no similar font, although Helvetica above is found.
    EXPECT_TRUE(context.FindFontFile("ArialMT").IsNull());
    for (const char* name : {"UniJIS-UCS2-H", "90ms-RKSJ-H", "Identity-H", "UniGB-UCS2-H"})
        EXPECT_FALSE(context.FindCMapFile(name).IsNull()) << name;
    // Contents are compared and not paths, so it does not matter under which file name the Nimbus
    // font is reached.
    std::string helvetica = FONT_ReadFile(PathOf(context.FindFontFile("Helvetica")));
    EXPECT_EQ(helvetica, FONT_ReadFile(kURW + "NimbusSans-Regular.t1"));
}

}  // namespace FONT_ResourceContextTest_cases
