#include "TENG/TENG_BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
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

// Every block of a region or of the heap starts with this header; the caller's
// bytes follow it. Large blocks have none: their bytes start at their first
// span, so that a table of a power of two bytes fills whole spans.
struct Header {
    std::uint32_t sizeClass;  // kHeap for a block from the heap
    std::uint32_t unused;
    std::uint64_t bytes;      // what the caller asked for
};
static_assert(sizeof(Header) == 16);
constexpr std::uint32_t kHeap = 0xffffffffu;
constexpr std::size_t kSmallest = 64;
// Requests beyond this are refused outright: the header and the rounding to
// whole spans would overflow.
constexpr std::size_t kMostBytes = static_cast<std::size_t>(-1) / 2;

// The pool's memory: one reserved range of kSpans spans of kRegionBytes,
// aligned to kRegionBytes, that the kernel backs (with huge pages) as it is
// touched. Spans serve as regions of small blocks and as large blocks.
constexpr int kSpans = static_cast<int>(kMostRegionBytes / kRegionBytes);
static_assert(kSpans == 64, "span sets are 64-bit masks");
using SpanSet = std::uint64_t;

// Size classes: four steps to each doubling, from 64 bytes to kLargest, all
// multiples of 16, so that a block wastes at most a fifth of itself.
struct Classes {
    std::array<std::size_t, 64> size{};
    std::uint32_t count = 0;
    constexpr Classes() {
        for (std::size_t base = kSmallest; base < kLargest; base *= 2)
            for (std::size_t q = 0; q < 4 && base + q * (base / 4) < kLargest; ++q) size[count++] = base + q * (base / 4);
        size[count++] = kLargest;
    }
    // The smallest class of at least total bytes (at most kLargest), from the bits of
    // total - 1: its power of two picks the doubling, the next two bits the step
    // within it. The classes in the table follow the same steps up to kLargest, the
    // last one.
    constexpr std::uint32_t Of(std::size_t total) const {
        if (total <= kSmallest) return 0;
        const std::size_t t = total - 1;
        const int e = static_cast<int>(std::bit_width(t)) - 1;
        const std::size_t quarter = (std::size_t{1} << e) / 4;
        const std::uint32_t c = static_cast<std::uint32_t>(4 * (e - std::countr_zero(kSmallest))) +
                                static_cast<std::uint32_t>((t - 4 * quarter) / quarter) + 1;
        return std::min(c, count - 1);
    }
};
constexpr Classes kClasses;
// The class of every class size and of one byte more, as a search of the table finds it.
constexpr bool ClassesFound() {
    for (std::uint32_t c = 0; c < kClasses.count; ++c) {
        if (kClasses.Of(kClasses.size[c]) != c) return false;
        if (kClasses.size[c] > kSmallest && kClasses.Of(kClasses.size[c - 1] + 1) != c) return false;
    }
    return kClasses.Of(1) == 0 && kClasses.size[kClasses.count - 1] == kLargest;
}
static_assert(ClassesFound());
const Classes& SizeClasses() { return kClasses; }

// Blocks of more bytes than this take whole spans.
bool IsLarge(std::size_t bytes) { return bytes > kLargest - sizeof(Header); }

SpanSet Run(int first, int n) {
    const SpanSet ones = n >= kSpans ? ~SpanSet{0} : (SpanSet{1} << n) - 1;
    return ones << first;
}

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, 64> freeList{};
    unsigned char* bump = nullptr;
    unsigned char* end = nullptr;
    unsigned char* arena = nullptr;
    bool arenaTried = false;
    SpanSet used = 0;        // spans handed out, as regions or large blocks
    SpanSet touched = 0;     // spans handed out since their memory was last given back to the kernel
    SpanSet largeFirst = 0;  // the first span of each large block in use
    int mostUsed = 0;        // the most spans in use at once so far
    std::array<int, kSpans> largeSpans{};            // by first span: the block's spans
    std::array<std::size_t, kSpans> largeBytes{};    // by first span: the caller's bytes
    bool refuseSpans = false;
    TENG_BlockPoolCounts counts;
};
Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: blocks may be freed during exit
    return *pool;
}

