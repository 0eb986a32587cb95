// pdfhost: the command-line host. It loads plug-in modules, starts them up
// as the host application does, carries out a user's commands (open
// documents, choose menu items by their language-neutral names, press
// toolbar buttons, use tools, show and hide layers, save, take pictures of
// the page view), answers what the plug-ins ask from its options or a
// script, quits (the plug-ins save their preferences) and prints what was
// shown.
//
// Its parts, in src/PDFHOST: Options (the command line and scripts, checked
// when read), Session (a run: the plug-ins, the commands, what the host
// tells), Jobs (the sub-commands merge, output and compare), Staging (-o
// written whole or not at all), Signals (Ctrl-C, SIGTERM and crashes),
// Progress (the plug-ins' dialogs watched on the terminal) and PlugInDialogs
// (the plug-ins' dialogs and items that the sub-commands answer, by name).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_Options.h"
#include "PDFHOST/PDFHOST_Progress.h"
#include "PDFHOST/PDFHOST_Session.h"
#include "PDFHOST/PDFHOST_Signals.h"
#include "UI/UI_App.h"
#include "UI/UI_Transcript.h"

using namespace pdfhost;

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
    // Interrupts count from the start: reading a password from a pipe or a
    // terminal may wait.
    InstallInterruptHandler();
    Options options;
    Job job;
    const bool subcommand = argc > 1 && IsSubcommand(argv[1]);
    try {
        int status = subcommand ? ParseJob(argc, argv, job) : ParseArguments(argc, argv, options);
        if (status >= 0) return status;
        if (g_interrupted) throw Interrupted();
        if (!subcommand) {
            if (!UI_App::SetVersionText(options.version))
                throw UsageError("a host version is written major.minor (5.0, 6.0, 7.0)");
            if (options.plugins.empty() && options.commands.empty())
                throw UsageError("nothing to do: give --plugin and commands (see --help)");
        }
    } catch (const Interrupted&) {
        TellInterrupted();
        return 130;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pdfhost: %s\n", e.What().c_str());
        if (subcommand) std::fputs(kSubcommandUsage, stderr);
        const std::string help = subcommand ? job.kind + " --help" : std::string("--help");
        std::fprintf(stderr, "Try 'pdfhost %s' for more information.\n", help.c_str());
        return 2;
    }
    InstallFatalSignalReport();
    Watching watching;
    if (!(subcommand ? job.quiet : options.quiet))
        watching.progress = std::make_unique<ProgressLine>(::isatty(STDERR_FILENO) != 0);
    WatchDialogs(watching);
    if (subcommand) {
        const int status = RunJob(job, watching);
        if (status == 130) TellInterrupted();
        return status;
    }
    UI_App::SetLanguage(options.language);
    UI_App::EnableDebugWindow(options.debugWindow);
    if (!options.quiet) UI_Transcript::SetEcho(stdout);
    Session session(options);
    session.Start();
    session.Run(options.commands, true);
    const int status = session.Finish();
    if (status == 130) TellInterrupted();
    return status;
}
