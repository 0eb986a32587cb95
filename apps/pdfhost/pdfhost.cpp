// pdfhost: the command-line host. It loads plug-in modules, starts them up
// as the host application does, carries out a user's commands (open
// documents, choose menu items by their language-neutral names, press
// toolbar buttons, use tools, show and hide layers, save, take pictures of
// the page view), answers what the plug-ins ask from its options or a
// script, quits (the plug-ins save their preferences) and prints what was
// shown.
#include <malloc.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_ADM.h"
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
    "  or:  pdfhost merge|output|compare FILE... -o FILE [OPTION]...\n"
    "Runs plug-in modules in a host without a screen: loads them, starts them up,\n"
    "carries out the commands in order, then quits: the documents close, then the\n"
    "plug-ins unload (they save their preferences). Everything the host shows\n"
    "(alerts, notes, message boxes, dialogs and their steps, file and colour\n"
    "choosers, chosen menu items, pressed buttons, clicks, documents, layers) is\n"
    "printed to standard output as it happens, one line each: \"kind: text [how]\".\n"
    "After each command the page views that wait to be drawn are drawn, as a\n"
    "screen would show them.\n"
    "\n"
    "Options:\n"
    "  -p, --plugin FILE        load the plug-in module FILE (may be repeated); a bare\n"
    "                           name (Tarvik, Selmor.api) is looked for in\n"
    "                           $VORN_PLUGIN_DIR, else in plug_ins beside pdfhost\n"
    "                           and in ../lib/vorn/plug_ins\n"
    "      --host-version X.Y   the host version the plug-ins see (default 7.0)\n"
    "      --language CODE      the three-letter user-interface language (default ENU)\n"
    "  -a, --answer KIND=VALUE  queue an answer to a question of the host; each\n"
    "                           question takes the first answer of its kind, else\n"
    "                           its default (the first button, OK or Yes; the\n"
    "                           choosers are cancelled). Values are checked here:\n"
    "                             alert=1|2|3|TITLE      a host alert's button\n"
    "                             box=ok|cancel|yes|no|abort|retry|ignore|close\n"
    "                                                    a message box's button\n"
    "                             color=R,G,B|cancel     the colour chooser or picker\n"
    "                                                    (each 0 to 255)\n"
    "                             file=PATH|cancel       a file chooser (open or save);\n"
    "                                                    a relative PATH is taken from\n"
    "                                                    the chooser's folder\n"
    "                             drag=X,Y               where a rectangle a tool drags\n"
    "                                                    out ends (device point)\n"
    "                             dialog=DIALOG STEP     a step of a dialog, DIALOG its\n"
    "                                                    resource id or name: press ITEM,\n"
    "                                                    press-if-enabled ITEM (left\n"
    "                                                    out where the item is greyed),\n"
    "                                                    check ITEM, uncheck ITEM,\n"
    "                                                    set ITEM=TEXT, value ITEM=NUMBER,\n"
    "                                                    select ITEM=INDEX|TEXT (a list's\n"
    "                                                    entry), size W,H (a resizable\n"
    "                                                    dialog's new size in pixels),\n"
    "                                                    click [X,Y], close (the\n"
    "                                                    close box) or end N; ITEM is an\n"
    "                                                    item's id or text. A dialog\n"
    "                                                    without steps left is pressed OK\n"
    "                                                    (its default item), then Cancel,\n"
    "                                                    then closed, then ended by the host\n"
    "      --password TEXT      the password of the file of the next --open (never\n"
    "                           printed); \"-\" reads it from standard input, which\n"
    "                           keeps it out of the list of processes\n"
    "      --strict             fail (status 1) when the script did not settle what\n"
    "                           happened: a question took its default answer, a step\n"
    "                           was not understood or hit a disabled item, the host\n"
    "                           had to end a dialog itself, a drag was not taken, or\n"
    "                           an answer was left over (without --strict these are\n"
    "                           warnings)\n"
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
    "      --open FILE          open a PDF document and show it in front\n"
    "      --close              close the front document\n"
    "      --activate TITLE     bring the open document of that title (its file\n"
    "                           name; TITLE#N the N-th of several) to the front\n"
    "      --page N             show page N (from 1) in the front page view\n"
    "      --menu NAME          choose the menu item with that language-neutral name\n"
    "      --button NAME        press the toolbar button with that name\n"
    "      --tool TYPE          make the tool of that type active\n"
    "      --click X,Y[,KEYS]   click at a device point of the front page view (pixels\n"
    "                           from its top-left corner); KEYS are held down for\n"
    "                           it: shift, ctrl, alt, joined by commas\n"
    "      --click-page X,Y[,KEYS]\n"
    "                           click at a point of the page (PDF units from the\n"
    "                           page's origin)\n"
    "      --drag X0,Y0,X1,Y1[,KEYS]\n"
    "                           press at device point X0,Y0 and let go at X1,Y1\n"
    "      --drag-page X0,Y0,X1,Y1[,KEYS]\n"
    "                           the same between two points of the page\n"
    "      --move X,Y           move the pointer to a device point of the page view\n"
    "      --context ITEM[,KEYS]\n"
    "                           choose ITEM (ITEM#N: the N-th of several items of\n"
    "                           one name) from the context menu of the page, at\n"
    "                           the pointer\n"
    "      --layer NAME=on|off  show or hide a layer (optional content) of the front\n"
    "                           document as a user does (NAME#N: the N-th of several)\n"
    "      --save-as FILE       write the whole front document to FILE, which it\n"
    "                           then is; a file an open document came from is never\n"
    "                           replaced\n"
    "      --snapshot FILE      write the front page view as it is seen, drawings of\n"
    "                           the plug-ins included, as a PNG image\n"
    "      --list-menus         print the menu bar\n"
    "      --list-toolbars      print the toolbars and their buttons\n"
    "      --list-layers        print the layers of the front document\n"
    "\n"
    "Preferences: the plug-ins keep their preferences files and folders in\n"
    "$XDG_CONFIG_HOME (else ~/.config).\n"
    "\n"
    "Progress and errors go to standard error; an error names the host error\n"
    "and its code. While a progress dialog is up, its bar is a line that is drawn\n"
    "again in place on a terminal, else a line at each tenth (--quiet: none).\n"
    "Ctrl-C (or SIGTERM) asks the running operation to cancel (as its progress\n"
    "dialog's Cancel does) and stops after the running command; a second Ctrl-C\n"
    "ends the program at once. A fatal signal (a crash) is reported with the\n"
    "command that was running before the program ends. A plug-in's error alert\n"
    "during a command fails it under --strict (else a warning); after it, or\n"
    "after a command that failed to make or choose the front document (--open,\n"
    "--activate, --menu, --button ...), --save-as saves nothing: the front\n"
    "document is not that command's result.\n"
    "\n"
    "Sub-commands (see pdfhost merge --help):\n"
    "  pdfhost merge OLD.pdf NEW.pdf -o MERGED.pdf\n"
    "  pdfhost output MERGED.pdf -o FINAL.pdf [--traps as-shown|adjust]\n"
    "                 [--keep a|b|all-shown|SCRIPT]\n"
    "  pdfhost compare A.pdf B.pdf -o RESULT.pdf [--inks] [--png DIR]\n"
    "\n"
    "Exit status: 0 when every plug-in started and every command succeeded,\n"
    "1 when a command or the job failed (with --strict also when the script did\n"
    "not settle everything), 2 on bad usage, 130 when interrupted.\n"
    "\n"
    "Example:\n"
    "  pdfhost --plugin VornTestA.api --open sample.pdf --menu VORN_TestA:Hello\n";

