/*
 * Turns errors, failed assertions and exceptions into alerts and trace entries. Reports made with
 * XCHG_ReportError go to the installed hook, or to a message box while there is none, and are then
 * traced. The three exception reporters bypass that hook: they load a string by number, fill it
 * where needed with XCHG_FormatText and show it as a note. XCHG_InstallReportHooks connects all of
 * these, so until it runs reports use the message box.
 */
#include "XCHG/XCHG_Report.h"

#include <cstdio>
#include <cstring>

#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "UI/UI_WinUser.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_Resources.h"
#include "XCHG/XCHG_TraceLog.h"

namespace {

// Being local to the function, the pointer is ready on first use, even for a caller that runs
// during static initialisation.
XCHG_ReportHook& Hook() {
    static XCHG_ReportHook hook = nullptr;
    return hook;
}

int TraceLevelOf(int type) {
    switch (type) {
        case 1: return GLIB_TRACE_ERROR;
        case 2: return GLIB_TRACE_WARNING;
        case 3: return GLIB_TRACE_INFO;
        default: return GLIB_TRACE_DEBUG;
    }
}

}  // namespace

// The trace entry is written after the hook or message box returns, so a hook that throws leaves
// no entry. Null text is replaced first, and both outputs get the same string.
void XCHG_ReportError(int type, const char* text, int beep) {
    const char* t = text ? text : "";
    if (XCHG_ReportHook hook = Hook())
        hook(type, t, beep);
    else
        MessageBoxA(0, t, "XCHG_Alert", MB_OK);
    GLIB_Trace(TraceLevelOf(type), t, "XCHG_ReportError", __LINE__);
}

void XCHG_ReportInfo(const char* text, int beep) { XCHG_ReportError(3, text, beep); }

// Returns the earlier hook so that a caller can put it back; setting null brings back the message
// box.
XCHG_ReportHook XCHG_SetReportHook(XCHG_ReportHook hook) {
    XCHG_ReportHook previous = Hook();
    Hook() = hook;
    return previous;
}

void XCHG_InstallReportHooks() {
    GLIB_SetTraceHandler(&XCHG_TraceSink);
    GLIB_SetAssertHandler(&XCHG_AssertionHook);
    XCHG_SetReportHook(&XCHG_AlertReportHook);
    PDFL_ExceptionHandler::SetOutOfMemoryReporter(&XCHG_OutOfMemoryReporter);
    PDFL_ExceptionHandler::SetSystemExceptionReporter(&XCHG_SystemExceptionReporter);
    PDFL_ExceptionHandler::SetExceptionReporter(&XCHG_ExceptionReporter);
}

void XCHG_AlertReportHook(int type, const char* text, int beep) {
    // The flag is reduced to 0 or 1 before the cast, since a larger int could lose its set bits in
    // a narrower ASBool.
    XCHG_AVAlert(type, text, "OK", nullptr, nullptr, static_cast<ASBool>(beep ? 1 : 0));
}

void XCHG_AssertionHook(const wchar_t* expression, const char* file, int line) {
    char text[512] = {};
    GLIB_strncpy(text, "Assertion failed: ", sizeof text);
    GLIB_strncatW(text, expression ? expression : L"", sizeof text);
    GLIB_strncat(text, ", file ", sizeof text);
    GLIB_strncat(text, file ? file : "", sizeof text);
    GLIB_strncat(text, ", line ", sizeof text);
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    GLIB_strncat(text, number, sizeof text);
    XCHG_ReportError(1, text, 1);
    throw XCHG_Exception(1155001, text, file, line);
}

void XCHG_ExceptionReporter(const GLIB_Exception& e, const char* className, const char* methodName) {
    // Speaks only at depth 1; at any other depth the exception is left without an alert from here.
    if (PDFL_ExceptionHandler::GetDepth() != 1) return;
    char format[256];
    // This code gets the same string as XCHG_OutOfMemoryReporter, shown as it stands without
    // arguments.
    if (e.GetCode() == 1125002) {
        XCHG_LoadString(20027, format, sizeof format);
        XCHG_AVAlertNote(format);
        return;
    }
    XCHG_LoadString(20024, format, sizeof format);
    // The arguments are taken in order: class, method, message, code. The conversions of string
    // 20024 must follow that order in each language.
    std::string text = XCHG_FormatText(format,
                                       {className ? className : "", methodName ? methodName : "",
                                        e.GetDeveloperMessageNarrow(), e.GetCode()},
                                       512);
    XCHG_AVAlertNote(text.c_str());
}

