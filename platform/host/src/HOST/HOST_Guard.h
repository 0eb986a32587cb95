#pragma once
// How host entries treat exceptions.
//
// Every public entry runs its body in HOST_Guarded: a HOST_Exception leaves
// unchanged; std::bad_alloc leaves unchanged; a failure of the host's own
// machinery (qpdf, the C++ library) becomes a host error with a fitting code.
// An exception that a caller's procedure throws while the host calls it back
// (HOST_CallOut) leaves the entry as that very exception, whatever its type.
// Entries never call other public entries, so each exception passes one guard.
#include <exception>
#include <new>

#include "HOST/HOST_Exception.h"

struct HOST_CallbackEscape {
    std::exception_ptr inner;
};

// Raises the host error for the exception being handled (inside a catch).
[[noreturn]] void HOST_RaiseForCurrentException();

template <class F>
auto HOST_Guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (HOST_Exception&) {
        throw;
    } catch (HOST_CallbackEscape& e) {
        std::rethrow_exception(e.inner);
    } catch (std::bad_alloc&) {
        throw;
    } catch (...) {
        HOST_RaiseForCurrentException();
    }
}

// Calls a procedure of a caller; whatever it throws passes the host's own
// handlers untouched and leaves the outer entry as it was thrown.
template <class F>
auto HOST_CallOut(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        throw HOST_CallbackEscape{std::current_exception()};
    }
}
