/*
 * Keeps the application-wide part of the user interface in one shared iUI_State and offers it from
 * two sides. Callers of the host tables reach it through the AcroView and debug window entries,
 * which raise alerts, register callbacks and print text; the embedding program reaches it through
 * UI_App and UI_Transcript, which set versions, cancel requests and modifiers and read back what
 * happened. Alerts, notes and debug lines go through iUI_Record into the transcript.
 * UI_App::Initialize has to run before the tables can be found in the kernel, and UI_App::Reset
 * brings the same state back to its defaults.
 */
#include "UI/UI_App.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_ADM.h"
#include "UI/UI_AcroView.h"
#include "UI/UI_DebugWindow.h"
#include "UI/UI_Script.h"
#include "UI/UI_Transcript.h"
#include "UI/UI_Win.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"

// The state is a local static, so it is constructed on first use and does not depend on the order
// in which source files initialize their globals. Everyone gets the same object, so a reference to
// it may be held across calls, but iterators into its lists may not.
iUI_State& iUI_GetState() {
    static iUI_State state;
    return state;
}

// Gives texts such as "callback 12 does not exist". Text beyond 95 characters is cut, and the
// handle comes near the end, so keep what short.
void iUI_BadHandle(const char* what, ASUns32 handle) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %u does not exist", what, static_cast<unsigned>(handle));
    HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, text);
}

// Callers go straight on to use the value they have just refused, for instance the memcpy after
// the null test in AVAppGetLanguage. They rely on Raise leaving by exception and not returning.
void iUI_BadParameter(const std::string& what) { HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, what); }

void iUI_Record(const std::string& kind, const std::string& text, const std::string& detail) {
    iUI_State& s = iUI_GetState();
    // The line is stored before it is echoed, so the transcript does not depend on the stream.
    s.transcript.push_back({kind, text, detail});
    if (s.echo) {
        UI_Transcript::Line line{kind, text, detail};
        std::string out = UI_Transcript::Format(line);
        std::fprintf(static_cast<std::FILE*>(s.echo), "%s\n", out.c_str());
        // Flushed after every line, so that the echo is up to date even if the process stops
        // abruptly.
        std::fflush(static_cast<std::FILE*>(s.echo));
    }
}

// ---- transcript ---------------------------------------------------------------

std::vector<UI_Transcript::Line> UI_Transcript::GetLines() { return GetLinesSince(0); }

size_t UI_Transcript::GetLineCount() { return iUI_GetState().transcript.size(); }

// Returns copies, so the result survives a later Clear. Take GetLineCount before an action and
// pass it here afterwards to get the new lines: with 5 lines before and 7 after, GetLinesSince(5)
// gives two. A first at or past the end gives an empty list.
std::vector<UI_Transcript::Line> UI_Transcript::GetLinesSince(size_t first) {
    const auto& all = iUI_GetState().transcript;
    std::vector<Line> lines;
    for (size_t k = first; k < all.size(); ++k) lines.push_back({all[k].kind, all[k].text, all[k].detail});
    return lines;
}

std::vector<std::string> UI_Transcript::GetTexts(const std::string& kind) {
    std::vector<std::string> texts;
    for (const auto& l : iUI_GetState().transcript)
        if (l.kind == kind) texts.push_back(l.text);
    return texts;
}

size_t UI_Transcript::Count(const std::string& kind) { return GetTexts(kind).size(); }
void UI_Transcript::Clear() { iUI_GetState().transcript.clear(); }
// The stream is borrowed: nothing here closes it. It must stay open until another stream or null
// is set; null turns the echo off.
void UI_Transcript::SetEcho(std::FILE* stream) { iUI_GetState().echo = stream; }
void UI_Transcript::Add(const std::string& kind, const std::string& text, const std::string& detail) {
    iUI_Record(kind, text, detail);
}

// Gives "kind: text [detail]", and leaves out the brackets when the detail is empty.
std::string UI_Transcript::Format(const Line& line) {
    std::string out = line.kind + ": " + line.text;
    if (!line.detail.empty()) out += " [" + line.detail + "]";
    return out;
}

// ---- the application entries ---------------------------------------------

