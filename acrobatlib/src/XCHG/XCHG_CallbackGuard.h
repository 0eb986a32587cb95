#pragma once
// The guard around every procedure that the host calls: it counts the
// callback depth through the binding's barrier and catches every exception.
// A GLIB_Exception is reported (once, at the outermost callback) and raised
// into the host as a host error; an out-of-memory condition likewise with
// the out-of-memory error. An exception of any other kind is reported (at
// every depth, with its text: a std::exception's what(), a failed
// assertion's expression and place) and, so that no exception of any kind
// unwinds through the host, raised as a host error too: a GLIB_Exception
// with the code 1155003 and the text "<class>::<method> caught an exception:
// <text>" ("... caught an exception of unknown type" when it has no text),
// carried across the host as the binding carries every exception.
#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "PDFL/PDFL_HostTables.h"

// The text of an exception that is neither a GLIB_Exception nor an
// out-of-memory condition, as the guards report it; empty for one of
// unknown type. Call it inside a catch block.
std::string XCHG_CurrentExceptionText();
// Reports such an exception through the barrier's system-exception
// reporter, which shows its text (XCHG_GetSystemExceptionText) after its own.
void XCHG_ReportSystemException(const char* className, const char* methodName, const std::string& text);
// The text of the exception being reported now (empty outside a report).
const std::string& XCHG_GetSystemExceptionText();
// Reports it and raises the host error for it.
[[noreturn]] void XCHG_RaiseSystemException(const char* className, const char* methodName, const std::string& text);

template <class Work>
auto XCHG_Guard(const char* className, const char* methodName, Work&& work) -> decltype(work()) {
    PDFL_ExceptionHandler::Enter();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            PDFL_ExceptionHandler::Leave();
            return;
        } else {
            auto result = work();
            PDFL_ExceptionHandler::Leave();
            return result;
        }
    } catch (const GLIB_Exception& e) {
        PDFL_HostTables::Raise(PDFL_ExceptionHandler::HandleException(e, className, methodName));
    } catch (const std::bad_alloc&) {
        PDFL_HostTables::Raise(PDFL_ExceptionHandler::HandleOutOfMemory(className, methodName));
    } catch (...) {
        XCHG_RaiseSystemException(className, methodName, XCHG_CurrentExceptionText());
    }
}
