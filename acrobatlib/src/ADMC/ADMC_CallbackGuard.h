#pragma once
// The guard around every procedure that the dialog manager calls: it counts
// the callback depth, catches every exception, reports it through the
// binding's reporters (one of another kind than GLIB_Exception with its
// text, as XCHG_Guard does) and answers the given value instead, so that no
// exception of any kind leaves the callback into the dialog manager.
#include <new>
#include <type_traits>

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "XCHG/XCHG_CallbackGuard.h"

template <class Result, class Work>
Result ADMC_Guard(const char* className, const char* methodName, Result failed, Work&& work) {
    PDFL_ExceptionHandler::Enter();
    try {
        Result result = work();
        PDFL_ExceptionHandler::Leave();
        return result;
    } catch (const GLIB_Exception& e) {
        PDFL_ExceptionHandler::HandleException(e, className, methodName);
    } catch (const std::bad_alloc&) {
        PDFL_ExceptionHandler::HandleOutOfMemory(className, methodName);
    } catch (...) {
        XCHG_ReportSystemException(className, methodName, XCHG_CurrentExceptionText());
    }
    return failed;
}

template <class Work>
void ADMC_GuardVoid(const char* className, const char* methodName, Work&& work) {
    ADMC_Guard(className, methodName, 0, [&] {
        work();
        return 0;
    });
}
