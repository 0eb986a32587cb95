#pragma once
// A run of the host: the plug-ins loaded and started, the commands carried
// out, the quit; what the host tells on the way.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PDFHOST/PDFHOST_Options.h"
#include "PDFHOST/PDFHOST_Signals.h"
#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "UI/UI_PluginHost.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"

namespace pdfhost {

// The host's error and warning lines go to standard error as they come; a
// sub-command holds them in a list of its own (null: printed again).
void HoldMessages(std::vector<std::string>* held);
void Tell(const std::string& line);
// How a warning of the host about a file it opened begins (the file's name
// and the text follow).
inline constexpr const char* kOpenWarning = "pdfhost: warning: open ";

// Carries out one command; false (with a message) when it fails.
bool RunCommand(const Command& c);
// Runs a step that may raise host errors; false and a message when it fails.
bool Guarded(const std::string& what, const std::function<bool()>& step);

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
                Tell("pdfhost: error: " + error);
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
            const size_t shown = UI_Transcript::GetLineCount();
            bool done = false;
            if (c.name == "save-as" && !m_failedCommand.empty()) {
                Tell("pdfhost: error: " + what + ": not saved: the command \"" + m_failedCommand +
                     "\" before it failed, so the front document is not its result");
            } else {
                done = Guarded(what, [&] { return RunCommand(c); });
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
                    Tell(std::string("pdfhost: ") + (m_options.strict ? "error" : "warning") + ": " + step + what +
                         ": the plug-in reported an error: " + shownError);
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
            if (m_afterCommand) m_afterCommand();
            if (g_interrupted) {
                TellInterrupted();
                break;
            }
        }
        return m_failures == failedBefore && m_failedCommand.empty() && !g_interrupted;
    }

    // The documents close, the plug-ins unload; the exit status.
    int Finish() {
        SetDoing("quit");
        UI_PluginHost::Quit();
        // What the plug-ins say as they are told that the application will
        // quit (a preferences file that could not be saved) has no command
        // after it to show it: a warning, also under --quiet.
        for (const auto& text : UI_PluginHost::GetQuitNotes()) Tell("pdfhost: warning: quit: " + text);
        ReportFailures();
        ReportIssues("quit: ");
        for (const auto& answer : UI_Script::PendingAnswers()) {
            Tell(std::string("pdfhost: ") + (m_options.strict ? "error" : "warning") + ": an answer of kind " +
                 answer.substr(0, answer.find('=')) + " was not used: " + answer);
            m_unsettled = true;
        }
        std::fflush(stdout);
        if (g_interrupted) return 130;
        return Succeeded() ? 0 : 1;
    }

    // Called after each command that Run carries out (none: nothing).
    void SetAfterCommand(std::function<void()> after) { m_afterCommand = std::move(after); }

    bool Succeeded() const { return m_ok && !(m_options.strict && m_unsettled); }
    void Fail() { m_ok = false; }

private:
    void ReportIssues(const std::string& where) {
        for (const auto& issue : UI_Script::TakeIssues()) {
            Tell(std::string("pdfhost: ") + (m_options.strict ? "error" : "warning") + ": " + where + issue);
            m_unsettled = true;
        }
    }

    void ReportFailures() {
        std::vector<std::string> failures = UI_PluginHost::GetFailures();
        for (; m_reported < failures.size(); ++m_reported) {
            Tell("pdfhost: error: " + failures[m_reported]);
            m_ok = false;
        }
    }

    // The text of the first error alert or error message box shown after the
    // first lines of the transcript; empty when there was none.
    static std::string ErrorShownSince(size_t lines) {
        for (const auto& line : UI_Transcript::GetLinesSince(lines)) {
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
    std::function<void()> m_afterCommand;
};

}  // namespace pdfhost
