#include "TENG/TENG_BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "TENG/TENG_CodePlace.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TENG_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TENG_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TENG_POOL_POISON(p, n) ((void)(p), (void)(n))
#define TENG_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
using namespace TENG_BlockPool;

// Every block starts with this header; the caller's bytes follow it.
struct Header {
    std::uint32_t sizeClass;  // kHeap for a block from the heap
    std::uint32_t unused;
    std::uint64_t bytes;      // what the caller asked for
};
static_assert(sizeof(Header) == 16);
constexpr std::uint32_t kHeap = 0xffffffffu;
constexpr std::size_t kSmallest = 64;

// Size classes: four steps to each doubling, from 64 bytes to kLargest, all
// multiples of 16, so that a block wastes at most a fifth of itself.
struct Classes {
    std::array<std::size_t, 64> size{};
    std::uint32_t count = 0;
    Classes() {
        for (std::size_t base = kSmallest; base < kLargest; base *= 2)
            for (std::size_t q = 0; q < 4; ++q) size[count++] = base + q * (base / 4);
        size[count++] = kLargest;
    }
    std::uint32_t Of(std::size_t total) const {
        return static_cast<std::uint32_t>(std::lower_bound(size.begin(), size.begin() + count, total) - size.begin());
    }
};
const Classes& SizeClasses() {
    static const Classes c;
    return c;
}

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, 64> freeList{};
    unsigned char* bump = nullptr;
    unsigned char* end = nullptr;
    std::size_t mapped = 0;
    TENG_BlockPoolCounts counts;
};
Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: blocks may be freed during exit
    return *pool;
}

// A 2 MB region aligned to 2 MB, so that it can be one huge page.
unsigned char* MapRegion() {
    const std::size_t span = 2 * kRegionBytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kRegionBytes - 1) & ~(std::uintptr_t{kRegionBytes} - 1);
    if (aligned > at) munmap(p, aligned - at);
    const std::uintptr_t tail = at + span - (aligned + kRegionBytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + kRegionBytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<unsigned char*>(aligned);
}

void PushFree(Pool& pool, std::uint32_t c, unsigned char* block) {
    TENG_POOL_UNPOISON(block, sizeof(FreeBlock));
    reinterpret_cast<FreeBlock*>(block)->next = pool.freeList[c];
    pool.freeList[c] = reinterpret_cast<FreeBlock*>(block);
    TENG_POOL_POISON(block, SizeClasses().size[c]);
}

// A block of class c from its free list or from the current region; null when
// the pool may map no more.
unsigned char* TakeBlock(Pool& pool, std::uint32_t c) {
    const Classes& classes = SizeClasses();
    const std::size_t size = classes.size[c];
    if (FreeBlock* f = pool.freeList[c]) {
        TENG_POOL_UNPOISON(f, sizeof(FreeBlock));
        pool.freeList[c] = f->next;
        return reinterpret_cast<unsigned char*>(f);
    }
    if (static_cast<std::size_t>(pool.end - pool.bump) < size) {
        if (pool.mapped + kRegionBytes > kMostRegionBytes) return nullptr;
        unsigned char* region = MapRegion();
        if (!region) return nullptr;
        // The rest of the old region becomes free blocks of the largest classes that fit.
        while (pool.bump && static_cast<std::size_t>(pool.end - pool.bump) >= kSmallest) {
            const std::size_t left = static_cast<std::size_t>(pool.end - pool.bump);
            std::uint32_t k = classes.Of(left);
            if (k >= classes.count || classes.size[k] > left) --k;
            PushFree(pool, k, pool.bump);
            pool.bump += classes.size[k];
        }
        pool.mapped += kRegionBytes;
        ++pool.counts.regions;
        pool.bump = region;
        pool.end = region + kRegionBytes;
        TENG_POOL_POISON(region, kRegionBytes);
    }
    unsigned char* b = pool.bump;
    pool.bump += size;
    return b;
}

