#pragma once
// The plain sub-commands (merge, output, compare): their options, and their
// run through the plug-ins' own dialogs, answered for the user.
#include <string>
#include <vector>

#include "PDFHOST/PDFHOST_Options.h"
#include "PDFHOST/PDFHOST_Progress.h"

namespace pdfhost {

extern const char kSubcommandUsage[];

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
    std::string password;               // of the encrypted inputs (never printed)
};

bool IsSubcommand(const std::string& word);
// Returns -1 to go on, else the exit status (help).
int ParseJob(int argc, char** argv, Job& job);
// Runs a sub-command; the exit status.
int RunJob(const Job& job, Watching& watching);

}  // namespace pdfhost
