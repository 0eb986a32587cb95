#pragma once
// One run of a sub-command, step by step: the session started on the
// inputs, the plug-in's dialogs answered and driven, the result judged, then
// committed to -o and told.
#include <string>
#include <utility>
#include <vector>

#include "PDFHOST/PDFHOST_Jobs.h"
#include "PDFHOST/PDFHOST_Options.h"
#include "PDFHOST/PDFHOST_Progress.h"
#include "PDFHOST/PDFHOST_Session.h"
#include "PDFHOST/PDFHOST_Staging.h"
#include "UI/UI_Types.h"

namespace pdfhost {

class JobRun {
public:
    JobRun(const Job& job, Watching& watching);
    // The exit status.
    int Run();

private:
    // The inputs readable and the staging folder made; false (with a
    // message) when not.
    bool Prepare();
    // The session started with the plug-in, the inputs opened.
    void Start();
    // The menu item that starts the job in the plug-in.
    std::string Menu() const;
    // The answers to the plug-in's dialogs, given before its menu item runs.
    void PlanAnswers();
    // The plug-in run through its menu item; for output, what to keep chosen first.
    void Drive();
    // Whether the run made its result, saved in the staging folder, and
    // what it says: whether the documents differ, which pages were done only
    // in part.
    void Judge();
    // The warnings of pages whose inputs print different annotations, taken
    // out of the pages done in part: such pages differ.
    void TakeAnnotationWarnings();
    // The 50 dpi previews of the result's pages (--png), made in the staging folder.
    void MakePreviews();
    // The session finished and the result moved to -o; the exit status.
    int Commit();
    // Why the run failed, told once; the exit status.
    int TellFailure();
    // What the run did and warned of; the exit status.
    int TellSuccess();

    const Job& m_job;
    Watching& m_watching;
    const bool m_compare;
    const int m_failure;  // the exit status of a failed run
    const bool m_steps;   // the dialog steps shown (--verbose)
    Staging m_staging;
    std::string m_folder;  // the staging folder, after it went
    // The host's own lines wait: what the plug-in said is the reason, and
    // the dialog steps that led there show only with --verbose.
    std::vector<std::string> m_held;
    Options m_options;
    Session m_session;
    bool m_ok = false;
    std::string m_refusal;  // the reason, when the host knows it better than its lines say
    std::vector<AVDoc> m_before;  // the documents open before the plug-in ran
    AVDoc m_result = 0;
    std::vector<std::pair<std::string, std::string>> m_previews;
    bool m_differ = false;
    std::vector<std::string> m_incomplete;
    std::vector<std::string> m_annotations;  // pages whose inputs print different annotations
    // Why the previews were left out (all of them): the result and the
    // compare's answer stand without them.
    std::string m_noPreviews;
    ASInt32 m_resultPages = 0;
};

}  // namespace pdfhost
