/*
 * Sends levelled messages to one replaceable trace handler held in GLIB_Globals, and failed
 * assertions to a separate replaceable handler kept here. Narrow messages are widened first, so
 * both forms pass through GLIB_TraceW, where level FATAL turns into a GLIB_FatalException. The
 * default handlers write to the standard error stream.
 */
#include "GLIB/GLIB_Trace.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"

namespace {
GLIB_AssertHandler g_assertHandler = GLIB_DefaultAssertHandler;

// ANSI terminal colours standing in for the console foreground attributes.
const char* LevelColour(int level) {
    switch (level) {
        case 0:
        case 1:
        case 2:
            return "\033[91m";  // light red
        case 3:
            return "\033[93m";  // yellow
        case 4:
        case 5:
            return "\033[37m";  // light grey
        default:
            return "\033[92m";  // light green
    }
}
}  // namespace

// Values outside 0 to 5 are accepted and read as "INFO", so 6 and 42 give the same name.
const char* GLIB_TraceLevelName(int level) {
    switch (level) {
        case 0: return "FATAL";
        case 1: return "ASSERT";
        case 2: return "ERROR";
        case 3: return "WARNING";
        case 4: return "TRACE";
        case 5: return "DEBUG";
        default: return "INFO";
    }
}

// The handler runs before the throw, so a fatal message is delivered first, and a replaced handler
// that returns cannot suppress the exception.
void GLIB_TraceW(int level, const wchar_t* text, const char* file, int line) {
    GLIB_TraceHandler h = GLIB_Globals::Get()->GetTraceHandler();
    if (!h) h = GLIB_DefaultTraceHandler;
    h(level, text ? text : L"", file, line);
    if (level == GLIB_TRACE_FATAL) throw GLIB_FatalException(text ? text : L"");
}

void GLIB_Trace(int level, const char* text, const char* file, int line) {
    std::wstring w = GLIB_ToWide(text);
    GLIB_TraceW(level, w.c_str(), file, line);
}

GLIB_TraceHandler GLIB_SetTraceHandler(GLIB_TraceHandler handler) {
    GLIB_Globals* g = GLIB_Globals::Get();
    GLIB_TraceHandler old = g->GetTraceHandler();
    g->SetTraceHandler(handler ? handler : GLIB_DefaultTraceHandler);
    return old;
}

GLIB_TraceHandler GLIB_GetTraceHandler() { return GLIB_Globals::Get()->GetTraceHandler(); }

void GLIB_DefaultTraceHandler(int level, const wchar_t* text, const char* file, int line) {
    std::string narrow = GLIB_ToNarrow(text);
    GLIB_OStringStream os;
    os << GLIB_TraceLevelName(level) << ": " << (file ? file : "") << "(" << line << "): " << narrow << "\n";
    // Colour only when the error stream is a terminal.
    bool colour = isatty(STDERR_FILENO) != 0;
    if (colour) std::cerr << LevelColour(level);
    std::cerr << os.str();
    if (colour) std::cerr << "\033[0m";
    std::cerr.flush();
}

namespace {
std::string AssertText(const wchar_t* expression, const char* file, int line) {
    GLIB_OStringStream os;
    os << GLIB_ToNarrow(expression) << " in " << (file ? file : "") << ":" << line;
    return os.str();
}
}  // namespace

// Bypasses g_assertHandler: the fatal trace itself throws. The caller's file and line travel
// inside the text, since the trace is given this file's own position.
void GLIB_Assert(const wchar_t* expression, const char* file, int line) {
    GLIB_Trace(GLIB_TRACE_FATAL, AssertText(expression, file, line).c_str(), __FILE__, __LINE__);
    throw GLIB_FatalException(GLIB_ToWide(AssertText(expression, file, line)));  // not reached
}

// Execution continues after this call if an installed handler returns, unlike GLIB_Assert.
void GLIB_CallAssertHandler(const wchar_t* expression, const char* file, int line) {
    g_assertHandler(expression, file, line);
}

GLIB_AssertHandler GLIB_SetAssertHandler(GLIB_AssertHandler handler) {
    GLIB_AssertHandler old = g_assertHandler;
    // Null selects the default, so g_assertHandler can be called without a check.
    g_assertHandler = handler ? handler : GLIB_DefaultAssertHandler;
    return old;
}

GLIB_AssertHandler GLIB_GetAssertHandler() { return g_assertHandler; }

void GLIB_DefaultAssertHandler(const wchar_t* expression, const char* file, int line) {
    // Level ASSERT does not throw in GLIB_TraceW, so control normally reaches the direct output
    // and the throw below.
    GLIB_Trace(GLIB_TRACE_ASSERT, AssertText(expression, file, line).c_str(), __FILE__, __LINE__);
    std::cerr << "Assertion failed, " << GLIB_ToNarrow(expression) << ", file " << (file ? file : "") << ", line "
              << line << "\n";
    std::cerr.flush();
    throw GLIB_FatalException(expression ? expression : L"");
}
