#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "TENG/TENG_BlockPool.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#include "TENG/TENG_GVec.h"
#include "TENG/TENG_Positions.h"

namespace TENG_BlockPoolTest_cases {

void Fill(void* p, std::size_t n, unsigned seed) {
    auto* b = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* p, std::size_t n, unsigned seed) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

constexpr std::size_t kSpan = TENG_BlockPool::kRegionBytes;

bool OnSpan(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kSpan == 0; }

// Memory the pool holds in spans: in use, or kept in memory for reuse.
std::size_t Resident() {
    const TENG_BlockPoolCounts c = TENG_BlockPoolState();
    return c.usedBytes + c.keptBytes;
}

// Bytes of the spans in use by large blocks taken since before (regions, which
// small blocks may take meanwhile, left out).
std::size_t LargeSpanBytesSince(const TENG_BlockPoolCounts& before) {
    const TENG_BlockPoolCounts now = TENG_BlockPoolState();
    return now.usedBytes - before.usedBytes - (now.regions - before.regions) * kSpan;
}

// Refuses the pool fresh spans for the life of a scope.
struct NoSpans {
    NoSpans() { TENG_BlockPoolRefuseSpans(true); }
    ~NoSpans() { TENG_BlockPoolRefuseSpans(false); }
};

}  // namespace TENG_BlockPoolTest_cases

using namespace TENG_BlockPoolTest_cases;

// Blocks of every size, from the regions and from the heap, are aligned, do
// not overlap, and keep their bytes while others are handed out and freed.
TEST(TENG_BlockPool, BlocksKeepTheirBytesApart) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    const std::size_t sizes[] = {1, 15, 16, 48, 49, 1000, 4096, 70000, TENG_BlockPool::kLargest - 16,
                                 TENG_BlockPool::kLargest, 3 * TENG_BlockPool::kLargest};
    std::vector<std::pair<void*, std::size_t>> blocks;
    unsigned seed = 1;
    // Rounds enough to fill more than one region of a fresh pool.
    for (int round = 0; round < 6; ++round) {
        for (std::size_t n : sizes) {
            void* p = TENG_BlockAlloc(n);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
            Fill(p, n, seed++);
            blocks.push_back({p, n});
        }
        // Every other block back, so that later rounds reuse freed blocks.
        for (std::size_t i = blocks.size() - std::size(sizes); i < blocks.size(); i += 2) {
            TENG_BlockFree(blocks[i].first);
            blocks[i].first = nullptr;
        }
    }
    seed = 1;
    for (const auto& b : blocks) {
        if (b.first) {
            EXPECT_TRUE(Holds(b.first, b.second, seed)) << b.second;
        }
        ++seed;
    }
    for (const auto& b : blocks) TENG_BlockFree(b.first);
    TENG_BlockFree(nullptr);
    const TENG_BlockPoolCounts after = TENG_BlockPoolState();
    EXPECT_EQ(after.pooledBlocks, before.pooledBlocks);
    EXPECT_EQ(after.heapBlocks, before.heapBlocks);
    EXPECT_EQ(after.largeBlocks, before.largeBlocks);
}

// Resizing keeps the leading bytes across size classes and between the
// regions and the heap, both ways.
TEST(TENG_BlockPool, ResizeKeepsTheLeadingBytes) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    const std::size_t steps[] = {10, 64, 100, 4000, 2 * TENG_BlockPool::kLargest, 5000, 40, 1, 300000};
    void* p = TENG_BlockRealloc(nullptr, 8);
    ASSERT_NE(p, nullptr);
    std::size_t held = 8;
    Fill(p, held, 3);
    for (std::size_t n : steps) {
        p = TENG_BlockRealloc(p, n);
        ASSERT_NE(p, nullptr);
        const std::size_t kept = std::min(held, n);
        EXPECT_TRUE(Holds(p, kept, 3)) << n;
        // Write all of it: the block really has the new size.
        Fill(p, n, 3);
        held = n;
    }
    TENG_BlockFree(p);
    EXPECT_EQ(TENG_BlockPoolState().pooledBlocks, before.pooledBlocks);
    EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks);
    EXPECT_EQ(TENG_BlockPoolState().largeBlocks, before.largeBlocks);
}