void* Hand(unsigned char* block, std::uint32_t c, std::size_t bytes, std::size_t blockSize) {
    TENG_POOL_UNPOISON(block, sizeof(Header) + bytes);
    Header* h = reinterpret_cast<Header*>(block);
    h->sizeClass = c;
    h->unused = 0;
    h->bytes = bytes;
    // The header and the slack behind the caller's bytes stay off limits.
    TENG_POOL_POISON(block, sizeof(Header));
    if (blockSize > sizeof(Header) + bytes) TENG_POOL_POISON(block + sizeof(Header) + bytes, blockSize - sizeof(Header) - bytes);
    return block + sizeof(Header);
}

Header ReadHeader(void* userBlock) {
    unsigned char* block = static_cast<unsigned char*>(userBlock) - sizeof(Header);
    Header h;
    TENG_POOL_UNPOISON(block, sizeof(Header));
    std::memcpy(&h, block, sizeof h);
    if (h.sizeClass != kHeap) TENG_POOL_POISON(block, sizeof(Header));
    return h;
}

void* HeapAlloc(Pool& pool, std::size_t bytes) {
    void* p = std::malloc(sizeof(Header) + bytes);
    if (!p) return nullptr;
    ++pool.counts.heapBlocks;
    Header* h = static_cast<Header*>(p);
    h->sizeClass = kHeap;
    h->unused = 0;
    h->bytes = bytes;
    return static_cast<unsigned char*>(p) + sizeof(Header);
}
}  // namespace

TENG_SIMPLIFY_CODE void* TENG_BlockAlloc(std::size_t bytes) {
    Pool& pool = ThePool();
    if (bytes > kLargest - sizeof(Header)) {
        std::lock_guard<std::mutex> hold(pool.lock);
        return HeapAlloc(pool, bytes);
    }
    const std::uint32_t c = SizeClasses().Of(sizeof(Header) + bytes);
    std::lock_guard<std::mutex> hold(pool.lock);
    unsigned char* b = TakeBlock(pool, c);
    if (!b) return HeapAlloc(pool, bytes);
    ++pool.counts.pooledBlocks;
    return Hand(b, c, bytes, SizeClasses().size[c]);
}

TENG_SIMPLIFY_CODE void TENG_BlockFree(void* block) {
    if (!block) return;
    const Header h = ReadHeader(block);
    unsigned char* base = static_cast<unsigned char*>(block) - sizeof(Header);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (h.sizeClass == kHeap) {
        --pool.counts.heapBlocks;
        std::free(base);
        return;
    }
    --pool.counts.pooledBlocks;
    PushFree(pool, h.sizeClass, base);
}

TENG_SIMPLIFY_CODE void* TENG_BlockRealloc(void* block, std::size_t bytes) {
    if (!block) return TENG_BlockAlloc(bytes);
    const Header h = ReadHeader(block);
    unsigned char* base = static_cast<unsigned char*>(block) - sizeof(Header);
    const Classes& classes = SizeClasses();
    if (h.sizeClass != kHeap && bytes <= kLargest - sizeof(Header) &&
        classes.Of(sizeof(Header) + bytes) == h.sizeClass) {
        // Same class: the block stays, only the caller's share of it changes.
        return Hand(base, h.sizeClass, bytes, classes.size[h.sizeClass]);
    }
    if (h.sizeClass == kHeap && bytes > kLargest - sizeof(Header)) {
        void* p = std::realloc(base, sizeof(Header) + bytes);
        if (!p) return nullptr;
        static_cast<Header*>(p)->bytes = bytes;
        return static_cast<unsigned char*>(p) + sizeof(Header);
    }
    void* fresh = TENG_BlockAlloc(bytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, std::min<std::uint64_t>(h.bytes, bytes));
    TENG_BlockFree(block);
    return fresh;
}

TENG_BlockPoolCounts TENG_BlockPoolState() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return pool.counts;
}
