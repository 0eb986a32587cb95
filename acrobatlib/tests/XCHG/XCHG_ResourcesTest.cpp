/*
 * Checks how the plug-in gets strings, colours, images and version text from module resources, and
 * how small wrappers around host calls behave. Resources are written as text lines handed to the
 * start of a test plug-in, and a localisation module is a similar text file placed under plug_ins.
 * That file is put in place before the plug-in is started or loaded. The last tests cover document
 * paths, cancelling and the wait cursor, whose state lives in the simulated host and not in the
 * objects under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CancelCallback.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_Resources.h"
#include "XCHG/XCHG_Version.h"
#include "XCHG/XCHG_WaitCursor.h"
#include "XCHG_TestSupport.h"

namespace {

class XCHG_ResourcesTest : public XCHG_Fixture {
protected:
    void StartWith(const std::string& resources) { Start(m_plugin, resources); }
    // The path is relative to plug_ins and may name a subfolder, which is created first because
    // opening a stream does not create folders.
    void WriteLocale(const std::string& relative, const std::string& text) {
        std::filesystem::path path = Folder() + "/plug_ins/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    XCHG_TestPlugin m_plugin;
};

// The buffer has exactly the size passed on, so a small size shows how a text is cut.
std::string String(unsigned id, int size = 256) {
    std::vector<char> buffer(static_cast<size_t>(size));
    return XCHG_LoadString(id, buffer.data(), size);
}

TEST_F(XCHG_ResourcesTest, StringsComeFromTheLocalisationModuleFirst) {
    WriteLocale("Locale/XchgTest.ENU", "STRING 5 \"localised five\"\n");
    StartWith("STRING 5 \"own five\"\nSTRING 6 \"own six\"\n");
    EXPECT_EQ("localised five", String(5));
    // The localisation module has no string 6, so the lookup falls through to the plug-in's own
    // resources for that one ID.
    EXPECT_EQ("own six", String(6));
    EXPECT_EQ("*** Unknown string ID: 99999 ***", String(99999));
    // Size 20 counts the terminating zero, leaving the first 19 characters of the message, up to
    // the space after "string".
    EXPECT_EQ("*** Unknown string ", String(99999, 20));
    EXPECT_NE(0u, XCHG_GetLocaleModule().GetLookupModule());
    // Reset (at every initialisation) frees the module; the search does not run again.
    XCHG_GetLocaleModule().Reset();
    // The localised file is still on disk, so getting the plug-in's own text proves that no new
    // search took place.
    EXPECT_EQ("own five", String(5));
}

TEST_F(XCHG_ResourcesTest, TheLocalisationModuleIsSoughtInThreeFoldersForTheHostLanguage) {
    struct Case {
        const char* file;
        const char* language;
        bool found;
    };
    // The extension is the host's language, and the folders are plug_ins itself, Locale and Help.
    // A DEU file is ignored by an ENU host and found by a DEU one.
    const Case cases[] = {
        {"XchgTest.ENU", "ENU", true},      {"Locale/XchgTest.ENU", "ENU", true}, {"Help/XchgTest.ENU", "ENU", true},
        {"Other/XchgTest.ENU", "ENU", false}, {"Locale/XchgTest.DEU", "ENU", false}, {"Locale/XchgTest.DEU", "DEU", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The previous case's file must go, or XchgTest.ENU from an earlier row would be found in
        // the row that expects nothing.
        std::filesystem::remove_all(Folder() + "/plug_ins");
        // SetUp runs once for the whole table, so each row resets the host and framework itself.
        // The language is set after the resets and before Start.
        UI_App::Reset();
        UI_PluginHost::Reset();
        ResetFramework();
        UI_App::SetLanguage(c.language);
        WriteLocale(c.file, "STRING 5 \"localised\"\n");
        Start(m_plugin, "STRING 5 \"own\"\n");
        EXPECT_EQ(c.found ? "localised" : "own", String(5));
        UI_PluginHost::Quit();
    }
}

TEST_F(XCHG_ResourcesTest, ALocalisationModuleIsDataNeverCode) {
    // A program under the module's name is not loaded: lookups go to the plug-in.
    std::filesystem::create_directories(Folder() + "/plug_ins");
    // On Linux this path is the running test program, which gives a genuine executable to place
    // under the module's name.
    std::filesystem::copy_file("/proc/self/exe", Folder() + "/plug_ins/XchgTest.ENU");
    StartWith("STRING 5 \"own\"\n");
    EXPECT_EQ("own", String(5));
    EXPECT_EQ(0u, XCHG_GetLocaleModule().GetLookupModule());
}

TEST_F(XCHG_ResourcesTest, TheModuleAsResourceInstanceIsAskedForSeparately) {
    WriteLocale("XchgTest.ENU", "STRING 5 \"localised\"\n");
    Load(m_plugin);
    // GetInstance loads the module and marks the search as tried, but does not make it the module
    // for string lookups, which stays 0.
    HMODULE module = XCHG_GetLocaleModule().GetInstance();
    EXPECT_NE(0u, module);
    EXPECT_EQ(0u, XCHG_GetLocaleModule().GetLookupModule());
    EXPECT_TRUE(XCHG_GetLocaleModule().WasTried());
    XCHG_GetLocaleModule().Free();
    EXPECT_EQ(0u, XCHG_GetLocaleModule().GetLoadedResourceModule());
}

TEST_F(XCHG_ResourcesTest, ColourResourcesAreReadAsWords) {
    // Each pair of bytes is one word, low byte first: the colour space, then four components from
    // 0 to 255. In resource 1 that is space 1 and the components 0, 255, 0, 0.
    StartWith("DATA PDCL 1 01 00 00 00 FF 00 00 00 00 00\nDATA PDCL 2 03 00 80 00 33 00 10 00 20 00 30 00 40 00\n"
              "DATA PDCL 3 01\n");
    PDColorValueRec color{};
    // A value that is not in the resource, so the check for 1 proves that the field was written.
    color.space = 9;
    XCHG_LoadColorResource(1, &color);
    EXPECT_EQ(1, color.space);
    EXPECT_EQ(0, color.value[0]);
    // Components are scaled from 0..255 to fixed point, so 255 becomes exactly one. In resource 2,
    // 0x80 is 128 and becomes 128/255, about 0.502; the tolerance allows for rounding to 1/65536.
    EXPECT_EQ(ASFixedOne, color.value[1]);
    EXPECT_EQ(0, color.value[2]);
    XCHG_LoadColorResource(2, &color);
    EXPECT_EQ(3, color.space);
    EXPECT_NEAR(128.0 / 255, color.value[0] / 65536.0, 1e-4);
    EXPECT_NEAR(0x20 / 255.0, color.value[3] / 65536.0, 1e-4);  // five words are read, not the sixth
    // Too little data sets the space to 0 and leaves the components as the caller had them, so
    // value[1] remains 2.
    PDColorValueRec untouched{7, {1, 2, 3, 4}};
    XCHG_LoadColorResource(3, &untouched);  // shorter than one word
    EXPECT_EQ(0, untouched.space);
    EXPECT_EQ(2, untouched.value[1]);
    XCHG_LoadColorResource(4, &untouched);  // missing
    EXPECT_EQ(0, untouched.space);
}

TEST_F(XCHG_ResourcesTest, ImagesAndCursorsAreLoadedAndDeleted) {
    StartWith("BITMAP 1 8 8\nICON 2 16 16\nCURSOR 3\n");
    HANDLE bitmap = XCHG_LoadImage(1, true);
    EXPECT_NE(0u, bitmap);
    // The flag chooses bitmap or icon. ID 1 exists only as a bitmap, so asking for an icon fails,
    // and deleting needs the same flag as loading.
    EXPECT_EQ(0u, XCHG_LoadImage(1, false));
    HANDLE icon = XCHG_LoadImage(2, false);
    EXPECT_NE(0u, icon);
    XCHG_DeleteImage(bitmap, true);
    XCHG_DeleteImage(icon, false);
    EXPECT_NE(0u, XCHG_LoadCursor(3));
    EXPECT_EQ(0u, XCHG_LoadCursor(4));
}

TEST_F(XCHG_ResourcesTest, ThePluginVersionComesFromTheModulesVersionResource) {
    StartWith("VERSION ProductVersion \"3.1.4\"\n");
    EXPECT_EQ("3.1.4", XCHG_GetPluginVersionText());
    std::string version;
    EXPECT_FALSE(XCHG_GetFileProductVersion("/no/such/file", version));
}

TEST_F(XCHG_ResourcesTest, AModuleWithoutVersionShowsUnknown) {
    StartWith("VERSION FileDescription \"no product version\"\n");
    EXPECT_EQ("(unknown)", XCHG_GetPluginVersionText());
}

TEST_F(XCHG_ResourcesTest, VersionTests) {
    struct Case {
        const char* version;
        bool six, seven;
    };
    StartWith("");
    for (const Case& c : {Case{"5.0", false, false}, Case{"6.0", true, false}, Case{"7.0", true, true},
                          Case{"8.1", true, true}}) {
        // The version changes without a restart, so both tests must ask the host at each call
        // instead of remembering an answer.
        UI_App::SetVersionText(c.version);
        EXPECT_EQ(c.six, XCHG_IsAcrobat6OrLater()) << c.version;
        EXPECT_EQ(c.seven, XCHG_IsAcrobat7OrLater()) << c.version;
    }
}

TEST_F(XCHG_ResourcesTest, DocumentPathsNamesAndWindowTitles) {
    StartWith("");
    std::string path = Folder() + "/report.pdf";
    // The document is copied into the test's own folder, so its full path and file name are known
    // for the comparisons below.
    std::filesystem::copy_file(std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() /
                                   "pdflib/tests/data/gs_two_pages_1_7.pdf",
                               path);
    std::string error;
    AVDoc doc = UI_Docs::Open(path, error);
    ASSERT_NE(0u, doc) << error;
    EXPECT_EQ(path, XCHG_GetDocDIPath(doc));
    EXPECT_EQ(path, XCHG_GetDocPath(doc));
    EXPECT_EQ("report.pdf", XCHG_GetDocFileName(doc));
    EXPECT_EQ("report.pdf", XCHG_GetWindowTitle(XCHG_AVDocGetAVWindow(doc)));
    EXPECT_EQ("", XCHG_GetWindowTitle(0));
    EXPECT_EQ("/a/b/x.api", XCHG_DIPathToPlatformPath("/a/b/x.api"));
}

TEST_F(XCHG_ResourcesTest, CancelCallbacksAskTheHostsProcedure) {
    StartWith("");
    // Without a procedure there is nothing to ask and the answer is no. Default-made callbacks
    // take the host's procedure, which is why two of them compare equal.
    XCHG_CancelCallback none(nullptr, nullptr);
    EXPECT_FALSE(none.IsCancelRequested());
    XCHG_CancelCallback a, b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a == none);
    EXPECT_FALSE(a.IsCancelRequested());
    UI_App::RequestCancel();
    EXPECT_TRUE(a.IsCancelRequested());
}

TEST_F(XCHG_ResourcesTest, TheWaitCursorIsAScopeGuard) {
    StartWith("");
    AVCursor arrow = XCHG_AVSysGetStandardCursor(2);
    XCHG_AVSysSetCursor(arrow);
    {
        XCHG_WaitCursor wait(true);
        EXPECT_TRUE(UI_App::IsWaitCursorOn());
        // The cursor is changed inside the scope to show that the guard puts back the one it found
        // on entry, here the arrow.
        XCHG_AVSysSetCursor(XCHG_AVSysGetStandardCursor(5));
    }
    EXPECT_FALSE(UI_App::IsWaitCursorOn());
    EXPECT_EQ(arrow, UI_App::GetCursor());
    // The wait cursor is turned on first so that a guard made with false has something to switch
    // off.
    XCHG_AVSysSetWaitCursor(1, 0);
    {
        XCHG_WaitCursor off(false);
        EXPECT_FALSE(UI_App::IsWaitCursorOn());
        XCHG_AVSysSetWaitCursor(1, 0);  // someone turns it on inside the scope
    }
    // Leaving a guard made with false does not touch the wait cursor again.
    EXPECT_TRUE(UI_App::IsWaitCursorOn());
    EXPECT_EQ(arrow, UI_App::GetCursor());
}

}  // namespace
