// The sub-commands.
#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_JobRun.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace pdfhost {

// Printed to standard error by main after a usage error of a sub-command, and to standard output
// ahead of the longer help for --help. A new option has to be added here, in the help below and in
// the parsing functions, since nothing ties the three together.
const char kSubcommandUsage[] =
    "Usage: pdfhost merge OLD.pdf NEW.pdf -o MERGED.pdf [OPTION]...\n"
    "       pdfhost output MERGED.pdf -o FINAL.pdf [--traps as-shown|adjust]\n"
    "                      [--keep a|b|all-shown|SCRIPT] [OPTION]...\n"
    "       pdfhost compare A.pdf B.pdf -o RESULT.pdf [--inks] [--png DIR] [OPTION]...\n";

// These texts state results that JobRun decides: the exit statuses come from its failure status
// and TellSuccess, which tests for a difference before it tests for pages done in part (hence "1
// wins"), and the 50 dpi from MakePreviews. Change them together.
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
    "           line, as --script reads them) run on the merged document first,\n"
    "           with the merge tool selected for them (as for a and b);\n"
    "           the run's messages go to standard error (merge plug-in)\n"
    "  compare  compares A.pdf with B.pdf by objects, or with --inks by objects and\n"
    "           by inks, into a result with the layers \"Unique to A.pdf\",\n"
    "           \"Unique to B.pdf\", \"Common\", \"Object Differences\" (and \"Ink\n"
    "           Differences\"); --png DIR writes a 50 dpi PNG preview of each page\n"
    "           of the result into DIR as RESULT-page-N.png, all of them or none\n"
    "           (compare plug-in, Selmor)\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the file to write; written whole or not at all (a failed\n"
    "                      or interrupted run leaves an existing FILE as it was);\n"
    "                      a regular file or a new path, not one of the inputs\n"
    "      --password TEXT the password of the encrypted inputs (never printed);\n"
    "                      \"-\" reads it from standard input\n"
    "      --password-file FILE\n"
    "                      the password from the first line of FILE, of at most\n"
    "                      1024 bytes (a byte-order mark and the line end are no\n"
    "                      part of it; both keep it out of the list of processes)\n"
    "  -p, --plugin FILE   the plug-in module to use instead of the one found by name\n"
    "  -q, --quiet         no progress and no summary\n"
    "  -v, --verbose       print what the host shows, as a session does\n"
    "      --help          show this help and exit\n"
    "\n"
    "Exit status: compare 0 when the documents do not differ, 1 when they differ,\n"
    "2 on trouble or when pages could be compared only in part (a font not\n"
    "found, damaged objects, content that could not be read: the reasons are\n"
    "told as warnings; where the documents differ as well, 1 wins); when the\n"
    "--png previews cannot be written, none are, an error says why and the\n"
    "status is still the compare's answer; merge and output 0 on success (a\n"
    "merge of damaged pages warns), 1 on failure, 2 on bad usage; 130 when\n"
    "interrupted (Ctrl-C, SIGTERM or SIGHUP cancels the running operation). A\n"
    "run that was killed leaves its hidden folder beside -o; the next run that\n"
    "writes there removes it.\n";