struct Command {
    std::string name;
    std::string argument;
    std::string password;  // for open: the file's password (never printed)
};

struct Options {
    std::vector<std::string> plugins;
    std::vector<Command> commands;
    std::string version = "7.0";
    std::string language = "ENU";
    std::string password;  // given, waiting for the next open
    bool hasPassword = false;
    bool debugWindow = false;
    bool quiet = false;
    bool strict = false;
};

class UsageError {
public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    const std::string& What() const { return m_message; }

private:
    std::string m_message;
};

bool Listed(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

bool TakesArgument(const std::string& name) {
    return Listed(name, {"plugin", "host-version", "language", "answer", "script", "password", "open", "activate",
                         "page", "menu", "button", "tool", "click", "click-page", "drag", "drag-page", "move",
                         "context", "layer", "save-as", "snapshot"});
}

bool IsCommand(const std::string& name) {
    return Listed(name, {"open", "close", "activate", "page", "menu", "button", "tool", "click", "click-page", "drag",
                         "drag-page", "move", "context", "layer", "save-as", "snapshot", "list-menus",
                         "list-toolbars", "list-layers"});
}

bool IsFlag(const std::string& name) {
    return Listed(name, {"debug-window", "quiet", "strict", "help", "version"}) || IsCommand(name);
}

// ---- arguments of commands --------------------------------------------------

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end || v < low || v > high) return false;
    value = v;
    return true;
}

bool ParseReal(const std::string& text, double& value) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    value = v;
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// The keys held down: the words after the numbers.
bool ParseKeys(const std::vector<std::string>& words, size_t from, AVFlagBits16& keys) {
    keys = 0;
    for (size_t i = from; i < words.size(); ++i) {
        if (words[i] == "shift")
            keys |= AV_SHIFT;
        else if (words[i] == "ctrl")
            keys |= AV_CONTROL;
        else if (words[i] == "alt")
            keys |= AV_OPTION;
        else
            return false;
    }
    return true;
}

// "N1,N2,...[,KEYS]": count numbers (device coordinates or page units).
bool ParsePoints(const std::string& text, size_t count, bool page, std::vector<double>& numbers, AVFlagBits16& keys) {
    std::vector<std::string> words = SplitCommas(text);
    if (words.size() < count) return false;
    numbers.clear();
    for (size_t i = 0; i < count; ++i) {
        long long n = 0;
        double d = 0;
        if (page ? !ParseReal(words[i], d) : !ParseInteger(words[i], INT_MIN, INT_MAX, n)) return false;
        numbers.push_back(page ? d : static_cast<double>(n));
    }
    return ParseKeys(words, count, keys);
}

// A name with keys after it ("ITEM[,shift]"): the keys are the trailing
// words that name keys.
void SplitNameAndKeys(const std::string& text, std::string& name, AVFlagBits16& keys) {
    name = text;
    keys = 0;
    for (;;) {
        size_t comma = name.rfind(',');
        AVFlagBits16 key = 0;
        if (comma == std::string::npos || !ParseKeys({name.substr(comma + 1)}, 0, key)) return;
        keys |= key;
        name.erase(comma);
    }
}

// Checks the argument of a command when it is read; the reason when it cannot be carried out.
std::string CheckCommand(const std::string& name, const std::string& argument) {
    std::vector<double> numbers;
    AVFlagBits16 keys = 0;
    long long n = 0;
    if (name == "page" && !ParseInteger(argument, 1, 1000000000LL, n))
        return "--page takes a page number from 1, not \"" + argument + "\"";
    if ((name == "click" || name == "move") && !ParsePoints(argument, 2, false, numbers, keys))
        return "--" + name + " takes a device point X,Y (whole numbers)" + (name == "click" ? " and keys" : "") +
               ", not \"" + argument + "\"";
    if (name == "move" && keys) return "--move takes no keys";
    if (name == "click-page" && !ParsePoints(argument, 2, true, numbers, keys))
        return "--click-page takes a point X,Y of the page and keys, not \"" + argument + "\"";
    if ((name == "drag" || name == "drag-page") && !ParsePoints(argument, 4, name == "drag-page", numbers, keys))
        return "--" + name + " takes two points X0,Y0,X1,Y1 and keys, not \"" + argument + "\"";
    if (name == "layer") {
        size_t eq = argument.rfind('=');
        std::string state = eq == std::string::npos ? std::string() : argument.substr(eq + 1);
        if (eq == 0 || (state != "on" && state != "off")) return "--layer takes NAME=on or NAME=off";
    }
    if (name == "context") {
        std::string item;
        SplitNameAndKeys(argument, item, keys);
        if (item.empty()) return "--context takes an item's name";
    }
    if (TakesArgument(name) && argument.empty()) return "--" + name + " needs an argument";
    return std::string();
}

// ---- reading the options -------------------------------------------------------

// A password from standard input: one line, not echoed on a terminal.
std::string ReadPassword() {
    bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::fputs("Password: ", stderr);
    } else {
        terminal = false;
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void ReadScript(const std::string& path, Options& options, int depth);

// The folder of this program, from /proc/self/exe (empty when unknown).
std::string ProgramFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A plug-in named by a bare name (Tarvik, Selmor.api) that is no file here is
// looked for in $VORN_PLUGIN_DIR when it is set, else in the plug_ins folder
// beside this program (a build) and in ../lib/vorn/plug_ins (an installation).
// A path, or a name that is a file here, is taken as it is.
std::string ResolvePlugin(const std::string& argument) {
    if (argument.find('/') != std::string::npos || ::access(argument.c_str(), F_OK) == 0) return argument;
    const std::string name = argument.size() > 4 && argument.compare(argument.size() - 4, 4, ".api") == 0
                                 ? argument
                                 : argument + ".api";
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("VORN_PLUGIN_DIR"); dir && *dir) {
        folders.push_back(dir);
    } else if (std::string here = ProgramFolder(); !here.empty()) {
        folders.push_back(here + "/plug_ins");
        folders.push_back(here + "/../lib/vorn/plug_ins");
    }
    for (const auto& folder : folders) {
        std::string path = folder + "/" + name;
        if (::access(path.c_str(), F_OK) == 0) return path;
    }
    return argument;
}

