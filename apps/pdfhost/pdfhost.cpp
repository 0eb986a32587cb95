// pdfhost: the command-line host. It loads plug-in modules, starts them up
// as the host application does, carries out a user's commands (open
// documents, choose menu items by their language-neutral names, press
// toolbar buttons, use tools), answers what the plug-ins ask from its
// options or a script, quits (the plug-ins save their preferences) and
// prints what was shown.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"
#include "UI/UI_Transcript.h"

namespace {

const char kVersion[] = "pdfhost 1.0";

const char kHelp[] =
    "Usage: pdfhost [OPTION]... [COMMAND]...\n"
    "Runs plug-in modules in a host without a screen: loads them, starts them up,\n"
    "carries out the commands in order, then quits (the plug-ins save their\n"
    "preferences). Everything the host shows (alerts, notes, message boxes,\n"
    "chosen menu items, pressed buttons, documents, dialogs) is printed to\n"
    "standard output as it happens, one line each: \"kind: text [how]\".\n"
    "\n"
    "Options:\n"
    "  -p, --plugin FILE        load the plug-in module FILE (may be repeated)\n"
    "      --host-version X.Y   the host version the plug-ins see (default 7.0)\n"
    "      --language CODE      the three-letter user-interface language (default ENU)\n"
    "  -a, --answer KIND=VALUE  queue an answer to a question of the host; each\n"
    "                           question takes the first answer of its kind, else\n"
    "                           its default (the first button, OK or Yes):\n"
    "                             alert=1|2|3|TITLE      a host alert's button\n"
    "                             box=ok|cancel|yes|no|abort|retry|ignore|close\n"
    "                             color=R,G,B|cancel     the colour chooser\n"
    "                             drag=X,Y               where a dragged rectangle ends\n"
    "                             dialog=DIALOG STEP     a step of a dialog, DIALOG its\n"
    "                                                    resource id or name: press ITEM,\n"
    "                                                    check ITEM, uncheck ITEM,\n"
    "                                                    set ITEM=TEXT, value ITEM=NUMBER,\n"
    "                                                    select ITEM=INDEX|TEXT, click X,Y,\n"
    "                                                    close or end N; ITEM is an item's\n"
    "                                                    id or text. A dialog without steps\n"
    "                                                    left is pressed OK (its default\n"
    "                                                    item), then Cancel, then closed\n"
    "      --script FILE        read options and commands from FILE, one per line,\n"
    "                           written as here without the leading \"--\"\n"
    "                           (\"open report.pdf\"); \"#\" begins a comment line\n"
    "      --debug-window       offer the debug window: the plug-ins' trace lines\n"
    "                           are shown and go to their Debug.log\n"
    "  -q, --quiet              print nothing of what the host shows\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Commands, carried out in order after the plug-ins have started:\n"
    "      --open FILE          open a PDF document and show it\n"
    "      --close              close the front document\n"
    "      --page N             show page N (from 1) in the front page view\n"
    "      --menu NAME          choose the menu item with that language-neutral name\n"
    "      --button NAME        press the toolbar button with that name\n"
    "      --tool TYPE          make the tool of that type active\n"
    "      --click X,Y          click at a device point of the front page view\n"
    "      --context ITEM       choose ITEM from the context menu of the page\n"
    "      --list-menus         print the menu bar\n"
    "      --list-toolbars      print the toolbars and their buttons\n"
    "\n"
    "Progress and errors go to standard error; an error names the host error\n"
    "and its code. Ctrl-C asks the running operation to cancel.\n"
    "\n"
    "Exit status: 0 when every plug-in started and every command succeeded,\n"
    "1 when the job failed, 2 on bad usage.\n"
    "\n"
    "Example:\n"
    "  pdfhost --plugin VornTestA.api --open sample.pdf --menu VORN_TestA:Hello\n";

struct Command {
    std::string name;
    std::string argument;
};

struct Options {
    std::vector<std::string> plugins;
    std::vector<Command> commands;
    std::string version = "7.0";
    std::string language = "ENU";
    bool debugWindow = false;
    bool quiet = false;
};

class UsageError {
public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    const std::string& What() const { return m_message; }

private:
    std::string m_message;
};

bool TakesArgument(const std::string& name) {
    static const char* const kWithArgument[] = {"plugin", "host-version", "language", "answer", "script", "open",
                                                "page", "menu", "button", "tool", "click", "context"};
    for (const char* n : kWithArgument)
        if (name == n) return true;
    return false;
}

bool IsCommand(const std::string& name) {
    static const char* const kCommands[] = {"open",  "close", "page",    "menu",       "button",
                                            "tool",  "click", "context", "list-menus", "list-toolbars"};
    for (const char* n : kCommands)
        if (name == n) return true;
    return false;
}

bool IsFlag(const std::string& name) {
    return name == "debug-window" || name == "quiet" || name == "help" || name == "version" || IsCommand(name);
}

void ReadScript(const std::string& path, Options& options, int depth);

void Apply(const std::string& name, const std::string& argument, Options& options, int depth) {
    if (name == "plugin") {
        options.plugins.push_back(argument);
    } else if (name == "host-version") {
        options.version = argument;
    } else if (name == "language") {
        if (argument.size() != 3) throw UsageError("a language is a three-letter code (ENU, DEU, FRA ...)");
        options.language = argument;
    } else if (name == "answer") {
        std::string error;
        if (!UI_Script::PushText(argument, error)) throw UsageError(error);
    } else if (name == "script") {
        ReadScript(argument, options, depth + 1);
    } else if (name == "debug-window") {
        options.debugWindow = true;
    } else if (name == "quiet") {
        options.quiet = true;
    } else if (IsCommand(name)) {
        options.commands.push_back({name, argument});
    } else {
        throw UsageError("unknown option --" + name);
    }
}

void ReadScript(const std::string& path, Options& options, int depth) {
    if (depth > 8) throw UsageError("scripts read each other too deeply (at " + path + ")");
    std::ifstream in(path);
    if (!in) throw UsageError("cannot read the script " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        size_t blank = line.find_first_of(" \t");
        std::string name = line.substr(0, blank);
        std::string argument;
        if (blank != std::string::npos) {
            size_t from = line.find_first_not_of(" \t", blank);
            if (from != std::string::npos) argument = line.substr(from);
        }
        if (name == "help" || name == "version")
            throw UsageError(path + ":" + std::to_string(number) + ": --" + name + " belongs on the command line");
        if (TakesArgument(name) && argument.empty())
            throw UsageError(path + ":" + std::to_string(number) + ": " + name + " needs an argument");
        if (!TakesArgument(name) && !IsFlag(name))
            throw UsageError(path + ":" + std::to_string(number) + ": unknown command " + name);
        if (!TakesArgument(name) && !argument.empty())
            throw UsageError(path + ":" + std::to_string(number) + ": " + name + " takes no argument");
        Apply(name, argument, options, depth);
    }
}

// Returns -1 to go on, else the exit status (help and version).
int ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name, argument;
        bool hasInline = false;
        if (arg == "-p" || arg == "-a" || arg == "-q") {
            name = arg == "-p" ? "plugin" : (arg == "-a" ? "answer" : "quiet");
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            name = arg.substr(2);
            size_t eq = name.find('=');
            if (eq != std::string::npos && TakesArgument(name.substr(0, eq))) {
                argument = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasInline = true;
            }
        } else {
            throw UsageError("unexpected argument \"" + arg + "\" (commands begin with --)");
        }
        if (name == "help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (name == "version") {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (TakesArgument(name) && !hasInline) {
            if (i + 1 >= argc) throw UsageError("--" + name + " needs an argument");
            argument = argv[++i];
        } else if (!TakesArgument(name) && !IsFlag(name)) {
            throw UsageError("unknown option " + arg);
        }
        Apply(name, argument, options, 0);
    }
    return -1;
}

