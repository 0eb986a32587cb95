#pragma once
// The options and commands of a run as the user gives them, on the command
// line or in a script, each checked when it is read.
#include <initializer_list>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "UI/UI_Types.h"

namespace pdfhost {

extern const char kVersion[];
extern const char kHelp[];

struct Command {
    std::string name;
    std::string argument;
    std::string password;  // for open: the file's password (never printed)
};

// A command as the sub-commands give it (no password).
inline Command MakeCommand(const std::string& name, const std::string& argument = std::string()) {
    return Command{name, argument, std::string()};
}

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

// Reading the options was interrupted (Ctrl-C, SIGTERM or SIGHUP while a
// password file or standard input was read): the program ends with 130.
class Interrupted {};

class UsageError {
public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    const std::string& What() const { return m_message; }

private:
    std::string m_message;
};

bool Listed(const std::string& name, std::initializer_list<const char*> names);
bool TakesArgument(const std::string& name);
bool IsCommand(const std::string& name);
bool IsFlag(const std::string& name);

// "N1,N2,...[,KEYS]": count numbers (device coordinates or page units).
bool ParsePoints(const std::string& text, size_t count, bool page, std::vector<double>& numbers, AVFlagBits16& keys);
// A name with keys after it ("ITEM[,shift]"): the keys are the trailing
// words that name keys.
void SplitNameAndKeys(const std::string& text, std::string& name, AVFlagBits16& keys);

// What the options read besides the arguments: scripts and password files
// by their names, and a password typed on standard input. The host reads the
// file system and its terminal; a test or fuzz target gives sources of its
// own, so that nothing outside them is read.
class OptionSources {
public:
    virtual ~OptionSources() = default;
    // The file opened for reading; null with the reason (errno's text) when
    // it cannot be opened.
    virtual std::unique_ptr<std::istream> Open(const std::string& path, std::string& reason) = 0;
    // One line typed on standard input (a line end is no part of it); the
    // host reads no more than a little over kPasswordLineLimit bytes.
    virtual std::string TypedLine() = 0;
};
// Sets the sources the options read from (null: the file system and the
// terminal); returns the ones before.
OptionSources* SetOptionSources(OptionSources* sources);

// The longest password line taken, in bytes (its line end and a byte-order
// mark not counted): far beyond any password a PDF takes, and a bound on
// what is read from an endless source (a pipe, a device).
inline constexpr size_t kPasswordLineLimit = 1024;

// A password from standard input: one line, not echoed on a terminal.
std::string ReadPassword();
// A password from the first line of a file (a line end and an editor's
// byte-order mark are no part of it). At most one line of
// kPasswordLineLimit bytes is read: a longer line is refused.
std::string ReadPasswordFile(const std::string& path);
std::string Joined(const std::vector<std::string>& names);
void ReadScript(const std::string& path, Options& options, int depth);
// The module of a plug-in named by a path or a bare name (Tarvik, Selmor.api).
std::string ResolvePlugin(const std::string& argument);
// Returns -1 to go on, else the exit status (help and version).
int ParseArguments(int argc, char** argv, Options& options);

}  // namespace pdfhost