void Apply(const std::string& name, const std::string& argument, Options& options, int depth) {
    if (name == "plugin") {
        options.plugins.push_back(ResolvePlugin(argument));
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
    } else if (name == "password") {
        if (options.hasPassword) throw UsageError("two passwords without an --open between them");
        options.password = argument == "-" ? ReadPassword() : argument;
        options.hasPassword = true;
    } else if (name == "debug-window") {
        options.debugWindow = true;
    } else if (name == "quiet") {
        options.quiet = true;
    } else if (name == "strict") {
        options.strict = true;
    } else if (IsCommand(name)) {
        std::string error = CheckCommand(name, argument);
        if (!error.empty()) throw UsageError(error);
        Command c{name, argument, std::string()};
        if (name == "open" && options.hasPassword) {
            c.password.swap(options.password);
            options.hasPassword = false;
        }
        options.commands.push_back(std::move(c));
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
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (name == "help" || name == "version") throw UsageError(where + "--" + name + " belongs on the command line");
        if (TakesArgument(name) && argument.empty()) throw UsageError(where + name + " needs an argument");
        if (!TakesArgument(name) && !IsFlag(name)) throw UsageError(where + "unknown command " + name);
        if (!TakesArgument(name) && !argument.empty()) throw UsageError(where + name + " takes no argument");
        if (name == "password" && argument == "-") throw UsageError(where + "a script gives the password itself");
        try {
            Apply(name, argument, options, depth);
        } catch (const UsageError& e) {
            throw UsageError(e.What().rfind(path, 0) == 0 ? e.What() : where + e.What());
        }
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
        int valueAt = i + 1;
        if (TakesArgument(name) && !hasInline) {
            if (i + 1 >= argc) throw UsageError("--" + name + " needs an argument");
            argument = argv[++i];
        } else if (!TakesArgument(name) && !IsFlag(name)) {
            // Only the option's name: what follows "=" may be a secret mistyped.
            throw UsageError("unknown option " + arg.substr(0, arg.find('=')));
        }
        Apply(name, argument, options, 0);
        if (name == "password") {
            // The password leaves the program's arguments, as other programs see them.
            char* text = hasInline ? std::strchr(argv[i], '=') + 1 : argv[valueAt];
            if (std::strcmp(text, "-") != 0) std::memset(text, 'x', std::strlen(text));
        }
    }
    if (options.hasPassword) throw UsageError("--password is for the next --open, and none follows it");
    return -1;
}

// ---- running the commands -------------------------------------------------------

std::string HostErrorText(ASErrorCode code) {
    return HOST_Errors::GetText(code) + " (host error " + std::to_string(static_cast<long>(code)) + ")";
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// Carries out one command; false (with a message on stderr) when it fails.
bool Run(const Command& c) {
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "pdfhost: error: %s %s: %s\n", c.name.c_str(), c.argument.c_str(), why.c_str());
        return false;
    };
    if (c.name == "open") {
        std::string error;
        return UI_Docs::Open(c.argument, c.password, error) ? true : fail(error);
    }
    if (c.name == "list-menus") {
        PrintLines(UI_Menus::Dump());
        return true;
    }
    if (c.name == "list-toolbars") {
        PrintLines(UI_ToolBars::Dump());
        return true;
    }
    if (c.name == "menu") {
        UI_Menus::Result r = UI_Menus::Execute(c.argument);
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

    // The rest works on the front document.
    AVDoc doc = UI_Docs::GetActive();
    if (!doc) return fail("no document is open");
    AVPageView view = UI_Docs::GetPageView(doc);
    std::vector<double> n;
    AVFlagBits16 keys = 0;
    std::string error;
    auto device = [&](double page_x, double page_y, AVDevCoord& x, AVDevCoord& y) {
        double dx = 0, dy = 0;
        UI_Docs::PageToDevice(view, page_x, page_y, dx, dy);
        x = static_cast<AVDevCoord>(std::lround(std::max(-1e9, std::min(1e9, dx))));
        y = static_cast<AVDevCoord>(std::lround(std::max(-1e9, std::min(1e9, dy))));
    };
    if (c.name == "close") return UI_Docs::Close(doc);
    if (c.name == "activate") {
        AVDoc named = UI_Docs::FindByTitle(c.argument);
        if (!named) {
            std::vector<std::string> titles;
            for (AVDoc d : UI_Docs::List()) titles.push_back(UI_Docs::GetTitle(d));
            return fail("no open document has that title (open: " + Joined(titles) + ")");
        }
        UI_Docs::Activate(named);
        return true;
    }
    if (c.name == "page") {
        long long page = std::strtoll(c.argument.c_str(), nullptr, 10);
        return UI_Docs::GoToPage(view, static_cast<ASInt32>(page - 1)) ? true : fail("no such page");
    }
    if (c.name == "click" || c.name == "click-page") {
        ParsePoints(c.argument, 2, c.name == "click-page", n, keys);
        AVDevCoord x = static_cast<AVDevCoord>(n[0]), y = static_cast<AVDevCoord>(n[1]);
        if (c.name == "click-page") device(n[0], n[1], x, y);
        UI_Tools::Click(x, y, keys, 1);
        return true;
    }
    if (c.name == "drag" || c.name == "drag-page") {
        ParsePoints(c.argument, 4, c.name == "drag-page", n, keys);
        AVDevCoord x0 = static_cast<AVDevCoord>(n[0]), y0 = static_cast<AVDevCoord>(n[1]);
        AVDevCoord x1 = static_cast<AVDevCoord>(n[2]), y1 = static_cast<AVDevCoord>(n[3]);
        if (c.name == "drag-page") {
            device(n[0], n[1], x0, y0);
            device(n[2], n[3], x1, y1);
        }
        UI_Tools::Drag(x0, y0, x1, y1, keys);
        return true;
    }
    if (c.name == "move") {
        ParsePoints(c.argument, 2, false, n, keys);
        UI_Tools::MoveMouse(static_cast<AVDevCoord>(n[0]), static_cast<AVDevCoord>(n[1]));
        return true;
    }
    if (c.name == "context") {
        std::string item;
        SplitNameAndKeys(c.argument, item, keys);
        // The keys are held down while the item is chosen.
        UI_App::SetModifiers(keys);
        struct Release {
            ~Release() { UI_App::SetModifiers(0); }
        } release;
        std::vector<std::string> available;
        UI_Menus::Result r = UI_Menus::ChooseContextMenuItem("Page", item, &available);
        if (r == UI_Menus::Result::NotFound)
            return fail(available.empty() ? "the context menu is empty"
                                          : "there is no such item in the context menu (it holds: " + Joined(available) + ")");
        if (r == UI_Menus::Result::Disabled) return fail("the menu item is disabled");
        return true;
    }
    if (c.name == "layer") {
        size_t eq = c.argument.rfind('=');
        return UI_Docs::SetLayer(doc, c.argument.substr(0, eq), c.argument.substr(eq + 1) == "on", error) ? true
                                                                                                         : fail(error);
    }
    if (c.name == "save-as") return UI_Docs::SaveAs(doc, c.argument, error) ? true : fail(error);
    if (c.name == "snapshot") return UI_Docs::Snapshot(doc, c.argument, error) ? true : fail(error);
    if (c.name == "list-layers") {
        std::vector<std::string> lines;
        for (const auto& layer : UI_Docs::GetLayers(doc))
            lines.push_back("layer: " + layer.name + (layer.on ? " [on]" : " [off]"));
        PrintLines(lines);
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

// ---- signals ------------------------------------------------------------------

// Set by Ctrl-C (SIGINT) or SIGTERM and nothing else happens in the
// handler: the host's cancel procedure and the progress dialogs read the
// flag (UI_App::SetCancelFlag), and the host stops after the running command.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    if (g_interrupted) std::_Exit(130);  // a second Ctrl-C ends the program
    g_interrupted = 1;
}

void InstallInterruptHandler() {
    UI_App::SetCancelFlag(&g_interrupted);
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

// What the host is doing, for the report of a fatal signal: two texts, one
// written while the handler may read the other; g_doingNow names the one to read.
char g_doing[2][600] = {"starting", ""};
volatile std::sig_atomic_t g_doingNow = 0;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[NSIG];

void SetDoing(const std::string& text) {
    int next = 1 - g_doingNow;
    size_t n = std::min(text.size(), sizeof g_doing[0] - 1);
    std::memcpy(g_doing[next], text.c_str(), n);
    g_doing[next][n] = '\0';
    g_doingNow = next;
}

// Async-signal-safe: writes "pdfhost: fatal signal N during <doing>", then
// gives the signal to what handled it before (the sanitizers' report, or
// the default action). A fault of the processor comes again when the
// handler returns; a signal that a call sent (abort, kill) is sent again.
void OnFatalSignal(int signal, siginfo_t* info, void*) {
    char number[16];
    int len = 0;
    char digits[16];
    int v = signal;
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && len < 15);
    for (int i = 0; i < len; ++i) number[i] = digits[len - 1 - i];
    auto put = [](const char* text, size_t size) {
        while (size > 0) {
            ssize_t n = ::write(STDERR_FILENO, text, size);
            if (n <= 0) return;
            text += n;
            size -= static_cast<size_t>(n);
        }
    };
    const char head[] = "pdfhost: fatal signal ";
    const char during[] = " during ";
    put(head, sizeof head - 1);
    put(number, static_cast<size_t>(len));
    put(during, sizeof during - 1);
    const char* doing = g_doing[g_doingNow];
    put(doing, std::strlen(doing));
    put("\n", 1);
    ::sigaction(signal, &g_previous[signal], nullptr);
    if (info && info->si_code > 0 && signal != SIGABRT) return;
    ::raise(signal);
}

void InstallFatalSignalReport() {
    // An alternate stack, so that even an overflow of the stack is reported
    // (kept when one is set up already, as the sanitizers do).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        static char stack[64 * 1024];
        stack_t ours{};
        ours.ss_sp = stack;
        ours.ss_size = sizeof stack;
        ::sigaltstack(&ours, nullptr);
    }
    for (int signal : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &g_previous[signal]);
    }
}