std::string HostErrorText(ASErrorCode code) {
    return HOST_Errors::GetText(code) + " (host error " + std::to_string(static_cast<long>(code)) + ")";
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
}

bool ParsePoint(const std::string& text, int& x, int& y) {
    char comma = 0, extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &x, &comma, &y, &extra) == 3 && comma == ',';
}

// Carries out one command; false (with a message on stderr) when it fails.
bool Run(const Command& c) {
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "pdfhost: error: %s %s: %s\n", c.name.c_str(), c.argument.c_str(), why.c_str());
        return false;
    };
    if (c.name == "open") {
        std::string error;
        return UI_Docs::Open(c.argument, error) ? true : fail(error);
    }
    if (c.name == "close") {
        AVDoc doc = UI_Docs::GetActive();
        return doc ? UI_Docs::Close(doc) : fail("no document is open");
    }
    if (c.name == "page") {
        AVDoc doc = UI_Docs::GetActive();
        if (!doc) return fail("no document is open");
        char* end = nullptr;
        long page = std::strtol(c.argument.c_str(), &end, 10);
        if (!end || *end || page < 1 || page > 1000000000L) return fail("a page is a number from 1");
        return UI_Docs::GoToPage(UI_Docs::GetPageView(doc), static_cast<ASInt32>(page - 1)) ? true
                                                                                             : fail("no such page");
    }
    if (c.name == "menu" || c.name == "context") {
        UI_Menus::Result r = c.name == "menu" ? UI_Menus::Execute(c.argument)
                                              : UI_Menus::ChooseContextMenuItem("Page", c.argument);
        if (r == UI_Menus::Result::NotFound) return fail("there is no such menu item");
        if (r == UI_Menus::Result::Disabled) return fail("the menu item is disabled");
        return true;
    }
    if (c.name == "button") {
        UI_ToolBars::Result r = UI_ToolBars::Press(c.argument);
        if (r == UI_ToolBars::Result::NotFound) return fail("there is no such toolbar button");
        if (r == UI_ToolBars::Result::Disabled) return fail("the toolbar button is disabled");
        return true;
    }
    if (c.name == "tool") return UI_Tools::Activate(c.argument, false) ? true : fail("there is no such tool");
    if (c.name == "click") {
        int x = 0, y = 0;
        if (!ParsePoint(c.argument, x, y)) return fail("a point is written X,Y");
        if (!UI_Docs::GetActive()) return fail("no document is open");
        UI_Tools::Click(x, y, 0, 1);
        return true;
    }
    if (c.name == "list-menus") {
        PrintLines(UI_Menus::Dump());
        return true;
    }
    if (c.name == "list-toolbars") {
        PrintLines(UI_ToolBars::Dump());
        return true;
    }
    return fail("unknown command");
}

