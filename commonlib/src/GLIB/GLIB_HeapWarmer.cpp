#include "GLIB/GLIB_HeapWarmer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

constexpr std::uintptr_t kPage = 4096;
// At most this much is filled in one call: the heap grows in steps of a few
// hundred kilobytes while small blocks are taken; a larger jump is one large
// block, whose pages are left to be touched (or not) by its owner.
constexpr std::uintptr_t kMaxFill = std::uintptr_t(4) << 20;

// The heap's end when last seen (0: not yet seen).
std::atomic<std::uintptr_t> g_seenEnd{0};
// Cleared when the system refuses the request as unknown.
std::atomic<bool> g_offered{true};

}  // namespace

std::size_t GLIB_WarmHeapTop() {
    if (!g_offered.load(std::memory_order_relaxed)) return 0;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end == static_cast<std::uintptr_t>(-1)) return 0;
    std::uintptr_t seen = g_seenEnd.load(std::memory_order_relaxed);
    if (end == seen) return 0;
    if (!g_seenEnd.compare_exchange_strong(seen, end, std::memory_order_relaxed)) return 0;
    // The first look and a heap that gave memory back only note the end.
    if (seen == 0 || end < seen) return 0;
    const std::uintptr_t from = (seen + kPage - 1) & ~(kPage - 1);
    std::uintptr_t to = end & ~(kPage - 1);
    if (to <= from) return 0;
    if (to - from > kMaxFill) to = from + kMaxFill;
    if (madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite) != 0) {
        if (errno == EINVAL) g_offered.store(false, std::memory_order_relaxed);
        return 0;
    }
    return to - from;
}