namespace {

const char* IconName(ASInt32 icon) {
    switch (icon) {
        case ALERT_ERROR: return "error";
        case ALERT_WARNING: return "warning";
        case ALERT_QUESTION: return "question";
        case ALERT_NOTE: return "note";
        default: return "no icon";
    }
}

ASInt32 AVAlert(ASInt32 iconType, const char* message, const char* button1, const char* button2, const char* button3,
                ASBool beep) {
    return HOST_Guarded([&]() -> ASInt32 {
        std::vector<std::string> buttons;
        for (const char* b : {button1, button2, button3})
            if (b) buttons.push_back(b);
        // At least one button must exist, since the detail below reads buttons[pressed - 1] and
        // pressed starts at 1.
        if (buttons.empty()) buttons.push_back("OK");
        ASInt32 pressed = 1;
        std::string answer;
        bool scripted = iUI_TakeAnswer("alert", answer);
        if (scripted) {
            bool found = false;
            for (size_t i = 0; i < buttons.size(); ++i) {
                // An answer may be the exact label or the position counted from 1: for "Yes" and
                // "No", both "No" and "2" press the second button. The first button that fits
                // either way wins, so with buttons "2" and "3" the answer "2" presses the first.
                if (answer == buttons[i] || answer == std::to_string(i + 1)) {
                    pressed = static_cast<ASInt32>(i + 1);
                    found = true;
                    break;
                }
            }
            // The answer fits no button, so pressed stays 1 and the alert counts as unanswered.
            // The text of the answer is kept, which is how the code below tells a wrong answer
            // from a missing one.
            if (!found) scripted = false;
        }
        std::string detail = std::string("icon ") + std::to_string(iconType) + " (" + IconName(iconType) + "), buttons";
        for (const auto& b : buttons) detail += " " + b;
        detail += beep ? ", beep" : "";
        detail += ", answer " + buttons[static_cast<size_t>(pressed - 1)] + (scripted ? "" : " (default)");
        iUI_Record("alert", message ? message : "", detail);
        // An alert of one button asks nothing; one of more buttons is a question.
        std::string shown = std::string("the alert \"") + (message ? message : "") + "\"";
        // A wrong answer is noted even for an alert of one button, while a missing answer is noted
        // just when there was a choice to make.
        if (!answer.empty() && !scripted)
            iUI_NoteIssue("the answer alert=" + answer + " names no button of " + shown + ": it took its default");
        else if (!scripted && buttons.size() > 1)
            iUI_NoteIssue(shown + " took its default answer " + buttons[0]);
        return pressed;
    });
}

void AVAlertNote(const char* message) {
    HOST_Guarded([&] { iUI_Record("note", message ? message : ""); });
}

void AVAppGetVersion(AVTVersionNumPart* major, AVTVersionNumPart* minor) {
    HOST_Guarded([&] {
        if (major) *major = iUI_GetState().major;
        if (minor) *minor = iUI_GetState().minor;
    });
}

void AVAppGetLanguage(char* buffer) {
    HOST_Guarded([&] {
        if (!buffer) iUI_BadParameter("null language buffer");
        std::string code = iUI_GetState().language.substr(0, 3);
        // The code was cut to three characters, so with the terminator at most four bytes are
        // written.
        std::memcpy(buffer, code.c_str(), code.size() + 1);
    });
}

// Each poll is counted, whether it comes from a caller of AVAppGetCancelProc or from a save, as
// Initialize gives this same procedure to HOST_PDModel. With cancelAfterPolls at 2, polls 1 and 2
// pass and poll 3 requests the cancel; 0 cancels at the first poll and a negative value sets no
// limit. Once set, the request stays until it is reset.
ASBool HostCancelProc(void*) {
    iUI_State& s = iUI_GetState();
    ++s.cancelPolls;
    if (s.cancelAfterPolls >= 0 && s.cancelPolls > s.cancelAfterPolls) s.cancelRequested = true;
    return UI_App::IsCancelRequested() ? 1 : 0;
}

ASCancelProc AVAppGetCancelProc(void** clientData) {
    return HOST_Guarded([&]() -> ASCancelProc {
        if (clientData) *clientData = nullptr;
        return &HostCancelProc;
    });
}

void AVAppBeginModal(AVWindow window) {
    HOST_Guarded([&] {
        iUI_State& s = iUI_GetState();
        // modalDepth and the length of modalWindows move together, here and in AVAppEndModal;
        // change one without the other and the pop there may meet an empty list.
        ++s.modalDepth;
        s.modalWindows.push_back(window);
    });
}

void AVAppEndModal() {
    HOST_Guarded([&] {
        iUI_State& s = iUI_GetState();
        if (s.modalDepth == 0) iUI_BadParameter("AVAppEndModal without AVAppBeginModal");
        --s.modalDepth;
        s.modalWindows.pop_back();
    });
}

void AVAppRegisterIdleProc(ASCallback proc, void* clientData, ASUns32 period) {
    HOST_Guarded([&] {
        // Checked at registration, so a bad handle fails in the call that passed it and not later,
        // when the procedures run.
        if (!HOST_Kernel::GetCallbackProc(proc)) iUI_BadHandle("callback", proc);
        iUI_GetState().idleProcs.push_back({proc, clientData});
    });
}

void AVAppRegisterNotification(NSelector selector, ASExtension owner, ASCallback proc, void* clientData) {
    HOST_Guarded([&] {
        if (!HOST_Kernel::GetCallbackProc(proc)) iUI_BadHandle("callback", proc);
        iUI_GetState().notifications.push_back({selector, owner, proc, clientData});
    });
}

void AVAppUnregisterNotification(NSelector selector, ASExtension owner, ASCallback proc, void* clientData) {
    HOST_Guarded([&] {
        auto& list = iUI_GetState().notifications;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->selector == selector && it->owner == owner && it->proc == proc && it->data == clientData) {
                // Erasing invalidates the iterator, so the loop must end here. A duplicate
                // registration further on therefore stays.
                list.erase(it);
                return;
            }
        }
    });
}

