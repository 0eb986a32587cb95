#pragma once
// Counts the calls of umask in the test program that includes this header
// (in one of its sources only): a umask of the program's own takes the C
// library's place and passes each call on to the system. The host makes
// files with the modes it wants and never changes the process's mask, which
// would give the wrong mode to a file another thread creates meanwhile.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

inline std::atomic<int>& HOST_MaskCalls() {
    static std::atomic<int> calls{0};
    return calls;
}

// Sets the mask without counting; the mask before.
inline mode_t HOST_SetMask(mode_t mask) { return static_cast<mode_t>(::syscall(SYS_umask, mask)); }

extern "C" mode_t umask(mode_t mask) noexcept {
    ++HOST_MaskCalls();
    return HOST_SetMask(mask);
}