// ---- progress on the terminal ---------------------------------------------------

// Shows the bars of the plug-ins' progress dialogs while one is on screen:
// on a terminal one line that is drawn again in place, else a plain line
// when a phase (a bar's label) begins and at every tenth of its way.
class ProgressLine {
public:
    explicit ProgressLine(bool terminal) : m_terminal(terminal) {}

    void Show(const std::string& label, int percent) {
        percent = std::max(0, std::min(100, percent));
        if (m_terminal) {
            if (m_open && label == m_label && percent == m_percent) return;
            m_percent = percent;
            constexpr int kWidth = 30;
            const int filled = percent * kWidth / 100;
            std::string line = "\r\033[K" + label + " [" + std::string(static_cast<size_t>(filled), '#') +
                               std::string(static_cast<size_t>(kWidth - filled), '.') + "] " +
                               std::to_string(percent) + "%";
            std::fputs(line.c_str(), stderr);
            m_open = true;
        } else {
            if (label != m_label) {
                std::fprintf(stderr, "pdfhost: progress: %s\n", label.c_str());
                m_tenth = 0;
            }
            if (percent / 10 > m_tenth) {
                m_tenth = percent / 10;
                std::fprintf(stderr, "pdfhost: progress: %s %d%%\n", label.c_str(), m_tenth * 10);
            }
        }
        m_label = label;
        std::fflush(stderr);
    }

    // The dialog went: the terminal's line is finished.
    void End() {
        if (m_open) std::fputs("\n", stderr);
        m_open = false;
        m_label.clear();
        m_tenth = 0;
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    bool m_open = false;
    std::string m_label;
    int m_percent = -1;  // drawn last on the terminal
    int m_tenth = 0;
};

// The output run's messages ("E  page 1 : ..."), as its messages dialog lists them.
const char kOutputMessagesDialog[] = "VORN:OutputErrorDialog";
constexpr int kOutputMessagesList = 1303;

struct Watching {
    std::unique_ptr<ProgressLine> progress;  // null: --quiet
    bool outputMessages = false;             // print the output run's messages
};

void WatchDialogs(Watching& watching) {
    UI_ADM::SetWatcher([&watching](UI_ADM::Event event, ADMDialogRef dialog, ADMItemRef item) {
        if (event == UI_ADM::Event::Ended) {
            if (!watching.outputMessages || UI_ADM::GetDialogName(dialog) != kOutputMessagesDialog) return;
            std::string text = UI_ADM::GetItemText(UI_ADM::FindItem(dialog, kOutputMessagesList));
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find_first_of("\r\n", start);
                std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
                if (end == std::string::npos) break;
                start = end + 1;
            }
            std::fflush(stderr);
            return;
        }
        if (!watching.progress) return;
        if (event == UI_ADM::Event::Hidden) {
            watching.progress->End();
            return;
        }
        std::vector<UI_ADM::ProgressBar> bars = UI_ADM::GetProgressBars(dialog);
        if (bars.empty()) return;
        // The bar that moved; when the dialog appears, the first one not full.
        const UI_ADM::ProgressBar* shown = &bars.back();
        for (const auto& bar : bars) {
            if (event == UI_ADM::Event::ValueSet ? bar.item == item : bar.percent < 100) {
                shown = &bar;
                break;
            }
        }
        if (event == UI_ADM::Event::ValueSet && shown->item != item) return;
        watching.progress->Show(shown->label.empty() ? std::string("Working") : shown->label, shown->percent);
    });
}

// ---- a run of the host ------------------------------------------------------------

// The plug-ins loaded and started, commands carried out in one or more
// batches, then the quit. What the script did not settle is a warning, or
// with --strict an error; an error shown by a plug-in during a command fails
// that command under --strict. After a command that failed to make or choose
// the front document (open, activate, a menu item, a button, a tool ...), or
// during which a plug-in showed an error, save-as saves nothing: the front
// document may be an input, not the result.
class Session {
public:
    explicit Session(const Options& options) : m_options(options) {}

