// The options and commands of a run: the help, the checks, scripts.
#include "PDFHOST/PDFHOST_Options.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "PDFHOST/PDFHOST_Signals.h"
#include "UI/UI_Script.h"

namespace pdfhost {

// Turns the command line and script files into one Options. ParseArguments splits the program's
// arguments and ReadScript the lines of a file, and both hand each option to Apply, which sets a
// field, queues an answer, or checks a command and appends it, so commands keep the order in which
// they were read. A script inside a script goes round through Apply again, one level deeper. A
// password waits in the options until the next open command takes it. Scripts and passwords are
// read through replaceable sources; bad usage is thrown as UsageError, and a password read that
// was interrupted as Interrupted.
const char kVersion[] = "pdfhost 1.0";

// The text repeats facts the code below holds separately: the language codes, the device point
// range, the options and which of them take a value. A change to one of these has to be made in
// both places.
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
    "      --language CODE      the three-letter user-interface language: ENU (the\n"
    "                           default), DEU, FRA, ITA, ESP, NLD, SVE, DAN, NOR, FIN,\n"
    "                           PTB, JPN, KOR, CHS or CHT\n"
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
    "      --password-file FILE the same read from the first line of FILE (at most\n"
    "                           1024 bytes; a byte-order mark and the line end are\n"
    "                           no part of it)\n"
    "      --strict             fail (status 1) when the script did not settle what\n"
    "                           happened: a question took its default answer, a step\n"
    "                           was not understood or hit a disabled item, the host\n"
    "                           had to end a dialog itself, a drag was not taken, or\n"
    "                           an answer was left over (without --strict these are\n"
    "                           warnings)\n"
    "      --script FILE        read options and commands from FILE, one per line,\n"
    "                           written as here without the leading \"--\"\n"
    "                           (\"open report.pdf\"); \"#\" begins a comment line;\n"
    "                           a line holding a NUL byte is refused\n"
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
    "                           then is; a file the session read as a document (an\n"
    "                           open one's, an input a plug-in read) is never\n"
    "                           replaced\n"
    "      --snapshot FILE      write the front page view as it is seen, drawings of\n"
    "                           the plug-ins included, as a PNG image\n"
    "      --list-menus         print the menu bar\n"
    "      --list-toolbars      print the toolbars and their buttons\n"
    "      --list-layers        print the layers of the front document\n"
    "\n"
    "Preferences: the plug-ins keep their preferences files and folders in\n"
    "$XDG_CONFIG_HOME (else ~/.config). A preferences file is written whole or\n"
    "not at all, and only as a regular file (a link to one is followed); anything\n"
    "else at its path is left alone. What cannot be saved is a warning at quit.\n"
    "\n"
    "Progress and errors go to standard error; an error names the host error\n"
    "and its code. While a progress dialog is up, its bar is a line that is drawn\n"
    "again in place on a terminal, else a line at each tenth (--quiet: none).\n"
    "Ctrl-C (or SIGTERM, or SIGHUP when the terminal or remote session closes)\n"
    "asks the running operation to cancel (as its progress dialog's Cancel does,\n"
    "also while a document is written) and stops after the running command; a\n"
    "second one ends the program at once. A fatal signal (a crash) is reported\n"
    "with the command that was running before the program ends. A plug-in's\n"
    "error alert during a command fails it under --strict (else a warning);\n"
    "after it, or after a command that failed to make or choose the front\n"
    "document (--open, --activate, --menu, --button ...), --save-as saves\n"
    "nothing: the front document is not that command's result.\n"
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

// The comparison is exact and minds upper and lower case, so "Open" does not match "open".
bool Listed(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Both parsers ask this to decide whether a value belongs to the name. On the command line a name
// listed here takes the next word as its value, so an option that needs a value but is left out
// here would have that word read as an option of its own.
bool TakesArgument(const std::string& name) {
    return Listed(name, {"plugin", "host-version", "language", "answer", "script", "password", "password-file", "open",
                         "activate", "page", "menu", "button", "tool", "click", "click-page", "drag", "drag-page", "move",
                         "context", "layer", "save-as", "snapshot"});
}

// These names become entries of the command list, to be carried out later; the other options take
// effect while they are read. A command with a value has to stand in TakesArgument as well.
bool IsCommand(const std::string& name) {
    return Listed(name, {"open", "close", "activate", "page", "menu", "button", "tool", "click", "click-page", "drag",
                         "drag-page", "move", "context", "layer", "save-as", "snapshot", "list-menus",
                         "list-toolbars", "list-layers"});
}

// This is also true for commands that need a value, such as "open". The callers therefore test
// TakesArgument first and use this only for names that take none.
bool IsFlag(const std::string& name) {
    return Listed(name, {"debug-window", "quiet", "strict", "help", "version"}) || IsCommand(name);
}


// The whole text must be one decimal number between low and high, both included; value is left
// alone when it is not. Blanks are refused up front because strtoll would skip leading ones.
bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The test of *end refuses text after the number: "12x" stops at the x.
    if (errno == ERANGE || !end || *end || v < low || v > high) return false;
    value = v;
    return true;
}

bool ParseReal(const std::string& text, double& value) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan" and "inf" and returns infinity for something like 1e999; isfinite
    // refuses these. The other bound keeps page coordinates within ten million units either way.
    if (!end || *end || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    value = v;
    return true;
}

// The result has at least one part, and empty parts are kept: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty part. The callers rely on this to notice a missing number or a
// trailing comma.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Without a further comma the length comes out far too large, and substr cuts it to the
        // end of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// The keys held down: the words after the numbers.
bool ParseKeys(const std::vector<std::string>& words, size_t from, AVFlagBits16& keys) {
    // No words from that index on is valid and means no keys. An empty word is not a key, so
    // "10,20," fails, while a key given twice just sets the same bit again.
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

// How far from the page view's corner a device point may lie, in pixels
// either way: as far as a point of the page may be taken, and far from the
// ends of the coordinates, where the host's sums would overflow.
constexpr long long kDeviceReach = 1000000000LL;

// "N1,N2,...[,KEYS]": count numbers (device coordinates or page units).
bool ParsePoints(const std::string& text, size_t count, bool page, std::vector<double>& numbers, AVFlagBits16& keys) {
    // With count 2, "10,20,shift" splits into three words: the first two become the numbers and
    // ParseKeys reads from index 2. After a failure numbers may be partly filled, so the caller
    // must not use it.
    std::vector<std::string> words = SplitCommas(text);
    if (words.size() < count) return false;
    numbers.clear();
    for (size_t i = 0; i < count; ++i) {
        long long n = 0;
        double d = 0;
        // Page points may have fractions, device points must be whole pixels. The device range
        // fits a double exactly, so both kinds can share one vector without rounding.
        if (page ? !ParseReal(words[i], d) : !ParseInteger(words[i], -kDeviceReach, kDeviceReach, n)) return false;
        numbers.push_back(page ? d : static_cast<double>(n));
    }
    return ParseKeys(words, count, keys);
}

// A name with keys after it ("ITEM[,shift]"): the keys are the trailing
// words that name keys.
void SplitNameAndKeys(const std::string& text, std::string& name, AVFlagBits16& keys) {
    // Words are taken off the end until one is no key: "Cut,Paste,shift,ctrl" loses ctrl, then
    // shift, and stops at "Cut,Paste" with both bits set. Commas inside the name thus survive. A
    // name without a comma is left whole, even if it is "shift", and ",shift" leaves an empty
    // name, which CheckCommand refuses.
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
    // The parsed numbers and keys are thrown away, since the command keeps its text. An empty
    // result means the argument is good. Checking at this point lets a bad command late in the
    // list stop the run before the first one is carried out.
    std::vector<double> numbers;
    AVFlagBits16 keys = 0;
    long long n = 0;
    if (name == "page" && !ParseInteger(argument, 1, 1000000000LL, n))
        return "--page takes a page number from 1, not \"" + argument + "\"";
    if ((name == "click" || name == "move") && !ParsePoints(argument, 2, false, numbers, keys))
        return "--" + name + " takes a device point X,Y (whole numbers from -1000000000 to 1000000000)" +
               (name == "click" ? " and keys" : "") + ", not \"" + argument + "\"";
    // The keys were filled by ParsePoints just above, which accepts them for every point command;
    // move is the one that has to turn them down.
    if (name == "move" && keys) return "--move takes no keys";
    if (name == "click-page" && !ParsePoints(argument, 2, true, numbers, keys))
        return "--click-page takes a point X,Y of the page and keys, not \"" + argument + "\"";
    if ((name == "drag" || name == "drag-page") && !ParsePoints(argument, 4, name == "drag-page", numbers, keys))
        return "--" + name + " takes two points X0,Y0,X1,Y1" +
               (name == "drag" ? " (whole numbers from -1000000000 to 1000000000)" : "") + " and keys, not \"" +
               argument + "\"";
    if (name == "layer") {
        // The last equals sign splits the text, so a layer name may hold one itself: "A=B=on"
        // means layer "A=B" on. Without a sign the state stays empty and is refused, and a sign in
        // first place means there is no name.
        size_t eq = argument.rfind('=');
        std::string state = eq == std::string::npos ? std::string() : argument.substr(eq + 1);
        if (eq == 0 || (state != "on" && state != "off")) return "--layer takes NAME=on or NAME=off";
    }
    if (name == "context") {
        std::string item;
        SplitNameAndKeys(argument, item, keys);
        if (item.empty()) return "--context takes an item's name";
    }
    // This comes last so that the commands with a format of their own answer an empty argument
    // with their fuller message.
    if (TakesArgument(name) && argument.empty()) return "--" + name + " needs an argument";
    return std::string();
}

namespace {

// The first line of a source, its line end left out, read no further than a
// password line may go (with room for a byte-order mark and a carriage
// return): a longer line comes back longer than kPasswordLineLimit.
std::string FirstLine(std::istream& in) {
    std::string line;
    // The five extra bytes are three for the byte-order mark, one for the carriage return and one
    // to show that the line is too long. A line one byte over the limit, with mark and carriage
    // return, still measures limit + 1 once PasswordLine has stripped both.
    const size_t most = kPasswordLineLimit + 5;
    // The size is tested before the next byte is taken, so no byte beyond the bound is consumed
    // from the stream.
    for (char c = 0; line.size() < most && in.get(c) && c != '\n';) line += c;
    return line;
}

// A file read through its descriptor. Each read waits for data with poll,
// which a signal breaks off (Ctrl-C, SIGTERM, SIGHUP: their handler does not
// restart calls) and which looks at the interrupt flag at least four times
// a second: once the interrupt is noted the input ends, so that nothing
// waits for good on a pipe that never writes.
class DescriptorBuffer : public std::streambuf {
public:
    // size 1 reads nothing beyond what is taken (standard input).
    DescriptorBuffer(int fd, bool owned, size_t size) : m_fd(fd), m_owned(owned), m_buffer(size) {}
    ~DescriptorBuffer() override {
        // Standard input is passed as not owned and stays open for the rest of the program.
        if (m_owned) ::close(m_fd);
    }

protected:
    int_type underflow() override {
        // The stream buffer contract asks for the current character without consuming it, so
        // unread data is handed back before the descriptor is touched.
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        while (!g_interrupted) {
            pollfd wanted{m_fd, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, 250);
            // A timeout and a signal both lead back to the loop condition, which is where the
            // interrupt flag is looked at. Another poll error falls through to read, whose own
            // result then ends the input.
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
            if (n > 0) {
                setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
                // to_int_type keeps a byte of 0xFF apart from the end-of-file value, which a plain
                // conversion of a signed char would not.
                return traits_type::to_int_type(*gptr());
            }
            // EAGAIN can come up because Open uses O_NONBLOCK, and it means going back to poll. A
            // result of 0 is the end of the data; other errors end the input in the same way,
            // without a reason given.
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
        }
        // An interrupt looks like an ordinary end of input to the reader, which is why the
        // password functions test g_interrupted after reading.
        return traits_type::eof();
    }

private:
    int m_fd;
    bool m_owned;
    std::vector<char> m_buffer;
};

class DescriptorStream : public std::istream {
public:
    DescriptorStream(int fd, bool owned, size_t size) : std::istream(nullptr), m_buffer(fd, owned, size) {
        // The base class is constructed before m_buffer exists, so it starts with no buffer and
        // gets the real one here. Setting it also clears the bad state that a stream without a
        // buffer begins in.
        rdbuf(&m_buffer);
    }

private:
    DescriptorBuffer m_buffer;
};

// The file system and the terminal.
class SystemSources : public OptionSources {
public:
    std::unique_ptr<std::istream> Open(const std::string& path, std::string& reason) override {
        // Opened without waiting (a pipe's writer is waited for by the reads).
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        // The stream owns the descriptor, so destroying it closes the file. Nothing else reads
        // from this descriptor, so reading ahead in blocks of 4096 takes no data from others.
        if (fd >= 0) return std::make_unique<DescriptorStream>(fd, true, 4096);
        // errno is read straight after the failed open, before another call can overwrite it.
        reason = std::strerror(errno);
        return nullptr;
    }

    // One line, not echoed on a terminal, read a byte at a time (the rest
    // of standard input stays unread) and no further than a password goes.
    std::string TypedLine() override {
        bool terminal = ::isatty(STDIN_FILENO) != 0;
        termios saved{};
        if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            // Only the echo is switched off. The terminal keeps its line editing and still turns
            // Ctrl-C into a signal, which the read below notices.
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            // The prompt goes to standard error, so it does not end up in redirected standard
            // output.
            std::fputs("Password: ", stderr);
        } else {
            // A terminal whose settings could not be read counts as none: there would be nothing
            // to restore afterwards.
            terminal = false;
        }
        // A buffer of one byte leaves what follows the line in the descriptor for a later reader.
        DescriptorStream in(STDIN_FILENO, false, 1);
        std::string line = FirstLine(in);
        // An interrupt ends the input instead of leaving this function, so the echo comes back in
        // that case too.
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            // The user's Enter was not echoed, so the cursor is still on the prompt's line.
            std::fputs("\n", stderr);
        }
        return line;
    }
};

// The object is made on first use, so it does not depend on the order in which static objects of
// different source files are set up.
OptionSources& System() {
    static SystemSources system;
    return system;
}

// A reference to the pointer is returned so that SetOptionSources can assign through it. It starts
// at the system's own sources and is not null afterwards either.
OptionSources*& CurrentSources() {
    static OptionSources* current = &System();
    return current;
}

}  // namespace

