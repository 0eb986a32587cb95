#pragma once
// Storage of the engine's tables. The pool reserves one range of 128 MB in
// spans of 2 MB, aligned to 2 MB, that the kernel may back with huge pages: a
// fresh 4 KB page costs a fault of its own on first touch, and an analysis of
// a thousand segments touches a few hundred of them, while a huge page is
// faulted in once. Blocks up to kLargest bytes are carved from spans taken as
// regions; freed, they go back to a free list of their size class and serve the
// next table of that class, so memory that was touched once stays in use. Where
// neither a free block of its class nor the current region has room for a block,
// a larger free block is cut up before a fresh span is taken.
// Larger blocks take whole spans in a row; given back, their spans stay in
// memory for the next large blocks, as long as the pool holds no more in memory
// than it has had in use at once and a few spans more.
// Where the range has no room, or cannot be had, blocks come from the heap.
#include <cstddef>
#include <new>
#include <vector>

// A block of at least bytes bytes, aligned to 16; nullptr when no memory is left.
void* TENG_BlockAlloc(std::size_t bytes);
// The block resized to bytes, its first min(old, new) bytes kept; nullptr (the
// old block untouched) when no memory is left. A null block is allocated.
void* TENG_BlockRealloc(void* block, std::size_t bytes);
// Gives a block back; null is ignored.
void TENG_BlockFree(void* block);
// A block of at least bytes bytes (at most kLargest less its header) where the pool
// has a free block of its size, in memory already; nullptr else. The current region's
// room is left alone: taken by blocks that would otherwise come from the heap, it would
// send the pool's own blocks to a fresh region sooner. No larger free block is cut for
// it either: blocks that would otherwise come from the heap would take, call after
// call, the blocks the pool's own tables need again.
void* TENG_BlockTryAlloc(std::size_t bytes);
// True when the block lies in the pool's range (a block of TENG_BlockTryAlloc does).
bool TENG_BlockOwns(const void* block);

// Counters of the pool, for tests: regions taken, blocks in use from regions,
// from the heap and of whole spans, the bytes of the spans in use, those of the
// spans not in use that are kept in memory, and the most bytes of spans in use
// at once so far.
struct TENG_BlockPoolCounts {
    std::size_t regions = 0;
    std::size_t pooledBlocks = 0;
    std::size_t heapBlocks = 0;
    std::size_t largeBlocks = 0;
    std::size_t usedBytes = 0;
    std::size_t keptBytes = 0;
    std::size_t mostUsedBytes = 0;
};
TENG_BlockPoolCounts TENG_BlockPoolState();
// For tests: while refused, the pool takes no span, as when its range is full
// or cannot be had; blocks that need one come from the heap.
void TENG_BlockPoolRefuseSpans(bool refuse);

namespace TENG_BlockPool {
// A span; a region is one span.
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
// Blocks larger than this (header included) take whole spans. A block that would
// fill a region nearly whole takes a span of its own instead: given back, the span
// serves blocks of every size, where a free block of a region serves only blocks of
// its class and smaller ones.
constexpr std::size_t kLargest = kRegionBytes - kRegionBytes / 8;
// The pool's range: it maps no more than this, regions and large blocks
// together; beyond it blocks come from the heap.
constexpr std::size_t kMostRegionBytes = std::size_t{128} << 20;
}  // namespace TENG_BlockPool

// A standard allocator over the pool, for the engine's work vectors.
template <class T>
struct TENG_BlockAllocator {
    using value_type = T;
    TENG_BlockAllocator() noexcept = default;
    template <class U>
    TENG_BlockAllocator(const TENG_BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = TENG_BlockAlloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { TENG_BlockFree(p); }
    template <class U>
    bool operator==(const TENG_BlockAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using TENG_PoolVector = std::vector<T, TENG_BlockAllocator<T>>;