    void Start() {
        for (const auto& path : m_options.plugins) {
            SetDoing("loading the plug-in " + path);
            std::string error;
            if (!UI_PluginHost::Load(path, error)) {
                std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
                m_ok = false;
            }
        }
        SetDoing("start-up");
        UI_PluginHost::StartUp();
        ReportFailures();
        ReportIssues("start-up: ");
        for (const auto& info : UI_PluginHost::List())
            if (info.state != UI_PluginHost::State::Started) m_ok = false;
    }

    // Carries out the commands; false when one failed or the run was interrupted.
    bool Run(std::vector<Command>& commands, bool showSteps) {
        const size_t failedBefore = m_failures;
        size_t index = 0;
        for (auto& c : commands) {
            ++index;
            std::string what = c.argument.empty() ? c.name : c.name + " " + c.argument;
            std::string step = "[" + std::to_string(index) + "/" + std::to_string(commands.size()) + "] ";
            if (showSteps) std::fprintf(stderr, "pdfhost: %s%s\n", step.c_str(), what.c_str());
            SetDoing("command " + std::to_string(index) + "/" + std::to_string(commands.size()) + ": " + what);
            const size_t shown = UI_Transcript::GetLines().size();
            bool done = false;
            if (c.name == "save-as" && !m_failedCommand.empty()) {
                std::fprintf(stderr,
                             "pdfhost: error: %s: not saved: the command \"%s\" before it failed, so the front "
                             "document is not its result\n",
                             what.c_str(), m_failedCommand.c_str());
            } else {
                done = Guarded(what, [&] { return ::Run(c); });
            }
            // A password serves its open only.
            std::fill(c.password.begin(), c.password.end(), '\0');
            c.password.clear();
            UI_App::RunIdleProcs();
            // What waits to be drawn is drawn, as a screen shows it.
            if (!Guarded("drawing the page views", [] {
                    UI_Docs::DrawInvalid();
                    return true;
                }))
                done = false;
            if (done) {
                const std::string shownError = ErrorShownSince(shown);
                if (!shownError.empty()) {
                    std::fprintf(stderr, "pdfhost: %s: %s%s: the plug-in reported an error: %s\n",
                                 m_options.strict ? "error" : "warning", step.c_str(), what.c_str(),
                                 shownError.c_str());
                    m_unsettled = true;
                    m_failedCommand = what;
                }
            } else {
                m_ok = false;
                ++m_failures;
                // A command that makes or chooses the front document: what
                // is in front now is not what the script meant to save.
                if (!Listed(c.name, {"save-as", "snapshot", "layer", "page", "list-menus", "list-toolbars",
                                     "list-layers"}))
                    m_failedCommand = what;
            }
            ReportIssues(step + what + ": ");
            if (g_interrupted) {
                std::fprintf(stderr, "pdfhost: interrupted\n");
                break;
            }
        }
        return m_failures == failedBefore && m_failedCommand.empty() && !g_interrupted;
    }

    // The documents close, the plug-ins unload; the exit status.
    int Finish() {
        SetDoing("quit");
        UI_PluginHost::Quit();
        ReportFailures();
        ReportIssues("quit: ");
        for (const auto& answer : UI_Script::PendingAnswers()) {
            std::fprintf(stderr, "pdfhost: %s: an answer of kind %s was not used: %s\n",
                         m_options.strict ? "error" : "warning", answer.substr(0, answer.find('=')).c_str(),
                         answer.c_str());
            m_unsettled = true;
        }
        std::fflush(stdout);
        if (g_interrupted) return 130;
        return Succeeded() ? 0 : 1;
    }

    bool Succeeded() const { return m_ok && !(m_options.strict && m_unsettled); }
    void Fail() { m_ok = false; }

private:
    void ReportIssues(const std::string& where) {
        for (const auto& issue : UI_Script::TakeIssues()) {
            std::fprintf(stderr, "pdfhost: %s: %s%s\n", m_options.strict ? "error" : "warning", where.c_str(),
                         issue.c_str());
            m_unsettled = true;
        }
    }

    void ReportFailures() {
        std::vector<std::string> failures = UI_PluginHost::GetFailures();
        for (; m_reported < failures.size(); ++m_reported) {
            std::fprintf(stderr, "pdfhost: error: %s\n", failures[m_reported].c_str());
            m_ok = false;
        }
    }

    // The text of the first error alert or error message box shown after the
    // first lines of the transcript; empty when there was none.
    static std::string ErrorShownSince(size_t lines) {
        std::vector<UI_Transcript::Line> all = UI_Transcript::GetLines();
        for (size_t k = lines; k < all.size(); ++k) {
            const auto& line = all[k];
            if ((line.kind == "box" && line.detail.find(", error, buttons") != std::string::npos) ||
                (line.kind == "alert" && line.detail.find(" (error), buttons") != std::string::npos))
                return line.text;
        }
        return std::string();
    }

    const Options& m_options;
    bool m_ok = true;
    bool m_unsettled = false;
    size_t m_failures = 0;
    size_t m_reported = 0;
    std::string m_failedCommand;
};

// ---- the plain sub-commands -------------------------------------------------------

const char kSubcommandUsage[] =
    "Usage: pdfhost merge OLD.pdf NEW.pdf -o MERGED.pdf [OPTION]...\n"
    "       pdfhost output MERGED.pdf -o FINAL.pdf [--traps as-shown|adjust]\n"
    "                      [--keep a|b|all-shown|SCRIPT] [OPTION]...\n"
    "       pdfhost compare A.pdf B.pdf -o RESULT.pdf [--inks] [--png DIR] [OPTION]...\n";

const char kSubcommandHelp[] =
    "The main jobs in one command each, run through the plug-ins' own dialogs\n"
    "(answered for the user) as a session script would run them:\n"
    "  merge    merges the old version of a document into the new one, page by\n"
    "           page, into layers (\"Input OLD.pdf\", \"Output from NEW.pdf\", ...)\n"
    "           with a report note per page (merge plug-in, Tarvik); inputs that\n"
    "           carry Heidelberg traps are merged with a warning (the traps may\n"
    "           not be correct after merging)\n"
    "  output   writes what the Output layers of a merged document hold, without\n"
    "           its layers and report notes; --traps as-shown (default) applies the\n"
    "           traps exactly as shown, adjust adjusts them and traps new borders\n"
    "           (a document without trap information has no such choice: adjust\n"
    "           fails on it, the default outputs it as the dialog's OK does);\n"
    "           --keep chooses what goes to Output first: all-shown (default) as\n"
    "           the merged document shows it, a all of the old version (its objects\n"
    "           to Output, the new one's own to Discarded), b all of the new one, or\n"
    "           SCRIPT, a file of commands (click, drag-page, layer, menu ... one a\n"
    "           line, as --script reads them) run on the merged document first;\n"
    "           the run's messages go to standard error (merge plug-in)\n"
    "  compare  compares A.pdf with B.pdf by objects, or with --inks by objects and\n"
    "           by inks, into a result with the layers \"Unique to A.pdf\",\n"
    "           \"Unique to B.pdf\", \"Common\", \"Object Differences\" (and \"Ink\n"
    "           Differences\"); --png DIR writes a 50 dpi PNG preview of each page\n"
    "           of the result into DIR as RESULT-page-N.png (compare plug-in, Selmor)\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the file to write; written whole or not at all (a failed\n"
    "                      or interrupted run leaves an existing FILE as it was);\n"
    "                      it may not be one of the inputs\n"
    "  -p, --plugin FILE   the plug-in module to use instead of the one found by name\n"
    "  -q, --quiet         no progress and no summary\n"
    "  -v, --verbose       print what the host shows, as a session does\n"
    "      --help          show this help and exit\n"
    "\n"
    "Exit status: compare 0 when the documents do not differ, 1 when they differ,\n"
    "2 on trouble; merge and output 0 on success, 1 on failure, 2 on bad usage;\n"
    "130 when interrupted (Ctrl-C cancels the running operation).\n";