// A freed block serves the next request of its size class, so that memory
// touched once is used again instead of fresh memory.
TEST(TENG_BlockPool, FreedBlocksAreUsedAgain) {
    void* a = TENG_BlockAlloc(5000);
    TENG_BlockFree(a);
    void* b = TENG_BlockAlloc(4990);
    EXPECT_EQ(a, b);
    // A standard vector over the pool works as any vector.
    TENG_PoolVector<int> v;
    for (int i = 0; i < 100000; ++i) v.push_back(i);
    EXPECT_EQ(v[99999], 99999);
    TENG_BlockFree(b);
}

// A block too large for a region takes whole spans of its own, starting on a
// span, so that a table of a power of two bytes fills whole spans; blocks so
// made lie apart and give their spans back when freed.
TEST(TENG_BlockPool, LargeBlocksTakeWholeSpansApart) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    struct Case {
        std::size_t bytes;
        std::size_t spans;
    };
    const Case cases[] = {{TENG_BlockPool::kLargest - 15, 1}, {kSpan, 1}, {2 * kSpan, 2}, {2 * kSpan + 1, 3}, {5 << 20, 3}};
    std::vector<void*> blocks;
    std::size_t spans = 0;
    unsigned seed = 11;
    for (const Case& c : cases) {
        void* p = TENG_BlockAlloc(c.bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(OnSpan(p)) << c.bytes;
        Fill(p, c.bytes, seed++);
        blocks.push_back(p);
        spans += c.spans;
        EXPECT_EQ(LargeSpanBytesSince(before), spans * kSpan) << c.bytes;
    }
    EXPECT_EQ(TENG_BlockPoolState().largeBlocks, before.largeBlocks + std::size(cases));
    seed = 11;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(Holds(blocks[i], cases[i].bytes, seed++)) << cases[i].bytes;
        TENG_BlockFree(blocks[i]);
    }
    const TENG_BlockPoolCounts after = TENG_BlockPoolState();
    EXPECT_EQ(after.largeBlocks, before.largeBlocks);
    EXPECT_EQ(LargeSpanBytesSince(before), 0u);
}

// A large block resized keeps its leading bytes: within its spans and when it
// gives spans back it stays in place; it moves to a region and back, and to
// more spans.
TEST(TENG_BlockPool, LargeBlocksResizeBothWays) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    struct Step {
        std::size_t bytes;
        bool inPlace;  // stays where it was
    };
    const Step steps[] = {
        {3 * kSpan - 100, true},  // within its three spans
        {3 * kSpan, true},
        {kSpan + 1, true},        // two spans: the third goes back
        {kSpan, true},            // one span
        {5000, false},            // to a region
        {4 * kSpan, false},       // back to spans
        {12 * kSpan + 7, false},  // from many more spans, or in place from those behind it
    };
    void* p = TENG_BlockAlloc(3 * kSpan - 200);
    ASSERT_NE(p, nullptr);
    std::size_t held = 3 * kSpan - 200;
    Fill(p, held, 5);
    for (const Step& s : steps) {
        void* q = TENG_BlockRealloc(p, s.bytes);
        ASSERT_NE(q, nullptr);
        if (s.inPlace) {
            EXPECT_EQ(q, p) << s.bytes;
        }
        EXPECT_TRUE(Holds(q, std::min(held, s.bytes), 5)) << s.bytes;
        EXPECT_EQ(OnSpan(q), s.bytes > TENG_BlockPool::kLargest - 16) << s.bytes;
        if (s.bytes > TENG_BlockPool::kLargest - 16) {
            EXPECT_EQ(LargeSpanBytesSince(before), (s.bytes + kSpan - 1) / kSpan * kSpan) << s.bytes;
        }
        Fill(q, s.bytes, 5);
        p = q;
        held = s.bytes;
    }
    TENG_BlockFree(p);
    EXPECT_EQ(LargeSpanBytesSince(before), 0u);
    EXPECT_EQ(TENG_BlockPoolState().largeBlocks, before.largeBlocks);
}