AVFlagBits16 AVSysGetModifiers() {
    return HOST_Guarded([&] { return iUI_GetState().modifiers; });
}

AVCursor AVSysGetStandardCursor(ASInt32 cursorID) {
    return HOST_Guarded([&]() -> AVCursor {
        if (cursorID < 0 || cursorID > 15) iUI_BadParameter("unknown standard cursor " + std::to_string(cursorID));
        return static_cast<AVCursor>(cursorID + 1);  // standard cursors are 1 to 16
    });
}

void AVSysSetCursor(AVCursor cursor) {
    HOST_Guarded([&] { iUI_GetState().cursor = cursor; });
}

AVCursor AVSysGetCursor() {
    return HOST_Guarded([&] { return iUI_GetState().cursor; });
}

ASUns32 AVAppGetLanguageEncoding() {
    return HOST_Guarded([&]() -> ASUns32 { return HOST_TEXT_ANSI; });
}

void AVSysSetWaitCursor(ASBool on, ASUns32 timeLimit) {
    HOST_Guarded([&] { iUI_GetState().waitCursor = on != 0; });
}

const char* AVSysGetDateText(const ASTimeRec* time) {
    return HOST_Guarded([&]() -> const char* {
        // Static because the pointer is returned to the caller and must outlive the call.
        static char text[64];
        if (!time) iUI_BadParameter("null time");
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time->year, time->month, time->date,
                      time->hour, time->minute, time->second);
        return text;
    });
}

void AVAppRegisterForPageViewDrawing(ASCallback proc, void* clientData) {
    HOST_Guarded([&] {
        if (!HOST_Kernel::GetCallbackProc(proc)) iUI_BadHandle("callback", proc);
        iUI_GetState().drawProcs.push_back({proc, clientData});
    });
}

void AVAppUnregisterForPageViewDrawing(ASCallback proc) {
    HOST_Guarded([&] {
        auto& list = iUI_GetState().drawProcs;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->proc == proc) {
                list.erase(it);
                return;
            }
        }
    });
}

