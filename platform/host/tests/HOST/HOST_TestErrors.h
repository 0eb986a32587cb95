#pragma once
// Helpers for the host's tests: atoms from text and the system and number of
// the host error an action raises.
#include <utility>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"

namespace host_test {

inline ASAtom A(const char* s) { return HOST_Core::ASAtomFromString(s); }

// A host error as (system, number), to compare with ErrorOf.
inline std::pair<int, int> E(int system, int number) { return {system, number}; }

// Runs f and gives the system and number of the host error it raises ({-1, -1} when none).
template <class F>
std::pair<int, int> ErrorOf(F f) {
    try {
        f();
    } catch (const HOST_Exception& e) {
        return {HOST_Errors::System(e.GetCode()), HOST_Errors::Number(e.GetCode())};
    }
    return {-1, -1};
}

}  // namespace host_test