// Spans given back stay in memory and serve the next large blocks without
// fresh memory; the pool never holds more spans in memory than the most it has
// had in use at once and two more.
TEST(TENG_BlockPool, GivenBackSpansServeTheNextLargeBlocks) {
    auto withinBound = [] {
        const TENG_BlockPoolCounts c = TENG_BlockPoolState();
        return c.usedBytes + c.keptBytes <= c.mostUsedBytes + 2 * kSpan;
    };
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(TENG_BlockAlloc(kSpan));
    const std::size_t resident = Resident();
    for (void* b : blocks) TENG_BlockFree(b);
    EXPECT_EQ(Resident(), resident);
    EXPECT_TRUE(withinBound());
    // Blocks of the spans given back take no fresh memory.
    void* two = TENG_BlockAlloc(2 * kSpan);
    void* one = TENG_BlockAlloc(kSpan);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(OnSpan(two));
    EXPECT_TRUE(OnSpan(one));
    EXPECT_EQ(Resident(), resident);
    TENG_BlockFree(two);
    TENG_BlockFree(one);
    // Blocks of sizes the kept spans do not fit, taken and given back in turn:
    // the bound holds after every step.
    const std::size_t spans[] = {3, 7, 1, 12, 5, 20, 2, 9};
    std::vector<void*> held;
    for (std::size_t n : spans) {
        held.push_back(TENG_BlockAlloc(n * kSpan - 8));
        ASSERT_NE(held.back(), nullptr);
        EXPECT_TRUE(withinBound()) << n;
        if (held.size() == 3) {
            TENG_BlockFree(held[0]);
            held.erase(held.begin());
            EXPECT_TRUE(withinBound()) << n;
        }
    }
    for (void* b : held) TENG_BlockFree(b);
    EXPECT_TRUE(withinBound());
}

// Without spans (the range full, or not to be had) every block comes from the
// heap and keeps its bytes through resizes between spans and the heap; a
// table keeps its storage and its growth steps.
TEST(TENG_BlockPool, WithoutSpansBlocksComeFromTheHeap) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    void* spanned = TENG_BlockAlloc(2 * kSpan);
    ASSERT_NE(spanned, nullptr);
    Fill(spanned, 2 * kSpan, 9);
    {
        NoSpans refused;
        void* heap = TENG_BlockAlloc(3 * kSpan);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks + 1);
        Fill(heap, 3 * kSpan, 4);
        heap = TENG_BlockRealloc(heap, 5 * kSpan);
        ASSERT_NE(heap, nullptr);
        EXPECT_TRUE(Holds(heap, 3 * kSpan, 4));
        Fill(heap, 5 * kSpan, 4);
        // A block of spans that must grow beyond them moves to the heap.
        spanned = TENG_BlockRealloc(spanned, 40 * kSpan);
        ASSERT_NE(spanned, nullptr);
        EXPECT_TRUE(Holds(spanned, 2 * kSpan, 9));
        EXPECT_EQ(TENG_BlockPoolState().largeBlocks, before.largeBlocks);
        EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks + 2);
        TENG_BlockFree(heap);
    }
    // Spans again: a heap block resized large takes them.
    spanned = TENG_BlockRealloc(spanned, 3 * kSpan);
    ASSERT_NE(spanned, nullptr);
    EXPECT_TRUE(OnSpan(spanned));
    EXPECT_TRUE(Holds(spanned, 2 * kSpan, 9));
    EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks);
    TENG_BlockFree(spanned);

    // A table of 1 KB entries grows the same way, from spans or from the heap.
    for (const bool refuse : {false, true}) {
        TENG_BlockPoolRefuseSpans(refuse);
        TENG_GVec t;
        t.Init(1024, 1000, 1, 0);
        std::vector<int> sizes{t.Allocated()};
        for (int i = 0; i < 12000; ++i) {
            const int was = t.Allocated();
            *static_cast<std::int32_t*>(t.AppendRaw()) = i;
            if (t.Allocated() != was) sizes.push_back(t.Allocated());
        }
        TENG_BlockPoolRefuseSpans(false);
        EXPECT_EQ(sizes, (std::vector<int>{1000, 2000, 4000, 8000, 16000})) << refuse;
        bool kept = true;
        for (int i = 0; i < t.count; ++i) kept = kept && t.At<std::int32_t>(i * 256) == i;
        EXPECT_TRUE(kept) << refuse;
    }
    EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks);
    EXPECT_EQ(TENG_BlockPoolState().largeBlocks, before.largeBlocks);
}

