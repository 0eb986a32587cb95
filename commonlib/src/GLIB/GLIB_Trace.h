/*
 * Declares the trace and assertion interface, with macros that add the caller's file and line.
 * GLIB_TRACE formats a stream expression and passes it on as narrow text, while GLIB_FATAL and
 * GLIB_ASSERT end in a GLIB_FatalException.
 */
#pragma once
#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_OStringStream.h"

// A lower value is more severe. The level name and colour switches use the bare numbers, so
// renumbering here means changing them too.
enum GLIB_TraceLevel {
    GLIB_TRACE_FATAL = 0,
    GLIB_TRACE_ASSERT = 1,
    GLIB_TRACE_ERROR = 2,
    GLIB_TRACE_WARNING = 3,
    GLIB_TRACE_TRACE = 4,
    GLIB_TRACE_DEBUG = 5,
    GLIB_TRACE_INFO = 6,
};

using GLIB_AssertHandler = void (*)(const wchar_t* expression, const char* file, int line);

void GLIB_Trace(int level, const char* text, const char* file, int line);
void GLIB_TraceW(int level, const wchar_t* text, const char* file, int line);
GLIB_TraceHandler GLIB_SetTraceHandler(GLIB_TraceHandler handler);
GLIB_TraceHandler GLIB_GetTraceHandler();
void GLIB_DefaultTraceHandler(int level, const wchar_t* text, const char* file, int line);
const char* GLIB_TraceLevelName(int level);

[[noreturn]] void GLIB_Assert(const wchar_t* expression, const char* file, int line);
void GLIB_CallAssertHandler(const wchar_t* expression, const char* file, int line);
GLIB_AssertHandler GLIB_SetAssertHandler(GLIB_AssertHandler handler);
GLIB_AssertHandler GLIB_GetAssertHandler();
void GLIB_DefaultAssertHandler(const wchar_t* expression, const char* file, int line);

// Trace a message built on a string stream.
#define GLIB_TRACE(level, msgexpr)                                           \
    do {                                                                     \
        GLIB_OStringStream glib_trace_os_;                                   \
        glib_trace_os_ << msgexpr;                                           \
        GLIB_Trace((level), glib_trace_os_.str().c_str(), __FILE__, __LINE__); \
    } while (0)

// A fatal trace: traces at level FATAL and always throws GLIB_FatalException.
#define GLIB_FATAL(msgexpr)                                                  \
    do {                                                                     \
        GLIB_TRACE(GLIB_TRACE_FATAL, msgexpr);                               \
        throw GLIB_FatalException(L"");                                      \
    } while (0)

// The second macro level expands an argument before L is pasted on: GLIB_WIDEN_(__FILE__) gives a
// wide file name, whereas GLIB_WIDEN2_(__FILE__) would give the token L__FILE__.
#define GLIB_WIDEN2_(x) L##x
#define GLIB_WIDEN_(x) GLIB_WIDEN2_(x)
// The condition is evaluated exactly once and no build switch here removes it. A failing
// GLIB_ASSERT(n > 0) passes L"n > 0" straight to GLIB_Assert, not to the handler set with
// GLIB_SetAssertHandler.
#define GLIB_ASSERT(cond)                                                    \
    do {                                                                     \
        if (!(cond)) GLIB_Assert(GLIB_WIDEN_(#cond), __FILE__, __LINE__);    \
    } while (0)
