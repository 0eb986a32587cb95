// The sub-commands.
#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_PlugInDialogs.h"
#include "PDFHOST/PDFHOST_Session.h"
#include "PDFHOST/PDFHOST_Signals.h"
#include "PDFHOST/PDFHOST_Staging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_NewFile.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"

namespace pdfhost {

namespace {

Command MakeCommand(const std::string& name, const std::string& argument = std::string()) {
    return Command{name, argument, std::string()};
}

void PushAnswer(const std::string& text) {
    std::string error;
    if (!UI_Script::PushText(text, error)) throw UsageError(error);
}

// How a page is shown: the size of its media box in points (read as given:
// fixed point would cut sizes past 32767) and its rotation.
struct PageShape {
    double width = 0, height = 0;
    int rotate = 0;
};

// The media box of a page (inherited from the page tree when the page has
// none), as its lower-left and upper-right corners; US letter when no box
// can be read.
std::array<double, 4> MediaBoxOf(CosObj page) {
    const ASAtom mediaBox = HOST_Core::ASAtomFromString("MediaBox"), parent = HOST_Core::ASAtomFromString("Parent");
    CosObj node = page;
    for (int depth = 0; depth < 64 && HOST_Cos::CosObjGetType(node) == CosDict; ++depth) {
        CosObj box = HOST_Cos::CosDictGet(node, mediaBox);
        if (HOST_Cos::CosObjGetType(box) == CosArray && HOST_Cos::CosArrayLength(box) == 4) {
            std::array<double, 4> v{};
            bool numbers = true;
            for (int k = 0; k < 4 && numbers; ++k) {
                CosObj item = HOST_Cos::CosArrayGet(box, k);
                const CosType type = HOST_Cos::CosObjGetType(item);
                numbers = type == CosInteger || type == CosFixed;
                if (numbers) v[static_cast<size_t>(k)] = HOST_Cos::CosDoubleValue(item);
            }
            if (numbers) return v;
        }
        node = HOST_Cos::CosDictGet(node, parent);
    }
    return {0, 0, 612, 792};
}

std::vector<PageShape> PageShapes(AVDoc doc) {
    std::vector<PageShape> shapes;
    PDDoc pdDoc = UI_Docs::GetPDDoc(doc);
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(pdDoc, i);
        PageShape shape;
        try {
            const std::array<double, 4> box = MediaBoxOf(HOST_PDModel::PDPageGetCosObj(page));
            shape.width = std::fabs(box[2] - box[0]);
            shape.height = std::fabs(box[3] - box[1]);
            shape.rotate = HOST_PDModel::PDPageGetRotate(page);
        } catch (...) {
            HOST_PDModel::PDPageRelease(page);
            throw;
        }
        HOST_PDModel::PDPageRelease(page);
        shapes.push_back(shape);
    }
    return shapes;
}

// Whether the documents' pages agree in number, size and rotation.
bool SamePageShapes(AVDoc a, AVDoc b) {
    const auto sa = PageShapes(a), sb = PageShapes(b);
    if (sa.size() != sb.size()) return false;
    for (size_t i = 0; i < sa.size(); ++i)
        if (std::fabs(sa[i].width - sb[i].width) > 0.015 || std::fabs(sa[i].height - sb[i].height) > 0.015 ||
            sa[i].rotate != sb[i].rotate)
            return false;
    return true;
}

// Whether a line of a report note is the heading of its errors or of its
// warnings ("2 WARNING(S) occurred during processing").
bool ProblemHeading(const std::string& line) {
    for (const char* heading : {kReportErrorsHeading, kReportWarningsHeading}) {
        const std::size_t n = std::strlen(heading);
        if (line.size() <= n || line.compare(line.size() - n, n, heading) != 0) continue;
        if (std::all_of(line.begin(), line.end() - static_cast<std::ptrdiff_t>(n),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// The errors and warnings of one report note's text: the lines of its
// sections whose heading names them, without the rules and blank lines
// (lines end with a line feed, a carriage return or both).
std::vector<std::string> NoteProblems(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    auto rule = [&](std::size_t k) {
        return k < lines.size() && !lines[k].empty() &&
               lines[k].find_first_not_of('=') == std::string::npos;
    };
    std::vector<std::string> problems;
    bool inProblems = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (rule(k + 1)) {
            inProblems = ProblemHeading(lines[k]);
            ++k;
        } else if (inProblems && !lines[k].empty() && !rule(k)) {
            problems.push_back(lines[k]);
        }
    }
    return problems;
}

// What the report notes (of that /Name) say the plug-in could not do, page
// by page ("page 2: ..."): a page whose font could not be found, whose inks
// could not be separated or that holds damaged objects was compared (or
// merged) only in part.
std::vector<std::string> ReportProblems(AVDoc result, const char* noteName) {
    const ASAtom annots = HOST_Core::ASAtomFromString("Annots"), name = HOST_Core::ASAtomFromString("Name"),
                 subtype = HOST_Core::ASAtomFromString("Subtype"), stamp = HOST_Core::ASAtomFromString("Stamp"),
                 contents = HOST_Core::ASAtomFromString("Contents");
    std::vector<std::string> problems;
    PDDoc pdDoc = UI_Docs::GetPDDoc(result);
    for (ASInt32 i = 0, n = HOST_PDModel::PDDocGetNumPages(pdDoc); i < n; ++i) {
        PDPage page = HOST_PDModel::PDDocAcquirePage(pdDoc, i);
        try {
            CosObj list = HOST_Cos::CosDictGet(HOST_PDModel::PDPageGetCosObj(page), annots);
            const ASInt32 count = HOST_Cos::CosObjGetType(list) == CosArray ? HOST_Cos::CosArrayLength(list) : 0;
            for (ASInt32 k = 0; k < count; ++k) {
                CosObj annot = HOST_Cos::CosArrayGet(list, k);
                if (HOST_Cos::CosObjGetType(annot) != CosDict) continue;
                CosObj kind = HOST_Cos::CosDictGet(annot, subtype), note = HOST_Cos::CosDictGet(annot, name);
                CosObj text = HOST_Cos::CosDictGet(annot, contents);
                if (HOST_Cos::CosObjGetType(kind) != CosName || HOST_Cos::CosNameValue(kind) != stamp ||
                    HOST_Cos::CosObjGetType(note) != CosName ||
                    std::strcmp(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(note)), noteName) != 0 ||
                    HOST_Cos::CosObjGetType(text) != CosString)
                    continue;
                ASInt32 length = 0;
                const char* bytes = HOST_Cos::CosStringValue(text, &length);
                // The note is a text string (UTF-16 when it names a file in
                // another script); the terminal gets UTF-8.
                const std::string said = UI_Docs::TextToUtf8(std::string(bytes, static_cast<std::size_t>(length)));
                for (const std::string& line : NoteProblems(said))
                    problems.push_back("page " + std::to_string(i + 1) + ": " + line);
            }
        } catch (...) {
            HOST_PDModel::PDPageRelease(page);
            throw;
        }
        HOST_PDModel::PDPageRelease(page);
    }
    return problems;
}

// The commands that choose what goes to Output (--keep) on an open merged
// document: for a or b, on every page, the kept version's own objects are
// selected with a box over the whole page while only its layers show and
// moved to Output, then the other version's to Discarded; the layers show
// as before afterwards.
class Keeper {
public:
    Keeper(Session& session, const Job& job, bool showSteps, ProgressLine* progress)
        : m_session(session), m_job(job), m_showSteps(showSteps), m_progress(progress) {}

    bool Run() {
        if (m_job.keep == "all-shown") return true;
        if (m_job.keep != "a" && m_job.keep != "b") return RunScript();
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
        std::vector<Command> show = {MakeCommand("tool", kMergeTool)};
        if (!m_session.Run(show, m_showSteps)) return false;
        const std::string label = "Keeping " + m_job.keep;
        for (ASInt32 page = 1; page <= pages; ++page) {
            if (m_progress) m_progress->ShowPage(label, page, pages);
            if (!Move(page, layers, kept, "VORN_Merge:VORN:DMRG_MergeAddMenu") ||
                !Move(page, layers, other, "VORN_Merge:VORN:DMRG_MergeDiscardMenu")) {
                if (m_progress) m_progress->EndPages();
                return false;
            }
        }
        if (m_progress) m_progress->EndPages();
        std::vector<bool> before;
        for (const auto& layer : layers) before.push_back(layer.on);
        std::vector<Command> restore = Show(layers, before);
        restore.push_back(MakeCommand("page", "1"));
        return m_session.Run(restore, m_showSteps);
    }

private:
    // The user's selection script, with the page it is on shown as it goes.
    // The merge tool is selected first, as for a and b: the clicks and drags
    // of the script select with it.
    bool RunScript() {
        std::vector<Command> commands = {MakeCommand("tool", kMergeTool)};
        commands.insert(commands.end(), m_job.keepCommands.begin(), m_job.keepCommands.end());
        const std::string label = "Keeping " + std::filesystem::path(m_job.keep).filename().string();
        auto show = [this, &label] {
            AVDoc doc = UI_Docs::GetActive();
            if (!doc) return;
            const ASInt32 page = UI_Docs::GetPageNum(UI_Docs::GetPageView(doc));
            const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(doc));
            if (page >= 0 && page < pages) m_progress->ShowPage(label, page + 1, pages);
        };
        if (m_progress) {
            show();
            m_session.SetAfterCommand(show);
        }
        const bool ok = m_session.Run(commands, m_showSteps);
        m_session.SetAfterCommand(nullptr);
        if (m_progress) m_progress->EndPages();
        return ok;
    }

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
    ProgressLine* m_progress;  // null: quiet
    std::vector<bool> m_shown;  // the layers' states as the commands left them
};

// The plug-in writes its result whole into a temporary file (in the
// staging folder, where its temporary files go) and the host opens it from
// there: that file is the result, written once. It takes -o's name in the
// folder beside the temporary one, which the host removes when the document
// closes; false when the document came from elsewhere (then it is saved).
bool TakeWrittenResult(AVDoc result, const Staging& staging) {
    std::error_code ec;
    const std::string folder = std::filesystem::absolute(staging.Folder(), ec).lexically_normal().string() + "/";
    const std::string written = UI_Docs::GetPath(result);
    if (ec || written.rfind(folder, 0) != 0 || written.find('/', folder.size()) != std::string::npos) return false;
    if (::link(written.c_str(), staging.Result().c_str()) != 0) return false;
    // A temporary file is the user's alone; -o gets what a new file gets.
    ::chmod(staging.Result().c_str(), HOST_NewFile::DefaultMode());
    return true;
}

// A message of a sub-command as the user can act on it: its files in the
// making (the staging folder, where the plug-ins' temporary files go too)
// are named by -o.
std::string Outward(const std::string& text, const std::string& folder, const std::string& output) {
    std::string said = text;
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(folder, ec).lexically_normal().string();
    for (const std::string& name : {absolute, folder}) {
        if (name.empty()) continue;
        for (size_t at = said.find(name); at != std::string::npos; at = said.find(name, at + output.size())) {
            size_t end = at + name.size();
            if (end < said.size() && said[end] == '/') end = said.find_first_of("\"' \n", end);
            said.replace(at, (end == std::string::npos ? said.size() : end) - at, output);
        }
    }
    return said;
}

}  // namespace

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
        } else if (name == "--password" || name == "--password-file") {
            if (!job.password.empty()) throw UsageError("one password serves every input: give it once");
            const int at = i;
            const std::string given = takeValue();
            if (given.empty()) throw UsageError(name + " needs an argument");
            job.password = name == "--password-file" ? ReadPasswordFile(given) : given == "-" ? ReadPassword() : given;
            if (job.password.empty()) throw UsageError("the password is empty");
            if (name == "--password" && given != "-") {
                // The password leaves the program's arguments, as other programs see them.
                char* text = hasValue ? std::strchr(argv[at], '=') + 1 : argv[at + 1];
                std::memset(text, 'x', std::strlen(text));
            }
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
    // The host's own lines wait: what the plug-in said is the reason, and
    // the dialog steps that led there show only with --verbose.
    std::vector<std::string> held;
    if (!job.verbose) HoldMessages(&held);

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
    // The first batch opens the inputs (the old version of a merge too, which
    // the merge dialog then takes from the open documents), each with the
    // password where it needs one; the command's result must be a document
    // that was not open before it.
    std::vector<Command> open;
    for (const auto& input : job.inputs) {
        open.push_back(MakeCommand("open", input));
        open.back().password = job.password;
    }
    bool ok = session.Succeeded() && session.Run(open, steps);
    const std::string menu = job.kind == "merge"    ? "VORN_Merge:VORN:DMRG_MergeToolMenu"
                             : job.kind == "output" ? "VORN_Merge:VORN:DMRG_MergeOutputMenu"
                                                    : "VORN_Compare:VORN:DCMP_CompareToolMenu";
    std::string refusal;  // the reason, when the host knows it better than its lines say
    if (ok && job.kind == "output" && !UI_Menus::IsEnabled(menu)) {
        refusal = job.inputs[0] + " is not a merged document: output takes the result of pdfhost merge";
        ok = false;
    }
    if (ok && job.kind == "output") ok = Keeper(session, job, steps, watching.progress.get()).Run();
    std::vector<AVDoc> before = UI_Docs::List();
    if (ok) {
        if (job.kind == "merge") {
            // The old version is the first of the open documents the dialog offers.
            PushAnswer(std::string("dialog=") + kMergeDialog + " select " + kMergeSourceList + "=1");
            PushAnswer(std::string("dialog=") + kMergeDialog + " press " + kMergeButton);
            // Inputs with Heidelberg traps make the dialog ask whether to go
            // on (traps may be wrong after merging): the user asked for the
            // merge, so it goes on, and the warning is told below.
            PushAnswer("box=yes");
        } else if (job.kind == "output") {
            const std::string dialog = std::string("dialog=") + kOutputDialog + " ";
            PushAnswer("file=" + staging.Result());
            PushAnswer(dialog + "press " + kBrowseButton);
            // A document without trap information offers no choice of traps:
            // the dialog greys both, and the default leaves them as they are.
            PushAnswer(dialog + (job.traps == "adjust" ? std::string("press ") + kTrapsAdjusted
                                                       : std::string("press-if-enabled ") + kTrapsAsShown));
            PushAnswer(dialog + "press OK");
            // Closes the messages dialog, which shows only when there are messages.
            PushAnswer(std::string("dialog=") + kOutputMessagesDialog + " press Close");
        } else {
            const std::string dialog = std::string("dialog=") + kCompareDialog + " press ";
            PushAnswer(dialog + (job.inks ? kCompareByInks : kCompareByObjects));
            PushAnswer(dialog + kCompareButton);
        }
        std::vector<Command> run = {MakeCommand("menu", menu)};
        ok = session.Run(run, steps);
        if (job.kind == "output") {
            std::string close;
            std::vector<std::string> pending = UI_Script::PendingAnswers();
            if (pending.size() == 1 && pending[0] == std::string("dialog=") + kOutputMessagesDialog + " press Close")
                UI_Script::Take("dialog", close);
            if (job.traps == "adjust" && watching.trapsAdjustable == 0) {
                refusal = job.inputs[0] + " has no trap information, so its traps cannot be adjusted: leave out "
                                          "--traps adjust (the output then applies the traps as shown)";
                ok = false;
            }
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
        Tell("pdfhost: error: " + job.kind + " made no result");
        ok = false;
    }
    std::vector<std::pair<std::string, std::string>> previews;
    bool differ = false;
    std::vector<std::string> incomplete, annotations;
    if (ok && job.kind != "output" && !TakeWrittenResult(result, staging)) {
        std::vector<Command> save = {MakeCommand("save-as", staging.Result())};
        ok = session.Run(save, steps);
    }
    if (ok && compare) {
        // The documents differ when the result shows content on one of its
        // layers that are on (the unique objects, their outlines, the inks
        // that differ; the common objects' layer is off), or their pages
        // differ in number, size or rotation (such pages are not compared).
        std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(result);
        std::vector<bool> used = UI_Docs::GetLayersInUse(result);
        for (size_t k = 0; k < layers.size() && k < used.size(); ++k) differ = differ || (layers[k].on && used[k]);
        if (before.size() == 2 && !SamePageShapes(before[0], before[1])) differ = true;
        incomplete = ReportProblems(result, kCompareReportNote);
        // Pages whose inputs print different annotations differ: their
        // warnings say so, and they were compared as far as the compare goes.
        const std::string said = kAnnotationsDifferWarning;
        for (auto it = incomplete.begin(); it != incomplete.end();) {
            if (it->size() < said.size() || it->compare(it->size() - said.size(), said.size(), said) != 0) {
                ++it;
                continue;
            }
            annotations.push_back(*it);
            it = incomplete.erase(it);
            differ = true;
        }
    }
    if (ok && job.kind == "merge") incomplete = ReportProblems(result, kMergeReportNote);
    // Why the previews were left out (all of them): the result and the
    // compare's answer stand without them.
    std::string noPreviews;
    if (ok && !job.pngFolder.empty()) {
        // Made in the staging folder; they go to theirs only after the result.
        const std::string stem = std::filesystem::path(job.output).stem().string();
        const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(result));
        for (ASInt32 page = 0; noPreviews.empty() && page < pages && !g_interrupted; ++page) {
            const std::string name = stem + "-page-" + std::to_string(page + 1) + ".png";
            std::string why = "see the error above";
            if (Guarded("preview of page " + std::to_string(page + 1),
                        [&] { return UI_Docs::SnapshotPage(result, page, 50, staging.Path(name), why); }))
                previews.emplace_back(name, (std::filesystem::path(job.pngFolder) / name).string());
            else
                noPreviews = "page " + std::to_string(page + 1) + ": " + why;
        }
        if (!noPreviews.empty()) previews.clear();
        ok = !g_interrupted;
    }
    if (ok && ::access(staging.Result().c_str(), F_OK) != 0) {
        Tell("pdfhost: error: " + job.kind + " wrote no file");
        ok = false;
    }
    ASInt32 resultPages = ok ? HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(result)) : 0;
    if (!ok) session.Fail();
    int status = session.Finish();
    HoldMessages(nullptr);
    if (status == 0 && !staging.Commit(error)) {
        std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
        status = 1;
    }
    if (status == 0 && !staging.CommitOthers(job.pngFolder, previews, error)) {
        noPreviews = error;
        previews.clear();
    }
    const std::string folder = staging.Folder();
    staging.Remove();
    auto outward = [&](const std::string& text) { return Outward(text, folder, job.output); };
    if (status == 130) return status;
    const std::filesystem::path outputFolder = std::filesystem::path(job.output).parent_path();
    if (status != 0 && !std::filesystem::exists(outputFolder.empty() ? "." : outputFolder))
        refusal = "cannot write -o " + job.output + ": its folder " + outputFolder.string() + " no longer exists";
    if (status != 0) {
        // The reason first, once: what the host knows, else what the plug-in
        // told the user (a plug-in's error is both its own box and the
        // host's alert), else the host's own lines.
        std::vector<std::string> reasons;
        if (!refusal.empty()) reasons.push_back(refusal);
        if (reasons.empty())
            for (const auto& line : UI_Transcript::GetLines())
                if ((line.kind == "alert" || line.kind == "box") &&
                    std::find(reasons.begin(), reasons.end(), job.kind + ": " + line.text) == reasons.end())
                    reasons.push_back(job.kind + ": " + line.text);
        for (const auto& reason : reasons) std::fprintf(stderr, "pdfhost: error: %s\n", outward(reason).c_str());
        if (reasons.empty())
            for (const auto& line : held) std::fprintf(stderr, "%s\n", outward(line).c_str());
        return failure;
    }
    for (const auto& line : held) std::fprintf(stderr, "%s\n", outward(line).c_str());
    if (!noPreviews.empty())
        std::fprintf(stderr, "pdfhost: error: no previews were written into %s: %s\n", job.pngFolder.c_str(),
                     outward(noPreviews).c_str());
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
    // Pages compared (or merged) only in part: their reasons, also under -q,
    // as the answer "do not differ" would not hold for them; before them the
    // pages whose inputs print different annotations.
    for (const auto& line : annotations)
        std::fprintf(stderr, "pdfhost: warning: %s: %s\n", job.kind.c_str(), line.c_str());
    for (const auto& line : incomplete)
        std::fprintf(stderr, "pdfhost: warning: %s: %s\n", job.kind.c_str(), line.c_str());
    if (!job.quiet) {
        std::printf("%s: %d page%s\n", job.output.c_str(), static_cast<int>(resultPages), resultPages == 1 ? "" : "s");
        for (const auto& p : previews) std::printf("%s\n", p.second.c_str());
        if (compare)
            std::printf("%s and %s %s\n", job.inputs[0].c_str(), job.inputs[1].c_str(),
                        differ ? "differ"
                               : incomplete.empty() ? "do not differ"
                                                    : "do not differ where they could be compared (see the warnings)");
    }
    std::fflush(stdout);
    if (compare && differ) return 1;
    return compare && !incomplete.empty() ? 2 : 0;
}

}  // namespace pdfhost