void AVAppRegisterForContextMenuAddition(ASAtom menuName, ASCallback proc, void* clientData) {
    HOST_Guarded([&] {
        if (!HOST_Kernel::GetCallbackProc(proc)) iUI_BadHandle("callback", proc);
        iUI_GetState().contextMenuProcs.push_back({menuName, iUI_Callback{proc, clientData}});
    });
}

// ---- the debug window ------------------------------------------------------

void DebugPrint(const char* text) {
    HOST_Guarded([&] {
        iUI_State& s = iUI_GetState();
        s.debugPending += text ? text : "";
        size_t end;
        // Text may arrive in pieces, and a line is recorded when its newline comes. "ab\r\ncd"
        // records "ab" and keeps "cd" pending; a later "e\n" then records "cde". An empty line is
        // recorded too.
        while ((end = s.debugPending.find('\n')) != std::string::npos) {
            std::string line = s.debugPending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            s.debugPending.erase(0, end + 1);
            s.debugText.push_back(line);
            iUI_Record("debug", line);
        }
    });
}

}  // namespace

// HOST_ToEntry gives every function the same entry type, so the compiler cannot notice a function
// stored under the wrong selector. Each line must pair a selector with the function of the same
// name.
void iUI_AddAppEntries(HOST_Entry* e) {
    e[HOST_SEL_AVAlert] = HOST_ToEntry(&AVAlert);
    e[HOST_SEL_AVAlertNote] = HOST_ToEntry(&AVAlertNote);
    e[HOST_SEL_AVAppGetVersion] = HOST_ToEntry(&AVAppGetVersion);
    e[HOST_SEL_AVAppGetLanguage] = HOST_ToEntry(&AVAppGetLanguage);
    e[HOST_SEL_AVAppGetCancelProc] = HOST_ToEntry(&AVAppGetCancelProc);
    e[HOST_SEL_AVAppBeginModal] = HOST_ToEntry(&AVAppBeginModal);
    e[HOST_SEL_AVAppEndModal] = HOST_ToEntry(&AVAppEndModal);
    e[HOST_SEL_AVAppRegisterIdleProc] = HOST_ToEntry(&AVAppRegisterIdleProc);
    e[HOST_SEL_AVAppRegisterNotification] = HOST_ToEntry(&AVAppRegisterNotification);
    e[HOST_SEL_AVAppUnregisterNotification] = HOST_ToEntry(&AVAppUnregisterNotification);
    e[HOST_SEL_AVSysGetModifiers] = HOST_ToEntry(&AVSysGetModifiers);
    e[HOST_SEL_AVSysGetStandardCursor] = HOST_ToEntry(&AVSysGetStandardCursor);
    e[HOST_SEL_AVSysSetCursor] = HOST_ToEntry(&AVSysSetCursor);
    e[HOST_SEL_AVSysGetCursor] = HOST_ToEntry(&AVSysGetCursor);
    e[HOST_SEL_AVAppGetLanguageEncoding] = HOST_ToEntry(&AVAppGetLanguageEncoding);
    e[HOST_SEL_AVSysSetWaitCursor] = HOST_ToEntry(&AVSysSetWaitCursor);
    e[HOST_SEL_AVSysGetDateText] = HOST_ToEntry(&AVSysGetDateText);
    e[HOST_SEL_AVAppRegisterForPageViewDrawing] = HOST_ToEntry(&AVAppRegisterForPageViewDrawing);
    e[HOST_SEL_AVAppUnregisterForPageViewDrawing] = HOST_ToEntry(&AVAppUnregisterForPageViewDrawing);
    e[HOST_SEL_AVAppRegisterForContextMenuAddition] = HOST_ToEntry(&AVAppRegisterForContextMenuAddition);
}

const HOST_Table& UI_AcroView::GetTable() {
    // Static because the table points to this array for as long as it is registered, and zeroed so
    // that selectors nobody fills read as null.
    static HOST_Entry entries[HOST_ACROVIEW_COUNT] = {};
    static HOST_Table table = [] {
        iUI_AddAppEntries(entries);
        iUI_AddMenuEntries(entries);
        iUI_AddToolEntries(entries);
        iUI_AddDocEntries(entries);
        iUI_AddWindowEntries(entries);
        return HOST_Table{"AcroView", HOST_ACROVIEW_VERSION, HOST_ACROVIEW_COUNT, entries};
    }();
    return table;
}