// A block taken only from memory the pool holds already never costs a span nor
// the current region's room: it is a free block of its size, or refused (null).
// Blocks so taken are the pool's, open for their bytes only, and go back as any
// block; the work allocator takes its small lists that way and frees each where it
// came from.
TEST(TENG_BlockPool, BlocksFromHeldMemoryTakeNoSpan) {
    void* first = TENG_BlockAlloc(3000);
    void* freed = TENG_BlockAlloc(40000);
    void* freedSmall = TENG_BlockAlloc(200);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(freed, nullptr);
    ASSERT_NE(freedSmall, nullptr);
    TENG_BlockFree(freed);
    TENG_BlockFree(freedSmall);
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    void* again = TENG_BlockTryAlloc(39990);
    EXPECT_EQ(again, freed);
    void* roomy = TENG_BlockTryAlloc(200);
    EXPECT_EQ(roomy, freedSmall);
    ASSERT_NE(roomy, nullptr);
    EXPECT_TRUE(TENG_BlockOwns(again));
    EXPECT_TRUE(TENG_BlockOwns(roomy));
    Fill(roomy, 200, 3);
    EXPECT_TRUE(Holds(roomy, 200, 3));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<unsigned char*>(roomy) + 200));
#endif
    // Blocks too large for a region are never taken this way.
    EXPECT_EQ(TENG_BlockTryAlloc(kSpan), nullptr);
    // Taking blocks of one size until refused: the free ones are used up, no region
    // room nor new region is taken.
    std::vector<void*> taken;
    for (int i = 0; i < 200; ++i) {
        void* p = TENG_BlockTryAlloc(60000);
        if (!p) break;
        taken.push_back(p);
    }
    EXPECT_LT(taken.size(), std::size_t{200});
    EXPECT_EQ(TENG_BlockPoolState().regions, before.regions);
    EXPECT_EQ(TENG_BlockPoolState().usedBytes, before.usedBytes);
    for (void* p : taken) TENG_BlockFree(p);
    TENG_BlockFree(again);
    TENG_BlockFree(roomy);
    TENG_BlockFree(first);
    EXPECT_EQ(TENG_BlockPoolState().pooledBlocks, before.pooledBlocks - 1);

    // Heap memory is not the pool's.
    std::vector<int> onHeap(10);
    EXPECT_FALSE(TENG_BlockOwns(onHeap.data()));
    EXPECT_FALSE(TENG_BlockOwns(nullptr));

    // Work lists below the pooled size come from held memory where there is some
    // (here a freed block of their size), from the heap else, and each is given back
    // where it came from.
    TENG_BlockFree(TENG_BlockAlloc(4000));
    const std::size_t regions = TENG_BlockPoolState().regions;
    std::vector<TENG_WorkVector<int>> lists;
    for (int i = 0; i < 600; ++i) {
        lists.emplace_back(std::size_t{1000}, i);
        EXPECT_EQ(lists.back()[999], i);
    }
    EXPECT_TRUE(TENG_BlockOwns(lists.front().data()));
    EXPECT_FALSE(TENG_BlockOwns(lists.back().data()));
    EXPECT_EQ(TENG_BlockPoolState().regions, regions);
    lists.clear();
}

