/*
 * Runs the plug-in preference store through load, change, save and load again against real files
 * in the fixture's configuration folder. The fixture starts a test plug-in, and a test either lets
 * the store create its file or plants one with chosen contents first. Values go in through one
 * store object and are read back through a second one, so what is compared has passed through the
 * disk. Messages to the user land in a shared transcript, which has to be cleared between steps
 * for a check to see only its own step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GFIL/GFIL_FileSpec.h"
#include "GLIB/GLIB_OsText.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_PluginPreferences.h"
#include "XCHG_TestSupport.h"

namespace {

class XCHG_PreferencesTest : public XCHG_Fixture {
protected:
    // The name is set before Start, as it is the key under which the plug-in's own entry sits in
    // VORN_Preferences. The transcript is cleared last, so anything logged while starting cannot
    // upset the tests that expect no lines.
    void SetUp() override {
        XCHG_Fixture::SetUp();
        m_plugin.name = "VORN_Merge";
        Start(m_plugin);
        UI_Transcript::Clear();
    }
    // A preferences file whose root is the given dictionary.
    void Write(const std::string& body) {
        // The file has the layout of a PDF with a single object, and its offsets are computed from
        // the string lengths. The header is 15 bytes, so object 1 is listed at 0000000015, and
        // startxref is the header plus the object. Changing the header or the object text needs no
        // other edit.
        std::string head = "%VornPrefs-1.0\n";
        std::string object = "1 0 obj\n" + body + "\nendobj\n";
        char xref[128];
        std::snprintf(xref, sizeof xref, "xref\n0 2\n0000000000 65535 f \n%010zu 00000 n \n", head.size());
        std::string text = head + object + xref + "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" +
                           std::to_string(head.size() + object.size()) + "\n%%EOF\n";
        // Binary mode keeps each newline one byte, which the computed offsets rely on. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // test loads it.
        std::ofstream(ConfigFolder() + "/MergePrefs.pref", std::ios::binary) << text;
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_PreferencesTest, AMissingFileGivesAnEmptyEntryAndDefaultsAreCopied) {
    XCHG_PluginPreferences prefs;
    prefs.Load(nullptr, "MergePrefs");
    GLOB_Object entry = prefs.GetRoot().Get("VORN_Preferences").Get("VORN_Merge");
    // Type 7 is a dictionary: with no file on disk the plug-in's entry still exists, with zero
    // keys, so callers need not test for it.
    EXPECT_EQ(7, entry.GetType());
    EXPECT_EQ(0, entry.CountKeys());
    GLOB_Object byDefault = GLOB_ObjectFactory::NewDict(0);
    byDefault.PutInteger("PosX", 3);
    GLOB_Object got = prefs.Get("Dialog", byDefault);
    EXPECT_EQ(3, got.GetInteger("PosX"));
    // Changing the returned object from 3 to 4 must leave the caller's default at 3; a shared
    // object would alter the default for later calls.
    got.PutInteger("PosX", 4);
    EXPECT_EQ(3, byDefault.GetInteger("PosX")) << "a copy of the default comes back";
    EXPECT_TRUE(UI_Transcript::GetLines().empty());
    prefs.Close();
}

TEST_F(XCHG_PreferencesTest, SettingsAreWrittenAtSaveAndReadAtTheNextLoad) {
    {
        XCHG_PluginPreferences prefs;
        prefs.Load(nullptr, "MergePrefs");
        GLOB_Object user = prefs.NewDict(0, false);
        user.PutKey("HighlightColor", prefs.ParseObject("[255 0 128]"));
        prefs.Put("User", user);
        // The path reaches into the dictionary just stored under User and adds to it: after
        // reloading, User holds both Runs and HighlightColor.
        prefs.PutInteger("/User/Runs", 2);
        prefs.PutName("Mode", "Fast");
        prefs.PutString("Last", "a file");
        prefs.PutBoolean("On", true);
        prefs.PutReal("Scale", 1.5);
        prefs.Save();
        prefs.Close();
    }
    // The raw file is checked too. A search from the end limited to position 0 can match only at
    // the very start, so 0 means the file begins with this header.
    std::string file = XCHG_ReadFile(ConfigFolder() + "/MergePrefs.pref");
    EXPECT_EQ(0u, file.rfind("%VornPrefs-", 0));
    XCHG_PluginPreferences again;
    again.Load(nullptr, "MergePrefs");
    EXPECT_EQ(2, again.Get("/User/Runs", GLOB_Object()).GetInteger());
    // A nested value is addressed by a path with a leading slash, while the top-level keys below
    // are given as bare names.
    GLOB_Object color = again.GetObject("/User/HighlightColor");
    ASSERT_EQ(6, color.GetType());
    EXPECT_EQ(128, color.GetAt(2).GetInteger());
    EXPECT_EQ(7, again.GetObject("User").GetType());
    EXPECT_EQ("Fast", again.GetObject("Mode").GetName());
    EXPECT_EQ("a file", again.GetObject("Last").GetString());
    EXPECT_TRUE(again.GetObject("On").GetBoolean());
    EXPECT_DOUBLE_EQ(1.5, again.GetObject("Scale").GetReal());
    again.Close();
}

TEST_F(XCHG_PreferencesTest, OtherPlugInsEntriesAndOnlyThemSurviveACycle) {
    // Three kinds of content are planted: another plug-in's entry, this plug-in's own entry, and a
    // root key outside VORN_Preferences. The first has to survive load and save, the last has to
    // disappear.
    Write("<< /VORN_Preferences << /VORN_Compare << /Ink 7 >> /VORN_Merge << /A 1 >> >> /Other 5 >>");
    XCHG_PluginPreferences prefs;
    prefs.Load(nullptr, "MergePrefs");
    // Lookups start at the plug-in's own entry, so plain A finds the 1 under VORN_Merge.
    EXPECT_EQ(1, prefs.GetObject("A").GetInteger());
    prefs.Save();
    prefs.Close();
    XCHG_PluginPreferences again;
    again.Load(nullptr, "MergePrefs");
    GLOB_Object all = again.GetRoot().Get("VORN_Preferences");
    EXPECT_EQ(7, all.Get("VORN_Compare").GetInteger("Ink"));
    EXPECT_TRUE(UI_Transcript::GetLines().empty());
    again.Close();
    EXPECT_EQ(std::string::npos, XCHG_ReadFile(ConfigFolder() + "/MergePrefs.pref").find("Other"));
}

TEST_F(XCHG_PreferencesTest, ACorruptFileIsReportedOnceAndLoadsEmpty) {
    const std::string corrupt = "The plug-in XchgTest.api discovered a corrupt preference file " + ConfigFolder() +
                                "/MergePrefs.pref.";
    // The whole dictionary is no dictionary.
    Write("<< /VORN_Preferences 12 >>");
    {
        XCHG_PluginPreferences prefs;
        prefs.Load(nullptr, "MergePrefs");
        // Comparing with a one-element list checks the number of notes as well as the text, so a
        // second report of the same damage would fail here.
        EXPECT_EQ((std::vector<std::string>{corrupt}), UI_Transcript::GetTexts("note"));
        EXPECT_EQ(0, prefs.GetPreferencesDoc().GetPrivateDict().CountKeys());
        // Saving the store that was emptied by the damage replaces the bad file, which the next
        // load confirms by staying silent.
        prefs.Save();
        prefs.Close();
    }
    UI_Transcript::Clear();
    XCHG_PluginPreferences fixed;
    fixed.Load(nullptr, "MergePrefs");
    EXPECT_TRUE(UI_Transcript::GetLines().empty()) << "the saved file is well formed";
    fixed.Close();
    // Only this plug-in's entry is damaged: the other plug-ins keep theirs.
    Write("<< /VORN_Preferences << /VORN_Compare << /Ink 7 >> /VORN_Merge [1 2] >> >>");
    UI_Transcript::Clear();
    XCHG_PluginPreferences prefs;
    prefs.Load(nullptr, "MergePrefs");
    EXPECT_EQ((std::vector<std::string>{corrupt}), UI_Transcript::GetTexts("note"));
    EXPECT_EQ(7, prefs.GetRoot().Get("VORN_Preferences").Get("VORN_Compare").GetInteger("Ink"));
    // The array [1 2] has been replaced by a dictionary, so later reads and writes have a usable
    // entry.
    EXPECT_EQ(7, prefs.GetRoot().Get("VORN_Preferences").Get("VORN_Merge").GetType());
    prefs.Close();
}

TEST_F(XCHG_PreferencesTest, TheFileIsNamedAfterThePreferencesNameOrTheModule) {
    std::wstring path;
    GFIL_CopyPath(XCHG_PluginPreferences::GetFilePath("MergePrefs"), path);
    EXPECT_EQ(GLIB_OsTextToWide(ConfigFolder() + "/MergePrefs.pref"), path);
    // An empty name falls back to the module's name, XchgTest, and not to the plug-in's name
    // VORN_Merge. Load with a null name ends up at the same file.
    GFIL_CopyPath(XCHG_PluginPreferences::GetFilePath(""), path);
    EXPECT_EQ(GLIB_OsTextToWide(ConfigFolder() + "/XchgTest.pref"), path);
    XCHG_PluginPreferences prefs;
    prefs.Load(nullptr, nullptr);
    prefs.PutInteger("X", 1);
    prefs.Save();
    prefs.Close();
    EXPECT_TRUE(std::filesystem::exists(ConfigFolder() + "/XchgTest.pref"));
}

TEST_F(XCHG_PreferencesTest, WithoutAnApplicationDataFolderTheStoreIsEmptyAndSavingSaysSo) {
    std::string message;
    WIN32_InjectFailure(WIN32_Call::SHGetSpecialFolderLocation);
    // The three ways of failing share the code 1155002, so only the message tells which step went
    // wrong.
    EXPECT_EQ(1155002, ThrownCode([] { XCHG_PluginPreferences::GetFilePath("X"); }, &message));
    EXPECT_EQ("SHGetSpecialFolderLocation() failed.", message);
    // Getting this second message shows that the failure injected before no longer applies;
    // otherwise the first step would fail again.
    WIN32_InjectFailure(WIN32_Call::SHGetPathFromIDList);
    EXPECT_EQ(1155002, ThrownCode([] { XCHG_PluginPreferences::GetFilePath("X"); }, &message));
    EXPECT_EQ("SHGetPathFromIDListA() failed.", message);
    WIN32_InjectFailure(WIN32_Call::CreateDirectory, 0, ERROR_ACCESS_DENIED);
    EXPECT_EQ(1155002, ThrownCode([] { XCHG_PluginPreferences::GetFilePath("X"); }, &message));
    EXPECT_EQ("Attempt to use the directory \"" + ConfigFolder() + "\" failed.", message);
    // The list covers all three calls above, so a single note means that only the unusable
    // directory is reported to the user, while the two failed folder lookups just throw.
    EXPECT_EQ((std::vector<std::string>{"The plug-in XchgTest.api failed when using the directory " + ConfigFolder() +
                                        " for its preference file."}),
              UI_Transcript::GetTexts("note"));

    UI_Transcript::Clear();
    XCHG_PluginPreferences prefs;
    WIN32_InjectFailure(WIN32_Call::SHGetSpecialFolderLocation);
    // Load absorbs the error that GetFilePath throws: no message, and an empty entry to work with.
    // The failure is injected again below because Save looks for the folder anew.
    prefs.Load(nullptr, "MergePrefs");
    EXPECT_TRUE(UI_Transcript::GetLines().empty());
    EXPECT_EQ(7, prefs.GetRoot().Get("VORN_Preferences").Get("VORN_Merge").GetType());
    WIN32_InjectFailure(WIN32_Call::SHGetSpecialFolderLocation);
    prefs.Save();
    EXPECT_EQ((std::vector<std::string>{"The plug-in XchgTest.api could not save its preferences file."}),
              UI_Transcript::GetTexts("note"));
    prefs.Close();
    // Injected failures are state outside this object, so what is left of them is cleared before
    // another test runs.
    WIN32_ClearInjectedFailures();
}

TEST_F(XCHG_PreferencesTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    XCHG_PluginPreferences prefs;
    prefs.Load(nullptr, "MergePrefs");
    // The folder is made after Load, so loading meets only a missing file and the failure belongs
    // to Save alone. The path is known in this case, and the message names it.
    std::filesystem::create_directory(ConfigFolder() + "/MergePrefs.pref");  // a folder in the way
    prefs.Save();
    EXPECT_EQ((std::vector<std::string>{"The plug-in XchgTest.api could not save its preference file " + ConfigFolder() +
                                        "/MergePrefs.pref."}),
              UI_Transcript::GetTexts("note"));
    prefs.Close();
}

}  // namespace
