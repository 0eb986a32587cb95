// The command-line host run as a user runs it, with the framework's test
// plug-in built twice (VornTestA.api, VornTestB.api).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class PDFHOST_Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORN_TEST_PLUGIN_A).empty()) GTEST_SKIP() << "the test plug-ins are not built";
        const char* tmp = std::getenv("TMPDIR");
        m_folder = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/pdfhost.XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(m_folder.data()));
        std::filesystem::create_directory(Config());
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }
    std::string Config() const { return m_folder + "/config"; }
    std::string File(const std::string& name) const { return m_folder + "/" + name; }

    // Runs pdfhost with the arguments; the application-data folder is the test's own.
    Outcome Host(const std::vector<std::string>& args) {
        std::string out = File("stdout"), err = File("stderr");
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(VORN_PDFHOST));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VORN_PDFHOST, argv.data());
            ::_exit(127);
        }
        Outcome run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }

    std::string m_folder;
};

TEST_F(PDFHOST_Test, UsageFollowsTheConventionsOfCommandLineTools) {
    Outcome help = Host({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.rfind("Usage: pdfhost [OPTION]... [COMMAND]...", 0));
    EXPECT_NE(std::string::npos, help.out.find("Exit status: 0"));
    Outcome version = Host({"--version"});
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("pdfhost 1.0\n", version.out);
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"--plugin"}, {}, {"stray"}, {"--answer", "nokind"}, {"--answer", "odd=1"},
        {"--host-version", "seven", "--plugin", VORN_TEST_PLUGIN_A}, {"--language", "EN", "--close"},
        {"--script", "/no/such/script"},
    };
    for (const auto& args : bad) {
        Outcome r = Host(args);
        EXPECT_EQ(2, r.status) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(std::string::npos, r.err.find("Try 'pdfhost --help'")) << r.err;
        EXPECT_EQ("", r.out);
    }
}

TEST_F(PDFHOST_Test, TwoPlugInsStartAndShareTheToolsSubmenu) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "-p", VORN_TEST_PLUGIN_B, "--list-menus"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("plugin: VornTestA.api [loaded as VORN_TestA]"));
    EXPECT_NE(std::string::npos, r.out.find("plugin: VornTestB.api [initialised]"));
    // One holder item (made by the first plug-in), both plug-ins' items below it.
    EXPECT_EQ(1u, CountOf(r.out, "VornToolsMenuName \"Vorn Tools\""));
    EXPECT_EQ(1u, CountOf(r.out, "VORN:VornToolsSubMenuName"));
    size_t submenu = r.out.find("VORN:VornToolsSubMenuName");
    size_t b = r.out.find("   VORN_TestB:Hello", submenu);
    size_t a = r.out.find("   VORN_TestA:Hello", submenu);
    EXPECT_NE(std::string::npos, a);
    EXPECT_NE(std::string::npos, b);
    EXPECT_LT(b, a) << "the plug-in that adds later stands above";
    EXPECT_NE(std::string::npos, r.out.find("plugin: VornTestA.api [unloaded]"));
}

TEST_F(PDFHOST_Test, AnOlderHostShowsTheVersionAlertAndThePlugInStops) {
    Outcome r = Host({"--host-version", "5.0", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Hello"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos,
              r.out.find("alert: The plug-in VornTestA.api requires Adobe Acrobat version 6.00 or newer."));
    EXPECT_EQ(std::string::npos, r.out.find("note: Hello"));
    EXPECT_NE(std::string::npos, r.err.find("there is no such menu item"));
    EXPECT_FALSE(std::filesystem::exists(Config() + "/TestAPrefs.pref")) << "a stopped plug-in saves nothing";
}

TEST_F(PDFHOST_Test, ACommandThatThrowsGivesOneAlertAndTheHostError) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Fail", "--menu", "VORN_TestA:Hello"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(1u, CountOf(r.out, "note: XCHG_AVMenuItemObj::Execute caught an exception: The test command failed "
                                 "on purpose : code 1151001\n"));
    EXPECT_EQ(1u, CountOf(r.out, "note: "+ std::string("Hello from VORN_TestA.")));
    std::regex hostError("error: menu VORN_TestA:Fail failed: The test command failed on purpose \\(host error [0-9]+\\)");
    EXPECT_TRUE(std::regex_search(r.err, hostError)) << r.err;
}

TEST_F(PDFHOST_Test, TraceLinesGoToTheDebugLogInThePlugInsOwnFolder) {
    Outcome r = Host({"--debug-window", "-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Hello"});
    EXPECT_EQ(0, r.status) << r.err;
    std::string log = ReadFile(Config() + "/VornTestA/Debug.log");
    std::regex line("(^|\n)[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} Info     .{35} line +[0-9]{3,}:said hello\r\n");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    EXPECT_FALSE(std::filesystem::exists("Debug.log") && ReadFile("Debug.log").find("said hello") != std::string::npos);
    // Without the debug window there is no log.
    std::filesystem::remove_all(Config() + "/VornTestA");
    Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Hello"});
    EXPECT_FALSE(std::filesystem::exists(Config() + "/VornTestA/Debug.log"));
}