struct Job {
    std::string kind;  // merge, output, compare
    std::vector<std::string> inputs;
    std::string output;
    std::string traps = "as-shown";
    std::string keep = "all-shown";
    bool inks = false;
    std::string pngFolder;
    std::string plugin;
    bool quiet = false;
    bool verbose = false;
    std::vector<Command> keepCommands;  // --keep SCRIPT
};

bool IsSubcommand(const std::string& word) { return word == "merge" || word == "output" || word == "compare"; }

// Returns -1 to go on, else the exit status (help).
int ParseJob(int argc, char** argv, Job& job) {
    job.kind = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
        }
        auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError(name + " needs an argument");
            return argv[++i];
        };
        auto only = [&](std::initializer_list<const char*> kinds) {
            if (!Listed(job.kind, kinds)) throw UsageError(name + " is not an option of " + job.kind);
        };
        if (name == "--help") {
            std::fputs(kSubcommandUsage, stdout);
            std::fputs(kSubcommandHelp, stdout);
            return 0;
        } else if (name == "-o" || name == "--output") {
            job.output = takeValue();
        } else if (name == "-p" || name == "--plugin") {
            job.plugin = takeValue();
        } else if (name == "-q" || name == "--quiet") {
            job.quiet = true;
        } else if (name == "-v" || name == "--verbose") {
            job.verbose = true;
        } else if (name == "--traps") {
            only({"output"});
            job.traps = takeValue();
            if (job.traps != "as-shown" && job.traps != "adjust")
                throw UsageError("--traps takes as-shown or adjust, not \"" + job.traps + "\"");
        } else if (name == "--keep") {
            only({"output"});
            job.keep = takeValue();
            if (job.keep.empty()) throw UsageError("--keep takes a, b, all-shown or a script file");
        } else if (name == "--inks") {
            only({"compare"});
            job.inks = true;
        } else if (name == "--png") {
            only({"compare"});
            job.pngFolder = takeValue();
            if (job.pngFolder.empty()) throw UsageError("--png takes a folder");
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + name + " of " + job.kind);
        } else {
            job.inputs.push_back(arg);
        }
    }
    const size_t wanted = job.kind == "output" ? 1 : 2;
    if (job.inputs.size() != wanted)
        throw UsageError(job.kind + " takes " + (wanted == 1 ? "one input file" : "two input files") + ", not " +
                         std::to_string(job.inputs.size()));
    if (job.output.empty()) throw UsageError(job.kind + " needs -o FILE, the file to write");
    for (const auto& input : job.inputs) {
        std::error_code ec;
        if (std::filesystem::equivalent(input, job.output, ec))
            throw UsageError("-o " + job.output + " is the input " + input + "; it is never written");
    }
    if (job.kind == "output" && !Listed(job.keep, {"a", "b", "all-shown"})) {
        // The user's own selection: commands on the merged document, no others.
        Options script;
        ReadScript(job.keep, script, 0);
        if (!script.plugins.empty()) throw UsageError(job.keep + ": a --keep script loads no plug-in");
        for (const auto& c : script.commands)
            if (Listed(c.name, {"open", "close", "activate", "save-as"}))
                throw UsageError(job.keep + ": a --keep script works on the merged document: no " + c.name);
        job.keepCommands = script.commands;
    }
    return -1;
}

// The staging folder beside the file to write: the result goes there first
// and takes the file's place only when the whole run succeeded.
class Staging {
public:
    bool Make(const std::string& output, std::string& error) {
        std::filesystem::path target(output);
        std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
        std::string pattern = (folder / ".pdfhost-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a temporary folder in " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
        m_folder = pattern;
        m_target = output;
        return true;
    }
    ~Staging() { Remove(); }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    std::string Result() const { return Path(std::filesystem::path(m_target).filename().string()); }
    // Moves the staged files into place: the result to the target, the others into the folder.
    bool Commit(const std::vector<std::pair<std::string, std::string>>& others, std::string& error) {
        for (const auto& [from, to] : others) {
            std::error_code ec;
            std::filesystem::rename(Path(from), to, ec);
            if (ec) {
                error = "cannot write " + to + ": " + ec.message();
                return false;
            }
        }
        std::error_code ec;
        std::filesystem::rename(Result(), m_target, ec);
        if (ec) {
            error = "cannot write " + m_target + ": " + ec.message();
            return false;
        }
        return true;
    }
    void Remove() {
        if (m_folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }

private:
    std::string m_folder;
    std::string m_target;
};

Command MakeCommand(const std::string& name, const std::string& argument = std::string()) {
    return Command{name, argument, std::string()};
}

void PushAnswer(const std::string& text) {
    std::string error;
    if (!UI_Script::PushText(text, error)) throw UsageError(error);
}

// The page sizes (media boxes) of an open document, in points.
std::vector<std::pair<double, double>> PageSizes(AVDoc doc) {
    std::vector<std::pair<double, double>> sizes;
    PDDoc pdDoc = UI_Docs::GetPDDoc(doc);
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(pdDoc, i);
        ASFixedRect box{};
        HOST_PDModel::PDPageGetMediaBox(page, &box);
        HOST_PDModel::PDPageRelease(page);
        sizes.emplace_back(std::fabs(box.right - box.left) / 65536.0, std::fabs(box.top - box.bottom) / 65536.0);
    }
    return sizes;
}

bool SamePageSizes(AVDoc a, AVDoc b) {
    const auto sa = PageSizes(a), sb = PageSizes(b);
    if (sa.size() != sb.size()) return false;
    for (size_t i = 0; i < sa.size(); ++i)
        if (std::fabs(sa[i].first - sb[i].first) > 0.015 || std::fabs(sa[i].second - sb[i].second) > 0.015) return false;
    return true;
}

// The commands that choose what goes to Output (--keep) on an open merged
// document: for a or b, on every page, the kept version's own objects are
// selected with a box over the whole page while only its layers show and
// moved to Output, then the other version's to Discarded; the layers show
// as before afterwards.
class Keeper {
public:
    Keeper(Session& session, const Job& job, bool showSteps) : m_session(session), m_job(job), m_showSteps(showSteps) {}

