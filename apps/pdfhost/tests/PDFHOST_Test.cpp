// The command-line host run as a user runs it, with the framework's test
// plug-in built twice (VornTestA.api, VornTestB.api).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "PDFHOST/PDFHOST_Progress.h"
#include "UI/UI_TestPng.h"

namespace {

struct Outcome {
    int status = -1;  // the exit status; -1 when a signal ended the program
    int signal = 0;   // the signal that ended it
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

// The number of colour channels of two images of one size that differ by
// more than 40 (of 255): small differences of anti-aliasing do not count.
size_t DifferingChannels(const UI_TestImage& a, const UI_TestImage& b) {
    size_t differ = 0;
    for (size_t k = 0; k < a.rgb.size() && k < b.rgb.size(); ++k)
        if (std::abs(int(a.rgb[k]) - int(b.rgb[k])) > 40) ++differ;
    return differ;
}

// Runs a shell command; its output goes to the file out.
int Shell(const std::string& command, const std::string& out) {
    return std::system((command + " > " + out + " 2>&1").c_str());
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

    // Runs pdfhost with the arguments; the application-data folder is the
    // test's own. The environment gets the pairs of env; standard input
    // reads input. With m_cwd set, the program runs in that folder.
    Outcome Host(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {},
                 const std::string& input = std::string()) {
        return Wait(Start(args, env, input));
    }

    // Starts pdfhost as Host does and returns at once; its output goes to
    // the files stdout and stderr of the test's folder.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {},
                const std::string& input = std::string()) {
        std::string out = File("stdout"), err = File("stderr"), in = File("stdin");
        std::ofstream(in, std::ios::binary) << input;
        pid_t pid = ::fork();
        if (pid == 0) {
            if (!m_cwd.empty() && ::chdir(m_cwd.c_str()) != 0) ::_exit(126);
            if (m_fileSizeLimit > 0) {
                // Files cannot grow past the limit, as on a full disk (the
                // write fails instead of ending the program).
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit {};
                limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(m_fileSizeLimit);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int i = ::open(in.c_str(), O_RDONLY);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::dup2(i, 0);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(VORN_PDFHOST));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VORN_PDFHOST, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    Outcome Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return Ended(status);
    }

    // What a run that ended with the wait status left.
    Outcome Ended(int status) {
        Outcome run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.out = ReadFile(File("stdout"));
        run.err = ReadFile(File("stderr"));
        return run;
    }

    std::string m_folder;
    std::string m_cwd;
    long m_fileSizeLimit = 0;  // bytes a file of the program may reach (0: no limit)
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

// A plug-in named without a path: found in $VORN_PLUGIN_DIR when it is set,
// else in the plug_ins folder beside the program, from any working folder;
// a name found nowhere is an error of the load.
TEST_F(PDFHOST_Test, APlugInNamedWithoutAPathIsFoundInThePlugInFolder) {
    const std::string module = VORN_TEST_PLUGIN_A;
    const std::string folder = module.substr(0, module.rfind('/'));
    m_cwd = m_folder;
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> env;
        bool found;
    };
    for (const Case& c : {Case{"VornTestA", {{"VORN_PLUGIN_DIR", ""}}, true},
                          Case{"VornTestA.api", {{"VORN_PLUGIN_DIR", folder}}, true},
                          Case{"VornTestA", {{"VORN_PLUGIN_DIR", m_folder}}, false},
                          Case{"NoSuchPlugIn", {}, false}}) {
        SCOPED_TRACE(c.name);
        Outcome r = Host({"-p", c.name, "--menu", "VORN_TestA:Hello"}, c.env);
        EXPECT_EQ(c.found ? 0 : 1, r.status) << r.err;
        EXPECT_EQ(c.found, r.out.find("note: Hello") != std::string::npos) << r.out;
    }
    m_cwd.clear();
}

TEST_F(PDFHOST_Test, AnOlderHostShowsTheVersionAlertAndThePlugInStops) {
    Outcome r = Host({"--host-version", "5.0", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Hello"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos,
              r.out.find("alert: The plug-in VornTestA.api requires pdfhost version 6.00 or newer."));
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

// A preferences file in PDF syntax with its cross-reference table: the
// counting plug-in's entry and another plug-in's of the given size.
std::string PreferencesFile(size_t otherBytes) {
    const std::vector<std::string> objects = {
        "<< /VORN_Preferences << /VORN_TestA << /Runs 1 >> /VORN_Other << /Data (" + std::string(otherBytes, 'x') +
        ") >> >> >>"};
    std::string out = "%VornPrefs-1.0\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
    for (size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", o);
        out += line;
    }
    return out + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// The kind of a path itself (a link is not followed).
std::string KindOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "none";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISCHR(info.st_mode)) return "device";
    return S_ISREG(info.st_mode) ? "file" : "other";
}

// Preferences are written only as a regular file (one a link names, the
// link kept) or where nothing is; a link to nothing, a device node (made
// here, where root may make one), a folder, or a configuration folder that
// is a file or missing are left as they are, and told once, on standard
// error, also under -q.
TEST_F(PDFHOST_Test, PreferencesAreWrittenOnlyAsARegularFile) {
    const std::string prefs = Config() + "/TestAPrefs.pref";
    const std::string warning = "pdfhost: warning: quit: The plug-in VornTestA.api ";
    auto count = [&](const std::vector<std::pair<std::string, std::string>>& env = {}) {
        return Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Count"}, env);
    };
    // Through a link to a regular file elsewhere: that file is rewritten.
    std::ofstream(File("elsewhere.pref"), std::ios::binary) << PreferencesFile(10);
    std::filesystem::create_symlink(File("elsewhere.pref"), prefs);
    Outcome through = count();
    EXPECT_EQ(0, through.status) << through.err;
    EXPECT_EQ(std::string::npos, through.err.find("warning")) << through.err;
    EXPECT_EQ("link", KindOf(prefs));
    EXPECT_NE(std::string::npos, ReadFile(File("elsewhere.pref")).find("/Runs 2")) << ReadFile(File("elsewhere.pref"));
    std::filesystem::remove(prefs);

    struct Case {
        const char* what;
        std::function<bool()> make;  // false: not possible here
        std::string kind;            // what stays at the preferences' path ...
        std::string target;          // ... and at the end of its link
        std::string targetKind;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const std::vector<Case> cases = {
        {"a link to nothing",
         [&] { std::filesystem::create_symlink(File("nothing.pref"), prefs); return true; }, "link",
         File("nothing.pref"), "none", {}},
        {"a link to a device node",
         [&] {
             if (::mknod(File("null-node").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
             std::filesystem::create_symlink(File("null-node"), prefs);
             return true;
         },
         "link", File("null-node"), "device", {}},
        {"a folder", [&] { return std::filesystem::create_directory(prefs); }, "folder", prefs, "folder", {}},
        {"a configuration folder that is a file",
         [&] { std::ofstream(File("config-file")) << "not a folder"; return true; }, "none", File("config-file"),
         "file", {{"XDG_CONFIG_HOME", File("config-file")}}},
        {"a configuration folder that is missing", [] { return true; }, "none", File("missing"), "none",
         {{"XDG_CONFIG_HOME", File("missing/config")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            std::printf("[ SKIPPED  ] %s: cannot be made here\n", c.what);
            continue;
        }
        Outcome r = count(c.env);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(1u, CountOf(r.err, warning)) << r.err;
        EXPECT_EQ(1u, CountOf(r.err, "warning")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("error")) << r.err;
        EXPECT_EQ(c.kind, KindOf(prefs));
        EXPECT_EQ(c.targetKind, KindOf(c.target));
        if (c.targetKind == "file") {
            EXPECT_EQ("not a folder", ReadFile(c.target));
        }
        std::error_code ec;
        std::filesystem::remove_all(prefs, ec);
    }
}

// Preferences that cannot be written whole (files may not grow past 4 KB,
// as on a full disk, and these are larger) are not written at all: the file
// stays as it was, and the next run reads it; the failure is told once.
TEST_F(PDFHOST_Test, PreferencesAreWrittenWholeOrNotAtAll) {
    const std::string prefs = Config() + "/TestAPrefs.pref";
    const std::string before = PreferencesFile(6000);
    std::ofstream(prefs, std::ios::binary) << before;
    m_fileSizeLimit = 4096;
    Outcome full = Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Count"});
    m_fileSizeLimit = 0;
    EXPECT_EQ(0, full.status) << full.err;
    EXPECT_EQ(1u, CountOf(full.err, "pdfhost: warning: quit: The plug-in VornTestA.api could not save its preference "
                                    "file " + prefs)) << full.err;
    EXPECT_EQ(before, ReadFile(prefs));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Config())) names.push_back(entry.path().filename());
    EXPECT_EQ(std::vector<std::string>{"TestAPrefs.pref"}, names) << "no temporary file is left";
    Outcome next = Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Count"});
    EXPECT_EQ(0, next.status) << next.err;
    EXPECT_NE(std::string::npos, ReadFile(prefs).find("/Runs 2")) << "read, not taken as the defaults";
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

// The program was built with AddressSanitizer, as pdfhost is then.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

std::string Data(const std::string& name) { return std::string(VORN_PDFHOST_DATA) + "/" + name; }

TEST_F(PDFHOST_Test, AToolStillRegisteredWhenItsPlugInQuitsDoesNoHarm) {
    // The plug-in leaves its tool registered; its objects go at exit. Also
    // with the module loaded twice.
    for (int times : {1, 2}) {
        std::vector<std::string> args;
        for (int i = 0; i < times; ++i) args.insert(args.end(), {"-p", VORN_TEST_PLUGIN_STRAY});
        args.push_back("--list-toolbars");
        Outcome r = Host(args);
        EXPECT_EQ(0, r.signal) << times << ": " << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("AddressSanitizer")) << r.err;
        EXPECT_NE(std::string::npos, r.out.find("plugin: VornTestStray.api [unloaded]")) << r.out;
    }
}

TEST_F(PDFHOST_Test, AFatalSignalOfAPlugInIsReportedWithWhatTheHostWasDoing) {
    struct Case {
        std::vector<std::string> args;
        const char* crashAt;  // the plug-in's VORN_TEST_CRASH
        const char* report;
        int signal;
    };
    const std::vector<Case> cases = {
        {{"-p", VORN_TEST_PLUGIN_CRASH, "--menu", "VORN_TestCrash:Segv"}, "",
         "pdfhost: fatal signal 11 during command 1/1: menu VORN_TestCrash:Segv\n", SIGSEGV},
        {{"-p", VORN_TEST_PLUGIN_CRASH, "--list-menus", "--menu", "VORN_TestCrash:Abort"}, "",
         "pdfhost: fatal signal 6 during command 2/2: menu VORN_TestCrash:Abort\n", SIGABRT},
        {{"-p", VORN_TEST_PLUGIN_CRASH, "--list-menus"}, "start-up", "pdfhost: fatal signal 11 during start-up\n",
         SIGSEGV},
    };
    for (const Case& c : cases) {
        Outcome r = Host(c.args, {{"VORN_TEST_CRASH", c.crashAt}});
        EXPECT_NE(std::string::npos, r.err.find(c.report)) << r.err;
        // The default action follows: the signal ends the program, or the
        // sanitizer's report of the fault does.
        if (kSanitized && c.signal == SIGSEGV) {
            EXPECT_NE(std::string::npos, r.err.find("AddressSanitizer: SEGV", r.err.find(c.report))) << r.err;
            EXPECT_NE(0, r.status);
        } else {
            EXPECT_EQ(c.signal, r.signal) << r.err;
        }
    }
}

TEST_F(PDFHOST_Test, AnInterruptedRunStopsAfterTheRunningCommandAndSaysSo) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_CRASH, "--menu", "VORN_TestCrash:Interrupt", "--menu",
                      "VORN_TestCrash:Segv"});
    EXPECT_EQ(130, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("pdfhost: interrupted")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("[2/2]")) << "the next command does not run";
    EXPECT_NE(std::string::npos, r.out.find("plugin: VornTestCrash.api [unloaded]")) << "the host quits as usual";
}

TEST_F(PDFHOST_Test, TheHelpNamesEveryCommandAndAnswerThePreferencesAndTheExitStatuses) {
    Outcome help = Host({"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* word :
         {"--open FILE", "--close", "--activate TITLE", "--page N", "--menu NAME", "--button NAME", "--tool TYPE",
          "--click X,Y", "--click-page X,Y", "--drag X0,Y0,X1,Y1", "--drag-page X0,Y0,X1,Y1", "--move X,Y",
          "--context ITEM", "--layer NAME=on|off", "--save-as FILE", "--snapshot FILE", "--list-menus",
          "--list-toolbars", "--list-layers", "--password TEXT", "--strict", "--script FILE", "alert=", "box=",
          "color=", "file=", "drag=", "dialog=", "press ITEM", "select ITEM=INDEX|TEXT", "end N",
          "$XDG_CONFIG_HOME", "0 when every plug-in started", "1 when a command", "2 on bad usage",
          "130 when interrupted"})
        EXPECT_NE(std::string::npos, help.out.find(word)) << word;
}

TEST_F(PDFHOST_Test, BadValuesAreRefusedWhenTheyAreRead) {
    const std::vector<std::vector<std::string>> bad = {
        {"--answer", "color=300,0,0"},
        {"--answer", "drag=abc"},
        {"--answer", "alert=9"},
        {"--answer", "file="},
        {"--answer", "dialog=3000 frobnicate OK"},
        {"--answer", "dialog=3000 press"},
        {"--answer", "dialog=3000 set 3001"},
        {"--answer", "dialog=3000 end cancel"},
        {"--click", "99999999999,1"},
        {"--click", "2147483647,-2147483648"},
        {"--drag", "0,0,-2147483648,5"},
        {"--language", "XYZ"},
        {"--click", "1,2,hyper"},
        {"--move", "1,2,shift"},
        {"--drag-page", "1,2,3"},
        {"--page", "two"},
        {"--layer", "Red=maybe"},
        {"--password", "pw"},
    };
    for (const auto& args : bad) {
        std::vector<std::string> all = {"--list-menus"};
        all.insert(all.end(), args.begin(), args.end());
        Outcome r = Host(all);
        EXPECT_EQ(2, r.status) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_NE(std::string::npos, r.err.find("Try 'pdfhost --help'")) << r.err;
        EXPECT_EQ("", r.out) << "nothing ran";
    }
}

// A script saved by an editor that writes a byte-order mark first: the mark
// is no part of the first command.
TEST_F(PDFHOST_Test, AScriptMayBeginWithAByteOrderMark) {
    std::ofstream(File("bom.txt"), std::ios::binary) << "\xEF\xBB\xBFplugin " << VORN_TEST_PLUGIN_A
                                                     << "\r\nmenu VORN_TestA:Hello\r\n";
    Outcome r = Host({"--script", File("bom.txt")});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("note: Hello from VORN_TestA.")) << r.out;
}

// A NUL byte in a line of a script would end the line unseen where it is
// used ("save-as saved.pdf<NUL>.bak" saved saved.pdf): the line is refused,
// named by its number, before anything runs; in a --keep script as well.
TEST_F(PDFHOST_Test, AScriptLineWithANulByteIsRefused) {
    std::ofstream(File("nul.txt"), std::ios::binary) << "plugin " << VORN_TEST_PLUGIN_A << "\nopen " << VORN_SAMPLE_PDF
                                                     << "\nsave-as " << File("saved.pdf") << std::string("\0.bak\n", 6);
    Outcome r = Host({"--script", File("nul.txt")});
    EXPECT_EQ(2, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(File("nul.txt") + ":3: the line holds a NUL byte")) << r.err;
    EXPECT_EQ("", r.out) << "nothing ran";
    EXPECT_FALSE(std::filesystem::exists(File("saved.pdf")));
    std::ofstream(File("keep.txt"), std::ios::binary) << std::string("page 1\nlayer Output\0=on\n", 23);
    Outcome keep = Host({"output", VORN_SAMPLE_PDF, "-o", File("final.pdf"), "--keep", File("keep.txt")});
    EXPECT_EQ(2, keep.status) << keep.err;
    EXPECT_NE(std::string::npos, keep.err.find(File("keep.txt") + ":2: the line holds a NUL byte")) << keep.err;
}

TEST_F(PDFHOST_Test, StrictRunsFailWhenTheScriptLeavesAnythingToTheHost) {
    struct Case {
        std::vector<std::string> args;
        const char* issue;  // empty: settled
    };
    const std::vector<Case> cases = {
        {{"--menu", "VORN_TestA:Dialog"}, "dialog 3000 \"Type a Text\" took its default step \"press 3002\""},
        {{"-a", "dialog=3000 press Nothing", "-a", "dialog=3000 press OK", "--menu", "VORN_TestA:Dialog"},
         "the step \"press Nothing\" was not understood by dialog 3000"},
        {{"-a", "box=yes", "--menu", "VORN_TestA:Hello"}, "an answer of kind box was not used: box=yes"},
        {{"--open", VORN_SAMPLE_PDF, "--tool", "VORN:VORN_TestATool", "--drag", "1,1,50,50"}, ""},
        {{"-a", "dialog=3000 press OK", "--menu", "VORN_TestA:Dialog"}, ""},
    };
    for (const Case& c : cases) {
        // A settled run passes under --strict; only an unsettled one needs both runs.
        for (bool strict : {false, true}) {
            if (!*c.issue && !strict) continue;
            std::vector<std::string> args = {"-q", "-p", VORN_TEST_PLUGIN_A};
            if (strict) args.push_back("--strict");
            args.insert(args.end(), c.args.begin(), c.args.end());
            Outcome r = Host(args);
            std::string label = c.args.back() + (strict ? " (strict)" : "");
            if (!*c.issue) {
                EXPECT_EQ(0, r.status) << label << ": " << r.err;
                EXPECT_EQ(std::string::npos, r.err.find("warning")) << label << ": " << r.err;
                continue;
            }
            EXPECT_EQ(strict ? 1 : 0, r.status) << label << ": " << r.err;
            EXPECT_NE(std::string::npos, r.err.find(std::string(strict ? "error: " : "warning: "))) << label;
            EXPECT_NE(std::string::npos, r.err.find(c.issue)) << label << ": " << r.err;
        }
    }
}

TEST_F(PDFHOST_Test, TheTextOfAStandardExceptionAndOfAFailedAssertionIsShown) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "--menu", "VORN_TestA:Throw", "--menu", "VORN_TestA:Assert"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find("note: XCHG_AVMenuItemObj::Execute caught a system exception: The test "
                                            "command threw a standard exception\n"))
        << r.out;
    EXPECT_NE(std::string::npos, r.err.find("error: menu VORN_TestA:Throw failed: XCHG_AVMenuItemObj::Execute caught an "
                                            "exception: The test command threw a standard exception (host error"))
        << r.err;
    EXPECT_NE(std::string::npos, r.out.find("note: XCHG_AVMenuItemObj::Execute caught a system exception: a failed "
                                            "assertion or fatal error: m_runs < 0 in "))
        << r.out;
    EXPECT_NE(std::string::npos, r.err.find("error: menu VORN_TestA:Assert failed: XCHG_AVMenuItemObj::Execute caught "
                                            "an exception: a failed assertion or fatal error: m_runs < 0 in "))
        << r.err;
}

TEST_F(PDFHOST_Test, PageViewsAreDrawnAfterEachCommandAndDocumentsCloseBeforeThePlugInsGo) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "--open", VORN_SAMPLE_PDF, "--menu", "VORN_TestA:Draws",
                      "--menu", "VORN_TestA:Draws", "--tool", "VORN:VORN_TestATool", "--click", "10,20", "--menu",
                      "VORN_TestA:Draws"});
    EXPECT_EQ(0, r.status) << r.err;
    // Drawn once after the open, not after a command that changed nothing,
    // again after the click that asked for it.
    size_t first = r.out.find("note: Draw count: 1.");
    EXPECT_NE(std::string::npos, first) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("note: Draw count: 1.", first + 1)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("note: Draw count: 2.")) << r.out;
    size_t closing = r.out.find("note: VORN_TestA sees gs_two_pages_1_7.pdf close.");
    size_t unloaded = r.out.find("plugin: VornTestA.api [unloaded]");
    EXPECT_NE(std::string::npos, closing) << r.out;
    EXPECT_LT(closing, unloaded) << "the document closes while the plug-in runs";
}

