/*
 * Turns caught exceptions into host error codes. Each Handle method calls a replaceable reporter
 * and then Leave; all but the one for system exceptions then return the code that a replaceable
 * translator picks. Hooks and registered codes sit in one shared object, and s_depth tells two of
 * the default reporters whether to write. Initialize has to run before the codes are of use.
 */
#include "PDFL/PDFL_ExceptionHandler.h"

#include <cstdio>

#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_ASCalls7.h"

int PDFL_ExceptionHandler::s_depth = 0;
PDFL_Raiser PDFL_ExceptionHandler::s_raiser = nullptr;

namespace {

// The out-of-memory code carries the out-of-memory text. The code that
// carries an exception across the host gets a text of its own: when it
// reaches the host's error display it must not claim a lack of memory.
const char kOutOfMemoryText[] = "Out of Memory\n\nTry to increase the amount of memory\ndedicated to this program";
const char kExceptionText[] = "An exception occurred in a plug-in";

struct Hooks {
    // Both codes stay -1 until Initialize has registered their texts with the host.
    ASErrorCode exceptionError = -1;
    ASErrorCode outOfMemoryError = -1;
    PDFL_Translator translator = &PDFL_ExceptionHandler::DefaultTranslator;
    PDFL_OutOfMemoryTranslator outOfMemoryTranslator = &PDFL_ExceptionHandler::DefaultOutOfMemoryTranslator;
    PDFL_OutOfMemoryReporter outOfMemoryReporter = &PDFL_ExceptionHandler::DefaultOutOfMemoryReporter;
    PDFL_ExceptionReporter exceptionReporter = &PDFL_ExceptionHandler::DefaultExceptionReporter;
    PDFL_SystemExceptionReporter systemExceptionReporter = &PDFL_ExceptionHandler::DefaultSystemExceptionReporter;
};

Hooks& TheHooks() {
    // Built on first use, so a hook can be set even during static initialization.
    static Hooks hooks;
    return hooks;
}

}  // namespace

void PDFL_ExceptionHandler::Initialize() {
    Hooks& h = TheHooks();
    // Registration calls the host, so its AcroSupport table must be reachable by now. Another run
    // registers both texts again and replaces the stored codes.
    h.exceptionError = PDFL_ASRegisterErrorString(4, kExceptionText);
    h.outOfMemoryError = PDFL_ASRegisterErrorString(4, kOutOfMemoryText);
    // Only the translators return to their defaults; reporters installed earlier stay.
    h.translator = &DefaultTranslator;
    h.outOfMemoryTranslator = &DefaultOutOfMemoryTranslator;
}

ASErrorCode PDFL_ExceptionHandler::GetExceptionError() { return TheHooks().exceptionError; }
ASErrorCode PDFL_ExceptionHandler::GetOutOfMemoryError() { return TheHooks().outOfMemoryError; }

PDFL_Raiser PDFL_ExceptionHandler::SetRaiser(PDFL_Raiser raiser) {
    // The previous raiser is returned so that a caller can put it back later.
    PDFL_Raiser previous = s_raiser;
    s_raiser = raiser;
    return previous;
}

PDFL_Translator PDFL_ExceptionHandler::GetTranslator() { return TheHooks().translator; }
// Null is allowed and makes HandleException use DefaultTranslator.
void PDFL_ExceptionHandler::SetTranslator(PDFL_Translator translator) { TheHooks().translator = translator; }
PDFL_OutOfMemoryTranslator PDFL_ExceptionHandler::GetOutOfMemoryTranslator() {
    return TheHooks().outOfMemoryTranslator;
}
void PDFL_ExceptionHandler::SetOutOfMemoryTranslator(PDFL_OutOfMemoryTranslator translator) {
    TheHooks().outOfMemoryTranslator = translator;
}
void PDFL_ExceptionHandler::SetOutOfMemoryReporter(PDFL_OutOfMemoryReporter reporter) {
    // Null turns this report off; the other two reporter setters work the same way.
    TheHooks().outOfMemoryReporter = reporter;
}
void PDFL_ExceptionHandler::SetExceptionReporter(PDFL_ExceptionReporter reporter) {
    TheHooks().exceptionReporter = reporter;
}
void PDFL_ExceptionHandler::SetSystemExceptionReporter(PDFL_SystemExceptionReporter reporter) {
    TheHooks().systemExceptionReporter = reporter;
}

ASErrorCode PDFL_ExceptionHandler::HandleOutOfMemory(const char* className, const char* methodName) {
    Hooks& h = TheHooks();
    // The default reporter reads s_depth, so the report has to stay ahead of Leave.
    if (h.outOfMemoryReporter) h.outOfMemoryReporter(className, methodName);
    Leave();
    // Without a translator the registered code is returned directly, the same value the default
    // translator gives.
    return h.outOfMemoryTranslator ? h.outOfMemoryTranslator() : h.outOfMemoryError;
}

ASErrorCode PDFL_ExceptionHandler::HandleException(const GLIB_Exception& e, const char* className,
                                                   const char* methodName) {
    Hooks& h = TheHooks();
    if (h.exceptionReporter) h.exceptionReporter(e, className, methodName);
    Leave();
    return h.translator ? h.translator(e) : DefaultTranslator(e);
}

// Returns no error code, unlike the other two handlers, so the caller decides what happens next.
void PDFL_ExceptionHandler::HandleSystemException(const char* className, const char* methodName) {
    Hooks& h = TheHooks();
    if (h.systemExceptionReporter) h.systemExceptionReporter(className, methodName);
    Leave();
}

void PDFL_ExceptionHandler::ShareGlobals(const GLIB_Globals* other) {
    // Takes over the other object's values through a message it makes. Null, or the globals
    // already in use here, changes nothing.
    if (other && other != GLIB_Globals::Get()) GLIB_Globals::Get()->CopyFrom(other->MakeMessage());
}

ASErrorCode PDFL_ExceptionHandler::DefaultTranslator(const GLIB_Exception& e) {
    // Only exception code 1125002 maps to the registered exception error; any other, such as 7,
    // gives the fixed value 0x40000001.
    return e.GetCode() == 1125002 ? TheHooks().exceptionError : static_cast<ASErrorCode>(0x40000001);
}

ASErrorCode PDFL_ExceptionHandler::DefaultOutOfMemoryTranslator() { return TheHooks().outOfMemoryError; }

void PDFL_ExceptionHandler::DefaultOutOfMemoryReporter(const char* className, const char* methodName) {
    // Writes only at depth 1: at depth 2 nothing is traced, so nested levels do not each report
    // the same failure.
    if (s_depth != 1) return;
    // A stack buffer avoids building a string when memory has just run out. Names too long for it
    // are cut at 511 characters plus the terminator.
    char text[512];
    std::snprintf(text, sizeof text, "%s::%s out of memory: ", className, methodName);
    GLIB_Trace(GLIB_TRACE_ERROR, text, __FILE__, __LINE__);
}

void PDFL_ExceptionHandler::DefaultExceptionReporter(const GLIB_Exception& e, const char* className,
                                                     const char* methodName) {
    if (s_depth != 1) return;
    GLIB_TRACE(GLIB_TRACE_ERROR, className << "::" << methodName << " caught an exception: " << e);
}

// Has no depth test, so a system exception is traced at whatever level it is caught.
void PDFL_ExceptionHandler::DefaultSystemExceptionReporter(const char* className, const char* methodName) {
    char text[512];
    std::snprintf(text, sizeof text, "%s::%s caught a system exception: ", className, methodName);
    GLIB_Trace(GLIB_TRACE_ERROR, text, __FILE__, __LINE__);
}