// Null puts the system's sources back. The former pointer is returned so that a caller can restore
// it later. No ownership is taken: the object passed in has to live for as long as it is set.
OptionSources* SetOptionSources(OptionSources* sources) {
    OptionSources* before = CurrentSources();
    CurrentSources() = sources ? sources : &System();
    return before;
}

// A password as read: an editor's byte-order mark and the line end are no
// part of it; a line longer than a password goes, or one that holds a NUL
// byte (where the password would end unseen), is refused with its source.
std::string PasswordLine(std::string line, const std::string& source) {
    // This has to come first: an interrupted read yields a cut-off or empty line, which would
    // otherwise pass as the password.
    if (g_interrupted) throw Interrupted();
    // Mark and carriage return go before the length is measured, so a password of exactly the
    // limit is accepted with either of them around it.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kPasswordLineLimit)
        throw UsageError(source + " does not begin with a password: its first line is longer than " +
                         std::to_string(kPasswordLineLimit) + " bytes");
    if (line.find('\0') != std::string::npos)
        throw UsageError(source + " does not begin with a password: its first line holds a NUL byte");
    return line;
}

// A password from standard input: one line, not echoed on a terminal.
std::string ReadPassword() { return PasswordLine(CurrentSources()->TypedLine(), "standard input"); }