TEST_F(PDFHOST_Test, TheSanitizerBuildAnswersAsTheReleaseBuildWhenAPageLoadsTheFontConfiguration) {
    // The page's font is not embedded: drawing it reads the system's font configuration.
    Outcome r = Host({"-q", "-p", VORN_TEST_PLUGIN_A, "--open", Data("layers.pdf"), "--menu", "VORN_TestA:Hello"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("LeakSanitizer")) << r.err;
}

TEST_F(PDFHOST_Test, APasswordOpensTheNextFileAndIsNeverShown) {
    std::string locked = Data("locked.pdf");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {{"--password", "secret-user", "--open", locked}, "", 0, "document: locked.pdf [opened]"},
        {{"--password=secret-owner", "--open", locked}, "", 0, "document: locked.pdf [opened]"},
        {{"--password", "-", "--open", locked}, "secret-user\n", 0, "document: locked.pdf [opened]"},
        {{"--password", "secret-wrong", "--open", locked}, "", 1, "error: open " },
        {{"--open", locked}, "", 1, "error: open "},
        // For the next open only.
        {{"--password", "secret-user", "--open", VORN_SAMPLE_PDF, "--open", locked}, "", 1, "error: open "},
    };
    for (const Case& c : cases) {
        // The first run with a plug-in and its trace log, the others with the host alone.
        std::vector<std::string> args;
        if (&c == &cases.front()) args = {"--debug-window", "-p", VORN_TEST_PLUGIN_A};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = Host(args, {}, c.input);
        EXPECT_EQ(c.status, r.status) << c.args[1] << ": " << r.err;
        EXPECT_NE(std::string::npos, (r.out + r.err).find(c.shown)) << r.out << r.err;
        EXPECT_EQ(std::string::npos, (r.out + r.err).find("secret-")) << "never shown: " << r.out << r.err;
    }
    EXPECT_EQ(std::string::npos, ReadFile(Config() + "/VornTestA/Debug.log").find("secret-"));
}