// Read without the pool's lock, written under it. The classes whose free list holds a
// block: TENG_BlockTryAlloc takes the lock only where its class may have one (a block
// freed by another thread meanwhile is missed, as if it came a moment later). And the
// start of the pool's range, set once: whether a block lies in it needs no lock.
std::atomic<std::uint64_t> g_freeClasses{0};
std::atomic<std::uintptr_t> g_arenaBase{0};

unsigned char* SpanAt(const Pool& pool, int i) { return pool.arena + static_cast<std::size_t>(i) * kRegionBytes; }

// Reserves the arena on first use; false when the kernel refuses it.
bool HaveArena(Pool& pool) {
    if (pool.arena || pool.arenaTried) return pool.arena != nullptr;
    pool.arenaTried = true;
    const std::size_t bytes = kMostRegionBytes;
    const std::size_t span = bytes + kRegionBytes;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kRegionBytes - 1) & ~(std::uintptr_t{kRegionBytes} - 1);
    if (aligned > at) munmap(p, aligned - at);
    const std::uintptr_t tail = at + span - (aligned + bytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    pool.arena = reinterpret_cast<unsigned char*>(aligned);
    g_arenaBase.store(aligned, std::memory_order_release);
    // Spans not handed out are off limits until they are.
    TENG_POOL_POISON(pool.arena, bytes);
    return true;
}

// Spans in memory but not in use are kept for the next large blocks while the
// pool holds no more spans in memory than it has had in use at once and
// kKeptSpans more; beyond that the kernel takes their memory back. Fresh memory
// is taken only for a new most in use, or where the kept spans lie apart so that
// a large block does not fit them; the few spans more let a call that took such
// spans find them in memory again the next time, instead of giving others back
// that it then takes afresh, call after call. Kept spans add nothing to the peak,
// and the next call finds its tables in memory.
constexpr int kKeptSpans = 2;

// Marks n spans from first as in use, and gives kept spans back to the kernel,
// the highest first, where the pool would hold more in memory than it may.
void Claim(Pool& pool, int first, int n) {
    pool.used |= Run(first, n);
    pool.touched |= Run(first, n);
    const int inUse = std::popcount(pool.used);
    pool.mostUsed = std::max(pool.mostUsed, inUse);
    int excess = std::popcount(pool.touched) - (pool.mostUsed + kKeptSpans);
    for (int i = kSpans - 1; i >= 0 && excess > 0; --i) {
        if (!(pool.touched & ~pool.used & Run(i, 1))) continue;
        int from = i;
        while (from > 0 && i - from + 1 < excess && (pool.touched & ~pool.used & Run(from - 1, 1))) --from;
        const int back = i - from + 1;
        madvise(SpanAt(pool, from), static_cast<std::size_t>(back) * kRegionBytes, MADV_DONTNEED);
        pool.touched &= ~Run(from, back);
        excess -= back;
        i = from;
    }
}

// n free spans in a row; -1 when there are none. Spans still in memory from
// earlier use are taken first (they cost no fresh memory), then the tightest
// free stretch; a region takes the highest such place, a large block the
// lowest, so that regions, which stay, gather at one end.
int TakeSpans(Pool& pool, int n, bool region) {
    if (pool.refuseSpans || n > kSpans || !HaveArena(pool)) return -1;
    int best = -1, bestFresh = kSpans + 1, bestStretch = kSpans + 1;
    for (int s = 0; s < kSpans;) {
        if (pool.used & Run(s, 1)) {
            ++s;
            continue;
        }
        int e = s;
        while (e < kSpans && !(pool.used & Run(e, 1))) ++e;
        const int stretch = e - s;
        for (int t = s; t + n <= e; ++t) {
            const int fresh = n - std::popcount(pool.touched & Run(t, n));
            if (fresh < bestFresh || (fresh == bestFresh && (stretch < bestStretch || (stretch == bestStretch && region)))) {
                best = t;
                bestFresh = fresh;
                bestStretch = stretch;
            }
        }
        s = e;
    }
    if (best < 0) return -1;
    Claim(pool, best, n);
    return best;
}

