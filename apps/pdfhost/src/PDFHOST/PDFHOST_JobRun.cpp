// One run of a sub-command.
#include "PDFHOST/PDFHOST_JobRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "HOST/HOST_NewFile.h"
#include "HOST/HOST_PDModel.h"
#include "PDFHOST/PDFHOST_Keeper.h"
#include "PDFHOST/PDFHOST_PlugInDialogs.h"
#include "PDFHOST/PDFHOST_ResultChecks.h"
#include "PDFHOST/PDFHOST_Signals.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"

namespace pdfhost {

namespace {

void PushAnswer(const std::string& text) {
    std::string error;
    if (!UI_Script::PushText(text, error)) throw UsageError(error);
}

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

JobRun::JobRun(const Job& job, Watching& watching)
    : m_job(job),
      m_watching(watching),
      m_compare(job.kind == "compare"),
      m_failure(m_compare ? 2 : 1),
      m_steps(job.verbose),
      m_session(m_options) {}

int JobRun::Run() {
    if (!Prepare()) return m_failure;
    Start();
    Drive();
    Judge();
    const int status = Commit();
    if (status == 130) return status;
    return status != 0 ? TellFailure() : TellSuccess();
}

bool JobRun::Prepare() {
    for (const auto& input : m_job.inputs) {
        if (::access(input.c_str(), R_OK) != 0) {
            std::fprintf(stderr, "pdfhost: error: cannot read %s: %s\n", input.c_str(), std::strerror(errno));
            return false;
        }
    }
    std::string error;
    if (!m_staging.Make(m_job.output, error)) {
        std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
        return false;
    }
    return true;
}

void JobRun::Start() {
    if (!m_job.verbose) HoldMessages(&m_held);
    m_options.strict = true;
    m_options.quiet = !m_job.verbose;
    m_options.plugins.push_back(
        ResolvePlugin(!m_job.plugin.empty() ? m_job.plugin : m_job.kind == "compare" ? "Selmor" : "Tarvik"));
    if (!m_options.quiet) UI_Transcript::SetEcho(stdout);
    m_watching.outputMessages = m_job.kind == "output";

    m_session.Start();
    // Nobody watches a sub-command's page views: they are drawn only for
    // the previews (--png).
    UI_Docs::SetDrawOnlyWhenLooked(true);
    // The first batch opens the inputs (the old version of a merge too, which
    // the merge dialog then takes from the open documents), each with the
    // password where it needs one; the command's result must be a document
    // that was not open before it.
    std::vector<Command> open;
    for (const auto& input : m_job.inputs) {
        open.push_back(MakeCommand("open", input));
        open.back().password = m_job.password;
    }
    m_ok = m_session.Succeeded() && m_session.Run(open, m_steps);
}

std::string JobRun::Menu() const {
    return m_job.kind == "merge"    ? "VORN_Merge:VORN:DMRG_MergeToolMenu"
           : m_job.kind == "output" ? "VORN_Merge:VORN:DMRG_MergeOutputMenu"
                                    : "VORN_Compare:VORN:DCMP_CompareToolMenu";
}

void JobRun::PlanAnswers() {
    if (m_job.kind == "merge") {
        // The old version is the first of the open documents the dialog offers.
        PushAnswer(std::string("dialog=") + kMergeDialog + " select " + kMergeSourceList + "=1");
        PushAnswer(std::string("dialog=") + kMergeDialog + " press " + kMergeButton);
        // Inputs with Heidelberg traps make the dialog ask whether to go
        // on (traps may be wrong after merging): the user asked for the
        // merge, so it goes on, and the warning is told below.
        PushAnswer("box=yes");
    } else if (m_job.kind == "output") {
        const std::string dialog = std::string("dialog=") + kOutputDialog + " ";
        PushAnswer("file=" + m_staging.Result());
        PushAnswer(dialog + "press " + kBrowseButton);
        // A document without trap information offers no choice of traps:
        // the dialog greys both, and the default leaves them as they are.
        PushAnswer(dialog + (m_job.traps == "adjust" ? std::string("press ") + kTrapsAdjusted
                                                     : std::string("press-if-enabled ") + kTrapsAsShown));
        PushAnswer(dialog + "press OK");
        // Closes the messages dialog, which shows only when there are messages.
        PushAnswer(std::string("dialog=") + kOutputMessagesDialog + " press Close");
    } else {
        const std::string dialog = std::string("dialog=") + kCompareDialog + " press ";
        PushAnswer(dialog + (m_job.inks ? kCompareByInks : kCompareByObjects));
        PushAnswer(dialog + kCompareButton);
    }
}

void JobRun::Drive() {
    const std::string menu = Menu();
    if (m_ok && m_job.kind == "output" && !UI_Menus::IsEnabled(menu)) {
        m_refusal = m_job.inputs[0] + " is not a merged document: output takes the result of pdfhost merge";
        m_ok = false;
    }
    if (m_ok && m_job.kind == "output") m_ok = Keeper(m_session, m_job, m_steps, m_watching.progress.get()).Run();
    m_before = UI_Docs::List();
    if (!m_ok) return;
    PlanAnswers();
    std::vector<Command> run = {MakeCommand("menu", menu)};
    m_ok = m_session.Run(run, m_steps);
    if (m_job.kind == "output") {
        std::string close;
        std::vector<std::string> pending = UI_Script::PendingAnswers();
        if (pending.size() == 1 && pending[0] == std::string("dialog=") + kOutputMessagesDialog + " press Close")
            UI_Script::Take("dialog", close);
        if (m_job.traps == "adjust" && m_watching.trapsAdjustable == 0) {
            m_refusal = m_job.inputs[0] + " has no trap information, so its traps cannot be adjusted: leave out "
                                          "--traps adjust (the output then applies the traps as shown)";
            m_ok = false;
        }
    }
    if (m_job.kind == "merge") {
        // The answer to the traps question, when nothing asked it (the
        // only answer of its kind the job gives).
        std::string yes;
        UI_Script::Take("box", yes);
    }
}

void JobRun::Judge() {
    m_result = UI_Docs::GetActive();
    if (m_ok && (!m_result || std::find(m_before.begin(), m_before.end(), m_result) != m_before.end())) {
        Tell("pdfhost: error: " + m_job.kind + " made no result");
        m_ok = false;
    }
    if (m_ok && m_job.kind != "output" && !TakeWrittenResult(m_result, m_staging)) {
        std::vector<Command> save = {MakeCommand("save-as", m_staging.Result())};
        m_ok = m_session.Run(save, m_steps);
    }
    if (m_ok && m_compare) {
        // The documents differ when the result shows content on one of its
        // layers that are on (the unique objects, their outlines, the inks
        // that differ; the common objects' layer is off), or their pages
        // differ in number, size or rotation (such pages are not compared).
        std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(m_result);
        std::vector<bool> used = UI_Docs::GetLayersInUse(m_result);
        for (size_t k = 0; k < layers.size() && k < used.size(); ++k)
            m_differ = m_differ || (layers[k].on && used[k]);
        if (m_before.size() == 2 && !SamePageShapes(m_before[0], m_before[1])) m_differ = true;
        m_incomplete = ReportProblems(m_result, kCompareReportNote);
        TakeAnnotationWarnings();
    }
    if (m_ok && m_job.kind == "merge") m_incomplete = ReportProblems(m_result, kMergeReportNote);
    if (m_ok && !m_job.pngFolder.empty()) MakePreviews();
    if (m_ok && ::access(m_staging.Result().c_str(), F_OK) != 0) {
        Tell("pdfhost: error: " + m_job.kind + " wrote no file");
        m_ok = false;
    }
}

// Pages whose inputs print different annotations differ: their warnings
// say so, and they were compared as far as the compare goes.
void JobRun::TakeAnnotationWarnings() {
    const std::string said = kAnnotationsDifferWarning;
    for (auto it = m_incomplete.begin(); it != m_incomplete.end();) {
        if (it->size() < said.size() || it->compare(it->size() - said.size(), said.size(), said) != 0) {
            ++it;
            continue;
        }
        m_annotations.push_back(*it);
        it = m_incomplete.erase(it);
        m_differ = true;
    }
}

void JobRun::MakePreviews() {
    // Made in the staging folder; they go to theirs only after the result.
    const std::string stem = std::filesystem::path(m_job.output).stem().string();
    const ASInt32 pages = HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(m_result));
    for (ASInt32 page = 0; m_noPreviews.empty() && page < pages && !g_interrupted; ++page) {
        const std::string name = stem + "-page-" + std::to_string(page + 1) + ".png";
        std::string why = "see the error above";
        if (Guarded("preview of page " + std::to_string(page + 1),
                    [&] { return UI_Docs::SnapshotPage(m_result, page, 50, m_staging.Path(name), why); }))
            m_previews.emplace_back(name, (std::filesystem::path(m_job.pngFolder) / name).string());
        else
            m_noPreviews = "page " + std::to_string(page + 1) + ": " + why;
    }
    if (!m_noPreviews.empty()) m_previews.clear();
    m_ok = !g_interrupted;
}

int JobRun::Commit() {
    m_resultPages = m_ok ? HOST_PDModel::PDDocGetNumPages(UI_Docs::GetPDDoc(m_result)) : 0;
    if (!m_ok) m_session.Fail();
    int status = m_session.Finish();
    HoldMessages(nullptr);
    std::string error;
    if (status == 0 && !m_staging.Commit(error)) {
        std::fprintf(stderr, "pdfhost: error: %s\n", error.c_str());
        status = 1;
    }
    if (status == 0 && !m_staging.CommitOthers(m_job.pngFolder, m_previews, error)) {
        m_noPreviews = error;
        m_previews.clear();
    }
    m_folder = m_staging.Folder();
    m_staging.Remove();
    return status;
}

int JobRun::TellFailure() {
    const std::filesystem::path outputFolder = std::filesystem::path(m_job.output).parent_path();
    if (!std::filesystem::exists(outputFolder.empty() ? "." : outputFolder))
        m_refusal = "cannot write -o " + m_job.output + ": its folder " + outputFolder.string() + " no longer exists";
    // The reason first, once: what the host knows, else what the plug-in
    // told the user (a plug-in's error is both its own box and the host's
    // alert), else the host's own lines.
    std::vector<std::string> reasons;
    if (!m_refusal.empty()) reasons.push_back(m_refusal);
    if (reasons.empty())
        for (const auto& line : UI_Transcript::GetLines())
            if ((line.kind == "alert" || line.kind == "box") &&
                std::find(reasons.begin(), reasons.end(), m_job.kind + ": " + line.text) == reasons.end())
                reasons.push_back(m_job.kind + ": " + line.text);
    for (const auto& reason : reasons)
        std::fprintf(stderr, "pdfhost: error: %s\n", Outward(reason, m_folder, m_job.output).c_str());
    // What was repaired in opening an input comes after the reason, which
    // it may explain.
    for (const auto& line : m_held)
        if (reasons.empty() || line.rfind(kOpenWarning, 0) == 0)
            std::fprintf(stderr, "%s\n", Outward(line, m_folder, m_job.output).c_str());
    return m_failure;
}

int JobRun::TellSuccess() {
    for (const auto& line : m_held) std::fprintf(stderr, "%s\n", Outward(line, m_folder, m_job.output).c_str());
    if (!m_noPreviews.empty())
        std::fprintf(stderr, "pdfhost: error: no previews were written into %s: %s\n", m_job.pngFolder.c_str(),
                     Outward(m_noPreviews, m_folder, m_job.output).c_str());
    // What the plug-in asked on the way (a merge of trapped inputs): a
    // warning, with the answer that let the job go on.
    if (m_options.quiet)
        for (const auto& line : UI_Transcript::GetLines())
            if (line.kind == "box") {
                const std::size_t at = line.detail.rfind(", answer ");
                const std::string answer = at == std::string::npos ? std::string() : line.detail.substr(at + 9);
                std::fprintf(stderr, "pdfhost: warning: %s said: %s%s\n", m_job.kind.c_str(), line.text.c_str(),
                             answer.empty() ? "" : (" (answered " + answer + ")").c_str());
            }
    // Pages compared (or merged) only in part: their reasons, also under -q,
    // as the answer "do not differ" would not hold for them; before them the
    // pages whose inputs print different annotations.
    for (const auto& line : m_annotations)
        std::fprintf(stderr, "pdfhost: warning: %s: %s\n", m_job.kind.c_str(), line.c_str());
    for (const auto& line : m_incomplete)
        std::fprintf(stderr, "pdfhost: warning: %s: %s\n", m_job.kind.c_str(), line.c_str());
    if (!m_job.quiet) {
        std::printf("%s: %d page%s\n", m_job.output.c_str(), static_cast<int>(m_resultPages),
                    m_resultPages == 1 ? "" : "s");
        for (const auto& p : m_previews) std::printf("%s\n", p.second.c_str());
        if (m_compare)
            std::printf("%s and %s %s\n", m_job.inputs[0].c_str(), m_job.inputs[1].c_str(),
                        m_differ ? "differ"
                        : m_incomplete.empty()
                            ? "do not differ"
                            : "do not differ where they could be compared (see the warnings)");
    }
    std::fflush(stdout);
    if (m_compare && m_differ) return 1;
    return m_compare && !m_incomplete.empty() ? 2 : 0;
}

}  // namespace pdfhost