TEST_F(PDFHOST_Test, PreferencesAreWrittenAtQuitAndReadAtTheNextStart) {
    for (int run = 1; run <= 2; ++run) {
        Outcome r = Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Count"});
        EXPECT_EQ(0, r.status) << r.err;
        std::string prefs = ReadFile(Config() + "/TestAPrefs.pref");
        EXPECT_EQ(0u, prefs.rfind("%VornPrefs-", 0));
        EXPECT_NE(std::string::npos, prefs.find("/VORN_TestA << /Runs " + std::to_string(run) + " >>")) << prefs;
    }
}

TEST_F(PDFHOST_Test, DocumentsButtonsAndToolsFromAScript) {
    std::ofstream(File("job.txt")) << "# a job\n"
                                      "plugin " << VORN_TEST_PLUGIN_A << "\n"
                                      "open " << VORN_SAMPLE_PDF << "\n"
                                      "  page 2\n"
                                      "button VORN:VORN_TestAToolButton\n"
                                      "click 10,20\n"
                                      "button VORN:VORN_TestAHelloButton\n"
                                      "close\n";
    Outcome r = Host({"--script", File("job.txt")});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("document: gs_two_pages_1_7.pdf [opened]"));
    EXPECT_NE(std::string::npos, r.out.find("tool: VORN:VORN_TestATool [activated]"));
    EXPECT_NE(std::string::npos, r.out.find("note: The test tool was clicked at (10, 20)."));
    EXPECT_NE(std::string::npos, r.out.find("note: Hello from VORN_TestA."));
    EXPECT_NE(std::string::npos, r.out.find("document: gs_two_pages_1_7.pdf [closed]"));
    EXPECT_NE(std::string::npos, r.err.find("[3/6] button VORN:VORN_TestAToolButton"));

    std::ofstream(File("bad.txt")) << "plugin\n";
    Outcome bad = Host({"--script", File("bad.txt")});
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("bad.txt:1: plugin needs an argument"));
}

TEST_F(PDFHOST_Test, FailuresOfTheJobGiveStatusOne) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{"-p", "/no/such/plugin.api"}, "cannot find the plug-in module"},
        {{"-p", VORN_PDFHOST}, "cannot load the plug-in module"},
        {{"-p", VORN_TEST_PLUGIN_A, "--open", "/no/such.pdf"}, "error: open /no/such.pdf:"},
        {{"-p", VORN_TEST_PLUGIN_A, "--button", "VORN:VORN_TestAToolButton"}, "the toolbar button is disabled"},
        {{"-p", VORN_TEST_PLUGIN_A, "--click", "1,2"}, "no document is open"},
        {{"-p", VORN_TEST_PLUGIN_A, "--open", VORN_SAMPLE_PDF, "--page", "3"}, "no such page"},
    };
    for (const Case& c : cases) {
        Outcome r = Host(c.args);
        EXPECT_EQ(1, r.status) << c.error;
        EXPECT_NE(std::string::npos, r.err.find(c.error)) << r.err;
    }
    Outcome unused = Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--answer", "box=yes"});
    EXPECT_EQ(0, unused.status);
    EXPECT_NE(std::string::npos, unused.err.find("warning: an answer of kind box was not used"));
}

TEST_F(PDFHOST_Test, DialogsAreAnsweredByIdOrNameAndByItemIdOrText) {
    // By the dialog's name and an item's text, then by ids; the placement goes to the preferences.
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "--answer", "dialog=VORN:TestDialog set 3001=hello there",
                      "--answer", "dialog=3000 press OK", "--menu", "VORN_TestA:Dialog"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("dialog: 3000 \"Type a Text\" [opened, modal]")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("dialog: 3000 set 3001=hello there"));
    EXPECT_NE(std::string::npos, r.out.find("box: You typed: hello there"));
    std::string prefs = ReadFile(Config() + "/TestAPrefs.pref");
    EXPECT_NE(std::string::npos, prefs.find("/TestDialog")) << prefs;
    EXPECT_NE(std::string::npos, prefs.find("/PosX")) << prefs;
    // Without answers the dialog's default item is pressed.
    Outcome bare = Host({"-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Dialog"});
    EXPECT_EQ(0, bare.status) << bare.err;
    EXPECT_NE(std::string::npos, bare.out.find("dialog: 3000 press 3002 [default]")) << bare.out;
    EXPECT_NE(std::string::npos, bare.out.find("box: You typed: "));
    // Cancel by the item's id.
    Outcome cancel = Host({"-p", VORN_TEST_PLUGIN_A, "-a", "dialog=3000 press 3003", "--menu", "VORN_TestA:Dialog"});
    EXPECT_NE(std::string::npos, cancel.out.find("box: Nothing was typed.")) << cancel.out;
}

TEST_F(PDFHOST_Test, TheAboutBoxOpensAndAPressClosesIt) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "-a", "dialog=20000 click 5,5", "--menu",
                      "VORN_TestA:ExtensionAboutVORN_TestA"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("dialog: 20000 click 5,5")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("dialog: 20000 [ended with 1]")) << r.out;
}

}  // namespace
