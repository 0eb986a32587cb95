#pragma once
// Error reporting: the report hook that shows reports as host alerts, the
// handlers the framework installs at initialisation (trace sink, assertion
// hook, the barrier's three reporters), and the callback guard's name.
//
// Texts of the string table are never used as printf formats: they are
// filled by XCHG_FormatText, which substitutes its typed arguments and
// writes any other conversion as it stands.
#include <cstddef>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"

// Report types: 1 error, 2 warning, 3 information, anything else debug.
using XCHG_ReportHook = void (*)(int type, const char* text, int beep);

void XCHG_ReportError(int type, const char* text, int beep);
void XCHG_ReportInfo(const char* text, int beep);
XCHG_ReportHook XCHG_SetReportHook(XCHG_ReportHook hook);
// Installs, in this order: the trace sink, the assertion hook, the alert
// report hook, then the barrier's out-of-memory, system-exception and
// exception reporters.
void XCHG_InstallReportHooks();

void XCHG_AlertReportHook(int type, const char* text, int beep);
void XCHG_AssertionHook(const wchar_t* expression, const char* file, int line);
void XCHG_ExceptionReporter(const GLIB_Exception& e, const char* className, const char* methodName);
void XCHG_OutOfMemoryReporter(const char* className, const char* methodName);
void XCHG_SystemExceptionReporter(const char* className, const char* methodName);

// An argument of XCHG_FormatText: a text or a number.
struct XCHG_FormatArg {
    XCHG_FormatArg(const char* text) : isText(true), text(text ? text : "") {}
    XCHG_FormatArg(const std::string& text) : isText(true), text(text) {}
    XCHG_FormatArg(int number) : isText(false), number(number) {}
    XCHG_FormatArg(long number) : isText(false), number(number) {}
    XCHG_FormatArg(unsigned number) : isText(false), number(number) {}
    bool isText;
    std::string text;
    long long number = 0;
};

// Fills a format that comes from data (a string table): each conversion
// (%s, %d, %i, %u, %x, %X, %c with flags, width and precision) takes the
// next argument; a text given for a number conversion is written as text and
// a number for a text conversion in decimal; "%%" is "%"; a conversion past
// the last argument, and anything else after "%", is written as it stands.
// The result is cut to size - 1 bytes (size 0: not cut).
std::string XCHG_FormatText(const char* format, const std::vector<XCHG_FormatArg>& args, std::size_t size = 0);