// A table of its own, apart from AcroView, so that EnableDebugWindow can add it to the kernel and
// take it away at run time.
const HOST_Table& UI_DebugWindow::GetTable() {
    static HOST_Entry entries[UI_DEBUGWINDOW_COUNT] = {};
    static HOST_Table table = [] {
        entries[UI_SEL_DebugWindowPrint] = HOST_ToEntry(&DebugPrint);
        return HOST_Table{UI_DEBUGWINDOW_NAME, UI_DEBUGWINDOW_VERSION, UI_DEBUGWINDOW_COUNT, entries};
    }();
    return table;
}

// ---- UI_App ------------------------------------------------------------------

namespace {
// Runs both at first initialization and at the end of Reset. In Reset the documents are thus reset
// twice: once at the start, and once here after the windows, menus and toolbars.
void BuildInitialState() {
    iUI_ResetWindows();
    iUI_ResetMenus();
    iUI_ResetToolBars();
    iUI_ResetDocs();
}
}  // namespace

void UI_App::Initialize() {
    iUI_State& s = iUI_GetState();
    if (s.initialized) return;
    // Set before the work begins, so a step below that calls back into Initialize, as
    // GetMainWindow does, returns at once and does not recurse.
    s.initialized = true;
    iUI_RegisterDialogClasses();
    HOST_Kernel::Initialize();
    HOST_Kernel::RegisterTable(&UI_AcroView::GetTable());
    HOST_Kernel::RegisterTable(&UI_Win::GetTable());
    HOST_Kernel::RegisterTable(&UI_ADM::GetSweetPeaTable());
    HOST_PDModel::SetRedrawObserver(&iUI_RedrawPage);
    // A long save asks for cancel as it writes, as a drawing does.
    HOST_PDModel::SetSaveCancelProc(&HostCancelProc, nullptr);
    BuildInitialState();
}

void UI_App::Reset() {
    // Lets Reset be the first call of a program, with the kernel and tables set up before anything
    // is cleared.
    Initialize();
    iUI_State& s = iUI_GetState();
    iUI_ResetDocs();  // closes the documents while their windows still exist
    // Cleared after the documents are closed, so registered procedures are still in the list while
    // that happens. The transcript is also cleared after it, so lines recorded during the closing
    // are dropped.
    s.notifications.clear();
    s.idleProcs.clear();
    s.drawProcs.clear();
    s.contextMenuProcs.clear();
    s.answers.clear();
    s.issues.clear();
    s.hooks.clear();
    s.hookInstallFails = false;
    s.unhookFails = false;
    s.dragPending = false;
    s.dragUsed = false;
    s.transcript.clear();
    s.debugText.clear();
    s.debugPending.clear();
    s.major = 7;
    s.minor = 0;
    s.language = "ENU";
    s.modalDepth = 0;
    s.modalWindows.clear();
    // Standard cursor 0, as AVSysGetStandardCursor returns the number plus one.
    s.cursor = 1;
    s.waitCursor = false;
    s.modifiers = 0;
    // Negative means that no number of polls leads to a cancel.
    s.cancelAfterPolls = -1;
    s.cancelPolls = 0;
    s.cancelRequested = false;
    s.cancelFlag = nullptr;
    EnableDebugWindow(false);
    iUI_ResetTimers();
    UI_ADM::Reset();
    BuildInitialState();
}

void UI_App::SetVersion(AVTVersionNumPart major, AVTVersionNumPart minor) {
    iUI_GetState().major = major;
    iUI_GetState().minor = minor;
}