namespace {

// The options that only some sub-commands take; false when the name is
// none of them.
bool TakeKindOption(const std::string& name, const std::function<std::string()>& takeValue, Job& job) {
    // Throws instead of returning false, so that "compare --traps adjust" is told the option
    // belongs elsewhere and not that it is unknown. It relies on job.kind being set before the
    // first option is read.
    auto only = [&](std::initializer_list<const char*> kinds) {
        if (!Listed(job.kind, kinds)) throw UsageError(name + " is not an option of " + job.kind);
    };
    if (name == "--traps") {
        only({"output"});
        job.traps = takeValue();
        // JobRun::PlanAnswers takes whatever is not "adjust" as as-shown, so a misspelt value has
        // to be stopped here.
        if (job.traps != "as-shown" && job.traps != "adjust")
            throw UsageError("--traps takes as-shown or adjust, not \"" + job.traps + "\"");
    } else if (name == "--keep") {
        only({"output"});
        // Only emptiness is checked here; CheckJob tells the three fixed words from a script's
        // name. A script file that is itself called "a" must be given as "./a".
        job.keep = takeValue();
        if (job.keep.empty()) throw UsageError("--keep takes a, b, all-shown or a script file");
    } else if (name == "--inks") {
        only({"compare"});
        job.inks = true;
    } else if (name == "--png") {
        only({"compare"});
        job.pngFolder = takeValue();
        // An empty folder means "no previews" to JobRun::Judge, so "--png=" would otherwise be
        // ignored without a word.
        if (job.pngFolder.empty()) throw UsageError("--png takes a folder");
    } else {
        // takeValue has not been called on this path, so the caller's index has not moved and it
        // can still judge the argument as an unknown option or an input.
        return false;
    }
    return true;
}

// Takes the argument at i (an option with its value, given after '=' or as
// the next argument, or an input); i is left on the last argument taken.
// False when it was --help (the help is shown).
bool TakeArgument(int argc, char** argv, int& i, Job& job) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool hasValue = false;
    // Only long options are split, at the first '=': "--traps=adjust" gives the name "--traps" and
    // the value "adjust", and a value may itself hold '='. An input named "a=b.pdf" stays whole.
    if (arg.rfind("--", 0) == 0) {
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
    }
    // Call it once per option: without '=' each call moves i on and consumes another argument. The
    // next argument is taken as it stands, even with a leading dash, which lets "--password -"
    // work.
    auto takeValue = [&]() -> std::string {
        if (hasValue) return value;
        if (i + 1 >= argc) throw UsageError(name + " needs an argument");
        return argv[++i];
    };
    // Acts at once: ParseJob then returns 0 without CheckJob, so "merge --help" needs neither
    // inputs nor -o.
    if (name == "--help") {
        std::fputs(kSubcommandUsage, stdout);
        std::fputs(kSubcommandHelp, stdout);
        return false;
    } else if (name == "-o" || name == "--output") {
        job.output = takeValue();
    } else if (name == "--password" || name == "--password-file") {
        // A non-empty job.password is the mark that one was already given, by either option; that
        // is one reason the empty password is refused below.
        if (!job.password.empty()) throw UsageError("one password serves every input: give it once");
        // Remembered before takeValue moves i, as the overwriting below needs the option's own
        // position.
        const int at = i;
        const std::string given = takeValue();
        if (given.empty()) throw UsageError(name + " needs an argument");
        // "-" means standard input only for --password; after --password-file it is passed on as a
        // file name.
        job.password = name == "--password-file" ? ReadPasswordFile(given) : given == "-" ? ReadPassword() : given;
        if (job.password.empty()) throw UsageError("the password is empty");
        // Only a password typed as an argument is overwritten, not "-" or a file's name.
        // job.password holds its own copy, so it keeps the real text.
        if (name == "--password" && given != "-") {
            // The password leaves the program's arguments, as other programs see them.
            char* text = hasValue ? std::strchr(argv[at], '=') + 1 : argv[at + 1];
            // Overwrites exactly the old length, so the terminating zero and the neighbouring
            // arguments stay as they were.
            std::memset(text, 'x', std::strlen(text));
        }
    } else if (name == "-p" || name == "--plugin") {
        job.plugin = takeValue();
    } else if (name == "-q" || name == "--quiet") {
        job.quiet = true;
    } else if (name == "-v" || name == "--verbose") {
        job.verbose = true;
    } else if (!TakeKindOption(name, takeValue, job)) {
        // A lone "-" counts as an input's name, while "--" is refused as unknown, so a file whose
        // name starts with a dash is given as "./-x.pdf". The order of inputs matters: the first
        // is the old version of a merge, or A of a compare.
        if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + name + " of " + job.kind);
        job.inputs.push_back(arg);
    }
    return true;
}

// The job as a whole: its inputs and -o, and a --keep script read and checked.
void CheckJob(Job& job) {
    // JobRun indexes the inputs without checking again, the second one too when it reports a
    // compare, so the count must be exact.
    const size_t wanted = job.kind == "output" ? 1 : 2;
    if (job.inputs.size() != wanted)
        throw UsageError(job.kind + " takes " + (wanted == 1 ? "one input file" : "two input files") + ", not " +
                         std::to_string(job.inputs.size()));
    if (job.output.empty()) throw UsageError(job.kind + " needs -o FILE, the file to write");
    for (const auto& input : job.inputs) {
        std::error_code ec;
        // Compares the files themselves, so another spelling of the path or a link to an input is
        // caught too. When -o does not exist yet, the error goes into ec, the call returns false
        // and the new path is accepted.
        if (std::filesystem::equivalent(input, job.output, ec))
            throw UsageError("-o " + job.output + " is the input " + input + "; it is never written");
    }
    if (job.kind == "output" && !Listed(job.keep, {"a", "b", "all-shown"})) {
        // The user's own selection: commands on the merged document, no others.
        Options script;
        // Read into Options of its own, so that what the script asks for can be checked alone and
        // refused before any plug-in starts.
        ReadScript(job.keep, script, 0);
        if (!script.plugins.empty()) throw UsageError(job.keep + ": a --keep script loads no plug-in");
        for (const auto& c : script.commands)
            if (Listed(c.name, {"open", "close", "activate", "save-as"}))
                throw UsageError(job.keep + ": a --keep script works on the merged document: no " + c.name);
        job.keepCommands = script.commands;
    }
}

}  // namespace

// The word becomes job.kind, which JobRun compares again; its Menu and PlanAnswers treat a kind
// they don't name as compare, so a new sub-command needs branches there too.
bool IsSubcommand(const std::string& word) { return word == "merge" || word == "output" || word == "compare"; }

// Returns -1 to go on, else the exit status (help).
int ParseJob(int argc, char** argv, Job& job) {
    // Set first because option checks and error messages use it, as does main's "Try" hint after a
    // usage error. main has made sure that argv[1] exists.
    job.kind = argv[1];
    // For "pdfhost merge old.pdf new.pdf -o m.pdf", i is 4 at "-o", takeValue moves it to 5, and
    // the loop ends at 6.
    for (int i = 2; i < argc; ++i)
        if (!TakeArgument(argc, argv, i, job)) return 0;
    // Waits until all arguments are read, since -o, --keep and the inputs may come in any order.
    CheckJob(job);
    return -1;
}

// Runs a sub-command; the exit status.
int RunJob(const Job& job, Watching& watching) { return JobRun(job, watching).Run(); }

}  // namespace pdfhost