// Gives back n spans from first; they stay in memory for the next large blocks.
void GiveBackSpans(Pool& pool, int first, int n) {
    pool.used &= ~Run(first, n);
    TENG_POOL_POISON(SpanAt(pool, first), static_cast<std::size_t>(n) * kRegionBytes);
}

void PushFree(Pool& pool, std::uint32_t c, unsigned char* block) {
    TENG_POOL_UNPOISON(block, sizeof(FreeBlock));
    reinterpret_cast<FreeBlock*>(block)->next = pool.freeList[c];
    if (!pool.freeList[c])
        g_freeClasses.store(g_freeClasses.load(std::memory_order_relaxed) | (std::uint64_t{1} << c), std::memory_order_relaxed);
    pool.freeList[c] = reinterpret_cast<FreeBlock*>(block);
    TENG_POOL_POISON(block, SizeClasses().size[c]);
}

// The first block of the free list of class c, taken off it (the list holds one).
FreeBlock* PopFree(Pool& pool, std::uint32_t c) {
    FreeBlock* f = pool.freeList[c];
    TENG_POOL_UNPOISON(f, sizeof(FreeBlock));
    pool.freeList[c] = f->next;
    if (!f->next)
        g_freeClasses.store(g_freeClasses.load(std::memory_order_relaxed) & ~(std::uint64_t{1} << c), std::memory_order_relaxed);
    return f;
}

// The bytes from at to end become free blocks of the largest classes that fit
// (a rest smaller than the smallest class is left unused).
void FreeRest(Pool& pool, unsigned char* at, const unsigned char* end) {
    const Classes& classes = SizeClasses();
    while (static_cast<std::size_t>(end - at) >= kSmallest) {
        const std::size_t left = static_cast<std::size_t>(end - at);
        std::uint32_t k = classes.Of(left);
        if (k >= classes.count || classes.size[k] > left) --k;
        PushFree(pool, k, at);
        at += classes.size[k];
    }
}

// A block of class c cut from the front of the smallest free block of a larger
// class, its rest freed as blocks of smaller classes; null when no larger block is
// free. Memory given back by tables that are done with serves tables of other sizes
// before the pool takes a fresh span.
unsigned char* SplitLarger(Pool& pool, std::uint32_t c) {
    const Classes& classes = SizeClasses();
    for (std::uint32_t k = c + 1; k < classes.count; ++k) {
        if (!pool.freeList[k]) continue;
        FreeBlock* f = PopFree(pool, k);
        TENG_POOL_POISON(f, sizeof(FreeBlock));
        unsigned char* b = reinterpret_cast<unsigned char*>(f);
        FreeRest(pool, b + classes.size[c], b + classes.size[k]);
        return b;
    }
    return nullptr;
}

// A block of class c from its free list, from the current region, or cut from a
// larger free block, in that order; null when the pool has no span left for a new
// region.
unsigned char* TakeBlock(Pool& pool, std::uint32_t c) {
    const Classes& classes = SizeClasses();
    const std::size_t size = classes.size[c];
    if (pool.freeList[c]) return reinterpret_cast<unsigned char*>(PopFree(pool, c));
    if (static_cast<std::size_t>(pool.end - pool.bump) < size) {
        if (unsigned char* b = SplitLarger(pool, c)) return b;
        const int span = TakeSpans(pool, 1, true);
        if (span < 0) return nullptr;
        // The rest of the old region becomes free blocks.
        if (pool.bump) FreeRest(pool, pool.bump, pool.end);
        ++pool.counts.regions;
        pool.bump = SpanAt(pool, span);
        pool.end = pool.bump + kRegionBytes;
        TENG_POOL_POISON(pool.bump, kRegionBytes);
    }
    unsigned char* b = pool.bump;
    pool.bump += size;
    return b;
}