// Where neither a free block of its class nor the current region has room for a
// block, one is cut from a larger free block before the pool takes a fresh span:
// memory given back by tables done with serves tables of other sizes. The rest of
// the larger block stays free for further blocks.
TEST(TENG_BlockPool, LargerFreeBlocksAreCutBeforeAFreshSpan) {
    constexpr std::size_t kLarge = 1800000, kSmall = 100000;
    auto* large = static_cast<unsigned char*>(TENG_BlockAlloc(kLarge));
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(TENG_BlockOwns(large));
    TENG_BlockFree(large);
    const std::size_t regions = TENG_BlockPoolState().regions;
    // Smaller blocks until the pool takes a fresh span (or its range is used up): by
    // then they have used up the free blocks of their class and the region's room,
    // and have been cut from the larger free blocks, the freed one among them.
    std::vector<unsigned char*> blocks;
    std::size_t inLarge = 0;
    const std::size_t most = TENG_BlockPool::kMostRegionBytes / kSmall + 2;
    for (std::size_t i = 0; i < most && TENG_BlockPoolState().regions == regions; ++i) {
        auto* p = static_cast<unsigned char*>(TENG_BlockAlloc(kSmall));
        ASSERT_NE(p, nullptr);
        Fill(p, 64, static_cast<unsigned>(i));
        Fill(p + kSmall - 64, 64, static_cast<unsigned>(i));
        blocks.push_back(p);
        if (p >= large && p < large + kLarge) ++inLarge;
    }
    // The larger block served about as many smaller ones as it holds (a cut of a
    // 128 KB piece leaves too little for another).
    EXPECT_GE(inLarge, kLarge / (std::size_t{128} << 10));
    bool kept = true;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        kept = kept && Holds(blocks[i], 64, static_cast<unsigned>(i)) && Holds(blocks[i] + kSmall - 64, 64, static_cast<unsigned>(i));
    EXPECT_TRUE(kept);
    for (unsigned char* p : blocks) TENG_BlockFree(p);
}

// Under the address sanitizer only the caller's bytes of a block are open: the
// rest of its size class or of its spans, what a shrink cuts off and a freed
// block are off limits, so that overruns and late uses are reported.
TEST(TENG_BlockPool, OnlyTheCallersBytesAreOpen) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the address sanitizer";
#else
    struct Case {
        std::size_t bytes, shrunk, grown;
    };
    // Grown within its class short of the class's end: the byte behind a block that fills its
    // class is not the block's, and for the last block of the highest span it lies beyond the
    // pool's range, where nothing is off limits.
    const Case cases[] = {{100, 98, 110}, {5000, 4500, 5100}, {kSpan + 24, kSpan + 8, 2 * kSpan - 8}, {3 * kSpan - 8, kSpan + 24, 2 * kSpan}};
    for (const Case& c : cases) {
        auto* p = static_cast<unsigned char*>(TENG_BlockAlloc(c.bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(__asan_region_is_poisoned(p, c.bytes), nullptr) << c.bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(p + c.bytes)) << c.bytes;
        // A block of a region has its header in front (a large block may start the range).
        if (c.bytes < kSpan) {
            EXPECT_TRUE(__asan_address_is_poisoned(p - 1)) << c.bytes;
        }
        // Shrunk and grown within its class or spans: the block stays and its
        // open bytes follow the size.
        auto* q = static_cast<unsigned char*>(TENG_BlockRealloc(p, c.shrunk));
        ASSERT_EQ(q, p) << c.bytes;
        EXPECT_EQ(__asan_region_is_poisoned(q, c.shrunk), nullptr) << c.bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(q + c.shrunk)) << c.bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(q + c.bytes - 1)) << c.bytes;
        q = static_cast<unsigned char*>(TENG_BlockRealloc(q, c.grown));
        ASSERT_EQ(q, p) << c.bytes;
        EXPECT_EQ(__asan_region_is_poisoned(q, c.grown), nullptr) << c.bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(q + c.grown)) << c.bytes;
        TENG_BlockFree(q);
        EXPECT_TRUE(__asan_address_is_poisoned(q)) << c.bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(q + c.grown - 1)) << c.bytes;
    }