TEST_F(PDFHOST_Test, ContextItemsHooksLayersAndThePageChangedCall) {
    Outcome r = Host({"-p", VORN_TEST_PLUGIN_A, "--open", Data("layers.pdf"), "--move", "40,50", "--context",
                      "VORN:TestContextItem#2,shift", "--context", "VORN:TestContextItem", "--context", "Nothing",
                      "--menu", "VORN_TestA:Hook", "--click", "5,5", "--menu", "VORN_TestA:Unhook", "--layer",
                      "Red Square=off", "--layer", "Red Square=off", "--menu", "VORN_TestA:HideLayer", "--menu",
                      "VORN_TestA:Draws", "--list-layers", "--layer", "Green=on"});
    EXPECT_EQ(1, r.status) << "two commands fail";
    EXPECT_NE(std::string::npos, r.out.find("note: Context item 2 was chosen, keys shift.")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("note: Context item 1 was chosen, keys none.")) << r.out;
    EXPECT_NE(std::string::npos,
              r.err.find("context Nothing: there is no such item in the context menu (it holds: VORN:TestContextItem "
                         "(2 items: #1 to #2), VORN:TestContextOther)"))
        << r.err;
    EXPECT_NE(std::string::npos, r.out.find("click: (5, 5) [swallowed by a hook]")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("note: The hooks are removed; the mouse hook swallowed 1 clicks.")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("layer: Red Square [hidden]\nnote: VORN_TestA sees the layers change.\n"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("layer: Red Square [already hidden]")) << r.out;
    EXPECT_EQ(1u, CountOf(r.out, "sees the layers change")) << "a layer already hidden sends nothing";
    // Drawn after the open, after the layer change, after the page-changed call.
    EXPECT_NE(std::string::npos, r.out.find("note: Draw count: 3.")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("layer: Red Square [off]\nlayer: Blue Disc [on]\n")) << r.out;
    EXPECT_NE(std::string::npos, r.err.find("layer Green=on: the document has no layer \"Green\" (its layers: \"Red "
                                            "Square\", \"Blue Disc\")"))
        << r.err;
}

// A user's whole session, scripted and checked: two real PDFs, a modal
// dialog with a file chooser, a list and a colour swatch answered by names,
// a click and a drag in page coordinates with Shift, a context-menu choice,
// a layer hidden, the document saved under a new name, a picture of the view.
TEST_F(PDFHOST_Test, AWholeSessionIsScriptedAndSettledUnderStrict) {
    std::string layers = File("layers.pdf");
    std::filesystem::copy_file(Data("layers.pdf"), layers);
    std::string original = ReadFile(layers);
    std::ofstream(File("session.txt")) << "# a session\n"
                                          "strict\n"
                                          "plugin " << VORN_TEST_PLUGIN_A << "\n"
                                          "open " << layers << "\n"
                                          "open " << VORN_SAMPLE_PDF << "\n"
                                          "answer dialog=VORN:ChooseDialog press Browse...\n"
                                          "answer file=" << layers << "\n"
                                          "answer dialog=VORN:ChooseDialog press 3104\n"
                                          "answer color=0,128,255\n"
                                          "answer dialog=VORN:ChooseDialog select 3101=gs_two_pages_1_7.pdf\n"
                                          "answer dialog=VORN:ChooseDialog press OK\n"
                                          "menu VORN_TestA:Choose\n"
                                          "activate layers.pdf\n"
                                          "button VORN:VORN_TestAToolButton\n"
                                          "click-page 80,80,shift\n"
                                          "drag-page 20,140,140,20,shift\n"
                                          "move 100,100\n"
                                          "context VORN:TestContextItem#2,shift\n"
                                          "layer Blue Disc=off\n"
                                          "save-as " << File("saved.pdf") << "\n"
                                          "snapshot " << File("view.png") << "\n";
    Outcome r = Host({"--script", File("session.txt")});
    ASSERT_EQ(0, r.status) << r.err << r.out;
    EXPECT_EQ(std::string::npos, r.err.find("warning")) << r.err;
    const char* expected[] = {
        "document: layers.pdf [opened]",
        "document: gs_two_pages_1_7.pdf [opened]",
        "dialog: 3100 \"Choose a Document\" [opened, modal]",
        "file: open \"Choose a Document\" PDF Files (*.pdf) *.pdf [answer ",
        "color: 65535,0,0 of 65535 [answer 0,128,255]",
        "dialog: 3100 select 3101=gs_two_pages_1_7.pdf",
        "note: Chosen: gs_two_pages_1_7.pdf, colour 0,128,255.",
        "tool: VORN:VORN_TestATool [activated",
        "note: The test tool was clicked at (80, 120).",
        "note: Page point (80.0, 80.0), keys shift.",
        "click: (80, 120) [handled, shift]",
        "note: The test tool dragged from (20, 60) to (140, 180): page rectangle 20.0 20.0 140.0 140.0, keys shift.",
        "move: (100, 100) [cursor set by the tool]",
        "note: Context item 2 was chosen, keys shift.",
        "layer: Blue Disc [hidden]",
        "note: VORN_TestA sees the layers change.",
        "document: layers.pdf [saved as " ,
        "snapshot: ",
        "note: VORN_TestA sees saved.pdf close.",
        "plugin: VornTestA.api [unloaded]",
    };
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = r.out.find(line, at);
        EXPECT_NE(std::string::npos, found) << "in order: " << line << "\n" << r.out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(original, ReadFile(layers)) << "the input is never written";
    // The saved document is a sound PDF with the layers.
    std::string check = "qpdf --check " + File("saved.pdf") + " > " + File("qpdf.txt") + " 2>&1";
    EXPECT_EQ(0, std::system(check.c_str())) << ReadFile(File("qpdf.txt"));
    EXPECT_NE(std::string::npos, ReadFile(File("qpdf.txt")).find("No syntax or stream encoding errors"));
    // The picture: the red square, the marker of the click drawn by the
    // plug-in over it, and no blue disc.
    UI_TestImage image;
    ASSERT_TRUE(UI_ReadTestPng(ReadFile(File("view.png")), image));
    EXPECT_EQ(800, image.width);
    EXPECT_EQ(600, image.height);
    EXPECT_EQ(0xFF0000u, image.Pixel(50, 150)) << "the red square";
    EXPECT_EQ(0x00C000u, image.Pixel(80, 120)) << "the marker at the click";
    EXPECT_EQ(0xFFFFFFu, image.Pixel(220, 120)) << "the blue disc is hidden";
    EXPECT_EQ(0xFFFFFFu, image.Pixel(400, 400)) << "beyond the page";
}

TEST_F(PDFHOST_Test, DocumentsComeToTheFrontAndSaveAsNeverReplacesAnInput) {
    Outcome r = Host({"--open", VORN_SAMPLE_PDF, "--open", Data("layers.pdf"), "--activate",
                      "gs_two_pages_1_7.pdf", "--save-as", VORN_SAMPLE_PDF, "--save-as", Data("layers.pdf"),
                      "--activate", "missing.pdf", "--snapshot", Data("layers.pdf")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(3u, CountOf(r.err, "is not replaced")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("activate missing.pdf: no open document has that title (open: "
                                            "gs_two_pages_1_7.pdf, layers.pdf)"))
        << r.err;
}

// The merge plug-in run by a user from a shell: two versions of a job
// merged through the menu item, the merge dialog answered by names and the
// file chooser, the result kept with save-as.
TEST_F(PDFHOST_Test, TwoVersionsOfAJobAreMergedAndKept) {
    if (std::string(VORN_TARVIK).empty()) GTEST_SKIP() << "the merge plug-in is not built";
    const std::string a = std::string(VORN_MERGE_DATA) + "/gs_a.pdf";
    const std::string b = std::string(VORN_MERGE_DATA) + "/gs_b.pdf";
    const std::string original = ReadFile(a);
    Outcome r = Host({"-p", VORN_TARVIK, "--strict", "--open", b, "--snapshot", File("b.png"), "--open", a,
                      "--snapshot", File("a.png"), "--answer", "file=" + b, "--answer",
                      "dialog=VORN:MergeDialog press Browse...", "--answer", "dialog=VORN:MergeDialog press Merge",
                      "--menu", "VORN_Merge:VORN:DMRG_MergeToolMenu", "--list-layers", "--layer", "Output=off",
                      "--layer", "Input gs_a.pdf=on", "--snapshot", File("merged_a.png"), "--layer",
                      "Input gs_a.pdf=off", "--layer", "Input gs_b.pdf=on", "--snapshot", File("merged_b.png"),
                      "--save-as", File("merged.pdf")},
                     {{"TMPDIR", m_folder}});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("box: ")) << "no alert:\n" << r.out;
    size_t at = 0;
    for (const char* layer : {"Input gs_b.pdf [off]", "Input gs_a.pdf [off]", "Output [on]", "Output from gs_b.pdf",
                              "Output from gs_a.pdf", "Output from Common", "Output Vorn Traps", "Discarded [off]",
                              "Discarded from gs_b.pdf", "Discarded from gs_a.pdf", "Discarded from Common",
                              "Discarded Vorn Traps"}) {
        at = r.out.find("layer: " + std::string(layer), at);
        EXPECT_NE(std::string::npos, at) << layer << "\n" << r.out;
    }
    // Kept as PDF 1.5 that qpdf finds sound; the inputs are unchanged and the
    // temporary file has gone with the document.
    const std::string merged = ReadFile(File("merged.pdf"));
    EXPECT_EQ(0u, merged.rfind("%PDF-1.5", 0));
    std::string check = "qpdf --check " + File("merged.pdf") + " > " + File("qpdf.txt") + " 2>&1";
    EXPECT_EQ(0, std::system(check.c_str())) << ReadFile(File("qpdf.txt"));
    EXPECT_EQ(original, ReadFile(a));
    // A line common to both versions is written once.
    std::string text = "pdftotext " + File("merged.pdf") + " " + File("merged.txt") + " 2>&1";
    ASSERT_EQ(0, std::system(text.c_str()));
    EXPECT_EQ(1u, CountOf(ReadFile(File("merged.txt")), "A line that stays the same in both versions."));
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_NE(".tmp", entry.path().extension().string()) << entry.path();
    // With only one input shown, the merged page looks like that input.
    for (const auto& [shown, input] : {std::pair{"merged_a.png", "a.png"}, std::pair{"merged_b.png", "b.png"}}) {
        UI_TestImage m, i;
        ASSERT_TRUE(UI_ReadTestPng(ReadFile(File(shown)), m)) << shown;
        ASSERT_TRUE(UI_ReadTestPng(ReadFile(File(input)), i)) << input;
        ASSERT_EQ(i.width, m.width);
        ASSERT_EQ(i.height, m.height);
        EXPECT_LT(DifferingChannels(m, i), m.rgb.size() / 1000) << shown << " against " << input;
    }
}

// A scripted session on the merged document: the objects unique to version B
// chosen by a box with only their layer shown, moved to Output, the move
// undone and redone, one of them (the yellow box) clicked and moved back,
// and the output made as shown and with the traps adjusted.
TEST_F(PDFHOST_Test, AMergedDocumentIsWorkedOnAndItsOutputMade) {
    if (std::string(VORN_TARVIK).empty()) GTEST_SKIP() << "the merge plug-in is not built";
    const std::string a = std::string(VORN_MERGE_DATA) + "/gs_a.pdf";
    const std::string b = std::string(VORN_MERGE_DATA) + "/gs_b.pdf";
    const std::string menu = "VORN_Merge:VORN:DMRG_Merge";
    auto output = [&](const std::string& file, const std::string& choice) {
        return std::vector<std::string>{"--answer", "file=" + File(file), "--answer",
                                        "dialog=VORN:OutputDialog press Browse...", "--answer",
                                        "dialog=VORN:OutputDialog press " + choice, "--answer",
                                        "dialog=VORN:OutputDialog press OK", "--menu", menu + "OutputMenu"};
    };
    std::vector<std::string> args = {
        "-p", VORN_TARVIK, "--strict", "--open", b, "--open", a, "--answer", "file=" + b, "--answer",
        "dialog=VORN:MergeDialog press Browse...", "--answer", "dialog=VORN:MergeDialog press Merge", "--menu",
        menu + "ToolMenu", "--layer", "Output=off", "--layer", "Discarded=on", "--layer",
        "Discarded from gs_b.pdf=on", "--drag-page", "5,5,295,195", "--snapshot", File("selected.png"), "--menu",
        menu + "AddMenu", "--menu", menu + "UndoMenu", "--menu", menu + "RedoMenu", "--layer", "Output=on",
        "--click-page", "60,87", "--menu", menu + "DiscardMenu", "--snapshot", File("chosen.png")};
    for (const auto& part : output("shown.pdf", "Apply traps exactly as shown on the Output layers"))
        args.push_back(part);
    args.push_back("--close");
    for (const auto& part : output("adjusted.pdf", "Adjust existing traps and trap new borders")) args.push_back(part);
    // The re-trapping run reports what it did.
    args.insert(args.end() - 2, {"--answer", "dialog=VORN:OutputErrorDialog press Close"});
    Outcome r = Host(args, {{"TMPDIR", m_folder}});
    EXPECT_EQ(0, r.status) << r.err << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("box: ")) << "no alert:\n" << r.out;
    // The highlight of the chosen objects over the page: the yellow box of B
    // (page 20,80 to 100,95; the view shows the page at its size) is dotted.
    UI_TestImage selected;
    ASSERT_TRUE(UI_ReadTestPng(ReadFile(File("selected.png")), selected));
    int highlight = 0;
    for (int y = 106; y < 119; ++y)
        for (int x = 21; x < 99; ++x) highlight += selected.Pixel(x, y) == 0xFFFF00u;
    EXPECT_GT(highlight, 100);
    for (const char* name : {"shown.pdf", "adjusted.pdf"}) {
        const std::string bytes = ReadFile(File(name));
        EXPECT_EQ(0u, bytes.rfind("%PDF-1.3", 0)) << name;
        EXPECT_EQ(std::string::npos, bytes.find("OCProperties")) << name;
        EXPECT_EQ(std::string::npos, bytes.find("Lumerant")) << name;
        std::string check = "qpdf --check " + File(name) + " > " + File("qpdf.txt") + " 2>&1";
        EXPECT_EQ(0, std::system(check.c_str())) << name << ReadFile(File("qpdf.txt"));
    }
    std::string text = "pdftotext " + File("shown.pdf") + " " + File("shown.txt") + " 2>&1";
    ASSERT_EQ(0, std::system(text.c_str()));
    const std::string words = ReadFile(File("shown.txt"));
    EXPECT_NE(std::string::npos, words.find("yellow.")) << "B's words were moved to Output";
    EXPECT_NE(std::string::npos, words.find("Job 4711, version 1")) << "A's stays";
    // The output page drawn by poppler: where B's yellow box was (moved back
    // to Discarded), the page's light grey shows, with its blue.
    std::string render = "pdftoppm -r 72 -f 1 -l 1 -singlefile " + File("shown.pdf") + " " + File("shown") + " 2>&1";
    ASSERT_EQ(0, std::system(render.c_str()));
    const std::string ppm = ReadFile(File("shown.ppm"));
    ASSERT_EQ(0u, ppm.rfind("P6\n300 200\n255\n", 0));
    const size_t at = 15 + (112u * 300u + 60u) * 3u;
    ASSERT_LT(at + 2, ppm.size());
    EXPECT_GT(static_cast<unsigned char>(ppm[at + 2]), 0x80u) << "no yellow box: blue is not missing there";
}

// The flows of the main job as a user runs them: a shipped session script
// run on shipped samples (Ghostscript output) in the folder that holds
// them; the saved result checked by other programs and by the host opening
// it again, and a page as a person sees it against its expected picture.
class PDFHOST_FlowTest : public PDFHOST_Test {
protected:
    // Copies the samples into the test's folder and runs the session there
    // with the plug-in; the inputs are the same bytes afterwards.
    Outcome RunSession(const std::string& plugin, const std::string& session, const std::vector<std::string>& inputs) {
        std::vector<std::string> originals;
        for (const auto& name : inputs) {
            originals.push_back(ReadFile(std::string(VORN_SAMPLES) + "/pdf/" + name));
            EXPECT_FALSE(originals.back().empty()) << name;
            std::ofstream(File(name), std::ios::binary) << originals.back();
        }
        m_cwd = m_folder;
        Outcome r = Host({"-p", plugin, "--script", std::string(VORN_SAMPLES) + "/sessions/" + session},
                         {{"TMPDIR", m_folder}});
        m_cwd.clear();
        EXPECT_EQ(std::string::npos, r.err.find("error")) << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("alert: ")) << r.out;
        for (size_t k = 0; k < inputs.size(); ++k) EXPECT_EQ(originals[k], ReadFile(File(inputs[k]))) << inputs[k];
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            EXPECT_NE(".tmp", entry.path().extension().string()) << entry.path();
        return r;
    }

    // The saved result: sound to qpdf, of that many pages, with exactly the
    // layers (name and state) when the host opens it again; its content as
    // qpdf writes it out plainly, for its report notes.
    std::string CheckSaved(const std::string& plugin, const std::string& name, int pages,
                           const std::vector<std::string>& layers) {
        EXPECT_EQ(0, Shell("qpdf --check " + File(name), File("check.txt"))) << ReadFile(File("check.txt"));
        EXPECT_EQ(0, Shell("qpdf --show-npages " + File(name), File("pages.txt")));
        EXPECT_EQ(std::to_string(pages) + "\n", ReadFile(File("pages.txt"))) << name;
        Outcome reopened = Host({"-p", plugin, "--strict", "--open", File(name), "--list-layers"});
        EXPECT_EQ(0, reopened.status) << reopened.err;
        ExpectInOrder(reopened.out, Prefixed("layer: ", layers, "\n"));
        EXPECT_EQ(layers.size(), CountOf(reopened.out, "layer: ")) << reopened.out;
        EXPECT_EQ(0, Shell("qpdf --qdf --object-streams=disable " + File(name) + " " + File("plain.pdf"),
                           File("qdf.txt")));
        return ReadFile(File("plain.pdf"));
    }

    // The picture the session took against the expected one of the test data.
    void ExpectLooksLike(const std::string& snapshot, const std::string& expectedName) {
        UI_TestImage shown, expected;
        ASSERT_TRUE(UI_ReadTestPng(ReadFile(File(snapshot)), shown)) << snapshot;
        ASSERT_TRUE(UI_ReadTestPng(ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + expectedName), expected));
        ASSERT_EQ(expected.width, shown.width);
        ASSERT_EQ(expected.height, shown.height);
        EXPECT_LT(DifferingChannels(shown, expected), shown.rgb.size() / 1000) << snapshot << " against "
                                                                               << expectedName;
    }

    static std::vector<std::string> Prefixed(const std::string& before, const std::vector<std::string>& lines,
                                             const std::string& after = std::string()) {
        std::vector<std::string> out;
        for (const auto& line : lines) out.push_back(before + line + after);
        return out;
    }

    static void ExpectInOrder(const std::string& text, const std::vector<std::string>& keys) {
        size_t at = 0;
        for (const auto& key : keys) {
            at = text.find(key, at);
            ASSERT_NE(std::string::npos, at) << key << "\n" << text;
        }
    }
};