    bool Run() {
        if (m_job.keep == "all-shown") return true;
        if (m_job.keep != "a" && m_job.keep != "b") {
            std::vector<Command> commands = m_job.keepCommands;
            return m_session.Run(commands, m_showSteps);
        }
        AVDoc doc = UI_Docs::GetActive();
        std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(doc);
        std::vector<std::string> versions;
        for (const auto& layer : layers)
            if (layer.name.rfind("Input ", 0) == 0) versions.push_back(layer.name.substr(6));
        if (versions.size() != 2) {
            std::fprintf(stderr, "pdfhost: error: %s is not a merged document: it has no layers \"Input OLD\" and "
                                 "\"Input NEW\"\n", m_job.inputs[0].c_str());
            return false;
        }
        const std::string& kept = versions[m_job.keep == "a" ? 0 : 1];
        const std::string& other = versions[m_job.keep == "a" ? 1 : 0];
        const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(doc));
        std::vector<Command> show = {MakeCommand("tool", "VORN:DMRG_Merge")};
        if (!m_session.Run(show, m_showSteps)) return false;
        for (ASInt32 page = 1; page <= pages; ++page) {
            if (!Move(page, layers, kept, "VORN_Merge:VORN:DMRG_MergeAddMenu") ||
                !Move(page, layers, other, "VORN_Merge:VORN:DMRG_MergeDiscardMenu"))
                return false;
        }
        std::vector<bool> before;
        for (const auto& layer : layers) before.push_back(layer.on);
        std::vector<Command> restore = Show(layers, before);
        restore.push_back(MakeCommand("page", "1"));
        return m_session.Run(restore, m_showSteps);
    }

private:
    // A layer as the layer command names it: "NAME#N" for the N-th of several of one name.
    static std::string LayerName(const std::vector<UI_Docs::Layer>& layers, size_t k) {
        size_t n = 1;
        for (size_t j = 0; j < k; ++j) n += layers[j].name == layers[k].name;
        size_t all = 0;
        for (const auto& l : layers) all += l.name == layers[k].name;
        return all > 1 ? layers[k].name + "#" + std::to_string(n) : layers[k].name;
    }

    // The layer commands that show the layers as wanted: only for those
    // that are not shown so now (each change draws the page again).
    std::vector<Command> Show(const std::vector<UI_Docs::Layer>& layers, const std::vector<bool>& wanted) {
        if (m_shown.empty())
            for (const auto& layer : layers) m_shown.push_back(layer.on);
        std::vector<Command> commands;
        for (size_t k = 0; k < layers.size() && k < wanted.size(); ++k) {
            if (m_shown[k] == wanted[k]) continue;
            commands.push_back(MakeCommand("layer", LayerName(layers, k) + (wanted[k] ? "=on" : "=off")));
            m_shown[k] = wanted[k];
        }
        return commands;
    }

    // Selects the objects of one version on a page (only its own layers
    // under Output and Discarded show) and moves them with the menu item.
    bool Move(ASInt32 page, const std::vector<UI_Docs::Layer>& layers, const std::string& version,
              const std::string& menu) {
        std::vector<bool> wanted;
        for (const auto& layer : layers) {
            const std::string& name = layer.name;
            wanted.push_back(name == "Output" || name == "Discarded" || name == "Output from " + version ||
                             name == "Discarded from " + version);
        }
        std::vector<Command> select = Show(layers, wanted);
        select.insert(select.begin(), MakeCommand("page", std::to_string(page)));
        select.push_back(MakeCommand("drag-page", "-100000,-100000,100000,100000"));
        if (!m_session.Run(select, m_showSteps)) return false;
        // Nothing of that version on the page: nothing to move.
        if (!UI_Menus::IsEnabled(menu)) return true;
        std::vector<Command> move = {MakeCommand("menu", menu)};
        return m_session.Run(move, m_showSteps);
    }

    Session& m_session;
    const Job& m_job;
    bool m_showSteps;
    std::vector<bool> m_shown;  // the layers' states as the commands left them
};