#endif
}

// The block last cut from the current region grows into the region's room, in
// place and keeping its bytes, class after class: a table that doubles leaves no
// smaller blocks behind. Grown beyond the largest block a region holds, it takes a
// span of its own, which serves blocks of any size once given back.
TEST(TENG_BlockPool, TheLastBlockCutGrowsInPlace) {
    constexpr std::size_t kFirst = 40000;
    // Blocks until one is cut from a fresh region: that one is the last cut.
    std::vector<void*> fillers;
    const std::size_t regions = TENG_BlockPoolState().regions;
    void* p = nullptr;
    for (int i = 0; i < 100000 && !p; ++i) {
        void* b = TENG_BlockAlloc(kFirst);
        ASSERT_NE(b, nullptr);
        if (TENG_BlockPoolState().regions != regions)
            p = b;
        else
            fillers.push_back(b);
    }
    ASSERT_NE(p, nullptr) << "no fresh region";
    std::size_t held = kFirst;
    Fill(p, held, 3);
    const std::size_t steps[] = {2 * kFirst, 5 * kFirst, 300000, 700000, 1200000, TENG_BlockPool::kLargest - 16};
    for (const std::size_t bytes : steps) {
        void* q = TENG_BlockRealloc(p, bytes);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q, p) << bytes;
        EXPECT_TRUE(Holds(q, held, 3)) << bytes;
        Fill(q, bytes, 3);
        held = bytes;
    }
    EXPECT_EQ(TENG_BlockPoolState().regions, regions + 1);
    // Nearly a whole region: a span of its own.
    void* whole = TENG_BlockRealloc(p, TENG_BlockPool::kLargest);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(OnSpan(whole));
    EXPECT_TRUE(Holds(whole, held, 3));
    const std::size_t resident = Resident();
    TENG_BlockFree(whole);
    void* span = TENG_BlockAlloc(kSpan);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(Resident(), resident);
    TENG_BlockFree(span);
    for (void* b : fillers) TENG_BlockFree(b);
}

// A large block that does not fit the kept spans lying apart takes fresh ones;
// the pool then keeps the spans given back up to two more than the most it has
// had in use, instead of giving others back to the kernel, which the next round
// of the same blocks would take afresh.
TEST(TENG_BlockPool, SpansKeptApartStayWithinTwoOfTheMost) {
    // Every span in memory in use, and a new most: single spans up to it and four more.
    std::vector<void*> singles;
    auto state = [] { return TENG_BlockPoolState(); };
    for (std::size_t i = 0; i < TENG_BlockPool::kMostRegionBytes / kSpan && (state().keptBytes > 0 || state().usedBytes < state().mostUsedBytes); ++i) {
        singles.push_back(TENG_BlockAlloc(kSpan));
        ASSERT_TRUE(OnSpan(singles.back()));
    }
    for (int i = 0; i < 4; ++i) {
        void* p = TENG_BlockAlloc(kSpan);
        if (!p || !OnSpan(p)) GTEST_SKIP() << "the pool's range is used up";
        singles.push_back(p);
    }
    ASSERT_EQ(state().keptBytes, 0u);
    ASSERT_EQ(state().usedBytes, state().mostUsedBytes);
    // Every second of them given back, by place: kept spans with held ones between.
    std::sort(singles.begin(), singles.end());
    std::vector<void*> held;
    for (std::size_t i = 0; i < singles.size(); ++i) {
        if (i % 2 == 0)
            TENG_BlockFree(singles[i]);
        else
            held.push_back(singles[i]);
    }
    const std::size_t resident = Resident();
    void* two = TENG_BlockAlloc(2 * kSpan);
    ASSERT_TRUE(OnSpan(two));
    // It took fresh memory, and gave none back.
    EXPECT_GT(Resident(), resident);
    const TENG_BlockPoolCounts c = state();
    EXPECT_LE(c.usedBytes + c.keptBytes, c.mostUsedBytes + 2 * kSpan);
    // Again: the same spans, no fresh memory.
    const std::size_t after = Resident();
    TENG_BlockFree(two);
    two = TENG_BlockAlloc(2 * kSpan);
    EXPECT_EQ(Resident(), after);
    TENG_BlockFree(two);
    for (void* p : held) TENG_BlockFree(p);
}