// Merge two versions: the old one, trapped, into the new one.
TEST_F(PDFHOST_FlowTest, TheSampleJobMergesThroughTheShippedSession) {
    if (std::string(VORN_TARVIK).empty()) GTEST_SKIP() << "the merge plug-in is not built";
    Outcome r = RunSession(VORN_TARVIK, "merge.txt", {"job-v1.pdf", "job-v2.pdf"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    const std::vector<std::string> layers = {
        "Input job-v1.pdf [off]",         "Input job-v2.pdf [off]",      "Output [on]",
        "Output from job-v1.pdf [on]",    "Output from job-v2.pdf [on]", "Output from Common [on]",
        "Output Vorn Traps [on]",         "Discarded [off]",             "Discarded from job-v1.pdf [on]",
        "Discarded from job-v2.pdf [on]", "Discarded from Common [on]",  "Discarded Vorn Traps [on]"};
    // The dialog answered, the layers of a merge with a trapped version, the
    // result kept, the old version's layer shown alone.
    std::vector<std::string> keys = {"file: open \"Vorn Merge Documents\"", "dialog: 1100 [ended with 1106]"};
    for (const auto& key : Prefixed("layer: ", layers)) keys.push_back(key);
    keys.push_back("[saved as " + File("merged.pdf") + "]");
    keys.push_back("layer: Input job-v1.pdf [shown]");
    keys.push_back("snapshot: " + File("merged-input-job-v1.png") + " [merged.pdf, page 1, 800 x 600]");
    ExpectInOrder(r.out, keys);
    // Each page carries its report note with the counts of the merge.
    const std::string plain = CheckSaved(VORN_TARVIK, "merged.pdf", 2, layers);
    for (const char* note : {"3 discarded objects from 'job-v1.pdf'.", "3 unique objects from 'job-v2.pdf'.",
                             "13 common objects.", "1 trap discarded.", "16 common objects."})
        EXPECT_EQ(1u, CountOf(plain, note)) << note;
    EXPECT_EQ(2u, CountOf(plain, "Processing Details"));
    ExpectLooksLike("merged-input-job-v1.png", "merged_input_job_v1.png");
}

// Create the output of the merged job: as shown, and with the existing traps
// adjusted and the new borders trapped. Both are PDF 1.3 without the merge's
// layers or report notes; the re-trapped one carries the new traps, and its
// run lists its messages.
TEST_F(PDFHOST_FlowTest, TheMergedSampleJobIsOutputAsShownAndRetrapped) {
    if (std::string(VORN_TARVIK).empty()) GTEST_SKIP() << "the merge plug-in is not built";
    Outcome merged = RunSession(VORN_TARVIK, "merge.txt", {"job-v1.pdf", "job-v2.pdf"});
    ASSERT_EQ(0, merged.status) << merged.out << merged.err;
    Outcome shown = RunSession(VORN_TARVIK, "output-as-shown.txt", {});
    ASSERT_EQ(0, shown.status) << shown.out << shown.err;
    ExpectInOrder(shown.out, {"dialog: 1200 press 1204", "dialog: 1200 [ended with 1207]",
                              "document: output-as-shown.pdf [opened]"});
    Outcome adjusted = RunSession(VORN_TARVIK, "output-adjusted.txt", {});
    ASSERT_EQ(0, adjusted.status) << adjusted.out << adjusted.err;
    // The messages are shown to the user one a line: page 1 got new traps.
    ExpectInOrder(adjusted.out, {"dialog: 1200 press 1205", "dialog: 1200 [ended with 1207]",
                                 "document: output-adjusted.pdf [opened]", "dialog: 1300 \"Merge Output Messages\"",
                                 "dialog: 1300 item 1303: I  page 1 : "});
    EXPECT_NE(std::string::npos, adjusted.out.find("new traps were created.")) << adjusted.out;
    std::map<std::string, size_t> sizes;
    for (const char* name : {"output-as-shown.pdf", "output-adjusted.pdf"}) {
        EXPECT_EQ(0u, ReadFile(File(name)).rfind("%PDF-1.3", 0)) << name;
        const std::string plain = CheckSaved(VORN_TARVIK, name, 2, {});
        EXPECT_EQ(0u, CountOf(plain, "OCProperties")) << name;
        EXPECT_EQ(0u, CountOf(plain, "Lumerant")) << name;
        EXPECT_EQ(0u, CountOf(plain, "Processing Details")) << name;
        sizes[name] = plain.size();
    }
    EXPECT_GT(sizes["output-adjusted.pdf"], sizes["output-as-shown.pdf"]) << "the new borders were trapped";
}

// Compare two versions by objects: what only one version has, and the
// outlines of the differences.
TEST_F(PDFHOST_FlowTest, TheSampleJobComparesByObjectsThroughTheShippedSession) {
    if (std::string(VORN_SELMOR).empty()) GTEST_SKIP() << "the compare plug-in is not built";
    Outcome r = RunSession(VORN_SELMOR, "compare-objects.txt", {"job-v1.pdf", "job-v2.pdf"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    const std::vector<std::string> layers = {"Unique to job-v1.pdf [on]", "Unique to job-v2.pdf [on]", "Common [off]",
                                             "Object Differences [on]"};
    std::vector<std::string> keys = {"dialog: 1100 press 1109", "dialog: 1100 [ended with 1114]"};
    for (const auto& key : Prefixed("layer: ", layers)) keys.push_back(key);
    keys.push_back("[saved as " + File("compare-objects.pdf") + "]");
    keys.push_back("snapshot: " + File("compare-objects-page1.png") + " [compare-objects.pdf, page 1, 800 x 600]");
    ExpectInOrder(r.out, keys);
    const std::string plain = CheckSaved(VORN_SELMOR, "compare-objects.pdf", 2, layers);
    // The report notes as qpdf writes their strings (parentheses escaped):
    // the old version's trap counts as one of its unique objects.
    for (const char* note : {"4 unique object\\(s\\) in 'job-v1.pdf'.", "3 unique object\\(s\\) in 'job-v2.pdf'.",
                             "13 common object\\(s\\).", "All objects are common."})
        EXPECT_EQ(1u, CountOf(plain, note)) << note;
    EXPECT_EQ(2u, CountOf(plain, "Processing Details"));
    ExpectLooksLike("compare-objects-page1.png", "compare_objects_page1.png");
}

// The plain sub-commands on the shipped samples, run in a folder that holds
// copies of them, as a user runs them on their own files.
class PDFHOST_SubcommandTest : public PDFHOST_FlowTest {
protected:
    void SetUp() override {
        PDFHOST_FlowTest::SetUp();
        if (IsSkipped()) return;
        if (std::string(VORN_TARVIK).empty() || std::string(VORN_SELMOR).empty())
            GTEST_SKIP() << "the plug-ins are not built";
        for (const char* name : {"job-v1.pdf", "job-v2.pdf", "inks-a.pdf", "inks-b.pdf"}) {
            m_samples[name] = ReadFile(std::string(VORN_SAMPLES) + "/pdf/" + name);
            std::ofstream(File(name), std::ios::binary) << m_samples[name];
        }
    }

    // pdfhost in the test's folder, with the plug-ins of the build found
    // by their names beside it; temporary files go to the test's folder.
    Outcome Sub(const std::vector<std::string>& args) {
        m_cwd = m_folder;
        Outcome r = Host(args, {{"TMPDIR", m_folder}});
        m_cwd.clear();
        return r;
    }

    // A sub-command started in the test's folder and sent the signals, in
    // order, once it shows progress on standard error (not sent when it ends
    // before). The run is stopped while its standard error is read and the
    // first signal goes, so that `errAtSignal` is what it had written when
    // that signal came, however busy the machine.
    struct Interrupted {
        Outcome outcome;
        bool sent = false;
        std::string errAtSignal;
    };
    Interrupted InterruptOnceProgressShows(const std::vector<std::string>& args, const std::vector<int>& signals) {
        m_cwd = m_folder;
        pid_t pid = Start(args, {{"TMPDIR", m_folder}});
        m_cwd.clear();
        Interrupted r;
        int status = 0;
        while (ReadFile(File("stderr")).find("pdfhost: progress: ") == std::string::npos) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                r.outcome = Ended(status);
                return r;
            }
            ::usleep(50000);
        }
        ::kill(pid, SIGSTOP);
        if (::waitpid(pid, &status, WUNTRACED) == pid && !WIFSTOPPED(status)) {
            r.outcome = Ended(status);  // it ended before it could be stopped
            return r;
        }
        r.errAtSignal = ReadFile(File("stderr"));
        for (size_t i = 0; i < signals.size(); ++i) {
            ::kill(pid, signals[i]);
            if (i == 0) ::kill(pid, SIGCONT);
        }
        r.sent = true;
        r.outcome = Wait(pid);
        return r;
    }

    // The inputs unchanged; no staging folder or temporary file left over.
    void ExpectClean() {
        for (const auto& [name, bytes] : m_samples) EXPECT_EQ(bytes, ReadFile(File(name))) << name;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(0u, name.rfind(".pdfhost-", 0)) << name;
            EXPECT_NE(".tmp", entry.path().extension().string()) << name;
        }
    }

    // The left edges of a word on page 1 of a PDF, as pdftotext finds it.
    std::vector<double> WordLeft(const std::string& name, const std::string& word) {
        EXPECT_EQ(0, Shell("pdftotext -f 1 -l 1 -bbox " + File(name) + " " + File("words.html"), File("words.txt")));
        const std::string html = ReadFile(File("words.html"));
        std::vector<double> lefts;
        std::regex pattern("<word xMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
        for (std::sregex_iterator it(html.begin(), html.end(), pattern), end; it != end; ++it)
            lefts.push_back(std::stod((*it)[1].str()));
        return lefts;
    }

    std::map<std::string, std::string> m_samples;
};

TEST_F(PDFHOST_SubcommandTest, BadUsageIsRefusedBeforeAnythingRuns) {
    std::ofstream(File("opens.txt")) << "page 1\nopen other.pdf\n";
    std::ofstream(File("loads.txt")) << "plugin Tarvik\n";
    // Each refusal is said first, on a line of its own, before the usage.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"merge", "job-v1.pdf", "job-v2.pdf"}, "merge needs -o FILE, the file to write"},
        {{"merge", "job-v1.pdf", "-o", "m.pdf"}, "merge takes two input files, not 1"},
        {{"compare", "job-v1.pdf", "job-v2.pdf", "inks-a.pdf", "-o", "r.pdf"}, "compare takes two input files, not 3"},
        {{"output", "job-v1.pdf", "job-v2.pdf", "-o", "f.pdf"}, "output takes one input file, not 2"},
        {{"merge", "job-v1.pdf", "job-v2.pdf", "-o", "m.pdf", "--frobnicate"}, "unknown option --frobnicate of merge"},
        {{"merge", "job-v1.pdf", "job-v2.pdf", "-o", "m.pdf", "--inks"}, "--inks is not an option of merge"},
        {{"merge", "job-v1.pdf", "job-v2.pdf", "-o", "m.pdf", "--traps=adjust"}, "--traps is not an option of merge"},
        {{"output", "job-v1.pdf", "-o", "f.pdf", "--traps", "sideways"},
         "--traps takes as-shown or adjust, not \"sideways\""},
        {{"output", "job-v1.pdf", "-o", "f.pdf", "--keep="}, "--keep takes a, b, all-shown or a script file"},
        {{"output", "job-v1.pdf", "-o", "f.pdf", "--keep", "/no/such/script"}, "cannot read the script /no/such/script"},
        {{"output", "job-v1.pdf", "-o", "f.pdf", "--keep", "opens.txt"},
         "opens.txt: a --keep script works on the merged document: no open"},
        {{"output", "job-v1.pdf", "-o", "f.pdf", "--keep", "loads.txt"}, "loads.txt: a --keep script loads no plug-in"},
        {{"compare", "job-v1.pdf", "job-v2.pdf", "-o", "./job-v2.pdf"},
         "-o ./job-v2.pdf is the input job-v2.pdf; it is never written"},
        {{"compare", "job-v1.pdf", "job-v2.pdf", "--png"}, "--png needs an argument"},
        {{"compare", "job-v1.pdf", "job-v2.pdf", "-o", "r.pdf", "--png="}, "--png takes a folder"},
        {{"compare", "job-v1.pdf", "job-v2.pdf", "-o", "r.pdf", "--password=a", "--password", "b"},
         "one password serves every input: give it once"},
    };
    for (const auto& [args, said] : bad) {
        Outcome r = Sub(args);
        EXPECT_EQ(2, r.status) << args.back() << "\n" << r.err;
        const std::string usage = "\nUsage: pdfhost merge OLD.pdf NEW.pdf -o MERGED.pdf";
        EXPECT_EQ(0u, r.err.find("pdfhost: " + said + usage)) << r.err;
        EXPECT_EQ("", r.out);
    }
    ExpectClean();
    Outcome help = Sub({"compare", "--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("Exit status: compare 0 when the documents do not differ"));
}

// Merge: the merged document written whole, with its layers named after the
// inputs, progress on stderr (not a terminal) as plain lines.
TEST_F(PDFHOST_SubcommandTest, MergeWritesTheMergedDocument) {
    Outcome r = Sub({"merge", "job-v1.pdf", "job-v2.pdf", "-o", "merged.pdf"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("merged.pdf: 2 pages\n", r.out);
    EXPECT_EQ(std::string::npos, r.err.find("error")) << r.err;
    CheckSaved(VORN_TARVIK, "merged.pdf", 2,
               {"Input job-v1.pdf [off]", "Input job-v2.pdf [off]", "Output [on]", "Output from job-v1.pdf [on]",
                "Output from job-v2.pdf [on]", "Output from Common [on]", "Output Vorn Traps [on]", "Discarded [off]",
                "Discarded from job-v1.pdf [on]", "Discarded from job-v2.pdf [on]", "Discarded from Common [on]",
                "Discarded Vorn Traps [on]"});
    ExpectClean();
}

// Inputs that carry Heidelberg traps: the merge dialog asks whether to go
// on; the run goes on (the user asked for the merge) and tells the question
// as a warning, with the answer, even when quiet. Without such traps nothing
// is asked and the answer is not left over.
TEST_F(PDFHOST_SubcommandTest, MergeOfTrappedInputsGoesOnWithAWarning) {
    const std::string trapped = ReadFile(std::string(VORN_PDFHOST_DATA) + "/hdag.pdf");
    for (const char* name : {"trapped-a.pdf", "trapped-b.pdf"}) {
        std::ofstream(File(name), std::ios::binary) << trapped;
        m_samples[name] = trapped;
    }
    for (const bool quiet : {false, true}) {
        std::vector<std::string> args = {"merge", "trapped-a.pdf", "trapped-b.pdf", "-o", "merged.pdf"};
        if (quiet) args.push_back("-q");
        Outcome r = Sub(args);
        ASSERT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ(quiet ? "" : "merged.pdf: 2 pages\n", r.out);
        EXPECT_NE(std::string::npos,
                  r.err.find("pdfhost: warning: merge said: Both input files contain Heidelberg traps that may not "
                             "be correct after merging. Do you want to continue? (answered Yes)"))
            << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("error")) << r.err;
        CheckSaved(VORN_TARVIK, "merged.pdf", 2,
                   {"Input trapped-a.pdf [off]", "Input trapped-b.pdf [off]", "Output [on]",
                    "Output from trapped-a.pdf [on]", "Output from trapped-b.pdf [on]", "Output from Common [on]",
                    "Discarded [off]", "Discarded from trapped-a.pdf [on]", "Discarded from trapped-b.pdf [on]",
                    "Discarded from Common [on]"});
    }
    Outcome untrapped = Sub({"merge", "job-v1.pdf", "job-v2.pdf", "-o", "untrapped.pdf"});
    ASSERT_EQ(0, untrapped.status) << untrapped.out << untrapped.err;
    EXPECT_EQ(std::string::npos, untrapped.err.find("warning")) << untrapped.err;
    ExpectClean();
}

// A run that fails (two documents of different page counts: the merge
// dialog refuses them) leaves an existing file at -o as it was, and nothing
// else.
TEST_F(PDFHOST_SubcommandTest, AFailedRunLeavesTheOutputFileAsItWas) {
    std::ofstream(File("merged.pdf"), std::ios::binary) << "the user's own file";
    Outcome r = Sub({"merge", "job-v1.pdf", "inks-a.pdf", "-o", "merged.pdf"});
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("pdfhost: error:")) << r.err;
    EXPECT_EQ("the user's own file", ReadFile(File("merged.pdf")));
    Outcome missing = Sub({"output", "nothere.pdf", "-o", "final.pdf"});
    EXPECT_EQ(1, missing.status) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(File("final.pdf")));
    // A file merged with itself, named by the same relative path twice: the
    // merge dialog refuses it as it does a file chosen twice by Browse.
    Outcome self = Sub({"merge", "job-v1.pdf", "job-v1.pdf", "-o", "self.pdf"});
    EXPECT_EQ(1, self.status) << self.out << self.err;
    EXPECT_NE(std::string::npos, (self.out + self.err).find("merged with itself")) << self.out << self.err;
    EXPECT_FALSE(std::filesystem::exists(File("self.pdf")));
    ExpectClean();
}

// Output with --keep: all of the old version (its "NEW" stands at the
// right of the title) or all of the new one, with the traps adjusted; the
// run's messages on stderr.
TEST_F(PDFHOST_SubcommandTest, OutputKeepsAllOfOneVersion) {
    std::ofstream(File("merged.pdf"), std::ios::binary)
        << ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf");
    Outcome a = Sub({"output", "merged.pdf", "-o", "final-a.pdf", "--keep", "a"});
    ASSERT_EQ(0, a.status) << a.out << a.err;
    Outcome b = Sub({"output", "merged.pdf", "--keep=b", "--traps", "adjust", "-o", "final-b.pdf"});
    ASSERT_EQ(0, b.status) << b.out << b.err;
    EXPECT_NE(std::string::npos, b.err.find("page 1 :")) << "the re-trapping run's messages:\n" << b.err;
    for (const char* name : {"final-a.pdf", "final-b.pdf"}) {
        EXPECT_EQ(0u, ReadFile(File(name)).rfind("%PDF-1.3", 0)) << name;
        const std::string plain = CheckSaved(VORN_TARVIK, name, 2, {});
        EXPECT_EQ(0u, CountOf(plain, "Processing Details")) << name;
    }
    EXPECT_EQ(std::vector<double>{250.0}, WordLeft("final-a.pdf", "NEW"));
    EXPECT_EQ(std::vector<double>{210.0}, WordLeft("final-b.pdf", "NEW"));
    // The merged document is an input: never written.
    EXPECT_EQ(ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf"), ReadFile(File("merged.pdf")));
    ExpectClean();
}

// Output with --keep prints what the kept version prints, as poppler draws
// both (50 dpi): a form painted whole (a transparency group) only in one
// version, text in a font neither embedded nor installed, and a printing
// stamp moved while the page content stays (the compare then differs, with
// its warning that annotations are not compared), and an ink whose tint
// transform cannot give its colour (the merge warns and goes on).
TEST_F(PDFHOST_SubcommandTest, OutputKeepsWhatTheKeptVersionPrints) {
    struct Case {
        const char* a;
        const char* b;
    };
    const Case cases[] = {{"group_form_a.pdf", "group_form_b.pdf"},
                          {"group_form_b.pdf", "group_form_a.pdf"},
                          {"cid_text_a.pdf", "cid_text_b.pdf"},
                          {"sky_blue_tint.pdf", "sky_blue_tint_narrow.pdf"},
                          {"stamp_a.pdf", "stamp_b.pdf"}};  // last: compared below
    // A page as pdftoppm writes it (binary PPM: "P6 width height 255" and the RGB bytes).
    auto render = [&](const std::string& pdf, const std::string& stem) {
        EXPECT_EQ(0, Shell("pdftoppm -r 50 -singlefile " + pdf + " " + File(stem), File("pdftoppm.txt")));
        const std::string bytes = ReadFile(File(stem + ".ppm"));
        std::istringstream header(bytes);
        std::string magic;
        int maximum = 0;
        UI_TestImage image;
        header >> magic >> image.width >> image.height >> maximum;
        EXPECT_EQ("P6", magic) << pdf;
        const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3;
        const auto at = static_cast<size_t>(header.tellg()) + 1;
        if (magic == "P6" && bytes.size() >= at + size) image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        std::ofstream(File("old.pdf"), std::ios::binary) << ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + c.a);
        std::ofstream(File("new.pdf"), std::ios::binary) << ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + c.b);
        std::filesystem::remove(File("merged.pdf"));
        Outcome merged = Sub({"merge", "old.pdf", "new.pdf", "-o", "merged.pdf"});
        ASSERT_EQ(0, merged.status) << merged.out << merged.err;
        if (std::string(c.a).rfind("sky_blue", 0) == 0) {
            // An ink whose tint transform gives 3 values for DeviceCMYK: left
            // out of the trap colorants, said for each input's page.
            for (const char* input : {"old.pdf", "new.pdf"})
                EXPECT_EQ(1u, CountOf(merged.err, std::string("pdfhost: warning: merge: page 1: '") + input +
                                                      "' holds damaged objects, read as well as possible (ink Sky "
                                                      "Blue left out of the trap colorants: its tint transform gives "
                                                      "3 values for DeviceCMYK): check the merged page against it."))
                    << merged.err;
            // Output as shown: what the new version prints.
            Outcome r = Sub({"output", "merged.pdf", "-o", "shown-all.pdf"});
            ASSERT_EQ(0, r.status) << r.out << r.err;
            const UI_TestImage shown = render(File("shown-all.pdf"), "shown"),
                               expected = render(File("new.pdf"), "expected");
            ASSERT_EQ(expected.rgb.size(), shown.rgb.size());
            EXPECT_EQ(0u, DifferingChannels(shown, expected));
            std::filesystem::remove(File("shown-all.pdf"));
        }
        for (const char* keep : {"a", "b"}) {
            const std::string kept = std::string("kept-") + keep + ".pdf";
            std::filesystem::remove(File(kept));
            Outcome r = Sub({"output", "merged.pdf", "-o", kept, "--keep", keep});
            ASSERT_EQ(0, r.status) << r.out << r.err;
            const UI_TestImage shown = render(File(kept), "shown"),
                               expected = render(File(*keep == 'a' ? "old.pdf" : "new.pdf"), "expected");
            ASSERT_EQ(expected.rgb.size(), shown.rgb.size());
            EXPECT_EQ(0u, DifferingChannels(shown, expected)) << "--keep " << keep;
        }
    }
    Outcome compared = Sub({"compare", "old.pdf", "new.pdf", "-o", "compared.pdf"});
    EXPECT_EQ(1, compared.status) << compared.out << compared.err;
    EXPECT_NE(std::string::npos, compared.out.find("differ\n")) << compared.out;
    EXPECT_NE(std::string::npos,
              compared.err.find("pdfhost: warning: compare: page 1: The inputs print different annotations on this "
                                "page; annotations are not compared."))
        << compared.err;
}

// Output of a merged document without trap information (the two ink
// samples carry none): the dialog greys the choice of traps, so the default
// run outputs it as OK does, and asking to adjust traps fails and writes
// nothing.
TEST_F(PDFHOST_SubcommandTest, OutputOfADocumentWithoutTrapInformation) {
    Outcome merged = Sub({"merge", "inks-a.pdf", "inks-b.pdf", "-o", "merged.pdf"});
    ASSERT_EQ(0, merged.status) << merged.out << merged.err;
    Outcome shown = Sub({"output", "merged.pdf", "-o", "final.pdf"});
    ASSERT_EQ(0, shown.status) << shown.out << shown.err;
    CheckSaved(VORN_TARVIK, "final.pdf", 1, {});
    Outcome adjust = Sub({"output", "merged.pdf", "-o", "adjusted.pdf", "--traps", "adjust"});
    EXPECT_EQ(1, adjust.status) << adjust.out << adjust.err;
    EXPECT_EQ(0u, adjust.err.rfind("pdfhost: error: merged.pdf has no trap information", 0)) << adjust.err;
    EXPECT_NE(std::string::npos, adjust.err.find("leave out --traps adjust")) << adjust.err;
    EXPECT_EQ(std::string::npos, adjust.err.find("1205")) << adjust.err;
    EXPECT_FALSE(std::filesystem::exists(File("adjusted.pdf")));
    ExpectClean();
}

// Output with a selection script of the user's: everything shown, the
// Discarded layer included, selected with a box and moved to Output, so
// that both versions' "NEW" go to press.
TEST_F(PDFHOST_SubcommandTest, OutputRunsTheUsersSelectionScriptFirst) {
    std::ofstream(File("merged.pdf"), std::ios::binary)
        << ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf");
    std::ofstream(File("all.txt")) << "# everything to Output\n"
                                      "layer Discarded=on\n"
                                      "tool VORN:DMRG_Merge\n"
                                      "drag-page -10,-10,400,300\n"
                                      "menu VORN_Merge:VORN:DMRG_MergeAddMenu\n";
    Outcome r = Sub({"output", "merged.pdf", "-o", "final.pdf", "--keep", "all.txt"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    std::vector<double> lefts = WordLeft("final.pdf", "NEW");
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ((std::vector<double>{210.0, 250.0}), lefts);
    ExpectClean();
}

// A selection script that goes from page to page: the line names the page
// it is on; selections made on two pages before the output leave nothing
// behind that fails the quit.
TEST_F(PDFHOST_SubcommandTest, OutputSelectionScriptShowsItsPage) {
    std::ofstream(File("merged.pdf"), std::ios::binary)
        << ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf");
    std::ofstream(File("pages.txt")) << "tool VORN:DMRG_Merge\n"
                                        "page 1\n"
                                        "drag-page -10,-10,400,300\n"
                                        "page 2\n"
                                        "drag-page -10,-10,400,300\n";
    Outcome r = Sub({"output", "merged.pdf", "-o", "final.pdf", "--keep", "pages.txt"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("error")) << r.err;
    const size_t first = r.err.find("pdfhost: progress: Keeping pages.txt: page 1 of 2\n");
    EXPECT_NE(std::string::npos, first) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("pdfhost: progress: Keeping pages.txt: page 2 of 2\n", first)) << r.err;
    CheckSaved(VORN_TARVIK, "final.pdf", 2, {});
    ExpectClean();
}

// The README's example of a --keep script, as it stands there, run as the
// README says: its commands select without naming the merge tool, which the
// run selects itself (as for --keep a and b), so that both versions' "NEW"
// go to press.
TEST_F(PDFHOST_SubcommandTest, TheReadmesKeepScriptRuns) {
    std::ofstream(File("merged.pdf"), std::ios::binary)
        << ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf");
    std::istringstream readme(ReadFile(std::string(VORN_SAMPLES) + "/../README.md"));
    std::string line, script, command;
    bool in = false;
    while (std::getline(readme, line)) {
        if (line.rfind("    # keep.txt", 0) == 0) in = true;
        if (in && line.rfind("    ", 0) != 0) in = false;
        if (in) script += line.substr(4) + "\n";
        if (const size_t at = line.find("pdfhost output merged.pdf -o final.pdf --keep keep.txt");
            at != std::string::npos && command.empty())
            command = line.substr(at);
    }
    ASSERT_NE("", script) << "the README shows no keep.txt";
    EXPECT_EQ(std::string::npos, script.find("tool ")) << script;
    ASSERT_NE("", command) << "the README does not say how to run it";
    std::ofstream(File("keep.txt")) << script;
    Outcome r = Sub({"output", "merged.pdf", "-o", "final.pdf", "--keep", "keep.txt"});
    ASSERT_EQ(0, r.status) << script << r.out << r.err;
    std::vector<double> lefts = WordLeft("final.pdf", "NEW");
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ((std::vector<double>{210.0, 250.0}), lefts);
    ExpectClean();
}

// Compare exits as diff and cmp do: 1 for the sample pair (with previews of
// the result's pages), 0 for a file against a copy of itself, 2 when an
// input is missing.
TEST_F(PDFHOST_SubcommandTest, CompareExitsAsDiffDoes) {
    Outcome r = Sub({"compare", "job-v1.pdf", "job-v2.pdf", "-o", "result.pdf", "--png", "previews"});
    ASSERT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("job-v1.pdf and job-v2.pdf differ\n")) << r.out;
    CheckSaved(VORN_SELMOR, "result.pdf", 2,
               {"Unique to job-v1.pdf [on]", "Unique to job-v2.pdf [on]", "Common [off]", "Object Differences [on]"});
    for (const char* png : {"previews/result-page-1.png", "previews/result-page-2.png"}) {
        UI_TestImage page;
        ASSERT_TRUE(UI_ReadTestPng(ReadFile(File(png)), page)) << png;
        // 360 x 240 points at 50 dpi.
        EXPECT_EQ(250, page.width);
        EXPECT_EQ(167, page.height);
    }
    EXPECT_FALSE(std::filesystem::exists(File("previews/result-page-3.png")));

    std::ofstream(File("copy.pdf"), std::ios::binary) << m_samples["job-v1.pdf"];
    Outcome same = Sub({"compare", "-q", "job-v1.pdf", "copy.pdf", "-o", "same.pdf"});
    EXPECT_EQ(0, same.status) << same.err;
    EXPECT_EQ("", same.out);
    EXPECT_EQ(std::string::npos, same.err.find("progress")) << same.err;
    EXPECT_EQ(0, Shell("qpdf --check " + File("same.pdf"), File("check.txt")));

    Outcome missing = Sub({"compare", "job-v1.pdf", "nothere.pdf", "-o", "none.pdf"});
    EXPECT_EQ(2, missing.status);
    EXPECT_NE(std::string::npos, missing.err.find("nothere.pdf")) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(File("none.pdf")));
    ExpectClean();
}

// Pairs whose edits lie in a mesh's data or place, an image's palette or
// soft mask, or in which layer is on, as a user compares and merges them:
// each pair differs, and a JPEG 2000 image without depth and colour space in
// its dictionary is compared, merged and kept like any other. The pairs are
// the merge tests' fixtures.
TEST_F(PDFHOST_SubcommandTest, EditsInMeshesImagesAndLayersAreDifferences) {
    const std::string data = std::string(VORN_SAMPLES) + "/../mergelib/tests/data/";
    for (const char* name : {"mesh_type4_a.pdf", "mesh_type4_b.pdf", "mesh_type6_a.pdf", "mesh_type6_b.pdf",
                             "mesh_type7_a.pdf", "mesh_type7_b.pdf", "image_palette_a.pdf", "image_palette_b.pdf",
                             "image_smask_a.pdf", "image_smask_b.pdf", "jpx_a.pdf", "jpx_b.pdf",
                             "hidden_layer_old.pdf", "hidden_layer_new.pdf", "hidden_layer_new_on.pdf"})
        std::ofstream(File(name), std::ios::binary) << ReadFile(data + name);
    const struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"mesh_type4_a.pdf", "mesh_type4_b.pdf"}, 1},
        {{"mesh_type6_a.pdf", "mesh_type6_b.pdf"}, 1},
        {{"mesh_type7_a.pdf", "mesh_type7_b.pdf"}, 1},
        {{"image_palette_a.pdf", "image_palette_b.pdf"}, 1},
        {{"image_smask_a.pdf", "image_smask_b.pdf"}, 1},
        {{"jpx_a.pdf", "jpx_b.pdf"}, 0},
        {{"hidden_layer_new.pdf", "hidden_layer_new_on.pdf"}, 1},
        {{"--inks", "hidden_layer_new.pdf", "hidden_layer_new_on.pdf"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"compare", "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "result.pdf"});
        Outcome r = Sub(args);
        EXPECT_EQ(c.status, r.status) << c.args.back() << "\n" << r.out << r.err;
    }
    // Kept whole, either version: the JPEG 2000 page and the page of the
    // layer that is off (whose words print in neither).
    for (const char* pair : {"jpx", "hidden_layer"}) {
        const std::string a = std::string(pair) + (pair == std::string("jpx") ? "_a.pdf" : "_old.pdf");
        const std::string b = std::string(pair) + (pair == std::string("jpx") ? "_b.pdf" : "_new.pdf");
        Outcome merged = Sub({"merge", "-q", a, b, "-o", "merged.pdf"});
        ASSERT_EQ(0, merged.status) << pair << "\n" << merged.err;
        for (const char* keep : {"a", "b"}) {
            Outcome kept = Sub({"output", "-q", "merged.pdf", "--keep", keep, "-o", "kept.pdf"});
            ASSERT_EQ(0, kept.status) << pair << " " << keep << "\n" << kept.err;
            EXPECT_EQ(0, Shell("pdftotext " + File("kept.pdf") + " -", File("kept.txt")));
            EXPECT_EQ(std::string::npos, ReadFile(File("kept.txt")).find("HIDDEN")) << pair << " " << keep;
        }
    }
    ExpectClean();
}