// Runs a step that may raise host errors; false and a message when it fails.
bool Guarded(const std::string& what, const std::function<bool()>& step) {
    try {
        return step();
    } catch (const HOST_Exception& e) {
        std::fprintf(stderr, "pdfhost: error: %s failed: %s\n", what.c_str(), HostErrorText(e.GetCode()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdfhost: error: %s failed: %s\n", what.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "pdfhost: error: %s failed with an exception of unknown type\n", what.c_str());
    }
    return false;
}

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    if (g_interrupted) std::_Exit(130);  // a second Ctrl-C ends the program
    g_interrupted = 1;
    UI_App::RequestCancel();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    UI_App::Initialize();
    try {
        int status = ParseArguments(argc, argv, options);
        if (status >= 0) return status;
        if (!UI_App::SetVersionText(options.version))
            throw UsageError("a host version is written major.minor (5.0, 6.0, 7.0)");
        if (options.plugins.empty() && options.commands.empty())
            throw UsageError("nothing to do: give --plugin and commands (see --help)");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pdfhost: %s\nTry 'pdfhost --help' for more information.\n", e.What().c_str());
        return 2;
    }
    UI_App::SetLanguage(options.language);
    UI_App::EnableDebugWindow(options.debugWindow);
    if (!options.quiet) UI_Transcript::SetEcho(stdout);
    std::signal(SIGINT, &OnInterrupt);

    bool ok = true;
    for (const auto& path : options.plugins) {
        std::string error;
        if (!UI_PluginHost::Load(path, error)) {
            std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
            ok = false;
        }
    }
    UI_PluginHost::StartUp();
    size_t reported = 0;
    auto reportFailures = [&] {
        std::vector<std::string> failures = UI_PluginHost::GetFailures();
        for (; reported < failures.size(); ++reported) {
            std::fprintf(stderr, "pdfhost: error: %s\n", failures[reported].c_str());
            ok = false;
        }
    };
    reportFailures();
    for (const auto& info : UI_PluginHost::List())
        if (info.state != UI_PluginHost::State::Started) ok = false;
    size_t index = 0;
    for (const auto& c : options.commands) {
        ++index;
        std::fprintf(stderr, "pdfhost: [%zu/%zu] %s %s\n", index, options.commands.size(), c.name.c_str(),
                     c.argument.c_str());
        if (!Guarded(c.name + " " + c.argument, [&] { return Run(c); })) ok = false;
        UI_App::RunIdleProcs();
        if (g_interrupted) {
            std::fprintf(stderr, "pdfhost: interrupted\n");
            ok = false;
            break;
        }
    }
    UI_PluginHost::Quit();
    reportFailures();
    for (const auto& kind : UI_Script::PendingKinds())
        std::fprintf(stderr, "pdfhost: warning: an answer of kind %s was not used\n", kind.c_str());
    std::fflush(stdout);
    return ok ? 0 : 1;
}
