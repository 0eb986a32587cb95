#pragma once
// The mechanism that every call wrapper shares: with a raiser installed, the
// host call runs inside a host exception frame; a host error leaves the call
// as the raiser's exception (the frame popped first), and an exception of the
// system thrown by a callback during the call pops the frame and continues
// unchanged. Without a raiser the call is a plain call.
#include <type_traits>

#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Exception.h"
#include "PDFL/PDFL_ExceptionHandler.h"
#include "PDFL/PDFL_HostTables.h"

[[noreturn]] void iPDFL_RaiserReturned(const char* file, int line);

// Runs call inside a host exception frame: a host error pops the frame and
// leaves through raiser; any other exception pops the frame and goes on.
template <class Call>
inline void iPDFL_InFrame(PDFL_Raiser raiser, const char* file, int line, Call call) {
    int environment = 0;
    PDFL_HostTables::PushFrame(&environment);
    try {
        call();
    } catch (const HOST_Exception& e) {
        PDFL_HostTables::PopFrame();
        raiser(e.GetCode(), file, line);
        iPDFL_RaiserReturned(file, line);
    } catch (...) {
        PDFL_HostTables::PopFrame();
        throw;
    }
    PDFL_HostTables::PopFrame();
}

template <class Proc, class... Args>
inline auto iPDFL_Call(const HOST_Table* table, ASUns32 selector, const char* file, int line, Args... args)
    -> std::invoke_result_t<Proc, Args...> {
    using Result = std::invoke_result_t<Proc, Args...>;
    Proc proc = reinterpret_cast<Proc>(table->entries[selector]);
    PDFL_Raiser raiser = PDFL_ExceptionHandler::GetRaiser();
    if (!raiser) return proc(args...);
    if constexpr (std::is_void_v<Result>) {
        iPDFL_InFrame(raiser, file, line, [&] { proc(args...); });
    } else {
        Result result{};
        iPDFL_InFrame(raiser, file, line, [&] { result = proc(args...); });
        return result;
    }
}

#define PDFL_CALL(TABLE, NAME, ...) \
    iPDFL_Call<HOST_PROC_##NAME>(PDFL_HostTables::TABLE, HOST_SEL_##NAME, __FILE__, __LINE__, ##__VA_ARGS__)