// The compare by inks: the layer of the ink that differs.
TEST_F(PDFHOST_SubcommandTest, CompareByInksWritesALayerPerInkThatDiffers) {
    Outcome r = Sub({"compare", "--inks", "inks-a.pdf", "inks-b.pdf", "-o", "inks.pdf"});
    ASSERT_EQ(1, r.status) << r.out << r.err;
    Outcome reopened = Host({"-p", VORN_SELMOR, "--open", File("inks.pdf"), "--list-layers"});
    EXPECT_NE(std::string::npos, reopened.out.find("layer: Ink Differences [on]")) << reopened.out;
    EXPECT_NE(std::string::npos, reopened.out.find("layer: Black (")) << reopened.out;
    ExpectClean();
}

// A long compare by inks (pages ten times the label's size) shows its
// progress as plain lines when standard error is no terminal; Ctrl-C once
// it shows cancels the run: status 130, no result, no temporary file.
TEST_F(PDFHOST_SubcommandTest, CtrlCCancelsALongRunOnceItsProgressShows) {
    for (const char* name : {"big-inks-a.pdf", "big-inks-b.pdf"}) {
        m_samples[name] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + name);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    const Interrupted run = InterruptOnceProgressShows(
        {"compare", "--inks", "big-inks-a.pdf", "big-inks-b.pdf", "-o", "cancelled.pdf"}, {SIGINT});
    const Outcome& cancelled = run.outcome;
    ASSERT_TRUE(run.sent) << "no progress was shown:\n" << cancelled.err;
    EXPECT_EQ(130, cancelled.status) << cancelled.err;
    // Plain lines, not a line drawn again in place.
    EXPECT_EQ(std::string::npos, cancelled.err.find('\r')) << cancelled.err;
    EXPECT_NE(std::string::npos, cancelled.err.find("pdfhost: interrupted")) << cancelled.err;
    EXPECT_FALSE(std::filesystem::exists(File("cancelled.pdf")));
    ExpectClean();
}