int SpansFor(std::size_t bytes) {
    const std::size_t n = (bytes + kRegionBytes - 1) / kRegionBytes;
    return n > static_cast<std::size_t>(kSpans) ? kSpans + 1 : static_cast<int>(n);
}

// The caller's bytes of a large block open, the rest of its spans off limits.
void* ShowLarge(const Pool& pool, int first) {
    unsigned char* at = SpanAt(pool, first);
    const std::size_t bytes = pool.largeBytes[static_cast<std::size_t>(first)];
    TENG_POOL_UNPOISON(at, bytes);
    TENG_POOL_POISON(at + bytes, static_cast<std::size_t>(pool.largeSpans[static_cast<std::size_t>(first)]) * kRegionBytes - bytes);
    return at;
}

// The first span of the large block at p, or -1 when p is no large block.
int FindLarge(const Pool& pool, const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(pool.arena);
    if (!pool.arena || at < base || at >= base + kMostRegionBytes || (at - base) % kRegionBytes != 0) return -1;
    const int first = static_cast<int>((at - base) / kRegionBytes);
    return (pool.largeFirst & Run(first, 1)) ? first : -1;
}

// A large block of spans of its own; null when the pool has no such spans.
void* LargeAlloc(Pool& pool, std::size_t bytes) {
    const int n = SpansFor(bytes);
    const int first = TakeSpans(pool, n, false);
    if (first < 0) return nullptr;
    pool.largeFirst |= Run(first, 1);
    pool.largeSpans[static_cast<std::size_t>(first)] = n;
    pool.largeBytes[static_cast<std::size_t>(first)] = bytes;
    ++pool.counts.largeBlocks;
    return ShowLarge(pool, first);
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

void* AllocLocked(Pool& pool, std::size_t bytes) {
    if (IsLarge(bytes)) {
        if (void* p = LargeAlloc(pool, bytes)) return p;
        return HeapAlloc(pool, bytes);
    }
    const std::uint32_t c = SizeClasses().Of(sizeof(Header) + bytes);
    unsigned char* b = TakeBlock(pool, c);
    if (!b) return HeapAlloc(pool, bytes);
    ++pool.counts.pooledBlocks;
    return Hand(b, c, bytes, SizeClasses().size[c]);
}

void FreeLocked(Pool& pool, void* block) {
    const int first = FindLarge(pool, block);
    if (first >= 0) {
        pool.largeFirst &= ~Run(first, 1);
        --pool.counts.largeBlocks;
        GiveBackSpans(pool, first, pool.largeSpans[static_cast<std::size_t>(first)]);
        return;
    }
    const Header h = ReadHeader(block);
    unsigned char* base = static_cast<unsigned char*>(block) - sizeof(Header);
    if (h.sizeClass == kHeap) {
        --pool.counts.heapBlocks;
        std::free(base);
        return;
    }
    --pool.counts.pooledBlocks;
    PushFree(pool, h.sizeClass, base);
}

// Resizes the large block of first span first in its place where it can:
// shrunk, its spans beyond the new size are given back; grown, it takes the
// free spans right behind it.
bool ResizeLargeInPlace(Pool& pool, int first, std::size_t bytes) {
    const auto f = static_cast<std::size_t>(first);
    const int had = pool.largeSpans[f];
    const int n = SpansFor(bytes);
    if (n < had) {
        GiveBackSpans(pool, first + n, had - n);
    } else if (n > had) {
        if (first + n > kSpans || (pool.used & Run(first + had, n - had)) || pool.refuseSpans) return false;
        Claim(pool, first + had, n - had);
    }
    pool.largeSpans[f] = n;
    pool.largeBytes[f] = bytes;
    ShowLarge(pool, first);
    return true;
}

void* ReallocLocked(Pool& pool, void* block, std::size_t bytes) {
    const int first = FindLarge(pool, block);
    std::size_t had = 0;
    if (first >= 0) {
        if (IsLarge(bytes) && ResizeLargeInPlace(pool, first, bytes)) return block;
        had = pool.largeBytes[static_cast<std::size_t>(first)];
    } else {
        const Header h = ReadHeader(block);
        had = h.bytes;
        const Classes& classes = SizeClasses();
        unsigned char* base = static_cast<unsigned char*>(block) - sizeof(Header);
        if (h.sizeClass != kHeap && !IsLarge(bytes)) {
            const std::uint32_t c = classes.Of(sizeof(Header) + bytes);
            // Same class: the block stays, only the caller's share of it changes.
            if (c == h.sizeClass) return Hand(base, c, bytes, classes.size[c]);
            // The block last cut from the current region grows into the region's room:
            // a table that doubles leaves no smaller free blocks behind (which would
            // serve only smaller blocks) and is not copied.
            if (c > h.sizeClass && base + classes.size[h.sizeClass] == pool.bump &&
                static_cast<std::size_t>(pool.end - base) >= classes.size[c]) {
                pool.bump = base + classes.size[c];
                return Hand(base, c, bytes, classes.size[c]);
            }
        }
        if (h.sizeClass == kHeap && IsLarge(bytes)) {
            // Spans if the pool has them; else the heap resizes its own block.
            void* fresh = LargeAlloc(pool, bytes);
            if (!fresh) {
                void* p = std::realloc(base, sizeof(Header) + bytes);
                if (!p) return nullptr;
                static_cast<Header*>(p)->bytes = bytes;
                return static_cast<unsigned char*>(p) + sizeof(Header);
            }
            std::memcpy(fresh, block, std::min(had, bytes));
            FreeLocked(pool, block);
            return fresh;
        }
    }
    void* fresh = AllocLocked(pool, bytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, std::min(had, bytes));
    FreeLocked(pool, block);
    return fresh;
}
}  // namespace

