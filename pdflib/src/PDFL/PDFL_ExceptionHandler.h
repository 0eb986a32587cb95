#pragma once
// The barrier between the host's error codes and the system's exceptions.
//
// Callbacks: every procedure that the host calls runs its work through Guard,
// which counts the callback depth, reports an escaping exception once (at the
// outermost callback) and turns a GLIB_Exception or an out-of-memory exception
// into a host error code that it raises in the host; any other exception is
// reported at every depth and continues unchanged.
//
// Calls: the call wrappers hand a host error to the installed raiser, which
// throws the matching exception; with no raiser the wrappers make plain calls.
#include <new>

#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Types.h"
#include "PDFL/PDFL_HostTables.h"

using PDFL_Raiser = void (*)(ASErrorCode code, const char* file, int line);
using PDFL_Translator = ASErrorCode (*)(const GLIB_Exception& e);
using PDFL_OutOfMemoryTranslator = ASErrorCode (*)();
using PDFL_OutOfMemoryReporter = void (*)(const char* className, const char* methodName);
using PDFL_ExceptionReporter = void (*)(const GLIB_Exception& e, const char* className, const char* methodName);
using PDFL_SystemExceptionReporter = void (*)(const char* className, const char* methodName);

class PDFL_ExceptionHandler {
public:
    // Registers the two codes with the host and installs the default
    // translators. Reporters that were installed before are kept.
    static void Initialize();

    static ASErrorCode GetExceptionError();
    static ASErrorCode GetOutOfMemoryError();

    static void Enter() { ++s_depth; }
    static int Leave() { return --s_depth; }
    static int GetDepth() { return s_depth; }
    static void SetDepth(int depth) { s_depth = depth; }

    static PDFL_Raiser GetRaiser() { return s_raiser; }
    static PDFL_Raiser SetRaiser(PDFL_Raiser raiser);
    static PDFL_Translator GetTranslator();
    static void SetTranslator(PDFL_Translator translator);
    static PDFL_OutOfMemoryTranslator GetOutOfMemoryTranslator();
    static void SetOutOfMemoryTranslator(PDFL_OutOfMemoryTranslator translator);
    static void SetOutOfMemoryReporter(PDFL_OutOfMemoryReporter reporter);
    static void SetExceptionReporter(PDFL_ExceptionReporter reporter);
    static void SetSystemExceptionReporter(PDFL_SystemExceptionReporter reporter);

    static ASErrorCode HandleOutOfMemory(const char* className, const char* methodName);
    static ASErrorCode HandleException(const GLIB_Exception& e, const char* className, const char* methodName);
    static void HandleSystemException(const char* className, const char* methodName);

    // Makes this module's base-library globals a copy of another module's.
    static void ShareGlobals(const class GLIB_Globals* other);

    // The defaults, also installed before the first initialisation.
    static ASErrorCode DefaultTranslator(const GLIB_Exception& e);
    static ASErrorCode DefaultOutOfMemoryTranslator();
    static void DefaultOutOfMemoryReporter(const char* className, const char* methodName);
    static void DefaultExceptionReporter(const GLIB_Exception& e, const char* className, const char* methodName);
    static void DefaultSystemExceptionReporter(const char* className, const char* methodName);

    // Runs the work of a procedure that the host calls. The names are used
    // only in reports.
    template <class Work>
    static auto Guard(const char* className, const char* methodName, Work&& work) -> decltype(work()) {
        Enter();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                Leave();
                return;
            } else {
                auto result = work();
                Leave();
                return result;
            }
        } catch (const GLIB_Exception& e) {
            PDFL_HostTables::Raise(HandleException(e, className, methodName));
        } catch (const std::bad_alloc&) {
            PDFL_HostTables::Raise(HandleOutOfMemory(className, methodName));
        } catch (...) {
            HandleSystemException(className, methodName);
            throw;
        }
    }

private:
    static int s_depth;
    static PDFL_Raiser s_raiser;
};