// Runs a sub-command; the exit status.
int RunJob(const Job& job, Watching& watching) {
    const bool compare = job.kind == "compare";
    const int failure = compare ? 2 : 1;
    for (const auto& input : job.inputs) {
        if (::access(input.c_str(), R_OK) != 0) {
            std::fprintf(stderr, "pdfhost: error: cannot read %s: %s\n", input.c_str(), std::strerror(errno));
            return failure;
        }
    }
    Staging staging;
    std::string error;
    if (!staging.Make(job.output, error)) {
        std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
        return failure;
    }

    Options options;
    options.strict = true;
    options.quiet = !job.verbose;
    options.plugins.push_back(ResolvePlugin(!job.plugin.empty() ? job.plugin : job.kind == "compare" ? "Selmor" : "Tarvik"));
    const bool steps = job.verbose;
    if (!options.quiet) UI_Transcript::SetEcho(stdout);
    watching.outputMessages = job.kind == "output";

    Session session(options);
    session.Start();
    // Nobody watches a sub-command's page views: they are drawn only for
    // the previews (--png).
    UI_Docs::SetDrawOnlyWhenLooked(true);
    // The first batch opens the inputs; the command's result must be a
    // document that was not open before it.
    std::vector<Command> open;
    if (job.kind == "merge") {
        open.push_back(MakeCommand("open", job.inputs[1]));
    } else {
        for (const auto& input : job.inputs) open.push_back(MakeCommand("open", input));
    }
    bool ok = session.Succeeded() && session.Run(open, steps);
    if (ok && job.kind == "output") ok = Keeper(session, job, steps).Run();
    std::vector<AVDoc> before = UI_Docs::List();
    if (ok) {
        std::string menu;
        if (job.kind == "merge") {
            PushAnswer("file=" + std::filesystem::absolute(job.inputs[0]).string());
            PushAnswer("dialog=VORN:MergeDialog press Browse...");
            PushAnswer("dialog=VORN:MergeDialog press Merge");
            // Inputs with Heidelberg traps make the dialog ask whether to go
            // on (traps may be wrong after merging): the user asked for the
            // merge, so it goes on, and the warning is told below.
            PushAnswer("box=yes");
            menu = "VORN_Merge:VORN:DMRG_MergeToolMenu";
        } else if (job.kind == "output") {
            PushAnswer("file=" + staging.Result());
            PushAnswer("dialog=VORN:OutputDialog press Browse...");
            // A document without trap information offers no choice of traps:
            // the dialog greys both, and the default leaves them as they are.
            PushAnswer(std::string("dialog=VORN:OutputDialog ") +
                       (job.traps == "adjust" ? "press 1205" : "press-if-enabled 1204"));
            PushAnswer("dialog=VORN:OutputDialog press OK");
            // Closes the messages dialog, which shows only when there are messages.
            PushAnswer(std::string("dialog=") + kOutputMessagesDialog + " press Close");
            menu = "VORN_Merge:VORN:DMRG_MergeOutputMenu";
        } else {
            PushAnswer(std::string("dialog=VORN:CompareDialog press ") + (job.inks ? "1108" : "1109"));
            PushAnswer("dialog=VORN:CompareDialog press Compare");
            menu = "VORN_Compare:VORN:DCMP_CompareToolMenu";
        }
        std::vector<Command> run = {MakeCommand("menu", menu)};
        ok = session.Run(run, steps);
        if (job.kind == "output") {
            std::string close;
            std::vector<std::string> pending = UI_Script::PendingAnswers();
            if (pending.size() == 1 && pending[0] == std::string("dialog=") + kOutputMessagesDialog + " press Close")
                UI_Script::Take("dialog", close);
        }
        if (job.kind == "merge") {
            // The answer to the traps question, when nothing asked it (the
            // only answer of its kind the job gives).
            std::string yes;
            UI_Script::Take("box", yes);
        }
    }
    AVDoc result = UI_Docs::GetActive();
    if (ok && (!result || std::find(before.begin(), before.end(), result) != before.end())) {
        std::fprintf(stderr, "pdfhost: error: %s made no result\n", job.kind.c_str());
        ok = false;
    }
    std::vector<std::pair<std::string, std::string>> previews;
    bool differ = false;
    if (ok && job.kind != "output") {
        std::vector<Command> save = {MakeCommand("save-as", staging.Result())};
        ok = session.Run(save, steps);
    }
    if (ok && compare) {
        // The documents differ when the result shows content on one of its
        // layers that are on (the unique objects, their outlines, the inks
        // that differ; the common objects' layer is off), or their pages
        // differ in number or size (such pages are not compared).
        std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(result);
        std::vector<bool> used = UI_Docs::GetLayersInUse(result);
        for (size_t k = 0; k < layers.size() && k < used.size(); ++k) differ = differ || (layers[k].on && used[k]);
        if (before.size() == 2 && !SamePageSizes(before[0], before[1])) differ = true;
    }
    if (ok && !job.pngFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(job.pngFolder, ec);
        const std::string stem = std::filesystem::path(job.output).stem().string();
        const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(result));
        for (ASInt32 page = 0; ok && page < pages && !g_interrupted; ++page) {
            const std::string name = stem + "-page-" + std::to_string(page + 1) + ".png";
            ok = Guarded("preview " + name, [&] {
                if (UI_Docs::SnapshotPage(result, page, 50, staging.Path(name), error)) return true;
                std::fprintf(stderr, "pdfhost: error: preview of page %d: %s\n", page + 1, error.c_str());
                return false;
            });
            previews.emplace_back(name, (std::filesystem::path(job.pngFolder) / name).string());
        }
        ok = ok && !g_interrupted;
    }
    if (ok && ::access(staging.Result().c_str(), F_OK) != 0) {
        std::fprintf(stderr, "pdfhost: error: %s wrote no file\n", job.kind.c_str());
        ok = false;
    }
    ASInt32 resultPages = ok ? HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(result)) : 0;
    if (!ok) session.Fail();
    int status = session.Finish();
    if (status == 0 && !staging.Commit(previews, error)) {
        std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
        status = 1;
    }
    staging.Remove();
    if (status == 130) return status;
    if (status != 0) {
        // Without the transcript on the screen, what the plug-in told the
        // user (why its dialog refused the inputs, say) is the reason.
        // (A plug-in's error is both its own box and the host's alert: told once.)
        if (options.quiet) {
            std::string told;
            for (const auto& line : UI_Transcript::GetLines()) {
                if ((line.kind != "alert" && line.kind != "box") || line.text == told) continue;
                std::fprintf(stderr, "pdfhost: %s said: %s\n", job.kind.c_str(), line.text.c_str());
                told = line.text;
            }
        }
        return failure;
    }
    // What the plug-in asked on the way (a merge of trapped inputs): a
    // warning, with the answer that let the job go on.
    if (options.quiet)
        for (const auto& line : UI_Transcript::GetLines())
            if (line.kind == "box") {
                const std::size_t at = line.detail.rfind(", answer ");
                const std::string answer = at == std::string::npos ? std::string() : line.detail.substr(at + 9);
                std::fprintf(stderr, "pdfhost: warning: %s said: %s%s\n", job.kind.c_str(), line.text.c_str(),
                             answer.empty() ? "" : (" (answered " + answer + ")").c_str());
            }
    if (!job.quiet) {
        std::printf("%s: %d page%s\n", job.output.c_str(), static_cast<int>(resultPages), resultPages == 1 ? "" : "s");
        for (const auto& p : previews) std::printf("%s\n", p.second.c_str());
        if (compare)
            std::printf("%s and %s %s\n", job.inputs[0].c_str(), job.inputs[1].c_str(), differ ? "differ" : "do not differ");
    }
    std::fflush(stdout);
    return compare && differ ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The host draws pages into bitmaps of a page's size again and again (a
    // compare by inks draws every ink of every page). With glibc's default
    // limits such blocks went back to the system after each drawing and
    // came fresh for the next, a page fault per 4 KB: blocks of up to 32 MB
    // stay on the heap, whose top goes back only past 64 MB free (a compare
    // by inks of a four-page newsletter: half the page faults, 12 % less
    // processor time).
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    UI_App::Initialize();
    Options options;
    Job job;
    const bool subcommand = argc > 1 && IsSubcommand(argv[1]);
    try {
        int status = subcommand ? ParseJob(argc, argv, job) : ParseArguments(argc, argv, options);
        if (status >= 0) return status;
        if (!subcommand) {
            if (!UI_App::SetVersionText(options.version))
                throw UsageError("a host version is written major.minor (5.0, 6.0, 7.0)");
            if (options.plugins.empty() && options.commands.empty())
                throw UsageError("nothing to do: give --plugin and commands (see --help)");
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pdfhost: %s\n", e.What().c_str());
        if (subcommand) std::fputs(kSubcommandUsage, stderr);
        const std::string help = subcommand ? job.kind + " --help" : std::string("--help");
        std::fprintf(stderr, "Try 'pdfhost %s' for more information.\n", help.c_str());
        return 2;
    }
    InstallInterruptHandler();
    InstallFatalSignalReport();
    Watching watching;
    if (!(subcommand ? job.quiet : options.quiet))
        watching.progress = std::make_unique<ProgressLine>(::isatty(STDERR_FILENO) != 0);
    WatchDialogs(watching);
    if (subcommand) return RunJob(job, watching);
    UI_App::SetLanguage(options.language);
    UI_App::EnableDebugWindow(options.debugWindow);
    if (!options.quiet) UI_Transcript::SetEcho(stdout);
    Session session(options);
    session.Start();
    session.Run(options.commands, true);
    return session.Finish();
}