TENG_SIMPLIFY_CODE void* TENG_BlockAlloc(std::size_t bytes) {
    if (bytes > kMostBytes) return nullptr;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return AllocLocked(pool, bytes);
}

TENG_SIMPLIFY_CODE void* TENG_BlockTryAlloc(std::size_t bytes) {
    if (IsLarge(bytes)) return nullptr;
    const Classes& classes = SizeClasses();
    const std::uint32_t c = classes.Of(sizeof(Header) + bytes);
    // No free block of the class: no need of the lock to say so.
    if (!(g_freeClasses.load(std::memory_order_relaxed) & (std::uint64_t{1} << c))) return nullptr;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (!pool.freeList[c]) return nullptr;
    unsigned char* b = TakeBlock(pool, c);
    ++pool.counts.pooledBlocks;
    return Hand(b, c, bytes, classes.size[c]);
}

TENG_SIMPLIFY_CODE bool TENG_BlockOwns(const void* block) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t base = g_arenaBase.load(std::memory_order_acquire);
    return base != 0 && at >= base && at - base < kMostRegionBytes;
}

TENG_SIMPLIFY_CODE void TENG_BlockFree(void* block) {
    if (!block) return;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    FreeLocked(pool, block);
}

TENG_SIMPLIFY_CODE void* TENG_BlockRealloc(void* block, std::size_t bytes) {
    if (!block) return TENG_BlockAlloc(bytes);
    if (bytes > kMostBytes) return nullptr;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return ReallocLocked(pool, block, bytes);
}

TENG_BlockPoolCounts TENG_BlockPoolState() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    TENG_BlockPoolCounts c = pool.counts;
    c.usedBytes = static_cast<std::size_t>(std::popcount(pool.used)) * kRegionBytes;
    c.keptBytes = static_cast<std::size_t>(std::popcount(pool.touched & ~pool.used)) * kRegionBytes;
    c.mostUsedBytes = static_cast<std::size_t>(pool.mostUsed) * kRegionBytes;
    return c;
}

void TENG_BlockPoolRefuseSpans(bool refuse) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.refuseSpans = refuse;
}