// Accepts "8" as 8.0 and "8.1" as 8.1, and returns false with the version unchanged for other
// forms. The fourth conversion is there to catch trailing text: "8.1x" gives n = 4 and "8." gives
// n = 2, and both are refused. The digit test refuses "+8" and " 8", which sscanf would read as 8.
// The minor part is a number, not a fraction, so "8.05" means minor 5 and "8.10" minor 10.
bool UI_App::SetVersionText(const std::string& text) {
    int major = 0, minor = 0;
    char dot = 0;
    char extra = 0;
    int n = std::sscanf(text.c_str(), "%d%c%d%c", &major, &dot, &minor, &extra);
    if (n == 1 && text.find_first_not_of("0123456789") == std::string::npos) {
        minor = 0;
    } else if (n != 3 || dot != '.') {
        return false;
    }
    // sscanf also reads signs after the dot, so "8.-1" gets this far and is refused here, as is
    // "0.5".
    if (major < 1 || major > 99 || minor < 0 || minor > 99) return false;
    SetVersion(static_cast<AVTVersionNumPart>(major), static_cast<AVTVersionNumPart>(minor));
    return true;
}

void UI_App::GetVersion(AVTVersionNumPart& major, AVTVersionNumPart& minor) {
    major = iUI_GetState().major;
    minor = iUI_GetState().minor;
}

void UI_App::SetLanguage(const std::string& code) { iUI_GetState().language = code.substr(0, 3); }
std::string UI_App::GetLanguage() { return iUI_GetState().language; }

void UI_App::RequestCancel() { iUI_GetState().cancelRequested = true; }
// Starts a fresh count, and so also withdraws an earlier RequestCancel. A flag given to
// SetCancelFlag is not touched and can still report a cancel.
void UI_App::SetCancelAfterPolls(int polls) {
    iUI_GetState().cancelAfterPolls = polls;
    iUI_GetState().cancelPolls = 0;
    iUI_GetState().cancelRequested = false;
}
// Two independent sources: the request held in the state, and an outside flag that is read anew on
// each call.
bool UI_App::IsCancelRequested() {
    const iUI_State& s = iUI_GetState();
    return s.cancelRequested || (s.cancelFlag && *s.cancelFlag != 0);
}
// Just the pointer is kept, so the flag must live until it is replaced or set to null. volatile
// sig_atomic_t is the type a signal handler may write, so an interrupt can ask for the cancel.
void UI_App::SetCancelFlag(const volatile std::sig_atomic_t* flag) { iUI_GetState().cancelFlag = flag; }
int UI_App::GetCancelPolls() { return iUI_GetState().cancelPolls; }

int UI_App::GetModalDepth() { return iUI_GetState().modalDepth; }
bool UI_App::IsWaitCursorOn() { return iUI_GetState().waitCursor; }
AVCursor UI_App::GetCursor() { return iUI_GetState().cursor; }
void UI_App::SetModifiers(AVFlagBits16 modifiers) { iUI_GetState().modifiers = modifiers; }
HWND UI_App::GetMainWindow() {
    Initialize();
    return iUI_GetState().mainWindow;
}

// While it is off, the table is not registered with the kernel, so callers see a host without a
// debug window. Reset turns it off.
void UI_App::EnableDebugWindow(bool on) {
    Initialize();
    if (on)
        HOST_Kernel::RegisterTable(&UI_DebugWindow::GetTable());
    else
        HOST_Kernel::UnregisterTable(UI_DEBUGWINDOW_NAME, UI_DEBUGWINDOW_VERSION);
}

std::vector<std::string> UI_App::GetDebugLines() { return iUI_GetState().debugText; }

void UI_App::RunIdleProcs() {
    // Works on a copy, so a procedure may register another one while it runs without invalidating
    // the loop; the new one runs from the next call on. Handles that no longer resolve to a
    // procedure are skipped.
    std::vector<iUI_Callback> procs = iUI_GetState().idleProcs;
    for (const auto& p : procs)
        if (auto proc = iUI_Proc<AVIdleProc>(p.proc)) proc(p.data);
}

void UI_App::Notify(NSelector selector) {
    // The procedure is called with its client data and nothing else, so use this for selectors
    // whose procedures have the AVAppNotificationProc signature.
    iUI_Broadcast(selector, [](void* proc, void* data) { reinterpret_cast<AVAppNotificationProc>(proc)(data); });
}

// Counts registrations, not distinct procedures: the same one registered twice counts as 2.
size_t UI_App::CountNotifications(NSelector selector) {
    size_t n = 0;
    for (const auto& r : iUI_GetState().notifications) n += r.selector == selector ? 1 : 0;
    return n;
}
