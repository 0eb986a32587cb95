/*
 * Turns an exception of a foreign kind into a text, a report and a host error. The text waits in
 * one shared string while the reporter runs, because the reporter's call takes only the class and
 * method names.
 */
#include "XCHG/XCHG_CallbackGuard.h"

#include "GLIB/GLIB_String.h"

namespace {
std::string& PendingText() {
    static std::string text;
    return text;
}
}  // namespace

std::string XCHG_CurrentExceptionText() {
    try {
        // Rethrows the exception being handled to learn its type; outside a catch block this would
        // end the process.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const GLIB_FatalException& e) {
        // What a failed assertion or a fatal trace of the base library says.
        return "a failed assertion or fatal error: " + GLIB_ToNarrow(e.GetMessage());
    } catch (...) {
        return std::string();
    }
}

const std::string& XCHG_GetSystemExceptionText() { return PendingText(); }

void XCHG_ReportSystemException(const char* className, const char* methodName, const std::string& text) {
    PendingText() = text;
    struct Clear {
        // A destructor does the clearing, so the text goes even if the reporter throws.
        ~Clear() { PendingText().clear(); }
    } clear;
    PDFL_ExceptionHandler::HandleSystemException(className, methodName);
}

void XCHG_RaiseSystemException(const char* className, const char* methodName, const std::string& text) {
    XCHG_ReportSystemException(className, methodName, text);
    std::string message = std::string(className ? className : "") + "::" + (methodName ? methodName : "") +
                          (text.empty() ? " caught an exception of unknown type" : " caught an exception: " + text);
    XCHG_Exception e(1155003, message.c_str(), __FILE__, __LINE__);
    // An installed translator chooses the error code; otherwise the default one does.
    PDFL_Translator translate = PDFL_ExceptionHandler::GetTranslator();
    ASErrorCode code = translate ? translate(e) : PDFL_ExceptionHandler::DefaultTranslator(e);
    PDFL_HostTables::Raise(code);
}
