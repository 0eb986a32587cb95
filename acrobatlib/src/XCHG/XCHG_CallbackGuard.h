#pragma once
// The guard around every procedure that the host calls: it counts the
// callback depth through the binding's barrier and catches every exception.
// A GLIB_Exception is reported (once, at the outermost callback) and raised
// into the host as a host error; an out-of-memory condition likewise with
// the out-of-memory error. An exception of any other kind is reported (at
// every depth) and, so that no exception of any kind unwinds through the
// host, raised as a host error too: a GLIB_Exception with the code 1155003
// and the text "<class>::<method> caught an exception of unknown type",
// carried across the host as the binding carries every exception.
#include <new>
#include <type_traits>

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "PDFL/PDFL_HostTables.h"

// Raises the host error for an exception of unknown type caught by a guard.
[[noreturn]] void XCHG_RaiseUnknownException(const char* className, const char* methodName);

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
        PDFL_ExceptionHandler::HandleSystemException(className, methodName);
        XCHG_RaiseUnknownException(className, methodName);
    }
}
