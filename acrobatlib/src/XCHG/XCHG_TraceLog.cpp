/*
 * Gathers trace text into lines and writes each one, with a time stamp and indentation, to the
 * host's debug window and the log file. XCHG_TraceSink formats a message and passes it to
 * XCHG_DebugPrintf, whose text Split collects in the pending line until a newline or the length
 * limit makes Emit write it. All of this shares the one LogState behind Log(). Without the
 * debug-window table nothing is written to the file either.
 */
#include "XCHG/XCHG_TraceLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "WIN32/WIN32_Shell.h"
#include "XCHG/XCHG_Plugin.h"

const HOST_Table* XCHG_DebugWindowHFT = nullptr;

namespace {

constexpr size_t kLineLimit = 510;

struct LogState {
    std::string pending;
    std::FILE* file = nullptr;
    bool truncated = false;  // the file has been begun in this process
    std::string path;
    size_t written = 0;
    size_t limit = 4u << 20;
    int indent = 0;
};

LogState& Log() {
    // Allocated and not deleted, so that code tracing while static objects are destroyed still
    // finds a state.
    static LogState* state = new LogState();  // lives until the process ends
    return *state;
}

const char* LevelWord(int level) {
    switch (level) {
        case 0:
        case 1:
        case 2: return "Error";
        case 3: return "Warning";
        case 4: return "Trace";
        case 5: return "Debug";
        case 6: return "Info";
        default: return "Debug";
    }
}

std::string OsPath(const std::string& narrow) {
    std::string os;
    if (!GLIB_WideToOsText(GLIB_ToWide(narrow), os)) return std::string();
    return os;
}

// "<appdata>/<module>/Debug.log", the folders made when missing; empty when
// there is no application-data folder.
std::string LogPath() {
    LPITEMIDLIST item = nullptr;
    if (SHGetSpecialFolderLocation(0, CSIDL_APPDATA, &item) != S_OK || !item) return std::string();
    char folder[MAX_PATH] = {};
    BOOL ok = SHGetPathFromIDListA(item, folder);
    CoTaskMemFree(item);
    if (!ok) return std::string();
    std::string module = XCHG_Plugin::GetModuleName();
    // The module name becomes a single folder name. A name that is empty, means a relative folder
    // or holds a slash is replaced, so the log folder stays directly below the application-data
    // folder.
    if (module.empty() || module == "." || module == ".." || module.find('/') != std::string::npos) module = "Vorn";
    std::string dir = std::string(folder) + "/" + module;
    // The results are ignored because the calls also fail when the folders exist. If a folder
    // really cannot be made, fopen fails later and the lines reach only the debug window.
    CreateDirectoryA(folder, nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "/Debug.log";
}

void OpenLog(LogState& s) {
    if (s.file) return;
    if (s.path.empty()) s.path = LogPath();
    // Without a path the file stays null, and Emit tries again with the next line.
    if (s.path.empty()) return;
    std::string os = OsPath(s.path);
    if (os.empty()) return;
    // The first open of a process begins the file again; later opens (after
    // the file was renamed for its size) begin a new one too.
    s.file = std::fopen(os.c_str(), "w");
    if (s.file) {
        s.truncated = true;
        s.written = 0;
    }
}

void RotateLog(LogState& s) {
    if (!s.file) return;
    std::fclose(s.file);
    // Must be null before OpenLog, which returns at once while a file is open.
    s.file = nullptr;
    std::string os = OsPath(s.path);
    std::rename(os.c_str(), (os + ".1").c_str());
    OpenLog(s);
}

std::string TimeStamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // The remainder is the part below a second: 1234567 ms gives 567, printed as ".567" after the
    // clock.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "%.8s.%03u ", clock, static_cast<unsigned>(ms));
    return stamp;
}

void Print(const char* text) {
    auto print = XCHG_DebugWindowHFT ? XCHG_DebugWindowHFT->GetAs<void (*)(const char*)>(3) : nullptr;
    if (!print) return;
    try {
        print(text);
    } catch (...) {
        // A trace line never fails the code that traced it.
    }
}

void Emit(LogState& s) {
    std::string text = s.pending + "\r\n";
    // The text is taken out of pending before anything is printed, so a trace made during the
    // printing starts a line of its own.
    s.pending.clear();
    OpenLog(s);
    std::string stamp = TimeStamp();
    // Only the printed depth is limited, to 0 to 10 steps of two spaces: -3 prints none and 14
    // prints 20 spaces. The counter itself keeps its value, so paired calls still balance.
    int level = s.indent < 0 ? 0 : (s.indent > 10 ? 10 : s.indent);
    std::string indent(static_cast<size_t>(2 * level), ' ');
    Print(stamp.c_str());
    Print(indent.c_str());
    Print(text.c_str());
    if (s.file) {
        size_t size = stamp.size() + indent.size() + text.size();
        // With a limit of 100, 80 bytes written and a line of 30, the file is changed first and
        // the line starts the new one. The test for written > 0 lets a line longer than the limit
        // into an empty file instead of renaming that file.
        if (s.written > 0 && s.written + size > s.limit) RotateLog(s);
        // Asked again because RotateLog may have failed to open the new file.
        if (s.file) {
            std::fprintf(s.file, "%s%s%s", stamp.c_str(), indent.c_str(), text.c_str());
            std::fflush(s.file);
            s.written += size;
        }
    }
}

void Split(const char* text) {
    LogState& s = Log();
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            Emit(s);
            continue;
        }
        s.pending += *p;
        // Text without a newline is cut here: 600 characters arriving over several calls give one
        // line of 510 and leave 90 pending.
        if (s.pending.size() >= kLineLimit) Emit(s);
    }
}

}  // namespace

void XCHG_TraceSink(int level, const wchar_t* text, const char* file, int line) {
    char buffer[512];
    // Fixed widths keep the columns aligned; a longer file name loses its end. The prefix takes 54
    // characters for line numbers up to 999.
    GLIB_snprintf(buffer, sizeof buffer, "%-8.8s %-35.35s line %3d:", LevelWord(level), file ? file : "", line);
    GLIB_strncatW(buffer, text ? text : L"", sizeof buffer);
    GLIB_strncat(buffer, "\n", sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    // Passed as an argument and not as the format, so percent signs in the traced text are printed
    // as they are.
    XCHG_DebugPrintf("%s", buffer);
}

void XCHG_DebugPrintf(const char* format, ...) {
    if (!XCHG_DebugWindowHFT || !format) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Split(buffer);
}

void XCHG_TraceIndentIn() { ++Log().indent; }
void XCHG_TraceIndentOut() { --Log().indent; }

std::string XCHG_GetDebugLogPath() { return Log().path; }
void XCHG_SetDebugLogLimit(std::size_t bytes) { Log().limit = bytes; }
std::string XCHG_GetPendingTraceLine() { return Log().pending; }
int XCHG_GetTraceIndent() { return Log().indent; }

void XCHG_ResetTraceLog() {
    LogState& s = Log();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.pending.clear();
    s.truncated = false;
    // With the path empty, the next line works it out again from the module name.
    s.path.clear();
    s.written = 0;
    s.limit = 4u << 20;
    s.indent = 0;
}