// A PDF of many pages, each a few filled boxes and a line of text (the
// variant moves one box on every page), with its cross-reference table.
std::string LongPdf(int pages, int variant) {
    std::vector<std::string> objects;  // object k + 1
    std::string kids;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("");  // the page tree, once the kids are known
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        std::string content = "0 0 1 0 k 36 600 200 90 re f 0 1 0 0 k " + std::to_string(236 + (i % 7) * variant) +
                              " 600 90 90 re f 0 0 0 1 k BT /F1 12 Tf 54 500 Td (Page " + std::to_string(i + 1) +
                              " of the long document) Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    return HOST_MakePdf(objects);
}

// A long compare by objects ends soon after SIGTERM (it is seen between
// pages as well as while page contents are read), with status 130 and
// nothing left behind: it shows no progress after the signal beyond the end
// of the page it was on (a page may finish a tenth of the way), where a
// compare that ran on to its end would show every tenth up to 100%.
TEST_F(PDFHOST_SubcommandTest, ALongCompareEndsSoonAfterSigterm) {
    for (int variant : {0, 1}) {
        const std::string name = variant ? "long-b.pdf" : "long-a.pdf";
        m_samples[name] = LongPdf(1500, variant);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    const Interrupted run =
        InterruptOnceProgressShows({"compare", "long-a.pdf", "long-b.pdf", "-o", "stopped.pdf"}, {SIGTERM});
    const Outcome& stopped = run.outcome;
    ASSERT_TRUE(run.sent) << "no progress was shown:\n" << stopped.err;
    EXPECT_EQ(130, stopped.status) << stopped.err;
    EXPECT_LE(CountOf(stopped.err, "pdfhost: progress: "), CountOf(run.errAtSignal, "pdfhost: progress: ") + 1)
        << "before the signal:\n" << run.errAtSignal << "at the end:\n" << stopped.err;
    EXPECT_NE(std::string::npos, stopped.err.find("pdfhost: interrupted")) << stopped.err;
    EXPECT_FALSE(std::filesystem::exists(File("stopped.pdf")));
    ExpectClean();
}

// A page read only in part (a colour space over a damaged one, which the
// compare paints as well as it can) is no "do not differ": its reason is
// told as a warning, also under -q, and the compare ends with status 2; a
// difference found elsewhere still makes it 1.
TEST_F(PDFHOST_SubcommandTest, ACompareOfPagesReadOnlyInPartSaysWhy) {
    auto page = [&](const std::string& name, const std::string& alternate, int x) {
        const std::string content = "/C cs 1 sc " + std::to_string(x) + " 20 100 100 re f";
        std::ofstream(File(name), std::ios::binary) << HOST_MakePdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /ColorSpace << /C [/DeviceN "
             "[/Magenta] " + alternate + " << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >> "
             ">> /Contents 4 0 R >>",
             HOST_Stream(content)});
    };
    page("good.pdf", "/DeviceCMYK", 20);
    page("damaged.pdf", "/DeviceCMYX", 20);
    page("moved.pdf", "/DeviceCMYX", 40);
    const std::string warning = "pdfhost: warning: compare: page 1: 'damaged.pdf' holds damaged objects";
    for (const char* quiet : {"", "-q"}) {
        std::vector<std::string> args = {"compare", "good.pdf", "damaged.pdf", "-o", "part.pdf"};
        if (*quiet) args.push_back(quiet);
        Outcome r = Sub(args);
        EXPECT_EQ(2, r.status) << quiet << r.out << r.err;
        EXPECT_NE(std::string::npos, r.err.find(warning)) << quiet << r.err;
        if (!*quiet) {
            EXPECT_NE(std::string::npos,
                      r.out.find("good.pdf and damaged.pdf do not differ where they could be compared")) << r.out;
        }
        EXPECT_TRUE(std::filesystem::exists(File("part.pdf")));
    }
    Outcome moved = Sub({"compare", "good.pdf", "moved.pdf", "-o", "moved-result.pdf"});
    EXPECT_EQ(1, moved.status) << moved.out << moved.err;
    EXPECT_NE(std::string::npos, moved.err.find("'moved.pdf' holds damaged objects")) << moved.err;
    page("copy.pdf", "/DeviceCMYK", 20);
    Outcome same = Sub({"compare", "good.pdf", "copy.pdf", "-o", "same.pdf"});
    EXPECT_EQ(0, same.status) << same.out << same.err;
    EXPECT_EQ(std::string::npos, same.err.find("warning")) << same.err;
    // Files named in other scripts: the warning names them as given, in
    // UTF-8 (the report note had "?" for the one and a Latin-1 byte for the
    // other).
    for (const std::string name : {"d\xC3\xA4maged.pdf", "\xCE\xA9" "damaged.pdf"}) {
        page(name, "/DeviceCMYX", 20);
        Outcome named = Sub({"compare", "good.pdf", name, "-o", "named.pdf"});
        EXPECT_EQ(2, named.status) << named.err;
        EXPECT_NE(std::string::npos,
                  named.err.find("pdfhost: warning: compare: page 1: '" + name + "' holds damaged objects"))
            << named.err;
    }
    ExpectClean();
}

// Content that cannot be read is named in a warning on its page, and the
// status says so: 2 where the pages did not differ otherwise, 1 where they
// did (a difference wins; the warning is printed either way). Each of these
// answered "do not differ" or "differ" without a word, or ended the compare.
TEST_F(PDFHOST_SubcommandTest, ContentThatCannotBeReadIsNamedInAWarning) {
    const std::string box = "0 0 1 rg 20 20 100 100 re f";
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
    auto page = [&](const std::string& name, const std::string& content, const std::string& resources,
                    const std::string& extra) {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents 4 0 R >>",
            HOST_Stream(content)};
        if (!extra.empty()) objects.push_back(extra);
        std::ofstream(File(name), std::ios::binary) << HOST_MakePdf(objects);
    };
    const std::string text = "BT /F1 12 Tf 20 150 Td (Proof) Tj ET " + box;
    page("box.pdf", box, "<< >>", "");
    page("text.pdf", text, "<< /Font << /F1 " + helvetica + " >> >> >>", "");
    struct Case {
        const char* name;
        std::string content, resources, extra;
        const char* against;
        int status;
        const char* warning;
    } cases[] = {
        {"garbled.pdf", "<<<<<<<< " + box, "<< >>", "", "box.pdf", 2,
         "'garbled.pdf' holds damaged objects that were read as well as possible (content stream (object 4 0): an "
         "array or dictionary opened before the operator rg at offset "},
        {"form.pdf", "/Fm1 Do", "<< /XObject << /Fm1 5 0 R >> >>",
         HOST_Stream(box, " /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode"), "box.pdf", 1,
         "'form.pdf' holds damaged objects that were read as well as possible (form Fm1 (object 5 0): compressed "
         "(FlateDecode) data is damaged"},
        {"image.pdf", box + " q 100 0 0 100 20 20 cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>",
         HOST_Stream(std::string(4, '\xff'),
                     " /Type /XObject /Subtype /Image /Width 0 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8"),
         "box.pdf", 1,
         "'image.pdf' holds damaged objects that were read as well as possible (image Im1: its /Width is 0, so it "
         "has no samples to draw)"},
        {"fontfile.pdf", text,
         "<< /Font << /F1 " + helvetica + " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 "
         "/FontFile 1 0 R >> >> >> >>",
         "", "text.pdf", 2,
         "'fontfile.pdf' holds damaged objects that were read as well as possible (font F1: its font program "
         "/FontFile is not a stream, so the text cannot be drawn in it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page(c.name, c.content, c.resources, c.extra);
        Outcome r = Sub({"compare", c.against, c.name, "-o", "result.pdf", "-q"});
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(std::string("pdfhost: warning: compare: page 1: ") + c.warning))
            << r.err;
    }
    // Text in a font the page's resources lack (the compare failed on it).
    const std::string missing = ReadFile(std::string(VORN_PDFHOST_DATA) + "/missing_font.pdf");
    std::ofstream(File("a.pdf"), std::ios::binary) << missing;
    std::ofstream(File("b.pdf"), std::ios::binary) << missing;
    Outcome r = Sub({"compare", "a.pdf", "b.pdf", "-o", "result.pdf", "-q"});
    EXPECT_EQ(2, r.status) << r.err;
    EXPECT_NE(std::string::npos,
              r.err.find("pdfhost: warning: compare: page 1: 'b.pdf' holds damaged objects that were read as well as "
                         "possible (content stream (object 4 0): Error parsing page contents in state Text Object: Font "
                         "F1 does not exist in the resources dictionary, operator Tf at offset "))
        << r.err;
    ExpectClean();
}

// A damaged stream, font program or page is named with its file, page and
// object (the run stopped with "compressed (FlateDecode) data is damaged",
// "There is no such page: page 0" or "The requested operation failed with
// an internal error."); where the run can go on it does, with a warning.
// A file that is no PDF file is said to be one.
TEST_F(PDFHOST_SubcommandTest, DamagedInputsAreNamedWithTheirPageAndObject) {
    for (const char* name : {"job_v2_content_byte.pdf", "job_v2_font_byte.pdf", "job_v2_page_byte.pdf",
                             "job_v2_page2_damaged.pdf"}) {
        m_samples[name] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + name);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    m_samples["notes.txt"] = "Call the printer about the spot colour on Monday.\n";
    std::ofstream(File("notes.txt"), std::ios::binary) << m_samples["notes.txt"];
    const std::string part = "holds damaged objects";
    struct Case {
        const char* kind;
        const char* damaged;
        int status;
        std::string said;
    } cases[] = {
        {"compare", "job_v2_content_byte.pdf", 1,
         "pdfhost: warning: compare: page 1: 'job_v2_content_byte.pdf' " + part +
             " that were read as well as possible (content stream (object 5 0): compressed (FlateDecode) data is "
             "damaged"},
        {"merge", "job_v2_content_byte.pdf", 0,
         "pdfhost: warning: merge: page 1: 'job_v2_content_byte.pdf' " + part +
             ", read as well as possible (content stream (object 5 0): compressed (FlateDecode) data is damaged"},
        {"compare", "job_v2_font_byte.pdf", 1,
         "pdfhost: warning: compare: page 1: 'job_v2_font_byte.pdf' " + part +
             " that were read as well as possible (content stream (object 5 0): the program of font Helvetica-Bold "
             "(object 20 0): compressed (FlateDecode) data is damaged"},
        {"merge", "job_v2_font_byte.pdf", 0,
         "pdfhost: warning: merge: page 1: 'job_v2_font_byte.pdf' " + part +
             ", read as well as possible (content stream (object 5 0): the program of font Helvetica-Bold (object 20 "
             "0): compressed (FlateDecode) data is damaged"},
        {"merge", "job_v2_page_byte.pdf", 1,
         "pdfhost: error: open job_v2_page_byte.pdf: The file is damaged and could not be repaired: page 1 (object 4 "
         "0) cannot be read: expected n n obj"},
        {"compare", "job_v2_page2_damaged.pdf", 2,
         "pdfhost: error: compare: Ostrevo has encountered an unexpected error while processing your documents: "
         "job_v2_page2_damaged.pdf: page 2: PDF Library Error: The file is damaged and could not be repaired: object "
         "15 0 of the file cannot be read (unknown token while reading object; treating as string)"},
        {"merge", "job_v2_page2_damaged.pdf", 1,
         "pdfhost: error: merge: Lumeran has encountered an unexpected error while processing your documents : "
         "job_v2_page2_damaged.pdf: page 2: PDF Library Error: The file is damaged and could not be repaired: "
         "object 15 0 of the file cannot be read (unknown token while reading object; treating as string)"},
        {"compare", "notes.txt", 2, "pdfhost: error: open notes.txt: The file is not a PDF file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.damaged);
        Outcome r = Sub({c.kind, "job-v1.pdf", c.damaged, "-o", "result.pdf", "-q"});
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.said)) << r.err;
        if (c.status == 0) {
            // The page after the damaged one is merged whole.
            Outcome output = Sub({"output", "result.pdf", "-o", "final.pdf", "-q"});
            EXPECT_EQ(0, output.status) << output.err;
            EXPECT_EQ(0, Shell("pdftotext -f 2 -l 2 " + File("final.pdf") + " " + File("page2.txt"), File("log")));
            EXPECT_FALSE(ReadFile(File("page2.txt")).empty());
        }
    }
    ExpectClean();
}

// An ink whose tint transform gives fewer values than its alternate space
// has components is left out of the compare by inks with why, on the page's
// warning (it was "Internal Error. Separation Sky Blue is not in the list of
// separations to generate" for each object painted with it).
TEST_F(PDFHOST_SubcommandTest, AnInkLeftOutOfTheCompareIsNamedWithWhy) {
    for (const char* name : {"sky_blue_tint.pdf", "sky_blue_tint_copy.pdf"}) {
        m_samples[name] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + name);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    Outcome r = Sub({"compare", "--inks", "sky_blue_tint.pdf", "sky_blue_tint_copy.pdf", "-o", "inks.pdf", "-q"});
    EXPECT_EQ(2, r.status) << r.err;
    for (const char* name : {"sky_blue_tint.pdf", "sky_blue_tint_copy.pdf"})
        EXPECT_NE(std::string::npos,
                  r.err.find(std::string("pdfhost: warning: compare: page 1: '") + name +
                             "' holds damaged objects that were read as well as possible (ink Sky Blue not "
                             "separated: its tint transform gives 3 values for DeviceCMYK); differences there may "
                             "not be shown."))
            << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Internal Error")) << r.err;
    ExpectClean();
}