// The rest of a larger free block cut for a smaller one is free blocks of the
// classes below: a block taken only where the pool holds a free one of its size
// finds them there, as it finds a block freed the usual way, and not again once
// taken.
TEST(TENG_BlockPool, RestsOfACutBlockServeBlocksFromHeldMemory) {
    constexpr std::size_t kLarge = 1800000, kSmall = 100000;
    // Blocks of the small class until the pool holds no free one of it.
    std::vector<void*> drained;
    while (void* p = TENG_BlockTryAlloc(kSmall)) drained.push_back(p);
    void* large = TENG_BlockAlloc(kLarge);
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(TENG_BlockOwns(large));
    TENG_BlockFree(large);
    // The region's room and the free blocks of its class used up, a block of the
    // small class is cut from a larger free one; its rest is free blocks again.
    std::vector<void*> cut;
    const std::size_t regions = TENG_BlockPoolState().regions;
    for (int i = 0; i < 64 && TENG_BlockPoolState().regions == regions; ++i) cut.push_back(TENG_BlockAlloc(kSmall));
    // Every class a cut rest holds serves a block from held memory, inside the pool.
    std::vector<void*> rests;
    for (std::size_t bytes = 64; bytes <= kSmall; bytes *= 2) {
        void* p = TENG_BlockTryAlloc(bytes - 16);
        if (!p) continue;
        EXPECT_TRUE(TENG_BlockOwns(p)) << bytes;
        Fill(p, bytes - 16, 5);
        EXPECT_TRUE(Holds(p, bytes - 16, 5));
        rests.push_back(p);
    }
    EXPECT_FALSE(rests.empty());
    for (void* p : rests) TENG_BlockFree(p);
    for (void* p : cut) TENG_BlockFree(p);
    for (void* p : drained) TENG_BlockFree(p);
}

// Threads that take, try and give back blocks at once never share one: each finds
// its bytes as it wrote them, and every block goes back.
TEST(TENG_BlockPool, ThreadsTakeBlocksApart) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    constexpr unsigned kThreads = 4;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            struct Held {
                void* p;
                std::size_t bytes;
                unsigned seed;
            };
            std::vector<Held> held;
            auto giveBack = [&](const Held& h) {
                if (!Holds(h.p, h.bytes, h.seed)) ++faults[t];
                TENG_BlockFree(h.p);
            };
            for (unsigned i = 0; i < 3000; ++i) {
                const std::size_t bytes = 16 + (i * 37 + t * 101) % 3000;
                // Every third block only from held memory: freed blocks of the other threads.
                void* p = i % 3 == 0 ? TENG_BlockTryAlloc(bytes) : TENG_BlockAlloc(bytes);
                if (p) {
                    const unsigned seed = t * 7919 + i;
                    Fill(p, bytes, seed);
                    held.push_back({p, bytes, seed});
                }
                if (held.size() > 24 || (i % 5 == 0 && !held.empty())) {
                    giveBack(held.front());
                    held.erase(held.begin());
                }
            }
            for (const Held& h : held) giveBack(h);
        });
    }
    for (std::thread& th : threads) th.join();
    for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << t;
    EXPECT_EQ(TENG_BlockPoolState().pooledBlocks, before.pooledBlocks);
    EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks);
}
