#pragma once
// A user of the host binding. The first user constructed without the skip
// flag initialises the callback barrier and installs the error raiser and
// the exception translator; nothing is ever undone. Every document back end
// holds one (flag clear); units that only call the host hold a static one
// with the flag set, which neither initialises nor counts.
#include <cstdint>

#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Types.h"

class COSF_PDFL_Library {
public:
    explicit COSF_PDFL_Library(bool skip = false);
    explicit COSF_PDFL_Library(int unused);
    ~COSF_PDFL_Library();

    static void Initialize(bool skip);
    static void Terminate() {}

    // The raiser: throws the exception for a host error; never returns.
    [[noreturn]] static void RaiseError(ASErrorCode code, const char* file, int line);
    // The translator: keeps the exception and gives the code that carries
    // it through the host.
    static ASErrorCode ExceptionToErrorCode(const GLIB_Exception& e);

    // The held exception: kept by the translator, handed back (and freed)
    // by the raiser. TakeStoredException gives a default exception when none
    // is held.
    static void StoreException(const GLIB_Exception& e);
    static GLIB_Exception TakeStoredException();
    static bool HasStoredException();

    // Whether the code carries a held exception (the exception-crossing code
    // or one of the codes that carry an exception's own text to the host).
    static bool IsCarrierCode(ASErrorCode code);

    // Number of users that counted (for tests).
    static int32_t GetUserCount();

private:
    bool m_skip;
};