// What the host repaired in opening an input is said once per document, as
// "pdfhost: warning: open FILE: ...", in sub-commands and in scripted
// opens (it was kept where no user saw it); a compare whose repaired input
// does not differ still answers 0. Cases: a cross-reference stream whose
// /Columns would make the reader allocate without bound, a file cut short
// before its cross-reference stream (rebuilt from its objects), and a
// startxref that misses (the table reconstructed).
TEST_F(PDFHOST_SubcommandTest, WhatWasRepairedInOpeningAFileIsSaidOncePerDocument) {
    ASSERT_EQ(0, Shell("qpdf --object-streams=generate " + File("job-v1.pdf") + " " + File("streams.pdf"),
                       File("qpdf.txt")))
        << ReadFile(File("qpdf.txt"));
    const std::string streams = ReadFile(File("streams.pdf"));
    std::string columns = streams;
    const size_t at = columns.rfind("/Columns 4 ");
    ASSERT_NE(std::string::npos, at);
    columns.replace(at, 10, "/Columns 9223372036854775807");
    const size_t xrefObject = streams.rfind(" 0 obj", streams.rfind("/Type /XRef"));
    ASSERT_NE(std::string::npos, xrefObject);
    std::string cut = streams.substr(0, streams.rfind('\n', xrefObject) + 1);
    std::string missed = ReadFile(File("job-v1.pdf"));
    const size_t startxref = missed.rfind("startxref\n");
    ASSERT_NE(std::string::npos, startxref);
    missed.replace(startxref + 10, missed.find('\n', startxref + 10) - startxref - 10, "12");
    const struct {
        const char* name;
        std::string bytes;
        std::string warning;  // the text of the one warning expected, or a piece of each
        size_t warnings;
    } cases[] = {
        {"columns.pdf", columns, "gives /Columns 9223372036854775807 for entries of 4 bytes: read with /Columns 4", 1},
        {"cut.pdf", cut, "the cross-reference was rebuilt from the ", 1},
        {"missed.pdf", missed, "xref not found", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_samples[c.name] = c.bytes;
        std::ofstream(File(c.name), std::ios::binary) << c.bytes;
        const std::string said = std::string("pdfhost: warning: open ") + c.name + ": ";
        std::filesystem::remove(File("compared.pdf"));
        Outcome r = Sub({"compare", c.name, "job-v1.pdf", "-o", "compared.pdf"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.out.find(std::string(c.name) + " and job-v1.pdf do not differ\n")) << r.out;
        EXPECT_EQ(c.warnings, CountOf(r.err, said)) << r.err;
        EXPECT_EQ(c.warnings, CountOf(r.err, "pdfhost: warning: open ")) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(said)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.warning)) << r.err;
        // A scripted open says the same, as it opens.
        Outcome scripted = Sub({"--open", c.name, "--open", "job-v1.pdf"});
        EXPECT_EQ(0, scripted.status) << scripted.err;
        EXPECT_EQ(c.warnings, CountOf(scripted.err, "pdfhost: warning: open ")) << scripted.err;
        EXPECT_EQ(c.warnings, CountOf(scripted.err, said)) << scripted.err;
    }
    // A sound file opens without a word.
    Outcome r = Sub({"compare", "job-v1.pdf", "streams.pdf", "-o", "sound.pdf", "-q"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    ExpectClean();
}

// A one-page PDF of many overlapping boxes in process inks, from a fixed
// sequence of places, sizes and tints (the variant moves every 50th box);
// `trapped` says in the page that it holds traps (trap information).
std::string DensePdf(int boxes, int variant, bool trapped) {
    std::string content;
    unsigned x = 12345;
    auto next = [&x](unsigned range) {
        x = x * 214013u + 2531011u;
        return (x >> 16 & 0x7FFFu) % range;
    };
    static const char* const kTints[4] = {"0", "0.3", "0.7", "1"};
    for (int i = 0; i < boxes; ++i) {
        const unsigned left = 20 + next(540) + (variant && i % 50 == 0 ? 3 : 0), bottom = 20 + next(720);
        const unsigned width = 10 + next(70), height = 10 + next(70);
        for (int ink = 0; ink < 4; ++ink) content += std::string(kTints[next(4)]) + " ";
        content += "k " + std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(width) + " " +
                   std::to_string(height) + " re f\n";
    }
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R") +
            (trapped ? " /VORN_Tools << /HasTraps true >>" : "") + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"};
    return HOST_MakePdf(objects);
}

// An output with the traps adjusted ends soon after SIGTERM while the trap
// engine works on a page (it asks whether to go on while it reads the page
// and while it traps each border, not only between pages): the page it was
// on is not finished, the run ends with status 130 and nothing is left
// behind. The page takes long enough to trap that its progress shows well
// before its end (the dialog shows after three seconds, and the cancel is
// seen at its next report), on an idle machine as on a busy one.
TEST_F(PDFHOST_SubcommandTest, ATrappedOutputEndsSoonAfterSigterm) {
    for (int variant : {0, 1}) {
        const std::string name = variant ? "dense-b.pdf" : "dense-a.pdf";
        m_samples[name] = DensePdf(2400, variant, variant == 0);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    Outcome merged = Sub({"merge", "-q", "dense-a.pdf", "dense-b.pdf", "-o", "merged.pdf"});
    ASSERT_EQ(0, merged.status) << merged.err;
    m_samples["merged.pdf"] = ReadFile(File("merged.pdf"));
    const Interrupted run = InterruptOnceProgressShows(
        {"output", "merged.pdf", "-o", "stopped.pdf", "--traps", "adjust"}, {SIGTERM});
    const Outcome& stopped = run.outcome;
    ASSERT_TRUE(run.sent) << "no progress was shown:\n" << stopped.err;
    EXPECT_EQ(130, stopped.status) << stopped.err;
    EXPECT_EQ(std::string::npos, stopped.err.find("new traps were created")) << "the page was finished:\n" << stopped.err;
    EXPECT_NE(std::string::npos, stopped.err.find("pdfhost: interrupted")) << stopped.err;
    EXPECT_FALSE(std::filesystem::exists(File("stopped.pdf")));
    ExpectClean();
}

// A save-as after a compare that failed (its dialog refuses documents of
// other page counts; a page whose text names a font its resources lack is
// now compared in part, with a warning) saves nothing: the front document
// is an input, not the result. The plug-in's error fails the session under
// --strict.
TEST_F(PDFHOST_SubcommandTest, ASaveAsAfterAFailedCompareSavesNothing) {
    std::ofstream(File("a.pdf"), std::ios::binary) << m_samples["job-v1.pdf"];
    std::ofstream(File("b.pdf"), std::ios::binary) << m_samples["inks-a.pdf"];
    m_cwd = m_folder;
    Outcome r = Host({"-p", VORN_SELMOR, "--strict", "--open", "a.pdf", "--open", "b.pdf", "--answer",
                      "dialog=VORN:CompareDialog press 1109", "--answer", "dialog=VORN:CompareDialog press Compare",
                      "--menu", "VORN_Compare:VORN:DCMP_CompareToolMenu", "--save-as", "result.pdf"},
                     {{"TMPDIR", m_folder}});
    m_cwd.clear();
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find("the plug-in reported an error")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("not saved")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(File("result.pdf")));
    // The sub-command: trouble, nothing written.
    Outcome sub = Sub({"compare", "a.pdf", "b.pdf", "-o", "result.pdf"});
    EXPECT_EQ(2, sub.status) << sub.err;
    EXPECT_FALSE(std::filesystem::exists(File("result.pdf")));
    ExpectClean();
}

// A session's save-as writes over no file the session read: neither an open
// document's nor the old version that the merge read and closed; another
// name is written.
TEST_F(PDFHOST_SubcommandTest, ASaveAsWritesOverNoFileTheSessionRead) {
    m_cwd = m_folder;
    Outcome r = Host({"-p", VORN_TARVIK, "--open", "job-v2.pdf", "--answer", "file=job-v1.pdf", "--answer",
                      "dialog=VORN:MergeDialog press Browse...", "--answer", "dialog=VORN:MergeDialog press Merge",
                      "--menu", "VORN_Merge:VORN:DMRG_MergeToolMenu", "--save-as", "job-v1.pdf", "--save-as",
                      "job-v2.pdf", "--save-as", "merged.pdf"},
                     {{"TMPDIR", m_folder}});
    m_cwd.clear();
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(File("job-v1.pdf") + " was read as a document in this session; it is "
                                            "not replaced")) << r.err;
    EXPECT_EQ(2u, CountOf(r.err, "it is not replaced")) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("saved as " + File("merged.pdf"))) << r.out;
    ExpectClean();
}

// Pages written without resources (a page that paints only paths) are
// merged and compared as pages with empty ones.
TEST_F(PDFHOST_SubcommandTest, PagesWithoutResourcesAreMergedAndCompared) {
    const std::string input = ReadFile(std::string(VORN_PDFHOST_DATA) + "/no_resources.pdf");
    std::ofstream(File("a.pdf"), std::ios::binary) << input;
    std::ofstream(File("b.pdf"), std::ios::binary) << input;
    Outcome compared = Sub({"compare", "a.pdf", "b.pdf", "-o", "result.pdf"});
    EXPECT_EQ(0, compared.status) << compared.err;
    EXPECT_TRUE(std::filesystem::exists(File("result.pdf")));
    Outcome merged = Sub({"merge", "a.pdf", "b.pdf", "-o", "merged.pdf"});
    EXPECT_EQ(0, merged.status) << merged.err;
    EXPECT_TRUE(std::filesystem::exists(File("merged.pdf")));
    ExpectClean();
}

// -o names a regular file or a new path: a pipe, a link (to a file or to
// nowhere) or a folder is refused before anything runs and is left as it
// was, and so is what a link points at.
TEST_F(PDFHOST_SubcommandTest, TheOutputIsARegularFileOrANewPath) {
    ASSERT_EQ(0, ::mkfifo(File("pipe.pdf").c_str(), 0600));
    std::ofstream(File("target.pdf"), std::ios::binary) << "the user's own file";
    std::filesystem::create_symlink("target.pdf", File("link.pdf"));
    std::filesystem::create_symlink("nowhere.pdf", File("dangling.pdf"));
    std::filesystem::create_directory(File("folder.pdf"));
    struct Case {
        const char* output;
        const char* kind;
    };
    for (const Case& c : {Case{"pipe.pdf", "fifo"}, Case{"link.pdf", "link"}, Case{"dangling.pdf", "link"},
                          Case{"folder.pdf", "folder"}}) {
        SCOPED_TRACE(c.output);
        Outcome r = Sub({"merge", "-q", "job-v1.pdf", "job-v2.pdf", "-o", c.output});
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_EQ(0u, r.err.rfind(std::string("pdfhost: error: -o ") + c.output + " ", 0)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("regular file")) << r.err;
        EXPECT_EQ(c.kind, KindOf(File(c.output)));
    }
    EXPECT_EQ("the user's own file", ReadFile(File("target.pdf")));
    EXPECT_EQ("none", KindOf(File("nowhere.pdf")));
    // A regular file is replaced, a new path made, with the permissions a
    // new file gets.
    std::ofstream(File("old.pdf"), std::ios::binary) << "an older merge";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const char* output : {"old.pdf", "new.pdf"}) {
        Outcome r = Sub({"merge", "-q", "job-v1.pdf", "job-v2.pdf", "-o", output});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(0u, ReadFile(File(output)).rfind("%PDF-", 0)) << output;
        struct stat info {};
        ASSERT_EQ(0, ::stat(File(output).c_str(), &info));
        EXPECT_EQ(0666 & ~mask, info.st_mode & 0777) << output;
    }
    ExpectClean();
}

// The previews of a compare go into their folder only after the result is
// written (a result that cannot be written leaves them out), and they are
// copied where a folder is on another file system than -o.
TEST_F(PDFHOST_SubcommandTest, PreviewsFollowTheResultIntoTheirFolderOnAnyFileSystem) {
    std::filesystem::create_directory(File("taken.pdf"));
    Outcome refused = Sub({"compare", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "taken.pdf", "--png", "refused"});
    EXPECT_EQ(2, refused.status) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(File("refused/taken-page-1.png")));

    // A folder on another file system than the test's, where there is one.
    struct stat here {};
    ASSERT_EQ(0, ::stat(m_folder.c_str(), &here));
    std::string other;
    for (const char* candidate : {"/dev/shm", "/run", "/tmp", "/var/tmp"}) {
        struct stat there {};
        if (::stat(candidate, &there) != 0 || there.st_dev == here.st_dev || ::access(candidate, W_OK) != 0) continue;
        other = std::string(candidate) + "/pdfhost-previews.XXXXXX";
        if (::mkdtemp(other.data())) break;
        other.clear();
    }
    if (other.empty()) GTEST_SKIP() << "no other file system to write to";
    Outcome r = Sub({"compare", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "result.pdf", "--png", other + "/previews"});
    EXPECT_EQ(1, r.status) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(other + "/previews"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"result-page-1.png", "result-page-2.png"}), names);
    UI_TestImage page;
    EXPECT_TRUE(UI_ReadTestPng(ReadFile(other + "/previews/result-page-1.png"), page));
    std::error_code ec;
    std::filesystem::remove_all(other, ec);
    ExpectClean();
}

// The previews go into their folder whole or not at all, and the status
// stays the compare's answer (the documents differ) when they cannot: one
// preview's place taken by a folder, or, where a small file system can be
// mounted (as root), a folder too small for them all.
TEST_F(PDFHOST_SubcommandTest, PreviewsAreWrittenWholeOrNotAtAllAndTheAnswerStands) {
    std::filesystem::create_directories(File("taken/result-page-2.png"));
    Outcome taken = Sub({"compare", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "result.pdf", "--png", "taken"});
    EXPECT_EQ(1, taken.status) << taken.err;
    EXPECT_NE(std::string::npos, taken.err.find("pdfhost: error: no previews were written into taken: cannot write "
                                                "taken/result-page-2.png: it is a folder"))
        << taken.err;
    EXPECT_FALSE(std::filesystem::exists(File("taken/result-page-1.png")));
    EXPECT_TRUE(std::filesystem::exists(File("result.pdf")));

    // Room for one preview (a page of memory: each is smaller), not for both.
    const std::string small = File("small");
    std::filesystem::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{small};
    Outcome full = Sub({"compare", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "full.pdf", "--png", "small/previews"});
    EXPECT_EQ(1, full.status) << full.err;
    EXPECT_NE(std::string::npos, full.err.find("pdfhost: error: no previews were written into small/previews: "))
        << full.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(small + "/previews"))
        names.push_back(entry.path().filename());
    EXPECT_EQ(std::vector<std::string>{}, names);
    EXPECT_TRUE(std::filesystem::exists(File("full.pdf")));
}