void XCHG_OutOfMemoryReporter(const char* className, const char* methodName) {
    if (PDFL_ExceptionHandler::GetDepth() != 1) return;
    char text[512];
    XCHG_LoadString(20027, text, sizeof text);
    XCHG_AVAlertNote(text);
}

// Has no depth test, unlike the two reporters above, so it shows an alert each time it is called.
void XCHG_SystemExceptionReporter(const char* className, const char* methodName) {
    char format[256];
    XCHG_LoadString(20026, format, sizeof format);
    // The text of the exception, when the guard that caught it knows one, follows the string's own.
    std::string text = XCHG_FormatText(format, {className ? className : "", methodName ? methodName : ""}) +
                       XCHG_GetSystemExceptionText();
    // The formatter was called without a size, because the exception's text is added afterwards;
    // the cut is therefore made here on the whole, to the 511 bytes that a size of 512 would give.
    if (text.size() > 511) text.resize(511);
    XCHG_AVAlertNote(text.c_str());
}

// Walks the format once and rebuilds each conversion from checked characters before giving it to
// snprintf. For example, "%s: %d%%" with "abc" and 7 gives "abc: 7%". A null format gives an empty
// text.
std::string XCHG_FormatText(const char* format, const std::vector<XCHG_FormatArg>& args, std::size_t size) {
    std::string out;
    if (!format) return out;
    size_t next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        // %[flags][width][.precision]conversion; widths and precisions are
        // digits only (no '*'), so the data cannot ask for an argument.
        const char* start = p++;
        std::string pattern = "%";
        while (*p && std::strchr("-+ #0", *p)) pattern += *p++;
        int digits = 0;
        // Three digits keep widths and precisions at 999 or less, so a number fits in piece. In
        // "%1000d" the fourth digit is no conversion, so the whole is written unchanged.
        while (*p >= '0' && *p <= '9' && digits < 3) {
            pattern += *p++;
            ++digits;
        }
        if (*p == '.') {
            pattern += *p++;
            digits = 0;
            while (*p >= '0' && *p <= '9' && digits < 3) {
                pattern += *p++;
                ++digits;
            }
        }
        char conversion = *p;
        // The test for the end of the format is needed because strchr also finds the terminating
        // null, which would make a lone "%" at the end look like a conversion.
        bool known = conversion && std::strchr("sdiuxXc", conversion);
        if (!known || next >= args.size()) {
            // Not a conversion this formatter fills: the text stands as written.
            out.append(start, static_cast<size_t>(p - start));
            // The character at p has not been consumed and is read again as ordinary format: in
            // "%5%s" the "%5" is written and "%s" still takes an argument.
            continue;
        }
        ++p;
        const XCHG_FormatArg& arg = args[next++];
        char piece[1200];
        if (arg.isText) {
            // Drops the precision, so a text given for "%.1c" is written whole instead of being
            // cut to one character.
            if (conversion == 'c') pattern.erase(pattern.find('.') == std::string::npos ? pattern.size() : pattern.find('.'));
            // The text is limited to 1024 bytes so that it fits in piece, which has 1200.
            std::snprintf(piece, sizeof piece, (pattern + "s").c_str(), arg.text.substr(0, 1024).c_str());
        } else if (conversion == 's') {
            std::snprintf(piece, sizeof piece, (pattern + "lld").c_str(), arg.number);
        } else if (conversion == 'c') {
            std::snprintf(piece, sizeof piece, (pattern + "c").c_str(), static_cast<int>(static_cast<unsigned char>(arg.number)));
        } else if (conversion == 'u' || conversion == 'x' || conversion == 'X') {
            // Going through unsigned keeps a negative int at its own width: -1 with "%x" gives
            // "ffffffff", not sixteen digits.
            std::snprintf(piece, sizeof piece, (pattern + "ll" + conversion).c_str(),
                          static_cast<unsigned long long>(static_cast<unsigned>(arg.number)));
        } else {
            std::snprintf(piece, sizeof piece, (pattern + "lld").c_str(), arg.number);
        }
        out += piece;
    }
    // Size counts the terminator of a C buffer, so 512 leaves at most 511 bytes and 1 leaves none.
    if (size > 0 && out.size() > size - 1) out.resize(size - 1);
    return out;
}