// A password from the first line of a file (a line end is no part of it).
std::string ReadPasswordFile(const std::string& path) {
    std::string reason;
    std::unique_ptr<std::istream> in = CurrentSources()->Open(path, reason);
    // The interrupt is looked at before the stream, so that Ctrl-C is not reported as an
    // unreadable file.
    if (g_interrupted) throw Interrupted();
    if (!in) throw UsageError("cannot read the password file " + path + ": " + reason);
    // The second argument only names the source for error messages; the text that was read does
    // not appear in them.
    return PasswordLine(FirstLine(*in), "the password file " + path);
}

// The user-interface languages a plug-in may be asked to speak.
const std::vector<std::string>& Languages() {
    static const std::vector<std::string> codes = {"ENU", "DEU", "FRA", "ITA", "ESP", "NLD", "SVE", "DAN",
                                                   "NOR", "FIN", "PTB", "JPN", "KOR", "CHS", "CHT"};
    return codes;
}

// Codes are compared as written, so "enu" is refused. Apply then lists the accepted codes in the
// order they have above.
bool IsLanguage(const std::string& code) {
    return std::find(Languages().begin(), Languages().end(), code) != Languages().end();
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // The separator is left out while the text is still empty: ENU and DEU give "ENU, DEU".
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// The folder of this program, from /proc/self/exe (empty when unknown).
std::string ProgramFolder() {
    char buffer[4096];
    // readlink does not end the text with a zero byte, so the returned length is what bounds the
    // string built below.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // For "/opt/tools/pdfhost" this gives "/opt/tools", without the slash at the end.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A plug-in named by a bare name (Tarvik, Selmor.api) that is no file here is
// looked for in $VORN_PLUGIN_DIR when it is set, else in the plug_ins folder
// beside this program (a build) and in ../lib/vorn/plug_ins (an installation).
// A path, or a name that is a file here, is taken as it is.
std::string ResolvePlugin(const std::string& argument) {
    // A slash or an existing file settles it at once, so a file in the current folder wins over a
    // plug-in of the same name in the search folders.
    if (argument.find('/') != std::string::npos || ::access(argument.c_str(), F_OK) == 0) return argument;
    // The ending is added only when it is not there: "Tarvik" becomes "Tarvik.api" and
    // "Selmor.api" stays. The length must be above 4, so a bare ".api" does not count as a name
    // with an ending.
    const std::string name = argument.size() > 4 && argument.compare(argument.size() - 4, 4, ".api") == 0
                                 ? argument
                                 : argument + ".api";
    std::vector<std::string> folders;
    // A variable that is set but empty counts as not set. When it has a value, that folder is the
    // only one searched.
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
    // A plug-in that is not found is no error at this point; the argument goes on just as it was
    // given.
    return argument;
}

// Both parsers come through here, so an option means the same on the command line and in a script.
// The depth matters only to the script option; the command line starts it at 0.
void Apply(const std::string& name, const std::string& argument, Options& options, int depth) {
    if (name == "plugin") {
        options.plugins.push_back(ResolvePlugin(argument));
    } else if (name == "host-version") {
        options.version = argument;
    } else if (name == "language") {
        if (!IsLanguage(argument))
            throw UsageError("unknown language \"" + argument + "\": give one of " + Joined(Languages()));
        options.language = argument;
    } else if (name == "answer") {
        std::string error;
        // Answers do not go into the options: they are queued in UI_Script straight away, in the
        // order read.
        if (!UI_Script::PushText(argument, error)) throw UsageError(error);
    } else if (name == "script") {
        // The script is read on the spot, so its commands land in the list between those before
        // and those after the script option.
        ReadScript(argument, options, depth + 1);
    } else if (name == "password" || name == "password-file") {
        if (options.hasPassword) throw UsageError("two passwords without an --open between them");
        options.password = name == "password-file" ? ReadPasswordFile(argument)
                           : argument == "-"        ? ReadPassword()
                                                    : argument;
        // A flag of its own is needed because a password may be empty, as when the first line of a
        // password file is.
        options.hasPassword = true;
    } else if (name == "debug-window") {
        options.debugWindow = true;
    } else if (name == "quiet") {
        options.quiet = true;
    } else if (name == "strict") {
        options.strict = true;
    } else if (IsCommand(name)) {
        // The check comes before the command is stored, so entries of the list have passed
        // CheckCommand.
        std::string error = CheckCommand(name, argument);
        if (!error.empty()) throw UsageError(error);
        Command c{name, argument, std::string()};
        if (name == "open" && options.hasPassword) {
            // The swap moves the text into the command instead of copying it, and the cleared flag
            // lets another password follow for the next open.
            c.password.swap(options.password);
            options.hasPassword = false;
        }
        options.commands.push_back(std::move(c));
    } else {
        // Both callers turn unknown names away before this. It is reached when a name stands in
        // the lists above but has no branch here.
        throw UsageError("unknown option --" + name);
    }
}

void ReadScript(const std::string& path, Options& options, int depth) {
    // The command line is depth 0 and its scripts are depth 1, so eight nested levels are read and
    // the ninth is refused. This is also what stops a script that reads itself.
    if (depth > 8) throw UsageError("scripts read each other too deeply (at " + path + ")");
    std::string reason;
    std::unique_ptr<std::istream> in = CurrentSources()->Open(path, reason);
    if (!in) throw UsageError("cannot read the script " + path);
    std::string line;
    int number = 0;
    while (std::getline(*in, line)) {
        ++number;
        // A NUL byte would end the line's text unseen where it is used (a
        // file name): such a line is no command.
        if (line.find('\0') != std::string::npos)
            throw UsageError(path + ":" + std::to_string(number) +
                             ": the line holds a NUL byte, which no command takes");
        // An editor's byte-order mark before the first line is no part of it.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // getline removes only the newline, so a file with CR LF line ends would leave a carriage
        // return at the end of every argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        // The "#" counts only as the first character that is not a blank. Later in the line it
        // belongs to the argument, as in "layer NAME#2=on".
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        size_t blank = line.find_first_of(" \t");
        std::string name = line.substr(0, blank);
        std::string argument;
        if (blank != std::string::npos) {
            // The argument runs to the end of the line, blanks included: "open  my file.pdf" gives
            // "my file.pdf" without quotes, and blanks at the line's end stay part of it.
            size_t from = line.find_first_not_of(" \t", blank);
            if (from != std::string::npos) argument = line.substr(from);
        }
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (name == "help" || name == "version") throw UsageError(where + "--" + name + " belongs on the command line");
        if (TakesArgument(name) && argument.empty()) throw UsageError(where + name + " needs an argument");
        // The order matters for the message: a name that is in neither list is reported as unknown
        // before its argument is looked at.
        if (!TakesArgument(name) && !IsFlag(name)) throw UsageError(where + "unknown command " + name);
        if (!TakesArgument(name) && !argument.empty()) throw UsageError(where + name + " takes no argument");
        // In the option's usual meaning "-" reads standard input; within a script it is refused
        // instead of being taken as a password.
        if (name == "password" && argument == "-") throw UsageError(where + "a script gives the password itself");
        try {
            Apply(name, argument, options, depth);
        } catch (const UsageError& e) {
            // Errors from Apply get the script and line in front, and nested scripts add up:
            // "a.txt:3: b.txt:7: ...". A message that already starts with this script's path is
            // passed on without a second prefix.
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
        // The short forms match as whole words only, so the value of -p or -a has to be the next
        // argument; "-pFILE" is refused.
        if (arg == "-p" || arg == "-a" || arg == "-q") {
            name = arg == "-p" ? "plugin" : (arg == "-a" ? "answer" : "quiet");
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            name = arg.substr(2);
            size_t eq = name.find('=');
            // The text is split at the first equals sign, and only for an option that takes a
            // value: "--password=a=b" gives "a=b". "--quiet=1" is not split and ends as an unknown
            // option.
            if (eq != std::string::npos && TakesArgument(name.substr(0, eq))) {
                argument = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasInline = true;
            }
        } else {
            throw UsageError("unexpected argument \"" + arg + "\" (commands begin with --)");
        }
        // Help and version act as soon as they are met. Options before them have been applied by
        // then, later ones are not looked at.
        if (name == "help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (name == "version") {
            std::printf("%s\n", kVersion);
            return 0;
        }
        // The place of the value is noted before i moves on, since the argument itself may have to
        // be overwritten further down.
        int valueAt = i + 1;
        if (TakesArgument(name) && !hasInline) {
            if (i + 1 >= argc) throw UsageError("--" + name + " needs an argument");
            // The next word is taken whatever it looks like, even when it starts with "--".
            argument = argv[++i];
        } else if (!TakesArgument(name) && !IsFlag(name)) {
            // Only the option's name: what follows "=" may be a secret mistyped.
            throw UsageError("unknown option " + arg.substr(0, arg.find('=')));
        }
        Apply(name, argument, options, 0);
        // By now argument holds its own copy of the text, so overwriting the characters in argv
        // does not change the password in the options.
        if (name == "password") {
            // The password leaves the program's arguments, as other programs see them.
            char* text = hasInline ? std::strchr(argv[i], '=') + 1 : argv[valueAt];
            // The text is overwritten in place at its full length, so the program's memory for the
            // arguments keeps its layout. A lone "-" is no password and stays.
            if (std::strcmp(text, "-") != 0) std::memset(text, 'x', std::strlen(text));
        }
    }
    // An open command clears the flag when it takes the password, so one that is still set here
    // has no command to go to. The test waits for the end of the loop because the open may come
    // several options later, or from a script.
    if (options.hasPassword) throw UsageError("a password is for the next --open, and none follows it");
    return -1;
}

}  // namespace pdfhost