// A run that is interrupted always says so and leaves nothing: Ctrl-C twice
// (the second ends the program at once), or SIGTERM then Ctrl-C.
TEST_F(PDFHOST_SubcommandTest, ASecondInterruptEndsAtOnceAndLeavesNothing) {
    for (const char* name : {"big-inks-a.pdf", "big-inks-b.pdf"}) {
        m_samples[name] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + name);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    for (int first : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(first);
        // No progress of the run before.
        std::filesystem::remove(File("stderr"));
        const Interrupted run = InterruptOnceProgressShows(
            {"compare", "--inks", "big-inks-a.pdf", "big-inks-b.pdf", "-o", "cancelled.pdf"}, {first, SIGINT});
        const Outcome& r = run.outcome;
        ASSERT_TRUE(run.sent) << "no progress was shown:\n" << r.err;
        EXPECT_EQ(130, r.status) << r.err;
        EXPECT_EQ(1u, CountOf(r.err, "pdfhost: interrupted\n")) << r.err;
        EXPECT_FALSE(std::filesystem::exists(File("cancelled.pdf")));
        ExpectClean();
    }
}

// This machine's name as pdfhost puts it into the names of its staging
// folders.
std::string HostNamePart() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    std::string part;
    for (const char* c = name; *c && part.size() < 64; ++c)
        part += std::isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '-' ? *c : '_';
    return part.empty() ? "localhost" : part;
}

// A closed terminal or remote session (SIGHUP) cancels a run as Ctrl-C does:
// status 130, said, nothing left. What a run that was killed leaves (SIGKILL
// cannot be handled: its staging folder beside -o) is removed by the next
// run that writes there; the folder of a run still going, and folders of
// other names, stay.
TEST_F(PDFHOST_SubcommandTest, AHangUpCancelsAndALaterRunRemovesWhatAKilledRunLeft) {
    for (const char* name : {"big-inks-a.pdf", "big-inks-b.pdf"}) {
        m_samples[name] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/" + name);
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    }
    const std::vector<std::string> compare = {"compare", "--inks", "big-inks-a.pdf", "big-inks-b.pdf", "-o",
                                              "result.pdf"};
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"merge", "--help"}})
        EXPECT_NE(std::string::npos, Host(help).out.find("SIGHUP")) << help[0] << ": the help says so";
    const Interrupted hungUp = InterruptOnceProgressShows(compare, {SIGHUP});
    ASSERT_TRUE(hungUp.sent) << "no progress was shown:\n" << hungUp.outcome.err;
    EXPECT_EQ(130, hungUp.outcome.status) << hungUp.outcome.err;
    EXPECT_EQ(1u, CountOf(hungUp.outcome.err, "pdfhost: interrupted\n")) << hungUp.outcome.err;
    EXPECT_FALSE(std::filesystem::exists(File("result.pdf")));
    ExpectClean();

    std::filesystem::remove(File("stderr"));
    const Interrupted killed = InterruptOnceProgressShows(compare, {SIGKILL});
    ASSERT_TRUE(killed.sent) << "no progress was shown:\n" << killed.outcome.err;
    EXPECT_EQ(SIGKILL, killed.outcome.signal);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        if (entry.path().filename().string().rfind(".pdfhost-", 0) == 0) left.push_back(entry.path());
    ASSERT_EQ(1u, left.size());
    // A run that goes on (this test, on this machine), and a name of another kind.
    const std::string going = File(".pdfhost-" + HostNamePart() + "-" + std::to_string(::getpid()) + "-Ab12Cd");
    const std::string other = File(".pdfhost-Ab12Cd");
    std::filesystem::create_directory(going);
    std::filesystem::create_directory(other);
    Outcome next = Sub({"merge", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "merged.pdf"});
    EXPECT_EQ(0, next.status) << next.err;
    EXPECT_FALSE(std::filesystem::exists(left[0]));
    EXPECT_TRUE(std::filesystem::exists(going));
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove(going);
    std::filesystem::remove(other);
    ExpectClean();
}

// What a refusal of the plug-in says comes first and once, without the
// dialog steps that led there (they show with --verbose).
TEST_F(PDFHOST_SubcommandTest, ARefusalSaysThePlugInsReasonFirstAndOnce) {
    const std::string reason = "The selected input documents do not have the same number of pages.";
    Outcome r = Sub({"merge", "job-v1.pdf", "inks-a.pdf", "-o", "merged.pdf"});
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_EQ(0u, r.err.find("pdfhost: error: merge: " + reason + "\n")) << r.err;
    EXPECT_EQ(1u, CountOf(r.err, reason)) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("dialog")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("1100")) << r.err;
    // A document that is no merged document: said as such, nothing of the
    // answers the run had for the dialog that never came.
    Outcome plain = Sub({"output", "job-v1.pdf", "-o", "final.pdf"});
    EXPECT_EQ(1, plain.status) << plain.err;
    EXPECT_NE(std::string::npos, plain.err.find("job-v1.pdf is not a merged document")) << plain.err;
    EXPECT_EQ(std::string::npos, plain.err.find("answer")) << plain.err;
    EXPECT_EQ(std::string::npos, plain.err.find(".pdfhost-")) << plain.err;
    ExpectClean();
}

// Encrypted inputs: the sub-commands take the password from a file, from
// standard input or from the command line, for every input that needs one;
// without it the input is named with what to do. The password is never shown.
TEST_F(PDFHOST_SubcommandTest, EncryptedInputsOpenWithTheirPassword) {
    m_samples["locked.pdf"] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/locked.pdf");
    m_samples["plain.pdf"] = ReadFile(VORN_SAMPLE_PDF);
    for (const char* name : {"locked.pdf", "plain.pdf"})
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    std::ofstream(File("pw.txt")) << "secret-user\n";
    std::ofstream(File("wrong.txt")) << "secret-wrong\n";
    m_samples["pw.txt"] = "secret-user\n";
    m_samples["wrong.txt"] = "secret-wrong\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        const char* said;
    };
    const std::vector<Case> cases = {
        {{"merge", "locked.pdf", "plain.pdf", "-o", "m1.pdf"}, "", 1, "locked.pdf: the document is encrypted"},
        {{"merge", "locked.pdf", "plain.pdf", "-o", "m2.pdf", "--password-file", "pw.txt"}, "", 0, "m2.pdf: 2 pages"},
        {{"merge", "plain.pdf", "locked.pdf", "-o", "m3.pdf", "--password", "-"}, "secret-user\n", 0,
         "m3.pdf: 2 pages"},
        {{"compare", "locked.pdf", "plain.pdf", "-o", "c1.pdf", "--password=secret-user"}, "", 0, "do not differ"},
        {{"compare", "locked.pdf", "plain.pdf", "-o", "c3.pdf", "--password", "secret-user"}, "", 0, "do not differ"},
        {{"compare", "locked.pdf", "plain.pdf", "-o", "c2.pdf", "--password-file", "wrong.txt"}, "", 2,
         "locked.pdf: the document is encrypted"},
        {{"output", "locked.pdf", "-o", "o.pdf"}, "", 1, "locked.pdf: the document is encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " -o " + c.args[3]);
        m_cwd = m_folder;
        Outcome r = Host(c.args, {{"TMPDIR", m_folder}}, c.input);
        m_cwd.clear();
        EXPECT_EQ(c.status, r.status) << r.out << r.err;
        EXPECT_NE(std::string::npos, (r.out + r.err).find(c.said)) << r.out << r.err;
        EXPECT_EQ(std::string::npos, (r.out + r.err).find("not a valid pdf file")) << r.err;
        EXPECT_EQ(std::string::npos, (r.out + r.err).find("secret-")) << "never shown: " << r.out << r.err;
        if (c.status != 0) {
            EXPECT_NE(std::string::npos, r.err.find("--password")) << r.err;
        }
    }
    ExpectClean();
}

// A password is read from one line of no more than a password takes: an
// editor's byte-order mark goes as the line end does; a longer line, from a
// file, from standard input or from a pipe that would write without end, is
// refused in words before it is read whole; a pipe that never writes is
// waited for until SIGTERM ends the run with 130.
TEST_F(PDFHOST_SubcommandTest, APasswordIsReadFromOneShortLine) {
    m_samples["locked.pdf"] = ReadFile(std::string(VORN_PDFHOST_DATA) + "/locked.pdf");
    m_samples["plain.pdf"] = ReadFile(VORN_SAMPLE_PDF);
    m_samples["bom.txt"] = "\xEF\xBB\xBFsecret-user\r\n";
    m_samples["long.txt"] = std::string(1025, 's') + "\n";
    for (const char* name : {"locked.pdf", "plain.pdf", "bom.txt", "long.txt"})
        std::ofstream(File(name), std::ios::binary) << m_samples[name];
    ASSERT_EQ(0, ::mkfifo(File("endless.fifo").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(File("silent.fifo").c_str(), 0600));
    // Writes to the endless pipe until its reader goes (or 64 MB).
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const int fd = ::open(File("endless.fifo").c_str(), O_WRONLY);
        const std::string block(65536, 'x');
        for (int k = 0; fd >= 0 && k < 1024 && ::write(fd, block.data(), block.size()) > 0; ++k) {
        }
        ::_exit(0);
    }
    const std::string longer = "does not begin with a password: its first line is longer than 1024 bytes";
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"merge", "--help"}})
        EXPECT_NE(std::string::npos, Host(help).out.find("1024 bytes")) << help[0] << ": the help says so";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--password-file", "bom.txt"}, "", 0, "m.pdf: 2 pages"},
        {{"--password-file", "long.txt"}, "", 2, "the password file long.txt " + longer},
        {{"--password", "-"}, std::string(2000, 's') + "\n", 2, "standard input " + longer},
        {{"--password-file", "endless.fifo"}, "", 2, "the password file endless.fifo " + longer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"merge", "locked.pdf", "plain.pdf", "-o", "m.pdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        m_cwd = m_folder;
        Outcome r = Host(args, {{"TMPDIR", m_folder}}, c.input);
        m_cwd.clear();
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, (r.out + r.err).find(c.said)) << r.out << r.err;
        EXPECT_EQ(std::string::npos, (r.out + r.err).find("sss")) << "never shown";
        std::filesystem::remove(File("m.pdf"));
    }
    int written = 0;
    ::waitpid(writer, &written, 0);

    m_cwd = m_folder;
    const pid_t run = Start({"merge", "locked.pdf", "plain.pdf", "-o", "m.pdf", "--password-file", "silent.fifo"},
                            {{"TMPDIR", m_folder}});
    m_cwd.clear();
    // Its writer end opens once the run has the pipe open for reading.
    // Waited for however long a busy machine takes, until the pipe opens or
    // the run ends (looked at without reaping it).
    int fd = -1;
    for (;;) {
        fd = ::open(File("silent.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) break;
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(run), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == run)
            break;
        ::usleep(50000);
    }
    ASSERT_GE(fd, 0) << "the run did not open the pipe";
    ::kill(run, SIGTERM);
    Outcome stopped = Wait(run);
    ::close(fd);
    EXPECT_EQ(130, stopped.status) << stopped.err;
    EXPECT_NE(std::string::npos, stopped.err.find("pdfhost: interrupted")) << stopped.err;
    std::filesystem::remove(File("endless.fifo"));
    std::filesystem::remove(File("silent.fifo"));
    ExpectClean();
}

// A result that cannot be written whole (files may not grow past a few
// kilobytes, as on a full disk) is named by -o, not by the hidden folder
// it was written in; nothing is left.
TEST_F(PDFHOST_SubcommandTest, AWriteThatFailsNamesTheOutputFile) {
    std::ofstream(File("merged.pdf"), std::ios::binary)
        << ReadFile(std::string(VORN_PDFHOST_DATA) + "/merged_job.pdf");
    m_fileSizeLimit = 4096;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"output", "-q", "merged.pdf", "-o", "final.pdf"},
          std::vector<std::string>{"compare", "-q", "job-v1.pdf", "job-v2.pdf", "-o", "final.pdf"}}) {
        SCOPED_TRACE(args[0]);
        Outcome r = Sub(args);
        EXPECT_NE(0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("final.pdf")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find(".pdfhost-")) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find(".tmp")) << r.err;
        EXPECT_FALSE(std::filesystem::exists(File("final.pdf")));
    }
    m_fileSizeLimit = 0;
    ExpectClean();
}

// The line of the host's own page by page work (--keep): a plug-in's
// progress dialog that comes and goes within a page without showing a bar
// leaves it in place, on a terminal and in plain lines alike; a bar shown
// takes the line over.
TEST(PDFHOST_ProgressLineTest, PagesStayOnOneLineWhileDialogsComeAndGo) {
    struct Case {
        bool terminal;
        bool barShown;  // a dialog showed its bar on page 2
        std::string expected;
    };
    const std::string bar0 = " [..............................] 0%", bar33 = " [#########.....................] 33%",
                      bar66 = " [###################...........] 66%";
    const Case cases[] = {
        {true, false,
         "\r\033[KKeeping a: page 1 of 3" + bar0 + "\r\033[KKeeping a: page 2 of 3" + bar33 +
             "\r\033[KKeeping a: page 3 of 3" + bar66 + "\n"},
        {true, true,
         "\r\033[KKeeping a: page 1 of 3" + bar0 + "\r\033[KKeeping a: page 2 of 3" + bar33 +
             "\r\033[KWorking [###############...............] 50%\n\r\033[KKeeping a: page 3 of 3" + bar66 + "\n"},
        // 3 pages: each is a tenth of the way.
        {false, false,
         "pdfhost: progress: Keeping a: page 1 of 3\npdfhost: progress: Keeping a: page 2 of 3\n"
         "pdfhost: progress: Keeping a: page 3 of 3\n"},
        {false, true,
         "pdfhost: progress: Keeping a: page 1 of 3\npdfhost: progress: Keeping a: page 2 of 3\n"
         "pdfhost: progress: Working\npdfhost: progress: Working 50%\npdfhost: progress: Keeping a: page 3 of 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal ? "terminal" : "plain") + (c.barShown ? ", bar shown" : ""));
        std::FILE* out = std::tmpfile();
        ASSERT_NE(nullptr, out);
        {
            pdfhost::ProgressLine line(c.terminal, out);
            for (int page = 1; page <= 3; ++page) {
                line.ShowPage("Keeping a", page, 3);
                if (page == 2 && c.barShown) line.Show("Working", 50);
                line.End();  // the dialog went
            }
            line.EndPages();
        }
        std::rewind(out);
        std::string written;
        for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) written.push_back(static_cast<char>(ch));
        std::fclose(out);
        EXPECT_EQ(c.expected, written);
    }
}

// Many pages in plain lines: the first and one at every tenth of the way.
TEST(PDFHOST_ProgressLineTest, PlainLinesAtEveryTenthOfTheWay) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(nullptr, out);
    {
        pdfhost::ProgressLine line(false, out);
        for (int page = 1; page <= 100; ++page) {
            line.ShowPage("Keeping b", page, 100);
            line.End();
        }
        line.EndPages();
    }
    std::rewind(out);
    int lines = 0;
    for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) lines += ch == '\n';
    std::fclose(out);
    EXPECT_EQ(10, lines);
}

}  // namespace
